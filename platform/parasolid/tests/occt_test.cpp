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

// Builds small bodies and one-face sheets with kernel routines, converts them to Open CASCADE
// shapes and checks the conversion report against known counts, closed-form volumes and areas, and
// sampled deviations. One table of fixtures drives the conversion, round-trip and repeatability
// tests. Round trips are judged by tags: the copy is expected to lie on the source's own surfaces
// and curves, so faces and edges can be matched without comparing shapes. The tests share one
// kernel session, started and stopped around them, and the repeatability test replaces it halfway.
constexpr double kPi = 3.14159265358979323846;

// A failed start is a fatal failure in SetUp, so GoogleTest skips the test body, while TearDown
// still runs.
struct occt : ::testing::Test {
  void SetUp() override { ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0); }
  void TearDown() override { psk_stop_session(); }
};

// Entities of a class under a tag (IDCOEN), the list deleted.
std::vector<int> of_class(int entity, int cls) {
  // The items are copied into a vector before DELENT removes the list entity; the other order
  // would read a deleted tag. EXPECT is used because ASSERT cannot stand in a function that
  // returns a value.
  int list = 0, count = 0, err = 0;
  IDCOEN(&entity, &cls, &list, &count, &err);
  EXPECT_EQ(err, 0);
  std::vector<int> v = fx_list_items(list);
  DELENT(&list, &err);
  return v;
}

// The sense is read because IDSOFF returns it, then dropped: two faces on one surface with
// opposite senses give the same result here.
int surface_of(int face) {
  int s = 0, sense = 0, err = 0;
  IDSOFF(&face, &s, &sense, &err);
  return s;
}

struct fixture_case {
  const char* name;
  std::function<fx_body()> make;
  // Expected counts on the Open CASCADE side. Seams are part of the edge count, degenerated edges
  // are not: the cylinder's 3 edges are two rims and a seam, while the sphere has 1 edge, its
  // seam, beside 2 degenerated ones at the poles.
  int faces, edges, vertices, degenerated, seams;
  double volume, area;
};

std::vector<fixture_case> fixture_cases() {
  const double r = 0.3, h = 0.7, R = 0.5, a = 0.125;
  // For the cone's side area: sqrt(0.09 + 0.49) is about 0.762.
  const double slant = std::sqrt(r * r + h * h);
  // The makers that use the local sizes capture them by value, since they are called after this
  // function has returned; a capture by reference would dangle.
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
    // The report is not initialised here, so a failed conversion has to end the test before a
    // field is read.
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
    // The bound is relative above a volume of 1 and absolute below it, so the sheet with volume 0
    // still gets a usable 1e-9. The area bound beneath is purely relative, which works because no
    // fixture has zero area.
    EXPECT_NEAR(r.volume, c.volume, 1e-9 * std::max(1.0, c.volume));
    EXPECT_NEAR(r.area, c.area, 1e-8 * c.area);
  }
}

