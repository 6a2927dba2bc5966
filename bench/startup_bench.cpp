// Start-up: what the profiles add, and the whole program's way to its first
// panel, measured in a pseudo-terminal as a user's terminal runs it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_editor.h"
#include "e2e/pty_harness.h"
#include "generated_file.h"
#include "process_probes.h"
#include "profile/profile.h"

namespace pled::test {
namespace {

namespace fs = std::filesystem;

// A global profile of 200 lines: every kind of keyword, comments among them.
std::string global_profile_text() {
    std::string text;
    const char* const lines[] = {
        "* settings of the user", "EDITMODE=Y", "SORTDIR=Y", "DELIM=;", "SCROLL=0", "RCWRAP=N",
        "INCFILES=1", "OPTION=TEXTFG:WHITE", "OPTION=TRIMBG BLUE", "HELPFILE=Q \"/usr/share/doc/q.txt\"",
        "TABSET=*   *   *", "SETBEEP=ON", "SAAB=R http:// xdg-open", "SAAE=D .md pandoc %1% -o out.html",
        "TFSPACE=1", "HIDEPROF=0", "DPASTE=N", "FILSIZLMT=50M", "GPCODE=abc", "DONATE=D",
    };
    for (int i = 0; i < 200; ++i) {
        if (i % 20 < 12 && i >= 20) {
            text += "FKEY" + std::to_string(i % 12 + 1) + "=FIND word" + std::to_string(i) + "\n";
        } else {
            text += lines[i % 20];
            text += "\n";
        }
    }
    return text;
}

void write(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// The global profile in HOME and a directory profile in the folder and in
// its subfolder work/, where the editor is then started.
void write_profiles(const fs::path& home) {
    write(home / "PLED-Ref" / "PLED-Gbl", global_profile_text());
    write(home / "PLED-Dir", "FKEY5=RFIND\nOPTION=TEXTFG:LGREEN\nFILSIZLMT=X\n");
    write(home / "work" / "PLED-Dir", "SCROLL=0\nDELIM=!\nSORTDIR=N\n");
}

// Loading the settings with and without the three profiles (argument 1 or 0),
// in the benchmarks' editor: the difference is what the profiles add.
void LoadProfile(benchmark::State& state) {
    bench::bench_editor();
    const fs::path home = test_folder();   // the editor's HOME
    const fs::path here = fs::current_path();
    if (state.range(0)) write_profiles(home);
    fs::create_directories(home / "work");
    fs::current_path(home / "work");
    for (auto _ : state) {
        if (load_profile() != MSG_NONE) state.SkipWithError("the profile did not load");
    }
    fs::current_path(here);
    fs::remove_all(home / "PLED-Ref");
    fs::remove(home / "PLED-Dir");
    fs::remove_all(home / "work");
    load_profile();   // the other benchmarks run on the defaults
}
BENCHMARK(LoadProfile)->ArgName("profiles")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// pled32 started in a pseudo-terminal until the first line of the file shows.
// Arguments: the file's lines (0: a small file), and whether the profiles are
// there. The big file is read whole: FILSIZLMT=X in the directory profile.
void FirstPanelProcess(benchmark::State& state) {
    const long lines = state.range(0);
    const bool profiles = state.range(1) != 0;
    const std::string name = lines ? generated_file(lines) : generated_file(1000);
    const std::string expected = first_text(name);
    const double fileBytes = static_cast<double>(fs::file_size(name));
    double peak = 0;
    for (auto _ : state) {
        e2e::PtySession session;
        const fs::path home = session.folder();
        if (profiles) write_profiles(home);
        fs::create_directories(home / "work");
        // The big file needs the lifted limit even without the other profiles.
        if (!profiles && lines) write(home / "work" / "PLED-Dir", "FILSIZLMT=X\n");
        const auto start = std::chrono::steady_clock::now();
        if (!session.start({"-P", "work", name})) {
            state.SkipWithError("pled32 did not start");
            break;
        }
        if (!session.wait_for_text(expected, 20000)) {
            state.SkipWithError("the first panel did not show");
            break;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        peak = peak_memory(session.pid());
    }
    state.counters["file_MB"] = fileBytes / 1e6;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["peak_per_file_byte"] = peak / fileBytes;
}
BENCHMARK(FirstPanelProcess)->ArgNames({"lines", "profiles"})
    ->Args({0, 0})->Args({0, 1})
    ->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FirstPanelProcess)->ArgNames({"lines", "profiles"})
    ->Args({10000000, 0})
    ->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// pled32.exe, the Windows build, started the same way under Wine, with one
// Wine server kept running (as ./run-tests runs it): PLED32_EXE names the
// program; without it the benchmark is skipped. The file is named as the
// Windows program sees it (Wine maps Z: to /).
void FirstPanelProcessWine(benchmark::State& state) {
    const char* exe = std::getenv("PLED32_EXE");
    if (!exe || !*exe) {
        state.SkipWithError("PLED32_EXE names no pled32.exe");
        return;
    }
    const long lines = state.range(0);
    const std::string name = generated_file(lines);
    const std::string expected = first_text(name);
    std::string windowsName = "Z:" + name;
    for (char& c : windowsName) {
        if (c == '/') c = '\\';
    }
    for (auto _ : state) {
        e2e::PtySession session;
        const fs::path home = session.folder();
        write(home / "work" / "PLED-Dir", "FILSIZLMT=X\n");
        e2e::RunOptions options;
        options.program = PLED_WINE_RUN;
        const auto start = std::chrono::steady_clock::now();
        if (!session.start({exe, "-P", "work", windowsName}, options)) {
            state.SkipWithError("pled32.exe did not start");
            break;
        }
        if (!session.wait_for_text(expected, 30000)) {
            state.SkipWithError("the first panel did not show");
            break;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
    }
}
BENCHMARK(FirstPanelProcessWine)->ArgName("lines")->Arg(1000)->Arg(1000000)
    ->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pled::test
