// The pole line's open-arc checks by a distance bound against the full projection of every
// line point: the same uv curves, bit for bit, on the face fixtures' edges (both use
// directions, tolerances 1e-2 to 1e-5), on meridian arcs whose distance from the sphere lies
// either side of the tolerance (exact and slightly skewed arc frames) and on flatter arcs
// through both poles that part from the meridian by about the tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "brep/faces/edge_uv_curves.h"
#include "brep/faces/edge_uv_sampling.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "support/face_fixtures.h"
#include "support/surface_fixtures.h"
#include "support/uv_curve_bits.h"

namespace {

const double kPi = 3.14159265358979323846;

// One use's uv curve with the arc bound on or off.
std::string uv_curve_bits(gco_block* b, int surface, int curve, int dir, double tol, int bound,
                          bool pole_line_only = false, int ucode = 0, int vcode = 0) {
  const int saved = pole_line_arc_bound;
  pole_line_arc_bound = bound;
  double ends[6] = {0, 0, 0, 0, 0, 0};
  gco::pcurve* pc = nullptr;
  const int rc = pole_line_only ? create_pole_edge_uv_line(b, surface, curve, ucode, vcode, tol,
                                                          dir, ends, &pc)
                                : create_edge_curve_uv(b, surface, curve, dir, tol, ends, &pc);
  pole_line_arc_bound = saved;
  const std::string bits = uvbits::record_bits(rc, ends, pc);
  if (pc) free_pcurve(&pc);
  return bits;
}

class PoleLineBoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
};

TEST_F(PoleLineBoundTest, FixtureEdgesGetTheSameUvCurves) {
  EXPECT_GT(uvbits::expect_fixture_uses_alike(&pole_line_arc_bound), 0);
}

// Meridian arcs of radius 5 + offset on a sphere of radius 5: the line points lie about
// `offset` from the arc, below, at and above the tolerance; a skewed frame scales the arc's
// orientation by 1 + 1e-9. The arc's frame is the meridian's own (x, Z), mirrored (x, -Z,
// angles negated) or turned by 0.7 in the meridian's plane (angles less 0.7): the same
// points of the circle.
TEST_F(PoleLineBoundTest, MeridiansNearTheToleranceGetTheSameLines) {
  const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Z[3] = {0, 0, 1};
  const double tp = 1e-3, x[3] = {0.6, 0.8, 0};
  const double beta = 0.7, cb = std::cos(beta), sb_ = std::sin(beta);
  const double turned_x[3] = {cb * x[0], cb * x[1], sb_}, turned_y[3] = {-sb_ * x[0], -sb_ * x[1], cb};
  const double minus_z[3] = {0, 0, -1};
  int made = 0;
  // A quarter meridian up from the pole and a half one (open arcs, of different acceptance
  // margins), and a whole one round from the pole (closed, projected fully).
  for (int frame = 0; frame < 3; ++frame)
  for (double span : {kPi / 2, kPi, 2 * kPi})
    for (double offset : {0.0, 0.5 * tp, 0.999999 * tp, tp, 1.000001 * tp, 2 * tp, -0.9 * tp})
      for (bool skewed : {false, true})
        for (int dir : {1, -1}) {
          surftest::surface_block sb;
          const int sid = surftest::add_sphere(sb, 5, O, X, Z);
          const double r = 5 + offset, a0 = -kPi / 2, a1 = -kPi / 2 + span;
          gco::conic* arc = frame == 0   ? surftest::arc(O, r, x, Z, a0, a1)
                            : frame == 1 ? surftest::arc(O, r, x, minus_z, -a1, -a0)
                                         : surftest::arc(O, r, turned_x, turned_y, a0 - beta,
                                                         a1 - beta);
          const int cid = sb.add(GCO_CONIC, arc);
          if (skewed) {
            auto* c = static_cast<gco::conic*>(sb.b.slots[cid].record);
            for (auto& row : c->orient)
              for (double& v : row) v *= 1 + 1e-9;
          }
          const std::string fast = uv_curve_bits(&sb.b, sid, cid, dir, tp, 1, true, 3, 0);
          EXPECT_EQ(fast, uv_curve_bits(&sb.b, sid, cid, dir, tp, 0, true, 3, 0))
              << frame << " " << span << " " << offset << " " << skewed << " " << dir;
          made += fast.rfind("rc 0", 0) == 0;
        }
  // Both outcomes occur: lines within the tolerance and refusals beyond it.
  EXPECT_GT(made, 0);
  EXPECT_LT(made, 3 * 84);
}

