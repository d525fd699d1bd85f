// The entries of compiled code's run-time checks and of the mathematical
// intrinsics: each reports its message number and ends the process; the
// located ones record their caller, line and file first.
#include "core/state.h"
#include "core/status.h"
#include "errors/location.h"
#include "errors/report.h"
#include "vunowiod/checks.h"

namespace vn {

void record_location(uintptr_t site, uintptr_t frame, int32_t line, const char *file) {
    process.error_at = {site, frame, line, file};
}

namespace {

// Each entry passes its own return address and frame: these must be taken
// in the entry itself, which is therefore never inlined.
[[noreturn]] void located(int32_t code, int32_t line, const char *file, void *return_address, void *own_frame) {
    record_location(call_site(return_address), caller_frame(own_frame), line, file);
    report_error(stmt, code);
}

[[noreturn]] void unlocated(int32_t code) { report_error(stmt, code); }

} // namespace

} // namespace vn

using vn::located;
using vn::unlocated;

extern "C" {

// Checks with a location: (line, file) of the failed check.
[[gnu::noinline]] VN_API void _vn_altreta(int32_t l, char *f) { located(vn::st_alternate_return, l, f, __builtin_return_address(0), __builtin_frame_address(0)); }
[[gnu::noinline]] VN_API void _vn_subbnda(int32_t l, char *f) { located(vn::st_substring_bounds, l, f, __builtin_return_address(0), __builtin_frame_address(0)); }
[[gnu::noinline]] VN_API void _vn_refbnda(int32_t l, char *f) { located(vn::st_array_bounds, l, f, __builtin_return_address(0), __builtin_frame_address(0)); }
[[gnu::noinline]] VN_API void _vn_doinc0a(int32_t l, char *f) { located(vn::st_do_increment_zero, l, f, __builtin_return_address(0), __builtin_frame_address(0)); }
[[gnu::noinline]] VN_API void _vn_negdima(int32_t l, char *f) { located(vn::st_negative_dimension, l, f, __builtin_return_address(0), __builtin_frame_address(0)); }
[[gnu::noinline]] VN_API void _vn_ptr_asgn_len_error(int32_t l, char *f) { located(vn::st_pointer_length, l, f, __builtin_return_address(0), __builtin_frame_address(0)); }
[[gnu::noinline]] VN_API void _vn_shape_error(int32_t l, char *f) { located(vn::st_shape_mismatch, l, f, __builtin_return_address(0), __builtin_frame_address(0)); }
[[gnu::noinline]] VN_API void _vn_assign_goto_error(int32_t l, char *f) { located(vn::st_assigned_goto, l, f, __builtin_return_address(0), __builtin_frame_address(0)); }

// Failures without a location; their arguments, if any, are not read.
[[gnu::noinline]] VN_API void _vncabs_error(void) { unlocated(vn::st_cabs_error); }
[[gnu::noinline]] VN_API void _vnsqrt_error(void) { unlocated(vn::st_sqrt_error); }
[[gnu::noinline]] VN_API void _vncsqrt_error(void) { unlocated(vn::st_sqrt_error); }
[[gnu::noinline]] VN_API void _vnlog_error(void) { unlocated(vn::st_log_error); }
[[gnu::noinline]] VN_API void _vnclog_error(void) { unlocated(vn::st_log_error); }
[[gnu::noinline]] VN_API void _vnlog10_error(void) { unlocated(vn::st_log10_error); }
[[gnu::noinline]] VN_API void _vncexp_error(void) { unlocated(vn::st_cexp_error); }
[[gnu::noinline]] VN_API void _vnexp_error(void) { unlocated(vn::st_exp_error); }
[[gnu::noinline]] VN_API void _vnpower_error(void) { unlocated(vn::st_exp_error); }
[[gnu::noinline]] VN_API void _vncsin_error(void) { unlocated(vn::st_csin_error); }
[[gnu::noinline]] VN_API void _vnccos_error(void) { unlocated(vn::st_ccos_error); }
[[gnu::noinline]] VN_API void _vncosh_error(void) { unlocated(vn::st_cosh_error); }
[[gnu::noinline]] VN_API void _vnsinh_error(void) { unlocated(vn::st_sinh_error); }
[[gnu::noinline]] VN_API void _vnasin_error(void) { unlocated(vn::st_asin_error); }
[[gnu::noinline]] VN_API void _vnacos_error(void) { unlocated(vn::st_acos_error); }
[[gnu::noinline]] VN_API void _vnc_div_c_error(void) { unlocated(vn::st_complex_divide); }
[[gnu::noinline]] VN_API void _vnz_div_z_error(void) { unlocated(vn::st_complex_divide); }
[[gnu::noinline]] VN_API void _vnrc_div_error(void) { unlocated(vn::st_complex_divide); }
[[gnu::noinline]] VN_API void _vndz_div_error(void) { unlocated(vn::st_complex_divide); }
[[gnu::noinline]] VN_API void _vn_fmalloc_error(void) { unlocated(vn::st_fatal_no_memory); }
[[gnu::noinline]] VN_API void _vn_vect_len_error(void) { unlocated(vn::st_vector_length); }

[[gnu::noinline]] VN_API void _vn_intrin_error(int32_t code) { unlocated(code); }

} // extern "C"
