// Bodies of single entities: points as minimum bodies, curves as wires (a string's range),
// a face's whole topology through CRTOBY (the 14 entities of a four-edge face, a reversed
// face on a shared surface), faces through the open-solid writer with the wire fallback,
// and swept surfaces with the psurface conversion; swept sheets bounded by their records
// (area, box and sampled face against closed forms). Slot ids differ from gco ids.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/psurface.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/slot_access.h"
#include "geometry/geometry_services_install.h"
#include "parasolid/bridge/attributes_ps.h"
#include "parasolid/bridge/entity_properties.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/tests/support/bridge_session.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "programs/kestrow/entity_bodies.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"
#include "support/topo_fixtures.h"
#include "testsupport/run_log_capture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Constructing one of these resets the run's state. The fixture declares it as its first member,
// and members are built in declaration order, so the reset comes before the log capture and the
// block exist.
struct fresh_state {
  fresh_state() { freshrun::reset_run(); }
};

using bridgefix::entities_of_class;

// A failed query gives -1 in place of the type, so callers compare a single value and need not
// look at the kernel's error themselves.
int body_type(int body) {
  int t = 0, err = 0;
  ENBYTY(&body, &t, &err);
  return err ? -1 : t;
}

// Counts over the call records gathered since the last psk_clear_calls. A test that expects an
// exact number per entity has to clear them before each write.
int calls_of(const std::string& routine) {
  int n = 0;
  for (const psk_call_record& c : psk_calls()) n += c.routine == routine;
  return n;
}

// The argument texts come back in call order, so the size of the result is also the number of
// calls.
std::vector<std::string> args_of(const std::string& routine) {
  std::vector<std::string> out;
  for (const psk_call_record& c : psk_calls())
    if (c.routine == routine) out.push_back(c.args);
  return out;
}

// The unit normal of the sheet's one face at the middle of its surface box, with the face
// sense taken in.
std::array<double, 3> face_normal(int body) {
  // EXPECT is used because ASSERT returns without a value and cannot stand in a function that has
  // a result. The body must have a face, since faces[0] is read next.
  std::vector<int> faces = entities_of_class(body, PSK_CLASS_FACE);
  EXPECT_EQ(faces.size(), 1u);
  int surface = 0, sense = 0, err = 0;
  IDSOFF(&faces[0], &surface, &sense, &err);
  double box[4], p[3], n[3];
  ENSUPA(&surface, box, &err);
  // ENSUPA's box is read here as u low, u high, v low, v high, so each middle is taken from
  // neighbouring entries.
  const double uv[2] = {(box[0] + box[1]) / 2, (box[2] + box[3]) / 2};
  ENPOPS(&surface, uv, p, n, &err);
  // The kernel gives the surface's normal. Sense 0 means the face looks against its surface, so
  // the normal is negated to get the direction the sheet faces.
  const double s = sense ? 1.0 : -1.0;
  return {s * n[0], s * n[1], s * n[2]};
}

// Area of a sheet (m2).
double area_of(int body) {
  // MASSPR hands back its results as lists, and the area is the first item of the first one,
  // fetched with GTRLLI. An error in either call gives -1, which cannot be taken for an area.
  const int one = 1, sel = 14002;
  const double acc = 0.95;
  int l[5] = {0, 0, 0, 0, 0}, err = 0;
  MASSPR(&one, &body, &sel, &acc, &l[0], &l[1], &l[2], &l[3], &l[4], &err);
  double a = -1.0;
  // The first `one` is the place to start, counted from 1, and the second is how many values to
  // fetch.
  if (err == 0) GTRLLI(&l[0], &one, &one, &a, &err);
  return err == 0 ? a : -1.0;
}

// Takes model units (mm). The string belongs to the caller, and the helpers below free it once it
// has gone into a surface record.
gco::string* segment(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  const double pts[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
  return create_string({{302, 2, pts}, {304, 0, nullptr}});
}

// Arc c + r (cos t x + sin t y) for t in a0..a1; x, y unit and perpendicular.
gco::conic* arc(const std::array<double, 3>& c, double r, const std::array<double, 3>& x,
                const std::array<double, 3>& y, double a0, double a1) {
  // z is x cross y, which makes the frame right-handed. For x = (1, 0, 0) and y = (0, 0, 1), the
  // half torus case, it is (0, -1, 0).
  const std::array<double, 3> z = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2],
                                   x[0] * y[1] - x[1] * y[0]};
  // Orientation by rows whose columns are x, y, z; the centre in that frame.
  const double m[9] = {x[0], y[0], z[0], x[1], y[1], z[1], x[2], y[2], z[2]};
  double l[3];
  // Multiplies by the transpose, which for unit perpendicular axes is the inverse, so turning l by
  // m gives c back. The half torus centre (3, 0, 0) stays (3, 0, 0) here, because its x axis is
  // the global one.
  for (int j = 0; j < 3; ++j) l[j] = m[j] * c[0] + m[3 + j] * c[1] + m[6 + j] * c[2];
  return create_conic(200, l, r, a0, a1, m);
}

