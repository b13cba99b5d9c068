// Meshes of stand-alone surfaces and face grids: a tabulated cylinder, cylinder and sphere
// surfaces of revolution, a cone as a ruled surface and a rational NURBS cylinder patch are
// meshed at the surface facet tolerance and checked against their closed forms (grid points
// on the surface, triangle centroids and edge midpoints within the tolerance, corner
// normals unit and normal to the surface); the 2 x 2 grid, the plane face's grid, the
// thinning of a 101 x 201 grid and the failures that leave an empty record.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "brep/facet/curve_sampling.h"
#include "brep/facet/facet_data.h"
#include "brep/facet/surface_mesh.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/records/tcylinder.h"
#include "support/log_capture.h"
#include "support/surface_fixtures.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
using surftest::surface_block;

class SurfaceMesh : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    brep_options.surface_facet_tol = 0.01;
  }
};

// Closed form of a surface: signed distance of p from it and its unit normal direction at
// the nearest point.
struct shape {
  std::function<double(const double*)> dist;
  std::function<void(const double*, double*)> normal;
};

shape cylinder_z(double r) {
  return {[r](const double* p) { return std::hypot(p[0], p[1]) - r; },
          [](const double* p, double* n) {
            const double l = std::hypot(p[0], p[1]);
            n[0] = p[0] / l;
            n[1] = p[1] / l;
            n[2] = 0.0;
          }};
}

shape sphere_origin(double r) {
  return {[r](const double* p) { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) - r; },
          [](const double* p, double* n) {
            const double l = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            for (int c = 0; c < 3; ++c) n[c] = p[c] / l;
          }};
}

// Cone about z through the circles (r1 at z = 0) and (r2 at z = h).
shape cone_z(double r1, double r2, double h) {
  const double len = std::hypot(r2 - r1, h);
  const double t[2] = {(r2 - r1) / len, h / len};  // along the ruling in (rho, z)
  return {[=](const double* p) {
            const double rho = std::hypot(p[0], p[1]);
            const double a = rho - r1, b = p[2];
            return a * t[1] - b * t[0];  // distance from the ruling line
          },
          [=](const double* p, double* n) {
            const double rho = std::hypot(p[0], p[1]);
            n[0] = t[1] * p[0] / rho;
            n[1] = t[1] * p[1] / rho;
            n[2] = -t[0];
          }};
}

// Torus about z through the origin: major radius R, minor radius r.
shape torus_z(double R, double r) {
  return {[=](const double* p) { return std::hypot(std::hypot(p[0], p[1]) - R, p[2]) - r; },
          [=](const double* p, double* n) {
            const double rho = std::hypot(p[0], p[1]);
            const double q[3] = {p[0] - R * p[0] / rho, p[1] - R * p[1] / rho, p[2]};
            const double l = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
            for (int c = 0; c < 3; ++c) n[c] = q[c] / l;
          }};
}

// Largest distance from the surface of the mesh's grid-line sides (ends sharing u or v) at
// their midpoints, and of every side's midpoint and every centroid.
void mesh_deviation(const face_facet_data& d, const shape& s, double* lines, double* all) {
  *lines = *all = 0.0;
  for (const facet& f : d.facets) {
    const int* id = &f.loops[1];
    double cen[3] = {0, 0, 0};
    for (int e = 0; e < 3; ++e) {
      const int a = id[e], b = id[(e + 1) % 3];
      double mid[3];
      for (int c = 0; c < 3; ++c) {
        mid[c] = 0.5 * (d.points[3 * a + c] + d.points[3 * b + c]);
        cen[c] += d.points[3 * a + c] / 3.0;
      }
      const double dev = std::fabs(s.dist(mid));
      if (d.uv[2 * a] == d.uv[2 * b] || d.uv[2 * a + 1] == d.uv[2 * b + 1])
        *lines = std::max(*lines, dev);
      *all = std::max(*all, dev);
    }
    *all = std::max(*all, std::fabs(s.dist(cen)));
  }
}

