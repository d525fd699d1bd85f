// Record buffers: windows over a file, the switch from reading to writing,
// direct positioning with fill records, stepping back, the console prompt,
// callback units, flushing, and the failures of each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "support/test_util.h"
#include "support/unit_setup.h"
#include "vunowiod/records.h"

namespace {

using vntest::connect;
using vntest::finish;
using vntest::record_unit;
using vntest::shared_read_write;
using vntest::start;

record_unit sequential_file(const std::string &path, uint16_t buffer_size, uint8_t formatted = vn::fmt_formatted) {
    record_unit u;
    u.file.name = path;
    u.file.action = shared_read_write;
    u.file.formatted = formatted;
    u.file.unformatted = formatted ? 0 : 2;
    u.buffer_size = buffer_size;
    return u;
}

// Without the headerless flag the file begins with a header that takes up one whole record, so
// record r starts at offset r * recl; with the flag it starts at (r - 1) * recl.
record_unit direct_file(const std::string &path, int32_t recl, uint16_t buffer_size, bool formatted,
                        bool headerless) {
    record_unit u;
    u.file.name = path;
    u.file.action = shared_read_write;
    u.file.sequential = 0;
    u.file.direct = uint8_t(vn::direct_access | (headerless ? vn::direct_headerless : 0));
    u.file.formatted = formatted ? vn::fmt_formatted : 0;
    u.file.unformatted = formatted ? 0 : 1;
    u.record_length = recl;
    u.buffer_size = buffer_size;
    return u;
}

// Goes through uint8_t so that characters above 127 arrive as byte values and not as negative
// numbers.
void put_text(const std::string &s) {
    for (char c : s) _vn_put_byte(uint8_t(c));
}

// Stops at the first negative answer and returns what came before it. Reading past the end of a
// direct record answers 0 instead, which this loop would take for data.
std::string get_bytes(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        int32_t c = _vn_get_byte();
        if (c < 0) break;
        s += char(c);
    }
    return s;
}

TEST(Buffer, SequentialFileIsReadInWindows) {
    vntest::temp_dir dir;
    vntest::write_file(dir.file("ten"), "0123456789");
    ASSERT_TRUE(connect(sequential_file(dir.file("ten"), 4)));
    vn_fcb *f = start();
    _vn_set_read_mode();
    std::string got;
    std::vector<std::pair<int32_t, int32_t>> windows;
    for (;;) {
        int32_t c = _vn_get_byte();
        if (c < 0) break;
        got += char(c);
        // The position is 1 just after the first byte of a window has been taken, so each window
        // is noted once, with the file offset it starts at and the bytes it holds. Ten bytes
        // through a 4-byte buffer give windows at 0, 4 and 8, the last with 2 bytes.
        if (f->buffer_pos == 1) windows.emplace_back(f->buffer_file_pos, f->buffer_count);
    }
    EXPECT_EQ(got, "0123456789");
    EXPECT_EQ(windows, (std::vector<std::pair<int32_t, int32_t>>{{0, 4}, {4, 4}, {8, 2}}));
    EXPECT_EQ(vn::stmt.status, vn::st_end_of_file);
    EXPECT_EQ(f->eof_state, 3);
    finish();
}

// After 7 bytes the read position is in the middle of the window at offset 4. Switching to output
// has to cut the file at the logical position, 7, and not at a window border; LINE2 and LINE3 are
// gone before the first new byte is put, since a record written to a sequential file becomes its
// last.
TEST(Buffer, WritingAfterReadingEndsTheFileAfterTheNewRecord) {
    vntest::temp_dir dir;
    std::string path = dir.file("lines");
    vntest::write_file(path, "LINE1\r\nLINE2\r\nLINE3\r\n");
    ASSERT_TRUE(connect(sequential_file(path, 4)));
    start();
    _vn_set_read_mode();
    EXPECT_EQ(get_bytes(7), "LINE1\r\n");
    EXPECT_EQ(finish(), 0);
    start();
    _vn_set_write_mode();
    EXPECT_EQ(vntest::read_file(path), "LINE1\r\n");  // cut at once
    put_text("NEW\r\n");
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(_vn_flush_unit(10), 0);
    EXPECT_EQ(vntest::read_file(path), "LINE1\r\nNEW\r\n");
}

