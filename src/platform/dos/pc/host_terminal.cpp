// The PC of the pled16 program on the host: the terminal is its screen and
// keyboard. The video memory of page 0 is mirrored to the terminal (the
// cells that changed, the code page 437 glyphs, the sixteen colours, the
// cursor's place and shape); the terminal's keys, decoded as the editor
// decodes them, become BIOS key words; the speaker is the terminal's bell;
// the command processor is /bin/sh, with the word of a mark handed to it as
// a positional parameter. While the PC shows its screen, what the program
// writes to standard output or error is kept and written after it.
#include "platform/dos/pc/host.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/dos/pc/host_keys.h"
#include "platform/dos/pc/machine.h"
#include "platform/posix/glyphs.h"
#include "platform/posix/key_reader.h"
#include "platform/posix/shell_text.h"

extern char** environ;

namespace pled::pc {
namespace {

struct Terminal {
    int fd = -1;
    bool raw = false;
    termios saved{};
    bool shown = false;           // the alternate screen shows the PC's
    std::vector<uint16_t> cells;  // what the terminal shows, character and attribute; 0xFFFF unknown
    int rows = 0;
    int columns = 0;
    int cursorRow = -1;
    int cursorColumn = -1;
    int cursorStyle = -1;
    bool cursorVisible = false;
    KeyReader reader;
    Utf8Typing typing;
    // Keys the terminal sent faster than the BIOS's buffer of 15 takes them
    // (a paste, keys held down): they wait here, in their order.
    std::deque<BiosKey> waiting;
    bool enhanced = true;
    // Standard output and error while the screen is shown.
    int keptOutput = -1;
    int savedOutput = -1;
    int savedError = -1;
};
Terminal terminal;

const char kLeave[] = "\x1b[0m\x1b[?25h\x1b[0 q\x1b[?1049l";

int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void write_all(int fd, const char* bytes, size_t length) {
    while (length > 0) {
        const ssize_t written = write(fd, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes += written;
        length -= static_cast<size_t>(written);
    }
}

void raw_mode() {
    if (terminal.raw) return;
    termios mode = terminal.saved;
    mode.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    mode.c_cflag |= CS8;
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    tcsetattr(terminal.fd, TCSANOW, &mode);
    terminal.raw = true;
}

void cooked_mode() {
    if (!terminal.raw) return;
    tcsetattr(terminal.fd, TCSANOW, &terminal.saved);
    terminal.raw = false;
}

// Standard output and error that are this terminal are kept while the PC's
// screen is shown, so that nothing written to them lands on it.
void keep_output() {
    if (terminal.keptOutput >= 0) return;
    const bool outputHere = isatty(1);
    const bool errorHere = isatty(2);
    if (!outputHere && !errorHere) return;
    char name[] = "/tmp/pled16-output-XXXXXX";
    const int kept = mkstemp(name);
    if (kept < 0) return;
    unlink(name);
    std::fflush(stdout);
    std::fflush(stderr);
    terminal.keptOutput = kept;
    if (outputHere) {
        terminal.savedOutput = dup(1);
        dup2(kept, 1);
    }
    if (errorHere) {
        terminal.savedError = dup(2);
        dup2(kept, 2);
    }
}

void give_back_output() {
    if (terminal.keptOutput < 0) return;
    std::fflush(stdout);
    std::fflush(stderr);
    if (terminal.savedOutput >= 0) {
        dup2(terminal.savedOutput, 1);
        close(terminal.savedOutput);
    }
    if (terminal.savedError >= 0) {
        dup2(terminal.savedError, 2);
        close(terminal.savedError);
    }
    terminal.savedOutput = terminal.savedError = -1;
    char block[4096];
    lseek(terminal.keptOutput, 0, SEEK_SET);
    for (;;) {
        const ssize_t got = read(terminal.keptOutput, block, sizeof block);
        if (got <= 0) break;
        write_all(1, block, static_cast<size_t>(got));
    }
    close(terminal.keptOutput);
    terminal.keptOutput = -1;
}

void give_back_screen() {
    if (terminal.shown) {
        write_all(terminal.fd, kLeave, sizeof kLeave - 1);
        terminal.shown = false;
    }
    cooked_mode();
    give_back_output();
}

void on_signal(int number) {
    if (terminal.shown) write_all(terminal.fd, kLeave, sizeof kLeave - 1);
    if (terminal.raw) tcsetattr(terminal.fd, TCSANOW, &terminal.saved);
    _exit(128 + number);
}

// ---- the screen ----

constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // PC colour order to the terminal's

void append_colours(std::string& out, uint8_t attribute, bool monochrome) {
    char text[64];
    if (monochrome) {
        const int foreground = attribute & 0x07;
        const int background = (attribute >> 4) & 0x07;
        const bool bright = attribute & 0x08;
        if (foreground == 0 && background == 7) {
            std::snprintf(text, sizeof text, "\x1b[0;%d;47m", bright ? 90 : 30);
        } else if (foreground == 0) {
            std::snprintf(text, sizeof text, "\x1b[0;30;40m");
        } else {
            std::snprintf(text, sizeof text, "\x1b[0;%s%d;40m", foreground == 1 ? "4;" : "", bright ? 97 : 37);
        }
    } else {
        const int foreground = attribute & 0x0F;
        const int background = (attribute >> 4) & 0x0F;
        std::snprintf(text, sizeof text, "\x1b[0;%d;%dm", (foreground < 8 ? 30 : 90) + kAnsiOf[foreground & 7],
                      (background < 8 ? 40 : 100) + kAnsiOf[background & 7]);
    }
    out += text;
}

// The cursor's shape as the terminal draws it: a block for a cursor of half
// the character's height or more, a bar underneath for a smaller one. The
// BIOS scales a shape within 8 lines to a taller font.
int cursor_style(uint16_t shape, bool* visible) {
    const int start = (shape >> 8) & 0x1F;
    const int end = shape & 0x1F;
    *visible = !(shape & 0x2000) && start <= end;
    const int height = end < 8 ? 8 : 16;
    return (end - start + 1) * 2 >= height ? 2 : 4;
}

void show_screen() {
    if (terminal.fd < 0) return;
    raw_mode();
    std::string out;
    if (!terminal.shown) {
        keep_output();
        out += "\x1b[?1049h\x1b[0m\x1b[2J";
        terminal.shown = true;
        terminal.rows = 0;
    }
    winsize size{};
    int hostRows = 24;
    int hostColumns = 80;
    if (ioctl(terminal.fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        hostRows = size.ws_row;
        hostColumns = size.ws_col;
    }
    const int screenColumns = screen_columns();
    const int rows = std::min(screen_rows(), hostRows);
    const int columns = std::min(screenColumns, hostColumns);
    if (rows != terminal.rows || columns != terminal.columns) {
        terminal.rows = rows;
        terminal.columns = columns;
        terminal.cells.assign(static_cast<size_t>(rows * columns), 0xFFFF);
        out += "\x1b[0m\x1b[2J";
        terminal.cursorRow = -1;
    }
    const bool monochrome = video_mode() == 7;
    const uint8_t* cells = screen_cells();
    out += "\x1b[?25l";
    int attribute = -1;
    int atRow = -1;
    int atColumn = -1;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const uint8_t* cell = cells + (row * screenColumns + column) * 2;
            const uint16_t value = static_cast<uint16_t>(cell[0] | (cell[1] << 8));
            uint16_t& shown = terminal.cells[static_cast<size_t>(row * columns + column)];
            if (shown == value) continue;
            shown = value;
            if (row != atRow || column != atColumn) {
                char move[32];
                std::snprintf(move, sizeof move, "\x1b[%d;%dH", row + 1, column + 1);
                out += move;
            }
            if (cell[1] != attribute) {
                append_colours(out, cell[1], monochrome);
                attribute = cell[1];
            }
            const GlyphBytes& glyph = cell_glyph_utf8(cell[0]);
            out.append(glyph.bytes, static_cast<size_t>(glyph.length));
            atRow = row;
            atColumn = column + 1;
        }
    }
    out += "\x1b[0m";
    bool visible = false;
    const int style = cursor_style(cursor_shape(), &visible);
    if (style != terminal.cursorStyle) {
        out += style == 2 ? "\x1b[2 q" : "\x1b[4 q";
        terminal.cursorStyle = style;
    }
    const int row = std::min(cursor_row(), rows - 1);
    const int column = std::min(cursor_column(), columns - 1);
    char place[32];
    std::snprintf(place, sizeof place, "\x1b[%d;%dH", row + 1, column + 1);
    out += place;
    if (visible) out += "\x1b[?25h";
    write_all(terminal.fd, out.data(), out.size());
}

// ---- the keyboard ----

// The terminal went away: the program ends as by a hangup.
void lost_terminal() {
    give_back_screen();
    _exit(128 + SIGHUP);
}

// The keys waiting go into the BIOS's buffer while it has room.
void hand_keys_over() {
    while (!terminal.waiting.empty()) {
        const BiosKey key = terminal.waiting.front();
        if (key.ctrlBreak) {
            press_ctrl_break();
        } else if (!type_key(key.word, key.shift)) {
            return;
        }
        terminal.waiting.pop_front();
    }
}

void take_event(const InputEvent& event) {
    const BiosKey key = bios_key_of(event, terminal.enhanced, terminal.typing);
    if (key.valid || key.ctrlBreak) terminal.waiting.push_back(key);
}

void take_events(int64_t now) {
    for (;;) {
        InputEvent event{};
        const ReadStep step = key_reader_next(terminal.reader, now, &event);
        if (!step.ready) break;
        take_event(event);
    }
    hand_keys_over();
}

// Reads what the terminal sent within `wait` milliseconds (-1: until it sends).
void read_terminal(int wait) {
    pollfd watch{terminal.fd, POLLIN, 0};
    const int ready = poll(&watch, 1, wait);
    if (ready < 0 && errno != EINTR) lost_terminal();
    if (ready > 0) {
        uint8_t bytes[1024];
        const size_t room = std::min(sizeof bytes, key_reader_room(terminal.reader));
        const ssize_t got = read(terminal.fd, bytes, room);
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) lost_terminal();
        if (got > 0) key_reader_feed(terminal.reader, bytes, static_cast<size_t>(got), now_ms());
    }
    take_events(now_ms());
}

bool wait_for_key() {
    raw_mode();
    hand_keys_over();
    while (keys_waiting() == 0) {
        InputEvent event{};
        const ReadStep step = key_reader_next(terminal.reader, now_ms(), &event);
        if (step.ready) {
            take_event(event);
            hand_keys_over();
            continue;
        }
        const int wait = step.wakeAt < 0 ? -1 : static_cast<int>(std::max<int64_t>(0, step.wakeAt - now_ms()));
        read_terminal(wait);
    }
    return true;
}

void poll_keys() {
    raw_mode();
    read_terminal(0);
}

void write_console(const char* text, size_t length) {
    // While the PC's screen is shown, written after it is given back.
    write_all(terminal.shown && terminal.keptOutput >= 0 ? terminal.keptOutput : 1, text, length);
}

void speaker_on() {
    if (terminal.fd >= 0) write_all(terminal.fd, "\a", 1);
}

// COMMAND.COM /C: CLS clears the terminal; any other command runs in
// /bin/sh, the word of each mark a positional parameter of it.
int run_command(const char* text, const char* mark, const char* word) {
    give_back_screen();
    std::string command = text;
    while (!command.empty() && command.back() == ' ') command.pop_back();
    std::string upper;
    for (char c : command) upper.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
    if (upper == "CLS") {
        if (terminal.fd >= 0) write_all(terminal.fd, "\x1b[H\x1b[2J", 7);
        return 0;
    }
    std::vector<std::string> arguments;
    if (!shell_arguments(command.c_str(), mark, word ? word : "", arguments)) return -1;
    std::vector<char*> argv;
    static char shell[] = "sh";
    argv.push_back(shell);
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, "/bin/sh", nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

void terminate(int code) {
    give_back_screen();
    _exit(code);
}

void at_exit() { give_back_screen(); }

// ---- the machine ----

bool read_machine(const char* text, Machine* machine) {
    std::string words = text ? text : "";
    size_t at = 0;
    while (at < words.size()) {
        size_t end = words.find(',', at);
        if (end == std::string::npos) end = words.size();
        const std::string word = words.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        if (word == "vga") {
            machine->adapter = ADAPTER_VGA;
        } else if (word == "ega") {
            machine->adapter = ADAPTER_EGA;
        } else if (word == "cga") {
            machine->adapter = ADAPTER_CGA;
        } else if (word == "mda" || word == "mono") {
            machine->adapter = ADAPTER_MDA;
        } else if (word == "25" || word == "43" || word == "50") {
            machine->rows = std::atoi(word.c_str());
        } else if (word.rfind("mode=", 0) == 0) {
            machine->mode = static_cast<uint8_t>(std::strtoul(word.c_str() + 5, nullptr, 16));
        } else if (word == "fixed") {
            machine->modeFixed = true;
        } else if (word == "xt") {
            machine->enhancedKeyboard = false;
        } else if (word == "break") {
            machine->breakChecking = true;
        } else if (word.rfind("memory=", 0) == 0) {
            machine->programMemory = static_cast<uint32_t>(std::strtoul(word.c_str() + 7, nullptr, 10)) * 1024;
        } else {
            std::fprintf(stderr, "pled16: PLED16_PC: unknown word '%s'\n", word.c_str());
            return false;
        }
    }
    return true;
}

bool is_folder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The reference texts: installed beside the program, else the source's.
std::string reference_folder() {
    char program[4096];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length > 0) {
        std::string folder(program, static_cast<size_t>(length));
        folder = folder.substr(0, folder.rfind('/'));
        std::string rest = PLED_DATA_FROM_PROGRAM;
        while (rest.rfind("../", 0) == 0 && folder.rfind('/') != std::string::npos) {
            folder = folder.substr(0, folder.rfind('/'));
            rest = rest.substr(3);
        }
        const std::string installed = folder + "/" + rest;
        if (is_folder(installed)) return installed;
    }
    return PLED_REF_DIR;
}

std::string working_folder() {
    char here[4096];
    return getcwd(here, sizeof here) ? std::string(here) : std::string("/");
}

// An argument that names an existing host file or folder: its DOS name,
// relative where it lies in the current folder.
std::string dos_argument(const std::string& argument, const std::string& here, const std::string& hereDos) {
    if (argument.empty() || argument[0] == '-' || argument[0] == '+') return argument;
    struct stat info {};
    if (stat(argument.c_str(), &info) != 0) return argument;
    std::string host = argument[0] == '/' ? argument : here + "/" + argument;
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    // "." and ".." in the host path are taken as DOS takes them.
    char resolved[4096];
    if (!realpath(host.c_str(), resolved)) return argument;
    const std::string dos = dos_path_of(resolved);
    if (dos.empty()) return argument;
    if (!hereDos.empty() && dos.size() > hereDos.size() + 1 && dos.compare(0, hereDos.size(), hereDos) == 0 &&
        dos[hereDos.size()] == '\\') {
        return dos.substr(hereDos.size() + 1);
    }
    if (dos == hereDos) return ".";
    return dos;
}

}  // namespace

