// Placeholders until the reference-list and mirror/instance-set routines of the
// feature-history reader land.

#include "dbio/src/UG/RD_UG/csol/feature_summary.h"
#include "framework/run_log.h"

namespace {
// Writes its line at each call, so a body with many features repeats it.
void missing(const char* routine) {
  progress_error("ERROR : %s not available in this build\n", routine);
}
}  // namespace

int unsuppress_parent_features(feat_struc*, int, const tag_t*) {
  missing("unsuppress_parent_features");
  return -1;
}

// 1 means still suppressed; get_feature_info stores it in the record.
int unsuppress_suppressed_relatives(tag_t, int, const tag_t*) {
  missing("unsuppress_suppressed_relatives");
  return 1;
}

// 0 leaves *tag and the record as they are, so get_feature_info goes on with the instance's own
// tag.
int replace_first_instance_by_master(tag_t*, feat_struc*, int) {
  missing("replace_first_instance_by_master");
  return 0;
}

int add_mirror_set(tag_t) {
  missing("add_mirror_set");
  return -1;
}

int unsuppress_mirror_set(tag_t) {
  missing("unsuppress_mirror_set");
  return -1;
}
