// A feature's body read as the B-rep that stands in the history, consuming the solids of
// earlier features; the end-vertex test of edges.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/feature_bodies.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/solids/ug_solid_bodies.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/psol.h"
#include "gco/records/vertex.h"
#include "ug_feature_reader_fixture.h"

namespace {

// Reads a part's body into the slot block with read_feature_body and checks how feature records
// and slots change when a later feature takes over an earlier solid. The two sides refer to each
// other: a record's gco_id is a slot index, a reference list holds slot ids, and a consumed slot
// gets the id -1. The other tests build vertices, edges and faces by hand, to check the comparison
// of edge ends and the re-edging of an attached face. They set next after filling the slots,
// because it bounds the slots the calls look at.
struct feature_bodies : feature_reader_fixture {
  std::vector<feat_struc> feat = std::vector<feat_struc>(4);
  int out_word = 0;
  void SetUp() override {
    feature_reader_fixture::SetUp();
    for (size_t i = 0; i < feat.size(); ++i) std::snprintf(feat[i].fname, sizeof feat[i].fname, "F(%zu)", i);
  }
  // The read state and the solid lists live outside the fixture, so without these two resets one
  // test's solids would still be listed in the next.
  void TearDown() override {
    reset_ug_read_state();
    reset_ug_solid_lists();
    feature_reader_fixture::TearDown();
  }
  // The block's full capacity is the limit here. The test of a body that is not read makes the
  // call itself, with a tighter limit.
  int read(int index) {
    return read_feature_body(body, 4, index, feat.data(), slots(), block.capacity, &next, &out_word, 0);
  }
  const gco::psol* psol_at(int i) {
    return header_type(i) == GCO_PSOL ? static_cast<const gco::psol*>(slots()[i].record) : nullptr;
  }
  // Every face, surface, edge, curve and vertex slot of B-rep slot b.
  std::vector<int> brep_slots(int b) {
    // Entries repeat: an edge used by two faces is listed at both uses, with its curve and
    // vertices. That suits a check made slot by slot, but the size is no count of distinct slots.
    std::vector<int> out;
    const auto* s = static_cast<const gco::bsolid*>(slots()[b].record);
    for (int k = 0; k < bsolid_face_count(s); ++k) {
      const int f = s->faceid[k];
      const auto* face = static_cast<const gco::face*>(slots()[f].record);
      out.push_back(f);
      out.push_back(face->surfid);
      for (int u = 0; u < face_edge_use_count(face); ++u) {
        const int e = face->edgeptr[u];
        // The slot's type is checked before the cast, since the record of another type must not be
        // read as an edge.
        if (header_type(e) != GCO_EDGE) continue;
        const auto* edge = static_cast<const gco::edge*>(slots()[e].record);
        out.insert(out.end(), {e, edge->curvid, edge->vertid[0], edge->vertid[1]});
      }
    }
    return out;
  }
};

TEST_F(feature_bodies, a_body_read_again_consumes_the_earlier_solid_and_its_followers) {
  ASSERT_EQ(read(0), 0) << log();
  const int prim = feat[0].gco_id;
  const gco::psol* p = psol_at(prim);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->kind, 14);
  // The body takes two linked slots: the primitive at prim, and the B-rep its prim_id names.
  // Consuming the solid has to retire both.
  const int old = p->prim_id;
  ASSERT_EQ(header_type(old), GCO_BSOLID);
  EXPECT_EQ(slots()[old].header->subordinate, 'g');
  EXPECT_EQ(slots()[prim].id, static_cast<int>(body));
  // Gathered before the second read, which sets the ids of these slots to -1. Six faces with their
  // surfaces make 12 entries, so more than 12 shows that edges were followed as well.
  const std::vector<int> parts = brep_slots(old);
  ASSERT_GT(parts.size(), 6u * 2u);
  // Feature 1 was consumed into feature 0's solid before; feature 2 reads the body again
  // with it as its target.
  feat[0].ftype_id = FEAT_PRIM;
  feat[1].ftype_id = -3;
  feat[1].gco_id = prim;
  // The reference is a slot id and not an index: slot prim carries the id body, which is how this
  // entry leads to feature 0's solid.
  feat[2].target_ref_feats = {body};
  feat[2].num_target_ref_feats = 1;
  ASSERT_EQ(read(2), 0) << log();
  const int now = feat[2].gco_id;
  ASSERT_NE(psol_at(now), nullptr);
  EXPECT_GT(now, prim);
  EXPECT_EQ(feat[2].ftype_id, FEAT_PRIM);
  // The consumed record becomes -3 and its gco_id moves on to the new solid. Feature 1, which
  // pointed at the same slot, has to move with it, or it would be left at a slot whose id is -1.
  EXPECT_EQ(feat[0].ftype_id, -3);
  EXPECT_EQ(feat[0].gco_id, now);
  EXPECT_EQ(feat[1].gco_id, now);
  EXPECT_EQ(slots()[prim].id, -1);
  EXPECT_EQ(slots()[old].id, -1);
  for (int i : parts) EXPECT_EQ(slots()[i].id, -1) << i;
  // The new B-rep keeps its ids.
  EXPECT_EQ(slots()[psol_at(now)->prim_id].id, static_cast<int>(body));
}

