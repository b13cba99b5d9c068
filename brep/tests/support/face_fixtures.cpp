/*
 * Fills a gco block with small B-rep models whose numbers are known in closed form, so that face
 * boundary code has something exact to work on. A typical builder adds a surface, then lets a
 * local topo object collect vertices, curves and edges as they enter the block and remember the
 * loops of the face. The final build() writes the faces and the solid, and then patches the ids
 * that point backwards. That order matters because records refer to each other by the id that
 * add_entity hands out. The sheet builders take another path: they add a closed surface and let
 * the library make the topology.
 */
#include "support/face_fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "brep/faces/closed_surface_sheets.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/cone.h"
#include "gco/records/cylinder.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/records/torus.h"
#include "gco/records/vertex.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"

namespace facefix {

namespace {

constexpr double kPi = 3.14159265358979323846;

void cross(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

// Needs a nonzero vector, since the length is used as a divisor without a check. The box passes
// differences of distinct corners, and add_plane passes the cross product of two perpendicular
// directions.
void unit(double* a) {
  const double n = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  for (int i = 0; i < 3; ++i) a[i] /= n;
}

// p = c + a x + b y (+ h z).
void at(const double* c, double a, const double* x, double b, const double* y, double* p) {
  // A zero coefficient drops its term from the sum, but the vector behind it is still read, so
  // callers with one direction pass some other valid vector as a filler.
  for (int i = 0; i < 3; ++i) p[i] = c[i] + a * x[i] + b * y[i];
}

// Orientation matrix by rows whose columns are x, y and x cross y.
void frame_rows(const double* x, const double* y, double* m) {
  double z[3];
  cross(x, y, z);
  const double rows[9] = {x[0], y[0], z[0], x[1], y[1], z[1], x[2], y[2], z[2]};
  for (int i = 0; i < 9; ++i) m[i] = rows[i];
}

// The conic stores its centre in its own frame: M^T c.
void local_centre(const double* m, const double* c, double* l) {
  // Entry j is the dot product of column j with c. The transpose undoes the rotation only while
  // the columns are orthonormal, so x and y must be unit and perpendicular. For the upper circle
  // of add_cylinder_seam, the columns (0,0,1), (1,0,0), (0,1,0) and the centre (1, 2, 0.5) give
  // (0.5, 1, 2).
  for (int j = 0; j < 3; ++j) l[j] = m[j] * c[0] + m[3 + j] * c[1] + m[6 + j] * c[2];
}

// Arc c + r (cos t x + sin t y), t in a0..a1 (x, y unit and perpendicular).
gco::conic* arc(const double* c, double r, const double* x, const double* y, double a0,
                double a1) {
  // The angles are measured from x towards y, so the order of the two axes sets the direction of
  // travel. Edges list their vertices in that same order, with a0 at the first vertex and a1 at
  // the second.
  double m[9], l[3];
  frame_rows(x, y, m);
  local_centre(m, c, l);
  return create_conic(200, l, r, a0, a1, m);
}

// Ellipse c + a cos t x + b sin t y.
gco::conic* ellipse(const double* c, double a, double b, const double* x, const double* y,
                    double a0, double a1) {
  double m[9], l[3];
  frame_rows(x, y, m);
  local_centre(m, c, l);
  return create_conic(204, l, 0.0, a, b, a0, a1, m);
}

gco::string* polyline(const std::vector<double>& xyz) {
  // The point count is the number of doubles over three, so xyz must hold whole triples. The
  // second item has a count of zero and no data.
  return create_string({gco::string_item{301, (int)xyz.size() / 3, xyz.data()},
                        gco::string_item{304, 0, nullptr}});
}

gco::string* segment(const double* a, const double* b) {
  return polyline({a[0], a[1], a[2], b[0], b[1], b[2]});
}

// Kind 'n', stored knots without the outermost pair.
gco::pcurve* nurbs(int degree, const std::vector<double>& xyzw, const std::vector<double>& knots,
                   const double* origin = nullptr) {
  // A curve with n points of degree p takes n + p - 1 knots here, two fewer than the full clamped
  // vector: 5 points of degree 2 take 6. The first and last stored knots become the parameter
  // extent, so the list must not be empty. The origin shifts the whole curve, which lets one set
  // of control points serve for a moved copy.
  const double zero[3] = {0, 0, 0};
  const double ext[2] = {knots.front(), knots.back()};
  return create_pcurve(702, degree, (int)xyzw.size() / 4, xyzw.data(), knots.data(),
                       origin ? origin : zero, 0, ext, 0, 0, 0, 0, 0);
}

// Topology gathered while a fixture adds its geometry; build() makes the faces and the
// solid and fills in what names them (edge faces, vertex edge lists, solids).
struct topo {
  // Borrowed from the caller: topo appends to the block but does not free it.
  gco_block* b;
  struct edge_ends {
    int id, v0, v1;
  };
  std::vector<int> vertices;
  std::vector<edge_ends> edges;
  // A use is normally an edge id with direction 1 or -1 for along or against the edge. Two special
  // values occur: 0 for a null edge at a sphere pole, and a negated vertex id for a loop that is a
  // single point.
  struct face_spec {
    int surface;
    std::vector<std::vector<std::pair<int, int>>> loops;  // (use, direction)
  };
  std::vector<face_spec> faces;

  explicit topo(gco_block* block) : b(block) {}

  int vertex(const double* p) {
    // The solid and the edge list are left empty here because neither is known yet; build() sets
    // both.
    const int id = add_entity(b, GCO_VERTEX, 'g', create_vertex(2300, p, 0, 0, nullptr));
    vertices.push_back(id);
    return id;
  }
  int edge(int curve_type, void* curve, int v0, int v1) {
    // The curve goes in first because the edge record names it by id. This also means an edge
    // can't have id 0, which keeps the null-edge value distinct from real edges. The face ids
    // given here are placeholders that build() overwrites.
    const int c = add_entity(b, curve_type, 'g', curve);
    const int32_t faces0[2] = {0, 0};
    const int32_t verts[2] = {v0, v1};
    const int id = add_entity(b, GCO_EDGE, 'g', create_edge(2200, c, 1, faces0, verts));
    edges.push_back({id, v0, v1});
    return id;
  }
  void face(int surface, std::vector<std::vector<std::pair<int, int>>> loops) {
    // This stores the loops without touching the block, so faces get their ids in build(), after
    // the geometry they refer to.
    faces.push_back({surface, std::move(loops)});
  }

  // Call this once, after the last vertex, edge and face have been added. Faces are written first
  // because the solid lists their ids, then the solid's id is written back into the faces and
  // vertices.
  fixture build(int solid_type) {
    fixture fx;
    std::vector<std::vector<int>> edge_faces(edges.size());
    for (const face_spec& fs : faces) {
      int nuses = 0;
      // The uses of all loops lie end to end in edgeptr and direction, and nedges tells where each
      // loop stops. The plane with a hole gets nedges {1, 1}, edgeptr {outer, hole} and direction
      // {1, -1}. Null edges and vertex uses count here too.
      for (const auto& l : fs.loops) nuses += (int)l.size();
      gco::face* f = create_face(2100, 0, fs.surface, (int)fs.loops.size(), nuses, 1);
      int k = 0;
      for (size_t l = 0; l < fs.loops.size(); ++l) {
        f->nedges[l] = (int)fs.loops[l].size();
        for (const auto& [use, dir] : fs.loops[l]) {
          f->edgeptr[k] = use;
          f->direction[k] = dir;
          ++k;
        }
      }
      const int fid = add_entity(b, GCO_FACE, 'g', f);
      fx.faces.push_back(fid);
      // A seam that a face uses both ways is entered twice with the same face id. Uses that are 0
      // or negative match no edge and leave no back reference.
      for (const auto& l : fs.loops)
        for (const auto& [use, dir] : l)
          for (size_t e = 0; e < edges.size(); ++e)
            if (edges[e].id == use) edge_faces[e].push_back(fid);
    }
    std::vector<int32_t> fids(fx.faces.begin(), fx.faces.end());
    const int32_t nf[1] = {(int32_t)fids.size()};
    // An open solid gets 1 as its second argument and a closed one gets 0. The box is the one
    // fixture that asks for a closed solid; the other callers pass GCO_OSOLID.
    fx.solid = add_entity(b, solid_type, 'n',
                          create_bsolid(2400, solid_type == GCO_OSOLID ? 1 : 0, 1, nf, fids.data()));
    for (int fid : fx.faces) static_cast<gco::face*>(b->slots[fid].record)->solid = fx.solid;
    for (size_t e = 0; e < edges.size(); ++e) {
      auto* er = static_cast<gco::edge*>(b->slots[edges[e].id].record);
      // At most two faces fit in an edge record. A box edge gets two different faces, a cylinder
      // seam gets the same face in both places, and the circle of the sphere cap gets one face and
      // -1.
      er->nface = (int)std::min<size_t>(2, edge_faces[e].size());
      for (int k = 0; k < 2; ++k)
        er->faceid[k] = k < er->nface ? edge_faces[e][k] : -1;
    }
    for (int v : vertices) {
      std::vector<int32_t> list;
      // Both ends are tested separately, so a closed edge is listed twice at its vertex. In
      // add_cylinder_seam each vertex ends up with three entries: the seam once and its circle
      // twice.
      for (const edge_ends& e : edges) {
        if (e.v0 == v) list.push_back(e.id);
        if (e.v1 == v) list.push_back(e.id);
      }
      auto* vr = static_cast<gco::vertex*>(b->slots[v].record);
      vr->solid = fx.solid;
      delete[] vr->edgelist;
      vr->edgelist = nullptr;
      vr->ncurves = (int)list.size();
      // The apex vertex of the cone bounds no edge, so it keeps a null list and a count of zero.
      if (!list.empty()) {
        vr->edgelist = new int32_t[list.size()];
        for (size_t i = 0; i < list.size(); ++i) vr->edgelist[i] = list[i];
      }
    }
    return fx;
  }
};

int add_plane(gco_block* b, const double* org, const double* u, const double* v) {
  double n[3];
  cross(u, v, n);
  unit(n);
  // Chosen so that n . p + d = 0 for points on the plane. For the tilted plane through (1, 1, 1)
  // with normal (0, -0.5, 0.866), d is about -0.366.
  const double d = -(n[0] * org[0] + n[1] * org[1] + n[2] * org[2]);
  return add_entity(b, GCO_PLANE, 'g', create_plane(2500, n[0], n[1], n[2], d, org, u, v));
}

// Box corner v at (v & 1, v >> 1 & 1, v >> 2 & 1) scaled by the box size.
const double kBoxSize[3] = {2.0, 3.0, 1.5};
// Edges 0 to 3 run along x, 4 to 7 along y and 8 to 11 along z, each from the lower corner to the
// higher one.
const int kBoxEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                              {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
// Each row walks around one face so that (second - first) x (fourth - first) points out of the
// box. Row 0 is the side x = 0: its steps are +z and +y, and z x y = -x. Reordering a row can turn
// the normal and the loop directions around.
const int kBoxFaces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};

void box_corner(int v, double* p) {
  // Corner 5 is binary 101, which gives (2, 0, 1.5).
  for (int k = 0; k < 3; ++k) p[k] = ((v >> k) & 1) * kBoxSize[k];
}

}  // namespace

int add_entity(gco_block* block, int type, char subordinate, void* record) {
  if (block->count >= block->capacity) grow_gco_block(block, 16);
  // The id is the slot's index in the block, so an empty block hands out 0 first. The slot
  // reference is taken after any growth, so that it refers to the slot array as it stands after
  // that call.
  const int id = block->count++;
  gco_slot& s = block->slots[id];
  s.id = 100 + id;
  s.second_id = -1;
  s.header = create_entity_header(600, type, 1, 'm', 'y', 'y', subordinate);
  s.record = record;
  return id;
}

fixture add_box(gco_block* b) {
  topo t(b);
  int planes[6];
  for (int f = 0; f < 6; ++f) {
    double p0[3], p1[3], p3[3], u[3], v[3];
    box_corner(kBoxFaces[f][0], p0);
    box_corner(kBoxFaces[f][1], p1);
    box_corner(kBoxFaces[f][3], p3);
    // The second and fourth corners are the neighbours of the first, so u and v are perpendicular
    // edge directions that span the face.
    for (int k = 0; k < 3; ++k) u[k] = p1[k] - p0[k], v[k] = p3[k] - p0[k];
    unit(u);
    unit(v);
    planes[f] = add_plane(b, p0, u, v);
  }
  int verts[8];
  for (int v = 0; v < 8; ++v) {
    double p[3];
    box_corner(v, p);
    verts[v] = t.vertex(p);
  }
  int edges[12];
  for (int e = 0; e < 12; ++e) {
    double a[3], c[3];
    box_corner(kBoxEdges[e][0], a);
    box_corner(kBoxEdges[e][1], c);
    // One edge is a three-point string (its middle point on the line).
    gco::string* s = e == 0 ? polyline({a[0], a[1], a[2], 0.7, a[1], a[2], c[0], c[1], c[2]})
                            : segment(a, c);
    edges[e] = t.edge(GCO_STRING, s, verts[kBoxEdges[e][0]], verts[kBoxEdges[e][1]]);
  }
  for (int f = 0; f < 6; ++f) {
    std::vector<std::pair<int, int>> loop;
    for (int k = 0; k < 4; ++k) {
      // The step from the fourth corner wraps back to the first. Each step matches one edge, and
      // the direction says whether the face walks it from low to high corner. Edge 0 is used
      // forwards by the face y = 0 and backwards by the face z = 0, as two neighbours facing
      // outwards must do.
      const int a = kBoxFaces[f][k], c = kBoxFaces[f][(k + 1) % 4];
      for (int e = 0; e < 12; ++e) {
        if (kBoxEdges[e][0] == a && kBoxEdges[e][1] == c) loop.push_back({edges[e], 1});
        if (kBoxEdges[e][0] == c && kBoxEdges[e][1] == a) loop.push_back({edges[e], -1});
      }
    }
    t.face(planes[f], {loop});
  }
  return t.build(GCO_BSOLID);
}

fixture add_plane_ellipse_hole(gco_block* b) {
  topo t(b);
  const double c30 = std::cos(kPi / 6), s30 = std::sin(kPi / 6);
  const double org[3] = {1.0, 1.0, 1.0}, u[3] = {1, 0, 0}, v[3] = {0, c30, s30};
  const int pl = add_plane(b, org, u, v);
  double p[3], hc[3], hp[3];
  // The closed ellipse needs one vertex, placed at angle 0 where the curve starts and ends; it
  // serves as both ends of the edge.
  at(org, 3.0, u, 0.0, v, p);
  const int v0 = t.vertex(p);
  const int outer = t.edge(GCO_CONIC, ellipse(org, 3.0, 2.0, u, v, 0.0, 2 * kPi), v0, v0);
  // Measured from the ellipse centre, the hole spans -0.3..1.3 along u and -0.6..1.0 along v, well
  // inside the half axes 3 and 2. It turns the same way as the outer curve, so its use has
  // direction -1.
  at(org, 0.5, u, 0.2, v, hc);
  at(hc, 0.8, u, 0.0, v, hp);
  const int v1 = t.vertex(hp);
  const int hole = t.edge(GCO_CONIC, arc(hc, 0.8, u, v, 0.0, 2 * kPi), v1, v1);
  t.face(pl, {{{outer, 1}}, {{hole, -1}}});
  return t.build(GCO_OSOLID);
}

fixture add_cylinder_seam(gco_block* b) {
  topo t(b);
  const double C[3] = {1.0, -1.0, 0.5}, X[3] = {0, 0, 1}, A[3] = {0, 1, 0};
  double Y[3];
  // Y completes the frame so that X x Y = A. Arcs built on X and Y therefore turn about the axis
  // in the positive sense.
  cross(A, X, Y);
  const double r = 2.0, h = 3.0;
  const int s = add_entity(b, GCO_CYLINDER, 'g', create_cylinder(3000, r, C, X, A));
  double a0[3], a1[3], top[3];
  at(C, r, X, 0.0, Y, a0);
  at(a0, h, A, 0.0, Y, a1);
  at(C, h, A, 0.0, Y, top);
  const int va = t.vertex(a0), vb = t.vertex(a1);
  const int seam = t.edge(GCO_STRING, segment(a0, a1), va, vb);
  const int upper = t.edge(GCO_CONIC, arc(top, r, X, Y, 0.0, 2 * kPi), vb, vb);
  const int lower = t.edge(GCO_CONIC, arc(C, r, X, Y, 0.0, 2 * kPi), va, va);
  // With u along the axis and v the angle, the loop goes up the seam at v = 0, round the top, down
  // the seam at v = 2 pi and back round the bottom. One seam edge thus stands for two opposite
  // sides of the uv rectangle.
  t.face(s, {{{seam, 1}, {upper, 1}, {seam, -1}, {lower, -1}}});
  return t.build(GCO_OSOLID);
}

fixture add_cylinder_ellipse_band(gco_block* b) {
  topo t(b);
  const double C[3] = {0.0, 0.5, -0.5}, X[3] = {1, 0, 0}, A[3] = {0, 0, 1};
  double Y[3];
  cross(A, X, Y);
  const double r = 1.5, h = 2.0, beta = 0.5;
  const int s = add_entity(b, GCO_CYLINDER, 'g', create_cylinder(3000, r, C, X, A));
  // The section by the plane through C + h A with normal cos(beta) A - sin(beta) X is the
  // ellipse C + h A + (r / cos beta) cos v x' + r sin v Y, x' = cos(beta) X + sin(beta) A,
  // whose angle is the cylinder's v: its u is h + r tan(beta) cos v.
  double centre[3], xp[3], a0[3], a1[3];
  at(C, h, A, 0.0, X, centre);
  for (int i = 0; i < 3; ++i) xp[i] = std::cos(beta) * X[i] + std::sin(beta) * A[i];
  at(C, r, X, 0.0, Y, a0);
  // This is the ellipse point at v = 0, about 2.82 above the lower circle. On the far side the
  // section drops to 2 - 0.82 = 1.18, still above zero, so the two ends of the band don't meet. A
  // larger beta or smaller h can break this.
  at(a0, h + r * std::tan(beta), A, 0.0, Y, a1);
  const int va = t.vertex(a0), vb = t.vertex(a1);
  const int seam = t.edge(GCO_STRING, segment(a0, a1), va, vb);
  const int top =
      t.edge(GCO_CONIC, ellipse(centre, r / std::cos(beta), r, xp, Y, 0.0, 2 * kPi), vb, vb);
  const int lower = t.edge(GCO_CONIC, arc(C, r, X, Y, 0.0, 2 * kPi), va, va);
  t.face(s, {{{seam, 1}, {top, 1}, {seam, -1}, {lower, -1}}});
  return t.build(GCO_OSOLID);
}

fixture add_sphere_cap(gco_block* b) {
  topo t(b);
  const double C[3] = {0.5, 0.5, 0.5}, X[3] = {1, 0, 0}, A[3] = {0, 0, 1};
  double Y[3];
  cross(A, X, Y);
  const double r = 1.5, lat = 0.35, lon = 2.8, theta = 0.6;
  const int s = add_entity(b, GCO_SPHERE, 'g', create_sphere(3200, r, C, X, A));
  // The small circle at angle theta about the direction n (latitude lat, longitude lon),
  // away from the poles and the seam.
  double n[3], e[3], w[3], centre[3], p0[3];
  for (int i = 0; i < 3; ++i)
    n[i] = std::cos(lat) * (std::cos(lon) * X[i] + std::sin(lon) * Y[i]) + std::sin(lat) * A[i];
  // e points east at n and w = n x e, so e, w and n are a right-handed frame and the circle runs
  // counterclockwise about n. With these numbers the cap covers latitudes -0.25 to 0.95 and
  // longitudes of about 2.16 to 3.44; keep clear of the poles when changing them.
  for (int i = 0; i < 3; ++i) e[i] = -std::sin(lon) * X[i] + std::cos(lon) * Y[i];
  cross(n, e, w);
  at(C, r * std::cos(theta), n, 0.0, e, centre);
  at(centre, r * std::sin(theta), e, 0.0, w, p0);
  const int v0 = t.vertex(p0);
  const int circle = t.edge(GCO_CONIC, arc(centre, r * std::sin(theta), e, w, 0.0, 2 * kPi), v0, v0);
  t.face(s, {{{circle, 1}}});
  return t.build(GCO_OSOLID);
}

fixture add_sphere_lune(gco_block* b) {
  topo t(b);
  const double C[3] = {0.5, 0.5, 0.5}, X[3] = {1, 0, 0}, A[3] = {0, 0, 1};
  double Y[3];
  cross(A, X, Y);
  const double r = 1.5;
  const int s = add_entity(b, GCO_SPHERE, 'g', create_sphere(3200, r, C, X, A));
  double south[3], north[3], E1[3];
  at(C, -r, A, 0.0, X, south);
  at(C, r, A, 0.0, X, north);
  at(C, 0.0, X, 1.0, Y, E1);
  // Taking C away again leaves the direction Y up to rounding, which is where the meridian v =
  // pi/2 lies.
  for (int i = 0; i < 3; ++i) E1[i] -= C[i];
  const int vs = t.vertex(south), vn = t.vertex(north);
  const int m0 = t.edge(GCO_CONIC, arc(C, r, X, A, -kPi / 2, kPi / 2), vs, vn);
  const int m1 = t.edge(GCO_CONIC, arc(C, r, E1, A, -kPi / 2, kPi / 2), vs, vn);
  // Both meridians run from south to north, so the second is used backwards. The null edges
  // between them stand for the pole points, which are whole sides of the uv rectangle although
  // they have no length in space.
  t.face(s, {{{m0, 1}, {0, 1}, {m1, -1}, {0, 1}}});
  return t.build(GCO_OSOLID);
}

fixture add_cone_apex(gco_block* b) {
  topo t(b);
  const double C[3] = {0.2, 0.3, -0.1}, X[3] = {0, 1, 0}, A[3] = {1, 0, 0};
  double Y[3];
  cross(A, X, Y);
  const double r = 1.0, alpha = 0.4, u1 = 1.0;
  const int s = add_entity(b, GCO_CONE, 'g', create_cone(3100, r, alpha, C, X, A));
  double centre[3], p0[3], apex[3];
  at(C, u1 * std::cos(alpha), A, 0.0, X, centre);
  // u is measured along the slope: the radius is r + u sin(alpha) and the height u cos(alpha). At
  // u = 1 that gives about 1.389 and 0.921. The radius reaches zero at u = -r / sin(alpha), about
  // -2.568, which puts the apex about 2.365 below C.
  const double rr = r + u1 * std::sin(alpha);
  at(centre, rr, X, 0.0, Y, p0);
  at(C, -r / std::sin(alpha) * std::cos(alpha), A, 0.0, X, apex);
  const int v0 = t.vertex(p0);
  const int va = t.vertex(apex);
  const int circle = t.edge(GCO_CONIC, arc(centre, rr, X, Y, 0.0, 2 * kPi), v0, v0);
  // The apex is its own loop, and the minus sign marks the id as a vertex and not an edge. The
  // surface was added before it, so the id is above 0 and the sign isn't lost.
  t.face(s, {{{circle, 1}}, {{-va, 1}}});
  return t.build(GCO_OSOLID);
}

fixture add_torus_patch(gco_block* b) {
  topo t(b);
  const double C[3] = {0, 0, 1}, X[3] = {1, 0, 0}, A[3] = {0, 0, 1};
  double Y[3];
  cross(A, X, Y);
  const double R = 3.0, r = 1.0, u0 = 0.3, u1 = 2.0, v0 = 0.5, v1 = 2.2;
  const int s = add_entity(b, GCO_TORUS, 'g', create_torus(3300, R, r, C, X, A));
  auto point = [&](double u, double v, double* p) {
    double E[3];
    for (int i = 0; i < 3; ++i) E[i] = std::cos(v) * X[i] + std::sin(v) * Y[i];
    for (int i = 0; i < 3; ++i) p[i] = C[i] + (R + r * std::cos(u)) * E[i] + r * std::sin(u) * A[i];
  };
  // Tube circle at v: centre C + R E(v), axes E(v) and A, angle u.
  auto tube = [&](double v) {
    double E[3], c[3];
    for (int i = 0; i < 3; ++i) E[i] = std::cos(v) * X[i] + std::sin(v) * Y[i];
    at(C, R, E, 0.0, A, c);
    return arc(c, r, E, A, u0, u1);
  };
  // Circle about the axis at u: angle v.
  auto ring = [&](double u) {
    double c[3];
    at(C, r * std::sin(u), A, 0.0, X, c);
    return arc(c, R + r * std::cos(u), X, Y, v0, v1);
  };
  double p00[3], p10[3], p11[3], p01[3];
  // The corners come from the surface formula, and the arcs reach the same points through their
  // own centres and axes. A change to point() must be matched in tube() and ring(), or the edges
  // no longer meet their vertices.
  point(u0, v0, p00);
  point(u1, v0, p10);
  point(u1, v1, p11);
  point(u0, v1, p01);
  const int a = t.vertex(p00), bb = t.vertex(p10), c = t.vertex(p11), d = t.vertex(p01);
  const int e0 = t.edge(GCO_CONIC, tube(v0), a, bb);
  const int e1 = t.edge(GCO_CONIC, ring(u1), bb, c);
  const int e2 = t.edge(GCO_CONIC, tube(v1), d, c);
  const int e3 = t.edge(GCO_CONIC, ring(u0), a, d);
  t.face(s, {{{e0, 1}, {e1, 1}, {e2, -1}, {e3, -1}}});
  return t.build(GCO_OSOLID);
}

fixture add_nurbs_c0(gco_block* b) {
  topo t(b);
  const double zc[5] = {0.0, 0.6, 0.8, 0.5, 0.0};
  std::vector<double> net;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 5; ++c) {
      const double x = 0.5 * c;
      // The net is stored row by row with u running fastest, four doubles to a point. Row 1 lies
      // at y = 2 and is lifted by 0.2 x, so its last point is (2, 2, 0.4).
      net.insert(net.end(), {x, 2.0 * r, zc[c] + 0.2 * r * x, 1.0});
    }
  // A double knot in degree 2 makes the surface pass through the middle control points. In row 0
  // the slope dz/dx there jumps from 0.2 / 0.5 = 0.4 to -0.3 / 0.5 = -0.6, which is the ridge.
  const std::vector<double> uk = {0, 0, 0.5, 0.5, 1, 1}, vk = {0, 1};
  const double zero[3] = {0, 0, 0};
  const int s = add_entity(b, GCO_PSURFACE, 'g',
                           create_psurface(802, 2, 1, 5, 2, net.data(), 0.0, uk.data(), vk.data(),
                                           zero, 0, 0, 0, 0, 0, 0, 0));
  const std::vector<double> row0(net.begin(), net.begin() + 20), row1(net.begin() + 20, net.end());
  // A row takes 20 doubles, so offsets 0, 16, 20 and 36 are the four corners. These pointers go
  // into net, so it must not grow after this.
  const double* q00 = &net[0];
  const double* q10 = &net[16];
  const double* q01 = &net[20];
  const double* q11 = &net[36];
  const int a = t.vertex(q00), bb = t.vertex(q10), c = t.vertex(q11), d = t.vertex(q01);
  const int e0 = t.edge(GCO_PCURVE, nurbs(2, row0, uk), a, bb);
  const int e1 = t.edge(GCO_STRING, segment(q10, q11), bb, c);
  const int e2 = t.edge(GCO_PCURVE, nurbs(2, row1, uk), d, c);
  const int e3 = t.edge(GCO_STRING, segment(q00, q01), a, d);
  t.face(s, {{{e0, 1}, {e1, 1}, {e2, -1}, {e3, -1}}});
  return t.build(GCO_OSOLID);
}

fixture add_nurbs_c0_diagonal(gco_block* b) {
  topo t(b);
  const double zc[5] = {0.0, 0.6, 0.8, 0.5, 0.0};
  std::vector<double> net;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 5; ++c) {
      const double x = 0.5 * c;
      net.insert(net.end(), {x, 2.0 * r, zc[c] + 0.2 * r * x, 1.0});
    }
  const std::vector<double> uk = {0, 0, 0.5, 0.5, 1, 1}, vk = {0, 1};
  const double zero[3] = {0, 0, 0};
  const int s = add_entity(b, GCO_PSURFACE, 'g',
                           create_psurface(802, 2, 1, 5, 2, net.data(), 0.0, uk.data(), vk.data(),
                                           zero, 0, 0, 0, 0, 0, 0, 0));
  // The image of the uv line (1 - t, t) is cubic on each side of the knot line (quadratic in
  // u times linear in v): each half's Bezier points interpolate four of its surface points.
  std::vector<double> diag;
  for (int half = 0; half < 2; ++half) {
    double q[4][3];
    for (int k = 0; k < 4; ++k) {
      // The halves cover t = 0..0.5 and 0.5..1 and meet where u = 0.5. A sample interval that
      // crossed the knot line would mix two polynomials, and a single cubic would no longer fit
      // it.
      const double tt = 0.5 * half + k / 6.0;
      const double uv[2] = {1.0 - tt, tt};
      eval_surface_points(b, s, 1, uv, q[k]);
    }
    // Bernstein values at 1/3 and 2/3: (8, 12, 6, 1) / 27 and (1, 6, 12, 8) / 27.
    double p1[3], p2[3];
    for (int i = 0; i < 3; ++i) {
      // Traced for x, which equals 2u here: the first half samples 2, 5/3, 4/3, 1, so r1 = 45 - 16
      // - 1 = 28 and r2 = 36 - 2 - 8 = 26. That gives p1 = 30 / 18 = 5/3 and p2 = 24 / 18 = 4/3,
      // evenly spaced as a straight line requires.
      const double r1 = 27.0 * q[1][i] - 8.0 * q[0][i] - q[3][i];
      const double r2 = 27.0 * q[2][i] - q[0][i] - 8.0 * q[3][i];
      // 12 p1 + 6 p2 = r1, 6 p1 + 12 p2 = r2.
      p1[i] = (2.0 * r1 - r2) / 18.0;
      p2[i] = (2.0 * r2 - r1) / 18.0;
    }
    // The second half starts at the point where the first one ended, so its first point is left
    // out. The result is 7 points, which with degree 3 call for the 9 knots in dk.
    if (half == 0) diag.insert(diag.end(), {q[0][0], q[0][1], q[0][2], 1.0});
    diag.insert(diag.end(), {p1[0], p1[1], p1[2], 1.0, p2[0], p2[1], p2[2], 1.0, q[3][0],
                             q[3][1], q[3][2], 1.0});
  }
  const std::vector<double> dk = {0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1};
  const std::vector<double> row0(net.begin(), net.begin() + 20);
  const double* q00 = &net[0];
  const double* q10 = &net[16];
  const double* q01 = &net[20];
  const int a = t.vertex(q00), bb = t.vertex(q10), d = t.vertex(q01);
  const int e0 = t.edge(GCO_PCURVE, nurbs(2, row0, uk), a, bb);
  const int e1 = t.edge(GCO_PCURVE, nurbs(3, diag, dk), bb, d);
  const int e2 = t.edge(GCO_STRING, segment(q00, q01), a, d);
  t.face(s, {{{e0, 1}, {e1, 1}, {e2, -1}}});
  return t.build(GCO_OSOLID);
}

