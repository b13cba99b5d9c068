// A PMI note, label, balloon, datum symbol or frame that every view showing it sees from
// behind is redrawn in the first such view: its text area as seen there, its graphics moved
// into the view plane, NX rendering with the view's matrix, and its own matrix back after.
#include <algorithm>
#include <cmath>
#include <vector>

#include "dbio/src/UG/RD_UG/dim2/dim2_segments.h"
#include "dbio/src/UG/RD_UG/drafting/draft_aid_stroke_state.h"
#include "dbio/src/UG/RD_UG/pmi/dim2_reorient.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_pen_text.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_view_orient.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/record_utils.h"
#include "gco/vector_algebra.h"
#include "platform/nxopen/uf.h"

namespace {

constexpr double k_pi = 3.14159265358979323846;

// Writes the transpose of a row-major 3x3 matrix, which for a rotation matrix is also its inverse.
// The arrays m and t must differ, since an in-place call would overwrite entries not yet read.
void transpose(const double m[9], double t[9]) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) t[3 * c + r] = m[3 * r + c];
}

void log_angles(const char* what, const double m[9]) {
  double ang[3] = {0, 0, 0};
  matrix_to_rot_angles(m, ang);
  progress_debug("INFO : %s rot angles = %f %f %f\n", what, ang[0], ang[1], ang[2]);
}

void log_extents(const char* what, const double e[8]) {
  progress_debug("%s\n", what);
  for (int k = 0; k < 4; ++k) progress_debug("  %f %f\n", e[2 * k], e[2 * k + 1]);
}

// A point of the annotation plane (z given) into view coordinates: V (At p).
void plane_to_view(const aid_view_turn& t, double x, double y, double z, double out[3]) {
  const double p[3] = {x, y, z};
  double abs[3];
  mat3_mult_vec(t.at, p, abs);
  mat3_mult_vec(t.v, abs, out);
}

// All four conditions must hold before an aid is turned: the option is on, the aid is a display
// instance, it is not a weld symbol, and its kind can be oriented. Otherwise decide_aid_view_turn
// only stores the box it was given.
int eligible(const aid_stroke& s) {
  return nx_read_options.orient_pmi_in_view && s.is_instance && !s.is_weld && is_orientable_draft_aid(s.tag);
}

// Wraps the slot array in a block view reaching just past this aid's slot, so the attribute setter
// works whether the caller passed a block or a bare array.
void store_extents(aid_stroke& s) {
  gco_block view = fixed_block_view(aid_slots(s), *s.slot_index + 1, *s.slot_index + 1);
  set_dim_extents_attr(&view, *s.slot_index, s.dim_extents);
}

