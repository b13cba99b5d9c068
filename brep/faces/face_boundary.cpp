// Face boundary generation driver and the face-level routines around it.

#include "brep/faces/face_boundary.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "brep/check/surface_reversal.h"
#include "brep/faces/edge_uv_curves.h"
#include "brep/faces/face_loops.h"
#include "brep/faces/uv_hermite_fit.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/psurface.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/surface_trim.h"

namespace {

// Answers null unless the id names a slot whose header says GCO_FACE and which holds a record.
// That check is what lets every caller cast slot->record to gco::face* without testing again.
gco_slot* face_slot(gco_block* block, int gco_id) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !slot->header || slot->header->type != GCO_FACE || !slot->record) return nullptr;
  return slot;
}

// Sets edge_fit_forcing for one attempt and puts the previous value back however the
// attempt ends.
class forcing_scope {
 public:
  // Saves the global before overwriting it, so the destructor can restore whatever was in force,
  // even if that was already 1.
  forcing_scope() : saved_(edge_fit_forcing) { edge_fit_forcing = 1; }
  ~forcing_scope() { edge_fit_forcing = saved_; }
  // Not copyable: a second object would write the saved value back at a moment of its own.
  forcing_scope(const forcing_scope&) = delete;
  forcing_scope& operator=(const forcing_scope&) = delete;

 private:
  int saved_;
};

// 0.01 mm in model units, while the unit factor is one a run can sensibly have.
double unit_tolerance() {
  // A factor of 25.4 gives about 0.00039. A factor of 0, a negative one, NaN or 1000 and above
  // fails the test and gives plain 0.01, so there is no division by zero.
  const double f = run_options.units_factor;
  return (f > 0.0 && f < 1000.0) ? 0.01 / f : 0.01;
}

// Takes ownership of pc and frees the curve it replaces. pc must therefore not be the curve
// already stored at i, and a caller must not free it afterwards.
void store_curve(gco::face* f, int i, gco::pcurve* pc) {
  if (f->edgecurve[i]) free_pcurve(&f->edgecurve[i]);
  f->edgecurve[i] = pc;
}

// Adapter that gives create_edge_curve_uv_alt the signature of face_edge_methods::first; the
// tolerance is dropped here.
int alt_first(gco_block* block, int surface_id, int curve_id, int dir, double /*tol*/,
              double ends[6], gco::pcurve** out) {
  return create_edge_curve_uv_alt(block, surface_id, curve_id, dir, ends, out);
}

// The special box check of the zerbn_check option.
void zerbn_box_check(gco_block* block, int gco_id, gco::face* f) {
  int uc = 0, vc = 0;
  double sb[4] = {0.0, 0.0, 0.0, 0.0}, fb[4];
  check_surface_closed(block, f->surfid, &uc, &vc, sb);
  if (get_face_uv_box(f, fb) != 0) return;
  // The allowance is taken per direction: with a surface range of 0 to 10 in u, mu is 0.1, so a
  // face box starting at -0.05 passes and one starting at -0.2 fails.
  const double mu = 0.01 * (sb[2] - sb[0]), mv = 0.01 * (sb[3] - sb[1]);
  const bool fails = fb[0] < sb[0] - mu || fb[1] < sb[1] - mv || fb[2] > sb[2] + mu ||
                     fb[3] > sb[3] + mv;
  if (!fails || !f->edgecurve) return;
  free_face_uv_curves(f);
  progress_warn("WARNING: Special zerbn check failure for Face gco %d\n", gco_id);
}

// The box must already hold a real point. Starting from zeros would pull (0, 0) into the result,
// which is why the callers seed it with their first point.
void widen_box(double box[4], double u, double v) {
  box[0] = std::min(box[0], u);
  box[1] = std::min(box[1], v);
  box[2] = std::max(box[2], u);
  box[3] = std::max(box[3], v);
}

}  // namespace

void free_face_uv_curves(gco::face* f) {
  if (!f || !f->edgecurve) return;
  // The count can be negative when the face's counts are broken; the loop then does not run and
  // nothing is freed.
  const int uses = face_edge_use_count(f);
  for (int i = 0; i < uses; ++i)
    if (f->edgecurve[i]) free_pcurve(&f->edgecurve[i]);
}

