// The B-rep topology check: sound bodies pass silently; each broken link or bad id gives
// its "#TMSG" line, the summary and the result the callers tell apart (-1 resewable, -2
// corrupt).

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <string>

#include "brep/check/topology_check.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"
#include "support/check_fixtures.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"

namespace {

using checkfix::rec;

// All four integers always go to snprintf, even when the format has fewer conversions; the C
// library evaluates the surplus and ignores it. The formats may therefore hold at most four
// conversions, each taking an int. Output over 255 characters would be cut short and lose its
// closing newline, so expected lines have to stay below that.
std::string fmt(const char* f, int a = 0, int b = 0, int c = 0, int d = 0) {
  char buf[256];
  std::snprintf(buf, sizeof buf, f, a, b, c, d);
  return buf;
}

// The tests compare log text, some of them the whole of it, so state left by an earlier test could
// change a result. Each test starts from reset run state, options and progress log, and the log is
// reset once more afterwards.
class TopologyCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
  void TearDown() override { reset_progress_log(); }
};

// Holds its own prefix and newline because the report prints this rule twice, once above the
// topology summary and once below it.
const std::string kStars =
    "#TMSG0 *******************************************************************\n";

// Silence is tested as strictly as the result: a sound body must return 0 and leave the log empty.
// The bodies are picked for topology that a naive check would reject, such as an edge with one
// face, a face meeting itself, or a use that names no edge.
TEST_F(TopologyCheck, SoundBodiesPassSilently) {
  struct body {
    // Shown by SCOPED_TRACE, so a failure inside the shared loop names the body it came from.
    const char* what;
    // Builds the body in the given block and returns the id of its solid, which is all the check
    // needs to find the rest.
    std::function<int(gco_block*)> build;
  };
  const body bodies[] = {
      {"tetrahedron", [](gco_block* b) { return checkfix::add_tetrahedron(b, GCO_BSOLID).solid; }},
      {"box", [](gco_block* b) { return facefix::add_box(b).solid; }},
      // One-face edges of an open solid, a closed edge looping onto its own vertex.
      {"sheet with a hole", [](gco_block* b) { return facefix::add_plane_ellipse_hole(b).solid; }},
      // A seam used twice by its face (a double link).
      {"cylinder with seam", [](gco_block* b) { return facefix::add_cylinder_seam(b).solid; }},
      // Pole uses (value 0) between meridians.
      {"sphere lune", [](gco_block* b) { return facefix::add_sphere_lune(b).solid; }},
      // A vertex loop at the apex.
      {"cone to apex", [](gco_block* b) { return facefix::add_cone_apex(b).solid; }},
      {"ring with vertex loop",
       [](gco_block* b) { return checkfix::add_ring_sheet(b, 2.0, true, 0.5, 0.0).solid; }},
  };
  for (const body& c : bodies) {
    SCOPED_TRACE(c.what);
    // A new block for each body keeps ids and records of one case out of the next.
    facefix::fixture_block fb;
    const int solid = c.build(&fb.b);
    // Capture starts only after the body is built, so the text holds what the check writes and
    // nothing from the builders.
    testlog::captured_log log;
    EXPECT_EQ(check_brep_topology(&fb.b, solid), 0);
    EXPECT_EQ(log.text(), "");
  }
}

