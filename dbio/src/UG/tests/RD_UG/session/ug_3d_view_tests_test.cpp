// Standard view names, the annotation check of standard views, section views by their
// listing, and the part layer mask on design and detail entities.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "dbio/src/UG/RD_UG/session/ug_3d_view_tests.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/point.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

struct ug_3d_view_tests : ug_fixture {
  tag_t part = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    start();
    ASSERT_EQ(UF_PART_new(path("v.prt").c_str(), UF_PART_metric, &part), 0);
  }
  void TearDown() override {
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
  static tag_t view(const char* name) {
    tag_t v = 0;
    EXPECT_EQ(UF_VIEW_ask_tag_of_view_name(name, &v), 0);
    return v;
  }
};

TEST_F(ug_3d_view_tests, standard_names_and_their_case) {
  struct row {
    const char* name;
    int standard;
  };
  const row rows[] = {{"Top", 1},       {"top", 1},       {"BACK", 1},      {"isometric", 1},
                      {"Trimetric", 1}, {"TRIMETRIC", 0}, {"trimetric", 0}, {"Top1", 0},
                      {"", 0},          {"SECTION A", 0}};
  for (const row& r : rows) EXPECT_EQ(is_a_std_view(0, r.name, 1), r.standard) << r.name;
  EXPECT_EQ(is_a_std_view(0, nullptr, 0), 0);
}

TEST_F(ug_3d_view_tests, a_standard_view_showing_a_note_is_not_standard_when_checked) {
  const tag_t top = view("Top");
  EXPECT_EQ(is_a_std_view(top, "Top", 1), 1);
  char text[] = "NOTE";
  char* lines[1] = {text};
  const double at[3] = {0, 0, 0};
  tag_t note = 0;
  ASSERT_EQ(uc6449("Top"), 0);
  ASSERT_EQ(UF_DRF_create_note(1, lines, at, 0, &note), 0);
  EXPECT_EQ(is_a_std_view(top, "Top", 0), 1);  // by name only
  EXPECT_EQ(is_a_std_view(top, "Top", 1), 0);
}

TEST_F(ug_3d_view_tests, section_views_by_their_listing) {
  const tag_t front = view("Front");
  EXPECT_EQ(is_a_section_view(front), 0);
  EXPECT_NE(nxk_session_report().find("undo marks 0\n"), std::string::npos);
  ASSERT_EQ(nxk_fault("Session::SetUndoMark", 1, 990008, 0), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(is_a_section_view(front), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find(
                "ERROR : Exception thrown in 'is_a_section_view' for tag " + std::to_string(front)),
            std::string::npos);
}

// Both section kinds are told by their listing; the listing file goes, the undo mark takes
// the view change back.
TEST_F(ug_3d_view_tests, lightweight_and_master_cut_section_views_are_sections) {
  const std::string tmp = path("nxtmp");
  ASSERT_TRUE(std::filesystem::create_directory(tmp));
  env("UGII_TMP_DIR", tmp.c_str());
  char* lens[3] = {const_cast<char*>("10"), const_cast<char*>("10"), const_cast<char*>("10")};
  const double corner[3] = {0, 0, 0};
  tag_t f = 0, body = 0;
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
  auto* work = dynamic_cast<NXOpen::Part*>(NXOpen::NXObjectManager::Get(part));
  NXOpen::LightweightSectionBuilder* lb =
      work->PmiLightweightSections()->CreateLightweightSectionBuilder(nullptr);
  lb->SetViewName("SEC");
  lb->SetOrigin(NXOpen::Point3d(5, 5, 4));
  lb->SetNormal(NXOpen::Vector3d(0, 0, 1));
  lb->AddObjectsToSection({dynamic_cast<NXOpen::NXObject*>(NXOpen::NXObjectManager::Get(body))});
  lb->Commit();
  const tag_t lw = lb->SectionView()->Tag();
  lb->Destroy();
  const tag_t top = view("Top"), front = view("Front"), right = view("Right");
  tag_t mc = 0;
  ASSERT_EQ(nxk_make_master_cut(part, top, &body, 1, &mc), 0);  // listed "BODIES"
  ASSERT_EQ(nxk_make_section_cut(part, front, &body, 1, 12, &mc), 0);  // "PARAMETERS"
  ASSERT_EQ(uc6449("Right"), 0);
  struct row {
    tag_t view;
    int section;
  };
  const row rows[] = {{lw, 1}, {top, 1}, {front, 1}, {right, 0}};
  for (const row& r : rows) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(is_a_section_view(r.view), r.section) << r.view;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << r.view;
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << r.view;
    EXPECT_NE(nxk_session_report().find("undo marks 0\n"), std::string::npos) << r.view;
    tag_t wv = 0;
    ASSERT_EQ(UF_VIEW_ask_work_view(&wv), 0);
    EXPECT_EQ(wv, right) << r.view;
  }
}

TEST_F(ug_3d_view_tests, the_part_layer_mask_goes_on_designs_and_details_once) {
  gco_block block;
  ASSERT_EQ(grow_gco_block(&block, 3), 0);
  block.slots[0].id = 9;
  block.slots[0].header = create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'n');
  block.slots[0].record = create_point(0);
  block.slots[1].id = 8;
  block.slots[1].header = create_entity_header(600, GCO_DETAIL, 1, 'm', 'y', 'y', 'n');
  block.slots[1].record = create_detail(2700, 0, nullptr);
  block.count = 2;
  int values[256] = {};
  values[4] = 1;
  EXPECT_EQ(add_part_laymask_attr(&block, 0, 256, values), -1);
  EXPECT_EQ(add_part_laymask_attr(&block, 1, 256, values), 0);
  EXPECT_EQ(add_part_laymask_attr(&block, 1, 256, values), 1);
  EXPECT_EQ(add_part_laymask_attr(&block, 2, 256, values), -1);
  int index = -1;
  ASSERT_EQ(find_attr_by_code(&block, 1, 20150422, &index), 0);
  int n = 256;
  int32_t got[256] = {};
  ASSERT_EQ(get_attr_ints(&block, 1, index, &n, got), 0);
  EXPECT_EQ(n, 256);
  EXPECT_EQ(got[4], 1);
  EXPECT_EQ(got[5], 0);
  free_gco_block(&block);
}

}  // namespace
