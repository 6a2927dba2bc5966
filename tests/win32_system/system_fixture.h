#pragma once
// What the Windows system tests share: a folder of the test's own (the
// working folder while the test runs, and the user's profile folder), files
// written and read back as bytes, their attributes and times set and read
// with the Windows calls themselves, and the editor started on the
// recording console in that folder, driven by command rows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pled::test {

// The attributes of Windows, as the system numbers them (the tests that use
// the editor's headers cannot include the system's own).
enum : unsigned long {
    kReadOnly = 0x1, kHidden = 0x2, kSystem = 0x4, kDirectory = 0x10, kArchive = 0x20, kNormal = 0x80,
    kNoAttributes = 0xFFFFFFFFul,  // the file is not there
};
inline constexpr size_t kPathLimit = 260;  // MAX_PATH

// Another program holding a file open without sharing it.
class FileLock {
public:
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const;

private:
    void* handle_;
};

// True when the file cannot be opened even with every sharing allowed,
// because the one who has it open shares nothing.
bool held_without_sharing(const std::string& path);
// The bias of local time from UTC in minutes (UTC = local + bias).
long time_zone_bias();
// Runs this program again with `variable` set to `value` and waits for it;
// returns its exit code.
unsigned long run_this_program(const char* variable, const std::string& value);

// Each test runs in a new folder of its own under the system's temporary
// folder, which is also USERPROFILE; the folder goes when the test ends.
class SystemTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::string& folder() const { return folder_; }  // with its final `\`
    std::string path(const std::string& name) const { return folder_ + name; }

    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    unsigned long attributes(const std::string& name) const;
    void set_attributes(const std::string& name, unsigned long attributes) const;
    void make_folder(const std::string& name) const;
    // The last write of the file set to the time given in UTC.
    void set_write_time(const std::string& name, int year, int month, int day, int hour, int minute,
                        int second) const;
    // The names of the entries of the folder (or of one of its folders), `.`
    // and `..` aside, sorted.
    std::vector<std::string> names(const std::string& in = "") const;
    // The save's new files (~PL*.TMP) left there.
    std::vector<std::string> left_overs(const std::string& in = "") const;

private:
    std::string folder_;
    std::string startFolder_;
    std::string startProfile_;
    bool hadProfile_ = false;
};

// When the environment carries the order of a save to be killed, carries it
// out as the child of the kill test and returns its exit code; else -1.
int save_as_child_if_asked();

}  // namespace pled::test
