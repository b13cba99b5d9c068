/*
 * Clears what an NX read keeps between parts, sizes the block from a weighted object count and
 * fills the table through which the root calls its stages. The reset covers the read state, the
 * caches beside it and the per-object read's own state, so it belongs before a part is read.
 */
#include "dbio/src/UG/RD_UG/ug_read_root.h"

#include "dbio/src/UG/RD_UG/tdp/tdp_staging.h"
#include "dbio/src/UG/RD_UG/views/ug_3d_view_dep_ents.h"
#include "dbio/src/UG/RD_UG/assembly/ug_part_lists.h"
#include "dbio/src/UG/RD_UG/ug_assembly_read.h"
#include "dbio/src/UG/RD_UG/views/ug_exploded_views.h"
#include "dbio/src/UG/RD_UG/drawings/ug_pattern_parts.h"
#include "dbio/src/UG/RD_UG/views/ug_pmi_cutting_planes.h"
#include "dbio/src/UG/RD_UG/views/ug_pmi_datum_attrs.h"
#include "dbio/src/UG/RD_UG/ug_read_gco.h"
#include "dbio/src/UG/RD_UG/assembly/ug_refset_transforms.h"
#include "dbio/src/UG/RD_UG/solids/ug_solid_bodies.h"
#include "dbio/src/UG/RD_UG/ug_solid_table.h"
#include "dbio/src/UG/RD_UG/assembly/ug_ref_sets.h"
#include "geometry/blocks/detail_explosion.h"
#include "dbio/src/UG/RD_UG/csol/mirror_sets.h"
#include "dbio/src/UG/RD_UG/features/parameter_expressions.h"
#include "dbio/src/UG/RD_UG/objects/ug_object_read_state.h"
#include "dbio/src/UG/RD_UG/session/feat_struc.h"


// Here rather than beside the state: it empties the caches of the readers above it.
void reset_ug_read_state() {
  ug_read_state = ug_read_state_rec{};
  clear_parameter_expressions();
  clear_mirror_sets();  // the table lives for one read
  default_text_tag = NULL_TAG;
  cutting_plane_slots.clear();
  ug_extract_body_count = 0;  // counted per part: a count left over sent the next part's bodies down the copy route
  reset_ug_gco_read();  // the per-object read's top part name and time-out state
}

// The first row whose bound lies above n gives the factor, so the rows must stay in ascending
// order. 99 gives 9900 slots and 100 gives 1000; from 100000 on the result is n itself, and 0
// gives 0. The largest product is 199998, well within an int.
int ug_block_capacity(int n) {
  struct size_row {
    int below;
    int factor;
  };
  static const size_row rows[] = {{100, 100}, {2000, 10}, {10000, 5}, {25000, 4}, {50000, 3}, {100000, 2}};
  for (const size_row& r : rows)
    if (n < r.below) return n * r.factor;
  return n;
}

namespace {
// t starts uninitialised, so a stage added to the table must be set here too or its pointer is
// indeterminate.
rd_part_ug_stage_table defaults() {
  rd_part_ug_stage_table t;
  t.collect_valid_refsets = collect_valid_refsets;
  t.build_solid_table = build_ug_solid_table;
  t.process_assembly_struct = process_assembly_struct;
  t.upload_tdp = upload_tdp;
  t.apply_ref_set_transforms = apply_ref_set_transforms;
  t.process_assembly_tag = process_assembly_tag;
  t.read_ug_gco = read_ug_gco;
  t.read_drawings = read_drawings;
  t.read_pattern_parts = read_pattern_parts;
  t.process_pmi_cutting_plane_symbols = process_pmi_cutting_plane_symbols;
  t.process_3d_view_dep_ents = process_3d_view_dep_ents;
  t.print_view_vis_bitmask = print_view_vis_bitmask;
  t.mark_exploded_dittos = mark_exploded_dittos;
  t.add_pmi_datum_attributes = add_pmi_datum_attributes;
  t.explode_details = explode_details;
  return t;
}
}  // namespace

rd_part_ug_stage_table rd_part_ug_stages = defaults();

// Puts back the whole table, so a test need not remember which stages it replaced.
void reset_rd_part_ug_stages() { rd_part_ug_stages = defaults(); }

void reset_rd_part_ug_solid_lists() { reset_ug_solid_lists(); }