void check_mesh(const face_facet_data& d, const shape& s, double tol) {
  ASSERT_GT(d.nfacets, 0);
  ASSERT_EQ(static_cast<int>(d.facets.size()), d.nfacets);
  for (int i = 0; i < d.npts; ++i) ASSERT_NEAR(s.dist(&d.points[3 * i]), 0.0, 1e-9) << i;
  double worst = 0.0;
  for (int k = 0; k < d.nfacets; ++k) {
    const facet& f = d.facets[k];
    ASSERT_EQ(f.loops.size(), 4u);
    ASSERT_EQ(f.loops[0], 3);
    const double* P[3];
    for (int c = 0; c < 3; ++c) {
      ASSERT_GE(f.loops[c + 1], 0);
      ASSERT_LT(f.loops[c + 1], d.npts);
      P[c] = &d.points[3 * f.loops[c + 1]];
    }
    double cen[3];
    for (int c = 0; c < 3; ++c) cen[c] = (P[0][c] + P[1][c] + P[2][c]) / 3.0;
    worst = std::max(worst, std::fabs(s.dist(cen)));
    for (int e = 0; e < 3; ++e) {
      double mid[3];
      for (int c = 0; c < 3; ++c) mid[c] = 0.5 * (P[e][c] + P[(e + 1) % 3][c]);
      worst = std::max(worst, std::fabs(s.dist(mid)));
    }
    ASSERT_EQ(f.vertex_normals.size(), 9u);
    for (int c = 0; c < 3; ++c) {
      const double* n = &f.vertex_normals[3 * c];
      EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0, 1e-9);
      double ref[3];
      s.normal(P[c], ref);
      // On the axis (a pole) the derivatives give no normal: the corner takes a facet's
      // normal there, which is near the surface's.
      const bool pole = std::hypot(P[c][0], P[c][1]) < 1e-9;
      const double dot = std::fabs(n[0] * ref[0] + n[1] * ref[1] + n[2] * ref[2]);
      EXPECT_NEAR(dot, 1.0, pole ? 0.02 : 1e-7);
    }
  }
  EXPECT_LE(worst, tol) << "largest deviation of a centroid or edge midpoint";
}

