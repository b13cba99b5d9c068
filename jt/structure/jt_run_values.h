#pragma once
// The run-wide values of the JT export that the geometry and PMI writers read: the unit
// code, the root node, the extents and camera boxes, the initial entity count, the tables
// the writers fill, and the split-solid lists. One run, one thread: plain globals.

#include <vector>

#include "framework/generic_lists.h"
#include "gco/block.h"

class JtkAssembly;

struct jt_split_solid {
  int solid_id = 0;
  std::vector<int> face_solids;  // the one-face solids made of it
};

struct jt_run_values {
  int unit_code = 2;
  const char* unit_name = "MILLIMETERS";
  JtkAssembly* root = nullptr;
  double model_box[6] = {0, 0, 0, 0, 0, 0};
  double camera_box[6] = {0, 0, 0, 0, 0, 0};
  int initial_entity_count = 0;
  int running_pmi_id = 0;
  Generic_Int_Graph* part_mapping = nullptr;    // (he_id, node id) pairs
  std::vector<int> ref_plane_he_ids, ref_plane_pmi_ids;
  std::vector<jt_split_solid> split_solids;
  std::vector<int> split_solids_in_details;
  std::vector<int> stroke_split_a, stroke_split_b;  // the split table of stroked PMI
};
extern jt_run_values jt_run;

// Back to the start of a run; the part mapping table is made anew and connected to the
// B-rep writers with the selection sets (jt/geometry/jt_recorders.h).
void reset_jt_run_values();

// The JT unit code of a unit factor (millimetres per unit); [out] name its word.
int jt_unit_code(double unit_factor, const char** name);

// The export's C1 pass (run when the C1 mode is above 0). 0, or -1 when a surface could
// not be tested or the repair failed.
int check_c1_surfaces(gco_block* block);

// The first live detail whose member list holds gco_id; -1 when none or the id is negative.
int find_detail_of_entity(gco_block* block, int gco_id);

// The split-solid lists. store_split_solid_faces: 0 for a count of 0, else 1.
int store_split_solid_faces(int solid_id, int count, const int* face_solid_ids);
int store_split_solid_in_detail(int solid_id);

// Turns the entity-property mode on and, when the block holds B-rep or open solids and
// dimension2 records, fills the table: one row per live solid, its faces and their edges.
void build_entity_property_table(gco_block* block);

// The JT ids of a PMI association's geometry, by lookup type (23 point, 24 edge, 25 face)
// and he_id: 1 for a face or edge of a solid in the entity-property table ([out] ids its
// he_id, then the ids given to later copies of it) and for a point (its he_id); -1 for an
// edge of no solid that exists as a GCO edge (one id: its curve's, the last such edge
// winning); 0 otherwise (also for a face without the table).
int findMappedGeometry(gco_block* block, int lookup_type, int he_id, int* count, std::vector<int>& ids);
