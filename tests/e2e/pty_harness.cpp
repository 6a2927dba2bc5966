/*
 * Runs a program in a pseudo-terminal and lets libvterm keep the screen a real terminal would
 * show, so that tests can type keys and read cells, modes and exit status. start() opens the
 * terminal, forks the program in the session's folder and sets up the emulator. From then on
 * pump() reads the output, feeds the emulator and notices the program's end; the waits, settle()
 * and a blocked send() all go through it, so the screen and exit state stand still between them.
 * Emulator answers and typed keys share the master descriptor. run_without_terminal() stands apart
 * and collects standard output through a pipe.
 */
#include "e2e/pty_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

extern char** environ;

namespace pled::e2e {
namespace {

// The index is the PC colour number. pc_colour() looks for an exact match, so a shade that is only
// close counts as OTHER_COLOUR.
constexpr unsigned kPcRgb[16] = {
    0x000000, 0x0000A8, 0x00A800, 0x00A8A8, 0xA80000, 0xA800A8, 0xA85000, 0xA8A8A8,
    0x505050, 0x5050FF, 0x50FF50, 0x50FFFF, 0xFF5050, 0xFF50FF, 0xFFFF50, 0xFFFFFF,
};
// Indexed by ANSI colour, where 1 is red and 4 is blue; the PC numbers them the other way round.
constexpr int kAnsiToPc[8] = {BLACK, RED, GREEN, BROWN, BLUE, MAGENTA, CYAN, LGREY};

// Variables of the test's own environment that would change how the program
// sees its terminal (the locale: which character set it shows the text in).
constexpr const char* kRemoved[] = {"TERM",    "NO_COLOR", "COLORTERM", "HOME",    "LINES",
                                    "COLUMNS", "TERMINFO", "LANG",      "LC_ALL",  "LC_CTYPE"};

using Clock = std::chrono::steady_clock;

int elapsed_ms(Clock::time_point since) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// The default is tested first because libvterm marks it with a flag beside the colour's kind, so a
// default colour would also pass as indexed or RGB.
int pc_colour(const VTermColor& colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
        return TERMINAL_DEFAULT;
    }
    if (VTERM_COLOR_IS_INDEXED(&colour)) {
        const int index = colour.indexed.idx;
        // Index 9 is 1 plus the bright bit 8: the table gives RED for 1 and the 8 is put back.
        // Indexes from 16 up have no PC number.
        return index < 16 ? kAnsiToPc[index & 7] | (index & 8) : OTHER_COLOUR;
    }
    // Packed as in kPcRgb: red 168, green 0, blue 0 becomes 0xA80000, which is found at 4.
    const unsigned rgb = (unsigned(colour.rgb.red) << 16) | (unsigned(colour.rgb.green) << 8) | colour.rgb.blue;
    for (int value = 0; value < 16; ++value) {
        if (kPcRgb[value] == rgb) return value;
    }
    return OTHER_COLOUR;
}

void append_utf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        // U+2500 takes this branch: 0xE0 | 2, 0x80 | 0x14 and 0x80 | 0 give the bytes E2 94 80.
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The environment of the program: the test's own without kRemoved and the
// names the settings give, then the given settings.
std::vector<std::string> program_environment(const std::vector<std::pair<std::string, std::string>>& settings) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        bool removed = false;
        for (const char* other : kRemoved) removed = removed || name == other;
        // A setting of the session takes the place of the inherited one.
        for (const auto& setting : settings) removed = removed || name == setting.first;
        if (!removed) environment.push_back(text);
    }
    for (const auto& [name, value] : settings) environment.push_back(name + "=" + value);
    return environment;
}

// The pointers borrow the strings' own storage, so texts must outlive the result and stay
// unchanged. The closing null is the end mark execve needs.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// The program under test: the build's pled32, or the one PLED_E2E_PROGRAM
// names (an installed copy).
const char* program_path() {
    const char* other = std::getenv("PLED_E2E_PROGRAM");
    // An empty variable counts as unset.
    return other && *other ? other : PLED32_PATH;
}

std::vector<std::string> program_arguments(const std::vector<std::string>& arguments,
                                           const std::string& program = program_path()) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

}  // namespace

PtySession::PtySession() {
    char pattern[] = "/tmp/pled-e2e-XXXXXX";
    // mkdtemp fills in the pattern in place. If it fails, folder_ stays empty and start() refuses
    // to run.
    if (mkdtemp(pattern)) folder_ = pattern;
}