// Writing record 5 into a new file has to supply records 1 to 4, 40 bytes of blanks or zeros
// depending on the format, and to fill up the 5 bytes after HELLO. With a header the file is 60
// bytes long, without one 50.
TEST(Buffer, WritingARecordBeyondTheEndFillsTheRecordsBefore) {
    struct variant {
        bool formatted, headerless;
        std::string header;
    };
    const variant variants[] = {
        {true, false, std::string("\xFB\x0A\x00", 3)},
        {false, false, std::string("\xF7\x0A\x00", 3)},
        {true, true, ""},
        {false, true, ""},
    };
    for (const variant &v : variants) {
        SCOPED_TRACE(testing::Message() << "formatted " << v.formatted << " headerless " << v.headerless);
        vntest::temp_dir dir;
        std::string path = dir.file("direct");
        ASSERT_TRUE(connect(direct_file(path, 10, 30, v.formatted, v.headerless)));
        vn_fcb *f = start();
        int32_t rec = 5;
        _vn_set_record(&rec, 'w');
        put_text("HELLO");
        EXPECT_EQ(finish(), 0);
        EXPECT_EQ(_vn_flush_unit(10), 0);
        char fill = v.formatted ? ' ' : '\0';
        std::string want;
        if (!v.headerless) want = v.header + std::string(7, fill);
        want += std::string(40, fill) + "HELLO" + std::string(5, fill);
        EXPECT_EQ(vntest::read_file(path), want);
        // The count of records includes the header, so it is one higher than the record number
        // when there is one.
        EXPECT_EQ(f->file_records, v.headerless ? 5 : 6);
        EXPECT_EQ(f->record_number, 5);
        vntest::close_unit();
    }
}

// The file is a 4-byte header and five 4-byte records, 24 bytes, hence 6 in `file_records`. Record
// 5 is the last that exists. Both the first missing record and a later one must report the end of
// the file already when positioning, before any byte is asked for.
TEST(Buffer, DirectReadBeyondTheEndIsEndOfFile) {
    vntest::temp_dir dir;
    std::string path = dir.file("five");
    std::string records = std::string("\xF7\x04\x00\x00", 4) + "AAAABBBBCCCCDDDDEEEE";
    vntest::write_file(path, records);
    record_unit u = direct_file(path, 4, 8, false, false);
    u.file.old_file = 1;
    vn_fcb *f = connect(u);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->file_records, 6);

    start();
    int32_t rec = 5;
    _vn_set_record(&rec, 'r');
    EXPECT_EQ(get_bytes(4), "EEEE");
    // The end of a record is not answered with -1: the caller gets a 0 byte and learns of it from
    // the status.
    EXPECT_EQ(_vn_get_byte(), 0);  // past the record's end
    EXPECT_EQ(finish(), vn::st_end_of_record);

    for (int32_t beyond : {6, 7}) {
        start();
        _vn_set_record(&beyond, 'r');
        EXPECT_EQ(finish(), vn::st_end_of_file) << beyond;
        EXPECT_EQ(f->eof_state, 1);
    }

    start();
    rec = 2;
    _vn_set_record(&rec, 'r');
    // Kept to show that a refused record number moves nothing: the buffer position and the current
    // record stay those of record 2.
    uint16_t pos = f->buffer_pos;
    int32_t zero = 0;
    _vn_set_record(&zero, 'r');
    EXPECT_EQ(vn::stmt.status, vn::st_bad_record_number);
    EXPECT_EQ(f->buffer_pos, pos);
    EXPECT_EQ(f->record_number, 2);
    finish();
}

