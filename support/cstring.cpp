// NUL-terminated string helpers for host strings: file names, environment
// values, message texts.
#include <cstring>

#include "vunowiod/strings.h"

VN_API char *_vn_strcpy(char *dst, const char *src) {
    // The added 1 carries the NUL along, and the move allows src and dst to overlap.
    if (dst && src) std::memmove(dst, src, std::strlen(src) + 1);
    return dst;
}

// n < 1 leaves dst alone: there is no room even for the NUL.
VN_API char *_vn_strncpy(char *dst, const char *src, int32_t n) {
    if (!dst || n < 1) return dst;
    int32_t i = 0;
    if (src)
        for (; i < n - 1 && src[i]; ++i) dst[i] = src[i];
    // Ends the copy even when src is cut or null: n = 4 with "abcdef" leaves "abc" and the NUL.
    // Bytes after the NUL keep their old values.
    dst[i] = '\0';
    return dst;
}

VN_API char *_vn_strchr(const char *s, int32_t c) {
    // A c of 0 finds the terminating NUL, not null.
    return s ? const_cast<char *>(std::strchr(s, char(c))) : nullptr;
}

VN_API int32_t _vn_memcmp(const void *a, const void *b, int32_t n) {
    if (n <= 0) return 0;
    int r = std::memcmp(a, b, size_t(n));
    // memcmp promises only a sign, so the result is brought to exactly -1, 0 or 1.
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

VN_API void *_vn_memchr(const void *p, int32_t c, int32_t n) {
    return p && n > 0 ? const_cast<void *>(std::memchr(p, uint8_t(c), size_t(n))) : nullptr;
}

VN_API void *_vn_memmem(const void *hay, int32_t hay_len, const void *needle, int32_t needle_len) {
    // An empty needle matches at the start, so hay comes back even when null.
    if (!needle || needle_len < 1) return const_cast<void *>(hay);
    if (!hay || hay_len < needle_len) return nullptr;
    const uint8_t *h = static_cast<const uint8_t *>(hay);
    const uint8_t first = *static_cast<const uint8_t *>(needle);
    // The last start still holds a whole needle: lengths 5 and 2 try offsets 0 to 3.
    for (int32_t i = 0; i <= hay_len - needle_len; ++i)
        if (h[i] == first && std::memcmp(h + i, needle, size_t(needle_len)) == 0)
            return const_cast<uint8_t *>(h + i);
    return nullptr;
}

VN_API char *_vn_strstr(const char *s, const char *pattern) {
    if (!pattern || !s) return const_cast<char *>(s);
    return const_cast<char *>(std::strstr(s, pattern));
}

VN_API char *_vn_strpbrk(const char *s, const char *set) {
    return s && set ? const_cast<char *>(std::strpbrk(s, set)) : nullptr;
}
