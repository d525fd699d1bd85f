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

// `action` bits; bits 4-6 hold the sharing code (the DOS sharing modes).
inline constexpr uint8_t action_read = 0x01;
inline constexpr uint8_t action_write = 0x02;
inline constexpr uint8_t action_share_mask = 0x70;
inline constexpr uint8_t share_deny_both = 0x10;
inline constexpr uint8_t share_deny_write = 0x20;
inline constexpr uint8_t share_deny_read = 0x30;
inline constexpr uint8_t share_deny_none = 0x40;

// `position` bits
inline constexpr uint8_t position_set = 0x01;          // OPEN has set the position
inline constexpr uint8_t position_rewind = 0x02;       // POSITION='REWIND'
inline constexpr uint8_t position_append = 0x04;       // POSITION='APPEND', or positioned at the end
inline constexpr uint8_t position_unspecified = 0x08;  // no POSITION= given

// `unformatted` values
inline constexpr uint8_t unformatted_default = 1;   // direct without FORM=; sequential escaped-byte layout
inline constexpr uint8_t unformatted_prefixed = 2;  // FORM='UNFORMATTED'; sequential length-prefixed layout

// `eof_state`: where the unit's data ends.
enum eof_mark : uint8_t {
    eof_none = 0,       // data may follow the loaded buffer
    eof_in_buffer = 1,  // the data ends within the loaded buffer
    eof_at_end = 3,     // the unit is at end of file (read to its end, or after ENDFILE)
};

// `input_at_eor` bits: how the input record under way has ended.
inline constexpr uint8_t eor_none = 0x00;         // it has not ended
inline constexpr uint8_t eor_at_cr = 0x01;        // its CR (and the LF after it) has been taken
inline constexpr uint8_t eor_at_file_end = 0x02;  // the file ended without a line end

// `last_op`: the direction of the last buffer use.
enum buffer_op : uint8_t {
    op_none = 0,
    op_read = 'r',
    op_write = 'w',
};

// `backslash_mark` and `dollar_mark` bits
inline constexpr uint8_t mark_none = 0x00;     // no mark met or pending
inline constexpr uint8_t mark_pending = 0x01;  // the next record's line end is suppressed
inline constexpr uint8_t mark_met = 0x80;      // met in this record; pending once it ends

// The FCB accounts for its name as if the fixed part took this many bytes
// (with the NUL), whatever the host's structure size: fcb_size is the name
// capacity plus this.
inline constexpr uint32_t fcb_fixed_size = 96;

using io_callback = int32_t (*)(int32_t unit, void *buffer, int32_t size);

} // namespace vn

struct vn_fcb {
    vn_fcb *next;                // next FCB of the unit table
    uint8_t carriage_control;    // 1: a record's first character is its control character
    uint8_t scratch;             // 1: the file is deleted at close
    uint8_t direct;              // direct_* bits
    uint8_t sequential;          // 1: sequential access
    uint8_t transparent;         // 1: ACCESS='TRANSPARENT'
    uint8_t internal;            // 1: the internal-file unit
    uint8_t buffer_dirty;        // 1: the buffer holds bytes not yet written
    uint8_t device;              // device_* bits; 0 for a disk file
    uint8_t console_read;        // 1: input comes through the console read
    uint8_t unformatted;         // 0 formatted, or an unformatted_* layout
    uint8_t formatted;           // fmt_* bits
    uint8_t blank_zero;          // 1: BLANK='ZERO'
    uint8_t at_record_start;     // the next output character is a record's control character
    uint8_t control_column;      // 1: column 0 of the output record is its control character, with no byte in the file
    uint8_t input_at_eor;        // eor_* bits
    vn::eof_mark eof_state;      // where the data ends
    uint8_t position;            // position_* bits
    uint8_t action;              // action_* bits and the sharing code
    uint8_t backslash_mark;      // mark_* bits of '\'
    uint8_t dollar_mark;         // mark_* bits of '$'
    uint8_t nonadvancing;        // the current statement is ADVANCE='NO'
    uint8_t prev_nonadvancing;   // the previous one was
    vn::buffer_op last_op;       // direction of the last buffer use
    int32_t tab_origin;          // the record position that T1 refers to
    int32_t file_records;        // direct: records with the header; internal: elements; else the size at OPEN
    int32_t buffer_file_pos;     // file offset of the buffer's first byte; -1 when none is loaded
    int32_t record_pos;          // position in the current record, from 0
    uint16_t line_length;        // record length for list-directed output; detached: the old unit
    // The window's positions have 32 bits: a file's buffer holds at most
    // 65535 bytes, but an internal file's window is its variable, whose
    // elements may be longer.
    uint32_t buffer_count;       // valid bytes in the buffer
    uint32_t buffer_pos;         // the next byte in the buffer
    uint16_t unit;               // the unit number
    int32_t record_number;       // current or last record (sequential: a counter)
    uint32_t buffer_size;        // bytes of the buffer; internal files: the element length
    uint16_t name_length;        // bytes of the name; 0 when there is none
    uint8_t *buffer;             // the buffer; internal files: the variable
    int32_t record_length;       // direct: RECL; formatted output: high-water mark; unformatted input: data length
    vn::host::handle handle;     // the host file
    vn::io_callback write_callback;
    vn::io_callback read_callback;
    uint32_t fcb_size;           // name capacity plus fcb_fixed_size
    uint8_t unnamed;             // 1: connected without FILE=
    uint8_t unbuffered;          // 1: the buffer is written out after every record
    // Write-behind (files/held_bytes.h): the last bytes of a write-out that
    // stop short of a write block's end wait here for the bytes after them.
    uint8_t *held;               // host::write_block bytes, or null
    uint32_t held_count;         // bytes waiting in held
    int32_t held_file_pos;       // file offset of held's first byte
    // A block of its own, so that the FCB stays where it is when the name
    // grows: name capacity = fcb_size - 96, plus the NUL.
    char *name;
};

namespace vn {
// Bytes of the name block of an FCB whose fcb_size is `size`.
inline constexpr size_t name_block_bytes(uint32_t size) { return size_t(size - fcb_fixed_size) + 1; }
// Bytes the FCB and its name take together: the heap is asked for them as
// if they were one block, so that the sizes it refuses stay the same.
inline constexpr size_t fcb_alloc_bytes(uint32_t size) { return offsetof(vn_fcb, name) + name_block_bytes(size); }
inline uint32_t name_capacity(const vn_fcb *f) { return f->fcb_size - fcb_fixed_size; }
} // namespace vn
