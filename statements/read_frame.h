// The formatted READ frame as the rest of the library sees it: the input
// descriptor record that every input statement scans its format into.
#pragma once
#include "format/fmt_code.h"

namespace vn {

// The one descriptor record of every input statement.

} // namespace vn
