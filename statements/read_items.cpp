// The READ transfer calls: each element is read under the next data edit
// descriptor of the format by the input editor that descriptor selects, or
// in a statement without a format by the list-directed value reader.
#include <cstdint>

#include "core/status.h"
#include "format/interpreter.h"
#include "core/item.h"
#include "edit/read_edit.h"
#include "listnml/list_in.h"
#include "core/statement.h"
#include "statements/write_frame.h"
#include "vunowiod/read.h"

namespace vn {

namespace {

// The elements of one transfer call; a complex element is two reals, each
// under its own descriptor. A descriptor that repeats serves a run of
// elements, edited together. Elements are handed over by their own
// addresses, so that no index overflows however long the array.
template <item_type type, bool complex>
int32_t transfer(statement &s, void *first, uint32_t count, uint32_t length = item_size(type)) {
    set_item_flags(s, type, complex);
    if (count == 0 || !s.ok() || !s.unit) return s.status;
    if (s.list_directed) {
        list_in_item(s, {type, complex, static_cast<const uint8_t *>(first), length, count});
        return s.status;
    }
    auto *p = static_cast<uint8_t *>(first);
    for (uint64_t left = uint64_t(count) * (complex ? 2 : 1); left > 0 && s.ok();) {
        fmt_next_descriptor(s);
        if (!s.ok()) break;
        const uint32_t run = 1 + fmt_take_repeats(s, left - 1);
        edit_inputs(s, s.desc, {p, 0, length, type}, run);
        p += uint64_t(run) * length;
        left -= run;
    }
    return s.status;
}

} // namespace

} // namespace vn

using namespace vn;

extern "C" {

VN_API int32_t _vn_inint1(void *first, uint32_t count) {
    return transfer<item_type::int1, false>(stmt, first, count);
}
VN_API int32_t _vn_inint2(void *first, uint32_t count) {
    return transfer<item_type::int2, false>(stmt, first, count);
}
VN_API int32_t _vn_inint4(void *first, uint32_t count) {
    return transfer<item_type::int4, false>(stmt, first, count);
}
VN_API int32_t _vn_inint8(void *first, uint32_t count) {
    return transfer<item_type::int8, false>(stmt, first, count);
}
VN_API int32_t _vn_inrel4(void *first, uint32_t count) {
    return transfer<item_type::real4, false>(stmt, first, count);
}
VN_API int32_t _vn_inrel8(void *first, uint32_t count) {
    return transfer<item_type::real8, false>(stmt, first, count);
}
VN_API int32_t _vn_incmx8(void *first, uint32_t count) {
    return transfer<item_type::real4, true>(stmt, first, count);
}
VN_API int32_t _vn_incmx16(void *first, uint32_t count) {
    return transfer<item_type::real8, true>(stmt, first, count);
}
VN_API int32_t _vn_inlog1(void *first, uint32_t count) {
    return transfer<item_type::log1, false>(stmt, first, count);
}
VN_API int32_t _vn_inlog4(void *first, uint32_t count) {
    return transfer<item_type::log4, false>(stmt, first, count);
}
VN_API int32_t _vn_inchr(char *first, uint32_t length, uint32_t count) {
    return transfer<item_type::character, false>(stmt, first, count, length);
}

} // extern "C"
