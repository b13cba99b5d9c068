// Close-surface primitives to B-rep: rational circular tubes closed in u or in v, run either
// way round, with a tilted cap; Bezier patches with four arched sides, two straight sides,
// a collapsed side, a bulge below the base and a rational arch. Every solid is checked whole
// (slot table, topology check, Euler, uv curves on their edges, vertex checks of every edge
// use, Open CASCADE validity and a closed-form volume), then the split parameter and the
// refusals, each of which leaves the surface as it came.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/prep/close_patch_prim.h"
#include "brep/prep/close_surface_prim.h"
#include "brep/prep/vertex_use_check.h"
#include "brep/shapes/primitives_scratch.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/psurface.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/surfaces/psurface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "support/log_capture.h"
#include "support/sweep_solid_check.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A psurface of kind 'n' from a net P[r][c] = (x, y, z, w), made and freed with the test.
struct surface_fixture {
  gco::psurface* s = nullptr;
  surface_fixture(int pu, int pv, int nc, int nr, const std::vector<double>& net,
                  const std::vector<double>& uk, const std::vector<double>& vk,
                  const double origin[3], int rational) {
    s = create_psurface(802, pu, pv, nc, nr, net.data(), 0.0, uk.data(), vk.data(), origin, 0, 0,
                        rational, 0, 0, 0, 0);
  }
  ~surface_fixture() {
    if (s) free_psurface(&s);
  }
  surface_fixture(const surface_fixture&) = delete;
  surface_fixture& operator=(const surface_fixture&) = delete;
  std::vector<double> net() const {
    std::vector<double> out;
    for (int r = 0; r < s->nrows; ++r) out.insert(out.end(), s->rows[r], s->rows[r] + 4 * s->ncols);
    return out;
  }
  double* at(int r, int c) { return s->rows[r] + 4 * c; }
};

const double kOrigin[3] = {10, -5, 3};
// The primitive's own id, given to the solid's slot: every link inside the block is a slot
// index all the same.
constexpr int kSolidId = 70;

// The circle of radius r as rational quadratic arcs (2 spans + 1 points, first = last),
// counter-clockwise seen from +z unless cw, at `ends` rows (columns) from z = 0 to the far
// end z = h + tilt x (equally spaced, so the open direction stays straight).
struct tube_shape {
  int closure = 1;
  bool cw = false;
  double r = 2, h = 3, tilt = 0;
  int spans = 4, ends = 2;
  int points() const { return 2 * spans + 1; }
};
std::vector<double> tube_net(const tube_shape& t) {
  const int n = t.points();
  const double half = kPi / t.spans, w = std::cos(half);
  std::vector<double> net(4 * n * t.ends);
  for (int e = 0; e < t.ends; ++e)
    for (int k = 0; k < n; ++k) {
      const double a = (t.cw ? -1 : 1) * k * half, rad = k % 2 ? t.r / w : t.r;
      const double x = rad * std::cos(a), y = rad * std::sin(a);
      const double z = e * (t.h + t.tilt * x) / (t.ends - 1);
      // Closed in u: rows are the ends; closed in v: columns are.
      const int r = t.closure == 1 ? e : k, c = t.closure == 1 ? k : e;
      const int nc = t.closure == 1 ? n : t.ends;
      double* P = &net[4 * (r * nc + c)];
      P[0] = x, P[1] = y, P[2] = z, P[3] = k % 2 ? w : 1.0;
    }
  return net;
}
// Closed direction on 1 .. spans + 1, open direction on 2..5: neither starts at 0.
std::vector<double> circle_knots(int spans) {
  std::vector<double> k;
  for (int i = 1; i <= spans + 1; ++i) k.insert(k.end(), {double(i), double(i)});
  return k;
}
std::vector<double> line_knots(int ends) {
  return ends == 2 ? std::vector<double>{2, 5} : std::vector<double>{2, 2, 5, 5};
}
const std::vector<double> kCircleKnots = circle_knots(4), kLineKnots = line_knots(2);

