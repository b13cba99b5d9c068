// The account of body check faults in the run log and the decision to keep a body: a GCO
// cube (slot ids 100 + gco id) built in the kernel by the topology writer with its planes,
// lines and points attached, then either checked for real (a vertex moved off its edges and
// faces) or given fault lists made here for the states the check cannot be driven to.
// Lengths are model millimetres; the kernel works in metres (ps_length_scale 1000).

#include "parasolid/bridge/check_faults_ps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "parasolid/bridge/curves_ps.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/bridge/surface_ps.h"
#include "parasolid/bridge/topology_ps.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"
#include "platform/parasolid/tokens.h"
#include "support/face_fixtures.h"
#include "support/solid_fixtures.h"
#include "testsupport/run_log_capture.h"

namespace {

// Drives analyse_check_faults_ps with body check faults and compares the log text and the answer
// it returns: 10 when the body is kept, 0 when it is given up. A test calls build_body to make the
// kernel body from the GCO cube, then passes fault lists either from CHCKEN or through analyse,
// which builds them from plain values. The fixture's tag and id vectors tie kernel entities to GCO
// records, so build_body must run before the accessors that read them. The log grows through a
// test, so tests that analyse more than once compare only the text added since a saved length.
constexpr double kSide = 10.0;  // mm

std::string str(int v) { return std::to_string(v); }

// SetUp makes only the GCO cube and leaves the kernel body to build_body, so a test can alter GCO
// records first and have the change reach the kernel geometry.
struct check_faults : ::testing::Test {
  testsupport::run_log_capture log;
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  solidfix::solid_fixture cube;
  // tags holds the body at 0, the shell at 1, then faces, loops, edges and vertices in that order.
  // edge_ids and vertex_ids run parallel to the edge and vertex stretches of tags, so position k
  // in edge_ids belongs to tags[first_edge + k].
  std::vector<int> tags, edge_ids, vertex_ids;
  int nfaces = 0, nloops = 0, nedges = 0, nverts = 0;
  int first_face = 0, first_edge = 0;

  void SetUp() override {
    // Bridge state, options, source label and the environment variable outlive a single test, so
    // they are set to known values here and again in TearDown. Without that the expected log text
    // would depend on which test ran before.
    reset_ps_interface_state();
    ps_bridge_options = ps_bridge_options_rec{};
    // The label is printed in front of source ids, giving texts such as "origid C4X 103" for slot
    // id 103.
    translator_identity_record.source_id_label = "C4X ";
    unsetenv("DEBUG_PRINT_FACE");
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
    cube = solidfix::add_cube(b, kSide);
    ASSERT_GE(cube.solid, 0);
  }
  void TearDown() override {
    // Faults are cleared before the session stops, so a failure that a test armed but did not use
    // up cannot hit the stop call or a later test.
    psk_clear_faults();
    psk_stop_session();
    reset_ps_interface_state();
    ps_bridge_options = ps_bridge_options_rec{};
    translator_identity_record.source_id_label.clear();
    unsetenv("DEBUG_PRINT_FACE");
  }

