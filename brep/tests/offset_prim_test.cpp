// Offset primitives to B-rep solids: psurface bases (open, closed in v, closed in u, both)
// and face bases (plane and psurface faces, C0 pieces, a hole). Every solid is checked whole
// (topology, Euler, uv curves on their edges, outward faces, Open CASCADE's validity and
// volume against its closed form), then the slot layouts, the offset surfaces against exact
// offsets, and the failures.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "brep/layer_services.h"
#include "brep/prep/offset_face_prim.h"
#include "brep/prep/offset_prim.h"
#include "brep/prep/offset_surface.h"
#include "brep/prep/primitive_brep.h"
#include "brep/prep/vertex_use_check.h"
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
#include "geometry/surfaces/psurface_eval.h"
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

// One degree-4 span closed in v: a smooth convex loop in z = 0 (first and last control
// points equal, tangent (1, 0) at both), straight along u up to z = len. Normal inward.
const double kLoop[5][2] = {{0, 0}, {1, 0}, {0, 3}, {-1, 0}, {0, 0}};
net one_span_loop(double len) {
  net n;
  n.q = 4;
  n.nrows = 5;
  for (const auto& c : kLoop)
    for (double z : {0.0, len}) n.pts.insert(n.pts.end(), {c[0], c[1], z, 1});
  n.uk = bezier_knots(1, 1);
  n.vk = bezier_knots(1, 4);
  n.vclosed = 1;
  return n;
}
// Perimeter of that loop, from a dense polygon of the curve.
double loop_perimeter() {
  double len = 0, prev[2] = {0, 0};
  for (int i = 1; i <= 20000; ++i) {
    const double t = i / 20000.0;
    double b[5], x = 0, y = 0;
    for (int k = 0; k < 5; ++k) {
      const double binom[5] = {1, 4, 6, 4, 1};
      b[k] = binom[k] * std::pow(t, k) * std::pow(1 - t, 4 - k);
      x += b[k] * kLoop[k][0];
      y += b[k] * kLoop[k][1];
    }
    len += std::hypot(x - prev[0], y - prev[1]);
    prev[0] = x;
    prev[1] = y;
  }
  return len;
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
                  int back_to_back = 0, double uv_tol = 1e-7) {
  testlog::captured_log log;
  const sweepcheck::solid_report r = sweepcheck::check_solid(b, 0, size);
  EXPECT_EQ(r.topology, 0);
  EXPECT_EQ(log.text().find("TMSG"), std::string::npos) << log.text();  // the check is silent
  EXPECT_EQ(r.euler, euler);
  EXPECT_LT(r.uv_gap, uv_tol);
  EXPECT_LT(r.vertex_gap, uv_tol);
  EXPECT_LE(r.inward_faces, back_to_back);
  ASSERT_TRUE(r.converted) << r.why;
  EXPECT_TRUE(r.valid);
  EXPECT_NEAR(r.volume, volume, vol_tol);
  // Both vertices of every edge use where the edge's curve and the use's uv curve end.
  const auto* bs = static_cast<const gco::bsolid*>(b->slots[0].record);
  int worst = 0;
  for (int fi = 0; fi < bsolid_face_count(bs); ++fi) {
    const int fid = bs->faceid[fi];
    const auto* f = static_cast<const gco::face*>(b->slots[fid].record);
    for (int u = 0; u < face_edge_use_count(f); ++u) {
      const int e = f->edgeptr[u];
      if (e <= 0) continue;
      const auto* ed = static_cast<const gco::edge*>(b->slots[e].record);
      for (int end = 0; end < 2; ++end) {
        double dist = 0;
        const int code = check_vertex_on_edge_use(b, ed->vertid[end], e, fid, 0,
                                                  std::sqrt(1e-7), u, &dist);
        if (code != 0) worst = code;
      }
    }
  }
  EXPECT_EQ(worst, 0);
  // Every vertex lists exactly the edges that end at it.
  std::map<int, std::set<int>> ends;
  for (int i = 1; i < b->count; ++i)
    if (slot_type(b, i) == GCO_EDGE) {
      const auto* ed = static_cast<const gco::edge*>(b->slots[i].record);
      ends[ed->vertid[0]].insert(i);
      ends[ed->vertid[1]].insert(i);
    }
  for (int i = 1; i < b->count; ++i)
    if (slot_type(b, i) == GCO_VERTEX) {
      const auto* v = static_cast<const gco::vertex*>(b->slots[i].record);
      EXPECT_EQ(std::set<int>(v->edgelist, v->edgelist + v->ncurves), ends[i]) << "vertex " << i;
    }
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
      // Tube round v (normal inward): S1 outside at radius 2.5, S2 the base itself, whose
      // span edges keep its weights (else they leave its circles by 0.12).
      {"tube closed in v", [&] { net n = cylinder(R, 0, q, 4, L, true); n.vclosed = 1; return n; }(),
       -0.5, 0.0, 16, 32, 16, 8, 0, L * (fitted_sector(2.5, 4, q) - kPi * R * R), 1e-4 * 21, 3,
       0},
      // Tube round u (normal outward) between radii 2.2 and 2.7.
      {"tube closed in u", [&] { net n = cylinder(R, 0, q, 4, L, false); n.uclosed = 1; return n; }(),
       0.2, 0.7, 16, 32, 16, 8, 0, L * (fitted_sector(2.7, 4, q) - fitted_sector(2.2, 4, q)),
       1e-4 * 23, 3, 0},
      // One span closed in v: its v-edges start and end at one vertex, its u-edges have one
      // patch on both sides. Shell of a convex loop offset inward by 0.05 (Steiner: the
      // area drops by perimeter x d - pi d^2), within a twentieth for the fit.
      {"one span closed in v", one_span_loop(2), 0.0, 0.05, 4, 8, 4, 2, 0,
       2 * (loop_perimeter() * 0.05 - kPi * 0.05 * 0.05), 0.05 * 2 * loop_perimeter() * 0.05, 1,
       0},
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

// ---------------------------------------------------------------------------------------
// Face bases.

// A degree-1 uv polyline through (u, v) pairs, knots 0, 1, ...: every inner point a C0 joint.
gco::pcurve* uv_polyline(const std::vector<std::pair<double, double>>& p) {
  std::vector<double> pts, knots;
  for (size_t i = 0; i < p.size(); ++i) {
    pts.insert(pts.end(), {p[i].first, p[i].second, 0, 1});
    knots.push_back(static_cast<double>(i));
  }
  const double origin[3] = {0, 0, 0}, ext[2] = {0, knots.back()};
  return create_pcurve(702, 1, static_cast<int>(p.size()), pts.data(), knots.data(), origin, 0,
                       ext, 0, 0, 0, 0, 0);
}

using uv_loop = std::vector<std::vector<std::pair<double, double>>>;  // one polyline per use

// One Bezier segment on those control points (0..1).
gco::pcurve* uv_bezier(const std::vector<std::pair<double, double>>& p) {
  const int d = static_cast<int>(p.size()) - 1;
  std::vector<double> pts, knots(2 * d, 0.0);
  for (const auto& c : p) pts.insert(pts.end(), {c.first, c.second, 0, 1});
  for (int k = 0; k < d; ++k) knots[d + k] = 1;
  const double origin[3] = {0, 0, 0}, ext[2] = {0, 1};
  return create_pcurve(702, d, d + 1, pts.data(), knots.data(), origin, 0, ext, 0, 0, 0, 0, 0);
}

// Area inside the closed cubic (0, 0), (3, 0), (0, 3), (0, 0): Green's formula on the
// polynomial (x dy of degree 5).
double cubic_loop_area() {
  const double P[4][2] = {{0, 0}, {3, 0}, {0, 3}, {0, 0}};
  auto xy = [&](double t, double* x, double* dy) {
    const double b[4] = {(1 - t) * (1 - t) * (1 - t), 3 * t * (1 - t) * (1 - t), 3 * t * t * (1 - t),
                         t * t * t};
    const double db[4] = {-3 * (1 - t) * (1 - t), 3 * (1 - t) * (1 - 3 * t), 3 * t * (2 - 3 * t),
                          3 * t * t};
    *x = *dy = 0;
    for (int k = 0; k < 4; ++k) {
      *x += b[k] * P[k][0];
      *dy += db[k] * P[k][1];
    }
  };
  // Three-point Gauss-Legendre on [0, 1] is exact for degree 5.
  const double g = std::sqrt(0.6), t[3] = {0.5 - 0.5 * g, 0.5, 0.5 + 0.5 * g};
  const double w[3] = {5.0 / 18, 8.0 / 18, 5.0 / 18};
  double area = 0;
  for (int k = 0; k < 3; ++k) {
    double x, dy;
    xy(t[k], &x, &dy);
    area += w[k] * x * dy;
  }
  return area;
}

// A face of the given loops on the surface slot; edge ids 900 + use (no edges are read).
int add_face(gco_block* b, int surface, const std::vector<uv_loop>& loops, int degree = 1) {
  int nuses = 0;
  for (const uv_loop& l : loops) nuses += static_cast<int>(l.size());
  gco::face* f = create_face(2100, 0, surface, static_cast<int>(loops.size()), nuses, 1);
  int u = 0;
  for (size_t d = 0; d < loops.size(); ++d) {
    f->nedges[d] = static_cast<int>(loops[d].size());
    for (const auto& poly : loops[d]) {
      f->edgeptr[u] = 900 + u;
      f->edgecurve[u] = degree == 1 ? uv_polyline(poly) : uv_bezier(poly);
      ++u;
    }
  }
  return blocks::add_entity(b, GCO_FACE, 'g', f);
}

uv_loop rectangle(double u0, double v0, double u1, double v1, bool ccw) {
  uv_loop l = {{{u0, v0}, {u1, v0}}, {{u1, v0}, {u1, v1}}, {{u1, v1}, {u0, v1}}, {{u0, v1}, {u0, v0}}};
  if (ccw) return l;
  uv_loop r;
  for (auto it = l.rbegin(); it != l.rend(); ++it) r.push_back({(*it)[1], (*it)[0]});
  return r;
}

int add_plane(gco_block* b, double scale) {
  const double org[3] = {0, 0, 1}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  return blocks::add_entity(b, GCO_PLANE, 'g', create_plane(2500, 0, 0, scale, -scale, org, u, v));
}

// Angle at u of the two-span rational arc of spans s (u = 0 .. 2), from its point.
double arc_angle(double u, double s) {
  const int i = u < 1 ? 0 : 1;
  const double t = u - i, h = 0.5 * s, w = std::cos(h);
  const double b0 = (1 - t) * (1 - t), b1 = 2 * t * (1 - t) * w, b2 = t * t;
  const double a = i * s;
  const double x = b0 * std::cos(a) + b1 * std::cos(a + h) / w + b2 * std::cos(a + s);
  const double y = b0 * std::sin(a) + b1 * std::sin(a + h) / w + b2 * std::sin(a + s);
  return std::atan2(y, x);
}
// Area in (angle, v) of the uv triangle (0, 0), (2, 0), (0, 1): the integral of
// (1 - u / 2) d(angle), by the midpoint rule on a fine grid.
double triangle_angle_area(double s) {
  double area = 0;
  const int m = 20000;
  for (int k = 0; k < m; ++k) {
    const double u0 = 2.0 * k / m, u1 = 2.0 * (k + 1) / m;
    area += (1 - 0.25 * (u0 + u1)) * (arc_angle(u1, s) - arc_angle(u0, s));
  }
  return area;
}

struct face_case {
  const char* name;
  bool on_psurface;
  std::vector<uv_loop> loops;
  double plane_scale;  // (a, b, c) = (0, 0, scale) for plane faces
  double o1, o2;
  int n;
  double volume, vol_tol;
  double uv_tol = 1e-7;  // edges fitted on a psurface stand within the fit's tolerance
  int degree = 1;        // of every use's curve: a polyline, or one Bezier segment
};

TEST(OffsetPrimFace, SolidsOfPlaneAndPsurfaceFaces) {
  install_layer_services();  // edges off the iso lines are fitted through the face services
  const double q = kPi / 2;
  const uv_loop c0_bottom = {{{0, 0}, {0.7, -0.3}, {1.4, 0.2}, {2, 0}}, {{2, 0}, {2, 1}},
                             {{2, 1}, {0, 1}}, {{0, 1}, {0, 0}}};
  // Its area by the shoelace formula (the caps stand 1 apart).
  const std::vector<std::pair<double, double>> c0_poly = {{0, 0}, {0.7, -0.3}, {1.4, 0.2},
                                                          {2, 0}, {2, 1}, {0, 1}};
  double c0_area = 0;
  for (size_t i = 0; i < c0_poly.size(); ++i) {
    const auto& a = c0_poly[i];
    const auto& b = c0_poly[(i + 1) % c0_poly.size()];
    c0_area += 0.5 * (a.first * b.second - b.first * a.second);
  }
  const face_case cases[] = {
      // One loop of four single-segment edges: 6 faces, 12 edges, 8 vertices, 45 slots.
      {"square on a plane", false, {rectangle(0, 0, 2, 1, true)}, 1, 0.0, 3.0, 4, 6.0, 1e-9},
      // Three C0 segments on one edge become three pieces. The plane's coefficients are
      // (0, 0, 2): the caps still stand 1 apart.
      {"three C0 segments", false, {c0_bottom}, 2, 0.5, 1.5, 6, c0_area, 1e-9},
      // One loop of one closed cubic segment: its edges start and end at one vertex, its
      // side face meets one connecting edge at both ends.
      {"single piece", false, {uv_loop{{{0, 0}, {3, 0}, {0, 3}, {0, 0}}}}, 1, 0, 2, 1,
       2 * cubic_loop_area(), 1e-9, 1e-7, 3},
      // A hole: each loop closes on its own first vertex.
      {"hole", false, {rectangle(0, 0, 4, 4, true), rectangle(1, 1, 2, 2, false)}, 1, -1, 1, 8,
       30.0, 1e-9},
      // The whole two-span cylinder sector as a face, between radii 2.1 and 2.6; its
      // corners lie within 1e-4 of the box and land on it.
      {"cylinder sector face", true, {rectangle(0.00015, 0, 2 - 0.00015, 1 - 0.00008, true)}, 1,
       0.1, 0.6, 4,
       3 * (fitted_sector(2.6, 2, q / 2) - fitted_sector(2.1, 2, q / 2)), 1e-4 * 5.5},
      // A triangle whose diagonal is no iso line: its edges are fitted on S1 and S2. The
      // exact solid is (R2^2 - R1^2) / 2 times the triangle's area in (angle, z), taken
      // along the rational arc's angle; the fitted offsets keep it within 0.2 %.
      {"triangle on the sector", true, {{{{0, 0}, {2, 0}}, {{2, 0}, {0, 1}}, {{0, 1}, {0, 0}}}},
       1, 0.1, 0.6, 3, 0.5 * (2.6 * 2.6 - 2.1 * 2.1) * 3 * triangle_angle_area(q / 2),
       2e-3 * 0.5 * (2.6 * 2.6 - 2.1 * 2.1) * 3 * triangle_angle_area(q / 2), 1e-5},
  };
  for (const face_case& c : cases) {
    SCOPED_TRACE(c.name);
    blocks::owned_block in;
    blocks::add_point(&in.b, 0, 0, 0);  // face and surface away from slot 0
    const int surf = c.on_psurface
                         ? blocks::add_entity(&in.b, GCO_PSURFACE, 'g',
                                              make(cylinder(2, 0, q / 2, 2, 3, false)))
                         : add_plane(&in.b, c.plane_scale);
    const int face = add_face(&in.b, surf, c.loops, c.degree);
    auto* f = static_cast<gco::face*>(in.b.slots[face].record);
    const int32_t* kept = f->edgeptr;
    solid s;
    ASSERT_EQ(build_offset_face_brep(&in.b, face, c.o1, c.o2, 5e-6, header(), 23, &s.b), 0);
    EXPECT_EQ(f->edgeptr, kept);  // the face's own loops are back
    for (int u = 0; c.on_psurface && u < face_edge_use_count(f); ++u)
      for (int end = 0; end < 2; ++end) {  // corners of the sector's box exactly
        const gco::pcurve* pc = f->edgecurve[u];
        const double* P = pc->points + 4 * (end == 0 ? 0 : pc->npoints - 1);
        const double uu = P[0] + pc->origin[0], vv = P[1] + pc->origin[1];
        EXPECT_TRUE(uu == 0 || uu == 2) << uu;
        EXPECT_TRUE(vv == 0 || vv == 1) << vv;
      }
    const int n = c.n;
    ASSERT_EQ(s.b.count, 10 * n + 5);
    const int st = c.on_psurface ? GCO_PSURFACE : GCO_PLANE;
    EXPECT_EQ(slot_type(&s.b, 1), st);
    EXPECT_EQ(slot_type(&s.b, 3), st);
    for (int k = 0; k < n + 2; ++k) EXPECT_EQ(slot_type(&s.b, 2 + 2 * k), GCO_FACE);
    for (int k = 0; k < n; ++k) {
      EXPECT_EQ(slot_type(&s.b, 5 + 2 * k), GCO_PSURFACE);
      for (int e = 0; e < 3; ++e) {
        EXPECT_EQ(slot_type(&s.b, (2 + e) * n + 5 + k), GCO_EDGE);
        EXPECT_EQ(slot_type(&s.b, (5 + e) * n + 5 + k), e < 2 ? GCO_PCURVE : GCO_STRING);
      }
      EXPECT_EQ(slot_type(&s.b, 8 * n + 5 + k), GCO_VERTEX);
      EXPECT_EQ(slot_type(&s.b, 9 * n + 5 + k), GCO_VERTEX);
    }
    if (!c.on_psurface) {
      // Caps on the base plane moved along its unit normal: o1 below 0.001 leaves it.
      const auto* base = static_cast<const gco::plane*>(in.b.slots[surf].record);
      for (int side = 0; side < 2; ++side) {
        const auto* P = static_cast<const gco::plane*>(s.b.slots[1 + 2 * side].record);
        const double o = std::fabs(side == 0 ? c.o1 : c.o2) < 0.001 ? 0 : side == 0 ? c.o1 : c.o2;
        EXPECT_NEAR(P->org[2], base->org[2] + o, 1e-12);
        EXPECT_NEAR(P->c * P->org[2] + P->d, 0, 1e-12);
      }
    }
    expect_sound(&s.b, 2, c.volume, c.vol_tol, 4, 0, c.uv_tol);
  }
}

// A segment of a C0 edge whose ends lie 0.002 apart on the surface goes before the split;
// one 0.004 long stays. A curve of a single segment is never shortened.
TEST(OffsetPrimFace, ShortSegmentsBeforeTheSplit) {
  struct row {
    double gap;
    int n;
  };
  for (const row r : {row{0.002, 6}, row{0.004, 7}}) {
    SCOPED_TRACE(r.gap);
    blocks::owned_block in;
    const int surf = add_plane(&in.b, 1);
    // The right side starts with a single segment 0.002 long, which stays.
    const uv_loop loop = {{{0, 0}, {1, 0}, {1 + r.gap, 0}, {2, 0}}, {{2, 0}, {2, 0.002}},
                          {{2, 0.002}, {2, 1}}, {{2, 1}, {0, 1}}, {{0, 1}, {0, 0}}};
    const int face = add_face(&in.b, surf, {loop});
    solid s;
    ASSERT_EQ(build_offset_face_brep(&in.b, face, 0, 1, 5e-6, header(), 0, &s.b), 0);
    EXPECT_EQ(s.b.count, 10 * r.n + 5);
    expect_sound(&s.b, 2, 2.0, 1e-9, 2);
  }
}

TEST(OffsetPrimFace, RefusalsLeaveTheFace) {
  struct row {
    const char* name;
    bool cylinder_surface;
    bool missing_curve;
    const char* message;
  };
  for (const row r : {row{"face on a cylinder", true, false, "surface type 31"},
                      row{"use without uv curve", false, true, "has no parameter curve"}}) {
    SCOPED_TRACE(r.name);
    testlog::captured_log log;
    blocks::owned_block in;
    int surf;
    if (r.cylinder_surface) {
      gco::cylinder* cyl = create_cylinder(-1);
      surf = blocks::add_entity(&in.b, GCO_CYLINDER, 'g', cyl);
    } else {
      surf = add_plane(&in.b, 1);
    }
    const int face = add_face(&in.b, surf, {rectangle(0, 0, 1, 1, true)});
    auto* f = static_cast<gco::face*>(in.b.slots[face].record);
    if (r.missing_curve) free_pcurve(&f->edgecurve[2]);
    const int32_t* kept_ids = f->edgeptr;
    gco::pcurve* kept_curve = f->edgecurve[0];
    solid s;
    EXPECT_EQ(build_offset_face_brep(&in.b, face, 0, 1, 5e-6, header(), 0, &s.b), -1);
    EXPECT_EQ(s.b.count, 0);
    EXPECT_EQ(f->edgeptr, kept_ids);
    EXPECT_EQ(f->edgecurve[0], kept_curve);
    EXPECT_EQ(f->nedges[0], 4);
    EXPECT_NE(log.text().find(r.message), std::string::npos) << log.text();
  }
}

// ---------------------------------------------------------------------------------------
// Offset surfaces.

// A flat patch moves by d along its unit normal exactly: one span of degrees 2 by 3, and two
// spans of degree 1 whose joint points are the plain offsets.
TEST(OffsetSurface, PlanarPatchMovesExactly) {
  net a;
  a.p = 2;
  a.q = 3;
  a.ncols = 3;
  a.nrows = 4;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) a.pts.insert(a.pts.end(), {c + 0.3 * r * r, r + 0.2 * c * c, 0, 1});
  a.uk = bezier_knots(1, 2);
  a.vk = bezier_knots(1, 3);
  net b;
  b.ncols = 3;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) b.pts.insert(b.pts.end(), {c + 0.5 * c * c, 2.0 * r, 0, 1});
  b.uk = {0, 1, 2};
  b.vk = {0, 1};
  for (const net& n : {a, b}) {
    gco::psurface* base = make(n);
    gco::psurface *s1 = nullptr, *s2 = nullptr;
    ASSERT_EQ(make_offset_surface_pair(base, 0.25, 0.75, &s1, &s2), 0);
    for (int r = 0; r < base->nrows; ++r)
      for (int c = 0; c < base->ncols; ++c) {
        const double* P = base->rows[r] + 4 * c;
        const double* A = s1->rows[r] + 4 * c;
        const double* B = s2->rows[r] + 4 * c;
        // Normal +z: u runs along x and v along y.
        const double want1[3] = {P[0], P[1], 0.25}, want2[3] = {P[0], P[1], 0.75};
        for (int x = 0; x < 3; ++x) {
          EXPECT_NEAR(A[x] + s1->origin[x], want1[x], 1e-12);
          EXPECT_NEAR(B[x] + s2->origin[x], want2[x], 1e-12);
        }
      }
    free_psurface(&s1);
    free_psurface(&s2);
    free_psurface(&base);
  }
}

