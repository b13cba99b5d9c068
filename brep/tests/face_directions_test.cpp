// Direction harmonisation of face surfaces: planes and directions that differ in their last
// digits grouped, snapped, squared and levelled (records built by hand, a = 1e-4, b = 1e-12),
// the collectors on a tcylinder with a straight pcurve generator, and the write-back into a
// plane and an srevolution (its conic generator and axis sampled afterwards).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brep/fixer/face_directions.h"
#include "gco/records/conic.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/vector_algebra.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/face_fixtures.h"

namespace {

const double kA = 1e-4, kB = 1e-12;

face_dirs plane_record(double nx, double ny, double nz, double offset) {
  face_dirs d;
  double n[3] = {nx, ny, nz};
  vec_normalize(n);
  d.nplanes = 1;
  for (int k = 0; k < 3; ++k) {
    d.planes[0].normal[k] = n[k];
    d.planes[0].origin[k] = -offset * n[k];
  }
  d.planes[0].offset = offset;
  return d;
}

face_dirs direction_record(double x, double y, double z) {
  face_dirs d;
  d.ndirs = 1;
  d.dirs[0][0] = x;
  d.dirs[0][1] = y;
  d.dirs[0][2] = z;
  vec_normalize(d.dirs[0]);
  return d;
}

TEST(FaceDirections, NearlyEqualPlanesGetIdenticalEquations) {
  // unit(1, 2, 3) and the same turned by 1e-9 radians about a perpendicular; offsets 1e-7 apart.
  double n[3] = {1, 2, 3}, p[3] = {3, 0, -1}, q[3];
  vec_normalize(n);
  vec_normalize(p);
  for (int k = 0; k < 3; ++k) q[k] = n[k] + 1e-9 * p[k];
  std::vector<face_dirs> d = {plane_record(n[0], n[1], n[2], 5.0),
                              plane_record(q[0], q[1], q[2], 5.0000001)};
  ASSERT_EQ(harmonise_directions(&d, 2, kA, kB), 0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(d[0].planes[0].normal[k], d[1].planes[0].normal[k]) << k;
  EXPECT_EQ(d[0].planes[0].offset, d[1].planes[0].offset);
  EXPECT_NEAR(d[0].planes[0].offset, 5.0, 1e-7);
  EXPECT_NEAR(vec_norm(d[0].planes[0].normal), 1.0, 1e-15);
}

TEST(FaceDirections, NearlyAxisAlignedNormalIsSnapped) {
  std::vector<face_dirs> d = {plane_record(1e-12, 0, 1, 2.5)};
  ASSERT_EQ(harmonise_directions(&d, 1, kA, kB), 0);
  EXPECT_EQ(d[0].planes[0].normal[0], 0.0);
  EXPECT_EQ(d[0].planes[0].normal[1], 0.0);
  EXPECT_EQ(d[0].planes[0].normal[2], 1.0);
  EXPECT_NEAR(d[0].planes[0].offset, 2.5, 1e-12);
}

TEST(FaceDirections, CoplanarOffsetsLevelled) {
  struct row {
    double o1, o2, want1, want2;
  };
  const row rows[] = {
      {12.34, 12.3400008, 12.34, 12.34},           // one sits on a multiple of 0.01
      {12.3400002, 12.3400008, 12.3400005, 12.3400005},  // neither does: their mean
      {12.34, 12.5, 12.34, 12.5},                  // too far apart: both kept
  };
  for (const row& r : rows) {
    std::vector<face_dirs> d = {plane_record(0.3, 0.4, 0.5, r.o1), plane_record(0.3, 0.4, 0.5, r.o2)};
    const double before2 = d[1].planes[0].offset;
    ASSERT_EQ(harmonise_directions(&d, 2, kA, kB), 0);
    EXPECT_NEAR(d[0].planes[0].offset, r.want1, 1e-12) << r.o1 << " " << r.o2;
    EXPECT_NEAR(d[1].planes[0].offset, r.want2, 1e-12) << r.o1 << " " << r.o2;
    if (r.want1 == r.want2) {
      EXPECT_EQ(d[0].planes[0].offset, d[1].planes[0].offset);
    } else {
      EXPECT_NEAR(d[1].planes[0].offset, before2, 1e-12);
    }
  }
  std::vector<face_dirs> exact = {plane_record(0.3, 0.4, 0.5, 12.34),
                                  plane_record(0.3, 0.4, 0.5, 12.3400008)};
  harmonise_directions(&exact, 2, kA, kB);
  EXPECT_DOUBLE_EQ(exact[0].planes[0].offset, 12.34);
}

TEST(FaceDirections, NearlyPerpendicularAxisAndPlaneSquared) {
  struct row {
    double n[3];
  };
  // The axis (0.6, 0.8, 1e-11) against plane normals off the perpendicular in their last
  // digits and by 1e-6.
  const row rows[] = {{{0.8, -0.6, 1e-9}}, {{0.8, -0.6 + 1e-6, 1e-9}}, {{0.8, -0.6, 3e-6}}};
  for (const row& r : rows) {
    std::vector<face_dirs> d = {direction_record(0.6, 0.8, 1e-11),
                                plane_record(r.n[0], r.n[1], r.n[2], 1.0)};
    ASSERT_EQ(harmonise_directions(&d, 2, kA, kB), 0);
    EXPECT_LT(std::fabs(vec_dot(d[0].dirs[0], d[1].planes[0].normal)), 1e-16) << r.n[1];
    EXPECT_NEAR(vec_norm(d[1].planes[0].normal), 1.0, 1e-15);
    EXPECT_NEAR(d[1].planes[0].normal[0], 0.8, 1e-5);
  }
}

TEST(FaceDirections, AntiparallelNormalsShareAGroupAndKeepTheirSenses) {
  // The same plane seen from both sides: n.X + 3 = 0 and -n.X - 3 = 0, the second normal
  // off by 1e-8.
  std::vector<face_dirs> d = {plane_record(0.2, -0.7, 0.4, 3.0),
                              plane_record(-0.2, 0.7 + 1e-8, -0.4, -3.0)};
  ASSERT_EQ(harmonise_directions(&d, 2, kA, kB), 0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(d[1].planes[0].normal[k], -d[0].planes[0].normal[k]) << k;
  EXPECT_EQ(d[1].planes[0].offset, -d[0].planes[0].offset);
  EXPECT_NEAR(d[0].planes[0].offset, 3.0, 1e-7);
}

TEST(FaceDirections, StraightPcurveTcylinderGivesPlaneButNoDirection) {
  facefix::fixture_block fb;
  facefix::add_entity(&fb.b, GCO_POINT, 'g', create_point(0));
  const double pts[12] = {0, 0, 0, 1, 1, 0.5, 0, 1, 2, 1, 0, 1};
  gco::pcurve* gen = create_pcurve(700, 1, 3, pts);
  const double dir[6] = {0, 0, 0, 0, 0, 3};
  gco::string* dx = create_string({{302, 2, dir}});
  void* g = gen;
  void* x = dx;
  gco::tcylinder* t = create_tcylinder(1100, 0.0, 1.0, GCO_STRING, &x, GCO_PCURVE, &g);
  free_pcurve(&gen);
  free_string(&dx);
  const int surf = facefix::add_entity(&fb.b, GCO_TCYLINDER, 'g', t);
  face_dirs d;
  int kind = -1;
  ASSERT_EQ(tcyl_directions(&fb.b, surf, 1e-5, &d, &kind), 0);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(d.nplanes, 1);
  EXPECT_EQ(d.ndirs, 0);
  // The plane holds the generator line (1, 0.5, 0) direction and the sweep (0, 0, 1).
  const double e[3] = {1, 0.5, 0};
  EXPECT_NEAR(vec_dot(d.planes[0].normal, e), 0.0, 1e-12);
  EXPECT_NEAR(d.planes[0].normal[2], 0.0, 1e-12);
}

TEST(FaceDirections, PlaneAndSrevolutionWrittenBack) {
  facefix::fixture_block fb;
  facefix::add_entity(&fb.b, GCO_POINT, 'g', create_point(0));
  // A plane z = 1 + 1e-9 tilted by 1e-11: its normal is snapped onto z, its axes rebuilt.
  const double org[3] = {2, 3, 1 + 1e-9}, u[3] = {1, 0, 1e-11}, v[3] = {0, 1, 0};
  gco::plane* pl = create_plane(2500, -1e-11, 0, 1, -1 - 1e-9, org, u, v);
  const int ps = facefix::add_entity(&fb.b, GCO_PLANE, 'g', pl);
  face_dirs d;
  d.nplanes = 1;
  ASSERT_EQ(vec_unit_cross(pl->uvec, pl->vvec, d.planes[0].normal, 1e-12), 0);
  for (int k = 0; k < 3; ++k) d.planes[0].origin[k] = pl->org[k];
  d.planes[0].offset = -vec_dot(d.planes[0].normal, pl->org);
  std::vector<face_dirs> list = {d};
  harmonise_directions(&list, 1, kA, kB);
  ASSERT_EQ(apply_plane_direction(&fb.b, ps, list[0]), 0);
  EXPECT_EQ(pl->a, 0.0);
  EXPECT_EQ(pl->c, 1.0);
  EXPECT_EQ(pl->b, 0.0);
  EXPECT_NEAR(pl->d, -1.0 - 1e-9, 1e-15);
  EXPECT_NEAR(pl->org[2], 1.0 + 1e-9, 1e-15);
  EXPECT_EQ(pl->uvec[2], 0.0);
  EXPECT_NEAR(vec_dot(pl->uvec, pl->vvec), 0.0, 1e-15);

  // An srevolution of a circle of radius 0.5 about (2, 0, 0) in the xz plane, axis z tilted
  // by 1e-9 in y: the axis is made (0, 0, 1) and the circle's plane holds it.
  const double orient[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};  // columns x, y = z, n = -y
  const double local[3] = {2, 0, 0};
  gco::conic* c = create_conic(200, local, 0.5, 0.0, 6.283185307179586, orient);
  const double axp[6] = {0, 0, 0, 0, 1e-9, 4};
  gco::string* ax = create_string({{302, 2, axp}});
  gco::generator* g = create_generator(1200, GCO_CONIC, reinterpret_cast<void**>(&c));
  gco::srevolution* sr = create_srevolution(1300, 0.0, 6.283185307179586, &ax, &g);
  free_conic(&c);
  free_string(&ax);
  free_generator(&g);
  const int ss = facefix::add_entity(&fb.b, GCO_SREVOLUTION, 'g', sr);
  face_dirs sd;
  int kind = 0;
  ASSERT_EQ(srev_directions(&fb.b, ss, 1e-5, &sd, &kind), 0);
  std::vector<face_dirs> sl = {sd};
  harmonise_directions(&sl, 1, kA, kB);
  ASSERT_EQ(apply_srev_directions(&fb.b, ss, 1e-5, sl[0], kind), 0);
  const double* P = sr->axis->sections[0].points;
  EXPECT_EQ(P[3] - P[0], 0.0);
  EXPECT_EQ(P[4] - P[1], 0.0);
  gco::conic* cc = static_cast<gco::conic*>(sr->curve->curve);
  const double n[3] = {cc->orient[0][2], cc->orient[1][2], cc->orient[2][2]};
  EXPECT_NEAR(n[2], 0.0, 1e-15);
  // Sampled: the surface at (u, v) lies at radius 2 +- 0.5 cos from the z axis.
  for (double vv : {0.0, 0.3, 0.7}) {
    const double uv[2] = {0.25, vv};
    double pt[3];
    ASSERT_EQ(eval_surface_points(&fb.b, ss, 1, uv, pt), 0);
    const double r = std::hypot(pt[0], pt[1]);
    const double back = std::hypot(r - 2.0, pt[2]);
    EXPECT_NEAR(back, 0.5, 1e-9) << vv;
  }
}

TEST(FaceDirections, TcylinderSweepHarmonisedWithoutMovingTheSurface) {
  // A unit circle swept from (5, 1, 0) along z tilted by 1e-11: the sweep becomes exactly z and
  // the surface stays where it was (its generator is placed at the directrix's start).
  facefix::fixture_block fb;
  facefix::add_entity(&fb.b, GCO_POINT, 'g', create_point(0));
  const double orient[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, local[3] = {0, 0, 0};
  gco::conic* c = create_conic(200, local, 1.0, 0.0, 6.283185307179586, orient);
  const double dir[6] = {5, 1, 0, 5 + 2e-11, 1, 2};
  gco::string* dx = create_string({{302, 2, dir}});
  void* cv = c;
  void* dv = dx;
  gco::tcylinder* t = create_tcylinder(1100, 0.0, 1.0, GCO_STRING, &dv, GCO_CONIC, &cv);
  free_conic(&c);
  free_string(&dx);
  const int surf = facefix::add_entity(&fb.b, GCO_TCYLINDER, 'g', t);
  const double uv[6] = {0.0, 0.0, 1.0, 0.5, 4.0, 1.0};
  double before[9], after[9];
  ASSERT_EQ(eval_surface_points(&fb.b, surf, 3, uv, before), 0);
  std::vector<face_dirs> d(1);
  int kind = 0;
  ASSERT_EQ(tcyl_directions(&fb.b, surf, 1e-5, &d[0], &kind), 0);
  ASSERT_EQ(d[0].ndirs, 1);
  harmonise_directions(&d, 1, kA, kB);
  EXPECT_EQ(d[0].dirs[0][0], 0.0);
  EXPECT_EQ(d[0].dirs[0][2], 1.0);
  ASSERT_EQ(apply_tcyl_directions(&fb.b, surf, 1e-5, d[0], kind), 0);
  const double* P = static_cast<gco::string*>(t->directrix->curve)->sections[0].points;
  EXPECT_EQ(P[3] - P[0], 0.0);
  EXPECT_EQ(P[4] - P[1], 0.0);
  ASSERT_EQ(eval_surface_points(&fb.b, surf, 3, uv, after), 0);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(after[k], before[k], 1e-9) << k;
}

}  // namespace
