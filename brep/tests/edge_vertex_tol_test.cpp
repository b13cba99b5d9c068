// Edge and vertex tolerances before the kernel: EDGE_TOL and VERTEX_TOL of an edge and a
// vertex pushed off their surfaces in millimetre, inch and metre runs (gaps of 0.1 mm or
// more read as 0), the QVC_PS_EDGES lines, the edge slots a vertex takes its tolerance
// from, a failed edge measure, a floor that raises finer tolerances; the widening of
// surface and curve ranges to a vertex just outside them; the plain uv curves of a face.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "brep/check/check_values.h"
#include "brep/check/edge_tolerance.h"
#include "brep/prep/edge_vertex_tol.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_range.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"
#include "support/surface_fixtures.h"
#include "support/tol_fixtures.h"

namespace {

class EdgeVertexTol : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    unsetenv("QVC_PS_EDGES");
  }
  void TearDown() override {
    unsetenv("QVC_PS_EDGES");
    reset_options();
  }
};

// Value of the first attribute with the code (-1 none, -2 not one double).
double first_double(gco_block* b, int id, int code) {
  int index = -1;
  if (find_attr_by_code(b, id, code, &index) != 0) return -1.0;
  double v[4];
  int n = 4;
  if (get_attr_doubles(b, id, index, &n, v) != 0 || n != 1) return -2.0;
  return v[0];
}

int count_code(gco_block* b, int id, int code) {
  int n = 0;
  for (int index = -1; find_next_attribute(b, id, code, &index) == 0;) ++n;
  return n;
}

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(EdgeVertexTol, OffsetCircleInEveryUnit) {
  struct gap_case {
    double edge_mm, vertex_mm;  // offsets of the edge circle and of the vertex beyond it
    double edge_tol_mm, vertex_tol_mm;
  };
  const gap_case gaps[] = {
      {0.05, 0.0, 0.05, 0.05},  {0.09, 0.0, 0.09, 0.09},   {0.0, 0.03, 0.0, 0.03},
      {0.02, 0.03, 0.02, 0.05}, {0.2, 0.0, 0.0, 0.0},      {5.0, 0.0, 0.0, 0.0},
  };
  for (double uf : {1.0, 25.4, 1000.0}) {
    for (const gap_case& g : gaps) {
      SCOPED_TRACE("units " + std::to_string(uf) + " edge " + std::to_string(g.edge_mm) +
                   " vertex " + std::to_string(g.vertex_mm));
      run_options.units_factor = uf;
      facefix::fixture_block fb;
      const double R = 10.0 / uf;
      const tolfix::made fx =
          tolfix::add_offset_circle(&fb.b, R, g.edge_mm / uf, g.vertex_mm / uf);
      double largest = -1.0;
      ASSERT_EQ(calc_edge_vertex_tolerances(&fb.b, fx.solid, &largest), 0);
      const double e = g.edge_tol_mm / uf, v = g.vertex_tol_mm / uf, eps = 1e-9 * R;
      EXPECT_NEAR(first_double(&fb.b, fx.edges[0], CHECK_EDGE_TOL), 1.1 * e, eps);
      EXPECT_NEAR(first_double(&fb.b, fx.vertices[0], CHECK_VERTEX_TOL), 1.1 * v, eps);
      EXPECT_NEAR(largest, std::max(e, v), eps);
      EXPECT_EQ(count_code(&fb.b, fx.edges[0], CHECK_EDGE_TOL), 1);
      EXPECT_EQ(count_code(&fb.b, fx.vertices[0], CHECK_VERTEX_TOL), 1);
    }
  }
}

