/*
 * Writes a GCO crosshatch to NX, as an associative crosshatch where NX can reproduce it and
 * otherwise as plain lines in an assorted parts dimension. wr_xhatch_ug opens the target drawing
 * or view, gathers the boundary curves, has close_xhatch_boundary_ug order and close the model
 * ones, and creates the hatch. check_xhatch_ug then compares the new lines with the source lines,
 * and a mismatch deletes the hatch. Nearly all failures on the way lead to wr_xhatch_assorted_ug,
 * which needs no boundary. Tag, id and per-boundary count lists run in parallel and must be
 * changed together.
 */
#include "dbio/src/UG/drafting/drawings/ug_xhatch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "dbio/src/UG/drafting/dimensions/drafting_shared.h"
#include "dbio/src/UG/drafting/drawings/ug_drawings.h"
#include "dbio/src/UG/session/ug_attr_names.h"
#include "dbio/src/UG/session/ug_colours.h"
#include "dbio/src/UG/entities/ug_csys.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/geometry_services.h"
#include "gco/records/drawing.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/records/view.h"
#include "gco/records/xhatch.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_edit.h"
#include "platform/nxopen/uf.h"

namespace {

constexpr int kOrientCode = 31101;  // MODEL_XHATCH_ORIENT: 3 x 3 matrix by rows, depth

bool debug_mode() { return ug_diagnostics_on() != 0; }
bool diags() { return write_options.dim_diags != 0; }

// The set flag tells that the variable exists, whatever its value, and some callers use it as a
// plain switch. A value that is not a number reads as 0, not as the fallback.
double env_double(const char* name, double fallback, bool* set = nullptr) {
  const char* v = std::getenv(name);
  if (set) *set = v != nullptr;
  return v ? std::atof(v) : fallback;
}

double dist3(const double* a, const double* b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

// A curve's two ends.
struct curve_ends {
  double p[2][3];
};

// The six values come as start x, y, z and then end x, y, z. On failure the result is false and e
// is left as it was.
bool ends_of(gco_block* block, int gco_id, curve_ends* e) {
  double v[6];
  if (get_curve_end_points(block, gco_id, v) != 0) return false;
  for (int k = 0; k < 3; ++k) {
    e->p[0][k] = v[k];
    e->p[1][k] = v[3 + k];
  }
  return true;
}

// How curves a and b meet: the four end distances (start-start, start-end, end-start,
// end-end), the least and its pair, and the free end of each (the end not in that pair).
struct junction {
  double d[4];
  double smallest;
  int code;
  // Both free ends point into this junction's own ea and eb, so a copied junction would still
  // refer to the storage of the original.
  const double* free_a;
  const double* free_b;
  curve_ends ea, eb;
};

// 0 with the junction; -1 when an end cannot be had or the curves cross apart.
int meet(gco_block* block, int a, int b, junction* j) {
  const int ids[2] = {a, b};
  double d[4], smallest = 0, s[3], e[3];
  int code = 0;
  // The end distances are of use just when the pair can be resolved, so a failure here ends the
  // call before the ends are fetched.
  if (find_curve_pair_junction(block, ids, 2, 0, 1, d, &smallest, &code, s, e) != 0) return -1;
  if (!ends_of(block, a, &j->ea) || !ends_of(block, b, &j->eb)) return -1;
  for (int k = 0; k < 4; ++k) j->d[k] = d[k];
  j->smallest = smallest;
  // The code is also the index into d. For code 2 (a's end meets b's start) bit 1 is set and bit 0
  // clear, so a's free end is its start, ea.p[0], and b's is its end, eb.p[1].
  j->code = code;
  // Code bit 1 is a's end, bit 0 b's end within the pair.
  j->free_a = j->ea.p[(code & 2) ? 0 : 1];
  j->free_b = j->eb.p[(code & 1) ? 0 : 1];
  return 0;
}

// The end of b nearest any end of a.
double nearest_end(gco_block* block, int a, int b) {
  curve_ends ea, eb;
  // The result is a distance, the least of the four end pairs. A curve whose ends cannot be had
  // counts as endlessly far away, so it never passes a tolerance test.
  if (!ends_of(block, a, &ea) || !ends_of(block, b, &eb)) return 1e300;
  double best = 1e300;
  for (auto& p : ea.p)
    for (auto& q : eb.p) best = std::min(best, dist3(p, q));
  return best;
}

// A blanked closing line between two points, switching from drawing display to modelling
// around it when needed. 0 with the line, or the NX status.
int closing_line(const double* from, const double* to, tag_t* line) {
  *line = 0;
  nx_curve_line l;
  for (int k = 0; k < 3; ++k) {
    l.start_point[k] = from[k];
    l.end_point[k] = to[k];
  }
  int state = 0;
  // The state is remembered so that a session already in modelling display is not touched.
  UF_DRAW_ask_display_state(&state);
  if (debug_mode()) progress_debug("<INFO> - Current state = %d\n", state);
  if (state == UF_DRAW_DRAWING_STATE) UF_DRAW_set_display_state(UF_DRAW_MODELING_STATE);
  const int st = report_uf_error("UF_CURVE_create_line", UF_CURVE_create_line(&l, line));
  // Done before the status is looked at, so a line that could not be made also leaves the session
  // in drawing display.
  if (state == UF_DRAW_DRAWING_STATE) UF_DRAW_set_display_state(UF_DRAW_DRAWING_STATE);
  if (st != 0) return st;
  progress_write("Curve %d created to close xhatch boundary\n", static_cast<int>(*line));
  // The line exists to bound the hatch and is not part of the source geometry, so it is blanked
  // and marked as such. The caller gets its tag.
  report_uf_error("UF_OBJ_set_blank_status", UF_OBJ_set_blank_status(*line, 1));
  set_ent_name_ug(*line);
  set_blanked_attr_ug(*line);
  return 0;
}

// A one-segment string, or a pcurve that is straight within tol: such a member cannot be
// closed on its own.
bool straight_member(gco_block* block, int gco_id, double tol) {
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || !s->header || !s->record) return false;
  if (s->header->type == GCO_STRING) {
    const auto* str = static_cast<const gco::string*>(s->record);
    int points = 0;
    // Points are summed over all sections, so two points in total mean one segment.
    for (int i = 0; str->sections && i < str->nsections; ++i) points += str->sections[i].npoints;
    return points == 2;
  }
  if (s->header->type == GCO_PCURVE) {
    gco::string* line = nullptr;
    // The conversion hands over a new string, which is freed once its points are counted. A pcurve
    // that cannot be turned into a line within tol counts as not straight.
    if (pcurve_to_line(static_cast<gco::pcurve*>(s->record), tol, &line) != 0) return false;
    int points = 0;
    for (int i = 0; line->sections && i < line->nsections; ++i) points += line->sections[i].npoints;
    free_string(&line);
    return points == 2;
  }
  return false;
}

// The MODEL_XHATCH_ORIENT values (nine matrix values by rows, depth); false when absent.
bool orient_of(gco_block* block, int gco_id, double m[9], double* depth) {
  int index = -1;
  if (find_attr_by_code(block, gco_id, kOrientCode, &index) != 0) {
    if (debug_mode()) progress_debug("<INFO> - No MODEL_XHATCH_ORIENT attributes\n");
    return false;
  }
  double v[10] = {};
  int n = 10;
  // n goes in as the room in v and comes back as the number of values had. With fewer than ten, m
  // and depth stay as the caller set them.
  get_attr_doubles(block, gco_id, index, &n, v);
  if (n < 10) return false;
  if (debug_mode()) {
    progress_debug("<INFO> - %d xhatch orient values returned\n", n);
    for (int r = 0; r < 3; ++r)
      progress_debug("%f%c%f%c%f%c\n", v[3 * r], ' ', v[3 * r + 1], ' ', v[3 * r + 2], ' ');
    progress_debug("<INFO> - depth = %f\n", v[9]);
  }
  for (int k = 0; k < 9; ++k) m[k] = v[k];
  *depth = v[9];
  return true;
}

// A hatch line in the plane, from start (sx, sy) to end (ex, ey).
struct line_rec {
  double sx, sy, ex, ey;
};

double length_of(const line_rec& l) { return std::hypot(l.ex - l.sx, l.ey - l.sy); }

// The tags as plain lines, five to a line.
void list_tags(const std::vector<tag_t>& tags, size_t n) {
  std::string line;
  for (size_t i = 0; i < n && i < tags.size(); ++i) {
    // The last tag also ends its line, so seven tags print as a line of five and one of two.
    const bool end = (i + 1) % 5 == 0 || i + 1 == n;
    line += util_format("%d%c", static_cast<int>(tags[i]), end ? '\n' : ' ');
    if (end) {
      progress_debug("%s", line.c_str());
      line.clear();
    }
  }
}

// Crosshatch pattern by hatch type.
int pattern_of(int hatch_type) {
  // Types 2 to 10 keep their number, 11 to 16 borrow one of those patterns (14 gives 7), and
  // whatever is left gets 1. Type -1 does not get here, as wr_xhatch_ug handles it before a hatch
  // is made.
  switch (hatch_type) {
    case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: return hatch_type;
    case 11: return 4;
    case 12: return 7;
    case 13: return 8;
    case 14: return 7;
    case 15: return 10;
    case 16: return 7;
    default: return 1;
  }
}

// The lower left corner of the drawing a drawing or view hatch lies on (0 for a model
// hatch): the crosshatch is made in sheet coordinates, the source lines are in drawing ones.
void sheet_offset(gco_block* block, const gco_slot& hatch, double offset[2]) {
  offset[0] = offset[1] = 0.0;
  // The realm says what realm_id refers to: 'd' a drawing number, 'm' the model, anything else a
  // view number, which leads on to that view's drawing.
  const char realm = hatch.header->realm;
  if (realm == 'm') return;
  const gco::drawing* found = nullptr;
  for (int i = 0; i < block->count && !found; ++i) {
    const gco_slot& s = block->slots[i];
    if (s.id < 0 || !s.header || !s.record) continue;
    if (realm == 'd' && s.header->type == GCO_DRAWING) {
      const auto* d = static_cast<const gco::drawing*>(s.record);
      // With the kwq read option a drawing may also be referred to by its number plus 100000, so
      // realm_id 100003 finds drawing 3.
      if (d->number == hatch.header->realm_id || (read_options.kwq && d->number + 100000 == hatch.header->realm_id))
        found = d;
    } else if (realm != 'd' && s.header->type == GCO_VIEW) {
      const auto* v = static_cast<const gco::view*>(s.record);
      if (v->number != hatch.header->realm_id) continue;
      const gco_slot* ds = gco_slot_at(block, v->drawing_id);
      if (ds && ds->header && ds->header->type == GCO_DRAWING && ds->record)
        found = static_cast<const gco::drawing*>(ds->record);
    }
  }
  // With no matching drawing the offset stays 0 and the lines are compared as they are.
  if (!found) return;
  offset[0] = found->extents.min_extent.x;
  offset[1] = found->extents.min_extent.y;
}

}  // namespace

