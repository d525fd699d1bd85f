// Message output as the rest of the library uses it beside the exports:
// the console's output handle, and a short text shown in a message box.
#pragma once
#include <cstdint>
#include "host/host.h"

namespace vn {

// Standard output as recorded at start-up, else the host's.
host::handle console_output();

// Shows the first min(length, 79) characters in a box with this caption.
void show_in_box(const char *text, int32_t length, const char *caption);

} // namespace vn
