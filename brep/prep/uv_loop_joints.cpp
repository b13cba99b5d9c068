/*
 * Closes the gaps between consecutive uv curves of a face's loops, and moves 3D edge curve ends
 * onto C0 knot lines of the surface. join_face_loop_uv_ends measures each gap and hands it to
 * corner_joint, or to coordinate_joint and seam_joint, which work out the common value.
 * fix_face_pcurves_at_c0_knots reads the uv curves to find the corner and changes the 3D curves
 * through move_curve_end. edge_angle_at_vertex serves corner_joint as the test of whether two legs
 * meet steeply enough for their crossing to be used.
 */
#include "brep/prep/uv_loop_joints.h"

#include <algorithm>
#include <cmath>

#include "brep/check/face_uv_area.h"
#include "brep/check/topo_records.h"
#include "brep/facet/boundary_polygon.h"
#include "brep/faces/uv_lines_fit.h"
#include "framework/options.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_intersect.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/pcurve_inversion.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"

namespace {

// Compared only within margins of 0.1 and 0.5 radians, so five decimals are enough.
constexpr double kPiApprox = 3.14159;

double* first_pt(gco::pcurve* c) { return c->points; }
double* last_pt(gco::pcurve* c) { return c->points + 4 * (c->npoints - 1); }
double start_c(gco::pcurve* c, int k) { return first_pt(c)[k] + c->origin[k]; }
double end_c(gco::pcurve* c, int k) { return last_pt(c)[k] + c->origin[k]; }
bool usable(const gco::pcurve* c) { return c && c->points && c->npoints >= 2; }

// Control points are stored relative to the origin, so the origin is taken off before storing. The
// cache is dropped with each change so that nothing computed from the old point stays in use.
void set_start(gco::pcurve* c, int k, double value) {
  first_pt(c)[k] = value - c->origin[k];
  free_pcurve_data(&c->cache);
}
void set_end(gco::pcurve* c, int k, double value) {
  last_pt(c)[k] = value - c->origin[k];
  free_pcurve_data(&c->cache);
}

// Runs along parameter k's iso line: the other coordinate changes, k does not.
bool runs_along_other(gco::pcurve* c, int k, const double e[2]) {
  // Only the two end points are compared, not the course between them. With periods of 1 the ends
  // must agree within 1e-6 in k and differ by more than 1e-4 in the other coordinate.
  const int o = 1 - k;
  return std::fabs(start_c(c, k) - end_c(c, k)) < e[k] &&
         std::fabs(start_c(c, o) - end_c(c, o)) > 100.0 * e[o];
}

int use_start_vertex(gco_block* block, const gco::face* f, int k) {
  gco::edge* e = topo::edge_at(block, f->edgeptr[k]);
  if (!e) return -1;
  return f->direction[k] > 0 ? e->vertid[0] : e->vertid[1];
}

// Where the two uv curves cross near cur's start and prev's end: both trimmed there on
// copies, committed together. [out] joint. true when done.
bool cross_curves_near_ends(gco::face* f, int icur, int iprev, const double X[2],
                            double joint[2]) {
  gco::pcurve* cur = f->edgecurve[icur];
  gco::pcurve* prev = f->edgecurve[iprev];
  // In a loop of one use both names stand for the same curve, which cannot be replaced by two
  // separately trimmed copies.
  if (cur == prev) return false;
  double p[3] = {X[0], X[1], 0.5 * (cur->origin[2] + prev->origin[2])};
  double tc = 0.0;
  if (refine_intersection_pcurve(cur, GCO_PCURVE, prev, p, 0.001, &tc) != 0) return false;
  double foot[3], tp = 0.0, dist = 0.0;
  if (pcurve_point_inversion(prev, p, 0.001, foot, &tp, &dist) != 0) return false;
  double cs, ce, ps, pe;
  get_pcurve_extents(cur, &cs, &ce);
  get_pcurve_extents(prev, &ps, &pe);
  // The crossing must fall in the first tenth of cur and the last tenth of prev, so that only a
  // short overhang is cut off. For ranges 0 to 2 that means tc in (0, 0.2] and tp in [1.8, 2).
  if (!(tc > cs && tc - cs <= 0.1 * (ce - cs))) return false;
  if (!(tp < pe && pe - tp <= 0.1 * (pe - ps))) return false;
  gco::pcurve* nc = topo::copy_curve_pcurve(cur);
  gco::pcurve* np = topo::copy_curve_pcurve(prev);
  bool ok = nc && np;
  if (ok) {
    nc->extents[0] = tc;
    nc->extents[1] = ce;
    nc->trim_flag = 1;
    np->extents[0] = ps;
    np->extents[1] = tp;
    np->trim_flag = 1;
    ok = trim_pcurve_to_extents2(&nc) == 0 && trim_pcurve_to_extents2(&np) == 0 &&
         usable(nc) && usable(np);
  }
  if (!ok) {
    free_pcurve(&nc);
    free_pcurve(&np);
    return false;
  }
  // The old curves are freed only once both copies are trimmed, so a failure leaves the face as it
  // was. Pointers to them held by a caller are dead from here on and must be read again from
  // edgecurve.
  free_pcurve(&f->edgecurve[icur]);
  free_pcurve(&f->edgecurve[iprev]);
  f->edgecurve[icur] = nc;
  f->edgecurve[iprev] = np;
  joint[0] = p[0];
  joint[1] = p[1];
  return true;
}

// Step 4 of a joint: a corner where the end legs (or the curves) cross. true when set.
bool corner_joint(gco_block* block, gco::face* f, int icur, int iprev, double joint[2]) {
  gco::pcurve* cur = f->edgecurve[icur];
  gco::pcurve* prev = f->edgecurve[iprev];
  // a0 to a1 is the first leg of cur, b0 to b1 the last leg of prev; s and t place the crossing X
  // along the legs.
  const double a0[2] = {start_c(cur, 0), start_c(cur, 1)};
  const double a1[2] = {cur->points[4] + cur->origin[0], cur->points[5] + cur->origin[1]};
  const double* q = prev->points + 4 * (prev->npoints - 2);
  const double b0[2] = {q[0] + prev->origin[0], q[1] + prev->origin[1]};
  const double b1[2] = {end_c(prev, 0), end_c(prev, 1)};
  double s = 0.0, t = 0.0, X[2];
  if (intersect_uv_lines(a0, a1, b0, b1, &s, &t, X) != 1) return false;
  if (s < 1.0 && t < 1.0) {
    if (s > 0.0 && t > 0.0) {
      joint[0] = X[0], joint[1] = X[1];
      return true;
    }
    if (f->edgeptr[icur] <= 0 || f->edgeptr[iprev] <= 0) return false;
    double a = 0.0;
    if (edge_angle_at_vertex(block, use_start_vertex(block, f, icur), f->edgeptr[icur],
                             f->edgeptr[iprev], &a) != 0)
      return false;
    // Legs that are nearly parallel cross at a point that shifts far with a small error, so X
    // counts only at a clear angle. An angle of 0.3 is not sharp, but passes as fair when s or t
    // is above 0; at 0.05 the corner is refused.
    const bool sharp = std::fabs(a) > 0.5 && std::fabs(a - kPiApprox) > 0.5;
    const bool fair = std::fabs(a) > 0.1 && std::fabs(a - kPiApprox) > 0.1 && (s > 0.0 || t > 0.0);
    if (!sharp && !fair) return false;
    joint[0] = X[0], joint[1] = X[1];
    return true;
  }
  if (s > 0.0 || t > 0.0) return cross_curves_near_ends(f, icur, iprev, X, joint);
  return false;
}

// Steps 5 and 6 for coordinate k.
void coordinate_joint(gco::pcurve* cur, gco::pcurve* prev, int k, const double e[2],
                      const double box[4]) {
  // An iso curve keeps its constant coordinate and the other curve moves to it; taking the mean
  // would tilt the iso curve. When both or neither are iso, there is no curve to prefer and the
  // mean is used.
  const bool prev_iso = runs_along_other(prev, k, e);
  const bool cur_iso = runs_along_other(cur, k, e);
  double j;
  if (prev_iso && !cur_iso) {
    j = end_c(prev, k);
  } else if (cur_iso && !prev_iso) {
    j = start_c(cur, k);
  } else {
    j = 0.5 * (start_c(cur, k) + end_c(prev, k));
    if (std::fabs(j - box[k]) < 0.01 * e[k]) j = box[k];
    else if (std::fabs(j - box[k + 2]) < 0.01 * e[k]) j = box[k + 2];
  }
  set_end(prev, k, j);
  set_start(cur, k, j);
}

// Step 7: a v gap of one period on a surface closed in v.
void seam_joint(gco::pcurve* cur, gco::pcurve* prev, const double e[2], const double box[4],
                double tv) {
  const double P = box[3] - box[1];
  const double c = start_c(cur, 1), p = end_c(prev, 1);
  const bool prev_u = runs_along_other(prev, 1, e);
  const bool cur_u = runs_along_other(cur, 1, e);
  // m is the joint on prev's side of the seam, and cur gets the same place one period away. For a
  // v range of 0 to 1 with p = 0.002 and c = 0.998, m is 0 and shift 1, so prev ends at 0 and cur
  // starts at 1.
  if (prev_u == cur_u) {
    double m;
    int shift;
    if (std::fabs(c - P - p) < tv) {
      m = 0.5 * (c - P + p);
      shift = 1;
    } else if (std::fabs(c + P - p) < tv) {
      m = 0.5 * (c + P + p);
      shift = -1;
    } else {
      return;
    }
    // Snapping to the range ends, the middle, or the middle one period off removes rounding noise
    // of up to 1e-8 of the period.
    const double tol = 0.01 * e[1], mid = 0.5 * (box[1] + box[3]);
    if (std::fabs(m - box[1]) < tol) m = box[1];
    else if (std::fabs(m - box[3]) < tol) m = box[3];
    else if (std::fabs(m - mid) < tol) m = mid;
    else if (std::fabs(m + P - mid) < tol) m = mid - P;
    else if (std::fabs(m - P - mid) < tol) m = mid + P;
    set_end(prev, 1, m);
    set_start(cur, 1, m + shift * P);
  } else if (prev_u) {
    // p - P and p + P as signed values (as the mirrored case below takes c - P, c + P): the
    // magnitudes would miss the seam of a range that does not start at 0.
    if (std::fabs(p - P - c) < tv) set_start(cur, 1, p - P);
    else if (std::fabs(p + P - c) < tv) set_start(cur, 1, p + P);
  } else {
    // Here cur is the iso curve, so its v stays and prev's end moves to it, one period off.
    if (std::fabs(c - P - p) < tv) set_end(prev, 1, c - P);
    else if (std::fabs(c + P - p) < tv) set_end(prev, 1, c + P);
  }
}

double joint_tol(double leg, double span, double quarter) {
  double t = std::max(leg, span);
  // The two branches meet at 0.1, where both give 0.02. A longest length of 0.5 gives 0.1, one of
  // 0.05 gives 0.02, and a small surface range lowers either through the quarter.
  t = t > 0.1 ? 0.2 * t : 0.02;
  return std::min(t, quarter);
}

double dist3(const double* a, const double* b) { return topo::dist3(a, b); }

// Moves one end (0 start, 1 end) of a 3D edge curve onto X; a pcurve is first trimmed to
// X's projection. closed: the curve's end points coincide within tol. Returns 0 or -1.
int move_curve_end(gco_block* block, int curve_id, int end, const double X[3], const double E[3],
                   bool closed) {
  int rc = 0;
  gco_slot* s = gco_slot_at(block, curve_id);
  if (s && topo::slot_type(s) == GCO_PCURVE && s->record) {
    double foot[3], N = 0.0, d = 0.0, M = 0.0, L = 0.0;
    if (project_point_to_curve(block, curve_id, X, foot, &N, &d) == 0 &&
        get_curve_extents(block, curve_id, &M, &L) == 0) {
      const double R = L - M;
      int cclosed = 0;
      double range[2];
      auto geo_closed = [&]() { return check_curve_closed(s, &cclosed, range) == 0 && cclosed; };
      auto* pc = static_cast<gco::pcurve*>(s->record);
      const double old_ext[2] = {pc->extents[0], pc->extents[1]};
      const int old_flag = pc->trim_flag;
      if (end == 1) {
        // On a closed curve the seam point has two parameters, and the projection may return the
        // one at the wrong end. For a range of 0 to 1, moving the end to a point found at 0.01
        // gives N = 1.01; without the shift nearly the whole curve would be trimmed away. The
        // costlier geometric check runs only when N lies within 2 percent of the start.
        if ((closed && N - M < L - N) || (N - M < 0.02 * R && geo_closed())) N += R;
        pc->extents[0] = M;
        pc->extents[1] = N;
      } else {
        // The mirror case: a start found at 0.99 becomes -0.01.
        if ((closed && L - N < N - M) || (L - N < 0.02 * R && geo_closed())) N -= R;
        pc->extents[0] = N;
        pc->extents[1] = L;
      }
      pc->trim_flag = 1;
      if (trim_pcurve_to_extents(&pc) != 0) {
        pc->extents[0] = old_ext[0];
        pc->extents[1] = old_ext[1];
        pc->trim_flag = (int16_t)old_flag;
        rc = -1;
      }
    }
  }
  // A refusal to set the end point counts as a failure only when the end was more than 1e-8 away
  // from X.
  if (set_curve_end_point(block, curve_id, X, end) != 0 && dist3(X, E) > 1e-8) rc = -1;
  return rc;
}

}  // namespace

