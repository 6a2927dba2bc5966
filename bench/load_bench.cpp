// Loading large files: time, throughput and the memory the lines take.
#include <benchmark/benchmark.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "huge_page_blocks.h"
#include "bench_editor.h"
#include "generated_file.h"
#include "platform/threads.h"
#include "text/load.h"
#include "text/store.h"

namespace pled::test {
namespace {

namespace fs = std::filesystem;

}  // namespace

// A file of `lines` lines of words, about 60 bytes each with the line end
// (LF, or CR LF as the editor saves them), made once in /tmp and used again by
// later runs.
std::string generated_file(long lines, bool crlf, bool tabs) {
    const std::string name = "/tmp/pled-bench-" + std::to_string(lines) + (crlf ? "-crlf" : "") +
                             (tabs ? "-tabs" : "") + "-lines.txt";
    uint64_t seed = 0x9E3779B97F4A7C15ull;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    return file_made_once(name, lines, [&](long i, std::string& buffer) {
        const size_t target = 40 + next() % 39;  // 40 to 78 characters and a line end
        std::string line;
        while (line.size() < target) {
            const size_t word = 2 + next() % 8;
            for (size_t k = 0; k < word; ++k) line += static_cast<char>('a' + next() % 26);
            line += ' ';
        }
        line.resize(target);
        if (line.back() == ' ') line.back() = 'x';
        if (tabs) {
            buffer.append(static_cast<size_t>(i % 4), '\t');
            if (i % 5 == 0) line += "\t# note";
        }
        buffer += line;
        buffer += crlf ? "\r\n" : "\n";
    });
}

std::string file_made_once(const std::string& name, long lines,
                           const std::function<void(long, std::string&)>& append) {
    std::error_code error;
    if (fs::exists(name, error) && fs::file_size(name, error) > 0) return name;
    const std::string part = name + ".part";
    std::ofstream out(part, std::ios::binary);
    std::string buffer;
    for (long i = 0; i < lines; ++i) {
        append(i, buffer);
        if (buffer.size() > (1u << 20)) {
            out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            buffer.clear();
        }
    }
    out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    out.close();
    fs::rename(part, name, error);
    return name;
}

namespace {

// Arguments: number of lines; where the store blocks come from: 0 the heap,
// 1 fresh huge pages, 2 huge pages used before (kept from the last run); and
// for LoadFileCrLf lines ended by CR LF.
void load_file(benchmark::State& state, bool crlf, bool tabs = false) {
    const long lines = state.range(0);
    const long blocks = state.range(1);
    const std::string name = generated_file(lines, crlf, tabs);
    const double fileBytes = static_cast<double>(fs::file_size(name));
    // Every run opens the file as a new item of the benchmarks' editor and
    // closes it again.
    EditorDriver& driver = bench::bench_editor();
    editor.optionFlags |= NO_SIZE_LIMIT;
    set_block_source(blocks == 0   ? heap_block_source()
                     : blocks == 1 ? bench::huge_page_block_source()
                                   : bench::reused_block_source());
    if (blocks == 2) {
        // Once untimed, so that every timed run finds its memory used before.
        open_item(name.c_str(), true, false);
        close_item(CLOSE_PLAIN);
    }
    double storeBytes = 0;
    for (auto _ : state) {
        const MessageId result = open_item(name.c_str(), true, false);
        if (result != (tabs ? MSG_TABS_EXPANDED : MSG_NONE) || driver.line_count() != lines) {
            state.SkipWithError("the file did not load whole");
            break;
        }
        state.PauseTiming();
        storeBytes = static_cast<double>(store_bytes(driver.item()->store));
        close_item(CLOSE_PLAIN);
        // A large item closed is given back behind the editor: the next load
        // is timed alone, not beside that.
        wait_for_background();
        state.ResumeTiming();
    }
    set_block_source(heap_block_source());
    state.SetBytesProcessed(static_cast<int64_t>(fileBytes) * state.iterations());
    state.counters["bytes_per_line"] = storeBytes / static_cast<double>(lines);
    state.counters["memory_per_file_byte"] = storeBytes / fileBytes;
    state.counters["file_MB"] = fileBytes / 1e6;
}

void LoadFile(benchmark::State& state) { load_file(state, false); }
void LoadFileCrLf(benchmark::State& state) { load_file(state, true); }
void LoadFileWithTabs(benchmark::State& state) { load_file(state, false, true); }

BENCHMARK(LoadFile)->ArgNames({"lines", "blocks"})
    ->ArgsProduct({{100000, 1000000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LoadFile)->ArgNames({"lines", "blocks"})
    ->ArgsProduct({{10000000}, {0, 1, 2}})
    ->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadFileWithTabs)->ArgNames({"lines", "blocks"})
    ->ArgsProduct({{100000, 1000000}, {0}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LoadFileCrLf)->ArgNames({"lines", "blocks"})
    ->ArgsProduct({{1000000, 10000000}, {1}})
    ->Iterations(4)->Unit(benchmark::kMillisecond);

// A first load in a fresh process: the memory the lines take is new to the
// process, so every page of it is touched for the first time, as when the
// editor starts on a large file. A forked child loads the file and reports
// its time; the parent waits `idle` seconds before each child, because memory
// another process gave back moments before is much quicker to fill than
// memory the system has had time to put elsewhere. Arguments: lines; 0 heap
// blocks, 1 huge-page blocks; seconds idle before each load.
void FirstLoadInFreshProcess(benchmark::State& state) {
    const long lines = state.range(0);
    const long blocks = state.range(1);
    const std::string name = generated_file(lines);
    const double fileBytes = static_cast<double>(fs::file_size(name));
    bench::bench_editor();
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::seconds(state.range(2)));
        int report[2];
        if (pipe(report) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        const pid_t child = fork();
        if (child == 0) {
            close(report[0]);
            editor.optionFlags |= NO_SIZE_LIMIT;
            if (blocks == 1) set_block_source(bench::huge_page_block_source());
            const auto start = std::chrono::steady_clock::now();
            const MessageId result = open_item(name.c_str(), true, false);
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (result != MSG_NONE || editor.currentItem->lineCount != lines) seconds = -1;
            (void)!write(report[1], &seconds, sizeof seconds);
            _exit(0);
        }
        close(report[1]);
        double seconds = -1;
        if (child < 0 || read(report[0], &seconds, sizeof seconds) != sizeof seconds) seconds = -1;
        close(report[0]);
        if (child > 0) waitpid(child, nullptr, 0);
        if (seconds < 0) {
            state.SkipWithError("the file did not load whole");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(static_cast<int64_t>(fileBytes) * state.iterations());
    state.counters["file_MB"] = fileBytes / 1e6;
}

BENCHMARK(FirstLoadInFreshProcess)->ArgNames({"lines", "blocks", "idle"})
    ->ArgsProduct({{83000, 10000000}, {0, 1}, {0, 3}})
    ->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The whole program: pled32 started on the file in a pseudo-terminal, from its
// start to the end of its first panel (the status row, drawn last). The
// device-attributes query is answered at once, as a local terminal does. With
// the default size limit a file over 5,000,000 bytes shows its first part.
double first_panel_seconds(const std::string& name) {
    struct winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    int terminal = -1;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
    if (child < 0) return -1;
    if (child == 0) {
        setenv("TERM", "xterm-256color", 1);
        execl(PLED32_PATH, "pled32", name.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto elapsed = [&start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::string output;
    bool answered = false;
    double seconds = -1;
    while (elapsed() < 30) {
        pollfd ready{terminal, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) continue;
        char bytes[65536];
        const ssize_t got = read(terminal, bytes, sizeof bytes);
        if (got <= 0) break;
        output.append(bytes, static_cast<size_t>(got));
        if (!answered && output.find("\x1b[c") != std::string::npos) {
            (void)!write(terminal, "\x1b[?62;22c", 10);
            answered = true;
        }
        if (output.find(":TLines") != std::string::npos) {
            seconds = elapsed();
            break;
        }
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(terminal);
    return seconds;
}

// Arguments: lines; seconds idle before each start.
void FirstPanelOfTheProgram(benchmark::State& state) {
    const std::string name = generated_file(state.range(0));
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::seconds(state.range(1)));
        const double seconds = first_panel_seconds(name);
        if (seconds < 0) {
            state.SkipWithError("no first panel");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["file_MB"] = static_cast<double>(fs::file_size(name)) / 1e6;
}

BENCHMARK(FirstPanelOfTheProgram)->ArgNames({"lines", "idle"})
    ->ArgsProduct({{83000, 10000000}, {0, 3}})
    ->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pled::test
