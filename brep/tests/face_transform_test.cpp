// The face transform and a whole B-rep solid moved through the dispatcher: shared curves
// and vertices move once and before the faces, faces of every shell turn under a mirror,
// uv curves scale where a parameter measures length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "brep/faces/face_boundary.h"
#include "brep/faces/face_transform.h"
#include "gco/records/bsolid.h"
#include "gco/records/cone.h"
#include "gco/records/cylinder.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/tests/support/surface_fixtures.h"
#include "geometry/tests/support/transform_cases.h"
#include "geometry/transforms/transform_dispatch.h"

namespace {

struct edge_data_call {
  int face;
  double tol;
};
std::vector<edge_data_call> g_edge_data_calls;
std::vector<std::vector<double>> g_vertex_seen;  // vertex positions when each face moved
gco_block* g_block = nullptr;
std::vector<int> g_vertices;

int record_edge_data(gco_block*, int face, double tol, int flag) {
  EXPECT_EQ(flag, 1);
  g_edge_data_calls.push_back({face, tol});
  return 0;
}

int face_after_vertices(gco_block* block, int id, const gco_transform& M, const gco_transform& R, double s,
                        double d) {
  std::vector<double> seen;
  for (int v : g_vertices)
    for (int k = 0; k < 3; ++k) seen.push_back(static_cast<gco::vertex*>(g_block->slots[v].record)->org[k]);
  g_vertex_seen.push_back(seen);
  return transform_face(block, id, M, R, s, d);
}

class BrepTransform : public tcase::BlockTest {
 protected:
  void SetUp() override {
    tcase::BlockTest::SetUp();
    g_edge_data_calls.clear();
    g_vertex_seen.clear();
    g_vertices.clear();
    g_block = &block;
    face_transform_hooks hooks;
    hooks.transform_face = transform_face;
    hooks.generate_face_edge_data = record_edge_data;
    set_face_transform_hooks(hooks);
  }
  void TearDown() override {
    set_face_transform_hooks(face_transform_hooks{});
    tcase::BlockTest::TearDown();
  }
  int vertex(double x, double y, double z) {
    const double p[3] = {x, y, z};
    const int id = add(GCO_VERTEX, create_vertex(2300, p, 0, 0, nullptr));
    g_vertices.push_back(id);
    return id;
  }
  int edge(int v0, int v1) {
    const double* a = rec<gco::vertex>(v0)->org;
    const double* b = rec<gco::vertex>(v1)->org;
    const double pts[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
    const int curve = add(GCO_STRING, create_string({gco::string_item{303, 2, pts}}));
    gco::edge* e = create_edge(0);
    e->curvid = curve;
    e->vertid[0] = v0;
    e->vertid[1] = v1;
    return add(GCO_EDGE, e);
  }
  int face(int surface, std::vector<int> uses) {
    gco::face* f = create_face(2100, 0, surface, 1, (int)uses.size(), 1);
    f->nedges[0] = (int)uses.size();
    for (size_t i = 0; i < uses.size(); ++i) f->edgeptr[i] = uses[i];
    return add(GCO_FACE, f);
  }
  // Two triangles sharing the edge v0-v1, one face per shell: a plane face and a face on
  // a cylinder.
  void build_two_shell_solid() {
    add(GCO_POINT, create_point(0));
    const int v0 = vertex(0, 0, 0), v1 = vertex(1, 0, 0), v2 = vertex(0, 1, 0), v3 = vertex(0, -1, 0);
    const int shared = edge(v0, v1);
    const int a1 = edge(v1, v2), a2 = edge(v2, v0), b1 = edge(v1, v3), b2 = edge(v3, v0);
    const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    const int pl = add(GCO_PLANE, create_plane(2500, 0, 0, 1, 0, org, u, v));
    const int cy = add(GCO_CYLINDER, create_cylinder(-1));
    plane_face = face(pl, {shared, a1, a2});
    cyl_face = face(cy, {-shared, b1, b2});
    const int32_t nfaces[2] = {1, 1}, ids[2] = {plane_face, cyl_face};
    solid = add(GCO_BSOLID, create_bsolid(2400, 1, 2, nfaces, ids));
  }
  // One face on a quarter sweep (generator x = 2 from z = 0 to 1, about z, angles 0 to
  // pi/2) bounded by its four iso-curves, each use with its uv line, in a solid of its own.
  // The loop runs counter-clockwise in (u, v).
  void build_quarter_sweep_solid() {
    add(GCO_POINT, create_point(0));
    const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1}, g0[3] = {2, 0, 0}, g1[3] = {2, 0, 1};
    gco::string* axis = surftest::line(o, z);
    gco::generator* gen = surftest::gen(GCO_STRING, surftest::line(g0, g1));
    const int surf = add(GCO_SREVOLUTION, create_srevolution(1300, 0, kQuarter, &axis, &gen));
    free_string(&axis);
    free_generator(&gen);
    const int v00 = vertex(2, 0, 0), v10 = vertex(2, 0, 1), v11 = vertex(0, 2, 1), v01 = vertex(0, 2, 0);
    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, top[3] = {0, 0, 1};
    const int e1 = edge(v00, v10), e3 = edge(v11, v01);
    const int e2 = arc_edge(v10, v11, top, x, y), e4 = arc_edge(v00, v01, o, x, y);
    srev_face = face(surf, {e1, e2, e3, e4});
    gco::face* f = rec<gco::face>(srev_face);
    f->direction[3] = -1;  // the arc at z = 0 runs from (2, 0, 0) to (0, 2, 0)
    const double uv[4][4] = {{0, 0, 1, 0}, {1, 0, 1, kQuarter}, {1, kQuarter, 0, kQuarter}, {0, kQuarter, 0, 0}};
    for (int i = 0; i < 4; ++i) create_line_pcurve(uv[i][0], uv[i][1], 0, uv[i][2], uv[i][3], 0, &f->edgecurve[i]);
    const int32_t nfaces[1] = {1}, ids[1] = {srev_face};
    solid = add(GCO_BSOLID, create_bsolid(2400, 1, 1, nfaces, ids));
  }
  int arc_edge(int v0, int v1, const double* c, const double* x, const double* y) {
    gco::edge* e = create_edge(0);
    e->curvid = add(GCO_CONIC, surftest::arc(c, 2, x, y, 0, kQuarter));
    e->vertid[0] = v0;
    e->vertid[1] = v1;
    return add(GCO_EDGE, e);
  }
  // The face's normal at (u, v): dirn times the surface's du x dv, unit length.
  void face_normal(double u, double v, double* n) {
    const gco::face* f = rec<gco::face>(srev_face);
    const double uv[2] = {u, v};
    double d[9];
    ASSERT_EQ(eval_surface_points_derivs(&block, f->surfid, 1, uv, d), 0);
    n[0] = d[4] * d[8] - d[5] * d[7];
    n[1] = d[5] * d[6] - d[3] * d[8];
    n[2] = d[3] * d[7] - d[4] * d[6];
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int k = 0; k < 3; ++k) n[k] *= f->dirn / len;
  }
  static constexpr double kQuarter = 1.57079632679489661923;
  int plane_face = 0, cyl_face = 0, srev_face = 0, solid = 0;
};

