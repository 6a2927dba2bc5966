// SG_PROF, SD_PROF and SETPROF: the profiles edited and put into force from
// inside the editor.
#include <cstring>

#include "commands/handlers.h"
#include "core/state.h"
#include "files/ring.h"
#include "platform/paths.h"
#include "profile/profile.h"
#include "profile/profile_edit.h"
#include "screen/panel.h"
#include "text/load.h"

namespace pled {
namespace {

// The directory profile of the current folder, as SD_PROF names its item.
constexpr char kDirectoryProfile[] = "PLED-Dir";

// The item of the named file, looked for from the right of the current item
// round to the current one; file lists do not count.
RingItem* find_profile_item(const char* name) {
    RingItem* current = editor.currentItem;
    RingItem* walk = current;
    do {
        walk = walk->next;
        if (!walk->listSpec && same_written_name(walk->fileName, name)) return walk;
    } while (walk != current);
    return nullptr;
}

// Brings the named profile into the ring, or to the front of it, and marks
// the item as a profile of the kind.
void edit_profile(const char* name, ProfileKind kind) {
    RingItem* found = find_profile_item(name);
    if (found == editor.currentItem && kind == PROFILE_DIRECTORY) {
        // Pressed again on the current directory's profile: the parent's.
        name = parent_profile();
        found = find_profile_item(name);
    }
    if (found) {
        while (editor.currentItem != found) switch_to_item(editor.currentItem->next, false);
    } else {
        RingItem* before = editor.currentItem;
        const MessageId result = open_item(name, true, false, draw_title);
        editor.displayFlags |= REDRAW_ALL;
        // A profile that does not exist yet is begun empty ("FILE NOT FOUND").
        if (editor.currentItem == before || (result != MSG_NONE && result != MSG_FILE_NOT_FOUND)) return;
    }
    RingItem* item = editor.currentItem;
    item->profileKind = kind;
    // Long profile lines are not wrapped while typing.
    item->itemFlags &= ~ITEM_WRAP;
    if (item->profileStamp == 0) note_profile_on_disk(item);
}

void open_profile(ProfileKind kind) {
    const char* globalProfile = nullptr;
    const char* parentProfile = nullptr;
    // The reference folder is looked for again: the disk may have changed.
    if (locate_reference_files(&globalProfile, &parentProfile) || !globalProfile) return;
    edit_profile(kind == PROFILE_GLOBAL ? globalProfile : kDirectoryProfile, kind);
}

}  // namespace

void cmd_sg_prof(char*) { open_profile(PROFILE_GLOBAL); }

void cmd_sd_prof(char*) { open_profile(PROFILE_DIRECTORY); }

void cmd_setprof(char* operand) { set_profile(operand); }

}  // namespace pled
