// Edge tolerance improvement: exact plane sections of cylinders (an ellipse at 45 degrees,
// a circle square to the axis) checked by sampling, a cone cut parallel to its axis falling
// back to the general refit, the choice of edges by their check values, and failures that
// leave the edge's curve alone.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brep/check/check_values.h"
#include "brep/check/edge_refit.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_range.h"
#include "support/face_fixtures.h"
#include "support/tol_fixtures.h"

namespace {

class EdgeRefit : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
};

int curve_type(gco_block* b, int id) { return b->slots[id].header->type; }

// Points of the curve at n parameters across its range.
std::vector<double> sample(gco_block* b, int curve, int n) {
  double t0 = 0, t1 = 0;
  EXPECT_EQ(get_curve_extents(b, curve, &t0, &t1), 0);
  std::vector<double> t(n), p(3 * n);
  for (int i = 0; i < n; ++i) t[i] = t0 + (t1 - t0) * i / (n - 1);
  EXPECT_EQ(eval_gco_curve(b, curve, n, t.data(), 0, p.data()), 0);
  return p;
}

double plane_distance(gco_block* b, int plane, const double* p) {
  auto* pl = static_cast<gco::plane*>(b->slots[plane].record);
  const double n = std::sqrt(pl->a * pl->a + pl->b * pl->b + pl->c * pl->c);
  return std::fabs(pl->a * p[0] + pl->b * p[1] + pl->c * p[2] + pl->d) / n;
}

TEST_F(EdgeRefit, PlaneSectionsOfCylinders) {
  const double R = 2.0;
  struct section_case {
    const char* what;
    bool tcyl;
    tolfix::section kind;
    char conic_kind;
    double hmajor, hminor;
    double centre_z;
  };
  const section_case cases[] = {
      {"45 degrees", false, tolfix::section::cylinder_45, 'e', R * std::sqrt(2.0), R, 0.0},
      {"square", false, tolfix::section::cylinder_square, 'a', R, 0.0, 0.5},
      {"45 degrees, tabulated", true, tolfix::section::cylinder_45, 'e', R * std::sqrt(2.0), R,
       0.0},
  };
  for (const section_case& c : cases) {
    SCOPED_TRACE(c.what);
    facefix::fixture_block fb;
    const tolfix::made fx = c.tcyl ? tolfix::add_tcyl_section_45(&fb.b, R)
                                   : tolfix::add_srev_section(&fb.b, c.kind, R);
    const double tol = 1e-6;
    ASSERT_EQ(improve_edge_tolerance(&fb.b, fx.edges[0], tol), 0);
    const int curve = fx.curves[0];
    ASSERT_EQ(curve_type(&fb.b, curve), GCO_CONIC);
    auto* cn = static_cast<gco::conic*>(fb.b.slots[curve].record);
    EXPECT_EQ(cn->type, c.conic_kind);
    EXPECT_NEAR(cn->hmajor, c.hmajor, 1e-9);
    EXPECT_NEAR(cn->hminor, c.hminor, 1e-9);
    EXPECT_NEAR(cn->end_angle - cn->start_angle, 2 * M_PI, 1e-6);
    const std::vector<double> p = sample(&fb.b, curve, 40);
    double zsum = 0;
    for (size_t i = 0; i < p.size(); i += 3) {
      EXPECT_NEAR(std::hypot(p[i], p[i + 1]), R, 1e-9);
      EXPECT_NEAR(plane_distance(&fb.b, fx.surfaces[1], &p[i]), 0.0, 1e-9);
      if (i + 3 < p.size()) zsum += p[i + 2];  // the last point closes the turn
    }
    EXPECT_NEAR(zsum / (p.size() / 3 - 1), c.centre_z, 1e-9);  // centred on the axis
    // The closed edge's vertex now lies on both surfaces and on the new conic.
    auto* v = static_cast<gco::vertex*>(fb.b.slots[fx.vertices[0]].record);
    EXPECT_NEAR(std::hypot(v->org[0], v->org[1]), R, 1e-5);
    EXPECT_NEAR(plane_distance(&fb.b, fx.surfaces[1], v->org), 0.0, 1e-5);
  }
}

