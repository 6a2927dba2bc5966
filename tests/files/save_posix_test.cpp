// Saving by the POSIX rules: permission bits, owner, group and extended
// attributes kept, the write in place over a file with other names (and its
// record, finished at the next open), symbolic links written through, the
// rights of an ordinary user.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/helpers.h"
#include "files/save_support.h"
#include "platform/files.h"
#include "platform/posix/files_save.h"
#include "support/driver.h"
#include "support/file_text.h"
#include "support/ordinary_user.h"
#include "text/journal.h"
#include "text/lines.h"
#include "text/save.h"

namespace pled::test {
namespace {

namespace fs = std::filesystem;

unsigned mode_of(const std::string& name) {
    struct stat info {};
    if (stat(in_folder(name).c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

struct stat stat_of(const std::string& name) {
    struct stat info {};
    stat(in_folder(name).c_str(), &info);
    return info;
}

// An extended attribute's value, or "<none>".
std::string attribute(const std::string& name, const char* attribute) {
    char value[256];
    const ssize_t size = getxattr(in_folder(name).c_str(), attribute, value, sizeof value);
    return size < 0 ? "<none>" : std::string(value, static_cast<size_t>(size));
}

// An access list in the system's own form: the owner rw, the user nobody r,
// the group r, the mask r, others nothing.
std::string access_list_for_nobody() {
    struct Entry {
        uint16_t tag;
        uint16_t permissions;
        uint32_t id;
    };
    const uint32_t version = 2;
    const uint32_t none = 0xFFFFFFFF;
    const Entry entries[] = {{0x01, 6, none}, {0x02, 4, 65534}, {0x04, 4, none}, {0x10, 4, none}, {0x20, 0, none}};
    std::string bytes(reinterpret_cast<const char*>(&version), sizeof version);
    bytes.append(reinterpret_cast<const char*>(entries), sizeof entries);
    return bytes;
}

constexpr char kAccessList[] = "system.posix_acl_access";
constexpr char kDefaultList[] = "system.posix_acl_default";

// The INFO lines of the current item, top to bottom.
std::vector<std::string> info_lines(EditorDriver& ed) {
    std::vector<std::string> texts;
    for (TextLine* line = ed.item()->topLine; line; line = line->next) {
        if (line->flags & LINE_INFO) texts.emplace_back(line->text);
    }
    return texts;
}
TEST(WriteFile, PermissionBitsOfTheTargetAreKept) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    fs::permissions(in_folder("fixture.txt"), fs::perms(0640));
    ASSERT_EQ(save_item(ed, "fixture.txt"), MSG_NONE);
    EXPECT_EQ(mode_of("fixture.txt"), 0640u);
    fs::permissions(in_folder("fixture.txt"), fs::perms(0775));
    ASSERT_EQ(save_item(ed, "fixture.txt"), MSG_NONE);
    EXPECT_EQ(mode_of("fixture.txt"), 0775u);
    // A new file is made as any new file is.
    const mode_t mask = umask(022);
    umask(mask);
    ASSERT_EQ(save_item(ed, "fresh.txt"), MSG_NONE);
    EXPECT_EQ(mode_of("fresh.txt"), 0666u & ~mask);
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"fixture.txt", "fresh.txt"}));
}

TEST(WriteFile, OwnerGroupPermissionsAndAttributesOfTheTargetAreKept) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a file to another owner needs root";
    EditorDriver ed{{"-E", fixture("abc\n")}};
    const std::string path = in_folder("fixture.txt");
    const std::string list = access_list_for_nobody();
    if (setxattr(path.c_str(), "user.note", "kept", 4, 0) != 0 ||
        setxattr(path.c_str(), kAccessList, list.data(), list.size(), 0) != 0) {
        GTEST_SKIP() << "this file system keeps no extended attributes";
    }
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(path.c_str(), 02640), 0);
    // The folder gives new files an access list of their own, which the
    // saved file must not take.
    ASSERT_EQ(setxattr(test_folder().c_str(), kDefaultList, list.data(), list.size(), 0), 0);
    fixture("plain\n", "plain.txt");
    ASSERT_EQ(removexattr(in_folder("plain.txt").c_str(), kAccessList), 0);
    ASSERT_EQ(chmod(in_folder("plain.txt").c_str(), 0644), 0);
    const ino_t before = stat_of("fixture.txt").st_ino;

    replace_line_text(ed.item()->topLine->next, "changed", 7);
    ASSERT_EQ(save_item(ed, "fixture.txt"), MSG_NONE);
    ASSERT_EQ(save_item(ed, "plain.txt"), MSG_NONE);
    EXPECT_EQ(ed.read_file("fixture.txt"), "changed\n");
    const struct stat after = stat_of("fixture.txt");
    EXPECT_NE(after.st_ino, before);   // a new file took the old one's place
    EXPECT_EQ(after.st_uid, 65534u);
    EXPECT_EQ(after.st_gid, 65534u);
    EXPECT_EQ(after.st_mode & 07777, 02640u);
    EXPECT_EQ(attribute("fixture.txt", "user.note"), "kept");
    EXPECT_EQ(attribute("fixture.txt", kAccessList), list);
    EXPECT_EQ(attribute("plain.txt", kAccessList), "<none>");
    EXPECT_EQ(mode_of("plain.txt"), 0644u);
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"fixture.txt", "plain.txt"}));
}

