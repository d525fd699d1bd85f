// Numeric scanning and conversion: the scanner's stop rules and text limit,
// integer and real conversion, zero completion, the scaled store and the
// record end of the free-form readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "core/state.h"
#include "core/status.h"
#include "files/record.h"
#include "edit/scan.h"
#include "core/statement.h"
#include "support/read_setup.h"
#include "support/test_util.h"
#include "vunowiod/read.h"
#include "vunowiod/records.h"

namespace {

using vntest::element;

using vn::item_type;

// One field and what a scan of it must leave behind. `consumed` counts the characters charged to
// the field's width, skipped blanks included, but not the sign, point, letter, comma or
// list-directed blank that ended the run. `stop_char` stays 0 when the limit or a comma ended the
// scan.
struct scan_case {
    const char *name;
    std::string field;  // one internal record
    uint8_t limit;
    bool bz, list_directed;
    const char *kept;
    int16_t consumed;
    uint8_t stop_char;
};

// Leading blanks are dropped under BN and BZ alike; the modes differ from the first digit on, so
// the six characters of "  12 3" keep "123" under BN and "1203" under BZ. A field of blanks stays
// empty even under BZ, and the zero it stands for comes later, from `zero_complete`.
const scan_case scan_cases[] = {
    {"blanks between digits under BN", "  12 3", 6, false, false, "123", 6, 0},
    {"blanks after the first digit under BZ", "  12 3", 6, true, false, "1203", 6, 0},
    {"list-directed blank ends the run", "12 3", 6, false, true, "12", 2, ' '},
    {"sign after digits begins an exponent", "-5+2", 4, false, false, "-5", 2, '+'},
    {"a second sign ends the run", "+-3", 3, false, false, "+", 1, '-'},
    {"comma ends the field uncounted", "12,34", 5, false, false, "12", 2, 0},
    {"decimal point stops uncounted", "1.5", 3, false, false, "1", 1, '.'},
    {"exponent letter stops", "12E5", 4, false, false, "12", 2, 'E'},
    {"letter at once", "X1", 2, false, false, "", 0, 'X'},
    {"blank field", "     ", 5, true, false, "", 5, 0},
    {"limit reached", " 123", 2, false, false, "1", 2, 0},
    {"limit 0 still examines one character", "12", 0, false, false, "1", 1, 0},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `scan_case`; without it a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const scan_case &c, std::ostream *os) { *os << c.name; }

class ScanTable : public testing::TestWithParam<scan_case> {};

TEST_P(ScanTable, KeepsDigitsAndStopsWhereTheRulesSay) {
    const scan_case &c = GetParam();
    std::string record = c.field;
    ASSERT_EQ(vntest::start_internal_read(record), 0);
    vn::stmt.blank_zero = c.bz;
    vn::stmt.list_directed = c.list_directed;
    vn_dec_scan s;
    _vn_init_dec_scan(&s);
    // The scan starts on the character already fetched, so one byte has to be read before it. That
    // is also why a limit of 0 still examines one character.
    _vn_get_fmt_byte();
    _vn_scan_digits(c.limit, &s);
    EXPECT_EQ(vn::stmt.status, 0);
    EXPECT_STREQ(s.text, c.kept);
    // Together with the string comparison this shows that `text` is terminated right after its
    // last kept character.
    EXPECT_EQ(s.stored, int16_t(std::strlen(c.kept)));
    EXPECT_EQ(s.consumed, c.consumed);
    EXPECT_EQ(s.stop_char, c.stop_char);
    // Set even where nothing was kept, as in the row that stops at once on the X.
    EXPECT_EQ(s.started, 1);
    vntest::end_read();
}

INSTANTIATE_TEST_SUITE_P(Scan, ScanTable, testing::ValuesIn(scan_cases),
                         [](const testing::TestParamInfo<scan_case> &i) {
                             std::string n;
                             // Test names may hold letters, digits and underscores, so each other
                             // character becomes an underscore: "blank field" runs as
                             // `blank_field`. Case names must therefore still differ after this
                             // replacement. The cast keeps a negative `char` out of `isalnum`,
                             // which is undefined for it.
                             for (const char *p = i.param.name; *p; ++p)
                                 n += std::isalnum(uint8_t(*p)) ? *p : '_';
                             return n;
                         });

// The comma is not counted in `consumed`, yet it has been taken from the record: the next fetch
// gives the 3, not the comma.
TEST(Scan, CommaIsTakenSoTheNextFieldStartsAfterIt) {
    std::string record = "12,34";
    ASSERT_EQ(vntest::start_internal_read(record), 0);
    vn_dec_scan s;
    _vn_init_dec_scan(&s);
    _vn_get_fmt_byte();
    _vn_scan_digits(5, &s);
    EXPECT_EQ(_vn_get_fmt_byte(), '3');
    vntest::end_read();
}

// A second scan into the same `s` appends to its text and counts, which is how the digits on both
// sides of a point end up in one string.
TEST(Scan, ScansAddUpInOneRecord) {
    std::string record = "12.345";
    ASSERT_EQ(vntest::start_internal_read(record), 0);
    vn_dec_scan s;
    _vn_init_dec_scan(&s);
    _vn_get_fmt_byte();
    _vn_scan_digits(6, &s);
    ASSERT_EQ(s.stop_char, '.');
    // Steps from the point to the 3; the scan would otherwise start on the point again.
    _vn_get_fmt_byte();
    // The limit applies to this call alone: the three characters 345 are allowed although two are
    // already counted, giving 2 + 3 = 5.
    _vn_scan_digits(3, &s);
    EXPECT_STREQ(s.text, "12345");
    EXPECT_EQ(s.consumed, 5);  // the point is the caller's to count
    EXPECT_EQ(s.stop_char, 0);
    vntest::end_read();
}

// A sign takes one of the thirty places, so 29 digits fit after a minus and 30 do not. The refused
// character sets the status but leaves the first thirty in place.
TEST(Scan, ThirtyCharactersAreKeptAndTheThirtyFirstIsRefused) {
    const std::string thirty(30, '7');
    struct {
        std::string field;
        int32_t status;
    } cases[] = {{thirty, 0}, {thirty + "7", vn::st_bad_number}, {"-" + std::string(29, '7'), 0},
                 {"-" + thirty, vn::st_bad_number}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.field);
        // A refused case leaves its status behind, and a scan does nothing while one is set, so
        // the next case would fail without this reset.
        vn::stmt.status = 0;
        // The two blanks show that the scan goes on after a refusal: for 31 digits it stores 30
        // and still consumes 33.
        std::string record = c.field + "  ";
        ASSERT_EQ(vntest::start_internal_read(record), 0);
        vn_dec_scan s;
        _vn_init_dec_scan(&s);
        _vn_get_fmt_byte();
        _vn_scan_digits(uint8_t(record.size()), &s);
        EXPECT_EQ(vn::stmt.status, c.status);
        EXPECT_EQ(s.stored, std::min<int16_t>(30, int16_t(c.field.size())));
        EXPECT_EQ(std::string(s.text), c.field.substr(0, 30));
        EXPECT_EQ(s.consumed, int16_t(record.size()));  // the scan runs to its limit
        vntest::end_read();
    }
}

