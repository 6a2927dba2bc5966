// pled_pty_time PROGRAM FILE ACTION [RUNS]: an editor (pled32, or vim for
// comparison) started on FILE in an 80x25 pseudo-terminal, as a user's
// terminal runs it; once the first panel shows, ACTION is typed and timed as
// the user meets it:
//   save    SAVE (vim: :w) until the message that the file was written shows
//   sortsave  SORT first (untimed, until the smallest line heads the panel),
//           then SAVE timed as above: the texts lie scattered in memory
//   cancel  CANCEL (vim: :q!) until the process has ended
//   quit    QUIT, the same
//   end     END, the same
//   f3      the F3 key, the same
// Each run prints its milliseconds; the last line gives their median. FILE
// is read whole (FILSIZLMT=X). The editor is told apart by its name: one
// whose name ends in "vim" is given vim's commands.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/pty_harness.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string first_text(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::string line;
    std::getline(in, line);
    return line.substr(0, 30);
}

// The first characters of the smallest line, as SORT puts it at the top.
std::string smallest_text(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::string line, least;
    bool first = true;
    while (std::getline(in, line)) {
        if (first || line < least) least = line;
        first = false;
    }
    return least.substr(0, 30);
}

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// One run: milliseconds, or a negative number when it went wrong.
double run_once(const std::string& program, const std::string& file, std::string action, bool vim,
                const std::string& sorted) {
    pled::e2e::PtySession session;
    pled::e2e::RunOptions options;
    options.program = program;
    session.write_file("PLED-Dir", "FILSIZLMT=X\n");
    std::vector<std::string> arguments;
    if (vim) arguments = {"-u", "NONE", "-i", "NONE", "-n", "--noplugin"};
    arguments.push_back(file);
    if (!session.start(arguments, options)) return -1;
    if (!session.wait_for_text(first_text(file), 60000)) {
        std::fprintf(stderr, "%s", session.screen_text().c_str());
        return -2;
    }
    session.settle(300, 5000);
    if (action == "sortsave") {
        session.send(vim ? ":sort\r" : "SORT\r");
        if (!session.wait_for_text(sorted, 120000)) {
            std::fprintf(stderr, "%s", session.screen_text().c_str());
            return -5;
        }
        session.settle(300, 5000);
        action = "save";
    }
    std::string keys;
    if (action == "save") keys = vim ? ":w\r" : "SAVE\r";
    if (action == "cancel") keys = vim ? ":q!\r" : "CANCEL\r";
    if (action == "quit") keys = vim ? ":q!\r" : "QUIT\r";
    if (action == "end") keys = vim ? ":q!\r" : "END\r";
    if (action == "f3") keys = vim ? ":q!\r" : "\x1bOR";
    if (keys.empty()) return -3;
    const auto start = Clock::now();
    session.send(keys);
    bool done;
    if (action == "save") {
        done = session.wait_for_text(vim ? "bytes writte" : "FILE SAVED", 60000);
    } else {
        done = session.wait_for_exit(60000);
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!done) {
        std::fprintf(stderr, "%s", session.screen_text().c_str());
        return -4;
    }
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: pled_pty_time PROGRAM FILE save|sortsave|cancel|quit|end|f3 [RUNS]\n");
        return 2;
    }
    const std::string program = argv[1];
    const bool vim = ends_with(program, "vim");
    const int runs = argc > 4 ? std::atoi(argv[4]) : 1;
    std::vector<double> times;
    const std::string sorted = std::string(argv[3]) == "sortsave" ? smallest_text(argv[2]) : std::string();
    for (int i = 0; i < runs; ++i) {
        const double ms = run_once(program, argv[2], argv[3], vim, sorted);
        if (ms < 0) {
            std::fprintf(stderr, "run %d failed (%g)\n", i + 1, ms);
            return 1;
        }
        std::printf("%.1f\n", ms);
        std::fflush(stdout);
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    std::printf("median %.1f ms\n", times[times.size() / 2]);
    return 0;
}
