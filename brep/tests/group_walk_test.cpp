// The constraint stage's group walk on open sheets built in code, with work tables measured
// from the geometry: a plane split in two along x = 1 (two coplanar faces on two plane
// records, or on a plane and a flat psurface) and a rounded edge (a plane, a
// quarter-cylinder tcylinder, a plane), and the sides of a pentagonal pyramid (five planes
// at one vertex). Sheets that
// fit within fix_tol, gaps exactly at fix_tol and gaps too large to fix (0.2 mm) are left
// alone; a small misfit groups the tangent faces, orders each face after its before_list
// and sends the faces with predecessors to their solvers. A lone face, and every face of a
// box, is never tested.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/check/sewing_debug.h"
#include "brep/fixer/group_solve.h"
#include "brep/layer_services.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/records/vertex.h"
#include "geometry/surfaces/surface_projection.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"
#include "support/sheet_builder.h"
#include "support/surface_fixtures.h"

namespace {

const double kPi = 3.14159265358979323846;
const double kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};

using sheetfix::sheet;

// Two unit squares in z = 0 sharing the edge x = 1, each on its own plane record (the
// second on a flat bilinear psurface when psurf); the shared edge's vertices are lifted by
// lift. nfaces 1 keeps the first square only.
void split_sheet(sheet* s, double lift, int nfaces = 2, bool psurf = false) {
  const double o[3] = {0, 0, 0}, o2[3] = {1, 0, 0};
  const int p0 = s->plane(o, kX, kY);
  int p1 = -1;
  if (psurf) {
    const double net[16] = {1, 0, 0, 1, 2, 0, 0, 1, 1, 1, 0, 1, 2, 1, 0, 1};
    const double knots[2] = {0, 1};
    p1 = s->surface(GCO_PSURFACE, create_psurface(802, 1, 1, 2, 2, net, 0.0, knots, knots, o, 0,
                                                   0, 0, 0, 0, 0, 0));
  } else {
    p1 = s->plane(o2, kX, kY);
  }
  const int v0 = s->vertex(0, 0, 0), v1 = s->vertex(1, 0, lift), v2 = s->vertex(2, 0, 0);
  const int v3 = s->vertex(0, 1, 0), v4 = s->vertex(1, 1, lift), v5 = s->vertex(2, 1, 0);
  const int e0 = s->line(v0, v1), e1 = s->line(v1, v4), e2 = s->line(v4, v3), e3 = s->line(v3, v0);
  s->face(p0, {{e0, 1}, {e1, 1}, {e2, 1}, {e3, 1}});
  if (nfaces > 1) {
    const int e4 = s->line(v1, v2), e5 = s->line(v2, v5), e6 = s->line(v5, v4);
    s->face(p1, {{e4, 1}, {e5, 1}, {e6, 1}, {e1, -1}});
  }
  s->finish();
}

