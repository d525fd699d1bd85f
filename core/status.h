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
    st_open_failed = 16520,    // no standard handle; any other host open failure; APPEND to a file beyond a unit's reach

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

    // real editing (20585 above for an item that is not REAL*4 or REAL*8)
    st_edit_real_digits = 106,     // d above 255 under E, D, ES, EN; d + 1 above 255 in G's F form

    // OPEN and CLOSE
    st_bad_block_size = 16548,         // BLOCKSIZE= outside 1-65535, or the working block size outside 0-65535
    st_file_required = 185,            // the option block requires FILE=, and STATUS= is not 'SCRATCH'
    st_bad_form = 16482,               // unrecognised FORM= value
    st_bad_access = 16481,             // unrecognised ACCESS= value
    st_form_access_conflict = 16486,   // FORM= and ACCESS= contradict each other or the connection
    st_bad_open_status = 16483,        // unrecognised STATUS= value; CLOSE STATUS='KEEP' of a scratch file
    st_bad_pad = 16540,                // unrecognised PAD= value, or PAD= for an unformatted connection
    st_bad_delim = 16539,              // unrecognised DELIM= value, or DELIM= for an unformatted connection
    st_bad_position = 16541,           // unrecognised POSITION= value
    st_bad_action = 16538,             // unrecognised item in ACTION=
    st_bad_blank = 16484,              // unrecognised BLANK= value, or BLANK= for an unformatted connection
    st_bad_carriage_control = 16491,   // unrecognised CARRIAGECONTROL= value, or for an unformatted connection
    st_append_direct = 202,            // APPEND (ACCESS= or POSITION=) on a direct-access connection
    st_bad_recl = 16480,               // RECL= missing, not positive, or not allowed for the connection
    st_recl_mismatch = 16535,          // TRANSPARENT with RECL= other than 1; RECL= differs from a direct file's header
    st_recl_too_large = 16537,         // direct-access record length above 32767
    st_bad_header = 16518,             // an existing file's first byte does not fit the connection, or declares no record length
    st_attach_not_device = 203,        // device attach of a unit connected to something other than a device
    st_attach_no_fcb = 205,            // device attach: no FCB could be created

    // buffers, records and block transfers
    st_callback_missing = 16487,   // a callback unit without the callback the transfer needs
    st_seek_failed = 16505,        // the seek before writing out a buffer failed
    st_read_failed = 18555,        // reading not allowed by ACTION=, the host read failed, or a byte past the unit's reach
    st_write_failed = 18556,       // writing not allowed by ACTION=, the host write or callback failed, or a byte past the unit's reach
    st_bad_record_number = 16475,  // a record number below 1
    st_close_failed = 16506,       // closing the host file failed
    st_delete_failed = 16514,      // deleting a scratch file failed
    st_past_last_record = 18525,   // past the last element of an internal file; reading past a direct file's end
    st_record_too_short = 22620,   // a direct record ended before the transfer did

    // unformatted records (16517, 16500, 16475, 18525, 22620 and 89 above)
    st_unformatted_on_formatted = 16517,  // unformatted READ or WRITE on a formatted unit
    st_record_too_long = 22620,           // an unformatted sequential record whose length its prefix or trailer cannot hold
    st_bad_record_layout = 16518,         // a record's bytes contradict their layout: a trailer that disagrees with its prefix, a length reaching outside the file

    // REWIND, BACKSPACE and ENDFILE
    st_position_device = 16487,       // REWIND or BACKSPACE on a device, an attached or a callback unit
    st_backspace_direct = 16501,      // BACKSPACE on a direct-access or transparent unit

    // numeric input scanning and input editing (20585 above: an item the editor cannot fill)
    st_bad_number = 22640,             // a character that cannot belong to the number, no digits, or more than 30 kept characters
    st_int_range = 16557,              // a value outside the integer item's range; B/O/Z digits that do not fit the item
    st_bad_logical = 22637,            // L input whose first significant character is neither T nor F
    st_q_unformatted = 16517,          // Q on a unit connected for unformatted I/O

    // format interpreter and formatted WRITE
    st_no_unit = 138,               // the unit has no FCB and is not a console unit
    st_not_formatted = 16516,       // formatted or list-directed transfer on a unit connected for unformatted I/O
    st_rec_sequential = 16500,      // REC= given for a sequential unit
    st_dollar_direct = 16500,       // '$' on a unit with the direct-access flag
    st_write_after_endfile = 89,    // sequential WRITE while the unit is positioned after its endfile record
    st_list_direct = 16510,         // list-directed transfer on a unit with the direct-access flag
    st_bad_advance = 16562,         // ADVANCE= value that is neither YES nor NO
    st_fmt_nesting = 20607,         // a tenth nesting level of parentheses
    st_fmt_no_data = 20608,         // the end of the format reached twice in one scan

    // formatted READ statements (16562 above: a bad ADVANCE= value)
    st_advance_yes_size = 16563,         // ADVANCE='YES' with SIZE= or EOR=

    // error reports: the codes a report shows for a statement's end conditions
    st_report_end_of_file = 18525,     // end of file reported without END= (message 93, file, unit and record)
    st_report_end_of_record = 22620,   // end of record reported without EOR= (message 92, file, unit and record)

    // start-up, checks of compiled code and mathematical intrinsics (the code is the message number)
    st_stack_overflow = 1,             // a frame does not fit above the stack limit
    st_alternate_return = 13,          // alternate return index out of range
    st_substring_bounds = 14,          // substring bounds outside the string
    st_array_bounds = 15,              // array reference outside its bounds
    st_fatal_no_memory = 16,           // allocation that ends the program on failure found no memory
    st_do_increment_zero = 18,         // DO loop with an increment of zero
    st_negative_dimension = 19,        // array declared with a negative extent
    st_cabs_error = 20,                // ABS of a complex value overflows
    st_sqrt_error = 21,                // SQRT of a negative real, or of a complex argument that fails
    st_log_error = 24,                 // LOG of zero or of a negative value
    st_log10_error = 25,               // LOG10 of zero or of a negative value
    st_cexp_error = 26,                // EXP of a complex value overflows
    st_exp_error = 27,                 // EXP overflows, or ** has no defined result
    st_csin_error = 28,                // SIN of a complex value overflows
    st_ccos_error = 29,                // COS of a complex value overflows
    st_cosh_error = 32,                // COSH overflows
    st_sinh_error = 33,                // SINH overflows
    st_log10_domain = 33,              // internal error number: _vn_log10 of a negative value or -0
    st_asin_error = 34,                // ASIN of a value outside -1 to 1
    st_acos_error = 35,                // ACOS of a value outside -1 to 1
    st_complex_divide = 39,            // complex division by zero
    st_vector_length = 192,            // vector operands of different lengths
    st_pointer_length = 205,           // pointer assignment between character lengths that differ
    st_shape_mismatch = 209,           // array operands of different shapes
    st_assigned_goto = 210,            // assigned GO TO to a label not in its list

    // ALLOCATE, DEALLOCATE and pointer association
    st_already_allocated = 165,        // ALLOCATE with check of an object that is allocated
    st_not_allocated = 166,            // DEALLOCATE of an unallocated object, or of storage it does not own
    st_allocation_error = 167,         // the code of _vn_alocerr
    st_allocate_no_memory = 168,       // the heap cannot supply the storage

    // list-directed and namelist input (22640, 22637 above; 79 no memory for a repeated string)
    st_no_separator = 22639,      // a value not followed by a separator (12x, 'abc'x)
    st_bad_repeat = 22653,        // repeat count 0; a copy into an item of another kind; a repeated
                                  // complex without "("; a repeat before an imaginary part; a
                                  // repeated string longer than its buffer
    st_nml_syntax = 22673,        // an assignment without "="; another group begins; an unknown type code
    st_nml_subscript = 22674,     // a subscript outside the bounds, too many, or on a scalar; a stride of 0
    st_nml_unknown_name = 22676,  // a name without subscripts that is not in the group
    st_nml_designator = 94,       // a designator without a name, an unclosed subscript list, an
                                  // unknown subscripted name; a group without items (output)
    st_nml_too_many = 182,        // more values than the item has elements
};

// Bits of a status code that the report and the record layer look at.
inline constexpr int32_t status_message_mask = 0xFF;  // the message number
inline constexpr int32_t status_names_file = 1 << 14;
inline constexpr int32_t status_ends_record = 1 << 12;
inline constexpr int32_t status_names_record = 1 << 11;

} // namespace vn
