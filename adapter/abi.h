// The compiler's run-time interface as its generated code uses it on
// x86-64: the parameter block of each kind of statement, the bits of its
// flags word, and the array descriptor. Found by compiling small programs
// (-fdump-tree-original for the fields and flags each statement sets, -S
// for their offsets); tests/fortran/layout checks every field the adapter
// reads.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vg {

// The part every statement's block opens with.
struct common_block {
    uint32_t flags;
    int32_t unit;
    const char *filename;
    int32_t line;
    int64_t iomsg_len;
    char *iomsg;
    int32_t *iostat;
};

// Bits of common_block::flags shared by all statements. The low two bits
// are the outcome that the compiled code branches on after the statement.
inline constexpr uint32_t flag_outcome = 3;
inline constexpr uint32_t flag_err = 1u << 2;
inline constexpr uint32_t flag_end = 1u << 3;
inline constexpr uint32_t flag_eor = 1u << 4;
inline constexpr uint32_t flag_iostat = 1u << 5;
inline constexpr uint32_t flag_iomsg = 1u << 6;

// The values of flag_outcome that send the program to ERR=, END= and EOR=.
inline constexpr uint32_t outcome_err = 1;
inline constexpr uint32_t outcome_end = 2;
inline constexpr uint32_t outcome_eor = 3;

// READ and WRITE (and PRINT).
struct transfer_block {
    common_block common;
    int64_t rec;
    int64_t *size;
    int64_t *iolength;
    void *internal_unit_desc;
    const char *format;
    int64_t format_len;
    int64_t advance_len;
    const char *advance;
    char *internal_unit;
    int64_t internal_unit_len;
    int64_t namelist_name_len;
    const char *namelist_name;
    int32_t *id;
    int64_t pos;
    const char *asynchronous;
    int64_t asynchronous_len;
    int64_t blank_len;
    const char *blank;
    const char *decimal;
    int64_t decimal_len;
    int64_t delim_len;
    const char *delim;
    const char *pad;
    int64_t pad_len;
    int64_t round_len;
    const char *round;
    const char *sign;
    int64_t sign_len;
};

inline constexpr uint32_t dt_list_format = 1u << 7;
inline constexpr uint32_t dt_namelist_read = 1u << 8;
inline constexpr uint32_t dt_rec = 1u << 9;
inline constexpr uint32_t dt_size = 1u << 10;
inline constexpr uint32_t dt_iolength = 1u << 11;
inline constexpr uint32_t dt_format = 1u << 12;
inline constexpr uint32_t dt_advance = 1u << 13;
inline constexpr uint32_t dt_internal_unit = 1u << 14;
inline constexpr uint32_t dt_namelist_name = 1u << 15;
inline constexpr uint32_t dt_id = 1u << 16;
inline constexpr uint32_t dt_pos = 1u << 17;
inline constexpr uint32_t dt_asynchronous = 1u << 18;
inline constexpr uint32_t dt_blank = 1u << 19;
inline constexpr uint32_t dt_decimal = 1u << 20;
inline constexpr uint32_t dt_delim = 1u << 21;
inline constexpr uint32_t dt_pad = 1u << 22;
inline constexpr uint32_t dt_round = 1u << 23;
inline constexpr uint32_t dt_sign = 1u << 24;

// OPEN.
struct open_block {
    common_block common;
    int64_t recl_in;
    int64_t file_len;
    const char *file;
    const char *status;
    int64_t status_len;
    int64_t access_len;
    const char *access;
    const char *form;
    int64_t form_len;
    int64_t blank_len;
    const char *blank;
    const char *position;
    int64_t position_len;
    int64_t action_len;
    const char *action;
    const char *delim;
    int64_t delim_len;
    int64_t pad_len;
    const char *pad;
    const char *convert;
    int64_t convert_len;
    int64_t decimal_len;
    const char *decimal;
    const char *encoding;
    int64_t encoding_len;
    int64_t round_len;
    const char *round;
    const char *sign;
    int64_t sign_len;
    int64_t asynchronous_len;
    const char *asynchronous;
    int32_t *newunit;
};

inline constexpr uint32_t open_recl = 1u << 7;
inline constexpr uint32_t open_file = 1u << 8;
inline constexpr uint32_t open_status = 1u << 9;
inline constexpr uint32_t open_access = 1u << 10;
inline constexpr uint32_t open_form = 1u << 11;
inline constexpr uint32_t open_blank = 1u << 12;
inline constexpr uint32_t open_position = 1u << 13;
inline constexpr uint32_t open_action = 1u << 14;
inline constexpr uint32_t open_delim = 1u << 15;
inline constexpr uint32_t open_pad = 1u << 16;
inline constexpr uint32_t open_convert = 1u << 17;
inline constexpr uint32_t open_decimal = 1u << 18;
inline constexpr uint32_t open_encoding = 1u << 19;
inline constexpr uint32_t open_round = 1u << 20;
inline constexpr uint32_t open_sign = 1u << 21;
inline constexpr uint32_t open_asynchronous = 1u << 22;
inline constexpr uint32_t open_newunit = 1u << 23;
    // Set on every OPEN (its field is always written); not a specifier.
inline constexpr uint32_t open_readonly = 1u << 24;

// CLOSE.
struct close_block {
    common_block common;
    const char *status;
    int64_t status_len;
};

inline constexpr uint32_t close_status = 1u << 7;

// REWIND, BACKSPACE, ENDFILE and FLUSH take the common part alone.

// An array descriptor: element (j1, j2, ...) counted from 0 in each
// dimension lies at data + (j1 * stride1 + j2 * stride2 + ...) * span.
struct dimension {
    int64_t stride;
    int64_t lbound;
    int64_t ubound;
};

struct array_descriptor {
    char *data;
    int64_t offset;
    int64_t elem_len;
    int32_t version;
    int8_t rank;
    int8_t type;
    int16_t attribute;
    int64_t span;
    dimension dim[15];
};

// array_descriptor::type
inline constexpr int8_t type_integer = 1;
inline constexpr int8_t type_logical = 2;
inline constexpr int8_t type_real = 3;
inline constexpr int8_t type_complex = 4;
inline constexpr int8_t type_character = 6;

// The offsets the compiled code writes (see the file comment).
static_assert(offsetof(common_block, unit) == 4 && offsetof(common_block, filename) == 8 &&
              offsetof(common_block, line) == 16 && offsetof(common_block, iomsg_len) == 24 &&
              offsetof(common_block, iomsg) == 32 && offsetof(common_block, iostat) == 40);
static_assert(offsetof(transfer_block, rec) == 48 && offsetof(transfer_block, format) == 80 &&
              offsetof(transfer_block, advance) == 104 && offsetof(transfer_block, internal_unit) == 112 &&
              offsetof(transfer_block, namelist_name) == 136 && offsetof(transfer_block, sign_len) == 264);
static_assert(offsetof(open_block, recl_in) == 48 && offsetof(open_block, file) == 64 &&
              offsetof(open_block, action) == 160 && offsetof(open_block, newunit) == 296);
static_assert(offsetof(close_block, status) == 48 && offsetof(close_block, status_len) == 56);
static_assert(offsetof(array_descriptor, elem_len) == 16 && offsetof(array_descriptor, rank) == 28 &&
              offsetof(array_descriptor, type) == 29 && offsetof(array_descriptor, span) == 32 &&
              offsetof(array_descriptor, dim) == 40 && sizeof(dimension) == 24);

} // namespace vg