// An EDGE_TOL already there stays first; the new one is appended after it.
TEST_F(EdgeVertexTol, EarlierAttributeStays) {
  facefix::fixture_block fb;
  const tolfix::made fx = tolfix::add_offset_circle(&fb.b, 10.0, 0.05, 0.0);
  ASSERT_EQ(attach_double_attr(&fb.b, fx.edges[0], CHECK_EDGE_TOL, "EDGE_TOL", 7.0), 0);
  double largest = 0.0;
  ASSERT_EQ(calc_edge_vertex_tolerances(&fb.b, fx.solid, &largest), 0);
  EXPECT_EQ(first_double(&fb.b, fx.edges[0], CHECK_EDGE_TOL), 7.0);
  int index = -1;
  ASSERT_EQ(find_next_attribute(&fb.b, fx.edges[0], CHECK_EDGE_TOL, &index), 0);
  ASSERT_EQ(find_next_attribute(&fb.b, fx.edges[0], CHECK_EDGE_TOL, &index), 0);
  double v[1];
  int n = 1;
  ASSERT_EQ(get_attr_doubles(&fb.b, fx.edges[0], index, &n, v), 0);
  EXPECT_NEAR(v[0], 1.1 * 0.05, 1e-9);
}

// The lines name gco ids (the fixture's slot ids are 100 above them), edges first; a
// tolerance of 1e-9 or less writes none.
TEST_F(EdgeVertexTol, ReportLines) {
  for (bool set : {false, true}) {
    SCOPED_TRACE(set);
    if (set) setenv("QVC_PS_EDGES", "", 1);
    testlog::captured_log log;
    facefix::fixture_block fb;
    const tolfix::made fx = tolfix::add_offset_circle(&fb.b, 10.0, 0.05, 0.0);
    facefix::fixture_block exact;
    const facefix::fixture box = facefix::add_box(&exact.b);
    double largest = 0.0;
    ASSERT_EQ(calc_edge_vertex_tolerances(&fb.b, fx.solid, &largest), 0);
    ASSERT_EQ(calc_edge_vertex_tolerances(&exact.b, box.solid, &largest), 0);
    const std::string text = log.text();
    char edge_line[64], vertex_line[64];
    std::snprintf(edge_line, sizeof edge_line, "edge %d error 0.0500000", fx.edges[0]);
    std::snprintf(vertex_line, sizeof vertex_line, "vertex %d error 0.0500000", fx.vertices[0]);
    const size_t e = text.find(edge_line), v = text.find(vertex_line);
    if (!set) {
      EXPECT_EQ(text.find(" error "), std::string::npos) << text;
      continue;
    }
    ASSERT_NE(e, std::string::npos) << text;
    ASSERT_NE(v, std::string::npos) << text;
    EXPECT_LT(e, v);
    EXPECT_EQ(count_of(text, " error "), 2) << text;  // the exact box writes none
  }
}

// With a floor, every tolerance finer than it is raised to it before the 1.1 scale; one
// above it stays as measured. The largest and the report lines stay the measured ones, so
// the exact box still writes no line.
TEST_F(EdgeVertexTol, FloorRaisesFinerTolerances) {
  setenv("QVC_PS_EDGES", "", 1);
  struct floor_case {
    double floor;
    double circle_tol;  // expected EDGE_TOL and VERTEX_TOL of the 0.05 offset circle
    double box_tol;     // expected on every edge and vertex of the exact box
  };
  const floor_case cases[] = {
      {0.0, 1.1 * 0.05, 0.0},
      {-1.0, 1.1 * 0.05, 0.0},
      {1e-8, 1.1 * 0.05, 1.1e-8},
      {0.08, 1.1 * 0.08, 1.1 * 0.08},
  };
  for (const floor_case& c : cases) {
    SCOPED_TRACE(c.floor);
    testlog::captured_log log;
    facefix::fixture_block fb;
    const tolfix::made fx = tolfix::add_offset_circle(&fb.b, 10.0, 0.05, 0.0);
    double largest = -1.0;
    ASSERT_EQ(calc_edge_vertex_tolerances_min(&fb.b, fx.solid, c.floor, &largest), 0);
    EXPECT_NEAR(first_double(&fb.b, fx.edges[0], CHECK_EDGE_TOL), c.circle_tol, 1e-12);
    EXPECT_NEAR(first_double(&fb.b, fx.vertices[0], CHECK_VERTEX_TOL), c.circle_tol, 1e-12);
    EXPECT_NEAR(largest, 0.05, 1e-12);

    facefix::fixture_block exact;
    const facefix::fixture box = facefix::add_box(&exact.b);
    std::vector<face_data> faces;
    std::vector<int> edges, vertices;
    ASSERT_EQ(collect_solid_topology(&exact.b, box.solid, &faces, &edges, &vertices), 0);
    ASSERT_EQ(edges.size(), 12u);
    ASSERT_EQ(vertices.size(), 8u);
    ASSERT_EQ(calc_edge_vertex_tolerances_min(&exact.b, box.solid, c.floor, &largest), 0);
    EXPECT_NEAR(largest, 0.0, 1e-15);
    for (int e : edges) EXPECT_NEAR(first_double(&exact.b, e, CHECK_EDGE_TOL), c.box_tol, 1e-15) << e;
    for (int v : vertices) EXPECT_NEAR(first_double(&exact.b, v, CHECK_VERTEX_TOL), c.box_tol, 1e-15) << v;
    EXPECT_EQ(count_of(log.text(), " error "), 2) << log.text();
  }
}

