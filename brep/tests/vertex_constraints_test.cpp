// Vertex constraints at a vertex of four or five surfaces: with one smooth edge the third
// defining face is the one crossing the edge most steeply above d = 0.05 (faces with face
// constraints first), with several smooth edges above 0.1; an edge with one face resolves
// nothing; with only crossing edges the three-point rule picks the defining faces (kind -4
// or -5), refuses a fifth-surface vertex it cannot complete, and keeps a constrained face
// that already precedes a defining face off it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/check/sewing_debug.h"
#include "brep/layer_services.h"
#include "brep/fixer/vertex_constraints.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/edge.h"
#include "gco/records/point.h"
#include "gco/records/vertex.h"
#include "support/log_capture.h"
#include "support/surface_fixtures.h"

namespace {

const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};
constexpr int kV = 1;  // the vertex's index in vertex_data (its gco id differs)

struct vertex_fixture {
  testlog::captured_log log;
  surftest::surface_block sb;
  constraint_table t;
  std::vector<face_data> faces;
  std::vector<edge_data> edges;
  std::vector<vertex_data> vertices = std::vector<vertex_data>(2);
  int vertex_id = -1;
  std::vector<int> group;
  vertex_fixture() {
    reset_options();
    install_layer_services();
    progress_log.debug = 1;
    fix_debug = 1;
    // Gco ids differ from table indices.
    for (int i = 0; i < 7; ++i) sb.add(GCO_POINT, create_point(0));
    vertex_id = sb.add(GCO_VERTEX, create_vertex(2300, kO, 0, 0, nullptr));
    vertices[kV].vertex = vertex_id;
  }
  ~vertex_fixture() { fix_debug = 0; }
  // A plane through the vertex with unit normal n.
  int plane(const double n[3]) {
    double u[3], v[3];
    const double* a = std::fabs(n[2]) < 0.9 ? kZ : kX;
    u[0] = a[1] * n[2] - a[2] * n[1], u[1] = a[2] * n[0] - a[0] * n[2], u[2] = a[0] * n[1] - a[1] * n[0];
    const double l = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (double& x : u) x /= l;
    v[0] = n[1] * u[2] - n[2] * u[1], v[1] = n[2] * u[0] - n[0] * u[2], v[2] = n[0] * u[1] - n[1] * u[0];
    return surftest::add_plane(sb, kO, u, v);
  }
  // A flat tcylinder strip in z = 0 (normal z) through the vertex.
  int strip() {
    const double a[3] = {-5, 0, 0}, b[3] = {5, 0, 0}, d0[3] = {0, -5, 0}, d1[3] = {0, 5, 0};
    return surftest::add_tcylinder(sb, 0.0, 1.0, d0, d1, surftest::gen(GCO_STRING, surftest::line(a, b)));
  }
  // Faces on the surfaces (face index = position), each with the vertex's kind-9 entry;
  // faces with `linked` true also get a face constraint to the next face.
  void faces_on(const std::vector<int>& surfs, const std::vector<bool>& linked) {
    t.assign(surfs.size(), constraint_set{});
    faces.assign(surfs.size(), face_data{});
    group.clear();
    for (size_t i = 0; i < surfs.size(); ++i) {
      t[i].surf_gco_id = surfs[i];
      group.push_back((int)i);
    }
    for (size_t i = 0; i < surfs.size(); ++i) {
      if (linked[i]) {
        const int p = add_face_constraint(&t[i]);
        t[i].constraints[p].type = 2;
        t[i].constraints[p].face_id = (int)((i + 1) % surfs.size());
      }
      const int p = add_point_constraint(&t[i]);
      t[i].constraints[p].type = 9;
      t[i].constraints[p].face_id = kV;
      t[i].constraints[p].surf_gco_id = vertex_id;
    }
    vertex_data& vd = vertices[kV];
    vd.nsurf = (int)surfs.size();
    vd.surfaces = surfs;
    vd.gaps.assign(surfs.size(), 0.0);
    vd.codes.assign(surfs.size(), 0);
    vd.edges.assign(surfs.size(), -1);
  }
  // Edge slot k of the vertex between surfaces s1, s2 (s2 -1: one face) of tangency type;
  // smooth edges get a line curve from the vertex along x.
  void edge(int k, int s1, int s2, int type) {
    edge_data e;
    e.surf1 = s1, e.surf2 = s2, e.type = type;
    e.start = kV, e.end = 0;
    const int curve = sb.add(GCO_STRING, surftest::line(kO, kX));
    const int32_t fids[2] = {-1, -1}, vids[2] = {vertex_id, vertex_id};
    e.edge = sb.add(GCO_EDGE, create_edge(2200, curve, 0, fids, vids));
    edges.push_back(e);
    vertices[kV].edges[k] = (int)edges.size() - 1;
  }
  int curve_of(int edge_index) {
    return static_cast<gco::edge*>(sb.record(edges[edge_index].edge))->curvid;
  }
  int run() {
    return order_vertex_constraints(&sb.b, &faces, &edges, &vertices, &t, group.data(),
                                    (int)group.size());
  }
  const constraint_entry& entry(int face) { return t[face].constraints[t[face].nconstraint - 1]; }
  bool has(const std::string& s) const { return log.text().find(s) != std::string::npos; }
};

