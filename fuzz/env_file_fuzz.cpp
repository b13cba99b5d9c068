// Environment file reader on arbitrary file contents (the assignments are not applied).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/run_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/env_file_fuzz_" + std::to_string(getpid()) + ".env";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  std::vector<std::string> assignments;
  read_env_assignments(path, assignments);
  return 0;
}
