// Face facet polygons to triangles on the surface: holes bridged into one simple loop
// (also the open cases of a hole vertex on an outer edge and several holes at one u), the
// triangles covering each polygon's uv area, points on a cylinder and a sphere and corner
// normals against the closed forms, and the two sides of a psurface crease.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "brep/facet/facet_triangulation.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "geometry/surfaces/nurbs_projection_start.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/occt_oracle.h"
#include "support/surface_fixtures.h"

namespace {

class FacetTriangulation : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
  void TearDown() override { reset_progress_log(); }
};

using loop_uv = std::vector<std::array<double, 2>>;

double signed_area(const std::vector<double>& uv, const std::vector<int>& idx) {
  double a = 0.0;
  const size_t n = idx.size();
  for (size_t k = 0; k < n; ++k) {
    const int i = idx[k], j = idx[(k + 1) % n];
    a += uv[2 * i] * uv[2 * j + 1] - uv[2 * j] * uv[2 * i + 1];
  }
  return 0.5 * a;
}

// A face_facet_data of the given loops as one polygon (outer loop first); returns its area.
double add_polygon(face_facet_data* d, const std::vector<loop_uv>& loops) {
  facet f;
  f.nloops = static_cast<int>(loops.size());
  f.normal[2] = 1.0;
  double area = 0.0;
  for (const loop_uv& l : loops) {
    f.loops.push_back(static_cast<int>(l.size()));
    std::vector<int> idx;
    for (const auto& p : l) {
      d->uv.push_back(p[0]);
      d->uv.push_back(p[1]);
      for (int c = 0; c < 3; ++c) d->points.push_back(0.0);
      idx.push_back(d->npts);
      f.loops.push_back(d->npts++);
    }
    area += std::fabs(signed_area(d->uv, idx)) * (&l == &loops[0] ? 1.0 : -1.0);
  }
  d->facets.push_back(f);
  d->nfacets++;
  d->point_capacity = d->npts;
  d->facet_capacity = d->nfacets;
  return area;
}

bool proper_cross(const double* a, const double* b, const double* c, const double* e) {
  auto cr = [](const double* o, const double* p, const double* q) {
    return (p[0] - o[0]) * (q[1] - o[1]) - (p[1] - o[1]) * (q[0] - o[0]);
  };
  const double d1 = cr(a, b, c), d2 = cr(a, b, e), d3 = cr(c, e, a), d4 = cr(c, e, b);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// The merged loop of the polygon's loops, checked to be one loop without crossing edges
// and of o + sum(h + 2) points; returns its ids.
std::vector<int> check_bridged(const std::vector<loop_uv>& loops) {
  face_facet_data d;
  add_polygon(&d, loops);
  std::vector<double> uv = d.uv;
  std::vector<int> ids;
  EXPECT_EQ(bridge_polygon_holes(d.facets[0].nloops, d.facets[0].loops, &uv, &ids), 0);
  size_t expect = loops[0].size();
  for (size_t l = 1; l < loops.size(); ++l) expect += loops[l].size() + 2;
  EXPECT_EQ(ids.size(), expect);
  const size_t n = ids.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;
      EXPECT_FALSE(proper_cross(&uv[2 * i], &uv[2 * ((i + 1) % n)], &uv[2 * j],
                                &uv[2 * ((j + 1) % n)]))
          << "edges " << i << " and " << j;
    }
  return ids;
}

// Triangles of d: all one loop of three, turning like sign, areas summing to area.
void check_cover(const face_facet_data& d, double area, double sign, int expected) {
  double sum = 0.0;
  ASSERT_EQ(d.nfacets, expected);
  for (int f = 0; f < d.nfacets; ++f) {
    const facet& t = d.facets[f];
    ASSERT_EQ(t.nloops, 1);
    ASSERT_EQ(t.loops.size(), 4u);
    ASSERT_EQ(t.loops[0], 3);
    const double a = signed_area(d.uv, {t.loops[1], t.loops[2], t.loops[3]});
    EXPECT_GE(a * sign, -1e-15);
    sum += a * sign;
  }
  EXPECT_NEAR(sum, area, 1e-12 * std::fabs(area));
}