// Walks the loops with two counters: pos within the loop and index in the flat arrays. Both move
// together, and neither moves when a use was taken out. With uses 5, 0, 7, removing the 0 drops
// the loop count from 3 to 2 and brings 7 to pos 1, which is examined next.
int build_degenerate_uses(gco_block* block, int gco_id, int report) {
  gco_slot* slot = face_slot(block, gco_id);
  if (!slot) return -1;
  auto* f = static_cast<gco::face*>(slot->record);
  int result = 0;
  int index = 0;
  for (int l = 0; l < f->ndom; ++l) {
    // The loop's count is read afresh: a use that leaves it moves the next one into its
    // place, and that one is looked at in turn.
    int pos = 0;
    while (pos < f->nedges[l]) {
      if (f->edgeptr[index] != 0) {
        ++pos;
        ++index;
        continue;
      }
      // A drop below this count after a successful call is how a removed use is recognised.
      const int before = f->nedges[l];
      if (create_degenerate_edge_uv(block, gco_id, l, pos, index) != 0) {
        result = -1;
        slot->id = -9999;
        if (report == 1)
          progress_error("Error in generation of face %d degenerate edge data\n", gco_id);
      } else if (f->nedges[l] < before) {
        continue;
      }
      // Reached after a failure too, so a use that cannot be built is passed over once and the
      // walk still ends.
      ++pos;
      ++index;
    }
  }
  return result;
}

// Works in two passes. Edge uses and vertex loops get their curves first; uses without edge
// geometry follow, since whether they stay in the loop depends on their neighbours meeting. Only
// an unmarked face goes on to the steps that treat its loops as a whole.
int generate_face_edge_data_with(gco_block* block, int gco_id, const face_edge_methods& m,
                                 double tol, double fit_tol, int report, int box_check) {
  gco_slot* slot = face_slot(block, gco_id);
  if (!slot) {
    if (report == 1) progress_error("Error in generation of face %d edge data\n", gco_id);
    return -1;
  }
  auto* f = static_cast<gco::face*>(slot->record);
  // Valid for the first pass only: build_degenerate_uses may later shorten loops, so this number
  // must not be used after it.
  const int total = face_edge_use_count(f);
  if (total < 0 || (total > 0 && !f->edgeptr)) {
    if (report == 1) progress_error("Error in generation of face %d edge data\n", gco_id);
    return -1;
  }
  if (!f->edgecurve) {
    // The trailing parentheses null every entry, which store_curve and the test for an older curve
    // rely on. A face without uses still gets an array of one entry, so the pointer is non-null
    // from here on.
    f->edgecurve = new (std::nothrow) gco::pcurve*[total > 0 ? total : 1]();
    if (!f->edgecurve) return -1;
  }
  const double tolu = unit_tolerance();
  gco_slot* ss = gco_slot_at(block, f->surfid);
  if (ss && ss->header && ss->header->type == GCO_PSURFACE && ss->record) {
    // A cached "no collapsed side" is tested again: the face may have been made on a
    // surface changed since.
    auto* ps = static_cast<gco::psurface*>(ss->record);
    if (ps->closure_cache == 1) ps->closure_cache = 0;
  }
  int result = 0;
  bool marked = false;
  for (int i = 0; i < total; ++i) {
    const int use = f->edgeptr[i];
    if (use > 0) {
      gco_slot* es = gco_slot_at(block, use);
      const bool is_edge = es && es->header && es->header->type == GCO_EDGE && es->record;
      const int curve = is_edge ? static_cast<gco::edge*>(es->record)->curvid : -1;
      const int dir = f->direction ? f->direction[i] : 1;
      gco::pcurve* pc = nullptr;
      double ends[6];
      bool done = false;
      // Success needs both status 0 and a curve. ends is just room for the method's output; the
      // driver does not read it.
      if (is_edge && m.first) done = m.first(block, f->surfid, curve, dir, tol, ends, &pc) == 0 && pc;
      if (!done && is_edge && m.fix_ends) {
        // A failed attempt that still left a curve would leak it once the next attempt writes to
        // pc, so it is freed first.
        if (pc) free_pcurve(&pc);
        done = m.fix_ends(block, f->surfid, curve, dir, tolu, fit_tol, ends, &pc) == 0 && pc;
      }
      if (!done && is_edge && m.first && brep_options.make_face_force) {
        if (pc) free_pcurve(&pc);
        // Lives to the end of this block, so the next edge use starts again with the earlier
        // setting.
        forcing_scope forced;
        done = m.first(block, f->surfid, curve, dir, tol, ends, &pc) == 0 && pc;
      }
      if (done) {
        store_curve(f, i, pc);
      } else {
        if (pc) free_pcurve(&pc);
        result = -1;
        // With an older curve in place the face stays unmarked, so the loop steps below still run
        // although the result is already -1.
        if (!f->edgecurve[i]) {
          slot->id = -9999;
          marked = true;
          if (report == 1) progress_error("Error in generation of face %d edge data\n", gco_id);
        }
      }
    } else if (use < 0) {
      gco::pcurve* pc = nullptr;
      if (create_vertex_loop_uv(block, f->surfid, lone_vertex_id(use), &pc) == 0 && pc) {
        store_curve(f, i, pc);
      } else {
        // Unlike an edge use, a vertex loop that fails marks the face even when an older curve is
        // stored at i.
        result = -1;
        slot->id = -9999;
        marked = true;
        if (report == 1)
          progress_error("Error in generation of face %d vertex loop data\n", gco_id);
      }
    }
  }
  if (build_degenerate_uses(block, gco_id, report) != 0) {
    result = -1;
    marked = true;
  }
  // A marked face may have uses without a curve, so it leaves before the steps that work along
  // whole loops.
  if (marked) return -1;
  // The order matters: loops are first aligned across seams, then gaps at poles are closed, then
  // the small remaining gaps are joined. The box check comes last so that it sees the final
  // curves.
  align_face_uv_loops(f, block);
  // Only a negative status counts as failure here; the status of join_loop_uv_gaps is not looked
  // at.
  if (close_loop_pole_gaps(block, gco_id) < 0) result = -1;
  // Each use ends at its own curve's end, which may lie off the shared vertex by up to the
  // edge's tolerance: on a small or skewed surface that leaves the loop open in uv.
  join_loop_uv_gaps(block, gco_id, tol);
  if (box_check == 1 && brep_options.zerbn_check == 1) zerbn_box_check(block, gco_id, f);
  return result;
}