fixture add_srevolution(gco_block* b) {
  topo t(b);
  const double A[3] = {0, 0, 0}, B[3] = {0, 0, 1};
  const double g[9] = {1.0, 0.0, 0.0, 1.8, 0.0, 1.0, 1.2, 0.0, 2.0};
  const std::vector<double> knots = {0, 0, 1, 1};
  const double a0 = 0.2, a1 = 2.5;
  auto generator_at = [&](double ang) {
    std::vector<double> xyzw;
    for (int k = 0; k < 3; ++k) {
      const double x = g[3 * k], z = g[3 * k + 2];
      // Turning the control points turns the curve. The formula uses x alone as the radius, so the
      // generator must stay in the plane y = 0.
      xyzw.insert(xyzw.end(), {x * std::cos(ang), x * std::sin(ang), z, 1.0});
    }
    return nurbs(2, xyzw, knots);
  };
  gco::string* axis = segment(A, B);
  // The surface takes the generator at angle 0 together with the range a0..a1, while the two
  // boundary curves are made already turned to a0 and a1.
  void* gen_curve = generator_at(0.0);
  gco::generator* gen = create_generator(1200, GCO_PCURVE, &gen_curve);
  gco::pcurve* gp = static_cast<gco::pcurve*>(gen_curve);
  free_pcurve(&gp);
  gco::srevolution* sr = create_srevolution(1300, a0, a1, &axis, &gen);
  free_string(&axis);
  free_generator(&gen);
  const int s = add_entity(b, GCO_SREVOLUTION, 'g', sr);
  auto rotated = [&](int k, double ang, double* p) {
    p[0] = g[3 * k] * std::cos(ang), p[1] = g[3 * k] * std::sin(ang), p[2] = g[3 * k + 2];
  };
  double p00[3], p10[3], p11[3], p01[3];
  rotated(0, a0, p00);
  rotated(2, a0, p10);
  rotated(2, a1, p11);
  rotated(0, a1, p01);
  const double X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
  const double c0[3] = {0, 0, g[2]}, c1[3] = {0, 0, g[8]};
  const int a = t.vertex(p00), bb = t.vertex(p10), c = t.vertex(p11), d = t.vertex(p01);
  const int e0 = t.edge(GCO_PCURVE, generator_at(a0), a, bb);
  // The end circles take radius and height from the last and first control points, 1.2 at z = 2
  // and 1.0 at z = 0, because a clamped curve starts and ends on them.
  const int e1 = t.edge(GCO_CONIC, arc(c1, g[6], X, Y, a0, a1), bb, c);
  const int e2 = t.edge(GCO_PCURVE, generator_at(a1), d, c);
  const int e3 = t.edge(GCO_CONIC, arc(c0, g[0], X, Y, a0, a1), a, d);
  t.face(s, {{{e0, 1}, {e1, 1}, {e2, -1}, {e3, -1}}});
  return t.build(GCO_OSOLID);
}