// The buffer holds exactly one record, so going to another record replaces the whole window and
// the old one must be written out first. Rewriting record 2 with a single X also has to replace
// the remaining 199 B's with blanks.
TEST(Buffer, RewritingARecordAsLargeAsTheBufferWritesItWhole) {
    vntest::temp_dir dir;
    std::string path = dir.file("wide");
    ASSERT_TRUE(connect(direct_file(path, 200, 200, true, true)));
    for (int32_t rec = 1; rec <= 3; ++rec) {
        start();
        _vn_set_record(&rec, 'w');
        put_text(std::string(200, char('A' + rec - 1)));
        EXPECT_EQ(finish(), 0);
    }
    start();
    int32_t rec = 2;
    _vn_set_record(&rec, 'w');
    put_text("X");
    EXPECT_EQ(finish(), 0);
    start();
    rec = 3;
    _vn_set_record(&rec, 'r');
    EXPECT_EQ(get_bytes(3), "CCC");
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(_vn_flush_unit(10), 0);
    EXPECT_EQ(vntest::read_file(path), std::string(200, 'A') + "X" + std::string(199, ' ') + std::string(200, 'C'));
}

// The answer is the byte stepped back to, and that byte is the next to be read. After \"AB\\r\\n\"
// one step on a formatted unit lands on the CR, so the line end is read again in full; the
// unformatted unit goes back one byte and lands on the LF.
TEST(Buffer, SteppingBackCountsCrLfAsOneStep) {
    struct step_case {
        std::string bytes;
        uint8_t formatted;
        int read;
        int32_t result;
        std::string after;  // what is read forward from the new position
    };
    const step_case cases[] = {
        {"AB\r\nCD", vn::fmt_formatted, 4, 13, "\r\nCD"},
        {"AB\nCD", vn::fmt_formatted, 3, 10, "\nCD"},
        {"AB\r\nCD", 0, 4, 10, "\nCD"},  // unformatted: bytes are bytes
        {"ABCD", vn::fmt_formatted, 3, 'C', "CD"},
    };
    for (const step_case &c : cases) {
        SCOPED_TRACE(c.bytes);
        vntest::temp_dir dir;
        vntest::write_file(dir.file("f"), c.bytes);
        ASSERT_TRUE(connect(sequential_file(dir.file("f"), 2, c.formatted)));
        start();
        _vn_set_read_mode();
        get_bytes(c.read);
        EXPECT_EQ(_vn__gpvc(1), c.result);
        EXPECT_EQ(get_bytes(10), c.after);
        finish();
        vntest::close_unit();
    }
}

// At the start of the file there is nothing to go back over and the answer is -1. A last record
// without a line end still counts as having one: the first step stands for it, answers 0 and moves
// nothing, and the second reaches the Y.
TEST(Buffer, SteppingBackAtTheStartAndAfterARecordWithoutLineEnd) {
    vntest::temp_dir dir;
    vntest::write_file(dir.file("f"), "XY");
    ASSERT_TRUE(connect(sequential_file(dir.file("f"), 8)));
    vn_fcb *f = start();
    _vn_set_read_mode();
    EXPECT_EQ(_vn__gpvc(1), -1);
    get_bytes(2);
    f->input_at_eor = vn::eor_at_file_end;  // the record ended at the end of the file
    EXPECT_EQ(_vn__gpvc(1), 0);  // no step for the missing line end
    EXPECT_EQ(_vn__gpvc(1), 'Y');
    finish();
}

TEST(Buffer, SteppingBackReloadsEarlierWindows) {
    vntest::temp_dir dir;
    vntest::write_file(dir.file("f"), "0123456789");
    ASSERT_TRUE(connect(sequential_file(dir.file("f"), 4)));
    vn_fcb *f = start();
    _vn_set_read_mode();
    EXPECT_EQ(get_bytes(7), "0123456");
    std::string back;
    // Walks back until the answer is negative at the start of the file. The walk begins in the
    // window at offset 4, so the window at 0 has to be loaded again on the way, and reading
    // forward afterwards must give the whole file.
    for (int32_t c; (c = _vn__back1_sequential()) >= 0;) back += char(c);
    EXPECT_EQ(back, "6543210");
    EXPECT_EQ(f->buffer_file_pos, 0);
    EXPECT_EQ(get_bytes(10), "0123456789");
    finish();
}

