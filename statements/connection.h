// Ending the current unit's connection, as CLOSE does it and as OPEN does it
// before connecting the unit to another file.
#pragma once

#include "core/fcb.h"

namespace vn {

// True when the connection is a host file of its own, the only kind that
// CLOSE may delete: a device, the console, an attached device and a
// STATUS='3RDPARTY' unit have none, and their names may be those of
// unrelated files.
inline bool owns_host_file(const vn_fcb &f) { return f.handle != 0 && !(f.device & device_char); }

// Closes the current FCB's connection (final carriage control, write-out,
// host close, scratch deletion, buffer release), then deletes the FCB, or,
// when that set a status, detaches it and keeps it for the error report.
void end_connection();

} // namespace vn
