// Psurface sides reshaped for the solid fixer's edge stage: the net operations checked by
// sampling the surfaces they make, the boundary-row fit onto analytic surfaces, and edges
// along a psurface side repaired against a plane or a cylinder, every result sampled
// against the closed form of the surface it must meet.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/layer_services.h"
#include "brep/fixer/psurf_edge_fix.h"
#include "brep/fixer/psurf_row_fit.h"
#include "brep/fixer/psurf_side_ops.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/geometry_services.h"
#include "gco/records/edge.h"
#include "gco/records/point.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/surfaces/iso_curves.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/surface_fixtures.h"

namespace {

using surftest::surface_block;

// Kind 'n' psurface whose point (i column, j row) is f(i, j); weights w(i, j) (1 when null).
gco::psurface* make_ps(int du, int dv, const std::vector<double>& uk, const std::vector<double>& vk,
                       const std::function<void(int, int, double*)>& f,
                       const std::function<double(int, int)>& w = nullptr, int rational = 0) {
  const int nc = static_cast<int>(uk.size()) - du + 1, nr = static_cast<int>(vk.size()) - dv + 1;
  std::vector<double> pts(4 * nc * nr);
  for (int j = 0; j < nr; ++j)
    for (int i = 0; i < nc; ++i) {
      double* p = &pts[4 * (j * nc + i)];
      f(i, j, p);
      p[3] = w ? w(i, j) : 1.0;
    }
  const double org[3] = {0, 0, 0};
  return create_psurface(802, du, dv, nc, nr, pts.data(), 0.0, uk.data(), vk.data(), org, 0, 0,
                         rational, 0, 0, 0, 0);
}

// Greville abscissae of a stored knot array (degree p): where a flat net puts its points so
// that the surface's coordinate equals its parameter.
std::vector<double> greville(const std::vector<double>& k, int p) {
  std::vector<double> full = {k.front()};
  full.insert(full.end(), k.begin(), k.end());
  full.push_back(k.back());
  const int n = static_cast<int>(k.size()) - p + 1;
  std::vector<double> g(n);
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int j = 1; j <= p; ++j) s += full[i + j];
    g[i] = s / p;
  }
  return g;
}

std::vector<double> eval_ps(gco_block* b, int id, const std::vector<double>& uv) {
  std::vector<double> out(3 * (uv.size() / 2));
  EXPECT_EQ(eval_surface_points(b, id, static_cast<int>(uv.size() / 2), uv.data(), out.data()), 0);
  return out;
}

gco::psurface* ps_of(surface_block& sb, int id) { return static_cast<gco::psurface*>(sb.record(id)); }

// ---------------------------------------------------------------------------------------
// Net operations

TEST(PsurfSideOps, LinearDirectionsRaisedKeepTheSurface) {
  struct row {
    int du, dv;
    std::vector<double> uk, vk;
  } rows[] = {
      {1, 1, {0, 1, 2.5}, {0, 1}},             // bilinear: both raised
      {1, 3, {0, 0.5, 1}, {0, 0, 0, 1, 1, 1}},  // only u raised
  };
  for (const row& r : rows) {
    surface_block sb;
    gco::psurface* ps = make_ps(r.du, r.dv, r.uk, r.vk, [](int i, int j, double* p) {
      p[0] = i + 0.1 * j * j;
      p[1] = j - 0.2 * i;
      p[2] = 0.3 * i * j + ((i + j) % 2) * 0.4;
    });
    ps->uniform_v = 1;
    const int a = surftest::add_psurface(sb, ps);
    gco::psurface* up = nullptr;
    ASSERT_EQ(raise_linear_psurf_degree(ps_of(sb, a), 3, &up), 0);
    const int b = surftest::add_psurface(sb, up);
    const int m_u = ps_of(sb, a)->ncols, m_v = ps_of(sb, a)->nrows;
    EXPECT_EQ(up->degree_u, 3);
    EXPECT_EQ(up->ncols, 3 * (m_u - 1) + 1);
    if (r.dv == 1) {
      EXPECT_EQ(up->nrows, 3 * (m_v - 1) + 1);
      EXPECT_EQ(up->uniform_v, 0);
    } else {
      EXPECT_EQ(up->degree_v, 3);
      EXPECT_EQ(up->nrows, m_v);
      EXPECT_EQ(up->uniform_v, 1);
      for (int i = 0; i < m_v + 2; ++i) EXPECT_EQ(up->vknots[i], r.vk[i]);
    }
    std::vector<double> uv;
    for (int i = 0; i <= 10; ++i)
      for (int j = 0; j <= 10; ++j) {
        uv.push_back(r.uk.front() + (r.uk.back() - r.uk.front()) * i / 10.0);
        uv.push_back(r.vk.front() + (r.vk.back() - r.vk.front()) * j / 10.0);
      }
    const auto pa = eval_ps(&sb.b, a, uv), pb = eval_ps(&sb.b, b, uv);
    for (size_t k = 0; k < pa.size(); ++k) EXPECT_NEAR(pa[k], pb[k], 1e-12);
  }
  // No linear direction: nothing made.
  surface_block sb;
  gco::psurface* cubic = make_ps(3, 3, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1},
                                 [](int i, int j, double* p) { p[0] = i, p[1] = j, p[2] = 0; });
  gco::psurface* out = cubic;
  EXPECT_EQ(raise_linear_psurf_degree(cubic, 3, &out), -1);
  EXPECT_EQ(out, nullptr);
  free_psurface(&cubic);
}

TEST(PsurfSideOps, SnapsToNearbyDistinctKnots) {
  // Knots 0, 1, 2 in u, fraction 0.001.
  gco::psurface* ps = make_ps(1, 1, {0, 1, 2}, {0, 1}, [](int i, int j, double* p) {
    p[0] = i, p[1] = j, p[2] = 0;
  });
  struct row {
    double in, out;
    int snapped;
  } rows[] = {
      {0.9995, 1.0, 1}, {1.0015, 1.0015, 0}, {0.0004, 0.0, 1}, {1.9991, 2.0, 1},
      {1.0009, 1.0, 1}, {0.5, 0.5, 0},       {2.0005, 2.0005, 0},
  };
  for (const row& r : rows) {
    double v = r.in;
    EXPECT_EQ(snap_to_distinct_knot(ps, &v, 1, 0.001), r.snapped) << r.in;
    EXPECT_DOUBLE_EQ(v, r.out) << r.in;
  }
  free_psurface(&ps);
}

