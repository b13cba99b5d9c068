// Feeds arbitrary bytes to the NFIG file reader (the first byte picks the route kind, the
// grouping style and the solid library setting, the second starts the root name), reads
// every node back and builds the assembly structure from the file on a small block.
// The file lives in the temporary folder. Any crash, overrun or undefined behaviour is a finding.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dbio/src/rezur/figures/nfig_attributes.h"
#include "dbio/src/rezur/figures/required_structure.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"

namespace {
std::string g_path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  progress_log.file = std::fopen("/dev/null", "w");
  progress_log.screenprint = 0;
  g_path = "/tmp/nfig_file_fuzz_" + std::to_string(static_cast<long long>(getpid())) + ".outReport";
  std::atexit([] { ::unlink(g_path.c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  FILE* f = std::fopen(g_path.c_str(), "wb");
  if (!f) return 0;
  if (size > 1) std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);
  reset_run_state();
  read_options.data_style = (flags >> 3) & 3;
  assembly_route_kind = 1 + flags % 5;
  assembly_solid_library = (flags >> 5) & 1;
  assembly_root_name = size > 1 ? std::string(reinterpret_cast<const char*>(data + 1), (size - 1) % 16) : "";
  {
    Nfig_File table(g_path.c_str());
    std::vector<std::string> pairs;
    std::vector<int> members;
    for (int k = -1; k <= table.getNodeCount(); ++k) {
      table.getNodeName(k);
      table.getNodeMiptr(k);
      table.getNodeAttribs(k, pairs);
      table.getNodeMembers(k, members);
    }
  }
  gco_block block;
  grow_gco_block(&block, 4);
  for (int i = 0; i < 6; ++i) {
    gco_slot& s = block.slots[i];
    s.id = i + 1;
    s.header = create_entity_header(600, i == 0 ? GCO_DESIGN : i % 2 ? GCO_BSOLID : GCO_POINT, i, 'm', 'y', 'y', 'n');
  }
  block.count = 6;
  add_required_assembly_structure(&block, g_path.c_str(), 1 + flags % 5, (flags >> 5) & 1);
  free_gco_block(&block);
  return 0;
}
