// Block and pyramid face makers: the faces are checked by mapping their uv curves through
// the surfaces they make and comparing with the 3D corners and curves they stand for.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/shapes/block_faces.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/surfaces/psurface_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class BlockFaces : public ::testing::Test {
 protected:
  // These resets take no arguments and act on state shared by the whole process, so they run
  // before each test to keep the results independent of test order.
  void SetUp() override {
    reset_run_state();
    reset_options();
  }
  void TearDown() override { reset_progress_log(); }
};

// The uv point at the start of a straight uv edge and at its end.
void uv_ends(const gco::pcurve* pc, double s[2], double e[2]) {
  // Control points are stored relative to the curve's origin and four doubles apart, so the second
  // point's u and v are at indices 4 and 5. This holds just for curves with two control points.
  s[0] = pc->origin[0] + pc->points[0];
  s[1] = pc->origin[1] + pc->points[1];
  e[0] = pc->origin[0] + pc->points[4];
  e[1] = pc->origin[1] + pc->points[5];
}

void expect_near3(const double* a, const double* b, double tol, const std::string& what) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], tol) << what << " component " << k;
}

struct block_case {
  const char* name;
  // The vectors are built with unit length, so the block's side lengths come from Lu and Lv alone.
  double angle_deg;          // between U and V
  double tilt[3];            // rotation axis (unit) of the whole frame, angle below
  double tilt_angle;
  double Lu, Lv;
};

// Rodrigues rotation of v about unit axis k by angle a.
void rotate(const double k[3], double a, const double v[3], double out[3]) {
  double kxv[3];
  // The axis must be unit: the cross product carries its length once and the last term twice, so
  // another length would distort the rotated vector.
  vec_cross(k, v, kxv);
  const double kv = vec_dot(k, v), c = std::cos(a), s = std::sin(a);
  for (int i = 0; i < 3; ++i) out[i] = v[i] * c + kxv[i] * s + k[i] * kv * (1 - c);
}

TEST_F(BlockFaces, UvCornersMapThroughThePlaneOntoTheBlockCorners) {
  const block_case cases[] = {
      {"square", 90.0, {0, 0, 1}, 0.0, 3.0, 2.0},
      {"sixty", 60.0, {0, 0, 1}, 0.0, 4.0, 2.0},
      {"hundred_twenty", 120.0, {0, 0, 1}, 0.0, 4.0, 2.0},
      {"hundred_twenty_tilted", 120.0, {0.6, 0.0, 0.8}, 0.7, 1.5, 5.0},
      {"thirty_tilted", 30.0, {0.0, 1.0, 0.0}, -1.2, 2.0, 2.5},
  };
  for (const block_case& bc : cases) {
    SCOPED_TRACE(bc.name);
    const double a = bc.angle_deg * kPi / 180.0;
    // V is laid out in the xy plane at the given angle to U, and the same rotation is then applied
    // to both, which keeps that angle.
    const double u0[3] = {1, 0, 0}, v0[3] = {std::cos(a), std::sin(a), 0};
    double U[3], V[3];
    rotate(bc.tilt, bc.tilt_angle, u0, U);
    rotate(bc.tilt, bc.tilt_angle, v0, V);
    const double O[3] = {1.0, -2.0, 0.5};
    const int edges[4] = {11, 12, 13, 14};
    gco::plane* pl = nullptr;
    gco::face* f = nullptr;
    // The ids and the direction -1 are arbitrary but distinct, so a value stored in the wrong
    // field shows up in the checks below.
    ASSERT_EQ(create_block_face(O, U, V, bc.Lu, bc.Lv, 7, 9, edges, -1, &pl, &f), 0);
    ASSERT_NE(pl, nullptr);
    ASSERT_NE(f, nullptr);
    // The 3D corners the loop stands for, in loop order.
    double corners[4][3];
    for (int k = 0; k < 3; ++k) {
      corners[0][k] = O[k];
      corners[1][k] = O[k] + bc.Lu * U[k];
      corners[2][k] = O[k] + bc.Lu * U[k] + bc.Lv * V[k];
      corners[3][k] = O[k] + bc.Lv * V[k];
    }
    EXPECT_EQ(f->solid, 7);
    EXPECT_EQ(f->surfid, 9);
    EXPECT_EQ(f->dirn, -1);
    EXPECT_EQ(f->ndom, 1);
    EXPECT_EQ(f->nedges[0], 4);
    // A -1 does not turn the uv curve round: the corner checks below still expect curve i to run
    // from corner i to corner i + 1, so that the four curves form one closed loop.
    const int dirs[4] = {1, 1, -1, -1};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(f->edgeptr[i], edges[i]);
      EXPECT_EQ(f->direction[i], dirs[i]);
      const gco::pcurve* pc = f->edgecurve[i];
      ASSERT_NE(pc, nullptr);
      EXPECT_EQ(pc->degree, 1);
      EXPECT_EQ(pc->npoints, 2);
      // The first control point is zero, so the start of the edge is carried wholly by the curve's
      // origin.
      EXPECT_EQ(pc->points[0], 0.0);
      EXPECT_EQ(pc->points[1], 0.0);
      double s[2], e[2];
      uv_ends(pc, s, e);
      const double uv[4] = {s[0], s[1], e[0], e[1]};
      double xyz[6];
      ASSERT_EQ(eval_plane_points(pl, 2, uv, xyz), 0);
      expect_near3(xyz, corners[i], 1e-12, "start of uv edge " + std::to_string(i));
      // The modulo closes the loop: the end of edge 3 must be corner 0 again.
      expect_near3(xyz + 3, corners[(i + 1) % 4], 1e-12, "end of uv edge " + std::to_string(i));
      // The corners lie on the plane's equation too.
      EXPECT_NEAR(pl->a * xyz[0] + pl->b * xyz[1] + pl->c * xyz[2] + pl->d, 0.0, 1e-12);
    }
    // u vector U, v vector square to it on V's side, normal along U x V.
    double n[3];
    vec_cross(U, V, n);
    expect_near3(pl->uvec, U, 1e-14, "uvec");
    // On a skew block V itself cannot serve as the v vector, because uv distances would then no
    // longer be distances in space. The next check rules out the square vector on the wrong side.
    EXPECT_NEAR(vec_dot(pl->uvec, pl->vvec), 0.0, 1e-14);
    EXPECT_GT(vec_dot(pl->vvec, V), 0.0);
    // The coefficients are U x V as it stands, not scaled to unit length: at 30 degrees the normal
    // has length sin 30 = 0.5.
    EXPECT_NEAR(pl->a, n[0], 1e-14);
    EXPECT_NEAR(pl->b, n[1], 1e-14);
    EXPECT_NEAR(pl->c, n[2], 1e-14);
    free_plane(&pl);
    free_face(&f);
  }
}

