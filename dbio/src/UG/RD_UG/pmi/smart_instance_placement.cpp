// Placement of a smart model instance's dimension2: text box extents, the turn into the
// first view, associativity, text orientation and origin, and the leader.

#include "dbio/src/UG/RD_UG/pmi/smart_instance_placement.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/dim2/dim2_assoc.h"
#include "dbio/src/UG/RD_UG/dim2/dim2_leaders.h"
#include "dbio/src/UG/RD_UG/pmi/pd_note_texts.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_view_orient.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/session/ug_work_view.h"
#include "dbio/src/UG/drafting/dimensions/dim_counts.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/record_utils.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_session.h"
#include "platform/nxopen/uf_views.h"

namespace {

// out = m v (m by rows).
void mul(const double m[9], const double v[3], double out[3]) {
  // The result is built in r first, so out may be the same array as v; smart_box_extents relies on
  // this when it turns its sides in place.
  double r[3];
  for (int i = 0; i < 3; ++i) r[i] = m[3 * i] * v[0] + m[3 * i + 1] * v[1] + m[3 * i + 2] * v[2];
  std::copy(r, r + 3, out);
}
// out = transpose(m) v.
void mul_t(const double m[9], const double v[3], double out[3]) {
  // Since the rows of m are perpendicular unit axes, the transpose undoes mul: it takes a point
  // from the annotation plane back to model coordinates.
  double r[3];
  for (int i = 0; i < 3; ++i) r[i] = m[i] * v[0] + m[3 + i] * v[1] + m[6 + i] * v[2];
  std::copy(r, r + 3, out);
}

// The turn of a matrix about its axis, degrees (for the log only).
double rot_angle(const double m[9]) {
  // The diagonal sums to 1 + 2 cos(angle); a quarter turn about Z sums to 1 and gives 90. The
  // clamp keeps rounding from pushing acos out of its range.
  const double c = std::clamp((m[0] + m[4] + m[8] - 1.0) / 2.0, -1.0, 1.0);
  return std::acos(c) * 180.0 / 3.14159265358979323846;
}
void transpose(const double m[9], double t[9]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[3 * j + i] = m[3 * i + j];
}

void log_rows(const double m[9], const char* fmt) {
  for (int i = 0; i < 3; ++i) progress_debug(fmt, m[3 * i], m[3 * i + 1], m[3 * i + 2]);
}

// [out] m: the annotation's matrix. 0, or the failing status (*which 1 for the matrix
// object, 2 for its values).
int ask_matrix(tag_t tag, double m[9], int* which) {
  // A status of 0 with a null matrix tag is turned into -1, so a caller testing only the return
  // value still sees the failure. m is written only when both calls succeed.
  tag_t mtx = 0;
  int st = UF_CSYS_ask_matrix_of_object(tag, &mtx);
  if (st != 0 || !mtx) {
    *which = 1;
    return st ? st : -1;
  }
  double v[9];
  st = UF_CSYS_ask_matrix_values(mtx, v);
  if (st != 0) {
    *which = 2;
    return st;
  }
  std::copy(v, v + 9, m);
  return 0;
}

// Each corner (plane of m, height z) into the plane of v.
void turn_extents(double e[8], const double m[9], const double v[9], double z) {
  // A corner holds only x and y, so the height z of the text plane is needed to place it in model
  // space before projecting it on the axes of v. The height that results is dropped. With m the
  // identity and v a half turn about Z, corner (2, 1) becomes (-2, -1).
  for (int k = 0; k < 4; ++k) {
    double c[3] = {e[2 * k], e[2 * k + 1], z}, w[3];
    mul_t(m, c, w);
    mul(v, w, c);
    e[2 * k] = c[0];
    e[2 * k + 1] = c[1];
  }
}

// Lower below upper, left left of right again. 1 when a pair changed places.
int flip_extents(double e[8]) {
  // The order is lower-left, lower-right, upper-left, upper-right. A box from (0, 0) to (2, 1)
  // after a half turn reads (0, 0), (-2, 0), (0, -1), (-2, -1). Swapping the two edges and then
  // the two sides gives (-2, -1), (0, -1), (-2, 0), (0, 0). Equal values cause no swap.
  int swapped = 0;
  if (e[1] > e[5]) {
    for (int i = 0; i < 4; ++i) std::swap(e[i], e[4 + i]);
    swapped = 1;
  }
  if (e[0] > e[2]) {
    std::swap(e[0], e[2]), std::swap(e[1], e[3]);
    std::swap(e[4], e[6]), std::swap(e[5], e[7]);
    swapped = 1;
  }
  return swapped;
}

// Draws the upper corners above the box and the lower ones below it, matching the order in which e
// stores them.
void log_box(const double e[8]) {
  progress_debug("     (%f, %f)  (%f, %f)\n", e[4], e[5], e[6], e[7]);
  progress_debug("     +-------------------------+\n");
  progress_debug("     |                         |\n");
  progress_debug("     +-------------------------+\n");
  progress_debug("     (%f, %f)  (%f, %f)\n", e[0], e[1], e[2], e[3]);
}

// An index outside the text list falls back to block 0. The result is null for a missing
// dimension, for one without text or for an empty entry, so callers test it before use.
gco::Gco_char_block2* product_block(const smart_instance_placement* p, gco::dimension2* d) {
  if (!d || d->ntext <= 0 || !d->text) return nullptr;
  const int i = p->text_index >= 0 && p->text_index < d->ntext ? p->text_index : 0;
  return d->text[i];
}

// A failed query counts as not being a display instance, which also keeps
// place_smart_model_instance from turning the annotation.
void display_instance(smart_instance_placement* p) {
  int is = 0;
  const int st = UF_DRF_is_pmi_display_instance(p->tag, &is);
  if (st != 0) {
    report_uf_error("calling UF_DRF_is_pmi_display_instance", st);
    p->display_instance = 0;
    return;
  }
  p->display_instance = is ? 1 : 0;
  progress_debug("INFO : Dim tag %d is %sa display instance\n", static_cast<int>(p->tag), is ? "" : "NOT ");
}

// Must run before reorient, because p->matrix has to hold the annotation's axes as they were when
// the box was measured; store_extents later converts from them. extents_computed is set only at
// the end, so an early return leaves no extents to store.
void text_box_extents(smart_instance_placement* p) {
  tag_t mtx = 0;
  int st = UF_CSYS_ask_matrix_of_object(p->tag, &mtx);
  progress_debug("UF_CSYS_ask_matrix_of_object returns %d\n", st);
  if (st != 0 || !mtx) return;
  double m[9];
  st = UF_CSYS_ask_matrix_values(mtx, m);
  if (st != 0) {
    report_uf_error("calling UF_CSYS_ask_matrix_values", st);
    return;
  }
  progress_debug("Matrix values %f, %f, %f\n", m[0], m[1], m[2]);
  progress_debug("              %f, %f, %f\n", m[3], m[4], m[5]);
  progress_debug("              %f, %f, %f\n", m[6], m[7], m[8]);
  std::copy(m, m + 9, p->matrix);
  double corner[3] = {0, 0, 0}, length = 0, height = 0;
  st = UF_DRF_ask_annotation_text_box(p->tag, corner, &length, &height);
  if (st != 0) {
    if (ug_read_state.debug) report_uf_error("calling UF_DRF_ask_annotation_text_box", st);
    return;
  }
  progress_debug("INFO : text box origin (%f %f %f), box_height = %f, box_length = %f\n", corner[0], corner[1],
                 corner[2], height, length);
  // Set apart from extents_computed, because text_origin needs only the length and height.
  p->box_read = 1;
  std::copy(corner, corner + 3, p->box_corner);
  p->box_length = length;
  p->box_height = height;
  double angle = 0.0;
  // An annotation for which no symbol angle can be had is treated as unturned.
  if (get_pmi_surface_finish_symbol_angle(p->tag, &angle) != 0) angle = 0.0;
  smart_box_extents(m, corner, length, height, angle, p->extents);
  p->extents_computed = 1;
}

// Compares the annotation with its views and, when the first one differs, gives it the matrix
// recorded for that view. It edits the NX object itself, so whatever reads the matrix or origin
// afterwards gets the new values.
void reorient(smart_instance_placement* p) {
  const int tag = static_cast<int>(p->tag);
  double o[3] = {0, 0, 0}, m[9];
  int st = UF_DRF_ask_origin(p->tag, o);
  if (st != 0) report_uf_error("calling UF_DRF_ask_origin", st);
  int which = 0;
  st = ask_matrix(p->tag, m, &which);
  if (st != 0) {
    report_uf_error(which == 1 ? "calling UF_CSYS_ask_matrix_of_object" : "calling UF_CSYS_ask_matrix_values", st);
    run_status.read_status = 1;
    return;
  }
  // Kept from before the edit, since store_extents needs the old origin with the old matrix to
  // find the height of the text plane.
  std::copy(o, o + 3, p->reorient_origin);
  progress_debug("INFO : ann (tag %d) matrix :\n", tag);
  log_rows(m, "%f %f %f\n");
  if (ug_read_state.debug) {
    double t[9];
    transpose(m, t);
    progress_debug("INFO : Annot matrix rot angle = %f\n", rot_angle(m));
    progress_debug("INFO : Annot (inv) matrix rot angle = %f\n", rot_angle(t));
  }
  std::vector<PMI_view_struct> views;
  int count = 0;
  // This call may also change the work view of the current layout, which is why the work view is
  // asked for again further down.
  if (check_pmi_orient_in_views(p->tag, m, &views, &count) != 0) return;
  const int n = std::min(count, static_cast<int>(views.size()));
  bool first_differs = false;
  for (int i = 0; i < n; ++i) {
    // Everything except ok counts as differing, so an iso view does too. Its record holds the
    // view's own matrix, while a flipped one holds the corrected annotation matrix.
    if (views[static_cast<size_t>(i)].orient_status == PMI_VIEW_OK) continue;
    progress_info("INFO : annotation orient differs in view (%d of %d) tag %d '%s' \n", i, n,
                  static_cast<int>(views[static_cast<size_t>(i)].view_tag),
                  views[static_cast<size_t>(i)].view_name.c_str());
    if (i == 0) first_differs = true;
  }
  // Differences in later views are only logged, because one annotation can take one orientation
  // and the first view decides it.
  if (!first_differs) return;
  if (n >= 2) {
    progress_debug("INFO : PMI orient does not match view orient\n");
    progress_debug("        but PMI is displayed in %d views [NOT YET FULLY SUPPORTED]\n", n);
    progress_debug("  -- The PMI will be reoriented to that of the FIRST view only\n");
  }
  p->reoriented = 1;
  std::copy(views[0].view_matrix, views[0].view_matrix + 9, p->view_matrix);
  const double* v = p->view_matrix;
  std::string work_name;
  int work_tag = 0;
  st = ask_work_view_name_ug(&work_name, &work_tag);
  if (st != 0) report_uf_error("UF_VIEW_ask_tag_of_view_name for current work view", st);
  if (ug_read_state.debug) {
    double t[9];
    transpose(v, t);
    progress_debug("INFO : Annot matrix View rot angle = %f\n", rot_angle(v));
    progress_debug("INFO : Annot matrix (inv) View rot angle = %f\n", rot_angle(t));
  }
  // Worked out for the log only: the edit below replaces the matrix and sets no origin.
  double in_plane[3], in_view[3];
  mul(m, o, in_plane);
  mul_t(v, in_plane, in_view);
  progress_debug(" Org (orig) (%f %f %f) (view applied) (%f %f %f)\n", o[0], o[1], o[2], in_view[0], in_view[1],
                 in_view[2]);
  tag_t mtx = 0;
  // NX attaches a matrix object, not nine numbers, so one is created from the values before the
  // annotation can refer to it.
  st = UF_CSYS_create_matrix(v, &mtx);
  if (st != 0) {
    report_uf_error("calling UF_CSYS_create_matrix", st);
    return;
  }
  st = UF_CSYS_edit_matrix_of_object(p->tag, mtx);
  if (st != 0) {
    report_uf_error("calling UF_CSYS_edit_matrix_of_object", st);
    return;
  }
  // Read back from NX so that the log shows what the annotation now holds.
  double o2[3] = {0, 0, 0}, m2[9];
  st = UF_DRF_ask_origin(p->tag, o2);
  if (st != 0) report_uf_error("calling UF_DRF_ask_origin", st);
  if (ask_matrix(p->tag, m2, &which) != 0) return;
  progress_debug("INFO : ann (tag %d) matrix :\n", tag);
  log_rows(m2, "%f %f %f\n");
  progress_debug("INFO : Dim (Tag %d) re-oriented\n", tag);
  progress_debug(" Org (%f %f %f)\nMatrix\n", o2[0], o2[1], o2[2]);
  log_rows(m2, "%f %f %f \n");
}

// Only the first entry is used, however many leaders there are. arrow_read tells the later steps
// whether arrow_point holds a value.
void arrow_point(smart_instance_placement* p) {
  int n = 0;
  nx_drf_assoc* data = nullptr;
  const int st = UF_DRF_ask_associativity_data(p->tag, &n, &data);
  if (st != 0) report_uf_error("calling UF_DRF_ask_associativity_data", st);
  if (st == 0 && n > 0 && data) {
    progress_debug("INFO : num leaders = %d\n", n);
    std::copy(data[0].point, data[0].point + 3, p->arrow_point);
    p->arrow_read = 1;
  }
  // NX allocates the array for the caller, so it is released here once the point has been copied.
  UF_free(data);
}

// Runs after reorient, so the matrix read here already includes any turn into the view. A missing
// matrix object marks the read as failed in run_status, whereas unreadable values are only logged.
void text_orientation(smart_instance_placement* p, gco::dimension2* d) {
  double m[9];
  int which = 0;
  const int st = ask_matrix(p->tag, m, &which);
  if (st != 0) {
    if (which == 1) {
      report_uf_error("calling UF_CSYS_ask_matrix_of_object", st);
      run_status.read_status = 1;
    } else {
      progress_info("Failure to read matrix values : ier = %d\n", st);
    }
    return;
  }
  log_rows(m, "%f %f %f\n");
  gco::Gco_char_block2* t = product_block(p, d);
  if (!t) return;
  // Stored transposed: the annotation's X axis, row 0 of m, becomes column 0 of orient.
  // text_origin reads it back in the same layout.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t->orient[j][i] = m[3 * i + j];
  if (p->arrow_read) {
    double pt[3];
    mul(m, p->arrow_point, pt);
    progress_debug("INFO : arrow pt (abs model) = %f %f %f\n", p->arrow_point[0], p->arrow_point[1],
                   p->arrow_point[2]);
    progress_debug("INFO : arrow pt (transformed) = %f %f %f\n", pt[0], pt[1], pt[2]);
  }
}

// Without a reorientation the extents are stored as measured. Otherwise they still lie in the old
// plane and are moved to the new one first.
void store_extents(smart_instance_placement* p, gco_block* block, int gco_id) {
  if (!p->extents_computed) return;
  if (p->reoriented) {
    double z[3];
    // z[2] is the height of the old origin along the old plane's normal, shared by all four
    // corners.
    mul(p->matrix, p->reorient_origin, z);
    turn_extents(p->extents, p->matrix, p->view_matrix, z[2]);
    progress_debug(" Dim_extents (re-oriented)\n");
    log_box(p->extents);
    // A turn can leave the corners in the wrong slots, so they are put in order again before being
    // stored.
    if (flip_extents(p->extents)) {
      progress_debug(" Dim_extents (flipped)\n");
      log_box(p->extents);
    }
  }
  set_dim_extents_attr(block, gco_id, p->extents);
}

void text_origin(smart_instance_placement* p, gco::dimension2* d) {
  double o[3] = {0, 0, 0};
  const int st = UF_DRF_ask_origin(p->tag, o);
  if (st != 0) {
    report_uf_error("calling UF_DRF_ask_origin", st);
    return;
  }
  progress_debug("UF_DRF_ask_origin returns %f, %f, %f\n", o[0], o[1], o[2]);
  gco::Gco_char_block2* t = product_block(p, d);
  // The origin has been asked for and logged by now, but it is stored only for a successful
  // instance that has a text block.
  if (!p->success || !t) return;
  const gco::Gco_char_block2* first = d->text[0];
  double r[3];
  // With the transposed orient this is row i of the annotation matrix times o, which takes the
  // model origin into the text plane. It therefore needs the orientation to be set beforehand.
  for (int i = 0; i < 3; ++i) r[i] = first->orient[0][i] * o[0] + first->orient[1][i] * o[1] + first->orient[2][i] * o[2];
  // A balloon's text sits inside its circle; without a box there is no size to move by.
  if (d->dim_type == 13 && p->box_read) {
    // A box 20 long and 10 high moves the text 3 to the right and 1.5 down.
    r[0] += 0.15 * p->box_length;
    r[1] -= 0.15 * p->box_height;
  }
  std::copy(r, r + 3, t->origin);
}

}  // namespace

