// Edges of a moved plane face put back where it meets its neighbour: onto the plane, a
// contact line, a ruling (with vertices that other curves hold) or the circle in which the
// plane cuts a surface of revolution; the echo fixes and the three-surface vertex fix.
// Fixtures 1e-6 off, checked by closed forms sampled along the new edge curves.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "brep/check/sewing_debug.h"
#include "brep/solvers/plane_edge_fixes.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "support/log_capture.h"
#include "support/srev_solver_fixtures.h"

namespace {

using solvertest::dot;
using solvertest::kFixTol;

const double kPi = 3.14159265358979323846;
const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};

// The fixer's debug lines on for one case (after the log is opened).
struct debug_on {
  debug_on() {
    fix_debug = 1;
    progress_log.debug = 1;
  }
  ~debug_on() { fix_debug = 0; }
};

double line_residual(const double* P, const double* L, const double* X) {
  const double d[3] = {X[0] - P[0], X[1] - P[1], X[2] - P[2]};
  const double t = dot(d, L);
  const double w[3] = {d[0] - t * L[0], d[1] - t * L[1], d[2] - t * L[2]};
  return std::sqrt(dot(w, w));
}

// Bytes of a curve record (its points, knots and frame), to show it untouched.
std::string curve_bytes(gco_slot& s) {
  std::string b(1, (char)s.header->type);
  auto put = [&b](const void* p, size_t n) { b.append(static_cast<const char*>(p), n); };
  if (s.header->type == GCO_CONIC) {
    put(s.record, sizeof(gco::conic));
  } else if (s.header->type == GCO_STRING) {
    const auto* st = static_cast<const gco::string*>(s.record);
    for (int k = 0; k < st->nsections; ++k)
      put(st->sections[k].points, 3 * sizeof(double) * st->sections[k].npoints);
  } else if (s.header->type == GCO_PCURVE) {
    const auto* pc = static_cast<const gco::pcurve*>(s.record);
    put(pc->points, 4 * sizeof(double) * pc->npoints);
    put(pc->origin, 3 * sizeof(double));
    put(&pc->rational, sizeof pc->rational);
  }
  return b;
}

std::string vertex_bytes(solvertest::face_fixture& f) {
  std::string b;
  for (size_t i = 0; i < f.vertices.size(); ++i) {
    b.append(reinterpret_cast<const char*>(f.org((int)i)), 3 * sizeof(double));
    b.append(reinterpret_cast<const char*>(&f.vertices[i].ctype), sizeof(int));
  }
  return b;
}

// A cubic pcurve through four points relative to an origin, weights given.
gco::pcurve* cubic(const double* origin, const std::vector<double>& xyzw) {
  return surftest::nurbs(3, xyzw, {0, 0, 0, 1, 1, 1}, 1, origin);
}

