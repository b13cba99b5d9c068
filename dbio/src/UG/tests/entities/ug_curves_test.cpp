// The curve writers against what NX holds: angles and records, sampled points against the
// closed forms, spline knots and poles in the part file, trims, datum axes, composites.

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/curves/ug_curve_readers.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/entities/ug_curves.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "geometry/curves/bspline_eval.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_block.h"
#include "support/ug_fixture.h"
#include "support/ug_geom_probe.h"

namespace {

const double kTwoPi = 8.0 * std::atan(1.0);
const double kPi = 4.0 * std::atan(1.0);

// Local axes as orient's columns: X = (0, 1, 0), Y = (0, 0, 1), Z = (1, 0, 0).
const double kOrient[3][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};

struct ug_curves : ug_fixture {
  tag_t part = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    ASSERT_EQ(UF_PART_new(path("c.prt").c_str(), UF_PART_metric, &part), 0);
    nxk_clear_calls();
  }
  std::vector<nxk_prt_record> saved() {
    std::vector<nxk_prt_record> records;
    EXPECT_EQ(UF_PART_save(), 0);
    EXPECT_EQ(read_prt(path("c.prt"), &records), 0);
    return records;
  }
  static gco::conic conic(char kind, double start, double end, double a = 2.0, double b = 1.0,
                          double theta = 0.0) {
    gco::conic c;
    c.type = kind;
    c.vertex[0] = 1, c.vertex[1] = 2, c.vertex[2] = 3;
    c.theta = theta;
    c.hmajor = a;
    c.hminor = b;
    c.start_angle = start;
    c.end_angle = end;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) c.orient[i][j] = kOrient[i][j];
    return c;
  }
  // World point of local (x, y, z) in kOrient's axes.
  static std::vector<double> world(double x, double y, double z) {
    std::vector<double> w(3);
    for (int i = 0; i < 3; ++i) w[i] = kOrient[i][0] * x + kOrient[i][1] * y + kOrient[i][2] * z;
    return w;
  }
  // The closed form of a conic of `conic()` at parameter t.
  static std::vector<double> conic_point(const gco::conic& c, double t) {
    double u = 0, v = 0;
    switch (c.type) {
      case 'a': u = c.hmajor * std::cos(t), v = c.hmajor * std::sin(t); break;
      case 'e': u = c.hmajor * std::cos(t), v = c.hminor * std::sin(t); break;
      case 'h': u = c.hmajor / std::cos(t), v = c.hminor * std::tan(t); break;
      default: break;
    }
    const double ct = std::cos(c.theta), st = std::sin(c.theta);
    return world(c.vertex[0] + ct * u - st * v, c.vertex[1] + st * u + ct * v, c.vertex[2]);
  }
  // The NX conic's limits are the record's angles, and its points lie on the closed form.
  static void expect_on_closed_form(tag_t tag, const gco::conic& c) {
    const std::vector<double> lim = nx_curve_limits(tag);
    EXPECT_NEAR(lim[0], c.start_angle, 1e-12);
    EXPECT_NEAR(lim[1], c.end_angle, 1e-12);
    for (int k = 0; k <= 8; ++k) {
      const double t = c.start_angle + (c.end_angle - c.start_angle) * k / 8.0;
      EXPECT_LT(max_diff(nx_curve_point(tag, t), conic_point(c, t)), 1e-9) << t;
    }
  }
};

