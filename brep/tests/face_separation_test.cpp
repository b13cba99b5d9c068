// Faces of a solid separated into one-face open solids in a new slot array (a cube's six
// runs, a seam edge kept once, faces left out for broken loops, a copy that fails part way),
// the loop link check's faults, and planar faces merged across an edge (a split box side
// merged back, a side whose plane faces the other way, a merge across a non-shared edge).
#include "brep/prep/face_separation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "brep/check/topology_check.h"
#include "brep/faces/face_boundary.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_eval.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"
#include "support/plane_sheet.h"
#include "support/solid_fixtures.h"
#include "support/topo_fixtures.h"

namespace {

class FaceSeparation : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
};

template <class T>
T* rec(gco_block* b, int id) {
  return static_cast<T*>(b->slots[id].record);
}

int type_of(gco_block* b, int id) { return b->slots[id].header ? b->slots[id].header->type : -1; }

struct separated {
  gco_block out;
  int used = 0;
  ~separated() { free_gco_block(&out); }
};

double dist(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// Every edge of the separated face at base w runs, on its own curve copy, between its own
// vertex copies, and the one-face open solid passes the topology check.
void expect_sound_run(gco_block* out, int w) {
  SCOPED_TRACE("run at " + std::to_string(w));
  ASSERT_EQ(type_of(out, w), GCO_OSOLID);
  gco::face* f = rec<gco::face>(out, w + 1);
  ASSERT_EQ(type_of(out, w + 1), GCO_FACE);
  EXPECT_EQ(f->solid, w);
  EXPECT_EQ(f->surfid, w + 2);
  for (int k = 0; k < face_edge_use_count(f); ++k) {
    if (f->edgeptr[k] <= 0) continue;
    gco::edge* e = rec<gco::edge>(out, f->edgeptr[k]);
    ASSERT_EQ(type_of(out, f->edgeptr[k]), GCO_EDGE);
    double range[2] = {0, 1}, pts[6];
    ASSERT_EQ(eval_gco_curve(out, e->curvid, 2, range, 1, pts), 0);
    for (int j = 0; j < 2; ++j) {
      ASSERT_EQ(type_of(out, e->vertid[j]), GCO_VERTEX);
      gco::vertex* v = rec<gco::vertex>(out, e->vertid[j]);
      EXPECT_EQ(v->solid, w);
      EXPECT_LT(std::min(dist(v->org, pts), dist(v->org, pts + 3)), 1e-12);
    }
  }
  testlog::captured_log log;
  EXPECT_EQ(check_brep_topology(out, w), 0) << log.text();
}

TEST_F(FaceSeparation, CubeGivesSixRunsOfFifteenSlots) {
  facefix::fixture_block fb;
  solidfix::solid_fixture cube = solidfix::add_cube(&fb.b, 2.0);
  ASSERT_GE(cube.solid, 0);
  separated s;
  ASSERT_EQ(separate_brep_faces(&fb.b, cube.solid, &s.out, &s.used), 0);
  EXPECT_EQ(s.out.capacity, 180);
  EXPECT_EQ(s.used, 90);
  for (int i = 0; i < 6; ++i) {
    const int w = 15 * i, src = cube.faces[i];
    expect_sound_run(&s.out, w);
    // Slot ids are the source's: the solid and the face carry the face's, the copies theirs.
    EXPECT_EQ(s.out.slots[w].id, fb.b.slots[src].id);
    EXPECT_EQ(s.out.slots[w + 1].id, fb.b.slots[src].id);
    EXPECT_EQ(s.out.slots[w + 2].id, fb.b.slots[rec<gco::face>(&fb.b, src)->surfid].id);
    const entity_header* h = s.out.slots[w].header;
    EXPECT_EQ(h->layer, fb.b.slots[cube.solid].header->layer);
    EXPECT_EQ(h->realm, 'm');
    EXPECT_EQ(h->subordinate, 'n');
    gco::bsolid* os = rec<gco::bsolid>(&s.out, w);
    ASSERT_EQ(os->nshells, 1);
    EXPECT_EQ(os->nfaces[0], 1);
    EXPECT_EQ(os->faceid[0], w + 1);
    // Curves, edges, vertices in their places; each edge names the new face alone.
    const gco::face* f = rec<gco::face>(&s.out, w + 1);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(f->edgeptr[k], w + 7 + k);
      const gco::edge* e = rec<gco::edge>(&s.out, w + 7 + k);
      EXPECT_EQ(e->curvid, w + 3 + k);
      EXPECT_EQ(type_of(&s.out, w + 3 + k), GCO_STRING);
      EXPECT_EQ(e->nface, 1);
      EXPECT_EQ(e->faceid[0], w + 1);
      EXPECT_EQ(e->faceid[1], 0);
      EXPECT_EQ(rec<gco::vertex>(&s.out, w + 11 + k)->ncurves, 2);
    }
    // The plane copy is the face's plane.
    const gco::plane* p = rec<gco::plane>(&s.out, w + 2);
    const gco::plane* q = rec<gco::plane>(&fb.b, rec<gco::face>(&fb.b, src)->surfid);
    EXPECT_EQ(p->a, q->a);
    EXPECT_EQ(p->d, q->d);
  }
  for (int i = 90; i < 180; ++i) EXPECT_EQ(s.out.slots[i].header, nullptr);
}

