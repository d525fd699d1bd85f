// Length codes through the unit's byte transfers.
#pragma once
#include <cstdint>

#include "core/statement.h"

namespace vn {

// Writes value as a length code of at least min_width bytes (the lowest
// byte first, or the highest when msb_first); returns the width, 0 with
// 22620 for a value the code cannot hold.
uint32_t put_length_code(statement &s, uint32_t value, uint32_t min_width, bool msb_first);

// Reads a length code written lowest byte first; its width goes to *width.
uint32_t get_length_code(statement &s, uint32_t *width);

} // namespace vn