TEST_F(feature_bodies, a_consumed_open_solid_tool_is_its_own_solid_whatever_its_class) {
  // An open solid at slot 5 (id 555) that feature 0 stands for, already -3.
  slots()[5].header = create_entity_header(600, GCO_OSOLID, 1, 'm', 'y', 'n', 'g');
  slots()[5].record = create_bsolid(2400, 0, 0, nullptr, nullptr);
  slots()[5].id = 555;
  feat[0].ftype_id = -3;
  feat[0].gco_id = 5;
  feat[1].tool_ref_feats = {555, 556};  // 556 is nowhere: skipped
  ASSERT_EQ(read(1), 0) << log();
  // Feature 0 was already -3 and its slot holds an open solid instead of a primitive; neither
  // keeps it from being moved from slot 5 to feature 1's new solid.
  EXPECT_EQ(feat[0].gco_id, feat[1].gco_id);
  EXPECT_EQ(slots()[5].id, -1);
  EXPECT_EQ(feat[1].ftype_id, FEAT_PRIM);
}

TEST_F(feature_bodies, a_body_not_read_makes_and_consumes_nothing) {
  slots()[5].header = create_entity_header(600, GCO_OSOLID, 1, 'm', 'y', 'n', 'g');
  slots()[5].record = create_bsolid(2400, 0, 0, nullptr, nullptr);
  slots()[5].id = 555;
  feat[0].gco_id = 5;
  feat[1].gco_id = 3;
  feat[1].target_ref_feats = {555};
  const int at = next;
  // The current value of next is also passed as the capacity, so there is no free slot. The call
  // still returns 0: that nothing was made shows in next and gco_id, not in the return value.
  EXPECT_EQ(read_feature_body(body, 4, 1, feat.data(), slots(), next, &next, &out_word, 0), 0);
  EXPECT_EQ(next, at);
  EXPECT_EQ(feat[1].gco_id, 3);
  // The old solid keeps its id and its record, because there is no new solid to take its place.
  EXPECT_EQ(slots()[5].id, 555);
  EXPECT_EQ(feat[0].gco_id, 5);
}