// One-face sheets on each kind of surface (CRBYGE): the converted surface is the kernel's
// at the mapped uv, sampled over the kernel box.
TEST_F(occt, every_kind_of_surface_converts_on_the_kernel_uv) {
  // A is tilted against the coordinate axes, so a conversion that mixed up the axes of a local
  // frame would show in the sampled points.
  const double O[3] = {0.1, -0.2, 0.3}, Z[3] = {0, 0, 1}, A[3] = {0.3, -0.4, 0.87};
  auto circle = [&](double r) {
    int c = 0, err = 0;
    CRCICU(O, A, &r, &c, &err);
    return c;
  };
  auto bcurve = [] {
    // Four points of order 3 need 4 + 3 = 7 knots. The single inner knot at 0.4 splits the curve
    // into two spans, so sampling crosses a span boundary.
    const double pts[12] = {0.5, 0, 0, 0.8, 0, 0.3, 0.6, 0.1, 0.7, 0.9, 0.2, 1.0};
    const double knots[7] = {0, 0, 0, 0.4, 1, 1, 1};
    int dim = 3, order = 3, n = 4, zero = 0, result = 0, c = 0, err = 0;
    CRBSPC(&dim, &order, &n, pts, knots, &zero, &result, &c, &err);
    return c;
  };
  // These makers capture by reference, which holds because they run within this test while O, A,
  // Z, circle and bcurve are alive. The lemon torus has a negative major radius smaller in size
  // than the minor one, and the spun circle turns through a negative angle.
  std::vector<std::pair<const char*, std::function<int()>>> surfaces = {
      {"plane", [&] { int s = 0, e = 0; CRPLSU(O, A, &s, &e); return s; }},
      {"cylinder", [&] { int s = 0, e = 0; double r = 0.25; CRCYSU(O, A, &r, &s, &e); return s; }},
      {"cone", [&] { int s = 0, e = 0; double r = 0.25, a = 0.3; CRCOSU(O, A, &r, &a, &s, &e); return s; }},
      {"sphere", [&] { int s = 0, e = 0; double r = 0.25; CRSPSU(O, &r, &s, &e); return s; }},
      {"torus", [&] { int s = 0, e = 0; double R = 0.5, r = 0.1; CRTOSU(O, A, &R, &r, &s, &e); return s; }},
      {"lemon torus", [&] { int s = 0, e = 0; double R = -0.04, r = 0.1; CRTOSU(O, A, &R, &r, &s, &e); return s; }},
      {"B-surface", [] {
         // Twelve poles of four numbers each, with i running fastest to match 4 columns by 3 rows.
         // The fourth number alternates between 1.0 and 1.5, so the surface is not a plain
         // polynomial one. The knot counts follow as 4 + 3 = 7 and 3 + 3 = 6.
         std::vector<double> p;
         for (int j = 0; j < 3; ++j)
           for (int i = 0; i < 4; ++i) p.insert(p.end(), {0.3 * i, 0.4 * j, 0.1 * ((i * j) % 3), 1.0 + 0.5 * ((i + j) % 2)});
         const double uk[7] = {0, 0, 0, 0.5, 1, 1, 1}, vk[6] = {0, 0, 0, 1, 1, 1};
         int dim = 4, uo = 3, vo = 3, nc = 4, nr = 3, zero = 0, result = 0, s = 0, e = 0;
         CRBSPS(&dim, &uo, &vo, &nc, &nr, p.data(), uk, vk, &zero, &result, &s, &e);
         return s;
       }},
      {"swept circle", [&] { int s = 0, e = 0, c = circle(0.3); const double v[3] = {0.2, 0.1, 0.5}; CRSEPS(&c, v, &s, &e); return s; }},
      {"swept B-curve", [&] { int s = 0, e = 0, c = bcurve(); const double v[3] = {0, 0.3, 0.1}; CRSEPS(&c, v, &s, &e); return s; }},
      {"spun B-curve", [&] { int s = 0, e = 0, c = bcurve(); double a = 1.7; CRSIPS(&c, O, Z, &a, &s, &e); return s; }},
      {"spun circle", [&] { int s = 0, e = 0, c = circle(0.1); double a = -2.5; const double P[3] = {1, 0, 0}; CRSIPS(&c, P, Z, &a, &s, &e); return s; }},
  };
  for (auto& [name, make] : surfaces) {
    SCOPED_TRACE(name);
    int s = make(), zero = 0, body = 0, err = 0;
    // The makers drop their error codes, so a tag still at its initial 0 is how a failed creation
    // shows.
    ASSERT_GT(s, 0);
    CRBYGE(&s, &zero, &zero, &zero, &body, &err);
    ASSERT_EQ(err, 0);
    psk_occt_report r;
    ASSERT_EQ(psk_occt_convert_report(body, &r), 0);
    EXPECT_EQ(r.faces, 1);
    EXPECT_LT(r.surface_deviation, 1e-12);
  }
}

// Counts of the body's faces, edges, vertices.
std::vector<int> counts(int body) {
  return {(int)of_class(body, PSK_CLASS_FACE).size(), (int)of_class(body, PSK_CLASS_EDGE).size(),
          (int)of_class(body, PSK_CLASS_VERTEX).size()};
}

// The curve tags of a body's edges, sorted.
std::vector<int> edge_curves(int body) {
  // Sorting makes the result independent of edge order, and duplicates stay in, so two edges on
  // one curve give its tag twice.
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
    // A tag above the source's shows that a new body came back and not the source itself.
    ASSERT_GT(copy, b.body);
    int type0 = 0, type1 = 0, err = 0;
    ENBYTY(&b.body, &type0, &err);
    ENBYTY(&copy, &type1, &err);
    EXPECT_EQ(type1, type0);
    // Faces keep their surfaces' tags, in source order.
    std::vector<int> f0 = of_class(b.body, PSK_CLASS_FACE), f1 = of_class(copy, PSK_CLASS_FACE);
    ASSERT_EQ(f1.size(), f0.size());
    // Equal tags, not merely equal shapes: the copy's face must use the very surface entity of the
    // source face at the same position.
    for (size_t i = 0; i < f0.size(); ++i) EXPECT_EQ(surface_of(f1[i]), surface_of(f0[i]));
    psk_occt_report r0, r1;
    ASSERT_EQ(psk_occt_convert_report(b.body, &r0), 0);
    // The copy is converted once more so that both reports come from the same measurement; their
    // difference then shows only what the trip changed, which permits the tighter bound of 1e-12.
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
    // The second trip starts from the copy, whose seam edges are already there, so even the
    // fixtures with seams must now keep their counts and curve tags.
    ASSERT_EQ(psk_occt_round_trip(copy, &again), 0);
    EXPECT_EQ(counts(again), counts(copy));
    EXPECT_EQ(edge_curves(again), edge_curves(copy));
    std::vector<int> f2 = of_class(again, PSK_CLASS_FACE);
    ASSERT_EQ(f2.size(), f1.size());
    for (size_t i = 0; i < f1.size(); ++i) EXPECT_EQ(surface_of(f2[i]), surface_of(f1[i]));
  }
}

