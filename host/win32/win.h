// Win32 host handles: <windows.h> as the host layer includes it, and the
// conversion between HANDLE and the library's handle, where 0 means none.
#pragma once
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "host/host.h"

namespace vn::host {

inline HANDLE win_handle(handle h) { return reinterpret_cast<HANDLE>(h); }

// Win32 reports "no handle" as null or as INVALID_HANDLE_VALUE, by call.
inline handle handle_of(HANDLE h) { return h == INVALID_HANDLE_VALUE ? 0 : reinterpret_cast<handle>(h); }

} // namespace vn::host
