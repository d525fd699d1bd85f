// Numeric fields read straight from the window against the same fields read
// character by character through the record layer: value, status, position
// and last character agree, for a table of edge cases, for many random
// fields and for many fields shaped like numbers (most of them plain, read
// in one pass). Also the word-at-a-time byte tests against their one-byte
// meaning, the reader of right-justified integers against the general
// plain one, the integer conversions from the digit sum against those of
// the text, and the conversions of the text against the nearest values and
// the plain digit by digit integer steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "files/record.h"
#include "edit/byte_class.h"
#include "edit/field_scan.h"
#include "format/fmt_code.h"
#include "edit/plain_field.h"
#include "edit/read_edit.h"
#include "core/statement.h"
#include "statements/write_frame.h"
#include "support/read_setup.h"
#include "support/test_util.h"

namespace {

using vn::item_type;

struct field_case {
    std::string field;  // exactly the field's w characters
    uint8_t code;       // I, F, E, D or G
    int16_t digits, scale;
    bool bz;
    item_type type;
};

std::string describe(const field_case &c) {
    std::string s = "code " + std::to_string(c.code) + " w " + std::to_string(c.field.size()) + " d " +
                    std::to_string(c.digits) + " k " + std::to_string(c.scale) + (c.bz ? " BZ" : " BN") +
                    " type " + std::to_string(int(c.type)) + " field [";
    for (char ch : c.field) s += std::isprint(uint8_t(ch)) ? std::string(1, ch) : "\\" + std::to_string(int(ch));
    return s + "]";
}

// What reading the field left behind.
struct outcome {
    int32_t status;
    uint8_t element[8];
    int32_t record_pos;
    int32_t last_char;
    int32_t next_char;  // the character after what the editor took
    uint8_t at_record_start;
    bool operator==(const outcome &o) const {
        return status == o.status && std::memcmp(element, o.element, sizeof element) == 0 &&
               record_pos == o.record_pos && last_char == o.last_char && next_char == o.next_char &&
               at_record_start == o.at_record_start;
    }
};

std::ostream &operator<<(std::ostream &os, const outcome &o) {
    os << "status " << o.status << " pos " << o.record_pos << " last " << o.last_char << " next " << o.next_char
       << " at start " << int(o.at_record_start) << " element";
    for (uint8_t b : o.element) os << ' ' << int(b);
    return os;
}

// The record around the field: characters before it (none, so that the
// field starts the record, or some), and after it (digits and blanks, which
// a run must not take, then others).
std::string prefix;
const std::string suffix = "5 XY";

enum class route { window, record };

// Reads the field with the descriptor after the prefix, once the statement
// is under way on the current unit; `expected` says which way the field
// must go, so that each run is known to test the path it names.
outcome read_after_prefix(const field_case &c, route expected) {
    vn::stmt.blank_zero = c.bz;
    vn::set_item_flags(vn::stmt, c.type, false);
    for (size_t i = 0; i < prefix.size(); ++i) _vn_get_fmt_byte();
    const uint32_t n = c.field.size() > 1 ? uint32_t(c.field.size()) : 1u;
    EXPECT_EQ(vn::window_holds(vn::stmt, vn::stmt.unit, n), expected == route::window) << describe(c);
    outcome o{};
    std::memset(o.element, 0x5A, sizeof o.element);
    const vn::fmt_descriptor d{c.code, uint16_t(c.field.size()), c.digits, 0, 2, c.scale};
    vn::edit_input(vn::stmt, d, o.element, 0, 0);
    o.status = vn::stmt.status;
    o.record_pos = vn::stmt.unit->record_pos;
    o.last_char = vn::stmt.last_char;
    o.at_record_start = vn::stmt.unit->at_record_start;
    o.next_char = _vn_get_fmt_byte();
    return o;
}

// From an internal file of one record: always inside its window.
outcome read_internal(const field_case &c) {
    std::string record = prefix + c.field + suffix;
    EXPECT_EQ(vntest::start_internal_read(record), 0);
    const outcome o = read_after_prefix(c, route::window);
    vn::stmt.status = 0;
    vntest::end_read();
    return o;
}

// From the second record of a sequential file whose window holds `window`
// bytes from the file's start: the whole record, or up to `split`
// characters into the field. The first record loads the window, so that the
// second may start in it.
const std::string first_record = "lead\r\n";

outcome read_external(const field_case &c, const vntest::temp_dir &dir, int32_t window, route expected) {
    constexpr int32_t unit = 21;
    const std::string path = dir.file("field.txt");
    vntest::open_args a;
    a.blocksize = window;
    EXPECT_EQ(vntest::open_with(unit, path, first_record + prefix + c.field + suffix + "\r\n", a), 0);
    EXPECT_EQ(vntest::start_read(unit), 0);
    EXPECT_EQ(vntest::end_read(), 0);
    EXPECT_EQ(vntest::start_read(unit), 0);
    const outcome o = read_after_prefix(c, expected);
    vn::stmt.status = 0;
    vntest::end_read();
    vn::stmt.status = 0;
    EXPECT_EQ(vntest::run_close(unit), 0);
    return o;
}

// The readings of one field agree, with and without characters before it;
// a split of 0 puts the window's end just before the field.
void expect_same_everywhere(const field_case &c, uint32_t split) {
    SCOPED_TRACE(describe(c));
    vntest::temp_dir dir;
    for (const char *before : {"pq,", ""}) {
        SCOPED_TRACE(std::string("prefix [") + before + "]");
        prefix = before;
        const int32_t window = int32_t(first_record.size() + prefix.size() + split);
        const outcome inside = read_external(c, dir, 4096, route::window);
        const outcome across = read_external(c, dir, window, route::record);
        const outcome internal = read_internal(c);
        EXPECT_EQ(inside, across);
        // The window ending right after the field still holds it.
        const int32_t to_field_end = int32_t(first_record.size() + prefix.size() + std::max<size_t>(c.field.size(), 1));
        EXPECT_EQ(read_external(c, dir, to_field_end, route::window), across);
        // An internal record has no start to leave.
        EXPECT_EQ(internal.status, across.status);
        EXPECT_EQ(std::memcmp(internal.element, across.element, sizeof internal.element), 0);
        EXPECT_EQ(internal.record_pos, across.record_pos);
        EXPECT_EQ(internal.last_char, across.last_char);
        EXPECT_EQ(internal.next_char, across.next_char);
    }
}

constexpr uint8_t I = vn::fc_i, F = vn::fc_f, E = vn::fc_e, D = vn::fc_d, G = vn::fc_g;

const field_case edge_cases[] = {
    {"  -123456789", I, 0, 0, false, item_type::int4},
    {"+2147483648 ", I, 0, 0, false, item_type::int4},
    {"99999", I, 0, 0, false, item_type::int2},
    {"1 2 3", I, 0, 0, true, item_type::int4},
    {"1 2 3", I, 0, 0, false, item_type::int1},
    {" 12-3", I, 0, 0, false, item_type::int4},
    {"  1.0 ", I, 0, 0, false, item_type::int4},
    {"12,34", I, 0, 0, false, item_type::int4},
    {"      ", I, 0, 0, false, item_type::int4},
    {"-", I, 0, 0, false, item_type::int4},
    {"9223372036854775807", I, 0, 0, false, item_type::int8},
    {"-9223372036854775809", I, 0, 0, false, item_type::int8},
    {std::string(30, '7'), I, 0, 0, false, item_type::int4},
    {std::string(31, '7') + "  ", I, 0, 0, false, item_type::int4},
    {"-" + std::string(30, '1') + "   5", I, 0, 0, true, item_type::int4},
    {std::string("12\0" "3", 4), I, 0, 0, false, item_type::int4},
    {"7", I, 0, 0, false, item_type::int4},
    {"   0.9662845746496580E+02", E, 16, 0, false, item_type::real8},
    {"  -0.9999999999999990E+28", E, 16, 0, false, item_type::real8},
    {"  0.90071992547409930E+01", E, 16, 0, false, item_type::real8},
    {"  0.90071992547409910E+01", E, 16, 0, false, item_type::real8},
    {"12345678901234567890123", F, 3, 0, false, item_type::real8},
    {"   12345", F, 2, 0, false, item_type::real8},
    {"  1.5   ", F, 2, 0, false, item_type::real8},
    {"1.5E2     ", F, 2, 2, false, item_type::real8},
    {"1.5+2     ", F, 2, 0, false, item_type::real4},
    {"12345     ", F, 2, 2, false, item_type::real8},
    {"1 2  ", F, 0, 0, true, item_type::real8},
    {" 1. 5", F, 2, 0, true, item_type::real8},
    {"1.5d-3", E, 0, 0, false, item_type::real8},
    {"1.5E  2", F, 0, 0, false, item_type::real8},
    {" 1.5E", E, 1, 0, false, item_type::real8},
    {" 1.5E  ", E, 1, 0, false, item_type::real8},
    {" 1.5-", E, 1, 0, false, item_type::real8},
    {"1.5Q3", F, 0, 0, false, item_type::real8},
    {"1.5.3", F, 0, 0, false, item_type::real8},
    {"  .   ", F, 2, 0, false, item_type::real8},
    {"   -  ", F, 2, 0, false, item_type::real8},
    {"  7.", F, 1, 0, false, item_type::real8},
    {"1.2,3 ", F, 2, 0, false, item_type::real8},
    {"-0.0", F, 1, 0, false, item_type::real8},
    {"1E99999999", E, 0, 0, false, item_type::real8},
    {"99999", F, 0, 0, false, item_type::int2},
    {"3.9", F, 0, 0, false, item_type::int4},
    {"1", G, 0, 0, false, item_type::log4},
    {"  42", G, 1, 0, false, item_type::int4},
    {"x", F, 0, 0, false, item_type::real8},
    {"", I, 0, 0, false, item_type::int4},
    // Blanks after the number are zeros under BZ, in the exponent too.
    {"  12   ", I, 0, 0, true, item_type::int4},
    {"  -12345678 ", I, 0, 0, true, item_type::int4},
    {"1.5   ", F, 0, 0, true, item_type::real8},
    {"1.5E2  ", E, 0, 0, true, item_type::real8},
    {" 1.5E 2 ", E, 0, 0, true, item_type::real8},
    // A sign, then blanks.
    {"-  5", I, 0, 0, false, item_type::int4},
    {"-  5", I, 0, 0, true, item_type::int4},
    {"   -        ", I, 0, 0, false, item_type::int4},
    {"          - ", I, 0, 0, true, item_type::int4},
    {"           -", I, 0, 0, false, item_type::int2},
    {"+ ", I, 0, 0, false, item_type::int4},
    {" - 1.5", F, 1, 0, false, item_type::real8},
    {"1.5E- 2", E, 0, 0, true, item_type::real8},
    {"1.5E - 2", E, 0, 0, false, item_type::real8},
    {"1.5-  ", E, 0, 0, true, item_type::real8},
    // A sign after the sign, blanks between digits, a sign inside the digits.
    {"  +-12", I, 0, 0, false, item_type::int4},
    {"  12 34 56", I, 0, 0, false, item_type::int4},
    {"1234567 8", I, 0, 0, true, item_type::int4},
    {"  -1234-56789", I, 0, 0, false, item_type::int4},
    // 18, 19 and 20 digits, and the INTEGER*8 limits.
    {"123456789012345678", I, 0, 0, false, item_type::int8},
    {"-123456789012345678", I, 0, 0, false, item_type::int8},
    {" 1234567890123456789", I, 0, 0, false, item_type::int8},
    {"12345678901234567890", I, 0, 0, false, item_type::int8},
    {"12345678901234567890", I, 0, 0, false, item_type::int4},
    {"  999999999999999999", I, 0, 0, false, item_type::int4},
    {"   922337203685477580", I, 0, 0, false, item_type::int8},
    {"-9223372036854775808", I, 0, 0, false, item_type::int8},
    {" 9223372036854775808", I, 0, 0, false, item_type::int8},
    {"0000000000000000000012", I, 0, 0, false, item_type::int8},
    {"1234567890123456", I, 0, 0, false, item_type::int8},
    {"  -2147483648", I, 0, 0, false, item_type::int4},
    {"    4294967297", I, 0, 0, false, item_type::int4},
    {"       -129", I, 0, 0, false, item_type::int1},
    {"      70000", G, 0, 0, false, item_type::int2},
    {"         12", I, 0, 0, false, item_type::real8},
    {"   12345678", I, 0, 0, false, item_type::log4},
    // Right-justified fields of every width around the two-word shape.
    {"       7", I, 0, 0, false, item_type::int4},
    {"12345678", I, 0, 0, false, item_type::int4},
    {"-1234567", I, 0, 0, false, item_type::int4},
    {"+123456789", I, 0, 0, false, item_type::int4},
    {"        -", I, 0, 0, false, item_type::int4},
    {"                ", I, 0, 0, false, item_type::int4},
    {"1234567890123456", I, 0, 0, false, item_type::int4},
    {"-123456789012345", I, 0, 0, false, item_type::int8},
    {"              -0", I, 0, 0, false, item_type::int4},
    {"            12345", I, 0, 0, false, item_type::int4},
    {"  123456789 ", I, 0, 0, false, item_type::int4},
    {" 12345678.0", I, 0, 0, false, item_type::int4},
    {"    12345E78", I, 0, 0, false, item_type::int4},
    {std::string("     12345\x80" "9", 12), I, 0, 0, false, item_type::int4},
    {std::string("    \xff\xff" "123456", 12), I, 0, 0, false, item_type::int4},
    {std::string("   1234\0\x30" "789", 12), I, 0, 0, false, item_type::int4},
    // Reals of the plain form and their neighbours.
    {"  -0.1234567890123456E-05", E, 16, 0, false, item_type::real8},
    {"   0.1234567890123456D+05", D, 16, 0, false, item_type::real4},
    {"   0.9999999999999999E+99", E, 16, 0, false, item_type::real8},
    {"  12345678901234567890.12", F, 2, 0, false, item_type::real8},
    {" 1234567890123456789012345678901", F, 2, 0, false, item_type::real8},
    {"123456789012345678901234567890", F, 2, 0, false, item_type::real8},
    {"   .5", F, 0, 0, false, item_type::real8},
    {"  -.5E1", F, 0, 3, false, item_type::real8},
    {"    5.", F, 0, 0, false, item_type::real8},
    {"12345", F, 3, -2, false, item_type::real8},
    {"1.5e+999999999999", E, 0, 0, false, item_type::real8},
    {"1E+" + std::string(28, '0') + "1", E, 0, 0, false, item_type::real8},
    {"1E+" + std::string(29, '0') + "1", E, 0, 0, false, item_type::real8},
    {"1E" + std::string(31, '0'), E, 0, 0, false, item_type::real8},
    {"1.5E+2+3", E, 0, 0, false, item_type::real8},
    {"1.5E2.", E, 0, 0, false, item_type::real8},
    {"1.5EE2", E, 0, 0, false, item_type::real8},
    {"1.5D", E, 0, 0, false, item_type::real8},
    {"  1.5 E2", E, 0, 0, false, item_type::real8},
    {"      2.5E+01", E, 0, 0, false, item_type::int4},
    {"      2.5E+10", E, 0, 0, false, item_type::int4},
    {"  -1.0", F, 1, 0, false, item_type::int8},
    {"  1.5", G, 1, 0, false, item_type::int1},
    // Fields of one character, and fields of none.
    {"5", I, 0, 0, false, item_type::int4},
    {"-", I, 0, 0, false, item_type::int4},
    {" ", I, 0, 0, true, item_type::int4},
    {"5", F, 2, 0, false, item_type::real8},
    {".", F, 0, 0, false, item_type::real8},
    {"", F, 0, 0, false, item_type::real8},
    {"", E, 2, 0, true, item_type::real4},
};

TEST(FieldScan, EdgeCasesReadTheSameFromTheWindowAndThroughTheRecord) {
    for (const field_case &c : edge_cases) {
        const uint32_t w = uint32_t(c.field.size());
        for (uint32_t split : {0u, w / 2, w > 1 ? w - 1 : 0u}) expect_same_everywhere(c, split);
    }
}

// Fields of random characters from those a number may hold and those that
// end it, under every numeric descriptor and item type.
TEST(FieldScan, RandomFieldsReadTheSameFromTheWindowAndThroughTheRecord) {
    std::mt19937 random(20240917);
    const std::string alphabet = "   0123456789000111999+-.EeDdQ,";
    const uint8_t codes[] = {I, F, E, D, G};
    const item_type types[] = {item_type::int4, item_type::int2, item_type::int1, item_type::int8,
                               item_type::real8, item_type::real4};
    for (int n = 0; n < 400; ++n) {
        field_case c{};
        const size_t w = random() % 40;
        for (size_t i = 0; i < w; ++i) c.field += alphabet[random() % alphabet.size()];
        c.code = codes[random() % std::size(codes)];
        c.digits = int16_t(random() % 6);
        c.scale = int16_t(int(random() % 5) - 2);
        c.bz = random() % 3 == 0;
        c.type = types[random() % std::size(types)];
        expect_same_everywhere(c, w > 1 ? uint32_t(random() % w) : 0u);
    }
}

// Fields built as numbers are written (blanks, a sign, digits, a point, an
// exponent, blanks), most of them of the plain forms the editors read in
// one pass, some with one character changed, so that both ways meet.
std::string number_like(std::mt19937 &random) {
    const auto some = [&](const std::string &from, size_t most) {
        std::string t;
        for (size_t n = random() % (most + 1); n > 0; --n) t += from[random() % from.size()];
        return t;
    };
    const auto maybe = [&](int in_four) { return int(random() % 4) < in_four; };
    std::string f = some(" ", 10);
    if (maybe(2)) f += "+-"[random() % 2];
    f += some("0123456789", random() % 4 == 0 ? 22 : 12);
    if (maybe(2)) f += "." + some("0123456789", 17);
    if (maybe(2)) {
        if (maybe(3)) f += "EeDd"[random() % 4] + some(" ", 1);
        if (maybe(3)) f += "+-"[random() % 2];
        f += some("0123456789", 4);
    }
    f += some(" ", 4);
    if (maybe(1) && !f.empty()) f[random() % f.size()] = " 0+-.E,Q\r\0"[random() % 10];
    // The CR goes through the record layer: another test reads it.
    std::replace(f.begin(), f.end(), '\r', ' ');
    return f;
}

TEST(FieldScan, NumberLikeFieldsReadTheSameFromTheWindowAndThroughTheRecord) {
    std::mt19937 random(7707);
    const uint8_t codes[] = {I, I, F, E, D, G};
    const item_type types[] = {item_type::int4, item_type::int2, item_type::int1, item_type::int8,
                               item_type::real8, item_type::real4};
    for (int n = 0; n < 500; ++n) {
        field_case c{};
        c.field = number_like(random);
        c.code = codes[random() % std::size(codes)];
        c.digits = int16_t(random() % 18);
        c.scale = int16_t(int(random() % 5) - 2);
        c.bz = random() % 3 == 0;
        c.type = types[random() % std::size(types)];
        const size_t w = c.field.size();
        expect_same_everywhere(c, w > 1 ? uint32_t(random() % w) : 0u);
    }
}

// A CR inside the field ends the record there: such a field never goes
// straight from the window, wherever the CR stands in it, and the rest of
// the field reads as blanks, as if the record had been padded there.
TEST(FieldScan, FieldHoldingACarriageReturnGoesThroughTheRecord) {
    vntest::temp_dir dir;
    const field_case fields[] = {
        {"7" + std::string(24, ' '), F, 0, 0, false, item_type::real8},
        {"   0.9662845746496580E+02", E, 16, 0, false, item_type::real8},
        {"  -123456789", I, 0, 0, false, item_type::int4},
        {"  1234567890123456", I, 0, 0, false, item_type::int8},
        {"   42", I, 0, 0, true, item_type::int4},
    };
    for (const field_case &plain : fields) {
        for (size_t at = 0; at < plain.field.size(); ++at) {
            field_case c = plain;
            c.field[at] = '\r';
            field_case padded = plain;
            padded.field.replace(at, std::string::npos, plain.field.size() - at, ' ');
            SCOPED_TRACE(describe(c));
            prefix = "pq,";
            const outcome o = read_external(c, dir, 4096, route::record);
            const outcome expected = read_internal(padded);
            EXPECT_EQ(o.status, expected.status);
            EXPECT_EQ(std::memcmp(o.element, expected.element, sizeof o.element), 0);
            EXPECT_EQ(o.record_pos, int32_t(prefix.size() + c.field.size()));
        }
    }
}

// The window must hold the whole field; a field reaching past the end of
// an internal record is read through the record layer, with its padding.
TEST(FieldScan, FieldPastTheEndOfAnInternalRecordIsPadded) {
    std::string record = "  12";
    ASSERT_EQ(vntest::start_internal_read(record), 0);
    vn::set_item_flags(vn::stmt, item_type::int4, false);
    EXPECT_FALSE(vn::window_holds(vn::stmt, vn::stmt.unit, 6));
    int32_t v = -1;
    vn::edit_input(vn::stmt, {I, 6, 0, 0, 2, 0}, &v, 0, 0);
    EXPECT_EQ(vn::stmt.status, 0);
    EXPECT_EQ(v, 12);
    vntest::end_read();
}

uint8_t byte_at(uint64_t mask, int i) { return uint8_t(mask >> (8 * i)); }

TEST(Bytes8, WordTestFlagsExactlyTheOtherBytes) {
    for (int c = 0; c < 256; ++c) {
        for (int at = 0; at < 8; ++at) {
            // The byte among neighbours of every kind: a digit, a blank, a CR, 0xFF.
            for (uint8_t fill : {uint8_t('5'), uint8_t(' '), uint8_t('\r'), uint8_t(0xFF)}) {
                uint8_t bytes[8];
                std::memset(bytes, fill, sizeof bytes);
                bytes[at] = uint8_t(c);
                const uint64_t w = vn::bytes8::load(bytes);
                for (uint8_t of : {uint8_t('\r'), uint8_t(' '), uint8_t(0)})
                    for (int i = 0; i < 8; ++i)
                        EXPECT_EQ(byte_at(vn::bytes8::other_than(w, of), i), bytes[i] == of ? 0 : 0x80) << c;
            }
        }
    }
}

// The word tests of plain fields against their meaning byte by byte: which
// bytes are digits, how many end a word, the value of eight digits.
TEST(Bytes8, DigitWordsMeanWhatTheirBytesDo) {
    std::mt19937_64 random(99);
    for (int c = 0; c < 256; ++c) {
        for (int at = 0; at < 8; ++at) {
            for (int round = 0; round < 4; ++round) {
                uint8_t bytes[8];
                for (uint8_t &b : bytes) b = uint8_t('0' + random() % 10);
                if (round == 1) bytes[(at + 3) % 8] = ' ';
                if (round == 2) bytes[(at + 5) % 8] = uint8_t(random());
                bytes[at] = uint8_t(c);
                const uint64_t w = vn::bytes8::load(bytes);
                uint32_t last = 0;
                uint32_t value = 0;
                bool all = true;
                for (int i = 0; i < 8; ++i) {
                    const bool digit = bytes[i] >= '0' && bytes[i] <= '9';
                    EXPECT_EQ(byte_at(vn::non_digits(w), i) != 0, !digit) << c << " at " << i;
                    last = digit ? last + 1 : 0;
                    all = all && digit;
                    value = value * 10 + uint32_t(bytes[i] - '0');
                }
                EXPECT_EQ(vn::last_digits(w), last) << c;
                EXPECT_EQ(vn::eight_digits(w), all) << c;
                if (all) EXPECT_EQ(vn::eight_digits_value(w), value);
            }
        }
    }
}

// The reader of right-justified integer fields agrees with the general
// plain reader wherever it answers, and answers for every field of its
// shape; both read nothing outside the field.
TEST(PlainField, RightJustifiedIntegersReadAsEveryPlainField) {
    std::mt19937 random(5);
    for (int n = 0; n < 200000; ++n) {
        const size_t w = 8 + random() % 9;
        const size_t digits = random() % (w + 1);
        std::string f(w - digits, ' ');
        for (size_t i = 0; i < digits; ++i) f += char('0' + random() % 10);
        const bool signed_field = digits < w && random() % 2;
        if (signed_field) f[w - digits - 1] = "+-"[random() % 2];
        const bool shaped = random() % 4 != 0;
        if (!shaped) f[random() % w] = " +-.0E\r"[random() % 7];
        SCOPED_TRACE("[" + f + "]");
        // Exactly the field's bytes, so that a read outside it shows.
        std::vector<uint8_t> bytes(f.begin(), f.end());
        const uint8_t *p = bytes.data();
        vn::digit_value quick{}, general{};
        const bool answered = vn::right_justified_fields(int32_t(w)).read(p, quick);
        const bool plain = vn::plain_integer(p, p + w, false, general);
        if (shaped) EXPECT_TRUE(answered);
        if (!answered) continue;
        ASSERT_TRUE(plain);
        EXPECT_EQ(quick.magnitude, general.magnitude);
        EXPECT_EQ(quick.negative, general.negative);
        EXPECT_FALSE(quick.overflow);
    }
}

// The value of a scanned field taken from the digit sum is the value of
// its text; as a real, its text reads as the nearest double, and a text
// without digits gives 22640.
TEST(DigitSum, ConversionsEqualThoseOfTheText) {
    const char *fields[] = {"  12345", "-9007199254740991", "9007199254740992", "9007199254740993",
                            "-0", "+", "   ", "1234567890123456789", "12345678901234567890",
                            "99999999999999999999", "18446744073709551617", "000000000000000000000123",
                            "1 2 3 4", "-00012"};
    for (bool through_record : {false, true}) for (bool bz : {false, true}) {
        for (const char *field : fields) {
            SCOPED_TRACE(std::string(field) + (bz ? " BZ" : " BN") + (through_record ? " record" : " window"));
            std::string record = field;
            ASSERT_EQ(vntest::start_internal_read(record), 0);
            vn::stmt.blank_zero = bz;
            vn_dec_scan s;
            _vn_init_dec_scan(&s);
            vn::digit_sum sum;
            const auto scan = [&](auto &in) {
                in.take();
                vn::scan_run(vn::stmt, in, uint8_t(record.size()), s, sum);
            };
            if (through_record) {
                vn::record_chars in{&vn::stmt};
                scan(in);
            } else {
                vn::read_field(vn::stmt, int32_t(record.size()), scan);
            }
            const vn::digit_value from_sum = vn::text_integer(s, sum);
            const vn::digit_value from_text = vn::digit_string_value(s.text);
            EXPECT_EQ(from_sum.magnitude, from_text.magnitude);
            EXPECT_EQ(from_sum.negative, from_text.negative);
            EXPECT_EQ(from_sum.overflow, from_text.overflow);
            ASSERT_EQ(vn::stmt.status, 0);
            const double real = *_vn_ascii_to_float(&s);
            const bool digits = vn::has_digits(s.text);
            EXPECT_EQ(vn::stmt.status, digits ? 0 : vn::st_bad_number);
            const double nearest = digits ? std::strtod(s.text, nullptr) : s.text[0] == '-' ? -0.0 : 0.0;
            EXPECT_EQ(std::memcmp(&real, &nearest, sizeof(double)), 0) << real << " " << nearest;
            vn::stmt.status = 0;
            vntest::end_read();
        }
    }
}

// A real text reads as the double nearest to the value of its first
// consumed + 1 digits (strtod, a correctly rounding reader, of those); an
// integer text gives the plain digit by digit steps, each digit added
// modulo 2^64 with overflow noted.
double nearest_real(const std::string &text, int16_t consumed) {
    std::string counted;
    int32_t digits = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9' && digits++ > consumed) break;
        counted += c;
    }
    return std::strtod(counted.c_str(), nullptr);
}