fixture add_tcylinder(gco_block* b) {
  topo t(b);
  const std::vector<double> xyzw = {0, 0, 0, 1, 1, 1, 0, 1, 2, -1, 0, 1, 3, 0.5, 0, 1};
  const std::vector<double> knots = {0, 0, 0, 1, 1, 1};
  const double D0[3] = {0, 0, 0}, D1[3] = {0.3, 0.2, 2.0};
  void* dir = segment(D0, D1);
  void* curve = nurbs(3, xyzw, knots);
  gco::tcylinder* tc = create_tcylinder(1100, 0.0, 1.0, GCO_STRING, &dir, GCO_PCURVE, &curve);
  // The creation call takes untyped pointers and the free functions typed ones, hence the casts.
  // Both inputs are freed here, so the edges below build new curves.
  gco::string* ds = static_cast<gco::string*>(dir);
  free_string(&ds);
  gco::pcurve* cp = static_cast<gco::pcurve*>(curve);
  free_pcurve(&cp);
  const int s = add_entity(b, GCO_TCYLINDER, 'g', tc);
  // These repeat the first and last control points in xyzw and must be changed with them.
  const double g0[3] = {0, 0, 0}, g1[3] = {3, 0.5, 0};
  double h0[3], h1[3];
  for (int i = 0; i < 3; ++i) h0[i] = g0[i] + D1[i], h1[i] = g1[i] + D1[i];
  const int a = t.vertex(g0), bb = t.vertex(g1), c = t.vertex(h1), d = t.vertex(h0);
  const int e0 = t.edge(GCO_PCURVE, nurbs(3, xyzw, knots), a, bb);
  const int e1 = t.edge(GCO_STRING, segment(g1, h1), bb, c);
  // The far curve has the same control points with D1 as its origin, so it ends at h0 and h1
  // without a second point list.
  const int e2 = t.edge(GCO_PCURVE, nurbs(3, xyzw, knots, D1), d, c);
  const int e3 = t.edge(GCO_STRING, segment(g0, h0), a, d);
  t.face(s, {{{e0, 1}, {e1, 1}, {e2, -1}, {e3, -1}}});
  return t.build(GCO_OSOLID);
}

