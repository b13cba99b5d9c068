// Edge and vertex tolerances: an edge circle pushed off its cylinder and a vertex pushed off
// both, in millimetre, inch and metre runs; large gaps kept as measured; the gap beside
// Open CASCADE's same-parameter check; sample counts; the work tables of a box.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <Geom_Circle.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <ShapeAnalysis_Edge.hxx>
#include <ShapeFix_Edge.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "brep/check/check_values.h"
#include "brep/check/edge_tolerance.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/records/edge.h"
#include "gco/records/pcurve.h"
#include "gco/typed_attributes.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"
#include "support/surface_fixtures.h"
#include "support/tol_fixtures.h"

namespace {

// Units, debug flag and log are global state that the tests below change, so SetUp puts them back
// before a test. TearDown resets the options once more, because a units_factor left at 1000 would
// reach tests that run without this fixture, such as VertexPositionCode.
class EdgeTolerance : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
  void TearDown() override { reset_options(); }
};

// The solid measured as the check of a whole solid does it, up to the attributes.
struct measured {
  // The list in a face holds positions in edges, not entity ids, and so do the edge slots of a
  // vertex. The tables therefore have to stay together and in the order in which they were built.
  std::vector<face_data> faces;
  std::vector<int> edge_ids, vertex_ids;
  std::vector<edge_data> edges;
  std::vector<vertex_data> vertices;
  // Sum of the return codes of the steps after collection; the tests expect 0.
  int status = 0;
};

// Collection comes first because it supplies the id lists for both tolerance passes, and the
// vertex-edge table comes last because it links the records those passes fill. No attributes are
// attached and calc_vertex_curve_gaps is not run; a test that needs either calls it afterwards.
measured measure(gco_block* b, int solid) {
  measured m;
  EXPECT_EQ(collect_solid_topology(b, solid, &m.faces, &m.edge_ids, &m.vertex_ids), 0);
  m.status += calc_edge_tolerances(b, m.edge_ids, &m.edges);
  m.status += calc_vertex_tolerances(b, m.vertex_ids, &m.vertices);
  m.status += build_vertex_edge_table(b, &m.vertices, &m.edges);
  return m;
}

// Failures come back as negative numbers, which no expected tolerance can match: -1 when the
// attribute is not found, -2 when reading fails or yields other than one value. The count n goes
// in as the room in v and is compared with 1 afterwards.
double first_double(gco_block* b, int id, int code) {
  int index = -1;
  if (find_attr_by_code(b, id, code, &index) != 0) return -1.0;
  double v[4];
  int n = 4;
  if (get_attr_doubles(b, id, index, &n, v) != 0 || n != 1) return -2.0;
  return v[0];
}