// Where renaming a new file over the target would cut its other names off or
// change it in more than its text, the target is written in place.
TEST(WriteFile, TargetWithOtherNamesOrAnOwnerNotGivenIsWrittenInPlace) {
    struct Case {
        const char* name;
        std::string newText;
        bool secondName;
        FaultPoint fault;
    };
    const Case cases[] = {
        {"a longer text over a file with two names", "a line longer than the old text\n", true, FAULT_POINT_COUNT},
        {"a shorter text over a file with two names", "x\n", true, FAULT_POINT_COUNT},
        {"the owner and group cannot be given", "changed\n", false, FAULT_ATTRIBUTES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorDriver ed{{"-E", fixture("the old text of the file\n")}};
        fs::permissions(in_folder("fixture.txt"), fs::perms(0604));
        if (c.secondName) fs::create_hard_link(in_folder("fixture.txt"), in_folder("other.txt"));
        const ino_t before = stat_of("fixture.txt").st_ino;
        replace_line_text(ed.item()->topLine->next, c.newText.c_str(), c.newText.size() - 1);
        if (c.fault != FAULT_POINT_COUNT) inject_file_fault(c.fault, 1);
        EXPECT_EQ(save_item(ed, "fixture.txt"), MSG_NONE);
        clear_file_faults();
        EXPECT_EQ(ed.read_file("fixture.txt"), c.newText);
        if (c.secondName) {
            EXPECT_EQ(ed.read_file("other.txt"), c.newText);
        }
        EXPECT_EQ(stat_of("fixture.txt").st_ino, before);
        EXPECT_EQ(mode_of("fixture.txt"), 0604u);
        std::vector<std::string> expected{"fixture.txt"};
        if (c.secondName) expected.push_back("other.txt");
        EXPECT_EQ(folder_names(), expected);
        fs::remove(in_folder("other.txt"));
    }
}

// The names in the test folder that a save in place leaves while its write
// is not finished: the copy and the record.
std::vector<std::string> unfinished_names(const std::vector<std::string>& names) {
    std::vector<std::string> found;
    for (const std::string& name : names) {
        if (name.rfind(".fixture.txt.pled-", 0) == 0 || name.rfind(".pled-resume-", 0) == 0) found.push_back(name);
    }
    return found;
}

// The calls of a write in place over a file with two names, in their order:
// the copy is made, written and flushed; the old text is read for the
// record (up to the end: two reads), which is written and flushed; the target is opened, given its new
// size, written from the copy, flushed and closed.
TEST(WriteFile, AFailedWriteInPlaceLeavesTheTargetOrIsFinishedAtTheNextOpen) {
    struct Case {
        const char* name;
        FaultPoint fault;
        int nth;
        MessageId message;
        bool targetChanged;
    };
    const Case cases[] = {
        {"reading the old text", FAULT_READ, 1, MSG_WRITE_TO_FILE_ERROR, false},
        {"writing the record", FAULT_WRITE, 2, MSG_WRITE_TO_FILE_ERROR, false},
        {"flushing the record", FAULT_SYNC, 2, MSG_WRITE_TO_FILE_ERROR, false},
        {"the target cannot be opened", FAULT_OPEN_WRITE, 1, MSG_UNABLE_TO_SAVE, false},
        {"no room for the new size", FAULT_RESERVE, 1, MSG_WRITE_TO_FILE_ERROR, false},
        {"reading the copy back", FAULT_READ, 3, MSG_WRITE_TO_FILE_ERROR, true},
        {"writing the target", FAULT_WRITE, 3, MSG_WRITE_TO_FILE_ERROR, true},
        {"flushing the target", FAULT_SYNC, 3, MSG_WRITE_TO_FILE_ERROR, true},
        {"closing the target", FAULT_CLOSE, 2, MSG_WRITE_TO_FILE_ERROR, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            EditorDriver ed{{"-E", fixture("the old text\n")}};
            fs::create_hard_link(in_folder("fixture.txt"), in_folder("other.txt"));
            ed.press(VK_DOWN);
            ed.press(VK_DOWN);
            ed.press(VK_END);
            ed.type(" and a new end");
            inject_file_fault(c.fault, c.nth);
            run(ed, "SAVE");
            clear_file_faults();
            EXPECT_EQ(ed.message(), c.message);
            EXPECT_TRUE(ed.item()->itemFlags & ITEM_MODIFIED);
            const std::vector<std::string> left = unfinished_names(folder_names());
            if (!c.targetChanged) {
                // Nothing of the save is left, and the target is as it was.
                EXPECT_EQ(ed.read_file("other.txt"), "the old text\n");
                EXPECT_EQ(info_lines(ed), std::vector<std::string>{});
                EXPECT_EQ(left, std::vector<std::string>{});
                fs::remove(in_folder("other.txt"));
                continue;
            }
            ASSERT_EQ(left.size(), 2u);
            const std::string kept = (fs::current_path() / left[0]).string();
            EXPECT_EQ(info_lines(ed),
                      std::vector<std::string>{"*>*>*> Write-In-Place-Failed, Complete-Text-Kept-In: " + kept});
            EXPECT_EQ(ed.read_file(left[0]), "the old text and a new end\n");
        }
        // The next open finishes the write from the copy and says so.
        EditorDriver again{{"-E", "other.txt"}};
        EXPECT_EQ(again.read_file("fixture.txt"), "the old text and a new end\n");
        EXPECT_EQ(again.text_of_line(1), "the old text and a new end");
        EXPECT_EQ(info_lines(again),
                  std::vector<std::string>{"*>*>*> Interrupted-Save-Of-This-File-Was-Finished."});
        EXPECT_EQ(folder_names(), (std::vector<std::string>{"fixture.txt", "other.txt"}));
        fs::remove(in_folder("other.txt"));
    }
}

// A save by a rename replaces the file whose write in place was cut off:
// what that write left goes.
TEST(WriteFile, ASaveByRenameAfterACutOffWriteInPlaceLeavesNothingOfIt) {
    EditorDriver ed{{"-E", fixture("the old text\n")}};
    fs::create_hard_link(in_folder("fixture.txt"), in_folder("other.txt"));
    replace_line_text(ed.item()->topLine->next, "new", 3);
    inject_file_fault(FAULT_WRITE, 3);
    EXPECT_EQ(save_item(ed, "fixture.txt"), MSG_WRITE_TO_FILE_ERROR);
    clear_file_faults();
    EXPECT_EQ(unfinished_names(folder_names()).size(), 2u);
    fs::remove(in_folder("other.txt"));
    EXPECT_EQ(save_item(ed, "fixture.txt"), MSG_NONE);
    EXPECT_EQ(folder_names(), std::vector<std::string>{"fixture.txt"});
    EXPECT_EQ(ed.read_file("fixture.txt"), "new\n");
}

// An in-place write cut off before its first byte, then the target changed
// by someone else: it is not written over, and its opening or listing says
// where the text of the save is kept; a file put in its place is the same.
TEST(WriteFile, AnInterruptedWriteInPlaceOverAChangedFileOnlyTellsWhereItsTextIs) {
    struct Case {
        const char* name;
        std::function<void()> change;
        bool byListing;
    };
    const Case cases[] = {
        {"written over, same size", [] { fixture("THE OLD TEXT\n", "other.txt"); }, false},
        {"written over, shorter", [] { fixture("other\n", "other.txt"); }, false},
        {"replaced by another file", [] {
             fixture("another\n", "new.txt");
             fs::rename(in_folder("new.txt"), in_folder("fixture.txt"));
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string kept;
        {
            EditorDriver ed{{"-E", fixture("the old text\n")}};
            fs::create_hard_link(in_folder("fixture.txt"), in_folder("other.txt"));
            replace_line_text(ed.item()->topLine->next, "new", 3);
            inject_file_fault(FAULT_WRITE, 3);
            EXPECT_EQ(save_item(ed, "fixture.txt"), MSG_WRITE_TO_FILE_ERROR);
            clear_file_faults();
            kept = (fs::current_path() / unfinished_names(folder_names()).at(0)).string();
        }
        c.change();
        const std::string before = test::read_file(in_folder("fixture.txt"));
        const std::string info = "*>*>*> File-Changed-After-An-Interrupted-Save, Its-Text-Is-Kept-In: " + kept;
        {
            EditorDriver ed{c.byListing ? std::vector<std::string>{"-F", "*.txt"}
                                        : std::vector<std::string>{"-E", "fixture.txt"}};
            EXPECT_EQ(info_lines(ed), std::vector<std::string>{info});
            EXPECT_EQ(ed.read_file("fixture.txt"), before);
            EXPECT_EQ(ed.read_file(kept), "new\n");
        }
        for (const std::string& name : unfinished_names(folder_names())) fs::remove(in_folder(name));
        fs::remove(in_folder("other.txt"));
    }
}

// Left-over or foreign files of the names a save uses never stop a save
// from replacing the target by a rename; those a save made are deleted once
// nothing holds them.
TEST(WriteFile, NewFilesLeftByEarlierSavesAreDeletedUnlessStillHeld) {
    EditorDriver ed{{"-E", fixture("abc\n")}};
    for (int number = 1; number <= 100; ++number) fixture("killed", ".fixture.txt.pled" + std::to_string(number));
    fixture("killed during a save", ".fixture.txt.pled-Ab3dE9xQ");
    const std::vector<std::string> foreign{".fixture.txt.pled", ".fixture.txt.pled-short", ".fixture.txt.pledx"};
    for (const std::string& name : foreign) fixture("not one of ours", name);
    const FileHandle held = file_create_new(in_folder(".fixture.txt.pled-HELD0000").c_str(), RIGHTS_PRIVATE);
    ASSERT_NE(held, NO_FILE);
    const ino_t before = stat_of("fixture.txt").st_ino;
    replace_line_text(ed.item()->topLine->next, "new", 3);
    ASSERT_EQ(save_item(ed, "fixture.txt"), MSG_NONE);
    EXPECT_NE(stat_of("fixture.txt").st_ino, before);
    std::vector<std::string> expected = foreign;
    expected.push_back(".fixture.txt.pled-HELD0000");
    expected.push_back("fixture.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder_names(), expected);
    file_close(held);
    ASSERT_EQ(save_item(ed, "fixture.txt"), MSG_NONE);
    expected.erase(std::find(expected.begin(), expected.end(), ".fixture.txt.pled-HELD0000"));
    EXPECT_EQ(folder_names(), expected);
    EXPECT_EQ(ed.read_file("fixture.txt"), "new\n");
}

TEST(WriteFile, SymbolicLinkIsWrittenThrough) {
    fixture("old\n", "target.txt");
    fs::create_directory(in_folder("sub"));
    fs::create_symlink("../target.txt", in_folder("sub/link.txt"));
    EditorDriver ed{{"-E", "sub/link.txt"}};
    ASSERT_EQ(ed.text_of_line(1), "old");
    ed.press(VK_DOWN);
    ed.press(VK_DOWN);
    ed.press(VK_END);
    ed.type("er");
    run(ed, "SAVE");
    EXPECT_EQ(ed.message(), MSG_FILE_SAVED);
    EXPECT_EQ(ed.read_file("target.txt"), "older\n");
    EXPECT_TRUE(fs::is_symlink(in_folder("sub/link.txt")));
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"sub", "target.txt"}));
}

TEST(WriteFile, TargetsThatCannotBeWrittenOnThisSystem) {
    // The journal's recovery file would make the reference folder, which
    // the replacement could then fall back on.
    set_journal_enabled(false);
    EditorDriver ed{{"-E", fixture("abc\n")}};
    EXPECT_EQ(save_item(ed, "/dev/null"), MSG_UNABLE_TO_SAVE);
    // No new file beside the target, nor a copy anywhere: the old file is
    // not written without one.
    const char* temporary = std::getenv("TMPDIR");
    const std::string kept = temporary ? temporary : "";
    setenv("TMPDIR", in_folder("no-such-folder").c_str(), 1);
    replace_line_text(ed.item()->topLine->next, "changed", 7);
    inject_file_fault(FAULT_CREATE, 1);
    EXPECT_EQ(save_item(ed, "fixture.txt"), MSG_UNABLE_TO_SAVE);
    temporary ? setenv("TMPDIR", kept.c_str(), 1) : unsetenv("TMPDIR");
    EXPECT_EQ(ed.read_file("fixture.txt"), "abc\n");
    EXPECT_EQ(folder_names(), std::vector<std::string>{"fixture.txt"});
}

// The target's folder takes no new file: the copy and the record of the
// write in place go to the reference folder, and nothing stays there.
TEST(WriteFile, FolderWithoutRoomForANewFileIsWrittenInPlace) {
    // The journal would keep its recovery file there too.
    set_journal_enabled(false);
    EditorDriver ed{{"-E", fixture("abc\n")}};
    fs::create_directory(in_folder("PLED-Ref"));
    fs::permissions(in_folder("fixture.txt"), fs::perms(0604));
    const ino_t before = stat_of("fixture.txt").st_ino;
    replace_line_text(ed.item()->topLine->next, "changed", 7);
    inject_file_fault(FAULT_CREATE, 1);
    inject_file_fault(FAULT_WRITE, 3);
    EXPECT_EQ(save_item(ed, "fixture.txt"), MSG_WRITE_TO_FILE_ERROR);
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(in_folder("PLED-Ref"))) kept.push_back(entry.path().filename());
    std::sort(kept.begin(), kept.end());
    ASSERT_EQ(kept.size(), 2u);
    const std::string identity = std::to_string(stat_of("fixture.txt").st_dev) + "-" + std::to_string(before);
    EXPECT_THAT(kept[0], testing::StartsWith(".pled-" + identity + "-"));
    EXPECT_EQ(kept[1], ".pled-resume-" + identity);
    EXPECT_EQ(ed.read_file("PLED-Ref/" + kept[0]), "changed\n");
    // The next listing of the folder finishes the write from the copy.
    run(ed, "FLIST *.txt");
    EXPECT_EQ(info_lines(ed), std::vector<std::string>{"*>*>*> Interrupted-Save-Of-This-File-Was-Finished."});
    EXPECT_EQ(ed.read_file("fixture.txt"), "changed\n");
    EXPECT_TRUE(fs::is_empty(in_folder("PLED-Ref")));
    // A whole save that way leaves nothing there either.
    run(ed, "CANCEL");
    TextLine* line = ed.item()->topLine->next;
    while (!(line->flags & LINE_TEXT)) line = line->next;   // past the INFO line of the failed save
    replace_line_text(line, "again", 5);
    inject_file_fault(FAULT_CREATE, 1);
    EXPECT_EQ(save_item(ed, "fixture.txt"), MSG_NONE);
    EXPECT_EQ(ed.read_file("fixture.txt"), "again\n");
    EXPECT_EQ(stat_of("fixture.txt").st_ino, before);
    EXPECT_EQ(mode_of("fixture.txt"), 0604u);
    EXPECT_TRUE(fs::is_empty(in_folder("PLED-Ref")));
}

