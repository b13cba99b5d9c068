// Swept solids from planar contours and pipes along one curve, built in the kernel stand-in:
// volumes in closed form, points of the expected faces sampled against the body, the
// kernel route taken read from the call log. Fixture slots carry ids that are not their
// gco ids.

#include "parasolid/bridge/sweep_ps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/cont_def.h"
#include "gco/records/feature_info.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/psurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "parasolid/bridge/attributes_ps.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/bridge/torus_pipe_ps.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"
#include "testsupport/run_log_capture.h"

namespace {

const double kPi = std::acos(-1.0);

struct sweep_ps : ::testing::Test {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  void SetUp() override {
    freshrun::reset_run();
    reset_ps_interface_state();
    reset_ps_attribute_state();
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
    define_ps_attributes();  // as the solid writers do before anything is attached
  }
  void TearDown() override {
    psk_clear_faults();
    psk_stop_session();
    reset_ps_interface_state();
    reset_ps_attribute_state();
    freshrun::reset_run();
  }
  // Slots get ids 700 + gco id so that an id mistaken for a gco id shows.
  int add(int type, void* rec, char sub = 'n') {
    const int g = facefix::add_entity(b, type, sub, rec);
    gco_slot_at(b, g)->id = 700 + g;
    return g;
  }
  int segment(const double p[3], const double q[3]) {
    const double pts[6] = {p[0], p[1], p[2], q[0], q[1], q[2]};
    return add(GCO_STRING, create_string({{302, 2, pts}, {304, 0, nullptr}}));
  }
  // Offset primitive on a psurface (its geometry is not read by the sweep routes).
  int offset_psol(double off1, double off2) {
    const int base = add(GCO_PSURFACE, create_psurface(-1));
    gco::feature_info* f = create_feature_info(0);
    gco::psol* p = create_psol(2600, 12);
    p->prim = create_pofst(2600, f, base, off1, "o1", off2, "o2");
    free_feature_info(&f);
    return add(GCO_PSOL, p);
  }
  // Sweep psols over one region of the given loops.
  gco::cont_def* contour(const std::vector<std::vector<int>>& loops, int flag,
                         const double frame[9]) {
    std::vector<int> counts, ids;
    for (const auto& l : loops) {
      counts.push_back((int)l.size());
      ids.insert(ids.end(), l.begin(), l.end());
    }
    return build_cont_def((int)loops.size(), counts.data(), ids.data(), flag, frame);
  }
  int linear_psol(gco::cont_def* def, const double dir[3], double t0, double t1) {
    gco::feature_info* f = create_feature_info(0);
    const double fr[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    gco::psol* p = create_psol(2600, 8);
    p->prim = create_plswp(2600, f, def, dir, 1, t0, "t0", t1, "t1", fr, fr, 0, "0.0", 0, "0.0", 0,
                           "0.0", 0);
    free_feature_info(&f);
    free_cont_def(&def);
    return add(GCO_PSOL, p);
  }
  int rotational_psol(gco::cont_def* def, const double pt[3], const double dir[3], double a0,
                      double a1) {
    gco::feature_info* f = create_feature_info(0);
    gco::psol* p = create_psol(2600, 6);
    p->prim = create_prswp(2600, f, def, pt, dir, a0, "a0", a1, "a1", 0, "0.0", 0, "0.0");
    free_feature_info(&f);
    free_cont_def(&def);
    return add(GCO_PSOL, p);
  }
};

// An arc of radius r about the origin in the xy plane, counter-clockwise about +z (or about
// -z when down), from a0 to a1 in its own frame.
gco::conic* xy_arc(double r, double a0, double a1, bool down = false) {
  const double v[3] = {0, 0, 0};
  const double up[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, dn[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
  return create_conic(200, v, r, a0, a1, down ? dn : up);
}

gco::string* line(const double p[3], const double q[3]) {
  const double pts[6] = {p[0], p[1], p[2], q[0], q[1], q[2]};
  return create_string({{302, 2, pts}, {304, 0, nullptr}});
}

// The tabulated cylinder of the curve swept from the origin to (0, 0, len).
gco::tcylinder* tcyl(int type, void* curve, double len) {
  const double o[3] = {0, 0, 0}, top[3] = {0, 0, len};
  gco::string* d = line(o, top);
  gco::tcylinder* t = create_tcylinder(1100, 0.0, len, GCO_STRING, (void**)&d, type, &curve);
  free_string(&d);
  return t;
}

// The surface of revolution of the curve about the z axis, angles a0 .. a1.
gco::srevolution* srev(int type, void* curve, double a0, double a1) {
  const double o[3] = {0, 0, 0}, top[3] = {0, 0, 1};
  gco::string* axis = line(o, top);
  gco::generator* g = create_generator(1200, type, &curve);
  gco::srevolution* s = create_srevolution(1300, a0, a1, &axis, &g);
  free_string(&axis);
  free_generator(&g);
  return s;
}

double volume_of(int body) {
  const int one = 1, sel = 14002;
  const double acc = 1;
  int l[5] = {0, 0, 0, 0, 0}, ifail = 0;
  MASSPR(&one, &body, &sel, &acc, &l[0], &l[1], &l[2], &l[3], &l[4], &ifail);
  EXPECT_EQ(ifail, 0) << psk_call_log_text();
  double v = 0;
  GTRLLI(&l[1], &one, &one, &v, &ifail);
  return v * ps_length_scale * ps_length_scale * ps_length_scale;
}

// Distance (model units) of a model point from the body.
double distance_to(int body, const double p[3]) {
  const double q[3] = {p[0] / ps_length_scale, p[1] / ps_length_scale, p[2] / ps_length_scale};
  const int option = 0;
  double d = -1, closest[3], params[2];
  int nearest = 0, ifail = 0;
  CLPTEN(q, &body, &option, &d, closest, params, &nearest, &ifail);
  EXPECT_EQ(ifail, 0);
  return d * ps_length_scale;
}

int body_type(int body) {
  int t = 0, ifail = 0;
  ENBYTY(&body, &t, &ifail);
  return t;
}

std::vector<int> faces_of(int body) {
  int list = 0, count = 0, ifail = 0;
  const int cls = PSK_CLASS_FACE;
  IDCOEN(&body, &cls, &list, &count, &ifail);
  std::vector<int> f(count > 0 ? count : 0);
  const int one = 1;
  if (count > 0) GTTGLI(&list, &one, &count, f.data(), &ifail);
  return f;
}

int live_bodies() {
  const std::string d = psk_dump(), key = " class 5006 ";
  int n = 0;
  for (size_t at = d.find(key); at != std::string::npos; at = d.find(key, at + 1)) ++n;
  return n;
}

int calls_to(const char* routine) {
  int n = 0;
  for (const psk_call_record& c : psk_calls()) n += c.routine == routine;
  return n;
}

bool every_face_has_moniker(int body) {
  const std::vector<int> f = faces_of(body);
  if (f.empty() || ps_attdef_moniker_data == 0) return false;
  for (int face : f) {
    int attr = 0, ifail = 0;
    IDATEN(&face, &ps_attdef_moniker_data, &attr, &ifail);
    if (ifail != 0 || attr == 0) return false;
  }
  return true;
}

// A point at radius r, angle a in the xy plane, height z.
void polar(double r, double a, double z, double p[3]) {
  p[0] = r * std::cos(a), p[1] = r * std::sin(a), p[2] = z;
}

TEST_F(sweep_ps, arc_tcylinder_offset_is_an_annular_sector_swept_along_the_axis) {
  // Arc radius 10 over a quarter turn swept 20 along +z; offsets 1 and 3. The arc's normal
  // along the sweep grows the radii (11, 13) for sign +1 and shrinks them for -1 (7, 9);
  // an arc turned the other way (normal -z) has its normal against the sweep.
  struct row {
    bool down;
    int sign;
    double r1, r2;
  } rows[] = {{false, 1, 11, 13}, {false, -1, 7, 9}, {true, 1, 7, 9}, {true, -1, 11, 13}};
  for (const row& r : rows) {
    testsupport::run_log_capture log;
    psk_clear_calls();
    const int psol = offset_psol(1.0, 3.0);
    gco::conic* a = xy_arc(10, 0, kPi / 2, r.down);
    gco::tcylinder* t = tcyl(GCO_CONIC, a, 20);
    int body = -1;
    ASSERT_EQ(offset_tcyl_to_linear_sweep_ps(gco_slot_at(b, psol), b, t, r.sign, &body), 0)
        << log.str() << psk_call_log_text();
    EXPECT_EQ(body_type(body), PSK_BODY_SOLID);
    const double theta = kPi / 2, L = 20;
    EXPECT_NEAR(volume_of(body), (r.r2 * r.r2 - r.r1 * r.r1) * theta * L / 2, 1e-6);
    // The quadrant lies at +y for the upward arc, -y for the downward one.
    const double mid = r.down ? -kPi / 4 : kPi / 4;
    double p[3];
    for (double rad : {r.r1, r.r2}) {
      polar(rad, mid, 10, p);
      EXPECT_LT(distance_to(body, p), 1e-6) << rad;
      polar(rad + (rad == r.r1 ? -0.5 : 0.5), mid, 10, p);
      EXPECT_NEAR(distance_to(body, p), 0.5, 1e-6) << rad;
    }
    polar(0.5 * (r.r1 + r.r2), mid, 0, p);
    EXPECT_LT(distance_to(body, p), 1e-6);  // the caps at 0 and 20
    polar(0.5 * (r.r1 + r.r2), mid, 20.5, p);
    EXPECT_NEAR(distance_to(body, p), 0.5, 1e-6);
    EXPECT_TRUE(log.has("Method 2 used to create PS swept solid\n"));
    EXPECT_TRUE(log.has("Offset surface solid created as linear swept solid\n"));
    EXPECT_EQ(calls_to("SWEENT"), 1);
    EXPECT_EQ(calls_to("CRTOBY"), 0);  // neither the topology face nor the B-rep route
    EXPECT_TRUE(every_face_has_moniker(body));
    free_tcylinder(&t);
    free_conic(&a);
  }
}

TEST_F(sweep_ps, sweep_route_refuses_what_it_cannot_build) {
  const int psol = offset_psol(-12.0, 1.0);  // inner offset beyond the radius 10
  gco::conic* a = xy_arc(10, 0, kPi / 2);
  gco::tcylinder* t = tcyl(GCO_CONIC, a, 20);
  int body = -1;
  psk_clear_calls();
  EXPECT_EQ(offset_tcyl_to_linear_sweep_ps(gco_slot_at(b, psol), b, t, 1, &body), -1);
  EXPECT_EQ(body, -1);
  EXPECT_TRUE(psk_calls().empty());
  // Sign -1 turns the offsets round: -1 and 12 from the radius, inside out no more.
  EXPECT_EQ(offset_tcyl_to_linear_sweep_ps(gco_slot_at(b, psol), b, t, -1, &body), 0);
  EXPECT_NEAR(volume_of(body), (22.0 * 22.0 - 9.0 * 9.0) * kPi / 2 * 20 / 2, 1e-5);
  // A tilted arc (not swept along its axis), a base that is no psurface, an ellipse.
  const double v[3] = {0, 0, 0}, tilt[9] = {1, 0, 0, 0, 0.8, -0.6, 0, 0.6, 0.8};
  gco::conic* ta = create_conic(200, v, 10, 0, 1, tilt);
  gco::tcylinder* tt = tcyl(GCO_CONIC, ta, 20);
  EXPECT_EQ(offset_tcyl_to_linear_sweep_ps(gco_slot_at(b, psol), b, tt, 1, &body), -1);
  gco::conic* el = create_conic(204, v, 0.0, 10, 5, 0, 1, tilt);
  gco::tcylinder* te = tcyl(GCO_CONIC, el, 20);
  EXPECT_EQ(offset_tcyl_to_linear_sweep_ps(gco_slot_at(b, psol), b, te, 1, &body), -1);
  gco::pofst* o =
      static_cast<gco::pofst*>(static_cast<gco::psol*>(gco_slot_at(b, psol)->record)->prim);
  o->sheet_id = psol;  // the offset itself: no psurface
  EXPECT_EQ(offset_tcyl_to_linear_sweep_ps(gco_slot_at(b, psol), b, t, -1, &body), -1);
  o->sheet_id = 700;  // a slot id, not a gco id
  EXPECT_EQ(offset_tcyl_to_linear_sweep_ps(gco_slot_at(b, psol), b, t, -1, &body), -1);
  for (gco::tcylinder** x : {&t, &tt, &te}) free_tcylinder(x);
  for (gco::conic** x : {&a, &ta, &el}) free_conic(x);
}

TEST_F(sweep_ps, line_tcylinder_offset_is_a_slab) {
  // Generator (0,0,0)-(10,0,0) swept 5 along z: normal x cross z = -y; offsets 1 and 2.
  const int psol = offset_psol(2.0, 1.0);
  const double p0[3] = {0, 0, 0}, p1[3] = {10, 0, 0};
  gco::string* g = line(p0, p1);
  gco::tcylinder* t = tcyl(GCO_STRING, g, 5);
  int body = -1;
  ASSERT_EQ(offset_tcyl_to_linear_sweep_ps(gco_slot_at(b, psol), b, t, 1, &body), 0)
      << psk_call_log_text();
  EXPECT_NEAR(volume_of(body), 10 * 1 * 5, 1e-7);
  const double in[3] = {5, -1.5, 2.5}, face_lo[3] = {5, -1, 2.5}, face_hi[3] = {5, -2, 2.5},
               out[3] = {5, 0, 2.5};
  EXPECT_LT(distance_to(body, in), 1e-9);
  EXPECT_LT(distance_to(body, face_lo), 1e-6);
  EXPECT_LT(distance_to(body, face_hi), 1e-6);
  EXPECT_NEAR(distance_to(body, out), 1.0, 1e-6);
  free_tcylinder(&t);
  free_string(&g);
}

TEST_F(sweep_ps, revolution_offsets_are_spun_by_pappus) {
  testsupport::run_log_capture log;
  // A cylinder-like surface: line x = 10, z 0..5, about z from 0.5 to 2 rad. Its normal
  // (line x spin) points to the axis, so offsets 1 and 2 give radii 9 and 8.
  {
    const int psol = offset_psol(1.0, 2.0);
    const double p0[3] = {10, 0, 0}, p1[3] = {10, 0, 5};
    gco::string* g = line(p0, p1);
    gco::srevolution* s = srev(GCO_STRING, g, 0.5, 2.0);
    int body = -1;
    ASSERT_EQ(offset_srev_to_rotational_sweep_ps(gco_slot_at(b, psol), b, s, 1, &body), 0)
        << log.str() << psk_call_log_text();
    EXPECT_NEAR(volume_of(body), (81.0 - 64.0) * 1.5 * 5 / 2, 1e-6);
    double p[3];
    for (double a : {0.5 + 1e-9, 1.25, 2.0 - 1e-9}) {
      polar(8.5, a, 2.5, p);
      EXPECT_LT(distance_to(body, p), 1e-6) << a;
    }
    polar(8.5, 0.3, 2.5, p);  // before the start angle
    EXPECT_GT(distance_to(body, p), 1.0);
    polar(9.5, 1.25, 2.5, p);
    EXPECT_NEAR(distance_to(body, p), 0.5, 1e-6);
    EXPECT_EQ(calls_to("CREROT"), 1);
    EXPECT_TRUE(log.has("Offset surface solid created as rotational swept solid\n"));
    free_srevolution(&s);
    free_string(&g);
  }
  // Starting a whole turn on: CREROT answers 32 (nothing to turn) and the spin goes on.
  {
    psk_clear_calls();
    const int psol = offset_psol(1.0, 2.0);
    const double p0[3] = {10, 0, 0}, p1[3] = {10, 0, 5};
    gco::string* g = line(p0, p1);
    gco::srevolution* s = srev(GCO_STRING, g, 2 * kPi, 2 * kPi + 1.5);
    int body = -1;
    ASSERT_EQ(offset_srev_to_rotational_sweep_ps(gco_slot_at(b, psol), b, s, 1, &body), 0)
        << psk_call_log_text();
    EXPECT_NEAR(volume_of(body), (81.0 - 64.0) * 1.5 * 5 / 2, 1e-6);
    int answered = 0;
    for (const psk_call_record& c : psk_calls())
      if (c.routine == "CREROT") answered = c.error;
    EXPECT_EQ(answered, 32);
    free_srevolution(&s);
    free_string(&g);
  }
  // An arc in the xz plane about (20, 0, 0), radius 5, -pi/2 .. pi/2, spun a quarter turn
  // from angle 0: a torus piece. Its normal (arc tangent x spin) points to the arc's centre,
  // so offsets 1 and 2 give an annular sector of radii 4 and 3.
  {
    psk_clear_calls();
    const int psol = offset_psol(1.0, 2.0);
    const double v[3] = {20, 0, 0}, xz[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
    gco::conic* a = create_conic(200, v, 5, -kPi / 2, kPi / 2, xz);
    gco::srevolution* s = srev(GCO_CONIC, a, 0.0, kPi / 2);
    int body = -1;
    const int sign = 1;
    ASSERT_EQ(offset_srev_to_rotational_sweep_ps(gco_slot_at(b, psol), b, s, sign, &body), 0)
        << psk_call_log_text();
    const double r1 = 3, r2 = 4, phi = kPi;
    const double area = (r2 * r2 - r1 * r1) * phi / 2;
    const double xc = 20 + 2.0 / 3.0 * (r2 * r2 * r2 - r1 * r1 * r1) / (r2 * r2 - r1 * r1) *
                               std::sin(phi / 2) / (phi / 2);
    EXPECT_NEAR(volume_of(body), area * (kPi / 2) * xc, 1e-4);
    EXPECT_EQ(calls_to("CREROT"), 0);  // starts at angle 0
    double p[3] = {20 + 3.5, 0, 0};
    EXPECT_LT(distance_to(body, p), 1e-6);
    free_srevolution(&s);
    free_conic(&a);
  }
}

TEST_F(sweep_ps, open_profile_spun_a_full_turn_is_closed_into_a_solid) {
  testsupport::run_log_capture log;
  // Half circle of radius 5 from the south pole to the north pole in the xz plane: a ball.
  const double v[3] = {0, 0, 0}, xz[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
  const int c = add(GCO_CONIC, create_conic(200, v, 5, -kPi / 2, kPi / 2, xz), 'g');
  const double fr[9] = {0, 0, 0, 1, 0, 0, 0, 0, 1}, o[3] = {0, 0, 0}, z[3] = {0, 0, 1};
  const int psol = rotational_psol(contour({{c}}, 0, fr), o, z, 0, 2 * kPi);
  int count = 0;
  std::vector<int> bodies;
  ASSERT_EQ(rotational_sweep_to_ps(gco_slot_at(b, psol), b, &count, &bodies), 0)
      << log.str() << psk_call_log_text();
  ASSERT_EQ(count, 1);
  EXPECT_EQ(body_type(bodies[0]), PSK_BODY_SOLID);
  EXPECT_NEAR(volume_of(bodies[0]), 4.0 / 3.0 * kPi * 125, 1e-4);
  const double top[3] = {0, 0, 5}, rim[3] = {0, -5, 0};
  EXPECT_LT(distance_to(bodies[0], top), 1e-6);
  EXPECT_LT(distance_to(bodies[0], rim), 1e-6);
  EXPECT_TRUE(log.has("Method 2 used to create PS swept solid\n"));
  ASSERT_EQ(calls_to("CRSOFA"), 1);
  for (const psk_call_record& r : psk_calls())
    if (r.routine == "CRSOFA") {
      EXPECT_EQ(r.error, 0);
    }
  EXPECT_TRUE(every_face_has_moniker(bodies[0]));
}

TEST_F(sweep_ps, profile_with_a_hole_is_extruded_by_the_topology_face) {
  testsupport::run_log_capture log;
  // Square 10 x 10 with a circular hole of radius 2, swept 4 along z after moving by 1.
  const double c[4][3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  std::vector<int> outer;
  for (int i = 0; i < 4; ++i) outer.push_back(segment(c[i], c[(i + 1) % 4]));
  const double v[3] = {5, -5, 0}, dn[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
  const int hole = add(GCO_CONIC, create_conic(200, v, 2, 0, 2 * kPi, dn), 'g');
  const double fr[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0}, z[3] = {0, 0, 2};
  const int psol = linear_psol(contour({outer, {hole}}, 1, fr), z, 1.0, 5.0);
  int count = 0;
  std::vector<int> bodies;
  ASSERT_EQ(linear_sweep_to_ps(gco_slot_at(b, psol), b, &count, &bodies), 0)
      << log.str() << psk_call_log_text();
  ASSERT_EQ(count, 1);
  EXPECT_NEAR(volume_of(bodies[0]), (100 - 4 * kPi) * 4, 1e-5);
  const double bottom[3] = {1, 1, 1}, below[3] = {1, 1, 0.5}, in_hole[3] = {5, 5, 3};
  EXPECT_LT(distance_to(bodies[0], bottom), 1e-6);
  EXPECT_NEAR(distance_to(bodies[0], below), 0.5, 1e-6);
  EXPECT_NEAR(distance_to(bodies[0], in_hole), 2.0, 1e-6);
  EXPECT_TRUE(log.has("Method 1 used to create PS swept solid\n"));
  EXPECT_EQ(calls_to("CRETRA"), 1);
  // A start within 1e-4 mm is not moved.
  psk_clear_calls();
  const int flat = linear_psol(contour({outer}, 1, fr), z, 0.00005, 3.0);
  ASSERT_EQ(linear_sweep_to_ps(gco_slot_at(b, flat), b, &count, &bodies), 0);
  EXPECT_EQ(calls_to("CRETRA"), 0);
  EXPECT_NEAR(volume_of(bodies[0]), 100 * (3.0 - 0.00005), 1e-5);
  // A method flag other than 1 goes to the B-rep at once.
  psk_clear_calls();
  const int brep = linear_psol(contour({outer}, 1, fr), z, 1.0, 3.0);
  const double f1[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0}, f2[9] = {0, 0, 3, 1, 0, 0, 0, 1, 0};
  gco::plswp* sw =
      static_cast<gco::plswp*>(static_cast<gco::psol*>(gco_slot_at(b, brep)->record)->prim);
  sw->limit_type = 2;  // between the two frames' planes
  for (int k = 0; k < 9; ++k) sw->frame1[k] = f1[k], sw->frame2[k] = f2[k];
  ASSERT_EQ(linear_sweep_to_ps(gco_slot_at(b, brep), b, &count, &bodies), 0) << log.str();
  EXPECT_EQ(calls_to("SWEENT"), 0);
  EXPECT_TRUE(log.has("Linear sweep solid construction successful\n"));
  ASSERT_EQ(count, 1);
  EXPECT_NEAR(volume_of(bodies[0]), 200, 1e-6);
}

TEST_F(sweep_ps, injected_failures_fall_to_method_1_then_to_the_brep) {
  // The offset of a line tcylinder (a slab 10 x 1 x 5) whose first sweep, or every sweep,
  // fails.
  struct row {
    int every;
    const char* method;
  } rows[] = {{0, "Method 1 used"}, {1, "Linear sweep solid construction successful\n"}};
  for (const row& r : rows) {
    testsupport::run_log_capture log;
    psk_clear_faults();
    const int psol = offset_psol(1.0, 2.0);
    const double p0[3] = {0, 0, 0}, p1[3] = {10, 0, 0};
    gco::string* g = line(p0, p1);
    gco::tcylinder* t = tcyl(GCO_STRING, g, 5);
    ASSERT_EQ(psk_fault("SWEENT", 1, 120, 0, r.every), 0);
    int body = -1;
    const int before = live_bodies();
    ASSERT_EQ(offset_tcyl_to_linear_sweep_ps(gco_slot_at(b, psol), b, t, 1, &body), 0)
        << log.str() << psk_call_log_text();
    EXPECT_EQ(live_bodies(), before + 1);  // the failed attempt's face body is gone
    EXPECT_TRUE(log.has(r.method)) << log.str();
    EXPECT_EQ(body_type(body), PSK_BODY_SOLID);
    EXPECT_NEAR(volume_of(body), 50.0, 1e-6);
    const double in[3] = {5, -1.5, 2.5}, out[3] = {5, 0, 2.5};
    EXPECT_LT(distance_to(body, in), 1e-9);
    EXPECT_NEAR(distance_to(body, out), 1.0, 1e-6);
    if (r.every) {
      EXPECT_TRUE(log.has("Failure to create PS swept solid\n"));
    }
    free_tcylinder(&t);
    free_string(&g);
  }
  // The B-rep route splits strings and pcurves only: an arc contour whose sweeps fail is
  // refused, and the offset's next route takes over.
  {
    testsupport::run_log_capture log;
    psk_clear_faults();
    const int psol = offset_psol(1.0, 3.0);
    gco::conic* a = xy_arc(10, 0, kPi / 2);
    gco::tcylinder* t = tcyl(GCO_CONIC, a, 20);
    ASSERT_EQ(psk_fault("SWEENT", 1, 120, 0, 1), 0);
    int body = -1;
    EXPECT_EQ(offset_tcyl_to_linear_sweep_ps(gco_slot_at(b, psol), b, t, 1, &body), -1);
    EXPECT_TRUE(log.has("Failure to create PS swept solid\n"));
    free_tcylinder(&t);
    free_conic(&a);
  }
  // A rotational sweep whose spins all fail is built as its B-rep.
  {
    testsupport::run_log_capture log;
    psk_clear_faults();
    const int psol = offset_psol(1.0, 2.0);
    const double p0[3] = {10, 0, 0}, p1[3] = {10, 0, 5};
    gco::string* g = line(p0, p1);
    gco::srevolution* s = srev(GCO_STRING, g, 0.0, 1.5);
    ASSERT_EQ(psk_fault("SWIENT", 1, 120, 0, 1), 0);
    int body = -1;
    ASSERT_EQ(offset_srev_to_rotational_sweep_ps(gco_slot_at(b, psol), b, s, 1, &body), 0)
        << log.str();
    EXPECT_TRUE(log.has("Rotational sweep solid construction successful\n")) << log.str();
    EXPECT_NEAR(volume_of(body), (81.0 - 64.0) * 1.5 * 5 / 2, 1e-4);
    free_srevolution(&s);
    free_string(&g);
  }
  // The same for an arc generator: the annular sector of radii 3 and 4 about (20, 0, 0).
  {
    testsupport::run_log_capture log;
    psk_clear_faults();
    const int psol = offset_psol(1.0, 2.0);
    const double v[3] = {20, 0, 0}, xz[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
    gco::conic* a = create_conic(200, v, 5, -kPi / 2, kPi / 2, xz);
    gco::srevolution* s = srev(GCO_CONIC, a, 0.0, kPi / 2);
    ASSERT_EQ(psk_fault("SWIENT", 1, 120, 0, 1), 0);
    int body = -1;
    ASSERT_EQ(offset_srev_to_rotational_sweep_ps(gco_slot_at(b, psol), b, s, 1, &body), 0)
        << log.str();
    EXPECT_TRUE(log.has("Rotational sweep solid construction successful\n")) << log.str();
    const double r1 = 3, r2 = 4, phi = kPi;
    const double xc = 20 + 2.0 / 3.0 * (r2 * r2 * r2 - r1 * r1 * r1) / (r2 * r2 - r1 * r1) *
                               std::sin(phi / 2) / (phi / 2);
    EXPECT_NEAR(volume_of(body), (r2 * r2 - r1 * r1) * phi / 2 * (kPi / 2) * xc, 1e-3);
    free_srevolution(&s);
    free_conic(&a);
  }
}

// ---- pipes along one curve ----

int pipe_psol(sweep_ps* t, int curve, double radius) {
  gco::feature_info* f = create_feature_info(0);
  gco::psol* p = create_psol(2600, 7);
  const int32_t ids[1] = {curve};
  p->prim = create_ppipe(2600, f, 1, ids, radius, "r", 0.0, "0.0", 0.01);
  free_feature_info(&f);
  return t->add(GCO_PSOL, p);
}

TEST_F(sweep_ps, line_pipe_is_a_solid_cylinder_and_arc_pipe_a_spun_disc) {
  const double p0[3] = {1, 2, 3}, p1[3] = {1, 2 + 30, 3 + 40};
  const int ln = segment(p0, p1);
  int body = -1;
  ASSERT_EQ(toroidal_pipe_ps(gco_slot_at(b, pipe_psol(this, ln, 2)), b, &body), 0);
  EXPECT_EQ(calls_to("CRCYSO"), 1);
  EXPECT_NEAR(volume_of(body), kPi * 4 * 50, 1e-6);
  const double mid_wall[3] = {3, 17, 23}, end_face[3] = {2, 32, 43};
  EXPECT_LT(distance_to(body, mid_wall), 1e-6);
  EXPECT_LT(distance_to(body, end_face), 1e-6);

  // Arc radius 20 about (5, 5, 0) over 0.3 .. 2.1 rad; pipe radius 3.
  const double v[3] = {5, 5, 0}, up[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const int arc = add(GCO_CONIC, create_conic(200, v, 20, 0.3, 2.1, up), 'g');
  psk_clear_calls();
  ASSERT_EQ(toroidal_pipe_ps(gco_slot_at(b, pipe_psol(this, arc, 3)), b, &body), 0)
      << psk_call_log_text();
  EXPECT_EQ(body_type(body), PSK_BODY_SOLID);
  EXPECT_NEAR(volume_of(body), kPi * 9 * 20 * 1.8, 1e-6 * 1018);
  for (double a : {0.3 + 1e-9, 1.2, 2.1 - 1e-9}) {
    double p[3];
    polar(23, a, 0, p);
    p[0] += 5, p[1] += 5;
    EXPECT_LT(distance_to(body, p), 1e-6) << a;  // the tube's outer wall
    polar(20, a, 3, p);
    p[0] += 5, p[1] += 5;
    EXPECT_LT(distance_to(body, p), 1e-6) << a;  // its top
  }
  double before[3];
  polar(20, 0.2, 0, before);
  before[0] += 5, before[1] += 5;
  EXPECT_GT(distance_to(body, before), 1.0);
}

TEST_F(sweep_ps, pipe_route_refuses_other_centre_lines_at_once) {
  const double a[9] = {0, 0, 0, 1, 0, 0, 2, 1, 0};
  const int three = add(GCO_STRING, create_string({{301, 3, a}, {304, 0, nullptr}}));
  const int sections =
      add(GCO_STRING, create_string({{302, 2, a}, {302, 2, a + 3}, {304, 0, nullptr}}));
  const double pc[8] = {0, 0, 0, 1, 10, 0, 0, 1};
  const int spline = add(GCO_PCURVE, create_pcurve(700, 1, 2, pc));
  const double q0[3] = {0, 0, 0}, q1[3] = {0, 0, 0.05};  // 0.00005 kernel units
  const int tiny = segment(q0, q1);
  psk_clear_calls();
  for (int c : {three, sections, spline}) {
    int body = 5;
    EXPECT_EQ(toroidal_pipe_ps(gco_slot_at(b, pipe_psol(this, c, 1)), b, &body), -1) << c;
    EXPECT_EQ(body, -1);
  }
  EXPECT_TRUE(psk_calls().empty()) << psk_call_log_text();
  int body = 5;
  EXPECT_EQ(toroidal_pipe_ps(gco_slot_at(b, pipe_psol(this, tiny, 1)), b, &body), -1);
}

}  // namespace
