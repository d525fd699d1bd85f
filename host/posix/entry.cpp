// Library entry on ELF hosts: the loader runs these as the library is
// attached to and detached from the process, where Win32 calls DllMain.
#include "core/startup.h"

namespace {

__attribute__((constructor)) void library_attach() { vn::on_library_event(vn::lib_attach, nullptr); }

__attribute__((destructor)) void library_detach() { vn::on_library_event(vn::lib_detach, nullptr); }

} // namespace
