// Feeds arbitrary bytes to the REZUR part reader as a part file: open, every pass of the
// entity loop (drawings, views, axis systems, solids, figures, all other entities and
// the re-processing of dimensions and hatches) and the driver's block passes, then frees
// what was read. Any crash, overrun or undefined behaviour is a finding; a failed read is
// not, and neither is a figure that is not found. Run with -timeout: a read that does not
// end is a finding too.
//
// The input is the part folder "fuzzpart" of a scratch folder that is also the figure
// search path, so a figure instance can name the input itself (through another name than
// its master name, e.g. "FUZZPART=") and drive the figure pass's re-entry refusal.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/rezur_reader.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/block.h"

namespace {
std::string g_dir;
std::string g_part;
std::string g_path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  unsetenv("QV_DONT_FREE_BLOCK");
  progress_log.file = std::fopen("/dev/null", "w");
  progress_log.screenprint = 0;
  g_dir = "/tmp/rezur_part_fuzz_" + std::to_string(static_cast<long long>(getpid()));
  g_part = g_dir + "/fuzzpart";
  g_path = g_part + "/_pd";
  ::mkdir(g_dir.c_str(), 0755);
  ::mkdir(g_part.c_str(), 0755);
  // Figures are read (the drawing class on sets the figure read) and found here.
  setenv("QV_REZUR_SEARCH_PATH", g_dir.c_str(), 1);
  std::atexit([] {
    ::unlink(g_path.c_str());
    ::rmdir(g_part.c_str());
    ::rmdir(g_dir.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(g_path.c_str(), "wb");
  if (!f) return 0;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
  reset_run_state();
  reset_options();
  // Every class, drawings and axis systems included, and blanked entities too.
  reset_masks();
  entity_mask[MASK_DRAW] = 1;
  entity_mask[MASK_AXIS] = 1;
  read_options.read_blank = 1;
  reset_rezur_record_layer();
  reset_rezur_reader();
  gco_block block;
  const int r = read_rezur_part(g_part.c_str(), &block);
  if (r == 0 && (block.count < 0 || block.count > block.capacity)) std::abort();
  free_gco_block(&block);
  return 0;
}