PtySession::~PtySession() {
    // Only a child not yet reaped is killed: after waitpid its number may belong to another
    // process.
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (vterm_) vterm_free(vterm_);
    if (!folder_.empty()) {
        // With an error code remove_all reports failure without throwing, which a destructor must
        // not do.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

void PtySession::write_file(const std::string& name, const std::string& content) const {
    // Binary mode keeps line ends as given, and the temporary stream closes with the statement, so
    // the file is complete before the program starts.
    std::ofstream(folder_ + "/" + name, std::ios::binary) << content;
}

bool PtySession::start(const std::vector<std::string>& arguments, const RunOptions& options) {
    // A session runs one program at most; a second start is refused even after the first has
    // ended.
    if (folder_.empty() || pid_ > 0) return false;
    columns_ = options.columns;
    rows_ = options.rows;
    answerQueries_ = options.answerQueries;
    keyboardProtocol_ = options.keyboardProtocol;
    holdAnswers_ = options.holdAnswers;
    auto settings = options.environment;
    // With HOME in the session's folder the program does not meet the user's own files there.
    settings.insert(settings.begin(), {{"TERM", options.term}, {"HOME", folder_}});
    std::vector<std::string> environment = program_environment(settings);
    const std::string program = options.program.empty() ? std::string(program_path()) : options.program;
    std::vector<std::string> argv = program_arguments(arguments, program);
    // The pointer arrays are built before the fork, so the child has only to set up its
    // descriptors and call execve.
    std::vector<char*> environmentPointers = pointers(environment);
    std::vector<char*> argvPointers = pointers(argv);

    struct winsize size {};
    size.ws_col = static_cast<unsigned short>(columns_);
    size.ws_row = static_cast<unsigned short>(rows_);
    int slave = -1;
    // The size is given at opening, so the program finds it at its first look and needs no resize.
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) return false;
    tcgetattr(slave, &initialModes_);
    int input[2] = {-1, -1};
    if (options.pipedInput && pipe(input) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
        // A master left open in the program would keep the terminal alive after hang_up() closes
        // the parent's.
        close(master_);
        // login_tty makes the slave the controlling terminal and standard input, output and error.
        // A failed set-up ends with 126, a failed execve with 127.
        if (login_tty(slave) != 0 || chdir(folder_.c_str()) != 0) _exit(126);
        if (options.pipedInput) {
            // This must follow login_tty, which sets standard input too; output and error stay on
            // the terminal.
            if (dup2(input[0], STDIN_FILENO) < 0) _exit(126);
            close(input[0]);
            // While the child held a write end itself, its input would never come to an end.
            close(input[1]);
        }
        execve(program.c_str(), argvPointers.data(), environmentPointers.data());
        _exit(127);
    }
    // The parent's copy would keep the slave open, and pump() would see no hang-up when the
    // program ends.
    close(slave);
    if (options.pipedInput) {
        close(input[0]);
        // The program reads its input to the end before it takes the terminal;
        // one that ends first must not end the test.
        signal(SIGPIPE, SIG_IGN);
        if (pid_ > 0) {
            for (size_t done = 0; done < options.input.size();) {
                const ssize_t written = write(input[1], options.input.data() + done, options.input.size() - done);
                // With SIGPIPE ignored, writing to a program that has ended fails here and the
                // loop stops.
                if (written <= 0) break;
                done += static_cast<size_t>(written);
            }
        }
        close(input[1]);
    }
    if (pid_ < 0) return false;
    // pump() reads until nothing is left and send() must notice a full terminal; on a blocking
    // descriptor both could hang.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

    vterm_ = vterm_new(rows_, columns_);
    vterm_set_utf8(vterm_, 1);
    vterm_output_set_callback(vterm_, &PtySession::answer, this);
    screen_ = vterm_obtain_screen(vterm_);
    // Static because libvterm keeps the pointer to this table and does not copy it.
    static VTermScreenCallbacks callbacks = [] {
        VTermScreenCallbacks c{};
        c.settermprop = [](VTermProp property, VTermValue* value, void* user) {
            return PtySession::set_property(property, value, user);
        };
        return c;
    }();
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    // Without this libvterm has no second buffer and declines the switch, so alternateScreen_
    // would stay false. The reset comes after the callbacks are set, so the first property values
    // pass through them.
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    return true;
}

int PtySession::set_property(int property, void* value, void* user) {
    auto* session = static_cast<PtySession*>(user);
    const auto* v = static_cast<VTermValue*>(value);
    switch (property) {
        case VTERM_PROP_ALTSCREEN: session->alternateScreen_ = v->boolean; break;
        case VTERM_PROP_CURSORVISIBLE: session->cursorVisible_ = v->boolean; break;
        case VTERM_PROP_CURSORSHAPE: session->cursorShape_ = v->number; break;
        default: break;
    }
    // 1 tells libvterm that the property was accepted, also for those not kept here.
    return 1;
}

void PtySession::answer(const char* bytes, size_t length, void* user) {
    // user is the session that start() registered, so the object must stay at its address while
    // the emulator lives.
    static_cast<PtySession*>(user)->send_answer(bytes, length);
}

void PtySession::send_answer(const char* bytes, size_t length) {
    if (master_ < 0 || !answerQueries_) return;
    if (holdAnswers_) {
        heldAnswers_.append(bytes, length);
    } else {
        (void)!write(master_, bytes, length);
    }
}

void PtySession::release_answers() {
    // Cleared before sending: send() may pump, and a new answer would otherwise be appended to
    // heldAnswers_ while it is being read.
    holdAnswers_ = false;
    send(heldAnswers_);
    heldAnswers_.clear();
}

// The keyboard protocol as a terminal that offers it keeps it: a stack of
// flags, pushed with CSI > flags u, popped with CSI < u, told with CSI ? u.
// The answer goes out before the emulator answers what follows the query.
void PtySession::follow_keyboard_protocol(const char* bytes, size_t length) {
    // A sequence may be cut between two reads: a kept "ESC [ > 3" and a following "1u" join here
    // and push 31.
    std::string text = protocolTail_ + std::string(bytes, length);
    protocolTail_.clear();
    size_t at = 0;
    while ((at = text.find("\x1b[", at)) != std::string::npos) {
        size_t end = at + 2;
        while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == ';' ||
                                     text[end] == '?' || text[end] == '<' || text[end] == '>')) {
            ++end;
        }
        if (end == text.size()) {
            protocolTail_ = text.substr(at);
            return;
        }
        const std::string body = text.substr(at + 2, end - at - 2);
        if (text[end] == 'u' && !body.empty()) {
            if (body == "?") {
                const std::string reply = "\x1b[?" + std::to_string(keyboard_flags()) + "u";
                send_answer(reply.data(), reply.size());
            } else if (body[0] == '>') {
                keyboardStack_.push_back(std::atoi(body.c_str() + 1));
            } else if (body[0] == '<' && !keyboardStack_.empty()) {
                // A pop on an empty stack is ignored.
                keyboardStack_.pop_back();
            }
        }
        // The search goes on at the final byte, not behind it: if that byte is an ESC, it may
        // begin the next sequence.
        at = end;
    }
}