struct tube_fixture : surface_fixture {
  explicit tube_fixture(const tube_shape& t)
      : surface_fixture(t.closure == 1 ? 2 : t.ends - 1, t.closure == 1 ? t.ends - 1 : 2,
                        t.closure == 1 ? t.points() : t.ends, t.closure == 1 ? t.ends : t.points(),
                        tube_net(t), t.closure == 1 ? circle_knots(t.spans) : line_knots(t.ends),
                        t.closure == 1 ? line_knots(t.ends) : circle_knots(t.spans), kOrigin, 1) {}
};

class CloseSurfacePrim : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    header = create_entity_header(600, GCO_PSOL, 7, 'm', 'y', 'n', 'n');
  }
  void TearDown() override {
    scratch::release(&out);
    free_entity_header(&header);
  }
  entity_header* header = nullptr;
  gco_block out;
};

// Every edge use's two vertices against the edge curve, the uv curve and the surface.
int vertex_use_faults(gco_block* b) {
  const auto* bs = static_cast<const gco::bsolid*>(b->slots[0].record);
  int faults = 0;
  for (int i = 0; i < bs->nfaces[0]; ++i) {
    const int fid = bs->faceid[i];
    const auto* f = static_cast<const gco::face*>(b->slots[fid].record);
    for (int u = 0; u < face_edge_use_count(f); ++u) {
      const int e = f->edgeptr[u];
      if (e <= 0) continue;
      const auto* ed = static_cast<const gco::edge*>(b->slots[e].record);
      for (const int v : ed->vertid) {
        double d = 0;
        if (check_vertex_on_edge_use(b, v, e, fid, 0, std::sqrt(1e-7), u, &d) != 0) ++faults;
      }
    }
  }
  return faults;
}

void expect_sound_solid(gco_block* b, const std::vector<int>& types, double volume,
                        double size, double volume_tol = 1e-6) {
  ASSERT_EQ(b->count, static_cast<int>(types.size()));
  EXPECT_EQ(b->slots[0].id, kSolidId);
  std::vector<int> got;
  for (int i = 0; i < b->count; ++i) got.push_back(b->slots[i].header->type);
  EXPECT_EQ(got, types);
  testlog::captured_log log;
  const sweepcheck::solid_report rep = sweepcheck::check_solid(b, 0, size);
  EXPECT_EQ(rep.topology, 0);
  EXPECT_EQ(log.text().find("#TMSG"), std::string::npos) << log.text();
  EXPECT_EQ(rep.euler, 2);
  EXPECT_LT(rep.uv_gap, 1e-6);
  EXPECT_LT(rep.vertex_gap, 1e-9);
  EXPECT_EQ(rep.inward_faces, 0);
  EXPECT_EQ(vertex_use_faults(b), 0);
  ASSERT_TRUE(rep.converted) << rep.why;
  EXPECT_TRUE(rep.valid);
  EXPECT_NEAR(rep.volume, volume, volume_tol * volume);
}

std::vector<int> tube_types() {
  std::vector<int> t = {GCO_BSOLID, GCO_PSURFACE, GCO_FACE, GCO_PSURFACE, GCO_FACE,
                        GCO_PLANE,  GCO_FACE,     GCO_PLANE, GCO_FACE};
  t.insert(t.end(), 6, GCO_EDGE);
  t.insert(t.end(), 6, GCO_PCURVE);
  t.insert(t.end(), 4, GCO_VERTEX);
  return t;
}

