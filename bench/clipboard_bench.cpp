// The cost of reshaping and pasting much text: TF of a paragraph of 10^5
// lines, a shift of 10^6 lines and a paste of a 10 MB clipboard, each well
// under a second. Each leaves the item as it found it (outside the timing).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_editor.h"
#include "clipboard/clipboard.h"
#include "linecmds/prefix.h"
#include "linecmds/schedule.h"
#include "text/lines.h"

namespace pled::test {
namespace {

using bench::kLargeLines;

constexpr int kParagraphLines = 100000;
constexpr int kShiftedLines = 1000000;
constexpr size_t kClipboardBytes = 10u << 20;

// Moves the view and the cursor from the middle, where middle_of puts them, to topLine, which
// stands before the first text line. The benchmarks reach their first line as topLine->next.
RingItem* large_item() {
    RingItem* item = bench::middle_of(kLargeLines);
    commit_line_edit();
    item->firstShown = item->cursorLine = item->topLine;
    item->itemFlags |= ITEM_EDIT;
    return item;
}

// Lines of words of different lengths, about 60 characters each.
std::vector<std::string> word_lines(int count) {
    static const char* const words[] = {"the", "quick", "brown", "fox", "jumps", "over", "a", "lazy", "dog.",
                                        "editing", "text", "flows", "into", "lines"};
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(count));
    // Runs on across lines, so that successive lines start at different words of the list.
    size_t next = 0;
    for (int i = 0; i < count; ++i) {
        std::string line;
        // Stops at the first length of 55 or more. The longest word has 7 characters, so a line
        // ends at 62 at most (54, a blank and 7).
        while (line.size() < 55) {
            if (!line.empty()) line += ' ';
            line += words[next++ % (sizeof words / sizeof words[0])];
        }
        lines.push_back(line);
    }
    return lines;
}

// TF on the first of 10^5 lines of one paragraph, ended by a blank line.
void BM_TextFlowParagraph(benchmark::State& state) {
    RingItem* item = large_item();
    std::vector<std::string> texts = word_lines(kParagraphLines);
    texts.emplace_back();
    std::vector<LineSpan> spans;
    // The spans only point into `texts`, which must stay unchanged as long as they are used.
    for (const std::string& text : texts) spans.push_back({text.data(), text.size()});
    // The first line of the item's own text. Whatever stands between topLine and it was put there
    // by the current turn, so the cleanup needs no count of the lines TF made.
    TextLine* rest = item->topLine->next;
    for (auto _ : state) {
        state.PauseTiming();
        if (insert_lines_after(item->topLine, spans.data(), spans.size(), LINE_TEXT)) std::abort();
        state.ResumeTiming();
        bench::type_entry(item, item->topLine->next, "TF");
        bench::run_entries(item);
        state.PauseTiming();
        int flowed = 0;
        while (item->topLine->next != rest) {
            delete_line(item->topLine->next);
            ++flowed;
        }
        // Fewer than 50000 lines left of 100000 would mean that text was lost, not just flowed.
        if (flowed < kParagraphLines / 2) std::abort();
        state.counters["lines out"] = flowed;
        // The cursor line was one of the deleted lines, so both pointers go back to topLine, which
        // stays.
        item->firstShown = item->cursorLine = item->topLine;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TextFlowParagraph)->Unit(benchmark::kMillisecond)->Iterations(3);

// )) 3 on the first and the millionth line, then (( 3 back outside the timing.
void BM_ShiftBlock(benchmark::State& state) {
    RingItem* item = large_item();
    TextLine* first = item->topLine->next;
    TextLine* last = first;
    // 999999 steps from the first line reach the millionth.
    for (int i = 1; i < kShiftedLines; ++i) last = last->next;
    for (auto _ : state) {
        // Only the first entry carries the count; the second marks the other end of the block.
        bench::type_entry(item, first, "))3");
        bench::type_entry(item, last, "))");
        bench::run_entries(item);
        state.PauseTiming();
        for (TextLine* line = first;; line = line->next) {
            // The generated lines begin with digits, so three blanks here can only come from the
            // shift.
            if (std::strncmp(line->text, "   ", 3) != 0) std::abort();
            // Tested after the check, so that the last line of the block is checked too.
            if (line == last) break;
        }
        bench::type_entry(item, first, "((3");
        bench::type_entry(item, last, "((");
        bench::run_entries(item);
        item->firstShown = item->cursorLine = item->topLine;
        state.ResumeTiming();
    }
    state.counters["lines"] = kShiftedLines;
}
BENCHMARK(BM_ShiftBlock)->Unit(benchmark::kMillisecond)->Iterations(3);

// Alt+P of a clipboard of 10 MB of lines into the small item.
void BM_PasteTenMegabytes(benchmark::State& state) {
    RingItem* item = bench::middle_of(bench::kSmallLines);
    commit_line_edit();
    item->itemFlags |= ITEM_EDIT;
    std::string text;
    // 10485760 / 56 gives 187245 lines. Each has at least 55 characters and a line feed, and many
    // are longer, so the text comes out above 10 MB and the resize below only cuts it, perhaps
    // within a line.
    for (const std::string& line : word_lines(static_cast<int>(kClipboardBytes / 56))) {
        text += line;
        text += '\n';
    }
    text.resize(kClipboardBytes);
    // Taken from malloc because the editor's clipboard is released with free, as the old one is
    // below. The editor owns the copy from then on.
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    std::free(editor.clipboard);
    editor.clipboard = copy;
    editor.markedItem = nullptr;
    TextLine* start = item->cursorLine;
    // The paste goes in at column 0 of this line and changes its text, so a copy is kept to put
    // back after each turn.
    const std::string startText(start->text);
    const int linesBefore = item->lineCount;
    for (auto _ : state) {
        item->cursorLine = start;
        item->firstShown = start;
        item->cursorColumn = 0;
        item->cursorRow = 2;
        item->cursorX = PREFIX_WIDTH;
        editor.messageId = MSG_NONE;
        paste_clipboard(PASTE_TYPED);
        state.PauseTiming();
        if (editor.messageId != MSG_NONE) std::abort();
        const int pasted = item->lineCount - linesBefore;
        // At least 174762 new lines are expected (10485760 / 60).
        if (pasted < static_cast<int>(kClipboardBytes / 60)) std::abort();
        state.counters["lines"] = pasted;
        // Ends the edit the paste may have left open before the lines change under it. The pasted
        // lines follow `start`, so deleting the line after it until the old count is reached
        // leaves the item's own lines.
        commit_line_edit();
        while (item->lineCount > linesBefore) delete_line(start->next);
        if (replace_line_text(start, startText.data(), startText.size())) std::abort();
        item->firstShown = item->cursorLine = start;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PasteTenMegabytes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace pled::test
