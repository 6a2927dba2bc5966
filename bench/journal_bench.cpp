// The journal of changes: UNDO of a CHANGE ALL over every line of a file of
// 10^7 lines, the memory the journal keeps for one CHANGE ALL, and typing
// (a character typed and the line left, so that each edit is journaled) on
// 10^7 lines with the journal and without it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/keymap.h"
#include "app/startup.h"
#include "bench_editor.h"
#include "generated_file.h"
#include "platform/session.h"
#include "text/journal.h"
#include "text/journal_parts.h"
#include "text/lines.h"
#include "text/load.h"

namespace pled::test {
namespace {

namespace fs = std::filesystem;

// Lines of about 60 bytes, every one of which holds "quick". Made once in /tmp.
std::string quick_file(long lines) {
    const std::string name = "/tmp/pled-bench-journal-" + std::to_string(lines) + "-lines.txt";
    return file_made_once(name, lines, [](long i, std::string& buffer) {
        char line[96];
        const int length =
            std::snprintf(line, sizeof line, "%09ld the quick brown fox jumps over the lazy dog\n", i + 1);
        buffer.append(line, static_cast<size_t>(length));
    });
}

RingItem* open_quick(long lines) {
    bench::bench_editor();
    editor.optionFlags |= NO_SIZE_LIMIT;
    open_item(quick_file(lines).c_str(), true, false);
    RingItem* item = editor.currentItem;
    return item->lineCount == lines ? item : nullptr;
}

void enter(const char* command) {
    RingItem* item = editor.currentItem;
    item->cursorRow = 1;
    item->cursorX = PREFIX_WIDTH;
    item->firstShown = item->topLine;
    run(bench::bench_editor(), command);
}

// The bytes of the text lines as the file holds them.
double text_bytes(const RingItem* item) {
    double bytes = 0;
    for (const TextLine* line = item->topLine->next; line != item->bottomLine; line = line->next) {
        bytes += static_cast<double>(std::strlen(line->text) + 1);
    }
    return bytes;
}

// C quick QUICK ALL changes every line; the user pauses (the recovery file
// is written) and UNDO takes it back, which is what is timed.
void BM_UndoChangeAll(benchmark::State& state) {
    const long lines = state.range(0);
    RingItem* item = open_quick(lines);
    if (!item) {
        state.SkipWithError("the file did not load whole");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        enter("C quick QUICK ALL");
        if (editor.messageId != MSG_CHARS_CHANGED || editor.messageValue != lines) {
            state.SkipWithError("the change did not change every line");
            break;
        }
        run_idle_work();
        state.ResumeTiming();
        enter("UNDO");
        state.PauseTiming();
        if (editor.messageId != MSG_CHANGES_UNDONE || std::strncmp(item->topLine->next->text + 14, "quick", 5) != 0) {
            state.SkipWithError("the undo did not give the text back");
            break;
        }
        run_idle_work();
        state.ResumeTiming();
    }
    close_item(CLOSE_PLAIN);
}
BENCHMARK(BM_UndoChangeAll)->Arg(1000000)->Arg(10000000)->Iterations(2)->Unit(benchmark::kMillisecond);

// C quick QUICK ALL over every line, with the journal (second argument 1)
// and without it.
void BM_ChangeAllEveryLine(benchmark::State& state) {
    const long lines = state.range(0);
    const bool journal = state.range(1) != 0;
    RingItem* item = open_quick(lines);
    if (!item) {
        state.SkipWithError("the file did not load whole");
        return;
    }
    set_journal_enabled(journal);
    bool upper = false;
    for (auto _ : state) {
        enter(upper ? "C QUICK quick ALL" : "C quick QUICK ALL");
        upper = !upper;
        state.PauseTiming();
        if (editor.messageId != MSG_CHARS_CHANGED || editor.messageValue != lines) {
            state.SkipWithError("the change did not change every line");
            break;
        }
        run_idle_work();
        state.ResumeTiming();
    }
    set_journal_enabled(true);
    close_item(CLOSE_PLAIN);
}
BENCHMARK(BM_ChangeAllEveryLine)->Args({10000000, 0})->Args({10000000, 1})->Iterations(2)->Unit(benchmark::kMillisecond);

// The memory of the journal after one CHANGE ALL of a word in every line,
// against the bytes of the lines it changed.
void BM_JournalOfChangeAll(benchmark::State& state) {
    const long lines = state.range(0);
    double ratio = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RingItem* item = open_quick(lines);
        if (!item) {
            state.SkipWithError("the file did not load whole");
            break;
        }
        const double changed = text_bytes(item);
        state.ResumeTiming();
        enter("C quick QUICK ALL");
        state.PauseTiming();
        ratio = static_cast<double>(journal_bytes(item)) / changed;
        close_item(CLOSE_PLAIN);
        state.ResumeTiming();
    }
    state.counters["journal_per_changed_bytes"] = ratio;
}
BENCHMARK(BM_JournalOfChangeAll)->Arg(1000000)->Iterations(2)->Unit(benchmark::kMillisecond);

int64_t milliseconds_now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// SORT 1 9 D over every line (each line takes another's text), with the
// journal (second argument 1) and without it; then UNDO of it.
void BM_SortDescending(benchmark::State& state) {
    const long lines = state.range(0);
    const bool journal = state.range(1) != 0;
    RingItem* item = open_quick(lines);
    if (!item) {
        state.SkipWithError("the file did not load whole");
        return;
    }
    set_journal_enabled(journal);
    for (auto _ : state) {
        enter("SORT 1 9 D");
        state.PauseTiming();
        if (editor.messageId != MSG_NONE || std::strncmp(item->topLine->next->text, "000000001", 9) == 0) {
            state.SkipWithError("the sort did not turn the lines round");
            break;
        }
        run_idle_work();
        enter(journal ? "UNDO" : "SORT");
        run_idle_work();
        state.ResumeTiming();
    }
    set_journal_enabled(true);
    close_item(CLOSE_PLAIN);
}
BENCHMARK(BM_SortDescending)->Args({1000000, 0})->Args({1000000, 1})->Iterations(3)->Unit(benchmark::kMillisecond);

void press(const InputEvent& event) {
    recording_console().events.push_back(event);
    handle_event();
    redraw_if_due();
}

// A character typed into a line of the middle of 10^7 lines, and the line
// left downwards and come back to: each turn is one edit of the line, which
// the journal keeps and the recovery file gets. With the second argument 0
// the journal is off.
void BM_TypeAndLeaveTheLine(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const bool journal = state.range(1) != 0;
    commit_line_edit();
    RingItem* item = bench::middle_of(lines);
    item->itemFlags |= ITEM_EDIT;
    journal_open(item);
    set_journal_enabled(journal);
    item->cursorLine = item->firstShown->next;
    item->columnOffset = 0;
    item->cursorRow = 3;
    editor.displayFlags &= static_cast<uint8_t>(~INSERT_MODE);
    redraw_if_due();
    InputEvent keys[2] = {char_key('x'), char_key('y')};
    const InputEvent down = key_down(VK_DOWN);
    const InputEvent up = key_down(VK_UP);
    bool goingDown = true;
    long turn = 0;
    for (auto _ : state) {
        item->cursorColumn = 3;
        item->cursorX = 10;
        // Each line gets another character each time: every edit changes it.
        press(keys[(turn++ / 2) % 2]);
        press(goingDown ? down : up);
        goingDown = !goingDown;
        // The recovery file is written as the terminal's read of the next
        // key writes it: within a second of the first change not written.
        run_idle_work_if_due(milliseconds_now());
        benchmark::ClobberMemory();
    }
    set_journal_enabled(true);
    commit_line_edit();
    if (journal && item->journal) state.counters["recovery_file_bytes"] = static_cast<double>(item->journal->recovery.written);
    journal_close(item);
    item->itemFlags &= static_cast<uint8_t>(~ITEM_MODIFIED);
    state.SetLabel(std::to_string(lines) + (journal ? " lines, journal" : " lines, no journal"));
}
BENCHMARK(BM_TypeAndLeaveTheLine)->Args({1000, 0})->Args({1000, 1})->Args({10000000, 0})->Args({10000000, 1});

}  // namespace
}  // namespace pled::test