// Takes over `curve`: it is freed here once the record is made. The caller's own pointer is a
// separate copy and must not be used afterwards, which is why the tests pass a freshly made curve
// straight in.
int add_tcyl(gco_block* b, int curve_type, void* curve, const std::array<double, 3>& d0,
             const std::array<double, 3>& d1, double low, double high) {
  void* dir = segment(d0, d1);
  gco::tcylinder* t = create_tcylinder(1100, low, high, GCO_STRING, &dir, curve_type, &curve);
  free_generator_curve(GCO_STRING, &dir);
  free_generator_curve(curve_type, &curve);
  return facefix::add_entity(b, GCO_TCYLINDER, 'n', t);
}

// Builds from the inside out: the curve goes into a generator, and the generator and the axis go
// into the surface. Each part is freed after the step that takes it, so `curve` is gone when this
// returns. The default axis is the z axis through the origin.
int add_srev(gco_block* b, int curve_type, void* curve, double a0, double a1,
             const std::array<double, 3>& p0 = {0, 0, -1},
             const std::array<double, 3>& p1 = {0, 0, 1}) {
  gco::string* axis = segment(p0, p1);
  gco::generator* g = create_generator(1200, curve_type, &curve);
  free_generator_curve(curve_type, &curve);
  gco::srevolution* r = create_srevolution(1300, a0, a1, &axis, &g);
  free_string(&axis);
  free_generator(&g);
  return facefix::add_entity(b, GCO_SREVOLUTION, 'n', r);
}

// What writing a swept surface could change in its record: bounds, angles, the generator's
// kind and a conic generator's angles (widened ranges show here).
std::string swept_record_text(gco_block* b, int id) {
  char text[256] = "";
  const gco::generator* g = nullptr;
  if (const auto* t = gco_record_of<gco::tcylinder>(b, id, GCO_TCYLINDER)) {
    // 17 significant digits tell any two different doubles apart, so equal texts mean that the
    // numbers are unchanged to the last bit.
    std::snprintf(text, sizeof text, "tcyl %.17g %.17g", t->low_bound, t->high_bound);
    g = t->curve;
  } else if (const auto* r = gco_record_of<gco::srevolution>(b, id, GCO_SREVOLUTION)) {
    std::snprintf(text, sizeof text, "srev %.17g %.17g", r->start_angle, r->end_angle);
    g = r->curve;
  }
  // Copied out before the conic branch writes over `text`. An entity of neither swept type leaves
  // the text empty.
  std::string out = text;
  if (g) out += " generator " + std::to_string(g->curve_type);
  if (g && g->curve_type == GCO_CONIC) {
    // The generator holds its curve untyped, so curve_type has to be checked before this cast.
    const auto* c = static_cast<const gco::conic*>(g->curve);
    std::snprintf(text, sizeof text, " %.17g %.17g", c->start_angle, c->end_angle);
    out += text;
  }
  return out;
}

// Each test gets a reset run, a captured log, an empty block and an open kernel session. `b`
// points into `fb`, so it is declared after it.
struct entity_bodies : ::testing::Test {
  fresh_state fresh;
  testsupport::run_log_capture log;
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  void SetUp() override {
    install_geometry_layer_services();
    // The tests look for whole lines in the captured log, so error, information and entity
    // messages are all switched on.
    progress_log.errors = progress_log.info = progress_log.writeents = 1;
    // This label becomes part of messages such as "Failure to create PS face  HE id ...", which
    // the fallback test matches word for word.
    translator_identity_record.source_id_label = "HE id";
    bridgefix::open_bridge_session(true);
  }
  void TearDown() override { bridgefix::close_bridge_session(true); }
  // A square of side a at height z with corners from (x0, y0): counter-clockwise about +z,
  // or clockwise when `clockwise`. The face's gco id.
  int square(topofix::builder& t, int plane, double x0, double y0, double a, bool clockwise) {
    const int v[4] = {t.vertex(x0, y0, 0), t.vertex(x0 + a, y0, 0), t.vertex(x0 + a, y0 + a, 0),
                      t.vertex(x0, y0 + a, 0)};
    topofix::loop loop;
    for (int i = 0; i < 4; ++i) {
      // The clockwise run starts at the same corner and goes back round: 0 to 3, 3 to 2, 2 to 1, 1
      // to 0. The plain run goes 0 to 1, 1 to 2, 2 to 3, 3 to 0.
      const int from = clockwise ? v[(4 - i) % 4] : v[i];
      const int to = clockwise ? v[(3 - i + 4) % 4] : v[(i + 1) % 4];
      loop.push_back({t.line(from, to), 1});
    }
    t.face(plane, {loop});
    return static_cast<int>(t.faces.size()) - 1;
  }
};

