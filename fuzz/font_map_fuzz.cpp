// Feeds arbitrary bytes to the font mapping file reader as the file named by
// QV_FONT_MAP_FILE.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "framework/file_utils.h"
#include "fuzz/fuzz_temp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!write_fuzz_temp_file("QV_FONT_MAP_FILE", "/tmp/font_map_fuzz.XXXXXX", data, size)) return 0;
  std::vector<int> source, target;
  int count = 0;
  read_font_map_file(source, target, count);
  if (count != static_cast<int>(source.size()) || source.size() != target.size()) std::abort();
  for (size_t i = 1; i < source.size(); ++i)
    if (source[i - 1] > source[i]) std::abort();  // the pairs come back sorted
  return 0;
}
