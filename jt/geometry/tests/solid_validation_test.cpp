// The solid validation report: fixture solids with one fault each (a vertex moved off its
// edges, a split-off small edge, an edge moved off its faces, a face turned inward, a void,
// a sliver, a thin corner) give their finding lines and summaries; the bounds of the bands;
// topology failures; the curve-end test; the information switch put back.

#include "jt/geometry/solid_validation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "brep/check/check_values.h"
#include "brep/check/edge_merge.h"
#include "brep/check/shell_orientation.h"
#include "brep/faces/face_boundary.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "support/face_fixtures.h"
#include "support/solid_fixtures.h"
#include "support/split_fixtures.h"
#include "testsupport/run_log_capture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The run state, the options and the log are globals that tests here change, such as the unit
// factor and the info switch, so each test starts by resetting them. debug is set after the log
// reset, which could otherwise undo it.
class SolidValidation : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    progress_log.debug = 1;
  }
  void TearDown() override { reset_progress_log(); }
};

// Text beyond 511 characters is cut off without a sign, so long expected texts are joined from
// several calls. The arguments go through C varargs: pass numbers and C strings, not a
// std::string.
template <class... A>
std::string fmt(const char* f, A... a) {
  char buf[512];
  std::snprintf(buf, sizeof buf, f, a...);
  return buf;
}

// These three casts trust the caller: the slot must hold a record of that type. Where the type is
// not known, read the int32_t at the start of the record first, as the slot loops below do.
gco::face* face_rec(gco_block* b, int id) { return static_cast<gco::face*>(b->slots[id].record); }
gco::edge* edge_rec(gco_block* b, int id) { return static_cast<gco::edge*>(b->slots[id].record); }
gco::vertex* vertex_rec(gco_block* b, int id) {
  return static_cast<gco::vertex*>(b->slots[id].record);
}

bool has(const std::string& log, const std::string& part) {
  return log.find(part) != std::string::npos;
}

// The search goes on one character after each hit, so overlapping hits would count too.
size_t count_of(const std::string& log, const std::string& part) {
  size_t n = 0;
  for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) ++n;
  return n;
}

// Validates and returns the log. With solid left at -1 the call is not tied to one solid, and the
// summary of each solid the tests build is expected. The info check fits a run that starts with
// the switch at 1; a test that starts it at 0 has to call validate_solids itself.
std::string run(gco_block* b, double gap = 0.001, double ang = 2.0, int solid = -1) {
  testsupport::run_log_capture log;
  EXPECT_EQ(validate_solids(b, gap, ang, solid), 0);
  EXPECT_EQ(progress_log.info, 1);
  return log.str();
}

// The summary of a solid without size or gap findings. It is also expected beside other troubles,
// such as an inward face, a topology failure or a solid with no faces, so it does not by itself
// mean a sound solid.
std::string clean_solid(int s) {
  return "SUMMARY  *****************************************************************\n" +
         fmt("\nSolid id %d : No entity size exceptions\n", s) +
         fmt("\nSolid id %d : No body tolerance (gap) size exceptions\n", s);
}

// Fits runs with the default tolerances of run() and a unit factor of 1. The spelling is that of
// the report and is compared letter for letter.
const char* kHead =
    "Valiadate Solids :  Gap Tol 0.001\nValiadate Solids :  Ang Tol 2\n"
    "Valiadate Solids : Part units are in mms\n";

TEST_F(SolidValidation, SoundCubeGivesOnlyItsSummary) {
  facefix::fixture_block fb;
  const solidfix::solid_fixture s = solidfix::add_cube(&fb.b, 1.0);
  ASSERT_GE(s.solid, 0);
  EXPECT_EQ(run(&fb.b), kHead + clean_solid(s.solid));
  // Information lines are off inside the call only.
  progress_log.info = 0;
  testsupport::run_log_capture log;
  validate_solids(&fb.b, 0.001, 2.0, s.solid);
  // run() makes this check from a starting value of 1. Starting from 0 here shows that the earlier
  // value comes back, not a fixed one.
  EXPECT_EQ(progress_log.info, 0);
}

