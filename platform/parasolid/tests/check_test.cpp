// The body check and what answers it: tolerances (SETLEN, OUTLEN), mending, reversal,
// merging, the repair routines' answers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"
#include "platform/parasolid/tokens.h"
#include "platform/parasolid/topo/topo.h"

namespace {

// Every test runs between its own session start and stop, which is why the tests never delete the
// bodies they build. The assertion in SetUp is fatal, so gtest skips the test body when the
// session does not start.
struct check : ::testing::Test {
  void SetUp() override { ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0); }
  void TearDown() override { psk_stop_session(); }
};

// One finding of the check: its state code, the tag of the entity it is reported on, and a
// position that chcken fills with three coordinates.
struct fault {
  int state, entity;
  std::vector<double> where;
};

// CHCKEN with no options; the lists it made are deleted.
std::vector<fault> chcken(int entity, int* ifail = nullptr) {
  // The outputs start at -1 so that a 0 read back proves the call wrote it. On an error or a zero
  // count, the state and position lists must come back as tag 0, which the early return relies on
  // because it deletes nothing.
  int zero = 0, count = -1, sl = -1, el = -1, pl = -1, err = -1;
  CHCKEN(&entity, &zero, &zero, &count, &sl, &el, &pl, &err);
  if (ifail) *ifail = err;
  std::vector<fault> out;
  if (err || count == 0) {
    EXPECT_EQ(sl, 0);
    EXPECT_EQ(pl, 0);
    return out;
  }
  // The three lists run in parallel: item i of each belongs to finding i. The items of the
  // position list are themselves tags of lists.
  std::vector<int> s = fx_list_items(sl), e = fx_list_items(el), p = fx_list_items(pl);
  EXPECT_EQ(static_cast<int>(s.size()), count);
  for (size_t i = 0; i < s.size(); ++i) {
    int one = 1, three = 3;
    std::vector<double> w(3);
    // Reads three reals starting at position 1 of this finding's own position list. That inner
    // list is an entity in its own right, so it is deleted here, apart from the outer lists
    // deleted after the loop.
    GTRLLI(&p[i], &one, &three, w.data(), &err);
    EXPECT_EQ(err, 0);
    out.push_back({s[i], e[i], w});
    DELENT(&p[i], &err);
  }
  for (int l : {sl, el, pl}) DELENT(&l, &err);
  return out;
}

// Reduces findings to a set of (state, entity) pairs, so comparisons ignore order and position,
// and several findings of one state on one entity count once. Tests that care about the number of
// findings look at the vector's size instead.
std::set<std::pair<int, int>> states_on(const std::vector<fault>& f) {
  std::set<std::pair<int, int>> s;
  for (const fault& x : f) s.insert({x.state, x.entity});
  return s;
}

// Asks for the entities of one class connected to the given one. It works upwards as well as
// downwards: the tests use it from a body to its vertices and from a vertex to its edges and
// faces.
std::vector<int> components(int entity, int cls) {
  int list = 0, count = 0, err = 0;
  IDCOEN(&entity, &cls, &list, &count, &err);
  std::vector<int> items = fx_list_items(list);
  DELENT(&list, &err);
  return items;
}

// Looks a vertex up by position, to within 1e-12, and returns 0 if none is there. A test that
// moves a vertex must therefore fetch its tag first, since the old position no longer finds it.
int vertex_at(int body, const std::array<double, 3>& p) {
  for (int v : components(body, PSK_CLASS_VERTEX)) {
    int point = 0, err = 0;
    double q[3];
    IDPOFV(&v, &point, &err);
    OUTPOI(&point, q, &err);
    if (std::hypot(q[0] - p[0], q[1] - p[1], q[2] - p[2]) < 1e-12) return v;
  }
  return 0;
}

// Moves a vertex's point as a writer attaching without checks would.
void move_vertex(int v, const std::array<double, 3>& p) {
  // Session parameter 12 is set to 1 around the swap and back to 0 afterwards, so later
  // attachments in the same test run under the usual setting. The function returns void because
  // gtest's ASSERT macros need that.
  int p12 = PSK_PARAM_NO_CHECK, one = 1, zero = 0, err = 0, point = 0;
  double r = 0;
  SEINTP(&p12, &one, &r, &err);
  // The old point has to come off before the new one is attached in its place.
  DETGEO(&v, &err);
  ASSERT_EQ(err, 0);
  CRCAPO(&p[0], &p[1], &p[2], &point, &err);
  ATTGEO(&v, &point, &one, &err);
  ASSERT_EQ(err, 0);
  SEINTP(&p12, &zero, &r, &err);
}

// Edges and faces at a vertex.
std::set<int> around(int v, int cls) {
  // Returned as a set so that callers can intersect two vertices' edges to find the one that joins
  // them.
  std::vector<int> c = components(v, cls);
  return {c.begin(), c.end()};
}

TEST_F(check, valid_bodies_check_silently) {
  struct { const char* what; fx_body b; } bodies[] = {
      {"cube", fx_unit_cube()},
      {"box", fx_box({-2, 1, 0.5}, {3, 1.25, 7})},
      {"cylinder", fx_cylinder(0.3, 2)},
      {"cone", fx_cone(0.5, 1)},
      {"sphere", fx_sphere(2)},
      {"torus", fx_torus(3, 1)},
      {"sheet", fx_square_sheet(2)},
      {"wire", fx_line_wire({0, 0, 0}, {1, 2, 3})},
  };
  for (auto& b : bodies) {
    EXPECT_EQ(b.b.ifail, 0) << b.what;
    int err = -1;
    std::vector<fault> f = chcken(b.b.body, &err);
    EXPECT_TRUE(f.empty()) << b.what << " " << (f.empty() ? 0 : f[0].state);
    EXPECT_EQ(err, 0) << b.what;
  }
  // Only bodies and their faces, edges and vertices are checked; options are refused.
  int list = fx_int_list({1}), zero = 0, one = 1, count, s, e, p, err = 0;
  // Passing through the helper also checks that a refused call hands back zero for its state and
  // position lists, not only the error code.
  chcken(list, &err);
  EXPECT_EQ(err, PSK_ERR_WRONG_CLASS);
  // Called directly because the helper always passes an option count of zero; here the count is
  // one, and the option value is refused.
  CHCKEN(&bodies[0].b.body, &one, &zero, &count, &s, &e, &p, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_TOKEN);
}