// The text area in view coordinates and the box vector (0 when there is no text box).
void text_area(aid_stroke& s, const double ang[3], double line0_len, const double offset_box[8], int offset_side) {
  // Needs the turn's matrices, flips and offset flag set beforehand. When NX gives no text box it
  // returns with extents_valid still 0, so no box is stored and the box vector and shifts keep
  // their initial values.
  aid_view_turn& t = s.turn;
  double corner[3] = {0, 0, 0}, length = 0, height = 0;
  if (UF_DRF_ask_annotation_text_box(s.tag, corner, &length, &height) != 0) return;
  double c[3];
  // The own matrix takes the absolute corner into the annotation plane, where the text runs along
  // x and the area can be built from a plain length and height.
  mat3_mult_vec(t.a, corner, c);
  const double len = line0_len > 0 ? line0_len : length;
  const double h = s.mpr[44];
  const double text_angle = s.mpr[3] * k_pi / 180.0;
  // For axis angles of 0 or pi, the cosine sign and the flip test below cancel. With len 30 and h
  // 5, both angles pi give (-30, 5), which is subtracted; both angles 0 give (30, -5), which is
  // added. Either way the area runs 30 right and 5 down from the corner.
  const double vec[3] = {len * std::cos(ang[0]), -h * std::cos(ang[1]), s.origin[2]};
  progress_debug("INFO : vec = %f %f %f\n", vec[0], vec[1], vec[2]);
  const double x1 = t.xflip ? c[0] - vec[0] : c[0] + vec[0];
  const double y2 = t.yflip ? c[1] - vec[1] : c[1] + vec[1];
  double e[8] = {c[0], c[1], x1, c[1], c[0], y2, x1, y2};
  log_extents(" Dim_extents (vec applied)", e);
  for (int k = 0; k < 4; ++k) {
    double p[3];
    plane_to_view(t, e[2 * k], e[2 * k + 1], c[2], p);
    e[2 * k] = p[0];
    e[2 * k + 1] = p[1];
  }
  log_extents(" Dim_extents (re-oriented in View Matrix)", e);
  // A half turn swaps left with right or top with bottom, so the corners are put back in the order
  // lower-left, lower-right, upper-left, upper-right. This is limited to angles below 0.001
  // radian, as min and max would enlarge the box of slanted text.
  if (text_angle < 0.001) {
    const double lo_x = std::min({e[0], e[2], e[4], e[6]}), hi_x = std::max({e[0], e[2], e[4], e[6]});
    const double lo_y = std::min({e[1], e[3], e[5], e[7]}), hi_y = std::max({e[1], e[3], e[5], e[7]});
    const double sorted[8] = {lo_x, lo_y, hi_x, lo_y, lo_x, hi_y, hi_x, hi_y};
    std::copy(sorted, sorted + 8, e);
    log_extents(" Dim_extents (re-ordered)", e);
  }
  t.area_height = height;
  // Side 1 means this aid sits below another one. If its top reaches above the other's bottom, the
  // area is moved half a text height under it. With the other's bottom at 50, h 4, height 10 and
  // old top 58, the new area runs from 48 down to 38 and y_shift is 10.
  if (offset_side == 1 && offset_box[1] < e[5]) {
    const double old_top = e[5];
    const double top = offset_box[1] - h / 2, bottom = top - height;
    e[1] = e[3] = bottom;
    e[5] = e[7] = top;
    // The texts move with the area: by how far its top went down (old top less new bottom
    // would drop them a whole area height below it).
    t.y_shift = old_top - top;
    t.area_height = top - bottom;
    progress_debug(" Dim_extents (after Y-shift (%f)\n", t.y_shift);
    // Aligns the left edge with the other aid's. A difference of up to 0.1 leaves the area where
    // it is, but still enters the box vector below.
    t.x_shift = e[0] - offset_box[0];
    if (std::fabs(t.x_shift) > 0.1) {
      for (int k = 0; k < 4; ++k) e[2 * k] -= t.x_shift;
      progress_debug(" Dim_extents (after X-shift (%f)\n", t.x_shift);
    }
  }
  std::copy(e, e + 8, s.dim_extents);
  s.extents_valid = 1;
  store_extents(s);
  const double box[3] = {ang[0] > 0.001 ? std::fabs(len * std::cos(ang[0])) + t.x_shift : t.x_shift,
                         std::fabs(ang[1]) > 0.001 ? (t.y_shift + h) * std::cos(ang[1]) : t.y_shift, s.origin[2]};
  double turned[3], in_view[3];
  mat3_mult_vec(t.a, box, turned);
  mat3_mult_vec(t.vt, turned, in_view);
  // Seen from behind, the edge where the text starts lies on the far side, so place_aid_texts has
  // to move each origin back across the box. Negating the absolute value makes that move go left
  // or down whatever sign the turned vector has; an unflipped axis gets no move.
  t.box_vec[0] = t.xflip ? -std::fabs(in_view[0]) : 0.0;
  t.box_vec[1] = t.yflip ? -std::fabs(in_view[1]) : 0.0;
  t.box_vec[2] = in_view[2];
  progress_debug(" Box vec (orig) (%f %f %f) re-oriented to (%f %f %f)\n", box[0], box[1], box[2], t.box_vec[0],
                 t.box_vec[1], t.box_vec[2]);
}

}  // namespace

