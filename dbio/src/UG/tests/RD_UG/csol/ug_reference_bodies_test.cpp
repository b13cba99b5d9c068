// Replaying a body's history on stand-in parts: the tool and target lists of each boolean,
// work ids, suppression kept as the part had it, refusals retried and repaired, and the
// reader's other suppression services.

#include <algorithm>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/boolean_history.h"
#include "dbio/src/UG/RD_UG/session/feat_struc.h"
#include "dbio/src/UG/RD_UG/csol/feature_summary.h"
#include "dbio/src/UG/RD_UG/csol/feature_suppression.h"
#include "dbio/src/UG/RD_UG/csol/mirror_sets.h"
#include "dbio/src/UG/RD_UG/csol/reference_bodies.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_parts.h"
#include "support/ug_fixture.h"

namespace {

struct reference_bodies : ug_fixture {
  tag_t part = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    clear_mirror_sets();
    start();
    ASSERT_EQ(UF_PART_new(path("r.prt").c_str(), UF_PART_metric, &part), 0);
  }
  void TearDown() override {
    clear_mirror_sets();
    ug_fixture::TearDown();
  }
  static tag_t block(double x) {
    const double corner[3] = {x, 0, 0};
    char l10[] = "10";
    char* lens[3] = {l10, l10, l10};
    tag_t f = 0;
    EXPECT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    return f;
  }
  static tag_t cylinder(double x, double y, int sign) {
    const double at[3] = {x, y, 8}, z[3] = {0, 0, 1};
    tag_t f = 0;
    EXPECT_EQ(UF_MODL_create_cyl1(sign, at, "5", "2", z, &f), 0);
    return f;
  }
  static tag_t body_of(tag_t f) {
    tag_t b = 0;
    UF_MODL_ask_feat_body(f, &b);
    return b;
  }
  static void set_suppressed(tag_t f, bool on) {
    nx_list_p l = nullptr;
    UF_MODL_create_list(&l);
    UF_MODL_put_list_item(l, f);
    ASSERT_EQ(on ? UF_MODL_suppress_feature(l) : UF_MODL_unsuppress_feature(l), 0);
    UF_MODL_delete_list(&l);
  }
  static std::vector<int> states(const std::vector<tag_t>& features) {
    std::vector<int> out;
    for (tag_t f : features) {
      int s = -1;
      UF_MODL_ask_suppress_feature(f, &s);
      out.push_back(s);
    }
    return out;
  }
  static int count_of(const std::string& routine) {
    const std::vector<std::string> r = routines();
    return static_cast<int>(std::count(r.begin(), r.end(), routine));
  }
  // Records as the feature reader fills them: type, name, class, relatives.
  static std::vector<feat_struc> records(const std::vector<tag_t>& features) {
    std::vector<feat_struc> feat(features.size());
    for (size_t i = 0; i < features.size(); ++i) {
      feat_struc& f = feat[i];
      f.ug_tag = features[i];
      char *t = nullptr, *n = nullptr;
      UF_MODL_ask_feat_type(features[i], &t);
      UF_MODL_ask_feat_name(features[i], &n);
      copy_feat_text(f.ftype, FEAT_TYPE_BUFSIZE, t);
      copy_feat_text(f.fname, FEAT_NAME_BUFSIZE, n);
      f.ftype_id = classify_feature_type(features[i], t, n);
      UF_free(t);
      UF_free(n);
      int np = 0, nc = 0;
      tag_t *parents = nullptr, *children = nullptr;
      UF_MODL_ask_feat_relatives(features[i], &np, &parents, &nc, &children);
      f.parent_tags.assign(parents, parents + np);
      f.child_tags.assign(children, children + nc);
      f.num_parents = np;
      f.num_childs = nc;
      UF_free(parents);
      UF_free(children);
    }
    return feat;
  }
};

// B, C1 (signed onto B's body), C2 (a body of its own) united onto B's body by U, and C3
// (signed, after U) suppressed in the part.
struct history : reference_bodies {
  tag_t b = 0, c1 = 0, c2 = 0, u = 0, c3 = 0, body = 0, tool = 0;
  std::vector<tag_t> all;
  void SetUp() override {
    reference_bodies::SetUp();
    b = block(0);
    body = body_of(b);
    c1 = cylinder(5, 5, UF_POSITIVE);
    c2 = cylinder(2, 2, UF_NULLSIGN);
    tool = body_of(c2);
    ASSERT_EQ(UF_MODL_unite_bodies(body, tool), 0);
    ASSERT_EQ(UF_MODL_ask_next_feature(c2, &u), 0);
    c3 = cylinder(7, 7, UF_POSITIVE);
    set_suppressed(c3, true);
    all = {b, c1, c2, u, c3};
  }
  std::vector<feat_struc> prepared() {
    std::vector<feat_struc> feat = records(all);
    feat[3].tool_ref = static_cast<int>(tool);
    feat[3].target_ref = static_cast<int>(body);
    feat[4].suppressed = 2;
    return feat;
  }
};

