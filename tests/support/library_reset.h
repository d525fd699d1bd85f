// Between test cases the library returns to the state a new process has
// after attach, so that the cases of one program can share its process.
#pragma once

namespace vntest {

// Closes every unit as STOP does (output written, handles closed, scratch
// files deleted), then clears the statement, the library-wide state and the
// option block, and attaches the library again.
void reset_library();

} // namespace vntest
