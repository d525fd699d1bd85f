// List-directed output of the WRITE transfer calls: not built yet. Until it
// is, a WRITE without a format fails with 104 instead of writing nothing.
#include "listnml/list_out.h"

#include "core/state.h"
#include "core/status.h"

namespace vn {

void list_out_item(const list_item &) { set_status(st_fmt_syntax); }

} // namespace vn