TEST(Scan, NulInTheFieldIsAnErrorNotAnEnd) {
    // The explicit length keeps both NULs in the record; built from the literal alone, the string
    // would end after the 2.
    std::string record("12\0\0", 4);
    ASSERT_EQ(vntest::start_internal_read(record), 0);
    vn_dec_scan s;
    _vn_init_dec_scan(&s);
    _vn_get_fmt_byte();
    _vn_scan_digits(4, &s);
    EXPECT_EQ(vn::stmt.status, vn::st_bad_number);
    EXPECT_STREQ(s.text, "12");
    vntest::end_read();
}

TEST(Scan, DoesNothingOnceAStatusIsSet) {
    std::string record = "123";
    ASSERT_EQ(vntest::start_internal_read(record), 0);
    vn_dec_scan s;
    _vn_init_dec_scan(&s);
    _vn_get_fmt_byte();
    // A marker no scan of this record would produce, set after the initialisation so that any
    // write to `stop_char` shows.
    s.stop_char = 'Q';
    // Any status other than zero will do; the scan has to return before it touches the counts, the
    // started flag or the stop character.
    vn::stmt.status = 99;
    _vn_scan_digits(3, &s);
    EXPECT_EQ(s.stored, 0);
    EXPECT_EQ(s.consumed, 0);
    EXPECT_EQ(s.started, 0);
    EXPECT_EQ(s.stop_char, 'Q');
    vntest::end_read();
}