// A pcurve edge that is a circle gives way to the exact section conic of a tabulated
// cylinder cut square to its axis.
TEST_F(EdgeRefit, CircularPcurveBecomesTheSectionCircle) {
  const double R = 1.5;
  facefix::fixture_block fb;
  const tolfix::made fx = tolfix::add_tcyl_square_pcurve(&fb.b, R);
  ASSERT_EQ(curve_type(&fb.b, fx.curves[0]), GCO_PCURVE);
  ASSERT_EQ(fit_plane_tcyl_edge(&fb.b, fx.edges[0], fx.surfaces[1], fx.surfaces[0], 1e-6), 0);
  ASSERT_EQ(curve_type(&fb.b, fx.curves[0]), GCO_CONIC);
  auto* cn = static_cast<gco::conic*>(fb.b.slots[fx.curves[0]].record);
  EXPECT_EQ(cn->type, 'a');
  EXPECT_NEAR(cn->hmajor, R, 1e-9);
  EXPECT_EQ(cn->hminor, 0.0);
  EXPECT_NEAR(cn->end_angle - cn->start_angle, 2 * M_PI, 1e-6);
  const std::vector<double> p = sample(&fb.b, fx.curves[0], 25);
  for (size_t i = 0; i < p.size(); i += 3) {
    EXPECT_NEAR(std::hypot(p[i], p[i + 1]), R, 1e-9);
    EXPECT_NEAR(p[i + 2], 0.5, 1e-9);
  }
  // A plane along the axis has no closed section: nothing changes.
  facefix::fixture_block fb2;
  const tolfix::made fx2 = tolfix::add_tcyl_square_pcurve(&fb2.b, R);
  auto* pl = static_cast<gco::plane*>(fb2.b.slots[fx2.surfaces[1]].record);
  const double along[3] = {0, 0, 1};
  for (int k = 0; k < 3; ++k) pl->vvec[k] = along[k];
  void* before = fb2.b.slots[fx2.curves[0]].record;
  EXPECT_EQ(fit_plane_tcyl_edge(&fb2.b, fx2.edges[0], fx2.surfaces[0], fx2.surfaces[1], 1e-6), 0);
  EXPECT_EQ(fb2.b.slots[fx2.curves[0]].record, before);
  EXPECT_EQ(curve_type(&fb2.b, fx2.curves[0]), GCO_PCURVE);
}

// A plane parallel to a cone's axis cuts a hyperbola: no exact section, the general refit.
TEST_F(EdgeRefit, HyperbolaFallsBackToRefit) {
  const double R = 1.0;
  facefix::fixture_block fb;
  const tolfix::made fx = tolfix::add_srev_section(&fb.b, tolfix::section::cone_parallel, R);
  const int curve = fx.curves[0];
  void* before = fb.b.slots[curve].record;
  const double hmajor = static_cast<gco::conic*>(before)->hmajor;
  EXPECT_EQ(fit_plane_cone_edge(&fb.b, fx.edges[0], fx.surfaces[0], fx.surfaces[1], 1e-4), -1);
  EXPECT_EQ(fb.b.slots[curve].record, before);
  EXPECT_EQ(static_cast<gco::conic*>(before)->hmajor, hmajor);

  const double tol = 1e-4;
  ASSERT_EQ(improve_edge_tolerance(&fb.b, fx.edges[0], tol), 0);
  ASSERT_EQ(curve_type(&fb.b, curve), GCO_PCURVE);
  const double ta = std::tan(M_PI / 6), ca = std::cos(M_PI / 6);
  const std::vector<double> p = sample(&fb.b, curve, 60);
  for (size_t i = 0; i < p.size(); i += 3) {
    // Distance from the cone r = z tan a (near the surface).
    const double r = std::hypot(p[i], p[i + 1]);
    EXPECT_LT(std::fabs(r - p[i + 2] * ta) * ca, 2 * tol);
    EXPECT_LT(plane_distance(&fb.b, fx.surfaces[1], &p[i]), 2 * tol);
  }
}