// Two early exits with different meanings: an id that is no solid is an error with one line and no
// summary, while a solid that has no shells passes without a word.
TEST_F(TopologyCheck, SolidWithoutShellsAndNonSolids) {
  facefix::fixture_block fb;
  const checkfix::tet_ids t = checkfix::add_tetrahedron(&fb.b, GCO_BSOLID);
  {
    testlog::captured_log log;
    // Three ways for an id to be wrong: a record of another type, the first id past the block, and
    // a negative id. All give -1, not the -2 of a corrupt body.
    EXPECT_EQ(check_brep_topology(&fb.b, t.faces[0]), -1);
    EXPECT_EQ(check_brep_topology(&fb.b, fb.b.count), -1);
    EXPECT_EQ(check_brep_topology(&fb.b, -3), -1);
    EXPECT_EQ(log.text(),
              fmt("#TMSG0 Error - entity %d is not a brep solid or open solid\n", t.faces[0]) +
                  fmt("#TMSG0 Error - entity %d is not a brep solid or open solid\n",
                      fb.b.count) +
                  "#TMSG0 Error - entity -3 is not a brep solid or open solid\n");
  }
  // Only the shell count is cleared; the faces and their links stay in the block. The result 0
  // shows that the count decides, not the records that remain.
  rec<gco::bsolid>(&fb.b, t.solid)->nshells = 0;
  testlog::captured_log log;
  EXPECT_EQ(check_brep_topology(&fb.b, t.solid), 0);
  EXPECT_EQ(log.text(), "");
}

// The whole report of one fault: the line, then the summary with the resew hint.
TEST_F(TopologyCheck, FaceOfAnotherSolidGivesTheFullReport) {
  facefix::fixture_block fb;
  const checkfix::tet_ids t = checkfix::add_tetrahedron(&fb.b, GCO_BSOLID);
  // The check compares the face's stored owner with the solid being checked, so any other number
  // breaks the link. One face is altered and the owner is compared once per face, hence the count
  // of 1 in the summary.
  rec<gco::face>(&fb.b, t.faces[2])->solid = t.solid + 7;
  testlog::captured_log log;
  EXPECT_EQ(check_brep_topology(&fb.b, t.solid), -1);
  const std::string expected =
      fmt("#TMSG2 Error - solid %d face id %d does not link to solid\n", t.solid, t.faces[2]) +
      "#TMSG0\n" + kStars + fmt("#TMSG0 Topology exceptions for solid id %d ...\n", t.solid) +
      "#TMSG0\n#TMSG0     1 Back pointer errors\n" +
      "#TMSG0 It may be possible to extract and resew the faces\n" + "#TMSG0\n" + kStars;
  // Equality, not a search, so this test also fixes the order of the lines and rules out extra
  // ones. The table-driven cases below only look for single lines and leave that to this test.
  EXPECT_EQ(log.text(), expected);
}