  // The cube in the kernel: topology, then a plane per face, a line per edge, a point per
  // vertex, attached without the attach checks (as the writer does with nocheck).
  void build_body() {
    // Fills the tag and id vectors and the four counts that the offsets and accessors below depend
    // on. The function returns void because the ASSERT macros need that, so its results stay in
    // the fixture's fields.
    ASSERT_EQ(create_brep_topology_ps(b, cube.solid, &tags, &edge_ids, &vertex_ids, &nfaces,
                                      &nloops, &nedges, &nverts),
              0);
    // Tags 0 and 1 are the body and its single shell, so faces start at 2.
    first_face = 2;  // one shell
    // Loops lie between faces and edges. For the cube this is 2 + 6 + 6 = 14, and the vertices
    // then start at 14 + 12 = 26.
    first_edge = first_face + nfaces + nloops;
    int ifail = 0;
    const int p12 = 12, p10 = 10, one = 1, zero = 0;
    const double r0 = 0.0;
    // Interface parameters 12 and 10 are set to 1 and 0 only while geometry is attached. Geometry
    // that does not fit its topology must get through here, or the displaced vertex would be
    // refused before the body check could report it.
    SEINTP(&p12, &one, &r0, &ifail);
    SEINTP(&p10, &zero, &r0, &ifail);
    const gco::bsolid* s = gco_record_of<gco::bsolid>(b, cube.solid, GCO_BSOLID);
    for (int k = 0; k < nfaces; ++k) {
      const gco::face* f = gco_record_of<gco::face>(b, s->faceid[k], GCO_FACE);
      int surface = 0;
      const char* kind = nullptr;
      ASSERT_EQ(create_surface_ps(&b->slots[f->surfid], &kind, &surface), 0);
      // The GCO face direction becomes the kernel sense: a positive dirn gives 1, anything else 0.
      // A wrong sense would turn a face round and bring in faults the tests do not expect.
      const int sense = f->dirn > 0 ? 1 : 0;
      ATTGEO(&tags[static_cast<size_t>(first_face + k)], &surface, &sense, &ifail);
      ASSERT_EQ(ifail, 0);
    }
    for (int k = 0; k < nedges; ++k) {
      const gco::edge* e = gco_record_of<gco::edge>(b, edge_ids[static_cast<size_t>(k)], GCO_EDGE);
      int curve = 0;
      const char* kind = nullptr;
      ASSERT_EQ(create_curve_ps(&b->slots[e->curvid], 1, &kind, &curve), 0);
      ATTGEO(&tags[static_cast<size_t>(first_edge + k)], &curve, &one, &ifail);
      ASSERT_EQ(ifail, 0);
    }
    for (int k = 0; k < nverts; ++k) {
      const gco::vertex* v =
          gco_record_of<gco::vertex>(b, vertex_ids[static_cast<size_t>(k)], GCO_VERTEX);
      int point = 0;
      // The point comes from the vertex record's own coordinates, while lines and planes come from
      // their own slots. Moving a vertex record before the build therefore opens a gap between the
      // point and the geometry around it.
      ASSERT_EQ(create_vertex_point_ps(v, &point), 0);
      ATTGEO(&tags[static_cast<size_t>(first_edge + nedges + k)], &point, &one, &ifail);
      ASSERT_EQ(ifail, 0);
    }
    // Sets both parameters to the opposite of their values during the attach, so that the check
    // and the analysis do not run with the attach settings.
    SEINTP(&p12, &zero, &r0, &ifail);
    SEINTP(&p10, &one, &r0, &ifail);
  }

  int body() const { return tags[0]; }
  // The k used by face_id, face and face_tag is the position in the solid's face list. It is also
  // the position in the tags, because build_body attaches surfaces in that same order.
  int face_id(int k) const {
    return gco_record_of<gco::bsolid>(b, cube.solid, GCO_BSOLID)->faceid[k];
  }
  gco::face* face(int k) const { return gco_record_of<gco::face>(b, face_id(k), GCO_FACE); }
  int face_tag(int k) const { return tags[static_cast<size_t>(first_face + k)]; }
  int edge_tag(int k) const { return tags[static_cast<size_t>(first_edge + k)]; }
  gco::edge* edge(int k) const {
    return gco_record_of<gco::edge>(b, edge_ids[static_cast<size_t>(k)], GCO_EDGE);
  }
  int vertex_tag_of(int vertex_id) const {
    // Searches by GCO id because vertex ids are slot numbers, not positions. The answer 0 means
    // the id is not a vertex of this body.
    for (int k = 0; k < nverts; ++k)
      if (vertex_ids[static_cast<size_t>(k)] == vertex_id)
        return tags[static_cast<size_t>(first_edge + nedges + k)];
    return 0;
  }
  // Position of the edge shared by faces k1 and k2 in edge_ids, -1 when none.
  int shared_edge(int k1, int k2) const {
    // An edge record names its two faces in either order, so both orders are compared. Opposite
    // faces of the cube share no edge and give -1, which the midpoint test relies on.
    for (int k = 0; k < nedges; ++k) {
      const gco::edge* e = edge(k);
      if ((e->faceid[0] == face_id(k1) && e->faceid[1] == face_id(k2)) ||
          (e->faceid[0] == face_id(k2) && e->faceid[1] == face_id(k1)))
        return k;
    }
    return -1;
  }

