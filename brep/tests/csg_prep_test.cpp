// CSG primitive preparation and its profile services: gather, a stand-in snap (the CSG
// driver's snap step is not built), apply; the records after it and the run-log lines.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "brep/faces/face_boundary.h"
#include "brep/shapes/csg_prep.h"
#include "brep/shapes/profile_ops.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/cont_def.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/feature_info.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/prot.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Each test gets a new fixture object, so the entity block starts fresh. The run state and the
// options are globals and are reset here, because tests assert write_status and one changes
// units_factor. The snap targets in g_targets are global too but are not reset, so a test that
// passes stand_in_snap has to fill them first.
class CsgPrep : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
  }
  void TearDown() override { reset_progress_log(); }
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
};

using vec3 = std::array<double, 3>;

// Divides by the length without testing it, so the argument must not be the zero vector. The
// division rounds, which is why the tests compare with the stored result and not with a
// hand-written value.
vec3 unit(vec3 v) {
  const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return {v[0] / n, v[1] / n, v[2] / n};
}

// --- the stand-in snap: every direction within 1e-6 of a target (or its negative)
// becomes that target with the direction's own sign ---

std::vector<vec3> g_targets;

// Expects a unit direction: the test is on the cosine, so a parallel vector of length 2 gives |c|
// - 1 = 1 and is left alone. A cosine within 1e-6 of 1 allows about 1.4e-3 radians, far more than
// the 1e-9 tilts used below. The target is copied, not approached, so the tests can compare with
// tolerance 0; a negated zero still equals zero.
void snap_to_targets(double* d) {
  for (const vec3& t : g_targets) {
    const double c = d[0] * t[0] + d[1] * t[1] + d[2] * t[2];
    if (std::fabs(std::fabs(c) - 1.0) < 1e-6) {
      for (int k = 0; k < 3; ++k) d[k] = c > 0 ? t[k] : -t[k];
      return;
    }
  }
}

// Changes directions in place and nothing else: the point and d of a plane entry stay as they were
// gathered. Returning 0 reports success to the preparation, which then goes on to write the
// entries back.
int stand_in_snap(prim_direction_sets& sets) {
  for (prim_direction_set& s : sets) {
    for (csg_plane_entry& p : s.planes) snap_to_targets(p.normal);
    for (csg_axis_entry& a : s.axes) snap_to_targets(a.dir);
    for (csg_vector_entry& v : s.vectors) snap_to_targets(v.dir);
  }
  return 0;
}

// One sign per axis is enough, since snap_to_targets matches a target's negative as well.
const std::vector<vec3> kAxes = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// --- fixtures ---

int add_slot(gco_block* b, int type, void* record) { return facefix::add_entity(b, type, 'g', record); }

// Keeps a x + b y + c z + d = 0 true at org by taking d = -n . org. The normal is the plain cross
// product, not normalised: axes of unit length at right angles give a unit normal, while nearly
// parallel ones give a very short one, which the degenerate test relies on.
int add_plane_entity(gco_block* b, const double org[3], const double u[3], const double v[3]) {
  double n[3];
  vec_cross(u, v, n);
  return add_slot(b, GCO_PLANE, create_plane(2500, n[0], n[1], n[2], -vec_dot(n, org), org, u, v));
}

// The kind must fit the record behind prim, because readers such as fingerprint and prim<T> choose
// their cast from it: 3 and 4 go with prot, 6 with prswp, 8 with plswp, 9 with pprmd, 10 with
// plane, 12 with pofst, 13 with pproj.
int add_psol(gco_block* b, int kind, void* prim) {
  gco::psol* p = create_psol(2600, kind);
  p->prim = prim;
  return facefix::add_entity(b, GCO_PSOL, 'n', p);
}

// An unchecked cast from the slot's record: the id must name a solid primitive entity whose kind
// goes with T. The pointer leads into the stored record, so writing through it changes the operand
// itself.
template <class T>
T* prim(gco_block* b, int id) {
  return static_cast<T*>(static_cast<gco::psol*>(b->slots[id].record)->prim);
}

// Owns a feature_info for the length of one builder call and frees it in the destructor, whichever
// way the function is left. Do not copy a holder: both copies would hold and free the same
// pointer.
struct feature_holder {
  gco::feature_info* f = create_feature_info(0);
  ~feature_holder() { free_feature_info(&f); }
};

// Takes x, y, z triples and counts points as size / 3, so a leftover number or two would not be
// counted. The points go into the first section, which the tests later read back as sections[0].
int add_string(gco_block* b, std::initializer_list<double> xyz) {
  std::vector<double> p(xyz);
  return add_slot(b, GCO_STRING,
                  create_string({{301, static_cast<int32_t>(p.size() / 3), p.data()}, {304, 0, nullptr}}));
}

// A closed rectangle of four string segments in the plane z = z0.
std::vector<int> add_rectangle(gco_block* b, double x0, double y0, double x1, double y1, double z0) {
  // The sides run head to tail around the corners, so the four start points are exactly the four
  // corners and their mean is the rectangle's centre. For 0, 0 to 2, 1 the starts (0, 0), (2, 0),
  // (2, 1), (0, 1) average to (1, 0.5).
  return {add_string(b, {x0, y0, z0, x1, y0, z0}), add_string(b, {x1, y0, z0, x1, y1, z0}),
          add_string(b, {x1, y1, z0, x0, y1, z0}), add_string(b, {x0, y1, z0, x0, y0, z0})};
}

// A half circle parallel to z = 0, from angle 0 to pi, so it starts at centre + (r, 0, 0). That
// start point enters the profile centre, and projecting the arc onto a plane is an error, which
// several tests use on purpose.
int add_arc(gco_block* b, const double centre[3], double r) {
  const double orient[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  return add_slot(b, GCO_CONIC, create_conic(200, centre, r, 0.0, kPi, orient));
}

// Makes one contour holding the given curves. A frame is nine numbers: origin in 0 to 2, x axis in
// 3 to 5, y axis in 6 to 8, and the plane's normal is x cross y. The caller has to release the
// result with free_cont_def.
gco::cont_def* profile_of(const std::vector<int>& ids, const double frame[9]) {
  const int n = static_cast<int>(ids.size());
  return build_cont_def(1, &n, ids.data(), 1, frame);
}

// With limit type 1 the start and end distances bound the sweep; the other type used here takes
// the two limit frames. Both frames start out as the plane z = 0, so a test that wants separate
// limit planes overwrites frame1 and frame2 afterwards.
int add_prism(gco_block* b, const std::vector<int>& ids, const double frame[9], const double dir[3],
              int limit_type, double start, double end) {
  feature_holder fh;
  gco::cont_def* def = profile_of(ids, frame);
  const double f0[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  gco::plswp* sw = create_plswp(2600, fh.f, def, dir, limit_type, start, "s", end, "e", f0, f0, 0.0,
                                "0.0", 0.0, "0.0", 0.0, "0.0", 0);
  free_cont_def(&def);
  return add_psol(b, 8, sw);
}

// Serves three kinds with the same two points: 3 is a cylinder, 4 a cone and 1 a sphere. The sizes
// are fixed at 1, as the tests look at the axis points alone.
int add_prot(gco_block* b, int kind, const double p1[3], const double p2[3]) {
  feature_holder fh;
  return add_psol(b, kind, create_prot(2600, fh.f, p1, p2, 1.0, "1", 1.0, "1", 1.0, "1"));
}

// Moves on by one character after a hit, so overlapping hits count as well: "aa" is found twice in
// "aaa".
size_t count_of(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t p = text.find(needle); p != std::string::npos; p = text.find(needle, p + 1)) ++n;
  return n;
}

// Ten decimals have to match the log's own format digit for digit. They are also just fine enough
// to show the tilts used here: 1e-9 prints as 0.0000000010.
std::string fmt3(const char* lead, const double* v) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "%s%.10f %.10f %.10f\n", lead, v[0], v[1], v[2]);
  return buf;
}

std::string fmt2(const char* lead, double a, double c) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "%s%.10f to %.10f\n", lead, a, c);
  return buf;
}

std::string blanks(int n) { return std::string(n, ' '); }

// The three lines of a component-wise report.
std::string component_report(const std::string& head, int indent, const double* o, const double* n) {
  // The indent must equal the length of the head, so that the three old values stand in one
  // column. "Prism vector change from " has 25 characters and goes with 25; "Vase plane x vector
  // change from " has 32 and goes with 32.
  return fmt2(head.c_str(), o[0], n[0]) + fmt2(blanks(indent).c_str(), o[1], n[1]) +
         fmt2(blanks(indent).c_str(), o[2], n[2]);
}

// A tolerance of 0 asks for equal values, which the tests use wherever a snapped direction has to
// be the target itself. It still takes -0.0 as equal to 0.0.
void expect_near3(const double* a, const double* b, double tol, const char* what) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], tol) << what << " [" << k << "]";
}

// Searches whatever text it is given, and the tests hand it the whole log. A false result
// therefore means that neither a change nor an error was written during the run.
bool is_report_line(const std::string& t) {
  return t.find("change") != std::string::npos || t.find("Error") != std::string::npos;
}

// ===== profile services =====

