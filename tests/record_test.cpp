// Formatted records: every row of the carriage-control table, pending '$'
// and '\', record ends on each kind of unit, the write-out of unbuffered
// units, column moves on files and on a device, input records with PAD=
// and non-advancing reads, and the close.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "files/record.h"
#include "core/statement.h"
#include "support/test_util.h"
#include "support/unit_setup.h"
#include "vunowiod/records.h"

namespace {

using vntest::connect;
using vntest::finish;
using vntest::record_unit;
using vntest::start;

const std::string le = "\r\n";

std::string repeat(const std::string &s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

// A nonzero carriage_control makes a FORTRAN unit, whose records begin with a control character; 0
// makes a LIST unit, whose first byte is data. Tests pass a buffer_size of 1, 2 or 4 to force
// bytes through the buffer early and to split records and line ends between two fillings; the
// default of 1024 holds a whole test file.
record_unit text_file(const std::string &path, uint8_t carriage_control, uint16_t buffer_size = 1024) {
    record_unit u;
    u.file.name = path;
    u.file.action = vntest::shared_read_write;
    u.carriage_control = carriage_control;
    u.buffer_size = buffer_size;
    return u;
}

// The start of a WRITE on a sequential unit, as the statement layer does it.
vn_fcb *start_write(uint16_t unit = 10) {
    vn_fcb *f = start(unit);
    vn::stmt.begin_transfer(false);
    _vn_set_write_mode();
    // While this is set, the next byte is taken as the control character. It stays 0 on a LIST
    // unit, and also after a non-advancing WRITE, where the new text carries on the open line and
    // its first byte must be data.
    f->at_record_start = f->carriage_control && !f->prev_nonadvancing;
    return f;
}

// The start of a READ on a sequential unit.
vn_fcb *start_read(uint16_t unit = 10) {
    vn_fcb *f = start(unit);
    vn::stmt.begin_transfer(true);
    // The READ counts its record here, before any byte is fetched; start_write leaves the number
    // alone.
    f->record_number += 1;
    f->record_length = 32767;
    _vn_set_read_mode();
    f->at_record_start = 1;
    // One unit serves several READs in these tests, so the end-of-record state met by an earlier
    // one is cleared before the next begins.
    f->input_at_eor = vn::eor_none;
    return f;
}

// The position check comes before the bytes, as a column move may have come between two puts. Even
// an empty string makes both calls, so a test that wants a record with no transfer at all has to
// skip put.
void put(const std::string &s) {
    _vn_check_position();
    _vn_put_n_fmt_bytes(s.data(), uint32_t(s.size()));
}

// Fetches one byte per call and does not stop at the record's end: what comes back there is a
// blank, '\r' or 0xFF, depending on padding and on how the record ends. The caller learns of the
// condition from finish().
std::string get_chars(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += char(_vn_get_fmt_byte());
    return s;
}

// One row of the carriage-control table, as the text states it.
struct cc_expect {
    char c;
    // Bytes expected before the data: normal when no '$' or '\' is pending, after_input when one
    // is pending on a console unit whose last transfer was a READ. There the typed Enter has
    // already moved to a new line, so one line end is left out.
    std::string normal, after_input;
};
// From '2' on, a digit n writes n + 1 line ends: '3' gives four, or three after console input. '0'
// gives two, and '1' gives one and a form feed. 'X' stands for a character with no meaning of its
// own, which acts like a blank.
const cc_expect cc_rows[] = {
    {' ', le, ""},
    {'0', repeat(le, 2), le},
    {'1', le + "\f", "\f"},
    {'2', repeat(le, 3), repeat(le, 2)},
    {'3', repeat(le, 4), repeat(le, 3)},
    {'4', repeat(le, 5), repeat(le, 4)},
    {'5', repeat(le, 6), repeat(le, 5)},
    {'6', repeat(le, 7), repeat(le, 6)},
    {'7', repeat(le, 8), repeat(le, 7)},
    {'8', repeat(le, 9), repeat(le, 8)},
    {'9', repeat(le, 10), repeat(le, 9)},
    {'+', "\r", ""},
    {'&', "", ""},
    {'X', le, ""},
};

enum class pending { none, dollar, backslash, both };

// Runs the 14 rows against four pending states and two kinds of unit, 112 combinations, each on a
// new file so that no mark or line end carries over from the one before.
TEST(Record, CarriageControlTable) {
    for (const cc_expect &row : cc_rows) {
        for (pending p : {pending::none, pending::dollar, pending::backslash, pending::both}) {
            for (bool console : {false, true}) {
                SCOPED_TRACE(testing::Message() << "c '" << row.c << "' pending " << int(p) << " console " << console);
                vntest::temp_dir dir;
                std::string path = dir.file("cc");
                vn_fcb *f = connect(text_file(path, 1));
                ASSERT_TRUE(f);
                f->console_read = console;  // a console unit after a console READ
                // Set for both kinds of unit, so that the check at the end can show that a write
                // to the console unit clears it and a write to another unit leaves it alone.
                vn::io.after_console_input = 1;
                start_write();
                // The marks must be in place before the first byte, because handling the control
                // character is what uses them up; they are expected to be 0 afterwards.
                f->dollar_mark = p == pending::dollar || p == pending::both;
                f->backslash_mark = p == pending::backslash || p == pending::both;
                _vn_put_fmt_byte(uint8_t(row.c));
                _vn_put_fmt_byte('Z');
                EXPECT_EQ(finish(), 0);
                // The file is read while the unit is still open. Reading it after the close would
                // add the line end that closing a FORTRAN unit writes.
                EXPECT_EQ(_vn_flush_unit(10), 0);

                std::string want;
                // The position counts the control character, so a record of control and 'Z' ends
                // at 2. A '&' that continues the line is not counted, which leaves 1. Where '&' is
                // written as data or follows console input, the count is 2 again.
                bool continues = row.c == '&';
                if (p == pending::none) {
                    want = row.normal;
                } else if (console) {
                    want = row.after_input;
                    continues = false;
                } else if (p == pending::backslash) {
                    // With '\' alone pending, the control character loses its meaning and is
                    // written as it is: '1' then 'Z' gives "1Z", with no line end and no form
                    // feed.
                    want = std::string(1, row.c);  // data on the same line
                    continues = false;
                } else {
                    // Reached with '$' pending, alone or together with '\', so '$' wins over '\'
                    // on a file. The control works as usual, '0' still giving two line ends,
                    // except that '+' writes no carriage return.
                    want = row.c == '+' ? "" : row.normal;
                }
                EXPECT_EQ(vntest::read_file(path), want + "Z");
                EXPECT_EQ(f->record_pos, continues ? 1 : 2);
                EXPECT_EQ(f->dollar_mark | f->backslash_mark, 0);
                EXPECT_EQ(vn::io.after_console_input, console ? 0 : 1);
                vntest::close_unit();
            }
        }
    }
}

// 'A' is no known control character, so it is dropped and acts as a blank: "ABC" comes out as a
// line end and "BC". The line end after the data appears only with the close.
TEST(Record, FirstCharacterOfAFortranRecordIsItsControl) {
    vntest::temp_dir dir;
    std::string path = dir.file("f");
    ASSERT_TRUE(connect(text_file(path, 1)));
    start_write();
    put("ABC");
    _vn_end_output_record();
    EXPECT_EQ(finish(), 0);
    _vn_flush_unit(10);
    EXPECT_EQ(vntest::read_file(path), "\r\nBC");  // its line end waits for the next record
    EXPECT_EQ(vntest::close_unit(), 0);
    EXPECT_EQ(vntest::read_file(path), "\r\nBC\r\n");
}

TEST(Record, RecordsOnAFortranUnit) {
    struct records_case {
        std::vector<std::string> records;
        std::string file;  // after CLOSE
    };
    // In the first case '0' writes two line ends before X, '1' writes a line end and a form feed
    // before Y, and the close adds the last line end.
    const records_case cases[] = {
        {{"0X", "1Y"}, "\r\n\r\nX\r\n\fY\r\n"},
        {{""}, "\r\n\r\n"},                  // an empty record is still a line
        {{"AX", "&Y"}, "\r\nXY\r\n"},        // '&' continues the line
        {{" A", "+B"}, "\r\nA\rB\r\n"},      // '+' overprints
    };
    for (const records_case &c : cases) {
        SCOPED_TRACE(c.file);
        vntest::temp_dir dir;
        std::string path = dir.file("f");
        ASSERT_TRUE(connect(text_file(path, 1)));
        for (const std::string &r : c.records) {
            start_write();
            // Without a put, the end of the record still finds at_record_start set, and has to
            // start the line itself; the close then ends it, which makes two line ends for one
            // empty record.
            if (!r.empty()) put(r);
            _vn_end_output_record();
            EXPECT_EQ(finish(), 0);
        }
        EXPECT_EQ(vntest::close_unit(), 0);
        EXPECT_EQ(vntest::read_file(path), c.file);
    }
}

TEST(Record, CloseEndsTheLastLineUnlessItsLineEndWasSuppressed) {
    struct close_case {
        uint8_t backslash, dollar;  // marks met in the last record
        const char *tail;
    };
    const close_case cases[] = {{0, 0, "\r\n"}, {0x80, 0, ""}, {0, 0x80, ""}};
    for (const close_case &c : cases) {
        vntest::temp_dir dir;
        std::string path = dir.file("f");
        ASSERT_TRUE(connect(text_file(path, 1)));
        vn_fcb *f = start_write();
        put(" A");
        // The marks are set after the put, because the control character at the start of " A"
        // would have cleared them. They must still be there at the close, which leaves out the
        // final line end if either is set.
        f->backslash_mark = c.backslash;
        f->dollar_mark = c.dollar;
        _vn_end_output_record();
        finish();
        EXPECT_EQ(vntest::close_unit(), 0);
        EXPECT_EQ(vntest::read_file(path), std::string("\r\nA") + c.tail);
    }
}

// The file ends without a line end on a FORTRAN unit, where a close after a WRITE would add one.
// As the last transfer was a READ, the file must stay byte for byte the same.
TEST(Record, CloseAfterAReadAddsNothing) {
    vntest::temp_dir dir;
    std::string path = dir.file("f");
    vntest::write_file(path, "\r\nA");
    ASSERT_TRUE(connect(text_file(path, 1)));
    start_read();
    get_chars(2);
    finish();
    EXPECT_EQ(vntest::close_unit(), 0);
    EXPECT_EQ(vntest::read_file(path), "\r\nA");
}

// On a LIST unit the line end is written with the record it ends, not held for the next one. A
// mark affects just the record it was met in: after '\' the first record ends in a blank, but the
// second has its line end again.
TEST(Record, ListRecordsEndAtOnce) {
    struct list_case {
        uint8_t backslash, dollar;
        const char *file;
    };
    const list_case cases[] = {
        {0, 0, "AB\r\nCD\r\n"},
        {0x80, 0, "AB CD\r\n"},  // '\': one blank instead of the line end
        {0, 0x80, "AB\r\nCD\r\n"},  // '$' leaves the line end
    };
    for (const list_case &c : cases) {
        vntest::temp_dir dir;
        std::string path = dir.file("f");
        ASSERT_TRUE(connect(text_file(path, 0)));
        vn_fcb *f = start_write();
        put("AB");
        f->backslash_mark = c.backslash;
        f->dollar_mark = c.dollar;
        _vn_end_output_record();
        finish();
        start_write();
        put("CD");
        _vn_end_output_record();
        finish();
        EXPECT_EQ(vntest::close_unit(), 0);
        EXPECT_EQ(vntest::read_file(path), c.file);
    }
}

// A record built from puts and column moves.
struct step {
    int32_t column;    // -1: put text
    std::string text;
};
step to(int32_t c) { return {c, ""}; }
step text(const std::string &s) { return {-1, s}; }

// Must run inside a started statement, since the moves act on vn::stmt. Columns count from 0:
// after "ABCDEFGH", a move to 2 puts the next character over 'C'.
void run_steps(const std::vector<step> &steps) {
    for (const step &s : steps) {
        if (s.column < 0) put(s.text);
        else vn::move_to_column(vn::stmt, s.column);
    }
}

TEST(Record, ColumnMovesOnADiskFile) {
    struct move_case {
        const char *what;
        uint8_t carriage_control;
        uint16_t buffer_size;
        std::vector<step> steps;
        std::string file;
    };
    // The record's end is the furthest column written, not the current one, so "EFGH" survives the
    // first case and the line end follows 'H'. A move to the right writes nothing by itself; the
    // blanks appear when text follows. With a buffer of 4, ten characters fill more than two
    // windows, and a move to 1 has to bring back one that was already left.
    const move_case cases[] = {
        {"left then overwrite", 0, 1024, {text("ABCDEFGH"), to(2), text("xy")}, "ABxyEFGH\r\n"},
        {"right leaves a gap of blanks", 0, 1024, {text("AB"), to(5), text("Z")}, "AB   Z\r\n"},
        {"a gap at the end is not written", 0, 1024, {text("AB"), to(6)}, "AB\r\n"},
        {"left inside the gap", 0, 1024, {text("AB"), to(6), to(4), text("Z")}, "AB  Z\r\n"},
        {"across windows", 0, 4, {text("ABCDEFGHIJ"), to(1), text("x")}, "AxCDEFGHIJ\r\n"},
        {"right over written text", 0, 4, {text("ABCDEFGHIJ"), to(1), to(7), text("x")}, "ABCDEFGxIJ\r\n"},
        {"back to column 0", 0, 1024, {text("ABCD"), to(0), text("x")}, "xBCD\r\n"},
        {"gap on a FORTRAN unit at record start", 1, 1024, {to(4), text("X")}, "\r\n   X\r\n"},
        // Column 0 of a FORTRAN record holds the control character, which
        // is not in the file: the move stops at column 1, before the line end.
        {"left to the control column", 1, 1024, {text(" ABC"), to(0), text("x")}, "\r\nxBC\r\n"},
        // The move stops at the record's first data character, whatever
        // bytes its control character wrote before it.
        {"left past a form feed", 1, 1024, {text("1ABC"), to(0), text("x")}, "\r\n\fxBC\r\n"},
        {"left past an overprint", 1, 1024, {text("+ABC"), to(0), text("x")}, "\rxBC\r\n"},
        {"left over a line feed in the data", 0, 1024, {text("AB\nCD"), to(0), text("x")},
         "xB\nCD\r\n"},
    };
    for (const move_case &c : cases) {
        SCOPED_TRACE(c.what);
        vntest::temp_dir dir;
        std::string path = dir.file("f");
        ASSERT_TRUE(connect(text_file(path, c.carriage_control, c.buffer_size)));
        start_write();
        run_steps(c.steps);
        _vn_end_output_record();
        EXPECT_EQ(finish(), 0);
        EXPECT_EQ(vntest::close_unit(), 0);
        EXPECT_EQ(vntest::read_file(path), c.file);
    }
}

TEST(Record, ColumnMovesOnADeviceStayInItsBuffer) {
    struct device_case {
        uint16_t buffer_size;
        std::vector<step> steps;
        std::string sent;
    };
    const device_case cases[] = {
        {64, {text("ABCDEF"), to(2), text("x")}, "ABxDEF\r\n"},
        // "ABCD" has gone to the device: the move left stops at E.
        {4, {text("ABCDEF"), to(1), text("x")}, "ABCDxF\r\n"},
    };
    for (const device_case &c : cases) {
        vntest::host_pipe p;
        // The unit is built by hand around the pipe's write end. Its device kind and buffer size
        // are set before the buffer is allocated, and the control block is released before
        // start_write looks the unit up by its number.
        vn_fcb *f = vntest::make_unit({.unit = 10});
        f->handle = p.write_end;
        f->device = vn::device_char;
        f->buffer_size = c.buffer_size;
        _vn_alloc_buffer();
        _vn_release_fcb();
        start_write();
        run_steps(c.steps);
        _vn_end_output_record();  // a device gets each record at once
        EXPECT_EQ(finish(), 0);
        EXPECT_EQ(p.available(), c.sent);
        EXPECT_EQ(vntest::close_unit(), 0);
        p.write_end = 0;  // the unit owned the write end, and CLOSE closed it
        // The record's line end went out with the record, so the close must send nothing more.
        EXPECT_EQ(p.available(), "");
    }
}

// What the file holds is read by the host while the unit is open, past the
// unit's buffer: a record is there once the unit has written it out.
TEST(Record, UnbufferedUnitWritesEachRecordOutAtItsEnd) {
    // The leading blank is data on a LIST unit and shows up in the file; on a FORTRAN unit it is
    // the control character and turns into a line end.
    const std::string records[] = {" AB", " CD"};
    struct written_out_case {
        const char *what;
        uint8_t carriage_control;
        int32_t (*mark)(int32_t unit);  // null: the unit stays buffered
        std::string after_each[2];      // the file after each record's WRITE
        std::string after_close;
    };
    const std::string list_file = " AB" + le + " CD" + le;
    const std::string fortran_file = le + "AB" + le + "CD" + le;
    const written_out_case cases[] = {
        {"buffered", 0, nullptr, {"", ""}, list_file},
        {"_vn_set_unbuffered, LIST", 0, _vn_set_unbuffered, {" AB" + le, list_file}, list_file},
        // The line end of a FORTRAN record waits for the next record's control.
        {"_vn_set_unbuffered, FORTRAN", 1, _vn_set_unbuffered, {le + "AB", le + "AB" + le + "CD"}, fortran_file},
        {"_vn_set_device, FORTRAN", 1, _vn_set_device, {le + "AB", le + "AB" + le + "CD"}, fortran_file},
    };
    for (const written_out_case &c : cases) {
        SCOPED_TRACE(c.what);
        vntest::temp_dir dir;
        std::string path = dir.file("f");
        ASSERT_TRUE(connect(text_file(path, c.carriage_control)));
        // The mark is set by unit number on a connected unit, before its first record. The
        // buffered case makes no call, and its file stays empty until the close because both
        // records fit into the buffer.
        if (c.mark) ASSERT_EQ(c.mark(10), 0);
        for (size_t i = 0; i < std::size(records); ++i) {
            start_write();
            put(records[i]);
            _vn_end_output_record();
            EXPECT_EQ(finish(), 0);
            EXPECT_EQ(vntest::read_file(path), c.after_each[i]) << "after record " << i + 1;
        }
        EXPECT_EQ(vntest::close_unit(), 0);
        EXPECT_EQ(vntest::read_file(path), c.after_close);
    }
}

TEST(Record, DirectRecordEndsMoveToTheNextRecord) {
    vntest::temp_dir dir;
    std::string path = dir.file("d");
    record_unit u = text_file(path, 0, 20);
    u.file.sequential = 0;
    // The file holds nothing but the records: two of 5 bytes, without header or line ends.
    u.file.direct = vn::direct_access | vn::direct_headerless;
    u.record_length = 5;
    vn_fcb *f = connect(u);
    ASSERT_TRUE(f);
    start();
    vn::stmt.begin_transfer(false);
    int32_t rec = 1;
    _vn_set_record(&rec, 'w');
    put("AB");
    _vn_end_output_record();
    // Ending the first record filled it up to "AB" and three blanks. Of these six characters five
    // fit; 'H' is dropped and reported, while the unit stays on record 2.
    put("CDEFGH");  // longer than the record
    EXPECT_EQ(finish(), vn::st_record_too_short);
    EXPECT_EQ(f->record_number, 2);
    EXPECT_EQ(vntest::close_unit(), 0);
    EXPECT_EQ(vntest::read_file(path), "AB   CDEFG");

    record_unit again = u;
    again.file.old_file = 1;
    ASSERT_TRUE(connect(again));
    start();
    vn::stmt.begin_transfer(true);
    rec = 1;
    _vn_set_record(&rec, 'r');
    EXPECT_EQ(get_chars(7), "AB     ");  // blanks past the record's end
    _vn_end_input_record();
    EXPECT_EQ(get_chars(2), "CD");
    // This steps from record 2 to a third one, which the 10-byte file does not have, hence the
    // error from finish().
    _vn_end_input_record();
    EXPECT_EQ(finish(), vn::st_past_last_record);
}

TEST(Record, InternalFileRecordsAreTheElements) {
    char var[3 * 4 + 4];
    // Three elements of 4 characters, then 4 guard bytes. The '#' filling shows what the unit
    // blanks: the third element turns blank when the second record ends, before anything is put
    // into it.
    std::memcpy(var, "    ########GARD", 16);
    vn_fcb *f = vntest::make_unit({.unit = vn::unit_internal});
    f->sequential = 0;
    f->internal = 1;
    f->direct = vn::direct_access;
    // The variable itself serves as the buffer, with a window of one element, so what is put lands
    // in the program's memory at once.
    f->buffer = reinterpret_cast<uint8_t *>(var);
    f->record_length = 4;
    f->buffer_size = 4;
    f->file_records = 3;
    f->record_number = 1;
    _vn_release_fcb();
    // The internal unit is not a unit number a program can name.
    _vn_set_iostat(_vn_check_for_io());
    _vn_fndunit(vn::unit_internal);
    vn::stmt.begin_transfer(false);
    put("AB");
    _vn_end_output_record();
    put("CDE");
    _vn_end_output_record();
    EXPECT_EQ(std::string(var, 16), "AB  CDE     GARD");
    // Ends the third and last record. There is no fourth to move to, so the statement fails and
    // the guard bytes keep their contents.
    _vn_end_output_record();
    EXPECT_EQ(finish(), vn::st_past_last_record);
    EXPECT_EQ(std::string(var, 16), "AB  CDE     GARD");  // nothing beyond the variable
}

TEST(Record, TransparentRecordsFollowEachOther) {
    vntest::temp_dir dir;
    std::string path = dir.file("t");
    record_unit u = text_file(path, 0, 4);
    u.file.sequential = 0;
    u.file.direct = vn::direct_access;
    u.file.transparent = 1;
    u.file.formatted = 0;
    vn_fcb *f = connect(u);
    ASSERT_TRUE(f);
    for (const char *rec : {"ABC", "DE", "FGHIJ"}) {
        start();
        vn::stmt.begin_transfer(false);
        // A null record number continues where the last transfer ended, so the three records join
        // without separators.
        _vn_set_record(nullptr, 'w');
        put(rec);
        _vn_end_output_record();
        EXPECT_EQ(finish(), 0);
    }
    // On a transparent unit the record number counts bytes: 3 + 2 + 5 = 10.
    EXPECT_EQ(f->record_number, 10);
    start();
    vn::stmt.begin_transfer(false);
    // Record 3 is the third byte: 'x' replaces 'C', and the second record of the same statement
    // goes on at 'D', which gives "ABxyEFGHIJ".
    int32_t rec = 3;
    _vn_set_record(&rec, 'w');
    put("x");
    _vn_end_output_record();  // two records in one statement
    put("y");
    _vn_end_output_record();
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(vntest::close_unit(), 0);
    EXPECT_EQ(vntest::read_file(path), "ABxyEFGHIJ");

    ASSERT_TRUE(connect(u));
    start();
    vn::stmt.begin_transfer(false);
    rec = 3;
    _vn_set_record(&rec, 'r');
    EXPECT_EQ(get_chars(2), "xy");
    _vn_end_input_record();
    EXPECT_EQ(finish(), 0);
    start();
    _vn_set_record(nullptr, 'r');
    EXPECT_EQ(get_chars(3), "EFG");
    finish();
}

struct input_case {
    const char *what;
    std::string bytes;
    uint8_t pad_no, nonadvancing, list_directed;
    // How many characters are asked for, which may go past the record's end; status is what
    // finish() then returns.
    int read;
    std::string chars;  // what the reads return
    int32_t status;
};

TEST(Record, InputRecordEnds) {
    // Past the end, PAD=NO and non-advancing input deliver the '\r' itself with an end-of-record
    // status, or 0xFF if the file stops without a line end. List-directed input pads with blanks
    // even under PAD=NO.
    const input_case cases[] = {
        {"padded", "ABC\r\nDEF\r\n", 0, 0, 0, 10, "ABC       ", 0},
        {"PAD=NO", "ABC\r\nDEF\r\n", 1, 0, 0, 4, "ABC\r", vn::st_end_of_record},
        {"non-advancing", "ABC\r\nDEF\r\n", 0, 1, 0, 4, "ABC\r", vn::st_end_of_record},
        {"list-directed", "ABC\r\nDEF\r\n", 1, 0, 1, 5, "ABC  ", 0},
        {"last line without line end", "ABC", 0, 0, 0, 5, "ABC  ", 0},
        {"last line, PAD=NO", "ABC", 1, 0, 0, 4, "ABC\xFF", vn::st_end_of_record},
        {"a lone LF is data", "A\nB\r\nC", 0, 0, 0, 4, "A\nB ", 0},
        {"end-of-file character", "AB\x1A" "CD\r\n", 0, 0, 0, 3, "AB ", 0},
    };
    for (const input_case &c : cases) {
        SCOPED_TRACE(c.what);
        vntest::temp_dir dir;
        vntest::write_file(dir.file("f"), c.bytes);
        // With a buffer of 2, "ABC\r\n" has its '\r' at the end of one filling and its '\n' at the
        // start of the next, so the line end must be recognized across a refill.
        record_unit u = text_file(dir.file("f"), 0, 2);
        if (c.pad_no) u.file.formatted |= vn::fmt_pad_no;
        vn_fcb *f = connect(u);
        ASSERT_TRUE(f);
        start_read();
        f->nonadvancing = c.nonadvancing;
        vn::stmt.list_directed = c.list_directed;
        EXPECT_EQ(get_chars(c.read), c.chars);
        // The last character is kept sign-extended, so 0xFF compares as -1 and not as 255.
        EXPECT_EQ(vn::stmt.last_char, int32_t(int8_t(c.chars.back())));
        EXPECT_EQ(finish(), c.status);
        vntest::close_unit();
    }
}

TEST(Record, EndOfInputRecordSkipsToTheNext) {
    // With a buffer of 4, the first file's record end lies two refills away from the two
    // characters read, the second file's line end is split between fillings and its last line has
    // none, and the third is read right up to its line end.
    const char *files[] = {"ABCDEFGH\r\nXY\r\n", "ABC\r\nXY", "AB\r\nXY\r\n"};
    for (const char *bytes : files) {
        SCOPED_TRACE(bytes);
        vntest::temp_dir dir;
        vntest::write_file(dir.file("f"), bytes);
        ASSERT_TRUE(connect(text_file(dir.file("f"), 0, 4)));
        start_read();
        EXPECT_EQ(get_chars(2), std::string(bytes, 2));
        _vn_end_input_record();
        EXPECT_EQ(finish(), 0);
        start_read();
        EXPECT_EQ(get_chars(2), "XY");
        _vn_end_input_record();
        EXPECT_EQ(finish(), 0);
        start_read();
        // Just the status matters here. Ending the last record was no error, even without a line
        // end; the end of the file is reported by the READ that asks for one more byte.
        _vn_get_fmt_byte();
        EXPECT_EQ(finish(), vn::st_end_of_file);
        vntest::close_unit();
    }
}

TEST(Record, NonAdvancingReadLeavesTheRecordOpenUntilItsEnd) {
    vntest::temp_dir dir;
    vntest::write_file(dir.file("f"), "ABCD\r\nEF\r\n");
    ASSERT_TRUE(connect(text_file(dir.file("f"), 0)));
    vn_fcb *f = start_read();
    f->nonadvancing = 1;
    EXPECT_EQ(get_chars(2), "AB");
    // With nonadvancing set and the record's end not yet met, this leaves the position alone, so
    // the next READ goes on with "CD".
    _vn_end_input_record();
    EXPECT_EQ(finish(), 0);
    start_read();
    f->nonadvancing = 1;
    EXPECT_EQ(get_chars(3), "CD\r");
    _vn_end_input_record();
    EXPECT_EQ(finish(), vn::st_end_of_record);  // EOR= stays
    // Having met the end, the unit drops the non-advancing state and returns to column 0, so that
    // the next READ starts on the following record with "EF".
    EXPECT_EQ(f->nonadvancing, 0);
    EXPECT_EQ(f->record_pos, 0);
    start_read();
    EXPECT_EQ(get_chars(2), "EF");
    finish();
}

TEST(Record, ColumnMovesOnInput) {
    struct input_move_case {
        const char *what;
        uint8_t pad_no;
        std::vector<int32_t> reads_and_moves;  // >= 0: move; -n: read n characters
        std::string chars;
        int32_t status;
    };
    // Columns count from 0 in "ABCDEF". In the third case eight reads return the six letters and
    // two padding blanks, and the move back to 0 must count from the record's start, so "AB"
    // follows.
    const input_move_case cases[] = {
        {"left", 0, {-4, 1, -1}, "ABCDB", 0},
        {"right", 0, {-1, 5, -1}, "AF", 0},
        {"left after the record's end", 0, {-8, 0, -2}, "ABCDEF  AB", 0},
        {"right past the end, PAD=NO", 1, {9, -1}, "\r", vn::st_end_of_record},
        {"right past the end", 0, {9, -1}, " ", 0},
    };
    for (const input_move_case &c : cases) {
        SCOPED_TRACE(c.what);
        vntest::temp_dir dir;
        vntest::write_file(dir.file("f"), "XYZ\r\nABCDEF\r\nGHI\r\n");
        record_unit u = text_file(dir.file("f"), 0, 4);
        if (c.pad_no) u.file.formatted |= vn::fmt_pad_no;
        ASSERT_TRUE(connect(u));
        start_read();
        // One character of "XYZ" is read and the rest skipped, so the record under test does not
        // begin at the start of the file; a move that counted from there would return the wrong
        // characters.
        get_chars(1);
        _vn_end_input_record();
        finish();
        start_read();
        std::string got;
        for (int32_t x : c.reads_and_moves) {
            if (x >= 0) {
                vn::move_to_column(vn::stmt, x);
                // A move past the record's end is no error, even with PAD=NO. The status changes
                // when a character is then read there.
                EXPECT_EQ(vn::stmt.status, 0);
            } else {
                got += get_chars(-x);
            }
        }
        EXPECT_EQ(got, c.chars);
        EXPECT_EQ(finish(), c.status);
        vntest::close_unit();
    }
}

TEST(Record, ErrorThatStillEndsTheRecord) {
    vntest::temp_dir dir;
    std::string path = dir.file("f");
    ASSERT_TRUE(connect(text_file(path, 0)));
    vn_fcb *f = start_write();
    put("ABC");
    // The added flag lets the record be finished although the statement has failed: "ABC" and its
    // line end still reach the file. finish() returns the code with the flag in it, and error_pos
    // keeps column 3, while the unit's own position goes back to 0.
    int32_t err = vn::st_bad_record_number | vn::status_ends_record;
    vn::stmt.status = err;
    _vn_end_output_record();
    EXPECT_EQ(finish(), err);
    EXPECT_EQ(vn::io.error_pos, 3);
    EXPECT_EQ(f->record_pos, 0);
    EXPECT_EQ(vntest::close_unit(), 0);
    EXPECT_EQ(vntest::read_file(path), "ABC\r\n");
}

TEST(Record, CloseDeletesAScratchFileAndFreesTheBuffer) {
    vntest::temp_dir dir;
    std::string path = dir.file("s");
    record_unit u = text_file(path, 0);
    u.file.scratch = 1;
    vn_fcb *f = connect(u);
    ASSERT_TRUE(f);
    ASSERT_TRUE(vntest::file_exists(path));
    start();
    // The close is called directly, so that the control block outlives it and its cleared buffer
    // and handle can be checked. _vn_delfcb removes the block afterwards, and f must not be used
    // from then on.
    _vn_7_close();
    EXPECT_EQ(vn::stmt.status, 0);
    EXPECT_EQ(f->buffer, nullptr);
    EXPECT_EQ(f->handle, 0);
    EXPECT_FALSE(vntest::file_exists(path));
    _vn_delfcb();
    finish();
}

} // namespace
