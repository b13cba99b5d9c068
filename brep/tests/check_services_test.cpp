// B-rep check services the face boundary code calls: surface reversal by type (sampled
// points stay, normals flip), normals on collapsed sides, and points moved onto the
// intersection of two surfaces, against closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "brep/check/surface_normal.h"
#include "brep/check/surface_reversal.h"
#include "gco/entity_header.h"
#include "gco/records/plane.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_projection.h"
#include "geometry/surfaces/surface_range.h"
#include "support/occt_oracle.h"
#include "support/surface_fixtures.h"

namespace {

// Builds small surfaces in a surface_block and checks what reversal, normal evaluation and
// two-surface intersection do to them. point_normal gives the reference normal from the
// derivatives, and distance_to measures by projection how far a point is from a surface. Reversal
// changes the record in place, so its tests sample a surface first, reverse it, and then sample
// the matching parameters. The constants below are the shared origin and axes from which the
// surfaces are placed.
const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};
const double kPi = M_PI;

// Point and unit normal (dS/du x dS/dv) at uv.
void point_normal(gco_block* b, int id, double u, double v, double p[3], double n[3]) {
  // The nine doubles in o are the point, then dS/du, then dS/dv. The results go out through p and
  // n because the ASSERT macros need a function that returns void.
  const double uv[2] = {u, v};
  double o[9];
  ASSERT_EQ(eval_surface_points_derivs(b, id, 1, uv, o), 0);
  n[0] = o[4] * o[8] - o[5] * o[7];
  n[1] = o[5] * o[6] - o[3] * o[8];
  n[2] = o[3] * o[7] - o[4] * o[6];
  const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // On a collapsed side one derivative is zero and the cross product has no direction, so callers
  // must pass regular points.
  ASSERT_GT(l, 1e-12);
  for (int i = 0; i < 3; ++i) n[i] /= l, p[i] = o[i];
}

// A bilinear patch whose side u = umin collapses to the origin.
gco::psurface* collapsed_u_patch() {
  // Four points of x, y, z, w with u running fastest: the first and third, both at u = 0, are the
  // origin. The patch is S(u, v) = u (1, v, 0.3 v).
  const std::vector<double> net = {0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0.3, 1};
  return oracle::make_psurface('n', 1, 1, 2, 2, net, {0, 1}, {0, 1}, nullptr, 0);
}

