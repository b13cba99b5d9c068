// Feeds arbitrary bytes to the GCO file reader, then runs the topology check on every B-rep
// and open solid it read. The check follows every id the records hold: any crash, overrun or
// undefined behaviour is a finding; faults it reports are not.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "brep/check/topology_check.h"
#include "framework/run_log.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_reader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The run log takes the reader's and the check's messages; the screen stays quiet.
  unsetenv("QV_DONT_FREE_BLOCK");
  progress_log.file = std::fopen("/dev/null", "w");
  progress_log.screenprint = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gco_block block;
  read_gco_memory(data, size, "fuzz input", &block);
  // A failed read keeps what it made: the check must cope with half-built records too.
  for (int id = 0; id < block.count; ++id) {
    const gco_slot& s = block.slots[id];
    if (s.header && (s.header->type == GCO_BSOLID || s.header->type == GCO_OSOLID))
      check_brep_topology(&block, id);
  }
  free_gco_block(&block);
  return 0;
}
