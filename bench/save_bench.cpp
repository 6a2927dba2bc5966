// Saving over an existing file: by a rename of the new file, and in place
// when the file has a second name. Each save is flushed to the disk.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_editor.h"
#include "generated_file.h"
#include "text/lines.h"
#include "text/load.h"
#include "text/save.h"

namespace pled::test {
namespace {

namespace fs = std::filesystem;

// An item of its own with `count` lines of 60 characters; made once for each count.
RingItem* item_of(int count) {
    // The slots last for the whole process. kSmallLines takes slot 0 and every other count shares
    // slot 1, so a third size would get whichever item was made there first.
    static RingItem* items[2] = {};
    RingItem*& item = items[count == bench::kSmallLines ? 0 : 1];
    if (!item) {
        bench::bench_editor();
        RingItem* before = editor.currentItem;
        const std::string name = "save-bench-" + std::to_string(count) + ".txt";
        if (open_item(name.c_str(), true, true)) std::abort();
        item = editor.currentItem;
        char text[80];
        // Insertion starts at the line just above bottomLine and moves on with each new line,
        // which keeps the numbers ascending.
        TextLine* after = item->bottomLine->prev;
        for (int i = 1; i <= count; ++i) {
            // Nine digits, a blank and 50 characters of text make the 60, well within the 80 bytes
            // of the buffer.
            const int length =
                std::snprintf(text, sizeof text, "%09d the quick brown fox jumps over the lazy dog, again", i);
            if (insert_line_after(after, text, static_cast<size_t>(length), LINE_TEXT)) std::abort();
            after = after->next;
        }
        editor.currentItem = before;
    }
    return item;
}

// An item loaded from a file of `count` lines indented by tabs; made once.
RingItem* item_read_with_tabs(int count) {
    static RingItem* item = nullptr;
    if (!item) {
        bench::bench_editor();
        RingItem* before = editor.currentItem;
        if (open_item(generated_file(count, false, true).c_str(), true, false) != MSG_TABS_EXPANDED) std::abort();
        item = editor.currentItem;
        editor.currentItem = before;
    }
    return item;
}

void save_over(benchmark::State& state, bool secondName, bool tabs = false) {
    const int count = static_cast<int>(state.range(0));
    RingItem* item = tabs ? item_read_with_tabs(count) : item_of(count);
    RingItem* before = editor.currentItem;
    editor.currentItem = item;
    const fs::path target = fs::path(test_folder()) / "saved.txt";
    const fs::path other = fs::path(test_folder()) / "other-name.txt";
    std::error_code ignored;
    fs::remove(other, ignored);
    if (write_file(target.c_str(), item->topLine, item->bottomLine)) state.SkipWithError("first save failed");
    if (secondName) fs::create_hard_link(target, other, ignored);
    for (auto _ : state) {
        if (write_file(target.c_str(), item->topLine, item->bottomLine)) state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(target)));
    fs::remove(other, ignored);
    editor.currentItem = before;
}

void BM_SaveByRename(benchmark::State& state) { save_over(state, false); }
void BM_SaveInPlace(benchmark::State& state) { save_over(state, true); }
void BM_SaveReadWithTabs(benchmark::State& state) { save_over(state, false, true); }
BENCHMARK(BM_SaveReadWithTabs)->Arg(70000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveByRename)->Arg(bench::kSmallLines)->Arg(70000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveInPlace)->Arg(bench::kSmallLines)->Arg(70000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pled::test
