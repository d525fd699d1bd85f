// The formatted WRITE frame as the rest of the library sees it: the output
// descriptor record and the item type flags of a transfer call.
#pragma once
#include "format/fmt_code.h"
#include "core/item.h"

namespace vn {

// The one descriptor record of every output statement.

// Clears the ten item type flags and sets the one of this transfer call
// (and item_complex for a complex item).
void set_item_flags(item_type type, bool complex);

} // namespace vn
