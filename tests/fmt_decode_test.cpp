// Decoding compiled format items: operands and repeat counts, the fields a
// code keeps, undefined codes, m or d over w, and reads bounded by the caller.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/status.h"
#include "format/fmt_decode.h"
#include "vunowiod/format.h"

namespace {

using bytes = std::vector<uint8_t>;
using vn::fmt_descriptor;
using vn::fmt_item;

// A descriptor whose every field holds a value no item writes.
constexpr fmt_descriptor sentinel{.code = 99, .width = 7777, .digits = -77, .exp_letter = 'X',
                                  .exp_digits = -7, .scale = -99};

// Result of one decode call: the status, the descriptor after decoding into the sentinel, and the
// item. item.text points into the input that was decoded, so after decode() returns only its
// length may be used.
struct decoded {
    int32_t status;
    fmt_descriptor d;
    fmt_item item;
};

// Decodes from a copy of exactly `avail` bytes, so a read past them is a
// sanitizer error, not a silent success.
decoded decode(const bytes &in, uint32_t avail) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[avail ? avail : 1]);
    // avail must not exceed in.size(), or the copy would run off the end of the vector. A smaller
    // avail cuts the item short, which is how the truncation test drives it.
    std::copy(in.begin(), in.begin() + avail, copy.get());
    // The descriptor starts as the sentinel so that a field the decoder left alone can be told
    // from one it wrote. The item starts zeroed, which is why cases without an operand expect 0.
    decoded r{0, sentinel, {}};
    r.status = vn::decode_fmt_item(copy.get(), avail, r.d, r.item);
    return r;
}

decoded decode(const bytes &in) { return decode(in, uint32_t(in.size())); }

// One complete item and what it must decode to. code is the value without the repeat bit, and
// count is 1 when the item carries no repeat count.
struct item_case {
    bytes in;
    uint8_t code;
    uint16_t count;
    fmt_descriptor d;  // expected record after decoding into the sentinel
    int32_t operand;
};

// The defaults are the sentinel's values, so a case names only the fields its code writes: with(6,
// 4) expects every field after the width unchanged. Arguments are positional, so the P cases must
// repeat the sentinel values to reach scale.
fmt_descriptor with(uint8_t code, int w = 7777, int dig = -77, uint8_t letter = 'X', int e = -7,
                    int scale = -99) {
    return {code, uint16_t(w), int16_t(dig), letter, int16_t(e), int16_t(scale)};
}

