// The READ or WRITE (or INQUIRE(IOLENGTH=)) in progress: its parameter
// block, whether this runtime's start call has run, and the first status
// of its calls.
#pragma once
#include "adapter/abi.h"

namespace vg {

struct transfer_statement {
    transfer_block *block = nullptr;
    bool started = false; // the start call ran: transfers and the end call go to this runtime
    bool unformatted = false; // no format: items go as bytes to the record calls
    bool namelist = false; // NML=: the end call runs the whole statement
    bool measuring = false; // INQUIRE(IOLENGTH=): items are counted, not transferred
    int64_t length = 0;   // the bytes counted so far (measuring)
    int32_t status = 0;   // the first non-zero status of the statement's calls
    int32_t records = 1;  // elements of an internal file (the start call keeps its address)
    int32_t rec = 0;      // REC= narrowed to this runtime's record numbers
};

// The one statement in progress (a statement inside an I/O list is
// refused by this runtime's start call).
transfer_statement &current();

// Keeps the first non-zero status.
inline void note(transfer_statement &s, int32_t status) {
    if (!s.status) s.status = status;
}

} // namespace vg
