// Check points: the counts the tolerances give on circles, arcs and strings, every point on
// its curve (closed forms), the refinement by span and angle, and the attributes stored on
// curves and edges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "brep/facet/check_points.h"
#include "brep/facet/facet_data.h"
#include "brep/layer_services.h"
#include "gco/file_writer.h"
#include "framework/options.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/facet_services.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/face_fixtures.h"
#include "support/solid_fixtures.h"

namespace {

const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const char* const kEnv[] = {"QVL_SURF_FACET_TOL", "QVL_COPTS_TOL", "QVL_COPTS_SPAN_TOL",
                            "QVL_COPTS_ANG_TOL", "QVL_COPTS_ANG_TOL_DEGREES", "QVL_MAX_COPTS",
                            "QVL_MAX_FACET", "QVL_DEBUG"};

// Environment, tolerance and units restored around each test.
class CheckPoints : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* e : kEnv) unsetenv(e);
    saved_tol_ = brep_options.surface_facet_tol;
    saved_uf_ = run_options.units_factor;
    run_options.units_factor = 1.0;
    brep_options.surface_facet_tol = 0.01;
  }
  void TearDown() override {
    for (const char* e : kEnv) unsetenv(e);
    brep_options.surface_facet_tol = saved_tol_;
    run_options.units_factor = saved_uf_;
  }
  double saved_tol_ = 0.0, saved_uf_ = 1.0;
};