TEST_F(CsgPrep, ProfileCentreOfStartPoints) {
  testlog::captured_log log;
  const double frame[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};  // the plane z = 1
  const int s = add_string(b, {2, 0, 3, 5, 5, 5});
  // Curve points are x, y, z and a weight, stored relative to the curve's origin. The first point
  // (1, 1, 0) plus the origin (-3, 1, 4) gives the start (-2, 2, 4) used in the table below.
  const double pts[8] = {1, 1, 0, 1, 9, 9, 9, 1};
  const double knots[2] = {0, 1}, origin[3] = {-3, 1, 4}, ext[2] = {0, 1};
  const int p = add_slot(b, GCO_PCURVE, create_pcurve(702, 1, 2, pts, knots, origin, 0, ext, 0, 0, 0, 0, 0));
  // An ellipse of half-axes 3 and 1 about (1, 2, 0) from angle pi/2: its start (1, 3, 0).
  const double ec[3] = {1, 2, 0}, orient[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const int e = add_slot(b, GCO_CONIC, create_conic(204, ec, 0.0, 3.0, 1.0, kPi / 2, kPi, orient));
  const double o[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  const int bad = add_plane_entity(b, o, u, v);
  struct centre_case {
    const char* name;
    std::vector<int32_t> ids;
    double centre[3];
    // The expected size is the greatest distance from the projected centre to a start point. In
    // the first case (2, 0, 3) lies 3 from the centre (0, 1, 1) and (-2, 2, 4) lies sqrt(14),
    // about 3.74, so the second one counts.
    double size;
    int result;
  } cases[] = {
      // Starts (2, 0, 3) and (-2, 2, 4): mean (0, 1, 3.5) onto z = 1.
      {"string_and_pcurve", {s, p}, {0, 1, 1}, std::sqrt(4 + 1 + 9.0), 0},
      {"ellipse", {e}, {1, 3, 1}, 1.0, 0},
      {"unsupported_left_out", {s, bad}, {2, 0, 1}, 2.0, -1},
      {"empty", {}, {0, 0, 1}, 0.0, 0},
  };
  for (const centre_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Values that no case expects, so an output left unwritten shows up as a failure. The empty
    // case relies on this: it must still deliver the plane's origin and a size of 0.
    double centre[3] = {-7, -7, -7}, size = -1;
    EXPECT_EQ(pyramid_contour_centre(b, static_cast<int>(c.ids.size()), c.ids.data(), frame, centre, &size),
              c.result);
    expect_near3(centre, c.centre, 1e-14, "centre");
    EXPECT_NEAR(size, c.size, 1e-14);
    if (!c.ids.empty()) {
      // The contour-definition form is the same rule.
      gco::cont_def* def = profile_of(std::vector<int>(c.ids.begin(), c.ids.end()), frame);
      double c2[3], s2 = -1;
      EXPECT_EQ(contour_def_centre(b, def, frame, c2, &s2), c.result);
      // Tolerance 0, because both forms have to run the same arithmetic and not merely agree
      // closely.
      expect_near3(c2, centre, 0.0, "contour_def_centre");
      EXPECT_EQ(s2, size);
      free_cont_def(&def);
    }
  }
  // Two lines, since the case with the plane entity goes once through the id list and once through
  // the contour definition, and each pass reports the one curve it leaves out.
  EXPECT_EQ(count_of(log.text(), "Error in curve point calc for type 22\n"), 2u) << log.text();
  // Axes that give no normal: the unprojected mean, size untouched.
  const double flat[9] = {0, 0, 1, 1, 0, 0, 2, 0, 0};
  const int32_t ids[2] = {s, p};
  double centre[3], size = -1;
  EXPECT_EQ(pyramid_contour_centre(b, 2, ids, flat, centre, &size), -1);
  const double mean[3] = {0, 1, 3.5};
  expect_near3(centre, mean, 1e-14, "unprojected mean");
  EXPECT_EQ(size, -1);
}

TEST_F(CsgPrep, ProfileProjectionGoesOnPastAConic) {
  testlog::captured_log log;
  const int s = add_string(b, {0, 0, 0.5, 2, 1, -0.3, 1, 4, 0.2});
  const double pts[12] = {0, 0, 0, 1, 1, 2, 0.7, 0.5, 3, 0, -0.4, 1};
  const double knots[4] = {0, 0, 1, 1}, origin[3] = {1, 1, 1}, ext[2] = {0, 1};
  const int p = add_slot(b, GCO_PCURVE, create_pcurve(702, 2, 3, pts, knots, origin, 0, ext, 0, 1, 0, 0, 0));
  const double c[3] = {1, 1, 0};
  const int a = add_arc(b, c, 1.0);
  const double o[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  const int bad = add_plane_entity(b, o, u, v);
  // A tilted plane through (0, 0, 0.1).
  const double org[3] = {0, 0, 0.1};
  const vec3 X = unit({1, 0, 0.2}), Y = unit({0, 1, -0.1});
  const double frame[9] = {org[0], org[1], org[2], X[0], X[1], X[2], Y[0], Y[1], Y[2]};
  // The order matters: the arc stands before the string and the plane entity before the pcurve. If
  // the projection stopped at its first failure, the good curves behind it would stay off the
  // plane and the distance checks below would fail.
  const int32_t ids[4] = {a, s, bad, p};
  EXPECT_LT(project_pyramid_contour_to_plane(b, 4, ids, frame), 0);
  const std::string t = log.text();
  EXPECT_EQ(count_of(t, "Error in projection of conic\n"), 1u) << t;
  EXPECT_EQ(count_of(t, "Error in projection of curce type 22\n"), 1u) << t;
  double n[3];
  vec_cross(frame + 3, frame + 6, n);
  vec_normalize(n);
  // Signed distance from the tilted plane: the part of q - org along the unit normal n. It needs n
  // normalised, otherwise the tolerances below would be scaled by its length.
  auto off = [&](const double* q) {
    double r[3];
    vec_sub(q, org, r);
    return vec_dot(r, n);
  };
  const auto* str = static_cast<gco::string*>(b->slots[s].record);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(off(str->sections[0].points + 3 * i), 0.0, 1e-14);
  auto* pc = static_cast<gco::pcurve*>(b->slots[p].record);
  // Nine samples along the curve and not just its control points, so the projected curve itself is
  // shown to lie in the plane.
  for (int i = 0; i <= 8; ++i) {
    const double t8 = i / 8.0;
    double q[3];
    ASSERT_EQ(eval_pcurve_points(pc, 1, &t8, 0, q), 0);
    EXPECT_NEAR(off(q), 0.0, 1e-13) << "pcurve at " << t8;
  }
  // The contour-definition form over the same curves.
  gco::cont_def* def = profile_of({s, p}, frame);
  // The same call succeeds here because this profile has neither the conic nor the plane entity,
  // and curves already on the plane may be projected again.
  EXPECT_EQ(project_contour_to_plane(b, def, frame, frame + 3, frame + 6), 0);
  free_cont_def(&def);
}

TEST_F(CsgPrep, UvCurveBoxSides) {
  // The curve's origin is its start point and the control points are offsets from it, so the first
  // one is zero. The caller owns the curve; the loop below frees it after use.
  auto line = [](double u0, double v0, double u1, double v1) {
    const double pts[8] = {0, 0, 0, 1, u1 - u0, v1 - v0, 0, 1};
    const double knots[2] = {0, 1}, origin[3] = {u0, v0, 0}, ext[2] = {0, 1};
    return create_pcurve(702, 1, 2, pts, knots, origin, 0, ext, 0, 0, 0, 0, 0);
  };
  struct side_case {
    const char* name;
    gco::pcurve* pc;
    // The tolerance is inclusive. With 0.5 a curve at u = 2.5 is exactly 0.5 from the side u = 2
    // and is accepted, while 2.5625 is refused. These numbers are exact in binary, so rounding
    // cannot tip the comparison, and v from 0.25 to 0.75 keeps the curve off both v sides.
    double tol;
    // Side codes for the box 0 to 2 by 0 to 1: 1 is least v, 2 greatest v, 3 least u, 4 greatest
    // u, and 0 means that the curve does not run along one side.
    int side;
  } cases[] = {
      {"u_max_within_half_tol", line(2.0005, 0.2, 1.9996, 0.8), 0.001, 4},
      {"diagonal", line(0, 0, 2, 1), 0.001, 0},
      {"v_min", line(0.1, 0.0, 1.5, 0.0), 0.001, 1},
      {"v_max", line(0.1, 1.0, 1.5, 1.0), 0.001, 2},
      {"u_min", line(0.0, 0.1, 0.0, 0.9), 0.001, 3},
      {"difference_equal_to_tol", line(2.5, 0.25, 2.5, 0.75), 0.5, 4},
      {"just_past_tol", line(2.5625, 0.25, 2.5625, 0.75), 0.5, 0},
      {"no_points", create_pcurve(0), 0.001, 1},
  };
  for (side_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(uv_curve_box_side(c.pc, 0.0, 0.0, 2.0, 1.0, c.tol), c.side);
    free_pcurve(&c.pc);
  }
  // A missing curve gives 0, unlike the curve without points in the table, which is reported on
  // side 1.
  EXPECT_EQ(uv_curve_box_side(nullptr, 0, 0, 1, 1, 0.1), 0);
}

// Lays the net out row by row with weight 0.5 on each point, so a test can see that snapping
// leaves the weights alone. The surface origin is zero, so the row values are the coordinates
// themselves. xyz must hold 3 * rows * cols numbers.
gco::psurface* net_of(int rows, int cols, const std::vector<double>& xyz) {
  std::vector<double> pts;
  for (int i = 0; i < rows * cols; ++i) pts.insert(pts.end(), {xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2], 0.5});
  std::vector<double> uk(cols), vk(rows);
  for (int i = 0; i < cols; ++i) uk[i] = i;
  for (int i = 0; i < rows; ++i) vk[i] = i;
  const double origin[3] = {0, 0, 0};
  return create_psurface(802, 1, 1, cols, rows, pts.data(), 0.0, uk.data(), vk.data(), origin, 0, 0, 0, 0, 0, 0, 0);
}

TEST_F(CsgPrep, ControlNetSnapping) {
  // First row x: 0, 1e-8, 2e-7, 5, 5 - 1e-7, 5 (second row 5 higher in y).
  const double xs[6] = {0, 1e-8, 2e-7, 5, 5 - 1e-7, 5};
  // The second row is also shifted by 3e-8 in x, so the values have to be brought together between
  // rows as well as along a row: 5 + 3e-8 above 5 must end as 5, and 2e-7 + 3e-8 must end as 0.
  std::vector<double> xyz;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 6; ++c) xyz.insert(xyz.end(), {xs[c] + (r ? 3e-8 : 0.0), 5.0 * r, 1.0});
  gco::psurface* s = net_of(2, 6, xyz);
  snap_psurface_control_net(s, 1e-6);
  const double want[6] = {0, 0, 0, 5, 5, 5};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 6; ++c) {
      EXPECT_EQ(s->rows[r][4 * c], want[c]) << r << "," << c;
      EXPECT_EQ(s->rows[r][4 * c + 1], 5.0 * r);
      EXPECT_EQ(s->rows[r][4 * c + 2], 1.0);
      EXPECT_EQ(s->rows[r][4 * c + 3], 0.5);
    }
  free_psurface(&s);
  // A corner value of 5e-7 becomes 0; a value 2e-6 from its neighbours is kept.
  gco::psurface* t = net_of(2, 2, {5e-7, 0, 0,  1, 0, 0,  0, 1, 2e-6,  1, 1, 0});
  // A non-zero cache is planted so that the test can see the snap clear it once the net has
  // changed.
  t->closure_cache = 5;
  snap_psurface_control_net(t, 1e-6);
  EXPECT_EQ(t->rows[0][0], 0.0);
  EXPECT_EQ(t->rows[1][2], 2e-6);
  EXPECT_EQ(t->closure_cache, 0);
  free_psurface(&t);
}