TEST_F(BlockFaces, SixtyAndSquareCornersInUv) {
  const double O[3] = {0, 0, 0}, U[3] = {1, 0, 0};
  const int edges[4] = {1, 2, 3, 4};
  struct {
    double V[3];
    // End of the second uv edge and end of the third. At 60 degrees the side of length 2 spans (2
    // cos 60, 2 sin 60) = (1, 1.732) in uv, so the corners are (3 + 1, 1.732) and (1, 1.732); at
    // 90 degrees they are (3, 2) and (0, 2).
    double far1[2], far2[2];
  } cases[] = {
      {{0, 1, 0}, {3, 2}, {0, 2}},
      {{0.5, std::sqrt(3.0) / 2, 0}, {3 + 1.0, std::sqrt(3.0)}, {1.0, std::sqrt(3.0)}},
  };
  for (const auto& c : cases) {
    gco::plane* pl = nullptr;
    gco::face* f = nullptr;
    ASSERT_EQ(create_block_face(O, U, c.V, 3.0, 2.0, 1, 2, edges, 1, &pl, &f), 0);
    double s[2], e[2];
    uv_ends(f->edgecurve[1], s, e);
    EXPECT_NEAR(e[0], c.far1[0], 1e-14);
    EXPECT_NEAR(e[1], c.far1[1], 1e-14);
    uv_ends(f->edgecurve[2], s, e);
    EXPECT_NEAR(e[0], c.far2[0], 1e-14);
    EXPECT_NEAR(e[1], c.far2[1], 1e-14);
    free_plane(&pl);
    free_face(&f);
  }
}

TEST_F(BlockFaces, ParallelEdgeVectorsAreADegeneratePlane) {
  testlog::captured_log log;
  // V is nearly parallel to U: the cross product is (0, 0, 1e-4), short enough for the maker to
  // refuse the plane and log the vectors.
  const double O[3] = {0, 0, 0}, U[3] = {1, 0, 0}, V[3] = {1, 1e-4, 0};
  const int edges[4] = {1, 2, 3, 4};
  gco::plane* pl = nullptr;
  gco::face* f = nullptr;
  EXPECT_EQ(create_block_face(O, U, V, 1.0, 1.0, 1, 2, edges, 1, &pl, &f), -1);
  // Both outputs stay null after a refusal, so there is nothing for the caller to free.
  EXPECT_EQ(pl, nullptr);
  EXPECT_EQ(f, nullptr);
  const std::string t = log.text();
  EXPECT_NE(t.find("  Degenerate plane defined\n"), std::string::npos) << t;
  EXPECT_NE(t.find("  uvec  1.000000 0.000000 0.000000\n"), std::string::npos) << t;
  EXPECT_NE(t.find("  vvec  1.000000 0.000100 0.000000\n"), std::string::npos) << t;
  EXPECT_NE(t.find("  norm  0.000000 0.000000 0.000100\n"), std::string::npos) << t;
}

