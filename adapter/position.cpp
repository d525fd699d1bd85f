// FLUSH, REWIND, BACKSPACE and ENDFILE, and WAIT, which the adapter does
// not carry out.
#include "adapter/outcome.h"
#include "vunowiod/positioning.h"
#include "vunowiod/records.h"

using namespace vg;

extern "C" {

void _gfortran_st_flush(common_block *b) { finish_statement(*b, _vn_flush_unit(b->unit)); }

void _gfortran_st_rewind(common_block *b) { finish_statement(*b, _vn_rewind(b->unit)); }
void _gfortran_st_backspace(common_block *b) { finish_statement(*b, _vn_backsp(b->unit)); }
void _gfortran_st_endfile(common_block *b) { finish_statement(*b, _vn_endfile(b->unit)); }
void _gfortran_st_wait(common_block *b) { not_supported(*b, "WAIT"); }
void _gfortran_st_wait_async(common_block *b) { not_supported(*b, "WAIT"); }

} // extern "C"