TEST_F(ug_curves, arcs_normalise_their_angles_and_keep_them) {
  struct row {
    double start, end, want_start, want_end;
  } rows[] = {
      {0.0, kTwoPi - 5e-5, 0.0, kTwoPi},  // within 1e-4 of a turn: a full circle
      {1.0, 1200.0, 0.0, kTwoPi},         // more than 1000 off a turn: a full circle
      {5.0, 1.0, 5.0, 1.0 + kTwoPi},      // end below start: one turn up
      {0.0, 7.0, 0.0, kTwoPi},            // more than a turn: cut to one
  };
  for (const row& r : rows) {
    gco::conic c = conic('a', r.start, r.end, 3.0);
    tag_t tag = 0;
    ASSERT_EQ(wr_arc_ug(&c, &tag), 0) << r.start << " " << r.end;
    EXPECT_NEAR(c.start_angle, r.want_start, 1e-12);
    EXPECT_NEAR(c.end_angle, r.want_end, 1e-12);
    expect_on_closed_form(tag, c);
  }
  // A matrix NX refuses: reported, write status set, nothing made.
  gco::conic c = conic('a', 0.0, 1.0);
  c.orient[0][0] = 0.0;  // the X column becomes (0, 1, 0) = the Y column
  c.orient[1][0] = 1.0;
  c.orient[1][1] = 1.0;
  c.orient[2][1] = 0.0;
  nxk_clear_calls();
  tag_t tag = 0;
  EXPECT_EQ(wr_arc_ug(&c, &tag), -1);
  EXPECT_EQ(tag, 0);
  EXPECT_FALSE(called("UF_CURVE_create_arc"));
}

TEST_F(ug_curves, ellipses_come_into_one_turn_in_one_step) {
  gco::conic c = conic('e', -1.0, 1.0, 2.0, 1.0, 0.3);
  tag_t tag = 0;
  ASSERT_EQ(wr_ellipse_ug(&c, &tag), 0);
  EXPECT_NEAR(c.start_angle, kTwoPi - 1.0, 1e-12);
  EXPECT_NEAR(c.end_angle, 1.0 + kTwoPi, 1e-12);
  expect_on_closed_form(tag, c);

  // A huge end moves by whole turns at once: finite, within one turn of the start.
  gco::conic huge = conic('e', 0.5, 1e12);
  ASSERT_EQ(wr_ellipse_ug(&huge, &tag), 0);
  EXPECT_NEAR(huge.start_angle, 0.5, 1e-12);
  EXPECT_GE(huge.end_angle, huge.start_angle);
  EXPECT_LE(huge.end_angle, huge.start_angle + kTwoPi);
  EXPECT_NEAR(std::remainder(huge.end_angle - 1e12, kTwoPi), 0.0, 1e-3);
  expect_on_closed_form(tag, huge);

  // A non-finite angle: no NX call at all.
  for (double bad : {NAN, INFINITY, -INFINITY}) {
    nxk_clear_calls();
    gco::conic n = conic('e', 0.0, bad);
    EXPECT_EQ(wr_ellipse_ug(&n, &tag), -1);
    EXPECT_EQ(tag, 0);
    EXPECT_TRUE(nxk_calls().empty());
  }
}

TEST_F(ug_curves, hyperbolas_keep_within_one_branch) {
  tag_t tag = 0;
  // A span of pi is refused before any NX call.
  gco::conic wide = conic('h', -kPi / 2, kPi / 2);
  EXPECT_EQ(wr_hyperbola_ug(&wide, &tag), -1);
  EXPECT_TRUE(logged("Error - Invalid hyperbola parameters - "));
  EXPECT_TRUE(logged("difference between start and end angle > pi\n"));
  EXPECT_TRUE(nxk_calls().empty());

  // Moved up by a turn, then back down: unchanged.
  gco::conic c = conic('h', -2.0, -1.0, 2.0, 1.5, 0.2);
  ASSERT_EQ(wr_hyperbola_ug(&c, &tag), 0);
  EXPECT_NEAR(c.start_angle, -2.0, 1e-12);
  EXPECT_NEAR(c.end_angle, -1.0, 1e-12);
  int type = 0, subtype = 0;
  UF_OBJ_ask_type_and_subtype(tag, &type, &subtype);
  EXPECT_EQ(subtype, UF_conic_hyperbola_subtype);
  expect_on_closed_form(tag, c);

  // A huge negative start returns at once with both ends moved by the same whole turns.
  gco::conic huge = conic('h', -1e12, -1e12 + 0.5);
  ASSERT_EQ(wr_hyperbola_ug(&huge, &tag), 0);
  EXPECT_GT(huge.start_angle, -kPi / 2 - 1e-9);
  EXPECT_LT(huge.end_angle, kPi / 2);
  EXPECT_NEAR(huge.end_angle - huge.start_angle, 0.5, 1e-3);
  EXPECT_NEAR(std::remainder(huge.start_angle + 1e12, kTwoPi), 0.0, 1e-3);

  nxk_clear_calls();
  gco::conic n = conic('h', NAN, 0.0);
  EXPECT_EQ(wr_hyperbola_ug(&n, &tag), -1);
  EXPECT_TRUE(nxk_calls().empty());
}

