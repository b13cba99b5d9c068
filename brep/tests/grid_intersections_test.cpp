#include "brep/facet/grid_intersections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/tests/support/grid_face_fixtures.h"

namespace {

using gridfix::grid_face;

std::vector<double> steps(double lo, double hi, int n) {
  std::vector<double> r;
  for (int k = 0; k < n; ++k) r.push_back(lo + (hi - lo) * k / (n - 1));
  return r;
}

// A boundary of several loops; each loop is a list of (u, v).
struct boundary {
  std::vector<double> uv;
  std::vector<int> flags;
  void loop(const std::vector<std::pair<double, double>>& pts) {
    for (std::size_t k = 0; k < pts.size(); ++k) {
      uv.push_back(pts[k].first);
      uv.push_back(pts[k].second);
      flags.push_back(k == 0 ? -1 : 1);
    }
  }
  int count() const { return (int)flags.size(); }
};

// Loop of point p: first and one-past-last index.
void loop_of(const boundary& b, int p, int* f, int* e) {
  *f = p;
  while (*f > 0 && b.flags[(std::size_t)*f] >= 0) --*f;
  *e = p + 1;
  while (*e < b.count() && b.flags[(std::size_t)*e] >= 0) ++*e;
}

int next_of(const boundary& b, int p) {
  int f, e;
  loop_of(b, p, &f, &e);
  return p + 1 < e ? p + 1 : f;
}

// Even-odd point-in-polygon over every loop.
bool inside(const boundary& b, double u, double v) {
  bool in = false;
  for (int p = 0; p < b.count(); ++p) {
    const int q = next_of(b, p);
    const double u0 = b.uv[2 * p], v0 = b.uv[2 * p + 1];
    const double u1 = b.uv[2 * q], v1 = b.uv[2 * q + 1];
    if ((v0 > v) != (v1 > v) && u < u0 + (v - v0) * (u1 - u0) / (v1 - v0)) in = !in;
  }
  return in;
}

double distance_to_boundary(const boundary& b, double u, double v) {
  double best = 1e300;
  for (int p = 0; p < b.count(); ++p) {
    const int q = next_of(b, p);
    const double u0 = b.uv[2 * p], v0 = b.uv[2 * p + 1];
    const double du = b.uv[2 * q] - u0, dv = b.uv[2 * q + 1] - v0;
    const double l2 = du * du + dv * dv;
    double t = l2 > 0 ? ((u - u0) * du + (v - v0) * dv) / l2 : 0.0;
    t = std::fmax(0.0, std::fmin(1.0, t));
    best = std::fmin(best, std::hypot(u0 + t * du - u, v0 + t * dv - v));
  }
  return best;
}

struct result {
  boundary snapped;  // the boundary after snapping
  boundary_crossings crossings;
  std::vector<grid_intersection> records;
  int n_snapped = 0;
  std::vector<int> states;
  int classified = 0;
};

result run(const ogl_face_data& face, const boundary& b) {
  result r;
  r.snapped = b;
  const double su = std::fmin(0.02, 0.01 * (face.u_values.back() - face.u_values[0]) /
                                         (face.nuvals - 1));
  const double sv = std::fmin(0.02, 0.01 * (face.v_values.back() - face.v_values[0]) /
                                         (face.nvvals - 1));
  EXPECT_EQ(intersect_boundary_with_grid(face, r.snapped.uv.data(), b.count(), b.flags.data(),
                                         su, sv, &r.crossings, &r.records, &r.n_snapped),
            0);
  r.classified = classify_grid_nodes(face, r.snapped.uv.data(), b.flags.data(), b.count(),
                                     r.records, &r.states);
  return r;
}

// Every record's number and line fraction agree with its (u, v), and (u, v) lies on the
// boundary where its segment says.
void check_records(const ogl_face_data& face, const result& r, const std::string& name) {
  const int nv = face.nvvals;
  const auto& U = face.u_values;
  const auto& V = face.v_values;
  const boundary& b = r.snapped;
  std::vector<int> on_node((std::size_t)(face.nuvals * nv), 0);
  for (std::size_t k = 0; k < r.records.size(); ++k) {
    const grid_intersection& g = r.records[k];
    SCOPED_TRACE(name + " record " + std::to_string(k) + " num " + std::to_string(g.num));
    if (g.num < 0) {
      const int m = -g.num, n = m % 3 == 0 ? m / 3 : (m - 1) / 3;
      ASSERT_TRUE(m % 3 == 0 || m % 3 == 1);
      EXPECT_EQ(++on_node[(std::size_t)n], 1) << "a node holds one record (one facet point)";
      EXPECT_DOUBLE_EQ(g.u, U[(std::size_t)(n / nv)]);
      EXPECT_DOUBLE_EQ(g.v, V[(std::size_t)(n % nv)]);
      EXPECT_EQ(g.line_frac, 0.0);
    } else {
      int i, j, t;
      decode_grid_num(g.num, nv, &i, &j, &t);
      ASSERT_EQ(g.num, (i * nv + j) * 3 + t);
      ASSERT_LT(i, face.nuvals);
      ASSERT_LT(j, nv);
      if (t == 0) {
        ASSERT_LT(j, nv - 1);
        EXPECT_DOUBLE_EQ(g.u, U[(std::size_t)i]);
        EXPECT_GE(g.v, V[(std::size_t)j] - 1e-12);
        EXPECT_LE(g.v, V[(std::size_t)j + 1] + 1e-12);
        EXPECT_NEAR(g.line_frac, (g.v - V[(std::size_t)j]) / (V[(std::size_t)j + 1] - V[(std::size_t)j]), 1e-12);
      } else if (t == 1) {
        ASSERT_LT(i, face.nuvals - 1);
        EXPECT_DOUBLE_EQ(g.v, V[(std::size_t)j]);
        EXPECT_GE(g.u, U[(std::size_t)i] - 1e-12);
        EXPECT_LE(g.u, U[(std::size_t)i + 1] + 1e-12);
        EXPECT_NEAR(g.line_frac, (g.u - U[(std::size_t)i]) / (U[(std::size_t)i + 1] - U[(std::size_t)i]), 1e-12);
      } else {
        ASSERT_EQ(t, 2);
        ASSERT_LT(i, face.nuvals - 1);
        ASSERT_LT(j, nv - 1);
        const double f = (g.u - U[(std::size_t)i]) / (U[(std::size_t)i + 1] - U[(std::size_t)i]);
        EXPECT_GT(f, 0.0);
        EXPECT_LT(f, 1.0);
        EXPECT_NEAR(g.line_frac, f, 1e-9);
        EXPECT_NEAR(g.v, V[(std::size_t)j] + f * (V[(std::size_t)j + 1] - V[(std::size_t)j]), 1e-9);
      }
    }
    const int p = g.seg, q = next_of(b, p);
    if ((int)k < r.n_snapped) {
      EXPECT_EQ(g.seg_frac, 0.0);
      EXPECT_EQ(g.side, 0);
      EXPECT_DOUBLE_EQ(g.u, b.uv[(std::size_t)(2 * p)]);
      EXPECT_DOUBLE_EQ(g.v, b.uv[(std::size_t)(2 * p + 1)]);
    } else {
      EXPECT_GT(g.seg_frac, 0.0);
      EXPECT_LT(g.seg_frac, 1.0);
      const double su = b.uv[(std::size_t)(2 * p)], sv = b.uv[(std::size_t)(2 * p + 1)];
      const double eu = b.uv[(std::size_t)(2 * q)], ev = b.uv[(std::size_t)(2 * q + 1)];
      // A crossing within the snap distances of a node is that node.
      const double tol = g.num < 0 ? 0.01 : 1e-9;
      EXPECT_NEAR(g.u, su + g.seg_frac * (eu - su), tol);
      EXPECT_NEAR(g.v, sv + g.seg_frac * (ev - sv), tol);
    }
  }
}

// Each segment's crossings are in order along it and chained start -> crossings -> end;
// every u-line and v-line strictly between the segment's ends is met by one of them.
void check_crossings(const ogl_face_data& face, const result& r, const std::string& name) {
  const boundary& b = r.snapped;
  const int ncross = (int)r.records.size() - r.n_snapped;
  int total = 0;
  for (int p = 0; p < b.count(); ++p) {
    SCOPED_TRACE(name + " segment " + std::to_string(p));
    const int q = next_of(b, p);
    const int n = r.crossings.count[(std::size_t)p], f = r.crossings.first[(std::size_t)p];
    total += n;
    const double su = b.uv[(std::size_t)(2 * p)], sv = b.uv[(std::size_t)(2 * p + 1)];
    const double eu = b.uv[(std::size_t)(2 * q)], ev = b.uv[(std::size_t)(2 * q + 1)];
    double pu = su, pv = sv, last = 0.0;
    for (int k = 0; k < n; ++k) {
      const int ri = r.crossings.record[(std::size_t)(f + k)];
      const grid_intersection& g = r.records[(std::size_t)ri];
      EXPECT_EQ(g.seg, p);
      EXPECT_GE(g.seg_frac, last);
      last = g.seg_frac;
      EXPECT_DOUBLE_EQ(r.crossings.uv[(std::size_t)(2 * (f + k))], g.u);
      EXPECT_NEAR(g.from_prev[0], g.u - pu, 1e-12);
      EXPECT_NEAR(g.from_prev[1], g.v - pv, 1e-12);
      if (k + 1 == n) {
        EXPECT_NEAR(g.to_next[0], eu - g.u, 1e-12);
        EXPECT_NEAR(g.to_next[1], ev - g.v, 1e-12);
      }
      pu = g.u;
      pv = g.v;
    }
    auto met = [&](bool on_u, double x) {
      for (int k = 0; k < n; ++k) {
        const grid_intersection& g = r.records[(std::size_t)r.crossings.record[(std::size_t)(f + k)]];
        if ((on_u ? g.u : g.v) == x) return true;
      }
      return false;
    };
    const double margin = 0.05;
    for (double x : face.u_values) {
      if (x > std::fmin(su, eu) + margin && x < std::fmax(su, eu) - margin) {
        EXPECT_TRUE(met(true, x)) << "u-line " << x;
      }
    }
    for (double x : face.v_values) {
      if (x > std::fmin(sv, ev) + margin && x < std::fmax(sv, ev) - margin) {
        EXPECT_TRUE(met(false, x)) << "v-line " << x;
      }
    }
  }
  EXPECT_EQ(total, ncross);
}

// Node states against the point-in-polygon test of the snapped boundary.
void check_states(const ogl_face_data& face, const result& r, const std::string& name) {
  ASSERT_EQ(r.classified, 0) << name;
  ASSERT_EQ(r.states.size(), (std::size_t)(2 * face.nuvals * face.nvvals));
  for (int i = 0; i < face.nuvals; ++i)
    for (int j = 0; j < face.nvvals; ++j) {
      const int n = i * face.nvvals + j;
      const double u = face.u_values[(std::size_t)i], v = face.v_values[(std::size_t)j];
      const int s = r.states[(std::size_t)(2 * n)];
      SCOPED_TRACE(name + " node " + std::to_string(i) + "," + std::to_string(j));
      EXPECT_EQ(r.states[(std::size_t)(2 * n + 1)], -1);
      const double d = distance_to_boundary(r.snapped, u, v);
      if (s >= 0) {
        ASSERT_LT(s, (int)r.records.size());
        EXPECT_LT(d, 0.0142);  // met by the boundary, within the snap distances
        const int num = r.records[(std::size_t)s].num;
        EXPECT_TRUE(num == -3 * n || num == -3 * n - 1);
      } else {
        EXPECT_GT(d, 1e-9) << "a node on the boundary has no node record";
        EXPECT_EQ(s, inside(r.snapped, u, v) ? -1 : -2);
      }
    }
}

struct case_row {
  const char* name;
  std::vector<double> u, v;
  std::vector<std::vector<std::pair<double, double>>> loops;
};

std::vector<case_row> boundary_table() {
  std::vector<case_row> t;
  const auto g5 = steps(0, 4, 5);
  t.push_back({"square off the grid", g5, g5, {{{0.25, 0.3}, {2.7, 0.3}, {2.7, 2.75}, {0.25, 2.75}}}});
  t.push_back({"square on nodes", g5, g5, {{{1, 1}, {3, 1}, {3, 3}, {1, 3}}}});
  t.push_back({"square snapped to nodes", g5, g5,
               {{{1.004, 0.996}, {3.003, 1.002}, {2.998, 3.004}, {0.997, 2.996}}}});
  t.push_back({"diamond across diagonals", g5, g5,
               {{{2, 0.45}, {3.55, 2}, {2.05, 3.6}, {0.4, 2.1}}}});
  t.push_back({"points on grid lines", g5, g5,
               {{{1, 0.5}, {3, 0.7}, {3.6, 2}, {2, 3.3}, {0.6, 2.5}}}});
  t.push_back({"points on diagonals", g5, g5,
               {{{0.5, 0.5}, {2.3, 1.3}, {3.5, 3.5}, {1.25, 2.25}}}});
  t.push_back({"square with a hole", g5, g5,
               {{{0.3, 0.35}, {3.7, 0.35}, {3.7, 3.65}, {0.3, 3.65}},
                {{1.5, 1.5}, {1.5, 2.6}, {2.6, 2.6}, {2.6, 1.5}}}});
  // A hole's corner on node (2, 2) and another hole's side passing 0.003 above it, then the
  // same turned about u = v (the side passing right of the node).
  t.push_back({"corner on a node, a side just above", g5, g5,
               {{{0.3, 0.3}, {3.7, 0.3}, {3.7, 3.7}, {0.3, 3.7}},
                {{1, 1}, {2, 2}, {3, 1}},
                {{1, 1.599}, {2, 3}, {3, 2.407}}}});
  t.push_back({"corner on a node, a side just right", g5, g5,
               {{{3.7, 0.3}, {3.7, 3.7}, {0.3, 3.7}, {0.3, 0.3}},
                {{1, 3}, {2, 2}, {1, 1}},
                {{2.407, 3}, {3, 2}, {1.599, 1}}}});
  t.push_back({"uneven grid", {0, 0.3, 1.1, 1.2, 2.6, 4}, {-1, 0, 0.05, 1.7, 2, 3.1},
               {{{0.2, -0.5}, {3.3, -0.2}, {3.8, 2.9}, {1.15, 2.5}, {0.1, 1.0}}}});
  return t;
}

}  // namespace

