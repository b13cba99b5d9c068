// Projected primitives to B-rep: plane faces bounded by strings and pcurves (some used
// backwards) and a dome psurface, projected along a vector onto a plane. Every solid is
// checked whole: the topology check, Euler's formula, uv curves on their edges, every edge
// curve from its first vertex to its second, the vertex check of every use, outward faces,
// Open CASCADE's validity and the volume in closed form (area x height). Then the slot
// layouts, the preparation routines and the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "brep/check/topology_check.h"
#include "brep/prep/projected_prim.h"
#include "brep/prep/vertex_use_check.h"
#include "brep/shapes/primitives_scratch.h"
#include "framework/options.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/point.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "geometry/curves/curve_range.h"
#include "support/block_builders.h"
#include "support/fresh_run.h"
#include "support/sweep_solid_check.h"
#include "testsupport/run_log_capture.h"

namespace {

using vec3 = std::array<double, 3>;

vec3 sub(vec3 a, vec3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
vec3 add(vec3 a, vec3 b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
vec3 mul(vec3 a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double dot(vec3 a, vec3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
vec3 cross(vec3 a, vec3 b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
vec3 unit(vec3 a) { return mul(a, 1.0 / std::sqrt(dot(a, a))); }
double dist(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// Edge curves of the fixture faces: two-point strings, three-point strings, straight
// pcurves of degree 1 and 2, and degree-2 pcurves bulging out of the face in its plane.
enum edge_kind { LINE_STRING, STRING3, BENT_STRING, PCURVE1, PCURVE2, BULGE };

// A plane face: loops of corners in loop order (outer counter-clockwise about u x v,
// holes clockwise), the plane's origin and unit axes, the kind of its edges and the uses
// whose edge is stored from the next corner back (used with direction -1).
struct plane_face {
  std::vector<std::vector<vec3>> loops;
  vec3 org, u, v;
  edge_kind kind;
  std::vector<int> reversed;
  double bulge = 0;
};

struct source {
  blocks::owned_block ob;
  int face = -1;
  gco_block* b() { return &ob.b; }
};

vec3 to_uv(const plane_face& pf, vec3 p) {
  const vec3 d = sub(p, pf.org);
  return {dot(d, pf.u), dot(d, pf.v), 0};
}

// Control points of the edge from A to B (use direction).
std::vector<vec3> edge_points(const plane_face& pf, vec3 A, vec3 B) {
  const vec3 mid = mul(add(A, B), 0.5);
  switch (pf.kind) {
    case LINE_STRING:
    case PCURVE1:
      return {A, B};
    case STRING3:
    case PCURVE2:
      return {A, mid, B};
    case BENT_STRING:
    case BULGE:
      return {A, add(mid, mul(unit(cross(sub(B, A), cross(pf.u, pf.v))), pf.bulge)), B};
  }
  return {};
}

gco::pcurve* make_pcurve(const std::vector<vec3>& p, vec3 origin) {
  const int n = static_cast<int>(p.size());
  std::vector<double> pts;
  for (const vec3& q : p) pts.insert(pts.end(), {q[0] - origin[0], q[1] - origin[1], q[2] - origin[2], 1.0});
  std::vector<double> knots = n == 2 ? std::vector<double>{0, 1} : std::vector<double>{0, 0, 1, 1};
  const int degree = n - 1;
  if (n > 3) return nullptr;
  const double ext[2] = {0, 1};
  return create_pcurve(702, degree, n, pts.data(), knots.data(), origin.data(), 0, ext, 0, 0, 0, 0, 0);
}

// Degree-1 uv curve through the points, knots 0, 1, ..
gco::pcurve* polyline_uv(const std::vector<vec3>& p) {
  const int n = static_cast<int>(p.size());
  std::vector<double> pts, knots;
  for (int i = 0; i < n; ++i) {
    pts.insert(pts.end(), {p[i][0], p[i][1], 0.0, 1.0});
    knots.push_back(i);
  }
  const double ext[2] = {0, n - 1.0}, origin[3] = {0, 0, 0};
  return create_pcurve(702, 1, n, pts.data(), knots.data(), origin, 0, ext, 0, 0, 0, 0, 0);
}

// The face in a block of its own, with a point in slot 0 so that gco ids, slot indices and
// slot ids all differ.
void build_source(const plane_face& pf, source* s) {
  gco_block* b = s->b();
  blocks::add_point(b, 9, 9, 9);
  const vec3 n = cross(pf.u, pf.v);
  const int plane = blocks::add_entity(
      b, GCO_PLANE, 'g', create_plane(2500, n[0], n[1], n[2], -dot(n, pf.org), pf.org.data(), pf.u.data(), pf.v.data()));
  std::vector<int> verts;
  for (const auto& loop : pf.loops)
    for (const vec3& c : loop) verts.push_back(blocks::add_entity(b, GCO_VERTEX, 'g', create_vertex(2300, c.data(), 0, 0, nullptr)));
  std::vector<int> edge_ids, dirs;
  std::vector<gco::pcurve*> uvs;
  int first = 0, k = 0;
  for (const auto& loop : pf.loops) {
    const int m = static_cast<int>(loop.size());
    for (int i = 0; i < m; ++i, ++k) {
      const vec3 A = loop[i], B = loop[(i + 1) % m];
      const bool rev = std::find(pf.reversed.begin(), pf.reversed.end(), k) != pf.reversed.end();
      std::vector<vec3> p = edge_points(pf, A, B);
      std::vector<vec3> uvp;
      for (const vec3& q : p) uvp.push_back(to_uv(pf, q));
      uvs.push_back(pf.kind == BENT_STRING ? polyline_uv(uvp) : make_pcurve(uvp, {0, 0, 0}));
      if (rev) std::reverse(p.begin(), p.end());
      int curve;
      if (pf.kind == LINE_STRING || pf.kind == STRING3 || pf.kind == BENT_STRING) {
        std::vector<double> xyz;
        for (const vec3& q : p) xyz.insert(xyz.end(), q.begin(), q.end());
        curve = blocks::add_entity(b, GCO_STRING, 'g',
                                   create_string({{301, static_cast<int>(p.size()), xyz.data()}}));
      } else {
        curve = blocks::add_entity(b, GCO_PCURVE, 'g', make_pcurve(p, add(p[0], {0.5, -0.25, 0.125})));
      }
      const int va = verts[first + i], vb = verts[first + (i + 1) % m];
      const int32_t vs[2] = {rev ? vb : va, rev ? va : vb};
      const int32_t fs[1] = {0};
      edge_ids.push_back(blocks::add_entity(b, GCO_EDGE, 'g', create_edge(2200, curve, 1, fs, vs)));
      dirs.push_back(rev ? -1 : 1);
    }
    first += m;
  }
  const int nuses = static_cast<int>(edge_ids.size());
  gco::face* f = create_face(2100, 0, plane, static_cast<int>(pf.loops.size()), nuses, 1);
  for (size_t d = 0; d < pf.loops.size(); ++d) f->nedges[d] = static_cast<int>(pf.loops[d].size());
  for (int i = 0; i < nuses; ++i) {
    f->edgeptr[i] = edge_ids[i];
    f->direction[i] = dirs[i];
    f->edgecurve[i] = uvs[i];
  }
  s->face = blocks::add_entity(b, GCO_FACE, 'g', f);
  for (int e : edge_ids) static_cast<gco::edge*>(b->slots[e].record)->faceid[0] = s->face;
}

struct built {
  gco_block out{};
  int n = 0, S = 0, W = 0;
  ~built() { scratch::release(&out); }
};

gco::pproj make_proj(int face, vec3 V, vec3 Q, vec3 X, vec3 Y) {
  gco::pproj p;
  p.proj_ref = face;
  for (int j = 0; j < 3; ++j) {
    p.direction[j] = V[j];
    p.frame[j] = Q[j], p.frame[3 + j] = X[j], p.frame[6 + j] = Y[j];
  }
  return p;
}

// The whole build, and the counts of its layout read back from the solid's faces.
int run_projection(gco_block* b, gco::pproj* proj, built* r) {
  if (build_project_brep(b, proj, b->slots[proj->proj_ref].header, 77, &r->out) != 0) return -1;
  const auto* f = gco_record_of<gco::face>(b, proj->proj_ref, GCO_FACE);
  const auto* bs = static_cast<const gco::bsolid*>(r->out.slots[0].record);
  r->n = face_edge_use_count(f);
  r->S = bs->nfaces[0] - 2;
  for (int i = 0; i < r->out.count; ++i) r->W += gco_slot_type(&r->out, i) == GCO_VERTEX;
  r->W -= r->n;
  EXPECT_EQ(r->out.slots[0].id, 77);
  return 0;
}

// The whole-solid checks every projected solid passes.
void expect_sound_solid(gco_block* b, double volume, double size) {
  {
    testsupport::run_log_capture log;
    EXPECT_EQ(check_brep_topology(b, 0), 0);
    EXPECT_EQ(log.str().find("#TMSG"), std::string::npos) << log.str();
  }
  const sweepcheck::solid_report r = sweepcheck::check_solid(b, 0, size);
  EXPECT_EQ(r.euler, 2);
  EXPECT_LT(r.uv_gap, 1e-6);
  EXPECT_LT(r.vertex_gap, 1e-9);
  EXPECT_EQ(r.inward_faces, 0);
  ASSERT_TRUE(r.converted) << r.why;
  EXPECT_TRUE(r.valid);
  EXPECT_NEAR(r.volume, volume, 1e-6 * volume);
  for (int e = 0; e < b->count; ++e) {
    const auto* ed = gco_record_of<gco::edge>(b, e, GCO_EDGE);
    if (!ed) continue;
    double ends[6];
    ASSERT_EQ(curve_end_points_by_id(b, ed->curvid, ends), 0);
    const auto* v0 = gco_record_of<gco::vertex>(b, ed->vertid[0], GCO_VERTEX);
    const auto* v1 = gco_record_of<gco::vertex>(b, ed->vertid[1], GCO_VERTEX);
    ASSERT_TRUE(v0 && v1) << "edge " << e;
    EXPECT_LT(dist(ends, v0->org), 1e-9) << "edge " << e << " start";
    EXPECT_LT(dist(ends + 3, v1->org), 1e-9) << "edge " << e << " end";
  }
  const auto* bs = static_cast<const gco::bsolid*>(b->slots[0].record);
  for (int i = 0; i < bs->nfaces[0]; ++i) {
    const int fid = bs->faceid[i];
    const auto* f = gco_record_of<gco::face>(b, fid, GCO_FACE);
    ASSERT_TRUE(f);
    for (int k = 0; k < face_edge_use_count(f); ++k) {
      const auto* ed = gco_record_of<gco::edge>(b, f->edgeptr[k], GCO_EDGE);
      if (!ed) continue;
      for (int end = 0; end < 2; ++end) {
        double d = -1;
        EXPECT_EQ(check_vertex_on_edge_use(b, ed->vertid[end], f->edgeptr[k], fid, 0, std::sqrt(1e-7), k, &d),
                  0)
            << "face " << fid << " use " << k << " end " << end << " distance " << d;
      }
    }
  }
}

// Slot types of the layout: solid, surfaces and faces, edges, curves, vertices.
void expect_layout(gco_block* b, int n, int S, int W, int top_surface, const std::vector<int>& side_surfaces) {
  ASSERT_EQ(b->count, 3 * n + 4 * S + 3 * W + 5);
  EXPECT_EQ(gco_slot_type(b, 0), GCO_BSOLID);
  EXPECT_EQ(gco_slot_type(b, 1), top_surface);
  EXPECT_EQ(gco_slot_type(b, 3), GCO_PLANE);
  for (int f = 2; f <= 2 * S + 4; f += 2) EXPECT_EQ(gco_slot_type(b, f), GCO_FACE) << f;
  for (int c = 0; c < static_cast<int>(side_surfaces.size()); ++c)
    EXPECT_EQ(gco_slot_type(b, 2 * c + 5), side_surfaces[c]) << "side " << c;
  const int E0 = 2 * S + 5, E = n + S + W, V0 = E0 + 2 * E;
  for (int e = E0; e < E0 + E; ++e) {
    EXPECT_EQ(gco_slot_type(b, e), GCO_EDGE) << e;
    EXPECT_EQ(gco_record_of<gco::edge>(b, e, GCO_EDGE) ? gco_record_of<gco::edge>(b, e, GCO_EDGE)->curvid : -1, e + E);
  }
  for (int e = E0 + n + S; e < E0 + E; ++e) EXPECT_EQ(gco_slot_type(b, e + E), GCO_STRING) << e;
  for (int v = V0; v < b->count; ++v) EXPECT_EQ(gco_slot_type(b, v), GCO_VERTEX) << v;
}

std::vector<vec3> square(double x0, double y0, double side, double z) {
  return {{x0, y0, z}, {x0 + side, y0, z}, {x0 + side, y0 + side, z}, {x0, y0 + side, z}};
}

const vec3 kX = {1, 0, 0}, kY = {0, 1, 0}, kO = {0, 0, 0};

struct square_case {
  const char* name;
  edge_kind kind;
  std::vector<int> reversed;
  double face_z;
  vec3 V;
  vec3 plane_y;     // target plane z = plane_z, x axis (1, 0, 0)
  double plane_z;
  int side_surface;  // planar or ruled side faces
  double bulge;
};

TEST(ProjectedPrimitive, SquareFacesBecomePrismsOfAreaTimesHeight) {
  const std::vector<square_case> cases = {
      {"along its normal, pcurve lines", PCURVE1, {}, 3, {0, 0, -1}, kY, 0, GCO_PLANE, 0},
      {"along its normal, string lines", LINE_STRING, {}, 3, {0, 0, -1}, kY, 0, GCO_PSURFACE, 0},
      {"oblique, quadratic lines, two uses backwards", PCURVE2, {1, 2}, 3, {0.3, 0.2, -1}, kY, 0, GCO_PLANE, 0},
      {"oblique, three-point strings, two uses backwards", STRING3, {0, 3}, 3, {-0.4, 0.25, -1}, kY, 0, GCO_PSURFACE, 0},
      {"oblique, bulged pcurves, one backwards", BULGE, {2}, 3, {0.3, -0.2, -1}, kY, 0, GCO_PSURFACE, 0.6},
      {"oblique, bent three-point strings, one backwards", BENT_STRING, {1}, 3, {0.2, 0.3, -1}, kY, 0, GCO_PSURFACE, 0.5},
      {"upwards onto a plane whose normal faces down", PCURVE1, {0}, 0, {0, 0.1, 1}, {0, -1, 0}, 3, GCO_PLANE, 0},
      {"upwards, strings backwards", LINE_STRING, {0, 1, 2, 3}, -1, {0, 0, 1}, kY, 2, GCO_PSURFACE, 0},
      {"onto a plane whose y axis is stored with length 2", PCURVE1, {}, 3, {0, 0, -1}, {0, 2, 0}, 0, GCO_PLANE, 0},
  };
  for (const square_case& c : cases) {
    SCOPED_TRACE(c.name);
    freshrun::reset_run();
    source s;
    plane_face pf{{square(0, 0, 2, c.face_z)}, {0, 0, c.face_z}, kX, kY, c.kind, c.reversed, c.bulge};
    build_source(pf, &s);
    gco::pproj proj = make_proj(s.face, c.V, {0, 0, c.plane_z}, kX, c.plane_y);
    built r;
    ASSERT_EQ(run_projection(s.b(), &proj, &r), 0);
    EXPECT_EQ(r.S, 4);
    EXPECT_EQ(r.W, 4);
    expect_layout(&r.out, 4, 4, 4, GCO_PLANE, std::vector<int>(4, c.side_surface));
    // A bulge d on a chord of 2 adds the parabolic segment 2 d / 3 on each side, a bent
    // string the triangle d.
    const double area = 4 + 4 * (c.kind == BENT_STRING ? c.bulge : 2 * c.bulge / 3);
    expect_sound_solid(&r.out, area * std::fabs(c.plane_z - c.face_z), 3);
  }
}

TEST(ProjectedPrimitive, EdgeInThePlaneBoundsTheBottomFaceItself) {
  freshrun::reset_run();
  // The square rises from the edge y = 0 on z = 0 to z = 2 at y = 2.
  const vec3 v = unit({0, 1, 1});
  // The last row's plane normal faces against V: its in-plane edge is found the same way.
  struct row {
    edge_kind kind;
    vec3 plane_y;
  };
  for (const row& c : {row{PCURVE1, kY}, row{LINE_STRING, kY}, row{PCURVE1, {0, -1, 0}}}) {
    SCOPED_TRACE(c.kind);
    source s;
    plane_face pf{{{{0, 0, 0}, {2, 0, 0}, {2, 2, 2}, {0, 2, 2}}}, kO, kX, v, c.kind, {3}};
    build_source(pf, &s);
    gco::pproj proj = make_proj(s.face, {0, 0, -1}, kO, kX, c.plane_y);
    built r;
    ASSERT_EQ(run_projection(s.b(), &proj, &r), 0);
    EXPECT_EQ(r.S, 3);
    EXPECT_EQ(r.W, 2);
    expect_layout(&r.out, 4, 3, 2, GCO_PLANE, {});
    // The in-plane edge (use 0) is the top edge E0 = 11 and serves the bottom face too.
    const auto* e = gco_record_of<gco::edge>(&r.out, 11, GCO_EDGE);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->faceid[0], 2);
    EXPECT_EQ(e->faceid[1], 4);
    // Side faces of uses 1 (start corner on the plane), 2, 3 (end corner on the plane):
    // planar ones leave the missing vertical edge out of the loop, ruled and bilinear ones
    // keep a use without an edge. The straight pcurve of use 3 runs to a corner on the
    // plane, so no plane is found through its chord and projection's middle point.
    const std::vector<int> types = c.kind == PCURVE1 ? std::vector<int>{GCO_PLANE, GCO_PLANE, GCO_PSURFACE}
                                                     : std::vector<int>(3, GCO_PSURFACE);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(gco_slot_type(&r.out, 2 * k + 5), types[k]) << k;
      const auto* sf = gco_record_of<gco::face>(&r.out, 2 * k + 6, GCO_FACE);
      ASSERT_TRUE(sf);
      const int uses = face_edge_use_count(sf);
      int without = 0;
      for (int i = 0; i < uses; ++i) without += sf->edgeptr[i] == 0;
      const bool corner_on_plane = k != 1;
      EXPECT_EQ(uses, types[k] == GCO_PLANE && corner_on_plane ? 3 : 4) << k;
      EXPECT_EQ(without, types[k] == GCO_PSURFACE && corner_on_plane ? 1 : 0) << k;
    }
    // Height y over the square [0, 2] x [0, 2]: volume 4.
    expect_sound_solid(&r.out, 4, 2);
  }
}

TEST(ProjectedPrimitive, FaceWithAHoleGetsSideFacesRoundBothLoops) {
  freshrun::reset_run();
  std::vector<vec3> hole = square(1, 1, 2, 3);
  std::reverse(hole.begin(), hole.end());
  for (const std::vector<int>& rev : {std::vector<int>{}, std::vector<int>{4, 5, 6, 7}}) {
    source s;
    plane_face pf{{square(0, 0, 4, 3), hole}, {0, 0, 3}, kX, kY, PCURVE1, rev};
    build_source(pf, &s);
    gco::pproj proj = make_proj(s.face, {0.2, 0, -1}, kO, kX, kY);
    built r;
    ASSERT_EQ(run_projection(s.b(), &proj, &r), 0);
    expect_layout(&r.out, 8, 8, 8, GCO_PLANE, std::vector<int>(8, GCO_PLANE));
    // The hole's first vertical edge joins the side faces of its first and last uses.
    const int E0 = 21, vertical4 = E0 + 8 + 8 + 4;
    const auto* e = gco_record_of<gco::edge>(&r.out, vertical4, GCO_EDGE);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->faceid[0], 2 * 4 + 6);
    EXPECT_EQ(e->faceid[1], 2 * 7 + 6);
    expect_sound_solid(&r.out, (16 - 4) * 3, 4);
  }
}

// A biquadratic dome over [0, 2] x [0, 2] whose boundary lies at height z0 and whose middle
// control point stands h above it. On the plane z = 0 its edges lie in the target plane and
// the solid is the dome and its flat base, of volume 4 h / 9 (the mean height of the Bezier
// patch); lifted to z0 = 3 and projected obliquely it gets four side faces and 4 x 3 more.
TEST(ProjectedPrimitive, DomeFacesKeepTheirPsurface) {
  const double h = 1.5;
  for (double z0 : {0.0, 3.0}) {
    SCOPED_TRACE(z0);
    freshrun::reset_run();
    source s;
    gco_block* b = s.b();
    blocks::add_point(b, 9, 9, 9);
    std::vector<double> net;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) net.insert(net.end(), {double(c), double(r), z0 + (r == 1 && c == 1 ? h : 0.0), 1.0});
    // Parameters u in [2, 3], v in [5, 7]: the centre of the parameter box is not (0.5, 0.5).
    const double uk[4] = {2, 2, 3, 3}, vk[4] = {5, 5, 7, 7}, origin[3] = {0, 0, 0};
    const int surf = blocks::add_entity(b, GCO_PSURFACE, 'g',
                                        create_psurface(802, 2, 2, 3, 3, net.data(), 0, uk, vk, origin, 0, 0, 0, 0, 0, 0, 0));
    const vec3 corners[4] = {{0, 0, z0}, {2, 0, z0}, {2, 2, z0}, {0, 2, z0}};
    const double cuv[4][2] = {{2, 5}, {3, 5}, {3, 7}, {2, 7}};
    int verts[4];
    for (int i = 0; i < 4; ++i) verts[i] = blocks::add_entity(b, GCO_VERTEX, 'g', create_vertex(2300, corners[i].data(), 0, 0, nullptr));
    gco::face* f = create_face(2100, 0, surf, 1, 4, 1);
    f->nedges[0] = 4;
    for (int i = 0; i < 4; ++i) {
      const vec3 A = corners[i], B = corners[(i + 1) % 4];
      const int curve = blocks::add_entity(b, GCO_PCURVE, 'g', make_pcurve({A, mul(add(A, B), 0.5), B}, {0, 0, 0}));
      const int32_t vs[2] = {verts[i], verts[(i + 1) % 4]}, fs[1] = {0};
      f->edgeptr[i] = blocks::add_entity(b, GCO_EDGE, 'g', create_edge(2200, curve, 1, fs, vs));
      f->direction[i] = 1;
      const vec3 a = {cuv[i][0], cuv[i][1], 0}, c = {cuv[(i + 1) % 4][0], cuv[(i + 1) % 4][1], 0};
      f->edgecurve[i] = make_pcurve({a, c}, {0, 0, 0});
    }
    s.face = blocks::add_entity(b, GCO_FACE, 'g', f);
    gco::pproj proj = make_proj(s.face, z0 == 0 ? vec3{0, 0, -1} : vec3{0.2, 0.1, -1}, kO, kX, kY);
    built r;
    ASSERT_EQ(run_projection(b, &proj, &r), 0);
    const int S = z0 == 0 ? 0 : 4;
    EXPECT_EQ(r.S, S);
    EXPECT_EQ(r.W, S);
    expect_layout(&r.out, 4, S, S, GCO_PSURFACE, std::vector<int>(S, GCO_PLANE));
    EXPECT_EQ(static_cast<gco::face*>(r.out.slots[2].record)->dirn, 1);
    EXPECT_EQ(static_cast<gco::face*>(r.out.slots[4].record)->dirn, -1);
    expect_sound_solid(&r.out, 4 * h / 9 + 4 * z0, 2);
  }
}

// A half disc of radius 1 on z = 2: its arc one rational quadratic of two spans, its
// diameter a line pcurve that runs on past both corners and is trimmed to them by its
// extents. Projected obliquely onto z = 0: the arc's ruled side face keeps the weights, and
// the volume is pi / 2 x 2.
TEST(ProjectedPrimitive, RationalArcAndTrimmedLineEdges) {
  freshrun::reset_run();
  source s;
  gco_block* b = s.b();
  blocks::add_point(b, 9, 9, 9);
  const double o[3] = {0, 0, 2}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  const int plane = blocks::add_entity(b, GCO_PLANE, 'g', create_plane(2500, 0, 0, 1, -2, o, u, v));
  const double c0[3] = {1, 0, 2}, c1[3] = {-1, 0, 2};
  const int v0 = blocks::add_entity(b, GCO_VERTEX, 'g', create_vertex(2300, c0, 0, 0, nullptr));
  const int v1 = blocks::add_entity(b, GCO_VERTEX, 'g', create_vertex(2300, c1, 0, 0, nullptr));
  const double w = std::sqrt(0.5);
  const double arc_xy[5][3] = {{1, 0, 1}, {1, 1, w}, {0, 1, 1}, {-1, 1, w}, {-1, 0, 1}};
  const double arc_knots[6] = {0, 0, 0.5, 0.5, 1, 1}, ext[2] = {0, 1}, zero[3] = {0, 0, 0};
  std::vector<double> arc3, arcuv;
  for (const auto& p : arc_xy) {
    arc3.insert(arc3.end(), {p[0], p[1], 0.0, p[2]});
    arcuv.insert(arcuv.end(), {p[0], p[1], 0.0, p[2]});
  }
  const int arc = blocks::add_entity(b, GCO_PCURVE, 'g',
                                     create_pcurve(702, 2, 5, arc3.data(), arc_knots, o, 0, ext, 0, 1, 0, 0, 0));
  // (-2, 0, 2) to (2, 0, 2) over 0..1, kept from 0.25 to 0.75: (-1, 0, 2) to (1, 0, 2).
  const double line_pts[8] = {-2, 0, 2, 1, 2, 0, 2, 1}, line_knots[2] = {0, 1}, line_ext[2] = {0.25, 0.75};
  const int line = blocks::add_entity(b, GCO_PCURVE, 'g',
                                      create_pcurve(702, 1, 2, line_pts, line_knots, zero, 1, line_ext, 0, 0, 0, 0, 0));
  const int32_t fs[1] = {0}, arc_vs[2] = {v0, v1}, line_vs[2] = {v1, v0};
  const int e_arc = blocks::add_entity(b, GCO_EDGE, 'g', create_edge(2200, arc, 1, fs, arc_vs));
  const int e_line = blocks::add_entity(b, GCO_EDGE, 'g', create_edge(2200, line, 1, fs, line_vs));
  gco::face* f = create_face(2100, 0, plane, 1, 2, 1);
  f->nedges[0] = 2;
  f->edgeptr[0] = e_arc, f->direction[0] = 1;
  f->edgecurve[0] = create_pcurve(702, 2, 5, arcuv.data(), arc_knots, zero, 0, ext, 0, 1, 0, 0, 0);
  f->edgeptr[1] = e_line, f->direction[1] = 1;
  f->edgecurve[1] = make_pcurve({{-1, 0, 0}, {1, 0, 0}}, {0, 0, 0});
  s.face = blocks::add_entity(b, GCO_FACE, 'g', f);
  gco::pproj proj = make_proj(s.face, {0.3, 0.2, -1}, kO, kX, kY);
  built r;
  ASSERT_EQ(run_projection(b, &proj, &r), 0);
  EXPECT_EQ(static_cast<gco::pcurve*>(b->slots[line].record)->trim_flag, 0);  // trimmed in place
  expect_layout(&r.out, 2, 2, 2, GCO_PLANE, {GCO_PSURFACE, GCO_PLANE});
  const auto* side = static_cast<const gco::psurface*>(r.out.slots[5].record);
  EXPECT_EQ(side->rational, 1);
  EXPECT_NEAR(side->rows[1][4 * 1 + 3], w, 1e-15);
  expect_sound_solid(&r.out, M_PI, 2);
}

// A disc of radius 1 on z = 2 bounded by one closed rational circle: its one use is its own
// neighbour, so its side face meets itself along the vertical edge at the circle's start.
// Projected obliquely onto z = 0: volume 2 pi.
TEST(ProjectedPrimitive, DiscBoundedByOneClosedEdge) {
  freshrun::reset_run();
  source s;
  gco_block* b = s.b();
  blocks::add_point(b, 9, 9, 9);
  const double o[3] = {0, 0, 2}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0}, zero[3] = {0, 0, 0};
  const int plane = blocks::add_entity(b, GCO_PLANE, 'g', create_plane(2500, 0, 0, 1, -2, o, u, v));
  const double start[3] = {1, 0, 2};
  const int v0 = blocks::add_entity(b, GCO_VERTEX, 'g', create_vertex(2300, start, 0, 0, nullptr));
  const double w = std::sqrt(0.5);
  const double c[9][3] = {{1, 0, 1}, {1, 1, w}, {0, 1, 1}, {-1, 1, w}, {-1, 0, 1},
                          {-1, -1, w}, {0, -1, 1}, {1, -1, w}, {1, 0, 1}};
  const double knots[10] = {0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1}, ext[2] = {0, 1};
  std::vector<double> pts;
  for (const auto& p : c) pts.insert(pts.end(), {p[0], p[1], 0.0, p[2]});
  const int circle = blocks::add_entity(b, GCO_PCURVE, 'g',
                                        create_pcurve(702, 2, 9, pts.data(), knots, o, 0, ext, 0, 1, 1, 0, 0));
  const int32_t fs[1] = {0}, vs[2] = {v0, v0};
  const int e = blocks::add_entity(b, GCO_EDGE, 'g', create_edge(2200, circle, 1, fs, vs));
  gco::face* f = create_face(2100, 0, plane, 1, 1, 1);
  f->nedges[0] = 1;
  f->edgeptr[0] = e;
  f->edgecurve[0] = create_pcurve(702, 2, 9, pts.data(), knots, zero, 0, ext, 0, 1, 1, 0, 0);
  s.face = blocks::add_entity(b, GCO_FACE, 'g', f);
  gco::pproj proj = make_proj(s.face, {0.25, -0.3, -1}, kO, kX, kY);
  built r;
  ASSERT_EQ(run_projection(b, &proj, &r), 0);
  expect_layout(&r.out, 1, 1, 1, GCO_PLANE, {GCO_PSURFACE});
  const auto* side = gco_record_of<gco::face>(&r.out, 6, GCO_FACE);
  ASSERT_TRUE(side);
  EXPECT_EQ(side->edgeptr[1], side->edgeptr[3]);
  expect_sound_solid(&r.out, 2 * M_PI, 2);
}

// ---- preparation ----

TEST(ProjectedPrimitive, DirectionsAreTidied) {
  struct row {
    vec3 in, out;
    int rc;
  };
  const row rows[] = {
      {{1e-5, 0, 0.99999}, {0, 0, 1}, 0},     // small part dropped, nearly unit made unit
      {{0.5, 0, 0}, {0.5, 0, 0}, 0},          // a length far from 1 is kept
      {{0.6, -0.8, 2e-5}, {0.6, -0.8, 0}, 0},
      {{1e-5, -1e-5, 5e-5}, {1e-5, -1e-5, 5e-5}, -1},  // all below the tolerance: left
  };
  for (const row& r : rows) {
    double v[3] = {r.in[0], r.in[1], r.in[2]};
    EXPECT_EQ(tidy_direction(v, 1e-4), r.rc);
    for (int j = 0; j < 3; ++j) EXPECT_DOUBLE_EQ(v[j], r.out[j]) << j;
  }
  gco::pproj p = make_proj(0, {0, 1e-5, -1.00001}, kO, {0.99999, 2e-5, 0}, {0, 1, 0});
  tidy_projection_vectors(&p, 1e-4);
  const double want[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  EXPECT_EQ(p.direction[2], -1.0);
  EXPECT_EQ(p.direction[1], 0.0);
  for (int j = 0; j < 9; ++j) EXPECT_EQ(p.frame[j], want[j]) << j;
}

// A 3 x 2 psurface whose first row is (0, 0, 0), (x1, 0, 0.5), (x2, 0, 1), V along z: the
// second point lies behind the line along V through the first when x1 < 0.
TEST(ProjectedPrimitive, FoldedBoundaryEndsAreMirroredOrReported) {
  struct row {
    double x1, x2, want_x1;
    bool warned;
    bool far_end;
  };
  const row rows[] = {
      {-0.01, 0.2, 0.01, false, false},   // mirrored across the line
      {-0.01, 0.2, 0.01, false, true},    // the same at the row's far end
      {-0.1, 0.2, -0.1, true, false},     // deeper than the tolerance: reported, left
      {-0.03, 0.02, -0.03, false, false}, // the third point not far enough ahead: left
      {0.01, 0.2, 0.01, false, false},    // no fold
  };
  const double V[3] = {0, 0, 1};
  for (const row& r : rows) {
    freshrun::reset_run();
    double first[3][3] = {{0, 0, 0}, {r.x1, 0, 0.5}, {r.x2, 0, 1}};
    std::vector<double> net;
    for (int c = 0; c < 3; ++c) {
      const double* p = first[r.far_end ? 2 - c : c];
      net.insert(net.end(), {p[0] + 5, p[1] + 7, p[2], 1.0});
    }
    for (int c = 0; c < 3; ++c) net.insert(net.end(), {5.0 + c, 9.0, 0.5 * c, 1.0});
    const double knots[4] = {0, 0, 1, 1}, vk[2] = {0, 1}, origin[3] = {-5, -7, 0};
    gco::psurface* s = create_psurface(802, 2, 1, 3, 2, net.data(), 0, knots, vk, origin, 0, 0, 0, 0, 0, 0, 0);
    testsupport::run_log_capture log;
    fix_reentrant_surface_ends(s, V, 0.05);
    EXPECT_NEAR(s->rows[0][4 * 1] - 5, r.want_x1, 1e-12);
    // The point as stored, relative to the surface origin (-5, -7, 0).
    EXPECT_EQ(log.has("Warning for project surface edge - reentrant at\n    4.900000 7.000000 0.500000\n"),
              r.warned)
        << log.str();
    free_psurface(&s);
  }
  // The same fold in a pcurve edge curve of a face.
  freshrun::reset_run();
  source src;
  plane_face pf{{square(0, 0, 2, 3)}, {0, 0, 3}, kX, kY, PCURVE2, {}};
  build_source(pf, &src);
  gco::face* f = gco_record_of<gco::face>(src.b(), src.face, GCO_FACE);
  const auto* e = gco_record_of<gco::edge>(src.b(), f->edgeptr[0], GCO_EDGE);
  auto* pc = gco_record_of<gco::pcurve>(src.b(), e->curvid, GCO_PCURVE);
  // The edge (0, 0, 3) -> (2, 0, 3) seen along y: its middle point moved behind its start.
  const double U[3] = {0, 1, 0};
  pc->points[4] = -0.02 - pc->origin[0];
  {
    testsupport::run_log_capture log;
    fix_reentrant_edge_curve_ends(src.b(), f, U, 0.05);
    EXPECT_NEAR(pc->points[4] + pc->origin[0], 0.02, 1e-12);
    EXPECT_FALSE(log.has("reentrant"));
  }
  pc->points[4] = -0.5 - pc->origin[0];
  testsupport::run_log_capture log;
  fix_reentrant_edge_curve_ends(src.b(), f, U, 0.05);
  EXPECT_NEAR(pc->points[4] + pc->origin[0], -0.5, 1e-12);
  EXPECT_TRUE(log.has("Warning for project primitive edge curve - reentrant at\n    ")) << log.str();
}

// Boundary rows snapped within 0.001: onto their point, line or plane, or left when a
// point lies 0.0011 off the plane that 0.0009 would be snapped onto.
TEST(ProjectedPrimitive, BoundaryRowsAreSnappedToPointLineOrPlane) {
  struct row {
    const char* name;
    std::vector<vec3> in, out;
  };
  const std::vector<row> rows = {
      {"degenerate", {{0, 0, 0}, {0.3, 0.2, 0}, {0.1, 0.4, 0.1}, {0.0009, 0, 0}},
       {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
      {"linear", {{0, 0, 0}, {1, 0.0009, 0}, {2, 0, -0.0009}, {3, 0, 0}},
       {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}},
      {"planar within 0.0009", {{0, 0, 0}, {1, 1, 0.0009}, {2, 1.5, 0}, {3, 0, 0}},
       {{0, 0, 0}, {1, 1, 0}, {2, 1.5, 0}, {3, 0, 0}}},
      {"0.0011 off its plane", {{0, 0, 0}, {1, 1, 0.0011}, {2, 1.5, 0}, {3, 0, 0}},
       {{0, 0, 0}, {1, 1, 0.0011}, {2, 1.5, 0}, {3, 0, 0}}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<double> net;
    for (const vec3& p : r.in) net.insert(net.end(), {p[0], p[1], p[2], 0.5});
    for (const vec3& p : r.in) net.insert(net.end(), {p[0], p[1] + 4, 1.0, 1.0});
    const double uk[5] = {0, 0, 0.5, 1, 1}, vk[2] = {0, 1}, origin[3] = {10, 20, 30};
    gco::psurface* s = create_psurface(802, 2, 1, 4, 2, net.data(), 0, uk, vk, origin, 0, 0, 1, 0, 0, 0, 0);
    EXPECT_EQ(straighten_psurface_boundaries(s, 0.001), 0);
    for (int c = 0; c < 4; ++c) {
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(s->rows[0][4 * c + j], r.out[c][j], 1e-12) << c << "," << j;
      EXPECT_EQ(s->rows[0][4 * c + 3], 0.5);  // weights kept
      EXPECT_NEAR(s->rows[1][4 * c + 2], 1.0, 1e-12);
    }
    free_psurface(&s);
  }
  // The same limit for a face's edge curve under a unit factor of 10 (0.01 / 10).
  for (double off : {0.0009, 0.0011}) {
    freshrun::reset_run();
    run_options.units_factor = 10;
    source src;
    plane_face pf{{square(0, 0, 2, 3)}, {0, 0, 3}, kX, kY, PCURVE2, {}};
    build_source(pf, &src);
    gco::face* f = gco_record_of<gco::face>(src.b(), src.face, GCO_FACE);
    const auto* e = gco_record_of<gco::edge>(src.b(), f->edgeptr[0], GCO_EDGE);
    auto* pc = gco_record_of<gco::pcurve>(src.b(), e->curvid, GCO_PCURVE);
    pc->points[4 + 1] += off;
    const double before = pc->points[4 + 1];
    straighten_project_face_geometry(src.b(), src.face);
    EXPECT_NEAR(pc->points[4 + 1], off < 0.001 ? before - off : before, 1e-12) << off;
    run_options.units_factor = 1;
  }
}

// The side face of a quadratic top edge (0, 0, 0), (1, d, 0), (2, 0, 0) over its
// projection at z = -3: planar while d stays within 0.01 / units of the plane through the
// chord and the projection's middle point (0.001 with a unit factor of 10), else refused
// for the ruled face.
TEST(ProjectedPrimitive, PlanarSideFaceWithinTheFlatnessLimit) {
  freshrun::reset_run();
  run_options.units_factor = 10;
  for (double d : {0.0009, 0.0011}) {
    SCOPED_TRACE(d);
    const double top_pts[12] = {0, 0, 0, 1, 1, d, 0, 1, 2, 0, 0, 1};
    const double bot_pts[12] = {0, 0, -3, 1, 1, 0, -3, 1, 2, 0, -3, 1};
    const double knots[4] = {0, 0, 1, 1}, ext[2] = {0, 1}, o[3] = {0, 0, 0};
    gco::pcurve* top = create_pcurve(702, 2, 3, top_pts, knots, o, 0, ext, 0, 0, 0, 0, 0);
    gco::pcurve* bot = create_pcurve(702, 2, 3, bot_pts, knots, o, 0, ext, 0, 0, 0, 0, 0);
    const int edges[4] = {11, 0, 12, 13};
    gco::plane* p = nullptr;
    gco::face* f = nullptr;
    const int rc = build_project_planar_side_face(top, bot, 1, 0, 5, -1, edges, &p, &f);
    EXPECT_EQ(rc, d < 0.001 ? 0 : -1);
    if (rc == 0) {
      // Normal U x W for U = x and W towards (2, 0, -3): along +y.
      EXPECT_NEAR(p->b, 1.0, 1e-12);
      ASSERT_EQ(face_edge_use_count(f), 3);
      EXPECT_EQ(f->edgeptr[1], 12);
      EXPECT_EQ(f->direction[0], 1);
      EXPECT_EQ(f->direction[1], -1);
      EXPECT_EQ(f->direction[2], -1);
      free_plane(&p);
      free_face(&f);
    } else {
      EXPECT_EQ(p, nullptr);
      EXPECT_EQ(f, nullptr);
    }
    free_pcurve(&top);
    free_pcurve(&bot);
  }
  run_options.units_factor = 1;
}

// ---- failures ----

TEST(ProjectedPrimitive, RefusalsNameTheirReason) {
  struct row {
    const char* name;
    std::vector<vec3> corners;
    vec3 V;
    int change;  // 0 none, 1 a use without an edge, 2 a lone vertex use, 3 surface a string,
                 // 4 an edge curve that is a point
    const char* message;
  };
  const std::vector<row> rows = {
      {"V parallel to the plane", square(0, 0, 2, 3), {1e-5, 1, 0.005}, 0, "Projection vector and plane are parallel\n"},
      {"vertices on both sides", {{0, 0, -1}, {2, 0, -1}, {2, 2, 1}, {0, 2, 1}}, {0, 0, -1}, 0,
       "Projection direction altered sides - invalid projection\n"},
      {"face lying in the plane", square(0, 0, 2, 0), {0, 0, -1}, 0, "lies in the projection plane"},
      {"a use without an edge", square(0, 0, 2, 3), {0, 0, -1}, 1, "names no edge"},
      {"a lone vertex use", square(0, 0, 2, 3), {0, 0, -1}, 2, "names no edge"},
      {"a surface of another type", square(0, 0, 2, 3), {0, 0, -1}, 3, " unsupported face type 3\n"},
      {"an edge curve of another type", square(0, 0, 2, 3), {0, 0, -1}, 4,
       "Unsupported face edge geometry curve  type 1 curve "},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    freshrun::reset_run();
    source s;
    const vec3 u = unit(sub(r.corners[1], r.corners[0])), v = unit(sub(r.corners[3], r.corners[0]));
    plane_face pf{{r.corners}, r.corners[0], u, v, PCURVE1, {}};
    build_source(pf, &s);
    gco::face* f = gco_record_of<gco::face>(s.b(), s.face, GCO_FACE);
    if (r.change == 1) f->edgeptr[1] = 0;
    if (r.change == 2) f->edgeptr[1] = -static_cast<gco::edge*>(s.b()->slots[f->edgeptr[0]].record)->vertid[0];
    if (r.change == 3) f->surfid = blocks::add_entity(s.b(), GCO_STRING, 'g', create_string({{-1}}));
    if (r.change == 4)
      static_cast<gco::edge*>(s.b()->slots[f->edgeptr[2]].record)->curvid = blocks::add_point(s.b(), 1, 2, 3);
    gco::pproj proj = make_proj(s.face, r.V, kO, kX, kY);
    testsupport::run_log_capture log;
    built b;
    EXPECT_EQ(run_projection(s.b(), &proj, &b), -1);
    EXPECT_TRUE(log.has(r.message)) << log.str();
    // The preparation's repairs stay after a refusal.
    if (r.change == 0) {
      EXPECT_EQ(proj.direction[0], 0.0);
    }
  }
}

}  // namespace
