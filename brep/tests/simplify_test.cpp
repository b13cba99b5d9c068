// The SIMP pass: an exact rational half cylinder carrying two faces becomes one cylinder of
// its radius and axis (converted once, both faces' uv curves rebuilt on it, their sides
// kept); an oblique extrusion becomes a tabulated cylinder in face mode 2 only, swept by
// rows or by columns; straight and circular pcurve edges become strings and arcs; the
// "SIMP :" lines and the count; the entity report reaching the pass through its hook.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/check/check_values.h"
#include "brep/check/simplify.h"
#include "brep/faces/face_boundary.h"
#include "brep/layer_services.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/check_services.h"
#include "gco/entity_header.h"
#include "gco/entity_report.h"
#include "gco/records/conic.h"
#include "gco/records/cylinder.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_projection.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"
#include "support/occt_brep.h"
#include "support/simp_fixtures.h"

namespace {

// brep_options, the run state and the check services outlive a single test, so they are reset
// around each one. A mode or flag left set by one test would otherwise decide what the next one
// converts or prints.
class Simplify : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
  // Taking the services out again matters for the entity report test, which installs them. Tests
  // that run after it in the same process then start without that hook.
  void TearDown() override {
    reset_options();
    install_check_services(nullptr);
  }
};

// c must not overlap a or b, since its components are written while the inputs are still being
// read.
void cross(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}
double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Points of the surface on an 7 x 7 grid of its parameter box (psurface knots 0..umax).
std::vector<double> grid_points(gco_block* b, int sid, double umax, double vmax) {
  // Flat x, y, z triples, 49 points and so 147 doubles, the layout largest_gap steps through. Both
  // ends of each range are sampled, so the boundary of the parameter box is covered too.
  std::vector<double> pts;
  for (int i = 0; i <= 6; ++i)
    for (int j = 0; j <= 6; ++j) {
      const double uv[2] = {umax * i / 6.0, vmax * j / 6.0};
      double p[3];
      // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
      // be used in a function that returns one.
      EXPECT_EQ(eval_surface_points(b, sid, 1, uv, p), 0);
      pts.insert(pts.end(), p, p + 3);
    }
  return pts;
}

// Largest distance of the points from the surface now in slot sid.
double largest_gap(gco_block* b, int sid, const std::vector<double>& pts) {
  // The measure runs one way, from the stored points to the surface. It shows that the old shape
  // lies on the new surface and says nothing of how far the new one extends. An empty list gives
  // 0.
  double worst = 0.0;
  for (size_t k = 0; k < pts.size(); k += 3) {
    double res[9], uv[2] = {0, 0};
    EXPECT_EQ(project_point_to_surface(&pts[k], b, sid, 1e-10, 0, 1, res, uv), 0);
    // The first three values of res are the foot point on the surface; face_normal uses the
    // remaining six.
    double d[3] = {res[0] - pts[k], res[1] - pts[k + 1], res[2] - pts[k + 2]};
    worst = std::max(worst, std::sqrt(dot(d, d)));
  }
  return worst;
}

// The face's side in space at p: dirn times the surface normal there.
void face_normal(gco_block* b, int fid, const double* p, double* n) {
  auto* f = static_cast<gco::face*>(b->slots[fid].record);
  double res[9], uv[2] = {0, 0};
  ASSERT_EQ(project_point_to_surface(p, b, f->surfid, 1e-10, 0, 1, res, uv), 0);
  // Entries 3 to 5 and 6 to 8 of res are the two tangent vectors at the foot point. Their cross
  // product is the surface normal, and its sign depends on the parametrisation, which a conversion
  // may change.
  cross(res + 3, res + 6, n);
  // Putting dirn into the divisor both normalises and orients: with dirn -1 a vector of length 5
  // is divided by -5. This equals multiplying by dirn only because dirn is 1 or -1.
  const double l = std::sqrt(dot(n, n)) * f->dirn;
  for (int i = 0; i < 3; ++i) n[i] /= l;
}