TEST_F(history, each_boolean_gets_the_primitives_of_its_tool_and_target_bodies) {
  ASSERT_EQ(prepared()[3].ftype_id, FEAT_BOOL);
  const std::string report = nxk_session_report();
  struct test_case {
    int work_id;   // C2's before
    int expected;  // and after: only a waiting primitive takes the tool body
  };
  const test_case cases[] = {{0, static_cast<int>(tool)}, {-1, -1}, {55, 55}};
  for (const test_case& c : cases) {
    std::vector<feat_struc> feat = prepared();
    feat[2].work_id = c.work_id;
    const int sup = count_of("UF_MODL_suppress_feature"), un = count_of("UF_MODL_unsuppress_feature");
    EXPECT_EQ(get_reference_body_lists(feat.data(), 5, 0), 0);
    EXPECT_EQ(feat[3].tool_ref_feats, std::vector<tag_t>{c2});
    EXPECT_EQ(feat[3].num_tool_ref_feats, 1);
    EXPECT_EQ(feat[3].target_ref_feats, (std::vector<tag_t>{b, c1}));  // U itself not before U
    EXPECT_EQ(feat[3].num_target_ref_feats, 2);
    EXPECT_EQ(feat[2].work_id, c.expected);
    EXPECT_EQ(feat[0].work_id, -1);
    // One suppression of all, one unsuppression per step; C3 kept as the part has it.
    EXPECT_EQ(count_of("UF_MODL_suppress_feature") - sup, 1);
    EXPECT_EQ(count_of("UF_MODL_unsuppress_feature") - un, 4);
    EXPECT_EQ(states(all), (std::vector<int>{0, 0, 0, 0, 1}));
    EXPECT_EQ(feat[4].suppressed, 2);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(feat[static_cast<size_t>(i)].suppressed, 0);
    EXPECT_EQ(nxk_session_report(), report);
  }
  EXPECT_TRUE(logged("<FEAT> - feature tag id " + std::to_string(c3) + " already suppressed")) << log();
}

TEST_F(history, a_refused_suppression_is_retried_without_its_first_member) {
  std::vector<feat_struc> feat = prepared();
  feat[2].work_id = 0;
  const std::string report = nxk_session_report();
  const int sup = count_of("UF_MODL_suppress_feature");
  ASSERT_EQ(nxk_fault("UF_MODL_suppress_feature", 1, NXK_ERR_INVALID_ARG, 0), 0);
  get_reference_body_lists(feat.data(), 5, 0);
  EXPECT_TRUE(logged("ERROR : Failure to suppress feature list"));
  EXPECT_TRUE(logged("<FEAT> - feature tag id " + std::to_string(b) + " removed from suppress list")) << log();
  EXPECT_EQ(count_of("UF_MODL_suppress_feature") - sup, 2);
  // B stayed active; the rest was replayed as before.
  EXPECT_EQ(feat[0].suppressed, 0);
  EXPECT_EQ(feat[3].tool_ref_feats, std::vector<tag_t>{c2});
  EXPECT_EQ(feat[2].work_id, static_cast<int>(tool));
  EXPECT_EQ(states(all), (std::vector<int>{0, 0, 0, 0, 1}));
  EXPECT_EQ(nxk_session_report(), report);
}

TEST_F(history, a_tool_body_whose_feature_is_not_listed_gives_no_tool_list) {
  std::vector<feat_struc> feat = records({b, c1, u});
  feat[2].tool_ref = static_cast<int>(tool);
  feat[2].target_ref = static_cast<int>(body);
  get_reference_body_lists(feat.data(), 3, 0);
  EXPECT_TRUE(feat[2].tool_ref_feats.empty());
  EXPECT_EQ(feat[2].num_tool_ref_feats, 0);
  EXPECT_TRUE(logged("<FEAT> -    Unable to get_name_index for 'CYLINDER(3)'")) << log();
  EXPECT_EQ(feat[2].target_ref_feats, (std::vector<tag_t>{b, c1}));
}

