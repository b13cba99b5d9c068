// Sheet bodies from free psurfaces: the patch grid cut at C0 knot lines (and at the middle of
// a closed direction of one patch), the sheet's faces, edges and vertices counted in the
// kernel, every face's surface sampled at its middle against the GCO surface's own points,
// every vertex on a grid corner of the GCO surface, and the body check run only with "check".

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "framework/options.h"
#include "gco/records/psurface.h"
#include "geometry/surfaces/psurface_eval.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/bridge/sheet_ps.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"

namespace {

struct net {
  int du, dv, ncols, nrows;
  std::vector<double> pts;  // x y z w, row after row
  std::vector<double> uk, vk;  // stored knots ('n'); empty: a uniform 's' record
};

gco::psurface* make_surface(const net& n) {
  const double origin[3] = {0, 0, 0};
  if (n.uk.empty()) return create_psurface(800, n.du, n.dv, n.ncols, n.nrows, n.pts.data(), 0.0);
  return create_psurface(802, n.du, n.dv, n.ncols, n.nrows, n.pts.data(), 0.0, n.uk.data(),
                         n.vk.data(), origin, 0, 0, 0, 0, 0, 0, 0);
}

void put(net* n, double x, double y, double z) {
  n->pts.insert(n->pts.end(), {x, y, z, 1.0});
}

// Cubic in both directions, 7 x 4 points, a triple u knot at 1 where the net kinks.
net kinked_cubic() {
  net n{3, 3, 7, 4, {}, {0, 0, 0, 1, 1, 1, 2, 2, 2}, {0, 0, 0, 1, 1, 1}};
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 7; ++i) put(&n, i, j, 0.3 * std::abs(i - 3) + 0.05 * i * j);
  return n;
}
// Degree 1, 3 x 3 points, uniform ('s').
net bilinear_3x3() {
  net n{1, 1, 3, 3, {}, {}, {}};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) put(&n, 2.0 * i, 1.5 * j, 0.2 * i * j);
  return n;
}
// A tube: degree 1 along z over ncols columns, a closed quartic loop round it in v.
net tube(int ncols) {
  std::vector<double> uk;
  for (int i = 0; i < ncols; ++i) uk.push_back(i);
  net n{1, 4, ncols, 5, {}, uk, {0, 0, 0, 0, 1, 1, 1, 1}};
  const double loop[5][2] = {{1, 0}, {1, 2}, {-2, 0}, {1, -2}, {1, 0}};
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < ncols; ++i) put(&n, loop[j][0] * (1 + 0.1 * i), loop[j][1], 1.5 * i);
  return n;
}
// The tube with u and v swapped: the closed quartic loop along u, degree 1 along z in v.
net tube_along_v(int nrows) {
  std::vector<double> vk;
  for (int j = 0; j < nrows; ++j) vk.push_back(j);
  net n{4, 1, 5, nrows, {}, {0, 0, 0, 0, 1, 1, 1, 1}, vk};
  const double loop[5][2] = {{1, 0}, {1, 2}, {-2, 0}, {1, -2}, {1, 0}};
  for (int j = 0; j < nrows; ++j)
    for (int i = 0; i < 5; ++i) put(&n, loop[i][0] * (1 + 0.1 * j), loop[i][1], 1.5 * j);
  return n;
}
// Degree 1, 3 x 3, its u-start column all at the origin: a fan.
net fan() {
  net n{1, 1, 3, 3, {}, {0, 1, 2}, {0, 1, 2}};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) put(&n, i, (j - 1.0) * i, 0.1 * i * j);
  return n;
}

int count_of(int body, int cls) {
  int list = 0, count = 0, ifail = 0;
  IDCOEN(&body, &cls, &list, &count, &ifail);
  EXPECT_EQ(ifail, 0);
  return count;
}

std::vector<int> tags_of(int body, int cls) {
  int list = 0, count = 0, ifail = 0;
  IDCOEN(&body, &cls, &list, &count, &ifail);
  std::vector<int> out(count);
  const int one = 1;
  if (count > 0) GTTGLI(&list, &one, &count, out.data(), &ifail);
  return out;
}