// A rounded edge: the floor z = 0 over x in [0, 1], a quarter cylinder of radius 1 about
// the line (1, y, 1) (a tcylinder whose generator is the arc from -pi/2 to 0 in the xz
// plane, swept along y), and the wall x = 2 (moved out by shift) over z in [1, 2]; y in
// [0, 1]. The floor and the wall meet the cylinder tangentially.
void rounded_edge(sheet* s, double shift) {
  const double o[3] = {0, 0, 0}, wall_o[3] = {2 + shift, 0, 0};
  const int floor = s->plane(o, kX, kY);
  const double c0[3] = {1, 0, 1}, c1[3] = {1, 1, 1}, d0[3] = {0, 0, 0}, d1[3] = {0, 1, 0};
  void* dir = surftest::line(d0, d1);
  void* arc = surftest::arc(c0, 1.0, kX, kZ, -kPi / 2, 0.0);
  gco::tcylinder* tc = create_tcylinder(1100, 0.0, 1.0, GCO_STRING, &dir, GCO_CONIC, &arc);
  surftest::free_curve(GCO_STRING, &dir);
  surftest::free_curve(GCO_CONIC, &arc);
  const int cyl = s->surface(GCO_TCYLINDER, tc);
  const int wall = s->plane(wall_o, kZ, kY);
  const int v0 = s->vertex(0, 0, 0), v1 = s->vertex(1, 0, 0), v2 = s->vertex(1, 1, 0);
  const int v3 = s->vertex(0, 1, 0), v4 = s->vertex(2, 0, 1), v5 = s->vertex(2, 1, 1);
  const int v6 = s->vertex(2, 0, 2), v7 = s->vertex(2, 1, 2);
  const int e0 = s->line(v0, v1), e1 = s->line(v1, v2), e2 = s->line(v2, v3), e3 = s->line(v3, v0);
  const int e4 = s->edge(v1, v4, GCO_CONIC, surftest::arc(c0, 1.0, kX, kZ, -kPi / 2, 0.0));
  const int e5 = s->line(v4, v5);
  const int e6 = s->edge(v2, v5, GCO_CONIC, surftest::arc(c1, 1.0, kX, kZ, -kPi / 2, 0.0));
  const int e7 = s->line(v4, v6), e8 = s->line(v6, v7), e9 = s->line(v7, v5);
  s->face(floor, {{e0, 1}, {e1, 1}, {e2, 1}, {e3, 1}});
  s->face(cyl, {{e4, 1}, {e5, 1}, {e6, -1}, {e1, -1}});
  s->face(wall, {{e7, 1}, {e8, 1}, {e9, 1}, {e5, -1}});
  s->finish();
}

// The five sides of a pentagonal pyramid (an open sheet): apex (0, 0, 1) raised by lift,
// base corners on the unit circle in z = 0. Every edge at the apex is a crossing edge and
// five planes meet there.
void pyramid_sides(sheet* s, double lift) {
  const double apex[3] = {0, 0, 1};
  double base[5][3];
  for (int k = 0; k < 5; ++k)
    base[k][0] = std::cos(0.4 * kPi * k), base[k][1] = std::sin(0.4 * kPi * k), base[k][2] = 0;
  int planes[5];
  for (int k = 0; k < 5; ++k) {
    const double* b0 = base[k];
    const double* b1 = base[(k + 1) % 5];
    double u[3], w[3], v[3];
    for (int i = 0; i < 3; ++i) u[i] = b0[i] - apex[i], w[i] = b1[i] - apex[i];
    const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (double& x : u) x /= lu;
    const double d = w[0] * u[0] + w[1] * u[1] + w[2] * u[2];
    for (int i = 0; i < 3; ++i) v[i] = w[i] - d * u[i];
    const double lv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (double& x : v) x /= lv;
    planes[k] = s->plane(apex, u, v);
  }
  const int a = s->vertex(0, 0, 1 + lift);
  int b[5], up[5], low[5];
  for (int k = 0; k < 5; ++k) b[k] = s->vertex(base[k][0], base[k][1], 0);
  for (int k = 0; k < 5; ++k) up[k] = s->line(a, b[k]);
  for (int k = 0; k < 5; ++k) low[k] = s->line(b[k], b[(k + 1) % 5]);
  for (int k = 0; k < 5; ++k) s->face(planes[k], {{up[k], 1}, {low[k], 1}, {up[(k + 1) % 5], -1}});
  s->finish();
}

struct walk {
  std::vector<face_data> faces;
  std::vector<int> edge_ids, vertex_ids;
  std::vector<edge_data> edges;
  std::vector<vertex_data> vertices;
  int build(gco_block* b, int solid) {
    if (collect_solid_topology(b, solid, &faces, &edge_ids, &vertex_ids) != 0) return -1;
    if (calc_edge_tolerances(b, edge_ids, &edges) != 0) return -1;
    if (calc_vertex_tolerances(b, vertex_ids, &vertices) != 0) return -1;
    return build_vertex_edge_table(b, &vertices, &edges);
  }
  int run(gco_block* b, int solid) {
    return solve_face_groups(b, solid, 1e-3, kFixTol, &edges, &vertices, &faces,
                             (int)faces.size());
  }
  // The entry of the edge between two surfaces.
  edge_data* between(int s1, int s2) {
    for (edge_data& e : edges)
      if ((e.surf1 == s1 && e.surf2 == s2) || (e.surf1 == s2 && e.surf2 == s1)) return &e;
    return nullptr;
  }
  static constexpr double kFixTol = 2.5e-7;
};

