// Parameter boxes, closure, degenerate sides and the psurface caches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gco/entity_header.h"
#include "gco/records/point.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "support/log_capture.h"
#include "support/occt_oracle.h"
#include "support/surface_fixtures.h"

namespace {

using namespace surftest;
constexpr double kPi = 3.14159265358979323846;
const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kZ[3] = {0, 0, 1};

struct range_result {
  int ucode = -1, vcode = -1, uclosed = -1, vclosed = -1;
  double range_box[4] = {0, 0, 0, 0}, closed_box[4] = {0, 0, 0, 0}, param_box[4] = {0, 0, 0, 0};
};

range_result query(surface_block& sb, int id) {
  range_result r;
  get_surface_range(&sb.b, id, &r.ucode, &r.vcode, r.range_box);
  EXPECT_EQ(check_surface_closed(&sb.b, id, &r.uclosed, &r.vclosed, r.closed_box), 0);
  get_surface_param_box(&sb.b, id, r.param_box);
  // The tolerance form agrees at its default tolerance.
  int ut, vt;
  double tb[4];
  get_surface_range_tol(&sb.b, id, 1e-6, &ut, &vt, tb);
  EXPECT_EQ(ut, r.ucode);
  EXPECT_EQ(vt, r.vcode);
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(tb[i], r.range_box[i]);
  return r;
}

void expect_box(const double* b, double u0, double v0, double u1, double v1, double tol = 1e-12) {
  EXPECT_NEAR(b[0], u0, tol);
  EXPECT_NEAR(b[1], v0, tol);
  EXPECT_NEAR(b[2], u1, tol);
  EXPECT_NEAR(b[3], v1, tol);
}

// A closed rational NURBS tube: each row a full circle of radius 2 (degree 2, nine points),
// three rows along z.
gco::psurface* nurbs_tube() {
  const double w = std::sqrt(0.5);
  const double cx[9] = {2, 2, 0, -2, -2, -2, 0, 2, 2}, cy[9] = {0, 2, 2, 2, 0, -2, -2, -2, 0};
  std::vector<double> pts;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 9; ++c) {
      pts.insert(pts.end(), {cx[c], cy[c], 3.0 * r, c % 2 ? w : 1.0});
    }
  return oracle::make_psurface('n', 2, 1, 9, 3, pts, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4},
                               {0, 1, 2}, nullptr, 1);
}

// A NURBS cone: its first row collapsed to the apex.
gco::psurface* nurbs_apex(double spread) {
  std::vector<double> pts;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) pts.insert(pts.end(), {r * (c + 1.0) * spread, r * 1.0, r * c * 0.3, 1.0});
  return oracle::make_psurface('n', 3, 2, 4, 3, pts, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1}, nullptr, 0);
}

