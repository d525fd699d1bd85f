// Ending the current unit's connection, as CLOSE does it and as OPEN does it
// before connecting the unit to another file.
#pragma once

namespace vn {

// Closes the current FCB's connection (final carriage control, write-out,
// host close, scratch deletion, buffer release), then deletes the FCB, or,
// when that set a status, detaches it and keeps it for the error report.
void end_connection();

} // namespace vn
