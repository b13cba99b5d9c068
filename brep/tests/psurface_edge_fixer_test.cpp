// The psurface edge fixer end to end on a face between planes, its early exits, the iso
// curve of a neighbouring psurface through an edge's vertices and the iso-line edge fix,
// each checked by sampling against closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/layer_services.h"
#include "brep/fixer/constraint_model.h"
#include "brep/solvers/psurface_edge_fixer.h"
#include "brep/solvers/psurface_type10.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/plane_projection.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "support/surface_fixtures.h"

namespace {

using surftest::surface_block;
const double kTol = 2.5e-7;

// Net over [0, 4] x [0, 2] (z = 0), degree 3 x 2 on 5 x 3 points; the boundary rows 1e-6 off
// y = 0 and y = 2, the interior lifted by 1e-6.
gco::psurface* face_ps() {
  const int nc = 5, nr = 3;
  const std::vector<double> uk = {0, 0, 0, 0.5, 1, 1, 1}, vk = {0, 0, 1, 1};
  std::vector<double> pts(4 * nc * nr);
  for (int j = 0; j < nr; ++j)
    for (int i = 0; i < nc; ++i) {
      double* p = &pts[4 * (j * nc + i)];
      const double s = ((i + j) % 2) ? 1e-6 : -1e-6;
      p[0] = 4.0 * i / (nc - 1);
      p[1] = 1.0 * j + (j != 1 ? s : 0.0);
      p[2] = j == 1 ? s : 0.0;
      p[3] = 1.0;
    }
  const double org[3] = {0.0, 0.0, 0.0};
  return create_psurface(802, 3, 2, nc, nr, pts.data(), 0.0, uk.data(), vk.data(), org, 0, 0, 0,
                         0, 0, 0, 0);
}

struct fixer_case {
  surface_block sb;
  std::vector<face_data> faces{3};
  std::vector<edge_data> edges;
  std::vector<vertex_data> vertices;
  constraint_table table{3};
  int ps = 0, py0 = 0, py2 = 0;
  fixer_case() {
    for (int i = 0; i < 3; ++i) sb.add(GCO_POINT, create_point(0));
    const double o[3] = {0, 0, 0}, o2[3] = {0, 2, 0}, X[3] = {1, 0, 0}, Z[3] = {0, 0, 1};
    py0 = surftest::add_plane(sb, o, X, Z);
    py2 = surftest::add_plane(sb, o2, X, Z);
    ps = surftest::add_psurface(sb, face_ps());
    table[0].surf_gco_id = ps;
    table[1].surf_gco_id = py0;
    table[2].surf_gco_id = py2;
  }
  int vertex(const double* p) {
    vertex_data vd;
    vd.vertex = sb.add(GCO_VERTEX, create_vertex(2300, p, 0, 0, nullptr));
    vertices.push_back(vd);
    return (int)vertices.size() - 1;
  }
  int edge(int v0, int v1, int s2, int form1) {
    const int K = sb.add(GCO_STRING, surftest::line(org(v0), org(v1)));
    const int32_t ids[2] = {vertices[v0].vertex, vertices[v1].vertex};
    edge_data ed;
    ed.edge = sb.add(GCO_EDGE, create_edge(2200, K, 0, nullptr, ids));
    ed.start = v0;
    ed.end = v1;
    ed.surf1 = ps;
    ed.surf2 = s2;
    ed.form1 = form1;
    edges.push_back(ed);
    faces[0].list.push_back((int)edges.size() - 1);
    faces[0].nreal = (int)faces[0].list.size();
    return (int)edges.size() - 1;
  }
  void depend(int nb_face, int nb_surf, int type, int iso_type) {
    const int k = add_face_constraint(&table[0]);
    table[0].constraints[k].type = type;
    table[0].constraints[k].surf_gco_id = nb_surf;
    table[0].constraints[k].face_id = nb_face;
    table[0].constraints[k].iso_type = iso_type;
    record_after(&table, nb_face, 0);
  }
  const double* org(int vi) { return static_cast<gco::vertex*>(sb.record(vertices[vi].vertex))->org; }
  int curve_of(int E) { return static_cast<gco::edge*>(sb.record(edges[E].edge))->curvid; }
  gco::psurface* psr() { return static_cast<gco::psurface*>(sb.record(ps)); }
};

TEST(PsurfEdgeFixer, FaceBetweenPlanesFollowsThemAlongBothSides) {
  // Side 3's edge with its form there, and with none (found only as the edge on that
  // neighbour): the side follows the psurface's own boundary of side 3 either way.
  for (int form3 : {3, 0}) {
  SCOPED_TRACE(form3);
  fixer_case f;
  const double c0[3] = {1e-6, -1e-6, 0}, c1[3] = {4, 1e-6, 1e-6}, c2[3] = {-1e-6, 2 + 1e-6, 0},
               c3[3] = {4 - 1e-6, 2 - 1e-6, -1e-6};
  const int v0 = f.vertex(c0), v1 = f.vertex(c1), v2 = f.vertex(c2), v3 = f.vertex(c3);
  const int E3 = f.edge(v0, v1, f.py0, form3);
  const int E4 = f.edge(v2, v3, f.py2, 4);
  f.edge(v0, v2, 0, 1);
  f.edge(v1, v3, 0, 2);
  f.depend(1, f.py0, 7, 3);
  f.depend(2, f.py2, 7, 4);
  const std::vector<double> mid_row(f.psr()->rows[1], f.psr()->rows[1] + 20);
  ASSERT_EQ(psurf_edge_fixer(&f.sb.b, 0, &f.table, &f.faces, &f.edges, &f.vertices, kTol), 0);
  for (int i = 0; i <= 20; ++i)
    for (double v : {0.0, 1.0}) {
      const double uv[2] = {i / 20.0, v};
      double P[3];
      ASSERT_EQ(eval_surface_points(&f.sb.b, f.ps, 1, uv, P), 0);
      EXPECT_NEAR(P[1], 2.0 * v, 1e-12) << i << " " << v;
    }
  for (int vi : {v0, v1}) EXPECT_NEAR(f.org(vi)[1], 0.0, 1e-12);
  for (int vi : {v2, v3}) EXPECT_NEAR(f.org(vi)[1], 2.0, 1e-12);
  for (int E : {E3, E4})
    for (int i = 0; i <= 8; ++i) {
      const double s = i / 8.0;
      double P[3];
      ASSERT_EQ(eval_gco_curve(&f.sb.b, f.curve_of(E), 1, &s, 1, P), 0);
      EXPECT_NEAR(P[1], E == E3 ? 0.0 : 2.0, 1e-12);
    }
  // Corners on the vertices; the inner row only follows the blend (moves of order 1e-6).
  EXPECT_NEAR(f.psr()->rows[0][0], f.org(v0)[0], 1e-12);
  EXPECT_NEAR(f.psr()->rows[2][4 * 4 + 1], f.org(v3)[1], 1e-12);
  for (int q = 0; q < 20; ++q) EXPECT_NEAR(f.psr()->rows[1][q], mid_row[q], 1e-5);
  }
}

// A flat neighbour net in y = 0 over x in [0, 4], z in [-1, 1]: x along u (z along v), or
// the other way round when swapped; its iso line at 0.5 the other way is the line y = z = 0.
gco::psurface* flat_neighbour(bool swapped) {
  std::vector<double> pts;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      const double a = swapped ? r : c, b = swapped ? c : r;  // a along x, b along z
      pts.insert(pts.end(), {4.0 * a, 0.0, -1.0 + 2.0 * b, 1.0});
    }
  const std::vector<double> k = {0, 1};
  const double org[3] = {0, 0, 0};
  return create_psurface(802, 1, 1, 2, 2, pts.data(), 0.0, k.data(), k.data(), org, 0, 0, 0, 0,
                         0, 0, 0);
}