TEST(SurfaceRange, AnalyticSurfaces) {
  surface_block sb;
  {
    SCOPED_TRACE("sphere");
    range_result r = query(sb, add_sphere(sb, 2.0, kO, kX, kZ));
    EXPECT_EQ(r.ucode, 3);
    EXPECT_EQ(r.vcode, 0);
    expect_box(r.range_box, -kPi / 2, 0, kPi / 2, 2 * kPi);
    EXPECT_EQ(r.uclosed, 0);
    EXPECT_EQ(r.vclosed, 1);
    expect_box(r.closed_box, -kPi / 2, 0, kPi / 2, 2 * kPi);
  }
  // Cones: the apex is at u = -r / sin(angle), on the low or the high side.
  struct cone_case {
    double r, angle;
    int code;
    double u0, u1;
  };
  const double a = 10.0 / std::sin(0.5);
  const cone_case cones[] = {{10, 0.5, 1, -a, 10000}, {10, -0.5, 2, -10000, a},
                             {0, 0.5, 1, 0, 10000},   {0, -0.5, 2, -10000, 0},
                             {5, 1e-8, 0, -10000, 10000}};
  for (const cone_case& c : cones) {
    SCOPED_TRACE("cone r " + std::to_string(c.r) + " angle " + std::to_string(c.angle));
    const int id = add_cone(sb, c.r, c.angle, kO, kX, kZ);
    range_result r = query(sb, id);
    EXPECT_EQ(r.ucode, c.code);
    expect_box(r.range_box, c.u0, 0, c.u1, 2 * kPi, 1e-9);
    // Range and boxes follow one rule: the surface (non-negative radius) lies in the box.
    expect_box(r.param_box, c.u0, 0, c.u1, 2 * kPi, 1e-9);
    expect_box(r.closed_box, c.u0, 0, c.u1, 2 * kPi, 1e-9);
    EXPECT_EQ(r.uclosed, 0);
    EXPECT_EQ(r.vclosed, 1);
    if (c.code != 0) {
      // At the apex side the surface point lies on the axis.
      const double uv[2] = {c.code == 1 ? r.range_box[0] : r.range_box[2], 1.0};
      double p[3];
      ASSERT_EQ(eval_surface_points(&sb.b, id, 1, uv, p), 0);
      EXPECT_NEAR(std::hypot(p[0], p[1]), 0.0, 1e-9);
      const double inside[2] = {c.code == 1 ? uv[0] + 1.0 : uv[0] - 1.0, 0.0};
      ASSERT_EQ(eval_surface_points(&sb.b, id, 1, inside, p), 0);
      EXPECT_GT(p[0], 0.0);  // radius positive along the reference axis inside the box
    }
  }
  // Tori: ring, horn and spindle.
  struct torus_case {
    double R, r;
    int code, uclosed;
    double w;
  };
  const torus_case tori[] = {{5, 1, 0, 1, -1}, {2, 2, 3, 1, kPi}, {1, 2, 3, 0, kPi - std::acos(0.5)},
                             {-0.5, 1, 3, 0, std::acos(0.5)}};
  for (const torus_case& t : tori) {
    SCOPED_TRACE("torus " + std::to_string(t.R) + " " + std::to_string(t.r));
    const int id = add_torus(sb, t.R, t.r, kO, kX, kZ);
    range_result r = query(sb, id);
    EXPECT_EQ(r.ucode, t.code);
    EXPECT_EQ(r.vcode, 0);
    EXPECT_EQ(r.uclosed, t.uclosed);
    EXPECT_EQ(r.vclosed, 1);
    if (t.w < 0) {
      expect_box(r.range_box, 0, 0, 2 * kPi, 2 * kPi);
    } else {
      expect_box(r.range_box, -t.w, 0, t.w, 2 * kPi, 1e-12);
      // The tube meets the axis at the ends of the u range.
      const double uv[4] = {t.w, 0.3, -t.w, 1.2};
      double p[6];
      ASSERT_EQ(eval_surface_points(&sb.b, id, 2, uv, p), 0);
      EXPECT_NEAR(std::hypot(p[0], p[1]), 0.0, 1e-12);
      EXPECT_NEAR(std::hypot(p[3], p[4]), 0.0, 1e-12);
    }
  }
  {
    SCOPED_TRACE("plane");
    const double u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    range_result r = query(sb, add_plane(sb, kO, u, v));
    EXPECT_EQ(r.ucode + r.vcode + r.uclosed + r.vclosed, 0);
    expect_box(r.param_box, 0, 0, 1, 1);
    expect_box(r.closed_box, -10000, -10000, 10000, 10000);
    expect_box(r.range_box, -10000, -10000, 10000, 10000);
  }
}

