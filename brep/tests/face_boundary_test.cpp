// The face boundary driver's retry ladder (with stand-in edge methods that record how they
// were called), its failure marks and messages and the box check; turning a face over
// with its surface, checked by sampling the uv curves' images; the face's uv boxes, the
// neighbour of an edge along a loop and widening a surface to its face.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "brep/check/face_uv_area.h"
#include "brep/faces/face_boundary.h"
#include "brep/faces/uv_hermite_fit.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "gco/records/srevolution.h"
#include "gco/records/vertex.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "gco/records/conic.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/uv_lines.h"
#include "support/log_capture.h"
#include "support/occt_oracle.h"
#include "support/surface_fixtures.h"

namespace {

const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};
const double kPi = M_PI;

// The control points are stored relative to the origin and the origin is set afterwards, so the
// curve still runs from (su, sv) to (eu, ev). With su = -0.5 and ou = 0.2 the stored start is
// -0.7, and -0.7 + 0.2 gives -0.5 back.
gco::pcurve* uv_line(double su, double sv, double eu, double ev, double ou = 0, double ov = 0) {
  gco::pcurve* pc = nullptr;
  create_uv_line(su - ou, sv - ov, eu - ou, ev - ov, &pc);
  pc->origin[0] = ou;
  pc->origin[1] = ov;
  return pc;
}

// One edge use as a test writes it down. A positive edge is the slot of an edge record, 0 a pole
// use and a negative value the negated slot of a vertex, for a vertex loop. A null uv leaves the
// curve for the code under test to build.
struct use_spec {
  int edge;
  gco::pcurve* uv;
  int dir = 1;
};

// The face keeps the uses of its loops in one flat run, and nedges tells where each loop stops.
// Loops of two uses and one use fill indices 0, 1 and 2, so i must run on across loops and not
// restart.
int add_face(surftest::surface_block& sb, int surf, const std::vector<std::vector<use_spec>>& loops) {
  int n = 0;
  for (const auto& l : loops) n += (int)l.size();
  gco::face* f = create_face(2100, 0, surf, (int)loops.size(), n, 1);
  int i = 0;
  for (size_t l = 0; l < loops.size(); ++l) {
    f->nedges[l] = (int)loops[l].size();
    for (const use_spec& u : loops[l]) {
      f->edgeptr[i] = u.edge;
      f->direction[i] = u.dir;
      f->edgecurve[i] = u.uv;
      ++i;
    }
  }
  return sb.add(GCO_FACE, f);
}

gco::face* face_rec(surftest::surface_block& sb, int id) { return static_cast<gco::face*>(sb.record(id)); }

int add_vertex(surftest::surface_block& sb, double x, double y, double z) {
  const double p[3] = {x, y, z};
  return sb.add(GCO_VERTEX, create_vertex(2300, p, 0, 0, nullptr));
}

// The vertices matter to the neighbour search alone; the other tests pass 0 for both ends.
int add_edge(surftest::surface_block& sb, int curve, int v0, int v1) {
  const int32_t faces[1] = {0}, verts[2] = {v0, v1};
  return sb.add(GCO_EDGE, create_edge(2200, curve, 1, faces, verts));
}

// Samples n evenly spaced parameters with both ends included, so n must be at least 2; the default
// 9 steps by 1/8. The checks are EXPECT because gtest's ASSERT macros cannot be used in a function
// that returns a value.
std::vector<double> image(gco_block* b, int surf, gco::pcurve* pc, int n = 9) {
  std::vector<double> t(n), p(3 * n), uv(2 * n), s(3 * n);
  for (int i = 0; i < n; ++i) t[i] = (double)i / (n - 1);
  EXPECT_EQ(eval_pcurve_points(pc, n, t.data(), 1, p.data()), 0);
  // Curve points come as three numbers each, while the surface evaluation takes packed (u, v)
  // pairs, so the third number is dropped here.
  for (int i = 0; i < n; ++i) uv[2 * i] = p[3 * i], uv[2 * i + 1] = p[3 * i + 1];
  EXPECT_EQ(eval_surface_points(b, surf, n, uv.data(), s.data()), 0);
  return s;
}

// ---- The retry ladder, with stand-in methods -------------------------------------------

// How a stand-in curve behaves: which attempt gives it a uv curve.
enum class answer { first, fix_ends, forced, never };

// One logged call. The first method has no separate fitting tolerance and logs 0 for it; for
// fix_ends, tol holds the snapping tolerance.
struct call_record {
  std::string method;  // "first", "fix_ends"
  int curve;
  int forcing;         // edge_fit_forcing during the call
  double tol, fit_tol;
};

// Kept at file level because the methods receive nothing that leads back to the fixture. Reading a
// curve id that was not entered inserts answer::first, the enum's zero value, so such a curve
// succeeds at the first attempt.
std::map<int, answer> g_answer;
std::vector<call_record> g_calls;

// The start depends on the curve id, so a test can tell which curve was built: id 6 starts at u =
// 0.6.
gco::pcurve* made_curve(int curve) { return uv_line(0.1 * curve, 0.2, 0.1 * curve + 0.05, 0.3); }

// Logs the call before deciding, so refused attempts are counted too. A forced curve is given out
// when the forcing flag and the option are both 1; on refusal *out is left as it was.
int stand_in_first(gco_block*, int, int curve, int, double tol, double*, gco::pcurve** out) {
  g_calls.push_back({"first", curve, edge_fit_forcing, tol, 0});
  const answer a = g_answer[curve];
  if (a == answer::first || (a == answer::forced && edge_fit_forcing == 1 &&
                             brep_options.make_face_force == 1)) {
    *out = made_curve(curve);
    return 0;
  }
  return -1;
}

// Succeeds for fix_ends curves alone. A forced curve is refused here, which pushes the driver on
// to its third attempt.
int stand_in_fix(gco_block*, int, int curve, int, double snap, double fit, double*, gco::pcurve** out) {
  g_calls.push_back({"fix_ends", curve, edge_fit_forcing, snap, fit});
  if (g_answer[curve] != answer::fix_ends) return -1;
  *out = made_curve(curve);
  return 0;
}