// Unless PLED16_PC says otherwise, an EGA or VGA starts with as many of its
// text rows as the terminal shows.
int rows_for(int terminalRows, Adapter adapter) {
    if (terminalRows >= 50 && adapter == ADAPTER_VGA) return 50;
    if (terminalRows >= 43 && adapter >= ADAPTER_EGA) return 43;
    return 25;
}

bool power_on_for_program(int argc, char** argv, std::vector<std::string>* arguments) {
    Machine machine;
    machine.rows = 0;
    if (!read_machine(std::getenv("PLED16_PC"), &machine)) return false;
    terminal.fd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (terminal.fd < 0 || tcgetattr(terminal.fd, &terminal.saved) != 0) {
        std::fprintf(stderr, "pled16: a terminal is needed for the screen and the keyboard of the PC\n");
        return false;
    }
    if (machine.rows == 0) {
        winsize size{};
        const int terminalRows = ioctl(terminal.fd, TIOCGWINSZ, &size) == 0 ? size.ws_row : 25;
        machine.rows = rows_for(terminalRows, machine.adapter);
    }
    terminal.enhanced = machine.enhancedKeyboard;
    KeyReaderSetup setup;
    key_reader_start(terminal.reader, setup);
    machine.host.wait_for_key = wait_for_key;
    machine.host.poll_keys = poll_keys;
    machine.host.show_screen = show_screen;
    machine.host.write_console = write_console;
    machine.host.speaker_on = speaker_on;
    machine.host.run_command = run_command;
    machine.host.terminate = terminate;
    power_on(machine);
    std::atexit(at_exit);
    for (int number : {SIGTERM, SIGHUP, SIGQUIT}) signal(number, on_signal);

    mount_drive('C', "/");
    mount_folder("C:\\PLED-REF", reference_folder());
    std::vector<std::string> environment = {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\", "PROMPT=$P$G"};
    if (const char* home = std::getenv("HOME"); home && is_folder(home)) {
        mount_drive('H', home);
        environment.push_back("USERPROFILE=H:\\");
    }
    set_environment(environment);
    // The current folder is the host's, by its DOS names; one DOS cannot
    // name (too deep) is a drive of its own.
    const std::string here = working_folder();
    std::string hereDos = dos_path_of(here);
    if (hereDos.empty() || hereDos.size() - 2 > 64) {
        mount_drive('D', here);
        set_current_drive('D');
        hereDos = "D:\\";
    } else {
        set_current_drive(hereDos[0]);
        set_current_directory(hereDos[0], hereDos.substr(2));
    }
    const std::string hereFolder = hereDos.size() == 3 ? hereDos.substr(0, 2) : hereDos;
    arguments->clear();
    arguments->push_back("PLED16");
    for (int i = 1; i < argc; ++i) arguments->push_back(dos_argument(argv[i], here, hereFolder));
    return true;
}

}  // namespace pled::pc