  // Fault lists as the check makes them: states, entities, positions (metres).
  struct fault {
    int state;
    // For the face - face states 13816 and 13829 this is the tag of a list holding the two faces;
    // for the other states it is the entity itself, or 0 for none.
    int entity;
    // Metres, so 0.0025 here is printed as 2.5 in the log.
    double where[3];
  };
  // Turns one record per fault into the three parallel kernel lists. Each entry of the position
  // list is itself the tag of a list of three reals.
  int analyse(const std::vector<fault>& faults) {
    std::vector<int> states, entities, positions;
    for (const fault& f : faults) {
      states.push_back(f.state);
      entities.push_back(f.entity);
      positions.push_back(fx_real_list({f.where[0], f.where[1], f.where[2]}));
    }
    return analyse_lists(fx_int_list(states), fx_tag_list(entities), fx_tag_list(positions),
                         static_cast<int>(faults.size()));
  }
  // Takes list tags and a count directly, so a test can pass CHCKEN's own output, or a count and
  // tags that do not fit together. The remaining arguments are the fixture's layout of the body.
  int analyse_lists(int states, int entities, int positions, int n) {
    return analyse_check_faults_ps(body(), states, entities, positions, n, b, cube.solid, tags,
                                   first_face, nfaces, first_edge, nedges, edge_ids);
  }
  // Signed volume of the body in cubic metres: negative once its faces have been reversed. It
  // calls MASSPR itself, so it must not run between psk_clear_calls and a check that MASSPR was
  // not called.
  double volume() const {
    const int nents = 1, selector = 14002;
    const double accuracy = 0.95;
    int body_tag = body(), l[5] = {0, 0, 0, 0, 0}, ifail = 0;
    MASSPR(&nents, &body_tag, &selector, &accuracy, &l[0], &l[1], &l[2], &l[3], &l[4], &ifail);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(ifail, 0);
    double v = 0.0;
    const int first = 1, count = 1;
    // MASSPR hands back tags of lists; the volume is the first item of the second one.
    GTRLLI(&l[1], &first, &count, &v, &ifail);
    return v;
  }
  // Looks through the calls recorded since the last psk_clear_calls, so clear them just before the
  // analysis or calls made by the build and by the test itself count too.
  static bool called(const char* routine) {
    for (const psk_call_record& c : psk_calls())
      if (c.routine == routine) return true;
    return false;
  }
};

// Vertex id of the cube corner at p.
int corner_vertex(gco_block* b, double x, double y, double z) {
  // The loop visits every slot of the block and skips those that hold no vertex. Coordinates are
  // compared exactly, so look the corner up before moving it: at 0.05 it no longer matches 0.
  for (int i = 0; i < b->count; ++i) {
    const gco::vertex* v = gco_record_of<gco::vertex>(b, i, GCO_VERTEX);
    if (v && v->org[0] == x && v->org[1] == y && v->org[2] == z) return i;
  }
  return -1;
}

TEST_F(check_faults, a_vertex_off_its_edges_and_faces_is_traced_to_the_gco_entities) {
  // The corner at the origin moved 0.05 mm along x: off the edges along y and z and off the
  // face x = 0, still on the edge along x.
  const int vid = corner_vertex(b, 0, 0, 0);
  ASSERT_GE(vid, 0);
  // Must come before build_body, which makes the kernel point from this record.
  gco_record_of<gco::vertex>(b, vid, GCO_VERTEX)->org[0] = 0.05;
  build_body();
  int count = 0, states = 0, entities = 0, positions = 0, ifail = 0, nopts = 0, bt = body();
  // The real check makes the lists here, so the test also shows that the analysis reads them in
  // the form CHCKEN gives.
  CHCKEN(&bt, &nopts, nullptr, &count, &states, &entities, &positions, &ifail);
  ASSERT_EQ(ifail, 0);
  const std::vector<int> st = fx_list_items(states), en = fx_list_items(entities);
  std::vector<int> off_edges;  // edge positions reported
  int off_faces = 0;
  for (size_t i = 0; i < st.size(); ++i) {
    if (st[i] == 13818) {
      // Starts as -1 and stays so if the tag matches no edge; the loop over off_edges further down
      // then fails on it.
      off_edges.push_back(-1);
      for (int k = 0; k < nedges; ++k)
        if (edge_tag(k) == en[i]) off_edges.back() = k;
    } else {
      ASSERT_EQ(st[i], 13822);
      ++off_faces;
    }
  }
  // Three edges meet at the corner, but the moved point still lies on the line along x, which
  // leaves the two along y and z.
  ASSERT_EQ(off_edges.size(), 2u);
  ASSERT_GE(off_faces, 1);

  // A vertex off its geometry is a real fault, so the answer is 0.
  EXPECT_EQ(analyse_lists(states, entities, positions, count), 0);
  for (size_t i = 0; i < st.size(); ++i) {
    if (st[i] == 13822) {
      int k = 0;
      while (k < nfaces && face_tag(k) != en[i]) ++k;
      // Guards the accessors below: k equals nfaces when the reported tag is not a face of the
      // body.
      ASSERT_LT(k, nfaces);
      // Only faces through the moved corner, and then only the face x = 0.
      const gco::face* f = face(k);
      EXPECT_TRUE(log.has("Vertex not on surface - face " + str(k) + " id " + str(face_id(k)) +
                          " surface " + str(f->surfid) + "\n"));
      EXPECT_TRUE(log.has("  vertex " + str(vid) +
                          " coords  0.050000  0.000000  0.000000 err 0.0500000000\n"))
          << log.str();
      continue;
    }
  }
  for (int k : off_edges) {
    ASSERT_GE(k, 0);
    const gco::edge* e = edge(k);
    // Each reported edge runs from the moved corner along y or z.
    const int other = e->vertid[0] == vid ? e->vertid[1] : e->vertid[0];
    ASSERT_TRUE(e->vertid[0] == vid || e->vertid[1] == vid);
    // The far end still has x = 0, which rules out the edge along x, whose far end lies at x = 10.
    EXPECT_EQ(gco_record_of<gco::vertex>(b, other, GCO_VERTEX)->org[0], 0.0);
    EXPECT_TRUE(log.has("Vertex not on curve - edge tag " + str(edge_tag(k)) +
                        "\n    gco edge id " +
                        str(edge_ids[static_cast<size_t>(k)]) + "  vertex ids " +
                        str(e->vertid[0]) + " " + str(e->vertid[1]) + "\n"));
    // The point (0.05, 0, 0) projects onto the start of a line along y or z, hence distance 0.05
    // and parameter 0.
    EXPECT_TRUE(log.has("vertex " + str(vid) + " curve " + str(e->curvid) +
                        " dist 0.050000000 param 0.000000000\n"));
    EXPECT_TRUE(log.has("curve extents 0.000000000 1.000000000\n"));
    EXPECT_TRUE(log.has("Vertex tag " + str(vertex_tag_of(vid)) +
                        " coords 0.05000000 0.00000000 0.00000000\n"));
  }
  // The kernel's fins see the gap; both fins of each edge are listed.
  EXPECT_TRUE(log.has("Vert " + str(vertex_tag_of(vid)) + " to PS fin curve "));
  EXPECT_TRUE(log.has(" distance 0.050000 param 0.000000\n"));
  EXPECT_FALSE(log.has("downgraded"));
}

TEST_F(check_faults, an_edge_off_its_surface_lists_every_use_with_its_tolerances) {
  build_body();
  // A raised kernel tolerance on one edge of face 0 and an EDGE_TOL first on its GCO edge.
  const gco::face* f = face(0);
  // The second of the face's four edges is used, so a tolerance printed on the wrong line would
  // show up.
  const int edge_id = f->edgeptr[1];
  int k = 0;
  while (edge_ids[static_cast<size_t>(k)] != edge_id) ++k;
  int list = 0, ifail = 0, etag = edge_tag(k);
  // Metres: 2e-5 is printed as 0.020000 mm. The GCO attribute below is already in millimetres and
  // is printed unscaled as 0.015000.
  const double tol = 2e-5;
  SETLEN(&etag, &tol, &list, &ifail);
  ASSERT_EQ(ifail, 0);
  ASSERT_EQ(attach_double_attr(b, edge_id, 5001, "EDGE_TOL", 0.015), 0);
  EXPECT_EQ(analyse({{13823, face_tag(0), {0, 0, 0}}}), 0);
  std::string want = "Edge not on surface - face 0 id " + str(face_id(0)) + " surface " +
                     str(f->surfid) + "\n";
  // The four uses are expected in edgeptr order. Edges without a tolerance of their own show
  // 0.000010 mm, which is 1e-8 m, and no offset distance.
  for (int u = 0; u < 4; ++u) {
    const int e = f->edgeptr[u];
    want += "  edge " + str(e) + " curve " +
            str(gco_record_of<gco::edge>(b, e, GCO_EDGE)->curvid) +
            (e == edge_id ? "  set tol 0.020000  offset dist 0.015000 \n"
                          : "  set tol 0.000010 \n");
  }
  EXPECT_EQ(log.str(), want);
}

TEST_F(check_faults, face_face_faults_alone_are_downgraded) {
  build_body();
  // Three pairs that share no face, each packed in a list because face - face faults name two
  // entities.
  const int pair01 = fx_tag_list({face_tag(0), face_tag(1)});
  const int pair23 = fx_tag_list({face_tag(2), face_tag(3)});
  const int pair45 = fx_tag_list({face_tag(4), face_tag(5)});
  const int edge0 = edge_tag(0);
  const struct {
    const char* name;
    std::vector<fault> faults;
    int answer;
  } cases[] = {
      {"two inconsistencies", {{13816, pair01, {0, 0, 0}}, {13816, pair23, {0, 0, 0}}}, 10},
      {"inconsistency and checking problem",
       {{13816, pair01, {0, 0, 0}}, {13829, pair45, {0, 0, 0}}},
       10},
      {"checking problem alone", {{13829, pair23, {0, 0, 0}}}, 10},
      {"inconsistency and a vertex off its curve",
       {{13816, pair01, {0, 0, 0}}, {13818, edge0, {0, 0, 0}}},
       0},
      {"checking problem and an unknown state",
       {{13829, pair01, {0, 0, 0}}, {13899, face_tag(0), {0, 0, 0}}},
       0},
  };
  // The first three cases hold only states 13816 and 13829 and are kept. A single fault of another
  // state, known or unknown, is enough to give the body up.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = log.str();
    EXPECT_EQ(analyse(c.faults), c.answer);
    const std::string out = log.str().substr(before.size());
    const std::string tail =
        "Errors may be incorrect - downgraded to warning\nSolid will be created\n";
    // Works both ways: the two closing lines must end the output when the answer is 10 and must
    // not end it when the answer is 0. The size test comes first because the subtraction would
    // wrap round on output shorter than the tail.
    EXPECT_EQ(out.size() >= tail.size() && out.compare(out.size() - tail.size(), tail.size(),
                                                       tail) == 0,
              c.answer == 10)
        << out;
  }
}

