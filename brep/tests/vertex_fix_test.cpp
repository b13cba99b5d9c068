// The solid fixer's vertex fixes: a cube whose vertices moved by microns ends on its planes
// (in mm and in inches alike); three tangent planes meet, or are parallel within or beyond
// the tolerance; two parallel tangent planes take a foot or the middle; the stage sorts
// vertices by surface count and crossing edges; moves along a curve are kept only when they
// bring the vertex nearer its surfaces; an open tube's boundary rim is walked in one call;
// curve ends are pulled onto a moved vertex; psurface corners follow an over-determined
// vertex by 1, 1/2 and 1/4, a psurface turns rigidly through a vertex, and a face's list of
// vertices to turn through never overruns.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/check/sewing_debug.h"
#include "brep/fixer/vertex_fix_count.h"
#include "brep/fixer/vertex_fix_curve.h"
#include "brep/fixer/vertex_fix_multi.h"
#include "brep/fixer/vertex_fix_surface.h"
#include "brep/fixer/tcyl_classify.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_eval.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"
#include "support/solid_fixtures.h"
#include "support/surface_fixtures.h"

namespace {

constexpr double kFixTol = 2.5e-7;

using surftest::surface_block;

// Keeps the process-wide switches as a test found them.
struct switches {
  int debug = fix_debug;
  double units = run_options.units_factor;
  int log_debug = progress_log.debug;
  ~switches() {
    progress_log.debug = log_debug;
    fix_debug = debug;
    run_options.units_factor = units;
  }
};

// Trace lines on, into the run log of the test (after its capture was opened).
void debug_on() {
  fix_debug = 1;
  progress_log.debug = 1;
}

int plane(surface_block& sb, const double org[3], const double u[3], const double v[3]) {
  return surftest::add_plane(sb, org, u, v);
}
// The plane coordinate[axis] = value.
int axis_plane(surface_block& sb, int axis, double value) {
  double o[3] = {0, 0, 0}, u[3] = {0, 0, 0}, v[3] = {0, 0, 0};
  o[axis] = value;
  u[(axis + 1) % 3] = 1.0;
  v[(axis + 2) % 3] = 1.0;
  return plane(sb, o, u, v);
}

// A flat degree-1 psurface of ncols x nrows control points org + c du + r dv (uniform knots).
gco::psurface* flat_psurface(int ncols, int nrows, const double org[3], const double du[3],
                             const double dv[3]) {
  std::vector<double> net;
  for (int r = 0; r < nrows; ++r)
    for (int c = 0; c < ncols; ++c)
      net.insert(net.end(), {org[0] + c * du[0] + r * dv[0], org[1] + c * du[1] + r * dv[1],
                             org[2] + c * du[2] + r * dv[2], 1.0});
  std::vector<double> uk, vk;
  for (int c = 0; c < ncols; ++c) uk.push_back(c);
  for (int r = 0; r < nrows; ++r) vk.push_back(r);
  const double o[3] = {0, 0, 0};
  return create_psurface(802, 1, 1, ncols, nrows, net.data(), 0.0, uk.data(), vk.data(), o, 0, 0,
                         0, 0, 0, 0, 0);
}

int add_vertex(surface_block& sb, const double p[3], int ncurves) {
  std::vector<int32_t> ids((size_t)ncurves, 0);
  return sb.add(GCO_VERTEX, create_vertex(2300, p, 0, ncurves, ids.data()));
}
gco::vertex* vertex_at(surface_block& sb, int id) { return static_cast<gco::vertex*>(sb.record(id)); }

// An edge entity over a curve slot from vertex a to vertex b.
int add_edge(surface_block& sb, int curve, int a, int b) {
  const int32_t faces[2] = {-1, -1}, verts[2] = {a, b};
  return sb.add(GCO_EDGE, create_edge(2200, curve, 0, faces, verts));
}

edge_data edge_entry(int edge, int s1, int s2, int type, int start = -1, int end = -1) {
  edge_data e;
  e.edge = edge;
  e.surf1 = s1;
  e.surf2 = s2;
  e.type = type;
  e.start = start;
  e.end = end;
  e.gap1 = e.gap2 = e.face_gap = 0.0;
  return e;
}

vertex_data vertex_entry(int vertex, const std::vector<int>& surfs, const std::vector<double>& gaps,
                         const std::vector<int>& edge_slots, const std::vector<int>& codes = {}) {
  vertex_data v;
  v.vertex = vertex;
  v.nsurf = (int)surfs.size();
  v.room = (int)std::max(surfs.size(), edge_slots.size());
  v.surfaces = surfs;
  v.gaps = gaps;
  v.codes = codes.empty() ? std::vector<int>(surfs.size(), 0) : codes;
  v.edges = edge_slots;
  return v;
}

double dist(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// ---------------------------------------------------------------------------------------
// A cube with every vertex moved, through the real tables, at two units.

struct cube_result {
  std::vector<std::vector<double>> corners;  // fixed positions by corner number, model units
};

cube_result fix_moved_cube(double units) {
  run_options.units_factor = units;
  const double s = 1.0 / units;  // model units per mm
  const double a = 1.5 * s, tol = kFixTol * s;
  facefix::fixture_block fb;
  solidfix::solid_fixture fx = solidfix::add_cube(&fb.b, a);
  EXPECT_GE(fx.solid, 0);
  std::vector<face_data> faces;
  std::vector<int> edge_ids, vertex_ids;
  EXPECT_EQ(collect_solid_topology(&fb.b, fx.solid, &faces, &edge_ids, &vertex_ids), 0);
  EXPECT_EQ(vertex_ids.size(), 8u);
  cube_result out;
  out.corners.assign(8, std::vector<double>(3, 0.0));
  std::vector<int> corner_of(vertex_ids.size(), -1);
  for (size_t i = 0; i < vertex_ids.size(); ++i) {
    gco::vertex* v = static_cast<gco::vertex*>(fb.b.slots[vertex_ids[i]].record);
    const int c = (v->org[0] > 0.5 * a ? 1 : 0) | (v->org[1] > 0.5 * a ? 2 : 0) |
                  (v->org[2] > 0.5 * a ? 4 : 0);
    corner_of[i] = c;
    // Every vertex off by 10 microns, each in its own direction.
    const double d[3] = {(c & 1 ? 1e-5 : -1e-5) * s, (c % 3 ? -7e-6 : 4e-6) * s, 1e-5 * s};
    for (int k = 0; k < 3; ++k) v->org[k] += d[k];
  }
  std::vector<edge_data> edges;
  std::vector<vertex_data> verts;
  EXPECT_EQ(calc_edge_tolerances(&fb.b, edge_ids, &edges), 0);
  EXPECT_EQ(calc_vertex_tolerances(&fb.b, vertex_ids, &verts), 0);
  EXPECT_EQ(build_vertex_edge_table(&fb.b, &verts, &edges), 0);
  EXPECT_EQ(fix_vertices_by_surface_count(&fb.b, tol, (int)verts.size(), (int)faces.size(), &verts,
                                          &edges),
            0);
  for (size_t i = 0; i < vertex_ids.size(); ++i) {
    gco::vertex* v = static_cast<gco::vertex*>(fb.b.slots[vertex_ids[i]].record);
    const int c = corner_of[i];
    for (int k = 0; k < 3; ++k) {
      const double plane_value = (c >> k & 1) ? a : 0.0;
      EXPECT_LE(std::fabs(v->org[k] - plane_value), tol) << "corner " << c << " axis " << k;
      out.corners[c][k] = v->org[k];
    }
  }
  return out;
}

TEST(VertexFixes, CubeVerticesMovedByMicronsEndOnTheirPlanesInAnyUnit) {
  switches keep;
  fix_debug = 0;
  const cube_result mm = fix_moved_cube(1.0);
  const cube_result inch = fix_moved_cube(25.4);
  for (int c = 0; c < 8; ++c)
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(mm.corners[c][k], (c >> k & 1) ? 1.5 : 0.0, 1e-12);
      EXPECT_NEAR(inch.corners[c][k] * 25.4, mm.corners[c][k], 1e-12) << c << " " << k;
    }
}

// ---------------------------------------------------------------------------------------

TEST(VertexFixes, ThreeSurfaceIntersectionMeetsOrRefusesByTolerance) {
  // Planes x = 0 and z = 12.34 with a third plane: z = z3 (parallel to the second) or y = 0.
  struct row {
    const char* name;
    bool third_is_y;
    double z3;
    double tol;  // 0: the strict form
    int rc;
    bool to_corner;  // else the start point comes back
  };
  const row rows[] = {
      {"crossing planes meet at their corner", true, 0.0, kFixTol, 0, true},
      {"crossing planes, strict", true, 0.0, 0.0, 0, true},
      {"parallel 0.8 microns apart, beyond the tolerance", false, 12.3400008, kFixTol, -1, false},
      {"parallel 0.8 microns apart, within 1 micron", false, 12.3400008, 1e-6, 0, false},
      {"parallel 2e-9 apart, within the fixer's tolerance", false, 12.34 + 2e-9, kFixTol, 0, false},
      {"parallel 2e-9 apart, beyond the strict tolerance", false, 12.34 + 2e-9, 0.0, -1, false},
      {"parallel 5e-10 apart, within the strict tolerance", false, 12.34 + 5e-10, 0.0, 0, false},
  };
  for (const row& r : rows) {
    surface_block sb;
    const int sx = axis_plane(sb, 0, 0.0), sz = axis_plane(sb, 2, 12.34);
    const int s3 = r.third_is_y ? axis_plane(sb, 1, 0.0) : axis_plane(sb, 2, r.z3);
    const double start[3] = {r.third_is_y ? 0.1 : 0.0, r.third_is_y ? 0.2 : 5.0,
                             r.third_is_y ? 12.0 : 12.34};
    double p[3] = {start[0], start[1], start[2]}, d[3];
    const int surf[3] = {sx, sz, s3};
    const int rc = r.tol > 0.0 ? intersect_three_surfaces(&sb.b, surf, p, d, r.tol)
                               : intersect_three_surfaces_strict(&sb.b, sx, sz, s3, p);
    EXPECT_EQ(rc, r.rc) << r.name;
    const double corner[3] = {0.0, 0.0, 12.34};
    const double* want = r.to_corner ? corner : start;
    EXPECT_LE(dist(p, want), 1e-12) << r.name;
  }
}

TEST(VertexFixes, TwoParallelTangentPlanesTakeTheOrdinaryFootOrTheMiddle) {
  switches keep;
  struct row {
    bool ps0, ps1;
    double z;
  };
  // Lower surface z = 12.34, upper z = 12.3400008; either may be a psurface.
  const row rows[] = {{false, false, 12.3400004}, {false, true, 12.34}, {true, false, 12.3400008}};
  for (const row& r : rows) {
    surface_block sb;
    const double lo[3] = {-5, -5, 12.34}, hi[3] = {-5, -5, 12.3400008};
    const double du[3] = {10, 0, 0}, dv[3] = {0, 10, 0};
    const int s0 = r.ps0 ? sb.add(GCO_PSURFACE, flat_psurface(2, 2, lo, du, dv))
                         : plane(sb, lo, du, dv);
    const int s1 = r.ps1 ? sb.add(GCO_PSURFACE, flat_psurface(2, 2, hi, du, dv))
                         : plane(sb, hi, du, dv);
    const double p0[3] = {1.0, 2.0, 12.3};
    const int v = add_vertex(sb, p0, 2);
    testlog::captured_log log;
    debug_on();
    int within = -1;
    EXPECT_EQ(fix_vertex_type4(&sb.b, vertex_entry(v, {s0, s1}, {0.04, 0.04}, {-1, -1}), kFixTol,
                               &within),
              0);
    EXPECT_EQ(within, 0);
    const double* p = vertex_at(sb, v)->org;
    EXPECT_NEAR(p[0], 1.0, 1e-12);
    EXPECT_NEAR(p[1], 2.0, 1e-12);
    EXPECT_NEAR(p[2], r.z, 1e-12) << r.ps0 << r.ps1;
    EXPECT_NE(log.text().find("type4 unconverged shift"), std::string::npos) << log.text();
  }
}

TEST(VertexFixes, TwoCrossingPlanesConvergeAndAVertexWithinHalfTheToleranceStays) {
  switches keep;
  struct row {
    double p[3];
    double want[3];
    int within;
    bool message;
  };
  const row rows[] = {{{1e-5, 3.0, 2e-5}, {0.0, 3.0, 0.0}, 0, true},
                      {{1e-7, 3.0, -1e-7}, {1e-7, 3.0, -1e-7}, 1, false}};
  for (const row& r : rows) {
    surface_block sb;
    const int sz = axis_plane(sb, 2, 0.0), sx = axis_plane(sb, 0, 0.0);
    const int v = add_vertex(sb, r.p, 2);
    testlog::captured_log log;
    debug_on();
    int within = -1;
    EXPECT_EQ(fix_vertex_type4(&sb.b, vertex_entry(v, {sz, sx}, {1e-5, 1e-5}, {-1, -1}), kFixTol,
                               &within),
              0);
    EXPECT_EQ(within, r.within);
    const double* p = vertex_at(sb, v)->org;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(p[k], r.want[k]) << k;
    EXPECT_EQ(log.text().find("type4 converged shift") != std::string::npos, r.message)
        << log.text();
  }
}

TEST(VertexFixes, ImprovementCountsOnlySurfacesThatEndWithinOrStartedBeyondTheTolerance) {
  struct row {
    double g[2], d[2], want;
  };
  const row rows[] = {
      {{1e-6, 2e-6}, {0.0, 1e-7}, 1e-6 + 1.9e-6},  // both beyond before
      {{1e-7, 1e-6}, {3e-7, 0.0}, 1e-6},           // the first gets worse past the tolerance
      {{1e-7, 1e-6}, {2e-7, 0.0}, 1e-6 - 1e-7},    // worse but still within: counted
  };
  for (const row& r : rows)
    EXPECT_NEAR(vertex_move_improvement(r.g, r.d, 2, kFixTol), r.want, 1e-18);
}

// ---------------------------------------------------------------------------------------
// The stage's sorting.

TEST(VertexFixes, StageSortsVerticesBySurfaceCountAndCrossingEdges) {
  switches keep;
  // The corner of x = 0, y = 0, z = 0 (and a fourth plane x + y + z = 0 through it).
  struct row {
    const char* name;
    int nsurf;
    std::vector<int> types;  // of the vertex's edges
    double gap;
    int ncurves;
    double off;  // the vertex's real distance from the corner along (1, 1, 1) / sqrt 3
    bool moves;
    const char* line;  // expected in the log (empty: none of the fixes' lines)
  };
  const row rows[] = {
      {"out, three crossing edges", 3, {2, 2, 2}, 1e-5, 3, 1e-5, true, "fix_vertex_org3 vertex"},
      {"near, three crossing edges", 3, {2, 2, 2}, 1.2e-7, 3, 1.2e-7, true, ""},
      {"clean with more edges than surfaces", 3, {2, 2, 2}, 0.0, 4, 1e-5, true,
       "fix_vertex_org3 vertex"},
      {"clean", 3, {2, 2, 2}, 0.0, 3, 1e-5, false, ""},
      {"out, four surfaces, no crossing edge", 4, {0, 0, 0, 0}, 1e-5, 4, 1e-5, false,
       "fix_vertex_org0 vertex"},
  };
  for (const row& r : rows) {
    surface_block sb;
    std::vector<int> s = {axis_plane(sb, 0, 0.0), axis_plane(sb, 1, 0.0), axis_plane(sb, 2, 0.0)};
    if (r.nsurf == 4) {
      const double o[3] = {0, 0, 0}, u[3] = {1, -1, 0}, v[3] = {1, 1, -2};
      s.push_back(plane(sb, o, u, v));
    }
    const double k = r.off / std::sqrt(3.0), p0[3] = {k, k, k};
    const int v = add_vertex(sb, p0, r.ncurves);
    std::vector<edge_data> edges;
    std::vector<int> slots;
    for (int e = 0; e < r.nsurf; ++e) {
      edges.push_back(edge_entry(-1, s[e], s[(e + 1) % r.nsurf], r.types[e], 0, 0));
      slots.push_back(e);
    }
    while ((int)slots.size() < r.ncurves) slots.push_back(-1);
    std::vector<vertex_data> verts = {
        vertex_entry(v, s, std::vector<double>(s.size(), r.gap), slots)};
    testlog::captured_log log;
    debug_on();
    EXPECT_EQ(fix_vertices_by_surface_count(&sb.b, kFixTol, 1, 0, &verts, &edges), 0);
    const double* p = vertex_at(sb, v)->org;
    if (r.moves) {
      EXPECT_LE(std::fabs(p[0]) + std::fabs(p[1]) + std::fabs(p[2]), 1e-15) << r.name;
    } else {
      for (int c = 0; c < 3; ++c) EXPECT_EQ(p[c], p0[c]) << r.name;
    }
    if (*r.line) {
      EXPECT_NE(log.text().find(std::string(r.line) + " " + std::to_string(v)), std::string::npos)
          << r.name << "\n" << log.text();
    }
  }
}

TEST(VertexFixes, OneSurfaceVertexIsMarkedEvenWhenItsFixFails) {
  surface_block sb;
  const int s = axis_plane(sb, 2, 0.0);
  const double p0[3] = {1, 2, 1e-5};
  const int v = add_vertex(sb, p0, 0);
  std::vector<edge_data> edges;
  std::vector<vertex_data> verts = {vertex_entry(v, {s}, {1e-5}, {})};
  EXPECT_EQ(fix_vertices_by_surface_count(&sb.b, kFixTol, 1, 0, &verts, &edges), 0);
  EXPECT_EQ(verts[0].ctype, 2);
  EXPECT_EQ(vertex_at(sb, v)->org[2], 1e-5);  // no edge to take its surface from
}

TEST(VertexFixes, FourPlaneApexIsLeftByTheFirstStageAndPlacedByTheSecond) {
  switches keep;
  surface_block sb;
  // The four sides of a pyramid with its apex at (0, 0, 1).
  const double apex[3] = {0, 0, 1};
  const double dirs[4][3] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
  std::vector<int> s;
  for (int i = 0; i < 4; ++i) {
    const double* a = dirs[i];
    const double* b = dirs[(i + 1) % 4];
    const double u[3] = {a[0], a[1], -1.0}, w[3] = {b[0], b[1], -1.0};
    s.push_back(plane(sb, apex, u, w));
  }
  const double p0[3] = {1e-5, -2e-5, 1.0 + 1.5e-5};
  const int v = add_vertex(sb, p0, 4);
  std::vector<edge_data> edges;
  for (int i = 0; i < 4; ++i) edges.push_back(edge_entry(-1, s[i], s[(i + 1) % 4], 2, 0, 0));
  std::vector<vertex_data> verts = {vertex_entry(v, s, {2e-5, 2e-5, 2e-5, 2e-5}, {0, 1, 2, 3})};
  std::vector<face_data> faces;
  testlog::captured_log log;
  debug_on();
  EXPECT_EQ(fix_multi_surface_vertices(&sb.b, kFixTol, 1e-3, 1, 0, &verts, &edges, &faces), 0);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(vertex_at(sb, v)->org[c], p0[c]);
  EXPECT_EQ(fix_vertices_by_surface_count(&sb.b, kFixTol, 1, 0, &verts, &edges), 0);
  EXPECT_LE(dist(vertex_at(sb, v)->org, apex), 1e-12);
  EXPECT_NE(log.text().find("Vertex " + std::to_string(v) + " fix for ninter 4 in 4 surfs case "
                                                             "required"),
            std::string::npos)
      << log.text();
}

TEST(VertexFixes, ThreeOfManyChoosesOrdinarySurfacesFirstAndNeverACorner) {
  // Planes x = 0, y = 0, z = 1e-6; flat psurfaces z = 0, z = 2e-6 and y = 0 (the vertex on a
  // side of their boxes), and z = 5e-6 with the vertex on a corner.
  enum { X, Y, PZ, SA, SB, SC, CORNER };
  struct row {
    const char* name;
    std::vector<int> surfs;
    std::vector<int> codes;
    std::vector<std::pair<int, int>> edge_pairs;
    int rc;
    double z;  // where the vertex ends on x = y = 0; NAN: unmoved
  };
  const row rows[] = {
      {"two ordinary and the first side psurface", {X, SA, Y, SB, CORNER}, {0, 5, 0, 6, 1},
       {{X, SA}, {SA, Y}, {Y, SB}, {SB, CORNER}}, 0, 0.0},
      {"side psurfaces in their order", {SB, X, SA, Y}, {6, 0, 5, 0},
       {{SB, X}, {X, SA}, {SA, Y}, {Y, SB}}, 0, 2e-6},
      {"exactly three ordinary", {X, Y, PZ, SA, CORNER}, {0, 0, 0, 5, 2},
       {{X, Y}, {Y, PZ}, {PZ, SA}, {SA, CORNER}}, 0, 1e-6},
      {"four ordinary", {X, Y, PZ, SA, CORNER}, {0, 0, 0, 0, 2},
       {{X, Y}, {Y, PZ}, {PZ, SA}, {SA, CORNER}}, -1, NAN},
      {"one ordinary completed along its edges", {X, SA, SB, SC}, {0, 5, 6, 7},
       {{SA, SB}, {SC, X}, {X, SA}, {SB, SC}}, 0, 0.0},
  };
  for (const row& r : rows) {
    surface_block sb;
    int id[7];
    id[X] = axis_plane(sb, 0, 0.0);
    id[Y] = axis_plane(sb, 1, 0.0);
    id[PZ] = axis_plane(sb, 2, 1e-6);
    const double ex[3] = {2, 0, 0}, ey[3] = {0, 2, 0}, ez[3] = {0, 0, 2};
    const double oa[3] = {-1, -1, 0}, ob[3] = {-1, -1, 2e-6}, oc[3] = {-1, 0, -1}, ok[3] = {0, 0, 5e-6};
    id[SA] = sb.add(GCO_PSURFACE, flat_psurface(2, 2, oa, ex, ey));
    id[SB] = sb.add(GCO_PSURFACE, flat_psurface(2, 2, ob, ex, ey));
    id[SC] = sb.add(GCO_PSURFACE, flat_psurface(2, 2, oc, ex, ez));
    id[CORNER] = sb.add(GCO_PSURFACE, flat_psurface(2, 2, ok, ex, ey));
    std::vector<int> surfs, slots;
    for (int k : r.surfs) surfs.push_back(id[k]);
    std::vector<edge_data> edges;
    for (const auto& pr : r.edge_pairs) {
      slots.push_back((int)edges.size());
      edges.push_back(edge_entry(-1, id[pr.first], id[pr.second], 2, 0, 0));
    }
    const double p0[3] = {1e-5, 1e-5, 1e-5};
    const int v = add_vertex(sb, p0, (int)slots.size());
    const vertex_data vd =
        vertex_entry(v, surfs, std::vector<double>(surfs.size(), 1e-5), slots, r.codes);
    EXPECT_EQ(fix_vertex_three_of_many(&sb.b, vd, edges, kFixTol), r.rc) << r.name;
    const double* p = vertex_at(sb, v)->org;
    if (std::isnan(r.z)) {
      for (int k = 0; k < 3; ++k) EXPECT_EQ(p[k], p0[k]) << r.name;
    } else {
      const double want[3] = {0.0, 0.0, r.z};
      EXPECT_LE(dist(p, want), 1e-12) << r.name << ": " << p[0] << " " << p[1] << " " << p[2];
    }
  }
}

TEST(VertexFixes, ManySurfacesWithoutAChoiceOfThreeFallBackToAveraging) {
  switches keep;
  surface_block sb;
  // Six planes through the origin, four of them joined by crossing edges.
  std::vector<int> s = {axis_plane(sb, 0, 0.0), axis_plane(sb, 1, 0.0), axis_plane(sb, 2, 0.0)};
  const double o[3] = {0, 0, 0};
  const double dirs[3][2][3] = {{{1, -1, 0}, {0, 0, 1}}, {{0, 1, -1}, {1, 0, 0}}, {{1, 0, -1}, {0, 1, 0}}};
  for (auto& d : dirs) s.push_back(plane(sb, o, d[0], d[1]));
  const double p0[3] = {1e-5, 2e-5, -1e-5};
  const int v = add_vertex(sb, p0, 6);
  std::vector<edge_data> edges;
  for (int i = 0; i < 6; ++i) edges.push_back(edge_entry(-1, s[i], s[(i + 1) % 6], i < 4 ? 2 : 0, 0, 0));
  std::vector<vertex_data> verts = {vertex_entry(v, s, std::vector<double>(6, 3e-5), {0, 1, 2, 3, 4, 5})};
  testlog::captured_log log;
  debug_on();
  EXPECT_EQ(fix_vertices_by_surface_count(&sb.b, kFixTol, 1, 0, &verts, &edges), 0);
  EXPECT_LE(dist(vertex_at(sb, v)->org, o), 1e-12);
  EXPECT_NE(log.text().find("Vertex " + std::to_string(v) + " fix for ninter 4 in 6 surfs case failed"),
            std::string::npos)
      << log.text();
}

// ---------------------------------------------------------------------------------------
// Moves along a curve.

TEST(VertexFixes, MoveAlongCurveIsKeptOnlyWhenItBringsTheVertexNearer) {
  switches keep;
  // S: z = 0, T: x = 0.5, A runs along its curve on S (not a crossing edge), B joins S and T.
  struct row {
    const char* name;
    double start[3];
    double dir[3];     // of A's curve through the start
    double unormal[3]; // of A's other surface, through the start
    int a_type;
    double want[3];
    bool reverted;
  };
  const double d = 1e-6;
  const row rows[] = {
      {"along x: onto T, nearer everything", {0.3, 1e-5, 2e-6}, {1, 0, 0}, {0, 1, 0}, 0,
       {0.5, 1e-5, 0.0}, false},
      {"oblique: farther from A's other surface", {0.5 - d, 0, 0}, {1, 1, 0}, {1, 1, 0}, 0,
       {0.5 - d, 0, 0}, true},
      {"no pair: every edge crossing", {0.3, 1e-5, 2e-6}, {1, 0, 0}, {0, 1, 0}, 2,
       {0.3, 1e-5, 2e-6}, false},
  };
  for (const row& r : rows) {
    surface_block sb;
    const int S = axis_plane(sb, 2, 0.0), T = axis_plane(sb, 0, 0.5);
    double u[3], w[3] = {0, 0, 1};
    const double* n = r.unormal;
    u[0] = -n[1];
    u[1] = n[0];
    u[2] = 0.0;
    const int U = plane(sb, r.start, u, w);
    const double a0[3] = {r.start[0] - r.dir[0], r.start[1] - r.dir[1], r.start[2] - r.dir[2]};
    const double a1[3] = {r.start[0] + r.dir[0], r.start[1] + r.dir[1], r.start[2] + r.dir[2]};
    const int ca = sb.add(GCO_STRING, surftest::line(a0, a1));
    const int v = add_vertex(sb, r.start, 3);
    const int ea = add_edge(sb, ca, v, v);
    std::vector<edge_data> edges = {edge_entry(ea, S, U, r.a_type), edge_entry(-1, S, T, 2),
                                    edge_entry(-1, T, U, 2)};
    testlog::captured_log log;
    debug_on();
    const vertex_data vd = vertex_entry(v, {S, U, T}, {0, 0, 0}, {0, 1, 2});
    EXPECT_EQ(check_fix_vertex_org2(&sb.b, vd, edges, kFixTol), 0) << r.name;
    const double* p = vertex_at(sb, v)->org;
    EXPECT_LE(dist(p, r.want), 1e-12) << r.name << " " << p[0] << " " << p[1] << " " << p[2];
    EXPECT_EQ(log.text().find("reverted as no improvement") != std::string::npos, r.reverted)
        << r.name << "\n" << log.text();
    if (r.a_type == 2) {
      EXPECT_EQ(fix_vertex_org2(&sb.b, vd, edges, kFixTol), -1);
    }
  }
}

// ---------------------------------------------------------------------------------------
// An open square tube x, y in [0, 1], z in [0, 1]: four side planes, vertical edges between
// two of them, rim edges (one face) at z = 0 and z = 1. Entries 0-3 the bottom corners,
// 4-7 the top ones, corner i at (0,0), (1,0), (1,1), (0,1); rim edge i runs from corner i
// to corner i + 1 on plane y = 0, x = 1, y = 1, x = 0.

struct tube {
  surface_block sb;
  int planes[4];
  int vid[8];
  int rim_curve[8];  // bottom 0-3, top 4-7
  std::vector<edge_data> edges;
  std::vector<vertex_data> verts;
};

void corner_xy(int i, double* x, double* y) {
  *x = (i == 1 || i == 2) ? 1.0 : 0.0;
  *y = (i >= 2) ? 1.0 : 0.0;
}

void build_tube(tube* t) {
  t->planes[0] = axis_plane(t->sb, 1, 0.0);
  t->planes[1] = axis_plane(t->sb, 0, 1.0);
  t->planes[2] = axis_plane(t->sb, 1, 1.0);
  t->planes[3] = axis_plane(t->sb, 0, 0.0);
  // Vertices in a shuffled order of slots, so that entry indices and gco ids differ.
  const int order[8] = {5, 2, 7, 0, 3, 6, 1, 4};
  for (int k = 0; k < 8; ++k) {
    const int i = order[k];
    double p[3];
    corner_xy(i % 4, &p[0], &p[1]);
    p[2] = i >= 4 ? 1.0 : 0.0;
    t->vid[i] = add_vertex(t->sb, p, 3);
  }
  // Edge entries: rims 0-7 (bottom then top), verticals 8-11.
  for (int level = 0; level < 2; ++level)
    for (int i = 0; i < 4; ++i) {
      const int a = 4 * level + i, b = 4 * level + (i + 1) % 4;
      const double* pa = vertex_at(t->sb, t->vid[a])->org;
      const double* pb = vertex_at(t->sb, t->vid[b])->org;
      t->rim_curve[a] = t->sb.add(GCO_STRING, surftest::line(pa, pb));
      const int e = add_edge(t->sb, t->rim_curve[a], t->vid[a], t->vid[b]);
      t->edges.push_back(edge_entry(e, t->planes[i], -1, 5, a, b));
    }
  for (int i = 0; i < 4; ++i) {
    const double* pa = vertex_at(t->sb, t->vid[i])->org;
    const double* pb = vertex_at(t->sb, t->vid[i + 4])->org;
    const int c = t->sb.add(GCO_STRING, surftest::line(pa, pb));
    const int e = add_edge(t->sb, c, t->vid[i], t->vid[i + 4]);
    t->edges.push_back(edge_entry(e, t->planes[i], t->planes[(i + 3) % 4], 2, i, i + 4));
  }
  for (int a = 0; a < 8; ++a) {
    const int i = a % 4, level = a / 4;
    const int rim_out = 4 * level + i, rim_in = 4 * level + (i + 3) % 4;
    t->verts.push_back(vertex_entry(t->vid[a], {t->planes[i], t->planes[(i + 3) % 4]}, {1e-5, 1e-5},
                                    {rim_out, 8 + i, rim_in}));
  }
}

const double* string_point(tube& t, int curve, int k) {
  gco::string* s = static_cast<gco::string*>(t.sb.record(curve));
  return s->sections[0].points + 3 * k;
}

TEST(VertexFixes, OpenTubeRimIsWalkedInOneCall) {
  switches keep;
  tube t;
  build_tube(&t);
  const double moves[4][3] = {{3e-6, -2e-6, 1e-6}, {-4e-6, 1e-6, -2e-6}, {2e-6, 5e-6, 0.0},
                              {-1e-6, -3e-6, 4e-6}};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k) vertex_at(t.sb, t.vid[4 + i])->org[k] += moves[i][k];
  testlog::captured_log log;
  debug_on();
  EXPECT_EQ(vertex_org_s2(&t.sb.b, &t.verts, &t.edges, 6, kFixTol), 0);
  for (int a = 0; a < 8; ++a) {
    const double* p = vertex_at(t.sb, t.vid[a])->org;
    double x, y;
    corner_xy(a % 4, &x, &y);
    const double z = a >= 4 ? 1.0 + moves[a % 4][2] : 0.0;
    EXPECT_EQ(t.verts[a].ctype, a >= 4 ? 4 : 0) << a;
    EXPECT_NEAR(p[0], x, 1e-15) << a;
    EXPECT_NEAR(p[1], y, 1e-15) << a;
    EXPECT_EQ(p[2], z) << a;
  }
  // Every top rim string ends on the vertices it joins.
  for (int i = 0; i < 4; ++i) {
    const double* a = vertex_at(t.sb, t.vid[4 + i])->org;
    const double* b = vertex_at(t.sb, t.vid[4 + (i + 1) % 4])->org;
    EXPECT_EQ(dist(string_point(t, t.rim_curve[4 + i], 0), a), 0.0) << i;
    EXPECT_EQ(dist(string_point(t, t.rim_curve[4 + i], 1), b), 0.0) << i;
  }
  for (int i = 0; i < 4; ++i)
    EXPECT_NE(log.text().find("vertex_org_s2 vertex " + std::to_string(t.vid[4 + i]) + " surfs"),
              std::string::npos)
        << log.text();
  // A second call finds the rim placed.
  EXPECT_EQ(vertex_org_s2(&t.sb.b, &t.verts, &t.edges, 5, kFixTol), 0);
}

