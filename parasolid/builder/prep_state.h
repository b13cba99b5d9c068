#pragma once
// Run-wide state of strake's preparation passes over its GCO block (feature removal, shrink
// wrap, hole tags). One thread; tests reset it with reset_prep_pass_state().

struct prep_pass_state_rec {
  // gco_id of the detail or group that holds the solid being processed; -1 for a
  // top-level solid. Kept until the next solid is processed.
  int parent_detail = -1;
  // Numbers of the last "Hole-Location-%d" tags given by the possible-hole points of the
  // feature removal and by the hole points of the shrink wrap; each counter is its own.
  int possible_hole_count = 0;
  int hole_count = 0;
  // 1 once the feature removal pass has run from the entity report.
  int features_done = 0;
};
extern prep_pass_state_rec prep_pass_state;

void reset_prep_pass_state();

// Member lists of details and groups as the passes edit them: the array is replaced by one
// of exactly the new count (null when empty). 0, or -1 when memory runs out (list as it was).
namespace gco {
struct detail;
}
int set_detail_members(gco::detail* d, const int* ids, int n);