// Ten bytes are written through a 4-byte buffer, so \"IJ\" is still in memory when the unit steps
// back 7 bytes to the D at offset 3. The x takes the last place of the first window and the y the
// first place of the next, \"EFGH\". That window must be loaded before it is changed, or F, G and
// H would be lost.
TEST(Buffer, OutputAfterSteppingBackKeepsTheBytesAfterIt) {
    vntest::temp_dir dir;
    std::string path = dir.file("f");
    ASSERT_TRUE(connect(sequential_file(path, 4)));
    vn_fcb *f = start();
    _vn_set_write_mode();
    put_text("ABCDEFGHIJ");
    EXPECT_EQ(_vn__gpvc(7), 'D');
    EXPECT_TRUE(f->formatted & vn::fmt_reread_written);
    put_text("xy");  // the second byte starts the window re-read from the file
    // A count of 4 shows that the window was loaded in full; a window started afresh would hold
    // just the y.
    EXPECT_EQ(f->buffer_count, 4);
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(_vn_flush_unit(10), 0);
    EXPECT_EQ(vntest::read_file(path), "ABCxyFGHIJ");
}

// An end-of-file character the unit wrote itself is data when stepping
// back into its window: the reload must not end the window there.
TEST(Buffer, SteppingBackOverAWrittenEndOfFileCharacter) {
    struct eof_char_case {
        std::string written;
        int32_t steps;
        int32_t result;
        std::string after;  // the file once "xy" is written there
    };
    // In the first case 9 bytes are written and 6 steps lead to offset 3, so x and y replace C and
    // D, the second of them in the next window. In the second case 7 steps from offset 8 lead to
    // offset 1. The literals are split because the letters after \\x1A are hex digits.
    const eof_char_case cases[] = {
        {"AB\x1A" "CDEFGH", 6, 'C', "AB\x1A" "xyEFGH"},
        {"\x1A" "BCDEFGH", 7, 'B', "\x1A" "xyDEFGH"},  // the window starts with it
    };
    for (const eof_char_case &c : cases) {
        SCOPED_TRACE(c.after);
        vntest::temp_dir dir;
        std::string path = dir.file("f");
        ASSERT_TRUE(connect(sequential_file(path, 4)));
        start();
        _vn_set_write_mode();
        put_text(c.written);
        EXPECT_EQ(_vn__gpvc(c.steps), c.result);
        put_text("xy");
        EXPECT_EQ(finish(), 0);
        EXPECT_EQ(_vn_flush_unit(10), 0);
        EXPECT_EQ(vntest::read_file(path), c.after);
        vntest::close_unit();
    }
}

// A record that cannot be positioned is refused before any record in
// front of it is filled: the file does not grow for a failed transfer.
TEST(Buffer, UnreachableDirectRecordFillsNothing) {
    struct reach_case {
        int32_t rec;
        uint16_t buffer_size;  // 25: record 2 would straddle two windows
    };
    // With the header in front, record 2 takes bytes 20 to 29, across the window border at 25.
    // Record 300000000 would start at byte 3000000000, more than a signed 32-bit position can
    // hold.
    const reach_case cases[] = {{2, 25}, {300000000, 30}};
    for (const reach_case &c : cases) {
        SCOPED_TRACE(c.rec);
        vntest::temp_dir dir;
        std::string path = dir.file("direct");
        vn_fcb *f = connect(direct_file(path, 10, c.buffer_size, true, false));
        ASSERT_TRUE(f);
        start();
        int32_t rec = c.rec;
        _vn_set_record(&rec, 'w');
        EXPECT_EQ(finish(), vn::st_write_failed);
        // The header alone counts as one record, so 1 means that no fill record was added.
        EXPECT_EQ(f->file_records, 1);
        EXPECT_EQ(_vn_flush_unit(10), 0);
        EXPECT_EQ(vntest::read_file(path), std::string("\xFB\x0A\x00", 3) + std::string(7, ' '));
        vntest::close_unit();
    }
}