// An open channel of three flat psurface sides y = 0, x = 1, y = 1 (u along the rim, v up
// z from 0 to 1); its top rim edges lie on v = vmax. Entries 0-3 the top corners (0, 0),
// (1, 0), (1, 1), (0, 1); the two inner ones are on two sides.
TEST(VertexFixes, ChannelRimAlongIsoLinesIsRemadeAndTheNextVertexFollowsIt) {
  switches keep;
  fix_debug = 0;
  surface_block sb;
  const double orgs[3][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  const double dus[3][3] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}}, dv[3] = {0, 0, 1};
  int side[3];
  for (int i = 0; i < 3; ++i) side[i] = sb.add(GCO_PSURFACE, flat_psurface(2, 2, orgs[i], dus[i], dv));
  const double corners[4][3] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  int vid[4];
  for (int i = 0; i < 4; ++i) vid[i] = add_vertex(sb, corners[i], i == 0 || i == 3 ? 2 : 3);
  std::vector<edge_data> edges;
  int rim_curve[3];
  for (int i = 0; i < 3; ++i) {
    rim_curve[i] = sb.add(GCO_STRING, surftest::line(corners[i], corners[i + 1]));
    edges.push_back(edge_entry(add_edge(sb, rim_curve[i], vid[i], vid[i + 1]), side[i], -1, 5, i, i + 1));
    edges.back().form1 = 4;
  }
  // The upright edges at corners 1 and 2 join two sides.
  for (int i = 1; i <= 2; ++i) {
    const double low[3] = {corners[i][0], corners[i][1], 0.0};
    const int c = sb.add(GCO_STRING, surftest::line(low, corners[i]));
    edges.push_back(edge_entry(add_edge(sb, c, vid[i], vid[i]), side[i - 1], side[i], 2, i, i));
  }
  std::vector<vertex_data> verts = {
      vertex_entry(vid[0], {side[0]}, {0.0}, {0, -1}),
      vertex_entry(vid[1], {side[1], side[0]}, {1e-5, 1e-5}, {1, 3, 0}),
      vertex_entry(vid[2], {side[2], side[1]}, {1e-5, 1e-5}, {4, 1, 2}),
      vertex_entry(vid[3], {side[2]}, {0.0}, {2, -1})};
  const double m1[3] = {3e-6, -2e-6, -4e-6}, m2[3] = {-1e-6, 2e-6, -1e-6};
  for (int k = 0; k < 3; ++k) {
    vertex_at(sb, vid[1])->org[k] += m1[k];
    vertex_at(sb, vid[2])->org[k] += m2[k];
  }
  EXPECT_EQ(vertex_org_s2(&sb.b, &verts, &edges, 1, kFixTol), 0);
  EXPECT_EQ(verts[1].ctype, 4);
  EXPECT_EQ(verts[2].ctype, 4);
  // Corner 1 goes onto both sides; corner 2 follows onto the iso line through corner 1.
  const double z = 1.0 + m1[2];
  const double want1[3] = {1, 0, z}, want2[3] = {1, 1, z};
  EXPECT_LE(dist(vertex_at(sb, vid[1])->org, want1), 1e-12);
  EXPECT_LE(dist(vertex_at(sb, vid[2])->org, want2), 1e-12);
  // The rims are iso curves of their sides at that height, from start vertex to end vertex.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(sb.b.slots[rim_curve[i]].header->type, GCO_PCURVE) << i;
    const double t[2] = {0.0, 1.0};
    double ends[6];
    ASSERT_EQ(eval_gco_curve(&sb.b, rim_curve[i], 2, t, 1, ends), 0);
    const double s0[3] = {corners[i][0], corners[i][1], z}, s1[3] = {corners[i + 1][0], corners[i + 1][1], z};
    EXPECT_LE(dist(ends, s0), 1e-12) << i;
    EXPECT_LE(dist(ends + 3, s1), 1e-12) << i;
    for (double u : {0.25, 0.5, 0.75}) {
      double p[3];
      ASSERT_EQ(eval_gco_curve(&sb.b, rim_curve[i], 1, &u, 1, p), 0);
      EXPECT_NEAR(p[2], z, 1e-12);
    }
  }
  // Corners 0 and 3 lie on one side only; the walk does not place them.
  EXPECT_EQ(dist(vertex_at(sb, vid[0])->org, corners[0]), 0.0);
  EXPECT_EQ(dist(vertex_at(sb, vid[3])->org, corners[3]), 0.0);
}