// Adding 128 to the code marks a repeat count, so 135 is code 7. A nonzero byte after it is the
// count itself; a 0 announces two more bytes, high byte first: 135, 0, 1, 44 gives 1 * 256 + 44 =
// 300. A and T operands are also high byte first, while P and X operands are one signed byte, so
// 251 is -5. An exponent letter of 0 ends the item without a digits byte and sets exp_digits to 2.
const std::vector<item_case> item_cases = {
    {{0}, 0, 1, with(0), 0},
    {{1, 0, 0}, 1, 1, with(1, 0), 0},
    {{1, 0x7F, 0xFF}, 1, 1, with(1, 32767), 0},
    {{1, 0xFF, 0xFF}, 1, 1, with(1, 65535), 0},
    {{2, 10, 3, 'D', 3}, 2, 1, with(2, 10, 3, 'D', 3), 0},
    {{3, 12, 4, 0}, 3, 1, with(3, 12, 4, 0, 2), 0},
    {{3, 12, 4, 'E', 3}, 3, 1, with(3, 12, 4, 'E', 3), 0},
    {{3, 12, 4, 'e', 3}, 3, 1, with(3, 12, 4, 'e', 3), 0},
    {{3, 5, 6, 0}, 3, 1, with(3, 5, 6, 0, 2), 0},  // d over w is the editor's business
    {{4, 8, 2}, 4, 1, with(4, 8, 2), 0},
    {{5, 15, 6, 'E', 2}, 5, 1, with(5, 15, 6, 'E', 2), 0},
    {{6, 4}, 6, 1, with(6, 4), 0},
    {{7, 5, 1}, 7, 1, with(7, 5, 1), 0},
    {{7, 3, 3}, 7, 1, with(7, 3, 3), 0},
    {{8, 0}, 8, 1, with(8, 0), 0},
    {{9, 11, 1}, 9, 1, with(9, 11, 1), 0},
    {{10, 0xFE}, 10, 1, with(10, 7777, -77, 'X', -7, -2), -2},
    {{10, 127}, 10, 1, with(10, 7777, -77, 'X', -7, 127), 127},
    {{11, 0, 10}, 11, 1, with(11), 10},
    {{11, 0xFF, 0xFB}, 11, 1, with(11), 65531},
    {{13}, 13, 1, with(13), 0},
    {{14}, 14, 1, with(14), 0},
    {{15}, 15, 1, with(15), 0},
    {{16}, 16, 1, with(16), 0},
    {{17, 251}, 17, 1, with(17), -5},
    {{17, 127}, 17, 1, with(17), 127},
    {{20}, 20, 1, with(20), 0},
    {{21}, 21, 1, with(21), 0},
    {{22}, 22, 1, with(22), 0},
    {{23}, 23, 1, with(23), 0},
    {{25}, 25, 1, with(25), 0},
    {{26}, 26, 1, with(26), 0},
    {{27}, 27, 1, with(27), 0},
    {{28, 8, 0}, 28, 1, with(28, 8, 0), 0},
    {{29, 2, 1}, 29, 1, with(29, 2, 1), 0},
    {{30, 10, 3, 0}, 30, 1, with(30, 10, 3, 0, 2), 0},
    {{31, 10, 3, 'E', 1}, 31, 1, with(31, 10, 3, 'E', 1), 0},
    // repeat counts, both forms
    {{135, 3, 2, 1}, 7, 3, with(7, 2, 1), 0},
    {{135, 255, 2, 1}, 7, 255, with(7, 2, 1), 0},
    {{135, 0, 1, 44, 2, 1}, 7, 300, with(7, 2, 1), 0},
    {{135, 0, 0, 1, 2, 1}, 7, 1, with(7, 2, 1), 0},
    {{135, 0, 0xFF, 0xFF, 2, 1}, 7, 65535, with(7, 2, 1), 0},
    {{143, 2}, 15, 2, with(15), 0},
    {{141, 0, 1, 0}, 13, 256, with(13), 0},
    {{131, 4, 12, 4, 'D', 3}, 3, 4, with(3, 12, 4, 'D', 3), 0},
    {{129, 2, 0, 10}, 1, 2, with(1, 10), 0},
};

TEST(FmtDecode, DecodesEveryCodeAndCountForm) {
    for (const auto &c : item_cases) {
        SCOPED_TRACE(::testing::PrintToString(c.in));
        const decoded r = decode(c.in);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.item.code, c.code);
        EXPECT_EQ(r.item.count, c.count);
        // Each input holds exactly one item, so the size must cover the code, any count bytes and
        // all operands: six for 135, 0, 1, 44, 2, 1.
        EXPECT_EQ(r.item.size, c.in.size());
        EXPECT_EQ(r.item.operand, c.operand);
        EXPECT_EQ(r.d.code, c.d.code);
        EXPECT_EQ(r.d.width, c.d.width);
        EXPECT_EQ(r.d.digits, c.d.digits);
        EXPECT_EQ(r.d.exp_letter, c.d.exp_letter);
        EXPECT_EQ(r.d.exp_digits, c.d.exp_digits);
        EXPECT_EQ(r.d.scale, c.d.scale);
    }
}

TEST(FmtDecode, LiteralTextIsReadInPlace) {
    // Code 12 is followed by a length byte and that many characters. The 16 is the next item, so
    // the size must come out as 1 + 1 + 3 = 5.
    const uint8_t in[] = {12, 3, 'a', 'b', 'c', 16};
    fmt_descriptor d = sentinel;
    fmt_item item;
    ASSERT_EQ(vn::decode_fmt_item(in, sizeof in, d, item), 0);
    // Equal pointers show that the text is not copied; it stays valid only as long as the compiled
    // format does. That is why this part decodes from a local array instead of going through
    // decode().
    EXPECT_EQ(item.text, in + 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(item.text), item.text_length), "abc");
    EXPECT_EQ(item.size, 5u);
    // The copy made by decode() is gone by now, so only the length and size are examined, not the
    // text pointer.
    const decoded empty = decode({12, 0});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.item.text_length, 0);
    EXPECT_EQ(empty.item.size, 2u);
}

