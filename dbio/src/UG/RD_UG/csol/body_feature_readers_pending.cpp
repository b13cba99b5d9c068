// Placeholders until the feature body routines land.
#include "dbio/src/UG/RD_UG/csol/feature_bodies.h"
#include "framework/run_log.h"

int read_feature_body(tag_t body, int, int, feat_struc*, gco_slot*, int, int*, int*, int) {
  progress_error("ERROR : read_feature_body (body %d) not available in this build\n", static_cast<int>(body));
  return -1;
}

int reedge_attached_face(gco_slot*, int*, int, int face_first) {
  progress_error("ERROR : reedge_attached_face (face at %d) not available in this build\n", face_first);
  return -1;
}
