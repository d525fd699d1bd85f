// Host file layer internals: the open status flags OPEN fills.
#pragma once
#include <cstdint>

#include "core/fcb.h"
#include "vunowiod/hostfile.h"

// OPEN's status flags, in this order; the host open reads the first two.
struct vn_open_flags {
    uint8_t old_file;     // STATUS='OLD': the file must exist
    uint8_t new_file;     // STATUS='NEW': the file must not exist
    uint8_t unknown;      // STATUS='UNKNOWN' or none
    uint8_t scratch;      // STATUS='SCRATCH'
    uint8_t append;       // ACCESS='APPEND' or POSITION='APPEND'
    uint8_t replace;      // STATUS='REPLACE'
    uint8_t reconnect;    // the unit is connected to this file already
    uint8_t third_party;  // STATUS='3RDPARTY'
};

namespace vn {

using open_flags = vn_open_flags;

// A caller's block straight to or from the unit's file at `offset`, beside
// the buffer: write_at returns 0 when all n bytes were written, -1
// otherwise; read_at the number read (fewer at the end of the file), -1
// on failure.
int32_t write_at(const vn_fcb *f, int32_t offset, const void *data, uint32_t n);
int32_t read_at(const vn_fcb *f, int32_t offset, void *data, uint32_t n);

} // namespace vn
