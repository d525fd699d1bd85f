// Escaped-byte records (layout byte 0xFC): each data byte 0xFC or 0xFE
// goes out behind an escape byte 0xFC, and an unescaped 0xFE ends the record.
#include "unformatted/escaped.h"

#include <cstdint>

#include "core/state.h"
#include "core/status.h"
#include "core/units.h"
#include "files/record.h"
#include "files/buffer.h"
#include "unformatted/layout.h"
#include "vunowiod/records.h"
#include "vunowiod/unformatted.h"

namespace vn {

namespace {

bool needs_escape(uint8_t c) { return c == escape_byte || c == record_end_byte; }

// The next byte of the file: from the window when it is at hand.
int32_t next_byte(statement &s, vn_fcb *f) {
    if (s.ok() && byte_at_hand(f)) return take_byte(f);
    return get_byte(s);
}

} // namespace

void get_escaped(statement &s, vn_fcb *f, uint8_t *dest, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        int32_t c = next_byte(s, f);
        if (c == escape_byte) {
            c = next_byte(s, f);
        } else if (c == record_end_byte && s.ok()) {
            dest[i] = uint8_t(c);
            s.fail(st_record_too_short);
        }
        if (!s.ok()) return;
        dest[i] = uint8_t(c);
    }
}

void skip_escaped_record(statement &s, vn_fcb *f) {
    while (s.ok()) {
        const int32_t c = next_byte(s, f);
        if (c == escape_byte) next_byte(s, f);
        else if (c == record_end_byte) return;
    }
}

void put_escaped(statement &s, const void *src, uint32_t n) {
    const auto *p = static_cast<const uint8_t *>(src);
    uint32_t run = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (!needs_escape(p[i])) {
            ++run;
            continue;
        }
        put_n_d(s, p + i - run, run);
        const uint8_t pair[2] = {escape_byte, p[i]};
        put_n_d(s, pair, 2);
        if (!s.ok()) return;
        run = 0;
    }
    put_n_d(s, p + n - run, run);
}

} // namespace vn

using namespace vn;

extern "C" VN_API void _vn_put_n_u(const void *src, uint32_t n) { put_escaped(stmt, src, n); }