TEST_F(FacetTriangulation, HolesBridgeIntoOneSimpleLoop) {
  const loop_uv square = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  const loop_uv hole_a = {{1, 1}, {1, 2}, {2, 2}, {2, 1}};      // clockwise
  const loop_uv hole_b = {{1, 2.5}, {2, 2.5}, {2, 3.5}, {1, 3.5}};  // counter-clockwise, same u
  const loop_uv hole_c = {{2.5, 1}, {2.5, 3}, {3.5, 2}};
  // A hole vertex on an outer edge: the bridge from it has no length.
  const loop_uv notch = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 2.5}, {1.5, 2}, {0, 1.5}};
  const loop_uv hole_touch = {{1.5, 2}, {2.5, 2.5}, {2.5, 1.5}};
  check_bridged({square});
  check_bridged({square, hole_a});
  check_bridged({square, hole_a, hole_b, hole_c});
  check_bridged({notch, hole_touch});
  // Clockwise outer loop (a polygon of sense -1).
  loop_uv rev(square.rbegin(), square.rend());
  check_bridged({rev, hole_a, hole_b});
}

TEST_F(FacetTriangulation, TrianglesCoverPolygonsWithHoles) {
  struct cse {
    std::vector<loop_uv> loops;
    double sign;
  };
  const loop_uv square = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  const loop_uv hole_a = {{1, 1}, {1, 2}, {2, 2}, {2, 1}};
  const loop_uv hole_b = {{1, 2.5}, {2, 2.5}, {2, 3.5}, {1, 3.5}};
  const loop_uv lshape = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};
  loop_uv rev(square.rbegin(), square.rend());
  loop_uv hole_ar(hole_a.rbegin(), hole_a.rend());
  const std::vector<cse> cases = {
      {{square}, 1.0},           {{lshape}, 1.0},
      {{square, hole_a}, 1.0},   {{square, hole_a, hole_b}, 1.0},
      {{rev, hole_ar}, -1.0},    {{{{1e-5, 2e-5}, {3e-5, 2e-5}, {2e-5, 4e-5}}}, 1.0},
  };
  for (size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE(c);
    face_facet_data d;
    const double area = add_polygon(&d, cases[c].loops);
    int expected = -2;
    for (const loop_uv& l : cases[c].loops) expected += static_cast<int>(l.size()) + 2;
    expected -= 2;
    ASSERT_EQ(triangulate_face_facets(&d), 0);
    check_cover(d, area, cases[c].sign, expected);
  }
}

TEST_F(FacetTriangulation, MalformedPolygonsCountAsFailures) {
  face_facet_data d;
  const loop_uv tri = {{0, 0}, {1, 0}, {0, 1}};
  for (int k = 0; k < 12; ++k) add_polygon(&d, {tri});
  for (int k = 0; k < 10; ++k) d.facets[k].loops[2] = 999;  // id past the points
  EXPECT_EQ(triangulate_face_facets(&d), -1);               // 50 failure points
  EXPECT_EQ(d.nfacets, 0);                                  // the rest is not worked
  face_facet_data e;
  for (int k = 0; k < 12; ++k) add_polygon(&e, {tri});
  for (int k = 0; k < 9; ++k) e.facets[k].loops[2] = 999;
  EXPECT_EQ(triangulate_face_facets(&e), 0);
  EXPECT_EQ(e.nfacets, 3);
}

// Grid polygons over [u0, u1] x [v0, v1] (cells of nu x nv, a hole in one), triangulated.
void grid_polygons(face_facet_data* d, double u0, double u1, double v0, double v1, int nu,
                   int nv) {
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      const double a = u0 + (u1 - u0) * i / nu, b = u0 + (u1 - u0) * (i + 1) / nu;
      const double c = v0 + (v1 - v0) * j / nv, e = v0 + (v1 - v0) * (j + 1) / nv;
      std::vector<loop_uv> loops = {{{a, c}, {b, c}, {b, e}, {a, e}}};
      if (i == 0 && j == 0) {
        const double du = b - a, dv = e - c;
        loops.push_back({{a + 0.3 * du, c + 0.3 * dv}, {a + 0.3 * du, c + 0.6 * dv},
                         {a + 0.6 * du, c + 0.5 * dv}});
      }
      add_polygon(d, loops);
    }
}