TEST_F(CloseSurfacePrim, TubesClosedInEitherDirectionAreCylinders) {
  struct tube_case {
    const char* name;
    tube_shape t;
  };
  const std::vector<tube_case> cases = {
      {"closed in u", {1, false}},
      {"closed in v", {2, false}},
      {"closed in u, run clockwise", {1, true}},
      {"closed in v, run clockwise", {2, true}},
      {"closed in u, far cap tilted", {1, false, 2, 3, 0.4}},
      {"closed in v, far cap tilted", {2, true, 1.5, 2, -0.7}},
      // Three spans split after the first (two knots equally near the middle).
      {"closed in u, three spans, open direction of degree 2", {1, false, 2, 3, 0.3, 3, 3}},
      {"closed in v, three spans, open direction of degree 2", {2, true, 1, 4, 0, 3, 3}},
  };
  for (const tube_case& c : cases) {
    SCOPED_TRACE(c.name);
    tube_fixture f(c.t);
    scratch::release(&out);
    ASSERT_EQ(build_close_tube_brep(f.s, c.t.closure, header, kSolidId, &out), 0);
    // A tilted cap leaves the volume at pi r^2 h: the tilt's mean over the disc is 0.
    expect_sound_solid(&out, tube_types(), kPi * c.t.r * c.t.r * c.t.h, 2 * c.t.r);
    // The caps' planes hold their boundary circles, with unit axes.
    for (const int slot : {5, 7}) {
      const auto* pl = static_cast<const gco::plane*>(out.slots[slot].record);
      EXPECT_NEAR(std::hypot(pl->uvec[0], pl->uvec[1], pl->uvec[2]), 1.0, 1e-12);
      EXPECT_NEAR(std::hypot(pl->vvec[0], pl->vvec[1], pl->vvec[2]), 1.0, 1e-12);
      const double n = std::hypot(pl->a, pl->b, pl->c);
      const int e = slot == 5 ? 0 : 1;
      for (int k = 0; k < c.t.points(); ++k) {
        const int far = c.t.ends - 1;
        const double* P = c.t.closure == 1 ? f.at(e * far, k) : f.at(k, e * far);
        const double X[3] = {P[0] + kOrigin[0], P[1] + kOrigin[1], P[2] + kOrigin[2]};
        EXPECT_NEAR((pl->a * X[0] + pl->b * X[1] + pl->c * X[2] + pl->d) / n, 0.0, 1e-12);
      }
    }
  }
}

// The halves of a split evaluate as the surface does over their part of its closed range.
TEST_F(CloseSurfacePrim, SplitAtTheInnerKnotNearestTheMiddle) {
  struct split_case {
    const char* name;
    int degree;
    std::vector<double> knots;
    double split;
  };
  const std::vector<split_case> cases = {
      {"circle, middle knot", 2, kCircleKnots, 3.0},
      {"fewer than twice the degree points: the middle", 3, {0, 0, 0, 0.2, 1, 1, 1}, 0.5},
      {"two knots equally near: the first", 2, {0, 0, 0.4, 0.6, 1, 1}, 0.4},
      {"degree 1, two knots equally near", 1, {0, 0.3, 0.7, 1}, 0.3},
  };
  for (const split_case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.knots.size()) - c.degree + 1;
    for (const int closure : {1, 2}) {
      std::vector<double> net;
      for (int r = 0; r < (closure == 1 ? 2 : n); ++r)
        for (int k = 0; k < (closure == 1 ? n : 2); ++k) {
          const int i = closure == 1 ? k : r, e = closure == 1 ? r : k;
          const double a = 2 * kPi * i / (n - 1);
          net.insert(net.end(), {std::cos(a) + 0.1 * i, std::sin(a), 2.0 * e + 0.3 * i * i, 1.0});
        }
      surface_fixture f(closure == 1 ? c.degree : 1, closure == 1 ? 1 : c.degree,
                        closure == 1 ? n : 2, closure == 1 ? 2 : n, net,
                        closure == 1 ? c.knots : kLineKnots, closure == 1 ? kLineKnots : c.knots,
                        kOrigin, 0);
      gco::psurface *h1 = nullptr, *h2 = nullptr;
      ASSERT_EQ(split_close_surface(f.s, closure, &h1, &h2), 0);
      const double lo = c.knots.front(), hi = c.knots.back();
      for (int h = 0; h < 2; ++h) {
        gco::psurface* half = h == 0 ? h1 : h2;
        const double shift = h == 0 ? lo : c.split;
        const double len = h == 0 ? c.split - lo : hi - c.split;
        double box[4];
        psurface_param_box(half, box);
        EXPECT_NEAR(box[closure - 1], 0.0, 1e-12);
        EXPECT_NEAR(box[closure + 1], len, 1e-12);
        for (int i = 0; i <= 10; ++i)
          for (const double w : {2.0, 3.7, 5.0}) {
            const double t = len * i / 10;
            const double uvh[2] = {closure == 1 ? t : w, closure == 1 ? w : t};
            const double uvs[2] = {closure == 1 ? t + shift : w, closure == 1 ? w : t + shift};
            double Ph[3], Ps[3];
            ASSERT_EQ(eval_psurface_points(half, 1, uvh, Ph), 0);
            ASSERT_EQ(eval_psurface_points(f.s, 1, uvs, Ps), 0);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(Ph[k], Ps[k], 1e-12);
          }
      }
      free_psurface(&h1);
      free_psurface(&h2);
    }
  }
}

