// Whole-block checks of the REZUR read on blocks built record by record: vertex pointers
// and curve ends, knot vectors of surfaces and curves, faces with flagged degenerate uses.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/rezur/read/rezur_block_checks.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/block.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "testsupport/test_support.h"

namespace {

// Each test fills block_ through put, runs one check over the whole block and then looks at three
// places: the records, run_status.read_status and the text of the progress log.
class RezurBlockChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    progress_log.name = dir_.file("log.txt");
    ASSERT_EQ(open_progress_file(), 0);
    ASSERT_EQ(grow_gco_block(&block_, 16), 0);
  }
  void TearDown() override {
    free_gco_block(&block_);
    reset_progress_log();
  }
  // Returns the slot index, by which records refer to one another. The id is 100 plus that index,
  // so slot 3 shows up in messages as miptr 103. It does not grow the block, so a test has to stay
  // within the capacity set beforehand.
  int put(int type, void* record, char subordinate = 'n') {
    const int at = block_.count++;
    // Start from a default slot, so that the fields not set below hold no leftovers.
    block_.slots[at] = gco_slot();
    block_.slots[at].id = 100 + at;
    block_.slots[at].header = create_entity_header(600, type, 0, 'm', 'y', 'y', subordinate);
    block_.slots[at].record = record;
    return at;
  }
  std::string log() {
    std::fflush(progress_log.file);
    return testsupport::read_file(dir_.file("log.txt"));
  }
  // An empty result means the evaluation failed; callers check the size before they index into it.
  std::vector<double> curve_at(int id, double t) {
    std::vector<double> p(3);
    if (eval_gco_curve(&block_, id, 1, &t, 1, p.data()) != 0) return {};
    return p;
  }
  testsupport::scratch_dir dir_;
  gco_block block_;
};

TEST_F(RezurBlockChecks, CurveEndsNearTheirVertexMoveOntoIt) {
  // Chord 10: an end 0.5 away (0.05 chords) moves, one 2 away (0.2 chords) stays.
  struct end_case {
    bool pcurve;
    // Distance along x from the first vertex, at the origin, to the start of the curve.
    double gap;
    bool moves;
  };
  const end_case cases[] = {{false, 0.5, true}, {false, 2.0, false}, {true, 0.5, true}, {true, 2.0, false}};
  for (const end_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pcurve) + " " + std::to_string(c.gap));
    // Each case needs an empty block, because the vertex slots 2 and 3 are written into the edge
    // before those vertices exist.
    free_gco_block(&block_);
    block_ = gco_block();
    ASSERT_EQ(grow_gco_block(&block_, 8), 0);
    // Both ends shift by the gap, so the chord stays 10 and the gap alone sets the ratio: 0.5 / 10
    // = 0.05 and 2 / 10 = 0.2.
    const double a[3] = {c.gap, 0, 0}, b[3] = {c.gap + 10, 0, 0};
    int curve = 0;
    if (c.pcurve) {
      gco::pcurve* pc = nullptr;
      ASSERT_EQ(create_line_pcurve(a[0], a[1], a[2], b[0], b[1], b[2], &pc), 0);
      curve = put(GCO_PCURVE, pc);
    } else {
      const double pts[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
      curve = put(GCO_STRING, create_string({gco::string_item{300, 2, pts}}));
    }
    // Slot numbers that follow from the order of the put calls: curve 0, edge 1, vertices 2 and 3.
    const int32_t verts[2] = {2, 3};
    const int32_t faces[2] = {-1, -1};
    const int edge = put(GCO_EDGE, create_edge(2200, curve, 0, faces, verts));
    // The second vertex lies exactly on the curve's end, so only the start can be moved.
    const double v0[3] = {0, 0, 0}, v1[3] = {c.gap + 10, 0, 0};
    const int32_t edges[1] = {edge};
    put(GCO_VERTEX, create_vertex(2300, v0, 0, 1, edges));
    put(GCO_VERTEX, create_vertex(2300, v1, 0, 1, edges));
    ASSERT_EQ(check_vertex_pointers(&block_), 0);
    const std::vector<double> start = curve_at(curve, 0.0), end = curve_at(curve, 1.0);
    ASSERT_EQ(start.size(), 3u);
    EXPECT_NEAR(start[0], c.moves ? 0.0 : c.gap, 1e-12);
    // Moving the start must leave the other end where it was.
    EXPECT_NEAR(end[0], c.gap + 10, 1e-12);
    // Neither a moved end nor one left off its vertex counts as a read error.
    EXPECT_EQ(run_status.read_status, 0);
  }
}

