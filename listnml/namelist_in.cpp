// NAMELIST input: finding the group, names and designators with subscripts,
// sections and substrings, structure components, the values of an item
// (with the strict value count mode and the look-ahead for names), comments
// and the group's end.
#include "listnml/namelist.h"

#include <algorithm>
#include <cstring>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "files/record.h"
#include "listnml/list_in.h"
#include "listnml/namelist_desc.h"
#include "support/ctype.h"
#include "vunowiod/read.h"
#include "vunowiod/records.h"

namespace vn {

namespace {

constexpr int32_t name_capacity = 31;
constexpr int32_t max_rank = 7;

constexpr bool is_name_terminator(int32_t c) {
    return c == '\t' || c == ' ' || c == '(' || c == ')' || c == ',' || c == '/' || c == '=';
}

// A name as read: folded to upper case; with a "%", the part before the last one.
struct nml_name {
    char text[name_capacity];
    uint8_t length;
    uint8_t structure_length;  // 0 without a "%"
    bool has_percent;

    bool is(const uint8_t *s, uint8_t n) const { return n == length && std::memcmp(text, s, n) == 0; }
};

// A subscript or range of one dimension as written.
struct nml_range {
    int64_t start, end, stride;
    bool range;  // written with ":"
};

// What a designator names.
struct nml_target {
    nml_entry e;
    uint8_t *address;              // of the item's first element
    uint32_t size;                 // bytes from one element to the next
    int32_t given;                 // subscripts written
    nml_range sub[max_rank];
    bool section;                  // some subscript is a range
    uint64_t offset;               // a single element's index
    uint32_t sub_first, sub_length;  // the characters of a substring (the whole element without one)
};

struct nml_reader {
    statement &s;
    list_reader r;
    const uint8_t *group;
    void *const *table;
    nml_name name{};
    uint64_t count = 0;  // values still allowed in the strict value count mode

    int32_t c() const { return r.in.current(); }
    void take() { r.in.take(); }
    void skip_blanks() { r.skip_blanks(); }

    // Up to 31 characters to a terminator; false for none or an end of file.
    bool read_name() {
        name.length = 0;
        name.structure_length = 0;
        name.has_percent = false;
        while (s.ok() && name.length < name_capacity) {
            const int32_t ch = c();
            if (ch < 0 || ch > 0xFE || is_name_terminator(ch)) break;
            const char u = char(fold_upper(uint8_t(ch)));
            if (u == '%') {
                name.structure_length = name.length;
                name.has_percent = true;
            }
            name.text[name.length++] = u;
            take();
        }
        return name.length > 0 && s.ok();
    }

    // Every record up to the one that begins with "&" and the group's name.
    bool find_group() {
        const nml_entry g = nml_load(group);
        while (s.ok()) {
            take();
            skip_blanks();
            if (c() == '&') {
                take();
                if (read_name() && name.is(g.name, g.name_length)) return true;
            }
            r.end_record();
        }
        return false;
    }

    // A comment runs to the end of its record; comment records may follow
    // one another.
    void skip_comments() {
        while (c() == '!' && s.ok()) {
            r.end_record();
            take();
            skip_blanks();
        }
    }

    // 1 when an assignment follows; 0 at the group's end ("/" or "&", alone
    // or with END) or when another group begins (22673).
    bool item_start() {
        skip_blanks();
        skip_comments();
        if (!s.ok()) return false;
        if (c() != '&' && c() != '/') return true;
        take();
        if (!read_name()) return false;
        static constexpr uint8_t end_name[] = {'E', 'N', 'D'};
        if (!name.is(end_name, 3)) s.fail(st_nml_syntax);
        return false;
    }

    bool after_value() {
        skip_blanks();
        if (c() == ',') {
            take();
            skip_blanks();
        }
        skip_comments();
        if (c() == '/') return false;
        return item_start();
    }

    // The item (or structure component) of the name just read.
    bool look_up(nml_entry &found) const {
        for (const uint8_t *p = nml_pass_over(group); !nml_is_end(p); p = nml_pass_over(p)) {
            const nml_entry e = nml_load(p);
            if (!name.has_percent) {
                if (!name.is(e.name, e.name_length)) continue;
                found = e;
                return true;
            }
            if (e.code != nml_structure || e.name_length != name.structure_length ||
                std::memcmp(e.name, name.text, name.structure_length) != 0)
                continue;
            const uint8_t *m = p + e.size;
            for (uint8_t i = 0; i < e.members && !nml_is_end(m); ++i, m = nml_pass_over(m)) {
                const nml_entry me = nml_load(m);
                if (me.name_length + 1 + name.structure_length != name.length) continue;
                bool same = true;
                for (uint8_t k = 0; k < me.name_length && same; ++k)
                    same = name.text[name.structure_length + 1 + k] == char(fold_upper(me.name[k]));
                if (!same) continue;
                found = me;
                return true;
            }
        }
        return false;
    }

