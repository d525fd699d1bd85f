// List-directed output: the fixed field of each item type, the margin check
// that breaks records before a value, complex pairs, delimited characters.
#include "listnml/list_out.h"

#include <cstring>

#include "core/fcb.h"
#include "core/statement.h"
#include "core/status.h"
#include "edit/edit_int.h"
#include "edit/edit_real.h"
#include "files/record.h"
#include "format/fmt_code.h"
#include "vunowiod/list.h"

namespace vn {

namespace {

using field_editor = edit_result (*)(const fmt_descriptor &, item_type, const uint8_t *, bool,
                                     bool, char *);

struct list_format {
    item_type type;
    fmt_descriptor d;  // code, w, d or m, exponent letter, e, scale
    field_editor edit;
};

// Each integer width is one more than the type's longest value with its
// sign, so that integers are always separated by a blank. Character values
// have no row: their field is the element itself.
constexpr list_format list_formats[] = {
    {item_type::int1, {fc_i, 5, 1, 0, 2, 0}, edit_i},
    {item_type::int2, {fc_i, 7, 1, 0, 2, 0}, edit_i},
    {item_type::int4, {fc_i, 12, 1, 0, 2, 0}, edit_i},
    {item_type::int8, {fc_i, 21, 1, 0, 2, 0}, edit_i},
    {item_type::real4, {fc_g, 15, 6, 'E', 2, 0}, edit_real},
    {item_type::real8, {fc_g, 25, 15, 'D', 3, 0}, edit_real},
    {item_type::log1, {fc_l, 2, 0, 0, 2, 0}, edit_l},
    {item_type::log4, {fc_l, 2, 0, 0, 2, 0}, edit_l},
};

constexpr const list_format *list_format_of(item_type t) {
    for (const list_format &f : list_formats)
        if (f.type == t) return &f;
    return nullptr;
}

// The editors are promised this much room for one field.
constexpr int32_t field_room =
    int_field_capacity > real_field_capacity ? int_field_capacity : real_field_capacity;
constexpr int32_t run_capacity = 2048;

// Whether a value n characters wide, starting at column pos, passes the
// unit's margin. The carriage-control character does not count against the
// line length; a record holding nothing else is never broken, so a value
// wider than the line gets a record of its own rather than being split.
bool passes_margin(const vn_fcb &f, int32_t pos, int64_t n) {
    if (pos <= 1) return false;
    const int64_t end = int64_t(pos) + n;
    if (!f.sequential) return end > f.record_length;
    return end > int64_t(f.line_length) + (f.carriage_control ? 1 : 0);
}

// The blank after the break is the new record's carriage control; on other
// units only namelist output, whose values are separated, starts with one.
void break_record(statement &s, vn_fcb *f) {
    if (f->sequential) ++f->record_number;
    end_output_record(s);
    if (f->sequential && (f->carriage_control || value_separator)) put_fmt_byte(s, ' ');
}

// The fields of one transfer call, gathered here and put into the record in
// blocks. Anything that reads the record's columns asks column(), so the
// record and the run never disagree.
struct field_run {
    explicit field_run(statement &s) : s(s), f(s.unit) {}

    statement &s;
    vn_fcb *f;
    int32_t length = 0;
    char text[run_capacity];  // not cleared: only text[0, length) is ever read

