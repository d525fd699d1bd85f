// Run-time format compiler: compiled bytes, every fault status, the
// capacity limit, and the statement status it leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/state.h"
#include "core/status.h"
#include "vunowiod/format.h"
#include "vunowiod/statement.h"

namespace {

using bytes = std::vector<uint8_t>;

// Fills the whole region before compiling, so it marks both the guards and the bytes of the buffer
// that were not written. No expected output contains this value.
constexpr uint8_t guard_byte = 0xA5;
constexpr size_t guard_size = 32;

// What one compilation left behind. out covers the full capacity, so bytes beyond the compiled
// format still read as guard_byte.
struct compiled {
    int32_t status;
    bytes out;      // the first `capacity` bytes of the buffer
    bool guards_intact;
};

// Compiles into a buffer of `capacity` bytes framed by guard regions.
compiled compile(const std::string &text, uint32_t capacity = 1024) {
    // The compiler is given the address 32 bytes in, so writes just before or just after the
    // buffer land in memory the test owns and can inspect. With a capacity of 0 the pointer is
    // still not null, which keeps that case distinct from the null buffer test.
    std::vector<uint8_t> region(capacity + 2 * guard_size, guard_byte);
    compiled c;
    c.status = _vn_fmtck(text.data(), uint32_t(text.size()), region.data() + guard_size, capacity);
    c.out.assign(region.begin() + guard_size, region.begin() + guard_size + capacity);
    c.guards_intact = true;
    // Checks both guards in one pass: index i for the front one and guard_size + capacity + i for
    // the one behind the buffer.
    for (size_t i = 0; i < guard_size; ++i)
        if (region[i] != guard_byte || region[guard_size + capacity + i] != guard_byte)
            c.guards_intact = false;
    return c;
}

// n must not exceed the capacity compiled with, since out holds no more than that.
bytes prefix(const compiled &c, size_t n) { return bytes(c.out.begin(), c.out.begin() + n); }

// A text that must compile with status 0, and its complete output including the closing 16. The
// outer parentheses add no opening byte, so () gives just 16.
struct bytes_case {
    std::string text;
    bytes expected;
};

// Blanks and NULs are skipped outside literals, even inside a number: I5 2 is I52. The NUL case
// passes its length because a plain C string would end there. I, O, Z and B without a second
// number get 1. Counts up to 255 take one byte after code + 128; larger ones take a 0 and two
// bytes, so 256 is 0, 1, 0. X has no repeat form: its count becomes the distance, and TL stores a
// negative one, 256 - 5 = 251. Exponent letters keep their case. A Hollerith count takes blanks,
// commas and parentheses as text.
const std::vector<bytes_case> bytes_cases = {
    {"(I5)", {7, 5, 1, 16}},
    {"( I 5 )", {7, 5, 1, 16}},
    {"  (I5)", {7, 5, 1, 16}},
    {std::string("(I\0 5)", 6), {7, 5, 1, 16}},
    {"(I5)not read", {7, 5, 1, 16}},
    {"(I5,)", {7, 5, 1, 16}},
    {"(i+5.3)", {7, 5, 3, 16}},
    {"(I5 2)", {7, 52, 1, 16}},
    {"(3(I2,1X))", {143, 3, 7, 2, 1, 17, 1, 16, 16}},
    {"(300I2)", {135, 0, 1, 44, 2, 1, 16}},
    {"(255I2)", {135, 255, 2, 1, 16}},
    {"(256I2)", {135, 0, 1, 0, 2, 1, 16}},
    {"(32767I2)", {135, 0, 127, 255, 2, 1, 16}},
    {"(+3I2)", {135, 3, 2, 1, 16}},
    {"(1I2)", {135, 1, 2, 1, 16}},
    {"(E12.4)", {3, 12, 4, 0, 16}},
    {"(E12.4E3)", {3, 12, 4, 'E', 3, 16}},
    {"(e12.4e3)", {3, 12, 4, 'e', 3, 16}},
    {"(1PE12.4E3)", {10, 1, 3, 12, 4, 'E', 3, 16}},
    {"(1pe12.4e3)", {10, 1, 3, 12, 4, 'e', 3, 16}},
    {"(D10.3D2,d9.2d1)", {2, 10, 3, 'D', 2, 2, 9, 2, 'd', 1, 16}},
    {"(EN10.3,ES10.3e2)", {30, 10, 3, 0, 31, 10, 3, 'e', 2, 16}},
    {"(E N10.3)", {30, 10, 3, 0, 16}},
    {"(G10.3,G10.3E4)", {5, 10, 3, 0, 5, 10, 3, 'E', 4, 16}},
    {"(F8.2,F5.6)", {4, 8, 2, 4, 5, 6, 16}},
    {"(0PF8.2)", {10, 0, 4, 8, 2, 16}},
    {"(-1P,F5.1)", {10, 255, 4, 5, 1, 16}},
    {"(127P,-127P)", {10, 127, 10, 129, 16}},
    {"(A,A300,2A10,A32767)", {1, 0, 0, 1, 1, 44, 129, 2, 0, 10, 1, 127, 255, 16}},
    {"(L0,L2)", {8, 0, 8, 2, 16}},
    {"(Z8,Z8.4,z2.0)", {28, 8, 1, 28, 8, 4, 28, 2, 0, 16}},
    {"(B5,2B8.8,O3.2,o11)", {29, 5, 1, 157, 2, 8, 8, 9, 3, 2, 9, 11, 1, 16}},
    {"(B 5)", {29, 5, 1, 16}},
    {"(BN,BZ,bn)", {21, 20, 21, 16}},
    {"(S,SS,SP,sp)", {23, 23, 22, 22, 16}},
    {"(TL5,T10)", {17, 251, 11, 0, 10, 16}},
    {"(T L 5, 1 2 X)", {17, 251, 17, 12, 16}},
    {"(TR127,TL127,T32767,t300)", {17, 127, 17, 129, 11, 127, 255, 11, 1, 44, 16}},
    {"(X,127X,2XI3)", {17, 1, 17, 127, 17, 2, 7, 3, 1, 16}},
    {"(0X)", {17, 0, 16}},  // a count computed as 0: a move of nothing
    {"(I1,0X,I1)", {7, 1, 1, 17, 0, 7, 1, 1, 16}},
    {"(:,/,$,\\)", {14, 13, 27, 26, 16}},
    {"(I3/I4:I5)", {7, 3, 1, 13, 7, 4, 1, 14, 7, 5, 1, 16}},
    {"(Q,I2)", {25, 7, 2, 1, 16}},
    {"('It''s',2X)", {12, 4, 'I', 't', '\'', 's', 17, 2, 16}},
    {"(\"a\"\"b\")", {12, 3, 'a', '"', 'b', 16}},
    {"(\"it's\")", {12, 4, 'i', 't', '\'', 's', 16}},
    {"('a b')", {12, 3, 'a', ' ', 'b', 16}},
    {"('')", {12, 0, 16}},
    {"('a''')", {12, 2, 'a', '\'', 16}},
    {"(5HHello)", {12, 5, 'H', 'e', 'l', 'l', 'o', 16}},
    {"(3H a,I1)", {12, 3, ' ', 'a', ',', 7, 1, 1, 16}},
    {"(1H))", {12, 1, ')', 16}},
    {"()", {16}},
    {"(2(3(I1)),X)", {143, 2, 143, 3, 7, 1, 1, 16, 16, 17, 1, 16}},
};

TEST(Fmtck, CompilesToTheExpectedBytes) {
    for (const auto &c : bytes_cases) {
        SCOPED_TRACE(c.text);
        const compiled r = compile(c.text);
        EXPECT_EQ(r.status, 0);
        // The default capacity of 1024 is far more than any case needs, so both the prefix and the
        // byte after it lie within out.
        EXPECT_EQ(prefix(r, c.expected.size()), c.expected);
        // Nothing is written after the final code 16.
        EXPECT_EQ(r.out[c.expected.size()], guard_byte);
        EXPECT_TRUE(r.guards_intact);
    }
}

// Only the status is compared for a faulty text; what was already written to the buffer by then is
// not specified here.
struct status_case {
    std::string text;
    int32_t status;
};

const std::vector<status_case> status_cases = {
    // 104: syntax
    {"", vn::st_fmt_syntax},
    {"   ", vn::st_fmt_syntax},
    {"I5)", vn::st_fmt_syntax},
    {"(", vn::st_fmt_syntax},
    {"(I5", vn::st_fmt_syntax},
    {"(I5,", vn::st_fmt_syntax},
    {"(,I5)", vn::st_fmt_syntax},
    {"(I5,,I3)", vn::st_fmt_syntax},
    {"(I3F5.2)", vn::st_fmt_syntax},
    {"(3/)", vn::st_fmt_syntax},
    {"(F10)", vn::st_fmt_syntax},
    {"(F10.)", vn::st_fmt_syntax},
    {"(F5.2.)", vn::st_fmt_syntax},
    {"(E12.4E)", vn::st_fmt_syntax},
    {"(I5.)", vn::st_fmt_syntax},
    {"(I)", vn::st_fmt_syntax},
    {"(L)", vn::st_fmt_syntax},
    {"(K)", vn::st_fmt_syntax},
    {"(BX)", vn::st_fmt_syntax},
    {"(B)", vn::st_fmt_syntax},
    {"(2BN)", vn::st_fmt_syntax},
    {"(2S)", vn::st_fmt_syntax},
    {"(2SP)", vn::st_fmt_syntax},
    {"(3T5)", vn::st_fmt_syntax},
    {"(2TL5)", vn::st_fmt_syntax},
    {"(2:)", vn::st_fmt_syntax},
    {"(2$)", vn::st_fmt_syntax},
    {"(2\\)", vn::st_fmt_syntax},
    {"(2Q)", vn::st_fmt_syntax},
    {"(2'a')", vn::st_fmt_syntax},
    {"(I2,2))", vn::st_fmt_syntax},
    {"('abc)", vn::st_fmt_syntax},
    {"('abc''", vn::st_fmt_syntax},
    {"(\"abc')", vn::st_fmt_syntax},
    {"(G10)", vn::st_fmt_syntax},          // Gw is refused: the layout needs d and the letter
    {"(G10,I2)", vn::st_fmt_syntax},
    {"(-I5)", vn::st_fmt_syntax},          // a sign with no digits
    // 108: widths
    {"(I0)", vn::st_fmt_width},
    {"(I0.0)", vn::st_fmt_width},
    {"(F0.0)", vn::st_fmt_width},
    {"(E0.1)", vn::st_fmt_width},
    {"(D0.1)", vn::st_fmt_width},
    {"(G0.1)", vn::st_fmt_width},
    {"(EN0.1)", vn::st_fmt_width},
    {"(ES0.1)", vn::st_fmt_width},
    {"(O0)", vn::st_fmt_width},
    {"(Z0)", vn::st_fmt_width},
    {"(B0)", vn::st_fmt_width},
    {"(A0)", vn::st_fmt_width},
    {"(A-1)", vn::st_fmt_width},
    // 90: repeat counts
    {"(0I5)", vn::st_fmt_repeat},
    {"(-3I5)", vn::st_fmt_repeat},
    {"(0(I5))", vn::st_fmt_repeat},
    {"(40000I2)", vn::st_fmt_repeat},
    {"(32768I2)", vn::st_fmt_repeat},
    {"(32768X)", vn::st_fmt_repeat},
    // 142: numbers and byte operands
    {"(A40000)", vn::st_fmt_number},
    {"(A32768)", vn::st_fmt_number},
    {"(I256)", vn::st_fmt_number},
    {"(I-1)", vn::st_fmt_number},
    {"(I5.256)", vn::st_fmt_number},
    {"(F10.256)", vn::st_fmt_number},
    {"(E10.2E256)", vn::st_fmt_number},
    {"(L256)", vn::st_fmt_number},
    {"(T40000)", vn::st_fmt_number},
    {"(I3 2 7 6 8)", vn::st_fmt_number},
    // 119: Hollerith and literal lengths
    {"(5HHell)", vn::st_fmt_literal},
    {"(5HHello", vn::st_fmt_literal},
    {"(H)", vn::st_fmt_literal},
    {"(0HX)", vn::st_fmt_literal},
    {"(-1HX)", vn::st_fmt_literal},
    {"(256H" + std::string(257, 'x') + ")", vn::st_fmt_literal},
    {"('" + std::string(256, 'x') + "')", vn::st_fmt_literal},  // over its length byte
    {"('" + std::string(512, '\'') + "')", vn::st_fmt_literal},  // 256 after undoubling
    // 130: scale factors
    {"(P)", vn::st_fmt_scale},
    {"(PF5.2)", vn::st_fmt_scale},
    {"(128P)", vn::st_fmt_scale},
    {"(-128P)", vn::st_fmt_scale},
    // 143: positions
    {"(T)", vn::st_fmt_position},
    {"(T0)", vn::st_fmt_position},
    {"(T-5)", vn::st_fmt_position},        // would be written as a huge column
    {"(TL)", vn::st_fmt_position},
    {"(TL0)", vn::st_fmt_position},
    {"(TR128)", vn::st_fmt_position},
    {"(TL-1)", vn::st_fmt_position},
    {"(128X)", vn::st_fmt_position},
    {"(-2X)", vn::st_fmt_position},
};

TEST(Fmtck, ReportsEachFault) {
    for (const auto &c : status_cases) {
        SCOPED_TRACE(c.text);
        const compiled r = compile(c.text);
        EXPECT_EQ(r.status, c.status);
        // A fault does not excuse a stray write, so the guards are checked here too.
        EXPECT_TRUE(r.guards_intact);
    }
}

TEST(Fmtck, LiteralOf255CharactersFitsItsLengthByte) {
    const std::string body(255, 'q');
    // Both notations must yield identical bytes, since the compiled form does not record whether a
    // literal was quoted or Hollerith.
    for (const std::string &text : {"('" + body + "')", "(255H" + body + ")"}) {
        const compiled r = compile(text);
        ASSERT_EQ(r.status, 0);
        bytes expected{12, 255};
        expected.insert(expected.end(), body.begin(), body.end());
        expected.push_back(16);
        EXPECT_EQ(prefix(r, expected.size()), expected);
    }
    // Doubled delimiters count once: 255 apostrophes from 510 characters.
    const compiled r = compile("('" + std::string(510, '\'') + "')");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(prefix(r, 3), (bytes{12, 255, '\''}));
    // Two header bytes and 255 characters fill indexes 0 to 256, so the end code sits at 257. One
    // more pair of apostrophes would make 256 characters and give 119, as in the fault table.
    EXPECT_EQ(r.out[257], 16);
}

TEST(Fmtck, TenNestedGroupsAreTranslated) {
    // Ten inner groups inside the outer parentheses, hence eleven closing ones.
    const std::string text = "(" + std::string(10, '(') + "I1" + std::string(11, ')');
    const compiled r = compile(text);
    EXPECT_EQ(r.status, 0);
    // A group without a count opens with a single byte, so the ten openings fill indexes 0 to 9
    // and I1 starts at 10.
    EXPECT_EQ(r.out[10], 7);
    // I1 takes indexes 10 to 12 and the ten group ends 13 to 22, which leaves the end of the
    // format at 23.
    EXPECT_EQ(r.out[23], 16);
}

// For every capacity short of the compiled length: 94, exactly the bytes
// that fit, and nothing past them.
TEST(Fmtck, NeverWritesPastTheCapacity) {
    for (const auto &c : bytes_cases) {
        SCOPED_TRACE(c.text);
        const uint32_t full = uint32_t(c.expected.size());
        // Includes cap == full, which must succeed: the compiler may not ask for a spare byte
        // beyond the final 16.
        for (uint32_t cap = 0; cap <= full; ++cap) {
            SCOPED_TRACE(cap);
            const compiled r = compile(c.text, cap);
            EXPECT_EQ(r.status, cap < full ? vn::st_fmt_capacity : 0);
            // Output stops at the byte limit, not at an item boundary. For (300I2) and a capacity
            // of 3, the buffer holds 135, 0, 1, with the count cut in half. A caller must
            // therefore not decode the buffer after a 94.
            EXPECT_EQ(r.out, bytes(c.expected.begin(), c.expected.begin() + cap));
            EXPECT_TRUE(r.guards_intact);
        }
    }
}

// The public header promises that two bytes per character of text hold any
// compiled format; these texts come closest.
TEST(Fmtck, TwoBytesPerCharacterSuffice) {
    // A alone turns one character into three bytes, but the separator between two of them adds
    // only one, and the outer parentheses add one byte for two characters. (A/A/A/A) thus needs 4
    // * 3 + 3 + 1 = 16 bytes of the 18 allowed. X needs no separator but costs two bytes:
    // (XXXXXXXX) takes 17 of 20.
    std::vector<std::string> texts = {"(A/A/A/A)", "(XXXXXXXX)", "(A:A$A\\A)", "(A)", "(X)"};
    for (const auto &c : bytes_cases) texts.push_back(c.text);
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        const compiled r = compile(text, uint32_t(2 * text.size()));
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.guards_intact);
    }
}

