// Loading large files: time, throughput and the memory the lines take.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "huge_page_blocks.h"
#include "bench_editor.h"
#include "generated_file.h"
#include "text/load.h"
#include "text/store.h"

namespace pled::test {
namespace {

namespace fs = std::filesystem;

}  // namespace

// A file of `lines` lines of words, about 60 bytes each with the line end
// (LF, or CR LF as the editor saves them), made once in /tmp and used again by
// later runs.
std::string generated_file(long lines, bool crlf) {
    const std::string name =
        "/tmp/pled-bench-" + std::to_string(lines) + (crlf ? "-crlf" : "") + "-lines.txt";
    std::error_code error;
    if (fs::exists(name, error) && fs::file_size(name, error) > 0) return name;
    const std::string part = name + ".part";
    std::ofstream out(part, std::ios::binary);
    uint64_t seed = 0x9E3779B97F4A7C15ull;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    std::string buffer;
    for (long i = 0; i < lines; ++i) {
        const size_t target = 40 + next() % 39;  // 40 to 78 characters and a line end
        std::string line;
        while (line.size() < target) {
            const size_t word = 2 + next() % 8;
            for (size_t k = 0; k < word; ++k) line += static_cast<char>('a' + next() % 26);
            line += ' ';
        }
        line.resize(target);
        if (line.back() == ' ') line.back() = 'x';
        buffer += line;
        buffer += crlf ? "\r\n" : "\n";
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
void load_file(benchmark::State& state, bool crlf) {
    const long lines = state.range(0);
    const long blocks = state.range(1);
    const std::string name = generated_file(lines, crlf);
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
        if (result != MSG_NONE || driver.line_count() != lines) {
            state.SkipWithError("the file did not load whole");
            break;
        }
        state.PauseTiming();
        storeBytes = static_cast<double>(store_bytes(driver.item()->store));
        close_item(CLOSE_PLAIN);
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

BENCHMARK(LoadFile)->ArgNames({"lines", "blocks"})
    ->ArgsProduct({{100000, 1000000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LoadFile)->ArgNames({"lines", "blocks"})
    ->ArgsProduct({{10000000}, {0, 1, 2}})
    ->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadFileCrLf)->ArgNames({"lines", "blocks"})
    ->ArgsProduct({{1000000, 10000000}, {1}})
    ->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pled::test
