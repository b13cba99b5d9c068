// Edge curves recomputed on their surfaces: exact plane sections of cylinders and cones of
// revolution and of circular tabulated cylinders against their closed forms, curves massaged
// onto two surfaces, and a one-face edge turned into its surface's iso-curve or massaged
// onto it. Every result is sampled onto the surfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include <GeomAPI_ProjectPointOnSurf.hxx>

#include "brep/fixer/edge_intersection.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/vertex.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_range.h"
#include "geometry/surfaces/iso_curves.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/occt_oracle.h"
#include "support/surface_fixtures.h"

namespace {

using surftest::surface_block;

const double kPi = 3.14159265358979323846;
const double kR = 1.25;
const double kTol = 1e-6;  // the edge stage's tolerance in these fixtures

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double radial(const double* p) { return std::hypot(p[0], p[1]); }  // from the z axis
double dist3(const double* a, const double* b) { return surftest::distance(a, b); }

// One edge between surfaces s1 and s2: its curve, one or two vertices (a closed edge when p1
// is null) and the table entries; the vertex table starts with an unrelated entry so that
// table indices are not gco ids.
struct edge_case {
  surface_block sb;
  std::vector<vertex_data> verts;
  edge_data ed;
  int curve = -1, edge = -1, v0 = -1, v1 = -1;

