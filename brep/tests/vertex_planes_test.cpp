// Vertex fixing: vertices pushed off the cube's corners, and off the apex of 25 planes, come
// back onto every plane around them; one plane, coincident planes and the thresholds; a
// singular system and plane axes that give no normal.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/facet/vertex_planes.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/vertex.h"
#include "gco/vector_algebra.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"
#include "support/solid_fixtures.h"

namespace {

// Checks that vertices shifted off their planes are moved back by fix_vertices_to_planes, and that
// the single-vertex call fix_vertex_to_planes and the solver solve_plane_system behave at their
// limits. The model route turns a block's edge and vertex slots into work records, shifts the
// positions in those records, runs the fix and measures the remaining distance by walking from
// vertex to edge, face and plane. The fan of planes takes the same route without vertex records in
// the block, while the small cases pass distances and normals directly. Options, run state and the
// progress log are global, so the fixture resets them before each test.
constexpr double kPi = 3.14159265358979323846;

class VertexPlanes : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
  // The cube test leaves units_factor at 25.4, so the options are put back here for whatever runs
  // next in the same program.
  void TearDown() override { reset_options(); }
};

// The cast is unchecked: the caller must already know, from the slot's header or from the field
// that gave the id, that the record is a T.
template <typename T>
T* rec(gco_block* b, int id) {
  return static_cast<T*>(b->slots[id].record);
}

// Work records of every edge and vertex slot of the block: edges keep their face gco ids,
// vertices their edges by index.
void work_records(gco_block* b, std::vector<ogl_edge_data>* edges,
                  std::vector<ogl_vertex_data>* verts) {
  // Maps a slot id to the edge's position in the output array, with -1 for slots that hold no
  // edge. With edges in slots 7 and 9, an edgelist of 9, 7 becomes 1, 0.
  std::vector<int> edge_index(b->count, -1);
  for (int id = 0; id < b->count; ++id) {
    if (!b->slots[id].header || b->slots[id].header->type != GCO_EDGE) continue;
    auto* e = rec<gco::edge>(b, id);
    ogl_edge_data d;
    d.curve = e->curvid;
    d.face[0] = e->faceid[0];
    // An edge with a single face gets -1 as its second, which worst_plane_dist skips.
    d.face[1] = e->nface > 1 ? e->faceid[1] : -1;
    edge_index[id] = static_cast<int>(edges->size());
    edges->push_back(d);
  }
  // Needs its own pass: a vertex may sit in a lower slot than its edges, so edge_index has to be
  // complete before it is read.
  for (int id = 0; id < b->count; ++id) {
    if (!b->slots[id].header || b->slots[id].header->type != GCO_VERTEX) continue;
    auto* v = rec<gco::vertex>(b, id);
    ogl_vertex_data d;
    d.id = b->slots[id].id;
    for (int c = 0; c < 3; ++c) d.position[c] = v->org[c];
    for (int k = 0; k < v->ncurves; ++k) d.edges.push_back(edge_index[v->edgelist[k]]);
    d.nedges = v->ncurves;
    verts->push_back(d);
  }
}

// Signed distance of p from the plane record.
double plane_dist(const gco::plane* pl, const double* p) {
  double n[3];
  // The normal is uvec x vvec, so swapping the axes flips the sign of the result; worst_plane_dist
  // takes the absolute value.
  vec_unit_cross(pl->uvec, pl->vvec, n, 1e-3);
  double s = 0.0;
  for (int c = 0; c < 3; ++c) s += (p[c] - pl->org[c]) * n[c];
  return s;
}

// Largest distance of the vertex from the planes of its edges' faces.
double worst_plane_dist(gco_block* b, const std::vector<ogl_edge_data>& edges,
                        const ogl_vertex_data& v, int* nplanes) {
  // Each plane slot counts once. A cube corner has three edges with two faces each, six mentions
  // of three planes, so nplanes comes out as 3. With no plane around the vertex the result is 0,
  // which is why callers check the count as well.
  double worst = 0.0;
  std::vector<int> seen;
  for (int e : v.edges)
    for (int f : edges[e].face) {
      if (f < 0) continue;
      int s = rec<gco::face>(b, f)->surfid;
      if (b->slots[s].header->type != GCO_PLANE) continue;
      bool dup = false;
      for (int x : seen) dup = dup || x == s;
      if (dup) continue;
      seen.push_back(s);
      worst = std::fmax(worst, std::fabs(plane_dist(rec<gco::plane>(b, s), v.position)));
    }
  *nplanes = static_cast<int>(seen.size());
  return worst;
}

