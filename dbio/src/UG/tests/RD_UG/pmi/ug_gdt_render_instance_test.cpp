// Reading order of GD&T texts and the plane origin of NX 3D drafting objects.

#include <cstdlib>
#include <vector>

#include "dbio/src/UG/RD_UG/pmi/gdt_render_instance.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_parts.h"
#include "support/ug_fixture.h"

namespace {

struct ug_gdt_render_instance : ug_fixture {
  void SetUp() override {
    ug_fixture::SetUp();
    progress_log.debug = 1;
  }
  // The tags in reading order of texts 101, 102, ... at the given (x, y).
  std::vector<int> order(const std::vector<std::pair<double, double>>& xy) {
    std::vector<tag_t> tags;
    std::vector<double> flat;
    for (size_t i = 0; i < xy.size(); ++i) {
      tags.push_back(static_cast<tag_t>(101 + i));
      flat.insert(flat.end(), {xy[i].first, xy[i].second, 0.0});
    }
    order_gdt_texts(static_cast<int>(tags.size()), tags.data(), reinterpret_cast<double(*)[3]>(flat.data()));
    for (size_t i = 0; i < xy.size(); ++i) {
      // The origins travel with their tags.
      EXPECT_EQ(flat[3 * i + 1], xy[static_cast<size_t>(tags[i]) - 101].second);
    }
    return std::vector<int>(tags.begin(), tags.end());
  }
};

TEST_F(ug_gdt_render_instance, ReadingOrderRowsThenX) {
  EXPECT_EQ(order({{0, 10}, {0, 30}, {0, 20}}), (std::vector<int>{102, 103, 101}));
  EXPECT_TRUE(logged("INFO : Re-ordering GDT texts for y coord\n"));
  EXPECT_EQ(order({{40, 5}, {15, 5 - 1e-7}}), (std::vector<int>{102, 101}));
  EXPECT_TRUE(logged("INFO : Re-ordering GDT texts for x coord\n"));
  // 1e-5 apart is not one row: the higher comes first whatever its x.
  EXPECT_EQ(order({{40, 10.00001}, {15, 10}}), (std::vector<int>{101, 102}));
  EXPECT_EQ(order({{30, 20}, {10, 20}, {20, 20}, {5, 10}}), (std::vector<int>{102, 103, 101, 104}));
}

TEST_F(ug_gdt_render_instance, OriginOfANoteInItsPlane) {
  start();
  tag_t part = 0;
  ASSERT_EQ(UF_PART_new(path("o.prt").c_str(), UF_PART_metric, &part), 0);
  char row[] = "A";
  char* rows[] = {row};
  const double at[3] = {4, 5, 6};
  tag_t note = 0;
  ASSERT_EQ(UF_DRF_create_note(1, rows, at, 0, &note), 0);
  double o[3] = {9, 9, 9};
  EXPECT_EQ(get_3d_drafting_object_origin(note, o), 0);
  EXPECT_NEAR(o[0], 4.0, 1e-12);
  EXPECT_NEAR(o[1], 5.0, 1e-12);
  EXPECT_NEAR(o[2], 6.0, 1e-12);
  // No object: NX's status, origin zero, the warning.
  EXPECT_NE(get_3d_drafting_object_origin(static_cast<tag_t>(999999), o), 0);
  EXPECT_EQ(o[0], 0.0);
  EXPECT_TRUE(logged("Warning - Failure to obtain 3D drafting object origin for tag 999999\n"));
}

}  // namespace