struct debug_run {
  testlog::captured_log log;
  explicit debug_run(double units = 1.0) {
    reset_options();
    run_options.units_factor = units;
    install_layer_services();
    progress_log.debug = 1;
    fix_debug = 1;
  }
  ~debug_run() {
    fix_debug = 0;
    reset_options();
  }
  bool has(const std::string& s) const { return log.text().find(s) != std::string::npos; }
};

TEST(GroupWalk, SplitPlaneGapsWithinToleranceOrTooLargeAreLeftAlone) {
  struct row {
    const char* what;
    double lift;          // measured misfit of the shared edge's vertices
    double set_face_gap;  // < 0: keep the measured surface gap of the shared edge
    bool fixed;
  } rows[] = {
      {"fits", 0.0, -1, false},
      {"gap exactly fix_tol", 0.0, walk::kFixTol, false},
      {"vertices 0.2 mm off the planes", 0.2, -1, false},
      {"vertices 1e-5 off", 1e-5, -1, true},
      {"gap just above fix_tol", 0.0, 3e-7, true},
  };
  for (const row& r : rows) {
    debug_run d;
    sheet s;
    split_sheet(&s, r.lift);
    walk w;
    ASSERT_EQ(w.build(s.b, s.solid), 0) << r.what;
    edge_data* e = w.between(s.surfaces[0], s.surfaces[1]);
    ASSERT_NE(e, nullptr) << r.what;
    EXPECT_EQ(e->type, 0) << r.what;  // coplanar faces meet tangentially
    if (r.set_face_gap >= 0) e->face_gap = r.set_face_gap;
    ASSERT_EQ(w.run(s.b, s.solid), 0);
    const std::string text = d.log.text();
    EXPECT_EQ(d.has("Automatic Yippee - no fix needed\n"), !r.fixed) << r.what << "\n" << text;
    EXPECT_FALSE(d.has("Whoops\n")) << r.what;
    EXPECT_EQ(d.has("Solution order -\n"), r.fixed) << r.what;
    if (r.fixed) {
      // Face 0 (its one open neighbour) follows face 1, and its plane goes to the plane
      // solver; face 1 has nothing before it.
      EXPECT_TRUE(d.has("constraint 1 - 0 is after 1\n")) << text;
      EXPECT_TRUE(d.has("Solution order -\n1  0  \n")) << text;
      EXPECT_TRUE(d.has("Constrain surface " + std::to_string(s.surfaces[0]) + "\n"));
      EXPECT_FALSE(d.has("Constrain surface " + std::to_string(s.surfaces[1]) + "\n"));
      EXPECT_TRUE(d.has("Yippee\n")) << text;
    } else {
      EXPECT_FALSE(d.has("Constrain surface")) << r.what;
    }
  }
}