TEST_F(check, a_moved_vertex_is_off_its_edges_and_faces_until_its_tolerance_covers_it) {
  fx_body cube = fx_unit_cube();
  ASSERT_EQ(cube.ifail, 0);
  int v = vertex_at(cube.body, {1, 1, 1});
  ASSERT_NE(v, 0);
  // Moved 1e-4 m along the diagonal: 1e-4 / sqrt(3) off each face plane, 1e-4 sqrt(2/3)
  // off each edge line.
  const double d = 1e-4, off_face = d / std::sqrt(3.0), off_edge = d * std::sqrt(2.0 / 3.0);
  // In numbers, off_face is about 5.77e-5 and off_edge about 8.16e-5. Adding off_face to each
  // coordinate gives a total move of 1e-4, since sqrt(3) times 5.77e-5 is 1e-4.
  move_vertex(v, {1 + off_face, 1 + off_face, 1 + off_face});
  std::vector<fault> faults = chcken(cube.body);
  // A cube corner has three edges and three faces, hence the six pairs. The vertex faults are
  // reported on the edge or face that is missed, not on the vertex.
  std::set<std::pair<int, int>> want;
  for (int e : around(v, PSK_CLASS_EDGE)) want.insert({PSK_CHECK_VERTEX_NOT_ON_CURVE, e});
  for (int f : around(v, PSK_CLASS_FACE)) want.insert({PSK_CHECK_VERTEX_NOT_ON_SURFACE, f});
  ASSERT_EQ(want.size(), 6u);
  EXPECT_EQ(states_on(faults), want);
  for (const fault& f : faults)
    EXPECT_NEAR(f.where[0], 1 + off_face, 1e-15);  // the vertex's position
  // One face checked alone answers for itself only.
  int face = *around(v, PSK_CLASS_FACE).begin();
  EXPECT_EQ(states_on(chcken(face)),
            (std::set<std::pair<int, int>>{{PSK_CHECK_VERTEX_NOT_ON_SURFACE, face}}));

  // The mark is set after the move but before any tolerance is given, so rolling back to it
  // restores the faulty body for the mending step below.
  int err = -1;
  ROLSMK(&err);
  ASSERT_EQ(err, 0);
  std::string at_mark = psk_dump();
  // Between the two distances only the edges still miss.
  double tol = (off_face + off_edge) / 2;
  int list = 0;
  SETLEN(&v, &tol, &list, &err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(fx_list_items(list), std::vector<int>{v});
  double back = 0;
  OUTLEN(&v, &back, &err);
  // Compared exactly: the tolerance must be read back as the very number that was set.
  EXPECT_EQ(back, tol);
  std::set<std::pair<int, int>> edges_only;
  for (int e : around(v, PSK_CLASS_EDGE)) edges_only.insert({PSK_CHECK_VERTEX_NOT_ON_CURVE, e});
  EXPECT_EQ(states_on(chcken(cube.body)), edges_only);
  // Just 0.1 percent above the larger gap, which shows that the check compares against the real
  // distance and needs no wide margin.
  tol = off_edge * 1.001;
  SETLEN(&v, &tol, &list, &err);
  ASSERT_EQ(err, 0);
  EXPECT_TRUE(chcken(cube.body).empty());

  // Without this rollback the raised tolerance would already cover the gap and MENDEN would have
  // nothing to do. Both the dump and the six findings must be as they were at the mark.
  ROLBLM(&err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(psk_dump(), at_mark);
  EXPECT_EQ(states_on(chcken(cube.body)), want);

  // MENDEN covers the same faults by raising the vertex's tolerance just past the gap.
  int zero = 0, ret = 0;
  MENDEN(&cube.body, &zero, &zero, &ret, &err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(ret, PSK_MEND_DONE);
  OUTLEN(&v, &back, &err);
  // The bounds pin the mended tolerance between the edge gap and 2 percent above it, so a generous
  // fixed value would fail the test.
  EXPECT_GT(back, off_edge);
  EXPECT_LT(back, off_edge * 1.02);
  EXPECT_TRUE(chcken(cube.body).empty());
}

TEST_F(check, tolerances_are_for_edges_and_vertices_above_the_session_precision) {
  fx_body cube = fx_unit_cube();
  int v = vertex_at(cube.body, {0, 0, 0}), list = -1, err = 0;
  double back = 0;
  OUTLEN(&v, &back, &err);
  EXPECT_EQ(back, PSK_SESSION_PRECISION);
  std::string before = psk_dump();
  // NaN is in the list because every ordered comparison with it is false, so a test written only
  // as "too small" would let it through. The list tag must be reset to 0 on each refusal.
  for (double bad : {0.0, -1e-3, 5e-9, std::nan("")}) {
    SETLEN(&v, &bad, &list, &err);
    EXPECT_EQ(err, PSK_ERR_BAD_TOLERANCE) << bad;
    EXPECT_EQ(list, 0);
  }
  double t = 1e-3;
  SETLEN(&cube.faces[0], &t, &list, &err);
  EXPECT_EQ(err, PSK_ERR_WRONG_CLASS);
  OUTLEN(&cube.body, &back, &err);
  EXPECT_EQ(err, PSK_ERR_WRONG_CLASS);
  // The dump is the same as before the refused calls, so none of them changed the model part way.
  EXPECT_EQ(psk_dump(), before);
}

TEST_F(check, faults_of_geometry_vertices_and_loops) {
  fx_body cube = fx_unit_cube();
  int err = 0;
  // Two vertices whose tolerances overlap touch along their edge.
  int a = vertex_at(cube.body, {0, 0, 0}), b = vertex_at(cube.body, {1, 0, 0}), list = 0;
  // The vertices are 1 apart and 0.6 + 0.6 = 1.2 exceeds that. Their other neighbours are also 1
  // away but keep the small default tolerance, so just the one edge is reported.
  double big = 0.6;
  SETLEN(&a, &big, &list, &err);
  SETLEN(&b, &big, &list, &err);
  std::set<int> ea = around(a, PSK_CLASS_EDGE), eb = around(b, PSK_CLASS_EDGE);
  // Two corners of the cube have at most one edge in common, so the intersection of their edge
  // sets identifies it.
  int shared = 0;
  for (int e : ea)
    if (eb.count(e)) shared = e;
  EXPECT_EQ(states_on(chcken(cube.body)),
            (std::set<std::pair<int, int>>{{PSK_CHECK_VERTICES_TOUCH, shared}}));

  // A face turned over on its own runs its edges the same way as its neighbours; the whole
  // body turned over is inside out, and turning it back restores it exactly.
  fx_body c2 = fx_unit_cube();
  // Taken before any reversal, and used twice: reversing the face twice and reversing the body
  // twice must each bring back this same dump. The second comparison also leaves the body sound
  // for the deleted surface step.
  std::string before = psk_dump();
  NEGENT(&c2.faces[0], &err);
  ASSERT_EQ(err, 0);
  std::vector<fault> f = chcken(c2.body);
  ASSERT_FALSE(f.empty());
  // Only the state is compared here; which entities carry the loop faults is left open.
  for (const fault& x : f) EXPECT_EQ(x.state, PSK_CHECK_BAD_LOOPS);
  NEGENT(&c2.faces[0], &err);
  EXPECT_EQ(psk_dump(), before);
  NEGENT(&c2.body, &err);
  EXPECT_EQ(states_on(chcken(c2.body)),
            (std::set<std::pair<int, int>>{{PSK_CHECK_INSIDE_OUT, c2.body}}));
  NEGENT(&c2.body, &err);
  EXPECT_EQ(psk_dump(), before);

  // A surface deleted under its face leaves an invalid geometry tag.
  int surf = 0, sense = 0;
  // The surface is deleted while still attached, and the call must succeed. The body was restored
  // just above, so the one expected finding comes from this deletion alone.
  IDSOFF(&c2.faces[2], &surf, &sense, &err);
  DELENT(&surf, &err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(states_on(chcken(c2.body)),
            (std::set<std::pair<int, int>>{{PSK_CHECK_INVALID_GEOM, c2.faces[2]}}));
}

TEST_F(check, an_edge_curve_off_its_faces_needs_the_edge_tolerance) {
  fx_body cube = fx_unit_cube();
  int a = vertex_at(cube.body, {0, 0, 0}), b = vertex_at(cube.body, {1, 0, 0});
  std::set<int> ea = around(a, PSK_CLASS_EDGE), eb = around(b, PSK_CLASS_EDGE);
  int edge = 0;
  for (int e : ea)
    if (eb.count(e)) edge = e;
  // The x edge on y = z = 0 gets a parallel line 1e-4 away from it, a = 1e-4 / sqrt(2) off
  // both its face planes.
  const double off = 1e-4 / std::sqrt(2.0);
  int p12 = PSK_PARAM_NO_CHECK, one = 1, zero = 0, err = 0, line = 0;
  double r = 0, p[3] = {0, -off, -off}, dir[3] = {1, 0, 0};
  SEINTP(&p12, &one, &r, &err);
  DETGEO(&edge, &err);
  CRLICU(p, dir, &line, &err);
  ATTGEO(&edge, &line, &one, &err);
  ASSERT_EQ(err, 0);
  SEINTP(&p12, &zero, &r, &err);
  // Both ends of the edge miss the new line, but the set holds the pair once. The two faces beside
  // the edge add one pair each, reported on the face.
  std::set<std::pair<int, int>> want = {{PSK_CHECK_VERTEX_NOT_ON_CURVE, edge}};
  for (int f : components(edge, PSK_CLASS_FACE)) want.insert({PSK_CHECK_EDGE_NOT_ON_SURFACE, f});
  std::vector<fault> faults = chcken(cube.body);
  std::set<std::pair<int, int>> got = states_on(faults);
  EXPECT_EQ(got, want);
  for (const fault& f : faults) {
    if (f.state == PSK_CHECK_EDGE_NOT_ON_SURFACE) {
      // The reported position lies on the displaced curve, at z = -off, and not on the face plane
      // at z = 0.
      EXPECT_NEAR(f.where[2], -off, 1e-15);
    }
  }
  double t = 1.5e-4;
  int list = 0;
  // 1.5e-4 exceeds the full 1e-4 offset. Given to the edge alone, it clears the vertex faults as
  // well as the face faults; the vertices keep their own tolerances.
  SETLEN(&edge, &t, &list, &err);
  EXPECT_TRUE(chcken(cube.body).empty());
}

TEST_F(check, an_edge_through_a_pole_needs_a_vertex_there) {
  // A sheet: the half of a sphere of radius 2 bounded by the great circle through its poles
  // in the plane y = 0, one ring edge on a vertex at (2, 0, 0); the other side rubber.
  fx_topology t;
  // Each entry gives a class, an id and the ids below it. Loop 6 uses edge 7 with a minus sign, so
  // the two faces run the shared edge in opposite directions, and the edge names a single vertex
  // because it closes on itself.
  t.add(PSK_CLASS_BODY, 1, {2});
  t.add(PSK_CLASS_SHELL, 2, {3, 4});
  t.add(PSK_CLASS_FACE, 3, {5});
  t.add(PSK_CLASS_FACE, 4, {6});
  t.add(PSK_CLASS_LOOP, 5, {7});
  t.add(PSK_CLASS_LOOP, 6, {-7});
  t.add(PSK_CLASS_EDGE, 7, {8});
  t.add(PSK_CLASS_VERTEX, 8);
  fx_crtoby_result r = fx_crtoby(t, PSK_CRTOBY_CLOSED_BY_EXTRA_FACES);
  ASSERT_EQ(r.state, PSK_CRTOBY_OK);
  // Turns an id of the topology table into the tag created for it: t.at gives the entry's
  // position, and the returned tags are in that same order.
  auto tag = [&](int id) { return r.tags[static_cast<size_t>(t.at(id))]; };
  int err = 0, sphere = 0, circle = 0, point = 0, one = 1, face = tag(3);
  // A circle about the y axis with the sphere's radius passes through (0, 0, 2) and (0, 0, -2).
  // Its only vertex is at (2, 0, 0), so neither pole has one.
  double centre[3] = {0, 0, 0}, normal[3] = {0, 1, 0}, radius = 2, x = 2, z = 0;
  CRSPSU(centre, &radius, &sphere, &err);
  CRCICU(centre, normal, &radius, &circle, &err);
  CRCAPO(&x, &z, &z, &point, &err);
  int edge = tag(7), vertex = tag(8);
  // Only face 3 receives a surface. Face 4 stays without geometry, and the check must not report
  // that.
  ATTGEO(&face, &sphere, &one, &err);
  ATTGEO(&edge, &circle, &one, &err);
  ATTGEO(&vertex, &point, &one, &err);
  ASSERT_EQ(err, 0);
  std::vector<fault> f = chcken(tag(1));
  // The circle meets two poles, yet exactly one finding is expected on the face. The absolute
  // value taken of z below accepts either pole.
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].state, PSK_CHECK_NO_VERTEX_AT_SINGULARITY);
  EXPECT_EQ(f[0].entity, face);
  EXPECT_NEAR(std::fabs(f[0].where[2]), 2, 1e-12);  // at a pole
}

TEST_F(check, injected_states_are_faults_on_the_entity_checked) {
  fx_body cube = fx_unit_cube();
  // The armed answer serves one call: the first check of this sound cube reports the injected
  // state, and the next one is empty again.
  ASSERT_EQ(psk_fault("CHCKEN", 1, 0, PSK_CHECK_INSIDE_OUT, 0), 0);
  std::vector<fault> f = chcken(cube.body);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].state, PSK_CHECK_INSIDE_OUT);
  EXPECT_EQ(f[0].entity, cube.body);
  EXPECT_TRUE(chcken(cube.body).empty());
  ASSERT_EQ(psk_fault("MENDEN", 1, 0, PSK_MEND_FAULTS_REMAIN, 0), 0);
  int zero = 0, ret = 0, err = -1;
  MENDEN(&cube.body, &zero, &zero, &ret, &err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(ret, PSK_MEND_FAULTS_REMAIN);
  // The call log must mark the answer as injected, so that a forced state can be told from one
  // that MENDEN reached itself.
  EXPECT_NE(psk_call_log_text().find("MENDEN body " + std::to_string(cube.body) +
                                     " options 0 -> 0 state 15502 injected"),
            std::string::npos);
}

// The options record of the JT writers' body check.
PK_BODY_check_options body_check_options(int max_faults) {
  PK_BODY_check_options o;
  o.max_faults = max_faults;
  // Callers take this record and alter single entries, so it must be acceptable as it stands. The
  // test below varies the first, second, thirteenth and last settings.
  const int normal[14] = {18284, 18291, 25942, 18303, 18311, 18321, 18331,
                          18341, 18351, 18361, 23651, 23661, 24720, 25230};
  std::copy(normal, normal + 14, o.settings);
  return o;
}

std::vector<PK_check_fault_t> body_check(int body, const PK_BODY_check_options& o, int* code) {
  // The count starts at -1 and the pointer at null, so an error return that writes neither still
  // gives an empty result. The findings are copied out before the array is freed, and a count of
  // zero or less must come with a null array.
  int n = -1;
  PK_check_fault_t* faults = nullptr;
  *code = PK_BODY_check(body, &o, &n, &faults);
  std::vector<PK_check_fault_t> out(faults, faults + (n > 0 ? n : 0));
  if (n <= 0) {
    EXPECT_EQ(faults, nullptr);
  }
  if (faults) {
    EXPECT_EQ(PK_MEMORY_free(faults), 0);
  }
  return out;
}

TEST_F(check, body_check_answers_the_findings_up_to_its_maximum_and_refuses_other_settings) {
  fx_body cube = fx_unit_cube();
  ASSERT_EQ(cube.ifail, 0);
  int code = -1;
  EXPECT_TRUE(body_check(cube.body, body_check_options(10), &code).empty());
  EXPECT_EQ(code, 0);
  // The extended first and thirteenth settings are taken; anything else is refused.
  PK_BODY_check_options plus = body_check_options(200);
  plus.settings[0] = 18283;
  plus.settings[12] = 24721;
  body_check(cube.body, plus, &code);
  EXPECT_EQ(code, 0);
  // Each row departs from an accepted record in one respect. Rows about the version or the maximum
  // write 18284 back to index 0, its normal value, so the setting itself cannot cause the refusal.
  struct bad { const char* what; int version, max, index, value; };
  const bad refused[] = {{"version 4", 4, 10, 0, 18284},     {"no maximum", 5, 0, 0, 18284},
                         {"first unset", 5, 10, 0, 0},       {"first unknown", 5, 10, 0, 18285},
                         {"second the first's", 5, 10, 1, 18284}, {"thirteenth unknown", 5, 10, 12, 24722},
                         {"last unknown", 5, 10, 13, 25231}};
  for (const bad& b : refused) {
    PK_BODY_check_options o = body_check_options(b.max);
    o.version = b.version;
    o.settings[b.index] = b.value;
    body_check(cube.body, o, &code);
    EXPECT_EQ(code, PSK_ERR_BAD_TOKEN) << b.what;
  }
  int list = fx_int_list({1});
  body_check(list, body_check_options(10), &code);
  EXPECT_EQ(code, PSK_ERR_WRONG_CLASS);

  // A moved vertex: CHCKEN's six findings, in its order, as faults of one entity each.
  const int v = vertex_at(cube.body, {1, 1, 1});
  ASSERT_NE(v, 0);
  move_vertex(v, {1.0001, 1.0001, 1.0001});
  const std::vector<fault> want = chcken(cube.body);
  ASSERT_EQ(want.size(), 6u);
  std::vector<PK_check_fault_t> got = body_check(cube.body, body_check_options(10), &code);
  EXPECT_EQ(code, 0);
  ASSERT_EQ(got.size(), want.size());
  // Both checks must agree finding by finding, including the order and the exact coordinates. The
  // second entity stays 0 because each of these findings concerns one entity.
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].state, want[i].state);
    EXPECT_EQ(got[i].entity_1, want[i].entity);
    EXPECT_EQ(got[i].entity_2, 0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(got[i].point[k], want[i].where[k]);
  }
  // With a maximum of 2 the answer is the first two of the six findings, not an error.
  got = body_check(cube.body, body_check_options(2), &code);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].entity_1, want[1].entity);

  // An armed state is one fault on the body; an armed error answers nothing.
  ASSERT_EQ(psk_fault("PK_BODY_check", 1, 0, 13999, 0), 0);
  // The state 13999 must come through unchanged, and it replaces the six real findings the moved
  // vertex would give.
  got = body_check(cube.body, body_check_options(10), &code);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].state, 13999);
  EXPECT_EQ(got[0].entity_1, cube.body);
  ASSERT_EQ(psk_fault("PK_BODY_check", 1, 901, 0, 0), 0);
  EXPECT_TRUE(body_check(cube.body, body_check_options(10), &code).empty());
  EXPECT_EQ(code, 901);
  EXPECT_EQ(psk_session_report().find("PK_BODY_check"), std::string::npos);
}