TEST(FmtDecode, UndefinedCodesGive104AndLeaveTheRecord) {
    // The last three inputs set the repeat bit, with one-byte and two-byte counts, to show that a
    // well-formed count does not make an undefined code acceptable: 0x80 | 24, 0, 1, 0 is code 24
    // repeated 256 times.
    for (const bytes &in : std::vector<bytes>{{18}, {19}, {24}, {32}, {33}, {127}, {0x80 | 18, 2},
                                              {0xFF, 1}, {0x80 | 24, 0, 1, 0}}) {
        SCOPED_TRACE(::testing::PrintToString(in));
        const decoded r = decode(in);
        EXPECT_EQ(r.status, vn::st_fmt_syntax);
        EXPECT_EQ(r.d.code, sentinel.code);
        EXPECT_EQ(r.d.width, sentinel.width);
    }
}

// A count of 0 in the two-byte form is outside the layout.
TEST(FmtDecode, CountOfZeroGives104) {
    // The first 0 only selects the two-byte form; the count is the next two bytes, here 0. With 0,
    // 1 in their place the same item decodes with a count of 1.
    const decoded r = decode({135, 0, 0, 0, 2, 1});
    EXPECT_EQ(r.status, vn::st_fmt_syntax);
    EXPECT_EQ(r.d.code, sentinel.code);
}

TEST(FmtDecode, SecondOperandOverWidthGives108OnItsCodes) {
    for (uint8_t code : {4, 7, 9, 28, 29}) {
        SCOPED_TRACE(int(code));
        const decoded over = decode({code, 3, 4});
        EXPECT_EQ(over.status, vn::st_fmt_width);
        EXPECT_EQ(over.item.size, 3u);  // the scan could step past it
        // Unlike a 104, a 108 comes after the operands were stored, so the record holds the
        // offending pair and the item has a usable size.
        EXPECT_EQ(over.d.width, 3);
        EXPECT_EQ(over.d.digits, 4);
        EXPECT_EQ(decode({code, 4, 4}).status, 0);
        EXPECT_EQ(decode({code, 0, 0}).status, 0);
        // The comparison is strict and makes no exception for a width of 0: 0, 0 passes and 0, 1
        // fails.
        EXPECT_EQ(decode({code, 0, 1}).status, vn::st_fmt_width);
    }
    // The exponent codes do not compare d with w.
    for (uint8_t code : {2, 3, 5, 30, 31}) EXPECT_EQ(decode({code, 3, 4, 0}).status, 0);
}

TEST(FmtDecode, FieldsACodeDoesNotCarryKeepTheirValues) {
    // One record is carried through every decode below, so the order of the steps matters: each
    // expectation depends on what the earlier items left in it.
    fmt_descriptor d = sentinel;
    fmt_item item;
    const uint8_t e[] = {3, 12, 4, 'D', 3};
    ASSERT_EQ(vn::decode_fmt_item(e, sizeof e, d, item), 0);
    const uint8_t a[] = {1, 0, 20};  // A leaves d and the exponent
    ASSERT_EQ(vn::decode_fmt_item(a, sizeof a, d, item), 0);
    EXPECT_EQ(d.width, 20);
    EXPECT_EQ(d.digits, 4);
    EXPECT_EQ(d.exp_letter, 'D');
    const uint8_t f[] = {7, 6, 2};  // I leaves the exponent
    ASSERT_EQ(vn::decode_fmt_item(f, sizeof f, d, item), 0);
    EXPECT_EQ(d.digits, 2);
    EXPECT_EQ(d.exp_letter, 'D');
    EXPECT_EQ(d.exp_digits, 3);
    const uint8_t l[] = {8, 9};  // L sets w only
    ASSERT_EQ(vn::decode_fmt_item(l, sizeof l, d, item), 0);
    EXPECT_EQ(d.width, 9);
    EXPECT_EQ(d.digits, 2);
    const uint8_t p[] = {10, 3};  // P sets the scale only; it stays for later items
    ASSERT_EQ(vn::decode_fmt_item(p, sizeof p, d, item), 0);
    // Decoding the E item again shows that the scale outlives a data item. It also restores width
    // 12 and digits 4 over the 9 and 2 left by L and I, which the checks after the X item rely on.
    ASSERT_EQ(vn::decode_fmt_item(e, sizeof e, d, item), 0);
    EXPECT_EQ(d.scale, 3);
    const uint8_t x[] = {17, 5};  // positioning touches no data field
    ASSERT_EQ(vn::decode_fmt_item(x, sizeof x, d, item), 0);
    // The code is the one descriptor field a positioning item changes; its distance goes to
    // item.operand.
    EXPECT_EQ(d.code, 17);
    EXPECT_EQ(d.width, 12);
    EXPECT_EQ(d.digits, 4);
    EXPECT_EQ(d.scale, 3);
    // A letter of 0 is itself a stored value, so this differs from a code without exponent fields:
    // exp_letter becomes 0 and exp_digits goes from 3 to 2 instead of being kept.
    const uint8_t none[] = {3, 10, 2, 0};  // no letter: e back to 2
    ASSERT_EQ(vn::decode_fmt_item(none, sizeof none, d, item), 0);
    EXPECT_EQ(d.exp_letter, 0);
    EXPECT_EQ(d.exp_digits, 2);
}

