// Kernel curves and points from GCO curves: read back from the kernel and sampled against the
// GCO curve's own evaluation, at two length scales.

#include "parasolid/bridge/curves_ps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/curve_eval.h"
#include "parasolid/bridge/ps_interface.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "testsupport/run_log_capture.h"

namespace {

// Builds GCO curve records in memory, hands them to the bridge, and compares the kernel entities
// it makes with the GCO evaluator at matching parameters. A record usually goes into a slot of a
// curve_block, the bridge turns it into a kernel tag, and the tag is read back either as B-curve
// data or as sampled points in metres. The tests share global state: the length scale, the bridge
// and run options, and the kernel session with its call log and armed faults. The fixture resets
// these around each test, and a session has to be running before a curve is made. Faults are armed
// just before the call they are meant to hit, because they count calls of a routine.
constexpr double kPi = 3.14159265358979323846;

// A block of curve slots whose ids differ from their indices; the block owns the records.
struct curve_block {
  gco_block block{};
  // Slots are addressed by index throughout. A gco_slot pointer should not be kept across add,
  // which may grow the block.
  curve_block() { grow_gco_block(&block, 8); }
  ~curve_block() { free_gco_block(&block); }
  // The destructor frees the block, so a copy would leave two owners of the same records.
  curve_block(const curve_block&) = delete;
  curve_block& operator=(const curve_block&) = delete;
  // Takes over the record: a test must not free what it has added. Records that are never added
  // are freed by the test itself with free_pcurve, free_conic and the like.
  int add(int type, void* record) {
    if (block.count == block.capacity) grow_gco_block(&block, 8);
    gco_slot& s = block.slots[block.count];
    // Index 0 gets id 7000, index 1 gets 7013, index 2 gets 7026, so code that takes an id for an
    // index lands far outside the block.
    s.id = 7000 + 13 * block.count;
    s.header = create_entity_header(600, type, 1, 'm', 'y', 'n', 'g');
    s.record = record;
    return block.count++;
  }
  gco_slot* slot(int gco_id) { return &block.slots[gco_id]; }
  // GCO points (model units) at params, absolute or normalised.
  std::vector<double> eval(int gco_id, const std::vector<double>& params, int normalised) {
    std::vector<double> out(3 * params.size());
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void. After a failure
    // the caller still gets a vector of the right size, zero where nothing was written.
    EXPECT_EQ(eval_gco_curve(&block, gco_id, static_cast<int>(params.size()), params.data(),
                             normalised, out.data()),
              0);
    return out;
  }
};

// A kind 'n' pcurve from full-knot data (the outermost knot at each end dropped here).
gco::pcurve* make_nurbs(int degree, const std::vector<std::vector<double>>& pts,
                        const std::vector<double>& full_knots, const double origin[3] = nullptr,
                        int rational = 0) {
  // Points are packed as four values each, x y z w. A point given with three values gets weight 1,
  // and a fourth value, when present, is taken as the weight.
  std::vector<double> p;
  for (const auto& q : pts) {
    p.insert(p.end(), q.begin(), q.begin() + 3);
    p.push_back(q.size() > 3 ? q[3] : 1.0);
  }
  const double zero[3] = {0, 0, 0};
  const double ext[2] = {0, 0};
  // full_knots needs pts.size() + degree + 1 values. Six cubic points have ten full knots;
  // starting at data() + 1 and reading eight leaves out the first and the last, which is the form
  // the record stores.
  return create_pcurve(702, degree, static_cast<int>(pts.size()), p.data(), full_knots.data() + 1,
                       origin ? origin : zero, 0, ext, 0, rational, 0, 0, 0);
}

// The centre is given in the arc's own frame, and the model centre is orient times centre_local.
// With kTilted, (10, 20, 30) becomes (30, 20, 10). Angles are in radians.
gco::conic* make_arc(const double centre_local[3], double r, double a0, double a1,
                     const double orient[9]) {
  return create_conic(200, centre_local, r, a0, a1, orient);
}

// A rotation about y with cosine 0.6 and sine 0.8. It is not symmetric, so using its transpose by
// mistake shows: (10, 20, 30) would go to (-18, 20, 26) instead of (30, 20, 10).
const double kTilted[9] = {0.6,  0.0, 0.8,  //
                           0.0,  1.0, 0.0,  //
                           -0.8, 0.0, 0.6};
const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Copies a kernel list of reals into a vector. The length is asked for first so the buffer can be
// sized, list positions start at 1, and an empty list is not read at all.
std::vector<double> real_list(int list) {
  int count = 0, err = 0, first = 1;
  COLIST(&list, &count, &err);
  std::vector<double> v(count);
  if (count) GTRLLI(&list, &first, &count, v.data(), &err);
  EXPECT_EQ(err, 0);
  return v;
}

// points is flat with dim values per point, so point i starts at dim * i, and dim 4 carries the
// weight last. knots is the full vector of n + order values, unlike the GCO record, which leaves
// out one at each end.
struct bcurve_readback {
  int dim = 0, order = 0, n = 0;
  std::vector<double> points, knots;
};

bcurve_readback read_bcurve(int curve) {
  bcurve_readback r;
  int pl = 0, kl = 0, props = 0, err = 0;
  OUBSPC(&curve, &r.dim, &r.order, &r.n, &pl, &kl, &props, &err);
  EXPECT_EQ(err, 0);
  // Without this return the list tags would still be 0 and real_list would be asked to read lists
  // that do not exist.
  if (err) return r;
  r.points = real_list(pl);
  r.knots = real_list(kl);
  return r;
}

// Evaluates one parameter at a time and appends x, y, z in metres, so sample i starts at 3 * i.
// The parameters are the kernel curve's own; a caller that reversed or trimmed the curve has to
// map them to GCO parameters itself.
std::vector<double> kernel_points(int curve, const std::vector<double>& params) {
  std::vector<double> out;
  for (double t : params) {
    double p[3];
    int err = 0;
    ENPOPC(&curve, &t, p, &err);
    EXPECT_EQ(err, 0) << t;
    out.insert(out.end(), p, p + 3);
  }
  return out;
}

// Tests ask for the range instead of assuming it, since trimming, mending or reversing may change
// where the kernel curve starts and ends.
void kernel_range(int curve, double* t0, double* t1) {
  int err = 0;
  ENCUPA(&curve, t0, t1, &err);
  EXPECT_EQ(err, 0);
}

// Returns count values with both ends included, so the step is (b - a) / (count - 1): spread(0, 3,
// 41) steps by 0.075. count must be at least 2, or the division is by zero.
std::vector<double> spread(double a, double b, int count) {
  std::vector<double> v;
  for (int i = 0; i < count; ++i) v.push_back(a + (b - a) * i / (count - 1));
  return v;
}

// Kernel points (metres) against GCO points (model units): within 1e-9 m each.
void expect_same_points(const std::vector<double>& kernel, const std::vector<double>& gco,
                        const char* what) {
  // The loop indexes both vectors by the kernel size, so unequal sizes must stop here. The ASSERT
  // leaves this helper only; the calling test goes on.
  ASSERT_EQ(kernel.size(), gco.size()) << what;
  for (size_t i = 0; i < kernel.size(); i += 3) {
    double d = 0.0;
    for (int k = 0; k < 3; ++k) {
      // ps_length_scale is model units per metre. At 1000 a coordinate of 120 becomes 0.12 m, and
      // at 1000 / 25.4 the same number counts as inches.
      const double e = kernel[i + k] - gco[i + k] / ps_length_scale;
      d += e * e;
    }
    EXPECT_LT(std::sqrt(d), 1e-9) << what << " sample " << i / 3;
  }
}

// Counts since the session started or since psk_clear_calls, so a test that makes several curves
// clears the log before the call it wants to count.
int count_calls(const char* routine) {
  int n = 0;
  for (const psk_call_record& r : psk_calls()) n += r.routine == routine;
  return n;
}

// Several tests write the globals directly, so they are put back both before and after each test.
// Tests that leave the length scale alone rely on it being 1000 after the reset and use that
// number as a literal.
struct curves_ps : ::testing::Test {
  curve_block cb;
  void SetUp() override {
    reset_ps_interface_state();
    reset_run_state();
    ps_bridge_options = ps_bridge_options_rec{};
    run_options = run_options_rec{};
    // A fatal failure here makes the framework skip the test body, so no test runs without a
    // session.
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
  }
  void TearDown() override {
    // Faults go first: one armed to repeat would otherwise still be waiting when later calls are
    // made.
    psk_clear_faults();
    psk_stop_session();
    reset_ps_interface_state();
    reset_run_state();
    ps_bridge_options = ps_bridge_options_rec{};
    run_options = run_options_rec{};
  }
};

// A C1 cubic with a double knot at 1 and the same curve with that knot inserted once more:
// the inserted point lies on the line between its neighbours.
const std::vector<std::vector<double>> kCubic = {{0, 0, 0},    {30, 40, 5},    {70, 45, -10},
                                                 {120, 10, 0}, {150, -20, 20}, {200, 0, 40}};
// Ten knots for six points. The spans have lengths 1 and 2, so a reversal that forgot to mirror
// the knots would be seen in the samples.
const std::vector<double> kCubicKnots = {0, 0, 0, 0, 1, 1, 3, 3, 3, 3};
std::vector<std::vector<double>> cubic_with_triple_knot(double lift) {
  // Inserting t = 1 into the double knot: Q = P2 + (P3 - P2) (1 - 0) / (3 - 0).
  std::vector<std::vector<double>> pts = kCubic;
  std::vector<double> q(3);
  // Q is (70, 45, -10) plus a third of (50, -35, 10), about (86.67, 33.33, -6.67). It goes in at
  // index 3, between P2 and P3, where the triple knot makes the curve pass through it.
  for (int k = 0; k < 3; ++k) q[k] = kCubic[2][k] + (kCubic[3][k] - kCubic[2][k]) / 3.0;
  // With lift 0 the tangents on both sides of the knot agree. With a lift Q leaves the line from
  // P2 to P3, so the curve bends at t = 1.
  q[2] += lift;
  pts.insert(pts.begin() + 3, q);
  return pts;
}
const std::vector<double> kTripleKnots = {0, 0, 0, 0, 1, 1, 1, 3, 3, 3, 3};

// The bridge has to spot that the third knot at 1 adds nothing, drop it together with Q, and hand
// over the six-point curve. The origin is not zero, so the test also shows that it is added to
// each point.
TEST_F(curves_ps, a_straight_triple_knot_is_passed_double_and_samples_back) {
  const double origin[3] = {5, -7, 11};
  const int id =
      cb.add(GCO_PCURVE, make_nurbs(3, cubic_with_triple_knot(0.0), kTripleKnots, origin));
  int tag = 0;
  const char* kind = nullptr;
  ASSERT_EQ(create_curve_ps(cb.slot(id), 1, &kind, &tag), 0);
  EXPECT_STREQ(kind, "pcurve");
  const bcurve_readback r = read_bcurve(tag);
  EXPECT_EQ(r.dim, 3);
  EXPECT_EQ(r.order, 4);
  ASSERT_EQ(r.n, 6);
  // An exact comparison is right here: knots are parameters, not lengths, so they pass through
  // without scaling.
  EXPECT_EQ(r.knots, kCubicKnots);
  for (int i = 0; i < 6; ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(r.points[3 * i + k], (kCubic[i][k] + origin[k]) / 1000.0, 1e-15);
  // The samples are checked against the seven-point GCO curve, not against kCubic, which proves
  // that leaving out the point did not move the curve.
  const std::vector<double> t = spread(0.0, 3.0, 41);
  expect_same_points(kernel_points(tag, t), cb.eval(id, t, 0), "triple knot");
}

TEST_F(curves_ps, a_bend_at_a_triple_knot_is_passed_unchanged) {
  testsupport::run_log_capture log;
  // Turns off the retry after a refusal, so that one call of CRBSPC is the whole story and the
  // count below is exact.
  ps_bridge_options.fix_degen = 0;
  gco::pcurve* pc = make_nurbs(3, cubic_with_triple_knot(8.0), kTripleKnots);
  // A value that is neither a tag nor 0, so the later check for 0 proves that the failed call
  // wrote to it.
  int tag = -3;
  EXPECT_EQ(create_pcurve_ps(pc, 1, &tag), -1);
  ASSERT_EQ(count_calls("CRBSPC"), 1);
  // Has to be looked at before another kernel routine is called, since back() is simply the latest
  // record in the log.
  const psk_call_record& call = psk_calls().back();
  EXPECT_EQ(call.routine, "CRBSPC");
  EXPECT_EQ(call.args, "dim 3 order 4 n 7");  // nothing removed: the kernel refuses the bend
  EXPECT_EQ(call.error, PSK_ERR_DISCONTINUOUS_CURVE);
  EXPECT_EQ(tag, 0);
  EXPECT_EQ(log.str(), "Error 131 in creation of pcurve\n");
  free_pcurve(&pc);
}

// The knot's own point and neighbours are tested at every degree. For a quadratic the
// cubic's fixed offsets would test P0, P1, P2 at the double knot below, find them on a line
// and drop P1, which is not where the curve bends.
TEST_F(curves_ps, quadratics_lose_a_straight_double_knot_and_keep_a_bend) {
  const std::vector<std::vector<double>> quad = {
      {0, 0, 0}, {40, 30, 0}, {90, 30, 20}, {120, 0, 30}};
  std::vector<std::vector<double>> pts = quad;
  std::vector<double> q(3);
  // The point that inserting t = 1 into knots 0, 0, 0, 1, 2, 2, 2 gives: halfway between P1 and
  // P2, here (65, 30, 10). A double knot in a quadratic plays the part a triple knot plays in a
  // cubic, with the curve passing through this point.
  for (int k = 0; k < 3; ++k) q[k] = 0.5 * (quad[1][k] + quad[2][k]);
  pts.insert(pts.begin() + 2, q);
  const std::vector<double> knots = {0, 0, 0, 1, 1, 2, 2, 2};
  const int id = cb.add(GCO_PCURVE, make_nurbs(2, pts, knots));
  int tag = 0;
  ASSERT_EQ(create_pcurve_ps(static_cast<gco::pcurve*>(cb.slot(id)->record), 1, &tag), 0);
  const bcurve_readback r = read_bcurve(tag);
  EXPECT_EQ(r.n, 4);
  // One of the two knots at 1 is gone, and its point with it: five points become four.
  EXPECT_EQ(r.knots, (std::vector<double>{0, 0, 0, 1, 2, 2, 2}));
  const std::vector<double> t = spread(0.0, 2.0, 33);
  expect_same_points(kernel_points(tag, t), cb.eval(id, t, 0), "quadratic");

  // A bend at the knot (P2) after three points on a line: passed whole, and refused.
  testsupport::run_log_capture log;
  // The retry would add a second CRBSPC call or alter the record; here the plain refusal is
  // wanted.
  ps_bridge_options.fix_degen = 0;
  const std::vector<std::vector<double>> bent = {
      {0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {20, 10, 0}, {30, 20, 0}};
  const int bid = cb.add(GCO_PCURVE, make_nurbs(2, bent, knots));
  psk_clear_calls();
  EXPECT_EQ(create_pcurve_ps(static_cast<gco::pcurve*>(cb.slot(bid)->record), 1, &tag), -1);
  EXPECT_EQ(psk_calls().back().args, "dim 3 order 3 n 5");
  EXPECT_EQ(log.str(), "Error 131 in creation of pcurve\n");
  // What dropping P1 would have made: a smooth curve that leaves the GCO curve.
  const double wrong[12] = {0, 0, 0, 0.02, 0, 0, 0.02, 0.01, 0, 0.03, 0.02, 0};
  // P0, P2, P3 and P4 in metres, with the knot at 1 made single. These go straight to the kernel,
  // past the bridge, to show that it would have accepted the wrong curve without complaint.
  const double wrong_knots[7] = {0, 0, 0, 1, 2, 2, 2};
  int dim = 3, order = 3, n = 4, zero = 0, result = 0, curve = 0, err = 0;
  CRBSPC(&dim, &order, &n, wrong, wrong_knots, &zero, &result, &curve, &err);
  ASSERT_EQ(err, 0);
  const std::vector<double> at_knot = cb.eval(bid, {1.0}, 0);
  const std::vector<double> k = kernel_points(curve, {1.0});
  // At t = 1 the GCO curve passes through P2, (20, 0). The wrong curve is halfway between its two
  // middle points there, at (20, 5), so the gap is 5 units and clears the limit of 1 easily.
  EXPECT_GT(std::hypot(k[0] * 1000 - at_knot[0], k[1] * 1000 - at_knot[1]), 1.0);
}

TEST_F(curves_ps, direction_minus_one_mirrors_the_knots_and_reverses_the_points) {
  // Full knot vector 1, 1, 2, 5, 5 of a degree-1 curve of three points on a line.
  const std::vector<std::vector<double>> pts = {{0, 0, 0}, {1, 2, 3}, {4, 8, 12}};
  const int id = cb.add(GCO_PCURVE, make_nurbs(1, pts, {1, 1, 2, 5, 5}));
  int tag = 0;
  const char* kind = nullptr;
  ASSERT_EQ(create_curve_ps(cb.slot(id), -1, &kind, &tag), 0);
  const bcurve_readback r = read_bcurve(tag);
  // Each knot t becomes 5 - t and the order turns round: 5, 5, 2, 1, 1 gives 0, 0, 3, 4, 4. The
  // reversed curve therefore starts at 0 even though the original started at 1.
  EXPECT_EQ(r.knots, (std::vector<double>{0, 0, 3, 4, 4}));
  ASSERT_EQ(r.n, 3);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(r.points[3 * i + k], pts[2 - i][k] / 1000.0);

  // A cubic with uneven knots: the kernel at s is the GCO curve at 3 - s.
  const int cubic = cb.add(GCO_PCURVE, make_nurbs(3, kCubic, kCubicKnots));
  ASSERT_EQ(create_curve_ps(cb.slot(cubic), -1, &kind, &tag), 0);
  // The cubic's knots run from 0 to 3, so mirroring keeps the range and turns the double knot at 1
  // into one at 2.
  std::vector<double> s = spread(0.0, 3.0, 31), t;
  for (double v : s) t.push_back(3.0 - v);
  expect_same_points(kernel_points(tag, s), cb.eval(cubic, t, 0), "reversed cubic");
}

// A cubic whose first span has collapsed to a few micrometres (at units 1).
gco::pcurve* collapsed_start_cubic() {
  // P0 to P1 is 4e-6 and P1 to P2 is 3e-6 long. In millimetres both are below 0.00001; read as
  // inches, 4e-6 is about 1.0e-4 mm and is no longer degenerate. The retry tests depend on that
  // difference.
  const std::vector<std::vector<double>> pts = {{0, 0, 0},    {4e-6, 0, 0}, {4e-6, 3e-6, 0},
                                                {60, 40, 10}, {120, 0, 30}, {200, 20, 0}};
  return make_nurbs(3, pts, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3});
}

TEST_F(curves_ps, a_refused_bcurve_is_retried_once_without_its_collapsed_span) {
  testsupport::run_log_capture log;
  gco::pcurve* pc = collapsed_start_cubic();
  const int id = cb.add(GCO_PCURVE, pc);
  // Arms error 900 for the next CRBSPC call, once. The first attempt is refused whatever its data,
  // and the second goes through to the kernel.
  ASSERT_EQ(psk_fault("CRBSPC", 1, 900, 0, 0), 0);
  int tag = 0;
  ASSERT_EQ(create_pcurve_ps(pc, 1, &tag), 0);
  ASSERT_EQ(count_calls("CRBSPC"), 2);
  // The second attempt carries one point fewer, which shows the span was removed between the two
  // calls rather than the same data being sent twice.
  EXPECT_EQ(psk_calls().back().args, "dim 3 order 4 n 5");
  EXPECT_EQ(pc->npoints, 5);  // the GCO curve stays mended
  // A refusal that the retry overcomes leaves no message.
  EXPECT_EQ(log.str(), "");
  double t0 = 0, t1 = 0;
  kernel_range(tag, &t0, &t1);
  // The record was mended in place, so the GCO side evaluated here is the five-point curve, and it
  // shares its parameters with the kernel curve.
  const std::vector<double> t = spread(t0, t1, 31);
  expect_same_points(kernel_points(tag, t), cb.eval(id, t, 0), "mended");

  // Refused again: one retry only, then the message.
  gco::pcurve* again = collapsed_start_cubic();
  psk_clear_calls();
  // The last argument makes the fault repeat, so both attempts are refused. Two calls and a single
  // message show that the retry is not itself retried.
  ASSERT_EQ(psk_fault("CRBSPC", 1, 900, 0, 1), 0);
  EXPECT_EQ(create_pcurve_ps(again, 1, &tag), -1);
  EXPECT_EQ(count_calls("CRBSPC"), 2);
  EXPECT_EQ(log.str(), "Error 900 in creation of pcurve\n");
  free_pcurve(&again);
}

TEST_F(curves_ps, no_retry_without_fix_degen_or_without_a_change) {
  struct row {
    double units;  // the same numbers in inches: the span is far above 0.00001 mm
    int fix_degen;
  };
  // The first row has a span short enough to remove but the option is off. The second has the
  // option on, but in inches the span is too long to count as collapsed, so nothing changes and a
  // second attempt would be pointless.
  for (const row& r : {row{1.0, 0}, row{25.4, 1}}) {
    testsupport::run_log_capture log;
    run_options.units_factor = r.units;
    // Both settings describe the same unit and must be changed together: units_factor is
    // millimetres per unit, ps_length_scale is units per metre, about 39.37 for inches.
    ps_length_scale = 1000.0 / r.units;
    ps_bridge_options.fix_degen = r.fix_degen;
    gco::pcurve* pc = collapsed_start_cubic();
    psk_clear_calls();
    // The rounds share one session, so calls and faults from the first would otherwise be counted
    // in the second.
    psk_clear_faults();
    ASSERT_EQ(psk_fault("CRBSPC", 1, 900, 0, 0), 0);
    int tag = 0;
    EXPECT_EQ(create_pcurve_ps(pc, 1, &tag), -1) << r.units;
    EXPECT_EQ(count_calls("CRBSPC"), 1) << r.units;
    // A failed creation without a mend leaves the caller's record as it was.
    EXPECT_EQ(pc->npoints, 6) << r.units;
    EXPECT_EQ(log.str(), "Error 900 in creation of pcurve\n");
    free_pcurve(&pc);
  }
}

TEST_F(curves_ps, a_rational_curve_passes_its_weights_unscaled) {
  const double centre[3] = {10, 20, 30};
  gco::conic* arc = make_arc(centre, 50.0, 0.3, 2.9, kTilted);
  gco::pcurve* pc = nullptr;
  ASSERT_EQ(conic_to_nurbs_pcurve(arc, &pc), 0);
  ASSERT_EQ(pc->rational, 1);
  // From here the block owns both the converted curve and the arc, so neither is freed by the
  // test.
  const int id = cb.add(GCO_PCURVE, pc);
  const int arc_id = cb.add(GCO_CONIC, arc);
  ps_length_scale = 1000.0 / 25.4;
  int tag = 0;
  ASSERT_EQ(create_pcurve_ps(pc, 1, &tag), 0);
  const bcurve_readback r = read_bcurve(tag);
  ASSERT_EQ(r.dim, 4);
  ASSERT_EQ(r.n, pc->npoints);
  bool varied = false;
  for (int i = 0; i < r.n; ++i) {
    // Compared exactly: dividing a weight by the length scale, as is right for x, y and z, would
    // change it by a factor of about 39.
    EXPECT_EQ(r.points[4 * i + 3], pc->points[4 * i + 3]);
    // Guards the check above: if each weight were 1 the curve would not really be rational and the
    // test would prove little.
    varied |= pc->points[4 * i + 3] != 1.0;
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(r.points[4 * i + k], (pc->points[4 * i + k] + pc->origin[k]) / ps_length_scale,
                  1e-14);
  }
  EXPECT_TRUE(varied);
  double t0 = 0, t1 = 0;
  kernel_range(tag, &t0, &t1);
  const std::vector<double> s = spread(t0, t1, 25);
  expect_same_points(kernel_points(tag, s), cb.eval(id, s, 0), "rational");
  // and every sample on the arc itself
  for (size_t i = 0; i < s.size(); ++i) {
    const std::vector<double> k = kernel_points(tag, {s[i]});
    // The arc centre in model space, kTilted times (10, 20, 30), which is (30, 20, 10).
    const double c[3] = {0.6 * 10 + 0.8 * 30, 20, -0.8 * 10 + 0.6 * 30};
    double d = 0;
    for (int j = 0; j < 3; ++j) d += std::pow(k[j] * ps_length_scale - c[j], 2);
    // The limit of 1e-9 m is turned into inches here, since the distance is measured in model
    // units.
    EXPECT_NEAR(std::sqrt(d), 50.0, 1e-9 * ps_length_scale);
  }
  (void)arc_id;
}

TEST_F(curves_ps, a_trim_flag_is_applied_to_the_record_first) {
  gco::pcurve* pc = make_nurbs(3, kCubic, kCubicKnots);
  const int id = cb.add(GCO_PCURVE, pc);
  const std::vector<double> t = spread(0.4, 2.2, 19);
  // Taken before the trim is requested, because creating the curve rewrites the record and the old
  // parameters may no longer apply to it.
  const std::vector<double> before = cb.eval(id, t, 0);
  pc->trim_flag = 1;
  pc->extents[0] = 0.4;
  pc->extents[1] = 2.2;
  int tag = 0;
  ASSERT_EQ(create_pcurve_ps(pc, 1, &tag), 0);
  EXPECT_EQ(pc->trim_flag, 0);  // the record stays trimmed
  double t0 = 0, t1 = 0;
  kernel_range(tag, &t0, &t1);
  // The trimmed curve may have a new parameter origin, so the points are matched by position: 19
  // even steps over the kernel's range against 19 even steps from 0.4 to 2.2.
  expect_same_points(kernel_points(tag, spread(t0, t1, 19)), before, "trimmed");

  // A trim that cannot be made is reported, marks the run, and the whole curve is made.
  testsupport::run_log_capture log;
  gco::pcurve* whole = make_nurbs(3, kCubic, kCubicKnots);
  whole->trim_flag = 1;
  // Equal extents leave an interval of length zero, which cannot be cut out of the curve.
  whole->extents[0] = whole->extents[1] = 1.5;
  ASSERT_EQ(create_pcurve_ps(whole, 1, &tag), 0);
  EXPECT_TRUE(log.has("Error trimming gco curve \n"));
  EXPECT_EQ(run_status.write_status, 1);
  // The knots still run over the full range, so the failed trim did not damage the curve that was
  // made.
  EXPECT_EQ(read_bcurve(tag).knots, kCubicKnots);
  free_pcurve(&whole);
}

TEST_F(curves_ps, arcs_are_full_circles_unless_pstrim_trims_them) {
  // An arc from 300 to 420 degrees about z: the circle's own angle runs from x, so the end
  // lies at a smaller circle parameter than the start.
  const double centre[3] = {100, -50, 25};
  const int id = cb.add(GCO_CONIC, make_arc(centre, 40.0, 5 * kPi / 3, 7 * kPi / 3, kIdentity));
  int tag = 0;
  const char* kind = nullptr;
  ASSERT_EQ(create_curve_ps(cb.slot(id), 1, &kind, &tag), 0);
  EXPECT_STREQ(kind, "arc");
  int type = 0, err = 0;
  double p[3], d1[3], d2[3], v1 = 0, v2 = 0;
  // For a circle, p is the centre, d1 the axis and v1 the radius, in metres. Nothing in this
  // answer tells where the arc started or ended: that is lost unless pstrim is set.
  OUTCUR(&tag, &type, p, d1, d2, &v1, &v2, &err);
  EXPECT_EQ(type, PSK_CURVE_CIRCLE);
  EXPECT_NEAR(p[0], 0.1, 1e-15);
  EXPECT_NEAR(p[1], -0.05, 1e-15);
  EXPECT_NEAR(p[2], 0.025, 1e-15);
  EXPECT_NEAR(d1[2], 1.0, 1e-15);
  EXPECT_NEAR(v1, 0.04, 1e-15);

  ps_bridge_options.pstrim = 1;
  for (int direction : {1, -1}) {
    ASSERT_EQ(create_curve_ps(cb.slot(id), direction, &kind, &tag), 0);
    int basis = 0;
    double ends[6], params[2];
    OUTRCU(&tag, &basis, ends, params, &err);
    ASSERT_EQ(err, 0);
    if (direction == 1) {
      EXPECT_NEAR(params[0], 5 * kPi / 3, 1e-12);
      // The end point lies at 60 degrees on the circle, below the start at 300. A full turn has to
      // be added, giving 420, so that the interval runs upwards and covers 120 degrees instead of
      // the other 240.
      EXPECT_NEAR(params[1], kPi / 3 + 2 * kPi, 1e-12);
    }
    // Checked for both directions, while the actual parameters are checked for the forward one
    // only.
    EXPECT_NEAR(params[1] - params[0], 2 * kPi / 3, 1e-12);
    const std::vector<double> u = spread(0.0, 1.0, 21);
    std::vector<double> s, g;
    for (double x : u) {
      s.push_back(params[0] + x * (params[1] - params[0]));
      // The kernel curve runs with the direction of use, so for -1 the kernel point at fraction x
      // is the GCO point at 1 - x.
      g.push_back(direction == 1 ? x : 1.0 - x);
    }
    expect_same_points(kernel_points(tag, s), cb.eval(id, g, 1), "trimmed arc");
  }
}

// A closed arc edge (a full turn from 0.7 rad) with "pstrim": its start and end points meet,
// and the trimmed circle covers the whole turn from there, either way round.
TEST_F(curves_ps, full_turn_arc_trims_to_the_whole_circle) {
  ps_bridge_options.pstrim = 1;
  const double centre[3] = {12, -3, 40};
  const int id = cb.add(GCO_CONIC, make_arc(centre, 7.5, 0.7, 0.7 + 2 * kPi, kTilted));
  for (int direction : {1, -1}) {
    SCOPED_TRACE(direction);
    int tag = 0;
    const char* kind = nullptr;
    ASSERT_EQ(create_curve_ps(cb.slot(id), direction, &kind, &tag), 0);
    int basis = 0, err = 0;
    double ends[6], params[2];
    OUTRCU(&tag, &basis, ends, params, &err);
    ASSERT_EQ(err, 0);
    // Both ends have the same position and so the same angle on the circle. The interval must come
    // out as a full turn and not as zero.
    EXPECT_NEAR(params[1] - params[0], 2 * kPi, 1e-12);
    const std::vector<double> u = spread(0.0, 1.0, 25);
    std::vector<double> s, g;
    for (double x : u) {
      s.push_back(params[0] + x * (params[1] - params[0]));
      g.push_back(direction == 1 ? x : 1.0 - x);
    }
    expect_same_points(kernel_points(tag, s), cb.eval(id, g, 1), "full turn");
  }
}

TEST_F(curves_ps, a_failed_arc_trim_gives_the_kernel_code_and_keeps_the_circle) {
  testsupport::run_log_capture log;
  ps_bridge_options.pstrim = 1;
  const double centre[3] = {0, 0, 0};
  gco::conic* arc = make_arc(centre, 10.0, 0.0, 1.0, kTilted);
  // Trimming first asks ENPAPC for the parameters of the arc's ends and then CRTRCU for the
  // trimmed curve. A failure in either must give the same outcome, and the fault is cleared and
  // armed afresh for each.
  for (const char* routine : {"CRTRCU", "ENPAPC"}) {
    psk_clear_faults();
    ASSERT_EQ(psk_fault(routine, 1, 1060, 0, 0), 0);
    int tag = 0;
    EXPECT_EQ(create_conic_curve_ps(arc, 1, &tag), 1060) << routine;
    EXPECT_EQ(tag, 0);
  }
  // The caller gets the kernel's code as the return value and no message is written, unlike
  // create_pcurve_ps, which logs and returns -1.
  EXPECT_EQ(log.str(), "");
  // Although the tag given back is 0, the circle made before the failed trim is still in the
  // session.
  EXPECT_NE(psk_dump().find("type 3002"), std::string::npos) << psk_dump();
  free_conic(&arc);
}

TEST_F(curves_ps, ellipses_hyperbolas_and_parabolas_sample_back) {
  const double v[3] = {15, -5, 40};
  const int ell = cb.add(GCO_CONIC, create_conic(204, v, 0.7, 60.0, 25.0, 0.2, 4.0, kTilted));
  const int hyp = cb.add(GCO_CONIC, create_conic(206, v, 0.4, 20.0, 10.0, -0.8, 1.1, kTilted));
  const int par = cb.add(GCO_CONIC, create_conic(208, v, 1.2, 15.0, -30.0, 45.0, kTilted));
  const std::vector<double> u = spread(0.0, 1.0, 21);
  for (int pstrim : {0, 1}) {
    ps_bridge_options.pstrim = pstrim;
    for (int id : {ell, hyp, par}) {
      for (int direction : {1, -1}) {
        int tag = 0;
        const char* kind = nullptr;
        ASSERT_EQ(create_curve_ps(cb.slot(id), direction, &kind, &tag), 0) << id;
        EXPECT_STREQ(kind, "conic");
        int type = 0, err = 0;
        double p[3], d1[3], d2[3], v1 = 0, v2 = 0;
        OUTCUR(&tag, &type, p, d1, d2, &v1, &v2, &err);
        // An ellipse stays a kernel ellipse only when it is left whole. With pstrim set, and for
        // hyperbolas and parabolas in either case, a B-curve is made instead.
        const bool native = id == ell && !pstrim;
        EXPECT_EQ(type, native ? PSK_CURVE_ELLIPSE : PSK_CURVE_BSPLINE) << id;
        if (native) {
          // every GCO sample lies on the full ellipse
          std::vector<double> g = cb.eval(id, u, 1);
          for (size_t i = 0; i < g.size(); i += 3) {
            double q[3] = {g[i] / 1000, g[i + 1] / 1000, g[i + 2] / 1000}, t = 0;
            // ENPAPC finds the ellipse parameter of the GCO sample, and evaluating there must
            // return the same point. A full ellipse has no start, end or direction of use to
            // compare, hence the early continue.
            ENPAPC(&tag, q, &t, &err);
            EXPECT_EQ(err, 0);
            expect_same_points(kernel_points(tag, {t}), {g[i], g[i + 1], g[i + 2]}, "ellipse");
          }
          continue;
        }
        double t0 = 0, t1 = 0;
        kernel_range(tag, &t0, &t1);
        const std::vector<double> ends = kernel_points(tag, {t0, t1});
        const std::vector<double> g = cb.eval(id, {0.0, 1.0}, 1);
        const std::vector<double> want =
            direction == 1 ? g : std::vector<double>{g[3], g[4], g[5], g[0], g[1], g[2]};
        expect_same_points(ends, want, "conic ends");
        // interior samples: each GCO sample has a kernel point on it
        for (double x : u) {
          const std::vector<double> q = cb.eval(id, {x}, 1);
          // dist starts at 1 so that a call which fails to set it cannot pass the check. The
          // nearest point is used because the B-curve's parameter need not keep step with the
          // conic's.
          double qp[3] = {q[0] / 1000, q[1] / 1000, q[2] / 1000}, dist = 1, cl[3], pr[2];
          int opt = 0, nearest = 0;
          CLPTEN(qp, &tag, &opt, &dist, cl, pr, &nearest, &err);
          EXPECT_EQ(err, 0);
          EXPECT_LT(dist, 1e-9) << id << " " << x;
        }
      }
    }
  }
}

TEST_F(curves_ps, a_refused_ellipse_falls_back_to_its_exact_bcurve) {
  testsupport::run_log_capture log;
  const double v[3] = {0, 0, 0};
  gco::conic* e = create_conic(204, v, 0.0, 30.0, 10.0, 0.0, 2 * kPi, kIdentity);
  // Refuses the native ellipse once. The message is written but the call as a whole succeeds, as
  // the rational B-curve takes its place.
  ASSERT_EQ(psk_fault("CRELCU", 1, 925, 0, 0), 0);
  int tag = 0;
  ASSERT_EQ(create_conic_curve_ps(e, 1, &tag), 0);
  EXPECT_EQ(log.str(), "Error 925 in ellipse creation\n");
  EXPECT_EQ(read_bcurve(tag).dim, 4);
  // A shallow copy that shares whatever e owns, so only e is freed. Its unknown type must be
  // turned down.
  gco::conic bad = *e;
  bad.type = 'x';
  EXPECT_EQ(create_conic_curve_ps(&bad, 1, &tag), -1);
  free_conic(&e);
}

TEST_F(curves_ps, strings_become_lines_or_degree_one_bcurves) {
  // The step from first to second point is (30, 40, 0), 50 units long, so the unit direction is
  // (0.6, 0.8, 0).
  const double two[6] = {10, 20, 30, 40, 60, 30};
  const int line = cb.add(GCO_STRING, create_string({gco::string_item{300, 2, two}}));
  int tag = 0;
  const char* kind = nullptr;
  for (int direction : {1, -1}) {
    ASSERT_EQ(create_curve_ps(cb.slot(line), direction, &kind, &tag), 0);
    EXPECT_STREQ(kind, "string");
    int type = 0, err = 0;
    double p[3], d1[3], d2[3], v1 = 0, v2 = 0;
    OUTCUR(&tag, &type, p, d1, d2, &v1, &v2, &err);
    EXPECT_EQ(type, PSK_CURVE_LINE);
    expect_same_points({p[0], p[1], p[2]}, {10, 20, 30}, "line point");
    EXPECT_NEAR(d1[0], 0.6, 1e-15);  // the direction of use is not applied
    EXPECT_NEAR(d1[1], 0.8, 1e-15);
    // A kernel line is measured by length from its root point, so parameter 0.05 m is 50 units on
    // and reaches the second point.
    expect_same_points(kernel_points(tag, {0.05}), {40, 60, 30}, "line end");
  }

  // The three points lie on one line, so the degree-1 curve has no corner at the middle one. They
  // are unevenly spaced, which tells numbering by point from numbering by length.
  const double three[9] = {0, 0, 0, 10, 5, 2.5, 40, 20, 10};
  const int poly = cb.add(GCO_STRING, create_string({gco::string_item{300, 3, three}}));
  ASSERT_EQ(create_curve_ps(cb.slot(poly), -1, &kind, &tag), 0);
  const bcurve_readback r = read_bcurve(tag);
  EXPECT_EQ(r.order, 2);
  ASSERT_EQ(r.n, 3);
  expect_same_points({r.points[0], r.points[1], r.points[2]}, {40, 20, 10}, "reversed start");
  // The parameter goes up by 1 per point, so three points give 0 to 2, and the reversed curve at s
  // is the string at 2 - s.
  const std::vector<double> s = spread(0.0, 2.0, 9);
  std::vector<double> g;
  for (double x : s) g.push_back(2.0 - x);
  expect_same_points(kernel_points(tag, s), cb.eval(poly, g, 0), "polyline");
}

TEST_F(curves_ps, a_string_section_failure_stops_the_walk) {
  const double two[6] = {0, 0, 0, 0, 0, 0};  // a zero-length line
  const double more[6] = {1, 1, 1, 2, 2, 2};
  gco::string* s = create_string({gco::string_item{300, 2, two}, gco::string_item{300, 2, more}});
  // Fails the line of the first section. The kernel's code comes back as it is, and the single
  // CRLICU call shows that the second section was not tried.
  ASSERT_EQ(psk_fault("CRLICU", 1, 917, 0, 0), 0);
  int tag = 0;
  EXPECT_EQ(create_line_ps(s, 1, &tag), 917);
  EXPECT_EQ(count_calls("CRLICU"), 1);
  free_string(&s);
}

TEST_F(curves_ps, other_types_make_nothing_and_give_no_word) {
  const int id = cb.add(GCO_VERTEX, create_vertex(0));
  // A marker that must survive: for a type it cannot convert, create_curve_ps leaves the kind word
  // alone and makes no kernel call.
  const char* kind = "unset";
  int tag = 5;
  EXPECT_EQ(create_curve_ps(cb.slot(id), 1, &kind, &tag), -1);
  EXPECT_STREQ(kind, "unset");
  EXPECT_TRUE(psk_calls().empty());
}

TEST_F(curves_ps, points_vertices_and_minimum_bodies) {
  ps_length_scale = 1000.0 / 25.4;
  int point = 0, err = 0;
  ASSERT_EQ(create_point_ps(2.0, -4.0, 8.0, &point), 0);
  double c[3];
  OUTPOI(&point, c, &err);
  expect_same_points({c[0], c[1], c[2]}, {2.0, -4.0, 8.0}, "point");

  gco::vertex* v = create_vertex(0);
  v->org[0] = 1.5;
  v->org[2] = -3.0;
  int vp = 0;
  ASSERT_EQ(create_vertex_point_ps(v, &vp), 0);
  OUTPOI(&vp, c, &err);
  expect_same_points({c[0], c[1], c[2]}, {1.5, 0.0, -3.0}, "vertex point");

  // word goes in as the point's tag and comes back as the body's, so the point has to be kept in
  // vp to be used again below.
  int word = vp, body = -1;
  ASSERT_EQ(create_minimum_body_ps(&word, &body), 0);
  EXPECT_EQ(body, word);
  EXPECT_NE(body, vp);

  testsupport::run_log_capture log;
  psk_fault("CRCAPO", 1, 900, 0, 0);
  EXPECT_EQ(create_point_ps(0, 0, 0, &point), -1);
  psk_fault("CRCAPO", 1, 901, 0, 0);
  EXPECT_EQ(create_vertex_point_ps(v, &point), -1);
  psk_fault("CRMINO", 1, 902, 0, 0);
  word = vp;
  // The marker 77 has to be replaced by -1, which shows that a failed call also writes its result.
  body = 77;
  EXPECT_EQ(create_minimum_body_ps(&word, &body), -1);
  EXPECT_EQ(body, -1);
  EXPECT_EQ(log.str(),
            "Error 900 in creation of point from coordinates\n"
            "Error 901 in creation of vertex point\n"
            "Error 902 in creation of minimum body\n");
  free_vertex(&v);
}

// One curve of each kind in millimetres at scale 1000 and in inches at scale 1000 / 25.4:
// the kernel holds the same geometry.
TEST_F(curves_ps, millimetres_and_inches_give_equal_kernel_geometry) {
  // Builds the same shapes from coordinates divided by units and returns ranges and sample points
  // in a fixed order, so the two results can be compared value by value.
  auto make_all = [&](double units) {
    std::vector<double> out;
    ps_length_scale = 1000.0 / units;
    ps_bridge_options.pstrim = 1;
    // The factor cancels in the kernel: 100 mm is stored as 100 / 25.4 and divided by 1000 / 25.4,
    // which is 0.1 m again. Angles and knots are not lengths and stay unscaled.
    const double k = 1.0 / units;
    std::vector<std::vector<double>> pts = cubic_with_triple_knot(0.0);
    for (auto& p : pts)
      for (double& x : p) x *= k;
    const double origin[3] = {5 * k, -7 * k, 11 * k};
    gco::pcurve* pc = make_nurbs(3, pts, kTripleKnots, origin);
    const double centre[3] = {100 * k, -50 * k, 25 * k};
    gco::conic* arc = make_arc(centre, 40.0 * k, 0.5, 2.0, kTilted);
    gco::conic* ell = create_conic(204, centre, 0.7, 60.0 * k, 25.0 * k, 0.2, 4.0, kTilted);
    const double two[6] = {10 * k, 20 * k, 30 * k, 40 * k, 60 * k, 30 * k};
    gco::string* line = create_string({gco::string_item{300, 2, two}});
    int tags[5] = {0, 0, 0, 0, 0};
    EXPECT_EQ(create_pcurve_ps(pc, -1, &tags[0]), 0);
    EXPECT_EQ(create_conic_curve_ps(arc, 1, &tags[1]), 0);
    EXPECT_EQ(create_conic_curve_ps(ell, -1, &tags[2]), 0);
    EXPECT_EQ(create_line_ps(line, 1, &tags[3]), 0);
    EXPECT_EQ(create_point_ps(3 * k, 4 * k, 5 * k, &tags[4]), 0);
    // The first four tags are curves with a range to sample; the fifth is a point and is read
    // separately below.
    for (int i = 0; i < 4; ++i) {
      double t0 = 0, t1 = 0;
      kernel_range(tags[i], &t0, &t1);
      out.push_back(t0);
      out.push_back(t1);
      const std::vector<double> s = kernel_points(tags[i], spread(t0, t1, 7));
      out.insert(out.end(), s.begin(), s.end());
    }
    double c[3];
    int err = 0;
    OUTPOI(&tags[4], c, &err);
    out.insert(out.end(), c, c + 3);
    free_pcurve(&pc);
    free_conic(&arc);
    free_conic(&ell);
    free_string(&line);
    return out;
  };
  const std::vector<double> mm = make_all(1.0);
  const std::vector<double> inch = make_all(25.4);
  ASSERT_EQ(mm.size(), inch.size());
  // The tolerance is absolute up to 1 and relative above it, because the untrimmed line has range
  // ends well beyond 1 m, where rounding grows with the size of the number.
  for (size_t i = 0; i < mm.size(); ++i)
    EXPECT_NEAR(mm[i], inch[i], 1e-14 * std::max(1.0, std::fabs(mm[i]))) << i;
}

}  // namespace
