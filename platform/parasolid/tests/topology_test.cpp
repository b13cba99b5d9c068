// Topology and bodies: CRTOBY's checks and numbering, geometry attachment and its checks,
// the bodies made from geometry, assemblies, enquiries, roll back, and solids that face
// outwards with a positive volume.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/store.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "platform/parasolid/topo/topo.h"
#include "support/ps_fixtures.h"

namespace {

// Gives each test below its own modeller session, so tags, session parameters, injected faults and
// roll-back marks set in one test are gone before the next. A failed start is an ASSERT in SetUp,
// which keeps the test body from running against no session.
struct topology : ::testing::Test {
  void SetUp() override { ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0); }
  void TearDown() override { psk_stop_session(); }
};

// Components of a class through IDCOEN (the list is deleted).
std::vector<int> components(int entity, int cls, int* ifail = nullptr) {
  // A failed enquiry and a class with no components both come back as an empty vector, so a caller
  // that must tell them apart passes ifail. The code is copied out before DELENT writes to err
  // again.
  int list = 0, count = 0, err = 0;
  IDCOEN(&entity, &cls, &list, &count, &err);
  if (ifail) *ifail = err;
  if (err) return {};
  std::vector<int> v = fx_list_items(list);
  EXPECT_EQ(static_cast<int>(v.size()), count);
  DELENT(&list, &err);
  return v;
}

// An error comes back negated, so a comparison with a body type token fails and the message shows
// the error code instead of an untouched 0.
int body_type(int body) {
  int type = 0, err = 0;
  ENBYTY(&body, &type, &err);
  return err ? -err : type;
}

// Copies the array before freeing it, so the result stays valid after PK_MEMORY_free. A null array
// with a count of 0 gives an empty vector and no free. The report check for unfreed arrays in the
// enquiry test relies on arrays passing through here.
std::vector<int> pk_array(int code, int n, int* items) {
  EXPECT_EQ(code, 0);
  std::vector<int> v(items, items + n);
  if (items) {
    EXPECT_EQ(PK_MEMORY_free(items), 0);
  }
  return v;
}

// The array a PK enquiry hands out, freed.
template <class F>
std::vector<int> pk_list(F call) {
  // The enquiry runs in a statement of its own because n and items go to pk_array by value. Nested
  // in that argument list, the call could be evaluated after they had been read, since C++ leaves
  // the order open.
  int n = 0, *items = nullptr;
  int code = call(&n, &items);
  return pk_array(code, n, items);
}

std::vector<int> regions_of(int body) {
  return pk_list([&](int* n, int** r) { return PK_BODY_ask_regions(body, n, r); });
}

// The cube as the writer numbers it, identifiers k -> 1000 + 7k so that none equals its
// list position.
int renumbered(int k) { return k < 0 ? -renumbered(-k) : 1000 + 7 * k; }

// The same mapping goes over the identifiers and the child lists, keeping the sign that marks an
// edge run backwards: loop 9 becomes 1063 and its child -17 becomes -1119. Changing one side alone
// would leave children that name nothing.
fx_topology renumbered_cube() {
  fx_topology t = fx_number_brep(fx_unit_cube_brep()).topo;
  for (int& id : t.ids) id = renumbered(id);
  for (auto& kids : t.children)
    for (int& c : kids) c = renumbered(c);
  return t;
}

// Faces using each edge, from the description.
std::map<int, std::set<int>> edge_faces(const fx_topology& t) {
  // Walks face to loop to signed child and drops the sign, so both directions of an edge fall
  // under one key. The value is a set, so an edge used twice by one face counts once. On the sound
  // cube each edge ends up with two faces.
  std::map<int, std::set<int>> out;
  for (int f : t.of_class(PSK_CLASS_FACE))
    for (int l : t.children[static_cast<size_t>(t.at(f))])
      for (int c : t.children[static_cast<size_t>(t.at(l))]) out[std::abs(c)].insert(f);
  return out;
}

TEST_F(topology, cube_numbered_as_the_writer_does_gives_one_body_of_six_faces_twelve_edges) {
  fx_numbered n = fx_number_brep(fx_unit_cube_brep());
  EXPECT_EQ(n.shells, 1);
  EXPECT_EQ(n.faces, 6);
  EXPECT_EQ(n.loops, 6);
  EXPECT_EQ(n.edges, 12);
  EXPECT_EQ(n.vertices, 8);
  // 34 is one body, one shell, six faces, six loops, twelve edges and eight vertices. Identifiers
  // therefore run body 1, shell 2, faces 3 to 8, loops 9 to 14, edges 15 to 26 and vertices 27 to
  // 34, which is the key to the bare numbers used in the tests below.
  ASSERT_EQ(n.topo.ids.size(), 34u);
  for (size_t i = 0; i < n.topo.ids.size(); ++i) EXPECT_EQ(n.topo.ids[i], static_cast<int>(i) + 1);
  // The bottom face (direction -1) lists its uses reversed and negated: anticlockwise about
  // the outward normal again, edges 15 (x edge 21), 16 (y edge 25), ... as first met.
  EXPECT_EQ(n.topo.kids_of(9), (std::vector<int>{15, 16, -17, -18}));
  EXPECT_EQ(n.edge_ids[0], 25);  // vertex 11 to 13: met first, on the bottom face
  fx_crtoby_result r = fx_crtoby(n.topo, PSK_CRTOBY_SOLID);
  // These are ASSERTs because the code below indexes r.tags, and a refused description comes back
  // with no tags.
  ASSERT_EQ(r.ifail, 0);
  ASSERT_EQ(r.state, PSK_CRTOBY_OK);
  EXPECT_EQ(r.bad, 0);
  ASSERT_EQ(r.tags.size(), 34u);
  int body = r.tags[0];
  EXPECT_EQ(psk_topology_problems(body), "");
  EXPECT_EQ(body_type(body), PSK_BODY_SOLID);
  EXPECT_EQ(components(body, PSK_CLASS_BODY), std::vector<int>{body});
  EXPECT_EQ(components(body, PSK_CLASS_SHELL).size(), 1u);
  EXPECT_EQ(components(body, PSK_CLASS_FACE).size(), 6u);
  EXPECT_EQ(components(body, PSK_CLASS_LOOP).size(), 6u);
  EXPECT_EQ(components(body, PSK_CLASS_EDGE).size(), 12u);
  EXPECT_EQ(components(body, PSK_CLASS_VERTEX).size(), 8u);
  // Fins are not in the description. CRTOBY makes one for each use of an edge by a loop: six loops
  // of four edges give 24, which is also two for each of the twelve edges.
  EXPECT_EQ(components(body, PSK_CLASS_FIN).size(), 24u);
  // Tags in identifier order: classes as listed.
  for (size_t i = 0; i < r.tags.size(); ++i) {
    int types[20], ntypes = 0, err = 0, max = 20;
    ENENTY(&r.tags[i], &max, types, &ntypes, &err);
    ASSERT_EQ(err, 0);
    // Checked before types[1] is read, as fewer words would leave that element unset.
    ASSERT_GE(ntypes, 2);
    EXPECT_EQ(types[0], PSK_ENTY_TOPOLOGY);
    EXPECT_EQ(types[1], n.topo.classes[i]);
  }
  // A solid body: the exterior void region, then the solid one holding the outer shell.
  std::vector<int> regions = regions_of(body);
  ASSERT_EQ(regions.size(), 2u);
  // Starts at -1, a value that is neither answer, so an enquiry that wrote nothing could not pass
  // for a void region.
  int solid = -1;
  EXPECT_EQ(PK_REGION_is_solid(regions[0], &solid), 0);
  EXPECT_EQ(solid, 0);
  EXPECT_EQ(PK_REGION_is_solid(regions[1], &solid), 0);
  EXPECT_EQ(solid, 1);
  // r.tags[1] belongs to identifier 2, the shell. It has to appear under the solid region only, so
  // the next check wants the void region to list no shells.
  std::vector<int> held =
      pk_list([&](int* n, int** a) { return PK_REGION_ask_shells(regions[1], n, a); });
  EXPECT_EQ(held, std::vector<int>{r.tags[1]});
  EXPECT_TRUE(
      pk_list([&](int* n, int** a) { return PK_REGION_ask_shells(regions[0], n, a); }).empty());
  int sign = 0;
  EXPECT_EQ(PK_SHELL_find_sign(r.tags[1], &sign), 0);
  EXPECT_EQ(sign, PSK_SHELL_OUTER);
}