TEST_F(feature_bodies, edges_match_on_equal_ends_in_either_order) {
  // Points 0 and 3 coincide, and so do 1 and 2, but they sit in different slots. Edges can
  // therefore match by coordinates where the vertex slots differ.
  const double pts[5][3] = {{0, 0, 0}, {1, 2, 3}, {1, 2, 3}, {0, 0, 0}, {1e-6, 0, 0}};
  for (int i = 0; i < 5; ++i) {  // vertices at slots 20.., ids 120..
    slots()[20 + i].header = create_entity_header(600, GCO_VERTEX, 1, 'm', 'y', 'y', 'n');
    slots()[20 + i].record = create_vertex(2300, pts[i], 0, 0, nullptr);
    slots()[20 + i].id = 120 + i;
  }
  // Edge 30 runs from (0,0,0) to (1,2,3), 31 runs back between the twin vertices, and 32 shares
  // vertex 20 but ends at twin 22. Edge 33 starts at (1e-6,0,0), which already counts as a
  // different point.
  const int32_t ends[4][2] = {{20, 21}, {22, 23}, {20, 22}, {24, 21}};
  const int32_t faces[1] = {0};
  for (int i = 0; i < 4; ++i) {  // edges at slots 30..
    slots()[30 + i].header = create_entity_header(600, GCO_EDGE, 1, 'm', 'y', 'y', 'n');
    slots()[30 + i].record = create_edge(2200, 0, 1, faces, ends[i]);
    slots()[30 + i].id = 130 + i;
  }
  next = 40;
  const struct {
    int a, b, match;
  } cases[] = {{30, 31, 1},   // reversed ends
               {30, 32, 1},   // same ends, same order (apart by slot only)
               {30, 33, 0},   // one end 1e-6 off
               {30, 20, 0},   // a vertex is not an edge
               {30, 400, 0},  // past the block
               {-1, 30, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(edges_share_end_vertices(slots(), next, c.a, c.b), c.match) << c.a << " " << c.b;
}

// Re-edging on unit squares: an earlier body's face at slots 10-18 (vertices 10-13, edges
// 14-17, face 18) and an attached face read from slot 20 on (20-28).
struct reedge : feature_reader_fixture {
  void square(int base, double dx, int nface) {
    const double pts[4][3] = {{dx, 0, 0}, {dx + 1, 0, 0}, {dx + 1, 1, 0}, {dx, 1, 0}};
    for (int k = 0; k < 4; ++k) {
      // Edge k starts at vertex k, and (k + 3) % 4 is the edge before it. With base 10, vertex 10
      // lists edges 14 and 17, and edge 17 closes the loop from vertex 13 to vertex 10.
      const int32_t edges[2] = {base + 4 + k, base + 4 + (k + 3) % 4};
      put(base + k, GCO_VERTEX, create_vertex(2300, pts[k], 0, 2, edges));
      // nface says how many of these entries count. With 1 the edge is open and 999 plays no part;
      // with 2 it has a second face already.
      const int32_t faces[2] = {base + 8, 999};
      const int32_t ends[2] = {base + k, base + (k + 1) % 4};
      put(base + 4 + k, GCO_EDGE, create_edge(2200, 0, nface, faces, ends));
    }
    gco::face* f = create_face(2100, 0, 0, 1, 4, 1);
    f->nedges[0] = 4;
    for (int k = 0; k < 4; ++k) f->edgeptr[k] = base + 4 + k;
    put(base + 8, GCO_FACE, f);
  }
  void put(int i, int type, void* record) {
    slots()[i].header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'n');
    slots()[i].record = record;
    slots()[i].id = 1000 + i;
  }
  gco::face* face_at(int i) { return static_cast<gco::face*>(slots()[i].record); }
  gco::edge* edge_at(int i) { return static_cast<gco::edge*>(slots()[i].record); }
  int count(const std::string& line) {
    int n = 0;
    for (size_t at = log().find(line); at != std::string::npos; at = log().find(line, at + 1)) ++n;
    return n;
  }
};

TEST_F(reedge, matching_open_edges_take_the_place_of_the_attached_faces_edges) {
  square(10, 0, 1);
  square(20, 0, 1);
  next = 29;
  // 10 and 20 are the first slots of the earlier body and of the attached face.
  ASSERT_EQ(reedge_attached_face(slots(), &next, 10, 20), 0) << log();
  const gco::face* f = face_at(28);
  EXPECT_EQ(f->dirn, -1);
  for (int k = 0; k < 4; ++k) {
    // Edge 24 + k gives way to the coincident 14 + k, which gains face 28 as its second face and
    // so is no longer open. The dropped edges also leave their vertices, whose curve count falls
    // from 2 to 0.
    EXPECT_EQ(f->edgeptr[k], 14 + k) << k;
    EXPECT_EQ(edge_at(14 + k)->nface, 2);
    EXPECT_EQ(edge_at(14 + k)->faceid[1], 28);
    EXPECT_EQ(slots()[24 + k].id, -1);
    EXPECT_EQ(static_cast<gco::vertex*>(slots()[20 + k].record)->ncurves, 0);
    EXPECT_EQ(static_cast<gco::vertex*>(slots()[10 + k].record)->ncurves, 2);
  }
  EXPECT_EQ(count("has no edges - invalidated"), 4);
}

TEST_F(reedge, an_attached_face_without_open_edges_is_only_reversed) {
  square(10, 0, 1);
  // The squares coincide as before, but these edges have two faces each, so none is open to be
  // replaced.
  square(20, 0, 2);
  next = 29;
  ASSERT_EQ(reedge_attached_face(slots(), &next, 10, 20), 0);
  EXPECT_EQ(face_at(28)->dirn, -1);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(face_at(28)->edgeptr[k], 24 + k);
    EXPECT_EQ(edge_at(14 + k)->nface, 1);
    EXPECT_EQ(slots()[24 + k].id, 1024 + k);
  }
}

