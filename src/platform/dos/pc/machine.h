#pragma once
// The PC the DOS program runs on, seen from the host: what kind of machine it
// is, switching it on, and what the host gives it (keys, a screen to show,
// a command processor) or reads from it (the video memory, the cursor, the
// port writes). The program itself sees only platform/dos/pc.h.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/pc.h"

namespace pled::pc {

enum Adapter : uint8_t {
    ADAPTER_MDA,  // monochrome: mode 7 only, video memory at B000h, no font service
    ADAPTER_CGA,  // modes 0-6, no font service
    ADAPTER_EGA,  // modes 0-6 and 0Dh-10h; the font service; 25 or 43 rows
    ADAPTER_VGA,  // and 11h-13h; 25, 43 or 50 rows
};

// What the host does for the machine. Any of them may be missing.
struct Host {
    // A program waits for a key and the keyboard buffer is empty: put keys
    // into it (type_key) and return true, or false when no key will come
    // (the read then gives the word 0000h).
    bool (*wait_for_key)() = nullptr;
    // A program asks whether a key is waiting: keys typed meanwhile go in.
    void (*poll_keys)() = nullptr;
    // The program is about to wait, or moved the cursor: show the screen.
    void (*show_screen)() = nullptr;
    // Text the program writes to the console device through DOS.
    void (*write_console)(const char* text, size_t length) = nullptr;
    // The speaker was switched on (port 61h bits 0 and 1).
    void (*speaker_on)() = nullptr;
    // The command processor runs a command line (its /C text), every `mark`
    // in it standing for `word` (both may be null); returns the exit code,
    // or -1 when it could not run. The screen is the host's meanwhile.
    int (*run_command)(const char* text, const char* mark, const char* word) = nullptr;
    // The program is ended by DOS (Ctrl-Break left to DOS, an abort).
    void (*terminate)(int exitCode) = nullptr;
};

struct Machine {
    Adapter adapter = ADAPTER_VGA;
    uint8_t mode = 3;              // the video mode the machine starts in
    int rows = 25;                 // its text rows: 25, 43 (EGA, VGA) or 50 (VGA, 8-line font)
    bool modeFixed = false;        // the BIOS cannot leave the start mode: setting a mode changes nothing
    bool enhancedKeyboard = true;  // an enhanced keyboard BIOS (functions 05h, 10h-12h)
    bool breakChecking = false;    // BREAK ON: every DOS call looks for Ctrl-Break, not only console input
    // Conventional memory DOS leaves to the program after it is loaded.
    uint32_t programMemory = 480 * 1024;
    // The timer's count moves on by a fixed step at each read of it instead of
    // with the host's time, so that a test sees the same steps every run.
    bool steppedTimer = false;
    uint64_t diskFree = ~uint64_t{0};  // bytes written to the disks before they are full
    bool logPorts = false;         // keep every port write for port_writes()
    Host host;
};

// Switches the machine on: the video mode, an empty keyboard buffer, DOS
// with no drive and no file open, the interrupt vectors as DOS sets them.
void power_on(const Machine& machine);
void power_off();
bool powered();

// ---- drives and environment (DOS) ----
// The drive's root is the host folder; the first mounted drive is current.
void mount_drive(char drive, const std::string& hostFolder);
// A DOS folder (such as "C:\\PLED-REF") that is the host folder, whatever
// the drive's folder of that name holds.
void mount_folder(const std::string& dosFolder, const std::string& hostFolder);
// The DOS names of a host folder on a mounted drive ("C:\\WORK\\A~1"); ""
// when it lies on none or is deeper than DOS allows.
std::string dos_path_of(const std::string& hostFolder);
// The host name of a DOS path ("" when it does not exist).
std::string host_path_of(const std::string& dosPath);
void set_current_drive(char drive);
void set_current_directory(char drive, const std::string& dosFolder);  // "\\WORK", from the root
// The program's environment, "NAME=value" each.
void set_environment(const std::vector<std::string>& variables);

// ---- keyboard ----
// A key the keyboard gives: the BIOS key word (scan code in the high byte,
// character in the low) and the shift state at that moment (bit 0 right
// Shift, 1 left Shift, 2 Ctrl, 3 Alt, 5 Num Lock, 6 Caps Lock). False when
// the buffer is full (the BIOS beeps and drops it).
bool type_key(uint16_t word, uint8_t shift);
// Ctrl-Break: the buffer is emptied, the word 0000h put in, and DOS told.
void press_ctrl_break();
int keys_waiting();

// ---- screen ----
uint8_t video_mode();
int screen_columns();
int screen_rows();
uint16_t video_segment();           // of the current mode: B000h for mode 7, else B800h
const uint8_t* screen_cells();      // character and attribute bytes of page 0
int cursor_row();
int cursor_column();
uint16_t cursor_shape();            // start scan line in the high byte, end in the low

// ---- ports and handlers, for the tests ----
struct PortWrite {
    uint16_t port;
    uint8_t value;
    uint16_t latched;  // 00h to port 43h: the count of timer channel 0 it latched
};
const std::vector<PortWrite>& port_writes();  // with Machine::logPorts
void clear_port_writes();

struct Happenings {
    int breaksRaised = 0;           // Ctrl-Break handed to INT 23h
    int criticalErrors = 0;         // critical errors handed to INT 24h
    int defaultCriticalHandler = 0; // of them, reached the handler DOS installed itself
    uint8_t lastCriticalAnswer = 0xFF;
    int terminations = 0;           // the program was ended by DOS
    int lastExitCode = -1;
};
const Happenings& happenings();
// The nth disk access from now (1: the next; EVERY_ACCESS: each one until
// cleared with 0) fails with a critical error: `flags` is AH as INT 24h
// receives it (bit 7 clear: a disk error), `code` the error code of DI
// (0 write-protected, 2 drive not ready, ...).
inline constexpr int EVERY_ACCESS = -1;
void inject_critical_error(int nth, uint8_t flags = 0, uint8_t code = 0);

}  // namespace pled::pc
