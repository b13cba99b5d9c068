// Kernel surfaces of GCO surfaces: every type sampled from its own GCO evaluation and
// projected onto the kernel surface, the kernel normal against the GCO Su x Sv, the records
// the surface of revolution changes, the B-surface's definition as passed, and the failure
// messages read from the captured run log.

#include "parasolid/bridge/surface_ps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "parasolid/bridge/ps_interface.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "testsupport/run_log_capture.h"

namespace {

// Builds small GCO surfaces in memory, has the bridge turn them into kernel surfaces, and checks
// each result against the GCO evaluation of the same shape. The make_ functions and their helpers
// give fresh records; sample_gco takes points and normals from a GCO slot, and check_on_kernel
// projects them onto the kernel surface with that tag. The tests either file a record in the
// fixture's block and call create_surface_ps on its slot, or pass a record straight to one creator
// and free it themselves. Bridge options, length scale, units, call log and armed faults are
// global, so the fixture resets state around each test and loops over rows clear what they count
// or arm.
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// ---- GCO records ----

gco::pcurve* nurbs_curve(int degree, const std::vector<double>& xyzw,
                         const std::vector<double>& knots, int rational = 0,
                         const double* origin = nullptr) {
  // Poles come as x, y, z, weight, so the pole count is a quarter of the array. The knot vector
  // leaves out one knot at either end: its length is poles + degree - 1, so a cubic of four poles
  // takes six knots, as in {0, 0, 0, 1, 1, 1}.
  const double zero[3] = {0, 0, 0}, ext[2] = {0, 0};
  return create_pcurve(702, degree, static_cast<int>(xyzw.size() / 4), xyzw.data(), knots.data(),
                       origin ? origin : zero, 0, ext, 0, rational, 0, 0, 0);
}

gco::psurface* nurbs_surface(int du, int dv, int ncols, int nrows, const std::vector<double>& pts,
                             const std::vector<double>& uk, const std::vector<double>& vk,
                             int rational, const double origin[3]) {
  // The u index runs fastest in pts: pole (i, j) starts at 4 * (j * ncols + i). Both knot vectors
  // follow the short form of nurbs_curve, ncols + du - 1 and nrows + dv - 1 long, and origin is an
  // offset added to the poles.
  return create_psurface(802, du, dv, ncols, nrows, pts.data(), 0.0, uk.data(), vk.data(), origin,
                         0, 0, rational, 0, 0, 0, 0);
}

gco::string* line_string(const std::vector<double>& pts) {
  // Three doubles a point, so the size of pts must be a multiple of three; two points make a
  // straight segment and a third one may put a corner in it.
  return create_string({gco::string_item{300, static_cast<int>(pts.size() / 3), pts.data()}});
}

// An arc about `centre` in the plane of the unit axes x and y (its normal x cross y).
gco::conic* arc(const double centre[3], const double x[3], const double y[3], double r, double a0,
                double a1) {
  // The cross product completes a right-handed frame, so x and y have to be unit and perpendicular
  // for orient to be a rotation. With x = (1, 0, 0) and y = (0, 0, 1), as in make_srev_arc, z
  // comes out as (0, -1, 0).
  const double z[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2],
                       x[0] * y[1] - x[1] * y[0]};
  // orient by rows: column k is local axis k.
  const double orient[9] = {x[0], y[0], z[0], x[1], y[1], z[1], x[2], y[2], z[2]};
  // vertex in the conic's own axes: orient^T centre.
  double v[3];
  // Column k of orient is local axis k, so each pass is the dot product of the centre with that
  // axis. For the centre (60, 0, 0) and the axes of make_srev_arc this gives (60, 0, 0) again.
  for (int k = 0; k < 3; ++k)
    v[k] = orient[k] * centre[0] + orient[3 + k] * centre[1] + orient[6 + k] * centre[2];
  return create_conic(200, v, r, a0, a1, orient);
}

gco::generator* gen(int type, void* curve) {
  // Takes over the curve: it is freed here once the generator has been made, so a caller must pass
  // a new record and not touch its pointer afterwards.
  gco::generator* g = create_generator(1200, type, &curve);
  free_generator_curve(type, &curve);
  return g;
}

gco::srevolution* srev(const std::vector<double>& axis, double a0, double a1, gco::generator* g) {
  // The axis is a string of two points, its start and its end. The generator g is used up like the
  // curve in gen; what the caller gets back is the one record left to free or to file in the
  // block.
  gco::string* ax = line_string(axis);
  gco::srevolution* s = create_srevolution(1300, a0, a1, &ax, &g);
  free_string(&ax);
  free_generator(&g);
  return s;
}

gco::tcylinder* tcyl(const std::vector<double>& directrix, int type, void* curve) {
  // The directrix is always a string here, while the generator may be of another type, which is
  // why both go through free_generator_curve with their own type codes.
  void* d = line_string(directrix);
  gco::tcylinder* t = create_tcylinder(1100, 0.0, 1.0, GCO_STRING, &d, type, &curve);
  free_generator_curve(GCO_STRING, &d);
  free_generator_curve(type, &curve);
  return t;
}

gco::rsurface* rsurf(int jdir, int type1, void* c1, int type2, void* c2) {
  // Four corner points all at the origin: the cases depend on the two boundary curves, not on the
  // corners. With jdir 0 the curves are joined start to start, with jdir 1 the start of the first
  // goes to the end of the second.
  const double corners[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  gco::string* cs = line_string(std::vector<double>(corners, corners + 12));
  gco::generator* g1 = gen(type1, c1);
  gco::generator* g2 = gen(type2, c2);
  gco::rsurface* r = create_rsurface(1400, jdir, 0, 0.0, 1.0, &cs, &g1, &g2);
  free_string(&cs);
  free_generator(&g1);
  free_generator(&g2);
  return r;
}

// The profile (r, z) pairs revolved by a rational quadratic circle in v: nine points (a
// full turn) or five (a half turn) with double interior knots, u the profile of degree du.
gco::psurface* revolved_psurface(int du, const std::vector<double>& rz,
                                 const std::vector<double>& uknots, bool full,
                                 const double origin[3], bool circle_in_u = false) {
  // The circle is built from quadratic quarter arcs: poles on the circle have weight 1 and the
  // corner poles between them sqrt(0.5), the cosine of 45 degrees. The first five poles end at
  // (-1, 0), which is why the half turn can use the same tables cut short.
  const double h = std::sqrt(0.5);
  const double cx[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1};
  const double cy[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
  const double cw[9] = {1, h, 1, h, 1, h, 1, h, 1};
  const int nrows = full ? 9 : 5, ncols = static_cast<int>(rz.size() / 2);
  std::vector<double> pts;
  for (int j = 0; j < nrows; ++j)
    for (int i = 0; i < ncols; ++i) {
      const double r = rz[2 * i], z = rz[2 * i + 1];
      // Poles are stored undivided and unmultiplied: x, y and z are the real position and the
      // weight stands beside them. A profile pair (30, 10) at the first corner gives 30, 30, 10,
      // sqrt(0.5).
      pts.insert(pts.end(), {r * cx[j], r * cy[j], z, cw[j]});
    }
  // Nine poles of degree 2 need ten knots and five need six. Each interior knot is double, equal
  // to the degree, which leaves the parametrisation C0 between quarters and is what makes the
  // bridge try the form as a revolution.
  const std::vector<double> vk = full ? std::vector<double>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4}
                                      : std::vector<double>{0, 0, 1, 1, 2, 2};
  if (!circle_in_u) return nurbs_surface(du, 2, ncols, nrows, pts, uknots, vk, 1, origin);
  // Transposes the net so that the circle index runs fastest. With three profile points, pole i =
  // 1, j = 2 is read from position 7 and lands at position 1 * 9 + 2 = 11. Exchanging u and v also
  // reverses Su x Sv, so this form tests that the kernel normal follows.
  std::vector<double> t;
  for (int i = 0; i < ncols; ++i)
    for (int j = 0; j < nrows; ++j)
      t.insert(t.end(), pts.begin() + 4 * (j * ncols + i), pts.begin() + 4 * (j * ncols + i) + 4);
  return nurbs_surface(2, du, nrows, ncols, t, vk, uknots, 1, origin);
}

// ---- sampling ----

struct gco_samples {
  std::vector<double> points;   // model units
  std::vector<double> normals;  // unit Su x Sv, 0 where it vanishes
};

// Evaluates an n by n grid over box (u0, u1, v0, v1), both ends included, so n must be at least 2
// or the step divides by zero. The slot is read through the block and its index, hence a record
// has to be added before it can be sampled.
gco_samples sample_gco(gco_block* b, int id, const double box[4], int n) {
  std::vector<double> uv;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      uv.push_back(box[0] + (box[1] - box[0]) * i / (n - 1));
      uv.push_back(box[2] + (box[3] - box[2]) * j / (n - 1));
    }
  const int count = n * n;
  std::vector<double> out(9 * static_cast<size_t>(count));
  gco_samples s;
  EXPECT_EQ(eval_surface_points_derivs(b, id, count, uv.data(), out.data()), 0);
  for (int k = 0; k < count; ++k) {
    // Nine doubles a sample: the point, then Su in 3 to 5 and Sv in 6 to 8.
    const double* o = &out[9 * static_cast<size_t>(k)];
    double nrm[3] = {o[4] * o[8] - o[5] * o[7], o[5] * o[6] - o[3] * o[8],
                     o[3] * o[7] - o[4] * o[6]};
    const double len = std::sqrt(nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2]);
    // The cross product is measured against |Su| |Sv|, which makes the cut-off a matter of the
    // angle between them and not of units or parametrisation. Where it falls below, as at a point
    // on the axis of a revolution, a zero normal is stored to mark the sample as having none.
    const double scale = std::sqrt(o[3] * o[3] + o[4] * o[4] + o[5] * o[5]) *
                         std::sqrt(o[6] * o[6] + o[7] * o[7] + o[8] * o[8]);
    for (int i = 0; i < 3; ++i) {
      s.points.push_back(o[i]);
      s.normals.push_back(len > 1e-9 * scale && len > 0.0 ? nrm[i] / len : 0.0);
    }
  }
  return s;
}