TEST(GridIntersections, NumbersAndNodeStatesOnTableOfBoundaries) {
  for (const case_row& c : boundary_table()) {
    const ogl_face_data face = grid_face(c.u, c.v);
    boundary b;
    for (const auto& l : c.loops) b.loop(l);
    const result r = run(face, b);
    check_records(face, r, c.name);
    check_crossings(face, r, c.name);
    check_states(face, r, c.name);
  }
}

TEST(GridIntersections, NodesOnTheBoundaryAndSnapping) {
  const ogl_face_data face = grid_face(steps(0, 4, 5), steps(0, 4, 5));
  {
    // Points within the snap distance of nodes become those nodes, one node record each.
    boundary b;
    b.loop({{1.004, 0.996}, {3.003, 1.002}, {2.998, 3.004}, {0.997, 2.996}});
    const result r = run(face, b);
    ASSERT_GE(r.n_snapped, 4);
    const int want[4] = {-(1 * 5 + 1) * 3, -(3 * 5 + 1) * 3, -(3 * 5 + 3) * 3, -(1 * 5 + 3) * 3};
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(r.records[(std::size_t)k].num, want[k]);
      EXPECT_EQ(r.records[(std::size_t)k].seg, k);
    }
    EXPECT_EQ(r.snapped.uv[0], 1.0);
    EXPECT_EQ(r.snapped.uv[1], 1.0);
    // The nodes (2, 1) on the lower side and (3, 2) on the right side are met by crossings.
    EXPECT_GE(r.states[2 * (2 * 5 + 1)], 0);
    EXPECT_EQ(r.records[(std::size_t)r.states[2 * (2 * 5 + 1)]].num, -(2 * 5 + 1) * 3);
    // The right side runs along u-line 3: the node between is numbered for that.
    ASSERT_GE(r.states[2 * (3 * 5 + 2)], 0);
    EXPECT_EQ(r.records[(std::size_t)r.states[2 * (3 * 5 + 2)]].num, -(3 * 5 + 2) * 3 - 1);
    EXPECT_EQ(r.states[2 * (2 * 5 + 2)], -1);
    EXPECT_EQ(r.states[2 * (0 * 5 + 0)], -2);
    // Segments that start and end on grid lines cross none of those lines.
    for (std::size_t k = (std::size_t)r.n_snapped; k < r.records.size(); ++k)
      EXPECT_LT(r.records[k].num, 0);
  }
  {
    // Two points closer than twice the snap distances: the distances shrink so that they
    // are not both moved onto the same line.
    boundary b;
    b.loop({{0.5, 0.5}, {2.005, 0.5}, {2.014, 0.508}, {2.0, 2.5}});
    double su = 0.01, sv = 0.01;
    std::vector<grid_intersection> recs;
    boundary s = b;
    ASSERT_EQ(snap_boundary_to_grid(face, s.uv.data(), b.count(), b.flags.data(), &su, &sv, &recs), 0);
    EXPECT_LT(su, 0.0045);
    EXPECT_LT(sv, 0.0045);
    EXPECT_EQ(s.uv[2], 2.005);
    EXPECT_EQ(s.uv[4], 2.014);
    EXPECT_EQ(s.uv[6], 2.0);
  }
}