TEST_F(entity_bodies, points_as_minimum_bodies) {
  const int origin = facefix::add_entity(b, GCO_POINT, 'n', create_point(100, 0.0, 0.0, 0.0));
  const int tiny = facefix::add_entity(b, GCO_POINT, 'n', create_point(100, 1e-5, 0.0, 0.0));
  const int far = facefix::add_entity(b, GCO_POINT, 'n', create_point(100, 10.0, -20.0, 30.0));
  // Input is in mm and kernel positions are in metres, so (10, -20, 30) is expected at (0.01,
  // -0.02, 0.03). The tiny point, 1e-8 m off, has to come out at the origin itself with no
  // transform made, which the 1e-15 tolerance below can tell apart.
  struct row {
    int id;
    int transforms;
    double at[3];
  } rows[] = {{origin, 0, {0, 0, 0}}, {tiny, 0, {0, 0, 0}}, {far, 1, {0.01, -0.02, 0.03}}};
  for (const row& r : rows) {
    // Cleared for each point, so the CRETRA count belongs to this row alone.
    psk_clear_calls();
    int body = 0;
    ASSERT_EQ(wr_point_ps(b, r.id, &body), 0);
    EXPECT_EQ(body_type(body), PSK_BODY_MINIMUM);
    EXPECT_EQ(calls_of("CRETRA"), r.transforms);
    std::vector<int> vs = entities_of_class(body, PSK_CLASS_VERTEX);
    ASSERT_EQ(vs.size(), 1u);
    int pt = 0, err = 0;
    double p[3];
    IDPOFV(&vs[0], &pt, &err);
    OUTPOI(&pt, p, &err);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], r.at[k], 1e-15);
  }
}

TEST_F(entity_bodies, string_wire_runs_over_its_length) {
  const double pts[6] = {5, 5, 0, 35, 45, 0};  // 50 mm long
  const int s = facefix::add_entity(b, GCO_STRING, 'n', create_string({{302, 2, pts}}));
  int body = 0;
  ASSERT_EQ(wr_wire_body_ps(b, s, &body), 0) << log.str();
  EXPECT_EQ(body_type(body), PSK_BODY_WIRE);
  const std::vector<std::string> crbyge = args_of("CRBYGE");
  ASSERT_EQ(crbyge.size(), 1u);
  EXPECT_NE(crbyge[0].find("options 1 first 15801"), std::string::npos) << crbyge[0];
  std::vector<int> edges = entities_of_class(body, PSK_CLASS_EDGE);
  ASSERT_EQ(edges.size(), 1u);
  int curve = 0, type = 0, sense = 0, err = 0, which = 1;
  double start[3], end[3], t0 = 0, t1 = 0;
  OUGEEF(&edges[0], &which, &curve, &type, start, &t0, end, &t1, &sense, &err);
  ASSERT_EQ(err, 0);
  // The edge's parameter is length along the string in metres. The segment spans 30 by 40 mm, so
  // it is 50 mm long and runs from 0 to 0.05.
  EXPECT_NEAR(t0, 0.0, 1e-15);
  EXPECT_NEAR(t1, 0.05, 1e-15);
  EXPECT_NEAR(end[0], 0.035, 1e-15);
  EXPECT_NEAR(end[1], 0.045, 1e-15);
  EXPECT_EQ(run_status.write_status, 0);
}

