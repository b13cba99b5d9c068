// The open-solid writers' support routines: corners of a loop whose vertex joins more than
// two edges given vertices of their own (with the block growing under them), a closed
// NURBS face surface trimmed towards its face, a face's geometry copied out coloured, the
// sewing tolerance attribute, and a stream reopened empty.
#include "brep/prep/open_solid_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "brep/check/topology_check.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/curve_eval.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"
#include "support/plane_sheet.h"
#include "support/solid_fixtures.h"

namespace {

// Exercises five support routines on entity blocks built in memory, apart from the last test,
// which works on a temporary file. Each block test calls its routine and reads the resulting
// records back through rec, comparing them with values taken from the fixture or saved before the
// call. The vertex splitting test is driven by a table and first strips the block of spare slots,
// so that growth happens in the middle of the operation. Options, run state and progress log are
// global, so SetUp resets them before each test to keep one test's settings out of the next.
class OpenSolidSupport : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
};

// The cast is unchecked, so the caller must know what type the slot holds. The slot array is
// looked up again on each call, which keeps this usable after the block has grown and replaced
// that array.
template <class T>
T* rec(gco_block* b, int id) {
  return static_cast<T*>(b->slots[id].record);
}

// Leaves the block without spare slots, so the next new entity must grow it.
void compact(gco_block* b) {
  // The slots are copied shallowly: headers and records stay where they are and merely change
  // owner array. The old array is released with delete[], so it must have come from new[].
  gco_slot* exact = new gco_slot[b->count];
  for (int i = 0; i < b->count; ++i) exact[i] = b->slots[i];
  delete[] b->slots;
  b->slots = exact;
  b->capacity = b->count;
}

// Sorting makes the comparison independent of the order in which the splitter rewrites an edge
// list. Duplicates survive, so an edge wrongly listed twice still shows up.
std::vector<int> sorted_edges(gco_block* b, int v) {
  const gco::vertex* r = rec<gco::vertex>(b, v);
  std::vector<int> out(r->edgelist, r->edgelist + r->ncurves);
  std::sort(out.begin(), out.end());
  return out;
}

// One row of the split table. The block is borrowed, so the fixture blocks must outlive the rows.
struct vertex_split_case {
  const char* name;
  gco_block* b;
  int solid;
  // Per new vertex, in the order made: the old vertex and the two edges it takes.
  struct split {
    int old_vertex;
    std::vector<int> edges;
  };
  // The order matters: entry i is expected in slot first_new + i, where first_new is the block's
  // count before the call.
  std::vector<split> splits;
  // Vertices that keep their slot, with the edges they list afterwards.
  std::vector<std::pair<int, std::vector<int>>> kept;
  bool sound_after = true;  // the topology check passes afterwards
};

