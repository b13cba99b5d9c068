// Centre lines cut into Bezier pieces (each piece sampled against the curve it came from)
// and the calculation positions of a piece (chord heights within the tolerance).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "brep/shapes/pipe_centre_line.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "geometry/curves/bspline_eval.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Every test splits into the fixture's vector, so TearDown releases the pieces even when a failed
// ASSERT leaves the test body early.
class PipeCentreLine : public ::testing::Test {
 protected:
  void SetUp() override {
    // These resets take no arguments because they act on state shared by the whole process;
    // without them a test could run under what an earlier one left behind.
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
  void TearDown() override {
    free_pipe_pieces(&pieces);
    reset_progress_log();
  }
  std::vector<gco::pcurve*> pieces;
  int n = 0;
};

// Each control point is x, y, z, weight, with the coordinates not multiplied by the weight. The
// knot list holds points + degree - 1 values, so an end knot is repeated degree times: six cubic
// points take eight knots. The default origin is off zero, so a split that lost the origin would
// show up as an offset between piece and source.
gco::pcurve* nurbs(int degree, const std::vector<std::array<double, 4>>& cps, const std::vector<double>& knots,
                   int rational, std::array<double, 3> origin = {0.5, -0.25, 2.0}) {
  std::vector<double> pts;
  for (const auto& p : cps) pts.insert(pts.end(), p.begin(), p.end());
  const double ext[2] = {knots.front(), knots.back()};
  return create_pcurve(702, degree, static_cast<int>(cps.size()), pts.data(), knots.data(), origin.data(), 0, ext,
                       0, rational, 0, 0, 0);
}

// EXPECT is used because the gtest ASSERT macros can't return from a function that yields a value;
// a failed evaluation is recorded and the test goes on.
std::array<double, 3> eval_at(gco::pcurve* pc, double t) {
  std::array<double, 3> p;
  EXPECT_EQ(eval_pcurve_points(pc, 1, &t, 0, p.data()), 0);
  return p;
}
double dist(std::array<double, 3> a, std::array<double, 3> b) {
  return std::hypot(std::hypot(a[0] - b[0], a[1] - b[1]), a[2] - b[2]);
}

// Each piece k, sampled over 0..1, against the source over its spans[k]..spans[k + 1].
void expect_pieces_trace(gco::pcurve* src, const std::vector<gco::pcurve*>& pieces,
                         const std::vector<double>& spans, double tol) {
  // The size check guards the spans[k + 1] reads below. ASSERT leaves only this helper, so the
  // caller carries on after a mismatch.
  ASSERT_EQ(pieces.size() + 1, spans.size());
  for (size_t k = 0; k < pieces.size(); ++k)
    for (int i = 0; i <= 20; ++i) {
      const double u = i / 20.0;
      // Maps the piece's 0..1 linearly onto its source span: for the span 1..2, u = 0.5 is
      // compared with the source at 1.5.
      EXPECT_LT(dist(eval_at(pieces[k], u), eval_at(src, spans[k] + u * (spans[k + 1] - spans[k]))), tol)
          << "piece " << k << " at " << u;
    }
}

TEST_F(PipeCentreLine, PcurvesCutIntoOnePiecePerSpan) {
  struct split_case {
    const char* name;
    int degree;
    std::vector<std::array<double, 4>> cps;
    std::vector<double> knots;
    // Breaks between the expected pieces, one more than there are pieces. Repeated knots count
    // once, and so do knots as close as 1 and 1 + 1e-9, which must not yield a sliver piece
    // between them.
    std::vector<double> spans;
  };
  const std::vector<split_case> cases = {
      {"clamped cubic", 3, {{0, 0, 0, 1}, {1, 2, 0, 1}, {2, -1, 1, 1}, {3, 3, 0, 1}, {4, 0, 2, 1}, {5, 1, 0, 1}},
       {0, 0, 0, 1, 2, 3, 3, 3}, {0, 1, 2, 3}},
      {"triple interior knot", 3,
       {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 1, 1}, {3, 1, 1, 1}, {4, 0, 0, 1}, {5, 2, 0, 1}, {6, 0, 1, 1}},
       {0, 0, 0, 1, 1, 1, 2, 2, 2}, {0, 1, 2}},
      {"near-equal knots", 2, {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}, {3, 1, 1, 1}, {4, 0, 1, 1}},
       {0, 0, 1, 1 + 1e-9, 2, 2}, {0, 1, 2}},
      {"polyline", 1, {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {1, 1, 3, 1}}, {0, 1, 2, 3}, {0, 1, 2, 3}},
  };
  for (const split_case& c : cases) {
    SCOPED_TRACE(c.name);
    facefix::fixture_block fb;
    const int id = facefix::add_entity(&fb.b, GCO_PCURVE, 'g', nurbs(c.degree, c.cps, c.knots, 0));
    ASSERT_EQ(split_pipe_centre_line(1, &id, &fb.b, &n, &pieces), 0);
    EXPECT_EQ(n, static_cast<int>(c.spans.size()) - 1);
    for (gco::pcurve* p : pieces) {
      EXPECT_EQ(p->degree, c.degree);
      EXPECT_EQ(p->npoints, c.degree + 1);
      EXPECT_EQ(p->trim_flag, 0);
      EXPECT_EQ(p->rational, 0);
      EXPECT_EQ(p->knots[0], 0.0);
      // A single Bezier span has 2 * degree knots, the first half 0 and the second half 1, so this
      // is the last one: index 5 for a cubic.
      EXPECT_EQ(p->knots[2 * c.degree - 1], 1.0);
    }
    expect_pieces_trace(static_cast<gco::pcurve*>(fb.b.slots[id].record), pieces, c.spans, 1e-6);
    // Released per case because the next split fills the same vector, while TearDown runs only
    // once, after the last case.
    free_pipe_pieces(&pieces);
  }
}

