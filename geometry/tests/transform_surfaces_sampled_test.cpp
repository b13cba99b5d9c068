// The surfaces built on generator curves, moved by their similarity and rigid transforms
// and checked by evaluating them on a (u, v) grid: every moved sample must be the
// transformed sample of the original at the same (u, v).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "gco/records/conic.h"
#include "gco/records/generator.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/surfaces/psurface_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/transforms/transform_curves_surfaces.h"
#include "support/occt_oracle.h"
#include "support/surface_fixtures.h"
#include "support/transform_cases.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// build adds the surface to the given block and returns its id. It is called again for each
// transform, so every check starts from an unmoved surface. The box has to fit the parameter range
// of the surface that build makes.
struct surface_case {
  std::string name;
  std::function<int(surftest::surface_block&)> build;
  double u0, u1, v0, v1;  // the grid's parameter box
};

// The seed fixes the curve, so repeated builds of one case give the same surface. The curve is
// requested on 0 to 2, which is why the revolved and the tabulated cases that use it take u from 0
// to 2.
gco::generator* pcurve_generator(unsigned seed) {
  std::mt19937 rng(seed);
  return surftest::gen(GCO_PCURVE, oracle::random_nurbs_pcurve(rng, 3, 6, 0.0, 2.0, true, false));
}

// The order matters for the first entry: the closed-form test below picks it by index and relies
// on its straight generator and quarter sweep.
std::vector<surface_case> surface_cases() {
  const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1};
  return {
      {"srevolution, straight generator, quarter sweep",
       [=](surftest::surface_block& sb) {
         // The lambda runs after surface_cases has returned, so the outer arrays o and z are
         // captured by value; references to them would dangle. The surface point is (2 cos v, 2
         // sin v, u).
         const double a[3] = {2, 0, 0}, b[3] = {2, 0, 1};
         return surftest::add_srevolution(sb, 0, kPi / 2, o, z, surftest::gen(GCO_STRING, surftest::line(a, b)));
       },
       0, 1, 0, kPi / 2},
      {"srevolution, arc generator, oblique axis",
       [](surftest::surface_block& sb) {
         const double c[3] = {3, 1, 0.5}, x[3] = {1, 0, 0}, y[3] = {0, 0.6, 0.8};
         // The axis runs from A to B, off the origin and parallel to no coordinate axis, so an
         // error in how it is moved cannot cancel out by symmetry.
         const double A[3] = {1, 0, 0}, B[3] = {1, 2, 5};
         return surftest::add_srevolution(sb, 0.3, 2.1, A, B,
                                          surftest::gen(GCO_CONIC, surftest::arc(c, 1, x, y, 0.2, 2.5)));
       },
       0.2, 2.5, 0.3, 2.1},
      {"srevolution, pcurve generator",
       [](surftest::surface_block& sb) {
         const double A[3] = {0, 0, 0}, B[3] = {0, 1, 0};
         // The sweep starts at a negative angle and covers 4 radians, more than half a turn.
         return surftest::add_srevolution(sb, -1, 3, A, B, pcurve_generator(3));
       },
       0, 2, -1, 3},
      {"tcylinder, arc generator",
       [](surftest::surface_block& sb) {
         const double c[3] = {1, -2, 0.7}, x[3] = {0.6, 0.8, 0}, y[3] = {0, 0, 1};
         const double d0[3] = {0, 0, 0}, d1[3] = {0.5, 1, 4};
         return surftest::add_tcylinder(sb, 0, 2, d0, d1,
                                        surftest::gen(GCO_CONIC, surftest::arc(c, 3, x, y, 0.2, 2.5)));
       },
       0.2, 2.5, 0, 2},
      {"tcylinder, polyline generator",
       [](surftest::surface_block& sb) {
         const double d0[3] = {1, 1, 1}, d1[3] = {1, 3, 2};
         // Three points make two segments with one unit of u each. The grid values 0, 0.4, 0.8,
         // 1.2, 1.6 and 2 lie on both segments but not on the corner at u = 1.
         return surftest::add_tcylinder(sb, -1, 1, d0, d1,
                                        surftest::gen(GCO_STRING, surftest::polyline({0, 0, 0, 1, 2, 3, -1, 4, 0.5})));
       },
       0, 2, -1, 1},
      {"tcylinder, pcurve generator",
       [](surftest::surface_block& sb) {
         const double d0[3] = {0, 0, 0}, d1[3] = {-2, 1, 3};
         return surftest::add_tcylinder(sb, 0, 1, d0, d1, pcurve_generator(5));
       },
       0, 2, 0, 1},
      {"rsurface, arc to segment",
       [](surftest::surface_block& sb) {
         const double c[3] = {0, 0, 2}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
         const double a[3] = {-1, 3, 0}, b[3] = {2, 4, -1};
         // A ruled surface is sampled on 0 to 1 in both directions, whatever range its generators
         // have; this arc runs from 0 to 2.
         return surftest::add_rsurface(sb, 0, surftest::gen(GCO_CONIC, surftest::arc(c, 1.5, x, y, 0, 2)),
                                       surftest::gen(GCO_STRING, surftest::line(a, b)));
       },
       0, 1, 0, 1},
      {"rsurface, pcurve to arc, joined end to start",
       [](surftest::surface_block& sb) {
         const double c[3] = {4, 0, 0}, x[3] = {0, 1, 0}, y[3] = {0, 0, 1};
         // The flag 1 joins the start of one generator to the end of the other, where the case
         // above passes 0. A transform that lost the flag or reversed one generator would twist
         // the surface and fail here.
         return surftest::add_rsurface(sb, 1, pcurve_generator(9),
                                       surftest::gen(GCO_CONIC, surftest::arc(c, 2, x, y, -1, 1)));
       },
       0, 1, 0, 1},
  };
}

