// Feeds arbitrary bytes to the font mapping file reader as the file named by
// QV_FONT_MAP_FILE.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "framework/file_utils.h"

namespace {

char map_file[] = "/tmp/font_map_fuzz.XXXXXX";

const char* prepare_map_file() {
  static const bool ready = [] {
    int fd = mkstemp(map_file);
    if (fd < 0) return false;
    close(fd);
    setenv("QV_FONT_MAP_FILE", map_file, 1);
    std::atexit([] { std::remove(map_file); });
    return true;
  }();
  return ready ? map_file : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = prepare_map_file();
  if (!path) return 0;
  FILE* file = std::fopen(path, "wb");
  if (!file) return 0;
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);
  std::vector<int> source, target;
  int count = 0;
  read_font_map_file(source, target, count);
  if (count != static_cast<int>(source.size()) || source.size() != target.size()) std::abort();
  for (size_t i = 1; i < source.size(); ++i)
    if (source[i - 1] > source[i]) std::abort();  // the pairs come back sorted
  return 0;
}