// Fixture for the driver tests: a block with one plane in it and a method table pointing at the
// two logging methods. A test sets the answers per curve id, runs the driver and compares the log
// with the expected sequence.
class FaceDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    g_answer.clear();
    g_calls.clear();
    // The forcing flag is a global that outlives a test, so it is cleared here as well as in
    // TearDown.
    edge_fit_forcing = 0;
    plane = surftest::add_plane(sb, kO, kX, kY);
    m.first = stand_in_first;
    m.fix_ends = stand_in_fix;
  }
  // Runs even when an ASSERT ends a test early, so changed options and a raised forcing flag do
  // not reach the tests that follow.
  void TearDown() override {
    reset_options();
    edge_fit_forcing = 0;
  }
  // A face on the plane with one edge use per curve id, in one loop.
  int face_of_curves(const std::vector<int>& curves) {
    // The ids go into the edges as plain numbers without a curve record behind them; the logging
    // methods look at nothing but the number.
    std::vector<use_spec> loop;
    for (int c : curves) loop.push_back({add_edge(sb, c, 0, 0), nullptr});
    return add_face(sb, plane, {loop});
  }
  // Writes the log as one string, with a star on calls made under forcing. A first attempt, a
  // snapped one and a forced one on curve 7 read "first:7 fix_ends:7 first*:7 ", trailing space
  // included.
  std::string calls_text() const {
    std::string s;
    for (const auto& c : g_calls) s += c.method + (c.forcing ? "*" : "") + ":" + std::to_string(c.curve) + " ";
    return s;
  }
  surftest::surface_block sb;
  int plane = 0;
  face_edge_methods m;
};

