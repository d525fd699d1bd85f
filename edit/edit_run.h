// Runs of elements edited under one repeated descriptor into consecutive
// fields, so that an editor's checks and set-up serve the whole run.
#pragma once
#include <cstdint>

#include "core/status.h"
#include "edit/edit_int.h"

namespace vn {

struct element_run {
    const uint8_t *first;  // the first element's bytes, as stored
    uint32_t stride;       // bytes from one element to the next
    uint32_t count;
};

// Edits the run with one(element, field), one field after another from
// `fields`. Returns the characters of all fields stored and 0, or of the
// fields before the first fault and its status.
template <typename Edit>
[[gnu::always_inline]] inline edit_result edit_each(const element_run &run, char *fields, Edit &&one) {
    int32_t length = 0;
    const uint8_t *element = run.first;
    for (uint32_t i = 0; i < run.count; ++i, element += run.stride) {
        const edit_result r = one(element, fields + length);
        if (r.status != st_ok) return {length, r.status};
        length += r.length;
    }
    return {length, st_ok};
}

} // namespace vn
