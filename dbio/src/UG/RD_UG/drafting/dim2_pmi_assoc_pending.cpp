// Placeholders until the session's datum and feature-control-frame collections and the
// annotations' associative origins are built: they report, match and append nothing.
#include "dbio/src/UG/RD_UG/drafting/dim2_pmi_assoc.h"

#include "framework/run_log.h"

int read_datum_pmi_assoc(NXOpen::Part*, tag_t, int*, tag_t**, int*) {
  progress_warn("read_datum_pmi_assoc not available in this build\n");
  return 0;
}

int read_fcf_pmi_assoc(NXOpen::Part*, tag_t, int*, tag_t**, int*) {
  progress_warn("read_fcf_pmi_assoc not available in this build\n");
  return 0;
}

int append_pmi_assoc_origin(NXOpen::Annotations::Annotation*, int*, tag_t**) {
  progress_warn("append_pmi_assoc_origin not available in this build\n");
  return 0;
}
