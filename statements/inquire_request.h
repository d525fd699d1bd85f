// INQUIRE's request (the specifiers of one call, with the variables that
// receive the answers) and the answers its files share.
#pragma once
#include <cstdint>

#include "core/fcb.h"
#include "core/statement.h"
#include "statements/open_keywords.h"

namespace vn {

// A character variable for a text answer; length 0: not asked for.
struct text_answer {
    char *addr;
    int32_t len;
};

// The arguments of one _vn_inquire call; numeric and logical answers go
// to 32-bit variables, null when not asked for.
struct inquire_request {
    const int32_t *unit;
    spec_text file;
    int32_t *number;
    text_answer access, form;
    int32_t *recl;
    text_answer blank;
    int32_t *named, *opened;
    text_answer name, sequential, direct, formatted, unformatted, read, write, readwrite;
    int32_t *nextrec, *exist, *size;
    text_answer position, pad, delim, action;
    int32_t *blocksize;
};

// The answer texts.
enum class answer : uint8_t {
    unknown, undefined, formatted, unformatted, sequential, direct, transparent, null, zero, yes, no,
    rewind, asis, append, read, readwrite, write, apostrophe, quote, none,
};

// The variable blank-filled, then as much of the text as fits.
void store(text_answer to, answer a);
void store_text(text_answer to, const char *text, int32_t len);
inline void store(int32_t *to, int32_t value) {
    if (to) *to = value;
}

// The answers for a connected unit (inquire_unit.cpp).
void connected_answers(statement &s, const inquire_request &rq, vn_fcb &f);
// The answers for a unit number that nothing is connected to.
void unconnected_unit_answers(const inquire_request &rq);
// The answers for a file name that no unit is connected to: the file is
// opened for a look at its first bytes (inquire_file.cpp).
void unconnected_file_answers(statement &s, const inquire_request &rq);

} // namespace vn