double dist(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// Smallest distance from p to the GCO surface at the given (u, v) points.
double nearest_of(const gco::psurface* s, const std::vector<double>& uv, const double* p) {
  std::vector<double> pts(uv.size() / 2 * 3);
  EXPECT_EQ(eval_psurface_points(s, static_cast<int>(uv.size() / 2), uv.data(), pts.data()), 0);
  double best = 1e30;
  for (size_t i = 0; i < pts.size(); i += 3) best = std::min(best, dist(&pts[i], p));
  return best;
}

struct sheet_ps : ::testing::Test {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  void SetUp() override {
    freshrun::reset_run();
    reset_ps_interface_state();
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
  }
  void TearDown() override {
    psk_clear_faults();
    psk_stop_session();
    reset_ps_interface_state();
    freshrun::reset_run();
  }
  int add(const net& n) { return facefix::add_entity(b, GCO_PSURFACE, 'n', make_surface(n)); }
};

TEST_F(sheet_ps, grids_have_the_patch_counts_and_lie_on_the_surface) {
  struct row {
    const char* name;
    std::function<net()> make;
    int faces, edges, vertices;
    std::vector<double> ubreaks, vbreaks;  // GCO breakpoints of the grid
  };
  const std::vector<row> rows = {
      {"triple u knot", kinked_cubic, 2, 7, 6, {0, 1, 2}, {0, 1}},
      {"3 x 3 degree 1", bilinear_3x3, 4, 12, 9, {0, 1, 2}, {0, 1, 2}},
      {"v-closed, three u patches", [] { return tube(4); }, 6, 14, 8, {0, 1, 2, 3}, {0, 0.5, 1}},
      {"v-closed, one patch", [] { return tube(2); }, 1, 0, 0, {0, 1}, {0, 1}},
      {"u-closed, three v patches", [] { return tube_along_v(4); }, 6, 14, 8, {0, 0.5, 1}, {0, 1, 2, 3}},
      {"pole", fan, 4, 10, 7, {0, 1, 2}, {0, 1, 2}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    psk_clear_calls();
    const int id = add(r.make());
    const auto* s = static_cast<const gco::psurface*>(b->slots[id].record);
    int body = 0;
    ASSERT_EQ(create_sheet_ps(b->slots, id, &body), 0);
    ASSERT_GT(body, 0);
    int type = 0, ifail = 0;
    ENBYTY(&body, &type, &ifail);
    EXPECT_EQ(type, PSK_BODY_SHEET);
    EXPECT_EQ(count_of(body, PSK_CLASS_FACE), r.faces);
    EXPECT_EQ(count_of(body, PSK_CLASS_EDGE), r.edges);
    EXPECT_EQ(count_of(body, PSK_CLASS_VERTEX), r.vertices);
    std::vector<double> mids, corners;
    for (size_t j = 0; j + 1 < r.vbreaks.size(); ++j)
      for (size_t i = 0; i + 1 < r.ubreaks.size(); ++i)
        mids.insert(mids.end(), {0.5 * (r.ubreaks[i] + r.ubreaks[i + 1]), 0.5 * (r.vbreaks[j] + r.vbreaks[j + 1])});
    for (double v : r.vbreaks)
      for (double u : r.ubreaks) corners.insert(corners.end(), {u, v});
    for (int face : tags_of(body, PSK_CLASS_FACE)) {
      int surf = 0, sense = 0;
      IDSOFF(&face, &surf, &sense, &ifail);
      ASSERT_EQ(ifail, 0);
      double box[4], uv[2], p[3], nrm[3];
      ENSUPA(&surf, box, &ifail);
      uv[0] = 0.5 * (box[0] + box[1]), uv[1] = 0.5 * (box[2] + box[3]);
      ENPOPS(&surf, uv, p, nrm, &ifail);
      ASSERT_EQ(ifail, 0);
      for (double& x : p) x *= ps_length_scale;
      EXPECT_LT(nearest_of(s, mids, p), 1e-9);
    }
    for (int v : tags_of(body, PSK_CLASS_VERTEX)) {
      int point = 0;
      double p[3];
      IDPOFV(&v, &point, &ifail);
      OUTPOI(&point, p, &ifail);
      for (double& x : p) x *= ps_length_scale;
      EXPECT_LT(nearest_of(s, corners, p), 1e-9);
    }
    EXPECT_EQ(psk_call_log_text().find("CHCKEN"), std::string::npos);
  }
}

TEST_F(sheet_ps, check_option_runs_the_body_check) {
  ps_bridge_options.nocheck = 0;
  const int id = add(kinked_cubic());
  int body = 0;
  ASSERT_EQ(create_sheet_ps(b->slots, id, &body), 0);
  EXPECT_GT(body, 0);
  EXPECT_NE(psk_call_log_text().find("CHCKEN"), std::string::npos);
}

}  // namespace
