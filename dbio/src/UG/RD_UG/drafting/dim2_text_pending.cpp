// Placeholder until the annotation text reader is built: reports and adds nothing.
#include "dbio/src/UG/RD_UG/drafting/dim2_text.h"

#include "framework/run_log.h"

int dr_ug_dim2_text(int, tag_t, gco::dimension2*, const int*, char**, int, int, double*,
                    double*) {
  progress_error("dr_ug_dim2_text not available in this build\n");
  return -1;
}

int get_annotation_text_component_data(tag_t, int, char*** lines) {
  if (lines) *lines = nullptr;
  return 0;
}
