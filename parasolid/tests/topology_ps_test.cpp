// Kernel topology of GCO B-reps: the numbering and child lists CRTOBY gets, the body read
// back against the GCO records (classes, counts, body type, each loop's fins and senses
// against the face's edge uses, each edge's vertices), open solids closed by extra faces
// that are pierced again, CRTOBY's refusals explained in the run log, and records that do
// not add up refused before any kernel call. Fixture slots have ids that are not their gco
// ids (100 + gco id).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/brep_ops.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/bridge/topology_ps.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "support/check_fixtures.h"
#include "support/face_fixtures.h"
#include "testsupport/run_log_capture.h"

namespace {

using uses_t = std::vector<std::pair<int, int>>;
using loops_t = std::vector<uses_t>;

// Reads slot `id` as a T with no range or type check. The gco id is the index into `slots`, not
// the slot's own `id` field, and T has to match the type in the slot header. A lone vertex use
// must be negated before it is passed here.
template <class T>
T* rec(gco_block* b, int id) {
  return static_cast<T*>(b->slots[id].record);
}

// Gives each test an empty GCO block, reset bridge state, default bridge options and a running
// kernel session. `b` is the block the fixtures fill. `scratch` stays without slots until
// copy_to_scratch fills it, which the open-solid tests do.
struct topology_ps : ::testing::Test {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  gco_block scratch;
  void SetUp() override {
    reset_ps_interface_state();
    // Tests switch `tolm_diags` on to get the numbering lines in the log; putting the options back
    // both here and in TearDown keeps that from changing the exact log text another test compares.
    ps_bridge_options = ps_bridge_options_rec();
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
  }
  // Faults go before the session stops, because several tests return with one still armed, for
  // example the PIERCE fault of the pierce failure test or the last CRTOBY error of the state
  // table.
  void TearDown() override {
    psk_clear_faults();
    psk_stop_session();
    reset_ps_interface_state();
    ps_bridge_options = ps_bridge_options_rec();
    // Tests on closed solids never fill the scratch block, so it is freed just when a copy gave it
    // slots.
    if (scratch.slots) free_gco_block(&scratch);
  }
  // The solid in slot 0 of a scratch block of its own (the open-solid builder's input).
  void copy_to_scratch(int solid) { ASSERT_EQ(copy_brep_block(b, solid, &scratch), 0); }
};

// ---- GCO fixtures ----

// Topology-only solids: vertices at points, straight string edges, faces on one plane, with
// loops of (use, direction): use k > 0 the k-th edge, -k the k-th vertex alone, 0 no edge.
struct face_spec {
  // With dirn -1 the stored uses run against the kernel loop: the expected loop is read from the
  // last use to the first with each direction negated.
  int dirn = 1;
  loops_t loops;
};
// The vectors keep the order of build_solid's arguments, so the 1-based use k of a face_spec is
// `edges[k - 1]` and use -k is `verts[k - 1]`.
struct built {
  int solid = -1;
  std::vector<int> verts, edges, faces;  // gco ids by index
};

// Adds the plane, the vertices, a curve and an edge for each pair of ends, the faces and last the
// solid. The records point at each other both ways, so links to things not yet made are given
// placeholders first and filled in once the solid has its id.
built build_solid(gco_block* b, int type, const std::vector<std::array<double, 3>>& points,
                  const std::vector<std::pair<int, int>>& edge_ends,
                  const std::vector<face_spec>& faces, const std::vector<int>& shell_sizes) {
  built out;
  const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  // The plane goes in before any vertex or edge, so none of those gets gco id 0. That matters for
  // the face uses, where 0 means no edge and a lone vertex is told apart by the minus sign on its
  // id.
  const int plane =
      facefix::add_entity(b, GCO_PLANE, 'g', create_plane(2500, 0, 0, 1, 0, org, u, v));
  for (const auto& p : points)
    out.verts.push_back(
        facefix::add_entity(b, GCO_VERTEX, 'g', create_vertex(2300, p.data(), 0, 0, nullptr)));
  for (const auto& [a, c] : edge_ends) {
    const auto& p = points[static_cast<size_t>(a)];
    const auto& q = points[static_cast<size_t>(c)];
    const double xyz[6] = {p[0], p[1], p[2], q[0], q[1], q[2]};
    const int curve = facefix::add_entity(
        b, GCO_STRING, 'g',
        create_string({gco::string_item{301, 2, xyz}, gco::string_item{304, 0, nullptr}}));
    // Placeholder faces: which faces use the edge is not known until the face loop has run, and
    // both entries and the face count are overwritten after it.
    const int32_t f[2] = {0, 0};
    const int32_t vv[2] = {out.verts[static_cast<size_t>(a)], out.verts[static_cast<size_t>(c)]};
    out.edges.push_back(facefix::add_entity(b, GCO_EDGE, 'g', create_edge(2200, curve, 1, f, vv)));
  }
  std::vector<std::vector<int>> edge_faces(edge_ends.size());
  for (const face_spec& fs : faces) {
    // The uses of all loops of a face lie in one flat array, so the record is sized with their
    // sum, while `nedges` says how many belong to each loop.
    int nuses = 0;
    for (const auto& l : fs.loops) nuses += static_cast<int>(l.size());
    gco::face* f = create_face(2100, 0, plane, static_cast<int>(fs.loops.size()), nuses, fs.dirn);
    const int fid = facefix::add_entity(b, GCO_FACE, 'g', f);
    // `k` runs on across the loops and is not reset. The first lens face, with loops {1} and {-2},
    // gets nedges 1, 1 and edgeptr {edges[0], -verts[1]}.
    int k = 0;
    for (size_t l = 0; l < fs.loops.size(); ++l) {
      f->nedges[l] = static_cast<int>(fs.loops[l].size());
      for (const auto& [use, dir] : fs.loops[l]) {
        f->edgeptr[k] = use > 0   ? out.edges[static_cast<size_t>(use - 1)]
                        : use < 0 ? -out.verts[static_cast<size_t>(-use - 1)]
                                  : 0;
        f->direction[k++] = dir;
        // Collects the faces of each edge in the order they are built; lone vertices and empty
        // uses add nothing. An edge used twice by one face lists that face twice.
        if (use > 0) edge_faces[static_cast<size_t>(use - 1)].push_back(fid);
      }
    }
    out.faces.push_back(fid);
  }
  // The shell sizes have to add up to the number of faces, since the solid holds one flat face
  // list that is cut into shells by these counts. Two shells of 4 and 4 take the first four faces
  // and then the next four.
  std::vector<int32_t> nf(shell_sizes.begin(), shell_sizes.end());
  std::vector<int32_t> fids(out.faces.begin(), out.faces.end());
  out.solid = facefix::add_entity(
      b, type, 'n',
      create_bsolid(2400, type == GCO_OSOLID, static_cast<int>(nf.size()), nf.data(), fids.data()));
  for (int fid : out.faces) rec<gco::face>(b, fid)->solid = out.solid;
  for (size_t e = 0; e < edge_ends.size(); ++e) {
    auto* er = rec<gco::edge>(b, out.edges[e]);
    // An edge record has room for two faces, so the count is capped at 2 and an unused place gets
    // -1. An edge around an opening ends up with nface 1 and faceid {f, -1}, which marks it as
    // boundary.
    er->nface = static_cast<int>(std::min<size_t>(2, edge_faces[e].size()));
    for (int k = 0; k < 2; ++k)
      er->faceid[k] = k < er->nface ? edge_faces[e][static_cast<size_t>(k)] : -1;
  }
  for (size_t vi = 0; vi < out.verts.size(); ++vi) {
    std::vector<int32_t> list;
    // Testing both ends in one condition lists a ring edge once. In the lens, edge (0, 0) gives
    // vertex 0 a list of one edge, and vertex 1, which no edge touches, gets a null list with
    // ncurves 0.
    for (size_t e = 0; e < edge_ends.size(); ++e)
      if (edge_ends[e].first == static_cast<int>(vi) || edge_ends[e].second == static_cast<int>(vi))
        list.push_back(out.edges[e]);
    auto* vr = rec<gco::vertex>(b, out.verts[vi]);
    vr->solid = out.solid;
    vr->ncurves = static_cast<int>(list.size());
    // The array is handed to the vertex record, which was created without a list; this builder
    // does not free it.
    vr->edgelist = list.empty() ? nullptr : new int32_t[list.size()];
    for (size_t i = 0; i < list.size(); ++i) vr->edgelist[i] = list[i];
  }
  return out;
}

// The unit cube, corner k at (k & 1, k >> 1 & 1, k >> 2 & 1); faces bottom, top, front,
// back, left, right, each loop running anticlockwise seen from outside. Faces listed in
// `flipped` are stored with dirn -1: uses reversed with their directions negated, the same
// kernel loop.
const std::vector<std::pair<int, int>> kCubeEdges = {
    {0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
// Rows hold corner numbers, not edges, and each row closes from its last corner back to its first.
// Every cube edge is walked by two rows in opposite senses: 0-1 is walked 1 to 0 by the bottom row
// and 0 to 1 by the front row. A changed row has to keep this, or the closed cube no longer fits
// together.
const int kCubeLoops[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                              {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};

std::vector<std::array<double, 3>> cube_points(double dz = 0) {
  std::vector<std::array<double, 3>> p;
  for (int k = 0; k < 8; ++k) p.push_back({double(k & 1), double(k >> 1 & 1), (k >> 2 & 1) + dz});
  return p;
}

// Finds the edge joining each pair of neighbouring corners, with direction -1 where the edge is
// stored the other way. The bottom, corners 0 2 3 1, gives (5, +1), (2, +1), (6, -1), (1, -1).
// Flipped, it is stored as (1, +1), (6, +1), (2, -1), (5, -1) with dirn -1.
face_spec cube_face(int f, bool flipped) {
  uses_t loop;
  for (int k = 0; k < 4; ++k) {
    const int a = kCubeLoops[f][k], c = kCubeLoops[f][(k + 1) % 4];
    for (size_t e = 0; e < kCubeEdges.size(); ++e) {
      // Edge numbers are raised by one because use 0 stands for no edge and a negative use for a
      // vertex.
      if (kCubeEdges[e] == std::make_pair(a, c)) loop.push_back({int(e) + 1, 1});
      if (kCubeEdges[e] == std::make_pair(c, a)) loop.push_back({int(e) + 1, -1});
    }
  }
  face_spec fs;
  if (flipped) {
    fs.dirn = -1;
    fs.loops.assign(1, {});
    for (auto it = loop.rbegin(); it != loop.rend(); ++it)
      fs.loops[0].push_back({it->first, -it->second});
  } else {
    fs.loops = {loop};
  }
  return fs;
}

// The cube with the faces `kept` (indices into bottom, top, ...), the faces `flipped`
// stored with dirn -1.
built cube_solid(gco_block* b, int type, const std::vector<int>& kept,
                 const std::vector<int>& flipped = {0, 4}) {
  // `flipped` holds face numbers, not positions in `kept`, so a flipped face that is not kept has
  // no effect. All 12 edges are built whatever is kept: without the top, four of them have a
  // single face; without top and bottom, eight do.
  std::vector<face_spec> faces;
  for (int f : kept)
    faces.push_back(cube_face(f, std::find(flipped.begin(), flipped.end(), f) != flipped.end()));
  return build_solid(b, type, cube_points(), kCubeEdges, faces, {int(kept.size())});
}

// A one-vertex ring edge bounding two faces (a lens), the first with a second loop holding a
// lone vertex.
built lens_solid(gco_block* b) {
  // The ring edge starts and ends at point 0 and the two faces use it in opposite directions, so
  // it is closed although it has one vertex. Use -2 is the second point, held by a loop of its
  // own.
  return build_solid(b, GCO_BSOLID, {{1, 0, 0}, {0.2, 0.1, 0}}, {{0, 0}},
                     {{1, {{{1, 1}}, {{-2, 1}}}}, {1, {{{1, -1}}}}}, {2});
}

// ---- kernel read-back ----

std::vector<int> items(int list) {
  // Reads a whole kernel list and deletes it, so the caller's list tag is gone afterwards.
  // Positions in a kernel list count from 1. An empty list skips GTTGLI and gives an empty vector.
  int count = 0, err = 0, first = 1;
  COLIST(&list, &count, &err);
  std::vector<int> v(static_cast<size_t>(count));
  if (count) GTTGLI(&list, &first, &count, v.data(), &err);
  EXPECT_EQ(err, 0);
  DELENT(&list, &err);
  return v;
}

// Components of one class, in the kernel's order, which the fin and vertex comparisons below
// depend on. Each use adds a DELENT to the call log through items(), so tests that count calls do
// so before any read-back.
std::vector<int> components(int entity, int cls) {
  int list = 0, count = 0, err = 0;
  IDCOEN(&entity, &cls, &list, &count, &err);
  EXPECT_EQ(err, 0) << "IDCOEN " << entity << " " << cls;
  return err ? std::vector<int>{} : items(list);
}

// The class is the second entry ENENTY returns, so fewer than two entries count as a failure. The
// result is then -1, and the caller's comparison with the expected class fails.
int entity_class(int tag) {
  int types[20] = {}, n = 0, err = 0;
  const int max = 20;
  ENENTY(&tag, &max, types, &n, &err);
  return err || n < 2 ? -1 : types[1];
}

// Returns the negated error on failure, so a failed call shows up in the comparison with the
// expected body type together with its number.
int body_type(int body) {
  int type = 0, err = 0;
  ENBYTY(&body, &type, &err);
  return err ? -err : type;
}

// `tags` holds body, shells, faces, loops, edges and vertices in that order. Counting back from
// the end finds the edges without knowing the number of shells: the closed cube has 1 + 1 + 6 + 6
// + 12 + 8 = 34 tags, so its first edge is at 34 - 12 - 8 = 14. The counts start at -1 so that an
// output never written differs from one set to 0.
struct topo_out {
  std::vector<int> tags, edge_ids, vertex_ids;
  int faces = -1, loops = -1, edges = -1, verts = -1;
  int first_edge() const { return static_cast<int>(tags.size()) - edges - verts; }
};

int make_solid(gco_block* b, int solid, topo_out* o) {
  return create_brep_topology_ps(b, solid, &o->tags, &o->edge_ids, &o->vertex_ids, &o->faces,
                                 &o->loops, &o->edges, &o->verts);
}
// Takes no solid id, because the solid has to be in slot 0 of the block. The call can add faces to
// that block and to the solid's face list, which is why the tests hand it a copy and note the
// original faces beforehand.
int make_open(gco_block* scratch, topo_out* o) {
  return create_open_solid_topology_ps(scratch, &o->tags, &o->edge_ids, &o->vertex_ids, &o->faces,
                                       &o->loops, &o->edges, &o->verts);
}

// Checks the kernel body against the GCO faces `faces` (the solid's own, in order, in
// `shells` shells): classes by position, counts, every loop's fins (edge and sense, in child
// order: reversed for dirn < 0, sense dirn x direction) or lone vertex, every edge's
// vertices, and the body type.
void expect_body_matches(gco_block* b, const std::vector<int>& faces, int shells, const topo_out& o,
                         int type) {
  SCOPED_TRACE("kernel read-back");
  // The edge and vertex ids run parallel to the last two sections of `tags`, so pairing them by
  // position gives the map from GCO records to kernel entities that every later comparison uses.
  std::map<int, int> edge_tag, vertex_tag;  // gco id -> tag
  const int fe = o.first_edge(), fv = fe + o.edges;
  ASSERT_EQ(static_cast<int>(o.edge_ids.size()), o.edges);
  ASSERT_EQ(static_cast<int>(o.vertex_ids.size()), o.verts);
  for (int i = 0; i < o.edges; ++i) edge_tag[o.edge_ids[size_t(i)]] = o.tags[size_t(fe + i)];
  for (int i = 0; i < o.verts; ++i) vertex_tag[o.vertex_ids[size_t(i)]] = o.tags[size_t(fv + i)];
  // The map folds repeated keys together, so a smaller map than id vector means that one GCO
  // entity was given two identifiers.
  ASSERT_EQ(edge_tag.size(), o.edge_ids.size()) << "an edge numbered twice";
  ASSERT_EQ(vertex_tag.size(), o.vertex_ids.size()) << "a vertex numbered twice";
  ASSERT_EQ(o.faces, static_cast<int>(faces.size()));
  // Checked as an assertion because the code below indexes `tags` by these counts. For an open
  // solid the extra faces and their loops must already be left out, or the total is too large.
  ASSERT_EQ(static_cast<int>(o.tags.size()), 1 + shells + o.faces + o.loops + o.edges + o.verts);
  const int body = o.tags[0];
  EXPECT_EQ(body_type(body), type);
  EXPECT_EQ(static_cast<int>(components(body, PSK_CLASS_SHELL).size()), shells);
  EXPECT_EQ(static_cast<int>(components(body, PSK_CLASS_FACE).size()), o.faces);
  EXPECT_EQ(static_cast<int>(components(body, PSK_CLASS_LOOP).size()), o.loops);
  EXPECT_EQ(static_cast<int>(components(body, PSK_CLASS_EDGE).size()), o.edges);
  EXPECT_EQ(static_cast<int>(components(body, PSK_CLASS_VERTEX).size()), o.verts);
  for (size_t p = 0; p < o.tags.size(); ++p) {
    const int p_i = static_cast<int>(p);
    // The first matching range decides the class. For a closed cube in one shell, position 0 is
    // the body, 1 the shell, 2-7 the faces, 8-13 the loops, 14-25 the edges and 26-33 the
    // vertices.
    const int want = p == 0                    ? PSK_CLASS_BODY
                     : p_i <= shells           ? PSK_CLASS_SHELL
                     : p_i <= shells + o.faces ? PSK_CLASS_FACE
                     : p_i < fe                ? PSK_CLASS_LOOP
                     : p_i < fv                ? PSK_CLASS_EDGE
                                               : PSK_CLASS_VERTEX;
    EXPECT_EQ(entity_class(o.tags[p]), want) << "position " << p;
  }
  // Runs on over all faces, since the loops of the whole body are numbered in one sequence that
  // follows the order of the faces.
  int loop_pos = 1 + shells + o.faces;
  for (size_t fi = 0; fi < faces.size(); ++fi) {
    const gco::face* f = rec<gco::face>(b, faces[fi]);
    const int face_tag = o.tags[size_t(1 + shells) + fi];
    std::vector<int> loops = components(face_tag, PSK_CLASS_LOOP);
    ASSERT_EQ(static_cast<int>(loops.size()), f->ndom) << "face " << faces[fi];
    int k = 0;
    for (int l = 0; l < f->ndom; ++l, ++loop_pos) {
      const int loop = o.tags[size_t(loop_pos)];
      EXPECT_EQ(loops[size_t(l)], loop);
      const int n = f->nedges[l];
      // A single negative use is a loop made of one vertex: the kernel loop must hold that vertex
      // and no fins. `k` still has to move past the use, or the next loop of the face would be
      // read from the wrong place.
      if (n == 1 && f->edgeptr[k] < 0) {
        EXPECT_EQ(components(loop, PSK_CLASS_VERTEX),
                  std::vector<int>{vertex_tag.at(-f->edgeptr[k])});
        EXPECT_TRUE(components(loop, PSK_CLASS_FIN).empty());
        k += n;
        continue;
      }
      std::vector<std::pair<int, int>> want;  // (edge tag, sense)
      for (int u = 0; u < n; ++u) {
        // A dirn -1 face is read from the end of the loop. The cube's bottom is stored as (1, +1),
        // (6, +1), (2, -1), (5, -1); reading starts at index 3 and gives edge 5 with sense -1 x -1
        // = +1, then edge 2 with +1.
        const int at = f->dirn < 0 ? k + n - 1 - u : k + u;
        // An empty use has no edge and therefore no fin in the kernel loop.
        if (f->edgeptr[at] <= 0) continue;
        want.push_back({edge_tag.at(f->edgeptr[at]), (f->dirn < 0 ? -1 : 1) * f->direction[at]});
      }
      std::vector<std::pair<int, int>> got;
      for (int fin : components(loop, PSK_CLASS_FIN)) {
        std::vector<int> e = components(fin, PSK_CLASS_EDGE);
        ASSERT_EQ(e.size(), 1u);
        // A fin does not tell its sense directly here. It is worked out from its place among its
        // edge's two fins: first means +1, second -1. Two fins are required also for the edges
        // around the opening of a sheet body.
        std::vector<int> fins = components(e[0], PSK_CLASS_FIN);  // forward, backward
        ASSERT_EQ(fins.size(), 2u);
        got.push_back({e[0], fins[0] == fin ? 1 : -1});
      }
      // Compares the starting use as well as the cyclic order, so a loop that is correct but
      // begins at another edge fails.
      EXPECT_EQ(got, want) << "face " << faces[fi] << " loop " << l;
      k += n;
    }
  }
  for (const auto& [gid, tag] : edge_tag) {
    const gco::edge* e = rec<gco::edge>(b, gid);
    // The order matters: start vertex first, then end vertex. A ring edge has the same vertex at
    // both ends and the kernel lists it once.
    std::vector<int> want = {vertex_tag.at(e->vertid[0])};
    if (e->vertid[1] != e->vertid[0]) want.push_back(vertex_tag.at(e->vertid[1]));
    EXPECT_EQ(components(tag, PSK_CLASS_VERTEX), want) << "edge " << gid;
  }
}

// Counts calls in the kernel's call log, including those made by the read-back helpers of this
// test if they have already run.
int calls_of(const char* routine) {
  int n = 0;
  for (const psk_call_record& c : psk_calls()) n += c.routine == routine;
  return n;
}

// Returns a copy of the face ids of all shells. The open-solid tests take it before the builder
// runs, because the builder appends its extra faces to the same list.
std::vector<int> solid_faces(gco_block* b, int solid) {
  const gco::bsolid* s = rec<gco::bsolid>(b, solid);
  return std::vector<int>(s->faceid, s->faceid + bsolid_face_count(s));
}

// ---- closed solids ----

TEST_F(topology_ps, closed_box_reads_back_as_its_records_and_the_lists_are_deleted) {
  facefix::add_box(b);  // ids below the cube's, so its gco ids start well above 0
  const built cube = cube_solid(b, GCO_BSOLID, {0, 1, 2, 3, 4, 5});
  topo_out o;
  ASSERT_EQ(make_solid(b, cube.solid, &o), 0);
  EXPECT_EQ(o.faces, 6);
  EXPECT_EQ(o.loops, 6);
  EXPECT_EQ(o.edges, 12);
  EXPECT_EQ(o.verts, 8);
  // 26 child lists (body, shell, 6 faces, 6 loops, 12 edges) and the three lists made;
  // those and the result list deleted again.
  EXPECT_EQ(calls_of("CRLIST"), 29);
  // These counts have to come before expect_body_matches, whose own lists would add further DELENT
  // calls.
  EXPECT_EQ(calls_of("DELENT"), 30);
  EXPECT_EQ(calls_of("CRTOBY"), 1);
  for (const psk_call_record& c : psk_calls())
    if (c.routine == "CRTOBY") {
      // Closed solids go to CRTOBY with option 15201; the open box test below expects 15202
      // instead.
      EXPECT_NE(c.args.find("option 15201"), std::string::npos);
    }
  expect_body_matches(b, cube.faces, 1, o, PSK_BODY_SOLID);
  // Edges as first met along the child lists: the bottom face (dirn -1, its uses stored
  // backwards) starts with the 0-2 edge.
  EXPECT_EQ(o.edge_ids[0], cube.edges[4]);
}

// Repeats the read-back on a box made by another fixture, so the result does not rest on
// build_solid alone.
TEST_F(topology_ps, box_of_the_face_fixtures_reads_back) {
  const facefix::fixture box = facefix::add_box(b);
  topo_out o;
  ASSERT_EQ(make_solid(b, box.solid, &o), 0);
  expect_body_matches(b, box.faces, 1, o, PSK_BODY_SOLID);
}

TEST_F(topology_ps, face_with_dirn_minus_one_lists_its_uses_backwards_and_negated) {
  // The first face normally runs a to c to b and back to a. The uses stored below run b to c to a
  // to b, and reading them backwards with negated directions gives the first loop again, so the
  // solid still closes against its other three faces.
  const checkfix::tet_ids t = checkfix::add_tetrahedron(b, GCO_BSOLID);
  const int* E = t.edges;
  // Uses (e1, +1), (e2, -1), (e3, +1) on a dirn -1 face: the loop is -e3, +e2, -e1, the
  // same loop the tetrahedron's first face had.
  checkfix::set_face_uses(b, t.faces[0], {{{E[3], 1}, {E[1], -1}, {E[0], 1}}});
  rec<gco::face>(b, t.faces[0])->dirn = -1;
  // Switches on the numbering lines checked at the end of the test.
  ps_bridge_options.tolm_diags = 1;
  testsupport::run_log_capture log;
  topo_out o;
  ASSERT_EQ(make_solid(b, t.solid, &o), 0) << log.str();
  // e3 is met first, then e2, then e1.
  ASSERT_GE(o.edge_ids.size(), 3u);
  EXPECT_EQ(o.edge_ids[0], E[0]);
  EXPECT_EQ(o.edge_ids[1], E[1]);
  EXPECT_EQ(o.edge_ids[2], E[3]);
  expect_body_matches(b, std::vector<int>(t.faces, t.faces + 4), 1, o, PSK_BODY_SOLID);
  // Body 1, shell 2, faces 3-6, loops 7-10, edges 11-16, vertices 17-20.
  EXPECT_TRUE(log.has("Initial topology count total 70, faces 4 loops 4 edges 12\n"));
  EXPECT_TRUE(log.has("body 1   shells 2 for children of 1\n"));
  EXPECT_TRUE(log.has("shell [1] faces -  3 4 5 6 for children of 2\n"));
  EXPECT_TRUE(log.has("face [  1] loops -  7 for children of 3\n"));
  EXPECT_TRUE(log.has("loop [  1] edges -   -11 12 -13 for children of 7\n"));
  EXPECT_TRUE(log.has("edge [  1] vertices -   17 18 for children of 11\n"));
}

TEST_F(topology_ps, ring_edge_has_one_vertex_and_a_lone_vertex_is_numbered_first) {
  const built lens = lens_solid(b);
  topo_out o;
  testsupport::run_log_capture log;
  ps_bridge_options.tolm_diags = 1;
  ASSERT_EQ(make_solid(b, lens.solid, &o), 0) << log.str();
  EXPECT_EQ(o.faces, 2);
  EXPECT_EQ(o.loops, 3);
  EXPECT_EQ(o.edges, 1);
  EXPECT_EQ(o.verts, 2);
  // The lone vertex (made after the ring's) comes before every edge vertex.
  EXPECT_EQ(o.vertex_ids, (std::vector<int>{lens.verts[1], lens.verts[0]}));
  expect_body_matches(b, lens.faces, 1, o, PSK_BODY_SOLID);
  // Body 1, shell 2, faces 3-4, loops 5-7, edge 8, vertices 9 (lone) and 10 (ring).
  EXPECT_TRUE(log.has("edge [  1] vertices -   10 for children of 8\n"));
  // A lone vertex loop lists the vertex's identifier, 9, as its child, without a sign. The sign on
  // the -8 of the next loop is the sense of an edge use.
  EXPECT_TRUE(log.has("loop [  2] edges -   9 for children of 6\n"));
  EXPECT_TRUE(log.has("loop [  3] edges -   -8 for children of 7\n"));
}

// ---- open solids ----

TEST_F(topology_ps, open_box_is_closed_by_an_extra_face_that_is_pierced_again) {
  // No top; the bottom stored with dirn -1 (a boundary chain follows the uses' own
  // directions, so the faces around the opening share one dirn).
  const built box = cube_solid(b, GCO_OSOLID, {0, 2, 3, 4, 5}, {0});
  // The copy puts the solid in slot 0 and gives its parts ids of their own, so ids from `box`
  // cannot be used on the scratch block from here on.
  copy_to_scratch(box.solid);
  const std::vector<int> own = solid_faces(&scratch, 0);
  // An added entity takes the next slot, so the count before the call is also the gco id the extra
  // face will have.
  const int before = scratch.count;
  testsupport::run_log_capture log;
  progress_log.debug = 1;
  topo_out o;
  ASSERT_EQ(make_open(&scratch, &o), 0) << log.str();
  // One face added to the block and to the first shell, after the solid's own.
  ASSERT_EQ(scratch.count, before + 1) << log.str();
  const gco::bsolid* s = rec<gco::bsolid>(&scratch, 0);
  EXPECT_EQ(s->nfaces[0], 6);
  EXPECT_EQ(s->faceid[5], before);
  const gco::face* extra = rec<gco::face>(&scratch, before);
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(scratch.slots[before].header->type, GCO_FACE);
  EXPECT_EQ(extra->ndom, 1);
  EXPECT_EQ(extra->nedges[0], 4);
  // The solid's own id in the copy, slot 0.
  EXPECT_EQ(extra->solid, 0);
  // The top square, starting from the first boundary use met (the front face's 4-5 edge,
  // used 5 -> 4); dirn the negated dirn of that face.
  EXPECT_EQ(extra->dirn, -1);
  const gco::face* front = rec<gco::face>(&scratch, own[1]);
  EXPECT_EQ(extra->surfid, front->surfid);
  std::vector<std::pair<int, int>> chain;
  for (int k = 0; k < 4; ++k) chain.push_back({extra->edgeptr[k], extra->direction[k]});
  // Finds an edge of the extra face by the corners it joins, since its id in the copy is not
  // known. A corner number is rebuilt from the coordinates: (1, 0, 1) gives 1 + 0 + 4 = 5. When
  // nothing matches it returns -1, and the comparison of the chain fails.
  auto top_edge = [&](int a, int c) {
    for (int k = 0; k < 4; ++k) {
      const gco::edge* e = rec<gco::edge>(&scratch, extra->edgeptr[k]);
      const double* p = rec<gco::vertex>(&scratch, e->vertid[0])->org;
      const double* q = rec<gco::vertex>(&scratch, e->vertid[1])->org;
      auto corner = [](const double* x) { return int(x[0]) + 2 * int(x[1]) + 4 * int(x[2]); };
      if (corner(p) == a && corner(q) == c) return extra->edgeptr[k];
    }
    return -1;
  };
  // The stored chain runs 5 to 4 to 6 to 7 to 5. With dirn -1 the kernel loop takes it backwards
  // and negated, so edge 4-5, which the front uses with -1, gets +1 from the extra face. Each edge
  // of the opening is thus used once in each sense, as in a closed body.
  EXPECT_EQ(
      chain,
      (std::vector<std::pair<int, int>>{
          {top_edge(4, 5), -1}, {top_edge(4, 6), 1}, {top_edge(6, 7), 1}, {top_edge(5, 7), -1}}));
  // The tags leave the extra face and loop out; the body is a sheet of the five faces.
  EXPECT_EQ(o.faces, 5);
  EXPECT_EQ(o.loops, 5);
  EXPECT_EQ(o.edges, 12);
  EXPECT_EQ(o.verts, 8);
  expect_body_matches(&scratch, own, 1, o, PSK_BODY_SHEET);
  int pierced = 0;
  for (const psk_call_record& c : psk_calls()) {
    if (c.routine == "CRTOBY") {
      EXPECT_NE(c.args.find("option 15202"), std::string::npos);
    }
    if (c.routine == "PIERCE") {
      ++pierced;
      EXPECT_EQ(c.error, 0);
    }
  }
  // One opening means one pierced face; the faces of the solid itself are not pierced.
  EXPECT_EQ(pierced, 1);
  EXPECT_TRUE(
      log.has("DEBUG : Processing brep (he_id = " + std::to_string(scratch.slots[0].id) + ")\n"));
  EXPECT_TRUE(log.has("DEBUG : edge_cnt = 4, add_it = 1\n"));
  EXPECT_TRUE(log.has("DEBUG : Total extra faces = 1, extra loops = 1\n"));
  // The sixth face's identifier is 8 (position 7).
  EXPECT_TRUE(log.has("DEBUG : Piercing face (indx=7) tag "));
}

TEST_F(topology_ps, tube_gets_an_extra_face_at_each_end) {
  // Every face stored with dirn -1: the chains run against the loops and the extra faces get
  // dirn 1.
  const built tube = cube_solid(b, GCO_OSOLID, {2, 3, 4, 5}, {2, 3, 4, 5});
  copy_to_scratch(tube.solid);
  const std::vector<int> own = solid_faces(&scratch, 0);
  const int before = scratch.count;
  topo_out o;
  ASSERT_EQ(make_open(&scratch, &o), 0);
  // The eight one-face edges form two separate chains of four, and each chain gets its own face.
  ASSERT_EQ(scratch.count, before + 2);
  EXPECT_EQ(rec<gco::bsolid>(&scratch, 0)->nfaces[0], 6);
  for (int f : {before, before + 1}) {
    EXPECT_EQ(rec<gco::face>(&scratch, f)->dirn, 1);
    EXPECT_EQ(rec<gco::face>(&scratch, f)->nedges[0], 4);
  }
  EXPECT_EQ(calls_of("PIERCE"), 2);
  EXPECT_EQ(o.faces, 4);
  EXPECT_EQ(o.loops, 4);
  expect_body_matches(&scratch, own, 1, o, PSK_BODY_SHEET);
}

TEST_F(topology_ps, ring_sheet_with_a_lone_vertex_is_closed_by_a_one_edge_face) {
  const checkfix::sheet_ids ring = checkfix::add_ring_sheet(b, 2.0, true, 0.5, 0.25);
  copy_to_scratch(ring.solid);
  const std::vector<int> own = solid_faces(&scratch, 0);
  const int before = scratch.count;
  topo_out o;
  ASSERT_EQ(make_open(&scratch, &o), 0);
  ASSERT_EQ(scratch.count, before + 1);
  const gco::face* extra = rec<gco::face>(&scratch, before);
  EXPECT_EQ(extra->nedges[0], 1);
  EXPECT_EQ(extra->dirn, -1);
  EXPECT_EQ(o.faces, 1);
  EXPECT_EQ(o.loops, 2);
  EXPECT_EQ(o.edges, 1);
  ASSERT_EQ(o.verts, 2);
  // The lone vertex first.
  const gco::face* f = rec<gco::face>(&scratch, own[0]);
  // The ring's use is stored first and the lone vertex second, as a negative id.
  EXPECT_EQ(o.vertex_ids[0], -f->edgeptr[1]);
  expect_body_matches(&scratch, own, 1, o, PSK_BODY_SHEET);
}

// Being stored as an open solid does not by itself make a sheet: with no one-face edge nothing is
// added or pierced, and the body reads back as a solid.
TEST_F(topology_ps, open_solid_with_every_edge_two_faced_adds_and_pierces_nothing) {
  const checkfix::tet_ids t = checkfix::add_tetrahedron(b, GCO_OSOLID);
  copy_to_scratch(t.solid);
  const std::vector<int> own = solid_faces(&scratch, 0);
  const int before = scratch.count;
  testsupport::run_log_capture log;
  progress_log.debug = 1;
  topo_out o;
  ASSERT_EQ(make_open(&scratch, &o), 0);
  EXPECT_EQ(scratch.count, before);
  EXPECT_EQ(rec<gco::bsolid>(&scratch, 0)->nfaces[0], 4);
  EXPECT_EQ(calls_of("PIERCE"), 0);
  EXPECT_TRUE(log.has("DEBUG : edge_cnt = 0, add_it = 0\n"));
  EXPECT_TRUE(log.has("DEBUG : Total extra faces = 0, extra loops = 0\n"));
  expect_body_matches(&scratch, own, 1, o, PSK_BODY_SOLID);
}

TEST_F(topology_ps, open_solid_dump_and_pierce_failure) {
  const built box = cube_solid(b, GCO_OSOLID, {0, 2, 3, 4, 5}, {0});
  copy_to_scratch(box.solid);
  setenv("QVL_DEBUG", "1", 1);
  testsupport::run_log_capture log;
  // PIERCE runs after CRTOBY has succeeded, so this checks that a late failure also leaves the
  // caller with empty tags and zero counts.
  ASSERT_EQ(psk_fault("PIERCE", 1, 900, 0, 0), 0);
  topo_out o;
  EXPECT_EQ(make_open(&scratch, &o), -1);
  // The variable belongs to the whole process, so it is cleared right after the call, ahead of the
  // checks, to keep the dump out of other tests' logs.
  unsetenv("QVL_DEBUG");
  // The record as it was before the extra face.
  EXPECT_TRUE(
      log.has("----------- GCO BREP OBJECT STRUCTURE -----------\n"
              "<int>   brep->complet  = 1\n"
              "<int>   brep->nshells  = 1\n"
              "<int>   brep->nfaces[0]  = 5\n"));
  EXPECT_FALSE(log.has("brep->faceid[  5]"));
  EXPECT_TRUE(log.has("Error 900 in piercing face (tag "));
  EXPECT_TRUE(o.tags.empty());
  EXPECT_EQ(o.faces, 0);
}

// ---- CRTOBY refusals ----

const char* const kSewing = "INFO : ... The body will be created by sewing\n";

std::string fault_head(int state) {
  return "INFO : A fault (" + std::to_string(state) +
         ") has been encountered when creating the topology of the body :-\n";
}

TEST_F(topology_ps, invalid_loop_names_its_identifier) {
  const checkfix::tet_ids t = checkfix::add_tetrahedron(b, GCO_BSOLID);
  // The second face's loop no longer chains: one use turned round.
  gco::face* f = rec<gco::face>(b, t.faces[1]);
  // The loop ran a to b, b to d, d to a. With the middle use turned it goes from a to b and then
  // starts again at d, so the ends no longer meet. No fault is armed: the kernel call finds this
  // itself.
  f->direction[1] = -f->direction[1];
  testsupport::run_log_capture log;
  topo_out o;
  EXPECT_EQ(make_solid(b, t.solid, &o), -1);
  // Loops 7-10: the second face's is 8.
  EXPECT_EQ(log.str(),
            fault_head(15113) +
                "INFO : ... invalid loop 8 : the start and end vertices of the edges in a "
                "loop, taking sense into account, do not all match up\n" +
                kSewing);
  EXPECT_TRUE(o.tags.empty());
  EXPECT_TRUE(o.vertex_ids.empty());
  EXPECT_EQ(o.faces + o.loops + o.edges + o.verts, 0);
  // The lists made for the refused call stay in the session.
  EXPECT_EQ(calls_of("CRLIST"), 1 + 1 + 4 + 4 + 6 + 3);
  EXPECT_EQ(calls_of("DELENT"), 0);
}

// Two tetrahedra in two shells of one body, touching at one vertex.
built touching_tetrahedra(gco_block* b) {
  const std::vector<std::array<double, 3>> p = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                                {1, 0, 1}, {0, 1, 1}, {0, 0, 2}};
  // Tetrahedron a b c d (edges ab, ac, ad, bc, bd, cd), loops as in checkfix.
  auto tet = [](int e0) {
    // `e0` is the number of edges placed before this tetrahedron, so tet(0) uses edges 1-6 and
    // tet(6) uses 7-12.
    const int E0 = e0 + 1, E1 = e0 + 2, E2 = e0 + 3, E3 = e0 + 4, E4 = e0 + 5, E5 = e0 + 6;
    return std::vector<face_spec>{{1, {{{E1, 1}, {E3, -1}, {E0, -1}}}},
                                  {1, {{{E0, 1}, {E4, 1}, {E2, -1}}}},
                                  {1, {{{E2, 1}, {E5, -1}, {E1, -1}}}},
                                  {1, {{{E3, 1}, {E5, 1}, {E4, -1}}}}};
  };
  std::vector<std::pair<int, int>> edges;
  // Point 3 is in both lists, as corner d of the first and corner a of the second. No edge or face
  // is shared, so the two shells meet at that vertex alone.
  for (const auto& t : {std::array<int, 4>{0, 1, 2, 3}, std::array<int, 4>{3, 4, 5, 6}}) {
    const int ends[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    for (const auto& e : ends) edges.push_back({t[size_t(e[0])], t[size_t(e[1])]});
  }
  std::vector<face_spec> faces = tet(0);
  for (const face_spec& f : tet(6)) faces.push_back(f);
  return build_solid(b, GCO_BSOLID, p, edges, faces, {4, 4});
}

TEST_F(topology_ps, non_manifold_vertex_is_located_with_its_edges_and_neighbours) {
  const built two = touching_tetrahedra(b);
  testsupport::run_log_capture log;
  topo_out o;
  EXPECT_EQ(make_solid(b, two.solid, &o), -1);
  // Edges met: ac, bc, ab, bd, ad, cd of each tetrahedron; vertices a, c, b, d of the first
  // (identifiers 32-35), then c, b, d of the second (36-38); the shared vertex is the first's
  // d, the second's a: identifier 35, place 4 after the last edge (31).
  const gco::vertex* v = rec<gco::vertex>(b, two.verts[3]);
  // Three edges come from each tetrahedron. The identifiers in the expected text follow from the
  // counts: body 1, shells 2-3, faces 4-11, loops 12-19, edges 20-31 and vertices 32-38.
  ASSERT_EQ(v->ncurves, 6);
  char line[160];
  std::string want = fault_head(15116) +
                     "ERROR: ... non-manifold vertex 35 : this will be returned where the edges at "
                     "a vertex are not all loop-connected.\n"
                     "INFO : ... Vertex at 0.000000 0.000000 1.000000\n"
                     "INFO : ... Vertex has 6 edges\n";
  const std::vector<int> shell1(two.faces.begin(), two.faces.begin() + 4);
  // Gives a face's place within the first shell, or -1 for a face of the second shell, which is
  // how the report prints it.
  auto place = [&](int face) {
    for (int i = 0; i < 4; ++i)
      if (shell1[size_t(i)] == face) return i;
    return -1;
  };
  // Follows the vertex's own edge list, because the whole log is compared as one string and the
  // report's lines have to come in that order.
  for (int i = 0; i < 6; ++i) {
    const int e = v->edgelist[i];
    const gco::edge* er = rec<gco::edge>(b, e);
    std::snprintf(line, sizeof line, "INFO : ...  edge %d - faces %d %d, index %d %d\n", e,
                  er->faceid[0], er->faceid[1], place(er->faceid[0]), place(er->faceid[1]));
    want += line;
  }
  // Next: the second tetrahedron's c at (0, 1, 1); last: the first's b at (1, 0, 0).
  want += "INFO : ... Next vertex at 0.000000 1.000000 1.000000\n";
  want += "INFO : ... Last vertex at 1.000000 0.000000 0.000000\n";
  want += kSewing;
  EXPECT_EQ(log.str(), want);
  // The edges of the second tetrahedron are not in the first shell.
  EXPECT_TRUE(log.has(", index -1 -1\n"));

  // The vertex lines and the closing line are errors, the heading information.
  progress_log.errors = 0;
  testsupport::run_log_capture quiet;
  EXPECT_EQ(make_solid(b, two.solid, &o), -1);
  EXPECT_EQ(quiet.str(), fault_head(15116));
}

TEST_F(topology_ps, every_crtoby_state_and_error_word_has_its_line) {
  struct row {
    int error, state;
    std::string line;
  };
  const row rows[] = {
      {0, 15102,
       "INFO : ... bad body identifier - either it is not the first id, is not the only "
       "body id, or is not present at all\n"},
      {0, 15103, "INFO : ... duplicate entry in 'ids' integer id 0 occurs more than once\n"},
      {0, 15104,
       "INFO : ... undefined child: identifier in 'childs' (0) is not in 'ids'; this "
       "includes negative ids not referring to edges\n"},
      {0, 15105, "INFO : ... duplicate child: entity has an id (0) repeated in its child list\n"},
      {0, 15106, "INFO : ... wrong type of children of entity 0 \n"},
      {0, 15107, "INFO : ... too few children of entity 0\n"},
      {0, 15108, "INFO : ... too many children of entity 0\n"},
      {0, 15109, "INFO : ... wrong type of parents of entity 0 \n"},
      {0, 15110, "INFO : ... too few parents of entity 0\n"},
      {0, 15111, "INFO : ... too many parents of entity 0\n"},
      {0, 15112,
       "INFO : ... disconnected wire 0: in a wire with two loops, the loops do not match\n"},
      {0, 15113,
       "INFO : ... invalid loop 0 : the start and end vertices of the edges in a loop, "
       "taking sense into account, do not all match up\n"},
      {0, 15114,
       "INFO : ... connected shells: two faces sharing an edge (0) are in different "
       "shells\n"},
      {0, 15115,
       "INFO : ... disjoint shell 0 : the faces in a shell are not all connected (by "
       "edges)\n"},
      // Identifier 0 is no vertex of the list.
      {0, 15116,
       "ERROR: ... non-manifold vertex 0 : this will be returned where the edges at a "
       "vertex are not all loop-connected.\n"
       "INFO : ... Cannot locate vertex coords - failid 0\n"},
      {0, 15199, "INFO : ... unexpected return code\n"},
  };
  const checkfix::tet_ids t = checkfix::add_tetrahedron(b, GCO_BSOLID);
  for (const row& r : rows) {
    // Error 0 with a state set stands for a call that ran but refused the topology. The armed
    // fault names no entity, so the lines print identifier 0.
    ASSERT_EQ(psk_fault("CRTOBY", 1, r.error, r.state, 0), 0);
    testsupport::run_log_capture log;
    topo_out o;
    EXPECT_EQ(make_solid(b, t.solid, &o), -1);
    EXPECT_EQ(log.str(), fault_head(r.state) + r.line + kSewing) << r.state;
    EXPECT_TRUE(o.tags.empty());
    // The fault is cleared before the next row arms its own. The same tetrahedron serves every
    // row, which requires a refused call to leave the records unchanged.
    psk_clear_faults();
  }
  // A non-zero error takes another path: one line with the error number and no line for a state,
  // followed by the same closing line about sewing.
  ASSERT_EQ(psk_fault("CRTOBY", 1, 900, 0, 0), 0);
  testsupport::run_log_capture log;
  topo_out o;
  EXPECT_EQ(make_solid(b, t.solid, &o), -1);
  EXPECT_EQ(log.str(), std::string("INFO : A problem (900) has been encountered when creating the "
                                   "topology of the body\n") +
                           kSewing);
}

TEST_F(topology_ps, reading_the_result_list_can_fail) {
  const checkfix::tet_ids t = checkfix::add_tetrahedron(b, GCO_BSOLID);
  // Here CRTOBY succeeds and reading its result fails, so the log has the read error alone,
  // without the sewing line.
  ASSERT_EQ(psk_fault("GTTGLI", 1, 900, 0, 0), 0);
  testsupport::run_log_capture log;
  topo_out o;
  EXPECT_EQ(make_solid(b, t.solid, &o), -1);
  EXPECT_EQ(log.str(), "Error 900 in reading list of topology tags\n");
  EXPECT_TRUE(o.tags.empty());
}

TEST_F(topology_ps, fault_report_locates_vertices_only_inside_the_list) {
  const checkfix::tet_ids t = checkfix::add_tetrahedron(b, GCO_BSOLID);
  const int verts[2] = {t.verts[2], t.verts[0]};
  // The identifier of the last edge of a tetrahedron, whose edges are 11-16. A vertex's place in
  // the list is its identifier minus 17, so 17 is the first entry and 18 the second.
  const int last_edge = 16;
  {
    // The first vertex: no last vertex line.
    testsupport::run_log_capture log;
    EXPECT_EQ(report_topology_fault_ps(0, 15116, 17, 2, verts, last_edge, b), 0);
    EXPECT_TRUE(
        log.has("INFO : ... Vertex at 0.000000 1.000000 0.000000\n"
                "INFO : ... Vertex has 3 edges\n"));
    EXPECT_TRUE(log.has("INFO : ... Next vertex at 0.000000 0.000000 0.000000\n"));
    EXPECT_FALSE(log.has("Last vertex"));
  }
  // One identifier below the range, one above it and a negative one: 16 is still an edge, and 19
  // would be a third vertex in a list of two.
  for (int bad : {16, 19, -5}) {
    testsupport::run_log_capture log;
    EXPECT_EQ(report_topology_fault_ps(0, 15116, bad, 2, verts, last_edge, b), 0);
    EXPECT_TRUE(
        log.has("INFO : ... Cannot locate vertex coords - failid " + std::to_string(bad) + "\n"));
    EXPECT_FALSE(log.has("Vertex at"));
  }
  {
    // A gco id in the list that is not a vertex gives no vertex lines.
    const int wrong[1] = {t.faces[0]};
    testsupport::run_log_capture log;
    EXPECT_EQ(report_topology_fault_ps(0, 15116, 17, 1, wrong, last_edge, b), 0);
    EXPECT_FALSE(log.has("Vertex"));
    EXPECT_TRUE(log.has(kSewing));
  }
}

// ---- records that do not add up ----

TEST_F(topology_ps, solids_whose_records_do_not_add_up_are_refused_before_the_kernel) {
  // `spoil` damages one record of a fresh tetrahedron and returns the exact log text expected.
  // Through its last argument it can also change which slot is passed as the solid.
  struct row {
    const char* what;
    std::function<std::string(gco_block*, const checkfix::tet_ids&, int*)> spoil;
    bool open = false;  // also through the open-solid builder
  };
  auto num = [](int v) { return std::to_string(v); };
  const std::vector<row> rows = {
      {"face listed twice",
       [&](gco_block* bb, const checkfix::tet_ids& t, int*) {
         rec<gco::bsolid>(bb, t.solid)->faceid[2] = t.faces[0];
         return "Error - B-rep solid " + num(t.solid) + " lists face " + num(t.faces[0]) +
                " twice\n";
       },
       true},
      {"face id beyond the block",
       [&](gco_block* bb, const checkfix::tet_ids& t, int*) {
         rec<gco::bsolid>(bb, t.solid)->faceid[1] = bb->count + 3;
         return "Error - B-rep solid " + num(t.solid) + ": face " + num(bb->count + 3) +
                " is not a face of the block\n";
       }},
      {"face id naming an edge",
       [&](gco_block* bb, const checkfix::tet_ids& t, int*) {
         rec<gco::bsolid>(bb, t.solid)->faceid[3] = t.edges[0];
         return "Error - B-rep solid " + num(t.solid) + ": face " + num(t.edges[0]) +
                " is not a face of the block\n";
       }},
      {"face id taken from the slot id",
       [&](gco_block* bb, const checkfix::tet_ids& t, int*) {
         // Slot ids are 100 + gco id, so this value fails if faces are looked up by index and
         // would pass if they were looked up by slot id.
         const int slot_id = bb->slots[t.faces[0]].id;
         rec<gco::bsolid>(bb, t.solid)->faceid[0] = slot_id;
         return "Error - B-rep solid " + num(t.solid) + ": face " + num(slot_id) +
                " is not a face of the block\n";
       }},
      {"shell face counts",
       [&](gco_block* bb, const checkfix::tet_ids& t, int*) {
         rec<gco::bsolid>(bb, t.solid)->nfaces[0] = -4;
         return "Error - B-rep solid " + num(t.solid) + ": its shell face counts do not add up\n";
       }},
      {"edge use beyond the block",
       [&](gco_block* bb, const checkfix::tet_ids& t, int*) {
         // Far beyond the block, so the use has to be checked against the count before it indexes
         // a slot.
         rec<gco::face>(bb, t.faces[2])->edgeptr[1] = 1 << 30;
         return "Error - face " + num(t.faces[2]) + ": edge use " + num(1 << 30) +
                " is not an edge of the block\n";
       }},
      {"edge use naming a vertex",
       [&](gco_block* bb, const checkfix::tet_ids& t, int*) {
         rec<gco::face>(bb, t.faces[1])->edgeptr[0] = t.verts[1];
         return "Error - face " + num(t.faces[1]) + ": edge use " + num(t.verts[1]) +
                " is not an edge of the block\n";
       },
       true},
      {"edge vertex naming a face",
       [&](gco_block* bb, const checkfix::tet_ids& t, int*) {
         rec<gco::edge>(bb, t.edges[4])->vertid[1] = t.faces[0];
         return "Error - edge " + num(t.edges[4]) + ": vertex " + num(t.faces[0]) +
                " is not a vertex of the block\n";
       },
       true},
      {"negative edge vertex",
       [&](gco_block* bb, const checkfix::tet_ids& t, int*) {
         rec<gco::edge>(bb, t.edges[0])->vertid[0] = -2;
         return "Error - edge " + num(t.edges[0]) + ": vertex -2 is not a vertex of the block\n";
       }},
      {"lone vertex naming an edge",
       [&](gco_block* bb, const checkfix::tet_ids& t, int*) {
         // The first loop is the face's usual one. The second holds a negative use, which has the
         // form of a lone vertex, but the id behind the minus sign is an edge's.
         checkfix::set_face_uses(
             bb, t.faces[3],
             {{{t.edges[3], 1}, {t.edges[5], 1}, {t.edges[4], -1}}, {{-t.edges[2], 1}}});
         return "Error - face " + num(t.faces[3]) + ": lone vertex " + num(t.edges[2]) +
                " is not a vertex of the block\n";
       }},
      {"lone vertex beyond the block",
       [&](gco_block* bb, const checkfix::tet_ids& t, int*) {
         // The negated value does not fit in 32 bits, so it has to be widened before the sign is
         // turned. The expected message prints it as 2147483648.
         checkfix::set_face_uses(
             bb, t.faces[3],
             {{{t.edges[3], 1}, {t.edges[5], 1}, {t.edges[4], -1}}, {{INT32_MIN, 1}}});
         return "Error - face " + num(t.faces[3]) +
                ": lone vertex 2147483648 is not a vertex of "
                "the block\n";
       }},
      {"loop without edges",
       [&](gco_block* bb, const checkfix::tet_ids& t, int*) {
         // The loop counts two uses, yet both are 0, so a check on the number of uses alone would
         // accept it.
         checkfix::set_face_uses(bb, t.faces[1], {{{0, 1}, {0, 1}}});
         return "Face " + num(t.faces[1]) + " heid " + num(bb->slots[t.faces[1]].id) +
                " has no edges !\n";
       },
       true},
      {"face without loops",
       [&](gco_block* bb, const checkfix::tet_ids& t, int*) {
         checkfix::set_face_uses(bb, t.faces[3], {});
         return std::string("Error in edge-vertex topology 14 15\n");
       }},
      {"solid slot holding a face",
       [&](gco_block*, const checkfix::tet_ids& t, int* solid) {
         *solid = t.faces[0];
         return "Error - slot " + num(t.faces[0]) + " holds no B-rep solid\n";
       }},
      {"solid slot beyond the block",
       [&](gco_block* bb, const checkfix::tet_ids&, int* solid) {
         *solid = bb->count;
         return "Error - slot " + num(bb->count) + " holds no B-rep solid\n";
       }},
  };
  int open_checked = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // Each row gets its own block, so the damage done by one does not reach the next.
    facefix::fixture_block own;
    const checkfix::tet_ids t = checkfix::add_tetrahedron(&own.b, GCO_BSOLID);
    int solid = t.solid;
    const std::string want = r.spoil(&own.b, t, &solid);
    // Cleared after the damage is done and just before the call, so the empty log checked below
    // proves that the refusal came before any kernel call.
    psk_clear_calls();
    testsupport::run_log_capture log;
    topo_out o;
    EXPECT_EQ(make_solid(&own.b, solid, &o), -1);
    EXPECT_EQ(log.str(), want);
    EXPECT_TRUE(psk_calls().empty());
    EXPECT_TRUE(o.tags.empty() && o.edge_ids.empty() && o.vertex_ids.empty());
    // The open-solid builder refuses the same records (the loop without edges silently).
    if (!r.open) continue;
    // The open-solid builder works on an open solid in slot 0, so the damaged solid is retyped and
    // copied first. The copy may itself refuse the record, and that row then ends here.
    own.b.slots[t.solid].header->type = GCO_OSOLID;
    gco_block sb;
    if (copy_brep_block(&own.b, t.solid, &sb) != 0) continue;  // the copy refuses it already
    ++open_checked;
    testsupport::run_log_capture log2;
    EXPECT_EQ(make_open(&sb, &o), -1);
    EXPECT_TRUE(psk_calls().empty());
    if (std::string(r.what) == "loop without edges") {
      EXPECT_EQ(log2.str(), "");
    } else {
      EXPECT_NE(log2.str(), "");
    }
    free_gco_block(&sb);
  }
  // Four rows are marked for the open-solid builder. This keeps the test from passing when the
  // copy has refused nearly all of them and the builder was hardly tried.
  EXPECT_GE(open_checked, 2);
}

TEST_F(topology_ps, open_solid_boundary_edge_with_a_bad_face_is_refused) {
  const built box = cube_solid(b, GCO_OSOLID, {0, 2, 3, 4, 5}, {0});
  copy_to_scratch(box.solid);
  // A boundary edge whose face is no face.
  int boundary = -1;
  // Starts at 1 because slot 0 holds the solid. An edge with one face lies on the opening, so the
  // builder has to look up that face when it closes the box.
  for (int i = 1; i < scratch.count; ++i)
    if (scratch.slots[i].header->type == GCO_EDGE && rec<gco::edge>(&scratch, i)->nface == 1) {
      boundary = i;
      break;
    }
  ASSERT_GT(boundary, 0);
  rec<gco::edge>(&scratch, boundary)->faceid[0] = scratch.count + 1;
  const int before = scratch.count;
  testsupport::run_log_capture log;
  topo_out o;
  EXPECT_EQ(make_open(&scratch, &o), -1);
  EXPECT_EQ(log.str(), "Error - edge " + std::to_string(boundary) + ": face " +
                           std::to_string(before + 1) + " is not a face of the block\n");
  // The refusal has to come before an extra face is added, so the block keeps its size.
  EXPECT_EQ(scratch.count, before);
  EXPECT_TRUE(psk_calls().empty());
}

}  // namespace
