#pragma once
// The heap of the DOS program: the conventional memory DOS leaves it. The C
// library's allocation calls and the C++ allocation operators of the program
// count against the block it takes from DOS, so that memory runs out where it
// would run out under DOS ("RAN OUT OF MEMORY"), whatever the host could give.
// What the PC does on the host for a service is not the program's and is not
// counted. The program is linked with the C library's malloc, calloc,
// realloc and free wrapped (-Wl,--wrap=...).

#include <cstddef>

namespace pled {

// Takes the largest block of memory DOS has; from now on the program's
// blocks count against it.
void take_heap_from_dos();
size_t heap_size();    // 0 while no heap is taken: no limit
size_t heap_in_use();
// The tests stop the counting while they work between the editor's steps.
void heap_counting(bool on);
// For memory that is set aside first and used in parts later (the range of
// the line nodes): the block itself is not counted, the parts used are, with
// heap_charge (false when the heap has no room for them) and heap_discharge.
void* uncounted_block(size_t bytes);
bool heap_charge(size_t bytes);
void heap_discharge(size_t bytes);

}  // namespace pled
