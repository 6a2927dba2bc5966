// File lists and SORT at size: FLIST of a folder of 10^5 files, SORT of 10^6
// and of 10^7 lines of about 60 characters in random order. Each runs as the
// user's command through Enter processing.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_editor.h"
#include "text/lines.h"
#include "text/load.h"

namespace pled::test {
namespace {

void run(const std::string& command) { run(bench::bench_editor(), command); }

long peak_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// An EDIT item of `count` random lines of 50 to 70 letters and blanks.
struct RandomItem {
    RingItem* item = nullptr;
    std::vector<char*> texts;  // the order before sorting
};

RandomItem make_random_item(int count, const char* name) {
    bench::bench_editor();
    RandomItem made;
    open_item(name, true, true);
    made.item = editor.currentItem;
    std::mt19937_64 random(12345);
    char text[80];
    TextLine* after = made.item->topLine;
    made.texts.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int length = 50 + static_cast<int>(random() % 21);
        for (int c = 0; c < length; ++c) {
            const unsigned pick = static_cast<unsigned>(random() % 27);
            text[c] = pick == 26 ? ' ' : static_cast<char>('a' + pick);
        }
        if (insert_line_after(after, text, static_cast<size_t>(length), LINE_TEXT)) std::abort();
        after = after->next;
        made.texts.push_back(after->text);
    }
    made.item->itemFlags |= ITEM_EDIT;
    editor.messageId = MSG_NONE;
    return made;
}

void restore(const RandomItem& made) {
    editor.currentItem = made.item;
    size_t i = 0;
    for (TextLine* line = made.item->topLine->next; line != made.item->bottomLine; line = line->next) {
        give_line_text(line, made.texts[i++]);
    }
    made.item->firstShown = made.item->cursorLine = made.item->topLine;
}

void BM_SortMillionLines(benchmark::State& state) {
    static RandomItem made = make_random_item(1000000, "sort-1e6.txt");
    for (auto _ : state) {
        state.PauseTiming();
        restore(made);
        state.ResumeTiming();
        run("SORT");
        if (editor.messageId != MSG_NONE) std::abort();
    }
    state.counters["lines"] = static_cast<double>(made.item->lineCount);
}
BENCHMARK(BM_SortMillionLines)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same by two column keys, one without regard to case: the general
// comparison of keys rather than that of whole lines.
void BM_SortMillionLinesByColumns(benchmark::State& state) {
    static RandomItem made = make_random_item(1000000, "sort-columns-1e6.txt");
    for (auto _ : state) {
        state.PauseTiming();
        restore(made);
        state.ResumeTiming();
        run("SORT 3 12 D 1 2");
        if (editor.messageId != MSG_NONE) std::abort();
        state.PauseTiming();
        restore(made);
        state.ResumeTiming();
        run("SORT 2 20 CI");
        if (editor.messageId != MSG_NONE) std::abort();
    }
    state.counters["lines"] = static_cast<double>(made.item->lineCount);
}
BENCHMARK(BM_SortMillionLinesByColumns)->Unit(benchmark::kMillisecond)->Iterations(5);

// One run: the memory it takes beyond the lines is reported per line.
void BM_SortTenMillionLines(benchmark::State& state) {
    RandomItem made = make_random_item(10000000, "sort-1e7.txt");
    const long before = peak_kib();
    for (auto _ : state) {
        run("SORT");
        if (editor.messageId != MSG_NONE) std::abort();
    }
    const long after = peak_kib();
    state.counters["lines"] = static_cast<double>(made.item->lineCount);
    state.counters["extra_bytes_per_line"] = static_cast<double>(after - before) * 1024.0 / made.item->lineCount;
    editor.currentItem = made.item;
    close_item(CLOSE_PLAIN);
}
BENCHMARK(BM_SortTenMillionLines)->Unit(benchmark::kMillisecond)->Iterations(1);

// FLIST of a folder of 10^5 files, to its sorted list on the screen.
void BM_FlistHundredThousandFiles(benchmark::State& state) {
    static const std::string folder = [] {
        const std::string path = test_folder() + "/many/";
        std::filesystem::create_directory(path);
        char name[32];
        for (int i = 0; i < 100000; ++i) {
            std::snprintf(name, sizeof name, "file-%06d.txt", (i * 7919) % 100000);
            std::ofstream(path + name) << "x";
        }
        return path;
    }();
    bench::bench_editor();
    RingItem* start = editor.currentItem;
    for (auto _ : state) {
        run("FLIST " + folder);
        if (editor.messageId != MSG_NONE || editor.currentItem->lineCount != 100001) std::abort();
        state.PauseTiming();
        close_item(CLOSE_PLAIN);
        editor.currentItem = start;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FlistHundredThousandFiles)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace pled::test
