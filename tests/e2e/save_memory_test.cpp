// The real program under a hard limit of memory: once "RAN OUT OF MEMORY"
// has been shown and the memory stays taken, SAVE and SAVE under another
// name still write the whole text.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "e2e/pty_harness.h"
#include "e2e/xterm_keys.h"

namespace pled::e2e {
namespace {

using namespace keys;

// The address space the program has taken, in bytes (0 when unknown).
unsigned long long address_space(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
    }
    return 0;
}

size_t lines_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return static_cast<size_t>(std::count(std::istreambuf_iterator<char>(in), {}, '\n'));
}

TEST(SaveOutOfMemory, SaveAndSaveUnderAnotherNameWorkAfterMemoryRanOut) {
    PtySession session;
    session.write_file("a.txt", "a line that is repeated until the memory of the program has run out\n");
    RunOptions options;
    // The sanitizers' allocator, too, gives back nothing instead of ending
    // the program.
    options.environment.push_back({"ASAN_OPTIONS", "allocator_may_return_null=1:detect_leaks=0"});
    ASSERT_TRUE(session.start({"a.txt"}, options));
    ASSERT_TRUE(session.wait_for_text(":TLines"));
    const unsigned long long taken = address_space(session.pid());
    ASSERT_GT(taken, 0u);
    const struct rlimit limit {taken + (64ull << 20), taken + (64ull << 20)};
    ASSERT_EQ(prlimit(session.pid(), RLIMIT_AS, &limit, nullptr), 0);

    // Each Enter repeats the line 99999 times, until memory runs out.
    bool ranOut = false;
    for (int round = 0; round < 200 && !ranOut; ++round) {
        session.send(SHIFT_HOME + DOWN + DOWN + "R99999" + ENTER);
        ranOut = session.wait_until([&] {
            const std::string title = session.row_text(0);
            return title.find("RAN OUT OF MEMORY") != std::string::npos || session.exited();
        }, 300);
    }
    ASSERT_TRUE(ranOut) << session.screen_text();
    ASSERT_FALSE(session.exited()) << session.screen_text();

    session.send(SHIFT_HOME + "SAVE" + ENTER);
    ASSERT_TRUE(session.wait_for_text("FILE SAVED", 20000)) << session.screen_text();
    const size_t saved = lines_of(session.folder() + "/a.txt");
    EXPECT_GT(saved, 100000u);
    // The title already says FILE SAVED: the second save shows in its file.
    session.send(SHIFT_HOME + "SAVE other.txt" + ENTER);
    EXPECT_TRUE(session.wait_until([&] { return lines_of(session.folder() + "/other.txt") == saved; }, 20000))
        << session.screen_text();
    // The file is complete once it is renamed into place; the title follows
    // when the save has flushed the folder and the panel is drawn again.
    EXPECT_TRUE(session.wait_until([&] {
        const std::string title = session.row_text(0);
        return title.find("FILE SAVED") != std::string::npos && title.find("BUSY") == std::string::npos;
    }, 20000)) << session.screen_text();
    // Every line the item holds was written.
    EXPECT_NE(session.row_text(24).find(std::to_string(saved)), std::string::npos) << session.row_text(24);
}

}  // namespace
}  // namespace pled::e2e