TEST(ReverseSurface, EachTypeKeepsItsPointsAndFlipsItsNormals) {
  surftest::surface_block sb;
  // The fixed seed makes the random surfaces repeat from run to run.
  std::mt19937 rng(11);
  const double c[3] = {0.5, -1, 2};
  const double A[3] = {0, 0, -1}, B[3] = {0, 0, 3};
  struct rev_case {
    const char* what;
    int id;
  };
  // The line from a0 to a1 stays clear of the z axis, the axis through A and B, so sweeping it
  // gives no collapsed points.
  const double a0[3] = {3, 0, 0}, a1[3] = {4, 1, 2};
  // The patch with the pole must stay second, since the end of this test looks it up as cases[1].
  const std::vector<rev_case> cases = {
      {"rational psurface", surftest::add_psurface(sb, oracle::random_nurbs_psurface(rng, 3, 2, 5, 4, true, true))},
      {"psurface with a pole", surftest::add_psurface(sb, collapsed_u_patch())},
      {"tcylinder, arc", surftest::add_tcylinder(sb, 0.0, 2.0, kO, kZ, surftest::gen(GCO_CONIC, surftest::arc(c, 2.0, kX, kY, 0.4, 2.5)))},
      {"tcylinder, string", surftest::add_tcylinder(sb, -1.0, 1.0, kO, kY, surftest::gen(GCO_STRING, surftest::polyline({0, 0, 0, 1, 0.5, 1})))},
      {"tcylinder, pcurve", surftest::add_tcylinder(sb, 0.0, 1.0, kO, kZ, surftest::gen(GCO_PCURVE, oracle::random_nurbs_pcurve(rng, 3, 6, 0.5, 2.0, true, false)))},
      {"srevolution, partial sweep", surftest::add_srevolution(sb, 0.3, 2.0, A, B, surftest::gen(GCO_STRING, surftest::line(a0, a1)))},
      {"srevolution, arc", surftest::add_srevolution(sb, 0.5, 2 * kPi, A, B, surftest::gen(GCO_CONIC, surftest::arc(a0, 1.0, kX, kZ, -1.0, 1.2)))},
      {"plane", surftest::add_plane(sb, c, kX, kY)},
  };
  for (const auto& rc : cases) {
    SCOPED_TRACE(rc.what);
    const int type = sb.b.slots[rc.id].header->type;
    double before[4], after[4];
    get_surface_param_box(&sb.b, rc.id, before);
    // A plane has no ends of its own, so a square from -3 to 3 stands in for its box; the samples
    // then run from -2.4 to 2.4.
    if (type == GCO_PLANE) before[0] = before[1] = -3, before[2] = before[3] = 3;
    std::vector<double> pts, nrm;
    // The 81 samples lie between 10% and 90% of each range. Leaving out the sides keeps the pole
    // away from point_normal, which needs a nonzero cross product.
    for (int i = 1; i < 10; ++i)
      for (int j = 1; j < 10; ++j) {
        double p[3], n[3];
        point_normal(&sb.b, rc.id, before[0] + 0.1 * i * (before[2] - before[0]),
                     before[1] + 0.1 * j * (before[3] - before[1]), p, n);
        pts.insert(pts.end(), p, p + 3);
        nrm.insert(nrm.end(), n, n + 3);
      }
    ASSERT_EQ(reverse_surface(&sb.b.slots[rc.id]), 0);
    // The box is read again because the mapping below needs the u range as it is after the
    // reversal.
    get_surface_param_box(&sb.b, rc.id, after);
    size_t k = 0;
    for (int i = 1; i < 10; ++i)
      for (int j = 1; j < 10; ++j, k += 3) {
        double u = before[0] + 0.1 * i * (before[2] - before[0]);
        double v = before[1] + 0.1 * j * (before[3] - before[1]);
        // A plane reverses by negating v, the other types by running u backwards. When both u
        // ranges have the same length the quotient is -1: with 0 to 2 before and after, u = 0.2
        // maps to 2 - 0.2 = 1.8.
        if (type == GCO_PLANE) v = -v;
        else u = after[2] + (u - before[0]) * (before[2] - before[0]) / (after[0] - after[2]);
        double p[3], n[3];
        point_normal(&sb.b, rc.id, u, v, p, n);
        for (int x = 0; x < 3; ++x) {
          EXPECT_NEAR(p[x], pts[k + x], 1e-9) << i << "," << j;
          EXPECT_NEAR(n[x], -nrm[k + x], 1e-7) << i << "," << j;
        }
      }
  }
  // The collapsed side moved to the other end, and the cached end codes know it.
  int cu = 0, cv = 0;
  double box[4];
  // The loop has already reversed this patch once, so its pole has moved from the low u end to the
  // high one, code 2. The second reversal brings it back to the low end, code 1.
  get_surface_range(&sb.b, cases[1].id, &cu, &cv, box);
  EXPECT_EQ(cu, 2);
  ASSERT_EQ(reverse_surface(&sb.b.slots[cases[1].id]), 0);
  get_surface_range(&sb.b, cases[1].id, &cu, &cv, box);
  EXPECT_EQ(cu, 1);
}

TEST(ReverseSurface, PlaneTwiceIsItselfAndOtherTypesAreRefused) {
  surftest::surface_block sb;
  const double org[3] = {0, 0, 5};
  const int pl = surftest::add_plane(sb, org, kX, kY);
  auto* p = static_cast<gco::plane*>(sb.record(pl));
  // The plane equation is a x + b y + c z + d = 0, so z = 5 with normal +z has d = -5. Reversal
  // negates c and d together, which describes the same points with the opposite normal, and flips
  // vvec while uvec stays.
  ASSERT_NEAR(p->d, -5.0, 1e-12);
  reverse_plane(p);
  EXPECT_EQ(p->c, -1.0);
  EXPECT_NEAR(p->d, 5.0, 1e-12);
  EXPECT_EQ(p->vvec[1], -1.0);
  EXPECT_EQ(p->uvec[0], 1.0);
  reverse_plane(p);
  EXPECT_EQ(p->c, 1.0);
  EXPECT_NEAR(p->d, -5.0, 1e-12);
  EXPECT_EQ(p->vvec[1], 1.0);

  const int others[] = {surftest::add_cylinder(sb, 1.0, kO, kX, kZ),
                        surftest::add_cone(sb, 1.0, 0.3, kO, kX, kZ),
                        surftest::add_sphere(sb, 1.0, kO, kX, kZ),
                        surftest::add_torus(sb, 3.0, 1.0, kO, kX, kZ)};
  // These types return -1, and the point at the same (u, v) must be exactly equal afterwards: a
  // refusal may not leave the record half changed.
  for (int id : others) {
    SCOPED_TRACE(id);
    double p0[3], n0[3], p1[3], n1[3];
    point_normal(&sb.b, id, 0.3, 0.7, p0, n0);
    EXPECT_EQ(reverse_surface(&sb.b.slots[id]), -1);
    point_normal(&sb.b, id, 0.3, 0.7, p1, n1);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(p0[x], p1[x]);
  }
  // A default slot, to which no surface was added, is refused too.
  gco_slot empty;
  EXPECT_EQ(reverse_surface(&empty), -1);
}