// Onto the plane z = 0 after it moved: a string of three points keeps its third, a rational
// pcurve keeps its weights with every control point in the plane, an arc tilted 1e-6 is
// turned into the plane through its new vertices; an edge whose curve is neither is refused
// with nothing moved.
TEST(PlaneEdgeFixes, Type1OntoPlane) {
  enum curve_case { three_point_string, rational_pcurve, tilted_arc, point_curve };
  for (const curve_case cc : {three_point_string, rational_pcurve, tilted_arc, point_curve}) {
    SCOPED_TRACE(cc);
    testlog::captured_log log;
    reset_options();
    debug_on dbg;
    solvertest::face_fixture f(2);
    const int pl = surftest::add_plane(f.sb, kO, kX, kY);
    const int other = surftest::add_plane(f.sb, kO, kX, kY);
    const double a[3] = {1, 2, 1e-6}, b[3] = {3, 2.5, -1e-6};
    int curve = -1;
    const double third[3] = {4, 4, 1e-6};
    if (cc == three_point_string) {
      curve = f.sb.add(GCO_STRING, surftest::polyline({a[0], a[1], 2e-6, b[0], b[1], 0, third[0],
                                                       third[1], third[2]}));
    } else if (cc == rational_pcurve) {
      const double o[3] = {1, 1, 1};
      curve = f.sb.add(GCO_PCURVE, cubic(o, {0, 1, -1, 1, 1, 2, -1 + 1e-6, 0.5, 1.5, 2, -1, 2,
                                             2, 1.5, -1 - 1e-6, 1}));
    } else if (cc == tilted_arc) {
      const double c[3] = {2, 0, 0}, xt[3] = {1, 0, 0}, yt[3] = {0, std::cos(1e-6), std::sin(1e-6)};
      curve = f.sb.add(GCO_CONIC, surftest::arc(c, 2.0, xt, yt, 0.4, 2.0));
    } else {
      curve = f.sb.add(GCO_POINT, create_point(0));
    }
    double p0[3] = {a[0], a[1], a[2]}, p1[3] = {b[0], b[1], b[2]};
    if (cc == rational_pcurve) {
      const double s0[3] = {1, 2, 0 + 1e-6}, s1[3] = {3, 2.5, 1e-6 * -1};
      std::memcpy(p0, s0, sizeof p0);
      std::memcpy(p1, s1, sizeof p1);
    } else if (cc == tilted_arc) {
      for (int k = 0; k < 2; ++k) {
        const double t = k == 0 ? 0.4 : 2.0;
        double* p = k == 0 ? p0 : p1;
        p[0] = 2 + 2 * std::cos(t);
        p[1] = 2 * std::sin(t) * std::cos(1e-6);
        p[2] = 2 * std::sin(t) * std::sin(1e-6);
      }
    }
    const int v0 = f.vertex(p0), v1 = f.vertex(p1);
    f.vertices[v1].ctype = 2;  // moved all the same
    const int e = f.edge(curve, v0, v1, pl, other);
    const std::string before = curve_bytes(f.sb.b.slots[curve]) + vertex_bytes(f);
    const int rc = plane_type1_shift(&f.sb.b, pl, e, &f.edges, &f.vertices);
    if (cc == point_curve) {
      EXPECT_EQ(rc, -1);
      EXPECT_EQ(curve_bytes(f.sb.b.slots[curve]) + vertex_bytes(f), before);
      continue;
    }
    ASSERT_EQ(rc, 0) << log.text();
    for (const int v : {v0, v1}) {
      EXPECT_NEAR(f.org(v)[2], 0.0, 1e-15);
      EXPECT_EQ(f.vertices[v].ctype, 1);
      EXPECT_EQ(f.vertices[v].fix_id1, curve);
    }
    EXPECT_EQ(f.vertices[v0].fix_end1, 0.0);
    EXPECT_EQ(f.vertices[v1].fix_end1, 1.0);
    EXPECT_NEAR(f.org(v0)[0], p0[0], 1e-15);
    // The string's second segment runs to its kept third point; only the first is sampled.
    const auto samples = solvertest::curve_samples(&f.sb.b, curve, 16);
    ASSERT_EQ(samples.size(), 17u);
    for (size_t k = 0; k < (cc == three_point_string ? 9u : 17u); ++k)
      EXPECT_NEAR(samples[k][2], 0.0, 1e-12);
    if (cc == three_point_string) {
      const auto* s = static_cast<const gco::string*>(f.sb.record(curve));
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(s->sections[0].points[k], f.org(v0)[k]);
        EXPECT_EQ(s->sections[0].points[3 + k], f.org(v1)[k]);
        EXPECT_EQ(s->sections[0].points[6 + k], third[k]);
      }
    } else if (cc == rational_pcurve) {
      const auto* pc = static_cast<const gco::pcurve*>(f.sb.record(curve));
      EXPECT_EQ(pc->rational, 1);
      EXPECT_EQ(pc->points[7], 0.5);
      EXPECT_EQ(pc->points[11], 2.0);
    } else {
      // Still a circle of radius 2, now in the plane, running from vertex to vertex.
      ASSERT_EQ(f.sb.b.slots[curve].header->type, GCO_CONIC);
      for (const auto& p : samples) EXPECT_NEAR(std::hypot(p[0] - 2, p[1]), 2.0, kFixTol);
      EXPECT_NEAR(surftest::distance(samples.front().data(), f.org(v0)), 0.0, kFixTol);
      EXPECT_NEAR(surftest::distance(samples.back().data(), f.org(v1)), 0.0, kFixTol);
      const auto* c = static_cast<const gco::conic*>(f.sb.record(curve));
      EXPECT_NEAR(c->orient[2][2], 1.0, 1e-15);
    }
  }
}