TEST_F(VertexPlanes, CubeCornersComeBackOntoTheirThreePlanes) {
  for (double uf : {1.0, 25.4}) {
    run_options.units_factor = uf;
    facefix::fixture_block fb;
    solidfix::solid_fixture s = solidfix::add_cube(&fb.b, 2.0);
    ASSERT_GE(s.solid, 0);
    std::vector<ogl_edge_data> edges;
    std::vector<ogl_vertex_data> verts;
    work_records(&fb.b, &edges, &verts);
    ASSERT_EQ(verts.size(), 8u);
    std::vector<std::vector<double>> corners;
    for (size_t i = 0; i < verts.size(); ++i) {
      corners.push_back({verts[i].position[0], verts[i].position[1], verts[i].position[2]});
      // The x shift cycles through 0.001, 0.002 and 0.003, so the vertices do not all move alike.
      verts[i].position[0] += 0.001 * (1 + i % 3);
      verts[i].position[1] -= 0.0007;
      verts[i].position[2] += 0.002;
    }
    ASSERT_EQ(fix_vertices_to_planes(&fb.b, edges.data(), static_cast<int>(edges.size()),
                                     static_cast<int>(verts.size()), verts.data()),
              0);
    for (size_t i = 0; i < verts.size(); ++i) {
      int np = 0;
      // The count guards against a walk that found too few planes and so measured too little.
      // Three planes at right angles meet in a single point, hence the saved corner must come back
      // too.
      EXPECT_LT(worst_plane_dist(&fb.b, edges, verts[i], &np), 1e-9) << "vertex " << i;
      EXPECT_EQ(np, 3);
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(verts[i].position[c], corners[i][c], 1e-9);
    }
    // The model keeps its vertices.
    for (int id = 0; id < fb.b.count; ++id)
      if (fb.b.slots[id].header && fb.b.slots[id].header->type == GCO_VERTEX)
        for (int c = 0; c < 3; ++c) {
          // Compared exactly, so that even a corrected position written back with a rounding error
          // would show.
          double o = rec<gco::vertex>(&fb.b, id)->org[c];
          EXPECT_TRUE(o == 0.0 || o == 2.0);
        }
  }
}

// A fan of 25 planes through one apex, every neighbouring pair sharing an edge at it.
struct plane_fan {
  facefix::fixture_block fb;
  std::vector<ogl_edge_data> edges;
  std::vector<ogl_vertex_data> verts;
};

// Adds n planes and n faces to the block, but the edges and the one vertex exist as work records
// alone.
void build_fan(plane_fan* fan, const double* apex, int n) {
  std::vector<int> faces;
  for (int k = 0; k < n; ++k) {
    // Headings are 14.4 degrees apart for 25 planes. The tilt cycles through 1.00, 1.02, 1.04,
    // 1.06 and 1.08 radians, so neighbouring normals differ in slope as well as in heading.
    double a = 2.0 * kPi * k / n, tilt = 1.0 + 0.02 * (k % 5);
    gco::plane* pl = create_plane(0);
    double radial[3] = {std::cos(a), std::sin(a), 0.0};
    double tang[3] = {-std::sin(a), std::cos(a), 0.0};
    // Axes: the tangent and a line tilted down from the apex.
    for (int c = 0; c < 3; ++c) {
      pl->org[c] = apex[c];
      pl->uvec[c] = tang[c];
      pl->vvec[c] = std::cos(tilt) * radial[c];
    }
    // The loop left 0 here because radial is horizontal. With this value vvec has unit length and
    // stands at right angles to uvec.
    pl->vvec[2] = -std::sin(tilt);
    int pid = facefix::add_entity(&fan->fb.b, GCO_PLANE, 'g', pl);
    gco::face* f = create_face(0);
    f->surfid = pid;
    faces.push_back(facefix::add_entity(&fan->fb.b, GCO_FACE, 'g', f));
  }
  ogl_vertex_data v;
  for (int c = 0; c < 3; ++c) v.position[c] = apex[c];
  for (int k = 0; k < n; ++k) {
    ogl_edge_data e;
    e.face[0] = faces[k];
    // The modulo closes the ring: edge 24 joins face 24 to face 0, so each face is named by two
    // edges.
    e.face[1] = faces[(k + 1) % n];
    fan->edges.push_back(e);
    v.edges.push_back(k);
    v.ends.push_back(0);
  }
  v.nedges = n;
  fan->verts.push_back(v);
}

