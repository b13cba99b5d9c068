// Feeds arbitrary bytes to lumbra's road as a GCO file held in memory: the GCO file
// reader as lumbra reads it, the REZUR write leg of one part (headroom, data preparation,
// writer main) into a scratch folder, then the REZUR part reader over what was written.
// Any crash, overrun, leak or undefined behaviour is a finding, and so is an id that the
// reader kept as data and the writer used without checking it; a failed read or write is
// not. Run with -timeout: a write that does not end is a finding too.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "brep/layer_services.h"
#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/rezur_reader.h"
#include "dbio/src/rezur/write/write_leg_4x.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/block.h"
#include "gco/file_reader.h"

namespace {
std::string g_dir;
std::string g_part;

// The files a part folder holds after a write (the temporary list files go with it).
void remove_part() {
  for (const char* name : {"_pd", "_fd", "_pd.attr", "layexec", "_bcd/csghist"})
    ::unlink((g_part + "/" + name).c_str());
  ::rmdir((g_part + "/_bcd").c_str());
  ::rmdir(g_part.c_str());
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  unsetenv("QV_DONT_FREE_BLOCK");
  unsetenv("QVC_C4X_MIPTRS");
  progress_log.file = std::fopen("/dev/null", "w");
  progress_log.screenprint = 0;
  install_layer_services();
  g_dir = "/tmp/gco_to_rezur_fuzz_" + std::to_string(static_cast<long long>(getpid()));
  g_part = g_dir + "/part";
  ::mkdir(g_dir.c_str(), 0755);
  std::atexit([] {
    remove_part();
    ::rmdir(g_dir.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  reset_run_state();
  reset_options();
  reset_masks();
  // The options reset turns the screen copy back on.
  progress_log.screenprint = 0;
  run_options.quiet = 1;
  write_options.delete_parts = 1;
  write_options.concat_assy = 1;
  remove_part();

  gco_read_options options;
  options.any_version = true;
  options.name_unknown_type = true;
  gco_block block;
  const int count = read_gco_memory(data, size, "fuzz input", &block, nullptr, &options);
  if (count >= 0 && count != block.count) std::abort();
  if (count >= 1) {
    block.aux = rezur_write_options.source_system_code;
    rezur_write::put_4x_gco_block(g_part.c_str(), &block);
  }
  free_gco_block(&block);

  // What was written reads back, or fails to, without harm.
  struct stat st;
  if (::stat((g_part + "/_pd").c_str(), &st) == 0) {
    reset_rezur_record_layer();
    reset_rezur_reader();
    gco_block back;
    const int r = read_rezur_part(g_part.c_str(), &back);
    if (r == 0 && (back.count < 0 || back.count > back.capacity)) std::abort();
    free_gco_block(&back);
  }
  return 0;
}