TEST(PsurfSideOps, KnotTrimsSnapOnlyInward) {
  struct row {
    int bound;
    double low, high, lo_out, hi_out;
  } rows[] = {
      {1, 1.0005, 2.0, 1.0005, 2.0},  // snapped knot 1 lies below the bound: trimmed at it
      {1, 0.9995, 2.0, 1.0, 2.0},     // snapped inward
      {2, 0.0, 1.0005, 0.0, 1.0},     // high bound snapped inward
      {2, 0.0, 0.9995, 0.0, 0.9995},  // snapped knot above the high bound: trimmed at it
  };
  for (const row& r : rows) {
    surface_block sb;
    const int id = surftest::add_psurface(
        sb, make_ps(3, 1, {0, 0, 0, 1, 2, 2, 2}, {0, 1},
                    [](int i, int j, double* p) { p[0] = i, p[1] = j, p[2] = 0.1 * i * i; }));
    ASSERT_EQ(trim_surface_at_knot(&sb.b, id, 1, r.bound, r.low, r.high), 0);
    const gco::psurface* ps = ps_of(sb, id);
    EXPECT_NEAR(ps->uknots[0], r.lo_out, 1e-12);
    EXPECT_NEAR(ps->uknots[ps->ncols + ps->degree_u - 2], r.hi_out, 1e-12);
  }
  surface_block sb;
  const int id = surftest::add_psurface(
      sb, make_ps(1, 1, {0, 1}, {0, 1}, [](int i, int j, double* p) { p[0] = i, p[1] = j, p[2] = 0; }));
  EXPECT_EQ(trim_surface_at_knot(&sb.b, id, 3, 1, 0.2, 0.8), 0);
  EXPECT_EQ(ps_of(sb, id)->uknots[0], 0.0);
}

TEST(PsurfSideOps, SharedSideCopiedSameWayAndMirrored) {
  // A's side u = umax (form 2) runs along v from y = 0 to y = 3 at x = 1; B lies beyond it
  // and meets it with its side u = umin (form 1), its v running the same way or reversed.
  const std::vector<double> vk_a = {0, 0, 0, 0.4, 1, 1, 1};
  for (bool mirrored : {false, true}) {
    surface_block sb;
    const int a = surftest::add_psurface(
        sb, make_ps(1, 3, {0, 1}, vk_a, [](int i, int j, double* p) {
          p[0] = i, p[1] = 0.75 * j, p[2] = (i == 1) ? 0.05 * j * (4 - j) : 0.0;
        }));
    const std::vector<double> vk_b = {2, 2, 2, 2.3, 5, 5, 5};
    const int b = surftest::add_psurface(
        sb, make_ps(1, 3, {0, 1}, vk_b, [mirrored](int i, int j, double* p) {
          const int jj = mirrored ? 4 - j : j;
          p[0] = 1 + i, p[1] = 0.7 * jj + (jj == 4 ? 0.2 : 0.0), p[2] = 0.01 * jj;
        }));
    // B's corners must equal A's: pin them.
    gco::psurface* B = ps_of(sb, b);
    B->rows[0][1] = mirrored ? 3.0 : 0.0;
    B->rows[4][1] = mirrored ? 0.0 : 3.0;
    B->rows[0][2] = B->rows[4][2] = 0.0;
    ASSERT_EQ(copy_psurf_boundary(&sb.b, a, 2, b, 1), 0);
    EXPECT_EQ(B->vknots[0], 2.0);
    EXPECT_EQ(B->vknots[6], 5.0);
    for (int i = 1; i < 6; ++i) {
      const double frac = (vk_a[i] - vk_a[0]) / (vk_a[6] - vk_a[0]);
      const double want = mirrored ? 5.0 - 3.0 * frac : 2.0 + 3.0 * frac;
      EXPECT_NEAR(B->vknots[mirrored ? 6 - i : i], want, 1e-12) << i;
    }
    // The two sides are one curve: sample both.
    for (int s = 0; s <= 20; ++s) {
      const double f = s / 20.0;
      const double uva[2] = {1.0, f};
      const double uvb[2] = {0.0, 2.0 + 3.0 * (mirrored ? 1.0 - f : f)};
      double pa[3], pb[3];
      ASSERT_EQ(eval_surface_points(&sb.b, a, 1, uva, pa), 0);
      ASSERT_EQ(eval_surface_points(&sb.b, b, 1, uvb, pb), 0);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(pa[k], pb[k], 1e-12) << s;
    }
  }
  // Sides of 4 and 5 points are not copied, and B stays as it was.
  surface_block sb;
  const int a = surftest::add_psurface(sb, make_ps(1, 3, {0, 1}, {0, 0, 0, 1, 1, 1},
                                                   [](int i, int j, double* p) {
                                                     p[0] = i, p[1] = j, p[2] = 0;
                                                   }));
  const int b = surftest::add_psurface(sb, make_ps(1, 3, {0, 1}, {0, 0, 0, 0.5, 1, 1, 1},
                                                   [](int i, int j, double* p) {
                                                     p[0] = 1 + i, p[1] = 0.75 * j, p[2] = 0.1 * j;
                                                   }));
  ps_of(sb, b)->rows[4][1] = 3.0;
  ps_of(sb, b)->rows[4][2] = 0.0;
  const double before = ps_of(sb, b)->rows[2][2];
  EXPECT_EQ(copy_psurf_boundary(&sb.b, a, 2, b, 1), -1);
  EXPECT_EQ(ps_of(sb, b)->rows[2][2], before);
  EXPECT_EQ(ps_of(sb, b)->vknots[3], 0.5);
}

// ---------------------------------------------------------------------------------------
// Edges along a psurface side

