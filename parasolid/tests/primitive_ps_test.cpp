// Primitive solids through the kernel (slot ids 100 + gco id): offsets of an arc's
// extrusion (either way round) and of a torus patch built as swept solids, pipes along a
// line and an arc built in the kernel with monikers on every face, a B-spline centre line
// and an injected kernel failure taking the B-rep route, closed surfaces and solids,
// an offset face retried at the relaxed tolerance, and a projection. Every body is
// measured (closed-form volume) and its faces sampled against the primitive's boundary.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "brep/layer_services.h"
#include "brep/prep/primitive_brep.h"
#include "brep/shapes/primitives_scratch.h"
#include "framework/options.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/feature_info.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "parasolid/bridge/attributes_ps.h"
#include "parasolid/bridge/primitive_ps.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/tests/support/bridge_session.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"
#include "support/occt_brep.h"
#include "support/solid_fixtures.h"
#include "testsupport/run_log_capture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<int> tags_of(int body, int cls) {
  int list = 0, count = 0, ifail = 0;
  IDCOEN(&body, &cls, &list, &count, &ifail);
  std::vector<int> out(count > 0 ? count : 0);
  const int one = 1;
  if (count > 0) GTTGLI(&list, &one, &count, out.data(), &ifail);
  return out;
}

double volume_mm3(int body) {
  const int one = 1, sel = 14002;
  const double acc = 0.95;
  int l[5] = {0, 0, 0, 0, 0}, ifail = 0;
  MASSPR(&one, &body, &sel, &acc, &l[0], &l[1], &l[2], &l[3], &l[4], &ifail);
  EXPECT_EQ(ifail, 0);
  double v = 0.0;
  GTRLLI(&l[1], &one, &one, &v, &ifail);
  return v * 1e9;
}

int calls_of(const std::string& routine) {
  int n = 0;
  for (const psk_call_record& c : psk_calls()) n += c.routine == routine;
  return n;
}

// Points of a grid over the box [lo, hi] (mm) taken to their nearest point on each face of
// the body: every one must lie on the primitive's boundary (on_boundary, mm), and every
// face must be reached.
void expect_faces_on(int body, const double lo[3], const double hi[3],
                     const std::function<bool(const double*)>& on_boundary) {
  const std::vector<int> faces = tags_of(body, PSK_CLASS_FACE);
  ASSERT_FALSE(faces.empty());
  int bad = 0;
  for (const int face : faces) {
    int samples = 0;
    for (int i = 0; i <= 2; ++i)
      for (int j = 0; j <= 2; ++j)
        for (int k = 0; k <= 2; ++k) {
          const double p[3] = {(lo[0] + (hi[0] - lo[0]) * i / 2) / 1000,
                               (lo[1] + (hi[1] - lo[1]) * j / 2) / 1000,
                               (lo[2] + (hi[2] - lo[2]) * k / 2) / 1000};
          const int option = 0;
          double d = 0, q[3], uv[2];
          int nearest = 0, ifail = 0;
          CLPTEN(p, &face, &option, &d, q, uv, &nearest, &ifail);
          if (ifail != 0) continue;
          ++samples;
          const double mm[3] = {q[0] * 1000, q[1] * 1000, q[2] * 1000};
          if (!on_boundary(mm)) ++bad;
        }
    EXPECT_GT(samples, 0) << "face " << face;
  }
  EXPECT_EQ(bad, 0);
}

// Clamped Bezier knots of `spans` unit spans of degree d (stored convention).
std::vector<double> bezier_knots(int spans, int d) {
  std::vector<double> k;
  for (int g = 0; g <= spans; ++g)
    for (int r = 0; r < d; ++r) k.push_back(g);
  return k;
}

gco::psurface* make_surface(int p, int q, int nc, int nr, const std::vector<double>& pts,
                            const std::vector<double>& uk, const std::vector<double>& vk,
                            int rational) {
  const double origin[3] = {0, 0, 0};
  return create_psurface(802, p, q, nc, nr, pts.data(), 0.0, uk.data(), vk.data(), origin, 0, 0,
                         rational, 0, 0, 0, 0);
}

