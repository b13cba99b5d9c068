// GCO file bytes through the file reader, then both frame analyses over every dimension2
// read, the failing entity's partial record included. Any crash, overrun or undefined
// behaviour is a finding; a refused file or a result of 99 is not.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "dbio/src/UG/drafting/dimensions/dim_frames.h"
#include "framework/run_log.h"
#include "fuzz/fuzz_temp_file.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_reader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  progress_log.file = std::fopen("/dev/null", "w");
  progress_log.screenprint = 0;
  // Every trace line of the analyses is written, so their formatting is fuzzed too.
  progress_log.debug = 1;
  setenv("QVL_DEBUG", "1", 1);
  setenv("QV_SET_FRAME_FONT_TO_DEF", "1", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path =
      write_fuzz_temp_file("UG_DIM_FRAMES_FUZZ_FILE", "/tmp/ug_dim_frames_fuzz_XXXXXX", data, size);
  if (!path) return 0;
  gco_block block;
  read_gco_file(path, &block);
  for (int i = 0; block.slots && i < block.count; ++i) {
    const gco_slot& s = block.slots[i];
    if (!s.header || s.header->type != GCO_DIMENSION2 || !s.record) continue;
    const auto* d = static_cast<const gco::dimension2*>(s.record);
    for (auto fn : {adjust_dim_frames, adjust_label_frames}) {
      gco::dimension2* copy = nullptr;
      int kind = 0, lines = 0;
      fn(d, &copy, &kind, &lines, 0);
      free_dimension2(&copy);
    }
  }
  free_gco_block(&block);
  return 0;
}
