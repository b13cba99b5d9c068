// Faces of revolved profiles: bands sampled against the cylinder, torus and sphere they
// sweep, end faces whose uv curves map through their plane onto the moved profile, discs and
// sectors on their circles, and the refusals that make nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/shapes/revolved_faces.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/conic.h"
#include "gco/entity_header.h"
#include "gco/records/point.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/block_builders.h"
#include "support/log_capture.h"

namespace {

// Each test builds a small profile curve by hand, puts it in the fixture's block, hands its slot
// or id to one of the revolve builders, and evaluates the surface, plane and face that come back
// against points worked out in closed form. The builders write into pointers held by the fixture,
// so a test that builds more than once frees them between calls, and teardown frees what is left.
// The helpers split the work: some make curves in the plane y = 0, others take a face's uv curves
// through its plane into space and measure them there. Refusals are checked by the -1 returned, by
// pointers that stay null and, for unsupported types, by the log text.
constexpr double kPi = 3.14159265358979323846;

// The output pointers start null and the tests hand their addresses to the builders. That lets
// teardown tell what a test made, and lets a refusal test show that nothing was handed out.
class RevolvedFaces : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    // The axis is the z axis through the origin unless a test moves it, so a profile drawn in y =
    // 0 has its radius in x and its height in z.
    vase.axis_point[0] = vase.axis_point[1] = vase.axis_point[2] = 0.0;
    vase.axis_dir[0] = vase.axis_dir[1] = 0.0;
    vase.axis_dir[2] = 1.0;
  }
  void TearDown() override {
    if (sr) free_srevolution(&sr);
    if (f) free_face(&f);
    if (pl) free_plane(&pl);
    if (vase.profile) free_cont_def(&vase.profile);
    // One test sets the unit factor to 25.4; resetting the options here too leaves no changed
    // factor behind when a test ends.
    reset_options();
  }
  // The profile plane y = 0 of the z axis: origin O, x axis (1, 0, 0), y axis (0, 0, 1).
  void set_profile_frame(const double O[3]) {
    // Origin, x axis and y axis, three numbers each. The normal is x cross y = (1, 0, 0) x (0, 0,
    // 1) = (0, -1, 0), the direction the end face test expects before the turn.
    const double frame[9] = {O[0], O[1], O[2], 1, 0, 0, 0, 0, 1};
    vase.profile = create_cont_def(2600, 0, nullptr, frame);
    ASSERT_NE(vase.profile, nullptr);
  }
  gco::prswp vase;
  blocks::owned_block blk;
  gco::srevolution* sr = nullptr;
  gco::face* f = nullptr;
  gco::plane* pl = nullptr;
};

// The two ends go in as one section of two points, so the curve runs from the first to the second
// as its parameter goes from 0 to 1.
gco::string* segment(double x0, double y0, double z0, double x1, double y1, double z1) {
  const double p[6] = {x0, y0, z0, x1, y1, z1};
  return create_string({{302, 2, p}});
}

// An arc in the plane y = 0: centre (cx, 0, cz), local x along +x, local y along +z.
gco::conic* xz_arc(double cx, double cz, double r, double a0, double a1) {
  const double orient[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};  // columns (1,0,0) (0,0,1) (0,-1,0)
  const double C[3] = {cx, 0.0, cz};
  double local[3];
  // The conic keeps its centre in its own axes, so the centre is multiplied by the transpose of
  // orient. For cx = 10, cz = 2 this gives (10, 2, 0): 10 along local x and 2 along local y, with
  // nothing along the normal. expect_moved_arc makes the opposite turn to get the centre back.
  for (int i = 0; i < 3; ++i) local[i] = orient[i] * C[0] + orient[3 + i] * C[1] + orient[6 + i] * C[2];
  return create_conic(200, local, r, a0, a1, orient);
}

// t is normalised: 0 is the start of the uv curve and 1 its end. Callers therefore need not know
// the curve's own parameter range.
void uv_point(gco::pcurve* pc, double t, double out[3]) {
  ASSERT_EQ(eval_pcurve_points(pc, 1, &t, 1, out), 0);
}

