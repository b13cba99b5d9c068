// The vertex-fix stage by surface count and the fixes for three or more surfaces.

#include "brep/fixer/vertex_fix_count.h"

#include <cmath>

#include "brep/check/sewing_debug.h"
#include "brep/fixer/vertex_fix_curve.h"
#include "brep/fixer/vertex_fix_support.h"
#include "brep/fixer/vertex_fix_surface.h"
#include "framework/run_log.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/planes_lines.h"

namespace {

// Moves vertices that lie too far from their surfaces, choosing the method by how many surfaces
// and crossing edges meet there. fix_vertices_by_surface_count grades the stored gaps, counts the
// edge kinds and dispatches. The fixes for three surfaces share an iteration on tangent planes
// that works on a copy of the position; fix_vertex_org5 averages several such points and then
// projections on all the surfaces. Results go to org in the vertex's gco record, while the stored
// gaps are only read here, so they keep describing the position before the move.
double dist2(const double* a, const double* b) {
  double d0 = a[0] - b[0], d1 = a[1] - b[1], d2 = a[2] - b[2];
  return d0 * d0 + d1 * d1 + d2 * d2;
}

void set3(double* to, const double* from) {
  to[0] = from[0];
  to[1] = from[1];
  to[2] = from[2];
}

// Position of surf among the vertex's surfaces, or -1.
int surface_place(const vertex_data& v, int surf) {
  for (int k = 0; k < v.nsurf && k < (int)v.surfaces.size(); ++k)
    if (v.surfaces[k] == surf) return k;
  return -1;
}

// A missing gap reads as 0, as if the vertex lay on that surface, so it can only speak against a
// move.
double vertex_gap(const vertex_data& v, int k) {
  return k < (int)v.gaps.size() ? read_work_gap(v.gaps[k]) : 0.0;
}

// Newton steps on the three tangent planes. result: 0 converged, 1 planes parallel with
// every foot within tol (point unchanged), -1 parallel otherwise, -2 a projection or normal
// failed, -3 the steps ran out. feet / have_feet: the last complete step's feet.
int three_plane_iteration(gco_block* block, const int surf[3], double P[3], double tol,
                          double feet[9], bool* have_feet) {
  // The foot parameters are kept from step to step; only the first step passes true to the
  // projection, later ones hand back the previous foot.
  double uv[6] = {0, 0, 0, 0, 0, 0};
  *have_feet = false;
  for (int it = 0; it < 50; ++it) {
    double F[9], N[9];
    for (int k = 0; k < 3; ++k)
      if (fix_foot_normal(block, surf[k], P, 1e-9, it == 0, F + 3 * k, N + 3 * k, uv + 2 * k) != 0)
        return -2;
    // Copied only when all three projections succeeded, so after a failure halfway the caller
    // still has the feet of the step before.
    for (int k = 0; k < 9; ++k) feet[k] = F[k];
    *have_feet = true;
    double X[3];
    if (intersect_3_planes(F, N, F + 3, N + 3, F + 6, N + 6, X) != 0) {
      // Without a common point of the planes there is no step to take. If P is already within tol
      // of all three feet it is good enough as it stands, which callers treat as success.
      for (int k = 0; k < 3; ++k)
        if (std::sqrt(dist2(P, F + 3 * k)) > tol) return -1;
      return 1;
    }
    // A squared length, so the limit is a step shorter than 1e-9. P takes the last step before the
    // return, and it also holds the latest step when the result is -2 or -3, which is why callers
    // pass a copy.
    bool done = dist2(P, X) < 1e-18;
    set3(P, X);
    if (done) return 0;
  }
  return -3;
}

// The vertex's surfaces given by its crossing edges: the first gives two, a later one the
// third. Returns how many were found.
int crossing_edge_surfaces(const vertex_data& v, const std::vector<edge_data>& edges, int out[3]) {
  int n = 0;
  for (int k = 0; k < v.nsurf && n < 3; ++k) {
    const edge_data* e = vertex_slot_edge(v, k, edges);
    if (!e || e->type != 2) continue;
    int s = e->surf1, t = e->surf2;
    if (n == 0) {
      out[0] = s;
      out[1] = t;
      n = 2;
      continue;
    }
    // The later edge must share exactly one surface with the first pair: after (3,5), an edge
    // (5,8) gives 8, while a second (3,5) or an edge (8,9) gives nothing.
    int A = out[0], B = out[1];
    if ((s == A && t != B) || (s == B && t != A))
      out[n++] = t;
    else if ((t == A && s != B) || (t == B && s != A))
      out[n++] = s;
  }
  return n;
}

}  // namespace

