// The module table: two parallel arrays from the library's heap, grown 16
// entries at a time, whose entries are never removed.
#include "errors/modules.h"
#include "vunowiod/heap.h"
#include "vunowiod/traceback.h"

namespace vn {

module_table modules = {};

namespace {

constexpr uint32_t growth = 16;

// Each pointer is stored as soon as its array has moved, because the old block is then gone. The
// capacity rises last, once both arrays have the room; if the second fails, the next attempt asks
// for the same size again.
bool grow(module_table &m) {
    uint32_t capacity = m.capacity + growth;
    auto bytes = int32_t(capacity * sizeof(uintptr_t));
    auto *handles = static_cast<uintptr_t *>(_vn_realloc(m.handles, bytes));
    if (!handles) return false;
    m.handles = handles;
    auto *bases = static_cast<uintptr_t *>(_vn_realloc(m.bases, bytes));
    if (!bases) return false;
    m.bases = bases;
    m.capacity = capacity;
    return true;
}

} // namespace

bool module_of(const module_table &m, uintptr_t t, module_entry &found) {
    bool any = false;
    for (uint32_t i = 0; i < m.count; ++i) {
        // The base in found is compared only once a match has filled it. With bases 0x1000 and
        // 0x5000, address 0x5200 goes to the second, while 0x5000 itself still goes to the first.
        if (m.bases[i] < t && (!any || m.bases[i] >= found.base)) {
            found = {m.handles[i], m.bases[i]};
            any = true;
        }
    }
    return any;
}

void free_modules(module_table &m) {
    if (m.handles) _vn_free(m.handles);
    if (m.bases) _vn_free(m.bases);
    m = {};
}

} // namespace vn

extern "C" VN_API void _vn_newmodule(uintptr_t module_handle, uintptr_t code_base) {
    vn::module_table &m = vn::modules;
    // Both counts start at zero, so the first module announced allocates the arrays.
    if (m.count == m.capacity && !vn::grow(m)) return;
    m.handles[m.count] = module_handle;
    m.bases[m.count] = code_base;
    ++m.count;
}
