// The solid fixer's end-of-pass checks: the range widening rule (2e-6 of the range at the
// least, nothing from 0.01 of it on), the vertex check on a cube (a vertex off its planes by
// more than the tolerance, planes never widened, a string widened to a vertex just beyond
// its start), the edge check on a clean and a misfit cube, and the deletion of a short edge
// between two coplanar faces of an open sheet (the vertex on two surfaces goes, tables and
// lists shortened and renumbered), never one of a triangle or a closed edge.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/check/sewing_debug.h"
#include "brep/fixer/fix_checks.h"
#include "brep/layer_services.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"
#include "support/sheet_builder.h"
#include "support/solid_fixtures.h"
#include "support/surface_fixtures.h"

namespace {

struct services {
  services() { install_layer_services(); }
};

TEST(FixChecks, WideningRule) {
  struct row {
    double t;
    int below, above;
    double bound;  // the new bound when taken in
  };
  // Range [2, 4]: r = 2, 2e-6 r = 4e-6, 0.01 r = 0.02.
  const row rows[] = {
      {2.0 - 1e-7, 1, 0, 2.0 - 4e-6},  // just below: at least 2e-6 r past the old bound
      {2.0 - 0.005, 1, 0, 2.0 - 0.005},
      {2.0 - 0.02, 0, 0, 0},  // 0.01 r out: left alone
      {2.0 - 0.03, 0, 0, 0},
      {3.0, 0, 0, 0},
      {4.0 + 1e-9, 0, 1, 4.0 + 4e-6},
      {4.0 + 0.0199, 0, 1, 4.0 + 0.0199},
      {4.0 + 0.02, 0, 0, 0},
  };
  for (const row& r : rows) {
    double lo = -99, hi = -99;
    EXPECT_EQ(widen_range_below(2.0, 4.0, r.t, &lo), r.below) << r.t;
    EXPECT_EQ(widen_range_above(2.0, 4.0, r.t, &hi), r.above) << r.t;
    if (r.below) {
      EXPECT_DOUBLE_EQ(lo, r.bound) << r.t;
    } else {
      EXPECT_EQ(lo, -99) << r.t;
    }
    if (r.above) {
      EXPECT_DOUBLE_EQ(hi, r.bound) << r.t;
    } else {
      EXPECT_EQ(hi, -99) << r.t;
    }
  }
}

struct cube_tables {
  facefix::fixture_block fb;
  solidfix::solid_fixture cube;
  std::vector<face_data> faces;
  std::vector<int> edge_ids, vertex_ids;
  std::vector<edge_data> edges;
  std::vector<vertex_data> vertices;
  explicit cube_tables(double a) {
    facefix::add_entity(&fb.b, GCO_POINT, 'g', create_point(0));
    cube = solidfix::add_cube(&fb.b, a);
  }
  void build() {
    collect_solid_topology(&fb.b, cube.solid, &faces, &edge_ids, &vertex_ids);
    calc_edge_tolerances(&fb.b, edge_ids, &edges);
    calc_vertex_tolerances(&fb.b, vertex_ids, &vertices);
    build_vertex_edge_table(&fb.b, &vertices, &edges);
  }
  gco::vertex* vertex(int i) { return static_cast<gco::vertex*>(fb.b.slots[vertex_ids[i]].record); }
};

TEST(FixChecks, VertexCheckOnACube) {
  services sv;
  const double tol = 1e-6;
  {
    cube_tables c(2.0);
    c.build();
    EXPECT_EQ(check_fix_vertices(&c.fb.b, tol, (int)c.vertices.size(), &c.vertices, c.edges), 0);
    EXPECT_EQ(check_fix_edges(&c.fb.b, (int)c.edges.size(), tol, c.edge_ids, &c.edges), 0);
  }
  struct row {
    double move;  // of the first vertex, along (1, 1, 1) / sqrt 3
    int result;
  };
  const row rows[] = {{0.5e-6, 0}, {5e-6, 1}};
  for (const row& r : rows) {
    cube_tables c(2.0);
    c.build();
    double* p = c.vertex(0)->org;
    for (int k = 0; k < 3; ++k) p[k] += r.move / std::sqrt(3.0);
    std::vector<double> planes;
    for (int s : c.vertices[0].surfaces) {
      const gco::plane* pl = static_cast<const gco::plane*>(c.fb.b.slots[s].record);
      planes.insert(planes.end(), {pl->a, pl->b, pl->c, pl->d, pl->org[0], pl->org[1], pl->org[2]});
    }
    testlog::captured_log log;
    progress_log.debug = 1;
    fix_debug = 1;
    EXPECT_EQ(check_fix_vertices(&c.fb.b, tol, (int)c.vertices.size(), &c.vertices, c.edges), r.result)
        << r.move;
    fix_debug = 0;
    EXPECT_EQ(log.text().find("vs surface id") != std::string::npos, r.result == 1) << log.text();
    // Planes are never widened or otherwise changed.
    size_t at = 0;
    for (int s : c.vertices[0].surfaces) {
      const gco::plane* pl = static_cast<const gco::plane*>(c.fb.b.slots[s].record);
      const double now[7] = {pl->a, pl->b, pl->c, pl->d, pl->org[0], pl->org[1], pl->org[2]};
      for (double x : now) EXPECT_EQ(x, planes[at++]);
    }
  }
}

TEST(FixChecks, StringWidenedToAVertexJustBeyondItsStart) {
  services sv;
  cube_tables c(2.0);
  c.build();
  // An edge of the first vertex whose curve starts there: the vertex slides 2e-7 back along
  // it (well within the tolerance of its planes).
  int ei = -1;
  const gco::edge* e = nullptr;
  for (int slot : c.vertices[0].edges) {
    const gco::edge* cand = static_cast<const gco::edge*>(c.fb.b.slots[c.edges[slot].edge].record);
    if (cand->vertid[0] == c.vertex_ids[0]) {
      ei = slot;
      e = cand;
      break;
    }
  }
  ASSERT_GE(ei, 0);
  gco::string* s = static_cast<gco::string*>(c.fb.b.slots[e->curvid].record);
  ASSERT_EQ(s->sections[0].npoints, 2);
  double* P = s->sections[0].points;
  double d[3] = {P[3] - P[0], P[4] - P[1], P[5] - P[2]};
  const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  const double start[3] = {P[0], P[1], P[2]};
  double* v = c.vertex(0)->org;
  for (int k = 0; k < 3; ++k) v[k] -= 2e-7 * d[k] / len;
  EXPECT_EQ(check_fix_vertices(&c.fb.b, 1e-6, (int)c.vertices.size(), &c.vertices, c.edges), 0);
  // The string now starts 2e-6 of its length before its old start (the rule's least step).
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(P[k], start[k] - 2e-6 * d[k], 1e-12) << k;
}

TEST(FixChecks, EdgeCheckFindsAMisfitEdge) {
  services sv;
  cube_tables c(2.0);
  c.build();
  // The curve of one edge moved 1e-5 off both its planes.
  const gco::edge* e = static_cast<const gco::edge*>(c.fb.b.slots[c.edge_ids[3]].record);
  gco::string* s = static_cast<gco::string*>(c.fb.b.slots[e->curvid].record);
  for (int k = 0; k < 6; ++k) s->sections[0].points[k] += 1e-5;
  testlog::captured_log log;
  progress_log.debug = 1;
  fix_debug = 1;
  EXPECT_EQ(check_fix_edges(&c.fb.b, (int)c.edges.size(), 1e-6, c.edge_ids, &c.edges), 1);
  fix_debug = 0;
  EXPECT_NE(log.text().find("Edge gco id"), std::string::npos) << log.text();
  EXPECT_GT(c.edges[3].gap1, 1e-6);
  EXPECT_EQ(c.edges[3].edge, c.edge_ids[3]);
  // Too large to fix (0.1 mm and more) reads as 0: no pass is asked for.
  for (int k = 0; k < 6; ++k) s->sections[0].points[k] += 0.2;
  EXPECT_EQ(check_fix_edges(&c.fb.b, (int)c.edges.size(), 1e-6, c.edge_ids, &c.edges), 0);
}

TEST(FixChecks, EdgeCheckIsStrictAndReportsSurfaceGapsOnly) {
  services sv;
  // An edge's curve moved by 1e-6 along both its planes' normals: 1e-6 from each plane, the
  // feet on the two planes sqrt 2 1e-6 apart.
  cube_tables c(2.0);
  c.build();
  const gco::edge* e = static_cast<const gco::edge*>(c.fb.b.slots[c.edge_ids[5]].record);
  double shift[3] = {0, 0, 0};
  for (int k = 0; k < 2; ++k) {
    const gco::face* f = static_cast<const gco::face*>(c.fb.b.slots[e->faceid[k]].record);
    const gco::plane* pl = static_cast<const gco::plane*>(c.fb.b.slots[f->surfid].record);
    shift[0] += 1e-6 * pl->a;
    shift[1] += 1e-6 * pl->b;
    shift[2] += 1e-6 * pl->c;
  }
  gco::string* s = static_cast<gco::string*>(c.fb.b.slots[e->curvid].record);
  for (int p = 0; p < s->sections[0].npoints; ++p)
    for (int k = 0; k < 3; ++k) s->sections[0].points[3 * p + k] += shift[k];
  ASSERT_EQ(check_fix_edges(&c.fb.b, (int)c.edges.size(), 1e-9, c.edge_ids, &c.edges), 1);
  double worst = 0.0;
  for (const edge_data& ed : c.edges) worst = std::fmax(worst, std::fmax(ed.gap1, ed.gap2));
  EXPECT_NEAR(worst, 1e-6, 1e-9);
  EXPECT_NEAR(c.edges[5].face_gap, std::sqrt(2.0) * 1e-6, 1e-9);
  // A gap equal to the tolerance does not ask for another pass; one just above it does.
  EXPECT_EQ(check_fix_edges(&c.fb.b, (int)c.edges.size(), worst, c.edge_ids, &c.edges), 0);
  EXPECT_EQ(check_fix_edges(&c.fb.b, (int)c.edges.size(), worst * (1 - 1e-9), c.edge_ids, &c.edges), 1);
  // Only the surface gap above the tolerance: reported, no pass asked for.
  testlog::captured_log log;
  progress_log.debug = 1;
  fix_debug = 1;
  EXPECT_EQ(check_fix_edges(&c.fb.b, (int)c.edges.size(), 1.2e-6, c.edge_ids, &c.edges), 0);
  fix_debug = 0;
  char head[64];
  std::snprintf(head, sizeof head, "Edge gco id %4d  surf", c.edge_ids[5]);
  EXPECT_NE(log.text().find(head), std::string::npos) << log.text();
  EXPECT_NE(log.text().find(" - info only\n"), std::string::npos) << log.text();
}

// An open sheet of plane faces in z = 0 built from vertices, string edges and faces.
struct sheet : sheetfix::sheet {
  int plane() {
    const double o[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    return sheetfix::sheet::plane(o, u, v);
  }
  int vertex(double x, double y) { return sheetfix::sheet::vertex(x, y, 0); }
};

// Two unit squares side by side (x in [0, 1] and [1, 2]) whose shared side is cut by a
// vertex `gap` above (1, 0): the short edge (1, 0)-(1, gap) and the edge (1, gap)-(1, 1)
// border both faces, so both its vertices lie on two surfaces. With triangle, the left face
// is the triangle (0, 0), (1, 0), (1, gap) instead.
struct short_edge_sheet : sheet {
  int a, c, e_short, e1 = -1;
  explicit short_edge_sheet(double gap, bool triangle = false) {
    const int p0 = plane(), p1 = plane();
    const int v0 = vertex(0, 0);
    a = vertex(1, 0);
    c = vertex(1, gap);
    const int v2 = vertex(1, 1), v3 = vertex(0, 1), v4 = vertex(2, 0), v5 = vertex(2, 1);
    const int e0 = line(v0, a);
    e_short = line(a, c);
    if (triangle) {
      const int e2 = line(c, v0);
      face(p0, {{e0, 1}, {e_short, 1}, {e2, 1}});
    } else {
      e1 = line(c, v2);
      const int e2 = line(v2, v3), e3 = line(v3, v0);
      face(p0, {{e0, 1}, {e_short, 1}, {e1, 1}, {e2, 1}, {e3, 1}});
    }
    const int e4 = line(a, v4), e5 = line(v4, v5);
    const int e6 = triangle ? line(v5, c) : line(v5, v2);
    if (triangle) {
      face(p1, {{e4, 1}, {e5, 1}, {e6, 1}, {e_short, -1}});
    } else {
      face(p1, {{e4, 1}, {e5, 1}, {e6, 1}, {e1, -1}, {e_short, -1}});
    }
    finish();
  }
};

TEST(FixChecks, ShortEdgeBetweenTwoFacesDeleted) {
  services sv;
  short_edge_sheet s(5e-5);
  std::vector<face_data> faces;
  std::vector<int> edge_ids, vertex_ids;
  std::vector<edge_data> edges;
  std::vector<vertex_data> vertices;
  collect_solid_topology(s.b, s.solid, &faces, &edge_ids, &vertex_ids);
  calc_edge_tolerances(s.b, edge_ids, &edges);
  calc_vertex_tolerances(s.b, vertex_ids, &vertices);
  build_vertex_edge_table(s.b, &vertices, &edges);
  int nedges = (int)edge_ids.size(), nverts = (int)vertex_ids.size();
  const int short_id = s.edges[s.e_short];
  const int start_vertex = s.vertices[s.a], end_vertex = s.vertices[s.c];
  int si = -1;
  for (int i = 0; i < nedges; ++i)
    if (edge_ids[i] == short_id) si = i;
  ASSERT_GE(si, 0);
  ASSERT_EQ(vertices[edges[si].start].nsurf, 2);
  ASSERT_EQ(vertices[edges[si].end].nsurf, 2);
  // Every other edge's gco id, to find it again after the renumbering.
  std::vector<int> kept_ids;
  for (int i = 0; i < nedges; ++i)
    if (i != si) kept_ids.push_back(edge_ids[i]);
  ASSERT_EQ(delete_zero_length_edges(s.b, 1e-6, &nedges, &nverts, (int)faces.size(), &vertices,
                                     &edges, &faces, &edge_ids, &vertex_ids),
            0);
  EXPECT_EQ(nedges, (int)kept_ids.size());
  EXPECT_EQ(edge_ids, kept_ids);
  EXPECT_EQ((int)edges.size(), nedges);
  EXPECT_EQ(nverts, (int)s.vertices.size() - 1);
  // Both vertices lie on two surfaces: the start vertex goes, the end vertex stays.
  for (int id : vertex_ids) EXPECT_NE(id, start_vertex);
  EXPECT_EQ(s.b->slots[start_vertex].record, nullptr);
  EXPECT_NE(s.b->slots[end_vertex].record, nullptr);
  // Each face lost the edge and names the same edges as before by the new indices.
  for (const face_data& fd : faces) {
    const gco::face* f = static_cast<const gco::face*>(s.b->slots[fd.face].record);
    ASSERT_EQ(fd.nreal, f->nedges[0]) << fd.face;
    for (int p = 0; p < fd.nreal; ++p) {
      ASSERT_GE(fd.list[p], 0);
      ASSERT_LT(fd.list[p], nedges);
      EXPECT_EQ(edge_ids[fd.list[p]], f->edgeptr[p]) << fd.face << " " << p;
    }
  }
  for (size_t i = 0; i < edges.size(); ++i) EXPECT_EQ(edges[i].edge, edge_ids[i]);
}

TEST(FixChecks, ShortEdgesThatStay) {
  services sv;
  struct row {
    const char* what;
    double gap;
    bool triangle;
  };
  const row rows[] = {
      {"too long", 2e-4, false},
      {"edge of a triangle", 5e-5, true},
  };
  for (const row& r : rows) {
    short_edge_sheet s(r.gap, r.triangle);
    std::vector<face_data> faces;
    std::vector<int> edge_ids, vertex_ids;
    std::vector<edge_data> edges;
    std::vector<vertex_data> vertices;
    collect_solid_topology(s.b, s.solid, &faces, &edge_ids, &vertex_ids);
    calc_edge_tolerances(s.b, edge_ids, &edges);
    calc_vertex_tolerances(s.b, vertex_ids, &vertices);
    build_vertex_edge_table(s.b, &vertices, &edges);
    int nedges = (int)edge_ids.size(), nverts = (int)vertex_ids.size();
    const int ne = nedges, nv = nverts;
    ASSERT_EQ(delete_zero_length_edges(s.b, 1e-6, &nedges, &nverts, (int)faces.size(), &vertices,
                                       &edges, &faces, &edge_ids, &vertex_ids),
              0);
    EXPECT_EQ(nedges, ne) << r.what;
    EXPECT_EQ(nverts, nv) << r.what;
    EXPECT_NE(s.b->slots[s.vertices[s.a]].record, nullptr) << r.what;
  }
}

}  // namespace
