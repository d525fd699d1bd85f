// OPEN and CLOSE over this runtime's one-call OPEN and CLOSE.
#include <cctype>
#include <climits>
#include <string_view>

#include "adapter/outcome.h"
#include "vunowiod/connect.h"

namespace vg {

namespace {

// OPEN specifiers this runtime does not have.
constexpr refused_specifier refused_specifiers[] = {
    {open_convert, "CONVERT="},   {open_decimal, "DECIMAL="}, {open_encoding, "ENCODING="},
    {open_round, "ROUND="},       {open_sign, "SIGN="},       {open_asynchronous, "ASYNCHRONOUS="},
    {open_newunit, "NEWUNIT="},
};

// A specifier's text, or none (length 0) when the flag is not set.
struct text {
    const char *address = nullptr;
    int32_t length = 0;
};

// The address and length count only under their flag; without it, a null address and length 0
// stand for the absent specifier in the runtime call.
text given(uint32_t flags, uint32_t flag, const char *address, int64_t length) {
    if (!(flags & flag)) return {};
    return {address, static_cast<int32_t>(length)};
}

// Case and trailing blanks are ignored, so "Stream  " matches; a leading blank or an absent
// ACCESS= does not.
bool names_stream(text access) {
    constexpr std::string_view stream = "STREAM";
    std::string_view v(access.address ? access.address : "", static_cast<size_t>(access.length));
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    // Equal sizes keep stream[i] in the loop below within its six characters.
    if (v.size() != stream.size()) return false;
    // The cast to unsigned char is needed because std::toupper is undefined for most negative
    // values.
    for (size_t i = 0; i < v.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(v[i])) != stream[i]) return false;
    return true;
}

} // namespace

} // namespace vg

using namespace vg;

extern "C" {

// Gathers the block's specifiers into one _vn_open call and hands its status to finish_statement.
// The checks for unsupported specifiers and values come before that call.
void _gfortran_st_open(open_block *b) {
    uint32_t f = b->common.flags;
    refuse_specifiers(b->common, f, refused_specifiers);
    text file = given(f, open_file, b->file, b->file_len);
    text status = given(f, open_status, b->status, b->status_len);
    text access = given(f, open_access, b->access, b->access_len);
    // ACCESS= itself is supported, so the table of refused flags cannot catch this case; the value
    // has to be examined.
    if (names_stream(access)) not_supported(b->common, "ACCESS='STREAM'");
    text form = given(f, open_form, b->form, b->form_len);
    text blank = given(f, open_blank, b->blank, b->blank_len);
    text position = given(f, open_position, b->position, b->position_len);
    text pad = given(f, open_pad, b->pad, b->pad_len);
    text delim = given(f, open_delim, b->delim, b->delim_len);
    text action = given(f, open_action, b->action, b->action_len);
    // RECL= arrives in 64 bits but goes on in 32: 2147483647 passes, while 2147483648 would turn
    // negative in the conversion below.
    if ((f & open_recl) && (b->recl_in < 0 || b->recl_in > INT32_MAX)) not_supported(b->common, "a RECL= beyond 32 bits");
    // Used only under open_recl; otherwise the call gets a null pointer in its place.
    int32_t recl = static_cast<int32_t>(b->recl_in);
    // Each text goes as address, then length, although the block stores some pairs the other way
    // round, such as access_len before access.
    int32_t status_code = _vn_open(b->common.unit, file.address, file.length, status.address, status.length,
                                   access.address, access.length, form.address, form.length,
                                   (f & open_recl) ? &recl : nullptr, blank.address, blank.length, nullptr, 0,
                                   position.address, position.length, pad.address, pad.length, delim.address,
                                   delim.length, action.address, action.length, nullptr);
    finish_statement(b->common, status_code);
}

// STATUS= is the one specifier this block adds to the common part, so there is no table of refused
// flags here.
void _gfortran_st_close(close_block *b) {
    text status = given(b->common.flags, close_status, b->status, b->status_len);
    finish_statement(b->common, _vn_close(b->common.unit, status.address, status.length));
}

} // extern "C"
