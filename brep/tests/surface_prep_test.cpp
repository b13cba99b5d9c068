// Surface preparation of the solid fixer: a solid without faces; a cylinder solid whose
// cylinder becomes an srevolution with its uv curves rebuilt (edges sampled on both faces,
// volume kept per Open CASCADE); a plane face far from its plane's origin; srevolution
// string generators made planar and put on their axis (the result does not depend on the
// axis string's length; two points near the axis both land on it); tcylinder conics squared
// to their sweep; a ruled surface of degrees 2 and 3 as a cubic psurface; ruled surfaces of
// lines and arcs sampled against their closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brep/fixer/surface_prep.h"
#include "brep/layer_services.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/surfaces/psurface_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/face_fixtures.h"
#include "support/occt_brep.h"
#include "support/solid_fixtures.h"
#include "support/surface_fixtures.h"

namespace {

const double kTwoPi = 6.283185307179586;

struct services {
  services() { install_layer_services(); }
};

// Largest distance of a face's uv-curve images from its edges' curves (11 samples a use).
double uv_misfit(gco_block* b, int face_id) {
  const gco::face* f = static_cast<const gco::face*>(b->slots[face_id].record);
  double worst = 0.0;
  const int n = face_edge_use_count(f);
  for (int k = 0; k < n; ++k) {
    if (f->edgeptr[k] <= 0 || !f->edgecurve[k]) continue;
    const gco::edge* e = static_cast<const gco::edge*>(b->slots[f->edgeptr[k]].record);
    for (int s = 0; s <= 10; ++s) {
      const double t = s / 10.0;
      double uv[3], p[3], foot[3], par, d;
      if (eval_pcurve_points(f->edgecurve[k], 1, &t, 1, uv) != 0) return 1e9;
      if (eval_surface_points(b, f->surfid, 1, uv, p) != 0) return 1e9;
      if (project_point_to_curve(b, e->curvid, p, foot, &par, &d) != 0) return 1e9;
      worst = std::fmax(worst, d);
    }
  }
  return worst;
}

TEST(SurfacePrep, SolidWithoutFacesIsLeftAlone) {
  facefix::fixture_block fb;
  facefix::add_entity(&fb.b, GCO_POINT, 'g', create_point(0));
  const int s = facefix::add_entity(&fb.b, GCO_BSOLID, 'n', create_bsolid(0));
  EXPECT_EQ(prepare_fix_surfaces(&fb.b, s, 1e-3), 0);
}

TEST(SurfacePrep, CylinderBecomesSrevolutionWithRebuiltUvCurves) {
  services sv;
  facefix::fixture_block fb;
  const solidfix::solid_fixture cyl =
      solidfix::add_cylinder_solid(&fb.b, solidfix::surface_form::analytic);
  ASSERT_GE(cyl.solid, 0);
  TopoDS_Shape before;
  ASSERT_EQ(occtbrep::to_occt_shape(&fb.b, cyl.solid, 1e-7, &before), 0);
  ASSERT_EQ(prepare_fix_surfaces(&fb.b, cyl.solid, 1e-3), 0);
  int srevs = 0;
  for (int face_id : cyl.faces) {
    const gco::face* f = static_cast<const gco::face*>(fb.b.slots[face_id].record);
    const int type = fb.b.slots[f->surfid].header->type;
    EXPECT_NE(type, GCO_CYLINDER);
    srevs += type == GCO_SREVOLUTION ? 1 : 0;
    EXPECT_LT(uv_misfit(&fb.b, face_id), 1e-4) << face_id;
  }
  EXPECT_GE(srevs, 1);
  TopoDS_Shape after;
  ASSERT_EQ(occtbrep::to_occt_shape(&fb.b, cyl.solid, 1e-7, &after), 0);
  EXPECT_NEAR(occtbrep::occt_volume(after), solidfix::cylinder_solid_volume(),
              1e-6 * solidfix::cylinder_solid_volume());
  EXPECT_NEAR(occtbrep::occt_volume(after), occtbrep::occt_volume(before),
              1e-6 * solidfix::cylinder_solid_volume());
}

TEST(SurfacePrep, FarPlaneFaceGetsItsOriginInItsMiddle) {
  services sv;
  facefix::fixture_block fb;
  const solidfix::solid_fixture cube = solidfix::add_cube(&fb.b, 2.0);
  ASSERT_GE(cube.solid, 0);
  const int face_id = cube.faces[0];
  gco::face* f = static_cast<gco::face*>(fb.b.slots[face_id].record);
  gco::plane* p = static_cast<gco::plane*>(fb.b.slots[f->surfid].record);
  // The origin moved back by 104 uvec and 3 vvec, the uv curves forward to match: the face
  // box becomes u in [104, 106], v in [3, 5].
  const int n = face_edge_use_count(f);
  for (int k = 0; k < n; ++k) {
    f->edgecurve[k]->origin[0] += 104.0;
    f->edgecurve[k]->origin[1] += 3.0;
    free_pcurve_data(&f->edgecurve[k]->cache);
  }
  for (int k = 0; k < 3; ++k) p->org[k] -= 104.0 * p->uvec[k] + 3.0 * p->vvec[k];
  ASSERT_LT(uv_misfit(&fb.b, face_id), 1e-12);
  const double org_before[3] = {p->org[0], p->org[1], p->org[2]};
  const double uv_before[2] = {f->edgecurve[0]->origin[0], f->edgecurve[0]->origin[1]};
  ASSERT_EQ(centre_plane_origin(&fb.b, face_id), 0);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(p->org[k], org_before[k] + 105.0 * p->uvec[k] + 4.0 * p->vvec[k], 1e-12) << k;
  EXPECT_NEAR(f->edgecurve[0]->origin[0], uv_before[0] - 105.0, 1e-12);
  EXPECT_NEAR(f->edgecurve[0]->origin[1], uv_before[1] - 4.0, 1e-12);
  EXPECT_LT(uv_misfit(&fb.b, face_id), 1e-12);
  // A face near its origin is not touched.
  const gco::face* g = static_cast<const gco::face*>(fb.b.slots[cube.faces[1]].record);
  const gco::plane* q = static_cast<const gco::plane*>(fb.b.slots[g->surfid].record);
  const double q0[3] = {q->org[0], q->org[1], q->org[2]};
  ASSERT_EQ(centre_plane_origin(&fb.b, cube.faces[1]), 0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(q->org[k], q0[k]);
}

// An srevolution about P0 + t (P1 - P0) with a string generator; returns its gco id.
int add_string_srev(gco_block* b, const double axis[6], const std::vector<double>& pts) {
  gco::string* ax = create_string({{302, 2, axis}});
  gco::string* gs = create_string({{300, (int)pts.size() / 3, pts.data()}});
  gco::generator* g = create_generator(1200, GCO_STRING, reinterpret_cast<void**>(&gs));
  gco::srevolution* sr = create_srevolution(1300, 0.0, kTwoPi, &ax, &g);
  free_string(&ax);
  free_string(&gs);
  free_generator(&g);
  return facefix::add_entity(b, GCO_SREVOLUTION, 'g', sr);
}

const double* string_points(gco_block* b, int surf) {
  const gco::srevolution* sr = static_cast<const gco::srevolution*>(b->slots[surf].record);
  return static_cast<const gco::string*>(sr->curve->curve)->sections[0].points;
}

TEST(SurfacePrep, SrevStringGeneratorMadePlanarAndOnItsAxis) {
  // prep_tol 1e-3: a = 1e-5. The generator lies in the xz plane up to y offsets below a; its
  // first two points lie within a of the z axis.
  const std::vector<double> pts = {3e-6, 2e-6, 0.0,  -4e-6, 1e-6, 0.2, 1.0, 4e-6, 0.5,
                                   1.000004, -3e-6, 1.5, 0.5, 6e-6, 2.0};
  for (double len : {1.0, 10.0}) {
    facefix::fixture_block fb;
    facefix::add_entity(&fb.b, GCO_POINT, 'g', create_point(0));
    const double axis[6] = {0, 0, 0, 0, 0, len};
    const int s = add_string_srev(&fb.b, axis, pts);
    ASSERT_EQ(align_srev_generator(&fb.b, s, 1e-3, 1e-4), 0);
    const double* P = string_points(&fb.b, s);
    // The plane through the axis and the farthest point (1, 4e-6, 0.5): normal along y.
    double n[3];
    const double F[3] = {P[6], P[7], P[8]}, z[3] = {0, 0, 1};
    ASSERT_EQ(vec_unit_cross(z, F, n, 1e-9), 0);
    for (int i = 0; i < 5; ++i) {
      EXPECT_NEAR(vec_dot(P + 3 * i, n), 0.0, 1e-15) << len << " point " << i;
      EXPECT_NEAR(P[3 * i + 2], pts[3 * i + 2], 1e-15);
    }
    // Both near-axis points land on it.
    EXPECT_LT(std::hypot(P[0], P[1]), 1e-15) << len;
    EXPECT_LT(std::hypot(P[3], P[4]), 1e-15) << len;
    // Points 3 and 4 had radial offsets within a of each other: now equal.
    EXPECT_NEAR(std::hypot(P[6], P[7]), std::hypot(P[9], P[10]), 1e-15);
  }
}

TEST(SurfacePrep, SrevGeneratorNearItsAxisOrOffThePlaneIsLeftAlone) {
  struct row {
    const char* what;
    std::vector<double> pts;
    double len;
  };
  const row rows[] = {
      // Within sqrt(prep_tol) of the axis everywhere, whatever the axis string's length.
      {"near axis, unit axis", {0.02, 0.0, 0.0, 0.02, 5e-6, 1.0}, 1.0},
      {"near axis, long axis", {0.02, 0.0, 0.0, 0.02, 5e-6, 1.0}, 10.0},
      // A point 0.01 off the plane through the axis and the farthest point.
      {"not planar", {1.0, 0.0, 0.0, 1.0, 0.01, 1.0, 2.0, 0.0, 2.0}, 1.0},
  };
  for (const row& r : rows) {
    facefix::fixture_block fb;
    facefix::add_entity(&fb.b, GCO_POINT, 'g', create_point(0));
    const double axis[6] = {0, 0, 0, 0, 0, r.len};
    const int s = add_string_srev(&fb.b, axis, r.pts);
    ASSERT_EQ(align_srev_generator(&fb.b, s, 1e-3, 1e-4), 0);
    const double* P = string_points(&fb.b, s);
    for (size_t i = 0; i < r.pts.size(); ++i) EXPECT_EQ(P[i], r.pts[i]) << r.what << " " << i;
  }
}

TEST(SurfacePrep, TcylinderConicSquaredToItsSweep) {
  struct row {
    double tilt;  // of the conic's normal from the sweep, radians
    double sense; // +1 normal along the sweep, -1 against it
    bool squared;
  };
  const row rows[] = {{1e-5, 1.0, true}, {2e-4, -1.0, true}, {0.01, 1.0, false}};
  for (const row& r : rows) {
    facefix::fixture_block fb;
    facefix::add_entity(&fb.b, GCO_POINT, 'g', create_point(0));
    const double n[3] = {std::sin(r.tilt), 0, r.sense * std::cos(r.tilt)};
    const double x[3] = {r.sense * std::cos(r.tilt), 0, -std::sin(r.tilt)};
    double y[3];
    vec_cross(n, x, y);
    const double orient[9] = {x[0], y[0], n[0], x[1], y[1], n[1], x[2], y[2], n[2]};
    const double local[3] = {0, 0, 0};
    gco::conic* c = create_conic(200, local, 1.0, 0.0, kTwoPi, orient);
    const double dir[6] = {0, 0, 0, 0, 0, 2};
    gco::string* dx = create_string({{302, 2, dir}});
    void* cv = c;
    void* dv = dx;
    gco::tcylinder* t = create_tcylinder(1100, 0.0, 1.0, GCO_STRING, &dv, GCO_CONIC, &cv);
    free_conic(&c);
    free_string(&dx);
    const int s = facefix::add_entity(&fb.b, GCO_TCYLINDER, 'g', t);
    ASSERT_EQ(align_tcyl_conic(&fb.b, s, 1e-3, 1e-4), 0);
    const gco::conic* cc = static_cast<const gco::conic*>(t->curve->curve);
    const double nz = cc->orient[2][2];
    if (r.squared) {
      EXPECT_NEAR(cc->orient[0][2], 0.0, 1e-16) << r.tilt;
      EXPECT_NEAR(cc->orient[1][2], 0.0, 1e-16) << r.tilt;
      EXPECT_NEAR(nz, r.sense, 1e-16) << r.tilt;
    } else {
      EXPECT_EQ(cc->orient[0][2], n[0]);
    }
    // Sampled: the rim stays a unit circle about the centre.
    for (double v : {0.0, 0.4}) {
      const double uv[2] = {1.3, v};
      double p[3];
      ASSERT_EQ(eval_surface_points(&fb.b, s, 1, uv, p), 0);
      const double rr = std::hypot(p[0], p[1]);
      EXPECT_NEAR(rr, 1.0, r.squared ? 1e-4 : 1e-2);
    }
  }
}

// The fixer's ruled-surface conversion sampled against the ruled surface's closed form: the
// point at v between the two curves at the same fraction u of their ranges (an arc's fraction
// being one of its angle; the first curve run backwards when the surface says so). Lines,
// arcs against lines, against arcs of other sweeps and against a quintic (so that the arc is
// taken again at the higher degree), both ways.
TEST(SurfacePrep, RuledSurfaceConversionLiesOnTheRuledSurface) {
  const double c1[3] = {0, 0, 0}, c2[3] = {1, -1, 3}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  const double a0[3] = {-2, 4, 3}, a1[3] = {5, 1, 2}, b0[3] = {0, 0, 6}, b1[3] = {4, 3, 7};
  const double pi = 3.14159265358979323846;
  struct side {
    int kind;  // 0 a line, 1 an arc, 2 a line as a quintic pcurve (its poles evenly spaced)
    double r, s0, s1;  // radius and angles of an arc side about its centre
  };
  const struct {
    const char* name;
    side s1, s2;
  } cases[] = {
      {"lines", {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"arc and line", {1, 2.0, 0.0, 2.0}, {0, 0, 0, 0}},
      {"line and arc", {0, 0, 0, 0}, {1, 3.0, -1.0, 2 * pi - 1.0}},
      {"arcs of two sweeps", {1, 2.0, 0.0, pi}, {1, 5.0, 0.5, 0.5 + 0.5 * pi}},
      {"arc and quintic", {1, 2.0, 0.0, 2.0}, {2, 0, 0, 0}},
  };
  auto closed_form = [&](const side& sd, const double* c, const double* l0, const double* l1, double t, double* p) {
    if (sd.kind != 1) {
      for (int i = 0; i < 3; ++i) p[i] = l0[i] + t * (l1[i] - l0[i]);
      return;
    }
    const double a = sd.s0 + t * (sd.s1 - sd.s0);
    for (int i = 0; i < 3; ++i) p[i] = c[i] + sd.r * (std::cos(a) * x[i] + std::sin(a) * y[i]);
  };
  const double tol = 1e-6;
  for (const auto& k : cases)
    for (int jdir = 0; jdir <= 1; ++jdir) {
      SCOPED_TRACE(std::string(k.name) + (jdir ? " reversed" : ""));
      surftest::surface_block sb;
      auto make = [&](const side& sd, const double* c, const double* l0, const double* l1) {
        if (sd.kind == 1) return surftest::gen(GCO_CONIC, surftest::arc(c, sd.r, x, y, sd.s0, sd.s1));
        if (sd.kind == 0) return surftest::gen(GCO_STRING, surftest::line(l0, l1));
        std::vector<double> xyzw;
        for (int k = 0; k <= 5; ++k)
          for (int i = 0; i <= 3; ++i) xyzw.push_back(i < 3 ? l0[i] + k / 5.0 * (l1[i] - l0[i]) : 1.0);
        return surftest::gen(GCO_PCURVE, surftest::nurbs(5, xyzw, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1}, 0, nullptr));
      };
      const int id = surftest::add_rsurface(sb, jdir, make(k.s1, c1, a0, a1), make(k.s2, c2, b0, b1));
      gco::psurface* ps = nullptr;
      ASSERT_EQ(rsurface_to_psurface_tol(static_cast<gco::rsurface*>(sb.record(id)), tol, &ps), 0);
      const double box[4] = {ps->uknots[0], ps->vknots[0], ps->uknots[ps->ncols + ps->degree_u - 2],
                             ps->vknots[ps->nrows + ps->degree_v - 2]};
      double worst = 0.0;
      for (int i = 0; i <= 40; ++i)
        for (double v : {0.0, 0.35, 1.0}) {
          const double u = i / 40.0, uv[2] = {box[0] + u * (box[2] - box[0]), box[1] + v * (box[3] - box[1])};
          double P1[3], P2[3], got[3];
          closed_form(k.s1, c1, a0, a1, jdir == 1 ? 1.0 - u : u, P1);
          closed_form(k.s2, c2, b0, b1, u, P2);
          ASSERT_EQ(eval_psurface_points(ps, 1, uv, got), 0);
          double d[3];
          for (int j = 0; j < 3; ++j) d[j] = got[j] - (P1[j] + v * (P2[j] - P1[j]));
          worst = std::max(worst, std::hypot(d[0], d[1], d[2]));
        }
      EXPECT_LT(worst, tol);
      free_psurface(&ps);
    }
}

TEST(SurfacePrep, RuledSurfaceOfDegreesTwoAndThreeIsCubic) {
  const double q[12] = {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1};
  const double k[16] = {0, 0, 0, 1, 1, 1, 0, 1, 2, 1, 0, 1, 3, 0, 0, 1};
  const double k2[4] = {0, 0, 1, 1}, k3[6] = {0, 0, 0, 1, 1, 1}, org[3] = {0, 0, 0}, ex[2] = {0, 1};
  gco::pcurve* c2 = create_pcurve(702, 2, 3, q, k2, org, 0, ex, 0, 0, 0, 0, 0);
  gco::pcurve* c3 = create_pcurve(702, 3, 4, k, k3, org, 0, ex, 0, 0, 0, 0, 0);
  for (int i = 0; i < 4; ++i) c3->points[4 * i + 2] = 1.0;  // the second curve at z = 1
  gco::generator* g1 = create_generator(1200, GCO_PCURVE, reinterpret_cast<void**>(&c2));
  gco::generator* g2 = create_generator(1200, GCO_PCURVE, reinterpret_cast<void**>(&c3));
  const double corners[12] = {0, 0, 0, 0, 0, 1, 2, 0, 0, 3, 0, 1};
  gco::string* cs = create_string({{300, 4, corners}});
  gco::rsurface* r = create_rsurface(1400, 0, 0, 0.0, 1.0, &cs, &g1, &g2);
  gco::psurface* ps = nullptr;
  ASSERT_EQ(rsurface_to_psurface_tol(r, 1e-6, &ps), 0);
  EXPECT_EQ(ps->degree_u, 3);
  // Sampled: v = 0 is the first curve, v = 1 the second.
  for (double t : {0.0, 0.3, 0.8, 1.0}) {
    double on1[3], on2[3], a[3], b[3];
    ASSERT_EQ(eval_pcurve_points(c2, 1, &t, 1, on1), 0);
    ASSERT_EQ(eval_pcurve_points(c3, 1, &t, 1, on2), 0);
    double box[4] = {0, 0, 1, 1};
    const double uv0[2] = {box[0] + t * (box[2] - box[0]), 0.0};
    const double uv1[2] = {uv0[0], 1.0};
    ASSERT_EQ(eval_psurface_points(ps, 1, uv0, a), 0);
    ASSERT_EQ(eval_psurface_points(ps, 1, uv1, b), 0);
    double d1, d2;
    vec_distance(a, on1, &d1);
    vec_distance(b, on2, &d2);
    EXPECT_LT(d1, 1e-9) << t;
    EXPECT_LT(d2, 1e-9) << t;
  }
  free_psurface(&ps);
  free_rsurface(&r);
  free_pcurve(&c2);
  free_pcurve(&c3);
  free_string(&cs);
  free_generator(&g1);
  free_generator(&g2);
}

}  // namespace
