// A PMI dimension that the views showing it see from behind, redrawn in the first such view.
#include "dbio/src/UG/RD_UG/drafting/dimension_reorient.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "dbio/src/UG/RD_UG/dim2/dim2_segments.h"
#include "dbio/src/UG/RD_UG/pmi/dim2_reorient.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_basic_tol.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_dim_prefs.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_view_orient.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/vector_algebra.h"
#include "geometry/drafting/dim2_graphics_ops.h"
#include "platform/nxopen/uf.h"

namespace {

constexpr double k_pi = 3.14159265358979323846;

// For a rotation matrix the transpose is the inverse, which is how at and vt are used below to go
// back to absolute coordinates.
void transpose(const double m[9], double t[9]) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) t[3 * c + r] = m[3 * r + c];
}

// Marks the flipped views as mismatches (the first chosen, the later ones "iso"). The count.
int mismatches_of(std::vector<PMI_view_struct>& views, int count, int* chosen) {
  // Changes the caller's view list as it counts: later flipped views are set to iso, so the chosen
  // one remains the sole flipped entry. chosen is -1 when the count is 0.
  int n = 0;
  *chosen = -1;
  for (int i = 0; i < count; ++i) {
    if (views[i].orient_status != PMI_VIEW_FLIPPED) continue;
    ++n;
    progress_info("INFO : annotation orient differs in view (%d of %d) tag %d '%s' \n", i, count,
                  static_cast<int>(views[i].view_tag), views[i].view_name.c_str());
    if (*chosen < 0)
      *chosen = i;
    else
      views[i].orient_status = PMI_VIEW_ISO;
  }
  return n;
}

}  // namespace

// Works out the reading order of the texts, their line numbers and the last text of several types.
// c is the text box corner in the same coordinates as the text origins. t must be freshly reset,
// because type2_pairs is added to and the last fields are written just when a matching text
// exists.
void order_dim_texts(dim_view_turn* t, const nx_drf_draft_aid_text_info* texts, int n, const double c[3]) {
  if (!t || !texts || n < 1) return;
  const double h = t->h;
  t->ntexts = n;
  t->x_order.resize(n);
  t->same_line.assign(n, -1);
  t->line.assign(n, 1);
  t->y_order.resize(n);
  t->types.resize(n);
  t->length.resize(n);
  t->x_offset.resize(n);
  t->y.resize(n);
  std::vector<double> ys(n);
  for (int i = 0; i < n; ++i) {
    t->x_order[i] = t->y_order[i] = i;
    t->types[i] = texts[i].text_type;
    t->length[i] = texts[i].length;
    t->x_offset[i] = std::fabs(texts[i].origin[0] - c[0]);
    t->y[i] = ys[i] = texts[i].origin[1];
  }
  // Sorting the copy ys carries y_order along, which then lists text indices from top to bottom.
  // t->y stays in NX's text order.
  sort_values_descending(ys.data(), t->y_order.data(), n);
  for (int p = 0; p < n; ++p)
    for (int q = p + 1; q < n; ++q) {
      const int a = t->x_order[p], b = t->x_order[q];
      // Texts less than half a height apart count as side by side, and the left one moves forward
      // in x_order. With h = 4, text 0 at (10, 20) and text 1 at (2, 20.5) are 0.5 apart, so
      // x_order becomes 1, 0. same_line is indexed by position in x_order, not by text.
      if (std::fabs(t->y[a] - t->y[b]) >= h / 2) continue;
      t->same_line[p] = p;
      t->same_line[q] = p;
      if (t->types[a] == 2 || t->types[b] == 2) ++t->type2_pairs;
      if (texts[a].origin[0] > texts[b].origin[0]) {
        progress_debug("INFO : Re-ordering text in x-order\n");
        std::swap(t->x_order[p], t->x_order[q]);
      }
    }
  int current = 1;
  for (int k = 1; k < n; ++k) {
    const int upper = t->y_order[k - 1], lower = t->y_order[k];
    if (t->y[upper] - t->y[lower] > h) {
      if (t->types[upper] == 2 || t->types[lower] == 2) ++t->type2_pairs;
      progress_debug("INFO : Assigning line num in y-order\n");
      t->line[lower] = ++current;
    } else {
      t->line[upper] = t->line[lower] = current;
    }
  }
  t->nlines = n > 0 ? current : 0;
  // Going through x_order makes the last match in reading order win when a type occurs more than
  // once.
  for (int p = 0; p < n; ++p) {
    const int i = t->x_order[p];
    if (t->types[i] == 1) t->last1 = i;
    if (t->types[i] == 2) t->last2 = i;
    if (t->types[i] == 5) t->last5 = i;
    if (t->types[i] == 6 || t->types[i] == 7) t->last67 = i;
  }
}