// One row per CRTOBY state: a change to the renumbered cube (or another description), the
// option, and the state and identifier CRTOBY must name.
struct crtoby_case {
  const char* name;
  // A function rather than a stored description, because the table is run twice and the loop
  // rewrites the identifiers of the copy it gets.
  std::function<fx_topology()> make;
  int option;
  int state;
  // Works the offender out from the finished description, since in some rows it depends on list
  // order or on the sign of a child. Rows that CRTOBY accepts answer 0.
  std::function<int(const fx_topology&)> bad;
};

// For identifiers written out in a row, such as 77, which must not go through renumbered.
int fixed(int id) { return id; }

TEST_F(topology, crtoby_answers_each_state_with_the_first_offender) {
  // The returned lambda holds its own copy of the change, because it is called long after this
  // parameter has gone. Each call starts again from a fresh cube.
  auto cube_with = [](std::function<void(fx_topology&)> change) {
    return [change] {
      fx_topology t = renumbered_cube();
      change(t);
      return t;
    };
  };
  // Takes the cube's plain number and keeps its sign: id(-27) expects -1189, the child exactly as
  // the loop lists it.
  auto id = [](int k) { return [k](const fx_topology&) { return renumbered(k); }; };
  auto open_box = cube_with([](fx_topology& t) {
    // The last face and its loop go: the edges round it are used once.
    auto& shell = t.kids_of(renumbered(2));
    // Dropping face 8 from the shell is not enough. Its own entry and that of loop 14 must go as
    // well, or the face would be in no shell and the row would meet that condition instead of the
    // four edges left with one face.
    shell.pop_back();
    for (int gone : {renumbered(8), renumbered(14)}) {
      // Looked up again for each identifier, since the first erase moves the later entries down.
      // Classes, identifiers and children are parallel arrays, so the same position goes from all
      // three.
      size_t p = static_cast<size_t>(t.at(gone));
      t.classes.erase(t.classes.begin() + static_cast<long>(p));
      t.ids.erase(t.ids.begin() + static_cast<long>(p));
      t.children.erase(t.children.begin() + static_cast<long>(p));
    }
  });
  // Goes through the edges in the order they are listed, because CRTOBY is expected to name the
  // first offender. The 0 for no such edge is caught in the loop below, where a refused case must
  // expect a non-zero identifier.
  auto first_edge_used_once = [](const fx_topology& t) {
    std::map<int, std::set<int>> ef = edge_faces(t);
    for (int e : t.of_class(PSK_CLASS_EDGE))
      if (ef[e].size() == 1) return e;
    return 0;
  };
  auto two_cubes_sharing_a_vertex = [] {
    fx_topology a = renumbered_cube(), b = renumbered_cube();
    // The cube's identifiers end at 1238, so adding 100000 keeps the second cube clear of the
    // first. Only vertex 27, identifier 1189, stays unshifted and so belongs to both.
    const int shift = 100000, shared = renumbered(27);
    auto moved = [&](int c) {
      int m = std::abs(c) == shared ? shared : std::abs(c) + shift;
      return c < 0 ? -m : m;
    };
    a.children[0].push_back(renumbered(2) + shift);
    // Starts at 1 to leave out the second body, whose shell has just been given to the first body.
    // The shared vertex is skipped as well, since the first cube already lists it and a second
    // entry would be a duplicate identifier.
    for (size_t i = 1; i < b.ids.size(); ++i) {
      if (b.ids[i] == shared) continue;
      std::vector<int> kids;
      for (int c : b.children[i]) kids.push_back(moved(c));
      a.add(b.classes[i], b.ids[i] + shift, kids);
    }
    return a;
  };
  auto split_shells = cube_with([](fx_topology& t) {
    auto& shell = t.kids_of(renumbered(2));
    // Copies faces 6, 7 and 8 out before the shell is cut to 3, 4 and 5. The reference into
    // t.children is finished with before t.add runs, as adding an entry may move the child lists.
    std::vector<int> second(shell.begin() + 3, shell.end());
    shell.resize(3);
    t.children[0].push_back(9000);
    t.add(PSK_CLASS_SHELL, 9000, second);
  });
  auto first_edge_across_shells = [](const fx_topology& t) {
    std::map<int, std::set<int>> ef = edge_faces(t);
    std::set<int> second(t.children[static_cast<size_t>(t.at(9000))].begin(),
                         t.children[static_cast<size_t>(t.at(9000))].end());
    // Counts how many of an edge's faces lie in the second shell. Two means the edge is inside
    // that shell and none means it is inside the first, so exactly one marks an edge that joins
    // them.
    for (int e : t.of_class(PSK_CLASS_EDGE)) {
      int in_second = 0;
      for (int f : ef[e]) in_second += second.count(f) ? 1 : 0;
      if (in_second == 1) return e;
    }
    return 0;
  };
  // Each loop runs one edge there and back, so it closes by itself, and the two edges share no
  // vertex. What is left to refuse as a wire is one face holding two different loops.
  auto two_wire_loops = [] {
    fx_topology t;
    t.add(PSK_CLASS_BODY, 501, {502});
    t.add(PSK_CLASS_SHELL, 502, {503});
    t.add(PSK_CLASS_FACE, 503, {504, 505});
    t.add(PSK_CLASS_LOOP, 504, {506, -506});
    t.add(PSK_CLASS_LOOP, 505, {507, -507});
    t.add(PSK_CLASS_EDGE, 506, {508, 509});
    t.add(PSK_CLASS_EDGE, 507, {510, 511});
    for (int v = 508; v <= 511; ++v) t.add(PSK_CLASS_VERTEX, v);
    return t;
  };
  // A grid of nu x nv patches closed by a rubber face, numbered as the sheet writer does.
  auto patch_grid = [] {
    // With 3 by 2 patches P is 6: faces take 3 to 9 with the rubber face last, and loops 10 to 16.
    // Edges start at E0 = 17, nine along u and then eight along v, so vertices start at V0 = 34
    // and end at 45.
    const int nu = 3, nv = 2, P = nu * nv, E0 = 2 * P + 5;
    const int V0 = E0 + nu * (nv + 1) + nv * (nu + 1);
    auto u_edge = [&](int r, int k) { return E0 + r * nu + k; };
    auto v_edge = [&](int r, int c) { return E0 + nu * (nv + 1) + r * (nu + 1) + c; };
    auto vertex = [&](int c, int r) { return V0 + r * (nu + 1) + c; };
    fx_topology t;
    t.add(PSK_CLASS_BODY, 1, {2});
    std::vector<int> faces;
    for (int f = 3; f <= P + 3; ++f) faces.push_back(f);
    t.add(PSK_CLASS_SHELL, 2, faces);
    for (int f = 3; f <= P + 3; ++f) t.add(PSK_CLASS_FACE, f, {f + P + 1});
    // A patch runs along its lower u edge, up the right v edge, then back along the upper and left
    // ones. The first patch is {17, 27, -20, -26}, visiting vertices 34, 35, 39, 38 and 34 again.
    for (int r = 0; r < nv; ++r)
      for (int k = 0; k < nu; ++k)
        t.add(PSK_CLASS_LOOP, 3 + r * nu + k + P + 1,
              {u_edge(r, k), v_edge(r, k + 1), -u_edge(r + 1, k), -v_edge(r, k)});
    // Takes the outer edges in the opposite direction to the patches, so each gets its second use
    // the other way round. The order must also chain from vertex to vertex: 26, 30, 23, 24, 25,
    // -33, -29, -19, -18, -17 leaves vertex 34 and returns to it.
    std::vector<int> rubber;
    for (int r = 0; r < nv; ++r) rubber.push_back(v_edge(r, 0));
    for (int k = 0; k < nu; ++k) rubber.push_back(u_edge(nv, k));
    for (int r = 0; r < nv; ++r) rubber.push_back(-v_edge(nv - 1 - r, nu));
    for (int k = 0; k < nu; ++k) rubber.push_back(-u_edge(0, nu - 1 - k));
    t.add(PSK_CLASS_LOOP, 2 * P + 4, rubber);
    for (int r = 0; r <= nv; ++r)
      for (int k = 0; k < nu; ++k)
        t.add(PSK_CLASS_EDGE, u_edge(r, k), {vertex(k, r), vertex(k + 1, r)});
    for (int r = 0; r < nv; ++r)
      for (int c = 0; c <= nu; ++c)
        t.add(PSK_CLASS_EDGE, v_edge(r, c), {vertex(c, r), vertex(c, r + 1)});
    for (int r = 0; r <= nv; ++r)
      for (int c = 0; c <= nu; ++c) t.add(PSK_CLASS_VERTEX, vertex(c, r));
    return t;
  };
  // A planar profile with a hole (4 and 3 curves), its face and a rubber face, numbered as
  // the contour face writer does.
  auto contour_with_hole = [] {
    const std::vector<int> counts = {4, 3};
    // n loops on the profile face and n on the rubber face follow the two faces, so loops are 5 to
    // 8, edges start at 9 and vertices at 16.
    const int n = 2, E = 7, first_edge = 2 * n + 5, first_vertex = first_edge + E;
    fx_topology t;
    t.add(PSK_CLASS_BODY, 1, {2});
    t.add(PSK_CLASS_SHELL, 2, {3, 4});
    t.add(PSK_CLASS_FACE, 3, {5, 6});
    t.add(PSK_CLASS_FACE, 4, {7, 8});
    std::vector<std::vector<int>> domains;
    int e = first_edge;
    for (int c : counts) {
      domains.emplace_back();
      for (int k = 0; k < c; ++k) domains.back().push_back(e++);
    }
    for (int i = 0; i < n; ++i) t.add(PSK_CLASS_LOOP, 5 + i, domains[static_cast<size_t>(i)]);
    // The rubber face uses the same edges backwards. Reversing the order along with the signs
    // keeps the loop chained: {9, 10, 11, 12} becomes {-12, -11, -10, -9}.
    for (int i = 0; i < n; ++i) {
      const std::vector<int>& d = domains[static_cast<size_t>(i)];
      std::vector<int> back;
      for (auto it = d.rbegin(); it != d.rend(); ++it) back.push_back(-*it);
      t.add(PSK_CLASS_LOOP, 5 + n + i, back);
    }
    for (auto& d : domains)
      for (size_t k = 0; k < d.size(); ++k) {
        // Edge and start vertex have the same offset in their blocks, and the last edge of a
        // domain wraps to that domain's first vertex. Edge 9 joins 16 to 17, edge 12 joins 19 back
        // to 16, and edge 15 of the hole joins 22 to 20.
        int v = d[k] - first_edge + first_vertex, next = (k + 1 < d.size() ? d[k + 1] : d[0]);
        t.add(PSK_CLASS_EDGE, d[k], {v, next - first_edge + first_vertex});
      }
    for (int v = 0; v < E; ++v) t.add(PSK_CLASS_VERTEX, first_vertex + v);
    return t;
  };
  std::vector<crtoby_case> cases = {
      {"sound cube", renumbered_cube, PSK_CRTOBY_SOLID, PSK_CRTOBY_OK,
       [](const fx_topology&) { return 0; }},
      {"patch grid with a rubber face", patch_grid, PSK_CRTOBY_CLOSED_BY_EXTRA_FACES, PSK_CRTOBY_OK,
       [](const fx_topology&) { return 0; }},
      {"profile with a hole and a rubber face", contour_with_hole, PSK_CRTOBY_CLOSED_BY_EXTRA_FACES,
       PSK_CRTOBY_OK, [](const fx_topology&) { return 0; }},
      {"a face turned over: edges used twice the same way (left to the body check)",
       cube_with([](fx_topology& t) {
         auto& k = t.kids_of(renumbered(9));
         // Order and signs are both reversed, so the loop still chains and cannot be refused as
         // out of order. It becomes 18, 17, -16, -15 in the cube's plain numbers, so its four
         // edges are now used the same way by both faces.
         std::vector<int> turned;
         for (auto it = k.rbegin(); it != k.rend(); ++it) turned.push_back(-*it);
         k = turned;
       }),
       PSK_CRTOBY_SOLID, PSK_CRTOBY_OK, [](const fx_topology&) { return 0; }},
      {"shell listed before the body", cube_with([](fx_topology& t) {
         // Swaps the same two entries in all three parallel arrays, so each entity keeps its own
         // identifier and children and only the listing order is wrong.
         std::swap(t.classes[0], t.classes[1]);
         std::swap(t.ids[0], t.ids[1]);
         std::swap(t.children[0], t.children[1]);
       }),
       PSK_CRTOBY_SOLID, 15102, id(2)},
      {"second body", cube_with([](fx_topology& t) { t.add(PSK_CLASS_BODY, 77, {renumbered(2)}); }),
       PSK_CRTOBY_SOLID, 15102, [](const fx_topology&) { return fixed(77); }},
      {"duplicate vertex identifier",
       cube_with([](fx_topology& t) { t.ids.back() = renumbered(33); }), PSK_CRTOBY_SOLID, 15103,
       id(33)},
      {"loop names a missing identifier",
       cube_with([](fx_topology& t) { t.kids_of(renumbered(9))[0] = 5; }), PSK_CRTOBY_SOLID, 15104,
       [](const fx_topology&) { return 5; }},
      {"negative child that is a vertex",
       cube_with([](fx_topology& t) { t.kids_of(renumbered(9)).push_back(-renumbered(27)); }),
       PSK_CRTOBY_SOLID, 15104, id(-27)},
      {"same signed edge twice in a loop", cube_with([](fx_topology& t) {
         auto& k = t.kids_of(renumbered(10));
         k.push_back(k[1]);
       }),
       PSK_CRTOBY_SOLID, 15105,
       [](const fx_topology& t) {
         // Reads the offender from the description because it is a signed child, and its sign
         // comes from the writer. Position 1 is still the original use, since the repeat was added
         // at the end.
         return t.children[static_cast<size_t>(t.at(renumbered(10)))][1];
       }},
      {"shell lists a loop",
       cube_with([](fx_topology& t) { t.kids_of(renumbered(2)).push_back(renumbered(9)); }),
       PSK_CRTOBY_SOLID, 15106, id(2)},
      {"edge with three vertices",
       cube_with([](fx_topology& t) { t.kids_of(renumbered(16)).push_back(renumbered(34)); }),
       PSK_CRTOBY_SOLID, 15108, id(16)},
      {"empty loop", cube_with([](fx_topology& t) { t.kids_of(renumbered(9)).clear(); }),
       PSK_CRTOBY_SOLID, 15107, id(9)},
      {"vertex of a vertex loop and of edges", cube_with([](fx_topology& t) {
         // Gives face 3 an extra loop made of vertex 28 alone, while that vertex still ends edges
         // of the cube. Each of the two uses is allowed alone, so their meeting is what is
         // refused.
         t.kids_of(renumbered(3)).push_back(8000);
         t.add(PSK_CLASS_LOOP, 8000, {renumbered(28)});
       }),
       PSK_CRTOBY_SOLID, 15109, id(28)},
      {"edge in three loops", cube_with([](fx_topology& t) {
         // Edge 16 is not on the top face (loop 10).
         t.kids_of(renumbered(10)).push_back(renumbered(16));
       }),
       PSK_CRTOBY_SOLID, 15111, id(16)},
      {"face in no shell", cube_with([](fx_topology& t) { t.kids_of(renumbered(2)).pop_back(); }),
       PSK_CRTOBY_SOLID, 15110, id(8)},
      {"open box as a solid", open_box, PSK_CRTOBY_SOLID, 15110, first_edge_used_once},
      {"open box closed by extra faces", open_box, PSK_CRTOBY_CLOSED_BY_EXTRA_FACES, PSK_CRTOBY_OK,
       [](const fx_topology&) { return 0; }},
      {"cube as a wire", renumbered_cube, PSK_CRTOBY_WIRE, 15112, id(3)},
      {"wire face whose two loops differ", two_wire_loops, PSK_CRTOBY_WIRE, 15112,
       [](const fx_topology&) { return 503; }},
      {"loop out of order", cube_with([](fx_topology& t) {
         auto& k = t.kids_of(renumbered(11));
         std::swap(k[0], k[1]);
       }),
       PSK_CRTOBY_SOLID, 15113, id(11)},
      {"faces sharing edges in two shells", split_shells, PSK_CRTOBY_SOLID, 15114,
       first_edge_across_shells},
      {"loopless face apart in the shell", cube_with([](fx_topology& t) {
         // The new face shares nothing with the other six, so the shell falls into two pieces. The
         // state names the shell, not the face that stands apart.
         t.kids_of(renumbered(2)).push_back(8100);
         t.add(PSK_CLASS_FACE, 8100);
       }),
       PSK_CRTOBY_SOLID, 15115, id(2)},
      {"two cubes on one vertex", two_cubes_sharing_a_vertex, PSK_CRTOBY_SOLID, 15116, id(27)},
  };
  // Each case also with its identifiers spread far apart (few identifiers over a wide range
  // are looked up another way than a compact numbering).
  auto spread = [](int id) { return id > -4000 && id < 4000 ? id * 500009 : id; };
  // Collects the states that were really answered, for the coverage check after the loop.
  std::set<int> states;
  for (const bool spread_ids : {false, true})
  for (const crtoby_case& k : cases) {
    SCOPED_TRACE(std::string(k.name) + (spread_ids ? ", identifiers spread" : ""));
    fx_topology t = k.make();
    // The offender is worked out before the identifiers change, since the helpers look up the
    // original numbers, and is spread afterwards: 1063 becomes 531509567. Identifiers of 4000 and
    // above stay as they are, because a factor of 500009 would take 8000 past the range of int.
    // They cannot collide with spread ones, which start at 500009.
    const int want = spread_ids ? spread(k.bad(t)) : k.bad(t);
    if (spread_ids) {
      for (int& id : t.ids) id = spread(id);
      for (auto& kids : t.children)
        for (int& c : kids) c = spread(c);
    }
    // Taken just before each call, because bodies made by earlier accepted cases are still in the
    // session.
    std::string before = psk_dump();
    fx_crtoby_result r = fx_crtoby(t, k.option);
    EXPECT_EQ(r.ifail, 0);
    EXPECT_EQ(r.state, k.state);
    EXPECT_EQ(r.bad, want);
    if (k.state != PSK_CRTOBY_OK) {
      // A helper that finds no offender answers 0, so this fails a row whose change did not
      // produce the condition it is meant to show.
      EXPECT_NE(want, 0);
      EXPECT_TRUE(r.tags.empty());
      EXPECT_EQ(psk_dump(), before);  // a refusal makes nothing
    } else {
      ASSERT_FALSE(r.tags.empty());
      EXPECT_EQ(psk_topology_problems(r.tags[0]), "");
    }
    states.insert(r.state);
  }
  // Wants each state from 15101 to 15116 to have come up at least once, so taking the only row for
  // a state out of the table fails here.
  for (int s = 15101; s <= 15116; ++s) EXPECT_TRUE(states.count(s)) << s;
}

