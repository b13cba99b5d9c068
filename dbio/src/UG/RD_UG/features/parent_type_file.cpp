#include "dbio/src/UG/RD_UG/features/parent_type_file.h"

// Stands in until the file reader is built, so the caller's later rules still run.
int get_parent_type_code(const char* /*parent_string*/, const char* /*file_path*/) { return 0; }
