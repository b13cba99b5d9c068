// Feeds arbitrary bytes as a PNG texture image to its conversion into a 24-bit copy: the
// bytes go to a scratch file named .png, the copy is removed after each input. Any crash,
// overrun, leak or unbounded allocation is a finding; an image refused is not.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/run_log.h"
#include "jt/geometry/texture_images.h"

namespace {
std::string g_dir;
std::string g_input;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  progress_log.file = std::fopen("/dev/null", "w");
  progress_log.screenprint = 0;
  g_dir = "/tmp/rmq24_image_fuzz_" + std::to_string(static_cast<long long>(getpid()));
  ::mkdir(g_dir.c_str(), 0755);
  setenv("QVC_TEMP_DIR", g_dir.c_str(), 1);
  g_input = g_dir + "/input.png";
  std::atexit([] {
    std::remove(g_input.c_str());
    ::rmdir(g_dir.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(g_input.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  std::string copy;
  if (convert_rmq24_image(g_input.c_str(), copy) == 0) std::remove(copy.c_str());
  return 0;
}
