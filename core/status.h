// Status codes: every code the library sets, by name, with its condition.
// A positive code is an error whose low 8 bits select the message text; the
// high bits ask the report to name the file and unit (bit 14), the record
// and position (bit 11), and mark errors after which the record is still
// ended (bit 12).
#pragma once
#include <cstdint>

namespace vn {

enum : int32_t {
    st_ok = 0,                 // success
    st_end_of_file = -1,       // end of file on input
    st_end_of_record = -2,     // end of record (EOR=, PAD='NO', non-advancing)

    // statement state and unit table
    st_no_memory = 79,         // no memory for an FCB or a buffer
    st_bad_unit = 114,         // unit outside 0-32767 that is not a console unit
    st_in_progress = 115,      // a statement started while another is in progress
    st_fcb_too_large = 16536,  // FCB size would reach 2^31 - 1
    st_blank_name = 16521,     // a file name of white space only
    st_open_failed = 16520,    // no standard handle; any other host open failure
};

// Bits of a status code that the report and the record layer look at.
inline constexpr int32_t status_names_file = 1 << 14;
inline constexpr int32_t status_ends_record = 1 << 12;
inline constexpr int32_t status_names_record = 1 << 11;

} // namespace vn
