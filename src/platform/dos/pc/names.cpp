// DOS names of the host's files: drives mounted on host folders, 8.3 names
// and the short names of longer ones, and DOS paths found on the host.
#include "platform/dos/pc/names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>

#include "platform/dos/pc.h"
#include "platform/dos/pc/machine.h"

namespace pled::pc {
namespace {

// What DOS paths are resolved against: the drives by index (0 is A), the current drive, the folder
// mounts, and the last deletion that host_name_for_new looks at.
Names theNames;

// Changes ASCII letters only, whatever the host's locale, so the bytes of a UTF-8 character pass
// through whole.
char capital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A character DOS takes in a name: letters, digits, these signs, and the
// bytes from 128 (a host name with those gets a short name all the same,
// since the host writes them as UTF-8).
bool name_character(char c, bool upperHalf) {
    // A plain char may be signed, and a byte from 128 would then compare as negative.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 128) return upperHalf;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    // The zero byte is ruled out first because strchr would find it at the end of the list.
    return c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

// The slash test keeps the host's root from giving "//name".
std::string join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The host name as DOS names it when it is a DOS name already; "" if not.
std::string own_dos_name(const std::string& host) {
    const size_t dot = host.find('.');
    // Refuses a leading dot (".profile") and a second one ("a.tar.gz"). Without a dot the second
    // search starts at the end and finds nothing.
    if (dot == 0 || host.find('.', dot == std::string::npos ? host.size() : dot + 1) != std::string::npos) return "";
    const std::string base = host.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : host.substr(dot + 1);
    if (base.empty() || base.size() > 8 || extension.size() > 3) return "";
    // "README." is refused because dos_component drops the bare dot, and the name would then be
    // the same as that of "README".
    if (dot != std::string::npos && extension.empty()) return "";
    std::string name;
    for (char c : host) {
        if (c != '.' && !name_character(c, false)) return "";
        name.push_back(capital(c));
    }
    // A file called "aux.c" could not be opened under that name, as DOS would take it for the
    // device; list_host_folder gives it AUX~1.C instead.
    return is_device_name(name) ? "" : name;
}

// What of a part of a host name goes into a short name: capitals and DOS
// characters, an underscore for any other, blanks and dots left out.
std::string short_part(const std::string& text) {
    // Works byte by byte: "My File" becomes MYFILE, "a+b" becomes A_B, and a two-byte UTF-8 letter
    // becomes two underscores. The result may be empty or too long; short_name sees to both.
    std::string part;
    for (char c : text) {
        if (c == ' ' || c == '.') continue;
        part.push_back(name_character(c, false) ? capital(c) : '_');
    }
    return part;
}

// Builds the stem and up to three characters of extension, then tries ~1, ~2 and so on until a
// name is free: "Long File.jpeg" gives LONGFI~1.JPE. The caller must add the result to the taken
// names, or the next file could get the same one.
std::string short_name(const std::string& host, const std::set<std::string>& taken) {
    size_t start = host.find_first_not_of('.');
    if (start == std::string::npos) start = host.size();
    // Leading dots are passed over so that ".profile" gives PROFIL~1 and is not read as an
    // extension alone. A name of dots only leaves nothing here and ends as _~1.
    const std::string rest = host.substr(start);
    const size_t dot = rest.rfind('.');
    std::string stem = short_part(dot == std::string::npos ? rest : rest.substr(0, dot));
    std::string extension = dot == std::string::npos ? "" : short_part(rest.substr(dot + 1)).substr(0, 3);
    if (stem.empty()) stem = "_";
    for (int n = 1;; ++n) {
        const std::string suffix = "~" + std::to_string(n);
        // The stem gives way to the number, so the base never passes eight characters here:
        // LONGFI~9 is followed by LONGF~10.
        std::string name = stem.substr(0, 8 - suffix.size()) + suffix;
        if (!extension.empty()) name += "." + extension;
        if (!taken.count(name)) return name;
    }
}

// Packs local time into the two DOS words: 13:45:30 is 6DAFh, with the seconds halved. A date
// before 1980 becomes the first of January 1980 at midnight.
void dos_stamp(time_t when, uint16_t* time, uint16_t* date) {
    std::tm local{};
    localtime_r(&when, &local);
    int year = local.tm_year + 1900;
    if (year < 1980) {
        *date = (1 << 5) | 1;
        *time = 0;
        return;
    }
    // The year has seven bits, 1980 + 127 = 2107; a later one would run out of its field. Month,
    // day and time are kept.
    if (year > 2107) year = 2107;
    *date = static_cast<uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    *time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

// Compares exactly, so the path must be in the form Resolved::canonical gives. The first mount of
// a name wins. The pointer holds only until the next mount_folder, which may move the list.
const Names::FolderMount* folder_mount(const std::string& dosPath) {
    for (const Names::FolderMount& mount : theNames.folderMounts) {
        if (mount.dos == dosPath) return &mount;
    }
    return nullptr;
}

// stat follows links, so a link to a folder counts as a folder; a path that cannot be read does
// not.
bool is_directory(const std::string& host) {
    struct stat info {};
    return stat(host.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

Names& names() { return theNames; }

// Only the part before the dot counts, so CON.TXT is the console too. The list is in capitals and
// the comparison exact, so the caller capitalises first.
bool is_device_name(const std::string& component) {
    const std::string base = component.substr(0, component.find('.'));
    static const char* const kDevices[] = {"CON",  "NUL",  "PRN",  "AUX",  "LPT1", "LPT2",  "LPT3",
                                           "COM1", "COM2", "COM3", "COM4", "CLOCK$"};
    for (const char* device : kDevices) {
        if (base == device) return true;
    }
    return false;
}

// Brings one part of a path to its 8.3 form: "longfilename.text" becomes LONGFILE.TEX and
// "readme." becomes README. On failure the output is left alone. Unlike own_dos_name it takes
// bytes from 128.
bool dos_component(const std::string& text, bool wildcards, std::string* out) {
    // Let through before the rules on dots below, which would refuse both.
    if (text == "." || text == "..") {
        *out = text;
        return true;
    }
    const size_t dot = text.find('.');
    if (dot != std::string::npos && text.find('.', dot + 1) != std::string::npos) return false;
    std::string base = text.substr(0, dot);
    std::string extension = dot == std::string::npos ? "" : text.substr(dot + 1);
    if (base.empty()) return false;
    for (std::string* part : {&base, &extension}) {
        for (char& c : *part) {
            if (!(name_character(c, true) || (wildcards && (c == '*' || c == '?')))) return false;
            c = capital(c);
        }
    }
    // Cut only after the check above, so a bad character past the eighth still makes the name
    // fail.
    base.resize(std::min<size_t>(base.size(), 8));
    extension.resize(std::min<size_t>(extension.size(), 3));
    *out = extension.empty() ? base : base + "." + extension;
    return true;
}

std::string directory_form(const std::string& name) {
    std::string form(11, ' ');
    // These would be split at their dot and lose it.
    if (name == "." || name == "..") {
        form.replace(0, name.size(), name);
        return form;
    }
    const size_t dot = name.find('.');
    const std::string parts[2] = {name.substr(0, dot), dot == std::string::npos ? "" : name.substr(dot + 1)};
    const size_t widths[2] = {8, 3};
    size_t at = 0;
    for (int p = 0; p < 2; ++p) {
        for (size_t i = 0; i < widths[p]; ++i) {
            if (i < parts[p].size() && parts[p][i] == '*') {
                // A star fills its own part to the end, and what follows it there is ignored:
                // A*B.C matches like A*.C.
                for (size_t j = i; j < widths[p]; ++j) form[at + j] = '?';
                break;
            }
            if (i < parts[p].size()) form[at + i] = parts[p][i];
        }
        at += widths[p];
    }
    return form;
}

// The pattern must already have gone through directory_form, since 11 places are read from it. A
// question mark also matches the blank filling, so A?.TXT finds A.TXT and *.* finds names without
// an extension, while a bare * finds only those.
bool directory_match(const std::string& patternForm, const std::string& name) {
    const std::string form = directory_form(name);
    for (size_t i = 0; i < 11; ++i) {
        if (patternForm[i] != '?' && patternForm[i] != form[i]) return false;
    }
    return true;
}

// Holds the hidden and system attributes, which the host's mode bits cannot express, as two hex
// digits. Under another name the attributes already kept on files would no longer be found.
constexpr char kAttributesName[] = "user.pled16.attributes";

// Fills in attributes, size, time and date from the host. The entry's two names must be set
// beforehand, since the hidden attribute of dot files is judged by them.
void read_status(const std::string& hostPath, DosEntry& entry) {
    struct stat info {};
    entry.attributes = 0;
    entry.size = 0;
    if (stat(hostPath.c_str(), &info) != 0) {
        // A link that leads nowhere is no file DOS can use.
        entry.attributes = ATTR_SYSTEM;
        // Reads the link itself, for its time. When that fails too, the path is gone, and the
        // entry keeps the time and date it came with.
        if (lstat(hostPath.c_str(), &info) != 0) return;
    } else if (S_ISDIR(info.st_mode)) {
        entry.attributes = ATTR_DIRECTORY;
    } else if (S_ISREG(info.st_mode)) {
        entry.attributes = ATTR_ARCHIVE;
        // DOS has 32 bits for a size, so a larger file shows the greatest one instead of a
        // remainder.
        entry.size = info.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(info.st_size);
        // A file without any write bit is read-only for every user, root included.
        if ((info.st_mode & 0222) == 0 || access(hostPath.c_str(), W_OK) != 0) entry.attributes |= ATTR_READ_ONLY;
    } else {
        // Pipes, sockets and host devices are no files for DOS to read, so they are marked like
        // broken links.
        entry.attributes = ATTR_SYSTEM;
    }
    if (!entry.host.empty() && entry.host[0] == '.' && entry.name != "." && entry.name != "..") {
        entry.attributes |= ATTR_HIDDEN;
    }
    char kept[4] = {};
    // One byte of the buffer stays zero to end the text for strtoul. A missing attribute, or a
    // file system without them, adds nothing. The mask keeps a stored value from making a file
    // look like a directory or read-only.
    if (getxattr(hostPath.c_str(), kAttributesName, kept, sizeof kept - 1) > 0) {
        entry.attributes |= static_cast<uint8_t>(std::strtoul(kept, nullptr, 16) & (ATTR_HIDDEN | ATTR_SYSTEM));
    }
    dos_stamp(info.st_mtime, &entry.time, &entry.date);
}

// Keeps only hidden and system and drops the other bits without an error. Returns 0 or -1, with
// errno as the host call left it.
int keep_attributes(const std::string& hostPath, uint8_t attributes) {
    attributes &= ATTR_HIDDEN | ATTR_SYSTEM;
    if (attributes == 0) {
        // With nothing to keep the attribute is removed; that there was none, or that the file
        // system has no such thing, is as good as done. Setting one on such a file system does
        // fail.
        return removexattr(hostPath.c_str(), kAttributesName) == 0 || errno == ENODATA || errno == ENOTSUP ? 0 : -1;
    }
    char text[4];
    std::snprintf(text, sizeof text, "%02X", attributes);
    // Two characters go in without the closing zero; the flag 0 creates the attribute or replaces
    // it.
    return setxattr(hostPath.c_str(), kAttributesName, text, 2, 0);
}

// Gives every host file a DOS name unique in its folder. A short name depends on the whole folder,
// so adding or removing a file can change the number of another. A folder that cannot be opened
// lists as empty. Without status the attributes and sizes stay zero, which spares a lookup by name
// one host call per file.
std::vector<DosEntry> list_host_folder(const std::string& hostFolder, bool dots, bool status) {
    std::vector<std::string> hostNames;
    if (DIR* folder = opendir(hostFolder.c_str())) {
        while (const dirent* found = readdir(folder)) {
            const std::string name = found->d_name;
            if (name != "." && name != "..") hostNames.push_back(name);
        }
        closedir(folder);
    }
    // readdir promises no order; sorted, the same files get the same short names at each listing.
    std::sort(hostNames.begin(), hostNames.end());
    // A host name that is a DOS name keeps it unless an earlier one has it;
    // every other gets the first short name that is free.
    std::vector<std::string> dosNames(hostNames.size());
    std::set<std::string> taken;
    for (size_t i = 0; i < hostNames.size(); ++i) {
        const std::string own = own_dos_name(hostNames[i]);
        // The insert fails for a name already taken: of README and readme the first in sorted
        // order keeps README, the other becomes README~1.
        if (!own.empty() && taken.insert(own).second) dosNames[i] = own;
    }
    // A second pass, once all the names of their own are known; otherwise a long name could take
    // LONGFI~1.TXT from a file really called that.
    for (size_t i = 0; i < hostNames.size(); ++i) {
        if (dosNames[i].empty()) {
            dosNames[i] = short_name(hostNames[i], taken);
            taken.insert(dosNames[i]);
        }
    }
    std::vector<DosEntry> entries;
    entries.reserve(hostNames.size() + 2);
    if (dots) {
        for (const char* dot : {".", ".."}) {
            DosEntry entry{dot, dot, ATTR_DIRECTORY, 0, 0, 0};
            if (status) read_status(join(hostFolder, dot), entry);
            entries.push_back(entry);
        }
    }
    for (size_t i = 0; i < hostNames.size(); ++i) {
        DosEntry entry{dosNames[i], hostNames[i], 0, 0, 0, 0};
        if (status) read_status(join(hostFolder, hostNames[i]), entry);
        entries.push_back(entry);
    }
    return entries;
}

// The root is "C:\", anything below has no backslash at the end. Folder mounts are looked up by
// this form.
std::string Resolved::canonical() const {
    std::string path{drive, ':'};
    for (const std::string& part : parts) path += "\\" + part;
    if (parts.empty()) path += "\\";
    return path;
}

// Splits the path, folds its dots, then walks the host folders. A missing folder on the way is an
// error, but a missing last part is not: error stays 0, exists is false and hostFolder is set,
// which is enough to create the file. parsed tells that the text was well formed, even if the walk
// fails later.
Resolved resolve(const char* path, bool wildcards) {
    Resolved result;
    std::string text = path;
    std::replace(text.begin(), text.end(), '/', '\\');
    int drive = theNames.current;
    if (text.size() >= 2 && text[1] == ':' &&
        ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'))) {
        drive = capital(text[0]) - 'A';
        text.erase(0, 2);
    }
    result.drive = static_cast<char>('A' + drive);
    const Drive& d = theNames.drives[drive];
    if (!d.mounted) {
        result.error = 15;  // invalid drive
        return result;
    }
    std::vector<std::string> raw;
    // A path not starting at the root goes on from the folder of its own drive, so D:FILE uses
    // that of D even when C is current.
    if (text.empty() || text[0] != '\\') {
        size_t at = 0;
        while (at < d.folder.size()) {
            const size_t next = d.folder.find('\\', at + 1);
            // Skips the backslash at each start: "\WORK\SUB" gives WORK and SUB. A stored folder
            // without the leading backslash would lose its first letter.
            raw.push_back(d.folder.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
            at = next == std::string::npos ? d.folder.size() : next;
        }
    }
    size_t at = 0;
    while (at <= text.size()) {
        const size_t next = text.find('\\', at);
        const std::string part = text.substr(at, next == std::string::npos ? std::string::npos : next - at);
        // Empty parts are dropped, so doubled and closing backslashes do no harm.
        if (!part.empty()) raw.push_back(part);
        if (next == std::string::npos) break;
        at = next + 1;
    }
    for (size_t i = 0; i < raw.size(); ++i) {
        const std::string& part = raw[i];
        if (part == ".") continue;
        if (part == "..") {
            // Above the root it stays at the root. This is done on the text alone, so in
            // NOWHERE\..\A.TXT the folder NOWHERE need not exist.
            if (!result.parts.empty()) result.parts.pop_back();
            continue;
        }
        std::string name;
        // Wildcards pass only in the last part; *\A.TXT is a path not found.
        if (!dos_component(part, wildcards && i + 1 == raw.size(), &name)) {
            result.error = DOS_PATH_NOT_FOUND;
            return result;
        }
        result.parts.push_back(name);
    }
    // Measured after folding, so a long text that shrinks through ".." still passes.
    if (result.canonical().size() > DOS_PATH_MAX) {
        result.error = DOS_PATH_NOT_FOUND;
        return result;
    }
    result.parsed = true;

    std::string host = d.host;
    std::string dosSoFar{result.drive, ':'};
    // Stops before the last part, which may be missing and is looked up further down.
    for (size_t i = 0; i + 1 < result.parts.size(); ++i) {
        dosSoFar += "\\" + result.parts[i];
        // A mounted folder goes before whatever the drive holds, and the walk continues in its
        // host folder.
        if (const Names::FolderMount* mount = folder_mount(dosSoFar)) {
            host = mount->host;
            continue;
        }
        bool found = false;
        // Short names exist only within a listing, so each step lists its folder to get back to
        // the host name.
        for (const DosEntry& entry : list_host_folder(host, false, false)) {
            if (entry.name == result.parts[i]) {
                host = join(host, entry.host);
                found = true;
                break;
            }
        }
        // A file in the middle of a path fails like a missing folder.
        if (!found || !is_directory(host)) {
            result.error = DOS_PATH_NOT_FOUND;
            return result;
        }
    }
    result.hostFolder = host;
    if (result.parts.empty()) {
        result.root = true;
        result.exists = true;
        result.hostPath = host;
        result.entry = DosEntry{"", "", ATTR_DIRECTORY, 0, 0, 0};
        read_status(host, result.entry);
        return result;
    }
    const std::string& last = result.parts.back();
    // Asked before the listing, since a mounted folder need not exist in the drive's own one.
    if (const Names::FolderMount* mount = folder_mount(result.canonical())) {
        result.exists = true;
        result.hostPath = mount->host;
        result.entry = DosEntry{last, last, ATTR_DIRECTORY, 0, 0, 0};
        read_status(mount->host, result.entry);
        return result;
    }
    // A pattern names no single file: the caller gets hostFolder with exists false and can match
    // the entries itself.
    if (last.find_first_of("*?") != std::string::npos) return result;
    for (DosEntry& entry : list_host_folder(host, false, false)) {
        if (entry.name != last) continue;
        result.exists = true;
        result.hostPath = join(host, entry.host);
        result.entry = entry;
        // The listing was made without status, so it is read here for the one entry found.
        read_status(result.hostPath, result.entry);
        break;
    }
    return result;
}

std::string host_name_for_new(const std::string& hostFolder, const std::string& dosName, unsigned* mode) {
    Names::Deleted& deleted = theNames.deleted;
    if (deleted.valid && deleted.hostFolder == hostFolder && deleted.dosName == dosName) {
        // Good for one use, so a second new file does not take the same host name.
        deleted.valid = false;
        if (mode) *mode = deleted.mode;
        return deleted.hostName;
    }
    if (mode) *mode = 0;
    return dosName;
}

void mount_drive(char drive, const std::string& hostFolder) {
    const int index = capital(drive) - 'A';
    if (index < 0 || index >= 26) return;
    bool any = false;
    for (const Drive& d : theNames.drives) any = any || d.mounted;
    // Mounting a letter again replaces its host folder and puts the drive back at its root.
    theNames.drives[index] = Drive{true, hostFolder, ""};
    if (!any) theNames.current = index;
}

// Brings the name to the form of Resolved::canonical, as folder_mount compares exactly:
// "c:/pled-ref/" is kept as C:\PLED-REF. The three characters of "C:\" keep their backslash.
void mount_folder(const std::string& dosFolder, const std::string& hostFolder) {
    std::string dos;
    for (char c : dosFolder) dos.push_back(c == '/' ? '\\' : capital(c));
    while (dos.size() > 3 && dos.back() == '\\') dos.pop_back();
    theNames.folderMounts.push_back(Names::FolderMount{dos, hostFolder});
}

void set_current_drive(char drive) {
    const int index = capital(drive) - 'A';
    // A drive that is not mounted leaves the current one unchanged.
    if (index >= 0 && index < 26 && theNames.drives[index].mounted) theNames.current = index;
}

// The root is kept as an empty text, hence the backslashes removed at the end. Whether the folder
// exists shows only in resolve. Call it after mount_drive, which resets the folder.
void set_current_directory(char drive, const std::string& dosFolder) {
    const int index = capital(drive) - 'A';
    if (index < 0 || index >= 26) return;
    std::string folder = dosFolder;
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    theNames.drives[index].folder = folder;
}

// The way back from resolve: picks the closest mount, then turns each further host name into its
// DOS name.
std::string dos_path_of(const std::string& hostFolder) {
    // The drive or mounted folder whose host folder holds it most closely.
    std::string bestDos;
    size_t bestLength = 0;
    bool found = false;
    auto consider = [&](const std::string& host, const std::string& dos) {
        const std::string root = host.size() > 1 && host.back() == '/' ? host.substr(0, host.size() - 1) : host;
        // A common beginning is not enough: "/data/work2" does not lie in "/data/work", so a slash
        // must follow, unless the root itself is mounted.
        const bool inside = hostFolder == root ||
                            (hostFolder.compare(0, root.size(), root) == 0 &&
                             (root == "/" || hostFolder[root.size()] == '/'));
        // Strictly longer, so at equal length the first one asked wins: a lower drive letter, and
        // a drive before a mounted folder.
        if (inside && (!found || root.size() > bestLength)) {
            found = true;
            bestLength = root.size();
            bestDos = dos;
        }
    };
    for (int i = 0; i < 26; ++i) {
        if (theNames.drives[i].mounted) consider(theNames.drives[i].host, std::string{static_cast<char>('A' + i), ':'});
    }
    for (const Names::FolderMount& mount : theNames.folderMounts) consider(mount.host, mount.dos);
    if (!found) return "";
    std::string host = bestLength == 1 ? "/" : hostFolder.substr(0, bestLength);
    std::string dos = bestDos;
    std::string rest = hostFolder.substr(bestLength);
    size_t at = 0;
    while (at < rest.size()) {
        if (rest[at] == '/') {
            ++at;
            continue;
        }
        const size_t next = rest.find('/', at);
        const std::string part = rest.substr(at, next == std::string::npos ? std::string::npos : next - at);
        at = next == std::string::npos ? rest.size() : next;
        bool matched = false;
        // The short name depends on the neighbours, so it is taken from the listing and not worked
        // out from the host name. A part that does not exist is found in none and gives "".
        for (const DosEntry& entry : list_host_folder(host, false, false)) {
            if (entry.host == part) {
                dos += "\\" + entry.name;
                host = join(host, part);
                matched = true;
                break;
            }
        }
        if (!matched) return "";
    }
    // Two characters are a bare "C:", which DOS would read as the current folder of the drive and
    // not its root.
    if (dos.size() == 2) dos += "\\";
    return dos.size() > DOS_PATH_MAX ? "" : dos;
}

std::string host_path_of(const std::string& dosPath) {
    const Resolved found = resolve(dosPath.c_str(), false);
    // Both are asked, since a missing last part leaves error at 0. A path with wildcards fails in
    // resolve and gives "".
    return found.error == 0 && found.exists ? found.hostPath : "";
}

}  // namespace pled::pc
