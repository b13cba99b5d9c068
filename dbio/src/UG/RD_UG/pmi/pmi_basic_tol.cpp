/*
 * Checks, measures and moves small groups of straight line graphics in a dimension2 record. The
 * three public functions take the same path: check_counts looks at the record and the number of
 * lines, then take_extents checks the graphics behind the indices while it gathers their bounds.
 * The two repositioning functions go on to compare those bounds with a text's origin and height
 * and hand an offset to shift. shift is the one step that writes to the record and it checks
 * nothing itself, so it has to come after take_extents on the same indices; that order is also why
 * a failed call moves nothing.
 */
#include "dbio/src/UG/RD_UG/pmi/pmi_basic_tol.h"

#include <cmath>

#include "framework/run_log.h"

namespace {

// Starts inverted, with each minimum above its maximum, so the first coordinate replaces both;
// this relies on coordinates within plus or minus 1000000. The ix and iy members name the graphic
// that set a bound and stay -1 on an axis that is not measured. They serve the log messages.
struct extents {
  double xmin = 1000000.0, xmax = -1000000.0, ymin = 1000000.0, ymax = -1000000.0;
  int ixmin = -1, ixmax = -1, iymin = -1, iymax = -1;
};

// The count and record checks; `what` names the lines in the messages.
bool check_counts(const gco::dimension2* d, int nlines, const int* indices, int expected, const char* what) {
  if (nlines != expected) {
    progress_error("ERROR: Unexpected dim2 %s graphics (%d - %d expected)\n", what, nlines, expected);
    return false;
  }
  const int ngraphics = d ? d->ngraphics : 0;
  // The last test asks for at least nlines graphics: with 4 lines, a record of 3 fails because 3
  // <= 3. A null record is reported as having 0 graphics.
  if (!d || !d->graphics || !indices || ngraphics <= nlines - 1) {
    progress_error("ERROR: Can't reorient dim2 %s graphics - ngraphics = %d\n", what, ngraphics);
    return false;
  }
  return true;
}

// Each line must be a graphic of the record of `type`, sub_type 0; with use_x / use_y its
// ends widen the extents.
bool take_extents(const gco::dimension2* d, int nlines, const int* indices, int type, bool use_x, bool use_y,
                  extents* e) {
  for (int k = 0; k < nlines; ++k) {
    const int i = indices[k];
    // Also stops on a negative index and on an empty entry of the graphics array. shift later
    // follows the same indices without looking, so it depends on this test.
    if (i < 0 || i >= d->ngraphics || !d->graphics[i]) {
      progress_error("ERROR: graphics index referenced (%d) is > ngraphics (%d)\n", i, d->ngraphics);
      return false;
    }
    const gco::graphics* g = d->graphics[i];
    if (g->type != type || g->sub_type != 0) {
      progress_error("ERROR: invalid graphics type (%d) at index %d\n", g->type, i);
      return false;
    }
    const gco::graphics_line& l = g->dim_graphics.dim_line;
    // Both ends are compared, since a line may run in either direction. The comparisons are
    // strict, so of two lines that touch the same bound the first one in indices keeps its number
    // there.
    for (const gco::drafting_xy& p : {l.start, l.end}) {
      if (use_x && p.x < e->xmin) e->xmin = p.x, e->ixmin = i;
      if (use_x && p.x > e->xmax) e->xmax = p.x, e->ixmax = i;
      if (use_y && p.y < e->ymin) e->ymin = p.y, e->iymin = i;
      if (use_y && p.y > e->ymax) e->ymax = p.y, e->iymax = i;
    }
  }
  return true;
}

// The indices need to be distinct: a graphic listed twice would be moved twice.
void shift(gco::dimension2* d, int nlines, const int* indices, double dx, double dy) {
  for (int k = 0; k < nlines; ++k) {
    gco::graphics_line& l = d->graphics[indices[k]]->dim_graphics.dim_line;
    l.start.x += dx;
    l.end.x += dx;
    l.start.y += dy;
    l.end.y += dy;
  }
}

}  // namespace

int get_basic_tol_box(const gco::dimension2* d, int nlines, const int* indices, double box[8]) {
  if (!check_counts(d, nlines, indices, 4, "basic tol")) return -1;
  progress_debug("INFO : basic tol graphics at : \n");
  progress_debug("     : %d %d  %d %d\n", indices[0], indices[1], indices[2], indices[3]);
  extents e;
  if (!take_extents(d, nlines, indices, 8, true, true, &e)) return -1;
  progress_debug("INFO : length = %f, xmin (%d) xmax (%d) = (%f %f), ymin (%d) ymax (%d) = (%f %f)\n", 0.0, e.ixmin,
                 e.ixmax, e.xmin, e.xmax, e.iymin, e.iymax, e.ymin, e.ymax);
  // The top row runs left to right like the bottom one, not round the box: x from 0 to 10 and y
  // from 0 to 4 give 0,0, 10,0, 0,4, 10,4.
  const double corners[8] = {e.xmin, e.ymin, e.xmax, e.ymin, e.xmin, e.ymax, e.xmax, e.ymax};
  for (int k = 0; k < 8; ++k) box[k] = corners[k];
  return 0;
}