// A field whose first character ended the input (end of file, or the end
// of the record in a non-advancing READ) is never scanned; the record must
// still hold an empty field, whatever its bytes were before.
TEST(Scan, AFieldNeverScannedIsEmptyAndReadsAsZero) {
    vn_dec_scan s;
    // Filled with the digit 7, so that bytes left over from before would read as a number instead
    // of passing for an empty field.
    std::memset(&s, '7', sizeof s);
    _vn_init_dec_scan(&s);
    vn::stmt.status = vn::st_end_of_record;
    // Has no effect, because a status is set. The empty text checked below is therefore the work
    // of `_vn_init_dec_scan` alone.
    _vn_scan_digits(5, &s);
    ASSERT_EQ(s.stop_char, 0);
    ASSERT_EQ(s.text[0], '\0');
    vn::zero_complete(s);
    EXPECT_STREQ(s.text, "0");
    EXPECT_EQ(*_vn_ascii_to_float(&s), 0.0);
}

// A zero is supplied only where nothing was stored and no stop character is set. After a point the
// field is not finished, since a fraction may follow, so the text is left empty; digits already
// there are left as they are.
TEST(Scan, ZeroCompletionTurnsAnEmptyFieldIntoZero) {
    vn_dec_scan empty{};
    vn::zero_complete(empty);
    EXPECT_STREQ(empty.text, "0");
    EXPECT_EQ(empty.stored, 1);

    vn_dec_scan at_point{};
    at_point.stop_char = '.';
    vn::zero_complete(at_point);
    EXPECT_EQ(at_point.stored, 0);

    vn_dec_scan digits{};
    std::strcpy(digits.text, "5");
    digits.stored = 1;
    vn::zero_complete(digits);
    EXPECT_STREQ(digits.text, "5");
}

// The value is kept modulo 2^32 and read as signed, so 2147483648 comes out as the smallest
// integer and no status reports it. Text without digits gives 0.
TEST(Convert, AsciiToLongWrapsAt32Bits) {
    struct {
        const char *text;
        int32_t value;
    } cases[] = {
        {"-0042", -42}, {"+7", 7}, {"", 0}, {"-", 0}, {"2147483647", 2147483647},
        {"2147483648", std::numeric_limits<int32_t>::min()},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"4294967297", 1},  // 2^32 + 1
        {"123456789012345678901234567890", int32_t(0x4E3F0AD2u)},  // wraps past 64 bits too
    };
    for (auto &c : cases) EXPECT_EQ(_vn_ascii_to_long(c.text), c.value) << c.text;
    // With a status set the result is 0 whatever the text, unlike `_vn_ascii_to_float`, which
    // converts regardless.
    vn::stmt.status = 5;
    EXPECT_EQ(_vn_ascii_to_long("12"), 0);
}

// Builds the record a scan would leave after consuming exactly the characters it kept, with no
// stop character. `strcpy` checks no length, so `text` must fit the buffer; the texts used here
// stay within the thirty characters a scan keeps.
vn_dec_scan scan_of(const char *text) {
    vn_dec_scan s{};
    std::strcpy(s.text, text);
    s.stored = int16_t(std::strlen(text));
    s.consumed = s.stored;
    return s;
}

TEST(Convert, AsciiToFloatReadsDigitsAndOnePoint) {
    struct {
        const char *text;
        double value;
    } cases[] = {
        {"01", 1.0}, {"-25", -25.0}, {"+3", 3.0}, {"1.5", 1.5}, {"0.1", 0.1}, {".25", 0.25},
        {"9007199254740993", 9007199254740992.0},  // 2^53 + 1: the tie goes to even
    };
    for (auto &c : cases) {
        vn_dec_scan s = scan_of(c.text);
        EXPECT_EQ(*_vn_ascii_to_float(&s), c.value) << c.text;
        EXPECT_EQ(vn::stmt.status, 0) << c.text;
    }
    // Minus zero compares equal to zero, so the sign bit has to be tested by itself.
    vn_dec_scan minus_zero = scan_of("-0");
    EXPECT_TRUE(std::signbit(*_vn_ascii_to_float(&minus_zero)));
}