double vertex_move_improvement(const double* old_gaps, const double* new_dist, int n,
                               double fix_tol) {
  double sum = 0.0;
  // With fix_tol 0.01, a gap going from 0.02 to 0.001 adds 0.019, and one going from 0.001 to
  // 0.004 takes away 0.003. A surface that was within tolerance and ends outside it is left out of
  // the sum. Callers move the vertex only for a sum above zero.
  for (int k = 0; k < n; ++k)
    if (new_dist[k] < fix_tol || old_gaps[k] > fix_tol) sum += old_gaps[k] - new_dist[k];
  return sum;
}

// Writes point only on success, but fills dist in either case, so a caller must look at the status
// before using the distances.
int intersect_three_surfaces(gco_block* block, const int surf[3], double point[3],
                             double dist[3], double tol) {
  double P[3], feet[9];
  set3(P, point);
  bool have_feet = false;
  int r = three_plane_iteration(block, surf, P, tol, feet, &have_feet);
  bool ok = r == 0 || r == 1;
  // Not even one full step was made, so there is nothing to measure; -1 marks the distances as
  // unknown.
  if (!have_feet) {
    for (int k = 0; k < 3; ++k) dist[k] = -1.0;
    return -1;
  }
  bool within = true;
  for (int k = 0; k < 3; ++k) {
    // Measured to the feet of the last complete step, not to fresh projections. After convergence
    // the two differ by less than the final step of 1e-9.
    dist[k] = std::sqrt(dist2(P, feet + 3 * k));
    if (dist[k] > tol) within = false;
  }
  // An iteration that ran out of steps or lost a projection is still accepted when its last point
  // lies within tol of all three feet.
  if (!ok && !within) return -1;
  set3(point, P);
  return 0;
}

int intersect_three_surfaces_strict(gco_block* block, int s1, int s2, int s3, double point[3]) {
  int surf[3] = {s1, s2, s3};
  double dist[3];
  // The tight tolerance also applies to the parallel case and to the rescue of an unfinished
  // iteration; the distances are dropped.
  return intersect_three_surfaces(block, surf, point, dist, 1e-9);
}

int fix_vertex_org3(gco_block* block, vertex_data v, const std::vector<edge_data>& edges,
                    double fix_tol) {
  (void)edges;
  gco::vertex* vx = fix_vertex_record(block, v.vertex);
  // Takes the first three surfaces in list order. This return and a failed intersection both give
  // 0, so the caller learns of a failure only from the trace.
  if (!vx || v.nsurf < 3 || (int)v.surfaces.size() < 3) return 0;
  double P[3], dist[3];
  set3(P, vx->org);
  if (intersect_three_surfaces(block, v.surfaces.data(), P, dist, fix_tol) == 0) {
    set3(vx->org, P);
    if (fix_debug) progress_debug("fix_vertex_org3 vertex %d intersect\n", v.vertex);
  } else if (fix_debug) {
    progress_debug("fix_vertex_org3 vertex %d failed\n", v.vertex);
  }
  return 0;
}

