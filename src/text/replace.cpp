/*
 * Words the INFO lines about writes that were cut off or failed: both finishing functions pass
 * `tell` to the platform code as its callback, and it sets the line on the current item.
 */
#include "text/replace.h"

#include <cstring>

#include "core/limits.h"
#include "core/state.h"
#include "platform/files.h"
#include "text/lines.h"

namespace pled {
namespace {

constexpr char kFinishedInfo[] = "*>*>*> Interrupted-Save-Of-This-File-Was-Finished.";
constexpr char kChangedInfo[] = "*>*>*> File-Changed-After-An-Interrupted-Save, Its-Text-Is-Kept-In: ";

// Shared by all calls of kept_copy_info: the next call overwrites the text the last one returned.
char info[MAX_LINE + 1];

// The INFO line of the current item, unless memory ran out.
void tell(InterruptedWrite found, const char* keptCopy, void*) {
    if (!editor.currentItem) return;
    set_pending_info(editor.currentItem,
                     found == INTERRUPTED_FINISHED ? kFinishedInfo : kept_copy_info(kChangedInfo, keptCopy));
}

}  // namespace

const char* kept_copy_info(const char* lead, const char* keptCopy) {
    size_t used = std::strlen(lead);
    if (used > static_cast<size_t>(MAX_LINE)) used = MAX_LINE;
    std::memcpy(info, lead, used);
    size_t length = std::strlen(keptCopy);
    // `used` is at most MAX_LINE here, so the unsigned subtraction cannot wrap; a 60-byte lead
    // leaves MAX_LINE - 60 bytes, and a longer path loses its end.
    if (length > MAX_LINE - used) length = MAX_LINE - used;
    std::memcpy(info + used, keptCopy, length);
    info[used + length] = '\0';
    return info;
}

void finish_interrupted_save(const char* fileName, bool opening) {
    replacement_finish_interrupted(fileName, opening, tell, nullptr);
}

void finish_interrupted_saves_in(const char* folder, const char* pattern) {
    replacement_finish_interrupted_in(folder, pattern, tell, nullptr);
}

}  // namespace pled