TEST_F(EdgeTolerance, OffsetCircleAndVertexInEveryUnit) {
  struct unit_case {
    const char* what;
    double uf;
  };
  // The factor is millimetres per model unit, so the solid keeps its physical size: a radius of 10
  // mm is entered as about 0.3937 in the inch run and 0.01 in the metre run.
  const unit_case units[] = {{"mm", 1.0}, {"inch", 25.4}, {"metre", 1000.0}};
  for (const unit_case& u : units) {
    run_options.units_factor = u.uf;
    const double R = 10.0 / u.uf, d = 0.05 / u.uf;
    struct shape_case {
      const char* what;
      double d_edge, d_vertex, edge_tol, vertex_tol;
    };
    // Attached tolerances are the measured gap times 1.02: 0.05 mm gives 0.051 mm. An offset edge
    // raises the vertex tolerance too, although the vertex itself has not moved, while an offset
    // vertex leaves the edge at zero.
    const shape_case shapes[] = {{"edge offset", d, 0.0, 1.02 * d, 1.02 * d},
                                 {"vertex offset", 0.0, d, 0.0, 1.02 * d}};
    for (const shape_case& s : shapes) {
      SCOPED_TRACE(std::string(u.what) + ", " + s.what);
      facefix::fixture_block fb;
      const tolfix::made fx = tolfix::add_offset_circle(&fb.b, R, s.d_edge, s.d_vertex);
      measured m = measure(&fb.b, fx.solid);
      EXPECT_EQ(m.status, 0);
      ASSERT_EQ(m.edges.size(), 1u);
      ASSERT_EQ(m.vertices.size(), 1u);
      const edge_data& ed = m.edges[0];
      EXPECT_EQ(ed.surf1, fx.surfaces[0]);
      EXPECT_EQ(ed.surf2, fx.surfaces[1]);
      EXPECT_EQ(ed.type, 2);  // cylinder and plane cross at right angles
      // The circle is widened within its plane, so only the cylinder, the first surface, shows a
      // gap. The allowed error scales with R to stay equally strict in each unit.
      EXPECT_NEAR(ed.gap1, s.d_edge, 1e-9 * R);
      EXPECT_NEAR(ed.gap2, 0.0, 1e-9 * R);
      EXPECT_NEAR(ed.face_gap, s.d_edge, 1e-9 * R);
      EXPECT_EQ(m.vertices[0].nsurf, 2);
      EXPECT_EQ(m.vertices[0].edges[0], 0);
      EXPECT_EQ(m.vertices[0].edges[1], 0);  // a closed edge takes two slots
      ASSERT_EQ(attach_edge_tol(&fb.b, &m.edges[0]), 0);
      ASSERT_EQ(attach_face_edge_tol(&fb.b, m.edges[0]), 0);
      // The vertex is passed as an index together with the whole edge table, since its edge slots
      // are positions in that table.
      ASSERT_EQ(attach_vertex_tol(&fb.b, m.vertices, 0, m.edges), 0);
      EXPECT_NEAR(first_double(&fb.b, fx.edges[0], CHECK_EDGE_TOL), s.edge_tol, 1e-8 * R);
      EXPECT_NEAR(first_double(&fb.b, fx.edges[0], CHECK_FACE_EDGE_TOL), s.edge_tol, 1e-8 * R);
      EXPECT_NEAR(first_double(&fb.b, fx.vertices[0], CHECK_VERTEX_TOL), s.vertex_tol, 1e-8 * R);
    }
  }
}

// 5 mm is far above the 0.1 mm at which a gap is logged as large; it is kept, in any unit.
TEST_F(EdgeTolerance, LargeGapIsKeptAndLogged) {
  for (double uf : {1.0, 25.4, 1000.0}) {
    SCOPED_TRACE(uf);
    testlog::captured_log log;
    run_options.units_factor = uf;
    progress_log.debug = 1;
    facefix::fixture_block fb;
    const double R = 20.0 / uf, gap = 5.0 / uf;
    const tolfix::made fx = tolfix::add_offset_circle(&fb.b, R, gap, 0.0);
    measured m = measure(&fb.b, fx.solid);
    EXPECT_EQ(m.status, 0);
    EXPECT_NEAR(m.edges[0].gap1, gap, 1e-9 * R);
    EXPECT_NEAR(m.edges[0].face_gap, gap, 1e-9 * R);
    EXPECT_NEAR(m.vertices[0].gaps[0], gap, 1e-9 * R);
    ASSERT_EQ(attach_edge_tol(&fb.b, &m.edges[0]), 0);
    // The factor of 1.02 holds for large gaps as well: 5 mm is attached as 5.1 mm, with no upper
    // limit applied.
    EXPECT_NEAR(first_double(&fb.b, fx.edges[0], CHECK_EDGE_TOL), 1.02 * gap, 1e-8 * R);
    const std::string text = log.text();
    EXPECT_NE(text.find("Found large edge tolerance"), std::string::npos) << text;
    EXPECT_NE(text.find("Found large vertex tolerance"), std::string::npos) << text;
  }
}