// Every uv curve of the face, taken onto its surface, runs along its edge's 3D curve.
void expect_uv_curves_on_edges(gco_block* b, int fid, double tol) {
  auto* f = static_cast<gco::face*>(b->slots[fid].record);
  ASSERT_NE(f->edgecurve, nullptr);
  for (int u = 0; u < face_edge_use_count(f); ++u) {
    SCOPED_TRACE("use " + std::to_string(u));
    ASSERT_NE(f->edgecurve[u], nullptr);
    auto* e = static_cast<gco::edge*>(b->slots[f->edgeptr[u]].record);
    // The slot's header type tells the projection how to read the record, so the same check works
    // whether the edge curve is still a pcurve or has become something else.
    gco_slot& cs = b->slots[e->curvid];
    // Eleven samples including both ends, which takes the uv curve to be parametrised over 0 to 1.
    for (int k = 0; k <= 10; ++k) {
      const double t = k / 10.0;
      double uvw[3];
      ASSERT_EQ(eval_pcurve_points(f->edgecurve[u], 1, &t, 1, uvw), 0);
      double p[3], foot[3], param = 0, dist = 0;
      ASSERT_EQ(eval_surface_points(b, f->surfid, 1, uvw, p), 0);
      ASSERT_EQ(project_point_curve_data(cs.record, cs.header->type, p, 1e-10, foot, &param, &dist), 0);
      // Only the distance counts. The uv curve and the edge curve may run at different speeds, so
      // param is not compared with t.
      EXPECT_LT(dist, tol) << "t " << t;
    }
  }
}

TEST_F(Simplify, RationalCylinderPsurfaceBecomesOneCylinderForBothFaces) {
  testlog::captured_log log;
  facefix::fixture_block fb;
  const double R = 3.0, H = 2.0, c[3] = {1.0, -2.0, 0.5};
  const simpfix::made fx = simpfix::add_psurface_half_cylinder(&fb.b, R, H, c);
  // The uv curves have to exist before the pass runs, so that it has something to rebuild when the
  // surface's parametrisation changes.
  for (int f : fx.faces) ASSERT_EQ(generate_face_edge_data_unit(&fb.b, f), 0);
  // Sampled now because the pass replaces the record in this same slot. The old surface runs over
  // 0..2 in u and 0..1 in v.
  const std::vector<double> before = grid_points(&fb.b, fx.surface, 2.0, 1.0);
  // A point inside each face, and the face's side there (outward).
  const double s = std::sqrt(0.5);
  // These lie at 45 and 135 degrees round the axis, halfway up. The first is about (3.121, 0.121,
  // 1.5), at distance 3 from the axis through (1, -2).
  const double inside[2][3] = {{c[0] + R * s, c[1] + R * s, c[2] + H / 2},
                               {c[0] - R * s, c[1] + R * s, c[2] + H / 2}};
  double side[2][3];
  for (int k = 0; k < 2; ++k) face_normal(&fb.b, fx.faces[k], inside[k], side[k]);

  brep_options.simplify_faces_mode = 1;
  brep_options.simplify_diags = 1;
  // The result counts converted entities, not faces: two faces share one surface, so it is 1.
  EXPECT_EQ(simplify_solid_geometry(&fb.b, 1e-4, 1e-5), 1);
  // ASSERT, since the cast on the next line is valid only if the slot now holds a cylinder.
  ASSERT_EQ(fb.b.slots[fx.surface].header->type, GCO_CYLINDER);
  auto* cyl = static_cast<gco::cylinder*>(fb.b.slots[fx.surface].record);
  EXPECT_NEAR(cyl->radius, R, 1e-9);
  // The axis may point up or down, so its sign is dropped. For the same reason the axis point is
  // compared in x and y only: any height on the axis describes the same cylinder.
  EXPECT_NEAR(std::fabs(cyl->axis[2]), 1.0, 1e-12);
  EXPECT_NEAR(std::hypot(cyl->point[0] - c[0], cyl->point[1] - c[1]), 0.0, 1e-9);
  EXPECT_LT(largest_gap(&fb.b, fx.surface, before), 1e-9);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    double n[3];
    face_normal(&fb.b, fx.faces[k], inside[k], n);
    // Both vectors have unit length, so the product is the cosine of the angle between them. A
    // flipped face would give about -1.
    EXPECT_GT(dot(n, side[k]), 0.999);  // the face keeps its side
    expect_uv_curves_on_edges(&fb.b, fx.faces[k], 1e-6);
  }
  // Open CASCADE takes the simplified sheet as valid, its uv curves on its edges.
  TopoDS_Shape shape;
  std::string why;
  ASSERT_EQ(occtbrep::to_occt_shape(&fb.b, fx.solid, 1e-7, &shape, &why), 0) << why;
  EXPECT_TRUE(occtbrep::occt_valid(shape));
  EXPECT_LT(occtbrep::occt_max_edge_tolerance(shape), 1e-5);
  const std::string text = log.text();
  const std::string line =
      "SIMP : Psurf entity " + std::to_string(fx.surface) + " changed to surface type Cylinder\n";
  const size_t at = text.find(line);
  ASSERT_NE(at, std::string::npos) << text;
  // A second search starting just past the first hit proves the message was not repeated for the
  // second face.
  EXPECT_EQ(text.find(line, at + 1), std::string::npos);  // converted once
  for (const char* l : {"SIMP : Summary :-\n", "SIMP : 1 Psurfs out of 1 simplified ....\n",
                        "SIMP : .... to 0 Srevs, 1 Cylinders, 0 Cones, 0 Spheres and 0 Tori\n",
                        "SIMP : 1 Entities successfully simplified \n"})
    EXPECT_NE(text.find(l), std::string::npos) << l;
}

