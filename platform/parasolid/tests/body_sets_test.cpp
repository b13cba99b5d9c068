// Booleans between bodies (UNIBYS, INTBYS, SUBBYS), plane sections (SECTBY), clashes
// (CLABYS) and containment (ENCONT with a CLPTEN point), checked against closed forms.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "platform/parasolid/ki.h"
#include "platform/parasolid/occt/occt.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"
#include "platform/parasolid/tokens.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

using vec3 = std::array<double, 3>;

int box(const vec3& lo, const vec3& hi) {
  fx_body b = fx_box(lo, hi);
  EXPECT_EQ(b.ifail, 0);
  return b.body;
}

double volume(int body) {
  psk_occt_report rep;
  EXPECT_EQ(psk_occt_convert_report(body, &rep), 0);
  EXPECT_TRUE(rep.valid);
  return rep.volume;
}

std::array<double, 6> bounds(int body) {
  std::array<double, 6> b{};
  int err = 0;
  ENBXEN(&body, b.data(), &err);
  EXPECT_EQ(err, 0);
  return b;
}

void expect_bounds(int body, const vec3& lo, const vec3& hi) {
  const std::array<double, 6> b = bounds(body);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(b[k], lo[k], 1e-9) << k;
    EXPECT_NEAR(b[3 + k], hi[k], 1e-9) << k;
  }
}

// Every vertex of the body lies on one of the planes x = xs[i] and inside the box.
void expect_vertices_on(int body, const std::vector<double>& xs) {
  int cls = PSK_CLASS_VERTEX, list = 0, count = 0, err = 0;
  IDCOEN(&body, &cls, &list, &count, &err);
  ASSERT_GT(count, 0);
  for (int v : fx_list_items(list)) {
    int point = 0;
    double p[3];
    IDPOFV(&v, &point, &err);
    OUTPOI(&point, p, &err);
    double least = 1e9;
    for (double x : xs) least = std::min(least, std::fabs(p[0] - x));
    EXPECT_LT(least, 1e-9) << p[0];
  }
}

struct result {
  int err = -1;
  std::vector<int> bodies;
};

using boolean_fn = void (*)(const int*, const int*, int*, int*, int*);
result run(boolean_fn fn, int target, const std::vector<int>& tools) {
  result r;
  const int list = fx_tag_list(tools);
  int out = 0, count = 0;
  fn(&target, &list, &out, &count, &r.err);
  if (r.err == 0) {
    r.bodies = fx_list_items(out);
    EXPECT_EQ(static_cast<int>(r.bodies.size()), count);
  } else {
    EXPECT_EQ(out, 0);
  }
  return r;
}

struct body_sets : ::testing::Test {
  void SetUp() override { ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0); }
  void TearDown() override {
    psk_clear_faults();
    psk_stop_session();
  }
};

// A = [0,2]x[0,1]x[0,1] (2), B = [1,3]x[0.5,1.5]x[0,1] (2), common [1,2]x[0.5,1]x[0,1] (0.5).
TEST_F(body_sets, union_intersection_and_subtraction_of_two_boxes) {
  struct boolean_case {
    const char* what;
    boolean_fn fn;
    double volume;
    vec3 lo, hi;
  };
  const boolean_case cases[] = {
      {"union", UNIBYS, 3.5, {0, 0, 0}, {3, 1.5, 1}},
      {"intersection", INTBYS, 0.5, {1, 0.5, 0}, {2, 1, 1}},
      {"subtraction", SUBBYS, 1.5, {0, 0, 0}, {2, 1, 1}},
  };
  for (const boolean_case& bc : cases) {
    SCOPED_TRACE(bc.what);
    const int a = box({0, 0, 0}, {2, 1, 1}), b = box({1, 0.5, 0}, {3, 1.5, 1});
    result r = run(bc.fn, a, {b});
    ASSERT_EQ(r.err, 0);
    ASSERT_EQ(r.bodies.size(), 1u);
    EXPECT_NEAR(volume(r.bodies[0]), bc.volume, 1e-9);
    expect_bounds(r.bodies[0], bc.lo, bc.hi);
    expect_vertices_on(r.bodies[0], {0, 1, 2, 3});
    // The inputs are used up.
    int type = 0, err = 0;
    ENBYTY(&a, &type, &err);
    EXPECT_EQ(err, PSK_ERR_BAD_TAG);
  }
}

