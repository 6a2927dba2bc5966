#pragma once
// The primary-command table: one row per command word, searched in order.
// Aliases are rows with the same handler.

#include <cstdint>
#include <string_view>

#include "core/messages.h"
#include "core/modes.h"

namespace pled {

// Flag bits of a command row, besides the mode bits it shares with the
// line-command table (core/modes.h).
enum CommandFlags : uint32_t {
    PC_DIRECT_KEY = 0x01,           // first word of a function key: runs at once, no Enter
    PC_SEARCH = 0x02,               // a search; drops the text of a key that yields
    PC_KEY_YIELDS = 0x04,           // a key beginning with it gives way to a typed search
    PC_FLIST_NEEDS_OPERAND = 0x100,
    PC_BEFORE_LINE_COMMANDS = 0x200,       // pending line commands are not run before it
    PC_BARE_BEFORE_LINE_COMMANDS = 0x400,  // the same, when it has no operand
    PC_NEEDS_OPERAND = 0x800,              // without an operand the word is no command
};

// A handler gets an owned copy of its operand (possibly empty), which it may
// change, and reports through editor.messageId.
using PrimaryHandler = void (*)(char* operand);

struct CommandEntry {
    PrimaryHandler handler;
    uint32_t flags;
    std::string_view name;
};

extern const CommandEntry primaryCommandTable[];

// Upper-cases the word in place; the index of the first row of that name, or -1.
int find_primary_command(char* word);

// 0 when the row may run in the current item's mode, else the refusal.
MessageId check_command_mode(int row, const char* operand);

}  // namespace pled
