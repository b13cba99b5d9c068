// Custom symbols smashed by their builder: the lines of the symbol's strokes at their
// closed-form places, the smash taken back by an undo mark, invalid lists refused.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

using NXOpen::Annotations::CustomSymbol;
using NXOpen::Annotations::SmashCustomSymbolBuilder;

struct smash : nx_fixture {
  tag_t part = 0;
  NXOpen::Part* p = nullptr;
  std::vector<tag_t> objects;  // by pid - 1
  void SetUp() override {
    nx_fixture::SetUp();
    // The symbol "FLAG": two characters, length 12, height 4, at (1, 2, 0) turned by 30
    // degrees; the first character moves to (0, 0) and draws to (127, 64), the second has a
    // lone point.
    const std::string text = read(std::string(CAD_TESTDATA_DIR) + "/nx/pmi_fixtures.prt");
    ASSERT_FALSE(text.empty());
    FILE* f = std::fopen(path("p.prt").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    nx_load_status st;
    ASSERT_EQ(UF_PART_open(path("p.prt").c_str(), &part, &st), 0);
    for (tag_t t = 0; !UF_OBJ_cycle_all(part, &t) && t;) objects.push_back(t);
    ASSERT_GE(objects.size(), 3u);
    p = dynamic_cast<NXOpen::Part*>(NXOpen::NXObjectManager::Get(part));
  }
  std::string dump() {
    EXPECT_EQ(UF_PART_save(), 0);
    return read(path("p.prt"));
  }
  SmashCustomSymbolBuilder* builder() {
    return p->Annotations()->CustomSymbols()->CreateSmashCustomSymbolBuilder(nullptr);
  }
};

TEST_F(smash, a_symbol_smashes_into_its_strokes_and_the_undo_takes_them_back) {
  auto* symbol = dynamic_cast<CustomSymbol*>(NXOpen::NXObjectManager::Get(objects[1]));
  ASSERT_NE(symbol, nullptr);
  const std::string before = dump();
  NXOpen::Session* s = NXOpen::Session::GetSession();
  s->SetUndoMark(NXOpen::Session::MarkVisibilityVisible, "Smash Custom Symbol");
  SmashCustomSymbolBuilder* b = builder();
  b->Symbol()->Clear();
  b->Symbol()->Add(symbol);
  ASSERT_TRUE(b->Validate());
  b->Commit();
  const std::vector<NXOpen::NXObject*> made = b->GetCommittedObjects();
  ASSERT_EQ(made.size(), 1u);  // the lone point of the second character draws nothing
  nx_curve_line l;
  ASSERT_EQ(UF_CURVE_ask_line_data(made[0]->Tag(), &l), 0);
  const double a = std::numbers::pi / 6, u = 6, w = 64.0 / 127 * 4;
  const double want[2][3] = {{1, 2, 0}, {1 + std::cos(a) * u - std::sin(a) * w, 2 + std::sin(a) * u + std::cos(a) * w, 0}};
  for (int j = 0; j < 3; ++j) {
    EXPECT_NEAR(l.start_point[j], want[0][j], 1e-12);
    EXPECT_NEAR(l.end_point[j], want[1][j], 1e-12);
  }
  EXPECT_EQ(UF_OBJ_ask_status(objects[1]), 3);  // the symbol stays
  const tag_t line = made[0]->Tag();  // the undo drops the wrappers of what it takes back
  b->Destroy();
  s->UndoLastNVisibleMarks(1);
  EXPECT_NE(UF_OBJ_ask_status(line), 3);
  EXPECT_EQ(dump(), before);
  const std::string report = nxk_session_report();
  EXPECT_NE(report.find("builders 0\n"), std::string::npos) << report;
  EXPECT_NE(report.find("undo marks 0\n"), std::string::npos) << report;
}

TEST_F(smash, lists_without_one_symbol_are_not_valid) {
  auto* symbol = dynamic_cast<CustomSymbol*>(NXOpen::NXObjectManager::Get(objects[1]));
  auto* weld = dynamic_cast<NXOpen::DisplayableObject*>(NXOpen::NXObjectManager::Get(objects[2]));
  ASSERT_NE(symbol, nullptr);
  ASSERT_NE(weld, nullptr);
  EXPECT_EQ(dynamic_cast<CustomSymbol*>(weld), nullptr);
  const std::string before = dump();
  const std::vector<std::vector<NXOpen::DisplayableObject*>> lists = {{}, {weld}, {symbol, symbol}, {nullptr}};
  for (const auto& list : lists) {
    SmashCustomSymbolBuilder* b = builder();
    for (NXOpen::DisplayableObject* o : list) b->Symbol()->Add(o);
    EXPECT_FALSE(b->Validate()) << list.size();
    int code = 0;
    try {
      b->Commit();
    } catch (const NXOpen::NXException& e) {
      code = e.ErrorCode();
    }
    EXPECT_EQ(code, NXK_ERR_INVALID_ARG);
    b->Destroy();
  }
  int code = 0;
  try {
    p->Annotations()->CustomSymbols()->CreateSmashCustomSymbolBuilder(symbol);
  } catch (const NXOpen::NXException& e) {
    code = e.ErrorCode();
  }
  EXPECT_EQ(code, NXK_ERR_NOT_AVAILABLE);
  EXPECT_EQ(dump(), before);
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
}

}  // namespace

