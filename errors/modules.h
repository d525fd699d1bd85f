// The module table of tracebacks: the modules the program announced, each
// with its handle and the address its code starts at.
#pragma once
#include <cstdint>

namespace vn {

struct module_table {
    uintptr_t *handles;
    uintptr_t *bases;
    uint32_t count;
    uint32_t capacity;
};
extern module_table modules;

struct module_entry {
    uintptr_t handle;
    uintptr_t base;
};

// The module whose code holds address t: of the bases below t, the
// greatest (the later one of equal bases); false when there is none.
bool module_of(const module_table &m, uintptr_t t, module_entry &found);

// Frees both arrays, just before the process ends.
void free_modules(module_table &m);

} // namespace vn
