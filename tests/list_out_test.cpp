// List-directed WRITE on real files, the console and internal files: the
// field of every type, complex pairs, delimited characters, record breaks
// at the margin with their carriage control, and namelist's separators.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/fcb.h"
#include "core/status.h"
#include "listnml/list_out.h"
#include "support/open_util.h"
#include "support/test_util.h"
#include "support/write_util.h"
#include "vunowiod/format.h"
#include "vunowiod/list.h"

namespace {

using namespace vntest;

constexpr int32_t unit = 10;
constexpr int32_t console = -32762;

// A file in a fresh directory, connected to unit 10 by OPEN.
struct connected_file {
    temp_dir dir;
    std::string path = dir.file("out.txt");

    explicit connected_file(open_args a = {}) {
        set_options(1, 4096);  // direct files without a header record
        a.file = path;
        EXPECT_EQ(run_open(unit, a), 0);
    }
    std::string close_and_read() {
        EXPECT_EQ(run_close(unit), 0);
        return read_file(path);
    }
};

// WRITE(u, *) items, as compiled code runs it.
outcome write_list(int32_t u, const std::vector<item> &items) {
    return finish(_vn_ontzf(u, nullptr, 0, nullptr), items);
}

// WRITE(variable, *) items on `records` elements of `length` characters,
// filled with '#' before; the guard bytes around it must stay untouched.
outcome write_list_internal(uint32_t length, const std::vector<item> &items, int32_t records = 1) {
    constexpr size_t guard = 16;
    const size_t size = size_t(records) * length;
    std::string area(guard + size + guard, '@');
    std::memset(area.data() + guard, '#', size);
    int32_t count = records;
    const int32_t st = _vn_ncode(0, nullptr, 0, &count, area.data() + guard, length);
    outcome o = finish(st, items);
    o.text = area.substr(guard, size);
    EXPECT_EQ(area.substr(0, guard), std::string(guard, '@'));
    EXPECT_EQ(area.substr(guard + size), std::string(guard, '@'));
    return o;
}

std::string blanks(size_t n) { return std::string(n, ' '); }

struct layout_case {
    std::string name;
    std::vector<item> items;
    std::string record;
};

TEST(ListWrite, FieldOfEveryType) {
    constexpr float inf4 = std::numeric_limits<float>::infinity();
    constexpr double nan8 = std::numeric_limits<double>::quiet_NaN();
    const std::vector<layout_case> cases = {
        {"INTEGER*1 in I5.1", {i1({-128, 127, 0})}, " -128  127    0"},
        {"INTEGER*2 in I7.1", {i2({-32768, 5})}, " -32768      5"},
        {"INTEGER*4 in I12.1", {i4({INT32_MIN, 5})}, " -2147483648" + blanks(11) + "5"},
        {"INTEGER*8 extremes in full, I21.1", {i8({INT64_MIN, INT64_MAX, 0})},
         " -9223372036854775808  9223372036854775807" + blanks(20) + "0"},
        {"REAL*4 in F form, four blanks behind", {r4({1.0f, -1.5f, 100000.0f})},
         "    1.00000       -1.50000        100000.    "},
        {"REAL*4 zero and 0.1 with their leading 0", {r4({0.0f, -0.0f, 0.1f})},
         "   0.000000       0.000000       0.100000    "},
        {"REAL*4 in E form", {r4({1.0e10f, 1.0e6f, 0.05f, -2.5e-7f})},
         "   0.100000E+11   0.100000E+07   0.500000E-01  -0.250000E-06"},
        {"REAL*4 infinity", {r4({inf4})}, std::string(15, '*')},
        {"REAL*8 in F form, five blanks behind", {r8({1.0, -2.5, 999999999999999.0})},
         "    1.00000000000000        -2.50000000000000         999999999999999.     "},
        {"REAL*8 0.1 with its leading 0", {r8({0.1})}, "   0.100000000000000     "},
        {"REAL*8 in E form: D and three exponent digits", {r8({1.0e20, 1.0e15, -1.0e-300})},
         "   0.100000000000000D+021   0.100000000000000D+016  -0.100000000000000D-299"},
        {"REAL*8 NaN", {r8({nan8})}, std::string(25, '*')},
        {"COMPLEX*8 pairs without inner blanks", {c8({1.0f, -2.0f, 0.0f, 0.5f})},
         " (1.00000,-2.00000) (0.000000,0.500000)"},
        {"COMPLEX*16 with a part in E form", {c16({-1.5, 1.0e20})},
         " (-1.50000000000000,0.100000000000000D+021)"},
        {"blanks come back after a pair", {c8({1.0f, -2.0f}), r4({1.0f})},
         " (1.00000,-2.00000)    1.00000    "},
        {"LOGICAL*1 in L2", {l1({1, 0, 0x80})}, " T F T"},
        {"LOGICAL*4 by its low byte", {l4({256, 1, 0x01000000})}, " F T F"},
        {"CHARACTER values touch", {chr({"abc", "de "}), chr({"f"})}, "abcde f"},
        {"an empty CHARACTER value", {chr({""})}, ""},
        {"a character value after a number", {i2({7}), chr({"x"})}, "      7x"},
    };
    for (const layout_case &c : cases) {
        SCOPED_TRACE(c.name);
        connected_file file;
        const outcome o = write_list(unit, c.items);
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(file.close_and_read(), c.record + "\r\n");
    }
}

TEST(ListWrite, ConsoleLineWithItsCarriageControl) {
    const std::string out = capture_standard(standard_stream::output, [] {
        const int32_t five = 5, yes = 1;
        const float one = 1.0f;
        EXPECT_EQ(_vn_ontzf(console, nullptr, 0, nullptr), 0);
        EXPECT_EQ(_vn_otint4(&five, 1), 0);
        EXPECT_EQ(_vn_otchr("abc", 3, 1), 0);
        EXPECT_EQ(_vn_otlog4(&yes, 1), 0);
        EXPECT_EQ(_vn_otrel4(&one, 1), 0);
        EXPECT_EQ(_vn_otdnf(), 0);
        EXPECT_EQ(run_close(console), 0);
    });
    // The blank is the record's control character: a line end before the
    // record, none of its own until the next record or the close.
    EXPECT_EQ(out, "\r\n" + blanks(11) + "5abc T    1.00000    \r\n");
}

TEST(ListWrite, ConsoleBreaksAtColumn80) {
    const std::string out = capture_standard(standard_stream::output, [] {
        EXPECT_EQ(write_list(console, {i4({1, 2, 3, 4, 5, 6, 7})}).status, 0);
        EXPECT_EQ(run_close(console), 0);
    });
    std::string first;
    for (int v = 1; v <= 6; ++v) first += blanks(11) + std::to_string(v);
    // 1 + 6 x 12 = 73 columns; the seventh value gets a record and a
    // control blank of its own.
    EXPECT_EQ(out, "\r\n" + first + "\r\n" + blanks(11) + "7\r\n");
}

struct margin_case {
    std::string carriage_control;
    int32_t recl;
    std::vector<int> per_record;  // INTEGER*4 values on each record
};

TEST(ListWrite, BreaksAtTheLineLengthOfSequentialFiles) {
    // The FORTRAN control character does not count against RECL=.
    const std::vector<margin_case> cases = {
        {"FORTRAN", 36, {3, 3, 1}}, {"FORTRAN", 35, {2, 2, 2, 1}}, {"FORTRAN", 200, {7}},
        {"LIST", 36, {3, 3, 1}},    {"LIST", 35, {2, 2, 2, 1}},    {"LIST", 12, {1, 1, 1, 1, 1, 1, 1}},
    };
    for (const margin_case &c : cases) {
        SCOPED_TRACE(c.carriage_control + " RECL=" + std::to_string(c.recl));
        connected_file file({.recl = c.recl, .carriage_control = c.carriage_control});
        const bool fortran = c.carriage_control == "FORTRAN";
        const int32_t records_before = unit_fcb(unit)->record_number;
        EXPECT_EQ(write_list(unit, {i4({1, 2, 3, 4, 5, 6, 7})}).status, 0);
        EXPECT_EQ(unit_fcb(unit)->record_number - records_before, int32_t(c.per_record.size()));

        std::string expected;
        int v = 1;
        for (int n : c.per_record) {
            expected += fortran ? "\r\n" : "";  // the line end each record's control blank brings
            for (int k = 0; k < n; ++k, ++v) expected += blanks(11) + std::to_string(v);
            expected += fortran ? "" : "\r\n";
        }
        EXPECT_EQ(file.close_and_read(), expected + (fortran ? "\r\n" : ""));
    }
}

TEST(ListWrite, ValueWiderThanTheLineHasARecordOfItsOwn) {
    connected_file file({.recl = 10});
    EXPECT_EQ(write_list(unit, {i4({1}), chr({"abcdefghijklmno"}), i4({2})}).status, 0);
    EXPECT_EQ(file.close_and_read(),
              blanks(11) + "1\r\nabcdefghijklmno\r\n" + blanks(11) + "2\r\n");
}

TEST(ListWrite, CharacterValuesOf64KiBAndMoreAreWrittenWhole) {
    connected_file file;
    const std::string big(70000, 'x');
    EXPECT_EQ(write_list(unit, {chr({big}), chr({"yz"})}).status, 0);
    EXPECT_EQ(file.close_and_read(), big + "\r\nyz\r\n");
}

TEST(ListWrite, InternalFileBreaksIntoTheNextElement) {
    const outcome o = write_list_internal(20, {i4({1, 2}), chr({"abcd"}), i2({3})}, 3);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.text, blanks(11) + "1" + blanks(8) +      // 12 + 12 passes column 20
                          blanks(11) + "2abcd" + blanks(4) +  // 16 + 7 does too
                          blanks(6) + "3" + blanks(13));
}

