// Record buffer internals shared by the record layers: the window moves and
// unit kinds that the byte, record and block transfers all need.
#pragma once
#include <cstdint>

#include "core/fcb.h"

namespace vn {

// Sequential and transparent units move their window as bytes flow; direct
// units and internal files hold the whole record in the window instead.
inline bool flows_through(const vn_fcb *f) { return f->sequential || f->transparent; }

inline bool is_callback_unit(const vn_fcb *f) { return (f->device & device_callback) != 0; }

// Writes the buffer out and moves the window past the bytes written.
void write_out_and_advance(vn_fcb *f);

// Direct records not yet written hold this byte.
inline uint8_t fill_byte(const vn_fcb *f) { return (f->formatted & fmt_formatted) ? ' ' : 0; }

} // namespace vn
