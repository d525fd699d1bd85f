// Unformatted WRITE: the start that positions the record (a direct or
// transparent record, or the prefix of a sequential one), the item call,
// and the end that completes the record: the length prefix of a record of
// unknown length, the trailer, or the end byte.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "core/units.h"
#include "files/record.h"
#include "files/buffer.h"
#include "files/hostfile.h"
#include "unformatted/frame.h"
#include "unformatted/escaped.h"
#include "unformatted/layout.h"
#include "unformatted/length_code.h"
#include "vunowiod/hostfile.h"
#include "vunowiod/records.h"
#include "vunowiod/unformatted.h"

namespace vn {

namespace {

void begin_sequential(statement &s, vn_fcb *f, uint32_t length_hint) {
    // Refused before a byte is written: the file keeps its last record whole.
    if (prefixed_layout(f) && length_hint > max_record_data) return s.fail(st_record_too_long);
    set_write_mode(s);
    if (!s.ok()) return;
    ++f->record_number;
    if (prefixed_layout(f)) {
        s.length_hint = length_hint;
        s.record_start = f->buffer_file_pos + f->buffer_pos;
        s.prefix_width = uint8_t(length_hint ? put_length_code(s, length_hint, 0, false) : put_length_code(s, 0, placeholder_width, false));
        s.byte_count = 0;
    }
    f->record_pos = 0;
}

// A record that grew too long for its length code is taken back whole:
// the file ends again where the record began.
void drop_record(statement &s, vn_fcb *f) {
    if (s.record_start >= f->buffer_file_pos) {
        f->buffer_pos = f->buffer_count = uint16_t(s.record_start - f->buffer_file_pos);
    } else {
        f->buffer_file_pos = s.record_start;
        f->buffer_pos = f->buffer_count = 0;
        f->buffer_dirty = 0;
    }
    if (int64_t(unit_file_size(f)) > s.record_start) cut_file(s, f, s.record_start);
    --f->record_number;
    s.fail(st_record_too_long);
}

// The 4-byte prefix of a record of unknown length gets the record's length.
// When the record began in an earlier window, that window is on disk: the
// four bytes go to the file at the record's start through the buffer (in
// pieces, when it is smaller), and the window then starts empty where the
// record ends.
void rewrite_placeholder(statement &s, vn_fcb *f) {
    uint8_t prefix[placeholder_width];
    const uint32_t code = length_code(s.byte_count, placeholder_width);
    for (uint32_t i = 0; i < placeholder_width; ++i) prefix[i] = uint8_t(code >> (8 * i));
    const int64_t in_window = int64_t(s.record_start) - f->buffer_file_pos;
    if (in_window >= 0 && in_window + placeholder_width <= f->buffer_count) {
        std::memcpy(f->buffer + in_window, prefix, placeholder_width);
        f->buffer_dirty = 1;
        return;
    }
    const int32_t end = f->buffer_file_pos + f->buffer_pos;
    write_buffer(s);
    for (uint32_t at = 0; at < placeholder_width && s.ok();) {
        const uint32_t k = std::min<uint32_t>(placeholder_width - at, f->buffer_size);
        f->buffer_file_pos = s.record_start + int32_t(at);
        std::memcpy(f->buffer, prefix + at, k);
        f->buffer_count = uint16_t(k);
        f->buffer_dirty = 1;
        write_buffer(s);
        at += k;
    }
    f->buffer_file_pos = end;
}

void end_prefixed_record(statement &s, vn_fcb *f) {
    if (s.length_hint == 0) rewrite_placeholder(s, f);
    if (s.ok()) put_length_code(s, s.byte_count + s.prefix_width, 0, true);
}

} // namespace

} // namespace vn

using namespace vn;

extern "C" {

VN_API int32_t _vn_ontzu(int32_t unit, uint32_t length_hint, int32_t *rec) {
    statement &s = stmt;
    vn_fcb *f = begin_unformatted(s, unit, false);
    if (!f) return s.status;
    if (f->eof_state == eof_at_end) {
        s.fail(st_write_after_endfile);
    } else if (f->direct & direct_access) {
        set_record(s, rec, 'w');
        // From now on the unit's records are taken as absolute byte numbers.
        if (s.ok() && f->transparent) f->unformatted = unformatted_default;
    } else if (rec) {
        s.fail(st_rec_sequential);
    } else {
        begin_sequential(s, f, length_hint);
    }
    return s.status;
}

VN_API int32_t _vn_nchot(const void *src, uint32_t nbytes) {
    statement &s = stmt;
    vn_fcb *f = s.unit;
    if (!f || !s.ok()) return s.status;
    if (prefixed_layout(f)) {
        if (uint64_t(s.byte_count) + nbytes > max_record_data) {
            drop_record(s, f);
            return s.status;
        }
        s.byte_count += nbytes;
        put_n_d(s, src, nbytes);
    } else if (escaped_layout(f)) {
        put_escaped(s, src, nbytes);
    } else {
        put_n_d(s, src, nbytes);
    }
    return s.status;
}

VN_API int32_t _vn_otdnu(void) {
    statement &s = stmt;
    vn_fcb *f = s.unit;
    if (f && s.ok()) {
        if (prefixed_layout(f)) {
            end_prefixed_record(s, f);
        } else if (escaped_layout(f)) {
            put_byte(s, record_end_byte);
        } else if (f->transparent) {
            f->record_number += f->record_pos - 1;
            if (f->record_number >= f->file_records) f->file_records = f->record_number;
        }
    }
    return end_unformatted(s);
}

} // extern "C"