TEST_F(check_faults, a_face_face_inconsistency_names_both_faces_by_position) {
  build_body();
  // Three entity lists: two faces in reverse order, a face with an edge, and three faces. The
  // first gives index 3 1, so the order of the list is kept; the edge gets index -1; the third is
  // not a pair, so no indices are printed. The answer is still 10, since the states alone decide
  // it.
  EXPECT_EQ(analyse({{13816, fx_tag_list({face_tag(3), face_tag(1)}), {0.001, 0.002, 0.0035}},
                     {13816, fx_tag_list({face_tag(2), edge_tag(0)}), {0, 0, 0}},
                     {13816, fx_tag_list({face_tag(2), face_tag(1), face_tag(0)}), {0, 0, 0}}}),
            10);
  EXPECT_EQ(log.str(),
            "Error - face - face inconsistency\n"
            " in region of X 1.000000 Y 2.000000 Z 3.500000\n"
            " face tags " + str(face_tag(3)) + " " + str(face_tag(1)) + "    index  3  1 "
            "Error - face - face inconsistency\n"
            " in region of X 0.000000 Y 0.000000 Z 0.000000\n"
            " face tags " + str(face_tag(2)) + " " + str(edge_tag(0)) + "    index  2  -1 "
            "Error - face - face inconsistency\n"
            " in region of X 0.000000 Y 0.000000 Z 0.000000\n"
            " cannot get face tags 0 3\n"
            "Errors may be incorrect - downgraded to warning\n"
            "Solid will be created\n");
}