TEST(VertexFixes, WalkRefusesVerticesThatAreNotOnAnOpenBoundary) {
  tube t;
  build_tube(&t);
  std::vector<vertex_data> v = t.verts;
  v[1].nsurf = 3;
  EXPECT_EQ(vertex_org_s2(&t.sb.b, &v, &t.edges, 1, kFixTol), -1);
  v = t.verts;
  v[1].edges = {8 + 1, -1, 0};  // one rim edge left in the first three slots
  EXPECT_EQ(vertex_org_s2(&t.sb.b, &v, &t.edges, 1, kFixTol), -2);
}

TEST(VertexFixes, PulledCurveEndsFollowTheVertex) {
  switches keep;
  fix_debug = 0;
  // Vertex entry 0 of the tube's bottom moves back onto x = 0, y = 0 from 1e-5 off in x; its
  // rim edges get other curves: a cubic with ten control points, a three-point string.
  struct row {
    const char* name;
    int curve;  // 0 pcurve, 1 three-point string
  };
  for (const row r : {row{"cubic pcurve", 0}, row{"three-point string", 1}}) {
    tube t;
    build_tube(&t);
    gco::vertex* V = vertex_at(t.sb, t.vid[0]);
    V->org[0] += 1e-5;
    // The cubic on rim 0 (corner 0 its start, along x on y = 0), the string on rim 3 (corner
    // 0 its end, along y on x = 0); both reach the vertex where it was.
    const int rim = r.curve == 0 ? 0 : 3;
    gco_slot& cs = t.sb.b.slots[t.rim_curve[rim]];
    free_string(reinterpret_cast<gco::string**>(&cs.record));
    std::vector<double> net;
    if (r.curve == 0) {
      for (int k = 0; k < 10; ++k) net.insert(net.end(), {k / 9.0, 0.0, 0.0, 1.0});
      net[0] = 1e-5;
      std::vector<double> knots = {0, 0, 1, 2, 3, 4, 5, 6, 7, 7, 7};
      knots.resize(10 + 3 - 1);
      const double o[3] = {0, 0, 0}, ext[2] = {0, 7};
      cs.record = create_pcurve(702, 3, 10, net.data(), knots.data(), o, 0, ext, 0, 0, 0, 0, 0);
      cs.header->type = GCO_PCURVE;
      t.edges[0].gap1 = 1.0;  // too large for a refit
    } else {
      const double p[9] = {0, 1, 0, 0, 0.5, 0, 1e-5, 0, 0};
      cs.record = create_string({gco::string_item{301, 3, p}, gco::string_item{304, 0, nullptr}});
    }
    EXPECT_EQ(vertex_org_s2(&t.sb.b, &t.verts, &t.edges, 0, kFixTol), 0) << r.name;
    EXPECT_EQ(V->org[0], 0.0);
    if (r.curve == 0) {
      gco::pcurve* pc = static_cast<gco::pcurve*>(cs.record);
      ASSERT_EQ(pc->npoints, 10);
      const double want[4] = {0.0, 1 / 9.0 - 5e-6, 2 / 9.0 - 2.5e-6, 3 / 9.0};
      for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(pc->points[4 * k] + pc->origin[0], want[k], 1e-15) << k;
    } else {
      // The end point moves onto the vertex; the inner point stays where it was.
      gco::string* s = static_cast<gco::string*>(cs.record);
      const double want[9] = {0, 1, 0, 0, 0.5, 0, 0, 0, 0};
      for (int k = 0; k < 9; ++k) EXPECT_EQ(s->sections[0].points[k], want[k]) << k;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Psurfaces through an over-determined vertex.

TEST(VertexFixes, CornerMovesTakeTheNeighboursByHalfAndQuarter) {
  struct row {
    int ncols, nrows, corner;
  };
  const row rows[] = {{3, 3, 1}, {4, 5, 1}, {5, 4, 4}, {5, 5, 2}, {4, 4, 3}};
  for (const row& r : rows) {
    surface_block sb;
    const double o[3] = {0, 0, 0}, du[3] = {1, 0, 0}, dv[3] = {0, 1, 0};
    const int s = sb.add(GCO_PSURFACE, flat_psurface(r.ncols, r.nrows, o, du, dv));
    gco::psurface* ps = static_cast<gco::psurface*>(sb.record(s));
    const int row0 = r.corner <= 2 ? 0 : r.nrows - 1, col0 = (r.corner % 2) ? 0 : r.ncols - 1;
    const double D[3] = {1e-3, -2e-3, 3e-3};
    const double target[3] = {col0 + D[0], row0 + D[1], D[2]};
    move_surface_corner_to_vertex(&sb.b, s, target, r.corner);
    for (int rr = 0; rr < r.nrows; ++rr)
      for (int c = 0; c < r.ncols; ++c) {
        const int dr = std::abs(rr - row0), dc = std::abs(c - col0);
        double f = 0.0;
        if (dr == 0 && dc == 0) f = 1.0;
        if (dr == 0 && dc == 1 && r.ncols >= 4) f = 0.5;
        if (dc == 0 && dr == 1 && r.nrows >= 4) f = 0.5;
        if (dr == 1 && dc == 1 && r.ncols >= 4 && r.nrows >= 4) f = 0.5;
        if (dr == 0 && dc == 2 && r.ncols >= 5) f = 0.25;
        if (dc == 0 && dr == 2 && r.nrows >= 5) f = 0.25;
        const double* cp = ps->rows[rr] + 4 * c;
        const double want[3] = {c + f * D[0], rr + f * D[1], f * D[2]};
        for (int k = 0; k < 3; ++k)
          EXPECT_NEAR(cp[k], want[k], 1e-15) << r.ncols << "x" << r.nrows << " c" << r.corner
                                             << " at " << rr << "," << c;
      }
    // A point nearer another corner moves nothing.
    const double far[3] = {r.ncols - 1.0 - col0, r.nrows - 1.0 - row0, 0.0};
    std::vector<double> before(ps->rows[0], ps->rows[0] + 4 * r.ncols * r.nrows);
    move_surface_corner_to_vertex(&sb.b, s, far, r.corner);
    EXPECT_EQ(std::vector<double>(ps->rows[0], ps->rows[0] + 4 * r.ncols * r.nrows), before);
  }
}

TEST(VertexFixes, FiveSurfacesWithTwoPsurfaceCornersPlaceTheVertexAndMoveBothCorners) {
  switches keep;
  surface_block sb;
  // Planes x = 0, y = 0, z = 0; psurface A (4 x 5) with corner 1 and B (5 x 4) with corner 4
  // both a little off the origin.
  const double dA[3] = {2e-6, -1e-6, 3e-6}, dB[3] = {-1e-6, 2e-6, 1e-6};
  const double oA[3] = {dA[0], dA[1], dA[2]}, uA[3] = {1, 1, 0}, vA[3] = {0, 0, 1};
  const double uB[3] = {-1, 0, -1}, vB[3] = {0, -1, 1};
  const double oB[3] = {dB[0] + 4, dB[1] + 3, dB[2] + 4 - 3};
  const int px = axis_plane(sb, 0, 0.0), py = axis_plane(sb, 1, 0.0);
  const int A = sb.add(GCO_PSURFACE, flat_psurface(4, 5, oA, uA, vA));
  const int pz = axis_plane(sb, 2, 0.0);
  const int B = sb.add(GCO_PSURFACE, flat_psurface(5, 4, oB, uB, vB));
  const double p0[3] = {1e-5, -1e-5, 2e-5};
  const int v = add_vertex(sb, p0, 5);
  std::vector<edge_data> edges = {edge_entry(-1, px, A, 2, 0, 0), edge_entry(-1, A, py, 2, 0, 0),
                                  edge_entry(-1, py, pz, 2, 0, 0), edge_entry(-1, pz, B, 2, 0, 0),
                                  edge_entry(-1, B, px, 2, 0, 0)};
  std::vector<vertex_data> verts = {
      vertex_entry(v, {px, py, A, pz, B}, std::vector<double>(5, 2e-5), {0, 1, 2, 3, 4},
                   {0, 0, 1, 0, 4})};
  std::vector<face_data> faces;
  testlog::captured_log log;
  debug_on();
  EXPECT_EQ(fix_multi_surface_vertices(&sb.b, kFixTol, 1e-3, 1, 0, &verts, &edges, &faces), 0);
  const double zero[3] = {0, 0, 0};
  EXPECT_LE(dist(vertex_at(sb, v)->org, zero), 1e-15);
  // Corner control points now at the vertex; neighbours by 1/2, the second ones by 1/4.
  gco::psurface* a = static_cast<gco::psurface*>(sb.record(A));
  gco::psurface* b = static_cast<gco::psurface*>(sb.record(B));
  auto check = [](gco::psurface* ps, int row, int col, const double* base, const double* d,
                  double f) {
    const double* cp = ps->rows[row] + 4 * col;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(cp[k], base[k] - f * d[k], 1e-15) << row << "," << col;
  };
  auto netA = [&](int r, int c, double* out) {
    for (int k = 0; k < 3; ++k) out[k] = oA[k] + c * uA[k] + r * vA[k];
  };
  auto netB = [&](int r, int c, double* out) {
    for (int k = 0; k < 3; ++k) out[k] = oB[k] + c * uB[k] + r * vB[k];
  };
  double base[3];
  const int cellsA[6][3] = {{0, 0, 4}, {0, 1, 2}, {1, 0, 2}, {1, 1, 2}, {2, 0, 1}, {0, 2, 0}};
  for (auto& c : cellsA) {
    netA(c[0], c[1], base);
    check(a, c[0], c[1], base, dA, c[2] / 4.0);
  }
  const int cellsB[6][3] = {{3, 4, 4}, {3, 3, 2}, {2, 4, 2}, {2, 3, 2}, {3, 2, 1}, {1, 4, 0}};
  for (auto& c : cellsB) {
    netB(c[0], c[1], base);
    check(b, c[0], c[1], base, dB, c[2] / 4.0);
  }
  EXPECT_NE(log.text().find("Surface " + std::to_string(A) + " corner fixed to vertex " +
                            std::to_string(v)),
            std::string::npos)
      << log.text();
  EXPECT_NE(log.text().find("Surface " + std::to_string(B) + " corner fixed to vertex"),
            std::string::npos);
}

// A face on a flat psurface z = 0 over [0, 3] x [0, 3] (3 x 3 control points), no uv curves.
struct rotation_fixture {
  surface_block sb;
  int surf = -1, face = -1;
  std::vector<face_data> faces;
  rotation_fixture() {
    const double o[3] = {0, 0, 0}, du[3] = {1.5, 0, 0}, dv[3] = {0, 1.5, 0};
    surf = sb.add(GCO_PSURFACE, flat_psurface(3, 3, o, du, dv));
    gco::face* f = create_face(0);
    f->surfid = surf;
    face = sb.add(GCO_FACE, f);
    face_data fd;
    fd.face = face;
    fd.nreal = 2;
    fd.list = {-1, -1};
    faces.push_back(fd);
  }
  gco::psurface* ps() { return static_cast<gco::psurface*>(sb.record(surf)); }
};

TEST(VertexFixes, PsurfaceTurnsRigidlyThroughAVertexAboutItsFarthestCorner) {
  switches keep;
  debug_on();
  rotation_fixture fx;
  const double P[3] = {0.6, 0.9, 0.02};
  const int v = add_vertex(fx.sb, P, 3);
  std::vector<vertex_data> verts = {vertex_entry(v, {fx.surf}, {0.02}, {})};
  std::vector<double> before(fx.ps()->rows[0], fx.ps()->rows[0] + 36);
  rotate_surface_through_vertices(&fx.sb.b, fx.faces, 0, 1, 0, {0}, verts);
  const double* after = fx.ps()->rows[0];
  // The pivot, the corner (3, 3) farthest from the vertex, is not touched at all.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(after[4 * 8 + k], before[4 * 8 + k]);
  // Rigid: every pair of control points keeps its distance.
  for (int i = 0; i < 9; ++i)
    for (int j = i + 1; j < 9; ++j)
      EXPECT_NEAR(dist(after + 4 * i, after + 4 * j), dist(before.data() + 4 * i, before.data() + 4 * j),
                  1e-12);
  // The turned plane passes through the vertex: its normal from three control points.
  const double* c0 = after;
  const double* c2 = after + 8;
  const double* c6 = after + 24;
  const double e1[3] = {c2[0] - c0[0], c2[1] - c0[1], c2[2] - c0[2]};
  const double e2[3] = {c6[0] - c0[0], c6[1] - c0[1], c6[2] - c0[2]};
  double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                 e1[0] * e2[1] - e1[1] * e2[0]};
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  const double off = ((P[0] - c0[0]) * n[0] + (P[1] - c0[1]) * n[1] + (P[2] - c0[2]) * n[2]) / len;
  EXPECT_LE(std::fabs(off), 1e-9);
}

TEST(VertexFixes, ThirdVertexToTurnThroughIsRefused) {
  switches keep;
  rotation_fixture fx;
  const double P[3][3] = {{0.6, 0.9, 0.02}, {2.0, 0.5, -0.01}, {1.0, 2.5, 0.015}};
  std::vector<vertex_data> verts;
  for (auto& p : P) verts.push_back(vertex_entry(add_vertex(fx.sb, p, 3), {fx.surf}, {0.02}, {}));
  testlog::captured_log log;
  debug_on();
  rotate_surface_through_vertices(&fx.sb.b, fx.faces, 0, 3, 0, {0, 1, 2}, verts);
  EXPECT_NE(log.text().find("Multiple fixed vertex situation - solution not available"),
            std::string::npos)
      << log.text();
  // The two turns done pass the surface through the last two vertices, in list order.
  const double* c = fx.ps()->rows[0];
  const double e1[3] = {c[8] - c[0], c[9] - c[1], c[10] - c[2]};
  const double e2[3] = {c[24] - c[0], c[25] - c[1], c[26] - c[2]};
  double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                 e1[0] * e2[1] - e1[1] * e2[0]};
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (int i = 1; i < 3; ++i) {
    const double off = ((P[i][0] - c[0]) * n[0] + (P[i][1] - c[1]) * n[1] + (P[i][2] - c[2]) * n[2]) / len;
    EXPECT_LE(std::fabs(off), 1e-9) << i;
  }
}

TEST(VertexFixes, RotationListOfAFaceNeverGrowsPastItsEdges) {
  switches keep;
  rotation_fixture fx;
  fx.faces[0].nreal = 1;
  fx.faces[0].list = {-1};
  // Two over-determined vertices near z = 0 on three planes each and the face's psurface.
  const int px = axis_plane(fx.sb, 0, 0.5), py = axis_plane(fx.sb, 1, 0.5);
  const double o[3] = {0, 0, 0}, u[3] = {1, 0, 1}, w[3] = {0, 1, 0};
  const int pq = plane(fx.sb, o, u, w);
  const double ps_[2][3] = {{0.5, 0.5, 0.5 + 1e-5}, {0.5, 0.5, 0.5 - 1e-5}};
  std::vector<vertex_data> verts;
  std::vector<edge_data> edges;
  const int s[4] = {px, py, pq, fx.surf};
  for (int e = 0; e < 4; ++e) edges.push_back(edge_entry(-1, s[e], s[(e + 1) % 4], 2, 0, 1));
  for (auto& p : ps_)
    verts.push_back(vertex_entry(add_vertex(fx.sb, p, 4), {px, py, pq, fx.surf},
                                 std::vector<double>(4, 1e-5), {0, 1, 2, 3}));
  multi_vertex_work work;
  work.vertices.resize(2);
  work.faces.resize(1);
  testlog::captured_log log;
  debug_on();
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(plan_multi_surface_vertex(&fx.sb.b, i, 1, verts, edges, fx.faces, &work), 0);
  EXPECT_EQ(work.faces[0].list, std::vector<int>{0});
  EXPECT_EQ(work.faces[0].nrot, 1);
  EXPECT_EQ(work.vertices[0].ndef, 3);
  EXPECT_EQ(work.vertices[1].ndef, 3);
  EXPECT_EQ(work.vertices[1].defining, (std::vector<int>{px, py, pq}));
  EXPECT_NE(log.text().find("Multiple fixed vertex situation"), std::string::npos);
  // Applying the plan places vertex 0 on its planes and turns the psurface through it.
  EXPECT_EQ(apply_multi_surface_plan(&fx.sb.b, 2, verts, 1, fx.faces, &work), 0);
  const double want[3] = {0.5, 0.5, 0.5};
  EXPECT_LE(dist(vertex_at(fx.sb, verts[0].vertex)->org, want), 1e-12);
}

}  // namespace
