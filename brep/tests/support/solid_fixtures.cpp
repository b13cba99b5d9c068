#include "support/solid_fixtures.h"

#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "brep/faces/analytic_srev.h"
#include "brep/faces/face_boundary.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/cone.h"
#include "gco/records/cylinder.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/torus.h"
#include "gco/records/vertex.h"
#include "geometry/surfaces/surface_to_psurface.h"
#include "support/face_fixtures.h"

namespace solidfix {

namespace {

constexpr double kPi = 3.14159265358979323846;

using facefix::add_entity;

void cross(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

// p = c + a x + b y.
void at(const double* c, double a, const double* x, double b, const double* y, double* p) {
  for (int i = 0; i < 3; ++i) p[i] = c[i] + a * x[i] + b * y[i];
}

// Arc c + r (cos t x + sin t y), t in a0..a1 (x, y unit and perpendicular): the conic keeps
// its orientation by rows (columns x, y, x cross y) and its centre in its own frame.
gco::conic* arc(const double* c, double r, const double* x, const double* y, double a0,
                double a1) {
  double z[3];
  cross(x, y, z);
  const double m[9] = {x[0], y[0], z[0], x[1], y[1], z[1], x[2], y[2], z[2]};
  double l[3];
  for (int j = 0; j < 3; ++j) l[j] = m[j] * c[0] + m[3 + j] * c[1] + m[6 + j] * c[2];
  return create_conic(200, l, r, a0, a1, m);
}

gco::string* segment(const double* a, const double* b) {
  const double xyz[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
  return create_string({gco::string_item{301, 2, xyz}, gco::string_item{304, 0, nullptr}});
}

// Plane through org with unit, perpendicular axes u and v (normal u x v).
int add_plane(gco_block* b, const double* org, const double* u, const double* v) {
  double n[3];
  cross(u, v, n);
  const double d = -(n[0] * org[0] + n[1] * org[1] + n[2] * org[2]);
  return add_entity(b, GCO_PLANE, 'g', create_plane(2500, n[0], n[1], n[2], d, org, u, v));
}

// Degree-1 uv line from (u0, v0) to (u1, v1).
gco::pcurve* uv_line(double u0, double v0, double u1, double v1) {
  const double xyzw[8] = {u0, v0, 0.0, 1.0, u1, v1, 0.0, 1.0};
  const double knots[2] = {0.0, 1.0}, zero[3] = {0.0, 0.0, 0.0};
  return create_pcurve(702, 1, 2, xyzw, knots, zero, 0, knots, 0, 0, 0, 0, 0);
}

// The analytic surface in the form asked for, added to the block; -1 when a conversion
// fails. The analytic record is the builder's and is freed here unless it is added.
template <class T>
int add_curved_surface(gco_block* b, int type, T* rec, surface_form form,
                       int (*to_srev)(T*, gco::srevolution**)) {
  if (!rec) return -1;
  if (form == surface_form::analytic) return add_entity(b, type, 'g', rec);
  gco::srevolution* sr = nullptr;
  const int rc = to_srev(rec, &sr);
  T* r = rec;
  if constexpr (std::is_same_v<T, gco::cylinder>) free_cylinder(&r);
  if constexpr (std::is_same_v<T, gco::cone>) free_cone(&r);
  if constexpr (std::is_same_v<T, gco::sphere>) free_sphere(&r);
  if constexpr (std::is_same_v<T, gco::torus>) free_torus(&r);
  if (rc != 0) return -1;
  if (form == surface_form::srevolution) return add_entity(b, GCO_SREVOLUTION, 'g', sr);
  gco::psurface* ps = nullptr;
  const int prc = srev_to_psurface(sr, &ps);
  free_srevolution(&sr);
  if (prc != 0) return -1;
  return add_entity(b, GCO_PSURFACE, 'g', ps);
}

int cylinder_srev(gco::cylinder* c, gco::srevolution** out) { return cylinder_to_srev(c, out); }

// Topology gathered while a fixture adds its geometry; build() makes the faces and the solid
// and fills in the links back (edge faces, vertex edge lists, solids).
struct solid_builder {
  gco_block* b;
  struct edge_ends {
    int id, v0, v1;
  };
  struct use {
    int edge, dir;
    gco::pcurve* uv;  // exact uv curve, or null for generate_face_edge_data
  };
  struct face_spec {
    int surface, dirn;
    std::vector<std::vector<use>> loops;
  };
  std::vector<int> vertices;
  std::vector<edge_ends> edges;
  std::vector<face_spec> faces;

  explicit solid_builder(gco_block* block) : b(block) {}

  int vertex(const double* p) {
    const int id = add_entity(b, GCO_VERTEX, 'g', create_vertex(2300, p, 0, 0, nullptr));
    vertices.push_back(id);
    return id;
  }
  int edge(int curve_type, void* curve, int v0, int v1) {
    const int c = add_entity(b, curve_type, 'g', curve);
    const int32_t faces0[2] = {0, 0};
    const int32_t verts[2] = {v0, v1};
    const int id = add_entity(b, GCO_EDGE, 'g', create_edge(2200, c, 1, faces0, verts));
    edges.push_back({id, v0, v1});
    return id;
  }
  void face(int surface, int dirn, std::vector<std::vector<use>> loops) {
    faces.push_back({surface, dirn, std::move(loops)});
  }

  solid_fixture build() {
    solid_fixture fx;
    std::vector<std::vector<int>> edge_faces(edges.size());
    std::vector<bool> exact;
    for (const face_spec& fs : faces) {
      int nuses = 0;
      for (const auto& l : fs.loops) nuses += (int)l.size();
      gco::face* f = create_face(2100, 0, fs.surface, (int)fs.loops.size(), nuses, fs.dirn);
      int k = 0;
      bool all_exact = true;
      for (size_t l = 0; l < fs.loops.size(); ++l) {
        f->nedges[l] = (int)fs.loops[l].size();
        for (const use& u : fs.loops[l]) {
          f->edgeptr[k] = u.edge;
          f->direction[k] = u.dir;
          f->edgecurve[k] = u.uv;
          all_exact = all_exact && u.uv;
          ++k;
        }
      }
      const int fid = add_entity(b, GCO_FACE, 'g', f);
      fx.faces.push_back(fid);
      exact.push_back(all_exact);
      for (const auto& l : fs.loops)
        for (const use& u : l)
          for (size_t e = 0; e < edges.size(); ++e)
            if (edges[e].id == u.edge) edge_faces[e].push_back(fid);
    }
    std::vector<int32_t> fids(fx.faces.begin(), fx.faces.end());
    const int32_t nf[1] = {(int32_t)fids.size()};
    const int solid = add_entity(b, GCO_BSOLID, 'n', create_bsolid(2400, 0, 1, nf, fids.data()));
    for (int fid : fx.faces) static_cast<gco::face*>(b->slots[fid].record)->solid = solid;
    for (size_t e = 0; e < edges.size(); ++e) {
      auto* er = static_cast<gco::edge*>(b->slots[edges[e].id].record);
      er->nface = edge_faces[e].size() < 2 ? (int)edge_faces[e].size() : 2;
      for (int k = 0; k < 2; ++k) er->faceid[k] = k < er->nface ? edge_faces[e][k] : -1;
    }
    for (int v : vertices) {
      std::vector<int32_t> list;
      for (const edge_ends& e : edges) {
        if (e.v0 == v) list.push_back(e.id);
        if (e.v1 == v) list.push_back(e.id);
      }
      auto* vr = static_cast<gco::vertex*>(b->slots[v].record);
      vr->solid = solid;
      delete[] vr->edgelist;
      vr->edgelist = nullptr;
      vr->ncurves = (int)list.size();
      if (!list.empty()) {
        vr->edgelist = new int32_t[list.size()];
        for (size_t i = 0; i < list.size(); ++i) vr->edgelist[i] = list[i];
      }
    }
    for (size_t i = 0; i < fx.faces.size(); ++i)
      if (!exact[i] && generate_face_edge_data(b, fx.faces[i], kUvTol, 1) != 0) return fx;
    fx.solid = solid;
    return fx;
  }
};

// Box corner v at (v & 1, v >> 1 & 1, v >> 2 & 1) times the box size; face f runs through
// its corners kBoxFaces[f] counter-clockwise seen from outside, its plane's u axis from the
// first corner to the second and its v axis from the first to the last.
const int kBoxEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                              {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
const int kBoxFaces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
constexpr int kBoxBottom = 4, kBoxTop = 5;

// The six box faces, their planes and edges; extra[f] are further loops of face f (holes).
void add_box(solid_builder& t, const double size[3],
             std::vector<std::vector<std::vector<solid_builder::use>>> extra, int* planes) {
  gco_block* b = t.b;
  auto corner = [&](int v, double* p) {
    for (int k = 0; k < 3; ++k) p[k] = ((v >> k) & 1) * size[k];
  };
  double frame[6][3][3];  // org, u, v per face
  for (int f = 0; f < 6; ++f) {
    double p0[3], p1[3], p3[3];
    corner(kBoxFaces[f][0], p0);
    corner(kBoxFaces[f][1], p1);
    corner(kBoxFaces[f][3], p3);
    for (int k = 0; k < 3; ++k) {
      frame[f][0][k] = p0[k];
      frame[f][1][k] = p1[k] - p0[k];
      frame[f][2][k] = p3[k] - p0[k];
    }
    for (int a = 1; a < 3; ++a) {
      const double* w = frame[f][a];
      const double n = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
      for (int k = 0; k < 3; ++k) frame[f][a][k] /= n;
    }
    planes[f] = add_plane(b, frame[f][0], frame[f][1], frame[f][2]);
  }
  int verts[8];
  for (int v = 0; v < 8; ++v) {
    double p[3];
    corner(v, p);
    verts[v] = t.vertex(p);
  }
  int edges[12];
  for (int e = 0; e < 12; ++e) {
    double a[3], c[3];
    corner(kBoxEdges[e][0], a);
    corner(kBoxEdges[e][1], c);
    edges[e] = t.edge(GCO_STRING, segment(a, c), verts[kBoxEdges[e][0]], verts[kBoxEdges[e][1]]);
  }
  for (int f = 0; f < 6; ++f) {
    auto uv_of = [&](int v, double* uv) {
      double p[3];
      corner(v, p);
      for (int a = 0; a < 2; ++a) {
        uv[a] = 0.0;
        for (int k = 0; k < 3; ++k) uv[a] += (p[k] - frame[f][0][k]) * frame[f][1 + a][k];
      }
    };
    std::vector<solid_builder::use> loop;
    for (int k = 0; k < 4; ++k) {
      const int a = kBoxFaces[f][k], c = kBoxFaces[f][(k + 1) % 4];
      double ua[2], uc[2];
      uv_of(a, ua);
      uv_of(c, uc);
      for (int e = 0; e < 12; ++e) {
        const int dir = kBoxEdges[e][0] == a && kBoxEdges[e][1] == c   ? 1
                        : kBoxEdges[e][0] == c && kBoxEdges[e][1] == a ? -1
                                                                       : 0;
        if (dir) loop.push_back({edges[e], dir, uv_line(ua[0], ua[1], uc[0], uc[1])});
      }
    }
    std::vector<std::vector<solid_builder::use>> loops = {loop};
    for (auto& l : extra[f]) loops.push_back(l);
    t.face(planes[f], 1, loops);
  }
}

// Frame of the round fixtures: X the reference axis, A the axis, Y = A x X.
const double kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kA[3] = {0, 0, 1};

const double kCylC[3] = {0.4, -0.3, 0.2};
constexpr double kCylR = 1.25, kCylH = 2.5;
const double kSphC[3] = {0.5, 0.25, -0.5};
constexpr double kSphR = 1.7;
const double kConeC[3] = {0.2, 0.1, 0.3};
constexpr double kConeR = 1.5, kConeAngle = -0.5;
const double kTorC[3] = {0.1, 0.2, 0.3};
constexpr double kTorR = 3.0, kTorr = 0.8;
const double kBlock[3] = {4.0, 4.0, 2.0};
const double kHoleC[3] = {2.0, 2.0, 0.0};
constexpr double kHoleR = 1.0;
const double kRound[3] = {3.0, 2.0, 1.5};
constexpr double kRoundR = 0.5;
constexpr double kRunBend = 3.0, kRunR = 0.5, kRunL = 1.5;

// The seam line and the two circles of a cylinder face about C (radius r, height h):
// the loop counter-clockwise in (u along the axis, v the angle).
struct cylinder_edges {
  int seam, lower, upper;
};
cylinder_edges add_cylinder_edges(solid_builder& t, const double* C, double r, double h) {
  double a0[3], a1[3], top[3];
  at(C, r, kX, 0.0, kY, a0);
  at(a0, h, kA, 0.0, kY, a1);
  at(C, h, kA, 0.0, kY, top);
  const int va = t.vertex(a0), vb = t.vertex(a1);
  cylinder_edges ce;
  ce.seam = t.edge(GCO_STRING, segment(a0, a1), va, vb);
  ce.lower = t.edge(GCO_CONIC, arc(C, r, kX, kY, 0.0, 2 * kPi), va, va);
  ce.upper = t.edge(GCO_CONIC, arc(top, r, kX, kY, 0.0, 2 * kPi), vb, vb);
  return ce;
}

}  // namespace

solid_fixture add_cube(gco_block* b, double a) {
  solid_builder t(b);
  const double size[3] = {a, a, a};
  int planes[6];
  add_box(t, size, std::vector<std::vector<std::vector<solid_builder::use>>>(6), planes);
  return t.build();
}

solid_fixture add_cylinder_solid(gco_block* b, surface_form form) {
  solid_builder t(b);
  const int s = add_curved_surface(b, GCO_CYLINDER, create_cylinder(3000, kCylR, kCylC, kX, kA),
                                   form, cylinder_srev);
  if (s < 0) return {};
  const cylinder_edges ce = add_cylinder_edges(t, kCylC, kCylR, kCylH);
  double top[3];
  at(kCylC, kCylH, kA, 0.0, kX, top);
  const int bottom_plane = add_plane(b, kCylC, kY, kX);  // normal -A
  const int top_plane = add_plane(b, top, kX, kY);       // normal +A
  // The cylinder's normal points at its axis: into the solid.
  t.face(s, -1, {{{ce.seam, 1, nullptr}, {ce.upper, 1, nullptr}, {ce.seam, -1, nullptr},
                  {ce.lower, -1, nullptr}}});
  t.face(bottom_plane, 1, {{{ce.lower, -1, nullptr}}});
  t.face(top_plane, 1, {{{ce.upper, 1, nullptr}}});
  return t.build();
}

solid_fixture add_sphere_solid(gco_block* b, surface_form form) {
  solid_builder t(b);
  const int s = add_curved_surface(b, GCO_SPHERE, create_sphere(3200, kSphR, kSphC, kX, kA), form,
                                   sphere_to_srev);
  if (s < 0) return {};
  double south[3], north[3];
  at(kSphC, -kSphR, kA, 0.0, kX, south);
  at(kSphC, kSphR, kA, 0.0, kX, north);
  const int vs = t.vertex(south), vn = t.vertex(north);
  const int seam = t.edge(GCO_CONIC, arc(kSphC, kSphR, kX, kA, -kPi / 2, kPi / 2), vs, vn);
  // (u latitude, v longitude): the seam at v = 0 and 2 pi, the poles at u = +-pi/2.
  t.face(s, -1, {{{seam, 1, nullptr}, {0, 1, nullptr}, {seam, -1, nullptr}, {0, 1, nullptr}}});
  return t.build();
}

solid_fixture add_cone_solid(gco_block* b, surface_form form) {
  solid_builder t(b);
  const int s = add_curved_surface(b, GCO_CONE,
                                   create_cone(3100, kConeR, kConeAngle, kConeC, kX, kA), form,
                                   cone_to_srev);
  if (s < 0) return {};
  const double slant = kConeR / std::sin(-kConeAngle);
  double p0[3], apex[3];
  at(kConeC, kConeR, kX, 0.0, kY, p0);
  at(kConeC, slant * std::cos(kConeAngle), kA, 0.0, kX, apex);
  const int v0 = t.vertex(p0), va = t.vertex(apex);
  const int seam = t.edge(GCO_STRING, segment(p0, apex), v0, va);
  const int circle = t.edge(GCO_CONIC, arc(kConeC, kConeR, kX, kY, 0.0, 2 * kPi), v0, v0);
  const int base = add_plane(b, kConeC, kY, kX);  // normal -A
  // (u the slant distance from the base circle, v the angle): the apex at u = slant.
  t.face(s, -1, {{{seam, 1, nullptr}, {0, 1, nullptr}, {seam, -1, nullptr},
                  {circle, -1, nullptr}}});
  t.face(base, 1, {{{circle, -1, nullptr}}});
  return t.build();
}

solid_fixture add_torus_solid(gco_block* b, surface_form form) {
  solid_builder t(b);
  const int s = add_curved_surface(b, GCO_TORUS, create_torus(3300, kTorR, kTorr, kTorC, kX, kA),
                                   form, torus_to_srev);
  if (s < 0) return {};
  double p[3], tube_c[3];
  at(kTorC, kTorR + kTorr, kX, 0.0, kY, p);
  at(kTorC, kTorR, kX, 0.0, kY, tube_c);
  const int v = t.vertex(p);
  // (u around the tube, v around the axis): the tube circle at v = 0, the ring at u = 0.
  const int tube = t.edge(GCO_CONIC, arc(tube_c, kTorr, kX, kA, 0.0, 2 * kPi), v, v);
  const int ring = t.edge(GCO_CONIC, arc(kTorC, kTorR + kTorr, kX, kY, 0.0, 2 * kPi), v, v);
  t.face(s, -1, {{{tube, 1, nullptr}, {ring, 1, nullptr}, {tube, -1, nullptr},
                  {ring, -1, nullptr}}});
  return t.build();
}

solid_fixture add_bored_block(gco_block* b, surface_form form) {
  solid_builder t(b);
  const int s = add_curved_surface(b, GCO_CYLINDER,
                                   create_cylinder(3000, kHoleR, kHoleC, kX, kA), form,
                                   cylinder_srev);
  if (s < 0) return {};
  const cylinder_edges ce = add_cylinder_edges(t, kHoleC, kHoleR, kBlock[2]);
  std::vector<std::vector<std::vector<solid_builder::use>>> holes(6);
  // Seen from outside the top face runs round the hole clockwise, the bottom face too.
  holes[kBoxTop] = {{{ce.upper, -1, nullptr}}};
  holes[kBoxBottom] = {{{ce.lower, 1, nullptr}}};
  int planes[6];
  add_box(t, kBlock, holes, planes);
  // The hole's normal points at its axis: out of the solid.
  t.face(s, 1, {{{ce.seam, 1, nullptr}, {ce.upper, 1, nullptr}, {ce.seam, -1, nullptr},
                 {ce.lower, -1, nullptr}}});
  return t.build();
}

double cube_volume(double a) { return a * a * a; }
double cylinder_solid_volume() { return kPi * kCylR * kCylR * kCylH; }
double sphere_solid_volume() { return 4.0 / 3.0 * kPi * kSphR * kSphR * kSphR; }
double cone_solid_volume() {
  return kPi * kConeR * kConeR * (kConeR / std::tan(-kConeAngle)) / 3.0;
}
double torus_solid_volume() { return 2.0 * kPi * kPi * kTorR * kTorr * kTorr; }
double bored_block_volume() {
  return kBlock[0] * kBlock[1] * kBlock[2] - kPi * kHoleR * kHoleR * kBlock[2];
}

solid_fixture add_rounded_block(gco_block* b, surface_form form) {
  solid_builder t(b);
  const double a = kRound[0], w = kRound[1], c = kRound[2], R = kRoundR;
  const double C[3] = {a - R, w - R, 0.0}, Ct[3] = {a - R, w - R, c};
  const int s = add_curved_surface(b, GCO_CYLINDER, create_cylinder(3000, R, C, kX, kA), form,
                                   cylinder_srev);
  if (s < 0) return {};
  // Bottom corners counter-clockwise seen from above, the fillet between the third and
  // fourth; the top ones above them.
  const double xy[5][2] = {{0, 0}, {a, 0}, {a, w - R}, {a - R, w}, {0, w}};
  int vb[5], vt[5];
  for (int k = 0; k < 5; ++k) {
    const double p[3] = {xy[k][0], xy[k][1], 0.0}, q[3] = {xy[k][0], xy[k][1], c};
    vb[k] = t.vertex(p);
    vt[k] = t.vertex(q);
  }
  auto corner = [&](int k, bool top, double* p) {
    p[0] = xy[k][0];
    p[1] = xy[k][1];
    p[2] = top ? c : 0.0;
  };
  int eb[5], et[5], ev[5];
  for (int k = 0; k < 5; ++k) {
    const int n = (k + 1) % 5;
    double p0[3], p1[3], q0[3], q1[3];
    corner(k, false, p0);
    corner(n, false, p1);
    corner(k, true, q0);
    corner(n, true, q1);
    if (k == 2) {
      eb[k] = t.edge(GCO_CONIC, arc(C, R, kX, kY, 0.0, kPi / 2), vb[k], vb[n]);
      et[k] = t.edge(GCO_CONIC, arc(Ct, R, kX, kY, 0.0, kPi / 2), vt[k], vt[n]);
    } else {
      eb[k] = t.edge(GCO_STRING, segment(p0, p1), vb[k], vb[n]);
      et[k] = t.edge(GCO_STRING, segment(q0, q1), vt[k], vt[n]);
    }
    ev[k] = t.edge(GCO_STRING, segment(p0, q0), vb[k], vt[k]);
  }
  const double o[3] = {0, 0, 0}, top[3] = {0, 0, c}, xa[3] = {a, 0, 0}, yw[3] = {0, w, 0};
  using U = solid_builder::use;
  t.face(add_plane(b, o, kY, kX), 1,  // z = 0, normal -z
         {{U{eb[4], -1, nullptr}, U{eb[3], -1, nullptr}, U{eb[2], -1, nullptr},
           U{eb[1], -1, nullptr}, U{eb[0], -1, nullptr}}});
  t.face(add_plane(b, top, kX, kY), 1,  // z = c, normal +z
         {{U{et[0], 1, nullptr}, U{et[1], 1, nullptr}, U{et[2], 1, nullptr},
           U{et[3], 1, nullptr}, U{et[4], 1, nullptr}}});
  t.face(add_plane(b, o, kX, kA), 1,  // y = 0, normal -y
         {{U{eb[0], 1, nullptr}, U{ev[1], 1, nullptr}, U{et[0], -1, nullptr},
           U{ev[0], -1, nullptr}}});
  t.face(add_plane(b, xa, kY, kA), 1,  // x = a, normal +x
         {{U{eb[1], 1, nullptr}, U{ev[2], 1, nullptr}, U{et[1], -1, nullptr},
           U{ev[1], -1, nullptr}}});
  // The fillet's normal points at its axis, into the solid.
  t.face(s, -1,
         {{U{ev[2], 1, nullptr}, U{et[2], 1, nullptr}, U{ev[3], -1, nullptr},
           U{eb[2], -1, nullptr}}});
  t.face(add_plane(b, yw, kA, kX), 1,  // y = w, normal +y
         {{U{ev[4], 1, nullptr}, U{et[3], -1, nullptr}, U{ev[3], -1, nullptr},
           U{eb[3], 1, nullptr}}});
  t.face(add_plane(b, o, kA, kY), 1,  // x = 0, normal -x
         {{U{ev[0], 1, nullptr}, U{et[4], -1, nullptr}, U{ev[4], -1, nullptr},
           U{eb[4], 1, nullptr}}});
  return t.build();
}

solid_fixture add_pipe_run(gco_block* b, surface_form form) {
  solid_builder t(b);
  const double Rb = kRunBend, r = kRunR, L = kRunL;
  const double mY[3] = {0, -1, 0}, mA[3] = {0, 0, -1};
  const double CA[3] = {-L, -Rb, 0}, CB[3] = {Rb, 0, 0}, O[3] = {0, 0, 0};
  // First run along +x, its reference axis -y; the bend about z from -y (v = 0) to +x
  // (v = pi / 2); the second run along +y, its reference axis +x. Every section circle
  // turns as its run's v does (the torus's u turns the other way there). The runs' surfaces
  // start a radius before them, so that no run ends where its surface does.
  const double SA[3] = {-L - r, -Rb, 0}, SB[3] = {Rb, -r, 0};
  const int sa = add_curved_surface(b, GCO_CYLINDER, create_cylinder(3000, r, SA, mY, kX), form,
                                    cylinder_srev);
  const int st = add_curved_surface(b, GCO_TORUS, create_torus(3300, Rb, r, O, mY, kA), form,
                                    torus_to_srev);
  const int sb = add_curved_surface(b, GCO_CYLINDER, create_cylinder(3000, r, SB, kX, kY), form,
                                    cylinder_srev);
  if (sa < 0 || st < 0 || sb < 0) return {};
  const double p0[3] = {-L, -Rb - r, 0}, p1[3] = {0, -Rb - r, 0}, p2[3] = {Rb + r, 0, 0},
               p3[3] = {Rb + r, L, 0};
  const double c1[3] = {0, -Rb, 0}, c3[3] = {Rb, L, 0};
  const int v0 = t.vertex(p0), v1 = t.vertex(p1), v2 = t.vertex(p2), v3 = t.vertex(p3);
  const int seam_a = t.edge(GCO_STRING, segment(p0, p1), v0, v1);
  const int ring = t.edge(GCO_CONIC, arc(O, Rb + r, mY, kX, 0.0, kPi / 2), v1, v2);
  const int seam_b = t.edge(GCO_STRING, segment(p2, p3), v2, v3);
  const int e0 = t.edge(GCO_CONIC, arc(CA, r, mY, mA, 0.0, 2 * kPi), v0, v0);
  const int e1 = t.edge(GCO_CONIC, arc(c1, r, mY, mA, 0.0, 2 * kPi), v1, v1);
  const int e2 = t.edge(GCO_CONIC, arc(CB, r, kX, mA, 0.0, 2 * kPi), v2, v2);
  const int e3 = t.edge(GCO_CONIC, arc(c3, r, kX, mA, 0.0, 2 * kPi), v3, v3);
  using U = solid_builder::use;
  // The round faces' normals point at their centre lines, into the solid.
  t.face(sa, -1, {{U{seam_a, 1, nullptr}, U{e1, 1, nullptr}, U{seam_a, -1, nullptr},
                   U{e0, -1, nullptr}}});
  t.face(st, -1, {{U{e1, -1, nullptr}, U{ring, 1, nullptr}, U{e2, 1, nullptr},
                   U{ring, -1, nullptr}}});
  t.face(sb, -1, {{U{seam_b, 1, nullptr}, U{e3, 1, nullptr}, U{seam_b, -1, nullptr},
                   U{e2, -1, nullptr}}});
  t.face(add_plane(b, CA, kA, kY), 1, {{U{e0, -1, nullptr}}});  // normal -x
  t.face(add_plane(b, c3, kA, kX), 1, {{U{e3, 1, nullptr}}});   // normal +y
  return t.build();
}

double pipe_run_volume() { return kPi * kRunR * kRunR * (2 * kRunL + kRunBend * kPi / 2); }

double rounded_block_volume() {
  return kRound[0] * kRound[1] * kRound[2] - (1.0 - kPi / 4) * kRoundR * kRoundR * kRound[2];
}

const std::vector<named_solid>& all_solid_fixtures() {
  using F = surface_form;
  static const std::vector<named_solid> list = {
      {"cube", [](gco_block* b, F) { return add_cube(b, 1.5); }, F::analytic, cube_volume(1.5), 0},
      {"cylinder", add_cylinder_solid, F::analytic, cylinder_solid_volume(), 0},
      {"cylinder_srev", add_cylinder_solid, F::srevolution, cylinder_solid_volume(), 0},
      {"cylinder_psurface", add_cylinder_solid, F::psurface, cylinder_solid_volume(), 0},
      {"sphere", add_sphere_solid, F::analytic, sphere_solid_volume(), 0},
      {"sphere_srev", add_sphere_solid, F::srevolution, sphere_solid_volume(), 0},
      {"sphere_psurface", add_sphere_solid, F::psurface, sphere_solid_volume(), 0},
      {"cone", add_cone_solid, F::analytic, cone_solid_volume(), 0},
      {"cone_srev", add_cone_solid, F::srevolution, cone_solid_volume(), 0},
      {"cone_psurface", add_cone_solid, F::psurface, cone_solid_volume(), 0},
      {"torus", add_torus_solid, F::analytic, torus_solid_volume(), 1},
      {"torus_srev", add_torus_solid, F::srevolution, torus_solid_volume(), 1},
      {"torus_psurface", add_torus_solid, F::psurface, torus_solid_volume(), 1},
      {"bored_block", add_bored_block, F::analytic, bored_block_volume(), 1},
      {"bored_block_srev", add_bored_block, F::srevolution, bored_block_volume(), 1},
      {"bored_block_psurface", add_bored_block, F::psurface, bored_block_volume(), 1},
  };
  return list;
}

solid_fixture add_block_solid(gco_block* b, double x, double y, double z) {
  solid_builder t(b);
  const double size[3] = {x, y, z};
  int planes[6];
  add_box(t, size, std::vector<std::vector<std::vector<solid_builder::use>>>(6), planes);
  return t.build();
}

solid_fixture add_upright_cylinder(gco_block* b, double r, double h, surface_form form) {
  solid_builder t(b);
  const double C[3] = {0.0, 0.0, 0.0};
  const int s = add_curved_surface(b, GCO_CYLINDER, create_cylinder(3000, r, C, kX, kA), form,
                                   cylinder_srev);
  if (s < 0) return {};
  const cylinder_edges ce = add_cylinder_edges(t, C, r, h);
  double top[3];
  at(C, h, kA, 0.0, kX, top);
  const int bottom_plane = add_plane(b, C, kY, kX);  // normal -z
  const int top_plane = add_plane(b, top, kX, kY);   // normal +z
  t.face(s, -1, {{{ce.seam, 1, nullptr}, {ce.upper, 1, nullptr}, {ce.seam, -1, nullptr},
                  {ce.lower, -1, nullptr}}});
  t.face(bottom_plane, 1, {{{ce.lower, -1, nullptr}}});
  t.face(top_plane, 1, {{{ce.upper, 1, nullptr}}});
  return t.build();
}

solid_fixture add_square_sheet(gco_block* b, double a) {
  solid_builder t(b);
  const double org[3] = {0.0, 0.0, 0.0};
  const int plane = add_plane(b, org, kX, kY);
  const double p[4][3] = {{0, 0, 0}, {a, 0, 0}, {a, a, 0}, {0, a, 0}};
  int v[4];
  for (int k = 0; k < 4; ++k) v[k] = t.vertex(p[k]);
  std::vector<solid_builder::use> loop;
  for (int k = 0; k < 4; ++k) {
    const int n = (k + 1) % 4;
    const int e = t.edge(GCO_STRING, segment(p[k], p[n]), v[k], v[n]);
    loop.push_back({e, 1, uv_line(p[k][0], p[k][1], p[n][0], p[n][1])});
  }
  t.face(plane, 1, {loop});
  solid_fixture fx = t.build();
  if (fx.solid < 0) return fx;
  b->slots[fx.solid].header->type = GCO_OSOLID;  // the record stays a B-rep solid record
  return fx;
}

}  // namespace solidfix