// Arcs through both poles whose centre lies `shift` off the axis: flatter than the sphere,
// they part from the meridian by about `shift` in the middle, while their ends stay on the
// poles, so the line's own checks decide.
TEST_F(PoleLineBoundTest, FlatterArcsThroughThePolesGetTheSameLines) {
  const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Z[3] = {0, 0, 1};
  const double tp = 1e-3, x[3] = {0.6, 0.8, 0};
  int made = 0, refused = 0;
  for (double shift : {0.3 * tp, 0.9 * tp, 1.5 * tp, 3 * tp})
    for (int dir : {1, -1}) {
      surftest::surface_block sb;
      const int sid = surftest::add_sphere(sb, 5, O, X, Z);
      const double ctr[3] = {-shift * x[0], -shift * x[1], 0};
      const double a = std::atan2(5.0, shift);
      const int cid =
          sb.add(GCO_CONIC, surftest::arc(ctr, std::hypot(shift, 5.0), x, Z, -a, a));
      const std::string fast = uv_curve_bits(&sb.b, sid, cid, dir, tp, 1, true, 3, 0);
      EXPECT_EQ(fast, uv_curve_bits(&sb.b, sid, cid, dir, tp, 0, true, 3, 0))
          << shift << " " << dir;
      (fast.rfind("rc 0", 0) == 0 ? made : refused) += 1;
    }
  EXPECT_GT(made, 0);
  EXPECT_GT(refused, 0);
}

// Arcs about the sphere's centre in a meridian plane, running 0.2 past the north pole's
// angle, of radius 5 - gap: the pole lies gap from them, either side of the pole probe's
// reach (0.1 at unit factor 1). The range cut at the pole alike with or without the bound
// that skips far pole points.
TEST_F(PoleLineBoundTest, RangeFromThePoleAlikeNearAndFarFromIt) {
  const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Z[3] = {0, 0, 1};
  const double x[3] = {0.6, 0.8, 0};
  int found_any = 0, missed_any = 0;
  for (double gap : {0.0, 0.01, 0.0999, 0.1001, 0.3, 3.0})
    for (double tol : {1e-3, 0.2}) {
      surftest::surface_block sb;
      const int sid = surftest::add_sphere(sb, 5, O, X, Z);
      const int cid = sb.add(GCO_CONIC, surftest::arc(O, 5 - gap, x, Z, -0.3, kPi / 2 + 0.2));
      int found[2] = {0, 0};
      double range[2][2] = {{0, 1}, {0, 1}};
      for (int bound : {0, 1}) {
        const int saved = pole_line_arc_bound;
        pole_line_arc_bound = bound;
        EXPECT_EQ(curve_range_from_pole(&sb.b, sid, cid, 3, 0, tol, &found[bound], range[bound]),
                  0);
        pole_line_arc_bound = saved;
      }
      EXPECT_EQ(found[0], found[1]) << gap << " " << tol;
      EXPECT_EQ(std::memcmp(range[0], range[1], sizeof range[0]), 0) << gap << " " << tol;
      (found[1] ? found_any : missed_any) += 1;
      // The whole pole line alike, where an arc far from both poles is refused at once.
      for (int dir : {1, -1})
        EXPECT_EQ(uv_curve_bits(&sb.b, sid, cid, dir, tol, 1, true, 3, 0),
                  uv_curve_bits(&sb.b, sid, cid, dir, tol, 0, true, 3, 0))
            << gap << " " << tol << " " << dir;
    }
  EXPECT_GT(found_any, 0);
  EXPECT_GT(missed_any, 0);
}

