// Item types of a data transfer and their sizes in bytes, as the editors see
// them (a complex item is edited as its two real parts).
#pragma once
#include <cstdint>

namespace vn {

enum class item_type : uint8_t {
    none, int1, int2, int4, int8, real4, real8, log1, log4, character,
};

inline constexpr int32_t item_size(item_type t) {
    switch (t) {
    case item_type::int8: case item_type::real8: return 8;
    case item_type::int4: case item_type::real4: case item_type::log4: return 4;
    case item_type::int2: return 2;
    case item_type::int1: case item_type::log1: return 1;
    default: return 0;
    }
}

} // namespace vn
