// Character class table, Fortran character helpers and NUL-terminated
// string helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/state.h"
#include "support/ctype.h"
#include "support/fchar.h"
#include "support/test_util.h"
#include "vunowiod/statement.h"
#include "vunowiod/strings.h"

namespace {

using namespace std::string_literals;

// Searches by the string's size, so character 0 is not found; strchr would match the terminating
// NUL instead.
bool in(const std::string &set, int c) { return set.find(char(c)) != std::string::npos; }

// The classes written out by character sets, independently of the table's rules.
uint8_t expected_classes(int c) {
    const std::string white = "\t\n\v\f\r ";
    const std::string punct = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
    // A character may be in several classes and its bits add up: the blank gets 0x01 + 0x80 =
    // 0x81, a tab 0x01 + 0x20 = 0x21 and 'B' 0x04 + 0x10 = 0x14.
    uint8_t k = 0;
    if (c < 128 && in(white, c)) k |= 0x01;
    if (c >= '0' && c <= '9') k |= 0x02;
    if (c >= 'A' && c <= 'Z') k |= 0x04;
    if (c >= 'a' && c <= 'z') k |= 0x08;
    if (c < 128 && in("ABCDEFabcdef", c)) k |= 0x10;
    if (c <= 0x1F || c == 0x7F) k |= 0x20;
    if (c < 128 && in(punct, c)) k |= 0x40;
    if (c == ' ') k |= 0x80;
    return k;
}

TEST(ClassTable, EveryCharacterHasItsClasses) {
    int punctuation = 0;
    for (int c = 0; c < 256; ++c) {
        // Entry 0 belongs to end of file, so character c is at 1 + c and the table needs 257
        // entries.
        EXPECT_EQ(_vn_ctype_[1 + c], expected_classes(c)) << "character " << c;
        punctuation += (_vn_ctype_[1 + c] & 0x40) != 0;
    }
    // A count that does not depend on the set above: '!' to '~' are 94 characters, less 10 digits
    // and 52 letters leaves 32.
    EXPECT_EQ(punctuation, 32);
    EXPECT_EQ(_vn_ctype_[0], 0);
}

TEST(ClassTable, ExportedAddressIsTheEndOfFileEntry) {
    vntest::loaded_library lib(VN_SHARED_LIB);
    ASSERT_NE(lib.handle, nullptr) << lib.error;
    const auto *table = static_cast<const unsigned char *>(lib.symbol("_vn_ctype_"));
    ASSERT_NE(table, nullptr);
    // Compiled code indexes from the exported address with the character
    // plus one, so that end of file (-1) lands on the first byte.
    const unsigned char *for_char = table + 1;
    EXPECT_EQ(for_char[-1], 0);
    EXPECT_EQ(for_char[' '], 0x81);
    EXPECT_EQ(for_char['\t'], 0x21);
    EXPECT_EQ(for_char['7'], 0x02);
    EXPECT_EQ(for_char['B'], 0x14);
    EXPECT_EQ(for_char['z'], 0x08);
    EXPECT_EQ(for_char['~'], 0x40);
    EXPECT_EQ(for_char[0xFF], 0);
}

TEST(ClassTable, HelpersFoldOnlyLowerCaseLetters) {
    for (int c = 0; c < 256; ++c) {
        int want = (c >= 'a' && c <= 'z') ? c - 32 : c;
        EXPECT_EQ(vn::fold_upper(uint8_t(c)), want) << c;
    }
    // A plain char above 127 is negative; the helpers take it as its byte.
    EXPECT_FALSE(vn::is_space(uint8_t('\xA0')));
    EXPECT_TRUE(vn::is_xdigit('f'));
    EXPECT_FALSE(vn::is_xdigit('g'));
    EXPECT_TRUE(vn::is_alnum('0'));
    EXPECT_FALSE(vn::is_alnum('_'));
}

// A destination with guard bytes after its length, to catch any write past it.
struct guarded {
    // The expected results must fit in these 32 bytes, since first() does not check its length. A
    // stray write of '#' itself would go unnoticed, so the tests use sources without it.
    char bytes[32];
    guarded() { std::memset(bytes, '#', sizeof bytes); }
    std::string first(size_t n) const { return std::string(bytes, n); }
    bool untouched_from(size_t at) const {
        for (size_t i = at; i < sizeof bytes; ++i)
            if (bytes[i] != '#') return false;
        return true;
    }
};

// The lengths are kept apart from the text so that a case can pass 0 or a negative length with a
// source that has characters.
struct assign_case {
    std::string src;
    int32_t src_len;
    int32_t dst_len;
    std::string want;
};

TEST(FortranChars, AssignmentCopiesAndFillsWithBlanks) {
    const assign_case cases[] = {
        {"AB", 2, 5, "AB   "},
        {"ABCDE", 5, 2, "AB"},
        {"ABC", 3, 3, "ABC"},
        {"ABC", 0, 3, "   "},
        {"ABC", -4, 3, "   "},
        {"ABC", 3, 0, ""},
        {"ABC", 3, -1, ""},
    };
    for (const auto &c : cases) {
        guarded d;
        _vn_fcheqs(c.src.data(), c.src_len, d.bytes, c.dst_len);
        EXPECT_EQ(d.first(c.want.size()), c.want) << c.src << " " << c.src_len << " " << c.dst_len;
        // The size of want is also where the destination ends: 5 for "AB   ", and 0 for a
        // destination length of 0 or -1, where even the first byte must keep its guard.
        EXPECT_TRUE(d.untouched_from(c.want.size())) << c.src << " " << c.dst_len;
    }
}

TEST(FortranChars, AssignmentBetweenOverlappingValues) {
    char up[] = "ABCDE";
    // The source must be read as it was before the call. Copying upwards byte by byte would spread
    // the first letter and give "AAAAA".
    _vn_fcheqs(up, 4, up + 1, 4);  // source one byte below the destination
    EXPECT_EQ(std::string(up), "AABCD");
    char down[] = "ABCDE";
    // The opposite overlap: here copying from the last byte down would spread the 'E' and give
    // "EEEEE".
    _vn_fcheqs(down + 1, 4, down, 4);
    EXPECT_EQ(std::string(down), "BCDEE");
    char grow[] = "ABCDEFGH";
    // Copy and fill together: "ABC" lands on offsets 2 to 4, blanks on 5 and 6, and the 'H' at 7
    // lies past the destination.
    _vn_fcheqs(grow, 3, grow + 2, 5);
    EXPECT_EQ(std::string(grow), "ABABC  H");
}

// Shared by three tests, and want follows the function under test: -1, 0 or 1 for an ordering, 1
// or 0 for a match. The unit name test leaves b empty.
struct compare_case {
    std::string a, b;
    int32_t want;
};

TEST(FortranChars, ComparisonFillsTheShorterWithBlanks) {
    const compare_case cases[] = {
        {"ABC", "ABC  ", 0},
        {"ABC  ", "ABC", 0},
        {"ABC", "ABCD", -1},
        {"ABCD", "ABC", 1},
        {"ABD", "ABCZ", 1},       // the common part decides first
        {"ABC", "ABC", 0},
        {"abc", "ABC", 1},        // case matters here
        {"\xE9", "a", 1},         // bytes compare unsigned
        {"a", "\xE9", -1},
        {"ABC\t", "ABC", -1},     // a tail byte below the blank is less than the fill
        {"ABC", "ABC\t", 1},
        {"ABC\t", "ABC ", -1},    // the same as with equal lengths
        {"", "   ", 0},
        {"", "A", -1},
        {"", "", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(_vn_fchcmp(c.a.data(), int32_t(c.a.size()), c.b.data(), int32_t(c.b.size())), c.want)
            << '"' << c.a << "\" vs \"" << c.b << '"';
    // A negative length counts as 0, and an empty value filled with blanks equals two blanks.
    EXPECT_EQ(_vn_fchcmp("ABC", -3, "  ", 2), 0);
}

// A match gives 1, the reverse of _vn_fchcmp, where equal values give 0. The pairs '{' and '[',
// and 0xE9 and 0xC9, differ by 32 just as 'a' and 'A' do, so folding by that distance without a
// check for letters would match them.
TEST(FortranChars, KeywordMatchIgnoresCaseAndTrailingBlanks) {
    const compare_case cases[] = {
        {"Old", "OLD   ", 1},
        {"OLD   ", "old", 1},
        {"OLDX", "OLD", 0},
        {"OLD", "OLDX", 0},
        {" OLD", "OLD", 0},       // leading blanks count
        {"OLD", "OLD\t", 0},      // only blanks are ignored
        {"sequential", "SEQUENTIAL", 1},
        {"{", "[", 0},            // folding touches letters only
        {"\xE9", "\xC9", 0},
        {"", "", 1},
        {"", "   ", 1},
        {"A", "", 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(_vn_strcmpr(c.a.data(), int32_t(c.a.size()), c.b.data(), int32_t(c.b.size())), c.want)
            << '"' << c.a << "\" vs \"" << c.b << '"';
        // The inner form takes its second text up to the NUL instead of by length, and must agree
        // with the exported one.
        EXPECT_EQ(vn::strcmpr(c.a.data(), int32_t(c.a.size()), c.b.c_str()), c.want == 1) << c.a;
    }
    EXPECT_EQ(_vn_strcmpr("XYZ", -1, "", 0), 1);
}

TEST(FortranChars, MemcmprComparesOnlyTheFirstLength) {
    // The second length does not limit the comparison: four bytes are compared although it says 1,
    // so the second argument must really hold as many bytes as the first length.
    EXPECT_EQ(_vn_memcmpr("ABCD", 4, "ABCD", 1), 1);
    EXPECT_EQ(_vn_memcmpr("ABCD", 4, "ABCE", 4), 0);
    EXPECT_EQ(_vn_memcmpr("ABCD", 3, "ABCE", 4), 1);
    EXPECT_EQ(_vn_memcmpr("aBC", 3, "ABC", 3), 0);
    // With a first length of 0 or less nothing is compared, which counts as equal.
    EXPECT_EQ(_vn_memcmpr("A", 0, "B", 1), 1);
    EXPECT_EQ(_vn_memcmpr("A", -2, "B", 1), 1);
}

// The result tells whether the whole source fitted: 1 for two characters into five, 0 for five
// into three or for a destination of length 0.
TEST(FortranChars, StrcopyCutsWithoutFilling) {
    guarded cut;
    EXPECT_EQ(_vn_strcopy("ABCDE", 5, cut.bytes, 3), 0);
    EXPECT_EQ(cut.first(3), "ABC");
    EXPECT_TRUE(cut.untouched_from(3));
    guarded whole;
    EXPECT_EQ(_vn_strcopy("AB", 2, whole.bytes, 5), 1);
    EXPECT_EQ(whole.first(2), "AB");
    EXPECT_TRUE(whole.untouched_from(2));  // no blank fill
    guarded none;
    EXPECT_EQ(_vn_strcopy("AB", 2, none.bytes, 0), 0);
    EXPECT_TRUE(none.untouched_from(0));
}

TEST(FortranChars, MemcopyMovesOverlappingBytes) {
    char up[] = "ABCDEF";
    // The source comes first and the destination second, unlike memmove. The result is -1 even
    // when a negative length copies nothing.
    EXPECT_EQ(_vn_memcopy(up, up + 2, 4), -1);
    EXPECT_EQ(std::string(up), "ABABCD");
    char down[] = "ABCDEF";
    EXPECT_EQ(_vn_memcopy(down + 2, down, 4), -1);
    EXPECT_EQ(std::string(down), "CDEFEF");
    guarded none;
    EXPECT_EQ(_vn_memcopy("AB", none.bytes, -1), -1);
    EXPECT_TRUE(none.untouched_from(0));
}

TEST(FortranChars, ConcatenationBuildsTheResultPieceByPiece) {
    guarded result;
    // The second argument is the length of the result once this piece is added, so a piece starts
    // at that length less its own: 3 - 3 = 0, then 5 - 2 = 3, then 6 - 1 = 5.
    EXPECT_EQ(_vn_strcat(result.bytes, 3, "ABC", 3), 0);
    EXPECT_EQ(_vn_strcat(result.bytes, 5, "XY", 2), 0);
    EXPECT_EQ(_vn_strcat(result.bytes, 6, "Z", 1), 0);
    EXPECT_EQ(result.first(6), "ABCXYZ");
    EXPECT_TRUE(result.untouched_from(6));

    // A piece longer than the result goes to offset 0 and stops at the result's end.
    guarded cut;
    _vn_strcat(cut.bytes, 2, "LONG", 4);
    EXPECT_EQ(cut.first(2), "LO");
    EXPECT_TRUE(cut.untouched_from(2));

    _vn_set_iostat(104);
    // An earlier error does not stop the copy; its status is just handed back.
    EXPECT_EQ(_vn_strcat(result.bytes, 1, "Q", 1), 104);
    EXPECT_EQ(result.first(1), "Q");
    // Assigned directly because _vn_set_iostat(0) would leave the 104 in place.
    vn::stmt.status = 0;
}

// A negative length counts as 0: a result of no characters takes nothing,
// and an empty piece puts nothing, however far from 0 the lengths are.
TEST(FortranChars, ConcatenationWithANegativeLengthWritesNothing) {
    struct concat_case {
        int32_t result_len;
        const char *src;
        int32_t src_len;
    };
    // These lengths also overflow a plain 32-bit subtraction. INT32_MIN + 1 less INT32_MAX would
    // wrap to 2, which looks like a valid offset.
    const concat_case cases[] = {
        {INT32_MIN, "Z", 1},
        {INT32_MIN, "ABC", 3},
        {INT32_MIN + 1, "Z", INT32_MAX},
        {-1, "AB", 2},
        {3, "ABC", -1},
        {3, "ABC", INT32_MIN},
        {INT32_MIN, "A", INT32_MIN},
    };
    for (const auto &c : cases) {
        guarded g;
        // The destination starts in the middle of the guard bytes, so a write before it is caught
        // as well as one after it.
        EXPECT_EQ(_vn_strcat(g.bytes + 16, c.result_len, c.src, c.src_len), 0);
        EXPECT_TRUE(g.untouched_from(0)) << c.result_len << " " << c.src_len;
    }
}

TEST(FortranChars, NameOfTheCurrentUnit) {
    EXPECT_EQ(_vn_cmp_name("DATA.TXT", 8), 0);  // no unit selected
    ASSERT_NE(_vn_alocfcb(7, 16), nullptr);
    std::string stored = "Data.txt";
    vn_chardesc d{stored.data(), int32_t(stored.size())};
    _vn_set_name(&d);
    const compare_case cases[] = {
        {"DATA.TXT", "", 1},
        {"   data.txt  ", "", 1},
        {"DATA.TX", "", 0},
        {"DATA.TXT2", "", 0},
        {"", "", 0},
    };
    // The case of letters and the blanks on both sides do not matter, but an empty name does not
    // match the stored one.
    for (const auto &c : cases) EXPECT_EQ(_vn_cmp_name(c.a.data(), int32_t(c.a.size())), c.want) << c.a;
}

TEST(CStrings, CopiesEndWithTheirNul) {
    char dst[16];
    EXPECT_EQ(_vn_strcpy(dst, "HELLO"), dst);
    EXPECT_EQ(std::string(dst), "HELLO");

    struct ncpy_case {
        const char *src;
        int32_t n;
        std::string want;  // bytes of dst up to the first guard
    };
    // The count includes the NUL, so 4 leaves room for three characters. Unlike the standard
    // strncpy, "AB" with 4 writes three bytes and leaves the fourth alone. The s suffix keeps the
    // NUL in the size of want.
    const ncpy_case cases[] = {
        {"ABCDEF", 4, "ABC\0"s},
        {"AB", 4, "AB\0"s},
        {"", 4, "\0"s},
        {"ABCDEF", 1, "\0"s},
        {"ABCDEF", 0, ""},       // no room, not even for the NUL
        {"ABCDEF", -3, ""},
    };
    for (const auto &c : cases) {
        guarded g;
        EXPECT_EQ(_vn_strncpy(g.bytes, c.src, c.n), g.bytes);
        EXPECT_EQ(g.first(c.want.size()), c.want) << c.src << " " << c.n;
        EXPECT_TRUE(g.untouched_from(c.want.size())) << c.src << " " << c.n;
    }
}

TEST(CStrings, Searches) {
    // The literal is split because C is a hex digit and would otherwise be read as part of the
    // \xE9 escape. The offsets are A 0, B 1, 0xE9 2, C 3, D 4, C 5 and the NUL 6.
    const char *s = "AB\xE9" "CDC";
    EXPECT_EQ(_vn_strchr(s, 'C'), s + 3);
    EXPECT_EQ(_vn_strchr(s, 0xE9), s + 2);
    EXPECT_EQ(_vn_strchr(s, 0), s + 6);
    EXPECT_EQ(_vn_strchr(s, 'Z'), nullptr);

    EXPECT_EQ(_vn_memchr(s, 'C', 6), s + 3);
    EXPECT_EQ(_vn_memchr(s, 'C', 3), nullptr);
    EXPECT_EQ(_vn_memchr(s, 'A', 0), nullptr);

    const char hay[] = {'x', '\0', 'a', 'b', '\0', 'a', 'b', 'c'};
    // NUL bytes are ordinary data here: the match at 2 needs the NUL after "ab", while the "ab" at
    // 5 is followed by 'c'.
    EXPECT_EQ(_vn_memmem(hay, 8, "ab\0", 3), hay + 2);
    EXPECT_EQ(_vn_memmem(hay, 8, "abc", 3), hay + 5);
    // "abc" takes offsets 5 to 7, so a length of 7 cuts off its last byte.
    EXPECT_EQ(_vn_memmem(hay, 7, "abc", 3), nullptr);
    EXPECT_EQ(_vn_memmem(hay, 2, "abc", 3), nullptr);
    EXPECT_EQ(_vn_memmem(hay, 8, nullptr, 3), hay);

    const char *name = "FILE.DAT.DAT";
    EXPECT_EQ(_vn_strstr(name, ".DAT"), name + 4);
    EXPECT_EQ(_vn_strstr(name, ".TXT"), nullptr);
    EXPECT_EQ(_vn_strstr(name, nullptr), name);
    EXPECT_EQ(_vn_strstr(name, ""), name);

    EXPECT_EQ(_vn_strpbrk(name, ".:"), name + 4);
    EXPECT_EQ(_vn_strpbrk(name, "xyz"), nullptr);
    // An empty set finds nothing, whereas an empty text in _vn_strstr is found at the start.
    EXPECT_EQ(_vn_strpbrk(name, ""), nullptr);
}

TEST(CStrings, MemcmpComparesUnsignedBytes) {
    struct memcmp_case {
        const char *a, *b;
        int32_t n, want;
    };
    const memcmp_case cases[] = {
        {"ABCD", "ABCE", 3, 0},
        {"ABCD", "ABCE", 4, -1},
        {"ABCE", "ABCD", 4, 1},
        {"\xE9", "a", 1, 1},
        {"A", "B", 0, 0},
    };
    // The result is exactly -1, 0 or 1, not a difference. 0xE9 counts as 233 and so is above 'a'
    // at 97; as a signed char it would be -23 and come first.
    for (const auto &c : cases) EXPECT_EQ(_vn_memcmp(c.a, c.b, c.n), c.want) << c.a << " " << c.b << " " << c.n;
}

} // namespace
