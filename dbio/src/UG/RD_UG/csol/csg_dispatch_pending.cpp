// Placeholders until the readers of these feature types are built. They abandon the body's
// history (-99) so that it is read through Parasolid, never rebuilt without the feature.

#include "dbio/src/UG/RD_UG/csol/csg_dispatch_pending.h"

#include "framework/run_log.h"

namespace {

int not_available(const char* reader, tag_t tag) {
  progress_error("ERROR : %s (feature %d) not available in this build\n", reader, static_cast<int>(tag));
  return -99;
}

}  // namespace

int process_trim_sheet_feature(tag_t tag, int, int, feat_struc*, int, gco_slot*, int*, int, int*, int, int*) {
  return not_available("process_trim_sheet_feature", tag);
}
int process_patch_feature(tag_t tag, int, int, feat_struc*, int, gco_slot*, int*, int, int*, int, int*) {
  return not_available("process_patch_feature", tag);
}
int process_brep_feature(tag_t tag, int, int, feat_struc*, int, gco_slot*, int*, int, int*, int) {
  return not_available("process_brep_feature", tag);
}
int process_skin_feature(tag_t tag, int, int, feat_struc*, int, gco_slot*, int*, int, int*, int) {
  return not_available("process_skin_feature", tag);
}