void PtySession::send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size() && master_ >= 0) {
        const ssize_t written = write(master_, bytes.data() + done, bytes.size() - done);
        if (written > 0) {
            done += static_cast<size_t>(written);
        } else if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
            // The terminal's input is full. Reading output meanwhile matters, since a program
            // blocked on writing would never get to read its keys.
            pump(5);
        } else {
            return;
        }
    }
}

void PtySession::resize(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    // Emulator, kept size and kernel must agree: the program draws for the kernel's size, while
    // row_text() reads columns_ cells from the emulator. The session must have been started.
    vterm_set_size(vterm_, rows, columns);
    struct winsize size {};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    // The kernel sends SIGWINCH to the terminal's foreground process group.
    ioctl(master_, TIOCSWINSZ, &size);
}

void PtySession::send_signal(int signal) {
    if (pid_ > 0 && !exited_) kill(pid_, signal);
}

void PtySession::reap() {
    // WNOHANG only asks and does not wait. status_ is final once exited_ is set, and the process
    // is not waited for again.
    if (pid_ > 0 && !exited_ && waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
}

void PtySession::hang_up() {
    // Closing the master hangs up the terminal, as a closed terminal window does; afterwards the
    // screen keeps its last state.
    if (master_ >= 0) close(master_);
    master_ = -1;
}

bool PtySession::pump(int timeoutMs) {
    if (master_ < 0) {
        // Nothing more can be read: only the end of the program is waited for.
        reap();
        // The sleep is at most 10 ms, so a long wait still looks for the end often; a timeout of 0
        // does not sleep.
        if (!exited_) usleep(static_cast<useconds_t>(timeoutMs > 10 ? 10000 : timeoutMs * 1000));
        return false;
    }
    struct pollfd wait = {master_, POLLIN, 0};
    const int ready = poll(&wait, 1, timeoutMs);
    bool read_any = false;
    if (ready > 0) {
        char buffer[8192];
        for (;;) {
            const ssize_t count = read(master_, buffer, sizeof buffer);
            if (count <= 0) break;
            output_.append(buffer, static_cast<size_t>(count));
            if (keyboardProtocol_) follow_keyboard_protocol(buffer, static_cast<size_t>(count));
            vterm_input_write(vterm_, buffer, static_cast<size_t>(count));
            read_any = true;
        }
        vterm_screen_flush_damage(screen_);
        // Every end of the program closes the terminal: nothing more comes.
        if (!read_any && (wait.revents & (POLLHUP | POLLERR))) {
            reap();
            // A hung-up terminal makes poll return at once, so without this pause the waits would
            // spin until the process can be reaped.
            if (!exited_) usleep(1000);
        }
    }
    reap();
    return read_any;
}

bool PtySession::wait_until(const std::function<bool()>& condition, int timeoutMs) {
    const auto start = Clock::now();
    for (;;) {
        // The condition is tested before any reading and again after the last pump, so output
        // arriving at the very end still counts. A timeout of 0 makes one test of the state as it
        // is.
        if (condition()) return true;
        const int left = timeoutMs - elapsed_ms(start);
        if (left <= 0) return false;
        pump(left < 20 ? left : 20);
    }
}

bool PtySession::wait_for_text(const std::string& text, int timeoutMs) {
    // Rows are joined with newlines, so text that wraps onto the next row is not found.
    return wait_until([&] { return screen_text().find(text) != std::string::npos; }, timeoutMs);
}

void PtySession::settle(int quietMs, int timeoutMs) {
    const auto start = Clock::now();
    auto lastOutput = Clock::now();
    while (elapsed_ms(start) < timeoutMs && elapsed_ms(lastOutput) < quietMs) {
        // Each output starts the quiet time anew; timeoutMs bounds the whole for a program that
        // never falls silent.
        if (pump(10)) lastOutput = Clock::now();
    }
}

bool PtySession::wait_for_exit(int timeoutMs) {
    const bool ended = wait_until([&] { return exited_; }, timeoutMs);
    // Whatever the program wrote last is still in the terminal.
    while (pump(0)) {
    }
    return ended;
}

// -1 stands for a program still running or ended by a signal, so neither passes for success.
int PtySession::exit_code() const { return exited_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }

int PtySession::exit_signal() const { return exited_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }

ScreenCell PtySession::cell(int column, int row) const {
    // Also the result before start() and for positions outside the screen; an unwritten cell keeps
    // the blank.
    ScreenCell result{" ", TERMINAL_DEFAULT, TERMINAL_DEFAULT, false, false, false};
    if (!screen_) return result;
    VTermScreenCell cell{};
    VTermPos position{row, column};
    if (!vterm_screen_get_cell(screen_, position, &cell)) return result;
    if (cell.chars[0] == static_cast<uint32_t>(-1)) {
        result.text.clear();  // the second half of a wide character: its first cell shows it
    } else if (cell.chars[0]) {
        result.text.clear();
        // A cell holds a character and its combining marks, ended by a zero unless the array is
        // full.
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) append_utf8(result.text, cell.chars[i]);
    }
    result.foreground = pc_colour(cell.fg, true);
    result.background = pc_colour(cell.bg, false);
    // The default colours are excluded because libvterm may hold them as RGB too.
    result.direct = VTERM_COLOR_IS_RGB(&cell.fg) && VTERM_COLOR_IS_RGB(&cell.bg) &&
                    !VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) && !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
    result.bold = cell.attrs.bold;
    result.reverse = cell.attrs.reverse;
    return result;
}

