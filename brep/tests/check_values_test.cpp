// Check values of whole solids: box edges crossing at right angles, a one-face edge, an
// edge circle and vertex pushed off their surfaces (closed-form gaps), exactly one copy of
// each attribute after a second measurement; the pass before Parasolid replacing straight
// and circular pcurve edges, keeping a huge arc, and going on past a solid it cannot measure.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/check/check_values.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/string.h"
#include "gco/records/bsolid.h"
#include "gco/records/plane.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"
#include "support/simp_fixtures.h"
#include "support/tol_fixtures.h"

namespace {

// Builds small solids in a slot table, runs the check-value measurement on them and reads back the
// attributes it left on faces, edges and vertices. The helpers look attributes up by code on a
// slot, so a test can tell a missing value from a stored zero and one copy from two. Expected
// numbers are closed-form, such as straight edge lengths, right angles or a known offset. The last
// test drives the pass over the whole block, where curve records are also replaced and one solid
// fails on purpose.
constexpr double kPi = 3.14159265358979323846;

class CheckValues : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
  // Options are reset again afterwards, so nothing a test here sets reaches a test outside this
  // fixture.
  void TearDown() override { reset_options(); }
};

// Starting at -1 makes the search begin before the first attribute. Each successful call moves
// index to the match, so the next one continues behind it and two copies count as 2.
int count_code(gco_block* b, int id, int code) {
  int n = 0, index = -1;
  while (find_next_attribute(b, id, code, &index) == 0) ++n;
  return n;
}

// An absent or unreadable attribute gives an empty vector. Callers therefore assert the size
// before indexing or use at(0), which throws instead of reading past the end.
std::vector<double> doubles(gco_block* b, int id, int code) {
  int index = -1;
  if (find_attr_by_code(b, id, code, &index) != 0) return {};
  double v[64];
  // n goes in as the room in v and comes back as the number of values read, which sets the length
  // of the result.
  int n = 64;
  if (get_attr_doubles(b, id, index, &n, v) != 0) return {};
  return std::vector<double>(v, v + n);
}

// The two odd negative results keep failures apart in the test output: -12345 means no such
// attribute, -54321 means it could not be read or does not hold exactly one integer. Neither
// equals a code the tests expect.
int first_int(gco_block* b, int id, int code) {
  int index = -1;
  if (find_attr_by_code(b, id, code, &index) != 0) return -12345;
  int32_t v[4];
  int n = 4;
  if (get_attr_ints(b, id, index, &n, v) != 0 || n != 1) return -54321;
  return v[0];
}

// Every edge and vertex a face of the solid names.
void solid_edges_vertices(gco_block* b, const std::vector<int>& faces, std::vector<int>* edges,
                          std::vector<int>* vertices) {
  // An edge used by two faces is pushed twice, and a vertex once for each edge use that ends
  // there. The callers only read and compare, so repeats cost time but do not change a result.
  for (int fid : faces) {
    auto* f = static_cast<gco::face*>(b->slots[fid].record);
    for (int u = 0; u < face_edge_use_count(f); ++u) {
      const int e = f->edgeptr[u];
      // Entries that are not positive name no edge: a lone vertex is stored as its negated slot,
      // as in FaceWithoutEdgesIsNoSliver. Using one as an index would read outside the slot table.
      if (e <= 0) continue;
      edges->push_back(e);
      auto* er = static_cast<gco::edge*>(b->slots[e].record);
      vertices->push_back(er->vertid[0]);
      vertices->push_back(er->vertid[1]);
    }
  }
}

double vertex_distance(gco_block* b, int v0, int v1) {
  const double* a = static_cast<gco::vertex*>(b->slots[v0].record)->org;
  const double* c = static_cast<gco::vertex*>(b->slots[v1].record)->org;
  return std::sqrt((a[0] - c[0]) * (a[0] - c[0]) + (a[1] - c[1]) * (a[1] - c[1]) +
                   (a[2] - c[2]) * (a[2] - c[2]));
}

