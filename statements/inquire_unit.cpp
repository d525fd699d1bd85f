// INQUIRE's answers for a unit: the connection's properties as the FCB
// holds them, or the answers for a unit that nothing is connected to.
#include <cstring>
#include <iterator>

#include "core/fcb.h"
#include "core/state.h"
#include "files/buffer.h"
#include "files/hostfile.h"
#include "statements/inquire_request.h"
#include "vunowiod/hostfile.h"

namespace vn {

namespace {

// Indexed by the numeric value of answer, so the texts must stand in the order of the enumerators:
// answer::zero is 8 and picks "ZERO".
constexpr const char *answer_texts[] = {
    "UNKNOWN", "UNDEFINED", "FORMATTED", "UNFORMATTED", "SEQUENTIAL", "DIRECT", "TRANSPARENT",
    "NULL",    "ZERO",      "YES",       "NO",          "REWIND",     "ASIS",   "APPEND",
    "READ",    "READWRITE", "WRITE",     "APOSTROPHE",  "QUOTE",      "NONE",
};
// This compares only the count, 20 texts against answer::none at 19, and works while none is the
// last enumerator. Two swapped texts would pass it.
static_assert(std::size(answer_texts) == size_t(answer::none) + 1);

// The rows of action_table are filled by position, in this member order.
struct action_answers {
    answer action, read, write, readwrite;
};

// By the read and write bits of `action`; 0 is a console unit's.
constexpr action_answers action_table[] = {
    {answer::undefined, answer::unknown, answer::unknown, answer::unknown},
    {answer::read, answer::yes, answer::no, answer::no},
    {answer::write, answer::no, answer::yes, answer::no},
    {answer::readwrite, answer::yes, answer::yes, answer::yes},
};

answer yes_no(bool b) { return b ? answer::yes : answer::no; }

answer position_answer(const vn_fcb &f) {
    // This test comes first because a direct unit answers UNDEFINED whatever its position bits
    // say. ASIS is therefore left for a nonzero position with neither the rewind nor the append
    // bit.
    if (f.position == 0 || (f.direct & direct_access)) return answer::undefined;
    if (f.position & position_rewind) return answer::rewind;
    if (f.position & position_append) return answer::append;
    return answer::asis;
}

answer delim_answer(const vn_fcb &f) {
    if (f.formatted & fmt_delim_apostrophe) return answer::apostrophe;
    if (f.formatted & fmt_delim_quote) return answer::quote;
    return answer::none;
}

void access_answers(const inquire_request &rq, const vn_fcb &f) {
    const bool direct = (f.direct & direct_access) != 0;
    // TRANSPARENT takes precedence here, while DIRECT= and SEQUENTIAL= look at the direct bit
    // alone: a transparent unit without that bit answers TRANSPARENT, NO and YES.
    store(rq.access, f.transparent ? answer::transparent : direct ? answer::direct : answer::sequential);
    store(rq.direct, yes_no(direct));
    store(rq.sequential, yes_no(!direct));
    // An unformatted sequential unit matches neither branch, and its RECL= variable keeps its old
    // value.
    if (direct) store(rq.recl, f.record_length);
    else if (f.formatted & fmt_formatted) store(rq.recl, f.line_length);
}

void form_answers(const inquire_request &rq, const vn_fcb &f) {
    // The field also carries the delimiter and padding bits, so it has to be masked; a plain
    // nonzero test could take those for the form.
    const bool formatted = (f.formatted & fmt_formatted) != 0;
    store(rq.form, formatted ? answer::formatted : answer::unformatted);
    store(rq.formatted, yes_no(formatted));
    store(rq.unformatted, yes_no(!formatted));
    store(rq.delim, formatted ? delim_answer(f) : answer::undefined);
    // NO needs a formatted unit with the no-pad bit; an unformatted one answers YES even if the
    // bit is set.
    store(rq.pad, yes_no(!formatted || !(f.formatted & fmt_pad_no)));
}

} // namespace

void store(text_answer to, answer a) {
    const char *text = answer_texts[size_t(a)];
    store_text(to, text, int32_t(std::strlen(text)));
}

void store_text(text_answer to, const char *text, int32_t len) {
    if (!to.addr || to.len <= 0) return;
    std::memset(to.addr, ' ', size_t(to.len));
    // No terminating null is written. YES becomes "YES  " in a variable of five characters and
    // "YE" in one of two.
    std::memcpy(to.addr, text, size_t(len < to.len ? len : to.len));
}

void connected_answers(statement &s, const inquire_request &rq, vn_fcb &f) {
    store(rq.exist, 1);
    store(rq.opened, 1);
    store(rq.number, f.device ? -1 : int32_t(f.unit));
    store(rq.blocksize, f.buffer_size);
    store(rq.position, position_answer(f));
    // The masked bits are the row number, so the table depends on action_read being 1 and
    // action_write 2. The mask drops other bits of the field, which would index past the four
    // rows.
    const action_answers &a = action_table[f.action & (action_read | action_write)];
    store(rq.action, a.action);
    store(rq.read, a.read);
    store(rq.write, a.write);
    store(rq.readwrite, a.readwrite);
    store(rq.named, f.unnamed == 1 ? 0 : 1);
    // Without a stored name the NAME= variable is left untouched, not blanked.
    if (f.name_length) store_text(rq.name, f.name, f.name_length);
    access_answers(rq, f);
    form_answers(rq, f);
    store(rq.blank, f.blank_zero == 1 ? answer::zero : answer::null);
    // Only a request for SIZE= causes the write-out, which is why f is not const here.
    if (rq.size) {
        // The size includes what the unit has written and still holds.
        write_out_keeping_position(s, &f);
        store(rq.size, int32_t(unit_file_size(&f)));
    }
    // One past record_number: 0 gives 1, and 4 gives 5.
    store(rq.nextrec, f.record_number + 1);
}

// Variables without a store here, such as those of NUMBER=, RECL= and NEXTREC=, keep what they
// held.
void unconnected_unit_answers(const inquire_request &rq) {
    store(rq.exist, 0);
    store(rq.opened, 0);
    store(rq.named, 0);
    for (text_answer t : {rq.sequential, rq.direct, rq.formatted, rq.unformatted}) store(t, answer::unknown);
    for (text_answer t : {rq.form, rq.position, rq.action, rq.access, rq.delim}) store(t, answer::undefined);
    store(rq.pad, answer::yes);
}

} // namespace vn