constexpr double kFixTol = 1e-6;
constexpr double kEdgeTol = 0.95 * kFixTol;

// One edge between a psurface face and its neighbour: the edge curve a string between the
// vertices (in the given order), the tables' entries for it.
struct edge_case {
  surface_block sb;
  int ps = -1, other = -1, curve = -1, edge = -1, v[2] = {-1, -1};
  edge_data ed;
  std::vector<vertex_data> verts;

  void add_edge(const double* p0, const double* p1, int form, int codes[2], int nsurf = 3) {
    const double pts[6] = {p0[0], p0[1], p0[2], p1[0], p1[1], p1[2]};
    curve = sb.add(GCO_STRING, surftest::line(pts, pts + 3));
    for (int k = 0; k < 2; ++k) v[k] = sb.add(GCO_VERTEX, create_vertex(2300, pts + 3 * k, 0, 0, nullptr));
    const int32_t vid[2] = {v[0], v[1]};
    edge = sb.add(GCO_EDGE, create_edge(2200, curve, 0, nullptr, vid));
    ed.edge = edge;
    ed.start = 0;
    ed.end = 1;
    ed.surf1 = ps;
    ed.surf2 = other;
    ed.form1 = form;
    verts.resize(2);
    for (int k = 0; k < 2; ++k) {
      verts[k].vertex = v[k];
      verts[k].nsurf = nsurf;
      verts[k].surfaces = {ps, other};
      verts[k].codes = {codes[k], 0};
    }
  }
  gco::psurface* psurf() { return ps_of(sb, ps); }
  double* vpos(int k) { return static_cast<gco::vertex*>(sb.record(v[k]))->org; }
  std::vector<double> curve_points(int count) {
    std::vector<double> t(count), out(3 * count);
    for (int i = 0; i < count; ++i) t[i] = i / (count - 1.0);
    EXPECT_EQ(eval_gco_curve(&sb.b, curve, count, t.data(), 1, out.data()), 0);
    return out;
  }
};

// The face y in [0, 1] x in [0, 4] of a box, a bicubic psurface with x = u, y = v on a flat
// net (z = 0), its side v = vmin (form 3, row 0) lifted by `miss` off the neighbour's plane
// y = 0 between columns first and last.
void box_face(edge_case* c, double miss, int first = 0, int last = 6) {
  const std::vector<double> uk = {0, 0, 0, 1, 2, 3, 4, 4, 4}, vk = {0, 0, 0, 1, 1, 1};
  const auto gu = greville(uk, 3), gv = greville(vk, 3);
  c->ps = surftest::add_psurface(c->sb, make_ps(3, 3, uk, vk, [&](int i, int j, double* p) {
    p[0] = gu[i], p[1] = gv[j], p[2] = 0.0;
    if (j == 0 && i >= first && i <= last) p[1] += miss;
  }));
  const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
  c->other = surftest::add_plane(c->sb, o, x, z);
}

// The side's largest distance from y = 0 over its whole length.
double side_miss(edge_case& c, double u0 = 0.0, double u1 = 4.0) {
  std::vector<double> uv;
  for (int i = 0; i <= 40; ++i) uv.push_back(u0 + (u1 - u0) * i / 40.0), uv.push_back(0.0);
  const auto p = eval_ps(&c.sb.b, c.ps, uv);
  double worst = 0.0;
  for (size_t i = 0; i < p.size(); i += 3) worst = std::max(worst, std::fabs(p[i + 1]));
  return worst;
}

class PsurfEdgeFix : public ::testing::Test {
 protected:
  void SetUp() override { install_layer_services(); }
};

TEST_F(PsurfEdgeFix, BoxSideMissingItsPlaneIsPushedOntoIt) {
  // The old curve runs from corner 0 to corner 1 or the other way round (swapped corners).
  for (bool swapped : {false, true}) {
    edge_case c;
    box_face(&c, 1e-5);
    const double a[3] = {0, 0, 0}, b[3] = {4, 0, 0};
    int codes[2] = {1, 2}, rcodes[2] = {2, 1};
    if (swapped)
      c.add_edge(b, a, 3, rcodes);
    else
      c.add_edge(a, b, 3, codes);
    c.ed.gap1 = c.ed.gap2 = c.ed.face_gap = 1e-5;
    ASSERT_GT(side_miss(c), 0.9e-5);
    ASSERT_EQ(fix_psurf_edge_type3(&c.sb.b, kEdgeTol, c.ps, 3, c.other, c.ed, c.verts), 0);
    EXPECT_LT(side_miss(c), kEdgeTol);
    // The edge curve is the side itself, from the old curve's start to its end.
    ASSERT_EQ(c.sb.b.slots[c.curve].header->type, GCO_PCURVE);
    const auto pts = c.curve_points(21);
    const double* start = swapped ? b : a;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(pts[k], start[k], 1e-12);
    for (int i = 0; i < 21; ++i) {
      const double* p = &pts[3 * i];
      const double uv[2] = {p[0], 0.0};
      const auto on = eval_ps(&c.sb.b, c.ps, {uv[0], uv[1]});
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], on[k], 1e-9) << i;
      EXPECT_LT(std::fabs(p[1]), kEdgeTol);
    }
    // The rest of the face did not move.
    EXPECT_NEAR(c.psurf()->rows[1][1], 1.0 / 3.0, 1e-15);
  }
}