double dist(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// An arc of radius r about c in the plane z = c[2], from a0 to a1.
gco::conic arc(const double c[3], double r, double a0, double a1) {
  gco::conic k;
  k.type = 'a';
  for (int i = 0; i < 3; ++i) k.vertex[i] = c[i];
  k.hmajor = r;
  k.start_angle = a0;
  k.end_angle = a1;
  return k;
}

int count_points(const std::vector<double>& p) { return (int)(p.size() / 3); }

// The COPS_POINT attributes of an entity, three doubles each.
std::vector<double> cops_points(gco_block* b, int id) {
  std::vector<double> out;
  const attributes* a = b->slots[id].attrs;
  if (!a) return out;
  for (int i = 0; i < a->count; ++i) {
    const attribute& at = a->items[i];
    EXPECT_EQ(at.code, 241104);
    EXPECT_STREQ(at.name, "COPS_POINT");
    EXPECT_EQ(at.flag, 'k');
    EXPECT_EQ(at.kind, 'd');
    EXPECT_EQ(at.count, 3);
    for (int k = 0; k < 3 && k < at.count; ++k) out.push_back(at.values[k].d);
  }
  return out;
}

// Full circles and half arcs: the counts of the chord, angle and span rules, each point at
// its radius and angle.
TEST_F(CheckPoints, ArcCountsFollowChordAngleAndSpan) {
  struct Case {
    double r, sweep;
    const char* ang_env;  // QVL_COPTS_ANG_TOL, or null for 30 degrees
    const char* span_env;
    int expected;
  };
  const double pi = std::acos(-1.0);
  for (Case c : {Case{10.0, 2 * pi, nullptr, nullptr, 72},  // chord angle 2 acos(0.999)
                 Case{0.005, pi, "1.0", nullptr, 5},        // t > r: the angle capped at pi/4
                 Case{0.005, pi, nullptr, nullptr, 7},      // t > r: 30 degrees kept
                 Case{10.0, pi, nullptr, "0.5", 64}}) {     // span: step 0.5 / 10 rad
    unsetenv("QVL_COPTS_ANG_TOL");
    unsetenv("QVL_COPTS_SPAN_TOL");
    if (c.ang_env) setenv("QVL_COPTS_ANG_TOL", c.ang_env, 1);
    if (c.span_env) setenv("QVL_COPTS_SPAN_TOL", c.span_env, 1);
    double s = 0.0, a = 0.0;
    const double t = copts_tolerances(&s, &a);
    ASSERT_DOUBLE_EQ(t, 0.01);
    const double centre[3] = {1, -2, 3};
    gco::conic k = arc(centre, c.r, 0.25, 0.25 + c.sweep);
    std::vector<double> p;
    ASSERT_EQ(sample_curve_check_points(&k, GCO_CONIC, t, a, s, &p), 0);
    ASSERT_EQ(count_points(p), c.expected) << c.r << " " << c.sweep;
    for (int i = 0; i < count_points(p); ++i) {
      const double* q = &p[3 * i];
      EXPECT_NEAR(dist(q, centre), c.r, 1e-12 * c.r);
      EXPECT_NEAR(q[2], centre[2], 1e-12);
      const double ang = 0.25 + c.sweep * i / (c.expected - 1);
      EXPECT_NEAR(q[0], centre[0] + c.r * std::cos(ang), 1e-9 * c.r);
      EXPECT_NEAR(q[1], centre[1] + c.r * std::sin(ang), 1e-9 * c.r);
    }
  }
}

// An ellipse uses its smaller axis for the chord rule; its points satisfy its equation.
TEST_F(CheckPoints, EllipsePointsLieOnTheEllipse) {
  gco::conic k;
  k.type = 'e';
  k.hmajor = 6.0;
  k.hminor = 2.0;
  k.end_angle = 2 * std::acos(-1.0);
  std::vector<double> p;
  ASSERT_EQ(sample_curve_check_points(&k, GCO_CONIC, 0.01, 0.5236, 1e6, &p), 0);
  EXPECT_EQ(count_points(p), (int)std::ceil(k.end_angle / (2 * std::acos(1 - 0.01 / 2))) + 1);
  for (int i = 0; i < count_points(p); ++i) {
    const double x = p[3 * i], y = p[3 * i + 1];
    EXPECT_NEAR(x * x / 36 + y * y / 4, 1.0, 1e-12);
  }
}

// A string keeps its own points; with a span a long segment gets m - 1 points on it.
TEST_F(CheckPoints, StringSegmentsSplitBySpan) {
  const double pts[9] = {0, 0, 0, 10, 0, 0, 10, 2, 0};
  gco::string* str = create_string({{300, 3, pts}, {304, 0, nullptr}});
  ASSERT_NE(str, nullptr);
  double s = 0.0, a = 0.0;
  copts_tolerances(&s, &a);
  std::vector<double> p;
  ASSERT_EQ(sample_curve_check_points(str, GCO_STRING, 0.01, a, s, &p), 0);
  EXPECT_EQ(p, std::vector<double>(pts, pts + 9));

  setenv("QVL_COPTS_SPAN_TOL", "3", 1);
  copts_tolerances(&s, &a);
  ASSERT_EQ(s, 3.0);
  ASSERT_EQ(sample_curve_check_points(str, GCO_STRING, 0.01, a, s, &p), 0);
  // m = ceil(10 / 3) = 4: three inner points, listed from near the segment's end back.
  const std::vector<double> want = {0, 0, 0, 7.5, 0, 0, 5, 0, 0, 2.5, 0, 0, 10, 0, 0, 10, 2, 0};
  ASSERT_EQ(p.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(p[k], want[k], 1e-12);
  free_string(&str);
}

// Parabolas and hyperbolas: each point satisfies the conic's equation; with a span
// tolerance the refinement leaves no neighbours farther apart than about the span.
TEST_F(CheckPoints, ParabolaAndHyperbolaPointsOnTheirCurves) {
  gco::conic par;
  par.type = 'p';
  par.hmajor = 4.0;  // x = y^2 / 4
  par.start_angle = -3.0;
  par.end_angle = 5.0;
  gco::conic hyp;
  hyp.type = 'h';
  hyp.hmajor = 2.0;
  hyp.hminor = 1.5;
  hyp.start_angle = -0.9;
  hyp.end_angle = 1.1;
  for (double span : {1e6, 0.5}) {
    for (const gco::conic* k : {&par, &hyp}) {
      std::vector<double> p;
      ASSERT_EQ(conic_check_points(k, 0.01, 0.5236, span, &p), 0);
      ASSERT_GE(count_points(p), 3);
      for (int i = 0; i < count_points(p); ++i) {
        const double x = p[3 * i], y = p[3 * i + 1];
        if (k->type == 'p') {
          EXPECT_NEAR(x * 4.0, y * y, 1e-9 * (1 + y * y));
        } else {
          EXPECT_NEAR(x * x / 4.0 - y * y / 2.25, 1.0, 1e-9 * (1 + x * x));
        }
        if (i > 0 && span < 1.0) {
          EXPECT_LT(dist(&p[3 * i], &p[3 * i - 3]), 1.2 * span);
        }
      }
      // The ends stay the conic's ends.
      std::vector<double> ends(6);
      const double u[2] = {0.0, 1.0};
      ASSERT_EQ(eval_conic_points(k, 2, u, 1, ends.data()), 0);
      EXPECT_LT(dist(&p[0], &ends[0]), 1e-9);
      EXPECT_LT(dist(&p[p.size() - 3], &ends[3]), 1e-9);
    }
  }
}

// A quarter circle as a rational pcurve: every check point at its radius, the ends kept,
// and a span tolerance refines the points until neighbours lie about that close.
TEST_F(CheckPoints, PcurvePointsOnTheCurveAndRefinedBySpan) {
  const double w = std::sqrt(0.5);
  const double cp[12] = {5, 0, 0, 1, 5, 5, 0, w, 0, 5, 0, 1};
  const double knots[4] = {0, 0, 1, 1};
  const double origin[3] = {0, 0, 0};
  const double ext[2] = {0, 1};
  gco::pcurve* pc = create_pcurve(702, 2, 3, cp, knots, origin, 0, ext, 0, 1, 0, 0, 1);
  ASSERT_NE(pc, nullptr);
  for (double span : {1e6, 0.2}) {
    std::vector<double> p;
    ASSERT_EQ(sample_curve_check_points(pc, GCO_PCURVE, 0.01, 0.5236, span, &p), 0);
    ASSERT_GE(count_points(p), 3);
    for (int i = 0; i < count_points(p); ++i) {
      EXPECT_NEAR(std::hypot(p[3 * i], p[3 * i + 1]), 5.0, 1e-9);
      if (i > 0) {
        // Neighbours are within the chord rule's reach: the sag of their chord is small.
        const double c = dist(&p[3 * i], &p[3 * i - 3]);
        EXPECT_LT(5.0 - std::sqrt(25.0 - c * c / 4), 0.01 + 1e-9);
        if (span < 1.0) {
          EXPECT_LT(c, 1.2 * span);
        }
      }
    }
    EXPECT_NEAR(p[0], 5.0, 1e-12);
    EXPECT_NEAR(p[p.size() - 2], 5.0, 1e-12);
    if (span < 1.0) {
      EXPECT_GE(count_points(p), (int)(5 * std::acos(-1.0) / 2 / span));
    }
  }
  // A coarse chord with a tight angle: the tangents of neighbours turn by about the angle.
  std::vector<double> p;
  ASSERT_EQ(pcurve_check_points(pc, 1.0, 0.1, 1e6, &p), 0);
  ASSERT_GE(count_points(p), 16);
  for (int i = 1; i < count_points(p); ++i) {
    const double turn = std::fabs(std::atan2(p[3 * i + 1], p[3 * i]) -
                                  std::atan2(p[3 * i - 2], p[3 * i - 3]));
    EXPECT_LT(turn, 0.12) << i;
    EXPECT_NEAR(std::hypot(p[3 * i], p[3 * i + 1]), 5.0, 1e-9);
  }
  EXPECT_EQ(brep_options.surface_facet_tol, 0.01) << "the sampler restores the tolerance";
  free_pcurve(&pc);
}

TEST_F(CheckPoints, CurvesOfOtherTypesGiveNoPoints) {
  std::vector<double> p = {1, 2, 3};
  gco::conic k;
  k.type = 'x';
  EXPECT_EQ(sample_curve_check_points(&k, GCO_CONIC, 0.01, 0.5, 1e6, &p), -1);
  EXPECT_TRUE(p.empty());
  EXPECT_EQ(sample_curve_check_points(&k, GCO_COMP_CRV, 0.01, 0.5, 1e6, &p), -1);
  k.type = 'a';
  k.hmajor = 0.0;
  EXPECT_EQ(sample_curve_check_points(&k, GCO_CONIC, 0.01, 0.5, 1e6, &p), -1) << "no radius";
}

// The block passes: a standalone circle gets its COPS_POINT attributes; a cube's edge gets
// points between its vertices while its curve keeps its range; an edge on a composite curve
// gets none and -1.
TEST_F(CheckPoints, AttributesOnCurvesAndEdges) {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  const double centre[3] = {0, 0, 0};
  const int circle = facefix::add_entity(b, GCO_CONIC, 'n',
                                         create_conic(200, centre, 10.0, 0.0, 6.283185307179586,
                                                      kIdentity));
  ASSERT_EQ(add_curve_check_points_by_id(b, circle), 0);
  std::vector<double> p = cops_points(b, circle);
  ASSERT_EQ(count_points(p), 72);
  for (int i = 0; i < 72; ++i) EXPECT_NEAR(std::hypot(p[3 * i], p[3 * i + 1]), 10.0, 1e-9);

  solidfix::solid_fixture cube = solidfix::add_cube(b, 2.0);
  ASSERT_GE(cube.solid, 0);
  int edge = -1;
  for (int i = 0; i < b->count && edge < 0; ++i)
    if (b->slots[i].header && b->slots[i].header->type == GCO_EDGE) edge = i;
  ASSERT_GE(edge, 0);
  setenv("QVL_COPTS_SPAN_TOL", "0.5", 1);
  ASSERT_EQ(add_edge_check_points(b, edge), 0);
  const auto* e = static_cast<const gco::edge*>(b->slots[edge].record);
  const double* v0 = static_cast<const gco::vertex*>(b->slots[e->vertid[0]].record)->org;
  const double* v1 = static_cast<const gco::vertex*>(b->slots[e->vertid[1]].record)->org;
  p = cops_points(b, edge);
  ASSERT_EQ(count_points(p), 5) << "a 2-unit edge at span 0.5: ends and three inner points";
  for (int i = 0; i < count_points(p); ++i)
    EXPECT_NEAR(dist(&p[3 * i], v0) + dist(&p[3 * i], v1), 2.0, 1e-9) << i;
  EXPECT_EQ(b->slots[e->curvid].attrs, nullptr) << "the points go on the edge, not its curve";

  const int comp = facefix::add_entity(b, GCO_COMP_CRV, 'g', nullptr);
  auto* ce = create_edge(0);
  ce->curvid = comp;
  ce->vertid[0] = e->vertid[0];
  ce->vertid[1] = e->vertid[1];
  const int bad = facefix::add_entity(b, GCO_EDGE, 'g', ce);
  EXPECT_EQ(add_edge_check_points(b, bad), -1);
  EXPECT_EQ(b->slots[bad].attrs, nullptr);
  EXPECT_EQ(add_edge_check_points(b, b->count + 5), -1) << "an id outside the block";
  EXPECT_EQ(add_curve_check_points_by_id(b, -3), -1);
}

// The FACET_POINT attributes of an entity, five doubles each.
std::vector<double> facet_points(gco_block* b, int id) {
  std::vector<double> out;
  const attributes* a = b->slots[id].attrs;
  if (!a) return out;
  for (int i = 0; i < a->count; ++i) {
    const attribute& at = a->items[i];
    EXPECT_EQ(at.code, 241103);
    EXPECT_STREQ(at.name, "FACET_POINT");
    EXPECT_EQ(at.flag, 'k');
    EXPECT_EQ(at.kind, 'd');
    EXPECT_EQ(at.count, 5);
    for (int k = 0; k < 5 && k < at.count; ++k) out.push_back(at.values[k].d);
  }
  return out;
}

// The GCO layer's curve pass reaches the check points through the installed services:
// standalone curves and edges get their COPS_POINT attributes, subordinate curves none.
TEST_F(CheckPoints, CurvePassThroughTheInstalledServices) {
  install_layer_services();
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  const double centre[3] = {0, 0, 5};
  const int circle = facefix::add_entity(b, GCO_CONIC, 'n',
                                         create_conic(200, centre, 10.0, 0.0, 6.283185307179586,
                                                      kIdentity));
  solidfix::solid_fixture cube = solidfix::add_cube(b, 1.0);
  ASSERT_GE(cube.solid, 0);
  EXPECT_EQ(add_curve_check_points(b), 0);
  EXPECT_EQ(count_points(cops_points(b, circle)), 72);
  int edges = 0;
  for (int i = 0; i < b->count; ++i) {
    const gco_slot& s = b->slots[i];
    if (!s.header) continue;
    if (s.header->type == GCO_EDGE) {
      const std::vector<double> p = cops_points(b, i);
      EXPECT_EQ(count_points(p), 2) << "a cube edge: its two ends";
      ++edges;
    } else if (s.header->type == GCO_STRING) {
      EXPECT_EQ(s.attrs, nullptr) << "edge curves are subordinate";
    }
  }
  EXPECT_EQ(edges, 12);
}

// Which facet points become check points: all, every (n / c)-th under a limit, 1000 when
// there are more than 32760, none under a limit of 0.
TEST_F(CheckPoints, FacetPointSelection) {
  struct Case {
    int npts;
    const char* var;  // limit variable, or null
    const char* limit;
    int count, stride;
  };
  for (Case c : {Case{50000, nullptr, nullptr, 1000, 50}, Case{25, "QVL_MAX_COPTS", "10", 10, 2},
                 Case{25, "QVL_MAX_FACET", "30", 25, 1}, Case{25, nullptr, nullptr, 25, 1},
                 Case{25, "QVL_MAX_COPTS", "0", 0, 1}}) {
    unsetenv("QVL_MAX_COPTS");
    unsetenv("QVL_MAX_FACET");
    if (c.var) setenv(c.var, c.limit, 1);
    face_facet_data d;
    init_facet_data(&d);
    ASSERT_EQ(grow_face_facet_data(&d, c.npts, 0), 0);
    d.npts = c.npts;
    for (int i = 0; i < c.npts; ++i) {
      d.points[3 * i] = i;
      d.points[3 * i + 1] = -i;
      d.points[3 * i + 2] = 0.5 * i;
      d.uv[2 * i] = 0.25 * i;
      d.uv[2 * i + 1] = 1.0 + i;
    }
    facefix::fixture_block fb;
    const int face = facefix::add_entity(&fb.b, GCO_FACE, 'g', nullptr);
    ASSERT_EQ(select_facet_points(&fb.b, face, &d), 0);
    const std::vector<double> got = facet_points(&fb.b, face);
    ASSERT_EQ((int)got.size(), 5 * c.count) << c.npts << " " << (c.limit ? c.limit : "-");
    for (int k = 0; k < c.count; ++k) {
      const double i = (double)k * c.stride;
      const std::vector<double> want = {i, -i, 0.5 * i, 0.25 * i, 1.0 + i};
      EXPECT_EQ(std::vector<double>(got.begin() + 5 * k, got.begin() + 5 * k + 5), want) << k;
    }
    free_facet_data(&d);
  }
}


// Face check points of the bored block, its hole an analytic cylinder, a surface of
// revolution or a psurface: every FACET_POINT evaluates onto itself on its face's own
// surface at its (u, v) (the facetting works on a trimmed or converted copy) and lies inside
// the face (in the block, outside the hole).
TEST_F(CheckPoints, FacetPointsOnTheirSurfaceInsideTheirFace) {
  using solidfix::surface_form;
  for (surface_form form : {surface_form::analytic, surface_form::srevolution,
                            surface_form::psurface}) {
  SCOPED_TRACE((int)form);
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  solidfix::solid_fixture s = solidfix::add_bored_block(b, form);
  ASSERT_GE(s.solid, 0);
  const double tol = 0.05;
  brep_options.surface_facet_tol = tol;
  for (int face : s.faces) {
    SCOPED_TRACE(face);
    ASSERT_EQ(add_face_facet_points(b, face), 0);
    const std::vector<double> p = facet_points(b, face);
    ASSERT_GE(p.size(), 5u * 4);
    const int surf = static_cast<const gco::face*>(b->slots[face].record)->surfid;
    for (size_t k = 0; k < p.size(); k += 5) {
      double q[3];
      ASSERT_EQ(eval_surface_points(b, surf, 1, &p[k + 3], q), 0);
      EXPECT_LT(dist(q, &p[k]), 1e-6) << k / 5;
      EXPECT_GE(p[k], -1e-9);
      EXPECT_LE(p[k], 4 + 1e-9);
      EXPECT_GE(p[k + 1], -1e-9);
      EXPECT_LE(p[k + 1], 4 + 1e-9);
      EXPECT_GE(p[k + 2], -1e-9);
      EXPECT_LE(p[k + 2], 2 + 1e-9);
      EXPECT_GE(std::hypot(p[k] - 2, p[k + 1] - 2), 1 - tol) << "outside the hole";
    }
  }
  }
}

// A standalone surface gets the points of a sheet over its whole box; the block gains no
// slots.
TEST_F(CheckPoints, SurfacePointsThroughASheet) {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  facefix::fixture f = facefix::add_srevolution(b);
  ASSERT_FALSE(f.faces.empty());
  const int surf = static_cast<const gco::face*>(b->slots[f.faces[0]].record)->surfid;
  b->slots[surf].header->subordinate = 'n';
  const int count = b->count;
  ASSERT_EQ(add_surface_facet_points(b, surf), 0);
  EXPECT_EQ(b->count, count);
  const std::vector<double> p = facet_points(b, surf);
  ASSERT_GE(p.size(), 5u * 4);
  for (size_t k = 0; k < p.size(); k += 5) {
    double q[3];
    ASSERT_EQ(eval_surface_points(b, surf, 1, &p[k + 3], q), 0);
    EXPECT_LT(dist(q, &p[k]), 1e-6) << k / 5;
  }
  EXPECT_EQ(add_surface_facet_points(b, b->count), -1);
}

// Through the installed services: the mprops pass stores a cube's MPROPS, the face and
// surface services their FACET_POINT attributes.
TEST_F(CheckPoints, MassPropertiesAndFacetPointsThroughTheInstalledServices) {
  install_layer_services();
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  solidfix::solid_fixture cube = solidfix::add_cube(b, 1.0);
  ASSERT_GE(cube.solid, 0);
  ASSERT_EQ(add_solid_mass_properties(b), 0);
  int index = -1;
  ASSERT_EQ(find_attr_by_code(b, cube.solid, 80001, &index), 0);
  const attribute& m = b->slots[cube.solid].attrs->items[index];
  ASSERT_EQ(m.count, 5);
  EXPECT_NEAR(m.values[0].d, 1.0, 1e-9);
  EXPECT_NEAR(m.values[1].d, 6.0, 1e-9);
  for (int k = 2; k < 5; ++k) EXPECT_NEAR(m.values[k].d, 0.5, 1e-9);

  EXPECT_EQ(make_face_check_points(b, cube.faces[0]), 0);
  EXPECT_FALSE(facet_points(b, cube.faces[0]).empty());
  EXPECT_EQ(make_face_check_points(b, b->count + 1), -1) << "ids are checked";
}

}  // namespace
