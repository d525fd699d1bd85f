// List-directed READ on real files and internal files: every reader with its
// delimiters and record ends, repeat counts (also across transfer calls),
// null values, the slash, complex pairs, the statuses of bad input with the
// item left as it was, the re-type on unit 0, and the record end after a
// failed statement.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "support/open_util.h"
#include "support/read_util.h"
#include "support/test_util.h"
#include "vunowiod/read.h"

namespace {

using namespace vntest;

constexpr int32_t unit = 10;

// READ(10,*) items on a new file holding text; the unit is closed after.
read_outcome read_text(const std::string &text, const std::vector<item> &items) {
    input_file file(text);
    const read_outcome o = read_unit(unit, "", items);
    EXPECT_EQ(run_close(unit), 0);
    return o;
}

constexpr int32_t old_int = 99;

class ListRead : public window_sizes {};
INSTANTIATE_TEST_SUITE_P(Windows, ListRead, ::testing::ValuesIn(tested_block_sizes));

// One INTEGER*4 array of as many elements as the case expects, in one call.
TEST_P(ListRead, IntegersNullValuesSlashAndRepeats) {
    const value_case<int32_t> cases[] = {
        {"1,,3\r\n", {1, old_int, 3}, 0},
        {",2,3\r\n", {old_int, 2, 3}, 0},
        {"1 2 /\r\n9\r\n", {1, 2, old_int, old_int}, 0},
        {"3*5 6\r\n", {5, 5, 5, 6}, 0},
        {"3* 7\r\n", {old_int, old_int, old_int, 7}, 0},
        {"2*,4\r\n", {old_int, old_int, 4}, 0},
        {"0*5\r\n", {old_int}, vn::st_bad_repeat},
        {"3.7 1E3 -2.9 +4\r\n", {3, 1000, -2, 4}, 0},
        {"1\r\n2\r\n\r\n  3\r\n", {1, 2, 3}, 0},
        {"1,\r\n,3\r\n", {1, old_int, 3}, 0},
        {"1\t2\r\n", {1, 2}, 0},
        {"  7  ", {7}, 0},  // a last line without its line end
        {"1 2\r\n", {1, 2, old_int}, vn::st_end_of_file},
        {"", {old_int}, vn::st_end_of_file},
        {"12x\r\n", {old_int}, vn::st_no_separator},
        {"x\r\n", {old_int}, vn::st_bad_number},
        {".\r\n", {old_int}, vn::st_bad_number},
        {"3000000000\r\n", {old_int}, vn::st_int_range},
        {"1 2x 3\r\n", {1, old_int, old_int}, vn::st_no_separator},
        {"2*0*1\r\n", {old_int, old_int}, vn::st_no_separator},
    };
    for (const value_case<int32_t> &c : cases) {
        std::vector<int32_t> v(c.expect.size(), old_int);
        const read_outcome o = read_text(c.text, {in(_vn_inint4, v.data(), uint32_t(v.size()))});
        EXPECT_EQ(o.status, c.status) << c.text;
        EXPECT_EQ(v, c.expect) << c.text;
    }
}

// Every integer width; INTEGER*8 items are not read list-directed (20585).
TEST_P(ListRead, IntegerWidths) {
    int8_t k1 = 0;
    int16_t k2 = 0;
    int32_t k4 = 0;
    EXPECT_EQ(read_text("-128 32767 -2147483648\r\n", {in(_vn_inint1, &k1), in(_vn_inint2, &k2), in(_vn_inint4, &k4)})
                  .status,
              0);
    EXPECT_EQ(k1, -128);
    EXPECT_EQ(k2, 32767);
    EXPECT_EQ(k4, INT32_MIN);
    EXPECT_EQ(read_text("128\r\n", {in(_vn_inint1, &k1)}).status, vn::st_int_range);
    EXPECT_EQ(k1, -128);
    int64_t k8 = 5;
    EXPECT_EQ(read_text("1\r\n", {in(_vn_inint8, &k8)}).status, vn::st_edit_type);
    EXPECT_EQ(k8, 5);
}

TEST_P(ListRead, RealForms) {
    const value_case<double> cases[] = {
        {"1.5E3 1.5D3 1.5e+3 1.5+3 1.5d-1\r\n", {1500, 1500, 1500, 1500, 0.15}, 0},
        {".5 -.25 5. -0\r\n", {0.5, -0.25, 5, 0}, 0},
        {"1.5Q3\r\n", {-1}, vn::st_no_separator},
        {"1.5E\r\n", {1.5}, 0},
        {"+\r\n", {-1}, vn::st_bad_number},
        {"1.5.\r\n", {-1}, vn::st_no_separator},
        {"2*2.25,3*\r\n", {2.25, 2.25, -1, -1, -1}, 0},
        {"1.000000000000000000000000000001\r\n", {-1}, vn::st_bad_number},  // 30 digits kept at most
    };
    for (const value_case<double> &c : cases) {
        std::vector<double> v(c.expect.size(), -1);
        EXPECT_EQ(read_text(c.text, {in(_vn_inrel8, v.data(), uint32_t(v.size()))}).status, c.status) << c.text;
        EXPECT_EQ(v, c.expect) << c.text;
        std::vector<float> w(c.expect.size(), -1);
        EXPECT_EQ(read_text(c.text, {in(_vn_inrel4, w.data(), uint32_t(w.size()))}).status, c.status) << c.text;
        for (size_t i = 0; i < w.size(); ++i) EXPECT_EQ(w[i], float(c.expect[i])) << c.text;
    }
}

// The same text gives the same value as formatted input: both convert with
// one routine.
TEST_P(ListRead, RealsAsFormattedInputReadsThem) {
    const char *texts[] = {"0.1", "3.14159265358979323", "1.7976931348623157D308", "4.9E-324",
                           "123456789012345678901", "2.5E-3", "-0.000001", "7.0E22"};
    for (const char *t : texts) {
        double listed = 0, formatted = 0;
        EXPECT_EQ(read_text(std::string(t) + "\r\n", {in(_vn_inrel8, &listed)}).status, 0) << t;
        input_file file(std::string(t) + "\r\n");
        EXPECT_EQ(read_unit(unit, "(F30.0)", {in(_vn_inrel8, &formatted)}).status, 0) << t;
        EXPECT_EQ(run_close(unit), 0);
        EXPECT_EQ(std::memcmp(&listed, &formatted, sizeof listed), 0) << t;
    }
}

// Many generated texts, read from an internal file list-directed and under
// F40.0: the two give the same bits for each, in the window's one pass and
// in the scans alike (a text at the very end of the variable is scanned).
TEST(ListReadConversion, AsFormattedInputForGeneratedTexts) {
    uint64_t state = 12345;
    int compared = 0;
    const auto next = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return state >> 33;
    };
    for (int i = 0; i < 3000; ++i) {
        const int digits = 1 + int(next() % 20);
        const int exponent = int(next() % 600) - 300;
        std::string mantissa;
        for (int d = 0; d < digits; ++d) mantissa += char('0' + next() % 10);
        const size_t point = next() % (mantissa.size() + 1);
        mantissa.insert(point, ".");
        const char *letters[] = {"E", "D", "e", "", "E+", "d-"};
        const std::string letter = letters[next() % 6];
        std::string text = (next() % 2 ? "-" : "") + mantissa;
        if (!letter.empty()) text += letter + std::to_string(letter.back() == '-' ? -exponent : exponent);
        for (const std::string &record : {text + " ", text}) {
            double listed = 1, formatted = 2;
            const read_outcome a = read_internal("", {record}, {in(_vn_inrel8, &listed)});
            const read_outcome b = read_internal("(F40.0)", {record}, {in(_vn_inrel8, &formatted)});
            if (a.status != 0 || b.status != 0) continue;  // beyond what the scans keep
            EXPECT_EQ(std::memcmp(&listed, &formatted, sizeof listed), 0) << record;
            ++compared;
        }
    }
    EXPECT_GT(compared, 4000);
}

