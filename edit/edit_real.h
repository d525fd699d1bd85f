// Output editors for F, E, D, EN, ES and G fields of real items (and of each
// part of a complex item): pure functions that build one field in a buffer
// the caller provides.
#pragma once
#include <cstdint>
#include "edit/edit_int.h"
#include "format/fmt_code.h"
#include "core/item.h"
#include "edit/real_digits.h"

namespace vn {

// The widest field these editors build: w is a one-byte operand in every
// compiled format, so a buffer of this many characters always holds it.
inline constexpr int32_t real_field_capacity = 255;

// Fw.d, Ew.d[Ee], Dw.d[Ee], ENw.d[Ee], ESw.d[Ee] and Gw.d[Ee] (codes 4, 3,
// 2, 30, 31, 5) of one REAL*4 or REAL*8 element, given as its bytes as
// stored; the type decides the digit limit (9 or 17). Same signature as the
// editors of edit_int.h: SP in effect, blank fills suppressed (list-directed
// complex pairs), and a field buffer of at least real_field_capacity
// characters. The field is w characters (fewer without blank fills); a
// value that does not fit, an infinity and a NaN give w asterisks. Returns
// the length and 0; 20585 for another item type; 106 for d above 255 under
// E, D, ES and EN and d + 1 above 255 in G's F form; 104 for a code other
// than these, or a w, d or e that no compiled format carries (w above 255,
// a negative d or e). Nothing is written on a failure.
edit_result edit_real(const fmt_descriptor &d, item_type type, const uint8_t *element,
                      bool plus_sign, bool pair_no_blanks, char *field);

} // namespace vn
