/*
 * Holds the storage that the stages of one read share, so a value set by one stage stays visible
 * to the next. Of the two functions, one logs the part records and the other weighs the part's
 * unit factor against the run's.
 */
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"

#include "dbio/src/UG/RD_UG/session/feat_struc.h"
#include "framework/options.h"
#include "framework/run_log.h"

ug_read_state_rec ug_read_state;

tag_t default_text_tag = NULL_TAG;
std::vector<int> cutting_plane_slots;
int single_feature_mode = 0;

std::string ug_input_part_name;
double ug_model_extents[6] = {100000, 100000, 100000, -100000, -100000, -100000};
std::string ug_work_view_name;
int ug_work_view_tag = 0;

void print_part_struc() {
  progress_debug(" Part struc\n");
  for (const ug_part_struc& p : ug_read_state.part_struc) {
    progress_debug(" ipart->part_name = %s\n", p.part_name.c_str());
    progress_debug(" ipart->refset_name = %s\n", p.refset_name.c_str());
    progress_debug(" ipart->gco_detail_id = %d\n", p.gco_detail_id);
    progress_debug(" ipart->occ_tag = %d\n", p.occ_tag);
    progress_debug(" ipart->body_tag = %d\n", p.body_tag);
    progress_debug(" ipart->start_ngco = %d\n", p.start_ngco);
    progress_debug(" ipart->end_ngco = %d\n", p.end_ngco);
  }
  if (!ug_read_state.part_struc.empty()) progress_debug(" End Part struc\n");
}

double ug_part_to_run_factor() {
  const double part = ug_read_state.unit_factor;
  const double run = run_options.units_factor;
  if (!(part > 0)) return 1.0;
  // Both factors are compared exactly, so no pairs other than 1 with 25.4 convert. A length of 100
  // in a millimetre part becomes 100 / 25.4 = 3.937 in an inch run.
  if (part == 1.0 && run == 25.4) return 1.0 / 25.4;
  if (part == 25.4 && run == 1.0) return 25.4;
  return 1.0;
}