namespace {

// The symbol's builder gives the general text lettering the symbol was made with (as the
// object's preferences give it: colour MPI 88, size MPR 45) and no leaders.
TEST_F(smash, a_symbol_builder_gives_its_lettering_and_leaders) {
  auto* symbol = dynamic_cast<CustomSymbol*>(NXOpen::NXObjectManager::Get(objects[1]));
  ASSERT_NE(symbol, nullptr);
  int mpi[100];
  double mpr[70];
  char radius[NXK_TEXT_BUFSIZE], diameter[NXK_TEXT_BUFSIZE];
  ASSERT_EQ(UF_DRF_ask_object_preferences(objects[1], mpi, mpr, radius, diameter), 0);
  // The four lettering groups made to differ: a slip between groups shows.
  for (int g = 0; g < 4; ++g) mpi[78 + 3 * g] = 2 + g, mpr[32 + 4 * g] = 1.5 + g;
  ASSERT_EQ(UF_DRF_set_object_preferences(objects[1], mpi, mpr, radius, diameter), 0);
  NXOpen::Annotations::PmiCustomSymbolBuilder* b =
      p->Annotations()->CustomSymbols()->CreatePmiCustomSymbolBuilder(symbol);
  NXOpen::Annotations::LetteringStyleBuilder* l = b->Style()->LetteringStyle();
  EXPECT_EQ(l->GeneralTextSize(), 4.5);
  NXOpen::NXColor* colour = l->GeneralTextColor();
  EXPECT_EQ(colour->Handle(), 5);
  const char* name = nullptr;
  double rgb[3];
  ASSERT_EQ(UF_DISP_ask_color(mpi[87], UF_DISP_rgb_model, &name, rgb), 0);
  EXPECT_EQ(colour->GetRgb().R, rgb[0]);
  EXPECT_EQ(colour->GetRgb().G, rgb[1]);
  EXPECT_EQ(colour->GetRgb().B, rgb[2]);
  NXOpen::Annotations::LeaderDataList* leaders = b->Leader()->Leaders();
  EXPECT_EQ(leaders->Length(), 0);
  int code = 0;
  try {
    leaders->FindItem(0);
  } catch (const NXOpen::NXException& e) {
    code = e.ErrorCode();
  }
  EXPECT_EQ(code, NXK_ERR_INVALID_ARG);
  EXPECT_NE(nxk_session_report().find("builders 1\n"), std::string::npos);
  b->Destroy();
  // Another object, or none, is refused.
  auto code_of = [&](CustomSymbol* s) {
    try {
      p->Annotations()->CustomSymbols()->CreatePmiCustomSymbolBuilder(s)->Destroy();
    } catch (const NXOpen::NXException& e) {
      return e.ErrorCode();
    }
    return 0;
  };
  CustomSymbol weld(objects[2]);
  EXPECT_EQ(code_of(&weld), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(code_of(nullptr), NXK_ERR_BAD_TAG);
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
}

}  // namespace

namespace {

// The PMI manager's lightweight sections are the part's own: sections made by either are
// found by the other.
TEST_F(smash, the_pmi_manager_gives_the_parts_lightweight_sections) {
  EXPECT_EQ(p->PmiManager()->PmiLightweightSections(), p->PmiLightweightSections());
}

}  // namespace