// Returns 6 * 5 = 30 pairs, u and v interleaved, with both ends of each range included. The
// borders are therefore checked as well as the inside.
std::vector<double> grid(const surface_case& sc) {
  std::vector<double> uv;
  for (int i = 0; i <= 5; ++i)
    for (int j = 0; j <= 4; ++j) {
      uv.push_back(sc.u0 + (sc.u1 - sc.u0) * i / 5.0);
      uv.push_back(sc.v0 + (sc.v1 - sc.v0) * j / 4.0);
    }
  return uv;
}

std::vector<double> sample(surftest::surface_block& sb, int id, const std::vector<double>& uv) {
  // Two doubles per pair go in and three per point come out, so 60 parameters give 90 coordinates.
  std::vector<double> out(uv.size() / 2 * 3);
  // EXPECT is used because the fatal ASSERT macros can only stand in functions that return void.
  EXPECT_EQ(eval_surface_points(&sb.b, id, (int)uv.size() / 2, uv.data(), out.data()), 0);
  return out;
}

// The tolerance grows with the size of the coordinate: 1e-9 near zero, about 1e-6 at 1000. A
// failed ASSERT leaves this helper only, and the calling test goes on with its next step.
void expect_points_near(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); i += 3)
    for (int k = 0; k < 3; ++k)
      ASSERT_NEAR(got[i + k], want[i + k], 1e-9 * (1 + std::fabs(want[i + k])))
          << "sample " << i / 3 << " coordinate " << k;
}

// R, s and d must have been derived from the same M. The routine gets the address of the slot's
// record pointer, so the slot stays correct even if the record is replaced. Anything that is
// neither a revolution nor a tabulated cylinder is treated as a ruled surface.
int similarity(surftest::surface_block& sb, int id, const gco_transform& M, const gco_transform& R,
               double s, double d) {
  void** rec = &sb.b.slots[id].record;
  switch (sb.b.slots[id].header->type) {
    case GCO_SREVOLUTION: return transform_srevolution(reinterpret_cast<gco::srevolution**>(rec), M, R, s, d);
    case GCO_TCYLINDER: return transform_tcylinder(reinterpret_cast<gco::tcylinder**>(rec), M, R, s, d);
    default: return transform_rsurface(reinterpret_cast<gco::rsurface**>(rec), M, R, s, d);
  }
}

