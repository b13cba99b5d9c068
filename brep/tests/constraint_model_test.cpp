// The fixer's constraint model: entries keep face constraints ahead of point constraints as
// they are added and deleted, sets grow with zeroed entries, relations are recorded on
// both sides, the precedence search ends on cycles, add_after refuses what would make a
// face its own predecessor; the gap test of a group reads large gaps as 0; the solving loop
// calls the solver of each face by its surface type; the marks of the vertex table start
// at 0, 0 and -1 at every rebuild; the debug switch follows either variable; psurface
// corners come in parameter-box order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/check/sewing_debug.h"
#include "brep/fixer/constraint_model.h"
#include "brep/fixer/group_solve.h"
#include "brep/fixer/tcyl_classify.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/face.h"
#include "gco/records/point.h"
#include "gco/records/psurface.h"
#include "gco/records/vertex.h"
#include "support/log_capture.h"
#include "support/surface_fixtures.h"

namespace {

constraint_table table_of(int n) {
  constraint_table t(n);
  for (int i = 0; i < n; ++i) t[i].surf_gco_id = 100 + i;
  return t;
}

// Appends to face a a face constraint of the kind naming face b.
int link(constraint_table* t, int a, int b, int kind, int iso = 0) {
  const int p = add_face_constraint(&(*t)[a]);
  (*t)[a].constraints[p].type = kind;
  (*t)[a].constraints[p].face_id = b;
  (*t)[a].constraints[p].surf_gco_id = (*t)[b].surf_gco_id;
  (*t)[a].constraints[p].iso_type = iso;
  return p;
}

int point(constraint_table* t, int a, int vertex_index) {
  const int p = add_point_constraint(&(*t)[a]);
  (*t)[a].constraints[p].type = 9;
  (*t)[a].constraints[p].face_id = vertex_index;
  return p;
}

TEST(ConstraintModel, FaceConstraintsStayAheadOfPointConstraints) {
  constraint_table t = table_of(4);
  ASSERT_EQ(alloc_constraint_set(&t[0], 2), 0);
  point(&t, 0, 7);
  link(&t, 0, 1, 5);
  point(&t, 0, 8);
  link(&t, 0, 2, 6);
  link(&t, 0, 3, 12);  // past the room of 2: the set grows
  const constraint_set& s = t[0];
  ASSERT_EQ(s.nconstraint, 5);
  EXPECT_EQ(s.fconstraint, 3);
  EXPECT_EQ(s.pconstraint, 2);
  const int kinds[5] = {5, 6, 12, 9, 9}, ids[5] = {1, 2, 3, 7, 8};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(s.constraints[i].type, kinds[i]) << i;
    EXPECT_EQ(s.constraints[i].face_id, ids[i]) << i;
  }
  // Room beyond the entries in use is zeroed.
  for (size_t i = 5; i < s.constraints.size(); ++i) EXPECT_EQ(s.constraints[i].type, 0);
  ASSERT_EQ(delete_face_constraint(&t[0], 1), 0);
  EXPECT_EQ(s.fconstraint, 2);
  EXPECT_EQ(s.pconstraint, 2);
  EXPECT_EQ(s.constraints[1].face_id, 3);
  EXPECT_EQ(s.constraints[2].face_id, 7);
  EXPECT_EQ(s.constraints[3].face_id, 8);
  EXPECT_EQ(delete_face_constraint(&t[0], 2), -1);  // a point constraint is not deleted
  EXPECT_EQ(find_constraint_to(s, 3), 1);
  EXPECT_EQ(find_constraint_to(s, 7), -1);  // point constraints name vertices, not faces
}

TEST(ConstraintModel, RelationsAreRecordedOnBothSidesAndNeverCloseACycle) {
  constraint_table t = table_of(5);
  ASSERT_EQ(add_after(&t, 0, 1), 0);  // 1 after 0
  ASSERT_EQ(add_after(&t, 1, 2), 0);  // 2 after 1
  EXPECT_EQ(t[2].nbefore, 1);
  EXPECT_EQ(t[2].before_list[0], 1);
  EXPECT_EQ(t[1].nafter, 1);
  EXPECT_EQ(t[1].after_list[0], 2);
  EXPECT_TRUE(in_before_list(t[1], 0));
  EXPECT_TRUE(in_after_list(t[0], 1));
  struct row {
    int first, second, result;
  } rows[] = {
      {2, 0, -1},  // 0 after 2 would close 0 -> 1 -> 2 -> 0
      {0, 1, -1},  // already recorded
      {1, 1, -1},  // a face after itself
      {0, 2, 0},   // redundant but not a cycle
      {3, 4, 0},
      {-1, 2, -1}, {2, 9, -1},  // outside the table
  };
  for (const row& r : rows) EXPECT_EQ(add_after(&t, r.first, r.second), r.result) << r.first << r.second;
  int p = 0;
  EXPECT_EQ(precedes(t, 0, 2, &p), 0);
  EXPECT_EQ(p, 1);
  EXPECT_EQ(precedes(t, 2, 0, &p), 0);
  EXPECT_EQ(p, 0);
  EXPECT_EQ(precedes(t, 3, 3, &p), 0);
  EXPECT_EQ(p, 1);
  EXPECT_EQ(precedes(t, 3, 2, &p), 0);
  EXPECT_EQ(p, 0);
}