// Unit normal making d = |x . n| with the edge direction x.
void normal_at(double d, double n[3]) {
  n[0] = d, n[1] = std::sqrt(1.0 - d * d), n[2] = 0.0;
}

TEST(VertexConstraints, SmoothEdgeVertexTable) {
  struct row {
    const char* what;
    int smooth;      // smooth edges among the four slots
    double d2, d3;   // |tangent . normal| of the third and fourth surfaces
    bool linked3;    // the fourth face has face constraints
    bool one_face;   // the (first) smooth edge has one face
    int third;       // expected third defining face, -1 unresolved
  } rows[] = {
      {"level 1, d just above 0.05", 1, 0.0501, 0.0, false, false, 2},
      {"level 1, d just below 0.05", 1, 0.0499, 0.0, false, false, -1},
      {"level 1, both below", 1, 0.01, 0.02, false, false, -1},
      {"level 1, steeper face without face constraints loses", 1, 0.9, 0.3, true, false, 3},
      {"level 1, larger d wins among equals", 1, 0.3, 0.9, false, false, 3},
      {"level 1, edge with one face", 1, 0.9, 0.0, false, true, -1},
      {"level m, d just above 0.1", 2, 0.1001, 0.0, false, false, 2},
      {"level m, d just below 0.1", 2, 0.0999, 0.0, false, false, -1},
      {"level m, d between the thresholds", 2, 0.07, 0.0, false, false, -1},
  };
  for (const row& r : rows) {
    vertex_fixture f;
    double n2[3], n3[3];
    normal_at(r.d2, n2);
    normal_at(r.d3, n3);
    const int s0 = f.plane(kZ), s1 = f.plane(kY), s2 = f.plane(n2), s3 = f.plane(n3);
    f.faces_on({s0, s1, s2, s3}, {false, false, false, r.linked3});
    f.edge(0, s0, r.one_face ? -1 : s1, 0);
    f.edge(1, s1, s2, r.smooth >= 2 ? 1 : 2);
    f.edge(2, s2, s3, 2);
    f.edge(3, s3, s0, 2);
    const int result = f.run();
    const std::string text = f.log.text();
    const bool level1 = r.smooth == 1;
    if (r.third < 0) {
      EXPECT_EQ(result, -1) << r.what;
      EXPECT_TRUE(f.has(level1 ? "Error in evaluation of level 1 vertex constraint\n"
                               : "Error in evaluation of level m vertex constraint\n"))
          << r.what << text;
      if (level1 && !r.one_face) {
        EXPECT_TRUE(f.has("multi surface vertex with no intersection found\n")) << r.what;
      }
      for (int face = 0; face < 4; ++face) {
        EXPECT_EQ(f.entry(face).type, 9) << r.what;
        EXPECT_EQ(f.entry(face).iso_type, 0) << r.what;
        EXPECT_EQ(f.t[face].nbefore, 0) << r.what;
      }
      continue;
    }
    EXPECT_EQ(result, 0) << r.what << text;
    const int other = r.third == 2 ? 3 : 2;
    for (int d : {0, 1, r.third}) {
      EXPECT_TRUE(in_before_list(f.t[other], d)) << r.what << " " << d;
      EXPECT_EQ(f.entry(d).type, 9) << r.what;
      EXPECT_EQ(f.entry(d).iso_type, 1) << r.what;
      const std::string line = level1 ? "constraint 9 - vertex " + std::to_string(f.vertex_id) +
                                            " - " + std::to_string(other) + " is after " +
                                            std::to_string(d) + "\n"
                                      : "constraint 9a - " + std::to_string(other) +
                                            " is after " + std::to_string(d) + "\n";
      EXPECT_TRUE(f.has(line)) << r.what << text;
    }
    EXPECT_EQ(f.entry(other).type, 8) << r.what;
    EXPECT_EQ(f.entry(other).iso_type, 1) << r.what;
    EXPECT_EQ(f.entry(other).value1, f.curve_of(0)) << r.what;
    EXPECT_EQ(f.entry(other).value2, f.t[r.third].surf_gco_id) << r.what;
  }
}

TEST(VertexConstraints, ParallelEdgesOnlyAreReported) {
  vertex_fixture f;
  const double n[3] = {0.6, 0.8, 0};
  const int s0 = f.plane(kZ), s1 = f.plane(kY), s2 = f.plane(n), s3 = f.plane(kX);
  f.faces_on({s0, s1, s2, s3}, {false, false, false, false});
  for (int k = 0; k < 4; ++k) f.edge(k, k == 0 ? s0 : s1, s2, k == 0 ? 0 : 3);
  EXPECT_EQ(f.run(), 0);
  EXPECT_TRUE(f.has("Info only - multiple parallel vertex constraints at " +
                    std::to_string(f.vertex_id) + "\n"));
  EXPECT_EQ(f.entry(3).type, 9);
}

