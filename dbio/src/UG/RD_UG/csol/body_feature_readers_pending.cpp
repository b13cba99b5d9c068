// Placeholder until the re-edging of attached faces lands.
#include "dbio/src/UG/RD_UG/csol/feature_bodies.h"
#include "framework/run_log.h"

int reedge_attached_face(gco_slot*, int*, int, int face_first) {
  progress_error("ERROR : reedge_attached_face (face at %d) not available in this build\n", face_first);
  return -1;
}
