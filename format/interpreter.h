// Format interpreter: the cursor over the compiled format of the statement
// in progress, shared by formatted input and output.
#pragma once
#include <cstdint>
#include "core/statement.h"
#include "format/fmt_code.h"
#include "vunowiod/format.h"

namespace vn {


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
    if (stmt.cursor.repeat_left > 0) --stmt.cursor.repeat_left;
    else fmt_list_process(record);
}

// After fmt_next_descriptor: how many of the next `wanted` elements the
// descriptor in the record serves as well, taken from its repeat count, so
// that a transfer call edits a run of elements without a scan between them.
inline uint32_t fmt_take_repeats(uint64_t wanted) {
    const uint32_t n = wanted < stmt.cursor.repeat_left ? uint32_t(wanted) : stmt.cursor.repeat_left;
    stmt.cursor.repeat_left -= n;
    return n;
}

} // namespace vn
