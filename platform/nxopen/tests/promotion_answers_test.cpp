// Answers for what the stand-in never makes itself: promotions and the objects a view shows
// (occurrences among them), each used once, then the computed result again.

#include <gtest/gtest.h>

#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

struct promotion_answers : nx_fixture {};

TEST_F(promotion_answers, answers_stand_for_promotions_and_shown_objects_once) {
  tag_t part = 0, a = 0, b = 0, view = 0;
  ASSERT_EQ(UF_PART_new(path("p.prt").c_str(), UF_PART_metric, &part), 0);
  ASSERT_EQ(nxk_make_object(part, UF_solid_type, 0, &a), 0);
  ASSERT_EQ(nxk_make_object(part, UF_solid_type, 0, &b), 0);
  ASSERT_EQ(UF_VIEW_ask_work_view(&view), 0);

  ASSERT_EQ(nxk_answer("UF_OBJ_is_object_a_promotion", {1}), 0);
  EXPECT_NE(nxk_answer("UF_OBJ_is_object_a_promotion", {1, 0}), 0);  // one value only
  int promotion = 0;
  ASSERT_EQ(UF_OBJ_is_object_a_promotion(a, &promotion), 0);
  EXPECT_EQ(promotion, 1);
  EXPECT_EQ(nxk_calls().back().answered, 1);
  ASSERT_EQ(UF_OBJ_is_object_a_promotion(a, &promotion), 0);
  EXPECT_EQ(promotion, 0);

  ASSERT_EQ(nxk_answer("UF_MODL_prom_map_object_down", {static_cast<double>(b)}), 0);
  tag_t down = 0;
  ASSERT_EQ(UF_MODL_prom_map_object_down(a, &down), 0);
  EXPECT_EQ(down, b);
  ASSERT_EQ(UF_MODL_prom_map_object_down(a, &down), 0);
  EXPECT_EQ(down, a);

  ASSERT_EQ(nxk_answer("UF_VIEW_ask_visible_objects", {static_cast<double>(b)}), 0);
  int n = 0;
  tag_t* shown = nullptr;
  ASSERT_EQ(UF_VIEW_ask_visible_objects(view, &n, &shown), 0);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(shown[0], b);
  UF_free(shown);
  ASSERT_EQ(UF_VIEW_ask_visible_objects(view, &n, &shown), 0);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(shown[0], a);
  UF_free(shown);
  // An empty answer: the view shows nothing.
  ASSERT_EQ(nxk_answer("UF_VIEW_ask_visible_objects", {}), 0);
  ASSERT_EQ(UF_VIEW_ask_visible_objects(view, &n, &shown), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(shown, nullptr);
}

}  // namespace
