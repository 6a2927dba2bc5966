#include "text/file_stamp.h"

#include "platform/files.h"
#include "text/lines.h"
#include "text/load.h"

namespace pled {
namespace {

constexpr char kFileChangedInfo[] = "*>*>*> File-Changed-On-Disk-Since-It-Was-Loaded-Or-Saved.";

// The stamp of a name with nothing behind it; the digest of a file is never
// it, nor 0 ("not taken").
constexpr uint64_t kNoFile = 1;

void mix(uint64_t& digest, uint64_t value) {
    for (int byte = 0; byte < 8; ++byte, value >>= 8) digest = (digest ^ (value & 0xFF)) * 1099511628211ull;
}

// A digest (64-bit FNV-1a) of what the name leads to now.
uint64_t stamp_of(const char* name) {
    FileIdentity identity{};
    file_identity(name, &identity);
    if (identity.kind == KIND_MISSING) return kNoFile;
    uint64_t digest = 14695981039346656037ull;
    mix(digest, identity.kind);
    mix(digest, identity.link);
    mix(digest, identity.device);
    mix(digest, identity.inode);
    mix(digest, identity.size);
    mix(digest, static_cast<uint64_t>(identity.modified));
    mix(digest, identity.modifiedNanoseconds);
    return digest <= kNoFile ? digest + kNoFile + 1 : digest;
}

}  // namespace

// An item without a file name has no file to look at: its stamp is never taken.
void note_file_on_disk(RingItem* item) {
    item->fileStamp = item_is_unnamed(item) ? 0 : stamp_of(item->fileName);
    item->fileChangeTold = false;
}

bool file_changed_on_disk(const RingItem* item) {
    return item->fileStamp != 0 && !item->listSpec && stamp_of(item->fileName) != item->fileStamp;
}

bool names_item_file(const RingItem* item, const char* name) {
    return !item_is_unnamed(item) && same_file(item->fileName, name);
}

MessageId tell_if_file_changed(RingItem* item) {
    // An INFO line already waiting is not replaced; the next visit tells.
    if (item->fileChangeTold || item->pendingInfo || !file_changed_on_disk(item)) return MSG_NONE;
    if (set_pending_info(item, kFileChangedInfo)) return MSG_RAN_OUT_OF_MEMORY;
    item->fileChangeTold = true;
    return MSG_NONE;
}

}  // namespace pled
