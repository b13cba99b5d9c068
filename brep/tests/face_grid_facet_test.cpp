// Face facetting on the parameter grid: every face of the fixture solids taken through
// extraction, preparation and edge processing and facetted; the triangles checked against
// the closed-form surfaces (centroids, edge midpoints), the face boundary in uv, the
// closed-form area and volume, and the orientation; the grid's lifecycle, the empty and
// failing faces and the diagnostics.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include "brep/facet/boundary_polygon.h"
#include "brep/facet/edge_processing.h"
#include "brep/facet/face_grid_facet.h"
#include "brep/facet/facet_data.h"
#include "brep/facet/facet_refine.h"
#include "brep/facet/grid_cells.h"
#include "brep/facet/surface_mesh.h"
#include "brep/tests/support/boundary_fixtures.h"
#include "brep/tests/support/grid_face_fixtures.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/surfaces/surface_range.h"
#include "support/block_builders.h"
#include "support/log_capture.h"
#include "support/polygon_winding.h"
#include "support/surface_fixtures.h"
#include "testsupport/occt_import.h"

namespace {

class FaceGridFacet : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
  void TearDown() override {
    reset_edge_processing_state();
    reset_progress_log();
  }
};

const double* pt(const face_facet_data& d, int id) { return &d.points[(std::size_t)(3 * id)]; }

double boundary_distance(const boundary_polygon& p, const double* q) {
  double best = 1e300;
  int first = 0;
  for (int i = 0; i < p.npoints; ++i) {
    const bool last = i + 1 == p.npoints || p.flags[(std::size_t)(i + 1)] < 0;
    const double* a = &p.points[(std::size_t)(2 * i)];
    const double* b = &p.points[(std::size_t)(2 * (last ? first : i + 1))];
    const double dx = b[0] - a[0], dy = b[1] - a[1], L = dx * dx + dy * dy;
    const double s = L > 0 ? std::clamp(((q[0] - a[0]) * dx + (q[1] - a[1]) * dy) / L, 0.0, 1.0) : 0;
    best = std::min(best, std::hypot(a[0] + s * dx - q[0], a[1] + s * dy - q[1]));
    if (last) first = i + 1;
  }
  return best;
}

bool singular(const gridfix::fixture_geometry& g, const double* p) {
  for (std::size_t k = 0; k + 2 < g.singular.size(); k += 3)
    if (std::hypot(p[0] - g.singular[k], p[1] - g.singular[k + 1], p[2] - g.singular[k + 2]) < 1e-6)
      return true;
  return false;
}

struct mesh_sums {
  double area = 0.0;
  double volume = 0.0;  // six times the signed volume
  int faces = 0, triangles = 0;
};