int edge_angle_at_vertex(gco_block* block, int vertex_id, int edge_a, int edge_b, double* angle) {
  gco::vertex* v = topo::vertex_at(block, vertex_id);
  gco::edge* ea = topo::edge_at(block, edge_a);
  gco::edge* eb = topo::edge_at(block, edge_b);
  if (!v || !ea || !eb) return -1;
  const double f = run_options.units_factor;
  // The tolerance is divided by the units factor to bring it into model units: a factor of 1000
  // gives 1e-6. A factor that is not positive leaves 0.001.
  const double tol = f > 0.0 ? 0.001 / f : 0.001;
  double dir[2][3];
  const int curves[2] = {ea->curvid, eb->curvid};
  for (int i = 0; i < 2; ++i) {
    double foot[3], t = 0.0, d = 0.0, rec[6];
    if (project_point_to_curve_tol(block, curves[i], v->org, tol, foot, &t, &d) != 0) return -1;
    if (eval_gco_curve_tangents(block, curves[i], 1, &t, 0, rec) != 0) return -1;
    const double len = std::sqrt(rec[3] * rec[3] + rec[4] * rec[4] + rec[5] * rec[5]);
    if (!(len > 0.0)) return -1;
    for (int k = 0; k < 3; ++k) dir[i][k] = rec[3 + k] / len;
  }
  // The tangents follow each curve's own parameter, not the direction of the use, so edges that
  // continue smoothly can give an angle near 0 or near pi. That is why corner_joint tests against
  // both.
  const double dot = dir[0][0] * dir[1][0] + dir[0][1] * dir[1][1] + dir[0][2] * dir[1][2];
  *angle = std::acos(std::clamp(dot, -1.0, 1.0));
  return 0;
}

