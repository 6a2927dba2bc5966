// The cost of drawing the whole panel: it must not depend on the length of
// the file, only on the size of the screen.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "screen/panel.h"
#include "bench_editor.h"
#include "text/lines.h"

namespace pled::test {
namespace {

using bench::kLargeLines;
using bench::kSmallLines;

struct Items {
    RingItem* small;
    RingItem* large;
};

Items items() {
    bench::GeneratedItems& built = bench::generated_items();
    return Items{built.small, built.large};
}

enum Page { FIRST_PAGE, LAST_PAGE };

void show(RingItem* item, Page page) {
    editor.currentItem = item;
    editor.markedItem = nullptr;
    item->columnOffset = 0;
    item->cursorColumn = 3;
    if (page == FIRST_PAGE) {
        item->firstShown = item->topLine;
        item->cursorLine = item->topLine->next->next;
    } else {
        TextLine* line = item->bottomLine;
        for (int i = 0; i < editor.lastRow - 3; ++i) line = line->prev;
        item->firstShown = line;
        item->cursorLine = line->next;
    }
    item->cursorRow = 2;
    item->cursorX = 10;
}

void BM_RedrawAll(benchmark::State& state) {
    Items built = items();
    RingItem* item = state.range(0) == kSmallLines ? built.small : built.large;
    show(item, static_cast<Page>(state.range(1)));
    for (auto _ : state) {
        redraw_all();
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(state.range(0)) + (state.range(1) == FIRST_PAGE ? " lines, first page"
                                                                                  : " lines, last page"));
}
BENCHMARK(BM_RedrawAll)
    ->Args({kSmallLines, FIRST_PAGE})
    ->Args({kSmallLines, LAST_PAGE})
    ->Args({kLargeLines, FIRST_PAGE})
    ->Args({kLargeLines, LAST_PAGE});

// A marked area just above the view, and one at the other end of the file
// while the view pages back and forth near the end: the place of the area
// is found by walking to the nearer corner or to the view drawn before.
void BM_RedrawAllWithMark(benchmark::State& state) {
    Items built = items();
    RingItem* item = built.large;
    show(item, LAST_PAGE);
    const bool farAway = state.range(0) != 0;
    TextLine* lastPage = item->firstShown;
    TextLine* pageBefore = lastPage;
    for (int i = 0; i < 1000; ++i) pageBefore = pageBefore->prev;
    TextLine* first = farAway ? item->topLine->next : lastPage->prev->prev;
    editor.markedItem = item;
    editor.markKind = MARK_STREAM;
    editor.markCorners[0] = {first, 2};
    editor.markCorners[1] = {first->next->next, 5};
    editor.markFirst = 0;
    editor.markLast = 1;
    editor.markLeft = 2;
    editor.markRight = 5;
    bool atEnd = true;
    for (auto _ : state) {
        if (farAway) {
            item->firstShown = atEnd ? pageBefore : lastPage;
            item->cursorLine = item->firstShown->next;
            atEnd = !atEnd;
        }
        redraw_all();
        benchmark::ClobberMemory();
    }
    editor.markedItem = nullptr;
    state.SetLabel(farAway ? "10^7 lines, mark at the top, view paging 1000 lines near the end"
                           : "10^7 lines, mark just above the view");
}
BENCHMARK(BM_RedrawAllWithMark)->Arg(0)->Arg(1);

}  // namespace
}  // namespace pled::test
