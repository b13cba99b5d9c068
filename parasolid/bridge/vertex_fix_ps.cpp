/*
 * Repairs the curves that meet at a solid's vertices, so that two edges folded together end where
 * their curves come closest. The solid routine goes through the edge uses of each face, mends
 * degenerate pcurves if the option is set, then refits the edges of a vertex and looks for a cusp
 * there. The cusp routine steps along one curve, projects each point onto the other and takes the
 * closest pair as the crossing. Both curves are cut on copies, kept only when both cuts succeed,
 * and the vertex moves to the midpoint. Refits may replace records, so pointers must be looked up
 * again after them.
 */
#include "parasolid/bridge/vertex_fix_ps.h"

#include <cmath>
#include <vector>

#include "brep/check/topo_records.h"
#include "brep/check/vertex_refit.h"
#include "brep/prep/degen_pcurve.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"

namespace {

// Lengths are divided by this factor to get tolerances in the block's units, so zero or negative
// values fall back to 1. With a factor of 1000 the refit tolerance of 1e-4 becomes 1e-7.
double unit_factor() {
  const double f = run_options.units_factor;
  return f > 0.0 ? f : 1.0;
}

int curve_of_edge(gco_block* block, int edge_id) {
  gco::edge* e = topo::edge_at(block, edge_id);
  return e ? e->curvid : -1;
}

// fix_degen_pcurve on the curve when it is a pcurve not yet visited; 1 when it changed.
int repair_pcurve_once(gco_block* block, int curve_id, double tol, std::vector<char>* visited) {
  gco_slot* s = gco_slot_at(block, curve_id);
  if (!s || topo::slot_type(s) != GCO_PCURVE || !s->record) return 0;
  // The mark is set before the repair, so a pcurve that needed no change or could not be mended is
  // not tried again. Ids beyond the size of the vector, such as slots added after it was made, are
  // skipped.
  if ((size_t)curve_id >= visited->size() || (*visited)[curve_id]) return 0;
  (*visited)[curve_id] = 1;
  return fix_degen_pcurve(static_cast<gco::pcurve*>(s->record), tol) == 1 ? 1 : 0;
}

// Covers the curves of all edges listed at the vertex, including those that the face being
// processed does not use.
void repair_vertex_curves(gco_block* block, int vertex_id, double tol,
                          std::vector<char>* visited) {
  gco::vertex* v = topo::vertex_with_edges(block, vertex_id);
  if (!v) return;
  for (int i = 0; i < v->ncurves; ++i) {
    const int c = curve_of_edge(block, v->edgelist[i]);
    if (repair_pcurve_once(block, c, tol, visited))
      progress_debug("INFO : degen pcurve %d fixed\n", c);
  }
}

struct use_ref {
  int edge = 0;
  int sense = 1;
};

// The use of the face reaching the vertex and its partner (see fix_vertex_cusp). side is
// +1 when the vertex ends the use, -1 when it starts it. 0; -1 when none.
int find_cusp_uses(gco_block* block, const gco::face* f, int vertex_id, use_ref* use,
                   use_ref* partner, int* side) {
  int start = 0;
  for (int d = 0; d < f->ndom; ++d) {
    const int n = f->nedges[d];
    for (int k = 0; k < n; ++k) {
      const int e_id = f->edgeptr[start + k];
      if (e_id <= 0) continue;
      gco::edge* e = topo::edge_at(block, e_id);
      if (!e) continue;
      const int dir = f->direction[start + k] > 0 ? 1 : -1;
      // A reversed use runs from vertid[1] to vertid[0], so first and last follow the loop and not
      // the stored edge.
      const int first = dir > 0 ? e->vertid[0] : e->vertid[1];
      const int last = dir > 0 ? e->vertid[1] : e->vertid[0];
      int s = 0;
      // The end is tested first, so a closed edge with this vertex at both ends counts as ending
      // here.
      if (last == vertex_id)
        s = 1;
      else if (first == vertex_id)
        s = -1;
      if (s == 0) continue;
      // The neighbour in the loop, wrapping round and passing over lone-vertex uses.
      int found = -1;
      for (int step = 1; step < n; ++step) {
        // The second modulus keeps the index from going negative: with n = 4, k = 0 and s = -1,
        // step 1 gives (-1 + 4) % 4 = 3, the last use of the loop.
        const int j = ((k + s * step) % n + n) % n;
        if (f->edgeptr[start + j] < 0) continue;
        found = j;
        break;
      }
      if (found < 0 || f->edgeptr[start + found] <= 0) return -1;
      use->edge = e_id;
      use->sense = dir;
      partner->edge = f->edgeptr[start + found];
      partner->sense = f->direction[start + found] > 0 ? 1 : -1;
      *side = s;
      return 0;
    }
    start += n;
  }
  return -1;
}

// The cut of one curve end, made on a copy that replaces the slot's record. [out] *original:
// the record the slot held before (null when no copy could be made).
int cut_on_copy(gco_block* block, int curve_id, double t, int side, void** original) {
  *original = nullptr;
  gco_slot* s = gco_slot_at(block, curve_id);
  if (!s || !s->record) return -1;
  const int type = topo::slot_type(s);
  void* copy = topo::copy_curve_record(s->record, type);
  // Until the copy exists *original stays null, which makes settle_copy do nothing. After that the
  // slot holds the copy even if the cut fails, so the caller must settle it either way.
  if (!copy) return -1;
  *original = s->record;
  s->record = copy;
  return set_curve_end_param(block, curve_id, t, side);
}

// Puts the saved record back (undo 1, the copy freed) or frees it (undo 0).
void settle_copy(gco_block* block, int curve_id, void* original, bool undo) {
  if (!original) return;
  gco_slot* s = gco_slot_at(block, curve_id);
  const int type = topo::slot_type(s);
  if (undo) {
    topo::free_curve_record(s->record, type);
    s->record = original;
  } else {
    topo::free_curve_record(original, type);
  }
}

}  // namespace

