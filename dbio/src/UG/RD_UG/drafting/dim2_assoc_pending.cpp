// A placeholder until the PMI association classes of the NX session are built: it reports
// and gives nothing.
#include "dbio/src/UG/RD_UG/drafting/dim2_assoc.h"

#include "framework/run_log.h"

int read_tag_pmi_assoc_object(tag_t, int* count, tag_t** tags, int*) {
  if (count) *count = 0;
  if (tags) *tags = nullptr;
  progress_error("read_tag_pmi_assoc_object not available in this build\n");
  return 0;
}