// S2 of a cylinder sector against the cylinder's exact offset (radius 2.6): on the radius at
// every sample of the fit, within the fitted quadratic's sagitta between them; S1 at offset
// 0.0005 is the base itself.
TEST(OffsetSurface, CylinderAgainstItsExactOffset) {
  const double s = kPi / 4;
  gco::psurface* base = make(cylinder(2, 0, s, 2, 3, false));
  gco::psurface *s1 = nullptr, *s2 = nullptr;
  ASSERT_EQ(make_offset_surface_pair(base, 0.0005, 0.6, &s1, &s2), 0);
  for (int r = 0; r < base->nrows; ++r)
    for (int c = 0; c < 4 * base->ncols; ++c) EXPECT_EQ(s1->rows[r][c], base->rows[r][c]);
  double at_samples = 0, between = 0;
  for (int i = 0; i <= 40; ++i)
    for (int j = 0; j <= 4; ++j) {
      const double uv[2] = {i / 20.0, j / 4.0};
      double P[3];
      ASSERT_EQ(eval_psurface_points(s2, 1, uv, P), 0);
      const double dev = std::fabs(std::hypot(P[0], P[1]) - 2.6);
      EXPECT_NEAR(P[2], 3 * uv[1], 1e-9);
      (i % 10 == 0 ? at_samples : between) = std::fmax(i % 10 == 0 ? at_samples : between, dev);
    }
  EXPECT_LT(at_samples, 1e-9);
  EXPECT_LT(between, 2.6 * (1 - std::cos(s / 4)));
  EXPECT_GT(between, 1e-6);  // a polynomial patch is not the circle
  free_psurface(&s1);
  free_psurface(&s2);
  free_psurface(&base);
}

