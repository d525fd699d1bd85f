// OPEN's specifier rules: what each keyword of FORM=, ACCESS=, STATUS=,
// PAD=, DELIM=, POSITION=, ACTION=, BLANK=, CARRIAGECONTROL= and RECL=
// (as a line length) does to a connection, and which values are refused.
#include <cstdint>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "files/hostfile.h"
#include "statements/open_request.h"

namespace vn {

namespace {

constexpr int32_t max_line_length = UINT16_MAX;

void set_sequential(access_kind &k) {
    k.sequential = 1;
    if (!k.unformatted) k.formatted |= fmt_formatted;
}

void set_direct(access_kind &k) {
    k.direct = direct_access | (options.headerless_direct ? direct_headerless : 0);
}

// One item of ACTION=: access bits add up; a later sharing code replaces an
// earlier one, since a connection has only one.
void apply_action_item(statement &s, vn_fcb &f, spec_text item) {
    const auto *kw = find_keyword(action_keywords, item);
    if (!kw) {
        s.fail(st_bad_action);
        return;
    }
    if (kw->value & action_share_mask)
        f.action = uint8_t((f.action & ~action_share_mask) | kw->value);
    else
        f.action |= kw->value;
}

} // namespace

// The rules write `formatted` bit 0 by OR, so that a reconnect's PAD= and
// DELIM= bits are never cleared by them.
void apply_form(statement &s, access_kind &k, spec_text form) {
    if (!s.ok() || !form.given()) return;
    const auto *kw = find_keyword(form_keywords, form);
    if (!kw) {
        s.fail(st_bad_form);
    } else if (kw->value == form_kw::formatted) {
        if (k.unformatted) s.fail(st_form_access_conflict);
        else k.formatted |= fmt_formatted;
    } else {
        if (k.formatted) s.fail(st_form_access_conflict);
        else k.unformatted = unformatted_prefixed;
    }
}

void apply_access(statement &s, access_kind &k, spec_text access, open_flags &flags) {
    if (!s.ok()) return;
    if (!access.given()) {
        if (!k.direct) set_sequential(k);
        return;
    }
    const auto *kw = find_keyword(access_keywords, access);
    if (!kw) {
        s.fail(st_bad_access);
        return;
    }
    switch (kw->value) {
    case access_kw::sequential:
    case access_kw::append:
        if (k.direct) {
            s.fail(st_form_access_conflict);
            return;
        }
        set_sequential(k);
        if (kw->value == access_kw::append) flags.append = 1;
        return;
    case access_kw::direct:
        if (k.sequential) {
            s.fail(st_form_access_conflict);
            return;
        }
        set_direct(k);
        if (!k.formatted && !k.unformatted) k.unformatted = unformatted_default;
        return;
    case access_kw::transparent:
        if (k.sequential) {
            s.fail(st_form_access_conflict);
            return;
        }
        set_direct(k);
        k.transparent = 1;
        k.formatted = 0;
        k.unformatted = 0;
        return;
    }
}

void apply_status(statement &s, vn_fcb &f, spec_text status, open_flags &flags) {
    if (!s.ok()) return;
    if (!status.given()) {
        flags.unknown = 1;
        return;
    }
    const auto *kw = find_keyword(status_keywords, status);
    if (!kw) {
        s.fail(st_bad_open_status);
        return;
    }
    switch (kw->value) {
    case status_kw::old_file: flags.old_file = 1; break;
    case status_kw::new_file: flags.new_file = 1; break;
    case status_kw::unknown: flags.unknown = 1; break;
    case status_kw::third_party: flags.third_party = 1; break;
    case status_kw::scratch:
        flags.scratch = 1;
        f.scratch = 1;
        break;
    case status_kw::replace:
        flags.replace = 1;
        // The file is created anew by the open that follows; a file that
        // cannot be deleted is simply opened.
        if (f.name_length) delete_unit_file(&f);
        break;
    }
}

void apply_pad(statement &s, vn_fcb &f, spec_text pad) {
    if (!s.ok() || !pad.given()) return;
    const auto *kw = f.unformatted ? nullptr : find_keyword(pad_keywords, pad);
    if (!kw) {
        s.fail(st_bad_pad);
        return;
    }
    f.formatted = uint8_t((f.formatted & ~fmt_pad_no) | kw->value);
}

void apply_delim(statement &s, vn_fcb &f, spec_text delim) {
    if (!s.ok() || !delim.given()) return;
    f.formatted &= uint8_t(~(fmt_delim_apostrophe | fmt_delim_quote));
    const auto *kw = f.unformatted ? nullptr : find_keyword(delim_keywords, delim);
    if (!kw) {
        s.fail(st_bad_delim);
        return;
    }
    f.formatted |= kw->value;
}

void apply_position(statement &s, vn_fcb &f, spec_text position, open_flags &flags) {
    if (!s.ok()) return;
    if (!position.given()) {
        f.position = position_set | position_unspecified;
        return;
    }
    f.position = position_set;
    const auto *kw = find_keyword(position_keywords, position);
    if (!kw) {
        s.fail(st_bad_position);
        return;
    }
    f.position |= kw->value;
    if (kw->value == position_append) flags.append = 1;
}

// Items are separated by commas, each comma with the blanks after it; an
// item is never empty, so a leading comma belongs to the item it starts.
void apply_action(statement &s, vn_fcb &f, spec_text action) {
    if (!s.ok()) return;
    int32_t i = 0;
    while (i < action.len) {
        int32_t end = i + 1;
        while (end < action.len && action.addr[end] != ',') ++end;
        apply_action_item(s, f, {action.addr + i, end - i});
        i = end;
        if (i < action.len) ++i;
        while (i < action.len && action.addr[i] == ' ') ++i;
    }
    if (!(f.action & (action_read | action_write))) f.action |= action_read | action_write;
}

void apply_blank(statement &s, vn_fcb &f, spec_text blank) {
    if (!s.ok() || !blank.given()) return;
    const auto *kw = f.unformatted ? nullptr : find_keyword(blank_keywords, blank);
    if (!kw) {
        s.fail(st_bad_blank);
        return;
    }
    f.blank_zero = kw->value;
}

void apply_carriage_control(statement &s, vn_fcb &f, spec_text carriage_control) {
    if (!s.ok() || !carriage_control.given()) return;
    const auto *kw = f.unformatted ? nullptr : find_keyword(carriage_control_keywords, carriage_control);
    if (!kw) {
        s.fail(st_bad_carriage_control);
        return;
    }
    f.carriage_control = kw->value;
}

// A line length of 0 would leave list-directed output no room for a single
// item, and the low 16 bits of a larger RECL= a width nobody asked for: RECL=
// must be positive, and is held to the 16 bits the FCB has.
void apply_line_length(statement &s, vn_fcb &f, const int32_t *recl) {
    if (!s.ok() || !recl) return;
    if (*recl <= 0) {
        s.fail(st_bad_recl);
        return;
    }
    f.line_length = uint16_t(*recl < max_line_length ? *recl : max_line_length);
}

} // namespace vn