TEST_F(Simplify, FaceModesThreeAndZeroStopShortOfTheCylinder) {
  const double R = 3.0, H = 2.0, c[3] = {0, 0, 0};
  struct mode_case {
    // Mode 3 stops at the surface of revolution and counts it as one; mode 0 leaves the psurface
    // alone and counts nothing.
    int mode, type, result;
  } cases[] = {{3, GCO_SREVOLUTION, 1}, {0, GCO_PSURFACE, 0}};
  for (const mode_case& m : cases) {
    SCOPED_TRACE(m.mode);
    // A fresh log and block for each mode, so the message looked for below can only come from this
    // case.
    testlog::captured_log log;
    facefix::fixture_block fb;
    const simpfix::made fx = simpfix::add_psurface_half_cylinder(&fb.b, R, H, c);
    const std::vector<double> before = grid_points(&fb.b, fx.surface, 2.0, 1.0);
    brep_options.simplify_faces_mode = m.mode;
    brep_options.simplify_diags = 1;
    EXPECT_EQ(simplify_solid_geometry(&fb.b, 1e-4, 1e-5), m.result);
    EXPECT_EQ(fb.b.slots[fx.surface].header->type, m.type);
    EXPECT_LT(largest_gap(&fb.b, fx.surface, before), 1e-8);
    // Comparing two booleans checks both directions: the message must appear when the type changed
    // and must be absent when it did not.
    const bool srev = m.type == GCO_SREVOLUTION;
    EXPECT_EQ(log.text().find("SIMP : Psurf entity " + std::to_string(fx.surface) +
                              " changed to srev\n") != std::string::npos,
              srev);
  }
}

