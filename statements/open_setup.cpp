// The set-up of a connection after its host open: buffer sizes, the layout
// byte of unformatted sequential files, and positioning at the end for
// APPEND, with the trailing end-of-file characters of a text file removed.
#include <cstdint>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "core/units.h"
#include "statements/connection.h"
#include "statements/file_peek.h"
#include "statements/open_keywords.h"
#include "statements/open_request.h"
#include "unformatted/layout.h"
#include "vunowiod/hostfile.h"
#include "vunowiod/records.h"

namespace vn {

namespace {

constexpr uint8_t text_eof = 0x1A;
constexpr uint16_t device_buffer_size = 256;
constexpr uint16_t tail_chunk = 128;  // bytes looked at per step when trimming the end of a text file

bool may_read(const vn_fcb &f) { return f.action == 0 || (f.action & action_read); }

// The next transfer starts after the last byte of the file: in the loaded
// buffer when it holds the whole file, else in an empty window at the end.
void position_at_end(vn_fcb &f, int32_t size) {
    if (f.buffer_file_pos == 0 && f.buffer_count == size) {
        f.buffer_pos = f.buffer_count;
    } else {
        f.buffer_file_pos = size;
        f.buffer_count = f.buffer_pos = 0;
    }
    f.position = position_set | position_append;
}

void set_up_transparent(const open_request &rq, const open_flags &flags) {
    vn_fcb *f = stmt.unit;
    if (rq.recl && *rq.recl != 1) {
        set_status(st_recl_mismatch);
        return;
    }
    f->record_length = 1;
    f->buffer_size = uint16_t(working_block_size());
    f->buffer_file_pos = -1;
    _vn_alloc_buffer();
    if (stmt.status != 0 || !flags.append) return;
    int32_t size = f->file_records;
    // Only a file that fits the buffer is worth loading: of a larger one the
    // first window would not be used.
    if (size > 0 && size <= f->buffer_size && _vn__lseek(0, 0) == 0) {
        int32_t n = _vn_7_read();
        f->buffer_count = uint16_t(n > 0 ? n : 0);
    }
    position_at_end(*f, size);
    f->record_number = size;
}

void set_up_unformatted_sequential(const open_request &rq, const open_flags &flags) {
    vn_fcb *f = stmt.unit;
    // Refused before the layout byte is written, so that a failed OPEN
    // leaves an empty file empty.
    if (rq.recl) {
        set_status(st_bad_recl);
        return;
    }
    f->buffer_size = uint16_t(working_block_size());
    _vn_alloc_buffer();
    if (stmt.status != 0) return;
    int32_t size = f->file_records;
    if (size == 0) {
        _vn_set_write_mode();
        f->unformatted |= unformatted_prefixed;
        _vn_put_byte(layout_prefixed);
        return;
    }
    _vn_set_read_mode();
    int32_t layout = _vn_get_byte();
    if (stmt.status != 0) return;
    if (layout == layout_prefixed) {
        f->unformatted |= unformatted_prefixed;
    } else if (layout == layout_escaped) {
        f->unformatted = uint8_t((f->unformatted & ~unformatted_prefixed) | unformatted_default);
    } else {
        set_status(st_bad_header);
        return;
    }
    if (flags.append) position_at_end(*f, size);
}

// The size of the file without the 0x1A bytes at its end, or -1 when its
// bytes cannot be read.
int32_t size_without_text_end(int32_t size) {
    uint8_t area[tail_chunk];
    int32_t end = size;
    while (end > 0) {
        int32_t start = end > tail_chunk ? end - tail_chunk : 0;
        int32_t n = end - start;
        if (peek_file(start, area, uint16_t(n)) != n) return -1;
        while (n > 0 && area[n - 1] == text_eof) --n;
        end = start + n;
        if (n > 0) break;
    }
    return end;
}

void set_up_formatted_sequential(const open_request &rq, const open_flags &flags) {
    vn_fcb *f = stmt.unit;
    f->buffer_size = f->device ? device_buffer_size : uint16_t(working_block_size());
    f->line_length = default_line_length;
    apply_line_length(*f, rq.recl);
    _vn_alloc_buffer();
    if (stmt.status != 0 || !flags.append || f->file_records == 0) return;
    int32_t size = size_without_text_end(f->file_records);
    if (size < 0) {
        set_status(st_read_failed);
        return;
    }
    // Only a file that ends in 0x1A is cut: a read-only connection to a
    // clean file must not fail on a truncation it does not need.
    if (size < f->file_records) {
        _vn_chopfil(size);
        if (stmt.status != 0) return;
        f->file_records = size;
    }
    f->buffer_file_pos = size;
    f->buffer_count = f->buffer_pos = 0;
    if (may_read(*f)) _vn_set_read_mode();
    f->position = position_set | position_append;
}

} // namespace

void set_up_connection(const open_request &rq, const open_flags &flags) {
    vn_fcb *f = stmt.unit;
    if (stmt.status != 0 || !f) return;
    // STATUS='SCRATCH' on a device would delete the device's name at CLOSE.
    if (!owns_host_file(*f)) f->scratch = 0;
    uint32_t size = flags.replace ? 0 : _vn__lsize();
    // File offsets are 32-bit signed throughout: a larger file cannot be
    // positioned in, so it is not connected at all.
    if (size > uint32_t(INT32_MAX)) {
        set_status(st_open_failed);
        return;
    }
    f->file_records = int32_t(size);
    if (f->transparent) set_up_transparent(rq, flags);
    else if (f->direct & direct_access) set_up_direct(rq, flags);
    else if (f->unformatted) set_up_unformatted_sequential(rq, flags);
    else set_up_formatted_sequential(rq, flags);
}

} // namespace vn
