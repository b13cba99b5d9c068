// GCO file bytes through the file reader, then the NX drawing writers over what was read:
// drawings, the drawing-view pass, cross hatches, erase in view and the edge direction test,
// into a fresh stand-in part. Any crash, overrun or undefined behaviour is a finding; a
// refused file or an NX refusal is not.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dbio/src/UG/drafting/drawings/ug_drawings.h"
#include "dbio/src/UG/drafting/drawings/ug_view_erase.h"
#include "dbio/src/UG/drafting/drawings/ug_xhatch.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "fuzz/fuzz_temp_file.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_reader.h"
#include "geometry/geometry_services_install.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"

namespace {

std::string g_dir;

ug_entity_call call_of(gco_block* block, int gco_id) {
  ug_entity_call c;
  c.block = block;
  c.count = block->count;
  c.gco_id = gco_id;
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  progress_log.file = std::fopen("/dev/null", "w");
  progress_log.screenprint = 0;
  progress_log.debug = 1;
  setenv("QVL_DEBUG", "1", 1);
  write_options.dim_diags = 1;
  write_options.skip_empty_views = 0;
  install_geometry_layer_services();
  char tmpl[] = "/tmp/ug_drawings_fuzz_XXXXXX";
  if (!mkdtemp(tmpl)) __builtin_trap();
  g_dir = tmpl;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = write_fuzz_temp_file("UG_DRAWINGS_FUZZ_FILE", "/tmp/ug_drawings_fuzz_in_XXXXXX", data, size);
  if (!path) return 0;
  gco_block block;
  read_gco_file(path, &block);
  if (!block.slots || block.count <= 0) {
    free_gco_block(&block);
    return 0;
  }
  nxk_reset();
  if (UF_initialize() != 0) __builtin_trap();
  tag_t part = 0;
  const std::string prt = g_dir + "/f.prt";
  std::remove(prt.c_str());
  if (UF_PART_new(prt.c_str(), UF_PART_metric, &part) != 0) __builtin_trap();
  // The file's second ids are no NX tags of this part.
  for (int i = 0; i < block.count; ++i) block.slots[i].second_id = -1;
  ug_current_view_name().clear();
  for (int i = 0; i < block.count; ++i) {
    gco_slot& s = block.slots[i];
    if (s.id < 0 || !s.header || s.header->type != GCO_DRAWING) continue;
    tag_t t = 0;
    create_drawing_ug(call_of(&block, i), &t);
    s.second_id = static_cast<int>(t);
  }
  wr_drawing_views_ug(&block, 0, block.count, 0);
  // A line stands for every curve in the direction test and is erased in the views.
  nx_curve_line l;
  l.end_point[0] = 10;
  tag_t line = 0;
  UF_CURVE_create_line(&l, &line);
  int checked = 0;
  for (int i = 0; i < block.count && checked < 64; ++i) {
    gco_slot& s = block.slots[i];
    if (s.id < 0 || !s.header) continue;
    if (s.header->type == GCO_XHATCH && s.record) {
      tag_t t = 0;
      wr_xhatch_ug(call_of(&block, i), &t);
      ++checked;
      continue;
    }
    match_edge_ends_ug(&block, i, line);
    for (int v = 0; v < block.count && checked < 64; ++v) {
      const gco_slot& vs = block.slots[v];
      if (vs.id < 0 || !vs.header || vs.header->type != GCO_VIEW || !vs.record) continue;
      if (s.second_id <= 0) s.second_id = static_cast<int>(line);
      ug_current_view_name() = "Front";
      erase_ent_in_view_ug(&block, v, i, 0);
      is_ent_blanked_in_view(line, &block, block.count, i, i);
      ++checked;
    }
  }
  UF_PART_close_all();
  free_gco_block(&block);
  return 0;
}