// Checks one facetted face and adds its area and volume to *sums.
void check_face_mesh(const std::string& what, const gridfix::fixture_geometry& g,
                     const gridfix::staged_face& st, int fi, const face_facet_data& d, double tol,
                     double edge_tol, mesh_sums* sums) {
  std::vector<double> samples;  // centroids and edge midpoints
  boundary_polygon poly;
  ogl_face_data f = st.faces[(std::size_t)fi];
  ASSERT_EQ(build_boundary_polygon(f, fi, st.edges, &poly), 0) << what;
  remove_boundary_self_intersections(&poly, &f);
  orient_boundary_polygon(&poly);
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  for (int i = 0; i < 2 * poly.npoints; ++i) {
    lo[i % 2] = std::min(lo[i % 2], poly.points[(std::size_t)i]);
    hi[i % 2] = std::max(hi[i % 2], poly.points[(std::size_t)i]);
  }
  const double uv_slack = 0.02 * std::max(hi[0] - lo[0], hi[1] - lo[1]);
  int outside = 0, bad_normals = 0;
  for (int t = 0; t < d.nfacets; ++t) {
    const facet& fc = d.facets[(std::size_t)t];
    ASSERT_EQ(fc.nloops, 1) << what;
    ASSERT_EQ(fc.loops.size(), 4u) << what;
    ASSERT_EQ(fc.vertex_normals.size(), 9u) << what;
    const int id[3] = {fc.loops[1], fc.loops[2], fc.loops[3]};
    for (int k : id) ASSERT_TRUE(k >= 0 && k < d.npts) << what;
    const double *a = pt(d, id[0]), *b = pt(d, id[1]), *c = pt(d, id[2]);
    double e1[3], e2[3], n[3];
    for (int k = 0; k < 3; ++k) {
      e1[k] = b[k] - a[k];
      e2[k] = c[k] - a[k];
      samples.push_back((a[k] + b[k] + c[k]) / 3.0);
    }
    for (int s = 0; s < 3; ++s)
      for (int k = 0; k < 3; ++k)
        samples.push_back(0.5 * (pt(d, id[s])[k] + pt(d, id[(s + 1) % 3])[k]));
    n[0] = e1[1] * e2[2] - e1[2] * e2[1];
    n[1] = e1[2] * e2[0] - e1[0] * e2[2];
    n[2] = e1[0] * e2[1] - e1[1] * e2[0];
    sums->area += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    sums->volume += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                    a[2] * (b[0] * c[1] - b[1] * c[0]);
    // Corner normals agree with the triangle's winding (not checked on triangles without
    // area or at corners where the surface has no normal).
    const bool flat = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) < 1e-9;
    for (int s = 0; s < 3 && !flat; ++s) {
      const double* vn = &fc.vertex_normals[(std::size_t)(3 * s)];
      if (vn[0] * n[0] + vn[1] * n[1] + vn[2] * n[2] <= 0.0 && !singular(g, pt(d, id[s])))
        ++bad_normals;
    }
    double q[2] = {0.0, 0.0};
    for (int k : id)
      for (int c2 = 0; c2 < 2; ++c2) q[c2] += d.uv[(std::size_t)(2 * k + c2)] / 3.0;
    if (polyfix::winding_number(poly, q) == 0 && boundary_distance(poly, q) > uv_slack) ++outside;
  }
  // The mesh's own boundary (sides of one triangle only, points at one place taken as one)
  // lies on the face's edge curves within the chords of the edge points (a tenth of tol).
  std::vector<int> same(d.npts);
  for (int a = 0; a < d.npts; ++a) {
    same[a] = a;
    for (int b = 0; b < a; ++b)
      if (std::hypot(pt(d, a)[0] - pt(d, b)[0], pt(d, a)[1] - pt(d, b)[1],
                     pt(d, a)[2] - pt(d, b)[2]) < 1e-9) {
        same[a] = same[b];
        break;
      }
  }
  std::map<std::pair<int, int>, int> uses;
  for (int t = 0; t < d.nfacets; ++t)
    for (int k = 0; k < 3; ++k) {
      const int a = same[d.facets[(std::size_t)t].loops[1 + k]];
      const int b = same[d.facets[(std::size_t)t].loops[1 + (k + 1) % 3]];
      if (a != b) ++uses[{std::min(a, b), std::max(a, b)}];
    }
  std::set<int> curves;
  const int K = (int)f.edge_list.size() / 2;
  for (int k = 0; k < K; ++k) curves.insert(st.edges[(std::size_t)f.edge_list[(std::size_t)(K + k)]].curve);
  double off_edges = 0.0;
  for (const auto& [side, n] : uses) {
    if (n != 1) continue;
    for (int id : {side.first, side.second}) {
      double best = 1e300;
      for (int c : curves) {
        double foot[3], param = 0.0, dist = 0.0;
        if (project_point_to_curve(&st.work->b, c, pt(d, id), foot, &param, &dist) == 0)
          best = std::min(best, dist);
      }
      off_edges = std::max(off_edges, best);
    }
  }
  EXPECT_LT(off_edges, 0.1 * edge_tol + 1e-9) << what << ": mesh boundary off the edge curves";
  EXPECT_EQ(outside, 0) << what << ": triangle centroids outside the face in uv";
  EXPECT_EQ(bad_normals, 0) << what << ": corner normals against the winding";
  double worst = 0.0;
  const int s = gridfix::nearest_surface(g, samples, &worst);
  EXPECT_GE(s, 0) << what;
  EXPECT_LE(worst, tol) << what << ": farthest sample from surface " << s;
  ++sums->faces;
  sums->triangles += d.nfacets;
}

// Every face of every fixture solid at tolerances 0.1 and 0.01.
TEST_F(FaceGridFacet, FixtureSolidsWithinTheTolerance) {
  for (double tol : {0.1, 0.01}) {
    for (const auto& named : solidfix::all_solid_fixtures()) {
      reset_options();
      brep_options.surface_facet_tol = tol;
      const std::string what = std::string(named.name) + " at " + std::to_string(tol);
      const gridfix::fixture_geometry g = gridfix::geometry_of(named.name);
      ASSERT_FALSE(g.surfaces.empty()) << what;
      facefix::fixture_block src;
      const solidfix::solid_fixture sf = named.build(&src.b, named.form);
      ASSERT_GE(sf.solid, 0) << what;
      const double dev = tol;
      mesh_sums sums;
      for (int face : sf.faces) {
        gridfix::staged_face st;
        ASSERT_EQ(gridfix::stage_face(&src.b, face, &st), "") << what << " face " << face;
        for (int fi = 0; fi < (int)st.faces.size(); ++fi) {
          ogl_face_data copy = st.faces[(std::size_t)fi];
          face_facet_data d;
          ASSERT_EQ(facet_face_on_grid(&st.work->b, &copy, fi, st.edges, &d), 0)
              << what << " face " << face << " record " << fi;
          EXPECT_EQ(copy.nuvals, 0) << what << ": the grid made for the call stays";
          EXPECT_GT(d.nfacets, 0) << what;
          check_face_mesh(what + " face " + std::to_string(face), g, st, fi, d, dev, dev, &sums);
          free_facet_data(&d);
        }
      }
      const double rel = g.least_radius > 0 ? 2.0 * dev / g.least_radius : 1e-9;
      EXPECT_NEAR(sums.area, g.area, rel * g.area) << what;
      EXPECT_NEAR(sums.volume / 6.0, named.volume, g.area * dev) << what;
    }
  }
}