// A square plane face whose second edge bows 0.004 off the plane: its end vertex takes that
// edge in its first edge slot and gets its tolerance; its start vertex holds it in the
// second slot, past the one surface it meets, and does not.
TEST_F(EdgeVertexTol, VertexTakesEdgeSlotsUpToItsSurfaceCount) {
  facefix::fixture_block fb;
  const tolfix::made fx =
      tolfix::add_planar_loop(&fb.b, {0, 0, 1, 0, 1, 1, 0, 1}, {0, 1, 2, 3});
  ASSERT_EQ(fx.edges.size(), 4u);
  auto* e1 = static_cast<gco::edge*>(fb.b.slots[fx.edges[1]].record);
  auto*& curve = reinterpret_cast<gco::string*&>(fb.b.slots[e1->curvid].record);
  free_string(&curve);
  curve = surftest::polyline({1, 0, 0, 1, 0.5, 0.004, 1, 1, 0});
  ASSERT_EQ(e1->vertid[0], fx.vertices[1]);
  double largest = 0.0;
  ASSERT_EQ(calc_edge_vertex_tolerances(&fb.b, fx.solid, &largest), 0);
  const double t1 = first_double(&fb.b, fx.edges[1], CHECK_EDGE_TOL);
  // The measure samples the bow, not its apex.
  EXPECT_GT(t1, 1.1 * 0.0035);
  EXPECT_LE(t1, 1.1 * 0.004 + 1e-12);
  EXPECT_EQ(first_double(&fb.b, fx.vertices[2], CHECK_VERTEX_TOL), t1);
  EXPECT_NEAR(first_double(&fb.b, fx.vertices[1], CHECK_VERTEX_TOL), 0.0, 1e-12);
  for (int k : {0, 2, 3}) EXPECT_NEAR(first_double(&fb.b, fx.edges[k], CHECK_EDGE_TOL), 0.0, 1e-12);
  EXPECT_NEAR(largest, t1 / 1.1, 1e-15);
}