TEST(ConstraintModel, PrecedenceSearchEndsInACycleLeftByUncheckedRules) {
  constraint_table t = table_of(4);
  // 0 -> 1 -> 2 -> 0 recorded without the test, and 3 after 2.
  record_after(&t, 0, 1);
  record_after(&t, 1, 2);
  record_after(&t, 2, 0);
  record_after(&t, 2, 3);
  int p = -1;
  EXPECT_EQ(precedes(t, 1, 3, &p), 0);
  EXPECT_EQ(p, 1);
  EXPECT_EQ(precedes(t, 3, 0, &p), 0);  // not reachable: the search must still stop
  EXPECT_EQ(p, 0);
  // Lists grow past any room they were given.
  for (int i = 0; i < 50; ++i) record_after(&t, 3, 1);
  EXPECT_EQ(t[1].nbefore, 51);
  EXPECT_EQ(t[3].nafter, 50);
}

TEST(ConstraintModel, TableTakesEachFaceSurface) {
  surftest::surface_block sb;
  for (int i = 0; i < 7; ++i) sb.add(GCO_POINT, create_point(0));  // ids are not indices
  const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  const int pl = surftest::add_plane(sb, o, x, y);
  const int f = sb.add(GCO_FACE, create_face(0));
  static_cast<gco::face*>(sb.record(f))->surfid = pl;
  std::vector<face_data> faces(2);
  faces[0].face = f;
  faces[1].face = pl;  // not a face
  constraint_table t;
  ASSERT_EQ(create_constraint_table(&sb.b, faces, &t), 0);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].surf_gco_id, pl);
  EXPECT_EQ(t[1].surf_gco_id, -1);
  EXPECT_EQ(t[0].nconstraint + t[0].nbefore + t[0].nafter, 0);
  free_constraint_table(&t);
  EXPECT_TRUE(t.empty());
}

// A group of two plane faces sharing edge 0; its vertices 0 and 1. The face constraints
// name each other.
struct gap_group {
  constraint_table t = table_of(3);
  std::vector<face_data> faces = std::vector<face_data>(3);
  std::vector<edge_data> edges = std::vector<edge_data>(2);
  std::vector<vertex_data> vertices = std::vector<vertex_data>(3);
  int group[2] = {2, 0};
  gap_group() {
    // Face index 1 is another face: group positions differ from face indices.
    for (int i = 0; i < 3; ++i) faces[i].face = 50 + i;
    faces[2].nreal = 2;
    faces[2].list = {1, 0, -1};
    faces[0].nreal = 1;
    faces[0].list = {0};
    // Edge 1 runs between face 2's surface and another surface; edge 0 is shared.
    edges[1] = edge_data{};
    edges[1].surf1 = 102, edges[1].surf2 = 777;
    edges[1].gap1 = edges[1].gap2 = edges[1].face_gap = 0.0;
    edges[0] = edge_data{};
    edges[0].surf1 = 100, edges[0].surf2 = 102;
    edges[0].start = 0, edges[0].end = 2;
    edges[0].gap1 = edges[0].gap2 = edges[0].face_gap = 0.0;
    for (int v : {0, 2}) {
      vertices[v].nsurf = 3;
      vertices[v].surfaces = {100, 102, 777};
      vertices[v].gaps = {0.0, 0.0, 0.0};
    }
    link(&t, 2, 0, 2);
    link(&t, 0, 2, 2);
  }
  int needs(double tol) {
    return group_needs_fix(t, faces, edges, vertices, 2, group, tol);
  }
};

