// What REWIND, BACKSPACE and ENDFILE share: their start on a unit, and the
// end of an output record that a non-advancing WRITE left open.
#pragma once
#include <cstdint>

#include "core/fcb.h"
#include "core/statement.h"

namespace vn {

// In-progress check, unit check, lookup with the console rule (units 5
// and 6 stand for the console units until they are connected otherwise),
// and 138 for a unit that is not connected. Returns the unit, null when a
// status is set.
vn_fcb *begin_positioning(statement &s, int32_t unit);

// A record left open by non-advancing output, when the last transfer was
// output, is ended before the unit moves.
void end_open_output_record(statement &s, vn_fcb *f);

} // namespace vn
