// The frame shared by unformatted READ and WRITE: the start on a unit and
// the end that releases it.
#pragma once
#include <cstdint>

#include "core/fcb.h"
#include "core/statement.h"

namespace vn {

// Starts the statement on unit: in-progress check, unit check, lookup (the
// console rule included), 138 for a unit not connected and 16517 for a
// formatted one. Returns the unit, null when a status is set.
vn_fcb *begin_unformatted(statement &s, int32_t unit, bool input);

// Remembers where a sequential record stopped, for the error report, and
// releases the unit; returns the status.
int32_t end_unformatted(statement &s);

} // namespace vn
