// Primitive solids as kernel bodies: the analytic kinds with their solid and hollow forms
// (closed-form volumes, sampled vertices and faces, the inner cylinder's reach), the refused
// definitions and kinds, a failed hollow step leaving nothing behind, the scratch B-rep
// kinds (parallelepiped, pyramid, volume) and the face colour taken from RGB only. Slot ids
// are 100 + the gco id.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/feature_info.h"
#include "gco/records/prot.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/typed_attributes.h"
#include "fsol_fixtures.h"
#include "geometry/geometry_services_install.h"
#include "parasolid/bridge/attributes_ps.h"
#include "parasolid/bridge/entity_properties.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/builder/primitive_bodies.h"
#include "parasolid/tests/support/bridge_session.h"
#include "platform/parasolid/core/session.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"
#include "support/solid_fixtures.h"
#include "testsupport/run_log_capture.h"

namespace {

// Builds primitive records in a gco block, converts them to kernel bodies through the bridge, and
// measures the results with the kernel's own enquiry routines against closed-form values. The
// fixture owns the block, the log capture and the kernel session, and its helpers add a record and
// turn it into a body tag or a negative code. Lengths go in as millimetres and come back as
// metres, so the measuring helpers convert. The kernel's call record and its injected faults carry
// over from one table row to the next, so a test that counts calls or plants faults clears them
// per row.
constexpr double kPi = 3.14159265358979323846;

// Does its work in the constructor so that, as the fixture's first member, it resets the run
// before the log capture and the block are constructed; members are initialised in declaration
// order.
struct fresh_state {
  fresh_state() { freshrun::reset_run(); }
};

using bridgefix::entities_of_class;

// Volume of a solid in mm^3 (the kernel works in metres).
double volume_mm3(int body) {
  // MASSPR hands its results back as list tags; the second one holds the volume, and GTRLLI then
  // reads one real from it, starting at entry 1.
  const int one = 1, sel = 14002;
  const double acc = 0.99;
  int l[5] = {0, 0, 0, 0, 0}, err = 0;
  MASSPR(&one, &body, &sel, &acc, &l[0], &l[1], &l[2], &l[3], &l[4], &err);
  EXPECT_EQ(err, 0);
  double v = 0.0;
  GTRLLI(&l[1], &one, &one, &v, &err);
  // Cubic metres to cubic millimetres: a 4 x 6 x 2 mm block measures 4.8e-8 and comes out as 48.
  return v * 1e9;
}

// Live bodies and lists of the session.
std::set<int> bodies_and_lists() {
  // The tests that require this set to be empty do not call volume_mm3, which keeps the lists
  // MASSPR gives it.
  std::set<int> out;
  for (int tag : psk_live_tags()) {
    const int cls = psk_get(tag)->cls;
    if (cls == PSK_CLASS_BODY || cls == PSK_CLASS_LIST) out.insert(tag);
  }
  return out;
}

// Results are in call order, so index 1 is the routine's second call since the record was last
// cleared.
std::vector<std::string> args_of(const std::string& routine) {
  std::vector<std::string> out;
  for (const psk_call_record& c : psk_calls())
    if (c.routine == routine) out.push_back(c.args);
  return out;
}

// Members are ordered on purpose: the reset comes first, and b points into fb, so it must follow
// it.
struct primitive_bodies : ::testing::Test {
  fresh_state fresh;
  testsupport::run_log_capture log;
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  void SetUp() override {
    install_geometry_layer_services();
    // The tests look for error texts and for a success text, so all three switches go on.
    progress_log.errors = progress_log.info = progress_log.writeents = 1;
    // Keeps a value inherited from the calling shell from influencing the run; TearDown clears it
    // again for the next test.
    unsetenv("QVL_DEBUG");
    bridgefix::open_bridge_session(true);
  }
  void TearDown() override {
    bridgefix::close_bridge_session(true);
    unsetenv("QVL_DEBUG");
  }
  // A rotational primitive of `kind` from p0 to p1 with values 1 and 2.
  int add_rot(int kind, std::array<double, 3> p0, std::array<double, 3> p1, double v1, double v2) {
    // What v1 and v2 mean depends on the kind. As the expected values below show, they are inner
    // and outer radius for a sphere (1) or cylinder (3), base and top radius for a cone (4), major
    // and minor radius for a torus (5).
    gco::prot* r = create_prot(0);
    for (int k = 0; k < 3; ++k) r->base_point[k] = p0[k], r->top_point[k] = p1[k];
    r->radius1 = v1;
    r->radius2 = v2;
    gco::psol* p = create_psol(2600, kind);
    p->prim = r;
    return facefix::add_entity(b, GCO_PSOL, 'n', p);
  }
  int build(int id, std::string* name = nullptr) {
    int body = 0;
    std::string kind;
    const int rc = wr_primitive_solid_ps(b, id, &body, &kind);
    if (name) *name = kind;
    // Failure with a positive body tag gives -2 instead of -1, so a test that expects -1 also
    // proves that no body tag was handed back. The name is passed on in both cases, because
    // refused kinds are checked by name too.
    return rc == 0 ? body : (body > 0 ? -2 : -1);
  }
};

// Distance of p (metres) from the axis through a along unit d (mm), in mm, and the height.
void radial_height(const double p[3], std::array<double, 3> a, std::array<double, 3> d,
                   double* radial, double* height) {
  // Height is the projection on d, which must therefore have unit length; the radius follows by
  // Pythagoras. For a point on the axis rounding can make the difference slightly negative, hence
  // the clamp at zero before the square root.
  double v[3];
  for (int k = 0; k < 3; ++k) v[k] = p[k] * 1000 - a[k];
  *height = v[0] * d[0] + v[1] * d[1] + v[2] * d[2];
  *radial = std::sqrt(std::max(0.0, v[0] * v[0] + v[1] * v[1] + v[2] * v[2] - *height * *height));
}

TEST_F(primitive_bodies, cylinders_solid_and_hollow) {
  // p1 - p0 is (0, 24, 7), of length 25, which gives h and the unit axis (0, 24/25, 7/25).
  const std::array<double, 3> p0 = {10, -5, 2}, p1 = {10, 19, 9}, axis = {0, 0.96, 0.28};
  const double R = 8, h = 25;
  struct row {
    // The rows straddle the limit for a hollow form: an inner radius of 9e-7 still gives a solid
    // cylinder, 1e-6 a hollow one.
    double inner;
    bool hollow;
  } rows[] = {{0.0, false}, {9e-7, false}, {1e-6, true}, {3.0, true}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.inner);
    psk_clear_calls();
    const int id = add_rot(3, p0, p1, r.inner, R);
    std::string name;
    const int body = build(id, &name);
    ASSERT_GT(body, 0) << log.str();
    EXPECT_EQ(name, "cylinder primitive");
    // Only this count tells the 1e-6 row from a solid cylinder: its bore removes about 8e-11 mm^3,
    // far below the volume tolerance on the next line.
    EXPECT_EQ(args_of("SUBBYS").size(), r.hollow ? 1u : 0u);
    EXPECT_NEAR(volume_mm3(body), kPi * (R * R - r.inner * r.inner) * h, 1e-6);
    // Ring vertices on their circles at the two ends.
    const std::vector<int> vs = entities_of_class(body, PSK_CLASS_VERTEX);
    // Keyed on the radius and not on r.hollow: the 1e-6 row is subtracted as well, yet two
    // vertices are expected of it.
    EXPECT_EQ(vs.size(), r.inner >= 1.0 ? 4u : 2u);
    for (int v : vs) {
      int pt = 0, err = 0;
      double p[3], radial = 0, height = 0;
      IDPOFV(&v, &pt, &err);
      OUTPOI(&pt, p, &err);
      radial_height(p, p0, axis, &radial, &height);
      EXPECT_TRUE(std::fabs(height) < 1e-9 || std::fabs(height - h) < 1e-9) << height;
      EXPECT_TRUE(std::fabs(radial - R) < 1e-9 || std::fabs(radial - r.inner) < 1e-9) << radial;
    }
    if (r.hollow) {
      // The inner cylinder reaches 5% of the length beyond each end.
      const std::vector<std::string> made = args_of("CRCYSO");
      // The first call makes the outer cylinder, the second the inner one.
      ASSERT_EQ(made.size(), 2u);
      char want[200];
      // Moves the start back by 5% of p1 - p0, so the cutting cylinder passes through the end
      // faces instead of lying flush with them. Here (10, -5, 2) becomes (10, -6.2, 1.65) mm,
      // written in metres as 0.01 -0.0062 0.00165.
      std::snprintf(want, sizeof want, "%g %g %g axis", (1.05 * p0[0] - 0.05 * p1[0]) / 1000,
                    (1.05 * p0[1] - 0.05 * p1[1]) / 1000, (1.05 * p0[2] - 0.05 * p1[2]) / 1000);
      // rfind from position 0 is a prefix test.
      EXPECT_EQ(made[1].rfind(want, 0), 0u) << made[1];
      char tail[60];
      // 5% at both ends makes 1.1 times the length: 27.5 mm, printed as 0.0275.
      std::snprintf(tail, sizeof tail, " h %g", 1.1 * h / 1000);
      EXPECT_NE(made[1].find(tail), std::string::npos) << made[1];
    }
  }
}