// A boundary point within 0.001 of the plane of the others is moved onto it, one farther
// off is refused; the moved point stays only when the solid is made.
TEST_F(CloseSurfacePrim, BoundaryPointsNearTheirPlaneAreMovedOntoIt) {
  tube_fixture f({1, false});
  f.at(0, 1)[2] += 0.0009;
  f.at(1, 3)[2] -= 0.0009;
  ASSERT_EQ(build_close_tube_brep(f.s, 1, header, kSolidId, &out), 0);
  EXPECT_NEAR(f.at(0, 1)[2], 0.0, 1e-12);
  EXPECT_NEAR(f.at(1, 3)[2], 3.0, 1e-12);
  expect_sound_solid(&out, tube_types(), kPi * 4 * 3, 4);
}

TEST_F(CloseSurfacePrim, TubeRefusalsLeaveTheSurfaceAsItCame) {
  struct refusal {
    const char* name;
    std::vector<const char*> messages;
  };
  const std::vector<refusal> cases = {
      {"start end collapsed to a point",
       {"Error - close surface primitive boundary is degenerate\n",
        "This construction is not supported\n"}},
      {"start end flattened onto a line",
       {"Error - close surface primitive boundary is linear\n",
        "This construction is not supported\n"}},
      // The start end alone would be moved; the far end's refusal must undo nothing.
      {"far end point 0.0011 off its plane",
       {"Error for close surface primitive - non planar boundary\n"}},
      // Degree 1 with zero-length spans at both ends: the split falls on the start.
      {"split parameter at the start of the range",
       {"Error - cannot divide surface for close primitive\n"}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    std::vector<double> net = tube_net({1, false});
    int degree = 2;
    std::vector<double> knots = kCircleKnots;
    int n = 9;
    if (i == 0)
      for (int k = 0; k < 9; ++k) net[4 * k] = net[4 * k + 1] = 0;
    if (i == 1)
      for (int k = 0; k < 9; ++k) net[4 * k + 1] = 0;
    if (i == 2) {
      net[4 * 1 + 2] += 0.0009;
      net[4 * (9 + 3) + 2] += 0.0011;
    }
    if (i == 3) {
      degree = 1, n = 5, knots = {0, 0, 0, 1, 1};
      const double sq[5][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}};
      net.clear();
      for (int e = 0; e < 2; ++e)
        for (int k = 0; k < 5; ++k) net.insert(net.end(), {sq[k][0], sq[k][1], 2.0 * e, 1.0});
      net[4 * 3 + 2] += 0.0009;
    }
    surface_fixture f(degree, 1, n, 2, net, knots, kLineKnots, kOrigin, 1);
    const std::vector<double> before = f.net();
    testlog::captured_log log;
    EXPECT_EQ(build_close_tube_brep(f.s, 1, header, 0, &out), -1);
    EXPECT_EQ(out.slots, nullptr);
    EXPECT_EQ(f.net(), before);
    std::string expected;
    for (const char* m : cases[i].messages) expected += m;
    EXPECT_NE(log.text().find(expected), std::string::npos) << log.text();
    if (i == 3) {
      // Going on with the copies would put both halves' faces over the whole tube.
      gco::psurface *h1 = nullptr, *h2 = nullptr;
      EXPECT_EQ(split_close_surface(f.s, 1, &h1, &h2), -1);
      ASSERT_NE(h1, nullptr);
      double box[4];
      psurface_param_box(h1, box);
      EXPECT_EQ(box[0], 0.0);
      EXPECT_EQ(box[2], 1.0);
      free_psurface(&h1);
      if (h2) free_psurface(&h2);
    }
  }
}

