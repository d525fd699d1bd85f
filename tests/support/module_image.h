// Module files made byte by byte for the traceback's readers: a 32-bit PE
// file with a debug directory and CodeView public symbols, each part at a
// fixed place that a test may move or cut.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vntest {

struct public_symbol {
    uint32_t offset;
    uint16_t segment;
    uint16_t type_index;
    std::string name;
};

struct pe_image {
    std::string bytes;

    void u8(size_t at, uint8_t v) {
        if (bytes.size() < at + 1) bytes.resize(at + 1, '\0');
        bytes[at] = char(v);
    }
    void u16(size_t at, uint16_t v) {
        u8(at, uint8_t(v));
        u8(at + 1, uint8_t(v >> 8));
    }
    void u32(size_t at, uint32_t v) {
        u16(at, uint16_t(v));
        u16(at + 2, uint16_t(v >> 16));
    }
    void text(size_t at, const std::string &t) {
        for (size_t i = 0; i < t.size(); ++i) u8(at + i, uint8_t(t[i]));
    }
};

// Where the parts of a made module lie.
inline constexpr uint32_t pe_at = 0x80;
inline constexpr uint32_t sections_at = pe_at + 24 + 224;
inline constexpr uint32_t debug_address = 0x3000;
inline constexpr uint32_t debug_directory_at = 0x400;
inline constexpr uint32_t codeview_at = 0x480;
inline constexpr uint32_t cv_directory_offset = 0x10;   // from codeview_at
inline constexpr uint32_t publics_offset = 0x60;        // from codeview_at

// A PE file whose debug directory names CodeView data of this signature
// with one public-symbol subsection (after an entry of another type).
inline pe_image codeview_module(const std::vector<public_symbol> &publics, const std::string &signature = "NB09") {
    pe_image m;
    m.text(0, "MZ");
    m.u32(60, pe_at);
    m.text(pe_at, std::string("PE\0\0", 4));
    m.u16(pe_at + 4, 0x14C);
    m.u16(pe_at + 6, 2);                       // sections
    m.u16(pe_at + 20, 224);                    // optional header size
    m.u32(pe_at + 168, debug_address);         // debug data directory
    m.u32(pe_at + 172, 28);
    m.text(sections_at, ".text");
    m.u32(sections_at + 12, 0x1000);
    m.u32(sections_at + 20, 0x200);
    m.text(sections_at + 40, ".rdata");
    m.u32(sections_at + 40 + 12, debug_address);
    m.u32(sections_at + 40 + 20, debug_directory_at);
    m.u32(debug_directory_at + 12, 2);         // CodeView
    m.u32(debug_directory_at + 24, codeview_at);
    m.text(codeview_at, signature);
    m.u32(codeview_at + 4, cv_directory_offset);
    uint32_t dir = codeview_at + cv_directory_offset;
    m.u16(dir, 16);
    m.u16(dir + 2, 12);
    m.u32(dir + 4, 2);
    m.u16(dir + 16, 0x0120);                   // a subsection of another type: skipped
    m.u16(dir + 28, 0x0123);
    m.u16(dir + 30, 1);
    m.u32(dir + 32, publics_offset);
    uint32_t at = codeview_at + publics_offset;
    m.u32(at, 1);                              // the subsection's signature
    uint32_t pos = 4;
    for (const public_symbol &p : publics) {
        m.u16(at + pos, uint16_t(10 + 1 + p.name.size()));
        m.u16(at + pos + 2, 0x0203);
        m.u32(at + pos + 4, p.offset);
        m.u16(at + pos + 8, p.segment);
        m.u16(at + pos + 10, p.type_index);
        m.u8(at + pos + 12, uint8_t(p.name.size()));
        m.text(at + pos + 13, p.name);
        pos += 13 + uint32_t(p.name.size());
    }
    m.u32(dir + 36, pos);
    return m;
}

struct elf_symbol {
    uint64_t value;
    uint8_t type;      // 2 a function
    uint16_t section;  // 0 undefined
    std::string name;
};

inline constexpr uint32_t elf_symbols_at = 0x100;
inline constexpr uint32_t elf_strings_at = 0x800;
inline constexpr uint32_t elf_sections_at = 0xC00;

// An ELF file of 32 or 64 bits whose sections are none, a symbol table of
// these symbols (type 2, or 11 for a dynamic one) and its string table.
inline pe_image elf_module(int bits, const std::vector<elf_symbol> &symbols, uint32_t table_type = 2) {
    bool wide = bits == 64;
    pe_image m;
    m.text(0, "\x7F" "ELF");
    m.u8(4, wide ? 2 : 1);
    m.u8(5, 1);
    auto word = [&](size_t at, uint64_t v) {
        m.u32(at, uint32_t(v));
        if (wide) m.u32(at + 4, uint32_t(v >> 32));
    };
    uint32_t entry_size = wide ? 64 : 40;
    word(wide ? 40 : 32, elf_sections_at);
    m.u16(wide ? 58 : 46, uint16_t(entry_size));
    m.u16(wide ? 60 : 48, 3);
    uint32_t symbol_size = wide ? 24 : 16;
    uint32_t strings = 1;
    for (size_t i = 0; i < symbols.size(); ++i) {
        const elf_symbol &e = symbols[i];
        size_t at = elf_symbols_at + (i + 1) * symbol_size;
        m.u32(at, strings);
        m.u8(at + (wide ? 4 : 12), e.type);
        m.u16(at + (wide ? 6 : 14), e.section);
        word(at + (wide ? 8 : 4), e.value);
        m.text(elf_strings_at + strings, e.name);
        strings += uint32_t(e.name.size()) + 1;
        m.u8(elf_strings_at + strings - 1, 0);
    }
    auto section = [&](uint32_t n, uint32_t type, uint64_t offset, uint64_t size, uint32_t link, uint64_t entsize) {
        size_t h = elf_sections_at + n * entry_size;
        m.u32(h + 4, type);
        word(h + (wide ? 24 : 16), offset);
        word(h + (wide ? 32 : 20), size);
        m.u32(h + (wide ? 40 : 24), link);
        word(h + (wide ? 56 : 36), entsize);
    };
    section(1, table_type, elf_symbols_at, (symbols.size() + 1) * symbol_size, 2, symbol_size);
    section(2, 3, elf_strings_at, strings, 0, 0);
    m.u8(elf_sections_at + 3 * entry_size - 1, 0);
    return m;
}

} // namespace vntest