TEST_F(PsurfEdgeFix, SidePushTapersOnlyForPartialEdges) {
  // Edge from u = 0 to u = b on the side; factor expected at control points 0, 2 and 6 of
  // the side (1 moved fully onto the plane, 0 left alone). An edge over more than 90 % of
  // the side moves all of it.
  struct row {
    double b;
    double f0, f2, f6;
  } rows[] = {
      {4.0, 1, 1, 1},
      {3.7, 1, 1, 1},
      {1.5, 1, 2.5 / 3.0, 0},  // near the start: taper over the last p points before g
  };
  for (const row& r : rows) {
    edge_case c;
    box_face(&c, 1e-5);
    const double a[3] = {0, 0, 0}, b[3] = {r.b, 0, 0};
    int codes[2] = {1, 0};
    c.add_edge(a, b, 3, codes);
    c.ed.gap1 = c.ed.gap2 = c.ed.face_gap = 1e-5;
    ASSERT_EQ(move_psurf_edge_to_plane(&c.sb.b, c.ps, 3, c.other, c.ed), 0) << r.b;
    const double* row0 = c.psurf()->rows[0];
    EXPECT_NEAR(row0[4 * 0 + 1], 1e-5 * (1 - r.f0), 1e-12) << r.b;
    EXPECT_NEAR(row0[4 * 2 + 1], 1e-5 * (1 - r.f2), 1e-12) << r.b;
    EXPECT_NEAR(row0[4 * 6 + 1], 1e-5 * (1 - r.f6), 1e-12) << r.b;
  }
}

TEST_F(PsurfEdgeFix, SideMovesAreClampedToTwiceTheEdgeGap) {
  edge_case c;
  box_face(&c, 1e-3);
  const double a[3] = {0, 0, 0}, b[3] = {4, 0, 0};
  int codes[2] = {1, 2};
  c.add_edge(a, b, 3, codes);
  c.ed.gap1 = c.ed.gap2 = 1e-4;
  c.ed.face_gap = 2e-4;
  ASSERT_EQ(move_psurf_edge_to_plane(&c.sb.b, c.ps, 3, c.other, c.ed), 0);
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(c.psurf()->rows[0][4 * i + 1], 1e-3 - 4e-4, 1e-12);
}

TEST_F(PsurfEdgeFix, SurfacesThatMeetOnlyGiveTheEdgeTheBoundary) {
  edge_case c;
  box_face(&c, 1e-7);
  // The other surface is a psurface too, so the plane push does not apply.
  const double o[3] = {0, 0, 0};
  (void)o;
  c.other = surftest::add_psurface(c.sb, make_ps(1, 1, {0, 4}, {0, 1}, [](int i, int j, double* p) {
    p[0] = 4.0 * i, p[1] = 0.0, p[2] = -1.0 * j;
  }));
  const double a[3] = {4, 0, 0}, b[3] = {0, 0, 0};
  int codes[2] = {2, 1};
  c.add_edge(a, b, 3, codes);
  c.ed.face_gap = 1e-7;
  const double before = c.psurf()->rows[0][1];
  ASSERT_EQ(fix_psurf_edge_type3(&c.sb.b, kEdgeTol, c.ps, 3, c.other, c.ed, c.verts), 0);
  EXPECT_EQ(c.psurf()->rows[0][1], before);
  ASSERT_EQ(c.sb.b.slots[c.curve].header->type, GCO_PCURVE);
  const auto pts = c.curve_points(3);
  EXPECT_NEAR(pts[0], 4.0, 1e-12);
  EXPECT_NEAR(pts[6], 0.0, 1e-12);
}

// ---------------------------------------------------------------------------------------
// Boundary-row fit

// A strip in the plane y = 0, x in [0, 4] along u (cubic Bezier, weights w), z in [0, 1]
// along v (linear); its side v = vmin (form 3) is the row fitted.
int add_strip_ps(surface_block& sb, const double w[4] = nullptr) {
  return surftest::add_psurface(
      sb, make_ps(3, 1, {0, 0, 0, 4, 4, 4}, {0, 1},
                  [](int i, int j, double* p) { p[0] = 4.0 * i / 3.0, p[1] = 0.0, p[2] = j; },
                  w ? std::function<double(int, int)>([w](int i, int) { return w[i]; }) : nullptr,
                  w ? 1 : 0));
}

// Cylinder about the z axis through (2, -1.5): radius 2.5 meets y = 0 at x = 0 and x = 4
// and bulges to y = 1 between.
int add_bulge_cylinder(surface_block& sb) {
  const double c[3] = {2, -1.5, 0}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
  return surftest::add_cylinder(sb, 2.5, c, x, z);
}
double off_bulge(const double* p) { return std::fabs(std::hypot(p[0] - 2.0, p[1] + 1.5) - 2.5); }

// The strip's boundary pcurve, tagged with its target surface.
gco::pcurve* tagged_boundary(gco::psurface* ps, int target) {
  gco::pcurve* pc = nullptr;
  EXPECT_EQ(psurface_iso_pcurve_by_kind(ps, 2, 0.0, 1, &pc), 0);
  if (pc && target >= 0) {
    pc->massage_surface = target;
    pc->massage_tag = kMassageSurfaceTag;
  }
  return pc;
}

struct row_copy {
  std::vector<double> pts, w, knots;
  int n = 0, p = 0;
  explicit row_copy(const gco::psurface* ps) {
    n = ps->ncols;
    p = ps->degree_u;
    for (int i = 0; i < n; ++i) {
      for (int k = 0; k < 3; ++k) pts.push_back(ps->rows[0][4 * i + k] + ps->origin[k]);
      w.push_back(ps->rows[0][4 * i + 3]);
    }
    knots.assign(ps->uknots, ps->uknots + n + p - 1);
  }
};

double side_off_bulge(surface_block& sb, int ps) {
  const gco::psurface* s = ps_of(sb, ps);
  const double u0 = s->uknots[0], u1 = s->uknots[s->ncols + s->degree_u - 2];
  std::vector<double> uv;
  for (int i = 0; i <= 60; ++i) uv.push_back(u0 + (u1 - u0) * i / 60.0), uv.push_back(0.0);
  const auto p = eval_ps(&sb.b, ps, uv);
  double worst = 0.0;
  for (size_t i = 0; i < p.size(); i += 3) worst = std::max(worst, off_bulge(&p[i]));
  return worst;
}