// A corner of a square plane face moved 0.005 past the end of the edge into it: that edge's
// line is drawn out to it when every table was built, and left when one edge failed.
TEST_F(EdgeVertexTol, WideningOnlyWithWholeTables) {
  for (bool fail : {false, true}) {
    SCOPED_TRACE(fail);
    facefix::fixture_block fb;
    const tolfix::made fx =
        tolfix::add_planar_loop(&fb.b, {0, 0, 1, 0, 1, 1, 0, 1}, {0, 1, 2, 3});
    auto* v2 = static_cast<gco::vertex*>(fb.b.slots[fx.vertices[2]].record);
    v2->org[1] = 1.005;
    auto* e1 = static_cast<gco::edge*>(fb.b.slots[fx.edges[1]].record);
    ASSERT_EQ(e1->vertid[1], fx.vertices[2]);
    if (fail) static_cast<gco::edge*>(fb.b.slots[fx.edges[3]].record)->curvid = fx.vertices[0];
    testlog::captured_log log;
    double largest = 0.0;
    EXPECT_EQ(calc_edge_vertex_tolerances(&fb.b, fx.solid, &largest), fail ? -1 : 0);
    const double one = 1.0;
    double p[3];
    ASSERT_EQ(eval_gco_curve(&fb.b, e1->curvid, 1, &one, 1, p), 0);
    EXPECT_NEAR(p[0], 1.0, 1e-12);
    EXPECT_NEAR(p[1], fail ? 1.0 : 1.005, 1e-12);
    EXPECT_EQ(count_code(&fb.b, fx.vertices[2], CHECK_VERTEX_TOL), 1);
  }
}

// An edge that cannot be measured keeps its gaps at -1 and gets EDGE_TOL 0; the others are
// still attached and the builders' code comes back.
TEST_F(EdgeVertexTol, FailedEdgeMeasure) {
  facefix::fixture_block fb;
  const facefix::fixture box = facefix::add_box(&fb.b);
  std::vector<face_data> faces;
  std::vector<int> edges, vertices;
  ASSERT_EQ(collect_solid_topology(&fb.b, box.solid, &faces, &edges, &vertices), 0);
  auto* e0 = static_cast<gco::edge*>(fb.b.slots[edges[0]].record);
  e0->curvid = vertices[0];  // not a curve
  testlog::captured_log log;
  double largest = -1.0;
  EXPECT_EQ(calc_edge_vertex_tolerances(&fb.b, box.solid, &largest), -1);
  EXPECT_EQ(first_double(&fb.b, edges[0], CHECK_EDGE_TOL), 0.0);
  for (int e : edges) EXPECT_EQ(count_code(&fb.b, e, CHECK_EDGE_TOL), 1) << e;
  for (int v : vertices) EXPECT_NEAR(first_double(&fb.b, v, CHECK_VERTEX_TOL), 0.0, 1e-9) << v;
  EXPECT_NE(log.text().find("Error -1 in evaluation of edge"), std::string::npos);

  EXPECT_EQ(calc_edge_vertex_tolerances(&fb.b, box.faces[0], &largest), -1);
  EXPECT_EQ(count_code(&fb.b, box.faces[0], CHECK_EDGE_TOL), 0);
}

// ---- Widening ---------------------------------------------------------------------------

constexpr double kR = 3.0, kZ0 = -1.0, kZ1 = 2.0, kA0 = 0.3, kA1 = 1.3;

// A vertex entry meeting one surface, no edge slot used.
std::vector<vertex_data> one_surface_entry(int vertex, int surface) {
  vertex_data vd;
  vd.vertex = vertex;
  vd.nsurf = 1;
  vd.room = 1;
  vd.surfaces = {surface};
  vd.gaps = {0.0};
  vd.codes = {0};
  vd.edges = {-1};
  return {vd};
}

// The srevolution of the line x = kR, y = 0, z = kZ0..kZ1 about z, angles kA0..kA1 (both
// ranges 1 long): a point at (u, v) in closed form.
void srev_point(double u, double v, double* p) {
  p[0] = kR * std::cos(v);
  p[1] = kR * std::sin(v);
  p[2] = kZ0 + u * (kZ1 - kZ0);
}

