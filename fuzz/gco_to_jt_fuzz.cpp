// Feeds arbitrary bytes to strake's road as a GCO file held in memory: the GCO file reader,
// then the JT export (preparation passes, product structure, leaf-part dispatch and the
// stand-in's output) into a scratch name. Any crash, overrun, leak, undefined behaviour or
// a walk that does not end (a cycle of dittos) is a finding; a failed read or write is not.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "brep/layer_services.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/block.h"
#include "gco/file_reader.h"
#include "jt/structure/jt_export.h"
#include "platform/jt/standin.h"

namespace {
std::string g_out;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  unsetenv("QV_DONT_FREE_BLOCK");
  progress_log.file = std::fopen("/dev/null", "w");
  progress_log.screenprint = 0;
  install_layer_services();
  g_out = "/tmp/gco_to_jt_fuzz_" + std::to_string(static_cast<long long>(getpid()));
  std::atexit([] { std::remove((g_out + ".jtdump").c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  reset_run_state();
  reset_options();
  progress_log.screenprint = 0;
  run_options.quiet = 1;
  jtk_reset();

  gco_read_options options;
  options.any_version = true;
  options.name_unknown_type = true;
  gco_block block;
  const int count = read_gco_memory(data, size, "fuzz input", &block, nullptr, &options);
  if (count >= 0 && count != block.count) std::abort();
  if (count >= 1) {
    // Some inputs take the switches that open more of the dispatch and the block passes.
    // Valid files begin with the same bytes: the switches come from a hash of them all.
    unsigned mix = 0;
    for (size_t k = 0; k < size; ++k) mix = mix * 31u + data[k];
    if (mix & 1) jt_options.disable_scale_mirror = 1;
    if (mix & 2) jt_options.brep_type = 0;
    if (mix & 4) jt_options.collapse_mode = 0;
    if (mix & 8) jt_options.occur_tree = 1;
    if (mix & 16) jt_options.remove_fsol = 1;
    if (mix & 32) jt_options.fixup = 1;
    if (mix & 64) jt_options.split_master_geom = 1 + static_cast<int>((mix >> 8) & 3);
    if (mix & 128) tess_options.tess_output = 1;
    put_gco_block_dmtk(g_out.c_str(), &block);
  }
  free_gco_block(&block);
  jtk_reset();
  return 0;
}
