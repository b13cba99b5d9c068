// Feeds arbitrary bytes to the GCO file reader, then turns the polygon facets of every
// facetted solid it read into triangles. Loop lists, point ids and counts come straight from
// the file: any crash, overrun or undefined behaviour is a finding; a refused facet is not.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "brep/facet/triangulate.h"
#include "framework/run_log.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_reader.h"
#include "gco/records/fsol.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  unsetenv("QV_DONT_FREE_BLOCK");
  unsetenv("DEBUG_FIX_SOLID");
  progress_log.file = std::fopen("/dev/null", "w");
  progress_log.screenprint = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gco_block block;
  read_gco_memory(data, size, "fuzz input", &block);
  // A failed read keeps what it made: half-built records must be refused safely too.
  for (int id = 0; id < block.count; ++id) {
    gco_slot& s = block.slots[id];
    if (s.header && s.header->type == GCO_FSOL && s.record)
      triangulate_fsol_facets(static_cast<gco::fsol*>(s.record));
  }
  free_gco_block(&block);
  return 0;
}