TEST_F(reedge, without_matching_ends_the_loop_is_chained_from_the_old_edges) {
  square(10, 0, 1);
  square(20, 5, 1);  // apart: nothing matches
  // The old square's last edge moved away from the others: it cannot be chained.
  const double far[2][3] = {{50, 50, 0}, {60, 50, 0}};
  put(30, GCO_VERTEX, create_vertex(2300, far[0], 0, 0, nullptr));
  put(31, GCO_VERTEX, create_vertex(2300, far[1], 0, 0, nullptr));
  // Edges 14, 15 and 16 chain from vertex 10 to vertex 13 at (0,1,0). Edge 17 would have led on
  // from there, but now lies at y = 50.
  edge_at(17)->vertid[0] = 30;
  edge_at(17)->vertid[1] = 31;
  next = 32;
  ASSERT_EQ(reedge_attached_face(slots(), &next, 10, 20), 0) << log();
  const gco::face* f = face_at(28);
  // In this case the face keeps its dirn of 1, and the -1 goes into the loop's direction[0].
  EXPECT_EQ(f->dirn, 1);
  ASSERT_EQ(f->nedges[0], 4);
  EXPECT_EQ(f->edgeptr[0], 14);
  EXPECT_EQ(f->edgeptr[1], 15);
  EXPECT_EQ(f->edgeptr[2], 16);
  EXPECT_EQ(f->edgeptr[3], 27);  // no edge to chain: the entry stays
  EXPECT_EQ(f->direction[0], -1);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(slots()[24 + k].id, -1) << k;
  // Edge 17 was not taken into the loop, so it does not gain the attached face.
  EXPECT_EQ(edge_at(17)->nface, 1);
  EXPECT_EQ(count("Error - edge matching failed"), 1);
}

TEST_F(reedge, an_attached_face_without_edges_is_refused) {
  square(10, 0, 1);
  // The square ends at slot 18, so a search from 19 up to next finds nothing. Slot 400 lies past
  // next and is refused with the same -1.
  next = 19;
  EXPECT_EQ(reedge_attached_face(slots(), &next, 10, 19), -1);
  EXPECT_NE(log().find("Error - Unable to find edges for attached face"), std::string::npos);
  EXPECT_EQ(reedge_attached_face(slots(), &next, 10, 400), -1);
}

}  // namespace
