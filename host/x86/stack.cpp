// The processor's stack: its pointer, and the page-by-page touch that lets
// the host commit a large frame in order (a guard page at a time on Win32).
#include "host/host.h"

namespace vn::host {

namespace {
constexpr uintptr_t page_size = 4096;
}

uintptr_t stack_pointer() {
    uintptr_t sp;
#if defined(__x86_64__)
    asm volatile("mov %%rsp, %0" : "=r"(sp));
#else
    asm volatile("mov %%esp, %0" : "=r"(sp));
#endif
    return sp;
}

// A read of one byte in asm: the compiler neither drops it nor (under the
// sanitizers) checks a stack area no frame owns yet.
void touch_stack_pages(uint32_t pages) {
    uintptr_t at = stack_pointer();
    for (uint32_t i = 0; i < pages; ++i) {
        at -= page_size;
        asm volatile("cmpb $0, (%0)" : : "r"(at) : "cc", "memory");
    }
}

} // namespace vn::host
