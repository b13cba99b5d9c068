// The NX object-type header parser on arbitrary text: every line (of any length) is parsed
// into a name no longer than its bound, and the type name looked up from the text is
// bounded by the names in it, holds no underscore, and is the same on a second read.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "dbio/src/UG/RD_UG/csol/get_section_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8 || size > 65536) return 0;
  // The first eight bytes choose the type and subtype asked for.
  int type = 0, subtype = 0;
  for (int i = 0; i < 4; ++i) type = type << 8 | data[i], subtype = subtype << 8 | data[4 + i];
  const std::string text(reinterpret_cast<const char*>(data + 8), size - 8);
  std::istringstream lines(text);
  std::string line, name;
  int value = 0;
  while (std::getline(lines, line))
    if (parse_type_define(line, &name, &value) && (name.empty() || name.size() > 255)) __builtin_trap();
  std::istringstream a(text), b(text);
  const std::string got = object_type_name_from(a, type, subtype);
  if (got.find('_') != std::string::npos || got.size() > 2 * 255 + 1) __builtin_trap();
  if (got != object_type_name_from(b, type, subtype)) __builtin_trap();
  return 0;
}