// Measures by going from uv to the surface and from there to the edge's curve, so it sees the
// error between the fitted points as well.
int face_uv_curves_off_edges(gco_block* block, int gco_id, double* worst) {
  gco_slot* slot = face_slot(block, gco_id);
  if (!slot) return -1;
  auto* f = static_cast<gco::face*>(slot->record);
  const int total = face_edge_use_count(f);
  if (total < 0 || (total > 0 && (!f->edgeptr || !f->edgecurve))) return -1;
  double most = 0.0;
  for (int i = 0; i < total; ++i) {
    const int use = f->edgeptr[i];
    // Vertex loops and uses without edge geometry have no edge to be compared with, so a missing
    // curve on them is no failure.
    if (use <= 0) continue;
    gco_slot* es = gco_slot_at(block, use);
    if (!es || !es->header || es->header->type != GCO_EDGE || !es->record) continue;
    const int curve = static_cast<gco::edge*>(es->record)->curvid;
    gco::pcurve* pc = f->edgecurve[i];
    if (!pc) return -1;
    // Points minus degree is the span count when no inner knot repeats. Degree 3 with 7 points
    // gives 4 spans and 33 samples; 20 points give 17 spans and 137. The cap of 4001 is met at 500
    // spans.
    const int spans = std::max(1, pc->npoints - pc->degree);
    const int n = std::min(4001, std::max(33, 8 * spans + 1));
    std::vector<double> t(static_cast<size_t>(n)), uvw(3 * static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) t[static_cast<size_t>(k)] = static_cast<double>(k) / (n - 1);
    if (eval_pcurve_points(pc, n, t.data(), 1, uvw.data()) != 0) return -1;
    for (int k = 0; k < n; ++k) {
      const double uv[2] = {uvw[3 * static_cast<size_t>(k)], uvw[3 * static_cast<size_t>(k) + 1]};
      double P[3], foot[3], param = 0.0, d = 0.0;
      if (eval_surface_points(block, f->surfid, 1, uv, P) != 0) return -1;
      if (project_point_to_curve(block, curve, P, foot, &param, &d) != 0) return -1;
      most = std::max(most, d);
    }
  }
  *worst = most;
  return 0;
}

