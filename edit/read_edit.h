// Input editing: the entry point a formatted READ calls once per element,
// and the editors it selects by the descriptor's code.
#pragma once
#include <cstdint>

#include "core/statement.h"
#include "core/status.h"
#include "edit/edit_int.h"
#include "format/fmt_code.h"
#include "core/item.h"

namespace vn {

// Reads one element under data edit descriptor d from the current record
// and stores it. The element is element `index` of the item at `base`
// (element `index` of a character array of elements of `length` bytes; a
// complex part is a real element, 2i or 2i + 1). The item's type comes from
// the statement's item type flags. Does nothing once a status is set; a
// code that is no input descriptor gives 104.
void edit_input(statement &s, const fmt_descriptor &d, void *base, int32_t index, uint32_t length);

// One element as the editors take it.
struct input_element {
    void *base;
    int32_t index;
    uint32_t length;  // of a character element; unused for other types
    item_type type;
};

// Reads `count` elements in a row under d (a repeated descriptor): e and
// the elements that follow it in memory, each of e's type. Stops at the
// first status; does nothing once one is set; a code that is no input
// descriptor gives 104.
void edit_inputs(statement &s, const fmt_descriptor &d, const input_element &e, uint32_t count);

// Bytes from one element to the next: a character element's length, the
// item size of any other.
inline uint32_t element_stride(const input_element &e) {
    return e.type == item_type::character ? e.length : uint32_t(item_size(e.type));
}

// Runs edit(element) over e and the count - 1 elements after it, up to the
// first status.
template <typename Edit>
void each_element(const statement &s, input_element e, uint32_t count, Edit &&edit) {
    const uint32_t stride = element_stride(e);
    for (; count > 0 && s.ok(); --count) {
        edit(e);
        e.base = static_cast<uint8_t *>(e.base) + stride;
    }
}

// The editors edit_inputs dispatches to, one per descriptor family; the
// numeric ones take a run of elements at once.
void read_reals(statement &s, const fmt_descriptor &d, const input_element &e, uint32_t count);     // D, E, F, EN, ES, G
void read_integers(statement &s, const fmt_descriptor &d, const input_element &e, uint32_t count);  // I, and G on integers
void read_logical(statement &s, const fmt_descriptor &d, const input_element &e);     // L
void read_characters(statement &s, const fmt_descriptor &d, const input_element &e);  // A
void read_radix(statement &s, const fmt_descriptor &d, const input_element &e, radix r);  // B, O, Z
void read_chars_left(statement &s, const input_element &e);                          // Q

// Whether a value read so far is stored. A field cut short by the end of
// the record still gives its value (a non-advancing READ pads it with
// blanks and then reports -2); so does a field whose only fault is the
// editor's own (`own_fault`). After an end of file or a failed read the
// element keeps its value.
inline bool value_stands(const statement &s, int32_t own_fault = st_ok) {
    return s.status == st_ok || s.status == st_end_of_record || (own_fault != st_ok && s.status == own_fault);
}

} // namespace vn