// The uv rectangle of a band face: (u0, v0), (u1, v0), (u1, v1), (u0, v1) in loop order.
void expect_band_face(gco::face* f, const int edges[4], int dirn, double u0, double u1, double v0,
                      double v1) {
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->ndom, 1);
  ASSERT_EQ(f->nedges[0], 4);
  EXPECT_EQ(f->dirn, dirn);
  // The third and fourth sides run back towards smaller u and smaller v, against their edges,
  // hence -1. Their uv curves are still expected in loop order, so the direction flag describes
  // the edge and not the uv curve.
  const int dirs[4] = {1, 1, -1, -1};
  // The first corner is repeated as the fifth so that side i can be compared with corners i and i
  // + 1 without wrapping round.
  const double corner[5][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}, {u0, v0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(f->edgeptr[i], edges[i]);
    EXPECT_EQ(f->direction[i], dirs[i]);
    double a[3], b[3];
    uv_point(f->edgecurve[i], 0.0, a);
    uv_point(f->edgecurve[i], 1.0, b);
    EXPECT_NEAR(a[0], corner[i][0], 1e-12);
    EXPECT_NEAR(a[1], corner[i][1], 1e-12);
    EXPECT_NEAR(b[0], corner[i + 1][0], 1e-12);
    EXPECT_NEAR(b[1], corner[i + 1][1], 1e-12);
  }
}

// Largest |distance to centre - r| over a grid of the surface's parameter box.
double sphere_deviation(const gco::srevolution* s, double u0, double u1, const double C[3],
                        double r) {
  // An 11 x 13 grid with both borders included. The turn's range is read from the surface itself,
  // while the caller gives u0 and u1 because the range along the generator depends on the kind of
  // curve it is.
  double worst = 0.0;
  for (int i = 0; i <= 10; ++i)
    for (int j = 0; j <= 12; ++j) {
      const double uv[2] = {u0 + (u1 - u0) * i / 10.0, s->start_angle + (s->end_angle - s->start_angle) * j / 12.0};
      double p[3], d;
      EXPECT_EQ(eval_srev_points(s, 1, uv, p), 0);
      vec_distance(p, C, &d);
      worst = std::max(worst, std::fabs(d - r));
    }
  return worst;
}

TEST_F(RevolvedFaces, StringBandIsTheCylinderItSweeps) {
  // A line parallel to the axis at radius 10 and 5 high. At u = 0.3, v = 1 the band must give (10
  // cos 1, 10 sin 1, 1.5), which fixes both the radius and the sense of the turn.
  gco::string* s = segment(10, 0, 0, 10, 0, 5);
  const int id = blocks::add_entity(&blk.b, GCO_STRING, 'n', s);
  const int edges[4] = {11, 12, 13, 14};
  ASSERT_EQ(create_srev_profile_face(&vase, &blk.b.slots[id], 0.0, 2 * kPi, 3, 7, edges, -1, &sr, &f),
            0);
  ASSERT_EQ(sr->curve->curve_type, GCO_STRING);
  EXPECT_EQ(f->solid, 3);
  EXPECT_EQ(f->surfid, 7);
  // For a string generator u runs from 0 to 1 along the segment, and v is the turn in radians just
  // as it was passed in.
  expect_band_face(f, edges, -1, 0.0, 1.0, 0.0, 2 * kPi);
  for (double u : {0.0, 0.3, 1.0})
    for (double v : {0.0, 1.0, 4.0}) {
      const double uv[2] = {u, v};
      double p[3];
      ASSERT_EQ(eval_srev_points(sr, 1, uv, p), 0);
      EXPECT_NEAR(p[0], 10 * std::cos(v), 1e-12);
      EXPECT_NEAR(p[1], 10 * std::sin(v), 1e-12);
      EXPECT_NEAR(p[2], 5 * u, 1e-12);
    }
}

TEST_F(RevolvedFaces, ArcBandIsTheTorusItSweeps) {
  const int id = blocks::add_entity(&blk.b, GCO_CONIC, 'n', xz_arc(10, 2, 3, -0.5, 1.5));
  const int edges[4] = {1, 2, 3, 4};
  ASSERT_EQ(create_srev_profile_face(&vase, &blk.b.slots[id], 0.2, 2.0, 0, 5, edges, 1, &sr, &f), 0);
  ASSERT_EQ(sr->curve->curve_type, GCO_CONIC);
  // With an arc as generator u is the arc's own angle, so the uv box starts at -0.5 and not at 0.
  expect_band_face(f, edges, 1, -0.5, 1.5, 0.2, 2.0);
  for (double u : {-0.5, 0.4, 1.5})
    for (double v : {0.2, 1.1, 2.0}) {
      const double uv[2] = {u, v};
      double p[3];
      ASSERT_EQ(eval_srev_points(sr, 1, uv, p), 0);
      // Distance from the axis: the centre's 10 plus the arc's reach in x. At u = 0.4 it is 10 + 3
      // cos 0.4 = 12.763, and the height is 2 + 3 sin 0.4 = 3.168.
      const double rho = 10 + 3 * std::cos(u);
      EXPECT_NEAR(p[0], rho * std::cos(v), 1e-12);
      EXPECT_NEAR(p[1], rho * std::sin(v), 1e-12);
      EXPECT_NEAR(p[2], 2 + 3 * std::sin(u), 1e-12);
    }
}

