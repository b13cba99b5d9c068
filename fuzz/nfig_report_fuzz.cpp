// Feeds arbitrary bytes to the NFIG report expansion as a part's NFIG and relation reports
// (split at the first NUL byte; the first byte picks the route kind and routed grouping),
// then runs the duplicate marking, the assembly structure and the extended-geometry
// clean-up over the expanded report on a small block. The reports live in a private
// temporary folder. Any crash, overrun or undefined behaviour is a finding.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dbio/src/rezur/figures/nfig_reports.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"

namespace {
std::string g_dir;

void write(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

// A design entity, points with ids 1-6 (two grouped), a group of id 2 with members.
void fill_block(gco_block* b) {
  grow_gco_block(b, 10);
  const int32_t members[] = {1, 2};
  for (int i = 0; i < 8; ++i) {
    gco_slot& s = b->slots[i];
    s.id = i;
    const int type = i == 0 ? GCO_DESIGN : i == 7 ? GCO_GROUP : GCO_POINT;
    s.header = create_entity_header(600, type, i % 3, 'm', 'y', 'y', i % 4 == 3 ? 'g' : 'n');
    if (type == GCO_GROUP) {
      s.id = 2;
      s.record = create_detail(2701, 2, members);
    }
  }
  b->count = 8;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  progress_log.file = std::fopen("/dev/null", "w");
  progress_log.screenprint = 0;
  g_dir = "/tmp/nfig_report_fuzz_" + std::to_string(static_cast<long long>(getpid()));
  ::mkdir(g_dir.c_str(), 0700);
  setenv("QVC_TEMP_DIR", g_dir.c_str(), 1);
  std::atexit([] {
    for (const char* ext : {".figReport", ".relReport", ".tmpReport1", ".tmpReport2", ".outReport"})
      ::unlink((g_dir + "/part" + ext).c_str());
    ::rmdir(g_dir.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  ++data;
  --size;
  const void* nul = std::memchr(data, 0, size);
  const size_t fig_size = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - data) : size;
  write(g_dir + "/part.figReport", data, fig_size);
  if (nul)
    write(g_dir + "/part.relReport", data + fig_size + 1, size - fig_size - 1);
  else
    ::unlink((g_dir + "/part.relReport").c_str());

  reset_run_state();
  read_options.plant_design_kind = flags % 6;
  read_options.routed_grouping = (flags >> 3) & 1;
  read_options.data_style = (flags >> 4) & 3;
  const std::string out = g_dir + "/part.outReport";
  expand_nfig_report("/parts/part/_pd", out.c_str());
  gco_block block;
  fill_block(&block);
  remove_extref_duplicates(&block, out.c_str());
  cleanup_extended_nfig_geometry(&block, out.c_str());
  free_gco_block(&block);
  ::unlink(out.c_str());
  return 0;
}
