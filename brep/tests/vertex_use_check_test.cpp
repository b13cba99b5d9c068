// The vertex check of an edge use on a cube (planes, exact uv lines) and a cylinder (seam
// used both ways, closed circles, fitted uv curves): every vertex of every use is sound; each
// fault gives its code and the distance it measures, against closed forms.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brep/layer_services.h"
#include "brep/prep/vertex_use_check.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/cylinder.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "support/face_fixtures.h"
#include "support/solid_fixtures.h"

namespace {

template <class T>
T* rec(gco_block* b, int id) {
  return static_cast<T*>(b->slots[id].record);
}

// One use of a face: its index among the face's uses, the edge and the use direction.
struct use_ref {
  int face, index, edge, direction;
};

std::vector<use_ref> uses_of(gco_block* b, const std::vector<int>& faces) {
  std::vector<use_ref> out;
  for (int f : faces) {
    gco::face* fr = rec<gco::face>(b, f);
    const int n = face_edge_use_count(fr);
    for (int i = 0; i < n; ++i)
      if (fr->edgeptr[i] > 0) out.push_back({f, i, fr->edgeptr[i], fr->direction[i]});
  }
  return out;
}

class VertexUseCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    install_layer_services();
  }
  void TearDown() override { reset_progress_log(); }

  // The first use of the face on a plane (cube) with the given direction.
  use_ref cube_use(int direction) {
    for (const use_ref& u : uses_of(&fb.b, cube.faces))
      if (u.direction == direction) return u;
    return {-1, -1, -1, 0};
  }
  int check(int vertex, const use_ref& u, double tol, double* dist) {
    return check_vertex_on_edge_use(&fb.b, vertex, u.edge, u.face, cube.solid, tol, u.index,
                                    dist);
  }
  int first_vertex(int edge) { return rec<gco::edge>(&fb.b, edge)->vertid[0]; }
  int second_vertex(int edge) { return rec<gco::edge>(&fb.b, edge)->vertid[1]; }

  facefix::fixture_block fb;
  solidfix::solid_fixture cube = solidfix::add_cube(&fb.b, 1.5);
};

// Both vertices of every use of every face pass, on the cube and on the cylinder as an
// analytic surface, a surface of revolution and a psurface.
TEST_F(VertexUseCheck, EveryUseOfSoundSolidsPasses) {
  using solidfix::surface_form;
  solidfix::solid_fixture cyl = solidfix::add_cylinder_solid(&fb.b, surface_form::analytic);
  solidfix::solid_fixture srev = solidfix::add_cylinder_solid(&fb.b, surface_form::srevolution);
  solidfix::solid_fixture ps = solidfix::add_cylinder_solid(&fb.b, surface_form::psurface);
  ASSERT_GE(cube.solid, 0);
  ASSERT_GE(cyl.solid, 0);
  ASSERT_GE(srev.solid, 0);
  ASSERT_GE(ps.solid, 0);
  struct solid_case {
    const solidfix::solid_fixture* s;
    double tol;
  };
  for (const solid_case& sc : {solid_case{&cube, 1e-9}, solid_case{&cyl, 1e-4},
                               solid_case{&srev, 1e-4}, solid_case{&ps, 1e-4}}) {
    std::vector<use_ref> uses = uses_of(&fb.b, sc.s->faces);
    ASSERT_FALSE(uses.empty());
    for (const use_ref& u : uses)
      for (int end = 0; end < 2; ++end) {
        const int v = rec<gco::edge>(&fb.b, u.edge)->vertid[end];
        double dist = -7.0;
        EXPECT_EQ(check_vertex_on_edge_use(&fb.b, v, u.edge, u.face, sc.s->solid, sc.tol, u.index,
                                           &dist),
                  VERTEX_USE_OK)
            << "face " << u.face << " use " << u.index << " end " << end;
        EXPECT_EQ(dist, -7.0);
      }
  }
}

