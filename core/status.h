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

    // host files (16520 above: any other failure to open or create a file)
    st_file_not_found = 16534,     // the file must exist and does not
    st_file_exists = 16533,        // the file must not exist and does
    st_sharing_violation = 16543,  // another open's sharing refuses this one, or an invalid share
    st_no_file_handles = 141,      // the host has no more file handles
    st_device_unformatted = 16517, // a device name connected for unformatted transfer
    st_device_direct = 16500,      // a device name connected for direct access
    st_truncate_failed = 94,       // the file could not be cut to its new size

    // formats: compiling, decoding and integer/logical/B/O/Z editing
    st_fmt_syntax = 104,           // undefined code, truncated compiled item, or a format text syntax error
    st_fmt_width = 108,            // w of 0 (or A width 0 or less); m or d greater than w
    st_fmt_repeat = 90,            // repeat count of 0, negative, or 32768 and above
    st_fmt_number = 142,           // a number of 32768 or more; a byte operand outside 0-255
    st_fmt_literal = 119,          // H count outside 1-255, Hollerith text to the end, literal over 255
    st_fmt_scale = 130,            // P without a scale factor or outside -127 to 127
    st_fmt_position = 143,         // T position missing or outside 1-32767; TL/TR/X outside 1-127
    st_fmt_capacity = 94,          // the compiled format does not fit the caller's buffer
    st_edit_type = 20585,          // the item's type is not one the editor handles
    st_edit_min_digits = 106,      // I editing with m of 256 or more
    st_edit_digit_buffer = 172,    // B/O/Z digits of an item wider than 12 bytes
};

// Bits of a status code that the report and the record layer look at.
inline constexpr int32_t status_names_file = 1 << 14;
inline constexpr int32_t status_ends_record = 1 << 12;
inline constexpr int32_t status_names_record = 1 << 11;

} // namespace vn
