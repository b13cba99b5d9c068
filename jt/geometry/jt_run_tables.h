#pragma once
// The run-wide values of the JT export that the geometry, PMI and structure writers share:
// the unit code, the root node, the extents and camera boxes, the initial entity count, the
// running PMI id, the part mapping and reference-plane tables, and the split-solid lists.
// One run, one thread: plain globals. They live below every JT writer so that each layer
// reads and fills them without reaching up.

#include <vector>

#include "framework/generic_lists.h"

class JtkAssembly;
class JtkPointSet;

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
  // The GCO id of each primitive of a point set made for reference points, in order: the
  // vertex's float coordinates cannot carry ids above 2^24.
  std::vector<const JtkPointSet*> ref_point_sets;
  std::vector<int> ref_point_ids;
};
extern jt_run_values jt_run;

// Back to the start of a run; the part mapping table is made anew, and the B-rep writers
// record their pairs in it (jt/geometry/jt_recorders.h).
void reset_jt_run_values();
