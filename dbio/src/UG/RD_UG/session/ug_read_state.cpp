#include "dbio/src/UG/RD_UG/session/ug_read_state.h"

#include "dbio/src/UG/RD_UG/csol/mirror_sets.h"
#include "dbio/src/UG/RD_UG/features/parameter_expressions.h"
#include "dbio/src/UG/RD_UG/objects/ug_object_read_state.h"
#include "framework/run_log.h"

ug_read_state_rec ug_read_state;

tag_t default_text_tag = NULL_TAG;
std::vector<int> cutting_plane_slots;

void reset_ug_read_state() {
  ug_read_state = ug_read_state_rec{};
  clear_parameter_expressions();
  clear_mirror_sets();  // the table lives for one read
  default_text_tag = NULL_TAG;
  cutting_plane_slots.clear();
  reset_ug_gco_read();  // the per-object read's top part name and time-out state
}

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
