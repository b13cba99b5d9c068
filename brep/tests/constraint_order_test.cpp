// Ordering of a face group: the single-open-neighbour rule tries the next neighbour when a
// relation would close a cycle; the tcylinder pair rules (angular spread strictly above a
// tenth of the generator's span; two ruled contacts with coinciding or crossing neighbour
// planes); psurface faces after their other neighbours and last in the order; a cycle
// left in the lists fails the placement; stalled passes delete open constraints on the
// seventh stall and give up on the twelfth; deletion keeps point constraints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brep/check/sewing_debug.h"
#include "brep/fixer/constraint_order.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/point.h"
#include "gco/records/psurface.h"
#include "support/log_capture.h"
#include "support/surface_fixtures.h"

namespace {

const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};

int link(constraint_table* t, int a, int b, int kind, int iso = 0, double v1 = 0.0) {
  const int p = add_face_constraint(&(*t)[a]);
  constraint_entry& e = (*t)[a].constraints[p];
  e.type = kind;
  e.face_id = b;
  e.surf_gco_id = (*t)[b].surf_gco_id;
  e.iso_type = iso;
  e.value1 = v1;
  return p;
}

// A table over the given surfaces (face i on surfs[i]).
constraint_table table_on(const std::vector<int>& surfs) {
  constraint_table t(surfs.size());
  for (size_t i = 0; i < surfs.size(); ++i) t[i].surf_gco_id = surfs[i];
  return t;
}

// Every face of the order once, each after all of its before_list.
void expect_valid_order(const constraint_table& t, const int* group, int count,
                        const int* order) {
  for (int g = 0; g < count; ++g) {
    int seen = 0;
    for (int i = 0; i < count; ++i) seen += order[i] == group[g];
    EXPECT_EQ(seen, 1) << "face " << group[g];
  }
  for (int i = 0; i < count; ++i) {
    const constraint_set& s = t[order[i]];
    for (int b = 0; b < s.nbefore; ++b) {
      bool earlier = false;
      for (int k = 0; k < i; ++k) earlier = earlier || order[k] == s.before_list[b];
      bool in_group = false;
      for (int g = 0; g < count; ++g) in_group = in_group || group[g] == s.before_list[b];
      if (in_group) {
        EXPECT_TRUE(earlier) << order[i] << " before " << s.before_list[b];
      }
    }
  }
}

struct order_run {
  testlog::captured_log log;
  surftest::surface_block sb;
  std::vector<face_data> faces;
  std::vector<edge_data> edges;
  std::vector<vertex_data> vertices;
  order_run() {
    reset_options();
    progress_log.debug = 1;
    fix_debug = 1;
    // Surface gco ids differ from face indices.
    for (int i = 0; i < 7; ++i) sb.add(GCO_POINT, create_point(0));
  }
  ~order_run() { fix_debug = 0; }
  int plane(const double* u = kX, const double* v = kY, const double* o = kO) {
    return surftest::add_plane(sb, o, u, v);
  }
  int psurf() {
    gco::psurface* ps = create_psurface(0);
    return surftest::add_psurface(sb, ps);
  }
  // A tcylinder along z with an arc generator of radius r over a0..a1.
  int arc_tcyl(double r, double a0, double a1) {
    const double top[3] = {0, 0, 5};
    return surftest::add_tcylinder(sb, 0.0, 1.0, kO, top,
                                   surftest::gen(GCO_CONIC, surftest::arc(kO, r, kX, kY, a0, a1)));
  }
  int run(constraint_table* t, const std::vector<int>& group, std::vector<int>* order) {
    faces.resize(t->size());
    order->assign(group.size(), -1);
    return order_group_constraints(&sb.b, &faces, &edges, &vertices, t, group.data(),
                                   (int)group.size(), 1e-3, order->data());
  }
  bool has(const std::string& s) const { return log.text().find(s) != std::string::npos; }
};

