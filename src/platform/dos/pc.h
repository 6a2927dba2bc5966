#pragma once
// The services of the PC as the DOS program calls them: software interrupts
// with the processor's registers (the video BIOS 10h, the keyboard BIOS 16h,
// DOS 21h), the I/O ports, and far pointers into the first megabyte of the
// machine (the text video memory at B800h and B000h, the program segment
// prefix and its environment).
//
// The program's own data lies in the program's memory, not in the machine's:
// where a service takes or gives a far pointer to it (DS:DX, DS:SI, ES:DI,
// ES:BX), the register pair is one pointer field here. An interrupt vector
// is a handler of the program's, called as the interrupt would call it.

#include <cstdint>

namespace pled::pc {

struct Registers;
using InterruptHandler = void (*)(Registers& registers);

struct Registers {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0;
    uint16_t es = 0;     // a segment the memory services take or give
    bool carry = false;  // set by a DOS service that failed (AX is then the error code)
    bool zero = false;   // the zero flag (the keyboard BIOS: no key waiting)
    void* dsdx = nullptr;
    void* dssi = nullptr;
    void* esdi = nullptr;
    void* esbx = nullptr;
    InterruptHandler vector = nullptr;  // set interrupt vector (DS:DX), get interrupt vector (ES:BX)

    uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
    uint8_t al() const { return static_cast<uint8_t>(ax); }
    uint8_t bh() const { return static_cast<uint8_t>(bx >> 8); }
    uint8_t bl() const { return static_cast<uint8_t>(bx); }
    uint8_t ch() const { return static_cast<uint8_t>(cx >> 8); }
    uint8_t cl() const { return static_cast<uint8_t>(cx); }
    uint8_t dh() const { return static_cast<uint8_t>(dx >> 8); }
    uint8_t dl() const { return static_cast<uint8_t>(dx); }
    void set_ah(uint8_t v) { ax = static_cast<uint16_t>((ax & 0x00FF) | (v << 8)); }
    void set_al(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
    void set_bh(uint8_t v) { bx = static_cast<uint16_t>((bx & 0x00FF) | (v << 8)); }
    void set_bl(uint8_t v) { bx = static_cast<uint16_t>((bx & 0xFF00) | v); }
    void set_ch(uint8_t v) { cx = static_cast<uint16_t>((cx & 0x00FF) | (v << 8)); }
    void set_cl(uint8_t v) { cx = static_cast<uint16_t>((cx & 0xFF00) | v); }
    void set_dh(uint8_t v) { dx = static_cast<uint16_t>((dx & 0x00FF) | (v << 8)); }
    void set_dl(uint8_t v) { dx = static_cast<uint16_t>((dx & 0xFF00) | v); }
};

// The parameter block of EXEC (INT 21h 4Bh) on this PC: the command tail,
// and the word that stands for each mark in it (both may be null), which
// the command processor takes apart from the text.
struct ExecBlock {
    const char* commandTail;
    const char* mark;
    const char* word;
};

// INT n with the registers; they come back as the service leaves them.
void interrupt(uint8_t number, Registers& registers);

// IN and OUT of one byte.
uint8_t port_in(uint16_t port);
void port_out(uint16_t port, uint8_t value);

// The byte at segment:offset of the machine's first megabyte.
uint8_t* far_pointer(uint16_t segment, uint16_t offset);

// True while the machine carries out a service: what is allocated then is
// the machine's own work on the host, not the program's.
bool in_service();

// The DOS error codes the program tells apart.
enum DosError : uint16_t {
    DOS_FILE_NOT_FOUND = 2,
    DOS_PATH_NOT_FOUND = 3,
    DOS_TOO_MANY_OPEN_FILES = 4,
    DOS_ACCESS_DENIED = 5,
    DOS_INVALID_HANDLE = 6,
    DOS_MEMORY_BLOCKS_DESTROYED = 7,
    DOS_NOT_ENOUGH_MEMORY = 8,
    DOS_INVALID_DRIVE = 15,
    DOS_NO_MORE_FILES = 18,
    DOS_GENERAL_FAILURE = 31,
    DOS_FILE_EXISTS = 80,
};

}  // namespace pled::pc