TEST(ListWrite, InternalFilePastItsLastElement) {
    const outcome o = write_list_internal(20, {i4({1, 2, 3}), r4({1.0f})}, 2);
    EXPECT_EQ(o.calls, (std::vector<int32_t>{0, vn::st_past_last_record, vn::st_past_last_record}));
    EXPECT_EQ(o.status, vn::st_past_last_record);
    EXPECT_EQ(o.text, blanks(11) + "1" + blanks(8) + blanks(11) + "2" + blanks(8));
}

// The value is never split over two elements, and an element cannot hold
// it: what fits is kept, and the statement fails.
TEST(ListWrite, InternalValueWiderThanAnElement) {
    const outcome o = write_list_internal(10, {r8({1.0}), i4({1})}, 2);
    EXPECT_EQ(o.status, vn::st_record_too_short);
    EXPECT_EQ(o.text, "    1.0000" + std::string(10, '#'));
}

TEST(ListWrite, MarginCheckOnADirectUnit) {
    connected_file file({.access = "DIRECT", .form = "FORMATTED", .recl = 10});
    const bytes fmt = compile("(A,A)");
    int32_t rec = 1;
    EXPECT_EQ(_vn_ontzf(unit, fmt.data(), 1, &rec), 0);
    EXPECT_EQ(_vn_otchr("abcdef", 6, 1), 0);
    EXPECT_EQ(_vn_margin_check(4), 0);  // column 10 is the record's last
    EXPECT_EQ(_vn_margin_check(5), 1);
    EXPECT_EQ(_vn_otchr("XYZ", 3, 1), 0);
    EXPECT_EQ(_vn_otdnf(), 0);
    EXPECT_EQ(file.close_and_read(), "abcdef    XYZ       ");
}

