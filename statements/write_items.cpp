// The WRITE transfer calls and the editing dispatch: each element is edited
// under the next data edit descriptor and put into the record as one field.
#include <cstdint>

#include "core/fcb.h"
#include "core/status.h"
#include "files/record.h"
#include "edit/edit_int.h"
#include "edit/edit_real.h"
#include "edit/edit_run.h"
#include "format/interpreter.h"
#include "core/statement.h"
#include "statements/write_frame.h"
#include "listnml/list_out.h"
#include "vunowiod/format.h"
#include "vunowiod/records.h"

namespace vn {

namespace {

// Edits a run of `count` elements of one type (of the part, for a complex
// item), the first at `bytes` (as stored, little-endian) and each `length`
// bytes (the character length of a character element) after the one
// before, all under d (a repeated descriptor); stops at the first fault.
// Each is an argument of its own, so that all of them travel in registers.
using run_editor = void (*)(statement &s, const fmt_descriptor &d, item_type type, const uint8_t *bytes,
                            uint32_t length, uint32_t count);

// Edits a run of elements into consecutive fields (edit_run.h).
using field_run_editor = edit_result (*)(const fmt_descriptor &, item_type, const element_run &,
                                         bool, bool, char *);

// The run form of an editor of one field.
template <edit_result (*one)(const fmt_descriptor &, item_type, const uint8_t *, bool, bool, char *)>
edit_result each_field(const fmt_descriptor &d, item_type type, const element_run &run, bool plus_sign,
                       bool pair_no_blanks, char *fields) {
    return edit_each(run, fields, [&](const uint8_t *element, char *field) {
        return one(d, type, element, plus_sign, pair_no_blanks, field);
    });
}

constexpr int32_t field_capacity =
    int_field_capacity > real_field_capacity ? int_field_capacity : real_field_capacity;

// One field built aside and put through the record layer; out of line, so
// that the loop over the window keeps a small frame.
template <field_run_editor edit>
[[gnu::noinline]] void put_field(statement &s, const fmt_descriptor &d, item_type type, const uint8_t *bytes,
                                 uint32_t length) {
    char field[field_capacity];
    const edit_result r = edit(d, type, {bytes, length, 1}, s.plus_sign, s.pair_no_blanks, field);
    if (r.status != st_ok) return s.fail(r.status);
    if (r.length > 0) put_n_fmt_bytes(s, field, uint32_t(r.length));
}

// Every editor's field is at most w characters (L makes one of w = 0).
constexpr uint32_t field_room(const fmt_descriptor &d) { return d.width > 0 ? d.width : 1; }

// Fields that fit the window of a record under way are built right there,
// as many as it has room for, and taken into the record together: an
// editor writes nothing beyond the length it reports, nor anything at all
// of a field it fails on. A field the window cannot hold is built aside
// and put.
template <field_run_editor edit>
void edit_fields(statement &s, const fmt_descriptor &d, item_type type, const uint8_t *bytes, uint32_t length,
                 uint32_t count) {
    vn_fcb *f = s.unit;
    const uint32_t room = field_room(d);
    // The flags are read where they are used: a copy kept across the calls
    // would be spilled as a byte and read back wider, which stalls.
    while (count > 0 && s.ok()) {
        const uint32_t space = fmt_window_space(f);
        if (space < room) {
            put_field<edit>(s, d, type, bytes, length);
            bytes += length;
            --count;
            continue;
        }
        // Mostly the whole run fits, and then it takes no division.
        const uint32_t fit = uint64_t(count) * room <= space ? count : space / room;
        const edit_result r = edit(d, type, {bytes, length, fit}, s.plus_sign, s.pair_no_blanks,
                                   reinterpret_cast<char *>(f->buffer + f->buffer_pos));
        if (r.length > 0) fmt_window_commit(f, uint32_t(r.length));
        if (r.status != st_ok) return s.fail(r.status);
        bytes += uint64_t(fit) * length;
        count -= fit;
    }
}

struct blank_run {
    char c[64];
    constexpr blank_run() : c{} {
        for (char &b : c) b = ' ';
    }
};
constexpr blank_run blanks{};

void put_blanks(statement &s, int32_t n) {
    if (s.pair_no_blanks) return;
    constexpr int32_t run = int32_t(sizeof blanks.c);
    for (; n > 0 && s.ok(); n -= run)
        put_n_fmt_bytes(s, blanks.c, uint32_t(n < run ? n : run));
}

// A and Aw put the value's own bytes; a numeric or logical element shows
// its bytes as characters.
void edit_a(statement &s, const fmt_descriptor &d, item_type, const uint8_t *bytes, uint32_t length,
            uint32_t count) {
    const char_layout l = char_field_layout(d.width, length > uint32_t(INT32_MAX) ? INT32_MAX : int32_t(length));
    for (; count > 0 && s.ok(); --count, bytes += length) {
        put_blanks(s, l.blanks);
        if (l.chars > 0 && s.ok()) put_n_fmt_bytes(s, bytes, uint32_t(l.chars));
    }
}

// G on an integer item is I with m = 1.
void edit_g(statement &s, const fmt_descriptor &d, item_type type, const uint8_t *bytes, uint32_t length,
            uint32_t count) {
    switch (type) {
    case item_type::character: return edit_a(s, d, type, bytes, length, count);
    case item_type::log1:
    case item_type::log4: return edit_fields<each_field<edit_l>>(s, d, type, bytes, length, count);
    case item_type::int1:
    case item_type::int2:
    case item_type::int4:
    case item_type::int8: {
        fmt_descriptor m1 = d;
        m1.digits = 1;
        return edit_fields<edit_i_run>(s, m1, type, bytes, length, count);
    }
    case item_type::real4:
    case item_type::real8: return edit_fields<each_field<edit_real>>(s, d, type, bytes, length, count);
    case item_type::none: break;
    }
    s.fail(st_fmt_syntax);
}

void edit_nothing(statement &, const fmt_descriptor &, item_type, const uint8_t *, uint32_t, uint32_t) {}

void edit_undefined(statement &s, const fmt_descriptor &, item_type, const uint8_t *, uint32_t, uint32_t) {
    s.fail(st_fmt_syntax);
}

// By code; the undefined entries are the codes that are no data edit
// descriptor (a scan stops at one only when a count stood on it).
constexpr run_editor editors[32] = {
    edit_undefined,                       // 0
    edit_a,                               // 1 A
    edit_fields<each_field<edit_real>>,   // 2 D
    edit_fields<each_field<edit_real>>,   // 3 E
    edit_fields<each_field<edit_real>>,   // 4 F
    edit_g,                               // 5 G
    edit_fields<each_field<edit_z_all>>,  // 6 Z, every digit
    edit_fields<edit_i_run>,              // 7 I
    edit_fields<each_field<edit_l>>,      // 8 L
    edit_fields<each_field<edit_boz>>,    // 9 O
    edit_undefined, edit_undefined, edit_undefined, edit_undefined, edit_undefined,  // 10-14
    edit_undefined, edit_undefined, edit_undefined, edit_undefined, edit_undefined,  // 15-19
    edit_undefined, edit_undefined, edit_undefined, edit_undefined, edit_undefined,  // 20-24
    edit_nothing,                         // 25 Q
    edit_undefined,                       // 26
    edit_undefined,                       // 27
    edit_fields<each_field<edit_boz>>,    // 28 Z
    edit_fields<each_field<edit_boz>>,    // 29 B
    edit_fields<each_field<edit_real>>,   // 30 EN
    edit_fields<each_field<edit_real>>,   // 31 ES
};

// Writes the fields of a run of elements under d; the gap left by
// positioning is filled first. Only a position beyond what was written
// leaves a gap, and once a field is written none is left, so the check
// costs nothing more inside a run.
void edit_run(statement &s, const fmt_descriptor &d, item_type type, const uint8_t *bytes, uint32_t length,
              uint32_t count) {
    const vn_fcb *f = s.unit;
    if (!s.ok() || !f) return;
    if (f->record_pos > f->record_length) check_position(s);
    editors[d.code & 31](s, d, type, bytes, length, count);
}

// The elements of one transfer call; a complex element is two reals, each
// under its own descriptor. The elements a repeated descriptor serves go
// to its editor as one run.
template <item_type type, bool complex>
int32_t transfer(statement &s, const void *first, uint32_t count, uint32_t length = item_size(type)) {
    set_item_flags(s, type, complex);
    if (!s.ok() || !s.unit) return s.status;
    const auto *p = static_cast<const uint8_t *>(first);
    if (s.list_directed) {
        list_out_item(s, {type, complex, p, length, count});
        return s.status;
    }
    const uint64_t elements = uint64_t(count) * (complex ? 2 : 1);
    for (uint64_t i = 0; i < elements && s.ok();) {
        fmt_next_descriptor(s);
        if (!s.ok()) break;
        const uint32_t run = 1 + fmt_take_repeats(s, elements - i - 1);
        edit_run(s, s.desc, type, p, length, run);
        i += run;
        p += uint64_t(run) * length;
    }
    return s.status;
}

} // namespace

} // namespace vn

