// Block transfers: contiguous bytes between a variable and the unit's
// buffer, raw or as characters of a formatted record, one copy per window.
#include <cstdint>
#include <cstring>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "files/buffer.h"
#include "files/hostfile.h"
#include "files/record.h"
#include "vunowiod/records.h"

namespace vn {

namespace {

constexpr uint8_t cr = 13;

// Direct units (not transparent ones) keep each transfer inside the record.
bool record_mode(const vn_fcb *f) { return (f->direct & direct_access) && !f->transparent; }

bool pad_no(const vn_fcb *f) { return (f->formatted & fmt_pad_no) != 0; }

// Writes the window out and starts the next one after its bytes, when the
// bytes before the position are all that the window holds.
void write_window(statement &s, vn_fcb *f) {
    const uint32_t held = f->buffer_pos;
    f->buffer_count = held;
    write_buffer(s);
    // A clean window is not written out, but it must still move on.
    f->buffer_pos = 0;
    f->buffer_count = 0;
    f->buffer_file_pos += held;
}

// Whole windows of a large unformatted block go between the variable and
// the file in one host call, without a copy through the buffer, when the
// window is empty and the block fills it at least once. Devices and
// callback units always go through the buffer.
bool passes_buffer(const vn_fcb *f, uint32_t n) {
    return f->sequential && !(f->formatted & fmt_formatted) && f->device == 0 && n >= f->buffer_size &&
           int64_t(f->buffer_file_pos) + f->buffer_count + n <= INT32_MAX;
}

bool writes_past_buffer(const vn_fcb *f, uint32_t n) { return f->buffer_count == 0 && passes_buffer(f, n); }

// On input the window must be used up and hold nothing unwritten; it then
// moves past its bytes, empty.
bool reads_past_buffer(vn_fcb *f, uint32_t n) {
    if (f->eof_state != eof_none || f->buffer_dirty || f->buffer_pos != f->buffer_count || !passes_buffer(f, n))
        return false;
    f->buffer_file_pos += f->buffer_count;
    f->buffer_count = f->buffer_pos = 0;
    return true;
}

void write_past_buffer(statement &s, vn_fcb *f, const uint8_t *src, uint32_t n) {
    if (write_at(f, f->buffer_file_pos, src, n) != 0) return s.fail(st_write_failed);
    f->buffer_file_pos += int32_t(n);
    f->buffer_pos = 0;
    f->record_pos += int32_t(n);
}

// Returns the bytes stored; fewer than n at the end of the file, which is
// then the status.
uint32_t read_past_buffer(statement &s, vn_fcb *f, uint8_t *dest, uint32_t n) {
    const int32_t got = read_at(f, f->buffer_file_pos, dest, n);
    if (got < 0) {
        s.fail(st_read_failed);
        return 0;
    }
    f->buffer_file_pos += got;
    f->buffer_pos = 0;
    f->record_pos += got;
    if (uint32_t(got) < n) {
        f->eof_state = eof_at_end;
        s.fail(st_end_of_file);
    }
    return uint32_t(got);
}

// The characters asked for beyond the end of a sequential input record:
// blanks, unless the end is the statement's to report.
uint8_t *past_record_end(statement &s, vn_fcb *f, uint8_t *p, uint32_t n) {
    s.pending = record_end::none;
    f->at_record_start = 0;
    f->record_pos += int32_t(n);
    if (pad_no(f)) {
        s.fail(st_end_of_record);
        return p;
    }
    if (f->nonadvancing) s.fail(st_end_of_record);
    else s.status = 0;
    std::memset(p, ' ', n);
    return p + n;
}

uint8_t *get_fmt_sequential(statement &s, vn_fcb *f, uint8_t *p, uint32_t n) {
    if (f->input_at_eor || !s.ok()) return past_record_end(s, f, p, n);
    if (!f->buffer) {
        s.fail(st_read_failed);
        return p;
    }
    while (n > 0) {
        if (f->buffer_pos >= f->buffer_count) {
            next_window(s);
            if (!s.ok()) return p;
            if (s.pending == record_end::none) continue;
            if (f->at_record_start) {
                s.report_pending();
                return p;
            }
            end_record_at_file_end(s, *f);
            return past_record_end(s, f, p, n);
        }
        f->at_record_start = 0;
        const uint8_t *src = f->buffer + f->buffer_pos;
        uint32_t avail = uint32_t(f->buffer_count - f->buffer_pos);
        uint32_t k = avail < n ? avail : n;
        const void *end = std::memchr(src, cr, k);
        uint32_t take = end ? uint32_t(static_cast<const uint8_t *>(end) - src) : k;
        std::memcpy(p, src, take);
        p += take;
        n -= take;
        take_from_window(*f, take);
        if (!end) continue;
        take_from_window(*f, 1);  // the CR
        end_record_at_cr(s, *f);
        if (!s.ok()) return p;
        return past_record_end(s, f, p, n);
    }
    return p;
}

// The first character may be the record's carriage control.
void put_fmt_sequential(statement &s, vn_fcb *f, const uint8_t *src, uint32_t n) {
    put_fmt_byte(s, src[0]);
    put_bytes(s, f, src + 1, n - 1);
    if (f->record_pos > f->record_length) f->record_length = f->record_pos;
}

} // namespace

void *get_n_d(statement &s, void *dest, uint32_t n) {
    auto *p = static_cast<uint8_t *>(dest);
    vn_fcb *f = s.unit;
    if (!f || !s.ok() || n == 0) return p;
    if (!f->buffer) {
        s.fail(st_read_failed);
        return p;
    }
    while (n > 0 && s.ok()) {
        uint32_t avail;
        if (record_mode(f)) {
            int64_t left = int64_t(f->record_length) - f->record_pos;
            if (left <= 0) {
                if (!(f->formatted & fmt_formatted) || pad_no(f)) {
                    s.fail(st_record_too_short);
                    break;
                }
                std::memset(p, ' ', n);
                f->record_pos += int32_t(n);
                return p + n;
            }
            avail = uint32_t(left);
        } else {
            if (f->buffer_pos > f->buffer_count) {
                s.fail(st_end_of_file);
                break;
            }
            if (f->buffer_pos == f->buffer_count) {
                if (reads_past_buffer(f, n)) {
                    const uint32_t got = read_past_buffer(s, f, p, n);
                    p += got;
                    n -= got;
                    continue;
                }
                next_buffer(s);
                continue;
            }
            avail = uint32_t(f->buffer_count - f->buffer_pos);
        }
        uint32_t k = avail < n ? avail : n;
        std::memcpy(p, f->buffer + f->buffer_pos, k);
        take_from_window(*f, k);
        p += k;
        n -= k;
    }
    return p;
}

void put_n_d(statement &s, const void *src, uint32_t n) {
    auto *p = static_cast<const uint8_t *>(src);
    vn_fcb *f = s.unit;
    if (!f || !s.ok() || n == 0) return;
    if (!f->buffer) {
        s.fail(st_write_failed);
        return;
    }
    while (n > 0 && s.ok()) {
        uint32_t room;
        if (flows_through(f)) {
            // A transparent block that covers a whole window overwrites what
            // the window held after the position: it need not stay loaded.
            if (f->buffer_pos >= window_capacity(f) || (f->transparent && n >= f->buffer_size)) {
                write_window(s, f);
                refuse_past_reach(s, f);
                if (!s.ok()) break;
            }
            if (writes_past_buffer(f, n)) {
                write_past_buffer(s, f, p, n);
                break;
            }
            room = window_capacity(f) - f->buffer_pos;
        } else {
            int64_t left = int64_t(f->record_length) - f->record_pos;
            if (left <= 0) {
                s.fail(st_record_too_short);
                break;
            }
            room = uint32_t(left);
        }
        uint32_t k = room < n ? room : n;
        std::memcpy(f->buffer + f->buffer_pos, p, k);
        commit_to_window(*f, k);
        p += k;
        n -= k;
    }
}

void *get_n_fmt_bytes(statement &s, void *dest, uint32_t n) {
    auto *p = static_cast<uint8_t *>(dest);
    vn_fcb *f = s.unit;
    if (!f || n == 0) return p;
    if (f->direct & direct_access) return get_n_d(s, dest, n);
    return get_fmt_sequential(s, f, p, n);
}

void put_n_fmt_bytes(statement &s, const void *src, uint32_t n) {
    vn_fcb *f = s.unit;
    if (!f || !s.ok() || n == 0) return;
    if (f->direct & direct_access) return put_n_d(s, src, n);
    if (uint8_t *room = fmt_window_room(f, n)) {
        std::memcpy(room, src, n);
        fmt_window_commit(f, n);
    } else {
        put_fmt_sequential(s, f, static_cast<const uint8_t *>(src), n);
    }
}

} // namespace vn

using namespace vn;

extern "C" {

VN_API void *_vn_get_n_d(void *dest, uint32_t n) { return get_n_d(stmt, dest, n); }
VN_API void _vn_put_n_d(const void *src, uint32_t n) { put_n_d(stmt, src, n); }
VN_API void *_vn_get_n_fmt_bytes(void *dest, uint32_t n) { return get_n_fmt_bytes(stmt, dest, n); }
VN_API void _vn_put_n_fmt_bytes(const void *src, uint32_t n) { put_n_fmt_bytes(stmt, src, n); }

} // extern "C"