TEST_F(FaceSeparation, SeamEdgeIsCopiedOnceNamingTheNewFaceTwice) {
  facefix::fixture_block fb;
  solidfix::solid_fixture cyl =
      solidfix::add_cylinder_solid(&fb.b, solidfix::surface_form::analytic);
  ASSERT_GE(cyl.solid, 0);
  separated s;
  testlog::captured_log log;
  progress_log.debug = 1;
  ASSERT_EQ(separate_brep_faces(&fb.b, cyl.solid, &s.out, &s.used), 0);
  // With debug on, the seam's two uses are listed first.
  EXPECT_NE(log.text().find("*****************************\n"), std::string::npos);
  EXPECT_NE(log.text().find(" has dupicate Edge "), std::string::npos) << log.text();
  EXPECT_NE(log.text().find("\t Vert 1 "), std::string::npos);
  bool seen = false;
  for (int w = 0; w < s.used;) {
    expect_sound_run(&s.out, w);
    const gco::face* f = rec<gco::face>(&s.out, w + 1);
    const int n = face_edge_use_count(f);
    std::vector<int> distinct;
    for (int k = 0; k < n; ++k)
      if (f->edgeptr[k] > 0 &&
          std::find(distinct.begin(), distinct.end(), f->edgeptr[k]) == distinct.end())
        distinct.push_back(f->edgeptr[k]);
    for (int k = 0; k < n; ++k)
      for (int j = k + 1; j < n; ++j) {
        if (f->edgeptr[k] <= 0 || f->edgeptr[k] != f->edgeptr[j]) continue;
        const gco::edge* e = rec<gco::edge>(&s.out, f->edgeptr[k]);
        EXPECT_EQ(e->nface, 2);
        EXPECT_EQ(e->faceid[0], w + 1);
        EXPECT_EQ(e->faceid[1], w + 1);
        seen = true;
      }
    // One curve and one edge slot per distinct edge: the next run starts after them.
    int verts = 0;
    for (int i = w + 3 + 2 * (int)distinct.size(); i < s.used && type_of(&s.out, i) == GCO_VERTEX;
         ++i)
      ++verts;
    EXPECT_EQ(type_of(&s.out, w + 3 + 2 * (int)distinct.size() - 1), GCO_EDGE);
    w += 3 + 2 * (int)distinct.size() + verts;
  }
  EXPECT_TRUE(seen);
}

TEST_F(FaceSeparation, FaceWithBrokenLoopIsLeftOut) {
  facefix::fixture_block fb;
  solidfix::solid_fixture cube = solidfix::add_cube(&fb.b, 1.0);
  gco::face* f = rec<gco::face>(&fb.b, cube.faces[2]);
  f->direction[1] = -f->direction[1];
  separated s;
  testlog::captured_log log;
  std::vector<int> left_out;
  ASSERT_EQ(separate_brep_faces(&fb.b, cube.solid, &s.out, &s.used, &left_out), 0);
  EXPECT_EQ(left_out, std::vector<int>{cube.faces[2]});
  EXPECT_EQ(s.used, 75);
  EXPECT_EQ(s.out.capacity, 180);
  EXPECT_NE(log.text().find("to previous edge vertex linkage error"), std::string::npos);
  for (int w = 0; w < 75; w += 15) {
    expect_sound_run(&s.out, w);
    EXPECT_NE(s.out.slots[w + 1].id, fb.b.slots[cube.faces[2]].id);
  }
}

