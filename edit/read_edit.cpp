// Input editing dispatch, and the editors that read no number: A, L and Q.
#include "edit/read_edit.h"

#include <cstring>
#include <limits>

#include "core/fcb.h"
#include "files/record.h"
#include "edit/element.h"
#include "core/statement.h"
#include "support/ctype.h"
#include "vunowiod/records.h"

namespace vn {
namespace {

bool g_reads_integer(item_type t) {
    return t == item_type::int4 || t == item_type::int2 || t == item_type::int8;
}

template <typename T>
void store_in_range(statement &s, const input_element &e, int64_t v) {
    if (v > std::numeric_limits<T>::max()) {
        s.fail(st_int_range);
        return;
    }
    store_element<T>(e.base, e.index, T(v));
}

// Characters from the position to the end of a sequential record, taken
// one by one and then stepped back over, so the next descriptor reads them.
int64_t count_to_record_end(statement &s, vn_fcb *f) {
    const int32_t start_pos = f->record_pos;
    int64_t n = 0;
    while (s.ok() && !f->input_at_eor && !f->eof_state) {
        get_fmt_byte(s);
        if (!f->input_at_eor && !f->eof_state) ++n;
    }
    // Reaching the record's end is what Q asks for, not an end-of-record
    // condition of a non-advancing READ or a PAD='NO' unit.
    if (s.status == st_end_of_record) s.status = st_ok;
    if (!s.ok()) return n;
    // Over the characters and the record end (one step for CR LF, none
    // after a last line without one); an empty rest stays at its end.
    for (int64_t back = n > 0 ? n + 1 : 0; back > 0 && s.ok();) {
        const int32_t step = back > INT32_MAX ? INT32_MAX : int32_t(back);
        step_back_chars(s, step);
        back -= step;
    }
    // The column is put back as it was, whatever the steps counted, so
    // that T and SIZE= after Q see the record as before it.
    f->record_pos = start_pos;
    return n;
}

} // namespace

void edit_inputs(statement &s, const fmt_descriptor &d, const input_element &e, uint32_t count) {
    if (!s.ok()) return;
    switch (d.code) {
    case fc_a: each_element(s, e, count, [&](const input_element &x) { read_characters(s, d, x); }); break;
    case fc_d: case fc_e: case fc_f: case fc_en: case fc_es: read_reals(s, d, e, count); break;
    case fc_g: g_reads_integer(e.type) ? read_integers(s, d, e, count) : read_reals(s, d, e, count); break;
    case fc_z_all: case fc_z:
        each_element(s, e, count, [&](const input_element &x) { read_radix(s, d, x, radix::hexadecimal); });
        break;
    case fc_i: read_integers(s, d, e, count); break;
    case fc_l: each_element(s, e, count, [&](const input_element &x) { read_logical(s, d, x); }); break;
    case fc_o: each_element(s, e, count, [&](const input_element &x) { read_radix(s, d, x, radix::octal); }); break;
    case fc_q: each_element(s, e, count, [&](const input_element &x) { read_chars_left(s, x); }); break;
    case fc_b: each_element(s, e, count, [&](const input_element &x) { read_radix(s, d, x, radix::binary); }); break;
    default: s.fail(st_fmt_syntax); break;
    }
}

void edit_input(statement &s, const fmt_descriptor &d, void *base, int32_t index, uint32_t length) {
    edit_inputs(s, d, {base, index, length, s.item}, 1);
}

void read_logical(statement &s, const fmt_descriptor &d, const input_element &e) {
    const int32_t w = d.width;
    int32_t n = 1;
    int32_t c = get_fmt_byte(s);
    while (c == ' ' && n < w) {
        c = get_fmt_byte(s);
        ++n;
    }
    if (c == '.' && n < w) {
        c = get_fmt_byte(s);
        ++n;
    }
    if (c >= 0 && c <= 255) c = fold_upper(uint8_t(c));
    s.last_char = c;
    const bool value = c == 'T';
    if (!value && c != 'F') s.fail(st_bad_logical);
    for (; n < w; ++n) get_fmt_byte(s);
    if (!value_stands(s, st_bad_logical)) return;
    switch (e.type) {
    case item_type::log4: store_element<int32_t>(e.base, e.index, value); break;
    case item_type::log1: store_element<int8_t>(e.base, e.index, value); break;
    default: s.fail(st_edit_type); break;
    }
}

void read_characters(statement &s, const fmt_descriptor &d, const input_element &e) {
    // Any item but a character one takes the characters into its bytes.
    const uint32_t len = e.type == item_type::character ? e.length : uint32_t(item_size(e.type));
    if (e.type != item_type::character && len == 0) {
        s.fail(st_edit_type);
        return;
    }
    uint8_t *element = element_at(e.base, e.index, len);
    const uint32_t w = d.width != 0 ? d.width : len;
    int32_t skipped = st_ok;
    if (w > len) {
        // The rightmost len characters of a wider field are kept.
        for (uint32_t k = len; k < w; ++k) get_fmt_byte(s);
        skipped = s.status;
        // The block transfer would blank the element after an end of file
        // or a failed read here: like every item, it keeps its value.
        if (!value_stands(s)) return;
    }
    get_n_fmt_bytes(s, element, w < len ? w : len);
    // The block transfer pads after a pending status and clears it; the
    // status of the skipped part stands.
    if (skipped != st_ok) s.status = skipped;
    if (!value_stands(s)) return;
    if (w < len) std::memset(element + w, ' ', len - w);
}

void read_chars_left(statement &s, const input_element &e) {
    if (e.type != item_type::int4 && e.type != item_type::int2 && e.type != item_type::int1) {
        s.fail(st_edit_type);
        return;
    }
    vn_fcb *f = s.unit;
    if (f->unformatted) {
        s.fail(st_q_unformatted);
        return;
    }
    // A device read without the console read has nothing to look ahead in.
    const bool blind_device = f->device && !f->console_read;
    int64_t left = 0;
    if (f->sequential && !blind_device) left = count_to_record_end(s, f);
    else if (f->direct && f->record_pos < f->record_length) left = f->record_length - f->record_pos;
    if (!s.ok()) return;
    // A count the item cannot hold is reported, not cut to its low bits.
    switch (e.type) {
    case item_type::int4: store_in_range<int32_t>(s, e, left); break;
    case item_type::int2: store_in_range<int16_t>(s, e, left); break;
    default: store_in_range<int8_t>(s, e, left); break;
    }
}

} // namespace vn
