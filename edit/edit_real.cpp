// Output editors for F, E, D, EN, ES and G fields: the layout of the digits
// around the point, and each editor's field.
#include "edit/edit_real.h"

#include <cstring>

#include "core/status.h"

namespace vn {

namespace {

// d and d + 1 are held to what a one-byte operand can say.
constexpr int32_t max_digits_operand = 255;

// Builds a field; blank fills vanish inside list-directed complex pairs,
// asterisk fills never do.
struct field_out {
    char *p;
    bool no_blanks;
    int32_t length = 0;

    void fill(char c, int32_t n) {
        if (n <= 0) return;
        std::memset(p + length, c, size_t(n));
        length += n;
    }
    void blanks(int32_t n) {
        if (!no_blanks) fill(' ', n);
    }
    void put(char c) { p[length++] = c; }
    // b blanks, the sign, and the '0' some fields put before the point.
    void head(int32_t b, char sign, bool lead_zero) {
        blanks(b);
        if (sign != 0) put(sign);
        if (lead_zero) put('0');
    }
    edit_result done() const { return {length, st_ok}; }
    edit_result stars(int32_t w) {
        fill('*', w);
        return done();
    }
};

constexpr edit_result refused(int32_t status) { return {0, status}; }

// The first `total` characters of: z zeros, then g.count digits (zeros past
// the generated string), with the point after the ip-th of them (trailing
// when there are exactly ip). Digits past `total` are dropped.
void layout(const real_digits &g, int32_t ip, int32_t z, int32_t total, field_out &f) {
    char *out = f.p + f.length;
    int32_t room = total;
    int32_t before_point = ip;  // -1 once the point is placed
    auto place = [&](const char *src, int32_t n) {
        while (n > 0 && room > 0) {
            if (before_point == 0) {
                *out++ = '.';
                --room;
                before_point = -1;
                continue;
            }
            int32_t chunk = n < room ? n : room;
            if (before_point > 0 && before_point < chunk) chunk = before_point;
            if (src != nullptr) {
                std::memcpy(out, src, size_t(chunk));
                src += chunk;
            } else {
                std::memset(out, '0', size_t(chunk));
            }
            out += chunk;
            room -= chunk;
            n -= chunk;
            if (before_point > 0) before_point -= chunk;
        }
    };
    const int32_t shown = g.count < g.length ? g.count : g.length;
    place(nullptr, z);
    place(g.text, shown);
    place(nullptr, g.count - shown);
    if (before_point == 0 && room > 0) {
        *out++ = '.';
        --room;
    }
    f.length += total - room;
}

// The exponent forms (E, D, ES, EN) once the digits are there: the blanks,
// the sign, the optional '0' (when zero_allowed and there is room), the
// digits, and the exponent part for printed exponent x.
edit_result exponent_field(const fmt_descriptor &d, const real_digits &g, int32_t ip, int32_t z,
                           int32_t total, bool zero_allowed, int32_t x, field_out &f) {
    const int32_t w = d.width;
    // Without a letter the decoder sets e to 2; the field is built for that
    // whatever the record holds, so that it stays w characters wide.
    const int32_t ef = d.exp_letter != 0 ? d.exp_digits : 2;
    int32_t b = w - total - (g.sign != 0 ? 1 : 0) - ef - 2;
    const bool lead_zero = zero_allowed && b > 0;
    if (lead_zero) --b;
    const int32_t ax = x < 0 ? -x : x;
    const int32_t needed = ax < 10 ? 1 : ax < 100 ? 2 : 3;
    if (b < 0 || ef > 9 || (d.exp_letter != 0 && needed > ef)) return f.stars(w);

    f.head(b, g.sign, lead_zero);
    layout(g, ip, z, total, f);
    int32_t nd = 3;
    if (d.exp_letter != 0) {
        f.put(char(d.exp_letter));
        nd = ef;
    } else if (ax < 100) {
        f.put(d.code == fc_d ? 'D' : 'E');
        nd = 2;
    }
    f.put(x < 0 ? '-' : '+');
    char *q = f.p + f.length + nd;
    for (int32_t v = ax, i = 0; i < nd; ++i, v /= 10) *--q = char('0' + v % 10);
    f.length += nd;
    return f.done();
}

// The editors that count significant digits (E, D, ES, EN, G) round at the
// n-th digit from the leading one. After a low estimate the generator has
// rounded one digit further and the layout would cut that digit off
// (E15.6 of 0.0010000151 would show 0.100001E-02), after a high one one
// digit short; the digits are generated again from the exponent the
// generator found.
void significant_digits(const real_element &x, int32_t n, bool plus_sign, int32_t &e,
                        real_digits &g) {
    generate_digits(x, n, plus_sign, e, g);
    if (!g.estimate_off) return;
    e = g.exponent;
    generate_digits(x, n, plus_sign, e, g);
}

// Ew.d and Dw.d with scale factor k (ES passes 1, G its current k).
edit_result edit_e(const fmt_descriptor &d, int32_t k, const real_element &x, bool plus_sign,
                   field_out &f) {
    const int32_t dd = d.digits;
    if (x.exponent == real_special_exponent || k <= -dd || k > dd + 1) return f.stars(d.width);
    if (dd > max_digits_operand) return refused(st_edit_real_digits);
    const int32_t ip = k > 0 ? k : 0;
    const int32_t frac = k > 0 ? dd - k + 1 : dd;
    const int32_t n = k > 0 ? dd + 1 : dd + k;
    int32_t e = x.exponent;
    real_digits g;
    significant_digits(x, n, plus_sign, e, g);
    return exponent_field(d, g, ip, -k, ip + frac + 1, k < 1, g.nonzero ? e - k : 0, f);
}

// Digits before the point under EN: e mod 3, taken in 1 to 3.
constexpr int32_t engineering_lead(int32_t e) { return ((e - 1) % 3 + 3) % 3 + 1; }

edit_result edit_en(const fmt_descriptor &d, const real_element &x, bool plus_sign, field_out &f) {
    if (x.exponent == real_special_exponent) return f.stars(d.width);
    const int32_t dd = d.digits;
    if (dd > max_digits_operand) return refused(st_edit_real_digits);
    int32_t e = x.exponent, j, before;
    real_digits g;
    // A second pass after an estimate one off, as in significant_digits.
    for (int pass = 0;; ++pass) {
        j = engineering_lead(e);
        before = e;
        generate_digits(x, dd + j, plus_sign, e, g);
        if (!g.estimate_off || pass == 1) break;
        e = g.exponent;
    }
    if (g.nonzero && e != before) j = engineering_lead(e);
    return exponent_field(d, g, j, -j, j + dd + 1, false, g.nonzero ? e - j : 0, f);
}

edit_result edit_f(const fmt_descriptor &d, const real_element &x, bool plus_sign, field_out &f) {
    const int32_t w = d.width;
    if (x.exponent == real_special_exponent) return f.stars(w);
    const int32_t dd = d.digits;
    const int32_t k = d.scale;
    int32_t e = x.exponent;
    real_digits g;
    generate_digits(x, dd + e + k, plus_sign, e, g);
    const int32_t ip = g.nonzero && e + k > 0 ? e + k : 0;
    const int32_t total = dd + ip + 1;
    int32_t b = w - total - (g.sign != 0 ? 1 : 0);
    const bool lead_zero = b > 0 && ip == 0;
    if (lead_zero) --b;
    if (b < 0) return f.stars(w);

    f.head(b, g.sign, lead_zero);
    if (g.nonzero) {
        layout(g, ip, -e - k, total, f);
    } else {
        f.put('.');
        f.fill('0', dd);
    }
    return f.done();
}

// G: the F form for 0.1 <= |rounded value| < 10^d and zero, with the digits
// generated once; otherwise E with the current scale factor.
edit_result edit_g(const fmt_descriptor &d, const real_element &x, bool plus_sign, field_out &f) {
    if (x.exponent == real_special_exponent) return f.stars(d.width);
    const int32_t dd = d.digits;
    int32_t e = x.exponent;
    real_digits g;
    significant_digits(x, dd, plus_sign, e, g);
    if (e < 0 || e > dd) return edit_e(d, d.scale, x, plus_sign, f);

    const int32_t total = dd + 1;
    if (total > max_digits_operand) return refused(st_edit_real_digits);
    const int32_t trail = d.exp_letter != 0 ? d.exp_digits + 2 : 4;
    int32_t b = d.width - total - (g.sign != 0 ? 1 : 0) - trail;
    const bool lead_zero = b > 0 && e == 0;
    if (lead_zero) --b;
    if (b < 0) return f.stars(d.width);

    f.head(b, g.sign, lead_zero);
    layout(g, e, 0, total, f);
    f.blanks(trail);
    return f.done();
}

} // namespace

// The item's type is checked before the scale factor: E or D with k out of
// range on a non-real item reports 20585 rather than passing as asterisks.
edit_result edit_real(const fmt_descriptor &d, item_type type, const uint8_t *element,
                      bool plus_sign, bool pair_no_blanks, char *field) {
    switch (d.code) {
    case fc_d: case fc_e: case fc_f: case fc_g: case fc_en: case fc_es: break;
    default: return refused(st_fmt_syntax);
    }
    if (d.width > real_field_capacity || d.digits < 0 || (d.exp_letter != 0 && d.exp_digits < 0))
        return refused(st_fmt_syntax);
    real_element x;
    if (const int32_t st = load_real(type, element, x)) return refused(st);

    field_out f{field, pair_no_blanks};
    switch (d.code) {
    case fc_f: return edit_f(d, x, plus_sign, f);
    case fc_g: return edit_g(d, x, plus_sign, f);
    case fc_en: return edit_en(d, x, plus_sign, f);
    case fc_es: return edit_e(d, 1, x, plus_sign, f);
    default: return edit_e(d, d.scale, x, plus_sign, f);
    }
}

} // namespace vn