// The fourth face's surface, or the curve of its first edge, names no slot: just past the
// block's count, or far past its capacity.
TEST_F(FaceSeparation, FailedSurfaceOrCurveCopyLeavesOutOnlyTheFacesThatMeetIt) {
  struct row {
    bool curve;
    int past;  // added to the block's count
    const char* said;
  };
  const row rows[] = {{false, 5, "Error trying to copy surface id"},
                      {false, 1 << 28, "Error trying to copy surface id"},
                      {true, 1, "Error trying to copy curve id"},
                      {true, 1 << 28, "Error trying to copy curve id"}};
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.said) + " +" + std::to_string(r.past));
    facefix::fixture_block fb;
    solidfix::solid_fixture cube = solidfix::add_cube(&fb.b, 1.0);
    gco::face* f = rec<gco::face>(&fb.b, cube.faces[3]);
    const int bad = fb.b.count + r.past;
    if (r.curve)
      rec<gco::edge>(&fb.b, f->edgeptr[0])->curvid = bad;
    else
      f->surfid = bad;
    separated s;
    testlog::captured_log log;
    // The faces that meet the bad id (for the curve, the edge's two faces) are left out,
    // every other face is separated.
    std::vector<int> left_out;
    const int rc = separate_brep_faces(&fb.b, cube.solid, &s.out, &s.used, &left_out);
    EXPECT_EQ(rc, -1);
    std::vector<int> expected;
    for (int face : cube.faces) {
      gco::face* g = rec<gco::face>(&fb.b, face);
      bool meets = face == cube.faces[3];
      for (int k = 0; r.curve && k < face_edge_use_count(g); ++k) meets = meets || g->edgeptr[k] == f->edgeptr[0];
      if (meets) expected.push_back(face);
    }
    EXPECT_EQ(left_out, expected);
    EXPECT_EQ(static_cast<int>(expected.size()), r.curve ? 2 : 1);
    EXPECT_EQ(s.used, 15 * (6 - static_cast<int>(expected.size())));
    EXPECT_NE(log.text().find(r.said + std::string(" ") + std::to_string(bad)), std::string::npos)
        << log.text();
    EXPECT_EQ(s.out.count, s.used);
    EXPECT_EQ(s.used % 15, 0);
    for (int w = 0; w < s.used; w += 15) expect_sound_run(&s.out, w);
    for (int i = s.used; i < s.out.capacity; ++i) EXPECT_EQ(s.out.slots[i].header, nullptr);
  }
}

TEST_F(FaceSeparation, OnlySolidsAreSeparated) {
  facefix::fixture_block fb;
  solidfix::solid_fixture cube = solidfix::add_cube(&fb.b, 1.0);
  separated s;
  EXPECT_EQ(separate_brep_faces(&fb.b, cube.faces[0], &s.out, &s.used), -1);
  EXPECT_EQ(s.used, 0);
  EXPECT_EQ(s.out.slots, nullptr);
}

TEST_F(FaceSeparation, LinkCheckFaults) {
  struct fault {
    const char* name;
    void (*apply)(gco_block* b, int face);
    const char* message;
  };
  const std::vector<fault> faults = {
      {"use reversed", [](gco_block* b, int face) { rec<gco::face>(b, face)->direction[0] *= -1; },
       "to previous edge vertex linkage error"},
      {"edge names other faces",
       [](gco_block* b, int face) {
         gco::edge* e = rec<gco::edge>(b, rec<gco::face>(b, face)->edgeptr[1]);
         for (int& id : e->faceid) id = id == face ? 0 : id;
       },
       "does not link to face"},
      {"vertex lacks the edge",
       [](gco_block* b, int face) {
         const int e = rec<gco::face>(b, face)->edgeptr[2];
         gco::vertex* v = rec<gco::vertex>(b, rec<gco::edge>(b, e)->vertid[0]);
         for (int k = 0; k < v->ncurves; ++k)
           if (v->edgelist[k] == e) v->edgelist[k] = 0;
       },
       "does not link to edge"},
      {"vertex id 0",
       [](gco_block* b, int face) {
         rec<gco::edge>(b, rec<gco::face>(b, face)->edgeptr[0])->vertid[1] = 0;
       },
       "vertex 1 (id 0) invalid"},
      {"vertex id names a plane",
       [](gco_block* b, int face) {
         rec<gco::edge>(b, rec<gco::face>(b, face)->edgeptr[0])->vertid[1] =
             rec<gco::face>(b, face)->surfid;
       },
       "invalid"},
      {"use names a plane",
       [](gco_block* b, int face) {
         rec<gco::face>(b, face)->edgeptr[3] = rec<gco::face>(b, face)->surfid;
       },
       "Error in face edge entity type"},
  };
  for (const fault& c : faults) {
    SCOPED_TRACE(c.name);
    facefix::fixture_block fb;
    solidfix::solid_fixture cube = solidfix::add_cube(&fb.b, 1.0);
    {
      testlog::captured_log log;
      EXPECT_EQ(check_face_edge_links(&fb.b, cube.faces[1]), 0);
      EXPECT_EQ(log.text(), "");
    }
    c.apply(&fb.b, cube.faces[1]);
    testlog::captured_log log;
    EXPECT_EQ(check_face_edge_links(&fb.b, cube.faces[1]), -1);
    EXPECT_NE(log.text().find(c.message), std::string::npos) << log.text();
  }
  facefix::fixture_block fb;
  solidfix::solid_fixture cube = solidfix::add_cube(&fb.b, 1.0);
  EXPECT_EQ(check_face_edge_links(&fb.b, cube.solid), -1);
}