// --- pyramid ---

int add_slot(gco_block* b, int type, void* record) { return facefix::add_entity(b, type, 'g', record); }

gco::string* segment_string(std::initializer_list<double> xyz) {
  std::vector<double> p(xyz);
  // The coordinates sit in a local vector that is gone on return, so the string must hold its own.
  return create_string({{301, static_cast<int32_t>(p.size() / 3), p.data()}, {304, 0, nullptr}});
}

// A rational cubic from (2,0,0) over (2,2,0) to (0,2,0) round to (0,0,0) (origin (1,1,0)
// added), weights not all 1.
gco::pcurve* rational_cubic() {
  const double pts[20] = {1, -1, 0, 1,   2, 0, 0, 0.7,  1, 1.5, 0, 1.3,
                          -0.5, 1.2, 0, 0.8,  -1, -1, 0, 1};
  // Seven knots for five points of degree 3, that is points + degree - 1, so an end knot is
  // repeated three times, not four. The inner knot 0.4 gives the curve two spans of unequal
  // length.
  const double knots[7] = {0, 0, 0, 0.4, 1, 1, 1};
  const double origin[3] = {1, 1, 0};
  const double ext[2] = {0, 1};
  return create_pcurve(702, 3, 5, pts, knots, origin, 0, ext, 0, 1, 0, 0, 0);
}

struct pyramid_fixture {
  facefix::fixture_block fb;
  gco::pprmd pyr;
  // pyr.curve_ids points into this vector. Growing it may move its storage, so the pointer is set
  // after the last push_back; a copy of the fixture would still point into the original.
  std::vector<int32_t> ids;
  explicit pyramid_fixture(double apex_z) {
    gco_block* b = &fb.b;
    // Profile in z = 0: a rational cubic and a string of two segments.
    ids.push_back(add_slot(b, GCO_PCURVE, rational_cubic()));
    // The string runs from (0, 0, 0) to (2, 0, 0), where the cubic starts, and the cubic returns
    // to the origin, so the two curves close the profile.
    ids.push_back(add_slot(b, GCO_STRING, segment_string({0, 0, 0, 1, -0.5, 0, 2, 0, 0})));
    pyr.n_curves = static_cast<int32_t>(ids.size());
    pyr.curve_ids = ids.data();
    // A point followed by two direction vectors. Their cross product is +z, so the sign of apex_z
    // decides on which side of the base the apex lies.
    const double frame[9] = {0.5, 0.25, 0, 1, 0, 0, 0, 1, 0};
    for (int k = 0; k < 9; ++k) pyr.frame[k] = frame[k];
    pyr.apex[0] = 0.7;
    pyr.apex[1] = 0.6;
    pyr.apex[2] = apex_z;
  }
};