int fix_vertex_org3a(gco_block* block, vertex_data v, const std::vector<edge_data>& edges,
                     double fix_tol) {
  gco::vertex* vx = fix_vertex_record(block, v.vertex);
  if (!vx) return -1;
  int surf[3];
  // With four surfaces the list order says nothing about which three meet in a point, so the
  // crossing edges choose them.
  if (crossing_edge_surfaces(v, edges, surf) < 3) return -1;
  double P[3], feet[9];
  set3(P, vx->org);
  bool have_feet = false;
  // Calls the iteration directly, so unlike intersect_three_surfaces a run that did not converge
  // is refused even if its point is near all three surfaces.
  int r = three_plane_iteration(block, surf, P, fix_tol, feet, &have_feet);
  if (r == 1) {
    set3(vx->org, P);
    if (fix_debug)
      progress_info("fix_vertex_org3a but vertex %d fixed with surfaces parallel\n", v.vertex);
    return 0;
  }
  if (r != 0) return -1;
  set3(vx->org, P);
  if (fix_debug) progress_info("fix_vertex_org3a vertex %d fixed\n", v.vertex);
  return 0;
}

// Works in two stages: the mean of the points where triples of surfaces meet, then up to five
// averaging steps over all the surfaces. The first stage writes its mean at once, and that
// position stays if the second brings no gain.
int fix_vertex_org5(gco_block* block, vertex_data v, const std::vector<edge_data>& edges,
                    double fix_tol) {
  gco::vertex* vx = fix_vertex_record(block, v.vertex);
  if (!vx) return 0;
  // Triples of surfaces that pairs of crossing edges give.
  double start[3], sum[3] = {0, 0, 0};
  set3(start, vx->org);
  int nok = 0;
  for (int i = 0; i < v.nsurf; ++i) {
    const edge_data* e = vertex_slot_edge(v, i, edges);
    if (!e || e->type != 2) continue;
    int pair[2] = {e->surf1, e->surf2};
    for (int side = 0; side < 2; ++side) {
      int s = pair[side], third = -1;
      // Only later edges are searched, and the first that shares the side gives the third surface.
      // Edges (1,2), (2,3), (3,4) lead to the triples 1,2,3 and 2,3,4, whose two points are
      // averaged.
      for (int j = i + 1; j < v.nsurf && third < 0; ++j) {
        const edge_data* f = vertex_slot_edge(v, j, edges);
        if (!f || f->type != 2) continue;
        if (f->surf1 == s)
          third = f->surf2;
        else if (f->surf2 == s)
          third = f->surf1;
      }
      if (third < 0) continue;
      int surf[3] = {pair[0], pair[1], third};
      double P[3], dist[3];
      // Each triple starts from the original position, so its point does not depend on the triples
      // before it.
      set3(P, start);
      if (intersect_three_surfaces(block, surf, P, dist, fix_tol) == 0) {
        for (int k = 0; k < 3; ++k) sum[k] += P[k];
        ++nok;
      }
    }
  }
  if (nok > 0) {
    for (int k = 0; k < 3; ++k) vx->org[k] = sum[k] / nok;
    if (fix_debug) progress_info("fix_vertex_org5 vertex %d initial fix\n", v.vertex);
  }
  // Averaging of the projections on all the surfaces.
  int ns = v.nsurf < (int)v.surfaces.size() ? v.nsurf : (int)v.surfaces.size();
  if (ns < 0) ns = 0;
  std::vector<double> uv(2 * (size_t)ns, 0.0);
  double P[3];
  set3(P, vx->org);
  double first_sum = 0.0, fifth_sum = 0.0, last_sum = 0.0, last_P[3];
  int first_count = 0, last_count = 0, iterations = 0;
  set3(last_P, P);
  for (int it = 0; it < 5; ++it) {
    double move[3] = {0, 0, 0}, dsum = 0.0;
    int count = 0;
    for (int k = 0; k < ns; ++k) {
      double r[9];
      // A surface whose projection fails drops out of this step only; the move is averaged over
      // those that answered.
      if (fix_project(block, v.surfaces[k], P, 1e-9, it == 0, r, &uv[2 * (size_t)k]) != 0) continue;
      for (int c = 0; c < 3; ++c) move[c] += r[c] - P[c];
      dsum += std::sqrt(dist2(P, r));
      ++count;
    }
    if (count == 0) break;
    if (it == 0) {
      first_sum = dsum;
      first_count = count;
    }
    // dsum is taken before the step moves P, so the fifth sum belongs to the point reached after
    // four moves.
    if (it == 4) fifth_sum = dsum;
    last_sum = dsum;
    last_count = count;
    set3(last_P, P);
    for (int c = 0; c < 3; ++c) P[c] += move[c] / count;
    ++iterations;
  }
  if (iterations == 5) {
    // The averaged point is written only if the summed distance fell between the first and the
    // fifth step.
    if (fifth_sum < first_sum) {
      set3(vx->org, P);
      if (fix_debug) progress_info("fix_vertex_org5 vertex %d initial fix\n", v.vertex);
    }
  } else if (iterations > 1 && last_count >= first_count && last_sum < first_sum) {
    // Stopped early: the last point whose distances were measured, only when it is nearer.
    set3(vx->org, last_P);
    if (fix_debug) progress_info("fix_vertex_org5 vertex %d initial fix\n", v.vertex);
  }
  if (iterations == 0 && fix_debug) progress_info("fix_vertex_org5 vertex %d failed\n", v.vertex);
  return 0;
}

