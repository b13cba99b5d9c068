/*
 * Runs one export from start to finish. It clears the state of the previous run, prepares the
 * block in place, records the run-wide values, builds the product tree and hands it to the
 * toolkit. The steps share the block and the globals jt_run and jt_options, so their order
 * matters: each value is taken from the block as the steps before it left it. A failed step adds
 * to a count and the run goes on; the count decides the result at the end.
 */
#include "jt/structure/jt_export.h"

#include <cstring>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/geometry_services.h"
#include "gco/solid_summary.h"
#include "jt/geometry/face_srev.h"
#include "jt/geometry/jt_shapes.h"
#include "jt/geometry/jt_wireframe.h"
#include "jt/geometry/jt_recorders.h"
#include "jt/geometry/jt_writers.h"
#include "jt/pmi/generic_gco_manager.h"
#include "jt/pmi/material_table.h"
#include "jt/pmi/model_views.h"
#include "jt/pmi/selection_sets.h"
#include "jt/structure/jt_materials.h"
#include "jt/structure/jt_properties.h"
#include "jt/structure/jt_run_values.h"
#include "jt/structure/jt_solid_prep.h"
#include "jt/structure/jt_tree.h"
#include "parasolid/builder/group_dittos.h"
#include "platform/jt/jtk.h"

namespace {

// The collapse modes that move the fix-up ahead of the mirror pass: every mode that
// collapses more than the default solids-to-details (toSets, toPart, SURandFACtoDetail,
// toPartOptimized, expandPart).
bool collapse_mode_set() { return jt_options.collapse_mode >= 2; }

// The root node takes the output's base name.
std::string root_name_of(const char* output_name) {
  // Only the directory part is cut, an extension stays: "out/door.v2" gives "door.v2". A null
  // name, an empty one or one ending in a separator gives "root".
  std::string name = output_name ? output_name : "";
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  return name.empty() ? std::string("root") : name;
}

bool holds_type(gco_block* block, int type) {
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (s.id >= 0 && s.header && s.header->type == type) return true;
  }
  return false;
}

// A pass that was asked for and failed leaves the model unprepared: the run says so.
void pass(const char* name, bool ok, int* failures) {
  // The work is already done when this line is logged, because callers pass the call itself as the
  // ok argument. Each caller turns its function's own success convention (== 0, >= 0 or == 1) into
  // that flag.
  progress_debug("JT export pass %s\n", name);
  if (!ok) ++*failures;
}

void mirror_pass(gco_block* block, int* failures) {
  if (jt_options.disable_scale_mirror) return;
  pass("make_mirror_scale_details", make_mirror_scale_details(block) == 0, failures);
}

void fixup_passes(gco_block* block, const std::string& root, int* failures) {
  if (jt_options.remove_fsol) pass("convert_fsols_to_brep", convert_fsols_to_brep(block, block->count, -1) >= 0, failures);
  int fixed = 0;
  pass("fix_solids_for_jt", fix_solids_for_jt(block, &fixed) >= 0, failures);
  if (jt_options.split_master_geom > 0)
    pass("split_master_geom", split_master_geom(block, root.c_str(), jt_options.split_master_geom) == 1, failures);
}

// The extents of the geometry alone: a view of the slots in which the annotations, texts
// and views count as empty (the records stay the block's).
void geometry_extents(gco_block* block, double box[6]) {
  // Copies the slots, so marking one unused below changes its id in the copy alone. Headers and
  // records are still reached through shared pointers and must not be written here.
  std::vector<gco_slot> view(block->slots, block->slots + block->count);
  for (gco_slot& s : view) {
    const int t = s.header ? s.header->type : 0;
    if (t == GCO_TEXT || t == GCO_DIMENSION || t == GCO_DIMENSION2 || t == GCO_VIEW || t == GCO_VIEW_3D ||
        t == GCO_DRAWING || t == GCO_ESPACE || t == GCO_XHATCH)
      s.id = GCO_SLOT_UNUSED;
  }
  get_block_extents(view.data(), static_cast<int>(view.size()), 'm', 0, box);
}

}  // namespace