// Where the closure is said to be the range's box, check_surface_closed agrees bit for bit
// with the range at any tolerance; spindles, horns and other types are left to the query.
TEST(SurfaceRange, ClosureFromTheRangeBoxIsTheQuerys) {
  surface_block sb;
  const double u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  struct closure_case {
    const char* name;
    int id;
    bool from_range;
  };
  const closure_case cases[] = {
      {"cylinder", add_cylinder(sb, 2.0, kO, kX, kZ), true},
      {"sphere", add_sphere(sb, 2.0, kO, kX, kZ), true},
      {"cone", add_cone(sb, 10, 0.5, kO, kX, kZ), true},
      {"cone down", add_cone(sb, 10, -0.5, kO, kX, kZ), true},
      {"cone apex at 0", add_cone(sb, 0, 0.5, kO, kX, kZ), true},
      {"cone nearly a cylinder", add_cone(sb, 5, 1e-8, kO, kX, kZ), true},
      {"ring torus", add_torus(sb, 5, 1, kO, kX, kZ), true},
      {"ring torus nearly a horn", add_torus(sb, 2.0 * (1 + 1e-12), 2.0, kO, kX, kZ), true},
      {"horn torus", add_torus(sb, 2, 2, kO, kX, kZ), false},
      {"horn torus within 1e-3", add_torus(sb, 2.0 * (1 - 1e-4), 2.0, kO, kX, kZ), false},
      {"spindle torus", add_torus(sb, 1, 2, kO, kX, kZ), false},
      {"plane", add_plane(sb, kO, u, v), false},
      {"nurbs tube", add_psurface(sb, nurbs_tube()), false},
  };
  for (const closure_case& c : cases) {
    SCOPED_TRACE(c.name);
    const gco_slot& slot = sb.b.slots[c.id];
    int uc = 7, vc = 7;
    ASSERT_EQ(closure_is_range_box(slot.header->type, slot.record, &uc, &vc), c.from_range);
    if (!c.from_range) {
      EXPECT_EQ(uc, 7);
      EXPECT_EQ(vc, 7);
      continue;
    }
    int quc = -1, qvc = -1, rc = -1, rv = -1;
    double closed[4], range[4];
    ASSERT_EQ(check_surface_closed(&sb.b, c.id, &quc, &qvc, closed), 0);
    EXPECT_EQ(uc, quc);
    EXPECT_EQ(vc, qvc);
    get_surface_range(&sb.b, c.id, &rc, &rv, range);
    EXPECT_EQ(std::memcmp(closed, range, sizeof closed), 0);
    for (double tol : {1e-6, 1e-3, 0.1}) {
      get_surface_range_tol(&sb.b, c.id, tol, &rc, &rv, range);
      EXPECT_EQ(std::memcmp(closed, range, sizeof closed), 0) << "tolerance " << tol;
    }
  }
}

// The psurface cases: a closed tube, an open patch, an apex row; the closure_cache value.
TEST(SurfaceRange, PsurfaceClosureAndPoles) {
  surface_block sb;
  const int tube = add_psurface(sb, nurbs_tube());
  range_result r = query(sb, tube);
  EXPECT_EQ(r.uclosed, 1);
  EXPECT_EQ(r.vclosed, 0);
  EXPECT_EQ(r.ucode, 0);
  EXPECT_EQ(r.vcode, 0);
  expect_box(r.closed_box, 0, 0, 4, 2);
  auto* ts = static_cast<gco::psurface*>(sb.record(tube));
  EXPECT_EQ(ts->closure_cache, 1);
  EXPECT_EQ(ts->uclosed, 1);

  std::mt19937 rng(5);
  const int patch = add_psurface(sb, oracle::random_nurbs_psurface(rng, 3, 2, 5, 4, true, true));
  r = query(sb, patch);
  EXPECT_EQ(r.uclosed + r.vclosed + r.ucode + r.vcode, 0);
  EXPECT_EQ(static_cast<gco::psurface*>(sb.record(patch))->closure_cache, 1);

  const int apex = add_psurface(sb, nurbs_apex(1.0));
  r = query(sb, apex);
  EXPECT_EQ(r.ucode, 0);
  EXPECT_EQ(r.vcode, 1);
  auto* as = static_cast<gco::psurface*>(sb.record(apex));
  EXPECT_EQ(as->closure_cache, 1 + 0 + 4 * 1);

  // The cached code holds until something clears it, whatever the net now says.
  as->rows[0][0] = 5.0;
  int uc, vc;
  double box[4];
  psurface_degenerate_ends(as, &uc, &vc, box);
  EXPECT_EQ(vc, 1);
  as->closure_cache = 0;
  psurface_degenerate_ends(as, &uc, &vc, box);
  EXPECT_EQ(vc, 0);

  // Every row collapsed: no pole, the whole net is a curve.
  gco::psurface* flat = nurbs_apex(1e-9);
  for (int rr = 0; rr < flat->nrows; ++rr)
    for (int c = 0; c < flat->ncols; ++c) flat->rows[rr][4 * c] = flat->rows[rr][4 * c + 2] = 0.0;
  psurface_degenerate_ends(flat, &uc, &vc, box);
  EXPECT_EQ(uc, 0);
  EXPECT_EQ(vc, 0);
  oracle::free_test_psurface(&flat);
}