// Console reads: a pipe stands for the console, another for its screen.
TEST(Buffer, ConsoleReadShowsThePromptFirst) {
    // The prompt is expected on the screen only when it has characters and the console mode is on;
    // the typed text is read either way.
    struct prompt_case {
        const char *prompt;
        uint8_t console_mode;
        const char *shown;
    };
    const prompt_case cases[] = {{"? ", 1, "? "}, {"", 1, ""}, {"? ", 0, ""}};
    for (const prompt_case &c : cases) {
        SCOPED_TRACE(c.prompt);
        vntest::host_pipe keyboard, screen;
        ASSERT_TRUE(keyboard.put("hello"));
        vn_fcb *f = vntest::make_unit({.unit = 11});
        ASSERT_TRUE(f);
        f->handle = keyboard.read_end;
        f->device = vn::device_char;
        f->console_read = 1;
        f->buffer_size = 16;
        _vn_alloc_buffer();
        _vn_release_fcb();
        vn::io.std_out = screen.write_end;
        vn::io.console_mode = c.console_mode;
        // The prompt is set to this buffer and its length, so the buffer is static and outlives
        // the pass through the loop that filled it.
        static char text[8];
        std::strcpy(text, c.prompt);
        _vn__prompt = {text, int32_t(std::strlen(text))};
        start(11);
        _vn_set_read_mode();
        EXPECT_EQ(get_bytes(5), "hello");
        EXPECT_EQ(finish(), 0);
        EXPECT_EQ(screen.available(), c.shown);
        start(11);
        // The unit is taken apart by hand within a statement of its own, so that the next case can
        // set up unit 11 anew. The buffer goes first, as its address is read from the control
        // block.
        _vn_free(f->buffer);
        _vn_delfcb();
        finish();
    }
}

// What the program's read and write functions see and answer.
struct callback_log {
    std::vector<std::string> reads;  // the answers, in order
    size_t next = 0;
    // A 0 means the end of the file; the failure tests put a negative or an oversized answer here.
    int32_t answer = 0;              // once the answers run out
    std::string written;
    int32_t write_result = 0;
    int32_t unit_seen = -1;
};
// The callbacks are plain functions that receive no pointer to test data, so the log has to be a
// global. Each test that uses it resets it first.
callback_log cb;

// Hands out one prepared string per call, however short, and the fixed answer once they are used
// up. The copy is limited to the buffer's size, and with the fixed answer nothing is stored in the
// buffer.
int32_t read_fn(int32_t unit, void *buffer, int32_t size) {
    cb.unit_seen = unit;
    if (cb.next == cb.reads.size()) return cb.answer;
    const std::string &s = cb.reads[cb.next++];
    std::memcpy(buffer, s.data(), std::min(s.size(), size_t(size)));
    return int32_t(s.size());
}

int32_t write_fn(int32_t unit, void *buffer, int32_t count) {
    cb.unit_seen = unit;
    cb.written.append(static_cast<const char *>(buffer), size_t(count));
    return cb.write_result;
}

// Makes unit 12 with an 8-byte buffer; a function that is not wanted is left null. The unit is
// released at the end so that the test's own statements can take it.
vn_fcb *callback_unit(bool with_read, bool with_write) {
    vn_fcb *f = vntest::make_unit({.unit = 12});
    f->device = vn::device_callback;
    f->read_callback = with_read ? read_fn : nullptr;
    f->write_callback = with_write ? write_fn : nullptr;
    f->buffer_size = 8;
    _vn_alloc_buffer();
    _vn_release_fcb();
    return f;
}

// An answer shorter than the buffer is not the end of the data: 3 bytes and then 2 are joined, and
// only the answer 0 after them ends the file.
TEST(Buffer, CallbackUnitReadsWhatTheProgramGives) {
    cb = {};
    cb.reads = {"abc", "de"};
    callback_unit(true, true);
    start(12);
    _vn_set_read_mode();
    EXPECT_EQ(get_bytes(10), "abcde");
    EXPECT_EQ(finish(), vn::st_end_of_file);  // the function answered 0
    EXPECT_EQ(cb.unit_seen, 12);
}

// A count above the buffer's size cannot be true and has to be refused like a negative one. In
// both cases the buffer must be left empty, or later reads would return bytes that never came.
TEST(Buffer, CallbackReadAnswersThatAreFailures) {
    for (int32_t bad : {-1, 9}) {  // negative; more than the 8-byte buffer
        SCOPED_TRACE(bad);
        cb = {};
        cb.answer = bad;
        vn_fcb *f = callback_unit(true, true);
        start(12);
        EXPECT_EQ(_vn_get_byte(), -1);
        EXPECT_EQ(f->buffer_count, 0);
        EXPECT_EQ(finish(), vn::st_read_failed);
        start(12);
        _vn_free(f->buffer);
        _vn_delfcb();
        finish();
    }
}