// Each row names the attempt that succeeds and the calls expected up to it. The driver stops at
// the first success, and the third attempt appears only in rows where the force option is 1.
TEST_F(FaceDriver, RetryLadderTriesEachMethodOnceInOrder) {
  struct ladder_case {
    const char* what;
    answer a;
    int force;
    const char* calls;
    int result;
  };
  const std::vector<ladder_case> cases = {
      {"first method", answer::first, 1, "first:7 ", 0},
      {"ends snapped", answer::fix_ends, 1, "first:7 fix_ends:7 ", 0},
      {"forcing off: no third try", answer::forced, 0, "first:7 fix_ends:7 ", -1},
      {"forced", answer::forced, 1, "first:7 fix_ends:7 first*:7 ", 0},
      {"nothing works", answer::never, 1, "first:7 fix_ends:7 first*:7 ", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each row, so after the loop the log holds the three calls of the last row, which
    // the tolerance checks below rely on.
    g_calls.clear();
    g_answer[7] = c.a;
    brep_options.make_face_force = c.force;
    // A fresh face for each row, so the failure mark or curve of one row cannot be mistaken for
    // the result of the next.
    const int face = face_of_curves({7});
    testlog::captured_log log;
    EXPECT_EQ(generate_face_edge_data_with(&sb.b, face, m, 0.02, 0.03, 1, 1), c.result);
    EXPECT_EQ(calls_text(), c.calls);
    EXPECT_EQ(edge_fit_forcing, 0);  // forcing lasted one attempt
    gco::face* f = face_rec(sb, face);
    // A missing curve, the -9999 mark and the log message must appear together with the result -1,
    // and none of them with 0.
    const bool failed = c.result != 0;
    EXPECT_EQ(f->edgecurve[0] == nullptr, failed);
    EXPECT_EQ(sb.b.slots[face].id == -9999, failed);
    const std::string msg = "Error in generation of face " + std::to_string(face) + " edge data";
    EXPECT_EQ(log.text().find(msg) != std::string::npos, failed) << log.text();
  }
  // The tolerances each attempt got: the caller's, then 0.01 mm and the fitting tolerance.
  ASSERT_EQ(g_calls.size(), 3u);
  // The caller passed 0.02 and 0.03. The second attempt snaps at 0.01 whatever the caller's 0.02
  // was, and the forced attempt goes back to 0.02.
  EXPECT_EQ(g_calls[0].tol, 0.02);
  EXPECT_EQ(g_calls[1].tol, 0.01);
  EXPECT_EQ(g_calls[1].fit_tol, 0.03);
  EXPECT_EQ(g_calls[2].tol, 0.02);
}

// A use that fails does not end the run: curve 4 is still tried after curve 3 has used up its
// three attempts, yet the result is -1. The call "first:2" without a star shows that the forcing
// raised for curve 1 was lowered before the next use.
TEST_F(FaceDriver, EveryUseIsTriedAndForcingStaysWithItsOwnAttempt) {
  g_answer = {{1, answer::forced}, {2, answer::first}, {3, answer::never}, {4, answer::fix_ends}};
  brep_options.make_face_force = 1;
  const int face = face_of_curves({1, 2, 3, 4});
  testlog::captured_log log;
  EXPECT_EQ(generate_face_edge_data_with(&sb.b, face, m, 0.01, 0.01, 1, 1), -1);
  EXPECT_EQ(calls_text(), "first:1 fix_ends:1 first*:1 first:2 first:3 fix_ends:3 first*:3 first:4 fix_ends:4 ");
  gco::face* f = face_rec(sb, face);
  EXPECT_NE(f->edgecurve[0], nullptr);
  EXPECT_NE(f->edgecurve[1], nullptr);
  EXPECT_EQ(f->edgecurve[2], nullptr);  // built curves stay on a failed face
  EXPECT_NE(f->edgecurve[3], nullptr);
  EXPECT_EQ(sb.b.slots[face].id, -9999);
}

// Failure has two outcomes here. A use left without a curve marks the face, and the report
// argument decides whether a message is written; a use that still has an earlier curve gives -1
// and nothing more.
TEST_F(FaceDriver, FailureMarksAndMessagesFollowTheReportFlagAndOldCurves) {
  g_answer[5] = answer::never;
  brep_options.make_face_force = 0;
  {
    SCOPED_TRACE("report 0: marked, silent");
    const int face = face_of_curves({5});
    testlog::captured_log log;
    EXPECT_EQ(generate_face_edge_data_with(&sb.b, face, m, 0.01, 0.01, 0, 1), -1);
    EXPECT_EQ(sb.b.slots[face].id, -9999);
    EXPECT_EQ(log.text().find("Error in generation"), std::string::npos);
  }
  {
    SCOPED_TRACE("an older curve is kept: -1 without mark or message");
    const int face = face_of_curves({5});
    gco::pcurve* old = uv_line(0, 0, 1, 1);
    face_rec(sb, face)->edgecurve[0] = old;
    // Compared afterwards instead of testing for -9999 alone, so any change of the slot's id would
    // show.
    const int id_before = sb.b.slots[face].id;
    testlog::captured_log log;
    EXPECT_EQ(generate_face_edge_data_with(&sb.b, face, m, 0.01, 0.01, 1, 1), -1);
    // Compares pointers: the very same curve object must still be in place, not an equal copy.
    EXPECT_EQ(face_rec(sb, face)->edgecurve[0], old);
    EXPECT_EQ(sb.b.slots[face].id, id_before);
    EXPECT_EQ(log.text().find("Error in generation"), std::string::npos);
  }
  {
    SCOPED_TRACE("a new curve replaces the old one");
    g_answer[6] = answer::first;
    const int face = face_of_curves({6});
    face_rec(sb, face)->edgecurve[0] = uv_line(0, 0, 1, 1);
    EXPECT_EQ(generate_face_edge_data_with(&sb.b, face, m, 0.01, 0.01, 1, 1), 0);
    // The old line starts at u = 0 and the new curve at 0.1 * 6 = 0.6, so this value tells the two
    // apart.
    EXPECT_NEAR(face_rec(sb, face)->edgecurve[0]->points[0], 0.6, 1e-12);
  }
}

// A plane has no side that collapses to a point, so neither a vertex loop nor a pole use can be
// given a uv line on it. Each kind of use has its own message.
TEST_F(FaceDriver, VertexLoopAndPoleUseFailuresAreReported) {
  const int v = add_vertex(sb, 0, 0, 0);
  // Curve 8 succeeds at once, so in the second case the failure can come from the pole use alone.
  g_answer[8] = answer::first;
  struct fail_case {
    const char* what;
    std::vector<use_spec> loop;
    const char* message;
  };
  const std::vector<fail_case> cases = {
      {"vertex loop on a plane", {{-v, nullptr}}, "vertex loop data"},
      {"pole use on a plane", {{add_edge(sb, 8, 0, 0), nullptr}, {0, nullptr}}, "degenerate edge data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int face = add_face(sb, plane, {c.loop});
    testlog::captured_log log;
    EXPECT_EQ(generate_face_edge_data_with(&sb.b, face, m, 0.01, 0.01, 1, 1), -1);
    EXPECT_EQ(sb.b.slots[face].id, -9999);
    const std::string msg = "Error in generation of face " + std::to_string(face) + " " + c.message;
    EXPECT_NE(log.text().find(msg), std::string::npos) << log.text();
  }
}

// No loops means nothing to build, and that counts as success: result 0 and no method called.
TEST_F(FaceDriver, FaceWithoutLoopsIsLeftAsItIs) {
  gco::face* f = create_face(0);
  f->surfid = plane;
  const int face = sb.add(GCO_FACE, f);
  EXPECT_EQ(generate_face_edge_data_with(&sb.b, face, m, 0.01, 0.01, 1, 1), 0);
  EXPECT_EQ(f->ndom, 0);
  EXPECT_TRUE(g_calls.empty());
}

// The snapping tolerance is 0.01 divided by the unit factor, so 25.4 gives about 0.000394. A
// factor of 1000, zero or a negative one falls back to plain 0.01, while 999 is still divided by.
TEST_F(FaceDriver, UnitToleranceFollowsTheUnitFactorWhileItIsSensible) {
  // This answer makes the driver reach the second attempt, the one whose logged tolerance carries
  // the unit factor.
  g_answer[9] = answer::fix_ends;
  const std::vector<std::pair<double, double>> cases = {
      {1.0, 0.01}, {25.4, 0.01 / 25.4}, {999.0, 0.01 / 999.0}, {1000.0, 0.01}, {0.0, 0.01}, {-3.0, 0.01}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    g_calls.clear();
    run_options.units_factor = c.first;
    const int face = face_of_curves({9});
    ASSERT_EQ(generate_face_edge_data_with(&sb.b, face, m, 0.01, 0.01, 1, 1), 0);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_DOUBLE_EQ(g_calls[1].tol, c.second);
  }
}

// Dropping a curve is a warning and not a failure: the driver still returns 0, but the use ends up
// without a curve.
TEST_F(FaceDriver, ZerbnBoxCheckDropsCurvesBeyondOnePercent) {
  // The check measures against the box check_surface_closed gives the plane.
  double sbox[4];
  int uc = 0, vc = 0;
  ASSERT_EQ(check_surface_closed(&sb.b, plane, &uc, &vc, sbox), 0);
  // The limit lies 1 % of the box's width beyond its upper end; a width of 10 ending at 10 would
  // give 10.1. The first case sits on this value and the second one double above it, so the limit
  // computed here must match the driver's to the last bit.
  const double edge = sbox[2] + 0.01 * (sbox[2] - sbox[0]);
  struct box_case {
    const char* what;
    double umax;
    int check;
    bool kept;
  };
  const std::vector<box_case> cases = {{"exactly 1 %", edge, 1, true},
                                       {"just beyond", std::nextafter(edge, HUGE_VAL), 1, false},
                                       {"option off", 2 * edge, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    brep_options.zerbn_check = c.check;
    // A stand-in whose one curve spans 0..umax by 0..0.5.
    static double s_umax;
    // The lambda below captures nothing; it can read this value because a static local needs no
    // capture.
    s_umax = c.umax;
    m.first = [](gco_block*, int, int, int, double, double*, gco::pcurve** out) {
      *out = uv_line(0, 0, s_umax, 0.5);
      return 0;
    };
    const int face = face_of_curves({11});
    gco::face* f = face_rec(sb, face);
    testlog::captured_log log;
    EXPECT_EQ(generate_face_edge_data_with(&sb.b, face, m, 0.01, 0.01, 1, 1), 0);
    EXPECT_EQ(f->edgecurve[0] != nullptr, c.kept);
    const std::string msg = "WARNING: Special zerbn check failure for Face gco " + std::to_string(face);
    EXPECT_EQ(log.text().find(msg) != std::string::npos, !c.kept) << log.text();
  }
}

TEST_F(FaceDriver, UnsupportedCurveFailsEveryMethodAndMarksTheFace) {
  // A point is no edge curve: the real methods of both drivers refuse it.
  const int pt = sb.add(GCO_POINT, create_point(0));
  // Leaves the forced attempt open as well, so the refusal is not merely due to forcing being
  // switched off.
  brep_options.make_face_force = 1;
  for (int unit : {0, 1}) {
    SCOPED_TRACE(unit);
    const int face = add_face(sb, plane, {{{add_edge(sb, pt, 0, 0), nullptr}}});
    testlog::captured_log log;
    // The unit driver takes neither a tolerance nor a report flag, yet it must mark and report the
    // failure just as the other one does when asked to report.
    const int rc = unit ? generate_face_edge_data_unit(&sb.b, face) : generate_face_edge_data(&sb.b, face, 0.01, 1);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(sb.b.slots[face].id, -9999);
    EXPECT_EQ(edge_fit_forcing, 0);
    const std::string msg = "Error in generation of face " + std::to_string(face) + " edge data";
    EXPECT_NE(log.text().find(msg), std::string::npos) << log.text();
  }
}

// ---- Turning a face over with its surface ----------------------------------------------

// Face normal in space at every sample of every uv curve: dirn times the surface normal.
std::vector<double> face_normals(gco_block* b, int surf, const gco::face* f) {
  // Collects five unit normals per use, in use order. The face must have a uv curve on each use,
  // and the surface normal must not vanish at the samples, since the result is divided by its
  // length; a pole use would break that.
  std::vector<double> out;
  for (int i = 0; i < face_edge_use_count(f); ++i) {
    std::vector<double> t(5), p(15), uv(10), s(45);
    // The parameters 0.1, 0.3, 0.5, 0.7 and 0.9 stay off the corners and are symmetric about 0.5,
    // so sample k of a curve run backwards is sample 4 - k of the original.
    for (int k = 0; k < 5; ++k) t[k] = 0.1 + 0.2 * k;
    EXPECT_EQ(eval_pcurve_points(f->edgecurve[i], 5, t.data(), 1, p.data()), 0);
    for (int k = 0; k < 5; ++k) uv[2 * k] = p[3 * k], uv[2 * k + 1] = p[3 * k + 1];
    EXPECT_EQ(eval_surface_points_derivs(b, surf, 5, uv.data(), s.data()), 0);
    for (int k = 0; k < 5; ++k) {
      // Nine numbers per point: the position, then the u derivative in d[3..5] and the v
      // derivative in d[6..8]. The normal is their cross product, u first; swapping them would
      // turn its sign.
      const double* d = &s[9 * k];
      double n[3] = {d[4] * d[8] - d[5] * d[7], d[5] * d[6] - d[3] * d[8], d[3] * d[7] - d[4] * d[6]};
      const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      for (double x : n) out.push_back(f->dirn * x / l);
    }
  }
  return out;
}

// Reversing the surface turns its normal round, and the face's dirn flips with it, so their
// product stays the same in space. The uses are reversed in order and direction, so the boundary
// covers the same points in the opposite sequence.
TEST(ReverseFaceAndSurface, FaceKeepsItsBoundaryAndItsSenseInSpace) {
  surftest::surface_block sb;
  // The fixed seed gives the same random surfaces on each run.
  std::mt19937 rng(5);
  const double c[3] = {0, 0, 0};
  struct rev_case {
    const char* what;
    int surf;
    double u0, u1, v0, v1;  // a quadrilateral in the surface's box
  };
  gco::psurface* ps = oracle::random_nurbs_psurface(rng, 3, 3, 6, 5, true, false);
  double pbox[4];
  psurface_param_box(ps, pbox);
  const int psurf = surftest::add_psurface(sb, ps);
  const int tcyl = surftest::add_tcylinder(
      sb, 0.0, 2.0, kO, kZ, surftest::gen(GCO_PCURVE, oracle::random_nurbs_pcurve(rng, 3, 6, 0.5, 2.0, false, false)));
  const int srev = surftest::add_srevolution(sb, 0.3, 2.0, kO, kZ,
                                             surftest::gen(GCO_CONIC, surftest::arc(c, 3.0, kX, kZ, -0.8, 1.1)));
  const int plane = surftest::add_plane(sb, c, kX, kY);
  // Value at fraction f of a parameter box stored as umin, vmin, umax, vmax; dir 0 picks u and 1
  // picks v. For u from 1 to 3, the fraction 0.2 gives 1.4.
  auto in = [](const double* b, double f, int dir) { return b[dir] + f * (b[dir + 2] - b[dir]); };
  const std::vector<rev_case> cases = {
      {"psurface", psurf, in(pbox, 0.2, 0), in(pbox, 0.7, 0), in(pbox, 0.3, 1), in(pbox, 0.8, 1)},
      {"tcylinder", tcyl, 0.7, 1.6, 0.4, 1.5},
      {"srevolution", srev, -0.5, 0.9, 0.5, 1.7},
      {"plane", plane, -1.0, 2.0, 0.5, 3.0},
  };
  for (const auto& rc : cases) {
    SCOPED_TRACE(rc.what);
    // Curves kept relative to origins away from zero, as the fitting leaves them.
    const double ou = 0.5 * (rc.u0 + rc.u1), ov = 0.5 * (rc.v0 + rc.v1);
    // The edge ids 5 to 8 are bare labels that show how the uses are reordered.
    const int face = add_face(sb, rc.surf,
                              {{{5, uv_line(rc.u0, rc.v0, rc.u1, rc.v0, ou, ov)},
                                {6, uv_line(rc.u1, rc.v0, rc.u1, rc.v1, ou, ov)},
                                {7, uv_line(rc.u1, rc.v1, rc.u0, rc.v1, ou, ov)},
                                {8, uv_line(rc.u0, rc.v1, rc.u0, rc.v0, ou, ov)}}});
    gco::face* f = face_rec(sb, face);
    std::vector<std::vector<double>> before;
    // Taken before the reversal because it changes the surface under the same id and the uv curves
    // with it; the old images could not be recovered later.
    for (int i = 0; i < 4; ++i) before.push_back(image(&sb.b, rc.surf, f->edgecurve[i]));
    const std::vector<double> n_before = face_normals(&sb.b, rc.surf, f);
    ASSERT_EQ(reverse_face_and_surface(&sb.b, face), 0);
    EXPECT_EQ(f->dirn, -1);
    const int want_edges[4] = {8, 7, 6, 5};
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(f->edgeptr[i], want_edges[i]);
      EXPECT_EQ(f->direction[i], -1);
      // Use i now runs along old use 3 - i backwards.
      const std::vector<double> now = image(&sb.b, rc.surf, f->edgecurve[i]);
      const std::vector<double>& old = before[3 - i];
      const int n = (int)now.size() / 3;
      for (int k = 0; k < n; ++k)
        for (int x = 0; x < 3; ++x) EXPECT_NEAR(now[3 * k + x], old[3 * (n - 1 - k) + x], 1e-8);
    }
    // The face's normal in space is the one it had (samples in reversed order).
    const std::vector<double> n_after = face_normals(&sb.b, rc.surf, f);
    // An ASSERT, because the loops below index both arrays and would read past the end if the
    // sizes differed.
    ASSERT_EQ(n_after.size(), n_before.size());
    // Both the use order and the sample order are mirrored: sample 0 of new use 0 is compared with
    // sample 4 of old use 3, that is entry 0 with entry 3 * 5 + 4 = 19.
    const int per_use = 5;
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < per_use; ++k)
        for (int x = 0; x < 3; ++x)
          EXPECT_NEAR(n_after[3 * (i * per_use + k) + x],
                      n_before[3 * ((3 - i) * per_use + (per_use - 1 - k)) + x], 1e-6);
  }
}

TEST(ReverseFaceAndSurface, PoleUseLinesFollowThePoleToItsNewSide) {
  surftest::surface_block sb;
  // Bilinear patch collapsed at u = 0 to the origin.
  const std::vector<double> net = {0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0.3, 1};
  // Two of the four control points coincide at the origin, both at the lower end of u, which is
  // 0.25 for this patch. The nonzero start shows errors that a range beginning at 0 would hide.
  const int surf = surftest::add_psurface(
      sb, oracle::make_psurface('n', 1, 1, 2, 2, net, {0.25, 1.25}, {0, 1}, nullptr, 0));
  const int face = add_face(sb, surf,
                            {{{5, uv_line(0.25, 0, 1.25, 0)}, {6, uv_line(1.25, 0, 1.25, 1)},
                              {7, uv_line(1.25, 1, 0.25, 1)}, {0, uv_line(0.25, 1, 0.25, 0, 0.25, 0.5)}}});
  ASSERT_EQ(reverse_face_and_surface(&sb.b, face), 0);
  gco::face* f = face_rec(sb, face);
  // The pole use was last in the loop, so reversing the order brings it to the front.
  EXPECT_EQ(f->edgeptr[0], 0);
  int cu = 0, cv = 0;
  double box[4];
  get_surface_range(&sb.b, surf, &cu, &cv, box);
  EXPECT_EQ(cu, 2);
  const std::vector<double> pole = image(&sb.b, surf, f->edgecurve[0]);
  for (double x : pole) EXPECT_NEAR(x, 0.0, 1e-12);
  const gco::pcurve* pc = f->edgecurve[0];
  // The pole side lay at the lower end of u before and lies at the upper end now. Stored points
  // are relative to the origin, so it has to be added before comparing.
  EXPECT_NEAR(pc->points[0] + pc->origin[0], box[2], 1e-12);
  // Joined to its neighbours: it now runs from v = 0 to v = 1 and the next use starts there.
  EXPECT_NEAR(pc->points[1] + pc->origin[1], 0.0, 1e-12);
  // Control points take four numbers each, so points[5] is the v of the second one. The line ran
  // from v = 1 to 0 and, traversed backwards, runs from 0 to 1.
  EXPECT_NEAR(pc->points[5] + pc->origin[1], 1.0, 1e-12);
}

TEST(ReverseFaceAndSurface, RefusesSurfacesWithoutAReversal) {
  surftest::surface_block sb;
  const int cyl = surftest::add_cylinder(sb, 2.0, kO, kX, kZ);
  gco::pcurve* pc = uv_line(0, 0, 1, 1);
  const int face = add_face(sb, cyl, {{{5, pc}}});
  testlog::captured_log log;
  EXPECT_EQ(reverse_face_and_surface(&sb.b, face), -1);
  gco::face* f = face_rec(sb, face);
  // A refusal leaves dirn, the use direction and the uv curve as they were, so the face still
  // matches its unreversed surface.
  EXPECT_EQ(f->dirn, 1);
  EXPECT_EQ(f->direction[0], 1);
  EXPECT_EQ(pc->points[0], 0.0);
  EXPECT_NE(log.text().find("cannot be reversed"), std::string::npos);
  EXPECT_EQ(reverse_face_and_surface(&sb.b, cyl), -1);  // not a face
}

// ---- Boxes, neighbours, range widening -------------------------------------------------

TEST(FaceUvBox, ControlPointsBoundTheFaceAndCurvePointsARationalLoop) {
  // An arc of the unit circle from -60 to 60 degrees: its middle control point (2, 0) lies
  // outside the arc, which reaches u = 1 only.
  const double h = std::sqrt(3.0) / 2;
  // The middle point is given unweighted as (2, 0) with weight cos 60 = 0.5. At the middle of the
  // arc u is (0.25 * 0.5 + 0.5 * 0.5 * 2 + 0.25 * 0.5) / 0.75 = 1, the unit circle's own extreme.
  const std::vector<double> xyzw = {0.5, -h, 0, 1, 2, 0, 0, 0.5, 0.5, h, 0, 1};
  gco::pcurve* arc = oracle::make_nurbs_pcurve(2, xyzw, {0, 0, 1, 1}, nullptr, 1);
  arc->origin[0] = 0.25;  // the box includes the origin
  // Surface 0 will do because the box functions take the face alone and work on its uv curves.
  gco::face* f = create_face(2100, 0, 0, 2, 3, 1);
  f->nedges[0] = 2;
  f->nedges[1] = 1;
  f->edgecurve[0] = arc;
  f->edgecurve[1] = uv_line(0.75, h, 0.75, -h);
  f->edgecurve[2] = uv_line(5, 5, 6, 7);
  double box[4] = {9, 9, 9, 9};
  ASSERT_EQ(get_face_uv_box(f, box), 0);
  // The arc's lowest u is 0.5 + 0.25 = 0.75, the same as the straight line that closes the loop.
  // The upper values 6 and 7 come from the second loop.
  EXPECT_DOUBLE_EQ(box[0], 0.75);
  EXPECT_DOUBLE_EQ(box[2], 6.0);
  EXPECT_DOUBLE_EQ(box[3], 7.0);
  ASSERT_EQ(get_face_loop_uv_box(f, 0, box), 0);
  EXPECT_NEAR(box[0], 0.75, 1e-12);
  EXPECT_NEAR(box[2], 1.25, 1e-9);  // the arc's own extreme, not its control point's 2.25
  EXPECT_NEAR(box[1], -h, 1e-12);
  EXPECT_NEAR(box[3], h, 1e-12);
  // Shared by the failing calls below; the last check of the test shows that they leave the
  // caller's box alone.
  double untouched[4] = {9, 9, 9, 9};
  EXPECT_EQ(get_face_loop_uv_box(f, 2, untouched), -1);  // no such loop
  EXPECT_EQ(get_face_loop_uv_box(f, 1, box), 0);
  free_pcurve(&f->edgecurve[2]);
  EXPECT_EQ(get_face_loop_uv_box(f, 1, untouched), -1);  // a loop without curves
  free_pcurve(&f->edgecurve[1]);
  free_pcurve(&f->edgecurve[0]);
  EXPECT_EQ(get_face_uv_box(f, untouched), -1);
  EXPECT_EQ(untouched[0], 9.0);
  // The face was not added to a block, so the test has to free it.
  free_face(&f);
}

TEST(FindAdjacentLoopEdge, NeighboursAtEachEndPassingOverPoleUses) {
  surftest::surface_block sb;
  const int plane = surftest::add_plane(sb, kO, kX, kY);
  int v[6];
  for (int i = 0; i < 6; ++i) v[i] = add_vertex(sb, i, 0, 0);
  // The curve id is 0 throughout, as the search goes by uses and vertices. e6 is not put into the
  // face, to test an edge the face does not use.
  const int e1 = add_edge(sb, 0, v[1], v[2]), e2 = add_edge(sb, 0, v[2], v[3]);
  const int e3 = add_edge(sb, 0, v[3], v[4]), e4 = add_edge(sb, 0, v[1], v[4]);
  const int e5 = add_edge(sb, 0, v[5], v[5]), e6 = add_edge(sb, 0, v[0], v[5]);
  // e1, e2, pole use, e3 forward, e4 backwards (v4 -> v1); a second loop of e5 alone.
  const int face = add_face(sb, plane, {{{e1, nullptr}, {e2, nullptr}, {0, nullptr}, {e3, nullptr}, {e4, nullptr, -1}},
                                        {{e5, nullptr}}});
  struct adj_case {
    int edge, vertex, want, rc;
  };
  // Asking for e1 at v1 wraps round to the last use, e4, which runs backwards and so ends at v1.
  // From e2 at v3 the search steps over the pole use to e3, and a closed edge alone in its loop is
  // its own neighbour.
  const std::vector<adj_case> cases = {
      {e1, v[2], e2, 0}, {e1, v[1], e4, 0}, {e2, v[3], e3, 0}, {e3, v[3], e2, 0},
      {e4, v[1], e1, 0}, {e4, v[4], e3, 0}, {e5, v[5], e5, 0}, {e6, v[0], -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edge * 100 + c.vertex);
    int out = 77;
    EXPECT_EQ(find_adjacent_loop_edge(&sb.b, face, c.edge, c.vertex, &out), c.rc);
    EXPECT_EQ(out, c.want);
  }
  int out = 77;
  // Both kinds of failure return -1 but treat the output differently: an edge outside the face
  // sets it to -1, as with e6 above, while a vertex that is not an end of the edge leaves it at
  // 77.
  EXPECT_EQ(find_adjacent_loop_edge(&sb.b, face, e1, v[3], &out), -1);  // not an end of e1
  EXPECT_EQ(out, 77);
}

// The face spans 0.2 to 2.1 in v while the sweep covers 0.3 to 2.0, so both sweep angles must move
// outwards.
TEST(FitFaceSurfaceRange, WidensAnOpenSweepToItsFace) {
  surftest::surface_block sb;
  const double c[3] = {0, 0, 0};
  const int srev = surftest::add_srevolution(sb, 0.3, 2.0, kO, kZ,
                                             surftest::gen(GCO_CONIC, surftest::arc(c, 3.0, kX, kZ, -0.8, 1.1)));
  const int face = add_face(sb, srev, {{{5, uv_line(-0.5, 0.2, 0.9, 0.2)}, {6, uv_line(0.9, 0.2, 0.9, 2.1)},
                                        {7, uv_line(0.9, 2.1, -0.5, 1.0)}}});
  ASSERT_EQ(fit_face_surface_range(&sb.b, face), 0);
  auto* s = static_cast<gco::srevolution*>(sb.record(srev));
  // The margin is a fraction of the face's own v extent: 2.1 - 0.2 = 1.9 gives 9.5e-5, so the
  // sweep becomes 0.199905 to 2.100095.
  const double margin = 5e-5 * 1.9;
  EXPECT_NEAR(s->start_angle, 0.2 - margin, 1e-12);
  EXPECT_NEAR(s->end_angle, 2.1 + margin, 1e-12);
  double box[4];
  get_surface_param_box(&sb.b, srev, box);
  EXPECT_NEAR(box[0], -0.8, 1e-12);  // the face lies inside the generator's range
  EXPECT_NEAR(box[2], 1.1, 1e-12);
  // Without uv curves there is no extent to fit to, so this is a failure, unlike the driver, which
  // returns 0 for a face without loops.
  gco::face* empty = create_face(0);
  empty->surfid = srev;
  EXPECT_EQ(fit_face_surface_range(&sb.b, sb.add(GCO_FACE, empty)), -1);  // no uv curves
}

}  // namespace

