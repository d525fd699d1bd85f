// The formatted WRITE frame on real files and internal files: records and
// their CR LF, ADVANCE=, records left open and continued, the start's
// failures, a WRITE inside another statement, direct-access records, the
// '\' mark by carriage control, and the internal-file unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <utility>
#include <string>
#include <vector>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "core/units.h"
#include "support/open_util.h"
#include "support/test_util.h"
#include "support/write_util.h"
#include "vunowiod/format.h"
#include "vunowiod/read.h"
#include "vunowiod/records.h"
#include "vunowiod/statement.h"

namespace {

using namespace vntest;

constexpr int32_t unit = 10;

// A file in a fresh directory, connected to unit 10 by OPEN.
struct connected_file {
    temp_dir dir;
    std::string path = dir.file("out.txt");

    explicit connected_file(open_args a = {}, int32_t headerless = 0) {
        set_options(headerless, 4096);
        a.file = path;
        EXPECT_EQ(run_open(unit, a), 0);
    }
    std::string close_and_read() {
        EXPECT_EQ(run_close(unit), 0);
        return read_file(path);
    }
};

// WRITE(u, fmt[, ADVANCE=advance][, REC=*rec]) items, as compiled code runs it.
outcome write_unit(int32_t u, const std::string &fmt, const std::vector<item> &items,
                   const char *advance = nullptr, int32_t *rec = nullptr) {
    const bytes f = compile(fmt);
    const int32_t st =
        advance ? _vn_ontzfa(u, 0, advance, uint32_t(std::strlen(advance)), f.data(), 1, rec, 0, 0)
                : _vn_ontzf(u, f.data(), 1, rec);
    return finish(st, items);
}

struct file_case {
    std::string name;
    std::string format;
    std::vector<item> items;
    std::string bytes;
    int32_t status;
};

TEST(FormattedWrite, RecordsOnAFile) {
    const std::vector<file_case> cases = {
        {"one record per item under (I5)", "(I5)", {i4({1, 22, 333})},
         "    1\r\n   22\r\n  333\r\n", 0},
        {"(2I5) with three items", "(2I5)", {i4({1, 22, 333})}, "    1   22\r\n  333\r\n", 0},
        {"a literal twice, then 20608", "('X')", {i4({1})}, "X\r\nX\r\n", vn::st_fmt_no_data},
        {"nX at the record end writes nothing", "('ab',3X)", {}, "ab\r\n", 0},
        {"a gap before the next field is blank", "('abc',T10,'d')", {}, "abc      d\r\n", 0},
        {"TL overwrites, the record keeps its end", "('abcdef',TL4,'XY')", {}, "abXYef\r\n", 0},
        {"TL never left of column 1", "('abc',TL9,'Z')", {}, "Zbc\r\n", 0},
        {"'/' ends records, with its count", "('a',/,'b',//,'c')", {},
         "a\r\nb\r\n\r\nc\r\n", 0},
        {"the record keeps what was written before a failure", "('abc',F5.1)", {i4({1})},
         "abc\r\n", vn::st_edit_type},
        {"an empty item list writes an empty record", "()", {}, "\r\n", 0},
        {"an empty literal still fills the gap before it", "(I5,10X,'')", {i4({1})},
         "    1          \r\n", 0},
    };
    for (const file_case &c : cases) {
        SCOPED_TRACE(c.name + ": " + c.format);
        connected_file file;
        const outcome o = write_unit(unit, c.format, c.items);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(file.close_and_read(), c.bytes);
    }
}

TEST(FormattedWrite, RecordCounterAndNextStatement) {
    connected_file file;
    EXPECT_EQ(write_unit(unit, "(I5)", {i4({1, 22, 333})}).status, 0);
    EXPECT_EQ(unit_fcb(unit)->record_number, 3);
    EXPECT_EQ(write_unit(unit, "('abc',F5.1)", {i4({1})}).status, vn::st_edit_type);
    EXPECT_EQ(write_unit(unit, "(A)", {chr({"next"})}).status, 0);
    EXPECT_EQ(unit_fcb(unit)->record_number, 5);
    EXPECT_EQ(file.close_and_read(), "    1\r\n   22\r\n  333\r\nabc\r\nnext\r\n");
}

TEST(FormattedWrite, AdvanceValues) {
    struct advance_case {
        std::string text;
        uint8_t mode;
    };
    const std::vector<advance_case> cases = {
        {"YES", 1}, {"yes", 1}, {"Yes  ", 1}, {"NO", 2},   {"no ", 2},  {"nO", 2},
        {" NO", 0}, {"MAYBE", 0}, {"", 0},     {"N", 0},    {"YESNO", 0},
    };
    for (const advance_case &c : cases) {
        std::string copy = c.text;
        const vn_chardesc d{copy.data(), int32_t(copy.size())};
        EXPECT_EQ(_vn_determine_advance_type(&d), c.mode) << '"' << c.text << '"';
    }
}

// A bad ADVANCE= starts no statement: no unit, and every call of the
// statement returns 16562, which replaced the last statement's status.
TEST(FormattedWrite, BadAdvanceStartsNothing) {
    connected_file file;
    EXPECT_EQ(write_unit(11, "(I5)", {i4({1})}).status, vn::st_no_unit);
    const outcome o = write_unit(unit, "(I5)", {i4({1})}, " NO");
    EXPECT_EQ(o.calls, (std::vector<int32_t>{vn::st_bad_advance, vn::st_bad_advance}));
    EXPECT_EQ(o.status, vn::st_bad_advance);
    EXPECT_EQ(_vn_get_current_fcb(), nullptr);
    EXPECT_EQ(file.close_and_read(), "");
}

TEST(FormattedWrite, NonAdvancingRecordsAreContinued) {
    struct step {
        std::string format;
        std::vector<item> items;
        const char *advance;
    };
    struct continuation_case {
        std::string name;
        std::vector<step> steps;
        std::string bytes;
    };
    const std::vector<continuation_case> cases = {
        {"the next WRITE continues the record",
         {{"(A)", {chr({"abc"})}, "no "}, {"(A)", {chr({"de"})}, nullptr}}, "abcde\r\n"},
        {"the tab origin is where the open record was left",
         {{"('abc')", {}, "NO"}, {"('de',TL5,'X')", {}, "YES"}}, "abcXe\r\n"},
        {"'/' in a non-advancing WRITE ends its record",
         {{"('ab',/,'cd')", {}, "NO"}, {"('ef')", {}, nullptr}}, "ab\r\ncdef\r\n"},
        {"a trailing X is kept for the next WRITE",
         {{"('ab',2X)", {}, "NO"}, {"('c')", {}, nullptr}}, "ab  c\r\n"},
        {"two non-advancing WRITEs, then the end",
         {{"(I2)", {i4({1})}, "NO"}, {"(I2)", {i4({2})}, "NO"}, {"()", {}, nullptr}}, " 1 2\r\n"},
    };
    for (const continuation_case &c : cases) {
        SCOPED_TRACE(c.name);
        connected_file file;
        for (const step &s : c.steps) write_unit(unit, s.format, s.items, s.advance);
        EXPECT_EQ(file.close_and_read(), c.bytes);
    }
}

// A WRITE after a non-advancing READ goes on from where the READ stopped,
// with that column as its tab origin: the record's rest gives way to it.
TEST(FormattedWrite, WriteContinuesARecordLeftOpenByARead) {
    struct read_write_case {
        std::string format;
        std::string bytes;
    };
    const std::vector<read_write_case> cases = {
        {"('XY')", "abXY\r\n"},
        {"('XY',TL1,'Z')", "abXZ\r\n"},
        {"('XY',T1,'Z')", "abZY\r\n"},
        {"(2X,'Z')", "ab  Z\r\n"},
    };
    for (const read_write_case &c : cases) {
        SCOPED_TRACE(c.format);
        temp_dir dir;
        const std::string path = dir.file("in.txt");
        write_file(path, "abcdef\r\nghij\r\n");
        set_options(0, 4096);
        open_args a;
        a.file = path;
        ASSERT_EQ(run_open(unit, a), 0);
        const bytes a2 = compile("(A2)");
        char got[2];
        ASSERT_EQ(_vn_intzfa(unit, 0, "NO", 2, a2.data(), 1, nullptr, 0, 0), 0);
        ASSERT_EQ(_vn_inchr(got, 2, 1), 0);
        ASSERT_EQ(_vn_indnf(), 0);
        EXPECT_EQ(write_unit(unit, c.format, {}).status, 0);
        EXPECT_EQ(run_close(unit), 0);
        EXPECT_EQ(read_file(path), c.bytes);
    }
}

// An ADVANCE='NO' start that fails on another unit must not make the next
// plain WRITE non-advancing.
TEST(FormattedWrite, FailedNonAdvancingStartDoesNotLinger) {
    connected_file file;
    EXPECT_EQ(write_unit(11, "(A)", {chr({"x"})}, "NO").status, vn::st_no_unit);
    EXPECT_EQ(write_unit(unit, "(A)", {chr({"a"})}).status, 0);
    EXPECT_EQ(write_unit(unit, "(A)", {chr({"b"})}).status, 0);
    EXPECT_EQ(file.close_and_read(), "a\r\nb\r\n");
}

TEST(FormattedWrite, StartFailures) {
    {
        SCOPED_TRACE("no unit");
        set_options(0, 4096);
        const outcome o = write_unit(11, "(I5)", {i4({1})});
        EXPECT_EQ(o.calls, (std::vector<int32_t>{vn::st_no_unit, vn::st_no_unit}));
        EXPECT_EQ(o.status, vn::st_no_unit);
    }
    {
        SCOPED_TRACE("unformatted unit");
        open_args a;
        a.form = "UNFORMATTED";
        connected_file file(a);
        EXPECT_EQ(write_unit(unit, "(I5)", {i4({1})}).status, vn::st_not_formatted);
        EXPECT_EQ(_vn_get_current_fcb(), nullptr);
        run_close(unit);
    }
    {
        SCOPED_TRACE("REC= on a sequential unit");
        connected_file file;
        int32_t rec = 3;
        EXPECT_EQ(write_unit(unit, "(I5)", {i4({1})}, nullptr, &rec).status, vn::st_rec_sequential);
        EXPECT_EQ(file.close_and_read(), "");
    }
    {
        SCOPED_TRACE("unit number outside the range");
        EXPECT_EQ(write_unit(40000, "(I5)", {i4({1})}).status, vn::st_bad_unit);
    }
}

// A READ that met the end of the file leaves the unit after its endfile
// record, where a WRITE is refused.
TEST(FormattedWrite, AfterTheEndfileRecord) {
    connected_file file;
    ASSERT_TRUE(vn::begin_unit_statement(vn::stmt, unit, true));
    _vn_set_read_mode();
    while (vn::stmt.status == 0) _vn_get_byte();
    EXPECT_EQ(vn::stmt.status, vn::st_end_of_file);
    _vn_release_fcb();
    EXPECT_EQ(write_unit(unit, "(A)", {chr({"abc"})}).status, vn::st_write_after_endfile);
    EXPECT_EQ(file.close_and_read(), "");
}

// A function referenced in an I/O list that starts a WRITE of its own.
TEST(FormattedWrite, WriteInsideAnotherStatement) {
    connected_file file;
    const bytes f = compile("(I3)");
    ASSERT_EQ(_vn_ontzf(unit, f.data(), 1, nullptr), 0);
    vn_fcb *outer = _vn_get_current_fcb();
    const int32_t n = 1;
    EXPECT_EQ(_vn_otint4(&n, 1), 0);
    const int32_t record_pos = outer->record_pos;
    EXPECT_EQ(_vn_ontzf(unit, f.data(), 1, nullptr), vn::st_in_progress);
    EXPECT_EQ(outer->record_pos, record_pos);
    EXPECT_EQ(_vn_get_current_fcb(), nullptr);
    EXPECT_EQ(_vn_otint4(&n, 1), vn::st_in_progress);
    EXPECT_EQ(_vn_otdnf(), vn::st_in_progress);
    EXPECT_EQ(write_unit(unit, "(I3)", {i4({2})}).status, 0);
}

// With FORTRAN carriage control a record ended by '\' lets the next one
// continue its line; on a LIST unit '\' and '$' leave each record its CR LF.
TEST(FormattedWrite, RecordMarksFollowCarriageControl) {
    struct mark_case {
        std::string carriage_control;
        std::string first;
        std::string bytes;
    };
    const std::vector<mark_case> cases = {
        {"FORTRAN", "(' abc',\\)", "\r\nabc def\r\n"},
        {"FORTRAN", "(' abc')", "\r\nabc\r\ndef\r\n"},
        {"LIST", "(' abc',\\)", " abc\r\n def\r\n"},
        {"LIST", "(' abc',$)", " abc\r\n def\r\n"},
    };
    for (const mark_case &c : cases) {
        SCOPED_TRACE(c.carriage_control + " " + c.first);
        open_args a;
        a.carriage_control = c.carriage_control;
        connected_file file(a);
        EXPECT_EQ(write_unit(unit, c.first, {}).status, 0);
        EXPECT_EQ(write_unit(unit, "(' def')", {}).status, 0);
        EXPECT_EQ(file.close_and_read(), c.bytes);
    }
}

TEST(FormattedWrite, DirectAccessRecords) {
    open_args a;
    a.access = "DIRECT";
    a.form = "FORMATTED";
    a.recl = 6;
    connected_file file(a, 1);
    int32_t rec = 2;
    EXPECT_EQ(write_unit(unit, "('ab')", {}, nullptr, &rec).status, 0);
    rec = 3;
    EXPECT_EQ(write_unit(unit, "(I3,/,I3)", {i4({1, 2})}, nullptr, &rec).status, 0);
    rec = 1;
    EXPECT_EQ(write_unit(unit, "('a',$)", {}, nullptr, &rec).status, vn::st_dollar_direct);
    EXPECT_EQ(write_unit(unit, "(A7)", {chr({"x"})}, nullptr, &rec).status,
              vn::st_record_too_short);
    const bytes list_directed = compile("(I5)");
    EXPECT_EQ(_vn_ontzf(unit, list_directed.data(), 0, &rec), vn::st_list_direct);
    EXPECT_EQ(_vn_otdnf(), vn::st_list_direct);
    EXPECT_EQ(file.close_and_read(), "      "
                                     "ab    "
                                     "  1   "
                                     "  2   ");
}

// A READ that fails on its '/' leaves the unit's column where it stopped;
// the next statement's record still starts at column 1, for a WRITE as for
// a READ.
struct direct_after_failed_read {
    direct_after_failed_read() {
        int32_t one = 1;
        EXPECT_EQ(write_unit(unit, "('abcdef')", {}, nullptr, &one).status, 0);
        const bytes two_records = compile("(A3,/,A3)");
        char got[6];
        EXPECT_EQ(_vn_intzf(unit, two_records.data(), 1, &one, 0, 0), 0);
        EXPECT_EQ(_vn_inchr(got, 3, 2), vn::st_past_last_record);
        EXPECT_EQ(_vn_indnf(), vn::st_past_last_record);
    }
    static open_args direct() {
        open_args a;
        a.access = "DIRECT";
        a.form = "FORMATTED";
        a.recl = 6;
        return a;
    }
    connected_file file{direct(), 1};
    int32_t rec = 1;
};

TEST(FormattedWrite, DirectRecordStartsAtColumnOneAfterAFailedStatement) {
    direct_after_failed_read u;
    EXPECT_EQ(write_unit(unit, "('xy',T1,'Z')", {}, nullptr, &u.rec).status, 0);
    EXPECT_EQ(u.file.close_and_read(), "Zy    ");
}

TEST(FormattedWrite, DirectReadStartsAtColumnOneAfterAFailedStatement) {
    direct_after_failed_read u;
    const bytes first_column = compile("(T1,A1)");
    char first = 0;
    ASSERT_EQ(_vn_intzf(unit, first_column.data(), 1, &u.rec, 0, 0), 0);
    EXPECT_EQ(_vn_inchr(&first, 1, 1), 0);
    EXPECT_EQ(_vn_indnf(), 0);
    EXPECT_EQ(first, 'a');
}

TEST(FormattedWrite, InternalFileRecords) {
    // Each record is blank-filled when the WRITE reaches it.
    outcome o = write_internal("('ab',/,'c')", 4, {}, 3);
    EXPECT_EQ(o.text, "ab  c   ####");
    EXPECT_EQ(o.status, 0);
    o = write_internal("('ab',/,'cd',/,'ef')", 4, {}, 2);
    EXPECT_EQ(o.text, "ab  cd  ");
    EXPECT_EQ(o.status, vn::st_past_last_record);
    // A variable of no elements is never written.
    o = write_internal("('ab')", 4, {}, 0);
    EXPECT_EQ(o.status, vn::st_past_last_record);
    // A failed statement leaves the unit away from column 1; the next starts there.
    EXPECT_EQ(write_internal("('ab',/,'cd')", 2, {}, 1).status, vn::st_past_last_record);
    EXPECT_EQ(write_internal("('abc',TL3,'X')", 3, {}).text, "Xbc");
}

// A unit reaches 2^31 - 1 bytes of its file. The files here are sparse:
// made that large by resizing, not by writing.
constexpr uint64_t reach = 0x7FFFFFFF;

// The size of the file at path and its last n bytes.
std::pair<uint64_t, std::string> file_tail(const std::string &path, size_t n) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(0, std::ios::end);
    const uint64_t size = uint64_t(in.tellg());
    std::string tail(n, '\0');
    in.seekg(std::streamoff(size - n));
    in.read(tail.data(), std::streamsize(n));
    return {size, tail};
}

