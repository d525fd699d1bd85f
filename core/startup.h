// Library start-up and shutdown as the rest of the library and the host's
// library entry point see them.
#pragma once
#include <cstdint>

namespace vn {

// Reasons the host passes to the library entry point.
enum library_event : uint32_t {
    lib_detach = 0,
    lib_attach = 1,
    lib_thread_attach = 2,
    lib_thread_detach = 3,
};

// Called by the host's library entry point (or, on ELF hosts, by the
// library's constructor and destructor).
void on_library_event(uint32_t reason, void *instance);

} // namespace vn