TEST_F(VertexPlanes, ApexOfTwentyFivePlanesComesBackOntoAll) {
  const double apex[3] = {1.0, 2.0, 3.0};
  plane_fan fan;
  build_fan(&fan, apex, 25);
  // A shift about 0.027 long. The 25 planes give far more equations than the three unknowns, yet
  // they agree at the apex, so the fix can be held to 1e-9.
  fan.verts[0].position[0] += 0.01;
  fan.verts[0].position[1] -= 0.02;
  fan.verts[0].position[2] += 0.015;
  ASSERT_EQ(fix_vertices_to_planes(&fan.fb.b, fan.edges.data(), 25, 1, fan.verts.data()), 0);
  int np = 0;
  EXPECT_LT(worst_plane_dist(&fan.fb.b, fan.edges, fan.verts[0], &np), 1e-9);
  EXPECT_EQ(np, 25);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(fan.verts[0].position[c], apex[c], 1e-9);
}

// The vertex moves against the normal by the distance, or by the mean distance for coincident
// planes: 0.001 and 0.0012 give 0.0011. Distances of 0.001 and 0.002 are still averaged to 0.0015,
// but that spread brings a warning.
TEST_F(VertexPlanes, OnePlaneAndCoincidentPlanes) {
  const double n[3] = {0.0, 0.0, 1.0};
  struct row {
    std::vector<double> dists;
    double moved;  // z after the fix
    bool warned;
  } rows[] = {
      {{0.001}, -0.001, false},
      {{0.001, 0.0012}, -0.0011, false},
      {{0.001, -0.0012}, -0.0011, false},  // the same plane with the other normal
      {{0.001, 0.002}, -0.0015, true},
  };
  for (const row& r : rows) {
    // A new capture for each row keeps one row's warning out of the next row's check.
    testlog::captured_log log;
    std::vector<double> normals, dists = r.dists;
    for (size_t i = 0; i < dists.size(); ++i)
      normals.insert(normals.end(), n, n + 3);
    // Entry 5 is the z part of the second normal. Once flipped, -0.0012 along -z is the same
    // offset as 0.0012 along +z; averaging the signed values without aligning the normals would
    // nearly cancel the move.
    if (dists.size() == 2 && dists[1] < 0) normals[5] = -1.0;
    double pos[3] = {0.5, 0.5, 0.0};
    fix_vertex_to_planes(pos, static_cast<int>(dists.size()), dists.data(), normals.data());
    EXPECT_NEAR(pos[2], r.moved, 1e-12);
    EXPECT_DOUBLE_EQ(pos[0], 0.5);
    std::string t = log.text();
    EXPECT_EQ(t.find("Warning - vertex at") != std::string::npos, r.warned) << t;
    EXPECT_EQ(t.find("        dists 0.001000 0.002000") != std::string::npos, r.warned) << t;
  }
}

TEST_F(VertexPlanes, TwoPlanesMoveTheShortestWay) {
  // x = 0 and y = 0 planes; the vertex at (0.01, 0.02, 5) goes to (0, 0, 5).
  double normals[6] = {1, 0, 0, 0, 1, 0};
  // Two planes leave one direction free, their common line along z. The shortest move has no part
  // along it, so z must stay 5.
  double dists[2] = {0.01, 0.02};
  double pos[3] = {0.01, 0.02, 5.0};
  fix_vertex_to_planes(pos, 2, dists, normals);
  EXPECT_NEAR(pos[0], 0.0, 1e-12);
  EXPECT_NEAR(pos[1], 0.0, 1e-12);
  EXPECT_NEAR(pos[2], 5.0, 1e-12);
}

