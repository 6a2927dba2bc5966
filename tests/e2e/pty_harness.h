#pragma once
// Runs pled32 in a pseudo-terminal, as a user's terminal would, and reads its
// screen back through a terminal emulator (libvterm): the text and colours of
// every cell, the cursor, the screen in use, and how the program ended.

#include <termios.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace pled::e2e {

// The sixteen PC colour values, as the editor's attributes use them.
enum PcColour : int {
    BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LGREY,
    GREY, LBLUE, LGREEN, LCYAN, LRED, LMAGENTA, YELLOW, WHITE,
};
inline constexpr int TERMINAL_DEFAULT = -1;  // the terminal's own colour
inline constexpr int OTHER_COLOUR = -2;      // neither a PC colour nor the default

struct ScreenCell {
    std::string text;   // the character as UTF-8; empty in the second cell of a wide one
    int foreground;     // PcColour, TERMINAL_DEFAULT or OTHER_COLOUR
    int background;
    bool direct;        // both colours came as 24-bit values
    bool bold;
    bool reverse;
};

// libvterm's cursor shapes.
enum CursorShape : int { SHAPE_BLOCK = 1, SHAPE_UNDERLINE = 2, SHAPE_BAR = 3 };

struct RunOptions {
    int columns = 80;
    int rows = 25;
    std::string term = "xterm-256color";
    // Set in the program's environment (NO_COLOR, COLORTERM and the like are
    // otherwise removed; HOME is the session's folder).
    std::vector<std::pair<std::string, std::string>> environment;
    bool answerQueries = true;     // the terminal answers the device attributes query
    bool keyboardProtocol = false; // the terminal offers the keyboard protocol (flags, releases)
    bool holdAnswers = false;      // answers wait for release_answers(), as over a slow line
    std::string program;           // the program to run instead of pled32 (a test build of it)
    // Standard input is a pipe that gives these bytes and then ends, while
    // the pseudo-terminal stays the controlling terminal; without it,
    // standard input is the terminal.
    bool pipedInput = false;
    std::string input;
};

class PtySession {
public:
    PtySession();   // makes the session's temporary folder, the program's working directory
    ~PtySession();  // kills the program if it still runs and removes the folder
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    const std::string& folder() const { return folder_; }
    void write_file(const std::string& name, const std::string& content) const;

    // Starts pled32 with the arguments; false if it could not be started.
    bool start(const std::vector<std::string>& arguments, const RunOptions& options = {});
    void send(const std::string& bytes);
    void resize(int columns, int rows);
    void send_signal(int signal);
    // The terminal goes away (its window closed): the master side is closed.
    void hang_up();
    // Sends the answers held so far (holdAnswers); later ones go at once.
    void release_answers();

    // Reads the program's output until the condition holds; false on timeout.
    bool wait_until(const std::function<bool()>& condition, int timeoutMs = 5000);
    bool wait_for_text(const std::string& text, int timeoutMs = 5000);
    // Reads until no output came for quietMs.
    void settle(int quietMs = 100, int timeoutMs = 3000);
    bool wait_for_exit(int timeoutMs = 5000);

    bool exited() const { return exited_; }
    pid_t pid() const { return pid_; }   // the program's process, -1 before start
    int exit_code() const;     // -1 unless it exited normally
    int exit_signal() const;   // 0 unless a signal ended it

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    std::string row_text(int row) const;
    std::string screen_text() const;   // all rows, each ended by '\n'
    ScreenCell cell(int column, int row) const;
    int cursor_column() const;
    int cursor_row() const;
    bool cursor_visible() const { return cursorVisible_; }
    int cursor_shape() const { return cursorShape_; }
    bool alternate_screen() const { return alternateScreen_; }
    const std::string& output() const { return output_; }   // every byte the program wrote
    // The keyboard protocol: the flags pushed and not yet popped (0 for none),
    // and how many pushes are outstanding.
    int keyboard_flags() const { return keyboardStack_.empty() ? 0 : keyboardStack_.back(); }
    size_t keyboard_pushes() const { return keyboardStack_.size(); }
    const struct termios& initial_modes() const { return initialModes_; }
    struct termios current_modes() const;

private:
    bool pump(int timeoutMs);   // true when output was read
    void reap();
    static int set_property(int property, void* value, void* user);
    static void answer(const char* bytes, size_t length, void* user);
    void send_answer(const char* bytes, size_t length);
    void follow_keyboard_protocol(const char* bytes, size_t length);

    std::string folder_;
    int master_ = -1;
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
    std::string output_;
    struct termios initialModes_ {};
    bool cursorVisible_ = true;
    int cursorShape_ = SHAPE_BLOCK;
    bool alternateScreen_ = false;
    bool answerQueries_ = true;
    bool keyboardProtocol_ = false;
    bool holdAnswers_ = false;
    std::string heldAnswers_;
    std::vector<int> keyboardStack_;
    std::string protocolTail_;   // the start of a sequence cut off by the end of a read
};

// Runs pled32 with standard input from /dev/null and standard output into a
// pipe: neither is a terminal.
struct PlainRun {
    std::string output;
    int exitCode;
};
PlainRun run_without_terminal(const std::vector<std::string>& arguments);

}  // namespace pled::e2e
