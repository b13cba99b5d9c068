// Placeholder until the feature classification lands.

#include "dbio/src/UG/RD_UG/csol/feature_suppression.h"
#include "framework/run_log.h"

// A null type is logged as an empty string, because %s must not be given a null pointer.
int classify_feature_type(tag_t feature, const char* type, const char*) {
  progress_error("ERROR : classify_feature_type (feature %d, type '%s') not available in this build\n",
                 static_cast<int>(feature), type ? type : "");
  return FEAT_UNSUPPORTED;
}
