// Ending the current unit's connection, as CLOSE does it and as OPEN does it
// before connecting the unit to another file.
#pragma once

#include "core/fcb.h"
#include "core/statement.h"

namespace vn {

// True when the connection is a host file of its own, the only kind that
// CLOSE may delete: a device, the console, an attached device and a
// STATUS='3RDPARTY' unit have none, and their names may be those of
// unrelated files.
inline bool owns_host_file(const vn_fcb &f) { return f.handle != 0 && !(f.device & device_char); }

// Closes the selected FCB's connection: the final carriage control, the
// write-out, the host close, the scratch deletion and the buffer release.
void close_connection(statement &s);

// close_connection, then deletes the FCB, or, when that set a status,
// detaches it and keeps it for the error report.
void end_connection(statement &s);

} // namespace vn