// Of the ten bytes the first 8 go out as one full buffer while text is still being put; the other
// 2 wait until the buffer is written explicitly.
TEST(Buffer, CallbackUnitWritesWholeBuffers) {
    cb = {};
    vn_fcb *f = callback_unit(false, true);
    start(12);
    _vn_set_write_mode();
    put_text("0123456789");  // one full buffer goes out on the way
    EXPECT_EQ(cb.written, "01234567");
    EXPECT_EQ(_vn_write_buffer(), 0u);  // a callback's bytes are not file bytes
    EXPECT_EQ(cb.written, "0123456789");
    EXPECT_EQ(finish(), 0);

    cb.write_result = -1;
    start(12);
    put_text("x");
    _vn_write_buffer();
    EXPECT_EQ(finish(), vn::st_write_failed);
    // The buffer is clean even though the write failed: the byte is dropped and not offered to the
    // callback again.
    EXPECT_EQ(f->buffer_dirty, 0);
}

// Reading needs its function at the first byte. A byte put merely goes into the buffer, so the
// output side has to write the buffer before the missing function is noticed.
TEST(Buffer, CallbackUnitWithoutTheNeededFunction) {
    callback_unit(false, false);
    start(12);
    _vn_get_byte();
    EXPECT_EQ(finish(), vn::st_callback_missing);
    start(12);
    _vn_put_byte('x');
    _vn_write_buffer();
    EXPECT_EQ(finish(), vn::st_callback_missing);
}

// Ending a statement leaves the bytes in the buffer, and the flush is what brings them into the
// file. It is refused while a statement is open. Afterwards the window starts at offset 3, so
// \"de\" is added behind \"abc\" and does not overwrite it.
TEST(Buffer, FlushIsAStatementOfItsOwn) {
    vntest::temp_dir dir;
    std::string path = dir.file("f");
    ASSERT_TRUE(connect(sequential_file(path, 64)));
    vn_fcb *f = start();
    _vn_set_write_mode();
    put_text("abc");
    EXPECT_EQ(_vn_flush_unit(10), vn::st_in_progress);  // inside a statement
    finish();
    EXPECT_EQ(vntest::read_file(path), "");
    EXPECT_EQ(_vn_flush_unit(10), 0);
    EXPECT_EQ(vntest::read_file(path), "abc");
    EXPECT_EQ(f->buffer_file_pos, 3);
    EXPECT_EQ(_vn_flush_unit(77), 0);  // not connected: nothing to do
    start();
    put_text("de");
    finish();
    EXPECT_EQ(_vn_flush_unit(10), 0);
    EXPECT_EQ(vntest::read_file(path), "abcde");
}

TEST(Buffer, AccessThatActionDoesNotAllow) {
    struct access_case {
        uint8_t action;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*op)();
        int32_t status;
    };
    const access_case cases[] = {
        {vn::action_read, [] { _vn_set_write_mode(); }, vn::st_write_failed},
        {vn::action_write, [] { _vn_set_read_mode(); }, vn::st_read_failed},
        {vn::action_read, [] { _vn__drst(1, 'w'); }, vn::st_write_failed},
        {vn::action_write, [] { _vn__drst(1, 'r'); }, vn::st_read_failed},
    };
    for (const access_case &c : cases) {
        vntest::temp_dir dir;
        // The file holds two whole 4-byte records, so record 1 exists and the refusal can come
        // from the action alone.
        vntest::write_file(dir.file("f"), "12345678");
        record_unit u = direct_file(dir.file("f"), 4, 8, true, true);
        u.file.action = c.action;
        vn_fcb *f = connect(u);
        ASSERT_TRUE(f);
        start();
        c.op();
        EXPECT_EQ(finish(), c.status);
        // A refused operation is not noted as the unit's last one.
        EXPECT_EQ(f->last_op, 0);
        vntest::close_unit();
    }
}