// The same choice by type for the routines without scale. They take the transform first and the
// record second, the reverse of the similarity routines.
int rigid(surftest::surface_block& sb, int id, const gco_transform& G) {
  void** rec = &sb.b.slots[id].record;
  switch (sb.b.slots[id].header->type) {
    case GCO_SREVOLUTION: return transform_srevolution_rigid(G, reinterpret_cast<gco::srevolution**>(rec));
    case GCO_TCYLINDER: return transform_tcylinder_rigid(G, reinterpret_cast<gco::tcylinder**>(rec));
    default: return transform_rsurface_rigid(G, reinterpret_cast<gco::rsurface**>(rec));
  }
}

// Rotations with a translation, plainly and after a mirror in x: transforms without scale.
std::vector<tcase::named_transform> rigid_set() {
  // The axis has unit length: 4/9 + 1/9 + 4/9 = 1. The plain rotation comes first in the returned
  // list, and later tests take it by index.
  const double axis[3] = {2 / 3.0, -1 / 3.0, 2 / 3.0}, t[3] = {-3, 7, 2};
  double rot[9];
  tcase::axis_rotation(axis, 1.1, rot);
  return {{"rigid rotation", tcase::compose(rot, 1, t, false)},
          {"rigid mirror", tcase::compose(rot, 1, t, true)}};
}

TEST(TransformSurfacesSampled, EveryGridPointFollowsTheTransform) {
  // Both families of routines are held to the same rule, the similarity routines over
  // transform_set and the rigid ones over rigid_set.
  for (const surface_case& sc : surface_cases()) {
    const std::vector<double> uv = grid(sc);
    for (const tcase::named_transform& nt : tcase::transform_set(false)) {
      SCOPED_TRACE(sc.name + " under " + nt.name);
      surftest::surface_block sb;
      const int id = sc.build(sb);
      // The surface is sampled before it is transformed, since the transform changes the record in
      // place. These samples are then moved by M and become the expected values.
      std::vector<double> want = sample(sb, id, uv);
      for (size_t i = 0; i < want.size(); i += 3) apply_transform_point(nt.M, &want[i]);
      gco_transform R;
      double s = 0, d = 0;
      ASSERT_EQ(derive_transform_values(nt.M, &R, &s, &d), 0);
      ASSERT_EQ(similarity(sb, id, nt.M, R, s, d), 0);
      // The same uv is used again, so the shape alone is not enough: the transformed surface must
      // also keep its parameters. A mirrored revolution that swept the other way would fail.
      expect_points_near(sample(sb, id, uv), want);
    }
    for (const tcase::named_transform& nt : rigid_set()) {
      SCOPED_TRACE(sc.name + " under " + nt.name);
      surftest::surface_block sb;
      const int id = sc.build(sb);
      std::vector<double> want = sample(sb, id, uv);
      for (size_t i = 0; i < want.size(); i += 3) apply_transform_point(nt.M, &want[i]);
      ASSERT_EQ(rigid(sb, id, nt.M), 0);
      expect_points_near(sample(sb, id, uv), want);
    }
  }
}