TEST_F(check_faults, a_face_face_checking_problem_gives_the_shared_edges_midpoints) {
  build_body();
  // Face 0 touches four of the other five faces, so the search ends at face 1 or, if that is the
  // opposite one, at face 2.
  int k1 = 0, k2 = 1;
  while (shared_edge(k1, k2) < 0) ++k2;
  const gco::edge* e = edge(shared_edge(k1, k2));
  const gco::vertex* a = gco_record_of<gco::vertex>(b, e->vertid[0], GCO_VERTEX);
  const gco::vertex* c = gco_record_of<gco::vertex>(b, e->vertid[1], GCO_VERTEX);
  char mid[80];
  // The midpoint is worked out from the GCO vertices, already in millimetres, so no scaling is
  // applied.
  std::snprintf(mid, sizeof mid, " edge mid point %f %f %f\n", (a->org[0] + c->org[0]) / 2,
                (a->org[1] + c->org[1]) / 2, (a->org[2] + c->org[2]) / 2);
  const int s1 = face(k1)->surfid, s2 = face(k2)->surfid;
  // Both surfaces have source ids here, so the log gives them with the label: surface 7, for
  // example, would appear as "C4X 107".
  EXPECT_EQ(analyse({{13829, fx_tag_list({face_tag(k1), face_tag(k2)}), {0, 0, 0}}}), 10);
  EXPECT_EQ(log.str(), "Error - face - face checking problem - may be ok\n"
                       "Surfaces id " + str(s1) + " " + str(s2) + "  origid C4X " +
                           str(100 + s1) + ", C4X " + str(100 + s2) + "\n" + mid +
                           "Errors may be incorrect - downgraded to warning\n"
                           "Solid will be created\n");

  // A surface without a source id: gco ids only. Faces that share no edge: no midpoint.
  b->slots[s2].id = -1;
  int k3 = 1;
  while (k3 == k1 || shared_edge(k1, k3) >= 0) ++k3;
  const std::string before = log.str();
  // The third fault pairs a face with the body. No surface can be named for it, so the log falls
  // back to tags and index, with -1 for the body.
  EXPECT_EQ(analyse({{13829, fx_tag_list({face_tag(k1), face_tag(k2)}), {0, 0, 0}},
                     {13829, fx_tag_list({face_tag(k1), face_tag(k3)}), {0, 0, 0}},
                     {13829, fx_tag_list({face_tag(k1), body()}), {0, 0, 0}}}),
            10);
  const int s3 = face(k3)->surfid;
  EXPECT_EQ(log.str().substr(before.size()),
            "Error - face - face checking problem - may be ok\n"
            "Surface gco ids " + str(s1) + " " + str(s2) + "; face gco ids " + str(face_id(k1)) +
                " " + str(face_id(k2)) + "\n" + mid +
                "Error - face - face checking problem - may be ok\n"
                "Surfaces id " + str(s1) + " " + str(s3) + "  origid C4X " + str(100 + s1) +
                ", C4X " + str(100 + s3) + "\n"
                "Error - face - face checking problem - may be ok\n"
                " face tags " + str(face_tag(k1)) + " " + str(body()) + "    index  " + str(k1) +
                "  -1 "
                "Errors may be incorrect - downgraded to warning\n"
                "Solid will be created\n");
}

