// Surfaces of revolution as analytic surfaces and bilinear patches as planes, in closed
// form, and the face simplification over a block.
#include <gtest/gtest.h>

#include <GeomConvert.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <gp_Ax3.hxx>

#include <cmath>
#include <string>
#include <vector>

#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/cone.h"
#include "gco/records/cylinder.h"
#include "gco/records/face.h"
#include "gco/records/sphere.h"
#include "gco/records/torus.h"
#include "geometry/face_service_hooks.h"
#include "geometry/surfaces/surface_recognition.h"
#include "support/log_capture.h"
#include "support/occt_oracle_conversions.h"
#include "support/surface_fixtures.h"

namespace {

const double kX[3] = {1, 0, 0}, kZ[3] = {0, 0, 1};

// The axis runs from the origin to z = 2 and the sweep covers half a turn. The local axis and
// generator are freed once the record is made, so the record has to outlive them. The caller gives
// up the curve passed in and must not free it.
gco::srevolution* srev(int type, void* curve) {
  const double a[3] = {0, 0, 0}, b[3] = {0, 0, 2};
  gco::string* axis = surftest::line(a, b);
  gco::generator* g = surftest::gen(type, curve);
  gco::srevolution* r = create_srevolution(1300, 0.0, M_PI, &axis, &g);
  free_string(&axis);
  free_generator(&g);
  return r;
}

// Runs the conversion when constructed and frees the result when it goes out of scope, so a failed
// ASSERT that leaves the test early still releases the record. One object owns one record.
struct analytic {
  void* rec = nullptr;
  int type = 0, sense = 0, rc = 0;
  explicit analytic(gco::srevolution* s, double tol = 1e-6) {
    rc = srev_to_analytic(s, tol, &rec, &type, &sense);
  }
  ~analytic() {
    // The type code is the only clue to what rec points at, so each kind goes to its own free
    // function. After a refused conversion type is still 0, no case matches and nothing is freed.
    switch (type) {
      case 31: free_cylinder(reinterpret_cast<gco::cylinder**>(&rec)); break;
      case 32: free_cone(reinterpret_cast<gco::cone**>(&rec)); break;
      case 33: free_sphere(reinterpret_cast<gco::sphere**>(&rec)); break;
      case 34: free_torus(reinterpret_cast<gco::torus**>(&rec)); break;
    }
  }
};

TEST(SrevToAnalytic, ArcGenerators) {
  // Arcs in the xz plane (the axis is z): centre on the axis, 10 off with radius 2, and
  // radius 12 where the tube crosses the axis.
  const struct {
    // a0 and a1 are the start and end in the direction of travel, so a0 > a1 marks an arc to be
    // run backwards. The sign of major follows the arc's mid-point: for 2.0 to 4.0 it lies at
    // angle 3, x = 10 + 12 cos 3, about -1.9, across the axis from the centre, hence -10.
    double cx, r, a0, a1;
    int type;
    double major;
    int sense;
  } cases[] = {
      {0.0, 3.0, -M_PI / 2, 0.0, 33, 0.0, 1},   // quarter arc upwards: sense +1
      {0.0, 3.0, 0.0, -M_PI / 2, 33, 0.0, -1},  // ... the other way round (angles swapped)
      {10.0, 2.0, 0.0, M_PI, 34, 10.0, 1},
      {-10.0, 2.0, 0.0, M_PI, 34, 10.0, -1},
      {10.0, 12.0, 2.0, 4.0, 34, -10.0, -1},    // mid-point across the axis: negative major
      {10.0, 12.0, -0.5, 0.5, 34, 10.0, 1},     // mid-point on the centre's side
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.cx) + " " + std::to_string(k.r));
    // The centre sits at z = 1, away from the start of the axis, so the point checks below show
    // that the height comes from the arc.
    const double c[3] = {k.cx, 0, 1};
    gco::conic* a = surftest::arc(c, k.r, kX, kZ, std::min(k.a0, k.a1), std::max(k.a0, k.a1));
    if (k.a0 > k.a1) {
      // Run the arc the other way: the frame turned half about x (y and normal negated).
      for (int i = 0; i < 3; ++i) {
        // In the turned frame angle t is the old angle -t. Angles -pi/2 to 0 thus become 0 to
        // pi/2, which runs from the old 0 down to the old -pi/2. Negating two axes keeps the frame
        // right-handed.
        a->orient[i][1] = -a->orient[i][1];
        a->orient[i][2] = -a->orient[i][2];
      }
      // The centre's components change sign with their axes, which leaves the centre itself where
      // it was, at z = 1.
      a->vertex[1] = -a->vertex[1];
      a->vertex[2] = -a->vertex[2];
      // The old start is saved because it is overwritten before the new end is worked out from it.
      const double s = a->start_angle;
      a->start_angle = -a->end_angle;
      a->end_angle = -s;
    }
    gco::srevolution* s = srev(2, a);
    analytic an(s);
    ASSERT_EQ(an.rc, 0);
    // This has to stop the test on a mismatch, since the casts below trust the type.
    ASSERT_EQ(an.type, k.type);
    EXPECT_EQ(an.sense, k.sense);
    if (k.type == 33) {
      auto* sp = static_cast<gco::sphere*>(an.rec);
      EXPECT_NEAR(sp->radius, k.r, 1e-12);
      EXPECT_NEAR(sp->point[2], 1.0, 1e-12);
    } else {
      auto* t = static_cast<gco::torus*>(an.rec);
      EXPECT_NEAR(t->major_radius, k.major, 1e-12);
      EXPECT_NEAR(t->minor_radius, k.r, 1e-12);
      EXPECT_NEAR(t->point[0], 0.0, 1e-12);
      EXPECT_NEAR(t->point[2], 1.0, 1e-12);
    }
    // The converted record is checked before this but freed after it, at the end of the scope, so
    // it must not point into the srevolution.
    free_srevolution(&s);
  }
  // An arc out of the axis plane is none of them.
  const double c[3] = {5, 0, 0}, y[3] = {0, 1, 0};
  gco::srevolution* s = srev(2, surftest::arc(c, 1.0, kX, y, 0.0, 1.0));
  analytic none(s);
  EXPECT_EQ(none.rc, -1);
  EXPECT_EQ(none.rec, nullptr);
  EXPECT_EQ(none.type, 0);
  free_srevolution(&s);
}