// The reported case in closed form: generator x = 2, sweep 0..pi/2 about z, mirror in x.
TEST(TransformSurfacesSampled, MirroredQuarterSweepStaysOnTheMirroredQuarter) {
  const double mirror[9] = {-1, 0, 0, 0, 1, 0, 0, 0, 1}, zero[3] = {0, 0, 0};
  const gco_transform M = make_gco_transform(mirror, 1, zero);
  for (bool use_rigid : {false, true}) {
    SCOPED_TRACE(use_rigid ? "rigid" : "similarity");
    surftest::surface_block sb;
    const int id = surface_cases()[0].build(sb);
    gco_transform R;
    double s = 0, d = 0;
    // The values are derived for both passes, but the rigid routine uses M alone.
    ASSERT_EQ(derive_transform_values(M, &R, &s, &d), 0);
    ASSERT_EQ(use_rigid ? rigid(sb, id, M) : similarity(sb, id, M, R, s, d), 0);
    // The original point is (2 cos 1.2, 2 sin 1.2, 0.5), about (0.725, 1.864, 0.5), and its mirror
    // image is (-0.725, 1.864, 0.5). Sweeping the mirrored generator counter-clockwise about z
    // would give y = -1.864 instead.
    const double uv[2] = {0.5, 1.2};
    double p[3];
    ASSERT_EQ(eval_surface_points(&sb.b, id, 1, uv, p), 0);
    EXPECT_NEAR(p[0], -2 * std::cos(1.2), 1e-12);
    EXPECT_NEAR(p[1], 2 * std::sin(1.2), 1e-12);
    EXPECT_NEAR(p[2], 0.5, 1e-12);
  }
}

std::vector<double> conic_points(const gco::conic* c) {
  const double t[5] = {0, 0.2, 0.5, 0.8, 1};
  std::vector<double> out(15);
  EXPECT_EQ(eval_conic_points(c, 5, t, 1, out.data()), 0);
  return out;
}

// rotate_conic_frame turns the conic about the model origin and ignores the translation
// row; translate_conic then moves it by exactly T, whatever its frame.
TEST(TransformSurfacesSampled, ConicFrameTurnAndTranslation) {
  const double c[3] = {3, 1, 0.5}, x[3] = {0.6, 0.8, 0}, y[3] = {0, 0, 1};
  for (const tcase::named_transform& nt : rigid_set()) {
    SCOPED_TRACE(nt.name);
    gco::conic* con = surftest::arc(c, 1.5, x, y, 0.2, 2.5);
    // The position is stored in the conic's own frame, so turning the frame already carries the
    // centre round the origin. The three numbers must therefore stay the same; they are copied
    // here because the call works on the record itself.
    const double vertex[3] = {con->vertex[0], con->vertex[1], con->vertex[2]};
    std::vector<double> want = conic_points(con);
    ASSERT_EQ(rotate_conic_frame(nt.M, &con), 0);
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(con->vertex[k], vertex[k]);
    // Applied as a vector, not as a point: the expected turn must leave out the translation that
    // nt.M also holds.
    for (size_t i = 0; i < want.size(); i += 3) apply_transform_vector(nt.M, &want[i]);
    expect_points_near(conic_points(con), want);
    const double T[3] = {5, -2, 0.25};
    ASSERT_EQ(translate_conic(T, &con), 0);
    // want still holds the turned points, so the shift is checked on top of the rotation. The
    // translation has to be converted into the turned frame before it is added to vertex; adding T
    // directly would move the conic in another direction.
    for (size_t i = 0; i < want.size(); ++i) want[i] += T[i % 3];
    expect_points_near(conic_points(con), want);
    free_conic(&con);
  }
  EXPECT_EQ(translate_conic(c, nullptr), -1);
  EXPECT_EQ(rotate_conic_frame(rigid_set()[0].M, nullptr), -1);
}

// Samples 4 * 3 = 12 points with both ends of each range. They are taken from the psurface itself,
// so the test sees the generator and not the ruled surface built on it.
std::vector<double> psurface_grid(const gco::psurface* ps) {
  std::vector<double> uv, out;
  for (double u : {0.0, 0.3, 0.7, 1.0})
    for (double v : {0.0, 0.6, 1.0}) {
      uv.push_back(u);
      uv.push_back(v);
    }
  out.resize(uv.size() / 2 * 3);
  EXPECT_EQ(eval_psurface_points(ps, (int)uv.size() / 2, uv.data(), out.data()), 0);
  return out;
}