TEST_F(SolidValidation, UnitLines) {
  struct row {
    double factor;
    const char* line;
  } rows[] = {{25.4, "Valiadate Solids :  Part units are in inches\n"},
              {1.0, "Valiadate Solids : Part units are in mms\n"},
              {1000.0, "Valiadate Solids : Part unit factor is 1000.000000\n"}};
  for (const row& r : rows) {
    run_options.units_factor = r.factor;
    // An empty block has no solid to sum up, so the two tolerance lines and the unit line are the
    // whole log. The tolerances print without trailing zeros: 0.5 and 3.
    gco_block b;
    EXPECT_EQ(run(&b, 0.5, 3.0), std::string("Valiadate Solids :  Gap Tol 0.5\nValiadate Solids :  Ang Tol 3\n") + r.line);
    free_gco_block(&b);
  }
}

// A cube corner moved 0.002 off the ends of its three edges: a vertex gap of 1.02 x 0.002.
TEST_F(SolidValidation, MovedVertexIsOneVertexGap) {
  facefix::fixture_block fb;
  const solidfix::solid_fixture s = solidfix::add_cube(&fb.b, 1.0);
  const int e = face_rec(&fb.b, s.faces[0])->edgeptr[0];
  const int v = edge_rec(&fb.b, e)->vertid[0];
  // o points into the vertex record, so writing through it moves the vertex while the edge curves
  // that end there stay put. That difference is the gap to be found.
  double* o = vertex_rec(&fb.b, v)->org;
  // The move goes along z away from 0.5: a corner at z = 1 goes to 1.002, one at z = 0 to -0.002.
  const double moved[3] = {o[0], o[1], o[2] + (o[2] > 0.5 ? 0.002 : -0.002)};
  for (int k = 0; k < 3; ++k) o[k] = moved[k];
  const std::string t = run(&fb.b);
  EXPECT_TRUE(has(t, fmt("EDGE_VERTEX_GAP Vertex %d tolerance (gap) 0.002040 \n"
                         "\t\t\t\tVertex position %.3f,%.3f,%.3f\n",
                         v, moved[0], moved[1], moved[2])))
      << t;
  // Three edges end at this corner, yet the gap is counted once for the vertex, not once per edge.
  EXPECT_EQ(count_of(t, "EDGE_VERTEX_GAP"), 1u) << t;
  EXPECT_TRUE(has(t, fmt("\nBody tolerance (gap) exceptions for solid id %d (edge & vert gaps) ...\n"
                         "\t    1 vertex gaps > tolerance (0.001000) were found\n",
                         s.solid)))
      << t;
  // The edge curves still lie on their faces, so the summary may not list an edge gap.
  EXPECT_FALSE(has(t, "edge gaps >")) << t;
  // Gaps do not enter the part's totals.
  EXPECT_FALSE(has(t, "complete part")) << t;
}

// The unit cube with a 5e-6 piece split off one edge, and another edge moved 0.01 off its
// faces.
struct damaged_cube {
  facefix::fixture_block fb;
  solidfix::solid_fixture s;
  // small goes back to -1 when the split fails, so a test that relies on the small piece asserts
  // it is not negative first.
  int small = -1, moved = -1;
  damaged_cube() {
    s = solidfix::add_cube(&fb.b, 1.0);
    gco::face* f = face_rec(&fb.b, s.faces[0]);
    // Edges 0 and 2 of the four around a cube face lie opposite each other and share no vertex, so
    // splitting one does not disturb the ends of the other.
    small = f->edgeptr[0];
    moved = f->edgeptr[2];
    gco::edge* e = edge_rec(&fb.b, small);
    const double* a = vertex_rec(&fb.b, e->vertid[0])->org;
    const double* b = vertex_rec(&fb.b, e->vertid[1])->org;
    double p[3];
    // On an edge of length 1 this point lies 5e-6 from the first vertex, well above the 1e-9 given
    // to the split, so it is a point of its own and not the end itself.
    for (int k = 0; k < 3; ++k) p[k] = a[k] + 5e-6 * (b[k] - a[k]);
    if (split_edge_at_point(&fb.b, small, p, 1e-9) != 0) small = -1;
    gco::edge* m = edge_rec(&fb.b, moved);
    auto* st = static_cast<gco::string*>(fb.b.slots[m->curvid].record);
    double* q = st->sections[0].points;
    // Looks for an axis on which both ends agree, which is one at right angles to the edge.
    // Shifting both ends alike keeps the edge straight and parallel. The break stops after one
    // axis, so the shift is 0.01 and not 0.01 x sqrt 2. The vertices stay where they were.
    for (int k = 0; k < 3; ++k)
      if (q[k] == q[3 + k]) {
        const double out = q[k] > 0.5 ? 0.01 : -0.01;
        q[k] += out;
        q[3 + k] += out;
        break;
      }
  }
};

