// Tubes and thickened sheets: volumes and boxes against closed forms, the shapes the kernel
// stand-in cannot make refused with nothing made, and the features through save and open.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"
#include "support/nx_fixture.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Every test gets a fresh metric part, t.prt, whose tag stays in part. The helpers check statuses
// with EXPECT and then return whatever they have, so a failed call inside one shows up as a
// reported failure plus a 0 tag, and the test runs on.
struct tube_thicken : nx_fixture {
  tag_t part = 0;
  void SetUp() override {
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("t.prt").c_str(), UF_PART_metric, &part), 0);
    tag_t e = 0;
    ASSERT_EQ(UF_MODL_create_exp_tag("filler=1", &e), 0);  // pids differ from positions
  }
  tag_t line(double x0, double y0, double z0, double x1, double y1, double z1) {
    nx_curve_line l;
    l.start_point[0] = x0, l.start_point[1] = y0, l.start_point[2] = z0;
    l.end_point[0] = x1, l.end_point[1] = y1, l.end_point[2] = z1;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    return t;
  }
  nx_list_p list_of(std::initializer_list<tag_t> items) {
    nx_list_p l = nullptr;
    EXPECT_EQ(UF_MODL_create_list(&l), 0);
    for (tag_t t : items) EXPECT_EQ(UF_MODL_put_list_item(l, t), 0);
    return l;
  }
  // The tube's feature, 0 with the status in *status.
  tag_t tube(nx_list_p path, const char* outer, const char* inner, int* status, int sign = 0) {
    // The outer diameter goes first and the inner second. The casts only satisfy a parameter type
    // without const, so the literals must not be written through.
    char* d[2] = {const_cast<char*>(outer), const_cast<char*>(inner)};
    nx_list_p features = nullptr;
    *status = UF_MODL_create_tube(path, d, sign, &features);
    tag_t f = 0;
    // After a refusal the list is expected to be null, so f stays 0 and the caller judges the call
    // by *status.
    if (features) {
      int n = 0;
      EXPECT_EQ(UF_MODL_ask_list_count(features, &n), 0);
      EXPECT_EQ(n, 1);
      EXPECT_EQ(UF_MODL_ask_list_item(features, 0, &f), 0);
      UF_MODL_delete_list(&features);
    }
    return f;
  }
  tag_t body_of(tag_t feature) {
    tag_t b = 0;
    EXPECT_EQ(UF_MODL_ask_feat_body(feature, &b), 0);
    return b;
  }
  double volume(tag_t body) {
    double mp[47] = {}, st[13], acc[11] = {0.99};
    EXPECT_EQ(UF_MODL_ask_mass_props_3d(&body, 1, 1, 4, 0.0, 1, acc, mp, st), 0);
    // The volume comes back in cubic metres while the part is in millimetres: 2e-7 becomes 200.
    return mp[1] * 1e9;
  }
  std::string name(tag_t feature) {
    char* s = nullptr;
    EXPECT_EQ(UF_MODL_ask_feat_name(feature, &s), 0);
    // The text is copied before its buffer is freed, and a null name becomes an empty string.
    std::string out = s ? s : "";
    UF_free(s);
    return out;
  }
  int exp_count() {
    int n = 0;
    tag_t* e = nullptr;
    EXPECT_EQ(UF_MODL_ask_exps_of_part(part, &n, &e), 0);
    UF_free(e);
    return n;
  }
  tag_t square_sheet(double side_mm) {
    // The kernel works in metres, so a side of 10 is passed as 0.01. The second call then gives
    // the kernel body a tag that the UF calls accept.
    const fx_body b = fx_square_sheet(side_mm / 1000);
    EXPECT_EQ(b.ifail, 0);
    tag_t t = 0;
    EXPECT_EQ(UF_PS_create_obj_from_ps_tag(b.body, &t), 0);
    return t;
  }
};