TEST(PsurfEdgeFixer, SideFollowsTheNeighboursIsoLineOrTheEdgeMappedOntoIt) {
  // Types 1 and 2 take their direction from the neighbour's form of the edge, 5 and 6 have
  // their own; another type maps the shared edge onto the neighbour (a plane here).
  const struct {
    int type, other_form;
    bool swapped, plane;
  } rows[] = {{1, 1, true, false}, {2, 3, false, false}, {5, 0, false, false},
              {6, 0, true, false}, {8, 0, false, true}};
  install_layer_services();  // the mapped edge is massaged onto its surface
  for (const auto& r : rows) {
    SCOPED_TRACE(r.type);
    fixer_case f;
    const int nb = r.plane ? f.py0 : surftest::add_psurface(f.sb, flat_neighbour(r.swapped));
    const double c0[3] = {1e-6, -1e-6, 0}, c1[3] = {4, 1e-6, 1e-6}, c2[3] = {-1e-6, 2 + 1e-6, 0},
                 c3[3] = {4 - 1e-6, 2 - 1e-6, -1e-6};
    const int v0 = f.vertex(c0), v1 = f.vertex(c1), v2 = f.vertex(c2), v3 = f.vertex(c3);
    const int E3 = f.edge(v0, v1, nb, 3);
    f.edges[E3].form2 = r.other_form;
    f.edge(v2, v3, f.py2, 4);
    f.edge(v0, v2, 0, 1);
    f.edge(v1, v3, 0, 2);
    f.depend(1, nb, r.type, 3);
    f.table[0].constraints.back().value2 = 0.5;
    f.depend(2, f.py2, 7, 4);
    ASSERT_EQ(psurf_edge_fixer(&f.sb.b, 0, &f.table, &f.faces, &f.edges, &f.vertices, kTol), 0);
    for (int i = 0; i <= 20; ++i) {
      const double uv[2] = {i / 20.0, 0.0};
      double P[3];
      ASSERT_EQ(eval_surface_points(&f.sb.b, f.ps, 1, uv, P), 0);
      // Refitted to the side curve within a tenth of the fix tolerance (1e-6 off before).
      EXPECT_NEAR(P[1], 0.0, 0.1 * kTol) << i;
      // The mapped edge keeps its own rise in z (1e-6 over the side).
      EXPECT_NEAR(P[2], 0.0, r.plane ? 1.01e-6 : 0.1 * kTol) << i;
    }
    for (int vi : {v0, v1}) EXPECT_NEAR(f.org(vi)[1], 0.0, 1e-9);
    for (int vi : {v2, v3}) EXPECT_NEAR(f.org(vi)[1], 2.0, 1e-12);
  }
}