// ===== preparation =====

void put3(std::vector<double>& out, const double* v, int n = 3) { out.insert(out.end(), v, v + n); }

// A missing curve leaves a marker number, so a uv curve that is built or dropped changes the
// fingerprint even when nothing else does.
void put_pcurve(std::vector<double>& out, const gco::pcurve* pc) {
  if (!pc) {
    out.push_back(-12345);
    return;
  }
  put3(out, pc->origin);
  put3(out, pc->points, 4 * pc->npoints);
}

void put_profile(std::vector<double>& out, const gco::cont_def* d) {
  if (d) put3(out, d->frame, 9);
}

// Every number the preparation may change, slot by slot.
std::vector<double> fingerprint(gco_block* b) {
  // The result is one flat list, meant to be compared with another taken from the same block.
  // Slots without header or record are passed over, and the id in front of each slot's numbers
  // ties them to it. A primitive kind without a case of its own adds just its kind number.
  std::vector<double> out;
  for (int i = 0; i < b->count; ++i) {
    const gco_slot& s = b->slots[i];
    if (!s.header || !s.record) continue;
    out.push_back(s.id);
    switch (s.header->type) {
      case GCO_PLANE: {
        auto* p = static_cast<gco::plane*>(s.record);
        const double abcd[4] = {p->a, p->b, p->c, p->d};
        put3(out, abcd, 4);
        put3(out, p->org);
        put3(out, p->uvec);
        put3(out, p->vvec);
        break;
      }
      case GCO_STRING: {
        auto* st = static_cast<gco::string*>(s.record);
        for (int k = 0; k < st->nsections; ++k) put3(out, st->sections[k].points, 3 * st->sections[k].npoints);
        break;
      }
      case GCO_PCURVE: put_pcurve(out, static_cast<gco::pcurve*>(s.record)); break;
      case GCO_CONIC: put3(out, static_cast<gco::conic*>(s.record)->vertex); break;
      case GCO_PSURFACE: {
        auto* ps = static_cast<gco::psurface*>(s.record);
        for (int r = 0; r < ps->nrows; ++r) put3(out, ps->rows[r], 4 * ps->ncols);
        break;
      }
      case GCO_FACE: {
        auto* f = static_cast<gco::face*>(s.record);
        const int n = face_edge_use_count(f);
        // Either the whole edgecurve array or a single entry may be null; both give the marker,
        // once per edge use, so the list keeps its place.
        for (int k = 0; k < n; ++k) put_pcurve(out, f->edgecurve ? f->edgecurve[k] : nullptr);
        break;
      }
      case GCO_PSOL: {
        auto* p = static_cast<gco::psol*>(s.record);
        out.push_back(p->kind);
        switch (p->kind) {
          case 3: case 4: {
            auto* r = static_cast<gco::prot*>(p->prim);
            put3(out, r->base_point);
            put3(out, r->top_point);
            break;
          }
          case 6: {
            auto* r = static_cast<gco::prswp*>(p->prim);
            put3(out, r->axis_point);
            put3(out, r->axis_dir);
            put_profile(out, r->profile);
            break;
          }
          case 8: {
            auto* r = static_cast<gco::plswp*>(p->prim);
            put3(out, r->direction);
            out.push_back(r->limit1);
            out.push_back(r->limit2);
            put3(out, r->frame1, 9);
            put3(out, r->frame2, 9);
            put_profile(out, r->profile);
            break;
          }
          case 9: put3(out, static_cast<gco::pprmd*>(p->prim)->frame, 9); break;
          case 10: {
            auto* pl = static_cast<gco::plane*>(p->prim);
            put3(out, pl->org);
            put3(out, pl->uvec);
            put3(out, pl->vvec);
            break;
          }
          // The base id belongs in the list because applying an offset can switch it from a face
          // to that face's surface.
          case 12: out.push_back(static_cast<gco::pofst*>(p->prim)->sheet_id); break;
          case 13: {
            auto* r = static_cast<gco::pproj*>(p->prim);
            put3(out, r->direction);
            put3(out, r->frame, 9);
            break;
          }
          default: break;
        }
        break;
      }
      default: break;
    }
  }
  return out;
}

int add_vase(gco_block* b, const std::vector<int>& ids, const double frame[9], const double pt[3],
             const double dir[3]) {
  feature_holder fh;
  gco::cont_def* def = profile_of(ids, frame);
  gco::prswp* r = create_prswp(2600, fh.f, def, pt, dir, 0.0, "0", 360.0, "360", 0.0, "0", 0.0, "0");
  free_cont_def(&def);
  return add_psol(b, 6, r);
}

// Unlike the prism and the vase, this primitive takes the curve ids directly and keeps its plane
// in its own frame, without a contour definition.
int add_pyramid(gco_block* b, const std::vector<int>& ids, const double frame[9], const double apex[3]) {
  feature_holder fh;
  std::vector<int32_t> v(ids.begin(), ids.end());
  return add_psol(b, 9, create_prmd(2600, fh.f, static_cast<int>(v.size()), v.data(), apex, frame));
}

int add_project(gco_block* b, int ref, const double dir[3], const double frame[9]) {
  feature_holder fh;
  return add_psol(b, 13, create_pproj(2600, fh.f, ref, dir, frame));
}

int add_offset(gco_block* b, int base) {
  feature_holder fh;
  return add_psol(b, 12, create_pofst(2600, fh.f, base, 1.0, "1", 0.0, "0"));
}

