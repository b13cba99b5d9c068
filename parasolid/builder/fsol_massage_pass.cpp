/*
 * Runs one massage pass, moving points onto the planes of their facets on copies of the positions
 * and planes. It flags the points that are off a plane and picks a repair by the number of facets
 * at each. A repair moves the point to where planes meet, or lets a facet of three or four points
 * follow its points, which a larger facet cannot do without losing others. The facet state carries
 * that choice to the commit, whose order matters: positions, three-point planes, normals,
 * four-point facets, then splits.
 */
#include "parasolid/builder/fsol_massage_pass.h"

#include <algorithm>
#include <cmath>

#include "framework/run_log.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/planes_lines.h"
#include "parasolid/builder/fsol_parallel.h"
#include "parasolid/builder/fsol_point_split.h"

namespace {

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The sign is ignored, so opposite normals count as parallel. For unit normals 5e-5 is an angle of
// about 0.01 radian, or 0.57 degrees.
bool parallel_5e5(const double* a, const double* b) {
  return std::fabs(1.0 - std::fabs(dot(a, b))) < 5e-5;
}

// Distinct facets of the point, in its facet order.
std::vector<int> distinct_facets(const fsol_point_record& r) {
  std::vector<int> out;
  for (int f : r.facets)
    if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
  return out;
}

int npoints(const fsol_massage_work* w, int f) {
  return static_cast<int>(w->facs[f].points.size());
}

void project_onto(fsol_massage_work* w, int p, int f) {
  double* P = w->pts[p].pos;
  const double e = facet_plane_distance(w, f, P);
  for (int c = 0; c < 3; ++c) P[c] -= e * w->facs[f].normal[c];
}

// Re-planes a three-point facet (state 3) or marks a four-point one (state 4).
int replane_or_mark(fsol_massage_work* w, int f) {
  // A three-point facet gets its new plane at once. A four-point one is only marked, because its
  // corners may still move before fix_4pt_facet looks at it. A larger facet is left alone and
  // still returns 0.
  if (npoints(w, f) == 3) {
    w->facs[f].state = 3;
    if (replane_3pt_facet(w, f) != 0) return -1;
  } else if (npoints(w, f) == 4) {
    w->facs[f].state = 4;
  }
  return 0;
}

// Common point of three planes (point, normal each). 0 or -1.
int three_planes(const double* P1, const double* N1, const double* P2, const double* N2,
                 const double* P3, const double* N3, double* out) {
  return intersect_3_planes(P1, N1, P2, N2, P3, N3, out);
}

}  // namespace

int fix_point_2_facets(fsol_massage_work* w, int p) {
  fsol_point_record& r = w->pts[p];
  if (r.facets.size() < 2) return -1;
  const fsol_facet_record& f1 = w->facs[r.facets[0]];
  const fsol_facet_record& f2 = w->facs[r.facets[1]];
  const double* N1 = f1.normal;
  const double* N2 = f2.normal;
  double L[3];
  // Parallel planes share no line to move to, so the point goes onto the plane of its first facet
  // only.
  if (vec_unit_cross(N1, N2, L, 1e-6) != 0) {
    project_onto(w, p, r.facets[0]);
    return 0;
  }
  // Each row is a plane equation, normal and offset. The third plane stands across the common line
  // at the point, so the solution is the nearest place on that line: planes x = 1 and y = 2 take
  // (1.1, 2.1, 5) to (1, 2, 5).
  const double R1[4] = {N1[0], N1[1], N1[2], dot(N1, f1.org)};
  const double R2[4] = {N2[0], N2[1], N2[2], dot(N2, f2.org)};
  const double RL[4] = {L[0], L[1], L[2], dot(L, r.pos)};
  const double* rows[3];
  // No pivoting in the solver: the rows go in an order that keeps the pivots large.
  if (std::fabs(N1[0]) > std::fabs(N2[0])) {
    if (std::fabs(L[0]) > std::fabs(N1[0])) {
      const bool n1 = std::fabs(N1[1]) > std::fabs(N2[1]);
      rows[0] = RL, rows[1] = n1 ? R1 : R2, rows[2] = n1 ? R2 : R1;
    } else if (std::fabs(L[1]) > std::fabs(N2[1])) {
      rows[0] = R1, rows[1] = RL, rows[2] = R2;
    } else {
      rows[0] = R1, rows[1] = R2, rows[2] = RL;
    }
  } else {
    if (std::fabs(L[0]) > std::fabs(N2[0])) {
      const bool n1 = std::fabs(N1[1]) > std::fabs(N2[1]);
      rows[0] = RL, rows[1] = n1 ? R1 : R2, rows[2] = n1 ? R2 : R1;
    } else if (std::fabs(L[1]) > std::fabs(N1[1])) {
      rows[0] = R2, rows[1] = RL, rows[2] = R1;
    } else {
      rows[0] = R2, rows[1] = R1, rows[2] = RL;
    }
  }
  double A[12], X[3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) A[4 * i + j] = rows[i][j];
  if (util_gauss_solve(A, 3, X) != 0) return -1;
  for (int c = 0; c < 3; ++c) r.pos[c] = X[c];
  return 0;
}