TEST_F(body_sets, bodies_apart_stay_apart_and_an_edge_contact_is_refused) {
  // Apart: the union answers both, as new bodies; their intersection is empty.
  int a = box({0, 0, 0}, {1, 1, 1}), b = box({3, 0, 0}, {4, 1, 1});
  result u = run(UNIBYS, a, {b});
  ASSERT_EQ(u.err, 0);
  ASSERT_EQ(u.bodies.size(), 2u);
  EXPECT_NEAR(volume(u.bodies[0]) + volume(u.bodies[1]), 2.0, 1e-9);
  result i = run(INTBYS, u.bodies[0], {u.bodies[1]});
  ASSERT_EQ(i.err, 0);
  EXPECT_TRUE(i.bodies.empty());
  // Sharing a face: one body; sharing only an edge: no manifold body, nothing changed.
  a = box({0, 0, 0}, {1, 1, 1});
  b = box({1, 0, 0}, {2, 1, 1});
  u = run(UNIBYS, a, {b});
  ASSERT_EQ(u.err, 0);
  ASSERT_EQ(u.bodies.size(), 1u);
  EXPECT_NEAR(volume(u.bodies[0]), 2.0, 1e-9);
  a = box({0, 0, 0}, {1, 1, 1});
  b = box({1, 1, 0}, {2, 2, 1});
  const std::string before = psk_dump();
  u = run(UNIBYS, a, {b});
  EXPECT_EQ(u.err, PSK_ERR_NON_MANIFOLD);
  // Only the tool list made by run() differs.
  EXPECT_EQ(psk_dump().substr(0, before.size()), before);
  // A sheet is no tool of a union.
  fx_body sheet = fx_square_sheet(1.0);
  EXPECT_EQ(run(UNIBYS, a, {sheet.body}).err, PSK_ERR_WRONG_CLASS);
}

