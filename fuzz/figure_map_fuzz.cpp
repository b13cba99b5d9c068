// The figure map file reader on arbitrary file contents, then a look-up of every key.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dbio/src/rezur/figures/figure_processing.h"
#include "framework/options.h"

// Writes the input to a map file named by process id, points the reader at it through the
// environment, and aborts if a key read exceeds 255 bytes or its look-up returns non-zero.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/figure_map_fuzz_" + std::to_string(getpid()) + ".map";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  setenv("QV_PATTERN_MAP_FILE", path.c_str(), 1);
  read_options.figure_mapping = 1;
  figure_map map;
  // A refused file skips the key checks, but the map is freed either way.
  if (read_figure_map_file(&map) == 0) {
    std::string mapped;
    for (const std::string& key : map.keys)
      if (key.size() > 255 || lookup_figure_map(map, key, mapped) != 0) std::abort();
  }
  free_figure_map(&map);
  return 0;
}