TEST(ListWrite, MarginCheckLeavesAnEmptyRecordAlone) {
    connected_file file({.recl = 10, .carriage_control = "FORTRAN"});
    EXPECT_EQ(_vn_ontzf(unit, nullptr, 0, nullptr), 0);  // column 1: only the control blank
    EXPECT_EQ(_vn_margin_check(500), 0);
    EXPECT_EQ(_vn_otchr("abcdefghij", 10, 1), 0);
    EXPECT_EQ(_vn_margin_check(0), 0);  // column 11 is the last
    EXPECT_EQ(_vn_margin_check(1), 1);
    EXPECT_EQ(_vn_otdnf(), 0);
    EXPECT_EQ(_vn_margin_check(1), 0);  // no statement
    EXPECT_EQ(file.close_and_read(), "\r\nabcdefghij\r\n\r\n");
}

struct delim_case {
    std::string delim;
    std::vector<item> items;
    std::string record;
};

TEST(ListWrite, DelimitedCharacterValues) {
    const std::vector<delim_case> cases = {
        {"APOSTROPHE", {chr({"it's"})}, "'it''s'"},
        {"QUOTE", {chr({"it's"})}, "\"it's\""},
        {"QUOTE", {chr({"say \"hi\""})}, "\"say \"\"hi\"\"\""},
        {"NONE", {chr({"it's"})}, "it's"},
        {"APOSTROPHE", {chr({""})}, "''"},
        // Values after the first in a record are set apart by a blank, so
        // that the record reads back as the values written.
        {"APOSTROPHE", {chr({"ab", "cd"}), chr({"e"})}, "'ab' 'cd' 'e'"},
        {"APOSTROPHE", {i4({5}), chr({"x"})}, blanks(11) + "5 'x'"},
        {"QUOTE", {chr({"x"}), l4({1})}, "\"x\" T"},
        {"APOSTROPHE", {chr({std::string(3000, '\'')})}, std::string(6002, '\'')},
    };
    for (const delim_case &c : cases) {
        SCOPED_TRACE("DELIM=" + c.delim + ": " + c.record.substr(0, 40));
        connected_file file({.delim = c.delim});
        EXPECT_EQ(write_list(unit, c.items).status, 0);
        EXPECT_EQ(file.close_and_read(), c.record + "\r\n");
    }
}