// Runs after the preferences and placement are read, because it uses the text height, the text
// angle and the box found there. With view orientation on, read_placement leaves the box unstored,
// so each way out that does not turn the aid must store it here.
void decide_aid_view_turn(aid_stroke& s) {
  aid_view_turn& t = s.turn;
  if (!eligible(s)) {
    if (s.extents_valid) store_extents(s);
    return;
  }
  int suppressed = 0;
  progress_debug("UF_DRF_ask_suppress_view_update returns %d\n", UF_DRF_ask_suppress_view_update(&suppressed));
  report_uf_error("UF_DRF_ask_origin", UF_DRF_ask_origin(s.tag, s.origin));
  if (report_uf_error("UF_CSYS_ask_matrix_of_object", UF_CSYS_ask_matrix_of_object(s.tag, &t.own_matrix)) != 0 ||
      report_uf_error("UF_CSYS_ask_matrix_values", UF_CSYS_ask_matrix_values(t.own_matrix, t.a)) != 0) {
    // Without its own matrix the annotation could not be given it back: a reader error.
    run_status.read_status = 1;
    if (s.extents_valid) store_extents(s);
    return;
  }
  transpose(t.a, t.at);
  progress_debug("INFO : Annot matrix rot angle = %f\n", vector_angle_2d(t.a));
  progress_debug("INFO : Annot (inv) matrix rot angle = %f\n", vector_angle_2d(t.at));
  log_angles("Annot matrix", t.a);
  log_angles("Annot matrix (inv)", t.at);
  std::vector<PMI_view_struct> views;
  int count = 0;
  check_pmi_orient_in_views(s.tag, t.a, &views, &count);
  // The reported count is capped by the number of views actually returned, so the loops below
  // cannot index past the vector.
  count = std::min(count, static_cast<int>(views.size()));
  int flipped = 0, iso = 0, ok = 0;
  for (int i = 0; i < count; ++i) {
    const int st = views[i].orient_status;
    st == PMI_VIEW_FLIPPED ? ++flipped : st == PMI_VIEW_ISO ? ++iso : ++ok;
  }
  progress_debug("INFO : PMI in %d views (%d flipped, %d iso %d ok)\n", count, flipped, iso, ok);
  int chosen = -1, mismatches = 0;
  // One view that sees the aid the right way round is enough to leave it alone. Views flipped,
  // iso, flipped give chosen 0 and two mismatches; flipped, flipped, ok give none, and the aid
  // keeps its own plane.
  if (flipped > 0 && ok == 0)
    for (int i = 0; i < count; ++i) {
      if (views[i].orient_status != PMI_VIEW_FLIPPED) continue;
      ++mismatches;
      progress_info("INFO : annotation orient differs in view (%d of %d) tag %d '%s' \n", i, count,
                    static_cast<int>(views[i].view_tag), views[i].view_name.c_str());
      if (chosen < 0)
        chosen = i;
      else
        views[i].orient_status = PMI_VIEW_ISO;
    }
  if (mismatches == 0) {
    if (s.extents_valid) store_extents(s);
    return;
  }
  if (mismatches > 1) {
    progress_debug("INFO : PMI orient does not match view orient\n");
    progress_debug("        but PMI is displayed in %d views [NOT YET FULLY SUPPORTED]\n", count);
    progress_debug("  -- The PMI will be reoriented to that of the FIRST view (%d) only\n", chosen);
  }
  t.on = 1;
  // The box from read_placement lies in the aid's own plane and no longer fits. It stays invalid
  // until text_area has built one in view coordinates.
  s.extents_valid = 0;
  double line0_len = 0, line0_h = 0;
  // A zero length makes text_area fall back to the length of the whole text box.
  if (get_text_line0_box_size(s.tag, &line0_len, &line0_h) != 0) line0_len = line0_h = 0;
  progress_debug("IFO : Text line 0 length = %f, height = %f\n", line0_len, line0_h);
  tag_t offset = NULL_TAG;
  int side = 0;
  double offset_box[8] = {};
  if (check_pmi_aligned_origin(s.tag, &offset, &side, offset_box) == 0) {
    t.offset = 1;
    progress_debug("INFO : PMI tag %d is positioned %s assoc PMI tag %d, with dim_extents :-\n",
                   static_cast<int>(s.tag), side == 1 ? "below " : "above ", static_cast<int>(offset));
    log_extents("", offset_box);
  }
  std::copy(views[chosen].view_matrix, views[chosen].view_matrix + 9, t.v);
  transpose(t.v, t.vt);
  log_angles("vMatrix", t.v);
  log_angles("vMatrix Inv", t.vt);
  tag_t work = NULL_TAG;
  char name[NXK_TEXT_BUFSIZE] = {};
  if (UF_VIEW_ask_work_view(&work) == 0 && work) UF_OBJ_ask_name(work, name);
  progress_debug("INFO : Current work view = '%s'\n", name);
  double ang[3];
  for (int i = 0; i < 3; ++i) ang[i] = vec_angle(t.a + 3 * i, t.v + 3 * i);
  progress_debug("INFO : Ann-View Vector angle diff (X Y Z) = %f %f %f\n", ang[0], ang[1], ang[2]);
  // The two tests differ: x counts as flipped at an angle above 0.001, y only when it is turned by
  // pi. A half turn about the y axis gives angles pi, 0, pi and so xflip 1 and yflip 0.
  t.xflip = ang[0] > 0.001 ? 1 : 0;
  t.yflip = std::fabs(ang[1] - k_pi) < 0.001 ? 1 : 0;
  progress_debug("INFO : xflip = %d, yflip = %d\n", t.xflip, t.yflip);
  text_area(s, ang, line0_len, offset_box, t.offset ? side : 0);
  // Without a view matrix in NX the turn stays on: graphics and text origins are still moved by
  // calculation, and only the NX object keeps its own matrix.
  if (report_uf_error("UF_CSYS_create_matrix", UF_CSYS_create_matrix(t.v, &t.view_matrix)) != 0) t.view_matrix = NULL_TAG;
  if (t.view_matrix) {
    const int st = UF_CSYS_edit_matrix_of_object(s.tag, t.view_matrix);
    if (st != 0 && aid_debug()) report_uf_error("UF_CSYS_edit_matrix_of_object", st);
    if (st == 0) {
      t.holds_view = 1;
      double o[3] = {0, 0, 0}, m[9] = {};
      tag_t mtx = NULL_TAG;
      UF_DRF_ask_origin(s.tag, o);
      if (UF_CSYS_ask_matrix_of_object(s.tag, &mtx) == 0) UF_CSYS_ask_matrix_values(mtx, m);
      progress_debug("INFO : Dim (Tag %d) re-oriented\n", static_cast<int>(s.tag));
      progress_debug(" Org (%f %f %f)\nMatrix\n", o[0], o[1], o[2]);
      for (int r = 0; r < 3; ++r) progress_debug("  %f %f %f\n", m[3 * r], m[3 * r + 1], m[3 * r + 2]);
      // The matrix is put back at once because texts, leaders and annotation data are still to be
      // read in the aid's own plane. enter_aid_view sets the view's matrix again once those
      // graphics have been turned.
      leave_aid_view(s, false);
    }
  }
}

