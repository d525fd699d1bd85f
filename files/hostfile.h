// Host file layer internals: the open status flags OPEN fills, and the
// host operations on a unit's file.
#pragma once
#include <cstdint>

#include "core/fcb.h"
#include "core/statement.h"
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

// Opens the selected unit's file: the named one, or a temporary file when
// it has no name and need not exist.
void open_unit_file(statement &s, const open_flags *flags);

// Refuses a device name for direct or unformatted connections.
void check_device_names(statement &s);

// The operations on a unit's host file; f may be null. 0 for success and
// 1 (or -1, where a count or position is the answer) for failure. Each
// writes the unit's held bytes first (files/held_bytes.h).
int32_t reopen_unit(vn_fcb *f, bool for_writing);
int32_t close_unit_file(vn_fcb *f);
int32_t seek_unit(vn_fcb *f, int32_t offset, uint32_t origin);
uint32_t unit_file_size(vn_fcb *f);
int32_t read_unit(vn_fcb *f);        // into the buffer: the bytes read
int32_t write_unit(vn_fcb *f, uint32_t count);  // from the buffer
int32_t delete_unit_file(vn_fcb *f);

// Cuts the file at size bytes (94 when it cannot).
void cut_file(statement &s, vn_fcb *f, int32_t size);

// A caller's block straight to or from the unit's file at `offset`, beside
// the buffer: write_at returns 0 when all n bytes were written, -1
// otherwise; read_at the number read (fewer at the end of the file), -1
// on failure.
int32_t write_at(vn_fcb *f, int32_t offset, const void *data, uint32_t n);
int32_t read_at(vn_fcb *f, int32_t offset, void *data, uint32_t n);

} // namespace vn