// The curve-to-surface gap of the offset circle beside Open CASCADE's deviation of the same
// circle from its pcurve on the cylinder.
TEST_F(EdgeTolerance, GapBesideOcctSameParameter) {
  for (double d : {1e-4, 0.003, 0.05}) {
    SCOPED_TRACE(d);
    const double R = 7.5;
    facefix::fixture_block fb;
    const tolfix::made fx = tolfix::add_offset_circle(&fb.b, R, d, 0.0);
    measured m = measure(&fb.b, fx.solid);
    ASSERT_EQ(m.status, 0);

    const gp_Ax3 frame(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));
    Handle(Geom_CylindricalSurface) cyl = new Geom_CylindricalSurface(frame, R);
    // The height range of -1 to 1 keeps the circle at z = 0 well inside the face.
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(cyl, 0.0, 2 * M_PI, -1.0, 1.0, 1e-7);
    Handle(Geom_Circle) circle = new Geom_Circle(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1),
                                                        gp_Dir(1, 0, 0)),
                                                 R + d);
    const TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(circle, 0.0, 2 * M_PI);
    // Its pcurve on the cylinder by Open CASCADE's own projection.
    Handle(ShapeFix_Edge) fix = new ShapeFix_Edge;
    // CheckSameParameter compares the 3D curve with the curve on the surface, so the edge needs
    // its pcurve first. The last argument says that the edge is not a seam.
    ASSERT_TRUE(fix->FixAddPCurve(edge, face, false));
    double maxdev = -1.0;
    ShapeAnalysis_Edge sae;
    sae.CheckSameParameter(edge, face, maxdev);
    // Open CASCADE's figure gets a margin that grows with the offset, about 1e-6 at d = 0.05. The
    // next check is tighter, because concentric circles of radius R and R + d lie exactly d apart.
    EXPECT_NEAR(m.edges[0].gap1, maxdev, 2e-5 * d + 1e-8);
    EXPECT_NEAR(m.edges[0].gap1, d, 1e-9);
  }
}

