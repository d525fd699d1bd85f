// The message file's record layout, shared by the reader and by the build
// step that writes the file from errors/messages.txt.
#pragma once
#include <cstdint>

namespace vn::msgfile {

// Fixed records; record r starts at byte r * record_size.
inline constexpr uint32_t record_size = 152;
inline constexpr uint32_t text_size = 147;      // bytes 0-146: the text, NUL-terminated
inline constexpr uint32_t selector_at = 147;    // which fragment follows the references
inline constexpr uint32_t references_at = 148;  // up to four numbers, ended by a zero byte
inline constexpr uint32_t reference_count = 4;

// Record 0 opens with exactly these ten bytes.
inline constexpr char header[] = "#vuno 1.10";
inline constexpr uint32_t header_length = sizeof header - 1;

inline constexpr uint32_t last_message = 255;

// The eleven fragments: their records and the most bytes of each that count.
enum fragment : uint8_t {
    frag_line_of,         // between line number and source file name
    frag_line,            // before the source line number
    frag_traceback_next,  // before each traceback line after the first
    frag_traceback_first, // before the first traceback line
    frag_position,        // between record number and position within the record
    frag_unused,          // loaded, used by no report
    frag_references,      // before the reference numbers
    frag_after_refs_0,    // after the reference numbers, selector 0; escape 0x14
    frag_after_refs_1,    // after the reference numbers, selector 1
    frag_escape_13,       // escape 0x13
    frag_nearest,         // before a routine name found only by nearest address
    fragment_count,
};

struct fragment_record {
    uint16_t record;
    uint8_t max_length;
};

inline constexpr fragment_record fragment_records[fragment_count] = {
    {256, 15}, {257, 31}, {258, 63}, {259, 15}, {260, 15}, {261, 63},
    {262, 31}, {264, 63}, {265, 63}, {267, 15}, {268, 15},
};
inline constexpr uint32_t record_count = 269;   // records 0-268
inline constexpr uint32_t longest_fragment = 63;

// The order in which the fragments are read when the file is opened.
inline constexpr fragment load_order[fragment_count] = {
    frag_traceback_first, frag_line, frag_traceback_next, frag_position, frag_unused, frag_references,
    frag_line_of, frag_after_refs_0, frag_after_refs_1, frag_nearest, frag_escape_13,
};

// Escapes in texts: '%' and one of these bytes.
inline constexpr uint8_t escape_lead = '%';
inline constexpr uint8_t escape_fragment_13 = 0x13;
inline constexpr uint8_t escape_fragment_14 = 0x14;
inline constexpr uint8_t escape_percent = '&';

} // namespace vn::msgfile
