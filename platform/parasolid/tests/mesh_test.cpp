// psk_mesh_body: triangle meshes of stand-in bodies checked against closed forms (a box's
// faces and volume, a sphere's surface), their orientation, and refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"
#include "platform/parasolid/tokens.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct mesh : ::testing::Test {
  // If the session does not start, the ASSERT makes gtest skip the test's body; TearDown still
  // runs.
  void SetUp() override { ASSERT_EQ(psk_start_session(PSK_ENV_NX), 0); }
  void TearDown() override { psk_stop_session(); }
};

using vec = std::array<double, 3>;

// Points lie flat as x, y, z, so vertex 2 is found at indices 6, 7 and 8. Normals use the same
// index.
vec at(const psk_mesh& m, int vertex) {
  const size_t i = static_cast<size_t>(vertex) * 3;
  return {m.points[i], m.points[i + 1], m.points[i + 2]};
}
vec normal_at(const psk_mesh& m, int vertex) {
  const size_t i = static_cast<size_t>(vertex) * 3;
  return {m.normals[i], m.normals[i + 1], m.normals[i + 2]};
}
vec sub(const vec& a, const vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
vec cross(const vec& a, const vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const vec& a, const vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(const vec& a) { return std::sqrt(dot(a, a)); }

// Triangle k's corners.
std::array<vec, 3> triangle(const psk_mesh& m, size_t k) {
  // Three vertex numbers per triangle, in the order that gives its turn; the order must be kept,
  // as the signs of area vectors and volumes hang on it.
  return {at(m, m.triangles[3 * k]), at(m, m.triangles[3 * k + 1]),
          at(m, m.triangles[3 * k + 2])};
}

// Area and enclosed volume (divergence theorem) of the mesh as its triangles turn.
void area_volume(const psk_mesh& m, double* area, double* volume) {
  *area = *volume = 0;
  for (size_t k = 0; k < m.triangles.size() / 3; ++k) {
    const auto t = triangle(m, k);
    // Its length is twice the triangle's area, and it points outwards when the corners turn
    // anticlockwise seen from outside. The volume adds signed tetrahedra from the origin, so it
    // means something only for a closed mesh and is positive when that faces outwards.
    const vec w = cross(sub(t[1], t[0]), sub(t[2], t[0]));
    *area += norm(w) / 2;
    *volume += dot(t[0], cross(t[1], t[2])) / 6;
  }
}

void expect_well_formed(const psk_mesh& m) {
  ASSERT_EQ(m.points.size() % 3, 0u);
  ASSERT_EQ(m.normals.size(), m.points.size());
  ASSERT_EQ(m.triangles.size() % 3, 0u);
  // One entry more than there are faces: face f has the triangles from face_first[f] up to, but
  // not including, face_first[f + 1].
  ASSERT_EQ(m.face_first.size(), m.faces.size() + 1);
  EXPECT_EQ(m.face_first.front(), 0);
  EXPECT_EQ(static_cast<size_t>(m.face_first.back()), m.triangles.size() / 3);
  for (int v : m.triangles) {
    // Must hold before the tests use these numbers as indices, since at() does not check them.
    ASSERT_GE(v, 0);
    ASSERT_LT(static_cast<size_t>(v), m.points.size() / 3);
  }
}

std::vector<int> body_faces(int body) {
  int n = 0, *faces = nullptr;
  EXPECT_EQ(PK_BODY_ask_faces(body, &n, &faces), 0);
  // Copied out first, because the array from PK_BODY_ask_faces is the caller's to free.
  std::vector<int> v(faces, faces + n);
  PK_MEMORY_free(faces);
  return v;
}

TEST_F(mesh, a_box_is_twelve_triangles_on_its_faces) {
  // Off the origin and with sides 0.01, 0.02 and 0.03, so that mixed-up axes or swapped sides
  // cannot give the right numbers by chance.
  const vec lo{0.1, -0.2, 0.3}, hi{0.11, -0.18, 0.33};
  fx_body box = fx_box(lo, hi);
  ASSERT_EQ(box.ifail, 0);
  psk_mesh m;
  ASSERT_EQ(psk_mesh_body(box.body, 1e-4, 0.5, &m), 0);
  expect_well_formed(m);
  EXPECT_EQ(m.triangles.size() / 3, 12u);
  EXPECT_EQ(m.faces, body_faces(box.body));
  // Each face: two triangles on the face's plane, turned and facing outwards.
  for (size_t f = 0; f < m.faces.size(); ++f) {
    EXPECT_EQ(m.face_first[f + 1] - m.face_first[f], 2);
    for (int k = m.face_first[f]; k < m.face_first[f + 1]; ++k) {
      const auto t = triangle(m, static_cast<size_t>(k));
      const vec w = cross(sub(t[1], t[0]), sub(t[2], t[0]));
      const vec n = normal_at(m, m.triangles[3 * static_cast<size_t>(k)]);
      // For a unit normal the product equals the length of w only if both point the same way; a
      // triangle turned inwards would give the negative.
      EXPECT_NEAR(dot(w, n), norm(w), 1e-15);  // normal along the turn
      int axis = 0;
      while (std::fabs(n[static_cast<size_t>(axis)]) < 0.5) ++axis;
      const size_t a = static_cast<size_t>(axis);
      // A normal of (0, 0, -1) gives axis 2 and the low side, so the triangle must lie at z = 0.3.
      const double plane = n[a] > 0 ? hi[a] : lo[a];  // outward
      for (const vec& p : t) {
        EXPECT_NEAR(p[a], plane, 1e-12);
        for (size_t i = 0; i < 3; ++i) {
          EXPECT_GE(p[i], lo[i] - 1e-12);
          EXPECT_LE(p[i], hi[i] + 1e-12);
        }
      }
    }
  }
  double area = 0, volume = 0;
  area_volume(m, &area, &volume);
  // Twice 0.0002 + 0.0006 + 0.0003, which is 0.0022; the volume is 0.000006. Flat faces are met
  // exactly, so only rounding is allowed for.
  EXPECT_NEAR(area, 2 * (0.01 * 0.02 + 0.02 * 0.03 + 0.01 * 0.03), 1e-15);
  EXPECT_NEAR(volume, 0.01 * 0.02 * 0.03, 1e-15);
  // Meshing again gives the same mesh.
  psk_mesh again;
  ASSERT_EQ(psk_mesh_body(box.body, 1e-4, 0.5, &again), 0);
  EXPECT_EQ(again.points, m.points);
  EXPECT_EQ(again.triangles, m.triangles);
}

TEST_F(mesh, sphere_vertices_lie_on_the_sphere_within_the_tolerance) {
  const double r = 0.05;
  fx_body sphere = fx_sphere(r);
  ASSERT_EQ(sphere.ifail, 0);
  // Number of triangles of the round before; 0 marks the first round, which has nothing to compare
  // with.
  size_t coarse = 0;
  for (double chord : {1e-3, 1e-4}) {
    SCOPED_TRACE(chord);
    psk_mesh m;
    ASSERT_EQ(psk_mesh_body(sphere.body, chord, 0.5, &m), 0);
    expect_well_formed(m);
    ASSERT_EQ(m.faces.size(), 1u);
    ASSERT_GT(m.triangles.size(), 0u);
    for (size_t v = 0; v < m.points.size() / 3; ++v) {
      const vec p = at(m, static_cast<int>(v));
      EXPECT_NEAR(norm(p), r, PSK_SESSION_PRECISION);
      const vec n = normal_at(m, static_cast<int>(v));
      // The sphere is centred at the origin, so p / r is the outward unit normal at p and the
      // product is 1 when the two agree.
      EXPECT_NEAR(dot(n, p) / r, 1.0, 1e-6);  // outwards
    }
    // Triangles keep to about the chord tolerance of the surface, and turn outwards.
    double worst_mid = 0, worst_c = 0;
    for (size_t k = 0; k < m.triangles.size() / 3; ++k) {
      const auto t = triangle(m, k);
      const vec c{(t[0][0] + t[1][0] + t[2][0]) / 3, (t[0][1] + t[1][1] + t[2][1]) / 3,
                  (t[0][2] + t[1][2] + t[2][2]) / 3};
      double mid = 0;
      for (int e = 0; e < 3; ++e) {
        const vec& a = t[static_cast<size_t>(e)];
        const vec& b = t[static_cast<size_t>((e + 1) % 3)];
        const vec half{(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
        // An edge between two points of the sphere runs inside it and is deepest at its middle, so
        // this is how far the edge leaves the surface.
        mid = std::max(mid, r - norm(half));
      }
      worst_mid = std::max(worst_mid, mid / chord);
      worst_c = std::max(worst_c, (r - norm(c)) / chord);
      // Seen from the centre, the centroid gives the outward direction. Zero is let through for
      // triangles without area.
      EXPECT_GE(dot(cross(sub(t[1], t[0]), sub(t[2], t[0])), c), 0.0);
    }
    // The mesher's deflection is approximate: some per cent over on curved faces.
    EXPECT_LE(worst_mid, 1.25);
    EXPECT_LE(worst_c, 1.25);
    double area = 0, volume = 0;
    area_volume(m, &area, &volume);
    // With its vertices on the sphere the mesh stays inside it, so its volume is smaller, yet
    // larger than that of a sphere with the chord tolerance taken off the radius: 0.049 for the
    // first round.
    EXPECT_LT(volume, 4 * kPi * r * r * r / 3);
    EXPECT_GT(volume, 4 * kPi * std::pow(r - chord, 3) / 3);
    const size_t n = m.triangles.size() / 3;
    if (coarse) {
      EXPECT_GT(n, coarse);  // a finer tolerance, more triangles
    }
    coarse = n;
  }
}

// A cylinder whose lateral face goes round a B-surface that closes without repeating, with
// no seam (as the face preparation leaves such a face), the circle in u and in v: every
// face is meshed whole. Each vertex lies on its face's surface, the lateral face's
// triangles cover its area to the chord tolerance, and the whole mesh encloses the
// cylinder's volume, turned outwards.
TEST_F(mesh, a_seamless_face_round_a_closed_b_surface_is_meshed_whole) {
  const double r = 0.04, h = 0.1, chord = 1e-5;
  for (const bool round_in_u : {true, false}) {
    SCOPED_TRACE(round_in_u ? "closed in u" : "closed in v");
    fx_body cyl = fx_seamless_cylinder(r, h, round_in_u);
    ASSERT_EQ(cyl.ifail, 0);
    psk_mesh m;
    ASSERT_EQ(psk_mesh_body(cyl.body, chord, 0.2, &m), 0);
    expect_well_formed(m);
    ASSERT_EQ(m.faces.size(), 3u);
    for (size_t f = 0; f < m.faces.size(); ++f) {
      // The fixture gives the lateral face first; the other two are the flat ends at z = 0 and z =
      // h.
      const bool lateral = m.faces[f] == cyl.faces[0];
      double area = 0;
      for (int k = m.face_first[f]; k < m.face_first[f + 1]; ++k) {
        const auto t = triangle(m, static_cast<size_t>(k));
        area += norm(cross(sub(t[1], t[0]), sub(t[2], t[0]))) / 2;
        for (const vec& p : t) {
          if (lateral) EXPECT_NEAR(std::hypot(p[0], p[1]), r, PSK_SESSION_PRECISION);
          else EXPECT_TRUE(std::fabs(p[2]) < 1e-12 || std::fabs(p[2] - h) < 1e-12) << p[2];
        }
      }
      const double want = lateral ? 2 * kPi * r * h : kPi * r * r;
      EXPECT_LE(area, want * (1 + 1e-12));
      // An outline that stays within 1.25 chords of the circle loses about 2.5 * chord / r of a
      // disc's area, here 0.000625. A face with a piece missing at the closing line would fall
      // well below that.
      EXPECT_GE(area, want * (1 - 2.5 * chord / r));
    }
    double area = 0, volume = 0;
    area_volume(m, &area, &volume);
    EXPECT_LE(volume, kPi * r * r * h);
    // The same 1.25 chords taken off the radius: the mesh must hold at least this thinner
    // cylinder.
    EXPECT_GE(volume, kPi * (r - 1.25 * chord) * (r - 1.25 * chord) * h);
  }
}

TEST_F(mesh, a_sheet_faces_its_own_side) {
  const double a = 0.04;
  fx_body sheet = fx_square_sheet(a);
  ASSERT_EQ(sheet.ifail, 0);
  psk_mesh m;
  ASSERT_EQ(psk_mesh_body(sheet.body, 1e-4, 0.5, &m), 0);
  expect_well_formed(m);
  double area = 0, volume = 0;
  // A sheet encloses nothing, so the volume is computed but not looked at.
  area_volume(m, &area, &volume);
  EXPECT_NEAR(area, a * a, 1e-15);
  for (size_t k = 0; k < m.triangles.size() / 3; ++k) {
    const auto t = triangle(m, k);
    // The z part alone decides which side a triangle faces, so a single one turned over fails.
    EXPECT_GT(cross(sub(t[1], t[0]), sub(t[2], t[0]))[2], 0.0);  // the face's normal is +z
  }
  for (size_t v = 0; v < m.normals.size() / 3; ++v)
    EXPECT_NEAR(normal_at(m, static_cast<int>(v))[2], 1.0, 1e-12);
}

TEST_F(mesh, refusals_leave_the_mesh_empty) {
  fx_body cube = fx_unit_cube();
  fx_body wire = fx_line_wire({0, 0, 0}, {1, 0, 0});
  ASSERT_EQ(cube.ifail, 0);
  ASSERT_EQ(wire.ifail, 0);
  // A NAN compares false with everything, so a check written as chord <= 0 would let it through;
  // it has a row of its own for that.
  struct {
    int body;
    double chord, angle;
    int want;
  } cases[] = {{wire.body, 1e-3, 0.5, PSK_ERR_UNSUPPORTED},
               {cube.faces[0], 1e-3, 0.5, PSK_ERR_WRONG_CLASS},
               {psk_next_tag() + 3, 1e-3, 0.5, PSK_ERR_BAD_TAG},
               {cube.body, 0.0, 0.5, PSK_ERR_BAD_VALUE},
               {cube.body, 1e-3, -1.0, PSK_ERR_BAD_VALUE},
               {cube.body, NAN, 0.5, PSK_ERR_BAD_VALUE}};
  for (const auto& c : cases) {
    psk_mesh m;
    // Filled beforehand, so the emptiness checked below shows that a refusal clears the mesh and
    // not just that it wrote nothing.
    m.faces = {7};
    m.points = {1, 2, 3};
    EXPECT_EQ(psk_mesh_body(c.body, c.chord, c.angle, &m), c.want);
    EXPECT_TRUE(m.faces.empty() && m.points.empty() && m.triangles.empty());
  }
  EXPECT_EQ(psk_mesh_body(cube.body, 1e-3, 0.5, nullptr), PSK_ERR_BAD_VALUE);
}

}  // namespace
