// Feeds arbitrary bytes to the GCO file reader as a file held in memory, then frees what
// it read. Any crash, overrun or undefined behaviour is a finding; a failed read is not.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "framework/run_log.h"
#include "gco/block.h"
#include "gco/file_reader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The run log takes the reader's messages; the screen stays quiet.
  unsetenv("QV_DONT_FREE_BLOCK");
  progress_log.file = std::fopen("/dev/null", "w");
  progress_log.screenprint = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gco_block block;
  const int count = read_gco_memory(data, size, "fuzz input", &block);
  // A read that succeeded holds exactly the entities it reports.
  if (count >= 0 && count != block.count) std::abort();
  free_gco_block(&block);
  // Again with every difference of the bare-array readers on, the debug lines included.
  gco_read_options options;
  options.any_version = options.name_unknown_type = options.debug_stored_id = true;
  options.zero_slot_ids = true;
  gco_block again;
  progress_log.debug = 1;
  const int count2 = read_gco_memory(data, size, "fuzz input", &again, nullptr, &options);
  progress_log.debug = 0;
  if (count2 >= 0 && count2 != again.count) std::abort();
  free_gco_block(&again);
  return 0;
}
