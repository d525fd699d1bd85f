// The error location as the check entries take it from their caller. The
// files that use these are compiled with frame pointers (see CMakeLists),
// so that the caller's frame pointer is the word the own frame points at.
#pragma once
#include <cstdint>

namespace vn {

// The call instruction before a return address: a near call is 5 bytes.
inline constexpr uintptr_t call_length = 5;
inline uintptr_t call_site(void *return_address) { return uintptr_t(return_address) - call_length; }

// The caller's frame pointer, saved where the entry's own frame points.
inline uintptr_t caller_frame(void *own_frame) { return *static_cast<const uintptr_t *>(own_frame); }

// Records all four words of the error location.
void record_location(uintptr_t site, uintptr_t frame, int32_t line, const char *file);

} // namespace vn
