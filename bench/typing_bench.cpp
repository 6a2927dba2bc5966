// The cost of a typed character and of a cursor key through the key map: it
// must be the same on a file of 10^3 lines and on one of 10^7.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/startup.h"
#include "app/keymap.h"
#include "bench_editor.h"
#include "text/lines.h"

namespace pled::test {
namespace {

using bench::kLargeLines;
using bench::kSmallLines;

// The view shows the middle of the item, the cursor over the text of its
// second row at column 3.
RingItem* show_middle(int lines) {
    commit_line_edit();
    RingItem* item = bench::middle_of(lines);
    item->cursorLine = item->firstShown->next;
    item->columnOffset = 0;
    item->cursorColumn = 3;
    item->cursorRow = 3;
    item->cursorX = 10;
    editor.displayFlags &= static_cast<uint8_t>(~INSERT_MODE);
    redraw_if_due();
    return item;
}

void press(const InputEvent& event) {
    recording_console().events.push_back(event);
    handle_event();
    redraw_if_due();
}

void BM_TypeCharacter(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    RingItem* item = show_middle(lines);
    const InputEvent key = char_key('x');
    for (auto _ : state) {
        press(key);
        // Back to the same column, so that every character is typed alike.
        item->cursorColumn = 3;
        item->cursorX = 10;
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(lines) + " lines");
}
BENCHMARK(BM_TypeCharacter)->Arg(kSmallLines)->Arg(kLargeLines);

void BM_CursorKey(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    show_middle(lines);
    const InputEvent down = key_down(VK_DOWN);
    const InputEvent up = key_down(VK_UP);
    bool goingDown = true;
    for (auto _ : state) {
        press(goingDown ? down : up);
        goingDown = !goingDown;
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(lines) + " lines");
}
BENCHMARK(BM_CursorKey)->Arg(kSmallLines)->Arg(kLargeLines);

}  // namespace
}  // namespace pled::test