fixture add_rsurface(gco_block* b) {
  topo t(b);
  const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
  // With all weights 1 this is a parabola and not a circle: its middle point is (1.875, 1.875,
  // 1.5), about 2.65 from the z axis, while its ends are at 2.5.
  const std::vector<double> c2pts = {2.5, 0, 1.5, 1, 2.5, 2.5, 1.5, 1, 0, 2.5, 1.5, 1};
  const std::vector<double> knots = {0, 0, 1, 1};
  const double s1[3] = {2, 0, 0}, e1[3] = {0, 2, 0}, s2[3] = {2.5, 0, 1.5}, e2[3] = {0, 2.5, 1.5};
  void* c1 = arc(O, 2.0, X, Y, 0.0, kPi / 2);
  void* c2 = nurbs(2, c2pts, knots);
  gco::generator* g1 = create_generator(1200, GCO_CONIC, &c1);
  gco::generator* g2 = create_generator(1200, GCO_PCURVE, &c2);
  gco::conic* c1p = static_cast<gco::conic*>(c1);
  free_conic(&c1p);
  gco::pcurve* c2p = static_cast<gco::pcurve*>(c2);
  free_pcurve(&c2p);
  // The order is both start points and then both end points, not a walk around the patch.
  gco::string* corners = polyline({s1[0], s1[1], s1[2], s2[0], s2[1], s2[2], e1[0], e1[1], e1[2],
                                   e2[0], e2[1], e2[2]});
  gco::rsurface* rs = create_rsurface(1400, 0, 0, 0.0, 1.0, &corners, &g1, &g2);
  free_string(&corners);
  free_generator(&g1);
  free_generator(&g2);
  const int s = add_entity(b, GCO_RSURFACE, 'g', rs);
  // The vertices do go around the patch, s1, e1, e2, s2. Both curves run from start to end, so the
  // second curve and the first ruling are used backwards.
  const int a = t.vertex(s1), bb = t.vertex(e1), c = t.vertex(e2), d = t.vertex(s2);
  const int k0 = t.edge(GCO_CONIC, arc(O, 2.0, X, Y, 0.0, kPi / 2), a, bb);
  const int k1 = t.edge(GCO_STRING, segment(e1, e2), bb, c);
  const int k2 = t.edge(GCO_PCURVE, nurbs(2, c2pts, knots), d, c);
  const int k3 = t.edge(GCO_STRING, segment(s1, s2), a, d);
  t.face(s, {{{k0, 1}, {k1, 1}, {k2, -1}, {k3, -1}}});
  return t.build(GCO_OSOLID);
}

