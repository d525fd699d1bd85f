// INQUIRE(IOLENGTH=): the bytes that an unformatted WRITE of the item list
// puts in its record, the unit of RECL= of an unformatted direct file. The
// items arrive through the transfer calls (adapter/transfer_items.cpp),
// which count them instead of transferring them.
#include "adapter/outcome.h"
#include "adapter/statement.h"

using namespace vg;

extern "C" {

void _gfortran_st_iolength(transfer_block *b) {
    transfer_statement &s = current();
    // Inside another statement's I/O list: the end call reports it.
    if (s.block) return;
    s = transfer_statement{};
    s.block = b;
    s.measuring = true;
}

void _gfortran_st_iolength_done(transfer_block *b) {
    transfer_statement &s = current();
    if (b != s.block) return finish_statement(b->common, status_in_progress);
    *b->iolength = s.length;
    s = transfer_statement{};
}

} // extern "C"