// One fault per case on the tetrahedron (or on a sheet where the fault needs one), each
// with the lines it must give, lines it must not, and the result.
TEST_F(TopologyCheck, BrokenBodiesGiveTheirLinesAndResult) {
  // One row of the fault table: brk damages a sound tetrahedron and returns the lines it must
  // cause. It builds them itself because the ids are known only once the body exists.
  struct tet_case {
    const char* what;
    int solid_type;
    // Breaks the body; returns the lines expected in the log.
    std::function<std::vector<std::string>(gco_block*, const checkfix::tet_ids&)> brk;
    // Fragments that must not occur anywhere in the log. They pin down which summary counts and
    // hints a fault must not bring with it.
    std::vector<std::string> absent;
    // -1 when only links or orientation are wrong, -2 as soon as an id or a count cannot be
    // followed. One -2 fault outweighs any number of -1 faults in the same body.
    int result;
  };
  const tet_case cases[] = {
      {"edge used by one face only (nface 1 in a B-rep solid)", GCO_BSOLID,
       [](gco_block* b, const checkfix::tet_ids& t) {
         // Edge 0 is shared by faces 0 and 1. Face 0 is still listed and only finds the face count
         // wrong, one error; face 1 finds the count wrong and itself unlisted, two more. That
         // makes the 3 in the summary.
         auto* e = rec<gco::edge>(b, t.edges[0]);
         e->nface = 1;
         e->faceid[1] = -1;
         return std::vector<std::string>{
             fmt("#TMSG3 Error - solid %d face id %d edge id %d - nfaces incorrect 1\n", t.solid,
                 t.faces[0], t.edges[0]),
             fmt("#TMSG2 Error - solid %d face id %d edge id %d does not link to face\n",
                 t.solid, t.faces[1], t.edges[0]),
             fmt("#TMSG3 Error - solid %d face id %d edge id %d - nfaces incorrect 1\n", t.solid,
                 t.faces[1], t.edges[0]),
             "#TMSG0     3 Back pointer errors\n",
             "#TMSG0 It may be possible to extract and resew the faces\n"};
       },
       {"Entity type errors"}, -1},
      {"the same edge in an open solid: only the unlinked face fails", GCO_OSOLID,
       [](gco_block* b, const checkfix::tet_ids& t) {
         // The same damage as above, but one face per edge is legal in an open solid. Face 0
         // therefore passes, and both errors come from face 1, which uses the edge without being
         // listed by it.
         auto* e = rec<gco::edge>(b, t.edges[0]);
         e->nface = 1;
         e->faceid[1] = -1;
         return std::vector<std::string>{
             fmt("#TMSG2 Error - solid %d face id %d edge id %d does not link to face\n",
                 t.solid, t.faces[1], t.edges[0]),
             fmt("#TMSG3 Error - solid %d face id %d edge id %d - linkage incorrect\n", t.solid,
                 t.faces[1], t.edges[0]),
             "#TMSG0     2 Back pointer errors\n"};
       },
       {"nfaces incorrect"}, -1},
      {"an open solid's edge without faces", GCO_OSOLID,
       [](gco_block* b, const checkfix::tet_ids& t) {
         // The two face ids stay in the record, yet neither face counts as linked: entries at or
         // past nface are not read. Both faces report a missing link and a wrong count, 2 x 2 = 4
         // errors.
         rec<gco::edge>(b, t.edges[0])->nface = 0;
         return std::vector<std::string>{
             fmt("#TMSG2 Error - solid %d face id %d edge id %d does not link to face\n",
                 t.solid, t.faces[0], t.edges[0]),
             fmt("#TMSG3 Error - solid %d face id %d edge id %d - nfaces incorrect 0\n", t.solid,
                 t.faces[0], t.edges[0]),
             "#TMSG0     4 Back pointer errors\n"};
       },
       {}, -1},
      {"edge used three times: a face that is not its own uses it too", GCO_BSOLID,
       [](gco_block* b, const checkfix::tet_ids& t) {
         // Face 3 normally uses edges 3, 5 and 4. The added use of edge 0 does two kinds of harm:
         // edge 0 does not list this face, and the loop no longer joins up, since edge 4 run
         // backward ends at vertex 1 while edge 0 starts at vertex 0.
         const int* E = t.edges;
         checkfix::set_face_uses(b, t.faces[3], {{{E[3], 1}, {E[5], 1}, {E[4], -1}, {E[0], 1}}});
         return std::vector<std::string>{
             fmt("#TMSG2 Error - solid %d face id %d edge id %d does not link to face\n",
                 t.solid, t.faces[3], E[0]),
             fmt("#TMSG2 Error - solid %d face id %d edge id %d vert %d does not link to\n",
                 t.solid, t.faces[3], E[4], t.verts[1]),
             fmt("#TMSG2                        next edge id %d vert %d \n", E[0], t.verts[0])};
       },
       // A broken vertex chain holds the back pointer count and the hint back.
       {"Back pointer errors", "resew"}, -1},
      {"a face turned over: every edge of it used twice in one sense", GCO_BSOLID,
       [](gco_block* b, const checkfix::tet_ids& t) {
         // Turning the face reverses its sense on all three of its edges. On edge 0 the uses were
         // -1 and +1 and are now -1 and -1, so the sum is -2; on edge 2 it is +2. Each edge is
         // reported from both of its faces, 3 x 2 = 6 errors.
         rec<gco::face>(b, t.faces[1])->dirn = -1;
         return std::vector<std::string>{
             fmt("#TMSG3 Error - solid %d face id %d edge id %d - usage incorrect -2\n", t.solid,
                 t.faces[0], t.edges[0]),
             fmt("#TMSG3 Error - solid %d face id %d edge id %d - usage incorrect 2\n", t.solid,
                 t.faces[1], t.edges[2]),
             "#TMSG0     6 Orientation errors\n"};
       },
       {"Back pointer", "resew"}, -1},
      {"edge missing from its vertex's list", GCO_BSOLID,
       [](gco_block* b, const checkfix::tet_ids& t) {
         // Packs the list in place without edge 0. The write index k never passes the read index
         // i, so no entry is overwritten before it is read. The edge still names the vertex, so
         // only the way back is broken, and it is reported once for each of the edge's two faces.
         auto* v = rec<gco::vertex>(b, t.verts[0]);
         int k = 0;
         for (int i = 0; i < v->ncurves; ++i)
           if (v->edgelist[i] != t.edges[0]) v->edgelist[k++] = v->edgelist[i];
         v->ncurves = k;
         return std::vector<std::string>{
             fmt("#TMSG4 Error - solid %d face id %d edge id %d vertex 0 (id %d) does not link "
                 "to edge\n",
                 t.solid, t.faces[0], t.edges[0], t.verts[0]),
             "#TMSG0     2 Back pointer errors\n"};
       },
       {}, -1},
      {"vertex of another solid", GCO_BSOLID,
       [](gco_block* b, const checkfix::tet_ids& t) {
         // Three edges meet at the vertex and each is visited from two faces, so a single wrong
         // owner is counted 3 x 2 = 6 times.
         rec<gco::vertex>(b, t.verts[3])->solid = t.solid + 1;
         return std::vector<std::string>{
             fmt("#TMSG4 Error - solid %d face id %d edge id %d vertex 1 (id %d) does not link "
                 "to solid\n",
                 t.solid, t.faces[1], t.edges[4], t.verts[3]),
             "#TMSG0     6 Back pointer errors\n"};
       },
       {}, -1},
      {"face id naming an edge", GCO_BSOLID,
       [](gco_block* b, const checkfix::tet_ids& t) {
         // The id is in range and its record exists, so only a test of the record's type can catch
         // it. The next two cases cover ids that are out of range above and below.
         rec<gco::bsolid>(b, t.solid)->faceid[2] = t.edges[0];
         return std::vector<std::string>{
             fmt("#TMSG1 Error - solid %d face 2 (id %d) is not a face\n", t.solid, t.edges[0]),
             "#TMSG0     1 Entity type errors - corrupt body\n"};
       },
       {"resew", "Back pointer"}, -2},
      {"face id beyond the block", GCO_BSOLID,
       [](gco_block* b, const checkfix::tet_ids& t) {
         rec<gco::bsolid>(b, t.solid)->faceid[3] = b->count + 40;
         return std::vector<std::string>{
             fmt("#TMSG1 Error - solid %d face 3 (id %d) is not a face\n", t.solid, b->count + 40),
             "#TMSG0     1 Entity type errors - corrupt body\n"};
       },
       {}, -2},
      {"negative face id", GCO_BSOLID,
       [](gco_block* b, const checkfix::tet_ids& t) {
         rec<gco::bsolid>(b, t.solid)->faceid[0] = -5;
         return std::vector<std::string>{
             fmt("#TMSG1 Error - solid %d face 0 (id -5) is not a face\n", t.solid)};
       },
       {}, -2},
      {"edge id beyond the block", GCO_BSOLID,
       [](gco_block* b, const checkfix::tet_ids& t) {
         // Position 1 of face 1 held edge 4, which face 3 uses as well. Losing it gives two
         // faults, the bad id here and a missing partner seen from face 3, and the result is still
         // -2 because the bad id outranks the link error.
         rec<gco::face>(b, t.faces[1])->edgeptr[1] = 1000000;
         return std::vector<std::string>{
             fmt("#TMSG1 Error - solid %d face id %d edge id 1000000 is not an edge\n", t.solid,
                 t.faces[1]),
             // The face on the other side no longer finds its partner.
             fmt("#TMSG3 Error - solid %d face id %d edge id %d - linkage incorrect\n", t.solid,
                 t.faces[3], t.edges[4])};
       },
       {}, -2},
      {"edge id naming a vertex", GCO_BSOLID,
       [](gco_block* b, const checkfix::tet_ids& t) {
         rec<gco::face>(b, t.faces[1])->edgeptr[1] = t.verts[2];
         return std::vector<std::string>{
             fmt("#TMSG1 Error - solid %d face id %d edge id %d is not an edge\n", t.solid,
                 t.faces[1], t.verts[2])};
       },
       {}, -2},
      {"vertex id 0", GCO_BSOLID,
       [](gco_block* b, const checkfix::tet_ids& t) {
         // Id 0 has a message of its own, worded and spaced differently from the one for an id
         // that names no vertex. The double spaces in the expected line are part of the match.
         rec<gco::edge>(b, t.edges[5])->vertid[0] = 0;
         return std::vector<std::string>{
             fmt("#TMSG4 Error - solid %d face id %d  edge id %d  vertex id 0  invalid\n", t.solid,
                 t.faces[2], t.edges[5])};
       },
       {}, -2},
      {"vertex id beyond the block", GCO_BSOLID,
       [](gco_block* b, const checkfix::tet_ids& t) {
         // Faces 2 and 3 share edge 5. This case looks for the line from face 3 and the next one
         // for the line from face 2, so between them both sides of the edge are covered.
         rec<gco::edge>(b, t.edges[5])->vertid[1] = b->count + 3;
         return std::vector<std::string>{
             fmt("#TMSG4 Error - solid %d face id %d edge id %d vertex 1 (id %d) is not a "
                 "vertex\n",
                 t.solid, t.faces[3], t.edges[5], b->count + 3)};
       },
       {}, -2},
      {"vertex id naming a face", GCO_BSOLID,
       [](gco_block* b, const checkfix::tet_ids& t) {
         rec<gco::edge>(b, t.edges[5])->vertid[1] = t.faces[0];
         return std::vector<std::string>{
             fmt("#TMSG4 Error - solid %d face id %d edge id %d vertex 1 (id %d) is not a "
                 "vertex\n",
                 t.solid, t.faces[2], t.edges[5], t.faces[0])};
       },
       {}, -2},
      {"face counts the face list does not back", GCO_BSOLID,
       [](gco_block* b, const checkfix::tet_ids& t) {
         rec<gco::bsolid>(b, t.solid)->nfaces[0] = -4;
         return std::vector<std::string>{
             fmt("#TMSG1 Error - solid %d face counts are invalid\n", t.solid)};
       },
       {}, -2},
      {"face whose loop counts overrun its uses", GCO_BSOLID,
       [](gco_block* b, const checkfix::tet_ids& t) {
         // The record is still of face type, but a negative loop count makes it unusable. It gets
         // the same line as an id of the wrong type, and the line gives the face's index in the
         // solid as well as its id.
         rec<gco::face>(b, t.faces[0])->nedges[0] = -1;
         return std::vector<std::string>{
             fmt("#TMSG1 Error - solid %d face 0 (id %d) is not a face\n", t.solid, t.faces[0])};
       },
       {}, -2},
  };
  for (const tet_case& c : cases) {
    SCOPED_TRACE(c.what);
    facefix::fixture_block fb;
    const checkfix::tet_ids t = checkfix::add_tetrahedron(&fb.b, c.solid_type);
    // The damage is done before the capture opens, and the expected lines come back from the same
    // call, so they use the ids of this very block.
    const std::vector<std::string> lines = c.brk(&fb.b, t);
    testlog::captured_log log;
    EXPECT_EQ(check_brep_topology(&fb.b, t.solid), c.result);
    const std::string text = log.text();
    // A substring search: the line may stand anywhere and other lines may surround it. The whole
    // log is streamed on failure, since the missing line alone would not show what was written in
    // its place.
    for (const std::string& l : lines) EXPECT_NE(text.find(l), std::string::npos) << l << text;
    for (const std::string& l : c.absent) EXPECT_EQ(text.find(l), std::string::npos) << l << text;
    // Every fault in the table, whichever result it gives, must also lead to the summary heading
    // for this solid.
    EXPECT_NE(text.find(fmt("#TMSG0 Topology exceptions for solid id %d ...\n", t.solid)),
              std::string::npos);
  }
}