TEST_F(Simplify, SurfaceOfRevolutionGoesOnToTheCylinderInModeOne) {
  facefix::fixture_block fb;
  const double R = 3.0, H = 2.0, c[3] = {1.0, 2.0, -1.0};
  const simpfix::made fx = simpfix::add_psurface_half_cylinder(&fb.b, R, H, c);
  for (int f : fx.faces) ASSERT_EQ(generate_face_edge_data_unit(&fb.b, f), 0);
  const std::vector<double> before = grid_points(&fb.b, fx.surface, 2.0, 1.0);
  // The point (1, 5, -1/3) lies at 90 degrees, where the two faces meet, so one point serves for
  // the side of both.
  const double inside[3] = {c[0], c[1] + R, c[2] + H / 3};  // on the shared line
  double side[2][3];
  for (int k = 0; k < 2; ++k) face_normal(&fb.b, fx.faces[k], inside, side[k]);
  brep_options.simplify_diags = 1;
  // The first pass only prepares the input: it leaves a surface of revolution in the slot for the
  // second pass to take up.
  brep_options.simplify_faces_mode = 3;
  ASSERT_EQ(simplify_solid_geometry(&fb.b, 1e-4, 1e-5), 1);
  ASSERT_EQ(fb.b.slots[fx.surface].header->type, GCO_SREVOLUTION);
  // Capturing begins after the first pass, so the text holds the second pass alone. That is why
  // finding no psurface summary below is meaningful.
  testlog::captured_log log;
  brep_options.simplify_faces_mode = 1;
  EXPECT_EQ(simplify_solid_geometry(&fb.b, 1e-4, 1e-5), 1);
  ASSERT_EQ(fb.b.slots[fx.surface].header->type, GCO_CYLINDER);
  EXPECT_NEAR(static_cast<gco::cylinder*>(fb.b.slots[fx.surface].record)->radius, R, 1e-9);
  // Measured against points of the original psurface, so the check spans both conversions
  // together.
  EXPECT_LT(largest_gap(&fb.b, fx.surface, before), 1e-8);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    double n[3];
    face_normal(&fb.b, fx.faces[k], inside, n);
    EXPECT_GT(dot(n, side[k]), 0.999);
    expect_uv_curves_on_edges(&fb.b, fx.faces[k], 1e-6);
  }
  const std::string text = log.text();
  for (const std::string& l :
       {"SIMP : Srev entity " + std::to_string(fx.surface) + " changed to surface type Cylinder\n",
        std::string("SIMP : 1 Srevs out of 1 simplified to ....\n"),
        std::string("SIMP : .... to 1 Cylinders, 0 Cones, 0 Spheres and 0 Tori\n")})
    EXPECT_NE(text.find(l), std::string::npos) << l << text;
  EXPECT_EQ(text.find("Psurfs out of"), std::string::npos);
}

