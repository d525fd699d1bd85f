// INQUIRE: the statement's frame, by unit (with the console rule) or by
// file name.
#include <cstdint>

#include "core/fcb.h"
#include "core/state.h"
#include "core/status.h"
#include "core/units.h"
#include "files/buffer.h"
#include "files/record.h"
#include "statements/inquire_request.h"
#include "support/ctype.h"
#include "vunowiod/inquire.h"
#include "vunowiod/statement.h"

namespace vn {

namespace {

// A null address and a length of zero or less both become the one "not asked for" value, so the
// answer code can store into any specifier without checking it first; store_text returns early on
// it.
text_answer answer_of(char *addr, int32_t len) { return addr && len > 0 ? text_answer{addr, len} : text_answer{nullptr, 0}; }

// True for an empty text as well, but the caller below comes here only when FILE= was given, so
// with at least one character.
bool all_blank(spec_text t) {
    // The cast keeps bytes from 0x80 up from reaching is_space as negative numbers where char is
    // signed.
    for (int32_t i = 0; i < t.len; ++i)
        if (!is_space(uint8_t(t.addr[i]))) return false;
    return true;
}

void inquire_by_unit(statement &s, const inquire_request &rq) {
    // The unit pointer is tested before it is read, since a call with neither specifier also ends
    // up here.
    if (!rq.unit) return s.fail(st_bad_unit);
    vn_fcb *f = begin_unit_statement(s, *rq.unit, true);
    // The lookup returns null both on failure and for a unit that is not connected. The status
    // tells them apart, so it has to be tested before f is.
    if (!s.ok()) return;
    if (f) connected_answers(s, rq, *f);
    else unconnected_unit_answers(rq);
}

// A name of blanks only names no file: it is refused before the search,
// which would take it for the empty name of a connection without one.
void inquire_by_file(statement &s, inquire_request rq) {
    // The result of the check goes to fail() even when it reports success; the ok() test that
    // follows decides whether to go on.
    s.fail(check_for_io(s));
    if (!s.ok()) return;
    if (all_blank(rq.file)) return s.fail(st_blank_name);
    vn_chardesc name{const_cast<char *>(rq.file.addr), rq.file.len};  // only read
    vn_fcb *f = select_by_name(s, &name);
    // Address and length are both taken back from the descriptor, because skipping blanks moves
    // the start: two blanks before DATA turn length 6 into 4. rq is a copy, so the entry point's
    // request keeps the name as passed.
    rq.file = {name.addr, name.len};  // without its leading blanks
    if (f) connected_answers(s, rq, *f);
    else unconnected_file_answers(s, rq);
}

} // namespace

} // namespace vn

using namespace vn;

extern "C" VN_API int32_t _vn_inquire(const int32_t *unit, const char *file, int32_t file_len, int32_t *number,
                                      char *access, int32_t access_len, char *form, int32_t form_len,
                                      int32_t *recl, char *blank, int32_t blank_len, int32_t *named,
                                      int32_t *opened, char *name, int32_t name_len, char *sequential,
                                      int32_t sequential_len, char *direct, int32_t direct_len,
                                      char *formatted, int32_t formatted_len, char *unformatted,
                                      int32_t unformatted_len, char *read, int32_t read_len, char *write,
                                      int32_t write_len, char *readwrite, int32_t readwrite_len,
                                      int32_t *nextrec, int32_t *exist, int32_t *size, char *position,
                                      int32_t position_len, char *pad, int32_t pad_len, char *delim,
                                      int32_t delim_len, char *action, int32_t action_len, int32_t *blocksize) {
    // The initializers are matched by position to the members of inquire_request. Many neighbours
    // have the same type, so two in the wrong order would still compile and send answers to the
    // wrong variables.
    const inquire_request rq{unit,
                             spec_of(file, file_len),
                             number,
                             answer_of(access, access_len),
                             answer_of(form, form_len),
                             recl,
                             answer_of(blank, blank_len),
                             named,
                             opened,
                             answer_of(name, name_len),
                             answer_of(sequential, sequential_len),
                             answer_of(direct, direct_len),
                             answer_of(formatted, formatted_len),
                             answer_of(unformatted, unformatted_len),
                             answer_of(read, read_len),
                             answer_of(write, write_len),
                             answer_of(readwrite, readwrite_len),
                             nextrec,
                             exist,
                             size,
                             answer_of(position, position_len),
                             answer_of(pad, pad_len),
                             answer_of(delim, delim_len),
                             answer_of(action, action_len),
                             blocksize};
    statement &s = stmt;
    // FILE= wins when both specifiers are present. One of length 0 counts as absent, which leads
    // to the unit path.
    if (rq.file.given()) inquire_by_file(s, rq);
    else inquire_by_unit(s, rq);
    // Both paths return early on failure without cleaning up, so the release stands here, where
    // each of them passes.
    release_fcb(s);
    return s.status;
}