// The box [0, 2] x [0, 1] x [0, 1] whose top is two faces split along x = 1 (T1 the half
// at x < 1, listed first), every face on a plane of its own, normals out.
struct split_top_box {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  topofix::solid_ids s;
  int t1 = -1, t2 = -1, split = -1;
  int c[12];
  split_top_box() {
    planesheet::sheet spare(b);  // slot 0 names no B-rep entity
    topofix::builder& t = spare.t;
    const double xs[3] = {0, 1, 2};
    for (int i = 0; i < 3; ++i) {
      c[i] = t.vertex(xs[i], 0, 1);      // front top
      c[3 + i] = t.vertex(xs[i], 1, 1);  // back top
    }
    const int b00 = t.vertex(0, 0, 0), b20 = t.vertex(2, 0, 0), b21 = t.vertex(2, 1, 0),
              b01 = t.vertex(0, 1, 0);
    t.polygon_face({c[0], c[1], c[4], c[3]});  // T1
    t.polygon_face({c[1], c[2], c[5], c[4]});  // T2
    t.polygon_face({b00, b01, b21, b20});      // bottom
    t.polygon_face({b00, b20, c[2], c[1], c[0]});
    t.polygon_face({b01, c[3], c[4], c[5], b21});
    t.polygon_face({b00, c[0], c[3], b01});
    t.polygon_face({b20, b21, c[5], c[2]});
    s = t.build(GCO_BSOLID);
    t1 = s.faces[0];
    t2 = s.faces[1];
    for (const auto& e : t.edges)
      if ((e.v0 == c[1] && e.v1 == c[4]) || (e.v0 == c[4] && e.v1 == c[1])) split = e.id;
  }
  // The vertex positions round the face's first loop, from the first use's start.
  std::vector<std::vector<double>> corners(int face) {
    std::vector<std::vector<double>> out;
    gco::face* f = rec<gco::face>(b, face);
    for (int k = 0; k < f->nedges[0]; ++k) {
      gco::edge* e = rec<gco::edge>(b, f->edgeptr[k]);
      const double* p = rec<gco::vertex>(b, f->direction[k] > 0 ? e->vertid[0] : e->vertid[1])->org;
      out.push_back({p[0], p[1], p[2]});
    }
    return out;
  }
};

// The loop runs round the whole top: the six points in this cyclic order (either sense
// allowed only as given).
void expect_top_loop(const std::vector<std::vector<double>>& got) {
  const std::vector<std::vector<double>> want = {{0, 0, 1}, {1, 0, 1}, {2, 0, 1},
                                                 {2, 1, 1}, {1, 1, 1}, {0, 1, 1}};
  ASSERT_EQ(got.size(), want.size());
  size_t start = 0;
  while (start < got.size() && got[start] != want[0]) ++start;
  ASSERT_LT(start, got.size());
  for (size_t k = 0; k < want.size(); ++k) EXPECT_EQ(got[(start + k) % got.size()], want[k]) << k;
}

int topology(gco_block* b, int solid) {
  testlog::captured_log log;
  const int rc = check_brep_topology(b, solid);
  EXPECT_EQ(rc, 0) << log.text();
  return rc;
}