TEST_F(BlockFaces, PyramidBaseFaceSideSignAndUvImagesOfTheProfile) {
  // One apex above the base and one below it, to cover both side signs.
  for (double apex_z : {2.0, -3.0}) {
    SCOPED_TRACE(apex_z);
    pyramid_fixture fx(apex_z);
    const int edges[2] = {21, 22};
    int sign = 0;
    gco::plane* pl = nullptr;
    gco::face* f = nullptr;
    ASSERT_EQ(create_pyramid_base_face(&fx.pyr, &fx.fb.b, 5, 6, edges, &sign, &pl, &f), 0);
    const int want = apex_z < 0 ? -1 : 1;
    EXPECT_EQ(sign, want);
    // The base face looks away from the apex, so its direction is the opposite of the side sign.
    EXPECT_EQ(f->dirn, -want);
    EXPECT_EQ(f->nedges[0], 2);
    EXPECT_EQ(f->edgeptr[0], 21);
    EXPECT_EQ(f->edgeptr[1], 22);
    EXPECT_EQ(f->direction[0], 1);
    EXPECT_EQ(f->direction[1], 1);
    // Each uv curve mapped through the plane is the profile curve itself.
    auto* cubic = static_cast<gco::pcurve*>(fx.fb.b.slots[fx.ids[0]].record);
    for (int i = 0; i <= 10; ++i) {
      const double t = i / 10.0;
      double p3[3], uv[3], back[3];
      ASSERT_EQ(eval_pcurve_points(cubic, 1, &t, 0, p3), 0);
      // Evaluated at the same t as the 3D cubic, so the uv image must keep the parametrisation as
      // well as the shape.
      ASSERT_EQ(eval_pcurve_points(f->edgecurve[0], 1, &t, 0, uv), 0);
      EXPECT_EQ(uv[2], 0.0);
      ASSERT_EQ(eval_plane_points(pl, 1, uv, back), 0);
      expect_near3(back, p3, 1e-12, "cubic at " + std::to_string(t));
    }
    const gco::pcurve* su = f->edgecurve[1];
    EXPECT_EQ(su->degree, 1);
    EXPECT_EQ(su->npoints, 3);
    EXPECT_EQ(su->iges_type, 1);
    EXPECT_EQ(su->planar, 1);
    const double string_pts[9] = {0, 0, 0, 1, -0.5, 0, 2, 0, 0};
    for (int i = 0; i < 3; ++i) {
      // Knots 0, 1, 2: the string becomes a degree 1 curve with one unit of parameter for each
      // segment.
      EXPECT_EQ(su->knots[i], i);
      double back[3];
      // The control points are used directly, without adding the curve's origin, so by themselves
      // they must be the uv positions.
      ASSERT_EQ(eval_plane_points(pl, 1, su->points + 4 * i, back), 0);
      expect_near3(back, string_pts + 3 * i, 1e-14, "string point");
    }
    free_plane(&pl);
    free_face(&f);
  }
}

TEST_F(BlockFaces, PyramidSideFaceOverAStringIsABilinearPatchToTheApex) {
  pyramid_fixture fx(2.0);
  // The third edge id is 0 because the side v = 1 shrinks to the apex, where no real edge runs.
  // The face still gets a uv curve for it, which the loop below checks.
  const int edges[4] = {21, 31, 0, 32};
  gco::psurface* ps = nullptr;
  gco::face* f = nullptr;
  ASSERT_EQ(create_pyramid_side_face(&fx.pyr, &fx.fb.b.slots[fx.ids[1]], 5, 6, edges, -1, &ps, &f), 0);
  EXPECT_EQ(ps->kind, 'n');
  EXPECT_EQ(ps->degree_u, 1);
  EXPECT_EQ(ps->degree_v, 1);
  EXPECT_EQ(ps->ncols, 2);
  EXPECT_EQ(ps->nrows, 2);
  EXPECT_EQ(ps->rational, 0);
  // Two control points at the apex; the surface spans the first segment and the apex.
  for (int c = 0; c < 2; ++c) {
    double p[3];
    // Row 1 is the row at v = 1. Its points are relative to the surface's origin and four doubles
    // apart, so the origin is added before comparing with the apex.
    vec_add(ps->rows[1] + 4 * c, ps->origin, p);
    expect_near3(p, fx.pyr.apex, 1e-14, "apex row");
  }
  const double uv[8] = {0, 0, 1, 0, 0.5, 1, 0.25, 0.5};
  double xyz[12];
  ASSERT_EQ(eval_psurface_points(ps, 4, uv, xyz), 0);
  const double s0[3] = {0, 0, 0}, s1[3] = {1, -0.5, 0};
  expect_near3(xyz, s0, 1e-14, "(0,0)");
  expect_near3(xyz + 3, s1, 1e-14, "(1,0)");
  expect_near3(xyz + 6, fx.pyr.apex, 1e-14, "(0.5,1)");
  double mid[3];
  // At u = 0.25 the base point is (0.25, -0.125, 0), and v = 0.5 is halfway from there to the apex
  // (0.7, 0.6, 2), which gives (0.475, 0.2375, 1).
  for (int k = 0; k < 3; ++k) mid[k] = 0.5 * (0.75 * s0[k] + 0.25 * s1[k]) + 0.5 * fx.pyr.apex[k];
  expect_near3(xyz + 9, mid, 1e-14, "(0.25,0.5)");
  EXPECT_EQ(f->dirn, -1);
  const int dirs[4] = {1, 1, 1, -1};
  // The uv loop goes once round the unit square: along the base, up to the apex, along the
  // collapsed side and back down.
  const double box_corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(f->edgeptr[i], edges[i]);
    EXPECT_EQ(f->direction[i], dirs[i]);
    double s[2], e[2];
    uv_ends(f->edgecurve[i], s, e);
    EXPECT_EQ(s[0], box_corners[i][0]);
    EXPECT_EQ(s[1], box_corners[i][1]);
    EXPECT_EQ(e[0], box_corners[(i + 1) % 4][0]);
    EXPECT_EQ(e[1], box_corners[(i + 1) % 4][1]);
  }
  free_psurface(&ps);
  free_face(&f);
}

