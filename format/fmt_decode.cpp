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

// Operand bytes each shape needs before its variable part is known.
constexpr uint32_t fixed_size(layout l) {
    switch (l) {
    case layout::a_width: case layout::w_m: case layout::position: return 2;
    case layout::real: return 3;
    case layout::w_only: case layout::scale: case layout::literal: case layout::move: return 1;
    default: return 0;
    }
}

} // namespace

int32_t decode_fmt_item(const uint8_t *p, uint32_t avail, fmt_descriptor &d, fmt_item &item) {
    item = fmt_item{};
    item.count = 1;
    if (avail == 0) return st_fmt_syntax;
    item.code = p[0] & fmt_code_mask;
    if (item.code >= sizeof layouts || layouts[item.code] == layout::undefined) return st_fmt_syntax;

    uint32_t at = 1;
    if (p[0] & fmt_repeat_bit) {
        if (at >= avail) return st_fmt_syntax;
        uint32_t count = p[at++];
        if (count == 0) {
            if (avail - at < 2) return st_fmt_syntax;
            count = high_first(p + at);
            at += 2;
            // A count of 0 is outside the layout (1 to 65535) and would leave
            // the interpreter a negative number of further uses.
            if (count == 0) return st_fmt_syntax;
        }
        item.count = uint16_t(count);
    }

    const layout shape = layouts[item.code];
    const uint8_t *q = p + at;
    const uint32_t left = avail - at;
    uint32_t used = fixed_size(shape);
    if (left < used) return st_fmt_syntax;

    fmt_descriptor r = d;
    r.code = item.code;
    int32_t status = st_ok;
    switch (shape) {
    case layout::a_width:
        r.width = high_first(q);
        break;
    case layout::real:
        r.width = q[0];
        r.digits = q[1];
        r.exp_letter = q[2];
        r.exp_digits = 2;
        if (q[2] != 0) {
            if (left < 4) return st_fmt_syntax;
            r.exp_digits = q[3];
            used = 4;
        }
        break;
    case layout::w_m:
        r.width = q[0];
        r.digits = q[1];
        if (q[1] > q[0]) status = st_fmt_width;
        break;
    case layout::w_only:
        r.width = q[0];
        break;
    case layout::scale:
        r.scale = int8_t(q[0]);
        item.operand = r.scale;
        break;
    case layout::position:
        item.operand = high_first(q);
        break;
    case layout::literal:
        if (left - 1 < q[0]) return st_fmt_syntax;
        item.text = q + 1;
        item.text_length = q[0];
        used += q[0];
        break;
    case layout::move:
        item.operand = int8_t(q[0]);
        break;
    default:
        break;
    }
    d = r;
    item.size = at + used;
    return status;
}

} // namespace vn
