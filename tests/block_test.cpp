// Block transfers: raw blocks on sequential, transparent and direct units
// (several windows, 16-bit windows, record limits), formatted blocks with
// record ends, PAD=, carriage control and the end-of-file character, and
// blocks through a callback unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "core/statement.h"
#include "support/test_util.h"
#include "support/unit_setup.h"
#include "vunowiod/records.h"

namespace {

using vntest::connect;
using vntest::finish;
using vntest::record_unit;
using vntest::shared_read_write;
using vntest::start;

// Byte i is (131i + i/7 + seed) mod 256, which gives 0, 131, 6 for the first three and 150 at i =
// 7. The i/7 part keeps the bytes from repeating after 256, so a window stored or loaded at a
// wrong offset shows up in the comparison.
std::string pattern(size_t n, int seed = 0) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char((i * 131 + i / 7 + size_t(seed)) & 0xFF);
    return s;
}

// Unformatted sequential in the length-prefixed layout: bytes as a stream.
record_unit stream_file(const std::string &path, uint16_t buffer_size, bool old = false) {
    record_unit u;
    u.file.name = path;
    u.file.action = shared_read_write;
    u.file.formatted = 0;
    u.file.unformatted = 2;
    u.file.old_file = old;
    u.buffer_size = buffer_size;
    return u;
}

// Starts from the stream unit for its name, action and buffer size, then turns sequential access
// off. The `unformatted` value set there is taken back to 0, so that only the transparent flag
// describes the layout.
record_unit transparent_file(const std::string &path, uint16_t buffer_size) {
    record_unit u = stream_file(path, buffer_size);
    u.file.sequential = 0;
    u.file.direct = vn::direct_access;
    u.file.transparent = 1;
    u.file.unformatted = 0;
    return u;
}

record_unit direct_file(const std::string &path, int32_t recl, uint8_t formatted) {
    record_unit u;
    u.file.name = path;
    u.file.action = shared_read_write;
    u.file.sequential = 0;
    u.file.direct = vn::direct_access | vn::direct_headerless;
    u.file.formatted = formatted;
    u.file.unformatted = formatted ? 0 : 1;
    u.record_length = recl;
    // The buffer holds four whole records. The field has 16 bits, so recl may be at most 16383;
    // the tests here use 16 and 8, giving buffers of 64 and 32 bytes.
    u.buffer_size = uint16_t(recl * 4);
    return u;
}

record_unit text_file(const std::string &path, uint16_t buffer_size, uint8_t formatted = vn::fmt_formatted) {
    record_unit u;
    u.file.name = path;
    u.file.action = shared_read_write;
    u.file.formatted = formatted;
    u.buffer_size = buffer_size;
    return u;
}

// Cuts the data into blocks whose sizes are taken from the list in turn, starting over when it
// ends; the last block is cut to what is left. The list must not be empty, and a list of zeros
// would never advance.
void put_blocks(const std::string &data, const std::vector<size_t> &sizes) {
    size_t at = 0;
    for (size_t i = 0; at < data.size(); ++i) {
        size_t n = std::min(sizes[i % sizes.size()], data.size() - at);
        _vn_put_n_d(data.data() + at, uint32_t(n));
        at += n;
    }
}

// Asks for `total` bytes in blocks and moves on by what each call stored, taken from the end
// pointer it returns, not by what was asked for. A call that sets a status ends the loop, and the
// result is cut to the bytes that arrived. Callers ask for one byte more than there is to see the
// end of the file reported.
std::string get_blocks(size_t total, const std::vector<size_t> &sizes) {
    std::string got(total, '\0');
    size_t at = 0;
    for (size_t i = 0; at < total && vn::stmt.status == 0; ++i) {
        size_t n = std::min(sizes[i % sizes.size()], total - at);
        auto *end = static_cast<char *>(_vn_get_n_d(got.data() + at, uint32_t(n)));
        at = size_t(end - got.data());
    }
    got.resize(at);
    return got;
}

