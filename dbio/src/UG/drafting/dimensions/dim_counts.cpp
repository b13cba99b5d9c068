/*
 * Tallies the graphics, texts and frames of a dimension record without changing it. The functions
 * are independent of one another, accept a null dim and pass over null entries, so a sparsely
 * filled record gives low counts instead of a failure.
 */
#include "dbio/src/UG/drafting/dimensions/dim_counts.h"

#include <cmath>

#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/run_log.h"

namespace {

// Both axes must agree, so a horizontal or vertical line, equal in one axis, still has length.
bool zero_length(const gco::graphics_line& l) {
  return std::fabs(l.start.x - l.end.x) < 1e-6 && std::fabs(l.start.y - l.end.y) < 1e-6;
}

}  // namespace

int count_dim_graphics(const gco::dimension2* dim, int* leaders, int* frames, int* dim_lines,
                       int* others) {
  *leaders = *frames = *dim_lines = *others = 0;
  if (!dim || dim->ngraphics <= 0 || !dim->graphics) return 0;
  for (int i = 0; i < dim->ngraphics; ++i) {
    const gco::graphics* g = dim->graphics[i];
    if (!g) continue;
    const bool line = g->sub_type == 0;
    switch (g->type) {
      case 0:
        if (line && !zero_length(g->dim_graphics.dim_line)) ++*dim_lines;
        break;
      case 2:
        // The length test applies to lines alone; a sub_type 3 leader is counted without looking
        // at its ends.
        if ((line && !zero_length(g->dim_graphics.dim_line)) || g->sub_type == 3) ++*leaders;
        break;
      case 4:
      case 6:
        // The choice is between the two pointers, and the chosen counter is then raised. Frame
        // lines skip the length test.
        ++*(line ? frames : others);
        break;
      default:
        ++*others;
        break;
    }
  }
  if (ug_diagnostics_on()) {
    progress_debug("<DIM_INFO> - Dim ngraphics = %d\n", dim->ngraphics);
    progress_debug("<DIM_INFO> -  Num Leaders = %d, frames = %d, others = %d\n", *leaders,
                   *frames, *others);
  }
  return 0;
}

int has_value_text(const gco::dimension2* dim) {
  if (!dim || !dim->text) return 0;
  for (int i = 0; i < dim->ntext; ++i)
    if (dim->text[i] && dim->text[i]->text_type == 1) return 1;
  return 0;
}

int count_appended_texts(const gco::dimension2* dim) {
  if (!dim || !dim->text) return 0;
  int n = 0;
  for (int i = 0; i < dim->ntext; ++i) {
    if (!dim->text[i]) continue;
    switch (dim->text[i]->text_type) {
      case 4: case 5: case 6: case 7: case 9: case 10:
        ++n;
        break;
      default:
        break;
    }
  }
  return n;
}

int count_graphic_frames(const gco::dimension2* dim) {
  if (!dim || !dim->text) return 0;
  int n = 0;
  for (int i = 0; i < dim->ntext; ++i) {
    const gco::Gco_char_block2* t = dim->text[i];
    if (!t) continue;
    // A block can hold several framed sub-texts besides its own frame, so one block may add more
    // than 1.
    for (int j = 0; t->stxt && j < t->nstxt; ++j)
      if (t->stxt[j] && t->stxt[j]->frame && t->stxt[j]->frame->type == -1) ++n;
    if (t->frame && t->frame->type == -1) ++n;
  }
  return n;
}