int generate_face_edge_data(gco_block* block, int gco_id, double tol, int flag) {
  face_edge_methods m;
  m.first = create_edge_curve_uv;
  m.fix_ends = fix_edge_curve_ends_uv;
  return generate_face_edge_data_with(block, gco_id, m, tol, tol, flag, 1);
}

int generate_face_edge_data_unit(gco_block* block, int gco_id) {
  face_edge_methods m;
  m.first = alt_first;
  m.fix_ends = fix_edge_curve_ends_uv;
  // alt_first ignores the first 5e-5, but the driver also hands it to join_loop_uv_gaps, so it
  // still has an effect.
  return generate_face_edge_data_with(block, gco_id, m, 5e-5, 5e-5, 1, 0);
}

int fit_face_surface_range(gco_block* block, int gco_id) {
  gco_slot* slot = face_slot(block, gco_id);
  if (!slot) return -1;
  auto* f = static_cast<gco::face*>(slot->record);
  int cu = 0, cv = 0, uc = 0, vc = 0;
  double rbox[4] = {0.0, 0.0, 0.0, 0.0}, box[4] = {0.0, 0.0, 0.0, 0.0}, fb[4];
  get_surface_range(block, f->surfid, &cu, &cv, rbox);
  if (check_surface_closed(block, f->surfid, &uc, &vc, box) != 0) return -1;
  if (get_face_uv_box(f, fb) != 0) return -1;
  // A direction closed in either way is left alone. In an open one the range can grow but not
  // shrink: a surface from 0 to 10 with a face box from -1 to 8 gets lo = -1.00045 and keeps hi =
  // 10.
  if (!uc) {
    const double margin = 5e-5 * (fb[2] - fb[0]);
    double lo = box[0], hi = box[2];
    // Codes 1 and 3 mean the low side is collapsed, 2 and 3 the high side. Such a side is not
    // extended, even when the face box passes it.
    if (cu != 1 && cu != 3 && box[0] > fb[0]) lo = fb[0] - margin;
    if (cu != 2 && cu != 3 && fb[2] > box[2]) hi = fb[2] + margin;
    // Comparing with the untouched box values skips the trim when neither side moved.
    if ((lo != box[0] || hi != box[2]) && trim_surface_u(block, f->surfid, lo, hi) != 0) return -1;
  }
  if (!vc) {
    const double margin = 5e-5 * (fb[3] - fb[1]);
    double lo = box[1], hi = box[3];
    if (cv != 1 && cv != 3 && box[1] > fb[1]) lo = fb[1] - margin;
    if (cv != 2 && cv != 3 && fb[3] > box[3]) hi = fb[3] + margin;
    if ((lo != box[1] || hi != box[3]) && trim_surface_v(block, f->surfid, lo, hi) != 0) return -1;
  }
  return 0;
}

