// The format state a statement holds: the decoded data edit descriptor and
// the cursor over the compiled format (the interpreter moves both).
#pragma once
#include <cstdint>

namespace vn {

// A data edit descriptor decoded from the compiled format. Output and input
// statements each keep one; fields a code does not carry keep their values.
struct fmt_descriptor {
    uint8_t code;        // code with bit 7 cleared
    uint16_t width;      // w
    int16_t digits;      // d or m
    uint8_t exp_letter;  // 'E', 'D', 'e', 'd' as written; 0 = no exponent part
    int16_t exp_digits;  // e; 2 when exp_letter is 0
    int16_t scale;       // k of the last kP; 0 at every statement start
};

// Nesting levels the cursor keeps: the outermost list and nine groups.
inline constexpr int32_t fmt_max_levels = 10;

// A compiled program's length word is no length: its format ends at the
// code 16 that closes level 0, which every writer of a compiled format puts
// there, and the scan never reads past that end (it stops or reverts
// there). So a program's format, of any size, is scanned without a bound.
// What lies after a format whose writer forgot its end cannot be told from
// more format: no fixed size would keep its scan inside readable memory,
// so none is pretended; that scan stops at the first byte that is no item
// (104). Only a caller that knows the length (the fuzzers, the tests) can
// bound the scan, and passes it to fmt_initialize instead.
inline constexpr uint32_t fmt_unbounded = UINT32_MAX;

// What a repetition of a group changed, to tell a pass that did nothing.
struct fmt_pass_mark {
    uint32_t effects;
    int32_t record_pos;
    int32_t record_number;
    int32_t record_length;
    const uint8_t *buffer;
    uint32_t buffer_pos;
    uint8_t input_at_eor;
    bool operator==(const fmt_pass_mark &) const = default;
};

struct fmt_state {
    const uint8_t *base;    // first byte of the compiled format
    uint32_t bound;         // bytes from base the scan may read
    const uint8_t *pos;     // next byte to decode
    int32_t level;          // 0: the outermost list
    uint32_t repeat_left;   // further uses of the data descriptor in the record
    const uint8_t *group_start[fmt_max_levels];  // [0]: the reversion point
    uint32_t group_repeat_left[fmt_max_levels];
    fmt_pass_mark group_mark[fmt_max_levels];    // state when the pass began
    uint32_t effects;       // data stops, literals and record ends so far
    // A format whose reversion point is one data edit descriptor followed
    // by the format's end (one repeated descriptor, as most formats that
    // write arrays are) serves every record after the first alike: at the
    // end the scan would end the record, revert and decode the descriptor
    // again, and the record it fills still holds it. The first reversion
    // that finds this sets `uniform_end`, the position of the format's end
    // (null until then), and later ones take the short way.
    const uint8_t *uniform_end;
    const fmt_descriptor *uniform_record;  // the record the scan filled
    uint16_t uniform_count;                // the descriptor's repeat count
};

} // namespace vn