// Onto the contact line y = 1, z = 0: vertices to their feet whatever their mark, a string's
// first two points and a pcurve's control points onto the line (weights kept); a conic edge
// is refused before anything moves.
TEST(PlaneEdgeFixes, Type5OntoContactLine) {
  const double P[3] = {0, 1, 0}, L[3] = {1, 0, 0};
  for (const int kind : {GCO_STRING, GCO_PCURVE, GCO_CONIC}) {
    SCOPED_TRACE(kind);
    testlog::captured_log log;
    reset_options();
    solvertest::face_fixture f(1);
    const double p0[3] = {0.5, 1 + 1e-6, -1e-6}, p1[3] = {2.5, 1 - 1e-6, 1e-6};
    const int v0 = f.vertex(p0), v1 = f.vertex(p1);
    f.vertices[v0].ctype = 3;
    int curve = -1;
    if (kind == GCO_STRING) {
      curve = f.sb.add(GCO_STRING, surftest::line(p0, p1));
    } else if (kind == GCO_PCURVE) {
      curve = f.sb.add(GCO_PCURVE, cubic(kX, {-0.5, 1, 0, 1, 0.2, 1 + 1e-6, 0, 3, 0.9, 1, 1e-6, 3,
                                              1.5, 1 - 1e-6, 1e-6, 1}));
    } else {
      const double c[3] = {1.5, 2, 0};
      curve = f.sb.add(GCO_CONIC, surftest::arc(c, 1.0, kX, kY, -2.5, -0.6));
    }
    const int e = f.edge(curve, v0, v1, 1, 2);
    const std::string before = curve_bytes(f.sb.b.slots[curve]) + vertex_bytes(f);
    const int rc = plane_type5_shift(&f.sb.b, e, P, L, &f.edges, &f.vertices);
    if (kind == GCO_CONIC) {
      EXPECT_EQ(rc, -1);
      EXPECT_EQ(curve_bytes(f.sb.b.slots[curve]) + vertex_bytes(f), before);
      continue;
    }
    ASSERT_EQ(rc, 0);
    for (const int v : {v0, v1}) {
      EXPECT_LT(line_residual(P, L, f.org(v)), 1e-15);
      EXPECT_EQ(f.vertices[v].ctype, 1);
    }
    EXPECT_NEAR(f.org(v1)[0], 2.5, 1e-15);
    const auto samples = solvertest::curve_samples(&f.sb.b, curve, 16);
    EXPECT_EQ(samples.size(), 17u);
    for (const auto& p : samples) EXPECT_LT(line_residual(P, L, p.data()), 1e-14);
    if (kind == GCO_PCURVE) {
      const auto* pc = static_cast<const gco::pcurve*>(f.sb.record(curve));
      EXPECT_EQ(pc->points[7], 3.0);
      EXPECT_EQ(pc->rational, 1);
    }
  }
}

