/*
 * Switches on a PC inside the test process, starts the editor on it and carries out keys until the
 * keyboard buffer is empty. The constructor clears the shared record, sets the host callbacks,
 * mounts the drives, stores the typed-ahead keys and then starts the program. Typing, commands and
 * single keys all pass through `key` to `run_keys`, which steps the editor and notes its exit
 * code. The callbacks, the machine and the editor's state are shared by the whole process, so only
 * one driver may live at a time.
 */
#include "dos/dos_driver.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/startup.h"
#include "core/messages.h"
#include "platform/dos/heap.h"
#include "platform/dos/pc/host_keys.h"
#include "platform/files.h"
#include "platform/posix/keys.h"

namespace pled::test {
namespace {

namespace fs = std::filesystem;

// The callbacks get no driver passed to them, so they record here. A new driver resets it all,
// including `commandResult`, which a test must therefore set after making the driver.
struct Seen {
    int waited = 0;
    std::string console;
    std::vector<RunCommand> commands;
    int commandResult = 0;
    int bells = 0;
};
Seen seen;
std::vector<std::pair<char, std::string>> drivesToMount;

// Answers at once that no key came, since nobody sits at the keyboard; the count lets a test see
// that the editor waited.
bool no_key_comes() {
    ++seen.waited;
    return false;
}
void write_console(const char* text, size_t length) { seen.console.append(text, length); }
void bell() { ++seen.bells; }
int run_command(const char* text, const char* mark, const char* word) {
    // A null mark or word is stored as an empty string, because a std::string cannot be built from
    // a null pointer.
    seen.commands.push_back(RunCommand{text, mark ? mark : "", word ? word : ""});
    return seen.commandResult;
}
void terminated(int) {}

// The editor's own work counts against the heap; the test's does not.
struct Counted {
    Counted() { heap_counting(true); }
    ~Counted() { heap_counting(false); }
};

}  // namespace

DosFolder::DosFolder() {
    std::string pattern = (fs::temp_directory_path() / "pled16-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer.
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a temporary folder";
    path_ = pattern;
}

DosFolder::~DosFolder() {
    std::error_code ignored;
    // A test may have taken rights from the folder, which would stop its removal. The error code
    // keeps both calls from throwing out of the destructor.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

void DosFolder::write(const std::string& name, std::string_view content) const {
    std::ofstream out(fs::path(path_) / name, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string DosFolder::read(const std::string& name) const {
    std::ifstream in(fs::path(path_) / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool DosFolder::exists(const std::string& name) const { return fs::exists(fs::path(path_) / name); }

void mount_at_next_start(char drive, const std::string& hostFolder) { drivesToMount.emplace_back(drive, hostFolder); }

TypedKey typed_key(char character) {
    const auto byte = static_cast<uint8_t>(character);
    const KeyDecoding decoding = decode_key(&byte, 1, true);
    pc::Utf8Typing typing;
    const pc::BiosKey key = pc::bios_key_of(decoding.event, true, typing);
    return TypedKey{key.word, key.shift};
}

DosDriver::DosDriver(const DosFolder& folder, std::vector<std::string> args, pc::Machine machine,
                     const std::vector<TypedKey>& typedAhead) {
    seen = Seen{};
    machine.host.wait_for_key = no_key_comes;
    machine.host.write_console = write_console;
    machine.host.speaker_on = bell;
    machine.host.run_command = run_command;
    machine.host.terminate = terminated;
    // Set after the caller's machine is taken over, so these two hold for every test whatever it
    // passed.
    machine.logPorts = true;
    machine.steppedTimer = true;
    pc::power_on(machine);
    pc::mount_drive('C', folder.path());
    pc::mount_folder("C:\\PLED-REF", PLED_REF_DIR);
    for (const auto& [drive, host] : drivesToMount) pc::mount_drive(drive, host);
    // The mounts are for one start only; the next driver must not inherit them.
    drivesToMount.clear();
    pc::set_environment({"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\"});
    for (const TypedKey& typed : typedAhead) pc::type_key(typed.word, typed.shift);
    take_heap_from_dos();
    heap_counting(false);
    start(std::move(args));
}

DosDriver::~DosDriver() {
    // A test may end with the editor still running; it is finished while the PC is still on.
    if (running()) {
        Counted counted;
        exitCode_ = finish_editor();
    }
    clear_file_faults();
    pc::power_off();
}

void DosDriver::start(std::vector<std::string> args) {
    std::vector<std::string> words{"PLED16"};
    for (std::string& arg : args) words.push_back(std::move(arg));
    std::vector<char*> argv;
    // Pointers are taken only once `words` is complete, as a growing vector could move its
    // strings. For "a.txt" argc is 2, and the null after the words is not counted.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    {
        // The block ends the counting before `run_keys` begins its own.
        Counted counted;
        exitCode_ = start_editor(static_cast<int>(words.size()), argv.data());
    }
    run_keys();
}

void DosDriver::run_keys() {
    Counted counted;
    while (running() && pc::keys_waiting() > 0) {
        // The exit code makes `running` false, so the loop stops and keys after the end stay in
        // the buffer.
        if (!editor_step()) exitCode_ = finish_editor();
    }
    if (running()) redraw_if_due();
    waitedWithoutKey_ = seen.waited;
}

void DosDriver::key(uint16_t word, uint8_t shift) {
    if (!pc::type_key(word, shift)) ADD_FAILURE() << "the keyboard buffer is full";
    run_keys();
}

void DosDriver::type(std::string_view text) {
    for (char c : text) {
        const TypedKey typed = typed_key(c);
        // Each character is carried out before the next is typed, so long texts do not fill the
        // keyboard buffer.
        key(typed.word, typed.shift);
    }
}

void DosDriver::to_first_line() {
    key(word::DOWN);
    key(word::DOWN);
    key(word::TAB);
}

void DosDriver::command(const std::string& text) {
    key(word::HOME, shift::SHIFT);  // to the command row
    type(text);
    key(word::ENTER);
}

std::string DosDriver::row(int row) const {
    const uint8_t* cells = pc::screen_cells();
    const int columns = pc::screen_columns();
    std::string text;
    for (int column = 0; column < columns; ++column) {
        // Two bytes a cell: with 80 columns, row 1 column 7 has its character at (80 + 7) * 2 =
        // 174 and its attribute at 175.
        text.push_back(static_cast<char>(cells[(row * columns + column) * 2]));
    }
    return text;
}

uint8_t DosDriver::attribute(int column, int row) const {
    return pc::screen_cells()[(row * pc::screen_columns() + column) * 2 + 1];
}

std::string DosDriver::line(int n) const {
    RingItem* item = editor.currentItem;
    if (!item) return "<none>";
    int count = 0;
    for (TextLine* line = item->topLine; line; line = line->next) {
        if ((line->flags & (LINE_TEXT | LINE_FLIST_ENTRY)) && ++count == n) return std::string(line->text);
    }
    return "<none>";
}

int DosDriver::line_count() const { return editor.currentItem ? editor.currentItem->lineCount : 0; }

std::string DosDriver::message_text() const { return std::string(pled::message_text(editor.messageId)); }

const std::string& DosDriver::console_output() const { return seen.console; }
const std::vector<RunCommand>& DosDriver::commands_run() const { return seen.commands; }
void DosDriver::set_command_result(int code) { seen.commandResult = code; }
int DosDriver::bells() const { return seen.bells; }

}  // namespace pled::test