TEST(Buffer, HostFailuresBecomeStatuses) {
    vntest::temp_dir dir;
    std::string path = dir.file("ro");
    vntest::write_file(path, "");
    record_unit u = sequential_file(path, 16);
    u.file.action = vn::action_read;  // the host opens it for reading only
    vn_fcb *f = connect(u);
    ASSERT_TRUE(f);
    // Removes the unit's own record that it is for reading only. The output then passes the unit's
    // check and reaches the host, whose refusal is what is tested here.
    f->action = 0;
    start();
    _vn_set_write_mode();
    put_text("abc");
    EXPECT_EQ(_vn_write_buffer(), 0u);
    EXPECT_EQ(finish(), vn::st_write_failed);
    vntest::host_pipe p;
    // The file's handle is kept aside while the pipe takes its place and is put back at the end,
    // so that the unit is left with its own file.
    vn::host::handle file_handle = f->handle;
    f->handle = p.write_end;  // a pipe cannot be positioned
    start();
    put_text("abc");
    _vn_write_buffer();
    EXPECT_EQ(finish(), vn::st_seek_failed);
    start();
    _vn_read_buffer();
    EXPECT_EQ(finish(), vn::st_read_failed);
    f->handle = file_handle;
}

// 65535 is the largest size a 16-bit field can hold, so a position that went one past a full
// window would wrap to 0. The data fills two such windows and 100 bytes of a third, and reading
// one byte more than was written must end with the end-of-file status.
TEST(Buffer, FullSixteenBitWindow) {
    vntest::temp_dir dir;
    std::string path = dir.file("big");
    ASSERT_TRUE(connect(sequential_file(path, 65535, 0)));
    std::string data;
    for (int i = 0; i < 2 * 65535 + 100; ++i) data += char(i * 7 + i / 251);
    start();
    _vn_set_write_mode();
    put_text(data);
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(_vn_flush_unit(10), 0);
    EXPECT_EQ(vntest::read_file(path), data);
    vntest::close_unit();

    record_unit u = sequential_file(path, 65535, 0);
    u.file.old_file = 1;
    ASSERT_TRUE(connect(u));
    start();
    _vn_set_read_mode();
    EXPECT_EQ(get_bytes(int(data.size()) + 1), data);
    EXPECT_EQ(finish(), vn::st_end_of_file);
}

// Positioning at record 2 is enough to make it the current one; none of its bytes are read. The
// cut comes after it, so 3 records remain with the header, 12 bytes in all, and record 3 is then
// beyond the end.
TEST(Buffer, EndfileOnADirectUnitCutsAfterTheCurrentRecord) {
    vntest::temp_dir dir;
    std::string path = dir.file("d");
    vn_fcb *f = connect(direct_file(path, 4, 8, true, false));
    ASSERT_TRUE(f);
    for (int32_t rec = 1; rec <= 5; ++rec) {
        start();
        _vn_set_record(&rec, 'w');
        put_text(std::string(4, char('0' + rec)));
        finish();
    }
    start();
    int32_t rec = 2;
    _vn_set_record(&rec, 'r');
    _vn_truncate();
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(f->file_records, 3);
    EXPECT_EQ(_vn_flush_unit(10), 0);
    EXPECT_EQ(vntest::read_file(path), std::string("\xFB\x04\x00\x20", 4) + "11112222");
    start();
    rec = 3;
    _vn_set_record(&rec, 'r');
    EXPECT_EQ(finish(), vn::st_end_of_file);
}

// A size of 0 leaves the unit without a buffer and reports it as lack of memory. Later transfers
// must notice the null buffer and fail with their own status instead of storing through it.
TEST(Buffer, NoBufferMeansNoTransfer) {
    vn_fcb *f = vntest::make_unit({.unit = 13});
    f->buffer_size = 0;
    _vn_alloc_buffer();
    EXPECT_EQ(vn::stmt.status, vn::st_no_memory);
    EXPECT_EQ(f->buffer, nullptr);
    _vn_release_fcb();
    start(13);
    _vn_put_byte('x');
    EXPECT_EQ(finish(), vn::st_write_failed);
    start(13);
    EXPECT_EQ(_vn_get_byte(), -1);
    EXPECT_EQ(finish(), vn::st_read_failed);
}

} // namespace