TEST_F(CsgPrep, AlignedOperandsAreWrittenBackUnchangedAndSilently) {
  testlog::captured_log log;
  g_targets = kAxes;
  const double o[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0}, Z[3] = {0, 0, 1};
  const double mZ[3] = {0, 0, -1};
  // The order of the pushes fixes the set indices checked at the end: 0 plane, 1 box, 2 cylinder,
  // 3 cone, 4 and 5 prisms, 6 vase, 7 pyramid, 8 plane primitive, 9 project, 10 offset, 11 the
  // first plane again. Insert a new operand at the end or adjust those indices.
  std::vector<int> ops;
  ops.push_back(add_plane_entity(b, o, X, Y));
  const facefix::fixture box = facefix::add_box(b);
  const std::vector<int> box_faces = box.faces;
  ops.push_back(box.solid);
  const double p1[3] = {1, 2, 3}, p2[3] = {1, 2, 8};
  ops.push_back(add_prot(b, 3, p1, p2));
  // The cone's points are swapped, so its axis runs along -z and has to match a target through its
  // negative.
  ops.push_back(add_prot(b, 4, p2, p1));
  const double frame[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const double c[3] = {1, 0.5, 0};
  std::vector<int> profile = add_rectangle(b, 0, 0, 2, 1, 0);
  profile.push_back(add_arc(b, c, 0.25));
  ops.push_back(add_prism(b, profile, frame, Z, 1, -1.0, 5.0));
  ops.push_back(add_prism(b, add_rectangle(b, 0, 0, 2, 1, 0), frame, mZ, 2, 0.0, 0.0));
  const double side[9] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
  ops.push_back(add_vase(b, add_rectangle(b, 1, 0, 2, 1, 0), frame, o, Y));
  const double apex[3] = {1, 0.5, 3};
  ops.push_back(add_pyramid(b, add_rectangle(b, 0, 0, 2, 1, 0), frame, apex));
  ops.push_back(add_psol(b, 10, create_plane(2500, 0, -1, 0, 0, o, X, Z)));
  ops.push_back(add_project(b, ops[1], Z, side));
  ops.push_back(add_offset(b, ops[0]));
  ops.push_back(ops[0]);  // an operand of two operations has two sets
  // The box faces' uv curves as the gather would build them.
  for (int fid : box_faces) ASSERT_EQ(generate_face_edge_data_unit(b, fid), 0);
  // Taken after the uv curves exist. Had the gather been the first to build them, the markers for
  // missing curves would turn into numbers and the lists would differ without any operand having
  // moved.
  const std::vector<double> before = fingerprint(b);
  prim_direction_sets sets;
  EXPECT_EQ(prepare_csg_operands(b, ops, stand_in_snap, &sets), 0);
  const std::vector<double> after = fingerprint(b);
  // The sizes must agree before the loop, which reads both lists with one index.
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], before[i]) << "number " << i;
  EXPECT_FALSE(is_report_line(log.text())) << log.text();
  EXPECT_EQ(run_status.write_status, 0);
  ASSERT_EQ(sets.size(), ops.size());
  EXPECT_EQ(sets[1].planes.size(), 6u);                              // box faces
  EXPECT_EQ(sets[2].axes.size(), 1u);                                // cylinder
  EXPECT_EQ(sets[4].vectors.size(), 1u);                             // prism: sweep vector,
  EXPECT_EQ(sets[4].planes.size(), 1u + 2u + 4u);                    // profile, limits, sides,
  EXPECT_EQ(sets[4].axes.size(), 1u);                                // the arc's axis
  EXPECT_EQ(sets[5].axes.size(), 0u);                                // swept against its normal
  EXPECT_EQ(sets[5].planes.size(), 1u + 2u + 4u);                    // limit planes given
  EXPECT_EQ(sets[11].planes.size(), 1u);
}

// Two plane entities whose normals differ by about 1e-9: one shared normal afterwards; only
// the plane that moved is reported, with a pair of lines for u and for v.
TEST_F(CsgPrep, NearlyParallelPlanesShareOneNormal) {
  testlog::captured_log log;
  const vec3 n0 = unit({1, 2, 3});
  g_targets = {n0};
  // (2, -1, 0) is at right angles to (1, 2, 3), as 2 - 2 + 0 = 0. With v0 = n0 x u0 this gives u0
  // x v0 = n0, so the first plane already has the target normal and should not be reported.
  const vec3 u0 = unit({2, -1, 0});
  double v0[3];
  vec_cross(n0.data(), u0.data(), v0);
  const double org1[3] = {1, 1, 1}, org2[3] = {5, -2, 0.5};
  // The second plane's axes turned by 1e-9 about an axis across them.
  const vec3 k = unit({0.3, -0.8, 0.5});
  // Turns v by 1e-9 radians about k using the first-order formula v + angle * (k x v). The part
  // left out is of the order of 1e-18, below double precision, and normalising restores unit
  // length.
  auto turn = [&](const double* v, double* out) {
    double kxv[3];
    vec_cross(k.data(), v, kxv);
    for (int i = 0; i < 3; ++i) out[i] = v[i] + 1e-9 * kxv[i];
    vec_normalize(out);
  };
  double u2[3], v2[3];
  turn(u0.data(), u2);
  turn(v0, v2);
  const int a = add_plane_entity(b, org1, u0.data(), v0);
  const int c = add_plane_entity(b, org2, u2, v2);
  auto* pa = static_cast<gco::plane*>(b->slots[a].record);
  auto* pc = static_cast<gco::plane*>(b->slots[c].record);
  double old_u[3], old_v[3];
  // The old axes are saved before the run, because the preparation overwrites them in the record
  // and the report has to show both.
  for (int i = 0; i < 3; ++i) old_u[i] = pc->uvec[i], old_v[i] = pc->vvec[i];
  // A Plane primitive on the same tilted axes goes the same way.
  double n2[3];
  vec_cross(u2, v2, n2);
  const int prim_plane = add_psol(b, 10, create_plane(2500, n2[0], n2[1], n2[2], -vec_dot(n2, org2), org2, u2, v2));
  auto* pp = prim<gco::plane>(b, prim_plane);
  EXPECT_EQ(prepare_csg_operands(b, {a, c, prim_plane}, stand_in_snap), 0);
  for (gco::plane* p : {pa, pc, pp}) {
    const double abc[3] = {p->a, p->b, p->c};
    expect_near3(abc, n0.data(), 0.0, "normal");
    // d must be computed again from the snapped normal; the old d belongs to the old normal and
    // would shift the plane by an amount that grows with its distance from the origin.
    EXPECT_EQ(p->d, -vec_dot(n0.data(), p->org));
    EXPECT_NEAR(vec_dot(p->uvec, n0.data()), 0.0, 1e-15);
    EXPECT_NEAR(vec_dot(p->vvec, n0.data()), 0.0, 1e-15);
    EXPECT_NEAR(vec_norm(p->uvec), 1.0, 1e-15);
    double uxv[3];
    vec_cross(p->uvec, p->vvec, uxv);
    expect_near3(uxv, n0.data(), 1e-15, "u x v");
  }
  // Both pairs of lines carry the same heading, first with the values of u and then with those of
  // v, so the numbers tell them apart. The 23 blanks plus "to   " make up the 28 characters of the
  // heading.
  const std::string want = fmt3("Plane u vector changed from ", old_u) + fmt3((blanks(23) + "to   ").c_str(), pc->uvec) +
                           fmt3("Plane u vector changed from ", old_v) + fmt3((blanks(23) + "to   ").c_str(), pc->vvec);
  EXPECT_NE(log.text().find(want), std::string::npos) << log.text();
  // Searching again from one character past the first hit proves a second, identical block: the
  // plane primitive was built on the same tilted axes as the plane entity.
  EXPECT_NE(log.text().find(want, log.text().find(want) + 1), std::string::npos) << log.text();
  // Two moved planes with two axes each make four. A fifth would mean that the plane already on
  // the target was reported too.
  EXPECT_EQ(count_of(log.text(), "Plane u vector changed from"), 4u) << log.text();
}

TEST_F(CsgPrep, CylinderAndConeAxesFollowTheSnappedDirection) {
  testlog::captured_log log;
  g_targets = kAxes;
  const double p1[3] = {1, 2, 3}, p2[3] = {1 + 3e-9, 2, 13}, q2[3] = {1, 2, 3 + 5e-7};
  const int cyl = add_prot(b, 3, p1, p2);
  const int cone = add_prot(b, 4, p1, p2);
  const int tiny = add_prot(b, 3, p1, q2);
  prim_direction_sets sets;
  EXPECT_EQ(prepare_csg_operands(b, {cyl, cone, tiny}, stand_in_snap, &sets), 0);
  EXPECT_EQ(sets[2].axes.size(), 0u);  // 5e-7 apart: no direction lent
  // The axis must keep its length when its direction is snapped. The squared offset 9e-18 is lost
  // beside 100 in double precision, so L is 10 and the second point comes out at (1, 2, 13).
  const double L = std::sqrt(9e-18 + 100.0);
  const double want2[3] = {1, 2, 3 + L};
  for (int id : {cyl, cone}) {
    auto* r = prim<gco::prot>(b, id);
    expect_near3(r->base_point, p1, 0.0, "point 1 stays");
    expect_near3(r->top_point, want2, 1e-14, "point 2");
    EXPECT_EQ(r->top_point[0], 1.0);
  }
  EXPECT_EQ(prim<gco::prot>(b, tiny)->top_point[2], q2[2]);
  const std::string t = log.text();
  const double* n2 = prim<gco::prot>(b, cyl)->top_point;
  // Cylinder and cone reports are laid out differently: the cylinder's second pair of points is
  // indented further than its first, while the cone's four lines share one column. The blanks have
  // to follow each layout.
  const std::string cyl_lines = fmt3("Cylinder axis pts change from ", p1) + fmt3((blanks(25) + "to   ").c_str(), p1) +
                                fmt3((blanks(29) + "and from ").c_str(), p2) + fmt3((blanks(33) + "to   ").c_str(), n2);
  const std::string cone_lines = fmt3("Cone axis pts change from ", p1) + fmt3((blanks(21) + "to   ").c_str(), p1) +
                                 fmt3((blanks(17) + "and from ").c_str(), p2) + fmt3((blanks(21) + "to   ").c_str(), n2);
  EXPECT_NE(t.find(cyl_lines), std::string::npos) << t;
  EXPECT_NE(t.find(cone_lines), std::string::npos) << t;
  EXPECT_EQ(count_of(t, "axis pts change"), 2u) << t;
}