TEST_F(occt, attributes_and_tolerances_come_back_on_the_copies) {
  fx_body cube = fx_unit_cube();
  ASSERT_EQ(cube.ifail, 0);
  const char* name = "SDL/ZUDO_COLOUR";
  // The name's length is passed separately and must be changed with it: SDL/ZUDO_COLOUR has 15
  // characters.
  int len = 15, def = 0, err = 0, zero = 0, three = 3;
  ENDFNM(name, &len, &def, &err);
  ASSERT_GT(def, 0);
  const double red[3] = {1, 0, 0}, blue[3] = {0, 0, 1};
  // The attribute carries three reals and no integers or text, hence the two zero counts with null
  // arrays. Different colours on a face and on the body would reveal an attribute that landed on
  // the wrong owner.
  CREATT(&cube.faces[1], &def, &zero, nullptr, &three, red, &zero, nullptr, nullptr, &err);
  ASSERT_EQ(err, 0);
  CREATT(&cube.body, &def, &zero, nullptr, &three, blue, &zero, nullptr, nullptr, &err);
  ASSERT_EQ(err, 0);
  std::vector<int> edges = of_class(cube.body, PSK_CLASS_EDGE);
  double tol = 2e-5;
  int list = 0;
  SETLEN(&edges[3], &tol, &list, &err);
  ASSERT_EQ(err, 0);
  int copy = 0;
  ASSERT_EQ(psk_occt_round_trip(cube.body, &copy), 0);
  // Gives the three reals of the entity's colour, or an empty vector when it has no such
  // attribute. IDATEN finds the attribute, OUTATT gives its list of reals, and GTRLLI reads three
  // values from position 1.
  auto colour = [&](int entity) {
    int attrib = 0, il = 0, rl = 0, sl = 0, max = 100, e = 0;
    IDATEN(&entity, &def, &attrib, &e);
    if (!attrib) return std::vector<double>();
    OUTATT(&attrib, &max, &il, &rl, &sl, &e);
    std::vector<double> v(3);
    int one = 1;
    GTRLLI(&rl, &one, &three, v.data(), &e);
    return v;
  };
  EXPECT_EQ(colour(copy), std::vector<double>(blue, blue + 3));
  std::vector<int> faces = of_class(copy, PSK_CLASS_FACE);
  ASSERT_EQ(faces.size(), 6u);
  for (int f : faces) {
    // Faces come back in source order: the second carries the red colour, no other one.
    if (f == faces[1]) {
      EXPECT_EQ(colour(f), std::vector<double>(red, red + 3));
    } else {
      EXPECT_TRUE(colour(f).empty());
    }
  }
  // The copy's edge has a new tag, so it is recognised by the curve it shares with the source
  // edge.
  int curve = 0;
  IDCOFE(&edges[3], &curve, &err);
  int found = 0;
  for (int e : of_class(copy, PSK_CLASS_EDGE)) {
    int c = 0;
    double t = 0;
    IDCOFE(&e, &c, &err);
    OUTLEN(&e, &t, &err);
    if (c == curve) {
      ++found;
      // Exact equality is meant: the tolerance must survive the change to millimetres and back
      // without a rounding error.
      EXPECT_EQ(t, tol);
    } else {
      EXPECT_EQ(t, PSK_SESSION_PRECISION);
    }
  }
  // Guards the loop above, which would pass without testing the tolerance if no edge of the copy
  // lay on that curve.
  EXPECT_EQ(found, 1);
}

// The same conversions in two sessions: identical call logs and body texts.
TEST_F(occt, round_trips_repeat_exactly) {
  // Gives everything one session produced as a single string: the texts of the copies first, then
  // the call log. A string compares in one step and shows the first difference on failure.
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
  // The second run needs a fresh session, so that its log holds its own calls and not those of the
  // first run as well. TearDown stops this second session.
  psk_stop_session();
  ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
  EXPECT_EQ(run(), first);
}

}  // namespace