// Ends 0.0005 apart with all interior points near the first one: collapsed, not closed; an
// interior point 0.01 away makes it closed. A stored flag is returned untested.
TEST(SurfaceRange, PsurfaceCollapsedNetIsNotClosed) {
  std::vector<double> pts;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      pts.insert(pts.end(), {c == 3 ? 0.0005 : 0.001 * (c % 2), 1.0 * r, 0.0, 1.0});
  gco::psurface* s = oracle::make_psurface('n', 3, 3, 4, 4, pts, {0, 0, 0, 1, 1, 1},
                                           {0, 0, 0, 1, 1, 1}, nullptr, 0);
  int uc, vc;
  double box[4];
  psurface_closed(s, &uc, &vc, box);
  EXPECT_EQ(uc, 0);
  s->rows[2][4 * 1 + 1] += 0.01;
  psurface_closed(s, &uc, &vc, box);
  EXPECT_EQ(uc, 1);
  EXPECT_EQ(s->uclosed, 1);
  oracle::free_test_psurface(&s);

  std::mt19937 rng(8);
  gco::psurface* open = oracle::random_nurbs_psurface(rng, 2, 2, 4, 4, false, false);
  open->vclosed = 1;
  psurface_closed(open, &uc, &vc, box);
  EXPECT_EQ(uc, 0);
  EXPECT_EQ(vc, 1);
  oracle::free_test_psurface(&open);
}

// Rows whose ends lie 0.005 apart (columns whose ends lie 0.003 apart) round a ring: closed
// by psurface_closed_tol only at a tolerance above the gap, each coordinate on its own;
// psurface_closed is the test at 0.001. The flags are stored, and then returned untested.
TEST(SurfaceRange, PsurfaceClosureAtATolerance) {
  std::vector<double> pts;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      const double a = 2 * kPi * c / 3, h = 2 * kPi * r / 3;
      pts.insert(pts.end(), {(3 + std::cos(h)) * std::cos(a) + (c == 3 ? 0.005 : 0.0),
                             (3 + std::cos(h)) * std::sin(a), std::sin(h) + (r == 3 ? 0.003 : 0.0),
                             1.0});
    }
  struct closure_case {
    double tol;
    int uc, vc;
  };
  for (const closure_case& c : {closure_case{0.001, 0, 0}, closure_case{0.004, 0, 1},
                                closure_case{0.006, 1, 1}}) {
    gco::psurface* s = oracle::make_psurface('n', 3, 3, 4, 4, pts, {0, 0, 0, 1, 1, 1},
                                             {0, 0, 0, 1, 1, 1}, nullptr, 0);
    int uc = -1, vc = -1;
    double box[4];
    if (c.tol == 0.001) {
      psurface_closed(s, &uc, &vc, box);
    } else {
      psurface_closed_tol(s, c.tol, &uc, &vc, box);
    }
    EXPECT_EQ(uc, c.uc) << c.tol;
    EXPECT_EQ(vc, c.vc) << c.tol;
    EXPECT_EQ(s->uclosed, c.uc);
    EXPECT_EQ(s->vclosed, c.vc);
    expect_box(box, 0, 0, 1, 1);
    if (c.uc + c.vc > 0) {
      psurface_closed_tol(s, 1e-9, &uc, &vc, box);
      EXPECT_EQ(uc, c.uc);
      EXPECT_EQ(vc, c.vc);
    }
    oracle::free_test_psurface(&s);
  }
}

