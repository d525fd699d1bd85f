// Win32 process services: host version, process heap, environment, command
// line and the end of the process.
#include "host/win32/win.h"

namespace vn::host {

uint32_t version() { return GetVersion(); }

path_syntax path_conventions() { return {';', '\\', false}; }

void *heap_alloc(size_t n) { return HeapAlloc(GetProcessHeap(), 0, n); }

void *heap_alloc_zeroed(size_t n) { return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, n); }

void heap_free(void *p) { HeapFree(GetProcessHeap(), 0, p); }

// GetEnvironmentVariableA answers exactly as the interface asks.
uint32_t get_env(const char *name, char *buf, uint32_t size) { return GetEnvironmentVariableA(name, buf, size); }

const char *command_line() { return GetCommandLineA(); }

void exit_process(int32_t code) {
    ExitProcess(UINT(code));
    __builtin_unreachable();
}

} // namespace vn::host