// The quarter circle of radius R about z from angle 0 to 90 degrees (clockwise when
// reversed), extruded from z = 0 to L: degree 2 by 1; its normal points out (in reversed).
gco::psurface* arc_extrusion(double R, double L, bool reversed) {
  const double w = std::cos(kPi / 4);
  double c[3][3] = {{R, 0, 1}, {R, R, w}, {0, R, 1}};
  if (reversed) std::swap(c[0], c[2]);
  std::vector<double> pts;
  for (double z : {0.0, L})
    for (auto& k : c) pts.insert(pts.end(), {k[0], k[1], z, k[2]});
  return make_surface(2, 1, 3, 2, pts, bezier_knots(1, 2), bezier_knots(1, 1), 1);
}

// A torus patch: the tube circle of radius r about (R, 0, 0) in the xz-plane from -45 to
// 45 degrees (u), turned a quarter turn about z (v). Its normal points to the tube's centre.
gco::psurface* torus_patch(double R, double r) {
  const double w = std::cos(kPi / 4);
  const double gen[3][3] = {{R + r * w, -r * w, 1}, {R + r / w, 0, w}, {R + r * w, r * w, 1}};
  std::vector<double> pts;
  for (int j = 0; j < 3; ++j)
    for (const auto& g : gen) {
      const double rho = g[0], z = g[1];
      const double x = j == 2 ? 0 : rho, y = j == 0 ? 0 : rho;
      pts.insert(pts.end(), {x, y, z, g[2] * (j == 1 ? w : 1)});
    }
  return make_surface(2, 2, 3, 3, pts, bezier_knots(1, 2), bezier_knots(1, 2), 1);
}

// The primitive and its base entities in one block, a point first.
struct prim_block {
  facefix::fixture_block fb;
  int psol = -1;
  gco_block* b() { return &fb.b; }
  prim_block() {
    const double p[3] = {9, 9, 9};
    facefix::add_entity(b(), GCO_POINT, 'g', create_point(101, p));
  }
  int add(int type, void* record) { return facefix::add_entity(b(), type, 'g', record); }
  int add_psol(int kind, void* sub) {
    gco::psol* p = create_psol(2600, kind);
    p->prim = sub;
    psol = facefix::add_entity(b(), GCO_PSOL, 'n', p);
    return psol;
  }
  const gco_slot* slot() { return &b()->slots[psol]; }
};

int add_offset(prim_block* pb, int base, double o1, double o2) {
  gco::pofst* po = create_pofst(0);
  po->sheet_id = base;
  po->offset1 = o1;
  po->offset2 = o2;
  return pb->add_psol(12, po);
}

int add_pipe(prim_block* pb, int curve, double radius) {
  gco::feature_info* fi = create_feature_info(0);
  const int32_t path = curve;
  gco::ppipe* pp = create_ppipe(2600, fi, 1, &path, radius, "r", 0.0, "0.0", 1e-4);
  free_feature_info(&fi);
  return pb->add_psol(7, pp);
}

// A square face of side a in z = 0 on a plane, string edges, vertices, straight uv curves.
int add_square_face(gco_block* b, double a) {
  const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  const int plane = facefix::add_entity(b, GCO_PLANE, 'g', create_plane(2500, 0, 0, 1, 0, org, u, v));
  const double c[4][3] = {{0, 0, 0}, {a, 0, 0}, {a, a, 0}, {0, a, 0}};
  int verts[4], edges[4];
  for (int i = 0; i < 4; ++i)
    verts[i] = facefix::add_entity(b, GCO_VERTEX, 'g', create_vertex(2300, c[i], 0, 0, nullptr));
  for (int i = 0; i < 4; ++i) {
    const double xyz[6] = {c[i][0], c[i][1], 0, c[(i + 1) % 4][0], c[(i + 1) % 4][1], 0};
    const int curve = facefix::add_entity(b, GCO_STRING, 'g', create_string({{301, 2, xyz}}));
    const int32_t fs[1] = {0}, vs[2] = {verts[i], verts[(i + 1) % 4]};
    edges[i] = facefix::add_entity(b, GCO_EDGE, 'g', create_edge(2200, curve, 1, fs, vs));
  }
  gco::face* f = create_face(2100, 0, plane, 1, 4, 1);
  f->nedges[0] = 4;
  for (int i = 0; i < 4; ++i) {
    f->edgeptr[i] = edges[i];
    const double pts[8] = {c[i][0], c[i][1], 0, 1, c[(i + 1) % 4][0], c[(i + 1) % 4][1], 0, 1};
    const double knots[2] = {0, 1}, ext[2] = {0, 1}, o[3] = {0, 0, 0};
    f->edgecurve[i] = create_pcurve(702, 1, 2, pts, knots, o, 0, ext, 0, 0, 0, 0, 0);
  }
  const int face = facefix::add_entity(b, GCO_FACE, 'g', f);
  for (int e : edges) static_cast<gco::edge*>(b->slots[e].record)->faceid[0] = face;
  for (int i = 0; i < 4; ++i) {
    auto* vx = static_cast<gco::vertex*>(b->slots[verts[i]].record);
    vx->ncurves = 2;
    vx->edgelist = new int32_t[2]{edges[i], edges[(i + 3) % 4]};
  }
  return face;
}