TEST_P(ListRead, LogicalValues) {
    const value_case<int32_t> cases[] = {
        {"T .TRUE. Fish .f\r\n", {1, 1, 0, 0}, 0},
        {"true,false\r\n", {1, 0}, 0},
        {"2*T F\r\n", {1, 1, 0}, 0},
        {"X\r\n", {7}, vn::st_bad_logical},
        {"Tx/\r\n", {1}, 0},
        {"1\r\n", {7}, vn::st_bad_logical},
    };
    for (const value_case<int32_t> &c : cases) {
        std::vector<int32_t> v(c.expect.size(), 7);
        EXPECT_EQ(read_text(c.text, {in(_vn_inlog4, v.data(), uint32_t(v.size()))}).status, c.status) << c.text;
        EXPECT_EQ(v, c.expect) << c.text;
        std::vector<int8_t> b(c.expect.size(), 7);
        EXPECT_EQ(read_text(c.text, {in(_vn_inlog1, b.data(), uint32_t(b.size()))}).status, c.status) << c.text;
        for (size_t i = 0; i < b.size(); ++i) EXPECT_EQ(b[i], c.expect[i]) << c.text;
    }
}

struct char_case {
    const char *text;
    uint32_t length;
    std::vector<std::string> expect;
    int32_t status;
};