// ---- The drivers and the uv regeneration with the real edge methods --------------------

namespace real {

// Projects p onto the line and clamps the parameter to 0..1, so a point beyond an end is measured
// to that end. For a segment from (0, 0, 0) to (2, 0, 0) and p = (3, 1, 0), t = 1.5 becomes 1 and
// the distance is the square root of 2. The ends must differ, because t is divided by the squared
// length.
double to_segment(const double* p, const double* a, const double* b) {
  double ab[3], ap[3];
  for (int i = 0; i < 3; ++i) ab[i] = b[i] - a[i], ap[i] = p[i] - a[i];
  const double l2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
  double t = (ap[0] * ab[0] + ap[1] * ab[1] + ap[2] * ab[2]) / l2;
  t = std::fmax(0.0, std::fmin(1.0, t));
  double d = 0;
  for (int i = 0; i < 3; ++i) d += (ap[i] - t * ab[i]) * (ap[i] - t * ab[i]);
  return std::sqrt(d);
}

// A 2 x 1 square on the plane z = 0, its edges straight strings run counter-clockwise.
struct square_face {
  // Owns the block that the plane, edges and face live in, so their ids are valid as long as this
  // object exists.
  surftest::surface_block sb;
  int plane = 0, face = 0;
  double corner[4][3] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
  square_face() {
    plane = surftest::add_plane(sb, kO, kX, kY);
    std::vector<use_spec> loop;
    for (int i = 0; i < 4; ++i) {
      const int c = sb.add(GCO_STRING, surftest::line(corner[i], corner[(i + 1) % 4]));
      loop.push_back({add_edge(sb, c, 0, 0), nullptr});
    }
    face = add_face(sb, plane, {loop});
  }
  // Largest distance of the uv curves' images from their edges.
  double deviation() {
    gco::face* f = face_rec(sb, face);
    double worst = 0;
    for (int i = 0; i < 4; ++i) {
      // A missing curve returns a huge distance, so the callers' limit fails cleanly instead of a
      // null curve being evaluated.
      if (!f->edgecurve[i]) return 1e9;
      const std::vector<double> img = image(&sb.b, plane, f->edgecurve[i]);
      for (size_t k = 0; k < img.size(); k += 3)
        worst = std::fmax(worst, to_segment(&img[k], corner[i], corner[(i + 1) % 4]));
    }
    return worst;
  }
};

}  // namespace real