int join_face_loop_uv_ends(gco_block* block, int face_id) {
  gco::face* f = topo::face_with_uses(block, face_id, true);
  if (!f) return 0;
  int uc = 0, vc = 0;
  double box[4] = {0, 0, 1, 1};
  if (check_surface_closed(block, f->surfid, &uc, &vc, box) != 0) return 0;
  const double Pu = box[2] - box[0], Pv = box[3] - box[1];
  const double e[2] = {1e-6 * Pu, 1e-6 * Pv};
  const double Q[2] = {0.25 * Pu, 0.25 * Pv};
  int start = 0;
  // The step adds this loop's use count before d advances, and it also runs after a continue, so
  // start stays right for skipped loops.
  for (int d = 0; d < f->ndom; start += f->nedges[d], ++d) {
    const int n = f->nedges[d];
    if (n < 1 || f->edgeptr[start] < 0) continue;
    int iprev = start + n - 1;
    for (int k = 0; k < n; ++k) {
      const int icur = start + k;
      gco::pcurve* cur = f->edgecurve[icur];
      gco::pcurve* prev = f->edgecurve[iprev];
      // iprev moves on before any skip below, so each curve is compared with its true neighbour
      // even after an unusable one.
      const int this_prev = iprev;
      iprev = icur;
      if (!usable(cur) || !usable(prev)) continue;
      double t[2];
      for (int c = 0; c < 2; ++c)
        t[c] = joint_tol(std::fabs(cur->points[4 + c] - cur->points[c]),
                         std::fabs(start_c(prev, c) - end_c(prev, c)), Q[c]);
      const double gu = std::fabs(start_c(cur, 0) - end_c(prev, 0));
      const double gv = std::fabs(start_c(cur, 1) - end_c(prev, 1));
      // The corner is tried only when both gaps are within tolerance and at least one reaches
      // 1e-4; smaller gaps go straight to the coordinate step.
      if (gu < t[0] && gv < t[1] && !(gu < 1e-4 && gv < 1e-4)) {
        double joint[2];
        if (corner_joint(block, f, icur, this_prev, joint)) {
          // corner_joint may have replaced both curves with trimmed copies, so the pointers are
          // read again before the ends are set.
          cur = f->edgecurve[icur];
          prev = f->edgecurve[this_prev];
          for (int c = 0; c < 2; ++c) {
            set_end(prev, c, joint[c]);
            set_start(cur, c, joint[c]);
          }
          continue;
        }
      }
      // Each coordinate closes by itself, so u can be joined while v stays open or goes across the
      // seam. With a period of 1 and a tolerance of 0.02, a v gap of 0.99 is taken as a seam gap.
      if (gu < t[0]) coordinate_joint(cur, prev, 0, e, box);
      if (gv < t[1]) coordinate_joint(cur, prev, 1, e, box);
      else if (vc && std::fabs(gv - Pv) < t[1]) seam_joint(cur, prev, e, box, t[1]);
    }
  }
  return 0;
}