int fix_point_3_facets(fsol_massage_work* w, int p) {
  fsol_point_record& r = w->pts[p];
  if (r.facets.size() < 3) return -1;
  const int a = r.facets[0], b = r.facets[1], c = r.facets[2];
  const double* Na = w->facs[a].normal;
  const double* Nb = w->facs[b].normal;
  const double* Nc = w->facs[c].normal;
  // Below 0.99 the planes meet at more than about 8 degrees, and their common point is tried
  // first. Closer planes can meet far from where the point is, so there the facets are re-planed
  // first if they can be.
  const bool apart = std::fabs(dot(Na, Nb)) < 0.99 && std::fabs(dot(Na, Nc)) < 0.99 &&
                     std::fabs(dot(Nb, Nc)) < 0.99;
  if (apart) {
    if (solve_point_3_facets(w, a, b, c, r.pos, p) == 0) return 0;
    return replane_point_facets(w, p);
  }
  if (replane_point_facets(w, p) == 0) return 0;
  return solve_point_3_facets(w, a, b, c, w->pts[p].pos, p);
}

int solve_point_3_facets(fsol_massage_work* w, int c, int b, int d, double* P, int p) {
  const fsol_facet_record* F[3] = {&w->facs[c], &w->facs[b], &w->facs[d]};
  // P is read as a plane point below and may be the record's own position, so the result is built
  // in X and P changes only on success. Facet states set on the way stay set even when the result
  // is -1.
  double X[3];
  if (three_planes(F[0]->org, F[0]->normal, F[1]->org, F[1]->normal, F[2]->org, F[2]->normal,
                   X) == 0) {
    for (int k = 0; k < 3; ++k) P[k] = X[k];
    return 0;
  }
  const int id[3] = {c, b, d};
  const bool cb = parallel_5e5(F[0]->normal, F[1]->normal);
  const bool cd = parallel_5e5(F[0]->normal, F[2]->normal);
  const bool bd = parallel_5e5(F[1]->normal, F[2]->normal);
  if (!cb && !cd && !bd) return -1;
  // Here the first facet is parallel to both others, so there is no pair of planes left to make a
  // line.
  if (cb && cd) return -1;
  // The pair (earlier, later) and the third facet, as positions 0..2.
  int e, l, t;
  if (cb) e = 0, l = 1, t = 2;
  else if (cd) e = 0, l = 2, t = 1;
  else e = 1, l = 2, t = 0;
  int keep;  // the pair member whose plane makes the line with the third
  // A three-point facet of the pair can be re-planed afterwards, so it gives way and the other
  // plane is kept. When the earlier facet has more points, its own plane is the one kept.
  if (npoints(w, id[e]) == 3) {
    w->facs[id[e]].state = 3;
    keep = l;
  } else {
    if (npoints(w, id[l]) == 3) w->facs[id[l]].state = 3;
    keep = e;
  }
  const double* NK = F[keep]->normal;
  const double* NT = F[t]->normal;
  const double* NE = F[e]->normal;
  // The pair is close to parallel but not quite (roughly 4.5e-4 radian or more), so the two facets
  // may have a real edge at p. Another point they share gives its direction.
  if (std::fabs(1.0 - std::fabs(dot(NE, F[l]->normal))) >= 1e-7) {
    int Q = -1;
    for (int q : F[e]->points)
      if (q != p && std::find(F[l]->points.begin(), F[l]->points.end(), q) != F[l]->points.end()) {
        Q = q;
        break;
      }
    if (Q >= 0) {
      double D[3] = {w->pts[Q].pos[0] - P[0], w->pts[Q].pos[1] - P[1], w->pts[Q].pos[2] - P[2]};
      const double len = std::sqrt(dot(D, D));
      double M[3];
      if (len > 1e-7) {
        for (double& x : D) x /= len;
        // M is the normal of an upright plane through P that contains the direction to Q. Solving
        // with it lets the point move only within that plane, so it does not drift sideways off
        // the shared edge.
        if (vec_unit_cross(NE, D, M, 1e-7) == 0 && std::fabs(1.0 - dot(M, NK)) >= 5e-5 &&
            std::fabs(1.0 - dot(M, NT)) >= 5e-5 &&
            three_planes(F[keep]->org, NK, F[t]->org, NT, P, M, X) == 0) {
          for (int k = 0; k < 3; ++k) P[k] = X[k];
          return 0;
        }
      }
    }
  }
  // Without a usable shared edge, the point goes to the nearest place on the line where the kept
  // and the third plane meet.
  double M[3];
  if (vec_unit_cross(NK, NT, M, 1e-7) != 0) return -1;
  if (three_planes(F[keep]->org, NK, F[t]->org, NT, P, M, X) != 0) return -1;
  for (int k = 0; k < 3; ++k) P[k] = X[k];
  return 0;
}

