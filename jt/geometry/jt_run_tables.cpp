/*
 * Holds the run-wide export values and returns them to their defaults, connecting a fresh mapping
 * table to the recorders.
 */
#include "jt/geometry/jt_run_tables.h"

#include "jt/geometry/jt_brep_topology.h"
#include "jt/geometry/jt_recorders.h"
#include "jt/geometry/xt_bodies.h"

jt_run_values jt_run;

namespace {
void add_part_mapping_pair(int he_id, int node_id) {
  if (jt_run.part_mapping) jt_run.part_mapping->addTo(he_id, node_id);
}
}  // namespace

void reset_jt_run_values() {
  // Deleted first, because the assignment below resets the pointer to null.
  delete jt_run.part_mapping;
  jt_run = jt_run_values();
  jt_run.part_mapping = new Generic_Int_Graph;
  // The B-rep writers record their pairs in this run's table.
  jt_recorders.add_mapping_pair = add_part_mapping_pair;
  free_kept_gco_records();
  reset_xt_body_state();
  reset_jt_brep_topology();
}