// Long mantissas and fractions read as the nearest double, however many
// digits lie beyond 2^53 (the compiler rounds each literal correctly).
TEST(Convert, LongMantissasReadAsTheNearestDouble) {
    // The text for 0.1 is the exact value of that double, 0.1000000000000000055511151231257...,
    // rounded to 29 digits, so a conversion that gathers error over a long fraction would miss it.
    struct {
        const char *text;
        double nearest;
    } cases[] = {
        {"123456789012345678", 123456789012345678.0},
        {"12345678901234567890", 12345678901234567890.0},
        {"99999999999999999999", 99999999999999999999.0},
        {"314159265358979323846264338327", 314159265358979323846264338327.0},
        {"4503599627370497", 4503599627370497.0},  // below 2^53: exact
        // Just above halfway between 1 and the next double, and just below
        // it, in the thirty characters a text holds.
        {"1.0000000000000001110223024626", 0x1.0000000000001p+0},
        {"1.0000000000000001110223024625", 1.0},
        {".10000000000000000555111512313", 0.1},
        {"3.1415926535897932384626433833", 3.1415926535897932384626433833},
    };
    for (auto &c : cases) {
        vn_dec_scan s = scan_of(c.text);
        EXPECT_EQ(*_vn_ascii_to_float(&s), c.nearest) << c.text;
    }
}

TEST(Convert, AsciiToFloatWithoutDigitsGives22640AndZero) {
    for (const char *text : {"", "-", "+", "."}) {
        // Cleared for each text; otherwise the status left by the first one would satisfy the
        // check for the rest.
        vn::stmt.status = 0;
        vn_dec_scan s = scan_of(text);
        double *r = _vn_ascii_to_float(&s);
        EXPECT_EQ(*r, 0.0) << text;
        EXPECT_EQ(vn::stmt.status, vn::st_bad_number) << text;
    }
}

// The returned pointer leads to one shared result that the next call overwrites: after the second
// conversion `ra` also shows 34. A caller that needs both values has to copy the first in between.
TEST(Convert, AsciiToFloatWorksWhateverTheStatusAndKeepsOneResult) {
    vn::stmt.status = 7;
    vn_dec_scan a = scan_of("12"), b = scan_of("34");
    double *ra = _vn_ascii_to_float(&a);
    EXPECT_EQ(*ra, 12.0);
    double *rb = _vn_ascii_to_float(&b);
    EXPECT_EQ(ra, rb);
    EXPECT_EQ(*rb, 34.0);
    EXPECT_EQ(vn::stmt.status, 7);
}

// The value is the text times 10^-n, so "37" with n = 1 is 3.7 and is stored as 3. The range is
// checked before the fraction is dropped: "327675" with n = 1 is 32767.5 and is refused for a
// two-byte item, although its whole part would fit.
TEST(ScaledStore, IntegerItemsAreTruncatedWithinTheirRange) {
    struct {
        const char *text;
        int32_t n;
        item_type type;
        int64_t value;  // meaningful when status is 0
        int32_t status;
    } cases[] = {
        {"37", 1, item_type::int4, 3, 0},
        {"-37", 1, item_type::int4, -3, 0},
        {"2147483647", 0, item_type::int4, 2147483647, 0},
        {"2147483648", 0, item_type::int4, 0, vn::st_int_range},
        {"-2147483648", 0, item_type::int4, -2147483648LL, 0},
        {"-2147483649", 0, item_type::int4, 0, vn::st_int_range},
        {"32767", 0, item_type::int2, 32767, 0},
        {"327675", 1, item_type::int2, 0, vn::st_int_range},
        {"-32768", 0, item_type::int2, -32768, 0},
        {"-327685", 1, item_type::int2, 0, vn::st_int_range},
        {"127", 0, item_type::int1, 127, 0},
        {"1279", 1, item_type::int1, 0, vn::st_int_range},
        {"-128", 0, item_type::int1, -128, 0},
        {"-1281", 1, item_type::int1, 0, vn::st_int_range},
        {"1", -400, item_type::int4, 0, vn::st_int_range},  // an infinity
    };
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " n " << c.n);
        vn::stmt.status = 0;
        element e;
        vn::scaled_store(vn::stmt, c.text, c.n, c.type, e.bytes, 0, nullptr);
        EXPECT_EQ(vn::stmt.status, c.status);
        if (c.status != 0) {
            // A refused value must leave the item's bytes as they were, not store a clipped or
            // wrapped number.
            EXPECT_TRUE(e.untouched());
            continue;
        }
        // Each item is read back at its own width, since a wider read would take in neighbouring
        // bytes the store does not own. The last branch stands for `int1`, the one other type in
        // the table.
        int64_t got = c.type == item_type::int4   ? e.as<int32_t>()
                      : c.type == item_type::int2 ? e.as<int16_t>()
                                                  : e.as<int8_t>();
        EXPECT_EQ(got, c.value);
    }
}

