// Placeholder until the NX Open annotation component classes of the session are built: no
// component lines, so the text reader uses NX's own rows.
#include "dbio/src/UG/RD_UG/drafting/dim2_text.h"

int get_annotation_text_component_data(tag_t, int, char*** lines) {
  if (lines) *lines = nullptr;
  return 0;
}
