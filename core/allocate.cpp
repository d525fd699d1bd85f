// ALLOCATE, DEALLOCATE and pointer assignment on array descriptors: the
// owner word before the data, and (with the allocation check switch on) the
// rings of descriptors that share a target.
#include <cstdarg>
#include <cstring>

#include "core/state.h"
#include "core/status.h"
#include "vunowiod/allocate.h"
#include "vunowiod/heap.h"

namespace vn {

namespace {

using descriptor = vn_descriptor;

constexpr int32_t words_per_allocation = 5;
constexpr int32_t words_per_deallocation = 2;
constexpr int32_t kind_pointer = 1;
constexpr int32_t max_rank = 7;
constexpr size_t dimension_bytes = sizeof(descriptor::dims[0]);

// The owner word sits just before the data. On the 64-bit host it is
// pointer-sized and the data must keep the heap's 16-byte alignment, so the
// block starts 16 bytes before the data there.
constexpr size_t owner_offset = sizeof(void *) == 4 ? 4 : 16;
// The owner of an allocatable array: odd, so never a descriptor's address.
constexpr uintptr_t array_marker = 0xA110CA7Du;

uintptr_t &owner_word(uintptr_t data) { return *reinterpret_cast<uintptr_t *>(data - sizeof(uintptr_t)); }
void *block_of(uintptr_t data) { return reinterpret_cast<void *>(data - owner_offset); }
bool has_storage(uintptr_t data) { return data != 0 && data != VN_EMPTY_ALLOCATION; }
uintptr_t owner_for(descriptor *d, int32_t kind) {
    return kind == kind_pointer ? reinterpret_cast<uintptr_t>(d) : array_marker;
}
bool checking() { return options.association_check != 0; }

// The member whose link is d, null when none is: the links from d may end,
// or run into a ring d has left. `fast` looks at every member in turn, two
// for each of `slow`'s one; when they meet, fast has gone round the cycle
// the links run into, and d was not on it.
descriptor *predecessor(descriptor *d) {
    descriptor *slow = d->link, *fast = d->link;
    while (fast) {
        for (int step = 0; step < 2 && fast; ++step) {
            if (fast->link == d) return fast;
            fast = fast->link;
        }
        slow = slow->link;
        if (fast == slow) return nullptr;
    }
    return nullptr;
}

// d leaves its ring; a departed descriptor keeps its link to its former
// successor, so that the former ring can still be reached from it.
void leave_ring(descriptor *d) {
    if (!d->link) return;
    if (d->link == d) {
        d->link = nullptr;
        return;
    }
    if (descriptor *m = predecessor(d)) m->link = d->link;
}

// Storage that no ring shares any more goes back to the heap.
void release(descriptor *s) {
    if (!s || s->link) return;
    if (has_storage(s->data)) _vn_free(block_of(s->data));
    s->data = 0;
}

struct first_error {
    int32_t code = 0;
    void note(int32_t c) {
        if (code == 0) code = c;
    }
};

void allocate_one(descriptor *d, int32_t size, int32_t check, int32_t zero_fill, int32_t kind, first_error &e) {
    if (d->data != 0 && check != 0) {
        e.note(st_already_allocated);
        return;
    }
    descriptor *former = nullptr;
    if (checking()) {
        former = d->link;
        leave_ring(d);
    }
    if (size <= 0) {
        d->data = VN_EMPTY_ALLOCATION;
        d->link = d;
    } else {
        int64_t bytes = int64_t(size) + int64_t(owner_offset);
        void *block = bytes > INT32_MAX ? nullptr
                      : zero_fill       ? _vn_calloc(int32_t(bytes), 1)
                                        : _vn_malloc(int32_t(bytes));
        if (!block) {
            e.note(st_allocate_no_memory);
        } else {
            bool earlier_failed = e.code != 0;
            d->data = reinterpret_cast<uintptr_t>(block) + owner_offset;
            d->link = d;
            if (!earlier_failed) owner_word(d->data) = owner_for(d, kind);
        }
    }
    if (checking()) release(former);
}

void deallocate_one(descriptor *d, int32_t kind, first_error &e) {
    if (d->data == 0) {
        e.note(st_not_allocated);
        return;
    }
    if (checking()) {
        descriptor *former = d->link;
        leave_ring(d);
        release(former);
    }
    if (has_storage(d->data)) {
        if (owner_word(d->data) == owner_for(d, kind)) _vn_free(block_of(d->data));
        else e.note(st_not_allocated);
    }
    d->data = 0;
}

// Takes the objects of a call, `words` of its count words each, in order;
// all are taken, and the first error is the call's.
template <typename Take>
int32_t each_object(int32_t count, int32_t words, va_list &ap, Take take) {
    first_error e;
    for (int32_t i = 0; i + words <= count; i += words) take(ap, e);
    return e.code;
}

// The pointer joins the target's ring just before the target.
void join_ring(descriptor *p, descriptor *target) {
    descriptor *m = predecessor(target);
    p->link = target;
    if (m) m->link = p;
}

} // namespace

} // namespace vn

extern "C" {

VN_API int32_t _vn_agetmem(int32_t count, ...) {
    va_list ap;
    va_start(ap, count);
    int32_t code = vn::each_object(count, vn::words_per_allocation, ap, [](va_list &args, vn::first_error &e) {
        auto *d = va_arg(args, vn_descriptor *);
        int32_t size = va_arg(args, int32_t), check = va_arg(args, int32_t);
        int32_t zero_fill = va_arg(args, int32_t), kind = va_arg(args, int32_t);
        if (d) vn::allocate_one(d, size, check, zero_fill, kind, e);
    });
    va_end(ap);
    return code;
}

VN_API int32_t _vn_afremem(int32_t count, ...) {
    va_list ap;
    va_start(ap, count);
    int32_t code = vn::each_object(count, vn::words_per_deallocation, ap, [](va_list &args, vn::first_error &e) {
        auto *d = va_arg(args, vn_descriptor *);
        int32_t kind = va_arg(args, int32_t);
        if (d) vn::deallocate_one(d, kind, e);
    });
    va_end(ap);
    return code;
}

VN_API int32_t _vn_alocerr(void) { return vn::st_allocation_error; }

VN_API void _vn_ptr_asgn(vn_descriptor *pointer, vn_descriptor *target, int32_t copy_shape) {
    if (!pointer || !target) return;
    vn_descriptor *former = nullptr;
    if (vn::checking() && pointer->link) {
        vn::leave_ring(pointer);
        former = pointer->link;
    }
    pointer->data = target->data;
    if (vn::checking()) {
        if (!target->link) pointer->link = nullptr;
        else vn::join_ring(pointer, target);
    }
    if (copy_shape) {
        int32_t rank = target->rank > vn::max_rank ? vn::max_rank : target->rank;
        pointer->rank = rank;
        std::memcpy(pointer->info, target->info, sizeof pointer->info);
        if (target->data != 0 && rank > 0) std::memcpy(pointer->dims, target->dims, size_t(rank) * vn::dimension_bytes);
    }
    if (vn::checking()) vn::release(former);
}

VN_API vn_descriptor *_vn_nullify_targets(vn_descriptor *d) {
    if (!d || !d->link || d->link == d) return d;
    while (d->link) {
        vn_descriptor *next = d->link;
        d->data = 0;
        d->link = nullptr;
        d = next;
    }
    return d;
}

} // extern "C"
