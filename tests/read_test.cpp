// The formatted READ frame on real files, the console and internal files:
// every item type, end of file and end of record with their flags, SIZE=,
// non-advancing continuation, PAD=, record ends (CR LF, none, LF alone,
// 0x1A), format reversion, direct-access records and the start's failures.
#include <gtest/gtest.h>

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
#include "support/write_util.h"
#include "vunowiod/format.h"
#include "vunowiod/read.h"
#include "vunowiod/records.h"
#include "vunowiod/startup.h"
#include "vunowiod/statement.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/posix/fd.h"
#endif

namespace {

using namespace vntest;

constexpr int32_t unit = 10;
constexpr int32_t console_star = -32763;  // "*" of a READ

// One record read with (A) into a CHARACTER*n variable; its status and text.
struct record_read {
    int32_t status;
    std::string text;
};
record_read read_chars(int32_t u, const std::string &fmt, size_t n, const read_form &s = {}) {
    std::string v(n, '#');
    const read_outcome o = read_unit(u, fmt, {in_chars(v.data(), uint32_t(n))}, s);
    return {o.status, v};
}

TEST(FormattedRead, EveryItemTypeFromOneRecord) {
    const std::string record = std::string("-7 ") + " 300  " + "-2147483648" + "-9000000000 " +
                               "  1.25" + " -2.5E+01 " + " 1.5-2.5" + "  0.25   -4." + " T" +
                               ".FALSE." + "ABCDE";
    input_file file(record + "\r\n");
    int8_t k1 = 0;
    int16_t k2 = 0;
    int32_t k4 = 0;
    int64_t k8 = 0;
    float x4 = 0;
    double x8 = 0;
    float z8[2] = {};
    double z16[2] = {};
    uint8_t l1 = 9;
    uint32_t l4 = 9;
    char c[5] = {};
    const read_outcome o = read_unit(unit, "(I3,I6,I11,I12,F6.2,E10.3,2F4.1,2F6.0,L2,L7,A5)",
                                     {in(_vn_inint1, &k1), in(_vn_inint2, &k2), in(_vn_inint4, &k4),
                                      in(_vn_inint8, &k8), in(_vn_inrel4, &x4), in(_vn_inrel8, &x8),
                                      in(_vn_incmx8, z8), in(_vn_incmx16, z16), in(_vn_inlog1, &l1),
                                      in(_vn_inlog4, &l4), in_chars(c, 5)});
    EXPECT_EQ(o.calls, std::vector<int32_t>(12, 0));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(k1, -7);
    EXPECT_EQ(k2, 300);
    EXPECT_EQ(k4, INT32_MIN);
    EXPECT_EQ(k8, -9000000000LL);
    EXPECT_EQ(x4, 1.25f);
    EXPECT_EQ(x8, -25.0);
    EXPECT_EQ(z8[0], 1.5f);
    EXPECT_EQ(z8[1], -2.5f);
    EXPECT_EQ(z16[0], 0.25);
    EXPECT_EQ(z16[1], -4.0);
    EXPECT_EQ(l1, 1);
    EXPECT_EQ(l4, 0u);
    EXPECT_EQ(std::string(c, 5), "ABCDE");
}

// Arrays in one call: every element takes the next descriptor, and a
// complex element two; format reversion starts the next record.
TEST(FormattedRead, ArraysAndReversion) {
    input_file file("1 2 3\r\n4\r\n(1.5,2)\r\nTFT\r\nabcdef\r\n");
    int16_t k[4] = {};
    EXPECT_EQ(read_unit(unit, "(3I2)", {in(_vn_inint2, k, 4)}).status, 0);
    EXPECT_EQ(std::vector<int16_t>(k, k + 4), (std::vector<int16_t>{1, 2, 3, 4}));
    double z[2] = {};
    EXPECT_EQ(read_unit(unit, "(1X,F3.1,1X,F1.0)", {in(_vn_incmx16, z)}).status, 0);
    EXPECT_EQ(z[0], 1.5);
    EXPECT_EQ(z[1], 2.0);
    uint32_t l[3] = {7, 7, 7};
    EXPECT_EQ(read_unit(unit, "(3L1)", {in(_vn_inlog4, l, 3)}).status, 0);
    EXPECT_EQ(std::vector<uint32_t>(l, l + 3), (std::vector<uint32_t>{1, 0, 1}));
    char c[6];
    EXPECT_EQ(read_unit(unit, "(3A2)", {in_chars(c, 2, 3)}).status, 0);
    EXPECT_EQ(std::string(c, 6), "abcdef");
}

// Reversion goes to the last group opened at the outermost level.
TEST(FormattedRead, GroupReversionOnInput) {
    input_file file("123\r\n4\r\n5\r\n");
    int32_t m[4] = {};
    EXPECT_EQ(read_unit(unit, "(I2,(I1))", {in(_vn_inint4, m, 4)}).status, 0);
    EXPECT_EQ(std::vector<int32_t>(m, m + 4), (std::vector<int32_t>{12, 3, 4, 5}));
}

TEST(FormattedRead, EndOfFile) {
    input_file file("12\r\n");
    int32_t k = 0;
    EXPECT_EQ(read_unit(unit, "(I2)", {in(_vn_inint4, &k)}).status, 0);
    EXPECT_EQ(k, 12);
    k = 99;
    const read_outcome o = read_unit(unit, "(I2)", {in(_vn_inint4, &k), in(_vn_inint4, &k)});
    EXPECT_EQ(o.calls, (std::vector<int32_t>{0, vn::st_end_of_file, vn::st_end_of_file}));
    EXPECT_EQ(o.status, vn::st_end_of_file);
    EXPECT_EQ(k, 99);
    EXPECT_EQ(_vn_get_current_fcb(), nullptr);
    // An empty item list at the end of the file meets it too.
    EXPECT_EQ(read_unit(unit, "()", {}).status, vn::st_end_of_file);
}

TEST(FormattedRead, EmptyItemListSkipsOneRecord) {
    input_file file("first\r\nsecond\r\nthird\r\nfourth\r\n");
    EXPECT_EQ(read_unit(unit, "()", {}).status, 0);
    EXPECT_EQ(read_chars(unit, "(A)", 6).text, "second");
    EXPECT_EQ(read_unit(unit, "(/)", {}).status, 0);  // two records
    EXPECT_EQ(read_chars(unit, "(A)", 6).status, vn::st_end_of_file);
}

TEST(FormattedRead, FormatEditingReachesTheItems) {
    input_file file("  1 2\r\n1 2\r\nabcdefgh\r\n12345\r\n");
    int32_t k = 0;
    EXPECT_EQ(read_unit(unit, "(BZ,I5)", {in(_vn_inint4, &k)}).status, 0);
    EXPECT_EQ(k, 102);
    float x = 0;
    EXPECT_EQ(read_unit(unit, "(2P,F3.0)", {in(_vn_inrel4, &x)}).status, 0);
    EXPECT_EQ(x, 0.12f);  // "1 2" under BN is 12, scaled by 10^-2
    char c[2];
    EXPECT_EQ(read_unit(unit, "(T6,A1,TL3,A1)", {in_chars(c, 1, 2)}).status, 0);
    EXPECT_EQ(std::string(c, 2), "fd");
    EXPECT_EQ(read_unit(unit, "(2X,I2)", {in(_vn_inint4, &k)}).status, 0);
    EXPECT_EQ(k, 34);
}

TEST(FormattedRead, BlankZeroFromOpen) {
    open_args a;
    a.blank = "ZERO";
    input_file file("1 2  \r\n1 2  \r\n", a);
    int32_t k = 0;
    EXPECT_EQ(read_unit(unit, "(I5)", {in(_vn_inint4, &k)}).status, 0);
    EXPECT_EQ(k, 10200);
    EXPECT_EQ(read_unit(unit, "(BN,I5)", {in(_vn_inint4, &k)}).status, 0);
    EXPECT_EQ(k, 12);
}

// A literal may not stand in an input format: where the scan meets it, 104.
TEST(FormattedRead, LiteralInAnInputFormatGives104) {
    input_file file("12\r\n");
    int32_t k = 0;
    read_outcome o = read_unit(unit, "('X',I2)", {in(_vn_inint4, &k)});
    EXPECT_EQ(o.calls, (std::vector<int32_t>{0, vn::st_fmt_syntax}));
    EXPECT_EQ(o.status, vn::st_fmt_syntax);
    EXPECT_EQ(k, 0);
    // After the last item the end call's scan meets it; the value stands.
    o = read_internal("(I2,'X')", {"34"}, {in(_vn_inint4, &k)});
    EXPECT_EQ(o.calls, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(o.status, vn::st_fmt_syntax);
    EXPECT_EQ(k, 34);
}

TEST(FormattedRead, ItemsAfterAFailureKeepTheirValues) {
    input_file file("12 x4  56\r\n78\r\n");
    int32_t k[3] = {-1, -1, -1};
    const read_outcome o = read_unit(unit, "(I2,I3,I4)", {in(_vn_inint4, &k[0]), in(_vn_inint4, &k[1]),
                                                         in(_vn_inint4, &k[2])});
    EXPECT_EQ(o.calls, (std::vector<int32_t>{0, 0, vn::st_bad_number, vn::st_bad_number}));
    EXPECT_EQ(o.status, vn::st_bad_number);
    EXPECT_EQ(std::vector<int32_t>(k, k + 3), (std::vector<int32_t>{12, -1, -1}));
    // 22640 is an error after which the record is still ended.
    EXPECT_EQ(read_unit(unit, "(I2)", {in(_vn_inint4, &k[0])}).status, 0);
    EXPECT_EQ(k[0], 78);
}

TEST(FormattedRead, PadYesAndNo) {
    struct pad_case {
        std::string pad;
        std::string format;
        int32_t status;
        std::string text;
    };
    const std::vector<pad_case> cases = {
        {"", "(A6)", 0, "ABC   "},
        {"YES", "(A6)", 0, "ABC   "},
        {"NO", "(A6)", vn::st_end_of_record, "ABC###"},
        {"NO", "(A3)", 0, "ABC   "},
        {"NO", "(A3,1X)", 0, "ABC   "},  // positioning past the end is no transfer
        {"YES", "(T2,A6)", 0, "BC    "},
    };
    for (const pad_case &c : cases) {
        SCOPED_TRACE("PAD='" + c.pad + "' " + c.format);
        open_args a;
        a.pad = c.pad;
        input_file file("ABC\r\nnext\r\n", a);
        const record_read r = read_chars(unit, c.format, 6);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.text, c.text);
        // The record was finished either way.
        EXPECT_EQ(read_chars(unit, "(A4)", 4).text, "next");
        EXPECT_EQ(run_close(unit), 0);
    }
}

TEST(FormattedRead, RecordEnds) {
    struct end_case {
        std::string name;
        std::string bytes;
        std::vector<record_read> reads;  // each with (A6)
    };
    const int32_t eof = vn::st_end_of_file;
    const std::vector<end_case> cases = {
        {"CR LF", "AB\r\nCD\r\n", {{0, "AB    "}, {0, "CD    "}, {eof, "######"}}},
        {"last line without CR LF", "AB\r\nCD", {{0, "AB    "}, {0, "CD    "}, {eof, "######"}}},
        {"an empty last line", "AB\r\n\r\n", {{0, "AB    "}, {0, "      "}, {eof, "######"}}},
        {"0x1A ends the file", "AB\r\n\x1A" "CD\r\n", {{0, "AB    "}, {eof, "######"}}},
        {"0x1A inside a line", "AB\x1A" "CD\r\n", {{0, "AB    "}, {eof, "######"}}},
        {"LF alone ends no record", "AB\nCD\n", {{0, "AB\nCD\n"}, {eof, "######"}}},
        {"an empty file", "", {{eof, "######"}}},
    };
    for (const end_case &c : cases) {
        SCOPED_TRACE(c.name);
        input_file file(c.bytes);
        for (const record_read &want : c.reads) {
            const record_read r = read_chars(unit, "(A6)", 6);
            EXPECT_EQ(r.status, want.status);
            EXPECT_EQ(r.text, want.text);
        }
        EXPECT_EQ(run_close(unit), 0);
    }
}

// A CR with no LF after it, at the end of the file, still ends the last
// record: the READ gets the record's data, and only the next READ the end
// of the file. Fields that meet the CR take the character path; A fields
// the block path.
TEST(FormattedRead, LastLineEndingInABareCr) {
    struct bare_cr_case {
        const char *what;
        std::string format;
        bool integer;  // an INTEGER item, else a CHARACTER*6 one
        std::string pad;
        const char *advance;
        int32_t status;
        std::string got;  // the item's value
    };
    const int32_t eor = vn::st_end_of_record;
    const std::vector<bare_cr_case> cases = {
        {"the CR after the field", "(I2)", true, "", nullptr, 0, "12"},
        {"the CR inside the field", "(I3)", true, "", nullptr, 0, "12"},
        {"A fills with blanks", "(A6)", false, "", nullptr, 0, "12    "},
        {"A, PAD='NO'", "(A6)", false, "NO", nullptr, eor, "12####"},
        {"A, non-advancing", "(A6)", false, "", "NO", eor, "12    "},
    };
    for (const bare_cr_case &c : cases) {
        SCOPED_TRACE(c.what);
        open_args a;
        a.pad = c.pad;
        input_file file("12\r", a);
        read_form form;
        form.advance = c.advance;
        int32_t k = -1;
        std::string v(6, '#');
        const item i = c.integer ? in(_vn_inint4, &k) : in_chars(v.data(), 6);
        EXPECT_EQ(read_unit(unit, c.format, {i}, form).status, c.status);
        EXPECT_EQ(c.integer ? std::to_string(k) : v, c.got);
        EXPECT_EQ(read_chars(unit, "(A1)", 1).status, vn::st_end_of_file);
        EXPECT_EQ(run_close(unit), 0);
    }
}

// Records longer than the buffer, and CR LF split between two windows.
TEST(FormattedRead, RecordsAcrossBufferWindows) {
    input_file file("abcdefghij\r\nklm\r\nnopqrstu\r\n", {}, 5);
    EXPECT_EQ(read_chars(unit, "(A10)", 10).text, "abcdefghij");
    EXPECT_EQ(read_chars(unit, "(A10)", 10).text, "klm       ");
    EXPECT_EQ(read_chars(unit, "(A2)", 2).text, "no");  // the rest of the record is skipped
    EXPECT_EQ(read_chars(unit, "(A2)", 2).status, vn::st_end_of_file);
}

TEST(FormattedRead, AdvanceValuesAndFlags) {
    input_file file("ABCDEF\r\n");
    int32_t k = 0;
    read_form maybe;
    maybe.advance = "MAYBE";
    read_outcome o = read_unit(unit, "(I2)", {in(_vn_inint4, &k)}, maybe);
    EXPECT_EQ(o.calls, (std::vector<int32_t>{vn::st_bad_advance, vn::st_bad_advance}));
    EXPECT_EQ(o.status, vn::st_bad_advance);
    EXPECT_EQ(_vn_get_current_fcb(), nullptr);

    read_form yes_with_size;
    yes_with_size.advance = "YES";
    yes_with_size.flags = 1;
    yes_with_size.size = true;
    o = read_unit(unit, "(I2)", {in(_vn_inint4, &k)}, yes_with_size);
    EXPECT_EQ(o.calls, (std::vector<int32_t>{vn::st_advance_yes_size, vn::st_advance_yes_size}));
    EXPECT_EQ(o.size, -12345);  // no unit was selected: SIZE= is not stored
    EXPECT_EQ(k, 0);

    // Lower case with a trailing blank is NO.
    read_form no;
    no.advance = "no ";
    no.flags = 1;
    no.size = true;
    char c[3];
    o = read_unit(unit, "(A3)", {in_chars(c, 3)}, no);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.size, 3);
    EXPECT_EQ(std::string(c, 3), "ABC");
    EXPECT_EQ(read_chars(unit, "(A3)", 3).text, "DEF");
}