TEST_F(SolidValidation, SmallEdgeAndEdgeGapCountedOnce) {
  damaged_cube c;
  ASSERT_GE(c.small, 0);
  const std::string t = run(&c.fb.b);
  const int S = c.s.solid;
  const gco::edge* m = edge_rec(&c.fb.b, c.moved);
  // The position line gives the edge's vertices, which did not move with the curve.
  const double* a = vertex_rec(&c.fb.b, m->vertid[0])->org;
  const double* b = vertex_rec(&c.fb.b, m->vertid[1])->org;
  const std::string verts =
      fmt("\t\t\t\t Verts at %.3f,%.3f,%.3f : %.3f,%.3f,%.3f\n", a[0], a[1], a[2], b[0], b[1], b[2]);
  // Both gap lines, one edge gap.
  EXPECT_TRUE(has(t, fmt("FACE_EDGE_GAP : Edge %d Two faces %d %d edge to surface tol (gap) 0.010200 \n",
                         c.moved, m->faceid[0], m->faceid[1]) + verts))
      << t;
  // Both lines carry 1.02 x 0.01 = 0.010200, the same factor as for a vertex gap.
  EXPECT_TRUE(has(t, fmt("FACE_EDGE_GAP : Edge %d face %d to face %d edge tol (gap) 0.010200\n",
                         c.moved, m->faceid[0], m->faceid[1]) + verts))
      << t;
  EXPECT_TRUE(has(t, "\t    1 edge gaps > tolerance (0.001000) were found\n")) << t;
  // The small edge: which of the two parts is 5e-6 long.
  int piece = -1;
  // The test does not assume which id the short piece got after the split, so it searches all
  // slots. The bound 1e-4 lies between the piece's 5e-6 and the other edges, which are about 1
  // long.
  for (int id = 0; id < c.fb.b.count; ++id) {
    // An empty slot has no record to read, so that test has to come first; the leading int32_t
    // then tells the type before any cast.
    if (!c.fb.b.slots[id].record || *static_cast<int32_t*>(c.fb.b.slots[id].record) != GCO_EDGE)
      continue;
    const gco::edge* e = edge_rec(&c.fb.b, id);
    const double* p0 = vertex_rec(&c.fb.b, e->vertid[0])->org;
    const double* p1 = vertex_rec(&c.fb.b, e->vertid[1])->org;
    if (std::hypot(p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]) < 1e-4) piece = id;
  }
  ASSERT_GE(piece, 0);
  const gco::edge* p = edge_rec(&c.fb.b, piece);
  const double* s0 = vertex_rec(&c.fb.b, p->vertid[0])->org;
  const double* s1 = vertex_rec(&c.fb.b, p->vertid[1])->org;
  EXPECT_TRUE(has(t, fmt("EDGE_CURVE_LENGTH : Small edge %d curve %d - length 0.000005\n"
                         "\t\t\t\t Verts % .4f, % .4f, % .4f\n\t\t\t\t Verts % .4f, % .4f, % .4f\n",
                         piece, p->curvid, s0[0], s0[1], s0[2], s1[0], s1[1], s1[2])))
      << t;
  EXPECT_TRUE(has(t, fmt("\nEntity size exceptions for solid id %d ...\n"
                         "\t    1 Small edges  (length < tolerance 0.001000)\n",
                         S)))
      << t;
  // The solid's summary and the part's summary word the same finding differently, so each has its
  // own check.
  EXPECT_TRUE(has(t, "\nEntity size exceptions for complete part  ...\n"
                     "\t    1 Small edges  (length < 0.001000)\n"))
      << t;
  // Under tolerance 1 the two parts of the split edge are small; the cube's edges, exactly 1
  // long, are not.
  EXPECT_EQ(count_of(run(&c.fb.b, 1.0), "Small edge "), 2u);
}

