// Host memory: the arenas of the library's heap and its index, from the C
// library.
#include <cstdlib>

#include "host/host.h"

namespace vn::host {

void *heap_alloc(size_t n) { return std::malloc(n); }

void *heap_alloc_zeroed(size_t n) { return std::calloc(1, n); }

void heap_free(void *p) { std::free(p); }

} // namespace vn::host
