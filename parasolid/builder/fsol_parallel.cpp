/*
 * Brings neighbouring facets with nearly parallel normals onto common or compatible planes.
 * process_parallel_facets grows a group from an untouched facet, settles that facet's plane, then
 * works through the group pair by pair. A point's state limits its later moves: 0 free, 2 sliding
 * along cvec, 3 sliding in the plane with normal cvec, 5 fixed; the order of the pairs therefore
 * matters. Facet state is 0 untouched, 1 settled, 3 or 4 waiting to be re-planed or split. Where
 * moving cannot satisfy a larger facet, the point is flagged in off and cut out of it afterwards.
 */
#include "parasolid/builder/fsol_parallel.h"

#include <algorithm>
#include <cmath>

#include "brep/solvers/edge_vertex_shift.h"
#include "framework/run_log.h"
#include "gco/vector_algebra.h"
#include "parasolid/builder/fsol_massage_pass.h"

namespace {

// Allowed shortfall of |N.N| from 1. As 1 - cos(t) is about t*t/2, 5e-5 admits normals up to about
// 0.01 radian (0.57 degrees) apart.
constexpr double kParallel = 5e-5;

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

bool has(const std::vector<int>& l, int x) { return std::find(l.begin(), l.end(), x) != l.end(); }

void add_unique(std::vector<int>* l, int x) {
  if (!has(*l, x)) l->push_back(x);
}

// Needs unit vectors. Opposite normals count as parallel, so callers that copy a direction must
// settle the sign themselves.
bool parallel_within(const double* a, const double* b, double p) {
  return std::fabs(std::fabs(dot(a, b)) - 1.0) < p;
}

int npoints(const fsol_massage_work* w, int f) {
  return static_cast<int>(w->facs[f].points.size());
}

double move_tol(const fsol_massage_work* w) { return w->s * 1e-9 * 0.9; }

void set_mesh_point(fsol_massage_work* w, int q) {
  if (q < w->mesh->npts())
    for (int c = 0; c < 3; ++c) w->mesh->pts[3 * static_cast<size_t>(q) + c] = w->pts[q].pos[c];
}

// Distance of Q from the line through A along unit D.
double line_distance2(const double* A, const double* D, const double* Q) {
  const double r[3] = {Q[0] - A[0], Q[1] - A[1], Q[2] - A[2]};
  const double t = dot(r, D);
  // Squared offset minus squared run along D, so D must be unit length and the result is a squared
  // length: Q = (3,4,0) against the x axis gives 25 - 9 = 16.
  return dot(r, r) - t * t;
}

double dist2(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return dot(d, d);
}

// Plane point projected onto the plane through P with normal N.
void project_to_plane(double* X, const double* P, const double* N) {
  const double e = (X[0] - P[0]) * N[0] + (X[1] - P[1]) * N[1] + (X[2] - P[2]) * N[2];
  for (int c = 0; c < 3; ++c) X[c] -= e * N[c];
}

void report_3pt_failure(const fsol_massage_work* w, int f) {
  const auto& pts = w->facs[f].points;
  progress_warn("Warning for definition of 3 point facet\n");
  if (pts.size() < 3) return;
  progress_warn("massage_solid_3 facet %d, points %d %d %d\n", f, pts[0], pts[1], pts[2]);
  for (int k = 0; k < 3; ++k) {
    const double* P = w->pts[pts[k]].pos;
    progress_warn("   %f %f %f\n", P[0], P[1], P[2]);
  }
}

// Free and plane-constrained points sharing a's plane become plane-constrained on it; others
// fixed.
void constrain_to_plane(fsol_massage_work* w, const std::vector<int>& pts, const double* N,
                        double p) {
  for (int q : pts) {
    fsol_point_record& r = w->pts[q];
    if (r.state == 0) {
      r.state = 3;
      for (int c = 0; c < 3; ++c) r.cvec[c] = N[c];
    } else if (r.state == 3) {
      if (!parallel_within(r.cvec, N, p)) r.state = 5;
    } else {
      r.state = 5;
    }
  }
}

// Line constraint along D for a free point or one on a plane parallel to N, else fixed.
void constrain_to_line(fsol_massage_work* w, int q, const double* D, const double* N, double p) {
  fsol_point_record& r = w->pts[q];
  if (r.state == 0 || (r.state == 3 && parallel_within(r.cvec, N, p))) {
    r.state = 2;
    for (int c = 0; c < 3; ++c) r.cvec[c] = D[c];
  } else {
    r.state = 5;
  }
}

// Marks a or b for re-planing when it has three or four points; else releases q from a.
void give_up_pair(fsol_massage_work* w, int first, int second, int q, int a) {
  // The state set here equals the point count, which process_parallel_facets later reads as
  // re-plane (3) or split (4). second is -1 when there is no alternative facet.
  if (npoints(w, first) == 3 || npoints(w, first) == 4) {
    w->facs[first].state = npoints(w, first);
  } else if (second >= 0 && (npoints(w, second) == 3 || npoints(w, second) == 4)) {
    w->facs[second].state = npoints(w, second);
  } else {
    release_facet_point(w, a, q);
  }
}

// F's loops in 2D: origin its first point, axis to the point half-way round its first loop.
struct facet_map {
  double o[3], ax[3], ay[3];
  bool ok = false;
  void to2d(const double* P, double* out) const {
    const double r[3] = {P[0] - o[0], P[1] - o[1], P[2] - o[2]};
    out[0] = dot(r, ax);
    out[1] = dot(r, ay);
  }
};

facet_map map_facet(const fsol_massage_work* w, int f) {
  facet_map m;
  const fsol_mesh_facet& fc = w->mesh->facets[f];
  // ok stays false for a first loop of fewer than three points or coinciding axis points; the
  // corner checks then refuse the cut.
  if (fc.loops.empty() || fc.loops[0] < 3) return m;
  const int n = fc.loops[0];
  const double* A = w->pts[fc.loops[1]].pos;
  const double* B = w->pts[fc.loops[1 + n / 2]].pos;
  double a[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
  const double l2 = dot(a, a);
  if (l2 <= 0.0) return m;
  const double* N = w->facs[f].normal;
  double c[3] = {N[1] * a[2] - N[2] * a[1], N[2] * a[0] - N[0] * a[2], N[0] * a[1] - N[1] * a[0]};
  // Dividing by l2 instead of the length also scales the map, so B lands on (1,0). With A at the
  // origin, B = (2,0,0) and N = z, ax is (0.5,0,0), ay is (0,0.5,0), and (1,1,0) maps to
  // (0.5,0.5).
  for (int k = 0; k < 3; ++k) m.o[k] = A[k], m.ax[k] = a[k] / l2, m.ay[k] = c[k] / l2;
  m.ok = true;
  return m;
}

// Whether segment S0-S1 crosses an edge of f that does not end at skip.
bool crosses(const fsol_massage_work* w, const facet_map& m, int f, const double* S0,
             const double* S1, int skip) {
  double a[2], b[2];
  m.to2d(S0, a);
  m.to2d(S1, b);
  const double d1[2] = {b[0] - a[0], b[1] - a[1]};
  const fsol_mesh_facet& fc = w->mesh->facets[f];
  size_t at = 0;
  for (int l = 0; l < mesh_loop_count(fc) && at < fc.loops.size(); ++l) {
    const int n = fc.loops[at];
    for (int j = 0; j < n; ++j) {
      const int i0 = fc.loops[at + 1 + j], i1 = fc.loops[at + 1 + (j + 1) % n];
      if (i0 == skip || i1 == skip) continue;
      double e0[2], e1[2];
      m.to2d(w->pts[i0].pos, e0);
      m.to2d(w->pts[i1].pos, e1);
      const double d2[2] = {e1[0] - e0[0], e1[1] - e0[1]};
      double t1 = 0, t2 = 0, X[2];
      // The parameters run from 0 to 1 along the two segments; the 1e-5 margin makes a mere touch
      // count as a crossing.
      if (intersect_lines_2d(a, d1, e0, d2, &t1, &t2, X) == 1 && t1 > -1e-5 && t1 < 1.00001 &&
          t2 > -1e-5 && t2 < 1.00001)
        return true;
    }
    // Loops lie end to end, a count followed by that many point indices, so after a first loop of
    // 3 the next count is at index 4.
    at += 1 + n;
  }
  return false;
}

// Replaces facet f by g in point q's facet list.
void swap_point_facet(fsol_massage_work* w, int q, int f, int g) {
  for (int& x : w->pts[q].facets)
    if (x == f) {
      x = g;
      return;
    }
}

void add_point_facet(fsol_massage_work* w, int q, int g) {
  // off runs parallel to facets and is looked up by position, so both must grow together;
  // swap_point_facet overwrites in place for the same reason.
  w->pts[q].facets.push_back(g);
  w->pts[q].off.push_back(0);
}

// New facet (mesh and record) of one three-point loop, state 3, plane point its first.
int append_triangle(fsol_massage_work* w, int parent, int a, int b, int c, const double* N) {
  fsol_mesh_facet mf;
  mf.nloops = 1;
  mf.attr = w->mesh->facets[parent].attr;
  mf.loops = {3, a, b, c};
  for (int k = 0; k < 3; ++k) mf.normal[k] = N[k];
  // Mesh facet and working record are pushed together so that one index serves both lists. Growing
  // them may move their storage: references into either list taken before this call must not be
  // used after it.
  w->mesh->facets.push_back(mf);
  fsol_facet_record r;
  r.state = 3;
  r.points = {a, b, c};
  for (int k = 0; k < 3; ++k) r.normal[k] = N[k], r.org[k] = w->pts[a].pos[k];
  w->facs.push_back(r);
  return static_cast<int>(w->facs.size()) - 1;
}

}  // namespace

// Puts q first when both facets hold it, because callers use the leading entries as pivot or base
// line; the rest keep a's order without repeats. Passing -1 asks for no preferred point.
void common_facet_points(const fsol_massage_work* w, int a, int b, int q, std::vector<int>* out) {
  out->clear();
  const auto& B = w->facs[b].points;
  if (has(w->facs[a].points, q) && has(B, q)) out->push_back(q);
  for (int x : w->facs[a].points)
    if (has(B, x)) add_unique(out, x);
}

// Links facets that are parallel to f and share at least two points with it. Larger ones join
// group, which the caller is still walking, so the search spreads over a whole flat region;
// skipping facets already grouped or given a state makes it end.
void collect_parallel_edge_facets(fsol_massage_work* w, int f, std::vector<int>* group,
                                  double p) {
  const std::vector<int> fpts = w->facs[f].points;
  for (int q : fpts) {
    const std::vector<int> qf = w->pts[q].facets;
    for (int g : qf) {
      if (g == f || has(w->facs[g].parallel, f) || has(*group, g) || w->facs[g].state != 0)
        continue;
      std::vector<int> shared;
      common_facet_points(w, f, g, -1, &shared);
      if (shared.size() < 2 || !parallel_within(w->facs[f].normal, w->facs[g].normal, p))
        continue;
      // A triangle can be re-planed from its three points, so it is linked one way, from the first
      // facet that reaches it, and does not spread the search.
      if (npoints(w, g) == 3) {
        w->facs[g].state = 3;
        add_unique(&w->facs[f].parallel, g);
      } else {
        group->push_back(g);
        add_unique(&w->facs[f].parallel, g);
        add_unique(&w->facs[g].parallel, f);
      }
    }
  }
}

// Second search, for parallel facets touching f at exactly one point. A newcomer is followed at
// once through its own edge neighbours, which then join the group as well.
void collect_parallel_vertex_facets(fsol_massage_work* w, int f, std::vector<int>* group,
                                    double p) {
  const std::vector<int> fpts = w->facs[f].points;
  for (int q : fpts) {
    const std::vector<int> qf = w->pts[q].facets;
    for (int g : qf) {
      if (g == f || has(w->facs[g].parallel, f)) continue;
      // Members met again are linked without comparing normals. Small angles can add up along a
      // chain, so fix_parallel_pair makes that comparison itself before changing an untouched
      // facet.
      if (has(*group, g)) {
        add_unique(&w->facs[f].parallel, g);
        if (npoints(w, g) != 3) add_unique(&w->facs[g].parallel, f);
        continue;
      }
      if (w->facs[g].state != 0) continue;
      std::vector<int> shared;
      common_facet_points(w, f, g, -1, &shared);
      if (shared.size() != 1 || !parallel_within(w->facs[f].normal, w->facs[g].normal, p))
        continue;
      if (npoints(w, g) == 3) {
        w->facs[g].state = 3;
        add_unique(&w->facs[f].parallel, g);
      } else {
        const size_t from = group->size();
        group->push_back(g);
        add_unique(&w->facs[f].parallel, g);
        add_unique(&w->facs[g].parallel, f);
        for (size_t k = from; k < group->size(); ++k)
          collect_parallel_edge_facets(w, (*group)[k], group, p);
      }
    }
  }
}

// Chooses a plane for f through the points that can least give way, keeping f's old facing. It
// settles a group's first facet, and serves as the fallback when a point cannot be moved onto an
// unsettled facet.
int replane_facet_from_points(fsol_massage_work* w, int f) {
  fsol_facet_record& F = w->facs[f];
  if (npoints(w, f) == 3) {
    F.state = 3;
    if (replane_3pt_facet(w, f) != 0) {
      report_3pt_failure(w, f);
      return -1;
    }
    return 0;
  }
  bool flat = true;
  for (int q : F.points)
    if (std::fabs(facet_plane_distance(w, f, w->pts[q].pos)) > w->s * 5e-10) flat = false;
  if (flat || F.points.empty()) return 0;
  std::vector<int> cls(F.points.size(), 0);
  bool any = false;
  std::vector<int> five;
  for (size_t k = 0; k < F.points.size(); ++k) {
    const fsol_point_record& r = w->pts[F.points[k]];
    const double vn = std::fabs(dot(r.cvec, F.normal));
    // Class 5 means the point cannot be moved across the facet: it is fixed, its line runs nearly
    // inside the facet, or its plane is nearly the facet's own. Classes 2 and 3 can still slide
    // onto a new plane.
    if (r.state == 0) cls[k] = 0;
    else if (r.state == 2) cls[k] = vn < 0.1 ? 5 : 2;
    else if (r.state == 3) cls[k] = vn > 0.9 ? 5 : 3;
    else cls[k] = 5;
    if (cls[k] != 0) any = true;
    if (cls[k] == 5) add_unique(&five, F.points[k]);
  }
  // If no point is constrained, the points can be brought to the present plane later, so it is
  // kept.
  if (!any) return 0;
  // Favours constrained points by a factor of 3 on squared distance: one 6 away scores 108 and
  // beats a free one 10 away, which scores 100.
  auto weight = [&](int q) {
    for (size_t k = 0; k < F.points.size(); ++k)
      if (F.points[k] == q) return cls[k] != 0 ? 3.0 : 1.0;
    return 1.0;
  };
  const int first = F.points[0];
  std::vector<int> c;
  // More immovable points than a plane needs: p1 is the one farthest from p0 and p2 the one
  // farthest from that line, as a wide triangle gives the steadiest normal.
  if (five.size() > 3) {
    const int p0 = has(five, first) ? first : five[0];
    int p1 = -1;
    double best = -1.0;
    for (int q : five)
      if (dist2(w->pts[q].pos, w->pts[p0].pos) > best)
        best = dist2(w->pts[q].pos, w->pts[p0].pos), p1 = q;
    if (best < 1e-8) return -1;
    double D[3];
    for (int k = 0; k < 3; ++k) D[k] = (w->pts[p1].pos[k] - w->pts[p0].pos[k]) / std::sqrt(best);
    int p2 = -1;
    best = -1.0;
    for (int q : five) {
      const double d = line_distance2(w->pts[p0].pos, D, w->pts[q].pos);
      if (d > best) best = d, p2 = q;
    }
    // Squared length again, so this means within 1e-4: the immovable points are nearly in line,
    // and the third point comes from the whole facet instead.
    if (best < 1e-8) {
      best = -1.0;
      for (int q : F.points) {
        const double d = line_distance2(w->pts[p0].pos, D, w->pts[q].pos);
        if (d > best) best = d, p2 = q;
      }
    }
    c = {p0, p1, p2};
  } else if (five.size() == 3) {
    c = five;
  } else {
    // With fewer than three immovable points, f's first point joins because org is taken from it;
    // places still open go to the farthest points by weight.
    c = five;
    add_unique(&c, first);
    if (c.size() == 1) {
      int p1 = -1;
      double best = -1.0;
      for (int q : F.points) {
        if (q == c[0]) continue;
        const double d = weight(q) * dist2(w->pts[q].pos, w->pts[c[0]].pos);
        if (d > best) best = d, p1 = q;
      }
      if (p1 < 0) return -1;
      c.push_back(p1);
    }
    if (c.size() == 2) {
      const double l2 = dist2(w->pts[c[1]].pos, w->pts[c[0]].pos);
      if (l2 < 1e-8) return -1;
      double D[3];
      for (int k = 0; k < 3; ++k) D[k] = (w->pts[c[1]].pos[k] - w->pts[c[0]].pos[k]) / std::sqrt(l2);
      int p2 = -1;
      double best = -1.0;
      for (int q : F.points) {
        if (has(c, q)) continue;
        const double d = weight(q) * line_distance2(w->pts[c[0]].pos, D, w->pts[q].pos);
        if (d > best) best = d, p2 = q;
      }
      if (p2 < 0) return -1;
      c.push_back(p2);
    }
  }
  if (c.size() < 3) return -1;
  double N[3];
  // Points in line define no plane; the old one is kept, and this does not count as a failure.
  if (plane_normal_3pts(w->pts[c[0]].pos, w->pts[c[1]].pos, w->pts[c[2]].pos, N) != 0) return 0;
  if (dot(N, F.normal) < 0.0)
    for (double& x : N) x = -x;
  for (int k = 0; k < 3; ++k) F.normal[k] = N[k];
  // org is the first point's position, so if that point did not help define the plane it is
  // dropped onto it first.
  if (!has(c, first)) {
    project_to_plane(w->pts[first].pos, w->pts[c[0]].pos, N);
    set_mesh_point(w, first);
  }
  for (int k = 0; k < 3; ++k) F.org[k] = w->pts[first].pos[k];
  return 0;
}

// Takes q's signed distance e off along the unit normal n, as far as its constraint permits, and
// leaves its state alone. A point that cannot move still succeeds if it is already within tol of
// the plane.
int move_point_to_plane(fsol_massage_work* w, int q, const double* n, double e, double tol) {
  fsol_point_record& r = w->pts[q];
  // Caps the slide of constrained points, whose path can be much longer than e; a free point moves
  // by e itself and has no cap.
  const double limit = w->s * 1e-5;
  bool moved = false;
  if (r.state == 0) {
    for (int c = 0; c < 3; ++c) r.pos[c] -= e * n[c];
    moved = true;
  } else if (r.state == 2) {
    const double vn = dot(r.cvec, n);
    // A step of e/vn along cvec changes the plane distance by e. With e = 1e-6 and vn = 0.01 the
    // slide is 1e-4, which passes only for s of at least 10.
    if (std::fabs(vn) >= 0.001 && std::fabs(e / vn) <= limit) {
      for (int c = 0; c < 3; ++c) r.pos[c] -= r.cvec[c] * e / vn;
      moved = true;
    }
  } else if (r.state == 3) {
    const double mn = dot(r.cvec, n);
    // The two planes must differ enough in angle: at 0.999995 the sine is about 0.0032, and the
    // slide is already some 316 times e.
    if (std::fabs(mn) <= 0.999995) {
      const double t = e / std::sqrt(1.0 - mn * mn);
      // nm runs along the line where the two planes meet, and U is perpendicular to it within the
      // point's own plane. U.n equals sqrt(1 - mn*mn), so a step of t along U covers exactly the
      // distance e.
      double nm[3], U[3];
      if (std::fabs(t) <= limit && vec_unit_cross(n, r.cvec, nm, tol) == 0 &&
          vec_unit_cross(r.cvec, nm, U, tol) == 0) {
        // U climbs across the target plane fastest within the point's own plane.
        for (int c = 0; c < 3; ++c) r.pos[c] -= t * U[c];
        moved = true;
      } else if (std::fabs(t) <= limit) {
        return -1;
      }
    }
  } else if (r.state != 5) {
    return 0;
  }
  if (moved) {
    set_mesh_point(w, q);
    return 0;
  }
  return std::fabs(e) > tol ? -1 : 0;
}

// Brings q onto the line through L0 along D, which need not be unit length because the formulas
// divide by dd or dm. A fixed point is left where it is, with result 0.
int move_point_to_line(fsol_massage_work* w, int q, const double* L0, const double* D,
                       double tol) {
  const double dd = dot(D, D);
  if (dd < tol) return -1;
  fsol_point_record& r = w->pts[q];
  const double rel[3] = {r.pos[0] - L0[0], r.pos[1] - L0[1], r.pos[2] - L0[2]};
  auto foot = [&]() {
    const double t = dot(rel, D) / dd;
    for (int c = 0; c < 3; ++c) r.pos[c] = L0[c] + t * D[c];
  };
  if (r.state == 0) {
    foot();
    set_mesh_point(w, q);
  } else if (r.state == 2) {
    progress_warn("Warning - reconstruct needed for pvec\n");
    return -1;
  } else if (r.state == 3) {
    const double dm = dot(D, r.cvec);
    const double pm = dot(rel, r.cvec);
    // The line pierces the point's own plane at parameter pm/dm: the offset from L0 measured along
    // cvec, over D's advance along cvec. That single position uses up the remaining freedom, hence
    // state 5.
    if (std::fabs(dm) >= tol) {
      for (int c = 0; c < 3; ++c) r.pos[c] = L0[c] + D[c] * pm / dm;
      r.state = 5;
    } else if (std::fabs(pm) >= tol) {
      // The line runs parallel to the point's plane but outside it, so the two do not meet.
      progress_info(" No solution for point to line movement\n");
      return -1;
    } else {
      // The line lies in the point's plane, so the foot stays in that plane and q may from now on
      // slide only along the line.
      foot();
      set_mesh_point(w, q);
      r.state = 2;
      for (int c = 0; c < 3; ++c) r.cvec[c] = D[c];
    }
  }
  return 0;
}

// Gives up holding q on f's plane. A three- or four-point facet can be re-planed or split and only
// gets a state; a larger one gets the off flag, on which process_parallel_facets later has q cut
// out of it.
void release_facet_point(fsol_massage_work* w, int f, int q) {
  const int n = npoints(w, f);
  if (n == 3 || n == 4) {
    w->facs[f].state = n;
    return;
  }
  fsol_point_record& r = w->pts[q];
  for (size_t k = 0; k < r.facets.size(); ++k)
    if (r.facets[k] == f) r.off[k] = 1;
}

// Lets f's plane give way instead of the point. A single shared point only shifts the plane and
// keeps its normal; with more, a new normal may be needed.
int refit_facet_plane(fsol_massage_work* w, int f, const std::vector<int>& shared) {
  if (shared.empty()) return -1;
  if (shared.size() == 1) {
    for (int c = 0; c < 3; ++c) w->facs[f].org[c] = w->pts[shared[0]].pos[c];
    return 0;
  }
  return replane_facet_from_points(w, f);
}

// Tells how a point within d of f's plane bears on it: 5 holds the plane there, 2 or 3 can still
// slide across it, 0 is off the plane. A free point on the plane would also come out as 5, so
// callers skip state 0 beforehand.
void classify_point_on_plane(const fsol_massage_work* w, int f, int q, double d, int* cls) {
  const fsol_point_record& r = w->pts[q];
  if (std::fabs(facet_plane_distance(w, f, r.pos)) > d) {
    *cls = 0;
    return;
  }
  const double vn = std::fabs(dot(r.cvec, w->facs[f].normal));
  if (r.state == 2) *cls = vn < 0.05 ? 5 : 2;
  else if (r.state == 3) *cls = vn > 0.95 ? 5 : 3;
  else *cls = 5;
}

// Puts the points that a shares with triangle b onto a's plane and constrains them there. b itself
// is not touched, because the caller re-planes it from its points straight afterwards.
int fix_parallel_3pt_neighbour(fsol_massage_work* w, int a, int b, int q, double p) {
  const double h = move_tol(w);
  std::vector<int> shared;
  common_facet_points(w, a, b, q, &shared);
  // Recorded before anything moves, because the line test at the end must know whether a point was
  // already on a's plane.
  std::vector<double> before(shared.size());
  for (size_t k = 0; k < shared.size(); ++k)
    before[k] = facet_plane_distance(w, a, w->pts[shared[k]].pos);
  const double* NA = w->facs[a].normal;
  if (move_point_to_plane(w, q, NA, facet_plane_distance(w, a, w->pts[q].pos), h) != 0) {
    // An unsettled a may change its plane to suit q and then counts as settled. A settled one
    // already has other facets fitted to it, so q is released from it instead.
    if (w->facs[a].state == 0) {
      if (refit_facet_plane(w, a, shared) != 0) {
        release_facet_point(w, a, q);
        return -1;
      }
      w->facs[a].state = 1;
      return 0;
    }
    release_facet_point(w, a, q);
  }
  for (int x : shared) {
    if (x == q) continue;
    if (move_point_to_plane(w, x, NA, facet_plane_distance(w, a, w->pts[x].pos), h) != 0)
      release_facet_point(w, a, x);
  }
  for (size_t k = 0; k < shared.size(); ++k) {
    fsol_point_record& r = w->pts[shared[k]];
    if (r.state == 0) {
      r.state = 3;
      for (int c = 0; c < 3; ++c) r.cvec[c] = NA[c];
    } else if (r.state == 3) {
      if (!parallel_within(r.cvec, NA, p)) r.state = 5;
    } else if (r.state == 2) {
      // A line constraint survives only if the point was already on a's plane and its line runs
      // within that plane; otherwise the point is fixed.
      if (std::fabs(before[k]) > h || std::fabs(dot(r.cvec, NA)) > p) r.state = 5;
    } else {
      r.state = 5;
    }
  }
  return 0;
}

// Gives b the plane of a. sgn keeps b's own facing: with opposite normals b receives the negative
// of a's.
int copy_pair_plane(fsol_massage_work* w, int a, int b, int q, const std::vector<int>& shared,
                    double p) {
  const double h = move_tol(w);
  fsol_facet_record& A = w->facs[a];
  fsol_facet_record& B = w->facs[b];
  const double sgn = dot(A.normal, B.normal) < 0.0 ? -1.0 : 1.0;
  if (sgn < 0.0 && shared.size() >= 2) progress_warn("Warning for facet normal reversal\n");
  for (int c = 0; c < 3; ++c) {
    B.normal[c] = sgn * A.normal[c];
    w->mesh->facets[b].normal[c] = B.normal[c];
  }
  project_to_plane(B.org, A.org, A.normal);
  // fix_parallel_pair has already dealt with q and the first two entries, so only further shared
  // points are moved here.
  for (size_t k = 2; k < shared.size(); ++k) {
    const int x = shared[k];
    if (x == q) continue;
    if (move_point_to_plane(w, x, A.normal, facet_plane_distance(w, a, w->pts[x].pos), h) != 0)
      return -1;
  }
  // Constraints come after the moves: a point tied to a plane parallel to a's could no longer be
  // shifted onto it.
  constrain_to_plane(w, shared, A.normal, p);
  return 0;
}

// Turns b's plane about the line through the first two shared points, so a and b may keep
// different normals and still meet in that line.
int fit_parallel_pair_plane(fsol_massage_work* w, int a, int b, const std::vector<int>& shared,
                            double tol) {
  if (shared.size() < 2) return -1;
  const double h = move_tol(w);
  const double* P0 = w->pts[shared[0]].pos;
  const double* P1 = w->pts[shared[1]].pos;
  double D[3] = {P1[0] - P0[0], P1[1] - P0[1], P1[2] - P0[2]};
  if (vec_normalize(D) != 0) return -1;
  fsol_facet_record& B = w->facs[b];
  int far = -1;
  double best = -1.0;
  for (int x : B.points) {
    if (x == shared[0] || x == shared[1]) continue;
    const int st = w->pts[x].state;
    // The weights act on squared distance: a fixed point 1 away from the line scores 10 and beats
    // a free one 3 away, which scores 9. A plane through the fixed point spares it a move it
    // cannot make.
    const double wt = st == 5 ? 10.0 : (st == 2 || st == 3) ? 3.0 : 1.0;
    const double d = wt * line_distance2(P0, D, w->pts[x].pos);
    if (d > best) best = d, far = x;
  }
  double N[3];
  // Without a usable third point, b's old normal is made perpendicular to D: (n x D) x D equals
  // -(n - (n.D)D). The facing test that follows puts the sign right.
  if (far < 0 || plane_normal_3pts(P0, P1, w->pts[far].pos, N) != 0) {
    double t[3];
    if (vec_unit_cross(B.normal, D, t, tol) != 0 || vec_unit_cross(t, D, N, tol) != 0) return -1;
  }
  if (dot(N, B.normal) < 0.0)
    for (double& x : N) x = -x;
  for (int c = 0; c < 3; ++c) B.normal[c] = N[c];
  project_to_plane(B.org, P0, N);
  for (int k = 0; k < 2; ++k) constrain_to_line(w, shared[k], D, w->facs[a].normal, tol);
  for (size_t k = 2; k < shared.size(); ++k)
    if (move_point_to_line(w, shared[k], P0, D, h) != 0) return -1;
  return 0;
}

// Facets touching at one point keep their own normals; only b's plane is shifted so that it passes
// through q.
int align_pair_single_point(fsol_massage_work* w, int a, int b, int q) {
  fsol_facet_record& B = w->facs[b];
  const bool first = !B.points.empty() && B.points[0] == q;
  if (first) {
    for (int c = 0; c < 3; ++c) B.org[c] = w->pts[q].pos[c];
  } else {
    project_to_plane(B.org, w->pts[q].pos, B.normal);
  }
  double W[3];
  fsol_point_record& r = w->pts[q];
  // W runs along the line where the two planes meet, so q can slide along it without leaving
  // either. If no such direction can be found, q is fixed.
  if (vec_unit_cross(w->facs[a].normal, B.normal, W, 1e-7) == 0 &&
      (r.state == 0 || (r.state == 3 && parallel_within(r.cvec, w->facs[a].normal, kParallel)))) {
    r.state = 2;
    for (int c = 0; c < 3; ++c) r.cvec[c] = W[c];
  } else {
    r.state = 5;
  }
  if (!first && !B.points.empty()) {
    fsol_point_record& f0 = w->pts[B.points[0]];
    for (int c = 0; c < 3; ++c) f0.pos[c] = B.org[c], f0.cvec[c] = B.normal[c];
    f0.state = 3;
  }
  return 0;
}

// Used when points that cannot give way decide the planes. It copies a's plane if the shared and
// collected points all lie on it, stays with b's if they lie on that one, and otherwise builds a
// new plane for b.
int adjust_pair_plane(fsol_massage_work* w, int a, int b, int q, const std::vector<int>& shared,
                      double p) {
  const double h = move_tol(w);
  fsol_facet_record& B = w->facs[b];
  std::vector<int> coll, cls;
  for (int x : B.points) {
    // Free points are left out, as they can follow whatever plane results.
    if (has(shared, x) || w->pts[x].state == 0 || has(coll, x)) continue;
    int c = 0;
    classify_point_on_plane(w, b, x, h, &c);
    coll.push_back(x);
    cls.push_back(c);
  }
  bool off_a = false, off_b = false;
  auto check = [&](int x) {
    if (std::fabs(facet_plane_distance(w, a, w->pts[x].pos)) > h) off_a = true;
    if (std::fabs(facet_plane_distance(w, b, w->pts[x].pos)) > h) off_b = true;
  };
  for (int x : shared) check(x);
  for (int x : coll) check(x);
  if (!off_a) return copy_pair_plane(w, a, b, q, shared, p);
  if (!off_b) {
    if (shared.size() >= 2 && fit_parallel_pair_plane(w, a, b, shared, p) != 0) return -1;
    for (int x : coll) w->pts[x].state = 5;
    return 0;
  }
  if (shared.empty()) return -1;
  const int p0 = shared[0];
  const double* P0 = w->pts[p0].pos;
  // Candidates: collected fixed points, B's other points at a tenth of the weight.
  auto candidates = [&](auto score) {
    int best = -1;
    double bv = -1.0;
    for (int x : B.points) {
      if (has(shared, x)) continue;
      // The score is a squared distance when choosing p1 and a plain one when choosing o, so an
      // unfixed point must be more than 3.16 times as far away to win as p1, and more than 10
      // times as o.
      const bool fixed = has(coll, x) && w->pts[x].state == 5;
      const double v = (fixed ? 1.0 : 0.1) * score(x);
      if (v > bv) bv = v, best = x;
    }
    return best;
  };
  int p1 = shared.size() >= 2 ? shared[1] : -1;
  if (p1 < 0) p1 = candidates([&](int x) { return dist2(w->pts[x].pos, P0); });
  if (p1 < 0) return -1;
  double D[3] = {w->pts[p1].pos[0] - P0[0], w->pts[p1].pos[1] - P0[1], w->pts[p1].pos[2] - P0[2]};
  double W[3];
  // W lies in b's plane perpendicular to the base line, so |r.W| below measures the distance from
  // that line.
  if (vec_normalize(D) != 0 || vec_unit_cross(B.normal, D, W, 1e-7) != 0) return -1;
  const int o = candidates([&](int x) {
    if (x == p1) return -1.0;
    const double r[3] = {w->pts[x].pos[0] - P0[0], w->pts[x].pos[1] - P0[1],
                         w->pts[x].pos[2] - P0[2]};
    return std::fabs(dot(r, W));
  });
  if (o < 0) return -1;
  double N[3];
  if (plane_normal_3pts(P0, w->pts[p1].pos, w->pts[o].pos, N) != 0) return -1;
  // 5e-4 corresponds to a turn of about 0.032 radian, or 1.8 degrees; a larger one is reported but
  // still applied.
  if (std::fabs(std::fabs(dot(N, B.normal)) - 1.0) > 5e-4)
    progress_warn("Warning - adjust2 normal change\n");
  if (dot(N, B.normal) < 0.0)
    for (double& x : N) x = -x;
  for (int c = 0; c < 3; ++c) B.normal[c] = N[c];
  project_to_plane(B.org, P0, N);
  // A point of b that is neither shared nor collected is free, so b's first point can simply
  // follow org.
  if (!B.points.empty() && !has(shared, B.points[0]) && !has(coll, B.points[0])) {
    for (int c = 0; c < 3; ++c) w->pts[B.points[0]].pos[c] = B.org[c];
  }
  // constrain_pair_points
  for (size_t k = 0; k < shared.size() && k < 2; ++k)
    constrain_to_line(w, shared[k], D, w->facs[a].normal, p);
  for (size_t k = 2; k < shared.size(); ++k)
    if (move_point_to_line(w, shared[k], P0, D, h) != 0) return -1;
  // settle_shared_points
  for (size_t k = 0; k < coll.size(); ++k) {
    const int x = coll[k];
    // These could slide when they were classified; if the new plane is still out of their reach,
    // they are released from b.
    if (cls[k] == 2 || cls[k] == 3) {
      move_point_to_plane(w, x, N, facet_plane_distance(w, b, w->pts[x].pos), h);
      if (std::fabs(facet_plane_distance(w, b, w->pts[x].pos)) > h) release_facet_point(w, b, x);
    } else if (cls[k] == 5) {
      if (npoints(w, b) < 5) B.state = npoints(w, b);
    } else {
      return -1;
    }
  }
  return 0;
}

// Settles b against a at their common point q. done tells only whether the normals were close
// enough to try; a failed fix shows as the return value -1.
int fix_parallel_pair(fsol_massage_work* w, int leader, int a, int b, int q, int* done,
                      double p) {
  (void)leader;
  const double h = move_tol(w);
  if (!parallel_within(w->facs[a].normal, w->facs[b].normal, p)) {
    *done = 0;
    return 0;
  }
  *done = 1;
  const std::vector<int> bpar = w->facs[b].parallel;
  // Free points that b shares with other settled neighbours are first put on those planes and tied
  // to them, so that fitting b to a respects the earlier results.
  for (int c : bpar) {
    if (c == a || w->facs[c].state != 1) continue;
    std::vector<int> bc;
    common_facet_points(w, b, c, -1, &bc);
    for (int x : bc) {
      if (w->pts[x].state != 0) continue;
      if (move_point_to_plane(w, x, w->facs[c].normal,
                              facet_plane_distance(w, c, w->pts[x].pos), h) != 0)
        progress_warn("Warning in parallel processing for facets %d %d\n", b, c);
      w->pts[x].state = 3;
      for (int k = 0; k < 3; ++k) w->pts[x].cvec[k] = w->facs[c].normal[k];
    }
  }
  std::vector<int> shared;
  common_facet_points(w, a, b, q, &shared);
  // The two shared points farthest apart move to the front, because the fits take their line from
  // the first two and a short base would magnify errors. q may lose its first place here.
  if (shared.size() > 2) {
    size_t i0 = 0, i1 = 1;
    double best = -1.0;
    for (size_t i = 0; i < shared.size(); ++i)
      for (size_t j = i + 1; j < shared.size(); ++j) {
        const double d = dist2(w->pts[shared[i]].pos, w->pts[shared[j]].pos);
        if (d > best) best = d, i0 = i, i1 = j;
      }
    std::vector<int> s = {shared[i0], shared[i1]};
    for (size_t i = 0; i < shared.size(); ++i)
      if (i != i0 && i != i1) s.push_back(shared[i]);
    shared = s;
  }
  const double* NA = w->facs[a].normal;
  if (move_point_to_plane(w, q, NA, facet_plane_distance(w, a, w->pts[q].pos), h) != 0) {
    if (w->facs[a].state != 0) {
      release_facet_point(w, a, q);
    } else if (refit_facet_plane(w, a, shared) != 0) {
      give_up_pair(w, a, b, q, a);
      return 0;
    }
  }
  // G estimates how far b's points would shift if b turned to a's normal about q: a change of 1e-6
  // in the normal over 10 units gives 1e-5. Below s*1e-6 copying a's plane is accepted.
  double G = 0.0;
  double dn[3];
  for (int c = 0; c < 3; ++c) dn[c] = w->facs[a].normal[c] - w->facs[b].normal[c];
  for (int x : w->facs[b].points) {
    if (x == q) continue;
    const double r[3] = {w->pts[x].pos[0] - w->pts[q].pos[0], w->pts[x].pos[1] - w->pts[q].pos[1],
                         w->pts[x].pos[2] - w->pts[q].pos[2]};
    G = std::max(G, std::fabs(dot(r, dn)));
  }
  // E: a shared point holds b's plane. F: one holds a's. Both are judged before the other shared
  // points are moved.
  bool E = false, F = false;
  for (int x : shared) {
    if (w->pts[x].state == 0) continue;
    int ca = 0, cb = 0;
    classify_point_on_plane(w, a, x, h, &ca);
    classify_point_on_plane(w, b, x, h, &cb);
    if (cb == 5) E = true;
    if (ca == 5) F = true;
  }
  enum { none, copy, adjust } strategy = none;
  // A point holding a's plane outranks a small G, while one holding only b's plane matters just
  // when copying would shift b noticeably.
  if (F) strategy = adjust;
  else if (G < w->s * 1e-6) strategy = copy;
  else if (E) strategy = adjust;
  if (shared.size() >= 2) {
    int moved = 0;
    for (int x : shared) {
      if (x == q || moved >= 2) continue;
      ++moved;
      if (move_point_to_plane(w, x, NA, facet_plane_distance(w, a, w->pts[x].pos), h) == 0)
        continue;
      if (w->facs[a].state != 0) {
        release_facet_point(w, a, x);
      } else if (refit_facet_plane(w, a, shared) != 0) {
        give_up_pair(w, b, -1, x, a);
        return 0;
      }
    }
  }
  int result = 0;
  if (strategy == none && shared.size() >= 2) {
    // With no strategy chosen G is at least s*1e-6, so for positive s the division is defined and
    // the tolerance is at most 0.5, tightening as the tilt grows. Copying a's plane is the
    // fallback.
    result = fit_parallel_pair_plane(w, a, b, shared, 0.5 * w->s * 1e-6 / G);
    if (result != 0) result = copy_pair_plane(w, a, b, q, shared, p);
  } else if (strategy == none && shared.size() == 1) {
    result = align_pair_single_point(w, a, b, q);
    if (result != 0) result = copy_pair_plane(w, a, b, q, shared, p);
  } else if (strategy == copy) {
    result = copy_pair_plane(w, a, b, q, shared, p);
  } else if (strategy == adjust) {
    result = adjust_pair_plane(w, a, b, q, shared, p);
  }
  // A failed b keeps state 0 unless it was marked for re-planing, so it can be tried again from
  // another shared point or as the start of a later group.
  if (w->facs[a].state == 0) w->facs[a].state = 1;
  if (result == 0 && w->facs[b].state == 0) w->facs[b].state = 1;
  return result;
}

// Reaches m's linked facets through m's points, so a pair sharing several points is met several
// times; once settled, a facet is passed over. Triangles stay at state 3 and are re-planed after
// each shared point. Returns 0 or minus the number of failures.
int fix_parallel_neighbours(fsol_massage_work* w, int leader, int m, double p) {
  int sum = 0;
  const std::vector<int> mpts = w->facs[m].points;
  for (int q : mpts) {
    const std::vector<int> qf = w->pts[q].facets;
    for (int g : qf) {
      if (g == m || !has(w->facs[m].parallel, g)) continue;
      if (w->facs[g].state == 0) {
        int done = 0;
        sum += fix_parallel_pair(w, leader, m, g, q, &done, p);
      } else if (w->facs[g].state == 3) {
        sum += fix_parallel_3pt_neighbour(w, m, g, q, p);
        if (replane_3pt_facet(w, g) != 0) {
          progress_warn("Warning in redefinition of 3 point facet\n");
          sum -= 1;
        }
      }
    }
  }
  return sum;
}

// Returns 0 if the corner between prev and next can be cut off by a straight diagonal, -1 if the
// diagonal meets another edge of f or f could not be mapped.
int check_corner_cut(const fsol_massage_work* w, int f, int prev, int next) {
  const facet_map m = map_facet(w, f);
  if (!m.ok) return -1;
  const double* A = w->pts[prev].pos;
  const double* B = w->pts[next].pos;
  // Edges ending at either end of the diagonal touch it there and do not count.
  const fsol_mesh_facet& fc = w->mesh->facets[f];
  double a[2], b[2];
  m.to2d(A, a);
  m.to2d(B, b);
  const double d1[2] = {b[0] - a[0], b[1] - a[1]};
  size_t at = 0;
  for (int l = 0; l < mesh_loop_count(fc) && at < fc.loops.size(); ++l) {
    const int n = fc.loops[at];
    for (int j = 0; j < n; ++j) {
      const int i0 = fc.loops[at + 1 + j], i1 = fc.loops[at + 1 + (j + 1) % n];
      if (i0 == prev || i1 == prev || i0 == next || i1 == next) continue;
      double e0[2], e1[2];
      m.to2d(w->pts[i0].pos, e0);
      m.to2d(w->pts[i1].pos, e1);
      const double d2[2] = {e1[0] - e0[0], e1[1] - e0[1]};
      double t1 = 0, t2 = 0, X[2];
      if (intersect_lines_2d(a, d1, e0, d2, &t1, &t2, X) == 1 && t1 > -1e-5 && t1 < 1.00001 &&
          t2 > -1e-5 && t2 < 1.00001)
        return -1;
    }
    at += 1 + n;
  }
  return 0;
}

// X becomes a corner of the new outline, so both new edges, prev to X and X to next, are tested.
int check_corner_cut_to_point(const fsol_massage_work* w, int f, int prev, int next,
                              const double* X) {
  const facet_map m = map_facet(w, f);
  if (!m.ok) return -1;
  if (crosses(w, m, f, w->pts[prev].pos, X, prev)) return -1;
  if (crosses(w, m, f, X, w->pts[next].pos, next)) return -1;
  return 0;
}

// Turns corner q of f into a triangle of its own and leaves f with the edge prev to next. The
// order q, next, prev keeps f's sense of rotation. Failure returns come before the first change,
// so the caller may try another cut.
int cut_facet_corner(fsol_massage_work* w, int f, int q) {
  int prev = -1, next = -1;
  if (mesh_loop_neighbours(w->mesh, f, q, &prev, &next) != 0) return -1;
  double N[3];
  if (plane_normal_3pts(w->pts[q].pos, w->pts[next].pos, w->pts[prev].pos, N) != 0) return -1;
  const int g = append_triangle(w, f, q, next, prev, N);
  // q leaves f's loop and point list.
  fsol_mesh_facet& fc = w->mesh->facets[f];
  size_t at = 0;
  for (int l = 0; l < mesh_loop_count(fc) && at < fc.loops.size(); ++l) {
    const int n = fc.loops[at];
    for (int j = 0; j < n; ++j)
      if (fc.loops[at + 1 + j] == q) {
        fc.loops.erase(fc.loops.begin() + static_cast<long>(at + 1 + j));
        --fc.loops[at];
        l = mesh_loop_count(fc);
        break;
      }
    at += 1 + fc.loops[at];
  }
  auto& fp = w->facs[f].points;
  fp.erase(std::find(fp.begin(), fp.end(), q));
  // q now belongs to the triangle instead of f, while prev and next belong to both.
  swap_point_facet(w, q, f, g);
  add_point_facet(w, prev, g);
  add_point_facet(w, next, g);
  return 0;
}

// Replaces q in f by a new point at X and fills the gap with the triangles q-X-prev and q-next-X,
// so q leaves f without moving. Failure returns come before the first change.
int cut_facet_corner_to_point(fsol_massage_work* w, int f, int q, const double* X) {
  int prev = -1, next = -1;
  if (mesh_loop_neighbours(w->mesh, f, q, &prev, &next) != 0) return -1;
  double N1[3], N2[3];
  const double* P = w->pts[q].pos;
  if (plane_normal_3pts(P, X, w->pts[prev].pos, N1) != 0 ||
      plane_normal_3pts(P, w->pts[next].pos, X, N2) != 0)
    return -1;
  // This index is used in both the mesh and the working point list, which must therefore be
  // equally long here.
  const int x = w->mesh->npts();
  const double Xc[3] = {X[0], X[1], X[2]};
  w->mesh->pts.insert(w->mesh->pts.end(), Xc, Xc + 3);
  fsol_point_record xr;
  for (int c = 0; c < 3; ++c) xr.pos[c] = Xc[c];
  w->pts.push_back(xr);
  const int g1 = append_triangle(w, f, q, x, prev, N1);
  const int g2 = append_triangle(w, f, q, next, x, N2);
  fsol_mesh_facet& fc = w->mesh->facets[f];
  size_t at = 0;
  for (int l = 0; l < mesh_loop_count(fc) && at < fc.loops.size(); ++l) {
    const int n = fc.loops[at];
    for (int j = 0; j < n; ++j)
      if (fc.loops[at + 1 + j] == q) fc.loops[at + 1 + j] = x;
    at += 1 + n;
  }
  for (int& y : w->facs[f].points)
    if (y == q) y = x;
  for (int g : {f, g1, g2}) add_point_facet(w, x, g);
  swap_point_facet(w, q, f, g1);
  add_point_facet(w, q, g2);
  add_point_facet(w, prev, g1);
  add_point_facet(w, next, g2);
  return 0;
}

// Cuts q out of f when it lies x or more off f's plane; q itself stays put, since its other facets
// depend on its position.
int free_overconstrained_point(fsol_massage_work* w, int q, int f, double x) {
  const double d = facet_plane_distance(w, f, w->pts[q].pos);
  if (std::fabs(d) < x) return 0;
  int prev = -1, next = -1;
  if (mesh_loop_neighbours(w->mesh, f, q, &prev, &next) != 0) return -1;
  const double* P = w->pts[q].pos;
  const double* A = w->pts[prev].pos;
  const double* B = w->pts[next].pos;
  const double* NF = w->facs[f].normal;
  double Xd[3];
  for (int c = 0; c < 3; ++c) Xd[c] = P[c] - d * NF[c];
  const double u[3] = {P[0] - A[0], P[1] - A[1], P[2] - A[2]};
  const double v[3] = {B[0] - P[0], B[1] - P[1], B[2] - P[2]};
  double C[3];
  // prev, q and next are in line, so there is no corner to cut off; f's outline is led through the
  // foot of q on its plane instead.
  if (vec_unit_cross(u, v, C, x) != 0) return cut_facet_corner_to_point(w, f, q, Xd);
  const bool convex = dot(C, NF) > 0.0;
  // At a convex corner the straight cut comes first because it adds no point.
  if (convex && check_corner_cut(w, f, prev, next) == 0 && cut_facet_corner(w, f, q) == 0)
    return 0;
  double h[3];
  for (int c = 0; c < 3; ++c) {
    const double mid = 0.5 * (A[c] + B[c]);
    // h points into f: towards the midpoint of prev and next at a convex corner, away from it at a
    // reflex one.
    h[c] = convex ? mid - P[c] : P[c] - mid;
  }
  for (int k = 0; k < 10; ++k) {
    double X[3];
    // Halved before use: with the midpoint 8 away, X is tried at 4, 2, 1 and so on down to about
    // 0.008, as a shorter cut is less likely to meet another edge.
    for (int c = 0; c < 3; ++c) h[c] *= 0.5, X[c] = w->pts[q].pos[c] + h[c];
    if (check_corner_cut_to_point(w, f, prev, next, X) == 0 &&
        cut_facet_corner_to_point(w, f, q, X) == 0)
      return 0;
  }
  return cut_facet_corner_to_point(w, f, q, Xd);
}

// x is the off-plane distance handed to the cuts and to the four-point fix. Returns 0 or minus the
// number of failures, none of which stops the run.
int process_parallel_facets(fsol_massage_work* w, double x) {
  int sum = 0;
  const double p = kParallel;
  for (int i = 0; i < static_cast<int>(w->facs.size()); ++i) {
    if (w->facs[i].state != 0) continue;
    std::vector<int> group = {i};
    // group grows during both walks, so its size is read anew on each turn; the edge search
    // finishes before the vertex search starts.
    for (size_t k = 0; k < group.size(); ++k) collect_parallel_edge_facets(w, group[k], &group, p);
    for (size_t k = 0; k < group.size(); ++k) collect_parallel_vertex_facets(w, group[k], &group, p);
    // The first facet's plane must stand before its neighbours are fitted to it; a facet without
    // links keeps its plane.
    if (!w->facs[i].parallel.empty()) sum += replane_facet_from_points(w, i);
    for (size_t k = 0; k < group.size(); ++k) sum += fix_parallel_neighbours(w, i, group[k], p);
  }
  // Listed first, because cutting appends to the very point and facet lists being scanned.
  std::vector<std::pair<int, int>> flagged;
  for (int q = 0; q < static_cast<int>(w->pts.size()); ++q)
    for (size_t k = 0; k < w->pts[q].facets.size(); ++k)
      if (w->pts[q].off[k]) flagged.push_back({q, w->pts[q].facets[k]});
  for (const auto& [q, f] : flagged) {
    if (free_overconstrained_point(w, q, f, x) != 0) {
      progress_warn("Warning for free of over constrained point\n");
      --sum;
    }
  }
  // Comes last, as small facets take their planes from the positions the moves and cuts have left.
  // The size is read on each turn, so triangles appended by the cuts or by splitting here are
  // visited too.
  for (int f = 0; f < static_cast<int>(w->facs.size()); ++f) {
    if (w->facs[f].state == 3) {
      if (replane_3pt_facet(w, f) != 0) {
        report_3pt_failure(w, f);
        --sum;
      }
    } else if (w->facs[f].state == 4) {
      if (fix_4pt_facet(w, f, x) != 0) {
        progress_warn("Warning for definition of 4 point facet\n");
        --sum;
      }
      w->facs[f].state = 3;
    }
  }
  return sum;
}
