// NX Open C++ members the readers use: making a part the display part, the display and
// modelling settings, and the expression groups of a part after save and open.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

using cpp_reads = nx_fixture;

TEST_F(cpp_reads, set_active_display_moves_the_display_and_maybe_the_work_part) {
  tag_t a = 0, b = 0;
  ASSERT_EQ(UF_PART_new(path("a.prt").c_str(), UF_PART_metric, &a), 0);
  ASSERT_EQ(UF_PART_new(path("b.prt").c_str(), UF_PART_metric, &b), 0);
  NXOpen::PartCollection* parts = NXOpen::Session::GetSession()->Parts();
  NXOpen::Part* pa = parts->FindObject(path("a.prt"));
  NXOpen::PartLoadStatus* st = nullptr;
  parts->SetActiveDisplay(pa, NXOpen::DisplayPartOptionAllowAdditional,
                          NXOpen::PartDisplayPartWorkPartOptionSameAsDisplay, &st);
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(st->NumberUnloadedParts(), 0);
  st->Dispose();
  EXPECT_EQ(UF_PART_ask_display_part(), a);
  EXPECT_EQ(UF_ASSEM_ask_work_part(), a);
  ASSERT_EQ(UF_ASSEM_set_work_part(b), 0);
  parts->SetActiveDisplay(pa, NXOpen::DisplayPartOptionReplaceExisting,
                          NXOpen::PartDisplayPartWorkPartOptionUseLast, nullptr);
  EXPECT_EQ(UF_ASSEM_ask_work_part(), b);
  try {
    parts->SetActiveDisplay(nullptr, NXOpen::DisplayPartOptionAllowAdditional,
                            NXOpen::PartDisplayPartWorkPartOptionSameAsDisplay, &st);
    ADD_FAILURE() << "no exception";
  } catch (const NXOpen::NXException& e) {
    EXPECT_EQ(e.ErrorCode(), NXK_ERR_BAD_TAG);
  }
  EXPECT_EQ(st, nullptr);
  EXPECT_EQ(UF_PART_ask_display_part(), a);
  // Armed, nothing changes and the member throws the status.
  ASSERT_EQ(nxk_fault("PartCollection::SetActiveDisplay", 1, 650004, 0), 0);
  NXOpen::Part* pb = parts->FindObject(path("b.prt"));
  EXPECT_THROW(parts->SetActiveDisplay(pb, NXOpen::DisplayPartOptionAllowAdditional,
                                       NXOpen::PartDisplayPartWorkPartOptionSameAsDisplay, &st),
               NXOpen::NXException);
  EXPECT_EQ(UF_PART_ask_display_part(), a);
  EXPECT_NE(nxk_call_log_text().find("PartCollection::SetActiveDisplay"), std::string::npos);
}

TEST_F(cpp_reads, display_and_modelling_settings_are_kept_per_session) {
  NXOpen::Session* s = NXOpen::Session::GetSession();
  EXPECT_TRUE(s->Parts()->AllowMultipleDisplayedParts());
  EXPECT_TRUE(s->Preferences()->Modeling()->UpdatePending());
  s->Parts()->SetAllowMultipleDisplayedParts(false);
  s->Preferences()->Modeling()->SetUpdatePending(false);
  EXPECT_FALSE(s->Parts()->AllowMultipleDisplayedParts());
  EXPECT_FALSE(s->Preferences()->Modeling()->UpdatePending());
  ASSERT_EQ(nxk_fault("SessionModeling::SetUpdatePending", 1, 650004, 0), 0);
  EXPECT_THROW(s->Preferences()->Modeling()->SetUpdatePending(true), NXOpen::NXException);
  EXPECT_FALSE(s->Preferences()->Modeling()->UpdatePending());
  // A new session starts from the defaults again.
  nxk_reset();
  ASSERT_EQ(UF_initialize(), 0);
  EXPECT_TRUE(s->Parts()->AllowMultipleDisplayedParts());
  EXPECT_TRUE(s->Preferences()->Modeling()->UpdatePending());
}

