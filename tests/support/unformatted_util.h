// Test helpers: unformatted READ and WRITE statements made of the calls
// compiled code makes, and the record layouts built from their definition
// (independently of the library), to compare file bytes with.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/state.h"
#include "support/open_util.h"
#include "vunowiod/unformatted.h"

namespace vntest {

// WRITE(unit[, REC=*rec]) with one item call per item; the start call
// gets the record's byte count as its hint when hinted. Returns the status.
inline int32_t write_unf(int32_t unit, const std::vector<std::string> &items, bool hinted = true,
                         int32_t *rec = nullptr) {
    uint32_t total = 0;
    for (const auto &i : items) total += uint32_t(i.size());
    _vn_ontzu(unit, hinted ? total : 0, rec);
    for (const auto &i : items) _vn_nchot(i.data(), uint32_t(i.size()));
    return _vn_otdnu();
}

struct read_outcome {
    int32_t status;
    std::string bytes;  // what the item calls stored, item after item
};

// READ(unit[, REC=*rec]) with items of the given sizes.
inline read_outcome read_unf(int32_t unit, const std::vector<uint32_t> &sizes, int32_t *rec = nullptr) {
    std::string out;
    _vn_intzu(unit, 0, rec);
    for (uint32_t n : sizes) {
        std::string item(n, '\x55');
        _vn_nchin(item.data(), n);
        out += item;
    }
    return {_vn_indnu(), out};
}

// The length code of v in width w, least significant byte first (prefix
// order) or most significant first (trailer order).
inline std::string code_bytes(uint32_t v, uint32_t w, bool msb_first) {
    uint32_t c = v * 4 + (w - 1);
    std::string b;
    for (uint32_t i = 0; i < w; ++i) b += char(uint8_t(c >> (8 * (msb_first ? w - 1 - i : i))));
    return b;
}

inline uint32_t minimal_width(uint32_t v) { return v < 64 ? 1 : v < 16384 ? 2 : v < 4194304 ? 3 : 4; }

// A length-prefixed record as the layout defines it.
inline std::string prefixed_record(const std::string &data, bool hinted) {
    uint32_t d = uint32_t(data.size());
    uint32_t wp = hinted ? minimal_width(d) : 4;
    return code_bytes(d, wp, false) + data + code_bytes(d + wp, minimal_width(d + wp), true);
}

// An escaped-byte record as the layout defines it.
inline std::string escaped_record(const std::string &data) {
    std::string r;
    for (char c : data) {
        if (uint8_t(c) == 0xFC || uint8_t(c) == 0xFE) r += '\xFC';
        r += c;
    }
    return r + '\xFE';
}

// Compares file bytes; a difference is reported by its offset, not by
// printing both files.
inline ::testing::AssertionResult same_bytes(const std::string &got, const std::string &want) {
    if (got == want) return ::testing::AssertionSuccess();
    size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    auto hex = [](const std::string &s, size_t at) {
        std::string h;
        char b[4];
        for (size_t i = at; i < s.size() && i < at + 8; ++i) {
            std::snprintf(b, sizeof b, "%02X ", unsigned(uint8_t(s[i])));
            h += b;
        }
        return h;
    };
    return ::testing::AssertionFailure() << "sizes " << got.size() << " and " << want.size()
                                         << ", first difference at offset " << at << ": got " << hex(got, at)
                                         << "want " << hex(want, at);
}

// Bytes that differ from one position to the next, all 256 values among them.
inline std::string byte_pattern(size_t n, uint32_t seed = 0) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char(uint8_t(i * 37 + seed + (i >> 8)));
    return s;
}

} // namespace vntest
