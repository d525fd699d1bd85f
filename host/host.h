// Host layer: the only place that talks to the operating system. Each
// function has the meaning the library needs; host errors are mapped to the
// library's conventions here and nowhere else. One implementation per host:
// host/posix for Linux, host/win32 for the DLL.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vn::host {

// A host file or device handle. 0 is never a valid handle: the FCB keeps 0
// for "not open".
using handle = intptr_t;

enum class std_stream { input, output, error };

// The process's standard handle, 0 when there is none.
handle std_handle(std_stream which);

// Writes n bytes; returns the number written, -1 on failure. Loops over
// short and interrupted writes.
int32_t write(handle h, const void *data, uint32_t n);

// Reads at most n characters from a console (or whatever stands for it);
// returns the number read, -1 on failure.
int32_t console_read(handle h, void *data, uint32_t n);

// True when h is a character device (a terminal, a pipe, a null device).
bool is_char_device(handle h);

// Message box flags the library uses.
inline constexpr uint32_t mb_iconstop = 0x10;
inline constexpr uint32_t mb_setforeground = 0x10000;

// Shows a message box; returns the host's answer. Where the host has none,
// the caption and text go to standard error.
int32_t message_box(void *window, const char *text, const char *caption, uint32_t type);

// Creates a console for a program that has none; true when one exists after.
bool alloc_console();
void free_console();

// The host version word: low byte major, next byte minor, bit 31 set on
// hosts that are not NT-based.
uint32_t version();

// Plain allocation from the process heap; the library never frees it.
void *heap_alloc(size_t n);

// Looks an environment variable up into buf (size bytes). Returns the
// value's length when it fits with its NUL, the size needed (NUL included)
// when it does not, and 0 when the variable does not exist.
uint32_t get_env(const char *name, char *buf, uint32_t size);

// The process command line as one NUL-terminated text.
const char *command_line();

// Ends the process.
[[noreturn]] void exit_process(int32_t code);

} // namespace vn::host