TEST_F(BrepTransform, SharedEntitiesMoveOnceAndBeforeTheFaces) {
  build_two_shell_solid();
  face_transform_hooks hooks;
  hooks.transform_face = face_after_vertices;
  hooks.generate_face_edge_data = record_edge_data;
  set_face_transform_hooks(hooks);
  std::vector<double> before;
  for (int v : g_vertices)
    for (int k = 0; k < 3; ++k) before.push_back(rec<gco::vertex>(v)->org[k]);
  EXPECT_EQ(move(solid, tcase::transform_set(false)[4].M), 0);
  const gco_transform M = tcase::transform_set(false)[4].M;
  std::vector<double> want = before;
  for (size_t i = 0; i < want.size(); i += 3) apply_transform_point(M, &want[i]);
  ASSERT_EQ(g_vertex_seen.size(), 2u);  // both faces, each once
  for (const auto& seen : g_vertex_seen)
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(seen[i], want[i], 1e-12);
  // The shared edge's curve moved once as well: it still joins its moved vertices.
  const auto* e = rec<gco::edge>(rec<gco::face>(plane_face)->edgeptr[0]);
  const double* p = rec<gco::string>(e->curvid)->sections[0].points;
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], rec<gco::vertex>(e->vertid[0])->org[k], 1e-12);
}