// Largest distance (kernel units) of the GCO samples from the kernel surface; each sample's
// kernel normal is to lie along normal_sign times the GCO Su x Sv.
double check_on_kernel(const gco_samples& s, int tag, int normal_sign) {
  double worst = 0.0;
  const int option = 0;
  for (size_t k = 0; k + 2 < s.points.size(); k += 3) {
    double p[3];
    // Samples are in model units and the kernel works in metres, so each coordinate is divided by
    // ps_length_scale; at 1000 a GCO x of 100 becomes 0.1. The scale in force when the surface was
    // made must still be set here.
    for (int i = 0; i < 3; ++i) p[i] = s.points[k + i] / ps_length_scale;
    double dist = 0.0, closest[3], params[2];
    int nearest = 0, err = 0;
    CLPTEN(p, &tag, &option, &dist, closest, params, &nearest, &err);
    EXPECT_EQ(err, 0);
    worst = std::max(worst, dist);
    const double* n = &s.normals[k];
    // A sample without a normal still counted towards the distance above; just the comparison of
    // directions is left out.
    if (n[0] == 0.0 && n[1] == 0.0 && n[2] == 0.0) continue;
    double q[3], kn[3];
    // The normal is asked for at the parameters CLPTEN found, so no mapping between GCO and kernel
    // parameters is needed. A dot product above 0.999 allows about 2.5 degrees, enough to settle
    // the sign and catch a wrong direction; the distance carries the tight tolerance.
    ENPOPS(&tag, params, q, kn, &err);
    EXPECT_EQ(err, 0);
    const double dot = kn[0] * n[0] + kn[1] * n[1] + kn[2] * n[2];
    EXPECT_GT(normal_sign * dot, 0.999) << "sample " << k / 3 << " normal dot " << dot;
  }
  return worst;
}

int surface_type(int tag) {
  int type = 0, sense = 0, err = 0;
  double point[3], dir[3], v1 = 0, v2 = 0;
  OUTSUR(&tag, &type, point, dir, &v1, &v2, &sense, &err);
  EXPECT_EQ(err, 0);
  return type;
}

// For a spun surface the first value OUTSUR returns is the angle swept, which lets a test compare
// it with the angles left in the record. The type is checked first because for other surfaces that
// value means something else.
double spun_angle(int tag) {
  int type = 0, sense = 0, err = 0;
  double point[3], dir[3], v1 = 0, v2 = 0;
  OUTSUR(&tag, &type, point, dir, &v1, &v2, &sense, &err);
  EXPECT_EQ(type, PSK_SURF_SPUN);
  return v1;
}

int count_calls(const std::string& routine) {
  // Counts over the whole call log as it stands, so a test that counts for each row has to call
  // psk_clear_calls at the start of the row.
  int n = 0;
  for (const psk_call_record& r : psk_calls()) n += r.routine == routine;
  return n;
}

const psk_call_record* last_call(const std::string& routine) {
  // Keeps overwriting found, so the latest match wins, and gives null when the routine was not
  // called. The pointer reaches into the call log: use it before another kernel call or a clear.
  const psk_call_record* found = nullptr;
  for (const psk_call_record& r : psk_calls())
    if (r.routine == routine) found = &r;
  return found;
}

// Gives each test an empty block, default bridge options, millimetres and a running kernel
// session. Records filed with add belong to the block and go with it in TearDown; records a test
// passes directly to a creator are its own to free. units_factor is a global option, so its former
// value is saved and put back.
struct surfaces_ps : ::testing::Test {
  gco_block block{};
  double saved_units = 1.0;
  void SetUp() override {
    reset_ps_interface_state();
    reset_run_state();
    ps_bridge_options = ps_bridge_options_rec{};
    saved_units = run_options.units_factor;
    run_options.units_factor = 1.0;
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
  }
  void TearDown() override {
    psk_clear_faults();
    // The check lets a test that has already lost or stopped its session finish without a second
    // stop.
    if (psk_session_running()) psk_stop_session();
    free_gco_block(&block);
    reset_ps_interface_state();
    reset_run_state();
    ps_bridge_options = ps_bridge_options_rec{};
    run_options.units_factor = saved_units;
  }
  // A slot whose source id is never its index.
  int add(int type, void* record) {
    if (block.count >= block.capacity) grow_gco_block(&block, 8);
    const int id = block.count++;
    // Index 0 gets 7000, index 1 gets 7013 and so on, so code that took the source id for the
    // index, or the reverse, could not pass unnoticed.
    block.slots[id].id = 7000 + 13 * id;
    block.slots[id].header = create_entity_header(600, type, 0, 'm', 'y', 'y', 'g');
    block.slots[id].record = record;
    return id;
  }
  gco_slot* slot(int id) { return &block.slots[id]; }
};

// ---- every type on its kernel surface ----

struct surface_case {
  const char* name;
  int type;
  const char* kind;
  int kernel_type;
  int normal_sign;  // kernel normal against the GCO Su x Sv
  double box[4];    // GCO u0, u1, v0, v1 sampled
  // Called twice for a case, once for the record that is sampled and once for the one converted,
  // so each call must return a new record with the same shape.
  void* (*make)();
};

