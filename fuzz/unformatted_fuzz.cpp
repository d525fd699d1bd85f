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
#include "fuzz_util.h"
#include "vunowiod/connect.h"
#include "vunowiod/inquire.h"
#include "vunowiod/positioning.h"
#include "vunowiod/statement.h"
#include "vunowiod/unformatted.h"

namespace {

using fuzz::guarded;
using fuzz::require;

constexpr int32_t unit = 10;
constexpr int statements = 48;  // per connection: enough to pass every record of a short file twice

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
    const std::string &path = fuzz::file_path();
    const int32_t st = _vn_open(unit, path.data(), int32_t(path.size()), "OLD", 3, access,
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
        if (!fuzz::write_file(layout + body)) return 0;
        read_sequential(shapes, blocksize);
        inquire(nullptr, fuzz::file_path());
    }
    if (!fuzz::write_file(body)) return 0;
    read_direct(shapes, blocksize);
    inquire(nullptr, fuzz::file_path());
    return 0;
}