TEST(GridIntersections, EveryMeetingIsStoredBeyondTheEstimate) {
  // A comb whose teeth cross the v-lines and diagonals far more often than the work-array
  // estimate 10 (nu + nv) L + 4 n allows for.
  const ogl_face_data face = grid_face(steps(0, 4, 5), steps(0, 4, 41));
  std::vector<std::pair<double, double>> pts = {{0.05, 0.05}, {3.95, 0.05}};
  for (int k = 0; k < 19; ++k) {
    pts.push_back({3.93 - 0.2 * k, 3.93});
    pts.push_back({3.83 - 0.2 * k, 0.33});
  }
  pts.push_back({0.13, 3.93});
  boundary b;
  b.loop(pts);
  const result r = run(face, b);
  const int estimate = 10 * (face.nuvals + face.nvvals) + 4 * b.count();
  EXPECT_GT((int)r.records.size() - r.n_snapped, estimate);
  check_records(face, r, "comb");
  check_crossings(face, r, "comb");
  check_states(face, r, "comb");
}

TEST(GridIntersections, InconsistentNodeStatesFail) {
  const ogl_face_data face = grid_face(steps(0, 4, 5), steps(0, 4, 5));
  // A thin triangle; of its meetings only the lower side's crossing of u-line 2 is kept,
  // so node (2, 2) has the inside of the face below it and no record above.
  boundary b;
  b.loop({{0.5, 1.5}, {3.5, 1.5}, {3.5, 1.6}});
  boundary s = b;
  boundary_crossings cr;
  std::vector<grid_intersection> recs;
  int ns = 0;
  ASSERT_EQ(intersect_boundary_with_grid(face, s.uv.data(), b.count(), b.flags.data(), 0.01, 0.01,
                                         &cr, &recs, &ns),
            0);
  // Keep only the crossing of u-line 2 by the lower side: inside above, nothing above it.
  std::vector<grid_intersection> one;
  for (const grid_intersection& g : recs)
    if (g.seg == 0 && g.num == (2 * 5 + 1) * 3) one.push_back(g);
  ASSERT_EQ(one.size(), 1u);
  int state = 7, rec = 7;
  EXPECT_EQ(classify_grid_node(one.data(), 1, (2 * 5 + 2) * 3, 5, s.uv.data(), b.flags.data(),
                               b.count(), &state, &rec),
            -1);
  EXPECT_EQ(state, 7);
  // A node with no record on its u-line is outside.
  EXPECT_EQ(classify_grid_node(one.data(), 1, (1 * 5 + 2) * 3, 5, s.uv.data(), b.flags.data(),
                               b.count(), &state, &rec),
            0);
  EXPECT_EQ(state, -2);
  EXPECT_EQ(rec, -1);
}