// Puts the members of one boundary in touching order and draws the line that closes a remaining
// gap. The two lists are reordered in step. 0 means the boundary closes, with new_tag set if a
// line was needed that the caller has to append; -1 means that it could not be closed or checked.
int close_xhatch_boundary_ug(gco_block* block, std::vector<tag_t>* tags, std::vector<int>* ids, tag_t* new_tag) {
  *new_tag = 0;
  const bool debug = debug_mode();
  const int count = static_cast<int>(std::min(tags->size(), ids->size()));
  if (count == 0) {
    if (debug) progress_debug("<DIM_INFO> - Error - No curves in xhatch boundary\n");
    return -1;
  }
  // The search below swaps and rotates the lists, so a search that fails puts these copies back.
  const std::vector<tag_t> orig_tags = *tags;
  const std::vector<int> orig_ids = *ids;
  const double f = ug_units_factor();
  // Two ends closer than this count as meeting. With a units factor of 25.4 the 0.1 becomes about
  // 0.0039.
  const double d0 = 0.1 / f;
  bool tol_set = false;
  const double simplify = env_double("QVL_SIMPLIFY_TOL", 0.01, &tol_set);
  if (tol_set) progress_debug("<DIM_INFO> - User supplied curve to string tol = %f\n", simplify);
  const double straight_tol = simplify / f;
  std::vector<int>& id = *ids;
  std::vector<tag_t>& tg = *tags;
  if (count == 1) {
    curve_ends e;
    if (!ends_of(block, id[0], &e)) return -1;
    // A single curve whose ends meet, such as a full circle, already bounds an area.
    if (dist3(e.p[0], e.p[1]) < d0) return 0;
    // A closing line would lie on top of a straight member and enclose nothing; an arc, by
    // contrast, is closed by its chord.
    if (straight_member(block, id[0], straight_tol)) return -1;
    return closing_line(e.p[0], e.p[1], new_tag) == 0 ? 0 : -1;
  }
  if (count == 2) {
    junction j;
    if (meet(block, id[0], id[1], &j) != 0) {
      if (debug) progress_debug("<INFO> - Intersecting boundary curves - checking not completed\n");
      return -1;
    }
    // Two curves need two meetings to enclose an area, and each end distance below d0 takes one
    // gap away. Two half circles end to end have two such distances and need no line; an arc and a
    // line meeting at one end leave one gap, closed between the free ends.
    int gaps = 2;
    if (j.smallest < d0)
      for (double d : j.d)
        if (d < d0) --gaps;
    if (gaps <= 0) return 0;
    tag_t line = 0;
    if (closing_line(j.free_a, j.free_b, &line) != 0) return -1;
    *new_tag = line;
    if (gaps == 2) {
      // The second gap's line goes between the two members, so that the four close.
      const double* a = j.ea.p[(j.code & 2) ? 1 : 0];
      const double* b = j.eb.p[(j.code & 1) ? 1 : 0];
      tag_t between = 0;
      if (closing_line(a, b, &between) != 0) return -1;
      // The new line belongs between the two members in the order of travel: a, this line, b, and
      // then new_tag at the end. Its id is -1 because no GCO entity stands behind it.
      tg.insert(tg.begin() + 1, between);
      id.insert(id.begin() + 1, -1);
    }
    return 0;
  }
  // Three or more: chain them.
  bool touching = false;
  // Each pass walks the neighbouring pairs, bringing a fitting member forward where two do not
  // touch. A pass that gets stuck rotates the list and leaves the rest to the next one; there are
  // at most count - 2 passes, so two for four members.
  for (int rep = 1; rep <= count - 2; ++rep) {
    bool rotated = false;
    for (int k = 0; k + 1 < count; ++k) {
      junction j;
      if (meet(block, id[k], id[k + 1], &j) != 0) {
        if (debug) progress_debug("<INFO> - Intersecting boundary curves - checking not completed\n");
        *tags = orig_tags;
        *ids = orig_ids;
        return -1;
      }
      if (j.smallest <= d0) {
        touching = true;
        continue;
      }
      touching = false;
      // The last pair has no later member that could take its place, so the order cannot be
      // mended.
      if (k + 2 == count) {
        if (debug) progress_debug("<INFO> - Boundary curves checking not completed\n");
        *tags = orig_tags;
        *ids = orig_ids;
        return -1;
      }
      if (debug) progress_debug("<INFO> - Boundary curves - checking non-cyclic\n");
      int fit = -1;
      // The first later member with an end near member k is swapped into place k + 1. Members up
      // to k keep their places, so the pairs already passed still touch.
      for (int m = k + 2; m < count && fit < 0; ++m)
        if (nearest_end(block, id[k], id[m]) <= d0) fit = m;
      if (fit >= 0) {
        std::swap(id[k + 1], id[fit]);
        std::swap(tg[k + 1], tg[fit]);
        if (debug) progress_debug("<INFO> - Boundary curves %d and %d re-ordered\n", k + 1, fit);
        touching = true;
        continue;
      }
      // No later member joins member k, so the first member goes to the back and the next pass
      // starts from the one after it. Ids and tags must turn together.
      std::rotate(id.begin(), id.begin() + 1, id.end());
      std::rotate(tg.begin(), tg.begin() + 1, tg.end());
      if (debug) progress_debug("<INFO> - Boundary curves checking cycle loop %d\n", rep);
      rotated = true;
      break;
    }
    if (!rotated) break;
  }
  // Still false when the last pass allowed ended in a rotation, so the members were never found to
  // form a chain.
  if (!touching) {
    *tags = orig_tags;
    *ids = orig_ids;
    return -1;
  }
  junction first, last;
  // The free end of the first member and that of the last are the two ends of the whole chain.
  if (meet(block, id[0], id[1], &first) != 0 || meet(block, id[count - 2], id[count - 1], &last) != 0) return -1;
  const double* a = first.free_a;
  const double* b = last.free_b;
  if (dist3(a, b) <= d0) return 0;
  junction close;
  // Looks at all end pairs of the last and first member, since the free ends chosen above need not
  // be the pair that meets.
  if (meet(block, id[count - 1], id[0], &close) != 0) {
    if (debug) progress_debug("<INFO> - Intersecting (first/last) boundary curves - checking not completed\n");
    return -1;
  }
  if (close.smallest <= d0) return 0;
  // The line runs from the end of the chain back to its start, so it fits behind the last member.
  return closing_line(b, a, new_tag) == 0 ? 0 : -1;
}