TEST(SrevToAnalytic, LineGenerators) {
  const double d = std::sqrt(0.5);
  // A cone's radius is the one at the line's first point, and its angle is negative when the line
  // runs towards the axis. The 45 degree line run inwards therefore starts at radius 2d, about
  // 1.414, with angle -pi/4. Rows with rc -1 leave the other results at zero.
  const struct {
    double g0[3], g1[3];
    int rc, type, sense;
    double radius, angle;
  } cases[] = {
      {{5, 0, 0}, {5, 0, 3}, 0, 31, 1, 5.0, 0.0},
      {{5, 0, 3}, {5, 0, 0}, 0, 31, -1, 5.0, 0.0},
      {{0, 0, 0}, {2 * d, 0, 2 * d}, 0, 32, 1, 0.0, M_PI / 4},
      {{2 * d, 0, 2 * d}, {0, 0, 0}, 0, 32, -1, 2 * d, -M_PI / 4},
      {{1, 0, 0}, {4, 0, 3.0 * std::tan(0.5 * M_PI / 180.0)}, -1, 0, 0, 0, 0},  // 89.5 degrees
      {{3, 0, 0}, {3, 1, 1}, -1, 0, 0, 0, 0},                                     // skew
      {{0, 0, 0}, {0, 0, 1}, -1, 0, 0, 0, 0},                                     // on the axis
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.type) + " " + std::to_string(k.sense));
    gco::srevolution* s = srev(3, surftest::line(k.g0, k.g1));
    analytic an(s);
    ASSERT_EQ(an.rc, k.rc);
    if (k.rc == 0) {
      EXPECT_EQ(an.type, k.type);
      EXPECT_EQ(an.sense, k.sense);
      if (k.type == 31) {
        EXPECT_NEAR(static_cast<gco::cylinder*>(an.rec)->radius, k.radius, 1e-12);
      } else {
        auto* c = static_cast<gco::cone*>(an.rec);
        EXPECT_NEAR(c->radius, k.radius, 1e-12);
        EXPECT_NEAR(c->angle, k.angle, 1e-12);
        EXPECT_NEAR(c->axis[2], k.sense, 1e-12);  // reversed with the line
      }
    }
    free_srevolution(&s);
  }
}

// Corners are given row by row, so p00 to p01 is the first row. They are relative to the origin
// (1, 2, 3), which tells a plane placed in space from one fitted to the bare net.
gco::psurface* bilinear(const double* p00, const double* p01, const double* p10, const double* p11) {
  std::vector<double> net;
  for (const double* p : {p00, p01, p10, p11}) net.insert(net.end(), {p[0], p[1], p[2], 1.0});
  const double uk[2] = {0, 1}, vk[2] = {0, 1}, o[3] = {1, 2, 3};
  return create_psurface(802, 1, 1, 2, 2, net.data(), 0.0, uk, vk, o, 0, 0, 0, 0, 0, 0, 0);
}