// A pcurve lying on a circle becomes an arc generator; the band of a half circle centred on
// the axis is a sphere.
TEST_F(RevolvedFaces, CircularPcurveBecomesAnArcAndSweepsASphere) {
  // Runs from (0, 0, -1) through (5, 0, 4) to (0, 0, 9), with both ends on the axis, so that a
  // turn by pi sweeps half of a sphere about (0, 0, 4).
  gco::conic* half = xz_arc(0, 4, 5, -kPi / 2, kPi / 2);
  gco::pcurve* pc = nullptr;
  ASSERT_EQ(conic_to_nurbs_pcurve(half, &pc), 0);
  // The pcurve stands on its own once converted; only it goes into the block.
  free_conic(&half);
  const int id = blocks::add_entity(&blk.b, GCO_PCURVE, 'n', pc);
  const int edges[4] = {1, 2, 3, 4};
  ASSERT_EQ(create_srev_profile_face(&vase, &blk.b.slots[id], 0.0, kPi, 0, 5, edges, 1, &sr, &f), 0);
  ASSERT_EQ(sr->curve->curve_type, GCO_CONIC);
  // The cast holds only because the assertion just before has established that the generator is a
  // conic.
  const auto* arc = static_cast<const gco::conic*>(sr->curve->curve);
  const double C[3] = {0, 0, 4};
  EXPECT_NEAR(arc->hmajor, 5.0, 1e-9);
  EXPECT_LT(sphere_deviation(sr, arc->start_angle, arc->end_angle, C, 5.0), 1e-9);
  // The arc's angles are read from the generator and not assumed to be -pi/2 and pi/2, since they
  // depend on the local axes the arc was given.
  expect_band_face(f, edges, 1, arc->start_angle, arc->end_angle, 0.0, kPi);
}

// A quadratic that stays within 0.001 of its circle is taken for an arc in a millimetre
// run, and kept as a pcurve in an inch run (0.001 / 25.4).
TEST_F(RevolvedFaces, ArcToleranceFollowsTheUnitFactor) {
  const double r = 20.0, h = 0.1;  // half sweep in radians
  // The middle point is where the end tangents meet. A weight of cos h there would give the exact
  // circle; with all weights 1 the curve is a parabola whose middle lies at x = (19.90008 +
  // 20.10042) / 2 = 20.00025 instead of 20.
  const double pts[12] = {r * std::cos(-h), 0, r * std::sin(-h), 1, r / std::cos(h), 0, 0, 1,
                          r * std::cos(h), 0, r * std::sin(h), 1};
  const double knots[4] = {0, 0, 1, 1}, origin[3] = {0, 0, 0}, ext[2] = {0, 1};
  gco::pcurve* pc = create_pcurve(702, 2, 3, pts, knots, origin, 0, ext, 0, 0, 0, 0, 0);
  // Its deviation from the circle through its ends and middle, measured here.
  {
    double worst = 0.0;
    double mid[3], t = 0.5;
    ASSERT_EQ(eval_pcurve_points(pc, 1, &t, 0, mid), 0);
    // Centre on the x axis through the ends (symmetric about it): (c, 0, 0).
    const double ex = pts[0], ez = pts[2];
    // Solves (ex - c)^2 + ez^2 = (mid - c)^2 for c. With these numbers c is about 0.050 and the
    // radius about 19.950, a little tighter than the circle of radius 20 the points were taken
    // from.
    const double c = (ex * ex + ez * ez - mid[0] * mid[0]) / (2 * (ex - mid[0]));
    const double rad = mid[0] - c;
    for (int i = 0; i <= 100; ++i) {
      double p[3], s = i / 100.0;
      ASSERT_EQ(eval_pcurve_points(pc, 1, &s, 0, p), 0);
      worst = std::max(worst, std::fabs(std::hypot(p[0] - c, p[2]) - rad));
    }
    // The two bounds keep the test meaningful. The deviation is about 6.3e-5: well under 0.001, so
    // the millimetre run must accept the arc, and above 1.5 * 0.001 / 25.4 = 5.9e-5, so the inch
    // run must refuse it. Changing r or h can move it out of this window.
    ASSERT_LT(worst, 0.0008);
    ASSERT_GT(worst, 0.001 / 25.4 * 1.5);
  }
  const int id = blocks::add_entity(&blk.b, GCO_PCURVE, 'n', pc);
  const int edges[4] = {1, 2, 3, 4};
  ASSERT_EQ(create_srev_profile_face(&vase, &blk.b.slots[id], 0.0, 1.0, 0, 5, edges, 1, &sr, &f), 0);
  EXPECT_EQ(sr->curve->curve_type, GCO_CONIC);
  // The same slot is built again below, so the first results are freed before their pointers are
  // reused.
  free_srevolution(&sr);
  free_face(&f);
  run_options.units_factor = 25.4;
  ASSERT_EQ(create_srev_profile_face(&vase, &blk.b.slots[id], 0.0, 1.0, 0, 5, edges, 1, &sr, &f), 0);
  ASSERT_EQ(sr->curve->curve_type, GCO_PCURVE);
  // Kept as a pcurve, the generator brings its own parameter range 0 to 1 into u, where an arc
  // would bring its angles.
  expect_band_face(f, edges, 1, 0.0, 1.0, 0.0, 1.0);
  // The generator is the pcurve itself: the band at v is the curve turned by v.
  for (double u : {0.0, 0.25, 0.8}) {
    const double v = 0.6, uv[2] = {u, v};
    double p[3], q[3];
    ASSERT_EQ(eval_srev_points(sr, 1, uv, p), 0);
    ASSERT_EQ(eval_pcurve_points(pc, 1, &u, 0, q), 0);
    EXPECT_NEAR(p[0], q[0] * std::cos(v), 1e-12);
    EXPECT_NEAR(p[1], q[0] * std::sin(v), 1e-12);
    EXPECT_NEAR(p[2], q[2], 1e-12);
  }
}

