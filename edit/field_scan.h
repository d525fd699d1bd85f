// Numeric fields and where their characters come from: the scan loop over a
// character source, the record source, and the window source for a field
// that lies whole in the loaded window; the digit sum that spares the
// editors a second walk over the kept text.
#pragma once
#include <cstdint>

#include "core/fcb.h"
#include "core/status.h"
#include "files/buffer.h"
#include "files/record.h"
#include "edit/byte_class.h"
#include "edit/scan.h"
#include "core/statement.h"
#include "vunowiod/records.h"

namespace vn {

// The value of the digits a scan keeps, summed as they are kept, so that
// the I editor converts its field without walking the text again. It is
// exact while there are at most 19 digits; beyond, the text decides.
struct digit_sum {
    static constexpr int32_t exact_digits = 19;
    uint64_t value = 0;
    int32_t digits = 0;
    void add(char c) {
        value = value * 10 + uint64_t(c - '0');
        ++digits;
    }
    bool exact() const { return digits <= exact_digits; }
};

// A character source: current() is the character under examination (the
// last one taken), take() takes the next; take_in_run() does so within a
// scan run that no status can interrupt. A source holds the statement it
// reads for by address, so that a scan can copy it into registers and back.

// Through the record layer, with all its rules (record ends, padding, end
// of file, window moves).
struct record_chars {
    statement *s;
    int32_t current() const { return s->last_char; }
    void take() { get_fmt_byte(*s); }
    void take_in_run() { get_fmt_byte(*s); }
};

// Straight from the window, for a field the record layer would hand over
// byte for byte (window_holds).
struct window_chars {
    const statement *s;
    const uint8_t *first;  // the field's first character
    const uint8_t *next;
    int32_t last;
    int32_t current() const { return last; }
    void take() {
        // Once a status is set the record layer yields blanks and takes nothing.
        last = s->ok() ? *next++ : ' ';
    }
    void take_in_run() { last = *next++; }
};

// Whether any of the n bytes at p is a CR, a word at a time (the last word
// overlapping the one before).
inline bool holds_cr(const uint8_t *p, uint32_t n) {
    const auto has_cr = [](uint64_t w) { return bytes8::other_than(w, '\r') != bytes8::highs; };
    if (n < 8) {
        for (uint32_t i = 0; i < n; ++i)
            if (p[i] == '\r') return true;
        return false;
    }
    for (uint32_t i = 0; i + 8 < n; i += 8)
        if (has_cr(bytes8::load(p + i))) return true;
    return has_cr(bytes8::load(p + n - 8));
}

// How many characters from the position are loaded in the window (within
// the record on a direct or internal unit), none after a status or a
// record end already met.
inline uint32_t window_span(const statement &s, const vn_fcb *f) {
    if (!s.ok() || f->input_at_eor || !f->buffer) return 0;
    const int64_t span = flows_through(f) ? int64_t(f->buffer_count) - f->buffer_pos
                                          : int64_t(f->record_length) - f->record_pos;
    return span > 0 ? uint32_t(span) : 0;
}

// Whether the n characters at the position are in the window so that
// _vn_get_fmt_byte would take each as it stands: within the window's span,
// and no CR among them to end a sequential record.
inline bool window_holds(const statement &s, const vn_fcb *f, uint32_t n) {
    return n <= window_span(s, f) && (!f->sequential || !holds_cr(f->buffer + f->buffer_pos, n));
}

// Moves the position past n characters taken from the window, the last of
// them `last`, as taking them one by one would.
inline void window_taken(statement &s, vn_fcb *f, uint32_t n, int32_t last) {
    fmt_window_take(f, n);
    s.last_char = last;
}

// Runs edit(source) over a field of w characters at the position: from the
// window when it holds the field, else through the record layer. The
// position, the at-start state and last_char end as the one-by-one taking
// leaves them. An editor takes at most w characters of its field, and at
// least one.
template <typename Edit>
void read_field(statement &s, int32_t w, Edit &&edit) {
    vn_fcb *f = s.unit;
    if (!f || !window_holds(s, f, w > 1 ? uint32_t(w) : 1u)) {
        record_chars in{&s};
        edit(in);
        return;
    }
    const uint8_t *field = f->buffer + f->buffer_pos;
    window_chars in{&s, field, field, s.last_char};
    edit(in);
    window_taken(s, f, uint32_t(in.next - in.first), in.last);
}

// The loop of scan_run. A roomy run (one whose limit the text can hold)
// never fills the text, so it needs no check of its room, and the scan sets
// no status before it ends (a NUL ends it at once): the window's characters
// are then taken without a look at the status (the record layer looks at
// it itself).
template <bool roomy, typename Chars>
[[gnu::always_inline]] inline void scan_chars(statement &s, Chars &source, uint8_t limit, dec_scan &scan,
                                              digit_sum &sum) {
    // Copies of the source and of the counts stay in registers over the run.
    Chars in = source;
    int32_t stored = scan.stored;
    bool started = scan.started != 0;
    uint8_t stop = 0;
    int32_t count = 0;
    // Nothing a scan takes changes the statement's modes.
    const bool list_directed = s.list_directed != 0, blank_zero = s.blank_zero != 0;
    for (;;) {
        const int32_t c = in.current();
        char kept;
        if (c >= '0' && c <= '9') {
            kept = char(c);
        } else if (c == '+' || c == '-') {
            if (started) {
                stop = uint8_t(c);  // a sign after digits begins an exponent
                break;
            }
            kept = char(c);
        } else if (c == ' ') {
            if (list_directed) {
                stop = ' ';
                break;
            }
            kept = started && blank_zero ? '0' : 0;  // else skipped
        } else if (c == ',') {
            break;  // already taken: the next field starts after it
        } else {
            // A NUL cannot be told from "end of field" in stop_char, so it
            // fails here rather than end the field unnoticed.
            if (c == 0) s.fail(st_bad_number);
            stop = uint8_t(c);
            break;
        }
        if (kept) {
            started = true;
            if (!roomy && stored >= scan_text_capacity) {
                s.fail(st_bad_number);
            } else {
                scan.text[stored++] = kept;
                if (kept != '+' && kept != '-') sum.add(kept);
            }
        }
        if (++count >= limit) break;
        if (roomy) in.take_in_run();
        else in.take();
    }
    scan.text[stored] = '\0';
    scan.stored = int16_t(stored);
    scan.stop_char = stop;
    scan.started = 1;
    scan.consumed = int16_t(scan.consumed + count);
    source = in;
}

// One run of sign and digits from in.current(), taking at most `limit`
// characters (_vn_scan_digits over any source); the digits kept are also
// added to the sum. Does nothing once a status is set. The 31st character
// to keep is refused with 22640, and the run goes on over the rest of its
// limit (blanks, once a status is set). Inlined into each editor, so that
// the source stays in registers from one run to the next.
template <typename Chars>
[[gnu::always_inline]] inline void scan_run(statement &s, Chars &source, uint8_t limit, dec_scan &scan,
                                            digit_sum &sum) {
    if (!s.ok()) return;
    if (limit <= scan_text_capacity - scan.stored) scan_chars<true>(s, source, limit, scan, sum);
    else scan_chars<false>(s, source, limit, scan, sum);
}

// The value digit_string_value gives the scan's text, from the sum while
// it is exact.
inline digit_value text_integer(const dec_scan &scan, const digit_sum &sum) {
    if (!sum.exact()) return digit_string_value(scan.text);
    return {sum.value, scan.text[0] == '-', false};
}

} // namespace vn