TEST_F(tube_thicken, tubes_along_a_line_in_closed_form) {
  const tag_t l = line(1, 2, 3, 1, 2, 53);
  int s = 0;
  // The outer text defines the expression R and the inner one refers to it, so the outer must be
  // evaluated first: diameters 20 and 20/2 = 10.
  const tag_t hollow = tube(list_of({l}), "R=20", "R/2", &s);
  ASSERT_EQ(s, 0);
  ASSERT_NE(hollow, 0);
  const tag_t b = body_of(hollow);
  int type = 0;
  ASSERT_EQ(UF_MODL_ask_body_type(b, &type), 0);
  EXPECT_EQ(type, 5601);
  // Radii 10 and 5 leave a ring of area pi * 75, which over the length of 50 is about 11781.
  EXPECT_NEAR(volume(b), kPi * (100 - 25) * 50, 1e-2);
  double box[6];
  ASSERT_EQ(UF_MODL_ask_bounding_box(b, box), 0);
  // The axis stands at x = 1, y = 2, so a radius of 10 spans -9 to 11 and -8 to 12, and z follows
  // the ends of the line.
  const double want[6] = {-9, -8, 3, 11, 12, 53};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], want[i], 1e-6) << i;
  // A search from position 0 can match only at the start, so this tests the prefix and leaves the
  // rest of the name open.
  EXPECT_EQ(name(hollow).rfind("CABLE(", 0), 0u) << name(hollow);
  // The diameter expression is in use by the feature.
  EXPECT_EQ(UF_MODL_delete_exp("R"), NXK_ERR_IN_USE);
  // A solid tube along a slanted line.
  const tag_t solid = tube(list_of({line(0, 0, 0, 3, 4, 0)}), "2", "0", &s);
  ASSERT_EQ(s, 0);
  // An inner diameter of 0 means no bore: radius 1 over a 3-4-5 line of length 5.
  EXPECT_NEAR(volume(body_of(solid)), kPi * 1 * 5, 1e-4);
}

TEST_F(tube_thicken, tubes_and_thickens_it_cannot_make_are_refused_with_nothing_made) {
  const tag_t a = line(0, 0, 0, 10, 0, 0), b = line(10, 0, 0, 10, 10, 0);
  const tag_t sheet = square_sheet(10);
  // Counted after the inputs are made, so that only the calls under test can move it.
  const int exps = exp_count();
  struct tcase {
    const char* what;
    // Kept as a closure so that the call runs in the loop below and not while the table is built.
    std::function<int()> call;
    int want;
  };
  const tcase cases[] = {
      {"two-curve path", [&] { int s; tube(list_of({a, b}), "2", "0", &s); return s; },
       NXK_ERR_NOT_AVAILABLE},
      {"signed tube", [&] { int s; tube(list_of({a}), "2", "0", &s, UF_POSITIVE); return s; },
       NXK_ERR_NOT_AVAILABLE},
      {"inner not below outer", [&] { int s; tube(list_of({a}), "2", "2", &s); return s; },
       NXK_ERR_INVALID_ARG},
      {"empty path", [&] { int s; tube(list_of({}), "2", "0", &s); return s; },
       NXK_ERR_INVALID_ARG},
      {"a sheet in the path", [&] { int s; tube(list_of({sheet}), "2", "0", &s); return s; },
       NXK_ERR_WRONG_TYPE},
      {"equal offsets",
       [&] { tag_t f; return UF_MODL_create_thicken_sheet(sheet, "1", "1", 0, &f); },
       NXK_ERR_INVALID_ARG},
      {"a line as the sheet",
       [&] { tag_t f; return UF_MODL_create_thicken_sheet(a, "0", "1", 0, &f); },
       NXK_ERR_WRONG_TYPE},
      {"signed thicken",
       [&] { tag_t f; return UF_MODL_create_thicken_sheet(sheet, "0", "1", 2, &f); },
       NXK_ERR_NOT_AVAILABLE},
  };
  for (const tcase& c : cases) EXPECT_EQ(c.call(), c.want) << c.what;
  // A solid is no sheet.
  double o[3] = {0, 0, 0};
  char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("1"), const_cast<char*>("1")};
  tag_t blk = 0, f = 0;
  ASSERT_EQ(UF_MODL_create_block1(0, o, lens, &blk), 0);
  EXPECT_EQ(UF_MODL_create_thicken_sheet(body_of(blk), "0", "1", 0, &f), NXK_ERR_WRONG_TYPE);
  // Each of the block's three edge lengths adds one expression. Any left behind by a refused call
  // would push the count higher.
  EXPECT_EQ(exp_count(), exps + 3);  // only the block's
}