// Turns the graphics from index a up to the count b. Callers pass just the range they have added,
// since a range passed twice would be turned twice.
void turn_aid_graphics(aid_stroke& s, int a, int b) {
  if (s.turn.on && s.d && b > a) reorient_dim2_graphics(s.d, a, b, s.turn.at, s.turn.v);
}

void turn_aid_symbols(aid_stroke& s, int a, int b) {
  if (s.turn.on && s.d && b > a) reorient_dim2_symbols(s.d, a, b, s.turn.at, s.turn.v);
}

// Called once the own-plane graphics are in the record and turned. The text records built under
// the old matrix are freed and the origin parameters read again while NX holds the view's matrix,
// so the new ones follow the view.
void enter_aid_view(aid_stroke& s) {
  aid_view_turn& t = s.turn;
  if (!t.on || !s.d) return;
  if (t.view_matrix &&
      report_uf_error("UF_CSYS_edit_matrix_of_object", UF_CSYS_edit_matrix_of_object(s.tag, t.view_matrix)) == 0)
    t.holds_view = 1;
  gco::dimension2* d = s.d;
  for (int i = 0; i < d->ntext; ++i) free_dim2_texts(&d->text[i]);
  delete[] d->text;
  d->text = nullptr;
  d->ntext = 0;
  dr_ug_dim2_origin_params(s.tag, d);
}