TEST_F(SolidValidation, InwardFaceAndSecondShell) {
  facefix::fixture_block fb;
  const solidfix::solid_fixture outer = solidfix::add_cube(&fb.b, 3.0);
  const solidfix::solid_fixture inner = solidfix::add_cube(&fb.b, 1.0);
  auto* s = static_cast<gco::bsolid*>(fb.b.slots[outer.solid].record);
  // Two shells of six faces, listed one after the other: the outer cube's faces form shell 1 and
  // the inner cube's shell 2, which is the number the report gives.
  std::vector<int32_t> counts{6, 6}, faces(outer.faces.begin(), outer.faces.end());
  faces.insert(faces.end(), inner.faces.begin(), inner.faces.end());
  gco::bsolid* merged = create_bsolid(2400, s->complet, 2, counts.data(), faces.data());
  // The old record is freed after its complet value has gone into the new one, which then takes
  // over the same slot, so references to the outer solid's id still hold.
  free_bsolid(&s);
  fb.b.slots[outer.solid].record = merged;
  for (int i = 0; i < fb.b.count; ++i) {
    gco_slot& sl = fb.b.slots[i];
    // Passes over empty slots and the two solids themselves; what is left to change is each face
    // and vertex that names the inner solid as its owner.
    if (!sl.record || i == outer.solid || i == inner.solid) continue;
    const int type = *static_cast<int32_t*>(sl.record);
    if (type == GCO_FACE && static_cast<gco::face*>(sl.record)->solid == inner.solid)
      static_cast<gco::face*>(sl.record)->solid = outer.solid;
    if (type == GCO_VERTEX && static_cast<gco::vertex*>(sl.record)->solid == inner.solid)
      static_cast<gco::vertex*>(sl.record)->solid = outer.solid;
  }
  // Comes after the loop, when no face or vertex names the inner solid any more; clearing it
  // earlier would leave them pointing at an empty slot.
  clear_gco_entity(fb.b.slots, inner.solid);
  const int F = outer.faces[2], S = outer.solid;
  gco::face* f = face_rec(&fb.b, F);
  // The pointer is passed by address and may come back changed, so the slot is set again from f.
  ASSERT_EQ(reverse_face(&f), 0);
  fb.b.slots[F].record = f;
  const std::string t = run(&fb.b);
  // Both cubes were built facing outwards, so the second shell, taken as a void, is the one said
  // to point outwards. The reversed face belongs to shell 1 and is counted once for the solid and
  // once for the part. The "% d" in the multiple shells line puts an extra blank before the
  // number.
  EXPECT_EQ(t, kHead + fmt("FACE_ORIENTATION_ISSUE :  Face %d has incorrect orientation\n", F) +
                   clean_solid(S) +
                   fmt("\nSolid id %d : This solid has 1 incorrectly oriented face\n", S) +
                   fmt("SHELLS_VOIDS_CHECK : Solid id % d : This solid has multiple shells or voids\n", S) +
                   fmt("SHELLS_VOIDS_CHECK : Solid id %d : shell 2 MAY point outwards (based on simple check)\n", S) +
                   "\tThere was 1 incorrectly oriented face boundary in the complete part\n");
}

// A strip 10 long and 0.0005 wide in an open solid is a sliver; one as wide as
// tolerance x 1.001 is not.
TEST_F(SolidValidation, SliverBand) {
  // The second width is exactly 0.001 x 1.001, the first value outside the band.
  for (double w : {0.0005, 0.001001}) {
    SCOPED_TRACE(w);
    gco_block b;
    // The lists are the points, the edges as pairs of point indices, and the faces as loops of
    // edge index and sense. Edge ends chain 0-1-2-3-0, so each sense is 1.
    splitfix::plane_sheet ps = splitfix::add_plane_sheet(
        &b, {{0, 0}, {10, 0}, {10, w}, {0, w}}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}},
        {{{{0, 1}, {1, 1}, {2, 1}, {3, 1}}}});
    const std::string t = run(&b, 0.001, 2.0);
    const int F = ps.faces[0];
    if (w < 0.001) {
      EXPECT_TRUE(has(t, fmt("FACE_SLIVER_WIDTH : Face %d has sliver width value", F))) << t;
      // The position follows the label with no blank between them, as the report prints it.
      EXPECT_TRUE(has(t, "FACE_SLIVER_WIDTH0.0000, 0.0000, 0.0000\n")) << t;
      EXPECT_TRUE(has(t, "\t    1 Sliver faces(width < tolerance 0.001000)\n")) << t;
      EXPECT_TRUE(has(t, "\t    1 Sliver faces (width < 0.001000)\n")) << t;
    } else {
      // The bare label is searched, so neither the finding nor a position line may appear.
      EXPECT_FALSE(has(t, "FACE_SLIVER_WIDTH")) << t;
    }
    free_gco_block(&b);
  }
}