// A closed ring whose net is opened point by point: a net is closed along u only when
// every row's ends meet, along v only when every column's do, whatever its first row and
// first column say; a net with a missing row is open both ways.
TEST(SurfaceRange, PsurfaceClosureNeedsEveryRowAndColumn) {
  struct open_case {
    const char* name;
    std::vector<std::pair<int, int>> moved;  // (row, column) points lifted 0.01 in z
    int missing_row;                          // -1: every row there
    int uc, vc;
  };
  const open_case cases[] = {
      {"ring", {}, -1, 1, 1},
      {"first row alone meets", {{1, 3}, {2, 3}, {3, 3}}, -1, 0, 0},
      {"first column alone meets", {{3, 1}, {3, 2}, {3, 3}}, -1, 0, 0},
      {"all but the first row meet", {{0, 3}}, -1, 0, 0},
      {"first row and column open", {{0, 3}, {3, 0}}, -1, 0, 0},
      {"open along u only", {{0, 3}, {3, 3}}, -1, 0, 1},
      {"open along v only", {{3, 0}, {3, 3}}, -1, 1, 0},
      {"a row missing, ends open", {{0, 3}, {3, 0}}, 2, 0, 0},
      {"a row missing, ends closed", {}, 2, 0, 0},
  };
  for (const open_case& c : cases) {
    std::vector<double> pts;
    for (int r = 0; r < 4; ++r)
      for (int col = 0; col < 4; ++col) {
        const double a = 2 * kPi * col / 3, h = 2 * kPi * r / 3;
        pts.insert(pts.end(), {(3 + std::cos(h)) * std::cos(a), (3 + std::cos(h)) * std::sin(a),
                               std::sin(h), 1.0});
      }
    for (const auto& [r, col] : c.moved) pts[16 * r + 4 * col + 2] += 0.01;
    gco::psurface* s = oracle::make_psurface('n', 3, 3, 4, 4, pts, {0, 0, 0, 1, 1, 1},
                                             {0, 0, 0, 1, 1, 1}, nullptr, 0);
    double* kept = c.missing_row >= 0 ? s->rows[c.missing_row] : nullptr;
    if (c.missing_row >= 0) s->rows[c.missing_row] = nullptr;
    int uc = -1, vc = -1;
    double box[4];
    psurface_closed(s, &uc, &vc, box);
    EXPECT_EQ(uc, c.uc) << c.name;
    EXPECT_EQ(vc, c.vc) << c.name;
    EXPECT_EQ(s->uclosed, c.uc) << c.name;
    EXPECT_EQ(s->vclosed, c.vc) << c.name;
    expect_box(box, 0, 0, 1, 1);
    if (c.missing_row >= 0) s->rows[c.missing_row] = kept;
    oracle::free_test_psurface(&s);
  }
}

TEST(SurfaceRange, GeneratorSurfaces) {
  surface_block sb;
  // An srevolution whose generator starts on the axis: a pole at u = umin.
  const double A[3] = {0, 0, 0}, B[3] = {0, 0, 1}, g0[3] = {0, 0, 0.5}, g1[3] = {2, 0, 1};
  const int sr = add_srevolution(sb, 0, 2 * kPi, A, B, gen(GCO_STRING, line(g0, g1)));
  range_result r = query(sb, sr);
  EXPECT_EQ(r.ucode, 1);
  EXPECT_EQ(r.vcode, 0);
  EXPECT_EQ(r.uclosed, 0);
  EXPECT_EQ(r.vclosed, 1);
  expect_box(r.range_box, 0, 0, 1, 2 * kPi);

  // A full-circle generator makes a tcylinder and an srevolution closed in u.
  const double c[3] = {3, 0, 0}, y[3] = {0, 1, 0};
  const int tc = add_tcylinder(sb, 0, 2, A, B, gen(GCO_CONIC, arc(c, 1.0, kX, y, 0, 2 * kPi)));
  r = query(sb, tc);
  EXPECT_EQ(r.uclosed, 1);
  EXPECT_EQ(r.vclosed, 0);
  expect_box(r.closed_box, 0, 0, 2 * kPi, 2);
  const int torus_like =
      add_srevolution(sb, 0, kPi, A, B, gen(GCO_CONIC, arc(c, 1.0, kX, kZ, 0, 2 * kPi)));
  r = query(sb, torus_like);
  EXPECT_EQ(r.uclosed, 1);
  EXPECT_EQ(r.vclosed, 0);
  EXPECT_EQ(r.ucode, 0);

  // A ruled surface whose two curves start at one point: the ruling at u = 0 collapses.
  const double p0[3] = {0, 0, 0}, p1[3] = {4, 0, 0}, p2[3] = {4, 3, 0};
  const int rs = add_rsurface(sb, 0, gen(GCO_STRING, line(p0, p1)), gen(GCO_STRING, line(p0, p2)));
  int uc, vc;
  double box[4];
  get_surface_range(&sb.b, rs, &uc, &vc, box);
  EXPECT_EQ(uc, 1);
  expect_box(box, 0, 0, 1, 1);
  const int rs1 = add_rsurface(sb, 1, gen(GCO_STRING, line(p1, p0)), gen(GCO_STRING, line(p0, p2)));
  get_surface_range(&sb.b, rs1, &uc, &vc, box);
  EXPECT_EQ(uc, 1);  // jdir 1: curve 1 runs backwards
}

