// Compiled format code: the byte codes that compiled programs and the
// run-time format compiler write.
#pragma once
#include <cstdint>

#include "core/format_state.h"

namespace vn {

// Code byte values (bit 7 of the byte: a repeat count follows).
enum fmt_code : uint8_t {
    fc_none = 0,        // skipped
    fc_a = 1,           // A, Aw: w in 2 bytes, high first (0 = no width)
    fc_d = 2,           // Dw.d[Ee]: w, d, letter, e if letter != 0
    fc_e = 3,           // Ew.d[Ee]
    fc_f = 4,           // Fw.d: w, d
    fc_g = 5,           // Gw.d[Ee]
    fc_z_all = 6,       // Zw with every hexadecimal digit (compiled programs only)
    fc_i = 7,           // Iw.m: w, m
    fc_l = 8,           // Lw: w
    fc_o = 9,           // Ow.m: w, m
    fc_scale = 10,      // kP: signed byte
    fc_t = 11,          // Tn: 2 bytes, high first
    fc_literal = 12,    // length byte, then the text
    fc_slash = 13,      // / (count = number of record ends)
    fc_colon = 14,      // :
    fc_group = 15,      // ( (count = times performed)
    fc_end = 16,        // ) ; at level 0 the end of the format
    fc_x = 17,          // nX, TRn (+n), TLn (-n): signed byte
    fc_bz = 20,
    fc_bn = 21,
    fc_sp = 22,
    fc_ss = 23,         // SS and S
    fc_q = 25,          // Q (input only)
    fc_backslash = 26,  // \ record mark
    fc_dollar = 27,     // $ record mark
    fc_z = 28,          // Zw.m: w, m
    fc_b = 29,          // Bw.m: w, m
    fc_en = 30,         // ENw.d[Ee]
    fc_es = 31,         // ESw.d[Ee]
};

inline constexpr uint8_t fmt_repeat_bit = 0x80;
inline constexpr uint8_t fmt_code_mask = 0x7F;


} // namespace vn
