/*
 * Builds small solids in a gco_block, record by record. Each fixture adds its surfaces, then adds
 * vertices and edges through topo, lists its faces as directed uses of those edges, and calls
 * build(), which writes the faces and the solid and links the records to each other. That order is
 * needed because an edge is made from vertex ids and a face from edge ids. topo does not track
 * surfaces, so each fixture sets that list itself after build(). The conics of the curved sections
 * are made slightly larger than the true section, which gives the edges a known gap to the
 * surfaces.
 */
#include "support/tol_fixtures.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/cylinder.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/records/vertex.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "support/face_fixtures.h"

namespace tolfix {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Orientation rows whose columns are x, y and x cross y; the centre in the conic's frame.
void conic_frame(const double* x, const double* y, const double* c, double* m, double* local) {
  // x and y must be unit length and perpendicular: only then is the transpose used below the
  // inverse of the rotation.
  const double z[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2],
                       x[0] * y[1] - x[1] * y[0]};
  const double rows[9] = {x[0], y[0], z[0], x[1], y[1], z[1], x[2], y[2], z[2]};
  for (int i = 0; i < 9; ++i) m[i] = rows[i];
  // The transpose times c, that is, c dotted with each axis. For x = (0, 0, 1), y = (0, 1, 0) the
  // third axis is (-1, 0, 0), so a centre (R, 0, 0) becomes (0, 0, -R).
  for (int j = 0; j < 3; ++j) local[j] = m[j] * c[0] + m[3 + j] * c[1] + m[6 + j] * c[2];
}

