// Geometric objects: save/open/save per kind with their payloads, degenerate curves,
// evaluation against closed forms and geometry/, trimming, walks, facets and the WCS.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_eval.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"
#include "support/nx_geometry.h"

namespace {

// The arctangent of 1 is a quarter of pi.
const double kPi = 4.0 * std::atan(1.0);

// Each test starts with a new metric part, g.prt. If making it fails, the assertion in SetUp keeps
// the test body from running. The member part is what count() walks and what the facet models are
// made in, so a test that moves to another part must set it.
struct geom_fixture : nx_fixture {
  tag_t part = 0;
  void SetUp() override {
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("g.prt").c_str(), UF_PART_metric, &part), 0);
  }
  // A matrix turned 30 degrees about z, then tilted: rows X, Y, Z.
  tag_t tilted() {
    const double x[3] = {std::cos(0.5), std::sin(0.5), 0.25}, y[3] = {-std::sin(0.5), std::cos(0.5), 0.5};
    return nx_matrix(x, y);
  }
  // The cycle starts at 0 and gives 0 again after the last object, so only non-zero tags are
  // counted; a part with none of the type ends after one call.
  int count(int type) {
    int n = 0;
    tag_t t = 0;
    do {
      EXPECT_EQ(UF_OBJ_cycle_objs_in_part(part, type, &t), 0);
      if (t) ++n;
    } while (t);
    return n;
  }
};

// The centre is given along the matrix's own axes, not the absolute ones: (1, 2, 0) stands for 1 X
// + 2 Y. A failed creation is reported and gives tag 0.
tag_t arc(tag_t matrix, double r, double a0, double a1, double cx = 0, double cy = 0, double cz = 0) {
  nx_curve_arc a{matrix, a0, a1, {cx, cy, cz}, r};
  tag_t t = 0;
  EXPECT_EQ(UF_CURVE_create_arc(&a, &t), 0);
  return t;
}

// The rotation 0.3 and the centre (1, 2, 3) are fixed, so they turn up in each conic's expected
// payload and in the hyperbola compared with geometry/. Changing them here means changing them
// there. A parabola passes 0 for k2.
tag_t conic(tag_t matrix, int kind, double k1, double k2, double t0, double t1) {
  nx_curve_conic c{kind, matrix, 0.3, t0, t1, {1, 2, 3}, k1, k2};
  tag_t t = 0;
  EXPECT_EQ(UF_CURVE_create_conic(&c, &t), 0);
  return t;
}

// A cubic rational spline of 5 poles on knots 0 0 0 0 0.3 1 1 1 1.
struct spline_data {
  double knots[9] = {0, 0, 0, 0, 0.3, 1, 1, 1, 1};
  // Each pole is x, y, z already multiplied by its weight, then the weight. The last one, 15 3 3
  // 1.5, is the point (10, 2, 2) with weight 1.5. Five poles of order 4 need 5 + 4 = 9 knots.
  double poles[20] = {0, 0, 0, 1, 2, 4, 0, 2, 6, 2, 0, 2, 8, -2, 1, 1, 15, 3, 3, 1.5};
};
tag_t spline(const spline_data& d) {
  tag_t t = 0;
  // Both flags start at 7, so the zeros checked below must have been written by the call.
  int kf = 7, pf = 7;
  EXPECT_EQ(UF_MODL_create_spline(5, 4, d.knots, d.poles, &t, &kf, &pf), 0);
  EXPECT_EQ(kf, 0);
  EXPECT_EQ(pf, 0);
  return t;
}

// The build function is stored and run later, so that what it makes, helper matrices included,
// lands in the part opened for that case.
struct kind_case {
  const char* name;
  std::function<tag_t()> build;  // the object whose payload is compared (0: none)
  std::vector<double> reals;     // its payload's reals as given, when not empty
};

