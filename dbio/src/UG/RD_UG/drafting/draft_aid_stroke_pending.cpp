// Placeholders until the centreline, custom symbol, cutting-plane symbol and PMI instance
// readers are built: they report and make nothing.
#include "dbio/src/UG/RD_UG/drafting/draft_aid_stroke_pending.h"

#include "framework/run_log.h"

int get_centerline_data(tag_t, gco::dimension2*, gco_slot*, int*) {
  progress_error("get_centerline_data not available in this build\n");
  return -1;
}

int get_pmi_custom_data(tag_t, gco::dimension2*, gco_slot*, int*) {
  progress_error("get_pmi_custom_data not available in this build\n");
  return -1;
}

int read_cutting_plane_symbol_data(tag_t, gco::dimension2*, gco_slot*, int*) {
  progress_error("read_cutting_plane_symbol_data not available in this build\n");
  return -1;
}

int get_draft_aid_instance_data(tag_t, int, int, gco_slot*, int*) {
  progress_error("get_draft_aid_instance_data not available in this build\n");
  return -1;
}
