// Tier 2: bodies as Open CASCADE shapes and back, sampled against the kernel geometry.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/parasolid/ki.h"
#include "platform/parasolid/occt/occt.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"
#include "platform/parasolid/tokens.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct occt : ::testing::Test {
  void SetUp() override { ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0); }
  void TearDown() override { psk_stop_session(); }
};

// Entities of a class under a tag (IDCOEN), the list deleted.
std::vector<int> of_class(int entity, int cls) {
  int list = 0, count = 0, err = 0;
  IDCOEN(&entity, &cls, &list, &count, &err);
  EXPECT_EQ(err, 0);
  std::vector<int> v = fx_list_items(list);
  DELENT(&list, &err);
  return v;
}

int surface_of(int face) {
  int s = 0, sense = 0, err = 0;
  IDSOFF(&face, &s, &sense, &err);
  return s;
}

struct fixture_case {
  const char* name;
  std::function<fx_body()> make;
  int faces, edges, vertices, degenerated, seams;
  double volume, area;
};

std::vector<fixture_case> fixture_cases() {
  const double r = 0.3, h = 0.7, R = 0.5, a = 0.125;
  const double slant = std::sqrt(r * r + h * h);
  return {
      {"cube", [] { return fx_unit_cube(); }, 6, 12, 8, 0, 0, 1.0, 6.0},
      {"box", [] { return fx_box({-1, 0.5, 2}, {1, 1.25, 2.5}); }, 6, 12, 8, 0, 0, 2 * 0.75 * 0.5,
       2 * (2 * 0.75 + 2 * 0.5 + 0.75 * 0.5)},
      {"cylinder", [=] { return fx_cylinder(r, h); }, 3, 3, 2, 0, 1, kPi * r * r * h,
       2 * kPi * r * h + 2 * kPi * r * r},
      {"cone", [=] { return fx_cone(r, h); }, 2, 2, 2, 1, 1, kPi * r * r * h / 3,
       kPi * r * slant + kPi * r * r},
      {"sphere", [=] { return fx_sphere(r); }, 1, 1, 2, 2, 1, 4 * kPi * r * r * r / 3,
       4 * kPi * r * r},
      {"torus", [=] { return fx_torus(R, a); }, 1, 2, 1, 0, 2, 2 * kPi * kPi * R * a * a,
       4 * kPi * kPi * R * a},
      {"sheet", [] { return fx_square_sheet(0.5); }, 1, 4, 4, 0, 0, 0.0, 0.25},
  };
}

TEST_F(occt, fixtures_convert_to_valid_shapes_on_the_kernel_geometry) {
  for (const fixture_case& c : fixture_cases()) {
    SCOPED_TRACE(c.name);
    fx_body b = c.make();
    ASSERT_EQ(b.ifail, 0);
    psk_occt_report r;
    ASSERT_EQ(psk_occt_convert_report(b.body, &r), 0);
    EXPECT_EQ(r.valid, 1);
    EXPECT_EQ(r.faces, c.faces);
    EXPECT_EQ(r.edges, c.edges);
    EXPECT_EQ(r.vertices, c.vertices);
    EXPECT_EQ(r.degenerated, c.degenerated);
    EXPECT_EQ(r.seams, c.seams);
    // Sampled surfaces and curves lie on the kernel's (millimetres back to metres).
    EXPECT_LT(r.surface_deviation, 1e-12);
    EXPECT_LT(r.curve_deviation, 1e-12);
    EXPECT_NEAR(r.volume, c.volume, 1e-9 * std::max(1.0, c.volume));
    EXPECT_NEAR(r.area, c.area, 1e-8 * c.area);
  }
}

// Counts of the body's faces, edges, vertices.
std::vector<int> counts(int body) {
  return {(int)of_class(body, PSK_CLASS_FACE).size(), (int)of_class(body, PSK_CLASS_EDGE).size(),
          (int)of_class(body, PSK_CLASS_VERTEX).size()};
}

// The curve tags of a body's edges, sorted.
std::vector<int> edge_curves(int body) {
  std::vector<int> v;
  for (int e : of_class(body, PSK_CLASS_EDGE)) {
    int c = 0, err = 0;
    IDCOFE(&e, &c, &err);
    v.push_back(c);
  }
  std::sort(v.begin(), v.end());
  return v;
}

TEST_F(occt, a_round_trip_keeps_counts_geometry_tags_and_volume) {
  for (const fixture_case& c : fixture_cases()) {
    SCOPED_TRACE(c.name);
    fx_body b = c.make();
    ASSERT_EQ(b.ifail, 0);
    int copy = 0, again = 0;
    ASSERT_EQ(psk_occt_round_trip(b.body, &copy), 0);
    ASSERT_GT(copy, b.body);
    int type0 = 0, type1 = 0, err = 0;
    ENBYTY(&b.body, &type0, &err);
    ENBYTY(&copy, &type1, &err);
    EXPECT_EQ(type1, type0);
    // Faces keep their surfaces' tags, in source order.
    std::vector<int> f0 = of_class(b.body, PSK_CLASS_FACE), f1 = of_class(copy, PSK_CLASS_FACE);
    ASSERT_EQ(f1.size(), f0.size());
    for (size_t i = 0; i < f0.size(); ++i) EXPECT_EQ(surface_of(f1[i]), surface_of(f0[i]));
    psk_occt_report r0, r1;
    ASSERT_EQ(psk_occt_convert_report(b.body, &r0), 0);
    ASSERT_EQ(psk_occt_convert_report(copy, &r1), 0);
    EXPECT_EQ(r1.valid, 1);
    EXPECT_EQ(r1.faces, r0.faces);
    EXPECT_EQ(r1.edges, r0.edges);
    EXPECT_EQ(r1.vertices, r0.vertices);
    EXPECT_NEAR(r1.volume, r0.volume, 1e-12);
    EXPECT_NEAR(r1.area, r0.area, 1e-12);
    // Without seams or poles the copy is the source's topology on the source's curves; with
    // them it keeps Open CASCADE's seam edges, and a second trip changes nothing.
    if (r0.seams == 0) {
      EXPECT_EQ(counts(copy), counts(b.body));
      EXPECT_EQ(edge_curves(copy), edge_curves(b.body));
    }
    ASSERT_EQ(psk_occt_round_trip(copy, &again), 0);
    EXPECT_EQ(counts(again), counts(copy));
    EXPECT_EQ(edge_curves(again), edge_curves(copy));
    std::vector<int> f2 = of_class(again, PSK_CLASS_FACE);
    ASSERT_EQ(f2.size(), f1.size());
    for (size_t i = 0; i < f1.size(); ++i) EXPECT_EQ(surface_of(f2[i]), surface_of(f1[i]));
  }
}

// The same conversions in two sessions: identical call logs and body texts.
TEST_F(occt, round_trips_repeat_exactly) {
  auto run = [] {
    std::string out;
    for (const fixture_case& c : fixture_cases()) {
      fx_body b = c.make();
      int copy = 0;
      EXPECT_EQ(psk_occt_round_trip(b.body, &copy), 0);
      std::string t;
      EXPECT_EQ(psk_write_bodies(&copy, 1, &t), 0);
      out += t;
    }
    // Tags count on across sessions: the log is compared by routine, error and state.
    for (const psk_call_record& r : psk_calls())
      out += r.routine + " " + std::to_string(r.error) + " " + std::to_string(r.state) + "\n";
    return out;
  };
  const std::string first = run();
  psk_stop_session();
  ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
  EXPECT_EQ(run(), first);
}

}  // namespace
