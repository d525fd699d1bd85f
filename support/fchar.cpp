// Fortran character helpers: assignment, comparison, keyword matching,
// copies and concatenation of address-and-length values.
#include "support/fchar.h"

#include <cstring>

#include "support/ctype.h"
#include "vunowiod/strings.h"

namespace vn {

namespace {

bool all_blank(const char *p, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (p[i] != ' ') return false;
    return true;
}

} // namespace

// Every copy here is a move: compiled code may assign between overlapping
// substrings of one variable in either direction.
void concat_piece(char *dst, int32_t result_len, const char *src, int32_t src_len) {
    // Both lengths 0 or more: their difference cannot overflow.
    result_len = value_length(dst, result_len);
    src_len = value_length(src, src_len);
    int32_t offset = result_len - src_len;
    // A piece longer than the result is cut at the result's end rather than
    // written past it: the result is all the caller sized.
    int32_t n = offset < 0 ? result_len : src_len;
    if (offset < 0) offset = 0;
    if (n > 0) std::memmove(dst + offset, src, size_t(n));
}

void assign_padded(char *dst, int32_t dst_len, const char *src, int32_t src_len) {
    dst_len = value_length(dst, dst_len);
    src_len = value_length(src, src_len);
    int32_t n = src_len < dst_len ? src_len : dst_len;
    if (n > 0) std::memmove(dst, src, size_t(n));
    if (dst_len > n) std::memset(dst + n, ' ', size_t(dst_len - n));
}

int32_t compare_padded(const char *a, int32_t a_len, const char *b, int32_t b_len) {
    a_len = value_length(a, a_len);
    b_len = value_length(b, b_len);
    int32_t common = a_len < b_len ? a_len : b_len;
    for (int32_t i = 0; i < common; ++i) {
        uint8_t x = uint8_t(a[i]), y = uint8_t(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    // The longer tail is compared with blanks, as the language pads the
    // shorter value: a tail byte below the blank makes the longer value the lesser.
    int32_t sign = a_len > b_len ? 1 : -1;
    const char *tail = a_len > b_len ? a : b;
    int32_t end = a_len > b_len ? a_len : b_len;
    for (int32_t i = common; i < end; ++i) {
        uint8_t x = uint8_t(tail[i]);
        if (x != ' ') return x > ' ' ? sign : -sign;
    }
    return 0;
}

bool strcmpr(const char *a, int32_t a_len, const char *b, int32_t b_len) {
    a_len = value_length(a, a_len);
    b_len = value_length(b, b_len);
    int32_t common = a_len < b_len ? a_len : b_len;
    for (int32_t i = common - 1; i >= 0; --i)
        if (fold_upper(uint8_t(a[i])) != fold_upper(uint8_t(b[i]))) return false;
    return a_len > b_len ? all_blank(a + common, a_len - common) : all_blank(b + common, b_len - common);
}

bool strcmpr(const char *a, int32_t a_len, const char *keyword) {
    return strcmpr(a, a_len, keyword, int32_t(std::strlen(keyword)));
}

} // namespace vn

using namespace vn;

VN_API void _vn_fcheqs(const char *src, int32_t src_len, char *dst, int32_t dst_len) {
    assign_padded(dst, dst_len, src, src_len);
}

VN_API int32_t _vn_fchcmp(const char *a, int32_t a_len, const char *b, int32_t b_len) {
    return compare_padded(a, a_len, b, b_len);
}

VN_API int32_t _vn_strcmpr(const char *a, int32_t a_len, const char *b, int32_t b_len) {
    return strcmpr(a, a_len, b, b_len) ? 1 : 0;
}

VN_API int32_t _vn_memcmpr(const char *a, int32_t a_len, const char *b, int32_t) {
    if (a_len <= 0) return 1;
    if (!a || !b) return 0;
    return std::memcmp(a, b, size_t(a_len)) == 0 ? 1 : 0;
}

VN_API int32_t _vn_strcopy(const char *src, int32_t src_len, char *dst, int32_t dst_len) {
    src_len = value_length(src, src_len);
    dst_len = value_length(dst, dst_len);
    int32_t n = src_len < dst_len ? src_len : dst_len;
    if (n > 0) std::memmove(dst, src, size_t(n));
    return dst_len >= src_len ? 1 : 0;
}

VN_API int32_t _vn_memcopy(const char *src, char *dst, int32_t n) {
    if (src && dst && n > 0) std::memmove(dst, src, size_t(n));
    return -1;
}


