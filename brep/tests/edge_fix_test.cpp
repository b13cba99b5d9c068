// The solid fixer's edge stage: which edges it fixes and in what order (read from its trace
// lines), the swept surfaces it turns into psurfaces (sampled against the originals) and the
// re-trims of edge curves to their vertices (sampled at the vertices).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "brep/check/sewing_debug.h"
#include "brep/fixer/edge_fix.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/records/tcylinder.h"
#include "gco/records/vertex.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/surfaces/iso_curves.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "support/log_capture.h"
#include "support/occt_oracle.h"
#include "support/surface_fixtures.h"

namespace {

using surftest::surface_block;

const double kPi = 3.14159265358979323846;
const double kFixTol = 1e-6;
// The gap sizes in the fixtures are multiples of this value, 9.5e-7. fix_solid_edges is given
// kFixTol, while the routines called directly below, fix_edge_by_type and fix_edge_type0_sur, are
// given kTol itself.
const double kTol = 0.95 * kFixTol;

double dist3(const double* a, const double* b) { return surftest::distance(a, b); }

// Edges added one by one to a block, with their vertex and edge tables. The vertex table has
// an unrelated first entry, so that table indices are not gco ids.
struct edge_set {
  surface_block sb;
  std::vector<vertex_data> verts = std::vector<vertex_data>(1);
  std::vector<edge_data> edges;