int eval_edge_pair_angle(gco_block* block, int curve_a, int curve_b, double t, int sense_a,
                         int sense_b, double rec_a[6], double rec_b[6], double* cosine,
                         double* gap, double* t_b) {
  // Each record holds a point and then the derivative there. The parameter t belongs to curve_a;
  // the matching one on curve_b comes from projecting the point and is returned in t_b.
  if (eval_gco_curve_tangents(block, curve_a, 1, &t, 0, rec_a) != 0) return -1;
  double foot[3], dist = 0.0;
  if (project_point_to_curve(block, curve_b, rec_a, foot, t_b, &dist) != 0) return -1;
  if (eval_gco_curve_tangents(block, curve_b, 1, t_b, 0, rec_b) != 0) return -1;
  const double* da = rec_a + 3;
  const double* db = rec_b + 3;
  const double la = da[0] * da[0] + da[1] * da[1] + da[2] * da[2];
  const double lb = db[0] * db[0] + db[1] * db[1] + db[2] * db[2];
  // These are squared lengths, so a derivative shorter than 1e-5 is refused: it gives no usable
  // direction and could make the division below fail.
  if (la < 1e-10 || lb < 1e-10) return -1;
  const double dot = da[0] * db[0] + da[1] * db[1] + da[2] * db[2];
  *cosine = sense_a * sense_b * dot / std::sqrt(la * lb);
  *gap = topo::dist3(rec_a, rec_b);
  return 0;
}

