// The face feature attribute listing: which primitives the faces of a solid came from,
// ordered by the numbers in their tags.
#include "gco/face_feature_listing.h"

#include <gtest/gtest.h>

#include <string>

#include "gco/block.h"
#include "gco/records/point.h"
#include "gco/typed_attributes.h"
#include "support/fixtures.h"
#include "support/record_test_log.h"

namespace {

// The number comes from the last pair of parentheses, blanks around it allowed, so "A(1) B( 34 )"
// gives 34 and not 1. Without parentheses the digits that end the tag count, blank before them or
// not. Everything else gives -1: text inside the parentheses, a lone closing one, a value too
// large for an int, an empty or null tag.
TEST(FeatureTagNumber, LastParenthesisElseTrailingDigits) {
  const struct {
    const char* tag;
    int number;
  } cases[] = {
      {"BOSS(12)", 12},       {"A(1) B( 34 )", 34}, {"HOLE 7", 7},  {"HOLE7", 7},
      {"FILLET(x)", -1},      {"PLAIN", -1},        {"", -1},       {"X)", -1},
      {"(99999999999)", -1},  {nullptr, -1},
  };
  // The tag is added to the message because the compared values alone would not tell which row
  // failed.
  for (const auto& c : cases) EXPECT_EQ(feature_tag_number(c.tag), c.number) << (c.tag ? c.tag : "null");
}

TEST(FaceFeatureListing, PrimitivesOfASolidSortedByTagNumber) {
  gco_block block;
  const fixtures::cube_ids cube = fixtures::add_cube(&block);
  auto prim = [&](const char* tag) {
    const int id = fixtures::add_entity(&block, GCO_POINT, 'g', create_point(-1));
    add_tag_attr(&block, id, tag);
    return id;
  };
  // First use on the faces gives boss, hole, plain; sorting by number gives plain (-1), hole (3),
  // boss (12). The two orders are exact opposites, so a sort that did nothing would be noticed.
  const int boss = prim("BOSS(12)"), hole = prim("HOLE 3"), plain = prim("PLAIN");
  // The boss is on both faces: four references, but three distinct primitives, which is the count
  // the summary must show.
  const int32_t f0[2] = {boss, hole}, f1[2] = {plain, boss};
  add_int_arr_attribute_u(&block, cube.faces[0], 88888, "FEATURES", 2, f0);
  add_int_arr_attribute_u(&block, cube.faces[1], 88888, "FEATURES", 2, f1);

  record_test_log log;
  // The last argument, 1, asks for the line per face as well as the summaries.
  EXPECT_EQ(list_face_feature_attrs(&block, block.count, 1), block.count);
  const std::string text = log.text();
  const std::string face0 = "<FEAT> : Face id " + std::to_string(cube.faces[0]) + " Solid " +
                            std::to_string(cube.solid) + " Feature(s) : " +
                            std::to_string(boss) + " (BOSS(12)) " + std::to_string(hole) +
                            " (HOLE 3)\n";
  EXPECT_NE(text.find(face0), std::string::npos) << text;
  const std::string solid = std::to_string(cube.solid);
  const size_t pre = text.find("<FEAT> : Solid " + solid +
                               " : Feature attribute information (pre-sort): 3 primitives stored \n");
  const size_t post = text.find("<FEAT> : Solid " + solid +
                                " : Feature attribute information (post-sort): 3 primitives stored \n");
  ASSERT_NE(pre, std::string::npos) << text;
  // Must hold before the text is cut at this position, as substr throws on npos.
  ASSERT_NE(post, std::string::npos);
  // Before: in order of first use; after: no number first, then 3, then 12.
  const std::string after = text.substr(post);
  // Only the last of the three needs its own check against npos: once it is found, the two
  // comparisons below can hold only if the others were found too.
  const size_t p = after.find("(PLAIN)"), h = after.find("(HOLE 3)"), b = after.find("(BOSS(12))");
  ASSERT_NE(b, std::string::npos);
  EXPECT_LT(p, h);
  EXPECT_LT(h, b);
  const std::string before = text.substr(pre, post - pre);
  EXPECT_LT(before.find("(BOSS(12))"), before.find("(HOLE 3)"));
  EXPECT_NE(after.find("(BOSS(12)) number 12 on 2 face(s)"), std::string::npos);
  free_gco_block(&block);
}

TEST(FaceFeatureListing, WithoutDebugOnlyTheSummaryLines) {
  gco_block block;
  const fixtures::cube_ids cube = fixtures::add_cube(&block);
  const int32_t bad[1] = {9999};  // an id outside the block lists with an empty tag
  add_int_arr_attribute_u(&block, cube.faces[2], 88888, "FEATURES", 1, bad);
  record_test_log log;
  EXPECT_EQ(list_face_feature_attrs(&block, block.count, 0), block.count);
  const std::string text = log.text();
  EXPECT_EQ(text.find("Feature(s)"), std::string::npos);
  // The unknown id is still counted as a stored primitive.
  EXPECT_NE(text.find("(post-sort): 1 primitives stored"), std::string::npos) << text;
  free_gco_block(&block);
}

}  // namespace
