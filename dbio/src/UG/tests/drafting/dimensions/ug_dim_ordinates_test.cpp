// Ordinate dimensions share the origins and margins made for the run.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/dim_ordinates.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"
#include "ug_dim_text_fixture.h"

namespace {

// Runs create_ordinate_dimension2_ug on hand-built ordinate records and checks, from the recorded
// UF calls, when an origin and margin are created and when they are reused. The origins live in a
// cache outside the fixture, so it is reset around each test, and again inside a test that needs a
// fresh run. fill shapes a record, make submits it with three shared point objects, and the tests
// compare the call arguments, returned tags and cache entry.
struct dim_ordinates : ug_fixture {
  tag_t part = 0;
  nx_drf_object objects[3];
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ordinate_origins();
    start();
    ASSERT_EQ(UF_PART_new(path("o.prt").c_str(), UF_PART_metric, &part), 0);
    // One point for each datum object, at (0, 0), (10, 5) and (20, 10). Every dimension made in a
    // test refers to these same three, which is what lets two dimensions share an origin.
    for (int i = 0; i < 3; ++i) {
      const double p[3] = {10.0 * i, 5.0 * i, 0};
      tag_t t = 0;
      ASSERT_EQ(UF_CURVE_create_point(p, &t), 0);
      UF_DRF_init_object_structure(&objects[i]);
      objects[i].object_tag = t;
      objects[i].object_assoc_type = 2;
    }
  }
  void TearDown() override {
    reset_ordinate_origins();
    ug_fixture::TearDown();
  }
  // An ordinate of sub_type whose first graphic (extension line) runs from (x1, y1) to
  // (x2, y2), with leader lines of the given lengths across the margin.
  static void fill(dimtext::dim& d, int sub_type, double value, double x1, double y1, double x2,
                   double y2, std::vector<double> leaders = {}) {
    d.d->dim_type = 8;
    d.d->sub_type = sub_type;
    d.d->ndatum = 3;
    d.d->nvals = 1;
    d.d->value = new double[1]{value};
    d.graphic(1, 0, x1, y1, x2, y2);
    // The length goes on the axis that crosses the margin: y for sub_type 0, x otherwise. The
    // other axis gets a fixed 3, so a sum taken along the wrong axis would show up in the margin
    // offset.
    for (double l : leaders)
      if (sub_type == 0) d.graphic(2, 0, 0, 0, 3, l);
      else d.graphic(2, 0, 0, 0, l, 3);
  }
  int make(const dimtext::dim& d, tag_t* tag) {
    const double origin[3] = {30, 30, 0};
    nx_drf_text text;
    return create_ordinate_dimension2_ug(d.d, 0, origin, &text, objects, tag);
  }
};

TEST_F(dim_ordinates, dimensions_from_one_datum_share_an_origin_and_margin) {
  dimtext::dim a, b;
  fill(a, 0, 0.0, 10, 0, 10, 20, {4, 6});
  // Differs from the first in value, x position and leader total (4 against 10), yet still has to
  // fit the same origin and margin.
  fill(b, 0, -1.0, 20, 0, 20, 20, {4});
  tag_t t1 = 0, t2 = 0;
  ASSERT_EQ(make(a, &t1), 0);
  ASSERT_EQ(make(b, &t2), 0);
  EXPECT_NE(t1, 0u);
  EXPECT_NE(t2, t1);
  const std::vector<std::string> origins = args_of("UF_DRF_create_ordorigin");
  ASSERT_EQ(origins.size(), 1u);
  EXPECT_NE(origins[0].find("ORD_1"), std::string::npos) << origins[0];
  EXPECT_EQ(args_of("UF_DRF_create_ordmargin").size(), 1u);
  EXPECT_EQ(args_of("UF_DRF_create_orddimension").size(), 2u);
  // a new origin for every dimension, in a fresh run
  reset_ordinate_origins();
  env("QVL_CREATE_NEW_ORD", "1");
  ASSERT_EQ(make(a, &t1), 0);
  ASSERT_EQ(make(b, &t2), 0);
  const std::vector<std::string> all = args_of("UF_DRF_create_ordorigin");
  // Recorded calls pile up over the whole test: one origin from the shared run plus two from this
  // one. Index 1 is therefore the first origin after the reset, whose numbering starts again at
  // ORD_1.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_NE(all[1].find("ORD_1"), std::string::npos);
  EXPECT_NE(all[2].find("ORD_2"), std::string::npos);
  EXPECT_EQ(args_of("UF_DRF_create_ordmargin").size(), 3u);
}