// A prism whose sweep vector and profile plane are off the axes by 1e-9, with its profile
// far from the plane origin and an arc in it.
TEST_F(CsgPrep, PrismSweepProfileAndLimitDistances) {
  testlog::captured_log log;
  g_targets = kAxes;
  const double tilt = 1e-9;
  // With a length of 10 the tilt of 1e-9 would move the end by 1e-8 sideways, far below the size
  // of the profile but still visible in the report's ten decimals.
  const double dir[3] = {tilt, 0, 1};
  const vec3 Y = unit({0, 1, tilt});
  const double frame[9] = {0, 0, 0, 1, 0, 0, Y[0], Y[1], Y[2]};
  std::vector<int> profile = add_rectangle(b, 100, 50, 102, 51, 0);
  const double c[3] = {101, 50.5, 0};
  profile.push_back(add_arc(b, c, 0.25));
  const int id = add_prism(b, profile, frame, dir, 1, 5e-5, 10.0);
  auto* sw = prim<gco::plswp>(b, id);
  const double old_dir[3] = {sw->direction[0], sw->direction[1], sw->direction[2]};
  prim_direction_sets sets;
  // The run still succeeds although the arc cannot be projected: that failure goes to the log and
  // to write_status, both checked below, and not into the return value.
  EXPECT_EQ(prepare_csg_operands(b, {id}, stand_in_snap, &sets), 0);
  // Gathered: the vector, profile plane + end plane (start 5e-5 is below 1e-4) + four sides,
  // and the arc's axis (swept along the normal).
  EXPECT_EQ(sets[0].vectors.size(), 1u);
  EXPECT_EQ(sets[0].planes.size(), 6u);
  EXPECT_EQ(sets[0].axes.size(), 1u);
  // Re-centred on the profile: the mean of the start points (100.75, 50.625 and the arc's
  // start (101.25, 50.5)), moved onto the plane.
  const double* f = sw->profile->frame;
  // Worked out, x is (404 + 101.25) / 5 = 101.05 and y on the next line is (202 + 50.5) / 5 =
  // 50.5. The arc pulls x away from the rectangle's centre 101 because its start point counts, not
  // its own centre.
  EXPECT_NEAR(f[0], (100 + 102 + 102 + 100 + 101.25) / 5, 1e-6);
  EXPECT_NEAR(f[1], (50 + 50 + 51 + 51 + 50.5) / 5, 1e-6);
  const double Z[3] = {0, 0, 1}, X[3] = {1, 0, 0}, Yaxis[3] = {0, 1, 0};
  expect_near3(sw->direction, Z, 0.0, "sweep vector");
  expect_near3(f + 3, X, 0.0, "x axis");
  expect_near3(f + 6, Yaxis, 0.0, "y axis");
  EXPECT_EQ(sw->limit1, 5e-5);
  EXPECT_EQ(sw->limit2, 10.0);
  // The strings are projected onto the new plane; the arc cannot be.
  for (int i = 0; i < 4; ++i) {
    auto* s = static_cast<gco::string*>(b->slots[profile[i]].record);
    // The new origin lies at a height of about 50.5 * 1e-9, or 5e-8, since it was moved onto the
    // tilted plane. The tolerance of 1e-12 therefore tells a projected string from one still at z
    // = 0.
    for (int p = 0; p < 2; ++p) EXPECT_NEAR(s->sections[0].points[3 * p + 2], f[2], 1e-12);
  }
  EXPECT_EQ(run_status.write_status, 1);
  const std::string t = log.text();
  const std::string want_vec = component_report("Prism vector change from ", 25, old_dir, Z);
  // The heading names x for either plane axis, so the reported numbers are what shows that y was
  // the one that moved.
  const std::string want_y = component_report("Prism plane x vector change from ", 33, Y.data(), Yaxis);
  EXPECT_NE(t.find(want_vec), std::string::npos) << t;
  EXPECT_NE(t.find(want_y), std::string::npos) << t;
  EXPECT_EQ(count_of(t, "Prism plane x vector change from"), 1u) << t;  // x did not move
  EXPECT_EQ(count_of(t, "Error in projection of conic\n"), 1u) << t;
  EXPECT_EQ(count_of(t, "Error in fixing of prism contour curves to plane\n"), 1u) << t;
  EXPECT_EQ(t.find("Offset plane"), std::string::npos) << t;
}

