// A file of 10^8 lines (6 GB): opening it in a fresh process to the first
// panel, the memory that takes, and what keys, scrolling and LOCATE cost with
// it loaded beside what they cost with 10^3 lines.
//
// The file is made once, where PLED_HUGE_FILE names it (by default in /tmp),
// and only when its disk keeps room to spare after it; otherwise every
// benchmark here is skipped with a message that says why. They run only with
// PLED_HUGE_BENCH=1 in the environment, since they need 7 to 10 GB of memory.
#include <benchmark/benchmark.h>

#include <sys/statvfs.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/startup.h"
#include "bench_editor.h"
#include "commands/enter.h"
#include "e2e/pty_harness.h"
#include "generated_file.h"
#include "process_probes.h"
#include "text/load.h"

namespace pled::test {
namespace {

namespace fs = std::filesystem;

constexpr long kHugeLines = 100000000;
// About 60 bytes a line with its line end, as the other generated files.
constexpr uint64_t kHugeBytes = 6000000000ull;
// The disk keeps at least this much free after the file is made.
constexpr uint64_t kSpareBytes = 4000000000ull;
constexpr long kLinesPerBlock = 1000000;

std::string huge_file_name() {
    const char* name = std::getenv("PLED_HUGE_FILE");
    return name && *name ? name : "/tmp/pled-bench-1e8-lines.txt";
}

// One block of lines, made from its own seed so that blocks can be made on
// several threads: words of 2 to 9 letters, lines of 40 to 78 characters
// that end in a letter.
void make_block(long block, std::string* out) {
    uint64_t seed = 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(block + 1) * 0xBF58476D1CE4E5B9ull);
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    out->clear();
    out->reserve(static_cast<size_t>(kLinesPerBlock) * 64);
    char line[96];
    for (long i = 0; i < kLinesPerBlock; ++i) {
        const size_t target = 40 + next() % 39;
        size_t length = 0;
        while (length < target) {
            uint64_t bits = next();
            const size_t word = 2 + bits % 8;
            bits >>= 3;
            for (size_t k = 0; k < word; ++k, bits >>= 5) line[length++] = static_cast<char>('a' + (bits & 31) % 26);
            line[length++] = ' ';
        }
        length = target;
        if (line[length - 1] == ' ') line[length - 1] = 'x';
        line[length++] = '\n';
        out->append(line, length);
    }
}

// The file, made when it is not there yet; empty with *why set when the disk
// has no room for it to spare or it could not be written.
std::string huge_file(std::string* why) {
    const char* asked = std::getenv("PLED_HUGE_BENCH");
    if (!asked || std::strcmp(asked, "1") != 0) {
        *why = "PLED_HUGE_BENCH=1 runs the benchmarks of 10^8 lines (6 GB of disk, 7-10 GB of memory)";
        return {};
    }
    const std::string name = huge_file_name();
    std::error_code error;
    if (fs::exists(name, error)) {
        if (fs::file_size(name, error) >= kHugeBytes * 9 / 10) return name;
        *why = name + " is there but is not the file of 10^8 lines";
        return {};
    }
    const fs::path folder = fs::path(name).parent_path();
    struct statvfs disk {};
    if (statvfs(folder.c_str(), &disk) != 0) {
        *why = "cannot see the free space of " + folder.string();
        return {};
    }
    const uint64_t free = static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize;
    if (free < kHugeBytes + kSpareBytes) {
        *why = "not made: " + folder.string() + " has " + std::to_string(free / 1000000) + " MB free, " +
               std::to_string((kHugeBytes + kSpareBytes) / 1000000) + " MB needed (the file and room to spare)";
        return {};
    }
    const std::string part = name + ".part";
    std::ofstream file(part, std::ios::binary);
    const long blocks = kHugeLines / kLinesPerBlock;
    const int threads = 8;
    std::vector<std::string> made(threads);
    for (long first = 0; file && first < blocks; first += threads) {
        const int count = static_cast<int>(std::min<long>(threads, blocks - first));
        std::vector<std::thread> workers;
        for (int t = 0; t < count; ++t) workers.emplace_back(make_block, first + t, &made[static_cast<size_t>(t)]);
        for (std::thread& worker : workers) worker.join();
        for (int t = 0; t < count; ++t) {
            file.write(made[static_cast<size_t>(t)].data(), static_cast<std::streamsize>(made[static_cast<size_t>(t)].size()));
        }
    }
    file.close();
    if (!file) {
        fs::remove(part, error);
        *why = "could not write " + part;
        return {};
    }
    fs::rename(part, name, error);
    if (error) {
        fs::remove(part, error);
        *why = "could not name " + name;
        return {};
    }
    return name;
}

// pled32 in an 80x25 pseudo-terminal, from its start until the first line
// of the file shows, with FILSIZLMT=X; the peak memory of the process beside.
void HugeFirstPanelProcess(benchmark::State& state) {
    std::string why;
    const std::string name = huge_file(&why);
    if (name.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    const std::string expected = first_text(name);
    const double fileBytes = static_cast<double>(fs::file_size(name));
    double peak = 0;
    for (auto _ : state) {
        e2e::PtySession session;
        std::ofstream(session.folder() + "/PLED-Dir") << "FILSIZLMT=X\n";
        const auto start = std::chrono::steady_clock::now();
        if (!session.start({name})) {
            state.SkipWithError("pled32 did not start");
            break;
        }
        if (!session.wait_for_text(expected, 120000)) {
            state.SkipWithError("the first panel did not show");
            break;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        peak = peak_memory(session.pid());
        session.send_signal(SIGKILL);
        session.wait_for_exit(20000);
    }
    state.counters["file_MB"] = fileBytes / 1e6;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["peak_per_file_byte"] = peak / fileBytes;
}
BENCHMARK(HugeFirstPanelProcess)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The benchmarks' editor with a file of that many lines open (10^3: a file
// made like the large one), its item current. The large one is loaded once.
RingItem* item_of(long lines, std::string* why) {
    static RingItem* loaded[2] = {nullptr, nullptr};
    const int which = lines == kHugeLines ? 1 : 0;
    if (loaded[which]) {
        editor.currentItem = loaded[which];
        return loaded[which];
    }
    const std::string name = lines == kHugeLines ? huge_file(why) : generated_file(lines);
    if (name.empty()) return nullptr;
    bench::bench_editor();
    editor.optionFlags |= NO_SIZE_LIMIT;
    if (open_item(name.c_str(), true, false) != MSG_NONE || editor.currentItem->lineCount != lines) {
        *why = "the file did not load whole";
        return nullptr;
    }
    editor.messageId = MSG_NONE;
    return loaded[which] = editor.currentItem;
}

// One command of the command row as Enter carries it out, with the redraw after.
void enter(const char* command) {
    std::snprintf(editor.commandLine, WORK_BUFFER_SIZE, "%s", command);
    editor.currentItem->cursorRow = 1;
    process_enter();
    redraw_if_due();
}

// The jumps a user makes in a long file, each with its redraw: LOCATE to the
// last line and back to the first, the last page and the top (DOWN M, UP M),
// and LINENUM at the last line. Argument: the lines of the file.
void HugeJumps(benchmark::State& state) {
    std::string why;
    RingItem* item = item_of(state.range(0), &why);
    if (!item) {
        state.SkipWithError(why.c_str());
        return;
    }
    const std::string last = "LOCATE " + std::to_string(state.range(0));
    for (auto _ : state) {
        enter(last.c_str());
        enter("LINENUM");
        enter("LOCATE 1");
        enter("DOWN M");
        enter("UP M");
    }
    state.counters["lines"] = static_cast<double>(item->lineCount);
}
BENCHMARK(HugeJumps)->Arg(1000)->Arg(kHugeLines)->Unit(benchmark::kMicrosecond);

// Keys in the middle of the file: a page down and up, the cursor down and up
// a row, each with its redraw.
void HugeKeys(benchmark::State& state) {
    std::string why;
    RingItem* item = item_of(state.range(0), &why);
    if (!item) {
        state.SkipWithError(why.c_str());
        return;
    }
    const std::string middle = "LOCATE " + std::to_string(state.range(0) / 2);
    enter(middle.c_str());
    for (auto _ : state) {
        run_paging_key("DOWN");
        redraw_if_due();
        run_paging_key("UP");
        redraw_if_due();
    }
    state.counters["lines"] = static_cast<double>(item->lineCount);
}
BENCHMARK(HugeKeys)->Arg(1000)->Arg(kHugeLines)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pled::test
