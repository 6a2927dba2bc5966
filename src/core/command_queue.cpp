#include "core/command_queue.h"

#include <cstring>

#include "core/helpers.h"
#include "core/state.h"

namespace pled {

MessageId queue_command_text(const char* text) {
    const size_t length = std::strlen(text);
    const char* queued = editor.commandQueueRest;
    const size_t queuedLength = queued ? std::strlen(queued) : 0;
    char* joined = nullptr;
    if (allocate_zeroed(&joined, length + queuedLength + 3)) {
        editor.messageId = MSG_RAN_OUT_OF_MEMORY;
        return MSG_RAN_OUT_OF_MEMORY;
    }
    std::memcpy(joined, text, length);
    if (queued) {
        joined[length] = editor.delimiter;
        std::memcpy(joined + length + 1, queued, queuedLength);
    }
    // The old queue is freed only now: what was still queued may lie in it.
    release(editor.commandQueue);
    editor.commandQueue = joined;
    editor.commandQueueRest = joined;
    return MSG_NONE;
}

}  // namespace pled