// The ruling along x through (0, 0, 0) of the plane z = 0. A string edge is the line
// through its first two points (a third stays); a rational pcurve edge ends on the ruling
// with unit weights; a vertex held by a short curve crossing the ruling at 60 degrees goes
// to the crossing (its tangent has length 0.5, so |T.L| / (T.T) is exactly 1 and a test on
// the raw tangent would take it for a curve along the ruling); a vertex held by a curve
// along the ruling is kept, failing the fix unless it lies on the ruling already; a fixed
// vertex stays; a conic edge is refused with nothing moved.
TEST(PlaneEdgeFixes, Type6OntoRuling) {
  const double P[3] = {0, 0, 0}, L[3] = {1, 0, 0};
  enum ruling_case { string3, pcurve, held_60, held_along_off, held_along_on, fixed, conic };
  for (const ruling_case rc :
       {string3, pcurve, held_60, held_along_off, held_along_on, fixed, conic}) {
    SCOPED_TRACE(rc);
    testlog::captured_log log;
    reset_options();
    debug_on dbg;
    solvertest::face_fixture f(1);
    const double X[3] = {1, 0, 0}, dir[3] = {0.5, std::sqrt(0.75), 0};
    double p0[3] = {-1, 1e-6, -1e-6}, p1[3] = {1 + 2e-6 * dir[0], 2e-6 * dir[1], 0};
    if (rc == held_along_off) p1[1] = 1e-6;
    if (rc == held_along_on) p1[1] = 1e-10;
    const int v0 = f.vertex(p0), v1 = f.vertex(p1);
    int holder = -1;
    if (rc == held_60) {
      const double h0[3] = {1 - 0.25 * dir[0], -0.25 * dir[1], 0}, h1[3] = {1 + 0.25 * dir[0], 0.25 * dir[1], 0};
      holder = f.sb.add(GCO_STRING, surftest::line(h0, h1));
    } else if (rc == held_along_off || rc == held_along_on) {
      const double h0[3] = {0.5, p1[1], 0}, h1[3] = {1.5, p1[1], 0};
      holder = f.sb.add(GCO_STRING, surftest::line(h0, h1));
    }
    if (holder >= 0) {
      f.vertices[v1].ctype = 1;
      f.vertices[v1].fix_id1 = holder;
      f.vertices[v1].fix_end1 = 1.0;
    }
    if (rc == fixed) f.vertices[v1].ctype = 2;
    int curve = -1;
    const double third[3] = {3, 1, 0};
    if (rc == pcurve) {
      curve = f.sb.add(GCO_PCURVE, cubic(kO, {-1, 1e-6, 0, 1, -0.3, 0.2, 1e-6, 2, 0.3, -0.1, 0, 0.5,
                                              p1[0], p1[1], 0, 1}));
    } else if (rc == conic) {
      const double c[3] = {0, 2, 0};
      curve = f.sb.add(GCO_CONIC, surftest::arc(c, 2.0, kX, kY, -2.5, -0.6));
    } else {
      curve = f.sb.add(GCO_STRING, surftest::polyline({p0[0], p0[1], p0[2], p1[0], p1[1], p1[2],
                                                       third[0], third[1], third[2]}));
    }
    const int e = f.edge(curve, v0, v1, 1, 2);
    const std::string before = curve_bytes(f.sb.b.slots[curve]) + vertex_bytes(f);
    const int result = plane_type6_shift(&f.sb.b, e, P, L, &f.edges, &f.vertices);
    if (rc == conic) {
      EXPECT_EQ(result, -1);
      EXPECT_EQ(curve_bytes(f.sb.b.slots[curve]) + vertex_bytes(f), before);
      continue;
    }
    EXPECT_EQ(result, rc == held_along_off ? -1 : 0) << log.text();
    EXPECT_LT(line_residual(P, L, f.org(v0)), 1e-15);
    EXPECT_EQ(f.vertices[v0].ctype, 1);
    EXPECT_EQ(f.vertices[v0].fix_id1, curve);
    switch (rc) {
      case held_60:
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(f.org(v1)[k], X[k], 1e-14);
        EXPECT_EQ(f.vertices[v1].ctype, 3);
        EXPECT_EQ(f.vertices[v1].fix_id1, holder);
        EXPECT_EQ(f.vertices[v1].fix_id2, curve);
        EXPECT_EQ(f.vertices[v1].fix_end2, 1.0);
        break;
      case held_along_off:
        EXPECT_EQ(std::memcmp(f.org(v1), p1, sizeof p1), 0);
        EXPECT_EQ(f.vertices[v1].ctype, 1);
        EXPECT_NE(log.text().find("plane type6 curve fixed vertex " +
                                  std::to_string(f.vertices[v1].vertex) + " with no intersect\n"),
                  std::string::npos)
            << log.text();
        break;
      case held_along_on:
        EXPECT_EQ(std::memcmp(f.org(v1), p1, sizeof p1), 0);
        EXPECT_EQ(f.vertices[v1].ctype, 3);
        EXPECT_EQ(f.vertices[v1].fix_id2, curve);
        break;
      case fixed:
        EXPECT_EQ(std::memcmp(f.org(v1), p1, sizeof p1), 0);
        EXPECT_EQ(f.vertices[v1].ctype, 2);
        break;
      default:
        EXPECT_LT(line_residual(P, L, f.org(v1)), 1e-15);
        EXPECT_EQ(f.vertices[v1].ctype, 1);
    }
    if (rc == pcurve) {
      const auto samples = solvertest::curve_samples(&f.sb.b, curve, 16);
      EXPECT_EQ(samples.size(), 17u);
      for (const auto& p : samples) EXPECT_LT(line_residual(P, L, p.data()), 1e-14);
      const auto* pc = static_cast<const gco::pcurve*>(f.sb.record(curve));
      EXPECT_EQ(pc->rational, 0);
      for (int j = 0; j < pc->npoints; ++j) EXPECT_EQ(pc->points[4 * j + 3], 1.0);
    } else {
      const auto* s = static_cast<const gco::string*>(f.sb.record(curve));
      EXPECT_LT(line_residual(P, L, s->sections[0].points), 1e-15);
      EXPECT_LT(line_residual(P, L, s->sections[0].points + 3), 1e-15);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(s->sections[0].points[6 + k], third[k]);
    }
  }
}

