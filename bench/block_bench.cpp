// Benchmark of the block transfers: a 256 MiB block written and read back
// through one unit with a 65535-byte buffer, against plain write and read
// calls of the same block size on the same kind of file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_common.h"
#include "core/state.h"
#include "vunowiod/connect.h"
#include "vunowiod/records.h"
#include "vunowiod/statement.h"

namespace {

constexpr size_t total_bytes = size_t(256) << 20;
constexpr int32_t block_size = 65535;
constexpr int runs = 5;
constexpr int32_t unit = 10;

using bench::clock_type;
using bench::seconds_since;

bool open_unit(const std::string &path, const char *status) {
    return _vn_open(unit, path.data(), int32_t(path.size()), status, int32_t(std::strlen(status)), nullptr, 0,
                    "UNFORMATTED", 11, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                    nullptr, 0, &block_size) == 0;
}

// One unformatted WRITE and one READ of the whole block, each on a fresh
// connection, as a program doing this would run them.
bool library_round(const std::string &path, const std::vector<uint8_t> &src, std::vector<uint8_t> &dst) {
    if (!open_unit(path, "REPLACE")) return false;
    _vn_set_iostat(_vn_check_for_io());
    _vn_unit_check(unit);
    _vn_fndunit(unit);
    _vn_set_write_mode();
    _vn_put_n_d(src.data(), uint32_t(src.size()));
    _vn_release_fcb();
    bool ok = vn::stmt.status == 0 && _vn_close(unit, nullptr, 0) == 0;
    if (!ok || !open_unit(path, "OLD")) return false;
    _vn_set_iostat(_vn_check_for_io());
    _vn_unit_check(unit);
    _vn_fndunit(unit);
    _vn_set_read_mode();
    _vn_get_n_d(dst.data(), uint32_t(dst.size()));
    _vn_release_fcb();
    ok = vn::stmt.status == 0;
    return _vn_close(unit, nullptr, 0) == 0 && ok;
}

bool plain_round(const std::string &path, const std::vector<uint8_t> &src, std::vector<uint8_t> &dst) {
    // Replaced like STATUS='REPLACE' does it: deleted, then created anew.
    unlink(path.c_str());
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return false;
    for (size_t at = 0; at < src.size();) {
        size_t n = std::min(size_t(block_size), src.size() - at);
        ssize_t w = write(fd, src.data() + at, n);
        if (w <= 0) return close(fd), false;
        at += size_t(w);
    }
    if (close(fd) != 0) return false;
    fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    for (size_t at = 0; at < dst.size();) {
        size_t n = std::min(size_t(block_size), dst.size() - at);
        ssize_t r = read(fd, dst.data() + at, n);
        if (r <= 0) return close(fd), false;
        at += size_t(r);
    }
    return close(fd) == 0;
}

} // namespace

int main() {
    std::string dir = bench::make_scratch_dir();
    if (dir.empty()) return 1;
    std::string lib_path = dir + "/library.bin";
    std::string plain_path = dir + "/plain.bin";

    std::vector<uint8_t> src(total_bytes), dst(total_bytes);
    for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 131 + (i >> 12));

    std::vector<double> lib_times, plain_times;
    bool ok = true;
    for (int i = 0; i < runs && ok; ++i) {
        // Alternating keeps both sides under the same cache and disk conditions.
        std::fill(dst.begin(), dst.end(), 0);
        auto t0 = clock_type::now();
        ok = library_round(lib_path, src, dst);
        lib_times.push_back(seconds_since(t0));
        ok = ok && dst == src;
        std::fill(dst.begin(), dst.end(), 0);
        t0 = clock_type::now();
        ok = ok && plain_round(plain_path, src, dst);
        plain_times.push_back(seconds_since(t0));
        ok = ok && dst == src;
    }
    bench::remove_scratch_dir(dir);
    if (!ok) {
        std::fprintf(stderr, "block_bench: a transfer failed or read back wrong bytes\n");
        return 1;
    }
    // The reference is plain POSIX calls; every byte read back was checked.
    double lib_time = bench::median(lib_times), plain_time = bench::median(plain_times);
    bench::print_row({"block put_n_d/get_n_d 256 MiB, 65535-byte blocks", bench::seconds_text(lib_time),
                      bench::seconds_text(plain_time), bench::ratio_text(lib_time, plain_time), 0.8,
                      "0 bytes"});
    return 0;
}
