// Write-behind of a unit's window: a write-out goes to the file up to the
// last write-block boundary it reaches, and the bytes after that boundary
// wait for the next write-out, which continues them. The window, its
// positions and the file's bytes are as without it; only the host's calls
// are cut at the blocks (host::write_block).
#pragma once
#include <cstdint>

#include "core/fcb.h"

namespace vn {

// Writes the window's first `count` bytes at file offset `offset` (the
// bytes held before them first, when they continue those). On a
// sequential or transparent disk file with a window of a block less one,
// not written out record by record, the bytes past the last block boundary
// are held. 0 when every byte was written or held, else st_seek_failed or
// st_write_failed for the step that failed.
int32_t write_window(vn_fcb *f, int32_t offset, uint32_t count);

// Writes the held bytes to the file, leaving the host's file position
// where it was. Every other operation on the unit's file does this first.
// 0 when nothing is held after it, -1 when the write failed (the bytes
// stay held).
int32_t write_held_bytes(vn_fcb *f);

// Lets go of the held bytes and their block: at the close, after a failed
// write that the close reports.
void drop_held_bytes(vn_fcb *f);

} // namespace vn