TEST_F(primitive_bodies, spheres_cones_and_tori) {
  const std::array<double, 3> c = {3, 4, -6};
  // Cone volumes are pi h / 3 (r1^2 + r1 r2 + r2^2) with h = 14 - (-6) = 20; the torus is 2 pi^2 R
  // r^2, and its second point matters only for the axis direction. Face counts follow the shape: a
  // hollow sphere has an outer and an inner face, a truncated cone two caps, and a cone with top
  // radius 0 just one.
  struct row {
    int kind;
    std::array<double, 3> p1;
    double v1, v2, volume;
    size_t faces;
  } rows[] = {
      {1, c, 0.0, 9.0, 4.0 / 3.0 * kPi * 729, 1},
      {1, c, 4.0, 9.0, 4.0 / 3.0 * kPi * (729 - 64), 2},
      {4, {3, 4, 14}, 6.0, 2.0, kPi * 20 / 3 * (36 + 12 + 4), 3},
      {4, {3, 4, 14}, 6.0, 0.0, kPi * 20 / 3 * 36, 2},
      {5, {3, 4, -1}, 12.0, 3.0, 2 * kPi * kPi * 12 * 9, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << "kind " << r.kind << " values " << r.v1 << " " << r.v2);
    const int body = build(add_rot(r.kind, c, r.p1, r.v1, r.v2));
    ASSERT_GT(body, 0) << log.str();
    EXPECT_NEAR(volume_mm3(body), r.volume, 1e-6 * r.volume);
    const std::vector<int> faces = entities_of_class(body, PSK_CLASS_FACE);
    ASSERT_EQ(faces.size(), r.faces);
    // The first face's surface at the middle of its box: on the sphere, torus or cone.
    int surface = 0, sense = 0, err = 0;
    // Relies on face order: the first face has to be the curved one for a cone, and the outer one
    // for a hollow sphere, since the distance below is taken from v2.
    IDSOFF(&faces[0], &surface, &sense, &err);
    double box[4], p[3], n[3];
    ENSUPA(&surface, box, &err);
    // The box holds the u range in its first two entries and the v range in the last two.
    const double uv[2] = {(box[0] + box[1]) / 2, (box[2] + box[3]) / 2};
    ENPOPS(&surface, uv, p, n, &err);
    ASSERT_EQ(err, 0);
    double radial = 0, height = 0;
    radial_height(p, c, {0, 0, 1}, &radial, &height);
    // Distance from the ideal surface, zero when the point is on it. For the torus it is measured
    // from the tube's centre circle; for the cone the radius runs linearly with height, so 6 to 2
    // over 20 mm gives 4 at height 10.
    const double off = r.kind == 1   ? std::hypot(radial, height) - r.v2
                       : r.kind == 5 ? std::hypot(radial - r.v1, height) - r.v2
                                     : radial - (r.v1 + (r.v2 - r.v1) * height / 20);
    EXPECT_NEAR(off, 0.0, 1e-9);
  }
}

