// Sketches with dimensions and geometric constraints: names, NX types, associations and
// origins, the datum swap, the expression link, the summaries and edges found on bodies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbio/src/UG/features/profiles_ug.h"
#include "dbio/src/UG/features/sketch_constraints_ug.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/run_state.h"
#include "gco/attribute_codes.h"
#include "gco/records/conic.h"
#include "gco/records/constraint.h"
#include "gco/records/dimension2.h"
#include "gco/records/expression.h"
#include "gco/records/point.h"
#include "gco/records/sketch.h"
#include "gco/typed_attributes.h"
#include "support/ug_geom_probe.h"
#include "ug_feature_fixture.h"

namespace {

struct datum_spec {
  int he_id;
  int type;
  int dim_point;
};

struct ug_sketch_cons : ug_feature_test {
  void SetUp() override {
    ug_feature_test::SetUp();
    new_part();
    reset_feature_writer_state();
  }
  // Entities of the sketch are members of it: the entity pass skips them.
  int member(int id) {
    block.slots[id].header->subordinate = 'g';
    return id;
  }
  int gline(const vec3& a, const vec3& b) { return member(line(a, b)); }
  int gpoint(const vec3& p) { return member(add(GCO_POINT, create_point(100, p[0], p[1], p[2]))); }
  // An arc about centre c given in its own axes: local x along world Y, local y along -X.
  int garc(const vec3& c, double r) {
    const double orient[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};  // by rows; columns local axes
    return member(add(GCO_CONIC, create_conic(200, c.data(), r, 0.0, 3.0, orient)));
  }
  // A dimension with its datums; with a text at `origin` when has_text.
  int dim(int type, int sub, const std::vector<datum_spec>& datums, bool has_text = false,
          const vec3& origin = {0, 0, 0}) {
    gco::dimension2* d = create_dimension2(-1);
    d->dim_type = type;
    d->sub_type = sub;
    d->ndatum = static_cast<int>(datums.size());
    d->datum = new gco::dim_datum*[datums.size()];
    for (size_t i = 0; i < datums.size(); ++i) {
      d->datum[i] = new gco::dim_datum();
      d->datum[i]->he_id = datums[i].he_id;
      d->datum[i]->type = datums[i].type;
      d->datum[i]->dim_point = datums[i].dim_point;
    }
    if (has_text) {
      d->ntext = 1;
      d->text = new gco::Gco_char_block2*[1];
      d->text[0] = create_dim2_char_block(0);
      for (int k = 0; k < 3; ++k) d->text[0]->origin[k] = origin[static_cast<size_t>(k)];
    }
    return add(GCO_DIMENSION2, d);
  }
  int expr(const char* text) { return add(GCO_EXPRESSION, create_expression(3600, 0, text, 0.0)); }
  int cons(int type, const std::vector<int>& geoms) {
    std::vector<gco::Constraint_geometry*> g;
    for (int id : geoms) g.push_back(create_constraint_geometry(3500, id, 0, 0, 0, kZero));
    gco::constraint* c = create_gco_constraint(3500, type, static_cast<int>(g.size()), g.data());
    for (auto*& x : g) free_constraint_geometry(&x);
    return add(GCO_CONSTRAINT, c);
  }
  int sketch(const std::vector<int>& dims, const std::vector<int>& exps,
             const std::vector<int>& cons, const std::vector<int>& prims = {}) {
    const double cpln[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    return add(GCO_SKETCH,
               create_sketch(3400, cpln, static_cast<int>(prims.size()), prims.data(), 0, nullptr,
                             static_cast<int>(dims.size()), dims.data(), exps.data(),
                             static_cast<int>(cons.size()), cons.data()));
  }
  tag_t write_sketch(int id) {
    tag_t t = 0;
    wr_sketch_constrained_ug(&block, block.count, id, 0, nullptr, &t);
    return t;
  }
  std::vector<prt_payload> saved(const std::string& kind) {
    EXPECT_EQ(UF_PART_save(), 0);
    std::vector<nxk_prt_record> records;
    EXPECT_EQ(read_prt(path("t.prt"), &records), 0);
    return prt_payloads(records, kind);
  }
  static constexpr double kZero[3] = {0, 0, 0};
};

TEST_F(ug_sketch_cons, dimensions_take_their_nx_type_association_and_origin) {
  const int l1 = gline({0, 0, 0}, {10, 0, 0}), l2 = gline({0, 5, 0}, {10, 5, 0});
  const int arc = garc({20, 0, 0}, 2), p = gpoint({3, 7, 0});
  // A curve slot whose NX object is a point: associated as a point, but it gives no
  // coordinates (its GCO entity is no point).
  const int odd = gline({0, 9, 0}, {1, 9, 0});
  const double at[3] = {50, 50, 0};
  tag_t nx_point = 0;
  ASSERT_EQ(UF_CURVE_create_point(at, &nx_point), 0);
  block.slots[odd].second_id = static_cast<int>(nx_point);
  struct row {
    int id;
    int nx_type;  // 0: not created
    std::vector<int> assoc;  // type, modifier per object
    vec3 origin;
  };
  const std::vector<row> rows = {
      {dim(0, 0, {{l1, 3, 1}, {l1, 3, 2}}), 19, {1, 0, 1, 1}, {5, 0, 0}},
      {dim(0, 1, {{l1, 3, 1}, {l2, 3, 1}}, true, {-4, 2, 0}), 20, {1, 0, 1, 0}, {-4, 2, 0}},
      {dim(0, 2, {{l1, 3, 1}, {l2, 3, 2}}, true, {1, 1, 0}), 21, {1, 0, 1, 1}, {1, 1, 0}},
      {dim(0, 4, {{l2, 3, 1}, {l2, 3, 2}}, true, {2, 2, 0}), 21, {1, 0, 1, 1}, {2, 2, 0}},
      // The point comes second: the datums change places.
      {dim(0, 5, {{p, 2, 0}, {l1, 3, 1}}, true, {3, 3, 0}), 22, {1, 0, 1, 0}, {3, 3, 0}},
      // A radius without text at the conic's centre, in world axes.
      {dim(1, 0, {{arc, 5, -1}}), 17, {2, 0}, {0, 20, 0}},
      {dim(1, 1, {{arc, 5, -1}}, true, {25, 0, 0}), 18, {2, 0}, {25, 0, 0}},
      // A tangency point: modifier 50 (the tangency parameter), which the stand-in refuses
      // (it takes modifiers 0 and 1 only).
      {dim(1, 3, {{arc, 1, 50}}, true, {26, 0, 0}), 0, {3, 50}, {26, 0, 0}},
      {dim(2, 0, {{l1, 3, 1}, {l2, 3, 1}}, true, {4, 4, 0}), 23, {1, 0, 1, 0}, {4, 4, 0}},
      {dim(3, 0, {{arc, 5, 2}}, true, {27, 0, 0}), 36, {1, 1}, {27, 0, 0}},
      // No point from the datum: created at the origin.
      {dim(0, 4, {{odd, 2, 0}}), 21, {1, 0}, {0, 0, 0}},
      {dim(0, 7, {{l1, 3, 1}}), 0, {}, {}},
      {dim(1, 5, {{arc, 5, -1}}), 0, {}, {}},
      {dim(9, 0, {{l1, 3, 1}}), 0, {}, {}},
  };
  std::vector<int> dims, exps;
  for (const row& r : rows) {
    dims.push_back(r.id);
    exps.push_back(expr(("e" + std::to_string(r.id) + "=1").c_str()));
  }
  const int line_first = dim(0, 5, {{l1, 3, 1}, {p, 2, 0}}, true);
  dims.push_back(line_first);
  exps.push_back(expr("lf=1"));
  const int s = sketch(dims, exps, {});
  int mpi[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  char radius[NXK_DRF_SYMBOL_BUFSIZE + 1] = {}, diameter[NXK_DRF_SYMBOL_BUFSIZE + 1] = {};
  ASSERT_EQ(UF_DRF_ask_preferences(mpi, mpr, radius, diameter), 0);
  mpi[29] = mpi[37] = 7;
  mpi[97] = 3;
  ASSERT_EQ(UF_DRF_set_preferences(mpi, mpr, radius, diameter), 0);
  ASSERT_NE(write_sketch(s), 0) << log();
  EXPECT_EQ(ug_write_state.block_origin_code, 5);
  // The geometry was written for the sketch and keeps its member mark.
  for (int id : {l1, l2, arc, p}) {
    EXPECT_GT(block.slots[id].second_id, 0) << id;
    EXPECT_EQ(block.slots[id].header->subordinate, 'g') << id;
  }
  // The swap is made in the record; a line first stays first.
  const auto* swapped = static_cast<gco::dimension2*>(block.slots[rows[4].id].record);
  EXPECT_EQ(swapped->datum[0]->he_id, l1);
  EXPECT_EQ(swapped->datum[1]->he_id, p);
  const auto* kept = static_cast<gco::dimension2*>(block.slots[line_first].record);
  EXPECT_EQ(kept->datum[0]->he_id, l1);
  EXPECT_TRUE(logged("WARNING : unsupported linear dim sub-type 7 \n"));
  EXPECT_TRUE(logged("WARNING : unsupported rad-dia dim sub-type 5 \n"));
  EXPECT_TRUE(logged("WARNING : unsupported dimension type 9 \n"));
  EXPECT_TRUE(logged("WARNING : Origin calculated from dimension points\n"));
  EXPECT_TRUE(logged("WARNING : Origin calculated from dimension point\n"));
  EXPECT_TRUE(logged("WARNING : No origin stored for dimension \n"));
  EXPECT_TRUE(logged("INFO : 11 Dimensions out of 15 successfully created\n"));
  EXPECT_TRUE(logged("INFO : Processing Gco id " + std::to_string(rows[0].id) + " "));
  const std::vector<prt_payload> made = saved("SKCON");
  std::vector<const row*> want;
  for (const row& r : rows)
    if (r.nx_type) want.push_back(&r);
  ASSERT_EQ(made.size(), want.size() + 1) << log();
  for (size_t i = 0; i < want.size(); ++i) {
    const row& r = *want[i];
    ASSERT_GE(made[i].ints.size(), 2u + r.assoc.size()) << i;
    EXPECT_EQ(made[i].ints[0], r.nx_type) << i;
    EXPECT_EQ(made[i].ints[1], static_cast<long>(r.assoc.size() / 2)) << i;
    for (size_t k = 0; k < r.assoc.size(); ++k) EXPECT_EQ(made[i].ints[2 + k], r.assoc[k]) << i;
    ASSERT_GE(made[i].reals.size(), 3u);
    for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(made[i].reals[k], r.origin[k], 1e-12) << i << " " << k;
  }
  // Each dimension went through the part's drafting preferences: the slots it sets are the
  // part's now, the slots past the first 95 and 52 untouched.
  EXPECT_FALSE(logged("Error in getting drafting parameters")) << log();
  EXPECT_FALSE(logged("Error in setting drafting parameters")) << log();
  ASSERT_EQ(UF_DRF_ask_preferences(mpi, mpr, radius, diameter), 0);
  EXPECT_EQ(mpi[28], 1);
  EXPECT_EQ(mpi[29], 2);
  EXPECT_EQ(mpi[37], 2);
  EXPECT_EQ(mpi[97], 3);
}

TEST_F(ug_sketch_cons, a_dimension_takes_over_its_gco_expression_or_equals_it_when_in_use) {
  const int l1 = gline({0, 0, 0}, {10, 0, 0}), l2 = gline({0, 5, 0}, {10, 5, 0});
  // The model's expressions as the expression pass left them: len unused, wid in use.
  tag_t len = 0, wid = 0, area = 0;
  ASSERT_EQ(UF_MODL_create_exp_tag("len=10", &len), 0);
  ASSERT_EQ(UF_MODL_create_exp_tag("wid=5", &wid), 0);
  ASSERT_EQ(UF_MODL_create_exp_tag("area=wid*2", &area), 0);
  const int e1 = expr("len=10"), e2 = expr("wid=5");
  block.slots[e1].second_id = static_cast<int>(len);
  block.slots[e2].second_id = static_cast<int>(wid);
  const int d1 = dim(0, 0, {{l1, 3, 1}, {l1, 3, 2}}, true);
  const int d2 = dim(0, 1, {{l1, 3, 1}, {l2, 3, 1}}, true);
  ASSERT_NE(write_sketch(sketch({d1, d2}, {e1, e2}, {})), 0) << log();
  // len: deleted, the dimension's expression renamed to it and given its text.
  char* lhs = nullptr;
  char* rhs = nullptr;
  tag_t named = 0;
  ASSERT_EQ(UF_MODL_dissect_exp_string("len=0", &lhs, &rhs, &named), 0);
  UF_free(lhs);
  UF_free(rhs);
  ASSERT_NE(named, 0);
  EXPECT_NE(named, len);
  double v = 0;
  ASSERT_EQ(UF_MODL_ask_exp_tag_value(named, &v), 0);
  EXPECT_DOUBLE_EQ(v, 10);
  // wid: still the model's; the dimension's expression keeps its name and equals wid.
  ASSERT_EQ(UF_MODL_ask_exp_tag_value(wid, &v), 0);
  EXPECT_DOUBLE_EQ(v, 5);
  const std::vector<std::string> edits = args_of("UF_MODL_edit_exp");
  ASSERT_EQ(edits.size(), 2u);
  EXPECT_EQ(edits[0], "len=10");
  EXPECT_NE(edits[1].find("=wid"), std::string::npos) << edits[1];
  EXPECT_EQ(edits[1].rfind("wid", 0), std::string::npos) << edits[1];
  EXPECT_EQ(args_of("UF_MODL_rename_exp").size(), 1u);
  // The model is updated after each link.
  const std::vector<std::string> calls = routines();
  int last_edit = -1, last_update = -1;
  for (int i = 0; i < static_cast<int>(calls.size()); ++i) {
    if (calls[static_cast<size_t>(i)] == "UF_MODL_edit_exp") last_edit = i;
    if (calls[static_cast<size_t>(i)] == "UF_MODL_update") last_update = i;
  }
  EXPECT_GT(last_update, last_edit);
  EXPECT_TRUE(logged("INFO : 2 Dimensions out of 2 successfully created\n"));
}

TEST_F(ug_sketch_cons, constraints_map_their_types_and_coincidence_counts_without_being_made) {
  const int l1 = gline({0, 0, 0}, {10, 0, 0}), l2 = gline({0, 5, 0}, {10, 5, 0});
  const std::vector<int> cs = {cons(11, {l1, l2}), cons(0, {l1}), cons(21, {l1, l2}),
                               cons(22, {l1, l2}), cons(2, {l1}), cons(40, {l1})};
  ASSERT_NE(write_sketch(sketch({}, {}, cs)), 0) << log();
  EXPECT_TRUE(logged("WARNING : constraint type COINCIDENT is inferred by UG - not created \n"));
  EXPECT_TRUE(logged("WARNING : unsupported constraint type 40 \n"));
  EXPECT_FALSE(logged("unsupported constraint type 0 "));
  EXPECT_TRUE(logged("INFO : 4 Sketch Constraints out of 6 successfully created \n"));
  const std::vector<prt_payload> made = saved("SKCON");
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(made[0].ints[0], 34);
  EXPECT_EQ(made[1].ints[0], 35);
  EXPECT_EQ(made[2].ints[0], 2);
}

TEST_F(ug_sketch_cons, sketches_are_named_by_tag_else_by_gco_id_and_written_once) {
  block.count = 57;  // the sketch below is gco id 57
  const int s = sketch({}, {}, {}, {3});
  ASSERT_EQ(s, 57);
  const int named = sketch({}, {}, {}, {3});
  ASSERT_EQ(add_text_attribute_u(&block, named, ATTR_CODE_TAG, "TAG", " side plate "), 0);
  const int other = sketch({}, {}, {}, {4});
  EXPECT_EQ(wr_primitive_sketches_ug(&block, block.count, 3, 0, nullptr), 0);
  char name[NXK_TEXT_BUFSIZE];
  ASSERT_GT(block.slots[s].second_id, 0) << log();
  ASSERT_EQ(UF_OBJ_ask_name(static_cast<tag_t>(block.slots[s].second_id), name), 0);
  EXPECT_STREQ(name, "SKETCH_57");
  ASSERT_GT(block.slots[named].second_id, 0);
  ASSERT_EQ(UF_OBJ_ask_name(static_cast<tag_t>(block.slots[named].second_id), name), 0);
  EXPECT_STREQ(name, "side_plate");
  EXPECT_LE(block.slots[other].second_id, 0);
  EXPECT_TRUE(logged("SKETCH SKETCH_57 STATUS (2) : Well constrained - 0 constraints required\n"));
  // Written sketches are not written again.
  nxk_clear_calls();
  wr_primitive_sketches_ug(&block, block.count, 3, 0, nullptr);
  EXPECT_FALSE(called("UF_SKET_initialize_sketch"));
  // A failed initialisation leaves no tag; the WCS is restored.
  tag_t wcs = 0, after = 0;
  UF_CSYS_ask_wcs(&wcs);
  nxk_fault("UF_SKET_initialize_sketch", 1, 990013, 0);
  tag_t t = 99;
  EXPECT_NE(wr_sketch_constrained_ug(&block, block.count, other, 0, nullptr, &t), 0);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(block.slots[other].second_id, 0);
  EXPECT_TRUE(logged("Failure to initialise sketch"));
  UF_CSYS_ask_wcs(&after);
  EXPECT_EQ(after, wcs);
}

TEST_F(ug_sketch_cons, an_edge_no_body_matches_leaves_its_constraint_and_owner_unchanged) {
  const tag_t body = box({0, 0, 0}, {10, 10, 10});
  const int e = edge({50, 50, 50}, {60, 50, 50});  // far from the box
  block.slots[e].header->subordinate = 'g';
  const int l1 = gline({0, 0, 0}, {10, 0, 0});
  const int c = cons(1, {e});
  const int d = dim(0, 4, {{e, 8, 1}}, true);
  const int x = expr("q=1");
  const int s = sketch({d}, {x}, {c, cons(2, {l1})});
  void* record = block.slots[c].record;
  tag_t t = 0;
  wr_sketch_constrained_ug(&block, block.count, s, 1, &body, &t);
  ASSERT_NE(t, 0) << log();
  EXPECT_TRUE(logged("WARNING : failed to find edge tag for edge " + std::to_string(e) + " \n"));
  EXPECT_TRUE(logged("ERROR : GCO entity " + std::to_string(e) +
                     " has no target id - cannot be used by sketch constraint \n"));
  EXPECT_TRUE(logged("ERROR : Dimension not created - failure to get association\n"));
  EXPECT_TRUE(logged("INFO : 0 Dimensions out of 1 successfully created\n"));
  EXPECT_TRUE(logged("INFO : 1 Sketch Constraints out of 2 successfully created \n"));
  EXPECT_LE(block.slots[e].second_id, 0);
  EXPECT_EQ(block.slots[c].record, record);
  // An edge on the box's edge along X at the origin is found: its NX edge is the target.
  const int on = edge({0, 0, 0}, {10, 0, 0});
  block.slots[on].header->subordinate = 'g';
  tag_t found = 0;
  EXPECT_EQ(find_edge_tag_ug(&block, block.count, on, c, 1, &body, &found), 0) << log();
  ASSERT_NE(found, 0);
  const std::vector<double> lim = nx_curve_limits(found);
  const std::vector<double> a = nx_curve_point(found, lim[0]), b = nx_curve_point(found, lim[1]);
  EXPECT_NEAR(std::fabs(a[0] - b[0]), 10, 1e-9);
  EXPECT_NEAR(a[1] + b[1] + a[2] + b[2], 0, 1e-9);
  EXPECT_EQ(block.slots[c].record, record);
  EXPECT_EQ(block.slots[c].header->type, GCO_CONSTRAINT);
  EXPECT_EQ(block.slots[c].header->type, GCO_CONSTRAINT);
  EXPECT_EQ(block.slots[d].header->type, GCO_DIMENSION2);
}

TEST_F(ug_sketch_cons, a_feature_not_last_moves_after_the_last_one) {
  // The feature of an edge of body a is not last (b's block comes after) and has no
  // children (b is another body): it moves after b's (method 2).
  const tag_t a = box({0, 0, 0}, {1, 1, 1});
  const tag_t b = box({5, 0, 0}, {1, 1, 1});
  tag_t fa = 0, fb = 0, next = 0;
  const tag_t edge_a = edges_of(a).at(0).tag;
  ASSERT_EQ(UF_MODL_ask_object_feat(edge_a, &fa), 0);
  ASSERT_EQ(UF_MODL_ask_object_feat(edges_of(b).at(0).tag, &fb), 0);
  ASSERT_EQ(UF_MODL_ask_next_feature(fa, &next), 0);
  ASSERT_EQ(next, fb);
  EXPECT_EQ(reorder_sketch_feature_ug(edge_a), 0) << log();
  ASSERT_EQ(args_of("UF_MODL_reorder_feature").size(), 1u);
  EXPECT_NE(args_of("UF_MODL_reorder_feature")[0].find(",2"), std::string::npos);
  ASSERT_EQ(UF_MODL_ask_next_feature(fb, &next), 0);
  EXPECT_EQ(next, fa);
  // Now last: nothing changes.
  nxk_clear_calls();
  EXPECT_EQ(reorder_sketch_feature_ug(edge_a), 0);
  EXPECT_FALSE(called("UF_MODL_reorder_feature"));
  EXPECT_EQ(leftovers(), kClean);
}

TEST(sketch_dim_prefs, text_orientation_sets_the_text_placement_slots) {
  struct row {
    int orientation, relative_to;
    double dist, angle;
    int mpi10;
    double mpr4, mpr7;
  };
  const row rows[] = {
      {1, 3, 0.0, 0, 2, -1, -1},  {1, 3, 2.5, 0, 3, -1, 2.5}, {1, 0, 0.0, 0, 1, -1, -1},
      {2, 3, 0.0, 0, 5, -1, -1},  {2, 1, 0.0, 0, 4, 90, -1},  {3, 0, 0.0, -std::atan(1.0), 4, 315, -1},
      {7, 0, 0.0, 0, -1, -1, -1},
  };
  for (const row& r : rows) {
    gco::dimension2* d = create_dimension2(-1);
    d->ntext = 1;
    d->text = new gco::Gco_char_block2*[1];
    d->text[0] = create_dim2_char_block(0);
    d->text[0]->text_orientation = r.orientation;
    d->text[0]->orientation_relative_to = r.relative_to;
    d->text[0]->text_to_dim_line_dist = r.dist;
    d->text[0]->params.base_angle = r.angle;
    int mpi[95];
    double mpr[52];
    for (int& v : mpi) v = -1;
    for (double& v : mpr) v = -1;
    sketch_dim_pref_changes(d, 0.7, mpi, mpr);
    EXPECT_EQ(mpi[9], r.mpi10) << r.orientation;
    EXPECT_NEAR(mpr[3], r.mpr4, 1e-9) << r.orientation;
    EXPECT_DOUBLE_EQ(mpr[6], r.mpr7) << r.orientation;
    // Fixed slots, and the text size from the sketch when the text has no sub-text.
    EXPECT_EQ(mpi[0], 1);
    EXPECT_EQ(mpi[1], 1);
    EXPECT_EQ(mpi[2], 1);
    EXPECT_EQ(mpi[28], 1);
    EXPECT_EQ(mpi[29], 2);
    EXPECT_EQ(mpi[32], 1);
    EXPECT_EQ(mpi[37], 2);
    EXPECT_EQ(mpi[38], 2);
    EXPECT_EQ(mpi[39], 2);
    EXPECT_DOUBLE_EQ(mpr[32], 0.7);
    free_dimension2(&d);
  }
}

}  // namespace