TEST_F(VertexPlanes, VerticesLeftAlone) {
  // Below 1.25e-4 in a millimetre run: the cube's corner stays 1e-5 off.
  facefix::fixture_block fb;
  ASSERT_GE(solidfix::add_cube(&fb.b, 2.0).solid, 0);
  std::vector<ogl_edge_data> edges;
  std::vector<ogl_vertex_data> verts;
  work_records(&fb.b, &edges, &verts);
  // Kept in a variable so that the exact comparison below uses the very value handed in.
  double x0 = verts[0].position[0] + 1e-5;
  verts[0].position[0] = x0;
  ASSERT_EQ(fix_vertices_to_planes(&fb.b, edges.data(), static_cast<int>(edges.size()),
                                   static_cast<int>(verts.size()), verts.data()),
            0);
  EXPECT_EQ(verts[0].position[0], x0);

  // Only curved faces: the sphere's vertices stay where they are, far off any plane.
  facefix::fixture_block sb;
  ASSERT_GE(solidfix::add_sphere_solid(&sb.b, solidfix::surface_form::analytic).solid, 0);
  std::vector<ogl_edge_data> se;
  std::vector<ogl_vertex_data> sv;
  work_records(&sb.b, &se, &sv);
  ASSERT_FALSE(sv.empty());
  std::vector<ogl_vertex_data> before = sv;
  for (auto& v : sv) v.position[2] += 0.1;
  ASSERT_EQ(fix_vertices_to_planes(&sb.b, se.data(), static_cast<int>(se.size()),
                                   static_cast<int>(sv.size()), sv.data()),
            0);
  for (size_t i = 0; i < sv.size(); ++i)
    EXPECT_EQ(sv[i].position[2], before[i].position[2] + 0.1);

  // A singular system leaves the vertex: three planes sharing one line.
  double normals[9] = {1, 0, 0, 0, 1, 0, std::sqrt(0.5), std::sqrt(0.5), 0};
  // The third normal is the sum of the first two scaled by sqrt(0.5). None has a z part, so the
  // determinant is zero and nothing determines z.
  double dists[3] = {0.01, 0.02, 0.03};
  double pos[3] = {1, 2, 3};
  fix_vertex_to_planes(pos, 3, dists, normals);
  EXPECT_EQ(pos[0], 1.0);
  EXPECT_EQ(pos[2], 3.0);
  // The sevens show whether the solver writes its output: after a -1 they must still be there.
  double x[3] = {7, 7, 7};
  EXPECT_EQ(solve_plane_system(normals, normals + 3, normals + 6, 0, 0, 0, x), -1);
  EXPECT_EQ(x[0], 7.0);
}

TEST_F(VertexPlanes, FailuresAreReported) {
  const double apex[3] = {0.0, 0.0, 0.0};
  {
    plane_fan fan;
    build_fan(&fan, apex, 3);
    // Slot 0 holds the fan's first plane because build_fan adds it before anything else. Equal
    // axes have a zero cross product, hence no normal.
    auto* pl = static_cast<gco::plane*>(fan.fb.b.slots[0].record);
    for (int c = 0; c < 3; ++c) pl->vvec[c] = pl->uvec[c];
    fan.verts[0].position[2] = 0.01;
    testlog::captured_log log;
    EXPECT_EQ(fix_vertices_to_planes(&fan.fb.b, fan.edges.data(), 3, 1, fan.verts.data()), -1);
    EXPECT_NE(log.text().find("Failure to evaluate plane data for vertex 0.000000 0.000000 "
                              "0.010000\n in plane"),
              std::string::npos)
        << log.text();
  }
  {
    plane_fan fan;
    build_fan(&fan, apex, 3);
    // The fan's edges are 0 to 2, so 9 lies past the array and the -1 tried next lies before it;
    // both must be refused.
    fan.verts[0].edges[1] = 9;
    EXPECT_EQ(fix_vertices_to_planes(&fan.fb.b, fan.edges.data(), 3, 1, fan.verts.data()), -1);
    fan.verts[0].edges[1] = -1;
    EXPECT_EQ(fix_vertices_to_planes(&fan.fb.b, fan.edges.data(), 3, 1, fan.verts.data()), -1);
  }
}

}  // namespace