    // Decimal digits, blanks between them passed over; 0 for none.
    int64_t digits() {
        int64_t v = 0;
        for (;;) {
            if (c() >= '0' && c() <= '9') {
                v = std::min<int64_t>(v * 10 + (c() - '0'), INT32_MAX);
                take();
            } else if (c() == ' ' || c() == '\t') {
                skip_blanks();
                if (!(c() >= '0' && c() <= '9')) return v;
            } else {
                return v;
            }
        }
    }

    // One parenthesised list of subscripts or ranges; false (94) when it is
    // not closed by ")".
    bool subscripts(nml_range *sub, int32_t &given) {
        given = 0;
        do {
            take();
            skip_blanks();
            bool negative = false;
            if (c() == '-' || c() == '+') {
                negative = c() == '-';
                take();
                skip_blanks();
            }
            nml_range x{0, 0, 1, false};
            x.start = negative ? -digits() : digits();
            x.end = x.start;
            if (c() == ':') {
                take();
                skip_blanks();
                x.end = digits();
                x.range = true;
                if (c() == ':') {
                    take();
                    skip_blanks();
                    x.stride = digits();
                }
            }
            skip_blanks();
            if (given < max_rank) sub[given] = x;
            ++given;
        } while (c() == ',' && s.ok());
        if (!s.ok()) return false;
        if (c() != ')') {
            s.fail(st_nml_designator);
            return false;
        }
        take();
        skip_blanks();
        return true;
    }

    // The linear index of the subscripts at `at` (dimensions not given at
    // their lower bound); false (22674) for one outside its bounds.
    bool linear_index(const nml_target &t, const int64_t *at, uint64_t &index) {
        uint64_t multiplier = 1;
        index = 0;
        for (int32_t d = 0; d < t.e.rank; ++d) {
            const int64_t lower = t.e.lower(d), upper = t.e.upper(d);
            const int64_t v = d < t.given ? at[d] : lower;
            if (v < lower || v > upper) {
                s.fail(st_nml_subscript);
                return false;
            }
            index += uint64_t(v - lower) * multiplier;
            multiplier *= uint64_t(upper - lower + 1);
        }
        return true;
    }

    // A substring range (first:last) of a character element.
    bool substring(nml_target &t, const nml_range &x) {
        if (!x.range || x.stride != 1 || x.start < 1 || x.end > int64_t(t.e.length)) {
            s.fail(st_nml_subscript);
            return false;
        }
        t.sub_first = uint32_t(x.start - 1);
        t.sub_length = x.end >= x.start ? uint32_t(x.end - x.start + 1) : 0;
        return true;
    }

    // name, name(subscripts), name(ranges), a character name with its
    // substring, structure%component.
    bool designator(nml_target &t) {
        skip_blanks();
        if (!read_name()) {
            s.fail(st_nml_designator);
            return false;
        }
        skip_blanks();
        t.given = 0;
        t.section = false;
        t.offset = 0;
        const bool subscripted = c() == '(';
        nml_range first[max_rank];
        int32_t given = 0;
        if (subscripted && !subscripts(first, given)) return false;
        if (!look_up(t.e)) {
            s.fail(subscripted ? st_nml_designator : st_nml_unknown_name);
            return false;
        }
        t.address = static_cast<uint8_t *>(table[t.e.index]);
        t.size = t.e.code == nml_structure ? t.e.length : t.e.element_size();
        t.sub_first = 0;
        t.sub_length = t.e.code == nml_character ? t.e.length : 0;
        if (!subscripted) {
            count = t.e.element_count();
            return true;
        }
        const bool character = t.e.code == nml_character;
        if (t.e.rank == 0) {
            // Only a character scalar takes a parenthesised range: its substring.
            if (!character || given != 1) {
                s.fail(st_nml_subscript);
                return false;
            }
            return substring(t, first[0]);
        }
        if (given > t.e.rank || given > max_rank) {
            s.fail(st_nml_subscript);
            return false;
        }
        t.given = given;
        std::copy(first, first + given, t.sub);
        for (int32_t d = 0; d < given; ++d) {
            if (t.sub[d].stride <= 0) {
                s.fail(st_nml_subscript);
                return false;
            }
            t.section = t.section || t.sub[d].range;
        }
        if (character && c() == '(') {
            nml_range sub[max_rank];
            int32_t n = 0;
            if (!subscripts(sub, n)) return false;
            if (n != 1) {
                s.fail(st_nml_subscript);
                return false;
            }
            if (!substring(t, sub[0])) return false;
        }
        if (t.section) return section_in_bounds(t);
        int64_t at[max_rank];
        for (int32_t d = 0; d < given; ++d) at[d] = t.sub[d].start;
        return linear_index(t, at, t.offset);
    }

    // The first and the last element a section visits lie in the bounds:
    // a section outside them stores nothing.
    bool section_in_bounds(nml_target &t) {
        int64_t first[max_rank], last[max_rank];
        for (int32_t d = 0; d < t.given; ++d) {
            const nml_range &x = t.sub[d];
            first[d] = x.start;
            last[d] = x.end < x.start ? x.start : x.start + (x.end - x.start) / x.stride * x.stride;
        }
        uint64_t unused;
        return linear_index(t, first, unused) && linear_index(t, last, unused);
    }