// The plane z = 1 cuts the cylinder of radius 2 about z (a straight generator from
// (2, 0, 0) to (2, 0, 3), so the circle is at u = 1/3). An arc edge 1e-6 off becomes that
// circle between its vertices; an arc stored as a pcurve is replaced by the circle (slot
// type 2); an arc facing down keeps facing down; a closed circle 0 to 2 pi whose one vertex
// lies 5e-5 past the start gets exactly 0 and 2 pi and its vertex the circle's start point;
// a string edge is refused untouched.
TEST(PlaneEdgeFixes, Type6sOntoSrevCircle) {
  enum circle_case { arc, pcurve_arc, downward_arc, closed_circle, straight };
  for (const circle_case cc : {arc, pcurve_arc, downward_arc, closed_circle, straight}) {
    SCOPED_TRACE(cc);
    testlog::captured_log log;
    reset_options();
    debug_on dbg;
    solvertest::face_fixture f(1);
    const double top[3] = {0, 0, 3}, g0[3] = {2, 0, 0}, g1[3] = {2, 0, 3};
    const int S = surftest::add_srevolution(f.sb, 0.0, 2 * kPi, kO, top,
                                            surftest::gen(GCO_STRING, surftest::line(g0, g1)));
    const double r = 2 + 1e-6, c[3] = {1e-6, 0, 1 - 1e-6};
    // The downward arc runs the other way round, so its start vertex is the one at 2.
    const double t0 = cc == closed_circle ? 5e-5 : cc == downward_arc ? 2.0 : 0.3;
    const double t1 = cc == closed_circle ? t0 : cc == downward_arc ? 0.3 : 2.0;
    const double p0[3] = {c[0] + r * std::cos(t0), r * std::sin(t0), c[2]};
    const double p1[3] = {c[0] + r * std::cos(t1), r * std::sin(t1), c[2]};
    const int v0 = f.vertex(p0);
    const int v1 = cc == closed_circle ? v0 : f.vertex(p1);
    const double mY[3] = {0, -1, 0};
    gco::conic* a = cc == closed_circle ? surftest::arc(c, r, kX, kY, 0.0, 2 * kPi)
                    : cc == downward_arc ? surftest::arc(c, r, kX, mY, -2.0, -0.3)
                                         : surftest::arc(c, r, kX, kY, 0.3, 2.0);
    int curve = -1;
    if (cc == pcurve_arc) {
      gco::pcurve* pc = nullptr;
      ASSERT_EQ(conic_to_nurbs_pcurve(a, &pc), 0);
      free_conic(&a);
      curve = f.sb.add(GCO_PCURVE, pc);
    } else if (cc == straight) {
      free_conic(&a);
      curve = f.sb.add(GCO_STRING, surftest::line(p0, p1));
    } else {
      curve = f.sb.add(GCO_CONIC, a);
    }
    const int e = f.edge(curve, v0, v1, 1, S);
    const std::string before = curve_bytes(f.sb.b.slots[curve]) + vertex_bytes(f);
    const int rc = plane_type6s_fix(&f.sb.b, S, e, 1.0 / 3.0, &f.edges, &f.vertices);
    if (cc == straight) {
      EXPECT_EQ(rc, -1);
      EXPECT_NE(log.text().find("Error - curve " + std::to_string(curve) + " is not conic \n"),
                std::string::npos)
          << log.text();
      EXPECT_EQ(curve_bytes(f.sb.b.slots[curve]) + vertex_bytes(f), before);
      continue;
    }
    ASSERT_EQ(rc, 0) << log.text();
    ASSERT_EQ(f.sb.b.slots[curve].header->type, GCO_CONIC);
    const auto* cn = static_cast<const gco::conic*>(f.sb.record(curve));
    EXPECT_NEAR(cn->orient[2][2], cc == downward_arc ? -1.0 : 1.0, 1e-15);
    const auto samples = solvertest::curve_samples(&f.sb.b, curve, 16);
    for (const auto& p : samples) {
      EXPECT_NEAR(p[2], 1.0, 1e-14);
      EXPECT_NEAR(std::hypot(p[0], p[1]), 2.0, 1e-14);
    }
    for (const int v : {v0, v1}) {
      EXPECT_NEAR(f.org(v)[2], 1.0, 1e-14);
      EXPECT_NEAR(std::hypot(f.org(v)[0], f.org(v)[1]), 2.0, 1e-14);
      EXPECT_EQ(f.vertices[v].ctype, 1);
      EXPECT_EQ(f.vertices[v].fix_id1, curve);
    }
    EXPECT_NEAR(surftest::distance(samples.front().data(), f.org(v0)), 0.0, 1e-14);
    EXPECT_NEAR(surftest::distance(samples.back().data(), f.org(v1)), 0.0, 1e-14);
    if (cc == closed_circle) {
      EXPECT_EQ(cn->start_angle, 0.0);
      EXPECT_EQ(cn->end_angle, 2 * kPi);
      EXPECT_NEAR(f.org(v0)[0], 2.0, 1e-15);
      EXPECT_NEAR(f.org(v0)[1], 0.0, 1e-15);
      EXPECT_EQ(f.vertices[v0].fix_end1, 0.0);
    } else {
      EXPECT_NEAR(std::atan2(f.org(v0)[1], f.org(v0)[0]), t0, 1e-6);
      EXPECT_NEAR(std::atan2(f.org(v1)[1], f.org(v1)[0]), t1, 1e-6);
      EXPECT_NEAR(cn->end_angle - cn->start_angle, 1.7, 1e-6);
    }
  }
}