TEST(ConstraintOrder, SingleOpenNeighbourSkipsOneThatWouldCloseACycle) {
  order_run r;
  const int p = r.plane();
  constraint_table t = table_on({p, p, p, p, p});
  // Face 0 meets faces 1, 2 and 3; 3 and 4 are already after it, and 1 comes after 4, so
  // 0 after 1 would close a cycle: the rule takes 2.
  link(&t, 0, 1, 0);
  link(&t, 0, 2, 0);
  link(&t, 0, 3, 0);
  record_after(&t, 0, 4);
  record_after(&t, 4, 1);
  record_after(&t, 0, 3);
  std::vector<int> order;
  const std::vector<int> group{0, 1, 2, 3, 4};
  ASSERT_EQ(r.run(&t, group, &order), 0) << r.log.text();
  EXPECT_TRUE(r.has("constraint 1 - 0 is after 2\n")) << r.log.text();
  EXPECT_FALSE(r.has("constraint 1 - 0 is after 1\n"));
  EXPECT_TRUE(in_before_list(t[0], 2));
  EXPECT_FALSE(in_before_list(t[0], 1));
  expect_valid_order(t, group.data(), 5, order.data());
  EXPECT_TRUE(r.has("Solution order -\n"));
}

TEST(ConstraintOrder, TcylinderPairRulesTable) {
  order_run r;
  const int tc = r.arc_tcyl(3.0, 0.0, 2.5);  // angular span 2.5: a tenth is 0.25
  const int pa = r.plane(kX, kY), pb = r.plane(kX, kY);  // coinciding planes
  const double off[3] = {0, 0, 1};
  const int pc = r.plane(kY, kZ, off);  // crossing pa
  struct row {
    const char* what;
    int kind1, kind2;
    double v1, v2;
    int second_plane;
    int pair;
    std::vector<std::string> lines;  // messages expected
    std::vector<std::string> absent;
  } rows[] = {
      {"spread exactly a tenth", 4, 4, 1.0, 0.75, pb, 0, {}, {"constraint 4a"}},
      {"spread above a tenth", 4, 4, 1.0, 0.7, pb, 2,
       {"constraint 4a - 0 is after 1\n", "constraint 4b - 0 is after 2\n"}, {}},
      {"ruled pair on coinciding planes", 6, 6, 0.0, 0.0, pb, 1,
       {"constraint 8 - 0 is after 1\n", "constraint 8 - 2 is after 0\n"}, {"constraint 3"}},
      {"ruled pair on crossing planes", 6, 6, 0.0, 0.0, pc, 1,
       {"constraint 3 - 0 is after 1\n", "constraint 4 - 0 is after 2\n"}, {"constraint 8"}},
      {"mixed kinds", 4, 6, 0.0, 1.0, pb, 0, {}, {"constraint 4a", "constraint 3", "constraint 8"}},
  };
  for (const row& w : rows) {
    testlog::captured_log log;
    progress_log.debug = 1;
    constraint_table t = table_on({tc, pa, w.second_plane});
    link(&t, 0, 1, w.kind1, 1, w.v1);
    link(&t, 0, 2, w.kind2, 1, w.v2);
    int pair = -1;
    ASSERT_EQ(tcyl_pair_rule(&r.sb.b, t, 0, 0, 1, &pair), 0);
    EXPECT_EQ(pair, w.pair) << w.what;
    ASSERT_EQ(order_face_constraints(&r.sb.b, &t, 0, GCO_TCYLINDER, 1e-3), 0);
    const std::string text = log.text();
    for (const std::string& s : w.lines) EXPECT_NE(text.find(s), std::string::npos) << w.what << text;
    for (const std::string& s : w.absent) EXPECT_EQ(text.find(s), std::string::npos) << w.what << text;
  }
}