namespace {

// The text area in view coordinates and the box vector (none without a text box).
void text_area(tag_t tag, dim_view_turn* t, const double ang[3], int orientation) {
  double corner[3] = {0, 0, 0};
  // Without a text box, extents stays 0, and place_dim_texts then moves the texts by their own
  // origins.
  if (UF_DRF_ask_annotation_text_box(tag, corner, &t->box_length, &t->box_height) != 0) return;
  double c[3];
  mat3_mult_vec(t->a, corner, c);
  const double h = t->h, ta = t->angle;
  // The extra shifts for slanted text apply when the angle exceeds 0.01 radian and the orientation
  // preference is 3.
  const bool over = std::fabs(ta) > 0.01 && orientation == 3;
  if (t->xflip && over) {
    if (t->rotated) {
      c[1] += h;
      c[0] += 2 * h;
    } else {
      c[1] += 2 * h * std::sin(ta);
      c[0] -= 2 * h * std::sin(ta);
    }
  }
  // The corner is moved in the dimension's own frame, in multiples of the text height. With h = 4
  // and no slant it goes down by 4, or by 14 when there is a type 2 text.
  if (t->yflip) {
    if (t->last2 < 0) {
      if (over && t->rotated) {
        c[1] -= 5.5 * h;
        c[0] -= 4 * h;
      } else if (over) {
        c[1] += 2 * h * std::sin(ta);
      } else {
        c[1] -= h;
      }
    } else {
      c[1] -= 3.5 * h;
    }
  }
  double box_corner[3], corner_view[3];
  mat3_mult_vec(t->at, c, box_corner);
  mat3_mult_vec(t->v, box_corner, corner_view);
  // For x axes that are opposed, the cosine is -1. A box 30 long gives vx = -30, and the
  // subtraction for xflip turns that into c[0] + 30, so the area still extends along the text's
  // own x axis.
  const double vx = t->box_length * std::cos(ang[0]);
  const double vy = std::fabs(t->box_height * std::cos(ang[1]));
  const double right = t->xflip ? c[0] - vx : c[0] + vx;
  const double bottom = t->yflip ? c[1] + vy : c[1] - vy;
  const double pts[4][2] = {{c[0], c[1]}, {right, c[1]}, {c[0], bottom}, {right, bottom}};
  double lo_x = 0, hi_x = 0, lo_y = 0, hi_y = 0;
  // Corners go from the dimension's frame to absolute coordinates and then into the view. Minimum
  // and maximum are taken there, because a flip can exchange left with right or top with bottom.
  for (int k = 0; k < 4; ++k) {
    const double p[3] = {pts[k][0], pts[k][1], c[2]};
    double abs[3], in_view[3];
    mat3_mult_vec(t->at, p, abs);
    mat3_mult_vec(t->v, abs, in_view);
    lo_x = k ? std::min(lo_x, in_view[0]) : in_view[0];
    hi_x = k ? std::max(hi_x, in_view[0]) : in_view[0];
    lo_y = k ? std::min(lo_y, in_view[1]) : in_view[1];
    hi_y = k ? std::max(hi_y, in_view[1]) : in_view[1];
  }
  // Stored as x, y pairs: lower left, lower right, upper left, upper right. place_dim_texts relies
  // on this order, reading the left edge from index 0 and the top from index 5.
  const double e[8] = {lo_x, lo_y, hi_x, lo_y, lo_x, hi_y, hi_x, hi_y};
  std::copy(e, e + 8, t->dim_extents);
  t->extents = 1;
  const double vec[3] = {corner_view[0] - lo_x, corner_view[1] - hi_y, 0};
  double turned[3];
  mat3_mult_vec(t->a, vec, turned);
  mat3_mult_vec(t->vt, turned, t->box_vec);
}

}  // namespace