// A tube closed in v whose seam rows stand 2e-5 apart: both offsets close the seam at the
// middle of their two end rows. The exact copy (distance 0) shows it in closed form: its
// seam vertices and every seam row of its patches lie at x = R + 1e-5, and the solid is
// still sound.
TEST(OffsetPrimPsurface, VClosedSeamClosesAtTheMiddleOfItsRows) {
  const double R = 2, L = 3, q = kPi / 2, gap = 2e-5;
  net n = cylinder(R, 0, q, 4, L, true);
  n.vclosed = 1;
  const int last = n.nrows - 1;
  for (int c = 0; c < n.ncols; ++c) n.pts[4 * (last * n.ncols + c)] += gap;
  gco::psurface* base = make(n);
  solid s;
  ASSERT_EQ(build_offset_psurface_brep(base, -0.5, 0.0, header(), 0, &s.b), 0);
  expect_psurface_layout(&s.b, 16, 32, 16, 8);
  expect_sound(&s.b, 0, L * (fitted_sector(2.5, 4, q) - kPi * R * R), 1e-4 * 21, 3);
  EXPECT_EQ(check_brep_solid(&s.b, 0), 0);
  const double x = R + 0.5 * gap;
  int seam_vertices = 0, seam_points = 0;
  for (int i = 0; i < s.b.count; ++i) {
    if (slot_type(&s.b, i) == GCO_VERTEX) {
      const double* o = static_cast<gco::vertex*>(s.b.slots[i].record)->org;
      if (std::fabs(o[0] - R) > 1e-3 || std::fabs(o[1]) > 1e-3) continue;
      ++seam_vertices;
      EXPECT_NEAR(o[0], x, 1e-12);
      EXPECT_NEAR(o[1], 0.0, 1e-12);
    } else if (slot_type(&s.b, i) == GCO_PSURFACE) {
      const auto* ps = static_cast<gco::psurface*>(s.b.slots[i].record);
      for (const int r : {0, ps->nrows - 1})
        for (int c = 0; c < ps->ncols; ++c) {
          const double* P = ps->rows[r] + 4 * c;
          const double X = P[0] + ps->origin[0], Y = P[1] + ps->origin[1];
          if (std::fabs(X - R) > 1e-3 || std::fabs(Y) > 1e-3) continue;
          ++seam_points;
          EXPECT_NEAR(X, x, 1e-12);
          EXPECT_NEAR(Y, 0.0, 1e-12);
        }
    }
  }
  EXPECT_EQ(seam_vertices, 2);
  // The copy's first and last patch, two columns each, and the side faces there.
  EXPECT_EQ(seam_points, 8);
  free_psurface(&base);
}

