// Find and change over large items: CHANGE ALL followed by SAVE, a FIND that
// finds nothing, FIND ALL of a common letter and X ALL of a common word.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_editor.h"
#include "generated_file.h"
#include "e2e/pty_harness.h"
#include "text/load.h"
#include "text/store.h"

namespace pled::test {
namespace {

namespace fs = std::filesystem;

// Lines of common words, about 60 bytes each; every third line holds the
// word "value", which no other line holds. With `pairs` every line holds a
// word=number pair in place of "value" instead. Made once in /tmp.
std::string words_file(long lines, bool pairs = false) {
    const std::string name =
        "/tmp/pled-bench-search-" + std::to_string(lines) + (pairs ? "-pairs" : "") + "-lines.txt";
    static const char* const kWords[] = {
        "the", "of", "and", "to", "in", "is", "that", "for", "it", "as", "was", "with", "be", "by",
        "on", "not", "he", "this", "are", "or", "his", "from", "at", "which", "but", "have", "an",
        "had", "they", "you", "were", "their", "one", "all", "we", "can", "her", "has", "there",
        "been", "if", "more", "when", "will", "would", "who", "so", "no", "box", "next", "six",
    };
    constexpr size_t kWordCount = sizeof kWords / sizeof kWords[0];
    uint64_t seed = 0x2545F4914F6CDD1Dull;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    return file_made_once(name, lines, [&](long i, std::string& buffer) {
        const size_t target = 45 + next() % 30;
        std::string line;
        const size_t valueAt = pairs || i % 3 == 0 ? next() % 6 : SIZE_MAX;
        for (size_t w = 0; line.size() < target; ++w) {
            if (w == valueAt && pairs) {
                line += std::string(kWords[next() % kWordCount]) + "=" + std::to_string(next() % 100000);
            } else {
                line += w == valueAt ? "value" : kWords[next() % kWordCount];
            }
            line += ' ';
        }
        line.pop_back();
        buffer += line;
        buffer += '\n';
    });
}

// Opens the file as a new item of the benchmarks' editor, as pled32 would.
RingItem* open_words(long lines, bool pairs = false) {
    bench::bench_editor();
    editor.optionFlags |= NO_SIZE_LIMIT;
    const std::string name = words_file(lines, pairs);
    open_item(name.c_str(), true, false);
    RingItem* item = editor.currentItem;
    if (item->lineCount != lines) return nullptr;
    return item;
}

void close_words() { close_item(CLOSE_PLAIN); }

// A command typed on the command line with the cursor there, and Enter.
void enter(const char* command) {
    RingItem* item = editor.currentItem;
    item->cursorRow = 1;
    item->cursorX = PREFIX_WIDTH;
    item->firstShown = item->topLine;
    run(bench::bench_editor(), command);
}

long resident_kilobytes() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmRSS:") {
            long kilobytes = 0;
            status >> kilobytes;
            return kilobytes;
        }
    }
    return 0;
}

// C value amount ALL (or, with the second argument, a change by a regular
// expression that swaps the two sides of every word=number pair), then SAVE
// under a name in the test folder. Every run starts from the file as loaded.
void ChangeAllAndSave(benchmark::State& state) {
    const long lines = state.range(0);
    const bool pairs = state.range(1) != 0;
    const char* change = pairs ? "C R'(\\w+)=(\\d+)' '\\2=\\1' ALL" : "C value amount ALL";
    const std::string target = (fs::path(test_folder()) / "changed.txt").string();
    const std::string save = "SAVE " + target;
    double growth = 0;
    double residentGrowth = 0;
    long hits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RingItem* item = open_words(lines, pairs);
        if (!item) {
            state.SkipWithError("the file did not load whole");
            break;
        }
        const double before = static_cast<double>(store_bytes(item->store));
        const double residentBefore = static_cast<double>(resident_kilobytes());
        state.ResumeTiming();
        enter(change);
        hits = editor.messageValue;
        const bool changed = editor.messageId == MSG_CHARS_CHANGED;
        enter(save.c_str());
        const bool saved = editor.messageId == MSG_FILE_SAVED;
        state.PauseTiming();
        growth = static_cast<double>(store_bytes(item->store)) / before;
        residentGrowth = static_cast<double>(resident_kilobytes()) / residentBefore;
        close_words();
        fs::remove(target);
        if (!changed || !saved) {
            state.SkipWithError("the change or the save failed");
            break;
        }
        state.ResumeTiming();
    }
    state.SetLabel(change);
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["store_after_per_before"] = growth;
    state.counters["resident_after_per_before"] = residentGrowth;
}
BENCHMARK(ChangeAllAndSave)->Args({1000000, 0})->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(ChangeAllAndSave)->Args({10000000, 0})->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(ChangeAllAndSave)->Args({1000000, 1})->Iterations(5)->Unit(benchmark::kMillisecond);

// Searches over one loaded item of 10^7 lines: each argument is a command.
const char* const kSearches[] = {
    "F zqxv FIRST",    // a string that is in no line
    "F x ALL",         // a letter of many lines
    "X the ALL",       // a common word
    "F 'no such' WORD FIRST",
    "F the ALL",
    "F zq ALL",
    "X the",
    "F R'\\bval[a-z]+\\b' ALL",  // a regular expression
};

void SearchLargeItem(benchmark::State& state) {
    const char* command = kSearches[state.range(0)];
    RingItem* item = open_words(bench::kLargeLines);
    if (!item) {
        state.SkipWithError("the file did not load whole");
        return;
    }
    long hits = 0;
    for (auto _ : state) {
        enter(command);
        hits = editor.messageId == MSG_STRING_NOT_FOUND ? 0 : editor.messageValue;
        state.PauseTiming();
        enter("RESET");  // X leaves the lines excluded
        state.ResumeTiming();
    }
    state.SetLabel(command);
    state.counters["hits"] = static_cast<double>(hits);
    close_words();
}
BENCHMARK(SearchLargeItem)->DenseRange(0, 7)->Iterations(5)->Unit(benchmark::kMillisecond);

// pled32 in a pseudo-terminal with the file of 10^7 lines open: from the
// Enter of a FIND of a string in no line until its message shows, as the
// user meets it.
void FindMissingProcess(benchmark::State& state) {
    const std::string name = words_file(bench::kLargeLines);
    e2e::PtySession session;
    std::ofstream(fs::path(session.folder()) / "PLED-Dir") << "FILSIZLMT=X\n";
    if (!session.start({"-P", ".", name}) || !session.wait_for_text("value", 20000)) {
        state.SkipWithError("the first panel did not show");
        return;
    }
    for (auto _ : state) {
        session.send("F zqxv FIRST");
        session.settle(50);
        const auto start = std::chrono::steady_clock::now();
        session.send("\r");
        if (!session.wait_for_text("NOT FOUND", 20000)) {
            state.SkipWithError("the message did not show");
            break;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        // The message goes with the next key.
        session.send("\x1b[D");
        session.settle(50);
    }
}
BENCHMARK(FindMissingProcess)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pled::test
