// Sphere, torus and cone solids made by the kernel: topology, sampled geometry, volume and
// area against their closed forms, and the values refused.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/parasolid/ki.h"
#include "platform/parasolid/occt/occt.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"
#include "platform/parasolid/tokens.h"
#include "platform/parasolid/topo/topo.h"

namespace {

// Builds solids with CRSPSO, CRTOSO, CRCOSO and CRCYSO and checks them in stages. of_class counts
// their faces, edges and vertices, fault_count runs the kernel's own checks, and sample_face hands
// surface points to a lambda that measures them by separate arithmetic. psk_occt_convert_report
// then gives volume and area to compare with the formulas. The refusal and fault tests work
// differently: they take psk_dump before the bad calls and expect the same text afterwards.
constexpr double kPi = 3.14159265358979323846;

// Each test runs in its own session, so tags and faults don't carry over. Faults are cleared
// before the session stops. If SetUp fails, GoogleTest skips the test body but still runs
// TearDown.
struct primitive_solids : ::testing::Test {
  void SetUp() override { ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0); }
  void TearDown() override {
    psk_clear_faults();
    psk_stop_session();
  }
};

// The tag may be a body or a list of bodies; the subtraction test passes the latter. The items are
// copied out before DELENT removes the list, so the vector stays usable and no helper list is left
// in the session.
std::vector<int> of_class(int entity, int cls) {
  int list = 0, count = 0, err = 0;
  IDCOEN(&entity, &cls, &list, &count, &err);
  EXPECT_EQ(err, 0);
  std::vector<int> v = fx_list_items(list);
  DELENT(&list, &err);
  return v;
}

// CHCKEN's fault count of a body whose topology links are sound.
int fault_count(int body) {
  // The links are checked first, because a count of 0 from CHCKEN says little about a body whose
  // topology is broken.
  EXPECT_EQ(psk_topology_problems(body), "");
  // Starting n at -1 means a call that never writes the count can't pass for a body with 0 faults.
  int n = -1, states = 0, ents = 0, pos = 0, err = 0, zero = 0;
  CHCKEN(&body, &zero, nullptr, &n, &states, &ents, &pos, &err);
  EXPECT_EQ(err, 0);
  return n;
}

// The axis must have length 1, because radial_height takes a plain dot product as the height. An
// axis of length 2 would double every height and spoil the radius too.
struct axis_frame {
  double origin[3];
  double axis[3];  // unit
};
// Distance of p from the axis and its height along it.
void radial_height(const axis_frame& f, const double p[3], double* radial, double* height) {
  // The height is the dot product with the axis, and the radius follows by Pythagoras. For d = (3,
  // 0, 4) and axis z, the height is 4 and the radius sqrt(25 - 16) = 3. Near the axis, rounding
  // can push the difference just below 0, where sqrt would give NaN, hence the clamp.
  const double d[3] = {p[0] - f.origin[0], p[1] - f.origin[1], p[2] - f.origin[2]};
  *height = d[0] * f.axis[0] + d[1] * f.axis[1] + d[2] * f.axis[2];
  *radial = std::sqrt(std::max(0.0, d[0] * d[0] + d[1] * d[1] + d[2] * d[2] - *height * *height));
}

// Samples a face's surface over its parameter box (inset) and hands each point and its
// kernel normal to `check`.
template <class Check>
void sample_face(int face, Check check) {
  // An ASSERT here, or in the lambda passed in, leaves only that function. The test that called it
  // carries on, with the failure recorded.
  int surface = 0, sense = 0, err = 0;
  IDSOFF(&face, &surface, &sense, &err);
  ASSERT_EQ(err, 0);
  // With sense 1 the face normal is the surface normal, so the callers can test n for pointing
  // outwards without turning it.
  EXPECT_EQ(sense, 1);
  double box[4];
  ENSUPA(&surface, box, &err);
  ASSERT_EQ(err, 0);
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 4; ++j) {
      // The fractions run 0.05, 0.275, 0.5, 0.725, 0.95, giving 25 points that keep off the box's
      // borders, where a seam, pole or apex may lie. 0.9 * i is computed first, so the division by
      // 4 is not an integer one.
      const double uv[2] = {box[0] + (box[1] - box[0]) * (0.05 + 0.9 * i / 4),
                            box[2] + (box[3] - box[2]) * (0.05 + 0.9 * j / 4)};
      double p[3], n[3];
      ENPOPS(&surface, uv, p, n, &err);
      ASSERT_EQ(err, 0);
      check(p, n);
    }
}