// The integer and real items of the other tests are accepted here; eight-byte integers, logicals,
// characters and typeless items are refused before anything is written.
TEST(ScaledStore, OtherItemsGive20585AndStayUnchanged) {
    for (item_type t : {item_type::int8, item_type::log4, item_type::log1, item_type::character,
                        item_type::none}) {
        vn::stmt.status = 0;
        element e;
        vn::scaled_store(vn::stmt, "1", 0, t, e.bytes, 0, nullptr);
        EXPECT_EQ(vn::stmt.status, vn::st_edit_type);
        EXPECT_TRUE(e.untouched());
    }
}

TEST(ScaledStore, AppliesTheNegativePowerOfTenAndRoundsForReal4) {
    element d, f;
    vn::scaled_store(vn::stmt, "1", 1, item_type::real8, d.bytes, 0, nullptr);
    vn::scaled_store(vn::stmt, "1", 1, item_type::real4, f.bytes, 0, nullptr);
    EXPECT_EQ(d.as<double>(), 0.1);
    EXPECT_EQ(f.as<float>(), 0.1f);

    // A negative n scales upwards: 15 times 10^2 is 1500.
    element big;
    vn::scaled_store(vn::stmt, "15", -2, item_type::real8, big.bytes, 0, nullptr);
    EXPECT_EQ(big.as<double>(), 1500.0);
    EXPECT_EQ(vn::stmt.status, 0);
}

// A REAL*4 item receives the float nearest to the decimal value itself:
// just above halfway between 1 and the next float, whose nearest double is
// that halfway point (which a second rounding would take to 1).
TEST(ScaledStore, Real4IsRoundedOnceFromTheDecimalValue) {
    // With n = 25 the point falls after the first of the 26 digits, giving
    // 1.0000000596046447753906251; halfway is 1 + 2^-24 = 1.000000059604644775390625.
    element f;
    vn::scaled_store(vn::stmt, "10000000596046447753906251", 25, item_type::real4, f.bytes, 0, nullptr);
    EXPECT_EQ(f.as<float>(), std::nextafter(1.0f, 2.0f));
    vn::scaled_store(vn::stmt, "10000000596046447753906250", 25, item_type::real4, f.bytes, 0, nullptr);
    EXPECT_EQ(f.as<float>(), 1.0f);  // the tie goes to even
}

// The index counts elements of the item's type, not bytes, and the neighbours must keep their -1.
// The last argument may be null when the value isn't wanted.
TEST(ScaledStore, StoresElementIndexAndKeepsTheValueWhenAsked) {
    double items[3] = {-1, -1, -1};
    double kept = 0;
    vn::scaled_store(vn::stmt, "25", 1, item_type::real8, items, 2, &kept);
    EXPECT_EQ(items[2], 2.5);
    EXPECT_EQ(items[0], -1);
    EXPECT_EQ(items[1], -1);
    EXPECT_EQ(kept, 2.5);
    float single[2] = {-1, -1};
    vn::scaled_store(vn::stmt, "1", 1, item_type::real4, single, 1, &kept);
    EXPECT_EQ(single[1], 0.1f);
    // For a REAL*4 item the kept value is the stored float widened to double, about 0.10000000149,
    // and not the double nearest to 0.1.
    EXPECT_EQ(kept, double(0.1f));
}

