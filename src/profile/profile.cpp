// Loading the settings: the defaults, the reference folder, the three profile
// files in their order, and the command-line options over them.
#include "profile/profile.h"

#include <cstdio>
#include <cstring>

#include "core/helpers.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "profile/colours.h"
#include "profile/function_keys.h"
#include "profile/help_files.h"
#include "profile/launch_rules.h"

namespace pled {
namespace {

constexpr char kReferenceFolder[] = "PLED-Ref";
constexpr char kGlobalProfile[] = "PLED-Gbl";
constexpr char kDirectoryProfile[] = "PLED-Dir";

// "<folder><separator>PLED-Dir" for a folder named by its place.
struct ProfileName {
    char text[sizeof kDirectoryProfile + 3];
    explicit ProfileName(const char* folder) { join_path(folder, kDirectoryProfile, text, sizeof text); }
};

// The reference files shown by HELP, in the order they are registered (the
// newest entry stands first). DOS knows the two longer names by their short
// names only.
struct ReferenceFile {
    char letter;
    const char* name;
};
constexpr ReferenceFile kReferenceFiles[] = {{'O', DOS_PROGRAM ? "PLED-O~1.txt" : "PLED-OVue.txt"},
                                             {'H', DOS_PROGRAM ? "PLED-H~1.txt" : "PLED-Help.txt"},
                                             {'L', "LICENSE.txt"}};

// A block read from a profile file at a time.
constexpr size_t kReadBlock = 16384;

// The name in the folder, in a new block; an empty folder gives null.
MessageId name_in_folder(const char* folder, const char* name, char** out) {
    *out = nullptr;
    if (!folder || !*folder) return MSG_NONE;
    const size_t size = std::strlen(folder) + std::strlen(name) + 2;
    if (allocate_zeroed(out, size)) return MSG_RAN_OUT_OF_MEMORY;
    join_path(folder, name, *out, size);
    return MSG_NONE;
}

// The reference folders in the order they are searched: the user's, then
// the system's or, where the system has none, the one installed with the
// program. Either may be missing (null).
struct ReferenceFolders {
    char* user = nullptr;
    char* installed = nullptr;
    ~ReferenceFolders() {
        release(user);
        release(installed);
    }
    char* folder(int pass) const { return pass == 0 ? user : installed; }
};

bool usable(const char* path) {
    const FileKind kind = file_status(path).kind;
    return kind != KIND_MISSING && kind != KIND_DIRECTORY;
}

// The path of `name` in the first folder that has it (not as a folder), or null.
MessageId find_reference_file(const ReferenceFolders& folders, const char* name, char** out) {
    *out = nullptr;
    for (int pass = 0; pass < 2; ++pass) {
        char* path = nullptr;
        if (name_in_folder(folders.folder(pass), name, &path)) return MSG_RAN_OUT_OF_MEMORY;
        if (path && usable(path)) {
            *out = path;
            return MSG_NONE;
        }
        release(path);
    }
    return MSG_NONE;
}

MessageId register_reference_file(char letter, const char* path) {
    const size_t length = std::strlen(path) + 6;
    char* text = nullptr;
    if (allocate_zeroed(&text, length)) return MSG_RAN_OUT_OF_MEMORY;
    std::snprintf(text, length, "%c \"%s\"", letter, path);
    const MessageId result = register_help_file(text);
    release(text);
    return result;
}

// The data folder installed beside the program (PLED_DATA_FROM_PROGRAM is
// its path from the program's folder); a program that was not installed, as
// in a build tree, reads the source's reference folder.
MessageId installed_folder(char** out) {
    char programFolder[LINE_BUFFER];
    if (program_folder(programFolder, sizeof programFolder) == 0) {
        // Each leading "../" of the data path (as the build writes it) goes
        // up from the program's folder, so the folder is named without a
        // "bin/.." on its way.
        const char* rest = PLED_DATA_FROM_PROGRAM;
        while (std::strncmp(rest, "../", 3) == 0 && cut_last_name(programFolder)) rest += 3;
        if (name_in_folder(programFolder, rest, out)) return MSG_RAN_OUT_OF_MEMORY;
        if (*out && file_status(*out).kind == KIND_DIRECTORY) return MSG_NONE;
        release(*out);
        *out = nullptr;
    }
    return copy_text(PLED_REF_DIR, out);
}

MessageId locate(const char** globalProfile) {
    ReferenceFolders folders;
    if (name_in_folder(home_folder(), kReferenceFolder, &folders.user)) return MSG_RAN_OUT_OF_MEMORY;
    if (system_folder() ? name_in_folder(system_folder(), kReferenceFolder, &folders.installed)
                        : installed_folder(&folders.installed)) {
        return MSG_RAN_OUT_OF_MEMORY;
    }
    // A global profile found nowhere is begun in the user's folder.
    char* profile = nullptr;
    if (find_reference_file(folders, kGlobalProfile, &profile)) return MSG_RAN_OUT_OF_MEMORY;
    if (!profile && name_in_folder(folders.user ? folders.user : folders.installed, kGlobalProfile, &profile)) {
        return MSG_RAN_OUT_OF_MEMORY;
    }
    release(editor.profilePath);
    editor.profilePath = profile;
    *globalProfile = profile;
    // Each help file comes from the first folder that has it, so a user's
    // folder holding only a profile keeps the installed help texts.
    for (const ReferenceFile& file : kReferenceFiles) {
        char* path = nullptr;
        if (find_reference_file(folders, file.name, &path)) return MSG_RAN_OUT_OF_MEMORY;
        const MessageId result = path ? register_reference_file(file.letter, path) : MSG_NONE;
        release(path);
        if (result) return result;
    }
    return MSG_NONE;
}

// Resets what every load starts from; OPEN_IN_EDIT, BEEP_OFF, scrollAmount,
// donateFlags and the help files keep their last values.
MessageId reset_settings() {
    editor.delimiter = '!';
    editor.passcode[0] = '\0';
    editor.displayFlags = static_cast<uint8_t>((editor.displayFlags & ~(SORTDIR_DEFAULT | SORTDIR_Y)) |
                                               SORTDIR_DEFAULT);
    editor.optionFlags &=
        ~(RCWRAP_DEFAULT | INCFILES_HIDDEN | INCFILES_SYSTEM | DPASTE | NO_SIZE_LIMIT | TABS_SAVED_AS_BLANKS);
    editor.fileSizeLimit = DEFAULT_FILE_SIZE_LIMIT;
    editor.charsetUtf8 = editor.consoleCharset == CHARSET_UTF8;
    editor.startFlags &= ~(TFSPACE | HIDEPROF_ONE | HIDEPROF_OTHER);
    if (set_key_text(&editor.tabsetText, "", true)) return MSG_RAN_OUT_OF_MEMORY;
    set_colours(COLOURS_DEFAULT);
    clear_launch_rules();
    return set_default_function_keys();
}

}  // namespace

const char* parent_profile() {
    static const ProfileName name("..");
    return name.text;
}

const char* directory_profile() {
    static const ProfileName name(".");
    return name.text;
}

void apply_start_options() {
    if (editor.startFlags & OPT_E) editor.displayFlags |= OPEN_IN_EDIT;
    if (editor.startFlags & OPT_B) editor.displayFlags &= ~OPEN_IN_EDIT;
    if (editor.startFlags & OPT_W) editor.optionFlags |= RCWRAP_DEFAULT;
}

MessageId read_profile_file(const char* path) {
    const FileHandle file = file_open_read(path);
    if (file == NO_FILE) return MSG_FILE_NOT_FOUND;
    // A physical line longer than a line buffer arrives as several pieces,
    // each a line of its own.
    char piece[LINE_BUFFER];
    char block[kReadBlock];
    size_t length = 0;
    MessageId result = MSG_NONE;
    long count = 0;
    // A read error ends the file as its end would: the lines read so far stay.
    while (result == MSG_NONE && (count = file_read(file, block, sizeof block)) > 0) {
        for (long i = 0; i < count && result == MSG_NONE; ++i) {
            piece[length++] = block[i];
            if (block[i] != '\n' && length < static_cast<size_t>(MAX_LINE)) continue;
            piece[length] = '\0';
            length = 0;
            result = apply_profile_line(piece);
        }
    }
    if (result == MSG_NONE && count == 0 && length > 0) {
        piece[length] = '\0';
        result = apply_profile_line(piece);
    }
    file_close(file);
    return result;
}

MessageId locate_reference_files(const char** globalProfile, const char** parentProfile) {
    *globalProfile = nullptr;
    *parentProfile = parent_profile();
    if (locate(globalProfile)) return editor.messageId = MSG_RAN_OUT_OF_MEMORY;
    return MSG_NONE;
}

MessageId load_profile() {
    const char* globalProfile = nullptr;
    const char* parentProfile = nullptr;
    if (reset_settings() || locate_reference_files(&globalProfile, &parentProfile)) {
        return editor.messageId = MSG_RAN_OUT_OF_MEMORY;
    }
    // Later lines win: the global profile, the parent's, the current directory's.
    for (const char* path : {globalProfile, parentProfile, directory_profile()}) {
        if (path && read_profile_file(path) == MSG_RAN_OUT_OF_MEMORY) return editor.messageId = MSG_RAN_OUT_OF_MEMORY;
    }
    apply_start_options();
    return MSG_NONE;
}

void release_profile_settings() {
    clear_help_files();
    clear_launch_rules();
}

}  // namespace pled