// Compares the number of lines and the mean of their midpoints between the source hatch and the NX
// one. 0 accepts the hatch, also where there is too little to judge by; -1 tells wr_xhatch_ug to
// delete it and draw the source lines instead.
int check_xhatch_ug(gco_block* block, int gco_id, tag_t tag) {
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || !s->header || !s->record || s->header->type != GCO_XHATCH) return 0;
  const auto* x = static_cast<const gco::xhatch*>(s->record);
  const bool debug = debug_mode();
  if (x->nlines <= 0 || !x->lines) {
    if (debug) progress_debug("<INFO> - No lines in original xhatch\n");
    return -1;
  }
  double sheet[2];
  // Moves the source lines into sheet coordinates, where the NX lines are, so that the two centres
  // can be compared.
  sheet_offset(block, *s, sheet);
  std::vector<line_rec> lines;
  for (int i = 0; i < x->nlines; ++i) {
    const gco::xhatch_line* l = x->lines[i];
    if (l) lines.push_back({l->start.x - sheet[0], l->start.y - sheet[1], l->end.x - sheet[0], l->end.y - sheet[1]});
  }
  bool ignore_tol = false;
  // Read for its presence alone: once the variable is set, a centre out of tolerance no longer
  // rejects the hatch.
  env_double("QVL_IGNORE_XHAT_TOL", 0, &ignore_tol);
  bool min_len_set = false;
  const double min_len_factor = env_double("QVL_XHAT_MIN_LINE_LEN", 0.01, &min_len_set);
  if (min_len_set) progress_debug("<DIM_INFO> - Xhatch min line length set to %f\n", min_len_factor);
  double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double depth = 0;
  bool oriented = false;
  int plane_axis = -1;
  // Turns a point of the hatch plane by the orientation matrix and drops the coordinate
  // plane_axis. With axis 1 dropped, a turned point (4, 0, 7) becomes (4, 7). The axis is taken by
  // reference, so it must be found before the first call.
  auto to_plane = [&](double ax, double ay, double out[2]) {
    const double p[3] = {ax, ay, 0};
    double q[3];
    mat3_mult_vec(m, p, q);
    int o = 0;
    for (int k = 0; k < 3; ++k)
      if (k != plane_axis) out[o++] = q[k];
  };
  if (s->header->realm == 'm') {
    if (debug) progress_debug("<INFO> - xhatch %d has %d attributes\n", gco_id, s->attrs ? s->attrs->count : 0);
    oriented = orient_of(block, gco_id, m, &depth);
    if (oriented && !lines.empty()) {
      const line_rec& l0 = lines[0];
      const double p0[3] = {l0.sx, l0.sy, 0}, p1[3] = {l0.ex, l0.ey, 0};
      double q0[3], q1[3];
      mat3_mult_vec(m, p0, q0);
      mat3_mult_vec(m, p1, q1);
      // The plane is recognised by the first line: the axis on which both its turned ends are
      // exactly 0. A plane not square to the axes leaves none, and the hatch is then rejected.
      for (int k = 0; k < 3 && plane_axis < 0; ++k)
        if (q0[k] == 0.0 && q1[k] == 0.0) plane_axis = k;
      if (debug) {
        progress_write("<INFO> - XY plane for model xhatch line = %d\n", plane_axis);
        progress_debug("<DIAGS> - start (%f,%f,%f), end (%f,%f,%f)\n", q0[0], q0[1], q0[2], q1[0], q1[1], q1[2]);
      }
      if (plane_axis < 0) {
        progress_warn("<Warning> - Unable to find XY plane for model xhatch line create\n");
        return -1;
      }
      for (line_rec& l : lines) {
        double a[2], b[2];
        to_plane(l.sx, l.sy, a);
        to_plane(l.ex, l.ey, b);
        if (debug) {
          progress_debug("<DIAGS> - Orig start/end = (%f,%f), (%f,%f)\n", l.sx, l.sy, l.ex, l.ey);
          progress_debug("<DIAGS> - New start/end = (%f,%f), (%f,%f)\n", a[0], a[1], b[0], b[1]);
        }
        l = {a[0], a[1], b[0], b[1]};
      }
    }
  }
  double lmax = 0;
  for (const line_rec& l : lines) lmax = std::max(lmax, length_of(l));
  // Short lines, such as those in the corners of a boundary, are left out of the source centre.
  // With a longest line of 40 and the default factor 0.01, lines of up to 0.4 are skipped.
  const double min_len = lmax * min_len_factor;
  if (debug) progress_debug("<DIM_INFO> - Max Xhatch line length = %f, Min len = %f\n", lmax, min_len);
  bool min_lines_set = false;
  const int min_lines = static_cast<int>(env_double("QVL_XHAT_MIN_LINES", 5, &min_lines_set));
  if (min_lines_set) progress_debug("<DIM_INFO> - Xhatch min lines set to %d\n", min_lines);
  bool reject_few = false;
  env_double("QVL_NO_XHAT_IF_MIN_LINE", 0, &reject_few);
  const int n = static_cast<int>(lines.size());
  // The centre of a few lines says little, so the hatch is accepted unchecked unless
  // QVL_NO_XHAT_IF_MIN_LINE is set.
  if (n < min_lines) {
    if (debug) progress_debug("<DIM_INFO> - Insufficient Xhatch lines (%d) to perform C of G check\n", n);
    return reject_few ? -1 : 0;
  }
  // The division is in whole numbers: 14 lines over 3 boundaries give 4, which is below the
  // default of 5, so this hatch is not checked either.
  if (x->nbnds > 0 && n / x->nbnds < min_lines) {
    if (debug)
      progress_debug("<DIM_INFO> - Insufficient Xhatch lines (%d) to perform C of G check across %d boundaries\n", n,
                     x->nbnds);
    return reject_few ? -1 : 0;
  }
  double c1[2] = {0, 0};
  int used = 0;
  for (int i = 0; i < n; ++i) {
    const double len = length_of(lines[static_cast<size_t>(i)]);
    // With lines of no length the limit is 0 and the equality skips them all; used then stays 0
    // and the division below is not reached.
    if (len <= min_len) {
      if (debug) progress_debug("<DIM_INFO> - skipping xhatch line %d (length = %f) in C of G checking\n", i, len);
      continue;
    }
    const line_rec& l = lines[static_cast<size_t>(i)];
    // Each line adds its midpoint with the same weight, whatever its length; the NX lines are
    // averaged in the same way below.
    c1[0] += (l.sx + l.ex) / 2;
    c1[1] += (l.sy + l.ey) / 2;
    ++used;
  }
  if (used == 0) {
    progress_debug("<DIM_INFO> - Unable to calc C of G of Xhatch - Min line length = %f\n", min_len);
    return 0;
  }
  c1[0] /= used;
  c1[1] /= used;
  if (debug) progress_debug("<DIM_INFO> - C of G or original Xhatch = %f %f\n", c1[0], c1[1]);
  bool tol_set = false;
  const double tol_factor = env_double("QVL_XHAT_OFFSET_TOL", 0.5, &tol_set);
  if (tol_set) progress_debug("<DIM_INFO> - Xhatch C of G tolerance set to '%f' of offset dist\n", tol_factor);
  // The centre may move by a share of the line spacing: with an offset of 3 and the default 0.5,
  // by 1.5.
  const double t = x->offset * tol_factor;
  bool box_set = false;
  const double box_factor = env_double("QVL_XHAT_BOX_LENGTH", 0.5, &box_set);
  if (box_set) progress_debug("<DIM_INFO> - Xhatch Box length set to '%f'\n", box_factor);
  const line_rec& mid = lines[static_cast<size_t>(n / 2)];
  const double b = length_of(mid) * box_factor;
  // The box is a second, wider chance for a centre out of tolerance. Its half side is a share of
  // the middle line's length, and one smaller than t is not used, as it would admit little that t
  // does not.
  const bool box_on = b >= t;
  if (debug) {
    progress_debug("<DIM_INFO> - Line (%d) Start (%f %f) End (%f %f)\n", n / 2, mid.sx, mid.sy, mid.ex, mid.ey);
    progress_debug("<DIM_INFO> - box_len = %f, tol = %f\n", b, t);
  }
  // The crosshatch's lines.
  const int mask[4] = {1, 1, 1, 1};
  struct part {
    int data[NXK_ANN_DATA];
    int count;
  };
  std::vector<part> parts;
  int total = 0;
  {
    tag_t annotation = tag;
    int cycle = 0;
    do {
      part p{};
      int type = 0, form = 0;
      double origin[2] = {0, 0}, angle = 0;
      // The cycle value starts at 0 and is carried from call to call; when it comes back as 0
      // there are no further parts. A failing call ends the loop with what has been collected.
      if (UF_DRF_ask_ann_data(&annotation, mask, &cycle, p.data, &type, &form, &p.count, origin, &angle) != 0) break;
      if (cycle == 0) break;
      if (debug) {
        const std::string head = parts.empty() ? util_format("Dimension %d", static_cast<int>(tag)) : ".............";
        progress_write("%s Part %d Type %d Modifier %d Nsegs %d\n", head.c_str(), static_cast<int>(parts.size()) + 1,
                       type, form, p.count);
        progress_write(".............Origin X = %.6g, Y = %.6g, Angle = %.6g\n", origin[0], origin[1], angle);
      }
      // Parts of line type are kept, because the segment query below works on their data.
      if (type == UF_DRF_ANN_LINE_TYPE) parts.push_back(p);
      total += p.count;
    } while (cycle != 0);
  }
  const int nn = total;
  bool fac_set = false;
  const double fac = env_double("QV_XHAT_NLINE_DIFF_FAC", 0.15, &fac_set);
  const double diff = std::abs(nn - n);
  // Setting the variable turns the count into a hard test. With 20 source lines and a factor of
  // 0.15, up to 3 lines of difference pass, so 16 new lines reject the hatch.
  if (fac_set) {
    if (debug) progress_debug("<DIM_INFO> - Xhatch line difference factor applied = %f\n", fac);
    if (diff > fac * n) {
      progress_debug("<DIM_INFO> - Error - Xhatch inconsistency\n");
      progress_debug("<DIM_INFO> - Original nlines in xhatch = %d, New nlines = %d\n", n, nn);
      progress_debug("<DIM_INFO> - Xhatch creation aborted - Assorted Parts will be created\n");
      return -1;
    }
  } else if (nn == 0) {
    if (debug) {
      progress_debug("<DIM_INFO> - Error - Xhatch inconsistency (no lines created)\n");
      progress_debug("<DIM_INFO> - Xhatch creation aborted - Assorted Parts will be created\n");
    }
    return -1;
  } else if (diff > 0.15 * n) {
    // Without the variable the same difference of more than 15 percent is merely logged, and the
    // centre decides.
    progress_debug("<DIM_INFO> - Potential Xhatch problem\n");
    progress_debug("<DIM_INFO> - Original nlines in xhatch = %d, New nlines = %d\n", n, nn);
  }
  double c2[2] = {0, 0};
  int segs = 0;
  bool seg_failed = false;
  for (const part& p : parts) {
    // NX numbers the segments of a part from 1.
    for (int k = 1; k <= p.count && !seg_failed; ++k) {
      double a[2], e[2];
      if (report_uf_error("UF_DRF_ask_ann_line_seg_ends", UF_DRF_ask_ann_line_seg_ends(k, p.data, a, e)) != 0) {
        seg_failed = true;
        break;
      }
      if (debug) progress_debug("<DIM_INFO> - Seg end points = (%f,%f), (%f,%f)\n", a[0], a[1], e[0], e[1]);
      // The source lines of an oriented model hatch went through to_plane, so the new ones must
      // too, or the centres would lie in different planes.
      if (oriented) {
        double ta[2], te[2];
        to_plane(a[0], a[1], ta);
        to_plane(e[0], e[1], te);
        if (debug) progress_debug("<DIAGS> - transformed start (%f,%f,%f), end (%f,%f,%f)\n", ta[0], ta[1], 0.0, te[0], te[1], 0.0);
        a[0] = ta[0], a[1] = ta[1], e[0] = te[0], e[1] = te[1];
      }
      c2[0] += (a[0] + e[0]) / 2;
      c2[1] += (a[1] + e[1]) / 2;
      ++segs;
    }
    if (seg_failed) break;
  }
  if (segs > 0) {
    c2[0] /= segs;
    c2[1] /= segs;
  }
  if (debug) progress_debug("<DIM_INFO> - C of G or created Xhatch = %f %f\n", c2[0], c2[1]);
  // With a segment that could not be read the new centre is incomplete, so no judgement is made
  // and the hatch stays.
  if (seg_failed) return 0;
  const double dist = std::hypot(c2[0] - c1[0], c2[1] - c1[1]);
  if (dist > t && !ignore_tol) {
    bool inside = false;
    if (box_on) {
      if (debug)
        progress_debug("<DIM_INFO> - Box limits (%f %f) (%f %f)\n", c1[0] - b, c1[1] - b, c1[0] + b, c1[1] + b);
      // The box is centred on the source centre. With c1 at (100, 50) and b = 20, a new centre at
      // (115, 40) lies inside and is accepted although it is beyond t.
      inside = c2[0] > c1[0] - b && c2[0] < c1[0] + b && c2[1] > c1[1] - b && c2[1] < c1[1] + b;
      if (inside && debug) progress_debug("<DIM_INFO> - C of G within box limits\n");
    }
    if (!inside) {
      progress_debug("<DIM_INFO> - Error - Centre of Xhatch inconsistency\n");
      progress_debug("<DIM_INFO> - Xhatch creation aborted - Assorted Parts will be created\n");
      if (debug) {
        progress_debug("<DIM_INFO> - dist between C of G's = %f, (tol = %f)\n", dist, t);
        progress_debug("<DIM_INFO> - C of G of original, (new) Xhatch =  %f %f, (%f %f)\n", c1[0], c1[1], c2[0], c2[1]);
      }
      return -1;
    }
  } else if (debug) {
    progress_debug("<DIM_INFO> - C of G of original, (new) Xhatch =  %f %f, (%f %f)\n", c1[0], c1[1], c2[0], c2[1]);
    progress_debug("<DIM_INFO> - dist = %f, tol = %f\n", dist, t);
  }
  return 0;
}