// A thin triangle's sharp corner: an angle below the angle tolerance is found, one equal to
// it is not.
TEST_F(SolidValidation, SmallAngleBound) {
  const double deg = 1.5, a = deg * kPi / 180.0;
  // The report turns radians into degrees with 3.14159, so 1.5 degrees comes out as about
  // 1.5000013. The expected value uses the same short constant, or the equal case below would not
  // be equal.
  const double reported = a * 180.0 / 3.14159;
  // The first tolerance is larger by one part in 1e9 and must find the corner. The second equals
  // the reported angle, so a check with <= in place of < would fail here.
  for (double tol : {reported * (1 + 1e-9), reported}) {
    gco_block b;
    splitfix::plane_sheet ps = splitfix::add_plane_sheet(
        &b, {{0, 0}, {10, 0}, {10 * std::cos(a), 10 * std::sin(a)}}, {{0, 1}, {1, 2}, {2, 0}},
        {{{{0, 1}, {1, 1}, {2, 1}}}});
    const std::string t = run(&b, 0.001, tol);
    const std::string line =
        fmt("EDGE_ANGLES    : Face %d edge %d has angle value %f degrees\n"
            "\t\t\t\tat vertex position 0.0000, 0.0000, 0.0000\n",
            ps.faces[0], ps.edges[0], reported);
    EXPECT_EQ(has(t, line), tol > reported) << t;
    free_gco_block(&b);
  }
}

TEST_F(SolidValidation, TopologyFailuresSkipTheFaceChecks) {
  for (bool type_error : {false, true}) {
    damaged_cube c;
    // One pass gives the edge a negative vertex id, the other a face id far beyond the slots. Just
    // the second is expected to add the line about rebuilding the body from its faces.
    if (type_error) edge_rec(&c.fb.b, c.moved)->vertid[1] = -5;
    else edge_rec(&c.fb.b, c.moved)->faceid[1] = 100000;
    const std::string t = run(&c.fb.b);
    // The damaged cube has an edge 0.01 off its faces, so this summary and the absent gap line
    // together show that the face checks did not run.
    EXPECT_TRUE(has(t, clean_solid(c.s.solid))) << t;
    EXPECT_FALSE(has(t, "FACE_EDGE_GAP")) << t;
    const std::string tail = std::string("Body had topology errors\n") +
                             (type_error ? "" : "       The body may be reconstructable from its faces\n");
    // Must stop the test here: the sizes are unsigned, so with a log shorter than tail the
    // subtraction below would wrap and substr would throw.
    ASSERT_GE(t.size(), tail.size());
    EXPECT_EQ(t.substr(t.size() - tail.size()), tail) << t;
  }
}

// A solid whose one shell holds no faces is emptied from its slot; its summary stays.
TEST_F(SolidValidation, FacelessSolidEmptied) {
  gco_block b;
  // One shell with a count of 0, so there are no face ids to list and the list is passed as null.
  std::vector<int32_t> counts{0};
  const int S = facefix::add_entity(&b, GCO_BSOLID, 'n', create_bsolid(2400, 0, 1, counts.data(), nullptr));
  const std::string t = run(&b);
  // A slot without a header and one whose header has type 0 both pass as emptied.
  EXPECT_EQ(b.slots[S].header ? b.slots[S].header->type : 0, 0);
  EXPECT_EQ(b.slots[S].id, -1);
  // S still appears in the summary, although by then its slot has the id -1.
  EXPECT_TRUE(has(t, clean_solid(S))) << t;
  free_gco_block(&b);
}

