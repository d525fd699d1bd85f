/* Host files: the operations on the current unit's host file (open, create a
   temporary file, close, position, size, read, write, delete, truncate).
   Compiled code reaches them through the statements, which alone call them.

   For example
       OPEN(10, FILE='DATA.TXT', STATUS='OLD', ACTION='READ,DENYWRITE')
   is compiled to the one call
       status = _vn_open(10, "DATA.TXT", 8, "OLD", 3, ..., "READ,DENYWRITE", 14, 0);
   inside which, with unit 10's FCB current, its name stored and its action
   set to read with sharing code DENYWRITE, the library runs
       _vnsure_the_file(&flags);    flags.old_file = 1: the file must exist
                                    (runs _vncheck_device_names first)
       size = _vn__lsize();         the file size the connection starts with
   and the first READ on the unit loads its buffer with
       _vn__lseek(0, 0);  n = _vn_7_read();
   A failed open leaves the status: 16534 no such file (the name is then not
   reported), 16533 the file exists (STATUS='NEW'), 16543 another open's
   sharing refuses this one, 141 no more handles, 16520 any other failure. */
#ifndef VUNOWIOD_HOSTFILE_H
#define VUNOWIOD_HOSTFILE_H

#include "vunowiod/vn_common.h"

/* The open status flags that OPEN fills; the host open reads only the first
   two bytes (file must exist, file must not exist). */
typedef struct vn_open_flags vn_open_flags;

VN_BEGIN_DECLS

/* Opens or creates the current unit's file as its FCB asks (a temporary
   file when it has no name); sets the status on failure. */
VN_API void _vnsure_the_file(vn_open_flags *flags);
/* Gives a device name carriage control; 16500 for direct, 16517 for
   unformatted connections (not transparent ones). */
VN_API void _vncheck_device_names(void);
/* Opens the existing file by the unit's name, for reading and writing when
   for_writing is not 0, others allowed both; 0 on success, 1 on failure. */
VN_API int32_t _vn_7_open(int8_t for_writing);
/* Closes the unit's handle (a device's never); not 0 on failure. */
VN_API int32_t _vn___close(void);
/* Moves the file position (origin 0 start, 1 current, 2 end) and stores it
   in buffer_file_pos; returns it, -1 on failure, 0 for a device. */
VN_API int32_t _vn__lseek(int32_t offset, uint32_t origin);
/* The file's size in bytes; 0 when it cannot be determined. */
VN_API uint32_t _vn__lsize(void);
/* Reads up to buffer_size bytes into the buffer; the count (a text file ends
   at its first 0x1A byte), -1 on failure. */
VN_API int32_t _vn_7_read(void);
/* Writes count bytes of the buffer; 0 when all were written, -1 otherwise. */
VN_API int32_t _vn_7_write(uint32_t count);
/* Deletes the file named by the unit; not 0 on failure. */
VN_API int32_t _vn__unlink(void);
/* Makes the file exactly size bytes long; status 94 on failure. */
VN_API void _vn_chopfil(int32_t size);

VN_END_DECLS

#endif
