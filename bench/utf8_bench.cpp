// Text shown as UTF-8: a page full of characters of several bytes costs at
// most twice a page of ASCII, in the panel and in the terminal's cells; the
// cursor keys and typing over such text do not depend on the file's length.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/keymap.h"
#include "app/startup.h"
#include "bench_editor.h"
#include "platform/console.h"
#include "platform/posix/draw.h"
#include "platform/posix/terminfo.h"
#include "screen/console_ops.h"
#include "screen/panel.h"
#include "text/characters.h"
#include "text/load.h"
#include "text/lines.h"

namespace pled::test {
namespace {

using bench::kLargeLines;
using bench::kSmallLines;

enum PageText { ASCII_PAGE, MULTIBYTE_PAGE };

// A line of text as long in bytes as the screen is wide or more: ASCII, or
// Latin, Greek, CJK and emoji (2, 3 and 4 bytes a character).
std::string page_line(PageText kind, int number) {
    std::string line;
    const char* piece = kind == ASCII_PAGE ? "the quick brown fox jumps " : "caf\xC3\xA9 \xCE\xB1\xCE\xB2\xCE\xB3 "
                                                                          "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E "
                                                                          "\xF0\x9F\x98\x80 ";
    line += std::to_string(number) + " ";
    while (line.size() < 160) line += piece;
    return line;
}

RingItem* page_item(PageText kind) {
    static RingItem* made[2] = {};
    if (!made[kind]) {
        bench::generated_items();
        open_item(kind == ASCII_PAGE ? "ascii-page.txt" : "multibyte-page.txt", true, true);
        RingItem* item = editor.currentItem;
        TextLine* after = item->bottomLine->prev;
        for (int i = 1; i <= 100; ++i) {
            const std::string text = page_line(kind, i);
            if (insert_line_after(after, text.c_str(), text.size(), LINE_TEXT)) std::abort();
            after = after->next;
        }
        editor.messageId = MSG_NONE;
        made[kind] = item;
    }
    editor.currentItem = made[kind];
    return made[kind];
}

void BM_RedrawUtf8Page(benchmark::State& state) {
    const auto kind = static_cast<PageText>(state.range(0));
    const bool utf8 = state.range(1) != 0;
    RingItem* item = page_item(kind);
    editor.markedItem = nullptr;
    editor.charsetUtf8 = utf8;
    item->firstShown = item->topLine->next;
    item->cursorLine = item->firstShown->next;
    item->columnOffset = 0;
    item->cursorColumn = 0;
    item->cursorRow = 3;
    item->cursorX = PREFIX_WIDTH;
    for (auto _ : state) {
        redraw_all();
        benchmark::ClobberMemory();
    }
    editor.charsetUtf8 = false;
    state.SetLabel(std::string(kind == ASCII_PAGE ? "ASCII page" : "multi-byte page") +
                   (utf8 ? ", shown as UTF-8" : ", code page"));
}
BENCHMARK(BM_RedrawUtf8Page)
    ->Args({ASCII_PAGE, 0})
    ->Args({ASCII_PAGE, 1})
    ->Args({MULTIBYTE_PAGE, 0})
    ->Args({MULTIBYTE_PAGE, 1});

// The terminal's cells of a whole 80 x 25 page, every cell sent again: the
// rows as the panel hands them over (characters with their filler cells).
void BM_TerminalUtf8Page(benchmark::State& state) {
    const auto kind = static_cast<PageText>(state.range(0));
    if (terminfo_load("xterm-256color", STDOUT_FILENO) != TERMINFO_LOADED || !draw_open(80, 25, DEPTH_16)) {
        state.SkipWithError("no terminal description");
        return;
    }
    std::string rows[25];
    for (int row = 0; row < 25; ++row) rows[row] = page_line(kind, row).substr(0, 80 + 3);
    // The shapes the panel gives the cells of each row.
    uint8_t shapes[25][80];
    for (int row = 0; row < 25; ++row) {
        const char* text = rows[row].c_str();
        for (int i = 0; i < 80;) {
            const ShownCharacter shown = shown_character(text + i);
            shapes[row][i] = shown.length == 1 ? CELL_GLYPH : character_shape(shown.length, shown.width);
            for (int k = 1; k < shown.length && i + k < 80; ++k) shapes[row][i + k] = CELL_FILLER;
            i += shown.length;
        }
    }
    std::string out;
    size_t sent = 0;
    for (auto _ : state) {
        draw_forget_screen();
        for (int row = 0; row < 25; ++row) draw_shaped(0, row, rows[row].c_str(), shapes[row], 80, 0x17);
        out.clear();
        draw_update(out);
        sent = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    draw_close();
    terminfo_unload();
    state.SetLabel(std::string(kind == ASCII_PAGE ? "ASCII page, " : "multi-byte page, ") + std::to_string(sent) +
                   " bytes sent");
}
BENCHMARK(BM_TerminalUtf8Page)->Arg(ASCII_PAGE)->Arg(MULTIBYTE_PAGE);

// The middle of a generated item, its line made of characters of several
// bytes, the cursor over its text.
RingItem* show_utf8_middle(int lines) {
    commit_line_edit();
    RingItem* item = bench::middle_of(lines);
    item->cursorLine = item->firstShown->next;
    const std::string text = page_line(MULTIBYTE_PAGE, 1);
    if (replace_line_text(item->cursorLine, text.c_str(), text.size())) std::abort();
    item->columnOffset = 0;
    item->cursorColumn = 2;
    item->cursorRow = 3;
    item->cursorX = PREFIX_WIDTH + 2;
    editor.charsetUtf8 = true;
    editor.displayFlags &= static_cast<uint8_t>(~INSERT_MODE);
    redraw_if_due();
    return item;
}

void press(const InputEvent& event) {
    recording_console().events.push_back(event);
    handle_event();
    redraw_if_due();
}

// Right and Left over the characters of the line, back and forth.
void BM_Utf8CursorKeys(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    RingItem* item = show_utf8_middle(lines);
    const InputEvent right = key_down(VK_RIGHT);
    const InputEvent left = key_down(VK_LEFT);
    int step = 0;
    for (auto _ : state) {
        press(step++ % 16 < 8 ? right : left);
        benchmark::ClobberMemory();
    }
    editor.charsetUtf8 = false;
    (void)item;
    state.SetLabel(std::to_string(lines) + " lines");
}
BENCHMARK(BM_Utf8CursorKeys)->Arg(kSmallLines)->Arg(kLargeLines);

// A Greek letter typed as the two bytes a terminal sends, over a character.
void BM_Utf8TypeCharacter(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    RingItem* item = show_utf8_middle(lines);
    InputEvent first = key_down(0xE7, 0, '\xCE');
    InputEvent second = key_down(0xE7, 0, '\xB1');
    for (auto _ : state) {
        press(first);
        press(second);
        item->cursorColumn = 2;
        item->cursorX = PREFIX_WIDTH + 2;
        benchmark::ClobberMemory();
    }
    editor.charsetUtf8 = false;
    state.SetLabel(std::to_string(lines) + " lines");
}
BENCHMARK(BM_Utf8TypeCharacter)->Arg(kSmallLines)->Arg(kLargeLines);

}  // namespace
}  // namespace pled::test