gco::string* line(const double* a, const double* b) {
  const double pts[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
  return create_string({gco::string_item{301, 2, pts}, gco::string_item{304, 0, nullptr}});
}

// c is given in model space and turned into the conic's own frame here, as in ellipse and
// hyperbola. Angles are in radians, from x towards y.
gco::conic* arc(const double* c, double r, const double* x, const double* y, double a0,
                double a1) {
  double m[9], l[3];
  conic_frame(x, y, c, m, l);
  return create_conic(200, l, r, a0, a1, m);
}

gco::conic* ellipse(const double* c, double a, double b, const double* x, const double* y,
                    double a0, double a1) {
  double m[9], l[3];
  conic_frame(x, y, c, m, l);
  return create_conic(204, l, 0.0, a, b, a0, a1, m);
}

gco::conic* hyperbola(const double* c, double a, double b, const double* x, const double* y,
                      double a0, double a1) {
  double m[9], l[3];
  conic_frame(x, y, c, m, l);
  return create_conic(206, l, 0.0, a, b, a0, a1, m);
}

int add_plane(gco_block* b, const double* org, const double* u, const double* v) {
  // The normal is u cross v, so swapping u and v flips the plane; parallel u and v would leave a
  // zero length to divide by.
  double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (double& x : n) x /= len;
  // Chosen so that n . x + d = 0 on the plane: org (R, 0, 0) with u along y and v along z gives n
  // = (1, 0, 0) and d = -R.
  const double d = -(n[0] * org[0] + n[1] * org[1] + n[2] * org[2]);
  return facefix::add_entity(b, GCO_PLANE, 'g', create_plane(2500, n[0], n[1], n[2], d, org, u, v));
}

// Topology gathered while a fixture adds geometry; build() names faces, edges and vertices
// to each other.
struct topo {
  gco_block* b;
  made m;
  struct ends {
    // The end vertices are kept beside the record's id so that build() can find the edges at each
    // vertex; a closed edge has v0 equal to v1.
    int id, v0, v1;
  };
  std::vector<ends> edges;
  struct face_spec {
    int surface;
    std::vector<std::pair<int, int>> uses;  // one loop: (edge, direction)
  };
  std::vector<face_spec> faces;

  explicit topo(gco_block* block) : b(block) {}

  // The vertex starts without a solid or an edge list, since neither exists yet; build() fills in
  // both.
  int vertex(const double* p) {
    const int id = facefix::add_entity(b, GCO_VERTEX, 'g', create_vertex(2300, p, 0, 0, nullptr));
    m.vertices.push_back(id);
    return id;
  }
  int edge(int curve_type, void* curve, int v0, int v1) {
    const int c = facefix::add_entity(b, curve_type, 'g', curve);
    // Placeholders: the faces are not made until build(), which overwrites both ids.
    const int32_t f0[2] = {0, 0};
    const int32_t vs[2] = {v0, v1};
    const int id = facefix::add_entity(b, GCO_EDGE, 'g', create_edge(2200, c, 1, f0, vs));
    edges.push_back({id, v0, v1});
    m.curves.push_back(c);
    m.edges.push_back(id);
    return id;
  }
  // Only noted here; no face record exists until build(), so its id cannot be used before that.
  void face(int surface, std::vector<std::pair<int, int>> uses) {
    faces.push_back({surface, std::move(uses)});
  }

  // Faces and solid refer to each other, so the faces are written first with solid 0, then the
  // solid from their ids, and last the solid's id goes back into each face and vertex.
  made build() {
    std::vector<std::vector<int>> edge_faces(edges.size());
    for (const face_spec& fs : faces) {
      gco::face* f = create_face(2100, 0, fs.surface, 1, (int)fs.uses.size(), 1);
      f->nedges[0] = (int)fs.uses.size();
      for (size_t k = 0; k < fs.uses.size(); ++k) {
        f->edgeptr[k] = fs.uses[k].first;
        f->direction[k] = fs.uses[k].second;
      }
      const int fid = facefix::add_entity(b, GCO_FACE, 'g', f);
      m.faces.push_back(fid);
      // Faces are taken one at a time, so comparing with the last entry is enough to list a face
      // once even if it uses an edge in both directions. The order kept here makes the first face
      // to use an edge its faceid[0].
      for (const auto& [use, dir] : fs.uses)
        for (size_t e = 0; e < edges.size(); ++e)
          if (edges[e].id == use &&
              (edge_faces[e].empty() || edge_faces[e].back() != fid))
            edge_faces[e].push_back(fid);
    }
    std::vector<int32_t> fids(m.faces.begin(), m.faces.end());
    const int32_t nf[1] = {(int32_t)fids.size()};
    m.solid = facefix::add_entity(b, GCO_OSOLID, 'n', create_bsolid(2400, 1, 1, nf, fids.data()));
    for (int fid : m.faces) static_cast<gco::face*>(b->slots[fid].record)->solid = m.solid;
    for (size_t e = 0; e < edges.size(); ++e) {
      auto* er = static_cast<gco::edge*>(b->slots[edges[e].id].record);
      // The loop below fills two face ids: further faces are dropped and a free place gets -1.
      // Each edge of add_planar_loop ends up with {face, -1}.
      er->nface = (int)std::min<size_t>(2, edge_faces[e].size());
      for (int k = 0; k < 2; ++k) er->faceid[k] = k < er->nface ? edge_faces[e][k] : -1;
    }
    for (int v : m.vertices) {
      std::vector<int32_t> list;
      for (const ends& e : edges) {
        // Two separate tests, not an else: a closed edge is listed twice at its vertex, so ncurves
        // counts edge ends. The single vertex of a full circle gets 2.
        if (e.v0 == v) list.push_back(e.id);
        if (e.v1 == v) list.push_back(e.id);
      }
      auto* vr = static_cast<gco::vertex*>(b->slots[v].record);
      vr->solid = m.solid;
      // The old list is released before the pointer is replaced; a vertex that no edge uses is
      // left with a null list and ncurves 0.
      delete[] vr->edgelist;
      vr->edgelist = nullptr;
      vr->ncurves = (int)list.size();
      if (!list.empty()) {
        vr->edgelist = new int32_t[list.size()];
        for (size_t i = 0; i < list.size(); ++i) vr->edgelist[i] = list[i];
      }
    }
    return m;
  }
};

// Revolves the straight line from g0 to g1 a full turn about the z axis. The temporary axis, line
// and generator are freed here once the surface is made, and only the surface goes into the block.
int add_srev(gco_block* b, const double* g0, const double* g1) {
  const double A[3] = {0, 0, 0}, B[3] = {0, 0, 1};
  gco::string* axis = line(A, B);
  void* gl = line(g0, g1);
  gco::generator* g = create_generator(1200, GCO_STRING, &gl);
  gco::srevolution* s = create_srevolution(1300, 0.0, 2 * kPi, &axis, &g);
  free_string(&axis);
  free_string(reinterpret_cast<gco::string**>(&gl));
  free_generator(&g);
  return facefix::add_entity(b, GCO_SREVOLUTION, 'g', s);
}

}  // namespace