TEST_F(BlockFaces, PyramidSideFaceOverARationalCubicKeepsItsKnotsAndWeights) {
  pyramid_fixture fx(2.0);
  auto* cubic = static_cast<gco::pcurve*>(fx.fb.b.slots[fx.ids[0]].record);
  const int edges[4] = {21, 31, 0, 32};
  gco::psurface* ps = nullptr;
  gco::face* f = nullptr;
  ASSERT_EQ(create_pyramid_side_face(&fx.pyr, &fx.fb.b.slots[fx.ids[0]], 5, 6, edges, 1, &ps, &f), 0);
  EXPECT_EQ(ps->degree_u, 3);
  EXPECT_EQ(ps->degree_v, 1);
  EXPECT_EQ(ps->ncols, 5);
  EXPECT_EQ(ps->rational, 1);
  // Compared exactly, because the knots are to be taken over unchanged, not recomputed.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(ps->uknots[i], cubic->knots[i]);
  for (int c = 0; c < 5; ++c) {
    EXPECT_EQ(ps->rows[0][4 * c + 3], cubic->points[4 * c + 3]);
    // The apex row has weight 1 throughout, while the base row keeps the cubic's weights. All
    // points of the apex row coincide, so v = 1 gives the apex whatever u is.
    EXPECT_EQ(ps->rows[1][4 * c + 3], 1.0);
  }
  // Row v = 0 is the cubic; every u line runs straight to the apex.
  for (int i = 0; i <= 8; ++i) {
    const double u = i / 8.0;
    double c3[3], s[9];
    ASSERT_EQ(eval_pcurve_points(cubic, 1, &u, 0, c3), 0);
    // Base, an inner point and the apex on the same u line. Unequal weights in the two rows shift
    // how fast v moves along the line but keep it straight, so the inner point is tested for
    // collinearity and not for a fixed fraction.
    const double uv[6] = {u, 0.0, u, 0.4, u, 1.0};
    ASSERT_EQ(eval_psurface_points(ps, 3, uv, s), 0);
    expect_near3(s, c3, 1e-12, "v = 0");
    expect_near3(s + 6, fx.pyr.apex, 1e-12, "v = 1");
    double a[3], b[3], x[3];
    vec_sub(s + 3, c3, a);
    vec_sub(fx.pyr.apex, c3, b);
    vec_cross(a, b, x);
    // The cross product of the two vectors from the base point vanishes when the inner point lies
    // on the line to the apex.
    EXPECT_NEAR(vec_norm(x), 0.0, 1e-12) << "u line through the apex at " << u;
  }
  free_psurface(&ps);
  free_face(&f);
}

TEST_F(BlockFaces, UnsupportedPyramidCurveMakesNothing) {
  testlog::captured_log log;
  pyramid_fixture fx(2.0);
  const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  // A plane record takes the place of the string as the second profile curve. The cubic before it
  // is still supported, so the base maker meets the bad entry after a good one and must still hand
  // out nothing.
  fx.ids[1] = add_slot(&fx.fb.b, GCO_PLANE, create_plane(2500, 0, 0, 1, 0, org, u, v));
  fx.pyr.curve_ids = fx.ids.data();
  const int edges[4] = {21, 31, 0, 32};
  gco::psurface* ps = nullptr;
  gco::face* f = nullptr;
  EXPECT_EQ(create_pyramid_side_face(&fx.pyr, &fx.fb.b.slots[fx.ids[1]], 5, 6, edges, 1, &ps, &f), -1);
  EXPECT_EQ(ps, nullptr);
  EXPECT_EQ(f, nullptr);
  // The maker's signs are 1 and -1, so a 7 left in place proves that the variable was not written.
  int sign = 7;
  gco::plane* pl = nullptr;
  EXPECT_EQ(create_pyramid_base_face(&fx.pyr, &fx.fb.b, 5, 6, edges, &sign, &pl, &f), -1);
  EXPECT_EQ(sign, 7);
  EXPECT_EQ(pl, nullptr);
  EXPECT_EQ(f, nullptr);
  const std::string t = log.text();
  size_t n = 0;
  // Counts the message across the whole log by searching on from one past the last hit. Two are
  // expected, one from the side maker and one from the base maker.
  for (size_t p = t.find("Unsupported curve type 22 for pyramid\n"); p != std::string::npos;
       p = t.find("Unsupported curve type 22 for pyramid\n", p + 1))
    ++n;
  EXPECT_EQ(n, 2u) << t;
}

}  // namespace