std::string PtySession::row_text(int row) const {
    std::string text;
    // Offsets in the result equal columns only while each cell gives one byte; characters beyond
    // ASCII shift what follows.
    for (int column = 0; column < columns_; ++column) text += cell(column, row).text;
    return text;
}

std::string PtySession::screen_text() const {
    std::string text;
    for (int row = 0; row < rows_; ++row) text += row_text(row) + "\n";
    return text;
}

int PtySession::cursor_column() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position.col;
}

int PtySession::cursor_row() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position.row;
}

struct termios PtySession::current_modes() const {
    struct termios modes {};
    // On Linux the master reports the slave's modes, so this shows what the program has set.
    tcgetattr(master_, &modes);
    return modes;
}

PlainRun run_without_terminal(const std::vector<std::string>& arguments) {
    PlainRun run{"", -1};
    std::vector<std::string> environment = program_environment({{"TERM", "xterm-256color"}});
    std::vector<std::string> argv = program_arguments(arguments);
    std::vector<char*> environmentPointers = pointers(environment);
    std::vector<char*> argvPointers = pointers(argv);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return run;
    const pid_t pid = fork();
    if (pid == 0) {
        // Reading gives end of file at once. Standard error is not redirected and stays the test's
        // own.
        const int input = open("/dev/null", O_RDONLY);
        if (input < 0 || dup2(input, 0) < 0 || dup2(pipeFds[1], 1) < 0) _exit(126);
        close(pipeFds[0]);
        // No controlling terminal either, as under a service manager.
        setsid();
        execve(program_path(), argvPointers.data(), environmentPointers.data());
        _exit(127);
    }
    // With this write end open the read below would never report the end.
    close(pipeFds[1]);
    char buffer[4096];
    for (;;) {
        const ssize_t count = read(pipeFds[0], buffer, sizeof buffer);
        if (count > 0) {
            run.output.append(buffer, static_cast<size_t>(count));
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    close(pipeFds[0]);
    int status = 0;
    // Waiting comes after reading to the end: a program blocked on a full pipe could not exit.
    // Without a normal exit exitCode stays -1.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

}  // namespace pled::e2e
