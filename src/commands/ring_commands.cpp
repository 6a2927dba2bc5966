// RINGR, RINGL and RING: stepping through the ring of items, finding one by
// name, and putting one in another place.
#include <cstring>

#include "commands/handlers.h"
#include "core/helpers.h"
#include "core/state.h"
#include "files/ring.h"

namespace pled {
namespace {

// An empty operand is fine: its first character is then the closing zero, which is not C.
bool clears_message(const char* operand) {
    return upper_case(operand[0]) == 'C';
}

// Case does not matter in the names RING F looks for.
bool contains_caseless(const char* text, const char* part) {
    // An item may lack a name, and then nothing matches. The part is tried at each position of the
    // text, and the inner loop also stops at the end of the text, so a part longer than what is
    // left cannot match.
    if (!text) return false;
    const size_t length = std::strlen(part);
    for (const char* p = text; *p; ++p) {
        size_t i = 0;
        while (i < length && p[i] &&
               upper_case(p[i]) == upper_case(part[i])) {
            ++i;
        }
        if (i == length) return true;
    }
    return false;
}

// An asterisk matches any file list, whatever its name. Otherwise the nickname is tried first and
// then the file name, each for a part of it.
bool matches(const RingItem* item, const char* text) {
    if (text[0] == '*') return item->listSpec != nullptr;
    if (item->nickname && contains_caseless(item->nickname, text)) return true;
    return contains_caseless(item->fileName, text);
}

// The first item that matches, from the one right of the current item round
// to the current one, is made current.
void find_item(const char* text, const RingItem* only) {
    // With `only` set the text is ignored and just that item matches. The match is tested before
    // the end of the round, so the current item is the last candidate and not left out.
    RingItem* current = editor.currentItem;
    for (RingItem* walk = current->next;; walk = walk->next) {
        if (only ? walk == only : matches(walk, text)) {
            // Noted before the switch, while the old item is still known. RING R goes through here
            // too, so giving it twice returns to where it began.
            editor.lastOrigin = current;
            switch_to_item(walk, false);
            return;
        }
        if (walk == current) break;
    }
    editor.messageId = MSG_FILE_NOT_FOUND;
}

// A move is carried out once both its item and its place are known.
void settle_move() {
    // Other commands may run between the two halves of a move, and an item may have been closed
    // meanwhile; a pointer no longer in the ring is forgotten before it is used.
    if (!item_in_ring(editor.moveItem)) editor.moveItem = nullptr;
    if (!item_in_ring(editor.moveTarget)) editor.moveTarget = nullptr;
    RingItem* item = editor.moveItem;
    RingItem* target = editor.moveTarget;
    if (!item || !target) {
        editor.messageId = MSG_RING_MOVE_PENDING;
        return;
    }
    // Nothing is relinked when the item is its own target, which would tie it to itself, or
    // already stands right of it. Otherwise, in a ring A B C D, moving D behind A gives A D B C.
    if (item != target && target->next != item) {
        item->prev->next = item->next;
        item->next->prev = item->prev;
        item->next = target->next;
        item->prev = target;
        // Must come before the next line, while target->next still names the old right neighbour.
        target->next->prev = item;
        target->next = item;
    }
    editor.moveItem = editor.moveTarget = nullptr;
    editor.messageId = MSG_RING_ITEM_MOVED;
    editor.displayFlags |= REDRAW_ALL;
}

}  // namespace

void cmd_ring_right(char* operand) { switch_to_item(editor.currentItem->next, clears_message(operand)); }

void cmd_ring_left(char* operand) { switch_to_item(editor.currentItem->prev, clears_message(operand)); }

void cmd_ring(char* operand) {
    RingItem* current = editor.currentItem;
    const char letter = upper_case(operand[0]);
    // The letter must stand alone or be followed by a space, so "FX" is refused. An empty operand
    // is caught first, before its second character is read.
    if (letter == '\0' || (operand[1] != '\0' && operand[1] != ' ')) {
        editor.messageId = MSG_INVALID_PARAMETERS;
        return;
    }
    const char* argument = operand + 1;
    while (*argument == ' ') ++argument;
    switch (letter) {
        case 'A':
            editor.moveTarget = current;
            settle_move();
            return;
        case 'B':
            // Before the current item is the same as right of its left neighbour, so settle_move
            // needs to know only one kind of place.
            editor.moveTarget = current->prev;
            settle_move();
            return;
        case 'M':
            editor.moveItem = current;
            settle_move();
            return;
        case 'C':
            editor.moveItem = editor.moveTarget = nullptr;
            return;
        case 'N': {
            char* nickname = nullptr;
            // The new name is copied before the old one is released, so running out of memory
            // keeps the old nickname. Without an argument the pointer stays null and the nickname
            // is taken away.
            if (argument[0] && copy_text(argument, &nickname)) {
                editor.messageId = MSG_RAN_OUT_OF_MEMORY;
                return;
            }
            release(current->nickname);
            current->nickname = nickname;
            return;
        }
        case 'F':
            if (argument[0] == '\0') {
                editor.messageId = MSG_INVALID_PARAMETERS;
                return;
            }
            find_item(argument, nullptr);
            return;
        case 'R':
            // The item last left may have been closed since then.
            if (!item_in_ring(editor.lastOrigin)) {
                editor.messageId = MSG_FILE_NOT_FOUND;
                return;
            }
            find_item("", editor.lastOrigin);
            return;
        default:
            editor.messageId = MSG_INVALID_PARAMETERS;
    }
}

}  // namespace pled