TEST_F(entity_bodies, arc_wire_trimmed_and_check_fault) {
  const double vertex[3] = {0, 0, 0}, orient[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // This local hides the arc() helper for the rest of the test. With an identity orientation and
  // its centre at the origin, the arc runs from (20, 0) to (0, 20) mm.
  gco::conic* arc = create_conic(200, vertex, 20.0, 0.0, kPi / 2, orient);
  const int c = facefix::add_entity(b, GCO_CONIC, 'n', arc);
  int body = 0;
  ASSERT_EQ(wr_wire_body_ps(b, c, &body), 0) << log.str();
  EXPECT_EQ(ps_bridge_options.pstrim, 0);  // forced on for the call only
  std::vector<int> vs = entities_of_class(body, PSK_CLASS_VERTEX);
  ASSERT_EQ(vs.size(), 2u);  // the quarter arc, not the whole circle
  for (int v : vs) {
    int pt = 0, err = 0;
    double p[3];
    IDPOFV(&v, &pt, &err);
    OUTPOI(&pt, p, &err);
    EXPECT_NEAR(std::hypot(p[0], p[1]), 0.02, 1e-15);
    // Each end of the quarter lies on one of the axes. The cosine of pi/2 is not exactly zero in
    // doubles, hence a tolerance and not an equality.
    EXPECT_TRUE(std::fabs(p[0]) < 1e-15 || std::fabs(p[1]) < 1e-15);
  }
  // The body check runs when nocheck is 0, so this must be set for the armed CHCKEN fault to be
  // met.
  ps_bridge_options.nocheck = 0;
  ASSERT_EQ(psk_fault("CHCKEN", 1, 0, 13818, 0), 0);
  EXPECT_EQ(wr_wire_body_ps(b, c, &body), -1);
  // Unlike create_face_sheet_ps, which hands back 0 after a failed check, the wire writer still
  // returns its body along with the -1.
  EXPECT_GT(body, 0);  // the body stays made
  EXPECT_TRUE(log.has("Wire body creation - CHCKEN error 13818\n")) << log.str();
  EXPECT_EQ(run_status.write_status, 1);
}

TEST_F(entity_bodies, face_sheet_topology_of_four_edges) {
  std::vector<int> classes;
  std::vector<std::vector<int>> children;
  face_sheet_topology({4}, &classes, &children);
  // The entries read body, shell, two faces, two loops, four edges, four vertices. The children
  // below name entries by their place in this list, counted from 1, and a minus sign means the
  // entity is used reversed.
  const std::vector<int> want_classes = {5006, 5005, 5004, 5004, 5003, 5003, 5002,
                                         5002, 5002, 5002, 5001, 5001, 5001, 5001};
  EXPECT_EQ(classes, want_classes);
  const std::vector<std::vector<int>> want = {
      {2}, {3, 4}, {5}, {6}, {7, 8, 9, 10}, {-10, -9, -8, -7}, {11, 12}, {12, 13}, {13, 14},
      {14, 11}, {}, {}, {}, {}};
  EXPECT_EQ(children, want);
  // Two loops: the rubber face's loops in the same order, each run back.
  face_sheet_topology({3, 1}, &classes, &children);
  // Entries 1 to 4 are the body, the shell and the two faces, 5 to 8 the loops, 9 to 12 the edges
  // and 13 to 16 the vertices. The front loops use edges 9, 10, 11 and 12, so the rubber face's
  // first loop is -11, -10, -9.
  ASSERT_EQ(classes.size(), 2u * 2 + 2 * 4 + 4);
  EXPECT_EQ(children[2], (std::vector<int>{5, 6}));
  EXPECT_EQ(children[3], (std::vector<int>{7, 8}));
  EXPECT_EQ(children[6], (std::vector<int>{-11, -10, -9}));
  EXPECT_EQ(children[7], (std::vector<int>{-12}));
  EXPECT_EQ(children[11], (std::vector<int>{16}));  // a one-edge loop closes on its vertex
}

// Two faces on one plane z = 0, the second turned over: each sheet faces its own way, and
// the shared plane record in the block is left as it was.
TEST_F(entity_bodies, face_topology_sheets_and_a_shared_surface) {
  topofix::builder t(b);
  const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  const int plane = t.plane(org, u, v);
  square(t, plane, 0, 0, 10, false);
  // Clockwise about +z is counter-clockwise about -z, so this loop suits the face once dirn is set
  // to -1 below.
  square(t, plane, 20, 0, 5, true);
  const topofix::solid_ids s = t.build(GCO_OSOLID);
  ASSERT_EQ(s.faces.size(), 2u);
  gco::face* turned = gco_record_of<gco::face>(b, s.faces[1], GCO_FACE);
  turned->dirn = -1;
  // A copy by value, taken before either sheet is made. A reversal written into the shared record
  // would turn the other face as well, and the byte comparison at the end would show it.
  const gco::plane before = *gco_record_of<gco::plane>(b, plane, GCO_PLANE);
  struct row {
    int face;
    double area, nz;
  } rows[] = {{s.faces[0], 1e-4, 1.0}, {s.faces[1], 25e-6, -1.0}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.face);
    // Without this the second face would also count the CRTOBY and PIERCE calls of the first.
    psk_clear_calls();
    int body = 0;
    ASSERT_EQ(create_face_sheet_ps(b, r.face, &body), 0) << log.str();
    EXPECT_EQ(body_type(body), PSK_BODY_SHEET);
    EXPECT_EQ(entities_of_class(body, PSK_CLASS_FACE).size(), 1u);
    EXPECT_EQ(entities_of_class(body, PSK_CLASS_EDGE).size(), 4u);
    EXPECT_EQ(entities_of_class(body, PSK_CLASS_VERTEX).size(), 4u);
    EXPECT_EQ(args_of("CRTOBY").size(), 1u);
    EXPECT_EQ(calls_of("PIERCE"), 1);
    const std::array<double, 3> n = face_normal(body);
    EXPECT_NEAR(n[2], r.nz, 1e-12);
    const int one = 1, sel = 14002;
    const double acc = 0.99;
    int l[5] = {0, 0, 0, 0, 0}, err = 0;
    MASSPR(&one, &body, &sel, &acc, &l[0], &l[1], &l[2], &l[3], &l[4], &err);
    double area = 0;
    const int first = 1;
    GTRLLI(&l[0], &first, &one, &area, &err);
    EXPECT_NEAR(area, r.area, 1e-12);
  }
  const gco::plane* after = gco_record_of<gco::plane>(b, plane, GCO_PLANE);
  EXPECT_EQ(std::memcmp(&before, after, sizeof before), 0);
}

