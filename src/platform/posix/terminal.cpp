// The console of pled32 on a POSIX terminal: raw input read from the terminal
// and decoded here, output drawn through the terminfo description.
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/console.h"
#include "platform/posix/draw.h"
#include "platform/posix/key_reader.h"
#include "platform/posix/keyboard.h"
#include "platform/posix/keys.h"
#include "platform/posix/terminal_output.h"
#include "platform/posix/terminfo.h"
#include "platform/session.h"

namespace pled {
namespace {

// The line console_failure_detail gives.
char failureDetail[160] = "";

constexpr int INPUT = 0;
constexpr int OUTPUT = 1;
constexpr uint8_t START_ATTRIBUTE = 0x07;

// What the signal handlers tell the input loop through the notice pipe.
constexpr char NOTICE_RESIZE = 'w';
constexpr char NOTICE_CONTINUED = 'c';

// Signals that end the program: the terminal is given back first.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int ENDING_SIGNAL_COUNT = sizeof(kEndingSignals) / sizeof(kEndingSignals[0]);

// The open terminal, in plain storage: what the signal handlers read is
// written while they are blocked.
struct Session {
    volatile sig_atomic_t open = 0;       // between console_open and console_close
    volatile sig_atomic_t active = 0;     // the editor has the terminal in its modes
    volatile sig_atomic_t stopped = 0;    // given back for a stop signal, taken again on continuing
    volatile sig_atomic_t suspended = 0;  // given back by console_suspend
    struct termios saved {};
    char resetSequence[512] = {};
    size_t resetLength = 0;
    int noticePipe[2] = {-1, -1};
    struct sigaction previous[ENDING_SIGNAL_COUNT] = {};
    struct sigaction previousResize {};
    struct sigaction previousStop {};
    struct sigaction previousContinue {};
    struct sigaction stopAction {};
    bool stopHandled = false;
    int columns = 0;
    int rows = 0;
};

Session session;

KeyReader reader;
KeyboardFeatures features;
int inputFd = INPUT;        // asked for the Linux console's modifier state
std::string output;         // the bytes of one update
std::string bell;
std::string takeSequence;   // the modes of the editor, sent whenever it takes the terminal


// Whether the character set of the locale the user chose for characters
// (LC_ALL, LC_CTYPE, LANG) is UTF-8. A locale this system does not have is
// judged by its name.
bool locale_is_utf8() {
    if (locale_t chosen = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0))) {
        const char* codeset = nl_langinfo_l(CODESET, chosen);
        const bool utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
        freelocale(chosen);
        return utf8;
    }
    const char* name = nullptr;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        name = std::getenv(variable);
        if (name && *name) break;
    }
    if (!name) return false;
    std::string lower;
    for (const char* p = name; *p; ++p) {
        if (*p != '-') lower += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    }
    return lower.find(".utf8") != std::string::npos;
}

void notify(char notice) {
    if (session.noticePipe[1] >= 0) (void)!write(session.noticePipe[1], &notice, 1);
}

// Writes the reset sequence and gives back the terminal modes. Only
// async-signal-safe calls: it also runs in the signal handlers.
void give_back_terminal(int when) {
    if (!session.active) return;
    session.active = 0;
    write_all(OUTPUT, session.resetSequence, session.resetLength);
    tcsetattr(INPUT, when, &session.saved);
}

void end_by_signal(int signal) {
    const int savedErrno = errno;
    // What the editor keeps of the changes since a save goes out first.
    run_last_write();
    give_back_terminal(TCSANOW);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signal, &standard, nullptr);
    // Delivered with the default action as soon as this handler returns.
    raise(signal);
    errno = savedErrno;
}

// A stop from outside: the terminal is given back, the program stops, and
// when it continues the input loop takes the terminal again.
void stop_by_signal(int) {
    const int savedErrno = errno;
    if (session.active) {
        give_back_terminal(TCSANOW);
        session.stopped = 1;
    }
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(SIGTSTP, &standard, nullptr);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);  // stopped here until SIGCONT
    sigprocmask(SIG_BLOCK, &stop, nullptr);
    sigaction(SIGTSTP, &session.stopAction, nullptr);
    notify(NOTICE_CONTINUED);
    errno = savedErrno;
}

void notice_continue(int) {
    const int savedErrno = errno;
    notify(NOTICE_CONTINUED);
    errno = savedErrno;
}

void notice_resize(int) {
    const int savedErrno = errno;
    notify(NOTICE_RESIZE);
    errno = savedErrno;
}