// Degree 3: 4 poles are not tested, 5 are at both ends.
TEST_F(SolidValidation, HookedCurveEnds) {
  gco_block b;
  // The steps between poles turn back at both ends: (1,0) is followed by (-0.5,0.2), and (1.5,0)
  // by (-0.5,0.1). The hooks are therefore placed at the second pole and the last but one.
  const std::vector<double> five = {0, 0, 0, 1, 1, 0, 0, 1, 0.5, 0.2, 0, 1, 2, 0.2, 0, 1, 1.5, 0.3, 0, 1};
  // Starts with the same turn as the five poles, so its silence comes from the pole count and not
  // from its shape.
  const std::vector<double> four = {0, 0, 0, 1, 1, 0, 0, 1, 0.5, 0.2, 0, 1, 2, 0.2, 0, 1};
  gco::pcurve* c5 = create_pcurve(700, 3, 5, five.data());
  // Shows that the reported location includes the origin: poles at z = 0 are expected at 5.0000.
  c5->origin[2] = 5.0;
  const int h = facefix::add_entity(&b, GCO_PCURVE, 'n', c5);
  facefix::add_entity(&b, GCO_PCURVE, 'n', create_pcurve(700, 3, 4, four.data()));
  EXPECT_EQ(run(&b), kHead + fmt("PCURVE_CHECK  :  Pcurve %d has hooked end \n", h) +
                         "\t\t\t\t location around 1.0000 0.0000 5.0000\n" +
                         fmt("PCURVE_CHECK  :  Pcurve %d has hooked end \n", h) +
                         "\t\t\t\t location around 2.0000 0.2000 5.0000\n");
  free_gco_block(&b);
}

// The face walks in the validation's wording: an edge used twice in adjacent positions, and
// a use that starts where the previous one started.
TEST_F(SolidValidation, DoubleEdgeAndConnectivityWording) {
  facefix::fixture_block fb;
  const solidfix::solid_fixture s = solidfix::add_cube(&fb.b, 1.0);
  gco::face* f = face_rec(&fb.b, s.faces[0]);
  const int e0 = f->edgeptr[0], e1 = f->edgeptr[1];
  // Reversing the second use breaks the join with the edge before it and the join with the edge
  // after it, hence the count of 2 below.
  f->direction[1] = -f->direction[1];
  testsupport::run_log_capture log;
  // Starts at a value no count can have, so a check that leaves n alone, or adds to it, is
  // noticed.
  int n = -7;
  ASSERT_EQ(check_face_vertex_connectivity(&fb.b, s.faces[0], 4, &n), 0);
  EXPECT_EQ(n, 2);
  const std::string t = log.str();
  EXPECT_TRUE(has(t, fmt("VERTEX_CONNECTIVITY : Face %d edge %d to %d vertex connectivity error\n"
                         "VERTEX_CONNECTIVITY : Reverse edge %d to achieve vertex connectivity\n",
                         s.faces[0], e0, e1, e1)))
      << t;
  // The direction is put back first, so the repeated edge is what the next check finds.
  f->direction[1] = -f->direction[1];
  f->edgeptr[1] = e0;
  n = -7;
  ASSERT_EQ(check_face_adjacent_double_edges(&fb.b, s.faces[0], 4, &n), 0);
  EXPECT_EQ(n, 1);
  // The log is read again because t was taken before this check ran; the same capture holds the
  // lines of both.
  EXPECT_TRUE(has(log.str(), fmt("DOUBLE_EDGE_ISSUE : Face % d edge % d used twice in adjacent positions\n",
                                 s.faces[0], e0)))
      << log.str();
}

}  // namespace

