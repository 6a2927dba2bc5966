/*
 * Checks the platform's file layer against the real file system: what a name refers to, whether
 * two names mean one file, how files are created, held, rewritten, renamed and deleted, and how
 * calls fail. The fixture gives its tests a fresh folder under /tmp and removes it afterwards, so
 * they build the files, links and pipes they need by short names. Faults are injected into the
 * layer itself and outlast the call that sets them, so the fixture clears them after a test.
 * Checks that depend on rights run through as_ordinary_user, because root would pass them whatever
 * the mode bits say.
 */
#include "platform/files.h"
#include "platform/posix/files_save.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/ordinary_user.h"

namespace pled {
namespace {

class FilesTest : public testing::Test {
protected:
    void SetUp() override {
        // A writable array, since mkdtemp replaces the X's in place with the name it chose.
        char pattern[] = "/tmp/pled-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // mkdtemp makes the folder with mode 0700. Without the wider bits the ordinary user could
        // not reach the files inside, and every check made as that user would fail for the wrong
        // reason.
        chmod(folder.c_str(), 0755);
    }
    void TearDown() override {
        // A fault set for every call, or one whose count was not reached, would otherwise carry
        // over into the next test.
        clear_file_faults();
        std::string command = "rm -rf '" + folder + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::string path(const std::string& name) const { return folder + "/" + name; }
    void make_file(const std::string& name, const std::string& content, mode_t mode = 0644) const {
        // The stream is a temporary, so it is flushed and closed at the end of this statement. The
        // chmod that follows sets the exact mode, which the umask would otherwise narrow at
        // creation.
        std::ofstream(path(name), std::ios::binary) << content;
        chmod(path(name).c_str(), mode);
    }
    // A file that cannot be opened gives an empty string, just as an empty file does, so a test
    // that must tell them apart checks file_status too.
    std::string read_whole(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Absolute and without a trailing slash; path() adds the separator.
    std::string folder;
};

TEST_F(FilesTest, StatusTellsKindsHiddenNamesAndSizes) {
    make_file("plain.txt", "hello");
    make_file(".profile", "");
    ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(path(".hidden-dir").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0644), 0);
    ASSERT_EQ(symlink("plain.txt", path("link").c_str()), 0);
    // A link that leads nowhere still occupies its name, so the table expects KIND_OTHER for it
    // and not KIND_MISSING.
    ASSERT_EQ(symlink("nowhere", path("dangling").c_str()), 0);

    // Kinds are those of a link's target. Hidden goes by a leading dot in the last part of the
    // name, also with a slash behind it, but the parts "." and ".." do not count as hidden.
    const struct {
        std::string name;
        FileKind kind;
        bool hidden;
    } cases[] = {
        {path("plain.txt"), KIND_REGULAR, false},
        {path(".profile"), KIND_REGULAR, true},
        {path("sub"), KIND_DIRECTORY, false},
        {path(".hidden-dir") + "/", KIND_DIRECTORY, true},
        {path("pipe"), KIND_OTHER, false},
        {"/dev/null", KIND_OTHER, false},
        {path("link"), KIND_REGULAR, false},
        {path("dangling"), KIND_OTHER, false},
        {path("missing"), KIND_MISSING, false},
        {folder + "/.", KIND_DIRECTORY, false},
        {folder + "/sub/..", KIND_DIRECTORY, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FileStatus status = file_status(c.name.c_str());
        EXPECT_EQ(status.kind, c.kind);
        EXPECT_EQ(status.hidden, c.hidden);
        // What a listing marks as the system's is what is neither file nor folder.
        EXPECT_EQ(status.system, c.kind == KIND_OTHER);
    }
    const FileStatus plain = file_status(path("plain.txt").c_str());
    EXPECT_EQ(plain.size, 5u);
    EXPECT_EQ(plain.permissions, 0644u);
    // Only a lower bound, because the exact moment of the write is not known here.
    EXPECT_GT(plain.modified, 1600000000);
}

TEST_F(FilesTest, ReadOnlyMeansTheUserMayNotWrite) {
    // No write bit at all: read-only for every user, root included; with a
    // bit for someone, the system says whether this user may write.
    const struct {
        const char* name;
        mode_t mode;
        bool readOnly;
        // Marks the mode where the answer depends on who asks: the owner may write, others may
        // not.
        bool ownerOnlyWrites;
    } cases[] = {
        {"locked", 0444, true, false},
        {"owner-reads", 0400, true, false},
        {"locked-folder", 0555, true, false},
        {"open-to-all", 0666, false, false},
        {"owner-writes", 0644, false, true},
    };
    // Run by root, the tests' someone else is the user nobody.
    const bool someoneElse = getuid() == 0;
    // The callback can hand back only a number, so 0 stands for read-only and the comparison turns
    // it into a bool again.
    const auto readOnlyForOthers = [&](const char* name) {
        return test::as_ordinary_user([&] { return file_status(path(name).c_str()).readOnly ? 0 : 1; }) == 0;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The mode alone picks out the one folder in the table. A usual umask of 022 takes nothing
        // from 0555, so mkdir needs no chmod after it.
        if (c.mode == 0555) {
            ASSERT_EQ(mkdir(path(c.name).c_str(), c.mode), 0);
        } else {
            make_file(c.name, "x", c.mode);
        }
        EXPECT_EQ(file_status(path(c.name).c_str()).readOnly, c.readOnly);
        // For owner-writes with mode 0644, a run by root expects true, as the file is root's and
        // nobody may not write it. Run by any other user, someoneElse is false and the expected
        // answer is false.
        EXPECT_EQ(readOnlyForOthers(c.name), c.readOnly || (c.ownerOnlyWrites && someoneElse));
    }
    ASSERT_EQ(file_set_permissions(path("locked").c_str(), 0666), 0);
    EXPECT_FALSE(file_status(path("locked").c_str()).readOnly);
    EXPECT_FALSE(readOnlyForOthers("locked"));
}

TEST_F(FilesTest, WhatTheUserHasNoRightsToIsReadOnlyOrRefusedNeverMissing) {
    make_file("locked", "x", 0444);
    make_file("open-to-all", "x", 0666);
    make_file("secret", "x", 0);
    ASSERT_EQ(mkdir(path("closed").c_str(), 0), 0);
    // The number returned tells which check failed, 1 to 4 in their order, and 0 means that all
    // held.
    EXPECT_EQ(test::as_ordinary_user([&] {
        if (!file_status(path("locked").c_str()).readOnly) return 1;
        if (file_status(path("open-to-all").c_str()).readOnly) return 2;
        // A file or folder that cannot be read is there all the same: it must
        // never be taken for a new one.
        ReadOpen opened{};
        if (file_open_read(path("secret").c_str(), &opened) != NO_FILE || opened.failure != OPEN_REFUSED) return 3;
        DirectorySearch* search = nullptr;
        // The search pointer must stay null on failure, so that there is nothing for the caller to
        // close.
        if (directory_open(path("closed").c_str(), &search) != DIRECTORY_UNREADABLE || search) return 4;
        return 0;
    }), 0);
    ASSERT_EQ(file_set_permissions(path("locked").c_str(), 0666), 0);
    EXPECT_EQ(test::as_ordinary_user([&] { return file_status(path("locked").c_str()).readOnly ? 1 : 0; }), 0);
}

// The identity starts zeroed, so a field the call does not fill in has the same value in each
// result and cannot make two of them differ.
FileIdentity identity_of(const std::string& name) {
    FileIdentity identity{};
    file_identity(name.c_str(), &identity);
    return identity;
}

TEST_F(FilesTest, IdentityChangesWithEveryWriteReplacementOrLink) {
    make_file("file", "one");
    make_file("other", "two");
    const FileIdentity before = identity_of(path("file"));
    EXPECT_EQ(before.kind, KIND_REGULAR);
    EXPECT_FALSE(before.link);
    EXPECT_EQ(before.size, 3u);
    // Compares field by field, since padding bytes between the fields could make a comparison of
    // the raw memory fail.
    const auto same = [](const FileIdentity& a, const FileIdentity& b) {
        return a.kind == b.kind && a.link == b.link && a.device == b.device && a.inode == b.inode &&
               a.size == b.size && a.modified == b.modified && a.modifiedNanoseconds == b.modifiedNanoseconds;
    };
    EXPECT_TRUE(same(before, identity_of(path("file"))));

    // The time alone, a nanosecond on.
    struct timespec times[2] = {{0, UTIME_OMIT}, {before.modified, static_cast<long>(before.modifiedNanoseconds)}};
    // Wraps 999999999 to 0, as utimensat refuses larger nanosecond values. The second is not
    // carried, which does no harm here: the time only has to differ. UTIME_OMIT leaves the access
    // time alone.
    times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;
    ASSERT_EQ(utimensat(AT_FDCWD, path("file").c_str(), times, 0), 0);
    EXPECT_FALSE(same(before, identity_of(path("file"))));

    // Both files exist until the rename, so their inode numbers must differ. Deleting the file and
    // making it anew could get the old number back.
    ASSERT_EQ(rename(path("other").c_str(), path("file").c_str()), 0);
    const FileIdentity replaced = identity_of(path("file"));
    EXPECT_NE(replaced.inode, before.inode);

    ASSERT_EQ(symlink("file", path("link").c_str()), 0);
    const FileIdentity link = identity_of(path("link"));
    EXPECT_TRUE(link.link);
    // The identity mixes two views: the link flag describes the name itself, while the inode is
    // that of the file it leads to.
    EXPECT_EQ(link.inode, replaced.inode);
    ASSERT_EQ(symlink("nowhere", path("dangling").c_str()), 0);
    EXPECT_TRUE(identity_of(path("dangling")).link);
    EXPECT_EQ(identity_of(path("dangling")).kind, KIND_OTHER);
    EXPECT_EQ(identity_of(path("missing")).kind, KIND_MISSING);
}

TEST_F(FilesTest, SameFileByInodeOrElseByFoldedPath) {
    make_file("file", "x");
    ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
    ASSERT_EQ(link(path("file").c_str(), path("hard").c_str()), 0);
    // A link's target is read from the folder the link is in, here sub, hence the "../".
    ASSERT_EQ(symlink("../file", path("sub/link").c_str()), 0);
    make_file("copy", "x");
    // With a null buffer getcwd allocates the string, which is freed below. The table needs
    // relative names, so the test moves into its folder and must move back: the working directory
    // belongs to the whole process.
    char* started = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    // Existing files are the same when they share an inode, so the copy with equal content is not.
    // Missing names have no inode and are compared as folded absolute paths: "./sub/../missing"
    // and a doubled slash both come down to "missing" in the folder, while "sub/missing" stays
    // different.
    const struct {
        const char* first;
        std::string second;
        bool same;
    } cases[] = {
        {"file", "file", true},
        {"file", "./file", true},
        {"file", path("file"), true},
        {"file", "hard", true},
        {"file", "sub/link", true},
        {"file", "copy", false},
        {"file", "missing", false},
        {"missing", "missing", true},
        {"missing", "./sub/../missing", true},
        {"missing", folder + "//missing", true},
        {"missing", "sub/missing", false},
        {"gone/x", "gone/./x", true},
        {"/", "/..", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.second);
        EXPECT_EQ(same_file(c.first, c.second.c_str()), c.same);
        // The answer may not depend on the order of the names, which matters most when just one of
        // them exists.
        EXPECT_EQ(same_file(c.second.c_str(), c.first), c.same);
    }
    ASSERT_EQ(chdir(started), 0);
    std::free(started);
}

TEST_F(FilesTest, CreateWriteReadRenameDelete) {
    const std::string name = path("new.txt");
    FileHandle out = file_create(name.c_str(), RIGHTS_PRIVATE);
    ASSERT_NE(out, NO_FILE);
    // Ten bytes: eight characters, then CR and LF, which must be written as they are.
    EXPECT_EQ(file_write(out, "line one\r\n", 10), 0);
    EXPECT_EQ(file_sync(out), 0);
    EXPECT_EQ(file_close(out), 0);
    EXPECT_EQ(file_status(name.c_str()).permissions, 0600u);

    // Creating again empties the file.
    out = file_create(name.c_str(), RIGHTS_PRIVATE);
    ASSERT_NE(out, NO_FILE);
    // Shorter than the first content on purpose. Had creation kept the old bytes, the read below
    // would return 10 and not 3.
    EXPECT_EQ(file_write(out, "abc", 3), 0);
    EXPECT_EQ(file_close(out), 0);

    FileHandle in = file_open_read(name.c_str());
    ASSERT_NE(in, NO_FILE);
    char buffer[16] = {};
    EXPECT_EQ(file_read(in, buffer, sizeof buffer), 3);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    // At the end of the file a read gives 0, distinct from the -1 of a failure.
    EXPECT_EQ(file_read(in, buffer, sizeof buffer), 0);
    EXPECT_EQ(file_close(in), 0);
    // A handle of the editor is not passed on to the programs it starts.
    in = file_open_read(name.c_str());
    EXPECT_TRUE(fcntl(in, F_GETFD) & FD_CLOEXEC);
    file_close(in);

    EXPECT_EQ(file_rename(name.c_str(), path("renamed.txt").c_str()), 0);
    EXPECT_EQ(file_status(name.c_str()).kind, KIND_MISSING);
    EXPECT_EQ(read_whole("renamed.txt"), "abc");
    EXPECT_EQ(file_delete(path("renamed.txt").c_str()), 0);
    EXPECT_EQ(file_delete(path("renamed.txt").c_str()), -1);
    EXPECT_EQ(file_open_read(path("renamed.txt").c_str()), NO_FILE);
    // Creating a file does not create the folders above it.
    EXPECT_EQ(file_create(path("no/such/dir").c_str(), RIGHTS_OF_A_NEW_FILE), NO_FILE);
}

TEST_F(FilesTest, AnInjectedFaultFailsTheNthCallOnly) {
    make_file("data", "0123456789");
    const std::string name = path("data");

    // The count starts at the injection: with 2 the first open succeeds, the second fails, and the
    // third succeeds because the fault is used up.
    inject_file_fault(FAULT_OPEN_READ, 2);
    FileHandle first = file_open_read(name.c_str());
    EXPECT_NE(first, NO_FILE);
    EXPECT_EQ(file_open_read(name.c_str()), NO_FILE);
    FileHandle third = file_open_read(name.c_str());
    EXPECT_NE(third, NO_FILE);

    char buffer[4];
    inject_file_fault(FAULT_READ, 1);
    EXPECT_EQ(file_read(first, buffer, sizeof buffer), -1);
    // A failed read leaves the handle usable, and the next one fills the buffer with four of the
    // ten bytes.
    EXPECT_EQ(file_read(first, buffer, sizeof buffer), 4);

    inject_file_fault(FAULT_CLOSE, 1);
    EXPECT_EQ(file_close(first), -1);
    // The descriptor is gone even though the close reported failure, so a caller must not close it
    // again: the number may already belong to another file.
    EXPECT_EQ(fcntl(first, F_GETFD), -1);  // given back all the same
    EXPECT_EQ(file_close(third), 0);

    inject_file_fault(FAULT_CREATE, 1);
    EXPECT_EQ(file_create(path("out").c_str(), RIGHTS_OF_A_NEW_FILE), NO_FILE);
    // The fault strikes before anything is made on disk.
    EXPECT_EQ(file_status(path("out").c_str()).kind, KIND_MISSING);
    FileHandle out = file_create(path("out").c_str(), RIGHTS_OF_A_NEW_FILE);
    ASSERT_NE(out, NO_FILE);
    inject_file_fault(FAULT_WRITE, 2);
    EXPECT_EQ(file_write(out, "ab", 2), 0);
    // None of the bytes of the failing write reach the file, which is why it holds just "ab"
    // afterwards.
    EXPECT_EQ(file_write(out, "cd", 2), -1);
    inject_file_fault(FAULT_SYNC, 1);
    EXPECT_EQ(file_sync(out), -1);
    file_close(out);
    EXPECT_EQ(read_whole("out"), "ab");

    inject_file_fault(FAULT_RENAME, 1);
    EXPECT_EQ(file_rename(path("out").c_str(), path("moved").c_str()), -1);
    EXPECT_EQ(read_whole("out"), "ab");

    inject_file_fault(FAULT_RENAME, 1);
    // Clearing also drops a fault that is still waiting for its call, so the rename goes through.
    clear_file_faults();
    EXPECT_EQ(file_rename(path("out").c_str(), path("moved").c_str()), 0);

    ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
    DirectorySearch* search = nullptr;
    inject_file_fault(FAULT_DIRECTORY_OPEN, 1);
    EXPECT_EQ(directory_open(folder.c_str(), &search), DIRECTORY_UNREADABLE);
    EXPECT_EQ(search, nullptr);
    ASSERT_EQ(directory_open(folder.c_str(), &search), DIRECTORY_OPENED);
    directory_close(search);
}

TEST_F(FilesTest, AFaultForEveryCallLastsUntilTheFaultsAreCleared) {
    make_file("data", "ab");
    ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
    // The write check fails as missing rights would: in file_status and in
    // the entries of a folder.
    inject_file_fault(FAULT_WRITE_CHECK, FAULT_EVERY_CALL);
    DirectorySearch* search = nullptr;
    ASSERT_EQ(directory_open(folder.c_str(), &search), DIRECTORY_OPENED);
    DirectoryEntry entry{};
    // Returns 1 when it has filled in an entry; the name given here matches just the one folder.
    ASSERT_EQ(directory_next(search, "sub", &entry), 1);
    EXPECT_TRUE(entry.status.readOnly);
    directory_close(search);
    // Several calls in a row tell a lasting fault from one that is used up by its first call.
    for (int call = 0; call < 3; ++call) EXPECT_TRUE(file_status(path("data").c_str()).readOnly) << call;
    EXPECT_EQ(file_status(path("data").c_str()).size, 2u) << "only the check fails";
    clear_file_faults();
    EXPECT_FALSE(file_status(path("data").c_str()).readOnly);
}

TEST_F(FilesTest, ANewFileIsHeldUntilItsMakerLetsGo) {
    make_file("taken", "x");
    ASSERT_EQ(symlink("nowhere", path("dangling").c_str()), 0);
    EXPECT_EQ(file_create_new(path("taken").c_str(), RIGHTS_PRIVATE), NO_FILE);
    // A dangling link counts as a taken name. Following it would create a file at the link's
    // target.
    EXPECT_EQ(file_create_new(path("dangling").c_str(), RIGHTS_PRIVATE), NO_FILE);
    EXPECT_EQ(read_whole("taken"), "x");

    const FileHandle held = file_create_new(path("new").c_str(), RIGHTS_PRIVATE);
    ASSERT_NE(held, NO_FILE);
    // As long as the handle is open, the file is not abandoned and the deletion is refused.
    EXPECT_EQ(file_delete_abandoned(path("new").c_str()), -1);
    // A maker that ends without closing lets go as well.
    const pid_t child = fork();
    // _exit leaves the child at once, without running the exit handlers or flushing the buffers it
    // copied from the test process.
    if (child == 0) _exit(file_create_new(path("orphan").c_str(), RIGHTS_PRIVATE) == NO_FILE);
    int status = 0;
    // The child must have ended before the next check, since its hold on the file lasts as long as
    // it runs.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(file_delete_abandoned(path("orphan").c_str()), 0);
    file_close(held);
    EXPECT_EQ(file_delete_abandoned(path("new").c_str()), 0);
    EXPECT_EQ(file_status(path("new").c_str()).kind, KIND_MISSING);

    // Only regular files are deleted, never what a link leads to.
    ASSERT_EQ(symlink("taken", path("link").c_str()), 0);
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0644), 0);
    EXPECT_EQ(file_delete_abandoned(path("link").c_str()), -1);
    EXPECT_EQ(file_delete_abandoned(path("pipe").c_str()), -1);
    EXPECT_EQ(file_status(path("taken").c_str()).kind, KIND_REGULAR);
    EXPECT_EQ(file_status(path("pipe").c_str()).kind, KIND_OTHER);
}

TEST_F(FilesTest, WritingInPlaceKeepsTheFileAndItsNames) {
    make_file("data", "0123456789", 0640);
    // A second name for the same inode. Reading through it shows whether the bytes went into the
    // existing file or into a replacement under the first name.
    ASSERT_EQ(link(path("data").c_str(), path("second").c_str()), 0);
    EXPECT_EQ(file_link_count(path("data").c_str()), 2u);
    EXPECT_EQ(file_link_count(path("missing").c_str()), 0u);
    EXPECT_EQ(file_open_write(path("missing").c_str()), NO_FILE);
    EXPECT_EQ(file_status(path("missing").c_str()).kind, KIND_MISSING);
    // Something other than a regular file is not written over, nor waited for.
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0644), 0);
    EXPECT_EQ(file_open_write(path("pipe").c_str()), NO_FILE);

