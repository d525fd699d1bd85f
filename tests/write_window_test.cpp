// Fields and literals stored straight in the unit's window while a record
// is under way, and put through the record layer at a record's start or
// when the window is too short: the file's bytes are the same whatever the
// window's size.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/status.h"
#include "support/open_util.h"
#include "support/test_util.h"
#include "support/write_util.h"
#include "vunowiod/format.h"

namespace {

using namespace vntest;

constexpr int32_t unit = 10;

// Windows shorter than a field, equal to one, just past one, and roomy.
constexpr int32_t block_sizes[] = {1, 3, 7, 12, 13, 50, 4096};

struct statement {
    bytes format;
    std::vector<item> items;
};

// The statements on a new file with BLOCKSIZE=block_size; the file's bytes
// and the first non-zero status of the end calls.
std::pair<std::string, int32_t> write_file_with(int32_t block_size, const std::vector<statement> &statements,
                                                const std::string &carriage_control = "") {
    temp_dir dir;
    const std::string path = dir.file("out.txt");
    set_options(0, 4096);
    EXPECT_EQ(run_open(unit, {.file = path, .carriage_control = carriage_control, .blocksize = block_size}), 0);
    int32_t status = 0;
    for (const statement &s : statements) {
        const outcome o = finish(_vn_ontzf(unit, s.format.data(), 1, nullptr), s.items);
        if (status == 0) status = o.status;
    }
    EXPECT_EQ(run_close(unit), 0);
    return {read_file(path), status};
}

struct window_case {
    std::string name;
    bytes format;
    std::vector<item> items;
    std::string file;
    int32_t status;
};

// Lw with w = 0 comes only from compiled programs: it writes one letter.
const bytes two_l0 = {0x80 | 8, 2, 0, 16};

TEST(WriteWindow, RecordsAreTheSameForEveryWindowSize) {
    const std::vector<window_case> cases = {
        {"fields in records of three", compile("(3I4)"), {i4({1, 2, 3, 4, 5, 6, 7})},
         "   1   2   3\r\n   4   5   6\r\n   7\r\n", 0},
        {"signs and minimum digits", compile("(SP,2I6.3)"), {i4({5, -12, 0})}, "  +005  -012\r\n  +000\r\n", 0},
        {"INTEGER*1 values", compile("(I4)"), {i1({-1, 127, -128})}, "  -1\r\n 127\r\n-128\r\n", 0},
        {"the INTEGER*8 extremes", compile("(2I21)"), {i8({INT64_MIN, INT64_MAX})},
         " -9223372036854775808  9223372036854775807\r\n", 0},
        {"a field wider than the window", compile("(I30)"), {i4({42})}, std::string(28, ' ') + "42\r\n", 0},
        {"a field that does not fit its width", compile("(I2)"), {i4({123})}, "**\r\n", 0},
        {"a field over written columns keeps those after it", compile("(I5,TL3,I1)"), {i4({12345, 7})},
         "12745\r\n", 0},
        {"a field that fails writes nothing", compile("(I3,I5)"), {i4({1}), r8({2.0})}, "  1\r\n",
         vn::st_edit_type},
        {"L with no width", two_l0, {l4({1, 0})}, "TF\r\n", 0},
        {"literals around a field", compile("('ab',I3,'cd')"), {i4({5})}, "ab  5cd\r\n", 0},
        {"real fields", compile("(F6.2,E10.3)"), {r8({1.5, -2.5})}, "  1.50-0.250E+01\r\n", 0},
    };
    for (const window_case &c : cases)
        for (int32_t size : block_sizes) {
            SCOPED_TRACE(c.name + ", BLOCKSIZE=" + std::to_string(size));
            const auto [text, status] = write_file_with(size, {{c.format, c.items}});
            EXPECT_EQ(text, c.file);
            EXPECT_EQ(status, c.status);
        }
}

// The first character of each record is its carriage control, taken by
// the record layer; the rest of the field goes into the window.
TEST(WriteWindow, CarriageControlTakesEachRecordsFirstCharacter) {
    for (int32_t size : block_sizes) {
        SCOPED_TRACE("BLOCKSIZE=" + std::to_string(size));
        const auto [text, status] =
            write_file_with(size, {{compile("(I3)"), {i4({5})}}, {compile("('0',I2)"), {i4({6})}}}, "FORTRAN");
        EXPECT_EQ(text, "\r\n 5\r\n\r\n 6\r\n");
        EXPECT_EQ(status, 0);
    }
}

} // namespace
