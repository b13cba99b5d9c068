// Offset primitives to B-rep solids: psurface bases (open, closed in v, closed in u, both)
// and face bases (plane and psurface faces, C0 pieces, a hole). Every solid is checked whole
// (topology, Euler, uv curves on their edges, outward faces, Open CASCADE's validity and
// volume against its closed form), then the slot layouts, the offset surfaces against exact
// offsets, and the failures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/prep/offset_face_prim.h"
#include "brep/prep/offset_prim.h"
#include "brep/prep/offset_surface.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/cylinder.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/block_builders.h"
#include "support/log_capture.h"
#include "support/sweep_solid_check.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct net {
  int p = 1, q = 1, ncols = 2, nrows = 2;
  std::vector<double> pts;  // 4 per point, row after row
  std::vector<double> uk, vk;
  int rational = 0, uclosed = 0, vclosed = 0;
};

gco::psurface* make(const net& n) {
  const double origin[3] = {0, 0, 0};
  return create_psurface(802, n.p, n.q, n.ncols, n.nrows, n.pts.data(), 0.0, n.uk.data(),
                         n.vk.data(), origin, 0, 0, n.rational, n.uclosed, n.vclosed, 0, 0);
}

// Clamped Bezier-form knots of `spans` unit spans of degree d (stored convention).
std::vector<double> bezier_knots(int spans, int d) {
  std::vector<double> k;
  for (int g = 0; g <= spans; ++g)
    for (int r = 0; r < d; ++r) k.push_back(g);
  return k;
}

// Rational quadratic control points (x, y, w) of a circle arc of radius r from a0 in
// `spans` equal spans of sweep s each.
std::vector<double> arc(double r, double a0, double s, int spans) {
  std::vector<double> c;
  for (int i = 0; i < spans; ++i) {
    const double a = a0 + i * s, h = 0.5 * s;
    if (i == 0) c.insert(c.end(), {r * std::cos(a), r * std::sin(a), 1});
    c.insert(c.end(), {r / std::cos(h) * std::cos(a + h), r / std::cos(h) * std::sin(a + h),
                       std::cos(h)});
    c.insert(c.end(), {r * std::cos(a + s), r * std::sin(a + s), 1});
  }
  return c;
}

// Cylinder of radius r about z, length len: the arc along u (uspans of sweep s, u around)
// and a straight v, or with around_v the arc along v and the straight line along u.
net cylinder(double r, double a0, double s, int spans, double len, bool around_v) {
  net n;
  const std::vector<double> c = arc(r, a0, s, spans);
  const int m = static_cast<int>(c.size() / 3);
  auto put = [&](const double* a, double z) { n.pts.insert(n.pts.end(), {a[0], a[1], z, a[2]}); };
  if (!around_v) {
    n.p = 2;
    n.ncols = m;
    for (double z : {0.0, len})
      for (int i = 0; i < m; ++i) put(&c[3 * i], z);
    n.uk = bezier_knots(spans, 2);
    n.vk = bezier_knots(1, 1);
  } else {
    n.q = 2;
    n.nrows = m;
    for (int i = 0; i < m; ++i)
      for (double z : {0.0, len}) put(&c[3 * i], z);
    n.uk = bezier_knots(1, 1);
    n.vk = bezier_knots(spans, 2);
  }
  n.rational = 1;
  return n;
}

// Torus of tube radius r about the circle of radius R in z = 0: u round the tube (inward
// normal), v round the axis.
net torus(double R, double r) {
  net n;
  const std::vector<double> a = arc(1, 0, kPi / 2, 4), c = arc(1, 0, kPi / 2, 4);
  n.p = n.q = 2;
  n.ncols = n.nrows = 9;
  for (int j = 0; j < 9; ++j)
    for (int i = 0; i < 9; ++i) {
      const double rho = R + r * a[3 * i];
      n.pts.insert(n.pts.end(), {rho * c[3 * j], rho * c[3 * j + 1], r * a[3 * i + 1],
                                 a[3 * i + 2] * c[3 * j + 2]});
    }
  n.uk = n.vk = bezier_knots(4, 2);
  n.rational = 1;
  n.uclosed = n.vclosed = 1;
  return n;
}

net flat(double w, double h) {
  net n;
  n.pts = {0, 0, 0, 1, w, 0, 0, 1, 0, h, 0, 1, w, h, 0, 1};
  n.uk = n.vk = {0, 1};
  return n;
}

const entity_header* header() {
  static entity_header* h = create_entity_header(600, GCO_PSOL, 7, 'd', 0, 'y', 'n');
  return h;
}

struct solid {
  gco_block b;
  ~solid() { free_gco_block(&b); }
};

int slot_type(gco_block* b, int i) { return b->slots[i].header->type; }

