// Numeric field scanning: the scan record, the scanner that copies sign and
// digits out of the record, and the record end of the free-form readers.
#include "core/fcb.h"
#include "core/statement.h"
#include "files/record.h"
#include "edit/field_scan.h"
#include "edit/scan.h"
#include "vunowiod/records.h"

using namespace vn;

extern "C" VN_API void _vn_init_dec_scan(vn_dec_scan *scan) { init_dec_scan(*scan); }

extern "C" VN_API void _vn_scan_digits(uint8_t limit, vn_dec_scan *scan) {
    record_chars in{&stmt};
    digit_sum unused;
    scan_run(stmt, in, limit, *scan, unused);
}

extern "C" VN_API void _vn_EOL_FF(void) {
    vn_fcb *f = stmt.unit;
    if (stmt.status != 0 || !f) return;
    if (f->sequential) f->record_number += 1;
    end_input_record(stmt);
}
