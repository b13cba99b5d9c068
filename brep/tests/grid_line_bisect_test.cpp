// The bisecting line searches of the grid intersection against the plain scans.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "brep/facet/grid_intersections.h"
#include "brep/tests/support/grid_face_fixtures.h"

namespace {

using gridfix::grid_face;

struct bisect_min_scope {
  int old;
  explicit bisect_min_scope(int lines) : old(set_grid_line_bisect_min_lines(lines)) {}
  ~bisect_min_scope() { set_grid_line_bisect_min_lines(old); }
};

struct run_result {
  int rc = 0, n_snapped = 0;
  std::vector<double> uv;
  std::vector<grid_intersection> records;
  boundary_crossings crossings;
};

run_result intersect(const ogl_face_data& f, std::vector<double> uv, const std::vector<int>& flags,
                     double su, double sv, int min_lines) {
  bisect_min_scope scope(min_lines);
  run_result r;
  r.rc = intersect_boundary_with_grid(f, uv.data(), (int)flags.size(), flags.data(), su, sv,
                                      &r.crossings, &r.records, &r.n_snapped);
  r.uv = std::move(uv);
  return r;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expect_same(const run_result& a, const run_result& b) {
  ASSERT_EQ(a.rc, b.rc);
  ASSERT_EQ(a.n_snapped, b.n_snapped);
  ASSERT_EQ(a.uv.size(), b.uv.size());
  for (std::size_t k = 0; k < a.uv.size(); ++k) ASSERT_TRUE(same_bits(a.uv[k], b.uv[k])) << k;
  ASSERT_EQ(a.records.size(), b.records.size());
  for (std::size_t k = 0; k < a.records.size(); ++k) {
    const grid_intersection &x = a.records[k], &y = b.records[k];
    ASSERT_EQ(x.num, y.num) << k;
    ASSERT_EQ(x.seg, y.seg) << k;
    ASSERT_EQ(x.side, y.side) << k;
    const double xs[] = {x.seg_frac, x.line_frac, x.u, x.v, x.to_next[0], x.to_next[1],
                         x.from_prev[0], x.from_prev[1]};
    const double ys[] = {y.seg_frac, y.line_frac, y.u, y.v, y.to_next[0], y.to_next[1],
                         y.from_prev[0], y.from_prev[1]};
    for (int c = 0; c < 8; ++c) ASSERT_TRUE(same_bits(xs[c], ys[c])) << k << " " << c;
  }
  EXPECT_EQ(a.crossings.count, b.crossings.count);
  EXPECT_EQ(a.crossings.first, b.crossings.first);
  EXPECT_EQ(a.crossings.record, b.crossings.record);
  ASSERT_EQ(a.crossings.uv.size(), b.crossings.uv.size());
  for (std::size_t k = 0; k < a.crossings.uv.size(); ++k)
    ASSERT_TRUE(same_bits(a.crossings.uv[k], b.crossings.uv[k])) << k;
}

// Lines from lo with steps growing by ratio, so that no two cells are alike.
std::vector<double> uneven(double lo, double step, double ratio, int n) {
  std::vector<double> v{lo};
  for (int k = 1; k < n; ++k, step *= ratio) v.push_back(v.back() + step);
  return v;
}

// A loop round the grid's middle whose points lie on lines, on nodes, beside lines within
// and just beyond the snap distance, on and beside cell diagonals, and past the grid's
// first and last lines; then an inner loop of many short segments.
void boundary_on(const std::vector<double>& U, const std::vector<double>& V, double su,
                 double sv, std::vector<double>* uv, std::vector<int>* flags) {
  const int nu = (int)U.size(), nv = (int)V.size();
  auto add = [&](double u, double v, bool first) {
    uv->push_back(u);
    uv->push_back(v);
    flags->push_back(first ? -1 : 1);
  };
  const double below_u = U[0] - 0.3 * (U[1] - U[0]);
  const double above_v = V[(std::size_t)nv - 1] + 0.5 * (V[(std::size_t)nv - 1] - V[(std::size_t)nv - 2]);
  add(below_u, V[2], true);
  for (int i = 1; i + 1 < nu; i += 3) {
    const double u = U[(std::size_t)i], du = U[(std::size_t)i + 1] - u;
    const int j = 1 + (i % (nv - 2));
    const double v = V[(std::size_t)j], dv = V[(std::size_t)j + 1] - v;
    add(u + 0.4 * su * du, v + 0.5 * dv, false);          // beside a u line
    add(u + 0.25 * du, v + 0.25 * dv + 0.3 * sv * dv, false);  // beside the diagonal
    add(u + 0.6 * du, v + 0.6 * dv, false);                // on the diagonal
    add(u + 0.5 * du, v - 0.9 * sv * dv, false);           // beside a v line
    add(u + 0.7 * du, v + 3.0 * sv * dv, false);           // clear of every line
  }
  add(U[(std::size_t)nu - 1], V[(std::size_t)nv - 3], false);  // on the last u line
  add(U[(std::size_t)nu - 2], above_v, false);
  add(U[(std::size_t)nu / 2], V[(std::size_t)nv / 2], false);  // a node
  add(U[(std::size_t)nu / 3] + 0.5 * (U[1] - U[0]), V[(std::size_t)nv - 2], false);
  // Inner loop: a small circle of 64 points about a node.
  const double cu = U[(std::size_t)nu / 4], cv = V[(std::size_t)nv / 4];
  const double r = 2.5 * (U[(std::size_t)nu / 4 + 1] - cu);
  for (int k = 0; k < 64; ++k) {
    const double a = -6.283185307179586 * k / 64.0;
    add(cu + r * std::cos(a), cv + r * std::sin(a), k == 0);
  }
}

TEST(GridLineBisect, IntersectionsMatchThePlainScans) {
  struct grid_case {
    double u0, ustep, uratio;
    int nu;
    double v0, vstep, vratio;
    int nv;
  };
  const grid_case cases[] = {
      {0.0, 0.01, 1.03, 40, 0.0, 0.02, 1.01, 36},        // both ways bisected
      {-3.0, 0.2, 0.98, 64, 10.0, 0.05, 1.05, 33},       // negative start, shrinking steps
      {1e6, 0.5, 1.0, 48, -2e-3, 1e-4, 1.02, 12},        // far from 0; v scanned
      {0.0, 1e-3, 1.1, 6, 0.0, 1e-3, 1.0, 80},           // u scanned, v bisected
  };
  for (const grid_case& c : cases) {
    const std::vector<double> U = uneven(c.u0, c.ustep, c.uratio, c.nu);
    const std::vector<double> V = uneven(c.v0, c.vstep, c.vratio, c.nv);
    const ogl_face_data f = grid_face(U, V);
    for (const double s : {0.01, 0.003}) {
      const double su = s * (U.back() - U.front()) / (c.nu - 1);
      const double sv = s * (V.back() - V.front()) / (c.nv - 1);
      std::vector<double> uv;
      std::vector<int> flags;
      boundary_on(U, V, su, sv, &uv, &flags);
      const run_result plain = intersect(f, uv, flags, su, sv, INT_MAX);
      const run_result fast = intersect(f, uv, flags, su, sv, 2);
      ASSERT_EQ(plain.rc, 0);
      EXPECT_GT(plain.n_snapped, 0);
      EXPECT_GT(plain.records.size(), (std::size_t)plain.n_snapped);
      expect_same(plain, fast);
    }
  }
}

}  // namespace
