// Vertex fixes along the curve of a non-crossing edge.

#include "brep/fixer/vertex_fix_curve.h"

#include <cmath>

#include "brep/check/sewing_debug.h"
#include "brep/fixer/vertex_fix_count.h"
#include "brep/fixer/vertex_fix_support.h"
#include "framework/run_log.h"
#include "gco/records/edge.h"
#include "gco/slot_access.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/planes_lines.h"
#include "geometry/surfaces/surface_projection.h"

namespace {

// Squared distance, so callers compare it with squared tolerances: 1e-16 stands for a distance of
// 1e-8, and 0.01 * fix_tol * fix_tol for a tenth of fix_tol.
double dist2(const double* a, const double* b) {
  double d0 = a[0] - b[0], d1 = a[1] - b[1], d2 = a[2] - b[2];
  return d0 * d0 + d1 * d1 + d2 * d2;
}

void set3(double* to, const double* from) {
  to[0] = from[0];
  to[1] = from[1];
  to[2] = from[2];
}

// S is the surface both edges share, T the crossing edge's other surface, curve the curve of the
// non-crossing edge; -1 means not known.
struct edge_pair {
  int S = -1, T = -1, curve = -1;
};

int edge_curve(gco_block* block, int edge_id) {
  gco::edge* e = gco_record_of<gco::edge>(block, edge_id, GCO_EDGE);
  return e ? e->curvid : -1;
}

// Tangent of the curve at the point nearest p (unit when unit is set). 0 or -1.
int curve_tangent_near(gco_block* block, int curve, const double p[3], bool unit, double t[3]) {
  double foot[3], param = 0.0, dist = 0.0;
  // The parameter of the foot is what the tangent evaluation below needs; the foot and the
  // distance are dropped.
  if (project_point_to_curve_tol(block, curve, p, 1e-8, foot, &param, &dist) != 0) return -1;
  double out[6];
  if (eval_gco_curve_tangents(block, curve, 1, &param, 0, out) != 0) return -1;
  // The evaluator's six values are read as point then tangent, so the tangent starts at the
  // fourth.
  set3(t, out + 3);
  if (unit && vec_normalize(t) != 0) return -1;
  return 0;
}

// Dot product of T's normal and the curve's unit tangent. Near 0 the curve runs along T and a step
// along it hardly approaches T; a large absolute value means the curve cuts through T and the
// line-plane intersection is well conditioned. A failed measurement gives 0, which can never
// displace a chosen pair.
double pair_alignment(gco_block* block, const edge_pair& p, const double pos[3]) {
  double foot[3], n[3], uv[2], t[3];
  if (fix_foot_normal(block, p.T, pos, 1e-8, 1, foot, n, uv) != 0) return 0.0;
  if (curve_tangent_near(block, p.curve, pos, true, t) != 0) return 0.0;
  return vec_dot(n, t);
}

// The edge pairs of the vertex in their meeting order; with best set, the best aligned
// one (earlier on equal alignment), else the first. false when there is none.
bool choose_pair(gco_block* block, const vertex_data& v, const std::vector<edge_data>& edges,
                 const double pos[3], bool best, edge_pair* out) {
  bool found = false;
  double chosen_align = 0.0;
  bool chosen_measured = false;
  for (int a = 0; a < v.nsurf; ++a) {
    const edge_data* A = vertex_slot_edge(v, a, edges);
    // A must not be a crossing edge and B must be one, so the two are never the same edge.
    if (!A || A->type == 2) continue;
    for (int b = 0; b < v.nsurf; ++b) {
      const edge_data* B = vertex_slot_edge(v, b, edges);
      if (!B || B->type != 2) continue;
      int as[2] = {A->surf1, A->surf2}, bs[2] = {B->surf1, B->surf2};
      for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
          // Example: A joins surfaces 4 and 7, B joins 7 and 9. They match at i = 1, j = 0, giving
          // S = 7 and T = bs[1] = 9. Slots of -1 on A are passed over so that two unset surfaces
          // do not count as shared.
          if (as[i] < 0 || as[i] != bs[j]) continue;
          edge_pair p;
          p.S = as[i];
          p.T = bs[1 - j];
          p.curve = edge_curve(block, A->edge);
          if (!found) {
            *out = p;
            found = true;
            if (!best) return true;
            continue;
          }
          // The first pair is measured only once a second one turns up, so a vertex with a single
          // pair costs no projections here.
          if (!chosen_measured) {
            chosen_align = pair_alignment(block, *out, pos);
            chosen_measured = true;
          }
          double al = pair_alignment(block, p, pos);
          // The sign is ignored, since it depends only on which way the normal and the curve
          // point. The strict comparison keeps the earlier pair on a tie.
          if (std::fabs(al) > std::fabs(chosen_align)) {
            *out = p;
            chosen_align = al;
          }
        }
    }
  }
  return found;
}

