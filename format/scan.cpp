// Numeric field scanning: the scan record, the scanner that copies sign and
// digits out of the record, and the record end of the free-form readers.
#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "files/record.h"
#include "format/scan.h"
#include "format/stmt_flags.h"
#include "support/ctype.h"
#include "vunowiod/records.h"

namespace vn {
namespace {

// Keeps one character of the number; the 31st is refused with 22640, and
// the scan goes on over the rest of its limit (blanks, once a status is set).
void keep(dec_scan &s, char c) {
    if (s.stored >= scan_text_capacity) {
        set_status(st_bad_number);
        return;
    }
    s.text[s.stored++] = c;
}

} // namespace
} // namespace vn

using namespace vn;

extern "C" VN_API void _vn_init_dec_scan(vn_dec_scan *s) {
    s->consumed = 0;
    s->stored = 0;
    s->started = 0;
}

extern "C" VN_API void _vn_scan_digits(uint8_t limit, vn_dec_scan *s) {
    if (io.status != 0) return;
    s->stop_char = 0;
    int32_t count = 0;
    for (;;) {
        const int32_t c = records.last_char;
        if (c >= 0 && c <= 255 && is_digit(uint8_t(c))) {
            s->started = 1;
            keep(*s, char(c));
        } else if (c == '+' || c == '-') {
            if (s->started) {
                s->stop_char = uint8_t(c);  // a sign after digits begins an exponent
                break;
            }
            s->started = 1;
            keep(*s, char(c));
        } else if (c == ' ') {
            if (stmt.list_directed) {
                s->stop_char = ' ';
                break;
            }
            if (s->started && stmt.bz_mode) keep(*s, '0');
        } else if (c == ',') {
            break;  // already taken: the next field starts after it
        } else {
            // A NUL cannot be told from "end of field" in stop_char, so it
            // fails here rather than end the field unnoticed.
            if (c == 0) set_status(st_bad_number);
            s->stop_char = uint8_t(c);
            break;
        }
        if (++count >= limit) break;
        _vn_get_fmt_byte();
    }
    s->text[s->stored] = '\0';
    s->started = 1;
    s->consumed = int16_t(s->consumed + count);
}

extern "C" VN_API void _vn_EOL_FF(void) {
    vn_fcb *f = io.current_fcb;
    if (io.status != 0 || !f) return;
    if (f->sequential) f->record_number += 1;
    _vn_end_input_record();
}