// Small circles about the north pole of radius rho, either side of the pole probe's reach
// (0.1): the pole line alike with or without the refusal of arcs far from both poles.
TEST_F(PoleLineBoundTest, CirclesRoundThePoleAlikeNearAndFarFromIt) {
  const double X[3] = {1, 0, 0}, Y[3] = {0, 1, 0}, Z[3] = {0, 0, 1}, O[3] = {0, 0, 0};
  for (double rho : {0.0005, 0.05, 0.0999, 0.1001, 0.5})
    for (double tol : {1e-3, 0.2})
      for (double span : {kPi, 2 * kPi}) {
        surftest::surface_block sb;
        const int sid = surftest::add_sphere(sb, 5, O, X, Z);
        const double ctr[3] = {0, 0, std::sqrt(25.0 - rho * rho)};
        const int cid = sb.add(GCO_CONIC, surftest::arc(ctr, rho, X, Y, 0.0, span));
        for (int dir : {1, -1})
          EXPECT_EQ(uv_curve_bits(&sb.b, sid, cid, dir, tol, 1, true, 3, 0),
                    uv_curve_bits(&sb.b, sid, cid, dir, tol, 0, true, 3, 0))
              << rho << " " << tol << " " << span << " " << dir;
      }
}

// Circles about a cone's axis of radius rho (its apex the only pole), either side of the
// pole probe's reach (0.1), and arcs across the apex in a plane through the axis, for both
// signs of the half-angle: the whole uv curve method (which hands the pole line the
// surface's frame) alike with or without the bound that refuses an arc far from the apex
// without evaluating the box's other corner.
TEST_F(PoleLineBoundTest, ConeArcsAlikeNearAndFarFromTheApex) {
  const double X[3] = {1, 0, 0}, Y[3] = {0, 1, 0}, Z[3] = {0, 0, 1}, O[3] = {0, 0, 0};
  const double R = 1.5;
  int made = 0, refused = 0;
  for (double angle : {0.4, -0.4}) {
    const double sa = std::sin(angle), ca = std::cos(angle);
    const double ua = -R / sa;  // the apex's u
    for (double rho : {0.0005, 0.05, 0.0999, 0.1001, 0.5, 1.5})
      for (double span : {kPi, 2 * kPi})
        for (int across = 0; across < 2; ++across)
          for (double tol : {1e-3, 0.2})
            for (int dir : {1, -1}) {
              surftest::surface_block sb;
              const int sid = surftest::add_cone(sb, R, angle, O, X, Z);
              const double u = ua + rho / std::fabs(sa);
              gco::conic* a = nullptr;
              if (across == 0) {
                const double ctr[3] = {0, 0, u * ca};
                a = surftest::arc(ctr, rho, X, Y, 0.0, span);
              } else {
                const double ctr[3] = {rho, 0, ua * ca};
                a = surftest::arc(ctr, rho, X, Z, 0.5 * kPi, 0.5 * kPi + 0.5 * span);
              }
              const int cid = sb.add(GCO_CONIC, a);
              EXPECT_EQ(uv_curve_bits(&sb.b, sid, cid, dir, tol, 1),
                        uv_curve_bits(&sb.b, sid, cid, dir, tol, 0))
                  << angle << " " << rho << " " << span << " " << across << " " << tol << " "
                  << dir;
              // The pole line alone, at the apex's end of u.
              const int ucode = angle > 0.0 ? 1 : 2;
              const std::string fast = uv_curve_bits(&sb.b, sid, cid, dir, tol, 1, true, ucode, 0);
              EXPECT_EQ(fast, uv_curve_bits(&sb.b, sid, cid, dir, tol, 0, true, ucode, 0))
                  << angle << " " << rho << " " << span << " " << across << " " << tol << " "
                  << dir;
              (fast.rfind("rc 0", 0) == 0 ? made : refused) += 1;
            }
  }
  // Both outcomes occur: lines along a generator from the apex and refusals.
  EXPECT_GT(made, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