TEST_F(SurfaceMesh, ClosedFormSurfacesWithinTheTolerance) {
  const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0}, Z[3] = {0, 0, 1};
  const double Z10[3] = {0, 0, 10};
  struct mesh_case {
    const char* what;
    std::function<int(surface_block&)> make;
    shape s;
  };
  const mesh_case cases[] = {
      {"tabulated cylinder: a circle swept along z",
       [&](surface_block& sb) {
         return surftest::add_tcylinder(sb, 0.0, 1.0, O, Z10,
                                        surftest::gen(GCO_CONIC, surftest::arc(O, 5, X, Y, 0, 2 * kPi)));
       },
       cylinder_z(5)},
      {"srev cylinder: a line parallel to the axis",
       [&](surface_block& sb) {
         const double a[3] = {5, 0, 0}, b[3] = {5, 0, 10};
         return surftest::add_srevolution(sb, 0.0, 2 * kPi, O, Z,
                                          surftest::gen(GCO_STRING, surftest::line(a, b)));
       },
       cylinder_z(5)},
      {"srev sphere: a half circle about z",
       [&](surface_block& sb) {
         return surftest::add_srevolution(
             sb, 0.0, 2 * kPi, O, Z, surftest::gen(GCO_CONIC, surftest::arc(O, 5, X, Z, -kPi / 2, kPi / 2)));
       },
       sphere_origin(5)},
      {"ruled cone between two circles",
       [&](surface_block& sb) {
         const double top[3] = {0, 0, 4};
         return surftest::add_rsurface(sb, 0, surftest::gen(GCO_CONIC, surftest::arc(O, 5, X, Y, 0, 2 * kPi)),
                                       surftest::gen(GCO_CONIC, surftest::arc(top, 2, X, Y, 0, 2 * kPi)));
       },
       cone_z(5, 2, 4)},
      {"rational NURBS quarter cylinder",
       [&](surface_block& sb) {
         const double w = std::sqrt(0.5);
         std::vector<double> p;
         for (double z : {0.0, 6.0})
           p.insert(p.end(), {5, 0, z, 1, 5, 5, z, w, 0, 5, z, 1});
         const std::vector<double> uk = {0, 0, 1, 1}, vk = {0, 1};
         return surftest::add_psurface(
             sb, create_psurface(802, 2, 1, 3, 2, p.data(), 0.0, uk.data(), vk.data(), O, 0, 0, 1, 0, 0, 0, 0));
       },
       cylinder_z(5)},
      {"rational NURBS quarter torus",
       [&](surface_block& sb) { return surftest::add_psurface(sb, surftest::quarter_torus_patch(3, 0.8)); },
       torus_z(3, 0.8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    surface_block sb;
    const int id = c.make(sb);
    face_facet_data d;
    ASSERT_EQ(facet_standalone_surface(&sb.b, id, &d), 0);
    check_mesh(d, c.s, 0.01);
    // Ten times the tolerance gives a coarser mesh that still keeps to it.
    brep_options.surface_facet_tol = 0.1;
    face_facet_data coarse;
    ASSERT_EQ(facet_standalone_surface(&sb.b, id, &coarse), 0);
    EXPECT_LE(coarse.nfacets, d.nfacets);
    check_mesh(coarse, c.s, 0.1);
    brep_options.surface_facet_tol = 0.01;
    free_facet_data(&d);
    free_facet_data(&coarse);
  }
}

// Where the cells bend both ways, a grid whose lines each keep to t leaves the cells'
// middles up to the sum of both chord heights, about 2t, off the surface. A facet tolerance of
// 2t gives that grid (each direction at t); a facet tolerance of t keeps the whole mesh to t.
TEST_F(SurfaceMesh, CellsCurvedBothWaysHalveTheToleranceEachWay) {
  const double t = 0.01, R = 5.0;
  const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Z[3] = {0, 0, 1};
  surface_block sb;
  const int sphere = surftest::add_srevolution(
      sb, 0.0, 2 * kPi, O, Z, surftest::gen(GCO_CONIC, surftest::arc(O, R, X, Z, -kPi / 2, kPi / 2)));
  const int torus = surftest::add_psurface(sb, surftest::quarter_torus_patch(3, 0.8));
  struct cse {
    const char* what;
    int id;
    shape s;
  } cases[] = {{"sphere of revolution", sphere, sphere_origin(R)},
               {"NURBS torus patch", torus, torus_z(3, 0.8)}};
  for (const cse& c : cases) {
    SCOPED_TRACE(c.what);
    brep_options.surface_facet_tol = 2 * t;
    face_facet_data full;
    ASSERT_EQ(facet_standalone_surface(&sb.b, c.id, &full), 0);
    double lines = 0.0, all = 0.0;
    mesh_deviation(full, c.s, &lines, &all);
    // (A psurface's lines are sampled along three iso-curves only, so a line near its edge
    // may pass t by a little.)
    EXPECT_LE(lines, 1.02 * t) << "grid lines keep to t";
    EXPECT_GT(lines, 0.5 * t) << "and use most of it";
    EXPECT_GT(all, 1.5 * t) << "cell middles: plainly outside t";
    brep_options.surface_facet_tol = t;
    face_facet_data half;
    ASSERT_EQ(facet_standalone_surface(&sb.b, c.id, &half), 0);
    mesh_deviation(half, c.s, &lines, &all);
    EXPECT_LE(all, t);
    free_facet_data(&full);
    free_facet_data(&half);
  }
  // The sphere's grid at 2t is the grid of each direction at t: the half circle divided at t,
  // and angle steps whose chords at the equator, two hundredths longer, sag by t (room for a
  // boundary point snapped onto a line from a hundredth of a step on either side).
  ogl_face_data row;
  row.surface = sphere;
  row.surface_type = GCO_SREVOLUTION;
  ASSERT_EQ(srevolution_grid(&sb.b, 0, &row, 2 * t), 0);
  gco::conic probe;
  probe.type = 'a';
  probe.hmajor = R;
  probe.start_angle = -kPi / 2;
  probe.end_angle = kPi / 2;
  EXPECT_EQ(row.nuvals, curve_segment_count(&probe, GCO_CONIC, t) + 1);
  const double step = 2.0 * std::acos(1.0 - t / R) / 1.02;
  EXPECT_EQ(row.nvvals, static_cast<int>(std::ceil(2 * kPi / step)) + 1);
}

TEST_F(SurfaceMesh, TwoByTwoGridGivesTwoTriangles) {
  // A flat ruled surface between two lines: one segment each way.
  surface_block sb;
  const double a0[3] = {0, 0, 0}, a1[3] = {4, 0, 0}, b0[3] = {0, 3, 0}, b1[3] = {4, 3, 0};
  const int id = surftest::add_rsurface(sb, 0, surftest::gen(GCO_STRING, surftest::line(a0, a1)),
                                        surftest::gen(GCO_STRING, surftest::line(b0, b1)));
  face_facet_data d;
  ASSERT_EQ(facet_standalone_surface(&sb.b, id, &d), 0);
  ASSERT_EQ(d.npts, 4);
  ASSERT_EQ(d.nfacets, 2);
  EXPECT_EQ(d.facets[0].loops, (std::vector<int>{3, 0, 2, 1}));
  EXPECT_EQ(d.facets[1].loops, (std::vector<int>{3, 1, 2, 3}));
  // The corners in their grid order: (u 0, v 0), (u 1, v 0), (u 0, v 1), (u 1, v 1).
  const double want[12] = {0, 0, 0, 4, 0, 0, 0, 3, 0, 4, 3, 0};
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(d.points[i], want[i], 1e-12);
  EXPECT_EQ(d.uv, (std::vector<double>{0, 0, 1, 0, 0, 1, 1, 1}));
  // Facet normals from the loop order; B's first two corner normals are A's third and second.
  EXPECT_NEAR(std::fabs(d.facets[0].normal[2]), 1.0, 1e-12);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(d.facets[1].vertex_normals[c], d.facets[0].vertex_normals[6 + c]);
    EXPECT_EQ(d.facets[1].vertex_normals[3 + c], d.facets[0].vertex_normals[3 + c]);
  }
  free_facet_data(&d);
}

