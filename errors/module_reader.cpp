// The module reader: a private FCB over the module file, and a window that
// is read anew whenever a value lies outside it.
#include <cstring>

#include "errors/module_reader.h"
#include "files/hostfile.h"

namespace vn {

namespace {

// Offsets the host seek takes.
constexpr uint64_t last_offset = uint64_t(INT32_MAX);

// The window starts exactly at the requested offset, without alignment: asking for byte 200 holds
// bytes 200 to 351 when the file is long enough. The count is cleared first, so a refused offset,
// failed seek or failed read leaves an empty window and not stale bytes.
bool load_window(module_reader &r, uint64_t at) {
    r.window_count = 0;
    if (at > last_offset || seek_unit(&r.fcb, int32_t(at), 0) < 0) return false;
    int32_t n = read_unit(&r.fcb);
    // A short read near the end of the file is accepted; only the bytes counted here can be
    // served.
    if (n <= 0) return false;
    r.window_at = at;
    r.window_count = uint32_t(n);
    return true;
}

uint8_t byte_at(module_reader &r, uint64_t at) {
    if (r.state != module_file_state::open) return 0;
    // The first test keeps the subtraction from wrapping below zero, and an empty window fails the
    // second, which forces a load.
    if (at < r.window_at || at - r.window_at >= r.window_count) {
        if (!load_window(r, at)) {
            // Later reads return 0 without touching the file, so a caller can read several fields
            // and test reader_ok once.
            r.state = module_file_state::failed;
            return 0;
        }
    }
    return r.window[at - r.window_at];
}

uint64_t little_endian(module_reader &r, uint64_t at, uint32_t bytes) {
    uint64_t v = 0;
    // Bytes are fetched one by one, so a value may straddle two windows. Bytes 34 12 (hex) give
    // 0x1234.
    for (uint32_t i = 0; i < bytes; ++i) v |= uint64_t(byte_at(r, at + i)) << (8 * i);
    return v;
}

bool try_open(module_reader &r) { return reopen_unit(&r.fcb, false) == 0; }

} // namespace

bool open_module(module_reader &r, const char *path) {
    std::memset(&r.fcb, 0, sizeof r.fcb);
    size_t n = strnlen(path, module_path_capacity);
    std::memcpy(r.path, path, n);
    r.path[n] = '\0';
    // The FCB points into the reader's own path and window, so an open reader must not be copied
    // or moved.
    r.fcb.name = r.path;
    r.fcb.name_length = uint16_t(n);
    r.fcb.fcb_size = fcb_fixed_size + module_path_capacity;
    r.fcb.action = action_read;
    r.fcb.buffer = r.window;
    r.fcb.buffer_size = module_window_size;
    r.fcb.record_length = int32_t(module_window_size);
    r.window_at = 0;
    r.window_count = 0;
    bool opened = try_open(r) || try_open(r);
    r.state = opened ? module_file_state::open : module_file_state::failed;
    return opened;
}

void close_module(module_reader &r) {
    // The handle decides, not the state: a reader that failed in a read may still have its file to
    // close.
    if (r.fcb.handle) close_unit_file(&r.fcb);
    r.state = module_file_state::closed;
}

bool reader_ok(const module_reader &r) { return r.state == module_file_state::open; }

uint8_t read_u8(module_reader &r, uint64_t at) { return byte_at(r, at); }
uint16_t read_u16(module_reader &r, uint64_t at) { return uint16_t(little_endian(r, at, 2)); }
uint32_t read_u32(module_reader &r, uint64_t at) { return uint32_t(little_endian(r, at, 4)); }
uint64_t read_u64(module_reader &r, uint64_t at) { return little_endian(r, at, 8); }

void read_name(module_reader &r, uint64_t at, uint32_t n, routine_name &name) {
    if (n > longest_routine_name) n = longest_routine_name;
    for (uint32_t i = 0; i < n; ++i) name.text[i] = char(byte_at(r, at + i));
    name.length = n;
    name.text[n] = '\0';
}

void read_c_name(module_reader &r, uint64_t at, routine_name &name) {
    uint32_t n = 0;
    // A failed read also yields 0 and ends the name, so only reader_ok tells a complete name from
    // one cut by a failure.
    while (n < longest_routine_name && reader_ok(r)) {
        char c = char(byte_at(r, at + n));
        if (c == '\0') break;
        name.text[n++] = c;
    }
    name.length = n;
    name.text[n] = '\0';
}

} // namespace vn