TEST(VertexConstraints, ThreePointRuleTable) {
  enum outcome { kMinus4, kMinus5, kRefused };
  struct row {
    const char* what;
    int nsurf;
    outcome result;
  } rows[] = {
      {"two defining faces, a plane across a strip: kind -5", 4, kMinus5},
      {"five surfaces, no usable third", 5, kRefused},
      {"three defining faces, a constrained face already before one", 4, kMinus4},
  };
  for (const row& r : rows) {
    vertex_fixture f;
    const double nxy[3] = {std::sqrt(0.5), std::sqrt(0.5), 0};
    std::vector<int> surfs;
    std::vector<bool> linked;
    if (r.result == kMinus4) {
      // The strip and two planes with face constraints define; the diagonal plane is
      // constrained and already precedes face 1.
      surfs = {f.strip(), f.plane(kX), f.plane(kY), f.plane(nxy)};
      linked = {false, true, true, false};
    } else {
      // The strip and the x plane define; the z plane is parallel to the strip and the
      // second x plane to the first.
      surfs = {f.strip(), f.plane(kX), f.plane(kZ), f.plane(kX)};
      linked = {false, true, false, false};
      if (r.nsurf == 5) {
        surfs.push_back(f.plane(kZ));
        linked.push_back(false);
      }
    }
    f.faces_on(surfs, linked);
    for (int k = 0; k < r.nsurf; ++k) f.edge(k, surfs[k], surfs[(k + 1) % r.nsurf], 2);
    if (r.result == kMinus4) record_after(&f.t, 3, 1);
    const int result = f.run();
    const std::string text = f.log.text();
    const vertex_data& vd = f.vertices[kV];
    if (r.result == kRefused) {
      EXPECT_EQ(result, -1) << r.what;
      EXPECT_TRUE(f.has("Multi point constraint 2 in 5 required\n")) << r.what << text;
      EXPECT_TRUE(f.has("Error in evaluation of level m vertex constraint\n"));
      EXPECT_EQ(vd.ctype, 0);
      for (int face = 0; face < 5; ++face) EXPECT_EQ(f.entry(face).type, 9) << face;
      continue;
    }
    EXPECT_EQ(result, 0) << r.what << text;
    const int third = 2;
    const int constrained = 3;
    EXPECT_EQ(vd.ctype, r.result == kMinus5 ? -5 : -4) << r.what;
    EXPECT_EQ(vd.fix_id1, 0);
    EXPECT_EQ(vd.fix_id2, 1);
    EXPECT_EQ(vd.fix_id3, third);
    char line[160];
    std::snprintf(line, sizeof line,
                  r.result == kMinus5 ? "3pt type -5 vertex %d to use faces %d %d %d\n"
                                      : "3pt vertex %d to use faces %d %d %d\n",
                  f.vertex_id, surfs[0], surfs[1], surfs[2]);
    EXPECT_TRUE(f.has(line)) << r.what << text;
    // The constrained face must pass through the point; the three define it.
    EXPECT_EQ(f.entry(constrained).type, 8) << r.what;
    EXPECT_EQ(f.entry(constrained).iso_type, 3) << r.what;
    std::snprintf(line, sizeof line, "face %d constrained to vertex %d, existing n8 0\n",
                  surfs[3], f.vertex_id);
    EXPECT_TRUE(f.has(line)) << r.what << text;
    for (int d : {0, 1}) {
      EXPECT_EQ(f.entry(d).type, 9);
      EXPECT_EQ(f.entry(d).iso_type, 3);
    }
    if (r.result == kMinus5) {
      EXPECT_EQ(f.entry(third).type, 8);
      EXPECT_EQ(f.entry(third).iso_type, 3);
      std::snprintf(line, sizeof line, "face %d constrained to type -5 vertex %d, existing n8 0\n",
                    surfs[2], f.vertex_id);
      EXPECT_TRUE(f.has(line)) << text;
      EXPECT_TRUE(f.has("constraint -5 2 is after 0\n"));
      EXPECT_TRUE(f.has("constraint -5 2 is after 1\n"));
      for (int d : {0, 1, 2}) EXPECT_TRUE(in_before_list(f.t[constrained], d)) << d;
    } else {
      EXPECT_EQ(f.entry(third).type, 9);
      EXPECT_TRUE(f.has("constraint -4 prevention for 3 to be after 1\n")) << text;
      EXPECT_TRUE(f.has("constraint -4 3 is after 0\n"));
      EXPECT_TRUE(f.has("constraint -4 3 is after 2\n"));
      EXPECT_FALSE(in_before_list(f.t[3], 1));
      EXPECT_TRUE(in_before_list(f.t[1], 3));
    }
  }
}

}  // namespace
