// NX Open C++ lightweight sections: a builder names the section it made or edits, so a
// caller can find that section again among several.

#include <gtest/gtest.h>

#include <string>

#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

struct section_names : nx_fixture {};

TEST_F(section_names, a_builder_names_the_section_it_made_or_edits) {
  tag_t part = 0, f = 0, body = 0;
  ASSERT_EQ(UF_PART_new(path("s.prt").c_str(), UF_PART_metric, &part), 0);
  const double corner[3] = {0, 0, 0};
  char* lens[3] = {const_cast<char*>("10"), const_cast<char*>("20"), const_cast<char*>("30")};
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
  NXOpen::Part* work = NXOpen::Session::GetSession()->Parts()->Work();
  auto* solid = dynamic_cast<NXOpen::NXObject*>(NXOpen::NXObjectManager::Get(body));
  std::string names[2];
  for (int k = 0; k < 2; ++k) {
    NXOpen::LightweightSectionBuilder* b = work->PmiLightweightSections()->CreateLightweightSectionBuilder(nullptr);
    EXPECT_EQ(b->SectionName().Text(), "");
    b->SetViewName(("S" + std::to_string(k)).c_str());
    b->SetOrigin(NXOpen::Point3d(k + 1.0, 0, 0));
    b->AddObjectsToSection({solid});
    b->Commit();
    names[k] = b->SectionName().Text();
    b->Destroy();
  }
  EXPECT_NE(names[0], names[1]);
  for (int k = 0; k < 2; ++k) {
    NXOpen::LightweightSection* s = work->PmiLightweightSections()->FindObject(names[k]);
    NXOpen::LightweightSectionBuilder* e = work->PmiLightweightSections()->CreateLightweightSectionBuilder(s);
    EXPECT_EQ(e->SectionName().Text(), names[k]);
    EXPECT_EQ(e->Origin().X, k + 1.0) << "the section of that builder";
    e->Destroy();
  }
}

}  // namespace