TEST_F(Simplify, ObliqueExtrusionBecomesATabulatedCylinderInModeTwo) {
  const double R = 2.0, sweep[3] = {0.5, 0.3, 2.0};
  // Length of the sweep, sqrt(0.25 + 0.09 + 4), about 2.083. The tabulated cylinder's second
  // parameter is expected to run from 0 to this length rather than to 1.
  const double h = std::sqrt(dot(sweep, sweep));
  for (bool rows : {true, false}) {
    SCOPED_TRACE(rows ? "swept by rows" : "swept by columns");
    testlog::captured_log log;
    facefix::fixture_block fb;
    const simpfix::made fx = simpfix::add_oblique_extrusion(&fb.b, R, sweep, rows);
    ASSERT_EQ(generate_face_edge_data_unit(&fb.b, fx.faces[0]), 0);
    const std::vector<double> before = grid_points(&fb.b, fx.surface, 1.0, 1.0);
    // Middle of the face: the 45 degree point of the quarter circle moved by half the sweep, about
    // (1.664, 1.564, 1).
    const double mid[3] = {R * std::sqrt(0.5) + 0.5 * sweep[0], R * std::sqrt(0.5) + 0.5 * sweep[1],
                           0.5 * sweep[2]};
    double side[3];
    face_normal(&fb.b, fx.faces[0], mid, side);

    // Modes 1 and 3 leave it: it is no surface of revolution.
    brep_options.simplify_diags = 1;
    // Both modes run on the same block, and the mode 2 run below starts from what they leave, so
    // the type is checked after each.
    for (int mode : {1, 3}) {
      brep_options.simplify_faces_mode = mode;
      EXPECT_EQ(simplify_solid_geometry(&fb.b, 1e-4, 1e-5), 0);
      EXPECT_EQ(fb.b.slots[fx.surface].header->type, GCO_PSURFACE);
    }
    brep_options.simplify_faces_mode = 2;
    EXPECT_EQ(simplify_solid_geometry(&fb.b, 1e-4, 1e-5), 1);
    ASSERT_EQ(fb.b.slots[fx.surface].header->type, GCO_TCYLINDER);
    auto* tc = static_cast<gco::tcylinder*>(fb.b.slots[fx.surface].record);
    EXPECT_EQ(tc->low_bound, 0.0);
    EXPECT_NEAR(tc->high_bound, h, 1e-12);
    ASSERT_EQ(tc->directrix->curve_type, GCO_STRING);
    // Two points stored end to end: the origin, then the sweep vector. The directrix therefore
    // gives direction and length, while the position comes from the conic.
    const double* d = static_cast<gco::string*>(tc->directrix->curve)->sections[0].points;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(d[i], 0.0);
      EXPECT_NEAR(d[3 + i], sweep[i], 1e-12);
    }
    ASSERT_EQ(tc->curve->curve_type, GCO_CONIC);
    EXPECT_NEAR(static_cast<gco::conic*>(tc->curve->curve)->hmajor, R, 1e-9);
    // Both ways round the points agree: the old net's on the tabulated cylinder, and the
    // tabulated cylinder's, taken back along the sweep, on the quarter circle.
    EXPECT_LT(largest_gap(&fb.b, fx.surface, before), 1e-8);
    for (int i = 0; i <= 4; ++i)
      for (int j = 0; j <= 4; ++j) {
        auto* g = static_cast<gco::conic*>(tc->curve->curve);
        // The first parameter is the conic's own angle, the second a distance along the sweep.
        const double uv[2] = {g->start_angle + (g->end_angle - g->start_angle) * i / 4.0, h * j / 4.0};
        double p[3];
        ASSERT_EQ(eval_surface_points(&fb.b, fx.surface, 1, uv, p), 0);
        double q[3];
        // uv[1] / h is the fraction of the sweep travelled. At j = 2 it is one half, so (0.25,
        // 0.15, 1) is taken off and the point should fall back to z = 0 on the circle.
        for (int k = 0; k < 3; ++k) q[k] = p[k] - uv[1] / h * sweep[k];
        EXPECT_NEAR(q[2], 0.0, 1e-9);
        EXPECT_NEAR(std::hypot(q[0], q[1]), R, 1e-9);
        // Together with the y check this keeps the arc to the first quadrant. The small slack is
        // for the arc's ends, which lie on the axes.
        EXPECT_GT(q[0], -1e-9);
        EXPECT_GT(q[1], -1e-9);
      }
    double n[3];
    face_normal(&fb.b, fx.faces[0], mid, n);
    EXPECT_GT(dot(n, side), 0.999);
    expect_uv_curves_on_edges(&fb.b, fx.faces[0], 1e-6);
    EXPECT_NE(log.text().find("SIMP : Psurf entity " + std::to_string(fx.surface) +
                              " changed to surface type Tcyl\n"),
              std::string::npos);
    EXPECT_NE(log.text().find("SIMP : .... to 0 Srevs, 1 Tcyls and 0 Planes\n"), std::string::npos);
  }
}