TEST_F(topology, crtoby_refuses_malformed_lists_with_an_error_word) {
  fx_topology cube = renumbered_cube();
  fx_crtoby_result r = fx_crtoby(cube, 15204);
  EXPECT_EQ(r.ifail, PSK_ERR_BAD_TOKEN);
  fx_topology fin = cube;
  // Position 5 is face 6. A fin is a real class of topology but not one a description may list, so
  // it is refused through the error word, before any state is given.
  fin.classes[5] = PSK_CLASS_FIN;
  EXPECT_EQ(fx_crtoby(fin, PSK_CRTOBY_SOLID).ifail, PSK_ERR_BAD_TOKEN);
  // Lists of different lengths, and a real list where integers belong.
  int classes = fx_int_list(cube.classes), ids = fx_int_list({1, 2}), childs = fx_tag_list({0, 0});
  // The result word starts at 7 so that the check for 0 below proves CRTOBY clears it on an error.
  int option = PSK_CRTOBY_SOLID, result = 7, state = 0, bad = 0, err = 0;
  CRTOBY(&option, &classes, &ids, &childs, &result, &state, &bad, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_LIST_INDEX);
  EXPECT_EQ(result, 0);
  int reals = fx_real_list({1.0});
  CRTOBY(&option, &reals, &ids, &childs, &result, &state, &bad, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_LIST_INDEX);
  // An injected state is answered as a result, and nothing is made.
  psk_fault("CRTOBY", 1, 0, PSK_CRTOBY_BAD_LOOP, 0);
  // The description is sound, so the bad-loop state can only come from the fault. The error word
  // stays 0: refusals of the topology travel in the state, and callers must look at both.
  r = fx_crtoby(cube, PSK_CRTOBY_SOLID);
  EXPECT_EQ(r.ifail, 0);
  EXPECT_EQ(r.state, PSK_CRTOBY_BAD_LOOP);
  EXPECT_TRUE(r.tags.empty());
}