TEST_F(ug_curves, conic_kinds_choose_their_writer) {
  tag_t tag = 0;
  gco::conic p = conic('p', -1.0, 2.0, 0.5);
  ASSERT_EQ(wr_conic_ug(&p, &tag), 0);
  int type = 0, subtype = 0;
  UF_OBJ_ask_type_and_subtype(tag, &type, &subtype);
  EXPECT_EQ(type, UF_conic_type);
  EXPECT_EQ(subtype, UF_conic_parabola_subtype);
  EXPECT_EQ(p.start_angle, -1.0);  // parabolas keep their parameters
  EXPECT_EQ(p.end_angle, 2.0);
  gco::conic x = conic('x', 0.0, 1.0);
  nxk_clear_calls();
  EXPECT_EQ(wr_conic_ug(&x, &tag), -1);
  EXPECT_TRUE(nxk_calls().empty());
  EXPECT_EQ(log().find("ERROR"), std::string::npos) << log();
}

TEST_F(ug_curves, strings_give_lines_and_degree_one_splines) {
  const double two[6] = {0, 0, 0, 4, 0, 0};
  const double five[15] = {0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 0, 4, 0, 1};
  struct row {
    std::vector<gco::string_item> items;
    std::vector<std::string> creates;
  } rows[] = {
      {{{302, 2, two}, {304, 0, nullptr}}, {"UF_CURVE_create_line"}},
      {{{300, 5, five}, {304, 0, nullptr}}, {"UF_MODL_create_spline"}},
      {{{302, 2, two}, {300, 4, five}, {304, 0, nullptr}},
       {"UF_CURVE_create_line", "UF_MODL_create_spline"}},
  };
  for (const row& r : rows) {
    gco::string* s = create_string(r.items.data(), static_cast<int>(r.items.size()));
    nxk_clear_calls();
    tag_t tag = 0;
    ASSERT_EQ(wr_string_ug(s, &tag), 0);
    std::vector<std::string> creates;
    for (const std::string& c : routines())
      if (c == "UF_CURVE_create_line" || c == "UF_MODL_create_spline") creates.push_back(c);
    EXPECT_EQ(creates, r.creates);
    // The out tag is the last section's curve, through that section's points.
    const gco::string_section& last = s->sections[s->nsections - 1];
    const int n = last.npoints;
    const std::vector<double> lim = nx_curve_limits(tag);
    for (int i = 0; i < n; ++i) {
      const double t = lim[0] + (lim[1] - lim[0]) * i / (n - 1);
      const std::vector<double> want(last.points + 3 * i, last.points + 3 * i + 3);
      EXPECT_LT(max_diff(nx_curve_point(tag, t), want), 1e-12) << i;
    }
    int type = 0, subtype = 0;
    UF_OBJ_ask_type_and_subtype(tag, &type, &subtype);
    EXPECT_EQ(type, n == 2 ? UF_line_type : UF_spline_type);
    free_string(&s);
  }
}

TEST_F(ug_curves, a_failed_line_ends_the_string_without_the_write_status) {
  const double flat[6] = {1, 1, 1, 1, 1, 1};  // zero length: NX refuses it
  const double four[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  gco::string* s = create_string({{302, 2, flat}, {300, 4, four}, {304, 0, nullptr}});
  tag_t tag = 0;
  EXPECT_EQ(wr_string_ug(s, &tag), -1);
  EXPECT_TRUE(logged("Error 875136 Creating Line - "));
  EXPECT_FALSE(called("UF_MODL_create_spline"));
  EXPECT_EQ(run_status.write_status, 0);
  free_string(&s);
}

// A degree-3 NURBS of 5 points with an origin and one weight not 1.
const double kNurbsPts[20] = {0, 0, 0, 1, 1, 2, 0, 1, 2, 2, 1, 2, 3, 0, 2, 1, 4, 1, 0, 1};
const double kNurbsKnots[9] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};