int fix_vertex_cusp(gco_block* block, int face_id, int vertex_id) {
  if (!topo::typed_slot(block, vertex_id, GCO_VERTEX)) return -1;
  gco::vertex* v = topo::vertex_with_edges(block, vertex_id);
  if (!v) return -1;
  // Only a vertex with exactly two edges has one clear pair of curves to cut; others are left as
  // they are and count as success.
  if (v->ncurves != 2) return 0;
  gco::face* f = topo::face_with_uses(block, face_id, false);
  if (!f) return -1;
  use_ref ua, ub;
  int side = 0;
  if (find_cusp_uses(block, f, vertex_id, &ua, &ub, &side) != 0) return -1;
  gco::edge* ea = topo::edge_at(block, ua.edge);
  gco::edge* eb = topo::edge_at(block, ub.edge);
  if (!ea || !eb) return -1;
  const int ca = ea->curvid, cb = eb->curvid;
  // A curve that meets itself at the vertex is no pair of curves to cut.
  if (ca == cb) return 0;
  const double units = unit_factor();

  double foot[3], t0 = 0.0, dist = 0.0;
  if (project_point_to_curve(block, cb, v->org, foot, &t0, &dist) != 0) return -1;
  double rb[6], ra[6], c = 0.0, g0 = 0.0, ta = 0.0;
  if (eval_edge_pair_angle(block, cb, ca, t0, ub.sense, ua.sense, rb, ra, &c, &g0, &ta) != 0)
    return -1;
  const double c0 = std::fabs(c + 1.0);
  // The senses turn both tangents into the loop's direction of travel, so -1 means that the path
  // doubles back and c0 is the distance from that. Below 0.0025 the tangents are within about 4
  // degrees of anti-parallel; up to 0.1, about 26 degrees, the gap must also be small.
  if (!(c0 < 0.0025 || (c0 < 0.1 && g0 < 0.005 / units))) return 0;

  double blo = 0.0, bhi = 0.0, alo = 0.0, ahi = 0.0;
  if (get_curve_extents(block, cb, &blo, &bhi) != 0) return -1;
  if (get_curve_extents(block, ca, &alo, &ahi) != 0) return -1;
  // One step is 1/500 of the way from the vertex to the far end of B, with a sign that leads into
  // the edge. If B runs from 0 to 10, is used forward and starts at the vertex, d is 0.02 and the
  // last possible step of the second march, 199, reaches 3.98.
  const double d = (ub.sense * side > 0 ? bhi - t0 : blo - t0) * 0.002;

  int rem_e = -1;
  double mid[3] = {0.0, 0.0, 0.0}, rem_ta = 0.0, rem_gap = 0.0;
  // Captures by reference, so it must run straight after an evaluation, while ta, ra and rb still
  // belong to the step being stored.
  auto remember = [&](int e, double gap) {
    rem_e = e;
    rem_ta = ta;
    rem_gap = gap;
    for (int k = 0; k < 3; ++k) mid[k] = 0.5 * (rb[k] + ra[k]);
  };

  // First march: out along B until the tangents stop closing on anti-parallel.
  double prev_c = c0, prev_gap = g0;
  bool decreased = false, found = false;
  for (int e = 0; e < 100; ++e) {
    // The 0.1 keeps the first sample off t0, where it would only repeat the starting values.
    const double t = t0 + (e + 0.1) * d;
    double gap = 0.0;
    if (eval_edge_pair_angle(block, cb, ca, t, ub.sense, ua.sense, rb, ra, &c, &gap, &ta) != 0)
      return -1;
    if (ta < alo || ta > ahi) return 0;
    const double cc = std::fabs(c + 1.0);
    if (gap < prev_gap) decreased = true;
    if (cc > prev_c) {
      // Tangents and gap both opening at the first step mean that the curves simply part from the
      // vertex, with no crossing ahead.
      if (e == 0 && gap > g0) return 0;
      remember(e, gap);
      found = true;
      break;
    }
    if (prev_c > 0.1 && gap > g0 && gap > 0.01 / units) return 0;
    prev_c = cc;
    prev_gap = gap;
  }
  if (!found) return 0;

  // Second march: on while the two curves keep closing in; the closest pair is their crossing.
  prev_gap = rem_gap;
  bool rose = false;
  for (int e = rem_e + 1; e < 200; ++e) {
    const double t = t0 + e * d;
    double gap = 0.0;
    if (eval_edge_pair_angle(block, cb, ca, t, ub.sense, ua.sense, rb, ra, &c, &gap, &ta) != 0)
      return -1;
    if (ta < alo || ta > ahi) return 0;
    // An equal gap ends the march as well. With gaps 0.004, 0.002, 0.001, 0.003 the pair kept is
    // the one at 0.001.
    if (!(gap < prev_gap)) {
      rose = true;
      break;
    }
    decreased = true;
    remember(e, gap);
    prev_gap = gap;
  }
  // A minimum counts only if the gap shrank somewhere and then stopped shrinking; running out of
  // steps while still closing in changes nothing.
  if (!rose || !decreased) return 0;

  const int side_a = ea->vertid[0] == vertex_id ? 0 : 1;
  const int side_b = eb->vertid[0] == vertex_id ? 0 : 1;
  void* orig_a = nullptr;
  void* orig_b = nullptr;
  const int r1 = cut_on_copy(block, ca, rem_ta, side_a, &orig_a);
  // B is cut only after A succeeded. Otherwise orig_b stays null and settling B has no effect,
  // while A gets its old record back.
  const int r2 = r1 == 0 ? cut_on_copy(block, cb, t0 + rem_e * d, side_b, &orig_b) : 0;
  const bool ok = r1 == 0 && r2 == 0;
  settle_copy(block, ca, orig_a, !ok);
  settle_copy(block, cb, orig_b, !ok);
  if (!ok) return r1 + r2 != 0 ? r1 + r2 : -1;
  // The vertex moves last, once both cuts have been kept, so a failure leaves its position as it
  // was.
  for (int k = 0; k < 3; ++k) v->org[k] = mid[k];
  return 0;
}