TEST_F(SurfaceMesh, CoincidentCornersKeepTheDefaultNormal) {
  face_facet_data d;
  d.npts = 3;
  d.points = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  d.facets.resize(2);
  d.facets[0].loops = {3, 0, 1, 2};
  d.facets[1].loops = {3, 0, 1, 7};  // an index past the points
  d.facets[0].normal[0] = 5.0;
  set_facet_normal(&d, 0);
  set_facet_normal(&d, 1);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(d.facets[k].normal[0], 0.0);
    EXPECT_EQ(d.facets[k].normal[2], 1.0);
  }
}

gco::pcurve* uv_line(double u0, double v0, double u1, double v1) {
  const double pts[8] = {u0, v0, 0, 1, u1, v1, 0, 1};
  const double k[2] = {0, 1};
  const double o[3] = {0, 0, 0};
  const double ext[2] = {0, 1};
  return create_pcurve(702, 1, 2, pts, k, o, 0, ext, 0, 0, 0, 0, 1);
}

TEST_F(SurfaceMesh, PlaneFaceGetsItsWidenedBox) {
  surface_block sb;
  const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
  const int pid = surftest::add_plane(sb, O, X, Y);
  gco::face* f = create_face(2100, 0, pid, 1, 4, 1);
  f->nedges[0] = 4;
  f->edgecurve[0] = uv_line(0, 0, 10, 0);
  f->edgecurve[1] = uv_line(10, 0, 10, 5);
  f->edgecurve[2] = uv_line(10, 5, 0, 5);
  f->edgecurve[3] = uv_line(0, 5, 0, 0);
  const int fid = sb.add(GCO_FACE, f);
  gco::edge* e = create_edge(0);
  e->nface = 1;
  e->faceid[0] = fid;
  const int eid = sb.add(GCO_EDGE, e);
  f->edgeptr[0] = eid;
  ogl_face_data row;
  row.surface = pid;
  row.surface_type = GCO_PLANE;
  row.edge_list = {eid, 0};
  ASSERT_EQ(make_face_grid(&sb.b, 0, &row, 0.01), 0);
  ASSERT_EQ(row.nuvals, 2);
  ASSERT_EQ(row.nvvals, 2);
  EXPECT_NEAR(row.u_values[0], -0.1, 1e-12);
  EXPECT_NEAR(row.u_values[1], 10.1, 1e-12);
  EXPECT_NEAR(row.v_values[0], -0.05, 1e-12);
  EXPECT_NEAR(row.v_values[1], 5.05, 1e-12);
  // An edge whose face is on another surface: no face, -1, the row as it was.
  row.surface = pid + 100;
  EXPECT_EQ(make_face_grid(&sb.b, 0, &row, 0.01), -1);
  EXPECT_NEAR(row.u_values[0], -0.1, 1e-12);
}

