// The NX reader's point and curve readers on stand-in parts: lengths in run units (curves
// sampled against NX's own evaluation), the orientation of conics, and what a failed NX
// query leaves behind.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/curves/ug_curve_readers.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_eval.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

// Makes points, lines, arcs, conics and splines in a new inch part, hands their tags to the
// RD_*_UG readers and checks the record each leaves in a gco_slot. Curves are compared by
// sampling: nx_point evaluates NX's curve, the geometry evaluators the record, at matching
// parameters. The slot holds an untyped pointer, so a test casts it to the record's own type and
// frees it the same way. Unit factors and the read status are globals, which is why they are reset
// before and after each test.
struct ug_point_curve_reads : ug_fixture {
  tag_t part = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    run_status = run_status_rec{};
    start();
    ASSERT_EQ(UF_PART_new(path("c.prt").c_str(), UF_PART_english, &part), 0);
  }
  void TearDown() override {
    reset_ug_read_state();
    run_options.units_factor = 1.0;
    run_status = run_status_rec{};
    ug_fixture::TearDown();
  }
  // Both factors are globals that the readers look up when called, so one set of NX objects can be
  // read again under other units without being rebuilt.
  void units(double part_factor, double run_factor) {
    ug_read_state.unit_factor = part_factor;
    run_options.units_factor = run_factor;
  }
  tag_t matrix(const double m[9]) {
    tag_t t = 0;
    EXPECT_EQ(UF_CSYS_create_matrix(m, &t), 0);
    return t;
  }
  // NX's point of `curve` at parameter t.
  static void nx_point(tag_t curve, double t, double out[3]) {
    nx_eval_p ev = nullptr;
    ASSERT_EQ(UF_EVAL_initialize(curve, &ev), 0);
    double d[3];
    ASSERT_EQ(UF_EVAL_evaluate(ev, 0, t, out, d), 0);
    UF_EVAL_free(ev);
  }
  // A rational cubic spline on 0..1 with weights (1, 2, 0.5, 1).
  tag_t rational_spline() {
    // Order 4 with 4 poles needs 4 + 4 = 8 knots. The fourfold end knots clamp the curve, so it
    // starts at (1, 0, 0) and ends at (6, 0, 2).
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    const double pts[4][3] = {{1, 0, 0}, {2, 3, 0}, {5, 3, 1}, {6, 0, 2}};
    const double w[4] = {1, 2, 0.5, 1};
    std::vector<double> poles;
    for (int i = 0; i < 4; ++i) {
      // NX takes the poles multiplied by their weights: the second one, (2, 3, 0) with weight 2,
      // is stored as 4, 6, 0, 2.
      for (int c = 0; c < 3; ++c) poles.push_back(pts[i][c] * w[i]);
      poles.push_back(w[i]);
    }
    tag_t s = 0;
    int kf = 0, pf = 0;
    EXPECT_EQ(UF_MODL_create_spline(4, 4, knots, poles.data(), &s, &kf, &pf), 0);
    return s;
  }
};

const double kTurned[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};  // X along +y, Y along -x