TEST_F(RezurBlockChecks, VertexListingAnEdgeThatMissesItIsReported) {
  const double pts[6] = {0, 0, 0, 1, 0, 0};
  const int curve = put(GCO_STRING, create_string({gco::string_item{300, 2, pts}}));
  // The vertex below lands in slot 2, so an edge naming 5 and 6 does not point back to it.
  const int32_t verts[2] = {5, 6};
  const int32_t faces[2] = {-1, -1};
  const int edge = put(GCO_EDGE, create_edge(2200, curve, 0, faces, verts));
  const double v[3] = {0, 0, 0};
  const int32_t edges[3] = {edge, 77, -4};  // the others are no edges of the block
  const int vertex = put(GCO_VERTEX, create_vertex(2300, v, 0, 3, edges));
  // The return value stays 0 even though an error is found; the finding shows in read_status and
  // the log.
  ASSERT_EQ(check_vertex_pointers(&block_), 0);
  EXPECT_EQ(run_status.read_status, 1);
  // The whole log is compared, which also proves that entries 77 and -4 were passed over without a
  // message.
  EXPECT_EQ(log(), "Error in vertex pointers for vertex " + std::to_string(vertex) + " edge " + std::to_string(edge) +
                       "\n");
}

// A quadratic surface in u of 6 columns whose middle knot appears three times, 2 rows.
// With join set, column 3 repeats column 2 and the surface is continuous there.
gco::psurface* triple_knot_surface(bool join) {
  // The points go in row by row, columns fastest, four numbers each with the weight last.
  std::vector<double> pts;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 6; ++c) {
      // Joined, the columns get x = 0, 1, 2, 2, 3, 4; torn, they get 0, 1, 2, 6, 7, 8. The triple
      // knot splits the surface between columns 2 and 3, so the torn one jumps from x = 2 to x = 6
      // there.
      const double x = c <= 2 || join ? (c <= 2 ? c : c - 1) : c + 3;
      pts.insert(pts.end(), {x, static_cast<double>(r), 0.1 * x * x, 1});
    }
  // A direction has points + degree - 1 knots: 6 + 2 - 1 = 7 in u and 2 + 1 - 1 = 2 in v.
  const double uk[7] = {0, 0, 0.5, 0.5, 0.5, 1, 1}, vk[2] = {0, 1}, origin[3] = {0, 0, 0};
  return create_psurface(802, 2, 1, 6, 2, pts.data(), 0.0, uk, vk, origin, 0, 0, 0, 0, 0, 0, 0);
}

TEST_F(RezurBlockChecks, SurfacesWithKnotsRepeatedBeyondTheirDegreeAreRepairedOrRemoved) {
  const int joined = put(GCO_PSURFACE, triple_knot_surface(true));
  const int torn = put(GCO_PSURFACE, triple_knot_surface(false));
  // Marked 'g' as part of the face added next, so an error here is reported for the face and not
  // for the surface.
  const int member = put(GCO_PSURFACE, triple_knot_surface(false), 'g');
  const int face = put(GCO_FACE, create_face(2100, 0, member, 1, 1, 1));
  const double uv[6] = {0.1, 0.5, 0.5, 0.0, 0.9, 1.0};
  double before[9];
  // Taken before the check, which changes the surface. The nine numbers are the point followed by
  // its derivatives.
  ASSERT_EQ(eval_psurface_points_derivs(static_cast<gco::psurface*>(block_.slots[joined].record), 1, uv, before), 0);

  ASSERT_EQ(check_surface_knots(&block_), 0);
  EXPECT_EQ(run_status.read_status, 1);
  // The joined surface keeps its shape with one knot fewer.
  const gco::psurface* s = static_cast<gco::psurface*>(block_.slots[joined].record);
  // An id that is still set means the surface stays in use; -1 marks a removed one.
  EXPECT_EQ(block_.slots[joined].id, 100 + joined);
  // One of the three middle knots goes and one column with it, leaving the two copies that degree
  // 2 allows.
  EXPECT_EQ(s->ncols, 5);
  double after[9];
  ASSERT_EQ(eval_psurface_points_derivs(s, 1, uv, after), 0);
  // Only the first three values, the position, are compared.
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(after[k], before[k], 1e-9);
  // The torn one cannot be mended; the member surface is judged through its face.
  EXPECT_EQ(block_.slots[torn].id, -1);
  // The bad surface takes its face with it, so both ids become -1.
  EXPECT_EQ(block_.slots[member].id, -1);
  EXPECT_EQ(block_.slots[face].id, -1);
  const std::string text = log();
  EXPECT_NE(text.find("Error with knot multiplicity for surface 0 miptr 100 - invalid surface\n"), std::string::npos);
  EXPECT_NE(text.find("The surface has been modified to remove the incorrect definition\n"), std::string::npos);
  EXPECT_NE(text.find("Error with surface for face 3 miptr 103 - invalid face\n"), std::string::npos);
}