// A B-spline base (simple interior knot) gets its knot raised to the degree first: two spans,
// the same flat region.
TEST(OffsetPrimPsurface, BaseWithSimpleKnotsIsSplitIntoSpans) {
  net n;
  n.p = 2;
  n.ncols = 4;
  for (double y : {0.0, 2.0})
    for (double x : {0.0, 1.0, 2.0, 3.0}) n.pts.insert(n.pts.end(), {x, y, 0, 1});
  n.uk = {0, 0, 1, 2, 2};
  n.vk = {0, 1};
  gco::psurface* base = make(n);
  solid s;
  ASSERT_EQ(build_offset_psurface_brep(base, 0, 1, header(), 0, &s.b), 0);
  expect_psurface_layout(&s.b, 10, 20, 12, 6);
  expect_sound(&s.b, 2, 6.0, 1e-9, 3);
  EXPECT_EQ(base->ncols, 4);  // the base itself keeps its knots
  free_psurface(&base);
}

// A span of no length makes a collocation matrix singular: -1 with both matrices in the run
// log, no block, and the base's collapsed side not opened.
TEST(OffsetPrimPsurface, SingularCollocationFails) {
  net n;
  n.p = 2;
  n.ncols = 7;
  for (int c = 0; c < 7; ++c) n.pts.insert(n.pts.end(), {3, 0, 0, 1});  // collapsed v-min side
  for (int c = 0; c < 7; ++c) n.pts.insert(n.pts.end(), {double(c), 1, 0, 1});
  n.uk = {0, 0, 1, 1, 1, 1, 2, 2};
  n.vk = {0, 1};
  gco::psurface* base = make(n);
  const std::vector<double> before(base->rows[0], base->rows[0] + 4 * 7 * 2);
  testlog::captured_log log;
  solid s;
  EXPECT_EQ(build_offset_psurface_brep(base, 0, 1, header(), 0, &s.b), -1);
  EXPECT_EQ(s.b.count, 0);
  const std::string text = log.text();
  EXPECT_NE(text.find("Offset surface primitive matrix inversion failed"), std::string::npos)
      << text;
  EXPECT_NE(text.find("input mat"), std::string::npos);
  EXPECT_NE(text.find("output mat"), std::string::npos);
  EXPECT_EQ(std::vector<double>(base->rows[0], base->rows[0] + 4 * 7 * 2), before);
  free_psurface(&base);
}