int reposition_basic_tol_lines(gco::dimension2* d, const nx_drf_draft_aid_text_info* texts, int ntexts,
                               double box_length, double box_height, int nlines, const int* indices) {
  int ref = -1;
  // A lower choice is tried when the one before found no text. The inner loop has no break, so the
  // last match wins: text types 1, 5, 5, 2 give ref = 2.
  for (int want : {5, 1, 2}) {
    for (int i = 0; texts && i < ntexts; ++i)
      if (texts[i].text_type == want) ref = i;
    if (ref >= 0) break;
  }
  if (ref < 0) {
    progress_error("ERROR: No suitable text to reposition basic tol lines against\n");
    return -1;
  }
  if (!check_counts(d, nlines, indices, 4, "basic tol")) return -1;
  progress_debug("INFO : basic tol graphics at : \n");
  progress_debug("     : %d %d  %d %d\n", indices[0], indices[1], indices[2], indices[3]);
  const double* o = texts[ref].origin;
  const double h = texts[ref].height;
  extents e;
  if (!take_extents(d, nlines, indices, 8, true, true, &e)) return -1;
  progress_debug("INFO : Text org (%f %f %f), length = %f, xmin (%d) xmax (%d) = (%f %f), ymin (%d) ymax (%d) = (%f %f)\n",
                 o[0], o[1], o[2], texts[ref].length, e.ixmin, e.ixmax, e.xmin, e.xmax, e.iymin, e.iymax, e.ymin,
                 e.ymax);
  if (e.xmax - e.xmin >= box_length - h) {
    progress_debug("INFO : No basic tol line x-shifting required\n");
  } else {
    // Example: with h = 5, a text origin at x = 20 and the left edge at 0, dist is 20 and the
    // lines move right by 15, which leaves the edge at 15, one text height left of the origin.
    const double dist = std::fabs(o[0] - e.xmin);
    if (dist > h) shift(d, nlines, indices, dist - h, 0.0);
  }
  // The bounds were taken before the x shift but still hold here, because that shift leaves y
  // alone.
  if (e.ymax - e.ymin >= box_height - 1.5 * h) {
    progress_debug("INFO : No basic tol line y-shifting required\n");
  } else {
    // Example: with h = 3, a text origin at y = 10 and the bottom edge at 20, dist is 10 and the
    // lines move down by 11, to 9, a third of the height below the origin.
    const double dist = std::fabs(o[1] - e.ymin);
    if (dist > h) shift(d, nlines, indices, 0.0, -(dist + h / 3));
  }
  return 0;
}

int reposition_dual_brackets(gco::dimension2* d, int shift_x, int shift_y, const nx_drf_draft_aid_text_info* texts,
                             int ntexts, int text_index, int nlines, const int* indices) {
  if (!texts || text_index < 0 || text_index >= ntexts) {
    progress_error("ERROR: No text %d (of %d) to reposition dual brackets against\n", text_index, ntexts);
    return -1;
  }
  if (!check_counts(d, nlines, indices, 6, "dual bracket")) return -1;
  progress_debug("INFO : dual brackets graphics at :-\n");
  progress_debug("     : %d %d %d  %d %d %d\n", indices[0], indices[1], indices[2], indices[3], indices[4], indices[5]);
  const double* o = texts[text_index].origin;
  const double h = texts[text_index].height;
  extents e;
  // An axis whose flag is 0 is not measured and keeps its inverted start values, so the offsets
  // below have to stay behind the same flags.
  if (!take_extents(d, nlines, indices, 7, shift_x != 0, shift_y != 0, &e)) return -1;
  progress_debug("INFO : Text org (%f %f %f), length = %f, xmin (%d) xmax (%d) = (%f %f),ymin (%d) ymax (%d) = (%f %f)\n",
                 o[0], o[1], o[2], texts[text_index].length, e.ixmin, e.ixmax, e.xmin, e.xmax, e.iymin, e.iymax,
                 e.ymin, e.ymax);
  // Example with h = 4 and a text origin at (20, 10): a left edge at 5 gives dx = 15 - 2 = 13 and
  // ends at 18; a bottom at 18 gives dy = -(8 + 1.2) = -9.2 and ends at 8.8.
  double dx = 0.0, dy = 0.0;
  if (shift_x) {
    const double dist = std::fabs(o[0] - e.xmin);
    if (dist > h) dx = dist - 0.5 * h;
  }
  if (shift_y) {
    const double dist = std::fabs(o[1] - e.ymin);
    if (dist > h) dy = -(dist + 0.3 * h);
  }
  if (dx != 0.0 || dy != 0.0) shift(d, nlines, indices, dx, dy);
  return 0;
}