// Takes the upper-left corner into the plane of m and adds the sides: xs runs right, ys runs down.
// A corner at (1, 5) with length 4 and height 2 gives (1, 3), (5, 3), (1, 5), (5, 5). A nonzero
// angle turns both sides about that upper-left corner, which itself stays put.
int smart_box_extents(const double m[9], const double upper_left[3], double length, double height, double angle,
                      double extents[8]) {
  double c[3];
  mul(m, upper_left, c);
  double xs[3] = {length, 0, 0}, ys[3] = {0, -height, 0};
  int result = 0;
  if (angle != 0.0) {
    // The axis Y side x X side: +Z of the plane for any box with both sides.
    double axis[3] = {ys[1] * xs[2] - ys[2] * xs[1], ys[2] * xs[0] - ys[0] * xs[2], ys[0] * xs[1] - ys[1] * xs[0]};
    const double len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    double r[3][3];
    if (len > 0) {
      for (double& a : axis) a /= len;
    }
    // A box with a zero side has no axis, and the matrix routine can fail as well. Both give -1,
    // yet the extents are still filled in with the unturned sides.
    if (len > 0 && make_axis_rotation_matrix(axis, angle, r) == 0) {
      const double rm[9] = {r[0][0], r[0][1], r[0][2], r[1][0], r[1][1], r[1][2], r[2][0], r[2][1], r[2][2]};
      mul(rm, xs, xs);
      mul(rm, ys, ys);
    } else {
      result = -1;
    }
  }
  extents[0] = c[0] + ys[0];
  extents[1] = c[1] + ys[1];
  extents[2] = c[0] + ys[0] + xs[0];
  extents[3] = c[1] + ys[1] + xs[1];
  extents[4] = c[0];
  extents[5] = c[1];
  extents[6] = c[0] + xs[0];
  extents[7] = c[1] + xs[1];
  return result;
}

