// Decoding one item of a compiled format: its code, repeat count and
// operands, never reading past the end the caller knows of.
#include "format/fmt_decode.h"
#include "core/status.h"

namespace vn {

namespace {

// The shapes of operand bytes that follow a code (and its count).
enum class layout : uint8_t {
    undefined,  // 18, 19, 24: no such code
    none,
    a_width,    // w in two bytes, high first
    real,       // w, d, letter, then e only when the letter is not 0
    w_m,        // w, then m or d, which may not exceed w
    w_only,
    scale,      // signed byte k
    position,   // column in two bytes, high first
    literal,    // length byte, then that many characters
    move,       // signed byte
};

constexpr layout layouts[32] = {
    layout::none,     layout::a_width,  layout::real,     layout::real,      // 0-3
    layout::w_m,      layout::real,     layout::w_only,   layout::w_m,       // 4-7
    layout::w_only,   layout::w_m,      layout::scale,    layout::position,  // 8-11
    layout::literal,  layout::none,     layout::none,     layout::none,      // 12-15
    layout::none,     layout::move,     layout::undefined, layout::undefined, // 16-19
    layout::none,     layout::none,     layout::none,     layout::none,      // 20-23
    layout::undefined, layout::none,    layout::none,     layout::none,      // 24-27
    layout::w_m,      layout::w_m,      layout::real,     layout::real,      // 28-31
};

constexpr uint16_t high_first(const uint8_t *q) { return uint16_t(q[0] << 8 | q[1]); }

// Operand bytes each shape needs before its variable part is known, by
// layout.
constexpr uint8_t fixed_sizes[] = {
    0,  // undefined
    0,  // none
    2,  // a_width
    3,  // real
    2,  // w_m
    1,  // w_only
    1,  // scale
    2,  // position
    1,  // literal
    1,  // move
};
static_assert(sizeof fixed_sizes == uint32_t(layout::move) + 1);

// The same by code, so that the decoder finds it with one look-up.
struct fixed_size_table {
    uint8_t by_code[sizeof layouts];
    constexpr fixed_size_table() : by_code{} {
        for (uint32_t c = 0; c < sizeof layouts; ++c) by_code[c] = fixed_sizes[uint8_t(layouts[c])];
    }
};
constexpr fixed_size_table fixed_size_of{};

} // namespace

int32_t decode_fmt_item(const uint8_t *p, uint32_t avail, fmt_descriptor &d, fmt_item &item) {
    if (avail == 0) return st_fmt_syntax;
    const uint8_t code = p[0] & fmt_code_mask;
    if (code >= sizeof layouts || layouts[code] == layout::undefined) return st_fmt_syntax;

    uint32_t at = 1;
    uint32_t count = 1;
    if (p[0] & fmt_repeat_bit) {
        if (at >= avail) return st_fmt_syntax;
        count = p[at++];
        if (count == 0) {
            if (avail - at < 2) return st_fmt_syntax;
            count = high_first(p + at);
            at += 2;
            // A count of 0 is outside the layout (1 to 65535) and would leave
            // the interpreter a negative number of further uses.
            if (count == 0) return st_fmt_syntax;
        }
    }

    const layout shape = layouts[code];
    const uint8_t *q = p + at;
    const uint32_t left = avail - at;
    uint32_t used = fixed_size_of.by_code[code];
    if (left < used) return st_fmt_syntax;

    // Each shape checks all it needs before it stores anything, so that a
    // cut-off item leaves d as it was.
    fmt_item decoded{code, uint16_t(count), 0, nullptr, 0, 0};
    int32_t status = st_ok;
    switch (shape) {
    case layout::a_width:
        d.width = high_first(q);
        break;
    case layout::real:
        if (q[2] != 0 && left < 4) return st_fmt_syntax;
        d.width = q[0];
        d.digits = q[1];
        d.exp_letter = q[2];
        d.exp_digits = q[2] != 0 ? q[3] : 2;
        used = q[2] != 0 ? 4 : 3;
        break;
    case layout::w_m:
        d.width = q[0];
        d.digits = q[1];
        if (q[1] > q[0]) status = st_fmt_width;
        break;
    case layout::w_only:
        d.width = q[0];
        break;
    case layout::scale:
        d.scale = int8_t(q[0]);
        decoded.operand = d.scale;
        break;
    case layout::position:
        decoded.operand = high_first(q);
        break;
    case layout::literal:
        if (left - 1 < q[0]) return st_fmt_syntax;
        decoded.text = q + 1;
        decoded.text_length = q[0];
        used += q[0];
        break;
    case layout::move:
        decoded.operand = int8_t(q[0]);
        break;
    default:
        break;
    }
    d.code = code;
    decoded.size = at + used;
    item = decoded;
    return status;
}

} // namespace vn