// Everything a facetting gave, bit for bit.
bool same_facets(const face_facet_data& a, const face_facet_data& b, std::string* why) {
  auto bits = [](const std::vector<double>& x, const std::vector<double>& y, std::size_t n) {
    return x.size() >= n && y.size() >= n &&
           (n == 0 || std::memcmp(x.data(), y.data(), n * sizeof(double)) == 0);
  };
  if (a.npts != b.npts || a.nfacets != b.nfacets) return *why = "counts", false;
  if (std::memcmp(a.box, b.box, sizeof a.box) != 0) return *why = "box", false;
  if (!bits(a.points, b.points, 3 * (std::size_t)a.npts)) return *why = "points", false;
  if (!bits(a.uv, b.uv, 2 * (std::size_t)a.npts)) return *why = "uv", false;
  for (int f = 0; f < a.nfacets; ++f) {
    const facet& x = a.facets[(std::size_t)f];
    const facet& y = b.facets[(std::size_t)f];
    if (x.nloops != y.nloops || x.owner != y.owner || x.loops != y.loops ||
        std::memcmp(x.normal, y.normal, sizeof x.normal) != 0 ||
        x.vertex_normals.size() != y.vertex_normals.size() ||
        !bits(x.vertex_normals, y.vertex_normals, x.vertex_normals.size()))
      return *why = "facet " + std::to_string(f), false;
  }
  return true;
}

// The facetting keeps its store, clipping and refinement arrays per thread from face to
// face: faces taken one after another, larger ones first (a fine torus, then coarser and
// smaller faces; on grids thinned to three lines the refinement finds points off the
// surface, more on the first than on the next), give what each gives alone on a fresh
// thread.
TEST_F(FaceGridFacet, KeptWorkArraysCarryNothingFromFaceToFace) {
  struct one_face {
    const char* solid;
    int face;  // place in the solid's face list
    double tol;
    bool thinned = false;  // grid cut to its first, middle and last lines each way
  };
  const one_face faces[] = {{"torus_psurface", 0, 0.005}, {"torus_psurface", 0, 0.002, true},
                            {"cylinder", 0, 0.05},        {"sphere_srev", 0, 0.02, true},
                            {"sphere_srev", 0, 0.02},     {"cube", 2, 0.1},
                            {"cone", 1, 0.05, true},      {"cube", 0, 0.1}};
  auto thin = [](int* n, std::vector<double>* v) {
    if (*n > 3) *v = {(*v)[0], (*v)[(std::size_t)(*n / 2)], (*v)[(std::size_t)(*n - 1)]}, *n = 3;
  };
  auto facet_alone = [&](const one_face& c, face_facet_data* d) {
    brep_options.surface_facet_tol = c.tol;
    const solidfix::named_solid* named = gridfix::fixture_named(c.solid);
    if (named == nullptr) return -10;
    facefix::fixture_block src;
    const solidfix::solid_fixture sf = named->build(&src.b, named->form);
    if (c.face >= (int)sf.faces.size()) return -11;
    gridfix::staged_face st;
    if (gridfix::stage_face(&src.b, sf.faces[(std::size_t)c.face], &st) != "") return -12;
    ogl_face_data f = st.faces[0];
    if (c.thinned) {
      if (make_face_grid(&st.work->b, 0, &f, c.tol) != 0) return -13;
      thin(&f.nuvals, &f.u_values);
      thin(&f.nvvals, &f.v_values);
    }
    return facet_face_on_grid(&st.work->b, &f, 0, st.edges, d);
  };
  int triangles = 0;
  for (const one_face& c : faces) {
    const std::string what = std::string(c.solid) + " face " + std::to_string(c.face);
    face_facet_data fresh, kept;
    int fresh_rc = 0;
    std::thread([&] { fresh_rc = facet_alone(c, &fresh); }).join();
    ASSERT_EQ(fresh_rc, 0) << what;
    ASSERT_EQ(facet_alone(c, &kept), 0) << what;
    std::string why;
    EXPECT_TRUE(same_facets(fresh, kept, &why)) << what << ": " << why;
    triangles += kept.nfacets;
    free_facet_data(&fresh);
    free_facet_data(&kept);
  }
  EXPECT_GT(triangles, 1000);
}