// Also when the two halves' senses are large ints of one sign, as a file may hold them: only
// their signs count (their product overflows).
TEST_F(FaceSeparation, SplitBoxSideIsMergedBack) {
  for (const int scale : {1, 2, INT32_MAX}) {
    SCOPED_TRACE(scale);
    split_top_box box;
    ASSERT_EQ(topology(box.b, box.s.solid), 0);
    ASSERT_GT(box.split, 0);
    gco::face* t1 = rec<gco::face>(box.b, box.t1);
    gco::face* t2 = rec<gco::face>(box.b, box.t2);
    ASSERT_EQ(t1->dirn, t2->dirn);
    const int sense = t1->dirn > 0 ? 1 : -1;
    if (scale > 1) t1->dirn = 2 * sense, t2->dirn = scale * sense;
    ASSERT_EQ(merge_coplanar_faces(box.b, box.s.solid), 0);
    gco::bsolid* s = rec<gco::bsolid>(box.b, box.s.solid);
    EXPECT_EQ(s->nfaces[0], 6);
    EXPECT_EQ(s->faceid[0], box.t1);
    EXPECT_EQ(face_edge_use_count(rec<gco::face>(box.b, box.t1)), 6);
    expect_top_loop(box.corners(box.t1));
    EXPECT_TRUE(planesheet::slot_empty(box.b, box.t2));
    EXPECT_TRUE(planesheet::slot_empty(box.b, box.split));
    for (int v : {box.c[1], box.c[4]}) {
      const gco::vertex* r = rec<gco::vertex>(box.b, v);
      for (int k = 0; k < r->ncurves; ++k) EXPECT_NE(r->edgelist[k], box.split);
    }
    rec<gco::face>(box.b, box.t1)->dirn = sense;
    EXPECT_EQ(topology(box.b, box.s.solid), 0);
  }
}

TEST_F(FaceSeparation, OppositeNormalIsReversedThenMerged) {
  split_top_box box;
  ASSERT_EQ(reverse_face_and_surface(box.b, box.t2), 0);
  const gco::plane* p2 = rec<gco::plane>(box.b, rec<gco::face>(box.b, box.t2)->surfid);
  ASSERT_NEAR(p2->c, -1.0, 1e-12);
  ASSERT_EQ(topology(box.b, box.s.solid), 0);
  ASSERT_EQ(merge_coplanar_faces(box.b, box.s.solid), 0);
  EXPECT_EQ(rec<gco::bsolid>(box.b, box.s.solid)->nfaces[0], 6);
  EXPECT_TRUE(planesheet::slot_empty(box.b, box.t2));
  expect_top_loop(box.corners(box.t1));
  const gco::plane* p1 = rec<gco::plane>(box.b, rec<gco::face>(box.b, box.t1)->surfid);
  EXPECT_NEAR(p1->c, 1.0, 1e-12);
  EXPECT_EQ(topology(box.b, box.s.solid), 0);
}

TEST_F(FaceSeparation, MergeOfFacesOfOppositeSensesKeepsTheLoopSound) {
  split_top_box box;
  ASSERT_EQ(reverse_face_and_surface(box.b, box.t2), 0);
  ASSERT_EQ(merge_faces_across_edge(box.b, box.split), 0);
  EXPECT_TRUE(planesheet::slot_empty(box.b, box.t2));
  expect_top_loop(box.corners(box.t1));
  const gco::face* f = rec<gco::face>(box.b, box.t1);
  for (int k = 0; k < face_edge_use_count(f); ++k) EXPECT_EQ(f->edgecurve[k], nullptr);
  EXPECT_EQ(topology(box.b, box.s.solid), 0);
}

TEST_F(FaceSeparation, MergeRefusalsChangeNothing) {
  split_top_box box;
  const std::string before = planesheet::brep_image(box.b);
  // An edge of T1 and a side face: not in the first loop of a face it does not border.
  int edge_one_face = -1;
  gco::face* t1 = rec<gco::face>(box.b, box.t1);
  for (int k = 0; k < face_edge_use_count(t1); ++k)
    if (t1->edgeptr[k] != box.split) edge_one_face = t1->edgeptr[k];
  gco::edge* e = rec<gco::edge>(box.b, edge_one_face);
  const int saved = e->faceid[1];
  e->faceid[1] = box.t2;  // T2 does not use it
  const std::string broken = planesheet::brep_image(box.b);
  EXPECT_EQ(merge_faces_across_edge(box.b, edge_one_face), -1);
  EXPECT_EQ(planesheet::brep_image(box.b), broken);
  e->faceid[1] = saved;
  EXPECT_EQ(merge_faces_across_edge(box.b, box.t1), -1);  // not an edge
  EXPECT_EQ(planesheet::brep_image(box.b), before);
}

}  // namespace
