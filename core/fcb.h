// File control block: the per-unit record of a connection, and the unit
// numbers with a meaning of their own.
#pragma once
#include <cstddef>
#include <cstdint>
#include "host/host.h"
#include "vunowiod/vn_common.h"

namespace vn {

// Unit numbers as the FCB holds them (16 bits, compared unsigned).
inline constexpr uint16_t unit_console_in = 32773;   // "*" for input, and unit 5 by default
inline constexpr uint16_t unit_console_out = 32774;  // "*" for output, and unit 6 by default
inline constexpr uint16_t unit_internal = 32768;     // internal files
inline constexpr uint16_t unit_detached = 65535;     // FCB of a failed statement
inline constexpr int32_t max_user_unit = 32767;

// `device` bits
inline constexpr uint8_t device_char = 0x01;       // character device or console
inline constexpr uint8_t device_attached = 0x08;   // attached by _vn_quillmark_open
inline constexpr uint8_t device_callback = 0x10;   // callback I/O

// `direct` bits
inline constexpr uint8_t direct_access = 0x01;
inline constexpr uint8_t direct_headerless = 0x02;

// `formatted` bits
inline constexpr uint8_t fmt_formatted = 0x01;
inline constexpr uint8_t fmt_pad_no = 0x02;
inline constexpr uint8_t fmt_delim_apostrophe = 0x04;
inline constexpr uint8_t fmt_delim_quote = 0x08;
inline constexpr uint8_t fmt_reread_written = 0x10;  // stepping back re-read a written buffer

// `action` bits
inline constexpr uint8_t action_read = 0x01;
inline constexpr uint8_t action_write = 0x02;
inline constexpr uint8_t action_share_mask = 0x70;

// The FCB accounts for its name as if the fixed part took this many bytes
// (with the NUL), whatever the host's structure size: fcb_size is the name
// capacity plus this.
inline constexpr uint32_t fcb_fixed_size = 96;

using io_callback = int32_t (*)(int32_t unit, void *buffer, int32_t size);

} // namespace vn

struct vn_fcb {
    vn_fcb *next;
    uint8_t carriage_control;
    uint8_t scratch;
    uint8_t direct;
    uint8_t sequential;
    uint8_t transparent;
    uint8_t internal;
    uint8_t buffer_dirty;
    uint8_t device;
    uint8_t console_read;
    uint8_t unformatted;
    uint8_t formatted;
    uint8_t blank_zero;
    uint8_t at_record_start;
    uint8_t input_at_eor;
    uint8_t eof_state;
    uint8_t position;
    uint8_t action;
    uint8_t backslash_mark;
    uint8_t dollar_mark;
    uint8_t nonadvancing;
    uint8_t prev_nonadvancing;
    uint8_t last_op;
    int32_t tab_origin;
    int32_t file_records;
    int32_t buffer_file_pos;
    int32_t record_pos;
    uint16_t line_length;
    uint16_t buffer_count;
    uint16_t buffer_pos;
    uint16_t unit;
    int32_t record_number;
    uint16_t buffer_size;
    uint16_t name_length;
    uint8_t *buffer;
    int32_t record_length;
    vn::host::handle handle;
    vn::io_callback write_callback;
    vn::io_callback read_callback;
    uint32_t fcb_size;
    uint8_t unnamed;
    uint8_t unbuffered;
    char name[1];              // name capacity = fcb_size - 96, plus the NUL
};

namespace vn {
// Bytes to allocate for an FCB whose fcb_size is `size`.
inline constexpr size_t fcb_alloc_bytes(uint32_t size) {
    return offsetof(vn_fcb, name) + (size - fcb_fixed_size) + 1;
}
inline uint32_t name_capacity(const vn_fcb *f) { return f->fcb_size - fcb_fixed_size; }
} // namespace vn
