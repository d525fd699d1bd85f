/* Common definitions of the vunowiod public headers: export marking,
   C linkage and the character descriptor that compiled code passes. */
#ifndef VUNOWIOD_VN_COMMON_H
#define VUNOWIOD_VN_COMMON_H

#include <stdint.h>
#include <stddef.h>

#ifdef __cplusplus
#define VN_BEGIN_DECLS extern "C" {
#define VN_END_DECLS }
#else
#define VN_BEGIN_DECLS
#define VN_END_DECLS
#endif

/* Which names leave the library is decided by the export list (exports.txt):
   the ELF build turns it into a version script, the Win32 build into a .def
   file. VN_API only keeps the symbol visible so that the list can name it. */
#if defined(_WIN32)
/* A program imports the exported data from the DLL; the library itself,
   and the tests that link its objects directly, are built with VN_INTERNAL. */
#ifdef VN_INTERNAL
#define VN_API
#else
#define VN_API __declspec(dllimport)
#endif
#else
#define VN_API __attribute__((visibility("default")))
#endif

/* A Fortran character value: address and length, no terminator. A length of
   0 marks an absent character specifier. */
typedef struct vn_chardesc {
    char *addr;
    int32_t len;
} vn_chardesc;

/* The file control block is opaque to callers outside the library. */
typedef struct vn_fcb vn_fcb;

#endif