TEST_F(FacetTriangulation, PointsAndNormalsOnCylinderAndSphere) {
  const double c[3] = {1.0, -2.0, 0.5}, x[3] = {1.0, 0.0, 0.0}, z[3] = {0.0, 0.0, 1.0};
  for (int kind = 0; kind < 2; ++kind) {
    SCOPED_TRACE(kind);
    surftest::surface_block sb;
    const double r = 2.5;
    const int id = kind == 0 ? surftest::add_cylinder(sb, r, c, x, z)
                             : surftest::add_sphere(sb, r, c, x, z);
    face_facet_data d;
    if (kind == 0)
      grid_polygons(&d, -1.0, 2.0, 0.2, 2.9, 3, 4);
    else
      grid_polygons(&d, -1.2, 1.2, 0.3, 3.0, 4, 4);
    int smooth = -1;
    ASSERT_EQ(surface_is_smooth(&sb.b, id, &smooth), 0);
    EXPECT_EQ(smooth, 1);
    ASSERT_EQ(triangulate_face_facets(&d), 0);
    ASSERT_EQ(facet_points_and_normals(&d, &sb.b, id), 0);
    // A second pass takes the facet normals from the points now on the surface.
    ASSERT_EQ(facet_points_and_normals(&d, &sb.b, id), 0);
    double sign = 0.0;
    for (int f = 0; f < d.nfacets; ++f) {
      const facet& t = d.facets[f];
      EXPECT_EQ(t.owner, id);
      ASSERT_EQ(t.vertex_normals.size(), 9u);
      for (int k = 0; k < 3; ++k) {
        const double* p = &d.points[3 * t.loops[1 + k]];
        double radial[3] = {p[0] - c[0], p[1] - c[1], kind == 0 ? 0.0 : p[2] - c[2]};
        const double len = std::sqrt(radial[0] * radial[0] + radial[1] * radial[1] +
                                     radial[2] * radial[2]);
        EXPECT_NEAR(len, r, 1e-9);
        const double* n = &t.vertex_normals[3 * k];
        double dot = 0.0, nn = 0.0;
        for (int q = 0; q < 3; ++q) {
          dot += n[q] * radial[q] / len;
          nn += n[q] * n[q];
        }
        EXPECT_NEAR(nn, 1.0, 1e-9);
        if (sign == 0.0) sign = dot > 0 ? 1.0 : -1.0;
        EXPECT_NEAR(dot * sign, 1.0, 1e-9);
      }
      // The facet normal is the unit normal of its three points.
      double tn[3];
      ASSERT_EQ(triangle_unit_normal(&d.points[3 * t.loops[1]], &d.points[3 * t.loops[2]],
                                     &d.points[3 * t.loops[3]], 1e-6, tn), 0);
      for (int q = 0; q < 3; ++q) EXPECT_NEAR(t.normal[q], tn[q], 1e-12);
    }
  }
}