TEST(PsurfEdgeFixer, EarlyExitsAndUnsupportedSides) {
  {
    // No dependency and a single type-10 item: nothing to do.
    fixer_case f;
    const int k = add_face_constraint(&f.table[0]);
    f.table[0].constraints[k].type = 10;
    const std::vector<double> before(f.psr()->rows[0], f.psr()->rows[0] + 60);
    EXPECT_EQ(psurf_edge_fixer(&f.sb.b, 0, &f.table, &f.faces, &f.edges, &f.vertices, kTol), 0);
    EXPECT_EQ(std::vector<double>(f.psr()->rows[0], f.psr()->rows[0] + 60), before);
  }
  {
    // A side code outside 1-4 fails the face; the net is not touched by a corner fix.
    fixer_case f;
    const double c0[3] = {0, 0, 0}, c1[3] = {4, 0, 0};
    const int v0 = f.vertex(c0), v1 = f.vertex(c1);
    f.edge(v0, v1, f.py0, 3);
    f.depend(1, f.py0, 7, 3);
    f.depend(2, f.py2, 7, 5);
    const std::vector<double> before(f.psr()->rows[0], f.psr()->rows[0] + 60);
    EXPECT_EQ(psurf_edge_fixer(&f.sb.b, 0, &f.table, &f.faces, &f.edges, &f.vertices, kTol), -1);
    EXPECT_EQ(std::vector<double>(f.psr()->rows[0], f.psr()->rows[0] + 60), before);
  }
}

TEST(PsurfIsoSide, FormsGiveDirectionAndValue) {
  const struct { int form, dir; double value; } rows[] = {
      {1, 1, 0.0}, {2, 1, 1.0}, {3, 2, 0.0}, {4, 2, 1.0}, {5, -7, -7.0}, {0, -7, -7.0}};
  for (const auto& r : rows) {
    int d = -7;
    double v = -7.0;
    psurf_iso_side(r.form, &d, &v);
    EXPECT_EQ(d, r.dir) << r.form;
    EXPECT_EQ(v, r.value) << r.form;
  }
}

