// The NAMELIST statements: a list-directed statement started on the unit,
// the whole group written or read (listnml/), the record ended and the unit
// released, all in one call.
#include "core/fcb.h"
#include "core/state.h"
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
    value_separator = 1;
    _vn_ontzf(unit, nullptr, 0, rec);
    if (stmt.unit) namelist_write(stmt, group, table);
    if (stmt.unit && stmt.unit->sequential) _vn_end_output_record();
    _vn_release_fcb();
    value_separator = 0;
    return stmt.status;
}

VN_API int32_t _vn_innaml(int32_t unit, const uint8_t *group, void *const *table, int32_t *rec, uint32_t extra1,
                          uint32_t extra2) {
    _vn_intzf(unit, nullptr, 0, rec, extra1, extra2);
    namelist_read(stmt, group, table);
    if (stmt.unit && stmt.unit->sequential) _vn_end_input_record();
    list_in_end(stmt);
    _vn_release_fcb();
    return stmt.status;
}

} // extern "C"
