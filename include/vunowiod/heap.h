/* The library's heap: every FCB, buffer and ALLOCATE'd array comes from here.

   Compiled code and linked C code may call these directly, for example
       p = _vn_malloc(100);   ...   _vn_free(p);
   A release of an address that is not a live block is detected and ignored. */
#ifndef VUNOWIOD_HEAP_H
#define VUNOWIOD_HEAP_H

#include "vunowiod/vn_common.h"

VN_BEGIN_DECLS

/* n bytes, or null when n is 0, too large, or no memory is left. */
VN_API void *_vn_malloc(int32_t n);
/* count * size zeroed bytes; null on overflow, a zero factor or no memory. */
VN_API void *_vn_calloc(int32_t count, int32_t size);
/* Resizes a live block, in place when it can; null on failure (p stays valid). */
VN_API void *_vn_realloc(void *p, int32_t n);
/* Releases a live block; any other address is ignored. */
VN_API void _vn_free(void *p);

VN_END_DECLS

#endif
