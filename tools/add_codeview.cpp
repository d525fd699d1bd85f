// Test build step: gives a linked 32-bit PE program the CodeView public
// symbols a linker would have written (signature NB09), made from the
// program's COFF symbol table: one new section holds a debug directory of
// one CodeView entry and the data it points to. The functions of the first
// section become publics of segment 1, at their offsets in it.
//   add_codeview program.exe
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

struct image {
    std::string b;
    uint32_t u8(size_t at) const { return at < b.size() ? uint8_t(b[at]) : 0; }
    uint32_t u16(size_t at) const { return u8(at) | u8(at + 1) << 8; }
    uint32_t u32(size_t at) const { return u16(at) | u16(at + 2) << 16; }
    void put8(size_t at, uint32_t v) {
        if (b.size() < at + 1) b.resize(at + 1, '\0');
        b[at] = char(v);
    }
    void put16(size_t at, uint32_t v) { put8(at, v & 0xFF); put8(at + 1, v >> 8 & 0xFF); }
    void put32(size_t at, uint32_t v) { put16(at, v & 0xFFFF); put16(at + 2, v >> 16); }
    void append(const std::string &s) { b += s; }
};

// Little-endian values appended to a growing blob.
struct blob {
    std::string b;
    void u8(uint32_t v) { b.push_back(char(v)); }
    void u16(uint32_t v) { u8(v & 0xFF); u8(v >> 8 & 0xFF); }
    void u32(uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); }
};

uint32_t align_up(uint32_t v, uint32_t a) { return (v + a - 1) / a * a; }

constexpr uint32_t symbol_size = 18;
constexpr uint32_t section_header_size = 40;
constexpr uint32_t debug_entry_size = 28;
constexpr uint32_t function_type = 0x20;
constexpr uint32_t class_external = 2;
constexpr uint32_t class_static = 3;

// The public-symbol records of the functions in section 1.
std::string publics(const image &m, uint32_t pe) {
    uint32_t table = m.u32(pe + 12), count = m.u32(pe + 16);
    uint32_t strings = table + count * symbol_size;
    blob out;
    for (uint32_t i = 0; i < count; i += 1 + m.u8(table + i * symbol_size + 17)) {
        size_t s = table + size_t(i) * symbol_size;
        uint32_t storage = m.u8(s + 16);
        if (m.u16(s + 12) != 1 || m.u16(s + 14) != function_type) continue;
        if (storage != class_external && storage != class_static) continue;
        std::string name;
        if (m.u32(s) == 0) {
            for (size_t at = strings + m.u32(s + 4); m.u8(at) && at < m.b.size(); ++at) name += char(m.u8(at));
        } else {
            for (size_t at = s; at < s + 8 && m.u8(at); ++at) name += char(m.u8(at));
        }
        if (name.size() > 255) name.resize(255);
        out.u16(uint32_t(10 + 1 + name.size()));
        out.u16(0x0203);
        out.u32(m.u32(s + 8));
        out.u16(1);
        out.u16(0);
        out.u8(uint32_t(name.size()));
        out.b += name;
    }
    return out.b;
}

// The CodeView data: signature, directory of one entry, the subsection.
std::string codeview(const std::string &records) {
    blob cv;
    cv.b = "NB09";
    cv.u32(8);                       // the directory follows
    cv.u16(16); cv.u16(12); cv.u32(1); cv.u32(0); cv.u32(0);
    cv.u16(0x0123); cv.u16(1); cv.u32(36); cv.u32(uint32_t(4 + records.size()));
    cv.u32(1);                       // the subsection's signature
    cv.b += records;
    return cv.b;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::cerr << "usage: add_codeview program.exe\n";
        return 2;
    }
    image m;
    {
        std::ifstream in(argv[1], std::ios::binary);
        m.b.assign(std::istreambuf_iterator<char>(in), {});
    }
    uint32_t pe = m.u32(60);
    uint32_t sections = m.u16(pe + 6);
    uint32_t opt = pe + 24;
    uint32_t table = opt + m.u16(pe + 20);
    uint32_t section_alignment = m.u32(opt + 32), file_alignment = m.u32(opt + 36);
    uint32_t headers = m.u32(opt + 60);
    if (m.u32(pe) != 0x4550 || m.u16(opt) != 0x10B || m.u32(pe + 12) == 0 ||
        table + (sections + 1) * section_header_size > headers) {
        std::cerr << argv[1] << ": not a 32-bit PE program with symbols and room for a section\n";
        return 1;
    }
    uint32_t end_of_image = 0;
    for (uint32_t i = 0; i < sections; ++i) {
        size_t h = table + i * section_header_size;
        uint32_t end = m.u32(h + 12) + m.u32(h + 8);
        if (end > end_of_image) end_of_image = end;
    }
    uint32_t address = align_up(end_of_image, section_alignment);
    uint32_t raw = align_up(uint32_t(m.b.size()), file_alignment);
    std::string data = codeview(publics(m, pe));
    blob content;
    content.u32(0); content.u32(0); content.u32(0);   // characteristics, time, version
    content.u32(2);                                    // CodeView
    content.u32(uint32_t(data.size()));
    content.u32(address + debug_entry_size);
    content.u32(raw + debug_entry_size);
    content.b += data;
    uint32_t size = uint32_t(content.b.size());
    size_t h = table + sections * section_header_size;
    for (size_t i = 0; i < 8; ++i) m.put8(h + i, uint8_t(".cvdbg"[i < 6 ? i : 6]));
    m.put32(h + 8, size);
    m.put32(h + 12, address);
    m.put32(h + 16, align_up(size, file_alignment));
    m.put32(h + 20, raw);
    m.put32(h + 36, 0x42000040);                       // initialised data, discardable, readable
    m.put16(pe + 6, sections + 1);
    m.put32(opt + 56, align_up(address + size, section_alignment));
    m.put32(pe + 168, address);
    m.put32(pe + 172, debug_entry_size);
    m.b.resize(raw, '\0');
    m.append(content.b);
    m.b.resize(raw + align_up(size, file_alignment), '\0');
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(m.b.data(), std::streamsize(m.b.size()));
    return out ? 0 : 1;
}