// A psurface generator moves with the ruled surface's rigid routines as it does with the
// similarity routine; a generator without a curve is refused.
TEST(TransformSurfacesSampled, RuledSurfaceWithAPsurfaceGenerator) {
  const double a[3] = {0, 0, 0}, b[3] = {3, 1, 0};
  auto build = [&](surftest::surface_block& sb) {
    gco::psurface* ps = create_psurface(-1);
    // An origin away from zero makes the rotation shift the patch as well as turn it, so a routine
    // that turned the directions alone would be noticed.
    ps->origin[0] = 1;
    ps->origin[1] = -2;
    ps->origin[2] = 0.5;
    void* curve = ps;
    gco::generator* g = create_generator(1200, GCO_PSURFACE, &curve);
    // The generator is read later, after this psurface has been freed, so it must hold its own
    // copy.
    free_psurface(&ps);
    return surftest::add_rsurface(sb, 0, surftest::gen(GCO_STRING, surftest::line(a, b)), g);
  };
  // Looks the generator up afresh through the slot on each call, so no pointer from before a
  // transform is used after it.
  auto generator_surface = [](surftest::surface_block& sb, int id) {
    return static_cast<gco::psurface*>(static_cast<gco::rsurface*>(sb.record(id))->generators[1]->curve);
  };
  for (const tcase::named_transform& nt : rigid_set()) {
    // Three routes to the same place: the rigid routine, rotation followed by translation, and the
    // similarity routine. All are compared with the same expected points.
    for (int way = 0; way < 3; ++way) {
      SCOPED_TRACE(nt.name + (way == 0 ? " rigid" : way == 1 ? " rotate then translate" : " similarity"));
      surftest::surface_block sb;
      const int id = build(sb);
      std::vector<double> want = psurface_grid(generator_surface(sb, id));
      for (size_t i = 0; i < want.size(); i += 3) apply_transform_point(nt.M, &want[i]);
      auto** rs = reinterpret_cast<gco::rsurface**>(&sb.b.slots[id].record);
      if (way == 0) {
        ASSERT_EQ(transform_rsurface_rigid(nt.M, rs), 0);
      } else if (way == 1) {
        // The order matters: a point goes to its rotated place plus t. Translating first would
        // rotate t too and end somewhere else.
        ASSERT_EQ(rotate_rsurface(nt.M, rs), 0);
        ASSERT_EQ(translate_rsurface(nt.M.t, rs), 0);
      } else {
        gco_transform R;
        double s = 0, d = 0;
        ASSERT_EQ(derive_transform_values(nt.M, &R, &s, &d), 0);
        ASSERT_EQ(transform_rsurface(rs, nt.M, R, s, d), 0);
      }
      expect_points_near(psurface_grid(generator_surface(sb, id)), want);
      // The other generator moved too: its end point is the transformed one.
      const double* end = static_cast<gco::string*>((*rs)->generators[0]->curve)->sections[0].points + 3;
      double b_moved[3] = {b[0], b[1], b[2]};
      apply_transform_point(nt.M, b_moved);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(end[k], b_moved[k], 1e-12);
    }
  }
  surftest::surface_block sb;
  const int id = build(sb);
  auto** rs = reinterpret_cast<gco::rsurface**>(&sb.b.slots[id].record);
  // The old generator is released before an empty one takes its place. Both routines must then
  // return -1 instead of reading a curve that is not there.
  free_generator(&(*rs)->generators[1]);
  (*rs)->generators[1] = create_generator(0);
  EXPECT_EQ(rotate_rsurface(rigid_set()[0].M, rs), -1);
  EXPECT_EQ(translate_rsurface(rigid_set()[0].M.t, rs), -1);
}

}  // namespace