int replane_point_facets(fsol_massage_work* w, int p) {
  fsol_point_record& r = w->pts[p];
  // When each facet the point is off has at most four points, the point stays where it is and
  // those facets follow it. Facets it already lies on are not touched.
  bool small = true;
  for (size_t k = 0; k < r.facets.size(); ++k)
    if (r.off[k] && npoints(w, r.facets[k]) > 4) small = false;
  if (small) {
    for (size_t k = 0; k < r.facets.size(); ++k) {
      if (!r.off[k]) continue;
      if (replane_or_mark(w, r.facets[k]) != 0) {
        progress_warn("Warning - p3 in fix point facets\n");
        return -1;
      }
    }
    return 0;
  }
  // Otherwise the point moves, which works only with a single large facet. Large facets it already
  // lies on count too, as the projection would pull it off them. With sizes 6, 4 and 3 it is
  // projected onto the 6, the 4 is marked and the 3 re-planed.
  const std::vector<int> fs = distinct_facets(r);
  int big = -1, nbig = 0;
  for (int f : fs)
    if (npoints(w, f) > 4) big = f, ++nbig;
  if (nbig != 1) return -1;
  project_onto(w, p, big);
  for (int f : fs) {
    if (f == big) continue;
    if (replane_or_mark(w, f) != 0) {
      progress_warn("Warning - p3 in fix point facets\n");
      return -1;
    }
  }
  return 0;
}

int fix_point_n_facets(fsol_massage_work* w, int p) {
  const std::vector<int> fs = distinct_facets(w->pts[p]);
  // The planes the point must meet: large facets first, then four-point ones over about 8 degrees
  // from those chosen. The pass comes here with at most three large facets, so each finds a place.
  // Three-point facets are left to follow.
  std::vector<int> chosen;
  for (int f : fs)
    if (npoints(w, f) > 4 && chosen.size() < 3) chosen.push_back(f);
  for (int f : fs) {
    if (chosen.size() >= 3) break;
    if (npoints(w, f) < 4 || std::find(chosen.begin(), chosen.end(), f) != chosen.end()) continue;
    bool apart = true;
    for (int g : chosen)
      if (std::fabs(dot(w->facs[f].normal, w->facs[g].normal)) > 0.99) apart = false;
    if (apart) chosen.push_back(f);
  }
  double* P = w->pts[p].pos;
  double X[3] = {P[0], P[1], P[2]};
  bool project = false, move = false;
  if (chosen.size() == 1) {
    const int g = chosen[0];
    int h = -1;
    // No absolute dot product of unit normals reaches 2, so the first candidate is taken; the
    // search then looks for the facet most nearly square to g, whatever its size.
    double best = 2.0;
    for (int f : fs) {
      if (f == g) continue;
      const double v = std::fabs(dot(w->facs[f].normal, w->facs[g].normal));
      if (v < best) best = v, h = f;
    }
    if (h < 0) return -1;
    if (best >= 0.99) project = true;
    else chosen.push_back(h);
  }
  if (!project && chosen.size() == 2) {
    const int g = chosen[0], h = chosen[1];
    double L[3];
    if (vec_unit_cross(w->facs[g].normal, w->facs[h].normal, L, 1e-7) != 0) {
      project = true;
    } else {
      // Looks for the facet whose normal runs most nearly along the line, since its plane cuts the
      // line most squarely. At 0.01 or less the planes hardly cut it, and the point goes to the
      // nearest place on the line instead.
      int b = -1;
      double best = -1.0;
      for (int f : fs) {
        if (f == g || f == h) continue;
        const double v = std::fabs(dot(L, w->facs[f].normal));
        if (v > best) best = v, b = f;
      }
      if (b < 0) return -1;
      if (best > 0.01) {
        if (solve_point_3_facets(w, g, h, b, X, p) != 0) return -1;
      } else if (three_planes(w->facs[g].org, w->facs[g].normal, w->facs[h].org,
                              w->facs[h].normal, P, L, X) != 0) {
        return -1;
      }
      move = true;
    }
  } else if (!project && chosen.size() == 3) {
    if (solve_point_3_facets(w, chosen[0], chosen[1], chosen[2], X, p) != 0) return -1;
    move = true;
  }
  if (project) {
    project_onto(w, p, chosen[0]);
  } else if (move) {
    const double d[3] = {X[0] - P[0], X[1] - P[1], X[2] - P[2]};
    // A solved move of 0.1 or more is refused, leaving the point where it was. The limit is on the
    // square and does not scale with s; the projection is not subject to it.
    if (dot(d, d) >= 0.01) return -1;
    for (int c = 0; c < 3; ++c) P[c] = X[c];
  }
  // This must follow the move, because re-planing reads the point's working position.
  for (int f : fs) {
    if (std::find(chosen.begin(), chosen.end(), f) != chosen.end()) continue;
    if (replane_or_mark(w, f) != 0) return -1;
  }
  return 0;
}