made add_offset_circle(gco_block* block, double R, double d_edge, double d_vertex) {
  topo t(block);
  const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
  const int cyl = facefix::add_entity(block, GCO_CYLINDER, 'g', create_cylinder(3000, R, o, x, z));
  const int pln = add_plane(block, o, x, y);
  // The vertex lies d_vertex beyond the start of the circle: with R = 1, d_edge = 0.01 and
  // d_vertex = 0.002 the circle has radius 1.01 and the vertex is at x = 1.012.
  const double p[3] = {R + d_edge + d_vertex, 0, 0};
  const int v = t.vertex(p);
  const int e = t.edge(GCO_CONIC, arc(o, R + d_edge, x, y, 0.0, 2 * kPi), v, v);
  // The two faces use the shared edge in opposite directions, as neighbouring faces of a solid do;
  // the other two-face fixtures keep to this.
  t.face(cyl, {{e, 1}});
  t.face(pln, {{e, -1}});
  made m = t.build();
  m.surfaces = {cyl, pln};
  return m;
}

made add_planar_loop(gco_block* block, const std::vector<double>& xy,
                     const std::vector<int>& loop) {
  topo t(block);
  const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  const int pln = add_plane(block, o, x, y);
  std::vector<int> vid;
  // Each point gets a vertex whether or not loop names it, so vid has the same indices as the
  // points; an odd last value is ignored.
  for (size_t i = 0; i + 1 < xy.size(); i += 2) {
    const double p[3] = {xy[i], xy[i + 1], 0};
    vid.push_back(t.vertex(p));
  }
  std::vector<std::pair<int, int>> uses;
  for (size_t k = 0; k < loop.size(); ++k) {
    // The modulo closes the walk: loop {0, 1, 2} gives edges 0-1, 1-2 and 2-0. Each index must
    // name a point in xy, as it is not checked.
    const int a = loop[k], c = loop[(k + 1) % loop.size()];
    const double pa[3] = {xy[2 * a], xy[2 * a + 1], 0}, pc[3] = {xy[2 * c], xy[2 * c + 1], 0};
    // Each step makes its own edge, run forwards, so a stretch walked there and back becomes two
    // edges and not one used twice.
    uses.push_back({t.edge(GCO_STRING, line(pa, pc), vid[a], vid[c]), 1});
  }
  t.face(pln, uses);
  made m = t.build();
  m.surfaces = {pln};
  return m;
}

made add_srev_section(gco_block* block, section kind, double R) {
  topo t(block);
  const double o[3] = {0, 0, 0};
  const double s = std::sqrt(0.5);
  int srev = -1, pln = -1, e = -1;
  if (kind == section::cylinder_45 || kind == section::cylinder_square) {
    const double g0[3] = {R, 0, -3 * R}, g1[3] = {R, 0, 3 * R};
    srev = add_srev(block, g0, g1);
  } else {
    const double tn = std::tan(kPi / 6);
    // The generator starts at z = 0.2 R, short of the apex, so the surface has no collapsed point.
    // Its radius at height z is z tan 30, and it reaches up to z = 4 R.
    const double g0[3] = {0.2 * R * tn, 0, 0.2 * R}, g1[3] = {4 * R * tn, 0, 4 * R};
    srev = add_srev(block, g0, g1);
  }
  if (kind == section::cylinder_45) {
    const double u[3] = {1, 0, 0}, v[3] = {0, s, s};
    pln = add_plane(block, o, u, v);
    const double X0[3] = {0, s, s}, Y0[3] = {1, 0, 0};
    // The true section has half axes R sqrt 2 along the slope and R across it; the edge exceeds
    // them by 0.02 and 0.01. With R = 1 its top is at z = 1.014, well inside the surface's 3 R.
    const double a = R * std::sqrt(2.0) + 0.02, b = R + 0.01;
    const double p[3] = {a * X0[0], a * X0[1], a * X0[2]};
    const int vtx = t.vertex(p);
    e = t.edge(GCO_CONIC, ellipse(o, a, b, X0, Y0, 0.0, 2 * kPi), vtx, vtx);
  } else if (kind == section::cylinder_square) {
    // The plane meets the surface only while 3 R is more than 0.5.
    const double c[3] = {0, 0, 0.5}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    pln = add_plane(block, c, u, v);
    const double p[3] = {R + 0.01, 0, 0.5};
    const int vtx = t.vertex(p);
    e = t.edge(GCO_CONIC, arc(c, R + 0.01, u, v, 0.0, 2 * kPi), vtx, vtx);
  } else {
    const double c[3] = {R, 0, 0}, u[3] = {0, 1, 0}, v[3] = {0, 0, 1};
    pln = add_plane(block, c, u, v);
    const double tn = std::tan(kPi / 6);
    // The true hyperbola has its vertex at z = R / tan 30, so only the half axis along z is off,
    // by 0.01.
    const double a = R / tn + 0.01, b = R;
    // X along the axis, Y across: the branch that opens up the cone.
    const double X0[3] = {0, 0, 1}, Y0[3] = {0, 1, 0};
    const double a0 = -0.6, a1 = 0.6;
    // The end points follow the hyperbola's own parameter, a / cos t along X and b tan t along Y,
    // so the vertices lie on the edge curve. With R = 1 they are at y = -0.684 and 0.684, z =
    // 2.11, below the cone's upper end at 4.
    const double p0[3] = {R, b * std::tan(a0), a / std::cos(a0)};
    const double p1[3] = {R, b * std::tan(a1), a / std::cos(a1)};
    const int v0 = t.vertex(p0), v1 = t.vertex(p1);
    e = t.edge(GCO_CONIC, hyperbola(c, a, b, X0, Y0, a0, a1), v0, v1);
  }
  t.face(srev, {{e, 1}});
  t.face(pln, {{e, -1}});
  made m = t.build();
  m.surfaces = {srev, pln};
  return m;
}