// Each row is checked from both sides, through the vertices' edge lists and through the edges' end
// vertices, because a split has to update the two together.
TEST_F(OpenSolidSupport, MultiEdgeVertexSplits) {
  std::vector<vertex_split_case> cases;
  facefix::fixture_block f8, tri, sq;
  {
    // One loop passing X twice: X a b X c d.
    planesheet::sheet t(&f8.b);
    const int X = t.vertex(1, 0), a = t.vertex(2, -1), b = t.vertex(2, 1), c = t.vertex(0, 1),
              d = t.vertex(0, -1);
    // X joins xa, bx, xc and dx. The corner where the loop closes (dx to xa) is split off first; X
    // is then left with bx and xc, two edges, so the second passage needs no new vertex.
    const int xa = t.line(X, a), ab = t.line(a, b), bx = t.line(b, X), xc = t.line(X, c),
              cd = t.line(c, d), dx = t.line(d, X);
    t.face({{{xa, 1}, {ab, 1}, {bx, 1}, {xc, 1}, {cd, 1}, {dx, 1}}});
    const int solid = t.build(GCO_OSOLID).solid;
    cases.push_back({"four edges, one loop passing twice",
                     &f8.b,
                     solid,
                     {{X, {xa, dx}}},
                     {{X, {bx, xc}}, {a, {xa, ab}}},
                     true});
  }
  {
    // Two triangles sharing P-Q: P and Q join three edges each.
    planesheet::sheet t(&tri.b);
    const int P = t.vertex(0, 0), Q = t.vertex(1, 0), R = t.vertex(0.5, 1), S = t.vertex(0.5, -1);
    const int pq = t.line(P, Q), qr = t.line(Q, R), rp = t.line(R, P), ps = t.line(P, S),
              sq = t.line(S, Q);
    t.face({{{pq, 1}, {qr, 1}, {rp, 1}}});
    t.face({{{pq, -1}, {ps, 1}, {sq, 1}}});
    const int solid = t.build(GCO_OSOLID).solid;
    // The first triangle's corners take pq away to the new vertices. The second triangle also uses
    // pq, while its ps and sq stay on the old P and Q, so its corners no longer join up and the
    // topology check is not asked for.
    cases.push_back({"three edges",
                     &tri.b,
                     solid,
                     {{P, {pq, rp}}, {Q, {qr, pq}}},
                     {{P, {ps}}, {Q, {sq}}, {S, {ps, sq}}},
                     false});
  }
  {
    planesheet::sheet t(&sq.b);
    const int v0 = t.vertex(0, 0), v1 = t.vertex(1, 0), v2 = t.vertex(1, 1), v3 = t.vertex(0, 1);
    const int e0 = t.line(v0, v1), e1 = t.line(v1, v2), e2 = t.line(v2, v3), e3 = t.line(v3, v0);
    t.face({{{e0, 1}, {e1, 1}, {e2, 1}, {e3, 1}}});
    const int solid = t.build(GCO_OSOLID).solid;
    // No vertex has more than two edges here, so the empty split list demands an unchanged entity
    // count.
    cases.push_back({"two edges each", &sq.b, solid, {}, {{v0, {e0, e3}}, {v2, {e1, e2}}}, true});
  }
  for (vertex_split_case& c : cases) {
    SCOPED_TRACE(c.name);
    gco_block* b = c.b;
    // With capacity equal to count, the first new vertex forces a reallocation, which would expose
    // any slot pointer held across it.
    compact(b);
    const int first_new = b->count;
    std::vector<std::vector<double>> old_pos;
    for (const auto& s : c.splits) {
      const double* p = rec<gco::vertex>(b, s.old_vertex)->org;
      old_pos.push_back({p[0], p[1], p[2]});
    }
    ASSERT_EQ(split_multi_edge_vertices(b, c.solid), 0);
    ASSERT_EQ(b->count, first_new + (int)c.splits.size());
    for (size_t i = 0; i < c.splits.size(); ++i) {
      const int n = first_new + (int)i;
      ASSERT_EQ(b->slots[n].header->type, GCO_VERTEX);
      // The id stored in the slot is separate from the slot's index: the new vertex takes over the
      // old one's id although it sits at index n.
      EXPECT_EQ(b->slots[n].id, b->slots[c.splits[i].old_vertex].id);
      const gco::vertex* v = rec<gco::vertex>(b, n);
      EXPECT_EQ(std::vector<double>(v->org, v->org + 3), old_pos[i]);
      EXPECT_EQ(v->solid, c.solid);
      std::vector<int> want = c.splits[i].edges;
      std::sort(want.begin(), want.end());
      EXPECT_EQ(sorted_edges(b, n), want);
      for (int e : c.splits[i].edges) {
        const gco::edge* er = rec<gco::edge>(b, e);
        // Being in the new vertex's list is not enough; the edge itself must name n at one end and
        // the old vertex at neither.
        EXPECT_TRUE(er->vertid[0] == n || er->vertid[1] == n) << e;
        EXPECT_NE(er->vertid[0], c.splits[i].old_vertex);
        EXPECT_NE(er->vertid[1], c.splits[i].old_vertex);
      }
    }
    for (auto& [v, edges] : c.kept) {
      std::sort(edges.begin(), edges.end());
      EXPECT_EQ(sorted_edges(b, v), edges) << v;
    }
    if (c.sound_after) {
      testlog::captured_log log;
      EXPECT_EQ(check_brep_topology(b, c.solid), 0) << log.text();
    }
  }
}

TEST_F(OpenSolidSupport, SewingToleranceAttribute) {
  facefix::fixture_block fb;
  solidfix::solid_fixture cube = solidfix::add_cube(&fb.b, 1.0);
  double value = -1.0;
  // Returning 0 means no attribute was found, and the -1 put in beforehand must survive.
  EXPECT_EQ(get_sewing_tolerance_attr(&fb.b, cube.solid, &value), 0);
  EXPECT_EQ(value, -1.0);
  // An attribute with another code and name must not be mistaken for the sewing tolerance.
  ASSERT_EQ(attach_double_attr(&fb.b, cube.solid, 1003, "OTHER", 7.0), 0);
  EXPECT_EQ(get_sewing_tolerance_attr(&fb.b, cube.solid, &value), 0);
  const double tols[2] = {5.0, 9.0};
  ASSERT_EQ(add_double_attribute_u(&fb.b, cube.solid, SEWING_TOL_ATTR_CODE, "SEW_TOL", 2, tols), 0);
  // Two values are stored, 5 and 9, and the first is the one returned.
  EXPECT_EQ(get_sewing_tolerance_attr(&fb.b, cube.solid, &value), 1);
  EXPECT_EQ(value, 5.0);
  EXPECT_EQ(get_sewing_tolerance_attr(&fb.b, fb.b.count + 3, &value), 0);
}