// A grid that comes with the face is stretched over the boundary and kept: inner values as
// they were, the ends outside the boundary or on a collapsed side of the surface.
TEST_F(FaceGridFacet, GridThatCameWithTheFaceIsStretchedAndKept) {
  brep_options.surface_facet_tol = 0.05;
  int collapsed = 0, faces = 0;
  for (const char* name : {"cube", "cylinder", "sphere_srev", "cone", "torus_psurface"}) {
    const solidfix::named_solid* named = gridfix::fixture_named(name);
    ASSERT_NE(named, nullptr);
    facefix::fixture_block src;
    const solidfix::solid_fixture sf = named->build(&src.b, named->form);
    for (int face : sf.faces) {
      gridfix::staged_face st;
      ASSERT_EQ(gridfix::stage_face(&src.b, face, &st), "") << name;
      ogl_face_data f = st.faces[0];
      ASSERT_EQ(make_face_grid(&st.work->b, 0, &f, 0.05), 0) << name;
      ASSERT_GE(f.nuvals, 2) << name;
      const ogl_face_data before = f;
      face_facet_data d;
      ASSERT_EQ(facet_face_on_grid(&st.work->b, &f, 0, st.edges, &d), 0) << name;
      ASSERT_EQ(f.nuvals, before.nuvals);
      ASSERT_EQ(f.nvvals, before.nvvals);
      for (int i = 1; i + 1 < f.nuvals; ++i) EXPECT_EQ(f.u_values[i], before.u_values[i]);
      for (int j = 1; j + 1 < f.nvvals; ++j) EXPECT_EQ(f.v_values[j], before.v_values[j]);
      EXPECT_LE(f.u_values[0], before.u_values[0]) << name;
      EXPECT_GE(f.u_values[f.nuvals - 1], before.u_values[f.nuvals - 1]) << name;
      int ku = 0, kv = 0;
      double box[4];
      get_surface_range_tol(&st.work->b, f.surface, 0.01 * 0.05, &ku, &kv, box);
      if (ku == 1) {
        EXPECT_EQ(f.u_values[0], box[0]) << name;
      }
      if (ku == 2) {
        EXPECT_EQ(f.u_values[f.nuvals - 1], box[2]) << name;
      }
      if (kv == 1) {
        EXPECT_EQ(f.v_values[0], box[1]) << name;
      }
      if (kv == 2) {
        EXPECT_EQ(f.v_values[f.nvvals - 1], box[3]) << name;
      }
      if (ku != 0 || kv != 0) ++collapsed;
      // Every facet point lies within the stretched grid.
      for (int k = 0; k < d.npts; ++k) {
        EXPECT_GE(d.uv[2 * k], f.u_values[0] - 1e-9) << name;
        EXPECT_LE(d.uv[2 * k], f.u_values[f.nuvals - 1] + 1e-9) << name;
        EXPECT_GE(d.uv[2 * k + 1], f.v_values[0] - 1e-9) << name;
        EXPECT_LE(d.uv[2 * k + 1], f.v_values[f.nvvals - 1] + 1e-9) << name;
      }
      ++faces;
      free_facet_data(&d);
    }
  }
  EXPECT_GT(faces, 5);
  EXPECT_GT(collapsed, 0) << "no face on a collapsed side was met";
}

// With the face's sense turned the triangles run the other way and their corner normals
// turn with them.
TEST_F(FaceGridFacet, TurnedSenseMirrorsTheTriangles) {
  brep_options.surface_facet_tol = 0.05;
  for (const char* name : {"cube", "cylinder_srev", "torus"}) {
    const solidfix::named_solid* named = gridfix::fixture_named(name);
    facefix::fixture_block src;
    const solidfix::solid_fixture sf = named->build(&src.b, named->form);
    gridfix::staged_face st;
    ASSERT_EQ(gridfix::stage_face(&src.b, sf.faces[0], &st), "") << name;
    face_facet_data d[2];
    double normal_sum[2][3] = {{0, 0, 0}, {0, 0, 0}};
    for (int k = 0; k < 2; ++k) {
      ogl_face_data f = st.faces[0];
      if (k == 1) f.sense = -f.sense;
      ASSERT_EQ(facet_face_on_grid(&st.work->b, &f, 0, st.edges, &d[k]), 0) << name;
      ASSERT_GT(d[k].nfacets, 0);
      for (int t = 0; t < d[k].nfacets; ++t) {
        const facet& fc = d[k].facets[t];
        const double *a = pt(d[k], fc.loops[1]), *b = pt(d[k], fc.loops[2]),
                     *c = pt(d[k], fc.loops[3]);
        const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
        const double* vn = fc.vertex_normals.data();
        EXPECT_GT(n[0] * vn[0] + n[1] * vn[1] + n[2] * vn[2], 0.0) << name;
        for (int q = 0; q < 3; ++q) normal_sum[k][q] += vn[q];
      }
    }
    // The same surface normals, negated.
    const double dot = normal_sum[0][0] * normal_sum[1][0] + normal_sum[0][1] * normal_sum[1][1] +
                       normal_sum[0][2] * normal_sum[1][2];
    EXPECT_LT(dot, 0.0) << name;
    free_facet_data(&d[0]);
    free_facet_data(&d[1]);
  }
}