namespace {

// A triangle 10 long and 0.0005 wide at its end: its two long edges are spikes (0.0005 from
// each other); its short end edge is a small edge and no spike.
TEST_F(SolidValidation, SpikesButNotOnAShortEdge) {
  // In radians: over 10 units the long edges open to 10 x 5e-5 = 0.0005, half the default gap
  // tolerance.
  const double a = 5e-5;
  gco_block b;
  splitfix::plane_sheet ps = splitfix::add_plane_sheet(
      &b, {{0, 0}, {10, 0}, {10 * std::cos(a), 10 * std::sin(a)}}, {{0, 1}, {1, 2}, {2, 0}},
      {{{{0, 1}, {1, 1}, {2, 1}}}});
  const std::string t = run(&b);
  const int F = ps.faces[0], S = ps.solid;
  std::string spike = fmt("FACE_EDGE_GAP_EDGE_WIDTH : Face %d edge %d spike width 0.000499\n", F, ps.edges[0]);
  // Five positions along the edge, at x = 0, 2, 4, 6 and 8; the far end at 10 is not among them.
  for (int k = 0; k < 5; ++k) spike += fmt("FACE_EDGE_GAP_EDGE_WIDTH%.4f, 0.0000, 0.0000\n", 2.0 * k);
  EXPECT_TRUE(has(t, spike)) << t;
  EXPECT_TRUE(has(t, fmt("FACE_EDGE_GAP_EDGE_WIDTH : Face %d edge %d spike width", F, ps.edges[2]))) << t;
  EXPECT_FALSE(has(t, fmt("FACE_EDGE_GAP_EDGE_WIDTH : Face %d edge %d spike", F, ps.edges[1]))) << t;
  // The end edge, 0.0005 long, is the one small edge; the two long edges are the two spikes.
  EXPECT_TRUE(has(t, fmt("\nEntity size exceptions for solid id %d ...\n"
                         "\t    1 Small edges  (length < tolerance 0.001000)\n"
                         "\t    2 Face spikes (max gap between adjacent face edges < 0.001000)\n",
                         S)))
      << t;
  // The corner at the origin is 5e-5 radians, about 0.003 degrees; the other two are close to 90.
  EXPECT_TRUE(has(t, "\t    1 Small angles (angle between adjacent edges of face < 2.000000)\n")) << t;
  free_gco_block(&b);
}

// The face's own spike rule, on values planted after the measurement (which gives a short edge
// no spike width): the short end edge with a width in the band is no spike while its length is
// below gap x 1.01, and one once its length is not.
TEST_F(SolidValidation, ShortEdgeWithASpikeWidthIsNoSpike) {
  const double a = 5e-5, gap = 0.001;
  gco_block b;
  splitfix::plane_sheet ps = splitfix::add_plane_sheet(
      &b, {{0, 0}, {10, 0}, {10 * std::cos(a), 10 * std::sin(a)}}, {{0, 1}, {1, 2}, {2, 0}},
      {{{{0, 1}, {1, 1}, {2, 1}}}});
  run(&b);  // the measurement: widths and lengths
  const int F = ps.faces[0], end_edge = ps.edges[1];
  // Planted over the measured values.
  auto plant = [&](int id, int code, int n, const double* v) {
    int index = -1;
    // A value that is already there is overwritten in place, and one is attached just where the
    // search finds none, so the entity does not end up with two attributes of one code.
    if (find_attr_by_code(&b, id, code, &index) == 0) return set_attribute_doubles(&b, id, index, n, v);
    return attach_check_doubles(&b, id, code, n, v);
  };
  // One width per edge of the face, all within the band, so the length rule alone decides about
  // the end edge.
  const double widths[3] = {0.0005, 0.0005, 0.0005};
  ASSERT_EQ(plant(F, CHECK_FACE_EDGE_EDGE_WIDTH, 3, widths), 0);
  const std::string line = fmt("FACE_EDGE_GAP_EDGE_WIDTH : Face %d edge %d spike width", F, end_edge);
  for (const double length : {0.00100999, 0.00101}) {
    SCOPED_TRACE(length);
    ASSERT_EQ(plant(end_edge, CHECK_EDGE_CURVE_LENGTH, 1, &length), 0);
    // A new capture for each length, so a line from one pass cannot satisfy the other.
    testsupport::run_log_capture log;
    // Uses the product and not the literal 0.00101, because the two need not agree to the last
    // bit.
    const bool spike = length >= gap * 1.01;
    // The two long edges count in both passes; the end edge makes it 3 once its length reaches the
    // limit.
    EXPECT_EQ(count_face_spikes(&b, F, gap), spike ? 3 : 2);
    EXPECT_EQ(has(log.str(), line), spike) << log.str();
  }
  free_gco_block(&b);
}

}  // namespace
