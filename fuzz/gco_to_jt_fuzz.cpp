// Feeds arbitrary bytes to strake's road as a GCO file held in memory: the GCO file reader,
// then the JT export (preparation passes, product structure, leaf-part dispatch with the XT
// bodies made in a kernel session of the JT environment, and the stand-in's output) into a
// scratch name. Any crash, overrun, leak, undefined behaviour or
// a walk that does not end (a cycle of dittos) is a finding; a failed read or write is not.
// Then every annotation's associations to geometry (its AT-TYPE texts or datum list) are
// made for a dimension written into a scratch part of the product.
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
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/file_reader.h"
#include "jt/geometry/jt_run_tables.h"
#include "jt/pmi/pmi_associations.h"
#include "jt/structure/jt_export.h"
#include "parasolid/bridge/attributes_ps.h"
#include "parasolid/bridge/entity_properties.h"
#include "parasolid/bridge/osol_face_ps.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/bridge/sew_ps.h"
#include "platform/jt/jtk.h"
#include "platform/jt/standin.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"

namespace {
std::string g_out;

// The PMI entry writes the annotations with the export; the associations run here once more,
// each on a dimension with up to three leaders and the next running PMI id.
void associate_annotations(gco_block* block, uint8_t flags) {
  if (!jt_run.root) return;
  jt_options.occur_tree = flags & 8 ? 1 : 0;
  jt_options.pmi_assoc_inst = flags & 16 ? 1 : 0;
  jt_options.create_point_as_ref_point = flags & 32 ? 1 : 0;
  jt_options.wr_ref_planes = flags & 64 ? 1 : 0;
  // Every face and edge of the solid table taken as written, so that targets are found.
  if (flags & 128)
    for (entity_property_row& row : entity_property_table) {
      for (entity_property_entry& e : row.faces) e.used = 1;
      for (entity_property_entry& e : row.edges) e.used = 1;
    }
  JtkPart* part = JtkEntityFactory::createPart("pmi", 0);
  if (!part || !jt_run.root->addChild(part)) return;
  part->setId(-7);
  int written = 0;
  for (int i = 0; i < block->count && written < 64; ++i) {
    const gco_slot& s = block->slots[i];
    if (s.id < 0 || !s.header || (s.header->type != GCO_DIMENSION2 && !has_attr_code(block, i, AT_TYPE_ATTR_CODE)))
      continue;
    auto* d = static_cast<JtkPMIAnnotation*>(JtkEntityFactory::createPMI(JtkPMI_DIMENSION, part));
    if (!d) return;
    d->setId(++jt_run.running_pmi_id);
    for (int l = 0; l < (i + flags) % 4; ++l) d->addLeader();
    addPMIGeometryAssociations(part, block, i);
    ++written;
  }
}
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
    // Further bits open the stroked PMI's split, polygons, glyph forms and reference planes.
    if (mix & 0x400) jtk_set_file_version(18);
    if (mix & 0x800) jt_options.pmi_polygons = 1;
    if (mix & 0x1000) jt_options.pmi_glyphs = 2;
    if (mix & 0x2000) jt_options.wr_ref_planes = 1;
    // And the shape and wireframe writers' forms: line strips, primitives, the vertex pool,
    // shapes of two facets.
    if (mix & 0x4000) jt_options.brep_wire = 0;
    if (mix & 0x8000) jt_options.primitives = 1;
    if (mix & 0x10000) jt_options.vertex_pool = 1;
    if (mix & 0x20000) jt_options.max_shape_size = 2;
    // A session per input, as strake runs one per process: no tag of an earlier input lives.
    reset_ps_interface_state();
    reset_ps_attribute_state();
    reset_entity_property_state();
    reset_sew_state_ps();
    reset_osol_face_state_ps();
    ps_jt_mark_calls = 1;
    const int session = psk_start_session(PSK_ENV_JT);
    put_gco_block_dmtk(g_out.c_str(), &block);
    associate_annotations(&block, size > 0 ? data[0] : 0);
    if (session == 0) psk_stop_session();
  }
  free_gco_block(&block);
  jtk_reset();
  return 0;
}
