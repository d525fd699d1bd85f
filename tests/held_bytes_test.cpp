// Write-behind: a full window's write-out reaches the file up to the last
// block boundary, the bytes after it wait for the next write-out, and every
// other operation on the file finds them written.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/fcb.h"
#include "core/status.h"
#include "host/host.h"
#include "support/test_util.h"
#include "support/unit_setup.h"
#include "vunowiod/hostfile.h"
#include "vunowiod/records.h"

namespace {

using vntest::connect;
using vntest::finish;
using vntest::record_unit;
using vntest::start;

constexpr uint16_t full_window = 65535;
constexpr uint32_t block = vn::host::write_block;

record_unit sequential_file(const std::string &path, uint16_t buffer_size) {
    record_unit u;
    u.file.name = path;
    u.file.action = vntest::shared_read_write;
    u.file.formatted = vn::fmt_formatted;
    u.buffer_size = buffer_size;
    return u;
}

// Letters: no byte of them ends a text file.
std::string pattern(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += char('a' + (i * 7 + i / 251) % 26);
    return s;
}

// Writes `data` through the window of a new file's unit, in one statement.
void put_all(const std::string &data) {
    start();
    _vn_set_write_mode();
    for (char c : data) _vn_put_byte(uint8_t(c));
    ASSERT_EQ(finish(), 0);
}

// A window is written out when a byte finds it full; the file then holds
// the bytes written out up to the last block boundary they reach.
TEST(HeldBytes, WriteOutsEndAtBlockBoundaries) {
    const size_t sizes[] = {1, 65535, 65536, 2 * 65535, 2 * 65535 + 1, 2 * 65535 + 2, 5 * 65535 + 7, 70 * 65535 + 1};
    for (const size_t n : sizes) {
        vntest::temp_dir dir;
        const std::string path = dir.file("f");
        ASSERT_TRUE(connect(sequential_file(path, full_window)));
        const std::string data = pattern(n);
        put_all(data);
        const size_t written_out = (n - 1) / full_window * full_window;
        const std::string on_disk = vntest::read_file(path);
        EXPECT_EQ(on_disk.size(), written_out / block * block) << n;
        EXPECT_EQ(on_disk, data.substr(0, on_disk.size())) << n;
        EXPECT_EQ(vntest::close_unit(), 0);
        EXPECT_EQ(vntest::read_file(path), data) << n;
    }
}

// With held bytes waiting after three windows, each operation on the file
// writes them first: the file then holds every byte written out.
TEST(HeldBytes, EveryFileOperationFindsThemWritten) {
    struct operation_case {
        const char *name;
        void (*run)();
        bool whole;  // the operation writes out the window too
    };
    const operation_case cases[] = {
        {"size", [] {
             start();
             EXPECT_EQ(_vn__lsize(), 3u * full_window);
             finish();
         }, false},
        {"seek", [] {
             start();
             EXPECT_EQ(_vn__lseek(0, 2), 3 * int32_t(full_window));  // from the end
             finish();
         }, false},
        {"flush", [] { EXPECT_EQ(_vn_flush_unit(10), 0); }, true},
        {"close", [] { EXPECT_EQ(vntest::close_unit(), 0); }, true},
    };
    for (const operation_case &c : cases) {
        vntest::temp_dir dir;
        const std::string path = dir.file("f");
        ASSERT_TRUE(connect(sequential_file(path, full_window)));
        const std::string data = pattern(3 * full_window + 20);
        put_all(data);
        ASSERT_EQ(vntest::read_file(path).size(), 2 * block) << c.name;
        ASSERT_EQ(start()->held_count, 3 * full_window - 2 * block) << c.name;
        finish();
        c.run();
        EXPECT_EQ(vntest::read_file(path), data.substr(0, c.whole ? data.size() : 3 * full_window)) << c.name;
        if (!c.whole) {
            EXPECT_EQ(vntest::close_unit(), 0);
            EXPECT_EQ(vntest::read_file(path), data) << c.name;
        }
    }
}

// A read of the file through the unit's buffer finds the held bytes there.
TEST(HeldBytes, AReadFindsThem) {
    vntest::temp_dir dir;
    const std::string path = dir.file("f");
    ASSERT_TRUE(connect(sequential_file(path, full_window)));
    const std::string data = pattern(3 * full_window + 20);
    put_all(data);
    vn_fcb *f = start();
    EXPECT_EQ(_vn__lseek(int32_t(block), 0), int32_t(block));
    const int32_t n = _vn_7_read();
    EXPECT_EQ(finish(), 0);
    ASSERT_EQ(n, int32_t(full_window));
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(f->buffer), size_t(n)), data.substr(block, size_t(n)));
}

// Smaller windows go to the file whole at each write-out.
TEST(HeldBytes, SmallerWindowsAreWrittenWhole) {
    vntest::temp_dir dir;
    const std::string path = dir.file("f");
    ASSERT_TRUE(connect(sequential_file(path, 1024)));
    const std::string data = pattern(block + 3000);
    put_all(data);
    EXPECT_EQ(vntest::read_file(path), data.substr(0, (data.size() - 1) / 1024 * 1024));
    EXPECT_EQ(vntest::close_unit(), 0);
    EXPECT_EQ(vntest::read_file(path), data);
}

// Held bytes that cannot be written stay held: the FLUSH that failed on
// them reports it (its window, as any that fails to go out, is dropped),
// and the next one writes them.
TEST(HeldBytes, AFailedWriteKeepsThem) {
    vntest::temp_dir dir;
    const std::string path = dir.file("f");
    vn_fcb *f = connect(sequential_file(path, full_window));
    ASSERT_TRUE(f);
    const std::string data = pattern(3 * full_window + 20);
    put_all(data);
    vntest::host_pipe p;
    const vn::host::handle file_handle = f->handle;
    f->handle = p.write_end;  // a pipe cannot be positioned
    EXPECT_EQ(_vn_flush_unit(10), vn::st_seek_failed);
    f->handle = file_handle;
    EXPECT_EQ(f->held_count, 3 * full_window - 2 * block);
    EXPECT_EQ(vntest::read_file(path).size(), 2 * block);
    EXPECT_EQ(_vn_flush_unit(10), 0);
    EXPECT_EQ(vntest::read_file(path), data.substr(0, 3 * full_window));
    EXPECT_EQ(f->held, nullptr);
    EXPECT_EQ(vntest::close_unit(), 0);
}

} // namespace
