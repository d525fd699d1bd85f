// Format interpreter: the cursor over the compiled format of the statement
// in progress, shared by formatted input and output.
#pragma once
#include <cstdint>
#include "format/fmt_code.h"
#include "vunowiod/format.h"

namespace vn {

// Nesting levels the cursor keeps: the outermost list and nine groups.
inline constexpr int32_t fmt_max_levels = 10;

// A compiled program's length word is no length, so a format whose end its
// writer forgot is read at most this far before the scan reports 104.
inline constexpr uint32_t fmt_default_bound = 1u << 20;

// What a repetition of a group changed, to tell a pass that did nothing.
struct fmt_pass_mark {
    uint32_t effects;
    int32_t record_pos;
    int32_t record_number;
    int32_t record_length;
    const uint8_t *buffer;
    uint16_t buffer_pos;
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
extern fmt_state fmt;

// Sets the cursor on a format of which at most `bound` bytes may be read
// (a caller that knows the format's size passes it). Does nothing once a
// status is set; a zero length word makes the statement list-directed.
void fmt_initialize(const vn_fmt_ref &format, uint32_t bound, fmt_descriptor &record);

// Scans to the next data edit descriptor and leaves it in the record; the
// status tells whether it got there.
void fmt_list_process(fmt_descriptor &record);

// The same for a transfer call's next element: a repeated descriptor is
// still in the record and serves again without a scan.
inline void fmt_next_descriptor(fmt_descriptor &record) {
    if (fmt.repeat_left > 0) --fmt.repeat_left;
    else fmt_list_process(record);
}

// After fmt_next_descriptor: how many of the next `wanted` elements the
// descriptor in the record serves as well, taken from its repeat count, so
// that a transfer call edits a run of elements without a scan between them.
inline uint32_t fmt_take_repeats(uint64_t wanted) {
    const uint32_t n = wanted < fmt.repeat_left ? uint32_t(wanted) : fmt.repeat_left;
    fmt.repeat_left -= n;
    return n;
}

} // namespace vn
