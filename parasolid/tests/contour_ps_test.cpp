// Contour curves for the kernel: pcurve ends with a zero-length first or last leg moved
// along the curve. Fixture slots carry ids that are not their gco ids.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "parasolid/bridge/contour_ps.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"
#include "testsupport/run_log_capture.h"
#include "gco/records/cont_def.h"
#include "gco/records/conic.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "parasolid/bridge/ps_interface.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"

namespace {

struct units_guard {
  double saved = run_options.units_factor;
  explicit units_guard(double u) { run_options.units_factor = u; }
  ~units_guard() { run_options.units_factor = saved; }
};

// A degree-1 pcurve through the given x, y, z points (weights 2 to see they stay).
int add_polyline(gco_block* b, const std::vector<double>& xyz) {
  const int n = (int)xyz.size() / 3;
  std::vector<double> p;
  for (int i = 0; i < n; ++i) p.insert(p.end(), {xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2], 2.0});
  gco::pcurve* pc = create_pcurve(700, 1, n, p.data());
  return facefix::add_entity(b, GCO_PCURVE, 0, pc);
}

const double* pts(gco_block* b, int id) {
  return static_cast<gco::pcurve*>(gco_slot_at(b, id)->record)->points;
}

double dist(const double* a, const double* c) {
  return std::sqrt((a[0] - c[0]) * (a[0] - c[0]) + (a[1] - c[1]) * (a[1] - c[1]) +
                   (a[2] - c[2]) * (a[2] - c[2]));
}

TEST(FixPcurveCoincidentEnds, SecondPointMovedAlongTheCurve) {
  struct row {
    double units, third, moved;  // third point's distance, P1's distance from P0 (mm)
  } rows[] = {{1, 0.005, 0.0005}, {1, 0.5, 0.001}, {1, 20, 0.001}, {0.001, 20000, 1}};
  for (const row& r : rows) {
    units_guard u(r.units);
    facefix::fixture_block fb;
    // Leg P0 -> P2 along (3, 4, 0) / 5, P1 almost on P0.
    const double e = 1e-7 / r.units, dx = 0.6 * r.third, dy = 0.8 * r.third;
    const int id = add_polyline(&fb.b, {1, 1, 1, 1 + e, 1 - e, 1, 1 + dx, 1 + dy, 1, 9, 9, 9});
    ASSERT_EQ(fix_pcurve_coincident_ends(1, &id, &fb.b), 0) << r.third;
    const double* p = pts(&fb.b, id);
    EXPECT_NEAR(dist(p, p + 4), r.moved, 1e-9 * r.moved) << r.third;
    EXPECT_NEAR(dist(p + 4, p + 8) + dist(p, p + 4), dist(p, p + 8), 1e-9 * r.third) << r.third;
    EXPECT_EQ(p[7], 2.0);
    EXPECT_EQ(p[0], 1.0);
    EXPECT_EQ(p[12], 9.0);
  }
}

TEST(FixPcurveCoincidentEnds, LastButOnePointMovedTowardsThirdFromEnd) {
  units_guard u(1);
  facefix::fixture_block fb;
  const int id = add_polyline(&fb.b, {0, 0, 0, 0, 10, 0, 0, 10, 0.2, 0, 10, 0.2});
  ASSERT_EQ(fix_pcurve_coincident_ends(1, &id, &fb.b), 0);
  const double* p = pts(&fb.b, id);
  const double expect[3] = {0, 10, 0.2 - 0.001};
  EXPECT_LT(dist(p + 8, expect), 1e-12);
  EXPECT_EQ(p[4 + 2], 0.0);  // start leg has length: untouched
}

