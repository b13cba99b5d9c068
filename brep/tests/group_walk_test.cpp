// The constraint stage's group walk on a sheet of two coplanar faces on two plane records
// (a plane split in two along x = 1), with work tables measured from the geometry: a sheet
// that fits within fix_tol, a gap exactly at fix_tol and one too large to fix (0.2 mm) are
// left alone; a small misfit is ordered and sent to the solver of each face. A lone face
// is never tested.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/check/sewing_debug.h"
#include "brep/fixer/group_solve.h"
#include "brep/layer_services.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"
#include "support/surface_fixtures.h"

namespace {

// Two unit squares [0,1] x [0,1] and [1,2] x [0,1] in z = 0 sharing the edge x = 1, each on
// its own plane record; the shared edge's vertices are lifted by lift (model units).
struct split_sheet {
  facefix::fixture_block fb;
  int solid = -1;
  std::vector<int> faces, surfaces;
  explicit split_sheet(double lift, int nfaces = 2) {
    gco_block* b = &fb.b;
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, o2[3] = {1, 0, 0};
    facefix::add_entity(b, GCO_POINT, 'g', create_point(0));  // gco ids are not indices
    surfaces = {facefix::add_entity(b, GCO_PLANE, 'g', create_plane(2500, 0, 0, 1, 0, o, x, y)),
                facefix::add_entity(b, GCO_PLANE, 'g', create_plane(2500, 0, 0, 1, 0, o2, x, y))};
    // Corners: 0 (0,0) 1 (1,0) 2 (2,0) 3 (0,1) 4 (1,1) 5 (2,1); 1 and 4 lifted.
    const double xy[6][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
    double p[6][3];
    int v[6];
    for (int i = 0; i < 6; ++i) {
      p[i][0] = xy[i][0], p[i][1] = xy[i][1], p[i][2] = (i == 1 || i == 4) ? lift : 0.0;
      v[i] = facefix::add_entity(b, GCO_VERTEX, 'g', create_vertex(2300, p[i], 0, 0, nullptr));
    }
    // Edges: 0 (0-1) 1 (1-4 shared) 2 (4-3) 3 (3-0) 4 (1-2) 5 (2-5) 6 (5-4).
    const int ends[7][2] = {{0, 1}, {1, 4}, {4, 3}, {3, 0}, {1, 2}, {2, 5}, {5, 4}};
    int e[7];
    std::vector<std::vector<int32_t>> vertex_edges(6);
    for (int k = 0; k < 7; ++k) {
      const int c = facefix::add_entity(b, GCO_STRING, 'g',
                                        surftest::line(p[ends[k][0]], p[ends[k][1]]));
      const int32_t f0[2] = {-1, -1}, vs[2] = {v[ends[k][0]], v[ends[k][1]]};
      e[k] = facefix::add_entity(b, GCO_EDGE, 'g', create_edge(2200, c, 1, f0, vs));
      vertex_edges[ends[k][0]].push_back(e[k]);
      vertex_edges[ends[k][1]].push_back(e[k]);
    }
    const int loops[2][4] = {{0, 1, 2, 3}, {4, 5, 6, 1}};
    const int dirs[2][4] = {{1, 1, 1, 1}, {1, 1, 1, -1}};
    for (int f = 0; f < nfaces; ++f) {
      gco::face* fr = create_face(2100, 0, surfaces[f], 1, 4, 1);
      fr->nedges[0] = 4;
      for (int k = 0; k < 4; ++k) {
        fr->edgeptr[k] = e[loops[f][k]];
        fr->direction[k] = dirs[f][k];
      }
      faces.push_back(facefix::add_entity(b, GCO_FACE, 'g', fr));
    }
    std::vector<int32_t> fids(faces.begin(), faces.end());
    const int32_t nf[1] = {(int32_t)fids.size()};
    solid = facefix::add_entity(b, GCO_OSOLID, 'n', create_bsolid(2400, 1, 1, nf, fids.data()));
    for (int f = 0; f < nfaces; ++f) static_cast<gco::face*>(b->slots[faces[f]].record)->solid = solid;
    for (int k = 0; k < 7; ++k) {
      auto* er = static_cast<gco::edge*>(b->slots[e[k]].record);
      const bool in0 = k <= 3, in1 = nfaces > 1 && (k == 1 || k >= 4);
      er->nface = (in0 ? 1 : 0) + (in1 ? 1 : 0);
      er->faceid[0] = in0 ? faces[0] : (in1 ? faces[1] : -1);
      er->faceid[1] = (in0 && in1) ? faces[1] : -1;
    }
    for (int i = 0; i < 6; ++i) {
      auto* vr = static_cast<gco::vertex*>(b->slots[v[i]].record);
      vr->solid = solid;
      vr->ncurves = (int)vertex_edges[i].size();
      vr->edgelist = new int32_t[vertex_edges[i].size()];
      for (size_t j = 0; j < vertex_edges[i].size(); ++j) vr->edgelist[j] = vertex_edges[i][j];
    }
  }
};

struct walk {
  std::vector<face_data> faces;
  std::vector<int> edge_ids, vertex_ids;
  std::vector<edge_data> edges;
  std::vector<vertex_data> vertices;
  int build(gco_block* b, int solid) {
    if (collect_solid_topology(b, solid, &faces, &edge_ids, &vertex_ids) != 0) return -1;
    if (calc_edge_tolerances(b, edge_ids, &edges) != 0) return -1;
    if (calc_vertex_tolerances(b, vertex_ids, &vertices) != 0) return -1;
    return build_vertex_edge_table(b, &vertices, &edges);
  }
  // The entry of the edge between the two faces' surfaces.
  edge_data* shared(int s1, int s2) {
    for (edge_data& e : edges)
      if ((e.surf1 == s1 && e.surf2 == s2) || (e.surf1 == s2 && e.surf2 == s1)) return &e;
    return nullptr;
  }
};

constexpr double kFixTol = 2.5e-7, kHealTol = 1e-3;

TEST(GroupWalk, GapsWithinToleranceOrTooLargeAreLeftAlone) {
  struct row {
    const char* what;
    double lift;          // measured misfit of the shared edge's vertices
    double set_face_gap;  // < 0: keep the measured surface gap of the shared edge
    const char* outcome;
  } rows[] = {
      {"fits", 0.0, -1, "Automatic Yippee - no fix needed\n"},
      {"gap exactly fix_tol", 0.0, kFixTol, "Automatic Yippee - no fix needed\n"},
      {"vertices 0.2 mm off the planes", 0.2, -1, "Automatic Yippee - no fix needed\n"},
      {"vertices 1e-5 off", 1e-5, -1, "Whoops\n"},
      {"gap just above fix_tol", 0.0, 3e-7, "Whoops\n"},
  };
  for (const row& r : rows) {
    reset_options();
    install_layer_services();
    testlog::captured_log log;
    progress_log.debug = 1;
    fix_debug = 1;
    split_sheet sheet(r.lift);
    walk w;
    ASSERT_EQ(w.build(&sheet.fb.b, sheet.solid), 0) << r.what;
    edge_data* e = w.shared(sheet.surfaces[0], sheet.surfaces[1]);
    ASSERT_NE(e, nullptr) << r.what;
    EXPECT_EQ(e->type, 0) << r.what;  // coplanar faces meet tangentially
    if (r.set_face_gap >= 0) e->face_gap = r.set_face_gap;
    ASSERT_EQ(solve_face_groups(&sheet.fb.b, sheet.solid, kHealTol, kFixTol, &w.edges, &w.vertices,
                                &w.faces, (int)w.faces.size()),
              0);
    const std::string text = log.text();
    EXPECT_NE(text.find(r.outcome), std::string::npos) << r.what << "\n" << text;
    const bool fixed = std::string(r.outcome) == "Whoops\n";
    EXPECT_EQ(text.find("Solution order -\n") != std::string::npos, fixed) << r.what;
    if (fixed) {
      // Face 0 (its one open neighbour) follows face 1, and its plane goes to the plane
      // solver; face 1 has nothing before it.
      EXPECT_NE(text.find("constraint 1 - 0 is after 1\n"), std::string::npos) << text;
      EXPECT_NE(text.find("Solution order -\n1  0  \n"), std::string::npos) << text;
      EXPECT_NE(text.find("Constrain surface " + std::to_string(sheet.surfaces[0]) + "\n"),
                std::string::npos);
      EXPECT_EQ(text.find("Constrain surface " + std::to_string(sheet.surfaces[1]) + "\n"),
                std::string::npos);
      EXPECT_NE(text.find("plane_solver not available in this build"), std::string::npos);
    } else {
      EXPECT_EQ(text.find("Constrain surface"), std::string::npos) << r.what;
    }
    fix_debug = 0;
  }
}

TEST(GroupWalk, LoneFaceIsNeverTested) {
  reset_options();
  install_layer_services();
  testlog::captured_log log;
  progress_log.debug = 1;
  fix_debug = 1;
  split_sheet sheet(1e-5, 1);
  walk w;
  ASSERT_EQ(w.build(&sheet.fb.b, sheet.solid), 0);
  ASSERT_EQ(solve_face_groups(&sheet.fb.b, sheet.solid, kHealTol, kFixTol, &w.edges, &w.vertices,
                              &w.faces, (int)w.faces.size()),
            0);
  const std::string text = log.text();
  EXPECT_EQ(text.find("Yippee"), std::string::npos) << text;
  EXPECT_EQ(text.find("Whoops"), std::string::npos);
  EXPECT_EQ(text.find("Rats"), std::string::npos);
  fix_debug = 0;
}

}  // namespace