void install(int signal, void (*handler)(int), bool blockAll, struct sigaction* previous) {
    struct sigaction action {};
    action.sa_handler = handler;
    if (blockAll) {
        sigfillset(&action.sa_mask);
    } else {
        sigemptyset(&action.sa_mask);
    }
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, previous);
}

void install_handlers() {
    for (int i = 0; i < ENDING_SIGNAL_COUNT; ++i) {
        sigaction(kEndingSignals[i], nullptr, &session.previous[i]);
        // A signal the program was started to ignore (nohup) stays ignored.
        if (session.previous[i].sa_handler == SIG_IGN) continue;
        install(kEndingSignals[i], end_by_signal, true, nullptr);
    }
    install(SIGWINCH, notice_resize, false, &session.previousResize);
    install(SIGCONT, notice_continue, false, &session.previousContinue);
    sigaction(SIGTSTP, nullptr, &session.previousStop);
    // Started without job control, the program is not stopped either.
    session.stopHandled = session.previousStop.sa_handler != SIG_IGN;
    if (session.stopHandled) {
        install(SIGTSTP, stop_by_signal, true, nullptr);
        sigaction(SIGTSTP, nullptr, &session.stopAction);
    }
}

void remove_handlers() {
    for (int i = 0; i < ENDING_SIGNAL_COUNT; ++i) sigaction(kEndingSignals[i], &session.previous[i], nullptr);
    sigaction(SIGWINCH, &session.previousResize, nullptr);
    sigaction(SIGCONT, &session.previousContinue, nullptr);
    if (session.stopHandled) sigaction(SIGTSTP, &session.previousStop, nullptr);
}