TEST_F(Simplify, FlatExtrusionBecomesAPlaneInModeTwo) {
  testlog::captured_log log;
  facefix::fixture_block fb;
  const double a[3] = {0, 0, 0}, b[3] = {2, 1, 0}, sweep[3] = {0.5, 0.3, 2.0};
  const simpfix::made fx = simpfix::add_flat_extrusion(&fb.b, a, b, sweep);
  ASSERT_EQ(generate_face_edge_data_unit(&fb.b, fx.faces[0]), 0);
  const std::vector<double> before = grid_points(&fb.b, fx.surface, 1.0, 1.0);
  // Midpoint of a and b, (1, 0.5, 0), moved by half the sweep: (1.25, 0.65, 1).
  const double mid[3] = {1.0 + 0.5 * sweep[0], 0.5 + 0.5 * sweep[1], 0.5 * sweep[2]};
  double side[3];
  face_normal(&fb.b, fx.faces[0], mid, side);
  brep_options.simplify_faces_mode = 2;
  brep_options.simplify_diags = 1;
  // Same mode as for the oblique extrusion, but a straight profile swept along a line is flat, so
  // it must be counted under Planes and not under Tcyls.
  EXPECT_EQ(simplify_solid_geometry(&fb.b, 1e-4, 1e-5), 1);
  ASSERT_EQ(fb.b.slots[fx.surface].header->type, GCO_PLANE);
  EXPECT_LT(largest_gap(&fb.b, fx.surface, before), 1e-9);
  double n[3];
  face_normal(&fb.b, fx.faces[0], mid, n);
  EXPECT_GT(dot(n, side), 0.999);
  expect_uv_curves_on_edges(&fb.b, fx.faces[0], 1e-6);
  EXPECT_NE(log.text().find("SIMP : Psurf entity " + std::to_string(fx.surface) +
                            " changed to surface type plane\n"),
            std::string::npos)
      << log.text();
  EXPECT_NE(log.text().find("SIMP : .... to 0 Srevs, 0 Tcyls and 1 Planes\n"), std::string::npos);
}

TEST_F(Simplify, TabulatedCylinderTestRefusesWhatIsNoSweep) {
  facefix::fixture_block fb;
  const double sweep[3] = {0.5, 0.3, 2.0};
  const simpfix::made fx = simpfix::add_oblique_extrusion(&fb.b, 2.0, sweep, true);
  auto* ps = static_cast<gco::psurface*>(fb.b.slots[fx.surface].record);
  gco::tcylinder* tc = nullptr;
  // The untouched net has to be accepted first; otherwise the refusals below would not show that
  // the changes caused them.
  ASSERT_EQ(simplify_psurface_to_tcyl(ps, &tc, 1e-4), 0);
  // The caller owns the tabulated cylinder it gets back and releases it here, before tc is used
  // again.
  free_tcylinder(&tc);
  struct bend_case {
    const char* what;
    int point;  // index into the net (x of point k of row 1 at 4 k + 12)
    double by;
    double weight;
  } cases[] = {{"a point of the far row moved", 13, 1e-3, 1.0},
               {"a far-row weight changed", 16, 0.0, 1.2}};
  // A point takes four doubles, x, y, z and weight, and a row three points, so row 1 starts at 12.
  // Index 13 is the y of its first point, 16 the x of its second and 19 that second point's
  // weight.
  for (const bend_case& c : cases) {
    SCOPED_TRACE(c.what);
    double* net = ps->rows[0];
    const double keep = net[c.point], keep_w = net[19];
    // Each case changes one thing: the first moves y by 1e-3, ten times the tolerance passed in,
    // with weight factor 1; the second adds 0 and scales the weight by 1.2.
    net[c.point] += c.by;
    net[19] *= c.weight;
    EXPECT_EQ(simplify_psurface_to_tcyl(ps, &tc, 1e-4), -1);
    EXPECT_EQ(tc, nullptr);
    // net points into the live psurface, so the saved values are written back exactly. Adding and
    // subtracting could leave a rounding residue for the next case.
    net[c.point] = keep;
    net[19] = keep_w;
  }
}