using namespace vn;

extern "C" {

VN_API int32_t _vn_otint1(const void *first, uint32_t count) {
    return transfer<item_type::int1, false>(stmt, first, count);
}
VN_API int32_t _vn_otint2(const void *first, uint32_t count) {
    return transfer<item_type::int2, false>(stmt, first, count);
}
VN_API int32_t _vn_otint4(const void *first, uint32_t count) {
    return transfer<item_type::int4, false>(stmt, first, count);
}
VN_API int32_t _vn_otint8(const void *first, uint32_t count) {
    return transfer<item_type::int8, false>(stmt, first, count);
}
VN_API int32_t _vn_otrel4(const void *first, uint32_t count) {
    return transfer<item_type::real4, false>(stmt, first, count);
}
VN_API int32_t _vn_otrel8(const void *first, uint32_t count) {
    return transfer<item_type::real8, false>(stmt, first, count);
}
VN_API int32_t _vn_otcmx8(const void *first, uint32_t count) {
    return transfer<item_type::real4, true>(stmt, first, count);
}
VN_API int32_t _vn_otcmx16(const void *first, uint32_t count) {
    return transfer<item_type::real8, true>(stmt, first, count);
}
VN_API int32_t _vn_otlog1(const void *first, uint32_t count) {
    return transfer<item_type::log1, false>(stmt, first, count);
}
VN_API int32_t _vn_otlog4(const void *first, uint32_t count) {
    return transfer<item_type::log4, false>(stmt, first, count);
}
VN_API int32_t _vn_otchr(const char *first, uint32_t length, uint32_t count) {
    return transfer<item_type::character, false>(stmt, first, count, length);
}

} // extern "C"
