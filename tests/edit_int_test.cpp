// I, L, Z, B and O field editors, the digit strings under them, and the A
// field layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "core/status.h"
#include "edit/edit_int.h"
#include "edit/edit_run.h"

namespace {

using vn::item_type;
using bytes = std::vector<uint8_t>;
using editor = decltype(&vn::edit_i);

// The little-endian bytes of v in `size` bytes, as memory holds the item.
bytes le(int64_t v, int size) {
    bytes b(size);
    // Shifting the unsigned value keeps the two's complement bits, and bits above the size are
    // dropped: le(65535, 2) is FF FF, which an INTEGER*2 reads back as -1.
    for (int i = 0; i < size; ++i) b[i] = uint8_t(uint64_t(v) >> (8 * i));
    return b;
}
bytes i1(int64_t v) { return le(v, 1); }
bytes i2(int64_t v) { return le(v, 2); }
bytes i4(int64_t v) { return le(v, 4); }
bytes i8(int64_t v) { return le(v, 8); }

// One editor call with its expected outcome. type and value are independent, so a row can pair a
// type with bytes of another kind to test a refusal. w and m are plain ints here and are narrowed
// to the descriptor's fields in the test.
struct field_case {
    // The four editors share one signature, so one pointer type covers them all.
    editor edit;
    uint8_t code;
    int w;
    int m;
    item_type type;
    bytes value;
    bool plus_sign;
    bool no_blanks;
    // Stays empty in the rows that expect a failure status: a refused field has length 0.
    std::string expected;
    int32_t status;
};

const item_type int1 = item_type::int1, int2 = item_type::int2, int4 = item_type::int4,
                int8 = item_type::int8, log1 = item_type::log1, log4 = item_type::log4,
                real4 = item_type::real4, real8 = item_type::real8, chr = item_type::character;

constexpr auto I = vn::edit_i;
constexpr auto L = vn::edit_l;
constexpr auto Z6 = vn::edit_z_all;
constexpr auto BOZ = vn::edit_boz;

// Zeros up to m come before the sign, and both must fit in w: -5 under I2.2 needs "-05", so it
// gives "**". A zero under m = 0 has no digits and no sign, even with plus_sign. L looks at the
// lowest byte alone: 256 is 00 01 00 00 and gives F. Z with code 6 prints two digits per byte and
// keeps the rightmost when w is short (255 under w = 4 is 00FF), while code 28 fills a short field
// with asterisks.
const std::vector<field_case> field_cases = {
    // I
    {I, 7, 3, 1, int4, i4(-123), false, false, "***", 0},
    {I, 7, 4, 1, int4, i4(-123), false, false, "-123", 0},
    {I, 7, 4, 1, int4, i4(123), true, false, "+123", 0},
    {I, 7, 4, 1, int4, i4(123), false, false, " 123", 0},
    {I, 7, 3, 1, int4, i4(123), true, false, "***", 0},
    {I, 7, 5, 3, int4, i4(7), false, false, "  007", 0},
    {I, 7, 5, 3, int4, i4(-7), false, false, " -007", 0},
    {I, 7, 3, 0, int4, i4(0), true, false, "   ", 0},
    {I, 7, 3, 0, int4, i4(5), false, false, "  5", 0},
    {I, 7, 3, 1, int4, i4(0), true, false, " +0", 0},
    {I, 7, 1, 1, int4, i4(0), false, false, "0", 0},
    {I, 7, 2, 2, int4, i4(-5), false, false, "**", 0},
    {I, 7, 11, 1, int4, i4(INT32_MIN), false, false, "-2147483648", 0},
    {I, 7, 10, 1, int4, i4(INT32_MIN), false, false, "**********", 0},
    {I, 7, 12, 1, int4, i4(INT32_MAX), true, false, " +2147483647", 0},
    {I, 7, 4, 1, int1, i1(-1), false, false, "  -1", 0},
    {I, 7, 4, 1, int1, i1(-128), false, false, "-128", 0},
    {I, 7, 5, 1, int1, i1(127), false, false, "  127", 0},
    {I, 7, 7, 1, int2, i2(-32768), false, false, " -32768", 0},
    {I, 7, 7, 1, int2, i2(65535), false, false, "     -1", 0},
    {I, 7, 21, 1, int8, i8(INT64_MIN), false, false, " -9223372036854775808", 0},
    {I, 7, 20, 1, int8, i8(INT64_MAX), false, false, " 9223372036854775807", 0},
    {I, 7, 19, 1, int8, i8(INT64_MIN), false, false, std::string(19, '*'), 0},
    {I, 7, 21, 1, int8, i8(-1), false, false, std::string(19, ' ') + "-1", 0},
    {I, 7, 12, 12, int8, i8(4294967296), false, false, "004294967296", 0},
    {I, 7, 0, 1, int4, i4(5), false, false, "", 0},
    {I, 7, 0, 0, int4, i4(0), false, false, "", 0},
    {I, 7, 255, 255, int4, i4(1), false, false, std::string(254, '0') + "1", 0},
    {I, 7, 255, 1, int4, i4(-1), false, false, std::string(253, ' ') + "-1", 0},
    {I, 7, 5, 1, int4, i4(42), false, true, "42", 0},
    {I, 7, 5, 3, int4, i4(-7), false, true, "-007", 0},
    {I, 7, 3, 0, int4, i4(0), false, true, "", 0},
    {I, 7, 1, 1, int4, i4(-5), false, true, "*", 0},
    {I, 7, 5, 256, int4, i4(1), false, false, "", vn::st_edit_min_digits},
    {I, 7, 5, 1, real4, i4(0x3F800000), false, false, "", vn::st_edit_type},
    {I, 7, 5, 1, log4, i4(1), false, false, "", vn::st_edit_type},
    {I, 7, 5, 1, chr, i4(1), false, false, "", vn::st_edit_type},
    {I, 7, 5, 1, item_type::none, i4(1), false, false, "", vn::st_edit_type},
    {I, 7, 256, 1, int4, i4(1), false, false, "", vn::st_fmt_syntax},  // past any one-byte w
    // L
    {L, 8, 1, 0, log4, i4(256), false, false, "F", 0},
    {L, 8, 1, 0, log4, i4(0x01000000), false, false, "F", 0},
    {L, 8, 3, 0, log4, i4(1), false, false, "  T", 0},
    {L, 8, 2, 0, log1, i1(0), false, false, " F", 0},
    {L, 8, 2, 0, log1, i1(0x80), true, false, " T", 0},
    {L, 8, 0, 0, log1, i1(1), false, false, "T", 0},
    {L, 8, 3, 0, log4, i4(1), false, true, "T", 0},
    {L, 8, 2, 0, int4, i4(1), false, false, "", vn::st_edit_type},
    {L, 8, 2, 0, chr, i1('T'), false, false, "", vn::st_edit_type},
    // Z with every digit (code 6)
    {Z6, 6, 4, 0, int1, i1(-1), false, false, "  FF", 0},
    {Z6, 6, 4, 0, int4, i4(255), false, false, "00FF", 0},
    {Z6, 6, 8, 0, int4, i4(0x12AB34CD), false, false, "12AB34CD", 0},
    {Z6, 6, 10, 0, int4, i4(0x12AB34CD), false, false, "  12AB34CD", 0},
    {Z6, 6, 10, 0, int4, i4(0x12AB34CD), false, true, "12AB34CD", 0},
    {Z6, 6, 16, 0, int8, i8(0x0123456789ABCDEF), false, false, "0123456789ABCDEF", 0},
    {Z6, 6, 8, 0, real4, i4(0x3F800000), false, false, "3F800000", 0},
    {Z6, 6, 2, 0, log4, i4(0x100), false, false, "00", 0},
    {Z6, 6, 0, 0, int4, i4(255), false, false, "", 0},
    {Z6, 6, 8, 0, chr, i4(0), false, false, "", vn::st_edit_type},
    // Z, B, O (codes 28, 29, 9)
    {BOZ, 28, 4, 1, int1, i1(-1), false, false, "  FF", 0},
    {BOZ, 29, 8, 1, int1, i1(-1), false, false, "11111111", 0},
    {BOZ, 9, 3, 1, int1, i1(-1), false, false, "377", 0},
    {BOZ, 9, 6, 1, int2, i2(-1), false, false, "177777", 0},
    {BOZ, 9, 11, 1, int4, i4(-1), false, false, "37777777777", 0},
    {BOZ, 9, 22, 1, int8, i8(-1), false, false, "1777777777777777777777", 0},
    {BOZ, 9, 4, 1, int4, i4(8), false, false, "  10", 0},
    {BOZ, 28, 6, 4, int4, i4(0), false, false, "  0000", 0},
    {BOZ, 28, 6, 7, int4, i4(0), false, false, "******", 0},
    {BOZ, 28, 4, 0, int4, i4(0), false, false, "    ", 0},
    {BOZ, 28, 4, 0, int4, i4(0), false, true, "", 0},
    {BOZ, 28, 6, 4, int4, i4(0), false, true, "0000", 0},
    {BOZ, 28, 3, 1, int4, i4(0xABC), false, false, "ABC", 0},
    {BOZ, 28, 2, 1, int4, i4(0xABC), false, false, "**", 0},
    {BOZ, 28, 16, 1, real8, i8(0x3FF0000000000000), false, false, "3FF0000000000000", 0},
    {BOZ, 29, 2, 1, int4, i4(5), false, false, "**", 0},
    {BOZ, 29, 16, 10, int2, i2(5), false, false, "      0000000101", 0},
    {BOZ, 29, 3, 1, log1, i1(1), false, false, "  1", 0},
    {BOZ, 29, 0, 0, int4, i4(5), false, false, "", 0},
    {BOZ, 9, 0, 0, int4, i4(0), false, false, "", 0},
    {BOZ, 28, 8, 1, chr, i4(0), false, false, "", vn::st_edit_type},
    {BOZ, 28, 2, 3, chr, i4(0), false, false, "**", 0},  // m over w is decided first
    {BOZ, 7, 4, 1, int4, i4(0), false, false, "", vn::st_fmt_syntax},
};

TEST(EditInt, WritesEachFieldOrStatus) {
    for (size_t i = 0; i < field_cases.size(); ++i) {
        const field_case &c = field_cases[i];
        SCOPED_TRACE("case " + std::to_string(i) + " expecting \"" + c.expected + "\"");
        // m travels in the descriptor's third field, digits, which the real editors use for d.
        const vn::fmt_descriptor d{c.code, uint16_t(c.w), int16_t(c.m), 0, 2, 0};
        // One character more than the longest field, so that there is still a guard character to
        // look at when a field has the full 255 columns.
        char field[vn::int_field_capacity + 1];
        std::memset(field, '#', sizeof field);
        const vn::edit_result r =
            c.edit(d, c.type, c.value.data(), c.plus_sign, c.no_blanks, field);
        EXPECT_EQ(r.status, c.status);
        // These two stop the test instead of only recording a failure, because the length is used
        // as a size and an index just below.
        ASSERT_GE(r.length, 0);
        ASSERT_LE(r.length, vn::int_field_capacity);
        EXPECT_EQ(std::string(field, r.length), c.expected);
        EXPECT_EQ(field[r.length], '#');  // nothing past the reported length
    }
}

// G on an integer item goes to the I editor with m = 1; the caller's
// descriptor keeps the d it was written with.
TEST(EditInt, GOnAnIntegerUsesIWithOneDigit) {
    const vn::fmt_descriptor g{5, 6, 0, 0, 2, 0};
    // The change is made to a copy. With digits left at 0 the zero would come out as six blanks
    // instead of five blanks and "0".
    vn::fmt_descriptor as_i = g;
    as_i.digits = 1;
    char field[vn::int_field_capacity];
    const bytes zero = i4(0);
    const vn::edit_result r = vn::edit_i(as_i, int4, zero.data(), false, false, field);
    EXPECT_EQ(std::string(field, r.length), "     0");
    EXPECT_EQ(g.digits, 0);
}

// Iw.m as its rules lay it out: the magnitude's digits (none for 0 under
// m = 0), zeros in front up to m, the sign, blanks in front up to w; w
// asterisks when that does not fit.
std::string i_field(int64_t v, int w, int m, bool plus_sign, bool no_blanks) {
    // Negating in unsigned arithmetic also works for INT64_MIN, whose magnitude 2^63 doesn't fit
    // in int64_t.
    const uint64_t magnitude = v < 0 ? 0 - uint64_t(v) : uint64_t(v);
    std::string body = m == 0 && v == 0 ? "" : std::to_string(magnitude);
    // The zeros must go in before the sign so that the sign ends up in front of them: -7 under
    // I5.3 goes from "7" to "007", "-007" and " -007".
    if (int(body.size()) < m) body.insert(0, size_t(m) - body.size(), '0');
    // An empty body gets no sign, so zero under m = 0 stays blank even with plus_sign.
    if (!body.empty() && (v < 0 || plus_sign)) body.insert(0, 1, v < 0 ? '-' : '+');
    // This has to come before the blanks are counted: size_t(w) - body.size() would wrap around
    // for a body longer than w. The asterisks are written under no_blanks as well, since they
    // aren't blank fill.
    if (int(body.size()) > w) return std::string(size_t(w > 0 ? w : 0), '*');
    return (no_blanks ? "" : std::string(size_t(w) - body.size(), ' ')) + body;
}

// Every digit count and sign of each integer size, at the widths and
// minimum digit counts around the field's 8-column words and past 24
// columns, against the rules above; nothing is written past the field.
TEST(EditInt, IFieldsOfEveryLengthFollowTheirLayout) {
    std::vector<int64_t> values = {0, INT64_MIN, INT64_MAX, INT64_MIN + 1, 4294967295, 4294967296,
                                   -4294967296, 99999999, 100000000, 1844674407370955161};
    // Adds the values on both sides of each power of ten, where the number of digits changes, and
    // 7 * p inside the decade. The largest p is 10^18, and 7 * 10^18 still fits in int64_t.
    for (int64_t p = 1;; p *= 10) {
        for (int64_t v : {p - 1, p, p + 1, 7 * p}) {
            values.push_back(v);
            values.push_back(-v);
        }
        // Leaves before p *= 10 could overflow: 10^17 is still below INT64_MAX / 10, about 9.2 *
        // 10^17, while 10^18 is above it.
        if (p > INT64_MAX / 10) break;
    }
    const item_type types[] = {int1, int2, int4, int8};
    const int widths[] = {0, 1, 2, 3, 5, 7, 8, 9, 10, 11, 12, 15, 16, 17, 20, 21,
                          22, 23, 24, 25, 26, 31, 32, 40, 64, 255};
    const int digit_counts[] = {0, 1, 2, 5, 9, 10, 11, 19, 20, 21, 22, 23, 24, 25, 30, 255};
    int failures = 0;
    for (item_type type : types) {
        const int size = type == int1 ? 1 : type == int2 ? 2 : type == int4 ? 4 : 8;
        for (int64_t raw : values) {
            const bytes element = le(raw, size);
            // Moves the item's top bit to bit 63, and the shift back down then copies it as the
            // sign. For raw 65535 in 2 bytes the shift is 48 and v becomes -1.
            const int shift = 64 - 8 * size;
            const int64_t v = int64_t(uint64_t(raw) << shift) >> shift;  // as the item holds it
            for (int w : widths)
                for (int m : digit_counts)
                    for (int flags = 0; flags < 4; ++flags) {
                        // Counting flags from 0 to 3 goes through the four combinations of the two
                        // switches.
                        const bool plus_sign = flags & 1, no_blanks = flags & 2;
                        const vn::fmt_descriptor d{7, uint16_t(w), int16_t(m), 0, 2, 0};
                        char field[vn::int_field_capacity + 1];
                        std::memset(field, '#', sizeof field);
                        const vn::edit_result r =
                            vn::edit_i(d, type, element.data(), plus_sign, no_blanks, field);
                        const std::string expected = i_field(v, w, m, plus_sign, no_blanks);
                        // The order matters: a negative length has to be caught before it is
                        // converted to size_t or used as an index. The last term checks the
                        // character right after the field.
                        const bool ok = r.status == 0 && r.length >= 0 &&
                                        std::string(field, size_t(r.length)) == expected &&
                                        field[r.length] == '#';
                        // failures goes up for every bad field, but only the first five are
                        // described, so that one fault doesn't flood the log over the many
                        // combinations.
                        if (!ok && ++failures <= 5)
                            ADD_FAILURE() << "value " << v << " size " << size << " I" << w << "." << m
                                          << (plus_sign ? " SP" : "") << (no_blanks ? " no blanks" : "")
                                          << ": \"" << std::string(field, size_t(std::max(r.length, 0)))
                                          << "\" expected \"" << expected << "\"";
                    }
        }
    }
    EXPECT_EQ(failures, 0);
}

// A run of elements under one descriptor gives the fields of its elements
// one after another, whatever path the run takes (the narrow one for items
// of at most 32 bits in fields of at most 16 columns, or field by field).
TEST(EditInt, IRunsGiveTheFieldsOfTheirElementsInTurn) {
    // Values too wide for a smaller type are cut to its low bytes on both sides of the comparison:
    // 4294967296 is 0 as an INTEGER*4. This way one list serves all four sizes.
    const int64_t values[] = {0, 7, -7, 99, -100, 12345678, -123456789, 2147483647, -2147483647 - 1,
                              4294967296, -99999999999, INT64_MIN, INT64_MAX, 1, -1, 100000000,
                              // each side of every power of ten a 32-bit value reaches
                              9, 10, -999, 1000, 9999, -10000, 99999, 100000, -999999, 1000000, 9999999,
                              -10000000, 99999999, -999999999, 1000000000, 32767, -32768, 127, -128};
    constexpr size_t count = sizeof values / sizeof values[0];
    const item_type types[] = {int1, int2, int4, int8};
    const int widths[] = {0, 1, 2, 5, 7, 8, 9, 12, 15, 16, 17, 23, 24, 25, 40};
    const int digit_counts[] = {0, 1, 3, 8, 12, 16, 17, 30};
    // Being larger than the widest item (8 bytes) and odd, it leaves gaps between elements and
    // puts most of them at unaligned addresses.
    constexpr uint32_t stride = 11;  // elements need not lie side by side
    int failures = 0;
    for (item_type type : types) {
        const int size = type == int1 ? 1 : type == int2 ? 2 : type == int4 ? 4 : 8;
        // The gaps hold 0xA5, so a run that steps by the item size instead of the stride, or reads
        // past an element, picks up wrong digits.
        bytes elements(count * stride, 0xA5);
        for (size_t i = 0; i < count; ++i) {
            const bytes b = le(values[i], size);
            std::copy(b.begin(), b.end(), elements.begin() + i * stride);
        }
        for (int w : widths)
            for (int m : digit_counts)
                for (int flags = 0; flags < 4; ++flags) {
                    const bool plus_sign = flags & 1, no_blanks = flags & 2;
                    // The expected output is the plain concatenation of single fields from
                    // i_field, so the run is measured against the layout rules and not against
                    // edit_i. Under no_blanks the fields differ in length, and each must start
                    // where the one before it ended.
                    std::string expected;
                    for (int64_t raw : values) {
                        const int shift = 64 - 8 * size;
                        expected += i_field(int64_t(uint64_t(raw) << shift) >> shift, w, m, plus_sign, no_blanks);
                    }
                    const vn::fmt_descriptor d{7, uint16_t(w), int16_t(m), 0, 2, 0};
                    // Sized from the expected text plus one guard character, because the total
                    // length depends on w and on the switches. At w = 0 only the guard is left.
                    std::vector<char> out(expected.size() + 1, '#');
                    const vn::element_run run{elements.data(), stride, uint32_t(count)};
                    const vn::edit_result r = vn::edit_i_run(d, type, run, plus_sign, no_blanks, out.data());
                    // The strings are equal only if the lengths are too, so the guard at
                    // expected.size() is then the character right after the output. std::max keeps
                    // a negative length from becoming a huge size.
                    const bool ok = r.status == 0 && std::string(out.data(), size_t(std::max(r.length, 0))) ==
                                                         expected && out[expected.size()] == '#';
                    if (!ok && ++failures <= 5)
                        ADD_FAILURE() << "size " << size << " I" << w << "." << m << (plus_sign ? " SP" : "")
                                      << (no_blanks ? " no blanks" : "") << ": \""
                                      << std::string(out.data(), size_t(std::max(r.length, 0))) << "\" expected \""
                                      << expected << "\"";
                }
    }
    EXPECT_EQ(failures, 0);
}

// A fault stops the run: the fields before it stay, and its status comes back.
TEST(EditInt, IRunStopsAtAFaultWithTheFieldsBeforeIt) {
    // A single element, so the fault comes with the first field and the length reported is 0.
    const bytes elements = i4(5);
    const vn::element_run run{elements.data(), 4, 1};
    char out[8];
    // m = 256 is one above the largest value accepted; 255 is still laid out in the tables above.
    const vn::edit_result r = vn::edit_i_run({7, 5, 256, 0, 2, 0}, int4, run, false, false, out);
    EXPECT_EQ(r.length, 0);
    EXPECT_EQ(r.status, vn::st_edit_min_digits);
    // The buffer holds 4 bytes and a REAL*8 has 8, so the type has to be refused before the
    // element is read.
    const vn::edit_result t = vn::edit_i_run({7, 5, 1, 0, 2, 0}, item_type::real8, run, false, false, out);
    EXPECT_EQ(t.status, vn::st_edit_type);
}

TEST(EditInt, RadixDigitsOfTheWidestItem) {
    uint8_t twelve[12];
    std::memset(twelve, 0xFF, sizeof twelve);
    // The last byte is the most significant one. Its upper four bits are clear, so the value is 4
    // zero bits followed by 92 ones.
    twelve[11] = 0x0F;
    char digits[vn::radix_digit_capacity];
    // A count that can't be a result shows whether the call sets it.
    int32_t count = -1;
    ASSERT_EQ(vn::radix_digits(twelve, 12, vn::radix::binary, digits, count), 0);
    // Leading zeros are kept, so the count follows from the item's size and not from its value: 12
    // bytes are 96 binary, 24 hexadecimal or 32 octal digits.
    EXPECT_EQ(count, 96);
    EXPECT_EQ(std::string(digits, count), std::string(4, '0') + std::string(92, '1'));
    ASSERT_EQ(vn::radix_digits(twelve, 12, vn::radix::hexadecimal, digits, count), 0);
    EXPECT_EQ(std::string(digits, count), "0F" + std::string(22, 'F'));
    ASSERT_EQ(vn::radix_digits(twelve, 12, vn::radix::octal, digits, count), 0);
    EXPECT_EQ(count, 32);
    // From the top the bits read 000 011 111 and so on, which gives 0, 3 and then 29 sevens.
    EXPECT_EQ(std::string(digits, count), "037" + std::string(29, '7'));
}

TEST(EditInt, RadixDigitsRefuseItemsOverTwelveBytes) {
    // The smallest size that is refused. Its value is zero, so the refusal depends on the size
    // alone, not on how many digits are significant.
    uint8_t thirteen[13] = {};
    char digits[vn::radix_digit_capacity];
    std::memset(digits, '#', sizeof digits);
    int32_t count = -1;
    EXPECT_EQ(vn::radix_digits(thirteen, 13, vn::radix::binary, digits, count),
              vn::st_edit_digit_buffer);
    // A refusal still sets the count, from -1 to 0, and leaves the digit buffer as it was.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(digits[0], '#');
}

TEST(EditInt, OctalGroupsStartAtTheLeastSignificantBit) {
    char digits[vn::radix_digit_capacity];
    int32_t count;
    // 16 bits make five groups of three and one bit left over, which becomes the leading digit 1.
    // Grouping from the top would start with 100 and give 400001 instead.
    const bytes v = i2(0x8001);  // 1 000 000 000 000 001
    ASSERT_EQ(vn::radix_digits(v.data(), 2, vn::radix::octal, digits, count), 0);
    EXPECT_EQ(std::string(digits, count), "100001");
}

// For a width above 0, blanks and chars add up to the width. For width 0 the field is as long as
// the element and has no blanks.
struct layout_case {
    uint16_t width;
    int32_t length;
    int32_t blanks;
    int32_t chars;
};

TEST(EditInt, CharacterFieldLayout) {
    // A short field keeps the leading characters, and a wide one puts the blanks in front. The
    // last row needs the width to stay unsigned: 40000 read as a signed 16-bit number would be
    // -25536, not the 39995 blanks plus 5 characters expected.
    const layout_case cases[] = {
        {3, 5, 0, 3},     // A3 of abcde: abc
        {7, 5, 2, 5},     // A7: two blanks, abcde
        {0, 5, 0, 5},     // A: the element's length
        {5, 5, 0, 5},
        {4, 0, 4, 0},
        {4, -3, 4, 0},    // a negative length counts as 0
        {0, 0, 0, 0},
        {40000, 5, 39995, 5},  // a two-byte width from a compiled program
    };
    for (const layout_case &c : cases) {
        const vn::char_layout l = vn::char_field_layout(c.width, c.length);
        EXPECT_EQ(l.blanks, c.blanks) << c.width << " " << c.length;
        EXPECT_EQ(l.chars, c.chars) << c.width << " " << c.length;
    }
}

} // namespace