TEST(Fmtck, NullBufferIsACapacityOfZero) {
    // The capacity of 100 is deliberately not 0: the null pointer alone has to stop the writes.
    EXPECT_EQ(_vn_fmtck("(I5)", 4, nullptr, 100), vn::st_fmt_capacity);
    // Even an empty format has its end code to store, so it does not fit either.
    EXPECT_EQ(_vn_fmtck("()", 2, nullptr, 100), vn::st_fmt_capacity);
    // A null text is treated like an empty one despite the length of 10. The result is 104 and not
    // 94, because no output is attempted before the fault.
    EXPECT_EQ(_vn_fmtck(nullptr, 10, nullptr, 0), vn::st_fmt_syntax);
}

TEST(Fmtck, ReadsNoFurtherThanTheTextLength) {
    // The text goes on beyond the length given; those characters must not
    // complete it.
    const char text[] = "(I5)";
    uint8_t out[16];
    EXPECT_EQ(_vn_fmtck(text, 3, out, sizeof out), vn::st_fmt_syntax);
    const char holl[] = "(2Hab)";
    // Five characters end right after ab, so the literal has its two characters but the closing
    // parenthesis is cut off. At the end of the text that is reported as 119, not as a missing
    // parenthesis.
    EXPECT_EQ(_vn_fmtck(holl, 5, out, sizeof out), vn::st_fmt_literal);
    const char quote[] = "('ab')";
    // Four characters stop before the closing apostrophe. An unterminated quoted literal is 104,
    // unlike the Hollerith case above.
    EXPECT_EQ(_vn_fmtck(quote, 4, out, sizeof out), vn::st_fmt_syntax);
}

