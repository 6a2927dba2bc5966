/*
 * Each function here loads a register set, passes it through `call` to INT 21h and reduces the
 * answer to one number with `result_of`: 0 for success, otherwise an error code. Results go out
 * through pointers. Most of these are written only when DOS reports success, while the byte counts
 * of reads and writes and the device flag are set either way. The two search functions share DOS's
 * one current transfer area, so each points it at its caller's buffer before it searches.
 */
#include "platform/dos/dos_calls.h"

#include <cstring>

namespace pled::dos {

using pc::Registers;

// Works on its own copy of the registers, so the caller's set keeps its values. Carry is cleared
// first, so that a service which leaves the flag alone counts as a success.
Registers call(uint8_t function, Registers r) {
    r.set_ah(function);
    r.carry = false;
    pc::interrupt(0x21, r);
    return r;
}

namespace {

// A failure that comes with AX at 0 becomes the general failure code, since 0 is kept for success.
uint16_t result_of(const Registers& r) {
    if (!r.carry) return 0;
    return r.ax ? r.ax : uint16_t{pc::DOS_GENERAL_FAILURE};
}

// Only the pointer is stored, so the name must outlive the call.
Registers with_name(const char* name) {
    Registers r;
    r.dsdx = const_cast<char*>(name);
    return r;
}

}  // namespace

uint16_t open_file(const char* name, uint8_t mode, int* handle) {
    Registers r = with_name(name);
    r.set_al(mode);
    r = call(0x3D, r);
    if (!r.carry) *handle = r.ax;
    return result_of(r);
}

// Service 5Bh fails when the name exists; 3Ch empties an existing file instead.
uint16_t create_file(const char* name, bool onlyNew, int* handle) {
    Registers r = with_name(name);
    r.cx = 0;  // a plain file
    r = call(onlyNew ? 0x5B : 0x3C, r);
    if (!r.carry) *handle = r.ax;
    return result_of(r);
}

uint16_t close_file(int handle) {
    Registers r;
    r.bx = static_cast<uint16_t>(handle);
    return result_of(call(0x3E, r));
}

uint16_t read_file(int handle, void* buffer, uint16_t size, uint16_t* done) {
    Registers r;
    r.bx = static_cast<uint16_t>(handle);
    r.cx = size;
    r.dsdx = buffer;
    r = call(0x3F, r);
    *done = r.carry ? 0 : r.ax;
    return result_of(r);
}

uint16_t write_file(int handle, const void* buffer, uint16_t size, uint16_t* done) {
    Registers r;
    r.bx = static_cast<uint16_t>(handle);
    r.cx = size;
    r.dsdx = const_cast<void*>(buffer);
    r = call(0x40, r);
    *done = r.carry ? 0 : r.ax;
    return result_of(r);
}

// The offset travels as CX:DX and the new position returns as DX:AX: 0x12345 goes out as CX = 1,
// DX = 0x2345. Origin 0 counts from the start, 1 from the current position, 2 from the end.
uint16_t seek_file(int handle, uint8_t origin, int32_t offset, uint32_t* position) {
    Registers r;
    r.bx = static_cast<uint16_t>(handle);
    r.set_al(origin);
    r.cx = static_cast<uint16_t>(static_cast<uint32_t>(offset) >> 16);
    r.dx = static_cast<uint16_t>(offset);
    r = call(0x42, r);
    if (!r.carry && position) *position = (static_cast<uint32_t>(r.dx) << 16) | r.ax;
    return result_of(r);
}

uint16_t commit_file(int handle) {
    Registers r;
    r.bx = static_cast<uint16_t>(handle);
    return result_of(call(0x68, r));
}

uint16_t is_device(int handle, bool* device) {
    Registers r;
    r.bx = static_cast<uint16_t>(handle);
    r.set_al(0);
    r = call(0x44, r);
    *device = !r.carry && (r.dx & 0x80);
    return result_of(r);
}

uint16_t delete_file(const char* name) { return result_of(call(0x41, with_name(name))); }

uint16_t rename_file(const char* from, const char* to) {
    Registers r = with_name(from);
    r.esdi = const_cast<char*>(to);
    return result_of(call(0x56, r));
}

uint16_t get_attributes(const char* name, uint8_t* attributes) {
    Registers r = with_name(name);
    r.set_al(0);
    r = call(0x43, r);
    if (!r.carry) *attributes = static_cast<uint8_t>(r.cx);
    return result_of(r);
}

uint16_t set_attributes(const char* name, uint8_t attributes) {
    Registers r = with_name(name);
    r.set_al(1);
    r.cx = attributes;
    return result_of(call(0x43, r));
}

uint16_t change_folder(const char* name) { return result_of(call(0x3B, with_name(name))); }
uint16_t make_folder(const char* name) { return result_of(call(0x39, with_name(name))); }

uint16_t true_name(const char* name, char* out) {
    Registers r;
    r.dssi = const_cast<char*>(name);
    r.esdi = out;
    return result_of(call(0x60, r));
}

uint16_t find_first(const char* pattern, uint8_t attributes, uint8_t* dta) {
    Registers area;
    area.dsdx = dta;
    call(0x1A, area);
    Registers r = with_name(pattern);
    r.cx = attributes;
    return result_of(call(0x4E, r));
}

// The area is set again because another search may have moved it since the last step.
uint16_t find_next(uint8_t* dta) {
    Registers area;
    area.dsdx = dta;
    call(0x1A, area);
    return result_of(call(0x4F, Registers{}));
}

// Words are put together low byte first: 0x21, 0x00 at 0x18 give the date 0x0021. The name is not
// copied, so it lasts only until the area is reused.
FoundEntry found_entry(const uint8_t* dta) {
    FoundEntry entry{};
    entry.attributes = dta[0x15];
    entry.time = static_cast<uint16_t>(dta[0x16] | (dta[0x17] << 8));
    entry.date = static_cast<uint16_t>(dta[0x18] | (dta[0x19] << 8));
    entry.size = static_cast<uint32_t>(dta[0x1A]) | (static_cast<uint32_t>(dta[0x1B]) << 8) |
                 (static_cast<uint32_t>(dta[0x1C]) << 16) | (static_cast<uint32_t>(dta[0x1D]) << 24);
    entry.name = reinterpret_cast<const char*>(dta + 0x1E);
    return entry;
}

const char* environment_block() {
    // Service 62h returns the PSP's segment in BX; the word at 2Ch in it is the segment of the
    // environment.
    const Registers psp = call(0x62, Registers{});
    const uint8_t* field = pc::far_pointer(psp.bx, 0x2C);
    const uint16_t segment = static_cast<uint16_t>(field[0] | (field[1] << 8));
    return reinterpret_cast<const char*>(pc::far_pointer(segment, 0));
}

}  // namespace pled::dos