TEST_F(CheckValues, BoxEdgesCrossAndASecondRunLeavesOneCopy) {
  facefix::fixture_block fb;
  const facefix::fixture fx = facefix::add_box(&fb.b);
  std::vector<int> edges, vertices;
  solid_edges_vertices(&fb.b, fx.faces, &edges, &vertices);
  const double tol = 0.0025;
  // The second pass measures a solid that already carries attributes. If old values were not
  // removed first, the counts of 1 below would become 2.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ASSERT_EQ(check_viewer_tols(&fb.b, fx.solid, tol, tol, tol), 0);
    for (int e : edges) {
      EXPECT_EQ(first_int(&fb.b, e, CHECK_EDGE_TYPE_AND_FORM), 1);
      for (int code : {CHECK_EDGE_TOL, CHECK_FACE_EDGE_TOL, CHECK_EDGE_CURVE_LENGTH,
                       CHECK_EDGE_TYPE_AND_FORM})
        EXPECT_EQ(count_code(&fb.b, e, code), 1) << code;
      const std::vector<double> gap = doubles(&fb.b, e, CHECK_EDGE_TOL);
      ASSERT_EQ(gap.size(), 1u);
      EXPECT_NEAR(gap[0], 0.0, 1e-9);
      auto* er = static_cast<gco::edge*>(fb.b.slots[e].record);
      const std::vector<double> len = doubles(&fb.b, e, CHECK_EDGE_CURVE_LENGTH);
      ASSERT_EQ(len.size(), 1u);
      // Box edges are straight, so the curve length must equal the distance between the end
      // vertices.
      EXPECT_NEAR(len[0], vertex_distance(&fb.b, er->vertid[0], er->vertid[1]), 1e-9);
    }
    for (int v : vertices) {
      EXPECT_EQ(count_code(&fb.b, v, CHECK_VERTEX_TOL), 1);
      EXPECT_EQ(count_code(&fb.b, v, CHECK_VERTEX_CURVE_TOL), 1);
      EXPECT_NEAR(doubles(&fb.b, v, CHECK_VERTEX_TOL).at(0), 0.0, 1e-9);
    }
    for (int f : fx.faces) {
      EXPECT_EQ(count_code(&fb.b, f, CHECK_FACE_EDGE_ANGLES), 1);
      const std::vector<double> angles = doubles(&fb.b, f, CHECK_FACE_EDGE_ANGLES);
      // A box face has four corners, hence four angles, each a quarter turn.
      ASSERT_EQ(angles.size(), 4u);
      for (double a : angles) EXPECT_NEAR(a, kPi / 2, 1e-6);
      // These values must be absent altogether, not stored as zero, when a face has no such
      // defect.
      for (int code : {CHECK_FACE_SLIVER_WIDTH, CHECK_FACE_EDGE_EDGE_WIDTH,
                       CHECK_FACE_SELF_INTERSECT, CHECK_FACE_MIN_WIDTH, CHECK_FACE_SPLIT_DOMAINS})
        EXPECT_EQ(count_code(&fb.b, f, code), 0) << code;
    }
  }
  ASSERT_EQ(remove_check_attributes(&fb.b, fx.solid), 0);
  // A slot may have no attribute list at all or an empty one; both count as clear.
  for (int e : edges) EXPECT_EQ(slot_attributes(&fb.b, e) ? slot_attributes(&fb.b, e)->count : 0, 0);
  EXPECT_EQ(check_viewer_tols(&fb.b, fx.faces[0], tol, tol, tol), -1);  // not a solid
}

TEST_F(CheckValues, OneFaceEdgesHaveNoFaceEdgeTolerance) {
  facefix::fixture_block fb;
  const tolfix::made fx = tolfix::add_planar_loop(&fb.b, {0, 0, 3, 0, 3, 2, 0, 2}, {0, 1, 2, 3});
  ASSERT_EQ(check_viewer_tols(&fb.b, fx.solid, 0.0025, 0.0025, 0.0025), 0);
  for (int e : fx.edges) {
    EXPECT_EQ(first_int(&fb.b, e, CHECK_EDGE_TYPE_AND_FORM), 1000);  // a general curve
    EXPECT_EQ(count_code(&fb.b, e, CHECK_EDGE_TOL), 1);
    EXPECT_EQ(count_code(&fb.b, e, CHECK_FACE_EDGE_TOL), 0);
  }
  // The code table by type and form.
  edge_data ed;
  // The two forms differ so that swapped digits would show. One face gives 1000 + 3 = 1003; two
  // faces with type 0 or 1 give 100 + 10 * 3 + 5 = 135, and with type 3 give 235. Type 2 between
  // two faces gives plain 1, whatever the forms.
  ed.form1 = 3;
  ed.form2 = 5;
  const int expect[][3] = {{1, 2, 1003}, {2, 2, 1}, {2, 0, 135}, {2, 1, 135}, {2, 3, 235},
                           {3, 5, 235}};
  for (const auto& c : expect) {
    ed.type = c[1];
    EXPECT_EQ(edge_type_and_form_code(c[0], ed), c[2]) << c[0] << " " << c[1];
  }
}

