// Fuzz target: arbitrary texts through the run-time format compiler, with a
// small and a large capacity inside guard regions, and every compiled
// result (and the raw input) decoded item by item to its end.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/state.h"
#include "core/status.h"
#include "format/fmt_decode.h"
#include "vunowiod/format.h"

namespace {

constexpr uint8_t guard_byte = 0xA5;
constexpr uint32_t guard_size = 64;

void require(bool ok) {
    if (!ok) __builtin_trap();
}

struct compiled {
    int32_t status;
    std::vector<uint8_t> region;  // guard, capacity bytes, guard
    const uint8_t *out() const { return region.data() + guard_size; }
};

compiled compile(const uint8_t *text, size_t length, uint32_t capacity) {
    compiled c{0, std::vector<uint8_t>(capacity + 2 * guard_size, guard_byte)};
    c.status = _vn_fmtck(reinterpret_cast<const char *>(text), uint32_t(length),
                         c.region.data() + guard_size, capacity);
    require(vn::stmt.status == c.status);
    for (uint32_t i = 0; i < guard_size; ++i) {
        require(c.region[i] == guard_byte);
        require(c.region[guard_size + capacity + i] == guard_byte);
    }
    return c;
}

// Decodes items from p until the end of the format, a fault, or the bound.
// Returns true when the outermost code 16 was reached without a fault
// other than 108 (which the interpreter reports only when it gets there).
bool walk(const uint8_t *p, uint32_t avail, bool from_compiler) {
    // The copy is exact, so any read past the bound is caught.
    std::vector<uint8_t> copy(p, p + avail);
    vn::fmt_descriptor d{};
    uint32_t at = 0;
    uint32_t level = 0;
    while (at < avail) {
        const bool counted = copy[at] & vn::fmt_repeat_bit;
        vn::fmt_item item;
        const int32_t st = vn::decode_fmt_item(copy.data() + at, avail - at, d, item);
        if (st != vn::st_ok && st != vn::st_fmt_width) return false;
        require(item.size >= 1 && item.size <= avail - at);
        if (from_compiler) {
            // Counts only on data descriptors and groups, and within 1-32767.
            if (counted) require(vn::fmt_is_data_code(item.code) || item.code == vn::fc_group);
            require(item.count >= 1 && item.count <= 32767);
            if (st == vn::st_fmt_width) require(d.digits > d.width);
        }
        at += item.size;
        if (item.code == vn::fc_group) {
            ++level;
        } else if (item.code == vn::fc_end) {
            if (level == 0) return true;
            --level;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // The text in an allocation of its own size: reading past it is caught.
    std::vector<uint8_t> text(data, data + size);
    const uint8_t *t = size ? text.data() : nullptr;

    // Two bytes per character of text always suffice (the public header
    // promises it): "A/" gives four, "X" two, '(' none.
    const uint32_t large = uint32_t(2 * size);
    const compiled full = compile(t, size, large);
    require(full.status != vn::st_fmt_capacity);
    if (full.status == vn::st_ok) require(walk(full.out(), large, true));
    else walk(full.out(), large, false);

    const uint32_t small = size ? data[size - 1] % 24 : 0;
    const compiled part = compile(t, size, small);
    if (part.status == vn::st_fmt_capacity) {
        // Every byte that fitted is the one the large run wrote there.
        require(std::memcmp(part.out(), full.out(), small) == 0);
    } else {
        require(part.status == full.status);
        require(std::memcmp(part.out(), full.out(), small) == 0);
    }
    walk(part.out(), small, false);

    // The input itself as a compiled format from a program.
    walk(data, uint32_t(size), false);
    return 0;
}