TEST_F(check_faults, a_lone_inside_out_fault_keeps_the_body_by_its_volume) {
  build_body();
  // 10 mm is 0.01 m, and cubed that is 1e-6 cubic metres, the 0.0000010000 in the log.
  const double v = std::pow(kSide / 1000.0, 3);  // m^3
  ASSERT_NEAR(volume(), v, 1e-12);

  // Positive volume: kept as it is.
  psk_clear_calls();
  std::string dump = psk_dump();
  EXPECT_EQ(analyse({{13801, body(), {0, 0, 0}}}), 10);
  EXPECT_EQ(log.str(), "Body is inside out - tag " + str(body()) +
                           "\nvolume 0.0000010000\nVolume ok - error ignored\n");
  EXPECT_FALSE(called("NEGENT"));

  // Negative volume: the faces are reversed and the body is sound again.
  int bt = body(), ifail = 0;
  // Turns the sound cube inside out; the analysis must then find -1e-6 and reverse it back, which
  // the volume check after it confirms.
  NEGENT(&bt, &ifail);
  ASSERT_EQ(ifail, 0);
  ASSERT_NEAR(volume(), -v, 1e-12);
  std::string before = log.str();
  EXPECT_EQ(analyse({{13801, body(), {0, 0, 0}}}), 10);
  EXPECT_EQ(log.str().substr(before.size()), "Body is inside out - tag " + str(body()) +
                                                 "\nvolume -0.0000010000\nBody faces reversed\n");
  EXPECT_NEAR(volume(), v, 1e-12);

  // A reversal that fails gives the body up, as does a failing volume.
  NEGENT(&bt, &ifail);
  ASSERT_EQ(psk_fault("NEGENT", 1, 9003, 0, 0), 0);
  before = log.str();
  EXPECT_EQ(analyse({{13801, body(), {0, 0, 0}}}), 0);
  EXPECT_EQ(log.str().substr(before.size()),
            "Body is inside out - tag " + str(body()) +
                "\nvolume -0.0000010000\nBody face reversal failed 9003\n");
  // With no volume there is nothing to judge the fault by, so the body is given up without a
  // reversal. The log gives the failure code in place of a volume.
  ASSERT_EQ(psk_fault("MASSPR", 1, 505, 0, 0), 0);
  before = log.str();
  EXPECT_EQ(analyse({{13801, body(), {0, 0, 0}}}), 0);
  EXPECT_EQ(log.str().substr(before.size()),
            "Body is inside out - tag " + str(body()) + "\nMass property calc failure 505\n");
}