TEST_F(EdgeVertexTol, SurfaceWidening) {
  struct widen_case {
    const char* what;
    double u, v;                       // the vertex's parameters
    double lo_u, hi_u, lo_v, hi_v;     // the ranges afterwards
  };
  const double in_u = 0.5, in_v = 0.8;
  const widen_case cases[] = {
      {"inside", in_u, in_v, 0, 1, kA0, kA1},
      {"1e-11 below v", in_u, kA0 - 0.8e-11, 0, 1, kA0, kA1},
      {"0.0001 % below v", in_u, kA0 - 1e-6, 0, 1, kA0 - 2e-6, kA1},
      {"0.0001 % above v", in_u, kA1 + 1e-6, 0, 1, kA0, kA1 + 2e-6},
      {"0.5 % above v", in_u, kA1 + 0.005, 0, 1, kA0, kA1 + 0.005},
      {"1 % below v", in_u, kA0 - 0.0101, 0, 1, kA0, kA1},
      {"5 % above v", in_u, kA1 + 0.05, 0, 1, kA0, kA1},
      {"0.5 % below u", -0.005, in_v, -0.005, 1, kA0, kA1},
      {"0.0001 % above u", 1 + 1e-6, in_v, 0, 1 + 2e-6, kA0, kA1},
      {"1 % above u", 1.0101, in_v, 0, 1, kA0, kA1},
      {"0.5 % below both", -0.005, kA0 - 0.005, -0.005, 1, kA0 - 0.005, kA1},
  };
  for (const widen_case& c : cases) {
    SCOPED_TRACE(c.what);
    surftest::surface_block sb;
    const double A[3] = {0, 0, 0}, B[3] = {0, 0, 1}, g0[3] = {kR, 0, kZ0}, g1[3] = {kR, 0, kZ1};
    const int s = surftest::add_srevolution(
        sb, kA0, kA1, A, B, surftest::gen(GCO_STRING, surftest::line(g0, g1)));
    // The closed form is the surface's own evaluation.
    double uv[2] = {0.25, 1.0}, p[3], q[3];
    ASSERT_EQ(eval_surface_points(&sb.b, s, 1, uv, p), 0);
    srev_point(uv[0], uv[1], q);
    for (int k = 0; k < 3; ++k) ASSERT_NEAR(p[k], q[k], 1e-12);

    double V[3];
    srev_point(c.u, c.v, V);
    const int vx = sb.add(GCO_VERTEX, create_vertex(2300, V, 0, 0, nullptr));
    std::vector<vertex_data> table = one_surface_entry(vx, s);
    testlog::captured_log log;
    progress_log.debug = 1;
    ASSERT_EQ(extend_extents_to_vertices(&sb.b, 1, &table, {}), 0);
    EXPECT_NE(log.text().find("ERROR : vertex_data[0].edges[0] = -1\n"), std::string::npos);

    auto* sr = static_cast<gco::srevolution*>(sb.record(s));
    EXPECT_NEAR(sr->start_angle, c.lo_v, 1e-12);
    EXPECT_NEAR(sr->end_angle, c.hi_v, 1e-12);
    // The generator keeps its 0..1 range; its ends moved to the new heights.
    double ends[2] = {0.0, 1.0}, pts[6];
    double box[4];
    get_surface_param_box(&sb.b, s, box);
    ASSERT_EQ(box[0], 0.0);
    ASSERT_EQ(box[2], 1.0);
    const double corner[4] = {ends[0], kA0, ends[1], kA0};
    ASSERT_EQ(eval_surface_points(&sb.b, s, 2, corner, pts), 0);
    double lo[3], hi[3];
    srev_point(c.lo_u, kA0, lo);
    srev_point(c.hi_u, kA0, hi);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(pts[k], lo[k], 1e-12);
      EXPECT_NEAR(pts[3 + k], hi[k], 1e-12);
    }
  }
}

TEST_F(EdgeVertexTol, PlanesAreNotWidened) {
  surftest::surface_block sb;
  const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  const int s = surftest::add_plane(sb, org, u, v);
  const gco::plane before = *static_cast<gco::plane*>(sb.record(s));
  const double V[3] = {-0.005, 1.005, 0.0};  // just outside the plane's 0..1 box both ways
  const int vx = sb.add(GCO_VERTEX, create_vertex(2300, V, 0, 0, nullptr));
  std::vector<vertex_data> table = one_surface_entry(vx, s);
  ASSERT_EQ(extend_extents_to_vertices(&sb.b, 1, &table, {}), 0);
  EXPECT_EQ(std::memcmp(&before, sb.record(s), sizeof before), 0);
}