// One step: feet on T and S, the curve's tangent, and where the line through PS along the
// tangent meets T's tangent plane. 0 or -1.
int pair_step(gco_block* block, const edge_pair& p, const double P[3], int fresh, bool unit,
              double uvT[2], double uvS[2], double PT[3], double PS[3], double X[3],
              bool* have_PT, bool* have_PS) {
  double NT[3], t[3], r[9];
  // The flags are raised as soon as each foot is known, so a caller can still use the feet when a
  // later part of the step fails. The uv arrays belong to the caller and carry over from step to
  // step; fresh is 1 on the first step and 0 afterwards.
  if (fix_foot_normal(block, p.T, P, 1e-8, fresh, PT, NT, uvT) != 0) return -1;
  *have_PT = true;
  if (curve_tangent_near(block, p.curve, P, unit, t) != 0) return -1;
  if (fix_project(block, p.S, P, 1e-8, fresh, r, uvS) != 0) return -1;
  set3(PS, r);
  *have_PS = true;
  return intersect_line_plane(PS, t, PT, NT, X) == 0 ? 0 : -1;
}

}  // namespace

// Repeats pair_step but judges each new position by the squared gap between its feet on S and T.
// Pprev is the last accepted position and s the step taken from it. P is a local copy, so a return
// of -1 leaves the entity's org alone.
int fix_vertex_org2_retry(gco_block* block, vertex_data v, const std::vector<edge_data>& edges,
                          double fix_tol) {
  gco::vertex* vx = fix_vertex_record(block, v.vertex);
  if (!vx || v.nsurf <= 0) return -1;
  edge_pair pair;
  if (!choose_pair(block, v, edges, vx->org, false, &pair)) return -1;
  double P[3], Pprev[3], s[3] = {0, 0, 0}, s2 = 0.0, best = 0.0;
  bool have_best = false, done = false;
  int damp = 0;
  set3(P, vx->org);
  set3(Pprev, P);
  double uvT[2] = {0, 0}, uvS[2] = {0, 0};
  for (int it = 0; it < 50 && !done; ++it) {
    double PT[3], PS[3], X[3];
    bool hT = false, hS = false;
    if (pair_step(block, pair, P, it == 0, false, uvT, uvS, PT, PS, X, &hT, &hS) != 0) return -1;
    double g = dist2(PS, PT);
    // The gap at P is no worse than the best so far: P becomes the new base and the full step to X
    // is tried next.
    if (!have_best || g <= best) {
      set3(Pprev, P);
      set3(P, X);
      best = g;
      have_best = true;
      for (int k = 0; k < 3; ++k) s[k] = X[k] - Pprev[k];
      s2 = vec_dot(s, s);
      damp = 0;
    } else {
      // The step made the gap grow, so a fifth of it is tried from the same base: a step of 1
      // becomes 0.2, then 0.04.
      for (int k = 0; k < 3; ++k) {
        s[k] /= 5.0;
        P[k] = Pprev[k] + s[k];
      }
      ++damp;
      // By the fifth cut in a row the step is 1/3125 of its full length. If the base already has
      // its feet within half of fix_tol (best is a squared value), the search goes back to it.
      if (damp > 4 && best < 0.25 * fix_tol * fix_tol) set3(P, Pprev);
    }
    // s2 is the squared length of the last full step and is not changed by damping, so a step that
    // is merely cut short cannot pass for convergence.
    if (s2 < 1e-16) done = true;
  }
  // Without convergence the result still counts when the last full step was at most a tenth of
  // fix_tol, for example 0.001 for a fix_tol of 0.01.
  if (!done && s2 > 0.01 * fix_tol * fix_tol) return -1;
  if (fix_debug) progress_debug("fix_vertex_org2_retry vertex %d fixed to %f\n", v.vertex, std::sqrt(best));
  set3(vx->org, P);
  return 0;
}