TEST(FaceEdgeDataReal, BothDriversMapAPlaneSquareOntoItsEdges) {
  reset_options();
  for (int unit : {0, 1}) {
    SCOPED_TRACE(unit);
    // A new square for each driver, so the second one cannot pass on curves left by the first.
    real::square_face sq;
    const int rc = unit ? generate_face_edge_data_unit(&sq.sb.b, sq.face)
                        : generate_face_edge_data(&sq.sb.b, sq.face, 1e-4, 1);
    ASSERT_EQ(rc, 0);
    // Much tighter than the tolerance of 1e-4 passed above: a straight edge on a plane maps to a
    // straight uv line without any fitting error.
    EXPECT_LT(sq.deviation(), 1e-9);
    EXPECT_EQ(edge_fit_forcing, 0);
  }
}

TEST(FaceEdgeDataReal, ConeFaceGetsItsCircleAndItsApexVertexLoop) {
  reset_options();
  surftest::surface_block sb;
  // Radius 1 at z = 0 and a half angle of 45 degrees bring the radius to zero at z = -1, where the
  // apex vertex is placed.
  const int cone = surftest::add_cone(sb, 1.0, kPi / 4, kO, kX, kZ);
  const int circle = sb.add(GCO_CONIC, surftest::arc(kO, 1.0, kX, kY, 0.0, 2 * kPi));
  const int v = add_vertex(sb, 0, 0, -1);  // the apex
  const int face = add_face(sb, cone, {{{add_edge(sb, circle, 0, 0), nullptr}}, {{-v, nullptr}}});
  ASSERT_EQ(generate_face_edge_data(&sb.b, face, 1e-5, 1), 0);
  gco::face* f = face_rec(sb, face);
  ASSERT_TRUE(f->edgecurve[0] && f->edgecurve[1]);
  // Use 0 is the circle, checked by its distance of 1 from the axis and its height 0. Use 1 is the
  // vertex loop, whose samples must all land on (0, 0, -1).
  for (size_t k = 0, n = 0; n < 2; ++n) {
    const std::vector<double> img = image(&sb.b, cone, f->edgecurve[n], 17);
    for (k = 0; k < img.size(); k += 3) {
      if (n == 0) {
        EXPECT_NEAR(std::hypot(img[k], img[k + 1]), 1.0, 1e-5);
        EXPECT_NEAR(img[k + 2], 0.0, 1e-5);
      } else {
        EXPECT_NEAR(std::fabs(img[k]) + std::fabs(img[k + 1]) + std::fabs(img[k + 2] + 1), 0.0, 1e-9);
      }
    }
  }
}

