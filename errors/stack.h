// The stack check's work, for its entry.
#pragma once
#include <cstdint>

namespace vn {

// Room for a frame of frame_size bytes below the stack pointer; on Win32s
// a report of the call at return_address when it does not fit.
void make_stack_room(uint32_t frame_size, uintptr_t return_address);

} // namespace vn