TEST(ConstraintOrder, StrongNeighbourAlreadyBeforeStopsTheStep) {
  order_run r;
  const int tc = r.arc_tcyl(3.0, 0.0, 2.5);
  const int p = r.plane();
  constraint_table t = table_on({tc, p, p, p});
  link(&t, 0, 1, 4, 1, 1.0);
  link(&t, 0, 2, 4, 1, 0.5);
  link(&t, 0, 3, 2);
  record_after(&t, 3, 0);  // the strong neighbour 3 is before 0 already
  ASSERT_EQ(order_face_constraints(&r.sb.b, &t, 0, GCO_TCYLINDER, 1e-3), 0);
  EXPECT_FALSE(r.has("constraint 4a")) << r.log.text();
  EXPECT_EQ(t[0].nbefore, 1);
}

TEST(ConstraintOrder, PsurfaceFacesFollowTheirNeighboursAndComeLast) {
  order_run r;
  const int p = r.plane();
  const int s1 = r.psurf(), s2 = r.psurf();
  // Faces: 0 psurface, 1 plane, 2 psurface, 3 plane, 4 plane; a stray relation puts
  // plane 4 after psurface 2. The psurface rule puts each psurface face after its plane neighbour; the
  // edge between the psurfaces is an inner line of face 0 and a boundary line of face 2,
  // so 2 is fitted after 0; the order lists every psurface face after the planes.
  constraint_table t = table_on({s1, p, s2, p, p});
  link(&t, 0, 1, 7, 3);
  link(&t, 0, 2, 1, 5);  // on face 0 an inner line
  link(&t, 2, 0, 1, 2);  // on face 2 a boundary line
  link(&t, 2, 3, 7, 1);
  link(&t, 1, 0, 7);
  link(&t, 3, 2, 7);
  record_after(&t, 2, 4);
  std::vector<int> order;
  const std::vector<int> group{0, 1, 2, 3, 4};
  ASSERT_EQ(r.run(&t, group, &order), 0) << r.log.text();
  EXPECT_TRUE(r.has("constraint ps 0 is after 1\n")) << r.log.text();
  EXPECT_TRUE(r.has("constraint ps 2 is after 0\n"));
  EXPECT_TRUE(r.has("constraint ps 2 is after 3\n"));
  EXPECT_TRUE(in_before_list(t[2], 0));
  EXPECT_TRUE(in_before_list(t[4], 2));  // the stray relation stays in the lists
  EXPECT_EQ(order[3], 0);
  EXPECT_EQ(order[4], 2);
  EXPECT_TRUE(r.has("Solution order -\n"));
  EXPECT_TRUE(r.has("1  3  4  0  2  \n")) << r.log.text();
}

TEST(ConstraintOrder, CycleInTheListsFailsThePlacement) {
  order_run r;
  const int p = r.plane();
  constraint_table t = table_on({p, p});
  // Each face in the other's before_list, both counted as ordered.
  link(&t, 0, 1, 0);
  link(&t, 0, 1, 0);
  link(&t, 1, 0, 0);
  link(&t, 1, 0, 0);
  record_after(&t, 0, 1);
  record_after(&t, 1, 0);
  std::vector<int> order;
  EXPECT_EQ(r.run(&t, {0, 1}, &order), -1);
  EXPECT_TRUE(r.has("Error in order sort for constraint processing\n")) << r.log.text();
  EXPECT_FALSE(r.has("Solution order"));
}

// Face 0 has one neighbour before it (face 1, done at once) and one open neighbour (face
// 2, outside the group) that no rule orders: every pass after the first stalls.
constraint_table stalled_table(int p) {
  constraint_table t = table_on({p, p, p, p});
  link(&t, 0, 1, 0);
  link(&t, 0, 2, 0);
  const int pt = add_point_constraint(&t[0]);
  t[0].constraints[pt].type = 9;
  t[0].constraints[pt].face_id = 5;
  link(&t, 1, 0, 0);
  record_after(&t, 1, 0);
  return t;
}

