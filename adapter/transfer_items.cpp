// The items of a READ or WRITE: each type and kind to this runtime's
// transfer call, arrays passed in one call (a section through a contiguous
// copy); the items of an INQUIRE(IOLENGTH=) counted in bytes.
#include <vector>

#include "adapter/array_walk.h"
#include "adapter/outcome.h"
#include "adapter/statement.h"
#include "vunowiod/format.h"
#include "vunowiod/read.h"
#include "vunowiod/unformatted.h"

namespace vg {

namespace {

using write_call = int32_t (*)(const void *, uint32_t);
using read_call = int32_t (*)(void *, uint32_t);

// The transfer calls of each type and kind this runtime has editors for.
struct editor {
    int8_t type;
    // For a complex type this is the kind of one part, so COMPLEX(KIND=4) finds the row with
    // _vn_otcmx8, though each element takes 8 bytes.
    int32_t kind;
    write_call write;
    read_call read;
};

// CHARACTER has no row because transfer calls _vn_otchr and _vn_inchr directly, which also take a
// length. A kind without a row, such as LOGICAL(KIND=2) or REAL(KIND=10), ends in refuse_kind when
// its item is formatted.
const editor editors[] = {
    {type_integer, 1, _vn_otint1, _vn_inint1},  {type_integer, 2, _vn_otint2, _vn_inint2},
    {type_integer, 4, _vn_otint4, _vn_inint4},  {type_integer, 8, _vn_otint8, _vn_inint8},
    {type_real, 4, _vn_otrel4, _vn_inrel4},     {type_real, 8, _vn_otrel8, _vn_inrel8},
    {type_complex, 4, _vn_otcmx8, _vn_incmx8},  {type_complex, 8, _vn_otcmx16, _vn_incmx16},
    {type_logical, 1, _vn_otlog1, _vn_inlog1},  {type_logical, 4, _vn_otlog4, _vn_inlog4},
};

const editor &editor_for(const transfer_block &b, int8_t type, int32_t kind) {
    for (const editor &e : editors)
        if (e.type == type && e.kind == kind) return e;
    // Does not return, so the function needs no value for a failed search.
    refuse_kind(b.common, "an item", type, kind);
}

// The storage bytes of one element: a complex value is two reals, and
// kind 10 reals are stored in 16 bytes.
constexpr int32_t extended_kind = 10;
constexpr int32_t extended_storage = 16;

// REAL(KIND=10) gives 16, COMPLEX(KIND=10) gives 32, and five characters of kind 4 give 20. The
// length counts characters, not bytes, and other types ignore it.
uint64_t element_bytes(int8_t type, int32_t kind, int64_t length) {
    if (type == type_character) return static_cast<uint64_t>(length) * static_cast<uint64_t>(kind);
    uint64_t bytes = static_cast<uint64_t>(kind == extended_kind ? extended_storage : kind);
    return type == type_complex ? 2 * bytes : bytes;
}

// An unformatted item: its count elements' bytes, in one call.
void transfer_bytes(transfer_block *b, int8_t type, int32_t kind, void *first, uint32_t count, int64_t length,
                    bool reading) {
    transfer_statement &s = current();
    // Computed in 64 bits so that the check sees the full size before it is narrowed: 2^28
    // COMPLEX(KIND=8) elements make 16 * 2^28 = 2^32 bytes, one more than the call can take.
    uint64_t n = element_bytes(type, kind, length) * count;
    if (n > UINT32_MAX) not_supported(b->common, "an unformatted item of 2^32 bytes");
    auto bytes = static_cast<uint32_t>(n);
    // The call is made even after an earlier item has failed; note then keeps the earlier status.
    note(s, reading ? _vn_nchin(first, bytes) : _vn_nchot(first, bytes));
}

// One call for count elements of the item at first; length is the
// character length (character items) and is otherwise unused.
void transfer(transfer_block *b, int8_t type, int32_t kind, void *first, uint32_t count, int64_t length,
              bool reading) {
    transfer_statement &s = current();
    // Counting comes before the kind checks, so an item without an editor can still be measured: a
    // REAL(KIND=10) adds 16.
    if (b == s.block && s.measuring) {
        s.length += static_cast<int64_t>(element_bytes(type, kind, length) * count);
        return;
    }
    // Raw bytes need no editor, so this must stay ahead of the refusals below, which would
    // otherwise stop kind 10 reals and wide characters here too.
    if (b == s.block && s.started && s.unformatted) return transfer_bytes(b, type, kind, first, count, length, reading);
    if (type == type_character && kind != 1) refuse_kind(b->common, "an item", type, kind);
    if (type == type_character && length > UINT32_MAX) not_supported(b->common, "a character item of 2^32 characters");
    // The lookup runs before the test for a started statement, so an unsupported kind ends the
    // process even when the item would have been dropped.
    const editor *e = type == type_character ? nullptr : &editor_for(*b, type, kind);
    // Items are dropped when start failed before its start call, for example on a bad format, or
    // when b belongs to a statement begun inside another's I/O list. The end entry then reports
    // the status.
    if (b != s.block || !s.started) return;
    auto len = static_cast<uint32_t>(length);
    if (e) note(s, reading ? e->read(first, count) : e->write(first, count));
    else note(s, reading ? _vn_inchr(static_cast<char *>(first), len, count)
                         : _vn_otchr(static_cast<const char *>(first), len, count));
}

void transfer_array(transfer_block *b, array_descriptor *d, int32_t kind, int64_t charlen, bool reading) {
    int64_t n = element_count(*d);
    if (n > UINT32_MAX) not_supported(b->common, "an array of 2^32 elements in one item");
    auto count = static_cast<uint32_t>(n);
    // An empty array makes no transfer call, and its kind is not checked.
    if (n == 0) return;
    // Contiguous elements are read or written in the program's own storage, without a copy.
    if (is_contiguous(*d)) {
        transfer(b, d->type, kind, d->data, count, charlen, reading);
        return;
    }
    // A section: gathered first either way, so that a READ that stops
    // early scatters back the elements it did not reach unchanged.
    std::vector<char> run(static_cast<size_t>(n * d->elem_len));
    // For five REAL(KIND=4) elements taken with stride 2, run holds 20 bytes with no gaps, which
    // transfer can pass as one item with count 5.
    copy_section(*d, run.data(), copy_direction::gather);
    transfer(b, d->type, kind, run.data(), count, charlen, reading);
    // Runs whatever status the READ got. If transfer dropped the item, the gathered values go back
    // as they were.
    if (reading) copy_section(*d, run.data(), copy_direction::scatter);
}

} // namespace

} // namespace vg