TEST(GridIntersections, BadGridIsRefused) {
  ogl_face_data face = grid_face({0.0}, {0.0, 1.0});
  boundary b;
  b.loop({{0.1, 0.1}, {0.9, 0.1}, {0.5, 0.9}});
  boundary_crossings cr;
  std::vector<grid_intersection> recs(1);
  int ns = 5;
  EXPECT_EQ(intersect_boundary_with_grid(face, b.uv.data(), b.count(), b.flags.data(), 0.01, 0.01,
                                         &cr, &recs, &ns),
            -1);
  EXPECT_EQ(ns, 5);
  EXPECT_EQ(recs.size(), 1u);
  face.nuvals = 3;  // more lines than values
  EXPECT_EQ(intersect_boundary_with_grid(face, b.uv.data(), b.count(), b.flags.data(), 0.01, 0.01,
                                         &cr, &recs, &ns),
            -1);
}

// Coinciding snapped intersections.
namespace {

grid_intersection snapped(int num, double lf, int catid, double fu, double fv, double tu,
                          double tv) {
  grid_intersection g;
  g.num = num;
  g.line_frac = lf;
  g.catid = catid;
  g.from_prev[0] = fu;
  g.from_prev[1] = fv;
  g.to_next[0] = tu;
  g.to_next[1] = tv;
  return g;
}

// Cells of a 3 x 3 grid with steps du, dv (only the steps are read).
std::vector<double> cells_with_steps(double du, double dv) {
  std::vector<double> c(25 * 4, 0.0);
  for (int k = 0; k < 4; ++k) {
    c[(std::size_t)(25 * k + 1)] = du;
    c[(std::size_t)(25 * k + 3)] = dv;
  }
  return c;
}

}  // namespace

