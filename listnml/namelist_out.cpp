// NAMELIST output: the group's name, each item as name=values through the
// list-directed output, structures member by member, and the closing " /".
#include "listnml/namelist.h"

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "files/record.h"
#include "listnml/list_out.h"
#include "listnml/namelist_desc.h"
#include "vunowiod/list.h"
#include "vunowiod/records.h"

namespace vn {

namespace {

struct nml_writer {
    statement &s;
    void *const *table;

    void put(const void *text, uint32_t n) { put_n_fmt_bytes(s, text, n); }

    // The comma written last is taken back: the next character overwrites it.
    void take_back_comma() {
        vn_fcb *f = s.unit;
        if (!s.ok() || f->buffer_pos == 0 || f->record_pos == 0) return;
        f->buffer_pos = uint16_t(f->buffer_pos - 1);
        f->record_pos -= 1;
    }

    // A structure's members, in order: of a scalar each in full with commas
    // between; of an array, element by element, each member's value in it
    // (a member array's first element) followed by a comma, the last one
    // taken back.
    void structure(const nml_entry &e, uint64_t count, uint64_t offset, bool first_only) {
        const uint8_t *members = e.at + e.size;
        if (e.rank == 0 || first_only) {
            const uint8_t *m = members;
            for (uint8_t i = 0; i < e.members && s.ok(); ++i) {
                m = item(m, false, offset, first_only);
                if (i + 1 < e.members) put(",", 1);
            }
            return;
        }
        for (uint64_t k = 0; k < count && s.ok(); ++k) {
            const uint8_t *m = members;
            for (uint8_t i = 0; i < e.members && s.ok(); ++i) {
                m = item(m, false, offset + k * e.length, true);
                put(",", 1);
            }
        }
        take_back_comma();
    }

    // The item of entry p (with its name and "=" when named): its elements
    // at its address + offset, or only the first. Returns the next entry.
    const uint8_t *item(const uint8_t *p, bool named, uint64_t offset, bool first_only) {
        const nml_entry e = nml_load(p);
        const uint32_t size = e.element_size();
        uint8_t *address = static_cast<uint8_t *>(table[e.index]) + offset;
        // The estimate is kept in 16 bits.
        const uint16_t width = uint16_t((e.type && e.type->numeric ? 3 * size : size) + e.name_word + 4);
        margin_check(s, width);
        if (named) {
            put(e.name, e.name_word);
            put("=", 1);
        }
        const uint64_t count = first_only ? 1 : e.element_count();
        if (!e.type) {
            s.fail(st_nml_designator);
        } else if (e.code == nml_structure) {
            structure(e, count, offset, first_only);
        } else {
            s.pair_no_blanks = 1;
            const uint32_t part = e.type->complex ? size / 2 : size;
            list_out_item(s, {e.type->type, e.type->complex, address, part, uint32_t(count)});
        }
        return nml_pass_over(p);
    }
};

} // namespace

void namelist_write(statement &s, const uint8_t *group, void *const *table) {
    nml_writer w{s, table};
    const nml_entry g = nml_load(group);
    w.put(" &", 2);
    w.put(g.name, g.name_word);
    w.put(" ", 1);
    const uint8_t *p = nml_pass_over(group);
    if (nml_is_end(p)) s.fail(st_nml_designator);
    while (s.ok() && !nml_is_end(p)) {
        p = w.item(p, true, 0, false);
        if (!nml_is_end(p)) w.put(",", 1);
    }
    w.put(" /", 2);
}

} // namespace vn