// Records appended up to the end of reach are written; the one that would
// pass it is refused before any byte of it reaches the file, and the
// bytes before it stay.
TEST(FormattedWrite, SequentialAppendStopsAtTheEndOfReach) {
    temp_dir dir;
    const std::string path = dir.file("big.txt");
    write_file(path, "first\r\n");
    std::filesystem::resize_file(path, reach - 10);
    set_options(0, 4096);
    open_args a;
    a.file = path;
    a.position = "APPEND";
    ASSERT_EQ(run_open(unit, a), 0);
    EXPECT_EQ(write_unit(unit, "(A)", {chr({"abcdefgh"})}).status, 0);
    EXPECT_EQ(write_unit(unit, "(A)", {chr({"x"})}).status, vn::st_write_failed);
    EXPECT_EQ(run_close(unit), 0);
    EXPECT_EQ(file_tail(path, 10), std::make_pair(reach, std::string("abcdefgh\r\n")));
}

// Direct records end within reach or are not written; the connection stays
// usable after the refusal, and no record number passes 2^31 - 1. The
// option block is a program's: one per test.
void direct_records_at_the_end_of_reach(int32_t headerless) {
    temp_dir dir;
    const std::string path = dir.file("big.dat");
    set_options(headerless, 4096);
    open_args a;
    a.file = path;
    a.access = "DIRECT";
    a.form = "FORMATTED";
    a.recl = 1;
    ASSERT_EQ(run_open(unit, a), 0);
    int32_t rec = 1;
    ASSERT_EQ(write_unit(unit, "('a')", {}, nullptr, &rec).status, 0);
    ASSERT_EQ(run_close(unit), 0);
    std::filesystem::resize_file(path, reach - 1);
    ASSERT_EQ(run_open(unit, a), 0);
    // The last record within reach ends at offset 2^31 - 1.
    rec = int32_t(reach - 1) + headerless;
    EXPECT_EQ(write_unit(unit, "('y')", {}, nullptr, &rec).status, 0);
    rec = int32_t(reach);
    EXPECT_EQ(write_unit(unit, "('z')", {}, nullptr, &rec).status,
              headerless ? 0 : vn::st_write_failed);
    // The record after 2^31 - 1 has no number.
    EXPECT_EQ(write_unit(unit, "('q',/,'r')", {}, nullptr, &rec).status, vn::st_write_failed);
    rec = 2;
    EXPECT_EQ(write_unit(unit, "('b')", {}, nullptr, &rec).status, 0);
    EXPECT_EQ(run_close(unit), 0);
    EXPECT_EQ(file_tail(path, 1), std::make_pair(reach, std::string(headerless ? "q" : "y")));
}