// A write that a listing finished is told again when the file is opened
// next, but only while it is that file as the listing left it: one made
// later in its place (an inode is soon given out again) is not taken for it.
TEST(WriteFile, OnlyTheFileThatAListingFinishedIsToldSoAtItsOpening) {
    // The journal would keep its recovery file in the reference folder too.
    set_journal_enabled(false);
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "as the listing left it");
        {
            EditorDriver ed{{"-E", fixture("abc\n")}};
            fs::create_directory(in_folder("PLED-Ref"));
            replace_line_text(ed.item()->topLine->next, "changed", 7);
            inject_file_fault(FAULT_CREATE, 1);
            inject_file_fault(FAULT_WRITE, 3);
            EXPECT_EQ(save_item(ed, "fixture.txt"), MSG_WRITE_TO_FILE_ERROR);
            run(ed, "FLIST *.txt");
            EXPECT_EQ(ed.read_file("fixture.txt"), "changed\n");
            run(ed, "CANCEL ALL");
        }
        if (replaced) {
            fs::remove(in_folder("fixture.txt"));
            fixture("another file\n");
        }
        EditorDriver again{{"-E", "fixture.txt"}};
        EXPECT_EQ(info_lines(again), replaced ? std::vector<std::string>{}
                                              : std::vector<std::string>{"*>*>*> Interrupted-Save-Of-This-File-Was-Finished."});
        fs::remove_all(in_folder("PLED-Ref"));
    }
}