TEST_F(primitive_bodies, refused_definitions_and_kinds) {
  const std::array<double, 3> c = {1, 1, 1};
  // The first three rows fail on their geometry, the last two on the kind alone. Messages are
  // matched literally, and as the log keeps growing over the rows, each row needs a text of its
  // own.
  struct row {
    int kind;
    const char* name;
    const char* message;
  } rows[] = {{3, "cylinder primitive", "Error in cylinder definition - zero height\n"},
              {4, "cone primitive", "Error in cone definition - zero height\n"},
              {5, "torus primitive", "Error in torus definition - degerate axis vector\n"},
              {27, "sweep primitive", "Error - unsupported primitive 27\n"},
              {10, "unknown primitive", "Error - unsupported primitive 10\n"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // The two points 1e-5 mm apart: well below the kernel's shortest axis.
    std::string name;
    // Kinds above 5 get a bare record with no definition attached, so their refusal has to come
    // from the kind number.
    const int id = r.kind <= 5 ? add_rot(r.kind, c, {1, 1, 1.00001}, 1.0, 2.0)
                               : facefix::add_entity(b, GCO_PSOL, 'n', create_psol(2600, r.kind));
    EXPECT_EQ(build(id, &name), -1);
    EXPECT_EQ(name, r.name);
    EXPECT_TRUE(log.has(r.message)) << log.str();
  }
  EXPECT_TRUE(bodies_and_lists().empty());
}

// Each hollow step that fails leaves no body and no list behind.
TEST_F(primitive_bodies, failed_hollow_step_leaves_nothing) {
  // One row per step of the hollow build. k picks the call that fails: 2 for CRCYSO, because the
  // first call makes the outer cylinder and must succeed.
  struct row {
    const char* routine;
    int k, error;
    const char* message;
  } rows[] = {{"CRCYSO", 2, 901, "Error in inner cylinder creation\n"},
              {"SUBBYS", 1, 547, "Error in subtraction for hollow cylinder\n"},
              {"IDCOEN", 1, 901, "Error in identification of hollow cylinder\n"},
              {"GTTGLI", 1, 9004, "Error in identification of hollow cylinder tag\n"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.routine);
    const int id = add_rot(3, {0, 0, 0}, {0, 0, 10}, 2.0, 5.0);
    ASSERT_EQ(psk_fault(r.routine, r.k, r.error, 0, 0), 0);
    // Starts at 0 so that the -1 expected below can only have been written by the failing call.
    int body = 0;
    std::string name;
    EXPECT_EQ(wr_primitive_solid_ps(b, id, &body, &name), -1);
    EXPECT_EQ(body, -1);
    EXPECT_TRUE(log.has(r.message)) << log.str();
    // Checked within the row, so a leftover is reported against the step that caused it.
    EXPECT_TRUE(bodies_and_lists().empty());
    // Faults are dropped here so that one row's fault cannot fire in the next.
    psk_clear_faults();
  }
  // An inner radius of 2 makes the sphere hollow, so its build reaches the subtraction that is
  // made to fail.
  const int sphere = add_rot(1, {0, 0, 0}, {0, 0, 0}, 2.0, 5.0);
  ASSERT_EQ(psk_fault("SUBBYS", 1, 547, 0, 0), 0);
  int body = 0;
  EXPECT_EQ(build_primitive_body_ps(b, sphere, &body), -1);
  EXPECT_EQ(body, -1);
  EXPECT_TRUE(log.has("Error in subtraction for hollow sphere\n")) << log.str();
  EXPECT_TRUE(bodies_and_lists().empty());
}

TEST_F(primitive_bodies, colour_from_rgb_only) {
  // The attribute definitions must exist before the bodies are built, and the ENDFNM lookup below
  // depends on them too.
  ASSERT_EQ(define_ps_attributes(), 0);
  const int rgb = add_rot(1, {0, 0, 0}, {0, 0, 0}, 0.0, 5.0);
  // Red, green and blue are packed into one integer, 8 bits each with red on top: 255, 128, 0
  // gives 16744448.
  ASSERT_EQ(set_colour_attr(b, rgb, 100, (255 << 16) | (128 << 8) | 0), 0);
  const int numbered = add_rot(4, {0, 0, 0}, {0, 0, 5}, 3.0, 1.0);
  ASSERT_EQ(set_colour_attr(b, numbered, 9, 5), 0);
  const int plain = add_rot(4, {0, 0, 0}, {0, 0, 5}, 3.0, 1.0);
  const char* name = "SDL/ZUDO_COLOUR";
  // The kernel takes the name with an explicit length, so len must equal the 15 characters of the
  // string and change with it.
  int len = 15, def = 0, err = 0;
  ENDFNM(name, &len, &def, &err);
  ASSERT_GT(def, 0);
  struct row {
    int id;
    bool coloured;
  } rows[] = {{rgb, true}, {numbered, false}, {plain, false}};
  for (const row& r : rows) {
    const int body = build(r.id);
    ASSERT_GT(body, 0);
    std::vector<int> faces = entities_of_class(body, PSK_CLASS_FACE);
    // The body joins the list so that the same loop also proves it carries no colour.
    faces.push_back(body);
    for (int f : faces) {
      int a = 0;
      IDATEN(&f, &def, &a, &err);
      const bool want = r.coloured && f != body;  // the body itself gets none
      EXPECT_EQ(a > 0, want) << "entity " << f;
      if (a > 0) {
        int ints = 0, reals = 0, strings = 0, max = 80, first = 1, three = 3;
        OUTATT(&a, &max, &ints, &reals, &strings, &err);
        double v[3];
        GTRLLI(&reals, &first, &three, v, &err);
        EXPECT_DOUBLE_EQ(v[0], 1.0);
        // Components are stored as fractions of 255, so 128 becomes about 0.502.
        EXPECT_DOUBLE_EQ(v[1], 128 / 255.0);
        EXPECT_DOUBLE_EQ(v[2], 0.0);
      }
    }
  }
}

TEST_F(primitive_bodies, parallelepiped_pyramid_and_volume) {
  // A 4 x 6 x 2 block at (1, 2, 3).
  const double origin[3] = {1, 2, 3}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1},
               sizes[3] = {4, 6, 2};
  gco::feature_info* fi = create_feature_info(0);
  // The sizes are given twice, as numbers and as expression texts; keep the two in step.
  const char* exps[3] = {"4", "6", "2"};
  gco::psol* block = create_psol(2600, 2);
  block->prim = create_ppipd(2600, fi, origin, x, y, z, sizes, exps, 0.0, "0.0");
  const int block_id = facefix::add_entity(b, GCO_PSOL, 'n', block);
  std::string name;
  int body = build(block_id, &name);
  ASSERT_GT(body, 0) << log.str();
  EXPECT_EQ(name, "pppd primitive");
  EXPECT_NEAR(volume_mm3(body), 48.0, 1e-9);

  // A square pyramid: base 10 x 10 at z = 0, apex 6 above its middle.
  const double corners[4][3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  std::vector<int> ids;
  // Each base edge is a two-point string that starts where the previous one ends; the modulo
  // brings the last edge back to the first corner.
  for (int i = 0; i < 4; ++i) {
    const double* a = corners[i];
    const double* c = corners[(i + 1) % 4];
    const double pts[6] = {a[0], a[1], a[2], c[0], c[1], c[2]};
    ids.push_back(facefix::add_entity(b, GCO_STRING, 'g', create_string({{302, 2, pts}})));
  }
  const double apex[3] = {5, 5, 6}, frame[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  gco::psol* pyramid = create_psol(2600, 9);
  pyramid->prim = create_prmd(2600, fi, 4, ids.data(), apex, frame);
  // Both create_ppipd and create_prmd are given fi, so it is freed only once the second record
  // exists.
  free_feature_info(&fi);
  body = build(facefix::add_entity(b, GCO_PSOL, 'n', pyramid), &name);
  ASSERT_GT(body, 0) << log.str();
  EXPECT_EQ(name, "pyramid primitive");
  EXPECT_NEAR(volume_mm3(body), 100.0 * 6 / 3, 1e-9);
  EXPECT_TRUE(log.has("Pyramid solid construction successful\n"));

  // A volume primitive names a B-rep solid by gco id.
  const solidfix::solid_fixture cube = solidfix::add_cube(b, 3.0);
  gco::psol* volume = create_psol(2600, 14);
  // Kinds 14 and 15 refer to another entity through prim_id, where the earlier kinds hang their
  // definition on prim.
  volume->prim_id = cube.solid;
  body = build(facefix::add_entity(b, GCO_PSOL, 'n', volume), &name);
  ASSERT_GT(body, 0) << log.str();
  EXPECT_EQ(name, "volume primitive");
  EXPECT_NEAR(volume_mm3(body), 27.0, 1e-9);
  gco::psol* dangling = create_psol(2600, 14);
  // An id past the end of the block, even after the add below has lengthened it by one.
  dangling->prim_id = b->count + 50;
  EXPECT_EQ(build(facefix::add_entity(b, GCO_PSOL, 'n', dangling)), -1);
  EXPECT_TRUE(log.has("volume entity write failed\n"));

  // An isolated primitive names a facetted solid by gco id: a 10 mm cube.
  const int fsol_id = facefix::add_entity(
      b, GCO_FSOL, 'm',
      fsolfix::make_record(fsolfix::make_mesh(fsolfix::cube_points(10.0), fsolfix::cube_facets())));
  gco::psol* isolated = create_psol(2600, 15);
  isolated->prim_id = fsol_id;
  body = build(facefix::add_entity(b, GCO_PSOL, 'n', isolated), &name);
  ASSERT_GT(body, 0) << log.str();
  EXPECT_EQ(name, "isolated primitive");
  EXPECT_NEAR(volume_mm3(body), 1000.0, 1e-6);
  gco::psol* not_fsol = create_psol(2600, 15);
  // Here the id does exist but names a B-rep solid, so the failure comes from the entity's type
  // and not from a missing entity as with the dangling volume.
  not_fsol->prim_id = cube.solid;
  EXPECT_EQ(build(facefix::add_entity(b, GCO_PSOL, 'n', not_fsol)), -1);
  EXPECT_TRUE(log.has("isolated solid entity write failed\n"));
}

// The bridge's writers by kind: a straight pipe (a cylinder of the pipe's radius and the
// line's length), and a close primitive of something that cannot be closed.
TEST_F(primitive_bodies, pipe_and_close_through_the_bridge) {
  const double pts[6] = {0, 0, 0, 0, 0, 40};
  const int32_t path = facefix::add_entity(b, GCO_STRING, 'g', create_string({{302, 2, pts}}));
  gco::feature_info* fi = create_feature_info(0);
  gco::psol* pipe = create_psol(2600, 7);
  pipe->prim = create_ppipe(2600, fi, 1, &path, 3.0, "3", 0.0, "0.0", 0.01);
  std::string name;
  int body = build(facefix::add_entity(b, GCO_PSOL, 'n', pipe), &name);
  ASSERT_GT(body, 0) << log.str();
  EXPECT_EQ(name, "pipe primitive");
  // Radius 3 over the 40 mm line: 360 pi, about 1131 mm^3.
  EXPECT_NEAR(volume_mm3(body), kPi * 9 * 40, 1e-6);

  // A point bounds nothing that could be closed. The name is still filled in although the build
  // fails, and the message is the one for unsupported kinds.
  const int point = facefix::add_entity(b, GCO_POINT, 'n', create_point(100, 1.0, 2.0, 3.0));
  gco::psol* close = create_psol(2600, 11);
  close->prim = create_pclos(2600, fi, point);
  free_feature_info(&fi);
  EXPECT_EQ(build(facefix::add_entity(b, GCO_PSOL, 'n', close), &name), -1);
  EXPECT_EQ(name, "close primitive");
  EXPECT_TRUE(log.has("Error - unsupported primitive 11\n")) << log.str();
}

}  // namespace