TEST_P(ListRead, CharacterValues) {
    const char_case cases[] = {
        {"'it''s'\r\n", 6, {"it's  "}, 0},
        {"\"it's\"\r\n", 6, {"it's  "}, 0},
        {"\"say \"\"hi\"\"\"\r\n", 10, {"say \"hi\"  "}, 0},
        {"'ab\r\ncd'\r\n", 4, {"abcd"}, 0},
        {"'ab\r\n\r\ncd' x\r\n", 6, {"abcd  ", "x     "}, 0},
        {"abc,def\r\n", 3, {"abc", "def"}, 0},
        {"abc def/\r\n", 4, {"abc ", "def ", "####"}, 0},
        {"'abcdefgh'\r\n", 3, {"abc"}, 0},
        {"'a b, c/'\r\n", 8, {"a b, c/ "}, 0},
        {"''\r\n", 2, {"  "}, 0},
        {"2*'ab' c\r\n", 3, {"ab ", "ab ", "c  "}, 0},
        {"2*abc\r\n", 2, {"ab", "ab"}, 0},
        {"'abc'x\r\n", 3, {"###"}, vn::st_no_separator},
        {"'abc\r\n", 3, {"###"}, vn::st_end_of_file},
        {"12\r\n", 4, {"12  "}, 0},
    };
    for (const char_case &c : cases) {
        std::string v(c.length * c.expect.size(), '#');
        EXPECT_EQ(read_text(c.text, {in_chars(v.data(), c.length, uint32_t(c.expect.size()))}).status, c.status)
            << c.text;
        std::string want;
        for (const std::string &e : c.expect) want += e;
        EXPECT_EQ(v, want) << c.text;
    }
}

// A repeated string is kept in a buffer of max(2 len, 40) characters; the end
// call frees it.
TEST_P(ListRead, RepeatedStringsAndTheirBuffer) {
    std::string v(600, '#');
    EXPECT_EQ(read_text("2*'abc'\r\n", {in_chars(v.data(), 300, 2)}).status, 0);
    EXPECT_EQ(v, "abc" + std::string(297, ' ') + "abc" + std::string(297, ' '));
    EXPECT_EQ(vn::stmt.repeat.chars, nullptr);
    EXPECT_EQ(vn::stmt.repeat.chars_size, 0u);
    std::string w(20, '#');
    EXPECT_EQ(read_text("2*'" + std::string(41, 'x') + "'\r\n", {in_chars(w.data(), 10, 2)}).status,
              vn::st_bad_repeat);
    EXPECT_EQ(w, std::string(20, '#'));
    EXPECT_EQ(read_text("2*'" + std::string(40, 'x') + "'\r\n", {in_chars(w.data(), 10, 2)}).status, 0);
    EXPECT_EQ(w, std::string(20, 'x'));
}

struct complex_case {
    const char *text;
    std::vector<float> expect;  // parts
    int32_t status;
};

