// Entries that compiled code may call between any two of its instructions,
// leaving its working values intact: the status hand-over after a statement
// (nothing at all for status 0), the location bookkeeping of intrinsics, and
// the stack check of large frames. On Win32 each is a short assembly entry
// that keeps the registers a C function may change (eax, ecx, edx) around
// the routine that does the work, and passes it the return address and the
// caller's frame pointer as it finds them. The 64-bit host runs no such
// compiled code: there they are plain functions.
#include "core/state.h"
#include "errors/location.h"
#include "errors/stack.h"
#include "vunowiod/checks.h"
#include "vunowiod/errors.h"
#include "vunowiod/startup.h"

// The routines behind the entries, C names for the assembly to call.
extern "C" {

[[gnu::used]] void vn_record_call(uintptr_t return_address, uintptr_t frame, int32_t line, const char *file) {
    vn::record_location(vn::call_site(reinterpret_cast<void *>(return_address)), frame, line, file);
}

[[gnu::used]] void vn_clear_location(void) { vn::record_location(0, 0, 0, nullptr); }

[[gnu::used]] void vn_report_status(int32_t status, uintptr_t return_address, uintptr_t frame) {
    _vn_rt_io_error(status, vn::call_site(reinterpret_cast<void *>(return_address)), frame);
}

[[gnu::used]] void vn_make_stack_room(uint32_t frame_size, uintptr_t return_address) {
    vn::make_stack_room(frame_size, return_address);
}

} // extern "C"

#if defined(__i386__)

// cdecl: arguments from 4(%esp) at entry, the return address at (%esp);
// C names carry a leading underscore.
asm(".text\n"
    ".globl __vn_ioerr\n"
    "__vn_ioerr:\n"
    "  cmpl $0, 4(%esp)\n"
    "  jne 1f\n"
    "  ret\n"
    "1:\n"
    "  pushl %ebp\n"
    "  pushl 4(%esp)\n"     // the return address
    "  pushl 12(%esp)\n"    // the status
    "  call _vn_report_status\n"
    "  addl $12, %esp\n"
    "  ret\n"

    ".globl __vn_intrin_stat\n"
    "__vn_intrin_stat:\n"
    "  pushl %eax\n"
    "  pushl %ecx\n"
    "  pushl %edx\n"
    "  pushl 20(%esp)\n"    // file
    "  pushl 20(%esp)\n"    // line
    "  pushl %ebp\n"
    "  pushl 24(%esp)\n"    // the return address
    "  call _vn_record_call\n"
    "  addl $16, %esp\n"
    "  popl %edx\n"
    "  popl %ecx\n"
    "  popl %eax\n"
    "  ret\n"

    ".globl __vn_clear_intrin_stat\n"
    "__vn_clear_intrin_stat:\n"
    "  pushl %eax\n"
    "  pushl %ecx\n"
    "  pushl %edx\n"
    "  call _vn_clear_location\n"
    "  popl %edx\n"
    "  popl %ecx\n"
    "  popl %eax\n"
    "  ret\n"

    ".globl __vn_check_stack\n"
    "__vn_check_stack:\n"
    "  pushl %eax\n"
    "  pushl %ecx\n"
    "  pushl %edx\n"
    "  pushl 12(%esp)\n"    // the return address
    "  pushl 20(%esp)\n"    // the frame size
    "  call _vn_make_stack_room\n"
    "  addl $8, %esp\n"
    "  popl %edx\n"
    "  popl %ecx\n"
    "  popl %eax\n"
    "  ret\n");

#else

extern "C" {

[[gnu::noinline]] VN_API void _vn_ioerr(int32_t status) {
    if (status != 0)
        vn_report_status(status, uintptr_t(__builtin_return_address(0)), vn::caller_frame(__builtin_frame_address(0)));
}

[[gnu::noinline]] VN_API void _vn_intrin_stat(int32_t line, char *file) {
    vn_record_call(uintptr_t(__builtin_return_address(0)), vn::caller_frame(__builtin_frame_address(0)), line, file);
}

VN_API void _vn_clear_intrin_stat(void) { vn_clear_location(); }

[[gnu::noinline]] VN_API void _vn_check_stack(uint32_t frame_size) {
    vn_make_stack_room(frame_size, uintptr_t(__builtin_return_address(0)));
}

} // extern "C"

#endif