// On a surface of revolution with an arc or polyline generator the points are evaluated in
// one list: points, facet normals (from the points as they stood) and corner normals are
// those of one call per point bit for bit, also after a larger face left the kept lists
// longer, on a thread that never ran, and with a facet the loop rejects (the same -1 and
// the same facets done before it).
TEST_F(FacetTriangulation, PointListsMatchOneCallPerPoint) {
  surftest::surface_block sb;
  const double A[3] = {0, 0, 0}, B[3] = {0.2, 0.1, 3}, c[3] = {2, 0, 1}, x[3] = {1, 0, 0},
               y[3] = {0, 0, 1}, g0[3] = {1, 0, 0}, g1[3] = {2, 0.5, 2};
  const int ids[2] = {
      surftest::add_srevolution(sb, 0.0, 6.0, A, B, surftest::gen(GCO_CONIC, surftest::arc(c, 0.7, x, y, 0.2, 2.8))),
      surftest::add_srevolution(sb, 0.0, 6.0, A, B, surftest::gen(GCO_STRING, surftest::line(g0, g1)))};
  const double u1[2] = {2.6, 1.0};
  struct run {
    int rc;
    face_facet_data d;
  };
  auto facet_with = [&](int id, int s, int lists, bool bad, int cells) {
    run r;
    grid_polygons(&r.d, 0.3, u1[s], 0.1, 5.9, cells, cells + 1);
    EXPECT_EQ(triangulate_face_facets(&r.d), 0);
    for (int i = 0; i < 3 * r.d.npts; ++i) r.d.points[i] = 0.01 * i;  // off the surface
    if (bad) r.d.facets[(std::size_t)r.d.nfacets - 3].nloops = 2;
    const int old = set_facet_point_lists(lists);
    r.rc = facet_points_and_normals(&r.d, &sb.b, id);
    set_facet_point_lists(old);
    return r;
  };
  auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
  auto same = [&](const face_facet_data& a, const face_facet_data& b) {
    ASSERT_EQ(a.npts, b.npts);
    for (int i = 0; i < 3 * a.npts; ++i) ASSERT_EQ(bits(a.points[i]), bits(b.points[i])) << i;
    ASSERT_EQ(a.nfacets, b.nfacets);
    for (int f = 0; f < a.nfacets; ++f) {
      const facet& p = a.facets[f];
      const facet& q = b.facets[f];
      EXPECT_EQ(p.owner, q.owner) << f;
      for (int k = 0; k < 3; ++k) ASSERT_EQ(bits(p.normal[k]), bits(q.normal[k])) << f;
      ASSERT_EQ(p.vertex_normals.size(), q.vertex_normals.size()) << f;
      for (std::size_t k = 0; k < p.vertex_normals.size(); ++k)
        ASSERT_EQ(bits(p.vertex_normals[k]), bits(q.vertex_normals[k])) << f;
    }
  };
  for (int s = 0; s < 2; ++s)
    for (const bool bad : {false, true}) {
      SCOPED_TRACE("surface " + std::to_string(s) + (bad ? " with a bad facet" : ""));
      ASSERT_TRUE(surface_list_is_pointwise(&sb.b, ids[s]));
      int smooth = 0;
      ASSERT_EQ(surface_is_smooth(&sb.b, ids[s], &smooth), 0);
      ASSERT_EQ(smooth, 1);
      const run plain = facet_with(ids[s], s, 0, bad, 3);
      EXPECT_EQ(plain.rc, bad ? -1 : 0);
      facet_with(ids[1 - s], 1 - s, 1, false, 6);  // longer lists first
      const run listed = facet_with(ids[s], s, 1, bad, 3);
      EXPECT_EQ(listed.rc, plain.rc);
      same(listed.d, plain.d);
      run fresh;
      std::thread([&] { fresh = facet_with(ids[s], s, 1, bad, 3); }).join();
      EXPECT_EQ(fresh.rc, plain.rc);
      same(fresh.d, plain.d);
    }
}

// A tent: z = 1 - |x - 1| over x in [0, 2], y in [0, 1], with x = u: degree 2 in u with
// the interior knot 1 of full multiplicity, degree 1 in v.
gco::psurface* tent() {
  std::vector<double> xyzw;
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 5; ++col) {
      const double x = 0.5 * col;
      xyzw.insert(xyzw.end(), {x, double(row), 1.0 - std::fabs(x - 1.0), 1.0});
    }
  const double origin[3] = {0.0, 0.0, 0.0};
  return oracle::make_psurface('n', 2, 1, 5, 2, xyzw, {0.0, 0.0, 1.0, 1.0, 2.0, 2.0},
                               {0.0, 1.0}, origin, 0);
}

TEST_F(FacetTriangulation, CreasedPsurfaceKeepsEachSideNormal) {
  surftest::surface_block sb;
  const int id = surftest::add_psurface(sb, tent());
  int smooth = -1;
  ASSERT_EQ(surface_is_smooth(&sb.b, id, &smooth), 0);
  EXPECT_EQ(smooth, 0);
  face_facet_data d;
  grid_polygons(&d, 0.0, 2.0, 0.0, 1.0, 2, 2);
  ASSERT_EQ(triangulate_face_facets(&d), 0);
  ASSERT_EQ(facet_points_and_normals(&d, &sb.b, id), 0);
  const double s = 1.0 / std::sqrt(2.0);
  int crease_corners[2] = {0, 0};
  for (int f = 0; f < d.nfacets; ++f) {
    const facet& t = d.facets[f];
    double umid = 0.0;
    for (int k = 0; k < 3; ++k) umid += d.uv[2 * t.loops[1 + k]] / 3.0;
    const double side = umid < 1.0 ? -1.0 : 1.0;  // x slope of the side
    for (int k = 0; k < 3; ++k) {
      const int pid = t.loops[1 + k];
      const double* p = &d.points[3 * pid];
      EXPECT_NEAR(p[2], 1.0 - std::fabs(p[0] - 1.0), 1e-9);
      EXPECT_NEAR(p[0], d.uv[2 * pid], 1e-9);
      const double* n = &t.vertex_normals[3 * k];
      const double want[3] = {side * s, 0.0, s};
      const double dot = n[0] * want[0] + n[1] * want[1] + n[2] * want[2];
      EXPECT_NEAR(std::fabs(dot), 1.0, 1e-9);
      if (std::fabs(d.uv[2 * pid] - 1.0) < 1e-12) crease_corners[side < 0 ? 0 : 1]++;
    }
  }
  EXPECT_GT(crease_corners[0], 0);
  EXPECT_GT(crease_corners[1], 0);
}