TEST_F(SurfaceMesh, SrevGridCountsAndThinning) {
  // A generator arc of radius 1 at 10 from the axis (largest radius 11), over a quarter turn
  // each way; the tolerance gives the arc 100 segments and the angles 200 steps.
  // A curved generator is divided, and the angles stepped, at half the tolerance, so that
  // the chord heights of both directions together keep to it (see the test above).
  const double step_u = (kPi / 2) / 99.5;
  const double tol = 2.0 * (1.0 - std::cos(step_u / 2));
  const double step_v = 2.0 * std::acos(1.0 - 0.5 * tol / 11.0) / 1.02;
  const double sweep = 199.5 * step_v;
  brep_options.surface_facet_tol = tol;
  surface_block sb;
  const double C[3] = {10, 0, 0}, X[3] = {1, 0, 0}, Zd[3] = {0, 0, 1}, O[3] = {0, 0, 0};
  const int id = surftest::add_srevolution(sb, 0.0, sweep, O, Zd,
                                           surftest::gen(GCO_CONIC, surftest::arc(C, 1, X, Zd, 0, kPi / 2)));
  ogl_face_data row;
  row.surface = id;
  row.surface_type = GCO_SREVOLUTION;
  ASSERT_EQ(srevolution_grid(&sb.b, 0, &row, tol), 0);
  ASSERT_EQ(row.nuvals, 101);
  ASSERT_EQ(row.nvvals, 201);
  EXPECT_NEAR(row.v_values.back(), sweep, 1e-12);
  // 20000 cells would make 40000 triangles: every second value stays, and the last.
  face_facet_data d;
  ASSERT_EQ(facet_standalone_surface(&sb.b, id, &d), 0);
  ASSERT_EQ(d.npts, 51 * 101);
  EXPECT_EQ(d.nfacets, 2 * 50 * 100);
  for (int j = 0; j < 51; ++j) EXPECT_EQ(d.uv[2 * j], row.u_values[std::min(2 * j, 100)]);
  for (int i = 0; i < 101; ++i) EXPECT_EQ(d.uv[2 * (i * 51) + 1], row.v_values[std::min(2 * i, 200)]);
  free_facet_data(&d);
  // Generator within the tolerance of the axis: the largest step, 14 values over 2 pi.
  const double a[3] = {0.001, 0, 0}, b[3] = {0.001, 0, 1};
  brep_options.surface_facet_tol = 0.01;
  const int thin = surftest::add_srevolution(sb, 0.0, 2 * kPi, O, Zd,
                                             surftest::gen(GCO_STRING, surftest::line(a, b)));
  ogl_face_data r2;
  r2.surface = thin;
  ASSERT_EQ(srevolution_grid(&sb.b, 0, &r2, 0.01), 0);
  EXPECT_EQ(r2.nvvals, 14);
}