// Draws the source lines themselves, one segment for each, as a single dimension object. The
// result looks like the hatch but does not follow its boundary. A model hatch is made in its own
// plane by switching the work coordinate system for the time of the call.
int wr_xhatch_assorted_ug(gco_block* block, int, int gco_id, int drawing_slot, tag_t* tag) {
  *tag = 0;
  gco_slot* s = gco_slot_at(block, gco_id);
  const auto* x = s && s->header && s->record && s->header->type == GCO_XHATCH
                      ? static_cast<const gco::xhatch*>(s->record)
                      : nullptr;
  nx_drf_assortpart_arc arcs;
  nx_drf_assortpart_line lines;
  nx_drf_assortpart_arrow arrows;
  nx_drf_assortpart_text texts;
  int st = 0;
  // The creation call takes all four lists, so the arcs, arrows and texts are initialised too,
  // though nothing is added to them. A failure here is logged and the creation still tried.
  if ((st = UF_DRF_init_assortpart_arc(&arcs)) != 0) progress_error("Error %d from UF_DRF_init_assortpart_arc\n", st);
  if ((st = UF_DRF_init_assortpart_line(&lines)) != 0) progress_error("Error %d from UF_DRF_init_assortpart_line\n", st);
  if ((st = UF_DRF_init_assortpart_arrow(&arrows)) != 0)
    progress_error("Error %d from UF_DRF_init_assortpart_arrow\n", st);
  if ((st = UF_DRF_init_assortpart_text(&texts)) != 0) progress_error("Error %d from UF_DRF_init_assortpart_text\n", st);
  const bool model = s && s->header && s->header->realm == 'm';
  double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double depth = 0;
  const bool oriented = model && orient_of(block, gco_id, m, &depth);
  double offset[2] = {0, 0};
  if (const gco_slot* d = gco_slot_at(block, drawing_slot)) {
    if (d->header && d->header->type == GCO_DRAWING && d->record) {
      const auto* dr = static_cast<const gco::drawing*>(d->record);
      offset[0] = dr->extents.min_extent.x;
      offset[1] = dr->extents.min_extent.y;
    }
  }
  if (!x || x->nlines <= 0 || !x->lines) {
    progress_error("Error - no Xhatch line info\n");
    progress_error("Error -  unable to create xhatch as assorted parts dimension\n");
    return -1;
  }
  // Kept so that the session gets its own work coordinate system back after the dimension is made.
  tag_t old_wcs = 0;
  if (oriented) {
    UF_CSYS_ask_wcs(&old_wcs);
    if (debug_mode()) {
      tag_t matrix = 0;
      double origin[3], cur[9] = {};
      UF_CSYS_ask_csys_info(old_wcs, &matrix, origin);
      UF_CSYS_ask_matrix_values(matrix, cur);
      progress_debug("Current Matrix :\n");
      for (int r = 0; r < 3; ++r) progress_debug("%f %f %f\n", cur[3 * r], cur[3 * r + 1], cur[3 * r + 2]);
    }
    const double z[3] = {0, 0, depth};
    double origin[3];
    // The origin lies at depth along the turned z axis. With an identity matrix and a depth of 5
    // it is (0, 0, 5).
    mat3_mult_vec(m, z, origin);
    tag_t csys = 0;
    // Leaving here needs no restoring, as the work coordinate system has not been changed yet.
    if (create_csys_ug(origin, m, &csys) != 0) return -1;
    UF_CSYS_set_wcs(csys);
  }
  std::vector<double> coords;
  for (int i = 0; i < x->nlines; ++i) {
    const gco::xhatch_line* l = x->lines[i];
    if (!l) continue;
    coords.insert(coords.end(), {l->start.x - offset[0], l->start.y - offset[1], l->end.x - offset[0], l->end.y - offset[1]});
  }
  // The items point into coords, so coords must be complete first: a later insert could move its
  // storage and leave the pointers stale. Line i uses the four values from coords[4 * i] on, and
  // both vectors must outlive the creation call.
  std::vector<nx_drf_ap_line> items(coords.size() / 4);
  for (size_t i = 0; i < items.size(); ++i) {
    items[i].num_segments = 1;
    items[i].segments = &coords[4 * i];
  }
  lines.num = static_cast<int>(items.size());
  lines.lines = items.data();
  tag_t dim = 0;
  st = UF_DRF_create_assortpart_dim(&arcs, &arrows, &lines, &texts, &dim);
  if (st != 0) progress_error("Error %d from UF_DRF_create_assortpart_dim\n", st);
  *tag = dim;
  // Comes before the check on dim, so a failed creation also gives the session its old system
  // back.
  if (oriented) UF_CSYS_set_wcs(old_wcs);
  if (dim == 0) {
    progress_error("Error creating non-associative UG xhatch \n");
    run_status.write_status = 1;
    return -1;
  }
  // Called for model hatches with an empty view name, as wr_xhatch_ug does for its own hatch, to
  // take the view dependency off the new object.
  if (model) report_uf_error("uc6401", uc6401("", dim));
  return 0;
}

