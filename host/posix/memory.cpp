// Host memory: the arenas of the library's heap, from the C library.
#include <cstdlib>

#include "host/host.h"

namespace vn::host {

void *heap_alloc(size_t n) { return std::malloc(n); }

} // namespace vn::host