TEST_F(BrepTransform, MirrorTurnsTheFacesOfEveryShell) {
  build_two_shell_solid();
  run_options.units_factor = 25.4;
  const double r[9] = {-1, 0, 0, 0, 1, 0, 0, 0, 1}, t[3] = {0, 0, 0};
  EXPECT_EQ(move(solid, make_gco_transform(r, 1, t)), 0);
  EXPECT_EQ(rec<gco::face>(plane_face)->dirn, -1);
  gco::face* cf = rec<gco::face>(cyl_face);
  EXPECT_EQ(cf->dirn, 1);
  // The cylinder face's loop runs the other way, each use reversed.
  EXPECT_EQ(cf->edgeptr[2], -rec<gco::face>(plane_face)->edgeptr[0]);
  EXPECT_LT(cf->direction[0], 0);
  // Only the face on the analytic surface gets its edge data made again.
  ASSERT_EQ(g_edge_data_calls.size(), 1u);
  EXPECT_EQ(g_edge_data_calls[0].face, cyl_face);
  EXPECT_NEAR(g_edge_data_calls[0].tol, 1e-4 / 25.4, 1e-18);
  run_options.units_factor = 1e-4;
  g_edge_data_calls.clear();
  EXPECT_EQ(move(solid, make_gco_transform(r, 1, t)), 0);
  ASSERT_EQ(g_edge_data_calls.size(), 1u);
  EXPECT_DOUBLE_EQ(g_edge_data_calls[0].tol, 1e-4);
}

TEST_F(BrepTransform, CylinderFaceLoopIsReversedInOrder) {
  build_two_shell_solid();
  gco::face* cf = rec<gco::face>(cyl_face);
  const std::vector<int> uses(cf->edgeptr, cf->edgeptr + 3);
  const double r[9] = {-1, 0, 0, 0, 1, 0, 0, 0, 1}, t[3] = {0, 0, 0};
  gco_transform M = make_gco_transform(r, 1, t), R = M;
  EXPECT_EQ(transform_face(&block, cyl_face, M, R, 1, -1), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(cf->edgeptr[i], uses[2 - i]);
}

TEST_F(BrepTransform, MirroredCylinderFaceWithUvCurves) {
  build_two_shell_solid();
  gco::face* cf = rec<gco::face>(cyl_face);
  gco::pcurve* uv = nullptr;
  create_line_pcurve(0, 0, 0, 1, 2, 0, &uv);
  cf->edgecurve[0] = uv;
  const double r[9] = {-1, 0, 0, 0, 1, 0, 0, 0, 1}, t[3] = {0, 0, 0};
  const gco_transform M = make_gco_transform(r, 1, t);
  ASSERT_EQ(transform_face(&block, cyl_face, M, M, 1, -1), 0);
  // The use moved to the end of the loop and its uv curve now runs from (1, 2) to (0, 0).
  gco::pcurve* moved = cf->edgecurve[2];
  ASSERT_NE(moved, nullptr);
  EXPECT_DOUBLE_EQ(moved->origin[0] + moved->points[0], 1);
  EXPECT_DOUBLE_EQ(moved->origin[1] + moved->points[1], 2);
}

// Mirrored with the solid, the surface of revolution covers the mirrored quarter at the same
// (u, v): every uv curve still lies on its moved edge, the loop keeps its order and its
// sense in (u, v), and the face's normal is the mirrored normal.
TEST_F(BrepTransform, MirroredQuarterSweepFaceKeepsItsUvCurvesAndItsSide) {
  for (int which : {2, 4}) {  // mirror; mirror with scale 2 and translation
    const tcase::named_transform nt = tcase::transform_set(false)[which];
    SCOPED_TRACE(nt.name);
    free_gco_block(&block);
    g_edge_data_calls.clear();
    build_quarter_sweep_solid();
    gco::face* f = rec<gco::face>(srev_face);
    const std::vector<int> uses(f->edgeptr, f->edgeptr + 4), dirs(f->direction, f->direction + 4);
    double normal_before[3];
    face_normal(0.5, 0.7, normal_before);
    EXPECT_EQ(move(solid, nt.M), 0);
    EXPECT_TRUE(g_edge_data_calls.empty());  // nothing to regenerate on this surface
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE("use " + std::to_string(i));
      EXPECT_EQ(f->edgeptr[i], uses[i]);
      EXPECT_EQ(f->direction[i], dirs[i]);
      const auto* e = rec<gco::edge>(f->edgeptr[i]);
      const int curve_type = block.slots[e->curvid].header->type;
      double size = 0;
      for (int k = 0; k <= 200; ++k) {
        const double t = k / 200.0;
        double uv[3], p[3], q[3];
        ASSERT_EQ(eval_pcurve_points(f->edgecurve[i], 1, &t, 1, uv), 0);
        ASSERT_EQ(eval_surface_points(&block, f->surfid, 1, uv, p), 0);
        ASSERT_EQ(surftest::curve_point(curve_type, block.slots[e->curvid].record,
                                        f->direction[i] > 0 ? t : 1 - t, 1, q), 0);
        size = std::max(size, surftest::distance(p, q));
      }
      EXPECT_LT(size, 1e-9);
    }
    // Counter-clockwise in (u, v) still: the signed area of the uv corners.
    double area = 0;
    for (int i = 0; i < 4; ++i) {
      const double t = 0;
      double a[3], b[3];
      eval_pcurve_points(f->edgecurve[i], 1, &t, 1, a);
      eval_pcurve_points(f->edgecurve[(i + 1) % 4], 1, &t, 1, b);
      area += a[0] * b[1] - b[0] * a[1];
    }
    EXPECT_GT(area, 0);
    gco_transform R;
    ASSERT_EQ(derive_transform_values(nt.M, &R, nullptr, nullptr), 0);
    apply_transform_vector(R, normal_before);
    double normal_after[3];
    face_normal(0.5, 0.7, normal_after);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(normal_after[k], normal_before[k], 1e-12);
  }
}