int fix_vertex_org2(gco_block* block, vertex_data v, const std::vector<edge_data>& edges,
                    double fix_tol) {
  gco::vertex* vx = fix_vertex_record(block, v.vertex);
  if (!vx || v.nsurf <= 0) return -1;
  edge_pair pair;
  if (!choose_pair(block, v, edges, vx->org, true, &pair)) return -1;
  double P[3], PT[3] = {0, 0, 0}, PS[3] = {0, 0, 0};
  bool have_PT = false, have_PS = false, done = false;
  int failed_at = -1;
  set3(P, vx->org);
  double uvT[2] = {0, 0}, uvS[2] = {0, 0};
  for (int it = 0; it < 50; ++it) {
    double X[3], pt[3], ps[3];
    bool hT = false, hS = false;
    int r = pair_step(block, pair, P, it == 0, true, uvT, uvS, pt, ps, X, &hT, &hS);
    // Feet are saved even from a step that failed, because the acceptance test after the loop
    // works on the last ones obtained.
    if (hT) {
      set3(PT, pt);
      have_PT = true;
    }
    if (hS) {
      set3(PS, ps);
      have_PS = true;
    }
    if (r != 0) {
      failed_at = it;
      break;
    }
    bool conv = dist2(P, X) < 1e-16;
    set3(P, X);
    if (conv) {
      done = true;
      break;
    }
  }
  if (!done) {
    // Not converged, but the last feet on S and T lie within a tenth of fix_tol of each other, so
    // P is accepted. Otherwise a failure in the very first step gives up, while a later failure or
    // 50 steps without convergence goes to the damped form, which starts again from the org, still
    // unwritten at this point.
    if (have_PT && have_PS && dist2(PT, PS) <= 0.01 * fix_tol * fix_tol)
      done = true;
    else if (failed_at == 0)
      return -1;
    else
      return fix_vertex_org2_retry(block, v, edges, fix_tol);
  }
  if (fix_debug) progress_debug("fix_vertex_org2 vertex %d fixed\n", v.vertex);
  set3(vx->org, P);
  return 0;
}

int check_fix_vertex_org2(gco_block* block, vertex_data v, const std::vector<edge_data>& edges,
                          double fix_tol) {
  gco::vertex* vx = fix_vertex_record(block, v.vertex);
  if (!vx) return -1;
  // nsurf and the length of the surfaces list may differ; the smaller one bounds both measuring
  // loops.
  int ns = v.nsurf < (int)v.surfaces.size() ? v.nsurf : (int)v.surfaces.size();
  if (ns < 0) ns = 0;
  double kept[3];
  set3(kept, vx->org);
  std::vector<double> uv(2 * (size_t)ns, 0.0);
  double old_sum = 0.0, old_max = 0.0;
  for (int k = 0; k < ns; ++k) {
    double r[9];
    if (fix_project(block, v.surfaces[k], kept, 0.001 * fix_tol, 1, r, &uv[2 * (size_t)k]) != 0)
      return -1;
    double d = std::sqrt(dist2(kept, r));
    old_sum += d;
    if (d > old_max) old_max = d;
  }
  // A fix that could not place the vertex still returns 0 here, with the org as it was.
  if (fix_vertex_org2(block, v, edges, fix_tol) != 0) {
    set3(vx->org, kept);
    return 0;
  }
  double new_sum = 0.0, new_max = 0.0;
  for (int k = 0; k < ns; ++k) {
    double r[9];
    if (project_point_to_surface(vx->org, block, v.surfaces[k], 0.001 * fix_tol, 1, 1, r,
                                 &uv[2 * (size_t)k]) != 0)
      return -1;
    double d = std::sqrt(dist2(vx->org, r));
    new_sum += d;
    if (d > new_max) new_max = d;
  }
  // Both measures must hold. Old distances 0.02 and 0.02 against new ones 0 and 0.03 lower the sum
  // from 0.04 to 0.03 but raise the largest, so the move is undone. Equal values keep it.
  if (new_sum > old_sum || new_max > old_max) {
    set3(vx->org, kept);
    if (fix_debug)
      progress_debug("check_fix_vertex_org2 vertex %d reverted as no improvement\n", v.vertex);
  }
  return 0;
}

int fix_vertex_org2a(gco_block* block, vertex_data v, const std::vector<edge_data>& edges,
                     double fix_tol) {
  gco::vertex* vx = fix_vertex_record(block, v.vertex);
  if (!vx) return 0;
  double P[3];
  set3(P, vx->org);
  // Uses the first three surfaces in table order, starting from the current org. P is written only
  // on success, so a failure falls through to the curve move with the org untouched.
  if (v.nsurf >= 3 && (int)v.surfaces.size() >= 3 &&
      intersect_three_surfaces_strict(block, v.surfaces[0], v.surfaces[1], v.surfaces[2], P) == 0) {
    if (fix_debug) progress_debug("fix_vertex_org2a vertex %d intersect\n", v.vertex);
    set3(vx->org, P);
    return 0;
  }
  // The call must stand before the fix_debug test: the other way round the vertex would be fixed
  // only while tracing.
  if (check_fix_vertex_org2(block, v, edges, fix_tol) != 0 && fix_debug)
    progress_debug("fix_vertex_org2 vertex %d failed\n", v.vertex);
  return 0;
}