TEST_F(EdgeRefit, EdgesChosenByCheckValues) {
  struct pick_case {
    const char* what;
    double edge_tol;  // < 0: no attribute
    int type_form;
    bool changed;
  };
  const pick_case cases[] = {
      {"large gap, crossing surfaces", 0.05, 1, true},
      {"tangent edge", 0.05, 201, false},
      {"gap within tol", 1e-5, 1, false},
      {"no check values", -1.0, 1, false},
  };
  for (const pick_case& c : cases) {
    SCOPED_TRACE(c.what);
    facefix::fixture_block fb;
    const tolfix::made fx = tolfix::add_srev_section(&fb.b, tolfix::section::cylinder_45, 2.0);
    if (c.edge_tol >= 0) {
      ASSERT_EQ(attach_check_doubles(&fb.b, fx.edges[0], CHECK_EDGE_TOL, 1, &c.edge_tol), 0);
      ASSERT_EQ(add_int_attribute_u(&fb.b, fx.edges[0], CHECK_EDGE_TYPE_AND_FORM,
                                    "EDGE_TYPE_AND_FORM", c.type_form),
                0);
    }
    const double hminor = static_cast<gco::conic*>(fb.b.slots[fx.curves[0]].record)->hminor;
    ASSERT_EQ(improve_edge_tolerances(&fb.b, fx.solid, 1e-4), 0);
    const double now = static_cast<gco::conic*>(fb.b.slots[fx.curves[0]].record)->hminor;
    EXPECT_EQ(std::fabs(now - 2.0) < 1e-9, c.changed) << now;
    EXPECT_EQ(std::fabs(now - hminor) < 1e-12, !c.changed);
  }
  facefix::fixture_block fb;
  const tolfix::made fx = tolfix::add_srev_section(&fb.b, tolfix::section::cylinder_45, 2.0);
  EXPECT_EQ(improve_edge_tolerances(&fb.b, fx.edges[0], 1e-4), -1);  // not a solid
  auto* e = static_cast<gco::edge*>(fb.b.slots[fx.edges[0]].record);
  e->nface = 1;
  e->faceid[1] = -1;
  EXPECT_EQ(improve_edge_tolerance(&fb.b, fx.edges[0], 1e-4), -1);
}

// Surfaces that never meet near the edge: the refit and the vertex move fail and leave
// curve and vertex as they were.
TEST_F(EdgeRefit, FailedRefitLeavesEdgeAlone) {
  facefix::fixture_block fb;
  const tolfix::made fx = tolfix::add_srev_section(&fb.b, tolfix::section::cylinder_45, 2.0);
  const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  const double org2[3] = {0, 0, 5};
  const int p1 = facefix::add_entity(&fb.b, GCO_PLANE, 'g',
                                     create_plane(2500, 0, 0, 1, 0, org, u, v));
  const int p2 = facefix::add_entity(&fb.b, GCO_PLANE, 'g',
                                     create_plane(2500, 0, 0, 1, -5, org2, u, v));
  void* before = fb.b.slots[fx.curves[0]].record;
  EXPECT_EQ(refit_edge_to_surfaces(&fb.b, fx.edges[0], p1, p2, 1e-4), -1);
  EXPECT_EQ(fb.b.slots[fx.curves[0]].record, before);
  EXPECT_EQ(curve_type(&fb.b, fx.curves[0]), GCO_CONIC);
  auto* vx = static_cast<gco::vertex*>(fb.b.slots[fx.vertices[0]].record);
  const double keep[3] = {vx->org[0], vx->org[1], vx->org[2]};
  EXPECT_EQ(move_vertex_to_surfaces(&fb.b, fx.vertices[0], p1, p2, 1e-4), -1);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(vx->org[k], keep[k]);
}

}  // namespace