using namespace vg;

extern "C" {

// The scalar entries pass count 1, and length 0 where the type is not character; the last argument
// is true for a READ.
void _gfortran_transfer_integer(transfer_block *b, void *p, int kind) { transfer(b, type_integer, kind, p, 1, 0, true); }
void _gfortran_transfer_integer_write(transfer_block *b, void *p, int kind) {
    transfer(b, type_integer, kind, p, 1, 0, false);
}
void _gfortran_transfer_real(transfer_block *b, void *p, int kind) { transfer(b, type_real, kind, p, 1, 0, true); }
void _gfortran_transfer_real_write(transfer_block *b, void *p, int kind) { transfer(b, type_real, kind, p, 1, 0, false); }
// Kinds 10 and 16 have no editor, so such an item passes only as unformatted bytes or when
// measured, at 16 bytes each.
void _gfortran_transfer_real128(transfer_block *b, void *p, int kind) { transfer(b, type_real, kind, p, 1, 0, true); }
void _gfortran_transfer_real128_write(transfer_block *b, void *p, int kind) {
    transfer(b, type_real, kind, p, 1, 0, false);
}
void _gfortran_transfer_complex(transfer_block *b, void *p, int kind) { transfer(b, type_complex, kind, p, 1, 0, true); }
void _gfortran_transfer_complex_write(transfer_block *b, void *p, int kind) {
    transfer(b, type_complex, kind, p, 1, 0, false);
}
void _gfortran_transfer_complex128(transfer_block *b, void *p, int kind) {
    transfer(b, type_complex, kind, p, 1, 0, true);
}
void _gfortran_transfer_complex128_write(transfer_block *b, void *p, int kind) {
    transfer(b, type_complex, kind, p, 1, 0, false);
}
void _gfortran_transfer_logical(transfer_block *b, void *p, int kind) { transfer(b, type_logical, kind, p, 1, 0, true); }
void _gfortran_transfer_logical_write(transfer_block *b, void *p, int kind) {
    transfer(b, type_logical, kind, p, 1, 0, false);
}
// One element of len characters, not len elements of one character.
void _gfortran_transfer_character(transfer_block *b, void *p, size_t len) {
    transfer(b, type_character, 1, p, 1, static_cast<int64_t>(len), true);
}
void _gfortran_transfer_character_write(transfer_block *b, void *p, size_t len) {
    transfer(b, type_character, 1, p, 1, static_cast<int64_t>(len), false);
}
// With kind 4, a formatted item is refused in transfer, while an unformatted one moves len * 4
// bytes.
void _gfortran_transfer_character_wide(transfer_block *b, void *p, size_t len, int kind) {
    transfer(b, type_character, kind, p, 1, static_cast<int64_t>(len), true);
}
void _gfortran_transfer_character_wide_write(transfer_block *b, void *p, size_t len, int kind) {
    transfer(b, type_character, kind, p, 1, static_cast<int64_t>(len), false);
}
// The element type comes from the descriptor, so this entry serves arrays of every type; charlen
// matters only for character ones.
void _gfortran_transfer_array(transfer_block *b, array_descriptor *d, int kind, size_t charlen) {
    transfer_array(b, d, kind, static_cast<int64_t>(charlen), true);
}
void _gfortran_transfer_array_write(transfer_block *b, array_descriptor *d, int kind, size_t charlen) {
    transfer_array(b, d, kind, static_cast<int64_t>(charlen), false);
}
// Ends the process whichever statement b belongs to, even one that only measures.
void _gfortran_transfer_derived(transfer_block *b, void *, void *) { not_supported(b->common, "a derived-type item with defined I/O"); }

} // extern "C"
