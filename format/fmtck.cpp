// Run-time format compiler: translates a format text into the compiled
// format of format/fmt_code.h, checking its syntax on the way.
#include "vunowiod/format.h"
#include "core/statement.h"
#include "core/status.h"
#include "format/fmt_code.h"
#include "support/ctype.h"

namespace vn {

namespace {

// One translation. Local to the call, so a format compiled from inside
// another statement's list cannot disturb anything.
struct translation {
    const uint8_t *text;
    uint32_t length;
    uint32_t at;        // read index; never beyond length
    uint8_t *out;
    uint32_t capacity;
    uint32_t written;
    int32_t status;     // first fault wins; translation stops at it
};

void fail(translation &t, int32_t code) {
    if (t.status == st_ok) t.status = code;
}

// The next character that counts for syntax, left unread; 0 at the end.
// Blanks and NULs may stand anywhere outside literals.
uint8_t peek(translation &t) {
    while (t.at < t.length && (t.text[t.at] == ' ' || t.text[t.at] == 0)) ++t.at;
    return t.at < t.length ? t.text[t.at] : 0;
}

uint8_t fetch(translation &t) {
    const uint8_t c = peek(t);
    if (t.at < t.length) ++t.at;
    return c;
}

void put(translation &t, uint8_t byte) {
    if (t.status != st_ok) return;
    if (t.written >= t.capacity) return fail(t, st_fmt_capacity);
    t.out[t.written++] = byte;
}

void put_high_first(translation &t, int32_t v) {
    put(t, uint8_t(v >> 8));
    put(t, uint8_t(v));
}

struct number {
    bool present;
    int32_t value;
};

// An optional sign and digits, blanks allowed between them. The value stops
// growing before 32768, which reports `overflow`; the digits are consumed.
number read_number(translation &t, int32_t overflow) {
    number n{};
    uint8_t c = peek(t);
    const bool negative = c == '-';
    const bool has_sign = negative || c == '+';
    if (has_sign) {
        ++t.at;
        c = peek(t);
    }
    bool capped = false;
    for (; is_digit(c); c = peek(t)) {
        ++t.at;
        n.present = true;
        const int32_t v = n.value * 10 + (c - '0');
        if (capped) continue;
        if (v >= 32768) {
            capped = true;
            fail(t, overflow);
        } else {
            n.value = v;
        }
    }
    // A sign belongs to a number; with no digit after it nothing can follow.
    if (has_sign && !n.present) fail(t, st_fmt_syntax);
    if (negative) n.value = -n.value;
    return n;
}

// w, d, m, e: a number that must be there and fit its byte.
uint8_t byte_operand(translation &t) {
    const number n = read_number(t, st_fmt_number);
    if (!n.present) fail(t, st_fmt_syntax);
    else if (n.value < 0 || n.value > 255) fail(t, st_fmt_number);
    return uint8_t(n.value);
}

uint8_t width_operand(translation &t) {
    const uint8_t w = byte_operand(t);
    if (w == 0) fail(t, st_fmt_width);
    return w;
}

void refuse_count(translation &t, const number &count) {
    if (count.present) fail(t, st_fmt_syntax);
}

// The code byte, with the repeat prefix when a count was written.
void put_code(translation &t, uint8_t code, const number &count) {
    if (!count.present) return put(t, code);
    if (count.value <= 0) return fail(t, st_fmt_repeat);
    put(t, code | fmt_repeat_bit);
    if (count.value > 255) {
        put(t, 0);
        put_high_first(t, count.value);
    } else {
        put(t, uint8_t(count.value));
    }
}

void separator_required(translation &t) {
    switch (peek(t)) {
    case ',': ++t.at; break;
    case ')': case '/': case ':': case '\\': case '$': break;
    default: fail(t, st_fmt_syntax);
    }
}

void optional_comma(translation &t) {
    if (peek(t) == ',') ++t.at;
}

// D, E, EN, ES, F and G; all but F may carry an exponent part, whose letter
// is kept as written. "Gw" without ".d" is refused as a missing '.': the
// layout has no form of code 5 without d and the letter byte.
void real_descriptor(translation &t, uint8_t code, const number &count) {
    put_code(t, code, count);
    put(t, width_operand(t));
    if (fetch(t) != '.') return fail(t, st_fmt_syntax);
    put(t, byte_operand(t));
    if (code == fc_f) return separator_required(t);
    const uint8_t letter = peek(t);
    if (fold_upper(letter) == 'E' || fold_upper(letter) == 'D') {
        ++t.at;
        put(t, letter);
        put(t, byte_operand(t));
    } else {
        put(t, 0);
    }
    separator_required(t);
}

// I, O, Z and B: w, then m (1 when absent).
void integer_descriptor(translation &t, uint8_t code, const number &count) {
    put_code(t, code, count);
    put(t, width_operand(t));
    uint8_t m = 1;
    if (peek(t) == '.') {
        ++t.at;
        m = byte_operand(t);
    }
    put(t, m);
    separator_required(t);
}

void a_descriptor(translation &t, const number &count) {
    put_code(t, fc_a, count);
    const number w = read_number(t, st_fmt_number);
    if (w.present && w.value <= 0) return fail(t, st_fmt_width);
    put_high_first(t, w.value);
    separator_required(t);
}

void l_descriptor(translation &t, const number &count) {
    put_code(t, fc_l, count);
    put(t, byte_operand(t));
    separator_required(t);
}

void b_or_blank_mode(translation &t, const number &count) {
    if (is_digit(peek(t))) return integer_descriptor(t, fc_b, count);
    refuse_count(t, count);
    switch (fold_upper(fetch(t))) {
    case 'N': put(t, fc_bn); break;
    case 'Z': put(t, fc_bz); break;
    default: return fail(t, st_fmt_syntax);
    }
    separator_required(t);
}

void sign_mode(translation &t, const number &count) {
    refuse_count(t, count);
    uint8_t code = fc_ss;
    switch (fold_upper(peek(t))) {
    case 'P': code = fc_sp; ++t.at; break;
    case 'S': ++t.at; break;
    }
    put(t, code);
    separator_required(t);
}

// Tn, TLn, TRn. A negative T position would be written as a large column,
// so it is refused like position 0.
void tab(translation &t, const number &count) {
    refuse_count(t, count);
    const uint8_t which = fold_upper(peek(t));
    if (which == 'L' || which == 'R') {
        ++t.at;
        const number n = read_number(t, st_fmt_number);
        if (!n.present || n.value < 1 || n.value > 127) return fail(t, st_fmt_position);
        put(t, fc_x);
        put(t, uint8_t(which == 'L' ? -n.value : n.value));
    } else {
        const number n = read_number(t, st_fmt_number);
        if (!n.present || n.value < 1) return fail(t, st_fmt_position);
        put(t, fc_t);
        put_high_first(t, n.value);
    }
    separator_required(t);
}

// nX: the count is an operand, not a repeat count. 0X moves nowhere, so that
// a format built with a computed count of 0 works; a negative count is
// refused, as X only ever moves right.
void skip(translation &t, const number &count) {
    const int32_t n = count.present ? count.value : 1;
    if (n < 0 || n > 127) return fail(t, st_fmt_position);
    put(t, fc_x);
    put(t, uint8_t(n));
    optional_comma(t);
}

void scale(translation &t, const number &count) {
    if (!count.present || count.value < -127 || count.value > 127) return fail(t, st_fmt_scale);
    put(t, fc_scale);
    put(t, uint8_t(count.value));
    optional_comma(t);
}

// nH: the n characters after the H, raw; one character must follow them.
void hollerith(translation &t, const number &count) {
    const int32_t n = count.present ? count.value : 0;
    if (n < 1 || n > 255 || uint32_t(n) >= t.length - t.at) return fail(t, st_fmt_literal);
    put(t, fc_literal);
    put(t, uint8_t(n));
    for (int32_t i = 0; i < n; ++i) put(t, t.text[t.at++]);
    optional_comma(t);
}

// 'text' or "text", a doubled delimiter standing for one. The length is
// counted first, so the length byte is final when written. A literal over
// 255 characters cannot be told by its length byte; it is refused as an H
// count over 255 is.
void quoted(translation &t, uint8_t delim, const number &count) {
    refuse_count(t, count);
    uint32_t end = t.at;
    uint32_t n = 0;
    for (;; ++n) {
        if (end >= t.length) return fail(t, st_fmt_syntax);
        if (t.text[end] == delim) {
            if (end + 1 >= t.length || t.text[end + 1] != delim) break;
            ++end;
        }
        ++end;
    }
    if (n > 255) return fail(t, st_fmt_literal);
    put(t, fc_literal);
    put(t, uint8_t(n));
    for (uint32_t i = t.at; i < end; ++i) {
        put(t, t.text[i]);
        if (t.text[i] == delim) ++i;
    }
    t.at = end + 1;
    optional_comma(t);
}

// A code without operands that takes no count.
void plain(translation &t, uint8_t code, const number &count, bool needs_separator) {
    refuse_count(t, count);
    put(t, code);
    if (needs_separator) separator_required(t);
    else optional_comma(t);
}

void item(translation &t, uint32_t &depth) {
    const number count = read_number(t, st_fmt_repeat);
    if (t.status != st_ok) return;
    const uint8_t c = fetch(t);
    switch (fold_upper(c)) {
    case 'A': return a_descriptor(t, count);
    case 'B': return b_or_blank_mode(t, count);
    case 'D': return real_descriptor(t, fc_d, count);
    case 'E':
        switch (fold_upper(peek(t))) {
        case 'N': ++t.at; return real_descriptor(t, fc_en, count);
        case 'S': ++t.at; return real_descriptor(t, fc_es, count);
        default: return real_descriptor(t, fc_e, count);
        }
    case 'F': return real_descriptor(t, fc_f, count);
    case 'G': return real_descriptor(t, fc_g, count);
    case 'H': return hollerith(t, count);
    case 'I': return integer_descriptor(t, fc_i, count);
    case 'L': return l_descriptor(t, count);
    case 'O': return integer_descriptor(t, fc_o, count);
    case 'P': return scale(t, count);
    case 'Q': return plain(t, fc_q, count, true);
    case 'S': return sign_mode(t, count);
    case 'T': return tab(t, count);
    case 'X': return skip(t, count);
    case 'Z': return integer_descriptor(t, fc_z, count);
    case ':': return plain(t, fc_colon, count, false);
    case '/': return plain(t, fc_slash, count, false);
    case '$': return plain(t, fc_dollar, count, false);
    case '\\': return plain(t, fc_backslash, count, false);
    case '\'': case '"': return quoted(t, c, count);
    case '(':
        put_code(t, fc_group, count);
        ++depth;
        return;
    case ')':
        refuse_count(t, count);
        put(t, fc_end);
        if (--depth != 0) optional_comma(t);
        return;
    default:
        return fail(t, st_fmt_syntax);
    }
}

} // namespace

} // namespace vn

using namespace vn;

extern "C" VN_API int32_t _vn_fmtck(const char *text, uint32_t text_length, uint8_t *buffer,
                                    uint32_t capacity) {
    translation t{
        .text = reinterpret_cast<const uint8_t *>(text),
        .length = text ? text_length : 0,
        .at = 0,
        .out = buffer,
        .capacity = buffer ? capacity : 0,
        .written = 0,
        .status = st_ok,
    };
    if (fetch(t) != '(') {
        fail(t, st_fmt_syntax);
    } else {
        for (uint32_t depth = 1; t.status == st_ok && depth != 0;) item(t, depth);
    }
    // The result is this call's status; a statement in progress (a format
    // compiled inside another statement's list) keeps its own.
    if (!stmt.unit) stmt.status = t.status;
    return t.status;
}
