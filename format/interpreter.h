// Format interpreter: the cursor over the compiled format of the statement
// in progress, shared by formatted input and output.
#pragma once
#include <cstdint>
#include <utility>
#include "core/statement.h"
#include "format/fmt_code.h"
#include "vunowiod/format.h"

namespace vn {


// Sets the statement's cursor on a format of which at most `bound` bytes
// may be read (a caller that knows the format's size passes it). Does
// nothing once a status is set; a zero length word makes the statement
// list-directed.
void fmt_initialize(statement &s, const vn_fmt_ref &format, uint32_t bound);

// Scans to the next data edit descriptor and leaves it in s.desc; the
// status tells whether it got there.
void fmt_list_process(statement &s);

// The same for a transfer call's next element: a repeated descriptor is
// still in s.desc and serves again without a scan.
inline void fmt_next_descriptor(statement &s) {
    if (s.cursor.repeat_left > 0) --s.cursor.repeat_left;
    else fmt_list_process(s);
}

// After fmt_next_descriptor: how many of the next `wanted` elements the
// descriptor in s.desc serves as well, taken from its repeat count, so
// that a transfer call edits a run of elements without a scan between them.
inline uint32_t fmt_take_repeats(statement &s, uint64_t wanted) {
    const uint32_t n = wanted < s.cursor.repeat_left ? uint32_t(wanted) : s.cursor.repeat_left;
    s.cursor.repeat_left -= n;
    return n;
}

// Runs step() with `record` standing in for s.desc. The exports take the
// caller's descriptor record, which need not be the statement's own: its
// contents and its identity (which the cursor's uniform_record compares)
// are swapped in for the step and back after it, so that each record
// keeps what the scan left in it.
template <typename Step>
void with_descriptor(statement &s, fmt_descriptor *record, Step &&step) {
    if (!record || record == &s.desc) return step();  // null: the statement's own
    const auto swap_identity = [&] {
        if (s.cursor.uniform_record == record) s.cursor.uniform_record = &s.desc;
        else if (s.cursor.uniform_record == &s.desc) s.cursor.uniform_record = record;
    };
    std::swap(*record, s.desc);
    swap_identity();
    step();
    swap_identity();
    std::swap(*record, s.desc);
}

} // namespace vn