// Every item cut short by the caller's bound is 104, reads nothing beyond
// the bound (the copies are exact) and leaves the record alone.
TEST(FmtDecode, TruncatedItemsGive104) {
    std::vector<bytes> items;
    for (const auto &c : item_cases) items.push_back(c.in);
    // The table has no literals, so one is added here; its cuts fall before the length byte and
    // inside the text as well.
    items.push_back({12, 4, 'I', 't', '\'', 's'});
    for (const bytes &in : items) {
        // Starts at 0, so an empty input must give 104 too, and stops one short of the full size,
        // where the item would be complete.
        for (uint32_t avail = 0; avail < in.size(); ++avail) {
            SCOPED_TRACE(::testing::PrintToString(in) + " avail " + std::to_string(avail));
            const decoded r = decode(in, avail);
            EXPECT_EQ(r.status, vn::st_fmt_syntax);
            EXPECT_EQ(r.d.code, sentinel.code);
            EXPECT_EQ(r.d.width, sentinel.width);
            EXPECT_EQ(r.d.scale, sentinel.scale);
        }
    }
}

// What the compiler writes, the decoder reads back item by item.
TEST(FmtDecode, WalksACompiledFormatToItsEnd) {
    const std::string text = "(1PE12.4E3,3(I2,1X),'ab',T5,300Z8.2,A)";
    uint8_t buf[64];
    ASSERT_EQ(_vn_fmtck(text.data(), uint32_t(text.size()), buf, sizeof buf), 0);
    struct step {
        uint8_t code;
        uint16_t count;
    };
    // The groups are not expanded: the 3 appears as the count on code 15 and the items inside are
    // listed once. Code 16 closes the group and also ends the format, so a caller has to track
    // nesting to tell them apart.
    const std::vector<step> expected = {{10, 1}, {3, 1},  {15, 3}, {7, 1},  {17, 1}, {16, 1},
                                        {12, 1}, {11, 1}, {28, 300}, {1, 1}, {16, 1}};
    fmt_descriptor d{};
    uint32_t at = 0;
    for (const step &s : expected) {
        fmt_item item;
        // The bound shrinks as the offset grows, so it always describes what is left of the
        // buffer.
        ASSERT_EQ(vn::decode_fmt_item(buf + at, sizeof buf - at, d, item), 0);
        EXPECT_EQ(item.code, s.code);
        EXPECT_EQ(item.count, s.count);
        // The decoder holds no position of its own. A wrong size would make the next decode start
        // in the middle of an item.
        at += item.size;
    }
    EXPECT_EQ(d.code, 16);
    EXPECT_EQ(d.scale, 1);
    EXPECT_EQ(d.width, 0);  // A without a width
    EXPECT_EQ(d.digits, 2); // kept from Z8.2
    // Sizes in order: 2 for 1P, 5 for E12.4E3, 2 for the group opening, 3 for I2, 2 for 1X, 1 for
    // its end, 4 for 'ab', 3 for T5, 6 for 300Z8.2, 3 for A and 1 for the final 16.
    EXPECT_EQ(at, 32u);
}

TEST(FmtDecode, OnlyCodeZeroBeforeTheEndIsAnEmptyFormat) {
    const uint8_t in[] = {0, 0, 0, 16};
    fmt_descriptor d = sentinel;
    uint32_t at = 0;
    // Each 0 is a complete one-byte item with status 0, not an end mark, so the walk has to
    // continue until it meets the 16. As 0 is not a data code, nothing before that end counts as
    // data.
    for (int i = 0; i < 3; ++i) {
        fmt_item item;
        ASSERT_EQ(vn::decode_fmt_item(in + at, sizeof in - at, d, item), 0);
        EXPECT_EQ(item.code, 0);
        EXPECT_FALSE(vn::fmt_is_data_code(item.code));
        at += item.size;
    }
    fmt_item item;
    ASSERT_EQ(vn::decode_fmt_item(in + at, sizeof in - at, d, item), 0);
    EXPECT_EQ(item.code, 16);
}

} // namespace
