// The ELF reader: the section headers, each symbol table among them with
// its string table, and the function symbols in them.
#include "errors/elf_symbols.h"

namespace vn {

namespace {

// Looks up the function symbol at an address, or failing that the nearest one below it, in an ELF
// file's symbol tables. lookup_elf_symbol picks the field layout from the class byte, walks the
// section headers and hands each symbol table, with its linked string table, to scan_table. One
// symbol_search runs through all the tables, so a later table can only replace a candidate with
// one at least as high, and an exact match ends the walk. A failed read ends the loops and turns
// the answer into none.
constexpr uint8_t elf_magic[4] = {0x7F, 'E', 'L', 'F'};
constexpr uint32_t class_at = 4;
constexpr uint8_t class_64 = 2;
constexpr uint32_t sht_symtab = 2;
constexpr uint32_t sht_dynsym = 11;
constexpr uint8_t stt_func = 2;
constexpr uint16_t shn_undef = 0;

// Where the fields lie in the two classes.
struct elf_layout {
    uint32_t word;                   // bytes of an address or offset
    uint32_t section_table_at, section_entry_size_at, section_count_at;
    uint32_t sh_type, sh_offset, sh_size, sh_link, sh_entsize;
    uint32_t st_value, st_info, st_shndx;
};
// The symbol fields differ in order, not just in width: the value is at 4 and the info byte at 12
// in 32-bit files, but at 8 and 4 in 64-bit ones.
constexpr elf_layout layout_32 = {4, 32, 46, 48, 4, 16, 20, 24, 36, 4, 12, 14};
constexpr elf_layout layout_64 = {8, 40, 58, 60, 4, 24, 32, 40, 56, 8, 4, 6};

uint64_t word(module_reader &r, const elf_layout &l, uint64_t at) {
    return l.word == 8 ? read_u64(r, at) : read_u32(r, at);
}

struct symbol_search {
    uint64_t address;
    uint64_t best;
    bool exact;
    routine_name &name;
};

struct section_header {
    uint64_t offset, size, entry_size;
    uint32_t link;
};

section_header read_section(module_reader &r, const elf_layout &l, uint64_t at) {
    return {word(r, l, at + l.sh_offset), word(r, l, at + l.sh_size), word(r, l, at + l.sh_entsize),
            read_u32(r, at + l.sh_link)};
}

// One symbol table; its names are in the string table of section `strings`.
void scan_table(module_reader &r, const elf_layout &l, const section_header &table, uint64_t strings,
                symbol_search &s) {
    // A zero entry size would never advance the loop below.
    if (table.entry_size == 0) return;
    // A partial entry at the end is not read: size 40 with entries of 16 gives those at 0 and 16
    // only.
    for (uint64_t at = 0; at + table.entry_size <= table.size && reader_ok(r) && !s.exact; at += table.entry_size) {
        uint64_t sym = table.offset + at;
        // The type is the low four bits of the info byte; the binding sits above it. Undefined
        // symbols are defined in another module.
        if ((read_u8(r, sym + l.st_info) & 0xF) != stt_func || read_u16(r, sym + l.st_shndx) == shn_undef) continue;
        uint64_t value = word(r, l, sym + l.st_value);
        bool exact = value == s.address;
        // For address 0x1500, values 0x1000, 0x1400, 0x1200 leave 0x1400; among equal values the
        // last wins.
        if (!exact && !(value < s.address && value >= s.best)) continue;
        s.exact = exact;
        s.best = value;
        // The name's string table offset is the first 32-bit word of a symbol in both classes, so
        // the layout has no field for it.
        read_c_name(r, strings + read_u32(r, sym), s.name);
    }
}

} // namespace

bool is_elf(module_reader &r) {
    for (uint32_t i = 0; i < sizeof elf_magic; ++i)
        if (read_u8(r, i) != elf_magic[i]) return false;
    return reader_ok(r);
}

name_match lookup_elf_symbol(module_reader &r, uint64_t address, routine_name &name) {
    const elf_layout &l = read_u8(r, class_at) == class_64 ? layout_64 : layout_32;
    uint64_t table = word(r, l, l.section_table_at);
    uint16_t entry_size = read_u16(r, l.section_entry_size_at);
    uint16_t count = read_u16(r, l.section_count_at);
    name.length = 0;
    name.text[0] = '\0';
    symbol_search s{address, 0, false, name};
    for (uint32_t i = 0; i < count && reader_ok(r) && !s.exact; ++i) {
        uint64_t header = table + uint64_t(i) * entry_size;
        uint32_t type = read_u32(r, header + l.sh_type);
        if (type != sht_symtab && type != sht_dynsym) continue;
        section_header symbols = read_section(r, l, header);
        // The link is a section index of 32 bits, widened so that the product cannot wrap.
        section_header strings = read_section(r, l, table + uint64_t(symbols.link) * entry_size);
        scan_table(r, l, symbols, strings.offset, s);
    }
    // Tested before the match, since the name may come from a read that failed.
    if (!reader_ok(r)) return name_match::none;
    if (s.exact) return name_match::exact;
    return name.length ? name_match::nearest : name_match::none;
}

} // namespace vn
