// Numeric input internals shared by the formatted editors and the
// list-directed readers: zero completion, digit-string values, scaled store.
#pragma once
#include <cstdint>

#include "core/item.h"
#include "core/statement.h"
#include "vunowiod/read.h"

namespace vn {

using dec_scan = vn_dec_scan;

// Characters a scan keeps at most (sign included); text has one more for the NUL.
inline constexpr int16_t scan_text_capacity = 30;

// What _vn_init_dec_scan does, inline for the editors: a scan record with
// nothing consumed, kept or started, and an empty text.
inline void init_dec_scan(dec_scan &scan) {
    scan.consumed = 0;
    scan.stored = 0;
    scan.started = 0;
    // A field whose first character already set a status is never scanned:
    // it must read as an empty field, not as what the caller's stack held.
    scan.stop_char = 0;
    scan.text[0] = '\0';
}

// A scan that ended at the end of its field (or at a comma) without keeping
// anything reads as the single digit 0.
inline void zero_complete(dec_scan &scan) {
    if (scan.stop_char == 0 && scan.stored == 0) {
        scan.text[0] = '0';
        scan.text[1] = '\0';
        scan.stored = 1;
    }
}

// Whether a scan's text holds a digit after its optional sign.
inline bool has_digits(const char *text) { return text[text[0] == '+' || text[0] == '-' ? 1 : 0] != '\0'; }

// An optionally signed digit string as a magnitude taken modulo 2^64, so
// that its low 32 bits are the wrapped 32-bit value; overflow tells whether
// the true magnitude exceeded 64 bits.
struct digit_value {
    uint64_t magnitude;
    bool negative;
    bool overflow;
};
digit_value digit_string_value(const char *text);

// The value as a signed 64-bit integer; false when it lies outside that range.
bool to_int64(const digit_value &d, int64_t &out);

// An exponent's value, saturated at +-exponent_limit: every exponent that
// large already overflows or underflows any real, so saturating changes no
// result, where wrapping at 32 bits would turn 1E4294967297 into 10.
inline constexpr int32_t exponent_limit = 99999;
int32_t exponent_value(const char *text);

// Stores the value of text (an optional sign and digits, as a scan keeps
// them) times 10^-n into element `index` of an item of the given type: the
// nearest REAL*4 or REAL*8 (nearest_real.h), or the nearest REAL*8
// truncated toward zero with a range check (16557) for INTEGER*4, *2 and
// *1; any other type gives 20585 and stores nothing. The value stored (a
// REAL*4 widened) also goes to *keep_to when keep_to is not null. Works
// whatever the status; a failed store leaves the element as it was.
void scaled_store(statement &s, const char *text, int32_t n, item_type type, void *base, int32_t index, double *keep_to);

// The REAL*8 value of a scan's text (what _vn_ascii_to_float gives); a text
// without a digit is 0 and fails the statement with 22640.
double ascii_to_float(statement &s, const dec_scan &scan);

} // namespace vn
