// A feature's body read as the B-rep that stands in the history, consuming the solids of
// earlier features; the end-vertex test of edges.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/feature_bodies.h"
#include "dbio/src/UG/RD_UG/ug_read_state.h"
#include "dbio/src/UG/RD_UG/ug_solid_bodies.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/psol.h"
#include "gco/records/vertex.h"
#include "ug_feature_reader_fixture.h"

namespace {

struct feature_bodies : feature_reader_fixture {
  std::vector<feat_struc> feat = std::vector<feat_struc>(4);
  int out_word = 0;
  void SetUp() override {
    feature_reader_fixture::SetUp();
    for (size_t i = 0; i < feat.size(); ++i) std::snprintf(feat[i].fname, sizeof feat[i].fname, "F(%zu)", i);
  }
  void TearDown() override {
    reset_ug_read_state();
    reset_ug_solid_lists();
    feature_reader_fixture::TearDown();
  }
  int read(int index) {
    return read_feature_body(body, 4, index, feat.data(), slots(), block.capacity, &next, &out_word, 0);
  }
  const gco::psol* psol_at(int i) {
    return header_type(i) == GCO_PSOL ? static_cast<const gco::psol*>(slots()[i].record) : nullptr;
  }
  // Every face, surface, edge, curve and vertex slot of B-rep slot b.
  std::vector<int> brep_slots(int b) {
    std::vector<int> out;
    const auto* s = static_cast<const gco::bsolid*>(slots()[b].record);
    for (int k = 0; k < bsolid_face_count(s); ++k) {
      const int f = s->faceid[k];
      const auto* face = static_cast<const gco::face*>(slots()[f].record);
      out.push_back(f);
      out.push_back(face->surfid);
      for (int u = 0; u < face_edge_use_count(face); ++u) {
        const int e = face->edgeptr[u];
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
  const int old = p->prim_id;
  ASSERT_EQ(header_type(old), GCO_BSOLID);
  EXPECT_EQ(slots()[old].header->subordinate, 'g');
  EXPECT_EQ(slots()[prim].id, static_cast<int>(body));
  const std::vector<int> parts = brep_slots(old);
  ASSERT_GT(parts.size(), 6u * 2u);
  // Feature 1 was consumed into feature 0's solid before; feature 2 reads the body again
  // with it as its target.
  feat[0].ftype_id = FEAT_PRIM;
  feat[1].ftype_id = -3;
  feat[1].gco_id = prim;
  feat[2].target_ref_feats = {body};
  feat[2].num_target_ref_feats = 1;
  ASSERT_EQ(read(2), 0) << log();
  const int now = feat[2].gco_id;
  ASSERT_NE(psol_at(now), nullptr);
  EXPECT_GT(now, prim);
  EXPECT_EQ(feat[2].ftype_id, FEAT_PRIM);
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
  EXPECT_EQ(read_feature_body(body, 4, 1, feat.data(), slots(), next, &next, &out_word, 0), 0);
  EXPECT_EQ(next, at);
  EXPECT_EQ(feat[1].gco_id, 3);
  EXPECT_EQ(slots()[5].id, 555);
  EXPECT_EQ(feat[0].gco_id, 5);
}

TEST_F(feature_bodies, edges_match_on_equal_ends_in_either_order) {
  const double pts[5][3] = {{0, 0, 0}, {1, 2, 3}, {1, 2, 3}, {0, 0, 0}, {1e-6, 0, 0}};
  for (int i = 0; i < 5; ++i) {  // vertices at slots 20.., ids 120..
    slots()[20 + i].header = create_entity_header(600, GCO_VERTEX, 1, 'm', 'y', 'y', 'n');
    slots()[20 + i].record = create_vertex(2300, pts[i], 0, 0, nullptr);
    slots()[20 + i].id = 120 + i;
  }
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

}  // namespace