// An arc edge curve (radius 5, angles 0.2..1.2) at a vertex on a plane: its end moves out to
// a vertex within 1 % of its range, the vertex-curve distance raises the first gap.
TEST_F(EdgeVertexTol, CurveEndsMoveToVertex) {
  struct curve_case {
    const char* what;
    double angle, off;  // the vertex: angle on the circle, radial offset
    double a0, a1, gap;
  };
  const curve_case cases[] = {
      {"0.5 % past the end", 1.205, 0.0, 0.2, 1.205, 0.0},
      {"0.0001 % before the start", 0.2 - 1e-6, 0.0, 0.2 - 1e-6, 1.2, 0.0},
      {"1.5 % past the end", 1.215, 0.0, 0.2, 1.2, 0.0},
      {"inside, off the curve", 0.7, 0.01, 0.2, 1.2, 0.01},
      {"past the end, off the curve", 1.205, 0.01, 0.2, 1.205, 0.01},
  };
  for (const curve_case& c : cases) {
    SCOPED_TRACE(c.what);
    surftest::surface_block sb;
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    const int pln = surftest::add_plane(sb, o, x, y);
    const int arc = sb.add(GCO_CONIC, surftest::arc(o, 5.0, x, y, 0.2, 1.2));
    const int32_t faces[2] = {0, 0}, verts[2] = {0, 0};
    const int edge = sb.add(GCO_EDGE, create_edge(2200, arc, 1, faces, verts));
    const double r = 5.0 + c.off;
    const double V[3] = {r * std::cos(c.angle), r * std::sin(c.angle), 0.0};
    const int vx = sb.add(GCO_VERTEX, create_vertex(2300, V, 0, 0, nullptr));
    std::vector<vertex_data> table = one_surface_entry(vx, pln);
    table[0].edges = {0};
    std::vector<edge_data> edges(1);
    edges[0].edge = edge;
    ASSERT_EQ(extend_extents_to_vertices(&sb.b, 1, &table, edges), 0);
    double a0 = 0.0, a1 = 0.0;
    ASSERT_EQ(get_curve_extents(&sb.b, arc, &a0, &a1), 0);
    EXPECT_NEAR(a0, c.a0, 1e-12);
    EXPECT_NEAR(a1, c.a1, 1e-12);
    EXPECT_NEAR(table[0].gaps[0], c.gap, 1e-12);
  }
}

// ---- Plain uv curves ----------------------------------------------------------------------

