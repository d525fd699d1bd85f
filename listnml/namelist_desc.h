// The namelist descriptor that compiled code passes for a NAMELIST group:
// its entries, the table of type codes, passing over an entry, and the
// address table beside it (one pointer-sized word per item).
#pragma once
#include <cstdint>
#include <cstring>

#include "core/item.h"

namespace vn {

// What a type code stands for.
struct nml_type {
    uint8_t code;
    item_type type;  // of an element; of each part of a complex element
    bool complex;
    bool numeric;    // widens the output's width estimate; ends an item at a letter on input
    uint8_t size;    // bytes of an element; 0: the entry says (character length, structure size)
};

inline constexpr uint8_t nml_character = 10;
inline constexpr uint8_t nml_structure = 64;

inline constexpr nml_type nml_types[] = {
    {1, item_type::int1, false, true, 1},
    {2, item_type::log1, false, false, 1},
    {3, item_type::int2, false, true, 2},
    {5, item_type::int4, false, true, 4},
    {6, item_type::log4, false, false, 4},
    {9, item_type::real4, false, true, 4},
    {nml_character, item_type::character, false, false, 0},
    {11, item_type::real8, false, true, 8},
    {13, item_type::real4, true, true, 8},
    {15, item_type::real8, true, true, 16},
    {nml_structure, item_type::none, false, false, 0},
};

// The type of a code; null for a code the table does not hold.
constexpr const nml_type *nml_type_of(uint32_t code) {
    for (const nml_type &t : nml_types)
        if (t.code == code) return &t;
    return nullptr;
}

inline uint32_t nml_word(const uint8_t *p) {
    uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// One entry as the readers use it.
struct nml_entry {
    const uint8_t *at;         // the entry's first byte
    uint8_t size;              // bytes to the next entry
    uint32_t name_word;        // the name length word, as output writes it
    uint8_t name_length;       // its low byte, as every other reader uses it
    const uint8_t *name;
    uint32_t code;
    uint32_t index;            // into the address table
    int32_t rank;
    uint32_t length;           // code 10: characters of an element; code 64: bytes of a structure
    const uint8_t *bounds;     // lower, upper for each dimension
    uint8_t members;           // code 64: the member entries that follow
    const nml_type *type;      // null for an unknown code

    int32_t lower(int32_t d) const { return int32_t(nml_word(bounds + 8 * d)); }
    int32_t upper(int32_t d) const { return int32_t(nml_word(bounds + 8 * d + 4)); }
    // Bytes of one element: the table's, the character length, 0 for a structure.
    uint32_t element_size() const {
        if (!type) return 0;
        return code == nml_character ? length : type->size;
    }
    // The product of the extents; 1 for a scalar.
    uint64_t element_count() const;
};

nml_entry nml_load(const uint8_t *p);

// The entry after p and its members.
const uint8_t *nml_pass_over(const uint8_t *p);

inline bool nml_is_end(const uint8_t *p) { return p[0] == 0; }

} // namespace vn
