// Fuzz target: list-directed and NAMELIST READs of arbitrary record text
// into a fixed group of items of every type, with arrays and an array of
// structures, from an internal file and from a real file. Every item lies
// between guard bytes that must stay as they are. The input is one byte of
// switches, then the record text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/state.h"
#include "fuzz_util.h"
#include "listnml/namelist.h"
#include "tests/support/namelist_util.h"
#include "vunowiod/connect.h"
#include "vunowiod/list.h"
#include "vunowiod/read.h"
#include "vunowiod/statement.h"

namespace {

constexpr int32_t unit = 10;

using fuzz::guarded;
using fuzz::require;

// Switch bits.
constexpr uint8_t sw_strict = 1;      // option word 8: the strict value count
constexpr uint8_t sw_record = 6;      // two bits: the internal file's record length, 4 to 25
constexpr uint8_t sw_char_length = 0x18;  // two bits: the character length, 1 to 10

struct pair_t {
    int32_t b;
    float c[2];
    char d[3];
};

// The items: each type as an array of three, and an array of two structures.
struct items {
    uint32_t char_length;
    guarded k1{3}, l1{3}, k2{6}, k4{12}, k8{8}, l4{12}, x4{12}, x8{24}, z8{24}, z16{48}, ch, t{2 * sizeof(pair_t)};
    explicit items(uint32_t length) : char_length(length), ch(3 * length) {}

    void check() const {
        for (const guarded *g : {&k1, &l1, &k2, &k4, &k8, &l4, &x4, &x8, &z8, &z16, &ch, &t}) g->check();
    }

    // One list-directed transfer call per item.
    void transfer() {
        _vn_inint1(k1.body(), 3);
        _vn_inlog1(l1.body(), 3);
        _vn_inint2(k2.body(), 3);
        _vn_inint4(k4.body(), 3);
        _vn_inint8(k8.body(), 1);
        _vn_inlog4(l4.body(), 3);
        _vn_inrel4(x4.body(), 3);
        _vn_inrel8(x8.body(), 3);
        _vn_incmx8(z8.body(), 3);
        _vn_incmx16(z16.body(), 3);
        _vn_inchr(reinterpret_cast<char *>(ch.body()), char_length, 3);
    }

    vntest::nml_group group() {
        vntest::nml_group g("G");
        const std::pair<int32_t, int32_t> three{1, 3};
        g.item("K1", 1, k1.body(), {three}).item("L1", 2, l1.body(), {three}).item("K2", 3, k2.body(), {three});
        g.item("K4", 5, k4.body(), {{-1, 1}}).item("L4", 6, l4.body(), {three}).item("X4", 9, x4.body(), {three});
        g.item("CH", 10, ch.body(), {three}, char_length).item("X8", 11, x8.body(), {three});
        g.item("Z8", 13, z8.body(), {three}).item("Z16", 15, z16.body(), {three});
        g.item("M", 5, k4.body(), {{1, 3}, {0, 0}});
        auto *first = reinterpret_cast<pair_t *>(t.body());
        g.item("T", 64, first, {{1, 2}}, sizeof(pair_t), 3).item("B", 5, &first->b);
        g.item("C", 9, first->c, {{1, 2}}).item("D", 10, first->d, {}, 3);
        g.item("S", 10, ch.body(), {}, char_length);
        return g;
    }
};

void list_internal(const std::string &text, uint32_t record_length, uint32_t char_length) {
    const int32_t records = 3;
    std::vector<char> variable(size_t(records) * record_length, ' ');
    std::memcpy(variable.data(), text.data(), std::min(text.size(), variable.size()));
    const std::vector<char> before = variable;
    int32_t count = records;
    items it(char_length);
    _vn_dcode(0, nullptr, 0, &count, variable.data(), record_length);
    it.transfer();
    _vn_indnf();
    require(vn::stmt.unit == nullptr && vn::stmt.repeat.chars == nullptr);
    it.check();
    // A READ never writes into the variable it reads.
    require(variable == before);

    items nl(char_length);
    vntest::nml_group g = nl.group();
    const std::vector<uint8_t> d = g.descriptor();
    count = records;
    _vn_dcode(0, nullptr, 0, &count, variable.data(), record_length);
    vn::namelist_read(vn::stmt, d.data(), g.addresses.data());
    _vn_indnf();
    require(vn::stmt.unit == nullptr);
    nl.check();
}

void open_file() {
    const std::string &path = fuzz::file_path();
    _vn_open(unit, path.data(), int32_t(path.size()), "OLD", 3, nullptr, 0, nullptr, 0, nullptr,
             nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr);
}

void list_file(uint32_t char_length) {
    open_file();
    // Two statements, the second going on where the first stopped.
    for (int statement = 0; statement < 2; ++statement) {
        items it(char_length);
        _vn_intzf(unit, nullptr, 0, nullptr, 0, 0);
        it.transfer();
        _vn_indnf();
        require(vn::stmt.unit == nullptr && vn::stmt.repeat.chars == nullptr);
        it.check();
    }
    _vn_close(unit, nullptr, 0);

    open_file();
    for (int statement = 0; statement < 2; ++statement) {
        items nl(char_length);
        vntest::nml_group g = nl.group();
        const std::vector<uint8_t> d = g.descriptor();
        _vn_innaml(unit, d.data(), g.addresses.data(), nullptr, 0, 0);
        require(vn::stmt.unit == nullptr && vn::stmt.repeat.chars == nullptr);
        nl.check();
    }
    _vn_close(unit, nullptr, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::small_windows();
    if (size < 1) return 0;
    const uint8_t switches = data[0];
    const std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
    vn::options.strict_file_names = switches & sw_strict;
    const uint32_t record_length = 4 + 7 * ((switches & sw_record) >> 1);
    const uint32_t char_length = 1 + 3 * ((switches & sw_char_length) >> 3);
    list_internal(text, record_length, char_length);
    if (fuzz::write_file(text)) list_file(char_length);
    return 0;
}
