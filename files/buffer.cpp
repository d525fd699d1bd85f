// Record buffers: loading and writing out a unit's window, byte transfers
// through it, the switch between reading and writing, and write-outs.
#include <cstdint>
#include <cstring>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "core/units.h"
#include "files/buffer.h"
#include "files/held_bytes.h"
#include "files/hostfile.h"
#include "host/host.h"
#include "vunowiod/heap.h"
#include "vunowiod/hostfile.h"
#include "vunowiod/records.h"
#include "vunowiod/statement.h"

namespace vn {

namespace {

// A callback unit's read function reports what it stored. 0 means the
// program has no more input: end of file, as on a host file. A negative
// result, or one above the buffer's size (the function claims bytes the
// buffer cannot hold), is a failed read: nothing of it is used.
void load_from_callback(statement &s, vn_fcb *f) {
    f->buffer_count = 0;
    if (!f->read_callback) {
        s.fail(st_callback_missing);
        return;
    }
    int32_t n = f->read_callback(f->unit, f->buffer, f->buffer_size);
    if (n < 0 || n > int32_t(f->buffer_size)) {
        s.fail(st_read_failed);
    } else if (n == 0) {
        f->eof_state = eof_at_end;
        s.pending = record_end::end_of_file;
    } else {
        f->buffer_count = uint16_t(n);
    }
}

void show_prompt(const vn_fcb *f) {
    if (!f->console_read || !io.console_mode || _vn__prompt.len <= 0 || !_vn__prompt.addr) return;
    host::write(io.std_out, _vn__prompt.addr, uint32_t(_vn__prompt.len));
}

void load_from_host(statement &s, vn_fcb *f) {
    show_prompt(f);
    f->buffer_count = 0;
    if (seek_unit(f, f->buffer_file_pos, 0) < 0) {
        s.fail(st_read_failed);
        return;
    }
    int32_t n = read_unit(f);
    if (n < 0) {
        s.fail(st_read_failed);
        return;
    }
    // Bytes beyond the end of reach are not the unit's; a window with no
    // room before that end, of a file that goes on, cannot be read.
    const uint32_t capacity = window_capacity(f);
    if (capacity == 0 && n > 0) return s.fail(st_read_failed);
    f->buffer_count = uint32_t(n) < capacity ? uint32_t(n) : capacity;
    if (f->buffer_count > f->buffer_pos) return;
    f->eof_state = eof_at_end;
    s.pending = record_end::end_of_file;
    if (f->transparent) {
        f->buffer_file_pos = -1;
        f->record_number = f->record_number == 1 ? f->record_pos : f->record_number - 1;
    }
}

// A device takes the bytes where it stands; a file's window goes to its
// offset.
int32_t write_to_host(vn_fcb *f) {
    if (f->device != 0) return write_unit(f, f->buffer_count) == 0 ? st_ok : st_write_failed;
    return write_window(f, f->buffer_file_pos, f->buffer_count);
}

} // namespace

void write_out_and_advance(statement &s, vn_fcb *f) { f->buffer_file_pos += int32_t(write_buffer(s)); }

void write_out_keeping_position(statement &s, vn_fcb *f) {
    if (!f->buffer_dirty) return;
    if (f->device != 0) return write_out_and_advance(s, f);
    const uint32_t count = f->buffer_count, pos = f->buffer_pos;
    const eof_mark eof = f->eof_state;
    write_buffer(s);
    if (!s.ok()) return;
    f->buffer_count = count;
    f->buffer_pos = pos;
    f->eof_state = eof;
}

void put_bytes(statement &s, vn_fcb *f, const uint8_t *src, uint32_t n) {
    if (!flows_through(f)) {
        // The end of a direct record is checked at every byte.
        for (uint32_t i = 0; i < n; ++i) put_byte(s, src[i]);
        return;
    }
    if (n == 0 || !s.ok()) return;
    if (!f->buffer) return s.fail(st_write_failed);
    while (n > 0) {
        if (f->buffer_pos >= window_capacity(f)) {
            next_wr_buffer(s);
            if (!s.ok()) return;
        }
        const uint32_t room = window_capacity(f) - f->buffer_pos;
        const uint32_t k = room < n ? room : n;
        std::memcpy(f->buffer + f->buffer_pos, src, k);
        commit_to_window(*f, k);
        src += k;
        n -= k;
    }
}

uint32_t write_buffer(statement &s) {
    vn_fcb *f = s.unit;
    if (!f || !f->buffer_dirty) return 0;
    uint32_t written = 0;
    if (is_callback_unit(f)) {
        if (!f->write_callback) s.fail(st_callback_missing);
        else if (f->write_callback(f->unit, f->buffer, f->buffer_count) < 0) s.fail(st_write_failed);
    } else if (const int32_t st = write_to_host(f)) {
        s.fail(st);
    } else {
        written = f->buffer_count;
    }
    f->buffer_count = 0;
    f->buffer_pos = 0;
    f->buffer_dirty = 0;
    f->eof_state = eof_none;
    return written;
}

void load_window(statement &s) {
    vn_fcb *f = s.unit;
    if (!f || !s.ok()) return;
    if (!f->buffer) {
        s.fail(st_read_failed);
        return;
    }
    if (f->eof_state != eof_none) {
        f->eof_state = eof_at_end;
        f->buffer_count = 0;
        s.pending = record_end::end_of_file;
    } else if (is_callback_unit(f)) {
        load_from_callback(s, f);
    } else {
        load_from_host(s, f);
    }
    f->buffer_dirty = 0;
}

void read_buffer(statement &s) {
    load_window(s);
    s.report_pending();
}

void next_window(statement &s) {
    vn_fcb *f = s.unit;
    if (!f || !s.ok()) return;
    const uint32_t consumed = f->buffer_count;
    uint32_t written = write_buffer(s);
    f->buffer_pos = 0;
    f->buffer_file_pos += int32_t(written ? written : consumed);
    load_window(s);
}

void next_buffer(statement &s) {
    next_window(s);
    s.report_pending();
}

void refuse_past_reach(statement &s, const vn_fcb *f) {
    if (s.ok() && window_capacity(f) == 0) s.fail(st_write_failed);
}

void next_wr_buffer(statement &s) {
    vn_fcb *f = s.unit;
    if (!f || !s.ok()) return;
    const uint32_t capacity = window_capacity(f);
    write_buffer(s);
    f->buffer_file_pos += int32_t(capacity);
    f->buffer_count = 0;
    f->buffer_pos = 0;
    refuse_past_reach(s, f);
    if (!s.ok() || !(f->formatted & fmt_reread_written)) return;
    // Stepping back re-read this part of the file: what follows the written
    // bytes is still there and must survive the window's write-out. What
    // the re-read meets, the written bytes do not care about.
    f->formatted &= uint8_t(~fmt_reread_written);
    load_window(s);
    s.status = 0;
    s.pending = record_end::none;
    f->eof_state = eof_none;
}

int32_t next_byte(statement &s, vn_fcb &f) {
    if (byte_at_hand(&f)) return take_byte(&f);
    if (!f.buffer) {
        s.fail(st_read_failed);
        return -1;
    }
    if (!flows_through(&f)) {
        s.pending = record_end::end_of_record;
        return 0;
    }
    next_window(s);
    if (!s.ok() || s.pending != record_end::none) return -1;
    return take_byte(&f);
}

int32_t get_byte(statement &s) {
    vn_fcb *f = s.unit;
    if (!f || !s.ok()) return -1;
    const int32_t c = next_byte(s, *f);
    s.report_pending();
    return c;
}

void put_byte(statement &s, uint8_t c) {
    vn_fcb *f = s.unit;
    if (!f || !s.ok()) return;
    if (!f->buffer) {
        s.fail(st_write_failed);
        return;
    }
    if (!flows_through(f)) {
        if (f->record_pos >= f->record_length) {
            s.fail(st_end_of_record);
            return;
        }
    } else if (f->buffer_pos >= window_capacity(f)) {
        next_wr_buffer(s);
        if (!s.ok()) return;
    }
    f->buffer[f->buffer_pos] = c;
    if (flows_through(f)) {
        commit_to_window(*f, 1);
    } else {
        // A direct record lies whole in the window: the count already covers it.
        take_from_window(*f, 1);
        f->buffer_dirty = 1;
    }
}

void set_read_mode(statement &s) {
    vn_fcb *f = s.unit;
    if (!f) return;
    if (f->action != 0 && !(f->action & action_read)) s.fail(st_read_failed);
    if (!s.ok()) return;
    f->position = 0;
    if (f->last_op == op_write) write_out_and_advance(s, f);
    f->last_op = op_read;
}

void set_write_mode(statement &s) {
    vn_fcb *f = s.unit;
    if (!f) return;
    if (f->action != 0 && !(f->action & action_write)) s.fail(st_write_failed);
    if (!s.ok()) return;
    f->position = 0;
    if (f->last_op != op_write) {
        truncate(s);
        if (f->device != 0) {
            f->eof_state = eof_none;
            f->buffer_count = 0;
            f->buffer_pos = 0;
        } else {
            const uint32_t capacity = window_capacity(f);
            if (f->buffer_pos == capacity) {
                write_buffer(s);
                f->buffer_file_pos += int32_t(capacity);
                f->buffer_pos = 0;
            }
            f->buffer_count = f->buffer_pos;
        }
    }
    f->last_op = op_write;
}

void truncate(statement &s) {
    vn_fcb *f = s.unit;
    if (!f || !s.ok() || f->device != 0) return;
    if (f->sequential) {
        int64_t cut = int64_t(f->buffer_file_pos) + f->buffer_pos;
        f->buffer_count = f->buffer_pos;
        if (int64_t(unit_file_size(f)) > cut) cut_file(s, f, int32_t(cut));
        return;
    }
    int64_t m = int64_t(f->record_number) + ((f->direct & direct_headerless) || f->transparent ? 0 : 1);
    if (m >= f->file_records) return;
    int64_t cut = int64_t(f->record_length) * m;
    if (cut < 0 || cut > INT32_MAX) {
        s.fail(st_truncate_failed);
        return;
    }
    f->file_records = int32_t(m);
    // Only the loaded bytes at or after the cut are dropped: a cut beyond
    // the window leaves its count alone, one before it empties the window.
    if (f->buffer_file_pos >= 0) {
        int64_t keep = cut - f->buffer_file_pos;
        if (keep < 0) keep = 0;
        if (keep < f->buffer_count) f->buffer_count = uint16_t(keep);
    }
    cut_file(s, f, int32_t(cut));
}

int32_t flush_unit(statement &s, int32_t unit) {
    if (vn_fcb *f = begin_unit_statement(s, unit, true)) {
        write_out_and_advance(s, f);
        if (s.ok() && write_held_bytes(f) != 0) s.fail(st_write_failed);
    }
    release_fcb(s);
    return s.status;
}

// The console output unit is selected for the write-out and the statement's
// unit put back after it.
int32_t conflsh(statement &s) {
    vn_fcb *f = find_unit(unit_console_out);
    if (!f) return 0;
    vn_fcb *saved = s.unit;
    s.unit = f;
    if (f->last_op == op_write) {
        f->buffer_count = f->buffer_pos;
        if (f->at_record_start) {
            put_byte(s, '\r');
            put_byte(s, '\n');
            f->at_record_start = 0;
        }
    }
    int32_t result = int32_t(write_buffer(s));
    s.unit = saved;
    return result;
}

} // namespace vn

using namespace vn;

extern "C" {

VN_API vn_chardesc _vn__prompt = {nullptr, 0};

VN_API uint32_t _vn_write_buffer(void) { return write_buffer(stmt); }
VN_API void _vn_read_buffer(void) { read_buffer(stmt); }
VN_API void _vn_next_buffer(void) { next_buffer(stmt); }
VN_API void _vn_next_wr_buffer(void) { next_wr_buffer(stmt); }
VN_API int32_t _vn_get_byte(void) { return get_byte(stmt); }
VN_API void _vn_put_byte(uint8_t c) { put_byte(stmt, c); }
VN_API void _vn_set_read_mode(void) { set_read_mode(stmt); }
VN_API void _vn_set_write_mode(void) { set_write_mode(stmt); }
VN_API void _vn_truncate(void) { truncate(stmt); }
VN_API int32_t _vn_flush_unit(int32_t unit) { return flush_unit(stmt, unit); }
VN_API int32_t _vn_conflsh(void) { return conflsh(stmt); }

} // extern "C"
