// The traceback of an error report: the routines active at the error,
// innermost first, up to the main program, appended to the report.
#pragma once

#include "errors/line_composer.h"
#include "errors/message_file.h"

namespace vn {

// Appends one line per routine (a name, an empty line for a library
// routine, or where to look the address up), then ".\r\n", and flushes.
void compose_traceback(line_composer &c, const message_file &m);

} // namespace vn