// The closed form of that curve (origin added): de Boor on the weighted points.
std::vector<double> nurbs_point(double t) {
  const int p = 3, n = 5;
  int k = p;
  while (k < n - 1 && t >= kNurbsKnots[k + 1]) ++k;
  double d[4][4];
  for (int j = 0; j <= p; ++j) {
    const double* q = kNurbsPts + 4 * (k - p + j);
    for (int c = 0; c < 3; ++c) d[j][c] = q[c] * q[3];
    d[j][3] = q[3];
  }
  for (int r = 1; r <= p; ++r)
    for (int j = p; j >= r; --j) {
      const int i = k - p + j;
      const double a = (t - kNurbsKnots[i]) / (kNurbsKnots[i + p - r + 1] - kNurbsKnots[i]);
      for (int c = 0; c < 4; ++c) d[j][c] = (1 - a) * d[j - 1][c] + a * d[j][c];
    }
  return {d[p][0] / d[p][3] + 10, d[p][1] / d[p][3] + 20, d[p][2] / d[p][3] + 30};
}

gco::pcurve* nurbs(int trim, double t0, double t1) {
  const double* pts = kNurbsPts;
  const double knots[7] = {0, 0, 0, 0.5, 1, 1, 1};
  const double origin[3] = {10, 20, 30};
  const double ext[2] = {t0, t1};
  return create_pcurve(702, 3, 5, pts, knots, origin, trim, ext, 0, 1, 0, 0, 0);
}

TEST_F(ug_curves, nurbs_knots_and_poles_reach_the_part) {
  gco::pcurve* pc = nurbs(0, 0, 1);
  gco::pcurve* source = nurbs(0, 0, 1);
  tag_t tag = 0;
  ASSERT_EQ(wr_pcurve_ug(&pc, &tag), 0);
  const auto splines = prt_payloads(saved(), "SPLINE");
  ASSERT_EQ(splines.size(), 1u);
  const prt_payload& sp = splines[0];
  ASSERT_EQ(sp.ints, (std::vector<long>{5, 4}));
  ASSERT_EQ(sp.reals.size(), 9u + 20u);
  const std::vector<double> knots(sp.reals.begin(), sp.reals.begin() + 9);
  EXPECT_EQ(knots, (std::vector<double>{0, 0, 0, 0, 0.5, 1, 1, 1, 1}));
  for (int i = 0; i < 5; ++i) {
    const double* p = source->points + 4 * i;
    const double w = p[3];
    const std::vector<double> want = {(p[0] + 10) * w, (p[1] + 20) * w, (p[2] + 30) * w, w};
    const std::vector<double> got(sp.reals.begin() + 9 + 4 * i, sp.reals.begin() + 13 + 4 * i);
    EXPECT_LT(max_diff(got, want), 1e-15) << i;
  }
  // Sampled, NX's spline is the GCO curve.
  for (int k = 0; k <= 10; ++k) {
    const double t = k / 10.0;
    EXPECT_LT(max_diff(nx_curve_point(tag, t), nurbs_point(t)), 1e-12) << t;
  }
  free_pcurve(&pc);
  free_pcurve(&source);
}

TEST_F(ug_curves, uniform_kinds_get_clamped_uniform_knots) {
  // An 's' curve of degree 2 and 4 points: knots 0 0 0 1 2 2 2 mapped onto 0..1.
  const double pts[16] = {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1, 3, 1, 0, 1};
  gco::pcurve* pc = create_pcurve(700, 2, 4, pts);
  tag_t tag = 0;
  ASSERT_EQ(wr_pcurve_ug(&pc, &tag), 0);
  const auto splines = prt_payloads(saved(), "SPLINE");
  ASSERT_EQ(splines.size(), 1u);
  const std::vector<double> knots(splines[0].reals.begin(), splines[0].reals.begin() + 7);
  EXPECT_EQ(knots, (std::vector<double>{0, 0, 0, 0.5, 1, 1, 1}));
  free_pcurve(&pc);
}

