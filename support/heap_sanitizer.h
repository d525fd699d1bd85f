// What the address sanitizer is told about the heap's memory: which arena
// bytes a program may touch, and which host blocks live to the end of the
// process.
#pragma once
#include <cstddef>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace vn {

// The sanitizer cannot see inside arenas, so the heap keeps everything
// poisoned except the n bytes of each handed-out block, and opens a header
// only for the one access that reads or writes it. The leak checker skips
// poisoned memory, where the ring links are, and a library that is unloaded
// takes its pointers to the arenas and to the index along: both are told
// to leave the host blocks that live to the end of the process alone.
#ifdef __SANITIZE_ADDRESS__
inline void poison(const void *p, size_t n) { ASAN_POISON_MEMORY_REGION(p, n); }
inline void unpoison(const void *p, size_t n) { ASAN_UNPOISON_MEMORY_REGION(p, n); }
inline void keep_for_process(const void *m) { __lsan_ignore_object(m); }
#else
[[gnu::always_inline]] inline void poison(const void *, size_t) {}
[[gnu::always_inline]] inline void unpoison(const void *, size_t) {}
[[gnu::always_inline]] inline void keep_for_process(const void *) {}
#endif

} // namespace vn