// Rewrites the text origins in place from the aid's plane to view coordinates, so it must run once
// per reading of the texts; a second call would turn them again.
void place_aid_texts(aid_stroke& s) {
  aid_view_turn& t = s.turn;
  if (!t.on || !s.texts) return;
  const double h = s.mpr[44];
  int total = 0;
  double incr = 0;
  if (std::fabs(t.y_shift) > 0.001) {
    for (int i = 0; i < s.ntexts; ++i) total += std::max(0, s.texts[i].num_lines);
    if (total > 1) incr = t.area_height / total;
    progress_debug("INFO : Tot nlines = %d, shiftYincr = %f\n", total, incr);
  }
  int before = 0;
  for (int i = 0; i < s.ntexts; ++i) {
    double* o = s.texts[i].origin;
    progress_debug("INFO : (Original) text %d, org (%f %f %f), type = %d\n", i, o[0], o[1], o[2], s.texts[i].text_type);
    double abs[3], in_view[3];
    mat3_mult_vec(t.at, o, abs);
    progress_debug("INFO : (Orig) text %d, orgAbs (%f %f %f)\n", i, abs[0], abs[1], abs[2]);
    mat3_mult_vec(t.v, abs, in_view);
    o[0] = t.offset && s.extents_valid ? s.dim_extents[0] : in_view[0] + t.box_vec[0];
    o[1] = in_view[1] + t.box_vec[1];
    o[2] = in_view[2];
    progress_debug("INFO : (after) text %d, org (%f %f %f)\n", i, o[0], o[1], o[2]);
    const int lines = std::max(0, s.texts[i].num_lines);
    if (incr > 0.001 && total > 1) {
      // Spreads the lines evenly over the shifted area, with the first text highest. For an area
      // of 40 and texts of 1 and 3 lines, the step is 10: the first text rises by (4-0-1)*10 = 30,
      // the second by (4-1-1)*10 = 20.
      o[1] += (total - before - 1) * incr;
      before += lines;
    } else if (t.yflip && lines > 1) {
      // A vertical flip puts the origin at the other end of the lines, so it is raised by all
      // lines but one at 1.2 text heights each: 3 lines of height 5 give 12.
      o[1] += (lines - 1) * h * 1.2;
    }
    progress_debug("INFO : (After) text %d, orgAbs (%f %f %f)\n", i, o[0], o[1], o[2]);
  }
}

void leave_aid_view(aid_stroke& s, bool log) {
  aid_view_turn& t = s.turn;
  if (log && t.on) progress_debug("INFO : Reset dim2 orient\n");
  // Does nothing unless NX still holds the view's matrix, so repeated calls do no harm. A failed
  // reset keeps holds_view set, and the next call tries again.
  if (!t.holds_view || !t.own_matrix) return;
  if (report_uf_error("UF_CSYS_edit_matrix_of_object", UF_CSYS_edit_matrix_of_object(s.tag, t.own_matrix)) == 0)
    t.holds_view = 0;
}