TEST_F(CheckValues, SliverFaceGetsItsWidthAndNothingElse) {
  // The strip is 3 long and 0.001 wide, below the 0.0025 tolerance, so the width is recorded. The
  // second strip, 1 wide, is above it and must get none.
  const double w = 0.001, tol = 0.0025;
  facefix::fixture_block fb;
  const tolfix::made fx = tolfix::add_planar_loop(&fb.b, {0, 0, 3, 0, 3, w, 0, w}, {0, 1, 2, 3});
  ASSERT_EQ(check_viewer_tols(&fb.b, fx.solid, tol, tol, tol), 0);
  const int f = fx.faces[0];
  const std::vector<double> width = doubles(&fb.b, f, CHECK_FACE_SLIVER_WIDTH);
  ASSERT_EQ(width.size(), 1u);
  EXPECT_NEAR(width[0], w, 1e-9);
  for (int code : {CHECK_FACE_EDGE_EDGE_WIDTH, CHECK_FACE_SELF_INTERSECT, CHECK_FACE_MIN_WIDTH,
                   CHECK_FACE_SPLIT_DOMAINS})
    EXPECT_EQ(count_code(&fb.b, f, code), 0) << code;
  // Wider than the tolerance: no sliver.
  facefix::fixture_block wide;
  const tolfix::made wx = tolfix::add_planar_loop(&wide.b, {0, 0, 3, 0, 3, 1, 0, 1}, {0, 1, 2, 3});
  ASSERT_EQ(check_viewer_tols(&wide.b, wx.solid, tol, tol, tol), 0);
  EXPECT_EQ(count_code(&wide.b, wx.faces[0], CHECK_FACE_SLIVER_WIDTH), 0);
}

// A face bounded only by a lone vertex has no width to measure: it is no sliver of width 0,
// and its vertex's attributes go again with the others.
TEST_F(CheckValues, FaceWithoutEdgesIsNoSliver) {
  facefix::fixture_block fb;
  const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  const int plane = facefix::add_entity(&fb.b, GCO_PLANE, 'g', create_plane(2500, 0, 0, 1, 0, o, x, y));
  const int v = facefix::add_entity(&fb.b, GCO_VERTEX, 'g', create_vertex(2300, o, 0, 0, nullptr));
  gco::face* f = create_face(2100, 0, plane, 1, 1, 1);
  f->nedges[0] = 1;
  // The face's single use holds the negated vertex slot, so no edge leads to this vertex.
  // Measuring and clearing must reach it through the face.
  f->edgeptr[0] = -v;
  const int fid = facefix::add_entity(&fb.b, GCO_FACE, 'g', f);
  const int32_t nf[1] = {1}, ids[1] = {fid};
  const int solid = facefix::add_entity(&fb.b, GCO_OSOLID, 'n', create_bsolid(2400, 1, 1, nf, ids));
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(check_viewer_tols(&fb.b, solid, 0.0025, 0.0025, 0.0025), 0);
    EXPECT_EQ(count_code(&fb.b, fid, CHECK_FACE_SLIVER_WIDTH), 0);
    // With no edges to bound it, the angle at the lone vertex is a full turn. The comparison is
    // exact, with no rounding allowance.
    EXPECT_EQ(doubles(&fb.b, fid, CHECK_FACE_EDGE_ANGLES), std::vector<double>{2 * kPi});
    EXPECT_EQ(count_code(&fb.b, v, CHECK_VERTEX_TOL), 1);
  }
}