namespace {

// A tabulated cylinder: the circle of radius R about z swept from z = -3 R to 3 R.
int add_tcyl(gco_block* block, double R) {
  const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  const double d0[3] = {0, 0, -3 * R}, d1[3] = {0, 0, 3 * R};
  // Held as void pointers because create_tcylinder takes each curve with its type code; the frees
  // below need the real types back.
  void* dir = line(d0, d1);
  void* circ = arc(o, R, x, y, 0.0, 2 * kPi);
  gco::tcylinder* tc = create_tcylinder(1100, 0.0, 1.0, GCO_STRING, &dir, GCO_CONIC, &circ);
  free_string(reinterpret_cast<gco::string**>(&dir));
  free_conic(reinterpret_cast<gco::conic**>(&circ));
  return facefix::add_entity(block, GCO_TCYLINDER, 'g', tc);
}

}  // namespace

made add_tcyl_section_45(gco_block* block, double R) {
  topo t(block);
  const double o[3] = {0, 0, 0};
  const double s = std::sqrt(0.5);
  const int tcyl = add_tcyl(block, R);
  const double u[3] = {1, 0, 0}, v[3] = {0, s, s};
  const int pln = add_plane(block, o, u, v);
  const double X0[3] = {0, s, s}, Y0[3] = {1, 0, 0};
  // The same ellipse as section::cylinder_45, so results on the two kinds of surface can be
  // compared directly.
  const double a = R * std::sqrt(2.0) + 0.02, b = R + 0.01;
  const double p[3] = {a * X0[0], a * X0[1], a * X0[2]};
  const int vtx = t.vertex(p);
  const int e = t.edge(GCO_CONIC, ellipse(o, a, b, X0, Y0, 0.0, 2 * kPi), vtx, vtx);
  t.face(tcyl, {{e, 1}});
  t.face(pln, {{e, -1}});
  made m = t.build();
  m.surfaces = {tcyl, pln};
  return m;
}

made add_tcyl_square_pcurve(gco_block* block, double R) {
  topo t(block);
  const int tcyl = add_tcyl(block, R);
  const double c[3] = {0, 0, 0.5}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  const int pln = add_plane(block, c, u, v);
  // The circle only serves to make the pcurve and is freed unadded; the block gets the pcurve as
  // the edge's curve.
  gco::conic* circle = arc(c, R + 0.01, u, v, 0.0, 2 * kPi);
  gco::pcurve* pc = nullptr;
  conic_to_nurbs_pcurve(circle, &pc);
  free_conic(&circle);
  // The circle's point at angle 0, where the closed edge starts and ends; it sits 0.01 outside the
  // surface like the rest of the edge.
  const double p[3] = {R + 0.01, 0, 0.5};
  const int vtx = t.vertex(p);
  const int e = t.edge(GCO_PCURVE, pc, vtx, vtx);
  t.face(tcyl, {{e, 1}});
  t.face(pln, {{e, -1}});
  made m = t.build();
  m.surfaces = {tcyl, pln};
  return m;
}

}  // namespace tolfix
