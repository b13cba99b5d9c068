// The rotational primitive record: a filled record holds copies of everything it was
// given, and its copy equals it field by field.
#include <gtest/gtest.h>

#include <string>

#include "gco/records/feature_info.h"
#include "gco/records/prot.h"
#include "support/fixtures_solids.h"

namespace {

void expect_same(const gco::prot* a, const gco::prot* b) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(a->base_point[i], b->base_point[i]);
    EXPECT_EQ(a->top_point[i], b->top_point[i]);
  }
  EXPECT_EQ(a->radius1, b->radius1);
  EXPECT_EQ(a->radius2, b->radius2);
  EXPECT_EQ(a->height, b->height);
  EXPECT_STREQ(a->radius1_exp, b->radius1_exp);
  EXPECT_STREQ(a->radius2_exp, b->radius2_exp);
  EXPECT_STREQ(a->height_exp, b->height_exp);
}

TEST(ProtRecord, FilledRecordAndItsCopy) {
  gco::feature_info* f = solids_fixture::make_feature();
  const double base[3] = {1.0, -2.0, 3.5}, top[3] = {1.0, -2.0, 13.5};
  std::string r1 = "2.500000", r2 = "0.5*d", h = "10.000000";
  gco::prot* p = create_prot(2600, f, base, top, 2.5, r1.c_str(), 4.0, r2.c_str(), 10.0, h.c_str());
  ASSERT_NE(p, nullptr);
  // The caller's texts may go away: the record keeps its own.
  r1.assign("xxxxxxxx");
  r2.assign("yyyyy");
  h.assign("zzzzzzzzz");
  EXPECT_STREQ(p->radius1_exp, "2.500000");
  EXPECT_STREQ(p->radius2_exp, "0.5*d");
  EXPECT_STREQ(p->height_exp, "10.000000");
  EXPECT_EQ(p->top_point[2], 13.5);
  EXPECT_EQ(p->base_point[1], -2.0);
  EXPECT_EQ(p->radius1, 2.5);
  EXPECT_EQ(p->radius2, 4.0);
  EXPECT_EQ(p->height, 10.0);
  ASSERT_NE(p->feature, nullptr);
  EXPECT_NE(p->feature, f);
  EXPECT_EQ(p->feature->info_code, f->info_code);

  gco::prot* c = copy_prot(&p);
  ASSERT_NE(c, nullptr);
  expect_same(p, c);
  EXPECT_NE(c->radius2_exp, p->radius2_exp);
  ASSERT_NE(c->feature, nullptr);
  EXPECT_NE(c->feature, p->feature);
  free_prot(&c);
  free_prot(&p);
  free_feature_info(&f);
}

}  // namespace
