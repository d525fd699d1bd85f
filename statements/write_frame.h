// The formatted WRITE frame as the rest of the library sees it: the ADVANCE=
// values and the start on an internal file (which READ shares), the end of
// a WRITE, and the item type flags of a transfer call.
#pragma once
#include <cstdint>
#include "core/item.h"
#include "core/statement.h"
#include "vunowiod/format.h"

namespace vn {

// ADVANCE= as a READ or WRITE start takes it (what _vn_determine_advance_type answers).
enum advance_mode : uint8_t { advance_invalid = 0, advance_yes = 1, advance_no = 2 };
advance_mode advance_type(const vn_chardesc *advance);

// The first steps of a READ or WRITE start on a unit: the flags of the last
// statement cleared, the unit selected (the console connected on demand).
// Null, with the status set, when there is no unit to transfer on.
vn_fcb *begin_transfer_on_unit(statement &s, int32_t unit, bool input);

// Selects the internal-file unit (creating it on first use), sets it on the
// variable's first record and the cursor on the block's format. The
// statement's direction is already set.
void init_internal(statement &s, const vn_internal_file &block);

// The end of a formatted or list-directed WRITE: the format up to its end
// or its next data descriptor, the record end, and the unit let go.
// Returns the status.
int32_t end_write(statement &s);

// Clears the ten item type flags and sets the one of this transfer call
// (and item_complex for a complex item).
void set_item_flags(statement &s, item_type type, bool complex);

} // namespace vn