// A boundary of fewer than three points gives no facets and success; faces that cannot be
// facetted fail with their message.
TEST_F(FaceGridFacet, EmptyAndFailingFaces) {
  using namespace boundary_fixtures;
  {
    testlog::captured_log log;
    std::vector<ogl_edge_data> edges = {uv_edge({{0.2, 0.2}, {0.8, 0.7}}, {0, 1}, 5)};
    ogl_face_data f = face_of({{0}}, 22, {0.0, 1.0}, {0.0, 1.0});
    gco_block empty;
    face_facet_data d;
    EXPECT_EQ(facet_face_on_grid(&empty, &f, 0, edges, &d), 0);
    EXPECT_EQ(d.npts, 0);
    EXPECT_EQ(d.nfacets, 0);
    EXPECT_EQ(f.nuvals, 2) << "a grid that came with the face stays";
  }
  brep_options.surface_facet_tol = 0.05;
  const solidfix::named_solid* named = gridfix::fixture_named("cylinder_srev");
  facefix::fixture_block src;
  const solidfix::solid_fixture sf = named->build(&src.b, named->form);
  gridfix::staged_face st;
  ASSERT_EQ(gridfix::stage_face(&src.b, sf.faces[0], &st), "");
  struct fault {
    const char* name;
    void (*spoil)(ogl_face_data* f, int* index);
    const char* message;
  };
  const fault faults[] = {
      {"face index of no edge's face", [](ogl_face_data*, int* index) { *index = 7; },
       "Sorting error - face data 7 incorrectly"},
      {"no surface to grid", [](ogl_face_data* f, int*) { f->surface = 100000; },
       "Failure to create facet definition for base surface\n"},
      {"grid on no surface",
       [](ogl_face_data* f, int*) {
         f->surface = 100000;
         f->nuvals = f->nvvals = 3;
         f->u_values = {0.0, 0.5, 1.0};
         f->v_values = {0.0, 0.5, 1.0};
       },
       "Failure to evaluate surface"},
      {"grid of one line",
       [](ogl_face_data* f, int*) {
         f->nuvals = 1;
         f->u_values = {0.5};
       },
       "Failure to create facet definition for base surface\n"},
  };
  for (const fault& x : faults) {
    testlog::captured_log log;
    ogl_face_data f = st.faces[0];
    int index = 0;
    x.spoil(&f, &index);
    face_facet_data d;
    EXPECT_EQ(facet_face_on_grid(&st.work->b, &f, index, st.edges, &d), -1) << x.name;
    EXPECT_NE(log.text().find(x.message), std::string::npos) << x.name << ": " << log.text();
    free_facet_data(&d);
  }
  ogl_face_data f = st.faces[0];
  EXPECT_EQ(facet_face_on_grid(nullptr, &f, 0, st.edges, nullptr), -1);
}

// A boundary point whose edge curve lies farther than the tolerance keeps its place.
TEST_F(FaceGridFacet, BoundaryPointsFarFromTheirCurveStay) {
  brep_options.surface_facet_tol = 0.1;
  const solidfix::named_solid* named = gridfix::fixture_named("cylinder_srev");
  facefix::fixture_block src;
  const solidfix::solid_fixture sf = named->build(&src.b, named->form);
  int checked = 0;
  for (int face : sf.faces) {
    gridfix::staged_face st;
    ASSERT_EQ(gridfix::stage_face(&src.b, face, &st), "");
    if (st.faces[0].surface_type != 22) continue;
    // Every edge's curve replaced by a line far above the caps.
    const double a[3] = {-5, 0, 10}, b[3] = {5, 0, 10};
    const int far = facefix::add_entity(&st.work->b, GCO_STRING, 'g', surftest::line(a, b));
    for (ogl_edge_data& e : st.edges) e.curve = far;
    ogl_face_data f = st.faces[0];
    face_facet_data d;
    ASSERT_EQ(facet_face_on_grid(&st.work->b, &f, 0, st.edges, &d), 0);
    ASSERT_GT(d.npts, 0);
    const double z = pt(d, 0)[2];
    EXPECT_TRUE(std::fabs(z - 0.2) < 1e-9 || std::fabs(z - 2.7) < 1e-9) << z;
    for (int k = 0; k < d.npts; ++k) {
      EXPECT_NEAR(pt(d, k)[2], z, 1e-9);
      EXPECT_LE(std::hypot(pt(d, k)[0] - 0.4, pt(d, k)[1] + 0.3), 1.25 + 1e-6);
    }
    free_facet_data(&d);
    ++checked;
  }
  EXPECT_EQ(checked, 2);
}

// The triangle sides a mesh uses once, as pairs of point indices.
std::vector<std::pair<int, int>> border_sides(const face_facet_data& d) {
  std::map<std::pair<int, int>, int> uses;
  for (int f = 0; f < d.nfacets; ++f) {
    const std::vector<int>& l = d.facets[(std::size_t)f].loops;
    if (l.size() < 4 || l[0] != 3) continue;
    for (int k = 0; k < 3; ++k) {
      const int a = l[(std::size_t)(1 + k)], b = l[(std::size_t)(1 + (k + 1) % 3)];
      ++uses[{std::min(a, b), std::max(a, b)}];
    }
  }
  std::vector<std::pair<int, int>> out;
  for (const auto& [side, n] : uses)
    if (n == 1) out.push_back(side);
  return out;
}