TEST_F(CsgPrep, PrismGatherCases) {
  struct prism_case {
    const char* name;
    double dir[3];
    int limit_type;
    double start, end;
    // The same start distance of 5e-5 counts as zero in a run with factor 1 but is 1.27e-3 with
    // factor 25.4, above the limit of 1e-4, so that case gathers one more plane.
    double units;
    // The sums read as profile plane, then limit planes, then one plane for each straight side.
    // The arc gives no side plane; it lends an axis, and only when the sweep runs along the
    // profile normal.
    size_t planes, axes;
  } cases[] = {
      {"along_normal_one_arc_axis", {0, 0, 1}, 1, 5e-5, 10, 1.0, 1 + 1 + 4, 1},
      {"against_normal_no_arc_axis", {0, 0, -1}, 1, 5e-5, 10, 1.0, 1 + 1 + 4, 0},
      {"inch_run_start_plane", {0, 0, 1}, 1, 5e-5, 10, 25.4, 1 + 2 + 4, 1},
      {"both_limits_small", {0, 0, 1}, 1, 0.0, -5e-5, 1.0, 1 + 4, 1},
      {"limit_planes", {0, 0, 1}, 2, 0, 0, 1.0, 1 + 2 + 4, 1},
      {"short_sweep_vector", {0, 0, 0}, 1, 0, 10, 1.0, 0, 0},
  };
  for (const prism_case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new block for each case, so that entities from one case cannot reach the next.
    facefix::fixture_block local;
    run_options.units_factor = c.units;
    const double frame[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::vector<int> profile = add_rectangle(&local.b, 0, 0, 2, 1, 0);
    const double centre[3] = {1, 0.5, 0};
    profile.push_back(add_arc(&local.b, centre, 0.25));
    const int id = add_prism(&local.b, profile, frame, c.dir, c.limit_type, c.start, c.end);
    if (c.limit_type != 1) {
      auto* sw = prim<gco::plswp>(&local.b, id);
      const double f1[9] = {0, 0, -1, 1, 0, 0, 0, 1, 0}, f2[9] = {0, 0, 4, 1, 0, 0, 0, 1, 0};
      for (int k = 0; k < 9; ++k) sw->frame1[k] = f1[k], sw->frame2[k] = f2[k];
    }
    // The zero vector in the table merely marks this case. The record gets a length of 5e-7, which
    // is too short to give a direction, so the gather adds nothing and still returns 0.
    if (vec_norm(c.dir) == 0) prim<gco::plswp>(&local.b, id)->direction[2] = 5e-7;
    prim_direction_sets sets(1);
    EXPECT_EQ(gather_prism_directions(&local.b, id, sets, 0), 0);
    EXPECT_EQ(sets[0].planes.size(), c.planes);
    EXPECT_EQ(sets[0].axes.size(), c.axes);
  }
  // A limit plane without a normal: nothing contributed.
  facefix::fixture_block local;
  const double frame[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0}, dir[3] = {0, 0, 1};
  const int id = add_prism(&local.b, add_rectangle(&local.b, 0, 0, 2, 1, 0), frame, dir, 2, 0, 0);
  // Zero axes have no cross product and so no normal. The gather must then take back or withhold
  // everything, even the sweep vector and the profile plane that could be had; half a prism in the
  // set would be snapped and written back.
  for (int k = 3; k < 9; ++k) prim<gco::plswp>(&local.b, id)->frame2[k] = 0.0;
  prim_direction_sets sets(1);
  EXPECT_EQ(gather_prism_directions(&local.b, id, sets, 0), -1);
  EXPECT_TRUE(sets[0].planes.empty() && sets[0].vectors.empty() && sets[0].axes.empty());
}

// Limit distances are lengths along the unit sweep vector, in the gather and in the apply:
// an aligned prism whose sweep vector has length 2 gathers its limit planes at the
// distances themselves and keeps its distances without a report line.
TEST_F(CsgPrep, AlignedPrismWithALongSweepVectorKeepsItsDistances) {
  testlog::captured_log log;
  g_targets = kAxes;
  const double frame[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0}, dir[3] = {0, 0, 1};
  const int id = add_prism(b, add_rectangle(b, -1, -1, 1, 1, 0), frame, dir, 1, -1.0, 10.0);
  auto* sw = prim<gco::plswp>(b, id);
  sw->direction[2] = 2.0;
  prim_direction_sets sets;
  EXPECT_EQ(prepare_csg_operands(b, {id}, stand_in_snap, &sets), 0);
  ASSERT_GE(sets[0].planes.size(), 3u);
  // Entry 0 is the profile plane, 1 the start and 2 the end. If the distances were multiplied by
  // the vector's length of 2, these points would lie at -2 and 20.
  EXPECT_EQ(sets[0].planes[1].point[2], -1.0);
  EXPECT_EQ(sets[0].planes[2].point[2], 10.0);
  EXPECT_EQ(sw->limit1, -1.0);
  EXPECT_EQ(sw->limit2, 10.0);
  EXPECT_EQ(sw->direction[2], 2.0);
  EXPECT_FALSE(is_report_line(log.text())) << log.text();
}

// A limit plane that lies away from the limit point moves the distance by the length
// between them: the end point O + end V/|V| lands on the plane, whatever |V|.
TEST_F(CsgPrep, PrismLimitDistanceLandsOnItsPlane) {
  testlog::captured_log log;
  g_targets = kAxes;
  const double frame[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0}, dir[3] = {0, 0, 1};
  // The start distance is 0 and gives no plane of its own, so entry 1 is the end plane here and
  // not the start plane as in the test above.
  const int id = add_prism(b, add_rectangle(b, -1, -1, 1, 1, 0), frame, dir, 1, 0.0, 10.0);
  auto* sw = prim<gco::plswp>(b, id);
  sw->direction[2] = 2.0;
  prim_direction_sets sets(1);
  ASSERT_EQ(gather_prism_directions(b, id, sets, 0), 0);
  ASSERT_GE(sets[0].planes.size(), 2u);
  csg_plane_entry& end = sets[0].planes[1];
  // Point and d have to be changed together, as they describe the same plane z = 9.5. The end
  // point at z = 10 then lies 0.5 beyond it, and the distance must drop by 0.5 to 9.5; dividing by
  // the vector's length of 2 would give 9.75.
  end.point[2] = 9.5;
  end.d = -9.5;
  ASSERT_EQ(apply_prism_directions(b, id, sets, 0), 0);
  EXPECT_DOUBLE_EQ(sw->limit2, 9.5);
  // The line is worded as a start distance although limit2 is the one that moved, and it has no
  // blank before "to". The test matches the text as it is printed.
  EXPECT_NE(log.text().find("Offset plane start distance change from 10.0000000000to 9.5000000000"),
            std::string::npos)
      << log.text();
}

TEST_F(CsgPrep, PrismLimitPlanesGetTheirAxesRebuilt) {
  testlog::captured_log log;
  g_targets = kAxes;
  const double frame[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0}, dir[3] = {0, 0, 1};
  const int id = add_prism(b, add_rectangle(b, -1, -1, 1, 1, 0), frame, dir, 2, 0, 0);
  auto* sw = prim<gco::plswp>(b, id);
  const vec3 x1 = unit({1, 0, 0}), y1 = unit({0, 1, 2e-9});
  const double f1[9] = {0, 0, -1, x1[0], x1[1], x1[2], y1[0], y1[1], y1[2]};
  const double f2[9] = {0, 0, 4, 1, 0, 0, 0, 1, 0};
  // Written straight into the record, since add_prism gives both limit planes the frame z = 0.
  // Only the first frame is tilted, which is why a single report is expected below.
  for (int k = 0; k < 9; ++k) sw->frame1[k] = f1[k], sw->frame2[k] = f2[k];
  EXPECT_EQ(prepare_csg_operands(b, {id}, stand_in_snap), 0);
  const double X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
  expect_near3(sw->frame1 + 3, X, 0.0, "start plane x");
  expect_near3(sw->frame1 + 6, Y, 0.0, "start plane y");
  EXPECT_EQ(sw->frame1[2], -1.0);
  const std::string want = component_report("Prism plane x vector change from ", 33, y1.data(), Y);
  EXPECT_NE(log.text().find(want), std::string::npos) << log.text();
  EXPECT_EQ(count_of(log.text(), "Prism plane x vector change from"), 1u) << log.text();
}

TEST_F(CsgPrep, VaseAxisAndProfilePlane) {
  testlog::captured_log log;
  g_targets = kAxes;
  const vec3 Y = unit({0, 1, 3e-9});
  const double frame[9] = {0, 0, 0, 1, 0, 0, Y[0], Y[1], Y[2]};
  const double pt[3] = {0, 0, 0}, axis[3] = {0, 2, 4e-9};
  std::vector<int> profile = add_rectangle(b, 1, 0, 2, 1, 0);
  const double c[3] = {1.5, 0.5, 0};
  profile.push_back(add_arc(b, c, 0.2));
  const int id = add_vase(b, profile, frame, pt, axis);
  auto* r = prim<gco::prswp>(b, id);
  const double old_axis[3] = {r->axis_dir[0], r->axis_dir[1], r->axis_dir[2]};
  EXPECT_EQ(prepare_csg_operands(b, {id}, stand_in_snap), 0);
  // The record's axis has length 2, while the snap works on unit directions. The apply must
  // therefore put the old length back onto the snapped direction; writing the unit vector itself
  // would give (0, 1, 0).
  const double want_axis[3] = {0, vec_norm(old_axis), 0}, Yaxis[3] = {0, 1, 0};
  expect_near3(r->axis_dir, want_axis, 0.0, "axis vector keeps its length");
  expect_near3(r->profile->frame + 6, Yaxis, 0.0, "y axis rebuilt");
  EXPECT_EQ(run_status.write_status, 1);
  const std::string t = log.text();
  const std::string want = fmt3("Rotational sweep sol vector changed from ", old_axis) +
                           fmt3((blanks(36) + "to   ").c_str(), want_axis);
  EXPECT_NE(t.find(want), std::string::npos) << t;
  EXPECT_NE(t.find(component_report("Vase plane x vector change from ", 32, Y.data(), Yaxis)), std::string::npos) << t;
  EXPECT_EQ(count_of(t, "Error in fixing of vase contour curves to plane\n"), 1u) << t;
}

TEST_F(CsgPrep, PyramidRecentredRebuiltAndProjected) {
  testlog::captured_log log;
  g_targets = kAxes;
  const vec3 X = unit({1, 0, 4e-9});
  const double frame[9] = {0, 0, 0, X[0], X[1], X[2], 0, 1, 0};
  const std::vector<int> rect = add_rectangle(b, 300, 200, 304, 202, 0.5);
  const double apex[3] = {302, 201, 10};
  const int id = add_pyramid(b, rect, frame, apex);
  EXPECT_EQ(prepare_csg_operands(b, {id}, stand_in_snap), 0);
  auto* r = prim<gco::pprmd>(b, id);
  // The centre of the start points, moved onto the old plane (tilted by 4e-9).
  EXPECT_NEAR(r->frame[0], 302, 1e-8);
  EXPECT_NEAR(r->frame[1], 201, 1e-8);
  // The centre (302, 201, 0.5) is dropped onto a plane that rises by 4e-9 per unit of x, so it
  // ends near z = 302 * 4e-9, or 1.2e-6. That is why this tolerance is wider than the one for x
  // and y.
  EXPECT_NEAR(r->frame[2], 0.0, 1e-5);
  const double Xaxis[3] = {1, 0, 0};
  expect_near3(r->frame + 3, Xaxis, 0.0, "x axis");
  for (int sid : rect) {
    // The strings start at z = 0.5, so agreement to 1e-12 shows that they were really moved to the
    // recentred plane.
    auto* s = static_cast<gco::string*>(b->slots[sid].record);
    for (int p = 0; p < 2; ++p) EXPECT_NEAR(s->sections[0].points[3 * p + 2], r->frame[2], 1e-12);
  }
  // Stays 0 because this profile has strings alone; an arc in it would have failed the projection,
  // as in the prism and vase tests.
  EXPECT_EQ(run_status.write_status, 0);
  EXPECT_NE(log.text().find(component_report("Pyramid plane x vector change from ", 35, X.data(), Xaxis)),
            std::string::npos)
      << log.text();
}

// A profile centre that cannot be had: the error line, a failed write status, no move.
TEST_F(CsgPrep, FailedProfileCentreLeavesTheOriginWhereItIs) {
  for (int kind : {8, 9}) {
    SCOPED_TRACE(kind);
    // The first kind leaves write_status at 1, so without this reset the second kind would pass
    // its check whatever it did.
    reset_run_state();
    testlog::captured_log log;
    facefix::fixture_block local;
    gco_block* lb = &local.b;
    std::vector<int> profile = add_rectangle(lb, 300, 200, 304, 202, 0);
    const double o[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0}, Z[3] = {0, 0, 1};
    // A plane entity among the profile curves has no start point, which makes the centre
    // calculation fail while the four strings remain usable.
    profile.push_back(add_plane_entity(lb, o, X, Y));
    const double frame[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0}, apex[3] = {302, 201, 5};
    const int id = kind == 8 ? add_prism(lb, profile, frame, Z, 1, 0.0, 5.0) : add_pyramid(lb, profile, frame, apex);
    prim_direction_sets sets(1);
    // The failure is not returned: the gather goes on with the old origin and still delivers the
    // profile plane entry checked below.
    EXPECT_EQ(collect_primitive_geometry(lb, id, sets, 0), 0);
    const double* f = kind == 8 ? prim<gco::plswp>(lb, id)->profile->frame : prim<gco::pprmd>(lb, id)->frame;
    expect_near3(f, o, 0.0, "origin stays");
    ASSERT_FALSE(sets[0].planes.empty());
    expect_near3(sets[0].planes[0].point, o, 0.0, "profile plane entry");
    EXPECT_EQ(run_status.write_status, 1);
    // The pyramid uses the same wording as the prism, so one text serves both kinds.
    EXPECT_EQ(count_of(log.text(), "Error in evaluation of prism contour centre\n"), 1u) << log.text();
    EXPECT_EQ(count_of(log.text(), "Error in curve point calc for type 22\n"), 1u) << log.text();
  }
}

// A square face of diagonal 10 in z = 0 on a plane whose origin lies `distance` away from
// the face centre; a second face beside it on the same plane when `shared`.
struct far_plane_solid {
  int solid = -1, plane = -1;
  std::vector<int> faces;
  // Indexed by face and then by edge, in the order of the face's edgeptr, so a uv curve can be
  // compared with the string it belongs to.
  std::vector<std::vector<int>> face_strings;
};

// Builds from the bottom up: vertices, strings, edges, faces, then the solid. Neighbouring faces
// share the plane but not their edges or vertices. The tilt acts on the plane's v axis alone; the
// corner points stay at z = 0.
far_plane_solid add_far_plane_solid(gco_block* b, double distance, bool shared, double ytilt = 0.0) {
  far_plane_solid out;
  // A square of side 10 / sqrt(2), about 7.07, has a diagonal of 10, so a distance of 1000 is a
  // hundred diagonals and 40 is four.
  const double a = 10.0 / std::sqrt(2.0);
  const double org[3] = {a / 2 - distance, a / 2, 0};
  const vec3 v = unit({0, 1, ytilt});
  const double u[3] = {1, 0, 0};
  out.plane = add_plane_entity(b, org, u, v.data());
  const int nfaces = shared ? 2 : 1;
  for (int fi = 0; fi < nfaces; ++fi) {
    const double x0 = fi * a;
    const double pts[4][3] = {{x0, 0, 0}, {x0 + a, 0, 0}, {x0 + a, a, 0}, {x0, a, 0}};
    int verts[4];
    for (int k = 0; k < 4; ++k) verts[k] = add_slot(b, GCO_VERTEX, create_vertex(2300, pts[k], 0, 0, nullptr));
    gco::face* f = create_face(2100, 0, out.plane, 1, 4, 1);
    f->nedges[0] = 4;
    std::vector<int> strings;
    for (int k = 0; k < 4; ++k) {
      const double* p = pts[k];
      const double* q = pts[(k + 1) % 4];
      const int s = add_string(b, {p[0], p[1], p[2], q[0], q[1], q[2]});
      strings.push_back(s);
      // The face id is not known until the face has been added, so a zero stands here and the loop
      // at the end fills in the real id.
      const int32_t fids[2] = {0, 0};
      const int32_t ends[2] = {verts[k], verts[(k + 1) % 4]};
      f->edgeptr[k] = add_slot(b, GCO_EDGE, create_edge(2200, s, 1, fids, ends));
      f->direction[k] = 1;
    }
    out.faces.push_back(add_slot(b, GCO_FACE, f));
    out.face_strings.push_back(strings);
  }
  std::vector<int32_t> fids(out.faces.begin(), out.faces.end());
  const int32_t nf = static_cast<int32_t>(fids.size());
  out.solid = facefix::add_entity(b, GCO_BSOLID, 'n', create_bsolid(2400, 0, 1, &nf, fids.data()));
  // The links back to the solid and to the faces come last, because each needs the id of an entity
  // created after the one that holds it.
  for (int fid : out.faces) static_cast<gco::face*>(b->slots[fid].record)->solid = out.solid;
  for (int fid : out.faces) {
    auto* f = static_cast<gco::face*>(b->slots[fid].record);
    for (int k = 0; k < 4; ++k) static_cast<gco::edge*>(b->slots[f->edgeptr[k]].record)->faceid[0] = fid;
  }
  return out;
}

// Every uv curve of the face, mapped through its plane, runs along its edge's string.
void expect_uv_curves_on_edges(gco_block* b, const far_plane_solid& s, int which) {
  auto* f = static_cast<gco::face*>(b->slots[s.faces[which]].record);
  auto* pl = static_cast<gco::plane*>(b->slots[s.plane].record);
  // A failed ASSERT leaves this helper but not the test that called it; here it keeps the loop
  // from reading a null array.
  ASSERT_NE(f->edgecurve, nullptr);
  for (int k = 0; k < 4; ++k) {
    ASSERT_NE(f->edgecurve[k], nullptr);
    auto* str = static_cast<gco::string*>(b->slots[s.face_strings[which][k]].record);
    for (int i = 0; i <= 4; ++i) {
      // Curve and string are compared at the same fraction t, so a uv curve that covers the right
      // line but runs backwards fails as well.
      const double t = i / 4.0;
      double uv[3], xyz[3], want[3];
      ASSERT_EQ(eval_pcurve_points(f->edgecurve[k], 1, &t, 1, uv), 0);
      ASSERT_EQ(eval_plane_points(pl, 1, uv, xyz), 0);
      for (int c = 0; c < 3; ++c)
        want[c] = str->sections[0].points[c] * (1 - t) + str->sections[0].points[3 + c] * t;
      expect_near3(xyz, want, 1e-6, "uv curve through its plane");
    }
  }
}

TEST_F(CsgPrep, BrepPlaneOriginRecentredOnlyWhenFar) {
  for (double distance : {1000.0, 40.0}) {
    SCOPED_TRACE(distance);
    facefix::fixture_block local;
    const far_plane_solid s = add_far_plane_solid(&local.b, distance, false);
    auto* pl = static_cast<gco::plane*>(local.b.slots[s.plane].record);
    const double old_org[3] = {pl->org[0], pl->org[1], pl->org[2]};
    prim_direction_sets sets(1);
    EXPECT_EQ(gather_brep_plane_directions(&local.b, s.solid, sets, 0), 0);
    ASSERT_EQ(sets[0].planes.size(), 1u);
    const double a = 10.0 / std::sqrt(2.0);
    const double centre[3] = {a / 2, a / 2, 0};
    // The 50 only separates the two distances of this loop; it is not the limit that the gather
    // applies.
    if (distance > 50) {
      expect_near3(pl->org, centre, 1e-9, "moved onto the face centre");
    } else {
      expect_near3(pl->org, old_org, 0.0, "stays");
    }
    expect_near3(sets[0].planes[0].point, pl->org, 0.0, "entry through the origin");
    // The entry's d must be taken from the origin after the move, so that the entry and the plane
    // record describe the same plane.
    EXPECT_EQ(sets[0].planes[0].d, -vec_dot(sets[0].planes[0].normal, pl->org));
    expect_uv_curves_on_edges(&local.b, s, 0);
  }
}

// Moving the origin of a plane that two faces share rebuilds the uv curves of both.
TEST_F(CsgPrep, BrepSharedPlaneRecentringKeepsEveryFaceOnIt) {
  const far_plane_solid s = add_far_plane_solid(b, 1000.0, true);
  // The uv curves are built beforehand so that they refer to the old origin. Once the origin moves
  // by about 1000, any curve that is not rebuilt maps to points that far from its edge.
  for (int fid : s.faces) ASSERT_EQ(generate_face_edge_data_unit(b, fid), 0);
  prim_direction_sets sets(1);
  EXPECT_EQ(gather_brep_plane_directions(b, s.solid, sets, 0), 0);
  // One entry for each face, even though both lie on the same plane entity.
  EXPECT_EQ(sets[0].planes.size(), 2u);
  auto* pl = static_cast<gco::plane*>(b->slots[s.plane].record);
  // The origin began at x = 3.54 - 1000, about -996, so a value below 10 in size shows that it was
  // moved.
  EXPECT_LT(std::fabs(pl->org[0]), 10.0);
  expect_uv_curves_on_edges(b, s, 0);
  expect_uv_curves_on_edges(b, s, 1);
}

// When the uv curves cannot be rebuilt after the move, origin and uv curves stay as they were.
TEST_F(CsgPrep, BrepRecentringThatCannotRebuildPutsEverythingBack) {
  const far_plane_solid s = add_far_plane_solid(b, 1000.0, false);
  ASSERT_EQ(generate_face_edge_data_unit(b, s.faces[0]), 0);
  auto* f = static_cast<gco::face*>(b->slots[s.faces[0]].record);
  // Points one edge at the plane entity instead of a curve, so no uv curve can be made for it. The
  // fault is in the third edge, so the rebuild may already have replaced others that then have to
  // be restored.
  static_cast<gco::edge*>(b->slots[f->edgeptr[2]].record)->curvid = s.plane;
  const int slot_id = b->slots[s.faces[0]].id;
  const std::vector<double> before = fingerprint(b);
  prim_direction_sets sets(1);
  // Failing to recentre is not a failure of the gather: the plane still gives its entry, through
  // the old origin.
  EXPECT_EQ(gather_brep_plane_directions(b, s.solid, sets, 0), 0);
  EXPECT_EQ(sets[0].planes.size(), 1u);
  EXPECT_EQ(fingerprint(b), before);
  EXPECT_EQ(b->slots[s.faces[0]].id, slot_id);
}

TEST_F(CsgPrep, BrepPlanesRebuiltAndPsurfaceSidesCollapsed) {
  testlog::captured_log log;
  g_targets = kAxes;
  const far_plane_solid s = add_far_plane_solid(b, 0.0, false, 2e-9);
  // A face on a NURBS surface whose far row meets in a point within 1e-4.
  const double net[16] = {0, 0, 1, 1,  1, 0, 1, 1,  0.5, 1, 1, 1,  0.50004, 1, 1, 1};
  const double uk[2] = {0, 1}, vk[2] = {0, 1}, zero[3] = {0, 0, 0};
  const int ps = add_slot(b, GCO_PSURFACE, create_psurface(802, 1, 1, 2, 2, net, 0.0, uk, vk, zero, 0, 0, 0, 0, 0, 0, 0));
  const int nf = add_slot(b, GCO_FACE, create_face(2100, s.solid, ps, 1, 1, 1));
  auto* solid = static_cast<gco::bsolid*>(b->slots[s.solid].record);
  const int32_t counts = 2;
  const int32_t ids[2] = {solid->faceid[0], nf};
  // The face list is fixed when a solid is created, so adding a face means building a new record.
  // The old face id is read before the old record is freed, and the new one goes into the same
  // slot, which keeps the faces' links to the solid valid.
  gco::bsolid* grown = create_bsolid(2400, 0, 1, &counts, ids);
  free_bsolid(&solid);
  b->slots[s.solid].record = grown;
  auto* pl = static_cast<gco::plane*>(b->slots[s.plane].record);
  const double old_v[3] = {pl->vvec[0], pl->vvec[1], pl->vvec[2]};
  EXPECT_EQ(prepare_csg_operands(b, {s.solid}, stand_in_snap), 0);
  const double Y[3] = {0, 1, 0}, Z[3] = {0, 0, 1};
  expect_near3(pl->vvec, Y, 0.0, "v rebuilt");
  const double abc[3] = {pl->a, pl->b, pl->c};
  expect_near3(abc, Z, 0.0, "normal");
  auto* surf = static_cast<gco::psurface*>(b->slots[ps].record);
  // Elements 0 and 4 are the x values of the row's two points. They began 4e-5 apart, inside the
  // 1e-4 limit, and both become the mean of 0.5 and 0.50004.
  EXPECT_EQ(surf->rows[1][0], surf->rows[1][4]);
  EXPECT_NEAR(surf->rows[1][0], 0.50002, 1e-12);
  const std::string want = fmt3("Brep Plane u vector changed from ", old_v) + fmt3((blanks(28) + "to   ").c_str(), Y);
  EXPECT_NE(log.text().find(want), std::string::npos) << log.text();
  // The u axis was already exact, so the one report belongs to v, though the heading names u.
  EXPECT_EQ(count_of(log.text(), "Brep Plane u vector changed from"), 1u) << log.text();
}

TEST_F(CsgPrep, ProjectBuildsFaceUvCurvesAndSnapsItsNet) {
  testlog::captured_log log;
  g_targets = kAxes;
  const facefix::fixture fx = facefix::add_nurbs_c0(b);
  const int face = fx.faces[0];
  auto* f = static_cast<gco::face*>(b->slots[face].record);
  auto* surf = static_cast<gco::psurface*>(b->slots[f->surfid].record);
  surf->rows[0][4 * 1 + 1] = 4e-7;  // a y of 0 off by 4e-7
  const double dir[3] = {3e-9, 0, 1};
  const vec3 X = unit({1, 0, 0}), Y = unit({0, 1, 5e-9});
  const double frame[9] = {0, 0, -2, X[0], X[1], X[2], Y[0], Y[1], Y[2]};
  const int id = add_project(b, face, dir, frame);
  auto* r = prim<gco::pproj>(b, id);
  // Read back from the record and not from dir, so the expected report holds whatever the record
  // had stored before the run.
  const double old_dir[3] = {r->direction[0], r->direction[1], r->direction[2]};
  EXPECT_EQ(prepare_csg_operands(b, {id}, stand_in_snap), 0);
  const double Z[3] = {0, 0, 1}, Yaxis[3] = {0, 1, 0};
  expect_near3(r->direction, Z, 0.0, "vector");
  expect_near3(r->frame + 6, Yaxis, 0.0, "plane y axis");
  for (int k = 0; k < 4; ++k) EXPECT_NE(f->edgecurve[k], nullptr);
  EXPECT_EQ(surf->rows[0][4 * 1 + 1], 0.0);
  const std::string t = log.text();
  EXPECT_NE(t.find(component_report("Project vector change from ", 27, old_dir, Z)), std::string::npos) << t;
  EXPECT_NE(t.find(component_report("Project plane x vector change from ", 35, Y.data(), Yaxis)), std::string::npos) << t;
}

TEST_F(CsgPrep, OffsetOfAWholeSurfaceFaceBecomesTheSurface) {
  struct offset_case {
    const char* name;
    // A builder function for each case, so both run the same steps on the same kind of face and
    // differ in the loop alone.
    facefix::fixture (*build)(gco_block*);
    bool replaced;
  } cases[] = {
      {"loop_on_all_four_sides", facefix::add_nurbs_c0, true},
      {"diagonal_inside_the_box", facefix::add_nurbs_c0_diagonal, false},
  };
  for (const offset_case& c : cases) {
    SCOPED_TRACE(c.name);
    facefix::fixture_block local;
    const facefix::fixture fx = c.build(&local.b);
    const int face = fx.faces[0];
    const int surface = static_cast<gco::face*>(local.b.slots[face].record)->surfid;
    auto* surf = static_cast<gco::psurface*>(local.b.slots[surface].record);
    surf->rows[1][2] = 3e-7;  // a z of 0 at a corner
    const int id = add_offset(&local.b, face);
    prim_direction_sets sets(1);
    // The set is empty and no gather has run: replacing the base and snapping its net depend on
    // the face and its surface, not on gathered directions.
    EXPECT_EQ(apply_primitive_geometry(&local.b, id, sets, 0), 0);
    EXPECT_EQ(prim<gco::pofst>(&local.b, id)->sheet_id, c.replaced ? surface : face);
    EXPECT_EQ(surf->rows[1][2], 0.0);  // the base surface's net is snapped either way
  }
}

TEST_F(CsgPrep, DegenerateGathersKeepFilledEntriesOnly) {
  const double o[3] = {0, 0, 0}, X[3] = {1, 0, 0};
  // Crossed with X this gives (0, 0, 1e-7), a normal too short to use, so the plane contributes no
  // entry and the gather returns -1.
  const double nearly_x[3] = {1, 1e-7, 0};
  const int plane = add_plane_entity(b, o, X, nearly_x);
  feature_holder fh;
  const double sizes[3] = {1, 2, 3};
  const char* texts[3] = {"1", "2", "3"};
  const double Y[3] = {0, 1, 0};
  // V2 and V3 parallel: the second pair of face planes cannot be made.
  const int pp = add_psol(b, 2, create_ppipd(2600, fh.f, o, X, Y, Y, sizes, texts, 0.0, "0.0"));
  prim_direction_sets sets(2);
  EXPECT_EQ(collect_primitive_geometry(b, plane, sets, 0), -1);
  EXPECT_TRUE(sets[0].planes.empty());
  EXPECT_EQ(collect_primitive_geometry(b, pp, sets, 1), -1);
  // What was found before the failure is kept here: the three edge vectors and the first pair of
  // planes. This differs from the prism, whose failed gather leaves its set empty.
  EXPECT_EQ(sets[1].vectors.size(), 3u);
  ASSERT_EQ(sets[1].planes.size(), 2u);
  // The first pair of faces is spanned by V1 and V2, the second of them shifted along V3 by its
  // length 3: (0, 0, 0) + 3 * (0, 1, 0).
  const double Z[3] = {0, 0, 1}, far[3] = {0, 3, 0};
  expect_near3(sets[1].planes[0].normal, Z, 0.0, "V1 x V2");
  expect_near3(sets[1].planes[1].point, far, 0.0, "through corner + L3 V3");
  // The apply finds nothing to write and leaves the plane as it was; a set index outside
  // the sets is refused.
  const std::vector<double> before = fingerprint(b);
  EXPECT_EQ(apply_primitive_geometry(b, plane, sets, 0), 0);
  EXPECT_EQ(apply_primitive_geometry(b, pp, sets, 1), 0);
  EXPECT_EQ(fingerprint(b), before);
  // Two sets allow the indices 0 and 1, so 2 is the first one past the end; the next line tries
  // the other side with -1.
  EXPECT_EQ(gather_plane_directions(b, plane, sets, 2), -1);
  EXPECT_EQ(apply_plane_directions(b, plane, sets, -1), -1);
}

TEST_F(CsgPrep, OperandsThatTakeNoPart) {
  testlog::captured_log log;
  const double p1[3] = {0, 0, 0}, p2[3] = {0, 0, 1};
  const int sphere = add_prot(b, 1, p1, p2);
  // The primitive pointer is null, so neither the gather nor the apply may read through it for
  // this kind.
  const int hole = add_psol(b, 16, nullptr);
  const int point_id = add_string(b, {0, 0, 0, 1, 1, 1});
  const std::vector<double> before = fingerprint(b);
  prim_direction_sets sets(3);
  for (int i = 0; i < 3; ++i) {
    const int id = std::vector<int>{sphere, hole, point_id}[i];
    EXPECT_EQ(collect_primitive_geometry(b, id, sets, i), 0);
    EXPECT_EQ(apply_primitive_geometry(b, id, sets, i), 0);
    EXPECT_TRUE(sets[i].planes.empty() && sets[i].axes.empty() && sets[i].vectors.empty());
  }
  EXPECT_EQ(fingerprint(b), before);
  // Both the gather and the apply see this operand, but the message is expected just once.
  EXPECT_EQ(count_of(log.text(), "unknown type 16  " + std::to_string(hole) + "\n"), 1u) << log.text();
}

// Without a snap step of its own the preparation snaps with the CSG driver's: a plane
// normal within 1e-10 of an axis becomes that axis.
TEST_F(CsgPrep, DefaultSnapStepIsTheDrivers) {
  const double o[3] = {0, 0, 0}, X[3] = {1, 0, 0};
  const vec3 Y = unit({0, 1, 1e-11});
  const int plane = add_plane_entity(b, o, X, Y.data());
  prim_direction_sets sets;
  // The null snap step selects the driver's own, so g_targets has no part in this test. Before the
  // snap the normal X x Y is about (0, -1e-11, 1).
  EXPECT_EQ(prepare_csg_operands(b, {plane}, nullptr, &sets), 0);
  ASSERT_EQ(sets.size(), 1u);
  ASSERT_EQ(sets[0].planes.size(), 1u);
  // Compared with EXPECT_EQ because a snapped normal has to be the axis itself; a remaining 1e-11
  // in y would fail.
  EXPECT_EQ(sets[0].planes[0].normal[0], 0.0);
  EXPECT_EQ(sets[0].planes[0].normal[1], 0.0);
  EXPECT_EQ(sets[0].planes[0].normal[2], 1.0);
}

}  // namespace