TEST(PsurfSideIsoCurve, NeighbourIsoLineBetweenTheVertices) {
  fixer_case f;
  // The net is y = v * 2 (up to 1e-6) and x = 4u: the line u = 0.5 is x = 2.
  const double a[3] = {2.0, 0.5, 0.0}, b[3] = {2.0 + 1e-4, 1.5, 0.0};
  const int v0 = f.vertex(a), v1 = f.vertex(b);
  int type = 0;
  void* curve = nullptr;
  ASSERT_EQ(psurf_side_iso_curve(&f.sb.b, f.ps, 1, v0, v1, &f.vertices, &type, &curve), 0);
  ASSERT_EQ(type, GCO_PCURVE);
  auto* pc = static_cast<gco::pcurve*>(curve);
  surface_block one;
  const int id = one.add(GCO_PCURVE, pc);
  for (int i = 0; i <= 10; ++i) {
    const double s = i / 10.0;
    double P[3];
    ASSERT_EQ(eval_gco_curve(&one.b, id, 1, &s, 1, P), 0);
    EXPECT_NEAR(P[0], 2.0 + 0.5e-4, 2e-5);
    EXPECT_NEAR(P[1], 0.5 + s, 1e-4);
  }
  // Vertices on different iso lines: no curve.
  const double c[3] = {2.2, 1.0, 0.0};
  const int v2 = f.vertex(c);
  void* none = nullptr;
  EXPECT_EQ(psurf_side_iso_curve(&f.sb.b, f.ps, 1, v0, v2, &f.vertices, &type, &none), -1);
  EXPECT_EQ(none, nullptr);
}

TEST(PsurfType10EdgeFix, EdgeOntoTheIsoLineHeldVerticesReported) {
  fixer_case f;
  // An interior edge near u = 0.5 (x = 2): a free start vertex, a fixed end vertex.
  const double a[3] = {2.001, 0.2, 0.0}, b[3] = {2.0, 1.8, 0.0};
  const int v0 = f.vertex(a), v1 = f.vertex(b);
  f.vertices[v1].ctype = 2;
  const int E = f.edge(v0, v1, f.ps, 5);
  const int K = f.curve_of(E);
  ASSERT_EQ(psurf_type10_edge_fix(&f.sb.b, f.ps, E, 1, 0.5, &f.edges, &f.vertices), 0);
  // The free vertex is on the line x = 2 (the net's column at u = 0.5 is exactly x = 2).
  EXPECT_NEAR(f.org(v0)[0], 2.0, 1e-9);
  EXPECT_EQ(f.vertices[v0].ctype, 1);
  EXPECT_EQ(f.vertices[v0].fix_id1, K);
  EXPECT_EQ(f.org(v1)[1], 1.8);
  EXPECT_EQ(f.vertices[v1].ctype, 2);
  // The edge's curve is the whole iso line, from v = 0 (its start vertex's end) up.
  ASSERT_EQ(f.sb.b.slots[K].header->type, GCO_PCURVE);
  double P0[3], P1[3];
  const double s0 = 0.0, s1 = 1.0;
  ASSERT_EQ(eval_gco_curve(&f.sb.b, K, 1, &s0, 1, P0), 0);
  ASSERT_EQ(eval_gco_curve(&f.sb.b, K, 1, &s1, 1, P1), 0);
  EXPECT_NEAR(P0[0], 2.0, 1e-9);
  EXPECT_LT(P0[1], P1[1]);

  // A vertex held by a curve whose direction makes a cosine of at most 0.1 with the surface
  // derivative along the iso line is kept and only marked.
  fixer_case g;
  const double c[3] = {2.001, 0.2, 0.0}, d[3] = {2.0, 1.8, 0.0};
  const int w0 = g.vertex(c), w1 = g.vertex(d);
  const double j0[3] = {1.0, 0.2, 0.0}, j1[3] = {3.0, 0.2, 0.0};  // across, along x
  g.vertices[w0].ctype = 1;
  g.vertices[w0].fix_id1 = g.sb.add(GCO_STRING, surftest::line(j0, j1));
  const int F = g.edge(w0, w1, g.ps, 5);
  ASSERT_EQ(psurf_type10_edge_fix(&g.sb.b, g.ps, F, 1, 0.5, &g.edges, &g.vertices), 0);
  EXPECT_EQ(g.org(w0)[0], 2.001);
  EXPECT_EQ(g.vertices[w0].ctype, 3);

  // A holding curve that cannot be evaluated (the id names a point): the vertex stays.
  fixer_case h;
  const int u0 = h.vertex(c), u1 = h.vertex(d);
  h.vertices[u0].ctype = 1;
  h.vertices[u0].fix_id1 = 1;
  const int G = h.edge(u0, u1, h.ps, 5);
  ASSERT_EQ(psurf_type10_edge_fix(&h.sb.b, h.ps, G, 1, 0.5, &h.edges, &h.vertices), 0);
  EXPECT_EQ(h.org(u0)[0], 2.001);
  EXPECT_EQ(h.vertices[u0].ctype, 3);
}

}  // namespace