TEST_F(topology, enquiries_walk_the_cube_down_up_and_sideways) {
  fx_body cube = fx_unit_cube();
  ASSERT_EQ(cube.ifail, 0);
  // Numbers the same description again to get the identifiers. Tags come back in identifier order
  // and identifiers count from 1, so identifier k has the tag at position k - 1.
  fx_numbered n = fx_number_brep(fx_unit_cube_brep());
  auto tag = [&](int ident) { return cube.tags[static_cast<size_t>(ident - 1)]; };
  // A loop gives its edges in fin order, its fins matching them.
  std::vector<int> loop_edges = components(tag(9), PSK_CLASS_EDGE);
  std::vector<int> want;
  // The component list has no signs, so the loop's children are compared without theirs.
  for (int c : n.topo.kids_of(9)) want.push_back(tag(std::abs(c)));
  EXPECT_EQ(loop_edges, want);
  std::vector<int> fins = components(tag(9), PSK_CLASS_FIN);
  ASSERT_EQ(fins.size(), 4u);
  for (size_t k = 0; k < fins.size(); ++k)
    EXPECT_EQ(components(fins[k], PSK_CLASS_EDGE)[0], want[k]);
  // An edge: two faces, a loop per fin, its forward fin first, two vertices, one curve.
  int edge = tag(15);
  EXPECT_EQ(components(edge, PSK_CLASS_FACE).size(), 2u);
  EXPECT_EQ(components(edge, PSK_CLASS_LOOP).size(), 2u);
  std::vector<int> edge_fins = components(edge, PSK_CLASS_FIN);
  ASSERT_EQ(edge_fins.size(), 2u);
  EXPECT_EQ(edge_fins[0], fins[0]);  // +15 in loop 9
  EXPECT_EQ(components(edge, PSK_CLASS_VERTEX).size(), 2u);
  std::vector<int> curves = components(edge, PSK_CLASS_CURVE);
  ASSERT_EQ(curves.size(), 1u);
  int curve = 0, err = 0;
  IDCOFE(&edge, &curve, &err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(curve, curves[0]);
  IDCOFE(&fins[0], &curve, &err);  // a fin without an SP-curve: its edge's curve
  EXPECT_EQ(curve, curves[0]);
  // A vertex: three edges, three faces, one point at its corner.
  int vertex = tag(27);
  EXPECT_EQ(components(vertex, PSK_CLASS_EDGE).size(), 3u);
  EXPECT_EQ(components(vertex, PSK_CLASS_FACE).size(), 3u);
  EXPECT_EQ(components(vertex, PSK_CLASS_BODY), std::vector<int>{cube.body});
  int point = 0;
  IDPOFV(&vertex, &point, &err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(components(vertex, PSK_CLASS_POINT), std::vector<int>{point});
  double xyz[3];
  ASSERT_EQ(psk_point_coords(point, xyz), 0);
  // vertex_ids[0] is the description's own number for the vertex that was given identifier 27,
  // which leads back to the corner it must sit on.
  std::array<double, 3> corner = fx_unit_cube_vertex(n.vertex_ids[0]);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(xyz[k], corner[k]);
  // A face: one loop, four edges and vertices; its surface and sense.
  int face = tag(3), surface = 0, sense = -1;
  EXPECT_EQ(components(face, PSK_CLASS_EDGE).size(), 4u);
  EXPECT_EQ(components(face, PSK_CLASS_VERTEX).size(), 4u);
  IDSOFF(&face, &surface, &sense, &err);
  EXPECT_EQ(err, 0);
  EXPECT_NE(surface, 0);
  EXPECT_EQ(sense, 0);  // the bottom face: inward plane normal, against it
  // Identifiers count from 1 in creation order; the body was made first.
  int ident = 0;
  OUIDEN(&cube.body, &ident, &err);
  EXPECT_EQ(err, 0);
  int later = 0;
  OUIDEN(&vertex, &later, &err);
  EXPECT_GT(later, ident);
  // PK: faces, edges and shells; oriented faces; arrays freed.
  int nf = 0, *faces = nullptr, *orients = nullptr;
  EXPECT_EQ(pk_list([&](int* n, int** a) { return PK_BODY_ask_faces(cube.body, n, a); }),
            cube.faces);
  EXPECT_EQ(pk_list([&](int* n, int** a) { return PK_BODY_ask_edges(cube.body, n, a); }).size(),
            12u);
  std::vector<int> sh =
      pk_list([&](int* n, int** a) { return PK_BODY_ask_shells(cube.body, n, a); });
  ASSERT_EQ(sh.size(), 1u);
  EXPECT_EQ(PK_SHELL_ask_oriented_faces(sh[0], &nf, &faces, &orients), 0);
  // The enquiry's own code was checked above, so 0 is passed and pk_array only has to copy and
  // free. This enquiry hands out two arrays, and each needs its own free.
  EXPECT_EQ(pk_array(0, nf, faces), cube.faces);
  EXPECT_EQ(pk_array(0, nf, orients), std::vector<int>(6, 1));
  EXPECT_NE(psk_session_report().find("unfreed arrays 0\n"), std::string::npos);
  int type = 0;
  EXPECT_EQ(PK_BODY_ask_type(cube.body, &type), 0);
  EXPECT_EQ(type, PSK_BODY_SOLID);
  // Wrong entities and classes.
  int cls = PSK_CLASS_SURFACE, list = 0, count = 0;
  // The refusals are told apart: a class that cannot be asked of a body is a bad token, an entity
  // that has no such components is a wrong class, and a tag that names nothing is a bad tag.
  IDCOEN(&cube.body, &cls, &list, &count, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_TOKEN);
  cls = PSK_CLASS_FACE;
  IDCOEN(&surface, &cls, &list, &count, &err);
  EXPECT_EQ(err, PSK_ERR_WRONG_CLASS);
  EXPECT_EQ(PK_BODY_ask_type(face, &type), PSK_ERR_WRONG_CLASS);
  ENBYTY(&face, &type, &err);
  EXPECT_EQ(err, PSK_ERR_WRONG_CLASS);
  int stale = 999999;
  IDCOEN(&stale, &cls, &list, &count, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_TAG);
}

TEST_F(topology, entity_type_words_put_the_class_second) {
  fx_body cube = fx_unit_cube();
  ASSERT_EQ(cube.ifail, 0);
  // One entity of each kind is made here, so the row table can check that the first word tells
  // topology, geometry and list apart and that the third depends on the class.
  int list = fx_int_list({1}), assembly = 0, err = 0, atype = PSK_ASSEMBLY_TYPE;
  CREASS(&atype, &assembly, &err);
  ASSERT_EQ(err, 0);
  int surface = 0, sense = 0;
  IDSOFF(&cube.faces[1], &surface, &sense, &err);
  struct row {
    int tag;
    std::vector<int> words;
  } rows[] = {
      {cube.body, {PSK_ENTY_TOPOLOGY, PSK_CLASS_BODY, PSK_BODY_SOLID}},
      {assembly, {PSK_ENTY_TOPOLOGY, PSK_CLASS_ASSEMBLY, PSK_ASSEMBLY_TYPE}},
      {list, {PSK_ENTY_LIST, PSK_CLASS_LIST, PSK_LIST_INT}},
      {surface, {PSK_ENTY_GEOMETRY, PSK_CLASS_SURFACE, PSK_SURF_PLANE}},
  };
  for (const row& r : rows) {
    int types[20], n = 0, max = 20;
    ENENTY(&r.tag, &max, types, &n, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(std::vector<int>(types, types + n), r.words);
  }
  // The body has three words. With room for two, ENENTY answers 2 and no error, so the count is
  // what was written and not what exists. No room at all is an error.
  int types[20], n = 0, max = 2;
  ENENTY(&cube.body, &max, types, &n, &err);
  EXPECT_EQ(n, 2);
  max = 0;
  ENENTY(&cube.body, &max, types, &n, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_LIST_INDEX);
}

TEST_F(topology, sheet_wire_and_minimum_bodies_have_their_types_regions_and_signs) {
  fx_body sheet = fx_square_sheet(0.5), wire = fx_line_wire({0, 0, 0}, {1, 0, 0});
  fx_body minimum = fx_minimum({0.1, 0.2, 0.3});
  ASSERT_EQ(sheet.ifail, 0);
  ASSERT_EQ(wire.ifail, 0);
  ASSERT_EQ(minimum.ifail, 0);
  struct row {
    int body, type, faces, edges, vertices, sign;
  } rows[] = {{sheet.body, PSK_BODY_SHEET, 1, 4, 4, PSK_SHELL_OPEN},
              {wire.body, PSK_BODY_WIRE, 1, 1, 2, PSK_SHELL_OPEN},
              {minimum.body, PSK_BODY_MINIMUM, 0, 0, 1, PSK_SHELL_OPEN}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.type);
    EXPECT_EQ(psk_topology_problems(r.body), "");
    EXPECT_EQ(body_type(r.body), r.type);
    EXPECT_EQ(components(r.body, PSK_CLASS_FACE).size(), static_cast<size_t>(r.faces));
    EXPECT_EQ(components(r.body, PSK_CLASS_EDGE).size(), static_cast<size_t>(r.edges));
    EXPECT_EQ(components(r.body, PSK_CLASS_VERTEX).size(), static_cast<size_t>(r.vertices));
    std::vector<int> regions = regions_of(r.body);
    // Unlike a solid, these bodies have a single region. It is void and holds the shell itself,
    // and the shell's sign is open, not outer.
    ASSERT_EQ(regions.size(), 1u);
    int solid = -1, sign = 0;
    EXPECT_EQ(PK_REGION_is_solid(regions[0], &solid), 0);
    EXPECT_EQ(solid, 0);
    std::vector<int> s =
        pk_list([&](int* n, int** a) { return PK_REGION_ask_shells(regions[0], n, a); });
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(PK_SHELL_find_sign(s[0], &sign), 0);
    EXPECT_EQ(sign, r.sign);
  }
  // The pierced sheet: edges with their one fin forward and no backward one; the wire's loop
  // runs its edge both ways.
  for (int e : components(sheet.body, PSK_CLASS_EDGE)) {
    std::vector<int> f = components(e, PSK_CLASS_FIN);
    // The fin list of an edge has two fixed places, forward then backward, with 0 where there is
    // no fin. Its size is 2 even on a sheet's border, so the entries have to be tested, not
    // counted.
    ASSERT_EQ(f.size(), 2u);
    EXPECT_NE(f[0], 0);
    EXPECT_EQ(f[1], 0);
  }
  std::vector<int> wire_loops = components(wire.body, PSK_CLASS_LOOP);
  ASSERT_EQ(wire_loops.size(), 1u);
  std::vector<int> twice = components(wire_loops[0], PSK_CLASS_EDGE);
  ASSERT_EQ(twice.size(), 2u);
  EXPECT_EQ(twice[0], twice[1]);
  // The minimum body's one vertex sits on its point.
  std::vector<int> v = components(minimum.body, PSK_CLASS_VERTEX);
  std::vector<int> p = components(v[0], PSK_CLASS_POINT);
  double xyz[3];
  ASSERT_EQ(p.size(), 1u);
  ASSERT_EQ(psk_point_coords(p[0], xyz), 0);
  EXPECT_EQ(xyz[2], 0.3);
  // PIERCE of the last face of a shell is refused; DETGEO leaves a rubber face.
  int err = 0, surface = 0, sense = 0;
  // The refusal leaves the face as it was. DETGEO then takes its surface away but keeps the face,
  // so asking for the surface, or detaching again, answers that there is none.
  PIERCE(&sheet.faces[0], &err);
  EXPECT_EQ(err, PSK_ERR_ALL_FACES_IN_BODY);
  DETGEO(&sheet.faces[0], &err);
  EXPECT_EQ(err, 0);
  IDSOFF(&sheet.faces[0], &surface, &sense, &err);
  EXPECT_EQ(err, PSK_ERR_NO_CURVE);
  DETGEO(&sheet.faces[0], &err);
  EXPECT_EQ(err, PSK_ERR_NO_CURVE);
}

TEST_F(topology, bodies_from_geometry_and_points) {
  // A line over a range: a wire whose vertices sit at the range ends.
  double p[3] = {1, 2, 3}, d[3] = {0, 0, 2};
  int line = 0, err = 0;
  CRLICU(p, d, &line, &err);
  ASSERT_EQ(err, 0);
  // Options come as parallel arrays of tokens and value lists with a count. This is one option
  // whose list holds the start and end parameters.
  int range = fx_real_list({0.5, 1.5}), nopts = 1, token = PSK_CRBYGE_RANGE, body = 0;
  CRBYGE(&line, &nopts, &token, &range, &body, &err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(body_type(body), PSK_BODY_WIRE);
  EXPECT_EQ(psk_topology_problems(body), "");
  std::vector<int> vertices = components(body, PSK_CLASS_VERTEX);
  ASSERT_EQ(vertices.size(), 2u);
  double z[2];
  for (int k = 0; k < 2; ++k) {
    int point = 0;
    IDPOFV(&vertices[k], &point, &err);
    double xyz[3];
    ASSERT_EQ(psk_point_coords(point, xyz), 0);
    z[k] = xyz[2];
  }
  // The direction was given with length 2 but the parameter measures length, so the range 0.5 to
  // 1.5 from z = 3 ends at 3.5 and 4.5. An unnormalised direction would give 4 and 6.
  EXPECT_DOUBLE_EQ(z[0], 3.5);
  EXPECT_DOUBLE_EQ(z[1], 4.5);
  // A circle closes on one vertex; a surface gives a one-face sheet without loops.
  double c[3] = {0, 0, 0}, n[3] = {0, 0, 1}, r = 0.25;
  int circle = 0;
  CRCICU(c, n, &r, &circle, &err);
  // With no options the token and list arrays are not needed, and null is passed for both.
  int zero = 0;
  CRBYGE(&circle, &zero, nullptr, nullptr, &body, &err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(components(body, PSK_CLASS_VERTEX).size(), 1u);
  int sphere = 0;
  CRSPSU(c, &r, &sphere, &err);
  CRBYGE(&sphere, &zero, nullptr, nullptr, &body, &err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(body_type(body), PSK_BODY_SHEET);
  std::vector<int> faces = components(body, PSK_CLASS_FACE);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_TRUE(components(faces[0], PSK_CLASS_LOOP).empty());
  // A range on a surface, a point, a bad range are refused; the body word stays -1.
  CRBYGE(&sphere, &nopts, &token, &range, &body, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_TOKEN);
  EXPECT_EQ(body, -1);
  int backwards = fx_real_list({2.0, 1.0});
  CRBYGE(&line, &nopts, &token, &backwards, &body, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_LIST_INDEX);
  int point = 0;
  double x = 1, y = 2, w = 3;
  CRCAPO(&x, &y, &w, &point, &err);
  CRBYGE(&point, &zero, nullptr, nullptr, &body, &err);
  EXPECT_EQ(err, PSK_ERR_WRONG_CLASS);
  // Minimum bodies: CRMINO turns the point word into the body; 0 puts it at the origin.
  int word = point;
  CRMINO(&word, &err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(body_type(word), PSK_BODY_MINIMUM);
  word = 0;
  CRMINO(&word, &err);
  ASSERT_EQ(err, 0);
  std::vector<int> pts = components(word, PSK_CLASS_POINT);
  ASSERT_EQ(pts.size(), 1u);
  double o[3];
  ASSERT_EQ(psk_point_coords(pts[0], o), 0);
  // The sum of squares is 0 only if all three coordinates are, so one comparison covers the point.
  EXPECT_EQ(o[0] * o[0] + o[1] * o[1] + o[2] * o[2], 0.0);
  word = line;
  CRMINO(&word, &err);
  EXPECT_EQ(err, PSK_ERR_WRONG_CLASS);
  EXPECT_EQ(word, -1);
  int probe = 0;
  EXPECT_EQ(PK_POINT_make_minimum_body(point, &probe), 0);
  EXPECT_EQ(body_type(probe), PSK_BODY_MINIMUM);
  int both[2] = {probe, point};
  EXPECT_EQ(PK_ENTITY_delete(2, both), 0);
}

TEST_F(topology, assemblies_hold_instances_of_bodies_and_assemblies) {
  fx_body cube = fx_unit_cube();
  ASSERT_EQ(cube.ifail, 0);
  int type = PSK_ASSEMBLY_TYPE, root = 0, sub = 0, err = 0;
  CREASS(&type, &root, &err);
  CREASS(&type, &sub, &err);
  ASSERT_EQ(err, 0);
  int itype = PSK_INSTANCE_TYPE, none = 0, i1 = 0, i2 = 0;
  // The transform word 0 places the body where it is. The outer instance below carries the 2 m
  // move instead.
  CREINS(&sub, &cube.body, &none, &itype, &i1, &err);
  ASSERT_EQ(err, 0);
  double dir[3] = {1, 0, 0}, dist = 2;
  int move = 0;
  CRETRA(dir, &dist, &move, &err);
  ASSERT_EQ(err, 0);
  CREINS(&root, &sub, &move, &itype, &i2, &err);
  ASSERT_EQ(err, 0);
  // The root lists its own instance only and not the one inside sub, while the body enquiry goes
  // down through sub and finds the cube.
  EXPECT_EQ(components(root, PSK_CLASS_INSTANCE), std::vector<int>{i2});
  EXPECT_EQ(components(root, PSK_CLASS_BODY), std::vector<int>{cube.body});
  EXPECT_EQ(components(root, PSK_CLASS_TRANSFORM), std::vector<int>{move});
  // No cycles, no other part classes, no other tokens.
  int out = 0;
  // The root already holds sub, so putting the root into sub would close a ring. The next call
  // tries the shortest ring, an assembly inside itself.
  CREINS(&sub, &root, &none, &itype, &out, &err);
  EXPECT_EQ(err, PSK_ERR_WRONG_CLASS);
  CREINS(&root, &root, &none, &itype, &out, &err);
  EXPECT_EQ(err, PSK_ERR_WRONG_CLASS);
  CREINS(&root, &cube.faces[0], &none, &itype, &out, &err);
  EXPECT_EQ(err, PSK_ERR_WRONG_CLASS);
  int bad = 5072;
  CREINS(&root, &cube.body, &none, &bad, &out, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_TOKEN);
  bad = 5052;
  CREASS(&bad, &out, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_TOKEN);
  EXPECT_EQ(out, 0);
}

TEST_F(topology, attach_checks_run_only_while_parameter_12_is_0_and_10_is_1) {
  // A point 1e-4 m off the edge's line is refused with the checks on, taken with them off;
  // one within the session precision is taken either way.
  // Parameter 10 at 0 (as the bridge sets it with 12 at 1) also turns the checks off.
  struct row {
    double offset;
    int no_check, check;
    int ifail;
  } rows[] = {
      {1e-4, 0, 1, PSK_ERR_BAD_GEOMETRY}, {1e-4, 1, 1, 0}, {1e-4, 0, 0, 0}, {1e-9, 0, 1, 0}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.offset);
    double ignored = 0;
    int param = PSK_PARAM_NO_CHECK, param10 = PSK_PARAM_CHECK_GEOMETRY, err = 0, err10 = 0;
    // Both parameters are set again for each row, since they belong to the session and would carry
    // over from the row before.
    SEINTP(&param, &r.no_check, &ignored, &err);
    SEINTP(&param10, &r.check, &ignored, &err10);
    ASSERT_EQ(err + err10, 0);
    fx_body wire = fx_line_wire({0, 0, 0}, {1, 0, 0});
    ASSERT_EQ(wire.ifail, 0);
    int loose = 0;
    double x = 1, y = r.offset, z = 0;
    CRCAPO(&x, &y, &z, &loose, &err);
    // A third vertex is not needed: detach the end point and try the moved one.
    std::vector<int> vertices = components(wire.body, PSK_CLASS_VERTEX);
    // The second vertex is the wire's end at x = 1, the place the loose point is tried against. It
    // must be detached first, as geometry already attached is refused for that reason alone.
    int v = vertices[1], one = 1;
    DETGEO(&v, &err);
    ASSERT_EQ(err, 0);
    // Taken after the detach, so a refused attach has to leave the vertex without a point and the
    // session otherwise unchanged.
    std::string before = psk_dump();
    ATTGEO(&v, &loose, &one, &err);
    EXPECT_EQ(err, r.ifail);
    if (err) {
      EXPECT_EQ(psk_dump(), before);
    }
  }
  // Against a face: a vertex off the plane, a plane through the vertices.
  int param = PSK_PARAM_NO_CHECK, zero = 0, err = 0;
  double ignored = 0;
  // Only parameter 12 is set here. Parameter 10 is still 1 from the last row above, and the checks
  // need both.
  SEINTP(&param, &zero, &ignored, &err);
  fx_body sheet = fx_square_sheet(1.0);
  ASSERT_EQ(sheet.ifail, 0);
  int face = sheet.faces[0], plane = 0, one = 1;
  DETGEO(&face, &err);
  // The sheet's vertices lie at z = 0, so a plane at 2e-4 misses them and is refused, and the same
  // plane moved to 0 is taken.
  double p[3] = {0, 0, 2e-4}, n[3] = {0, 0, 1};
  CRPLSU(p, n, &plane, &err);
  ATTGEO(&face, &plane, &one, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_GEOMETRY);
  p[2] = 0;
  CRPLSU(p, n, &plane, &err);
  ATTGEO(&face, &plane, &one, &err);
  EXPECT_EQ(err, 0);
  ATTGEO(&face, &plane, &one, &err);
  EXPECT_EQ(err, PSK_ERR_GEOMETRY_ATTACHED);
  // An injected 999 changes nothing and is logged as injected.
  DETGEO(&face, &err);
  std::string detached = psk_dump();
  psk_fault("ATTGEO", 1, PSK_ERR_BAD_GEOMETRY, 0, 0);
  ATTGEO(&face, &plane, &one, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_GEOMETRY);
  EXPECT_EQ(psk_dump(), detached);
  EXPECT_EQ(psk_calls().back().routine, "ATTGEO");
  EXPECT_EQ(psk_calls().back().injected, 1);
  // The fault was set for one call, so the same attach now goes through.
  ATTGEO(&face, &plane, &one, &err);
  EXPECT_EQ(err, 0);
  // A curve attached after its vertex points: a line 1e-4 m beside them is refused.
  std::vector<int> edges = components(sheet.body, PSK_CLASS_EDGE);
  DETGEO(&edges[0], &err);
  double beside[3] = {0, 1e-4, 0}, along[3] = {1, 0, 0};
  int line = 0;
  CRLICU(beside, along, &line, &err);
  ATTGEO(&edges[0], &line, &one, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_GEOMETRY);
  // Wrong partners and senses.
  ATTGEO(&edges[0], &plane, &one, &err);
  EXPECT_EQ(err, PSK_ERR_WRONG_CLASS);
  int two = 2;
  // The face has its plane by now, yet the answer is the bad token: the sense is judged before the
  // attached geometry.
  ATTGEO(&face, &plane, &two, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_TOKEN);
}

TEST_F(topology, attach_refuses_a_curve_whose_derivative_vanishes_on_the_edge) {
  // A quadratic B-curve with its first two points together: no tangent at its start.
  fx_body wire = fx_line_wire({0, 0, 0}, {1, 0, 0});
  ASSERT_EQ(wire.ifail, 0);
  int dim = 3, order = 3, n = 3, zero = 0, result = 0, curve = 0, err = 0;
  // Six knots are three points plus order 3. The curve is x = t * t, so it meets the wire's ends
  // at 0 and 1 exactly and only its zero derivative at t = 0 can cause the refusal.
  double points[9] = {0, 0, 0, 0, 0, 0, 1, 0, 0}, knots[6] = {0, 0, 0, 1, 1, 1};
  CRBSPC(&dim, &order, &n, points, knots, &zero, &result, &curve, &err);
  ASSERT_EQ(err, 0);
  int edge = components(wire.body, PSK_CLASS_EDGE)[0], one = 1, param = PSK_PARAM_NO_CHECK;
  DETGEO(&edge, &err);
  ATTGEO(&edge, &curve, &one, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_GEOMETRY);
  double ignored = 0;
  // With the checks off the same curve is taken, which shows that the refusal came from them and
  // not from the curve itself.
  SEINTP(&param, &one, &ignored, &err);
  ATTGEO(&edge, &curve, &one, &err);
  EXPECT_EQ(err, 0);
}

TEST_F(topology, invariant_check_names_broken_links) {
  fx_body cube = fx_unit_cube();
  ASSERT_EQ(cube.ifail, 0);
  ASSERT_EQ(psk_topology_problems(cube.body), "");
  // A fin moved to another edge: the old edge lists a fin that names someone else, the new
  // one does not list it, and the loop no longer chains.
  std::vector<int> fins = components(cube.faces[0], PSK_CLASS_FIN);
  std::vector<int> edges = components(cube.faces[1], PSK_CLASS_EDGE);
  // Writes the link directly, past the routines that keep both sides in step. The first two faces
  // are the bottom and the top and share no edge, so the fin is sure to name a different one.
  psk_modify(fins[0])->link[0] = edges[0];
  std::string problems = psk_topology_problems(cube.body);
  EXPECT_NE(problems.find("its edge does not list the fin"), std::string::npos);
  EXPECT_NE(problems.find("fin does not name its edge"), std::string::npos);
  EXPECT_NE(problems.find("loop does not chain"), std::string::npos);
  EXPECT_EQ(psk_topology_problems(fins[0]), "not a body\n");
}

TEST_F(topology, roll_back_returns_to_the_dump_at_the_mark) {
  // Built before the mark, so the roll back has to bring back a deleted body as well as remove the
  // new ones.
  fx_body kept = fx_unit_cube();
  ASSERT_EQ(kept.ifail, 0);
  int err = 0;
  ROLSMK(&err);
  ASSERT_EQ(err, 0);
  std::string at_mark = psk_dump();
  fx_body cube = fx_unit_cube();
  ASSERT_EQ(cube.ifail, 0);
  fx_body sheet = fx_square_sheet(2.0);
  ASSERT_EQ(sheet.ifail, 0);
  // Three kinds of change follow the mark: new bodies, a surface detached from an old face, and
  // the old body deleted. The restored body must have its surface again.
  DETGEO(&kept.faces[0], &err);
  DELENT(&kept.body, &err);
  ASSERT_EQ(err, 0);
  // Without this the comparison after the roll back could hold simply because nothing had changed.
  EXPECT_NE(psk_dump(), at_mark);
  ROLBLM(&err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(psk_dump(), at_mark);
  EXPECT_EQ(psk_topology_problems(kept.body), "");
  // The mark stays: a second round comes back to it too.
  DELENT(&kept.body, &err);
  ROLBLM(&err);
  EXPECT_EQ(psk_dump(), at_mark);
}

TEST_F(topology, delete_takes_a_body_with_its_topology_and_leaves_geometry) {
  fx_body cube = fx_unit_cube();
  ASSERT_EQ(cube.ifail, 0);
  // Fins are not among cube.tags, which follow the description, so they are gathered apart. Fins
  // and points must both be collected before the delete, as there is no body to ask afterwards.
  std::vector<int> topology_tags = components(cube.body, PSK_CLASS_FIN);
  std::vector<int> points = components(cube.body, PSK_CLASS_POINT);
  int err = 0;
  // A face cannot be deleted on its own. The call is refused and the body is still there for the
  // delete that follows.
  DELENT(&cube.faces[0], &err);
  EXPECT_EQ(err, PSK_ERR_UNSUPPORTED);
  DELENT(&cube.body, &err);
  ASSERT_EQ(err, 0);
  for (int t : cube.tags) EXPECT_EQ(psk_get(t), nullptr);
  for (int t : topology_tags) EXPECT_EQ(psk_get(t), nullptr);
  ASSERT_EQ(points.size(), 8u);
  for (int p : points) EXPECT_NE(psk_get(p), nullptr);
}

// ---- solids face outwards and have a positive volume ----

struct face_sample {
  int face;
  std::array<double, 3> p;       // a point of the face
  std::array<double, 3> inside;  // a point inside the solid, seen through the face at p
};

std::array<double, 3> sub(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
double dot(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The face normal (ENPOPS normal times the face sense) at a point of the face.
std::array<double, 3> face_normal(int face, const std::array<double, 3>& p) {
  int surface = 0, sense = 0, err = 0;
  IDSOFF(&face, &surface, &sense, &err);
  EXPECT_EQ(err, 0);
  double uv[2], at[3];
  std::array<double, 3> n{};
  ENPAPS(&surface, p.data(), uv, &err);
  EXPECT_EQ(err, 0);
  ENPOPS(&surface, uv, at, n.data(), &err);
  EXPECT_EQ(err, 0);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(at[k], p[k], 1e-9);
  double s = sense ? 1.0 : -1.0;
  return {s * n[0], s * n[1], s * n[2]};
}

// (1/3) of the integral of p.n over a loopless face: the whole surface box, midpoint rule.
double loopless_flux(int face) {
  // Splits the parameter box into 96 by 96 cells and evaluates each at its middle. For the torus
  // the integrand is a low-order trigonometric polynomial over full periods, which equal steps sum
  // exactly but for rounding, so the result meets the tight tolerance of the volume check.
  int surface = 0, sense = 0, err = 0;
  IDSOFF(&face, &surface, &sense, &err);
  double box[4];
  ENSUPA(&surface, box, &err);
  EXPECT_EQ(err, 0);
  const int m = 96;
  double sum = 0, du_step = (box[1] - box[0]) / m, dv_step = (box[3] - box[2]) / m;
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < m; ++j) {
      double uv[2] = {box[0] + (i + 0.5) * du_step, box[2] + (j + 0.5) * dv_step};
      double p[3], du[3], dv[3], n[3];
      EXPECT_EQ(psk_surface_eval(surface, uv[0], uv[1], p, du, dv, n), 0);
      // The cross product of the derivatives is used for its length only, the area per unit of u
      // and v. The direction comes from the surface normal and the face sense.
      double c[3] = {du[1] * dv[2] - du[2] * dv[1], du[2] * dv[0] - du[0] * dv[2],
                     du[0] * dv[1] - du[1] * dv[0]};
      double area = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
      double s = sense ? 1.0 : -1.0;
      sum += s * (p[0] * n[0] + p[1] * n[1] + p[2] * n[2]) * area * du_step * dv_step;
    }
  return sum / 3.0;
}

struct solid_case {
  const char* name;
  std::function<fx_body()> make;
  double volume;
  // Samples per face, and each face's area where p.n is constant over it (0: a loopless
  // face, integrated over its whole surface).
  std::function<std::vector<face_sample>(const fx_body&)> samples;
  // Must follow the order of the body's faces, since the two are matched by position.
  std::function<std::vector<double>()> areas;
};

TEST_F(topology, analytic_solids_face_outwards_and_have_a_positive_volume) {
  const double pi = std::acos(-1.0);
  const double r = 0.3, h = 0.7, R = 0.5, rt = 0.125;
  // The angles start at 0.3, so no sample falls on angle 0. Five points at radius 0.3 are 72
  // degrees apart.
  auto ring = [](double radius, double z, int n) {
    std::vector<std::array<double, 3>> out;
    for (int k = 0; k < n; ++k) {
      double a = 0.3 + 2.0 * std::acos(-1.0) * k / n;
      out.push_back({radius * std::cos(a), radius * std::sin(a), z});
    }
    return out;
  };
  std::vector<solid_case> cases = {
      {"box",
       [] {
         return fx_box({-0.1, 0.2, 0.3}, {0.4, 0.9, 0.55});
       },
       0.5 * 0.7 * 0.25,
       [](const fx_body& b) {
         std::vector<face_sample> s;
         const std::array<double, 3> lo = {-0.1, 0.2, 0.3}, hi = {0.4, 0.9, 0.55};
         std::array<double, 3> mid = {0.15, 0.55, 0.425};
         for (size_t f = 0; f < 6; ++f) {
           // The outward direction fixes one coordinate on the high or low side of the box, and t
           // spreads the other two. For (0, 0, -1) and t = 0.5 the sample is (0.15, 0.55, 0.3).
           std::array<double, 3> out = fx_unit_cube_outward(41 + static_cast<int>(f));
           for (double t : {0.2, 0.5, 0.8}) {
             std::array<double, 3> p;
             for (int k = 0; k < 3; ++k)
               p[k] = out[k] > 0 ? hi[k] : out[k] < 0 ? lo[k] : lo[k] + t * (hi[k] - lo[k]);
             s.push_back({b.faces[f], p, mid});
           }
         }
         return s;
       },
       [] {
         // In pairs for the faces across z, y and x. Across z, p.n is 0.55 and -0.3, giving 0.25 *
         // 0.35 = 0.0875. The other pairs give the same, and a third of the sum is the box volume
         // 0.0875.
         return std::vector<double>{0.5 * 0.7,  0.5 * 0.7,  0.5 * 0.25,
                                    0.5 * 0.25, 0.7 * 0.25, 0.7 * 0.25};
       }},
      {"cylinder", [&] { return fx_cylinder(r, h); }, pi * r * r * h,
       [&](const fx_body& b) {
         std::vector<face_sample> s;
         std::array<double, 3> mid = {0, 0, h / 2};
         for (double z : {0.1, 0.5})
           for (auto p : ring(r, z, 5)) s.push_back({b.faces[0], p, mid});
         for (auto p : ring(r / 2, 0, 4)) s.push_back({b.faces[1], p, mid});
         for (auto p : ring(r / 3, h, 4)) s.push_back({b.faces[2], p, mid});
         return s;
       },
       [&] {
         // On the side p.n is r, which gives 2 * pi * r * r * h. The base lies at z = 0 and adds
         // nothing, and the top adds pi * r * r * h. A third of the sum is the volume.
         return std::vector<double>{2 * pi * r * h, pi * r * r, pi * r * r};
       }},
      {"cone", [&] { return fx_cone(r, h); }, pi * r * r * h / 3,
       [&](const fx_body& b) {
         std::vector<face_sample> s;
         std::array<double, 3> mid = {0, 0, h / 4};
         for (double z : {0.1, 0.4})
           for (auto p : ring(r * (1 - z / h), z, 5)) s.push_back({b.faces[0], p, mid});
         for (auto p : ring(r / 2, 0, 4)) s.push_back({b.faces[1], p, mid});
         return s;
       },
       [&] {
         // On the slope p.n is r * h / sqrt(r * r + h * h), so the root cancels against the slant
         // length in the area. The base is at z = 0 and adds nothing, leaving pi * r * r * h / 3.
         return std::vector<double>{pi * r * std::sqrt(r * r + h * h), pi * r * r};
       }},
      {"sphere", [&] { return fx_sphere(r); }, 4 * pi * r * r * r / 3,
       [&](const fx_body& b) {
         std::vector<face_sample> s;
         for (double z : {-0.8, 0.0, 0.6})
           for (auto p : ring(r * std::sqrt(1 - z * z), r * z, 5))
             s.push_back({b.faces[0], p, {0, 0, 0}});
         return s;
       },
       [&] { return std::vector<double>{4 * pi * r * r}; }},
      {"torus", [&] { return fx_torus(R, rt); }, 2 * pi * pi * R * rt * rt,
       [&](const fx_body& b) {
         std::vector<face_sample> s;
         for (double phi : {0.0, 1.0, 2.5, 4.0})
           for (auto p : ring(R + rt * std::cos(phi), rt * std::sin(phi), 5)) {
             // The inner point is the centre of the tube at the same angle round the axis. The
             // middle of the whole torus would not do, as it lies in the hole, outside the solid.
             double q = std::hypot(p[0], p[1]);
             s.push_back({b.faces[0], p, {R * p[0] / q, R * p[1] / q, 0}});
           }
         return s;
       },
       [] { return std::vector<double>{0}; }},
  };
  for (const solid_case& k : cases) {
    SCOPED_TRACE(k.name);
    fx_body b = k.make();
    ASSERT_EQ(b.ifail, 0);
    EXPECT_EQ(psk_topology_problems(b.body), "");
    EXPECT_EQ(body_type(b.body), PSK_BODY_SOLID);
    // Outwards: the face normal points away from the inside at every sample.
    std::map<int, std::vector<double>> flux;  // p.n per face
    for (const face_sample& s : k.samples(b)) {
      std::array<double, 3> n = face_normal(s.face, s.p);
      EXPECT_GT(dot(n, sub(s.p, s.inside)), 0.0);
      // Kept by face, because the volume step needs p.n for each face and checks that its samples
      // agree.
      flux[s.face].push_back(dot(n, s.p));
    }
    // Volume by the divergence theorem: (1/3) sum over faces of p.n dA.
    std::vector<double> areas = k.areas();
    double volume = 0;
    for (size_t f = 0; f < b.faces.size(); ++f) {
      // On the torus p.n varies over the face, so one sample times the area would be wrong and the
      // surface is integrated instead.
      if (areas[f] == 0) {
        volume += loopless_flux(b.faces[f]);
        continue;
      }
      const std::vector<double>& pn = flux[b.faces[f]];
      // pn[0] is read below, and a face without samples would have been left out of the outward
      // check too.
      ASSERT_FALSE(pn.empty());
      for (double x : pn) EXPECT_NEAR(x, pn[0], 1e-12);  // p.n constant: the closed form holds
      // A sign error on one face would change the sum, so the volume check backs up the normals.
      // Faces in a plane through the origin have p.n = 0 and add nothing here, so only the outward
      // check covers them.
      volume += pn[0] * areas[f] / 3.0;
    }
    EXPECT_GT(volume, 0.0);
    // These volumes are all below 1, so the tolerance comes out as an absolute 1e-9.
    EXPECT_NEAR(volume, k.volume, 1e-9 * std::max(1.0, k.volume));
  }
}

}  // namespace