TEST_F(check_faults, an_inside_out_fault_among_others_is_only_reported) {
  build_body();
  psk_clear_calls();
  // The volume decides only when the inside-out fault stands alone. Next to another fault neither
  // MASSPR nor NEGENT is called, and the face - face fault does not bring a downgrade either.
  EXPECT_EQ(analyse({{13801, body(), {0, 0, 0}}, {13816, fx_tag_list({face_tag(0), face_tag(1)}),
                                                   {0, 0, 0}}}),
            0);
  EXPECT_FALSE(called("MASSPR"));
  EXPECT_FALSE(called("NEGENT"));
  EXPECT_TRUE(log.has("Body is inside out - tag " + str(body()) + "\n"
                      "Error - face - face inconsistency\n"));
  EXPECT_FALSE(log.has("downgraded"));
}

TEST_F(check_faults, face_faults_name_the_face_and_its_surface) {
  build_body();
  const int k = 4;
  const std::string fs = " face " + str(k);
  const std::string ids = str(face_id(k)), surf = str(face(k)->surfid);
  const struct {
    int state;
    std::string want;
  } cases[] = {
      {13804, "Error - face self intersects\n in region of X 5.000000000 Y 2.500000000 Z "
              "10.000000000\n   face gco id " + ids + " surface id " + surf + "\n"},
      {13805, "Error - geometry self intersects\n in region of X 5.000000000 Y 2.500000000 Z "
              "10.000000000\n   face gco id " + ids + " surface id " + surf + "\n"},
      {13806, "Error - degenerate geometry\n in region of X 5.000000000 Y 2.500000000 Z "
              "10.000000000\n   face gco id " + ids + " surface id " + surf + "\n"},
      {13825, "Missing vertex at surface singularity -" + fs + " gco id " + ids +
                  " surface id " + surf +
                  "\n in region of X 5.000000000 Y 2.500000000 Z 10.000000000\n"},
      {13822, ""},  // fine vertices: only the face line and a line per use (below)
  };
  // The position (0.005, 0.0025, 0.01) in metres appears as 5, 2.5 and 10 mm. State 13825 prints
  // the face first and the region after it, the reverse of the three states before it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    const std::string before = log.str();
    EXPECT_EQ(analyse({{c.state, face_tag(k), {0.005, 0.0025, 0.01}}}), 0);
    const std::string out = log.str().substr(before.size());
    // An empty want stands for state 13822, where only the opening line is compared because the
    // lines for the face's vertices follow it.
    if (!c.want.empty()) EXPECT_EQ(out, c.want);
    else EXPECT_EQ(out.rfind("Vertex not on surface -" + fs + " id " + ids + " surface " + surf +
                             "\n", 0), 0u) << out;
  }
  // Loops: the face line, then the face and surface dumps.
  const std::string before = log.str();
  EXPECT_EQ(analyse({{13826, face_tag(k), {0, 0, 0}}}), 0);
  const std::string out = log.str().substr(before.size());
  EXPECT_EQ(out.rfind("Loops inconsistent for" + fs + " id " + ids + " surface " + surf + "\n",
                      0),
            0u);
  // The opening line alone is well short of 100 characters, so this shows that the dumps follow
  // without fixing their text.
  EXPECT_GT(out.size(), 100u);
}

TEST_F(check_faults, other_states_and_kernel_type_codes) {
  build_body();
  int types[20], ntypes = 0, ifail = 0, tag = face_tag(2);
  const int max_types = 20;
  // The expected type codes are asked from the kernel rather than written out, so the test holds
  // whatever codes it gives for a face.
  ENENTY(&tag, &max_types, types, &ntypes, &ifail);
  ASSERT_EQ(ifail, 0);
  std::string codes;
  for (int i = 0; i < ntypes; ++i) codes += str(types[i]) + "   ";
  // A state without a text of its own is logged by number, with the tag if there is one; entity 0
  // leaves the tag out. Each of these faults gives the body up.
  EXPECT_EQ(analyse({{13808, tag, {0, 0, 0}}, {13899, edge_tag(1), {0, 0, 0}},
                     {13850, 0, {0, 0, 0}}}),
            0);
  EXPECT_EQ(log.str(), "Error - Invalid Geometry Tag " + str(tag) +
                           " Found - Type codes are:-\n" + codes + "\nCHCKEN error 13899 tag " +
                           str(edge_tag(1)) + "\nCHCKEN error 13850 \n");
}