TEST_F(RevolvedFaces, UnsupportedGeneratorMakesNothing) {
  const double orient[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, v0[3] = {0, 0, 0};
  const int ell = blocks::add_entity(&blk.b, GCO_CONIC, 'n',
                                     create_conic(204, v0, 0.0, 3.0, 1.0, 0.0, 1.0, orient));
  const int pt = blocks::add_point(&blk.b, 1, 2, 3);
  const int edges[4] = {1, 2, 3, 4};
  struct bad_case {
    int id;
    const char* message;
  } cases[] = {{ell, "Unsupported srev generator type 2\n"}, {pt, "Unsupported srev generator type 1\n"}};
  for (const bad_case& k : cases) {
    // A new capture for each case, so that the message found was logged by this call and not by
    // the one before.
    testlog::captured_log log;
    EXPECT_EQ(create_srev_profile_face(&vase, &blk.b.slots[k.id], 0.0, 1.0, 0, 5, edges, 1, &sr, &f),
              -1);
    EXPECT_EQ(sr, nullptr);
    EXPECT_EQ(f, nullptr);
    EXPECT_NE(log.text().find(k.message), std::string::npos) << log.text();
  }
}

TEST_F(RevolvedFaces, SegmentSquareToTheAxis) {
  // All three points lie at z = 5, as square to the axis as can be, yet the expected flag is 0:
  // only a string of two points counts as a segment here.
  const double s3[9] = {0, 0, 5, 3, 0, 5, 7, 0, 5};
  struct square_case {
    const char* what;
    gco::string* s;
    int flag;
  } cases[] = {{"within 0.001", segment(0, 0, 5, 7, 0, 5.0004), 1},
               {"0.002 off", segment(0, 0, 5, 7, 0, 5.002), 0},
               {"along the axis", segment(0, 0, 0, 0, 0, 5), 0},
               {"three points", create_string({{301, 3, s3}}), 0}};
  // What decides is the rise along this direction and not the slope: 0.002 over a length of 7 is a
  // slope of only 0.0003 and is still expected to fail.
  const double V[3] = {0, 0, 1};
  for (const square_case& k : cases) {
    SCOPED_TRACE(k.what);
    const int id = blocks::add_entity(&blk.b, GCO_STRING, 'n', k.s);
    // Preset to a value that is neither answer, so a call that leaves the flag unwritten fails the
    // check.
    int flag = -1;
    profile_segment_square_to_axis(V, &blk.b.slots[id], &flag);
    EXPECT_EQ(flag, k.flag);
  }
  const int arc = blocks::add_entity(&blk.b, GCO_CONIC, 'n', xz_arc(0, 0, 1, 0, 1));
  int flag = -1;
  // A curve that is not a string must still get an answer, 0, and not leave the flag as it was.
  profile_segment_square_to_axis(V, &blk.b.slots[arc], &flag);
  EXPECT_EQ(flag, 0);
}

// Every uv curve of a planar face, mapped through its plane, runs on the circle of radius r
// about the plane origin; the loop closes.
void expect_loop_closes(gco::face* f, const gco::plane* pl) {
  const int n = f->nedges[0];
  // Each curve's end is compared with the next one's start, and the last with the first.
  // Directions are not consulted, so a curve whose edge is marked -1 must already be drawn the way
  // the loop runs.
  for (int i = 0; i < n; ++i) {
    double a[3], b[3];
    uv_point(f->edgecurve[i], 1.0, a);
    uv_point(f->edgecurve[(i + 1) % n], 0.0, b);
    EXPECT_NEAR(a[0], b[0], 1e-12) << i;
    EXPECT_NEAR(a[1], b[1], 1e-12) << i;
  }
  (void)pl;
}

// Goes through the plane into space before measuring, so an error in the plane's origin or axes
// shows as well as one in the uv curve. The 61 samples include both ends.
double max_radius_error(gco::pcurve* pc, const gco::plane* pl, const double C[3], double r) {
  double worst = 0.0;
  for (int i = 0; i <= 60; ++i) {
    double uv[3], p[3], d;
    uv_point(pc, i / 60.0, uv);
    EXPECT_EQ(eval_plane_points(pl, 1, uv, p), 0);
    vec_distance(p, C, &d);
    worst = std::max(worst, std::fabs(d - r));
  }
  return worst;
}

TEST_F(RevolvedFaces, DiscHasTwoHalfCirclesAboutTheAxis) {
  // The axis point is at height 3 and the rim point P at height 7, so the centre has to be P
  // dropped square onto the axis, (1, 2, 7), and the radius is 5 - 1 = 4. Using the axis point
  // itself as the centre would fail.
  vase.axis_point[0] = 1.0, vase.axis_point[1] = 2.0, vase.axis_point[2] = 3.0;
  const double P[3] = {5.0, 2.0, 7.0}, X[3] = {1, 0, 0};
  const int edges[2] = {21, 22};
  ASSERT_EQ(create_revolved_end_disc(&vase, 1, 2, edges, -1, P, X, &pl, &f), 0);
  const double C[3] = {1, 2, 7};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(pl->org[i], C[i], 1e-15);
  EXPECT_NEAR(pl->c, 1.0, 1e-15);
  // The plane reads a x + b y + c z + d = 0, so height 7 with normal +z gives d = -7.
  EXPECT_NEAR(pl->d, -7.0, 1e-15);
  ASSERT_EQ(f->nedges[0], 2);
  EXPECT_EQ(f->dirn, -1);
  EXPECT_EQ(f->edgeptr[1], 22);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(f->edgecurve[i]->npoints, 7);
    EXPECT_LT(max_radius_error(f->edgecurve[i], pl, C, 4.0), 1e-12);
    double mid[3];
    uv_point(f->edgecurve[i], 0.5, mid);
    EXPECT_NEAR(mid[1], i == 0 ? 4.0 : -4.0, 1e-12);  // upper, then lower
  }
  expect_loop_closes(f, pl);
}