TEST(EvalSurfaceNormal, PolesAndCollapsedSidesGetTheLimitNormal) {
  surftest::surface_block sb;
  const int sphere = surftest::add_sphere(sb, 2.0, kO, kX, kZ);
  // Both points at v = 1 are (0.5, 1, 0), so the patch is a flat triangle in z = 0. Its normal is
  // +z at each regular point, which is why v = 0.5 can serve as the reference for v = 1.
  const std::vector<double> tri_net = {0, 0, 0, 1, 1, 0, 0, 1, 0.5, 1, 0, 1, 0.5, 1, 0, 1};
  const int tri = surftest::add_psurface(
      sb, oracle::make_psurface('n', 1, 1, 2, 2, tri_net, {0, 1}, {0, 1}, nullptr, 0));
  struct pole_case {
    const char* what;
    int id;
    double u, v;     // on the collapsed side
    double nu, nv;   // a regular point next to it
  };
  // On the sphere the reference lies 1e-4 rad from the pole, so its normal differs from the limit
  // by about 1e-4, inside the 1e-3 allowed. The values 6.2 and 0.95 put the point close to the
  // upper end of the other parameter, 2 pi and 1.
  const std::vector<pole_case> cases = {
      {"north pole", sphere, kPi / 2, 1.0, kPi / 2 - 1e-4, 1.0},
      {"north pole near v max", sphere, kPi / 2, 6.2, kPi / 2 - 1e-4, 6.2},
      {"south pole", sphere, -kPi / 2, 0.0, -kPi / 2 + 1e-4, 0.0},
      {"collapsed high v", tri, 0.5, 1.0, 0.5, 0.5},
      {"collapsed high v near u max", tri, 0.95, 1.0, 0.95, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    double n[3], p[3], want[3];
    const double uv[2] = {c.u, c.v};
    ASSERT_EQ(eval_surface_normal(&sb.b, c.id, uv, n), 0);
    point_normal(&sb.b, c.id, c.nu, c.nv, p, want);
    for (int x = 0; x < 3; ++x) EXPECT_NEAR(n[x], want[x], 1e-3);
  }
  // Regular points: the unit cross product.
  double n[3], p[3], want[3];
  const double uv[2] = {0.3, 2.0};
  ASSERT_EQ(eval_surface_normal(&sb.b, sphere, uv, n), 0);
  point_normal(&sb.b, sphere, 0.3, 2.0, p, want);
  for (int x = 0; x < 3; ++x) EXPECT_NEAR(n[x], want[x], 1e-12);
  // Parallel derivatives at a regular point: no boundary case is tried.
  const int flat = surftest::add_plane(sb, kO, kX, kY);
  auto* pl = static_cast<gco::plane*>(sb.record(flat));
  // With vvec equal to uvec the two derivatives are parallel over the whole plane, so no normal
  // exists.
  for (int x = 0; x < 3; ++x) pl->vvec[x] = pl->uvec[x];
  EXPECT_EQ(eval_surface_normal(&sb.b, flat, uv, n), -1);
  EXPECT_EQ(eval_surface_normal(&sb.b, 999, uv, n), -1);
}

// Distance from p to the surface's nearest point, by projection.
double distance_to(gco_block* b, int id, const double* p) {
  // Only the first three values of res, the nearest point, are used. EXPECT stands here because
  // ASSERT cannot be used in a function that returns a value.
  double res[9], uv[2] = {0, 0};
  EXPECT_EQ(project_point_to_surface(p, b, id, 1e-12, 0, 1, res, uv), 0);
  return std::sqrt((res[0] - p[0]) * (res[0] - p[0]) + (res[1] - p[1]) * (res[1] - p[1]) +
                   (res[2] - p[2]) * (res[2] - p[2]));
}

TEST(PointOnTwoSurfaces, ConvergesOntoClosedFormIntersections) {
  surftest::surface_block sb;
  const double x1[3] = {1, 0, 0}, z05[3] = {0, 0, 0.5}, z1[3] = {0, 0, 1};
  const int ground = surftest::add_plane(sb, kO, kX, kY);
  const int wall = surftest::add_plane(sb, x1, kY, kZ);
  const int level = surftest::add_plane(sb, z05, kX, kY);
  const int high = surftest::add_plane(sb, z1, kX, kY);
  const int cyl = surftest::add_cylinder(sb, 2.0, kO, kX, kZ);
  const int sphere = surftest::add_sphere(sb, 2.0, kO, kX, kZ);
  const double tol = 1e-6;
  struct meet_case {
    const char* what;
    int s1, s2;
    double start[3];
    double radius, height;  // closed form: circle about z (radius 0: the line x = 1, z = 0)
  };
  // The expected circles follow from the heights: z = 1 cuts the sphere of radius 2 at sqrt(4 - 1)
  // = sqrt(3). The plane and the cylinder appear in both orders, as the two surfaces are not held
  // to the same accuracy.
  const std::vector<meet_case> cases = {
      {"plane and plane", ground, wall, {3, 2, 4}, 0, 0},
      {"plane and cylinder", level, cyl, {2.5, 0.3, 1}, 2.0, 0.5},
      {"cylinder and plane", cyl, level, {1.5, -1.0, 0.2}, 2.0, 0.5},
      {"plane and sphere", high, sphere, {1.0, 1.2, 1.3}, std::sqrt(3.0), 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // p is both the start and the result, so each case works on a copy.
    double p[3] = {c.start[0], c.start[1], c.start[2]}, n1[3], n2[3];
    double uv1[2] = {0, 0}, uv2[2] = {0, 0};
    ASSERT_EQ(point_on_two_surfaces(&sb.b, c.s1, c.s2, tol, p, n1, n2, uv1, uv2, 0), 0);
    // The result lies on the first surface to 1e-9, but on the second only to within a small
    // multiple of tol.
    EXPECT_LT(distance_to(&sb.b, c.s1, p), 1e-9);
    EXPECT_LT(distance_to(&sb.b, c.s2, p), 10 * tol);
    if (c.radius == 0) {
      // The line x = 1, z = 0 leaves y free, so y is not checked.
      EXPECT_NEAR(p[0], 1.0, 10 * tol);
      EXPECT_NEAR(p[2], 0.0, 10 * tol);
    } else {
      EXPECT_NEAR(std::hypot(p[0], p[1]), c.radius, 10 * tol);
      EXPECT_NEAR(p[2], c.height, 10 * tol);
    }
    for (int x = 0; x < 3; ++x) EXPECT_TRUE(std::isfinite(n1[x]) && std::isfinite(n2[x]));
  }
}

TEST(PointOnTwoSurfaces, ParallelPlanesMeetOnlyWithinTolerance) {
  surftest::surface_block sb;
  const double near[3] = {0, 0, 5e-4}, far[3] = {0, 0, 0.1};
  const int ground = surftest::add_plane(sb, kO, kX, kY);
  const int close = surftest::add_plane(sb, near, kX, kY);
  const int apart = surftest::add_plane(sb, far, kX, kY);
  double p[3] = {1, 2, 3}, n1[3], n2[3], uv1[2] = {0, 0}, uv2[2] = {0, 0};
  // The planes are 5e-4 apart, under the tolerance of 1e-3. The point keeps its x and y and ends
  // halfway between them, at z = 2.5e-4.
  ASSERT_EQ(point_on_two_surfaces(&sb.b, ground, close, 1e-3, p, n1, n2, uv1, uv2, 0), 0);
  EXPECT_NEAR(p[0], 1.0, 1e-12);
  EXPECT_NEAR(p[1], 2.0, 1e-12);
  EXPECT_NEAR(p[2], 2.5e-4, 1e-12);
  double q[3] = {1, 2, 3};
  // A gap of 0.1 is a hundred times the tolerance, and parallel planes have no common line to move
  // to, so the call fails.
  EXPECT_EQ(point_on_two_surfaces(&sb.b, ground, apart, 1e-3, q, n1, n2, uv1, uv2, 0), -1);
}

}  // namespace