int classify_point_normals(fsol_massage_work* w, int p) {
  fsol_point_record& r = w->pts[p];
  // The first facet of each distinct normal direction. Four or more directions cannot in general
  // meet in one point, so the point gets state 5 and the pass splits it at the end.
  std::vector<int> kept;
  for (int f : r.facets) {
    bool seen = false;
    for (int k : kept) seen = seen || parallel_5e5(w->facs[f].normal, w->facs[k].normal);
    if (!seen) kept.push_back(f);
  }
  if (kept.size() <= 1) return -1;
  if (kept.size() >= 4) {
    r.state = 5;
    return 0;
  }
  if (kept.size() == 3) return solve_point_3_facets(w, kept[0], kept[1], kept[2], r.pos, p);
  if (r.facets.size() < 3) return -1;
  // The first facet is always the first one kept, so this picks one that was not kept: for facets
  // 4, 7, 9 it is 7 when 4 and 9 were kept, and 9 when 4 and 7 were. It is parallel to a kept one,
  // which the solver's pair handling expects.
  const int third = r.facets[1] == kept[1] ? r.facets[2] : r.facets[1];
  return solve_point_3_facets(w, kept[0], kept[1], third, r.pos, p);
}

int fix_4pt_facet(fsol_massage_work* w, int f, double a) {
  if (npoints(w, f) != 4) return -1;
  const std::vector<int> q = w->facs[f].points;
  const double* P[4] = {w->pts[q[0]].pos, w->pts[q[1]].pos, w->pts[q[2]].pos, w->pts[q[3]].pos};
  double N[3];
  if (plane_normal_3pts(P[0], P[1], P[2], N) == 0) {
    const double d[3] = {P[3][0] - P[0][0], P[3][1] - P[0][1], P[3][2] - P[0][2]};
    // A fourth corner this close to the plane of the first three (2e-8 for s = 1000) lets the
    // facet stay whole with a new normal.
    if (std::fabs(dot(d, N)) < 2 * a) {
      for (int c = 0; c < 3; ++c) {
        w->facs[f].normal[c] = N[c];
        w->facs[f].org[c] = P[0][c];
        w->mesh->facets[f].normal[c] = N[c];
      }
      return 0;
    }
  }
  double e[4][3];
  for (int i = 0; i < 4; ++i) {
    // e[i] is the unit direction of the edge arriving at corner i, so e[i] and e[i + 1] are the
    // edges on either side of that corner. Too short an edge has no reliable direction.
    const double* A = P[(i + 3) % 4];
    for (int c = 0; c < 3; ++c) e[i][c] = P[i][c] - A[c];
    const double l = std::sqrt(dot(e[i], e[i]));
    if (l < a) return -1;
    for (double& x : e[i]) x /= l;
  }
  int flat = -1;
  double best = 0.0;
  // The highest cosine marks the straightest corner. The diagonal starts there, so that no
  // triangle has this corner as its flat tip. Corner 3 is tried first and wins ties: a square,
  // with all cosines 0, is cut from q[1] to q[3].
  for (int i : {3, 0, 1, 2}) {
    const double turn = dot(e[i], e[(i + 1) % 4]);
    if (flat < 0 || turn > best) best = turn, flat = i;
  }
  // Diagonal P0-P2: new (P0, P1, P2), old (P2, P3, P0); else new (P1, P2, P3), old (P3, P0, P1).
  const bool d02 = flat == 0 || flat == 2;
  // Both triangles keep the loop's turning direction, so the new diagonal is used once each way,
  // as the edge check of the merge requires.
  const int nw[3] = {d02 ? q[0] : q[1], d02 ? q[1] : q[2], d02 ? q[2] : q[3]};
  const int od[3] = {d02 ? q[2] : q[3], d02 ? q[3] : q[0], d02 ? q[0] : q[1]};
  const int moved = d02 ? q[1] : q[2];
  double Nn[3], No[3];
  // Both normals are needed before anything is changed, so a failure leaves the facet whole in the
  // mesh and in the records.
  if (plane_normal_3pts(w->pts[nw[0]].pos, w->pts[nw[1]].pos, w->pts[nw[2]].pos, Nn) != 0 ||
      plane_normal_3pts(w->pts[od[0]].pos, w->pts[od[1]].pos, w->pts[od[2]].pos, No) != 0)
    return -1;
  fsol_mesh* m = w->mesh;
  // g indexes the mesh facets and the facet records alike, so both arrays must have the same
  // length here and grow together.
  const int g = m->nfac();
  fsol_mesh_facet nf;
  nf.nloops = 1;
  nf.attr = m->facets[f].attr;
  nf.loops = {3, nw[0], nw[1], nw[2]};
  for (int c = 0; c < 3; ++c) nf.normal[c] = Nn[c];
  m->facets.push_back(nf);
  m->facets[f].loops = {3, od[0], od[1], od[2]};
  if (m->facets[f].nloops > 1) m->facets[f].nloops = 1;
  for (int c = 0; c < 3; ++c) m->facets[f].normal[c] = No[c];
  fsol_facet_record nr;
  nr.points = {nw[0], nw[1], nw[2]};
  for (int c = 0; c < 3; ++c) nr.normal[c] = Nn[c], nr.org[c] = w->pts[nw[0]].pos[c];
  w->facs.push_back(nr);
  // The reference is taken only after the push_back, which may move the records in memory.
  fsol_facet_record& orr = w->facs[f];
  orr.points = {od[0], od[1], od[2]};
  for (int c = 0; c < 3; ++c) orr.normal[c] = No[c], orr.org[c] = w->pts[od[0]].pos[c];
  // The two ends of the diagonal belong to both triangles, so they gain g beside f. The corner in
  // moved lies only in the new triangle, so its entry changes from f to g.
  for (int k : {nw[0], nw[2]}) {
    w->pts[k].facets.push_back(g);
    w->pts[k].off.push_back(0);
  }
  for (int& x : w->pts[moved].facets)
    if (x == f) x = g;
  return 0;
}