// Through NX and back, a spline is the curve its record's own evaluation gives: weights
// count only where that evaluation uses them (never for a B-spline, otherwise only when the
// record is flagged rational), the origin only for a NURBS record, and a Bezier is the curve
// of its first degree + 1 points however many it holds.
TEST_F(ug_curves, splines_come_back_through_nx_as_their_record_evaluates) {
  const double pts[16] = {0, 0, 0, 1, 1, 2, 0, 3, 3, 2, 1, 0.25, 4, 0, 2, 1};
  const double knots[5] = {0, 0, 1, 2, 2}, origin[3] = {0, 0, 0}, ext[2] = {0, 2};
  const double moved[3] = {5, -3, 7};
  struct row {
    const char* name;
    int mode;  // 700 's', 701 'z', 702 'n'
    int degree;
    int rational;
    bool with_origin;  // as a routine that moves a record by its origin leaves it
  } rows[] = {{"b-spline", 700, 2, 0, false}, {"b-spline flagged rational", 700, 2, 1, false},
              {"bezier", 701, 3, 0, false}, {"rational bezier", 701, 3, 1, false},
              {"bezier of more points than its degree takes", 701, 2, 0, false},
              {"rational bezier of more points than its degree takes", 701, 2, 1, false},
              {"nurbs", 702, 2, 0, false}, {"rational nurbs", 702, 2, 1, false},
              {"b-spline with an origin", 700, 2, 0, true}, {"bezier with an origin", 701, 3, 0, true},
              {"nurbs with an origin", 702, 2, 1, true}};
  ug_read_state.unit_factor = 1.0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    gco::pcurve* pc = r.mode == 702
                          ? create_pcurve(702, r.degree, 4, pts, knots, origin, 0, ext, 0, r.rational, 0, 0, 0)
                          : create_pcurve(r.mode, r.degree, 4, pts);
    ASSERT_NE(pc, nullptr);
    pc->rational = static_cast<short>(r.rational);
    if (r.with_origin)
      for (int k = 0; k < 3; ++k) pc->origin[k] = moved[k];
    gco::pcurve* source = copy_pcurve(&pc);
    source->rational = static_cast<short>(r.rational);
    tag_t tag = 0;
    ASSERT_EQ(wr_pcurve_ug(&pc, &tag), 0);
    gco_slot slot;
    ASSERT_EQ(RD_spline_UG(tag, &slot), 0);
    auto* back = static_cast<gco::pcurve*>(slot.record);
    for (int k = 0; k <= 10; ++k) {
      const double u = k / 10.0;
      double want[3], got[3];
      ASSERT_EQ(eval_pcurve_points(source, 1, &u, 1, want), 0);
      ASSERT_EQ(eval_pcurve_points(back, 1, &u, 1, got), 0);
      EXPECT_LT(max_diff({got, got + 3}, {want, want + 3}), 1e-12) << u;
    }
    free_pcurve(&back);
    free_pcurve(&source);
    free_pcurve(&pc);
  }
  reset_ug_read_state();
}

TEST_F(ug_curves, a_spline_without_a_knot_range_is_refused_before_nx) {
  const double pts[8] = {0, 0, 0, 1, 1, 0, 0, 1};
  const double knots[2] = {3, 3}, origin[3] = {0, 0, 0}, ext[2] = {3, 3};
  gco::pcurve* pc = create_pcurve(702, 1, 2, pts, knots, origin, 0, ext, 0, 0, 0, 0, 0);
  tag_t tag = 0;
  EXPECT_EQ(wr_pcurve_ug(&pc, &tag), -1);
  EXPECT_EQ(tag, 0);
  EXPECT_TRUE(logged("Error creating spline - knot range is empty \n"));
  EXPECT_FALSE(called("UF_MODL_create_spline"));
  EXPECT_EQ(run_status.write_status, 1);
  free_pcurve(&pc);
}

