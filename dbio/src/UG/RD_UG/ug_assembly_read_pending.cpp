// Routines of other parts of the reader that the assembly read calls, until they are
// built: each reports "not available in this build" and fails.

#include "dbio/src/UG/RD_UG/find_ditto_detail.h"
#include "dbio/src/UG/RD_UG/read_ug_gco.h"
#include "framework/run_log.h"

int read_ug_gco(int, gco_slot*, int*, tag_t*, int, const char* part_name) {
  progress_error("ERROR : read_ug_gco (part %s) not available in this build\n", part_name ? part_name : "");
  return -1;
}

int find_ditto_detail(const char* part_name, tag_t, const char*, int* detail_id) {
  progress_error("ERROR : find_ditto_detail (part %s) not available in this build\n", part_name ? part_name : "");
  if (detail_id) *detail_id = -1;
  return -1;
}

int place_promoted_ditto(gco_block*, int detail_id, const double*, double) {
  progress_error("ERROR : place_promoted_ditto (detail %d) not available in this build\n", detail_id);
  return -1;
}

int copy_repeated_solid(const char*, const char*, tag_t body, gco_slot**, int*, int*) {
  progress_error("ERROR : copy_repeated_solid (solid %d) not available in this build\n", static_cast<int>(body));
  return 0;
}

int is_promotion_related_body(tag_t object) {
  progress_error("ERROR : is_promotion_related_body (tag %d) not available in this build\n", static_cast<int>(object));
  return 0;
}

int is_brep_feature(tag_t feature) {
  progress_error("ERROR : is_brep_feature (feature %d) not available in this build\n", static_cast<int>(feature));
  return 0;
}