int fix_vertex_org0(gco_block* block, vertex_data v, const std::vector<edge_data>& edges,
                    double fix_tol) {
  (void)block;
  (void)edges;
  (void)fix_tol;
  if (fix_debug) progress_debug("fix_vertex_org0 vertex %d no solution\n", v.vertex);
  return 0;
}

int fix_vertex_three_of_many(gco_block* block, vertex_data v, const std::vector<edge_data>& edges,
                             double fix_tol) {
  gco::vertex* vx = fix_vertex_record(block, v.vertex);
  if (!vx) return -1;
  int ns = v.nsurf < (int)v.surfaces.size() ? v.nsurf : (int)v.surfaces.size();
  std::vector<int> primary, secondary;
  for (int k = 0; k < ns; ++k) {
    // A surface without a stored code counts as code 0 and so as primary, like each surface that
    // is not a psurface. A psurface whose code is neither 0 nor 5 to 8 enters neither list.
    int code = k < (int)v.codes.size() ? v.codes[k] : 0;
    if (!fix_is_psurface(block, v.surfaces[k]) || code == 0)
      primary.push_back(v.surfaces[k]);
    else if (code >= 5 && code <= 8)
      secondary.push_back(v.surfaces[k]);
  }
  std::vector<int> chosen;
  bool complete = false;
  if (primary.size() == 3) {
    chosen = primary;
  } else if (primary.size() > 3) {
    // More than three primaries give no rule for preferring three of them, so the choice is handed
    // back to the caller.
    return -1;
  } else if (primary.size() + secondary.size() <= 3) {
    chosen = primary;
    chosen.insert(chosen.end(), secondary.begin(), secondary.end());
    complete = chosen.size() < 3;
  } else if (primary.size() == 1) {
    // A lone primary with three or more secondaries takes its neighbours across the edges instead
    // of the first secondaries in the list.
    chosen = primary;
    complete = true;
  } else if (primary.size() == 2) {
    // More than three candidates are present here, so two primaries leave at least two
    // secondaries, and no primary leaves at least four for the branch below.
    chosen = {primary[0], primary[1], secondary[0]};
  } else {
    chosen.assign(secondary.begin(), secondary.begin() + 3);
  }
  if (complete) {
    if (chosen.empty()) {
      for (int k = 0; k < ns && k < 3; ++k) chosen.push_back(v.surfaces[k]);
    } else if (chosen.size() == 1) {
      int C = chosen[0];
      // Edges of any kind count here, not just crossing ones, and the first two that border C
      // supply the missing surfaces.
      for (int k = 0; k < v.nsurf && chosen.size() < 3; ++k) {
        const edge_data* e = vertex_slot_edge(v, k, edges);
        if (!e) continue;
        if (e->surf1 == C)
          chosen.push_back(e->surf2);
        else if (e->surf2 == C)
          chosen.push_back(e->surf1);
      }
    } else if (chosen.size() == 2) {
      // Only edges of C are searched; D is merely kept from being picked twice. The test on surf2
      // excludes edges with a single face.
      int C = chosen[0], D = chosen[1];
      for (int k = 0; k < v.nsurf && chosen.size() < 3; ++k) {
        const edge_data* e = vertex_slot_edge(v, k, edges);
        if (!e) continue;
        if (e->surf1 == C && e->surf2 != D && e->surf2 >= 0)
          chosen.push_back(e->surf2);
        else if (e->surf2 == C && e->surf1 != D)
          chosen.push_back(e->surf1);
      }
    }
  }
  if (chosen.size() < 3) return -1;
  int surf[3] = {chosen[0], chosen[1], chosen[2]};
  double P[3], dist[3];
  set3(P, vx->org);
  // Returns 0 and not -1: the three surfaces were found, so the caller does not go on to
  // fix_vertex_org5 as it does when no triple can be formed.
  if (intersect_three_surfaces(block, surf, P, dist, fix_tol) != 0) return 0;
  double g[3], d[3];
  int n = 0;
  for (int k = 0; k < 3; ++k) {
    // Gaps are stored by position in the vertex's list, while the triple may come from edges. A
    // surface not in that list has no old gap and is left out of both sums, hence the separate
    // count n.
    int place = surface_place(v, surf[k]);
    if (place < 0) continue;
    g[n] = vertex_gap(v, place);
    d[n] = dist[k];
    ++n;
  }
  if (vertex_move_improvement(g, d, n, fix_tol) > 0.0) set3(vx->org, P);
  return 0;
}

