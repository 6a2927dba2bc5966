// The PC under the DOS program: DOS's names of the host's files, its search
// for files, and the keys of the terminal as the PC's keyboard gives them.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "dos/dos_driver.h"
#include "platform/dos/pc/host_keys.h"
#include "platform/dos/pc/names.h"
#include "platform/posix/key_reader.h"

namespace pled::test {
namespace {

namespace fs = std::filesystem;

void switch_on(const DosFolder& folder) {
    pc::power_on(pc::Machine{});
    pc::mount_drive('C', folder.path());
}

TEST(DosPc, EveryHostNameHasADosName) {
    DosFolder folder;
    const std::map<std::string, std::string> kNames = {
        {"README.md", "README.MD"},          {"readme.MD", "README~1.MD"},     // the second of one name
        {"CMakeLists.txt", "CMAKEL~1.TXT"},  {"CMakePresets.json", "CMAKEP~1.JSO"},
        {"PLED-Help.txt", "PLED-H~1.TXT"},   {"PLED-OVue.txt", "PLED-O~1.TXT"},
        {".git", "GIT~1"},                   {"a b.txt", "AB~1.TXT"},
        {"x.tar.gz", "XTAR~1.GZ"},           {"con.txt", "CON~1.TXT"},  // a device's name is no file's
        {"abc", "ABC"},                      {"%X%", "%X%"},
    };
    for (const auto& [host, dos] : kNames) folder.write(host, "x");
    std::map<std::string, std::string> found;
    for (const pc::DosEntry& entry : pc::list_host_folder(folder.path(), false, false)) found[entry.host] = entry.name;
    EXPECT_EQ(found, kNames);
}

TEST(DosPc, DosPathsAreFoundWithoutRegardToCaseAndCutToEightDotThree) {
    DosFolder folder;
    fs::create_directories(fs::path(folder.path()) / "Source Files" / "app");
    folder.write("Source Files/app/Main.cpp", "x");
    folder.write("LongFile.txt", "x");
    switch_on(folder);
    const std::string main = folder.path() + "/Source Files/app/Main.cpp";
    EXPECT_EQ(pc::host_path_of("C:\\SOURCE~1\\APP\\MAIN.CPP"), main);
    EXPECT_EQ(pc::host_path_of("c:/source~1/App/main.cpp"), main);
    EXPECT_EQ(pc::dos_path_of(folder.path() + "/Source Files/app"), "C:\\SOURCE~1\\APP");
    // DOS keeps eight characters of a name and three of its extension.
    EXPECT_EQ(pc::host_path_of("C:\\LONGFILENAME.TXTX"), folder.path() + "/LongFile.txt");
    EXPECT_EQ(pc::host_path_of("C:\\NOSUCH\\MAIN.CPP"), "");
    pc::power_off();
}

// A search by INT 21h find-first and find-next: the names it finds.
std::set<std::string> search(const char* pattern, uint8_t attributes) {
    uint8_t dta[43] = {};
    pc::Registers area;
    area.set_ah(0x1A);
    area.dsdx = dta;
    pc::interrupt(0x21, area);
    pc::Registers first;
    first.set_ah(0x4E);
    first.cx = attributes;
    first.dsdx = const_cast<char*>(pattern);
    pc::interrupt(0x21, first);
    std::set<std::string> names;
    if (first.carry) return names;
    for (;;) {
        names.insert(reinterpret_cast<const char*>(dta + 0x1E));
        pc::Registers next;
        next.set_ah(0x4F);
        pc::interrupt(0x21, next);
        if (next.carry) return names;
    }
}

TEST(DosPc, TheSearchMatchesEightDotThreeNamesAsDosDoes) {
    DosFolder folder;
    for (const char* name : {"abc", "abcdef.txt", "x.c", ".hidden"}) folder.write(name, "x");
    fs::create_directory(fs::path(folder.path()) / "sub");
    folder.write("sub/inner.txt", "x");
    switch_on(folder);
    using Names = std::set<std::string>;
    // "*" is "*." to DOS: names without an extension.
    EXPECT_EQ(search("*", 0), (Names{"ABC"}));
    EXPECT_EQ(search("*.*", 0), (Names{"ABC", "ABCDEF.TXT", "X.C"}));
    EXPECT_EQ(search("ABC*.*", 0), (Names{"ABC", "ABCDEF.TXT"}));
    EXPECT_EQ(search("*.*", 0x16), (Names{"ABC", "ABCDEF.TXT", "X.C", "HIDDEN~1", "SUB"}));
    // A folder below the root has its "." and "..".
    EXPECT_EQ(search("SUB\\*.*", 0x10), (Names{".", "..", "INNER.TXT"}));
    EXPECT_EQ(search("NOSUCH\\*.*", 0x16), Names{});
    pc::power_off();
}

// What the DOS program's handler keeps off: DOS's own ends the program.
TEST(DosPc, CtrlBreakEndsAProgramThatLeavesItToDos) {
    DosFolder folder;
    pc::Machine machine;
    machine.breakChecking = true;
    int ended = -1;
    static int* endedAt = nullptr;
    endedAt = &ended;
    machine.host.terminate = [](int code) { *endedAt = code; };
    pc::power_on(machine);
    pc::mount_drive('C', folder.path());
    pc::press_ctrl_break();
    search("*.*", 0);
    EXPECT_EQ(pc::happenings().breaksRaised, 1);
    EXPECT_EQ(pc::happenings().terminations, 1);
    EXPECT_EQ(ended, 0);
    pc::power_off();
}

TEST(DosPc, ASavedFileKeepsItsLongHostName) {
    DosFolder folder;
    folder.write("CMakeLists.txt", "one\n");
    DosDriver ed(folder, {"CMAKEL~1.TXT"});
    ASSERT_EQ(ed.line(1), "one");
    ed.to_first_line();
    ed.type("X");
    ed.key(word::F2);
    EXPECT_EQ(ed.message(), MSG_FILE_SAVED);
    EXPECT_EQ(folder.read("CMakeLists.txt"), "Xne\n");
    EXPECT_FALSE(folder.exists("CMAKEL~1.TXT"));
}

// The key words a PC keyboard gives for the bytes a terminal sends.
TEST(DosPc, TheTerminalsKeysAreThePcKeyboardsKeyWords) {
    struct KeyCase {
        const char* bytes;
        uint16_t word;
        uint8_t shift;
    };
    const KeyCase kKeys[] = {
        {"a", 0x1E61, 0},          {"A", 0x1E41, 0x02},       {"1", 0x0231, 0},
        {"\r", 0x1C0D, 0},         {"\x7f", 0x0E08, 0},       {"\t", 0x0F09, 0},
        {"\x1b[Z", 0x0F00, 0x02},  {"\x03", 0x2E03, 0x04},    {"\x1a", 0x2C1A, 0x04},
        {"\x1b[A", 0x48E0, 0},     {"\x1b[1;5D", 0x73E0, 0x04}, {"\x1b[1;3A", 0x9800, 0x08},
        {"\x1b[2~", 0x52E0, 0},    {"\x1b[3~", 0x53E0, 0},    {"\x1b[5~", 0x49E0, 0},
        {"\x1bOP", 0x3B00, 0},     {"\x1b[1;2P", 0x5400, 0x02}, {"\x1b[1;5R", 0x6000, 0x04},
        {"\x1b[1;3R", 0x6A00, 0x08}, {"\x1b[23~", 0x8500, 0},   {"\x1b[24;2~", 0x8800, 0x02},
        {"\x1bm", 0x3200, 0x08},   {"\x1b" "3", 0x7A00, 0x08}, {"\xc3\xa9", 0x0082, 0},
    };
    for (const KeyCase& c : kKeys) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        KeyReader reader;
        key_reader_start(reader, KeyReaderSetup{});
        key_reader_feed(reader, reinterpret_cast<const uint8_t*>(c.bytes), std::strlen(c.bytes), 0);
        pc::Utf8Typing typing;
        std::vector<pc::BiosKey> keys;
        InputEvent event{};
        // Long after the bytes, so that a lone ESC is not waited for.
        while (key_reader_next(reader, 100000, &event).ready) {
            const pc::BiosKey key = pc::bios_key_of(event, true, typing);
            if (key.valid) keys.push_back(key);
        }
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(keys[0].word, c.word) << std::hex << keys[0].word;
        EXPECT_EQ(keys[0].shift & 0x0F, c.shift);
    }
}

}  // namespace
}  // namespace pled::test