TEST(FixPcurveCoincidentEnds, ShortCurvesRefusedAndLaterCurvesUntouched) {
  units_guard u(1);
  facefix::fixture_block fb;
  gco::string* s = create_string({});
  const int other = facefix::add_entity(&fb.b, GCO_STRING, 0, s);
  const int two = add_polyline(&fb.b, {1, 2, 3, 1, 2, 3});
  const int tiny = add_polyline(&fb.b, {0, 0, 0, 0.000005, 0, 0, 0.00005, 0.00005, 0, 5, 5, 0});
  const int later = add_polyline(&fb.b, {0, 0, 0, 0, 0, 0, 1, 0, 0});
  const int good = add_polyline(&fb.b, {0, 0, 0, 1, 0, 0});
  gco_slot_at(&fb.b, two)->id = 900;  // ids are not gco ids
  const int lone = add_polyline(&fb.b, {4, 4, 4});
  const int l1[] = {other, good, two};
  EXPECT_EQ(fix_pcurve_coincident_ends(3, l1, &fb.b), -1);
  EXPECT_EQ(fix_pcurve_coincident_ends(1, &lone, &fb.b), -1);
  const int l2[] = {tiny, later};
  EXPECT_EQ(fix_pcurve_coincident_ends(2, l2, &fb.b), -1);
  EXPECT_EQ(pts(&fb.b, later)[4], 0.0);
  const int l3[] = {other, later, good};
  EXPECT_EQ(fix_pcurve_coincident_ends(3, l3, &fb.b), 0);
  EXPECT_NEAR(pts(&fb.b, later)[4], 0.001, 1e-15);
}

// ---- planar contour faces ----

