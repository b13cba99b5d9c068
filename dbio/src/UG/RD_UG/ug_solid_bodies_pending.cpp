// Routines of the feature-reading piece not built yet: each reports "not available in this
// build" and fails, changing nothing.

#include "dbio/src/UG/RD_UG/ug_solid_bodies_pending.h"

#include "framework/run_log.h"

int regenerate_brep_from_topology(tag_t, tag_t* new_body) {
  if (new_body) *new_body = 0;
  progress_error("regenerate_brep_from_topology - not available in this build\n");
  return 1;
}

int heal_ug_body(tag_t) {
  progress_error("heal_ug_body - not available in this build\n");
  return 990003;
}

int add_face_feature_attribute(int, tag_t, int, gco_slot*, int, int*, int, int*) {
  progress_error("add_face_feature_attribute - not available in this build\n");
  return -1;
}

int read_body_faces_as_sheets(tag_t, int, gco_slot*, int, int*, int*) {
  progress_error("read_body_faces_as_sheets - not available in this build\n");
  return -1;
}