// A two-point string generator crossing the axis just after its first point: within the
// tolerance but farther than tol 1e-4 it is moved onto the crossing; closer, nothing moves;
// farther than the tolerance, no pole.
TEST(SurfaceRange, SrevRangeTolMovesNearAxisEnds) {
  struct tol_case {
    double offset;
    int code;
    bool moves;
  };
  const tol_case cases[] = {{1e-6, 1, true}, {1e-8, 1, false}, {0.01, 0, false}};
  for (const tol_case& c : cases) {
    SCOPED_TRACE(c.offset);
    surface_block sb;
    const double A[3] = {0, 0, 0}, B[3] = {0, 0, 1};
    // From (-offset, 0, 0) through the axis at x = 0 to (2, 0, 1).
    const double g0[3] = {-c.offset, 0, 0}, g1[3] = {2, 0, 1};
    const int id = add_srevolution(sb, 0, 2 * kPi, A, B, gen(GCO_STRING, line(g0, g1)));
    auto* s = static_cast<gco::srevolution*>(sb.record(id));
    s->cache = new gco::srev_circle_cache();
    int uc = -1, vc = -1;
    double box[4];
    EXPECT_EQ(get_srev_range_tol(s, 0.001, &uc, &vc, box), 0);
    EXPECT_EQ(uc, c.code);
    EXPECT_EQ(vc, 0);
    const double* p = static_cast<gco::string*>(s->curve->curve)->sections[0].points;
    if (c.moves) {
      EXPECT_NEAR(std::hypot(p[0], p[1]), 0.0, 1e-9);  // on the axis
      EXPECT_NEAR(p[2], c.offset / (2 + c.offset), 1e-6);
      EXPECT_EQ(s->cache, nullptr);  // circles of the old generator are gone
    } else {
      EXPECT_EQ(p[0], -c.offset);
      EXPECT_NE(s->cache, nullptr);
    }
  }
}

// Ruled surfaces with a collapsed curve: a point-like curve 2 gives v code 2 in both forms.
TEST(SurfaceRange, RsurfaceCollapsedCurve) {
  surface_block sb;
  const double p0[3] = {0, 0, 0}, p1[3] = {4, 0, 0}, q[3] = {2, 3, 1};
  const int rs = add_rsurface(sb, 0, gen(GCO_STRING, line(p0, p1)), gen(GCO_STRING, line(q, q)));
  int uc, vc;
  double box[4];
  get_surface_range(&sb.b, rs, &uc, &vc, box);
  EXPECT_EQ(uc, 0);
  EXPECT_EQ(vc, 2);
  get_surface_range_tol(&sb.b, rs, 1e-6, &uc, &vc, box);
  EXPECT_EQ(uc, 0);
  EXPECT_EQ(vc, 2);
}

TEST(SurfaceRange, NonSurfaceTypes) {
  surface_block sb;
  testlog::captured_log log;
  const int pt = sb.add(GCO_POINT, create_point(-1));
  int uc = 7, vc = 7;
  double box[4] = {9, 9, 9, 9};
  EXPECT_EQ(check_surface_closed(&sb.b, pt, &uc, &vc, box), -1);
  EXPECT_EQ(uc, 7);
  EXPECT_NE(log.text().find("Error in checking of surface for closed condition"),
            std::string::npos);
  get_surface_range(&sb.b, pt, &uc, &vc, box);
  EXPECT_EQ(uc + vc, 0);
  EXPECT_EQ(box[0], 9.0);
}

}  // namespace