  // Returns the index in verts, not the gco id. The vertex starts with no edges; edge() extends
  // its list as edges are attached.
  int vertex(const double* p) {
    const int id = sb.add(GCO_VERTEX, create_vertex(2300, p, 0, 0, nullptr));
    verts.emplace_back();
    verts.back().vertex = id;
    return static_cast<int>(verts.size()) - 1;
  }
  // An edge on curve from table vertex a to b (a == b: closed); returns its table index.
  int edge(int curve_type, void* curve, int a, int b, int s1, int s2, int type, int f1, int f2,
           double gap1 = 0.0, double gap2 = 0.0, double face_gap = 0.0) {
    const int c = sb.add(curve_type, curve);
    const int32_t faces[2] = {-1, -1}, vids[2] = {verts[a].vertex, verts[b].vertex};
    const int e = sb.add(GCO_EDGE, create_edge(2200, c, 0, faces, vids));
    // Each end vertex must list the new edge, so its array is regrown by one: the old ids are
    // copied, the new id goes in at the old count, and the old array is released only after the
    // copy.
    for (int v : {a, b}) {
      auto* rec = static_cast<gco::vertex*>(sb.record(verts[v].vertex));
      auto* list = new int32_t[rec->ncurves + 1];
      for (int i = 0; i < rec->ncurves; ++i) list[i] = rec->edgelist[i];
      list[rec->ncurves++] = e;
      delete[] rec->edgelist;
      rec->edgelist = list;
      // A closed edge has one vertex at both ends; without this break that vertex would list the
      // edge twice.
      if (a == b) break;
    }
    edge_data d;
    d.edge = e;
    d.start = a;
    d.end = b;
    d.surf1 = s1;
    d.surf2 = s2;
    d.type = type;
    d.form1 = f1;
    d.form2 = f2;
    d.gap1 = gap1;
    d.gap2 = gap2;
    d.face_gap = face_gap;
    edges.push_back(d);
    return static_cast<int>(edges.size()) - 1;
  }
  // Reads the curve id through the edge record on every call, so a test still finds the right slot
  // if a fix gives the edge another curve.
  int curve_of(int k) { return static_cast<gco::edge*>(sb.record(edges[k].edge))->curvid; }
};

// Arc of radius 2 about the origin in the xy plane, angles a0 to a1.
gco::conic* xy_arc(double a0, double a1) {
  const double c[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  return surftest::arc(c, 2.0, x, y, a0, a1);
}
void arc_point(double a, double* p) {
  p[0] = 2 * std::cos(a);
  p[1] = 2 * std::sin(a);
  p[2] = 0;
}

// A bicubic patch over [0, 1]^2 bulging in its middle.
int add_patch(surface_block& sb, double dz = 0.0) {
  // Control points lie at x = c / 3, y = r / 3, so x and y are linear in the parameters. Only the
  // four inner points are raised, which leaves the four sides straight at z = dz. The top, at the
  // middle, is 0.4 * 0.75 * 0.75 = 0.225 above them.
  std::vector<double> xyzw;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      const double z = dz + ((r == 1 || r == 2) && (c == 1 || c == 2) ? 0.4 : 0.0);
      xyzw.insert(xyzw.end(), {c / 3.0, r / 3.0, z, 1.0});
    }
  const double origin[3] = {0, 0, 0};
  return surftest::add_psurface(sb, oracle::make_psurface('n', 3, 3, 4, 4, xyzw, {0, 0, 0, 1, 1, 1},
                                                          {0, 0, 0, 1, 1, 1}, origin, 0));
}

// Turns on the trace output that the tests read their results from. The log member is constructed
// before the constructor body runs, so the capture exists by the time the flags are set.
struct debug_log {
  testlog::captured_log log;
  debug_log() {
    progress_log.debug = 1;
    fix_debug = 1;
  }
  ~debug_log() { fix_debug = 0; }
};

// The gaps are simply written into the edge table; the arc itself is the same in every row.
// Whether an edge was picked for fixing is read from the trace text, and an edge that was not
// picked must keep its curve record byte for byte.
TEST(EdgeStage, WhichEdgesAreFixed) {
  const double t = kTol;
  struct row {
    const char* name;
    int type;
    // Recorded distances of the curve from the first and second surface, then the gap between the
    // surfaces. All three are in model units, so 2 * t means twice the tolerance.
    double g1, g2, sg;
    double vertex_off;   // how far the start vertex lies off the curve
    bool psurf_inner;    // the first surface a psurface along an inner line (a fix that fails)
    // True when a fix is attempted, whether or not it succeeds: both failing rows expect true.
    bool fixed;
    // A failed fix is reported as -1 only when a curve gap was above the tolerance. If just the
    // vertex was off, the failure is tolerated and the stage returns 0.
    int status;
  } rows[] = {
      {"clean edge", 9, 0.5 * t, 0.2 * t, 0.1 * t, 0, false, false, 0},
      {"first curve gap above", 9, 2 * t, 0, 0, 0, false, true, 0},
      {"second curve gap above", 9, 0, 3 * t, 0, 0, false, true, 0},
      {"a gap exactly the tolerance, vertex off: neither", 9, t, 0, 0, 10 * t, false, false, 0},
      {"vertex off a curve on both surfaces", 9, 0, 0, 0, 10 * t, false, true, 0},
      {"surface gap above, tangent kind", 9, 0, 0, 5 * t, 0, false, true, 0},
      {"surface gap above, transversal", 2, 0, 0, 5 * t, 0, false, false, 0},
      {"failed fix of an edge whose vertex only was off", 0, 0, 0, 0, 10 * t, true, true, 0},
      {"failed fix of an edge off its surface", 0, 2 * t, 0, 0, 0, true, true, -1},
      {"gaps too large to fix read as none", 9, 1.0, 0.5, 0.2, 0, false, false, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    debug_log log;
    edge_set es;
    const int ps = add_patch(es.sb);
    const double o[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    const int plane = surftest::add_plane(es.sb, o, u, v);
    double p0[3], p1[3];
    arc_point(0.4, p0);
    arc_point(1.3, p1);
    // The arc lies in the plane z = 0, so a lift along z leaves the nearest curve point where it
    // was and makes the vertex distance exactly vertex_off, here 0 or 9.5e-6.
    p0[2] += r.vertex_off;
    const int a = es.vertex(p0), b = es.vertex(p1);
    const int k = es.edge(GCO_CONIC, xy_arc(0.4, 1.3), a, b, r.psurf_inner ? ps : plane, plane,
                          r.type, r.psurf_inner ? 5 : 0, 0, r.g1, r.g2, r.sg);
    // Copied by value, because the stage may change the record in its slot.
    const gco::conic before = *static_cast<gco::conic*>(es.sb.record(es.curve_of(k)));
    EXPECT_EQ(fix_solid_edges(&es.sb.b, kFixTol, es.verts, es.edges), r.status);
    const std::string text = log.log.text();
    // Two kinds of trace line show an attempt: the type 9 message, and any line naming a
    // fix_edge_type routine.
    const bool fixed = text.find("fix edge type 9 required") != std::string::npos ||
                       text.find("fix_edge_type") != std::string::npos;
    EXPECT_EQ(fixed, r.fixed) << text;
    if (!r.fixed) {
      EXPECT_EQ(std::memcmp(&before, es.sb.record(es.curve_of(k)), sizeof before), 0);
    }
  }
}

// The order in which the edges' fix trace lines name them.
std::vector<int> handled_order(const std::string& text) {
  // Ids are returned in the order of the text with repeats kept, so callers reduce them to first
  // appearances. The offset 12 is the length of the searched phrase, and stoi stops at the first
  // character after the number.
  std::vector<int> ids;
  for (size_t at = text.find("edge gco_id "); at != std::string::npos;
       at = text.find("edge gco_id ", at + 1))
    ids.push_back(std::stoi(text.substr(at + 12)));
  return ids;
}

// An edge waits until the edge shaping a surface it lies on has been handled. The table
// deliberately lists dependants first, so the expected order differs from table order wherever a
// prerequisite counts.
TEST(EdgeStage, PrerequisitesFirstAndCyclesOnce) {
  debug_log log;
  edge_set es;
  const int z = add_patch(es.sb, 2.0);  // gco id 0: never a prerequisite surface
  // The case of on_z rests on this id. With any other id the surface would count as a
  // prerequisite, and shapes_z would be handled before on_z.
  ASSERT_EQ(z, 0);
  const int S = add_patch(es.sb);
  const int S2 = add_patch(es.sb, 5.0);
  const int S3 = add_patch(es.sb, 8.0);
  const double o[3] = {0, 0, 0}, u[3] = {0, 1, 0}, v[3] = {0, 0, 1};
  // The plane x = 0, which contains the x = 0 side of every patch.
  const int P = surftest::add_plane(es.sb, o, u, v);
  // 9.5e-6 is above the tolerance, so every edge needs a fix, yet far below the sizes that the
  // previous test shows being read as no gap.
  const double big = 10 * kTol;
  // Takes an iso curve of the patch and shifts all its control points by lift in x. Points are
  // stored as four doubles with the weight last, hence the stride of 4; moving them all by the
  // same amount moves the whole curve without bending it.
  auto side = [&](int surf, int dir, double value, double lift) {
    gco::pcurve* pc = nullptr;
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a lambda that
    // returns one.
    EXPECT_EQ(psurface_iso_pcurve(static_cast<gco::psurface*>(es.sb.record(surf)), dir, value, 0,
                                  &pc),
              0);
    for (int i = 0; i < pc->npoints; ++i) pc->points[4 * i + 0] += lift;
    return pc;
  };
  // Adds a new vertex on every call, even for a corner already used. Edges that are to share a
  // vertex must therefore reuse the returned index, as on_s and shapes_s do with a0 and a1.
  auto corner = [&](int surf, double uu, double vv) {
    const double uv[2] = {uu, vv};
    double p[3];
    EXPECT_EQ(eval_surface_points(&es.sb.b, surf, 1, uv, p), 0);
    return es.vertex(p);
  };
  // Table order: dependants before the edges that shape their surfaces.
  const int a0 = corner(S, 0, 0), a1 = corner(S, 0, 1);
  // Lies on S alone, so it shapes nothing and has to wait for shapes_s, two places later in the
  // table.
  const int on_s = es.edge(GCO_PCURVE, side(S, 1, 0.0, 1e-5), a0, a1, S, -1, 5, 1, 0, big);
  const int b0 = corner(z, 0, 0), b1 = corner(z, 0, 1);
  const int on_z = es.edge(GCO_PCURVE, side(z, 1, 0.0, 1e-5), b0, b1, z, -1, 5, 1, 0, big);
  // Has two surfaces and a boundary form on the first only, which makes S the surface it shapes.
  const int shapes_s = es.edge(GCO_PCURVE, side(S, 1, 0.0, 1e-5), a0, a1, S, P, 2, 1, 0, big, big);
  const int shapes_z = es.edge(GCO_PCURVE, side(z, 1, 0.0, 1e-5), b0, b1, z, P, 2, 1, 0, big, big);
  // Two edges each shaping the surface the other depends on.
  const int c0 = corner(S2, 0, 0), c1 = corner(S2, 0, 1), d0 = corner(S3, 0, 0), d1 = corner(S3, 1, 0);
  // Shapes S2 and waits for S3, while cyc_b shapes S3 and waits for S2. The walk must notice that
  // cyc_a is already under way, or it would never end.
  const int cyc_a = es.edge(GCO_PCURVE, side(S2, 1, 0.0, 1e-5), c0, c1, S2, S3, 2, 1, 0, big, big);
  const int cyc_b = es.edge(GCO_PCURVE, side(S3, 2, 0.0, 1e-5), d0, d1, S3, S2, 2, 3, 0, big, big);
  std::vector<edge_fix_key> keys;
  // The keys are checked on their own first, so that a wrong order further down can be told apart
  // from a wrong dependency.
  ASSERT_EQ(set_edge_fix_keys(&es.sb.b, es.edges, &keys), 0);
  EXPECT_EQ(keys[shapes_s].key_surf, S);
  EXPECT_EQ(keys[on_s].dep_surf[0], S);
  EXPECT_EQ(keys[cyc_a].dep_surf[0], S3);
  EXPECT_EQ(keys[cyc_b].dep_surf[0], S2);
  // Only the order is tested here, so the status is ignored.
  fix_solid_edges(&es.sb.b, kFixTol, es.verts, es.edges);
  const std::vector<int> order = handled_order(log.log.text());
  auto id = [&](int k) { return es.edges[k].edge; };
  // In table order: on_s pulls shapes_s ahead of itself; on_z goes at once, since surface id 0 is
  // no prerequisite; shapes_z follows. cyc_a then asks for cyc_b, whose own prerequisite is the
  // edge already waiting, so cyc_b is handled first and cyc_a after it.
  const std::vector<int> expected = {id(shapes_s), id(on_s), id(on_z), id(shapes_z), id(cyc_b),
                                     id(cyc_a)};
  std::vector<int> firsts;  // each edge's first trace line (a fix may name it again)
  for (int e : order) {
    bool seen = false;
    for (int f : firsts) seen = seen || f == e;
    if (!seen) firsts.push_back(e);
  }
  EXPECT_EQ(firsts, expected);
}

// Starts the walk at each edge of the ring in turn, since the result must not depend on where a
// cycle is entered.
TEST(EdgeStage, ThreeEdgeCycleFromAnyStart) {
  // Edge i shapes surface i and lies on surface i + 1 as well: each waits for the next one.
  for (int start = 0; start < 3; ++start) {
    SCOPED_TRACE(start);
    debug_log log;
    edge_set es;
    const double o[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    surftest::add_plane(es.sb, o, u, v);  // gco id 0, which names no prerequisite surface
    int s[3];
    for (int i = 0; i < 3; ++i) s[i] = add_patch(es.sb, 1.0 + i);
    for (int i = 0; i < 3; ++i) {
      gco::pcurve* pc = nullptr;
      ASSERT_EQ(psurface_iso_pcurve(static_cast<gco::psurface*>(es.sb.record(s[i])), 1, 0.0, 0, &pc), 0);
      const double uv0[2] = {0, 0}, uv1[2] = {0, 1};
      double p0[3], p1[3];
      ASSERT_EQ(eval_surface_points(&es.sb.b, s[i], 1, uv0, p0), 0);
      ASSERT_EQ(eval_surface_points(&es.sb.b, s[i], 1, uv1, p1), 0);
      // The curve is the exact iso curve; only the recorded gap of 1e-5 asks for a fix. The two
      // vertex calls may run in either order, because each returns its own index.
      es.edge(GCO_PCURVE, pc, es.vertex(p0), es.vertex(p1), s[i], s[(i + 1) % 3], 0, 1, 0, 1e-5);
    }
    std::vector<edge_fix_key> keys;
    set_edge_fix_keys(&es.sb.b, es.edges, &keys);
    std::vector<int> done(3, 0);
    // A single call for one edge must work through the whole ring; done is indexed by edge table
    // position and ends as 1 for all three.
    fix_edge_by_type(&es.sb.b, kTol, es.verts, es.edges, start, &done, keys);
    EXPECT_EQ(done, std::vector<int>(3, 1));
    std::vector<int> firsts;
    for (int e : handled_order(log.log.text())) {
      bool seen = false;
      for (int f : firsts) seen = seen || f == e;
      if (!seen) firsts.push_back(e);
    }
    // The chain runs start, start + 1, start + 2; it is handled from its far end back.
    const std::vector<int> expected = {es.edges[(start + 2) % 3].edge, es.edges[(start + 1) % 3].edge,
                                       es.edges[start].edge};
    EXPECT_EQ(firsts, expected);
  }
}

// ---- Swept surfaces turned into psurfaces -------------------------------------------------

TEST(EdgeStage, TcylinderSideBecomesCubicOnlyAsFirstSurface) {
  // Both places turn the tcylinder into a psurface, but only as first surface is it raised to
  // degree 3 along the sweep; as second it stays linear there.
  for (bool first : {true, false}) {
    SCOPED_TRACE(first ? "tcylinder first" : "tcylinder second");
    edge_set es;
    const double c[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    const double d0[3] = {0, 0, 0}, d1[3] = {0, 0, 3};
    const int T = surftest::add_tcylinder(
        es.sb, 0.0, 1.0, d0, d1, surftest::gen(GCO_CONIC, surftest::arc(c, 2.0, x, y, 0, kPi / 2)));
    const double o[3] = {2, 0, 0}, u[3] = {0, 0, 1}, v[3] = {0, -1, 0};
    // The plane x = 2, which touches the cylinder of radius 2 along the edge's line from (2, 0, 0)
    // to (2, 0, 3).
    const int P = surftest::add_plane(es.sb, o, u, v);
    gco::tcylinder* copy = copy_tcylinder(reinterpret_cast<gco::tcylinder**>(&es.sb.b.slots[T].record));
    surface_block keep;
    const int T0 = keep.add(GCO_TCYLINDER, copy);
    const double q0[3] = {2, 0, 0}, q1[3] = {2, 0, 3};
    const int a = es.vertex(q0), b = es.vertex(q1);
    const double line[6] = {2, 0, 0, 2, 0, 3};
    const int k = first ? es.edge(GCO_STRING, surftest::line(line, line + 3), a, b, T, P, 0, 1, 0, 1e-5)
                        : es.edge(GCO_STRING, surftest::line(line, line + 3), a, b, P, T, 0, 0, 1, 1e-5);
    // The new surface takes over slot T, so ids that refer to it stay valid; the header type has
    // to be checked before the record is cast.
    fix_edge_type0_sur(&es.sb.b, kTol, es.edges[k], es.verts);
    ASSERT_EQ(es.sb.b.slots[T].header->type, GCO_PSURFACE);
    auto* ps = static_cast<gco::psurface*>(es.sb.record(T));
    EXPECT_EQ(ps->degree_v, first ? 3 : 1);  // v runs along the sweep
    // The psurface is the tcylinder: samples over its box agree.
    for (double uu : {0.0, 0.3, 0.77, 1.0})
      for (double vv : {0.0, 0.25, 0.6, 1.0}) {
        double box[4];
        psurface_param_box(ps, box);
        const double uv_ps[2] = {box[0] + uu * (box[2] - box[0]), box[1] + vv * (box[3] - box[1])};
        double p[3];
        ASSERT_EQ(eval_surface_points(&es.sb.b, T, 1, uv_ps, p), 0);
        // The tcylinder point at the same sweep height and angle.
        const double ang = std::atan2(p[1], p[0]);
        // The tight bound holds because a rational curve represents a circular arc exactly; a
        // polynomial approximation would show up here.
        EXPECT_NEAR(std::hypot(p[0], p[1]), 2.0, 1e-9);
        // Height must remain linear in v even after the degree is raised: at vv = 0.25 it is 0.75.
        EXPECT_NEAR(p[2], 3.0 * vv, 1e-9);
        EXPECT_GE(ang, -1e-9);
        EXPECT_LE(ang, kPi / 2 + 1e-9);
      }
    (void)T0;
  }
}

// ---- Re-trims to the vertices ------------------------------------------------------------------

TEST(EdgeRetrim, ConicEndsMoveOnlyALittle) {
  // The limit on how far an end may move depends on the direction: 0.5 radians outward is
  // accepted, while 0.5 inward is refused and leaves the arc unchanged.
  struct row {
    const char* name;
    double a0, a1;  // vertex angles; the arc runs from 1.0 to 2.0
    // Expected angles after the call. A refused move is not an error: the routine still returns 0.
    double start, end;
  } rows[] = {
      {"outward by 0.5", 0.5, 2.5, 0.5, 2.5},
      {"inward by 0.05", 1.05, 1.95, 1.05, 1.95},
      {"inward by 0.5 stays", 1.5, 1.5, 1.0, 2.0},
      {"outward by 1.2 stays", -0.2, 3.2, 1.0, 2.0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    edge_set es;
    double p0[3], p1[3];
    arc_point(r.a0, p0);
    arc_point(r.a1, p1);
    const int k = es.edge(GCO_CONIC, xy_arc(1.0, 2.0), es.vertex(p0), es.vertex(p1), -1, -1, 0, 0, 0);
    EXPECT_EQ(retrim_conic_to_vertices(&es.sb.b, es.curve_of(k), es.edges[k], es.verts), 0);
    auto* c = static_cast<gco::conic*>(es.sb.record(es.curve_of(k)));
    EXPECT_NEAR(c->start_angle, r.start, 1e-9);
    EXPECT_NEAR(c->end_angle, r.end, 1e-9);
  }
}

// The start vertex, at angle -0.5, projects near the end of the full circle's range and the end
// vertex near its beginning. The trimmed curve has to run 0.9 radians through the seam, not back
// over the other 5.4.
TEST(EdgeRetrim, ClosedPcurveUnwrappedAcrossItsSeam) {
  edge_set es;
  gco::pcurve* circle = nullptr;
  gco::conic* full = xy_arc(0.0, 2 * kPi);
  ASSERT_EQ(conic_to_nurbs_pcurve(full, &circle), 0);
  free_conic(&full);
  double p0[3], p1[3];
  arc_point(-0.5, p0);  // near the end of the curve
  arc_point(0.4, p1);   // near its start
  const int k = es.edge(GCO_PCURVE, circle, es.vertex(p0), es.vertex(p1), -1, -1, 0, 0, 0);
  ASSERT_EQ(retrim_pcurve_to_vertices(&es.sb.b, es.curve_of(k), es.edges[k], es.verts), 0);
  std::vector<double> t(19), pts(57);
  for (int i = 0; i <= 18; ++i) t[i] = i / 18.0;
  // The parameters are normalised, 0 to 1 over the trimmed curve, so the first and last samples
  // are its ends whatever its knot range has become.
  ASSERT_EQ(eval_gco_curve(&es.sb.b, es.curve_of(k), 19, t.data(), 1, pts.data()), 0);
  EXPECT_LT(dist3(&pts[0], p0), 1e-9);
  EXPECT_LT(dist3(&pts[54], p1), 1e-9);
  for (int i = 0; i <= 18; ++i) {
    // atan2 gives angles in -pi to pi, so a curve going the long way round would produce samples
    // above 0.4 or below -0.5.
    const double ang = std::atan2(pts[3 * i + 1], pts[3 * i]);
    EXPECT_NEAR(std::hypot(pts[3 * i], pts[3 * i + 1]), 2.0, 1e-9);
    EXPECT_GT(ang, -0.5 - 1e-9) << i;  // across angle 0, not the long way round
    EXPECT_LT(ang, 0.4 + 1e-9) << i;
  }
}

// The string may run against its edge. The re-trim must pair each string end with the vertex near
// it and keep the direction: when reversed, the first point is near (4, 0, 0) and takes p1, the
// edge's end vertex.
TEST(EdgeRetrim, StringTakesTheVerticesInItsOwnDirection) {
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed);
    edge_set es;
    const double a[3] = {0, 0, 0}, b[3] = {4, 0, 0};
    const double p0[3] = {0.1, 0.01, 0}, p1[3] = {3.9, -0.01, 0};
    const int k = reversed ? es.edge(GCO_STRING, surftest::line(b, a), es.vertex(p0), es.vertex(p1), -1, -1, 0, 0, 0)
                           : es.edge(GCO_STRING, surftest::line(a, b), es.vertex(p0), es.vertex(p1), -1, -1, 0, 0, 0);
    EXPECT_EQ(retrim_string_to_vertices(&es.sb.b, es.curve_of(k), es.edges[k], es.verts), 0);
    auto* s = static_cast<gco::string*>(es.sb.record(es.curve_of(k)));
    // The vertices lie 0.01 off the original line, so this bound shows that the end points are set
    // to the vertices themselves and not to their projections onto the line.
    EXPECT_LT(dist3(s->sections[0].points, reversed ? p1 : p0), 1e-15);
    EXPECT_LT(dist3(s->sections[0].points + 3, reversed ? p0 : p1), 1e-15);
  }
}

}  // namespace