TEST(FormattedRead, NonAdvancingReadsContinueTheRecord) {
    input_file file("ABCDEF\r\n12345\r\nlast\r\n");
    read_form no;
    no.advance = "NO";
    no.flags = 1;
    no.size = true;
    char c[3];
    for (const char *want : {"ABC", "DEF"}) {
        const read_outcome o = read_unit(unit, "(A3)", {in_chars(c, 3)}, no);
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.size, 3);
        EXPECT_EQ(std::string(c, 3), want);
    }
    // An advancing READ at the record's end: blanks, and the record ends.
    EXPECT_EQ(read_chars(unit, "(A3)", 3).text, "   ");

    // T counts from where this statement began in the open record.
    int32_t k = 0;
    EXPECT_EQ(read_unit(unit, "(I2)", {in(_vn_inint4, &k)}, no).status, 0);
    EXPECT_EQ(k, 12);
    EXPECT_EQ(read_unit(unit, "(T2,I1)", {in(_vn_inint4, &k)}).status, 0);
    EXPECT_EQ(k, 4);
    EXPECT_EQ(read_chars(unit, "(A4)", 4).text, "last");
}

TEST(FormattedRead, NonAdvancingReadMeetsTheRecordEnd) {
    input_file file("ABCD\r\nEFG\r\n");
    read_form no;
    no.advance = "NO";
    no.flags = 1;
    no.size = true;
    char c[10];
    const read_outcome o = read_unit(unit, "(A10)", {in_chars(c, 10)}, no);
    EXPECT_EQ(o.calls, (std::vector<int32_t>{0, vn::st_end_of_record}));
    EXPECT_EQ(o.status, vn::st_end_of_record);
    EXPECT_EQ(o.size, 4);
    EXPECT_EQ(std::string(c, 4), "ABCD");
    // The record is finished: the next READ starts on the following one.
    EXPECT_EQ(read_chars(unit, "(A3)", 3).text, "EFG");
}

