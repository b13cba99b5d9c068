// kestrow's mask file reader on arbitrary file contents.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "framework/run_files.h"

// Replaces one file per process with each input and has the mask reader parse it; no result is
// checked, so only a crash shows.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/kestrow_mask_fuzz_" + std::to_string(getpid()) + ".msk";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  read_kestrow_mask_file(path);
  return 0;
}
