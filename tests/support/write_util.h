// Test helpers for WRITE statements: formats compiled from their text, list
// items as the transfer calls take them, and whole statements on internal
// files run as compiled code runs them.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/state.h"
#include "vunowiod/format.h"

namespace vntest {

using bytes = std::vector<uint8_t>;

// The compiled form of a format text; a test that compiles a bad text fails.
inline bytes compile(const std::string &text) {
    bytes out(4 * text.size() + 16);
    const int32_t st =
        _vn_fmtck(text.data(), uint32_t(text.size()), out.data(), uint32_t(out.size()));
    EXPECT_EQ(st, 0) << "format " << text;
    return out;
}

// One transfer call, with the values it passes kept alive.
struct item {
    std::function<int32_t()> call;
};

// `per_element` values make one element (2 for complex items).
template <typename T>
item numeric(int32_t (*transfer)(const void *, uint32_t), std::vector<T> values,
             size_t per_element = 1) {
    auto held = std::make_shared<std::vector<T>>(std::move(values));
    const uint32_t count = uint32_t(held->size() / per_element);
    return {[transfer, held, count] { return transfer(held->data(), count); }};
}

inline item i1(std::vector<int8_t> v) { return numeric(_vn_otint1, std::move(v)); }
inline item i2(std::vector<int16_t> v) { return numeric(_vn_otint2, std::move(v)); }
inline item i4(std::vector<int32_t> v) { return numeric(_vn_otint4, std::move(v)); }
inline item i8(std::vector<int64_t> v) { return numeric(_vn_otint8, std::move(v)); }
inline item r4(std::vector<float> v) { return numeric(_vn_otrel4, std::move(v)); }
inline item r8(std::vector<double> v) { return numeric(_vn_otrel8, std::move(v)); }
// Complex values as real and imaginary parts in turn.
inline item c8(std::vector<float> parts) { return numeric(_vn_otcmx8, std::move(parts), 2); }
inline item c16(std::vector<double> parts) { return numeric(_vn_otcmx16, std::move(parts), 2); }
// Logical values as stored: any bytes, true when the low byte is not 0.
inline item l1(std::vector<uint8_t> v) { return numeric(_vn_otlog1, std::move(v)); }
inline item l4(std::vector<uint32_t> v) { return numeric(_vn_otlog4, std::move(v)); }

// Character elements of equal length, joined in one array.
inline item chr(std::vector<std::string> elements) {
    const uint32_t length = elements.empty() ? 0 : uint32_t(elements[0].size());
    auto held = std::make_shared<std::string>();
    for (const std::string &e : elements) *held += e;
    const uint32_t count = uint32_t(elements.size());
    return {[held, length, count] { return _vn_otchr(held->data(), length, count); }};
}

struct outcome {
    int32_t status;              // what the end call returned
    std::vector<int32_t> calls;  // what the start and each transfer call returned
    std::string text;            // the variable after the statement
};

// Runs the items through the statement that `start` began, then the end
// call.
inline outcome finish(int32_t start_status, const std::vector<item> &items) {
    outcome o{0, {start_status}, {}};
    for (const item &i : items) o.calls.push_back(i.call());
    o.status = _vn_otdnf();
    return o;
}

// WRITE(variable, fmt) items, the variable of `records` elements of
// `length` characters each, filled with '#' before; guard bytes around it
// must stay untouched.
inline outcome write_internal(const bytes &fmt, uint32_t length, const std::vector<item> &items,
                              int32_t records = 1) {
    constexpr size_t guard = 16;
    std::string area(guard + size_t(records) * length + guard, '@');
    std::memset(area.data() + guard, '#', size_t(records) * length);
    int32_t count = records;
    const int32_t st = _vn_ncode(0, fmt.data(), 1, &count, area.data() + guard, length);
    outcome o = finish(st, items);
    o.text = area.substr(guard, size_t(records) * length);
    EXPECT_EQ(area.substr(0, guard), std::string(guard, '@'));
    EXPECT_EQ(area.substr(guard + size_t(records) * length), std::string(guard, '@'));
    return o;
}

inline outcome write_internal(const std::string &fmt, uint32_t length,
                              const std::vector<item> &items, int32_t records = 1) {
    return write_internal(compile(fmt), length, items, records);
}

} // namespace vntest
