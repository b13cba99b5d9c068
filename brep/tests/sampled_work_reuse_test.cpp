// The sampled uv-curve method keeps its work arrays per thread and lets them keep their size
// between runs, so a run sees the values an earlier, larger run left behind. Every edge use
// of the face fixtures, run right after a large refined run, gets the same status, ends and
// uv curve bit for bit as the same use run first on a fresh thread.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "brep/faces/edge_uv_curves.h"
#include "brep/faces/edge_uv_sampling.h"
#include "framework/run_state.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/torus.h"
#include "support/surface_fixtures.h"
#include "support/uv_curve_bits.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

std::string use_bits(gco_block* b, int surface, int curve, int dir, double tol) {
  return uvbits::edge_uv_bits(b, surface, curve, dir, tol, &sampled_lazy_images,
                              sampled_lazy_images);
}

// The same use on a thread of its own, whose kept work arrays start empty.
std::string fresh_bits(gco_block* b, int surface, int curve, int dir, double tol) {
  std::string bits;
  std::thread t([&] { bits = use_bits(b, surface, curve, dir, tol); });
  t.join();
  return bits;
}

}  // namespace

TEST(SampledWorkReuse, UsesAfterALargeRunMatchFreshRuns) {
  reset_run_state();
  // The large run: a circle of the tube of a torus whose reference axis is a little off
  // square, so the circle leaves the iso line and the fit refines at a tight tolerance.
  surftest::surface_block sb;
  const double C[3] = {1.0, -2.0, 0.5}, X[3] = {0.6, 0.8, 0.0}, Z[3] = {0.0, 0.0, 1.0};
  const int tor = surftest::add_torus(sb, 4.0, 1.0, C, X, Z);
  static_cast<gco::torus*>(sb.record(tor))->ref_axis[2] = 1e-3;
  const double v = 2.0, Y[3] = {-0.8, 0.6, 0.0};
  const double e[3] = {std::cos(v) * X[0] + std::sin(v) * Y[0],
                       std::cos(v) * X[1] + std::sin(v) * Y[1], 0.0};
  const double c[3] = {C[0] + 4.0 * e[0], C[1] + 4.0 * e[1], C[2]};
  const int circle = sb.add(GCO_CONIC, surftest::arc(c, 1.0, e, Z, -1.0, 0.5 * kPi));
  const double large_tol = 1e-6;
  {
    double ends[6];
    gco::pcurve* pc = nullptr;
    ASSERT_EQ(create_edge_curve_uv(&sb.b, tor, circle, 1, large_tol, ends, &pc), 0);
    ASSERT_NE(pc, nullptr);
    EXPECT_GT(pc->npoints, 20) << pc->npoints;  // refined well past the first samples
    free_pcurve(&pc);
  }
  int compared = 0;
  uvbits::for_each_fixture_edge_use([&](gco_block* b, int face, int use, int surface, int curve) {
    for (double tol : {1e-3, 1e-5})
      for (int dir : {1, 0}) {
        const std::string fresh = fresh_bits(b, surface, curve, dir, tol);
        use_bits(&sb.b, tor, circle, 1, large_tol);
        EXPECT_EQ(use_bits(b, surface, curve, dir, tol), fresh)
            << "face " << face << " use " << use << " tol " << tol << " dir " << dir;
        ++compared;
      }
  });
  EXPECT_GT(compared, 0);
}