// A NURBS surface is creased where an interior distinct knot (knots within 1e-7 grouped)
// reaches its direction's degree: read from the knots, and read from the iso cache once the
// surface has one, the answers agree.
TEST_F(FacetTriangulation, NurbsSmoothnessFromTheIsoCacheMatchesTheKnots) {
  struct knot_case {
    const char* what;
    int du, ncols;
    std::vector<double> uk;
    int dv, nrows;
    std::vector<double> vk;
    int want;
  };
  const knot_case cases[] = {
      {"smooth", 3, 5, {0.0, 0.0, 0.0, 0.4, 1.0, 1.0, 1.0}, 2, 4, {0.0, 0.0, 0.5, 1.0, 1.0}, 1},
      {"double knot below degree 3", 3, 6, {0.0, 0.0, 0.0, 0.5, 0.5, 1.0, 1.0, 1.0}, 1, 2, {0.0, 1.0}, 1},
      {"creased in u", 2, 5, {0.0, 0.0, 1.0, 1.0, 2.0, 2.0}, 1, 2, {0.0, 1.0}, 0},
      {"creased in v", 1, 2, {0.0, 1.0}, 2, 5, {0.0, 0.0, 1.0, 1.0, 2.0, 2.0}, 0},
      {"knots a hair apart grouped", 3, 7, {0.0, 0.0, 0.0, 0.5, 0.5 + 1e-9, 0.5 + 2e-9, 1.0, 1.0, 1.0},
       2, 4, {0.0, 0.0, 0.5, 1.0, 1.0}, 0},
  };
  const double origin[3] = {0.0, 0.0, 0.0};
  for (const knot_case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> xyzw;
    for (int row = 0; row < c.nrows; ++row)
      for (int col = 0; col < c.ncols; ++col)
        xyzw.insert(xyzw.end(), {0.5 * col, 0.4 * row, 0.2 * std::sin(col + 0.7 * row), 1.0});
    surftest::surface_block sb;
    gco::psurface* ps = oracle::make_psurface('n', c.du, c.dv, c.ncols, c.nrows, xyzw, c.uk, c.vk, origin, 0);
    const int id = surftest::add_psurface(sb, ps);
    ASSERT_EQ(ps->cache, nullptr);
    int from_knots = -1;
    ASSERT_EQ(surface_is_smooth(&sb.b, id, &from_knots), 0);
    EXPECT_EQ(from_knots, c.want);
    ASSERT_EQ(build_psurface_iso_cache(ps), 0);
    ASSERT_NE(ps->cache, nullptr);
    int from_cache = -1;
    ASSERT_EQ(surface_is_smooth(&sb.b, id, &from_cache), 0);
    EXPECT_EQ(from_cache, c.want);
  }
}

