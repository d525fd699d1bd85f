// The text of a report from the message file: the message with its
// references, the file, unit and record in error, and the source line.
#include <charconv>
#include <cstring>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "errors/report_text.h"

namespace vn {

namespace {

namespace mf = msgfile;


void compose_number(line_composer &c, int64_t v) {
    decimal_text d = decimal_of(v);
    compose_plain(c, d.text, d.length);
}

// The references of the record read last ("9.4.1"), between their fragments.
void compose_references(line_composer &c, const message_file &m) {
    const uint8_t *refs = m.record + mf::references_at;
    // A record without references gets neither the leading fragment nor the one chosen by the
    // selector.
    if (refs[0] == 0) return;
    compose_text(c, m.fragments[mf::frag_references]);
    // Stops at a zero byte or after four numbers: bytes 9, 4, 1, 0 give "9.4.1".
    for (uint32_t i = 0; i < mf::reference_count && refs[i]; ++i) {
        if (i) compose_plain(c, ".", 1);
        compose_number(c, refs[i]);
    }
    switch (m.record[mf::selector_at]) {
    case 0: compose_text(c, m.fragments[mf::frag_after_refs_0]); break;
    case 1: compose_text(c, m.fragments[mf::frag_after_refs_1]); break;
    default: break;
    }
}

// ", FILE=name, UNIT=n" and " RECORD=r, POSITION=p" of the unit in error.
void compose_unit(line_composer &c, const message_file &m, int32_t code) {
    const vn_fcb *f = io.error_fcb;
    // The record part below depends on this test too: a code that names a record but no file adds
    // nothing.
    if (!(code & status_names_file) || !f) return;
    compose_plain(c, ",", 1);
    compose_text(c, " FILE=");
    compose_plain(c, f->name, f->name_length);
    if (f->unit != unit_internal) {
        compose_text(c, ", UNIT=");
        // Both console units show as an asterisk; a detached FCB shows the number in its
        // line_length instead of its unit.
        if (f->unit == unit_console_in || f->unit == unit_console_out) compose_plain(c, "*", 1);
        else compose_number(c, f->unit == unit_detached ? f->line_length : f->unit);
    }
    if (code & status_names_record) {
        compose_text(c, " RECORD=");
        compose_number(c, f->record_number);
        compose_text(c, m.fragments[mf::frag_position]);
        compose_number(c, io.error_pos);
    }
}

} // namespace

// The longest value, -9223372036854775808, takes 20 characters, so the 24-byte buffer always
// suffices. The text has no NUL; users must go by length.
decimal_text decimal_of(int64_t v) {
    decimal_text d;
    d.length = uint32_t(std::to_chars(d.text, d.text + sizeof d.text, v).ptr - d.text);
    return d;
}

bool compose_report(line_composer &c, const message_file &m, int32_t code) {
    // The text points into m.record, and the references come from the same record, so no other
    // record may be read until both are composed.
    record_text t = message_text(m);
    if (!compose(c, m, t.text, t.length)) return false;
    compose_references(c, m);
    compose_unit(c, m, code);
    compose_flush(c);
    const error_location &at = process.error_at;
    if (at.line != 0) {
        compose_text(c, report_line_end);
        compose_text(c, m.fragments[mf::frag_line]);
        compose_number(c, at.line);
        compose_text(c, m.fragments[mf::frag_line_of]);
        if (at.file) compose_text(c, at.file);
    }
    // With tracebacks on, the closing period and line end are left to compose_traceback, which
    // adds them after the last routine.
    if (!options.traceback) compose_text(c, report_line_end);
    compose_flush(c);
    return true;
}

} // namespace vn
