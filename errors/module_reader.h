// A module file read for routine names: opened read-only through a private
// FCB that never enters the unit table, read through a 152-byte window
// after each seek, its little-endian values taken at file offsets. A value
// that is not wholly in the file fails the reader, and stays failed.
#pragma once
#include <cstdint>

#include "core/fcb.h"

namespace vn {

inline constexpr uint32_t module_path_capacity = 1024;
inline constexpr uint32_t module_window_size = 152;
inline constexpr uint32_t longest_routine_name = 255;

enum class module_file_state : uint8_t { closed, open, failed };

struct module_reader {
    vn_fcb fcb;
    char path[module_path_capacity + 1];
    uint8_t window[module_window_size];
    uint64_t window_at;      // the file offset of window[0]
    uint32_t window_count;   // bytes of the window read from the file
    module_file_state state;
};

// Opens path (a second try when the first fails); false when both fail.
bool open_module(module_reader &r, const char *path);
void close_module(module_reader &r);

bool reader_ok(const module_reader &r);
uint8_t read_u8(module_reader &r, uint64_t at);
uint16_t read_u16(module_reader &r, uint64_t at);
uint32_t read_u32(module_reader &r, uint64_t at);
uint64_t read_u64(module_reader &r, uint64_t at);

// A routine's name as a lookup finds it.
struct routine_name {
    char text[longest_routine_name + 1];
    uint32_t length;
};
// Reads n bytes (at most longest_routine_name) at `at` as the name.
void read_name(module_reader &r, uint64_t at, uint32_t n, routine_name &name);
// Reads the NUL-terminated name at `at`, cut at longest_routine_name.
void read_c_name(module_reader &r, uint64_t at, routine_name &name);

} // namespace vn