TEST_F(dim_ordinates, quadrant_and_margin_offset) {
  struct row {
    const char* name;
    int sub_type;
    double value;
    double y1, y2;
    std::vector<double> leaders;
    const char* factor;
    const char* quad;    // in the origin's arguments
    const char* offset;  // in the margin's arguments
  } rows[] = {
      {"downwards, not positive", 0, 0.0, 20, 0, {4, 6}, nullptr, ",4,", ",-10"},
      {"positive value", 0, 3.0, 20, 0, {4, 6}, nullptr, ",5,", ",-10"},
      {"no leaders", 0, 0.0, 0, 20, {}, nullptr, ",1,", ",0"},
      {"offset factor 2", 0, 0.0, 0, 20, {4, 6}, "2", ",1,", ",5"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Without this, a row could reuse the origin of an earlier one and record no new call, and
    // back() would then read stale arguments.
    reset_ordinate_origins();
    env("QVL_ORD_OFFSET_FAC", r.factor);
    dimtext::dim d;
    fill(d, r.sub_type, r.value, 10, r.y1, 10, r.y2, r.leaders);
    tag_t t = 0;
    EXPECT_EQ(make(d, &t), 0) << log();
    const std::vector<std::string> o = args_of("UF_DRF_create_ordorigin");
    ASSERT_FALSE(o.empty());
    EXPECT_NE(o.back().find(r.quad), std::string::npos) << o.back();
    const std::vector<std::string> m = args_of("UF_DRF_create_ordmargin");
    ASSERT_FALSE(m.empty());
    const std::string& a = m.back();
    const std::string end = r.offset;
    // Compares only the tail of the arguments. The min keeps the start position from wrapping
    // below zero when the text is shorter than the expected ending, and the leading comma in the
    // ending stops ",0" from matching an offset of -10.
    EXPECT_EQ(a.substr(a.size() - std::min(a.size(), end.size())), end) << a;
  }
}

TEST_F(dim_ordinates, refusals_and_a_failed_margin) {
  dimtext::dim origin_kind, two_datums;
  fill(origin_kind, 2, 0.0, 10, 0, 10, 20);
  fill(two_datums, 0, 0.0, 10, 0, 10, 20);
  two_datums.d->ndatum = 2;
  // A nonzero start value shows that a refusal clears the output tag.
  tag_t t = 7;
  EXPECT_EQ(make(origin_kind, &t), -1);
  EXPECT_EQ(t, 0u);
  EXPECT_EQ(make(two_datums, &t), -1);
  EXPECT_TRUE(logged("Error - Cannot create associative UG dimension "));
  EXPECT_FALSE(called("UF_DRF_create_ordorigin"));
}

TEST_F(dim_ordinates, a_failed_margin_keeps_its_entry_and_fails_the_next_fitting_dimension) {
  dimtext::dim a, b;
  fill(a, 0, 0.0, 10, 0, 10, 20, {4});
  fill(b, 0, 0.0, 20, 0, 20, 20, {4});
  // Makes the margin call fail after the origin has already been created and cached.
  ASSERT_EQ(nxk_fault("UF_DRF_create_ordmargin", 1, 990008, 0), 0);
  tag_t t = 5;
  EXPECT_EQ(make(a, &t), -1);
  EXPECT_EQ(t, 0u);
  ASSERT_NE(ordinate_origin_cache, nullptr);
  EXPECT_EQ(ordinate_origin_cache->ord_margin_tag, 0u);
  EXPECT_EQ(make(b, &t), -1);  // fits the entry without a margin
  // Still one call each: the second dimension found the kept entry, so it made neither a new
  // origin nor another attempt at the margin, and failed only at the dimension call.
  EXPECT_EQ(args_of("UF_DRF_create_ordorigin").size(), 1u);
  EXPECT_EQ(args_of("UF_DRF_create_ordmargin").size(), 1u);
  EXPECT_TRUE(logged("calling UF_DRF_create_orddimension"));
}

}  // namespace