// Range errors set no status for reals: 10^309 becomes an infinity and 49 times 10^-325 rounds to
// the smallest subnormal. At `exponent_limit` the power outweighs any thirty digits, while a zero
// mantissa stays zero and leading zeros don't count as one.
TEST(ScaledStore, OverflowAndUnderflowFollowTheMaskedExceptions) {
    const double inf = std::numeric_limits<double>::infinity();
    struct {
        const char *text;
        int32_t n;
        double value;
    } cases[] = {
        {"1", -309, inf},
        {"-1", -309, -inf},
        {"1", 400, 0.0},
        {"-1", 400, -0.0},
        {"49", 325, std::numeric_limits<double>::denorm_min()},
        {"0", -vn::exponent_limit, 0.0},  // not 0 times an infinite power: no NaN
        {"0", vn::exponent_limit, 0.0},
        {"000000000000000000000000000001", -vn::exponent_limit, inf},
        {"999999999999999999999999999999", vn::exponent_limit, 0.0},
    };
    for (auto &c : cases) {
        element e;
        vn::scaled_store(vn::stmt, c.text, c.n, item_type::real8, e.bytes, 0, nullptr);
        EXPECT_EQ(e.as<double>(), c.value) << c.text << " n " << c.n;
        EXPECT_EQ(std::signbit(e.as<double>()), std::signbit(c.value)) << c.text << " n " << c.n;
    }
    element f;
    // 10^39 lies above the largest float, about 3.4 times 10^38; 10^-46 below lies under half the
    // smallest subnormal, about 7 times 10^-46, and goes to zero.
    vn::scaled_store(vn::stmt, "1", -39, item_type::real4, f.bytes, 0, nullptr);
    EXPECT_EQ(f.as<float>(), std::numeric_limits<float>::infinity());
    vn::scaled_store(vn::stmt, "1", 46, item_type::real4, f.bytes, 0, nullptr);
    EXPECT_EQ(f.as<float>(), 0.0f);
}

// An earlier error neither blocks the store nor is cleared by it, so a caller that must not store
// after an error has to test the status first.
TEST(ScaledStore, WorksWhateverTheStatus) {
    vn::stmt.status = vn::st_bad_number;
    element e;
    vn::scaled_store(vn::stmt, "12", 0, item_type::int4, e.bytes, 0, nullptr);
    EXPECT_EQ(e.as<int32_t>(), 12);
    EXPECT_EQ(vn::stmt.status, vn::st_bad_number);
}

// Wrapped to 32 bits, 4294967297 would pass for an exponent of 1 and give a plausible wrong
// number; held at the limit, it still overflows or underflows as it should.
TEST(Convert, ExponentValueSaturatesInsteadOfWrapping) {
    EXPECT_EQ(vn::exponent_value("-12"), -12);
    EXPECT_EQ(vn::exponent_value("+0"), 0);
    EXPECT_EQ(vn::exponent_value(""), 0);
    EXPECT_EQ(vn::exponent_value("4294967297"), vn::exponent_limit);
    EXPECT_EQ(vn::exponent_value("-123456789012345678901234567890"), -vn::exponent_limit);
}

TEST(Convert, Int64RangeIsExact) {
    int64_t v = 0;
    EXPECT_TRUE(vn::to_int64(vn::digit_string_value("-9223372036854775808"), v));
    EXPECT_EQ(v, std::numeric_limits<int64_t>::min());
    EXPECT_TRUE(vn::to_int64(vn::digit_string_value("+9223372036854775807"), v));
    EXPECT_EQ(v, std::numeric_limits<int64_t>::max());
    EXPECT_FALSE(vn::to_int64(vn::digit_string_value("9223372036854775808"), v));
    EXPECT_FALSE(vn::to_int64(vn::digit_string_value("-9223372036854775809"), v));
    // This is 10 times 2^64, whose low 64 bits are all zero, so a check of the wrapped result
    // alone would take it for 0.
    EXPECT_FALSE(vn::to_int64(vn::digit_string_value("184467440737095516160"), v));
}

TEST(EolFF, EndsTheRecordAndCountsItOnASequentialUnit) {
    vntest::temp_dir dir;
    ASSERT_EQ(vntest::open_with(10, dir.file("two.txt"), "ab\r\ncd\r\n"), 0);
    ASSERT_EQ(vntest::start_read(10, {.list_directed = true}), 0);
    vn_fcb *f = vn::stmt.unit;
    // Taken after the READ has started, so the comparisons below measure only what `_vn_EOL_FF`
    // adds.
    const int32_t record = f->record_number;
    EXPECT_EQ(_vn_get_fmt_byte(), 'a');
    // The b is still unread here; ending the record skips it together with the line end, so the
    // next fetch gives the c of the second record.
    _vn_EOL_FF();
    EXPECT_EQ(f->record_number, record + 1);
    EXPECT_EQ(_vn_get_fmt_byte(), 'c');
    // With a status set the call must do nothing, and the record number stays at one past the
    // start.
    vn::stmt.status = 3;
    _vn_EOL_FF();
    EXPECT_EQ(f->record_number, record + 1);
    vn::stmt.status = 0;
    vntest::end_read();
}

} // namespace