TEST(GridIntersections, CoincidingSnappedPairsAreOrderedOrReduced) {
  const int nv = 3;
  const std::vector<double> cells = cells_with_steps(1.0, 1.0);
  const int uline = (1 * nv + 0) * 3;  // u-line 1, row 0: direction (0, 1)
  const double r = std::sqrt(0.5);
  {
    // F passes, S stays on its side: F leads, moves back and takes S's catid.
    std::vector<grid_intersection> g = {snapped(uline, 0.5, 10, 1, 0, -r, r),
                                        snapped(uline, 0.5, 11, -1, 0, -r, -r),
                                        snapped(uline + 1, 0.2, 12, 1, 0, 1, 0)};
    int ns = 2, ni = 3;
    order_snapped_intersections(g.data(), &ns, &ni, cells.data(), nv);
    EXPECT_EQ(ns, 2);
    EXPECT_EQ(ni, 3);
    EXPECT_NEAR(g[0].line_frac, 0.5 - 1.5e-6, 1e-15);
    EXPECT_EQ(g[1].line_frac, 0.5);
    EXPECT_EQ(g[0].catid, 11);
    EXPECT_EQ(g[1].catid, 11);
  }
  {
    // The same at the line's start: the follower moves on instead.
    std::vector<grid_intersection> g = {snapped(uline, 1e-6, 10, 1, 0, -r, r),
                                        snapped(uline, 1.5e-6, 11, -1, 0, -r, -r)};
    int ns = 2, ni = 2;
    order_snapped_intersections(g.data(), &ns, &ni, cells.data(), nv);
    EXPECT_EQ(g[0].line_frac, 1e-6);
    EXPECT_NEAR(g[1].line_frac, 3e-6, 1e-15);
    EXPECT_EQ(g[0].catid, 11);
  }
  {
    // Both pass, leaving on one side, S leaving less steeply along the line: S goes.
    std::vector<grid_intersection> g = {snapped(uline, 0.5, 10, 1, 0, -r, r),
                                        snapped(uline, 0.5, 11, 1, 0, -1, 0.5),
                                        snapped(uline + 1, 0.2, 12, 1, 0, 1, 0)};
    int ns = 2, ni = 3;
    order_snapped_intersections(g.data(), &ns, &ni, cells.data(), nv);
    EXPECT_EQ(ns, 1);
    EXPECT_EQ(ni, 2);
    EXPECT_EQ(g[0].catid, 10);
    EXPECT_EQ(g[1].catid, 12);
  }
  {
    // Three at one place, or a partner that is not snapped: left alone.
    std::vector<grid_intersection> g = {snapped(uline, 0.5, 10, 1, 0, -r, r),
                                        snapped(uline, 0.5, 11, -1, 0, -r, -r),
                                        snapped(uline, 0.5, 12, -1, 0, -r, -r)};
    int ns = 3, ni = 3;
    order_snapped_intersections(g.data(), &ns, &ni, cells.data(), nv);
    EXPECT_EQ(g[0].line_frac, 0.5);
    EXPECT_EQ(g[0].catid, 10);
    ns = 1;
    order_snapped_intersections(g.data(), &ns, &ni, cells.data(), nv);
    EXPECT_EQ(g[0].catid, 10);
    EXPECT_EQ(g[1].catid, 11);
  }
}