// Each file is five buffers and 17 bytes long, so blocks have to cross several windows. With the
// 1000-byte buffer that is 5017 bytes in two blocks: 3, then 5500 cut to the remaining 5014. With
// 65535 it is 327692 bytes, and the list of sizes is gone through once and then started again.
TEST(Block, BlocksLargerThanTheBufferLandContiguously) {
    struct block_case {
        const char *what;
        bool transparent;
        uint16_t buffer_size;
        std::vector<size_t> sizes;
    };
    const block_case cases[] = {
        {"sequential", false, 1000, {3, 5500, 2, 999, 1000, 1}},
        {"transparent", true, 1000, {3, 5500, 2, 999, 1000, 1}},
        {"sequential, 16-bit window", false, 65535, {1, 7, 65535, 100000, 40000, 3}},
        {"transparent, 16-bit window", true, 65535, {1, 7, 65535, 100000, 40000, 3}},
    };
    for (const block_case &c : cases) {
        SCOPED_TRACE(c.what);
        vntest::temp_dir dir;
        std::string path = dir.file("b");
        std::string data = pattern(c.buffer_size * 5 + 17);
        ASSERT_TRUE(connect(c.transparent ? transparent_file(path, c.buffer_size) : stream_file(path, c.buffer_size)));
        start();
        if (c.transparent) _vn_set_record(nullptr, 'w');
        else _vn_set_write_mode();
        put_blocks(data, c.sizes);
        EXPECT_EQ(finish(), 0);
        // The end of a statement may leave bytes in the buffer, so the file is compared only once
        // the unit is closed.
        EXPECT_EQ(vntest::close_unit(), 0);
        EXPECT_EQ(vntest::read_file(path), data);

        record_unit again = c.transparent ? transparent_file(path, c.buffer_size) : stream_file(path, c.buffer_size, true);
        ASSERT_TRUE(connect(again));
        start();
        if (c.transparent) _vn_set_record(nullptr, 'r');
        else _vn_set_read_mode();
        // The first request is one byte larger than the buffer, 65536 in the 16-bit cases, which a
        // 16-bit count could not hold. The `1u` keeps the sum unsigned, as the braces would refuse
        // to narrow an int to size_t. The extra byte in the total brings up the end-of-file status
        // checked below.
        EXPECT_EQ(get_blocks(data.size() + 1, {c.buffer_size + 1u, 5, 70000}), data);
        EXPECT_EQ(finish(), vn::st_end_of_file);
        vntest::close_unit();
    }
}

// On a transparent unit a record is one byte, so record 5 is the byte at offset 4. The first read
// has loaded offsets 0 to 7, and the 20-byte block starts inside that window and runs past it and
// past the old end. The four bytes in front must survive, which makes the file 24 bytes long.
TEST(Block, TransparentBlockAfterReadingKeepsTheBytesBefore) {
    vntest::temp_dir dir;
    std::string path = dir.file("t");
    vntest::write_file(path, "0123456789");
    ASSERT_TRUE(connect(transparent_file(path, 8)));
    start();
    int32_t rec = 1;
    _vn_set_record(&rec, 'r');
    char two[2];
    _vn_get_n_d(two, 2);
    EXPECT_EQ(finish(), 0);
    start();
    rec = 5;
    _vn_set_record(&rec, 'w');  // inside the loaded, clean window
    std::string block = pattern(20, 3);
    _vn_put_n_d(block.data(), uint32_t(block.size()));
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(vntest::close_unit(), 0);
    EXPECT_EQ(vntest::read_file(path), "0123" + block);
}

// Asks for 20 characters of the last 16-byte record. The record's end limits the transfer in each
// case: four blanks make up the rest with PAD=YES, otherwise 16 characters are stored and the
// status tells of the shortage.
TEST(Block, DirectRecordLimits) {
    struct direct_case {
        const char *what;
        uint8_t formatted;
        std::string stored;
        int32_t status;
    };
    const std::string record = "ABCDEFGHIJKLMNOP";
    const direct_case cases[] = {
        {"unformatted", 0, record, vn::st_record_too_short},
        {"formatted, PAD=YES", vn::fmt_formatted, record + "    ", 0},
        {"formatted, PAD=NO", vn::fmt_formatted | vn::fmt_pad_no, record, vn::st_record_too_short},
    };
    for (const direct_case &c : cases) {
        SCOPED_TRACE(c.what);
        vntest::temp_dir dir;
        std::string path = dir.file("d");
        vntest::write_file(path, record + record);
        ASSERT_TRUE(connect(direct_file(path, 16, c.formatted)));
        start();
        int32_t rec = 2;
        _vn_set_record(&rec, 'r');
        // Filled with a character that neither the record nor the padding contains, so that a
        // place counted as stored but left untouched would be seen.
        std::string got(20, '#');
        auto *end = static_cast<char *>(_vn_get_n_fmt_bytes(got.data(), 20));
        got.resize(size_t(end - got.data()));
        EXPECT_EQ(got, c.stored);
        EXPECT_EQ(finish(), c.status);
        vntest::close_unit();
    }
}