TEST_F(ug_point_curve_reads, lengths_follow_the_part_and_run_units) {
  struct row {
    double part, run, f;
  };
  // The expected factor is part / run for the plain inch and millimetre pairs, as in 25.4 / 25.4 =
  // 1. A run factor of 1000 and a part factor of 0 both give 1 instead, which leaves the lengths
  // as NX has them.
  const row cases[] = {{25.4, 1.0, 25.4}, {1.0, 25.4, 1 / 25.4}, {1.0, 1000.0, 1.0},
                       {25.4, 25.4, 1.0}, {0.0, 25.4, 1.0}};
  const double at[3] = {1, 2, 3};
  tag_t point = 0;
  ASSERT_EQ(UF_CURVE_create_point(at, &point), 0);
  nx_curve_line l;
  l.start_point[0] = 1;
  l.end_point[0] = 2;
  tag_t line = 0;
  ASSERT_EQ(UF_CURVE_create_line(&l, &line), 0);
  nx_curve_arc a;
  a.matrix_tag = matrix(kTurned);
  a.radius = 1;
  a.start_angle = 0.25;
  a.end_angle = 2.5;
  a.arc_center[0] = 3;
  tag_t arc = 0;
  ASSERT_EQ(UF_CURVE_create_arc(&a, &arc), 0);
  const tag_t spline = rational_spline();
  for (const row& r : cases) {
    units(r.part, r.run);
    SCOPED_TRACE(r.part);
    SCOPED_TRACE(r.run);
    gco_slot ps, ls, as, ss;
    ASSERT_EQ(RD_point_UG(point, &ps), 0);
    auto* p = static_cast<gco::point*>(ps.record);
    EXPECT_DOUBLE_EQ(p->x, r.f);
    EXPECT_DOUBLE_EQ(p->z, 3 * r.f);
    delete p;
    ASSERT_EQ(RD_line_UG(line, &ls), 0);
    auto* str = static_cast<gco::string*>(ls.record);
    ASSERT_EQ(str->nsections, 1);
    ASSERT_EQ(str->sections[0].npoints, 2);
    EXPECT_DOUBLE_EQ(str->sections[0].points[0], r.f);
    EXPECT_DOUBLE_EQ(str->sections[0].points[3], 2 * r.f);
    free_string(&str);
    ASSERT_EQ(RD_arc_UG(arc, &as), 0);
    auto* c = static_cast<gco::conic*>(as.record);
    EXPECT_DOUBLE_EQ(c->hmajor, r.f);
    // The centre is scaled but stays in the arc's own frame. Turned into world axes by kTurned,
    // the 3 along X would move to y and vertex[0] would be 0.
    EXPECT_DOUBLE_EQ(c->vertex[0], 3 * r.f);
    // Angles are no lengths, so they are compared exactly: a unit factor must not touch them.
    EXPECT_EQ(c->start_angle, 0.25);
    EXPECT_EQ(c->end_angle, 2.5);
    // The arc's samples are NX's, scaled.
    for (double t : {0.25, 1.0, 2.5}) {
      double want[3], got[3];
      nx_point(arc, t, want);
      ASSERT_EQ(eval_conic_points(c, 1, &t, 0, got), 0);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], r.f * want[k], 1e-9) << t;
    }
    free_conic(&c);
    // Poles scaled, weights kept: the pcurve is NX's spline scaled.
    ASSERT_EQ(RD_spline_UG(spline, &ss), 0);
    auto* pc = static_cast<gco::pcurve*>(ss.record);
    EXPECT_EQ(pc->rational, 1);
    for (int i = 0; i <= 8; ++i) {
      const double u = i / 8.0;
      double want[3], got[3];
      nx_point(spline, u, want);
      ASSERT_EQ(eval_pcurve_points(pc, 1, &u, 1, got), 0);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], r.f * want[k], 1e-9) << u;
    }
    free_pcurve(&pc);
  }
  // The text must match exactly, so a single NX block left unfreed by any of the reads above fails
  // the test.
  EXPECT_NE(nxk_session_report().find("memory unfreed 0 blocks"), std::string::npos);
}

TEST_F(ug_point_curve_reads, conics_keep_nx_orientation_and_scale_only_a_parabolas_range) {
  // A tilted, turned frame: no two of its values alike where the transpose would show.
  const double s = std::sqrt(0.5);
  const double m[9] = {s, s, 0, -0.5, 0.5, s, 0.5, -0.5, s};
  units(25.4, 1.0);
  struct row {
    int subtype;
    double start, end;
    double range_factor;  // a parabola's parameter is a length
  };
  // With the part factor 25.4 the parabola's range -2 to 1.5 becomes -50.8 to 38.1, while the
  // ellipse and hyperbola keep their numbers.
  const row cases[] = {{UF_conic_ellipse_subtype, -1.0, 2.0, 1.0},
                       {UF_conic_hyperbola_subtype, -0.5, 0.7, 1.0},
                       {UF_conic_parabola_subtype, -2.0, 1.5, 25.4}};
  for (const row& r : cases) {
    SCOPED_TRACE(r.subtype);
    nx_curve_conic k;
    k.conic_type = r.subtype;
    k.matrix_tag = matrix(m);
    k.rotation_angle = 0.4;
    k.start_param = r.start;
    k.end_param = r.end;
    k.center[0] = 1;
    k.center[1] = -2;
    k.center[2] = 0.5;
    k.k1 = 3;
    k.k2 = 1.5;
    tag_t conic = 0;
    ASSERT_EQ(UF_CURVE_create_conic(&k, &conic), 0);
    gco_slot slot;
    ASSERT_EQ(RD_conic_UG(conic, &slot), 0);
    auto* c = static_cast<gco::conic*>(slot.record);
    // NX lists the frame's axes as rows and the record keeps them as columns: m[1], the y of the X
    // axis, is expected in orient[1][0].
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_EQ(c->orient[j][i], m[3 * i + j]) << i << j;
    EXPECT_EQ(c->theta, 0.4);
    EXPECT_DOUBLE_EQ(c->start_angle, r.start * r.range_factor);
    EXPECT_DOUBLE_EQ(c->end_angle, r.end * r.range_factor);
    // Sampled over its range, the record is NX's conic in millimetres.
    for (int i = 0; i <= 4; ++i) {
      const double t = r.start + i * (r.end - r.start) / 4;
      // The same point has a different parameter on each side: the end of the parabola is t = 1.5
      // for NX and 38.1 for the record.
      const double gt = t * r.range_factor;
      double want[3], got[3];
      nx_point(conic, t, want);
      ASSERT_EQ(eval_conic_points(c, 1, &gt, 0, got), 0);
      for (int q = 0; q < 3; ++q) EXPECT_NEAR(got[q], 25.4 * want[q], 1e-9) << t;
    }
    free_conic(&c);
  }
}

