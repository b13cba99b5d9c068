// GCO file bytes through the file reader, then the dimension consistency pass over
// whatever was read, the failing entity's partial record included. Any crash, overrun or
// undefined behaviour is a finding; a failed read or a repaired annotation is not.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "framework/run_log.h"
#include "fuzz/fuzz_temp_file.h"
#include "gco/block.h"
#include "gco/file_reader.h"
#include "pmi/check/dim2_check.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  unsetenv("QV_DONT_FREE_BLOCK");
  progress_log.file = std::fopen("/dev/null", "w");
  progress_log.screenprint = 0;
  // Every debug line and dump of the pass is written, so their formatting is fuzzed too.
  progress_log.debug = 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = write_fuzz_temp_file("PMI_CHECK_FUZZ_FILE", "/tmp/pmi_check_fuzz_XXXXXX", data, size);
  if (!path) return 0;
  gco_block block;
  read_gco_file(path, &block);
  preprocess_dim_consistency(&block);
  // A second pass meets the repaired records.
  preprocess_dim_consistency(&block);
  free_gco_block(&block);
  return 0;
}