// A field that starts at the record's end of a non-advancing READ reads as
// the blanks of padding: its item gets the value of a blank field, and the
// READ reports the end of the record.
TEST(FormattedRead, NonAdvancingFieldThatStartsAtTheRecordEnd) {
    for (const char *format : {"(I2,I3)", "(I2,F5.1)", "(I2,G5.1)", "(I2,Z3)"}) {
        SCOPED_TRACE(format);
        input_file file("12\r\n");
        read_form no;
        no.advance = "NO";
        int32_t k[2] = {-1, 99};
        const read_outcome o = read_unit(unit, format, {in(_vn_inint4, k), in(_vn_inint4, k + 1)}, no);
        EXPECT_EQ(o.calls, (std::vector<int32_t>{0, 0, vn::st_end_of_record}));
        EXPECT_EQ(k[0], 12);
        EXPECT_EQ(k[1], 0);
        EXPECT_EQ(run_close(unit), 0);
    }
}

// A non-advancing READ that stops at the end of a last line without CR LF
// leaves a record whose end has not been met: the next READ finds that end,
// and only the one after it the end of the file.
TEST(FormattedRead, NonAdvancingReadToTheEndOfALastLineWithoutLineEnd) {
    input_file file("ABC");
    read_form no;
    no.advance = "NO";
    char c[3];
    EXPECT_EQ(read_unit(unit, "(A3)", {in_chars(c, 3)}, no).status, 0);
    EXPECT_EQ(std::string(c, 3), "ABC");
    EXPECT_EQ(read_unit(unit, "(A3)", {in_chars(c, 3)}, no).status, vn::st_end_of_record);
    EXPECT_EQ(read_chars(unit, "(A3)", 3).status, vn::st_end_of_file);
}

