// The argument text kept from the command line.
#pragma once

namespace vn {

// Stores the argument part of a whole command line (program name first);
// _vn_init_command_line feeds it the host's command line.
void set_command_line_text(const char *line);

} // namespace vn
