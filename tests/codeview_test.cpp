// The module readers on module files made byte by byte. CodeView: exact
// and nearest public symbols, the segment and type filters, both
// signatures, and files that are cut short, point past their end or give
// sizes that overflow, which yield no name and never a read outside the
// file. ELF: function symbols of both classes and both tables.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "errors/codeview.h"
#include "errors/elf_symbols.h"
#include "errors/module_reader.h"
#include "support/module_image.h"
#include "support/test_util.h"

namespace {

using vn::name_match;
using vntest::codeview_module;
using vntest::pe_image;
using vntest::public_symbol;

// Carries the outcome of one lookup from look_up to the tests. Each test builds a module image in
// memory, look_up writes it to disk and reads it back through the readers, and the fields are then
// compared with a table row. directory tells whether the file was recognised at all, so a refused
// file can be told from one that was read but has no fitting symbol. name is a copy and stays
// valid after the reader is closed.
struct lookup_result {
    bool directory;
    name_match match;
    std::string name;
};

// Looks offset up in the made file as the walk does: ELF symbols in an ELF
// file, else CodeView publics ("directory": the file has names to read).
lookup_result look_up(const pe_image &m, uint64_t offset) {
    // open_module takes a path, so the image has to exist as a real file while the reader works on
    // it.
    vntest::temp_dir dir;
    std::string path = dir.file("module.exe");
    vntest::write_file(path, m.bytes);
    // One reader serves every call, so it must be closed at the end of each lookup before the next
    // one opens another file in it.
    static vn::module_reader r;
    // These defaults are the answer for a file that can't be opened or has no directory: no branch
    // below touches them then.
    lookup_result out{false, name_match::none, ""};
    vn::routine_name name;
    // is_elf is asked only after a successful open. A failed open falls through to the reader_ok
    // test, which keeps the CodeView search away from a reader that isn't ready.
    if (vn::open_module(r, path.c_str()) && vn::is_elf(r)) {
        out.directory = true;
        out.match = vn::lookup_elf_symbol(r, offset, name);
    } else if (vn::reader_ok(r)) {
        vn::codeview_directory d;
        out.directory = vn::find_codeview(r, d);
        // d is filled by find_codeview, so it may be used only when that call succeeded.
        if (out.directory) out.match = vn::lookup_public(r, d, offset, name);
    }
    // The length bounds the copy, so the text needs no terminating zero. Without a match name
    // isn't read at all.
    if (out.match != name_match::none) out.name.assign(name.text, name.length);
    vn::close_module(r);
    return out;
}

// Each row is offset, segment, type and name. DATA_WORD (segment 2) and TYPED (type 5) lie between
// INNER and OUTER as decoys that a lookup must skip. Offset 0x40 appears twice, with one entry at
// the end of the table, to show which of two equal offsets wins.
const std::vector<public_symbol> routines = {
    {0x10, 1, 0, "_vn_main"}, {0x40, 1, 0, "INNER"}, {0x80, 1, 0, "OUTER"},
    {0x60, 2, 0, "DATA_WORD"}, {0x70, 1, 5, "TYPED"}, {0x40, 1, 0, "INNER_TOO"},
};

struct lookup_case {
    const char *what;
    uint32_t offset;
    name_match match;
    const char *name;
};

TEST(CodeView, PublicSymbolsByOffset) {
    // An exact match takes the first of equal offsets, a nearest match the last: 0x40 gives INNER,
    // while 0x43 gives INNER_TOO, 3 bytes below. For 0x70 the entries at 0x60 and 0x70 are both
    // skipped, which again leaves 0x40. 0x08 lies below the lowest offset, 0x10, so there is
    // nothing to fall back on.
    const lookup_case cases[] = {
        {"exact, the first of equal offsets", 0x40, name_match::exact, "INNER"},
        {"exact at the start", 0x10, name_match::exact, "_vn_main"},
        {"3 bytes past a routine", 0x43, name_match::nearest, "INNER_TOO"},
        {"past the last", 0x200, name_match::nearest, "OUTER"},
        {"segment 2 is not code", 0x60, name_match::nearest, "INNER_TOO"},
        {"a typed symbol is not a routine", 0x70, name_match::nearest, "INNER_TOO"},
        {"before every symbol", 0x08, name_match::none, ""},
    };
    for (const lookup_case &c : cases) {
        lookup_result r = look_up(codeview_module(routines), c.offset);
        // The directory is found even for the offset that has no symbol: the two results are
        // independent.
        EXPECT_TRUE(r.directory) << c.what;
        EXPECT_EQ(r.match, c.match) << c.what;
        EXPECT_EQ(r.name, c.name) << c.what;
    }
}

TEST(CodeView, BothSignaturesOnly) {
    // Offset 0x80 is an exact hit on OUTER, so an empty name can only come from the signature
    // being refused.
    const std::pair<const char *, bool> cases[] = {{"NB09", true}, {"NB05", true}, {"NB08", false}, {"RSDS", false}};
    for (const auto &[signature, known] : cases) {
        lookup_result r = look_up(codeview_module(routines, signature), 0x80);
        EXPECT_EQ(r.directory, known) << signature;
        EXPECT_EQ(r.name, known ? "OUTER" : "") << signature;
    }
}

// A symbol at offset 0 is below any later offset: it is the nearest one.
TEST(CodeView, SymbolAtOffsetZero) {
    // Guards against a search that uses offset 0 to mean "no candidate yet": START would then be
    // lost.
    lookup_result r = look_up(codeview_module({{0, 1, 0, "START"}}), 5);
    EXPECT_EQ(r.match, name_match::nearest);
    EXPECT_EQ(r.name, "START");
}

// One way to spoil an intact image. damage edits the image in place, either by shortening it or by
// overwriting a field.
struct damage_case {
    const char *what;
    std::function<void(pe_image &)> damage;
    bool directory;  // the damage lies past the directory
};

TEST(CodeView, DamagedFilesGiveNoName) {
    // File positions of the CodeView directory and of the public symbols. They are constexpr so
    // that the lambdas below can use them without a capture.
    constexpr uint32_t dir = vntest::codeview_at + vntest::cv_directory_offset;
    constexpr uint32_t publics = vntest::codeview_at + vntest::publics_offset;
    // The huge values are chosen to wrap in 32-bit sums: 0xFFFFFFF0 plus a base of 0x20 is 0x10,
    // which would pass a plain comparison with the file size. With 65535 sections the debug
    // address is moved as well, so that no real section matches and the search has to run off the
    // end of the table.
    const damage_case cases[] = {
        {"empty", [](pe_image &m) { m.bytes.clear(); }, false},
        {"cut in the PE header", [](pe_image &m) { m.bytes.resize(vntest::pe_at + 100); }, false},
        {"cut in the section table", [](pe_image &m) { m.bytes.resize(vntest::sections_at + 50); }, false},
        {"cut in the debug directory", [](pe_image &m) { m.bytes.resize(vntest::debug_directory_at + 20); }, false},
        {"cut in the signature", [](pe_image &m) { m.bytes.resize(vntest::codeview_at + 2); }, false},
        {"PE header past the end", [](pe_image &m) { m.u32(60, 0xFFFFFFF0); }, false},
        {"no section at the debug address", [](pe_image &m) { m.u32(vntest::sections_at + 52, 0x5000); }, false},
        {"debug section without raw data", [](pe_image &m) { m.u32(vntest::sections_at + 60, 0); }, false},
        {"debug directory of size 0", [](pe_image &m) { m.u32(vntest::pe_at + 172, 0); }, false},
        {"no CodeView entry", [](pe_image &m) { m.u32(vntest::debug_directory_at + 12, 4); }, false},
        {"CodeView data past the end", [](pe_image &m) { m.u32(vntest::debug_directory_at + 24, 0x7FFFFFF0); }, false},
        {"CodeView data past 4 GiB", [](pe_image &m) { m.u32(vntest::debug_directory_at + 24, 0xFFFFFFFF); }, false},
        {"directory past the end", [](pe_image &m) { m.u32(vntest::codeview_at + 4, 0xFFFFFF00); }, false},
        {"65535 sections", [](pe_image &m) { m.u16(vntest::pe_at + 6, 0xFFFF); m.u32(vntest::sections_at + 52, 0x5000); }, false},
        {"cut in the publics", [](pe_image &m) { m.bytes.resize(publics + 20); }, true},
        {"subsection past the end", [](pe_image &m) { m.u32(dir + 32, 0xFFFFFFF0); }, true},
        {"subsection size past the end", [](pe_image &m) { m.u32(dir + 36, 0xFFFFFFFF); }, true},
        {"2^32-1 directory entries", [](pe_image &m) { m.u32(dir + 4, 0xFFFFFFFF); }, true},
        {"a name past the end", [](pe_image &m) { m.u8(publics + 4 + 12, 0xFF); m.bytes.resize(publics + 40); }, true},
    };
    for (const damage_case &c : cases) {
        // A new image for every case, so that damage doesn't add up.
        pe_image m = codeview_module(routines);
        c.damage(m);
        // Not exact: a reader that stopped at a match would not reach the damage.
        lookup_result r = look_up(m, 0x43);
        EXPECT_EQ(r.directory, c.directory) << c.what;
        // This holds for the rows with a directory too: a symbol met before the damage must not be
        // returned as the nearest one.
        EXPECT_EQ(r.match, name_match::none) << c.what;
        EXPECT_EQ(r.name, "") << c.what;
    }
}

TEST(ElfSymbols, FunctionsByValue) {
    // Each row is value, type, section and name. In ELF type 2 is a function, type 1 a data
    // object, and section 0 means undefined.
    const std::vector<vntest::elf_symbol> symbols = {
        {0x1100, 2, 12, "inner"}, {0x1200, 2, 12, "outer"}, {0x1180, 1, 20, "a_datum"},
        {0x1190, 2, 0, "undefined"}, {0x1100, 2, 12, "inner_alias"},
    };
    // For 0x11A0 both 0x1190 (undefined) and 0x1180 (data) are closer than 0x1100, but neither
    // counts. The rule for equal values is the one of the CodeView test: first when exact, last
    // when nearest.
    const lookup_case cases[] = {
        {"exact", 0x1200, name_match::exact, "outer"},
        {"exact, the first of equal values", 0x1100, name_match::exact, "inner"},
        {"3 bytes past", 0x1103, name_match::nearest, "inner_alias"},
        {"a datum and an undefined symbol are no routines", 0x11A0, name_match::nearest, "inner_alias"},
        {"before every symbol", 0x1000, name_match::none, ""},
    };
    for (int bits : {32, 64}) {
        // ELF section types: 2 is the full symbol table, 11 the dynamic one. Each case runs on all
        // four pairs of class and table.
        for (uint32_t table : {2u, 11u}) {
            for (const lookup_case &c : cases) {
                lookup_result r = look_up(vntest::elf_module(bits, symbols, table), c.offset);
                EXPECT_EQ(r.match, c.match) << c.what << ", " << bits << " bits, table " << table;
                EXPECT_EQ(r.name, c.name) << c.what << ", " << bits << " bits, table " << table;
            }
        }
    }
}

TEST(ElfSymbols, DamagedFilesGiveNoName) {
    // The positions follow the 64-bit layout, with section headers of 64 bytes and symbols of 24.
    // Cutting 70 bytes into the headers leaves 6 bytes of the second one. Bytes 40 to 47 hold the
    // position of the section headers, written here as two halves. Setting the upper half of a
    // table's file offset to 1 moves it by 4 GiB, which a reader that kept only 32 bits would
    // miss.
    const damage_case cases[] = {
        {"cut in the section headers", [](pe_image &m) { m.bytes.resize(vntest::elf_sections_at + 70); }, true},
        {"cut in the symbols", [](pe_image &m) { m.bytes.resize(vntest::elf_symbols_at + 30); }, true},
        {"section headers past the end", [](pe_image &m) { m.u32(40, 0xFFFFFF00); m.u32(44, 0xFFFFFFFF); }, true},
        {"a table past 4 GiB", [](pe_image &m) { m.u32(vntest::elf_sections_at + 64 + 28, 1); }, true},
        {"a name past the end", [](pe_image &m) { m.u32(vntest::elf_symbols_at + 24, 0x7FFFFFF0); }, true},
    };
    for (const damage_case &c : cases) {
        pe_image m = vntest::elf_module(64, {{0x1100, 2, 12, "inner"}});
        c.damage(m);
        // In the intact file this offset gives "inner" as the nearest symbol, 3 bytes below.
        lookup_result r = look_up(m, 0x1103);
        EXPECT_EQ(r.match, name_match::none) << c.what;
        EXPECT_EQ(r.name, "") << c.what;
    }
}

TEST(CodeView, MissingFileIsNotOpened) {
    vn::module_reader r;
    EXPECT_FALSE(vn::open_module(r, "no such module.exe"));
    // A failed open leaves a state of its own, distinct from closed, and closing is allowed from
    // there and resets it.
    EXPECT_EQ(r.state, vn::module_file_state::failed);
    vn::close_module(r);
    EXPECT_EQ(r.state, vn::module_file_state::closed);
}

} // namespace
