// The machine: its memory, its ports (the timer and the speaker), the
// dispatch of software interrupts to the BIOS and DOS, and what the host
// reads back.
#include <chrono>
#include <cstring>

#include "platform/dos/pc/state.h"

namespace pled::pc {
namespace {

// The one machine of the process. The services reach it through state(), and power_on replaces it
// whole, so port log, latch and cursor all start afresh.
State theState;
uint8_t theMemory[MEMORY_SIZE];

constexpr uint16_t PORT_TIMER0 = 0x40;
constexpr uint16_t PORT_TIMER2 = 0x42;
constexpr uint16_t PORT_TIMER_CONTROL = 0x43;
constexpr uint16_t PORT_SPEAKER = 0x61;
constexpr uint8_t SPEAKER_BITS = 0x03;  // timer 2 gate and speaker data

// The timer's clock runs at 1193182 Hz; channel 0 counts down in mode 3,
// two at each tick, from 65536 round.
constexpr uint64_t kTimerHz = 1193182;
// A stepped timer moves on this many ticks at each latch of its count.
constexpr uint64_t kTicksPerLatch = 256;

std::chrono::steady_clock::time_point poweredAt;

// Ticks since power_on. The stepped timer stands still between latches and moves on only in
// port_out; the other follows the host's steady clock, where 1,000,000 ns give 1193 ticks.
uint64_t timer_ticks() {
    State& s = theState;
    if (s.machine.steppedTimer) return s.steppedTicks;
    const auto elapsed = std::chrono::steady_clock::now() - poweredAt;
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    return static_cast<uint64_t>(nanoseconds) * kTimerHz / 1000000000u;
}

// Counts down from FFFFh by two a tick: 0 ticks read FFFFh, 256 ticks read FDFFh, and after 32768
// ticks the mask brings it round to FFFFh.
uint16_t channel0_count() { return static_cast<uint16_t>(0xFFFF - ((timer_ticks() * 2) & 0xFFFF)); }

}  // namespace

State& state() { return theState; }
uint8_t* memory() { return theMemory; }

void power_on(const Machine& machine) {
    // A machine still on is shut down first, so that dos_power_off works on the old state before
    // the next line wipes it.
    if (theState.on) power_off();
    theState = State{};
    std::memset(theMemory, 0, sizeof theMemory);
    State& s = theState;
    s.machine = machine;
    s.on = true;
    poweredAt = std::chrono::steady_clock::now();
    // Changed in the kept copy before the mode is set, because this adapter has no other mode.
    if (machine.adapter == ADAPTER_MDA) s.machine.mode = 7;
    set_video_mode(s.machine.mode);
    // Rows other than 25 come from a font the machine was left with.
    if (s.machine.rows != 25 && s.machine.adapter >= ADAPTER_EGA && s.mode <= 3) {
        s.rows = s.machine.rows;
        // Both 43 and 50 rows take 8-line characters (43 * 8 = 344 scan lines, 50 * 8 = 400); a
        // smaller count keeps the height already there.
        s.charHeight = s.rows >= 50 ? 8 : s.rows >= 43 ? 8 : s.charHeight;
    }
    dos_power_on();
}

void power_off() {
    if (!theState.on) return;
    dos_power_off();
    // Only the flag falls: the port log, the happenings and the cursor can still be read until the
    // next power_on.
    theState.on = false;
}

bool powered() { return theState.on; }
bool in_service() { return theState.serviceDepth > 0; }

// A machine that is off does nothing: a service fails, a port reads all ones.
void interrupt(uint8_t number, Registers& r) {
    if (!theState.on) {
        r.carry = true;
        r.ax = DOS_GENERAL_FAILURE;
        return;
    }
    InService inside;
    switch (number) {
        case 0x10: video_bios(r); break;
        case 0x16: keyboard_bios(r); break;
        case 0x21: dos_services(r); break;
        default:
            // A number without a handler leaves the registers as they were. Vectors set for 10h,
            // 16h and 21h are not looked at here.
            if (InterruptHandler handler = theState.vectors[number]) handler(r);
            break;
    }
}

// Segment times 16 plus offset, so B800h:0010h is B8010h. Only the start is brought round at the
// end of the memory; a caller that runs on from the pointer must stay inside by itself.
uint8_t* far_pointer(uint16_t segment, uint16_t offset) {
    return theMemory + ((static_cast<uint32_t>(segment) << 4) + offset) % MEMORY_SIZE;
}

uint8_t port_in(uint16_t port) {
    if (!theState.on) return 0xFF;
    InService inside;
    State& s = theState;
    switch (port) {
        case PORT_SPEAKER: return s.port61;
        case PORT_TIMER0: {
            // Without a latch each read gives the low byte of the running count.
            if (s.latchBytesLeft == 0) return static_cast<uint8_t>(channel0_count());
            // The latched word comes low byte first: FDFFh is read as FFh, then FDh, and after
            // that the port is back to the running count.
            const uint8_t byte = s.latchBytesLeft == 2 ? static_cast<uint8_t>(s.latchedCount)
                                                       : static_cast<uint8_t>(s.latchedCount >> 8);
            --s.latchBytesLeft;
            return byte;
        }
        default: return 0xFF;
    }
}

void port_out(uint16_t port, uint8_t value) {
    if (!theState.on) return;
    InService inside;
    State& s = theState;
    // Logged before the port acts, since the latch below fills in the count of this last entry.
    if (s.machine.logPorts) s.portWrites.push_back(PortWrite{port, value, 0});
    switch (port) {
        case PORT_SPEAKER: {
            // The old value is needed to find the change: 00h or 01h to 03h calls the host, 03h to
            // 03h does not, and switching off is not reported.
            const bool wasOn = (s.port61 & SPEAKER_BITS) == SPEAKER_BITS;
            s.port61 = value;
            if (!wasOn && (value & SPEAKER_BITS) == SPEAKER_BITS && s.machine.host.speaker_on) {
                s.machine.host.speaker_on();
            }
            break;
        }
        case PORT_TIMER_CONTROL:
            if ((value & 0xC0) == 0x80) s.channel2LowNext = true;  // channel 2 programmed
            if ((value & 0xF0) == 0x00) {                          // channel 0 latched
                // Moved on before the count is taken, so that two latches in a row differ: from 0
                // ticks the first gives FDFFh, the second FBFFh.
                if (s.machine.steppedTimer) s.steppedTicks += kTicksPerLatch;
                s.latchedCount = channel0_count();
                s.latchBytesLeft = 2;
                if (s.machine.logPorts) s.portWrites.back().latched = s.latchedCount;
            }
            break;
        case PORT_TIMER2:
            // The divisor arrives in two writes, low byte first: 1193 (04A9h) comes as A9h, then
            // 04h. Between them it holds one new and one old half. A control byte for channel 2
            // starts the pair again.
            if (s.channel2LowNext) {
                s.channel2Divisor = static_cast<uint16_t>((s.channel2Divisor & 0xFF00) | value);
            } else {
                s.channel2Divisor = static_cast<uint16_t>((s.channel2Divisor & 0x00FF) | (value << 8));
            }
            s.channel2LowNext = !s.channel2LowNext;
            break;
        default: break;
    }
}

uint8_t video_mode() { return theState.mode; }
int screen_columns() { return theState.columns; }
int screen_rows() { return theState.rows; }
uint16_t video_segment() { return theState.mode == 7 ? MONOCHROME_SEGMENT : COLOUR_SEGMENT; }
const uint8_t* screen_cells() { return far_pointer(video_segment(), 0); }
int cursor_row() { return theState.cursorRow; }
int cursor_column() { return theState.cursorColumn; }
uint16_t cursor_shape() { return theState.cursorShape; }

const std::vector<PortWrite>& port_writes() { return theState.portWrites; }
void clear_port_writes() { theState.portWrites.clear(); }
const Happenings& happenings() { return theState.happenings; }

// Only notes the request; a later call replaces one still waiting, and power_on drops it.
void inject_critical_error(int nth, uint8_t flags, uint8_t code) {
    theState.criticalCountdown = nth;
    theState.criticalFlags = flags;
    theState.criticalCode = code;
}

}  // namespace pled::pc
