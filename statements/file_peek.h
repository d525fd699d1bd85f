// Reading a few bytes of a unit's file beside its buffer, for the checks of
// a file's first and last bytes that OPEN makes.
#pragma once
#include <cstdint>

struct vn_fcb;

namespace vn {

// Reads up to n bytes at offset of f's file into area, as the file holds
// them (a text file's end-of-file character does not cut them short).
// Returns the number read, -1 on failure; the unit's buffer and its window
// are left as they were.
int32_t peek_file(vn_fcb *f, int32_t offset, uint8_t *area, uint16_t n);

} // namespace vn
