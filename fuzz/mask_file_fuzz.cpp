// Mask file reader on arbitrary file contents.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "framework/options.h"
#include "framework/run_files.h"

// Runs the input through the mask file reader, then directly through the number range parser.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/mask_file_fuzz_" + std::to_string(getpid()) + ".msk";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  // Options set by an earlier input must not affect this one.
  read_options = read_options_rec{};
  read_mask_file(path);
  std::vector<int> flags(kMaskLayers);
  // The copy adds the terminating zero that raw input lacks.
  std::string text(reinterpret_cast<const char*>(data), size);
  parse_number_ranges(text.c_str(), kMaskLayers, flags.data());
  return 0;
}