TEST_F(geom_fixture, every_kind_saves_opens_and_saves_identically_with_its_payload) {
  const spline_data sd;
  const double c0[3] = {0, 0, 0}, c1[3] = {10, 0, 0}, c2[3] = {0, 10, 0}, c3[3] = {10, 10, 0};
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // A spline's payload lists its 9 knots first and then the 20 pole values, which gives 29 reals.
  std::vector<double> spline_reals(sd.knots, sd.knots + 9);
  spline_reals.insert(spline_reals.end(), sd.poles, sd.poles + 20);
  const kind_case cases[] = {
      {"point", [] { const double p[3] = {0.1, -2.5, 1e-9}; tag_t t = 0; UF_CURVE_create_point(p, &t); return t; },
       {0.1, -2.5, 1e-9}},
      {"line", [] { return nx_line(0.1, 0.2, 0.3, 7, 8, 9.125); }, {0.1, 0.2, 0.3, 7, 8, 9.125}},
      {"arc", [&] { return arc(tilted(), 2.5, 0.1, 4.0, 1.0 / 3.0, 2, 0); }, {0.1, 4.0, 1.0 / 3.0, 2, 0, 2.5}},
      {"ellipse", [&] { return conic(tilted(), UF_conic_ellipse_subtype, 5, 2, 0, 2 * kPi); },
       {0.3, 0, 2 * kPi, 1, 2, 3, 5, 2}},
      {"parabola", [&] { return conic(tilted(), UF_conic_parabola_subtype, 1.5, 0, -4, 4); },
       {0.3, -4, 4, 1, 2, 3, 1.5, 0}},
      {"hyperbola", [&] { return conic(tilted(), UF_conic_hyperbola_subtype, 2, 1, -1, 1); },
       {0.3, -1, 1, 1, 2, 3, 2, 1}},
      {"spline", [&] { return spline(sd); }, spline_reals},
      {"bsurface", [&] { return nx_bilinear(c0, c1, c2, c3); },
       {0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 1, 10, 0, 0, 1, 0, 10, 0, 1, 10, 10, 0, 1}},
      {"plane", [] { const double a[3] = {1, 0, 0}, b[3] = {0, 1, 0}, c[3] = {0, 0, 1}; tag_t t = 0; uf5374(a, b, c, &t); return t; },
       {}},
      {"datum_axis", [] { const double a[3] = {1, 2, 3}, b[3] = {1, 2, 13}; tag_t t = 0; UF_MODL_create_fixed_daxis(a, b, &t); return t; },
       {}},
      {"datum_plane", [] { const double a[3] = {1, 2, 3}, n[3] = {0, 0, 2}; tag_t t = 0; UF_MODL_create_fixed_dplane(a, n, &t); return t; },
       {}},
      {"matrix", [&] { tag_t t = 0; UF_CSYS_create_matrix(identity, &t); return t; },
       std::vector<double>(identity, identity + 9)},
      {"csys", [&] { const double o[3] = {10, 0, 0}; tag_t t = 0; UF_CSYS_create_csys(o, tilted(), &t); return t; },
       {10, 0, 0}},
      {"wcs", [&] { tag_t w = 0, cs = 0; const double o[3] = {1, 1, 1};
                    // The WCS is changed rather than a new object handed back, so this case
                    // returns 0 and is checked only by comparing the two files.
                    UF_CSYS_ask_wcs(&w); UF_CSYS_create_csys(o, tilted(), &cs); UF_CSYS_set_wcs(cs); return tag_t(0); },
       {}},
      {"facet_model", [&] {
         tag_t m = 0;
         // This uses the fixture's part, which is why the loop below sets it before calling build.
         UF_FACET_create_model(part, &m);
         const double v[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, n[3][3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
         const int adj[3] = {-1, -1, -1};
         int id = 0;
         // One facet has normals and the next has none, so that both forms go through the file.
         UF_FACET_add_facet_to_model(m, 3, v, n, adj, &id);
         UF_FACET_add_facet_to_model(m, 3, v, nullptr, adj, &id);
         UF_FACET_model_edits_done(m);
         return m; },
       {}},
      {"trimmed_sheet", [&] {
         // The four lines run head to tail, (2,2) to (8,2) to (8,8) to (2,8) and back, so they
         // close one loop inside the 10 by 10 sheet. The sheet's tag is passed by address, and
         // what it holds after the call is returned.
         tag_t s = nx_bilinear(c0, c1, c2, c3);
         const tag_t curves[4] = {nx_line(2, 2, 0, 8, 2, 0), nx_line(8, 2, 0, 8, 8, 0),
                                  nx_line(8, 8, 0, 2, 8, 0), nx_line(2, 8, 0, 2, 2, 0)};
         const double tol = 0.001;
         const int flag = 1, nloops = 1, counts[1] = {4}, types[1] = {1}, dirs[4] = {1, 1, 1, 1};
         // Starting at -1 shows that the call wrote the 0 checked below.
         int code = -1;
         uf5409(&s, &tol, &flag, &nloops, counts, types, curves, dirs, &code);
         EXPECT_EQ(code, 0);
         return s; },
       {}},
  };
  // Each case is built in its own part, saved, closed, opened again and saved under a second name.
  // Equal files mean that reading lost nothing that writing puts down.
  for (const kind_case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string a = path(std::string(k.name) + ".prt"), b = path(std::string(k.name) + "_2.prt");
    tag_t p = 0;
    ASSERT_EQ(UF_PART_new(a.c_str(), UF_PART_metric, &p), 0);
    part = p;
    const tag_t obj = k.build();
    ASSERT_EQ(UF_PART_save(), 0);
    int pid = 0;
    if (obj) {
      char* handle = UF_TAG_ask_handle_of_tag(obj);
      ASSERT_NE(handle, nullptr);
      // The handle is the part's path, one separator and then the object's id. Skipping a.size() +
      // 1 characters leaves the id for atoi. It is taken before the close because the tag does not
      // outlast the part, while the id is also used to find the payload in the second file.
      pid = std::atoi(std::string(handle).substr(a.size() + 1).c_str());
      UF_free(handle);
    }
    ASSERT_EQ(UF_PART_close_all(), 0);
    nx_load_status st;
    ASSERT_EQ(UF_PART_open(a.c_str(), &p, &st), 0);
    // Saving under another name leaves the first file as it was, so the two can be compared.
    ASSERT_EQ(UF_PART_save_as(b.c_str()), 0);
    EXPECT_EQ(read(a), read(b));
    if (!k.reals.empty()) {
      // G <pid> <KIND> <ni> ... <nr> ... <nd> <reals>: the reals as given, bit for bit.
      const std::vector<std::string> f = nx_payload_fields(b, pid);
      // The reals are the last fields, so they are counted from the end: a point's three are the
      // last three. The size check keeps that subtraction from going below zero.
      ASSERT_GE(f.size(), k.reals.size());
      for (size_t i = 0; i < k.reals.size(); ++i)
        EXPECT_EQ(std::stod(f[f.size() - k.reals.size() + i]), k.reals[i]) << i;
    }
    // The next case starts with no part left open.
    ASSERT_EQ(UF_PART_close_all(), 0);
  }
  EXPECT_NE(nxk_session_report().find("evaluators 0\n"), std::string::npos);
}

TEST_F(geom_fixture, degenerate_curves_give_875136_and_make_nothing) {
  const tag_t m = tilted();
  // The knots fall from 0.5 to 0.3; the poles used with them are the good ones, so the knots alone
  // cause the refusal.
  const double bad_knots[9] = {0, 0, 0, 0, 0.5, 0.3, 1, 1, 1};
  const spline_data sd;
  // The rows are a line of no length, arcs of zero and negative radius, an ellipse whose second
  // size is 0, and a spline and a surface with knots that go down. A second size of 0 is wrong for
  // the ellipse only; the parabola above is made with it.
  const std::function<int(tag_t*)> rows[] = {
      [](tag_t* t) { nx_curve_line l{{1, 2, 3}, {1, 2, 3}}; return UF_CURVE_create_line(&l, t); },
      [&](tag_t* t) { nx_curve_arc a{m, 0, 1, {0, 0, 0}, 0.0}; return UF_CURVE_create_arc(&a, t); },
      [&](tag_t* t) { nx_curve_arc a{m, 0, 1, {0, 0, 0}, -1.0}; return UF_CURVE_create_arc(&a, t); },
      [&](tag_t* t) { nx_curve_conic c{UF_conic_ellipse_subtype, m, 0, 0, 1, {0, 0, 0}, 2, 0}; return UF_CURVE_create_conic(&c, t); },
      [&](tag_t* t) { int kf = 0, pf = 0; return UF_MODL_create_spline(5, 4, bad_knots, sd.poles, t, &kf, &pf); },
      [&](tag_t* t) {
        // The u knots rise as they should, while v goes 0 1 0 1, so the fault lies in v alone.
        const double u[4] = {0, 0, 1, 1}, v[4] = {0, 1, 0, 1}, poles[16] = {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1};
        int kf = 0, pf = 0;
        return UF_MODL_create_bsurf(2, 2, 2, 2, u, v, poles, t, &kf, &pf); },
  };
  for (const auto& make : rows) {
    // The tag starts at 7, so the 0 below shows that a refusal clears it.
    tag_t t = 7;
    EXPECT_EQ(make(&t), NXK_CURVE_DEGENERATE);
    EXPECT_EQ(t, 0);
  }
  // The fixture's part is new and holds just the matrix, so any curve or surface counted here was
  // left by a refused call.
  for (int type : {UF_line_type, UF_circle_type, UF_conic_type, UF_spline_type, UF_bsurface_type})
    EXPECT_EQ(count(type), 0);
}

// An arc's start angle is kept within the first turn, as NX keeps it: angles outside it
// move by whole turns, so the arc covers the same points; angles inside stay as given.
TEST_F(geom_fixture, an_arc_keeps_its_start_within_the_first_turn) {
  const tag_t m = tilted();
  const struct {
    // Both angles move by the same number of turns, so the end may pass 2 pi. From -0.5 to 1.0 one
    // turn is added; 7.0 loses one and becomes about 0.717; -4 pi - 1 needs three and becomes 2 pi
    // - 1.
    double a0, a1, want0, want1;
  } cases[] = {
      {0.25, 2.5, 0.25, 2.5},
      {0.0, 2 * kPi, 0.0, 2 * kPi},
      {-0.5, 1.0, 2 * kPi - 0.5, 2 * kPi + 1.0},
      {7.0, 8.0, 7.0 - 2 * kPi, 8.0 - 2 * kPi},
      {-4 * kPi - 1.0, -4 * kPi + 0.5, 2 * kPi - 1.0, 2 * kPi + 0.5},
  };
  for (const auto& c : cases) {
    nx_curve_arc got{};
    ASSERT_EQ(UF_CURVE_ask_arc_data(arc(m, 3.0, c.a0, c.a1), &got), 0);
    EXPECT_NEAR(got.start_angle, c.want0, 1e-12) << c.a0;
    EXPECT_NEAR(got.end_angle, c.want1, 1e-12) << c.a0;
    EXPECT_GE(got.start_angle, 0.0);
    EXPECT_LT(got.start_angle, 2 * kPi);
    // An angle already in range must come back bit for bit, which the tolerance above would not
    // show: adding and removing a turn could change its last digits.
    if (c.a0 >= 0 && c.a0 < 2 * kPi) {
      EXPECT_EQ(got.start_angle, c.a0);
    }
  }
}

TEST_F(geom_fixture, evaluation_follows_the_closed_forms_and_geometry) {
  const tag_t m = tilted();
  double rows[9];
  {
    // These must be the same vectors as in tilted(), since rows stands for the matrix m in the
    // expected points. They are not unit length, and their dot product is 0.125, so the rows are
    // taken from UF_MTX3_initialize and not from x and y directly.
    const double x[3] = {std::cos(0.5), std::sin(0.5), 0.25}, y[3] = {-std::sin(0.5), std::cos(0.5), 0.5};
    ASSERT_EQ(UF_MTX3_initialize(x, y, rows), 0);
  }
  const spline_data sd;
  // The spline as geometry/ takes it: Euclidean poles, stored knots without their ends.
  double euclid[20];
  // The weight is divided out of x, y and z and kept beside them: 15 3 3 1.5 becomes 10 2 2 1.5.
  for (int i = 0; i < 5; ++i) {
    for (int k = 0; k < 3; ++k) euclid[4 * i + k] = sd.poles[4 * i + k] / sd.poles[4 * i + 3];
    euclid[4 * i + 3] = sd.poles[4 * i + 3];
  }
  const double origin[3] = {0, 0, 0}, ext[2] = {0, 1};
  // Passing knots + 1 skips the first stored knot, and the last is left unused, so the 9 knots
  // serve as 7: 0 0 0 0.3 1 1 1.
  gco::pcurve* pc = create_pcurve(702, 3, 5, euclid, sd.knots + 1, origin, 0, ext, 0, 1, 0, 0, 0);
  ASSERT_NE(pc, nullptr);
  // These values repeat the ones given to conic() for the hyperbola case: rotation 0.3, centre (1,
  // 2, 3), sizes 2 and 1, range -1 to 1. The two have to be changed together.
  gco::conic hyp;
  hyp.type = 'h';
  hyp.theta = 0.3;
  hyp.hmajor = 2;
  hyp.hminor = 1;
  hyp.start_angle = -1;
  hyp.end_angle = 1;
  hyp.vertex[0] = 1, hyp.vertex[1] = 2, hyp.vertex[2] = 3;
  // As the writer gives it: orient's columns are the matrix rows.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) hyp.orient[i][j] = rows[3 * j + i];
  // The limits are compared exactly, while expect fills in the point wanted at t from a formula or
  // from geometry/.
  struct row {
    const char* name;
    tag_t curve;
    double lo, hi;
    std::function<void(double t, double out[3])> expect;
  } cases[] = {
      {"line", nx_line(1, 2, 3, 4, 6, 3), 0, 1,
       [](double t, double o[3]) { o[0] = 1 + 3 * t, o[1] = 2 + 4 * t, o[2] = 3; }},
      // centre (1, 2, 0) in the matrix's axes, radius 10: c + 10 (cos t X + sin t Y).
      {"arc", arc(m, 10, 0.5, 5.0, 1, 2, 0), 0.5, 5.0,
       [&](double t, double o[3]) {
         // The first three values of rows are X and the next three Y. The centre has no part along
         // Z, so that row drops out.
         for (int k = 0; k < 3; ++k)
           o[k] = (1 + 10 * std::cos(t)) * rows[k] + (2 + 10 * std::sin(t)) * rows[3 + k];
       }},
      {"hyperbola", conic(m, UF_conic_hyperbola_subtype, 2, 1, -1, 1), -1, 1,
       [&](double t, double o[3]) { ASSERT_EQ(eval_conic_points(&hyp, 1, &t, 0, o), 0); }},
      {"spline", spline(sd), 0, 1, [&](double t, double o[3]) { ASSERT_EQ(eval_pcurve_points(pc, 1, &t, 0, o), 0); }},
  };
  for (const row& r : cases) {
    SCOPED_TRACE(r.name);
    nx_eval_p e = nullptr;
    ASSERT_EQ(UF_EVAL_initialize(r.curve, &e), 0);
    double lim[2];
    ASSERT_EQ(UF_EVAL_ask_limits(e, lim), 0);
    EXPECT_EQ(lim[0], r.lo);
    EXPECT_EQ(lim[1], r.hi);
    // This takes 201 points with both ends included. Each t is worked out from i and not by adding
    // steps, so rounding does not build up.
    for (int i = 0; i <= 200; ++i) {
      const double t = r.lo + (r.hi - r.lo) * i / 200.0;
      double got[3], d[3], want[3];
      ASSERT_EQ(UF_EVAL_evaluate(e, 1, t, got, d), 0);
      r.expect(t, want);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 1e-12) << t;
      // The closest point of a point on the curve is itself.
      double back[3], tp = 0;
      // Every twentieth point, 11 for each curve, is sent back through the closest-point search.
      // The point is compared, with a wider tolerance than the evaluation.
      if (i % 20 == 0) {
        ASSERT_EQ(UF_EVAL_evaluate_closest_point(e, got, &tp, back), 0);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], got[k], 1e-6) << t;
      }
    }
    ASSERT_EQ(UF_EVAL_free(e), 0);
  }
  // The spline case evaluates through pc, so it is freed only after the loop.
  free_pcurve(&pc);
  // Unlike free() in C, this call refuses a null pointer.
  EXPECT_EQ(UF_EVAL_free(nullptr), NXK_ERR_INVALID_ARG);
  EXPECT_NE(nxk_session_report().find("evaluators 0\n"), std::string::npos);
}

