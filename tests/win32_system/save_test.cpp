// Saving on Windows: the new text beside the target under a short name,
// held while it is written, then put in the target's place keeping its
// attributes; a read-only or system target, one locked by another program,
// a folder that takes no new file and a name past the path limit refused
// with nothing lost; line ends kept, and CR LF for a new file.
#include <memory>
#include <string>
#include <vector>

#include "core/messages.h"
#include "platform/files.h"
#include "platform/win32/files_save.h"
#include "text/journal.h"
#include "text/lines.h"
#include "win32_system/editor_session.h"
#include "win32_system/system_fixture.h"

namespace pled::test {
namespace {

using Win32Save = SystemTest;

constexpr unsigned long kKept = kReadOnly | kHidden | kSystem |
                        kArchive;

// Opens `name`, changes "old" into "new" and saves it; returns SAVE's message.
MessageId change_and_save(const std::string& name) {
    EditorSession ed({name});
    ed.command("C old new ALL");
    return ed.command("SAVE");
}

TEST_F(Win32Save, TheNewTextGoesBesideTheTargetHeldThenTakesItsPlace) {
    make_folder("sub");
    write("sub\\t.txt", "old\r\n");
    const std::string target = path("sub\\t.txt");
    FileReplacement* replacement = replacement_begin(target.c_str());
    ASSERT_NE(replacement, nullptr);
    ASSERT_EQ(replacement_write(replacement, "new\r\n", 5), 0);

    // One new file, of a short name with the target's mark, that no other
    // program can open while the save holds it; the target is as it was.
    const std::vector<std::string> fresh = left_overs("sub");
    ASSERT_EQ(fresh.size(), 1u);
    ASSERT_EQ(names("sub").size(), 2u);
    unsigned mark[UNIQUE_PART_LENGTH]{};
    target_mark(target.c_str(), mark);
    EXPECT_TRUE(is_left_over_of(fresh[0].c_str(), mark)) << fresh[0];
    EXPECT_TRUE(held_without_sharing(path("sub\\" + fresh[0])));
    EXPECT_EQ(read("sub\\t.txt"), "old\r\n");

    EXPECT_EQ(replacement_commit(replacement, nullptr), REPLACEMENT_DONE);
    EXPECT_EQ(read("sub\\t.txt"), "new\r\n");
    EXPECT_EQ(names("sub"), std::vector<std::string>{"t.txt"});
}

TEST_F(Win32Save, TheTargetKeepsItsAttributesOrIsRefusedUnchanged) {
    const struct {
        const char* what;
        unsigned long attributes;
        MessageId message;
    } cases[] = {
        {"plain", kNormal, MSG_FILE_SAVED},
        {"archive", kArchive, MSG_FILE_SAVED},
        {"hidden", kHidden, MSG_FILE_SAVED},
        {"hidden archive", kHidden | kArchive, MSG_FILE_SAVED},
        {"read-only", kReadOnly, MSG_UNABLE_TO_SAVE},
        {"read-only hidden", kReadOnly | kHidden, MSG_UNABLE_TO_SAVE},
        {"system", kSystem, MSG_UNABLE_TO_SAVE},
        {"hidden system", kHidden | kSystem, MSG_UNABLE_TO_SAVE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write("t.txt", "old\r\nline\r\n");
        set_attributes("t.txt", c.attributes);
        const unsigned long before = attributes("t.txt") & kKept;
        EXPECT_EQ(change_and_save("t.txt"), c.message);
        EXPECT_EQ(read("t.txt"), c.message == MSG_FILE_SAVED ? "new\r\nline\r\n" : "old\r\nline\r\n");
        EXPECT_EQ(attributes("t.txt") & kKept, before);
        EXPECT_EQ(names(), std::vector<std::string>{"t.txt"});
        set_attributes("t.txt", kNormal);
        ASSERT_EQ(file_delete(path("t.txt").c_str()), 0);
    }
}

// Without the journal for a test: its recovery file would stand in the
// folders whose every name the test checks.
struct WithoutJournal {
    WithoutJournal() { set_journal_enabled(false); }
    ~WithoutJournal() { set_journal_enabled(true); }
};

TEST_F(Win32Save, AFileLockedByAnotherProgramIsRefusedAndNothingIsLost) {
    const WithoutJournal withoutJournal;
    write("t.txt", "old\r\n");
    EditorSession ed({"t.txt"});
    ed.command("C old new ALL");
    // Another program holds the file without sharing it.
    auto held = std::make_unique<FileLock>(path("t.txt"));
    ASSERT_TRUE(held->held());
    EXPECT_EQ(ed.command("SAVE"), MSG_UNABLE_TO_SAVE);
    EXPECT_TRUE(ed.item()->itemFlags & ITEM_MODIFIED);
    EXPECT_EQ(ed.line(1), "new");
    held.reset();
    EXPECT_EQ(read("t.txt"), "old\r\n");
    EXPECT_EQ(names(), std::vector<std::string>{"t.txt"});
    EXPECT_EQ(ed.command("SAVE"), MSG_FILE_SAVED);
    EXPECT_EQ(read("t.txt"), "new\r\n");

    // Locked after the new text was written: the commit fails, the target
    // stays as it was and the new file goes.
    FileReplacement* replacement = replacement_begin(path("t.txt").c_str());
    ASSERT_NE(replacement, nullptr);
    ASSERT_EQ(replacement_write(replacement, "newer\r\n", 7), 0);
    held = std::make_unique<FileLock>(path("t.txt"));
    ASSERT_TRUE(held->held());
    EXPECT_EQ(replacement_commit(replacement, nullptr), REPLACEMENT_FAILED);
    held.reset();
    EXPECT_EQ(read("t.txt"), "new\r\n");
    EXPECT_EQ(names(), std::vector<std::string>{"t.txt"});
}

TEST_F(Win32Save, AFileKeepsTheLineEndsItWasLoadedWithAndANewFileGetsCrLf) {
    const struct {
        const char* what;
        const char* before;
        const char* after;
    } cases[] = {
        {"CR LF", "old\r\nb\r\n", "new\r\nb\r\n"},
        {"LF", "old\nb\n", "new\nb\n"},
        {"CR", "old\rb\r", "new\rb\r"},
        {"no end", "old", "new\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write("t.txt", c.before);
        EXPECT_EQ(change_and_save("t.txt"), MSG_FILE_SAVED);
        EXPECT_EQ(read("t.txt"), c.after);
    }
    EXPECT_STREQ(new_file_line_end(), "\r\n");
    EditorSession ed({"fresh.txt"});
    replace_line_text(ed.item()->topLine->next, "a new line", 10);
    EXPECT_EQ(ed.command("SAVE"), MSG_FILE_SAVED);
    EXPECT_EQ(read("fresh.txt"), "a new line\r\n");
}

// A folder that takes no new file (as one whose access list lets files be
// written but not made, shown here by the injected failure of the first
// new file): the copy, the old text and the record go to PLED-Ref under
// USERPROFILE, and the file is written in place.
TEST_F(Win32Save, AFileInAFolderThatTakesNoNewFileIsWrittenInPlace) {
    make_folder("PLED-Ref");
    write("t.txt", "old\r\nline\r\n");
    set_attributes("t.txt", kHidden | kArchive);
    {
        EditorSession ed({"t.txt"});
        ed.command("C old new ALL");
        inject_file_fault(FAULT_CREATE, 1);
        EXPECT_EQ(ed.command("SAVE"), MSG_FILE_SAVED);
        EXPECT_EQ(read("t.txt"), "new\r\nline\r\n");
        EXPECT_EQ(attributes("t.txt") & kKept, static_cast<unsigned long>(kHidden | kArchive));
        EXPECT_EQ(names(), (std::vector<std::string>{"PLED-Ref", "t.txt"}));
        EXPECT_TRUE(names("PLED-Ref").empty());

        // Cut off once the target changed: the next opening finishes it.
        ed.command("C new newer ALL");
        inject_file_fault(FAULT_CREATE, 1);
        inject_file_fault(FAULT_RESERVE, 2);  // the last call, which cuts the file to its size
        EXPECT_EQ(ed.command("SAVE"), MSG_WRITE_TO_FILE_ERROR);
        EXPECT_NE(ed.info().find("Complete-Text-Kept-In: " + folder() + "PLED-Ref\\~PL"), std::string::npos)
            << ed.info();
    }
    {
        EditorSession ed({"t.txt"});
        EXPECT_EQ(ed.line(1), "newer");
        EXPECT_NE(ed.info().find("Interrupted-Save-Of-This-File-Was-Finished"), std::string::npos);
        EXPECT_EQ(read("t.txt"), "newer\r\nline\r\n");
        EXPECT_TRUE(names("PLED-Ref").empty());

        // Cut off again, and then changed by another program: the saved
        // text is kept and named, the file is left as the other made it.
        ed.command("C newer newest ALL");
        inject_file_fault(FAULT_CREATE, 1);
        inject_file_fault(FAULT_RESERVE, 2);
        EXPECT_EQ(ed.command("SAVE"), MSG_WRITE_TO_FILE_ERROR);
    }
    write("t.txt", "another program's text\r\n");
    {
        EditorSession ed({"t.txt"});
        EXPECT_EQ(ed.line(1), "another program's text");
        const std::string lead = "File-Changed-After-An-Interrupted-Save, Its-Text-Is-Kept-In: ";
        const std::string info = ed.info();
        const size_t at = info.find(lead);
        ASSERT_NE(at, std::string::npos) << info;
        const std::string kept = info.substr(at + lead.size(), info.find('\n', at) - at - lead.size());
        EXPECT_EQ(kept.rfind(folder() + "PLED-Ref\\~PL", 0), 0u) << kept;
        EXPECT_EQ(read(kept.substr(folder().size())), "newest\r\nline\r\n");
        // Saved again, the file holds the newer text: what is kept goes.
        EXPECT_EQ(ed.command("SAVE"), MSG_FILE_SAVED);
        EXPECT_TRUE(names("PLED-Ref").empty());
    }
}

TEST_F(Win32Save, AFolderThatTakesNoNewFileAnywhereOrIsMissingRefusesTheSave) {
    const WithoutJournal withoutJournal;
    write("t.txt", "old\r\n");
    EditorSession ed({"t.txt"});
    ed.command("C old new ALL");
    inject_file_fault(FAULT_CREATE, FAULT_EVERY_CALL);
    EXPECT_EQ(ed.command("SAVE"), MSG_UNABLE_TO_SAVE);
    clear_file_faults();
    EXPECT_EQ(read("t.txt"), "old\r\n");
    EXPECT_EQ(ed.command("SAVE nosuch\\t.txt"), MSG_UNABLE_TO_SAVE);
    EXPECT_EQ(names(), std::vector<std::string>{"t.txt"});
    EXPECT_EQ(ed.command("SAVE"), MSG_FILE_SAVED);
}

TEST_F(Win32Save, NamesWithBothSeparatorsAndNamesPastThePathLimit) {
    make_folder("sub");
    make_folder("sub\\deep");
    write("t.txt", "old\r\n");
    EditorSession ed({"t.txt"});
    EXPECT_EQ(ed.command("SAVE sub/deep\\a.txt"), MSG_FILE_SAVED);
    EXPECT_EQ(read("sub\\deep\\a.txt"), "old\r\n");
    // "C:name" is the name in the working folder of drive C, here this one.
    EXPECT_EQ(ed.command("SAVE " + folder().substr(0, 2) + "sub/deep\\b.txt"), MSG_FILE_SAVED);
    EXPECT_EQ(read("sub\\deep\\b.txt"), "old\r\n");

    // Past kPathLimit, by a long last name and by a long relative path: refused,
    // and no file of a cut name is written anywhere.
    const std::string longName(kPathLimit, 'n');
    const std::string deepName = "sub\\deep\\" + std::string(kPathLimit - 20, 'd') + "\\x.txt";
    for (const std::string& name : {longName, "sub/" + longName, deepName}) {
        SCOPED_TRACE(name.size());
        EXPECT_EQ(ed.command("SAVE " + name), MSG_UNABLE_TO_SAVE);
        EXPECT_EQ(names(), (std::vector<std::string>{"sub", "t.txt"}));
        EXPECT_EQ(names("sub\\deep"), (std::vector<std::string>{"a.txt", "b.txt"}));
    }
    // Opened, such a name is a new file, which cannot be saved.
    EXPECT_EQ(ed.command("EDIT " + longName), MSG_FILE_NOT_FOUND) << ed.title();
    EXPECT_EQ(ed.command("SAVE"), MSG_UNABLE_TO_SAVE);
    EXPECT_EQ(names(), (std::vector<std::string>{"sub", "t.txt"}));
    // A name that is past the limit only once made absolute is refused too.
    const std::string nearLimit(kPathLimit - folder().size() + 5, 'm');
    EXPECT_EQ(ed.command("SAVE " + nearLimit), MSG_UNABLE_TO_SAVE);
    EXPECT_EQ(names(), (std::vector<std::string>{"sub", "t.txt"}));
}

}  // namespace
}  // namespace pled::test