TEST_F(body_sets, a_plane_splits_a_box_into_two_sides) {
  const int cut = box({0, 0, 0}, {2, 1, 1}), behind = box({-3, 0, 0}, {-2, 1, 1});
  int plane = 0, err = 0;
  const double p[3] = {0.5, 0, 0}, n[3] = {1, 0, 0};
  CRPLSU(p, n, &plane, &err);
  ASSERT_EQ(err, 0);
  const int targets = fx_tag_list({cut, behind});
  int front = 0, back = 0, nfront = 0, nback = 0;
  SECTBY(&targets, &plane, &front, &nfront, &back, &nback, &err);
  ASSERT_EQ(err, 0);
  ASSERT_EQ(nfront, 1);
  ASSERT_EQ(nback, 2);
  const int f = fx_list_items(front)[0];
  EXPECT_NEAR(volume(f), 1.5, 1e-9);
  expect_bounds(f, {0.5, 0, 0}, {2, 1, 1});
  expect_vertices_on(f, {0.5, 2});
  double behind_volume = 0, cut_volume = 0;
  for (int b : fx_list_items(back)) {
    const double v = volume(b);
    (bounds(b)[0] < -1 ? behind_volume : cut_volume) += v;
  }
  EXPECT_NEAR(cut_volume, 0.5, 1e-9);
  EXPECT_NEAR(behind_volume, 1.0, 1e-9);
  // The normal reversed: the sides change places.
  const double m[3] = {-1, 0, 0};
  int flipped = 0;
  CRPLSU(p, m, &flipped, &err);
  const int again = fx_tag_list({f});
  SECTBY(&again, &flipped, &front, &nfront, &back, &nback, &err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(nfront, 0);
  EXPECT_EQ(nback, 1);
  // A surface other than a plane is refused.
  int sphere = 0;
  const double r = 1.0;
  CRSPSU(p, &r, &sphere, &err);
  const int one = fx_tag_list({fx_list_items(back)[0]});
  SECTBY(&one, &sphere, &front, &nfront, &back, &nback, &err);
  EXPECT_EQ(err, PSK_ERR_WRONG_CLASS);
}

// The interference test of a subtraction: a clash, or else a point of one body (nearest the
// origin) inside the other.
TEST_F(body_sets, clashes_and_containment_of_overlapping_touching_apart_and_nested_boxes) {
  struct clash_case {
    const char* what;
    vec3 lo, hi;
    int kind;         // CLABYS, 0 for no clash
    int containment;  // ENCONT of the tool's point nearest the origin, in the target
  };
  // The target [1,3]^3 keeps the origin outside every body.
  const clash_case cases[] = {
      {"overlapping", {2, 2, 2}, {4, 4, 4}, PSK_CLASH_INTERFERE, PSK_CONTAINED_INSIDE},
      {"touching", {3, 1, 1}, {4, 2, 2}, PSK_CLASH_TOUCH, PSK_CONTAINED_BOUNDARY},
      {"apart", {5, 5, 5}, {6, 6, 6}, 0, PSK_CONTAINED_OUTSIDE},
      {"nested", {1.5, 1.5, 1.5}, {2.5, 2.5, 2.5}, 0, PSK_CONTAINED_INSIDE},
      {"nested on a face", {1, 1.5, 1.5}, {2, 2.5, 2.5}, PSK_CLASH_INTERFERE,
       PSK_CONTAINED_BOUNDARY},
  };
  const int target = box({1, 1, 1}, {3, 3, 3});
  std::vector<int> tools;
  for (const clash_case& cc : cases) {
    SCOPED_TRACE(cc.what);
    const int tool = box(cc.lo, cc.hi);
    tools.push_back(tool);
    int n = -1, kinds = 0, clashing = 0, err = 0;
    CLABYS(&target, &tool, &n, &kinds, &clashing, &err);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(n, cc.kind ? 1 : 0);
    if (cc.kind) EXPECT_EQ(fx_list_items(kinds), std::vector<int>{cc.kind});
    else EXPECT_EQ(kinds, 0);
    const double origin[3] = {0, 0, 0};
    const int zero = 0;
    double d = 0, foot[3], params[2];
    int nearest = 0, point = 0, where = 0;
    CLPTEN(origin, &tool, &zero, &d, foot, params, &nearest, &err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(d, std::sqrt(cc.lo[0] * cc.lo[0] + cc.lo[1] * cc.lo[1] + cc.lo[2] * cc.lo[2]),
                1e-9);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(foot[k], cc.lo[k], 1e-9);
    CRCAPO(&foot[0], &foot[1], &foot[2], &point, &err);
    ENCONT(&point, &target, &where, &err);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(where, cc.containment);
  }
  // All tools at once: the clashing ones in tool order.
  const int list = fx_tag_list(tools);
  int n = 0, kinds = 0, clashing = 0, err = 0;
  CLABYS(&target, &list, &n, &kinds, &clashing, &err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(fx_list_items(clashing), (std::vector<int>{tools[0], tools[1], tools[4]}));
  EXPECT_EQ(fx_list_items(kinds),
            (std::vector<int>{PSK_CLASH_INTERFERE, PSK_CLASH_TOUCH, PSK_CLASH_INTERFERE}));
  // ENCONT takes a point and a solid.
  int where = 0;
  ENCONT(&target, &target, &where, &err);
  EXPECT_EQ(err, PSK_ERR_WRONG_CLASS);
}

TEST_F(body_sets, an_assembly_with_a_sheet_instance_has_no_mass_properties) {
  const int solid = box({0, 0, 0}, {1, 1, 1});
  fx_body sheet = fx_square_sheet(1.0);
  int type = PSK_ASSEMBLY_TYPE, assembly = 0, err = 0, itype = PSK_INSTANCE_TYPE, none = 0;
  int ins = 0;
  CREASS(&type, &assembly, &err);
  CREINS(&assembly, &solid, &none, &itype, &ins, &err);
  CREINS(&assembly, &sheet.body, &none, &itype, &ins, &err);
  ASSERT_EQ(err, 0);
  const int selector = PSK_MASS_ASSEMBLY, n = 1;
  const double accuracy = 0.99;
  int lists[5] = {0, 0, 0, 0, 0};
  MASSPR(&n, &assembly, &selector, &accuracy, &lists[0], &lists[1], &lists[2], &lists[3],
         &lists[4], &err);
  EXPECT_EQ(err, PSK_ERR_MIXED_TYPES);
  for (int l : lists) EXPECT_EQ(l, 0);
}

TEST_F(body_sets, injected_failures_change_nothing) {
  const int a = box({0, 0, 0}, {2, 1, 1}), b = box({1, 0.5, 0}, {3, 1.5, 1});
  ASSERT_EQ(psk_fault("UNIBYS", 1, PSK_ERR_NON_MANIFOLD, 0, 0), 0);
  const std::string before = psk_dump();
  result r = run(UNIBYS, a, {b});
  EXPECT_EQ(r.err, PSK_ERR_NON_MANIFOLD);
  EXPECT_EQ(psk_dump().substr(0, before.size()), before);
  r = run(UNIBYS, a, {b});
  EXPECT_EQ(r.err, 0);
}

}  // namespace
// A cylinder whose lateral face goes round a B-surface that closes without repeating, with
// no seam (as the face preparation leaves such a face), the circle in u and in v, cut by
// a box across its axis and by one along it: each time one valid body of the closed-form
// volume (before, the cut round the face failed with 547).
TEST_F(body_sets, cuts_of_a_seamless_face_round_a_closed_b_surface) {
  const double r = 0.04, h = 0.1;
  for (const bool round_in_u : {true, false}) {
    SCOPED_TRACE(round_in_u ? "closed in u" : "closed in v");
    struct cut {
      vec3 lo, hi;
      double volume;
    };
    for (const cut& c : {cut{{-1, -1, 0.03}, {1, 1, 1}, kPi * r * r * 0.03},
                         cut{{0, -1, -1}, {1, 1, 1}, kPi * r * r * h / 2}}) {
      fx_body cyl = fx_seamless_cylinder(r, h, round_in_u);
      ASSERT_EQ(cyl.ifail, 0);
      const result s = run(SUBBYS, cyl.body, {box(c.lo, c.hi)});
      ASSERT_EQ(s.err, 0);
      ASSERT_EQ(s.bodies.size(), 1u);
      EXPECT_NEAR(volume(s.bodies[0]), c.volume, 1e-8 * c.volume);
    }
  }
}
