// Plane records from a point and a normal, and NURBS psurfaces from NX B-surface data,
// the surfaces sampled beside Open CASCADE's surface of the same poles and knots.

#include <gtest/gtest.h>

#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pnt.hxx>

#include <cmath>
#include <vector>

#include "dbio/src/UG/RD_UG/curves/ug_plane_bsurface.h"
#include "geometry/curves/planes_lines.h"
#include "geometry/surfaces/psurface_eval.h"

namespace {

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

TEST(perpendicular_vector, rule_cases) {
  struct pcase {
    double dir[3];
    double want[3];
    int status;
  };
  const double h = std::sqrt(0.5);
  const pcase cases[] = {
      {{0, 0, 1}, {-1, 0, 0}, 0},
      {{1, 1, 1}, {-h, h, 0}, 0},
      {{0, 3, 4}, {0, -0.8, 0.6}, 0},   // |x| smallest, below |z|: x zeroed
      {{3, 0, 4}, {-0.8, 0, 0.6}, 0},   // |y| smallest: y zeroed
      {{0, 0, 0}, {0, 0, 0}, -1},
  };
  for (const pcase& c : cases) {
    double r[3] = {9, 9, 9};
    EXPECT_EQ(get_perpendicular_vector(c.dir, r), c.status);
    if (c.status != 0) continue;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(r[k], c.want[k], 1e-12) << c.dir[0] << c.dir[1];
    EXPECT_NEAR(dot(r, c.dir), 0.0, 1e-12);
  }
}

TEST(plane_from_point_normal, equation_axes_and_zero_normal) {
  const double pt[3] = {0, 0, 5}, n[3] = {0, 0, 1};
  gco::plane* p = nullptr;
  ASSERT_EQ(plane_from_point_normal(pt, n, &p), 0);
  EXPECT_EQ(p->rec_type, 22);
  EXPECT_DOUBLE_EQ(p->a, 0.0);
  EXPECT_DOUBLE_EQ(p->b, 0.0);
  EXPECT_DOUBLE_EQ(p->c, 1.0);
  EXPECT_DOUBLE_EQ(p->d, -5.0);
  for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(p->org[k], pt[k]);
  EXPECT_NEAR(dot(p->uvec, p->uvec), 1.0, 1e-12);
  EXPECT_NEAR(dot(p->uvec, n), 0.0, 1e-12);
  const double nxu[3] = {n[1] * p->uvec[2] - n[2] * p->uvec[1],
                         n[2] * p->uvec[0] - n[0] * p->uvec[2],
                         n[0] * p->uvec[1] - n[1] * p->uvec[0]};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(p->vvec[k], nxu[k], 1e-12);
  free_plane(&p);

  // A normal of length 2: the equation keeps the factor, every sampled point of the plane
  // satisfies it, and the axes stay unit so org + s u + t v is s and t away.
  const double q[3] = {1, -2, 3}, n2[3] = {0, 1.2, -1.6};
  ASSERT_EQ(plane_from_point_normal(q, n2, &p), 0);
  EXPECT_DOUBLE_EQ(p->b, 1.2);
  EXPECT_DOUBLE_EQ(p->c, -1.6);
  EXPECT_DOUBLE_EQ(p->d, -(1.2 * -2 - 1.6 * 3));
  EXPECT_NEAR(dot(p->vvec, p->vvec), 1.0, 1e-12);
  EXPECT_NEAR(dot(p->uvec, p->vvec), 0.0, 1e-12);
  for (double s : {-3.0, 0.5, 7.0})
    for (double t : {-1.0, 2.0}) {
      double x[3];
      for (int k = 0; k < 3; ++k) x[k] = p->org[k] + s * p->uvec[k] + t * p->vvec[k];
      EXPECT_NEAR(p->a * x[0] + p->b * x[1] + p->c * x[2] + p->d, 0.0, 1e-12);
    }
  free_plane(&p);

  const double zero[3] = {0, 0, 0};
  p = nullptr;
  EXPECT_EQ(plane_from_point_normal(pt, zero, &p), -2);
  EXPECT_EQ(p, nullptr);
}

// NX B-surface data: poles (x w, y w, z w, w), u fastest, and full knot vectors.
struct nx_bsurface {
  int nu, nv, ku, kv;
  std::vector<double> knots_u, knots_v, poles;
};

// Open CASCADE's surface of the same data (knots given one by one with multiplicity 1, so
// an unclamped vector stays unclamped and its valid range is knot[k-1] .. knot[n]).
Handle(Geom_BSplineSurface) occt_surface(const nx_bsurface& b) {
  TColgp_Array2OfPnt P(1, b.nu, 1, b.nv);
  TColStd_Array2OfReal W(1, b.nu, 1, b.nv);
  for (int j = 0; j < b.nv; ++j)
    for (int i = 0; i < b.nu; ++i) {
      const double* q = &b.poles[4 * (j * b.nu + i)];
      P.SetValue(i + 1, j + 1, gp_Pnt(q[0] / q[3], q[1] / q[3], q[2] / q[3]));
      W.SetValue(i + 1, j + 1, q[3]);
    }
  auto distinct = [](const std::vector<double>& k, TColStd_Array1OfReal** kn,
                     TColStd_Array1OfInteger** mu) {
    std::vector<double> v;
    std::vector<int> m;
    for (double x : k) {
      if (!v.empty() && x == v.back()) {
        ++m.back();
      } else {
        v.push_back(x);
        m.push_back(1);
      }
    }
    *kn = new TColStd_Array1OfReal(1, static_cast<int>(v.size()));
    *mu = new TColStd_Array1OfInteger(1, static_cast<int>(v.size()));
    for (size_t i = 0; i < v.size(); ++i) {
      (*kn)->SetValue(static_cast<int>(i) + 1, v[i]);
      (*mu)->SetValue(static_cast<int>(i) + 1, m[i]);
    }
  };
  TColStd_Array1OfReal *uk, *vk;
  TColStd_Array1OfInteger *um, *vm;
  distinct(b.knots_u, &uk, &um);
  distinct(b.knots_v, &vk, &vm);
  Handle(Geom_BSplineSurface) s =
      new Geom_BSplineSurface(P, W, *uk, *vk, *um, *vm, b.ku - 1, b.kv - 1);
  delete uk;
  delete vk;
  delete um;
  delete vm;
  return s;
}

nx_bsurface make_bsurface(bool rational, bool unclamped_u) {
  nx_bsurface b{5, 4, 4, 3, {}, {}, {}};
  if (unclamped_u)
    for (int i = 0; i < b.nu + b.ku; ++i) b.knots_u.push_back(0.5 * i);  // uniform, open ends
  else
    b.knots_u = {0, 0, 0, 0, 1.5, 3, 3, 3, 3};
  b.knots_v = {1, 1, 1, 2, 4, 4, 4};
  for (int j = 0; j < b.nv; ++j)
    for (int i = 0; i < b.nu; ++i) {
      const double x = 10.0 * i + 3.0, y = 7.0 * j - 2.0, z = std::sin(i + 2.0 * j) * 4.0;
      const double w = rational ? 0.6 + 0.35 * ((i * 3 + j * 5) % 4) : 2.5;
      b.poles.insert(b.poles.end(), {x * w, y * w, z * w, w});
    }
  return b;
}

int convert(const nx_bsurface& b, int cu, int cv, gco::psurface** s) {
  const double unused[4] = {0, 0, 0, 0};
  return bsurface_to_psurface(b.nu, b.nv, b.ku, b.kv, cu, cv, unused, b.knots_u.data(),
                              b.knots_v.data(), b.poles.data(), s);
}

// Largest distance between our surface at (u - shift_u, v - shift_v) and Open CASCADE's at
// (u, v) over a 25 x 25 grid of its valid range.
double max_gap(const gco::psurface* s, const Handle(Geom_BSplineSurface) & o, double shift_u,
               double shift_v) {
  double u0, u1, v0, v1;
  o->Bounds(u0, u1, v0, v1);
  double worst = 0.0;
  for (int i = 0; i <= 24; ++i)
    for (int j = 0; j <= 24; ++j) {
      const double u = u0 + (u1 - u0) * i / 24.0, v = v0 + (v1 - v0) * j / 24.0;
      const double uv[2] = {u - shift_u, v - shift_v};
      double x[3];
      if (eval_psurface_points(s, 1, uv, x) != 0) return 1e30;
      const gp_Pnt q = o->Value(u, v);
      worst = std::fmax(worst, std::hypot(x[0] - q.X(), x[1] - q.Y(), x[2] - q.Z()));
    }
  return worst;
}

TEST(bsurface_to_psurface, equal_weights_give_a_polynomial_surface) {
  const nx_bsurface b = make_bsurface(false, false);
  gco::psurface* s = nullptr;
  ASSERT_EQ(convert(b, 0, 0, &s), 0);
  EXPECT_EQ(s->kind, 'n');
  EXPECT_EQ(s->rational, 0);
  EXPECT_EQ(s->degree_u, 3);
  EXPECT_EQ(s->degree_v, 2);
  EXPECT_EQ(s->ncols, 5);
  EXPECT_EQ(s->nrows, 4);
  for (int r = 0; r < s->nrows; ++r)
    for (int c = 0; c < s->ncols; ++c) EXPECT_DOUBLE_EQ(s->rows[r][4 * c + 3], 1.0);
  // The first pole's numbers as given are the origin (here w times the point).
  EXPECT_DOUBLE_EQ(s->origin[0], b.poles[0]);
  EXPECT_LT(max_gap(s, occt_surface(b), 0.0, 0.0), 1e-9);
  free_psurface(&s);
}

TEST(bsurface_to_psurface, rational_surface_matches_at_dense_samples) {
  const nx_bsurface b = make_bsurface(true, false);
  gco::psurface* s = nullptr;
  ASSERT_EQ(convert(b, 0, 0, &s), 0);
  EXPECT_EQ(s->rational, 1);
  EXPECT_DOUBLE_EQ(s->rows[0][3], 1.0);
  EXPECT_LT(max_gap(s, occt_surface(b), 0.0, 0.0), 1e-9);
  free_psurface(&s);
}

TEST(bsurface_to_psurface, closed_u_trims_to_the_valid_knot_range) {
  const nx_bsurface b = make_bsurface(true, true);
  const double lo = b.knots_u[b.ku - 1], hi = b.knots_u[b.nu];
  gco::psurface* open = nullptr;
  ASSERT_EQ(convert(b, 0, 0, &open), 0);
  // Not closed: the knots as NX gave them without their ends, nothing cut.
  EXPECT_EQ(open->ncols, b.nu);
  for (int i = 0; i < b.nu + b.ku - 2; ++i) EXPECT_DOUBLE_EQ(open->uknots[i], b.knots_u[i + 1]);
  EXPECT_EQ(open->uclosed, 0);
  free_psurface(&open);

  gco::psurface* s = nullptr;
  ASSERT_EQ(convert(b, 1, 0, &s), 0);
  const int m = s->ncols + s->degree_u - 1;
  EXPECT_NEAR(s->uknots[0], 0.0, 1e-12);
  EXPECT_NEAR(s->uknots[m - 1], hi - lo, 1e-12);
  EXPECT_LT(max_gap(s, occt_surface(b), lo, 0.0), 1e-8);
  free_psurface(&s);
}

TEST(bsurface_to_psurface, bad_data_makes_nothing) {
  nx_bsurface b = make_bsurface(true, false);
  gco::psurface* s = nullptr;
  b.poles[7] = 0.0;  // a zero weight
  EXPECT_EQ(convert(b, 0, 0, &s), -2);
  EXPECT_EQ(s, nullptr);
  b = make_bsurface(true, false);
  b.knots_v[4] = 1.5;  // knots going back
  EXPECT_EQ(convert(b, 0, 0, &s), -2);
  EXPECT_EQ(s, nullptr);
  b = make_bsurface(true, false);
  b.ku = 6;  // more order than poles
  EXPECT_EQ(convert(b, 0, 0, &s), -1);
  EXPECT_EQ(s, nullptr);
}

}  // namespace
