// List-directed input: the value reader that the READ transfer calls run for
// a statement without a format, and that namelist input reads with.
#pragma once
#include <cstdint>

#include "core/fcb.h"
#include "core/item.h"
#include "core/statement.h"
#include "listnml/list_out.h"

namespace vn {

// The characters of the input record as the readers take them: straight
// from the window while they are plain, through the record layer
// (_vn_get_fmt_byte) at a record end, at the window's end and after a
// status. The unit's position catches up at sync(); whoever calls the
// record layer otherwise syncs first and refills after.
struct list_chars {
    statement *s;
    vn_fcb *f;
    const uint8_t *start;  // where the unit's position stands
    const uint8_t *next;
    const uint8_t *end;
    int32_t line_end;      // the byte that ends a sequential record; -1 elsewhere

    explicit list_chars(statement &st);
    int32_t current() const { return s->last_char; }
    void take() {
        if (next < end && *next != line_end && s->status == 0) {
            s->last_char = *next++;
            return;
        }
        take_from_record();
    }
    void take_in_run() { take(); }
    void take_from_record();
    void sync();
    void refill();
};

// The readers of one statement over one character source.
struct list_reader {
    statement &s;
    list_chars in;

    explicit list_reader(statement &st) : s(st), in(st) {}

    // Passes blanks, tabs and record ends.
    void skip_blanks();
    // Ends the current record and goes on with the next.
    void end_record();
    // True when a value follows; false for a null value, a slash or a failure.
    bool value_start();
    // The elements of one transfer call (list_item.first is stored into).
    void read_item(const list_item &item);
};

// Characters that end a value: tab, carriage return, blank, comma, slash.
constexpr bool is_value_separator(int32_t c) {
    return c == ' ' || c == ',' || c == '/' || c == '\t' || c == '\r';
}

// The list-directed branch of a READ transfer call.
void list_in_item(statement &s, const list_item &item);

// The end call's part: the buffer of the last character value is freed.
void list_in_end(statement &s);

} // namespace vn