    const FileHandle out = file_open_write(path("data").c_str());
    ASSERT_NE(out, NO_FILE);
    EXPECT_EQ(file_write(out, "ab", 2), 0);
    // Opening for writing does not empty the file: two bytes are replaced and eight old ones
    // remain. A writer of shorter content therefore has to cut the file with file_set_size, as the
    // next step does.
    EXPECT_EQ(read_whole("second"), "ab23456789");
    EXPECT_EQ(file_set_size(out, 2), 0);
    char buffer[8] = {};
    const FileHandle in = file_open_read(path("data").c_str());
    // From offset 1 of a two-byte file just one byte is left, so a short count is no error.
    EXPECT_EQ(file_read_at(in, buffer, sizeof buffer, 1), 1);
    EXPECT_EQ(buffer[0], 'b');
    file_close(in);
    EXPECT_EQ(file_close(out), 0);
    EXPECT_EQ(read_whole("second"), "ab");
    EXPECT_EQ(file_status(path("data").c_str()).permissions, 0640u);
    // Takes the name of a file and syncs the folder that holds it. A name without a slash is
    // accepted too.
    EXPECT_EQ(file_sync_folder(path("data").c_str()), 0);
    EXPECT_EQ(file_sync_folder("relative-name"), 0);
}

TEST_F(FilesTest, ANewFileTakesTheOwnerGroupAndBitsOfAnother) {
    if (getuid() != 0) GTEST_SKIP() << "giving a file to another owner needs root";
    make_file("model", "x");
    ASSERT_EQ(chown(path("model").c_str(), 65534, 65534), 0);
    // The bits come after the owner, because chown may clear the set-group bit of an executable
    // file. The code under test faces the same order.
    ASSERT_EQ(chmod(path("model").c_str(), 02751), 0);
    const FileHandle file = file_create_new(path("new").c_str(), RIGHTS_PRIVATE);
    ASSERT_NE(file, NO_FILE);
    EXPECT_EQ(file_take_attributes(file, path("model").c_str()), 0);
    // A missing model is reported as a failure, and the checks below show that it left the
    // attributes already taken in place.
    EXPECT_EQ(file_take_attributes(file, path("missing").c_str()), -1);
    file_close(file);
    struct stat info {};
    ASSERT_EQ(stat(path("new").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    // The set-group bit survives the change of owner.
    EXPECT_EQ(info.st_mode & 07777, 02751u);
}

TEST_F(FilesTest, LinksResolveToTheirTargetAndOtherNamesToThemselves) {
    make_file("target.txt", "x");
    ASSERT_EQ(symlink("target.txt", path("link").c_str()), 0);
    ASSERT_EQ(symlink("link", path("link2").c_str()), 0);
    char resolved[PATH_MAX];
    char real[PATH_MAX];
    // The expected name goes through realpath as well, in case /tmp is itself a link.
    ASSERT_NE(realpath(path("target.txt").c_str(), real), nullptr);
    ASSERT_EQ(resolve_link(path("link2").c_str(), resolved, sizeof resolved), 0);
    EXPECT_STREQ(resolved, real);
    // A name that is no link comes back as given: it need not exist and is not made absolute.
    ASSERT_EQ(resolve_link("relative/name.txt", resolved, sizeof resolved), 0);
    EXPECT_STREQ(resolved, "relative/name.txt");
    EXPECT_EQ(resolve_link(path("link").c_str(), resolved, 4), -1);  // does not fit
}

TEST_F(FilesTest, WorkingDirectoryAndEnvironment) {
    char before[PATH_MAX];
    ASSERT_EQ(working_directory(before, sizeof before), 0);
    ASSERT_EQ(change_directory(folder.c_str()), 0);
    char now[PATH_MAX];
    ASSERT_EQ(working_directory(now, sizeof now), 0);
    char real[PATH_MAX];
    // The system reports the working directory with links resolved, so the folder's name is
    // resolved before the comparison.
    ASSERT_NE(realpath(folder.c_str(), real), nullptr);
    EXPECT_STREQ(now, real);
    // A buffer that is too small gives a failure, not a shortened path.
    EXPECT_EQ(working_directory(now, 2), -1);
    EXPECT_EQ(change_directory(path("missing").c_str()), -1);
    // Moves back before TearDown removes the folder, so that the process is not left in a deleted
    // directory.
    ASSERT_EQ(change_directory(before), 0);

    setenv("PLED_TEST_VALUE", "42", 1);
    EXPECT_STREQ(environment_value("PLED_TEST_VALUE"), "42");
    unsetenv("PLED_TEST_VALUE");
    // A variable that is not set gives null, which differs from one set to an empty string.
    EXPECT_EQ(environment_value("PLED_TEST_VALUE"), nullptr);
}

// A new file on POSIX is ended as POSIX tools expect.
TEST(NewFileLineEnd, IsLineFeed) { EXPECT_STREQ(new_file_line_end(), "\n"); }

}  // namespace
}  // namespace pled