TEST_F(ug_curves, trims_happen_in_gco_or_else_in_nx) {
  // Trimmed in GCO: the record holds the piece, NX's spline runs between its ends.
  gco::pcurve* pc = nurbs(1, 0.25, 0.75);
  tag_t tag = 0;
  ASSERT_EQ(wr_pcurve_ug(&pc, &tag), 0);
  EXPECT_EQ(pc->trim_flag, 0);
  EXPECT_FALSE(called("UF_CURVE_edit_trim_curve"));
  EXPECT_EQ(run_status.write_status, 0);
  const std::vector<double> lim = nx_curve_limits(tag);
  for (int end = 0; end < 2; ++end)
    EXPECT_LT(max_diff(nx_curve_point(tag, lim[end]), nurbs_point(end ? 0.75 : 0.25)), 1e-9);
  for (int k = 0; k <= 8; ++k) {  // and the piece between is the curve's
    const double u = lim[0] + (lim[1] - lim[0]) * k / 8.0;
    EXPECT_LT(max_diff(nx_curve_point(tag, u), nurbs_point(0.25 + 0.5 * k / 8.0)), 1e-9) << k;
  }
  free_pcurve(&pc);

  // The GCO trim fails (a piece below its smallest, one millionth of the knot range): the
  // whole spline is made and trimmed in NX at the points of the extents, and the write
  // status is set. NX cuts one end at a time, so the second cut measures the piece against
  // the half curve left and makes it.
  pc = nurbs(1, 0.5, 0.5000007);
  nxk_clear_calls();
  ASSERT_EQ(wr_pcurve_ug(&pc, &tag), 0);
  EXPECT_TRUE(logged("Error trimming gco curve \n"));
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_EQ(pc->trim_flag, 1);
  int trims = 0;
  for (const std::string& r : routines()) trims += r == "UF_CURVE_edit_trim_curve";
  EXPECT_EQ(trims, 2);
  const std::vector<double> nx_lim = nx_curve_limits(tag);
  EXPECT_LT(max_diff(nx_curve_point(tag, nx_lim[0]), nurbs_point(0.5)), 1e-8);
  EXPECT_LT(max_diff(nx_curve_point(tag, nx_lim[1]), nurbs_point(0.5000007)), 1e-8);
  EXPECT_FALSE(logged("trimming curve end"));
  // The two bounding points are gone again.
  EXPECT_TRUE(prt_objects(saved(), UF_point_type).empty());
  free_pcurve(&pc);
}

TEST_F(ug_curves, datum_axis_runs_between_its_points) {
  const double p1[3] = {1, 2, 3}, p2[3] = {1, 2, 13};
  tag_t tag = 0;
  EXPECT_EQ(create_datum_axis(p1, p2, &tag), 0);
  ASSERT_GT(tag, 0);
  int type = 0, subtype = 0;
  UF_OBJ_ask_type_and_subtype(tag, &type, &subtype);
  EXPECT_EQ(type, UF_feature_type);
  const auto axes = prt_payloads(saved(), "DAXIS");
  ASSERT_EQ(axes.size(), 1u);
  EXPECT_LT(max_diff(axes[0].reals, {1, 2, 3, 0, 0, 1, 10}), 1e-12);
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos) << nxk_session_report();
}

