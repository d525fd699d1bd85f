// The processor's frame-pointer chain and the calls before return
// addresses: a frame holds the caller's frame pointer and, one word above
// it, the return address; the bytes before a return address are the call.
#include <cstring>

#include "host/host.h"

namespace vn::host {

namespace {

constexpr uint8_t op_call = 0xE8;          // call rel32
constexpr uint8_t op_group_ff = 0xFF;
constexpr uint8_t modrm_jump_memory = 0x25;  // jmp [disp32]: an import thunk
constexpr uint8_t modrm_call_frame32 = 0x95; // call [frame + disp32]
constexpr uint8_t modrm_call_frame8 = 0x55;  // call [frame + disp8]
constexpr uintptr_t call_rel32_length = 5;
constexpr uintptr_t jump_memory_length = 6;

uintptr_t word_at(uintptr_t at) {
    uintptr_t w;
    std::memcpy(&w, reinterpret_cast<const void *>(at), sizeof w);
    return w;
}

uint8_t byte_at(uintptr_t at) { return *reinterpret_cast<const uint8_t *>(at); }

int32_t disp32_at(uintptr_t at) {
    int32_t d;
    std::memcpy(&d, reinterpret_cast<const void *>(at), sizeof d);
    return d;
}

// The word a `jmp [disp32]` at `at` jumps through: its operand is the word's
// address on i686, the word's distance from the next instruction on x86-64.
uintptr_t jump_slot(uintptr_t at) {
    uintptr_t operand = uintptr_t(intptr_t(disp32_at(at + 2)));
#if defined(__x86_64__)
    return at + jump_memory_length + operand;
#else
    return uint32_t(operand);
#endif
}

} // namespace

uintptr_t saved_frame(uintptr_t f) { return word_at(f); }

uintptr_t frame_return_address(uintptr_t f) { return word_at(f + sizeof(uintptr_t)); }

uintptr_t called_routine(uintptr_t r, uintptr_t caller_frame) {
    if (r == 0) return 0;
    if (byte_at(r - call_rel32_length) == op_call) {
        uintptr_t entry = r + uintptr_t(intptr_t(disp32_at(r - 4)));
        if (byte_at(entry) == op_group_ff && byte_at(entry + 1) == modrm_jump_memory) return word_at(jump_slot(entry));
        return entry;
    }
    if (caller_frame == 0) return 0;
    if (byte_at(r - 6) == op_group_ff && byte_at(r - 5) == modrm_call_frame32)
        return word_at(caller_frame + uintptr_t(intptr_t(disp32_at(r - 4))));
    if (byte_at(r - 3) == op_group_ff && byte_at(r - 2) == modrm_call_frame8)
        return word_at(caller_frame + uintptr_t(intptr_t(int8_t(byte_at(r - 1)))));
    return 0;
}

} // namespace vn::host