// --- open patches -------------------------------------------------------------------------

// Bicubic Bezier over the rectangle [0, a] x [0, b] with heights z[r][c], u knots on 2..5 so
// that the parameter box does not start at 0; xy(r, c) may be replaced.
constexpr double kA = 4, kB = 3;
using heights = std::vector<std::vector<double>>;
struct patch_fixture : surface_fixture {
  static std::vector<double> grid(const heights& z, bool triangle) {
    std::vector<double> out;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        const double u = c / 3.0, v = r / 3.0;
        // The triangle's rows shrink onto the apex (a/2, b): x = (1 - v) u a + v a / 2.
        const double x = triangle ? (1 - v) * u * kA + v * kA / 2 : u * kA, y = v * kB;
        out.insert(out.end(), {x, y, z[r][c], 1.0});
      }
    return out;
  }
  patch_fixture(const heights& z, bool triangle = false, bool bezier = false)
      : surface_fixture(3, 3, 4, 4, grid(z, triangle), {2, 2, 2, 5, 5, 5}, {0, 0, 0, 1, 1, 1},
                        kOrigin, 0) {
    if (bezier) {  // the same net as kind 'z', on its implicit knots
      free_psurface(&s);
      s = create_psurface(801, 3, 3, 4, 4, grid(z, triangle).data(), 0.0);
      for (int i = 0; i < 3; ++i) s->origin[i] = kOrigin[i];
    }
  }
};

// Volume over the grid: a b times the mean height (the Bezier's Bernstein integrals are
// equal); over the triangle: a b sum z_rc / 4 * int B_r(v) (1 - v) dv, the Jacobian being
// a b (1 - v).
double grid_volume(const heights& z) {
  double s = 0;
  for (const auto& row : z)
    for (double h : row) s += h;
  return kA * kB * s / 16;
}
double triangle_volume(const heights& z) {
  const double w[4] = {0.2, 0.15, 0.1, 0.05};
  double s = 0;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) s += z[r][c] * w[r] / 4;
  return kA * kB * s;
}

std::vector<int> patch_types(int C, int J) {
  const int F = C - J + 3, E = C - 2 * J + 5;
  std::vector<int> t = {GCO_BSOLID, GCO_PSURFACE, GCO_FACE};
  for (int i = 1; i < F; ++i) t.insert(t.end(), {GCO_PLANE, GCO_FACE});
  t.insert(t.end(), 4 - J, GCO_EDGE);
  t.insert(t.end(), C + 1 - J, GCO_EDGE);
  t.insert(t.end(), 4 - J, GCO_PCURVE);
  t.insert(t.end(), C + 1 - J, GCO_STRING);
  t.insert(t.end(), 4 - J, GCO_VERTEX);
  EXPECT_EQ(static_cast<int>(t.size()), 1 + 2 * F + 2 * E + 4 - J);
  return t;
}

const heights kDome = {{0, 1, 1, 0}, {1, 2, 2, 1}, {1, 2, 2, 1}, {0, 1, 1, 0}};
const heights kVault = {{0, 0, 0, 0}, {1, 2, 2, 1}, {1, 2, 2, 1}, {0, 0, 0, 0}};
const heights kBowl = {{0, -1, -1, 0}, {-1, -2, -2, -1}, {-1, -2, -2, -1}, {0, -1, -1, 0}};
const heights kTent = {{0, 1, 1, 0}, {1, 2, 2, 1}, {1, 1.5, 1.5, 1}, {0, 0, 0, 0}};
// z = k u v, straight on every side; its base triangles are the planes z = k y / b and
// z = k x / a, and the volume between is k a b / 12.
heights twisted(double k) {
  heights z(4, std::vector<double>(4));
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) z[r][c] = k * r * c / 9.0;
  return z;
}