int fix_solid_vertices(gco_block* block, int solid_id) {
  gco::bsolid* s = topo::solid_at(block, solid_id);
  if (!s || s->nshells < 1 || !s->nfaces || !s->faceid) return 0;
  const double units = unit_factor();
  const double pcurve_tol = 1e-5 / units, refit_tol = 1e-4 / units;
  std::vector<char> visited((size_t)block->count, 0);
  int total = 0;
  // Negative face counts add nothing to the total.
  for (int sh = 0; sh < s->nshells; ++sh) total += s->nfaces[sh] > 0 ? s->nfaces[sh] : 0;
  for (int fi = 0; fi < total; ++fi) {
    // Refits may replace records: everything is looked up again on each turn.
    s = topo::solid_at(block, solid_id);
    if (!s) break;
    const int face_id = s->faceid[fi];
    gco::face* f = topo::face_with_uses(block, face_id, false);
    if (!f) continue;
    const int nuses = face_edge_use_count(f);
    for (int k = 0; k < nuses; ++k) {
      f = topo::face_with_uses(block, face_id, false);
      if (!f || k >= face_edge_use_count(f)) break;
      const int edge_id = f->edgeptr[k];
      if (edge_id <= 0) continue;
      gco::edge* e = topo::edge_at(block, edge_id);
      if (!e) continue;
      // By signs: the file's ints may be large and their product overflow.
      const bool forward = (f->direction[k] > 0) == (f->dirn > 0) && f->direction[k] != 0 && f->dirn != 0;
      // An edge shared by two faces is taken from the use whose direction agrees with the face's
      // dirn; an edge with one face is taken whatever its direction.
      if (!(forward || e->nface == 1)) continue;
      if (ps_bridge_options.fix_degen) {
        const int c = e->curvid;
        if (repair_pcurve_once(block, c, pcurve_tol, &visited))
          progress_debug("INFO : degen pcurve %d (edge %d) fixed\n", c, edge_id);
        repair_vertex_curves(block, e->vertid[0], pcurve_tol, &visited);
        repair_vertex_curves(block, e->vertid[1], pcurve_tol, &visited);
      }
      for (int end = 0; end < 2; ++end) {
        e = topo::edge_at(block, edge_id);
        if (!e) break;
        const int vid = e->vertid[end];
        gco::vertex* v = topo::vertex_with_edges(block, vid);
        // A vertex is handled only through the first edge in its list, so the other edges meeting
        // there do not repeat the work.
        if (!v || v->ncurves < 1 || v->edgelist[0] != edge_id) continue;
        // The refit comes first, so the cusp search measures the curves as the refit left them.
        // Neither result is checked: a vertex that cannot be mended does not stop the rest.
        refit_vertex_edges(block, vid, refit_tol);
        fix_vertex_cusp(block, face_id, vid);
      }
    }
  }
  return 0;
}