TEST_F(EdgeTolerance, SampleCounts) {
  surftest::surface_block sb;
  const double c[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  const int arc = sb.add(GCO_CONIC, surftest::arc(c, 2.0, x, y, 0.0, 1.5));
  std::vector<double> t;
  ASSERT_EQ(edge_gap_sample_params(&sb.b, arc, &t), 0);
  EXPECT_EQ(t.size(), 13u);  // ten per span, one span
  // The first and last samples are drawn in from the ends by 1e-4 of the range, here to 0.00015
  // and 1.49985.
  EXPECT_NEAR(t.front(), 0.0001 * 1.5, 1e-12);
  EXPECT_NEAR(t.back(), 0.9999 * 1.5, 1e-12);
  for (double v : t) EXPECT_TRUE(v > 0.0 && v < 1.5) << v;

  // Degree 3, 10 distinct knots, simple interior knots: (3 + 2) / 2 = 2 per span.
  std::vector<double> knots = {0, 0, 0};
  for (int k = 1; k <= 8; ++k) knots.push_back(k);
  knots.insert(knots.end(), {9, 9, 9});
  // The 14 knots (three zeros, 1 to 8, three nines) give 12 control points, and 12 + 3 - 1 is 14
  // again.
  const int n = (int)knots.size() - 3 + 1;  // stored knots n + p - 1
  std::vector<double> xyzw;
  for (int i = 0; i < n; ++i) xyzw.insert(xyzw.end(), {(double)i, std::sin(i), 0, 1});
  const int pc = sb.add(GCO_PCURVE, surftest::nurbs(3, xyzw, knots, 0));
  ASSERT_EQ(edge_gap_sample_params(&sb.b, pc, &t), 0);
  // Nine spans at two each make 18, and three more make 21, just as the single span above gives 10
  // + 3. The vector still held 13 values before the call, so this also shows that it is refilled,
  // not appended to.
  EXPECT_EQ(t.size(), 21u);
}

TEST_F(EdgeTolerance, BoxTablesAndOneFaceEdge) {
  facefix::fixture_block fb;
  const facefix::fixture fx = facefix::add_box(&fb.b);
  measured m = measure(&fb.b, fx.solid);
  EXPECT_EQ(m.status, 0);
  EXPECT_EQ(m.faces.size(), 6u);
  EXPECT_EQ(m.edge_ids.size(), 12u);
  EXPECT_EQ(m.vertex_ids.size(), 8u);
  for (const face_data& f : m.faces) {
    EXPECT_EQ(f.nreal, 4);
    for (int k = 0; k < f.nreal; ++k) {
      ASSERT_GE(f.list[k], 0);
      // Following the list entry to the edge record proves that the index leads to an edge that
      // really borders this face.
      const edge_data& ed = m.edges[f.list[k]];
      auto* e = static_cast<gco::edge*>(fb.b.slots[ed.edge].record);
      EXPECT_TRUE(e->faceid[0] == f.face || e->faceid[1] == f.face);
    }
  }
  for (const edge_data& ed : m.edges) {
    EXPECT_EQ(ed.type, 2);
    EXPECT_NEAR(ed.gap1, 0.0, 1e-9);
    EXPECT_NEAR(ed.gap2, 0.0, 1e-9);
    EXPECT_GE(ed.start, 0);
    EXPECT_GE(ed.end, 0);
  }
  for (const vertex_data& vd : m.vertices) {
    EXPECT_EQ(vd.nsurf, 3);
    for (int k = 0; k < 3; ++k) EXPECT_GE(vd.edges[k], 0);
  }

  // A second face id of -1 leaves one face: type 5, no second gap, face count 1.
  auto* e0 = static_cast<gco::edge*>(fb.b.slots[m.edge_ids[0]].record);
  // Only the face id is changed here; the face count checked below is not set by the test.
  e0->faceid[1] = -1;
  std::vector<edge_data> one;
  ASSERT_EQ(calc_edge_tolerances(&fb.b, {m.edge_ids[0]}, &one), 0);
  EXPECT_EQ(e0->nface, 1);
  EXPECT_EQ(one[0].surf2, -1);
  EXPECT_EQ(one[0].type, 5);
  EXPECT_EQ(one[0].gap2, 0.0);
  EXPECT_EQ(one[0].form2, 0);
}

// Every face fixture's edges lie on their surfaces: all gaps vanish, every vertex sits on
// its surfaces and curves.
TEST_F(EdgeTolerance, ExactFixturesHaveNoGaps) {
  for (const facefix::named_builder& nb : facefix::all_fixtures()) {
    SCOPED_TRACE(nb.name);
    facefix::fixture_block fb;
    const facefix::fixture fx = nb.build(&fb.b);
    measured m = measure(&fb.b, fx.solid);
    EXPECT_EQ(m.status, 0);
    for (const edge_data& ed : m.edges) {
      EXPECT_LT(ed.gap1, 1e-5) << "edge " << ed.edge;
      EXPECT_LT(ed.gap2, 1e-5) << "edge " << ed.edge;
      EXPECT_LT(ed.face_gap, 1e-5) << "edge " << ed.edge;
      // A negative gap would pass the upper bounds above, so the sign is checked separately.
      EXPECT_GE(ed.gap1, 0.0) << "edge " << ed.edge;
    }
    EXPECT_EQ(calc_vertex_curve_gaps(&fb.b, &m.vertices, m.edges), 0);
    for (const vertex_data& vd : m.vertices)
      for (int k = 0; k < vd.nsurf; ++k) EXPECT_LT(vd.gaps[k], 1e-5) << "vertex " << vd.vertex;
  }
}

// A seam edge used both ways by its one face is one edge of the solid.
TEST_F(EdgeTolerance, SeamEdgeListedOnce) {
  facefix::fixture_block fb;
  const facefix::fixture fx = facefix::add_cylinder_seam(&fb.b);
  std::vector<face_data> faces;
  std::vector<int> edges, vertices;
  ASSERT_EQ(collect_solid_topology(&fb.b, fx.solid, &faces, &edges, &vertices), 0);
  ASSERT_EQ(faces.size(), 1u);
  // Two circles and the seam make three edges, yet the face has four list entries because it runs
  // along the seam twice.
  EXPECT_EQ(edges.size(), 3u);
  EXPECT_EQ(faces[0].nreal, 4);
  for (int k = 0; k < 4; ++k) EXPECT_GE(faces[0].list[k], 0);
  // std::unique finds only neighbouring duplicates, hence the sorted copy; it returns the end
  // iterator when nothing repeats.
  std::vector<int> sorted = edges;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
}

TEST(VertexPositionCode, CornersSidesInterior) {
  // The order is low u, low v, high u, high v, so u runs from 0 to 2 and v from 10 to 20.
  const double box[4] = {0, 10, 2, 20};
  struct code_case {
    double u, v;
    int code;
  };
  // Code 0 is the interior, 1 to 4 are the corners with u changing first, 5 and 6 the low and high
  // u sides, 7 and 8 the low and high v sides. The last case misses the corner by 0.0001 in u and
  // 0.0005 in v, each 5e-5 of its range, and still counts as corner 2.
  const code_case cases[] = {{1, 15, 0},       {0, 10, 1},      {2, 10, 2},   {0, 20, 3},
                             {2, 20, 4},       {0, 15, 5},      {2, 15, 6},   {1, 10, 7},
                             {1, 20, 8},       {2 - 1e-4, 10.0005, 2}};
  for (const code_case& c : cases) {
    const double uv[2] = {c.u, c.v};
    EXPECT_EQ(vertex_position_code(uv, box), c.code) << c.u << " " << c.v;
  }
}

}  // namespace
