// The NAMELIST statements: a list-directed statement started on the unit,
// the whole group written or read (listnml/), the record ended and the unit
// released, all in one call.
#include "core/fcb.h"
#include "core/state.h"
#include "core/units.h"
#include "files/record.h"
#include "listnml/list_in.h"
#include "listnml/list_out.h"
#include "listnml/namelist.h"
#include "vunowiod/format.h"
#include "vunowiod/list.h"
#include "vunowiod/read.h"
#include "vunowiod/records.h"
#include "vunowiod/statement.h"

using namespace vn;

extern "C" {

// Values are separated by commas while the statement runs.
VN_API int32_t _vn_otnaml(int32_t unit, const uint8_t *group, void *const *table, int32_t *rec, uint32_t,
                          uint32_t) {
    statement &s = stmt;
    value_separator = 1;
    _vn_ontzf(unit, nullptr, 0, rec);
    if (s.unit) namelist_write(s, group, table);
    if (s.unit && s.unit->sequential) end_output_record(s);
    release_fcb(s);
    value_separator = 0;
    return s.status;
}

VN_API int32_t _vn_innaml(int32_t unit, const uint8_t *group, void *const *table, int32_t *rec, uint32_t extra1,
                          uint32_t extra2) {
    statement &s = stmt;
    _vn_intzf(unit, nullptr, 0, rec, extra1, extra2);
    namelist_read(s, group, table);
    if (s.unit && s.unit->sequential) end_input_record(s);
    list_in_end(s);
    release_fcb(s);
    return s.status;
}

} // extern "C"