// The unit cube with its top face split along the diagonal from (0,0,1) to (1,1,1) into two
// faces on one plane, and its edge from (0,0,0) to (1,0,0) split at the middle into two
// edges on one line.
fx_body split_cube() {
  fx_brep b = fx_unit_cube_brep();
  std::map<int, std::array<double, 3>> at;
  for (int v = 11; v <= 18; ++v) at[v] = fx_unit_cube_vertex(v);
  at[19] = {0.5, 0, 0};
  // Edge 21 now ends at the new middle vertex 19, and edge 33 carries on from there to vertex 12.
  // Edge 34 is the diagonal of the top, from vertex 15 to vertex 18.
  for (fx_edge& e : b.edges)
    if (e.id == 21) e.v1 = 19;
  b.edges.push_back({33, 19, 12});
  b.edges.push_back({34, 15, 18});
  // Gives the vertex where a use of an edge begins: the edge's first vertex when run forwards, its
  // second when run backwards, and 0 for an unknown edge.
  auto start = [&](const fx_use& u) {
    for (const fx_edge& e : b.edges)
      if (e.id == u.edge) return u.dir > 0 ? e.v0 : e.v1;
    return 0;
  };
  fx_face second;
  for (fx_face& f : b.faces) {
    std::vector<fx_use> uses;
    for (const fx_use& u : f.loops[0]) {
      // Each use of edge 21 becomes two uses that keep the loop connected: forwards it is 21 then
      // 33, backwards it is 33 reversed then 21 reversed.
      if (u.edge != 21) uses.push_back(u);
      else if (u.dir > 0) uses.insert(uses.end(), {{21, 1}, {33, 1}});
      else uses.insert(uses.end(), {{33, -1}, {21, -1}});
    }
    f.loops[0] = uses;
    if (f.id != 42) continue;
    // Top (direction +1): rotate to start at (0,0,1), cut at (1,1,1).
    while (start(uses[0]) != 15) std::rotate(uses.begin(), uses.begin() + 1, uses.end());
    size_t cut = 0;
    while (start(uses[cut]) != 18) ++cut;
    // The first part runs from vertex 15 to vertex 18 and is closed by the diagonal backwards; the
    // second runs from 18 round to 15 and is closed by the diagonal forwards. The diagonal is thus
    // used once in each direction, as a solid needs.
    std::vector<fx_use> one(uses.begin(), uses.begin() + static_cast<long>(cut));
    std::vector<fx_use> two(uses.begin() + static_cast<long>(cut), uses.end());
    one.push_back({34, -1});
    two.push_back({34, 1});
    f.loops[0] = one;
    second = f;
    second.id = 47;
    second.loops[0] = two;
  }
  // Added after the loop because growing the vector inside it could invalidate the loop's
  // iterators and the reference to the face.
  b.faces.push_back(second);
  b.shells[0].push_back(47);

  fx_numbered n = fx_number_brep(b);
  fx_body body;
  fx_crtoby_result r = fx_crtoby(n.topo, PSK_CRTOBY_SOLID);
  // Folds two kinds of failure into one number: the call's error code if there is one, otherwise
  // any state other than OK. The caller need only test for 0.
  body.ifail = r.ifail ? r.ifail : (r.state == PSK_CRTOBY_OK ? 0 : r.state);
  if (body.ifail) return body;
  body.tags = r.tags;
  body.body = r.tags[0];
  int err = 0, one = 1;
  // Keeps the first failure, so later successful calls, which set err back to 0, cannot hide it.
  auto keep = [&](int e) {
    if (!body.ifail) body.ifail = e;
  };
  std::map<int, int> planes;
  std::vector<int> face_order;
  for (const auto& s : b.shells) face_order.insert(face_order.end(), s.begin(), s.end());
  for (size_t i = 0; i < face_order.size(); ++i) {
    // Face 47 looks up the plane of face 42, so both halves of the top are attached to one and the
    // same surface.
    int id = face_order[i] == 47 ? 42 : face_order[i];
    if (!planes.count(id)) {
      std::array<double, 3> out = fx_unit_cube_outward(id), on = {0, 0, 0};
      // Picks a point on the plane from its outward normal: (0, 0, 1) gives (0, 0, 1) on the top,
      // while (-1, 0, 0) gives the origin, which lies on the side x = 0.
      for (int k = 0; k < 3; ++k) on[k] = out[k] > 0 ? 1 : 0;
      CRPLSU(on.data(), out.data(), &planes[id], &err);
      keep(err);
    }
    // The tags hold the body first, then the shells, then the faces in shell order. With one
    // shell, the first face is at index 2.
    int face = r.tags[static_cast<size_t>(1 + n.shells + static_cast<int>(i))];
    body.faces.push_back(face);
    ATTGEO(&face, &planes[id], &one, &err);
    keep(err);
  }
  int x_line = 0;
  double o[3] = {0, 0, 0}, x[3] = {1, 0, 0};
  CRLICU(o, x, &x_line, &err);
  for (int k = 0; k < n.edges; ++k) {
    // Edges 21 and 33 share the one line along x made above; every other edge gets its own line
    // through its two end points.
    int id = n.edge_ids[static_cast<size_t>(k)], curve = x_line;
    if (id != 21 && id != 33) {
      const fx_edge* e = nullptr;
      for (const fx_edge& c : b.edges)
        if (c.id == id) e = &c;
      std::array<double, 3> p = at[e->v0], q = at[e->v1];
      double d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
      CRLICU(p.data(), d, &curve, &err);
      keep(err);
    }
    int edge = r.tags[static_cast<size_t>(n.first_edge_position() + k)];
    ATTGEO(&edge, &curve, &one, &err);
    keep(err);
  }
  for (int k = 0; k < n.vertices; ++k) {
    std::array<double, 3> p = at[n.vertex_ids[static_cast<size_t>(k)]];
    // Vertices come after all the edges in the tag order, so the edge count is added to the first
    // edge's position.
    int point = 0, vertex = r.tags[static_cast<size_t>(n.first_edge_position() + n.edges + k)];
    CRCAPO(&p[0], &p[1], &p[2], &point, &err);
    ATTGEO(&vertex, &point, &one, &err);
    keep(err);
  }
  return body;
}

