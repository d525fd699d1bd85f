// Fuzz target: formatted READs of every item type under a format from the
// input, from the record text of the input held in an internal file and in
// a real file. The input is: one byte of switches, one of shapes, the
// format text up to the first NUL, then the record text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/state.h"
#include "fuzz_util.h"
#include "format/interpreter.h"
#include "vunowiod/connect.h"
#include "vunowiod/format.h"
#include "vunowiod/read.h"
#include "vunowiod/statement.h"

namespace {

using fuzz::guarded;
using fuzz::require;

constexpr int32_t unit = 10;
constexpr uint32_t elements = 3;  // of every item array

// Switch bits of the first byte.
constexpr uint8_t sw_pad_no = 1;
constexpr uint8_t sw_blank_zero = 2;
constexpr uint8_t sw_nonadvancing = 4;
constexpr uint8_t sw_raw_format = 8;  // the format text is taken as compiled code as it stands

// The transfer calls, one per item type; a character element has `length` bytes.
using transfer_fn = int32_t (*)(void *, uint32_t);
constexpr transfer_fn numeric_transfers[] = {
    _vn_inint1, _vn_inint2, _vn_inint4, _vn_inint8, _vn_inrel4,
    _vn_inrel8, _vn_incmx8, _vn_incmx16, _vn_inlog1, _vn_inlog4,
};
constexpr size_t widest_element = 16;  // COMPLEX*16

// One READ of an array of the item type (index into numeric_transfers, or
// the character item after them). start begins the statement, and the
// cursor is then set anew with the format's true size, so that a read past
// its end is caught.
constexpr size_t item_types = std::size(numeric_transfers) + 1;

template <typename Start>
void read_statement(Start start, const uint8_t *format, uint32_t bound, size_t type, uint32_t char_length) {
    start();
    vn::fmt_initialize(vn::stmt, {format, 1}, bound);
    const bool numeric = type < std::size(numeric_transfers);
    guarded items(size_t(elements) * (numeric ? widest_element : char_length));
    if (numeric) numeric_transfers[type](items.body(), elements);
    else _vn_inchr(reinterpret_cast<char *>(items.body()), char_length, elements);
    int32_t size = 0;
    _vn_indnfa(&size);
    require(vn::stmt.unit == nullptr);
    items.check();
}

void read_internal(const uint8_t *format, uint32_t bound, const std::string &text, int32_t records,
                   uint32_t length, uint32_t char_length) {
    const size_t body = size_t(records) * length;
    guarded variable(body, ' ');
    std::memcpy(variable.body(), text.data(), text.size() < body ? text.size() : body);
    const std::vector<uint8_t> before = variable.bytes;
    int32_t count = records;
    auto start = [&] { _vn_dcode(0, format, 1, &count, reinterpret_cast<char *>(variable.body()), length); };
    for (size_t t = 0; t < item_types; ++t) read_statement(start, format, bound, t, char_length);
    // A READ never writes into the variable it reads.
    require(variable.bytes == before);
}

void read_file(const uint8_t *format, uint32_t bound, uint8_t switches, uint32_t char_length) {
    const char *pad = switches & sw_pad_no ? "NO" : "YES";
    const char *blank = switches & sw_blank_zero ? "ZERO" : "NULL";
    const bool nonadvancing = switches & sw_nonadvancing;
    // A fresh connection for every item type, so that each starts at the
    // first record; two statements on it, the second continuing where a
    // non-advancing first one stopped.
    const std::string &path = fuzz::file_path();
    auto open = [&] {
        _vn_open(unit, path.data(), int32_t(path.size()), "OLD", 3, nullptr, 0, nullptr, 0,
                 nullptr, blank, int32_t(std::strlen(blank)), nullptr, 0, nullptr, 0, pad,
                 int32_t(std::strlen(pad)), nullptr, 0, nullptr, 0, nullptr);
    };
    auto start = [&] {
        if (nonadvancing) _vn_intzfa(unit, 1, "NO", 2, format, 1, nullptr, 0, 0);
        else _vn_intzf(unit, format, 1, nullptr, 0, 0);
    };
    for (size_t t = 0; t < item_types; ++t) {
        open();
        for (int statement = 0; statement < 2; ++statement) read_statement(start, format, bound, t, char_length);
        _vn_close(unit, nullptr, 0);
    }
}

void run(const uint8_t *format, uint32_t bound, uint8_t switches, uint8_t shapes, const std::string &text) {
    const int32_t records = 1 + (shapes & 3) % 3;
    const uint32_t length = (shapes >> 2) & 15;
    const uint32_t char_length = 1 + ((shapes >> 6) & 3) * 3;
    read_internal(format, bound, text, records, length, char_length);
    read_file(format, bound, switches, char_length);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::small_windows();
    if (size < 2) return 0;
    const uint8_t switches = data[0];
    const uint8_t shapes = data[1];
    const uint8_t *rest = data + 2;
    const size_t rest_size = size - 2;
    const auto *nul = static_cast<const uint8_t *>(std::memchr(rest, 0, rest_size));
    const size_t format_size = nul ? size_t(nul - rest) : rest_size;
    const std::string text(reinterpret_cast<const char *>(rest) + format_size + (nul ? 1 : 0),
                           rest_size - format_size - (nul ? 1 : 0));
    if (!fuzz::write_file(text)) return 0;

    if (switches & sw_raw_format) {
        // The format text as a program's compiled format, in an allocation of its own size.
        std::vector<uint8_t> raw(rest, rest + format_size);
        run(raw.data(), uint32_t(format_size), switches, shapes, text);
        return 0;
    }
    // Two bytes per character of text always suffice for the compiled form.
    const uint32_t capacity = uint32_t(2 * format_size);
    std::vector<uint8_t> compiled(capacity ? capacity : 1);
    if (_vn_fmtck(reinterpret_cast<const char *>(rest), uint32_t(format_size), compiled.data(), capacity) == 0)
        run(compiled.data(), capacity, switches, shapes, text);
    return 0;
}
