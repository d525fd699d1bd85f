/* Tracebacks: the modules of a program announce themselves, so that an
   error report with tracebacks on can name the routines active at the error.

   The start-up code of a program (and of each library built with the
   compiler) calls, before anything in the module can fail,
       _vn_newmodule(module_handle, code_base);
   where code_base is the address of the module's first section (a PE
   module, whose CodeView symbols count from it) or its load address (an
   ELF module, whose symbols count from its link-time address 0), and the
   handle is the module handle (Win32) or any address within the module.
   With the traceback word of the option block set, a report such as that of
       _vn_refbnda(12, "A.F90");      an array bound check in routine INNER
   then ends with one line per routine, innermost first, up to the main
   program "_vn_main":
       ...
           in INNER
           called from _vn_main. */
#ifndef VUNOWIOD_TRACEBACK_H
#define VUNOWIOD_TRACEBACK_H

#include "vunowiod/vn_common.h"

VN_BEGIN_DECLS

/* Adds a module (its handle and the address its code starts at) to the module table. */
VN_API void _vn_newmodule(uintptr_t module_handle, uintptr_t code_base);

VN_END_DECLS

#endif