TEST_F(OpenSolidSupport, OpenNurbsFaceIsLeftAlone) {
  facefix::fixture_block fb;
  facefix::fixture f = facefix::add_nurbs_c0(&fb.b);
  ASSERT_FALSE(f.faces.empty());
  // Comparing an image of the block taken before and after catches changes beyond the face itself.
  const std::string before = planesheet::brep_image(&fb.b);
  testlog::captured_log log;
  EXPECT_EQ(trim_closed_surface_for_continuity(&fb.b, f.faces[0]), 0);
  EXPECT_EQ(log.text(), "");
  EXPECT_EQ(planesheet::brep_image(&fb.b), before);
}

TEST_F(OpenSolidSupport, ClosedNurbsFaceGetsItsCurvesOnlyForTheTrim) {
  // The tube face covers its surface all round: the trim finds nothing to cut, and the uv
  // curves built for it are gone again.
  facefix::fixture_block fb;
  facefix::fixture f = facefix::add_closed_sheet(&fb.b, facefix::closed_kind::nurbs_tube);
  ASSERT_FALSE(f.faces.empty());
  const int face = f.faces[0];
  const gco::face* r = rec<gco::face>(&fb.b, face);
  // The fixture must start without uv curves, otherwise finding none afterwards would say nothing
  // about their removal.
  ASSERT_EQ(r->edgecurve[0], nullptr);
  testlog::captured_log log;
  EXPECT_EQ(trim_closed_surface_for_continuity(&fb.b, face), 0);
  for (int k = 0; k < face_edge_use_count(r); ++k) EXPECT_EQ(r->edgecurve[k], nullptr);
  EXPECT_EQ(log.text().find("ERROR Trimming Surface"), std::string::npos) << log.text();
  EXPECT_EQ(log.text().find("Error in processing closed face surface"), std::string::npos);
}

TEST_F(OpenSolidSupport, FaceDebugGeometryIsCopiedColoured) {
  facefix::fixture_block fb, dest;
  solidfix::solid_fixture cube = solidfix::add_cube(&fb.b, 2.0);
  const int face = cube.faces[4];
  int number = 7;
  ASSERT_EQ(add_face_debug_geometry(&dest.b, &number, &fb.b, face), 0);
  // One surface and the four edge curves of a cube face make five entities, and the running number
  // advances by the same five, from 7 to 12.
  ASSERT_EQ(dest.b.count, 5);
  EXPECT_EQ(number, 12);
  const gco::face* f = rec<gco::face>(&fb.b, face);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const entity_header* h = dest.b.slots[i].header;
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->subordinate, 'n');
    EXPECT_EQ(h->layer, 7 + i);
    int32_t system = 0, colour = 0;
    ASSERT_EQ(get_colour_attr(&dest.b, i, &system, &colour), 0);
    EXPECT_EQ(system, 100);
    EXPECT_EQ(colour, i == 0 ? 65280 : 16711680);
    // Entity 0 is the surface and entity i the curve of edge use i - 1, so this finds the original
    // that each copy is compared with.
    const int src = i == 0 ? f->surfid : rec<gco::edge>(&fb.b, f->edgeptr[i - 1])->curvid;
    EXPECT_EQ(h->type, fb.b.slots[src].header->type);
    EXPECT_EQ(dest.b.slots[i].id, fb.b.slots[src].id);
    if (i > 0) {
      const double params[3] = {0.0, 0.5, 1.0};
      double a[9], c[9];
      ASSERT_EQ(eval_gco_curve(&fb.b, src, 3, params, 1, a), 0);
      ASSERT_EQ(eval_gco_curve(&dest.b, i, 3, params, 1, c), 0);
      // Exact equality is intended: a faithful copy evaluated at the same parameters gives
      // identical results.
      for (int k = 0; k < 9; ++k) EXPECT_EQ(a[k], c[k]);
    }
  }
  // A solid's id in place of a face's is refused, and the destination keeps its five entities.
  EXPECT_EQ(add_face_debug_geometry(&dest.b, &number, &fb.b, cube.solid), -1);
  EXPECT_EQ(dest.b.count, 5);
}

TEST_F(OpenSolidSupport, ReopenedFileIsEmpty) {
  // The process id keeps test runs going on at the same time from sharing a file.
  const std::string path = "/tmp/open_solid_support_" + std::to_string(::getpid()) + ".txt";
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("first run\n", f);
  EXPECT_EQ(reopen_file_truncate(&f, path.c_str()), 0);
  ASSERT_NE(f, nullptr);
  std::fputs("x", f);
  std::fclose(f);
  FILE* r = std::fopen(path.c_str(), "r");
  char buf[32] = {};
  const size_t n = std::fread(buf, 1, sizeof buf, r);
  std::fclose(r);
  std::remove(path.c_str());
  // A lone x proves the truncation: appending would leave the first line in front of it, and
  // overwriting without truncation would leave the rest of that line behind it.
  EXPECT_EQ(std::string(buf, n), "x");
}

}  // namespace