TEST_F(RevolvedFaces, SectorSpansAndCircle) {
  // The point count grows with the size of the sweep and not with its sign: pi/3 and the sliver of
  // 0.02 need 3 points, a quarter turn 5, and the last case runs the quarter turn backwards with
  // the same 5.
  struct sector_case {
    double a, b;
    int points;
  } cases[] = {{0.0, kPi / 2, 5}, {0.0, kPi / 3, 3}, {0.5, 0.52, 3}, {kPi / 2, 0.0, 5}};
  const double P[3] = {3.0, 0.0, 2.0}, X[3] = {1, 0, 0}, C[3] = {0, 0, 2};
  const int edges[3] = {5, 6, 7};
  for (const sector_case& k : cases) {
    SCOPED_TRACE(std::to_string(k.a) + " to " + std::to_string(k.b));
    ASSERT_EQ(create_revolved_end_sector(&vase, 1, 2, edges, 1, k.a, k.b, P, X, &pl, &f), 0);
    ASSERT_EQ(f->nedges[0], 3);
    EXPECT_EQ(f->direction[0], 1);
    EXPECT_EQ(f->direction[1], 1);
    // The loop goes out along the first radius, along the arc, and back along the second radius.
    // That last edge is passed against its own sense, hence -1.
    EXPECT_EQ(f->direction[2], -1);
    gco::pcurve* arc = f->edgecurve[1];
    EXPECT_EQ(arc->npoints, k.points);
    EXPECT_EQ(arc->planar, 1);
    EXPECT_LT(max_radius_error(arc, pl, C, 3.0), 1e-12);
    double s[3], e[3];
    uv_point(arc, 0.0, s);
    uv_point(arc, 1.0, e);
    // The angle can be read straight off uv because the plane's origin is the centre and its x
    // axis is X. The angles in the table stay between 0 and pi/2, clear of the jump of atan2 at
    // pi.
    EXPECT_NEAR(std::atan2(s[1], s[0]), k.a, 1e-12);
    EXPECT_NEAR(std::atan2(e[1], e[0]), k.b, 1e-12);
    expect_loop_closes(f, pl);
    // Freed in each round, which also leaves the null checks after the loop to speak for the
    // refused call alone.
    free_face(&f);
    free_plane(&pl);
  }
  // Equal angles leave a sector with no width, which is refused and not turned into an empty face
  // or a full disc.
  EXPECT_EQ(create_revolved_end_sector(&vase, 1, 2, edges, 1, 1.0, 1.0, P, X, &pl, &f), -1);
  EXPECT_EQ(pl, nullptr);
  EXPECT_EQ(f, nullptr);
}

