// Library reset between test cases.
#include "support/library_reset.h"

#include "core/startup.h"
#include "core/state.h"
#include "errors/modules.h"
#include "listnml/list_out.h"
#include "vunowiod/startup.h"

namespace {

// The exit function as the library starts with it; a case may replace it.
void (*const initial_exit_func)(int32_t) = _vn_exit_func_addr;

} // namespace

namespace vntest {

void reset_library() {
    _vn_exit_func_addr = initial_exit_func;
    _vn_linked_with_c = 0;
    vn::stmt = {};
    _vn_stop();
    vn::stmt = {};
    vn::io = {};
    vn::options = {};
    vn::process = {};
    vn::free_modules(vn::modules);
    vn::value_separator = 0;
    vn::on_library_event(vn::lib_attach, nullptr);
}

} // namespace vntest
