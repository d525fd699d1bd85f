// Loaded modules and the unwinder on POSIX: a module is found by an address
// within it among the loader's list of loaded objects (the program itself
// through /proc/self/exe, which the list leaves unnamed); the routines on
// the stack come from the C++ run-time's unwinder.
#include <link.h>
#include <unistd.h>
#include <unwind.h>

#include <cstring>

#include "host/host.h"

namespace vn::host {

namespace {

struct module_search {
    uintptr_t address;
    bool found;
    const char *name;
};

int find_module(dl_phdr_info *info, size_t, void *data) {
    auto *s = static_cast<module_search *>(data);
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &p = info->dlpi_phdr[i];
        uintptr_t start = info->dlpi_addr + p.p_vaddr;
        if (p.p_type == PT_LOAD && s->address >= start && s->address - start < p.p_memsz) {
            s->found = true;
            s->name = info->dlpi_name;
            return 1;
        }
    }
    return 0;
}

struct unwind_walk {
    uintptr_t first;   // the entry of the routine the walk starts with
    uintptr_t *entries;
    uint32_t capacity;
    uint32_t count;
};

_Unwind_Reason_Code take_frame(_Unwind_Context *ctx, void *data) {
    auto *w = static_cast<unwind_walk *>(data);
    int before = 0;
    uintptr_t ip = _Unwind_GetIPInfo(ctx, &before);
    // A return address may be the first byte of the next routine: the
    // call itself is the byte before it.
    if (!before && ip) --ip;
    auto entry = reinterpret_cast<uintptr_t>(_Unwind_FindEnclosingFunction(reinterpret_cast<void *>(ip)));
    if (w->count == 0 && entry != w->first) return _URC_NO_REASON;
    if (w->count == w->capacity) return _URC_END_OF_STACK;
    w->entries[w->count++] = entry;
    return _URC_NO_REASON;
}

} // namespace

uint32_t unwound_routines(uintptr_t within, uintptr_t *entries, uint32_t capacity) {
    if (within == 0 || capacity == 0) return 0;
    auto first = reinterpret_cast<uintptr_t>(_Unwind_FindEnclosingFunction(reinterpret_cast<void *>(within)));
    if (first == 0) return 0;
    unwind_walk w{first, entries, capacity, 0};
    _Unwind_Backtrace(take_frame, &w);
    return w.count;
}

uint32_t module_file_name(uintptr_t module, char *path, uint32_t size) {
    if (size == 0) return 0;
    module_search s{module, false, nullptr};
    dl_iterate_phdr(find_module, &s);
    path[0] = '\0';
    if (!s.found) return 0;
    size_t n;
    if (s.name && s.name[0]) {
        n = std::strlen(s.name);
        if (n >= size) return 0;
        std::memcpy(path, s.name, n + 1);
    } else {
        ssize_t got = readlink("/proc/self/exe", path, size - 1);
        if (got <= 0) return 0;
        n = size_t(got);
        path[n] = '\0';
    }
    return uint32_t(n);
}

} // namespace vn::host
