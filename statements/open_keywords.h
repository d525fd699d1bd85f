// OPEN's keyword tables, one per specifier, with the FCB bits each keyword
// stands for, and their lookup (blank-padded, case-insensitive).
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/fcb.h"
#include "files/hostfile.h"
#include "support/fchar.h"

namespace vn {

// One keyword and what it stands for: an enumerator where the statement has to branch on it, or
// the bits or flag value for the FCB.
template <typename T>
struct keyword {
    const char *text;
    T value;
};

// A character specifier; absent when its length is 0.
struct spec_text {
    // The text is bounded by len and need not end in a null, so it must not be handed to C string
    // functions.
    const char *addr;
    int32_t len;
    bool given() const { return len > 0; }
};

// Null addresses and lengths of zero or less collapse into one absent value, so given() can look
// at the length alone.
inline spec_text spec_of(const char *addr, int32_t len) {
    return addr && len > 0 ? spec_text{addr, len} : spec_text{nullptr, 0};
}

// The table entry whose keyword the value matches, or null.
template <typename T, size_t N>
const keyword<T> *find_keyword(const keyword<T> (&table)[N], spec_text value) {
    // The array bound comes from the argument's type, so the tables need no end marker. The first
    // match wins, and a caller must test for null before it reads the value, as is_scratch does.
    for (const auto &k : table)
        if (strcmpr(value.addr, value.len, k.text)) return &k;
    return nullptr;
}

// Plain case numbers, not FCB bits: they must not be stored in the FCB as flags.
enum class status_kw : uint8_t { old_file, new_file, replace, unknown, scratch, third_party };
inline constexpr keyword<status_kw> status_keywords[] = {
    {"OLD", status_kw::old_file},   {"NEW", status_kw::new_file},
    {"REPLACE", status_kw::replace}, {"UNKNOWN", status_kw::unknown},
    {"SCRATCH", status_kw::scratch}, {"3RDPARTY", status_kw::third_party},
};

enum class form_kw : uint8_t { formatted, unformatted };
inline constexpr keyword<form_kw> form_keywords[] = {
    {"FORMATTED", form_kw::formatted},
    {"UNFORMATTED", form_kw::unformatted},
};

enum class access_kw : uint8_t { sequential, direct, append, transparent };
inline constexpr keyword<access_kw> access_keywords[] = {
    {"SEQUENTIAL", access_kw::sequential},
    {"DIRECT", access_kw::direct},
    {"APPEND", access_kw::append},
    {"TRANSPARENT", access_kw::transparent},
};

// INQUIRE compares blank_zero with this 1 to answer ZERO.
inline constexpr keyword<uint8_t> blank_keywords[] = {{"NULL", 0}, {"ZERO", 1}};

// ASIS is the absence of both bits.
inline constexpr keyword<uint8_t> position_keywords[] = {
    {"REWIND", position_rewind}, {"ASIS", 0}, {"APPEND", position_append}};

// Access bits, or a sharing code (bits 4-6).
inline constexpr keyword<uint8_t> action_keywords[] = {
    {"READ", action_read},
    {"READWRITE", action_read | action_write},
    {"WRITE", action_write},
    {"DENYBOTH", share_deny_both},
    {"DENYREAD", share_deny_read},
    {"DENYWRITE", share_deny_write},
    {"DENYNONE", share_deny_none},
};

// These bits share the FCB's formatted field with fmt_formatted, where delim_answer tests them.
// NONE has no bit of its own.
inline constexpr keyword<uint8_t> delim_keywords[] = {
    {"APOSTROPHE", fmt_delim_apostrophe}, {"QUOTE", fmt_delim_quote}, {"NONE", 0}};

// Only NO has a bit, so a unit whose bit was never set pads.
inline constexpr keyword<uint8_t> pad_keywords[] = {{"YES", 0}, {"NO", fmt_pad_no}};

inline constexpr keyword<uint8_t> carriage_control_keywords[] = {{"FORTRAN", 1}, {"LIST", 0}};

} // namespace vn
