#pragma once
// Runs pled16 on the PC in the test's own process, as a user at the PC
// would: the machine is switched on with the test's kind of adapter and
// keyboard, drive C: is the test's folder, the keys go in as BIOS key words,
// and the screen is read back from the video memory, the cursor and its
// shape from the video BIOS, the sound from the port writes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/state.h"
#include "platform/dos/pc/machine.h"

namespace pled::test {

// The test's folder, drive C: of the PC; removed when it goes.
class DosFolder {
public:
    DosFolder();
    ~DosFolder();
    DosFolder(const DosFolder&) = delete;
    DosFolder& operator=(const DosFolder&) = delete;
    const std::string& path() const { return path_; }
    // Writes a host file (the name as the host spells it).
    void write(const std::string& name, std::string_view content) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;

private:
    std::string path_;
};

// What the PC's command processor was given to run.
struct RunCommand {
    std::string text, mark, word;
};

// The key words of some keys.
namespace word {
inline constexpr uint16_t ENTER = 0x1C0D, ESC = 0x011B, TAB = 0x0F09, BACKSPACE = 0x0E08;
inline constexpr uint16_t UP = 0x48E0, DOWN = 0x50E0, LEFT = 0x4BE0, RIGHT = 0x4DE0;
inline constexpr uint16_t HOME = 0x47E0, END = 0x4FE0, INSERT = 0x52E0, DELETE = 0x53E0;
inline constexpr uint16_t F2 = 0x3C00, F3 = 0x3D00, F11 = 0x8500, F12 = 0x8600;
}  // namespace word
namespace shift {
inline constexpr uint8_t SHIFT = 0x02, CTRL = 0x04, ALT = 0x08, NUM_LOCK = 0x20;
}  // namespace shift

// Mounts a drive on a host folder when the next driver switches the PC on.
void mount_at_next_start(char drive, const std::string& hostFolder);

// The key word and shift byte a PC keyboard gives for a character.
struct TypedKey {
    uint16_t word;
    uint8_t shift;
};
TypedKey typed_key(char character);

class DosDriver {
public:
    // `typedAhead`: keys in the keyboard buffer before the program starts.
    DosDriver(const DosFolder& folder, std::vector<std::string> args = {}, pc::Machine machine = {},
              const std::vector<TypedKey>& typedAhead = {});
    ~DosDriver();
    DosDriver(const DosDriver&) = delete;
    DosDriver& operator=(const DosDriver&) = delete;

    // One key word (with the shift state it was typed in) is carried out.
    void key(uint16_t word, uint8_t shift = 0);
    // The characters, as the keyboard types them.
    void type(std::string_view text);
    // Typed on the command row (Shift+Home takes the cursor there), then Enter.
    void command(const std::string& text);
    // From the command row to the first column of the first line's text.
    void to_first_line();
    // The keys given and carried out one by one.
    void run_keys();

    bool running() const { return exitCode_ < 0; }
    int exit_code() const { return exitCode_; }

    // The screen: the characters and attributes of the video memory.
    std::string row(int row) const;
    uint8_t attribute(int column, int row) const;
    // The text of the nth text line (1-based) of the current item.
    std::string line(int n) const;
    int line_count() const;
    MessageId message() const { return editor.messageId; }
    std::string message_text() const;

    // What the PC saw.
    int waited_without_key() const { return waitedWithoutKey_; }
    const std::string& console_output() const;
    const std::vector<RunCommand>& commands_run() const;
    void set_command_result(int code);
    int bells() const;

private:
    void start(std::vector<std::string> args);
    int exitCode_ = -1;
    int waitedWithoutKey_ = 0;
};

}  // namespace pled::test