TEST_F(CloseSurfacePrim, PatchesOverAFlatBase) {
  struct patch_case {
    const char* name;
    heights z;
    bool triangle;
    int C, J, surface_dirn, slots;
    bool bezier = false;
  };
  const std::vector<patch_case> cases = {
      {"four arched sides", kDome, false, 4, 0, 1, 37},
      {"two straight sides", kVault, false, 2, 0, 1, 29},
      {"bulging below the base", kBowl, false, 4, 0, -1, 37},
      {"triangle: side 2 of zero length", kTent, true, 3, 1, 1, 26},
      {"straight sides, base above the surface", twisted(1.5), false, 0, 0, -1, 21},
      {"straight sides, base below the surface", twisted(-1.5), false, 0, 0, 1, 21},
      {"four arched sides, Bezier kind", kDome, false, 4, 0, 1, 37, true},
      {"triangle, Bezier kind", kTent, true, 3, 1, 1, 26, true},
  };
  for (const patch_case& c : cases) {
    SCOPED_TRACE(c.name);
    patch_fixture f(c.z, c.triangle, c.bezier);
    scratch::release(&out);
    ASSERT_EQ(build_close_patch_brep(f.s, header, kSolidId, &out), 0);
    EXPECT_EQ(out.count, c.slots);
    double v = c.triangle ? triangle_volume(c.z) : std::fabs(grid_volume(c.z));
    if (c.C == 0) v = std::fabs(c.z[3][3]) * kA * kB / 12;
    expect_sound_solid(&out, patch_types(c.C, c.J), v, kA);
    EXPECT_EQ(static_cast<const gco::face*>(out.slots[2].record)->dirn, c.surface_dirn);
    if (c.J == 1) {  // the surface face keeps a use without an edge along the apex
      const auto* sf = static_cast<const gco::face*>(out.slots[2].record);
      EXPECT_EQ(std::vector<int>(sf->edgeptr, sf->edgeptr + 4), (std::vector<int>{11, 12, 0, 13}));
    }
  }
}

// A rational quadratic arc of 120 degrees, radius R, swept along y by Ly: a circular segment
// prism. Its side faces are the arcs themselves only when they keep the surface's weights.
TEST_F(CloseSurfacePrim, RationalArchKeepsItsCircularSides) {
  const double R = 2, Ly = 5, s60 = std::sin(kPi / 3);
  std::vector<double> net;
  for (int r = 0; r < 2; ++r)
    net.insert(net.end(), {-R * s60, r * Ly, 0, 1, 0, r * Ly, 1.5 * R, 0.5,
                           R * s60, r * Ly, 0, 1});
  surface_fixture f(2, 1, 3, 2, net, {0, 0, 1, 1}, {0, 1}, kOrigin, 1);
  ASSERT_EQ(build_close_patch_brep(f.s, header, kSolidId, &out), 0);
  const double segment = R * R / 2 * (2 * kPi / 3 - std::sin(2 * kPi / 3));
  // Open CASCADE integrates over the rational boundaries to about 1e-6 here.
  expect_sound_solid(&out, patch_types(2, 0), segment * Ly, R, 1e-5);
  // Sample the side face's arc against the circle about (0, 0, -R/2) in plane y = 0.
  const auto* side = static_cast<const gco::face*>(out.slots[8].record);
  const auto* pl = static_cast<const gco::plane*>(out.slots[7].record);
  for (int i = 0; i <= 20; ++i) {
    double t = i / 20.0, uvw[3];
    ASSERT_EQ(eval_pcurve_points(side->edgecurve[0], 1, &t, 1, uvw), 0);
    double X[3];
    for (int k = 0; k < 3; ++k) X[k] = pl->org[k] + uvw[0] * pl->uvec[k] + uvw[1] * pl->vvec[k];
    EXPECT_NEAR(std::hypot(X[0] - kOrigin[0], X[2] - kOrigin[2] + R / 2), R, 1e-12);
  }
}