TEST_F(cpp_reads, the_expression_group_holds_the_parts_expressions_after_save_and_open) {
  tag_t part = 0, e = 0, f = 0;
  ASSERT_EQ(UF_PART_new(path("x.prt").c_str(), UF_PART_metric, &part), 0);
  ASSERT_EQ(UF_MODL_create_exp_tag("width=12.5", &e), 0);
  ASSERT_EQ(UF_MODL_create_exp_tag("depth=width*2", &e), 0);
  const double corner[3] = {0, 0, 0};
  char* lens[3] = {const_cast<char*>("width"), const_cast<char*>("depth"), const_cast<char*>("3")};
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_close_all(), 0);
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("x.prt").c_str(), &part, &st), 0);
  int n = 0;
  tag_t* exps = nullptr;
  ASSERT_EQ(UF_MODL_ask_exps_of_part(part, &n, &exps), 0);
  ASSERT_GE(n, 2);
  const std::vector<tag_t> want(exps, exps + n);
  UF_free(exps);
  NXOpen::Part* p = NXOpen::Session::GetSession()->Parts()->Work();
  ASSERT_NE(p, nullptr);
  std::vector<NXOpen::ExpressionGroup*> groups = p->ExpressionGroups()->GetAllExpressionGroupsInPart();
  ASSERT_EQ(groups.size(), 1u);
  std::vector<tag_t> got;
  for (NXOpen::Expression* x : groups[0]->GetExpressions()) {
    ASSERT_NE(x, nullptr);
    got.push_back(x->Tag());
  }
  EXPECT_EQ(got, want);
  // A deleted expression leaves the group.
  tag_t unused = 0;
  ASSERT_EQ(UF_MODL_create_exp_tag("spare=1", &unused), 0);
  EXPECT_EQ(groups[0]->GetExpressions().size(), want.size() + 1);
  ASSERT_EQ(UF_MODL_delete_exp("spare"), 0);
  EXPECT_EQ(groups[0]->GetExpressions().size(), want.size());
}

TEST_F(cpp_reads, a_feature_set_is_found_by_name_with_its_children_and_members) {
  tag_t part = 0, f1 = 0, f2 = 0, f3 = 0, s1 = 0, s2 = 0, body = 0;
  ASSERT_EQ(UF_PART_new(path("s.prt").c_str(), UF_PART_metric, &part), 0);
  const double c[3] = {0, 0, 0}, d[3] = {0, 0, 5};
  char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("1"), const_cast<char*>("1")};
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, c, lens, &f1), 0);
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, d, lens, &f2), 0);
  ASSERT_EQ(UF_MODL_create_fixed_daxis(c, d, &f3), 0);
  const tag_t inner[2] = {f2, f3};
  ASSERT_EQ(nxk_make_feature_set(part, inner, 2, &s1), 0);
  const tag_t outer[2] = {f1, s1};
  ASSERT_EQ(nxk_make_feature_set(part, outer, 2, &s2), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(f1, &body), 0);
  tag_t bad = 0;
  EXPECT_EQ(nxk_make_feature_set(part, &body, 1, &bad), NXK_ERR_INVALID_ARG);
  char* name = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_name(s2, &name), 0);
  const std::string s2_name = name;
  UF_free(name);
  EXPECT_EQ(s2_name, "FEATURE_SET(5)");
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_close_all(), 0);
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("s.prt").c_str(), &part, &st), 0);
  std::vector<tag_t> features;
  for (tag_t t = 0;;) {
    ASSERT_EQ(UF_OBJ_cycle_objs_in_part(part, UF_feature_type, &t), 0);
    if (!t) break;
    features.push_back(t);
  }
  ASSERT_EQ(features.size(), 5u);
  NXOpen::Part* p = NXOpen::Session::GetSession()->Parts()->Work();
  auto* group = dynamic_cast<NXOpen::Features::FeatureGroup*>(p->Features()->FindObject(s2_name));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->Tag(), features[4]);
  auto tags = [](const std::vector<NXOpen::Features::Feature*>& v) {
    std::vector<tag_t> out;
    for (auto* f : v) out.push_back(f ? f->Tag() : 0);
    return out;
  };
  EXPECT_EQ(tags(group->GetChildren()), (std::vector<tag_t>{features[0], features[3]}));
  EXPECT_EQ(tags(group->GetMembers()), (std::vector<tag_t>{features[0], features[1], features[2]}));
  // A block is found as a plain feature; an unknown name throws.
  NXOpen::Features::Feature* block = p->Features()->FindObject("BLOCK(2)");
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->Tag(), features[1]);
  EXPECT_EQ(dynamic_cast<NXOpen::Features::FeatureGroup*>(block), nullptr);
  try {
    p->Features()->FindObject("FEATURE_SET(9)");
    ADD_FAILURE() << "no exception";
  } catch (const NXOpen::NXException& e) {
    EXPECT_EQ(e.ErrorCode(), NXK_ERR_BAD_TAG);
  }
}

}  // namespace