// A boundary point snapped onto a grid line moves by up to a hundredth of a cell: on a
// coarse grid and a fine tolerance, more than the tolerance. The crossings of its chords
// with other grid lines lie on the moved chords; the mesh must still follow the edges. The
// triangular caps of a prism (corners (0, 0), (1, 0), (0.3, 1)) on a grid of three lines
// each way: the middle u-line just beside the apex, the middle v-line across a slanted
// side near it. A crossing within the snap distance of a grid node is taken as that node,
// as far off its chord: the same grid with the middle u-line moved to half the snap
// distance beside the crossing of that side with the middle v-line.
TEST_F(FaceGridFacet, CrossingsBesideASnappedPointStayOnTheEdge) {
  const double tol = 1e-3;
  brep_options.surface_facet_tol = tol;
  BRepBuilderAPI_MakePolygon tri(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(0.3, 1, 0), true);
  const TopoDS_Shape prism =
      BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(tri.Wire()).Face(), gp_Vec(0, 0, 0.5)).Shape();
  blocks::owned_block ob;
  occtimport::imported_model m;
  std::string why;
  ASSERT_EQ(occtimport::import_occt_shape(&ob.b, prism, &m, &why), 0) << why;
  const double corner[3][2] = {{0, 0}, {1, 0}, {0.3, 1}};
  int checked = 0;
  for (const occtimport::imported_face& F : m.faces) {
    gridfix::staged_face st;
    ASSERT_EQ(gridfix::stage_face(&ob.b, F.gco_id, &st), "");
    if (st.faces[0].surface_type != 22) continue;
    boundary_polygon poly;
    ASSERT_EQ(build_boundary_polygon(st.faces[0], 0, st.edges, &poly), 0);
    if (poly.npoints != 3) continue;  // a side
    // The corner whose chords both run slanted, and the next one.
    int apex = -1;
    for (int i = 0; i < 3; ++i) {
      bool slanted = true;
      for (int j : {(i + 1) % 3, (i + 2) % 3})
        for (int c = 0; c < 2; ++c)
          slanted = slanted && std::fabs(poly.points[(std::size_t)(2 * i + c)] -
                                         poly.points[(std::size_t)(2 * j + c)]) > 0.1;
      if (slanted) apex = i;
    }
    ASSERT_GE(apex, 0);
    const double* a = &poly.points[(std::size_t)(2 * apex)];
    const double* b = &poly.points[(std::size_t)(2 * ((apex + 1) % 3))];
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (int i = 0; i < 3; ++i)
      for (int c = 0; c < 2; ++c)
        lo[c] = std::min(lo[c], poly.points[(std::size_t)(2 * i + c)]),
        hi[c] = std::max(hi[c], poly.points[(std::size_t)(2 * i + c)]);
    const double su = 0.01 * (hi[0] - lo[0] + 1.0) / 2;
    for (const bool at_node : {false, true}) {
      SCOPED_TRACE(at_node ? "crossing at a node" : "beside the apex");
      ogl_face_data f = st.faces[0];
      f.nuvals = 3, f.nvvals = 3;
      const double middle_u = at_node ? a[0] + 0.2 * (b[0] - a[0]) + 0.5 * su : a[0] + 0.5 * su;
      f.u_values = {lo[0] - 0.5, middle_u, hi[0] + 0.5};
      f.v_values = {lo[1] - 0.5, a[1] + 0.2 * (b[1] - a[1]), hi[1] + 0.5};
      face_facet_data d;
      ASSERT_EQ(facet_face_on_grid(&st.work->b, &f, 0, st.edges, &d), 0);
      const std::vector<std::pair<int, int>> sides = border_sides(d);
      ASSERT_GE(sides.size(), 4u);
      double worst = 0.0;
      for (const auto& [p, q] : sides)
        for (int id : {p, q}) {
          double nearest = 1e300;
          for (int k = 0; k < 3; ++k) {
            const double* e0 = corner[k];
            const double* e1 = corner[(k + 1) % 3];
            const double dx = e1[0] - e0[0], dy = e1[1] - e0[1];
            const double t = std::clamp(((pt(d, id)[0] - e0[0]) * dx + (pt(d, id)[1] - e0[1]) * dy) /
                                            (dx * dx + dy * dy), 0.0, 1.0);
            nearest = std::min(nearest, std::hypot(pt(d, id)[0] - e0[0] - t * dx,
                                                   pt(d, id)[1] - e0[1] - t * dy));
          }
          worst = std::max(worst, nearest);
        }
      EXPECT_LE(worst, 1e-9);
      free_facet_data(&d);
    }
    ++checked;
  }
  EXPECT_EQ(checked, 2);
}

// Where a chord along a parameter line (the line a face is split along) starts at the end
// of an edge that is not, the mesh's point there is that edge's end, as in the piece on the
// other side of the line, where that edge starts. The end caps of a block with one rounded
// edge: an arc between straight edges, whose ends there are moved a little off (as a split
// line's curve ends on the surface, off the vertex by the uv curve's error).
TEST_F(FaceGridFacet, PointWhereALineMeetsACurvedEdgeIsTheCurvedEdgesEnd) {
  const double tol = 0.01;
  brep_options.surface_facet_tol = tol;
  facefix::fixture_block src;
  const solidfix::solid_fixture sf = solidfix::add_rounded_block(&src.b, solidfix::surface_form::analytic);
  int checked = 0;
  for (int face : sf.faces) {
    gridfix::staged_face st;
    ASSERT_EQ(gridfix::stage_face(&src.b, face, &st), "");
    if (st.faces[0].surface_type != 22) continue;
    std::vector<std::array<double, 3>> arc_ends;
    for (const ogl_edge_data& e : st.edges)
      if (e.npts > 2) {
        arc_ends.push_back({e.start_point[0], e.start_point[1], e.start_point[2]});
        arc_ends.push_back({e.end_point[0], e.end_point[1], e.end_point[2]});
      }
    if (arc_ends.empty()) continue;
    int moved = 0;
    for (ogl_edge_data& e : st.edges) {
      if (e.npts > 2) continue;
      for (double* q : {e.start_point, e.end_point})
        for (const auto& a : arc_ends)
          if (std::hypot(q[0] - a[0], q[1] - a[1], q[2] - a[2]) < 1e-9) q[2] += 0.3 * tol, ++moved;
    }
    ASSERT_EQ(moved, 2);
    ogl_face_data f = st.faces[0];
    face_facet_data d;
    ASSERT_EQ(facet_face_on_grid(&st.work->b, &f, 0, st.edges, &d), 0);
    for (const auto& a : arc_ends) {
      double nearest = 1e300;
      for (int k = 0; k < d.npts; ++k)
        nearest = std::min(nearest, std::hypot(pt(d, k)[0] - a[0], pt(d, k)[1] - a[1], pt(d, k)[2] - a[2]));
      EXPECT_LT(nearest, 1e-12);
    }
    free_facet_data(&d);
    ++checked;
  }
  EXPECT_EQ(checked, 2);
}

