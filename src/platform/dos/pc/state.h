#pragma once
// The state of the machine, shared by the parts of the PC (the machine, the
// video and keyboard BIOS, DOS). Nothing outside src/platform/dos/pc/ sees it.

#include <cstdint>
#include <vector>

#include "platform/dos/pc/machine.h"

namespace pled::pc {

inline constexpr uint32_t MEMORY_SIZE = 0x100000;
inline constexpr uint16_t COLOUR_SEGMENT = 0xB800;
inline constexpr uint16_t MONOCHROME_SEGMENT = 0xB000;
inline constexpr uint16_t PSP_SEGMENT = 0x0900;          // where DOS loaded the program
inline constexpr uint16_t ENVIRONMENT_SEGMENT = 0x0800;  // its environment, 4 KB below it
inline constexpr int KEY_BUFFER_SLOTS = 16;              // one is always free: 15 keys

struct KeyEntry {
    uint16_t word;
    uint8_t shift;
};

struct State {
    Machine machine;
    bool on = false;
    int serviceDepth = 0;

    // The video BIOS.
    uint8_t mode = 3;
    int columns = 80;
    int rows = 25;
    int charHeight = 16;
    uint16_t cursorShape = 0x0607;
    uint8_t cursorRow = 0;
    uint8_t cursorColumn = 0;

    // The keyboard BIOS.
    KeyEntry keys[KEY_BUFFER_SLOTS] = {};
    int keyHead = 0;
    int keyTail = 0;
    uint8_t shiftFlags = 0;

    // The timer and the speaker.
    uint8_t port61 = 0;
    bool channel2LowNext = true;
    uint16_t channel2Divisor = 0;
    uint16_t latchedCount = 0;
    int latchBytesLeft = 0;
    uint64_t steppedTicks = 0;
    std::vector<PortWrite> portWrites;

    InterruptHandler vectors[256] = {};
    Happenings happenings;
    bool breakPending = false;
    int criticalCountdown = 0;
    uint8_t criticalFlags = 0;
    uint8_t criticalCode = 0;
};

State& state();
uint8_t* memory();

// Entering and leaving a service: the host's own work is done inside.
struct InService {
    InService() { ++state().serviceDepth; }
    ~InService() { --state().serviceDepth; }
    InService(const InService&) = delete;
    InService& operator=(const InService&) = delete;
};

void video_bios(Registers& r);
void keyboard_bios(Registers& r);
void dos_services(Registers& r);

// Video.
void set_video_mode(uint8_t mode);
// Keyboard: the next key, waiting for it (false: none came). A program that
// waits on the BIOS shows its screen first; one that reads the console
// through DOS goes on with what it wrote there.
bool take_key(KeyEntry* key, bool showScreen);
// DOS: at power-on and off.
void dos_power_on();
void dos_power_off();
// DOS: a disk access now; false when a critical error was answered with
// anything but retry (the access then fails with the general failure).
bool disk_access_allowed(bool writing, uint8_t drive);

}  // namespace pled::pc
