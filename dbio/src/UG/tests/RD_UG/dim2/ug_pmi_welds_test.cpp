// The weld's lettering on stroked texts, the all-around leader decision and the in-plane
// check of attachment points.

#include <array>
#include <cmath>
#include <vector>

#include "dbio/src/UG/RD_UG/dim2/pmi_welds.h"
#include "framework/run_log.h"
#include "gco/records/dimension2.h"
#include "support/ug_fixture.h"

namespace {

// Weld lettering is applied to texts built in memory, and two small decisions about weld leaders
// are checked by their return values alone. The fixture owns d and frees it before the base class
// tears down; text_of fills it with one text per call and one sub-text per height. An empty list
// of heights gives a text without sub-texts, a case one test relies on.
struct ug_pmi_welds : ug_fixture {
  gco::dimension2* d = nullptr;
  void SetUp() override {
    ug_fixture::SetUp();
    progress_log.debug = 1;
    d = create_dimension2(0);
  }
  void TearDown() override {
    free_dimension2(&d);
    ug_fixture::TearDown();
  }
  void text_of(const std::vector<double>& heights) {
    gco::Gco_char_block2* t = create_dim2_char_block(0);
    for (double h : heights) {
      gco::stxt* s = create_dim2_text(0);
      s->params.height = s->params.width = h;
      append_dim2_stxt(t, s);
    }
    append_dim2_text(d, t);
  }
};

TEST_F(ug_pmi_welds, LetteringSizeAndColourOnEverySubText) {
  text_of({3.5, 2.5001});
  text_of({2.0});
  const double rgb[3] = {1.0, 0.5, 0.0};
  const int packed = apply_weld_lettering(d, 2.5, rgb);
  // Each channel is scaled to 255 and cut, not rounded: 0.5 gives 127.5 and so 127. The sum is the
  // 16744192 logged below.
  EXPECT_EQ(packed, 255 * 65536 + 127 * 256);
  EXPECT_EQ(d->text[0]->stxt[0]->params.height, 2.5);
  EXPECT_EQ(d->text[0]->stxt[0]->params.width, 2.5);
  EXPECT_EQ(d->text[0]->stxt[1]->params.height, 2.5001);  // 0.0001 off: kept
  // The size is raised as well as lowered: this text started at 2.0.
  EXPECT_EQ(d->text[1]->stxt[0]->params.height, 2.5);
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < d->text[i]->nstxt; ++k) EXPECT_EQ(d->text[i]->stxt[k]->params.colour, packed);
  EXPECT_TRUE(logged("INFO : adjusting text height from 3.500000 to 2.500000\n"));
  EXPECT_TRUE(logged("INFO : RGB text colour (1.000000 0.500000 0.000000), gco_colour = 16744192)\n"));
}

TEST_F(ug_pmi_welds, FirstTextWithoutSubTextKeepsEverything) {
  text_of({});
  text_of({3.0});
  const double rgb[3] = {0, 0, 1};
  // The first text has no sub-text, which stops the lettering altogether: the second text keeps
  // both its size and its colour although it has a sub-text.
  apply_weld_lettering(d, 2.0, rgb);
  EXPECT_EQ(d->text[1]->stxt[0]->params.height, 3.0);
  EXPECT_EQ(d->text[1]->stxt[0]->params.colour, 0);
}

TEST_F(ug_pmi_welds, AllAroundLeaderDecision) {
  EXPECT_EQ(all_around_of_leaders({}), 0);
  EXPECT_EQ(all_around_of_leaders({0, 0}), 0);
  // A 1 anywhere wins, whether it comes before or after a -1. A -1 counts only when there is no 1,
  // and an empty list gives 0.
  EXPECT_EQ(all_around_of_leaders({0, 1, -1}), 1);
  EXPECT_EQ(all_around_of_leaders({-1, 0}), -1);
  EXPECT_EQ(all_around_of_leaders({-1, 1}), 1);
}

TEST_F(ug_pmi_welds, AttachmentPointsAgainstThePlane) {
  // The plane z = 2 (normal the third row), origin (1, 1, 2).
  const double origin[3] = {1, 1, 2};
  const double plane[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // With no points there is nothing out of plane, so the answer is 1.
  EXPECT_EQ(pmi_points_in_plane(origin, plane, {}), 1);
  // A distance of 0.05 is accepted. The point (0, 0, 0) would be 2 off the plane but is skipped.
  EXPECT_EQ(pmi_points_in_plane(origin, plane, {{5, -3, 2.05}, {0, 0, 0}}), 1);  // the origin: no pick point
  EXPECT_EQ(pmi_points_in_plane(origin, plane, {{5, -3, 2.05}, {4, 4, 2.3}}), 0);
  EXPECT_TRUE(logged("INFO : Arrow point is not in plane of PMI (dist = 0.300000)\n"));
  // A turned plane: normal (0, 1, 1) / sqrt 2 through the origin; (0, 1, -1) lies in it.
  const double r = std::sqrt(0.5);
  // The third row is the normal, so the distance of (x, y, z) is (y + z) / sqrt 2: zero for (3, 1,
  // -1) and about 0.14 for (3, 1, -0.8), which is too far.
  const double turned[9] = {1, 0, 0, 0, r, -r, 0, r, r};
  const double o0[3] = {0, 0, 0};
  EXPECT_EQ(pmi_points_in_plane(o0, turned, {{3, 1, -1}}), 1);
  EXPECT_EQ(pmi_points_in_plane(o0, turned, {{3, 1, -0.8}}), 0);  // 0.2 / sqrt 2 off
}

}  // namespace