namespace {

// A closed psurface: the cylinder of radius 1 about z from z = 0 to 1, a full rational
// quadratic circle in u (9 columns on four spans), linear in v; or, in_v, the same net with
// its directions swapped (the circle in v).
gco::psurface* closed_cylinder(bool in_v = false) {
  const double r2 = std::sqrt(0.5);
  const double ring[9][3] = {{1, 0, 1},   {1, 1, r2},   {0, 1, 1},  {-1, 1, r2}, {-1, 0, 1},
                             {-1, -1, r2}, {0, -1, 1}, {1, -1, r2}, {1, 0, 1}};
  std::vector<double> pts;
  if (in_v) {
    for (const auto& p : ring)
      for (int j = 0; j < 2; ++j) pts.insert(pts.end(), {p[0], p[1], 1.0 * j, p[2]});
  } else {
    for (int j = 0; j < 2; ++j)
      for (const auto& p : ring) pts.insert(pts.end(), {p[0], p[1], 1.0 * j, p[2]});
  }
  const std::vector<double> ck = {0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1}, lk = {0, 1};
  const double org[3] = {0, 0, 0};
  if (in_v)
    return create_psurface(802, 1, 2, 2, 9, pts.data(), 0.0, lk.data(), ck.data(), org, 0, 0, 1,
                           0, 1, 0, 0);
  return create_psurface(802, 2, 1, 9, 2, pts.data(), 0.0, ck.data(), lk.data(), org, 0, 0, 1, 1,
                         0, 0, 0);
}

// A face on surf whose one uv curve spans the box [a0, a1] x [0, 1] (in_v: [0, 1] x [a0, a1]).
int add_face(surface_block& sb, int surf, double a0, double a1, bool in_v = false) {
  gco::face* f = create_face(2100, 0, surf, 1, 1, 1);
  f->nedges[0] = 1;
  const std::vector<double> uv = in_v ? std::vector<double>{0, a0, 0, 1, 1, a1, 0, 1}
                                      : std::vector<double>{a0, 0, 0, 1, a1, 1, 0, 1};
  f->edgecurve[0] = surftest::nurbs(1, uv, {0, 1}, 0);
  return sb.add(GCO_FACE, f);
}

// Two faces on two copies of the closed cylinder, split at `split` along the closed
// direction, each with a type-10 constraint naming the other. [out] *f, *e their surfaces.
void two_halves(surface_block& sb, double split, bool in_v, int* f, int* e,
                std::vector<face_data>* faces, constraint_table* table) {
  for (int i = 0; i < 3; ++i) sb.add(GCO_POINT, create_point(0));
  *f = surftest::add_psurface(sb, closed_cylinder(in_v));
  *e = surftest::add_psurface(sb, closed_cylinder(in_v));
  faces->assign(2, face_data{});
  (*faces)[0].face = add_face(sb, *f, 0.0, split, in_v);
  (*faces)[1].face = add_face(sb, *e, split, 1.0, in_v);
  table->assign(2, constraint_set{});
  (*table)[0].surf_gco_id = *f;
  (*table)[1].surf_gco_id = *e;
  for (int k : {0, 1}) {
    const int i = add_face_constraint(&(*table)[k]);
    (*table)[k].constraints[i].type = 10;
    (*table)[k].constraints[i].face_id = 1 - k;
    (*table)[k].constraints[i].surf_gco_id = k == 0 ? *e : *f;
  }
  record_after(table, 1, 0);
}

}  // namespace