TEST(RegenFaceUvData, RebuildsByProjectionAndTurnsTheMarkIntoARebuildMark) {
  reset_options();
  real::square_face sq;
  // Starts from a face that carries the failure mark, since success is expected to turn -9999 into
  // -9998.
  sq.sb.b.slots[sq.face].id = -9999;
  ASSERT_EQ(regen_face_uv_data(&sq.sb.b, sq.face), 0);
  EXPECT_EQ(sq.sb.b.slots[sq.face].id, -9998);
  EXPECT_LT(sq.deviation(), 1e-9);
  // A use whose edge curve cannot be projected keeps its curve: -1, silent, unmarked.
  gco::face* f = face_rec(sq.sb, sq.face);
  auto* e = static_cast<gco::edge*>(sq.sb.record(f->edgeptr[1]));
  const gco::pcurve* kept = f->edgecurve[1];
  // Points one edge at a record that is no curve, so that its use fails while it still holds the
  // uv curve of the successful run.
  e->curvid = sq.sb.add(GCO_POINT, create_point(0));
  testlog::captured_log log;
  EXPECT_EQ(regen_face_uv_data(&sq.sb.b, sq.face), -1);
  EXPECT_EQ(f->edgecurve[1], kept);
  EXPECT_EQ(sq.sb.b.slots[sq.face].id, -9998);
  EXPECT_EQ(log.text().find("Error in generation"), std::string::npos);
  // Without a curve to keep it is marked and reported.
  free_pcurve(&f->edgecurve[1]);
  EXPECT_EQ(regen_face_uv_data(&sq.sb.b, sq.face), -1);
  EXPECT_EQ(sq.sb.b.slots[sq.face].id, -9999);
  const std::string msg = "Error in generation of face " + std::to_string(sq.face) + " edge data";
  EXPECT_NE(log.text().find(msg), std::string::npos);
}

