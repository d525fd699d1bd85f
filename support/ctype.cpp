// The exported character class table.
#include "support/ctype.h"

extern "C" VN_API constinit const vn_ctype_table _vn_ctype_ = vn::char_classes;
