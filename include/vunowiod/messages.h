/* Messages to the user: one 256-byte buffer, shown on standard output in a
   console program and in a message box in a windowed one.

   An error report assembles its pieces and shows them in one call:
       _vn_emit_message_string_f("Error # ", 8);
       _vn_emit_message_string_c("104");
       _vn_emit_message_string_f("\r\n", 2);
       _vn_finish_message();          standard output, or a box captioned "ERROR"
   Text that does not fit into the buffer is dropped. A one-line notice
   needs no buffer:
       _vn_display("<-- Illegal list-directed input, re-type", 40); */
#ifndef VUNOWIOD_MESSAGES_H
#define VUNOWIOD_MESSAGES_H

#include "vunowiod/vn_common.h"

VN_BEGIN_DECLS

/* Appends a NUL-terminated text, cut at the buffer's end (256 characters in all). */
VN_API void _vn_emit_message_string_c(const char *text);
/* Appends length characters, cut so that the buffer keeps its NUL (255 characters in all). */
VN_API void _vn_emit_message_string_f(const char *text, int32_t length);
/* Shows the buffer (standard output, or a box captioned "ERROR") and empties it. */
VN_API void _vn_finish_message(void);
/* Shows the first min(length, 79) characters without a caption; returns the show's result. */
VN_API int32_t _vn_display(const char *text, int32_t length);
/* Console: writes text to standard output and returns the bytes written (-1 on failure);
   windowed: shows a message box and returns its answer. */
VN_API int32_t _vn_MessageBox(void *window, const char *text, const char *caption, uint32_t type);

VN_END_DECLS

#endif