TEST_F(CloseSurfacePrim, PatchRefusalsLeaveTheSurfaceAsItCame) {
  struct refusal {
    const char* name;
    heights z;
    std::vector<const char*> messages;
  };
  const heights flat_spindle = {{0, 0, 0, 0}, {1, 2, 2, 1}, {1, 2, 2, 1}, {0, 0, 0, 0}};
  const std::vector<refusal> cases = {
      // Side 0 alone would be moved (0.0009 off); side 1, classified last, is refused.
      {"curved side 0.0011 off its plane", kDome,
       {"Error for close surface primitive - non planar boundary\n"}},
      {"two zero-length sides", flat_spindle,
       {"Close primitive surface has 2 zero length edges\n", "This construction is not supported\n"}},
      {"base corners on a line", kVault,
       {"Error in generation of close base plane\n",
        "Degenerate edge or included angle of base is < .05 degrees\n"}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    patch_fixture f(cases[i].z);
    if (i == 0) {
      f.at(0, 2)[1] += 0.0009;
      f.at(2, 3)[0] += 0.0011;
    }
    if (i == 1)  // rows 0 and 3 collapse onto their first points
      for (const int r : {0, 3})
        for (int c = 1; c < 4; ++c)
          for (int k = 0; k < 3; ++k) f.at(r, c)[k] = f.at(r, 0)[k];
    if (i == 2)  // c11 on the line through c00 and c10
      for (int r = 0; r < 4; ++r) f.at(r, 3)[1] = 0, f.at(r, 3)[0] = kA * (1 + r / 3.0);
    const std::vector<double> before = f.net();
    testlog::captured_log log;
    EXPECT_EQ(build_close_patch_brep(f.s, header, 0, &out), -1);
    EXPECT_EQ(out.slots, nullptr);
    EXPECT_EQ(f.net(), before);
    std::string expected;
    for (const char* m : cases[i].messages) expected += m;
    EXPECT_NE(log.text().find(expected), std::string::npos) << log.text();
  }
}

// Side classification: points snapped onto the point, line or plane found, weights kept.
TEST_F(CloseSurfacePrim, SidesAreSnappedOntoTheirPointLineOrPlane) {
  patch_fixture f(kVault);
  f.at(0, 1)[2] = 0.0007;  // side 0 straight within 0.001
  f.at(1, 0)[2] = 1.5;     // side 3's farthest point, in the plane x = 0
  f.at(2, 0)[0] = 0.0008;  // within 0.001 of that plane
  int kinds[4];
  double frames[36];
  ASSERT_EQ(classify_close_patch_sides(f.s, kinds, frames), 0);
  EXPECT_EQ(std::vector<int>(kinds, kinds + 4), (std::vector<int>{1, 0, 1, 0}));
  EXPECT_EQ(f.at(0, 1)[2], 0.0);
  EXPECT_NEAR(f.at(2, 0)[0], 0.0, 1e-12);
  EXPECT_NEAR(f.at(1, 0)[2], 1.5, 1e-12);
  // Side 3's frame: from its first point towards its last, Y towards the bulge (+z).
  EXPECT_NEAR(frames[27], kOrigin[0], 1e-12);
  EXPECT_NEAR(frames[31], 1.0, 1e-12);
  EXPECT_NEAR(frames[35], 1.0, 1e-12);

  // A side whose ends meet is of zero length wherever its inner points lie; all of them go
  // to its first point and keep their weights.
  patch_fixture t(kTent, true);
  t.at(3, 1)[0] += 0.3;
  t.at(3, 1)[2] = 0.5;
  t.at(3, 2)[3] = 0.5;
  ASSERT_EQ(classify_close_patch_sides(t.s, kinds, frames), 0);
  EXPECT_EQ(std::vector<int>(kinds, kinds + 4), (std::vector<int>{0, 0, 2, 0}));
  for (int c = 1; c < 4; ++c)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(t.at(3, c)[k], t.at(3, 0)[k]);
  EXPECT_EQ(t.at(3, 2)[3], 0.5);
}

}  // namespace