// The first 8 of the 12 bytes are kept although the statement fails, and the unit stays usable:
// record 2 follows at offset 8 and its six unwritten bytes become zeros. The expected string is
// given its length, 16, because a plain literal would end at the first zero.
TEST(Block, DirectWriteBeyondTheRecord) {
    vntest::temp_dir dir;
    std::string path = dir.file("d");
    ASSERT_TRUE(connect(direct_file(path, 8, 0)));
    start();
    int32_t rec = 1;
    _vn_set_record(&rec, 'w');
    _vn_put_n_d("0123456789AB", 12);
    EXPECT_EQ(finish(), vn::st_record_too_short);
    start();
    rec = 2;
    _vn_set_record(&rec, 'w');
    _vn_put_n_d("xy", 2);
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(vntest::close_unit(), 0);
    EXPECT_EQ(vntest::read_file(path), std::string("01234567xy\0\0\0\0\0\0", 16));
}

struct fmt_input_case {
    const char *what;
    std::string bytes;
    uint8_t pad_no, nonadvancing;
    std::string first;  // the 10 characters asked for, as stored
    int32_t status;
    std::string second;  // 3 characters of the next record
    int32_t second_status;
};

// Buffers of 2 and 3 bytes put the window borders at different places in the same text. With 2
// bytes, \"ABC\\r\\n\" loads as \"AB\", \"C\\r\" and then the LF with the next record's first
// byte, so a line end has to be recognized across two windows. The literal after \\x1A is split
// because C and D would otherwise be read as further hex digits.
TEST(Block, FormattedInputRecords) {
    const fmt_input_case cases[] = {
        {"padded", "ABC\r\nDEF\r\n", 0, 0, "ABC       ", 0, "DEF", 0},
        {"PAD=NO", "ABC\r\nDEF\r\n", 1, 0, "ABC", vn::st_end_of_record, "DEF", 0},
        {"non-advancing", "ABC\r\nDEF\r\n", 0, 1, "ABC       ", vn::st_end_of_record, "DEF", 0},
        {"last line without line end", "ABC", 0, 0, "ABC       ", 0, "", vn::st_end_of_file},
        {"last line, PAD=NO", "ABC", 1, 0, "ABC", vn::st_end_of_record, "", vn::st_end_of_file},
        {"a lone LF is data", "AB\nCDEFGHIJK\r\nXYZ", 0, 0, "AB\nCDEFGHI", 0, "XYZ", 0},
        {"end-of-file character", "AB\x1A" "CD\r\n", 0, 0, "AB        ", 0, "", vn::st_end_of_file},
        {"empty file", "", 0, 0, "", vn::st_end_of_file, "", vn::st_end_of_file},
    };
    for (uint16_t buffer_size : {uint16_t(2), uint16_t(3), uint16_t(1024)}) {
        for (const fmt_input_case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", buffer " << buffer_size);
            vntest::temp_dir dir;
            vntest::write_file(dir.file("f"), c.bytes);
            record_unit u = text_file(dir.file("f"), buffer_size);
            if (c.pad_no) u.file.formatted |= vn::fmt_pad_no;
            vn_fcb *f = connect(u);
            ASSERT_TRUE(f);
            for (int pass = 0; pass < 2; ++pass) {
                start();
                vn::stmt.begin_transfer(false);
                // Only the first pass is non-advancing; the second reads the next record in the
                // ordinary way, to show where the first one left the unit.
                f->nonadvancing = pass == 0 ? c.nonadvancing : 0;
                _vn_set_read_mode();
                f->at_record_start = 1;
                f->input_at_eor = vn::eor_none;
                size_t n = pass == 0 ? 10 : 3;
                std::string got(n, '#');
                auto *end = static_cast<char *>(_vn_get_n_fmt_bytes(got.data(), uint32_t(n)));
                got.resize(size_t(end - got.data()));
                EXPECT_EQ(got, pass == 0 ? c.first : c.second) << "pass " << pass;
                // Skips what the transfer left of the record. In the lone LF case ten characters
                // are taken and \"JK\" with its line end remains, which must be passed over before
                // the second pass can read \"XYZ\".
                _vn_end_input_record();
                EXPECT_EQ(finish(), pass == 0 ? c.status : c.second_status) << "pass " << pass;
            }
            vntest::close_unit();
        }
    }
}