// Far enough from zero in each coordinate that a creator which dropped the origin, or added it
// with the wrong sign, would miss the samples by far more than the tolerance.
const double kOrigin[3] = {100.0, -50.0, 20.0};

void* make_bicubic() {
  // Four by five poles of degree 3. The v knots hold one simple interior knot at 0.4, and multiple
  // knots stand at the ends alone, so this surface goes straight to CRBSPS without being tried as
  // a revolution.
  std::vector<double> pts;
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 4; ++i)
      pts.insert(pts.end(), {10.0 * i, 12.0 * j + 2.0 * i, 3.0 * std::sin(i + 0.7 * j), 1.0});
  return nurbs_surface(3, 3, 4, 5, pts, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 0.4, 1, 1, 1}, 0, kOrigin);
}
void* make_rational_quarter() {
  // A quarter of a cylinder of radius 40 and height 30: quadratic in u with the corner pole
  // weighted by cos 45 degrees, linear in v. Dropping or rescaling one weight would pull the
  // samples off the circle.
  const double w = std::sqrt(0.5);
  const std::vector<double> pts = {40, 0, 0,  1, 40, 40, 0,  w, 0, 40, 0,  1,
                                   40, 0, 30, 1, 40, 40, 30, w, 0, 40, 30, 1};
  return nurbs_surface(2, 1, 3, 2, pts, {0, 0, 1, 1}, {0, 1}, 1, kOrigin);
}
void* make_uniform_bspline() {
  std::vector<double> pts;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i)
      pts.insert(pts.end(), {8.0 * i, 9.0 * j, (i - 1.5) * (j - 1.0), 1.0});
  // No knots are passed, so the surface takes uniform ones. Degree 2 with four and three poles
  // gives two spans in u and one in v, which is the 0..2 by 0..1 box of its row in kCases.
  return create_psurface(800, 2, 2, 4, 3, pts.data(), 0.0);
}
void* make_tcyl_arc_off_axis() {
  // The directrix starts off the line through the origin along it.
  const double c[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  // The sweep direction is the difference of the directrix ends, (10, -10, 45). Since the start is
  // not on that line through the origin, the generator has to be moved before it is swept; the
  // refusal rows for CRETRA and APPTRA rely on this case reaching those calls.
  return tcyl({30, 40, 50, 40, 30, 95}, GCO_CONIC, arc(c, x, y, 25.0, 0.2, 2.5));
}
void* make_tcyl_string() {
  return tcyl({0, 0, 0, 0, 10, 60}, GCO_STRING, line_string({0, 0, 0, 20, 5, 0}));
}
void* make_tcyl_pcurve() {
  return tcyl(
      {0, 0, -20, 0, 0, 30}, GCO_PCURVE,
      nurbs_curve(3, {0, 0, 0, 1, 10, 15, 0, 1, 20, -5, 0, 1, 30, 10, 0, 1}, {0, 0, 0, 1, 1, 1}));
}
void* make_srev_pcurve() {
  // The curve lies in the plane y = 5 and the axis runs through (5, 5, 0) along z, so its ends are
  // at radii 20 and 35. With neither end on the axis, an open curve and a part turn, the range and
  // the angles can be widened at both ends.
  gco::pcurve* pc =
      nurbs_curve(3, {25, 5, 0, 1, 35, 5, 10, 1, 30, 5, 20, 1, 40, 5, 35, 1}, {0, 0, 0, 2, 2, 2});
  return srev({5, 5, 0, 5, 5, 10}, 0.3, 2.1, gen(GCO_PCURVE, pc));
}
void* make_srev_arc() {
  // A half circle in the xz plane about (60, 0, 0), revolved about z from -1 to 1.5.
  const double c[3] = {60, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 0, 1};
  return srev({0, 0, 0, 0, 0, 1}, -1.0, 1.5, gen(GCO_CONIC, arc(c, x, y, 10.0, -kPi / 2, kPi / 2)));
}
void* make_srev_full_torus() {
  const double c[3] = {60, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 0, 1};
  // Closed both ways: the generator is a whole circle of radius 10 and the turn is full, so there
  // is no free edge to widen.
  return srev({0, 0, 0, 0, 0, 1}, 0.0, kTwoPi, gen(GCO_CONIC, arc(c, x, y, 10.0, 0.0, kTwoPi)));
}
void* make_srev_string() {
  // Its first point on the axis.
  return srev({0, 0, 0, 1, 0, 0}, 0.5, 2.5, gen(GCO_STRING, line_string({10, 0, 0, 40, 15, 0})));
}
void* make_rsurf_pcurves() {
  // The two curves differ in degree, 3 against 2, and in knot range, 0..1 against 0..3, so joining
  // them needs more than pairing equal parameters as stored. The surface itself is sampled over
  // 0..1 in u.
  return rsurf(
      0, GCO_PCURVE,
      nurbs_curve(3, {0, 0, 0, 1, 10, 5, 0, 1, 20, -5, 0, 1, 30, 0, 0, 1}, {0, 0, 0, 1, 1, 1}),
      GCO_PCURVE, nurbs_curve(2, {0, 0, 20, 1, 15, 10, 25, 1, 30, 0, 20, 1}, {0, 0, 3, 3}));
}
void* make_rsurf_jdir1() {
  // Curve 2 runs against curve 1: start 1 joins end 2.
  return rsurf(
      1, GCO_PCURVE,
      nurbs_curve(3, {0, 0, 0, 1, 10, 5, 0, 1, 20, -5, 0, 1, 30, 0, 0, 1}, {0, 0, 0, 1, 1, 1}),
      GCO_PCURVE, nurbs_curve(2, {30, 0, 20, 1, 15, 10, 25, 1, 0, 0, 20, 1}, {0, 0, 3, 3}));
}
void* make_rsurf_lines() {
  return rsurf(0, GCO_STRING, line_string({0, 0, 0, 10, 0, 0}), GCO_STRING,
               line_string({0, 10, 5, 20, 10, 8}));
}
void* make_plane() {
  // The coefficients passed agree with the axes: u x v = (0.8, -0.6, 0), and 0.8 * 10 - 0.6 * 20 +
  // 4 = 0, so the origin satisfies ax + by + cz + d = 0. Keep that true when changing a number.
  const double org[3] = {10, 20, 30}, u[3] = {0.6, 0.8, 0}, v[3] = {0, 0, 1};
  return create_plane(2500, 0.8, -0.6, 0.0, 4.0, org, u, v);
}
void* make_cylinder() {
  // The axis has length 3 and the reference direction length sqrt(5), with dot product 2 - 2 = 0.
  // The pair is perpendicular but not unit, so a creator that handed them on without regard to
  // length would be caught.
  const double p[3] = {10, -20, 30}, ref[3] = {2, -1, 0}, axis[3] = {1, 2, 2};
  return create_cylinder(3000, 15.0, p, ref, axis);
}
void* make_cone() {
  const double p[3] = {-5, 8, 12}, ref[3] = {0, 0, 1}, axis[3] = {1, 1, 0};
  return create_cone(3100, 12.0, 0.4, p, ref, axis);
}
void* make_cone_negative() {
  // The negative angle reverses the taper, so the cone narrows along the axis instead of widening.
  const double p[3] = {0, 0, 0}, ref[3] = {1, 0, 0}, axis[3] = {0, 0, 1};
  return create_cone(3100, 20.0, -0.3, p, ref, axis);
}
void* make_sphere() {
  const double p[3] = {5, 6, 7}, ref[3] = {1, 0, 0}, axis[3] = {0, 1, 1};
  return create_sphere(3200, 18.0, p, ref, axis);
}
void* make_torus() {
  const double p[3] = {-30, 10, 5}, ref[3] = {0, 1, 0}, axis[3] = {1, 0, 1};
  return create_torus(3300, 30.0, 6.0, p, ref, axis);
}

// The box is in GCO parameters and must suit the record its make function builds: for the srev
// rows u is the generator's own range and v the angles in the record. Planes, swept, spun and
// B-surfaces keep the direction of Su x Sv; cylinder, cone, sphere and torus have the kernel
// normal against it, hence -1. The sphere stops at 1.4, short of the poles at about 1.571.
const surface_case kCases[] = {
    {"bicubic", 7, "psurf", PSK_SURF_BSPLINE, 1, {0, 1, 0, 1}, make_bicubic},
    {"rational quarter cylinder",
     7,
     "psurf",
     PSK_SURF_BSPLINE,
     1,
     {0, 1, 0, 1},
     make_rational_quarter},
    {"uniform B-spline", 7, "psurf", PSK_SURF_BSPLINE, 1, {0, 2, 0, 1}, make_uniform_bspline},
    {"tcyl arc off axis", 8, "tcyl", PSK_SURF_SWEPT, 1, {0.2, 2.5, 0, 1}, make_tcyl_arc_off_axis},
    {"tcyl string", 8, "tcyl", PSK_SURF_SWEPT, 1, {0, 1, 0, 1}, make_tcyl_string},
    {"tcyl pcurve", 8, "tcyl", PSK_SURF_SWEPT, 1, {0, 1, 0, 1}, make_tcyl_pcurve},
    {"srev pcurve", 9, "srev", PSK_SURF_SPUN, 1, {0, 2, 0.3, 2.1}, make_srev_pcurve},
    {"srev arc", 9, "srev", PSK_SURF_SPUN, 1, {-kPi / 2, kPi / 2, -1.0, 1.5}, make_srev_arc},
    {"srev full torus", 9, "srev", PSK_SURF_SPUN, 1, {0, kTwoPi, 0, kTwoPi}, make_srev_full_torus},
    {"srev string", 9, "srev", PSK_SURF_SPUN, 1, {0, 1, 0.5, 2.5}, make_srev_string},
    {"rsurf pcurves", 10, "rsurf", PSK_SURF_BSPLINE, 1, {0, 1, 0, 1}, make_rsurf_pcurves},
    {"rsurf jdir 1", 10, "rsurf", PSK_SURF_BSPLINE, 1, {0, 1, 0, 1}, make_rsurf_jdir1},
    {"rsurf lines", 10, "rsurf", PSK_SURF_BSPLINE, 1, {0, 1, 0, 1}, make_rsurf_lines},
    {"plane", 22, "plane", PSK_SURF_PLANE, 1, {-50, 80, -20, 40}, make_plane},
    {"cylinder", 31, "cylinder", PSK_SURF_CYLINDER, -1, {-10, 25, 0, kTwoPi}, make_cylinder},
    {"cone", 32, "cone", PSK_SURF_CONE, -1, {-5, 20, 0, kTwoPi}, make_cone},
    {"cone negative angle",
     32,
     "cone",
     PSK_SURF_CONE,
     -1,
     {-10, 30, 0, kTwoPi},
     make_cone_negative},
    {"sphere", 33, "sphere", PSK_SURF_SPHERE, -1, {-1.4, 1.4, 0, kTwoPi}, make_sphere},
    {"torus", 34, "torus", PSK_SURF_TORUS, -1, {0, kTwoPi, 0, kTwoPi}, make_torus},
};

// Puts each row through create_surface_ps and compares 81 samples with the result. A failed ASSERT
// ends the whole test, so later rows are then not run; SCOPED_TRACE names the row at fault.
TEST_F(surfaces_ps, every_type_samples_onto_its_kernel_surface_with_the_intended_normal) {
  for (const surface_case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The GCO input, sampled before the call (a surface of revolution changes its record).
    const int source = add(c.type, c.make());
    const gco_samples s = sample_gco(&block, source, c.box, 9);
    const int id = add(c.type, c.make());
    const char* kind = nullptr;
    int tag = -1;
    ASSERT_EQ(create_surface_ps(slot(id), &kind, &tag), 0);
    EXPECT_STREQ(kind, c.kind);
    ASSERT_NE(tag, 0);
    EXPECT_EQ(surface_type(tag), c.kernel_type);
    EXPECT_LT(check_on_kernel(s, tag, c.normal_sign), 1e-9);
  }
}

// ---- psurfaces: as surfaces of revolution first ----

TEST_F(surfaces_ps, a_revolution_psurface_with_c0_circle_knots_is_spun) {
  // A curved profile turned by rational quadratic circles whose interior knots are double
  // (C0 in the parameters, smooth in shape): made by CRSIPS, never as a B-surface.
  const double origin[3] = {10, -5, 3};
  struct row {
    const char* name;
    bool full;
    bool circle_in_u;
    double box[4];
  };
  const row rows[] = {{"full turn", true, false, {0, 1, 0, 4}},
                      {"half turn", false, false, {0, 1, 0, 2}},
                      {"circle in u", true, true, {0, 4, 0, 1}}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // The counts below are expected to be exactly 1 and 0 for this row, so the calls of the row
    // before have to go.
    psk_clear_calls();
    // Radius and height in turn: a quadratic profile through radii 20, 30 and 25 as control points
    // at heights 0, 10 and 25, so the surface is neither a cylinder nor a cone.
    const std::vector<double> rz = {20, 0, 30, 10, 25, 25};
    const int source =
        add(GCO_PSURFACE, revolved_psurface(2, rz, {0, 0, 1, 1}, r.full, origin, r.circle_in_u));
    const gco_samples s = sample_gco(&block, source, r.box, 11);
    const int id =
        add(GCO_PSURFACE, revolved_psurface(2, rz, {0, 0, 1, 1}, r.full, origin, r.circle_in_u));
    const char* kind = nullptr;
    int tag = 0;
    ASSERT_EQ(create_surface_ps(slot(id), &kind, &tag), 0);
    EXPECT_STREQ(kind, "psurf");
    EXPECT_EQ(surface_type(tag), PSK_SURF_SPUN);
    EXPECT_EQ(count_calls("CRSIPS"), 1);
    EXPECT_EQ(count_calls("CRBSPS"), 0);
    EXPECT_LT(check_on_kernel(s, tag, 1), 1e-9);
  }
}

TEST_F(surfaces_ps, psurfaces_that_are_not_spun_are_b_surfaces) {
  // (a) multiple knots only at the ends: the revolution form is not tried (the recogniser
  // would have cached the surface's pole codes); (b) a C0 knot on a flat strip, not a
  // revolution; (c) a revolution whose spun surface the kernel refuses.
  const double origin[3] = {0, 0, 0};
  // Three columns by two rows, flat in z = 0. In degree 1 the simple knot at 1 in {0, 1, 2} is
  // already C0, enough to start the attempt at a revolution, which then has to be given up without
  // a message.
  const std::vector<double> strip = {0, 0,  0, 1, 10, 0,  0, 1, 20, 0,  0, 1,
                                     0, 10, 0, 1, 10, 10, 0, 1, 20, 10, 0, 1};
  struct row {
    const char* name;
    void* (*make)();
    // Whether the recogniser is expected to run; it is read back from closure_cache, which stays 0
    // if the surface was never examined.
    bool tried;
    const char* fault;
    const char* message;
    double box[4];
  };
  const row rows[] = {
      {"end knots only", make_bicubic, false, nullptr, "", {0, 1, 0, 1}},
      {"C0 strip", [] { return static_cast<void*>(nullptr); }, true, nullptr, "", {0, 2, 0, 1}},
      {"spun refused",
       [] {
         const double o[3] = {10, -5, 3};
         return static_cast<void*>(
             revolved_psurface(2, {20, 0, 30, 10, 25, 25}, {0, 0, 1, 1}, true, o));
       },
       true,
       "CRSIPS",
       "Error 900 in creation of surface of revolution\n",
       {0, 1, 0, 4}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    testsupport::run_log_capture log;
    psk_clear_calls();
    auto make = [&]() -> void* {
      void* rec = r.make();
      // A null from the row's function means the strip: the rows hold plain function pointers,
      // which cannot capture strip and origin, so that surface is made here.
      return rec ? rec : nurbs_surface(1, 1, 3, 2, strip, {0, 1, 2}, {0, 1}, 0, origin);
    };
    const int source = add(GCO_PSURFACE, make());
    const gco_samples s = sample_gco(&block, source, r.box, 7);
    const int id = add(GCO_PSURFACE, make());
    if (r.fault) {
      // Armed after sampling and just before the conversion. The refusal of the spun form is
      // logged but is not an error of the whole: the call still returns 0 with a B-surface.
      ASSERT_EQ(psk_fault(r.fault, 1, 900, 0, 0), 0);
    }
    const char* kind = nullptr;
    int tag = 0;
    ASSERT_EQ(create_surface_ps(slot(id), &kind, &tag), 0);
    EXPECT_EQ(surface_type(tag), PSK_SURF_BSPLINE);
    EXPECT_EQ(count_calls("CRBSPS"), 1);
    EXPECT_EQ(static_cast<gco::psurface*>(slot(id)->record)->closure_cache != 0, r.tried);
    EXPECT_EQ(log.str(), r.message);
    EXPECT_LT(check_on_kernel(s, tag, 1), 1e-9);
    // A fault left armed would strike the next row.
    psk_clear_faults();
  }
}

std::vector<double> real_list(int list) {
  // Positions in a kernel list start at 1, not 0. An empty list is returned as an empty vector
  // without asking for items.
  int count = 0, err = 0, first = 1;
  COLIST(&list, &count, &err);
  std::vector<double> v(static_cast<size_t>(count));
  if (count > 0) GTRLLI(&list, &first, &count, v.data(), &err);
  EXPECT_EQ(err, 0);
  return v;
}

TEST_F(surfaces_ps, the_b_surface_gets_three_values_a_point_or_four_with_the_weight_unscaled) {
  // Weights all three times those of a quarter cylinder: the same shape, so only the
  // definition read back shows that they pass as stored.
  const double origin[3] = {100, -50, 20}, w = 3.0 * std::sqrt(0.5);
  const std::vector<double> quarter = {40, 0, 0,  3, 40, 40, 0,  w, 0, 40, 0,  3,
                                       40, 0, 30, 3, 40, 40, 30, w, 0, 40, 30, 3};
  struct row {
    const char* name;
    int rational;
    std::vector<double> uknots;  // full vectors expected
    std::vector<double> vknots;
  };
  const row rows[] = {{"rational", 1, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1}},
                      {"non-rational", 0, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1}}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    gco::psurface* ps =
        nurbs_surface(2, 1, 3, 2, quarter, {0, 0, 1, 1}, {0, 1}, r.rational, origin);
    int tag = 0;
    ASSERT_EQ(create_bspline_surface_ps(ps, &tag), 0);
    int dim = 0, ncols = 0, nrows = 0, uorder = 0, vorder = 0, pts = 0, uk = 0, vk = 0, props = 0,
        err = 0;
    OUBSPS(&tag, &dim, &ncols, &nrows, &uorder, &vorder, &pts, &uk, &vk, &props, &err);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(dim, r.rational ? 4 : 3);
    EXPECT_EQ(ncols, 3);
    EXPECT_EQ(nrows, 2);
    EXPECT_EQ(uorder, 3);
    EXPECT_EQ(vorder, 2);
    const std::vector<double> got = real_list(pts);
    ASSERT_EQ(got.size(), static_cast<size_t>(6 * dim));
    for (int k = 0; k < 6; ++k)
      for (int i = 0; i < dim; ++i) {
        // Coordinates get the origin added and go to metres, while the weight is neither scaled
        // nor multiplied in. Pole 0 has x = (40 + 100) / 1000 = 0.14 and weight 3 still. In the
        // non-rational row dim is 3 and the stored weights are not passed.
        const double want = i < 3 ? (quarter[4 * k + i] + origin[i]) / 1000.0 : quarter[4 * k + 3];
        EXPECT_DOUBLE_EQ(got[static_cast<size_t>(dim * k + i)], want) << k << " " << i;
      }
    EXPECT_EQ(real_list(uk), r.uknots);
    EXPECT_EQ(real_list(vk), r.vknots);
    free_psurface(&ps);
  }
  // A uniform B-spline psurface gets its uniform knots, the ends once more.
  gco::psurface* ps = static_cast<gco::psurface*>(make_uniform_bspline());
  int tag = 0;
  ASSERT_EQ(create_bspline_surface_ps(ps, &tag), 0);
  int dim = 0, ncols = 0, nrows = 0, uorder = 0, vorder = 0, pts = 0, uk = 0, vk = 0, props = 0,
      err = 0;
  OUBSPS(&tag, &dim, &ncols, &nrows, &uorder, &vorder, &pts, &uk, &vk, &props, &err);
  // Four poles of degree 2 need 4 + 3 = 7 knots in the kernel's full form and three poles need
  // six, so each end value appears three times and u has the one interior knot at 1.
  EXPECT_EQ(real_list(uk), (std::vector<double>{0, 0, 0, 1, 2, 2, 2}));
  EXPECT_EQ(real_list(vk), (std::vector<double>{0, 0, 0, 1, 1, 1}));
  free_psurface(&ps);
}