TEST(ListWrite, DelimitersOnAFortranUnitAndAtTheMargin) {
    connected_file file({.recl = 10, .carriage_control = "FORTRAN", .delim = "APOSTROPHE"});
    // The margin counts the value alone: 'abcd' ends at column 7, and 'efg'
    // (3 wide, to column 10) is kept on the record, which its blank and
    // delimiters take to column 13.
    EXPECT_EQ(write_list(unit, {chr({"abcd"}), chr({"efg"}), chr({"hij"})}).status, 0);
    EXPECT_EQ(file.close_and_read(), "\r\n'abcd' 'efg'\r\n'hij'\r\n");
}

// G25.15D3 of i + 0.5 for i below 1000: F form with fifteen digits.
std::string half_field(size_t i) {
    if (i == 0) return blanks(3) + "0.5" + std::string(14, '0') + blanks(5);
    const std::string ip = std::to_string(i);
    return blanks(4) + ip + ".5" + std::string(14 - ip.size(), '0') + blanks(5);
}

// The fields of one call are put in blocks: an array of many values
// crosses them, and each record still breaks where it should.
TEST(ListWrite, LongArrayOfReals) {
    connected_file file;
    std::vector<double> values(1000);
    for (size_t i = 0; i < values.size(); ++i) values[i] = double(i) + 0.5;
    EXPECT_EQ(write_list(unit, {r8(values)}).status, 0);

    std::string expected;
    for (size_t i = 0; i < values.size(); ++i) {
        expected += half_field(i);
        if (i % 3 == 2 || i + 1 == values.size()) expected += "\r\n";  // 3 x 25 of 80 columns
    }
    EXPECT_EQ(file.close_and_read(), expected);
}

struct separator_case {
    std::string name;
    open_args args;
    std::vector<item> items;
    std::string bytes;
};

// Namelist output sets the separator flag and uses the same calls.
TEST(ListWrite, ValueSeparatorsOfNamelistOutput) {
    const std::vector<separator_case> cases = {
        {"commas between the elements of a call", {.recl = 80}, {i4({1, 2}), i4({3})},
         blanks(11) + "1," + blanks(11) + "2" + blanks(11) + "3\r\n"},
        {"a broken record starts with a blank", {.recl = 30}, {i4({1, 2, 3})},
         blanks(11) + "1," + blanks(11) + "2,\r\n " + blanks(11) + "3\r\n"},
        {"pairs without their leading blank", {}, {c8({1.0f, -2.0f, 3.0f, 4.0f})},
         "(1.00000,-2.00000),(3.00000,4.00000)\r\n"},
        {"delimited values need no blank", {.delim = "APOSTROPHE"}, {chr({"a  ", "b'c"})},
         "'a  ','b''c'\r\n"},
        {"logical values", {}, {l1({1, 0})}, " T, F\r\n"},
    };
    for (const separator_case &c : cases) {
        SCOPED_TRACE(c.name);
        connected_file file(c.args);
        vn::value_separator = 1;
        EXPECT_EQ(write_list(unit, c.items).status, 0);
        vn::value_separator = 0;
        EXPECT_EQ(file.close_and_read(), c.bytes);
    }
}

} // namespace