TEST(GridIntersections, CoincidingPairsRunningAlongTheirFeature) {
  // A pass whose both steps run along the feature leaves the pair alone. The direction of
  // each feature kind decides which passes run along it: u-lines, nodes (both numbers, the
  // node met along its u-line too) along v; v-lines along u; a diagonal along its cell's
  // (du, dv).
  const int nv = 3;
  const std::vector<double> cells = cells_with_steps(1.0, 2.0);
  const double r = std::sqrt(0.5);
  struct row {
    int num;
    double du, dv;  // the feature's direction
  };
  const row rows[] = {{(1 * nv + 0) * 3, 0, 1},
                      {-(1 * nv + 1) * 3, 0, 1},
                      {-(1 * nv + 1) * 3 - 1, 0, 1},
                      {(1 * nv + 1) * 3 + 1, 1, 0},
                      {(1 * nv + 1) * 3 + 2, 1, 2}};
  for (const row& w : rows) {
    SCOPED_TRACE(w.num);
    const double l = std::hypot(w.du, w.dv), lu = w.du / l, lv = w.dv / l;
    // S stays on one side by the sign test: both steps on the feature's left.
    const double nu_ = -lv, nv_ = lu;  // left normal
    std::vector<grid_intersection> g = {
        snapped(w.num, 0.0, 10, lu, lv, lu, lv),
        snapped(w.num, 0.0, 11, r * nu_ + r * lu, r * nv_ + r * lv, r * nu_ - r * lu,
                r * nv_ - r * lv)};
    int ns = 2, ni = 2;
    order_snapped_intersections(g.data(), &ns, &ni, cells.data(), nv);
    EXPECT_EQ(ns, 2);
    EXPECT_EQ(g[0].line_frac, 0.0);
    EXPECT_EQ(g[1].line_frac, 0.0);
    EXPECT_EQ(g[0].catid, 10);
    // Turned off the feature, the same pass no longer runs along it: the pair is ordered.
    g = {snapped(w.num, 0.0, 10, lu + 0.3 * nu_, lv + 0.3 * nv_, lu + 0.3 * nu_,
                 lv + 0.3 * nv_),
         g[1]};
    g[1].catid = 11;
    order_snapped_intersections(g.data(), &ns, &ni, cells.data(), nv);
    EXPECT_EQ(ns, 2);
    EXPECT_EQ(g[0].catid, g[1].catid) << "pair left alone";
    EXPECT_NEAR(std::fabs(g[0].line_frac - g[1].line_frac), 1.5e-6, 1e-15);
  }
}