// Every uv curve of the face, sampled on its surface, lies on the 3D curve of its edge
// (meridian arcs of the lune: on the sphere and in the arc's plane); each starts where the
// one before ends.
TEST_F(EdgeVertexTol, SimpleEdgesOfASphereLune) {
  testlog::captured_log log;
  facefix::fixture_block fb;
  const facefix::fixture fx = facefix::add_sphere_lune(&fb.b);
  const int fid = fx.faces[0];
  fb.b.slots[fid].id = -9999;
  ASSERT_EQ(make_simple_face_edges(&fb.b, fid), 0);
  EXPECT_EQ(fb.b.slots[fid].id, -9998);
  char line[80];
  std::snprintf(line, sizeof line, "Simple edge generated for face %d edge data\n", fid);
  EXPECT_EQ(count_of(log.text(), line), 2) << log.text();

  auto* f = static_cast<gco::face*>(fb.b.slots[fid].record);
  const int n = f->nedges[0];
  ASSERT_GE(n, 2);
  const double C[3] = {0.5, 0.5, 0.5};
  double prev_end[2] = {0, 0};
  for (int i = 0; i <= n; ++i) {
    gco::pcurve* uvc = f->edgecurve[i % n];
    ASSERT_NE(uvc, nullptr) << i;
    const int m = uvc->npoints + uvc->degree - 1;
    double t[9], uv[27];
    for (int k = 0; k < 9; ++k) t[k] = uvc->knots[0] + (uvc->knots[m - 1] - uvc->knots[0]) * k / 8;
    ASSERT_EQ(eval_pcurve_points(uvc, 9, t, 0, uv), 0);
    if (i > 0) {
      EXPECT_NEAR(uv[0], prev_end[0], 1e-6) << i;
      EXPECT_NEAR(uv[1], prev_end[1], 1e-6) << i;
    }
    prev_end[0] = uv[24];
    prev_end[1] = uv[25];
    if (i == n) break;
    const int e = f->edgeptr[i];
    if (e <= 0) continue;
    auto* arc = static_cast<gco::conic*>(fb.b.slots[static_cast<gco::edge*>(fb.b.slots[e].record)->curvid].record);
    const double nrm[3] = {arc->orient[0][2], arc->orient[1][2], arc->orient[2][2]};
    for (int k = 0; k < 9; ++k) {
      const double st[2] = {uv[3 * k], uv[3 * k + 1]};
      double p[3];
      ASSERT_EQ(eval_surface_points(&fb.b, f->surfid, 1, st, p), 0);
      const double d[3] = {p[0] - C[0], p[1] - C[1], p[2] - C[2]};
      EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 1.5, 1e-9);
      EXPECT_NEAR(d[0] * nrm[0] + d[1] * nrm[1] + d[2] * nrm[2], 0.0, 1e-6) << i << " " << k;
    }
  }
}

// A uv curve already there stays; the apex vertex loop gets none.
TEST_F(EdgeVertexTol, SimpleEdgesKeepCurvesAndVertexLoops) {
  facefix::fixture_block fb;
  const facefix::fixture fx = facefix::add_cone_apex(&fb.b);
  const int fid = fx.faces[0];
  auto* f = static_cast<gco::face*>(fb.b.slots[fid].record);
  const int n = face_edge_use_count(f);
  ASSERT_EQ(make_simple_face_edges(&fb.b, fid), 0);
  std::vector<gco::pcurve*> built(f->edgecurve, f->edgecurve + n);
  for (int i = 0; i < n; ++i) {
    if (f->edgeptr[i] < 0) EXPECT_EQ(f->edgecurve[i], nullptr) << i;
    else EXPECT_NE(f->edgecurve[i], nullptr) << i;
  }
  testlog::captured_log log;
  ASSERT_EQ(make_simple_face_edges(&fb.b, fid), 0);
  for (int i = 0; i < n; ++i) EXPECT_EQ(f->edgecurve[i], built[i]) << i;
  EXPECT_EQ(log.text().find("Simple edge generated"), std::string::npos);
}

TEST_F(EdgeVertexTol, SimpleEdgeFailureMarksTheFace) {
  testlog::captured_log log;
  facefix::fixture_block fb;
  const facefix::fixture fx = facefix::add_box(&fb.b);
  const int fid = fx.faces[0];
  auto* f = static_cast<gco::face*>(fb.b.slots[fid].record);
  auto* e = static_cast<gco::edge*>(fb.b.slots[f->edgeptr[1]].record);
  e->curvid = fid;  // not a curve
  EXPECT_EQ(make_simple_face_edges(&fb.b, fid), -1);
  EXPECT_EQ(fb.b.slots[fid].id, -9999);
  EXPECT_EQ(f->edgecurve[1], nullptr);
  EXPECT_NE(f->edgecurve[0], nullptr);  // the others are built
  char line[80];
  std::snprintf(line, sizeof line, "Simple edge generated for face %d edge data\n", fid);
  EXPECT_EQ(count_of(log.text(), line), 3) << log.text();
  EXPECT_EQ(make_simple_face_edges(&fb.b, fx.solid), -1);
}

}  // namespace