// Polygon loops are cleaned of repeated and coinciding catids; a loop left with fewer than
// three goes, and with an outer loop its whole facet.
// A point store and an output record over the same points, each polygon flat with normal
// +z and its loops given as lists of point ids; both freed with it.
struct polygon_points {
  facet_point_store store{};
  face_facet_data out{};
  bool ok = false;
  polygon_points(const double (*xyz)[3], int n) {
    ok = init_facet_point_store(&store, n, 2, 4) == 0 && init_face_facet_data(&out, n) == 0;
    if (!ok) return;
    for (int k = 0; k < n; ++k)
      for (int c = 0; c < 3; ++c) out.points[3 * k + c] = xyz[k][c];
    out.npts = store.npoints = n;
  }
  polygon_points(const polygon_points&) = delete;
  polygon_points& operator=(const polygon_points&) = delete;
  ~polygon_points() {
    free_facet_point_store(&store);
    free_facet_data(&out);
  }
  void add(const std::vector<std::vector<int>>& loops) {
    facet_polygon& p = store.polygons[store.npolygons++];
    p.normal[2] = 1.0;
    p.nloops = (int)loops.size();
    for (const auto& l : loops) {
      p.loops.push_back((int)l.size());
      p.loops.insert(p.loops.end(), l.begin(), l.end());
    }
  }
};

TEST_F(FaceGridFacet, PolygonLoopsCleanedIntoFacets) {
  struct row {
    const char* name;
    std::vector<std::vector<int>> loops;
    int degenerate;
    std::vector<std::vector<int>> expect;  // loops of the one facet; empty: no facet
    const char* message;                   // nullptr: none
  };
  const char* inner = "OGL facetting - invalid domain data for surface\n";
  const char* inner_deg = "OGL facetting - invalid domain data for degenerate surface\n";
  const char* outer = "OGL facetting - invalid outer domain data for surface\n";
  const row rows[] = {
      {"repeats and the closing point go", {{0, 1, 1, 2, 3, 0}}, 0, {{0, 1, 2, 3}}, nullptr},
      {"a point beside the last kept goes", {{0, 1, 2, 4, 3}}, 0, {{0, 1, 2, 3}}, nullptr},
      {"outer loop cleaned to two", {{0, 1, 1, 0}}, 0, {}, nullptr},
      {"outer loop of two as stored", {{0, 1}}, 0, {}, outer},
      {"outer loop of two beside a hole", {{0, 1, 0}, {5, 6, 7}}, 0, {}, outer},
      {"hole cleaned to two", {{0, 1, 2, 3}, {5, 6, 5}}, 0, {{0, 1, 2, 3}}, inner},
      {"hole of two on a degenerate surface", {{0, 1, 2, 3}, {5, 6}}, 1, {{0, 1, 2, 3}}, inner_deg},
      {"hole kept", {{0, 1, 2, 3}, {7, 6, 5}}, 0, {{0, 1, 2, 3}, {7, 6, 5}}, nullptr},
  };
  // Points 0..3 a unit square, 4 within 1e-4 of 2, 5..7 a small triangle inside.
  const double xyz[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                            {1, 1, 5e-5}, {0.2, 0.2, 0}, {0.4, 0.2, 0}, {0.3, 0.4, 0}};
  for (const row& r : rows) {
    testlog::captured_log log;
    polygon_points pp(xyz, 8);
    ASSERT_TRUE(pp.ok);
    pp.add(r.loops);
    face_facet_data& out = pp.out;
    ASSERT_EQ(store_polygons_to_facets(pp.store, r.degenerate, 1e-3, &out), 0) << r.name;
    if (r.expect.empty()) {
      EXPECT_EQ(out.nfacets, 0) << r.name;
    } else {
      ASSERT_EQ(out.nfacets, 1) << r.name;
      std::vector<int> want;
      for (const auto& l : r.expect) {
        want.push_back((int)l.size());
        want.insert(want.end(), l.begin(), l.end());
      }
      EXPECT_EQ(out.facets[0].loops, want) << r.name;
      EXPECT_EQ(out.facets[0].nloops, (int)r.expect.size()) << r.name;
      EXPECT_EQ(out.facets[0].normal[2], 1.0) << r.name;
    }
    const std::string text = log.text();
    for (const char* m : {inner, inner_deg, outer})
      EXPECT_EQ(text.find(m) != std::string::npos, r.message == m) << r.name << ": " << m;
  }
}