TEST(GridIntersections, BoundaryThroughOneNodeTwice) {
  // A boundary that touches itself at node (2, 2): both passes meet the node
  // at one line fraction, and the pair comes out ordered along the u-line or reduced to one.
  const ogl_face_data face = grid_face(steps(0, 4, 5), steps(0, 4, 5));
  boundary b;
  b.loop({{0.5, 0.5}, {2, 2}, {3.5, 0.5}, {3.5, 3.5}, {2, 2}, {0.5, 3.5}});
  const result r = run(face, b);
  const int node = -(2 * 5 + 2) * 3;
  std::vector<int> at;
  for (int k = 0; k < r.n_snapped; ++k)
    if (r.records[(std::size_t)k].num == node) at.push_back(k);
  ASSERT_EQ(at.size(), 2u);
  std::vector<grid_intersection> g = r.records;
  g[(std::size_t)at[0]].catid = 4;
  g[(std::size_t)at[1]].catid = 5;
  int ns = r.n_snapped, ni = (int)g.size();
  const std::vector<double> cells = cells_with_steps(1.0, 1.0);
  order_snapped_intersections(g.data(), &ns, &ni, cells.data(), 5);
  if (ns == r.n_snapped) {
    EXPECT_NEAR(std::fabs(g[(std::size_t)at[0]].line_frac - g[(std::size_t)at[1]].line_frac), 1.5e-6, 1e-15);
    EXPECT_EQ(g[(std::size_t)at[0]].catid, g[(std::size_t)at[1]].catid);
  } else {
    EXPECT_EQ(ns, r.n_snapped - 1);
    EXPECT_EQ(ni, (int)r.records.size() - 1);
  }
}