int add_closed_surface(gco_block* b, closed_kind kind) {
  const double C[3] = {0.3, -0.2, 0.1}, X[3] = {0, 1, 0}, A[3] = {0, 0, 1};
  int s = -1;
  switch (kind) {
    case closed_kind::cylinder:
      s = add_entity(b, GCO_CYLINDER, 'n', create_cylinder(3000, 1.2, C, X, A));
      break;
    case closed_kind::cone:
      s = add_entity(b, GCO_CONE, 'n', create_cone(3100, 1.0, 0.3, C, X, A));
      break;
    case closed_kind::sphere:
      s = add_entity(b, GCO_SPHERE, 'n', create_sphere(3200, 2.0, C, X, A));
      break;
    case closed_kind::torus:
      s = add_entity(b, GCO_TORUS, 'n', create_torus(3300, 2.5, 0.7, C, X, A));
      break;
    case closed_kind::nurbs_tube: {
      // A rational quadratic full circle of radius 1 in u, straight in v (height 2).
      const double w = std::sqrt(0.5);
      const double ring[9][3] = {{1, 0, 1}, {1, 1, w}, {0, 1, 1}, {-1, 1, w}, {-1, 0, 1},
                                 {-1, -1, w}, {0, -1, 1}, {1, -1, w}, {1, 0, 1}};
      std::vector<double> net;
      for (int r = 0; r < 2; ++r)
        for (const auto& p : ring) net.insert(net.end(), {p[0], p[1], 2.0 * r, p[2]});
      const std::vector<double> uk = {0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1}, vk = {0, 1};
      s = add_entity(b, GCO_PSURFACE, 'n',
                     create_psurface(802, 2, 1, 9, 2, net.data(), 0.0, uk.data(), vk.data(), C,
                                     0, 0, 1, 0, 0, 0, 0));
      break;
    }
  }
  return s;
}