TEST_F(tube_thicken, a_planar_sheet_thickens_between_its_offsets_either_way_round) {
  const tag_t sheet = square_sheet(10);
  struct tcase {
    const char *first, *second;
    double zlo, zhi;
  };
  // Offsets are signed distances along the sheet's normal, which is Z here, and may come in either
  // order: 3 and -2 fill z from -2 to 3, a volume of 100 * 5 = 500.
  const tcase cases[] = {{"0", "t=4", 0, 4}, {"3", "-2", -2, 3}, {"1", "2.5", 1, 2.5}};
  // All rows thicken the same sheet, so the call must not consume it.
  for (const tcase& c : cases) {
    tag_t f = 0;
    ASSERT_EQ(UF_MODL_create_thicken_sheet(sheet, c.first, c.second, 0, &f), 0) << c.first;
    const tag_t b = body_of(f);
    int type = 0;
    ASSERT_EQ(UF_MODL_ask_body_type(b, &type), 0);
    EXPECT_EQ(type, 5601);
    EXPECT_NEAR(volume(b), 100 * (c.zhi - c.zlo), 1e-6) << c.first;
    double box[6];
    ASSERT_EQ(UF_MODL_ask_bounding_box(b, box), 0);
    EXPECT_NEAR(box[2], c.zlo, 1e-9);
    EXPECT_NEAR(box[5], c.zhi, 1e-9);
    EXPECT_NEAR(box[0], 0, 1e-9);
    EXPECT_NEAR(box[3], 10, 1e-9);
    EXPECT_EQ(name(f).rfind("THICKEN_SHEET(", 0), 0u) << name(f);
  }
  // The sheet stays a sheet.
  int type = 0;
  ASSERT_EQ(UF_MODL_ask_body_type(sheet, &type), 0);
  EXPECT_EQ(type, 5602);
}

TEST_F(tube_thicken, tube_and_thicken_features_survive_save_and_open) {
  int s = 0;
  const tag_t t = tube(list_of({line(0, 0, 0, 0, 0, 30)}), "D=10", "4", &s);
  ASSERT_EQ(s, 0);
  tag_t th = 0;
  ASSERT_EQ(UF_MODL_create_thicken_sheet(square_sheet(10), "0", "2", 0, &th), 0);
  ASSERT_NE(t, 0);
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string first = read(path("t.prt"));
  ASSERT_EQ(UF_PART_close(part, 1, 1), 0);
  tag_t again = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("t.prt").c_str(), &again, &st), 0);
  // Saving under a second name makes the comparison read a file written from the reopened part,
  // not the one left by the first save.
  ASSERT_EQ(UF_PART_save_as(path("u.prt").c_str()), 0);
  EXPECT_EQ(read(path("u.prt")), first);
  // The reopened features: names and bodies of the same volumes.
  std::vector<double> volumes;
  std::vector<std::string> names;
  tag_t f = 0;
  // The cycle starts from 0, takes the previous tag to find the next, and gives 0 at the end. The
  // checks below rely on it reaching the tube before the thickened sheet.
  while (!UF_OBJ_cycle_objs_in_part(again, UF_feature_type, &f) && f) {
    names.push_back(name(f));
    volumes.push_back(volume(body_of(f)));
  }
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].rfind("CABLE(", 0), 0u);
  EXPECT_EQ(names[1].rfind("THICKEN_SHEET(", 0), 0u);
  // Diameters 10 and 4 give radii 5 and 2, so pi * 21 * 30, about 1979.
  EXPECT_NEAR(volumes[0], kPi * (25 - 4) * 30, 1e-2);
  EXPECT_NEAR(volumes[1], 200, 1e-6);
}

}  // namespace