TEST_F(PipeCentreLine, RationalArcBecomesOneDegreeSevenPiece) {
  facefix::fixture_block fb;
  // Weights 1, sqrt(0.5), 1 on a right-angled control triangle give an exact quarter circle.
  const double w = std::sqrt(0.5), R = 2.0;
  const int id = facefix::add_entity(&fb.b, GCO_PCURVE, 'g',
                                     nurbs(2, {{R, 0, 0, 1}, {R, R, 0, w}, {0, R, 0, 1}}, {0, 0, 1, 1}, 1, {1, 1, 1}));
  ASSERT_EQ(split_pipe_centre_line(1, &id, &fb.b, &n, &pieces), 0);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(pieces[0]->degree, 7);
  EXPECT_EQ(pieces[0]->npoints, 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(pieces[0]->points[4 * i + 3], 1.0);
  for (int i = 0; i <= 40; ++i) {
    const auto p = eval_at(pieces[0], i / 40.0);
    // No polynomial follows a circle exactly, so the radius may be off by 5e-5 of R, here 1e-4.
    // The centre is (1, 1) because of the origin passed to the curve.
    EXPECT_NEAR(std::hypot(p[0] - 1, p[1] - 1), R, 5e-5 * R);  // the degree-7 stand-in
    EXPECT_NEAR(p[2], 1.0, 1e-12);
  }
  // The ends are held far tighter than the inside, so that neighbouring pieces would still meet:
  // (3, 1, 1) and (1, 3, 1).
  EXPECT_LT(dist(eval_at(pieces[0], 0.0), {1 + R, 1, 1}), 1e-12);
  EXPECT_LT(dist(eval_at(pieces[0], 1.0), {1, 1 + R, 1}), 1e-12);
}

TEST_F(PipeCentreLine, StringsGiveTheLineThroughTheirFirstTwoPoints) {
  facefix::fixture_block fb;
  // Three points, of which the last, (9, 9, 9), must have no influence: the piece ends at (4, 6,
  // 3), where the second curve begins.
  const double pts[9] = {1, 2, 3, 4, 6, 3, 9, 9, 9};
  const int ids[2] = {facefix::add_entity(&fb.b, GCO_STRING, 'g', create_string({{300, 3, pts}})),
                      facefix::add_entity(&fb.b, GCO_PCURVE, 'g',
                                          nurbs(1, {{4, 6, 3, 1}, {4, 6, 8, 1}}, {0, 1}, 0, {0, 0, 0}))};
  ASSERT_EQ(split_pipe_centre_line(2, ids, &fb.b, &n, &pieces), 0);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(pieces[0]->degree, 1);
  EXPECT_LT(dist(eval_at(pieces[0], 0.0), {1, 2, 3}), 1e-12);
  EXPECT_LT(dist(eval_at(pieces[0], 1.0), {4, 6, 3}), 1e-12);
  EXPECT_LT(dist(eval_at(pieces[1], 1.0), {4, 6, 8}), 1e-12);
}

TEST_F(PipeCentreLine, TrimmedPcurvesAreTrimmedInTheBlock) {
  facefix::fixture_block fb;
  // The line runs from x = 0 to 6 and the extent keeps 0.5..1, so the piece must start at x = 3.
  const double pts[8] = {0, 0, 0, 1, 6, 0, 0, 1}, knots[2] = {0, 1}, ext[2] = {0.5, 1.0}, o[3] = {0, 0, 0};
  const int id =
      facefix::add_entity(&fb.b, GCO_PCURVE, 'g', create_pcurve(702, 1, 2, pts, knots, o, 1, ext, 0, 0, 0, 0, 0));
  ASSERT_EQ(split_pipe_centre_line(1, &id, &fb.b, &n, &pieces), 0);
  // The record was created with the flag set, so reading 0 back shows that the split changes the
  // block's own curve.
  EXPECT_EQ(static_cast<gco::pcurve*>(fb.b.slots[id].record)->trim_flag, 0);
  EXPECT_LT(dist(eval_at(pieces[0], 0.0), {3, 0, 0}), 1e-12);
  EXPECT_LT(dist(eval_at(pieces[0], 1.0), {6, 0, 0}), 1e-12);
}

TEST_F(PipeCentreLine, OtherCurveTypesEndTheSplit) {
  testlog::captured_log log;
  facefix::fixture_block fb;
  const double pts[6] = {0, 0, 0, 1, 0, 0};
  // The valid string comes first, so the split fails only after a curve it can handle.
  const int ids[2] = {facefix::add_entity(&fb.b, GCO_STRING, 'g', create_string({{302, 2, pts}})),
                      facefix::add_entity(&fb.b, GCO_CONIC, 'g', create_conic(-1))};
  // A marker entry: the size must still be 1 after the failure, with no piece of the string left
  // in the vector.
  pieces.push_back(nullptr);
  ASSERT_EQ(split_pipe_centre_line(2, ids, &fb.b, &n, &pieces), -1);
  EXPECT_EQ(pieces.size(), 1u);
  // Takes the marker out before the next split and TearDown use the vector.
  pieces.clear();
  EXPECT_NE(log.text().find("Error - unsupported curve for split contour - type 2"), std::string::npos);
  const int outside = 99;
  EXPECT_EQ(split_pipe_centre_line(1, &outside, &fb.b, &n, &pieces), -1);
}

TEST_F(PipeCentreLine, PositionsKeepEveryChordWithinTheTolerance) {
  const double w = std::sqrt(0.5);
  facefix::fixture_block fb;
  const int arc = facefix::add_entity(&fb.b, GCO_PCURVE, 'g',
                                      nurbs(2, {{5, 0, 0, 1}, {5, 5, 0, w}, {0, 5, 0, 1}}, {0, 0, 1, 1}, 1));
  ASSERT_EQ(split_pipe_centre_line(1, &arc, &fb.b, &n, &pieces), 0);
  for (double tol : {1e-2, 1e-4}) {
    int count = 0;
    std::vector<double> pos;
    ASSERT_EQ(pipe_piece_positions(pieces[0], tol, &count, &pos), 0);
    ASSERT_EQ(count, static_cast<int>(pos.size()));
    EXPECT_GE(count, 4);
    EXPECT_EQ(pos.front(), 0.0);
    EXPECT_EQ(pos.back(), 1.0);
    // Sagitta of a chord of radius 5 over the positions' angle.
    double worst = 0.0;
    for (int i = 0; i + 1 < count; ++i) {
      // Strictly rising positions also keep the chord from having zero length, which the division
      // below relies on.
      ASSERT_LT(pos[i], pos[i + 1]);
      const auto a = eval_at(pieces[0], pos[i]), b = eval_at(pieces[0], pos[i + 1]);
      for (int k = 1; k < 10; ++k) {
        const auto p = eval_at(pieces[0], pos[i] + (pos[i + 1] - pos[i]) * k / 10.0);
        const std::array<double, 3> d = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        // Parameter of the foot of the perpendicular from p to the chord; the distance from p to
        // that foot is the chord height at p.
        const double t = ((p[0] - a[0]) * d[0] + (p[1] - a[1]) * d[1] + (p[2] - a[2]) * d[2]) /
                         (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        worst = std::fmax(worst, dist(p, {a[0] + t * d[0], a[1] + t * d[1], a[2] + t * d[2]}));
      }
    }
    // The count grows per quarter of a span from the steps at the quarter's ends, so on a
    // one-span piece whose speed varies the chords may pass the height by some per cent.
    EXPECT_LE(worst, tol * 1.15) << tol << " count " << count;
    // Not needlessly many: the chords of a radius-5 quarter at this sagitta.
    EXPECT_LE(count - 1, 2 + static_cast<int>(std::ceil((kPi / 2) / (2 * std::acos(1 - tol / 5)))));
  }
  free_pipe_pieces(&pieces);
  const int line = facefix::add_entity(&fb.b, GCO_PCURVE, 'g', nurbs(1, {{0, 0, 0, 1}, {3, 0, 0, 1}}, {0, 1}, 0));
  ASSERT_EQ(split_pipe_centre_line(1, &line, &fb.b, &n, &pieces), 0);
  int count = 0;
  std::vector<double> pos;
  ASSERT_EQ(pipe_piece_positions(pieces[0], 1e-4, &count, &pos), 0);
  // A straight piece has no chord height at all, yet it still gets three equal steps.
  EXPECT_EQ(pos, (std::vector<double>{0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0}));
}

TEST_F(PipeCentreLine, APieceThatStopsHasNoPositions) {
  facefix::fixture_block fb;
  // Both control points coincide, so the split succeeds but the piece has no length to step along.
  const int id = facefix::add_entity(&fb.b, GCO_PCURVE, 'g', nurbs(1, {{1, 1, 1, 1}, {1, 1, 1, 1}}, {0, 1}, 0));
  ASSERT_EQ(split_pipe_centre_line(1, &id, &fb.b, &n, &pieces), 0);
  // Marker values: on failure both outputs must be left as they were.
  int count = 7;
  std::vector<double> pos = {42.0};
  EXPECT_EQ(pipe_piece_positions(pieces[0], 1e-4, &count, &pos), -1);
  EXPECT_EQ(count, 7);
  EXPECT_EQ(pos, std::vector<double>{42.0});
}

TEST_F(PipeCentreLine, MatrixTimesPointsRowByRow) {
  const double M[9] = {1, 0, 0, 0.5, 0.5, 0, -1, 2, 3};
  const double P[9] = {1, 2, 3, 3, 2, 1, 0, 1, -1};
  double out[9];
  mat_mult_points(3, M, P, out);
  // Row 1 is half of each of the first two points: (2, 2, 2). Row 2 is -(1, 2, 3) + 2 * (3, 2, 1)
  // + 3 * (0, 1, -1) = (5, 5, -4). M isn't symmetric, so reading it by columns would fail.
  const double want[9] = {1, 2, 3, 2, 2, 2, 5, 5, -4};
  for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(out[i], want[i]) << i;
}

}  // namespace
