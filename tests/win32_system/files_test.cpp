// The file services of platform/files.h and platform/paths.h on Windows:
// attributes as the system keeps them, the entries of a folder search,
// deleting, the hidden attribute set and taken away, and the names a user
// types (%VAR%, drive letters).
#include <cstring>

#include "platform/files.h"
#include "platform/paths.h"
#include "support/environment.h"
#include "win32_system/system_fixture.h"

namespace pled::test {
namespace {

using Win32Files = SystemTest;

// One entry to create, with the attributes to set on it and the status expected back.
struct AttributeCase {
    const char* name;
    unsigned long attributes;
    bool directory, readOnly, hidden, system;
};
// The names must differ, since an entry found in the folder is matched to its case by name alone.
constexpr AttributeCase kAttributeCases[] = {
    {"plain.txt", kNormal, false, false, false, false},
    {"hidden.txt", kHidden, false, false, true, false},
    {"system.txt", kSystem, false, false, false, true},
    {"both.txt", kHidden | kSystem, false, false, true, true},
    {"locked.txt", kReadOnly | kHidden, false, true, true, false},
    {"folder", kHidden, true, false, true, false},
};

void expect_status(const AttributeCase& c, const FileStatus& status) {
    EXPECT_EQ(status.kind, c.directory ? KIND_DIRECTORY : KIND_REGULAR);
    EXPECT_EQ(status.readOnly, c.readOnly);
    EXPECT_EQ(status.hidden, c.hidden);
    EXPECT_EQ(status.system, c.system);
    // The size is that of the text "12345" written to each file; a folder's size is left open.
    if (!c.directory) EXPECT_EQ(status.size, 5u);
}

TEST_F(Win32Files, StatusAndFolderSearchGiveTheAttributesTheSystemKeeps) {
    for (const AttributeCase& c : kAttributeCases) {
        if (c.directory) {
            make_folder(c.name);
        } else {
            write(c.name, "12345");
        }
        // Set only after the text is written, because a file that is already read-only can't be
        // opened for writing.
        set_attributes(c.name, c.attributes);
    }
    // Counts the matches, because the loop below checks only entries that turn up: one the search
    // left out would otherwise pass unnoticed.
    int found = 0;
    DirectorySearch* search = nullptr;
    ASSERT_EQ(directory_open(folder().c_str(), &search), DIRECTORY_OPENED);
    DirectoryEntry entry{};
    while (directory_next(search, "*", &entry) == 1) {
        for (const AttributeCase& c : kAttributeCases) {
            if (std::strcmp(entry.name, c.name) != 0) continue;
            SCOPED_TRACE(c.name);
            ++found;
            expect_status(c, entry.status);
            // The same expectation for the status asked by path, so both ways of getting it must
            // agree.
            expect_status(c, file_status(path(c.name).c_str()));
        }
    }
    directory_close(search);
    EXPECT_EQ(found, static_cast<int>(std::size(kAttributeCases)));
}

TEST_F(Win32Files, ATimeOfChangeIsReadAsTheSystemSetItAndShownInLocalTime) {
    write("dated.txt", "x");
    set_write_time("dated.txt", 2021, 3, 4, 5, 6, 7);

    const FileStatus status = file_status(path("dated.txt").c_str());
    // Seconds since 1970 in UTC: 2021-03-04 00:00 is 1614816000, and 05:06:07 adds 18367. The time
    // zone plays no part in this value.
    EXPECT_EQ(status.modified, 1614834367);
    // The tests run with TZ=Asia/Tokyo: nine hours east, no summer time.
    ASSERT_EQ(time_zone_bias(), -540) << "the test program must run nine hours east of UTC";
    // 05:06 UTC plus the 540 minutes of the bias is 14:06 on the same day, so only the hour
    // differs from the time set.
    const LocalTime local = local_time(status.modified);
    EXPECT_EQ(local.year, 2021);
    EXPECT_EQ(local.month, 3);
    EXPECT_EQ(local.day, 4);
    EXPECT_EQ(local.hour, 14);
    EXPECT_EQ(local.minute, 6);
}

TEST_F(Win32Files, AReadOnlyFileIsNotDeletedAndAHiddenOrSystemOneIs) {
    write("ro.txt", "x");
    write("hidden.txt", "x");
    write("system.txt", "x");
    set_attributes("ro.txt", kReadOnly);
    set_attributes("hidden.txt", kHidden);
    set_attributes("system.txt", kSystem);
    // The refusal must come back as -1 with the file still there; the hidden and system attributes
    // alone don't stop a delete.
    EXPECT_EQ(file_delete(path("ro.txt").c_str()), -1);
    EXPECT_TRUE(exists("ro.txt"));
    EXPECT_EQ(file_delete(path("hidden.txt").c_str()), 0);
    EXPECT_EQ(file_delete(path("system.txt").c_str()), 0);
    EXPECT_FALSE(exists("hidden.txt"));
    EXPECT_FALSE(exists("system.txt"));
}

TEST_F(Win32Files, TheHiddenAttributeIsSetAndTakenAwayAloneTheOthersStay) {
    write("PLED-Dir", "x");
    // Two other attributes are set first, so that a call which overwrote the whole set instead of
    // changing the one bit would show.
    set_attributes("PLED-Dir", kArchive | kSystem);
    EXPECT_EQ(file_set_hidden(path("PLED-Dir").c_str(), true), 0);
    EXPECT_EQ(attributes("PLED-Dir"), static_cast<unsigned long>(kArchive | kSystem | kHidden));
    // Hiding a file that is already hidden succeeds too, so a caller needn't ask for its state
    // first.
    EXPECT_EQ(file_set_hidden(path("PLED-Dir").c_str(), true), 0);
    EXPECT_EQ(file_set_hidden(path("PLED-Dir").c_str(), false), 0);
    EXPECT_EQ(attributes("PLED-Dir"), static_cast<unsigned long>(kArchive | kSystem));
    EXPECT_EQ(file_set_hidden(path("missing").c_str(), true), -1);
}

TEST_F(Win32Files, ANameTakesTheEnvironmentBetweenPercentSignsInAnyLetterCase) {
    ScopedEnvironment variable("PLED_W32_FOLDER", "C:\\some where");
    char out[512];
    // The third case puts two variables side by side: the "%%" in the middle closes one and opens
    // the next, and is not an escaped percent sign. In "100% sure" the single sign has no partner
    // and stays as typed. A variable that isn't set fails the whole name with -1.
    const struct {
        const char* typed;
        int result;
        const char* expanded;
    } cases[] = {
        {"%PLED_W32_FOLDER%\\a.txt", 0, "C:\\some where\\a.txt"},
        {"%pled_w32_folder%\\a.txt", 0, "C:\\some where\\a.txt"},
        {"x%PLED_W32_FOLDER%%PLED_W32_FOLDER%", 0, "xC:\\some whereC:\\some where"},
        {"100% sure", 0, "100% sure"},
        {"%PLED_W32_NOT_SET%\\a.txt", -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(expand_name(c.typed, out, sizeof out), c.result);
        // `out` is shared by the cases and is compared only after a success; what it holds after a
        // failure is not laid down here.
        if (c.result == 0) EXPECT_STREQ(out, c.expanded);
    }
}

TEST_F(Win32Files, ADriveLetterAloneIsTheWorkingFolderOfThatDrive) {
    write("here.txt", "x");
    // Just the letter and a colon, such as "C:", with no backslash: on Windows that means the
    // drive's current folder, not its root. The test therefore needs the working folder to be the
    // test's own folder.
    const char drive[] = {folder()[0], ':', '\0'};
    DirectorySearch* search = nullptr;
    ASSERT_EQ(directory_open(drive, &search), DIRECTORY_OPENED);
    DirectoryEntry entry{};
    bool found = false;
    while (directory_next(search, "*.txt", &entry) == 1) found = found || std::strcmp(entry.name, "here.txt") == 0;
    directory_close(search);
    EXPECT_TRUE(found);
    // Again without a separator, giving "C:here.txt", which the system looks up in the working
    // folder of the drive. It must lead to the same file as the full path.
    const std::string onDrive = std::string(drive) + "here.txt";
    EXPECT_EQ(file_status(onDrive.c_str()).kind, KIND_REGULAR);
    EXPECT_TRUE(same_file(onDrive.c_str(), path("here.txt").c_str()));
    // A name with a drive letter counts as absolute here even though no backslash follows the
    // colon.
    EXPECT_TRUE(path_is_absolute(onDrive.c_str()));
}

}  // namespace
}  // namespace pled::test
