// Face definitions of read faces: loops moved by whole periods and the placement that stops
// at a loop inside the box, a loop round a pole closed by its half turns along it, the outer
// loop put first, apex loops of a horn torus, seam uses on a collapsed psurface side, the
// sphere frame turned at a pole face, and the uv curves of pcurve edges (a pole-to-pole seam
// as a straight line, the sample parameters, the fit).
#include "parasolid/reader/face_definition_rd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/options.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/records/sphere.h"
#include "gco/records/torus.h"
#include "gco/records/cylinder.h"
#include "gco/records/vertex.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/uv_lines.h"
#include "parasolid/reader/pcurve_edges_rd.h"
#include "parasolid/tests/reader_support.h"
#include "testsupport/run_log_capture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct uvp {
  double u, v;
};

gco::pcurve* line(uvp a, uvp b) {
  gco::pcurve* pc = nullptr;
  create_uv_line(a.u, a.v, b.u, b.v, &pc);
  return pc;
}

uvp at(gco::pcurve* pc, double t) {
  double out[3];
  EXPECT_EQ(eval_pcurve_points(pc, 1, &t, 1, out), 0);
  return {out[0], out[1]};
}

// A face whose loops are closed polygons in uv (one straight use per side); uses carry the
// edge ids `edge0 + k` (no edge slots: the steps under test only read the uv curves).
int put_face(rdtest::read_slots& rs, int surf, const std::vector<std::vector<uvp>>& loops,
             int edge0 = 50) {
  int uses = 0;
  for (const auto& l : loops) uses += static_cast<int>(l.size());
  gco::face* f = create_face(2100, 0, surf, static_cast<int>(loops.size()), uses, 1);
  int k = 0;
  for (size_t l = 0; l < loops.size(); ++l) {
    const int n = static_cast<int>(loops[l].size());
    f->nedges[l] = n;
    for (int j = 0; j < n; ++j, ++k) {
      f->edgeptr[k] = edge0 + k;
      f->edgecurve[k] = line(loops[l][static_cast<size_t>(j)], loops[l][static_cast<size_t>((j + 1) % n)]);
    }
  }
  const int id = rs.top;
  EXPECT_EQ(put_read_slot(rs.data(), rs.top++, GCO_FACE, 'g', 7001 + id, f), 0);
  return id;
}

gco::face* face_of(rdtest::read_slots& rs, int id) { return static_cast<gco::face*>(rs.at(id).record); }

