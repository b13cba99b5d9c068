// Solid facetting of sewn bodies: fixture solids taken apart into one-face bodies, each moved
// by 0.03, sewn again at 0.1 and facetted as one solid mesh. A cone's side, split in two at
// its seam, lost corners of the grid pieces next to its apex (slits up the side), and a NURBS
// hole lost a whole grid column where a tiny base edge, used against its direction, took its
// end vertices the wrong way round. The two rules behind them are checked on their own too.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "brep/check/sewing_prep.h"
#include "brep/check/topo_records.h"
#include "brep/facet/edge_points.h"
#include "brep/facet/facet_data.h"
#include "brep/facet/facet_work.h"
#include "brep/facet/grid_cells.h"
#include "brep/facet/face_grid_facet.h"
#include "brep/facet/solid_facet.h"
#include "brep/faces/face_boundary.h"
#include "brep/layer_services.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/vertex.h"
#include "geometry/blocks/extents.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"
#include "support/loose_faces.h"
#include "support/mesh_borders.h"
#include "support/solid_fixtures.h"
#include "testsupport/param_names.h"

namespace {

using meshfix::point3;

constexpr double kSewTol = 0.1, kFacetTol = 0.01, kJitter = 0.03;

double distance(const double* a, const double* b) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

using meshfix::mesh_point;
using meshfix::welded_mesh;

// Volume enclosed by the triangles (divergence theorem) and their area.
void mesh_volume_area(const face_facet_data& d, const welded_mesh& m, double* volume, double* area) {
  double v = 0.0, a = 0.0;
  for (const auto& t : m.tris) {
    const point3 p = mesh_point(d, t[0]), q = mesh_point(d, t[1]), r = mesh_point(d, t[2]);
    const double u[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    const double w[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
    const double c[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    v += (p[0] * c[0] + p[1] * c[1] + p[2] * c[2]) / 6.0;
    a += 0.5 * std::hypot(c[0], c[1], c[2]);
  }
  *volume = std::fabs(v);
  *area = a;
}

class FacetSewnSolids : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    freshrun::reset_run();
    progress_log.file = std::tmpfile();
    install_layer_services();
  }
  void TearDown() override {
    install_edge_param_range(nullptr);
    reset_options();
    reset_progress_log();
  }
};

}  // namespace

// The sewn solid's mesh: no border farther from another face's border than the facet
// tolerance and two jitters (neighbours moved apart), every vertex of the sewn body a mesh
// point (within the same) of as many face records as faces use it, and the enclosed volume that of the
// closed form within the mesh area times tolerance plus jitter (each face moved by up to the
// jitter along its normal).
TEST_P(FacetSewnSolids, MeshClosesAcrossFacesAndEnclosesTheSolid) {
  const std::string name = GetParam();
  const solidfix::named_solid* ns = nullptr;
  for (const solidfix::named_solid& s : solidfix::all_solid_fixtures())
    if (name == s.name) ns = &s;
  ASSERT_NE(ns, nullptr);
  facefix::fixture_block src, dst;
  const solidfix::solid_fixture fx = ns->build(&src.b, ns->form);
  ASSERT_GE(fx.solid, 0);
  facefix::add_entity(&dst.b, GCO_VERTEX, 'n', create_vertex(0));  // no vertex at gco id 0
  std::vector<int> bodies;
  ASSERT_EQ(loosefix::add_loose_faces(&src.b, fx.solid, kJitter, &dst.b, &bodies), 0);
  int count = static_cast<int>(bodies.size());
  ASSERT_EQ(prepare_solids_for_sewing(&dst.b, bodies.data(), &count, kSewTol), 0);
  ASSERT_EQ(count, 1);
  const int body = bodies[0];
  gco::bsolid* sewn = topo::solid_at(&dst.b, body);
  ASSERT_NE(sewn, nullptr);
  for (int i = 0; i < bsolid_face_count(sewn); ++i)
    ASSERT_EQ(generate_face_edge_data(&dst.b, sewn->faceid[i], solidfix::kUvTol, 0), 0) << i;

  brep_options.surface_facet_tol = kFacetTol;
  face_facet_data d;
  ASSERT_EQ(facet_brep_solid(&dst.b, body, &d), 0);
  welded_mesh m;
  ASSERT_TRUE(meshfix::weld_mesh(d, &m));
  ASSERT_FALSE(m.tris.empty());
  const double allowed = kFacetTol + 2 * kJitter;
  EXPECT_LE(meshfix::widest_border_gap(d, m), allowed);

  // Every vertex of the sewn body is a mesh point of as many face records as faces use it.
  std::map<int, std::vector<int>> piece_points;  // piece -> its raw points
  for (int p = 0; p < d.npts; ++p) piece_points[meshfix::find_root(m.piece, p)].push_back(p);
  std::map<int, int> vertex_uses;  // vertex gco id -> faces whose loops reach it
  for (int i = 0; i < bsolid_face_count(sewn); ++i) {
    gco::face* f = topo::face_at(&dst.b, sewn->faceid[i]);
    ASSERT_NE(f, nullptr);
    std::set<int> verts;
    for (int u = 0; u < face_edge_use_count(f); ++u)
      if (gco::edge* e = topo::edge_at(&dst.b, f->edgeptr[u])) verts.insert({e->vertid[0], e->vertid[1]});
    for (int v : verts) ++vertex_uses[v];
  }
  ASSERT_FALSE(vertex_uses.empty());
  for (const auto& [v, uses] : vertex_uses) {
    const double* org = topo::vertex_at(&dst.b, v)->org;
    int near_pieces = 0;
    for (const auto& [piece, pts] : piece_points) {
      double best = 1e30;
      for (int p : pts) best = std::min(best, distance(mesh_point(d, p).data(), org));
      if (best <= allowed) ++near_pieces;
    }
    EXPECT_GE(near_pieces, uses) << "vertex " << v;
  }

  double volume = 0.0, area = 0.0;
  mesh_volume_area(d, m, &volume, &area);
  EXPECT_NEAR(volume, ns->volume, area * (kFacetTol + kJitter));
}

INSTANTIATE_TEST_SUITE_P(Jittered, FacetSewnSolids,
                         ::testing::Values("cone", "cone_psurface", "bored_block_psurface"),
                         [](const auto& info) { return testsupport::name_part(info.param); });

// The loop cleaning of the grid's polygons drops a corner that shares its grid-triangle
// position with the corner before it only where the surface puts the two together too;
// without a surface the position alone decides, as before.
TEST(FacetSewnSolidsRules, CornerWithDistinctSurfacePointStaysInItsPolygon) {
  facefix::fixture_block fb;
  facefix::add_entity(&fb.b, GCO_VERTEX, 'n', create_vertex(0));
  const int plane = facefix::add_entity(&fb.b, GCO_PLANE, 'n', create_plane(0));  // z = 0, uv = xy
  const struct {
    const char* what;
    double corner_v;  // v of catid 2, which sits at catid 1's grid position
    bool with_surface;
    std::vector<int> expect;
  } cases[] = {
      {"apart on the surface", 0.5, true, {4, 0, 1, 2, 3}},
      {"together on the surface", 1e-7, true, {3, 0, 1, 3}},
      {"no surface given", 0.5, false, {3, 0, 1, 3}},
  };
  for (const auto& c : cases) {
    facet_point_store store;
    ASSERT_EQ(init_facet_point_store(&store, 4, 1, 4), 0);
    face_facet_data out;
    ASSERT_EQ(init_face_facet_data(&out, 4), 0);
    const double xyz[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const double uv[4][2] = {{0, 0}, {1, 0}, {1, c.corner_v}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
      for (int a = 0; a < 3; ++a) out.points[static_cast<std::size_t>(3 * k + a)] = xyz[k][a];
      for (int a = 0; a < 2; ++a) out.uv[static_cast<std::size_t>(2 * k + a)] = uv[k][a];
    }
    out.npts = store.npoints = 4;
    store.polygons[0].nloops = 1;
    store.polygons[0].loops = {4, 0, 1, 2, 3};
    store.npolygons = 1;
    ASSERT_EQ(store_polygons_to_facets(store, 0, 1e-4, &out, c.with_surface ? &fb.b : nullptr,
                                       plane),
              0)
        << c.what;
    ASSERT_EQ(out.nfacets, 1) << c.what;
    EXPECT_EQ(out.facets[0].loops, c.expect) << c.what;
    free_facet_point_store(&store);
    free_facet_data(&out);
  }
}

// A short open edge whose far vertex lies within 1e-4 of its start: the loop decides which
// vertex is at the curve's start, and a use against the edge meets the use after it there.
// The edge runs from P to Q; both ways round, the first point id is P's.
TEST(FacetSewnSolidsRules, ShortEdgeUsedEitherWayStartsAtItsFirstVertex) {
  for (const int dir : {1, -1}) {
    facefix::fixture_block fb;
    facefix::add_entity(&fb.b, GCO_VERTEX, 'n', create_vertex(0));
    gco::face* fr = create_face(2100, 0, 0, 1, 3, 1);
    ASSERT_NE(fr, nullptr);
    fr->nedges[0] = 3;
    fr->direction[1] = dir;
    const int face = facefix::add_entity(&fb.b, GCO_FACE, 'g', fr);
    // Edge records: 0 the use before, 1 the short edge P -> Q, 2 the use after; vertex
    // records 0 P, 1 Q, 2 R (the loop's third corner).
    std::vector<ogl_edge_data> edges(3);
    for (int k = 0; k < 3; ++k) {
      edges[static_cast<std::size_t>(k)].face[0] = face;
      edges[static_cast<std::size_t>(k)].position[0] = k;
      edges[static_cast<std::size_t>(k)].point_ids.assign(2, -1);
    }
    const double P[3] = {1, 2, 3}, Q[3] = {1.00005, 2, 3}, R[3] = {0, 0, 0};
    ogl_edge_data& e = edges[1];
    e.vertex[0] = 0;
    e.vertex[1] = 1;
    std::copy(P, P + 3, e.start_point);
    std::copy(Q, Q + 3, e.end_point);
    std::vector<ogl_vertex_data> vertices(3);
    const double* pos[3] = {P, Q, R};
    for (int k = 0; k < 3; ++k) {
      vertices[static_cast<std::size_t>(k)].id = 10 + k;
      std::copy(pos[k], pos[k] + 3, vertices[static_cast<std::size_t>(k)].position);
    }
    // Along the edge the loop reaches P before it; against it, P after it.
    const int at_p = dir > 0 ? 0 : 2, at_q = dir > 0 ? 2 : 0;
    vertices[0].edges = {1, at_p};
    vertices[1].edges = {1, at_q};
    vertices[2].edges = {0, 2};
    ASSERT_EQ(set_edge_end_vertices(&fb.b, vertices.data(), 3, edges.data(), 1), 0);
    EXPECT_EQ(e.point_ids[0], 10) << "direction " << dir;
    EXPECT_EQ(e.point_ids[1], 11) << "direction " << dir;
  }
}