// A face on a sphere (no reversal of its own): turned over, its sheet faces the other way,
// the surface attached against; the block's sphere is left as it was.
TEST_F(entity_bodies, reversed_face_on_a_surface_without_its_own_reversal) {
  const facefix::fixture cap = facefix::add_sphere_cap(b);
  ASSERT_EQ(cap.faces.size(), 1u);
  gco::face* f = gco_record_of<gco::face>(b, cap.faces[0], GCO_FACE);
  const int sphere = f->surfid;
  const gco::sphere before = *gco_record_of<gco::sphere>(b, sphere, GCO_SPHERE);
  int forward = 0, turned = 0;
  ASSERT_EQ(create_face_sheet_ps(b, cap.faces[0], &forward), 0) << log.str();
  // `f` points into the block, so the change is seen by the next call that writes the same face.
  f->dirn = -1;
  f->direction[0] = -f->direction[0];
  ASSERT_EQ(create_face_sheet_ps(b, cap.faces[0], &turned), 0) << log.str();
  // Both normals are taken at the middle of the surface's own box, so they belong to the same
  // point of the sphere and must be exact opposites.
  const std::array<double, 3> n0 = face_normal(forward), n1 = face_normal(turned);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(n0[k], -n1[k], 1e-12);
  for (int body : {forward, turned}) {
    std::vector<int> faces = entities_of_class(body, PSK_CLASS_FACE);
    ASSERT_EQ(faces.size(), 1u);
    // Starting at -1 makes a sense that was not filled in differ from both expected values, 1 and
    // 0.
    int surface = 0, sense = -1, err = 0;
    IDSOFF(&faces[0], &surface, &sense, &err);
    EXPECT_EQ(sense, body == forward ? 1 : 0);
  }
  EXPECT_EQ(std::memcmp(&before, gco_record_of<gco::sphere>(b, sphere, GCO_SPHERE), sizeof before), 0);
}

TEST_F(entity_bodies, face_topology_check_fault_clears_the_body) {
  topofix::builder t(b);
  const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  square(t, t.plane(org, u, v), 0, 0, 10, false);
  const topofix::solid_ids s = t.build(GCO_OSOLID);
  ps_bridge_options.nocheck = 0;
  ASSERT_EQ(psk_fault("CHCKEN", 1, 0, 13823, 0), 0);
  int body = 0;
  EXPECT_EQ(create_face_sheet_ps(b, s.faces[0], &body), -1);
  EXPECT_EQ(body, 0);
  EXPECT_TRUE(log.has("Sheet body face creation - CHCKEN error 13823\n")) << log.str();
  // A refused topology says so with the kernel's state.
  ps_bridge_options.nocheck = 1;
  ASSERT_EQ(psk_fault("CRTOBY", 1, 0, 15113, 0), 0);
  EXPECT_EQ(create_face_sheet_ps(b, s.faces[0], &body), -1);
  EXPECT_TRUE(log.has("CRTOBY error 0 ret code 15113\n")) << log.str();
}

// Two corners of a square lifted off its plane, attached without the geometry checks: the
// body check finds several faults and says how many.
TEST_F(entity_bodies, face_topology_check_with_several_faults) {
  topofix::builder t(b);
  const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  const int plane = t.plane(org, u, v);
  const int c[4] = {t.vertex(0, 0, 0), t.vertex(10, 0, 0), t.vertex(10, 10, 2), t.vertex(0, 10, 2)};
  topofix::loop loop;
  for (int i = 0; i < 4; ++i) loop.push_back({t.line(c[i], c[(i + 1) % 4]), 1});
  t.face(plane, {loop});
  const topofix::solid_ids s = t.build(GCO_OSOLID);
  // This is the kernel's own checking parameter. With its checks on, attaching the plane to
  // corners 2 mm away from it could be refused before the body check is reached.
  int param = PSK_PARAM_NO_CHECK, one = 1, err = 0;
  double zero = 0.0;
  SEINTP(&param, &one, &zero, &err);
  ASSERT_EQ(err, 0);
  // The bridge's switch is separate from the kernel parameter above: it decides whether the
  // finished body goes through CHCKEN.
  ps_bridge_options.nocheck = 0;
  int body = 0;
  EXPECT_EQ(create_face_sheet_ps(b, s.faces[0], &body), -1);
  EXPECT_EQ(body, 0);
  const std::string text = log.str();
  const std::string said = "Sheet body face creation - CHCKEN gives ";
  const size_t at = text.find(said);
  ASSERT_NE(at, std::string::npos) << text;
  // atoi starts right behind the matched words and stops at the blank before "errors". The exact
  // number of faults is left open, and at least two are required.
  EXPECT_GE(std::atoi(text.c_str() + at + said.size()), 2) << text;
  EXPECT_NE(text.find(" errors \n", at), std::string::npos);
  // A single fault has its own wording, so the two forms must not both appear for one body.
  EXPECT_EQ(text.find("Sheet body face creation - CHCKEN error"), std::string::npos);
}