// The area is measured on a face that starts without uv curves, and afterwards neither curves nor
// a failure mark may remain on it.
TEST(FaceUvLoopAreaReal, AFaceWithoutCurvesIsMeasuredAndLeftWithout) {
  reset_options();
  real::square_face sq;
  double a = 0;
  ASSERT_EQ(face_uv_loop_area(&sq.sb.b, sq.face, &a), 0);
  // The result is signed and doubled: the square has area 2 * 1 = 2, and the counter-clockwise run
  // makes it -4.
  EXPECT_NEAR(a, -4.0, 1e-9);  // counter-clockwise, twice the area 2
  gco::face* f = face_rec(sq.sb, sq.face);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f->edgecurve[i], nullptr);
  // A loop out and back along one edge has no area: the second look with the alternate
  // methods runs and leaves nothing behind either.
  const double a0[3] = {0, 0, 0}, a1[3] = {1, 0, 0};
  const int c = sq.sb.add(GCO_STRING, surftest::line(a0, a1));
  const int e = add_edge(sq.sb, c, 0, 0);
  const int sliver = add_face(sq.sb, sq.plane, {{{e, nullptr, 1}, {e, nullptr, -1}}});
  const int id_before = sq.sb.b.slots[sliver].id;
  // A value the call has to overwrite; starting from 0 would hide a call that wrote nothing.
  a = 7;
  ASSERT_EQ(face_uv_loop_area(&sq.sb.b, sliver, &a), 0);
  EXPECT_NEAR(a, 0.0, 1e-9);
  EXPECT_EQ(face_rec(sq.sb, sliver)->edgecurve[0], nullptr);
  EXPECT_EQ(face_rec(sq.sb, sliver)->edgecurve[1], nullptr);
  EXPECT_EQ(sq.sb.b.slots[sliver].id, id_before);
}

