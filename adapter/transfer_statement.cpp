// READ, WRITE and PRINT: the start and end entries, over this runtime's
// formatted, list-directed and unformatted start and end calls; a NAMELIST
// statement runs whole in its end entry.
#include <climits>

#include "adapter/array_walk.h"
#include "adapter/format_cache.h"
#include "adapter/namelist.h"
#include "adapter/outcome.h"
#include "adapter/statement.h"
#include "vunowiod/unformatted.h"
#include "vunowiod/format.h"
#include "vunowiod/read.h"

namespace vg {

namespace {

// Specifiers of a READ or WRITE this runtime does not have.
constexpr refused_specifier refused_specifiers[] = {
    {dt_id, "ID="},
    {dt_pos, "POS= (stream access)"},
    {dt_asynchronous, "ASYNCHRONOUS="},
    {dt_blank, "BLANK= in a READ statement"},
    {dt_decimal, "DECIMAL="},
    {dt_delim, "DELIM= in a WRITE statement"},
    {dt_pad, "PAD= in a READ statement"},
    {dt_round, "ROUND="},
    {dt_sign, "SIGN="},
};

// This runtime's format argument: the compiled code, or none (list-directed).
struct format_arg {
    const uint8_t *code = nullptr;
    uint32_t length = 0;
};

void refuse_what_is_missing(const transfer_block &b) {
    refuse_specifiers(b.common, b.common.flags, refused_specifiers);
    if ((b.common.flags & dt_rec) && (b.rec < INT32_MIN || b.rec > INT32_MAX))
        not_supported(b.common, "a record number beyond 32 bits");
}

// The internal file's elements, which this runtime takes as one block of
// records.
int32_t internal_records(const transfer_block &b) {
    if (!b.internal_unit_desc) return 1;
    const auto &d = *static_cast<const array_descriptor *>(b.internal_unit_desc);
    if (!is_contiguous(d)) not_supported(b.common, "a non-contiguous internal file");
    int64_t n = element_count(d);
    if (n > INT32_MAX) not_supported(b.common, "an internal file of more than 2^31 records");
    return static_cast<int32_t>(n);
}

void start(transfer_block *b, bool reading) {
    refuse_what_is_missing(*b);
    if (b->common.flags & dt_namelist_name) close_namelist_group(*b);
    transfer_statement &s = current();
    // A statement started by a function of another's I/O list leaves the
    // other alone: its own calls find that they are not the current one.
    if (s.block) return;
    s = transfer_statement{};
    s.block = b;
    if (b->common.flags & dt_namelist_name) {
        if (b->common.flags & dt_internal_unit) not_supported(b->common, "NAMELIST on an internal file");
        s.namelist = true;
        return;
    }
    format_arg f;
    if (b->common.flags & dt_format) {
        compiled_format c = compiled(b->format, b->format_len);
        if (!c.code) {
            s.status = c.status;
            return;
        }
        f = {c.code, 1};
    }
    s.started = true;
    s.unformatted = !(b->common.flags & (dt_format | dt_list_format));
    if (b->common.flags & dt_internal_unit) {
        s.records = internal_records(*b);
        auto len = static_cast<uint32_t>(b->internal_unit_len);
        note(s, reading ? _vn_dcode(0, f.code, f.length, &s.records, b->internal_unit, len)
                        : _vn_ncode(0, f.code, f.length, &s.records, b->internal_unit, len));
        return;
    }
    int32_t *rec = nullptr;
    if (b->common.flags & dt_rec) {
        s.rec = static_cast<int32_t>(b->rec);
        rec = &s.rec;
    }
    int32_t unit = b->common.unit;
    if (s.unformatted) {
        // Length hint 0: the end call completes the record's prefix.
        note(s, reading ? _vn_intzu(unit, 0, rec) : _vn_ontzu(unit, 0, rec));
        return;
    }
    if (b->common.flags & dt_advance) {
        auto len = static_cast<uint32_t>(b->advance_len);
        // Bit 0 of the flags word: SIZE= or EOR= is given.
        uint32_t size_or_eor = (b->common.flags & (dt_size | flag_eor)) ? 1 : 0;
        note(s, reading ? _vn_intzfa(unit, size_or_eor, b->advance, len, f.code, f.length, rec, 0, 0)
                        : _vn_ontzfa(unit, 0, b->advance, len, f.code, f.length, rec, 0, 0));
        return;
    }
    note(s, reading ? _vn_intzf(unit, f.code, f.length, rec, 0, 0) : _vn_ontzf(unit, f.code, f.length, rec));
}

void finish(transfer_statement &s) {
    common_block &common = s.block->common;
    int32_t status = s.status;
    s = transfer_statement{};
    finish_statement(common, status);
}

} // namespace

transfer_statement &current() {
    static transfer_statement statement;
    return statement;
}

} // namespace vg

using namespace vg;

extern "C" {

void _gfortran_st_write(transfer_block *b) { start(b, false); }

void _gfortran_st_read(transfer_block *b) { start(b, true); }

void _gfortran_st_write_done(transfer_block *b) {
    transfer_statement &s = current();
    if (b != s.block) return finish_statement(b->common, status_in_progress);
    if (s.namelist) note(s, run_namelist(*b, namelist_direction::write));
    else if (s.started) note(s, s.unformatted ? _vn_otdnu() : _vn_otdnf());
    finish(s);
}

void _gfortran_st_read_done(transfer_block *b) {
    transfer_statement &s = current();
    if (b != s.block) return finish_statement(b->common, status_in_progress);
    int32_t size = 0;
    if (s.namelist) note(s, run_namelist(*b, namelist_direction::read));
    else if (s.started && s.unformatted) note(s, _vn_indnu());
    else if (s.started) note(s, (b->common.flags & dt_advance) ? _vn_indnfa(&size) : _vn_indnf());
    if (b->common.flags & dt_size) *b->size = size;
    finish(s);
}

} // extern "C"