// Two polygons on either side of a grid line share its part from a node to a crossing; a
// boundary point lies a hair below the crossing, another a hair above it. Each polygon's
// cleaning drops the later of a close pair: the lower one kept the point below and dropped
// the crossing, the upper one the crossing: a crack from the pair to the node. The three
// become the crossing in both.
TEST_F(FaceGridFacet, PointsDroppedAsCloseGoFromEveryFacet) {
  // 0, 1 the bottom corners, 3 the node on the line v = 1, 4 the crossing on it, 5 and 6 the
  // boundary points below and above it, 2 and 7 the top corners.
  const double xyz[8][3] = {{0, 0, 0}, {0.9, 0, 0}, {0.9, 2, 0},        {0, 1, 0},
                            {0.9, 1, 0}, {0.9, 1 - 5e-5, 0}, {0.9, 1 + 5e-5, 0}, {0, 2, 0}};
  const std::vector<int> lower = {0, 1, 5, 4, 3}, upper = {3, 4, 6, 2, 7};
  polygon_points pp(xyz, 8);
  ASSERT_TRUE(pp.ok);
  pp.add({lower});
  pp.add({upper});
  face_facet_data& out = pp.out;
  ASSERT_EQ(store_polygons_to_facets(pp.store, 0, 1e-3, &out), 0);
  ASSERT_EQ(out.nfacets, 2);
  EXPECT_EQ(out.facets[0].loops, (std::vector<int>{4, 0, 1, 4, 3}));
  EXPECT_EQ(out.facets[1].loops, (std::vector<int>{4, 3, 4, 2, 7}));
}

// The solid diagnostics switch prints the boundary, the grid and the intersections.
TEST_F(FaceGridFacet, DiagnosticsFollowTheSwitch) {
  brep_options.surface_facet_tol = 0.1;
  const solidfix::named_solid* named = gridfix::fixture_named("bored_block");
  facefix::fixture_block src;
  const solidfix::solid_fixture sf = named->build(&src.b, named->form);
  // The top face: an outer loop and the hole.
  int two_loops = -1;
  gridfix::staged_face st;
  for (int face : sf.faces) {
    gridfix::staged_face s;
    ASSERT_EQ(gridfix::stage_face(&src.b, face, &s), "");
    if (s.faces[0].nloops == 2) {
      st = std::move(s);
      two_loops = face;
      break;
    }
  }
  ASSERT_GE(two_loops, 0);
  const char* lines[] = {"Boundary definition\nNbounds 2 nedges ",
                         "Grid - nuvals ",
                         "\nuvals ",
                         "Intersects of boundary with grid - first ",
                         "num = (i*nvval+j)*3+lntype, i,j lower left corner in grid\n",
                         "ln type = 0, const u, 1 const v, 2 diag\n",
                         " off u ",
                         "X "};
  for (int on : {0, 1}) {
    brep_options.soldiags = on;
    testlog::captured_log log;
    ogl_face_data f = st.faces[0];
    face_facet_data d;
    ASSERT_EQ(facet_face_on_grid(&st.work->b, &f, 0, st.edges, &d), 0);
    const std::string text = log.text();
    for (const char* l : lines)
      EXPECT_EQ(text.find(l) != std::string::npos, on == 1) << on << " " << l;
    if (on == 1) {
      EXPECT_NE(text.find(" catid "), std::string::npos);
      EXPECT_NE(text.find(" Z "), std::string::npos);
    }
    free_facet_data(&d);
  }
}

// A torus patch on an even grid of 400 x 100 values at a tolerance that asks for more than
// ten times as many each way: its cells are cut into eight each way, and the finer grid, and
// any grid with the new lines of one direction alone, passes the bound on a grid's nodes. The
// facets kept lie off the surface; the facetting says so with -2 (its caller names the face)
// and keeps them.
TEST_F(FaceGridFacet, FacetsLeftOffTheSurfaceWhenNoFinerGridIsAllowedAreAPartialFacetting) {
  const double tol = 1e-7;
  brep_options.surface_facet_tol = tol;
  const solidfix::named_solid* named = gridfix::fixture_named("torus_psurface");
  ASSERT_NE(named, nullptr);
  facefix::fixture_block src;
  const solidfix::solid_fixture sf = named->build(&src.b, named->form);
  gridfix::staged_face st;
  ASSERT_EQ(gridfix::stage_face(&src.b, sf.faces[0], &st), "");
  ogl_face_data f = st.faces[0];
  ASSERT_EQ(make_face_grid(&st.work->b, 0, &f, tol), 0);
  ASSERT_GT(f.nuvals, 4000);
  ASSERT_GT(f.nvvals, 1000);
  auto even = [](int n, std::vector<double>* v) {
    const double a = v->front(), b = v->back();
    v->resize((std::size_t)n);
    for (int i = 0; i < n; ++i) (*v)[(std::size_t)i] = a + (b - a) * i / (n - 1);
  };
  f.nuvals = 400, f.nvvals = 100;
  even(f.nuvals, &f.u_values);
  even(f.nvvals, &f.v_values);
  face_facet_data d;
  EXPECT_EQ(facet_face_on_grid(&st.work->b, &f, 0, st.edges, &d), -2);
  EXPECT_GT(d.nfacets, 0);
  std::vector<double> off;
  EXPECT_GT(find_off_surface_points(d, &st.work->b, f.surface, tol, &off), 0);
  free_facet_data(&d);
}

}  // namespace