TEST_F(CheckValues, OffsetEdgeAndVertexGiveTheirGaps) {
  // Stored gaps are the true distance enlarged by 2 percent, so 0.05 is expected as 0.051. Moving
  // only the edge also moves the vertex off the cylinder, but leaves it on its circle.
  const double R = 10.0, d = 0.05;
  struct offset_case {
    const char* what;
    double d_edge, d_vertex;
  } cases[] = {{"edge", d, 0.0}, {"vertex", 0.0, d}};
  for (const offset_case& c : cases) {
    SCOPED_TRACE(c.what);
    facefix::fixture_block fb;
    const tolfix::made fx = tolfix::add_offset_circle(&fb.b, R, c.d_edge, c.d_vertex);
    ASSERT_EQ(check_viewer_tols(&fb.b, fx.solid, 0.0025, 0.0025, 0.0025), 0);
    const int e = fx.edges[0], v = fx.vertices[0];
    EXPECT_EQ(first_int(&fb.b, e, CHECK_EDGE_TYPE_AND_FORM), 1);  // cylinder and plane cross
    EXPECT_NEAR(doubles(&fb.b, e, CHECK_EDGE_TOL).at(0), 1.02 * c.d_edge, 1e-7);
    EXPECT_NEAR(doubles(&fb.b, e, CHECK_FACE_EDGE_TOL).at(0), 1.02 * c.d_edge, 1e-7);
    // The vertex lies d_edge + d_vertex off the cylinder and d_vertex off its edge's circle.
    EXPECT_NEAR(doubles(&fb.b, v, CHECK_VERTEX_TOL).at(0), 1.02 * (c.d_edge + c.d_vertex), 1e-7);
    EXPECT_NEAR(doubles(&fb.b, v, CHECK_VERTEX_CURVE_TOL).at(0), 1.02 * c.d_vertex, 1e-7);
    // The length follows the moved edge, not the cylinder: with d_edge 0.05 it is 2 pi * 10.05,
    // about 63.146, without the 2 percent.
    EXPECT_NEAR(doubles(&fb.b, e, CHECK_EDGE_CURVE_LENGTH).at(0), 2 * kPi * (R + c.d_edge), 1e-6);
  }
}

TEST_F(CheckValues, PassBeforeParasolidReplacesPcurvesAndGoesOnPastAFailure) {
  struct radius_case {
    // The same sector is built at two sizes: at radius 5 the arc becomes a conic, at 200000 it
    // stays a pcurve, while the straight sides become strings in both.
    double R;
    int arc_type;  // what the arc pcurve becomes
  } cases[] = {{5.0, GCO_CONIC}, {200000.0, GCO_PCURVE}};
  for (const radius_case& c : cases) {
    SCOPED_TRACE(c.R);
    testlog::captured_log log;
    facefix::fixture_block fb;
    // A solid that cannot be measured first: its face names no surface.
    const simpfix::made broken = simpfix::add_pcurve_sector(&fb.b, c.R);
    // The surface id now names an edge's slot, so it lies within the table but what it finds there
    // is no surface.
    static_cast<gco::face*>(fb.b.slots[broken.faces[0]].record)->surfid = broken.edges[0];
    const simpfix::made fx = simpfix::add_pcurve_sector(&fb.b, c.R);
    // One failed solid makes the whole call return -1, although the sound solid after it is still
    // measured and its curves replaced.
    EXPECT_EQ(check_solids_before_ps(&fb.b, 1e-7), -1);
    EXPECT_NE(log.text().find("Error in analysis for solid id " + std::to_string(broken.solid) + "\n"),
              std::string::npos)
        << log.text();
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(fb.b.slots[broken.curves[k]].header->type, GCO_PCURVE);  // left as it was
    EXPECT_EQ(fb.b.slots[fx.curves[0]].header->type, GCO_STRING);
    EXPECT_EQ(fb.b.slots[fx.curves[2]].header->type, GCO_STRING);
    // The type must be settled before the record is cast below, since a cast to the wrong record
    // type would read unrelated memory.
    ASSERT_EQ(fb.b.slots[fx.curves[1]].header->type, c.arc_type);
    if (c.arc_type == GCO_CONIC) {
      auto* arc = static_cast<gco::conic*>(fb.b.slots[fx.curves[1]].record);
      EXPECT_NEAR(arc->hmajor, c.R, 1e-9 * c.R);
    }
    // The string is the straight edge between its vertices.
    auto* s = static_cast<gco::string*>(fb.b.slots[fx.curves[0]].record);
    ASSERT_EQ(s->nsections, 1);
    ASSERT_EQ(s->sections[0].npoints, 2);
    const double want[6] = {0, 0, 0, c.R, 0, 0};
    // The allowance grows with the radius, 5e-9 at radius 5 and 2e-4 at 200000, because rounding
    // errors grow with the coordinates.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(s->sections[0].points[i], want[i], 1e-9 * c.R);
    // The measurement was made on the curves as they were, and stays.
    EXPECT_EQ(count_code(&fb.b, fx.edges[0], CHECK_EDGE_TOL), 1);
  }
}

}  // namespace