TEST_F(geom_fixture, closest_points_and_injected_answers) {
  const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  const tag_t circle = arc(nx_matrix(x, y), 10, 0, 2 * kPi);
  nx_eval_p e = nullptr;
  ASSERT_EQ(UF_EVAL_initialize(circle, &e), 0);
  const double far[3] = {20, 0, 0}, below[3] = {0, -30, 0};
  double t = -1, p[3];
  ASSERT_EQ(UF_EVAL_evaluate_closest_point(e, far, &t, p), 0);
  EXPECT_NEAR(p[0], 10, 1e-12);
  EXPECT_NEAR(p[1], 0, 1e-12);
  EXPECT_NEAR(p[2], 0, 1e-12);
  // The full circle starts and ends at (10, 0, 0), so the parameter may be 0 or 2 pi; the
  // remainder accepts either.
  EXPECT_NEAR(std::fmod(t, 2 * kPi), 0, 1e-12);
  ASSERT_EQ(UF_EVAL_evaluate_closest_point(e, below, &t, p), 0);
  // The nearest point to (0, -30, 0) is (0, -10, 0), three quarters of the way round.
  EXPECT_NEAR(t, 1.5 * kPi, 1e-12);
  EXPECT_NEAR(p[1], -10, 1e-12);
  // An injected answer replaces the next computed one only, and is logged as such.
  ASSERT_EQ(nxk_answer("UF_EVAL_evaluate_closest_point", {0.25, 1, 2, 3}), 0);
  ASSERT_EQ(UF_EVAL_evaluate_closest_point(e, far, &t, p), 0);
  EXPECT_EQ(t, 0.25);
  EXPECT_EQ(p[2], 3.0);
  EXPECT_NE(nxk_call_log_text().find("UF_EVAL_evaluate_closest_point(20,0,0) -> 0 answered"),
            std::string::npos);
  ASSERT_EQ(UF_EVAL_evaluate_closest_point(e, far, &t, p), 0);
  EXPECT_NEAR(p[0], 10, 1e-12);
  // A list of the wrong length is refused, and so is an answer for a call that takes none.
  EXPECT_EQ(nxk_answer("UF_EVAL_evaluate_closest_point", {1, 2}), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(nxk_answer("UF_PART_save", {1}), NXK_ERR_INVALID_ARG);
  ASSERT_EQ(UF_EVAL_free(e), 0);
  // A point or a surface has no evaluator.
  const double o[3] = {0, 0, 0};
  tag_t pt = 0;
  ASSERT_EQ(UF_CURVE_create_point(o, &pt), 0);
  EXPECT_EQ(UF_EVAL_initialize(pt, &e), NXK_ERR_WRONG_TYPE);
  // e still held the evaluator freed above, so null here shows that a refused start does not leave
  // the old pointer behind.
  EXPECT_EQ(e, nullptr);
}

TEST_F(geom_fixture, a_trimmed_spline_ends_at_the_given_points) {
  const spline_data sd;
  const tag_t s = spline(sd);
  nx_eval_p e = nullptr;
  ASSERT_EQ(UF_EVAL_initialize(s, &e), 0);
  // The cut points and both ends are read before trimming, since afterwards s no longer covers
  // them all.
  double a[3], b[3];
  ASSERT_EQ(UF_EVAL_evaluate(e, 0, 0.2, a, nullptr), 0);
  ASSERT_EQ(UF_EVAL_evaluate(e, 0, 0.7, b, nullptr), 0);
  double start[3], end[3];
  ASSERT_EQ(UF_EVAL_evaluate(e, 0, 0.0, start, nullptr), 0);
  ASSERT_EQ(UF_EVAL_evaluate(e, 0, 1.0, end, nullptr), 0);
  ASSERT_EQ(UF_EVAL_free(e), 0);
  tag_t pa = 0, pb = 0;
  ASSERT_EQ(UF_CURVE_create_point(a, &pa), 0);
  ASSERT_EQ(UF_CURVE_create_point(b, &pb), 0);
  // The point object pa gives the place of the cut, and start lies on the piece that goes away.
  // The spline is edited in place: s keeps its tag, and the second trim works on what the first
  // left.
  ASSERT_EQ(UF_CURVE_edit_trim_curve(s, pa, start, a, 0), 0);
  ASSERT_EQ(UF_CURVE_edit_trim_curve(s, pb, end, b, 0), 0);
  // A new evaluator is made after the edits, so its limits are those of the trimmed curve.
  ASSERT_EQ(UF_EVAL_initialize(s, &e), 0);
  double lim[2], p0[3], p1[3], mid[3], tm = 0;
  ASSERT_EQ(UF_EVAL_ask_limits(e, lim), 0);
  ASSERT_EQ(UF_EVAL_evaluate(e, 0, lim[0], p0, nullptr), 0);
  ASSERT_EQ(UF_EVAL_evaluate(e, 0, lim[1], p1, nullptr), 0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(p0[k], a[k], 1e-7);
    EXPECT_NEAR(p1[k], b[k], 1e-7);
  }
  // The piece kept is the middle one: its middle lies on the original curve there.
  ASSERT_EQ(UF_EVAL_evaluate(e, 0, 0.5 * (lim[0] + lim[1]), mid, nullptr), 0);
  ASSERT_EQ(UF_EVAL_free(e), 0);
  // An untrimmed copy supplies the original parameters. The middle of the kept piece must fall
  // between 0.2 and 0.7 on it, which would fail if an end piece had been kept.
  const tag_t again = spline(sd);
  ASSERT_EQ(UF_EVAL_initialize(again, &e), 0);
  double foot[3];
  ASSERT_EQ(UF_EVAL_evaluate_closest_point(e, mid, &tm, foot), 0);
  EXPECT_GT(tm, 0.2);
  EXPECT_LT(tm, 0.7);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(foot[k], mid[k], 1e-6);
  ASSERT_EQ(UF_EVAL_free(e), 0);
  EXPECT_EQ(UF_CURVE_edit_trim_curve(s, s, start, a, 0), NXK_ERR_INVALID_ARG);  // not a point
}

TEST_F(geom_fixture, walks_features_facets_and_the_wcs) {
  const double p[3] = {0, 0, 0}, q[3] = {0, 0, 5};
  tag_t axis_feature = 0;
  // The call gives the feature, not the axis; the axis is reached through the feature's object
  // list, whose array the caller frees.
  ASSERT_EQ(UF_MODL_create_fixed_daxis(p, q, &axis_feature), 0);
  int type = 0, sub = 0, n = 0;
  ASSERT_EQ(UF_OBJ_ask_type_and_subtype(axis_feature, &type, &sub), 0);
  EXPECT_EQ(type, UF_feature_type);
  tag_t* objs = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_object(axis_feature, &n, &objs), 0);
  ASSERT_EQ(n, 1);
  ASSERT_EQ(UF_OBJ_ask_type_and_subtype(objs[0], &type, &sub), 0);
  EXPECT_EQ(type, UF_datum_axis_type);
  UF_free(objs);
  // Two equal points give the axis no direction.
  EXPECT_EQ(UF_MODL_create_fixed_daxis(p, p, &axis_feature), NXK_ERR_INVALID_ARG);
  // MODL_ask_object walks one type and subtype in pid order.
  const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  const tag_t m = nx_matrix(x, y);
  const tag_t e1 = conic(m, UF_conic_ellipse_subtype, 3, 2, 0, 1);
  // The parabola stands between the two ellipses, so the walk must skip an object of the same type
  // but another subtype.
  conic(m, UF_conic_parabola_subtype, 3, 0, 0, 1);
  const tag_t e2 = conic(m, UF_conic_ellipse_subtype, 4, 2, 0, 1);
  std::vector<tag_t> seen;
  tag_t t = 0;
  do {
    // The assertion leaves the test on a failure, so an unchanged tag cannot keep this loop
    // running for ever.
    ASSERT_EQ(UF_MODL_ask_object(UF_conic_type, UF_conic_ellipse_subtype, &t), 0);
    if (t) seen.push_back(t);
  } while (t);
  EXPECT_EQ(seen, (std::vector<tag_t>{e1, e2}));
  EXPECT_EQ(UF_MODL_ask_object(4, 0, &t), NXK_ERR_INVALID_ARG);
  // Two triangles sharing the edge (1,0,0)-(0,1,0) meet there once rebuilt.
  tag_t model = 0;
  ASSERT_EQ(UF_FACET_create_model(part, &model), 0);
  // Edge i runs from vertex i to the next one. Edge 1 of the first facet goes from (1,0,0) to
  // (0,1,0), and edge 2 of the second goes back the other way, from its last vertex to its first.
  const double f1[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, f2[3][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const int none[3] = {-1, -1, -1};
  int id1 = -5, id2 = -5;
  ASSERT_EQ(UF_FACET_add_facet_to_model(model, 3, f1, nullptr, none, &id1), 0);
  ASSERT_EQ(UF_FACET_add_facet_to_model(model, 3, f2, nullptr, none, &id2), 0);
  // Facet ids count from 0 in the order the facets are added.
  EXPECT_EQ(id1, 0);
  EXPECT_EQ(id2, 1);
  ASSERT_EQ(UF_FACET_rebuild_adjacencies(model), 0);
  ASSERT_EQ(UF_FACET_model_edits_done(model), 0);
  // Once the edits are declared done, the model takes no more facets, so the adjacencies have to
  // be rebuilt before that.
  EXPECT_EQ(UF_FACET_add_facet_to_model(model, 3, f1, nullptr, none, &id1), NXK_ERR_INVALID_ARG);
  ASSERT_EQ(UF_PART_save(), 0);
  std::vector<nxk_prt_record> recs;
  std::string fault;
  ASSERT_EQ(nxk_read_part_file(path("g.prt").c_str(), &recs, &fault), 0) << fault;
  bool found = false;
  for (const nxk_prt_record& r : recs)
    if (r.kind == "G" && r.fields[1] == "FACETS") {
      // ints: 2 facets, done; facet 0: 3 vertices, no normals, its edge 1 on facet 1; facet 1:
      // its edge 2 on facet 0.
      const std::vector<std::string> want = {"12", "2", "1", "3", "0", "-1", "1", "-1", "3", "0", "-1", "-1", "0"};
      // Fields 0 and 1 are the id and the kind. Field 2 is the number of integers, 12, and the
      // integers follow it, which makes 13 fields from 2 up to but not including 15.
      EXPECT_EQ(std::vector<std::string>(r.fields.begin() + 2, r.fields.begin() + 15), want);
      found = true;
    }
  EXPECT_TRUE(found);
  // The WCS: the absolute axes until set; the report names it.
  tag_t wcs = 0, again = 0;
  ASSERT_EQ(UF_CSYS_ask_wcs(&wcs), 0);
  ASSERT_EQ(UF_CSYS_ask_wcs(&again), 0);
  EXPECT_EQ(wcs, again);
  ASSERT_EQ(UF_OBJ_ask_type_and_subtype(wcs, &type, &sub), 0);
  EXPECT_EQ(type, UF_coordinate_system_type);
  EXPECT_EQ(sub, UF_csys_wcs_subtype);
  const double o[3] = {5, 6, 7};
  tag_t cs = 0;
  ASSERT_EQ(UF_CSYS_create_csys(o, m, &cs), 0);
  ASSERT_EQ(UF_CSYS_set_wcs(cs), 0);
  EXPECT_NE(nxk_session_report().find(" wcs #"), std::string::npos);
  // The report gives the origin 5 6 7 and then the nine values of the matrix, here the identity.
  EXPECT_NE(nxk_session_report().find(" 5 6 7 1 0 0 0 1 0 0 0 1\n"), std::string::npos);
  EXPECT_EQ(UF_CSYS_set_wcs(m), NXK_ERR_WRONG_TYPE);
  // Matrices: orthonormal right-handed rows only; MTX3 and VEC3.
  const double skew[9] = {1, 0, 0, 0.1, 1, 0, 0, 0, 1}, left[9] = {0, 1, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_EQ(UF_CSYS_create_matrix(skew, &t), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(UF_CSYS_create_matrix(left, &t), NXK_ERR_INVALID_ARG);
  double mtx[9], z[3];
  const double along[3] = {2, 0, 0};
  // Two parallel vectors do not fix a plane, so no matrix can be made from them.
  EXPECT_EQ(UF_MTX3_initialize(x, along, mtx), NXK_ERR_INVALID_ARG);
  const double yy[3] = {3, 4, 0};
  // The vectors need not be unit or perpendicular: (2,0,0) and (3,4,0) give X (1,0,0) and Y
  // (0,1,0), and so Z (0,0,1).
  ASSERT_EQ(UF_MTX3_initialize(along, yy, mtx), 0);
  ASSERT_EQ(UF_MTX3_z_vec(mtx, z), 0);
  int eq = 0;
  const double unit_z[3] = {0, 0, 1};
  ASSERT_EQ(UF_VEC3_is_equal(z, unit_z, 1e-15, &eq), 0);
  EXPECT_EQ(eq, 1);
  ASSERT_EQ(UF_VEC3_is_equal(z, yy, 1e-3, &eq), 0);
  EXPECT_EQ(eq, 0);
}

}  // namespace

namespace {

TEST_F(geom_fixture, deleting_what_others_name_keeps_the_part_file_readable) {
  const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  const tag_t m = nx_matrix(x, y);
  nx_curve_arc a{m, 0, 1, {0, 0, 0}, 2};
  // This variable hides the helper arc() within the test, so the curve is made straight from the
  // struct.
  tag_t arc = 0, feature = 0, wcs = 0, cs = 0;
  ASSERT_EQ(UF_CURVE_create_arc(&a, &arc), 0);
  EXPECT_EQ(UF_OBJ_delete_object(m), NXK_ERR_INVALID_ARG);  // the arc stands on it
  const double p[3] = {0, 0, 0}, q[3] = {1, 0, 0}, o[3] = {1, 2, 3};
  ASSERT_EQ(UF_MODL_create_fixed_daxis(p, q, &feature), 0);
  int n = 0;
  tag_t* objs = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_object(feature, &n, &objs), 0);
  ASSERT_EQ(n, 1);
  // The axis goes but its feature stays, and after reopening the feature lists no objects.
  ASSERT_EQ(UF_OBJ_delete_object(objs[0]), 0);
  UF_free(objs);
  ASSERT_EQ(UF_CSYS_ask_wcs(&wcs), 0);
  ASSERT_EQ(UF_CSYS_create_csys(o, m, &cs), 0);
  ASSERT_EQ(UF_CSYS_set_wcs(cs), 0);
  // The coordinate system may be deleted although the WCS was set from it.
  ASSERT_EQ(UF_OBJ_delete_object(cs), 0);
  ASSERT_EQ(UF_OBJ_delete_object(arc), 0);
  // The arc and the coordinate system both used the matrix, so both must be gone first. The WCS
  // does not hold on to it.
  ASSERT_EQ(UF_OBJ_delete_object(m), 0);  // nothing stands on it now
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_close_all(), 0);
  std::vector<nxk_prt_record> recs;
  std::string fault;
  // The records are read on their own first, so a bad file is reported with its fault text before
  // the part is opened.
  ASSERT_EQ(nxk_read_part_file(path("g.prt").c_str(), &recs, &fault), 0) << fault;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("g.prt").c_str(), &part, &st), 0);
  tag_t f = 0;
  // The old feature tag went with the closed part, so the feature is found again by a walk from 0.
  ASSERT_EQ(UF_MODL_ask_object(UF_feature_type, 0, &f), 0);
  ASSERT_EQ(UF_MODL_ask_feat_object(f, &n, &objs), 0);
  EXPECT_EQ(n, 0);
  UF_free(objs);
}

}  // namespace

