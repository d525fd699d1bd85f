/* ALLOCATE, DEALLOCATE and pointer association over array descriptors, and
   the allocation that ends the program on failure.

   REAL, ALLOCATABLE :: A(:)
   ALLOCATE(A(N), STAT=IS)      is compiled to
       is = _vn_agetmem(5, &a_desc, n * 4, 1, 0, 0);
            (five words per object: descriptor, size in bytes, check,
             zero fill, kind 1 for a pointer)
   DEALLOCATE(A)                is
       _vn_ioerr(_vn_afremem(2, &a_desc, 0));
   P => A                       is
       _vn_ptr_asgn(&p_desc, &a_desc, 1);

   The descriptor is shared with compiled code. On Win32 every word has 32
   bits; on the 64-bit host the two address words (data and link) are
   pointer-sized, 8 bytes, and the rest keep their 32 bits. The library
   reads only data, link and rank; it copies the rest. The storage of an
   ALLOCATE starts with an owner word just before the data: 4 bytes on
   Win32, a pointer-sized word on the 64-bit host, where the data stays
   16-byte aligned. */
#ifndef VUNOWIOD_ALLOCATE_H
#define VUNOWIOD_ALLOCATE_H

#include "vunowiod/vn_common.h"

VN_BEGIN_DECLS

/* Data address of an object allocated with no elements. */
#define VN_EMPTY_ALLOCATION ((uintptr_t)-2)

typedef struct vn_descriptor {
    uintptr_t data;               /* 0 not allocated, VN_EMPTY_ALLOCATION, or the first data byte */
    struct vn_descriptor *link;   /* association ring: 0 untracked, itself alone, else the next member */
    int32_t rank;                 /* 0 to 7 */
    int32_t info[2];              /* the compiled code's data description */
    int32_t dims[7][3];           /* three words per dimension, rank of them used */
} vn_descriptor;

/* ALLOCATE: count words follow, five per object; returns the first error
   (165 already allocated, 168 no memory) or 0. */
VN_API int32_t _vn_agetmem(int32_t count, ...);
/* DEALLOCATE: count words follow, two per object (descriptor, kind);
   returns the first error (166 not allocated or not owned) or 0. */
VN_API int32_t _vn_afremem(int32_t count, ...);
/* Returns 167. */
VN_API int32_t _vn_alocerr(void);
/* pointer => target, with the rank and shape when copy_shape is not 0. */
VN_API void _vn_ptr_asgn(vn_descriptor *pointer, vn_descriptor *target, int32_t copy_shape);
/* Disassociates every descriptor reachable from d through its link; returns where the walk stopped. */
VN_API vn_descriptor *_vn_nullify_targets(vn_descriptor *d);

/* n bytes (an address of its own, all bits set, for 0), or message 16 and the end of the program. */
VN_API void *_vn_fmalloc(uint32_t n);
/* Releases p unless it is 0 or the empty block's address. */
VN_API void _vn_ffree(void *p);
/* Resizes p (0 or the empty block: as _vn_fmalloc; n of 0: the empty block, p kept). */
VN_API void *_vn_frealloc(void *p, uint32_t n);
/* Not offered: message 16 and the end of the program. */
VN_API void *_vn_fcalloc(void);

VN_END_DECLS

#endif