TEST(GroupFixTest, GapsAboveTheToleranceOnlyAndLargeGapsReadAsZero) {
  reset_options();
  const double tol = 2.5e-7;
  struct row {
    const char* what;
    double units;
    double gap;
    int where;  // 0 edge gap1, 1 gap2, 2 face_gap, 3 end vertex on the face's surface,
                // 4 end vertex on an unrelated surface, 5 the other edge's gap
    int needs;
  } rows[] = {
      {"gap equal to fix_tol", 1.0, tol, 0, 0},
      {"gap just above", 1.0, 2.6e-7, 0, 1},
      {"second curve gap", 1.0, 1e-5, 1, 1},
      {"surface gap", 1.0, 1e-5, 2, 1},
      {"vertex gap on the pair", 1.0, 1e-5, 3, 1},
      {"vertex gap on a third surface", 1.0, 1e-5, 4, 0},
      {"gap on an edge to another neighbour", 1.0, 1e-5, 5, 0},
      {"0.2 mm gap: too large to fix", 1.0, 0.2, 0, 0},
      {"just under 0.1 mm", 1.0, 0.0999, 0, 1},
      {"0.2 mm in inches", 25.4, 0.2 / 25.4, 2, 0},
      {"0.05 mm in inches", 25.4, 0.05 / 25.4, 2, 1},
      {"unit factor 0: 0.1 model units", 0.0, 0.2, 3, 0},
      {"not measured", 1.0, -1.0, 0, 0},
  };
  for (const row& r : rows) {
    run_options.units_factor = r.units;
    gap_group g;
    switch (r.where) {
      case 0: g.edges[0].gap1 = r.gap; break;
      case 1: g.edges[0].gap2 = r.gap; break;
      case 2: g.edges[0].face_gap = r.gap; break;
      case 3: g.vertices[2].gaps[1] = r.gap; break;
      case 4: g.vertices[0].gaps[2] = r.gap; break;
      case 5: g.edges[1].gap1 = r.gap; break;
    }
    EXPECT_EQ(g.needs(tol), r.needs) << r.what;
  }
  reset_options();
}

TEST(GroupFixTest, PointConstraintsTestEveryGapOfTheirVertex) {
  reset_options();
  gap_group g;
  point(&g.t, 0, 1);  // vertex index 1, not on the shared edge
  g.vertices[1].nsurf = 4;
  g.vertices[1].surfaces = {100, 102, 777, 778};
  g.vertices[1].gaps = {0, 0, 0, 3e-7};
  EXPECT_EQ(g.needs(2.5e-7), 1);
  g.vertices[1].gaps[3] = 0.2;  // too large: read as 0
  EXPECT_EQ(g.needs(2.5e-7), 0);
  g.t[0].constraints[1].type = 8;
  g.vertices[1].gaps[0] = 1e-6;
  EXPECT_EQ(g.needs(2.5e-7), 1);
}

TEST(WorkGapReader, ReadsLargeAndUnmeasuredGapsAsZero) {
  reset_options();
  struct row {
    double units, gap, read;
  } rows[] = {{1.0, 0.05, 0.05},   {1.0, 0.1, 0.0},     {1.0, -1.0, 0.0},
              {25.4, 0.0039, 0.0039}, {25.4, 0.004, 0.0}, {0.0, 0.099, 0.099},
              {0.0, 0.1, 0.0},     {-2.0, 0.05, 0.05}};
  for (const row& r : rows) {
    run_options.units_factor = r.units;
    EXPECT_EQ(read_work_gap(r.gap), r.read) << r.units << " " << r.gap;
  }
  reset_options();
}

TEST(VertexMarks, EveryRebuildStartsThemUnset) {
  surftest::surface_block sb;
  const double o[3] = {1, 2, 3};
  const int v = sb.add(GCO_VERTEX, create_vertex(2300, o, 0, 0, nullptr));
  std::vector<vertex_data> table(1);
  table[0].ctype = -4;
  table[0].fix_id1 = table[0].fix_id2 = table[0].fix_id3 = 7;
  table[0].fix_end1 = table[0].fix_end2 = 0.5;
  ASSERT_EQ(calc_vertex_tolerances(&sb.b, {v}, &table), 0);
  EXPECT_EQ(table[0].vertex, v);
  EXPECT_EQ(table[0].ctype, 0);
  EXPECT_EQ(table[0].fix_id1 + table[0].fix_id2 + table[0].fix_id3, 0);
  EXPECT_EQ(table[0].fix_end1, -1.0);
  EXPECT_EQ(table[0].fix_end2, -1.0);
}