// Runs in a fixed order: settle the drawing and view, collect the boundary tags with a count per
// boundary, close model boundaries, set the preferences, create, check. From the first step on, a
// failure goes through the fallback lambda, whose return value becomes the result.
int wr_xhatch_ug(const ug_entity_call& call, tag_t* tag) {
  *tag = 0;
  gco_block* block = call.block;
  const int id = call.gco_id;
  gco_slot* s = gco_slot_at(block, id);
  if (!s || !s->header || !s->record || s->header->type != GCO_XHATCH) return -1;
  auto* x = static_cast<gco::xhatch*>(s->record);
  const bool debug = debug_mode();
  if (diags() || debug) dump_gco_xhatch(x);
  int colour_system = 0, colour = 0;
  const bool has_colour = get_colour_attr(block, id, &colour_system, &colour) == 0;
  int nx_colour = 0;
  if (has_colour) map_colour_ug(colour_system, colour, &nx_colour);
  const char realm = s->header->realm;
  int drawing_slot = -1;
  tag_t view_tag = 0;
  int result = 0;
  std::vector<tag_t> tags;
  bool collected = false;
  // Captures by reference, so it sees the drawing slot, tags and result as they stand when it is
  // called. Set result before calling it.
  auto fallback = [&]() {
    // -1 marks a failure found here, not an NX status, so there is no NX message to look up for
    // it.
    if (result != -1) {
      char message[NXK_TEXT_BUFSIZE];
      progress_error("Error %d Creating UG Cross Hatching %d - %s\n", result, id, uf_fail_text(result, message));
    }
    if (debug) {
      if (x->nbnds > 0 && x->nbnd_graphics && collected) {
        progress_debug("<DIM_INFO> - xhat->nbnds = %d, xhat->nbnd_graphics = %d\n", x->nbnds, x->nbnd_graphics[0]);
        progress_debug("<DIM_INFO> - Line tags = \n");
        list_tags(tags, static_cast<size_t>(std::max(0, x->nbnd_graphics[0])));
      }
      progress_debug("<DIM_INFO> - Attempting non assoc xhatch creation\n");
      progress_debug("<DIM_INFO> -   drawing gco id = %d\n", drawing_slot);
    }
    progress_debug("<DIM_INFO> - <NON ASSOC> - Creating xhatch as 'Assorted Parts Dimension'\n");
    return wr_xhatch_assorted_ug(block, call.count, id, drawing_slot, tag);
  };

  // Where the hatch goes.
  if (realm == 'd') {
    if (open_entity_drawing_ug(block, id, &drawing_slot) != 0) {
      result = -1;
      return fallback();
    }
    // A negative tolerance carries the number of the view the hatch belongs to: -7 means view 7.
    // The real tolerance then comes from the default set further down.
    if (x->tolerance < 0) {
      // A picture number past int's range names no view: the drawing's own view takes it.
      const bool numbered = -x->tolerance <= static_cast<double>(std::numeric_limits<int>::max());
      const int number = numbered ? static_cast<int>(-x->tolerance) : 0;
      int view_slot = -1;
      for (int i = 0; numbered && i < block->count && view_slot < 0; ++i) {
        const gco_slot& v = block->slots[i];
        if (v.id >= 0 && v.header && v.header->type == GCO_VIEW && v.record &&
            static_cast<const gco::view*>(v.record)->number == number)
          view_slot = i;
      }
      if (view_slot >= 0) {
        // The view slot's second id holds the tag of its member view once that has been placed;
        // without one the tag stays 0.
        view_tag = block->slots[view_slot].second_id > 0 ? static_cast<tag_t>(block->slots[view_slot].second_id) : 0;
        if (diags()) {
          const auto* v = static_cast<const gco::view*>(block->slots[view_slot].record);
          progress_debug("<DIM_INFO> - cross hatching creation in view %s\n", v->name ? v->name : "");
          progress_debug("<DIM_INFO> - cross hatching view picture = %d, tag = %d\n", number, static_cast<int>(view_tag));
        }
      } else {
        const auto* dr = static_cast<const gco::drawing*>(block->slots[drawing_slot].record);
        // With no such GCO view, the hatch goes on the drawing's own view, which is looked up
        // under the drawing's name with "@0" added.
        const std::string name = ug_drawing_nx_name(dr->name) + "@0";
        const int st = UF_VIEW_ask_tag_of_view_name(name.c_str(), &view_tag);
        if (st != 0) {
          char message[NXK_TEXT_BUFSIZE];
          progress_error("Error in getting view tag for drawing view %s\n", name.c_str());
          progress_error("Error code %d, %s\n", st, uf_fail_text(st, message));
        }
        if (diags()) {
          progress_debug("<DIM_INFO> - cross hatching creation in dwg view '%s'\n", name.c_str());
          progress_debug("<DIM_INFO> - cross hatching view picture = %d, tag = %d\n", number, static_cast<int>(view_tag));
        }
      }
    }
  } else if (realm != 'm') {
    int view = 0;
    std::string view_name;
    if (open_entity_view_drawing_ug(block, id, &drawing_slot, &view, &view_name) != 0) {
      result = -1;
      return fallback();
    }
    view_tag = static_cast<tag_t>(view);
    // Views whose name starts with "SX@" get no hatch. This is not an error: the result is 0 and
    // the tag stays 0.
    if (view_name.rfind("SX@", 0) == 0) {
      if (diags()) progress_debug("<DIM_INFO> - cross hatching creation in view %s ignored\n", view_name.c_str());
      return 0;
    }
  }
  const bool has_boundary = x->ngraphics > 0 || x->nents > 0;
  double offset[2] = {0, 0};
  if (drawing_slot < 0) {
    tag_t work = 0;
    report_uf_error("UF_VIEW_ask_work_view", UF_VIEW_ask_work_view(&work));
    if (debug) progress_debug("<DIM_INFO> - Current work view tag = %d\n", static_cast<int>(work));
    if (has_boundary) {
      // The boundary of a model hatch is model geometry, so the session goes to modelling display
      // here and back to drawing display at the end.
      const int st = UF_DRAW_set_display_state(UF_DRAW_MODELING_STATE);
      if (st != 0) {
        progress_error("Error %d setting modelling state\n", st);
        result = -1;
        return fallback();
      }
    }
  } else if (realm != 'm') {
    const auto* dr = static_cast<const gco::drawing*>(block->slots[drawing_slot].record);
    offset[0] = dr->extents.min_extent.x;
    offset[1] = dr->extents.min_extent.y;
  }

  // The boundary curves.
  std::vector<int> counts;
  if (x->ngraphics > 0) {
    for (int i = 0; x->graphics && i < x->ngraphics; ++i) {
      const gco::graphics* g = x->graphics[i];
      tag_t line = 0;
      // A bad entry still adds a tag of 0 to the list, which keeps the tags in step with the
      // boundary counts. The check for zero tags further down then turns the hatch over to the
      // fallback.
      if (!g || g->sub_type != 0) {
        progress_error("Error - Invalid graphics type for Cross Hatch Boundary\n");
      } else {
        nx_curve_line l;
        l.start_point[0] = g->dim_graphics.dim_line.start.x - offset[0];
        l.start_point[1] = g->dim_graphics.dim_line.start.y - offset[1];
        l.end_point[0] = g->dim_graphics.dim_line.end.x - offset[0];
        l.end_point[1] = g->dim_graphics.dim_line.end.y - offset[1];
        const int st = UF_CURVE_create_line(&l, &line);
        if (st != 0) {
          char message[NXK_TEXT_BUFSIZE];
          progress_error("Error %d Creating Line - %s\n", st, uf_fail_text(st, message));
          line = 0;
        } else if (has_colour) {
          UF_OBJ_set_color(line, nx_colour);
        }
      }
      tags.push_back(line);
    }
    long long members = 0;
    bool negative = false;
    for (int b = 0; x->nbnd_graphics && b < x->nbnds; ++b) {
      counts.push_back(x->nbnd_graphics[b]);
      members += x->nbnd_graphics[b];
      negative = negative || x->nbnd_graphics[b] < 0;
    }
    collected = true;
    if (negative || members != static_cast<long long>(tags.size())) {
      // Boundary counts that do not add up to the lines would make NX read past them.
      progress_error("Error Cannot set UG tags for Cross Hatching %d\n", id);
      result = -1;
      return fallback();
    }
  } else {
    if (x->nents <= 0 || !x->ent_list) {
      progress_error("Error No boundary geometry for Cross Hatching %d\n", id);
      result = -1;
      return fallback();
    }
    if (debug) progress_debug("<DIM_INFO> - %d Xhatch boundary tags :\n", x->nents);
    std::vector<int> ids;
    std::vector<int> per_boundary;
    for (int b = 0; x->nbnd_graphics && b < x->nbnds; ++b) per_boundary.push_back(std::max(0, x->nbnd_graphics[b]));
    int model_members = 0, draw_members = 0, dropped = 0;
    // Without counts per boundary, all entities are taken as one boundary.
    int boundary = 0, left_in_boundary = per_boundary.empty() ? x->nents : per_boundary[0];
    std::vector<int> kept(per_boundary.size(), 0);
    for (int k = 0; k < x->nents; ++k) {
      // Moves on to the next boundary once the current one is used up, passing over empty ones.
      // With counts 2, 0, 3 the third entity goes straight to the last boundary. Entities beyond
      // the sum of the counts stay with the last one.
      while (!per_boundary.empty() && left_in_boundary == 0 && boundary + 1 < static_cast<int>(per_boundary.size()))
        left_in_boundary = per_boundary[static_cast<size_t>(++boundary)];
      --left_in_boundary;
      const int gid = x->ent_list[k];
      const gco_slot* found = gco_slot_at(block, gid);
      const int slot = found && found->id >= 0 && found->header ? gid : -1;
      const gco_slot* m = slot >= 0 ? &block->slots[slot] : nullptr;
      if (debug && m)
        progress_debug("<DIM_INFO> - tag %d - gco id %d, line_tag %d, realm '%c', realm_id %d\n", gid, slot,
                       m->second_id, m->header->realm, m->header->realm_id);
      if (!m) {
        if (debug) progress_debug("<DIM_INFO> - Warning - Boundary entity %d not found !\n", gid);
      }
      // An entity without a live slot or without an NX object cannot bound a hatch. It is left out
      // and its boundary's count is lower by one.
      if (!m || m->second_id <= 0) {
        ++dropped;
        continue;
      }
      tags.push_back(static_cast<tag_t>(m->second_id));
      ids.push_back(gid);
      if (!kept.empty()) ++kept[static_cast<size_t>(boundary)];
      if (m->header->realm == 'm') ++model_members;
      else if (m->header->realm == 'd') ++draw_members;
    }
    collected = true;
    if (kept.empty()) kept.push_back(static_cast<int>(tags.size()));
    // A boundary that lost all its members disappears: kept counts of 4, 0, 3 become 4, 3.
    for (int c : kept)
      if (c > 0) counts.push_back(c);
    if (dropped > 0) {
      const int old_nbnds = x->nbnds;
      // The GCO record itself is changed to match the shortened lists, so later readers of this
      // hatch see the reduced boundary.
      x->nents = static_cast<int>(tags.size());
      x->nbnds = static_cast<int>(counts.size());
      for (int b = 0; x->nbnd_graphics && b < x->nbnds && b < old_nbnds; ++b) {
        x->nbnd_graphics[b] = counts[static_cast<size_t>(b)];
        if (debug) progress_debug("<DIM_INFO> - boundary %d, ngraphics = %d\n", b, counts[static_cast<size_t>(b)]);
      }
      if (debug)
        for (size_t i = 0; i < tags.size(); ++i)
          progress_debug("<DIM_INFO> - line tag %d = %d\n", static_cast<int>(i), static_cast<int>(tags[i]));
      // Losing a whole boundary changes the hatched area. This is accepted unless the variable is
      // set, in which case the source lines are drawn instead.
      if (x->nbnds != old_nbnds && std::getenv("QVL_NO_XHAT_ON_NBND_CHANGE")) {
        if (debug)
          progress_debug("<DIM_INFO> - Warning, Number of xhatch boundaries changed (from %d to %d) on processing\n",
                         old_nbnds, x->nbnds);
        result = -1;
        return fallback();
      }
    }
    if (debug) progress_debug("<DIM_INFO> - %d model boundary tags, %d draw boundary tags\n", model_members, draw_members);
    if (model_members > 0 && draw_members > 0) {
      if (debug) progress_debug("<DIM_INFO> - Warning, Mixture of draw/model boundary tags - not possible in UG\n");
      result = -1;
      return fallback();
    }
    // A hatch that goes into the model cannot be bounded by curves that lie on a sheet.
    if (draw_members > 0 && drawing_slot < 0) {
      if (debug)
        progress_debug("<DIM_INFO> - Warning, model realm xhatch, but draw realm boundary tags - not possible in UG\n");
      result = -1;
      return fallback();
    }
    if (tags.empty()) {
      if (debug) progress_debug("<DIM_INFO> - Error - No boundary tags to process\n");
      result = -1;
      return fallback();
    }
    const int members = model_members > 0 ? model_members : draw_members;
    if (members < x->nents && !counts.empty() && counts[0] == static_cast<int>(tags.size())) {
      counts[0] = members;
      x->nents = members;
      if (debug) {
        progress_debug(model_members > 0 ? "<DIM_INFO> - Warning - No of model boundary lines mismatch - adjusted\n"
                                         : "<DIM_INFO> - Warning - No of draw boundary lines mismatch - adjusted\n");
        if (model_members > 0) progress_debug("<DIM_INFO> - New total = %d\n", members);
      }
    }
    // Boundaries of model curves are ordered and closed one at a time, with pos marking where the
    // current one starts in the joint lists.
    if (model_members > 0) {
      size_t pos = 0;
      for (size_t b = 0; b < counts.size(); ++b) {
        const size_t n = static_cast<size_t>(counts[b]);
        if (debug) progress_debug("<DIM_INFO> - checking %d boundaries from pos %d\n", counts[b], static_cast<int>(pos));
        std::vector<tag_t> bt(tags.begin() + static_cast<long>(pos), tags.begin() + static_cast<long>(pos + n));
        std::vector<int> bi(ids.begin() + static_cast<long>(pos), ids.begin() + static_cast<long>(pos + n));
        tag_t line = 0;
        const int st = close_xhatch_boundary_ug(block, &bt, &bi, &line);
        // The members in their new order (a boundary of two may have gained a line).
        tags.erase(tags.begin() + static_cast<long>(pos), tags.begin() + static_cast<long>(pos + n));
        tags.insert(tags.begin() + static_cast<long>(pos), bt.begin(), bt.end());
        ids.erase(ids.begin() + static_cast<long>(pos), ids.begin() + static_cast<long>(pos + n));
        ids.insert(ids.begin() + static_cast<long>(pos), bi.begin(), bi.end());
        // Is 1 when a boundary of two got a line between its members and 0 otherwise. It has to
        // enter the count before pos moves on, or the next boundary would be cut at the wrong
        // place.
        const int grown = static_cast<int>(bt.size()) - static_cast<int>(n);
        counts[b] += grown;
        x->nents += grown;
        pos += bt.size();
        // The closing line goes to the end of its own boundary, not of the list. With counts 3 and
        // 4, closing the first gives 4 and 4, and the second boundary then starts at position 4. A
        // boundary that could not be closed is still offered to NX as it is.
        if (st == 0 && line != 0) {
          tags.insert(tags.begin() + static_cast<long>(pos), line);
          ids.insert(ids.begin() + static_cast<long>(pos), -1);
          ++counts[b];
          ++pos;
          ++x->nents;
        }
      }
    }
    for (int b = 0; x->nbnd_graphics && b < x->nbnds && b < static_cast<int>(counts.size()); ++b)
      x->nbnd_graphics[b] = counts[static_cast<size_t>(b)];
  }
  // A tag of 0 comes from a boundary line that was not made, and NX must not be handed one.
  for (tag_t t : tags) {
    if (t == 0) {
      progress_error("Error Cannot set UG tags for Cross Hatching %d\n", id);
      result = -1;
      return fallback();
    }
  }
  if (tags.empty()) {
    result = -1;
    return fallback();
  }
  tag_t made = 0;
  // For this type no crosshatch is made: the first boundary curve stands for the entity, and the
  // preferences and the check are passed over.
  if (x->hatch_type == -1) {
    made = tags[0];
  } else {
    int mpi[NXK_DRF_MPI];
    double mpr[NXK_DRF_MPR];
    char radius[NXK_DRF_SYMBOL_BUFSIZE] = "", diameter[NXK_DRF_SYMBOL_BUFSIZE] = "";
    // Read first, so that the entries not changed below go back with the values they had.
    UF_DRF_ask_preferences(mpi, mpr, radius, diameter);
    mpi[31] = pattern_of(x->hatch_type);
    if (has_colour) mpi[67] = nx_colour;
    mpi[68] = 3;
    // The angle is stored in radians and NX wants degrees; atan(1) is a quarter of pi, so pi / 6
    // becomes 30.
    mpr[11] = x->angle * 45.0 / std::atan(1.0);
    mpr[12] = x->offset;
    // Zero, or a negative value that names a view, is no usable tolerance and gives way to a small
    // default scaled to the part's units.
    mpr[13] = x->tolerance > 0 ? x->tolerance : 0.001 / ug_units_factor();
    UF_DRF_set_preferences(mpi, mpr, radius, diameter);
    if (debug) {
      progress_debug("<DIM_INFO> - Line tags for Xhatch creation :-\n");
      list_tags(tags, tags.size());
    }
    result = UF_DRF_create_crosshatch(static_cast<int>(counts.size()), counts.data(), tags.data(), view_tag, &made);
    // A status of 0 with a null tag counts as a failure too. The result then becomes -1, so the
    // fallback does not look up a message for a success code.
    if (result != 0 || made == 0) {
      if (result == 0) result = -1;
      return fallback();
    }
    // A hatch without source lines has nothing to be compared with and is kept as NX made it.
    if (x->nlines != 0) {
      if (debug) {
        int t = 0, st = 0;
        UF_OBJ_ask_type_and_subtype(made, &t, &st);
        progress_debug("<DIM_INFO> - Xhatch id %d type %d, stype %d\n", static_cast<int>(made), t, st);
      }
      if (check_xhatch_ug(block, id, made) != 0) {
        if (debug) progress_debug("<DIM_INFO> - deleting incorrect crosshatch %d\n", static_cast<int>(made));
        // The rejected hatch has to go before the fallback draws the source lines, or both would
        // be in the part.
        report_uf_error("deleting incorrect crosshatch", UF_OBJ_delete_object(made));
        result = -1;
        return fallback();
      }
    }
  }
  *tag = made;
  if (realm == 'm') {
    // The hatch should show in the model itself and not in one view alone; a failure here is
    // logged and the hatch kept.
    const int st = uc6401("", made);
    if (st != 0) progress_error("Error %d removing view dependency from UG entity %d \n", st, static_cast<int>(made));
    // Undoes the switch to modelling display made before the boundary was collected.
    const int ds = UF_DRAW_set_display_state(UF_DRAW_DRAWING_STATE);
    if (ds != 0) {
      progress_error("Error %d setting drawing state\n", ds);
      result = ds;
      *tag = 0;
      return fallback();
    }
  }
  return 0;
}