// The same turn and reordering as in store_extents, for callers that hold their own box. Returns 1
// when corners changed places.
int reorient_smart_extents(double e[8], const double m[9], const double v[9], double z) {
  turn_extents(e, m, v, z);
  return flip_extents(e);
}

// The order matters: the box is measured before reorient changes the annotation, and the
// orientation is read after it. The extents are stored once it is known whether a turn is needed,
// and the origin comes last because it uses the stored orientation. The result is 0 in every case,
// with failures showing up in the flags of p and in the log.
int place_smart_model_instance(smart_instance_placement* p, gco::dimension2* d, gco_block* block, int gco_id) {
  if (!p) return 0;
  if (p->success && d) {
    display_instance(p);
    text_box_extents(p);
    // The annotation is edited only when the option asks for it and NX confirmed a display
    // instance.
    if (nx_read_options.orient_pmi_in_view && p->display_instance) reorient(p);
    dr_ug_dim2_associativity(p->tag, d);
    arrow_point(p);
    text_orientation(p, d);
    store_extents(p, block, gco_id);
  }
  text_origin(p, d);
  return 0;
}

// A fallback that needs arrow_read, so it has to follow place_smart_model_instance. It adds
// nothing when the dimension already has a leader, and returns -1 only when the stroke routine
// fails.
int add_smart_instance_leader(smart_instance_placement* p, gco::dimension2* d, gco_block* block, int gco_id) {
  if (!p || !d || !p->arrow_read) return 0;
  int leaders = 0, frames = 0, lines = 0, others = 0;
  count_dim_graphics(d, &leaders, &frames, &lines, &others);
  if (leaders > 0) return 0;
  progress_info("INFO : No leaders created using OPENPP, using old method\n");
  const int slot = gco_id;
  // Without extents there is no box to attach to, so the variant that does without one is used,
  // whatever leader_orientation says.
  if (!p->extents_computed)
    return add_stroke_text_leader2(d, p->arrow_point, p->stubb_size, p->arrow_size, p->arrow_line_font, block,
                                   &slot) == 0 ? 0 : -1;
  // With extents present, a leader is drawn only when the orientation is -1.
  if (p->leader_orientation != -1) return 0;
  if (d->ntext <= 0 || !d->text || !d->text[0]) return 0;  // no text to take a side from
  const int side = p->arrow_point[0] > d->text[0]->origin[0] ? 2 : 1;
  return add_stroke_text_leader(d, p->arrow_point, p->stubb_size, p->arrow_size, p->arrow_line_font, side,
                                p->extents, block, &slot) == 0 ? 0 : -1;
}