int put_gco_block_dmtk(const char* output_name, gco_block* block) {
  // The resets come before any pass, since tables, recorders and indexes left from an earlier run
  // would refer to that run's block and toolkit objects.
  reset_jt_run_values();
  reset_solid_results();
  reset_jt_materials();
  jt_shape_material_lookup = get_shape_material;
  jt_part_properties_writer = write_node_properties;
  // Adapts get_entity_material to the recorder's signature: flags are fixed at 0 and the table
  // index is dropped.
  jt_recorders.face_material = [](gco_block* b, int id, JtkMaterial** m, const void* f) {
    int index = -1;
    return get_entity_material(b, id, m, f, 0, &index);
  };
  reset_material_table();
  reset_selection_set_list();
  reset_model_view_captures();
  reset_jt_relabelled_slots();
  int failures = 0;
  const std::string root = root_name_of(output_name);

  // Runs on the block before the other passes change it. Surfaces that are only warned about do
  // not count as a failure; a failed test or repair does.
  if (jt_options.c1_mode > 0) pass("check_c1_surfaces", check_c1_surfaces(block) == 0, &failures);
  if (collapse_mode_set()) {
    fixup_passes(block, root, &failures);
    mirror_pass(block, &failures);
  } else {
    mirror_pass(block, &failures);
    fixup_passes(block, root, &failures);
  }
  // Taken after the mirror and fix-up passes but before relabelling and group conversion, so it is
  // the size of the prepared block, not of the input.
  jt_run.initial_entity_count = block->count;
  if (jt_options.occur_tree) {
    progress_info("Write JT Data As Occurance Tree\n");
    Generic_GCO_Manager* manager = getGenericGcoManager();
    manager->setGcoBlock(block);
    pass("buildOccurrenceTree", manager->buildOccurrenceTree(1, 1) >= 0, &failures);
    manager->printOccurrenceTree("OCCUR TREE");
  }
  const bool relabel = tess_options.tess_output != 0;
  if (relabel) pass("relabel_solids_for_tess", relabel_solids_for_tess(block, 0) >= 0, &failures);
  convert_groups_to_dittos(block);
  // The table copies slot ids, so it is built after the relabelling and the group conversion;
  // findMappedGeometry later compares against these copies.
  build_entity_property_table(block);

  // Run-wide values the writers read.
  jt_run.unit_code = jt_unit_code(run_options.units_factor, &jt_run.unit_name);
  progress_debug("JT units %d %s\n", jt_run.unit_code, jt_run.unit_name);
  get_block_extents(block->slots, block->count, 'm', 0, jt_run.model_box);
  // A view_calc of 1 leaves the choice to the data: aux 'Y' turns it into 2, which selects the
  // geometry-only box below.
  if (block->aux == 'Y' && jt_options.view_calc == 1) {
    progress_info("view_calc_on - auto enabled for Catia6 data\n");
    jt_options.view_calc = 2;
  }
  // The camera box starts as the whole model box and is replaced only in mode 2; model_box keeps
  // the annotations in either case.
  std::memcpy(jt_run.camera_box, jt_run.model_box, sizeof jt_run.camera_box);
  if (jt_options.view_calc == 2) {
    progress_info("view_calc_on - calculate geom only extents\n");
    geometry_extents(block, jt_run.camera_box);
  }
  if (holds_type(block, GCO_FSOL2)) jt_options.brep_wire = 0;

  int tree_failures = 0;
  // The face index is open just while the tree is built, and is closed whether or not a top node
  // came back.
  open_surface_face_index(block);
  JtkAssembly* top = build_jt_product(block, root, &tree_failures);
  close_surface_face_index();
  failures += tree_failures;
  // Second half of the pair begun with argument 0 before the tree. Both calls hang on the same
  // stored flag, so one does not run without the other.
  if (relabel) pass("relabel_solids_for_tess", relabel_solids_for_tess(block, 1) >= 0, &failures);
  // Needs the finished top node, and the sets that write_node_properties collects must be in the
  // run's list by now.
  if (top && export_selection_sets(top) < 0) {
    progress_error("ERROR: selection sets could not be written as design groups\n");
    ++failures;
  }

  if (!top || !JtkCADExporter::exportProduct(top, JtkString(output_name ? output_name : ""))) {
    progress_error("ERROR: JT output %s.jtdump could not be written\n", output_name ? output_name : "");
    ++failures;
  }
  // Failed passes and failed entities share one total: two passes and three entities from the tree
  // report 5.
  if (failures > 0) {
    progress_error("ERROR: JT output incomplete - %d entities or passes not written\n", failures);
    run_status.write_status = 1;
    return 1;
  }
  return 0;
}