TEST_F(check, merging_joins_faces_on_one_plane_and_edges_on_one_line) {
  fx_body b = split_cube();
  ASSERT_EQ(b.ifail, 0);
  EXPECT_TRUE(chcken(b.body).empty());
  auto counts = [&] {
    return std::vector<size_t>{components(b.body, PSK_CLASS_FACE).size(),
                               components(b.body, PSK_CLASS_EDGE).size(),
                               components(b.body, PSK_CLASS_VERTEX).size()};
  };
  // The plain cube's 6 faces, 12 edges and 8 vertices, plus one face and the diagonal from the
  // split top, plus one edge and one vertex from the split edge. Merging must take the counts back
  // to the plain cube's.
  EXPECT_EQ(counts(), (std::vector<size_t>{7, 14, 9}));
  int err = -1;
  MERGEN(&b.body, &err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(counts(), (std::vector<size_t>{6, 12, 8}));
  EXPECT_EQ(psk_topology_problems(b.body), "");
  EXPECT_TRUE(chcken(b.body).empty());
  // The merged edge runs the whole line from (0,0,0) to (1,0,0).
  int v0 = vertex_at(b.body, {0, 0, 0}), v1 = vertex_at(b.body, {1, 0, 0});
  std::set<int> e0 = around(v0, PSK_CLASS_EDGE), e1 = around(v1, PSK_CLASS_EDGE);
  int shared = 0;
  for (int e : e0)
    if (e1.count(e)) shared = e;
  // Before merging, the two corners met only through the middle vertex, so a common edge proves
  // the two halves became one.
  EXPECT_NE(shared, 0);
  MERGEN(&b.body, &err);
  // A body with nothing to merge is answered with an error code, not with a silent 0, and is left
  // as it was.
  EXPECT_EQ(err, PSK_ERR_NOTHING_MERGED);
  fx_body cube = fx_unit_cube();
  std::string before = psk_dump();
  MERGEN(&cube.body, &err);
  EXPECT_EQ(err, PSK_ERR_NOTHING_MERGED);
  EXPECT_EQ(psk_dump(), before);
}

TEST_F(check, simplifying_swaps_flat_and_straight_and_circular_b_geometry_for_analytic) {
  fx_body cube = fx_unit_cube();
  ASSERT_EQ(cube.ifail, 0);
  int a = vertex_at(cube.body, {0, 0, 0}), b = vertex_at(cube.body, {1, 0, 0});
  std::set<int> ea = around(a, PSK_CLASS_EDGE), eb = around(b, PSK_CLASS_EDGE);
  int edge = 0;
  for (int e : ea)
    if (eb.count(e)) edge = e;
  // The x edge from (0,0,0) to (1,0,0) on a straight cubic B-curve, unevenly spaced.
  int three = 3, four = 4, two = 2, zero = 0, result = 0, err = 0, one = 1;
  // The poles lie on the x axis at 0, 0.2, 0.7 and 1, so the shape is straight although the
  // parameter does not advance evenly along it. Recognition has to go by shape.
  double pts[12] = {0, 0, 0, 0.2, 0, 0, 0.7, 0, 0, 1, 0, 0};
  double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  int bcurve = 0;
  CRBSPC(&three, &four, &four, pts, knots, &zero, &result, &bcurve, &err);
  ASSERT_EQ(err, 0);
  DETGEO(&edge, &err);
  ATTGEO(&edge, &bcurve, &one, &err);
  ASSERT_EQ(err, 0);
  // The bottom face (z = 0, facing -z) on a flat bilinear B-surface whose normal is +z.
  int bottom = 0;
  for (int f : cube.faces) {
    int surf = 0, sense = 0, type = 0, ss = 0;
    double p[3], d[3], v1, v2;
    IDSOFF(&f, &surf, &sense, &err);
    OUTSUR(&surf, &type, p, d, &v1, &v2, &ss, &err);
    // The absolute value of the normal's z lets the plane be found whichever way its surface
    // normal points.
    if (std::fabs(p[2]) < 1e-12 && std::fabs(std::fabs(d[2]) - 1) < 1e-12) bottom = f;
  }
  ASSERT_NE(bottom, 0);
  // The patch spans -0.5 to 1.5 in x and y, so the unit face lies well inside it.
  double net[12] = {-0.5, -0.5, 0, 1.5, -0.5, 0, -0.5, 1.5, 0, 1.5, 1.5, 0};
  double uk[4] = {0, 0, 1, 1};
  int bsurf = 0;
  CRBSPS(&three, &two, &two, &two, &two, net, uk, uk, &zero, &result, &bsurf, &err);
  ASSERT_EQ(err, 0);
  DETGEO(&bottom, &err);
  // Attached with sense 0 because the patch's normal is +z while the face looks along -z. After
  // simplifying, the test expects sense 0 and a +z normal again, so the face still looks outwards.
  ATTGEO(&bottom, &bsurf, &zero, &err);
  ASSERT_EQ(err, 0);
  ASSERT_TRUE(chcken(cube.body).empty());

  int opt = PSK_SIMPLIFY_GEOMETRY, count = -1;
  SIMPEN(&cube.body, &one, &opt, &count, &err);
  ASSERT_EQ(err, 0);
  // One curve and one surface were replaced; the cube's other geometry is already analytic and is
  // not counted. The repeated call below therefore counts 0.
  EXPECT_EQ(count, 2);
  int curve = 0, type = 0, surf = 0, sense = -1, ss = 0;
  double p[3], d1[3], d2[3], v1 = 0, v2 = 0;
  IDCOFE(&edge, &curve, &err);
  OUTCUR(&curve, &type, p, d1, d2, &v1, &v2, &err);
  EXPECT_EQ(type, PSK_CURVE_LINE);
  EXPECT_EQ(std::vector<double>(d1, d1 + 3), (std::vector<double>{1, 0, 0}));
  EXPECT_NEAR(std::hypot(p[1], p[2]), 0, 1e-15);
  IDSOFF(&bottom, &surf, &sense, &err);
  OUTSUR(&surf, &type, p, d1, &v1, &v2, &ss, &err);
  EXPECT_EQ(type, PSK_SURF_PLANE);
  EXPECT_EQ(sense, 0);
  EXPECT_NEAR(d1[2], 1, 1e-15);
  EXPECT_NEAR(p[2], 0, 1e-15);
  EXPECT_TRUE(chcken(cube.body).empty());
  SIMPEN(&cube.body, &one, &opt, &count, &err);
  EXPECT_EQ(count, 0);
  opt = 13682;
  SIMPEN(&cube.body, &one, &opt, &count, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_TOKEN);

  // A rational quarter circle of radius 2 about (1, 1, 0), counter-clockwise about +z.
  const double w = std::sqrt(0.5);
  // Each pole is x, y, z and a weight, with the coordinates not multiplied by the weight. The arc
  // runs from (3, 1) to (1, 3) with its corner at (3, 3), whose weight is the cosine of 45
  // degrees, which makes it an exact circle.
  double arc[12] = {3, 1, 0, 1, 3, 3, 0, w, 1, 3, 0, 1};
  double ak[6] = {0, 0, 0, 1, 1, 1};
  int bc = 0, wire = 0;
  // The dimension is four here, against three for the straight curve, because each pole carries a
  // weight.
  CRBSPC(&four, &three, &three, arc, ak, &zero, &result, &bc, &err);
  ASSERT_EQ(err, 0);
  CRBYGE(&bc, &zero, &zero, &zero, &wire, &err);
  ASSERT_EQ(err, 0);
  opt = PSK_SIMPLIFY_GEOMETRY;
  SIMPEN(&wire, &one, &opt, &count, &err);
  EXPECT_EQ(count, 1);
  int we = components(wire, PSK_CLASS_EDGE)[0];
  IDCOFE(&we, &curve, &err);
  OUTCUR(&curve, &type, p, d1, d2, &v1, &v2, &err);
  EXPECT_EQ(type, PSK_CURVE_CIRCLE);
  EXPECT_NEAR(std::hypot(p[0] - 1, p[1] - 1, p[2]), 0, 1e-12);
  EXPECT_NEAR(d1[2], 1, 1e-12);
  EXPECT_NEAR(v1, 2, 1e-12);
  EXPECT_TRUE(chcken(wire).empty());
}

TEST_F(check, repairs_find_nothing_on_sound_geometry_and_refuse_foreign_options) {
  fx_body cube = fx_unit_cube();
  int surf = 0, sense = 0, err = 0;
  IDSOFF(&cube.faces[0], &surf, &sense, &err);
  std::string before = psk_dump();
  PK_SURF_find_self_int_results found;
  PK_SURF_find_self_int_options fo;
  EXPECT_EQ(PK_SURF_find_self_int(surf, &fo, &found), 0);
  EXPECT_EQ(found.n, 0);
  PK_SURF_fix_self_int_options xo;
  xo.token = PSK_REPAIR_TOKEN_24020;
  xo.flag = 1;
  xo.token2 = PSK_REPAIR_TOKEN_24050;
  xo.tolerance = 1e-5;
  PK_SURF_fix_self_int_results fixed;
  EXPECT_EQ(PK_SURF_fix_self_int(surf, &found, &xo, &fixed), 0);
  EXPECT_EQ(fixed.n, 0);
  // Only the second token changes from the accepted record, so the refusal can come from nothing
  // else.
  xo.token2 = 24051;
  EXPECT_EQ(PK_SURF_fix_self_int(surf, &found, &xo, &fixed), PSK_ERR_BAD_TOKEN);
  EXPECT_EQ(PK_SURF_self_ints_f(&found), 0);
  PK_CURVE_find_degens_options dopt;
  // The tag of a surface is handed to a curve routine on purpose; it must be refused by class.
  EXPECT_EQ(PK_CURVE_find_degens(surf, &dopt, &found), PSK_ERR_WRONG_CLASS);

  // A self-intersection found by an armed fault is fixed in place: the curve comes back.
  int curve = 0;
  std::vector<int> edges = components(cube.body, PSK_CLASS_EDGE);
  IDCOFE(&edges[0], &curve, &err);
  // The armed state is what the search returns as its count, so the sound line reports two
  // self-intersections that the fixing call can then be given.
  ASSERT_EQ(psk_fault("PK_CURVE_find_self_int", 1, 0, 2, 0), 0);
  PK_CURVE_find_self_int_options co;
  EXPECT_EQ(PK_CURVE_find_self_int(curve, &co, &found), 0);
  EXPECT_EQ(found.n, 2);
  PK_CURVE_fix_self_int_options cx;
  cx.token = PSK_REPAIR_TOKEN_24020;
  cx.flag = 1;
  cx.tolerance = 1e-5;
  cx.token2 = PSK_REPAIR_TOKEN_25711;
  ASSERT_EQ(PK_CURVE_fix_self_int(curve, &found, &cx, &fixed), 0);
  ASSERT_EQ(fixed.n, 1);
  EXPECT_EQ(fixed.entities[0], curve);
  EXPECT_EQ(fixed.result, PSK_FIX_CURVE_RESULT_FIXED);
  // The fixed entities are a plain array freed directly, while the search results have a freeing
  // routine of their own. Both must be released for the unfreed count at the end to be 0.
  PK_MEMORY_free(fixed.entities);
  EXPECT_EQ(PK_CURVE_self_ints_f(&found), 0);

  PK_EDGE_repair_options eo;
  eo.flag = 1;
  eo.tolerance = 1e-5;
  eo.flag3 = 1;
  PK_TOPOL_track_r track;
  EXPECT_EQ(PK_EDGE_repair(1, &edges[0], &eo, &track), 0);
  EXPECT_EQ(track.n, 0);
  EXPECT_EQ(PK_EDGE_repair(1, &cube.faces[0], &eo, &track), PSK_ERR_WRONG_CLASS);
  PK_FACE_repair_options fr;
  fr.flag = fr.flag2 = 1;
  EXPECT_EQ(PK_FACE_repair(6, cube.faces.data(), &fr, &track), 0);
  PK_BODY_repair_shells_options so;
  so.token = PSK_REPAIR_SHELLS_TOKEN_5607;
  so.token2 = PSK_REPAIR_SHELLS_TOKEN_24590;
  int status = 0;
  EXPECT_EQ(PK_BODY_repair_shells(cube.body, &so, &track, &status), 0);
  EXPECT_EQ(status, PSK_REPAIR_SHELLS_OK);
  // A partial repair is told through the status argument; the function itself still returns 0, so
  // a caller has to look at both.
  ASSERT_EQ(psk_fault("PK_BODY_repair_shells", 1, 0, PSK_REPAIR_SHELLS_PARTIAL, 0), 0);
  EXPECT_EQ(PK_BODY_repair_shells(cube.body, &so, &track, &status), 0);
  EXPECT_EQ(status, PSK_REPAIR_SHELLS_PARTIAL);
  EXPECT_EQ(PK_TOPOL_track_r_f(&track), 0);
  int spl = -1;
  SPLTEN(&cube.body, &spl);
  EXPECT_EQ(spl, 0);
  // Covers everything since the first search, including the curve reported as fixed: none of these
  // calls altered the model.
  EXPECT_EQ(psk_dump(), before);
  EXPECT_NE(psk_session_report().find("unfreed arrays 0"), std::string::npos);
}

}  // namespace