TEST(GroupWalk, RoundedEdgeGroupsItsTangentFacesAndOrdersThem) {
  struct row {
    const char* what;
    double units;
    double shift;  // the wall moved off the cylinder's end ruling (model units)
    bool fixed;
  } rows[] = {
      {"fits", 1.0, 0.0, false},
      {"wall 1e-6 off", 1.0, 1e-6, true},
      {"wall 1e-6 off, inch model", 25.4, 1e-6, true},
      {"wall 1e-6 off, no unit factor", 0.0, 1e-6, true},
      {"wall 0.2 mm off", 1.0, 0.2, false},
      {"wall 0.2 mm off, inch model", 25.4, 0.2 / 25.4, false},
  };
  for (const row& r : rows) {
    debug_run d(r.units);
    sheet s;
    rounded_edge(&s, r.shift);
    walk w;
    ASSERT_EQ(w.build(s.b, s.solid), 0) << r.what;
    for (int k : {0, 2}) {
      edge_data* e = w.between(s.surfaces[k], s.surfaces[1]);
      ASSERT_NE(e, nullptr) << r.what;
      EXPECT_EQ(e->type, 0) << r.what << " " << k;
    }
    ASSERT_EQ(w.run(s.b, s.solid), 0);
    const std::string text = d.log.text();
    EXPECT_EQ(d.has("Automatic Yippee - no fix needed\n"), !r.fixed) << r.what << "\n" << text;
    if (!r.fixed) continue;
    // One group: the floor started it, the cylinder joined from it, the wall from the
    // cylinder.
    const std::string group = "face constraint 0 is surface " + std::to_string(s.surfaces[0]) +
                              "\nface constraint 1 is surface " + std::to_string(s.surfaces[1]) +
                              "\nface constraint 2 is surface " + std::to_string(s.surfaces[2]) +
                              "\n";
    EXPECT_TRUE(d.has(group)) << r.what << "\n" << text;
    // The floor follows the cylinder and the cylinder the wall: wall, cylinder, floor.
    EXPECT_TRUE(d.has("constraint 1 - 0 is after 1\n")) << r.what;
    EXPECT_TRUE(d.has("constraint 1 - 1 is after 2\n")) << r.what;
    EXPECT_TRUE(d.has("Solution order -\n2  1  0  \n")) << r.what << "\n" << text;
    EXPECT_TRUE(d.has("Constrain surface " + std::to_string(s.surfaces[1]) + "\n"));
    EXPECT_TRUE(d.has("Yippee\n")) << r.what << "\n" << text;
    // The ends of the rounded edge's two tangent edges lie on both their surfaces.
    const int on[4][2] = {{1, 0}, {2, 0}, {4, 2}, {5, 2}};
    for (const auto& vs : on)
      for (const int surf : {s.surfaces[vs[1]], s.surfaces[1]}) {
        double res[9], uv[2] = {0, 0};
        ASSERT_EQ(project_point_to_surface(s.at(vs[0]), s.b, surf, 1e-12, 0, 0, res, uv), 0);
        const double* X = s.at(vs[0]);
        const double tol = 1e-9 / (r.units > 0.0 ? r.units : 1.0);
        EXPECT_LT(std::hypot(X[0] - res[0], X[1] - res[1], X[2] - res[2]), tol)
            << r.what << " vertex " << vs[0] << " surface " << surf;
      }
  }
}

TEST(GroupWalk, PsurfaceFaceOnAPlaneComesAfterIt) {
  debug_run d;
  sheet s;
  split_sheet(&s, 1e-5, 2, true);
  walk w;
  ASSERT_EQ(w.build(s.b, s.solid), 0);
  edge_data* e = w.between(s.surfaces[0], s.surfaces[1]);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->type, 0);
  ASSERT_EQ(w.run(s.b, s.solid), 0);
  const std::string text = d.log.text();
  EXPECT_TRUE(d.has("constraint ps 1 is after 0\n")) << text;
  EXPECT_TRUE(d.has("Solution order -\n0  1  \n")) << text;
  // The plane has nothing before it; the psurface face goes to its edge fixer.
  EXPECT_FALSE(d.has("Constrain surface " + std::to_string(s.surfaces[0]) + "\n"));
  EXPECT_TRUE(d.has("Constrain surface " + std::to_string(s.surfaces[1]) + "\n"));
  EXPECT_TRUE(d.has("psurf " + std::to_string(s.surfaces[1]) + " vertex corner fix\n")) << text;
  EXPECT_TRUE(d.has("Yippee\n")) << text;
}

TEST(GroupWalk, BoxFacesMeetAcrossCrossingEdgesOnly) {
  // Every edge of the box is a crossing edge: six groups of one face, none tested even
  // though every gap is made large.
  debug_run d;
  facefix::fixture_block fb;
  const facefix::fixture box = facefix::add_box(&fb.b);
  walk w;
  ASSERT_EQ(w.build(&fb.b, box.solid), 0);
  ASSERT_EQ(w.faces.size(), 6u);
  for (edge_data& e : w.edges) {
    EXPECT_EQ(e.type, 2);
    e.face_gap = e.gap1 = e.gap2 = 1e-3;
  }
  ASSERT_EQ(w.run(&fb.b, box.solid), 0);
  EXPECT_FALSE(d.has("Yippee")) << d.log.text();
  EXPECT_FALSE(d.has("Whoops"));
  EXPECT_FALSE(d.has("Rats"));
  EXPECT_FALSE(d.has("face constraint"));
}