void block_handled_signals(bool block) {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kEndingSignals) sigaddset(&set, signal);
    sigaddset(&set, SIGWINCH);
    sigaddset(&set, SIGTSTP);
    sigaddset(&set, SIGCONT);
    sigprocmask(block ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

// The size from the terminal, else from LINES and COLUMNS, else from terminfo.
bool terminal_size(int* columns, int* rows) {
    struct winsize size {};
    if ((ioctl(OUTPUT, TIOCGWINSZ, &size) == 0 || ioctl(INPUT, TIOCGWINSZ, &size) == 0) && size.ws_col > 0 &&
        size.ws_row > 0) {
        *columns = size.ws_col;
        *rows = size.ws_row;
        return true;
    }
    const char* envColumns = std::getenv("COLUMNS");
    const char* envRows = std::getenv("LINES");
    int c = envColumns ? std::atoi(envColumns) : 0;
    int r = envRows ? std::atoi(envRows) : 0;
    if (c <= 0) c = terminfo_number("cols");
    if (r <= 0) r = terminfo_number("lines");
    if (c <= 0 || r <= 0) return false;
    *columns = c;
    *rows = r;
    return true;
}

// Every key reaches the editor as it is typed: no line editing, no echo,
// Ctrl-C, Ctrl-Z and Ctrl-S are keys, not signals or flow control.
bool set_raw_mode() {
    struct termios raw = session.saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return tcsetattr(INPUT, TCSANOW, &raw) == 0;
}

bool append_reset(const std::string& text) {
    if (session.resetLength + text.size() > sizeof(session.resetSequence)) return false;
    std::memcpy(session.resetSequence + session.resetLength, text.data(), text.size());
    session.resetLength += text.size();
    return true;
}

// The sequences that put the terminal into the editor's modes (the
// alternate screen, no automatic margins), and the reset sequence that
// undoes them at every end: blank screen with the cursor at the top-left
// corner, the terminal's own cursor, its keyboard, automatic margins and
// main screen back. The keyboard's modes belong to the alternate screen.
bool build_mode_sequences() {
    const bool margins = terminfo_flag("am") && !terminfo_string("rmam").empty();
    takeSequence = terminfo_string("smcup");
    if (margins) takeSequence += terminfo_string("rmam");

    // CAN ends a sequence that a signal may have cut in half.
    std::string reset = "\x18";
    reset += terminfo_string("sgr0");
    reset += terminfo_string("clear");
    if (draw_uses_shape_command()) reset += terminfo_format(terminfo_string("Ss"), 0);
    reset += terminfo_string("cnorm");
    if (margins) reset += terminfo_string("smam");
    reset += keyboard_off_sequence(features);
    reset += terminfo_string("rmcup");
    // The reset in force stays until the new one is complete.
    if (reset.size() > sizeof(session.resetSequence)) return false;
    session.resetLength = 0;
    return append_reset(reset);
}

// The answers to the keyboard queries are taken before the first key is
// read, when the first panel is on the screen, and the features they offer
// are turned on; the reset undoes them from then on.
void take_keyboard() {
    if (!features.answersDue || !session.active) return;
    if (!take_keyboard_answers(INPUT, reader, features)) return;
    block_handled_signals(true);
    bool ready = false;
    try {
        ready = build_mode_sequences();
    } catch (const std::bad_alloc&) {
        ready = false;
    }
    if (ready) {
        enable_keyboard(INPUT, OUTPUT, reader, features);
        key_reader_setup(reader, keyboard_reader_setup(features, &inputFd));
    } else {
        // Without a reset that undoes them, the features stay off.
        features.keyboardProtocol = features.modifiedKeys = false;
        try {
            build_mode_sequences();
        } catch (const std::bad_alloc&) {
        }
    }
    block_handled_signals(false);
}

// The detail of a display type that cannot be used: what TERM says, and
// what to try. The value is shown with its control bytes as '?', so that it
// cannot act on the terminal it is shown on.
void note_terminal_type(const char* type) {
    char shown[65];
    size_t length = 0;
    for (const char* at = type; at && *at && length < sizeof shown - 1; ++at) {
        const unsigned char byte = static_cast<unsigned char>(*at);
        shown[length++] = byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '?';
    }
    shown[length] = '\0';
    if (!type || !*type) {
        std::snprintf(failureDetail, sizeof failureDetail, "TERM is not set: try TERM=xterm-256color");
    } else if (!terminfo_loaded()) {
        std::snprintf(failureDetail, sizeof failureDetail,
                      "TERM=%s is not in the terminfo database: try TERM=xterm-256color", shown);
    } else {
        std::snprintf(failureDetail, sizeof failureDetail, "TERM=%s cannot place the cursor: try TERM=xterm-256color",
                      shown);
    }
}

bool open_notice_pipe() {
    if (pipe(session.noticePipe) != 0) return false;
    for (int fd : session.noticePipe) {
        fcntl(fd, F_SETFD, FD_CLOEXEC);
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    return true;
}

void close_notice_pipe() {
    for (int& fd : session.noticePipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

void release_output() {
    std::string().swap(output);
    std::string().swap(bell);
    std::string().swap(takeSequence);
}

void flush_output() {
    if (!session.active) return;
    try {
        output.clear();
        draw_update(output);
    } catch (const std::bad_alloc&) {
        // Part of the update may be lost: the next one draws every cell.
        draw_forget_screen();
        return;
    }
    // A stop waits until the update is out, so that the terminal given back
    // never gets the rest of a sequence.
    sigset_t stop;
    sigset_t before;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_BLOCK, &stop, &before);
    write_all(OUTPUT, output.data(), output.size());
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

// Puts the terminal into the editor's modes again (after a stop or a
// suspension); the modes to give back are the ones it has now.
bool take_terminal() {
    struct termios now {};
    if (tcgetattr(INPUT, &now) == 0) session.saved = now;
    if (!set_raw_mode()) return false;
    write_all(OUTPUT, takeSequence.data(), takeSequence.size());
    const std::string keyboard = keyboard_on_sequence(features);
    write_all(OUTPUT, keyboard.data(), keyboard.size());
    session.active = 1;
    draw_forget_screen();
    return true;
}

// Reads what the terminal has sent into the reader. False when the
// terminal is gone (end of input or a read error).
bool read_input() {
    for (;;) {
        uint8_t bytes[4096];
        size_t room = key_reader_room(reader);
        if (room == 0) return true;
        if (room > sizeof bytes) room = sizeof bytes;
        const ssize_t count = read(INPUT, bytes, room);
        if (count > 0) {
            key_reader_feed(reader, bytes, static_cast<size_t>(count), monotonic_ms());
            return true;
        }
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && errno == EAGAIN) return true;
        return false;
    }
}

[[noreturn]] void terminal_lost() {
    // The same end as a hangup: the last write, the terminal given back, the
    // program ended by SIGHUP.
    run_last_write();
    give_back_terminal(TCSANOW);
    signal(SIGHUP, SIG_DFL);
    raise(SIGHUP);
    _exit(129);
}

struct Notices {
    bool resized;
    bool continued;
};

Notices take_notices() {
    Notices notices{false, false};
    char bytes[16];
    ssize_t count;
    while ((count = read(session.noticePipe[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < count; ++i) {
            if (bytes[i] == NOTICE_RESIZE) notices.resized = true;
            if (bytes[i] == NOTICE_CONTINUED) notices.continued = true;
        }
    }
    return notices;
}

// Follows the terminal's size; true when it changed.
bool follow_size() {
    int columns = 0;
    int rows = 0;
    if (!terminal_size(&columns, &rows)) return false;
    if (columns == session.columns && rows == session.rows) return false;
    if (!draw_resize(columns, rows)) return false;
    session.columns = columns;
    session.rows = rows;
    return true;
}

// After a stop: the terminal is taken again once the program is back in
// the foreground. True when the whole panel is to be drawn again.
bool continue_after_stop() {
    if (!session.stopped) {
        // Stopped without notice: what the terminal shows is not known.
        if (!session.active) return false;
        draw_forget_screen();
        return true;
    }
    // In the background the terminal is not the editor's yet; the next
    // continue tells when it is.
    if (tcgetpgrp(INPUT) != getpgrp()) return false;
    block_handled_signals(true);
    const bool taken = take_terminal();
    if (taken) session.stopped = 0;
    block_handled_signals(false);
    return taken;
}

InputEvent resize_event() {
    InputEvent event{};
    event.kind = EVENT_RESIZE;
    event.columns = session.columns;
    event.rows = session.rows;
    return event;
}

}  // namespace

void write_all(int fd, const char* data, size_t length) {
    while (length > 0) {
        const ssize_t written = write(fd, data, length);
        if (written > 0) {
            data += written;
            length -= static_cast<size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && errno == EAGAIN) {
            struct pollfd wait = {fd, POLLOUT, 0};
            poll(&wait, 1, 100);
        } else {
            return;  // the terminal is gone: nothing more can be shown
        }
    }
}

// The terminal is taken in steps that each give back what the earlier ones
// took when they fail; memory that runs out anywhere leaves the terminal as
// it was and is told apart from a terminal that cannot be used.
ConsoleFailure console_open(ConsoleInfo& info) {
    failureDetail[0] = '\0';
    if (session.open) return CONSOLE_OPENED;
    if (!isatty(INPUT) || !isatty(OUTPUT)) return CONSOLE_NO_TERMINAL;
    const char* type = std::getenv("TERM");
    if (!type || !*type || terminfo_load(type, OUTPUT) != TERMINFO_LOADED) {
        note_terminal_type(type);
        return CONSOLE_TYPE_UNKNOWN;
    }
    ColourDepth depth = DEPTH_NONE;
    try {
        // A terminal that cannot address the cursor cannot show a panel.
        if (terminfo_string("cup").empty() || terminfo_string("clear").empty()) {
            note_terminal_type(type);
            terminfo_unload();
            return CONSOLE_TYPE_UNSUPPORTED;
        }
        depth = choose_colour_depth(
            std::getenv("NO_COLOR"), std::getenv("COLORTERM"),
            terminfo_string("setaf").empty() || terminfo_string("setab").empty() ? -1 : terminfo_number("colors"),
            terminfo_flag("RGB"));
    } catch (const std::bad_alloc&) {
        terminfo_unload();
        return CONSOLE_OUT_OF_MEMORY;
    }
    // Signals wait until the terminal is fully in the editor's hands, and
    // its reset is known.
    block_handled_signals(true);
    if (tcgetattr(INPUT, &session.saved) != 0 || !set_raw_mode()) {
        block_handled_signals(false);
        terminfo_unload();
        return CONSOLE_MODE_REFUSED;
    }
    int columns = 0;
    int rows = 0;
    ConsoleFailure failure = CONSOLE_OPENED;
    std::string keyboard;
    if (!terminal_size(&columns, &rows) || !open_notice_pipe()) {
        failure = CONSOLE_SETUP_FAILED;
    } else if (!draw_open(columns, rows, depth)) {
        failure = CONSOLE_OUT_OF_MEMORY;
    } else {
        key_reader_start(reader, KeyReaderSetup{});
        try {
            // The answers travel while the files are read; the first key takes them.
            features = ask_keyboard(INPUT, OUTPUT, reader, type);
            bell = terminfo_string("bel");
            if (bell.empty()) bell = '\a';
            // Bracketed paste needs no answer: a paste made during the load is no keys.
            keyboard = keyboard_on_sequence(features);
            if (!build_mode_sequences()) failure = CONSOLE_SETUP_FAILED;
        } catch (const std::bad_alloc&) {
            failure = CONSOLE_OUT_OF_MEMORY;
        }
    }
    if (failure) {
        // Answers on their way would reach the shell as typed text.
        if (features.answersDue) take_keyboard_answers(INPUT, reader, features);
        features = KeyboardFeatures{};
        release_output();
        close_notice_pipe();
        draw_close();
        tcsetattr(INPUT, TCSAFLUSH, &session.saved);
        block_handled_signals(false);
        terminfo_unload();
        return failure;
    }
    session.columns = columns;
    session.rows = rows;
    session.open = 1;
    session.active = 1;
    session.stopped = 0;
    session.suspended = 0;
    write_all(OUTPUT, takeSequence.data(), takeSequence.size());
    write_all(OUTPUT, keyboard.data(), keyboard.size());
    key_reader_setup(reader, keyboard_reader_setup(features, &inputFd));
    install_handlers();
    // A resize between reading the size and installing the handler is seen
    // at the first read.
    notify(NOTICE_RESIZE);
    block_handled_signals(false);
    flush_output();

    info.columns = columns;
    info.rows = rows;
    info.startAttribute = START_ATTRIBUTE;
    info.monochrome = depth == DEPTH_NONE;
    info.charset = locale_is_utf8() ? CHARSET_UTF8 : CHARSET_CODE_PAGE;
    return CONSOLE_OPENED;
}

const char* console_failure_detail() { return failureDetail; }

void console_write(int column, int row, const char* chars, int length, uint8_t attribute) {
    draw_cells(column, row, chars, length, attribute);
}

void console_write_shaped(int column, int row, const char* chars, const uint8_t* shapes, int length,
                          uint8_t attribute) {
    draw_shaped(column, row, chars, shapes, length, attribute);
}

void console_place_cursor(int column, int row, int sizePercent) {
    draw_place_cursor(column, row, sizePercent >= 50);
}

void console_clear(uint8_t attribute) {
    // The attribute of the start is the terminal's own colours, so the screen
    // the editor leaves looks as the user had it.
    draw_clear(attribute == START_ATTRIBUTE ? TERMINAL_COLOURS : attribute);
}

void console_set_palette(const uint32_t rgb[16]) { draw_set_palette(rgb); }

void console_flush() { flush_output(); }

void console_close() {
    if (!session.open) return;
    // Answers still on their way would reach the shell as typed text.
    if (session.active) take_keyboard_answers(INPUT, reader, features);
    block_handled_signals(true);
    give_back_terminal(TCSAFLUSH);
    remove_handlers();
    close_notice_pipe();
    release_output();
    draw_close();
    terminfo_unload();
    key_reader_start(reader, KeyReaderSetup{});
    session.open = 0;
    session.stopped = 0;
    session.suspended = 0;
    block_handled_signals(false);
}

void console_suspend() {
    if (!session.active) return;
    take_keyboard();
    block_handled_signals(true);
    give_back_terminal(TCSADRAIN);
    session.suspended = 1;
    block_handled_signals(false);
}

void console_resume() {
    if (!session.suspended) return;
    block_handled_signals(true);
    if (take_terminal()) session.suspended = 0;
    block_handled_signals(false);
    // The size may have changed while the terminal was away.
    notify(NOTICE_RESIZE);
}

void console_beep() {
    if (session.active) write_all(OUTPUT, bell.data(), bell.size());
}

InputEvent console_read_event() {
    InputEvent event{};
    if (!session.open || session.suspended) return event;
    flush_output();
    for (;;) {
        int timeout = -1;
        // The editor's work between keys runs when it is due, also while keys
        // keep coming.
        run_idle_work_if_due(monotonic_ms());
        if (session.active) {
            take_keyboard();
            const int64_t now = monotonic_ms();
            const ReadStep step = key_reader_next(reader, now, &event);
            if (step.ready) return event;
            if (step.wakeAt >= 0) timeout = step.wakeAt > now ? static_cast<int>(step.wakeAt - now) : 0;
        }
        const int idle = idle_work_wait(monotonic_ms());
        if (idle >= 0 && (timeout < 0 || idle < timeout)) timeout = idle;
        // While the terminal is given back for a stop, only the notices count.
        struct pollfd wait[2] = {{session.active ? INPUT : -1, POLLIN, 0}, {session.noticePipe[0], POLLIN, 0}};
        const int ready = poll(wait, 2, timeout);
        if (ready < 0) {
            if (errno == EINTR) continue;
            terminal_lost();
        }
        if (wait[1].revents & POLLIN) {
            const Notices notices = take_notices();
            bool redraw = notices.continued && continue_after_stop();
            if ((notices.resized || redraw) && session.active && follow_size()) redraw = true;
            if (redraw) return resize_event();
        }
        if (!session.active) continue;
        if (wait[0].revents & POLLNVAL) terminal_lost();
        if (wait[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            if (!read_input()) terminal_lost();
        }
    }
}

char console_key_character(uint16_t virtualKey) { return us_key_character(virtualKey); }

}  // namespace pled
