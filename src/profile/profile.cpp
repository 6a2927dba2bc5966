#include "profile/profile.h"

#include "profile/colours.h"
#include "profile/function_keys.h"
#include "profile/help_files.h"

namespace pled {

void apply_start_options() {
    if (editor.startFlags & OPT_E) editor.displayFlags |= OPEN_IN_EDIT;
    if (editor.startFlags & OPT_B) editor.displayFlags &= ~OPEN_IN_EDIT;
    if (editor.startFlags & OPT_W) editor.optionFlags |= RCWRAP_DEFAULT;
}

MessageId load_profile() {
    editor.delimiter = '!';
    editor.passcode[0] = '\0';
    editor.displayFlags = static_cast<uint8_t>((editor.displayFlags & ~(SORTDIR_DEFAULT | SORTDIR_Y)) |
                                               SORTDIR_DEFAULT);
    editor.optionFlags &= ~(RCWRAP_DEFAULT | INCFILES_HIDDEN | INCFILES_SYSTEM | DPASTE | NO_SIZE_LIMIT);
    editor.fileSizeLimit = DEFAULT_FILE_SIZE_LIMIT;
    editor.startFlags &= ~(TFSPACE | HIDEPROF_ONE | HIDEPROF_OTHER);
    set_colours(COLOURS_DEFAULT);
    if (set_default_function_keys()) return MSG_RAN_OUT_OF_MEMORY;
    if (register_reference_help_files()) return MSG_RAN_OUT_OF_MEMORY;
    apply_start_options();
    return MSG_NONE;
}

}  // namespace pled