TEST(GroupWalk, FivePlanesAtAVertexFollowTheThreePointRule) {
  for (double lift : {0.0, 1e-5}) {
    debug_run d;
    sheet s;
    pyramid_sides(&s, lift);
    walk w;
    ASSERT_EQ(w.build(s.b, s.solid), 0);
    int apex = -1;
    for (size_t v = 0; v < w.vertices.size(); ++v)
      if (w.vertices[v].nsurf == 5) apex = (int)v;
    ASSERT_GE(apex, 0);
    ASSERT_EQ(w.run(s.b, s.solid), 0);
    const std::string text = d.log.text();
    const vertex_data& vd = w.vertices[apex];
    if (lift == 0.0) {
      // The five faces form one group through the vertex, and it fits.
      EXPECT_TRUE(d.has("Automatic Yippee - no fix needed\n")) << text;
      EXPECT_EQ(vd.ctype, 0);
      continue;
    }
    // The group: face 0, then the faces at the vertex in the order of its surfaces.
    std::string group;
    for (int f : {0, 4, 1, 2, 3})
      group += "face constraint " + std::to_string(f) + " is surface " +
               std::to_string(s.surfaces[f]) + "\n";
    EXPECT_TRUE(d.has(group)) << text;
    // Three of the planes define the point (the first three of the group, none parallel);
    // the other two must pass through it and come after all three.
    // Marked -4 by the ordering, then solved on its three planes by the plane solver.
    EXPECT_EQ(vd.ctype, 4) << text;
    EXPECT_EQ(vd.fix_id1, 0);
    EXPECT_EQ(vd.fix_id2, 4);
    EXPECT_EQ(vd.fix_id3, 1);
    const int def[3] = {vd.fix_id1, vd.fix_id2, vd.fix_id3};
    char line[160];
    std::snprintf(line, sizeof line, "3pt vertex %d to use faces %d %d %d\n", vd.vertex,
                  s.surfaces[def[0]], s.surfaces[def[1]], s.surfaces[def[2]]);
    EXPECT_TRUE(d.has(line)) << text;
    int constrained = 0;
    for (int f = 0; f < 5; ++f) {
      if (f == def[0] || f == def[1] || f == def[2]) continue;
      ++constrained;
      std::snprintf(line, sizeof line, "face %d constrained to vertex %d, existing n8 0\n",
                    s.surfaces[f], vd.vertex);
      EXPECT_TRUE(d.has(line)) << text;
      for (int k : def) {
        std::snprintf(line, sizeof line, "constraint -4 %d is after %d\n", f, k);
        EXPECT_TRUE(d.has(line)) << text;
      }
    }
    EXPECT_EQ(constrained, 2);
    EXPECT_TRUE(d.has("Solution order -\n0  4  1  2  3  \n")) << text;
    EXPECT_TRUE(d.has("Yippee\n")) << text;
    // The apex now lies on all five planes: on the three that define it, and the other two
    // moved through it.
    const double* X = static_cast<gco::vertex*>(s.b->slots[vd.vertex].record)->org;
    for (int f = 0; f < 5; ++f) {
      const auto* p = static_cast<gco::plane*>(s.b->slots[s.surfaces[f]].record);
      const double n = std::sqrt(p->a * p->a + p->b * p->b + p->c * p->c);
      EXPECT_NEAR((p->a * X[0] + p->b * X[1] + p->c * X[2] + p->d) / n, 0.0, 1e-9) << f;
    }
  }
}

TEST(GroupWalk, LoneFaceIsNeverTested) {
  debug_run d;
  sheet s;
  split_sheet(&s, 1e-5, 1);
  walk w;
  ASSERT_EQ(w.build(s.b, s.solid), 0);
  ASSERT_EQ(w.run(s.b, s.solid), 0);
  EXPECT_FALSE(d.has("Yippee")) << d.log.text();
  EXPECT_FALSE(d.has("Whoops"));
  EXPECT_FALSE(d.has("Rats"));
}

}  // namespace