struct contour_ps : ::testing::Test {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  void SetUp() override {
    freshrun::reset_run();
    reset_ps_interface_state();
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
  }
  void TearDown() override {
    psk_clear_faults();
    psk_stop_session();
    reset_ps_interface_state();
    freshrun::reset_run();
  }
  // Slots get ids 500 + gco id so that an id mistaken for a gco id shows.
  int add(int type, void* rec) {
    const int g = facefix::add_entity(b, type, 0, rec);
    gco_slot_at(b, g)->id = 500 + g;
    return g;
  }
  int segment(double x0, double y0, double x1, double y1) {
    const double p[6] = {x0, y0, 0, x1, y1, 0};
    return add(GCO_STRING, create_string({{302, 2, p}, {304, 0, nullptr}}));
  }
  // Closed polygon of strings in the order given.
  std::vector<int> polygon(const std::vector<double>& xy) {
    std::vector<int> ids;
    const size_t n = xy.size() / 2;
    for (size_t i = 0; i < n; ++i)
      ids.push_back(segment(xy[2 * i], xy[2 * i + 1], xy[2 * ((i + 1) % n)], xy[2 * ((i + 1) % n) + 1]));
    return ids;
  }
  // Arc in the xy plane about (cx, cy); clockwise seen from +z when cw.
  gco::conic* arc(double cx, double cy, double r, double a0, double a1, bool cw) {
    const double v[3] = {cx, cw ? -cy : cy, 0};
    const double up[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, down[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
    return create_conic(200, v, r, a0, a1, cw ? down : up);
  }
};

gco::cont_sol* region(const std::vector<std::vector<int>>& loops) {
  std::vector<gco::cont_dom*> doms;
  for (const auto& l : loops) {
    std::vector<int32_t> ids(l.begin(), l.end());
    std::vector<double> values(l.size(), 0.0);
    std::vector<char*> exps(l.size(), const_cast<char*>("0.0"));
    doms.push_back(create_cont_dom(2600, (int)l.size(), ids.data(), values.data(), exps.data()));
  }
  gco::cont_sol* s = create_cont_sol(2600, (int)doms.size(), doms.data(), 1);
  for (gco::cont_dom*& d : doms) free_cont_dom(&d);
  return s;
}

const double kPlane[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};

int count_of(int body, int cls) {
  int list = 0, count = 0, ifail = 0;
  IDCOEN(&body, &cls, &list, &count, &ifail);
  return ifail == 0 ? count : -1;
}

// Area of a sheet in model units squared.
double area_of(int body) {
  const int one = 1, sel = 14002;
  const double acc = 1;
  int l[5] = {0, 0, 0, 0, 0}, ifail = 0;
  MASSPR(&one, &body, &sel, &acc, &l[0], &l[1], &l[2], &l[3], &l[4], &ifail);
  EXPECT_EQ(ifail, 0);
  double a = 0;
  GTRLLI(&l[0], &one, &one, &a, &ifail);
  return a * ps_length_scale * ps_length_scale;
}

int curve_type(int curve) {
  const int max = 3;
  int types[3] = {0, 0, 0}, n = 0, ifail = 0;
  ENENTY(&curve, &max, types, &n, &ifail);
  return n >= 3 ? types[2] : 0;
}

int body_type(int body) {
  int t = 0, ifail = 0;
  ENBYTY(&body, &t, &ifail);
  return t;
}

TEST_F(contour_ps, topology_face_takes_a_hole_scribed_face_refuses_two_loops) {
  const double pi = std::acos(-1.0);
  std::vector<int> outer = polygon({0, 0, 10, 0, 10, 8, 0, 8});
  const int hole = add(GCO_CONIC, arc(4, 4, 2, 0, 2 * pi, true));
  gco::cont_sol* sol = region({outer, {hole}});
  ps_bridge_options.nocheck = 0;  // the made face must pass the body check
  int body = -1;
  ASSERT_EQ(contour_domain_face_ps(sol, b, kPlane, &body), 0) << psk_call_log_text();
  EXPECT_EQ(body_type(body), PSK_BODY_SHEET);
  EXPECT_EQ(count_of(body, PSK_CLASS_FACE), 1);
  EXPECT_EQ(count_of(body, PSK_CLASS_LOOP), 2);
  EXPECT_NEAR(area_of(body), 80 - 4 * pi, 1e-5);

  int scribed = -7;
  EXPECT_EQ(contour_plane_face_ps(sol, b, kPlane, &scribed), -1);
  EXPECT_EQ(scribed, -7);
  free_cont_dom_list(&sol);

  gco::cont_sol* one = region({outer});
  ASSERT_EQ(contour_plane_face_ps(one, b, kPlane, &scribed), 0);
  EXPECT_EQ(body_type(scribed), PSK_BODY_SHEET);
  EXPECT_NEAR(area_of(scribed), 80, 1e-6);
  EXPECT_EQ(run_status.write_status, 0);
  free_cont_dom_list(&one);
}

TEST_F(contour_ps, self_crossing_contour_is_refused_when_scribed) {
  testsupport::run_log_capture log;
  gco::cont_sol* bow = region({polygon({0, 0, 10, 10, 10, 0, 0, 10})});
  int body = -1;
  EXPECT_NE(contour_plane_face_ps(bow, b, kPlane, &body), 0);
  EXPECT_NE(log.str().find("Error - contour self intersects\n"), std::string::npos) << log.str();
  free_cont_dom_list(&bow);
  // A curve that cannot be evaluated is named by its slot's id, not its gco id.
  const int empty = add(GCO_STRING, create_string({}));
  gco::cont_sol* bad = region({{segment(0, 0, 1, 0), empty}});
  EXPECT_EQ(contour_plane_face_ps(bad, b, kPlane, &body), -1);
  const std::string want = "Error in evaluation of vertex for curve id " + std::to_string(500 + empty);
  EXPECT_NE(log.str().find(want), std::string::npos) << log.str();
  free_cont_dom_list(&bad);
}

TEST_F(contour_ps, scribed_curve_kinds) {
  const double pi = std::acos(-1.0);
  const double line2[8] = {0, 0, 0, 1, 3, 4, 0, 1};
  const double straight[16] = {0, 0, 0, 1, 1, 1, 0, 1, 2, 2, 0, 1, 3, 3, 0, 1};
  gco::conic* small = arc(0, 0, 5, 0, pi / 2, false);
  gco::pcurve* arc_pc = nullptr;
  ASSERT_EQ(conic_to_nurbs_pcurve(small, &arc_pc), 0);
  // Radii above 10000 kernel units (1e7 mm): sagitta 2.5e-6 mm (a line) and 0.025 mm.
  const double big = 2e7;
  struct row {
    int id;
    const char* kind;
    int type;
  } rows[] = {
      {add(GCO_PCURVE, create_pcurve(700, 1, 2, line2)), "line", PSK_CURVE_LINE},
      {add(GCO_PCURVE, create_pcurve(700, 3, 4, straight)), "line", PSK_CURVE_LINE},
      {add(GCO_PCURVE, arc_pc), "arc", PSK_CURVE_CIRCLE},
      {add(GCO_CONIC, small), "arc", PSK_CURVE_CIRCLE},
      {add(GCO_CONIC, arc(0, -big, big, pi / 2, pi / 2 + 1e-6, false)), "line", PSK_CURVE_LINE},
      {add(GCO_CONIC, arc(0, -big, big, pi / 2, pi / 2 + 1e-4, false)), nullptr, PSK_CURVE_BSPLINE},
      {segment(0, 0, 2, 1), "string", PSK_CURVE_LINE},
  };
  for (const row& r : rows) {
    const char* kind = "unset";
    int tag = 0;
    ASSERT_EQ(contour_edge_curve_ps(gco_slot_at(b, r.id), 1, &kind, &tag), 0) << r.id;
    EXPECT_EQ(curve_type(tag), r.type) << r.id;
    if (r.kind)
      EXPECT_STREQ(kind, r.kind) << r.id;
    else
      EXPECT_EQ(kind, nullptr) << r.id;
  }
}

// Open profile (10, a) -> (10, 4) -> (0, 4) -> (0, b) about the x axis: closed by the end
// line (when b is off the axis), the axis segment, the start line (when a is off).
TEST_F(contour_ps, open_profile_closed_against_the_axis) {
  const double axis_p[3] = {0, 0, 0}, axis_d[3] = {1, 0, 0};
  const double pi = std::acos(-1.0);
  // rc -1: a vertex left 0.005 mm off the axis segment is beyond the kernel's precision
  // (1e-8 m), so the kernel refuses the face and the caller falls back to the other form.
  struct row {
    int scribed;  // 0 topology face, 1 scribed (vase) face
    double a, b, angle;
    int rc, edges, type;
  } rows[] = {
      {0, 0.5, 0.5, pi, 0, 6, PSK_BODY_SHEET},     {0, 5e-6, 5e-6, pi, 0, 4, PSK_BODY_SHEET},
      {0, 0.5, 5e-6, pi, 0, 5, PSK_BODY_SHEET},    {0, 0.02, 0.5, pi, 0, 6, PSK_BODY_SHEET},
      {0, 0.005, 0.005, pi, -1, 0, 0},             {1, 0.005, 0.005, pi, 0, 6, PSK_BODY_SHEET},
      {1, 5e-7, 5e-7, pi, 0, 4, PSK_BODY_SHEET},   {1, 0.5, 5e-7, pi, 0, 5, PSK_BODY_SHEET},
      {1, 0.5, 0.5, 2 * pi, 0, 3, PSK_BODY_WIRE},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.scribed << " a " << r.a << " b " << r.b);
    std::vector<int> ids = {segment(10, r.a, 10, 4), segment(10, 4, 0, 4), segment(0, 4, 0, r.b)};
    gco::cont_sol* sol = region({ids});
    sol->cont_flag = 0;
    int body = -1;
    const int rc = r.scribed ? vase_face_ps(sol, b, kPlane, axis_p, axis_d, r.angle, &body)
                             : contour_domain_face_rot_ps(sol, b, kPlane, axis_p, axis_d, &body);
    free_cont_dom_list(&sol);
    ASSERT_EQ(rc, r.rc) << psk_call_log_text();
    if (rc != 0) continue;
    EXPECT_EQ(body_type(body), r.type);
    EXPECT_EQ(count_of(body, PSK_CLASS_EDGE), r.edges);
    if (r.type == PSK_BODY_SHEET) {
      // The closed rectangle [0, 10] x [0, 4], less the slivers left open near the axis.
      EXPECT_NEAR(area_of(body), 40.0, 0.06);
    }
  }
}

// Curves of the topology-built face: a pcurve on a circle within 0.01 mm becomes a kernel
// arc, one bulging 0.2 mm off it stays a B-curve.
TEST_F(contour_ps, topology_curve_kinds) {
  const double pi = std::acos(-1.0);
  gco::conic* quarter = arc(1, 2, 5, 0, pi / 3, false);
  gco::pcurve* exact = nullptr;
  ASSERT_EQ(conic_to_nurbs_pcurve(quarter, &exact), 0);
  ASSERT_EQ(exact->npoints, 3);  // one span: moving its middle point keeps it smooth
  gco::pcurve* bumped = copy_pcurve(&exact);
  bumped->points[4 * 1 + 0] += 0.5;  // the middle bulges about 0.2 off the circle
  free_conic(&quarter);
  struct row {
    int id;
    const char* kind;
    int type;
  } rows[] = {
      {add(GCO_PCURVE, exact), "arc", PSK_CURVE_CIRCLE},
      {add(GCO_PCURVE, bumped), "pcurve", PSK_CURVE_BSPLINE},
      {segment(0, 0, 2, 1), "string", PSK_CURVE_LINE},
  };
  for (const row& r : rows) {
    const char* kind = nullptr;
    int tag = 0;
    ASSERT_EQ(contour_curve_ps(gco_slot_at(b, r.id), 1, &kind, &tag), 0) << r.id;
    EXPECT_EQ(curve_type(tag), r.type) << r.id;
    EXPECT_STREQ(kind, r.kind) << r.id;
  }
}

}  // namespace