fixture add_closed_sheet(gco_block* b, closed_kind kind) {
  fixture fx;
  const int s = add_closed_surface(b, kind);
  int uclosed = 0, vclosed = 0;
  double box[4];
  // On failure the fixture comes back with no faces and solid -1, which callers can test for. The
  // surface added above stays in the block.
  if (check_surface_closed(b, s, &uclosed, &vclosed, box) != 0) return fx;
  int next = b->count, solid = -1;
  if (create_sheet_from_closed_surface(b, s, uclosed, vclosed, box, &solid, &next) != 0) return fx;
  fx.solid = solid;
  // next has moved past the last entity made, and the face is taken to be that last one. A change
  // in the order in which the sheet's entities are created would break this lookup.
  const int face = next - 1;
  auto* f = static_cast<gco::face*>(b->slots[face].record);
  // A sheet face has four edge uses, and the uv curve of each is released through its slot in the
  // record.
  for (int k = 0; k < 4; ++k) free_pcurve(&f->edgecurve[k]);
  fx.faces.push_back(face);
  return fx;
}

const std::vector<named_builder>& all_fixtures() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The sheet entries are wrapped in lambdas without captures, because add_closed_sheet
  // takes a second argument and the table holds plain one-argument function pointers.
  static const std::vector<named_builder> list = {
      {"box", add_box},
      {"plane_ellipse_hole", add_plane_ellipse_hole},
      {"cylinder_seam", add_cylinder_seam},
      {"cylinder_ellipse_band", add_cylinder_ellipse_band},
      {"sphere_lune", add_sphere_lune},
      {"sphere_cap", add_sphere_cap},
      {"cone_apex", add_cone_apex},
      {"torus_patch", add_torus_patch},
      {"nurbs_c0", add_nurbs_c0},
      {"nurbs_c0_diagonal", add_nurbs_c0_diagonal},
      {"srevolution", add_srevolution},
      {"tcylinder", add_tcylinder},
      {"rsurface", add_rsurface},
      {"sheet_cylinder", [](gco_block* b) { return add_closed_sheet(b, closed_kind::cylinder); }},
      {"sheet_cone", [](gco_block* b) { return add_closed_sheet(b, closed_kind::cone); }},
      {"sheet_sphere", [](gco_block* b) { return add_closed_sheet(b, closed_kind::sphere); }},
      {"sheet_torus", [](gco_block* b) { return add_closed_sheet(b, closed_kind::torus); }},
      {"sheet_nurbs_tube",
       [](gco_block* b) { return add_closed_sheet(b, closed_kind::nurbs_tube); }},
  };
  return list;
}

}  // namespace facefix
