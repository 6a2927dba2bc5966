/*
 * Runs the real editor inside the test process on the recording console, from a temporary folder
 * made for the test, and turns test input into queued events. The driver's constructor resets the
 * console before the editor starts, moves into the folder and points the home variable at it; the
 * destructor undoes the last two. Each input call appends to the console's queue and drains it
 * through the editor's own step function, so the panel and state can be read as soon as the call
 * returns. Folder, console and editor state are shared by the whole process, so drivers must
 * follow one another, not overlap.
 */
#include "support/driver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "core/helpers.h"
#include "platform/session.h"
#include "text/journal.h"
#include "app/startup.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/environment.h"
#include "support/file_text.h"

namespace pled::test {
namespace {

namespace fs = std::filesystem;

// Empty means that no folder has been made yet. Being a local static, it is constructed on first
// use, whatever the order of static initialisation.
std::string& folder_of_test() {
    static std::string folder;
    return folder;
}

// Removes the test folder when a test ends, and takes back any fault a test
// left armed, so that one test never leaks into the next.
class FolderCleaner : public ::testing::EmptyTestEventListener {
    // GoogleTest calls this after the test object is destroyed, so a driver local to the test has
    // already left the folder; Windows would refuse to remove the current directory.
    void OnTestEnd(const ::testing::TestInfo&) override {
        std::string& folder = folder_of_test();
        if (!folder.empty()) {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
            // Emptying the name makes the next test's first test_folder() call create a new
            // folder.
            folder.clear();
        }
        inject_allocation_failure(0);
        set_journal_enabled(true);
        clear_file_faults();
    }
};

// The initialiser runs before main, so the listener is in place before the first test. GoogleTest
// owns the appended listener and deletes it.
const bool cleanerInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FolderCleaner);
    return true;
}();

// A new folder of a name no other has, under the system's temporary folder,
// open to its owner alone (as mkdtemp makes it, which Windows lacks).
std::string make_private_folder() {
    static std::mt19937_64 random{std::random_device{}()};
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path folder = temporary / ("pled-test-" + std::to_string(random() % 1000000000));
        // This gives false when the name already exists, so a folder left by another process is
        // never reused; the loop then draws another number.
        if (fs::create_directory(folder, error)) {
            fs::permissions(folder, fs::perms::owner_all, error);
            return folder.string();
        }
    }
    ADD_FAILURE() << "cannot make a temporary folder under " << temporary.string();
    return {};
}

}  // namespace

const std::string& test_folder() {
    std::string& folder = folder_of_test();
    if (folder.empty()) folder = make_private_folder();
    return folder;
}

// Binary mode keeps each "\n" one byte on Windows too. The stream closes on return, so the content
// is on file before an editor opens it, and the bare name works as an argument because the driver
// makes the test folder current.
std::string fixture(std::string_view content, std::string name) {
    std::ofstream out(fs::path(test_folder()) / name, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return name;
}

std::string spelled(std::string path) {
    spell_separators(path.data());
    return path;
}

std::vector<std::string> spelled_each(std::vector<std::string> paths) {
    for (std::string& path : paths) spell_separators(path.data());
    return paths;
}

std::string numbered_lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
}

InputEvent key_down(uint16_t virtualKey, uint32_t modifiers, char character) {
    InputEvent event{};
    event.kind = EVENT_KEY;
    event.keyDown = true;
    event.virtualKey = virtualKey;
    // The cast keeps a byte above 127 positive where char is signed: '\xE9' becomes 233, not -23.
    event.character = static_cast<uint8_t>(character);
    event.modifiers = modifiers;
    return event;
}

InputEvent key_up(uint16_t virtualKey, uint32_t modifiers) {
    InputEvent event = key_down(virtualKey, modifiers, 0);
    event.keyDown = false;
    return event;
}

InputEvent char_key(char character) {
    // The index is the digit whose key gives the character with Shift: '%' stands at 5, so it
    // becomes VK_0 + 5 with MOD_SHIFT.
    static constexpr char kShiftedDigits[] = ")!@#$%^&*(";
    struct Punctuation {
        char plain, shifted;
        uint16_t key;
    };
    static constexpr Punctuation kPunctuation[] = {
        {';', ':', VK_OEM_1},  {'=', '+', VK_OEM_PLUS},  {',', '<', VK_OEM_COMMA},
        {'-', '_', VK_OEM_MINUS}, {'.', '>', VK_OEM_PERIOD}, {'/', '?', VK_OEM_2},
        {'`', '~', VK_OEM_3},  {'[', '{', VK_OEM_4},     {'\\', '|', VK_OEM_5},
        {']', '}', VK_OEM_6},  {'\'', '"', VK_OEM_7},
    };
    const unsigned char c = static_cast<unsigned char>(character);
    if (c >= 'a' && c <= 'z') return key_down(static_cast<uint16_t>(VK_A + (c - 'a')), 0, character);
    if (c >= 'A' && c <= 'Z') return key_down(static_cast<uint16_t>(VK_A + (c - 'A')), MOD_SHIFT, character);
    if (c >= '0' && c <= '9') return key_down(static_cast<uint16_t>(VK_0 + (c - '0')), 0, character);
    if (c == ' ') return key_down(VK_SPACE, 0, character);
    // Stopping at 10 leaves out the string's closing null, so character 0 falls through to the
    // last return.
    for (int digit = 0; digit < 10; ++digit) {
        if (kShiftedDigits[digit] == character) {
            return key_down(static_cast<uint16_t>(VK_0 + digit), MOD_SHIFT, character);
        }
    }
    for (const Punctuation& row : kPunctuation) {
        if (row.plain == character) return key_down(row.key, 0, character);
        if (row.shifted == character) return key_down(row.key, MOD_SHIFT, character);
    }
    return key_down(0, 0, character);  // a character no key of the layout gives
}

