// The set-up of a connection after its host open: buffer sizes, the layout
// byte of unformatted sequential files, and positioning at the end for
// APPEND, with the trailing end-of-file characters of a text file removed.
#include <cstdint>

#include "core/fcb.h"
#include "core/status.h"
#include "core/units.h"
#include "files/buffer.h"
#include "files/hostfile.h"
#include "statements/connection.h"
#include "statements/file_peek.h"
#include "statements/open_keywords.h"
#include "statements/open_request.h"
#include "unformatted/layout.h"

namespace vn {

namespace {

constexpr uint8_t text_eof = 0x1A;
constexpr uint16_t device_buffer_size = 256;
constexpr uint16_t tail_chunk = 128;  // bytes looked at per step when trimming the end of a text file

bool may_read(const vn_fcb &f) { return f.action == 0 || (f.action & action_read); }

// The next transfer starts after the last byte of the file: in the loaded
// buffer when it holds the whole file, else in an empty window at the end.
void position_at_end(vn_fcb &f, int32_t size) {
    if (f.buffer_file_pos == 0 && int64_t(f.buffer_count) == size) {
        f.buffer_pos = f.buffer_count;
    } else {
        f.buffer_file_pos = size;
        f.buffer_count = f.buffer_pos = 0;
    }
    f.position = position_set | position_append;
}

void set_up_transparent(statement &s, const open_request &rq, const open_flags &flags) {
    vn_fcb *f = s.unit;
    if (rq.recl && *rq.recl != 1) {
        s.fail(st_recl_mismatch);
        return;
    }
    f->record_length = 1;
    f->buffer_size = uint16_t(working_block_size());
    f->buffer_file_pos = -1;
    alloc_buffer(s);
    if (!s.ok() || !flags.append) return;
    int32_t size = f->file_records;
    // Only a file that fits the buffer is worth loading: of a larger one the
    // first window would not be used.
    if (size > 0 && size <= int64_t(f->buffer_size) && seek_unit(f, 0, 0) == 0) {
        int32_t n = read_unit(f);
        f->buffer_count = uint16_t(n > 0 ? n : 0);
    }
    position_at_end(*f, size);
    f->record_number = size;
}

void set_up_unformatted_sequential(statement &s, const open_request &rq, const open_flags &flags) {
    vn_fcb *f = s.unit;
    // Refused before the layout byte is written, so that a failed OPEN
    // leaves an empty file empty.
    if (rq.recl) {
        s.fail(st_bad_recl);
        return;
    }
    f->buffer_size = uint16_t(working_block_size());
    alloc_buffer(s);
    if (!s.ok()) return;
    int32_t size = f->file_records;
    if (size == 0) {
        set_write_mode(s);
        f->unformatted |= unformatted_prefixed;
        put_byte(s, layout_prefixed);
        return;
    }
    set_read_mode(s);
    int32_t layout = get_byte(s);
    if (!s.ok()) return;
    if (layout == layout_prefixed) {
        f->unformatted |= unformatted_prefixed;
    } else if (layout == layout_escaped) {
        f->unformatted = uint8_t((f->unformatted & ~unformatted_prefixed) | unformatted_default);
    } else {
        s.fail(st_bad_header);
        return;
    }
    if (flags.append) position_at_end(*f, size);
}

// The size of the file without the 0x1A bytes at its end, or -1 when its
// bytes cannot be read.
int32_t size_without_text_end(vn_fcb *f, int32_t size) {
    uint8_t area[tail_chunk];
    int32_t end = size;
    while (end > 0) {
        int32_t start = end > tail_chunk ? end - tail_chunk : 0;
        int32_t n = end - start;
        if (peek_file(f, start, area, uint16_t(n)) != n) return -1;
        while (n > 0 && area[n - 1] == text_eof) --n;
        end = start + n;
        if (n > 0) break;
    }
    return end;
}

void set_up_formatted_sequential(statement &s, const open_request &rq, const open_flags &flags) {
    vn_fcb *f = s.unit;
    f->buffer_size = f->device ? device_buffer_size : uint16_t(working_block_size());
    f->line_length = default_line_length;
    apply_line_length(s, *f, rq.recl);
    alloc_buffer(s);
    if (!s.ok() || !flags.append || f->file_records == 0) return;
    int32_t size = size_without_text_end(f, f->file_records);
    if (size < 0) {
        s.fail(st_read_failed);
        return;
    }
    // Only a file that ends in 0x1A is cut: a read-only connection to a
    // clean file must not fail on a truncation it does not need.
    if (size < f->file_records) {
        cut_file(s, f, size);
        if (!s.ok()) return;
        f->file_records = size;
    }
    f->buffer_file_pos = size;
    f->buffer_count = f->buffer_pos = 0;
    if (may_read(*f)) set_read_mode(s);
    f->position = position_set | position_append;
}

} // namespace

void set_up_connection(statement &s, const open_request &rq, const open_flags &flags) {
    vn_fcb *f = s.unit;
    if (!s.ok() || !f) return;
    // STATUS='SCRATCH' on a device would delete the device's name at CLOSE.
    if (!owns_host_file(*f)) f->scratch = 0;
    const uint32_t size = flags.replace ? 0 : unit_file_size(f);
    // A file larger than the unit's reach is connected all the same, with
    // the size the unit can reach; only its end cannot be positioned at.
    const bool beyond_reach = size > uint32_t(max_file_end);
    if (beyond_reach && flags.append) return s.fail(st_open_failed);
    f->file_records = beyond_reach ? max_file_end : int32_t(size);
    if (f->transparent) set_up_transparent(s, rq, flags);
    else if (f->direct & direct_access) set_up_direct(s, rq, flags);
    else if (f->unformatted) set_up_unformatted_sequential(s, rq, flags);
    else set_up_formatted_sequential(s, rq, flags);
}

} // namespace vn