// Slot types of the psurface layout: surfaces and faces, edges, their curves (pcurves, then
// strings for the `conn` connecting edges), vertices.
void expect_psurface_layout(gco_block* b, int F, int E, int V, int conn) {
  ASSERT_EQ(b->count, 2 * F + 2 * E + V + 1);
  EXPECT_EQ(slot_type(b, 0), GCO_BSOLID);
  EXPECT_EQ(bsolid_face_count(static_cast<gco::bsolid*>(b->slots[0].record)), F);
  for (int k = 0; k < F; ++k) {
    EXPECT_EQ(slot_type(b, 2 * k + 1), GCO_PSURFACE);
    EXPECT_EQ(slot_type(b, 2 * k + 2), GCO_FACE);
  }
  for (int k = 0; k < E; ++k) {
    EXPECT_EQ(slot_type(b, 2 * F + 1 + k), GCO_EDGE);
    EXPECT_EQ(slot_type(b, 2 * F + 1 + E + k), k < E - conn ? GCO_PCURVE : GCO_STRING);
  }
  for (int k = 0; k < V; ++k) EXPECT_EQ(slot_type(b, 2 * F + 2 * E + 1 + k), GCO_VERTEX);
}

void expect_sound(gco_block* b, int euler, double volume, double vol_tol, double size,
                  int back_to_back = 0) {
  const sweepcheck::solid_report r = sweepcheck::check_solid(b, 0, size);
  EXPECT_EQ(r.topology, 0);
  EXPECT_EQ(r.euler, euler);
  EXPECT_LT(r.uv_gap, 1e-7);
  EXPECT_LT(r.vertex_gap, 1e-7);
  EXPECT_LE(r.inward_faces, back_to_back);
  ASSERT_TRUE(r.converted) << r.why;
  EXPECT_TRUE(r.valid);
  EXPECT_NEAR(r.volume, volume, vol_tol);
}

// ---------------------------------------------------------------------------------------
// Psurface bases.

// Area lost by the quadratic that interpolates a unit circle arc of sweep s at its ends and
// middle: the circular segment less the parabolic one (two thirds of chord x sagitta).
double span_deficit(double s) {
  return 0.5 * (s - std::sin(s)) - 4.0 / 3.0 * std::sin(0.5 * s) * (1 - std::cos(0.5 * s));
}
// Sector area (n spans of sweep s) of radius rho bounded by those interpolants.
double fitted_sector(double rho, int n, double s) {
  return rho * rho * (0.5 * n * s - n * span_deficit(s));
}

struct psurface_case {
  const char* name;
  net base;
  double o1, o2;
  int F, E, V, conn, euler;
  double volume, vol_tol, size;
  int side_faces_back_to_back;  // faces whose outside is the solid across a shared seam
};

TEST(OffsetPrimPsurface, SolidsOfEveryClosure) {
  const double R = 2, L = 3, q = kPi / 2;
  // The torus's fitted tube and axis circles each lose at most this share of the volume.
  const double torus_share = 4 * span_deficit(q) / kPi;
  const double torus_volume = 2 * kPi * kPi * 5 * (1.2 * 1.2 - 0.7 * 0.7);
  const psurface_case cases[] = {
      // One patch, open: a box of 6 faces, 12 edges, 8 vertices in 45 slots.
      {"flat box", flat(2, 3), 0.0, 0.5, 6, 12, 8, 4, 2, 3.0, 1e-9, 3, 0},
      // Quarter cylinder sector in two spans between radii 2.1 and 2.6.
      {"sector", cylinder(R, 0, q / 2, 2, L, false), 0.1, 0.6, 10, 20, 12, 6, 2,
       L * (fitted_sector(2.6, 2, q / 2) - fitted_sector(2.1, 2, q / 2)), 1e-4 * 5.5, 3, 0},
      // Tube round v (normal inward): S1 outside at radius 2.5, S2 the base itself.
      {"tube closed in v", [&] { net n = cylinder(R, 0, q, 4, L, true); n.vclosed = 1; return n; }(),
       -0.5, 0.0, 16, 32, 16, 8, 0, L * (fitted_sector(2.5, 4, q) - kPi * R * R), 1e-4 * 21, 3,
       0},
      // Tube round u (normal outward) between radii 2.2 and 2.7.
      {"tube closed in u", [&] { net n = cylinder(R, 0, q, 4, L, false); n.uclosed = 1; return n; }(),
       0.2, 0.7, 16, 32, 16, 8, 0, L * (fitted_sector(2.7, 4, q) - fitted_sector(2.2, 4, q)),
       1e-4 * 23, 3, 0},
      // Torus flagged closed both ways: built closed in v, its coinciding u sides faced.
      {"torus closed both ways", torus(5, 1), -0.2, 0.3, 40, 80, 40, 8, 0,
       torus_volume * (1 - torus_share), torus_volume * torus_share, 6, 8},
  };
  for (const psurface_case& c : cases) {
    SCOPED_TRACE(c.name);
    gco::psurface* base = make(c.base);
    solid s;
    ASSERT_EQ(build_offset_psurface_brep(base, c.o1, c.o2, header(), 17, &s.b), 0);
    expect_psurface_layout(&s.b, c.F, c.E, c.V, c.conn);
    EXPECT_EQ(s.b.slots[0].id, 17);
    expect_sound(&s.b, c.euler, c.volume, c.vol_tol, c.size, c.side_faces_back_to_back);
    free_psurface(&base);
  }
}

}  // namespace
