// Numeric fields and where their characters come from: the scan loop over a
// character source, the record source, and the window source for a field
// that lies whole in the loaded window.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "files/buffer.h"
#include "files/record.h"
#include "format/byte_class.h"
#include "format/scan.h"
#include "format/stmt_flags.h"
#include "vunowiod/records.h"

namespace vn {

// A character source: current() is the character under examination (the
// last one taken), take() takes the next. run() tells how many of the
// characters after the current one, at most `most`, are of one kind, and
// take_run() takes that many at once (copying them when `to` is given): a
// source that sees ahead lets the scan keep a run of digits or skip a run
// of blanks in one step.
enum class char_kind { digit, blank };

// Through the record layer, one character at a time, with all its rules
// (record ends, padding, end of file, window moves); it sees no run ahead.
struct record_chars {
    int32_t current() const { return records.last_char; }
    void take() { _vn_get_fmt_byte(); }
    template <char_kind>
    uint32_t run(uint32_t) const { return 0; }
    void take_run(uint32_t, char *) {}
};

// Straight from the window, for a field the record layer would hand over
// byte for byte (window_holds).
struct window_chars {
    const uint8_t *first;  // the field's first character
    const uint8_t *end;    // one past its last
    const uint8_t *next;
    int32_t last;

    int32_t current() const { return last; }

    void take() {
        // Once a status is set the record layer yields blanks and takes nothing.
        last = io.status == st_ok ? *next++ : ' ';
    }

    template <char_kind kind>
    uint32_t run(uint32_t most) const {
        // With a status set, characters come one at a time, as blanks.
        if (io.status != st_ok) return 0;
        most = std::min(most, uint32_t(end - next));
        const auto others = [](uint64_t w) {
            return kind == char_kind::digit ? bytes8::nondigits(w) : bytes8::other_than(w, ' ');
        };
        if (end - first < 8) {
            uint32_t k = 0;
            while (k < most && !(others(next[k]) & 0x80)) ++k;
            return k;
        }
        for (uint32_t k = 0; k < most; k += 8) {
            // Eight bytes from next + k; near the field's end its last eight,
            // shifted to start there (what comes in behind counts as of the
            // kind, and `most` cuts it off).
            const uint8_t *p = next + k;
            const uint64_t m = end - p >= 8 ? others(bytes8::load(p))
                                            : others(bytes8::load(end - 8)) >> (8 * (p - (end - 8)));
            if (m) return std::min(k + bytes8::first(m), most);
        }
        return most;
    }

    void take_run(uint32_t k, char *to) {
        if (k == 0) return;
        if (to) bytes8::copy(to, next, k);
        next += k;
        last = next[-1];
    }
};

// Whether any of the n bytes at p is a CR.
inline bool holds_cr(const uint8_t *p, uint32_t n) {
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8)
        if (bytes8::other_than(bytes8::load(p + i), '\r') != bytes8::highs) return true;
    for (; i < n; ++i)
        if (p[i] == '\r') return true;
    return false;
}

// Whether the n characters at the position are in the window so that
// _vn_get_fmt_byte would take each as it stands: no status, no record end
// already met, every byte loaded (within the record on a direct or internal
// unit), and no CR to end a sequential record. A record of an internal file
// longer than 65535 characters wraps the 16-bit buffer_pos; a field across
// that wrap is left to the record layer.
inline bool window_holds(const vn_fcb *f, uint32_t n) {
    if (io.status != st_ok || f->input_at_eor || !f->buffer) return false;
    const uint32_t pos = f->buffer_pos;
    if (flows_through(f) ? pos + n > f->buffer_count
                         : (int64_t(f->record_pos) + n > f->record_length || pos + n > 0x10000u))
        return false;
    return !f->sequential || !holds_cr(f->buffer + pos, n);
}

// Runs edit(source) over a field of w characters at the position: from the
// window when it holds the field, else through the record layer. The
// position, the at-start state and last_char end as the one-by-one taking
// leaves them. An editor takes at most w characters of its field, and at
// least one.
template <typename Edit>
void read_field(int32_t w, Edit &&edit) {
    vn_fcb *f = io.current_fcb;
    const uint32_t n = w > 1 ? uint32_t(w) : 1u;
    if (!f || !window_holds(f, n)) {
        record_chars in;
        edit(in);
        return;
    }
    const uint8_t *field = f->buffer + f->buffer_pos;
    window_chars in{field, field + n, field, records.last_char};
    edit(in);
    const uint32_t taken = uint32_t(in.next - in.first);
    f->buffer_pos = uint16_t(f->buffer_pos + taken);
    f->record_pos += int32_t(taken);
    if (f->sequential && taken > 0) f->at_record_start = 0;
    records.last_char = in.last;
}

// One run of sign and digits from in.current(), taking at most `limit`
// characters (_vn_scan_digits over any source). Does nothing once a status
// is set. The 31st character to keep is refused with 22640, and the run
// goes on over the rest of its limit (blanks, once a status is set).
template <typename Chars>
void scan_run(Chars &source, uint8_t limit, dec_scan &s) {
    if (io.status != st_ok) return;
    // Copies of the source and of the counts stay in registers over the run.
    Chars in = source;
    int32_t stored = s.stored;
    bool started = s.started != 0;
    uint8_t stop = 0;
    int32_t count = 0;
    const auto keep = [&](char c) {
        if (stored < scan_text_capacity) s.text[stored++] = c;
        else set_status(st_bad_number);
    };
    for (;; in.take()) {
        const int32_t c = in.current();
        // Characters after c that can be handled with it, each as c is:
        // before the limit, and (for digits) while the text has room.
        const uint32_t ahead = uint32_t(std::max(0, limit - count - 1));
        if (c >= '0' && c <= '9') {
            started = true;
            keep(char(c));
            const uint32_t k = in.template run<char_kind::digit>(std::min(ahead, uint32_t(scan_text_capacity - stored)));
            in.take_run(k, s.text + stored);
            stored += int32_t(k);
            count += int32_t(k);
        } else if (c == '+' || c == '-') {
            if (started) {
                stop = uint8_t(c);  // a sign after digits begins an exponent
                break;
            }
            started = true;
            keep(char(c));
        } else if (c == ' ') {
            if (stmt.list_directed) {
                stop = ' ';
                break;
            }
            if (started && stmt.bz_mode) {
                keep('0');
            } else {
                const uint32_t k = in.template run<char_kind::blank>(ahead);  // skipped
                in.take_run(k, nullptr);
                count += int32_t(k);
            }
        } else if (c == ',') {
            break;  // already taken: the next field starts after it
        } else {
            // A NUL cannot be told from "end of field" in stop_char, so it
            // fails here rather than end the field unnoticed.
            if (c == 0) set_status(st_bad_number);
            stop = uint8_t(c);
            break;
        }
        if (++count >= limit) break;
    }
    s.text[stored] = '\0';
    s.stored = int16_t(stored);
    s.stop_char = stop;
    s.started = 1;
    s.consumed = int16_t(s.consumed + count);
    source = in;
}

} // namespace vn