TEST_F(entity_bodies, face_through_open_solid_writer_and_wire_fallback) {
  topofix::builder t(b);
  const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  square(t, t.plane(org, u, v), 0, 0, 10, false);
  const topofix::solid_ids s = t.build(GCO_OSOLID);
  const int face = s.faces[0];
  // Writing one face goes through an open solid added to the block for the call. The count shows
  // whether that entity was removed, on success here and after the wire fallback at the end.
  const int count_before = b->count;
  std::vector<int> tags;
  int count = 0;
  ASSERT_EQ(wr_face_ps(b, face, &tags, &count), 0) << log.str();
  ASSERT_EQ(count, 1);
  EXPECT_EQ(body_type(tags[0]), PSK_BODY_SHEET);
  EXPECT_TRUE(log.has("gco id " + std::to_string(face) + " PS id " + std::to_string(tags[0]) +
                      " ent type face body\n"))
      << log.str();
  EXPECT_EQ(b->count, count_before);  // the call's open solid is gone again

  // Every single face refused: without create_wire a failure, with it the wire assembly.
  const std::string slot_id = std::to_string(b->slots[face].id);
  // A face can be made by either of two routines, so both have to be refused. The faults stay in
  // force over both wr_face_ps calls below, and the second one reaches the wire fallback without
  // arming them again.
  ASSERT_EQ(psk_fault("CRTSFA", 1, 901, 0, 1), 0);
  ASSERT_EQ(psk_fault("CRTOBY", 1, 901, 0, 1), 0);
  EXPECT_EQ(wr_face_ps(b, face, &tags, &count), -1);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(log.has("Failure to create PS face  HE id " + slot_id + "\n")) << log.str();
  EXPECT_EQ(run_status.write_status, 1);
  ps_bridge_options.create_wire_code = 1505;
  ASSERT_EQ(wr_face_ps(b, face, &tags, &count), 0) << log.str();
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(log.has("Attempting to transfer face geometry as surface and wire body\n"));
  EXPECT_TRUE(log.has("gco HE id " + slot_id + " PS id " + std::to_string(tags[0]) +
                      " ent type wire body\n"))
      << log.str();
  EXPECT_EQ(b->count, count_before);
}

TEST_F(entity_bodies, tcylinder_made_natively_or_left_a_psurface) {
  const facefix::fixture fx = facefix::add_tcylinder(b);
  const int surface = gco_record_of<gco::face>(b, fx.faces[0], GCO_FACE)->surfid;
  ASSERT_EQ(gco_slot_type(b, surface), GCO_TCYLINDER);
  int body = 0;
  ASSERT_EQ(wr_swept_surface_ps(b, surface, &body), 0) << log.str();
  EXPECT_EQ(body_type(body), PSK_BODY_SHEET);
  EXPECT_EQ(gco_slot_type(b, surface), GCO_TCYLINDER);
  std::vector<int> native_faces = entities_of_class(body, PSK_CLASS_FACE);
  ASSERT_EQ(native_faces.size(), 1u);
  int native = 0, sense = 0, err = 0;
  // The surface's tag is kept from the first sheet, because `body` is overwritten by the second
  // write and the converted points are compared with this surface.
  IDSOFF(&native_faces[0], &native, &sense, &err);
  ASSERT_EQ(err, 0);

  // Refusing CRSEPS drives the writer to its other way: it replaces the entity in its slot by a
  // psurface and makes the sheet from that, so the slot's type changes for good.
  ASSERT_EQ(psk_fault("CRSEPS", 1, 901, 0, 0), 0);
  ASSERT_EQ(wr_swept_surface_ps(b, surface, &body), 0) << log.str();
  EXPECT_EQ(body_type(body), PSK_BODY_SHEET);
  EXPECT_EQ(gco_slot_type(b, surface), GCO_PSURFACE);
  const gco::psurface* ps = gco_record_of<gco::psurface>(b, surface, GCO_PSURFACE);
  ASSERT_NE(ps, nullptr);
  EXPECT_EQ(ps->rec_type, GCO_PSURFACE);
  // The same surface either way: points of the converted sheet lie on the kernel's own.
  std::vector<int> faces = entities_of_class(body, PSK_CLASS_FACE);
  ASSERT_EQ(faces.size(), 1u);
  int converted = 0;
  IDSOFF(&faces[0], &converted, &sense, &err);
  double box[4];
  ENSUPA(&converted, box, &err);
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 4; ++j) {
      // A grid of 5 by 5 points that takes in the edges and corners of the converted surface's
      // box.
      const double uv[2] = {box[0] + (box[1] - box[0]) * i / 4, box[2] + (box[3] - box[2]) * j / 4};
      double p[3], n[3], on[2];
      ENPOPS(&converted, uv, p, n, &err);
      ASSERT_EQ(err, 0);
      // ENPAPS looks for the parameters of p on the native surface and reports an error when p
      // does not lie on it, so the error code itself is the comparison.
      ENPAPS(&native, p, on, &err);
      EXPECT_EQ(err, 0) << "off the swept surface at " << uv[0] << " " << uv[1];
    }
  // Any other type is not a swept surface.
  EXPECT_EQ(wr_swept_surface_ps(b, fx.faces[0], &body), -1);
}