TEST(FormattedWrite, DirectRecordsStopAtTheEndOfReach) { direct_records_at_the_end_of_reach(0); }
TEST(FormattedWrite, HeaderlessDirectRecordsStopAtTheEndOfReach) { direct_records_at_the_end_of_reach(1); }

// Records longer than 65535 characters: every column move and field after
// column 65535 lands where the format puts it. Two fields of 32767 fill the
// first 65534 columns; then each text goes to its offset.
TEST(FormattedWrite, InternalRecordBeyondSixteenBits) {
    struct placed {
        size_t offset;
        std::string text;
    };
    struct long_case {
        std::string format;
        std::vector<placed> texts;
    };
    const std::vector<long_case> cases = {
        {"(A32767,A32767,TR127,A3)", {{65661, "xyz"}}},
        {"(A32767,A32767,TR127,A3,TL100,A3)", {{65661, "xyz"}, {65564, "abc"}}},
        {"(A32767,A32767,TR127,TR127,TR127,X,A3)", {{65916, "xyz"}}},
        {"(A32767,A32767,A3,A3)", {{65534, "xyz"}, {65537, "abc"}}},
        {"(A32767,A32767,A3,T32000,A3)", {{65534, "xyz"}, {31999, "abc"}}},
    };
    constexpr uint32_t length = 70000;
    const std::string half(32767, 'h');
    for (const long_case &c : cases) {
        SCOPED_TRACE(c.format);
        std::vector<item> items = {chr({half}), chr({half})};
        std::string expected = half + half + std::string(length - 2 * half.size(), ' ');
        for (const placed &p : c.texts) {
            items.push_back(chr({p.text}));
            expected.replace(p.offset, p.text.size(), p.text);
        }
        const outcome o = write_internal(c.format, length, items);
        EXPECT_EQ(o.status, 0);
        const auto differs = std::mismatch(o.text.begin(), o.text.end(), expected.begin(), expected.end());
        EXPECT_TRUE(o.text == expected) << "first difference at " << (differs.first - o.text.begin());
    }
}

TEST(FormattedWrite, InternalFileUnit) {
    write_internal("(I2)", 2, {i4({1})});
    vn_fcb *f = vn::find_unit(vn::unit_internal);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::string(f->name, f->name_length), "<INTERNAL>");
    EXPECT_EQ(f->direct & vn::direct_access, vn::direct_access);
    EXPECT_EQ(f->internal, 1);
    EXPECT_EQ(f->formatted, vn::fmt_formatted);
    write_internal("(I2)", 2, {i4({2})});
    EXPECT_EQ(vn::find_unit(vn::unit_internal), f);
    // An internal WRITE inside another statement is refused too.
    const bytes fmt = compile("(I2)");
    std::string var(2, ' ');
    int32_t count = 1;
    ASSERT_EQ(_vn_ncode(0, fmt.data(), 1, &count, var.data(), 2), 0);
    EXPECT_EQ(_vn_ncode(0, fmt.data(), 1, &count, var.data(), 2), vn::st_in_progress);
    EXPECT_EQ(_vn_otdnf(), vn::st_in_progress);
}

} // namespace