// Echo of a type 6 neighbour, the plane z = 0 (or z = 1) kept: a cylinder of radius 1 along
// x resting on the plane puts the edge on its contact ruling (its generator's point at the
// entry's parameter); the cylinder of radius 2 about z cut at z = 1 (the entry's org 1e-7
// off the cylinder) gives its circle; a face with no edge to the neighbour, and a neighbour
// of another kind, are refused.
TEST(PlaneEdgeFixes, EchoType6) {
  enum echo_case { tcyl, srev, no_edge, plane_neighbour };
  for (const echo_case ec : {tcyl, srev, no_edge, plane_neighbour}) {
    SCOPED_TRACE(ec);
    testlog::captured_log log;
    reset_options();
    solvertest::face_fixture f(2);
    const double z = ec == srev ? 1.0 : 0.0, po[3] = {0, 0, z};
    const int pl = surftest::add_plane(f.sb, po, kX, kY);
    int nb = -1;
    if (ec == srev) {
      const double top[3] = {0, 0, 3}, g0[3] = {2, 0, 0}, g1[3] = {2, 0, 3};
      nb = surftest::add_srevolution(f.sb, 0.0, 2 * kPi, kO, top,
                                     surftest::gen(GCO_STRING, surftest::line(g0, g1)));
    } else if (ec == plane_neighbour) {
      nb = surftest::add_plane(f.sb, kO, kY, kZ);
    } else {
      const double c[3] = {0, 0, 1}, d1[3] = {1, 0, 0}, mZ[3] = {0, 0, -1};
      nb = surftest::add_tcylinder(f.sb, 0.0, 1.0, kO, d1,
                                   surftest::gen(GCO_CONIC, surftest::arc(c, 1.0, kY, mZ, -1, 1)));
    }
    const int other = surftest::add_plane(f.sb, kO, kY, kZ);
    const int item = f.entry(0, 6, nb, 1, 0, 0.0, kPi / 2);  // the contact at angle pi / 2
    f.table[0].constraints[item].org[0] = 2.0 + 1e-7;
    f.table[0].constraints[item].org[2] = 1.0;
    int curve = -1, v0 = -1, v1 = -1;
    if (ec == srev) {
      const double c[3] = {1e-6, 0, 1 - 1e-6}, r = 2 + 1e-6;
      const double p0[3] = {c[0] + r * std::cos(0.3), r * std::sin(0.3), c[2]};
      const double p1[3] = {c[0] + r * std::cos(2.0), r * std::sin(2.0), c[2]};
      v0 = f.vertex(p0);
      v1 = f.vertex(p1);
      curve = f.sb.add(GCO_CONIC, surftest::arc(c, r, kX, kY, 0.3, 2.0));
    } else {
      const double p0[3] = {-1, 1e-6, 1e-6}, p1[3] = {2, -1e-6, 0};
      v0 = f.vertex(p0);
      v1 = f.vertex(p1);
      curve = f.sb.add(GCO_STRING, surftest::line(p0, p1));
    }
    f.edge(curve, v0, v1, pl, ec == no_edge ? other : nb);
    const std::string before = curve_bytes(f.sb.b.slots[curve]) + vertex_bytes(f);
    const int rc = plane_echo_type6(&f.sb.b, 0, &f.table, pl, item, &f.faces, &f.edges, &f.vertices);
    if (ec == no_edge || ec == plane_neighbour) {
      EXPECT_EQ(rc, -1);
      EXPECT_EQ(log.text().find("Error in identification of echo type6 constraint edge\n") !=
                    std::string::npos,
                ec == no_edge)
          << log.text();
      EXPECT_EQ(curve_bytes(f.sb.b.slots[curve]) + vertex_bytes(f), before);
      continue;
    }
    ASSERT_EQ(rc, 0) << log.text();
    for (const auto& p : solvertest::curve_samples(&f.sb.b, curve, 8)) {
      if (ec == tcyl) {
        EXPECT_LT(std::hypot(p[1], p[2]), 1e-15);
      } else {
        EXPECT_NEAR(p[2], 1.0, 1e-14);
        EXPECT_NEAR(std::hypot(p[0], p[1]), 2.0, 1e-14);
      }
    }
    for (const int v : {v0, v1}) {
      EXPECT_EQ(f.vertices[v].ctype, 1);
      if (ec == tcyl) EXPECT_LT(std::hypot(f.org(v)[1], f.org(v)[2]), 1e-15);
      else EXPECT_NEAR(std::hypot(f.org(v)[0], f.org(v)[1]), 2.0, 1e-14);
    }
  }
}

