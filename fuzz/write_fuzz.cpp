// Fuzz target: whatever the run-time format compiler accepts, and the input
// itself as a program's compiled format, run through an internal WRITE of
// items of every type into a small variable inside guard bytes. The cursor
// is given the format's true size, so a read past it is caught.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "core/state.h"
#include "core/status.h"
#include "format/fmt_decode.h"
#include "format/interpreter.h"
#include "statements/write_frame.h"
#include "vunowiod/format.h"

namespace {

constexpr char guard_byte = '@';
constexpr size_t guard_size = 64;

void require(bool ok) {
    if (!ok) __builtin_trap();
}

// The shape of the variable comes from the input, so that records of every
// length from 0 and one to three elements are tried.
struct variable_shape {
    uint32_t length;
    int32_t records;
};

void write_items() {
    const int8_t i1[] = {-1, 7};
    const int16_t i2[] = {-32768, 12};
    const int32_t i4[] = {std::numeric_limits<int32_t>::min(), 123456};
    const int64_t i8[] = {std::numeric_limits<int64_t>::min(), 42};
    const float r4[] = {1.0f / 3, -0.0f, std::numeric_limits<float>::infinity()};
    const double r8[] = {1e300, std::nan(""), 0.5, -1e-300};
    const float c8[] = {1.5f, -2.25f};
    const double c16[] = {1e-5, 9.9996};
    const uint8_t l1[] = {0, 1};
    const uint32_t l4[] = {256, 1};
    const char chars[] = "abcde";
    _vn_otint1(i1, 2);
    _vn_otint2(i2, 2);
    _vn_otint4(i4, 2);
    _vn_otint8(i8, 2);
    _vn_otrel4(r4, 3);
    _vn_otrel8(r8, 4);
    _vn_otcmx8(c8, 1);
    _vn_otcmx16(c16, 1);
    _vn_otlog1(l1, 2);
    _vn_otlog4(l4, 2);
    _vn_otchr(chars, 2, 2);
    _vn_otchr(chars, 5, 1);
}

// A literal or '/' inside nested counts runs their product of times in one
// scan, and on an internal record a literal fits again each time X moves it
// back to the last column: finite work, but too long for a fuzz run, so such
// formats are skipped. Passes that change nothing need no limit: the
// interpreter drops them.
constexpr uint64_t work_limit = 1u << 16;

bool bounded_work(const uint8_t *format, uint32_t bound) {
    std::vector<uint64_t> product{1};
    vn::fmt_descriptor d{};
    for (uint32_t at = 0; at < bound;) {
        vn::fmt_item item;
        const int32_t st = vn::decode_fmt_item(format + at, bound - at, d, item);
        if (st != 0 && st != vn::st_fmt_width) return true;
        at += item.size;
        const uint64_t here = product.back() * item.count;
        if (item.code == vn::fc_group) {
            product.push_back(here < work_limit ? here : work_limit);
        } else if (item.code == vn::fc_end) {
            product.pop_back();
            if (product.empty()) return true;
        } else if (item.code == vn::fc_literal || item.code == vn::fc_slash) {
            if (here >= work_limit) return false;
        }
    }
    return true;
}

void run_write(const uint8_t *format, uint32_t bound, variable_shape shape) {
    if (!bounded_work(format, bound)) return;
    const size_t body = size_t(shape.length) * size_t(shape.records);
    std::vector<char> area(guard_size + body + guard_size, guard_byte);
    int32_t count = shape.records;
    _vn_ncode(0, format, 1, &count, area.data() + guard_size, shape.length);
    vn::fmt_initialize(vn::stmt, {format, 1}, bound);
    write_items();
    _vn_otdnf();
    require(vn::stmt.unit == nullptr);
    for (size_t i = 0; i < guard_size; ++i) {
        require(area[i] == guard_byte);
        require(area[guard_size + body + i] == guard_byte);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const variable_shape shape{size ? uint32_t(data[0] % 24) : 8, size > 1 ? 1 + data[1] % 3 : 1};

    // Two bytes per character of text always suffice for the compiled form.
    const uint32_t capacity = uint32_t(2 * size);
    std::vector<uint8_t> compiled(capacity ? capacity : 1);
    const auto *text = reinterpret_cast<const char *>(data);
    if (_vn_fmtck(text, uint32_t(size), compiled.data(), capacity) == 0)
        run_write(compiled.data(), capacity, shape);

    // The input as a compiled format, in an allocation of its own size.
    std::vector<uint8_t> raw(data, data + size);
    run_write(raw.data(), uint32_t(size), shape);
    return 0;
}