TEST_F(SurfaceMesh, FailuresLeaveAnEmptyRecord) {
  testlog::captured_log log;
  surface_block sb;
  const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0}, Z10[3] = {0, 0, 10};
  // A tabulated cylinder whose generator is a point: no segment count.
  gco::generator* pt = create_generator(-1);
  const int bad = surftest::add_tcylinder(sb, 0.0, 1.0, O, Z10, pt);
  face_facet_data d;
  d.npts = 5;
  d.points.assign(15, 1.0);
  EXPECT_EQ(facet_standalone_surface(&sb.b, bad, &d), -1);
  EXPECT_EQ(d.npts, 0);
  EXPECT_TRUE(d.points.empty());
  EXPECT_NE(log.text().find("Failure to evaluate nsegs for generator curve of tcyl"),
            std::string::npos);
  // A grid that is made but whose first row cannot be evaluated (the directrix is not a
  // curve): -1 and nothing kept.
  const int tc = surftest::add_tcylinder(sb, 0.0, 1.0, O, Z10,
                                         surftest::gen(GCO_CONIC, surftest::arc(O, 5, X, Y, 0, kPi)));
  auto* t = static_cast<gco::tcylinder*>(sb.record(tc));
  t->directrix->curve_type = 7;  // claims a psurface, holds a string
  EXPECT_EQ(facet_standalone_surface(&sb.b, tc, &d), -1);
  EXPECT_EQ(d.npts, 0);
  EXPECT_EQ(d.nfacets, 0);
  t->directrix->curve_type = GCO_STRING;
  // A plane is no stand-alone surface of this kind: 0 and an empty record.
  const int pl = surftest::add_plane(sb, O, X, Y);
  EXPECT_EQ(facet_standalone_surface(&sb.b, pl, &d), 0);
  EXPECT_EQ(d.nfacets, 0);
}

}  // namespace

namespace {

TEST_F(SurfaceMesh, FaceGridFitsTheSurfaceFirst) {
  // A face over u 0.4 .. 0.5 of a wavy cubic patch: the surface is trimmed to 0.39 .. 0.51
  // before the grid, so every grid value lies in the trimmed range.
  surface_block sb;
  std::vector<double> p;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 8; ++c) p.insert(p.end(), {c / 7.0 * 4.0, r * 2.0, std::sin(c * 0.9), 1.0});
  const std::vector<double> uk = {0, 0, 0, 0.2, 0.4, 0.6, 0.8, 1, 1, 1}, vk = {0, 1};
  const double O[3] = {0, 0, 0};
  const int sid = surftest::add_psurface(
      sb, create_psurface(802, 3, 1, 8, 2, p.data(), 0.0, uk.data(), vk.data(), O, 0, 0, 0, 0, 0, 0, 0));
  gco::face* f = create_face(2100, 0, sid, 1, 4, 1);
  f->nedges[0] = 4;
  f->edgecurve[0] = uv_line(0.4, 0, 0.5, 0);
  f->edgecurve[1] = uv_line(0.5, 0, 0.5, 1);
  f->edgecurve[2] = uv_line(0.5, 1, 0.4, 1);
  f->edgecurve[3] = uv_line(0.4, 1, 0.4, 0);
  const int fid = sb.add(GCO_FACE, f);
  gco::edge* e = create_edge(0);
  e->nface = 1;
  e->faceid[0] = fid;
  const int eid = sb.add(GCO_EDGE, e);
  ogl_face_data row;
  row.surface = sid;
  row.surface_type = GCO_PSURFACE;
  row.edge_list = {eid, 0};
  ASSERT_EQ(make_face_grid(&sb.b, 0, &row, 0.01), 0);
  ASSERT_GE(row.nuvals, 2);
  ASSERT_GE(row.nvvals, 2);
  EXPECT_NEAR(row.u_values.front(), 0.39, 1e-9);
  EXPECT_NEAR(row.u_values.back(), 0.51, 1e-9);
  EXPECT_NEAR(row.v_values.front(), 0.0, 1e-9);
  EXPECT_NEAR(row.v_values.back(), 1.0, 1e-9);
  for (int i = 1; i < row.nuvals; ++i) EXPECT_GT(row.u_values[i], row.u_values[i - 1]);
}