TEST_F(RezurBlockChecks, BasicSurfacesGainKnotsUnlessKeptAsBezier) {
  // Columns and rows sit at whole numbers with z = column * row, which gives the patch a simple
  // closed form to check against.
  std::vector<double> pts;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) pts.insert(pts.end(), {double(c), double(r), double(c * r), 1});
  const int z = put(GCO_PSURFACE, create_psurface(801, 2, 2, 3, 3, pts.data(), 0.0));
  ASSERT_EQ(static_cast<gco::psurface*>(block_.slots[z].record)->kind, 'z');
  // With the option on, the check must leave the surface in its knotless 'z' form.
  read_options.keep_bez = 1;
  check_surface_knots(&block_);
  EXPECT_EQ(static_cast<gco::psurface*>(block_.slots[z].record)->kind, 'z');
  read_options.keep_bez = 0;
  const double uv[2] = {0.3, 0.6};
  double before[9], after[9];
  ASSERT_EQ(eval_psurface_points_derivs(static_cast<gco::psurface*>(block_.slots[z].record), 1, uv, before), 0);
  check_surface_knots(&block_);
  // Fetched from the slot again, since the check may have put another record there.
  const gco::psurface* s = static_cast<gco::psurface*>(block_.slots[z].record);
  EXPECT_EQ(s->kind, 'n');
  ASSERT_EQ(eval_psurface_points_derivs(s, 1, uv, after), 0);
  // (u, v) -> (2u, 2v, 4uv) on the Bezier patch.
  EXPECT_NEAR(after[0], 2 * uv[0], 1e-9);
  // At u = 0.3 and v = 0.6 this is 4 * 0.3 * 0.6 = 0.72.
  EXPECT_NEAR(after[2], 4 * uv[0] * uv[1], 1e-9);
  EXPECT_NEAR(after[2], before[2], 1e-9);
  // Gaining knots is a change of form, not an error.
  EXPECT_EQ(run_status.read_status, 0);
}

TEST_F(RezurBlockChecks, CurveAndFacePassesRunOverEveryRecordInUse) {
  // A line whose first two points are 0.0005 apart loses its second point.
  const double pts[12] = {0, 0, 0, 1, 0.0005, 0, 0, 1, 1, 0, 0, 1};
  const double knots[3] = {0, 1, 2}, origin[3] = {0, 0, 0}, range[2] = {0, 2};
  const int c = put(GCO_PCURVE, create_pcurve(702, 1, 3, pts, knots, origin, 0, range, 0, 0, 0, 0, 0));
  // The same curve once more, with the pointer kept so that its point count can still be read
  // after its slot is marked as removed.
  gco::pcurve* removed = create_pcurve(702, 1, 3, pts, knots, origin, 0, range, 0, 0, 0, 0, 0);
  const int gone = put(GCO_PCURVE, removed);
  // An id of -1 takes the slot out of use, and the knot pass has to skip it.
  block_.slots[gone].id = -1;
  ASSERT_EQ(check_pcurve_knots(&block_), 0);
  EXPECT_EQ(static_cast<gco::pcurve*>(block_.slots[c].record)->npoints, 2);
  EXPECT_EQ(removed->npoints, 3);  // not in use

  // A face on a plane with a flagged degenerate use is left as it is.
  const double o[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  const int plane = put(GCO_PLANE, create_plane(2500, 0, 0, 1, 0, o, u, v));
  // One loop with two uses; edge entries of 0 are the flagged degenerate ones.
  gco::face* f = create_face(2100, 0, plane, 1, 2, 1);
  f->nedges[0] = 2;
  f->edgeptr[0] = 0;
  f->edgeptr[1] = 0;
  const int face = put(GCO_FACE, f);
  ASSERT_EQ(check_face_records(&block_), 0);
  // Both uses are still there, so the flags were not dropped.
  EXPECT_EQ(static_cast<gco::face*>(block_.slots[face].record)->nedges[0], 2);
}

}  // namespace