  void build(int curve_type, void* record, const double* p0, const double* p1, int s1, int s2,
             int f1 = 0, int f2 = 0) {
    curve = sb.add(curve_type, record);
    const int nv = p1 ? 2 : 1;
    const int32_t edge_id = sb.b.count + nv;
    v0 = sb.add(GCO_VERTEX, create_vertex(2300, p0, 0, 1, &edge_id));
    v1 = p1 ? sb.add(GCO_VERTEX, create_vertex(2300, p1, 0, 1, &edge_id)) : v0;
    const int32_t faces[2] = {-1, -1}, vids[2] = {v0, v1};
    edge = sb.add(GCO_EDGE, create_edge(2200, curve, 0, faces, vids));
    verts.resize(3);
    verts[1].vertex = v1;
    verts[2].vertex = v0;
    ed.edge = edge;
    ed.start = 2;
    ed.end = p1 ? 1 : 2;
    ed.surf1 = s1;
    ed.surf2 = s2;
    ed.form1 = f1;
    ed.form2 = f2;
    ed.type = 2;
  }
  int curve_type() { return sb.b.slots[curve].header->type; }
  gco::conic* conic() { return static_cast<gco::conic*>(sb.record(curve)); }
  gco::pcurve* pcurve() { return static_cast<gco::pcurve*>(sb.record(curve)); }
  double* vpos(int id) { return static_cast<gco::vertex*>(sb.record(id))->org; }
};

// Cylinder (alpha 0) or cone of revolution about the z axis, radius kR + z tan(alpha).
int add_round_srev(surface_block& sb, double alpha) {
  const double k = std::tan(alpha);
  const double p0[3] = {kR - k, 0, -1}, p1[3] = {kR + 4 * k, 0, 4};
  const double A[3] = {0, 0, -1}, B[3] = {0, 0, 4};
  return surftest::add_srevolution(sb, 0.0, 2 * kPi, A, B,
                                   surftest::gen(GCO_STRING, surftest::line(p0, p1)));
}
int add_round_tcyl(surface_block& sb) {
  const double c[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  const double d0[3] = {0, 0, -1}, d1[3] = {0, 0, 4};
  return surftest::add_tcylinder(sb, 0.0, 1.0, d0, d1,
                                 surftest::gen(GCO_CONIC, surftest::arc(c, kR, x, y, 0, 2 * kPi)));
}

// The plane through (0, 0, 0.5) tilted by theta about the y axis: u = (cos, 0, -sin), v = y.
int add_tilted_plane(surface_block& sb, double theta) {
  const double o[3] = {0, 0, 0.5}, u[3] = {std::cos(theta), 0, -std::sin(theta)}, v[3] = {0, 1, 0};
  return surftest::add_plane(sb, o, u, v);
}

// Point of the section of that plane with the surface radius kR + z k at azimuth phi.
void section_point(double theta, double alpha, double phi, double* p) {
  const double k = std::tan(alpha), s = std::sin(theta), c = std::cos(theta);
  const double z = (0.5 * c - s * std::cos(phi) * kR) / (s * std::cos(phi) * k + c);
  const double r = kR + z * k;
  p[0] = r * std::cos(phi);
  p[1] = r * std::sin(phi);
  p[2] = z;
}
double plane_distance(double theta, const double* p) {
  const double h[3] = {std::sin(theta), 0, std::cos(theta)};
  const double d[3] = {p[0], p[1], p[2] - 0.5};
  return std::fabs(dot(h, d));
}

// A conic near the section: an ellipse (or circle) about the axis point, in the plane's frame,
// a little too large and off centre.
gco::conic* near_section(double theta, double a, double b, double a0, double a1) {
  const double u[3] = {std::cos(theta), 0, -std::sin(theta)}, v[3] = {0, 1, 0};
  const double c[3] = {0.01, 0.005, 0.5};
  gco::conic* k = surftest::arc(c, a + 0.01, u, v, a0, a1);
  if (std::fabs(a - b) > 1e-12) {
    k->type = 'e';
    k->hminor = b + 0.02;
  }
  return k;
}

// Samples of a curve slot (normalised parameters) must lie within tol of the plane and of
// the surface of radius kR + z tan(alpha); its ends at p0 and p1.
void expect_on_section(edge_case& ec, double theta, double alpha, const double* p0,
                       const double* p1, double tol) {
  std::vector<double> t(41), pts(3 * 41);
  for (int i = 0; i <= 40; ++i) t[i] = i / 40.0;
  ASSERT_EQ(eval_gco_curve(&ec.sb.b, ec.curve, 41, t.data(), 1, pts.data()), 0);
  for (int i = 0; i <= 40; ++i) {
    const double* p = &pts[3 * i];
    EXPECT_LT(plane_distance(theta, p), tol) << "sample " << i;
    EXPECT_LT(std::fabs(radial(p) - (kR + p[2] * std::tan(alpha))) * std::cos(alpha), tol)
        << "sample " << i;
  }
  EXPECT_LT(dist3(&pts[0], p0), tol);
  EXPECT_LT(dist3(&pts[3 * 40], p1), tol);
}

TEST(PlaneSections, SrevolutionClosedForms) {
  struct row {
    const char* name;
    double theta, alpha;
    char kind;
    double hmajor, hminor;  // expected; hmajor < 0: not checked (a cone)
    bool through_type2;     // by fix_edge_type2's dispatch instead of the routine itself
  } rows[] = {
      {"square to a cylinder: the circle on its axis", 0.0, 0.0, 'a', kR, 0.0, true},
      {"tilted 30 degrees: ellipse r / cos, r", kPi / 6, 0.0, 'e', kR / std::cos(kPi / 6), kR, false},
      {"tilted 50 degrees", 50 * kPi / 180, 0.0, 'e', kR / std::cos(50 * kPi / 180), kR, true},
      {"cone of 15 degrees cut at 20", kPi / 9, kPi / 12, 'e', -1, 0, false},
      {"cone cut square: a circle", 0.0, -kPi / 12, 'a', kR + 0.5 * std::tan(-kPi / 12), 0.0, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    edge_case ec;
    const int srev = add_round_srev(ec.sb, r.alpha);
    const int plane = add_tilted_plane(ec.sb, r.theta);
    double p0[3], p1[3];
    section_point(r.theta, r.alpha, 0.3, p0);
    section_point(r.theta, r.alpha, 2.5, p1);
    const double b = kR + 0.5 * std::tan(r.alpha);
    ec.build(GCO_CONIC, near_section(r.theta, b / std::cos(r.theta), b, 0.2, 2.6), p0, p1, srev,
             plane);
    const int status = r.through_type2 ? fix_edge_type2(&ec.sb.b, kTol, ec.ed, ec.verts)
                                       : plane_srev_edge_conic(&ec.sb.b, kTol, ec.ed, ec.verts);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(ec.curve_type(), GCO_CONIC);
    gco::conic* c = ec.conic();
    EXPECT_EQ(c->type, r.kind);
    if (r.hmajor > 0) {
      EXPECT_NEAR(c->hmajor, r.hmajor, 1e-9);
      EXPECT_NEAR(c->hminor, r.hminor, 1e-9);
    }
    expect_on_section(ec, r.theta, r.alpha, p0, p1, 1e-9);
  }
}

TEST(PlaneSections, TcylinderClosedFormsAndPcurveEdge) {
  for (double theta : {0.0, 0.4}) {
    for (bool as_pcurve : {false, true}) {
      if (theta != 0.0 && as_pcurve) continue;  // a pcurve edge must be an arc
      SCOPED_TRACE(testing::Message() << "theta " << theta << " pcurve " << as_pcurve);
      edge_case ec;
      const int plane = add_tilted_plane(ec.sb, theta);
      const int tcyl = add_round_tcyl(ec.sb);
      double p0[3], p1[3];
      section_point(theta, 0, -0.7, p0);
      section_point(theta, 0, 1.9, p1);
      gco::conic* old = near_section(theta, kR / std::cos(theta), kR, -0.8, 2.0);
      if (as_pcurve) {
        gco::pcurve* pc = nullptr;
        ASSERT_EQ(conic_to_nurbs_pcurve(old, &pc), 0);
        free_conic(&old);
        ec.build(GCO_PCURVE, pc, p0, p1, plane, tcyl);
      } else {
        ec.build(GCO_CONIC, old, p0, p1, plane, tcyl);
      }
      ASSERT_EQ(plane_tcyl_edge_conic(&ec.sb.b, kTol, ec.ed, ec.verts), 0);
      ASSERT_EQ(ec.curve_type(), GCO_CONIC);
      EXPECT_EQ(ec.conic()->type, theta == 0.0 ? 'a' : 'e');
      EXPECT_NEAR(ec.conic()->hmajor, kR / std::cos(theta), 1e-9);
      expect_on_section(ec, theta, 0, p0, p1, 1e-9);
    }
  }
}

TEST(PlaneSections, ParallelToSweepKeepsTheCurve) {
  edge_case ec;
  const double o[3] = {0.5, 0, 0}, u[3] = {0, 1, 0}, v[3] = {0, 0, 1};
  const int plane = surftest::add_plane(ec.sb, o, u, v);
  const int tcyl = add_round_tcyl(ec.sb);
  const double p0[3] = {0.5, 1.14, 0.2}, p1[3] = {0.5, -1.14, 0.2};
  const double c[3] = {0.5, 0, 0.2}, x[3] = {0, 1, 0}, y[3] = {0, 0, 1};
  ec.build(GCO_CONIC, surftest::arc(c, 1.14, x, y, 0, kPi), p0, p1, plane, tcyl);
  gco::conic before = *ec.conic();
  EXPECT_EQ(plane_tcyl_edge_conic(&ec.sb.b, kTol, ec.ed, ec.verts), 0);
  EXPECT_EQ(std::memcmp(&before, ec.conic(), sizeof before), 0);
}

TEST(PlaneSections, NearlyEqualAxesGiveACircle) {
  // r / cos(theta) - r = 4e-7, below the tolerance of 1e-6.
  const double theta = std::acos(kR / (kR + 4e-7));
  edge_case ec;
  const int srev = add_round_srev(ec.sb, 0);
  const int plane = add_tilted_plane(ec.sb, theta);
  double p0[3], p1[3];
  section_point(theta, 0, 0.3, p0);
  section_point(theta, 0, 2.5, p1);
  ec.build(GCO_CONIC, near_section(theta, kR, kR, 0.2, 2.6), p0, p1, srev, plane);
  ASSERT_EQ(plane_srev_edge_conic(&ec.sb.b, kTol, ec.ed, ec.verts), 0);
  EXPECT_EQ(ec.conic()->type, 'a');
  EXPECT_EQ(ec.conic()->hminor, 0.0);
  expect_on_section(ec, theta, 0, p0, p1, kTol);
}

TEST(PlaneSections, ClosedEdgeGetsAFullTurn) {
  edge_case ec;
  const int srev = add_round_srev(ec.sb, 0);
  const int plane = add_tilted_plane(ec.sb, 0.0);
  double p0[3];
  section_point(0, 0, 1.0, p0);
  ec.build(GCO_CONIC, near_section(0, kR, kR, 1.0, 1.0 + 2 * kPi), p0, nullptr, srev, plane);
  ASSERT_EQ(plane_srev_edge_conic(&ec.sb.b, kTol, ec.ed, ec.verts), 0);
  EXPECT_NEAR(ec.conic()->end_angle - ec.conic()->start_angle, 2 * kPi, 1e-9);
  expect_on_section(ec, 0, 0, p0, p0, 1e-9);
}

TEST(PlaneSections, HyperbolaSectionRefused) {
  // A plane at 80 degrees to the axis of a 30 degree cone cuts it in a hyperbola.
  edge_case ec;
  const int srev = add_round_srev(ec.sb, kPi / 6);
  const int plane = add_tilted_plane(ec.sb, 80 * kPi / 180);
  const double p0[3] = {1, 0, 0}, p1[3] = {0, 1, 0};
  ec.build(GCO_CONIC, near_section(0, kR, kR, 0.2, 1.0), p0, p1, srev, plane);
  gco::conic before = *ec.conic();
  EXPECT_EQ(plane_srev_edge_conic(&ec.sb.b, kTol, ec.ed, ec.verts), -1);
  EXPECT_EQ(std::memcmp(&before, ec.conic(), sizeof before), 0);
}

TEST(IntersectionRefit, Type2StatusWhenEveryMethodFails) {
  // The edge's "curve" is a plane record, which no method can convert.
  struct row {
    const char* name;
    int f1, f2;
    int status;
  } rows[] = {
      {"no boundary form", 0, 0, 0},
      {"both boundary forms", 1, 3, 0},
      {"one boundary form: the refit's status", 2, 0, -1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    edge_case ec;
    const int p1 = add_tilted_plane(ec.sb, 0.0), p2 = add_tilted_plane(ec.sb, 0.7);
    const double o[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    gco::plane* not_a_curve = create_plane(2500, 0, 0, 1, 0, o, u, v);
    const double a[3] = {0, 0, 0.5}, b[3] = {1, 0, 0.5};
    ec.build(GCO_PLANE, not_a_curve, a, b, p1, p2, r.f1, r.f2);
    EXPECT_EQ(fix_edge_type2(&ec.sb.b, kTol, ec.ed, ec.verts), r.status);
    EXPECT_EQ(ec.curve_type(), GCO_PLANE);
  }
}

TEST(IntersectionRefit, PcurveMassagedOntoBothSurfaces) {
  const double theta = 0.35;
  edge_case ec;
  const int srev = add_round_srev(ec.sb, 0);
  const int plane = add_tilted_plane(ec.sb, theta);
  double p0[3], p1[3];
  section_point(theta, 0, -0.4, p0);
  section_point(theta, 0, 1.6, p1);
  gco::conic* old = near_section(theta, kR / std::cos(theta), kR, -0.45, 1.7);
  gco::pcurve* pc = nullptr;
  ASSERT_EQ(conic_to_nurbs_pcurve(old, &pc), 0);
  free_conic(&old);
  ec.build(GCO_PCURVE, pc, p0, p1, plane, srev);
  ASSERT_EQ(fix_edge_by_intersection(&ec.sb.b, kTol, ec.ed, ec.verts), 0);
  ASSERT_EQ(ec.curve_type(), GCO_PCURVE);
  expect_on_section(ec, theta, 0, p0, p1, kTol);
}

// ---- One-face edges on a bumped bicubic patch over [0, 1]^2 ----------------------------

int add_bump_patch(surface_block& sb) {
  std::vector<double> xyzw;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      const double z = (r == 1 || r == 2) && (c == 1 || c == 2) ? 0.6 : 0.1 * c;
      xyzw.insert(xyzw.end(), {c / 3.0 * 2.0, r / 3.0 * 1.5, z, 1.0});
    }
  const double origin[3] = {0, 0, 0};
  return surftest::add_psurface(sb, oracle::make_psurface('n', 3, 3, 4, 4, xyzw, {0, 0, 0, 1, 1, 1},
                                                          {0, 0, 0, 1, 1, 1}, origin, 0));
}

double surface_distance(surface_block& sb, int ps, const double* p) {
  Handle(Geom_BSplineSurface) s = oracle::to_occt_surface(*static_cast<gco::psurface*>(sb.record(ps)));
  GeomAPI_ProjectPointOnSurf proj(gp_Pnt(p[0], p[1], p[2]), s);
  return proj.NbPoints() > 0 ? proj.LowerDistance() : 1e9;
}

void surface_point(surface_block& sb, int ps, double u, double v, double* p) {
  const double uv[2] = {u, v};
  ASSERT_EQ(eval_surface_points(&sb.b, ps, 1, uv, p), 0);
}

// The iso-curve u = 0.4 from v = 0.8 down to 0.2 with its inner control points lifted by
// `lift`.
gco::pcurve* lifted_iso(surface_block& sb, int ps, double lift) {
  gco::pcurve* pc = nullptr;
  EXPECT_EQ(psurface_iso_pcurve(static_cast<gco::psurface*>(sb.record(ps)), 1, 0.4, 0, &pc), 0);
  pc->extents[0] = 0.2;
  pc->extents[1] = 0.8;
  pc->trim_flag = 1;
  EXPECT_EQ(trim_pcurve_to_extents(&pc), 0);
  for (int i = 1; i + 1 < pc->npoints; ++i) pc->points[4 * i + 2] += lift;
  reverse_pcurve_with_cache(&pc);
  return pc;
}

TEST(IsoCurveRecalculation, StraightTraceBecomesTheIsoCurveFromStartToEnd) {
  struct row {
    const char* name;
    double start_u;  // where the start vertex lies along v = 0.8
    int other_edges;  // edges at the start vertex beside this one (0: none added)
    int status;
  } rows[] = {
      {"vertices on the line", 0.4, 0, 0},
      {"start vertex off the line slides along its other edge", 0.43, 1, 0},
      {"start vertex of three edges off the line", 0.43, 2, -1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    edge_case ec;
    const int ps = add_bump_patch(ec.sb);
    double p0[3], p1[3], on_line[3];
    surface_point(ec.sb, ps, r.start_u, 0.8, p0);  // v falls along the edge: the iso is reversed
    surface_point(ec.sb, ps, 0.4, 0.8, on_line);
    surface_point(ec.sb, ps, 0.4, 0.2, p1);
    ec.build(GCO_PCURVE, lifted_iso(ec.sb, ps, 2e-6), p0, p1, ps, -1, 0, 0);
    ec.ed.type = 5;
    if (r.other_edges > 0) {
      // The start vertex's other edges: the iso-curve v = 0.8 (and a second edge).
      gco::pcurve* along = nullptr;
      ASSERT_EQ(psurface_iso_pcurve(static_cast<gco::psurface*>(ec.sb.record(ps)), 2, 0.8, 0, &along), 0);
      const int c2 = ec.sb.add(GCO_PCURVE, along);
      const int32_t faces[2] = {-1, -1}, vids[2] = {ec.v0, ec.v0};
      const int e2 = ec.sb.add(GCO_EDGE, create_edge(2200, c2, 0, faces, vids));
      gco::vertex* v = static_cast<gco::vertex*>(ec.sb.record(ec.v0));
      delete[] v->edgelist;
      v->ncurves = 1 + r.other_edges;
      v->edgelist = new int32_t[v->ncurves];
      v->edgelist[0] = e2;
      v->edgelist[1] = ec.edge;
      if (r.other_edges > 1) v->edgelist[2] = e2;
    }
    const int status = recalc_edge_iso_curve(&ec.sb.b, kTol, ec.ed, ec.verts);
    ASSERT_EQ(status, r.status);
    if (status != 0) continue;
    ASSERT_EQ(ec.curve_type(), GCO_PCURVE);
    EXPECT_LT(dist3(ec.vpos(ec.v0), on_line), 1e-7);
    std::vector<double> t(21), pts(63);
    for (int i = 0; i <= 20; ++i) t[i] = i / 20.0;
    ASSERT_EQ(eval_gco_curve(&ec.sb.b, ec.curve, 21, t.data(), 1, pts.data()), 0);
    for (int i = 0; i <= 20; ++i) {
      double s[3];
      surface_point(ec.sb, ps, 0.4, 0.8 - 0.6 * i / 20.0, s);
      EXPECT_LT(dist3(&pts[3 * i], s), 1e-9) << "sample " << i;
    }
  }
}

TEST(IsoCurveRecalculation, DiagonalTraceIsMassagedOntoTheSurface) {
  edge_case ec;
  const int ps = add_bump_patch(ec.sb);
  double p0[3], p1[3];
  surface_point(ec.sb, ps, 0.2, 0.2, p0);
  surface_point(ec.sb, ps, 0.8, 0.7, p1);
  // A straight cubic between the two surface points, off the bumped surface between them.
  std::vector<double> xyzw;
  for (int i = 0; i < 4; ++i) {
    const double f = i / 3.0;
    xyzw.insert(xyzw.end(), {p0[0] + f * (p1[0] - p0[0]), p0[1] + f * (p1[1] - p0[1]),
                             p0[2] + f * (p1[2] - p0[2]), 1.0});
  }
  ec.build(GCO_PCURVE, surftest::nurbs(3, xyzw, {0, 0, 0, 1, 1, 1}, 0), p0, p1, ps, -1);
  ec.ed.type = 5;
  EXPECT_EQ(recalc_edge_iso_curve(&ec.sb.b, kTol, ec.ed, ec.verts), -1);
  ASSERT_EQ(refit_edge_curve_to_surface(&ec.sb.b, kTol, ec.ed, ec.verts), 0);
  std::vector<double> t(31), pts(93);
  for (int i = 0; i <= 30; ++i) t[i] = i / 30.0;
  ASSERT_EQ(eval_gco_curve(&ec.sb.b, ec.curve, 31, t.data(), 1, pts.data()), 0);
  double worst = 0.0;
  for (int i = 0; i <= 30; ++i) worst = std::max(worst, surface_distance(ec.sb, ps, &pts[3 * i]));
  EXPECT_LT(worst, kTol);
  EXPECT_LT(dist3(&pts[0], p0), 1e-9);
  EXPECT_LT(dist3(&pts[90], p1), 1e-9);
}

}  // namespace
