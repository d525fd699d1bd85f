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
void write_window(vn_fcb *f) {
    uint16_t held = f->buffer_pos;
    f->buffer_count = held;
    _vn_write_buffer();
    // A clean window is not written out, but it must still move on.
    f->buffer_pos = 0;
    f->buffer_count = 0;
    f->buffer_file_pos += held;
}

void copy_in(vn_fcb *f, const uint8_t *src, uint32_t k) {
    std::memcpy(f->buffer + f->buffer_pos, src, k);
    f->buffer_pos = uint16_t(f->buffer_pos + k);
    f->record_pos += int32_t(k);
    f->buffer_dirty = 1;
    if (f->buffer_count < f->buffer_pos) f->buffer_count = f->buffer_pos;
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

// The characters asked for beyond the end of a sequential input record.
uint8_t *past_record_end(vn_fcb *f, uint8_t *p, uint32_t n) {
    f->at_record_start = 0;
    f->record_pos += int32_t(n);
    if (pad_no(f)) {
        set_status(st_end_of_record);
        return p;
    }
    if (f->nonadvancing) set_status(st_end_of_record);
    else stmt.status = 0;
    std::memset(p, ' ', n);
    return p + n;
}

uint8_t *get_fmt_sequential(vn_fcb *f, uint8_t *p, uint32_t n) {
    if (f->input_at_eor || stmt.status != 0) return past_record_end(f, p, n);
    if (!f->buffer) {
        set_status(st_read_failed);
        return p;
    }
    while (n > 0) {
        if (f->buffer_pos >= f->buffer_count) {
            _vn_next_buffer();
            if (stmt.status == 0) continue;
            if (stmt.status != st_end_of_file || f->at_record_start) return p;
            // The last record has no line end: it is complete all the same.
            stmt.status = 0;
            f->input_at_eor = eor_at_file_end;
            f->eof_state = eof_in_buffer;
            return past_record_end(f, p, n);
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
        f->record_pos += int32_t(take);
        f->buffer_pos = uint16_t(f->buffer_pos + take);
        if (!end) continue;
        f->buffer_pos = uint16_t(f->buffer_pos + 1u);  // the CR
        f->input_at_eor |= eor_at_cr;
        f->record_length = f->record_pos;
        _vn_get_byte();  // the line feed
        if (stmt.status == st_end_of_file) stmt.status = 0;
        if (stmt.status != 0) return p;
        return past_record_end(f, p, n);
    }
    return p;
}

// The first character may be the record's carriage control.
void put_fmt_sequential(vn_fcb *f, const uint8_t *src, uint32_t n) {
    _vn_put_fmt_byte(src[0]);
    put_bytes(f, src + 1, n - 1);
    if (f->record_pos > f->record_length) f->record_length = f->record_pos;
}

} // namespace

} // namespace vn

using namespace vn;

extern "C" {

VN_API void *_vn_get_n_d(void *dest, uint32_t n) {
    auto *p = static_cast<uint8_t *>(dest);
    vn_fcb *f = stmt.unit;
    if (!f || stmt.status != 0 || n == 0) return p;
    if (!f->buffer) {
        set_status(st_read_failed);
        return p;
    }
    while (n > 0 && stmt.status == 0) {
        uint32_t avail;
        if (record_mode(f)) {
            int64_t left = int64_t(f->record_length) - f->record_pos;
            if (left <= 0) {
                if (!(f->formatted & fmt_formatted) || pad_no(f)) {
                    set_status(st_record_too_short);
                    break;
                }
                std::memset(p, ' ', n);
                f->record_pos += int32_t(n);
                return p + n;
            }
            avail = uint32_t(left);
        } else {
            if (f->buffer_pos > f->buffer_count) {
                set_status(st_end_of_file);
                break;
            }
            if (f->buffer_pos == f->buffer_count) {
                if (reads_past_buffer(f, n)) {
                    const uint32_t got = read_past_buffer(stmt, f, p, n);
                    p += got;
                    n -= got;
                    continue;
                }
                _vn_next_buffer();
                continue;
            }
            avail = uint32_t(f->buffer_count - f->buffer_pos);
        }
        uint32_t k = avail < n ? avail : n;
        std::memcpy(p, f->buffer + f->buffer_pos, k);
        f->buffer_pos = uint16_t(f->buffer_pos + k);
        f->record_pos += int32_t(k);
        p += k;
        n -= k;
    }
    return p;
}

VN_API void _vn_put_n_d(const void *src, uint32_t n) {
    auto *p = static_cast<const uint8_t *>(src);
    vn_fcb *f = stmt.unit;
    if (!f || stmt.status != 0 || n == 0) return;
    if (!f->buffer) {
        set_status(st_write_failed);
        return;
    }
    while (n > 0 && stmt.status == 0) {
        uint32_t room;
        if (flows_through(f)) {
            // A transparent block that covers a whole window overwrites what
            // the window held after the position: it need not stay loaded.
            if (f->buffer_pos >= f->buffer_size || (f->transparent && n >= f->buffer_size)) {
                write_window(f);
                if (stmt.status != 0) break;
            }
            if (writes_past_buffer(f, n)) {
                write_past_buffer(stmt, f, p, n);
                break;
            }
            room = uint32_t(f->buffer_size - f->buffer_pos);
        } else {
            int64_t left = int64_t(f->record_length) - f->record_pos;
            if (left <= 0) {
                set_status(st_record_too_short);
                break;
            }
            room = uint32_t(left);
        }
        uint32_t k = room < n ? room : n;
        copy_in(f, p, k);
        p += k;
        n -= k;
    }
}

VN_API void *_vn_get_n_fmt_bytes(void *dest, uint32_t n) {
    auto *p = static_cast<uint8_t *>(dest);
    vn_fcb *f = stmt.unit;
    if (!f || n == 0) return p;
    if (f->direct & direct_access) return _vn_get_n_d(dest, n);
    return get_fmt_sequential(f, p, n);
}

VN_API void _vn_put_n_fmt_bytes(const void *src, uint32_t n) {
    vn_fcb *f = stmt.unit;
    if (!f || stmt.status != 0 || n == 0) return;
    if (f->direct & direct_access) return _vn_put_n_d(src, n);
    if (uint8_t *room = fmt_window_room(f, n)) {
        std::memcpy(room, src, n);
        fmt_window_commit(f, n);
    } else {
        put_fmt_sequential(f, static_cast<const uint8_t *>(src), n);
    }
}

} // extern "C"