// Collocation inverses: degree 1 picks the span ends (unit matrix); above it they undo the
// Bernstein values at j / d, whatever the span's place and length.
TEST(OffsetSurface, CollocationInversesUndoBernsteinRows) {
  for (int d = 1; d <= 4; ++d) {
    SCOPED_TRACE(d);
    const int n = d + 1;
    std::vector<double> params;
    for (int s = 0; s < 2; ++s)  // a unit span from 0 and a span of 0.3 from 5
      for (int j = 0; j <= d; ++j) params.push_back(s == 0 ? double(j) / d : 5 + 0.3 * j / d);
    std::vector<double> inv(2 * n * n);
    ASSERT_EQ(bezier_collocation_inverse(2, d, params.data(), inv.data()), 0);
    for (int s = 0; s < 2; ++s)
      for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
          // (M inv)[r][c] with M[r][k] = C(d, k) (r/d)^k (1 - r/d)^(d - k).
          double sum = 0;
          for (int k = 0; k < n; ++k) {
            const double x = double(r) / d;
            const double binom =
                std::tgamma(d + 1.0) / (std::tgamma(k + 1.0) * std::tgamma(d - k + 1.0));
            sum += binom * std::pow(x, k) * std::pow(1 - x, d - k) * inv[s * n * n + k * n + c];
          }
          EXPECT_NEAR(sum, r == c ? 1 : 0, 1e-12);
          if (d == 1) {
            EXPECT_EQ(inv[s * n * n + r * n + c], r == c ? 1 : 0);
          }
        }
  }
}