TEST_P(ListRead, ComplexPairs) {
    const complex_case cases[] = {
        {"(1.5, -2)\r\n", {1.5f, -2}, 0},
        {"(1.5,-2)\r\n", {1.5f, -2}, 0},
        {"1.5 -2\r\n", {1.5f, -2}, 0},
        {"( 1.5 ,\r\n -2 )\r\n", {1.5f, -2}, 0},
        {"(1.5\r\n,\r\n-2)\r\n", {1.5f, -2}, 0},
        {"(1.5,2 3)\r\n", {9, 9}, vn::st_bad_number},
        {"(1.5)\r\n", {9, 9}, vn::st_no_separator},
        {"1.5,,\r\n", {1.5f, 9}, 0},
        {"2*(1,2) (3,4)\r\n", {1, 2, 1, 2, 3, 4}, 0},
        {"2*1.5\r\n", {9, 9}, vn::st_bad_repeat},
        {"1.5 2*3\r\n", {9, 9}, vn::st_bad_repeat},
        {"(1,2)x\r\n", {9, 9}, vn::st_no_separator},
    };
    for (const complex_case &c : cases) {
        std::vector<float> v(c.expect.size(), 9);
        EXPECT_EQ(read_text(c.text, {in(_vn_incmx8, v.data(), uint32_t(v.size() / 2))}).status, c.status)
            << c.text;
        EXPECT_EQ(v, c.expect) << c.text;
        std::vector<double> w(c.expect.size(), 9);
        EXPECT_EQ(read_text(c.text, {in(_vn_incmx16, w.data(), uint32_t(w.size() / 2))}).status, c.status)
            << c.text;
        for (size_t i = 0; i < w.size(); ++i) EXPECT_EQ(float(w[i]), c.expect[i]) << c.text;
    }
}

// Copies owed by a repeat count go on from one transfer call to the next,
// into items of the same kind.
TEST_P(ListRead, RepeatsCarryAcrossTransferCalls) {
    int32_t a = 0, b = 0, c = 0;
    EXPECT_EQ(read_text("3*7\r\n", {in(_vn_inint4, &a), in(_vn_inint4, &b), in(_vn_inint4, &c)}).status, 0);
    EXPECT_EQ(std::vector<int32_t>({a, b, c}), std::vector<int32_t>({7, 7, 7}));
    int32_t k = 0;
    float x = 0;
    EXPECT_EQ(read_text("2*1.5\r\n", {in(_vn_inint4, &k), in(_vn_inrel4, &x)}).status, 0);
    EXPECT_EQ(k, 1);
    EXPECT_EQ(x, 1.5f);
    // The copy into an integer keeps the low bits, without a range check.
    int16_t h = 0;
    double y = 0;
    EXPECT_EQ(read_text("2*40000.9\r\n", {in(_vn_inrel8, &y), in(_vn_inint2, &h)}).status, 0);
    EXPECT_EQ(h, int16_t(40000 - 65536));
    uint32_t l = 5;
    k = 3;
    EXPECT_EQ(read_text("2*T\r\n", {in(_vn_inint4, &k), in(_vn_inlog4, &l)}).status, vn::st_bad_number);
    EXPECT_EQ(k, 3);
    EXPECT_EQ(read_text("2*T\r\n", {in(_vn_inlog4, &l), in(_vn_inint4, &k)}).status, vn::st_bad_repeat);
    EXPECT_EQ(l, 1u);
    EXPECT_EQ(k, 3);
    // Null copies go across calls too.
    a = b = 4;
    EXPECT_EQ(read_text("2* 5\r\n", {in(_vn_inint4, &a), in(_vn_inrel4, &x), in(_vn_inint4, &b)}).status, 0);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 5);
}

// After the slash the statement's later items keep their values, and the
// next READ starts with the next record.
TEST_P(ListRead, SlashEndsTheStatement) {
    input_file file("1 / 2\r\n3\r\n");
    int32_t v[3] = {0, 8, 8};
    int32_t k = 8;
    EXPECT_EQ(read_unit(unit, "", {in(_vn_inint4, v, 3), in(_vn_inint4, &k)}).status, 0);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 8);
    EXPECT_EQ(k, 8);
    EXPECT_EQ(read_unit(unit, "", {in(_vn_inint4, &k)}).status, 0);
    EXPECT_EQ(k, 3);
}