// Echo of a type 6 neighbour whose generator is an ellipse (semi-axes 2 along x, 1 along y,
// swept along z), the plane touching it along the ruling at t = pi / 4: the edge goes onto
// that ruling. The foot of the ellipse's centre on the plane lies about 0.96 away from it.
TEST(PlaneEdgeFixes, EchoType6OnAnEllipticRuling) {
  testlog::captured_log log;
  reset_options();
  solvertest::face_fixture f(2);
  const double t0 = kPi / 4, T[3] = {2 * std::cos(t0), std::sin(t0), 0.0};
  const double s5 = std::sqrt(5.0), u[3] = {-2 / s5, 1 / s5, 0};  // along the ellipse at T
  const int pl = surftest::add_plane(f.sb, T, u, kZ);               // normal (1, 2, 0) / sqrt 5
  const double eye[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const int nb = surftest::add_tcylinder(
      f.sb, 0.0, 1.0, kO, kZ, surftest::gen(GCO_CONIC, create_conic(204, kO, 0.0, 2.0, 1.0, 0.0,
                                                                     kPi / 2, eye)));
  const int item = f.entry(0, 6, nb, 1, 0, 0.0, t0);
  const double p0[3] = {T[0] + 1e-6 * u[0], T[1] + 1e-6 * u[1], 0.2},
               p1[3] = {T[0] - 1e-6 * u[0], T[1] - 1e-6 * u[1], 0.8};
  const int v0 = f.vertex(p0), v1 = f.vertex(p1);
  const int curve = f.sb.add(GCO_STRING, surftest::line(p0, p1));
  f.edge(curve, v0, v1, pl, nb);
  ASSERT_EQ(plane_echo_type6(&f.sb.b, 0, &f.table, pl, item, &f.faces, &f.edges, &f.vertices), 0)
      << log.text();
  for (const auto& p : solvertest::curve_samples(&f.sb.b, curve, 8))
    EXPECT_LT(std::hypot(p[0] - T[0], p[1] - T[1]), 1e-12);
  for (const int v : {v0, v1}) EXPECT_LT(std::hypot(f.org(v)[0] - T[0], f.org(v)[1] - T[1]), 1e-12);
}

// Echo of a type 1 neighbour plane: every edge of the face towards it goes onto this
// face's plane z = 0 and the result is the sum of their fixes (a point curve counts -1);
// an edge towards another surface is left alone; a neighbour that is no plane is refused.
TEST(PlaneEdgeFixes, EchoType1) {
  for (const bool plane_neighbour : {true, false}) {
    SCOPED_TRACE(plane_neighbour);
    testlog::captured_log log;
    reset_options();
    solvertest::face_fixture f(2);
    const int pl = surftest::add_plane(f.sb, kO, kX, kY);
    const double up[3] = {0, 0, 1e-6};
    const int nb = plane_neighbour ? surftest::add_plane(f.sb, up, kX, kY)
                                   : surftest::add_cylinder(f.sb, 1.0, kO, kX, kZ);
    const int side = surftest::add_plane(f.sb, kO, kY, kZ);
    const double a[3] = {1, 1, 1e-6}, b[3] = {2, 1, -1e-6}, c[3] = {2, 2, 1e-6};
    const int va = f.vertex(a), vb = f.vertex(b), vc = f.vertex(c);
    const int line1 = f.sb.add(GCO_STRING, surftest::line(a, b));
    const int point = f.sb.add(GCO_POINT, create_point(0));
    const int line3 = f.sb.add(GCO_STRING, surftest::line(b, c));
    f.edge(line1, va, vb, nb, pl);
    f.edge(point, vb, vc, pl, nb);
    f.edge(line3, vc, va, pl, side);
    const int item = f.entry(0, 1, nb, 1);
    const std::string side_before = curve_bytes(f.sb.b.slots[line3]);
    const int rc = plane_echo_type1(&f.sb.b, 0, &f.table, pl, item, &f.faces, &f.edges, &f.vertices);
    EXPECT_EQ(curve_bytes(f.sb.b.slots[line3]), side_before);
    if (!plane_neighbour) {
      EXPECT_EQ(rc, -1);
      EXPECT_EQ(f.org(va)[2], 1e-6);
      continue;
    }
    EXPECT_EQ(rc, -1);
    for (const int v : {va, vb}) EXPECT_EQ(f.org(v)[2], 0.0);
    EXPECT_EQ(f.org(vc)[2], 1e-6);
    const auto* s = static_cast<const gco::string*>(f.sb.record(line1));
    EXPECT_EQ(s->sections[0].points[2], 0.0);
    EXPECT_EQ(s->sections[0].points[5], 0.0);
  }
}

// A point-constraint vertex 1e-6 off the corner (1, 2, 3) of the planes x = 1, y = 2 and
// x + y + z = 6, its three faces named by face index (not gco id), goes to the corner and
// is marked 4; a face index outside the table leaves it as it was.
TEST(PlaneEdgeFixes, VertexOnThreeSurfaces) {
  for (const bool bad_index : {false, true}) {
    SCOPED_TRACE(bad_index);
    testlog::captured_log log;
    reset_options();
    solvertest::face_fixture f(3);
    const double o1[3] = {1, 0, 0}, o2[3] = {0, 2, 0}, o3[3] = {6, 0, 0};
    const double u3[3] = {-1 / std::sqrt(2.0), 1 / std::sqrt(2.0), 0};
    const double v3[3] = {-1 / std::sqrt(6.0), -1 / std::sqrt(6.0), 2 / std::sqrt(6.0)};
    f.table[2].surf_gco_id = surftest::add_plane(f.sb, o1, kY, kZ);
    f.table[0].surf_gco_id = surftest::add_plane(f.sb, o2, kZ, kX);
    f.table[1].surf_gco_id = surftest::add_plane(f.sb, o3, u3, v3);
    const double p[3] = {1 + 1e-6, 2 - 1e-6, 3 + 1e-6};
    const int v = f.vertex(p);
    f.vertices[v].ctype = -4;
    f.vertices[v].fix_id1 = 2;
    f.vertices[v].fix_id2 = 0;
    f.vertices[v].fix_id3 = bad_index ? 3 : 1;
    const int rc = plane_vertex_type4(&f.sb.b, &f.table, &f.vertices, v);
    if (bad_index) {
      EXPECT_EQ(rc, -1);
      EXPECT_EQ(std::memcmp(f.org(v), p, sizeof p), 0);
      EXPECT_EQ(f.vertices[v].ctype, -4);
      continue;
    }
    ASSERT_EQ(rc, 0) << log.text();
    const double want[3] = {1, 2, 3};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(f.org(v)[k], want[k], 1e-12);
    EXPECT_EQ(f.vertices[v].ctype, 4);
  }
}

}  // namespace

