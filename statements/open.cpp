// OPEN: the statement's frame, the block size, the console units, connecting
// and reconnecting a unit, and the failure that leaves it not connected.
#include <cstdint>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "core/units.h"
#include "files/hostfile.h"
#include "statements/connection.h"
#include "statements/open_keywords.h"
#include "statements/open_request.h"
#include "vunowiod/connect.h"
#include "vunowiod/strings.h"

namespace vn {

namespace {

constexpr int32_t star_output = -32762;  // the "*" units as compiled code passes them
constexpr int32_t star_input = -32763;
constexpr int32_t max_block_size = UINT16_MAX;  // buffers have 16-bit sizes
constexpr uint16_t callback_buffer_size = 1024;

void check_block_size(statement &s, const open_request &rq) {
    if (!s.ok()) return;
    if (rq.blocksize) {
        int32_t size = *rq.blocksize;
        if (size <= 0 || size > max_block_size) s.fail(st_bad_block_size);
        else options.block_size = size;
    } else if (options.block_size < 0 || options.block_size > max_block_size) {
        s.fail(st_bad_block_size);
    }
}

// A negative unit configures the console units: RECL= and CARRIAGECONTROL=
// the output unit, BLANK=, PAD= and DELIM= the input unit; the rest of the
// specifiers mean nothing for them.
void configure_console(statement &s, const open_request &rq, vn_fcb *found) {
    if (!s.ok()) return;
    if (!found) {
        ensure_tty(s, star_output);
        found = s.unit;
    }
    if (found) {
        apply_line_length(s, *found, rq.recl);
        apply_carriage_control(s, *found, rq.carriage_control);
    }
    release_fcb(s);
    if (!s.ok()) return;
    ensure_tty(s, star_input);
    if (vn_fcb *in = s.unit) {
        apply_blank(s, *in, rq.blank);
        apply_pad(s, *in, rq.pad);
        apply_delim(s, *in, rq.delim);
    }
}

// A new FCB for the unit, with the FILE= name stored; it is selected.
void create_unit(statement &s, const open_request &rq) {
    if (!create_fcb(s, uint16_t(rq.unit), uint32_t(rq.file.len), nullptr) || !rq.file.given()) return;
    vn_chardesc name{const_cast<char *>(rq.file.addr), rq.file.len};  // only read
    set_name(s, &name);
}

bool is_scratch(spec_text status) {
    const auto *kw = find_keyword(status_keywords, status);
    return kw && kw->value == status_kw::scratch;
}

access_kind access_of(const vn_fcb &f) {
    return {f.sequential, f.direct, f.transparent, f.formatted, f.unformatted};
}

void store_access(vn_fcb &f, const access_kind &k) {
    f.sequential = k.sequential;
    f.direct = k.direct;
    f.transparent = k.transparent;
    f.formatted = k.formatted;
    f.unformatted = k.unformatted;
}

bool same_access(const access_kind &a, const access_kind &b) {
    return a.sequential == b.sequential && (a.direct & direct_access) == (b.direct & direct_access) &&
           a.transparent == b.transparent;
}

// FORM= and ACCESS=. A reconnect only checks them against the connection:
// they change nothing of it, and naming another access is a contradiction.
void apply_form_and_access(statement &s, vn_fcb &f, const open_request &rq, open_flags &flags) {
    access_kind k = flags.reconnect ? access_of(f) : access_kind{};
    apply_form(s, k, rq.form);
    apply_access(s, k, rq.access, flags);
    if (!flags.reconnect) store_access(f, k);
    else if (s.ok() && !same_access(k, access_of(f))) s.fail(st_form_access_conflict);
}

// STATUS='3RDPARTY': no host file; the program's callbacks move the buffer.
void connect_callbacks(statement &s, vn_fcb &f, const open_request &rq) {
    f.device |= device_callback;
    f.buffer_size = callback_buffer_size;
    f.line_length = default_line_length;
    apply_line_length(s, f, rq.recl);
    alloc_buffer(s);
}

// RECL= on a reconnect: a new line length for a formatted sequential unit;
// a direct unit accepts only the record length it has.
void reconnect_record_length(statement &s, vn_fcb &f, const int32_t *recl) {
    if (!s.ok() || !recl) return;
    if ((f.formatted & fmt_formatted) && f.sequential) apply_line_length(s, f, recl);
    else if (!((f.direct & direct_access) && f.record_length == *recl)) s.fail(st_bad_recl);
}

// The steps that run on a selected unit, new or reconnected.
void connect(statement &s, const open_request &rq, open_flags &flags) {
    vn_fcb *f = s.unit;
    apply_form_and_access(s, *f, rq, flags);
    if (!flags.reconnect) {
        apply_status(s, *f, rq.status, flags);
        apply_pad(s, *f, rq.pad);
        apply_delim(s, *f, rq.delim);
        apply_position(s, *f, rq.position, flags);
        apply_action(s, *f, rq.action);
        if (s.ok() && flags.third_party) {
            connect_callbacks(s, *f, rq);
        } else {
            open_unit_file(s, &flags);
            set_up_connection(s, rq, flags);
        }
    } else {
        reconnect_record_length(s, *f, rq.recl);
    }
    apply_blank(s, *f, rq.blank);
    apply_carriage_control(s, *f, rq.carriage_control);
    apply_pad(s, *f, rq.pad);
    apply_delim(s, *f, rq.delim);
}

// A failed OPEN leaves the unit not connected: the connection is closed
// and the FCB detached for the error report. A connection that never came
// about (new_named) deletes only the temporary file made for it: a named
// file stays as it was, STATUS='SCRATCH' or not.
void abandon_connection(statement &s, bool new_named) {
    vn_fcb *f = s.unit;
    if (new_named) f->scratch = 0;
    end_connection(s);  // with the status set, this detaches the FCB
    f->name_length = 0;
}

void connect_unit(statement &s, const open_request &rq, open_flags &flags, vn_fcb *found) {
    if (!s.ok()) {
        // Refused after the lookup (BLOCKSIZE=): a connected unit is
        // disconnected like any other that a failed OPEN names.
        if (found) abandon_connection(s, false);
        return;
    }
    uint8_t unnamed = 0;
    if (found) {
        if (!rq.file.given() || cmp_name(*found, rq.file.addr, rq.file.len)) {
            flags.reconnect = 1;
        } else {
            end_connection(s);
            create_unit(s, rq);
        }
    } else {
        unnamed = !rq.file.given();
        create_unit(s, rq);
        if (options.strict_file_names && unnamed && !is_scratch(rq.status)) s.fail(st_file_required);
    }
    vn_fcb *f = s.unit;
    // The old FCB of a connection whose closing failed is detached already.
    if (!f || f->unit == unit_detached) return;
    connect(s, rq, flags);
    if (!s.ok()) abandon_connection(s, !flags.reconnect && !unnamed);
    else if (!flags.reconnect) f->unnamed = unnamed;
}

int32_t open_statement(statement &s, const open_request &rq) {
    open_flags flags{};
    vn_fcb *found = begin_unit_statement(s, rq.unit, false);
    check_block_size(s, rq);
    if (rq.unit < 0) configure_console(s, rq, found);
    else connect_unit(s, rq, flags, found);
    release_fcb(s);
    options.block_size = options.saved_block_size;
    return s.status;
}

} // namespace

} // namespace vn

using namespace vn;

extern "C" VN_API int32_t _vn_open(int32_t unit, const char *file, int32_t file_len,
                                   const char *status, int32_t status_len,
                                   const char *access, int32_t access_len,
                                   const char *form, int32_t form_len,
                                   const int32_t *recl,
                                   const char *blank, int32_t blank_len,
                                   const char *carriage_control, int32_t carriage_control_len,
                                   const char *position, int32_t position_len,
                                   const char *pad, int32_t pad_len,
                                   const char *delim, int32_t delim_len,
                                   const char *action, int32_t action_len,
                                   const int32_t *blocksize) {
    const open_request rq{unit,
                          spec_of(file, file_len),
                          spec_of(status, status_len),
                          spec_of(access, access_len),
                          spec_of(form, form_len),
                          recl,
                          spec_of(blank, blank_len),
                          spec_of(carriage_control, carriage_control_len),
                          spec_of(position, position_len),
                          spec_of(pad, pad_len),
                          spec_of(delim, delim_len),
                          spec_of(action, action_len),
                          blocksize};
    return open_statement(stmt, rq);
}