// A meridian arc through the north pole of a sphere, at 1e-3: the main methods do not fit
// it today (whatever they do, the result, the mark, the message and the curve agree); the
// alternate methods give it a curve.
TEST(FaceEdgeDataReal, ThroughThePoleTheAlternateMethodsGiveACurve) {
  reset_options();
  edge_fit_forcing = 0;
  surftest::surface_block sb;
  const int sphere = surftest::add_sphere(sb, 5.0, kO, kX, kZ);
  // The arc spans one radian on either side of the pole at (0, 0, 5), so its uv image has to cross
  // the point where the sphere's longitude is undefined.
  gco::conic* cn = surftest::arc(kO, 5.0, kX, kZ, kPi / 2 - 1.0, kPi / 2 + 1.0);
  gco::pcurve* pc = nullptr;
  // The edge refers to the arc as a NURBS curve record, so the conic is converted first and then
  // freed; the block takes the converted curve.
  ASSERT_EQ(conic_to_nurbs_pcurve(cn, &pc), 0);
  free_conic(&cn);
  const int curve = sb.add(GCO_PCURVE, pc);
  struct pole_case {
    const char* what;
    int unit, force;
  };
  // The force option is 0 in both cases, so the alternate methods have to succeed without its
  // help, and the option must read the same afterwards.
  const std::vector<pole_case> cases = {{"main methods", 0, 0}, {"alternate methods", 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    brep_options.make_face_force = c.force;
    const int face = add_face(sb, sphere, {{{add_edge(sb, curve, 0, 0), nullptr}}});
    testlog::captured_log log;
    const int rc = c.unit ? generate_face_edge_data_unit(&sb.b, face) : generate_face_edge_data(&sb.b, face, 1e-3, 1);
    // Success is demanded of the alternate methods alone. The main ones may go either way, and the
    // checks below test that the result, mark, message and curve agree.
    if (c.unit) {
      EXPECT_EQ(rc, 0) << log.text();
    }
    EXPECT_EQ(edge_fit_forcing, 0);
    EXPECT_EQ(brep_options.make_face_force, c.force);
    gco::face* f = face_rec(sb, face);
    const std::string msg = "Error in generation of face " + std::to_string(face) + " edge data";
    if (rc != 0) {
      EXPECT_EQ(sb.b.slots[face].id, -9999);
      EXPECT_EQ(f->edgecurve[0], nullptr);
      EXPECT_NE(log.text().find(msg), std::string::npos);
      continue;
    }
    ASSERT_NE(f->edgecurve[0], nullptr);
    EXPECT_NE(sb.b.slots[face].id, -9999);
    EXPECT_EQ(log.text().find(msg), std::string::npos);
    // The alternate forces its fit, which is held only at its ends.
    const std::vector<double> img = image(&sb.b, sphere, f->edgecurve[0]);
    const double a0 = kPi / 2 - 1.0, a1 = kPi / 2 + 1.0;
    // The ends computed directly from the arc's angles: about (4.21, 0, 2.70) and (-4.21, 0,
    // 2.70), on opposite sides of the pole.
    const double s[3] = {5 * std::cos(a0), 0, 5 * std::sin(a0)}, e[3] = {5 * std::cos(a1), 0, 5 * std::sin(a1)};
    // The image holds nine points of three numbers, 27 in all, so the last point starts at index
    // 24.
    const size_t last = img.size() - 3;
    for (int x = 0; x < 3; ++x) {
      EXPECT_NEAR(img[x], s[x], 1e-3);
      EXPECT_NEAR(img[last + x], e[x], 1e-3);
    }
  }
}
