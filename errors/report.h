// The error report as the other entries start it.
#pragma once
#include <cstdint>

#include "core/statement.h"

namespace vn {

// Closes every unit, shows the report of `code` and ends the process with
// exit code 4.
[[noreturn]] void report_error(statement &s, int32_t code);

// A statement's result as a report sees it: 0 nothing, end of file and end
// of record their reports' codes, anything else itself.
[[noreturn]] void report_statement_result(statement &s, int16_t code);

} // namespace vn
