// OPEN's request (the specifiers of one call) and the steps of the statement
// that its files share: specifier rules and the connection set-up.
#pragma once
#include <cstdint>

#include "core/fcb.h"
#include "core/statement.h"
#include "files/hostfile.h"
#include "statements/open_keywords.h"

namespace vn {

// The list-directed line length of a formatted sequential unit without RECL=.
inline constexpr uint16_t default_line_length = 80;

// The arguments of one _vn_open call; absent specifiers are empty or null.
struct open_request {
    int32_t unit;
    spec_text file, status, access, form;
    const int32_t *recl;
    spec_text blank, carriage_control, position, pad, delim, action;
    const int32_t *blocksize;
};

// The properties FORM= and ACCESS= decide.
struct access_kind {
    uint8_t sequential, direct, transparent, formatted, unformatted;
};

// Specifier rules (open_specifiers.cpp). Each does nothing once a status is
// set and sets its own status for a value it does not accept.
void apply_form(statement &s, access_kind &k, spec_text form);
void apply_access(statement &s, access_kind &k, spec_text access, open_flags &flags);
void apply_status(statement &s, vn_fcb &f, spec_text status, open_flags &flags);
void apply_pad(statement &s, vn_fcb &f, spec_text pad);
void apply_delim(statement &s, vn_fcb &f, spec_text delim);
void apply_position(statement &s, vn_fcb &f, spec_text position, open_flags &flags);
void apply_action(statement &s, vn_fcb &f, spec_text action);
void apply_blank(statement &s, vn_fcb &f, spec_text blank);
void apply_carriage_control(statement &s, vn_fcb &f, spec_text carriage_control);
// RECL= as the list-directed line length of a formatted sequential unit.
void apply_line_length(statement &s, vn_fcb &f, const int32_t *recl);

// After the host open: sizes and allocates the selected unit's buffer and
// positions it as its access asks (open_setup.cpp).
void set_up_connection(statement &s, const open_request &rq, const open_flags &flags);

// The direct-access part of the set-up: header record and buffer
// (direct_header.cpp).
void set_up_direct(statement &s, const open_request &rq, const open_flags &flags);

} // namespace vn
