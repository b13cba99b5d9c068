// The centreline listing point reader on arbitrary listings: it answers 0 or 1, leaves the
// point alone when it answers 0, and finds one only on or after its keyword's line and an "XC".
#include <cstddef>
#include <cstdint>
#include <string>

#include "dbio/src/UG/RD_UG/pmi/pmi_custom_symbols.h"
#include "fuzz/fuzz_temp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* file = write_fuzz_temp_file("NXK_FUZZ_LISTING_POINT", "/tmp/nx_listing_point_fuzz_XXXXXX", data, size);
  if (!file) return 0;
  double p[3] = {-1234.5, -1234.5, -1234.5};
  const int found = get_listing_point(file, "Start", p);
  if (found != 0 && found != 1) __builtin_trap();
  if (!found && (p[0] != -1234.5 || p[1] != -1234.5 || p[2] != -1234.5)) __builtin_trap();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const size_t key = text.find("Start");
  if (found && key == std::string::npos) __builtin_trap();
  // "XC" may stand ahead of the keyword on the keyword's own line.
  const size_t line_start = key == std::string::npos || key == 0 ? 0 : text.rfind('\n', key - 1) + 1;
  if (found && text.find("XC", line_start) == std::string::npos) __builtin_trap();
  return 0;
}
