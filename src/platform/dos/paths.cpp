// The way DOS writes paths (platform/common/drive_paths.h): `\` separates
// and `/` is taken as well, a drive letter begins a name on that drive,
// letter case never tells names apart. The user's folder is USERPROFILE,
// the system's the root of the drive of COMSPEC, both from the program's
// environment. A typed name is taken as it is: DOS expands no variables in
// names.
#include "platform/paths.h"

#include <cstring>

#include "platform/common/drive_paths.h"
#include "platform/files.h"

namespace pled {

const char* home_folder() {
    const char* profile = environment_value("USERPROFILE");
    return profile && *profile ? profile : nullptr;
}

const char* system_folder() {
    static char root[] = "C:\\";
    const char* processor = environment_value("COMSPEC");
    const bool drive = processor && drive_paths::drive_length(processor) == 2;
    root[0] = drive ? static_cast<char>(processor[0] & ~0x20) : 'C';
    return root;
}

int expand_name(const char* name, char* out, size_t size) {
    const size_t length = std::strlen(name);
    if (length == 0 || length + 1 > size) return -1;
    std::memcpy(out, name, length + 1);
    return 0;
}

}  // namespace pled