bool near(double a, double b, double tol = 1e-5) { return std::fabs(a - b) <= tol; }

struct primitive_ps : ::testing::Test {
  void SetUp() override {
    freshrun::reset_run();
    install_layer_services();
    bridgefix::open_bridge_session(false);
  }
  void TearDown() override {
    bridgefix::close_bridge_session(false);
    freshrun::reset_run();
  }
};

// ---------------------------------------------------------------------------------------
// Offsets of swept surfaces.

TEST_F(primitive_ps, offset_of_an_arc_extrusion_is_a_linear_sweep) {
  const double R = 3, L = 2, o1 = 0.5, o2 = 1.25;
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "normal inward" : "normal outward");
    prim_block pb;
    const int base = pb.add(GCO_PSURFACE, arc_extrusion(R, L, reversed));
    add_offset(&pb, base, o1, o2);
    testsupport::run_log_capture log;
    psk_clear_calls();
    int body = 0;
    ASSERT_EQ(offset_prim_to_ps(pb.slot(), pb.b(), &body), 0) << log.str();
    ASSERT_GT(body, 0);
    EXPECT_NE(log.str().find("Offset surface solid created as linear swept solid"), std::string::npos)
        << log.str();
    EXPECT_GE(calls_of("SWEENT"), 1);
    // The offsets stand on the normal's side: outward radii R + o, inward R - o.
    const double r1 = reversed ? R - o2 : R + o1, r2 = reversed ? R - o1 : R + o2;
    EXPECT_NEAR(volume_mm3(body), (r2 * r2 - r1 * r1) * (kPi / 2) * L / 2, 1e-6 * r2 * r2 * L);
    const double lo[3] = {-1, -1, -1}, hi[3] = {r2 + 1, r2 + 1, L + 1};
    expect_faces_on(body, lo, hi, [&](const double* p) {
      const double rho = std::hypot(p[0], p[1]);
      const bool inside = rho > r1 - 1e-5 && rho < r2 + 1e-5 && p[0] > -1e-5 && p[1] > -1e-5 &&
                          p[2] > -1e-5 && p[2] < L + 1e-5;
      return inside && (near(rho, r1) || near(rho, r2) || near(p[0], 0) || near(p[1], 0) ||
                        near(p[2], 0) || near(p[2], L));
    });
  }
}

TEST_F(primitive_ps, offset_of_a_torus_patch_is_a_rotational_sweep) {
  const double R = 5, r = 1, o1 = -0.4, o2 = 0.4;
  prim_block pb;
  const int base = pb.add(GCO_PSURFACE, torus_patch(R, r));
  add_offset(&pb, base, o1, o2);
  testsupport::run_log_capture log;
  int body = 0;
  ASSERT_EQ(offset_prim_to_ps(pb.slot(), pb.b(), &body), 0) << log.str();
  EXPECT_NE(log.str().find("Offset surface solid created as rotational swept solid"),
            std::string::npos)
      << log.str();
  // The normal points to the tube's centre: tube radii r - o, an annular sector of half
  // angle a about the tube centre, turned a quarter turn (Pappus).
  const double r1 = r - o2, r2 = r - o1, a = kPi / 4;
  const double area = a * (r2 * r2 - r1 * r1);
  const double xbar = 2.0 / 3.0 * (r2 * r2 * r2 - r1 * r1 * r1) / (r2 * r2 - r1 * r1) * std::sin(a) / a;
  EXPECT_NEAR(volume_mm3(body), kPi / 2 * (R + xbar) * area, 1e-5 * R * area);
  const double lo[3] = {-1, -1, -2}, hi[3] = {R + 2, R + 2, 2};
  expect_faces_on(body, lo, hi, [&](const double* p) {
    const double rho = std::hypot(p[0], p[1]), s = std::hypot(rho - R, p[2]);
    const bool inside = s > r1 - 1e-5 && s < r2 + 1e-5 && std::fabs(p[2]) <= rho - R + 1e-5;
    return inside && (near(s, r1) || near(s, r2) || near(p[0], 0) || near(p[1], 0) ||
                      near(std::fabs(p[2]), rho - R));
  });
}