TEST_F(SurfaceMesh, RuledGridWithReversedSecondRail) {
  // The second rail walked backwards (jdir 1) counts the same as forwards: the profile ends at
  // the larger rail's total either way.
  const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0}, T[3] = {0, 0, 3};
  int counts[2];
  for (int jdir = 0; jdir < 2; ++jdir) {
    surface_block sb;
    gco::conic* second = surftest::arc(T, 2, X, Y, 0, kPi);
    const int id = surftest::add_rsurface(sb, jdir, surftest::gen(GCO_CONIC, surftest::arc(O, 6, X, Y, 0, kPi)),
                                          surftest::gen(GCO_CONIC, second));
    ogl_face_data row;
    row.surface = id;
    ASSERT_EQ(rsurface_grid(&sb.b, 0, &row, 0.0), 0);
    EXPECT_EQ(row.u_values.front(), 0.0);
    EXPECT_EQ(row.u_values.back(), 1.0);
    EXPECT_EQ(row.v_values, (std::vector<double>{0.0, 1.0}));
    counts[jdir] = row.nuvals;
  }
  EXPECT_EQ(counts[0], counts[1]);
  gco::conic probe;
  probe.type = 'a';
  probe.hmajor = 6;
  probe.start_angle = 0;
  probe.end_angle = kPi;
  EXPECT_EQ(counts[0], curve_segment_count(&probe, GCO_CONIC, 0.01) + 1);
}

// A ruled surface between two copies of one profile, 10 apart along z: a line 100 long over
// 0.99 of the parameter, then a quarter circle of radius 1 over its last hundredth. The
// count profile spread the arc's steps over the last twentieth, four fifths of it on the
// line, and its chords sagged 22 times the tolerance; with jdir 1 (the first rail read
// backwards) the grid crowded at the end away from the arc, 67 times. A step across the join
// of line and arc, whose count the table takes from the arc's part alone, sagged 1.57 times
// (with jdir 0): the grid is cut at the join too.
TEST_F(SurfaceMesh, RuledGridFollowsARailBendingWithinItsLastTwentieth) {
  const double w = std::sqrt(0.5), a = 0.99;
  auto rail = [&](double z, bool reversed) {
    std::vector<double> p = {-100, 0, z, 1, -50, 0, z, 1, 0, 0, z, 1, 1, 0, z, w, 1, 1, z, 1};
    std::vector<double> k = {0, 0, a, a, 1, 1};
    if (reversed) {
      for (int i = 0, j = 4; i < j; ++i, --j)
        for (int c = 0; c < 4; ++c) std::swap(p[4 * i + c], p[4 * j + c]);
      std::reverse(k.begin(), k.end());
      for (double& x : k) x = 1.0 - x;
    }
    return surftest::gen(GCO_PCURVE, surftest::nurbs(2, p, k, 1));
  };
  const shape bent = {[](const double* p) { return p[0] <= 0.0 ? p[1] : std::hypot(p[0], p[1] - 1.0) - 1.0; },
                      [](const double* p, double* n) {
                        const double l = std::hypot(p[0], p[1] - 1.0);
                        n[0] = p[0] <= 0.0 ? 0.0 : p[0] / l;
                        n[1] = p[0] <= 0.0 ? 1.0 : (p[1] - 1.0) / l;
                        n[2] = 0.0;
                      }};
  for (int jdir = 0; jdir < 2; ++jdir) {
    SCOPED_TRACE("jdir " + std::to_string(jdir));
    surface_block sb;
    // With jdir 1 the surface reads its first rail backwards.
    const int id = surftest::add_rsurface(sb, jdir, rail(0.0, jdir == 1), rail(10.0, false));
    face_facet_data d;
    ASSERT_EQ(facet_standalone_surface(&sb.b, id, &d), 0);
    check_mesh(d, bent, 0.01);
    free_facet_data(&d);
  }
}

}  // namespace