// An internal file: each element is a record; past the last one, end of file.
TEST_P(ListRead, InternalFiles) {
    int32_t v[4] = {};
    EXPECT_EQ(read_internal("", {"1 2 ", "3,4 "}, {in(_vn_inint4, v, 4)}).status, 0);
    EXPECT_EQ(std::vector<int32_t>(v, v + 4), std::vector<int32_t>({1, 2, 3, 4}));
    char s[8];
    EXPECT_EQ(read_internal("", {"'ab", "cd' "}, {in_chars(s, 8)}).status, 0);
    EXPECT_EQ(std::string(s, 8), "abcd    ");
    int32_t k = 6;
    EXPECT_EQ(read_internal("", {"  "}, {in(_vn_inint4, &k)}).status, vn::st_end_of_file);
    EXPECT_EQ(k, 6);
    // Digits at the very end of an element: the repeat look-up steps back.
    EXPECT_EQ(read_internal("", {" 12", "3*4"}, {in(_vn_inint4, v, 4)}).status, 0);
    EXPECT_EQ(std::vector<int32_t>(v, v + 4), std::vector<int32_t>({12, 4, 4, 4}));
}

// A value that cannot be read on unit 0 is typed again: the message goes to
// the console, the rest of the line is skipped without anything written
// (the file is left as it was, and a unit that may only be read works), and
// the element is read from the next line.
TEST_P(ListRead, UnitZeroRetypesBadValues) {
    temp_dir dir;
    const std::string path = dir.file("retype.txt");
    const std::string text = "12x 4\r\nT\r\n0*3\r\n.\r\n5 6\r\n";
    write_file(path, text);
    open_args a;
    a.file = path;
    a.action = "READ";
    ASSERT_EQ(run_open(0, a), 0);
    vn::io.console_mode = 1;  // a console program shows the text on its console
    int32_t k[2] = {1, 1};
    read_outcome o;
    const std::string shown =
        capture_standard(standard_stream::output, [&] { o = read_unit(0, "", {in(_vn_inint4, k, 2)}); });
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(k[0], 5);
    EXPECT_EQ(k[1], 6);
    size_t count = 0;
    for (size_t at = shown.find("<-- Illegal list-directed input, re-type"); at != std::string::npos;
         at = shown.find("<-- Illegal list-directed input, re-type", at + 1))
        ++count;
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(run_close(0), 0);
    EXPECT_EQ(read_file(path), text);
    // Elsewhere the same value ends the statement.
    EXPECT_EQ(read_text("12x\r\n5\r\n", {in(_vn_inint4, k)}).status, vn::st_no_separator);
}

// A failed list-directed READ ends its record exactly when its status asks
// the record layer to (bit 12), as every statement does: after 22639 the
// next READ reads the next record; after 16557 it goes on in the same one.
TEST_P(ListRead, FailedStatementEndsItsRecordByTheStatusBit) {
    input_file file("12x 4\r\n5\r\n3000000000 6\r\n7\r\n");
    int32_t k = 0;
    EXPECT_EQ(read_unit(unit, "", {in(_vn_inint4, &k)}).status, vn::st_no_separator);
    EXPECT_EQ(read_unit(unit, "", {in(_vn_inint4, &k)}).status, 0);
    EXPECT_EQ(k, 5);
    EXPECT_EQ(read_unit(unit, "", {in(_vn_inint4, &k)}).status, vn::st_int_range);
    EXPECT_EQ(read_unit(unit, "", {in(_vn_inint4, &k)}).status, 0);
    EXPECT_EQ(k, 6);
}

// Values across the buffer's windows: a small block makes many of them.
TEST_P(ListRead, ValuesAcrossWindows) {
    std::string text;
    for (int i = 0; i < 500; ++i) text += std::to_string(i * 7) + (i % 9 == 8 ? "\r\n" : ", ");
    input_file file(text + "\r\n", {}, 16);
    std::vector<int32_t> v(500);
    EXPECT_EQ(read_unit(unit, "", {in(_vn_inint4, v.data(), 500)}).status, 0);
    for (int i = 0; i < 500; ++i) EXPECT_EQ(v[i], i * 7);
}

} // namespace