// A quarter cylinder is a tabulated cylinder and a surface of revolution: with every
// extrusion and topology build refused, the linear sweep fails and the revolution makes the
// same solid.
TEST_F(primitive_ps, failed_linear_sweep_is_tried_as_a_revolution) {
  const double R = 3, L = 2, o1 = 0.5, o2 = 1.25;
  prim_block pb;
  const int base = pb.add(GCO_PSURFACE, arc_extrusion(R, L, false));
  add_offset(&pb, base, o1, o2);
  psk_fault("SWEENT", 1, 9003, 0, 1);
  psk_fault("CRTOBY", 1, 9003, 0, 1);
  testsupport::run_log_capture log;
  int body = 0;
  ASSERT_EQ(offset_prim_to_ps(pb.slot(), pb.b(), &body), 0) << log.str();
  EXPECT_EQ(log.str().find("linear swept solid"), std::string::npos);
  EXPECT_NE(log.str().find("Offset surface solid created as rotational swept solid"),
            std::string::npos)
      << log.str();
  const double r1 = R + o1, r2 = R + o2;
  EXPECT_NEAR(volume_mm3(body), (r2 * r2 - r1 * r1) * (kPi / 2) * L / 2, 1e-6 * r2 * r2 * L);
}

// A tube whose elliptic section turns a quarter turn along its length is neither swept
// nor turned: its offset takes the B-rep route, closed in u (short edges and two-edge
// faces looked for), and the body has the volume of that B-rep.
TEST_F(primitive_ps, offset_of_a_twisted_tube_takes_the_closed_brep_route) {
  const double w = std::cos(kPi / 4), a = 2, b = 1, L = 3;
  std::vector<double> pts;
  for (int row = 0; row < 2; ++row)
    for (int k = 0; k < 9; ++k) {
      const double t = k * kPi / 4, m = k % 2 ? 1 / w : 1;
      const double x = a * m * std::cos(t), y = b * m * std::sin(t);
      // The far row turned by 90 degrees about z.
      pts.insert(pts.end(), {row ? -y : x, row ? x : y, row * L, k % 2 ? w : 1.0});
    }
  prim_block pb;
  gco::psurface* s = make_surface(2, 1, 9, 2, pts, bezier_knots(4, 2), bezier_knots(1, 1), 1);
  const int base = pb.add(GCO_PSURFACE, s);
  add_offset(&pb, base, 0.0, 0.2);
  testsupport::run_log_capture log;
  psk_clear_calls();
  int body = 0;
  ASSERT_EQ(offset_prim_to_ps(pb.slot(), pb.b(), &body), 0) << log.str();
  EXPECT_EQ(log.str().find("swept solid"), std::string::npos);
  EXPECT_EQ(calls_of("CRTOBY"), 1);
  EXPECT_EQ(s->uclosed, 1);
  gco_block scratch_block;
  ASSERT_EQ(offset_prim_to_brep(pb.slot(), pb.b(), 5e-6, &scratch_block), 0);
  TopoDS_Shape shape;
  std::string why;
  ASSERT_EQ(occtbrep::to_occt_shape(&scratch_block, 0, 1e-7, &shape, &why), 0) << why;
  const double expected = occtbrep::occt_volume(shape);
  scratch::release(&scratch_block);
  // The two mass computations agree to their own accuracy.
  EXPECT_GT(expected, 0.0);
  EXPECT_NEAR(volume_mm3(body), expected, 1e-5 * expected);
}

// ---------------------------------------------------------------------------------------
// Pipes.