TEST_F(PsurfEdgeFix, RowFitRefinesByLevel) {
  // Started at level 1 the fit refines as often as it needs; started where no level is left
  // for the knots the single span needs, it fails and leaves the psurface as it was.
  const double tol = 1e-5;
  struct row {
    int level;
    int status;
  } rows[] = {{1, 0}, {5, -1}, {9, -1}};
  for (const row& r : rows) {
    surface_block sb;
    const int ps = add_strip_ps(sb);
    const int cyl = add_bulge_cylinder(sb);
    gco::pcurve* B = tagged_boundary(ps_of(sb, ps), cyl);
    row_copy rc(ps_of(sb, ps));
    const int st = massage_psurf_edge_to_surface(&sb.b, ps_of(sb, ps), 3, B, tol, rc.n, rc.p,
                                                 rc.knots.data(), rc.pts.data(), rc.w.data(), 0,
                                                 r.level);
    EXPECT_EQ(st, r.status) << r.level;
    const gco::psurface* s = ps_of(sb, ps);
    if (r.status == 0) {
      EXPECT_GT(s->ncols, 4);
      EXPECT_LT(side_off_bulge(sb, ps), tol);
      for (int j = 0; j < s->nrows; ++j)
        for (int i = 0; i < s->ncols; ++i) EXPECT_EQ(s->rows[j][4 * i + 3], 1.0);
    } else {
      EXPECT_EQ(s->ncols, 4);
      EXPECT_NEAR(s->rows[0][4 * 1 + 1], 0.0, 0.0);
    }
    free_pcurve(&B);
  }
}

TEST_F(PsurfEdgeFix, RowFitKeepsWeights) {
  const double w[4] = {1.0, 0.7, 0.9, 1.0};
  const double tol = 1e-5;
  surface_block sb;
  const int ps = add_strip_ps(sb, w);
  const int cyl = add_bulge_cylinder(sb);
  gco::pcurve* B = tagged_boundary(ps_of(sb, ps), cyl);
  row_copy rc(ps_of(sb, ps));
  ASSERT_EQ(massage_psurf_edge_to_surface(&sb.b, ps_of(sb, ps), 3, B, tol, rc.n, rc.p,
                                          rc.knots.data(), rc.pts.data(), rc.w.data(), 1, 1),
            0);
  const gco::psurface* s = ps_of(sb, ps);
  EXPECT_EQ(s->rational, 1);
  EXPECT_LT(side_off_bulge(sb, ps), tol);
  EXPECT_EQ(s->rows[0][3], 1.0);
  bool varied = false;
  for (int i = 0; i < s->ncols; ++i) varied |= std::fabs(s->rows[0][4 * i + 3] - 1.0) > 0.05;
  EXPECT_TRUE(varied);
  free_pcurve(&B);
}

TEST_F(PsurfEdgeFix, RowAlreadyOnItsSurfaceIsOnlyWrittenBack) {
  surface_block sb;
  const int ps = add_strip_ps(sb);
  const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
  const int plane = surftest::add_plane(sb, o, x, z);
  gco::pcurve* B = tagged_boundary(ps_of(sb, ps), plane);
  row_copy rc(ps_of(sb, ps));
  ASSERT_EQ(massage_psurf_edge_to_surface(&sb.b, ps_of(sb, ps), 3, B, 1e-6, rc.n, rc.p,
                                          rc.knots.data(), rc.pts.data(), rc.w.data(), 0, 1),
            0);
  const gco::psurface* s = ps_of(sb, ps);
  EXPECT_EQ(s->ncols, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(s->rows[0][4 * i], 4.0 * i / 3.0, 1e-12);
    EXPECT_NEAR(s->rows[0][4 * i + 1], 0.0, 1e-12);
  }
  free_pcurve(&B);
}

TEST_F(PsurfEdgeFix, NetEditsKeepTheSurfaceAndRefuseWhatTheyCannotDo) {
  surface_block sb;
  const double w[4] = {1.0, 0.6, 1.3, 1.0};
  const int ps = add_strip_ps(sb, w);
  ps_of(sb, ps)->rows[1][4 * 1 + 1] = 0.4;  // not flat
  const int ref = add_strip_ps(sb, w);
  ps_of(sb, ref)->rows[1][4 * 1 + 1] = 0.4;
  std::vector<double> uv;
  for (int i = 0; i <= 8; ++i)
    for (int j = 0; j <= 4; ++j) uv.push_back(0.5 * i), uv.push_back(0.25 * j);
  const auto want = eval_ps(&sb.b, ref, uv);
  auto same = [&](const char* what) {
    const auto got = eval_ps(&sb.b, ps, uv);
    for (size_t k = 0; k < got.size(); ++k) ASSERT_NEAR(got[k], want[k], 1e-12) << what;
  };
  // Knots with multiplicities; the record is replaced.
  gco::psurface* slot = ps_of(sb, ps);
  const double ku[2] = {1.0, 2.5};
  const int mu[2] = {2, 1};
  ASSERT_EQ(psurf_insert_u_knots(&slot, ku, mu, 2), 0);
  sb.b.slots[ps].record = slot;
  EXPECT_EQ(slot->ncols, 7);
  same("u knots");
  const double kv[1] = {0.5};
  const int mv[1] = {1};
  ASSERT_EQ(psurf_insert_v_knots(&slot, kv, mv, 1), 0);
  sb.b.slots[ps].record = slot;
  EXPECT_EQ(slot->nrows, 3);
  same("v knot");
  ASSERT_EQ(raise_psurf_degree(slot, 2, 2), 0);
  EXPECT_EQ(slot->degree_v, 3);
  same("v degree");
  ASSERT_EQ(raise_psurf_degree(slot, 1, 1), 0);
  EXPECT_EQ(slot->degree_u, 4);
  same("u degree");
  // Refusals leave the record as it is.
  const int mult4[1] = {5};
  gco::psurface* keep = slot;
  EXPECT_EQ(psurf_insert_u_knots(&slot, ku, mult4, 1), -1);
  EXPECT_EQ(slot, keep);
  for (char kind : {'s', 'z'}) {
    gco::psurface* other = create_psurface(kind == 's' ? 800 : 801, 3, 1, 4, 2,
                                           std::vector<double>(32, 0.5).data(), 0.0);
    gco::psurface* before = other;
    EXPECT_EQ(psurf_insert_u_knots(&other, ku, mv, 1), -1) << kind;
    EXPECT_EQ(psurf_insert_v_knots(&other, kv, mv, 1), -1) << kind;
    EXPECT_EQ(other, before);
    free_psurface(&other);
  }
  // Points that do not fit the new count are not written.
  const int nc = slot->ncols;
  std::vector<double> pts(3 * (nc + 2), 9.0), wts(nc + 2, 1.0);
  const double extra[1] = {1.7};
  EXPECT_EQ(fix_psurf_to_points(slot, 3, pts.data(), wts.data(), nc + 2, extra, 1), -1);
  EXPECT_EQ(fix_psurf_to_points(slot, 3, pts.data(), wts.data(), nc + 1, nullptr, 0), -1);
  EXPECT_EQ(slot->ncols, nc);
  same("refused writes");
}