// Uses that are not plain edge uses between two faces: a seam met twice by one face, the value 0
// for a pole, and a negative value that stands for a lone vertex.
TEST_F(TopologyCheck, SeamAndPoleUsesAndVertexLoops) {
  {
    SCOPED_TRACE("a seam used twice whose edge names another face second");
    facefix::fixture_block fb;
    const facefix::fixture fx = facefix::add_cylinder_seam(&fb.b);
    const int face = fx.faces[0];
    const int seam = rec<gco::face>(&fb.b, face)->edgeptr[0];
    auto* e = rec<gco::edge>(&fb.b, seam);
    // The fault only means something if the sound seam names its face in both places, so the test
    // stops here if the fixture does not. The usage code 0 that follows shows that the two uses of
    // the seam cancel out.
    ASSERT_EQ(e->faceid[0], e->faceid[1]);
    EXPECT_EQ(check_edge_usage(&fb.b, seam), 0);
    e->faceid[1] = fx.solid;  // names no face
    testlog::captured_log log;
    // The bad id sits in the edge's list of faces, so it counts as a broken back pointer and gives
    // -1. A bad id in the solid's own face list gives -2.
    EXPECT_EQ(check_brep_topology(&fb.b, fx.solid), -1);
    const std::string text = log.text();
    EXPECT_NE(text.find(fmt("#TMSG2 Error - solid %d face id %d edge id %d used twice by face "
                            "does not have double link\n",
                            fx.solid, face, seam)),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(fmt("#TMSG3 Error - solid %d face id %d edge id %d - linkage incorrect\n",
                            fx.solid, face, seam)),
              std::string::npos)
        << text;
  }
  {
    SCOPED_TRACE("a pole use between two edges is stepped over");
    facefix::fixture_block fb;
    const checkfix::tet_ids t = checkfix::add_tetrahedron(&fb.b, GCO_BSOLID);
    const int* E = t.edges;
    // The loop keeps its three edges and gains a use without an edge. The check has to compare the
    // end of edge 3 with the start of edge 5 across it; taking 0 for an edge id would report a
    // fault in a sound body.
    checkfix::set_face_uses(&fb.b, t.faces[3], {{{E[3], 1}, {0, 1}, {E[5], 1}, {E[4], -1}}});
    testlog::captured_log log;
    EXPECT_EQ(check_brep_topology(&fb.b, t.solid), 0);
    EXPECT_EQ(log.text(), "");
  }
  // Each row spoils the vertex loop of a ring sheet. That loop is the face's second use, stored as
  // the negated id of its vertex.
  struct loop_case {
    const char* what;
    std::function<std::string(gco_block*, const checkfix::sheet_ids&, int*)> brk;
    int result;
  };
  const loop_case loops[] = {
      {"vertex loop of another solid",
       [](gco_block* b, const checkfix::sheet_ids& s, int*) {
         // The id still leads to a vertex and only its owner is wrong, so this is a link error
         // with -1. The two rows after it hold values that lead to no vertex and give -2.
         rec<gco::vertex>(b, s.verts[1])->solid = s.solid + 2;
         return fmt("#TMSG5 Error - vertex id %d does not link to solid %d\n", s.verts[1],
                    s.solid);
       },
       -1},
      {"vertex loop naming an edge",
       [](gco_block* b, const checkfix::sheet_ids& s, int*) {
         // Negating the stored value gives a valid id, but of an edge, so the type has to be
         // tested after the sign is removed.
         rec<gco::face>(b, s.face)->edgeptr[1] = -s.edges[0];
         return fmt("#TMSG1 Error - solid %d face id %d edge id %d is not a vertex loop\n",
                    s.solid, s.face, -s.edges[0]);
       },
       -2},
      {"vertex loop value whose negation overflows",
       [](gco_block* b, const checkfix::sheet_ids& s, int*) {
         // INT_MIN has no positive counterpart in int, and negating it is undefined behaviour in
         // C++, so it has to be turned away before the sign is removed. The message prints the
         // value as stored.
         rec<gco::face>(b, s.face)->edgeptr[1] = INT_MIN;
         return fmt("#TMSG1 Error - solid %d face id %d edge id %d is not a vertex loop\n",
                    s.solid, s.face, INT_MIN);
       },
       -2},
  };
  for (const loop_case& c : loops) {
    SCOPED_TRACE(c.what);
    facefix::fixture_block fb;
    const checkfix::sheet_ids s = checkfix::add_ring_sheet(&fb.b, 2.0, true, 0.5, 0.0);
    const std::string line = c.brk(&fb.b, s, nullptr);
    testlog::captured_log log;
    EXPECT_EQ(check_brep_topology(&fb.b, s.solid), c.result);
    EXPECT_NE(log.text().find(line), std::string::npos) << line << log.text();
  }
}