TEST(FixDebug, EitherVariableWithAnyValueSwitchesItOn) {
  struct row {
    const char* debug;     // DEBUG_FIX_SOLID, null: unset
    const char* qv_debug;  // QV_DEBUG_FIX_SOLID
    int on;
  } rows[] = {{nullptr, nullptr, 0}, {"", nullptr, 1}, {"0", nullptr, 1}, {nullptr, "", 1},
              {"yes", "no", 1}};
  for (const row& r : rows) {
    unsetenv("DEBUG_FIX_SOLID");
    unsetenv("QV_DEBUG_FIX_SOLID");
    if (r.debug) setenv("DEBUG_FIX_SOLID", r.debug, 1);
    if (r.qv_debug) setenv("QV_DEBUG_FIX_SOLID", r.qv_debug, 1);
    fix_debug = 1 - r.on;
    EXPECT_EQ(set_fix_debug_from_environment(), r.on);
    EXPECT_EQ(fix_debug, r.on);
  }
  unsetenv("DEBUG_FIX_SOLID");
  unsetenv("QV_DEBUG_FIX_SOLID");
  fix_debug = 0;
}

TEST(PsurfaceCorners, CornerOrderFollowsTheParameterBox) {
  // A 3 x 2 net (ncols 3 along u, nrows 2 along v) with an origin: corner k is the control
  // point at (umin, vmin), (umax, vmin), (umin, vmax), (umax, vmax), plus the origin.
  gco::psurface ps;
  double net[2][12] = {{0, 0, 0, 1, 1, 0, 0, 1, 2, 0, 0, 1}, {0, 1, 0, 1, 1, 1, 5, 1, 2, 1, 0, 1}};
  double* rows[2] = {net[0], net[1]};
  ps.kind = 's';
  ps.ncols = 3;
  ps.nrows = 2;
  ps.rows = rows;
  ps.origin[0] = 10, ps.origin[1] = 20, ps.origin[2] = 30;
  double c[12];
  ASSERT_EQ(get_psurface_corner_points(&ps, c), 0);
  const double want[12] = {10, 20, 30, 12, 20, 30, 10, 21, 30, 12, 21, 30};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(c[i], want[i]) << i;
  ps.rows = nullptr;  // the net is the test's
}

// The solving loop: a psurface face is fixed even with nothing before it, other faces only
// with something before them; each by its own solver, whose results add up.
TEST(GroupSolving, EachFaceGoesToTheSolverOfItsSurfaceType) {
  reset_options();
  testlog::captured_log log;
  progress_log.debug = 1;
  fix_debug = 1;
  surftest::surface_block sb;
  for (int i = 0; i < 7; ++i) sb.add(GCO_POINT, create_point(0));  // ids are not indices
  const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
  const int pl = surftest::add_plane(sb, o, x, y);
  const int pl2 = surftest::add_plane(sb, o, x, z);
  const int cyl = surftest::add_cylinder(sb, 1.0, o, x, z);
  gco::psurface* ps = create_psurface(0);
  const int psf = surftest::add_psurface(sb, ps);
  constraint_table t = table_of(4);
  t[0].surf_gco_id = pl, t[1].surf_gco_id = pl2, t[2].surf_gco_id = cyl, t[3].surf_gco_id = psf;
  std::vector<face_data> faces(4);
  std::vector<edge_data> edges;
  std::vector<vertex_data> vertices;
  const int order[4] = {0, 1, 2, 3};
  // Nothing before any face: only the psurface face is sent (with no sides to follow it
  // only snaps its corners).
  EXPECT_EQ(solve_group_in_order(&sb.b, &t, &faces, &edges, &vertices, 4, order, 2.5e-7, 1e-3), 0);
  std::string text = log.text();
  EXPECT_NE(text.find("Constrain surface " + std::to_string(psf) + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("psurf " + std::to_string(psf) + " vertex corner fix\n"), std::string::npos);
  EXPECT_EQ(text.find("Constrain surface " + std::to_string(pl) + "\n"), std::string::npos);
  // Plane 1 after plane 0, the cylinder after plane 0: the plane solver runs for face 1 and,
  // with no entry for its dependency, fails; the cylinder is announced but has no solver.
  record_after(&t, 0, 1);
  record_after(&t, 0, 2);
  EXPECT_EQ(solve_group_in_order(&sb.b, &t, &faces, &edges, &vertices, 4, order, 2.5e-7, 1e-3), -1);
  text = log.text();
  EXPECT_NE(text.find("Constrain surface " + std::to_string(pl2) + "\n"), std::string::npos);
  EXPECT_EQ(text.find("plane_solver not available"), std::string::npos);
  EXPECT_NE(text.find("Constrain surface " + std::to_string(cyl) + "\n"), std::string::npos);
  fix_debug = 0;
}

}  // namespace