// 3D points of a profile curve at n normalised parameters.
std::vector<double> curve_points(gco_slot* s, int n) {
  std::vector<double> t(n), out(3 * n);
  // n must be at least 2: the step is 1 / (n - 1), so that the first sample is at 0 and the last
  // at 1.
  for (int i = 0; i < n; ++i) t[i] = i / double(n - 1);
  if (s->header->type == GCO_PCURVE) {
    EXPECT_EQ(eval_pcurve_points(static_cast<gco::pcurve*>(s->record), n, t.data(), 1, out.data()), 0);
  } else {
    // What is not a pcurve is read as a string, and only the first two points of its first section
    // are used. Conics must not come here; expect_moved_profile_curve sends them to
    // expect_moved_arc.
    const auto* st = static_cast<gco::string*>(s->record);
    const double* p = st->sections[0].points;
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < 3; ++c) out[3 * i + c] = p[c] + t[i] * (p[3 + c] - p[c]);
  }
  return out;
}

// The uv curve mapped through the plane equals the profile curve moved by M.
void expect_moved_curve(gco::pcurve* uv, const gco::plane* pl, const std::vector<double>& pts,
                        const gco_transform& M) {
  // Sample i of pts is compared with the uv curve at i / (n - 1), so pts must have been taken at
  // the same even steps, and the uv curve must keep the profile's parameter as well as its shape.
  const int n = static_cast<int>(pts.size() / 3);
  for (int i = 0; i < n; ++i) {
    // The point is copied because the transform works in place and pts is constant.
    double q[3], p[3] = {pts[3 * i], pts[3 * i + 1], pts[3 * i + 2]};
    uv_point(uv, i / double(n - 1), q);
    double w[3];
    ASSERT_EQ(eval_plane_points(pl, 1, q, w), 0);
    apply_transform_point(M, p);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(w[c], p[c], 1e-9) << i;
  }
}

// An arc's uv curve runs on the moved circle (its parameter is not the angle) between the
// moved ends.
void expect_moved_arc(gco::pcurve* uv, const gco::plane* pl, const gco::conic* arc,
                      const gco_transform& M) {
  double C[3], X[3], Y[3], Z[3];
  // Turns the centre from the conic's own axes into model space, undoing what xz_arc did; only C
  // is used afterwards.
  mat3_mult_vec_axes(arc->vertex, &arc->orient[0][0], C, X, Y, Z);
  apply_transform_point(M, C);
  for (int i = 0; i <= 20; ++i) {
    double q[3], w[3], d;
    uv_point(uv, i / 20.0, q);
    ASSERT_EQ(eval_plane_points(pl, 1, q, w), 0);
    vec_distance(w, C, &d);
    EXPECT_NEAR(d, arc->hmajor, 1e-9) << i;
  }
  // Lying on the circle does not tell which part of it was drawn, so the two ends are compared as
  // points. These are the only parameters where the angle and the uv curve's parameter are sure to
  // agree.
  double t[2] = {0.0, 1.0}, ends[6];
  ASSERT_EQ(eval_conic_points(arc, 2, t, 1, ends), 0);
  for (int e = 0; e < 2; ++e) {
    double q[3], w[3];
    uv_point(uv, t[e], q);
    ASSERT_EQ(eval_plane_points(pl, 1, q, w), 0);
    apply_transform_point(M, ends + 3 * e);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(w[c], ends[3 * e + c], 1e-9);
  }
}