// Decides whether the dimension must be turned and prepares what the later steps need. The answer
// is in t->on; the return value is 1 just when the texts of a dimension to be turned could not be
// read. The object has its own matrix again on return unless giving it back failed.
int decide_dim_view_turn(tag_t tag, int subtype, const int* mpi, const double* mpr, double h, dim_view_turn* t) {
  if (!t || !mpi || !mpr) return 0;
  *t = dim_view_turn{};
  int instance = 0;
  // Dimensions that are not PMI display instances, or any when the option is off, leave with a
  // reset t, which makes the later steps do nothing.
  if (!nx_read_options.orient_pmi_in_view || UF_DRF_is_pmi_display_instance(tag, &instance) != 0 || !instance) return 0;
  double origin[3] = {0, 0, 0};
  UF_DRF_ask_origin(tag, origin);
  if (UF_CSYS_ask_matrix_of_object(tag, &t->own_matrix) != 0 || UF_CSYS_ask_matrix_values(t->own_matrix, t->a) != 0)
    return 0;  // no matrix of its own to give back
  transpose(t->a, t->at);
  t->h = h;
  t->angle = mpr[3] * k_pi / 180.0;
  std::vector<PMI_view_struct> views;
  int count = 0;
  check_pmi_orient_in_views(tag, t->a, &views, &count);
  // The reported count is limited to the views actually present, so the loops stay inside the
  // vector.
  count = std::min(count, static_cast<int>(views.size()));
  int flipped = 0, iso = 0, ok = 0;
  for (int i = 0; i < count; ++i) {
    const int st = views[i].orient_status;
    st == PMI_VIEW_FLIPPED ? ++flipped : st == PMI_VIEW_ISO ? ++iso : ++ok;
  }
  progress_debug("INFO : PMI in %d views (%d flipped, %d iso %d ok)\n", count, flipped, iso, ok);
  int chosen = -1, mismatches = 0;
  // A single view that shows the dimension correctly is enough to leave it alone. Two flipped
  // views and one iso view give 2 mismatches; two flipped and one correct give 0.
  if (flipped > 0 && ok == 0) mismatches = mismatches_of(views, count, &chosen);
  progress_debug("INFO : orient_status_in_view = %d\n", mismatches);
  const bool use_angle = nx_read_options.use_pmi_text_angle && t->angle > 0.001;
  if (mismatches > 0 && use_angle) {
    progress_debug("INFO : Re-checking PMI orient in view(s) for base_angle %f\n", t->angle);
    views.clear();
    // The check gets a copy of the matrix, since t->a is still needed unchanged for the text box
    // and the axis angles.
    double a[9];
    std::copy(t->a, t->a + 9, a);
    check_pmi_orient_in_views2(tag, a, &views, &count, t->angle);
    count = std::min(count, static_cast<int>(views.size()));
    // The count and the choice from the first check are discarded; the result that includes the
    // text angle decides.
    mismatches = 0;
    chosen = -1;
    for (int i = 0; i < count; ++i) {
      if (views[i].orient_status != PMI_VIEW_FLIPPED) continue;
      ++mismatches;
      progress_info("INFO : annotation orient differs in view (%d of %d) tag %d '%s' \n", i, count,
                    static_cast<int>(views[i].view_tag), views[i].view_name.c_str());
      if (chosen < 0) chosen = i;
    }
  }
  if (mismatches == 0) return 0;
  if (mismatches > 1) {
    progress_debug("INFO : PMI orient does not match view orient\n");
    progress_debug("        but PMI is displayed in %d views [NOT YET FULLY SUPPORTED]\n", count);
    progress_debug("  -- The PMI will be reoriented to that of the FIRST view only\n");
  }
  t->on = 1;
  t->rotated = use_angle ? 1 : 0;
  int n = 0;
  nx_drf_draft_aid_text_info* texts = nullptr;
  if (UF_DRF_ask_draft_aid_text_info(tag, &n, &texts) != 0 || n < 0) {
    // A negative count is replaced by 0 before NX's array is released.
    if (texts) UF_DRF_free_text(n > 0 ? n : 0, &texts);
    progress_error("Error - Unable to read text info from dim (tag %d, subtype %d) for rendering\n",
                   static_cast<int>(tag), subtype);
    t->on = 0;
    return 1;
  }
  double corner[3] = {0, 0, 0}, c[3] = {0, 0, 0}, bl = 0, bh = 0;
  // If there is no text box, c stays at zero and the x offsets are measured from there.
  if (UF_DRF_ask_annotation_text_box(tag, corner, &bl, &bh) == 0) mat3_mult_vec(t->a, corner, c);
  if (n == 0 || !texts) {
    progress_error("Error - No text info read from dim (tag %d, subtype = %d) for rendering\n", static_cast<int>(tag),
                   subtype);
    progress_info("please check output - continuing with graphic data (lines/arrows/etc)\n");
  } else {
    order_dim_texts(t, texts, n, c);
  }
  if (texts) UF_DRF_free_text(n, &texts);
  tag_t work = NULL_TAG;
  char name[NXK_TEXT_BUFSIZE] = {};
  if (report_uf_error("UF_VIEW_ask_tag_of_view_name for current work view", UF_VIEW_ask_work_view(&work)) == 0 && work)
    UF_OBJ_ask_name(work, name);
  progress_debug("INFO : Current work view = '%s'\n", name);
  std::copy(views[chosen].view_matrix, views[chosen].view_matrix + 9, t->v);
  transpose(t->v, t->vt);
  double ang[3];
  // Compares the axes row by row: the dimension's x with the view's x, then y with y and z with z.
  for (int i = 0; i < 3; ++i) ang[i] = vec_angle(t->a + 3 * i, t->v + 3 * i);
  // The two tests differ: a turn of x beyond 0.001 radian sets xflip, but y must be within 0.001
  // of exactly opposite to set yflip.
  t->xflip = ang[0] > 0.001 ? 1 : 0;
  t->yflip = std::fabs(ang[1] - k_pi) < 0.001 ? 1 : 0;
  // With the angle at zero, text_area uses the full box height, as the cosine is 1.
  if (!t->yflip) ang[1] = 0;
  progress_debug("INFO : xflip = %d, yflip = %d\n", t->xflip, t->yflip);
  text_area(tag, t, ang, mpi[9]);
  if (report_uf_error("UF_CSYS_create_matrix", UF_CSYS_create_matrix(t->v, &t->view_matrix)) != 0)
    t->view_matrix = NULL_TAG;
  if (t->view_matrix) {
    const int st = UF_CSYS_edit_matrix_of_object(tag, t->view_matrix);
    if (st != 0 && ug_diagnostics_on()) report_uf_error("UF_CSYS_edit_matrix_of_object", st);
    if (st == 0) {
      // Must be set before the call below, because leave_dim_view returns early without it. The
      // object is turned and put straight back here; enter_dim_view turns it again for the actual
      // reading.
      t->holds_view = 1;
      progress_debug("INFO : Dim (Tag %d) re-oriented\n", static_cast<int>(tag));
      leave_dim_view(tag, t, false);
    }
  }
  return 0;
}

