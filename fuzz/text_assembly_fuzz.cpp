// Feeds arbitrary bytes to the text assembly reader as a `_ps` file, then runs the
// structure passes that do not look at the disc (item names and duplicate merging) over
// what it built, and frees the block. Any crash, overrun or undefined behaviour is a
// finding; a refused file is not.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dbio/src/rezur/assembly/text_assembly.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/block.h"

namespace {
std::string g_path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  progress_log.file = std::fopen("/dev/null", "w");
  progress_log.screenprint = 0;
  g_path = "/tmp/text_assembly_fuzz_" + std::to_string(static_cast<long long>(getpid())) + "_ps";
  std::atexit([] { ::unlink(g_path.c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(g_path.c_str(), "wb");
  if (!f) return 0;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
  reset_run_state();
  reset_options();
  read_options.read_rev = size > 0 && (data[0] & 1);
  gco_block block;
  if (read_text_assembly(g_path.c_str(), &block) == 0 && block.count > block.capacity) std::abort();
  rename_components_to_items(&block);
  free_gco_block(&block);
  return 0;
}
