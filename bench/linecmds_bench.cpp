// The cost of the line commands that reach over many lines: it must follow
// the number of lines they touch, not the length of the file. All of them
// run on the item of 10^7 lines, through the prefix check and the scheduler,
// and each leaves the item as it found it (outside the timing).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bench_editor.h"
#include "linecmds/prefix.h"
#include "linecmds/schedule.h"
#include "text/lines.h"

namespace pled::test {
namespace {

using bench::kLargeLines;

constexpr int kDeleted = 99999;
constexpr int kBlock = 1000000;

RingItem* large_item() {
    RingItem* item = bench::middle_of(kLargeLines);
    commit_line_edit();
    item->firstShown = item->topLine;
    // Copy and move are EDIT commands.
    item->itemFlags |= ITEM_EDIT;
    return item;
}

TextLine* nth_line(RingItem* item, int n) {
    TextLine* line = item->topLine;
    for (int i = 0; i < n; ++i) line = line->next;
    return line;
}

// D99999 on the first line of the file.
void BM_DeleteAtTheTop(benchmark::State& state) {
    RingItem* item = large_item();
    std::vector<std::string> texts;
    for (TextLine* line = item->topLine->next; static_cast<int>(texts.size()) < kDeleted; line = line->next) {
        texts.emplace_back(line->text);
    }
    std::vector<LineSpan> spans;
    for (const std::string& text : texts) spans.push_back({text.data(), text.size()});
    for (auto _ : state) {
        const int before = item->lineCount;
        bench::type_entry(item, item->topLine->next, "D99999");
        bench::run_entries(item);
        state.PauseTiming();
        if (item->lineCount != before - kDeleted) std::abort();
        if (insert_lines_after(item->topLine, spans.data(), spans.size(), LINE_TEXT)) std::abort();
        item->firstShown = item->cursorLine = item->topLine;
        state.ResumeTiming();
    }
    state.counters["lines"] = static_cast<double>(item->lineCount);
}
BENCHMARK(BM_DeleteAtTheTop)->Unit(benchmark::kMillisecond)->Iterations(5);

// CC on the first and the millionth line, A on the middle line of the file.
void BM_CopyBlock(benchmark::State& state) {
    RingItem* item = large_item();
    TextLine* first = item->topLine->next;
    TextLine* last = nth_line(item, kBlock);
    TextLine* destination = nth_line(item, kLargeLines / 2);
    for (auto _ : state) {
        bench::type_entry(item, first, "CC");
        bench::type_entry(item, last, "CC");
        bench::type_entry(item, destination, "A");
        bench::run_entries(item);
        state.PauseTiming();
        if (item->lineCount != kLargeLines + kBlock) std::abort();
        for (int i = 0; i < kBlock; ++i) delete_line(destination->next);
        item->firstShown = item->cursorLine = item->topLine;
        state.ResumeTiming();
    }
    state.counters["lines"] = static_cast<double>(item->lineCount);
}
BENCHMARK(BM_CopyBlock)->Unit(benchmark::kMillisecond)->Iterations(5);

// MM on the first and the millionth line, A on the middle line of the file.
void BM_MoveBlock(benchmark::State& state) {
    RingItem* item = large_item();
    TextLine* first = item->topLine->next;
    TextLine* last = nth_line(item, kBlock);
    TextLine* destination = nth_line(item, kLargeLines / 2);
    for (auto _ : state) {
        bench::type_entry(item, first, "MM");
        bench::type_entry(item, last, "MM");
        bench::type_entry(item, destination, "A");
        bench::run_entries(item);
        state.PauseTiming();
        if (first->prev != destination) std::abort();
        move_lines_after(first, last, item->topLine);
        item->firstShown = item->cursorLine = item->topLine;
        state.ResumeTiming();
    }
    state.counters["lines"] = static_cast<double>(item->lineCount);
}
BENCHMARK(BM_MoveBlock)->Unit(benchmark::kMillisecond)->Iterations(5);

// GMM over the first n lines of one item, GA on the top marker of another:
// the lines go from the item of 10^7 lines into the small one, and the next
// round takes them back, so every round moves n lines between two items.
void BM_GlobalMoveBlock(benchmark::State& state) {
    const int moved = static_cast<int>(state.range(0));
    RingItem* from = large_item();
    RingItem* to = bench::middle_of(bench::kSmallLines);
    commit_line_edit();
    to->itemFlags |= ITEM_EDIT;
    to->firstShown = to->topLine;
    const int total = from->lineCount + to->lineCount;
    for (auto _ : state) {
        state.PauseTiming();
        editor.currentItem = to;
        bench::type_entry(to, to->topLine, "GA");
        editor.currentItem = from;
        bench::type_entry(from, from->topLine->next, "GMM");
        bench::type_entry(from, nth_line(from, moved), "GMM");
        state.ResumeTiming();
        bench::run_entries(from);
        state.PauseTiming();
        if (to->lineCommands || from->lineCount + to->lineCount != total) std::abort();
        from->firstShown = from->cursorLine = from->topLine;
        to->firstShown = to->cursorLine = to->topLine;
        std::swap(from, to);
        state.ResumeTiming();
    }
    state.counters["lines"] = static_cast<double>(moved);
}
BENCHMARK(BM_GlobalMoveBlock)->Arg(100000)->Arg(kBlock)->Unit(benchmark::kMillisecond)->Iterations(4);

// X99999 on the first line, then F99999 on the run: hiding and showing.
void BM_ExcludeAndShow(benchmark::State& state) {
    RingItem* item = large_item();
    for (auto _ : state) {
        bench::type_entry(item, item->topLine->next, "X99999");
        bench::run_entries(item);
        bench::type_entry(item, item->topLine->next, "F99999");
        bench::run_entries(item);
    }
    state.counters["lines"] = static_cast<double>(item->lineCount);
}
BENCHMARK(BM_ExcludeAndShow)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace pled::test
