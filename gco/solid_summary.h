#pragma once
// The solid processing summary that the NX write leg prints at its end, from the result
// stores the write leg fills while it builds solids.

#include <string>
#include <vector>

// One B-rep solid sent to the solid builder.
struct bsolid_result {
  int success = 0;  // 0 failed
  int gco_id = 0;
  int successful_faces = 0;
  int failed_faces = 0;
  int slot_id = 0;  // the slot's own id, by which the gco id is found again
};

// One CSG solid.
struct csol_result {
  int success = 0;  // 0 "No", 1 "Yes"
  int gco_id = 0;
  std::string name;
  int fillet_success = 0, fillet_failed = 0, fillet_problems = 0;
  int chamfer_success = 0, chamfer_failed = 0, chamfer_problems = 0;
  int slot_id = 0;  // the slot's own id, by which the gco id is found again
};

struct open_solid_count_rec {
  int solids = 0;
  int successful_faces = 0;
  int failed_faces = 0;
};

// Process-wide stores of the write leg; cleared by reset_solid_results (tests).
extern std::vector<bsolid_result> bsolid_results;
extern std::vector<csol_result> csol_results;
extern open_solid_count_rec open_solid_counts;
void reset_solid_results();

struct gco_block;
// Points every B-solid record at the first live B-solid slot (type 26) whose slot id is the
// record's, and every CSG record at the first live CSG slot (type 30) likewise; records
// without such a slot keep their gco id. One pass over the block.
void resolve_solid_record_ids(gco_block* block);

// Prints the summary: tables through progress_info in the plain and classified forms,
// elements written to the progress file in the XML form (names escaped). Nothing when the
// three stores are empty.
void print_solid_summary();