int fix_face_pcurves_at_c0_knots(gco_block* block, int face_id, double tol) {
  gco::face* f = topo::face_with_uses(block, face_id, true);
  if (!f) return -1;
  if (face_edge_use_count(f) > 0 && !f->edgecurve[0]) {
    // The face is looked up again after its uv curves are made, rather than relying on the earlier
    // pointer.
    regen_face_uv_data(block, face_id);
    f = topo::face_with_uses(block, face_id, true);
    if (!f) return -1;
  }
  surface_knot_lines lines;
  if (build_surface_knot_lines(block, f->surfid, &lines) != 0) return -1;
  // Frees the knot line arrays on every return below, including those from inside the loops.
  struct lines_guard {
    surface_knot_lines* l;
    ~lines_guard() { free_fit_arrays(l); }
  } guard{&lines};
  if (lines.ucount <= 1 && lines.vcount <= 1) return 0;
  int result = 0;
  int start = 0;
  for (int d = 0; d < f->ndom; start += f->nedges[d], ++d) {
    const int n = f->nedges[d];
    for (int k = 0; k < n; ++k) {
      const int icur = start + k, iprev = start + (k + n - 1) % n;
      const int edge_id = f->edgeptr[icur];
      gco::edge* e = topo::edge_at(block, edge_id);
      if (edge_id <= 0 || !e) continue;
      gco::pcurve* cur = f->edgecurve[icur];
      gco::pcurve* prev = f->edgecurve[iprev];
      if (!usable(cur) || !usable(prev)) continue;
      double ends[6];
      if (curve_end_points_by_id(block, e->curvid, ends) != 0) return -1;
      const bool forward = f->direction[icur] > 0;
      const bool closed = dist3(ends, ends + 3) < tol;
      // E is the 3D point where the current use starts: the curve's start for a forward use, its
      // end for a reversed one.
      const double* E = forward ? ends : ends + 3;

      const double ed[2] = {end_c(prev, 0), end_c(prev, 1)};
      const double s[2] = {start_c(cur, 0), start_c(cur, 1)};
      const double* q = prev->points + 4 * (prev->npoints - 2);
      // mp and mc are the midpoints of prev's last leg and cur's first leg, which show on which
      // side of a knot line the loop arrives and leaves.
      const double mp[2] = {0.5 * (q[0] + prev->origin[0] + ed[0]),
                            0.5 * (q[1] + prev->origin[1] + ed[1])};
      const double mc[2] = {0.5 * (cur->points[0] + cur->points[4]) + cur->origin[0],
                            0.5 * (cur->points[1] + cur->points[5]) + cur->origin[1]};
      double found[2];
      bool has[2] = {false, false};
      for (int c = 0; c < 2; ++c) {
        const int count = c == 0 ? lines.ucount : lines.vcount;
        const double* values = c == 0 ? lines.uvalues : lines.vvalues;
        if (count <= 1 || !values) continue;
        // count is the number of pieces, so there are count + 1 values, both range ends included.
        for (int i = 0; i <= count; ++i) {
          const double H = values[i];
          if (!(std::fabs(H - ed[c]) < 0.01 || std::fabs(H - s[c]) < 0.01)) continue;
          // With mp = 0.49 and mc = 0.52 a line at 0.5 is crossed. When prev arrives from 0.48 and
          // cur then runs along 0.5, the strict test fails and the inclusive ones catch the line.
          const bool strict = std::min(mp[c], mc[c]) < H && H < std::max(mp[c], mc[c]);
          const bool incl_s = std::min(mp[c], s[c]) <= H && H <= std::max(mp[c], s[c]);
          const bool incl_e = std::min(mp[c], ed[c]) <= H && H <= std::max(mp[c], ed[c]);
          if (!(strict || H == mp[c] || incl_s || incl_e)) continue;
          // The uv tests only select candidates; the line is accepted when the surface point on it
          // lies within tol of E in 3D. If several lines pass, the last one stays.
          double uv[2] = {ed[0], ed[1]}, P[3];
          uv[c] = H;
          if (eval_surface_points(block, f->surfid, 1, uv, P) != 0) return -1;
          if (dist3(P, E) < tol) {
            found[c] = H;
            has[c] = true;
          }
        }
      }
      if (!has[0] && !has[1]) continue;
      // With a line found in both directions the corner is where the two cross; otherwise the
      // other coordinate comes from prev's end.
      const double corner[2] = {has[0] ? found[0] : ed[0], has[1] ? found[1] : ed[1]};
      double X[3];
      if (eval_surface_points(block, f->surfid, 1, corner, X) != 0) return -1;
      if (dist3(X, E) > 1e-10 * tol)
        if (move_curve_end(block, e->curvid, forward ? 0 : 1, X, E, closed) != 0) result = -1;
      // The previous edge's end at the same corner.
      gco::edge* pe = topo::edge_at(block, f->edgeptr[iprev]);
      if (f->edgeptr[iprev] <= 0 || !pe) continue;
      double pends[6];
      // These ends are read after the current curve was moved, so they are up to date even when
      // both uses share one curve.
      if (curve_end_points_by_id(block, pe->curvid, pends) != 0) return -1;
      const bool pforward = f->direction[iprev] > 0;
      const double* PE = pforward ? pends + 3 : pends;
      const double gap = dist3(PE, X);
      // A gap of tol or more leaves the previous curve alone, and one below 1e-10 of tol needs no
      // move.
      if (gap > 1e-10 * tol && gap < tol)
        if (move_curve_end(block, pe->curvid, pforward ? 1 : 0, X, PE,
                           dist3(pends, pends + 3) < tol) != 0)
          result = -1;
    }
  }
  return result;
}
