// The statement in progress: its status, the selected unit, the direction
// and modes, the format cursor and the current edit descriptor, the item
// type and the last character taken. One statement runs at a time, so there
// is one such record; routines take it (or the unit) as a parameter, and
// only the exported entries name the library-wide instance.
#pragma once
#include <cstdint>

#include "core/format_state.h"
#include "core/item.h"
#include "core/status.h"

struct vn_fcb;

namespace vn {

// How the input under way has ended, as the record layer found it: the
// layer acts on it and reports it in the status only where the program is
// to see the end (EOR=, END=, IOSTAT=).
enum class record_end : uint8_t { none, end_of_record, end_of_file };
// The kind of a value read with a repeat count r*c, whose copies the next
// elements of a list-directed READ receive.
enum class repeat_kind : uint8_t { null_value, number, complex, character, logical };

// What a list-directed READ owes the elements after a repeat count.
struct list_repeat {
    int32_t left;            // elements still to receive a copy (r - 1 after r*)
    repeat_kind kind;
    uint8_t logical;         // the last logical value read, 1 or 0
    double number;           // the scaled number; a complex value's imaginary part
    double real_part;        // a complex value's real part
    // The characters of the last character value. The heap buffer is kept
    // from one value to the next and freed by the end call.
    uint8_t *chars;
    uint32_t chars_size;     // capacity in bytes; 0 for no buffer
    uint32_t chars_count;    // characters held
};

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
    record_end pending;      // an end the record layer met and has not yet acted on
    fmt_state cursor;        // over the compiled format
    fmt_descriptor desc;     // the data edit descriptor being served
    list_repeat repeat;      // list-directed input: the copies still owed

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

    // The pending end becomes the status the program sees (-1 or -2).
    void report_pending() {
        if (pending == record_end::end_of_file) fail(st_end_of_file);
        else if (pending == record_end::end_of_record) fail(st_end_of_record);
        pending = record_end::none;
    }

    // The start of a READ or WRITE: the flags of the last statement go.
    void begin_transfer(bool is_input) {
        input = is_input;
        list_directed = blank_zero = plus_sign = items_done = pair_no_blanks = item_complex = false;
        item = item_type::none;
        repeat.left = 0;
        repeat.kind = repeat_kind::null_value;
    }
};

// The statement in progress. Only exported entries (and tests) name it.
extern statement stmt;

} // namespace vn