// The status is set by hand before the call. The call has to answer with blanks, although \"ABC\"
// is there to be read, and still return the full end pointer; the finish then reports 0, so the
// pending status was used up by the transfer.
TEST(Block, PendingStatusFillsWithBlanksAndIsCleared) {
    vntest::temp_dir dir;
    vntest::write_file(dir.file("f"), "ABC\r\n");
    ASSERT_TRUE(connect(text_file(dir.file("f"), 16)));
    start();
    _vn_set_read_mode();
    vn::stmt.status = vn::st_end_of_record;  // left by skipping over a field
    char got[4];
    EXPECT_EQ(static_cast<char *>(_vn_get_n_fmt_bytes(got, 4)), got + 4);
    EXPECT_EQ(std::string(got, 4), "    ");
    EXPECT_EQ(finish(), 0);
}

TEST(Block, FormattedOutputStartsWithCarriageControl) {
    vntest::temp_dir dir;
    std::string path = dir.file("f");
    record_unit u = text_file(path, 1024);
    u.carriage_control = 1;
    vn_fcb *f = connect(u);
    ASSERT_TRUE(f);
    start();
    _vn_set_write_mode();
    f->at_record_start = 1;
    _vn_put_n_fmt_bytes("1ABCD", 5);
    // Both counts are of the characters handed over, the control character included: 5, while the
    // file receives 7 bytes because '1' turns into a line end and a form feed. No record end is
    // written here, so the file has no line end after the text.
    EXPECT_EQ(f->record_length, 5);
    EXPECT_EQ(f->record_pos, 5);
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(_vn_flush_unit(10), 0);
    EXPECT_EQ(vntest::read_file(path), "\r\n\fABCD");
}

TEST(Block, FormattedOutputOverSeveralWindows) {
    for (uint16_t buffer_size : {uint16_t(7), uint16_t(65535)}) {
        SCOPED_TRACE(buffer_size);
        vntest::temp_dir dir;
        std::string path = dir.file("f");
        ASSERT_TRUE(connect(text_file(path, buffer_size)));
        std::string text = pattern(200000);
        // 0x1A is the end-of-file character of formatted files and does occur in the pattern. It
        // is replaced so that the test is about windows alone.
        std::replace(text.begin(), text.end(), '\x1A', 'z');
        start();
        _vn_set_write_mode();
        _vn_put_n_fmt_bytes(text.data(), uint32_t(text.size()));
        _vn_end_output_record();
        EXPECT_EQ(finish(), 0);
        EXPECT_EQ(vntest::close_unit(), 0);
        EXPECT_EQ(vntest::read_file(path), text + "\r\n");
    }
}

// A callback unit that keeps what is written and gives it back.
std::string channel;
size_t channel_read = 0;
int32_t channel_out(int32_t, void *buffer, int32_t count) {
    channel.append(static_cast<const char *>(buffer), size_t(count));
    return 0;
}
// Gives at most `size` bytes and moves the read offset on. Once the channel is used up it answers
// 0, which the unit reports as the end of the file.
int32_t channel_in(int32_t, void *buffer, int32_t size) {
    size_t n = std::min(channel.size() - channel_read, size_t(size));
    std::memcpy(buffer, channel.data() + channel_read, n);
    channel_read += n;
    return int32_t(n);
}

TEST(Block, BlocksThroughACallbackUnit) {
    vn_fcb *f = vntest::make_unit({.unit = 12, .formatted = 0, .unformatted = 2});
    f->device = vn::device_callback;
    f->read_callback = channel_in;
    f->write_callback = channel_out;
    f->buffer_size = 64;
    // The buffer is allocated from `buffer_size`, so the size has to be set first. The unit is
    // then released so that the statements below can take it by its number.
    _vn_alloc_buffer();
    _vn_release_fcb();
    std::string data = pattern(1000);
    start(12);
    _vn_set_write_mode();
    put_blocks(data, {100, 1, 63});
    // The 1000 bytes do not fill a whole number of 64-byte buffers, and the unit is not closed
    // here, so the rest must be sent to the callback before the channel is compared.
    _vn_write_buffer();
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(channel, data);
    start(12);
    _vn_set_read_mode();
    EXPECT_EQ(get_blocks(1001, {70, 3}), data);
    EXPECT_EQ(finish(), vn::st_end_of_file);
}

} // namespace
