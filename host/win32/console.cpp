// Win32 console: standard handles, console reads, message boxes, and the
// console of a windowed program.
#include "host/win32/win.h"

namespace vn::host {

handle std_handle(std_stream which) {
    constexpr DWORD ids[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    return handle_of(GetStdHandle(ids[int(which)]));
}

int32_t console_read(handle h, void *data, uint32_t n) {
    HANDLE w = win_handle(h);
    DWORD mode;
    // Standard input redirected from a pipe or a file is no console, and
    // ReadConsoleA refuses it: it is read as a file.
    if (!GetConsoleMode(w, &mode)) return read_file(h, data, n);
    DWORD got = 0;
    return ReadConsoleA(w, data, n, &got, nullptr) ? int32_t(got) : -1;
}

int32_t message_box(void *window, const char *text, const char *caption, uint32_t type) {
    return MessageBoxA(static_cast<HWND>(window), text, caption, type);
}

bool alloc_console() {
    // AllocConsole fails when the process already has one.
    return AllocConsole() || GetConsoleWindow() != nullptr;
}

void free_console() { FreeConsole(); }

} // namespace vn::host
