// The NX information-listing value reader on arbitrary listings: it answers 0 or 1, a value
// only when the key is there, never longer than a bounded line and without a line end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dbio/src/UG/session/ug_listing.h"
#include "fuzz/fuzz_temp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* file = write_fuzz_temp_file("NXK_FUZZ_LISTING", "/tmp/nx_listing_value_fuzz_XXXXXX", data, size);
  if (!file) return 0;
  std::string value;
  const int found = read_listing_value(file, "Camera", &value);
  if (found != 0 && found != 1) __builtin_trap();
  if (!found && !value.empty()) __builtin_trap();
  if (value.size() > 395 || value.find('\n') != std::string::npos) __builtin_trap();
  if (found && std::string(reinterpret_cast<const char*>(data), size).find("Camera") == std::string::npos)
    __builtin_trap();
  return 0;
}