TEST(WriteFile, ReadOnlyFilesAndFoldersForAnOrdinaryUser) {
    EditorDriver ed{{"-E", fixture("abc\n", "locked.txt")}};
    fs::create_directory(in_folder("sub"));
    fixture("free\n", "sub/free.txt");
    fixture("root's\n", "roots.txt");
    fixture("nobody's\n", "foreign-group.txt");
    fs::permissions(in_folder("locked.txt"), fs::perms(0444));
    fs::permissions(in_folder("sub"), fs::perms(0555));
    fs::permissions(in_folder("sub/free.txt"), fs::perms(0666));
    fs::permissions(in_folder("roots.txt"), fs::perms(0666));
    // Owned by the user, in a group the user is not in.
    const bool asRoot = geteuid() == 0 && chown(in_folder("foreign-group.txt").c_str(), 65534, 0) == 0;
    fs::permissions(in_folder("foreign-group.txt"), fs::perms(0664));
    fs::permissions(test_folder(), fs::perms::all);  // the ordinary user works in it
    const int result = as_ordinary_user([&] {
        replace_line_text(ed.item()->topLine->next, "changed", 7);
        if (save_item(ed, "locked.txt") != MSG_UNABLE_TO_SAVE) return 1;
        if (ed.read_file("locked.txt") != "abc\n") return 2;
        // The folder takes no new file, but the file in it may be written.
        if (save_item(ed, "sub/free.txt") != MSG_NONE) return 3;
        if (ed.read_file("sub/free.txt") != "changed\n") return 4;
        if (save_item(ed, "sub/new.txt") != MSG_UNABLE_TO_SAVE) return 5;
        // A new file could not be given the owner or group: the old one is
        // written in place and keeps them.
        if (save_item(ed, "roots.txt") != MSG_NONE || ed.read_file("roots.txt") != "changed\n") return 6;
        if (save_item(ed, "foreign-group.txt") != MSG_NONE) return 7;
        const std::vector<std::string> all{"foreign-group.txt", "locked.txt", "roots.txt", "sub"};
        return folder_names() == all ? 0 : 8;   // no new file left behind
    });
    fs::permissions(in_folder("sub"), fs::perms::all);
    EXPECT_EQ(result, 0);
    if (asRoot) {
        EXPECT_EQ(stat_of("roots.txt").st_uid, 0u);
        EXPECT_EQ(stat_of("foreign-group.txt").st_gid, 0u);
        EXPECT_EQ(ed.read_file("foreign-group.txt"), "changed\n");
        EXPECT_EQ(mode_of("foreign-group.txt"), 0664u);
    }
}

}  // namespace
}  // namespace pled::test