    // One value into the element at a: a structure's members in order.
    void read_one(const nml_target &t, const nml_entry &e, uint8_t *a) {
        if (!e.type) return s.fail(st_nml_syntax);
        if (e.code == nml_structure) return read_members(e, uint64_t(a - static_cast<uint8_t *>(table[e.index])));
        const uint32_t size = e.element_size();
        if (e.code == nml_character)
            return r.read_item({e.type->type, false, a + t.sub_first, t.sub_length, 1});
        r.read_item({e.type->type, e.type->complex, a, e.type->complex ? size / 2 : size, 1});
    }

    // The members of the structure element at offset bytes from the first.
    void read_members(const nml_entry &e, uint64_t offset) {
        const uint8_t *m = e.at + e.size;
        for (uint8_t i = 0; i < e.members && s.ok() && !nml_is_end(m); ++i, m = nml_pass_over(m)) {
            const nml_entry me = nml_load(m);
            nml_target whole{};
            whole.e = me;
            whole.sub_length = me.code == nml_character ? me.length : 0;
            uint8_t *a = static_cast<uint8_t *>(table[me.index]) + offset;
            if (me.rank > 0 && me.code != nml_structure) {
                const uint32_t size = me.element_size();
                const uint64_t n = me.element_count();
                for (uint64_t k = 0; k < n && s.ok(); ++k) {
                    read_one(whole, me, a + k * size);
                    after_value();
                }
            } else {
                read_one(whole, me, a);
            }
            skip_blanks();
        }
    }

    // Whether the letters at the current character are the name of the
    // next assignment: followed (after blanks on the same record) by "=" or
    // "(". Looked at in the window where it can; otherwise read and stepped
    // back over.
    bool name_follows() {
        const list_chars &in = r.in;
        const uint8_t *p = in.next;
        int32_t n = 1;
        while (p < in.end && n < name_capacity && !is_name_terminator(*p) && *p != '\r') ++p, ++n;
        while (p < in.end && (*p == ' ' || *p == '\t')) ++p;
        if (p < in.end) return *p == '=' || *p == '(';
        nml_name kept = name;
        read_name();
        int32_t blanks = 0;
        while ((c() == ' ' || c() == '\t') && !s.unit->input_at_eor && s.ok()) {
            take();
            ++blanks;
        }
        const int32_t after = c();
        r.in.sync();
        step_back_chars(s, name.length + blanks + 1);
        r.in.refill();
        take();
        name = kept;
        return after == '=' || after == '(';
    }

    // The values of a whole item, or of a single element and the elements
    // after it. Values of one item may be separated by blanks, on one
    // record as across records.
    bool sequential_values(const nml_target &t) {
        const uint64_t elements = t.e.element_count();
        uint64_t k = t.offset;
        for (;;) {
            skip_blanks();
            if (c() != ',') {
                do {
                    if (k >= elements) {
                        s.fail(st_nml_too_many);
                        return false;
                    }
                    read_one(t, t.e, t.address + k * t.size);
                    if (!s.ok()) return false;
                    skip_blanks();
                    if (strict_value_count() && --count == 0) {
                        if (c() == ',') s.fail(st_nml_too_many);
                        return after_value();
                    }
                    ++k;
                } while (s.repeat.left != 0);
            } else {
                ++k;
            }
            if (!after_value()) return false;
            if (c() >= 0 && c() <= 0xFF && is_alpha(uint8_t(c()))) {
                if (t.e.type && t.e.type->numeric) return true;
                if (name_follows()) return true;
            }
        }
    }

    // The elements of a section, the first subscript varying fastest.
    bool section_values(const nml_target &t) {
        int64_t at[max_rank];
        for (int32_t d = 0; d < t.given; ++d) at[d] = t.sub[d].start;
        for (int32_t d = 0; d < t.given; ++d)
            if (t.sub[d].end < t.sub[d].start) return true;  // an empty section
        for (;;) {
            uint64_t index;
            if (!linear_index(t, at, index)) return false;
            skip_blanks();
            if (c() == ',' && s.repeat.left == 0) {
                take();
            } else {
                read_one(t, t.e, t.address + index * t.size);
                if (!s.ok()) return false;
                if (s.repeat.left == 0 && !after_value()) return false;
            }
            int32_t d = 0;
            for (; d < t.given; ++d) {
                at[d] += t.sub[d].stride;
                if (at[d] <= t.sub[d].end) break;
                at[d] = t.sub[d].start;
            }
            if (d == t.given) return true;
        }
    }

    bool assignment() {
        count = 1;
        nml_target t{};
        if (!designator(t)) return false;
        if (c() != '=') {
            s.fail(st_nml_syntax);
            return false;
        }
        take();
        return t.section ? section_values(t) : sequential_values(t);
    }
};

} // namespace

void namelist_read(statement &s, const uint8_t *group, void *const *table) {
    if (!s.ok() || !s.unit) return;
    nml_reader n{s, list_reader(s), group, table};
    if (n.find_group())
        while (s.ok() && n.item_start() && n.assignment()) {
        }
    n.r.in.sync();
}

} // namespace vn
