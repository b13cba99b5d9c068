// Placeholders until the body feature processing lands.

#include "dbio/src/UG/RD_UG/ug_solid_read_pending.h"

#include "framework/run_log.h"
#include "platform/nxopen/uf_objects.h"

namespace {
// Writes one error line and returns -1, which feature_processing_action passes on as its own
// answer: ignore the body.
int missing(const char* routine, tag_t tag) {
  progress_error("ERROR : %s (tag %d) not available in this build\n", routine, static_cast<int>(tag));
  return -1;
}
}  // namespace

// Nothing is appended and the count is left as passed; -99 tells the caller the body cannot be
// processed.
int RD_body_features_UG(tag_t body, int, gco_slot*, int, int*, int*, Feature_process_list*, const char*) {
  missing("RD_body_features_UG", body);
  return -99;
}
int feature_processing_action(tag_t body, Feature_process_list*) {
  return missing("feature_processing_action", body);
}
void mark_feature_processing_failed(tag_t body, Feature_process_list*) {
  missing("mark_feature_processing_failed", body);
}
// A null outcome is accepted; otherwise it gets -2, the code for failed features.
void set_feature_processing_outcome(tag_t body, int* outcome, Feature_process_list*) {
  missing("set_feature_processing_outcome", body);
  if (outcome) *outcome = -2;
}
// Revives nothing and leaves body_type unwritten; the answer is the body's present NX status.
int check_body_status_ug(tag_t body, Feature_process_list*, int*) {
  missing("check_body_status_ug", body);
  return UF_OBJ_ask_status(body);
}
int restore_promoted_parent_features(tag_t body) {
  missing("restore_promoted_parent_features", body);
  return 0;
}
void print_promote_body_list() { missing("print_promote_body_list", 0); }