TEST(FormattedRead, SlashInsideANonAdvancingReadEndsItsRecord) {
    input_file file("AB\r\nCDE\r\nF\r\n");
    read_form no;
    no.advance = "NO";
    char c[2];
    EXPECT_EQ(read_unit(unit, "(A1,/,A1)", {in_chars(c, 1, 2)}, no).status, 0);
    EXPECT_EQ(std::string(c, 2), "AC");
    EXPECT_EQ(read_chars(unit, "(A2)", 2).text, "DE");  // the second record stayed open
    EXPECT_EQ(read_chars(unit, "(A1)", 1).text, "F");
}

TEST(FormattedRead, StartFailures) {
    input_file file("1\r\n");
    int32_t rec = 1;
    int32_t k = 0;
    read_form with_rec;
    with_rec.rec = &rec;
    struct start_case {
        std::string name;
        int32_t unit;
        std::string format;
        read_form form;
        int32_t status;
    };
    const std::vector<start_case> cases = {
        {"REC= on a sequential unit", unit, "(I1)", with_rec, vn::st_rec_sequential},
        {"a unit without connection", 11, "(I1)", {}, vn::st_no_unit},
        {"a unit number out of range", 40000, "(I1)", {}, vn::st_bad_unit},
        {"a negative unit number", -1, "(I1)", {}, vn::st_bad_unit},
    };
    for (const start_case &c : cases) {
        SCOPED_TRACE(c.name);
        const read_outcome o = read_unit(c.unit, c.format, {in(_vn_inint4, &k)}, c.form);
        EXPECT_EQ(o.calls, (std::vector<int32_t>{c.status, c.status}));
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(_vn_get_current_fcb(), nullptr);
    }
    // None of them moved the unit.
    EXPECT_EQ(read_unit(unit, "(I1)", {in(_vn_inint4, &k)}).status, 0);
    EXPECT_EQ(k, 1);
}