// A side collapsed to a point: the offset opens it on a copy (so normals exist there); the
// base gets the opened points once the pair exists, while the copy made for a zero offset
// keeps the collapsed side. Both distances below 0.001: S1 the copy, S2 the small offset.
TEST(OffsetSurface, CollapsedSideOpensForTheSampling) {
  net n;  // a flat triangle: row 0 collapsed at the origin, normal +z
  n.pts = {0, 0, 0, 1, 0, 0, 0, 1, -1, 2, 0, 1, 1, 2, 0, 1};
  n.uk = n.vk = {0, 1};
  struct row {
    double o1, o2;
  };
  for (const row r : {row{0.0005, 0.5}, row{0.0002, 0.0008}}) {
    SCOPED_TRACE(r.o2);
    gco::psurface* base = make(n);
    gco::psurface *s1 = nullptr, *s2 = nullptr;
    ASSERT_EQ(make_offset_surface_pair(base, r.o1, r.o2, &s1, &s2), 0);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(s1->rows[0][x], s1->rows[0][4 + x]);  // still a point
    EXPECT_EQ(s1->rows[1][0], -1);
    // The base's apex points moved 0.025 towards their row-1 neighbours.
    const double step = 0.025 / std::sqrt(5.0);
    EXPECT_NEAR(base->rows[0][0], -step, 1e-15);
    EXPECT_NEAR(base->rows[0][1], 2 * step, 1e-15);
    EXPECT_NEAR(base->rows[0][4], step, 1e-15);
    for (int rr = 0; rr < 2; ++rr)
      for (int c = 0; c < 2; ++c)
        EXPECT_NEAR(s2->rows[rr][4 * c + 2] + s2->origin[2], r.o2, 1e-12);
    free_psurface(&s1);
    free_psurface(&s2);
    free_psurface(&base);
  }
}

}  // namespace
