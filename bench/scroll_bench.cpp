// The cost of a page scroll through the paging keys, Enter processing and the
// redraw that follows: it must not depend on the length of the file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "commands/enter.h"
#include "app/startup.h"
#include "bench_editor.h"
#include "text/lines.h"

namespace pled::test {
namespace {

using bench::kLargeLines;
using bench::kSmallLines;

// One page down and one page up, each followed by the redraw the input loop
// makes, from the middle of the item (the view ends where it began).
void BM_PageScroll(benchmark::State& state) {
    RingItem* item = bench::middle_of(static_cast<int>(state.range(0)));
    item->cursorRow = 1;
    item->cursorX = 7;
    for (auto _ : state) {
        run_paging_key("DOWN");
        redraw_if_due();
        run_paging_key("UP");
        redraw_if_due();
    }
    benchmark::DoNotOptimize(item->firstShown);
    state.counters["lines"] = static_cast<double>(item->lineCount);
    state.counters["scrolls"] = benchmark::Counter(2.0 * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PageScroll)->Arg(kSmallLines)->Arg(kLargeLines)->Unit(benchmark::kMicrosecond);

// The last page and back to the top: the jumps to either end.
void BM_ScrollToTheEnds(benchmark::State& state) {
    RingItem* item = bench::middle_of(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        run_paging_key("DOWN M");
        redraw_if_due();
        run_paging_key("UP M");
        redraw_if_due();
    }
    benchmark::DoNotOptimize(item->firstShown);
    state.counters["lines"] = static_cast<double>(item->lineCount);
}
BENCHMARK(BM_ScrollToTheEnds)->Arg(kSmallLines)->Arg(kLargeLines)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pled::test
