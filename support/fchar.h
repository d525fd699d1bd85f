// Fortran character values inside the library: blank-filled assignment and
// comparison, and the keyword match.
#pragma once
#include <cstdint>

namespace vn {

// A negative length, or a null address, makes an empty value.
inline int32_t value_length(const void *p, int32_t len) { return p && len > 0 ? len : 0; }

// dst = src, blank-filled (overlap-safe).
void assign_padded(char *dst, int32_t dst_len, const char *src, int32_t src_len);

// One step of a concatenation built piece by piece: src goes at offset
// result_len - src_len of dst (0 when negative), cut at result_len. A
// negative length counts as 0, as everywhere here.
void concat_piece(char *dst, int32_t result_len, const char *src, int32_t src_len);

// -1, 0 or 1; the shorter value counts as filled with blanks.
int32_t compare_padded(const char *a, int32_t a_len, const char *b, int32_t b_len);

// Equal ignoring case and trailing blanks: how every keyword and name is matched.
bool strcmpr(const char *a, int32_t a_len, const char *b, int32_t b_len);

// The same against a NUL-terminated keyword.
bool strcmpr(const char *a, int32_t a_len, const char *keyword);

} // namespace vn