// Codes 1-3 from the links, whatever the geometry; -1 for a face or use that is not there.
TEST_F(VertexUseCheck, LinkFaultsAndBadArguments) {
  ASSERT_GE(cube.solid, 0);
  const use_ref u = cube_use(1);
  const int v = first_vertex(u.edge);
  // A vertex of the cube that is not on this edge.
  int other = -1;
  for (int i = 0; i < fb.b.count && other < 0; ++i)
    if (gco_slot_type(&fb.b, i) == GCO_VERTEX && i != v && i != second_vertex(u.edge)) other = i;
  ASSERT_GE(other, 0);
  double dist = -7.0;
  struct link_case {
    int vertex, solid, expected;
  };
  const int slot_id = fb.b.slots[v].id;  // the source id, not a gco id
  ASSERT_NE(slot_id, v);
  for (const link_case& c : {link_case{u.edge, cube.solid, VERTEX_USE_NOT_A_VERTEX},
                             link_case{slot_id, cube.solid, VERTEX_USE_NOT_A_VERTEX},
                             link_case{-3, cube.solid, VERTEX_USE_NOT_A_VERTEX},
                             link_case{other, cube.solid, VERTEX_USE_NO_EDGE_LINK},
                             link_case{v, u.face, VERTEX_USE_NO_SOLID_LINK},
                             link_case{v, fb.b.slots[cube.solid].id, VERTEX_USE_NO_SOLID_LINK}}) {
    EXPECT_EQ(check_vertex_on_edge_use(&fb.b, c.vertex, u.edge, u.face, c.solid, 1e-6, u.index,
                                       &dist),
              c.expected)
        << c.vertex;
  }
  EXPECT_EQ(check_vertex_on_edge_use(&fb.b, v, u.edge, u.edge, cube.solid, 1e-6, u.index, &dist),
            -1);
  EXPECT_EQ(check_vertex_on_edge_use(&fb.b, v, u.edge, u.face, cube.solid, 1e-6, 99, &dist), -1);
  EXPECT_EQ(check_vertex_on_edge_use(&fb.b, v, u.edge, u.face, cube.solid, 1e-6, -1, &dist), -1);
  EXPECT_EQ(dist, -7.0);
}

// A vertex moved 0.25 off its curve end: a tolerance of exactly 0.25 passes every test, a
// smaller one gives code 4 with the distance.
TEST_F(VertexUseCheck, DistanceEqualToTolPasses) {
  ASSERT_GE(cube.solid, 0);
  const use_ref u = cube_use(1);
  const int v = second_vertex(u.edge);
  gco::vertex* vr = rec<gco::vertex>(&fb.b, v);
  // Along the outward normal of a face of the cube away from this face: 0.25 off the edge
  // curve and the uv curve's end, exactly representable.
  const double before[3] = {vr->org[0], vr->org[1], vr->org[2]};
  gco::plane* pl = rec<gco::plane>(&fb.b, rec<gco::face>(&fb.b, u.face)->surfid);
  const double n[3] = {pl->uvec[1] * pl->vvec[2] - pl->uvec[2] * pl->vvec[1],
                       pl->uvec[2] * pl->vvec[0] - pl->uvec[0] * pl->vvec[2],
                       pl->uvec[0] * pl->vvec[1] - pl->uvec[1] * pl->vvec[0]};
  for (int i = 0; i < 3; ++i) vr->org[i] = before[i] + 0.25 * n[i];
  struct tol_case {
    double tol;
    int expected;
    double dist;
  };
  for (const tol_case& c : {tol_case{0.25, VERTEX_USE_OK, -7.0},
                            tol_case{0.2499, VERTEX_USE_OFF_CURVE, 0.25}}) {
    double dist = -7.0;
    EXPECT_EQ(check(v, u, c.tol, &dist), c.expected) << c.tol;
    EXPECT_NEAR(dist, c.dist, 1e-15);
  }
}

// A uv curve whose end misses the vertex in the plane: code 5 with the in-plane distance;
// the same face moved along its normal: code 6 with the offset. Without a uv curve both pass.
TEST_F(VertexUseCheck, UvCurveAndSurfaceFaultsOnThePlane) {
  ASSERT_GE(cube.solid, 0);
  const use_ref u = cube_use(1);
  gco::face* fr = rec<gco::face>(&fb.b, u.face);
  gco::pcurve* uv = fr->edgecurve[u.index];
  ASSERT_NE(uv, nullptr);
  ASSERT_EQ(uv->npoints, 2);
  const int v1 = second_vertex(u.edge);
  double dist = -7.0;
  uv->points[4] += 0.125;  // the end at parameter 1, moved along uvec
  EXPECT_EQ(check(v1, u, 1e-6, &dist), VERTEX_USE_OFF_UV_CURVE);
  EXPECT_NEAR(dist, 0.125, 1e-12);
  EXPECT_EQ(check(first_vertex(u.edge), u, 1e-6, &dist), VERTEX_USE_OK);
  uv->points[4] -= 0.125;

  gco::plane* pl = rec<gco::plane>(&fb.b, fr->surfid);
  const double n[3] = {pl->uvec[1] * pl->vvec[2] - pl->uvec[2] * pl->vvec[1],
                       pl->uvec[2] * pl->vvec[0] - pl->uvec[0] * pl->vvec[2],
                       pl->uvec[0] * pl->vvec[1] - pl->uvec[1] * pl->vvec[0]};
  for (int i = 0; i < 3; ++i) pl->org[i] += 0.375 * n[i];
  pl->d -= 0.375 * (pl->a * n[0] + pl->b * n[1] + pl->c * n[2]);
  dist = -7.0;
  EXPECT_EQ(check(v1, u, 1e-6, &dist), VERTEX_USE_OFF_SURFACE);
  EXPECT_NEAR(dist, 0.375, 1e-9);

  free_pcurve(&fr->edgecurve[u.index]);
  fr->edgecurve[u.index] = nullptr;
  dist = -7.0;
  EXPECT_EQ(check(v1, u, 1e-6, &dist), VERTEX_USE_OK);
  EXPECT_EQ(dist, -7.0);
}