TEST(PsurfSolverType10, ClosedPsurfaceHalvedAtTheSnappedKnot) {
  // The circle in u (seam form 2, split form 5) and in v (seam form 4, split form 6).
  for (const bool in_v : {false, true}) {
  SCOPED_TRACE(in_v ? "v" : "u");
  const int dir = in_v ? 1 : 0;  // the closed direction's index in a uv pair
  surface_block sb;
  int f = -1, e = -1;
  std::vector<face_data> faces;
  constraint_table table;
  // The first face ends 0.0004 short of the knot at 0.5 (within 0.1 % of the knot range).
  two_halves(sb, 0.4996, in_v, &f, &e, &faces, &table);
  std::vector<vertex_data> vertices;
  auto vertex = [&](double x, double y, double z) {
    const double p[3] = {x, y, z};
    vertex_data vd;
    vd.vertex = sb.add(GCO_VERTEX, create_vertex(2300, p, 0, 0, nullptr));
    vertices.push_back(vd);
    return (int)vertices.size() - 1;
  };
  std::vector<edge_data> edges;
  auto edge = [&](int v0, int v1, int s2, int form) {
    const int K = sb.add(GCO_STRING, surftest::line(static_cast<gco::vertex*>(sb.record(vertices[v0].vertex))->org,
                                                    static_cast<gco::vertex*>(sb.record(vertices[v1].vertex))->org));
    const int32_t ids[2] = {vertices[v0].vertex, vertices[v1].vertex};
    edge_data ed;
    ed.edge = sb.add(GCO_EDGE, create_edge(2200, K, 0, nullptr, ids));
    ed.start = v0;
    ed.end = v1;
    ed.surf1 = f;
    ed.surf2 = s2;
    ed.form1 = ed.form2 = form;
    edges.push_back(ed);
    faces[0].list.push_back((int)edges.size() - 1);
    faces[0].nreal = (int)faces[0].list.size();
  };
  // The seam edge (form 2 or 4 seen as the maximum, the same line as the minimum) and the
  // split edge.
  const int a = vertex(1 + 1e-6, 1e-6, 0), b = vertex(1 - 1e-6, -1e-6, 1);
  const int c = vertex(-1 - 1e-6, 1e-6, 0), d = vertex(-1 + 1e-6, 1e-6, 1);
  edge(a, b, f, in_v ? 4 : 2);
  edge(c, d, e, in_v ? 6 : 5);
  ASSERT_EQ(psurf_solver_type10(&sb.b, 0, &table, &faces, &edges, &vertices, kTol), 0);
  auto* F = static_cast<gco::psurface*>(sb.record(f));
  auto* E = static_cast<gco::psurface*>(sb.record(e));
  EXPECT_EQ(in_v ? F->vclosed : F->uclosed, 0);
  EXPECT_EQ(in_v ? E->vclosed : E->uclosed, 0);
  // Each copy is its face's half of the circle: y >= 0 for this face, y <= 0 for the other,
  // every point on the cylinder, the halves meeting at x = -1.
  for (auto [id, sign] : {std::pair{f, 1.0}, std::pair{e, -1.0}}) {
    auto* s = static_cast<gco::psurface*>(sb.record(id));
    double box[4];
    psurface_param_box(s, box);
    for (int i = 0; i <= 16; ++i) {
      double uv[2] = {box[0], box[1]};
      uv[dir] = box[dir] + (box[dir + 2] - box[dir]) * i / 16.0;
      double P[3];
      ASSERT_EQ(eval_surface_points(&sb.b, id, 1, uv, P), 0);
      EXPECT_NEAR(std::hypot(P[0], P[1]), 1.0, 1e-12);
      EXPECT_GE(sign * P[1], -1e-12) << i;
    }
  }
  // The split edge's vertices lie on the iso line at the knot: x = -1, y = 0.
  for (int vi : {c, d}) {
    const double* o = static_cast<gco::vertex*>(sb.record(vertices[vi].vertex))->org;
    EXPECT_NEAR(o[0], -1.0, 1e-12);
    EXPECT_NEAR(o[1], 0.0, 1e-12);
  }
  for (int vi : {a, b}) {
    const double* o = static_cast<gco::vertex*>(sb.record(vertices[vi].vertex))->org;
    EXPECT_NEAR(o[0], 1.0, 1e-12);
    EXPECT_NEAR(o[1], 0.0, 1e-12);
  }
  }
}