void expect_moved_profile_curve(gco::pcurve* uv, const gco::plane* pl, gco_slot* s,
                                const gco_transform& M) {
  if (s->header->type == GCO_CONIC)
    expect_moved_arc(uv, pl, static_cast<gco::conic*>(s->record), M);
  else
    expect_moved_curve(uv, pl, curve_points(s, 11), M);
}

// A turn by 0.7 about z and a shift: the end plane of a partial revolve.
gco_transform end_transform() {
  const double c = std::cos(0.7), s = std::sin(0.7);
  const double rot[9] = {c, s, 0, -s, c, 0, 0, 0, 1};
  // The shift has a part along each axis, so a result that was turned but not moved does not pass.
  const double t[3] = {0.5, -1.0, 2.0};
  return make_gco_transform(rot, 1.0, t);
}

TEST_F(RevolvedFaces, EndFaceCurvesFollowTheMovedProfile) {
  // Away from both the model origin and the profile's first point (4, 0, 0), so uv values that are
  // not measured from the frame's origin land in the wrong place.
  const double O[3] = {2.0, 0.0, 1.0};
  set_profile_frame(O);
  // A closed profile in y = 0: segment, arc conic, pcurve, segment.
  const double pq[12] = {8, 0, 0, 1, 9, 0, 2, 1, 8, 0, 4, 1};
  const double knots[4] = {0, 0, 1, 1}, orig[3] = {0, 0, 0}, ext[2] = {0, 1};
  // Each curve starts where the last one ends: (4, 0, 0) to (8, 0, 0), the pcurve up to (8, 0, 4),
  // the half circle about (6, 0, 4) over to (4, 0, 4), and the segment back down. That is why the
  // four directions are expected to be 1.
  std::vector<int> ids = {
      blocks::add_entity(&blk.b, GCO_STRING, 'n', segment(4, 0, 0, 8, 0, 0)),
      blocks::add_entity(&blk.b, GCO_PCURVE, 'n',
                         create_pcurve(702, 2, 3, pq, knots, orig, 0, ext, 0, 0, 0, 0, 0)),
      blocks::add_entity(&blk.b, GCO_CONIC, 'n', xz_arc(6, 4, 2, 0, kPi)),
      blocks::add_entity(&blk.b, GCO_STRING, 'n', segment(4, 0, 4, 4, 0, 0))};
  const gco_transform M = end_transform();
  const int edges[4] = {31, 32, 33, 34};
  ASSERT_EQ(create_profile_end_face(&vase, &blk.b, ids.data(), 4, -1, 2, 9, edges, M, &pl, &f), 0);
  ASSERT_EQ(f->ndom, 1);
  ASSERT_EQ(f->nedges[0], 4);
  EXPECT_EQ(f->dirn, -1);
  EXPECT_EQ(f->surfid, 9);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(f->edgeptr[i], edges[i]);
    EXPECT_EQ(f->direction[i], 1);
    expect_moved_profile_curve(f->edgecurve[i], pl, &blk.b.slots[ids[i]], M);
  }
  // The plane is the moved profile plane y = 0: its normal is (0, -1, 0) turned by 0.7.
  double n[3] = {0, -1, 0}, org[3] = {O[0], O[1], O[2]};
  // The normal is a direction and takes only the turn; the origin is a point and takes the shift
  // too. d then follows from the moved origin, which must lie in the plane.
  apply_transform_vector(M, n);
  apply_transform_point(M, org);
  EXPECT_NEAR(pl->a, n[0], 1e-12);
  EXPECT_NEAR(pl->b, n[1], 1e-12);
  EXPECT_NEAR(pl->c, n[2], 1e-12);
  EXPECT_NEAR(pl->d, -vec_dot(n, org), 1e-12);
}