TEST(PsurfaceToPlane, BilinearPatches) {
  const double t = 1e-3;
  const double a[3] = {0, 0, 0}, b[3] = {4, 0, 0}, c[3] = {0, 3, 0};
  // The other three corners lie in z = 0, so only the fourth leaves the plane: by 0.0005, inside
  // the tolerance of 0.001, or by 0.002, outside it.
  const struct {
    double d11[3];
    int rc;
  } cases[] = {{{4, 3, 0.5 * t}, 0}, {{4, 3, 2 * t}, -1}, {{4, 3, 0}, 0}};
  for (const auto& k : cases) {
    gco::psurface* s = bilinear(a, b, c, k.d11);
    gco::plane* p = nullptr;
    ASSERT_EQ(psurface_to_plane(s, &p, t), k.rc);
    if (k.rc == 0) {
      // Either direction of the normal is accepted.
      EXPECT_NEAR(std::fabs(p->c), 1.0, 1e-12);
      EXPECT_EQ(p->org[0], 1.0);  // the first corner, origin added
      EXPECT_EQ(p->org[2], 3.0);
      EXPECT_NEAR(p->a * 1 + p->b * 2 + p->c * 3 + p->d, 0.0, 1e-12);
      EXPECT_NEAR(p->uvec[0], 1.0, 1e-12);
      free_plane(&p);
    } else {
      EXPECT_EQ(p, nullptr);
    }
    free_psurface(&s);
  }
  // One collapsed edge: the triangle's plane. Two: degenerate.
  gco::psurface* tri = bilinear(a, a, c, b);
  gco::plane* p = nullptr;
  ASSERT_EQ(psurface_to_plane(tri, &p, t), 0);
  EXPECT_NEAR(std::fabs(p->c), 1.0, 1e-12);
  free_plane(&p);
  free_psurface(&tri);
  // Both rows shrink to a point, leaving only the segment from a to c, which fixes no normal.
  gco::psurface* deg = bilinear(a, a, c, c);
  EXPECT_EQ(psurface_to_plane(deg, &p, t), -1);
  free_psurface(&deg);
}

// Hooks that count their calls, for the face simplification.
int g_reversed = 0, g_rebuilt = 0;
// Flips dirn as well as counting, so the dirn checks at the end of the test see every reversal.
int count_reverse(gco::face** f) {
  ++g_reversed;
  (*f)->dirn = -(*f)->dirn;
  return 0;
}
int count_rebuild(gco_block*, int) {
  ++g_rebuilt;
  return 0;
}

TEST(SimplifyFacesInBlock, SharedSurfaceConvertedOnceForAllItsFaces) {
  // The counters are globals and would carry over if the test ran twice in one process.
  g_reversed = g_rebuilt = 0;
  // The hooks stay installed until the last line of the test clears them. The checks here are
  // EXPECTs, which do not return early and so cannot skip that.
  install_face_service_hooks(count_reverse, count_rebuild, nullptr);
  // A quarter cylinder as a NURBS surface, used by two faces of one solid; and a free-form
  // patch on a third face.
  Handle(Geom_RectangularTrimmedSurface) tr = new Geom_RectangularTrimmedSurface(
      new Geom_CylindricalSurface(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)), 4.0),
      0.0, M_PI / 2, 0.0, 3.0);
  gco::psurface* cyl = oracle::from_occt_surface(GeomConvert::SurfaceToBSplineSurface(tr));
  // Corner heights are 0, 0.3, 0.1 and 0.9. A flat patch would need 0.3 + 0.1 = 0.4 at the last
  // corner, so this one is far outside the tolerance of 1e-6.
  std::vector<double> net = {0, 0, 0, 1, 1, 0, 0.3, 1, 0, 1, 0.1, 1, 1, 1, 0.9, 1};
  const double uk[2] = {0, 1}, vk[2] = {0, 1}, o[3] = {0, 0, 0};
  gco::psurface* warped = create_psurface(802, 1, 1, 2, 2, net.data(), 0.0, uk, vk, o, 0, 0, 0, 0, 0, 0, 0);
  surftest::surface_block blk;
  const int s1 = blk.add(GCO_PSURFACE, cyl);
  const int s2 = blk.add(GCO_PSURFACE, warped);
  int faces[3];
  const int surf_of[3] = {s1, s1, s2};
  for (int i = 0; i < 3; ++i) {
    gco::face* f = create_face(0);
    f->surfid = surf_of[i];
    faces[i] = blk.add(GCO_FACE, f);
  }
  const int32_t nf[1] = {3};
  const int32_t ids[3] = {faces[0], faces[1], faces[2]};
  blk.add(GCO_BSOLID, create_bsolid(2400, 0, 1, nf, ids));
  testlog::captured_log log;
  // A surface that fits no simpler form is not an error: the result is 0 although the warped patch
  // stays as it is.
  EXPECT_EQ(simplify_faces_in_block(blk.b.slots, blk.b.count, 1e-6), 0);
  // The new record takes over the same slot, so the surfid of both faces still leads to it.
  EXPECT_EQ(blk.b.slots[s1].header->type, GCO_CYLINDER);
  EXPECT_NEAR(static_cast<gco::cylinder*>(blk.record(s1))->radius, 4.0, 1e-7);
  EXPECT_EQ(blk.b.slots[s2].header->type, GCO_PSURFACE);
  // Both faces on the shared surface end with the same sense.
  const int d0 = static_cast<gco::face*>(blk.record(faces[0]))->dirn;
  const int d1 = static_cast<gco::face*>(blk.record(faces[1]))->dirn;
  EXPECT_EQ(d0, d1);
  EXPECT_EQ(g_reversed % 2, 0);
  // An even count alone would let four reversals through, which cancel out in dirn. Each of the
  // two faces may be reversed once, or neither.
  EXPECT_TRUE(g_reversed == 0 || g_reversed == 2);
  // This face's surface was not converted, so its sense must not change.
  EXPECT_EQ(static_cast<gco::face*>(blk.record(faces[2]))->dirn, 1);
  install_face_service_hooks(nullptr, nullptr, nullptr);
}

}  // namespace