TEST_F(history, a_primitive_booleaned_at_creation_finds_its_target) {
  std::vector<feat_struc> feat = prepared();
  feat[1].ftype_id = FEAT_PRIMBOOL;  // C1: target_ref -1
  feat[0].work_id = -1;
  get_reference_body_lists(feat.data(), 5, 0);
  EXPECT_EQ(feat[1].target_ref, -static_cast<int>(b));  // the one earlier primitive, by tag
  feat = prepared();
  feat[1].ftype_id = FEAT_PRIMBOOL;
  feat[0].work_id = static_cast<int>(body);
  get_reference_body_lists(feat.data(), 5, 0);
  EXPECT_EQ(feat[1].target_ref, static_cast<int>(body));  // its body tag once it has one

  // A single feature: nothing is suppressed; with no earlier primitive the target stays open.
  std::vector<feat_struc> one = records({c1});
  one[0].ftype_id = FEAT_PRIMBOOL;
  const int sup = count_of("UF_MODL_suppress_feature");
  get_reference_body_lists(one.data(), 1, 0);
  EXPECT_EQ(count_of("UF_MODL_suppress_feature"), sup);
  EXPECT_EQ(one[0].target_ref, -1);
  EXPECT_TRUE(logged("<FEAT> - Error - target_ref = 0, and unable to determine"));
}

// B, then C1, C2, C4 signed onto B's body one after the other (each the parent of the next).
struct chain : reference_bodies {
  tag_t b = 0, c1 = 0, c2 = 0, c4 = 0;
  void SetUp() override {
    reference_bodies::SetUp();
    b = block(0);
    c1 = cylinder(5, 5, UF_POSITIVE);
    c2 = cylinder(2, 2, UF_POSITIVE);
    c4 = cylinder(7, 7, UF_POSITIVE);
  }
};