// A NURBS surface's points go in lists split into runs: a smooth surface's at their first
// use, a creased one's corners facet by facet (a corner at the (u, v) of one of the previous
// facet's listed once), also closed in u with parameters a range beyond it. Points, facet and corner normals are those of one call per point bit for bit
// where neighbours in the list lie a hair apart (within the part of the range a list keeps
// its basis for), and a point the basis rejects fails as its own call does: the same -1,
// the same facets done before it and the same log.
TEST_F(FacetTriangulation, NurbsPointRunsMatchOneCallPerPoint) {
  std::vector<double> xyzw;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 5; ++col)
      xyzw.insert(xyzw.end(), {0.5 * col, 0.4 * row + 0.05 * col, 0.3 * std::sin(col + 0.7 * row),
                               1.0 + 0.15 * ((col + row) % 3)});
  const double origin[3] = {0.25, -0.5, 1.0};
  surftest::surface_block sb;
  gco::psurface* smooth_s = oracle::make_psurface('n', 3, 2, 5, 4, xyzw, {0.0, 0.0, 0.0, 0.4, 1.0, 1.0, 1.0},
                                                  {0.0, 0.0, 0.5, 1.0, 1.0}, origin, 1);
  gco::psurface* closed_s = oracle::make_psurface('n', 3, 2, 5, 4, xyzw, {0.0, 0.0, 0.0, 0.4, 1.0, 1.0, 1.0},
                                                  {0.0, 0.0, 0.5, 1.0, 1.0}, origin, 1);
  closed_s->uclosed = 1;
  const int ids[3] = {surftest::add_psurface(sb, smooth_s), surftest::add_psurface(sb, closed_s),
                      surftest::add_psurface(sb, tent())};
  const int want_smooth[3] = {1, 1, 0};
  const double box[3][4] = {{0.05, 0.95, 0.1, 0.9}, {0.6, 1.7, 0.1, 0.9}, {0.1, 1.9, 0.05, 0.95}};
  struct run {
    int rc;
    face_facet_data d;
    std::string log;
  };
  auto facet_with = [&](int s, int lists, bool bad) {
    run r;
    grid_polygons(&r.d, box[s][0], box[s][1], box[s][2], box[s][3], 4, 3);
    EXPECT_EQ(triangulate_face_facets(&r.d), 0);
    // Every other point a hair off its grid line: list neighbours closer than the basis's
    // keeping distance, but apart.
    for (int i = 1; i < r.d.npts; i += 2) r.d.uv[2 * i] += 3e-9 * (i % 4 == 1 ? 1.0 : -1.0);
    for (int i = 0; i < 3 * r.d.npts; ++i) r.d.points[i] = 0.01 * i;  // off the surface
    if (bad) r.d.uv[2 * r.d.facets[(std::size_t)r.d.nfacets / 2].loops[2] + 1] = 50.0;
    reset_progress_log();
    progress_log.file = std::tmpfile();
    const int old = set_facet_point_lists(lists);
    r.rc = facet_points_and_normals(&r.d, &sb.b, ids[s]);
    set_facet_point_lists(old);
    std::fflush(progress_log.file);
    std::rewind(progress_log.file);
    char buf[512];
    while (std::fgets(buf, sizeof buf, progress_log.file)) r.log += buf;
    return r;
  };
  auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
  for (int s = 0; s < 3; ++s)
    for (const bool bad : {false, true}) {
      SCOPED_TRACE("surface " + std::to_string(s) + (bad ? " with a point off its range" : ""));
      int smooth = -1;
      ASSERT_EQ(surface_is_smooth(&sb.b, ids[s], &smooth), 0);
      ASSERT_EQ(smooth, want_smooth[s]);
      const run plain = facet_with(s, 0, bad);
      EXPECT_EQ(plain.rc, bad ? -1 : 0);
      EXPECT_EQ(plain.log.empty(), !bad);
      const run listed = facet_with(s, 1, bad);
      EXPECT_EQ(listed.rc, plain.rc);
      EXPECT_EQ(listed.log, plain.log);
      ASSERT_EQ(listed.d.npts, plain.d.npts);
      for (int i = 0; i < 3 * plain.d.npts; ++i)
        ASSERT_EQ(bits(listed.d.points[i]), bits(plain.d.points[i])) << i;
      ASSERT_EQ(listed.d.nfacets, plain.d.nfacets);
      for (int f = 0; f < plain.d.nfacets; ++f) {
        const facet& p = plain.d.facets[f];
        const facet& q = listed.d.facets[f];
        EXPECT_EQ(q.owner, p.owner) << f;
        for (int k = 0; k < 3; ++k) ASSERT_EQ(bits(q.normal[k]), bits(p.normal[k])) << f;
        ASSERT_EQ(q.vertex_normals.size(), p.vertex_normals.size()) << f;
        for (std::size_t k = 0; k < p.vertex_normals.size(); ++k)
          ASSERT_EQ(bits(q.vertex_normals[k]), bits(p.vertex_normals[k])) << f;
      }
    }
}

}  // namespace