TEST(ConstraintOrder, SeventhStalledPassDeletesOpenConstraints) {
  // Two faces allow 8 passes: pass 1 orders face 1, passes 2 to 8 stall, and the deletion
  // on the seventh stall (pass 8) comes too late for face 0 to be ordered.
  {
    order_run r;
    const int p = r.plane();
    constraint_table t = stalled_table(p);
    std::vector<int> order;
    EXPECT_EQ(r.run(&t, {0, 1}, &order), -1);
    EXPECT_TRUE(r.has("Face 0 constraints not fully ordered - total 2, nbefore 1 nafter 0\n"))
        << r.log.text();
    EXPECT_TRUE(r.has("   deleted type 0 with face 2 between surface " + std::to_string(p) +
                      " and " + std::to_string(p) + "\n"));
    EXPECT_TRUE(r.has("Constraints deleted for 1 faces\n"));
    EXPECT_TRUE(r.has("Error - no order definition for constraint processing\n"));
    // The point constraint stays, after the remaining face constraint.
    ASSERT_EQ(t[0].fconstraint, 1);
    ASSERT_EQ(t[0].nconstraint, 2);
    EXPECT_EQ(t[0].constraints[0].face_id, 1);
    EXPECT_EQ(t[0].constraints[1].type, 9);
    EXPECT_EQ(t[0].constraints[1].face_id, 5);
  }
  // A third face gives 18 passes: after the deletion face 0 is ordered in pass 9.
  {
    order_run r;
    const int p = r.plane();
    constraint_table t = stalled_table(p);
    std::vector<int> order;
    EXPECT_EQ(r.run(&t, {0, 1, 3}, &order), 0) << r.log.text();
    EXPECT_TRUE(r.has("Constraints deleted for 1 faces\n"));
    EXPECT_EQ(order[0], 1);
  }
}

TEST(ConstraintOrder, TwelfthStalledPassEndsTheOrdering) {
  order_run r;
  const int p = r.plane();
  // Face 0 names face 1 twice with 1 before it: nothing to delete, never ordered. Five
  // faces would allow 50 passes; the stall limit ends them.
  constraint_table t = table_on({p, p, p, p, p});
  link(&t, 0, 1, 0);
  link(&t, 0, 1, 0);
  link(&t, 1, 0, 0);
  record_after(&t, 1, 0);
  std::vector<int> order;
  EXPECT_EQ(r.run(&t, {0, 1, 2, 3, 4}, &order), -1);
  const std::string text = r.log.text();
  EXPECT_NE(text.find("Error - no order definition for constraint processing\n"), std::string::npos);
  EXPECT_NE(text.find("\nface 0 constraint 0 surf gco_id " + std::to_string(p) + " face gco id "),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("fconstraint 2     "), std::string::npos);
  EXPECT_NE(text.find("before_list 1 \n"), std::string::npos);
  EXPECT_EQ(text.find("deleted type"), std::string::npos);
}

TEST(ConstraintOrder, DeletionKeepsRelatedAndVertexEntries) {
  const int p = 40;
  constraint_table t = table_on({p, p, p, p});
  link(&t, 0, 1, 3);
  const int pt = add_point_constraint(&t[0]);
  t[0].constraints[pt].type = 9;
  t[0].constraints[pt].face_id = 7;
  t[0].constraints[pt].value1 = 2.5;
  link(&t, 0, 2, 5);  // inserted before the point constraint
  link(&t, 0, 3, 6);
  record_after(&t, 3, 0);  // 3 before 0: kept
  const int group[1] = {0};
  delete_unordered_constraints(&t, group, 1);
  ASSERT_EQ(t[0].fconstraint, 1);
  EXPECT_EQ(t[0].constraints[0].face_id, 3);
  ASSERT_EQ(t[0].nconstraint, 2);
  EXPECT_EQ(t[0].pconstraint, 1);
  EXPECT_EQ(t[0].constraints[1].type, 9);
  EXPECT_EQ(t[0].constraints[1].value1, 2.5);
}

}  // namespace
