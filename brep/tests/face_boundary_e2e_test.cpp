// Face boundary generation end to end, on every fixture face: after
// generate_face_edge_data each edge use's uv curve, mapped through the surface, stays
// within the tolerance of the use's 3D edge at dense samples and runs from the use's start
// to its end; vertex-loop and null uses map to one point; every loop closes in uv after
// alignment; and every loop lies inside the surface's parameter box (+-1 % of its range).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "brep/faces/face_boundary.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/vertex.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "support/face_fixtures.h"

namespace {

constexpr int kUvSamples = 400;    // per uv curve
constexpr int kEdgeSamples = 2000; // per 3D edge, refined between neighbours
constexpr double kUvGap = 1e-4;    // largest uv gap where two uses of a loop meet

double dist(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// Distance from points to a 3D curve: the nearest of dense samples, refined by a golden
// section search over its two neighbouring intervals.
struct curve_distance {
  gco_block* b;
  int curve;
  std::vector<double> pts;
  curve_distance(gco_block* block, int id) : b(block), curve(id), pts(3 * (kEdgeSamples + 1)) {
    std::vector<double> ts(kEdgeSamples + 1);
    for (int i = 0; i <= kEdgeSamples; ++i) ts[i] = (double)i / kEdgeSamples;
    ok = eval_gco_curve(b, curve, kEdgeSamples + 1, ts.data(), 1, pts.data()) == 0;
  }
  bool ok = false;
  double at(double t, const double* p) const {
    double q[3];
    if (eval_gco_curve(b, curve, 1, &t, 1, q) != 0) return 1e30;
    return dist(p, q);
  }
  double operator()(const double* p) const {
    int best = 0;
    double d = 1e30;
    for (int i = 0; i <= kEdgeSamples; ++i) {
      const double di = dist(p, &pts[3 * i]);
      if (di < d) d = di, best = i;
    }
    double lo = (double)std::max(0, best - 1) / kEdgeSamples;
    double hi = (double)std::min(kEdgeSamples, best + 1) / kEdgeSamples;
    const double g = 0.5 * (std::sqrt(5.0) - 1.0);
    for (int it = 0; it < 60; ++it) {
      const double a = hi - g * (hi - lo), c = lo + g * (hi - lo);
      if (at(a, p) < at(c, p)) hi = c;
      else lo = a;
    }
    return std::min(d, at(0.5 * (lo + hi), p));
  }
};

// Points of a uv curve at normalised parameters 0..1 (u, v, 0 each).
std::vector<double> uv_samples(gco::pcurve* pc, int n) {
  std::vector<double> ts(n + 1), out(3 * (n + 1));
  for (int i = 0; i <= n; ++i) ts[i] = (double)i / n;
  if (eval_pcurve_points(pc, n + 1, ts.data(), 1, out.data()) != 0) return {};
  return out;
}

std::vector<double> surface_points(gco_block* b, int s, const std::vector<double>& uvw) {
  const int n = (int)uvw.size() / 3;
  std::vector<double> uv(2 * n), out(3 * n);
  for (int i = 0; i < n; ++i) uv[2 * i] = uvw[3 * i], uv[2 * i + 1] = uvw[3 * i + 1];
  if (eval_surface_points(b, s, n, uv.data(), out.data()) != 0) return {};
  return out;
}

// Fixture and fitting tolerance (model units).
using e2e_param = std::tuple<facefix::named_builder, double>;

class FaceBoundaryE2E : public ::testing::TestWithParam<e2e_param> {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
};

TEST_P(FaceBoundaryE2E, UvCurvesFollowEdgesLoopsCloseInsideTheBox) {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  const facefix::named_builder& nb = std::get<0>(GetParam());
  const double tol = std::get<1>(GetParam());
  const facefix::fixture fx = nb.build(b);
  ASSERT_FALSE(fx.faces.empty());
  double worst_dev = 0.0, worst_gap = 0.0;
  for (int fid : fx.faces) {
    SCOPED_TRACE("face " + std::to_string(fid));
    ASSERT_EQ(generate_face_edge_data(b, fid, tol, 1), 0);
    EXPECT_NE(b->slots[fid].id, -9999);
    auto* f = static_cast<gco::face*>(b->slots[fid].record);
    const int s = f->surfid;
    int uclosed = 0, vclosed = 0;
    double box[4];
    ASSERT_EQ(check_surface_closed(b, s, &uclosed, &vclosed, box), 0);
    const double mu = 0.01 * (box[2] - box[0]), mv = 0.01 * (box[3] - box[1]);

    int i = 0;
    for (int l = 0; l < f->ndom; ++l) {
      const int n = f->nedges[l];
      std::vector<std::vector<double>> uvs(n);
      for (int k = 0; k < n; ++k, ++i) {
        SCOPED_TRACE("loop " + std::to_string(l) + " use " + std::to_string(k));
        gco::pcurve* pc = f->edgecurve[i];
        ASSERT_NE(pc, nullptr);
        uvs[k] = uv_samples(pc, kUvSamples);
        ASSERT_FALSE(uvs[k].empty());
        const std::vector<double> S = surface_points(b, s, uvs[k]);
        ASSERT_FALSE(S.empty());
        for (int j = 0; j <= kUvSamples; ++j) {
          const double u = uvs[k][3 * j], v = uvs[k][3 * j + 1];
          ASSERT_TRUE(u >= box[0] - mu && u <= box[2] + mu && v >= box[1] - mv &&
                      v <= box[3] + mv)
              << "uv (" << u << ", " << v << ") outside the surface box at sample " << j;
        }
        const int use = f->edgeptr[i];
        if (use <= 0) {
          // A vertex loop or a null use runs along a collapsed side: one point in space.
          double dev = 0.0;
          for (int j = 0; j <= kUvSamples; ++j) dev = std::max(dev, dist(&S[3 * j], &S[0]));
          EXPECT_LE(dev, tol) << "collapsed use spreads in space";
          if (use < 0) {
            const auto* vx = static_cast<gco::vertex*>(b->slots[-use].record);
            EXPECT_LE(dist(&S[0], vx->org), tol);
          }
          continue;
        }
        const auto* e = static_cast<gco::edge*>(b->slots[use].record);
        const curve_distance cd(b, e->curvid);
        ASSERT_TRUE(cd.ok);
        double dev = 0.0;
        for (int j = 0; j <= kUvSamples; ++j) dev = std::max(dev, cd(&S[3 * j]));
        worst_dev = std::max(worst_dev, dev);
        EXPECT_LE(dev, tol) << "edge " << use;
        // The image runs from the use's start to its end.
        const bool fwd = f->direction[i] > 0;
        const double* first = &cd.pts[fwd ? 0 : 3 * kEdgeSamples];
        const double* last = &cd.pts[fwd ? 3 * kEdgeSamples : 0];
        EXPECT_LE(dist(&S[0], first), tol) << "start of edge " << use;
        EXPECT_LE(dist(&S[3 * kUvSamples], last), tol) << "end of edge " << use;
      }
      // Closed in uv after alignment: each curve starts where its predecessor ends; only
      // where the last use meets the first may a loop that winds once around a closed
      // direction (a lone circle round a cylinder) be one period apart.
      for (int k = 0; k < n; ++k) {
        const std::vector<double>& prev = uvs[(k + n - 1) % n];
        const double* end = &prev[3 * kUvSamples];
        const double* start = &uvs[k][0];
        double gap = 0.0;
        for (int c = 0; c < 2; ++c) {
          double g = std::fabs(end[c] - start[c]);
          const double period = box[c + 2] - box[c];
          const bool closed = c == 0 ? uclosed : vclosed;
          if (k == 0 && closed && std::fabs(g - period) <= kUvGap) g = std::fabs(g - period);
          gap = std::max(gap, g);
        }
        worst_gap = std::max(worst_gap, gap);
        EXPECT_LE(gap, kUvGap) << "loop " << l << " opens before use " << k << ": ("
                               << end[0] << ", " << end[1] << ") to (" << start[0] << ", "
                               << start[1] << ")";
      }
    }
  }
  std::printf("[ e2e      ] %s at %g: largest deviation %.3g, largest uv gap %.3g\n", nb.name,
              tol, worst_dev, worst_gap);
}

}  // namespace

namespace facefix {
void PrintTo(const named_builder& nb, std::ostream* os) { *os << nb.name; }
}  // namespace facefix

namespace {

std::string case_name(const ::testing::TestParamInfo<e2e_param>& info) {
  return std::string(std::get<0>(info.param).name) +
         (std::get<1>(info.param) < 1e-4 ? "_fine" : "_coarse");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FaceBoundaryE2E,
                         ::testing::Combine(::testing::ValuesIn(facefix::all_fixtures()),
                                            ::testing::Values(1e-3, 1e-5)),
                         case_name);

}  // namespace
