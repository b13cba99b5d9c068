// Pipe primitives as closed B-rep solids: straight, hollow, bent, ring and spline-way pipes
// checked whole (slot table, topology check, Euler-Poincare per shell, uv curves on their
// edges, outward faces, section vertices on their exact circles, the Open CASCADE twin valid
// with the closed-form volume), then the in-place changes of the centre line and the
// failures.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <TopoDS_Shape.hxx>

#include "brep/check/topology_check.h"
#include "brep/shapes/pipe_brep.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/feature_info.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psol.h"
#include "gco/records/psurface.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"
#include "support/occt_brep.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
using vec3 = std::array<double, 3>;

vec3 add(vec3 a, vec3 b, double s = 1.0) { return {a[0] + s * b[0], a[1] + s * b[1], a[2] + s * b[2]}; }
vec3 sub(vec3 a, vec3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(vec3 a, vec3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
vec3 cross(vec3 a, vec3 b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double norm(vec3 a) { return std::sqrt(dot(a, a)); }
vec3 unit(vec3 a) {
  const double n = norm(a);
  return {a[0] / n, a[1] / n, a[2] / n};
}
vec3 at(const double* p) { return {p[0], p[1], p[2]}; }

template <class T>
T* rec(gco_block* b, int id) {
  return static_cast<T*>(b->slots[id].record);
}

class PipeBrep : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
  void TearDown() override {
    free_gco_block(&out);
    reset_progress_log();
  }
  gco_block out;
};

// A pipe's slot as the callers hand it over; owns its header and record.
struct pipe_request {
  gco_slot s;
  pipe_request(int id, const std::vector<int32_t>& path, double outer, double inner, double tol) {
    s.id = id;
    s.second_id = 3;
    s.header = create_entity_header(600, GCO_PSOL, 7, 'm', 'y', 'n', 'n');
    gco::feature_info* fi = create_feature_info(0);
    gco::psol* p = create_psol(2600, 7);
    p->prim = create_ppipe(2600, fi, static_cast<int>(path.size()), path.data(), outer, "ro",
                           inner, "ri", tol);
    free_feature_info(&fi);
    s.record = p;
  }
  ~pipe_request() {
    auto* p = static_cast<gco::psol*>(s.record);
    free_psol(&p);
    free_entity_header(&s.header);
  }
  pipe_request(const pipe_request&) = delete;
  pipe_request& operator=(const pipe_request&) = delete;
};

// Centre-line curves of a case, in a block of their own.
int add_line(gco_block* b, vec3 a, vec3 e) {
  const double pts[6] = {a[0], a[1], a[2], e[0], e[1], e[2]};
  return facefix::add_entity(b, GCO_STRING, 'g', create_string({{302, 2, pts}}));
}
// Arc of radius R about C in the frame (X, Y) from a0 to a1.
int add_arc(gco_block* b, vec3 C, vec3 X, vec3 Y, double R, double a0, double a1) {
  const vec3 Z = cross(X, Y);
  const double orient[9] = {X[0], Y[0], Z[0], X[1], Y[1], Z[1], X[2], Y[2], Z[2]};
  const double local[3] = {dot(C, X), dot(C, Y), dot(C, Z)};
  return facefix::add_entity(b, GCO_CONIC, 'g', create_conic(200, local, R, a0, a1, orient));
}
// Degree-1 pcurve a -> e with its origin away from both.
int add_line_pcurve(gco_block* b, vec3 a, vec3 e) {
  const double o[3] = {0.5, -1.0, 2.0};
  const double pts[8] = {a[0] - o[0], a[1] - o[1], a[2] - o[2], 1, e[0] - o[0], e[1] - o[1], e[2] - o[2], 1};
  const double knots[2] = {0, 1}, ext[2] = {0, 1};
  return facefix::add_entity(b, GCO_PCURVE, 'g', create_pcurve(702, 1, 2, pts, knots, o, 0, ext, 0, 0, 0, 0, 0));
}
// Rational quadratic quarter circle of radius R about C in the xy plane, from angle 0.
int add_quarter_pcurve(gco_block* b, vec3 C, double R) {
  const double w = std::sqrt(0.5);
  const double pts[12] = {R, 0, 0, 1, R, R, 0, w, 0, R, 0, 1};
  const double knots[4] = {0, 0, 1, 1}, ext[2] = {0, 1};
  return facefix::add_entity(b, GCO_PCURVE, 'g',
                             create_pcurve(702, 2, 3, pts, knots, C.data(), 0, ext, 0, 1, 0, 0, 0));
}

// Distance of p from a centre-line polyline; `interior` false when the foot lies beyond an
// open end (so a point past a cap is outside).
double polyline_distance(const std::vector<vec3>& line, bool closed, vec3 p, bool* interior) {
  double best = 1e300;
  *interior = true;
  const size_t n = line.size();
  const size_t segs = closed ? n : n - 1;
  for (size_t i = 0; i < segs; ++i) {
    const vec3 a = line[i], d = sub(line[(i + 1) % n], a);
    const double t = dot(sub(p, a), d) / dot(d, d);
    const double tc = std::fmin(1.0, std::fmax(0.0, t));
    const double dist = norm(sub(p, add(a, d, tc)));
    if (dist < best) {
      best = dist;
      *interior = closed || !((i == 0 && t < 0.0) || (i == segs - 1 && t > 1.0));
    }
  }
  return best;
}

// Dense samples of the centre-line curves.
std::vector<vec3> sample_centre(gco_block* b, const std::vector<int32_t>& ids, int per_curve) {
  std::vector<vec3> pts;
  for (int id : ids) {
    std::vector<double> t(per_curve + 1), P(3 * (per_curve + 1));
    for (int i = 0; i <= per_curve; ++i) t[i] = i / double(per_curve);
    EXPECT_EQ(eval_gco_curve(b, id, per_curve + 1, t.data(), 1, P.data()), 0);
    for (int i = 0; i <= per_curve; ++i)
      if (pts.empty() || norm(sub(pts.back(), at(&P[3 * i]))) > 1e-12) pts.push_back(at(&P[3 * i]));
  }
  return pts;
}

// Distance from p to an edge's curve by a dense polyline of it.
double distance_to_edge_curve(gco_block* b, int curve, vec3 p) {
  constexpr int n = 4001;
  static std::vector<double> t, P;
  t.resize(n);
  P.resize(3 * n);
  for (int i = 0; i < n; ++i) t[i] = i / double(n - 1);
  EXPECT_EQ(eval_gco_curve(b, curve, n, t.data(), 1, P.data()), 0);
  std::vector<vec3> line(n);
  for (int i = 0; i < n; ++i) line[i] = at(&P[3 * i]);
  bool interior;
  return polyline_distance(line, false, p, &interior);
}

struct pipe_case {
  std::string name;
  std::vector<int> types;  // empty: only the count is checked
  int count;
  int shells;
  int genus;               // of each shell's surface
  double outer, inner;
  double volume;
  double volume_tol;       // relative
  double wall_tol;         // walls from the centre line
  bool closed;             // a ring
};

std::vector<int> runs(std::initializer_list<std::pair<int, int>> r) {
  std::vector<int> t;
  for (const auto& [type, n] : r) t.insert(t.end(), n, type);
  return t;
}

// Types of the full layout (analytic: surfaces 9, half circles conics, seams by `seam`;
// spline: psurfaces and pcurves).
std::vector<int> layout_types(int m, int s, bool analytic, int seam) {
  std::vector<int> t = {26, 22, 25};
  for (int i = 0; i < 2 * m * s; ++i) t.insert(t.end(), {analytic ? 9 : 7, 25});
  t.insert(t.end(), {22, 25});
  const int E = 4 * m + 2;
  t.insert(t.end(), E * s, 24);
  for (int i = 0; i < s; ++i)
    for (int e = 0; e < E; ++e)
      t.push_back(!analytic ? 6 : (e % 4 == 2 || e % 4 == 3) ? seam : 2);
  t.insert(t.end(), (2 * m + 2) * s, 23);
  return t;
}

// Every check of a closed pipe solid in its scratch block.
void check_pipe_solid(gco_block* b, const pipe_case& c, const std::vector<vec3>& centre) {
  SCOPED_TRACE(c.name);
  ASSERT_EQ(b->count, c.count);
  for (int i = 0; i < b->count; ++i) {
    const gco_slot& s = b->slots[i];
    ASSERT_TRUE(s.header && s.record) << i;
    if (!c.types.empty()) {
      EXPECT_EQ(s.header->type, c.types[i]) << "slot " << i;
    }
    EXPECT_EQ(s.header->subordinate, i == 0 ? 'n' : 'g') << i;
    EXPECT_EQ(s.header->layer, 7);
    EXPECT_EQ(s.id, i == 0 ? 77 : 0) << i;
    EXPECT_TRUE(!s.rels && !s.attrs);
  }
  EXPECT_EQ(check_brep_topology(b, 0), 0);
  const auto inside = [&](vec3 p) {
    bool interior;
    const double d = polyline_distance(centre, c.closed, p, &interior);
    return interior && d < c.outer && d > c.inner;
  };
  const auto* solid = rec<gco::bsolid>(b, 0);
  ASSERT_EQ(solid->nshells, c.shells);
  int fi = 0;
  for (int sh = 0; sh < solid->nshells; ++sh) {
    std::set<int> edges, verts;
    int loops = 0;
    for (int q = 0; q < solid->nfaces[sh]; ++q, ++fi) {
      const int fid = solid->faceid[fi];
      const auto* f = rec<gco::face>(b, fid);
      loops += f->ndom;
      int first = 0;
      std::vector<vec3> loop_uv;
      for (int d = 0; d < f->ndom; ++d) {
        for (int k = first; k < first + f->nedges[d]; ++k) {
          SCOPED_TRACE("face " + std::to_string(fid) + " use " + std::to_string(k));
          gco::pcurve* pc = f->edgecurve[k];
          ASSERT_NE(pc, nullptr);
          constexpr int n = 17;
          std::vector<double> t(n), uvw(3 * n), uv(2 * n), P(3 * n);
          for (int i = 0; i < n; ++i) t[i] = i / double(n - 1);
          ASSERT_EQ(eval_pcurve_points(pc, n, t.data(), 1, uvw.data()), 0);
          for (int i = 0; i < n; ++i) {
            uv[2 * i] = uvw[3 * i];
            uv[2 * i + 1] = uvw[3 * i + 1];
            if (d == 0) loop_uv.push_back({uv[2 * i], uv[2 * i + 1], 0});
          }
          ASSERT_EQ(eval_surface_points(b, f->surfid, n, uv.data(), P.data()), 0);
          const int e = f->edgeptr[k];
          ASSERT_GT(e, 0);
          edges.insert(e);
          const auto* ed = rec<gco::edge>(b, e);
          for (int i = 0; i < n; ++i)
            EXPECT_LT(distance_to_edge_curve(b, ed->curvid, at(&P[3 * i])), 1e-6) << i;
          const int v0 = f->direction[k] > 0 ? ed->vertid[0] : ed->vertid[1];
          const int v1 = f->direction[k] > 0 ? ed->vertid[1] : ed->vertid[0];
          verts.insert(v0);
          verts.insert(v1);
          EXPECT_LT(norm(sub(at(&P[0]), at(rec<gco::vertex>(b, v0)->org))), 1e-7);
          EXPECT_LT(norm(sub(at(&P[3 * (n - 1)]), at(rec<gco::vertex>(b, v1)->org))), 1e-7);
        }
        first += f->nedges[d];
      }
      // The normal inside the first loop points out of the solid.
      vec3 mid = {0, 0, 0};
      for (const vec3& q2 : loop_uv) mid = add(mid, q2, 1.0 / loop_uv.size());
      const vec3 edge_uv = loop_uv[loop_uv.size() / 8];
      const vec3 inner_uv = b->slots[f->surfid].header->type == GCO_PLANE
                                ? add(edge_uv, sub(mid, edge_uv), c.inner > 0 ? 0.05 : 0.3)
                                : mid;
      const double uv[2] = {inner_uv[0], inner_uv[1]};
      double d9[9];
      ASSERT_EQ(eval_surface_points_derivs(b, f->surfid, 1, uv, d9), 0);
      const vec3 P = at(d9), N = unit(cross(at(d9 + 3), at(d9 + 6)));
      const vec3 out_n = {f->dirn * N[0], f->dirn * N[1], f->dirn * N[2]};
      const double eps = 1e-3 * (c.outer - c.inner);
      EXPECT_TRUE(inside(add(P, out_n, -eps))) << "face " << fid;
      EXPECT_FALSE(inside(add(P, out_n, eps))) << "face " << fid;
    }
    // Euler-Poincare of the shell: V - E + F - (L - F) = 2 (1 - genus).
    const int V = static_cast<int>(verts.size()), E = static_cast<int>(edges.size());
    const int F = solid->nfaces[sh];
    EXPECT_EQ(V - E + F - (loops - F), 2 * (1 - c.genus)) << "shell " << sh;
  }
  // Every vertex on the section circle of its layer about the centre line; walls at their
  // radius from it.
  for (int i = 0; i < b->count; ++i) {
    if (b->slots[i].header->type == GCO_VERTEX) {
      bool interior;
      const double d = polyline_distance(centre, c.closed, at(rec<gco::vertex>(b, i)->org), &interior);
      const double r = std::fabs(d - c.outer) < std::fabs(d - c.inner) ? c.outer : c.inner;
      EXPECT_NEAR(d, r, 1e-5) << "vertex " << i;
    }
    if (b->slots[i].header->type == GCO_PSURFACE || b->slots[i].header->type == GCO_SREVOLUTION) {
      double box[4];
      get_surface_param_box(b, i, box);
      std::vector<double> uv;
      for (int a = 0; a <= 12; ++a)
        for (int e = 0; e <= 12; ++e) {
          uv.push_back(box[0] + (box[2] - box[0]) * a / 12.0);
          uv.push_back(box[1] + (box[3] - box[1]) * e / 12.0);
        }
      std::vector<double> P(uv.size() / 2 * 3);
      ASSERT_EQ(eval_surface_points(b, i, static_cast<int>(uv.size() / 2), uv.data(), P.data()), 0);
      double worst = 0.0;
      for (size_t k = 0; k < P.size() / 3; ++k) {
        bool interior;
        const double d = polyline_distance(centre, c.closed, at(&P[3 * k]), &interior);
        const double r = std::fabs(d - c.outer) < std::fabs(d - c.inner) ? c.outer : c.inner;
        worst = std::fmax(worst, std::fabs(d - r));
      }
      EXPECT_LT(worst, c.wall_tol) << "surface " << i;
    }
  }
  TopoDS_Shape shape;
  std::string why;
  ASSERT_EQ(occtbrep::to_occt_shape(b, 0, 1e-7, &shape, &why), 0) << why;
  EXPECT_TRUE(occtbrep::occt_valid(shape));
  EXPECT_NEAR(occtbrep::occt_volume(shape), c.volume, c.volume_tol * c.volume);
}

}  // namespace

namespace {

constexpr int kSamples = 2000;

TEST_F(PipeBrep, StraightPipeIsTheTwentyFiveSlotSolid) {
  facefix::fixture_block fb;
  const std::vector<int32_t> ids = {add_line(&fb.b, {1, 2, 3}, {4, 6, 3})};
  pipe_request r(77, ids, 0.5, 0.0, 1e-4);
  ASSERT_EQ(convert_pipe_to_brep(&r.s, &fb.b, &out), 0);
  const pipe_case c{"straight", layout_types(1, 1, true, GCO_STRING), 25, 1, 0, 0.5, 0.0,
                    kPi * 0.25 * 5.0, 1e-6, 1e-5, false};
  check_pipe_solid(&out, c, sample_centre(&fb.b, ids, kSamples));
  EXPECT_EQ(bsolid_face_count(rec<gco::bsolid>(&out, 0)), 4);
}

TEST_F(PipeBrep, HollowPipeHasTwoLoopCapsAndFortyFiveSlots) {
  facefix::fixture_block fb;
  const std::vector<int32_t> ids = {add_line(&fb.b, {0, 0, 0}, {0, 0, 4})};
  pipe_request r(77, ids, 0.8, 0.3, 1e-4);
  ASSERT_EQ(convert_pipe_to_brep(&r.s, &fb.b, &out), 0);
  const pipe_case c{"hollow", layout_types(1, 2, true, GCO_STRING), 45, 1, 1, 0.8, 0.3,
                    kPi * (0.64 - 0.09) * 4.0, 1e-6, 1e-5, false};
  check_pipe_solid(&out, c, sample_centre(&fb.b, ids, kSamples));
  for (int cap : {2, 12}) {
    const auto* f = rec<gco::face>(&out, cap);
    ASSERT_EQ(f->ndom, 2);
    EXPECT_EQ(f->direction[2], -1);
    EXPECT_EQ(f->direction[3], -1);
  }
}

TEST_F(PipeBrep, InnerRadiusEqualToOuterGivesASolidPipe) {
  facefix::fixture_block fb;
  const std::vector<int32_t> ids = {add_line(&fb.b, {0, 0, 0}, {3, 0, 0})};
  pipe_request r(77, ids, 0.5, 0.5, 1e-4);
  ASSERT_EQ(convert_pipe_to_brep(&r.s, &fb.b, &out), 0);
  EXPECT_EQ(out.count, 25);
}

TEST_F(PipeBrep, BendIsATorusSegmentWithItsFirstSeamInside) {
  facefix::fixture_block fb;
  const vec3 C = {1, -1, 2}, X = unit({1, 1, 0}), Y = unit({-1, 1, 1}), Z = cross(X, Y);
  const vec3 Yo = unit(cross(Z, X));
  const double R = 3.0, r = 0.5, sweep = kPi / 2;
  const std::vector<int32_t> ids = {add_arc(&fb.b, C, X, Yo, R, 0.0, sweep)};
  pipe_request r2(77, ids, r, 0.0, 1e-4);
  ASSERT_EQ(convert_pipe_to_brep(&r2.s, &fb.b, &out), 0);
  const pipe_case c{"bend", layout_types(1, 1, true, GCO_CONIC), 25, 1, 0, r, 0.0,
                    kPi * r * r * R * sweep, 1e-6, 1e-5, false};
  check_pipe_solid(&out, c, sample_centre(&fb.b, ids, kSamples));
  // Vertex 0 (angle 0 of the first section) lies towards the bend's centre.
  const vec3 P0 = add(C, X, R);
  const vec3 v0 = at(rec<gco::vertex>(&out, 4 * 1 * 1 + 5 + 2 * 6)->org);
  EXPECT_LT(norm(sub(v0, add(P0, sub(C, P0), r / R))), 1e-9);
}

TEST_F(PipeBrep, TwoArcsOfAFullTurnMakeARingWithoutCaps) {
  facefix::fixture_block fb;
  const vec3 C = {0.5, 0.5, -1}, X = {1, 0, 0}, Y = {0, 1, 0};
  const double R = 3.0, r = 0.5;
  const std::vector<int32_t> ids = {add_arc(&fb.b, C, X, Y, R, 0.0, kPi),
                                    add_arc(&fb.b, C, X, Y, R, kPi, 2 * kPi)};
  pipe_request rq(77, ids, r, 0.0, 1e-4);
  ASSERT_EQ(convert_pipe_to_brep(&rq.s, &fb.b, &out), 0);
  std::vector<int> types = {26};
  for (int i = 0; i < 4; ++i) types.insert(types.end(), {9, 25});
  const std::vector<int> rest = runs({{24, 8}, {2, 8}, {23, 4}});
  types.insert(types.end(), rest.begin(), rest.end());
  std::vector<vec3> centre = sample_centre(&fb.b, ids, kSamples);
  centre.pop_back();  // the closing point repeats the first
  const pipe_case c{"ring", types, 29, 1, 1, r, 0.0, 2 * kPi * kPi * R * r * r, 1e-6, 1e-5, true};
  check_pipe_solid(&out, c, centre);
  EXPECT_EQ(bsolid_face_count(rec<gco::bsolid>(&out, 0)), 4);
}

TEST_F(PipeBrep, SBendOfTwoArcsCarriesItsSeamAcrossTheJoint) {
  facefix::fixture_block fb;
  const double R = 3.0, r = 0.5;
  const std::vector<int32_t> ids = {add_arc(&fb.b, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, R, -kPi / 2, 0.0),
                                    add_arc(&fb.b, {6, 0, 0}, {-1, 0, 0}, {0, 1, 0}, R, 0.0, kPi / 2)};
  pipe_request rq(77, ids, r, 0.0, 1e-4);
  ASSERT_EQ(convert_pipe_to_brep(&rq.s, &fb.b, &out), 0);
  const pipe_case c{"S-bend", layout_types(2, 1, true, GCO_CONIC), 39, 1, 0, r, 0.0,
                    kPi * r * r * R * kPi, 1e-6, 1e-5, false};
  check_pipe_solid(&out, c, sample_centre(&fb.b, ids, kSamples));
  // The seam at angle 0 starts on the inside of the first bend and, carried on, lies on
  // the outside of the second one at its end.
  const int v = 4 * 2 + 5 + 2 * 10;
  EXPECT_LT(norm(sub(at(rec<gco::vertex>(&out, v)->org), {0, -2.5, 0})), 1e-9);
  EXPECT_LT(norm(sub(at(rec<gco::vertex>(&out, v + 4)->org), {6, 3.5, 0})), 1e-9);
}

TEST_F(PipeBrep, HollowSplinePipeHasTwoWallLayers) {
  facefix::fixture_block fb;
  const std::vector<int32_t> ids = {add_line_pcurve(&fb.b, {0, 1, 0}, {4, 1, 3})};
  pipe_request rq(77, ids, 0.9, 0.4, 1e-4);
  ASSERT_EQ(convert_pipe_to_brep(&rq.s, &fb.b, &out), 0);
  const pipe_case c{"hollow spline", layout_types(1, 2, false, 0), 45, 1, 1, 0.9, 0.4,
                    kPi * (0.81 - 0.16) * 5.0, 1e-6, 1e-5, false};
  check_pipe_solid(&out, c, sample_centre(&fb.b, ids, kSamples));
}

TEST_F(PipeBrep, SplineWayWallsStayWithinTheToleranceOfTheCentreLine) {
  struct spline_case {
    const char* name;
    std::function<std::vector<int32_t>(gco_block*)> curves;
    int m;
    double volume;
  };
  const double r = 0.5, R = 3.0, tol = 1e-4;
  const std::vector<spline_case> cases = {
      {"straight pcurve", [](gco_block* b) { return std::vector<int32_t>{add_line_pcurve(b, {1, 1, 1}, {1, 5, 4})}; },
       1, kPi * r * r * 5.0},
      {"rational quarter", [&](gco_block* b) { return std::vector<int32_t>{add_quarter_pcurve(b, {1, 2, 0}, R)}; },
       1, kPi * r * r * R * kPi / 2},
      {"string then pcurve",
       [](gco_block* b) {
         return std::vector<int32_t>{add_line(b, {0, 0, 0}, {2, 0, 0}), add_line_pcurve(b, {2, 0, 0}, {5, 0, 0})};
       },
       2, kPi * r * r * 5.0},
  };
  for (const spline_case& sc : cases) {
    facefix::fixture_block fb;
    const std::vector<int32_t> ids = sc.curves(&fb.b);
    pipe_request rq(77, ids, r, 0.0, tol);
    free_gco_block(&out);
    ASSERT_EQ(convert_pipe_to_brep(&rq.s, &fb.b, &out), 0) << sc.name;
    for (int id : ids) EXPECT_EQ(fb.b.slots[id].header->type, GCO_PCURVE) << sc.name;
    const pipe_case c{sc.name, layout_types(sc.m, 1, false, 0), 14 * sc.m + 11, 1, 0, r, 0.0,
                      sc.volume, 1e-3, tol + 1e-5, false};
    check_pipe_solid(&out, c, sample_centre(&fb.b, ids, kSamples));
    // Consecutive pieces share their section: the end columns of one piece's nets are the
    // start columns of the next one's, point for point.
    for (int k = 0; k + 1 < sc.m; ++k)
      for (int h = 0; h < 2; ++h) {
        const auto* a = rec<gco::psurface>(&out, 3 + 4 * k + 2 * h);
        const auto* z = rec<gco::psurface>(&out, 3 + 4 * (k + 1) + 2 * h);
        for (int row = 0; row < a->nrows; ++row) {
          const double* pa = a->rows[row] + 4 * (a->ncols - 1);
          const double* pz = z->rows[row];
          for (int q = 0; q < 3; ++q) EXPECT_NEAR(pa[q] + a->origin[q], pz[q] + z->origin[q], 1e-12);
          EXPECT_EQ(pa[3], pz[3]);
        }
      }
    // Edge curves start at their own origin.
    for (int e = 4 * sc.m + 5 + 4 * sc.m + 2; e < 4 * sc.m + 5 + 2 * (4 * sc.m + 2); ++e)
      for (int q = 0; q < 3; ++q) EXPECT_EQ(rec<gco::pcurve>(&out, e)->points[q], 0.0);
  }
}

// A string of one section through the points.
int add_polyline(gco_block* b, const std::vector<vec3>& pts) {
  std::vector<double> xyz;
  for (const vec3& p : pts) xyz.insert(xyz.end(), p.begin(), p.end());
  return facefix::add_entity(b, GCO_STRING, 'g',
                             create_string({{301, static_cast<int32_t>(pts.size()), xyz.data()}, {304, 0, nullptr}}));
}

// A centre line of one string of several points is piped along every segment: one spline
// piece per segment, each section centred on its point of the string.
TEST_F(PipeBrep, StringOfSeveralPointsIsPipedAlongEverySegment) {
  const double r = 0.5;
  {
    facefix::fixture_block fb;
    const std::vector<vec3> line = {{0, 0, 0}, {2, 0, 0}, {5, 0, 0}};
    const std::vector<int32_t> ids = {add_polyline(&fb.b, line)};
    pipe_request rq(77, ids, r, 0.0, 1e-4);
    ASSERT_EQ(convert_pipe_to_brep(&rq.s, &fb.b, &out), 0);
    EXPECT_EQ(fb.b.slots[ids[0]].header->type, GCO_PCURVE);
    const pipe_case c{"straight string of three points", layout_types(2, 1, false, 0), 39, 1, 0, r, 0.0,
                      kPi * r * r * 5.0, 1e-3, 1e-4 + 1e-5, false};
    check_pipe_solid(&out, c, line);
    free_gco_block(&out);
  }
  // Bent by 30 degrees at the inner point: the sections sit on the three points, the caps
  // square to the end segments, the walls within 1 % of the radius from the string.
  facefix::fixture_block fb;
  const vec3 bend = {4, 0, 0}, last = add(bend, {std::cos(kPi / 6), std::sin(kPi / 6), 0}, 4.0);
  const std::vector<vec3> line = {{0, 0, 0}, bend, last};
  pipe_request rq(77, {add_polyline(&fb.b, line)}, r, 0.0, 1e-4);
  ASSERT_EQ(convert_pipe_to_brep(&rq.s, &fb.b, &out), 0);
  ASSERT_EQ(out.count, 39);
  EXPECT_EQ(check_brep_topology(&out, 0), 0);
  const int first_vertex = 4 * 2 + 5 + 2 * 10;
  for (int j = 0; j < 3; ++j) {
    const vec3 a = at(rec<gco::vertex>(&out, first_vertex + 2 * j)->org);
    const vec3 z = at(rec<gco::vertex>(&out, first_vertex + 2 * j + 1)->org);
    EXPECT_NEAR(norm(sub(a, line[j])), r, 1e-12) << j;
    EXPECT_NEAR(norm(sub(z, line[j])), r, 1e-12) << j;
    EXPECT_LT(norm(sub(add(a, z), add(line[j], line[j]))), 1e-12) << j;
  }
  for (const auto& [slot, at_point, along] : {std::tuple{1, line[0], sub(bend, line[0])},
                                              std::tuple{11, last, sub(last, bend)}}) {
    const auto* pl = rec<gco::plane>(&out, slot);
    EXPECT_LT(norm(sub(at(pl->org), at_point)), 1e-12) << slot;
    EXPECT_NEAR(std::fabs(dot(unit({pl->a, pl->b, pl->c}), unit(along))), 1.0, 1e-12) << slot;
  }
  for (int i = 3; i <= 9; i += 2) {
    ASSERT_EQ(out.slots[i].header->type, GCO_PSURFACE);
    double box[4];
    get_surface_param_box(&out, i, box);
    std::vector<double> uv;
    for (int a = 0; a <= 20; ++a)
      for (int e = 0; e <= 20; ++e) uv.insert(uv.end(), {box[0] + (box[2] - box[0]) * a / 20, box[1] + (box[3] - box[1]) * e / 20});
    std::vector<double> P(uv.size() / 2 * 3);
    ASSERT_EQ(eval_surface_points(&out, i, static_cast<int>(uv.size() / 2), uv.data(), P.data()), 0);
    for (size_t k = 0; k < P.size() / 3; ++k) {
      bool interior;
      EXPECT_LT(polyline_distance(line, false, at(&P[3 * k]), &interior), 1.01 * r) << i;
    }
  }
  TopoDS_Shape shape;
  std::string why;
  ASSERT_EQ(occtbrep::to_occt_shape(&out, 0, 1e-7, &shape, &why), 0) << why;
  EXPECT_TRUE(occtbrep::occt_valid(shape));
  EXPECT_NEAR(occtbrep::occt_volume(shape), kPi * r * r * 8.0, 0.02 * kPi * r * r * 8.0);
}

// A wall surface that cannot be made ends the analytic way with its one message: a string
// that is not one straight segment, or a curve that is neither string nor conic.
TEST_F(PipeBrep, WallThatCannotBeMadeIsReportedAsSuch) {
  struct wall_case {
    const char* name;
    std::function<std::vector<int32_t>(gco_block*)> curves;
    bool analytic_only;  // through convert_analytic_pipe_to_brep
  };
  const std::vector<wall_case> cases = {
      {"string of three points", [](gco_block* b) { return std::vector<int32_t>{add_polyline(b, {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}})}; }, true},
      {"string of two sections",
       [](gco_block* b) {
         const double a[6] = {0, 0, 0, 2, 0, 0}, z[6] = {2, 0, 0, 2, 3, 0};
         return std::vector<int32_t>{facefix::add_entity(b, GCO_STRING, 'g', create_string({{302, 2, a}, {302, 2, z}, {304, 0, nullptr}}))};
       },
       false},
      {"string of two sections, the first of three points",
       [](gco_block* b) {
         const double a[9] = {0, 0, 0, 2, 0, 0, 4, 0, 0}, z[6] = {4, 0, 0, 4, 3, 0};
         return std::vector<int32_t>{facefix::add_entity(
             b, GCO_STRING, 'g', create_string({{301, 3, a}, {302, 2, z}, {304, 0, nullptr}}))};
       },
       false},
      {"arc then pcurve",
       [](gco_block* b) {
         return std::vector<int32_t>{add_arc(b, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3.0, 0.0, kPi / 2),
                                     add_line_pcurve(b, {0, 3, 0}, {-2, 3, 0})};
       },
       true},
  };
  for (const wall_case& c : cases) {
    SCOPED_TRACE(c.name);
    testlog::captured_log log;
    facefix::fixture_block fb;
    pipe_request rq(77, c.curves(&fb.b), 0.5, 0.2, 1e-4);
    const int rc = c.analytic_only ? convert_analytic_pipe_to_brep(&rq.s, &fb.b, &out)
                                   : convert_pipe_to_brep(&rq.s, &fb.b, &out);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(out.slots, nullptr);
    EXPECT_EQ(log.text(), "Error in generation of pipe surfaces\n");
  }
}

TEST_F(PipeBrep, LineThenArcFailsInTheSplitAndKeepsThePcurve) {
  testlog::captured_log log;
  facefix::fixture_block fb;
  const std::vector<int32_t> ids = {add_line(&fb.b, {0, 0, 0}, {3, 0, 0}),
                                    add_arc(&fb.b, {3, 2, 0}, {1, 0, 0}, {0, 1, 0}, 2.0, -kPi / 2, 0.0)};
  pipe_request rq(77, ids, 0.5, 0.0, 1e-4);
  ASSERT_EQ(convert_pipe_to_brep(&rq.s, &fb.b, &out), -1);
  EXPECT_EQ(out.slots, nullptr);
  EXPECT_EQ(fb.b.slots[ids[0]].header->type, GCO_PCURVE);
  EXPECT_EQ(rec<gco::pcurve>(&fb.b, ids[0])->degree, 1);
  EXPECT_NE(log.text().find("Error - unsupported curve for split contour - type 2"), std::string::npos)
      << log.text();
}

TEST_F(PipeBrep, TrimmedCentreLineStaysTrimmedWhenALaterPieceFails) {
  testlog::captured_log log;
  facefix::fixture_block fb;
  const double pts[8] = {0, 0, 0, 1, 4, 0, 0, 1}, knots[2] = {0, 1}, ext[2] = {0.25, 0.75}, o[3] = {0, 0, 0};
  const int trimmed = facefix::add_entity(&fb.b, GCO_PCURVE, 'g',
                                          create_pcurve(702, 1, 2, pts, knots, o, 1, ext, 0, 0, 0, 0, 0));
  const double still[8] = {3, 0, 0, 1, 3, 0, 0, 1};
  const int stuck = facefix::add_entity(&fb.b, GCO_PCURVE, 'g',
                                        create_pcurve(702, 1, 2, still, knots, o, 0, ext, 0, 0, 0, 0, 0));
  pipe_request rq(77, {trimmed, stuck}, 0.5, 0.0, 1e-4);
  ASSERT_EQ(convert_pipe_to_brep(&rq.s, &fb.b, &out), -1);
  EXPECT_EQ(out.slots, nullptr);
  const auto* pc = rec<gco::pcurve>(&fb.b, trimmed);
  EXPECT_EQ(pc->trim_flag, 0);
  double ends[6];
  const double t01[2] = {0, 1};
  ASSERT_EQ(eval_pcurve_points(const_cast<gco::pcurve*>(pc), 2, t01, 1, ends), 0);
  EXPECT_NEAR(ends[0], 1.0, 1e-12);
  EXPECT_NEAR(ends[3], 3.0, 1e-12);
  EXPECT_NE(log.text().find("Error in evaluating pipe calculation positions"), std::string::npos);
}

TEST_F(PipeBrep, RequestsThatAreNoPipeFailWithoutABlock) {
  facefix::fixture_block fb;
  const int pt = facefix::add_entity(&fb.b, GCO_PLANE, 'g', create_plane(0));
  const int line = add_line(&fb.b, {0, 0, 0}, {1, 0, 0});
  {
    pipe_request rq(77, {line}, 0.0, 0.0, 1e-4);
    EXPECT_EQ(convert_pipe_to_brep(&rq.s, &fb.b, &out), -1);
  }
  {
    pipe_request rq(77, {pt}, 0.5, 0.0, 1e-4);
    EXPECT_EQ(convert_pipe_to_brep(&rq.s, &fb.b, &out), -1);
  }
  {
    pipe_request rq(77, {999}, 0.5, 0.0, 1e-4);
    EXPECT_EQ(convert_pipe_to_brep(&rq.s, &fb.b, &out), -1);
  }
  EXPECT_EQ(out.slots, nullptr);
}

}  // namespace
