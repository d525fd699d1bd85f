// The CodeView reader: the PE header's debug data directory, the section
// that holds it, its CodeView entry, and the public-symbol subsections.
#include "errors/codeview.h"

namespace vn {

namespace {

constexpr uint32_t pe_offset_at = 60;
constexpr uint32_t section_count_at = 6;          // from the PE signature
constexpr uint32_t optional_size_at = 20;
constexpr uint32_t debug_directory_at = 168;      // data directory 6 of the 32-bit optional header
constexpr uint32_t optional_header_at = 24;
constexpr uint32_t section_header_size = 40;
constexpr uint32_t section_address_at = 12;
constexpr uint32_t section_raw_data_at = 20;
constexpr uint32_t debug_entry_size = 28;
constexpr uint32_t debug_type_at = 12;
constexpr uint32_t debug_data_at = 24;
constexpr uint32_t debug_type_codeview = 2;
constexpr uint32_t directory_header_size = 16;
constexpr uint32_t directory_entry_size = 12;
constexpr uint16_t subsection_publics = 0x0123;
constexpr uint32_t public_fixed_size = 12;         // length, type, offset, segment and type index
// Segment 1 in the low half, type index 0 in the high half.
constexpr uint32_t code_segment_untyped = 1;

bool signature_known(module_reader &r, uint64_t at) {
    uint8_t s[4];
    for (uint32_t i = 0; i < 4; ++i) s[i] = read_u8(r, at + i);
    return s[0] == 'N' && s[1] == 'B' && s[2] == '0' && (s[3] == '5' || s[3] == '9');
}

// The file offset of the debug directory: the raw data of the section at
// its address; 0 when there is none.
uint64_t debug_directory_offset(module_reader &r, uint64_t pe, uint32_t address) {
    uint16_t sections = read_u16(r, pe + section_count_at);
    uint64_t table = pe + optional_header_at + read_u16(r, pe + optional_size_at);
    for (uint32_t i = 0; i < sections && reader_ok(r); ++i) {
        uint64_t header = table + uint64_t(i) * section_header_size;
        if (read_u32(r, header + section_address_at) == address) return read_u32(r, header + section_raw_data_at);
    }
    return 0;
}

// One public-symbol subsection of `size` bytes at `at`; true on an exact match.
bool scan_publics(module_reader &r, uint64_t at, uint32_t size, uint64_t offset, uint64_t &best,
                  routine_name &name) {
    for (uint64_t pos = 4; pos < size && reader_ok(r);) {
        uint64_t record = at + pos;
        uint32_t symbol_offset = read_u32(r, record + 4);
        uint32_t segment_type = read_u32(r, record + 8);
        uint8_t length = read_u8(r, record + public_fixed_size);
        if (segment_type == code_segment_untyped && symbol_offset == offset) {
            read_name(r, record + public_fixed_size + 1, length, name);
            return true;
        }
        if (segment_type == code_segment_untyped && symbol_offset < offset && symbol_offset >= best) {
            best = symbol_offset;
            read_name(r, record + public_fixed_size + 1, length, name);
        }
        pos += public_fixed_size + 1 + length;
    }
    return false;
}

} // namespace

bool find_codeview(module_reader &r, codeview_directory &d) {
    uint64_t pe = read_u32(r, pe_offset_at);
    uint32_t address = read_u32(r, pe + debug_directory_at);
    uint32_t size = read_u32(r, pe + debug_directory_at + 4);
    uint64_t directory = reader_ok(r) ? debug_directory_offset(r, pe, address) : 0;
    if (directory == 0) return false;
    uint64_t data = 0;
    for (uint64_t at = 0; at < size && reader_ok(r) && data == 0; at += debug_entry_size) {
        if (read_u32(r, directory + at + debug_type_at) == debug_type_codeview) {
            data = read_u32(r, directory + at + debug_data_at);
            if (data == 0) return false;
        }
    }
    if (data == 0 || !signature_known(r, data)) return false;
    uint64_t header = data + read_u32(r, data + 4);
    d = {data, header + directory_header_size, read_u32(r, header + 4)};
    return reader_ok(r);
}

name_match lookup_public(module_reader &r, const codeview_directory &d, uint64_t offset, routine_name &name) {
    uint64_t best = 0;
    name.length = 0;
    name.text[0] = '\0';
    for (uint32_t i = 0; i < d.count && reader_ok(r); ++i) {
        uint64_t entry = d.entries_at + uint64_t(i) * directory_entry_size;
        if (read_u16(r, entry) != subsection_publics) continue;
        uint64_t at = d.base + read_u32(r, entry + 4);
        uint32_t size = read_u32(r, entry + 8);
        if (scan_publics(r, at, size, offset, best, name)) return reader_ok(r) ? name_match::exact : name_match::none;
    }
    if (!reader_ok(r)) return name_match::none;
    return name.length ? name_match::nearest : name_match::none;
}

} // namespace vn
