// The statement in progress: its status, the selected unit, the direction
// and modes, the format cursor and the current edit descriptor, the item
// type and the last character taken. One statement runs at a time, so there
// is one such record; routines take it (or the unit) as a parameter, and
// only the exported entries name the library-wide instance.
#pragma once
#include <cstdint>

#include "core/format_state.h"
#include "core/item.h"

struct vn_fcb;

namespace vn {

struct statement {
    int32_t status;          // the program sees this; the first failure wins
    vn_fcb *unit;            // selected unit; non-null exactly during a statement

    // Cleared by every data-transfer start (begin_transfer).
    bool input;              // a READ is in progress
    bool list_directed;      // the statement has no format
    bool blank_zero;         // BZ in effect
    bool plus_sign;          // SP in effect
    bool items_done;         // the item list is exhausted
    bool pair_no_blanks;     // a list-directed complex value is being written
    item_type item;          // type of the item being transferred (a part's, for complex)
    bool item_complex;       // the item is complex

    int32_t last_char;       // what the record layer took last on input
    fmt_state cursor;        // over the compiled format
    fmt_descriptor desc;     // the data edit descriptor being served

    // An unformatted sequential WRITE in the length-prefixed layout, and
    // the prefix width of a READ in it; set by their start calls.
    uint32_t length_hint;    // data bytes the start call announced; 0: not known
    int32_t record_start;    // file offset of the record's first prefix byte
    uint8_t prefix_width;    // bytes of the record's length prefix
    uint32_t byte_count;     // data bytes written so far

    // Sets the status unless one is already set: the first failure wins.
    void fail(int32_t code) {
        if (status == 0) status = code;
    }
    bool ok() const { return status == 0; }

    // The start of a READ or WRITE: the flags of the last statement go.
    void begin_transfer(bool is_input) {
        input = is_input;
        list_directed = blank_zero = plus_sign = items_done = pair_no_blanks = item_complex = false;
        item = item_type::none;
    }
};

// The statement in progress. Only exported entries (and tests) name it.
extern statement stmt;

} // namespace vn
