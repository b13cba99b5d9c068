// The user parent-type file on arbitrary contents: the kind code stays in its range for
// fixed descriptions and for one taken from the input itself.
#include <cstdint>
#include <string>

#include "dbio/src/UG/RD_UG/features/parent_type_file.h"
#include "fuzz/fuzz_temp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = write_fuzz_temp_file("QVL_PARENT_TYPE_FILE", "/tmp/parent_type_file_fuzz_XXXXXX", data, size);
  if (!path) return 0;
  const size_t tail = size < 24 ? size : 24;
  const std::string own(reinterpret_cast<const char*>(data) + size - tail, tail);
  const std::string descriptions[] = {"", "Tool Body", "target body of feature", own.c_str()};
  for (const std::string& d : descriptions) {
    const int code = get_parent_type_code(d.c_str(), path);
    if (code < 0 || code > 21) __builtin_trap();
  }
  return 0;
}
