// Sketches: the active sketch in the session report, objects, constraints read back with the
// dimension's measured expression, recorded status (answered), and the part file round trip.

#include <gtest/gtest.h>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

// Takes one sketch from its opening by name through its constraints, its closing, a save and a
// load, to the deletion of one of its lines. The calls depend on the active sketch: creating and
// updating are refused without one, and a second cannot be opened beside it. The same checks run
// before the save and after the load, on the tags that hold in each session.
struct sketch_fixture : nx_fixture {
  tag_t part = 0;
  void SetUp() override {
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("k.prt").c_str(), UF_PART_metric, &part), 0);
    // Its value of 3 cannot be mistaken for the 50 that the dimension measures.
    tag_t e = 0;
    ASSERT_EQ(UF_MODL_create_exp_tag("filler=3", &e), 0);
  }
  tag_t line(double x0, double y0, double x1, double y1) {
    nx_curve_line l;
    l.start_point[0] = x0, l.start_point[1] = y0, l.end_point[0] = x1, l.end_point[1] = y1;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    return t;
  }
};

TEST_F(sketch_fixture, constraints_read_back_and_the_open_sketch_is_reported) {
  // The lines meet at a right angle in (30, 0) and are 30 and 40 long, so from a's start to b's
  // end is 50.
  const tag_t a = line(0, 0, 30, 0), b = line(30, 0, 30, 40);
  // Starts at 7, so the 0 checked after initializing must have been written by the call.
  tag_t sk = 7;
  const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 0};
  EXPECT_EQ(UF_SKET_create_sketch("S1", 2, m, nullptr, nullptr, 0, &sk), NXK_ERR_NO_SKETCH);
  ASSERT_EQ(UF_SKET_initialize_sketch("S1", &sk), 0);
  EXPECT_EQ(sk, 0);  // still to be made
  EXPECT_NE(nxk_session_report().find("active sketch S1\n"), std::string::npos);
  tag_t other = 0;
  // S1 is still active, and only one sketch can be open at a time.
  EXPECT_EQ(UF_SKET_initialize_sketch("S2", &other), NXK_ERR_NO_SKETCH);
  const tag_t none[2] = {0, 0};
  const int refs[2] = {0, 0};
  ASSERT_EQ(UF_SKET_create_sketch("S1", 2, m, none, refs, 0, &sk), 0);
  const tag_t objs[2] = {a, b};
  ASSERT_EQ(UF_SKET_add_objects(sk, 2, objs), 0);
  nx_sket_preferences prefs;
  ASSERT_EQ(UF_SKET_ask_preferences(&prefs), 0);
  prefs.text_height = 5;
  ASSERT_EQ(UF_SKET_set_preferences(&prefs), 0);
  // A text height of 0 is refused, while the 5 set just before is accepted.
  prefs.text_height = 0;
  EXPECT_EQ(UF_SKET_set_preferences(&prefs), NXK_ERR_INVALID_ARG);
  // A perpendicular constraint and a parallel dimension from a's start to b's end.
  nx_sket_con_geom g[2];
  g[0].geom = a;
  g[1].geom = b;
  g[1].vertex_type = UF_SKET_end_vertex;
  g[1].use_help = UF_SKET_use_help_pt;
  // The help point is b's end, the same place that the vertex type names.
  g[1].help_point[0] = 30, g[1].help_point[1] = 40;
  tag_t perp = 0, dimc = 0;
  ASSERT_EQ(UF_SKET_create_geometric_constraint(sk, UF_SKET_perpendicular, 2, g, &perp), 0);
  nx_sket_dim_object d[2];
  d[0].object = a;
  d[1].object = b;
  d[1].assoc_modifier = UF_SKET_last_end_point;
  const double origin[3] = {15, 20, 0};
  ASSERT_EQ(UF_SKET_create_dimensional_constraint(sk, UF_SKET_parallel_dim, 2, d, origin, &dimc), 0);
  // A geometric constraint's type is not accepted for a dimension, and the refusal sets dimc to 0.
  // That loses the first dimension's tag, so another is made below; both stay in the part, which
  // explains the three constraints counted later.
  EXPECT_EQ(UF_SKET_create_dimensional_constraint(sk, UF_SKET_perpendicular, 2, d, origin, &dimc),
            NXK_ERR_INVALID_ARG);
  EXPECT_EQ(dimc, 0);
  ASSERT_EQ(UF_SKET_create_dimensional_constraint(sk, UF_SKET_parallel_dim, 2, d, origin, &dimc), 0);
  ASSERT_EQ(UF_SKET_update_sketch(sk), 0);
  int status = 0, dof = 9;
  ASSERT_EQ(UF_SKET_ask_sketch_status(sk, &status, &dof), 0);
  EXPECT_EQ(status, UF_SKET_well_constrained);
  EXPECT_EQ(dof, 0);
  // Replaces the result of the next ask: 2 is the status and 3 the degrees of freedom.
  ASSERT_EQ(nxk_answer("UF_SKET_ask_sketch_status", {2, 3}), 0);
  ASSERT_EQ(UF_SKET_ask_sketch_status(sk, &status, &dof), 0);
  EXPECT_EQ(status, UF_SKET_under_constrained);
  EXPECT_EQ(dof, 3);
  ASSERT_EQ(UF_SKET_terminate_sketch(), 0);
  EXPECT_EQ(nxk_session_report().find("active sketch"), std::string::npos);
  EXPECT_EQ(UF_SKET_terminate_sketch(), NXK_ERR_NO_SKETCH);
  // Updating needs the sketch to be active; a valid tag alone is not enough.
  EXPECT_EQ(UF_SKET_update_sketch(sk), NXK_ERR_NO_SKETCH);
  // Read back, also after save and open.
  auto read_back = [&](tag_t sketch, tag_t pc, tag_t dc, tag_t la, tag_t lb) {
    int type = 0, n = 0;
    nx_sket_con_geom* gg = nullptr;
    ASSERT_EQ(UF_SKET_read_geometric_constraint(pc, &type, &n, &gg), 0);
    EXPECT_EQ(type, UF_SKET_perpendicular);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(gg[0].geom, la);
    EXPECT_EQ(gg[1].geom, lb);
    EXPECT_EQ(gg[1].vertex_type, UF_SKET_end_vertex);
    EXPECT_EQ(gg[1].help_point[1], 40);
    UF_free(gg);
    nx_sket_dim_object* dd = nullptr;
    tag_t dim = 0, exp = 0;
    ASSERT_EQ(UF_SKET_read_dimensional_constraint(sketch, dc, &type, &n, &dd, &dim, &exp), 0);
    EXPECT_EQ(type, UF_SKET_parallel_dim);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(dd[1].object, lb);
    EXPECT_EQ(dd[1].assoc_modifier, UF_SKET_last_end_point);
    UF_free(dd);
    EXPECT_NE(dim, 0);
    double v = 0;
    ASSERT_EQ(UF_MODL_ask_exp_tag_value(exp, &v), 0);
    EXPECT_DOUBLE_EQ(v, 50);  // (0, 0) to (30, 40)
    // A dimension's constraint is not readable as a geometric one, although both are cycled as the
    // same object type.
    EXPECT_EQ(UF_SKET_read_geometric_constraint(dc, &type, &n, &gg), NXK_ERR_WRONG_TYPE);
  };
  read_back(sk, perp, dimc, a, b);
  ASSERT_EQ(UF_PART_save(), 0);
  // Kept for comparison with the file that the loaded part writes.
  const std::string text = read(path("k.prt"));
  ASSERT_EQ(UF_PART_close(part, 1, 1), 0);
  tag_t again = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("k.prt").c_str(), &again, &st), 0);
  // The name is in the part now, so the call gives the sketch's tag, where it gave 0 for a new
  // name.
  ASSERT_EQ(UF_SKET_initialize_sketch("S1", &sk), 0);
  ASSERT_NE(sk, 0);
  ASSERT_EQ(UF_SKET_terminate_sketch(), 0);
  std::vector<tag_t> lines, cons;
  // Stops at an error code as well as at tag 0, so a failing cycle cannot run for ever.
  for (tag_t t = 0; !UF_OBJ_cycle_objs_in_part(again, UF_line_type, &t) && t;) lines.push_back(t);
  for (tag_t t = 0; !UF_OBJ_cycle_objs_in_part(again, UF_sketch_constraint_type, &t) && t;)
    cons.push_back(t);
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(cons.size(), 3u);  // perpendicular, then two dimensions
  // cons[2] is the dimension made last, the one whose tag dimc held.
  read_back(sk, cons[0], cons[2], lines[0], lines[1]);
  ASSERT_EQ(UF_PART_save_as(path("k2.prt").c_str()), 0);
  // Equal text under a second name shows that loading lost and reordered nothing that is saved.
  EXPECT_EQ(read(path("k2.prt")), text);
  // A constraint whose line is deleted is not saved; the sketch keeps the other line.
  ASSERT_EQ(UF_OBJ_delete_object(lines[1]), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  std::vector<nxk_prt_record> recs;
  std::string fault;
  ASSERT_EQ(nxk_read_part_file(path("k2.prt").c_str(), &recs, &fault), 0) << fault;
  int skcons = 0;
  // Each record adds 1 or 0. The size test comes first because fields[1] must exist before it is
  // read.
  for (const auto& r : recs) skcons += r.kind == "G" && r.fields.size() > 1 && r.fields[1] == "SKCON";
  EXPECT_EQ(skcons, 0);
}

}  // namespace