// Moves what was read in the dimension's own orientation over to the view's. Graphics from index
// first on go back to absolute coordinates through at and into the view through v; earlier
// graphics are not touched.
void enter_dim_view(tag_t tag, dim_view_turn* t, gco::dimension2* d, int first) {
  if (!t || !t->on || !d) return;
  if (d->ngraphics > first) reorient_dim2_graphics(d, first, d->ngraphics, t->at, t->v);
  if (t->view_matrix &&
      report_uf_error("UF_CSYS_edit_matrix_of_object", UF_CSYS_edit_matrix_of_object(tag, t->view_matrix)) == 0)
    t->holds_view = 1;
  // The texts read so far are dropped, not converted. The origin parameters are then read again,
  // with the view matrix already set on the object if that succeeded.
  for (int i = 0; i < d->ntext; ++i) free_dim2_texts(&d->text[i]);
  delete[] d->text;
  d->text = nullptr;
  d->ntext = 0;
  dr_ug_dim2_origin_params(tag, d);
}

// Gives the texts their places in the view by rewriting the origins in NX's text array. The order
// and line tables in t are indexed by text, so a different number of texts from the one seen by
// order_dim_texts is refused.
void place_dim_texts(dim_view_turn* t, gco::dimension2* d, nx_drf_draft_aid_text_info* texts, int n) {
  if (!t || !t->on || !texts || n < 1 || n != t->ntexts) return;
  const double h = t->h;
  // Without a text area each text goes to its own origin in the view.
  if (!t->extents) {
    for (int i = 0; i < n; ++i) {
      double abs[3], in_view[3];
      mat3_mult_vec(t->at, texts[i].origin, abs);
      mat3_mult_vec(t->v, abs, in_view);
      std::copy(in_view, in_view + 3, texts[i].origin);
    }
    return;
  }
  // The heights of the other texts are kept relative to one reference: the last type 5 text, or
  // else the last type 1 text.
  const int ref = t->last5 >= 0 ? t->last5 : t->last1;
  std::vector<double> adj(n, 0.0);
  if (n > 1 && ref >= 0) {
    // lift is the extra room a basic-tolerance box needs beyond the text in it. A box from y = 10
    // to y = 18 with h = 4 gives 8 - 4 / 1.33, about 4.99. It stays 0 without such a box, and
    // whenever a type 2 text exists.
    double lift = 0;
    std::vector<int> tol;
    if (d && t->last67 >= 0 && t->last2 < 0 && find_basic_tol_graphics(d, &tol) == 1) {
      double box[8];
      if (get_basic_tol_box(d, static_cast<int>(tol.size()), tol.data(), box) == 0)
        lift = (std::max({box[1], box[3], box[5], box[7]}) - std::min({box[1], box[3], box[5], box[7]})) - h / 1.33;
    }
    for (int i = 0; i < n; ++i) {
      if (i == ref || t->line[i] == t->line[ref])
        adj[i] = t->line[i] > 1 ? lift : 0.0;
      else
        adj[i] = lift < 1e-4 ? t->y[ref] - t->y[i] : t->y[ref] + lift - t->y[i] - h;
    }
    progress_debug("INFO : Y adj = :-\n");
    for (int i = 0; i < n; ++i) progress_debug("  %f\n", adj[i]);
  }
  const double z = (d && d->ntext > 0 && d->text && d->text[0] ? d->text[0]->origin[2] : 0.0) + t->box_vec[2];
  double cum = 0;
  for (int p = 0; p < n; ++p) {
    const int i = t->x_order[p];
    const bool new_line = t->nlines > 1 && p > 0 && t->line[t->x_order[p - 1]] != t->line[i];
    // x starts again at the left edge for a new line, and the line's first text gets its own
    // offset.
    if (new_line) cum = 0;
    const double xoff = p == 0 || new_line ? t->x_offset[i] : 0.0;
    texts[i].origin[0] = t->dim_extents[0] + xoff + cum;
    // The next text on the line starts after this one plus a gap of 0.3 h. With left edge 100,
    // offset 1, length 10 and h = 4, the first text is at 101, cum becomes 12.2 and the second
    // text is at 112.2.
    if (t->same_line[p] >= 0) cum += t->length[i] + 0.3 * h + xoff;
    texts[i].origin[1] = t->dim_extents[5] - (h * t->line[i] + (t->line[i] - 1) * 0.5 * h);
    texts[i].origin[2] = z;
  }
  // With a reference text, the line-based heights just set are replaced by distances from that
  // reference; x and z are kept.
  if (n > 1 && ref >= 0)
    for (int k = 0; k < n; ++k) {
      const int i = t->y_order[k];
      const double before[3] = {texts[i].origin[0], texts[i].origin[1], texts[i].origin[2]};
      texts[i].origin[1] = texts[ref].origin[1] - adj[i];
      progress_debug("INFO : Orig (%f %f %f) => (after y_adj) text %d (%d), org (%f %f %f)\n", before[0], before[1],
                     before[2], i, k, texts[i].origin[0], texts[i].origin[1], texts[i].origin[2]);
    }
  // The basic-tolerance box and the dual brackets back against their moved texts.
  if (!d || !(t->xflip || t->yflip) || d->ngraphics < 1) return;
  // These searches and moves come last because the boxes and brackets are fitted to the final text
  // origins.
  std::vector<int> brackets, tol;
  find_dual_bracket_graphics(d, &brackets);
  const int has_tol = find_basic_tol_graphics(d, &tol);
  if (has_tol == 1 && t->last67 >= 0)
    reposition_basic_tol_lines(d, texts, n, t->box_length, t->box_height, static_cast<int>(tol.size()), tol.data());
  // The brackets are moved as a set of six graphics. With another count they stay where they are.
  if (t->type2_pairs > 0 && t->last2 >= 0 && brackets.size() == 6)
    reposition_dual_brackets(d, t->xflip, t->yflip, texts, n, t->last2, 6, brackets.data());
}

// Takes the text angle back out of the graphics from index first on, for dimensions whose views
// were checked with that angle.
void rotate_dim_strokes(const dim_view_turn* t, gco::dimension2* d, int first) {
  if (!t || !t->on || !t->rotated || !d || d->ngraphics <= first) return;
  rotate_dim2_graphics(d, first, -t->angle);
}

// Gives the object its own matrix back. It does nothing unless the view matrix is set, so it can
// be called on every way out, and again after a successful reset.
void leave_dim_view(tag_t tag, dim_view_turn* t, bool log) {
  if (!t) return;
  if (log && t->on) progress_debug("INFO : Reset dim2 orient\n");
  if (!t->holds_view || !t->own_matrix) return;
  // The flag is cleared just on success, so a later call tries again after a failure.
  if (report_uf_error("UF_CSYS_edit_matrix_of_object", UF_CSYS_edit_matrix_of_object(tag, t->own_matrix)) == 0)
    t->holds_view = 0;
}
