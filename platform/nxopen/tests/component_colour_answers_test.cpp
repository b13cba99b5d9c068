// A component's colour of its own, as the general-properties builder reports it, and an armed
// answer in place of an occurrence's transform.

#include <gtest/gtest.h>

#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

// Places one leaf part twice in an assembly and checks what is held for each occurrence: its own
// colour, and its transform with or without an armed answer. SetUp keeps the two occurrence tags,
// and specific() asks for the colour flag through a builder that lives for that one question, so
// the answer comes from the component and not from an earlier builder.
struct component_answers : nx_fixture {
  tag_t top = 0;
  tag_t occ[2] = {0, 0};
  void SetUp() override {
    nx_fixture::SetUp();
    tag_t leaf = 0;
    ASSERT_EQ(UF_PART_new(path("leaf.prt").c_str(), UF_PART_metric, &leaf), 0);
    ASSERT_EQ(UF_PART_new(path("top.prt").c_str(), UF_PART_metric, &top), 0);
    const double o[3] = {1, 2, 3}, ident[6] = {1, 0, 0, 0, 1, 0};
    nx_load_status st;
    tag_t inst = 0;
    for (const char* name : {"A", "B"})
      ASSERT_EQ(UF_ASSEM_add_part_to_assembly(top, path("leaf.prt").c_str(), "", name, o, ident, 0, &inst, &st), 0);
    tag_t* kids = nullptr;
    ASSERT_EQ(UF_ASSEM_ask_part_occ_children(UF_ASSEM_ask_root_part_occ(top), &kids), 2);
    occ[0] = kids[0];
    occ[1] = kids[1];
    UF_free(kids);
  }
  bool specific(tag_t component) {
    NXOpen::Part* part = dynamic_cast<NXOpen::Part*>(NXOpen::NXObjectManager::Get(top));
    auto* object = dynamic_cast<NXOpen::NXObject*>(NXOpen::NXObjectManager::Get(component));
    auto* b = part->PropertiesManager()->CreateAssembliesGeneralPropertiesBuilder({object});
    const bool on = b->SpecificColor();
    b->Destroy();
    return on;
  }
};

TEST_F(component_answers, a_component_coloured_on_its_own_reports_a_specific_colour) {
  EXPECT_FALSE(specific(occ[0]));
  ASSERT_EQ(UF_OBJ_set_color(occ[0], 6), 0);
  EXPECT_TRUE(specific(occ[0]));
  // Both occurrences share the leaf part, so this shows that the colour belongs to the occurrence
  // and not to the part.
  EXPECT_FALSE(specific(occ[1]));
  // A commit with specific colour on marks the component too.
  NXOpen::Part* part = dynamic_cast<NXOpen::Part*>(NXOpen::NXObjectManager::Get(top));
  auto* b = part->PropertiesManager()->CreateAssembliesGeneralPropertiesBuilder(
      {dynamic_cast<NXOpen::NXObject*>(NXOpen::NXObjectManager::Get(occ[1]))});
  b->SetSpecificColor(true);
  b->Commit();
  b->Destroy();
  EXPECT_TRUE(specific(occ[1]));
}

TEST_F(component_answers, an_armed_answer_replaces_the_occurrence_transform_once) {
  double t[4][4];
  ASSERT_EQ(UF_ASSEM_ask_transform_of_occ(occ[0], t), 0);
  EXPECT_EQ(t[0][3], 1.0);
  // Sixteen values fill the 4 x 4 matrix row by row, so v[3] arrives as t[0][3], the X
  // translation; a list of two values is refused.
  std::vector<double> v(16, 0.0);
  v[0] = v[5] = v[10] = v[15] = 1;
  v[3] = 1.5;
  EXPECT_EQ(nxk_answer("UF_ASSEM_ask_transform_of_occ", {1, 2}), NXK_ERR_INVALID_ARG);
  ASSERT_EQ(nxk_answer("UF_ASSEM_ask_transform_of_occ", v), 0);
  ASSERT_EQ(UF_ASSEM_ask_transform_of_occ(occ[0], t), 0);
  EXPECT_EQ(t[0][3], 1.5);
  EXPECT_EQ(nxk_calls().back().answered, 1);
  // The armed answer was used up by the call before, so the placed origin's X of 1 is back.
  ASSERT_EQ(UF_ASSEM_ask_transform_of_occ(occ[0], t), 0);
  EXPECT_EQ(t[0][3], 1.0);
}

}  // namespace