int find_adjacent_loop_edge(gco_block* block, int gco_id, int edge_id, int vertex_id,
                            int* edge_out) {
  gco_slot* slot = face_slot(block, gco_id);
  gco_slot* es = gco_slot_at(block, edge_id);
  if (!slot || !edge_out || !es || !es->header || es->header->type != GCO_EDGE || !es->record)
    return -1;
  const auto* e = static_cast<gco::edge*>(es->record);
  // When both ends of the edge are the same vertex, the first end is taken.
  const bool at_first = e->vertid[0] == vertex_id;
  if (!at_first && e->vertid[1] != vertex_id) return -1;
  const auto* f = static_cast<gco::face*>(slot->record);
  int out = -1;
  if (face_edge_use_count(f) < 0 || !f->edgeptr) {
    *edge_out = -1;
    return -1;
  }
  int start = 0;
  for (int l = 0; l < f->ndom && out < 0; start += f->nedges[l], ++l) {
    const int n = f->nedges[l];
    if (n < 1) break;
    const int* use = f->edgeptr + start;
    if (n == 1) {
      if (use[0] == edge_id) out = edge_id;
      continue;
    }
    // Neighbours for wrapping round the loop, stepping over one use of 0: for 0, 4, 7 the first is
    // 4 and the last 7. Here and below just one 0 is passed over, so two in a row are not bridged.
    const int first = use[0] != 0 ? use[0] : use[1];
    const int last = use[n - 1] != 0 ? use[n - 1] : use[n - 2];
    for (int p = 0; p < n; ++p) {
      if (use[p] != edge_id) continue;
      const int dir = f->direction ? f->direction[start + p] : 1;
      // A use with positive direction runs from vertid[0] to vertid[1]. If the vertex is where the
      // use starts, the neighbour is the use before it, otherwise the one after. In 4, 0, 7 with
      // edge 7 running forward, asking at its vertid[0] steps back over the 0 to 4.
      const bool starts_here = (at_first && dir > 0) || (!at_first && dir < 0);
      if (starts_here) {
        if (p - 1 < 0) out = last;
        else if (use[p - 1] != 0) out = use[p - 1];
        else out = p - 2 < 0 ? last : use[p - 2];
      } else {
        if (p + 1 >= n) out = first;
        else if (use[p + 1] != 0) out = use[p + 1];
        else out = p + 2 >= n ? first : use[p + 2];
      }
      // A lone vertex is no edge, so it counts as not found. The break leaves this loop alone,
      // with its first matching use deciding; the search goes on in later loops while out is
      // negative.
      if (out < 0) out = -1;
      break;
    }
  }
  *edge_out = out;
  return out >= 0 ? 0 : -1;
}

int reverse_face(gco::face** f) {
  if (!f || !*f) return -1;
  gco::face* face = *f;
  const int uses = face_edge_use_count(face);
  // Tested before anything is turned, so a failure leaves the face as it was.
  if (uses < 0) return -1;
  for (int u = 0; face->edgecurve && u < uses; ++u)
    if (face->edgecurve[u]) reverse_pcurve_with_cache(&face->edgecurve[u]);
  int start = 0;
  for (int l = 0; l < face->ndom; ++l) {
    const int n = face->nedges[l];
    // Each loop is reversed within its own stretch, so loop order and nedges stay valid. The three
    // arrays must be reversed alike to keep use, direction and curve together: uses 4, 7, 9 with
    // directions 1, -1, 1 end up as 9, 7, 4 with -1, 1, -1.
    if (face->edgeptr) std::reverse(face->edgeptr + start, face->edgeptr + start + n);
    if (face->direction) std::reverse(face->direction + start, face->direction + start + n);
    if (face->edgecurve) std::reverse(face->edgecurve + start, face->edgecurve + start + n);
    start += n;
  }
  for (int u = 0; face->direction && u < uses; ++u) face->direction[u] = -face->direction[u];
  face->dirn = -face->dirn;
  return 0;
}