TEST_F(check_faults, fault_lists_that_cannot_be_read_give_the_body_up) {
  build_body();
  // The lists hold one fault each, so a count of 1 fits them and 2 runs past the end.
  const int states = fx_int_list({13816}), entities = fx_tag_list({fx_tag_list({1, 2})});
  const int positions = fx_tag_list({fx_real_list({0, 0, 0})});
  // A count beyond the lists' length, and a list that is not one.
  EXPECT_EQ(analyse_lists(states, entities, positions, 2), 0);
  EXPECT_EQ(analyse_lists(states, body(), positions, 1), 0);
  EXPECT_EQ(analyse_lists(states, entities, positions, -1), 0);
  // The first fault could be read even when the count is 2, yet nothing of it is logged:
  // unreadable lists are refused before any fault is reported.
  EXPECT_FALSE(log.has("face - face"));
  EXPECT_TRUE(log.has("reading the body check fault lists\n"));
}

TEST_F(check_faults, touching_vertices_give_the_gco_tolerances) {
  build_body();
  const gco::edge* e = edge(3);
  ASSERT_EQ(attach_double_attr(b, e->vertid[0], 5002, "VERTEX_TOL", 0.002), 0);
  const gco::vertex* v0 = gco_record_of<gco::vertex>(b, e->vertid[0], GCO_VERTEX);
  // Taken from the start vertex's own edge list, because the log gives the tolerances of the edges
  // that meet at a vertex as well as that of the vertex.
  const int other_edge = v0->edgelist[0];
  ASSERT_EQ(attach_double_attr(b, other_edge, 5001, "EDGE_TOL", 0.003), 0);
  EXPECT_EQ(analyse({{13821, edge_tag(3), {0, 0, 0}}}), 0);
  EXPECT_TRUE(log.has("Vertices touch - edge tag " + str(edge_tag(3)) + "\n  gco edge id " +
                      str(edge_ids[3]) + " : gco curve id " + str(e->curvid) + "  vertex ids " +
                      str(e->vertid[0]) + " " + str(e->vertid[1]) + "\n"))
      << log.str();
  EXPECT_TRUE(log.has("Vertex tag " + str(vertex_tag_of(e->vertid[0])) + " coords "));
  EXPECT_TRUE(log.has("   vertex " + str(e->vertid[0]) + " error attribute 0.002000\n"
                      "   vertex " + str(e->vertid[0]) + " edge " + str(other_edge) +
                      " error attribute 0.003000\n"));
  // The other end has no VERTEX_TOL, so no line may appear for it.
  EXPECT_FALSE(log.has("   vertex " + str(e->vertid[1]) + " error attribute"));
  EXPECT_FALSE(log.has("Fin "));  // fins only for a vertex off its curve
}

TEST_F(check_faults, the_fault_face_dump_only_with_its_variable) {
  build_body();
  // Debug level alone must not bring the dump; the first analysis shows that, and the second adds
  // the variable.
  progress_log.debug = 1;
  const gco::face* f = face(1);
  const int edge_id = f->edgeptr[0];
  ASSERT_EQ(attach_double_attr(b, edge_id, 5001, "EDGE_TOL", 0.004), 0);
  EXPECT_EQ(analyse({{13804, face_tag(1), {0.001, 0.002, 0.003}}}), 0);
  EXPECT_FALSE(log.has("Debug face info"));

  // Set inside the test and removed in TearDown, which runs even when an assertion fails here.
  setenv("DEBUG_PRINT_FACE", "1", 1);
  const std::string before = log.str();
  EXPECT_EQ(analyse({{13804, face_tag(1), {0.001, 0.002, 0.003}}}), 0);
  const std::string out = log.str().substr(before.size());
  EXPECT_TRUE(log.has("Debug face info for face " + str(face_id(1)) +
                      "\n in region of X 1.000000000 Y 2.000000000 Z 3.000000000\n"))
      << out;
  // The EDGE_TOL of 0.004 mm is shown as the offset, while the tolerance line gives 0.000010 mm,
  // since no kernel tolerance was set on the edge.
  EXPECT_TRUE(log.has("   Edge " + str(edge_id) + " offset attribute 0.004000\n"));
  EXPECT_TRUE(log.has(" defined tolerance 0.000010\n"));
  EXPECT_TRUE(log.has("   Offset of error point to edge "));
  EXPECT_TRUE(log.has("      Vertex tag "));
}

}  // namespace