TEST(GridIntersections, PointSnappedOntoADiagonalBesideARowLine) {
  // The diagonal of cell (1, 1) rises 0.2 over 1: a point beside the row line v = 1.2, too far
  // from it to be snapped there, moves onto that diagonal to within the snap distance of the
  // line. The segment leaving it still crosses the line, at u 1.968, well clear of node (2, 2).
  const ogl_face_data face = grid_face(steps(0, 4, 5), {0.0, 1.0, 1.2, 3.0, 4.0});
  boundary b;
  b.loop({{0.3, 0.6}, {3.6, 0.3}, {1.97, 1.185}, {1.5, 2.5}, {0.4, 3.6}});
  const result r = run(face, b);
  ASSERT_EQ(r.n_snapped, 1);
  EXPECT_EQ(r.records[0].num, (1 * 5 + 1) * 3 + 2);
  EXPECT_EQ(r.records[0].seg, 2);
  EXPECT_NEAR(r.snapped.uv[5], 1.194, 1e-12);
  int on_row = 0;
  for (std::size_t k = (std::size_t)r.n_snapped; k < r.records.size(); ++k)
    if (r.records[k].seg == 2 && r.records[k].num == (1 * 5 + 2) * 3 + 1) {
      ++on_row;
      EXPECT_NEAR(r.records[k].u, 1.97 - 0.47 * 0.006 / 1.306, 1e-12);
    }
  EXPECT_EQ(on_row, 1);
  check_records(face, r, "diagonal beside a row");
  check_crossings(face, r, "diagonal beside a row");
  check_states(face, r, "diagonal beside a row");
}
