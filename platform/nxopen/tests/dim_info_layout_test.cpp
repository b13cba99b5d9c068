// A dimension's information gives its layout: texts with their look, line segments with
// the associated objects, arcs and arrows, checked against the closed forms of the layout
// rules on a horizontal and an angular dimension.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

constexpr double k_pi = 3.14159265358979323846;

struct dim_info_layout : nx_fixture {
  tag_t part = 0;
  void SetUp() override {
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("p.prt").c_str(), UF_PART_metric, &part), 0);
    tag_t e = 0;
    ASSERT_EQ(UF_MODL_create_exp_tag("filler=1", &e), 0);  // pids differ from positions
  }
  static tag_t point(double x, double y) {
    const double at[3] = {x, y, 0};
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_point(at, &t), 0);
    return t;
  }
  static tag_t line(double x, double y) {
    nx_curve_line l;
    l.end_point[0] = x, l.end_point[1] = y;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    return t;
  }
};

using seg = std::array<double, 4>;

TEST_F(dim_info_layout, a_horizontal_dimension) {
  const tag_t a = point(0, 0), b = point(30, 0);
  nx_drf_object o1, o2;
  o1.object_tag = a, o2.object_tag = b;
  o1.object_assoc_type = o2.object_assoc_type = 1;
  nx_drf_text text;
  const double at[3] = {15, 20, 0};
  tag_t dim = 0;
  ASSERT_EQ(UF_DRF_create_horizontal_dim(&o1, &o2, &text, at, &dim), 0);
  int subtype = 0;
  double origin[3];
  nx_drf_dim_info* info = nullptr;
  ASSERT_EQ(UF_DRF_ask_dim_info(dim, &subtype, origin, &info), 0);

  // Extension lines from the points up to the text's height, the dimension line between them.
  std::vector<seg> segs;
  for (int i = 0; i < info->num_line_parts; ++i)
    for (int k = 0; k < info->line_parts[i].num_segments; ++k) {
      const double* s = info->line_parts[i].segments + 4 * k;
      segs.push_back({s[0], s[1], s[2], s[3]});
    }
  std::sort(segs.begin(), segs.end());
  EXPECT_EQ(segs, (std::vector<seg>{{0, 0, 0, 20}, {0, 20, 30, 20}, {30, 0, 30, 20}}));
  ASSERT_EQ(info->num_assoc, 2);
  EXPECT_EQ(info->assoc[0].object, a);
  EXPECT_EQ(info->assoc[1].object, b);
  EXPECT_EQ(info->assoc[1].type, 1);

  // The value text at the origin: n glyphs of width w = 3.5 x 0.6 are n w + (n - 1) 0.5 w long.
  ASSERT_EQ(info->num_texts, 1);
  const nx_drf_dim_text& t = info->texts[0];
  ASSERT_EQ(t.num_lines, 1);
  ASSERT_EQ(info->num_lines, 1);
  EXPECT_STREQ(t.lines[0].text, info->text[0]);
  const double n = static_cast<double>(std::string(info->text[0]).size()), w = 3.5 * 0.6;
  EXPECT_EQ(t.lines[0].num_chars, static_cast<int>(n));
  EXPECT_NEAR(t.length, n * w + (n - 1) * 0.5 * w, 1e-12);
  EXPECT_NEAR(t.height, 3.5, 1e-12);
  EXPECT_EQ(t.origin[0], 15);
  EXPECT_EQ(t.origin[1], 20);
  EXPECT_EQ(t.distance, 0);
  EXPECT_EQ(t.aspect_ratio, 0.6);
  EXPECT_EQ(t.gap, 0.5);
  EXPECT_EQ(t.line_spacing, 1);

  // Arrows at both ends, pointing out: their bodies run inwards.
  ASSERT_EQ(info->num_arrows, 2);
  EXPECT_EQ(info->num_arcs, 0);
  std::vector<std::array<double, 3>> arrows;
  for (int i = 0; i < 2; ++i) {
    const nx_drf_dim_arrow& r = info->arrows[i];
    arrows.push_back({r.origin[0], r.origin[1], std::cos(r.angle)});
    EXPECT_NEAR(r.included_angle, k_pi / 6, 1e-12);
    EXPECT_EQ(r.width, 3);
    EXPECT_NEAR(r.height, 6 * std::tan(k_pi / 12), 1e-12);
    EXPECT_EQ(r.type, 1);
  }
  std::sort(arrows.begin(), arrows.end());
  EXPECT_NEAR(arrows[0][2], 1, 1e-12);
  EXPECT_NEAR(arrows[1][2], -1, 1e-12);
  EXPECT_EQ(arrows[0][0], 0);
  EXPECT_EQ(arrows[1][0], 30);
  EXPECT_EQ(arrows[1][1], 20);
  EXPECT_EQ(UF_DRF_free_dimension(&info), 0);
  EXPECT_NE(nxk_session_report().find("memory unfreed 0 blocks"), std::string::npos) << nxk_session_report();
}

TEST_F(dim_info_layout, an_angular_dimension_has_its_arc) {
  const double c = std::cos(k_pi / 6), s = std::sin(k_pi / 6);
  const tag_t l1 = line(10, 0), l2 = line(10 * c, 10 * s);
  nx_drf_object o1, o2;
  o1.object_tag = l1, o2.object_tag = l2;
  o1.object_assoc_type = o2.object_assoc_type = 1;
  o1.object_assoc_modifier = o2.object_assoc_modifier = 1;
  nx_drf_text text;
  const double at[3] = {8 * std::cos(k_pi / 12), 8 * std::sin(k_pi / 12), 0};
  tag_t dim = 0;
  ASSERT_EQ(UF_DRF_create_angular_dim(1, &o1, &o2, &text, at, &dim), 0);
  int subtype = 0;
  double origin[3];
  nx_drf_dim_info* info = nullptr;
  ASSERT_EQ(UF_DRF_ask_dim_info(dim, &subtype, origin, &info), 0);
  // An arc about the lines' meeting point through the text origin, from one line to the other.
  ASSERT_EQ(info->num_arcs, 1);
  const nx_drf_dim_arc& a = info->arcs[0];
  EXPECT_NEAR(a.center[0], 0, 1e-12);
  EXPECT_NEAR(a.center[1], 0, 1e-12);
  EXPECT_NEAR(a.radius, 8, 1e-12);
  EXPECT_NEAR(a.start_angle, 0, 1e-9);
  EXPECT_NEAR(a.end_angle, k_pi / 6, 1e-9);
  // Sampled: the arc's ends lie on the two lines.
  for (double ang : {a.start_angle, a.end_angle}) {
    const double x = a.radius * std::cos(ang), y = a.radius * std::sin(ang);
    EXPECT_NEAR(std::min(std::fabs(y), std::fabs(x * s - y * c)), 0, 1e-9);
  }
  EXPECT_EQ(UF_DRF_free_dimension(&info), 0);
}

}  // namespace