bool on_line_pipe(const double* p, const double a[3], const double b[3], double r) {
  double d[3], q[3], L = 0, t = 0;
  for (int x = 0; x < 3; ++x) d[x] = b[x] - a[x], L += d[x] * d[x];
  L = std::sqrt(L);
  for (int x = 0; x < 3; ++x) d[x] /= L, t += (p[x] - a[x]) * d[x];
  double rad = 0;
  for (int x = 0; x < 3; ++x) q[x] = p[x] - a[x] - t * d[x], rad += q[x] * q[x];
  rad = std::sqrt(rad);
  const bool inside = t > -1e-5 && t < L + 1e-5 && rad < r + 1e-5;
  return inside && (near(rad, r) || near(t, 0) || near(t, L));
}

TEST_F(primitive_ps, line_and_arc_pipes_are_built_in_the_kernel_with_monikers) {
  const double r = 0.5;
  {
    SCOPED_TRACE("line");
    prim_block pb;
    const double pts[6] = {1, 2, 3, 4, 6, 3};
    add_pipe(&pb, pb.add(GCO_STRING, create_string({{302, 2, pts}})), r);
    psk_clear_calls();
    int body = 0;
    ASSERT_EQ(pipe_prim_to_ps(pb.slot(), pb.b(), &body), 0);
    EXPECT_EQ(calls_of("CRCYSO"), 1);
    EXPECT_EQ(calls_of("CRTOBY"), 0);
    EXPECT_NEAR(volume_mm3(body), kPi * r * r * 5, 1e-6 * kPi * r * r * 5);
    const double lo[3] = {0, 1, 2}, hi[3] = {5, 7, 4};
    expect_faces_on(body, lo, hi, [&](const double* p) { return on_line_pipe(p, pts, pts + 3, r); });
    for (const int face : tags_of(body, PSK_CLASS_FACE)) {
      int attrib = 0, ifail = 0;
      IDATEN(&face, &ps_attdef_moniker_data, &attrib, &ifail);
      EXPECT_NE(attrib, 0) << "face " << face;
    }
  }
  {
    SCOPED_TRACE("arc");
    prim_block pb;
    const double centre[3] = {0, 0, 0}, orient[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, R = 4;
    add_pipe(&pb, pb.add(GCO_CONIC, create_conic(200, centre, R, 0.0, kPi / 2, orient)), r);
    psk_clear_calls();
    int body = 0;
    ASSERT_EQ(pipe_prim_to_ps(pb.slot(), pb.b(), &body), 0);
    EXPECT_EQ(calls_of("SWIENT"), 1);
    EXPECT_EQ(calls_of("CRTOBY"), 0);
    EXPECT_NEAR(volume_mm3(body), kPi * r * r * R * kPi / 2, 1e-6 * kPi * r * r * R);
    const double lo[3] = {-1, -1, -1}, hi[3] = {R + 1, R + 1, 1};
    expect_faces_on(body, lo, hi, [&](const double* p) {
      const double rho = std::hypot(p[0], p[1]), s = std::hypot(rho - R, p[2]);
      const bool inside = s < r + 1e-5 && p[0] > -1e-5 && p[1] > -1e-5;
      return inside && (near(s, r) || near(p[0], 0) || near(p[1], 0));
    });
    for (const int face : tags_of(body, PSK_CLASS_FACE)) {
      int attrib = 0, ifail = 0;
      IDATEN(&face, &ps_attdef_moniker_data, &attrib, &ifail);
      EXPECT_NE(attrib, 0) << "face " << face;
    }
  }
}

// A B-spline centre line goes to the B-rep route at once; a line whose kernel cylinder is
// refused falls back to it. Both make the same solid.
TEST_F(primitive_ps, other_pipes_take_the_brep_route) {
  const double r = 0.5, a[3] = {1, 2, 3}, b[3] = {4, 6, 3};
  for (const bool bspline : {true, false}) {
    SCOPED_TRACE(bspline ? "B-spline centre line" : "kernel cylinder refused");
    prim_block pb;
    int curve = 0;
    if (bspline) {
      const double pts[8] = {0, 0, 0, 1, 3, 4, 0, 1}, knots[2] = {0, 1}, ext[2] = {0, 1};
      curve = pb.add(GCO_PCURVE, create_pcurve(702, 1, 2, pts, knots, a, 0, ext, 0, 0, 0, 0, 0));
    } else {
      const double pts[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
      curve = pb.add(GCO_STRING, create_string({{302, 2, pts}}));
      psk_fault("CRCYSO", 1, 9003, 0, 0);
    }
    add_pipe(&pb, curve, r);
    psk_clear_calls();
    int body = 0;
    ASSERT_EQ(pipe_prim_to_ps(pb.slot(), pb.b(), &body), 0);
    EXPECT_GT(body, 0);
    EXPECT_EQ(calls_of("CRCYSO"), bspline ? 0 : 1);
    EXPECT_EQ(calls_of("CRTOBY"), 1);
    EXPECT_NEAR(volume_mm3(body), kPi * r * r * 5, 1e-3 * kPi * r * r * 5);
    const double lo[3] = {0, 1, 2}, hi[3] = {5, 7, 4};
    expect_faces_on(body, lo, hi, [&](const double* p) {
      double d[3], t = 0, rad = 0;
      for (int x = 0; x < 3; ++x) d[x] = (b[x] - a[x]) / 5, t += (p[x] - a[x]) * d[x];
      for (int x = 0; x < 3; ++x) rad += std::pow(p[x] - a[x] - t * d[x], 2);
      rad = std::sqrt(rad);
      // The B-rep's circles are rational: exact; its tolerance 1e-4.
      return t > -1e-4 && t < 5 + 1e-4 && rad < r + 1e-4 &&
             (near(rad, r, 1e-4) || near(t, 0, 1e-4) || near(t, 5, 1e-4));
    });
  }
}

// ---------------------------------------------------------------------------------------
// Closed surfaces and solids, offset faces, projections.

TEST_F(primitive_ps, close_primitive_of_a_solid_or_a_tube) {
  {
    SCOPED_TRACE("B-rep solid, written from the caller's block");
    prim_block pb;
    const solidfix::solid_fixture cube = solidfix::add_cube(pb.b(), 2.0);
    ASSERT_GE(cube.solid, 0);
    gco::pclos* pc = create_pclos(0);
    pc->close_ref = cube.solid;
    pb.add_psol(11, pc);
    const int count = pb.b()->count;
    int body = 0;
    ASSERT_EQ(close_prim_to_ps(pb.slot(), pb.b(), &body), 0);
    EXPECT_EQ(pb.b()->count, count);
    EXPECT_NEAR(volume_mm3(body), 8.0, 1e-9);
  }
  {
    SCOPED_TRACE("tube with a collapsed span in its boundary rows");
    prim_block pb;
    // The circle of radius 2 in four spans, a fifth of zero length after the first.
    const double w = std::cos(kPi / 4), R = 2, H = 3;
    std::vector<std::vector<double>> c;
    for (int k = 0; k < 9; ++k) {
      const double a = k * kPi / 4, rad = k % 2 ? R / w : R;
      c.push_back({rad * std::cos(a), rad * std::sin(a), k % 2 ? w : 1.0});
      if (k == 2) c.insert(c.end(), 2, c.back());
    }
    std::vector<double> pts;
    for (double z : {0.0, H})
      for (const auto& p : c) pts.insert(pts.end(), {p[0], p[1], z, p[2]});
    const int s = pb.add(GCO_PSURFACE, make_surface(2, 1, 11, 2, pts, bezier_knots(5, 2),
                                                    bezier_knots(1, 1), 1));
    gco::pclos* pc = create_pclos(0);
    pc->close_ref = s;
    pb.add_psol(11, pc);
    testsupport::run_log_capture log;
    int body = 0;
    ASSERT_EQ(close_prim_to_ps(pb.slot(), pb.b(), &body), 0) << log.str();
    EXPECT_NE(log.str().find("Degenerate surface fixed for close solid\n"), std::string::npos)
        << log.str();
    // The spread points stay within 0.002 of the circle's point: the volume barely moves.
    EXPECT_NEAR(volume_mm3(body), kPi * R * R * H, 1e-3 * kPi * R * R * H);
  }
  {
    SCOPED_TRACE("tube whose collapsed span ends the rows: the repair fails, the build goes on");
    prim_block pb;
    const double w = std::cos(kPi / 4), R = 2, H = 3;
    std::vector<double> pts;
    for (double z : {0.0, H})
      for (int k = 0; k < 11; ++k) {
        const int kk = k > 8 ? 8 : k;
        const double a = kk * kPi / 4, rad = kk % 2 ? R / w : R;
        pts.insert(pts.end(), {rad * std::cos(a), rad * std::sin(a), z, kk % 2 ? w : 1.0});
      }
    const int id =
        pb.add(GCO_PSURFACE, make_surface(2, 1, 11, 2, pts, bezier_knots(5, 2), bezier_knots(1, 1), 1));
    gco::pclos* pc = create_pclos(0);
    pc->close_ref = id;
    pb.add_psol(11, pc);
    testsupport::run_log_capture log;
    int body = 0;
    close_prim_to_ps(pb.slot(), pb.b(), &body);
    EXPECT_NE(log.str().find("Error in processing degenerate surface for close solid\n"),
              std::string::npos)
        << log.str();
    // The build went on with the span as it was.
    EXPECT_GT(body, 0) << log.str();
  }
}

TEST_F(primitive_ps, offset_face_is_retried_at_the_relaxed_tolerance) {
  prim_block pb;
  const int face = add_square_face(pb.b(), 2);
  add_offset(&pb, face, 0.0, 1.5);
  psk_fault("CRTOBY", 1, 9003, 0, 0);
  testsupport::run_log_capture log;
  int body = 0;
  ASSERT_EQ(offset_prim_to_ps(pb.slot(), pb.b(), &body), 0) << log.str();
  EXPECT_NE(log.str().find("Offset face solid creation - retry with relaxed tolerance\n"),
            std::string::npos)
      << log.str();
  EXPECT_EQ(calls_of("CRTOBY"), 2);
  EXPECT_NEAR(volume_mm3(body), 4 * 1.5, 1e-9);
  const double lo[3] = {-1, -1, -1}, hi[3] = {3, 3, 3};
  expect_faces_on(body, lo, hi, [](const double* p) {
    const bool inside = p[0] > -1e-5 && p[0] < 2 + 1e-5 && p[1] > -1e-5 && p[1] < 2 + 1e-5 &&
                        p[2] > -1e-5 && p[2] < 1.5 + 1e-5;
    return inside && (near(p[0], 0) || near(p[0], 2) || near(p[1], 0) || near(p[1], 2) ||
                      near(p[2], 0) || near(p[2], 1.5));
  });
  // A psurface base (a twisted bilinear patch, no sweep) gets no retry.
  prim_block pb2;
  std::vector<double> twisted = {0, 0, 0, 1, 2, 0, 0, 1, 0, 3, 0, 1, 2, 3, 1, 1};
  add_offset(&pb2, pb2.add(GCO_PSURFACE, make_surface(1, 1, 2, 2, twisted, {0, 1}, {0, 1}, 0)), 0, 1);
  psk_fault("CRTOBY", 1, 9003, 0, 1);
  testsupport::run_log_capture log2;
  EXPECT_NE(offset_prim_to_ps(pb2.slot(), pb2.b(), &body), 0);
  EXPECT_EQ(log2.str().find("retry with relaxed tolerance"), std::string::npos);
  EXPECT_EQ(log2.str().find("swept solid"), std::string::npos);
}

TEST_F(primitive_ps, projection_is_area_times_height) {
  prim_block pb;
  const int face = add_square_face(pb.b(), 2);
  gco::pproj* pp = create_pproj(0);
  pp->proj_ref = face;
  const double V[3] = {0.3, 0, -1}, frame[9] = {0, 0, -2, 1, 0, 0, 0, 1, 0};
  for (int j = 0; j < 3; ++j) pp->direction[j] = V[j];
  for (int j = 0; j < 9; ++j) pp->frame[j] = frame[j];
  pb.add_psol(13, pp);
  int body = 0;
  ASSERT_EQ(project_prim_to_ps(pb.slot(), pb.b(), &body), 0);
  EXPECT_NEAR(volume_mm3(body), 8.0, 1e-9);
  const double lo[3] = {-1, -1, -3}, hi[3] = {3.6, 3, 1};
  expect_faces_on(body, lo, hi, [](const double* p) {
    // The prism: z in [-2, 0], x + 0.3 z in [0, 2], y in [0, 2].
    const double x0 = p[0] + 0.3 * p[2];
    const bool inside = x0 > -1e-5 && x0 < 2 + 1e-5 && p[1] > -1e-5 && p[1] < 2 + 1e-5 &&
                        p[2] > -2 - 1e-5 && p[2] < 1e-5;
    return inside && (near(x0, 0) || near(x0, 2) || near(p[1], 0) || near(p[1], 2) ||
                      near(p[2], 0) || near(p[2], -2));
  });
}

}  // namespace