std::vector<uvp> rect(double u0, double v0, double u1, double v1, bool ccw = true) {
  if (ccw) return {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  return {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
}

int put_cylinder(rdtest::read_slots& rs) {
  const double p[3] = {0, 0, 0};
  gco::cylinder* c = create_cylinder(3002, 2.0, p);
  const int id = rs.top;
  EXPECT_EQ(put_read_slot(rs.data(), rs.top++, GCO_CYLINDER, 'g', 4242, c), 0);
  return id;
}

TEST(FaceDefinitionRd, LoopsMovedByWholePeriodsUntilALoopInside) {
  rdtest::read_slots rs(32, 3);
  const int cyl = put_cylinder(rs);
  const double P = 2 * kPi;
  struct row {
    const char* name;
    std::vector<std::vector<uvp>> loops;
    std::vector<double> expected_shift;  // per loop, in v
  } rows[] = {
      {"already in the box", {rect(0, 1, 3, 2), rect(1, 1.2, 2, 1.8, false)}, {0, 0}},
      {"one period above", {rect(0, P + 1, 3, P + 2)}, {-P}},
      {"one period below", {rect(0, 1 - P, 3, 2 - P)}, {P}},
      {"an inside loop stops the placement",
       {rect(0, P + 1, 3, P + 2), rect(4, 1, 5, 2), rect(6, P + 1, 7, P + 2)},
       {-P, 0, 0}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const int fid = put_face(rs, cyl, r.loops);
    gco::face* f = face_of(rs, fid);
    EXPECT_EQ(align_face_pcurves(f, rs.data()), 0);
    int k = 0;
    for (size_t l = 0; l < r.loops.size(); ++l)
      for (size_t j = 0; j < r.loops[l].size(); ++j, ++k) {
        const uvp s = at(f->edgecurve[k], 0.0);
        EXPECT_NEAR(s.u, r.loops[l][j].u, 1e-12);
        EXPECT_NEAR(s.v, r.loops[l][j].v + r.expected_shift[l], 1e-12);
      }
  }
}

TEST(FaceDefinitionRd, CurvesJoinedAcrossTheSeam) {
  // The second curve of the loop was made one period away from the end of the first.
  rdtest::read_slots rs(32, 3);
  const int cyl = put_cylinder(rs);
  const double P = 2 * kPi;
  const int fid = put_face(rs, cyl, {rect(0, 1, 3, 2)});
  gco::face* f = face_of(rs, fid);
  f->edgecurve[1]->origin[1] += P;
  free_pcurve_data(&f->edgecurve[1]->cache);
  EXPECT_EQ(align_face_pcurves(f, rs.data()), 0);
  for (int j = 0; j < 4; ++j) {
    const uvp e = at(f->edgecurve[j], 1.0), s = at(f->edgecurve[(j + 1) % 4], 0.0);
    EXPECT_NEAR(e.u, s.u, 1e-12);
    EXPECT_NEAR(e.v, s.v, 1e-12);
  }
  EXPECT_NEAR(at(f->edgecurve[1], 0.0).v, 1.0, 1e-12);
}

// A band of a sphere holding its pole (u = pi/2 or, turned half round, -pi/2): one loop of
// a circle round the pole, a seam use down to the pole, a small circle beside it reached by
// a second seam use and back, each use made a period or a half away from its neighbours as
// the kernel gives them. The loop closes only if both passes along the pole turn half a
// period against the circle's way round: the side rule alone took both with it.
TEST(FaceDefinitionRd, LoopRoundAPoleClosesByItsHalfTurnsAlongThePole) {
  rdtest::read_slots rs(32, 3);
  const double c[3] = {1, -2, 0.5}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
  const int sid = rs.top;
  ASSERT_EQ(put_read_slot(rs.data(), rs.top++, GCO_SPHERE, 'g', 8080, create_sphere(3200, 3.0, c, x, z)), 0);
  const double P = 2 * kPi, h = kPi / 2, a = 0.3, b = 1.0;
  for (const double sg : {1.0, -1.0}) {
    SCOPED_TRACE(sg > 0 ? "north pole" : "south pole");
    // (u, v) -> (sg u, sg v): the south row is the north one turned half round.
    const std::vector<std::pair<uvp, uvp>> uses = {
        {{a, P}, {a, 0}},              // the circle round the pole, down in v
        {{a, 0}, {h, 0}},              // seam use to the pole
        {{h, kPi}, {b, kPi}},          // second seam use, half a period along the pole
        {{b, kPi}, {b + 0.2, kPi + 0.3}},  // the small circle, three uses
        {{b + 0.2, kPi + 0.3}, {b + 0.2, kPi - 0.3}},
        {{b + 0.2, kPi - 0.3}, {b, kPi}},
        {{b, kPi}, {h, kPi}},          // back to the pole
        {{h, 0}, {a, 0}},              // and up the seam
    };
    const int n = static_cast<int>(uses.size());
    gco::face* f = create_face(2100, 0, sid, 1, n, 1);
    f->nedges[0] = n;
    for (int j = 0; j < n; ++j) {
      const auto& [s, e] = uses[static_cast<size_t>(j)];
      f->edgeptr[j] = 40 + 3 * j;
      f->edgecurve[j] = line({sg * s.u, sg * s.v}, {sg * e.u, sg * e.v});
    }
    const int fid = rs.top;
    ASSERT_EQ(put_read_slot(rs.data(), rs.top++, GCO_FACE, 'g', 7001 + fid, f), 0);
    EXPECT_EQ(align_face_pcurves(f, rs.data()), 0);
    for (int j = 0; j < n; ++j) {
      SCOPED_TRACE(j);
      const uvp e = at(f->edgecurve[j], 1.0), s = at(f->edgecurve[(j + 1) % n], 0.0);
      EXPECT_NEAR(e.u, s.u, 1e-12);
      // Off the pole the uses join; along it the loop turns half a period against the
      // circle's way round (the circle goes down in v at the north pole), so it closes.
      const bool pole = std::fabs(std::fabs(e.u) - h) < 1e-9;
      EXPECT_NEAR(s.v - e.v, pole ? sg * kPi : 0.0, 1e-12);
    }
  }
}

TEST(FaceDefinitionRd, OuterLoopPutFirst) {
  rdtest::read_slots rs(32, 3);
  const int cyl = put_cylinder(rs);
  // Loop 0: a hole (clockwise, positive sum); loop 1: the outer boundary; loop 2: a second
  // hole. The outer loop moves to the front with its uses; the others keep their order.
  const int fid = put_face(rs, cyl, {rect(1, 1.2, 2, 1.8, false), rect(0, 1, 5, 3),
                                     rect(3, 1.2, 4, 1.8, false)});
  gco::face* f = face_of(rs, fid);
  const int e_outer = f->edgeptr[4], e_hole1 = f->edgeptr[0], e_hole2 = f->edgeptr[8];
  EXPECT_EQ(put_outer_loop_first(f), 0);
  ASSERT_EQ(f->ndom, 3);
  EXPECT_EQ(f->edgeptr[0], e_outer);
  EXPECT_EQ(f->edgeptr[4], e_hole1);
  EXPECT_EQ(f->edgeptr[8], e_hole2);
  EXPECT_NEAR(at(f->edgecurve[0], 0.0).u, 0.0, 1e-12);
  EXPECT_NEAR(at(f->edgecurve[2], 0.0).u, 5.0, 1e-12);
  // Already first: unchanged.
  const int fid2 = put_face(rs, cyl, {rect(0, 1, 5, 3), rect(1, 1.2, 2, 1.8, false)});
  const int first = face_of(rs, fid2)->edgeptr[0];
  EXPECT_EQ(put_outer_loop_first(face_of(rs, fid2)), 0);
  EXPECT_EQ(face_of(rs, fid2)->edgeptr[0], first);
}

// A band between u = -1 and u = 1 around the axis: two loops each running once around v
// in two uses, increasing in v (sign +1) or decreasing.
int put_band(rdtest::read_slots& rs, int surf, int sign_lo, int sign_hi) {
  const double P = 2 * kPi;
  gco::face* f = create_face(2100, 0, surf, 2, 4, 1);
  int k = 0;
  for (int l = 0; l < 2; ++l) {
    const double u = l == 0 ? -1.0 : 1.0;
    const int sign = l == 0 ? sign_lo : sign_hi;
    const double v0 = sign > 0 ? 0.0 : P, dv = sign > 0 ? P / 2 : -P / 2;
    f->nedges[l] = 2;
    for (int j = 0; j < 2; ++j, ++k) {
      f->edgeptr[k] = 60 + k;
      f->edgecurve[k] = line({u, v0 + j * dv}, {u, v0 + (j + 1) * dv});
    }
  }
  const int id = rs.top;
  EXPECT_EQ(put_read_slot(rs.data(), rs.top++, GCO_FACE, 'g', 7001 + id, f), 0);
  return id;
}

TEST(FaceDefinitionRd, TorusApexLoops) {
  rdtest::read_slots rs(40, 3);
  const double c[3] = {1, 2, 3};
  struct row {
    const char* name;
    double major, minor;
    int sign_lo, sign_hi;
    int apex_loops;
  } rows[] = {
      {"horn torus, band facing the apexes", 2.0, 2.0, +1, -1, 2},
      {"horn torus, band facing outward", 2.0, 2.0, -1, +1, 0},
      {"ring torus: no collapsed side", 3.0, 1.0, +1, -1, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    gco::torus* t = create_torus(3302, r.major, r.minor, c);
    const int tor = rs.top;
    ASSERT_EQ(put_read_slot(rs.data(), rs.top++, GCO_TORUS, 'g', 3131, t), 0);
    const int fid = put_band(rs, tor, r.sign_lo, r.sign_hi);
    gco::face* f = face_of(rs, fid);
    const int top0 = rs.top;
    ASSERT_EQ(add_torus_apex_loops(f, rs.data(), static_cast<int>(rs.slots.size()), &rs.top), 0);
    EXPECT_EQ(f->ndom, 2 + r.apex_loops);
    EXPECT_EQ(rs.top, top0 + r.apex_loops);
    for (int l = 0; l < r.apex_loops; ++l) {
      // Loop l holds one lone-vertex use on the new vertex, at the torus centre (the apex).
      EXPECT_EQ(f->nedges[l], 1);
      const int v = -f->edgeptr[l];
      ASSERT_GE(v, top0);
      ASSERT_EQ(rs.at(v).header->type, GCO_VERTEX);
      const auto* vx = static_cast<gco::vertex*>(rs.at(v).record);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(vx->org[i], c[i], 1e-9);
      const uvp s = at(f->edgecurve[l], 0.0), e = at(f->edgecurve[l], 1.0);
      const double u = l == 0 ? kPi : -kPi;  // the umax apex first
      EXPECT_NEAR(s.u, u, 1e-12);
      EXPECT_NEAR(e.u, u, 1e-12);
      EXPECT_NEAR(std::fabs(e.v - s.v), 2 * kPi, 1e-12);
    }
  }
}

// A psurface over u, v in 0..1 whose v = 0 row collapses to one point (a cone-like patch).
int put_collapsed_psurface(rdtest::read_slots& rs) {
  std::vector<double> pts;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      const double x = r == 0 ? 0.0 : c * 4.0, y = r == 0 ? 0.0 : 3.0;
      pts.insert(pts.end(), {x, y, r * 1.0, 1.0});
    }
  gco::psurface* s = create_psurface(800, 1, 1, 2, 2, pts.data(), 0.0);
  const int id = rs.top;
  EXPECT_EQ(put_read_slot(rs.data(), rs.top++, GCO_PSURFACE, 'g', 6161, s), 0);
  return id;
}

TEST(FaceDefinitionRd, BsurfaceSeamUsesAlongACollapsedSide) {
  rdtest::read_slots rs(32, 3);
  const int ps = put_collapsed_psurface(rs);
  // A triangle whose corner at the apex arrives at u 0.2 and leaves at u 0.8 (v = 0).
  const int fid = put_face(rs, ps, {{{0.8, 0.0}, {1.0, 1.0}, {0.0, 1.0}, {0.2, 0.0}}});
  gco::face* f = face_of(rs, fid);
  // The last side (0.2, 0) -> (0.8, 0) would be the seam use: take it out first.
  gco::pcurve* old = f->edgecurve[3];
  f->edgecurve[3] = nullptr;
  free_pcurve(&old);
  f->nedges[0] = 3;
  EXPECT_EQ(add_bsurface_seam_uses(f, rs.data()), 0);
  ASSERT_EQ(f->nedges[0], 4);
  EXPECT_EQ(f->edgeptr[0], 0);
  EXPECT_EQ(f->direction[0], 1);
  // From the end of the loop's last curve to the start of its first, along v = 0.
  const uvp s = at(f->edgecurve[0], 0.0), e = at(f->edgecurve[0], 1.0);
  EXPECT_NEAR(s.u, 0.2, 1e-12);
  EXPECT_NEAR(e.u, 0.8, 1e-12);
  EXPECT_NEAR(s.v, 0.0, 1e-12);
  EXPECT_NEAR(e.v, 0.0, 1e-12);
  // On a psurface without a collapsed side nothing is added.
  std::vector<double> flat = {0, 0, 0, 1, 4, 0, 0, 1, 0, 3, 1, 1, 4, 3, 1, 1};
  gco::psurface* s2 = create_psurface(800, 1, 1, 2, 2, flat.data(), 0.0);
  const int ps2 = rs.top;
  ASSERT_EQ(put_read_slot(rs.data(), rs.top++, GCO_PSURFACE, 'g', 6262, s2), 0);
  const int fid2 = put_face(rs, ps2, {{{0.8, 0.0}, {1.0, 1.0}, {0.0, 1.0}}});
  EXPECT_EQ(add_bsurface_seam_uses(face_of(rs, fid2), rs.data()), 0);
  EXPECT_EQ(face_of(rs, fid2)->nedges[0], 3);
}

TEST(FaceDefinitionRd, SphereFrameTurnedAtAPoleFace) {
  rdtest::read_slots rs(32, 3);
  const double c[3] = {1, -2, 0.5}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
  gco::sphere* sp = create_sphere(3200, 3.0, c, x, z);
  const int sid = rs.top;
  ASSERT_EQ(put_read_slot(rs.data(), rs.top++, GCO_SPHERE, 'g', 8080, sp), 0);
  // Face from the south pole (u = -pi/2) up to u = 0, v from 1 to 2: under 0.9 both ways.
  const int fid = put_face(rs, sid, {rect(-kPi / 2, 1.0, 0.0, 2.0)});
  std::vector<std::array<double, 3>> before;
  const double uvs[6] = {0.3, 0.1, -1.0, 2.0, 1.2, 5.0};
  double pts[9];
  gco_block b = rs.block();
  ASSERT_EQ(eval_surface_points(&b, sid, 3, uvs, pts), 0);
  EXPECT_EQ(tilt_sphere_face_pole(fid, rs.data()), 0);
  // a = (F.vmin + F.vmax) / 2 = 1.5, b = 0.05 pi: the new axis is tilted from the old by b
  // towards the direction at angle a in the old frame's xy plane.
  const double a = 1.5, bb = 0.05 * kPi;
  const double dirx = std::cos(a), diry = std::sin(a);
  EXPECT_NEAR(sp->axis[0], std::sin(bb) * dirx, 1e-12);
  EXPECT_NEAR(sp->axis[1], std::sin(bb) * diry, 1e-12);
  EXPECT_NEAR(sp->axis[2], std::cos(bb), 1e-12);
  double dot = 0, nx = 0;
  for (int i = 0; i < 3; ++i) {
    dot += sp->axis[i] * sp->ref_axis[i];
    nx += sp->ref_axis[i] * sp->ref_axis[i];
  }
  EXPECT_NEAR(dot, 0.0, 1e-12);
  EXPECT_NEAR(nx, 1.0, 1e-12);
  // Still the same sphere: the points sampled before lie on it.
  for (int k = 0; k < 3; ++k) {
    double d = 0;
    for (int i = 0; i < 3; ++i) d += (pts[3 * k + i] - c[i]) * (pts[3 * k + i] - c[i]);
    EXPECT_NEAR(std::sqrt(d), 3.0, 1e-12);
  }
  // A face away from the poles is left alone.
  const double ax[3] = {sp->axis[0], sp->axis[1], sp->axis[2]};
  const int fid2 = put_face(rs, sid, {rect(-0.5, 1.0, 0.5, 2.0)});
  EXPECT_EQ(tilt_sphere_face_pole(fid2, rs.data()), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(sp->axis[i], ax[i]);
}

// A NURBS quarter... half circle from pole to pole of the sphere along its seam (v = 0).
gco::pcurve* seam_half_circle(const double c[3], double r, int knots) {
  // Rational quadratic: two 90-degree arcs in the xz plane from (0, 0, -r) to (0, 0, r) via
  // (r, 0, 0): the sphere's seam meridian at v = 0 (ref axis x).
  const double w = std::sqrt(0.5);
  std::vector<double> P = {0, 0, -r, 1, r * w, 0, -r * w, w, r, 0, 0, 1, r * w, 0, r * w, w, 0, 0, r, 1};
  std::vector<double> U = {0, 0, 0.5, 0.5, 1, 1};
  if (knots == 2) {
    // One arc only (south pole to the equator), knots 0 and 1.
    P = {0, 0, -r, 1, r * w, 0, -r * w, w, r, 0, 0, 1};
    U = {0, 0, 1, 1};
  }
  const int n = static_cast<int>(P.size()) / 4;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) P[4 * i + k] = P[4 * i + k] / P[4 * i + 3] * 1.0;
  const double zero[3] = {c[0], c[1], c[2]}, ext[2] = {0, 1};
  return create_pcurve(702, 2, n, P.data(), U.data(), zero, 0, ext, 0, 1, 0, 0, 0);
}

TEST(FaceDefinitionRd, PoleToPoleSeamBecomesAUvLine) {
  rdtest::read_slots rs(32, 3);
  const double c[3] = {2, 1, -1}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
  gco::sphere* sp = create_sphere(3200, 2.5, c, x, z);
  const int sid = rs.top;
  ASSERT_EQ(put_read_slot(rs.data(), rs.top++, GCO_SPHERE, 'g', 8181, sp), 0);
  gco::pcurve* pc = seam_half_circle(c, 2.5, 3);
  const int cid = rs.top;
  ASSERT_EQ(put_read_slot(rs.data(), rs.top++, GCO_PCURVE, 'g', 0, pc), 0);
  for (int dirn : {1, 0}) {
    SCOPED_TRACE(dirn);
    double ends[6];
    gco::pcurve* uv = nullptr;
    ASSERT_EQ(pcurve_edge_uv_curve(rs.data(), sid, cid, dirn, ends, &uv), 0);
    ASSERT_NE(uv, nullptr);
    EXPECT_EQ(uv->degree, 1);
    EXPECT_EQ(uv->npoints, 2);
    const uvp s = at(uv, 0.0), e = at(uv, 1.0);
    // v = vmin = 0 on the seam, ends on the pole corners in the use's direction.
    EXPECT_NEAR(s.v, 0.0, 1e-12);
    EXPECT_NEAR(e.v, 0.0, 1e-12);
    EXPECT_NEAR(s.u, dirn ? -kPi / 2 : kPi / 2, 1e-12);
    EXPECT_NEAR(e.u, dirn ? kPi / 2 : -kPi / 2, 1e-12);
    EXPECT_NEAR(ends[2], dirn ? c[2] - 2.5 : c[2] + 2.5, 1e-9);
    EXPECT_NEAR(ends[5], dirn ? c[2] + 2.5 : c[2] - 2.5, 1e-9);
    free_pcurve(&uv);
  }
}

TEST(FaceDefinitionRd, SampleParametersOfPcurveEdges) {
  const double c[3] = {0, 0, 0};
  struct row {
    int knots;
    size_t samples;
  } rows[] = {{2, 13}, {3, 9}};
  for (const auto& r : rows) {
    gco::pcurve* pc = seam_half_circle(c, 1.0, r.knots);
    const std::vector<double> t = pcurve_edge_sample_params(pc);
    ASSERT_EQ(t.size(), r.samples);
    for (size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(t[i], static_cast<double>(i) / (t.size() - 1), 1e-12);
    free_pcurve(&pc);
  }
}

TEST(FaceDefinitionRd, FitOfAPcurveEdgeOnASphere) {
  // A curve off the seam (a latitude-crossing arc): no line holds, the fit runs and its uv
  // curve maps back onto the 3D curve.
  rdtest::read_slots rs(32, 3);
  const double c[3] = {0, 0, 0}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
  gco::sphere* sp = create_sphere(3200, 1.0, c, x, z);
  const int sid = rs.top;
  ASSERT_EQ(put_read_slot(rs.data(), rs.top++, GCO_SPHERE, 'g', 8282, sp), 0);
  // A 90-degree arc of a great circle from (s, 0, s) to (0, 1, 0), s = sqrt(1/2): its
  // middle control point is where the end tangents meet, weight cos 45.
  const double w = std::sqrt(0.5), s2 = std::sqrt(0.5);
  const double a0[3] = {s2, 0, s2}, a1[3] = {0, 1, 0}, mid[3] = {s2, 1, s2};
  std::vector<double> P = {a0[0], a0[1], a0[2], 1, mid[0], mid[1], mid[2], w, a1[0], a1[1], a1[2], 1};
  std::vector<double> U = {0, 0, 1, 1};
  const double ext[2] = {0, 1};
  gco::pcurve* pc = create_pcurve(702, 2, 3, P.data(), U.data(), c, 0, ext, 0, 1, 0, 0, 0);
  const int cid = rs.top;
  ASSERT_EQ(put_read_slot(rs.data(), rs.top++, GCO_PCURVE, 'g', 0, pc), 0);
  double ends[6];
  gco::pcurve* uv = nullptr;
  ASSERT_EQ(fit_pcurve_edge_uv_curve(rs.data(), sid, cid, 1, ends, &uv), 0);
  gco_block b = rs.block();
  for (int k = 0; k <= 10; ++k) {
    const uvp q = at(uv, k / 10.0);
    const double quv[2] = {q.u, q.v};
    double p[3];
    ASSERT_EQ(eval_surface_points(&b, sid, 1, quv, p), 0);
    // On the arc's plane (through the origin, normal a0 x a1) and on the sphere.
    const double n[3] = {a0[1] * a1[2] - a0[2] * a1[1], a0[2] * a1[0] - a0[0] * a1[2], a0[0] * a1[1] - a0[1] * a1[0]};
    EXPECT_NEAR(n[0] * p[0] + n[1] * p[1] + n[2] * p[2], 0.0, 1e-3);
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(ends[i], a0[i], 1e-9);
    EXPECT_NEAR(ends[3 + i], a1[i], 1e-9);
  }
  free_pcurve(&uv);
}

}  // namespace

namespace {

// Quadratic NURBS full circle: nine control points (cx, cy, w) around a unit square, knots
// 0, 0, 1, 1, 2, 2, 3, 3, 4, 4 (outermost left out): a quarter per unit.
const double kCircle[9][3] = {{1, 0, 1},  {1, 1, 0},  {0, 1, 1},  {-1, 1, 0}, {-1, 0, 1},
                              {-1, -1, 0}, {0, -1, 1}, {1, -1, 0}, {1, 0, 1}};
const double kCircleKnots[10] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};

double circle_w(int i) { return kCircle[i][2] > 0 ? 1.0 : std::sqrt(0.5); }

// Torus about z (u around the axis, v around the tube) as a rational biquadratic psurface.
gco::psurface* torus_psurface(double R, double r) {
  std::vector<double> pts;
  for (int j = 0; j < 9; ++j)    // rows: v, the tube circle in the xz plane
    for (int i = 0; i < 9; ++i) {  // columns: u, the circle about the axis
      const double gx = R + r * kCircle[j][0], gz = r * kCircle[j][1];
      pts.insert(pts.end(), {gx * kCircle[i][0], gx * kCircle[i][1], gz, circle_w(i) * circle_w(j)});
    }
  const double o[3] = {0, 0, 0};
  return create_psurface(802, 2, 2, 9, 9, pts.data(), 0.0, kCircleKnots, kCircleKnots, o, 0, 0, 1, 1,
                         1, 0, 0);
}

gco::pcurve* circle_pcurve(double rad, double z, bool reversed) {
  std::vector<double> P;
  for (int k = 0; k < 9; ++k) {
    const int i = reversed ? 8 - k : k;
    P.insert(P.end(), {rad * kCircle[i][0], rad * kCircle[i][1], z, circle_w(i)});
  }
  const double o[3] = {0, 0, 0}, ext[2] = {0, 4};
  return create_pcurve(702, 2, 9, P.data(), kCircleKnots, o, 0, ext, 0, 1, 1, 0, 0);
}

}  // namespace

TEST(FaceDefinitionRd, LargeTorusPsurfaceTrimmedToItsBand) {
  rdtest::read_slots rs(60, 3);
  const double R = 20000.0, r = 4000.0;
  const int sid = rs.top;
  ASSERT_EQ(put_read_slot(rs.data(), rs.top++, GCO_PSURFACE, 'g', 9191, torus_psurface(R, r)), 0);
  gco_block b = rs.block();
  // Band between the tube parameters 0.5 and 1.5 (the upper outer quarter and beyond).
  const double vA = 0.5, vB = 1.5;
  double lev[2][3];
  const double q[4] = {0.0, vA, 0.0, vB};
  ASSERT_EQ(eval_surface_points(&b, sid, 2, q, &lev[0][0]), 0);
  std::vector<int> edges;
  for (int k = 0; k < 2; ++k) {
    const int cid = rs.top;
    ASSERT_EQ(put_read_slot(rs.data(), rs.top++, GCO_PCURVE, 'g', 0, circle_pcurve(lev[k][0], lev[k][2], false)), 0);
    gco::edge* e = create_edge(0);
    e->curvid = cid;
    e->nface = 1;
    const int eid = rs.top;
    ASSERT_EQ(put_read_slot(rs.data(), rs.top++, GCO_EDGE, 'g', 7300 + k, e), 0);
    edges.push_back(eid);
  }
  // Two loops of one ring edge: around u at vA increasing, at vB decreasing.
  gco::face* f = create_face(2100, 0, sid, 2, 2, 1);
  f->nedges[0] = f->nedges[1] = 1;
  f->edgeptr[0] = edges[0];
  f->edgeptr[1] = edges[1];
  f->direction[0] = 1;
  f->direction[1] = 0;
  f->edgecurve[0] = line({0, vA}, {4, vA});
  f->edgecurve[1] = line({4, vB}, {0, vB});
  const int fid = rs.top;
  ASSERT_EQ(put_read_slot(rs.data(), rs.top++, GCO_FACE, 'g', 7400, f), 0);
  ASSERT_EQ(trim_torus_psurface_face(rs.data(), static_cast<int>(rs.slots.size()), &rs.top, fid, 4005), 0);
  const auto* ps = static_cast<gco::psurface*>(rs.at(sid).record);
  const int nvk = ps->nrows + ps->degree_v - 1;
  EXPECT_NEAR(ps->vknots[0], 0.0, 1e-12);
  EXPECT_NEAR(ps->vknots[nvk - 1], 1.0, 1e-12);
  // v = 0 and v = 1 now run along the band's two circles; the net is based on its first point.
  EXPECT_EQ(ps->rows[0][0], 0.0);
  b = rs.block();
  for (double u : {0.0, 0.7, 1.9, 3.3}) {
    for (int k = 0; k < 2; ++k) {
      const double uv[2] = {u, static_cast<double>(k)};
      double p[3];
      ASSERT_EQ(eval_surface_points(&b, sid, 1, uv, p), 0);
      EXPECT_NEAR(std::hypot(p[0], p[1]), lev[k][0], 1e-6 * R);
      EXPECT_NEAR(p[2], lev[k][2], 1e-6 * R);
    }
  }
  // The uv curves were made again on the trimmed surface: the vA circle at v = 0, the vB
  // circle at v = 1 (whichever loop now comes first).
  gco::face* g = face_of(rs, fid);
  for (int k = 0; k < 2; ++k) {
    ASSERT_NE(g->edgecurve[k], nullptr);
    const double level = g->edgeptr[k] == edges[0] ? 0.0 : 1.0;
    EXPECT_NEAR(at(g->edgecurve[k], 0.5).v, level, 1e-6);
  }
}