TEST_F(ug_curves, composite_curves_need_two_base_curves) {
  const double a[6] = {0, 0, 0, 1, 0, 0}, b[6] = {1, 0, 0, 1, 1, 0};
  const double four[12] = {1, 1, 0, 2, 1, 0, 2, 2, 0, 3, 2, 0};
  tag_t line1 = 0, line2 = 0, spline = 0, arc = 0;
  gco::string* s1 = create_string({{302, 2, a}, {304, 0, nullptr}});
  gco::string* s2 = create_string({{302, 2, b}, {304, 0, nullptr}});
  gco::string* s3 = create_string({{300, 4, four}, {304, 0, nullptr}});
  ASSERT_EQ(wr_string_ug(s1, &line1), 0);
  ASSERT_EQ(wr_string_ug(s2, &line2), 0);
  ASSERT_EQ(wr_string_ug(s3, &spline), 0);
  gco::conic c = conic('a', 0.0, 1.0);
  ASSERT_EQ(wr_arc_ug(&c, &arc), 0);

  const tag_t pair[2] = {line1, spline};
  nxk_clear_calls();
  EXPECT_EQ(create_composite_curve_ug(pair, 2), 0);
  EXPECT_TRUE(logged("Retrieving NX curves for composite curve - 2 curve tags given\n"));
  EXPECT_TRUE(logged("1 curve(s) found\n"));
  EXPECT_TRUE(logged("Insufficient curves - composite not created\n"));
  EXPECT_FALSE(called("FeatureCollection::CreateCompositeCurveBuilder"));

  const tag_t three[4] = {line1, 0, line2, arc};
  EXPECT_EQ(create_composite_curve_ug(three, 4), 0);
  EXPECT_TRUE(logged("3 curve(s) found\n"));
  const auto records = saved();
  const auto features = prt_payloads(records, "FEATURE");
  int composites = 0;
  for (const prt_payload& f : features) {
    if (f.ints.empty() || f.ints[0] != NXK_FEATURE_COMPOSITE_CURVE) continue;
    ++composites;
    EXPECT_EQ(f.pids.size(), 3u);  // no objects, the three curves as inputs
    EXPECT_LT(max_diff(f.reals, {0.01, 0.5, 1, 1, 1, 0}), 1e-15);
  }
  EXPECT_EQ(composites, 1);

  // A tag that names nothing counts one failure and is left out.
  const tag_t bad[3] = {line1, 123, line2};
  EXPECT_EQ(create_composite_curve_ug(bad, 3), 1);
  EXPECT_TRUE(logged("Failed to get NXOpen object for tag 123 - exception:\n\t"));
  free_string(&s1);
  free_string(&s2);
  free_string(&s3);
}

TEST_F(ug_curves, points_blank_only_in_kwq_mode) {
  env("QV_BLANK_POINTS", "1");
  const gco::point p{GCO_POINT, 1, 2, 3};
  for (int kwq : {0, 1}) {
    read_options.kwq = kwq;
    tag_t tag = 0;
    ASSERT_EQ(wr_point_ug(&p, &tag), 0);
    nx_obj_disp_props props;
    ASSERT_EQ(UF_OBJ_ask_display_properties(tag, &props), 0);
    EXPECT_EQ(props.blank_status, kwq);
    // A blanked object carries the null QV_BLANKED attribute, to be blanked again later.
    int kind = -1;
    ASSERT_EQ(UF_ATTR_find_attribute(tag, 0, "QV_BLANKED", &kind), 0);
    EXPECT_EQ(kind != 0, kwq == 1);
  }
  const auto points = prt_payloads(saved(), "POINT");
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].reals, (std::vector<double>{1, 2, 3}));
}

// The dispatch reaches the record writers: the conic's layer becomes the work layer, and a
// slot whose id differs from its index is found by its index.
TEST_F(ug_curves, dispatch_writes_curve_entities) {
  ug_block b;
  b.point();  // id 1000 at index 0
  gco::conic* arc = new gco::conic(conic('a', 5.0, 1.0));
  const int id = b.add(GCO_CONIC, arc, 7);
  ASSERT_EQ(process_entity("c", &b.block, b.block.count, id, 1.0, nullptr), 0);
  const tag_t tag = b.slot(id).second_id;
  ASSERT_GT(tag, 0);
  nx_obj_disp_props props;
  ASSERT_EQ(UF_OBJ_ask_display_properties(tag, &props), 0);
  EXPECT_EQ(props.layer, 7);
  EXPECT_NEAR(arc->end_angle, 1.0 + kTwoPi, 1e-12);
  expect_on_closed_form(tag, *arc);
}

}  // namespace