TEST_F(ug_point_curve_reads, a_failed_query_leaves_the_slot_and_marks_the_read) {
  const double at[3] = {1, 2, 3};
  tag_t point = 0;
  ASSERT_EQ(UF_CURVE_create_point(at, &point), 0);
  nx_curve_line l;
  l.end_point[0] = 2;
  tag_t line = 0;
  ASSERT_EQ(UF_CURVE_create_line(&l, &line), 0);
  nx_curve_arc a;
  a.matrix_tag = matrix(kTurned);
  a.radius = 1;
  a.end_angle = 2;
  tag_t arc = 0;
  ASSERT_EQ(UF_CURVE_create_arc(&a, &arc), 0);
  nx_curve_conic k;
  k.matrix_tag = a.matrix_tag;
  k.start_param = 0;
  k.end_param = 1;
  k.k1 = 2;
  k.k2 = 1;
  tag_t conic = 0;
  ASSERT_EQ(UF_CURVE_create_conic(&k, &conic), 0);
  const tag_t spline = rational_spline();
  constexpr int kStatus = NXK_ERR_BAD_TAG;
  char msg[NXK_TEXT_BUFSIZE];
  const std::string text = uf_fail_text(kStatus, msg);
  const std::string code = std::to_string(kStatus);
  using reader = int (*)(tag_t, gco_slot*);
  struct row {
    reader read;
    tag_t tag;
    const char* routine;
    std::string line;
    int status;  // the read status after
  };
  // A reader that makes several NX queries has a row for each, so a failure after a successful
  // first query is covered too: RD_arc_UG can fail at the arc data or later at the matrix values.
  const row cases[] = {
      {RD_point_UG, point, "UF_CURVE_ask_point_data",
       "ERROR : UF_CURVE_ask_point_data - " + text, 1},
      {RD_line_UG, line, "UF_CURVE_ask_line_data",
       "Error " + code + " asking line data - " + text + " \n", 1},
      {RD_arc_UG, arc, "UF_CURVE_ask_arc_data",
       "Error " + code + " asking arc data - " + text + " \n", 1},
      {RD_arc_UG, arc, "UF_CSYS_ask_matrix_values",
       "Error " + code + " asking matrix data - " + text + " \n", 1},
      {RD_conic_UG, conic, "UF_CURVE_ask_conic_data",
       "Error " + code + " asking conic data - " + text + " \n", 1},
      {RD_conic_UG, conic, "UF_CSYS_ask_matrix_of_object",
       "Error " + code + " asking matrix of object - " + text + " \n", 1},
      {RD_conic_UG, conic, "UF_CSYS_ask_matrix_values",
       "Error " + code + " asking matrix values - " + text + " \n", 1},
      {RD_spline_UG, spline, "UF_CURVE_ask_spline_data",
       "Error (" + code + ") reading spline data for ent id " +
           std::to_string(static_cast<int>(spline)) + "\n",
       0},
      // No subtype from NX: no conic kind either (nothing logged by the reader).
      {RD_conic_UG, conic, "UF_OBJ_ask_type_and_subtype", "", 0},
  };
  for (const row& r : cases) {
    SCOPED_TRACE(r.routine);
    // Most rows leave the status at 1. Without this reset the rows that expect 0 would see the
    // value of the row before.
    run_status.read_status = 0;
    ASSERT_EQ(nxk_fault(r.routine, 1, kStatus, 0), 0);
    gco_slot slot;
    // The address of a local int stands in the slot as a marker. It is only compared, never read
    // as a record or freed, and shows whether a failing reader wrote to the slot.
    int sentinel = 0;
    slot.record = &sentinel;
    EXPECT_EQ(r.read(r.tag, &slot), -1);
    EXPECT_EQ(slot.record, &sentinel);
    EXPECT_EQ(run_status.read_status, r.status);
    // An empty line means that the log is not checked for that row.
    if (!r.line.empty()) {
      EXPECT_TRUE(logged(r.line)) << log();
    }
    // The arc and conic readers share UF_CSYS_ask_matrix_values, so a fault left set could strike
    // a later row.
    nxk_clear_faults();
  }
  // The early returns have to give back what NX allocated before the failing query as well.
  EXPECT_NE(nxk_session_report().find("memory unfreed 0 blocks"), std::string::npos);
}

}  // namespace