TEST(FormattedRead, UnformattedUnitGives16516) {
    open_args a;
    a.form = "UNFORMATTED";
    input_file file("", a);
    int32_t k = 0;
    const read_outcome o = read_unit(unit, "(I1)", {in(_vn_inint4, &k)});
    EXPECT_EQ(o.calls, (std::vector<int32_t>{vn::st_not_formatted, vn::st_not_formatted}));
    EXPECT_EQ(o.status, vn::st_not_formatted);
}

TEST(FormattedRead, StatementInProgressGives115) {
    input_file file("12\r\n");
    const bytes f = compile("(I2)");
    ASSERT_EQ(_vn_intzf(unit, f.data(), 1, nullptr, 0, 0), 0);
    EXPECT_EQ(_vn_intzf(unit, f.data(), 1, nullptr, 0, 0), vn::st_in_progress);
}

// A READ without a format reads free-form values, from a unit and from an
// internal file alike.
TEST(FormattedRead, ListDirectedReadReadsItsValues) {
    input_file file("12, 3.5\r\n");
    int32_t k = 7;
    float x = 0;
    const read_outcome o = read_unit(unit, "", {in(_vn_inint4, &k), in(_vn_inrel4, &x)});
    EXPECT_EQ(o.calls, (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(k, 12);
    EXPECT_EQ(x, 3.5f);
    const read_outcome internal = read_internal("", {"34"}, {in(_vn_inint4, &k)});
    EXPECT_EQ(internal.calls, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(k, 34);
}

// Direct-access records written by WRITE and read back by number.
TEST(FormattedRead, DirectAccessRecords) {
    open_args a;
    a.access = "DIRECT";
    a.form = "FORMATTED";
    a.recl = 4;
    input_file file("", a);
    for (int32_t rec : {1, 2, 3}) {
        const bytes f = compile("(I4)");
        int32_t v = rec * 11;
        EXPECT_EQ(_vn_ontzf(unit, f.data(), 1, &rec), 0);
        EXPECT_EQ(_vn_otint4(&v, 1), 0);
        EXPECT_EQ(_vn_otdnf(), 0);
    }
    int32_t rec = 2;
    int32_t k = 0;
    read_form at;
    at.rec = &rec;
    EXPECT_EQ(read_unit(unit, "(I4)", {in(_vn_inint4, &k)}, at).status, 0);
    EXPECT_EQ(k, 22);
    // Without REC= the next record; '/' moves on to the one after it.
    int32_t two[2] = {};
    EXPECT_EQ(read_unit(unit, "(I4)", {in(_vn_inint4, &k)}).status, 0);
    EXPECT_EQ(k, 33);
    rec = 1;
    EXPECT_EQ(read_unit(unit, "(I4/I4)", {in(_vn_inint4, two, 2)}, at).status, 0);
    EXPECT_EQ(two[0], 11);
    EXPECT_EQ(two[1], 22);
    // A field past the record's end is padded (PAD='YES').
    char c[6];
    rec = 3;
    EXPECT_EQ(read_unit(unit, "(A6)", {in_chars(c, 6)}, at).status, 0);
    EXPECT_EQ(std::string(c, 6), "  33  ");

    rec = 7;
    EXPECT_EQ(read_unit(unit, "(I4)", {in(_vn_inint4, &k)}, at).status, vn::st_past_last_record);
    rec = 0;
    EXPECT_EQ(read_unit(unit, "(I4)", {in(_vn_inint4, &k)}, at).status, vn::st_bad_record_number);
    rec = 1;
    EXPECT_EQ(read_unit(unit, "", {in(_vn_inint4, &k)}, at).status, vn::st_list_direct);
    // '/' past the last record.
    rec = 3;
    EXPECT_EQ(read_unit(unit, "(I4/I4)", {in(_vn_inint4, two, 2)}, at).status,
              vn::st_past_last_record);
}

TEST(InternalRead, ScalarAndArrayVariables) {
    int32_t k = 0;
    float x = 0;
    read_outcome o = read_internal("(I3,F5.2)", {"  7 1.25"}, {in(_vn_inint4, &k), in(_vn_inrel4, &x)});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(k, 7);
    EXPECT_EQ(x, 1.25f);

    // One record per element: reversion and '/' move to the next.
    int32_t m[3] = {};
    o = read_internal("(I2)", {"1 ", "2 ", "3 "}, {in(_vn_inint4, m, 3)});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(std::vector<int32_t>(m, m + 3), (std::vector<int32_t>{1, 2, 3}));
    o = read_internal("(I1/I1)", {"45", "67"}, {in(_vn_inint4, m, 2)});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(m[0], 4);
    EXPECT_EQ(m[1], 6);

    // A field beyond the element is padded.
    char c[6];
    o = read_internal("(A6)", {"abcd"}, {in_chars(c, 6)});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(std::string(c, 6), "abcd  ");
}

// Columns after 65535 of a long element are read from where the format
// puts them.
TEST(InternalRead, RecordBeyondSixteenBits) {
    std::string line(70000, 'h');
    line.replace(65661, 3, "xyz");
    line.replace(65564, 3, "abc");
    std::string half(32767, ' ');
    char first[3], second[3];
    const read_outcome o =
        read_internal("(A32767,A32767,TR127,A3,TL100,A3)", {line},
                      {in_chars(half.data(), 32767), in_chars(half.data(), 32767), in_chars(first, 3),
                       in_chars(second, 3)});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(std::string(first, 3), "xyz");
    EXPECT_EQ(std::string(second, 3), "abc");
}

TEST(InternalRead, PastTheLastElementIsEndOfFile) {
    char c[3][2] = {{'#', '#'}, {'#', '#'}, {'#', '#'}};
    const read_outcome o = read_internal("(A)", {"ab", "cd"},
                                         {in_chars(c[0], 2), in_chars(c[1], 2), in_chars(c[2], 2)});
    EXPECT_EQ(o.calls, (std::vector<int32_t>{0, 0, 0, vn::st_end_of_file}));
    EXPECT_EQ(o.status, vn::st_end_of_file);
    EXPECT_EQ(std::string(c[0], 2), "ab");
    EXPECT_EQ(std::string(c[1], 2), "cd");
    EXPECT_EQ(std::string(c[2], 2), "##");

    // A variable of no elements has no record at all.
    int32_t k = 5;
    int32_t none = 0;
    const bytes f = compile("(I1)");
    char v[1] = {'1'};
    EXPECT_EQ(_vn_dcode(0, f.data(), 1, &none, v, 1), vn::st_end_of_file);
    EXPECT_EQ(_vn_inint4(&k, 1), vn::st_end_of_file);
    EXPECT_EQ(_vn_indnf(), vn::st_end_of_file);
    EXPECT_EQ(k, 5);
}

TEST(InternalRead, LeavesTheVariableAsItWas) {
    std::string v = "12345";
    const std::string before = v;
    const bytes f = compile("(I2,T1,A3)");
    int32_t one = 1;
    int32_t k = 0;
    char c[3];
    EXPECT_EQ(_vn_dcode(0, f.data(), 1, &one, v.data(), uint32_t(v.size())), 0);
    EXPECT_EQ(_vn_inint4(&k, 1), 0);
    EXPECT_EQ(_vn_inchr(c, 3, 1), 0);
    EXPECT_EQ(_vn_indnf(), 0);
    EXPECT_EQ(k, 12);
    EXPECT_EQ(std::string(c, 3), "123");
    EXPECT_EQ(v, before);
}

// Standard input replaced by a host handle for the rest of the test (each
// test runs in a process of its own). The library connects the console
// unit to whatever standard input is when the unit is first used.
void redirect_standard_input(const std::string &path) {
#ifdef _WIN32
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    SetStdHandle(STD_INPUT_HANDLE, h);
#else
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(dup2(fd, STDIN_FILENO), STDIN_FILENO);
    close(fd);
#endif
}

void redirect_standard_input(vn::host::handle h) {
#ifdef _WIN32
    SetStdHandle(STD_INPUT_HANDLE, reinterpret_cast<HANDLE>(h));
#else
    ASSERT_EQ(dup2(vn::host::fd_of(h), STDIN_FILENO), STDIN_FILENO);
#endif
}

TEST(ConsoleRead, StandardInputFromAFile) {
    temp_dir dir;
    const std::string path = dir.file("stdin.txt");
    write_file(path, "12\r\nabc\r\n");
    redirect_standard_input(path);
    int32_t k = 0;
    EXPECT_EQ(read_unit(console_star, "(I2)", {in(_vn_inint4, &k)}).status, 0);
    EXPECT_EQ(k, 12);
    EXPECT_EQ(read_chars(5, "(A4)", 4).text, "abc ");  // unit 5 is the same console unit
    EXPECT_EQ(read_chars(console_star, "(A4)", 4).status, vn::st_end_of_file);
}

TEST(ConsoleRead, StandardInputFromAPipeWithAPrompt) {
    host_pipe pipe;
    ASSERT_TRUE(pipe.put("7\r\nlast"));
    pipe.close_write();
    redirect_standard_input(pipe.read_end);
    char prompt[] = "? ";
    _vn__prompt = {prompt, 2};
    int32_t k = 0;
    record_read last{};
    const std::string shown = capture_standard(standard_stream::output, [&] {
        _vn_console_main();  // a console program; it takes the standard handles now
        EXPECT_EQ(read_unit(console_star, "(I3)", {in(_vn_inint4, &k)}).status, 0);
        last = read_chars(console_star, "(A4)", 4);
    });
    EXPECT_EQ(k, 7);
    EXPECT_EQ(last.status, 0);
    EXPECT_EQ(last.text, "last");
    EXPECT_EQ(shown.substr(0, 2), "? ");
    _vn__prompt = {nullptr, 0};
    // At the end of the pipe every READ meets the end of file, and none waits.
    EXPECT_EQ(read_chars(console_star, "(A1)", 1).status, vn::st_end_of_file);
    EXPECT_EQ(read_chars(console_star, "(A1)", 1).status, vn::st_end_of_file);
}

#ifndef _WIN32
// Lines typed at a terminal or sent through a pipe end with LF alone here;
// the console read hands them over with CR LF, as the Win32 console does, so
// each line is one record. A CR LF that is already there is left alone.
TEST(ConsoleRead, LinesEndingInLineFeedAloneAreRecords) {
    host_pipe pipe;
    ASSERT_TRUE(pipe.put("12\n34\r\nxy\n"));
    pipe.close_write();
    redirect_standard_input(pipe.read_end);
    int32_t a = 0, b = 0;
    EXPECT_EQ(read_unit(console_star, "(I5)", {in(_vn_inint4, &a)}).status, 0);
    EXPECT_EQ(read_unit(console_star, "(I5)", {in(_vn_inint4, &b)}).status, 0);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 34);
    EXPECT_EQ(read_chars(console_star, "(A3)", 3).text, "xy ");
}
#endif

#ifndef _WIN32
// A named pipe read by the console unit: whenever no writer holds it, a
// read finds its end, as when the end of file is typed at a terminal; the
// next READ reads again and gets what a later writer sent.
TEST(ConsoleRead, EndOfFileAtTheConsoleIsForgottenByTheNextRead) {
    temp_dir dir;
    const std::string path = dir.file("console");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(fcntl(reader, F_SETFL, fcntl(reader, F_GETFL) & ~O_NONBLOCK), 0);
    ASSERT_EQ(dup2(reader, STDIN_FILENO), STDIN_FILENO);
    close(reader);
    auto type = [&](const std::string &text) {
        const int writer = open(path.c_str(), O_WRONLY);
        ASSERT_GE(writer, 0);
        ASSERT_EQ(write(writer, text.data(), text.size()), ssize_t(text.size()));
        close(writer);
    };
    int32_t k = 0;
    type("12\r\n");
    EXPECT_EQ(read_unit(console_star, "(I2)", {in(_vn_inint4, &k)}).status, 0);
    EXPECT_EQ(k, 12);
    EXPECT_EQ(read_unit(console_star, "(I2)", {in(_vn_inint4, &k)}).status, vn::st_end_of_file);
    type("34\r\n");
    EXPECT_EQ(read_unit(console_star, "(I2)", {in(_vn_inint4, &k)}).status, 0);
    EXPECT_EQ(k, 34);
}
#endif

} // namespace