// ---------------------------------------------------------------------------------------
// Sides slid onto planes and bent onto surfaces

TEST_F(PsurfEdgeFix, SideSlidAlongTheNetOntoATiltedPlane) {
  edge_case c;
  box_face(&c, 0.0);
  // The plane 0.1 x + y = 0: the side slides along the net's v lines onto it.
  const double o[3] = {0, 0, 0}, x[3] = {1 / std::sqrt(1.01), -0.1 / std::sqrt(1.01), 0},
               z[3] = {0, 0, 1};
  const int tilted = surftest::add_plane(c.sb, o, x, z);
  c.other = tilted;
  const double a[3] = {4, -0.4, 0}, b[3] = {0, 0, 0};
  int codes[2] = {2, 1};
  c.add_edge(a, b, 3, codes);
  ASSERT_EQ(project_psurf_edge_to_plane(&c.sb.b, c.ed, c.verts, tilted, c.ps, 3), 0);
  const auto g = greville({0, 0, 0, 1, 2, 3, 4, 4, 4}, 3);
  for (int i = 0; i < 7; ++i) {
    EXPECT_NEAR(c.psurf()->rows[0][4 * i], g[i], 1e-12) << i;
    EXPECT_NEAR(c.psurf()->rows[0][4 * i + 1], -0.1 * g[i], 1e-12) << i;
  }
  ASSERT_EQ(c.sb.b.slots[c.curve].header->type, GCO_PCURVE);
  const auto pts = c.curve_points(11);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(pts[k], a[k], 1e-12);
  for (int i = 0; i < 11; ++i) EXPECT_NEAR(0.1 * pts[3 * i] + pts[3 * i + 1], 0.0, 1e-12);
}

TEST_F(PsurfEdgeFix, SideSlideWithoutABoundaryCurveKeepsTheEdgeCurve) {
  edge_case c;
  box_face(&c, 1e-5);
  const double a[3] = {0, 0, 0}, b[3] = {4, 0, 0};
  int codes[2] = {1, 2};
  c.add_edge(a, b, 3, codes);
  void* old = c.sb.record(c.curve);
  c.psurf()->kind = 'q';  // no iso-curve can be taken from it
  EXPECT_EQ(project_psurf_edge_to_plane(&c.sb.b, c.ed, c.verts, c.other, c.ps, 3), -1);
  EXPECT_EQ(c.sb.b.slots[c.curve].header->type, GCO_STRING);
  EXPECT_EQ(c.sb.record(c.curve), old);
  const auto pts = c.curve_points(2);
  EXPECT_NEAR(pts[3], 4.0, 1e-15);
  c.psurf()->kind = 'n';
}

TEST_F(PsurfEdgeFix, SideDrivenOntoAnotherSurfaceFromSwappedCorners) {
  edge_case c;
  box_face(&c, 1e-5);
  // The neighbour is the plane y = 0 as a bilinear psurface.
  c.other = surftest::add_psurface(c.sb, make_ps(1, 1, {0, 1}, {0, 1}, [](int i, int j, double* p) {
    p[0] = -1.0 + 6.0 * i, p[1] = 0.0, p[2] = -2.0 + 3.0 * j;
  }));
  // The edge starts at the side's end corner; both vertices lie 5e-6 off the neighbour.
  const double a[3] = {4, 5e-6, 0}, b[3] = {0, 5e-6, 0};
  int codes[2] = {2, 1};
  c.add_edge(a, b, 3, codes);
  c.ed.face_gap = 1e-5;
  ASSERT_EQ(fix_psurf_edge_type3(&c.sb.b, kEdgeTol, c.ps, 3, c.other, c.ed, c.verts), 0);
  EXPECT_LT(side_miss(c), kEdgeTol);
  for (int k = 0; k < 2; ++k) EXPECT_LT(std::fabs(c.vpos(k)[1]), kEdgeTol) << k;
  EXPECT_NEAR(c.vpos(0)[0], 4.0, 1e-9);
  const auto pts = c.curve_points(11);
  EXPECT_NEAR(pts[0], 4.0, 1e-9);
  EXPECT_NEAR(pts[30], 0.0, 1e-9);
  for (int i = 0; i < 11; ++i) EXPECT_LT(std::fabs(pts[3 * i + 1]), kEdgeTol);
}

TEST_F(PsurfEdgeFix, LinearSideBentOntoACylinderBetweenItsVertices) {
  // Also with the cylinder at a gco id beyond 32,767: the fit still knows its target.
  for (int pad : {0, 33000}) {
  SCOPED_TRACE(pad);
  const double tol = 1e-4;
  edge_case c;
  c.ps = surftest::add_psurface(c.sb, make_ps(1, 1, {0, 4}, {0, 1}, [](int i, int j, double* p) {
    p[0] = 4.0 * i, p[1] = 0.0, p[2] = j;
  }));
  if (pad > 0) grow_gco_block(&c.sb.b, pad + 16);
  for (int i = 0; i < pad; ++i) c.sb.add(GCO_POINT, create_point(0));
  c.other = add_bulge_cylinder(c.sb);
  const double a[3] = {0.5, 0, 0}, b[3] = {3.5, 0, 0};
  int codes[2] = {0, 0};
  c.add_edge(a, b, 3, codes, 2);
  ASSERT_EQ(fit_psurf_edge_to_surface(&c.sb.b, tol, c.ps, 3, c.other, c.ed, c.verts, 0), 0);
  EXPECT_EQ(c.psurf()->degree_u, 3);
  // The vertices lie on the cylinder and at the ends of the edge curve, which is the side
  // between them, on the cylinder.
  const auto pts = c.curve_points(31);
  for (int k = 0; k < 2; ++k) {
    EXPECT_LT(off_bulge(c.vpos(k)), tol) << k;
    const double* end = &pts[k == 0 ? 0 : 90];
    EXPECT_LT(surftest::distance(end, c.vpos(k)), tol) << k;
  }
  EXPECT_LT(c.vpos(0)[0], c.vpos(1)[0]);
  for (int i = 0; i < 31; ++i) {
    const double* p = &pts[3 * i];
    EXPECT_LT(off_bulge(p), tol) << i;
    double foot[3], uv[2];
    ASSERT_EQ(eval_surface_point_normal(p, &c.sb.b, c.ps, 1e-9, 0, foot, uv), 0);
    EXPECT_LT(surftest::distance(p, foot), 1e-7) << i;
    EXPECT_NEAR(uv[1], 0.0, 1e-7) << i;
  }
  }
}

