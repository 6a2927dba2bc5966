/*
 * Holds one editor and two generated items for the whole program, and drives prefix-area entries
 * on them. Making is lazy and chained: middle_of asks generated_items, which asks bench_editor, so
 * the first request for an item makes what it needs. They share the global `editor`, whose current
 * item and message they set. A command takes one type_entry for each of its entries, then one
 * run_entries.
 */
#include "bench_editor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "linecmds/prefix.h"
#include "linecmds/schedule.h"
#include "text/lines.h"
#include "text/load.h"

namespace pled::bench {
namespace {

struct Editor {
    ~Editor() {
        // Reset here because members are destroyed only after this body, which would end the
        // driver after its folder is gone. The error code keeps a failed removal from throwing out
        // of the destructor.
        driver.reset();
        std::error_code ignored;
        std::filesystem::remove_all(test::test_folder(), ignored);
    }
    std::unique_ptr<test::EditorDriver> driver;
};

Editor& the_editor() {
    // The console is made first so that it is still there when the editor
    // ends at program exit (statics end in the reverse order of their making).
    test::recording_console();
    static Editor made;
    return made;
}

// Fills an item with numbered lines; returns the line in its middle.
TextLine* fill_item(RingItem* item, int count) {
    editor.currentItem = item;
    char text[80];
    TextLine* after = item->bottomLine->prev;
    TextLine* middle = nullptr;
    for (int i = 1; i <= count; ++i) {
        const int length =
            std::snprintf(text, sizeof text, "%09d the quick brown fox jumps over the lazy dog, again", i);
        if (insert_line_after(after, text, static_cast<size_t>(length), LINE_TEXT)) std::abort();
        after = after->next;
        if (i == count / 2) middle = after;
    }
    return middle;
}

}  // namespace

test::EditorDriver& bench_editor() {
    Editor& made = the_editor();
    if (!made.driver) {
        // A name that does not exist: an empty item to start with.
        made.driver = std::make_unique<test::EditorDriver>(std::vector<std::string>{"-E", "start.txt"});
    }
    return *made.driver;
}

GeneratedItems& generated_items() {
    static GeneratedItems items{};
    // `small` doubles as the mark that both items are built.
    if (!items.small) {
        bench_editor();
        RingItem* start = editor.currentItem;
        open_item("large.txt", true, true);
        items.large = editor.currentItem;
        open_item("small.txt", true, true);
        items.small = editor.currentItem;
        items.smallMiddle = fill_item(items.small, kSmallLines);
        items.largeMiddle = fill_item(items.large, kLargeLines);
        (void)start;
        // The second fill_item left the large item current.
        editor.currentItem = items.small;
        editor.messageId = MSG_NONE;
    }
    return items;
}

RingItem* middle_of(int lines) {
    GeneratedItems& built = generated_items();
    // A count other than kSmallLines picks the large item.
    RingItem* item = lines == kSmallLines ? built.small : built.large;
    editor.currentItem = item;
    item->firstShown = item->cursorLine = lines == kSmallLines ? built.smallMiddle : built.largeMiddle;
    return item;
}

void type_entry(RingItem* item, TextLine* line, const char* entry) {
    item->cursorLine = line;
    item->cursorRow = 2;
    item->cursorX = 0;
    if (create_line_command(line)) std::abort();
    // Copied without its end null: the entry must fit prefixText, and what stands behind it stays.
    std::memcpy(line_command(line)->prefixText, entry, std::strlen(entry));
    if (scan_prefix()) std::abort();
}

void run_entries(RingItem* item) {
    // Cleared first, so that an older message is not taken for a failure of this run.
    editor.messageId = MSG_NONE;
    run_line_commands();
    if (editor.messageId != MSG_NONE || item->lineCommands) {
        std::fprintf(stderr, "message %d, entries left %d\n", editor.messageId, item->lineCommands != nullptr);
        std::abort();
    }
}

}  // namespace pled::bench