TEST(Conversions, RealsAreTheNearestAndIntegersThePlainSteps) {
    std::mt19937 random(31);
    for (int n = 0; n < 20000; ++n) {
        std::string text = random() % 3 == 0 ? "-" : random() % 2 ? "+" : "";
        const size_t digits = 1 + random() % 30;
        // Around 2^53 most of the time: where the integer steps hand over.
        const std::string around = random() % 2 ? "9007199254740" : "4503599627370";
        for (size_t i = 0; i < digits; ++i)
            text += i < around.size() && random() % 4 ? around[i] : char('0' + random() % 10);
        if (random() % 4 == 0) text.insert(text.size() - random() % std::min<size_t>(digits, 18), ".");
        if (text.size() > 30) text.resize(30);
        SCOPED_TRACE(text);
        vn_dec_scan s{};
        std::memcpy(s.text, text.c_str(), text.size() + 1);
        s.stored = int16_t(text.size());
        s.consumed = int16_t(random() % 4 == 0 ? random() % 32 : text.size());
        vn::stmt.status = 0;
        const double v = *_vn_ascii_to_float(&s);
        const double nearest = nearest_real(text, s.consumed);
        EXPECT_EQ(std::memcmp(&v, &nearest, sizeof v), 0) << v << " " << nearest;

        if (text.find('.') != std::string::npos) continue;
        uint64_t m = 0;
        bool overflow = false;
        for (size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0; i < text.size(); ++i) {
            const uint64_t d = uint64_t(text[i] - '0');
            if (m > (UINT64_MAX - d) / 10) overflow = true;
            m = m * 10 + d;
        }
        const vn::digit_value got = vn::digit_string_value(text.c_str());
        EXPECT_EQ(got.magnitude, m);
        EXPECT_EQ(got.overflow, overflow);
        EXPECT_EQ(got.negative, text[0] == '-');
    }
}

} // namespace
