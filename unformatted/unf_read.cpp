// Unformatted READ: the start that positions the record (a direct or
// transparent record, or the prefix of a sequential one), the item call,
// and the end that passes the rest of the record.
#include <cstdint>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "core/units.h"
#include "files/buffer.h"
#include "files/record.h"
#include "unformatted/escaped.h"
#include "unformatted/frame.h"
#include "unformatted/layout.h"
#include "unformatted/length_code.h"
#include "vunowiod/records.h"
#include "vunowiod/unformatted.h"

namespace vn {

namespace {

// Passes n bytes of the file, window by window.
void skip_bytes(statement &s, vn_fcb *f, uint32_t n) {
    while (n > 0 && s.ok()) {
        const uint32_t avail = f->buffer_pos < f->buffer_count ? uint32_t(f->buffer_count - f->buffer_pos) : 0;
        if (avail == 0) {
            next_buffer(s);
            continue;
        }
        const uint32_t k = avail < n ? avail : n;
        f->buffer_pos += k;
        f->record_pos += int32_t(k);
        n -= k;
    }
}

// The trailer must hold what the prefix said: the distance from the
// prefix's first byte to the trailer's, in minimal width, most
// significant byte first.
void check_trailer(statement &s, uint32_t distance) {
    const uint32_t width = length_code_width(distance);
    uint32_t code = 0;
    for (uint32_t i = 0; i < width && s.ok(); ++i) code = code << 8 | uint32_t(get_byte(s) & 0xFF);
    if (s.ok() && code != length_code(distance, width)) s.fail(st_bad_record_layout);
}

// A length-prefixed record ends with the data the list left and the trailer.
void end_prefixed_record(statement &s, vn_fcb *f) {
    const int64_t left = int64_t(f->record_length) - f->record_pos;
    if (left < 0) return s.fail(st_record_too_short);
    skip_bytes(s, f, uint32_t(left));
    check_trailer(s, uint32_t(f->record_length) + s.prefix_width);
}

void begin_sequential(statement &s, vn_fcb *f) {
    set_read_mode(s);
    if (!s.ok()) return;
    if (prefixed_layout(f)) {
        uint32_t width = 0;
        const uint32_t length = get_length_code(s, &width);
        if (!s.ok()) return;
        if (length > max_record_data) return s.fail(st_bad_record_layout);
        f->record_length = int32_t(length);
        s.prefix_width = uint8_t(width);
    }
    f->record_pos = 0;
    ++f->record_number;
}

} // namespace

} // namespace vn

using namespace vn;

extern "C" {

VN_API int32_t _vn_intzu(int32_t unit, int32_t, int32_t *rec) {
    statement &s = stmt;
    vn_fcb *f = begin_unformatted(s, unit, true);
    if (!f) return s.status;
    if (f->direct & direct_access) {
        set_record(s, rec, 'r');
        if (rec && s.status == st_end_of_file) s.status = st_past_last_record;
    } else if (rec) {
        s.fail(st_rec_sequential);
    } else {
        begin_sequential(s, f);
    }
    return s.status;
}

VN_API int32_t _vn_nchin(void *dest, uint32_t nbytes) {
    statement &s = stmt;
    vn_fcb *f = s.unit;
    if (!f || !s.ok()) return s.status;
    if (escaped_layout(f)) get_escaped(s, f, static_cast<uint8_t *>(dest), nbytes);
    else get_n_d(s, dest, nbytes);
    return s.status;
}

VN_API int32_t _vn_indnu(void) {
    statement &s = stmt;
    vn_fcb *f = s.unit;
    if (f && s.ok()) {
        if (prefixed_layout(f)) end_prefixed_record(s, f);
        else if (escaped_layout(f)) skip_escaped_record(s, f);
        else if (f->transparent) f->record_number += f->record_pos - 1;
    }
    return end_unformatted(s);
}

} // extern "C"