namespace {

// A ring edge (one vertex) tilted 1e-6 out of its plane is turned into it still a whole
// circle, once round from its vertex.
TEST(PlaneEdgeFixes, Type1RingStaysAWholeCircle) {
  testlog::captured_log log;
  reset_options();
  solvertest::face_fixture f(2);
  const int pl = surftest::add_plane(f.sb, kO, kX, kY);
  const int other = surftest::add_plane(f.sb, kO, kX, kY);
  const double c[3] = {2, 0, 0}, yt[3] = {0, std::cos(1e-6), std::sin(1e-6)};
  const int curve = f.sb.add(GCO_CONIC, surftest::arc(c, 2.0, kX, yt, 0.0, 2 * kPi));
  const double p[3] = {4, 0, 0};
  const int v = f.vertex(p);
  const int e = f.edge(curve, v, v, pl, other);
  ASSERT_EQ(plane_type1_shift(&f.sb.b, pl, e, &f.edges, &f.vertices), 0) << log.text();
  const auto samples = solvertest::curve_samples(&f.sb.b, curve, 16);
  ASSERT_EQ(samples.size(), 17u);
  for (size_t k = 0; k < samples.size(); ++k) {
    const double* q = samples[k].data();
    EXPECT_NEAR(q[2], 0.0, 1e-12);
    EXPECT_NEAR(std::hypot(q[0] - 2, q[1]), 2.0, kFixTol);
    // Halfway round lies across the centre from the vertex.
    EXPECT_NEAR(surftest::distance(q, p), 4.0 * std::fabs(std::sin(kPi * k / 16.0)), 1e-9) << k;
  }
}

}  // namespace