// Calls the two helper checks directly, since the report turns their codes into text. Edge usage
// gives 0 when sound, 1 for no edge, 3 for a listed face that cannot be matched, or the signed sum
// of the uses. Vertex links give 0, 1 for no vertex, 2 for an edge not listed, 3 for another
// solid.
TEST_F(TopologyCheck, EdgeUsageAndVertexLinkCodes) {
  facefix::fixture_block fb;
  const checkfix::tet_ids t = checkfix::add_tetrahedron(&fb.b, GCO_BSOLID);
  for (int e : t.edges) EXPECT_EQ(check_edge_usage(&fb.b, e), 0);
  EXPECT_EQ(check_edge_usage(&fb.b, t.faces[0]), 1);   // not an edge
  EXPECT_EQ(check_edge_usage(&fb.b, fb.b.count), 1);   // beyond the block
  auto* e = rec<gco::edge>(&fb.b, t.edges[0]);
  e->faceid[1] = fb.b.count + 9;                       // dangling face id
  EXPECT_EQ(check_edge_usage(&fb.b, t.edges[0]), 3);
  e->faceid[1] = t.faces[3];                           // a face that does not use it
  EXPECT_EQ(check_edge_usage(&fb.b, t.edges[0]), 3);
  // Turns only the use of edge 0, which is the first in face 1. The face id has to be put back
  // next, or the link fault would still give 3; with the link whole, both uses count -1 and the
  // sum -2 is returned.
  rec<gco::face>(&fb.b, t.faces[1])->direction[0] = -1;
  e->faceid[1] = t.faces[1];
  EXPECT_EQ(check_edge_usage(&fb.b, t.edges[0]), -2);

  const int v = t.verts[0];
  EXPECT_EQ(check_vertex_links(&fb.b, v, t.edges[1], t.solid), 0);
  EXPECT_EQ(check_vertex_links(&fb.b, t.edges[1], t.edges[1], t.solid), 1);
  EXPECT_EQ(check_vertex_links(&fb.b, fb.b.count + 1, t.edges[1], t.solid), 1);
  // Edge 5 does not touch vertex 0, so it is absent from the list although the vertex and the
  // solid are right.
  EXPECT_EQ(check_vertex_links(&fb.b, v, t.edges[5], t.solid), 2);
  EXPECT_EQ(check_vertex_links(&fb.b, v, t.edges[1], t.solid + 1), 3);
  // The list counts only its first ncurves entries.
  rec<gco::vertex>(&fb.b, v)->ncurves = 0;
  // Both the list and the solid are wrong here, and 2 comes back instead of 3: a missing edge
  // takes precedence over a wrong owner.
  EXPECT_EQ(check_vertex_links(&fb.b, v, t.edges[1], t.solid + 1), 2);
}

}  // namespace