    void flush() {
        if (length > 0) put_n_fmt_bytes(s, text, uint32_t(length));
        length = 0;
    }
    char *room(int32_t n) {
        if (length + n > run_capacity) flush();
        return text + length;
    }
    void put(char c) {
        *room(1) = c;
        ++length;
    }
    void put(const uint8_t *bytes, uint32_t n) {
        if (int64_t(length) + n > run_capacity) flush();
        if (n > uint32_t(run_capacity)) return put_n_fmt_bytes(s, bytes, n);
        std::memcpy(text + length, bytes, n);
        length += int32_t(n);
    }
    // At a record start the first character is carriage control, which
    // sets the columns itself: it goes to the record before they are read.
    int32_t column() {
        if (f->at_record_start) flush();
        return f->record_pos + length;
    }
};

// False when a status stops the call.
bool check_margin(field_run &run, int64_t n) {
    if (passes_margin(*run.f, run.column(), n)) {
        run.flush();
        break_record(run.s, run.f);
    }
    return run.s.ok();
}

// No format means no SP: list-directed values never get a plus sign.
bool edit(field_run &run, const list_format &lf, item_type type, const uint8_t *element) {
    const edit_result r = lf.edit(lf.d, type, element, false, run.s.pair_no_blanks != 0,
                                  run.room(field_room));
    if (r.status != st_ok) {
        run.flush();
        run.s.fail(r.status);
        return false;
    }
    run.length += r.length;
    return true;
}

void put_values(field_run &run, const list_item &item, const list_format &lf) {
    const uint8_t *p = item.first;
    for (uint32_t i = 0; i < item.count; ++i, p += item.length) {
        if (!check_margin(run, lf.d.width) || !edit(run, lf, item.type, p)) return;
        if (value_separator && i + 1 < item.count) run.put(',');
    }
}

// (re,im) with no blanks inside; the margin allows for the full fields.
void put_pairs(field_run &run, const list_item &item, const list_format &lf) {
    const uint8_t *p = item.first;
    for (uint32_t i = 0; i < item.count; ++i, p += 2 * item.length) {
        if (!check_margin(run, 2 * int64_t(lf.d.width) + 5)) return;
        if (!value_separator) run.put(' ');
        run.put('(');
        run.s.pair_no_blanks = 1;
        if (!edit(run, lf, item.type, p)) return;
        run.put(',');
        if (!edit(run, lf, item.type, p + item.length)) return;
        run.put(')');
        if (value_separator && i + 1 < item.count) run.put(',');
    }
}

// DELIM='QUOTE' wins over DELIM='APOSTROPHE'; 0 for none.
char delimiter(const vn_fcb &f) {
    if (f.formatted & fmt_delim_quote) return '"';
    if (f.formatted & fmt_delim_apostrophe) return '\'';
    return 0;
}

// The value between delimiters, each delimiter inside it doubled.
void put_delimited(field_run &run, const uint8_t *value, uint32_t n, char delim) {
    run.put(delim);
    while (n > 0) {
        const void *hit = std::memchr(value, delim, n);
        const uint32_t k = hit ? uint32_t(static_cast<const uint8_t *>(hit) - value) + 1 : n;
        run.put(value, k);
        if (hit) run.put(delim);
        value += k;
        n -= k;
    }
    run.put(delim);
}

// The column of a record's first value: after the carriage control.
int32_t first_column(const vn_fcb &f) { return f.sequential && f.carriage_control ? 1 : 0; }

// The field is A with w = the element's length: the whole element, even
// one of 64 KiB or more. The margin counts the value alone, without its
// delimiters or doubled characters. A delimited value that does not open
// the record is set apart by a blank (unless commas separate the values):
// touching values such as 'ab''cd' would read back as one.
void put_strings(field_run &run, const list_item &item) {
    const char delim = delimiter(*run.f);
    const uint8_t *p = item.first;
    for (uint32_t i = 0; i < item.count; ++i, p += item.length) {
        if (!check_margin(run, item.length)) return;
        if (!delim) {
            run.put(p, item.length);
        } else {
            if (!value_separator && run.column() > first_column(*run.f)) run.put(' ');
            put_delimited(run, p, item.length, delim);
        }
        if (value_separator && i + 1 < item.count) run.put(',');
    }
}

} // namespace

void list_out_item(statement &s, const list_item &item) {
    if (!s.unit || !s.ok()) return;
    field_run run(s);
    if (item.type == item_type::character) {
        put_strings(run, item);
    } else if (const list_format *lf = list_format_of(item.type)) {
        if (item.complex) put_pairs(run, item, *lf);
        else put_values(run, item, *lf);
    } else {
        s.fail(st_edit_type);
    }
    run.flush();
    s.pair_no_blanks = 0;
}

bool margin_check(statement &s, int32_t n) {
    vn_fcb *f = s.unit;
    if (!f || !s.ok() || !passes_margin(*f, f->record_pos, n)) return false;
    break_record(s, f);
    return true;
}

} // namespace vn

using namespace vn;

extern "C" {

VN_API int32_t _vn_margin_check(int32_t n) { return margin_check(stmt, n) ? 1 : 0; }

} // extern "C"