// A swept or spun sheet covers its record's range, not the kernel surface's: the area, the
// box and points sampled over the face's own uv box against the closed forms (mm). The
// kernel's swept surface runs 1000 m each way along the directrix.
TEST_F(entity_bodies, swept_sheets_are_bounded_by_their_records) {
  using P = std::array<double, 3>;
  const P X = {1, 0, 0}, Y = {0, 1, 0}, Z = {0, 0, 1};
  const double r2 = std::sqrt(2.0);
  struct row {
    const char* name;
    std::function<int(gco_block*)> add;
    double area;
    P lo, hi;
    std::function<double(const double*)> off;  // distance from the closed-form surface
  };
  const row rows[] = {
      {"tcyl circle r 2 swept 7.5 from (1, -2, 2.5), bounds 0.25 .. 1",
       [&](gco_block* x) {
         // The bounds 0.25 to 1 cover the whole directrix. The sheet starts at z = 2.5 and not a
         // quarter of the way up at 4.375, and its area uses the full height of 7.5.
         return add_tcyl(x, GCO_CONIC, arc({0, 0, 0}, 2.0, X, Y, 0.0, 2 * kPi), {1, -2, 2.5},
                         {1, -2, 10}, 0.25, 1.0);
       },
       2 * kPi * 2.0 * 7.5, {-1, -4, 2.5}, {3, 0, 10},
       [](const double* p) { return std::fabs(std::hypot(p[0] - 1, p[1] + 2) - 2.0); }},
      {"tcyl segment (3, 0, 0) swept along (0, 1, 2)",
       [&](gco_block* x) {
         // The generator starts at the origin and is carried to the directrix's start, so the
         // sheet begins at (1, 1, 1). Its sides (3, 0, 0) and (0, 1, 2) have the cross product (0,
         // -6, 3), which gives both the area, the root of 45, and the plane used for the distance.
         return add_tcyl(x, GCO_STRING, segment({0, 0, 0}, {3, 0, 0}), {1, 1, 1}, {1, 2, 3}, 0.0,
                         2.0);
       },
       std::sqrt(45.0), {1, 1, 1}, {4, 2, 3},
       [](const double* p) { return std::fabs(-6 * (p[1] - 1) + 3 * (p[2] - 1)) / std::sqrt(45.0); }},
      {"tcyl quarter arc swept 4 along z",
       [&](gco_block* x) {
         return add_tcyl(x, GCO_CONIC, arc({0, 0, 0}, 2.0, X, Y, 0.0, kPi / 2), {0, 0, 0},
                         {0, 0, 4}, 0.0, 1.0);
       },
       kPi / 2 * 2.0 * 4.0, {0, 0, 0}, {2, 2, 4},
       [](const double* p) { return std::fabs(std::hypot(p[0], p[1]) - 2.0); }},
      {"srev radius 3 height 5 from pi/4 to 3 pi/4",
       [&](gco_block* x) {
         // The greatest y is 3, reached at pi/2 inside the sweep and not at either end, where y is
         // 3 / r2. A box built from the end positions alone would be too small.
         return add_srev(x, GCO_STRING, segment({3, 0, 0}, {3, 0, 5}), kPi / 4, 3 * kPi / 4);
       },
       3.0 * kPi / 2 * 5.0, {-3 / r2, 3 / r2, 0}, {3 / r2, 3, 5},
       [](const double* p) { return std::fabs(std::hypot(p[0], p[1]) - 3.0); }},
      {"srev cone from the axis, a quarter turn",
       [&](gco_block* x) {
         // The slant is 2 * r2 long and the outer radius is 2, so the full cone has the area pi *
         // 2 * 2 * r2 and this quarter turn a fourth of it.
         return add_srev(x, GCO_STRING, segment({0, 0, 0}, {2, 0, 2}), 0.0, kPi / 2);
       },
       kPi * 2.0 * 2 * r2 / 4, {0, 0, 0}, {2, 2, 2},
       [r2](const double* p) { return std::fabs(std::hypot(p[0], p[1]) - p[2]) / r2; }},
      {"srev full cylinder",
       [&](gco_block* x) {
         return add_srev(x, GCO_STRING, segment({3, 0, 0}, {3, 0, 5}), 0.0, 2 * kPi);
       },
       2 * kPi * 3.0 * 5.0, {-3, -3, 0}, {3, 3, 5},
       [](const double* p) { return std::fabs(std::hypot(p[0], p[1]) - 3.0); }},
      {"srev full cone",
       [&](gco_block* x) {
         return add_srev(x, GCO_STRING, segment({0, 0, 0}, {2, 0, 2}), 0.0, 2 * kPi);
       },
       kPi * 2.0 * 2 * r2, {-2, -2, 0}, {2, 2, 2},
       [r2](const double* p) { return std::fabs(std::hypot(p[0], p[1]) - p[2]) / r2; }},
      {"srev half torus R 3 r 1",
       [&](gco_block* x) {
         // The circle is drawn in x and z, the plane that holds the axis, with its centre 3 from
         // it. Half a turn gives half the torus area and keeps y between 0 and 4.
         return add_srev(x, GCO_CONIC, arc({3, 0, 0}, 1.0, X, Z, 0.0, 2 * kPi), 0.0, kPi);
       },
       4 * kPi * kPi * 3.0 * 1.0 / 2, {-4, 0, -1}, {4, 4, 1},
       [](const double* p) { return std::fabs(std::hypot(std::hypot(p[0], p[1]) - 3.0, p[2]) - 1.0); }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    facefix::fixture_block local;
    gco_block* lb = &local.b;
    // The empty entity takes the first place in the block. The assertion after the add confirms
    // that the surface's slot id and gco id differ, so code that confused them would show up.
    facefix::add_entity(lb, GCO_EMPTY, 'g', nullptr);
    const int id = r.add(lb);
    ASSERT_NE(lb->slots[id].id, id);
    const int type = gco_slot_type(lb, id);
    const std::string before = swept_record_text(lb, id);
    int body = 0;
    ASSERT_EQ(wr_swept_surface_ps(lb, id, &body), 0) << log.str();
    // Written natively: the entity stays as it came.
    EXPECT_EQ(gco_slot_type(lb, id), type);
    EXPECT_EQ(swept_record_text(lb, id), before);
    EXPECT_EQ(body_type(body), PSK_BODY_SHEET);
    // Square metres to square mm is a factor of 1e6. The tolerance is relative, one part in a
    // million, because the areas differ from row to row.
    EXPECT_NEAR(area_of(body) * 1e6, r.area, 1e-6 * r.area);
    double box[6];
    int err = 0;
    ENBXEN(&body, box, &err);
    ASSERT_EQ(err, 0);
    for (int k = 0; k < 3; ++k) {
      // ENBXEN gives the three lows and then the three highs, in metres.
      EXPECT_NEAR(box[k] * 1000.0, r.lo[k], 1e-6) << k;
      EXPECT_NEAR(box[3 + k] * 1000.0, r.hi[k], 1e-6) << k;
    }
    const std::vector<int> faces = entities_of_class(body, PSK_CLASS_FACE);
    ASSERT_EQ(faces.size(), 1u);
    int surface = 0, sense = 0;
    IDSOFF(&faces[0], &surface, &sense, &err);
    PK_UVBOX_t uv;
    // The face's box is needed here, since the surface beneath can run far past the sheet. Its
    // order is u low, v low, u high, v high, unlike the ENSUPA box used above.
    ASSERT_EQ(PK_FACE_find_uvbox(faces[0], &uv), 0);
    // Inside the box: a cone's apex has no normal.
    for (int i = 0; i < 7; ++i)
      for (int j = 0; j < 7; ++j) {
        // Samples sit at the middles of seven equal steps, from 1/14 to 13/14 of each range, so
        // none falls on the border.
        const double at[2] = {uv.param[0] + (uv.param[2] - uv.param[0]) * (i + 0.5) / 7,
                              uv.param[1] + (uv.param[3] - uv.param[1]) * (j + 0.5) / 7};
        double p[3], n[3];
        ENPOPS(&surface, at, p, n, &err);
        ASSERT_EQ(err, 0);
        // The closed forms and the row's box are in mm, so the point is scaled before either
        // comparison.
        for (double& c : p) c *= 1000.0;
        EXPECT_LT(r.off(p), 1e-6) << i << " " << j;
        for (int k = 0; k < 3; ++k) {
          EXPECT_GE(p[k], r.lo[k] - 1e-6) << i << " " << j << " " << k;
          EXPECT_LE(p[k], r.hi[k] + 1e-6) << i << " " << j << " " << k;
        }
      }
  }
}

}  // namespace