TEST_F(BrepTransform, UvCurvesScaleWhereAParameterMeasuresLength) {
  struct row {
    const char* name;
    int surface_type;
    double s, fu, fv;
  };
  const row rows[] = {{"plane", GCO_PLANE, 2, 2, 2},       {"cone", GCO_CONE, 2, 2, 1},
                      {"cylinder", GCO_CYLINDER, 2, 2, 1}, {"sphere", GCO_SPHERE, 2, 1, 1},
                      {"plane near 1", GCO_PLANE, 1.0000005, 1, 1}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    void* surface = r.surface_type == GCO_PLANE ? static_cast<void*>(create_plane(0))
                    : r.surface_type == GCO_CONE ? static_cast<void*>(create_cone(-1))
                    : r.surface_type == GCO_CYLINDER ? static_cast<void*>(create_cylinder(-1))
                                                     : static_cast<void*>(create_sphere(-1));
    const int surf = add(r.surface_type, surface);
    const int f = face(surf, {0});
    gco::pcurve* uv = nullptr;
    create_line_pcurve(0.5, 1.5, 0, 2, 3, 0, &uv);
    uv->origin[0] = 1;
    uv->origin[1] = 2;
    uv->points[4] = 2;
    uv->points[5] = 3;
    rec<gco::face>(f)->edgecurve[0] = uv;
    const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, t[3] = {0, 0, 0};
    const gco_transform M = make_gco_transform(id, r.s, t);
    EXPECT_EQ(transform_face(&block, f, M, make_gco_transform(id, 1, t), r.s, r.s * r.s * r.s), 0);
    EXPECT_DOUBLE_EQ(uv->origin[0], 1 * r.fu);
    EXPECT_DOUBLE_EQ(uv->origin[1], 2 * r.fv);
    EXPECT_DOUBLE_EQ(uv->points[4], 2 * r.fu);
    EXPECT_DOUBLE_EQ(uv->points[5], 3 * r.fv);
    EXPECT_DOUBLE_EQ(uv->points[7], 1.0);  // weights stay
  }
}

}  // namespace