// ---- the surface of revolution's record ----

struct srev_outcome {
  gco::srevolution* before = nullptr;
  gco::srevolution* after = nullptr;
  int tag = 0;
  int rc = -1;
};

TEST_F(surfaces_ps, the_surface_of_revolution_widens_and_keeps_what_it_should) {
  struct row {
    const char* name;
    void* (*make)();
    // Fractions, not lengths. For make_srev_pcurve the range 0..2 becomes -0.002..2.002, and the
    // angles 0.3..2.1, a turn of 1.8, become 0.2982..2.1018, so the sweep passed is 1.8036.
    double d_start_range, d_end_range;  // expected widening of the generator range (of its length)
    double d_start_angle, d_end_angle;  // and of the angles (of the turn's range)
    double sweep;                       // passed to CRSIPS (0: end - start as widened)
  };
  const row rows[] = {
      {"open generator, part turn", make_srev_pcurve, 0.001, 0.001, 0.001, 0.001, 0},
      {"closed generator, full turn", make_srev_full_torus, 0, 0, 0, 0, 6.28318530717958},
      {"first point on the axis", make_srev_string, 0, 0.001, 0.001, 0.001, 0},
      {"a full turn and a little",
       [] {
         const double c[3] = {60, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 0, 1};
         return static_cast<void*>(srev({0, 0, 0, 0, 0, 1}, 0.0, kTwoPi + 2e-6,
                                        gen(GCO_CONIC, arc(c, x, y, 10.0, 0.0, kTwoPi))));
       },
       0, 0, 0, 0, 6.28318530717958},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Conversion changes the record it is given, so a second one from the same function is kept as
    // the state to compare with. s goes to the block, before is freed at the end of the row.
    auto* before = static_cast<gco::srevolution*>(r.make());
    auto* s = static_cast<gco::srevolution*>(r.make());
    // A string's range stays 0..1 (its points move), so ranges are read from the ends.
    double lo0 = 0, hi0 = 0, lo1 = 0, hi1 = 0;
    generator_param_range(before->curve, &lo0, &hi0);
    const double ends01[2] = {0, 1};
    double e0[12], e1[12];
    // Six doubles a point, position then tangent, so the start point is at 0 and the end point at
    // 6. The parameters 0 and 1 are fractions of the range.
    ASSERT_EQ(eval_generator_tangents(before->curve, 2, ends01, 1, e0), 0);
    const int id = add(GCO_SREVOLUTION, s);
    const char* kind = nullptr;
    int tag = 0;
    ASSERT_EQ(create_surface_ps(slot(id), &kind, &tag), 0);
    EXPECT_STREQ(kind, "srev");
    generator_param_range(s->curve, &lo1, &hi1);
    const double len = hi0 - lo0, turn = before->end_angle - before->start_angle;
    // Asks the untouched record, because after the call the generator of s is no longer a string.
    // For make_srev_string d is (30, 15, 0): the start stays at (10, 0, 0), on the axis, and the
    // end moves to (40.03, 15.015, 0).
    if (before->curve->curve_type == GCO_STRING) {
      ASSERT_EQ(eval_generator_tangents(s->curve, 2, ends01, 1, e1), 0);
      for (int k = 0; k < 3; ++k) {
        const double d = e0[6 + k] - e0[k];
        EXPECT_NEAR(e1[k], e0[k] - r.d_start_range * d, 1e-12);
        EXPECT_NEAR(e1[6 + k], e0[6 + k] + r.d_end_range * d, 1e-12);
      }
    } else {
      EXPECT_NEAR(lo1, lo0 - r.d_start_range * len, 1e-9 * len);
      EXPECT_NEAR(hi1, hi0 + r.d_end_range * len, 1e-9 * len);
    }
    EXPECT_NEAR(s->start_angle, before->start_angle - r.d_start_angle * turn, 1e-12);
    EXPECT_NEAR(s->end_angle, before->end_angle + r.d_end_angle * turn, 1e-12);
    const double sweep = r.sweep != 0 ? r.sweep : s->end_angle - s->start_angle;
    // Compared exactly: the angle given to the kernel is the difference of the angles now in the
    // record, with no rounding of its own.
    EXPECT_EQ(spun_angle(tag), sweep);
    const int was = before->curve->curve_type;
    EXPECT_EQ(s->curve->curve_type, was == GCO_STRING ? int{GCO_PCURVE} : was);
    free_srevolution(&before);
  }
}

