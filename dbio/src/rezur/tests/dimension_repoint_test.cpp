// The entity loop's dimension steps: associated curves used by an edge and associated
// vertices re-pointed at their edges, for associative dimensions only.

#include <gtest/gtest.h>

#include <vector>

#include "dbio/src/rezur/read/rezur_entity_loop.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/edge.h"
#include "gco/records/vertex.h"

namespace {

// Slots: 0 curve (entity 10), 1 edge (entity 11) on it from vertex slot 2 to 3, 2 and 3
// vertices (entities 12, 13), 4 a vertex without edges in use (entity 14), 5 a curve no
// edge uses (entity 15).
class DimensionRepoint : public ::testing::Test {
 protected:
  void SetUp() override {
    grow_gco_block(&b, 6);
    b.count = 6;
    const int types[] = {GCO_PCURVE, GCO_EDGE, GCO_VERTEX, GCO_VERTEX, GCO_VERTEX, GCO_PCURVE};
    for (int i = 0; i < 6; ++i) {
      b.slots[i].id = 10 + i;
      b.slots[i].header = create_entity_header(600, types[i], 1, 'm', 'y', 'y', 'g');
      map[10 + i] = i;
    }
    auto* e = create_edge(0);
    e->curvid = 0;
    e->vertid[0] = 2;
    e->vertid[1] = 3;
    b.slots[1].record = e;
    b.slots[0].second_id = 1;
    const double org[3] = {0, 0, 0};
    const int32_t to_edge[] = {5, 1};  // slot 5 is no edge: passed over
    const int32_t none[] = {0};
    b.slots[2].record = create_vertex(2300, org, 0, 2, to_edge);
    b.slots[3].record = create_vertex(2300, org, 0, 1, to_edge + 1);
    b.slots[4].record = create_vertex(2300, org, 0, 1, none);
    d = create_dimension2(-2);
    d->associative = 'y';
  }
  void TearDown() override {
    free_dimension2(&d);
    free_edge(reinterpret_cast<gco::edge**>(&b.slots[1].record));
    for (int i : {2, 3, 4}) free_vertex(reinterpret_cast<gco::vertex**>(&b.slots[i].record));
    for (int i = 0; i < 6; ++i) free_entity_header(&b.slots[i].header);
    free_gco_block(&b);
  }
  void datums(const std::vector<int>& ids) {
    d->ndatum = static_cast<int32_t>(ids.size());
    d->datum = new gco::dim_datum*[ids.size()];
    for (size_t i = 0; i < ids.size(); ++i) d->datum[i] = new gco::dim_datum{ids[i], 0, 2, 0};
  }
  int run() {
    repoint_dimension_edges(&b, d, map.data(), static_cast<int>(map.size()));
    return repoint_dimension_vertices(&b, d, map.data(), static_cast<int>(map.size()));
  }
  gco_block b;
  std::vector<int> map = std::vector<int>(20, -1);
  gco::dimension2* d = nullptr;
};

}  // namespace

TEST_F(DimensionRepoint, CurvesAndVerticesBecomeTheirEdges) {
  datums({10, 12, 13, 14, 15, 99, -3});
  ASSERT_EQ(run(), 0);
  const int want_id[] = {11, 11, 11, 14, 15, 99, -3};
  const int want_point[] = {0, 1, 2, 0, 0, 0, 0};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(d->datum[i]->he_id, want_id[i]) << i;
    EXPECT_EQ(d->datum[i]->dim_point, want_point[i]) << i;
  }
}

TEST_F(DimensionRepoint, NonAssociativeDimensionsStay) {
  datums({10, 12});
  d->associative = 'n';
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(d->datum[0]->he_id, 10);
  EXPECT_EQ(d->datum[1]->he_id, 12);
  EXPECT_EQ(d->datum[1]->dim_point, 0);
}