TEST_F(Simplify, PcurveEdgesBecomeStringsAndArcs) {
  // With diagnostics off the conversions and the count must stay the same; only the "SIMP :" lines
  // disappear.
  for (int diags : {1, 0}) {
    SCOPED_TRACE(diags);
    testlog::captured_log log;
    facefix::fixture_block fb;
    // A solid that cannot be measured first (its face names no surface): reported, left,
    // and the pass goes on to the next.
    const simpfix::made broken = simpfix::add_pcurve_sector(&fb.b, 4.0);
    // The slot named here holds an edge, so looking up the face's surface finds no surface record.
    static_cast<gco::face*>(fb.b.slots[broken.faces[0]].record)->surfid = broken.edges[0];
    const simpfix::made fx = simpfix::add_pcurve_sector(&fb.b, 4.0);
    brep_options.simplify_edges = 1;
    brep_options.simplify_diags = diags;
    // Three curves from the second solid alone. The broken solid adds nothing to the count, and
    // its curves are checked below to be pcurves still.
    EXPECT_EQ(simplify_solid_geometry(&fb.b, -1.0, 1e-5), 3);
    EXPECT_EQ(fb.b.slots[fx.curves[0]].header->type, GCO_STRING);
    EXPECT_EQ(fb.b.slots[fx.curves[1]].header->type, GCO_CONIC);
    EXPECT_EQ(fb.b.slots[fx.curves[2]].header->type, GCO_STRING);
    EXPECT_EQ(fb.b.slots[fx.surface].header->type, GCO_PLANE);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(fb.b.slots[broken.curves[k]].header->type, GCO_PCURVE);
    const std::string text = log.text();
    // Looked for before the diagnostics branch: the error is reported whether or not diagnostics
    // are on.
    EXPECT_NE(text.find("Error in analysis for solid id " + std::to_string(broken.solid) + "\n"),
              std::string::npos);
    if (!diags) {
      EXPECT_EQ(text.find("SIMP :"), std::string::npos) << text;
      continue;
    }
    for (const std::string& l :
         {"SIMP : Pcurve entity " + std::to_string(fx.curves[0]) + " changed to string\n",
          "SIMP : Pcurve entity " + std::to_string(fx.curves[1]) + " changed to arc\n",
          std::string("SIMP : 3 Pcurves out of 3 simplified ....\n"),
          std::string("SIMP : .... to 2 Lines and 1 Arcs\n"),
          std::string("SIMP : 3 Entities successfully simplified \n")})
      EXPECT_NE(text.find(l), std::string::npos) << l << text;
    // The sector lies on a plane, so no psurface was examined and that summary must not be
    // printed.
    EXPECT_EQ(text.find("Psurfs out of"), std::string::npos);
  }
}

TEST_F(Simplify, EntityReportRunsThePassThroughItsHook) {
  // Without this the report has no route to the pass, which this test never calls directly.
  install_layer_services();
  testlog::captured_log log;
  facefix::fixture_block fb;
  const double c[3] = {0, 0, 0};
  const simpfix::made fx = simpfix::add_psurface_half_cylinder(&fb.b, 3.0, 2.0, c);
  brep_options.simplify_faces_mode = 1;
  brep_options.simplify_diags = 1;
  // The report writes to the screen as well as to the log, and log capture does not stand in for
  // stdout. The heading is therefore checked in both.
  testing::internal::CaptureStdout();
  list_gco_entities(&fb.b);
  const std::string screen = testing::internal::GetCapturedStdout();
  EXPECT_EQ(fb.b.slots[fx.surface].header->type, GCO_CYLINDER);
  EXPECT_NE(screen.find("  Following simplification:-\n"), std::string::npos);
  const std::string text = log.text();
  EXPECT_NE(text.find("Following simplification:-\n"), std::string::npos);
  EXPECT_NE(text.find("SIMP : 1 Entities successfully simplified \n"), std::string::npos) << text;
  // Running the pass from the report must leave the caller's option as it was set.
  EXPECT_EQ(brep_options.simplify_faces_mode, 1);
}

}  // namespace