// On a use of direction -1 the edge's first vertex sits at the uv curve's end (parameter
// 1) and its second at the start; on the +1 use of the same edge the other way round.
TEST_F(VertexUseCheck, ReversedUseComparesTheOtherEnd) {
  ASSERT_GE(cube.solid, 0);
  const use_ref rev = cube_use(-1);
  ASSERT_GE(rev.face, 0);
  use_ref fwd{-1, -1, -1, 0};
  for (const use_ref& u : uses_of(&fb.b, cube.faces))
    if (u.edge == rev.edge && u.direction == 1) fwd = u;
  ASSERT_GE(fwd.face, 0);
  const int v0 = first_vertex(rev.edge), v1 = second_vertex(rev.edge);
  for (const use_ref& u : {rev, fwd}) {
    gco::pcurve* uv = rec<gco::face>(&fb.b, u.face)->edgecurve[u.index];
    ASSERT_NE(uv, nullptr);
    uv->points[5] += 0.0625;  // the end at parameter 1, moved along vvec
    double dist = -7.0;
    const int at_end = u.direction < 0 ? v0 : v1, at_start = u.direction < 0 ? v1 : v0;
    EXPECT_EQ(check(at_end, u, 1e-6, &dist), VERTEX_USE_OFF_UV_CURVE) << u.direction;
    EXPECT_NEAR(dist, 0.0625, 1e-12);
    EXPECT_EQ(check(at_start, u, 1e-6, &dist), VERTEX_USE_OK) << u.direction;
    uv->points[5] -= 0.0625;
  }
}

// The cylinder: its seam's uv curve turned by an angle gives code 5 with the chord 2 R sin
// (angle / 2); a larger radius gives code 6 with the radius change, on every use.
TEST_F(VertexUseCheck, CylinderUvCurveAndSurfaceFaults) {
  solidfix::solid_fixture cyl = solidfix::add_cylinder_solid(&fb.b, solidfix::surface_form::analytic);
  ASSERT_GE(cyl.solid, 0);
  const int face = cyl.faces[0];
  gco::face* fr = rec<gco::face>(&fb.b, face);
  gco::cylinder* c = rec<gco::cylinder>(&fb.b, fr->surfid);
  ASSERT_EQ(fb.b.slots[fr->surfid].record, static_cast<void*>(c));
  const double R = c->radius;
  std::vector<use_ref> uses = uses_of(&fb.b, {face});
  ASSERT_EQ(uses.size(), 4u);
  const use_ref seam = uses[0];
  gco::pcurve* uv = fr->edgecurve[seam.index];
  ASSERT_NE(uv, nullptr);
  const double turn = 0.01;
  for (int i = 0; i < uv->npoints; ++i) uv->points[4 * i + 1] += turn;
  for (int end = 0; end < 2; ++end) {
    double dist = -7.0;
    const int v = rec<gco::edge>(&fb.b, seam.edge)->vertid[end];
    EXPECT_EQ(check_vertex_on_edge_use(&fb.b, v, seam.edge, face, cyl.solid, 1e-6, seam.index,
                                       &dist),
              VERTEX_USE_OFF_UV_CURVE);
    EXPECT_NEAR(dist, 2 * R * std::sin(turn / 2), 1e-7);
  }
  for (int i = 0; i < uv->npoints; ++i) uv->points[4 * i + 1] -= turn;

  c->radius = R + 0.05;
  for (const use_ref& u : uses)
    for (int end = 0; end < 2; ++end) {
      double dist = -7.0;
      const int v = rec<gco::edge>(&fb.b, u.edge)->vertid[end];
      EXPECT_EQ(check_vertex_on_edge_use(&fb.b, v, u.edge, face, cyl.solid, 1e-3, u.index, &dist),
                VERTEX_USE_OFF_SURFACE)
          << u.index;
      EXPECT_NEAR(dist, 0.05, 1e-6);
    }
}

}  // namespace