TEST_F(RevolvedFaces, EndFaceRefusesWhatItCannotDraw) {
  const double O[3] = {0, 0, 0};
  set_profile_frame(O);
  const double orient[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0}, v0[3] = {5, 0, 0};
  std::vector<int> ids = {
      blocks::add_entity(&blk.b, GCO_STRING, 'n', segment(4, 0, 0, 8, 0, 0)),
      blocks::add_point(&blk.b, 8, 0, 0),
      blocks::add_entity(&blk.b, GCO_CONIC, 'n', create_conic(204, v0, 0.0, 3.0, 1.0, 0.0, 9.0, orient))};
  const int edges[3] = {1, 2, 3};
  const gco_transform M;
  {
    testlog::captured_log log;
    // The first id is a good segment, so the refusal comes at the second curve, when a build that
    // goes in order has already dealt with one.
    EXPECT_EQ(create_profile_end_face(&vase, &blk.b, ids.data(), 2, 1, 0, 0, edges, M, &pl, &f), -1);
    EXPECT_NE(log.text().find("Unsupported curve type 1\n"), std::string::npos) << log.text();
  }
  // An ellipse over more than a full turn has no rational form.
  const int bad_conic[2] = {ids[0], ids[2]};
  // The ellipse's angles run from 0 to 9 radians, more than 2 pi = 6.28.
  EXPECT_EQ(create_profile_end_face(&vase, &blk.b, bad_conic, 2, 1, 0, 0, edges, M, &pl, &f), -1);
  const int outside[2] = {ids[0], 99};
  EXPECT_EQ(create_profile_end_face(&vase, &blk.b, outside, 2, 1, 0, 0, edges, M, &pl, &f), -1);
  // Three refusals have gone by, and the fixture's pointers must still be null as they were at the
  // start.
  EXPECT_EQ(pl, nullptr);
  EXPECT_EQ(f, nullptr);
}

TEST_F(RevolvedFaces, OpenEndFaceClosingSegments) {
  const double O[3] = {0, 0, 0};
  set_profile_frame(O);
  // An open profile from (6, 0, 0) over an arc to (6, 0, 4); the closing segments run to the
  // axis and the final one along it.
  std::vector<int> ids = {blocks::add_entity(&blk.b, GCO_CONIC, 'n', xz_arc(6, 2, 2, -kPi / 2, kPi / 2))};
  // The arc goes from (6, 0, 0) through (8, 0, 2) to (6, 0, 4). The leading segment runs from the
  // axis to its start, with the loop. The trailing one also runs outwards from the axis, so the
  // loop passes it backwards, which is the -1 in the table below.
  gco::string* lead = segment(0, 0, 0, 6, 0, 0);
  gco::string* trail = segment(0, 0, 4, 6, 0, 4);
  gco::string* fin = segment(0, 0, 4, 0, 0, 0);
  const gco_transform M = end_transform();
  // The flags say whether the leading and trailing segments are used, and the final one is there
  // in each case, so the face has first + last + 2 edges. The same segments serve all four cases;
  // with a flag at 0 the curves do not meet end to end, and only order, direction and place are
  // checked.
  struct open_case {
    int first, last;
    std::vector<int> dirs;
  } cases[] = {{1, 1, {1, 1, -1, 1}}, {0, 1, {1, -1, 1}}, {1, 0, {1, 1, 1}}, {0, 0, {1, 1}}};
  const int edges[4] = {41, 42, 43, 44};
  for (const open_case& k : cases) {
    SCOPED_TRACE(std::to_string(k.first) + std::to_string(k.last));
    ASSERT_EQ(create_open_profile_end_face(&vase, &blk.b, ids.data(), 1, 1, k.first, k.last, lead,
                                           trail, fin, 0, 8, edges, M, &pl, &f),
              0);
    const int n = static_cast<int>(k.dirs.size());
    ASSERT_EQ(f->nedges[0], n);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(f->direction[i], k.dirs[i]) << i;
      EXPECT_EQ(f->edgeptr[i], edges[i]);
    }
    // The profile curve sits after the leading segment; the final segment comes last.
    expect_moved_profile_curve(f->edgecurve[k.first], pl, &blk.b.slots[ids[0]], M);
    // Just two points, so the comparison is made at the parameters 0 and 1, the ends of a straight
    // segment.
    const double* fp = fin->sections[0].points;
    std::vector<double> fpts = {fp[0], fp[1], fp[2], fp[3], fp[4], fp[5]};
    expect_moved_curve(f->edgecurve[n - 1], pl, fpts, M);
    free_face(&f);
    free_plane(&pl);
  }
  // A flag of 1 with no segment to go with it is refused.
  EXPECT_EQ(create_open_profile_end_face(&vase, &blk.b, ids.data(), 1, 1, 1, 1, nullptr, trail, fin,
                                         0, 8, edges, M, &pl, &f),
            -1);
  // The final segment is required even when both flags are 0.
  EXPECT_EQ(create_open_profile_end_face(&vase, &blk.b, ids.data(), 1, 1, 0, 0, lead, trail, nullptr,
                                         0, 8, edges, M, &pl, &f),
            -1);
  EXPECT_EQ(f, nullptr);
  // These three were never added to the block, so the test frees them itself.
  free_string(&lead);
  free_string(&trail);
  free_string(&fin);
}

}  // namespace