TEST_F(PsurfEdgeFix, FailedBendKeepsTheRaisedDegreeAndKnots) {
  edge_case c;
  c.ps = surftest::add_psurface(c.sb, make_ps(1, 1, {0, 4}, {0, 1}, [](int i, int j, double* p) {
    p[0] = 4.0 * i, p[1] = 0.0, p[2] = j;
  }));
  const double a[3] = {0.5, 0, 0}, b[3] = {3.5, 0, 0};
  int codes[2] = {0, 0};
  c.other = add_bulge_cylinder(c.sb);
  c.add_edge(a, b, 3, codes, 2);
  // The row is to be fitted onto a slot that holds no surface: the fit fails.
  EXPECT_NE(fit_psurf_edge_to_surface(&c.sb.b, 1e-4, c.ps, 3, c.curve, c.ed, c.verts, 0), 0);
  EXPECT_EQ(c.psurf()->degree_u, 3);
  EXPECT_EQ(c.psurf()->ncols, 4 + 6);  // three knots beside each vertex
  EXPECT_EQ(c.sb.b.slots[c.curve].header->type, GCO_STRING);
  // The surface is still the flat strip.
  const auto p = eval_ps(&c.sb.b, c.ps, {1.3, 0.0, 2.9, 0.7});
  EXPECT_NEAR(p[0], 1.3, 1e-12);
  EXPECT_NEAR(p[1], 0.0, 1e-12);
  EXPECT_NEAR(p[5], 0.7, 1e-12);
}

TEST_F(PsurfEdgeFix, RangeEndFlagsOfEdgesAlongASide) {
  struct row {
    double x0, x1;
    int flags;
  } rows[] = {{0, 4, 3}, {4, 0, 3}, {0.02, 1.5, 1}, {2.5, 3.97, 2}, {1, 3, 0}};
  for (const row& r : rows) {
    edge_case c;
    box_face(&c, 0.0);
    const double a[3] = {r.x0, 0, 0}, b[3] = {r.x1, 0, 0};
    int codes[2] = {0, 0};
    c.add_edge(a, b, 3, codes);
    int flags = -1;
    ASSERT_EQ(edge_range_end_flags(&c.sb.b, c.ps, 3, c.ed, &flags), 0);
    EXPECT_EQ(flags, r.flags) << r.x0 << " " << r.x1;
  }
}

TEST_F(PsurfEdgeFix, TangentSideAgainstAnotherPsurfaceByCase) {
  // A's side u = umax (form 2) at x = 1 along y; B continues beyond it with its side u =
  // umin (form 1) matching A's point for point up to 2e-3.
  auto build = [](edge_case* c, int other_type) {
    c->ps = surftest::add_psurface(c->sb, make_ps(1, 3, {0, 1}, {0, 0, 0, 1, 1, 1},
                                                  [](int i, int j, double* p) {
                                                    p[0] = i, p[1] = j, p[2] = i * 0.1 * j * (3 - j);
                                                  }));
    if (other_type == GCO_PSURFACE)
      c->other = surftest::add_psurface(c->sb, make_ps(1, 3, {0, 1}, {0, 0, 0, 1, 1, 1},
                                                       [](int i, int j, double* p) {
                                                         p[0] = 1 + i, p[1] = j;
                                                         p[2] = (1 - i) * 0.1 * j * (3 - j) +
                                                                ((j == 1 && i == 0) ? 2e-3 : 0.0);
                                                       }));
    const double a[3] = {1, 0, 0}, b[3] = {1, 3, 0};
    int codes[2] = {2, 4};
    if (other_type != GCO_PSURFACE) c->other = -1;
    c->add_edge(a, b, 2, codes);
    c->ed.face_gap = 2e-3;
    if (other_type != GCO_PSURFACE) c->other = c->curve;  // a slot that is no surface
  };
  {
    edge_case c;
    build(&c, GCO_PSURFACE);
    ASSERT_EQ(fix_psurf_edge_type0(&c.sb.b, kEdgeTol, c.ps, 2, c.other, 1, c.ed, c.verts), 0);
    for (int s = 0; s <= 20; ++s) {
      const auto pa = eval_ps(&c.sb.b, c.ps, {1.0, s / 20.0});
      const auto pb = eval_ps(&c.sb.b, c.other, {0.0, s / 20.0});
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(pa[k], pb[k], 1e-12) << s;
    }
    ASSERT_EQ(c.sb.b.slots[c.curve].header->type, GCO_PCURVE);
    const auto pts = c.curve_points(5);
    const auto side = eval_ps(&c.sb.b, c.ps, {1.0, 0.25});
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(pts[3 + k], side[k], 1e-9);
  }
  {
    // An other surface of no handled type: nothing happens.
    edge_case c;
    build(&c, GCO_STRING);
    EXPECT_EQ(fix_psurf_edge_type0(&c.sb.b, kEdgeTol, c.ps, 2, c.other, 1, c.ed, c.verts), 0);
    EXPECT_EQ(c.sb.b.slots[c.curve].header->type, GCO_STRING);
  }
}