TEST_F(surfaces_ps, a_tiny_start_angle_is_zeroed_or_used_as_minus_1e_7) {
  const double c[3] = {60, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 0, 1};
  struct row {
    double start;
    double record_start;  // after the call
    int rotations;
    const char* angle;  // CREROT's angle in the call log
  };
  // Both rows make a full turn, so no widening hides the effect. A start of 5e-8 is set to 0 and
  // needs no rotation; -5e-8 stays in the record, but the generator is turned by -1e-7, which the
  // log shows with 17 digits.
  const row rows[] = {{5e-8, 0.0, 0, nullptr}, {-5e-8, -5e-8, 1, "angle -9.9999999999999995e-08"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.start);
    psk_clear_calls();
    auto* s = srev({0, 0, 0, 0, 0, 1}, r.start, r.start + kTwoPi,
                   gen(GCO_CONIC, arc(c, x, y, 10.0, 0.0, kTwoPi)));
    int tag = 0;
    ASSERT_EQ(create_srev_ps(s, &tag), 0);
    EXPECT_EQ(s->start_angle, r.record_start);
    EXPECT_EQ(count_calls("CREROT"), r.rotations);
    EXPECT_EQ(count_calls("APPTRA"), r.rotations);
    if (r.angle) {
      EXPECT_NE(last_call("CREROT")->args.find(r.angle), std::string::npos);
    }
    free_srevolution(&s);
  }
}