TEST_F(primitive_solids, sphere_one_loopless_face) {
  // The centre is off the origin, so a sphere built in the wrong place fails the distance check.
  const double c[3] = {0.3, -0.1, 2.0}, r = 0.4;
  int body = 0, err = 0;
  CRSPSO(c, &r, &body, &err);
  ASSERT_EQ(err, 0);
  std::vector<int> faces = of_class(body, PSK_CLASS_FACE);
  // This must be an ASSERT, since faces[0] is read below.
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_TRUE(of_class(body, PSK_CLASS_LOOP).empty());
  EXPECT_TRUE(of_class(body, PSK_CLASS_EDGE).empty());
  EXPECT_TRUE(of_class(body, PSK_CLASS_VERTEX).empty());
  EXPECT_EQ(fault_count(body), 0);
  sample_face(faces[0], [&](const double* p, const double* n) {
    const double d[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    EXPECT_NEAR(len, r, 1e-12);
    // For a unit normal this is the cosine of its angle to the radius; 0.999 allows about 2.6
    // degrees and rejects an inward normal, which gives about -1.
    EXPECT_GT((d[0] * n[0] + d[1] * n[1] + d[2] * n[2]) / len, 0.999);  // outwards
  });
  psk_occt_report rep;
  ASSERT_EQ(psk_occt_convert_report(body, &rep), 0);
  EXPECT_NEAR(rep.volume, 4.0 / 3.0 * kPi * r * r * r, 1e-9);
  EXPECT_NEAR(rep.area, 4 * kPi * r * r, 1e-9);
}

TEST_F(primitive_solids, torus_one_loopless_face) {
  // The axis has length 3 on purpose: only its direction may count. The frame below uses the unit
  // vector (0, 0, 1) for the same direction.
  const double c[3] = {0.0, 0.5, -0.2}, axis[3] = {0, 0, 3}, big = 0.5, small = 0.125;
  int body = 0, err = 0;
  CRTOSO(c, axis, &big, &small, &body, &err);
  ASSERT_EQ(err, 0);
  std::vector<int> faces = of_class(body, PSK_CLASS_FACE);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_TRUE(of_class(body, PSK_CLASS_EDGE).empty());
  EXPECT_EQ(fault_count(body), 0);
  const axis_frame f{{c[0], c[1], c[2]}, {0, 0, 1}};
  sample_face(faces[0], [&](const double* p, const double*) {
    double radial = 0, height = 0;
    radial_height(f, p, &radial, &height);
    // On the tube: distance small from the ring of radius big.
    EXPECT_NEAR(std::hypot(radial - big, height), small, 1e-12);
  });
  psk_occt_report rep;
  ASSERT_EQ(psk_occt_convert_report(body, &rep), 0);
  // With these radii the volume is about 0.1542 and the area about 2.4674.
  EXPECT_NEAR(rep.volume, 2 * kPi * kPi * big * small * small, 1e-8);
  EXPECT_NEAR(rep.area, 4 * kPi * kPi * big * small, 1e-8);
}

// Frustum, apex at the top, apex at the base, equal radii: faces, ring edges, sampled
// radii along the axis, volume and area.
TEST_F(primitive_solids, cone_forms) {
  // Each radius above 0 adds an end disc, a ring edge and a vertex to the one lateral face. So
  // {0.3, 0.1} has 3 faces and 2 edges, while {0.25, 0.0} has 2 faces and 1 edge.
  struct form {
    double r0, r1;
    size_t faces, edges;
  } forms[] = {{0.3, 0.1, 3, 2}, {0.25, 0.0, 2, 1}, {0.0, 0.2, 2, 1}, {0.2, 0.2, 3, 2}};
  // The tilted axis is already of unit length (0.36 + 0.64 = 1), so the frame can use the same
  // numbers.
  const double base[3] = {0.1, 0.2, -0.3}, axis[3] = {0.0, 0.6, 0.8}, h = 0.9;
  const axis_frame f{{base[0], base[1], base[2]}, {0.0, 0.6, 0.8}};
  for (const form& k : forms) {
    SCOPED_TRACE(testing::Message() << "radii " << k.r0 << " " << k.r1);
    int body = 0, err = 0;
    CRCOSO(base, axis, &k.r0, &k.r1, &h, &body, &err);
    ASSERT_EQ(err, 0);
    std::vector<int> faces = of_class(body, PSK_CLASS_FACE);
    ASSERT_EQ(faces.size(), k.faces);
    EXPECT_EQ(of_class(body, PSK_CLASS_EDGE).size(), k.edges);
    // An apex has no vertex of its own, so a pointed cone has just the vertex of its single ring.
    EXPECT_EQ(of_class(body, PSK_CLASS_VERTEX).size(), k.edges);  // one per ring
    EXPECT_EQ(fault_count(body), 0);
    // The lateral face (the first) follows the straight line between the end radii.
    sample_face(faces[0], [&](const double* p, const double* n) {
      double radial = 0, height = 0;
      radial_height(f, p, &radial, &height);
      // The return leaves the lambda only, so this sample is skipped and the others still run.
      if (height < -1e-12 || height > h + 1e-12) return;  // the surface runs on past the ends
      // For radii 0.3 and 0.1, a point at height 0.45 of 0.9 must have radius 0.3 - 0.2 * 0.5 =
      // 0.2.
      EXPECT_NEAR(radial, k.r0 + (k.r1 - k.r0) * height / h, 1e-12);
      // The part of the point's offset that is square to the axis. A cone's normal also leans
      // along the axis, so only the sign of the dot product is tested, and not at all where this
      // vector is almost zero.
      const double d[3] = {p[0] - base[0] - height * f.axis[0], p[1] - base[1] - height * f.axis[1],
                           p[2] - base[2] - height * f.axis[2]};
      if (radial > 1e-9) {
        EXPECT_GT(d[0] * n[0] + d[1] * n[1] + d[2] * n[2], 0.0);  // outwards
      }
    });
    // Every vertex on its end circle.
    for (int v : of_class(body, PSK_CLASS_VERTEX)) {
      int pt = 0;
      double p[3], radial = 0, height = 0;
      IDPOFV(&v, &pt, &err);
      OUTPOI(&pt, p, &err);
      radial_height(f, p, &radial, &height);
      // The height decides which end radius applies. In the form {0.0, 0.2} the only vertex is at
      // the top, so 0.2 is expected.
      const bool at_base = std::fabs(height) < 1e-12;
      EXPECT_TRUE(at_base || std::fabs(height - h) < 1e-12);
      EXPECT_NEAR(radial, at_base ? k.r0 : k.r1, 1e-12);
    }
    // The length of the sloping side, which the lateral area needs. For the first form it is
    // hypot(0.2, 0.9), about 0.922, giving a volume of about 0.1225 and an area of about 1.4727.
    // With equal radii the slant is h and the formulas become those of a cylinder.
    const double slant = std::hypot(k.r0 - k.r1, h);
    psk_occt_report rep;
    ASSERT_EQ(psk_occt_convert_report(body, &rep), 0);
    EXPECT_NEAR(rep.volume, kPi * h / 3 * (k.r0 * k.r0 + k.r0 * k.r1 + k.r1 * k.r1), 1e-9);
    EXPECT_NEAR(rep.area, kPi * (k.r0 + k.r1) * slant + kPi * (k.r0 * k.r0 + k.r1 * k.r1), 1e-9);
  }
}

TEST_F(primitive_solids, refused_values_change_nothing) {
  const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1}, zero[3] = {0, 0, 0};
  // Ordered comparisons with NaN are false, so a plain r <= 0 test would let it through; the
  // tables include it for that reason.
  const double nan = std::nan("");
  const std::string before = psk_dump();
  struct sphere_case {
    double r;
    int want;
  } spheres[] = {{0.0, PSK_ERR_RADIUS_ZERO}, {-1.0, PSK_ERR_RADIUS_ZERO}, {nan, PSK_ERR_RADIUS_ZERO}};
  for (const sphere_case& k : spheres) {
    // body starts at 0, so the -1 expected below must have been written by the refused call.
    int body = 0, err = 0;
    CRSPSO(o, &k.r, &body, &err);
    EXPECT_EQ(err, k.want);
    EXPECT_EQ(body, -1);
  }
  // The tube must be thinner than the ring: equal radii (0.5, 0.5) are refused as well as 0.7 in
  // 0.5. A zero radius has its own code.
  struct torus_case {
    const double* axis;
    double big, small;
    int want;
  } tori[] = {{zero, 1.0, 0.5, PSK_ERR_BAD_VALUE},
              {z, 1.0, 0.0, PSK_ERR_RADIUS_ZERO},
              {z, 0.0, 0.5, PSK_ERR_RADIUS_ZERO},
              {z, 0.5, 0.5, PSK_ERR_BAD_VALUE},
              {z, 0.5, 0.7, PSK_ERR_BAD_VALUE}};
  for (const torus_case& k : tori) {
    int body = 0, err = 0;
    CRTOSO(o, k.axis, &k.big, &k.small, &body, &err);
    EXPECT_EQ(err, k.want);
    EXPECT_EQ(body, -1);
  }
  // One zero radius is a valid apex, but two are refused with PSK_ERR_RADIUS_ZERO. A negative
  // radius gives PSK_ERR_BAD_VALUE here, whereas CRSPSO answers PSK_ERR_RADIUS_ZERO.
  struct cone_case {
    const double* axis;
    double r0, r1, h;
    int want;
  } cones[] = {{zero, 1.0, 0.5, 1.0, PSK_ERR_BAD_VALUE},
               {z, 0.0, 0.0, 1.0, PSK_ERR_RADIUS_ZERO},
               {z, -0.1, 0.5, 1.0, PSK_ERR_BAD_VALUE},
               {z, 1.0, 0.5, 0.0, PSK_ERR_BAD_VALUE},
               {z, 1.0, 0.5, nan, PSK_ERR_BAD_VALUE}};
  for (const cone_case& k : cones) {
    int body = 0, err = 0;
    CRCOSO(o, k.axis, &k.r0, &k.r1, &k.h, &body, &err);
    EXPECT_EQ(err, k.want);
    EXPECT_EQ(body, -1);
  }
  // One comparison covers all the refusals above, so a difference here doesn't tell which call
  // caused it.
  EXPECT_EQ(psk_dump(), before);
}

