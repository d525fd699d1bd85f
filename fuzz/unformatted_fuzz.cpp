// Fuzz target: the input's bytes as an unformatted sequential file in both
// layouts and as a direct file, read through READ, BACKSPACE, REWIND and
// INQUIRE. The input is: one byte of shapes (item sizes, buffer size, how
// often to step back), then the file's bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/state.h"
#include "vunowiod/connect.h"
#include "vunowiod/inquire.h"
#include "vunowiod/positioning.h"
#include "vunowiod/statement.h"
#include "vunowiod/unformatted.h"

namespace {

constexpr uint8_t guard_byte = 0xA5;
constexpr size_t guard_size = 32;
constexpr int32_t unit = 10;
constexpr int statements = 48;  // per connection: enough to pass every record of a short file twice

void require(bool ok) {
    if (!ok) __builtin_trap();
}

// An area of bytes with guard bytes on both sides that must stay as they are.
struct guarded {
    std::vector<uint8_t> bytes;
    explicit guarded(size_t n) : bytes(guard_size + n + guard_size, guard_byte) {}
    uint8_t *body() { return bytes.data() + guard_size; }
    void check() const {
        const size_t n = bytes.size() - guard_size;
        for (size_t i = 0; i < guard_size; ++i) require(bytes[i] == guard_byte && bytes[n + i] == guard_byte);
    }
};

std::string file_path;

void remove_file() { std::remove(file_path.c_str()); }

bool write_file(const std::string &bytes) {
    if (file_path.empty()) {
        char name[] = "/tmp/vn_unformatted_fuzz_XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) return false;
        close(fd);
        file_path = name;
        std::atexit(remove_file);
    }
    std::FILE *f = std::fopen(file_path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

void inquire(const int32_t *u, const std::string &file) {
    char text[14][12];
    char name[64];
    int32_t n[8];
    _vn_inquire(u, file.data(), int32_t(file.size()), &n[0], text[0], 12, text[1], 12, &n[1], text[2], 12, &n[2],
                &n[3], name, 64, text[3], 12, text[4], 12, text[5], 12, text[6], 12, text[7], 12, text[8], 12,
                text[9], 12, &n[4], &n[5], &n[6], text[10], 12, text[11], 12, text[12], 12, text[13], 12, &n[7]);
    require(vn::stmt.unit == nullptr);
}

bool open_unit(const char *access, int32_t blocksize) {
    const int32_t st = _vn_open(unit, file_path.data(), int32_t(file_path.size()), "OLD", 3, access,
                                int32_t(std::strlen(access)), "UNFORMATTED", 11, nullptr, nullptr, 0, nullptr, 0,
                                nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, &blocksize);
    return st == 0;
}

// One READ with up to three items whose sizes come from the shapes.
void read_statement(uint8_t shapes, int i, int32_t *rec) {
    const uint32_t sizes[3] = {uint32_t(shapes & 7), uint32_t((shapes >> 3) & 3) * 5, uint32_t(i % 3)};
    _vn_intzu(unit, 0, rec);
    for (uint32_t n : sizes) {
        guarded item(n);
        _vn_nchin(item.body(), n);
        item.check();
    }
    _vn_indnu();
    require(vn::stmt.unit == nullptr);
}

void read_sequential(uint8_t shapes, int32_t blocksize) {
    if (!open_unit("SEQUENTIAL", blocksize)) return;
    const int every = 2 + (shapes >> 5);
    for (int i = 0; i < statements; ++i) {
        if (i % every == every - 1) _vn_backsp(unit);
        else if (i == statements / 2) _vn_rewind(unit);
        else read_statement(shapes, i, nullptr);
        if (i % 7 == 0) inquire(&unit, "");
    }
    _vn_close(unit, nullptr, 0);
}

void read_direct(uint8_t shapes, int32_t blocksize) {
    if (!open_unit("DIRECT", blocksize)) return;
    for (int i = 0; i < statements / 4; ++i) {
        int32_t rec = i - 1 + (shapes & 3);
        read_statement(shapes, i, i % 3 == 0 ? nullptr : &rec);
    }
    _vn_backsp(unit);
    inquire(&unit, "");
    _vn_close(unit, nullptr, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    const uint8_t shapes = data[0];
    const std::string body(reinterpret_cast<const char *>(data) + 1, size - 1);
    const int32_t blocksize = 1 + (shapes & 31) * 3;
    for (const char layout : {'\xFD', '\xFC'}) {
        if (!write_file(layout + body)) return 0;
        read_sequential(shapes, blocksize);
        inquire(nullptr, file_path);
    }
    if (!write_file(body)) return 0;
    read_direct(shapes, blocksize);
    inquire(nullptr, file_path);
    return 0;
}