EditorDriver::EditorDriver(std::vector<std::string> args, ConsoleSetup setup) {
    RecordingConsole& rc = recording_console();
    // The reset must come before the settings, which it would wipe, and both before start_editor,
    // since console_open sizes the cells from them.
    rc.reset();
    rc.columns = setup.columns;
    rc.rows = setup.rows;
    rc.monochrome = setup.monochrome;
    rc.startAttribute = setup.startAttribute;
    rc.openResult = setup.openResult;
    rc.charset = setup.charset;

    std::error_code error;
    startFolder_ = fs::current_path(error).string();
    fs::current_path(test_folder(), error);
    if (error) ADD_FAILURE() << "cannot enter " << test_folder();
    // The value is copied before the variable is changed, because the pointer from getenv may not
    // survive the change.
    if (const char* home = std::getenv(kHomeVariable)) {
        hadHome_ = true;
        startHome_ = home;
    }
    set_environment(kHomeVariable, test_folder());

    std::vector<std::string> words;
    words.push_back("pled32");
    for (std::string& arg : args) words.push_back(std::move(arg));
    // The pointers go into the strings of `words`, so they are taken only once that vector has
    // stopped growing. The closing null is not counted: one argument gives a count of 2 and three
    // entries.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // A negative result leaves running() true; any other is the exit code of a start that ended at
    // once.
    exitCode_ = start_editor(static_cast<int>(words.size()), argv.data());
    run_queue();
}

EditorDriver::~EditorDriver() {
    // An editor that already ended in run_queue is not finished twice. This comes first, while the
    // test folder is still current and still the home folder.
    if (running()) exitCode_ = finish_editor();
    std::error_code error;
    if (!startFolder_.empty()) fs::current_path(startFolder_, error);
    if (error) ADD_FAILURE() << "cannot go back";
    if (hadHome_) {
        set_environment(kHomeVariable, startHome_);
    } else {
        // A variable that was not set before is removed, not left behind as an empty one.
        unset_environment(kHomeVariable);
    }
}

void EditorDriver::run_queue() {
    RecordingConsole& rc = recording_console();
    // The queue is tested before each step because an empty one would hand the editor a blank
    // event. When the program ends midway, the remaining events stay queued.
    while (running() && !rc.events.empty()) {
        if (!editor_step()) exitCode_ = finish_editor();
    }
    // What the user sees once the keys are carried out: the redraw that is due.
    if (running()) redraw_if_due();
}

void EditorDriver::send(const InputEvent& event) {
    recording_console().events.push_back(event);
    run_queue();
}

void EditorDriver::press(uint16_t virtualKey, uint32_t modifiers, char character) {
    send(key_down(virtualKey, modifiers, character));
}

void EditorDriver::release(uint16_t virtualKey, uint32_t modifiers) { send(key_up(virtualKey, modifiers)); }

// All characters are queued before the first is handled, so the editor finds the rest waiting,
// unlike separate press() calls, which each drain the queue.
void EditorDriver::type(std::string_view text) {
    for (char c : text) recording_console().events.push_back(char_key(c));
    run_queue();
}

void EditorDriver::pause() {
    run_idle_work();
    run_queue();
}

// The console's own size is left alone here; it changes when console_read_event takes the event.
void EditorDriver::resize(int columns, int rows) {
    InputEvent event{};
    event.kind = EVENT_RESIZE;
    event.columns = columns;
    event.rows = rows;
    send(event);
}

std::string EditorDriver::screen_row(int row) const { return recording_console().row_text(row); }
uint8_t EditorDriver::attribute(int column, int row) const {
    return recording_console().attribute_at(column, row);
}
int EditorDriver::cursor_column() const { return recording_console().cursorColumn; }
int EditorDriver::cursor_row() const { return recording_console().cursorRow; }
int EditorDriver::cursor_size() const { return recording_console().cursorSize; }
int EditorDriver::beeps() const { return recording_console().beeps; }
RecordingConsole& EditorDriver::console() const { return recording_console(); }

std::string EditorDriver::text_of_line(int n) const {
    RingItem* item = editor.currentItem;
    if (!item) return "<none>";
    int seen = 0;
    for (TextLine* line = item->topLine; line; line = line->next) {
        // Lines of other kinds are passed over without being counted, so n can differ from the n
        // of line_at, which counts every line.
        if (line->flags & (LINE_TEXT | LINE_FLIST_ENTRY)) {
            if (++seen == n) return std::string(line->text);
        }
    }
    return "<none>";
}

int EditorDriver::line_count() const { return editor.currentItem ? editor.currentItem->lineCount : 0; }

std::string EditorDriver::read_file(const std::string& name) const {
    // The qualifier is needed: a plain read_file would find this member, which hides the free
    // function.
    return test::read_file((fs::path(test_folder()) / name).string());
}

bool EditorDriver::file_exists(const std::string& name) const {
    return fs::exists(fs::path(test_folder()) / name);
}

}  // namespace pled::test