TEST(Fmtck, ResultBecomesTheStatementStatus) {
    uint8_t out[16];
    // A value no call here returns, so the 0 expected below can only come from the compiler
    // storing its success, not from an earlier state.
    vn::stmt.status = 99;
    EXPECT_EQ(_vn_fmtck("(I5)", 4, out, sizeof out), 0);
    EXPECT_EQ(vn::stmt.status, 0);
    EXPECT_EQ(_vn_fmtck("(I0)", 4, out, sizeof out), vn::st_fmt_width);
    EXPECT_EQ(vn::stmt.status, vn::st_fmt_width);
}

TEST(Fmtck, LeavesTheStatusOfAStatementInProgressAlone) {
    // The statement state outlives a single test, so the status is cleared first; the test above,
    // for one, leaves 108 behind.
    vn::stmt.status = 0;
    ASSERT_NE(_vn_alocfcb(7, 0), nullptr);  // selected: a statement holds it
    // Set after the block is selected and before compiling, with a value different from the 104
    // the bad format gives, so an overwrite would show.
    _vn_set_iostat(vn::st_bad_unit);
    uint8_t out[16];
    // The fault still reaches the caller through the return value; only the shared status is left
    // as it was.
    EXPECT_EQ(_vn_fmtck("(K)", 3, out, sizeof out), vn::st_fmt_syntax);
    EXPECT_EQ(vn::stmt.status, vn::st_bad_unit);
    // Ends the selection, so that later tests do not run as if a statement were still in progress.
    _vn_release_fcb();
}

} // namespace