TEST_F(chain, a_refused_unsuppress_is_repaired_through_the_suppressed_parent) {
  std::vector<feat_struc> feat = records({b, c1, c2, c4});
  ASSERT_EQ(feat[2].parent_tags, std::vector<tag_t>{c1});
  const std::string report = nxk_session_report();
  // C1's step refused: C1 stays suppressed, so NX refuses C2's too until C1 is brought back.
  ASSERT_EQ(nxk_fault("UF_MODL_unsuppress_feature", 2, NXK_ERR_INVALID_ARG, 0), 0);
  get_reference_body_lists(feat.data(), 4, 0);
  EXPECT_TRUE(logged("<FEAT> - ERROR - unsuppressing Features to feat 2")) << log();
  EXPECT_TRUE(logged("<FEAT> - ERROR - unsuppressing Features to feat 3"));
  EXPECT_TRUE(logged("<FEAT> - parent tag " + std::to_string(c1) + " successfully unsuppressed"));
  EXPECT_TRUE(logged("<FEAT> - feature tag " + std::to_string(c2) + " successfully unsuppressed"));
  EXPECT_EQ(states({b, c1, c2, c4}), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(nxk_session_report(), report);
}

TEST_F(chain, a_refusal_nothing_repairs_still_leaves_the_part_as_it_was) {
  // C1's step refused, C2 last: the final restore of C2 is refused too (its parent C1 is
  // still suppressed). Both come back at the end, in one call.
  std::vector<feat_struc> feat = records({b, c1, c2});
  const std::string report = nxk_session_report();
  ASSERT_EQ(nxk_fault("UF_MODL_unsuppress_feature", 2, NXK_ERR_INVALID_ARG, 0), 0);
  get_reference_body_lists(feat.data(), 3, 0);
  EXPECT_TRUE(logged("<FEAT> - ERROR - unsuppressing last features")) << log();
  EXPECT_TRUE(logged("<FEAT> - 2 features still suppressed after the reference body lists"));
  EXPECT_FALSE(logged("Failure to restore feature suppression"));
  EXPECT_EQ(states({b, c1, c2, c4}), (std::vector<int>{0, 0, 0, 1}));  // C4 outside the list
  // C4 went with C1 (a descendant) and is not in this list: the rest is as it was.
  set_suppressed(c4, false);
  EXPECT_EQ(nxk_session_report(), report);
}

TEST_F(chain, relatives_are_unsuppressed_only_when_one_was_suppressed) {
  set_suppressed(c1, true);  // reaches C2 and C4
  EXPECT_EQ(unsuppress_suppressed_relatives(c2, 1, &c1), 0);
  EXPECT_EQ(states({c1, c2, c4}), (std::vector<int>{0, 0, 1}));
  // Nothing suppressed among the parents: no repair, 1.
  set_suppressed(c4, true);
  ASSERT_EQ(nxk_fault("UF_MODL_unsuppress_feature", 1, NXK_ERR_INVALID_ARG, 1), 0);
  EXPECT_EQ(unsuppress_suppressed_relatives(c4, 1, &b), 1);
}

TEST_F(chain, suppressed_parents_are_unsuppressed_in_one_call) {
  set_suppressed(c1, true);
  const tag_t parents[3] = {b, c1, c2};
  const int un = count_of("UF_MODL_unsuppress_feature");
  EXPECT_EQ(unsuppress_parent_features(nullptr, 3, parents), 0);
  EXPECT_EQ(count_of("UF_MODL_unsuppress_feature") - un, 1);
  EXPECT_EQ(states({b, c1, c2}), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(unsuppress_parent_features(nullptr, 3, parents), 0);  // none suppressed: no call
  EXPECT_EQ(count_of("UF_MODL_unsuppress_feature") - un, 1);
}

TEST_F(chain, a_feature_is_suppressed_for_reading_and_given_back) {
  std::vector<feat_struc> feat = records({b, c1, c2, c4});
  nx_list_p list = nullptr;
  EXPECT_EQ(suppress_feature_for_read(feat.data(), 2, &list), 0);
  EXPECT_EQ(feat[2].suppressed, 1);
  EXPECT_EQ(states({b, c1, c2, c4}), (std::vector<int>{0, 0, 1, 1}));
  ASSERT_EQ(UF_MODL_unsuppress_feature(list), 0);  // as the caller does
  UF_MODL_delete_list(&list);
  EXPECT_EQ(states({c2}), (std::vector<int>{0}));
  // Already suppressed: marked, no second suppression.
  set_suppressed(c4, true);
  const int sup = count_of("UF_MODL_suppress_feature");
  EXPECT_EQ(suppress_feature_for_read(feat.data(), 3, &list), 0);
  EXPECT_EQ(feat[3].suppressed, 1);
  EXPECT_EQ(count_of("UF_MODL_suppress_feature"), sup);
  UF_MODL_delete_list(&list);
  // A refused suppression leaves it 0 and is logged.
  ASSERT_EQ(nxk_fault("UF_MODL_suppress_feature", 1, NXK_ERR_INVALID_ARG, 0), 0);
  EXPECT_EQ(suppress_feature_for_read(feat.data(), 1, &list), 0);  // no mirror set: walk is 0
  EXPECT_EQ(feat[1].suppressed, 0);
  EXPECT_TRUE(logged("<FEAT> - ERROR - suppressing feature 1"));
  UF_MODL_delete_list(&list);
}

}  // namespace

namespace {

TEST_F(chain, a_feature_header_and_its_first_parent) {
  env("QVL_DEBUG", "1");
  char *type = nullptr, *name = nullptr;
  double x[3] = {9, 9, 9}, y[3] = {9, 9, 9}, at[3] = {9, 9, 9};
  EXPECT_EQ(dump_feature_header(c1, &type, &name, x, y, at), 0);
  EXPECT_STREQ(type, "CYLINDER");
  EXPECT_EQ(std::string(name).rfind("CYLINDER(", 0), 0u);
  UF_free(type);
  UF_free(name);
  EXPECT_EQ(x[2], 1.0);  // along z
  EXPECT_EQ(at[0], 5.0);
  EXPECT_EQ(at[2], 8.0);
  // A sphere keeps no direction, a datum plane neither direction nor location: not reported.
  const double centre[3] = {0, 0, 0}, n[3] = {0, 0, 1};
  tag_t sphere = 0, plane = 0;
  ASSERT_EQ(UF_MODL_create_sphere1(UF_NULLSIGN, centre, "4", &sphere), 0);
  ASSERT_EQ(UF_MODL_create_fixed_dplane(centre, n, &plane), 0);
  for (tag_t f : {sphere, plane}) {
    double dx[3] = {9, 9, 9}, dy[3] = {9, 9, 9}, loc[3] = {9, 9, 9};
    EXPECT_EQ(dump_feature_header(f, &type, &name, dx, dy, loc), 0);
    UF_free(type);
    UF_free(name);
    EXPECT_EQ(dx[0], 9.0);
    EXPECT_EQ(loc[0], f == sphere ? 0.0 : 9.0);
  }
  EXPECT_FALSE(logged("Failure to ask feature direction")) << log();
  EXPECT_FALSE(logged("Failure to ask feature location"));
  EXPECT_TRUE(logged("<FEAT> : Feature Tag = " + std::to_string(sphere) + " Type = SPHERE Name = "));

  tag_t f = c2;
  EXPECT_EQ(ask_first_parent_feature(&f), 0);
  EXPECT_EQ(f, c1);
  f = b;
  EXPECT_EQ(ask_first_parent_feature(&f), -1);  // no parent
  EXPECT_EQ(f, b);
  f = 42;
  EXPECT_EQ(ask_first_parent_feature(&f), -1);
  EXPECT_TRUE(logged("ERROR : calling UF_MODL_ask_feat_relatives"));
}

}  // namespace
