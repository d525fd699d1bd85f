// Elements of an input item: where element i lies and how a value is put
// there (compiled code may pass items at any alignment, so through memcpy).
#pragma once
#include <cstdint>
#include <cstring>

namespace vn {

inline uint8_t *element_at(void *base, int32_t index, uint32_t size) {
    return static_cast<uint8_t *>(base) + int64_t(index) * size;
}

template <typename T>
inline void store_element(void *base, int32_t index, T value) {
    std::memcpy(element_at(base, index, sizeof(T)), &value, sizeof(T));
}

} // namespace vn
