// Placeholders until the body read and the 3D-view pass land: each reports that it is not
// available and fails.

#include "dbio/src/UG/RD_UG/ug_read_gco_pending.h"

#include "framework/run_log.h"

namespace {

// Logs the routine's name as an error and gives -1, so the placeholders below all fail in the same
// way.
int missing(const char* routine) {
  progress_error("ERROR : %s not available in this build\n", routine);
  return -1;
}

}  // namespace

int prepare_feature_bodies(tag_t*, int, gco_block*) { return missing("prepare_feature_bodies"); }

// The state is filled in although nothing is read, so a caller that looks at it instead of the
// return value meets the same failure. he_id and csg_id keep what they held.
int read_ug_body(tag_t, int, gco_block*, const char*, ug_object_read_state* state) {
  if (state) {
    state->word = "solid";
    state->kind = GCO_BSOLID;
    state->outcome = -1;
    state->report = 1;
  }
  return missing("read_ug_body");
}

int read_ug_facet_model(tag_t, int, gco_block*, ug_object_read_state* state) {
  if (state) {
    state->word = "fsol";
    state->kind = GCO_FSOL;
    state->outcome = -1;
    state->report = 1;
  }
  return missing("read_ug_facet_model");
}

int associate_ug_facet_model(tag_t, gco_block*, int, ug_object_read_state*) {
  return missing("associate_ug_facet_model");
}

// The created model and he_id are cleared even though the read fails, so neither carries over to
// the next body.
int read_created_facet_model(gco_block*, int, ug_object_read_state* state) {
  if (state) {
    state->created_facet_model = NULL_TAG;
    state->he_id = -1;
  }
  return missing("read_created_facet_model");
}

int replace_solids_by_fsols(gco_block*, int, ug_reader_tallies*) {
  return missing("replace_solids_by_fsols");
}

int release_feature_bodies() { return missing("release_feature_bodies"); }