TEST_F(surfaces_ps, a_whole_turn_start_is_passed_over_by_the_kernel_and_not_applied) {
  testsupport::run_log_capture log;
  psk_clear_calls();
  // Error 32 from CREROT is taken to mean that there is nothing to rotate: the generator stays
  // where it is, nothing is logged and the surface is still made. Other codes are failures, as the
  // row with 900 in the refusal table shows.
  ASSERT_EQ(psk_fault("CREROT", 1, 32, 0, 0), 0);
  auto* s = static_cast<gco::srevolution*>(make_srev_pcurve());
  int tag = 0;
  EXPECT_EQ(create_srev_ps(s, &tag), 0);
  EXPECT_NE(tag, 0);
  EXPECT_EQ(count_calls("APPTRA"), 0);
  EXPECT_EQ(log.str(), "");
  free_srevolution(&s);
}

// ---- generators ----

TEST_F(surfaces_ps, a_conic_generator_runs_the_way_of_use) {
  const double c[3] = {5, 5, 5}, x[3] = {0, 1, 0}, y[3] = {0, 0, 1};
  struct row {
    const char* name;
    gco::conic* conic;
    int direction;
    int kernel_type;
  };
  const double orient[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, vtx[3] = {10, 20, 30};
  const row rows[] = {
      {"arc", arc(c, x, y, 12.0, 0.5, 2.0), 1, PSK_CURVE_TRIMMED},
      {"arc reversed", arc(c, x, y, 12.0, 0.5, 2.0), -1, PSK_CURVE_TRIMMED},
      {"ellipse", create_conic(204, vtx, 0.3, 20.0, 8.0, -1.0, 1.5, orient), 1, PSK_CURVE_BSPLINE},
      {"parabola", create_conic(208, vtx, 0.0, 4.0, -3.0, 3.0, orient), -1, PSK_CURVE_BSPLINE},
  };
  // By value, since free_conic at the end of the row needs a pointer it may change and the table
  // is const.
  for (row r : rows) {
    SCOPED_TRACE(r.name);
    int tag = 0;
    ASSERT_EQ(create_conic_generator_ps(r.conic, r.direction, &tag), 0);
    int type = 0, err = 0;
    double p[3], d1[3], d2[3], v1 = 0, v2 = 0;
    OUTCUR(&tag, &type, p, d1, d2, &v1, &v2, &err);
    EXPECT_EQ(type, r.kernel_type);
    double t0 = 0, t1 = 0;
    ENCUPA(&tag, &t0, &t1, &err);
    // The GCO conic at fractions of its range against the kernel curve at the same fractions
    // of its interval: the ends exactly (in the direction of use), every point on it.
    const double fr[5] = {0, 0.25, 0.5, 0.75, 1};
    double g[15];
    ASSERT_EQ(eval_conic_points(r.conic, 5, fr, 1, g), 0);
    for (int k = 0; k < 5; ++k) {
      const double gp[3] = {g[3 * k] / 1000, g[3 * k + 1] / 1000, g[3 * k + 2] / 1000};
      double dist = 0, closest[3], params[2];
      int nearest = 0;
      const int option = 0;
      CLPTEN(gp, &tag, &option, &dist, closest, params, &nearest, &err);
      EXPECT_LT(dist, 1e-9) << k;
      if (k == 0 || k == 4) {
        // With direction 1 the conic's start is at t0 and its end at t1. With direction -1 and k =
        // 0 the comparison is true == false, so t1 is taken: the conic's start lies at the end of
        // the kernel curve.
        const double t = (k == 0) == (r.direction > 0) ? t0 : t1;
        double q[3];
        ENPOPC(&tag, &t, q, &err);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(q[i], gp[i], 1e-12) << k;
      }
    }
    free_conic(&r.conic);
  }
  int tag = 5;
  gco::conic odd;
  // No conic type is 'q', so the creator must return -1 and overwrite the 5 in tag with 0.
  odd.type = 'q';
  EXPECT_EQ(create_conic_generator_ps(&odd, 1, &tag), -1);
  EXPECT_EQ(tag, 0);
}

// ---- failures ----

TEST_F(surfaces_ps, kernel_refusals_are_reported_and_give_minus_one) {
  struct row {
    const char* name;
    int type;
    void* (*make)();
    const char* routine;
    int error;
    // The whole log expected, in order. Where a shared curve maker fails there are two lines, its
    // own with the kernel's code and then the caller's naming the surface type; the CRCUPC row has
    // the caller's line alone.
    const char* messages;
  };
  const row rows[] = {
      {"plane", 22, make_plane, "CRPLSU", 900, "Error 900 in creation of plane\n"},
      {"cylinder", 31, make_cylinder, "CRCYSU", 925, "Error 925 in creation of cylinder\n"},
      {"cone", 32, make_cone, "CRCOSU", 900, "Error 900 in creation of cone\n"},
      {"sphere", 33, make_sphere, "CRSPSU", 900, "Error 900 in creation of sphere\n"},
      {"torus", 34, make_torus, "CRTOSU", 900, "Error 900 in creation of torus\n"},
      {"B-surface", 7, make_bicubic, "CRBSPS", 129, "Error 129 in creation of surface\n"},
      {"sweep", 8, make_tcyl_pcurve, "CRSEPS", 900, "Error 900 in creation of sweep surface\n"},
      {"tcyl move", 8, make_tcyl_arc_off_axis, "CRETRA", 900,
       "Error 900 in positioning of tcyl generator\n"},
      {"tcyl transform", 8, make_tcyl_arc_off_axis, "APPTRA", 900,
       "Error 900 in transformation of tcyl generator\n"},
      {"tcyl generator", 8, make_tcyl_pcurve, "CRBSPC", 900,
       "Error 900 in creation of pcurve\nError in creation of tcyl generator curve\n"},
      {"spun", 9, make_srev_pcurve, "CRSIPS", 900,
       "Error 900 in creation of surface of revolution\n"},
      {"srev rotation", 9, make_srev_pcurve, "CREROT", 900,
       "Error 900 in positioning of srev generator\n"},
      {"srev transform", 9, make_srev_pcurve, "APPTRA", 900,
       "Error 900 in transformation of srev generator\n"},
      {"srev arc bounds", 9, make_srev_arc, "CRCUPC", 941,
       "Error in creation of srev generator curve\n"},
      {"srev circle", 9, make_srev_arc, "CRCICU", 900,
       "Error 900 in circle creation\nError in creation of srev generator curve\n"},
      {"loft", 10, make_rsurf_pcurves, "CRLFPS", 900,
       "Error 900 in creation of lofted ruled surface\n"},
      {"rsurf generator", 10, make_rsurf_pcurves, "CRBSPC", 900,
       "Error 900 in creation of pcurve\nError in creation of rsurf generator curve\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    testsupport::run_log_capture log;
    const int id = add(r.type, r.make());
    // One refusal for each row, armed before the call it is meant for. Whatever step it strikes,
    // the caller sees -1 and a tag of 0, never a tag of something half made.
    ASSERT_EQ(psk_fault(r.routine, 1, r.error, 0, 0), 0);
    const char* kind = nullptr;
    int tag = -1;
    EXPECT_EQ(create_surface_ps(slot(id), &kind, &tag), -1);
    EXPECT_EQ(tag, 0);
    EXPECT_EQ(log.str(), r.messages);
    psk_clear_faults();
  }
}

TEST_F(surfaces_ps, a_bent_string_generator_is_refused_by_the_kernel) {
  // A degree-1 B-curve with a corner at an interior knot.
  testsupport::run_log_capture log;
  // No fault is armed here: the kernel itself refuses the corner at (20, 5, 0) with error 131, and
  // the bridge reports it like any other failure of a generator curve.
  const int id = add(GCO_TCYLINDER, tcyl({0, 0, 0, 0, 0, 10}, GCO_STRING,
                                         line_string({0, 0, 0, 20, 5, 0, 35, -5, 3})));
  const char* kind = nullptr;
  int tag = -1;
  EXPECT_EQ(create_surface_ps(slot(id), &kind, &tag), -1);
  EXPECT_EQ(log.str(),
            "Error 131 in creation of pcurve\nError in creation of tcyl generator curve\n");
}

TEST_F(surfaces_ps, a_generator_the_axis_test_cannot_read_is_reported_and_refused) {
  // A point generator: the axis test fails (its range stays, the write status is set) and
  // no kernel curve can be made of it.
  testsupport::run_log_capture log;
  // The point is at (5, 0, 0), off the z axis, and the turn is 0 to 1, so widening by a thousandth
  // of the turn moves the end to 1.001 although no surface comes out.
  auto* s = srev({0, 0, 0, 0, 0, 1}, 0.0, 1.0, gen(GCO_POINT, create_point(100, 5.0, 0.0, 0.0)));
  ASSERT_NE(s, nullptr);
  int tag = -1;
  EXPECT_EQ(create_srev_ps(s, &tag), -1);
  EXPECT_EQ(tag, 0);
  // After the evaluator's own lines.
  const std::string text = log.str();
  EXPECT_NE(text.find("Error in processing for degenerate srev\n"
                      "Error in creation of srev generator curve\n"),
            std::string::npos);
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_NEAR(s->end_angle, 1.001, 1e-12);  // the part turn is widened all the same
  EXPECT_TRUE(psk_calls().empty());
  free_srevolution(&s);
}

TEST_F(surfaces_ps, an_unsupported_type_writes_a_blank_word_and_returns_its_code) {
  testsupport::run_log_capture log;
  const int id = add(GCO_CONIC, create_conic(-1));
  const char* kind = nullptr;
  int tag = -1;
  // The result is the type code itself, here 2, which a caller can tell from 0 for success and -1
  // for a refusal by the kernel.
  EXPECT_EQ(create_surface_ps(slot(id), &kind, &tag), GCO_CONIC);
  EXPECT_STREQ(kind, " ");
  EXPECT_EQ(tag, 0);
  EXPECT_EQ(log.str(), "Error in creation of unsupported surface type 2\n");
  EXPECT_TRUE(psk_calls().empty());
}

TEST_F(surfaces_ps, origins_outside_modeller_space_move_to_the_world_origins_foot) {
  struct row {
    const char* name;
    int type;
    void* rec;
    int rc;
    double point[3];  // kernel point made (metres)
    const char* message;
  };
  const double z[3] = {0, 0, 1}, x[3] = {1, 0, 0}, yv[3] = {0, 1, 0};
  // 600000 mm is 600 m from the world origin. The plane z = 10000 has its foot at (0, 0, 10000),
  // made as z = 10 in metres, and the cylinder along z has its foot at the origin. The plane x =
  // 600000 and the cylinder standing there have feet just as far out, so moving does not help and
  // they are refused.
  const double far_z[3] = {600000, 0, 10000}, far_x[3] = {600000, 0, 0}, up[3] = {0, 0, 600000};
  const row rows[] = {
      {"plane, foot inside",
       22,
       create_plane(2500, 0, 0, 1, -10000, far_z, x, yv),
       0,
       {0, 0, 10},
       ""},
      {"plane, foot outside",
       22,
       create_plane(2500, 1, 0, 0, -600000, far_x, yv, z),
       -1,
       {0, 0, 0},
       "Error 911 in creation of plane - origin is outside modeller space \n"},
      {"cylinder, foot inside", 31, create_cylinder(3000, 15.0, up, x, z), 0, {0, 0, 0}, ""},
      {"cylinder, foot outside",
       31,
       create_cylinder(3000, 15.0, far_x, x, z),
       -1,
       {0, 0, 0},
       "Error 911 in creation of cylinder - origin is outside modeller space \n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    testsupport::run_log_capture log;
    const int id = add(r.type, r.rec);
    const double box[4] = {-20, 20, 0, 6};
    // Samples are taken about the record's own origin, not the moved one, so they show that the
    // surface is the same after the move.
    const gco_samples s = sample_gco(&block, id, box, 5);
    const char* kind = nullptr;
    int tag = -1;
    EXPECT_EQ(create_surface_ps(slot(id), &kind, &tag), r.rc);
    EXPECT_EQ(log.str(), r.message);
    if (r.rc != 0) {
      EXPECT_EQ(tag, 0);
      continue;
    }
    int type = 0, sense = 0, err = 0;
    double p[3], d[3], v1 = 0, v2 = 0;
    OUTSUR(&tag, &type, p, d, &v1, &v2, &sense, &err);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], r.point[k], 1e-12);
    EXPECT_LT(check_on_kernel(s, tag, r.type == 22 ? 1 : -1), 1e-9);
  }
}

TEST_F(surfaces_ps, a_plane_without_a_normal_is_refused_before_the_kernel) {
  testsupport::run_log_capture log;
  auto* p = static_cast<gco::plane*>(make_plane());
  // With both axes equal their cross product is zero, so the failure comes before any kernel call
  // and the call log stays empty.
  for (int k = 0; k < 3; ++k) p->vvec[k] = p->uvec[k];
  int tag = -1;
  EXPECT_EQ(create_plane_ps(p, &tag), -1);
  EXPECT_EQ(log.str(), "Error in evaluation of plane normal\n");
  EXPECT_TRUE(psk_calls().empty());
  free_plane(&p);
}

// ---- units ----

// The same surface in millimetres (s = 1) and in inches (s = 1 / 25.4).
struct unit_case {
  const char* name;
  int type;
  // s is model units per millimetre, so each length in a record must be multiplied by it, while
  // angles, weights, knots and directions must not.
  void* (*make)(double s);
};

std::vector<double> scaled3(std::vector<double> v, double s, int stride = 3) {
  // Stride 3 scales each value. Any other stride treats the array as poles of four and skips
  // indices 3, 7, 11 and so on, leaving the weights alone.
  for (size_t i = 0; i < v.size(); ++i)
    if (stride == 3 || i % 4 != 3) v[i] *= s;
  return v;
}

const unit_case kUnitCases[] = {
    {"srev, an end 1e-3 mm off the axis and one 5e-5 mm off it", 9,
     [](double s) -> void* {
       // The ends are 0.001 mm and 0.00005 mm from the axis at x = 5. In inches those distances
       // read about 3.9e-5 and 2.0e-6, so a tolerance fixed in model units could judge an end
       // differently in the two runs and give different surfaces.
       gco::pcurve* pc = nurbs_curve(
           3, scaled3({5.001, 5, 0, 1, 35, 5, 10, 1, 30, 5, 20, 1, 5.00005, 5, 35, 1}, s, 4),
           {0, 0, 0, 2, 2, 2});
       return srev(scaled3({5, 5, 0, 5, 5, 10}, s), 0.3, 2.1, gen(GCO_PCURVE, pc));
     }},
    {"revolution psurface", 7,
     [](double s) -> void* {
       const double o[3] = {10 * s, -5 * s, 3 * s};
       return revolved_psurface(2, scaled3({20, 0, 30, 10, 25, 25}, s), {0, 0, 1, 1}, false, o);
     }},
    {"tcyl", 8,
     [](double s) -> void* {
       const double c[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
       return tcyl(scaled3({30, 40, 50, 40, 30, 95}, s), GCO_CONIC,
                   arc(c, x, y, 25.0 * s, 0.2, 2.5));
     }},
    {"cone", 32,
     [](double s) -> void* {
       const double p[3] = {-5 * s, 8 * s, 12 * s}, ref[3] = {0, 0, 1}, axis[3] = {1, 1, 0};
       return create_cone(3100, 12.0 * s, 0.4, p, ref, axis);
     }},
    {"plane far out", 22,
     [](double s) -> void* {
       // The test for modeller space and the move to the foot must also come out alike in both
       // units, and the foot is at z = 10 in metres either way.
       const double org[3] = {600000 * s, 0, 10000 * s}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
       return create_plane(2500, 0, 0, 1, -10000 * s, org, u, v);
     }},
};

// What is compared between the two runs: the definition, the parameter box and 25 samples of six
// numbers each, point then normal. All of it is in kernel units, so the model units should leave
// no trace.
struct kernel_picture {
  int type = 0;
  double point[3] = {0, 0, 0}, dir[3] = {0, 0, 0}, v1 = 0, v2 = 0;
  double box[4] = {0, 0, 0, 0};
  std::vector<double> samples;
};

kernel_picture picture(int tag) {
  kernel_picture k;
  int sense = 0, err = 0;
  OUTSUR(&tag, &k.type, k.point, k.dir, &k.v1, &k.v2, &sense, &err);
  EXPECT_EQ(err, 0);
  ENSUPA(&tag, k.box, &err);
  EXPECT_EQ(err, 0);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      // Unbounded directions are sampled near their middle.
      auto at = [](double a, double b, int n) {
        // A range wider than 100 is taken as unbounded and gets five points 0.01 apart, from -0.02
        // to +0.02 about its middle; a shorter one is divided into four equal steps, ends
        // included.
        return b - a > 100 ? (a + b) / 2 + (n - 2) * 0.01 : a + (b - a) * n / 4;
      };
      const double uv[2] = {at(k.box[0], k.box[1], i), at(k.box[2], k.box[3], j)};
      double p[3], n[3];
      ENPOPS(&tag, uv, p, n, &err);
      EXPECT_EQ(err, 0);
      k.samples.insert(k.samples.end(), {p[0], p[1], p[2], n[0], n[1], n[2]});
    }
  return k;
}

TEST_F(surfaces_ps, one_surface_in_millimetres_and_in_inches_gives_equal_kernel_geometry) {
  for (const unit_case& c : kUnitCases) {
    SCOPED_TRACE(c.name);
    kernel_picture at[2];
    const double units[2] = {1.0, 25.4};
    for (int u = 0; u < 2; ++u) {
      // Both settings must be in place before the record is converted: the scale is 1000 units to
      // the metre for millimetres and about 39.37 for inches. The loop ends with inches set, and
      // TearDown puts the former units back.
      run_options.units_factor = units[u];
      ps_length_scale = 1000.0 / units[u];
      const int id = add(c.type, c.make(1.0 / units[u]));
      const char* kind = nullptr;
      int tag = 0;
      ASSERT_EQ(create_surface_ps(slot(id), &kind, &tag), 0);
      at[u] = picture(tag);
    }
    EXPECT_EQ(at[0].type, at[1].type);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(at[0].point[k], at[1].point[k], 1e-14);
      EXPECT_NEAR(at[0].dir[k], at[1].dir[k], 1e-14);
    }
    EXPECT_NEAR(at[0].v1, at[1].v1, 1e-14);
    EXPECT_NEAR(at[0].v2, at[1].v2, 1e-14);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(at[0].box[k], at[1].box[k], 1e-12);
    ASSERT_EQ(at[0].samples.size(), at[1].samples.size());
    // Points within 1e-13 m; unit normals within 1e-9 (the spun surface's is taken from
    // derivatives that vanish towards the axis).
    for (size_t k = 0; k < at[0].samples.size(); ++k)
      EXPECT_NEAR(at[0].samples[k], at[1].samples[k], k % 6 < 3 ? 1e-13 : 1e-9) << k;
  }
}

}  // namespace
