#pragma once
// Drives the real editor on the recording console, as a user would: start it
// with arguments in a temporary folder, feed key events through the real input
// loop, and read back the panel, the message, the exit code and the files.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/state.h"
#include "support/recording_console.h"

namespace pled::test {

// The temporary folder of the running test (made on first use, removed when the
// test ends). Names given to fixture() and the driver's file helpers are
// relative to it.
const std::string& test_folder();

// Writes a file into the test folder and returns its name ("fixture.txt" unless
// a name is given).
std::string fixture(std::string_view content, std::string name = "fixture.txt");

// A path as the system writes it: each `/` of a test's text becomes the
// separator the editor writes.
std::string spelled(std::string path);
std::vector<std::string> spelled_each(std::vector<std::string> paths);

// "line 1\nline 2\n..." up to `count`.
std::string numbered_lines(int count);

struct ConsoleSetup {
    int columns = 80;
    int rows = 25;
    bool monochrome = false;
    uint8_t startAttribute = 0x07;
    ConsoleFailure openResult = CONSOLE_OPENED;
    uint8_t charset = CHARSET_CODE_PAGE;  // CHARSET_UTF8: a terminal of a UTF-8 locale
};

// The editor starts in the test folder, which is also the user's own folder:
// the user's profile is the test's PLED-Ref/PLED-Gbl, never the real one.
class EditorDriver {
public:
    explicit EditorDriver(std::vector<std::string> args = {}, ConsoleSetup console = {});
    ~EditorDriver();
    EditorDriver(const EditorDriver&) = delete;
    EditorDriver& operator=(const EditorDriver&) = delete;

    // Input: each call queues events and runs the input loop until the queue is
    // empty (or the program ends); then the panel is redrawn if it is due.
    void press(uint16_t virtualKey, uint32_t modifiers = 0, char character = 0);
    void release(uint16_t virtualKey, uint32_t modifiers = 0);
    void type(std::string_view text);       // printable characters as key presses
    void send(const InputEvent& event);     // any event
    void resize(int columns, int rows);
    // The user pauses: the work the input loop does while it waits for a
    // key (writing the recovery files) runs until it has nothing left.
    void pause();

    // State of the program.
    bool running() const { return exitCode_ < 0; }
    int exit_code() const { return exitCode_; }  // -1 while running

    // The panel.
    std::string screen_row(int row) const;
    uint8_t attribute(int column, int row) const;
    int cursor_column() const;
    int cursor_row() const;
    int cursor_size() const;
    int beeps() const;
    RecordingConsole& console() const;

    // The editor.
    EditorState& state() const { return editor; }
    RingItem* item() const { return editor.currentItem; }
    MessageId message() const { return editor.messageId; }
    // Text of the nth text line (1-based) of the current item, "<none>" past the end.
    std::string text_of_line(int n) const;
    int line_count() const;

    // Files in the test folder.
    std::string read_file(const std::string& name) const;
    bool file_exists(const std::string& name) const;

private:
    void run_queue();
    int exitCode_ = -1;
    std::string startFolder_;
    std::string startHome_;
    bool hadHome_ = false;
};

// Puts a text on the command line as if it had been typed.
inline void set_command_line(EditorDriver& ed, const std::string& text) {
    std::memset(ed.state().commandLine, 0, WORK_BUFFER_SIZE);
    std::memcpy(ed.state().commandLine, text.data(), text.size());
}

// Puts the command on the command line, as typed, and presses Enter.
inline void run(EditorDriver& ed, const std::string& command) {
    set_command_line(ed, command);
    ed.press(VK_RETURN);
}

// The line `n` places after the top marker of the item (0: the marker
// itself), whatever its kind; null past the bottom marker.
inline TextLine* line_at(int n, const RingItem* item = editor.currentItem) {
    TextLine* line = item->topLine;
    while (n-- > 0 && line) line = line->next;
    return line;
}

// The texts of the item's lines, each followed by "|".
inline std::string texts(const EditorDriver& ed) {
    std::string all;
    for (int n = 1; n <= ed.line_count(); ++n) all += ed.text_of_line(n) + "|";
    return all;
}

// Key event helpers.
InputEvent key_down(uint16_t virtualKey, uint32_t modifiers = 0, char character = 0);
InputEvent key_up(uint16_t virtualKey, uint32_t modifiers = 0);
// The key press that types one printable character on a PC keyboard.
InputEvent char_key(char character);

}  // namespace pled::test