int reverse_face_and_surface(gco_block* block, int gco_id) {
  gco_slot* slot = face_slot(block, gco_id);
  if (!slot) return -1;
  auto** f = reinterpret_cast<gco::face**>(&slot->record);
  gco_slot* ss = gco_slot_at(block, (*f)->surfid);
  // The counts are checked before the surface is touched, so the reverse_face call further down
  // cannot fail on them and leave surface and face disagreeing.
  if (!ss || !ss->header || !ss->record || face_edge_use_count(*f) < 0) return -1;
  const int type = ss->header->type;
  double before[4], after[4];
  get_surface_param_box(block, (*f)->surfid, before);
  if (type != GCO_PLANE && !(before[2] - before[0] > 0.0)) return -1;
  if (reverse_surface(ss) != 0) {
    progress_error("reverse_face_and_surface - face %d: surface of type %d cannot be reversed\n",
                   gco_id, type);
    return -1;
  }
  get_surface_param_box(block, (*f)->surfid, after);
  // The u span after the reversal is a divisor in the uv map below, so an empty one has to be
  // caught here. A plane does not use that map and is exempt.
  if (type != GCO_PLANE && !(after[2] - after[0] > 0.0)) {
    reverse_surface(ss);  // a reversal is its own inverse
    return -1;
  }
  reverse_face(f);
  gco::face* face = *f;
  const int uses = face_edge_use_count(face);
  // Absolute uv maps through u' = a + k u; stored relative to the origin, the origin takes
  // the whole map and the control points only the factor k.
  const double k = (before[2] - before[0]) / (after[0] - after[2]);
  const double a = after[2] - before[0] * k;
  for (int i = 0; face->edgecurve && i < uses; ++i) {
    gco::pcurve* pc = face->edgecurve[i];
    if (!pc) continue;
    // Cached data belongs to the control points as they were, so it is dropped before they change.
    free_pcurve_data(&pc->cache);
    if (type == GCO_PLANE) {
      // Origin and relative points are both negated, which negates their sum, the absolute v.
      // Points are stored four doubles apart, with v second.
      pc->origin[1] = -pc->origin[1];
      for (int p = 0; pc->points && p < pc->npoints; ++p) pc->points[4 * p + 1] = -pc->points[4 * p + 1];
    } else {
      pc->origin[0] = a + k * pc->origin[0];
      for (int p = 0; pc->points && p < pc->npoints; ++p) pc->points[4 * p] *= k;
    }
  }
  return 0;
}

// Bounds the control points, not the curve itself, so the box can be larger than the boundary it
// stands for.
int get_face_uv_box(const gco::face* f, double box[4]) {
  if (!f || !f->edgecurve) return -1;
  const int uses = face_edge_use_count(f);
  bool seeded = false;
  double b[4] = {0.0, 0.0, 0.0, 0.0};
  for (int i = 0; i < uses; ++i) {
    const gco::pcurve* pc = f->edgecurve[i];
    if (!pc || !pc->points) continue;
    for (int p = 0; p < pc->npoints; ++p) {
      const double u = pc->points[4 * p] + pc->origin[0], v = pc->points[4 * p + 1] + pc->origin[1];
      if (!seeded) {
        b[0] = b[2] = u, b[1] = b[3] = v;
        seeded = true;
      }
      widen_box(b, u, v);
    }
  }
  if (!seeded) return -1;
  // Copied out at the very end, so the caller's box is untouched on failure.
  std::copy(b, b + 4, box);
  return 0;
}

int get_face_loop_uv_box(const gco::face* f, int loop, double box[4]) {
  if (!f || loop < 0 || loop >= f->ndom || !f->edgecurve || !f->nedges) return -1;
  if (face_edge_use_count(f) < 0) return -1;
  int start = 0;
  // Loops lie one after another in the flat arrays: with counts 4, 1, 3, loop 2 begins at index 5.
  for (int l = 0; l < loop; ++l) start += f->nedges[l];
  bool seeded = false;
  double b[4] = {0.0, 0.0, 0.0, 0.0};
  auto add = [&](double u, double v) {
    if (!seeded) {
      b[0] = b[2] = u, b[1] = b[3] = v;
      seeded = true;
    }
    widen_box(b, u, v);
  };
  for (int i = start; i < start + f->nedges[loop]; ++i) {
    gco::pcurve* pc = f->edgecurve[i];
    if (!pc || !pc->points || pc->npoints <= 0) continue;
    if (pc->rational == 1) {
      // Weighted control points may lie far off the curve; its points bound it better.
      double t[11], pts[33];
      for (int k = 0; k < 11; ++k) t[k] = 0.1 * k;
      // Pins the last parameter to exactly 1, so rounding cannot carry it past the end of the
      // range.
      t[10] = 1.0;
      // Evaluated points come three doubles apart and go in as they are, while the control points
      // below need the origin added. An extreme between two samples can lie slightly outside the
      // box.
      if (eval_pcurve_points(pc, 11, t, 1, pts) == 0)
        for (int k = 0; k < 11; ++k) add(pts[3 * k], pts[3 * k + 1]);
      continue;
    }
    for (int p = 0; p < pc->npoints; ++p)
      add(pc->points[4 * p] + pc->origin[0], pc->points[4 * p + 1] + pc->origin[1]);
  }
  if (!seeded) return -1;
  std::copy(b, b + 4, box);
  return 0;
}
