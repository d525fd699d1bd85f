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

// The process's standard handle, 0 when there is none. A stream the process
// was started without stays missing: a file opened later is never one.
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

// Plain allocation from the process heap; null when it refuses. The heap's
// arenas are never given back; only its index returns what it outgrows.
void *heap_alloc(size_t n);
// The same, zeroed. Large blocks come from pages the host hands out zeroed,
// so those of them that are never touched cost no memory.
void *heap_alloc_zeroed(size_t n);
// Gives a block of heap_alloc or heap_alloc_zeroed back to the process heap.
void heap_free(void *p);

// Looks an environment variable up into buf (size bytes). Returns the
// value's length when it fits with its NUL, the size needed (NUL included)
// when it does not, and 0 when the variable does not exist.
uint32_t get_env(const char *name, char *buf, uint32_t size);

// The process command line as one NUL-terminated text.
const char *command_line();

// Ends the process.
[[noreturn]] void exit_process(int32_t code);

// How the host writes file names: the separator of a directory list (PATH),
// the directory separator, and whether names differ by case.
struct path_syntax {
    char list_separator;
    char directory_separator;
    bool case_sensitive;
};
path_syntax path_conventions();

// ---- the processor: floating-point unit and stack (host/x86) ----
// The x87 control and status words. Where SSE does the arithmetic too (the
// 64-bit host), the same six exception bits of the MXCSR register go with
// them: its masks and rounding follow the control word, its flags are read
// and cleared with the status word's.
uint16_t fpu_control();
void fpu_load_control(uint16_t control);
uint16_t fpu_status();            // exception flags in bits 0-5
void fpu_clear_exceptions();
void fpu_reinitialise();          // the unit's reset state, before a control word is loaded

// Touches one byte in each of `pages` 4096-byte pages below the stack
// pointer, from the top down, so that the host commits the stack in order.
void touch_stack_pages(uint32_t pages);

// The current stack pointer.
uintptr_t stack_pointer();

// ---- the stack's frames and the loaded modules (tracebacks) ----
// How each host finds the routines of a traceback:
// - Win32: the 32-bit frame-pointer chain of the compiled program only;
// - POSIX: the frame-pointer chain where the program keeps one (the error
//   names a frame on the stack), else the unwinder of the C++ run-time over
//   the modules' unwind tables (.eh_frame), which needs no frame pointer.
// Names come from the module files: CodeView public symbols of PE files,
// and the ELF symbol tables (.symtab, .dynsym) of the loaded modules.

// The frame-pointer chain: the caller's frame pointer saved at frame f,
// and the return address beside it.
uintptr_t saved_frame(uintptr_t f);
uintptr_t frame_return_address(uintptr_t f);

// The routine that the call before a return address called: a direct call
// (through an import thunk's jump to the routine itself), or a call through
// a word of the calling routine's frame (caller_frame is its frame
// pointer); 0 when it cannot be told.
uintptr_t called_routine(uintptr_t return_address, uintptr_t caller_frame);

// The unwinder: the entry addresses of the routines on the stack, innermost
// first, starting with the one that holds `within`; their number, at most
// capacity. 0 where the host has no unwinder (Win32) or `within` is not on
// the stack.
uint32_t unwound_routines(uintptr_t within, uintptr_t *entries, uint32_t capacity);

// The file the loaded module was loaded from, NUL-terminated in path (size
// bytes); its length, 0 when unknown. The module is its handle on Win32,
// any address within it (its load address) on POSIX.
uint32_t module_file_name(uintptr_t module, char *path, uint32_t size);

// ---- files ----
// Named files, temporary files and devices by their reserved names. Errors
// are the Win32 error numbers, in which the library's status table is
// written; each host maps its own errors to them in one place.

// Host error numbers, Win32 numbering.
inline constexpr uint32_t err_file_not_found = 2;
inline constexpr uint32_t err_path_not_found = 3;
inline constexpr uint32_t err_access_denied = 5;
inline constexpr uint32_t err_write_protect = 19;      // the file may not be written; retried for reading
inline constexpr uint32_t err_gen_failure = 31;        // anything without a closer number
inline constexpr uint32_t err_sharing_violation = 32;
inline constexpr uint32_t err_device_missing = 55;     // a reserved device name whose device is absent
inline constexpr uint32_t err_file_exists = 80;
inline constexpr uint32_t err_disk_full = 112;
inline constexpr uint32_t err_too_many_open = 113;
inline constexpr uint32_t err_already_exists = 183;
inline constexpr uint32_t err_name_too_long = 206;
inline constexpr uint32_t err_invalid_share_name = 1215;

// What the opener will do with the file.
enum class file_access : uint8_t { read, read_write };
// What other openers may do while this one holds the file.
enum class file_share : uint8_t { none, read, write, read_write };
// What happens when the file exists or does not.
enum class file_disposition : uint8_t { must_exist, must_not_exist, open_or_create, create_anew };
enum class seek_origin : uint8_t { begin, current, end };

// An open's outcome: a handle, or 0 and the host error.
struct open_result {
    handle h;
    uint32_t error;
};

// Opens or creates a file, or opens a device named by a reserved name
// ("CON", "LPT1", ...; never created as a file). temporary marks a file that
// the library deletes at close.
open_result open_file(const char *name, file_access access, file_share share,
                      file_disposition disposition, bool temporary);

// Creates a new empty file with a unique name starting with prefix in the
// host's temporary directory, open for reading and writing; its full name
// goes to path (size bytes, NUL included).
open_result create_temp_file(const char *prefix, file_share share, char *path, uint32_t size);

// Closes a handle of open_file or create_temp_file; false on failure.
bool close_file(handle h);

// File writes that cover whole blocks of this size, each starting at a
// multiple of it, cost the host least: its cache takes such a block as one
// large page rather than as many small ones.
inline constexpr uint32_t write_block = 65536;

// Moves the file position; returns the new position from the start, -1 on failure.
int64_t seek(handle h, int64_t offset, seek_origin origin);

// The file's size in bytes; 0 for a device, -1 on failure.
int64_t file_size(handle h);

// Reads up to n bytes; returns the number read (fewer only at the end of a
// file, or what a device has ready), -1 on failure. Loops over short and
// interrupted reads.
int32_t read_file(handle h, void *data, uint32_t n);

// Deletes a file by name; false on failure. Only a regular file is deleted: a
// reserved device name, a device, a pipe or a directory is left as it is.
bool delete_file(const char *name);

// Makes the current position the end of the file; false on failure.
bool set_end_of_file(handle h);

} // namespace vn::host