TEST_F(primitive_solids, injected_fault_makes_nothing) {
  const double o[3] = {0, 0, 0}, r = 1.0;
  // Armed for the first CRSPSO call with error 901. The second call below succeeds, which shows
  // that the fault is used up.
  ASSERT_EQ(psk_fault("CRSPSO", 1, 901, 0, 0), 0);
  const std::string before = psk_dump();
  int body = 0, err = 0;
  CRSPSO(o, &r, &body, &err);
  EXPECT_EQ(err, 901);
  EXPECT_EQ(body, -1);
  EXPECT_EQ(psk_dump(), before);
  CRSPSO(o, &r, &body, &err);
  EXPECT_EQ(err, 0);
}

// A hollow sphere and a hollow cylinder as the builder makes them: the inner solid
// subtracted from the outer leaves one body of the closed-form volume.
TEST_F(primitive_solids, hollow_forms_by_subtraction) {
  const double o[3] = {0, 0, 0}, big = 0.5, small = 0.2;
  int outer = 0, inner = 0, err = 0;
  CRSPSO(o, &big, &outer, &err);
  CRSPSO(o, &small, &inner, &err);
  ASSERT_EQ(err, 0);
  int tools = fx_tag_list({inner}), bodies = 0, count = 0;
  SUBBYS(&outer, &tools, &bodies, &count, &err);
  ASSERT_EQ(err, 0);
  ASSERT_EQ(count, 1);
  // The result list's bodies, as IDCOEN lists the bodies of a list.
  std::vector<int> got = of_class(bodies, PSK_CLASS_BODY);
  ASSERT_EQ(got, fx_list_items(bodies));
  // The outer sphere and the cavity wall, one face each.
  EXPECT_EQ(of_class(bodies, PSK_CLASS_FACE).size(), 2u);
  psk_occt_report rep;
  ASSERT_EQ(psk_occt_convert_report(got[0], &rep), 0);
  // 4/3 pi (0.125 - 0.008), about 0.4901.
  EXPECT_NEAR(rep.volume, 4.0 / 3.0 * kPi * (big * big * big - small * small * small), 1e-8);

  // The inner cylinder runs from z = -0.05 to 1.05 and so passes both ends of the outer one by
  // 0.05. That keeps its end faces from lying in the outer's end planes. Only the height 1.0
  // inside the outer counts, giving pi * 0.21, about 0.6597.
  const double z[3] = {0, 0, 1}, h = 1.0, longer = 1.1, below[3] = {0, 0, -0.05};
  CRCYSO(o, z, &big, &h, &outer, &err);
  CRCYSO(below, z, &small, &longer, &inner, &err);
  ASSERT_EQ(err, 0);
  tools = fx_tag_list({inner});
  SUBBYS(&outer, &tools, &bodies, &count, &err);
  ASSERT_EQ(err, 0);
  ASSERT_EQ(count, 1);
  got = fx_list_items(bodies);
  ASSERT_EQ(psk_occt_convert_report(got[0], &rep), 0);
  EXPECT_NEAR(rep.volume, kPi * (big * big - small * small) * h, 1e-8);
}

}  // namespace
