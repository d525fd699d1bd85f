// Loaded modules on Win32: the file of a module handle. There is no
// unwinder: the compiled program keeps the frame-pointer chain.
#include "host/win32/win.h"

namespace vn::host {

uint32_t unwound_routines(uintptr_t, uintptr_t *, uint32_t) { return 0; }

uint32_t module_file_name(uintptr_t module, char *path, uint32_t size) {
    if (size == 0) return 0;
    DWORD n = GetModuleFileNameA(reinterpret_cast<HMODULE>(module), path, size);
    // A name cut to the buffer is no name.
    if (n == 0 || n >= size) {
        path[0] = '\0';
        return 0;
    }
    return n;
}

} // namespace vn::host