TEST_F(PsurfEdgeFix, TcylGeneratorSlidAlongItsSweepOntoAPlane) {
  // Generator a polyline in z = 0, swept along z; the plane z = 1.3 + 0.1 x.
  for (bool reversed_old : {false, true}) {
    edge_case c;
    const double d0[3] = {0, 0, 0}, d1[3] = {0, 0, 2};
    c.ps = surftest::add_tcylinder(c.sb, 0.0, 1.0, d0, d1,
                                   surftest::gen(GCO_STRING, surftest::polyline({0, 0, 0, 1, 0.5, 0, 2, 0, 0})));
    const double o[3] = {0, 0, 1.3}, u[3] = {1 / std::sqrt(1.01), 0, 0.1 / std::sqrt(1.01)},
                 v[3] = {0, 1, 0};
    c.other = surftest::add_plane(c.sb, o, u, v);
    const double a[3] = {0, 0, 1.3}, b[3] = {2, 0, 1.5};
    int codes[2] = {0, 0};
    if (reversed_old)
      c.add_edge(b, a, 5, codes);
    else
      c.add_edge(a, b, 5, codes);
    std::swap(c.ed.surf1, c.ed.surf2);  // the plane first
    ASSERT_EQ(project_tcyl_generator_to_plane(&c.sb.b, kEdgeTol, c.ed, c.verts), 0);
    ASSERT_EQ(c.sb.b.slots[c.curve].header->type, GCO_STRING);
    const auto* str = static_cast<gco::string*>(c.sb.record(c.curve));
    ASSERT_EQ(str->sections[0].npoints, 3);
    const double want[9] = {0, 0, 1.3, 1, 0.5, 1.4, 2, 0, 1.5};
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(str->sections[0].points[3 * i + k], want[3 * (reversed_old ? 2 - i : i) + k], 1e-12);
  }
}

TEST_F(PsurfEdgeFix, AdjacentRowFollowsThePushByItsDistance) {
  // Row 0 misses the plane y = 0 by 1e-5 and is pushed onto it; the next row follows onto
  // the plane when it lies within 1.25 times that push, by the push when within 5 times,
  // else stays. With only three rows the next row never moves.
  struct row {
    int nrows;
    double y1, want1;
  } rows[] = {
      {4, 1.2e-5, 0.0}, {4, 4e-5, 3e-5}, {4, 6e-5, 6e-5}, {3, 1.2e-5, 1.2e-5},
  };
  for (const row& r : rows) {
    edge_case c;
    std::vector<double> vk(r.nrows + 2, 0.0);
    for (int i = 0; i < 3; ++i) vk[r.nrows - 1 + i] = 1.0;
    if (r.nrows == 3) vk = {0, 0, 1, 1};
    const int dv = r.nrows == 4 ? 3 : 2;
    c.ps = surftest::add_psurface(c.sb, make_ps(3, dv, {0, 0, 0, 4, 4, 4}, vk, [&](int i, int j, double* p) {
      p[0] = 4.0 * i / 3.0, p[2] = 0.0;
      p[1] = j == 0 ? 1e-5 : j == 1 ? r.y1 : static_cast<double>(j);
    }));
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
    c.other = surftest::add_plane(c.sb, o, x, z);
    const double a[3] = {0, 0, 0}, b[3] = {4, 0, 0};
    int codes[2] = {1, 2};
    c.add_edge(a, b, 3, codes);
    c.ed.gap1 = c.ed.gap2 = c.ed.face_gap = 1e-5;
    ASSERT_EQ(move_psurf_edge_to_plane(&c.sb.b, c.ps, 3, c.other, c.ed), 0);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(c.psurf()->rows[0][4 * i + 1], 0.0, 1e-15) << r.y1;
      EXPECT_NEAR(c.psurf()->rows[1][4 * i + 1], r.want1, 1e-15) << r.nrows << " " << r.y1;
    }
  }
}

TEST_F(PsurfEdgeFix, TcylSweepInThePlaneOnlyForStringRulings) {
  // The tcylinder's sweep (along z) lies in the plane y = 0: only a string edge curve on a
  // ruling form (1, 2, 5) is handled, by re-trimming it to the vertices.
  struct row {
    int form;
    bool string_curve;
    int status;
  } rows[] = {{1, true, 0}, {5, true, 0}, {3, true, -1}, {1, false, -1}};
  for (const row& r : rows) {
    edge_case c;
    const double d0[3] = {0, 0, 0}, d1[3] = {0, 0, 2}, g0[3] = {0, 0, 0}, g1[3] = {2, 0, 0};
    c.ps = surftest::add_tcylinder(c.sb, 0.0, 1.0, d0, d1,
                                   surftest::gen(GCO_STRING, surftest::line(g0, g1)));
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
    c.other = surftest::add_plane(c.sb, o, x, z);
    const double a[3] = {0, 0, 0}, b[3] = {0, 0, 2};
    int codes[2] = {0, 0};
    c.add_edge(a, b, r.form, codes);
    if (!r.string_curve) {
      gco::pcurve* pc = surftest::nurbs(1, {0, 0, 0.1, 1, 0, 0, 1.9, 1}, {0, 1}, 0);
      free_gco_data(c.sb.b.slots, c.curve);
      c.sb.b.slots[c.curve].record = pc;
      c.sb.b.slots[c.curve].header->type = GCO_PCURVE;
    } else {
      auto* str = static_cast<gco::string*>(c.sb.record(c.curve));
      str->sections[0].points[2] = 0.1;
      str->sections[0].points[5] = 1.9;
    }
    EXPECT_EQ(fix_tcyl_edge_to_plane(&c.sb.b, c.ed, c.verts, c.other, c.ps, r.form, kEdgeTol), r.status)
        << r.form;
    if (r.status == 0) {
      const auto pts = c.curve_points(2);
      EXPECT_NEAR(pts[2], 0.0, 1e-12);
      EXPECT_NEAR(pts[5], 2.0, 1e-12);
    }
  }
}

}  // namespace
