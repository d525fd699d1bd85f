// Namelist descriptor entries: loading one, passing over one with its members.
#include "listnml/namelist_desc.h"

namespace vn {

uint64_t nml_entry::element_count() const {
    uint64_t n = 1;
    for (int32_t d = 0; d < rank; ++d) {
        const int64_t extent = int64_t(upper(d)) - lower(d) + 1;
        n *= extent > 0 ? uint64_t(extent) : 0;
    }
    return n;
}

nml_entry nml_load(const uint8_t *p) {
    nml_entry e{};
    e.at = p;
    e.size = p[0];
    e.name_word = nml_word(p + 4);
    e.name_length = uint8_t(e.name_word);
    e.name = p + 8;
    const uint8_t *q = e.name + e.name_length;
    e.code = nml_word(q);
    e.index = nml_word(q + 4);
    e.rank = int32_t(nml_word(q + 8));
    if (e.rank < 0) e.rank = 0;
    q += 12;
    if (e.code == nml_character || e.code == nml_structure) {
        e.length = nml_word(q);
        q += 4;
    }
    e.bounds = q;
    // The member count is the entry's last word, as passing over reads it.
    if (e.code == nml_structure) e.members = p[e.size - 4];
    e.type = nml_type_of(e.code);
    return e;
}

const uint8_t *nml_pass_over(const uint8_t *p) {
    const uint8_t size = p[0];
    // The type code's low byte follows the name.
    const bool structure = p[8 + p[4]] == nml_structure;
    const uint8_t *next = p + size;
    if (!structure) return next;
    const uint8_t members = p[size - 4];
    for (uint8_t i = 0; i < members && !nml_is_end(next); ++i) next = nml_pass_over(next);
    return next;
}

} // namespace vn