namespace {

TEST_F(geom_fixture, matrices_of_objects_transpose_and_multiply) {
  // This hides the fixture's part; the test works in a second part of its own.
  tag_t part = 0;
  ASSERT_EQ(UF_PART_new(path("m.prt").c_str(), UF_PART_metric, &part), 0);
  tag_t filler = 0, m = 0, csys = 0;
  const double o[3] = {1, 2, 3};
  ASSERT_EQ(UF_CURVE_create_point(o, &filler), 0);
  // This is a quarter turn about z. The vectors are already unit and perpendicular, so the rows
  // hold plain zeros and ones.
  const double x[3] = {0, 1, 0}, y[3] = {-1, 0, 0};
  double rows[9], t[9], v[3];
  ASSERT_EQ(UF_MTX3_initialize(x, y, rows), 0);
  ASSERT_EQ(UF_CSYS_create_matrix(rows, &m), 0);
  ASSERT_EQ(UF_CSYS_create_csys(o, m, &csys), 0);
  tag_t got = 0;
  ASSERT_EQ(UF_CSYS_ask_matrix_of_object(csys, &got), 0);
  // The tag given back is the matrix the system was made with, not a copy.
  EXPECT_EQ(got, m);
  double values[9];
  ASSERT_EQ(UF_CSYS_ask_matrix_values(got, values), 0);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(values[i], rows[i]);
  EXPECT_EQ(UF_CSYS_ask_matrix_of_object(filler, &got), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(UF_CSYS_ask_matrix_values(csys, values), NXK_ERR_WRONG_TYPE);
  // Absolute Y is this matrix's X; its transpose takes X back to absolute Y.
  const double ay[3] = {0, 1, 0}, ex[3] = {1, 0, 0};
  // Each result is a row times the vector: X gives 1 and Y and Z give 0, hence (1, 0, 0).
  ASSERT_EQ(UF_MTX3_vec_multiply(ay, rows, v), 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], ex[i], 1e-15);
  ASSERT_EQ(UF_MTX3_transpose(rows, t), 0);
  // The order matters here: the matrix itself would turn (1, 0, 0) into (0, -1, 0), and only its
  // transpose gives (0, 1, 0).
  ASSERT_EQ(UF_MTX3_vec_multiply(ex, t, v), 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], ay[i], 1e-15);
  // Input and output are the same array, so no value may be overwritten before it is read. A
  // second transpose restores the first matrix exactly.
  ASSERT_EQ(UF_MTX3_transpose(t, t), 0);  // in place
  for (int i = 0; i < 9; ++i) EXPECT_EQ(t[i], rows[i]);
}

}  // namespace