int massage_fsol_pass(fsol_mesh* m, double s) {
  if (check_fsol_planarity(m, s * 2e-10) == 0) {
    progress_write("Facetted solid massage - no points to adjust\n");
    return 0;
  }
  // Twenty times finer than the test above: for s = 1000 a pass starts only above 2e-7 off plane,
  // but once running it adjusts points more than 1e-8 off.
  const double a = s * 1e-11;
  fsol_massage_work w;
  w.mesh = m;
  w.s = s;
  if (build_fsol_work_records(&w) != 0) return -1;
  if (process_parallel_facets(&w, a) != 0) progress_warn("Warning for processing of parallel facets\n");

  bool any = false;
  // The flags are measured on the records as the parallel phase left them, not on the mesh.
  for (int p = 0; p < static_cast<int>(w.pts.size()); ++p) {
    fsol_point_record& r = w.pts[p];
    r.state = 0;
    for (size_t k = 0; k < r.facets.size(); ++k) {
      r.off[k] = std::fabs(facet_plane_distance(&w, r.facets[k], r.pos)) > a ? 1 : 0;
      if (r.off[k]) r.state = 1, any = true;
    }
  }
  if (!any) {
    // What the parallel phase settled reaches the mesh even though no point is off.
    for (int p = 0; p < static_cast<int>(w.pts.size()) && p < m->npts(); ++p)
      for (int c = 0; c < 3; ++c) m->pts[3 * static_cast<size_t>(p) + c] = w.pts[p].pos[c];
    for (int f = 0; f < static_cast<int>(w.facs.size()) && f < m->nfac(); ++f)
      if (w.facs[f].state != 4)
        for (int c = 0; c < 3; ++c) m->facets[f].normal[c] = w.facs[f].normal[c];
    progress_write("Facetted solid massage - no points to adjust\n");
    return 0;
  }

  int adjusted = 0;
  std::vector<int> to_split;
  for (int p = 0; p < static_cast<int>(w.pts.size()); ++p) {
    if (w.pts[p].state != 1) continue;
    // Two planes leave a line and three a point, so these counts have their own repairs. For
    // others, small facets are first asked to follow; if that fails, up to three planes are
    // chosen, or with four or more large facets the normals decide.
    const size_t k = w.pts[p].facets.size();
    if (k == 2) {
      if (fix_point_2_facets(&w, p) == 0) ++adjusted;
      else progress_warn("Warning - n2 in fix facet points\n");
    } else if (k == 3) {
      if (fix_point_3_facets(&w, p) == 0) ++adjusted;
      else progress_warn("Warning - n3 in fix facet points\n");
    } else if (replane_point_facets(&w, p) == 0) {
      ++adjusted;
    } else {
      int big = 0;
      for (int f : distinct_facets(w.pts[p]))
        if (npoints(&w, f) > 4) ++big;
      if (big < 4) {
        if (fix_point_n_facets(&w, p) == 0) ++adjusted;
        else progress_warn("Warning - nn in fix facet points\n");
      } else if (classify_point_normals(&w, p) != 0) {
        progress_warn("Warning - n5 in fix facet points\n");
      } else if (w.pts[p].state == 5) {
        to_split.push_back(p);
      }
    }
  }

  bool snapped = false;
  for (int p = 0; p < static_cast<int>(w.pts.size()) && p < m->npts(); ++p) {
    double* old = m->pt(p);
    const double* now = w.pts[p].pos;
    const double d[3] = {now[0] - old[0], now[1] - old[1], now[2] - old[2]};
    const double d2 = dot(d, d);
    // The snap test compares with the old position and the old loops, so it has to run before the
    // mesh point is overwritten and before facets are cut. The copy below rereads the working
    // position, which a snap may have changed.
    if (d2 > 0.0 && snap_moved_point(&w, p, d2) != 0) snapped = true;
    for (int c = 0; c < 3; ++c) old[c] = w.pts[p].pos[c];
  }
  // Any corner may have moved since a plane was last set, so all three-point facets are re-planed.
  // After a snap two corners can coincide and make this fail, so no warning is given then.
  for (int f = 0; f < static_cast<int>(w.facs.size()); ++f) {
    if (npoints(&w, f) != 3) continue;
    w.facs[f].state = 3;
    if (replane_3pt_facet(&w, f) != 0 && !snapped)
      progress_warn("Warning for redefinition of 3 point facet\n");
  }
  // Marked four-point facets are held back; fix_4pt_facet writes their normals itself once it
  // knows whether they stay whole.
  for (int f = 0; f < static_cast<int>(w.facs.size()) && f < m->nfac(); ++f)
    if (w.facs[f].state != 4)
      for (int c = 0; c < 3; ++c) m->facets[f].normal[c] = w.facs[f].normal[c];
  // The count is fixed before the loop because each cut appends a facet.
  const int nfac = static_cast<int>(w.facs.size());
  for (int f = 0; f < nfac; ++f) {
    if (w.facs[f].state != 4) continue;
    if (fix_4pt_facet(&w, f, a) != 0 && !snapped) {
      progress_warn("Warning - n4 in fix facet points\n");
      --adjusted;
    }
  }
  for (int p : to_split) {
    if (split_fsol_point(&w, p) != 0) {
      progress_warn("Warning - n5 in fix facet points\n");
      --adjusted;
    }
  }
  free_fsol_work_records(&w);
  if (adjusted > 0) progress_write("Facetted solid massage - %d points adjusted\n", adjusted);
  // A 1 asks massage_fsol for another pass once the merge has dealt with the snapped points.
  return snapped ? 1 : 0;
}
