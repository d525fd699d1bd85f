/* Character values and host strings: the class table, the Fortran character
   helpers and the NUL-terminated string helpers.

   Compiled code does its character assignments, comparisons and
   concatenations through these calls. With CHARACTER*8 S and CHARACTER*3 T,
       S = T // 'XY'
   becomes (tmp being a 5-byte temporary)
       _vn_strcat(tmp, 3, t, 3);           T fills bytes 0-2 of the result
       _vn_strcat(tmp, 5, "XY", 2);        'XY' ends the result at length 5
       _vn_fcheqs(tmp, 5, s, 8);           S = the 5 bytes and 3 blanks
   and IF (S .LT. T) becomes
       if (_vn_fchcmp(s, 8, t, 3) < 0) ...  the shorter value counts blank-filled
   Keywords and names are matched with _vn_strcmpr, which ignores case and
   trailing blanks: _vn_strcmpr("old   ", 6, "OLD", 3) returns 1. */
#ifndef VUNOWIOD_STRINGS_H
#define VUNOWIOD_STRINGS_H

#include "vunowiod/vn_common.h"

/* The character class table. Its exported address is the entry for end of
   file (-1); the classes of character c (0-255) are at _vn_ctype_[1 + c].
   Bits: 0x01 white space, 0x02 digit, 0x04 upper case, 0x08 lower case,
   0x10 hexadecimal letter, 0x20 control, 0x40 punctuation, 0x80 blank. */
#ifdef __cplusplus
/* C++ sees the same 257 bytes as a structure, so that the library can build
   the table at compile time; indexing reads the same in both languages. */
struct vn_ctype_table {
    unsigned char entry[257];
    constexpr unsigned char operator[](int i) const { return entry[i]; }
};
extern "C" VN_API const vn_ctype_table _vn_ctype_;
#else
VN_API extern const unsigned char _vn_ctype_[257];
#endif

VN_BEGIN_DECLS

/* Fortran character values: address and length; a negative length counts as 0. */

/* dst = src: copies min(src_len, dst_len) bytes (overlap-safe) and fills the rest of dst with blanks. */
VN_API void _vn_fcheqs(const char *src, int32_t src_len, char *dst, int32_t dst_len);
/* Compares a and b, the shorter counted as filled with blanks; returns -1, 0 or 1. */
VN_API int32_t _vn_fchcmp(const char *a, int32_t a_len, const char *b, int32_t b_len);
/* 1 when a and b are equal ignoring case and trailing blanks, else 0. */
VN_API int32_t _vn_strcmpr(const char *a, int32_t a_len, const char *b, int32_t b_len);
/* 1 when the first a_len bytes of a and b are identical (b_len is not used), else 0. */
VN_API int32_t _vn_memcmpr(const char *a, int32_t a_len, const char *b, int32_t b_len);
/* Copies min(src_len, dst_len) bytes, no blank fill; returns 1 when nothing was cut, else 0. */
VN_API int32_t _vn_strcopy(const char *src, int32_t src_len, char *dst, int32_t dst_len);
/* Copies n bytes (overlap-safe); returns -1. */
VN_API int32_t _vn_memcopy(const char *src, char *dst, int32_t n);
/* Places src so that it ends the result at length result_len; returns the statement status. */
VN_API int32_t _vn_strcat(char *dst, int32_t result_len, const char *src, int32_t src_len);
/* 1 when the current unit's file name matches name (its leading blanks skipped), else 0. */
VN_API int32_t _vn_cmp_name(const char *name, int32_t name_len);

/* NUL-terminated strings. */

/* Copies src and its NUL to dst; returns dst. */
VN_API char *_vn_strcpy(char *dst, const char *src);
/* Copies at most n - 1 characters and always ends dst with a NUL (n < 1 writes nothing); returns dst. */
VN_API char *_vn_strncpy(char *dst, const char *src, int32_t n);
/* The first c in s (the terminator when c is 0), or null. */
VN_API char *_vn_strchr(const char *s, int32_t c);
/* 0 when the first n bytes are equal, else -1 or 1 by the first difference (unsigned). */
VN_API int32_t _vn_memcmp(const void *a, const void *b, int32_t n);
/* The first byte c among the n bytes at p, or null. */
VN_API void *_vn_memchr(const void *p, int32_t c, int32_t n);
/* The first occurrence of needle within hay_len bytes, or null; hay for a null or empty needle. */
VN_API void *_vn_memmem(const void *hay, int32_t hay_len, const void *needle, int32_t needle_len);
/* The first occurrence of pattern in s, or null; s for a null or empty pattern. */
VN_API char *_vn_strstr(const char *s, const char *pattern);
/* The first byte of s that is in set, or null. */
VN_API char *_vn_strpbrk(const char *s, const char *set);

VN_END_DECLS

#endif
