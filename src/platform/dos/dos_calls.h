#pragma once
// The DOS services (INT 21h) the file layer of the DOS program calls, as
// small functions: 0 or the DOS error code, results through pointers.

#include <cstddef>
#include <cstdint>

#include "platform/dos/pc.h"

namespace pled::dos {

// The ASCIIZ path room DOS gives a name, drive and terminator included.
inline constexpr size_t PATH_ROOM = 128;
// The size of the disk transfer area of a search.
inline constexpr size_t DTA_SIZE = 43;
// A read or write moves at most this much at a time (the count is 16 bits).
inline constexpr size_t TRANSFER_LIMIT = 0xFE00;

pc::Registers call(uint8_t function, pc::Registers registers);

uint16_t open_file(const char* name, uint8_t mode, int* handle);
uint16_t create_file(const char* name, bool onlyNew, int* handle);
uint16_t close_file(int handle);
// Reads or writes up to `size` bytes in one call; *done is how many.
uint16_t read_file(int handle, void* buffer, uint16_t size, uint16_t* done);
uint16_t write_file(int handle, const void* buffer, uint16_t size, uint16_t* done);
uint16_t seek_file(int handle, uint8_t origin, int32_t offset, uint32_t* position);
uint16_t commit_file(int handle);
uint16_t is_device(int handle, bool* device);
uint16_t delete_file(const char* name);
uint16_t rename_file(const char* from, const char* to);
uint16_t get_attributes(const char* name, uint8_t* attributes);
uint16_t set_attributes(const char* name, uint8_t attributes);
uint16_t change_folder(const char* name);
uint16_t make_folder(const char* name);
// The canonical full name ("C:\\FOLDER\\NAME.EXT") into `out` of PATH_ROOM bytes.
uint16_t true_name(const char* name, char* out);
// The search for files: its state lives in `dta` (DTA_SIZE bytes).
uint16_t find_first(const char* pattern, uint8_t attributes, uint8_t* dta);
uint16_t find_next(uint8_t* dta);

// What a search puts in the disk transfer area.
struct FoundEntry {
    uint8_t attributes;
    uint16_t time, date;
    uint32_t size;
    const char* name;  // in the area itself
};
FoundEntry found_entry(const uint8_t* dta);

// The environment block of the program (its PSP's), "NAME=value" strings.
const char* environment_block();

}  // namespace pled::dos
