// The heap under the address sanitizer, which cannot see inside arenas:
// the heap keeps everything poisoned except the n bytes of each handed-out
// block, and opens a header only for the one access that reads or writes
// it. The leak checker skips poisoned memory, where the ring links are, so
// it is told to leave the arenas and the index's side areas alone: they
// live to the end of the process (and past an unload of the library).
#pragma once
#include <cstddef>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace vn {

#ifdef __SANITIZE_ADDRESS__
inline void poison(const void *p, size_t n) { ASAN_POISON_MEMORY_REGION(p, n); }
inline void unpoison(const void *p, size_t n) { ASAN_UNPOISON_MEMORY_REGION(p, n); }
inline void keep_arena(const void *m) { __lsan_ignore_object(m); }
#else
[[gnu::always_inline]] inline void poison(const void *, size_t) {}
[[gnu::always_inline]] inline void unpoison(const void *, size_t) {}
[[gnu::always_inline]] inline void keep_arena(const void *) {}
#endif

} // namespace vn
