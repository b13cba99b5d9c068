// NURBS curves and surfaces converted on the way out: Bezier chains and patches under the
// `asd` option, and strings of chords for drawing and view curves. Each conversion is read
// back through the part reader and sampled against the curve or surface it came from.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include <unistd.h>

#include "brep/shapes/sweep_numerics.h"
#include "dbio/src/rezur/read/rezur_curves.h"
#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/entities/curves_4x.h"
#include "dbio/src/rezur/write/part_file.h"
#include "dbio/src/rezur/write/writer_main.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/file_encoding.h"
#include "gco/file_writer.h"
#include "gco/records/drawing.h"
#include "gco/records/string.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/surfaces/psurface_eval.h"
#include "support/entity_block.h"
#include "support/layout_check.h"
#include "testsupport/param_names.h"
#include "testsupport/rezur/committed_bytes.h"
#include "testsupport/test_support.h"

namespace {

using namespace rezur_write;
using write_fixture::entity_block;

class CurveConversion : public rezur_test::rezur_read_test {
 protected:
  void SetUp() override {
    rezur_read_test::SetUp();
    c4x_precision = prec();
    c4x_write_options = c4x_write_options_rec();
    c4x_write_options.c4x_precision = prec();
    force_continuity = 0;
    clock_.tm_year = 126;
    c4x_set_clock(&clock_);
  }
  void TearDown() override {
    c4x_set_clock(nullptr);
    c4x_write_options = c4x_write_options_rec();
    force_continuity = 0;
    rezur_read_test::TearDown();
  }
  double tol(double size) const { return (prec() == 2 ? 1e-12 : 2e-6) * std::max(1.0, size); }
  // Read slots of the given GCO type, in the order read.
  std::vector<int> read_of_type(int type) const {
    std::vector<int> out;
    for (int i = 0; i < block.count; ++i)
      if (block.slots[i].header && block.slots[i].header->type == type) out.push_back(i);
    return out;
  }
  gco::pcurve* read_curve(int k) const { return static_cast<gco::pcurve*>(block.slots[k].record); }
  std::tm clock_{};
};
INSTANTIATE_TEST_SUITE_P(BothPrecisions, CurveConversion, ::testing::Values(1, 2),
                         testsupport::precision_name);

double dist(const double* a, const double* b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

// A cubic over three knot intervals (0..1, 1..2, 2..3), origin (1, -2, 3).
gco::pcurve* three_interval_cubic() {
  const double o[3] = {1, -2, 3};
  return write_fixture::nurbs_curve(3, {0, 0, 0, 1, 1, 2, 0, 1, 2, 3, 1, 1, 4, 1, 0, 1, 5, -1, 2, 1, 7, 0, 1, 1},
                                    {0, 0, 0, 1, 2, 3, 3, 3}, o, 0);
}

// Entity c4x of the part in folder as the reader's string reader takes it: [out] *type its
// REZUR type, *out the string (caller frees; null: the type only). 0 or -1.
int read_entity_of_part(const std::string& folder, int c4x, int* type, gco::string** out) {
  rezur_part* part = nullptr;
  if (open_rezur_part(folder.c_str(), &part) != 0) return -1;
  set_current_rezur_part(part);
  int entry = 0, length = 0, status = 0, rc = -1;
  rezur_index_entry e;
  if (select_entity_realm(c4x, false, &entry) >= 0 && read_index_entry(entry, &e) >= 0 &&
      open_entity_record(entry, &length, &status) == 0 && status == 0 && alloc_record_buffers(2LL * length) == 0) {
    *type = e.type;
    rc = out ? rd_string_pd_4x(out) : 0;
  }
  free_record_buffers();
  close_entity_record();
  set_current_rezur_part(nullptr);
  if (part->fd >= 0) ::close(part->fd);
  free_rezur_part(&part);
  return rc;
}

TEST_P(CurveConversion, AsdCurveBecomesBeziersMeetingEndToEnd) {
  c4x_write_options.c4x_asd = 1;
  entity_block b;
  gco::pcurve* pc = three_interval_cubic();
  const int g = b.pcurve(pc);
  std::string why;
  ASSERT_EQ(write_fixture::round_trip(dir.file("asd"), &b.block, &block, &why), 0) << why << run_log();
  const std::string log = run_log();
  // The writer main records the last piece's id for the curve.
  EXPECT_NE(log.find("gco id " + std::to_string(g) + " C4X id 4 "), std::string::npos) << log;
  const std::vector<int> pieces = read_of_type(GCO_PCURVE);
  ASSERT_EQ(pieces.size(), 3u);
  for (int c4x = 2; c4x <= 4; ++c4x) {
    int type = 0;
    ASSERT_EQ(read_entity_of_part(dir.file("asd"), c4x, &type, nullptr), 0);
    EXPECT_EQ(type, 9);
  }
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(s);
    gco::pcurve* z = read_curve(pieces[s]);
    EXPECT_EQ(z->kind, 'z');
    EXPECT_EQ(z->degree, 3);
    ASSERT_EQ(z->npoints, 4);
    EXPECT_EQ(z->points[3], 1.0);
    for (int i = 0; i <= 10; ++i) {
      const double t = i / 10.0, u = s + t;
      double mine[3], want[3];
      ASSERT_EQ(eval_pcurve_points(z, 1, &t, 1, mine), 0);
      ASSERT_EQ(eval_pcurve_points(pc, 1, &u, 0, want), 0);
      EXPECT_LE(dist(mine, want), tol(10));
    }
    if (s > 0) {
      const gco::pcurve* prev = read_curve(pieces[s - 1]);
      EXPECT_LE(dist(prev->points + 12, z->points), tol(10));
    }
  }
}

TEST_P(CurveConversion, RationalAsdCurveIsFittedAtDegreeSeven) {
  c4x_write_options.c4x_asd = 1;
  entity_block b;
  // Two quarters of the circle of radius 3 about the origin.
  const double h = std::sqrt(0.5), o[3] = {0, 0, 0};
  b.pcurve(write_fixture::nurbs_curve(2, {3, 0, 0, 1, 3, 3, 0, h, 0, 3, 0, 1, -3, 3, 0, h, -3, 0, 0, 1},
                                      {0, 0, 1, 1, 2, 2}, o, 1));
  std::string why;
  ASSERT_EQ(write_fixture::round_trip(dir.file("rat"), &b.block, &block, &why), 0) << why << run_log();
  const std::vector<int> pieces = read_of_type(GCO_PCURVE);
  ASSERT_EQ(pieces.size(), 2u);
  for (int k : pieces) {
    gco::pcurve* z = read_curve(k);
    EXPECT_EQ(z->degree, 7);
    ASSERT_EQ(z->npoints, 8);
    for (int i = 0; i <= 20; ++i) {
      const double t = i / 20.0;
      double p[3];
      ASSERT_EQ(eval_pcurve_points(z, 1, &t, 1, p), 0);
      EXPECT_NEAR(std::hypot(p[0], p[1]), 3.0, 1e-4 * 3) << t;
      EXPECT_NEAR(p[2], 0.0, tol(3));
    }
  }
}

TEST_P(CurveConversion, AsdRefusesDegreeEightAndWritesNothing) {
  c4x_write_options.c4x_asd = 1;
  entity_block b;
  std::vector<double> pts, knots;
  for (int i = 0; i < 9; ++i) pts.insert(pts.end(), {double(i), double(i % 3), 0, 1});
  for (int i = 0; i < 8; ++i) knots.push_back(0);
  for (int i = 0; i < 8; ++i) knots.push_back(1);
  const double o[3] = {0, 0, 0};
  const int g = b.pcurve(write_fixture::nurbs_curve(8, pts, knots, o, 0));
  ASSERT_EQ(wr_part_4x(dir.file("deg8"), &b.block, b.block.count), 0);
  const std::string log = run_log();
  EXPECT_NE(log.find("Curve - degree 8  - cannot convert to ASD\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Error -1 gco id " + std::to_string(g) + "    ent type curve\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("C4X id"), std::string::npos);
}

// A bicubic surface with 3 x 2 knot intervals, control points relative to an origin.
gco::psurface* bicubic_3x2(int rational) {
  std::vector<double> net;
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 6; ++c)
      net.insert(net.end(), {c + 0.5, r - 1.0, std::sin(c) * std::cos(r), rational ? 1.0 + 0.1 * ((r + c) % 3) : 1.0});
  const double o[3] = {2, 0, -1};
  return write_fixture::nurbs_surface(3, 3, 6, 5, net, {0, 0, 0, 1, 2, 3, 3, 3}, {0, 0, 0, 1, 2, 2, 2}, o, rational);
}

TEST_P(CurveConversion, AsdSurfaceBecomesSixBezierPatches) {
  c4x_write_options.c4x_asd = 1;
  entity_block b;
  gco::psurface* s = bicubic_3x2(0);
  b.psurface(s);
  std::string why;
  ASSERT_EQ(write_fixture::round_trip(dir.file("patches"), &b.block, &block, &why), 0) << why << run_log();
  EXPECT_NE(run_log().find("Nurbs surface - degree 3 x 3 - 3 x 2 patches\n"), std::string::npos) << run_log();
  const std::vector<int> patches = read_of_type(GCO_PSURFACE);
  ASSERT_EQ(patches.size(), 6u);
  for (int c4x = 2; c4x <= 7; ++c4x) {
    int type = 0;
    ASSERT_EQ(read_entity_of_part(dir.file("patches"), c4x, &type, nullptr), 0);
    EXPECT_EQ(type, 20);
  }
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    const auto* p = static_cast<const gco::psurface*>(block.slots[patches[k]].record);
    // The reader gives Bezier surfaces back as NURBS of the same net over 0..1.
    EXPECT_EQ(p->degree_u, 3);
    EXPECT_EQ(p->degree_v, 3);
    ASSERT_EQ(p->ncols, 4);
    ASSERT_EQ(p->nrows, 4);
    // u span outer, v span inner.
    const int su = k / 2, sv = k % 2;
    for (int i = 0; i <= 4; ++i)
      for (int j = 0; j <= 4; ++j) {
        const double uv[2] = {i / 4.0, j / 4.0}, UV[2] = {su + i / 4.0, sv + j / 4.0};
        double mine[3], want[3];
        ASSERT_EQ(eval_psurface_points(p, 1, uv, mine), 0);
        ASSERT_EQ(eval_psurface_points(s, 1, UV, want), 0);
        EXPECT_LE(dist(mine, want), tol(10)) << i << " " << j;
      }
  }
}

TEST_P(CurveConversion, AsdSurfaceRefusals) {
  c4x_write_options.c4x_asd = 1;
  entity_block b;
  b.psurface(bicubic_3x2(1));
  std::vector<double> net;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 9; ++c) net.insert(net.end(), {double(c), double(r), 0.1 * c * r, 1});
  const double o[3] = {0, 0, 0};
  std::vector<double> uknots(8, 0.0);
  uknots.resize(16, 1.0);
  b.psurface(write_fixture::nurbs_surface(8, 3, 9, 4, net, uknots, {0, 0, 0, 1, 1, 1}, o, 0));
  ASSERT_EQ(wr_part_4x(dir.file("refused"), &b.block, b.block.count), 0);
  const std::string log = run_log();
  // A rational surface is refused before any fit, at the degree its patches would take.
  EXPECT_NE(log.find("Surface - degree 9 x 9 - cannot convert to ASD\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Surface - degree 8 x 3 - cannot convert to ASD\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("patches"), std::string::npos);
  EXPECT_EQ(log.find("C4X id"), std::string::npos);
}

// ---- strings of chords for drawing and view curves --------------------------------

// A drawing (number 7) and a cubic NURBS drawing curve on it.
struct drawing_block : entity_block {
  drawing_block() {
    add(GCO_DRAWING, create_drawing(1000, "D1", 7, 1, 0, 0, 100, 100, 1, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0));
  }
  int drawing_curve(gco::pcurve* pc) {
    const int g = add(GCO_PCURVE, pc, 'd');
    if (g >= 0) block.slots[g].header->realm_id = 7;
    return g;
  }
};

TEST_P(CurveConversion, DrawingCubicBecomesOneStringAndAWarning) {
  read_options.draft_mode = 2;
  for (int asd : {0, 1}) {
    SCOPED_TRACE(asd);
    c4x_write_options.c4x_asd = asd;
    run_status.write_warning = 0;
    drawing_block b;
    gco::pcurve* pc = three_interval_cubic();
    const int g = b.drawing_curve(pc);
    const size_t from = run_log().size();
    const std::string folder = dir.file("draw" + std::to_string(asd));
    free_gco_block(&block);
    block = gco_block();
    std::string why;
    ASSERT_EQ(write_fixture::round_trip(folder, &b.block, &block, &why), 0) << why << run_log();
    const std::string log = run_log().substr(from);
    const size_t warn = log.find("Warning, DRAW or VIEW mode NSPLINE entity not supported by REZUR 4X\n"
                                 "         Creating REZUR 4x string approximation.\n");
    if (asd) {
      EXPECT_EQ(warn, std::string::npos);
      EXPECT_EQ(run_status.write_warning, 0);
      EXPECT_NE(log.find("gco id " + std::to_string(g) + " C4X id 4 "), std::string::npos) << log;
      continue;
    }
    EXPECT_NE(warn, std::string::npos) << log;
    EXPECT_EQ(log.find("Warning, DRAW", warn + 1), std::string::npos);
    EXPECT_EQ(run_status.write_warning, 1);
    EXPECT_NE(log.find("gco id " + std::to_string(g) + " C4X id 2 "), std::string::npos) << log;
    EXPECT_EQ(log.find("C4X id 3"), std::string::npos);
    gco::string* st = nullptr;
    int type = 0;
    ASSERT_EQ(read_entity_of_part(folder, 2, &type, &st), 0);
    EXPECT_EQ(type, 70);
    ASSERT_EQ(st->nsections, 1);
    ASSERT_GE(st->sections[0].npoints, 3);
    // Its ends are the curve's ends; every point lies on the curve.
    const double ends[2] = {0.0, 3.0};
    double want[6];
    ASSERT_EQ(eval_pcurve_points(pc, 2, ends, 0, want), 0);
    const int n = st->sections[0].npoints;
    EXPECT_LE(dist(st->sections[0].points, want), tol(10));
    EXPECT_LE(dist(st->sections[0].points + 3 * (n - 1), want + 3), tol(10));
    free_string(&st);
  }
  read_options.draft_mode = -1;
}

// A trimmed drawing curve is cut to its extents on a copy: the string runs between the
// extents and the block keeps its curve as it was.
TEST_P(CurveConversion, TrimmedDrawingCurveIsCutOnACopy) {
  read_options.draft_mode = 2;
  drawing_block b;
  gco::pcurve* pc = three_interval_cubic();
  pc->trim_flag = 1;
  pc->extents[0] = 0.5;
  pc->extents[1] = 2.5;
  b.drawing_curve(pc);
  const std::vector<double> points(pc->points, pc->points + 4 * pc->npoints);
  const std::vector<double> knots(pc->knots, pc->knots + pcurve_knot_count(pc->degree, pc->npoints));
  const std::string folder = dir.file("trimmed");
  ASSERT_EQ(wr_part_4x(folder, &b.block, b.block.count), 0) << run_log();
  EXPECT_EQ(pc->trim_flag, 1);
  EXPECT_EQ(std::vector<double>(pc->points, pc->points + 4 * pc->npoints), points);
  EXPECT_EQ(std::vector<double>(pc->knots, pc->knots + pcurve_knot_count(pc->degree, pc->npoints)), knots);
  gco::string* st = nullptr;
  int type = 0;
  ASSERT_EQ(read_entity_of_part(folder, 2, &type, &st), 0);
  const double ends[2] = {0.5, 2.5};
  double want[6];
  ASSERT_EQ(eval_pcurve_points(pc, 2, ends, 0, want), 0);
  const int n = st->sections[0].npoints;
  EXPECT_LE(dist(st->sections[0].points, want), tol(10));
  EXPECT_LE(dist(st->sections[0].points + 3 * (n - 1), want + 3), tol(10));
  free_string(&st);
  read_options.draft_mode = -1;
}

TEST_P(CurveConversion, StraightDrawingCurveIsOneChord) {
  read_options.draft_mode = 2;
  drawing_block b;
  const double o[3] = {0, 0, 0};
  b.drawing_curve(write_fixture::nurbs_curve(1, {0, 0, 0, 1, 30, 40, 0, 1}, {0, 1}, o, 0));
  const std::string folder = dir.file("straight");
  ASSERT_EQ(wr_part_4x(folder, &b.block, b.block.count), 0) << run_log();
  gco::string* st = nullptr;
  int type = 0;
  ASSERT_EQ(read_entity_of_part(folder, 2, &type, &st), 0);
  EXPECT_EQ(type, 70);
  ASSERT_EQ(st->sections[0].npoints, 2);
  EXPECT_NEAR(st->sections[0].points[3], 30, tol(40));
  EXPECT_NEAR(st->sections[0].points[4], 40, tol(40));
  free_string(&st);
  read_options.draft_mode = -1;
}

// The largest distance of the curve from its chords, at 50 samples inside each chord.
double chord_height(gco::pcurve* pc, const std::vector<double>& pts, const std::vector<double>& params) {
  double worst = 0.0;
  for (size_t i = 0; i + 1 < params.size(); ++i) {
    const double* a = &pts[3 * i];
    const double* b = &pts[3 * i + 3];
    const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double L2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    for (int j = 1; j < 50; ++j) {
      const double t = params[i] + (params[i + 1] - params[i]) * j / 50.0;
      double p[3];
      if (eval_pcurve_points(pc, 1, &t, 0, p) != 0) return 1e300;
      const double r[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
      const double f = L2 > 0 ? std::clamp((r[0] * d[0] + r[1] * d[1] + r[2] * d[2]) / L2, 0.0, 1.0) : 0.0;
      const double q[3] = {a[0] + f * d[0], a[1] + f * d[1], a[2] + f * d[2]};
      worst = std::max(worst, dist(p, q));
    }
  }
  return worst;
}

// The drawing with its cubic, as a GCO file, is a seed of the GCO-to-REZUR fuzz target
// (regenerate with REZUR_WRITE_SAMPLE=1).
TEST(CurveConversionSeeds, DrawingCurveBlockIsAFuzzSeed) {
  testsupport::scratch_dir tmp;
  drawing_block b;
  b.drawing_curve(three_interval_cubic());
  const std::string path = tmp.file("drawing_curve.gco");
  ASSERT_EQ(write_gco_file(path.c_str(), GCO_FORM_BINARY, b.block.slots, b.block.count), 0);
  const std::string text = testsupport::read_file(path);
  const std::vector<unsigned char> built(text.begin(), text.end());
  const std::string name = std::string(CAD_TESTDATA_DIR) + "/fuzz/gco_to_rezur/writer_drawing_curve.gco";
  std::vector<unsigned char> committed;
  ASSERT_EQ(rezur_fixture::read_committed_bytes(name, built, &committed), 0) << name;
  EXPECT_EQ(committed, built) << "regenerate with REZUR_WRITE_SAMPLE=1";
}

// The chords keep to the chord height at dense samples, on a rational half circle of radius
// 50 and on the twisted cubic 50 (t, t^2, t^3), t in -1..1, in millimetres and in inches:
// the count from the curvature table is where the string starts, and any chord still too
// high is split. On the circle that count lies within 2 % of the fewest chords the height
// allows.
TEST_P(CurveConversion, ChordsOfAHalfCircleKeepToTheChordHeight) {
  if (prec() == 1) GTEST_SKIP() << "no part is written";
  const double h = std::sqrt(0.5), o[3] = {0, 0, 0}, k = 50.0 / 3.0;
  gco::pcurve* circle = write_fixture::nurbs_curve(
      2, {50, 0, 0, 1, 50, 50, 0, h, 0, 50, 0, 1, -50, 50, 0, h, -50, 0, 0, 1}, {0, 0, 1, 1, 2, 2}, o, 1);
  gco::pcurve* cubic = write_fixture::nurbs_curve(
      3, {-50, 50, -50, 1, -k, -k, 50, 1, k, -k, -50, 1, 50, 50, 50, 1}, {0, 0, 0, 1, 1, 1}, o, 0);
  for (gco::pcurve* pc : {circle, cubic}) {
    for (double tolerance : {0.01, 0.01 / 25.4}) {
      SCOPED_TRACE(::testing::Message() << (pc == circle ? "half circle " : "twisted cubic ") << tolerance);
      const int n = eval_pcurve_nsegs_4x(pc, tolerance);
      ASSERT_GT(n, 0);
      std::vector<double> pts, params;
      ASSERT_EQ(pcurve_string_points_4x(pc, n, &pts, &params, tolerance), 0);
      ASSERT_GE(params.size(), static_cast<size_t>(n) + 1);
      ASSERT_EQ(pts.size(), 3 * params.size());
      for (size_t i = 1; i < params.size(); ++i) EXPECT_GT(params[i], params[i - 1]);
      EXPECT_EQ(params.front(), 0.0);
      EXPECT_EQ(params.back(), pc == circle ? 2.0 : 1.0);
      EXPECT_LE(chord_height(pc, pts, params), tolerance);
      // Chords are added only where the first ones stand too high.
      EXPECT_LE(params.size() - 1, 1.25 * n);
      if (pc != circle) {
        for (size_t i = 0; i < pts.size(); i += 3) {
          const double t = pts[i] / 50.0;
          EXPECT_NEAR(pts[i + 1], 50.0 * t * t, 1e-9);
          EXPECT_NEAR(pts[i + 2], 50.0 * t * t * t, 1e-9);
        }
        continue;
      }
      for (size_t i = 0; i < pts.size(); i += 3) EXPECT_NEAR(std::hypot(pts[i], pts[i + 1]), 50.0, 1e-9);
      // A chord of sagitta e on radius r turns by 2 acos(1 - e / r).
      const double fewest = M_PI / (2 * std::acos(1 - tolerance / 50.0));
      EXPECT_GE(n, 0.98 * fewest);
      EXPECT_LE(n, fewest + 2);
    }
  }
  free_pcurve(&cubic);
  // On radius 5e7 (about 98,000 chords) the string would pass what one record counts.
  for (int i = 0; i < 5; ++i)
    for (int k = 0; k < 3; ++k) circle->points[4 * i + k] *= 1e6;
  EXPECT_EQ(eval_pcurve_nsegs_4x(circle, 0.01), -1);
  free_pcurve(&circle);
}

// At a double knot of a cubic the chords end on the knot unless continuity is forced.
TEST_P(CurveConversion, ForceContinuityAtADoubleKnot) {
  if (prec() == 1) GTEST_SKIP() << "no part is written";
  const double o[3] = {0, 0, 0};
  gco::pcurve* pc = write_fixture::nurbs_curve(
      3, {0, 0, 0, 1, 1, 3, 0, 1, 2, 3, 0, 1, 3, 0, 0, 1, 4, -2, 0, 1, 6, -1, 0, 1, 7, 2, 0, 1},
      {0, 0, 0, 0.37, 0.37, 0.7, 1, 1, 1}, o, 0);
  ASSERT_NE(pc, nullptr);
  for (int force : {0, 1}) {
    SCOPED_TRACE(force);
    force_continuity = force;
    const int n = eval_pcurve_nsegs_4x(pc, 0.001);
    ASSERT_GT(n, 2);
    std::vector<double> pts, params;
    ASSERT_EQ(pcurve_string_points_4x(pc, n, &pts, &params, 0.001), 0);
    bool on_knot = false;
    for (double t : params) on_knot = on_knot || std::fabs(t - 0.37) < 1e-12;
    EXPECT_EQ(on_knot, force == 0);
  }
  free_pcurve(&pc);
}

}  // namespace