int refine_vertex_three_surfaces(gco_block* block, vertex_data v,
                                 const std::vector<edge_data>& edges, double fix_tol) {
  (void)edges;
  gco::vertex* vx = fix_vertex_record(block, v.vertex);
  if (!vx || v.nsurf < 3 || (int)v.surfaces.size() < 3) return 0;
  double P[3], dist[3];
  set3(P, vx->org);
  if (intersect_three_surfaces(block, v.surfaces.data(), P, dist, fix_tol) != 0) return 0;
  double g[3] = {vertex_gap(v, 0), vertex_gap(v, 1), vertex_gap(v, 2)};
  // The point replaces the old one only for a real gain, which matters because this routine serves
  // vertices that are already within tolerance.
  if (vertex_move_improvement(g, dist, 3, fix_tol) > 0.0) set3(vx->org, P);
  return 0;
}

int fix_vertices_by_surface_count(gco_block* block, double fix_tol, int nverts, int nfaces,
                                  std::vector<vertex_data>* vertices,
                                  std::vector<edge_data>* edges) {
  (void)nfaces;
  if (!vertices || !edges) return 0;
  int count = nverts < (int)vertices->size() ? nverts : (int)vertices->size();
  for (int i = 0; i < count; ++i) {
    const vertex_data& v = (*vertices)[i];
    gco::vertex* vx = fix_vertex_record(block, v.vertex);
    if (!vx) continue;
    int state = 0;  // 0 clean, 1 near, 2 out
    for (int k = 0; k < v.nsurf && k < (int)v.gaps.size(); ++k) {
      double g = read_work_gap(v.gaps[k]);
      // With fix_tol 0.01 a gap of 0.0005 leaves the state at 0, 0.002 makes it 1 and 0.02 makes
      // it 2. One gap beyond tolerance settles it, so the loop ends there.
      if (g > fix_tol) {
        state = 2;
        break;
      }
      if (g > 0.1 * fix_tol) state = 1;
    }
    int ninter = 0, nmixed = 0;
    count_vertex_edge_kinds(v, *edges, &ninter, &nmixed);
    int nsurf = v.nsurf;
    // A vertex with more curves than surfaces takes the full route below even when its gaps are
    // small. Otherwise a clean vertex is left alone, and a near one is refined only for the
    // combinations listed here.
    if (state != 2 && vx->ncurves <= nsurf) {
      if (state == 0) continue;
      if (nsurf == 3 && ninter == 3)
        refine_vertex_three_surfaces(block, v, *edges, fix_tol);
      else if (ninter == 4)
        fix_vertex_three_of_many(block, v, *edges, fix_tol);
      else if (nsurf == 3 && ninter == 2)
        check_fix_vertex_org2(block, v, *edges, fix_tol);
      continue;
    }
    switch (nsurf) {
      case 1:
        // The status is not looked at; ctype becomes 2 whether or not the vertex moved.
        fix_vertex_on_one_surface(block, v, *edges, fix_tol);
        (*vertices)[i].ctype = 2;
        break;
      case 2:
        if (vx->ncurves == 3)
          vertex_org_s2(block, vertices, edges, i, fix_tol);
        else
          fix_vertex_type4(block, v, fix_tol, &state);
        break;
      case 3:
        // The case with one mixed edge must be tested before the general one for two crossing
        // edges, which would otherwise take it.
        if (ninter == 3) {
          fix_vertex_org3(block, v, *edges, fix_tol);
        } else if (ninter == 2 && nmixed == 1) {
          fix_vertex_org2a(block, v, *edges, fix_tol);
        } else if (ninter == 2 || ninter == 1) {
          if (check_fix_vertex_org2(block, v, *edges, fix_tol) != 0 && fix_debug)
            progress_info("fix_vertex_org2 vertex %d failed\n", v.vertex);
        } else if (ninter == 0) {
          fix_vertex_org0(block, v, *edges, fix_tol);
        }
        break;
      case 4:
        if (ninter == 3) {
          if (fix_vertex_org3a(block, v, *edges, fix_tol) != 0 && fix_debug)
            progress_info("fix_vertex_org3a vertex %d failed\n", v.vertex);
        } else if (ninter == 2) {
          if (check_fix_vertex_org2(block, v, *edges, fix_tol) != 0 && fix_debug)
            progress_info("fix_vertex_org2 vertex %d failed\n", v.vertex);
        } else if (ninter == 0) {
          fix_vertex_org0(block, v, *edges, fix_tol);
        } else {
          // Reached with one crossing edge or with more than three; the averaging needs no
          // particular triple.
          if (fix_debug)
            progress_info("Vertex %d fix for ninter %d in 4 surfs case required\n", v.vertex,
                          ninter);
          fix_vertex_org5(block, v, *edges, fix_tol);
        }
        break;
      default:
        // Exactly four crossing edges allow a choice of three surfaces. Averaging follows only if
        // no triple could be chosen, not if the triple failed to give a better point.
        if (ninter == 4) {
          if (fix_vertex_three_of_many(block, v, *edges, fix_tol) != 0) {
            if (fix_debug)
              progress_info("Vertex %d fix for ninter %d in %d surfs case failed\n", v.vertex, 4,
                            nsurf);
            fix_vertex_org5(block, v, *edges, fix_tol);
          }
        } else {
          if (fix_debug)
            progress_info("Vertex %d fix for ninter %d in %d surfs case required\n", v.vertex,
                          ninter, nsurf);
          fix_vertex_org5(block, v, *edges, fix_tol);
        }
        break;
    }
  }
  // Vertices that could not be fixed do not show in the result, only in the trace.
  return 0;
}
