#pragma once
// How the PC's DOS names the host's files: each drive is a host folder, each
// host name has an 8.3 name (its own in capitals where it is one, else a
// short name such as PLED-H~1.TXT made from it), and a DOS path is found on
// the host component by component, without regard to letter case.

#include <cstdint>
#include <string>
#include <vector>

namespace pled::pc {

// DOS attribute bits.
enum DosAttribute : uint8_t {
    ATTR_READ_ONLY = 0x01,
    ATTR_HIDDEN = 0x02,
    ATTR_SYSTEM = 0x04,
    ATTR_DIRECTORY = 0x10,
    ATTR_ARCHIVE = 0x20,
};

inline constexpr size_t DOS_PATH_MAX = 127;   // a whole path, drive included
inline constexpr size_t DOS_FOLDER_MAX = 63;  // the current folder of a drive, without the drive

struct DosEntry {
    std::string name;   // 8.3, capitals; "." and ".." as they are
    std::string host;   // the host's name of it, in its folder
    uint8_t attributes;
    uint32_t size;
    uint16_t time, date;  // as DOS stores them
};

// The entries of a host folder under their DOS names, in the order of their
// host names; "." and ".." first where `dots`. The attributes, sizes and
// times only where `status`.
std::vector<DosEntry> list_host_folder(const std::string& hostFolder, bool dots, bool status);
// Fills the attributes, size and time of an entry from its host file.
void read_status(const std::string& hostPath, DosEntry& entry);
// The hidden and system attributes DOS gave a host file are kept in its
// extended attribute user.pled16.attributes (a name beginning with '.' is
// hidden by itself). 0, or -1 where the host's file system keeps none.
int keep_attributes(const std::string& hostPath, uint8_t attributes);

// The 8.3 form of one component as DOS takes it: capitals, the name cut
// after 8 characters and the extension after 3. False when it holds a
// character no DOS name holds (with `wildcards`, * and ? are allowed).
bool dos_component(const std::string& text, bool wildcards, std::string* out);
// The 11 characters of a name or pattern in the directory's form: the name
// and the extension padded with blanks, a * as ? to the end of its part.
std::string directory_form(const std::string& name);
bool directory_match(const std::string& patternForm, const std::string& name);
// A device's name (CON, NUL, PRN, AUX, LPT1-3, COM1-4, CLOCK$), with any extension.
bool is_device_name(const std::string& component);

struct Resolved {
    int error = 0;            // 0, or DOS_PATH_NOT_FOUND, or DOS_INVALID_DRIVE (15)
    bool parsed = false;      // the path was a DOS path: the parts are known (a folder may be missing)
    char drive = 'C';
    std::vector<std::string> parts;  // the components from the root, 8.3 (the last may be a pattern)
    std::string hostFolder;   // the host folder that holds the last component
    bool exists = false;      // the last component exists there
    DosEntry entry;           // then: it, with its status
    std::string hostPath;     // then: its host path
    bool root = false;        // the path is a drive's root
    std::string canonical() const;  // "C:\\A\\B"
};
// Takes a DOS path apart against the current drive and its folder, and finds
// it on the host. With `wildcards` the last component may be a pattern
// (then it is not looked up).
Resolved resolve(const char* path, bool wildcards);

struct Drive {
    bool mounted = false;
    std::string host;        // the host folder of its root
    std::string folder;      // its current folder from the root, "\\WORK"; "" at the root
};
struct Names {
    Drive drives[26];
    int current = 2;         // C:
    struct FolderMount {
        std::string dos;     // "C:\\PLED-REF"
        std::string host;
    };
    std::vector<FolderMount> folderMounts;
    // The host name and mode of the file deleted or renamed away last: a
    // new file DOS puts in its place under the same name takes them, so that
    // a file saved by the DOS program keeps its host name (its case, its long
    // name).
    struct Deleted {
        std::string hostFolder, dosName, hostName;
        unsigned mode = 0;
        bool valid = false;
    } deleted;
};
Names& names();
// The host name a new entry of that DOS name gets in the folder.
std::string host_name_for_new(const std::string& hostFolder, const std::string& dosName, unsigned* mode);

}  // namespace pled::pc
