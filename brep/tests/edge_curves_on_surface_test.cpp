// Edge curves rebuilt on face surfaces: fitted cubics on a cylinder and across the C0 line of
// a NURBS patch lying within the tolerance of the surface image of the uv curve, an iso line
// giving the exact iso curve, a uv curve that maps to one point giving 1 and no curve; whole
// faces (a box side on its plane, a NURBS triangle with fitted, iso and string edges) with
// every edge curve on the surface image of its use; the cubic through points and tangents;
// and the end rows of a net that coincide with their neighbours dropped.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/prep/edge_curves_on_surface.h"
#include "brep/prep/face_c0_split.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/records/vertex.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/surfaces/psurface_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/uv_lines.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"
#include "support/split_fixtures.h"
#include "support/log_capture.h"

namespace {

double distance(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// Largest distance of S(uv(t)) (101 samples over the uv curve's range) from the curve.
double off_surface_image(gco_block* b, int surface, gco::pcurve* uv, gco::pcurve* curve) {
  double a, e, worst = 0.0;
  get_pcurve_extents(uv, &a, &e);
  for (int i = 0; i <= 100; ++i) {
    const double t = a + (e - a) * i / 100;
    double q[3], p[3], foot[3], param, d;
    if (eval_pcurve_points(uv, 1, &t, 0, q) != 0) return 1e9;
    if (eval_surface_points(b, surface, 1, q, p) != 0) return 1e9;
    if (project_point_to_pcurve(curve, p, foot, &param, &d) != 0) return 1e9;
    worst = std::max(worst, d);
  }
  return worst;
}

// A kind 'n' uv pcurve of degree p through the (u, v) points, stored knots given.
gco::pcurve* uv_curve(int p, const std::vector<double>& uv, const std::vector<double>& knots) {
  std::vector<double> pts;
  for (size_t i = 0; i < uv.size(); i += 2) pts.insert(pts.end(), {uv[i], uv[i + 1], 0.0, 1.0});
  const double o[3] = {0, 0, 0}, ext[2] = {knots.front(), knots.back()};
  return create_pcurve(702, p, static_cast<int>(uv.size() / 2), pts.data(), knots.data(), o, 0, ext,
                       0, 0, 0, 0, 0);
}

class EdgeCurvesOnSurface : public ::testing::Test {
 protected:
  void SetUp() override { freshrun::reset_run(); }
  void TearDown() override { freshrun::reset_run(); }
};

// make_curve_on_surface by case: the result, and for a curve how close it lies to the
// surface image of the uv curve (exact for an iso line), its ends on the image's ends.
TEST_F(EdgeCurvesOnSurface, CurvesOnSurfaces) {
  struct curve_case {
    const char* name;
    bool cylinder;
    gco::pcurve* uv;
    double tol;
    int result;
    double within;
  };
  const std::vector<curve_case> cases = {
      {"cylinder: a slanted line", true, uv_curve(1, {0.0, 0.2, 1.0, 2.5}, {0, 1}), 1e-4, 0, 1e-4},
      {"cylinder: a cubic", true, uv_curve(3, {0, 0, 0.5, 1, 0.2, 2, 1, 3}, {0, 0, 0, 1, 1, 1}), 1e-4, 0,
       1e-4},
      {"NURBS: a slanted line on one side of the C0 line", false,
       uv_curve(1, {0.55, 0.1, 0.95, 0.8}, {0, 1}), 1e-5, 0, 1e-5},
      {"NURBS: an iso line is exact", false, uv_curve(1, {0.3, 0.0, 0.3, 1.0}, {0, 1}), 1e-5, 0, 1e-9},
      {"NURBS: a uv curve mapping to one point", false,
       uv_curve(1, {0.5, 0.5, 0.5 + 1e-8, 0.5 + 1e-8}, {0, 1}), 1e-4, 1, 0},
  };
  for (const curve_case& c : cases) {
    SCOPED_TRACE(c.name);
    facefix::fixture_block fb;
    int surface;
    if (c.cylinder) {
      surface = facefix::add_closed_surface(&fb.b, facefix::closed_kind::cylinder);
    } else {
      const facefix::fixture fx = facefix::add_nurbs_c0(&fb.b);
      surface = static_cast<gco::face*>(fb.b.slots[fx.faces[0]].record)->surfid;
    }
    gco::pcurve* out = nullptr;
    gco::pcurve* uv = c.uv;
    EXPECT_EQ(make_curve_on_surface(uv, &fb.b, surface, c.tol, &out), c.result);
    if (c.result == 0) {
      ASSERT_NE(out, nullptr);
      EXPECT_LE(off_surface_image(&fb.b, surface, uv, out), c.within);
      double a, e, q[6], ends[6], img[6];
      get_pcurve_extents(uv, &a, &e);
      const double t[2] = {a, e};
      ASSERT_EQ(eval_pcurve_points(uv, 2, t, 0, q), 0);
      const double uvs[4] = {q[0], q[1], q[3], q[4]};
      ASSERT_EQ(eval_surface_points(&fb.b, surface, 2, uvs, img), 0);
      ASSERT_EQ(get_pcurve_end_points(out, ends), 0);
      EXPECT_LT(distance(ends, img), 1e-9);
      EXPECT_LT(distance(ends + 3, img + 3), 1e-9);
      free_pcurve(&out);
    } else {
      EXPECT_EQ(out, nullptr);
    }
    free_pcurve(&uv);
  }
}

// The cubic through points and tangents of a circle of radius 2 (7 points over a half turn):
// it passes through every point, and lies on the circle to the accuracy such a fit has.
TEST_F(EdgeCurvesOnSurface, CubicThroughPointsAndTangents) {
  const int n = 7;
  std::vector<double> Q, T, t;
  for (int i = 0; i < n; ++i) {
    const double a = 3.14159265358979323846 * i / (n - 1);
    Q.insert(Q.end(), {2 * std::cos(a), 2 * std::sin(a), 1.0});
    T.insert(T.end(), {-2 * std::sin(a), 2 * std::cos(a), 0.0});
    t.push_back(1.0 + a);
  }
  gco::pcurve* fit = nullptr;
  ASSERT_EQ(fit_cubic_through_points(Q.data(), T.data(), t.data(), n, &fit), 0);
  EXPECT_EQ(fit->degree, 3);
  EXPECT_EQ(fit->npoints, n + 2);
  double a, e;
  get_pcurve_extents(fit, &a, &e);
  EXPECT_NEAR(a, 0.0, 1e-15);
  EXPECT_NEAR(e, t.back() - t.front(), 1e-15);
  for (int i = 0; i <= 60; ++i) {
    const double s = a + (e - a) * i / 60;
    double p[3];
    ASSERT_EQ(eval_pcurve_points(fit, 1, &s, 0, p), 0);
    EXPECT_NEAR(std::hypot(p[0], p[1]), 2.0, 0.02) << s;
    EXPECT_NEAR(p[2], 1.0, 1e-12);
  }
  for (int i : {0, n - 1}) {
    const double s = t[i] - t[0];
    double p[3];
    ASSERT_EQ(eval_pcurve_points(fit, 1, &s, 0, p), 0);
    EXPECT_LT(distance(p, &Q[3 * i]), 1e-12) << i;
  }
  free_pcurve(&fit);
  EXPECT_EQ(fit_cubic_through_points(Q.data(), T.data(), t.data(), 1, &fit), -1);
}

// Whole faces: every edge curve of the face rebuilt on the surface image of its use's uv
// curve (a box side's on its plane; on each piece of a NURBS triangle cut at its C0 line, the
// diagonal's half fitted, the boundary row's an iso curve), ending at the edge's vertices.
TEST_F(EdgeCurvesOnSurface, FacesRebuilt) {
  struct face_case {
    const char* name;
    facefix::fixture (*build)(gco_block*);
    double tol;
    bool cut;
  };
  for (const face_case& c : {face_case{"box side", facefix::add_box, 1e-3, false},
                             face_case{"NURBS triangle", facefix::add_nurbs_c0_diagonal, 1e-4, true}}) {
    SCOPED_TRACE(c.name);
    facefix::fixture_block fb;
    const facefix::fixture fx = c.build(&fb.b);
    std::vector<int> faces = {fx.faces[0]};
    if (c.cut) {
      int changed = 0, n = 0;
      std::vector<int> ids;
      ASSERT_EQ(split_psurface_face_at_c0(&fb.b, fx.faces[0], &changed, &n, &ids), 0);
      ASSERT_EQ(n, 1);
      faces.push_back(ids[0]);
    }
    for (const int face : faces) {
      testlog::captured_log log;
      ASSERT_EQ(make_edge_curves_on_surface(&fb.b, face, c.tol), 0);
      EXPECT_EQ(log.text().find("Error"), std::string::npos) << log.text();
      const auto* f = static_cast<gco::face*>(fb.b.slots[face].record);
      for (int i = 0; i < face_edge_use_count(f); ++i) {
        const auto* e = static_cast<gco::edge*>(fb.b.slots[f->edgeptr[i]].record);
        gco_slot& cs = fb.b.slots[e->curvid];
        ASSERT_EQ(cs.header->type, GCO_PCURVE) << i;
        auto* pc = static_cast<gco::pcurve*>(cs.record);
        EXPECT_LE(off_surface_image(&fb.b, f->surfid, f->edgecurve[i], pc), c.tol) << i;
        double ends[6];
        ASSERT_EQ(get_pcurve_end_points(pc, ends), 0);
        for (int k = 0; k < 2; ++k) {
          const auto* v = static_cast<gco::vertex*>(fb.b.slots[e->vertid[k]].record);
          EXPECT_LT(distance(ends + 3 * k, v->org), c.tol) << i << " " << k;
        }
      }
    }
  }
}

// A net whose first two rows coincide loses its second row and the V knot at index degree v;
// one whose last two columns coincide loses the second-to-last column and its U knot; the
// corners stay where they were.
TEST_F(EdgeCurvesOnSurface, CoincidentEndRowsDropped) {
  std::vector<double> net;
  const int nc = 4, nr = 4;
  for (int r = 0; r < nr; ++r)
    for (int c = 0; c < nc; ++c) {
      const int rr = r == 1 ? 0 : r, cc = c == 2 ? 3 : c;
      net.insert(net.end(), {1.0 * cc, 1.0 * rr, 0.1 * cc * rr, 1.0});
    }
  const std::vector<double> uk = {0, 0, 1, 2, 2}, vk = {0, 0, 1, 2, 2};
  const double o[3] = {0, 0, 0};
  gco::psurface* s = create_psurface(802, 2, 2, nc, nr, net.data(), 0.0, uk.data(), vk.data(), o, 0,
                                     0, 0, 0, 0, 0, 0);
  gco::psurface* before = copy_psurface(&s);
  remove_coincident_end_rows(s, 1e-3);
  EXPECT_EQ(s->nrows, 3);
  EXPECT_EQ(s->ncols, 3);
  EXPECT_EQ(std::vector<double>(s->vknots, s->vknots + 4), std::vector<double>({0, 0, 2, 2}));
  EXPECT_EQ(std::vector<double>(s->uknots, s->uknots + 4), std::vector<double>({0, 0, 2, 2}));
  for (const double u : {0.0, 2.0})
    for (const double v : {0.0, 2.0}) {
      const double uv[2] = {u, v};
      double p[3], q[3];
      ASSERT_EQ(eval_psurface_points(s, 1, uv, p), 0);
      ASSERT_EQ(eval_psurface_points(before, 1, uv, q), 0);
      EXPECT_LT(distance(p, q), 1e-12) << u << " " << v;
    }
  free_psurface(&s);
  free_psurface(&before);
}

}  // namespace

namespace {

// A triangle patch S(u, v) = v ((1 - u) P + u Q) collapsed to the apex along v = 0, with an
// edge along the collapsed side whose curve is the apex point: its uv curve runs along the
// pole line and maps to one point, so the edge keeps its curve and the message says so.
TEST_F(EdgeCurvesOnSurface, CollapsedEdgeKeepsItsCurve) {
  splitfix::fixture_block fb;
  splitfix::topo_builder t(&fb.b);
  const double apex[3] = {0, 0, 0}, P[3] = {2, 0, 0}, Q[3] = {0, 2, 0.5};
  std::vector<double> net = {0, 0, 0, 1, 0, 0, 0, 1, P[0], P[1], P[2], 1, Q[0], Q[1], Q[2], 1};
  const double o[3] = {0, 0, 0};
  const std::vector<double> k = {0, 1};
  const int s = t.add(GCO_PSURFACE, create_psurface(802, 1, 1, 2, 2, net.data(), 0.0, k.data(),
                                                    k.data(), o, 0, 0, 0, 0, 0, 0, 0));
  const int va = t.vertex(apex), vp = t.vertex(P), vq = t.vertex(Q);
  gco::pcurve* point = nullptr;
  create_line_pcurve(0, 0, 0, 0, 0, 0, &point);
  gco::pcurve *pq = nullptr, *qa = nullptr, *ap = nullptr;
  create_line_pcurve(P[0], P[1], P[2], Q[0], Q[1], Q[2], &pq);
  create_line_pcurve(Q[0], Q[1], Q[2], 0, 0, 0, &qa);
  create_line_pcurve(0, 0, 0, P[0], P[1], P[2], &ap);
  const int e0 = t.edge(GCO_PCURVE, point, va, va);
  const int e1 = t.edge(GCO_PCURVE, ap, va, vp);
  const int e2 = t.edge(GCO_PCURVE, pq, vp, vq);
  const int e3 = t.edge(GCO_PCURVE, qa, vq, va);
  const int face = t.face(s, {{{e0, 1}, {e1, 1}, {e2, 1}, {e3, 1}}});
  t.build(GCO_OSOLID);
  const int curve = static_cast<gco::edge*>(fb.b.slots[e0].record)->curvid;
  testlog::captured_log log;
  ASSERT_EQ(make_edge_curves_on_surface(&fb.b, face, 1e-4), 0) << log.text();
  EXPECT_NE(log.text().find("Error in creation of curve on surface\n"), std::string::npos) << log.text();
  // Still the line of no length at the apex (the vertex re-fit may have put a copy in its
  // slot).
  ASSERT_EQ(fb.b.slots[curve].header->type, GCO_PCURVE);
  const auto* kept = static_cast<gco::pcurve*>(fb.b.slots[curve].record);
  EXPECT_EQ(kept->degree, 1);
  ASSERT_EQ(kept->npoints, 2);
  for (int i = 0; i < 2; ++i)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(kept->points[4 * i + c] + kept->origin[c], apex[c], 1e-9);
  const auto* f = static_cast<gco::face*>(fb.b.slots[face].record);
  gco::pcurve* out = nullptr;
  for (int i = 0; i < face_edge_use_count(f); ++i)
    if (f->edgeptr[i] == e0) {
      EXPECT_EQ(make_curve_on_surface(f->edgecurve[i], &fb.b, s, 1e-4, &out), 1);
    }
  EXPECT_EQ(out, nullptr);
}

}  // namespace
