// Library entry on Win32: the loader's DllMain, passed on with the instance
// handle and the reason, which the library numbers as Win32 does.
#include "core/startup.h"
#include "host/win32/win.h"

static_assert(DLL_PROCESS_DETACH == vn::lib_detach && DLL_PROCESS_ATTACH == vn::lib_attach &&
              DLL_THREAD_ATTACH == vn::lib_thread_attach && DLL_THREAD_DETACH == vn::lib_thread_detach);

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    vn::on_library_event(uint32_t(reason), instance);
    return TRUE;
}
