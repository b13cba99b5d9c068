// The face transform and a whole B-rep solid moved through the dispatcher: shared curves
// and vertices move once and before the faces, faces of every shell turn under a mirror,
// uv curves scale where a parameter measures length.
#include <gtest/gtest.h>

#include <cmath>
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
#include "gco/records/string.h"
#include "gco/records/vertex.h"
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
  int plane_face = 0, cyl_face = 0, solid = 0;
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