TEST(PsurfSolverType10, OneEdgeGoesOntoItsIsoLineOrBecomesACurveOnTheSurface) {
  // Form 5 at iso 0.5: the line x = -1, y = 0; form 0: no iso line, the edge's curve made a
  // pcurve for the surface (a string's is its segment as it was). Neither halves the
  // surfaces.
  for (const int form : {5, 0}) {
    SCOPED_TRACE(form);
    surface_block sb;
    int f = -1, e = -1;
    std::vector<face_data> faces;
    constraint_table table;
    two_halves(sb, 0.5, false, &f, &e, &faces, &table);
    std::vector<vertex_data> vertices(2);
    const double pa[3] = {-1 - 1e-6, 1e-6, 0.1}, pb[3] = {-1 + 1e-6, 1e-6, 0.9};
    vertices[0].vertex = sb.add(GCO_VERTEX, create_vertex(2300, pa, 0, 0, nullptr));
    vertices[1].vertex = sb.add(GCO_VERTEX, create_vertex(2300, pb, 0, 0, nullptr));
    const int K = sb.add(GCO_STRING, surftest::line(pa, pb));
    const int32_t ids[2] = {vertices[0].vertex, vertices[1].vertex};
    std::vector<edge_data> edges(1);
    edges[0].edge = sb.add(GCO_EDGE, create_edge(2200, K, 0, nullptr, ids));
    edges[0].start = 0;
    edges[0].end = 1;
    edges[0].surf1 = f;
    edges[0].surf2 = e;
    edges[0].form1 = edges[0].form2 = form;
    edges[0].iso1 = 0.5;
    faces[0].list = {0};
    faces[0].nreal = 1;
    ASSERT_EQ(psurf_solver_type10(&sb.b, 0, &table, &faces, &edges, &vertices, kTol), 0);
    EXPECT_EQ(static_cast<gco::psurface*>(sb.record(f))->uclosed, 1);
    EXPECT_EQ(static_cast<gco::psurface*>(sb.record(e))->uclosed, 1);
    for (int vi : {0, 1}) {
      const double* o = static_cast<gco::vertex*>(sb.record(vertices[vi].vertex))->org;
      EXPECT_NEAR(o[0], form == 5 ? -1.0 : (vi ? pb : pa)[0], 1e-12);
      EXPECT_NEAR(o[1], form == 5 ? 0.0 : 1e-6, 1e-12);
    }
    ASSERT_EQ(sb.b.slots[K].header->type, GCO_PCURVE);
    for (int i = 0; i <= 8; ++i) {
      const double s = i / 8.0;
      double P[3];
      ASSERT_EQ(eval_gco_curve(&sb.b, K, 1, &s, 1, P), 0);
      if (form == 5) {  // the iso line itself
        EXPECT_NEAR(std::hypot(P[0], P[1]), 1.0, 1e-12) << i;
        EXPECT_NEAR(P[1], 0.0, 1e-12) << i;
      } else {  // the old segment
        EXPECT_NEAR(P[1], 1e-6, 1e-12) << i;
        EXPECT_NEAR(P[0], pa[0] + (P[2] - pa[2]) / (pb[2] - pa[2]) * (pb[0] - pa[0]), 1e-12) << i;
      }
    }
  }
}
