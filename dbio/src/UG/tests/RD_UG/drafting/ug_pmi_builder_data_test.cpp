// A PMI annotation's dimension2 completed from its NX Open builder: lettering on every
// sub-text, leaders only when the record has none, each member on its own kind only.

#include <string>

#include "dbio/src/UG/RD_UG/dim2/dim2_graphics.h"
#include "dbio/src/UG/RD_UG/dim2/dim2_pmi_builder_data.h"
#include "framework/run_log.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_objects.h"
#include "support/ug_dim2_read_fixture.h"

namespace {

// Checks how the get_pmi_..._data functions complete a dimension2, reached through its slot in a
// gco block, with values from the NX Open builder of the annotation whose tag they are given. The
// fixture puts its record d into slot kDim with one text of two sub-texts, so a test calls the
// function and then reads the result straight from d. Tests that open builders look for "builders
// 0" in the session report at the end, since a builder left open would not show in the return
// value.
constexpr int kDim = 1;

struct ug_pmi_builder_data : ug_dim2_read {
  gco_block block;
  int slot_index = kDim;
  void SetUp() override {
    ug_dim2_read::SetUp();
    progress_log.debug = 1;
    ASSERT_EQ(UF_PART_new(path("b.prt").c_str(), UF_PART_metric, &part), 0);
    ASSERT_EQ(grow_gco_block(&block, 8), 0);
    for (int i = 0; i <= kDim; ++i) {
      // Slot 0 gets a point header, so the dimension is not at index 0 and code that ignored the
      // index it is given would meet the wrong kind.
      block.slots[i].id = i;
      block.slots[i].header = create_entity_header(600, i == kDim ? GCO_DIMENSION2 : GCO_POINT, 0, 'm', 'y', 'y', 'n');
    }
    block.count = kDim + 1;
    block.slots[kDim].record = d;
    add_text({2.0, 3.0});
  }
  void TearDown() override {
    // The slot lets go of d before the block is freed, because d belongs to the base fixture,
    // whose TearDown runs last.
    block.slots[kDim].record = nullptr;
    free_gco_block(&block);
    ug_dim2_read::TearDown();
  }
  void add_text(std::initializer_list<double> heights) {
    gco::Gco_char_block2* t = create_dim2_char_block(0);
    for (int i = 0; i < 3; ++i) t->orient[i][i] = 1;
    t->origin[0] = 10, t->origin[1] = 20;
    for (double h : heights) {
      gco::stxt* s = create_dim2_text(0);
      // Width starts equal to height, so a test can see that both are changed, or both kept,
      // together.
      s->params.height = h, s->params.width = h;
      append_dim2_stxt(t, s);
    }
    append_dim2_text(d, t);
  }
  tag_t label() {
    char row[] = "L1";
    char* rows[] = {row};
    const double at[3] = {10, 20, 0}, leader[3] = {0, 0, 0};
    nx_curve_line l;
    l.start_point[0] = 0, l.start_point[1] = 0, l.end_point[0] = 0, l.end_point[1] = 5;
    tag_t edge = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &edge), 0);
    nx_drf_object o;
    UF_DRF_init_object_structure(&o);
    // Modifier 1 ties the leader to the start of the edge, (0, 0), where the label test expects
    // its first line to begin. The datum test uses 2 for the other end.
    o.object_tag = edge, o.object_assoc_type = UF_DRF_end_point, o.object_assoc_modifier = 1;
    tag_t t = 0;
    EXPECT_EQ(UF_DRF_create_label(1, rows, at, 1, &o, leader, &t), 0);
    return t;
  }
  int leader_lines() const {
    int n = 0;
    // The condition adds 1 or 0; a leader line is a graphic of type 2 with sub_type 0.
    for (int i = 0; i < d->ngraphics; ++i) n += d->graphics[i]->type == 2 && d->graphics[i]->sub_type == 0;
    return n;
  }
};

TEST_F(ug_pmi_builder_data, LetteringOnEverySubText) {
  // Red goes into bits 16 to 23 and green into bits 8 to 15. The fraction is cut off, not rounded:
  // 0.5 * 255 = 127.5 gives 127.
  EXPECT_EQ(pmi_gco_colour(1.0, 0.5, 0.0), (255 << 16) + (127 << 8));
  add_text({3.00005, 1.0});
  apply_pmi_lettering(d, 77, 3.0);
  // The heights 2.0 and 1.0 become 3.0, while 3.00005 differs by only 0.00005 and stays. The
  // colour is set on all four, including those whose size is kept.
  const double want[2][2] = {{3.0, 3.0}, {3.00005, 3.0}};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      EXPECT_EQ(d->text[i]->stxt[j]->params.height, want[i][j]) << i << j;
      EXPECT_EQ(d->text[i]->stxt[j]->params.colour, 77) << i << j;
    }
  EXPECT_EQ(d->text[1]->stxt[0]->params.width, 3.00005);  // kept within 1e-4
  EXPECT_EQ(d->text[1]->stxt[1]->params.width, 3.0);
  const std::string text = log();
  // The first match is also the last, so the message appears once for the record, with the first
  // height, although the sub-text of height 1.0 is changed as well.
  EXPECT_EQ(text.find("INFO : adjusting text height from 2.000000 to 3.000000\n"), text.rfind("INFO : adjusting"));
  // A record whose first text has no sub-text is left as it is.
  gco::dimension2* bare = create_dimension2(0);
  append_dim2_text(bare, create_dim2_char_block(0));
  // There is no first sub-text to take a height from, so the check is that the call returns
  // without touching one.
  apply_pmi_lettering(bare, 77, 3.0);
  free_dimension2(&bare);
}

TEST_F(ug_pmi_builder_data, LabelLetteringAndLeadersOnce) {
  const tag_t l = label();
  NXOpen::Part* p = NXOpen::Session::GetSession()->Parts()->Display();
  auto* a = dynamic_cast<NXOpen::Annotations::SimpleDraftingAid*>(NXOpen::NXObjectManager::Get(l));
  ASSERT_NE(a, nullptr);
  NXOpen::Annotations::PmiNoteBuilder* b = p->Annotations()->CreatePmiNoteBuilder(a);
  // The expected colour, size and leader count come from the annotation's own builder. They are
  // copied before Destroy, which also keeps this builder out of the count of open ones at the end.
  const NXOpen::NXColor::Rgb rgb = b->Style()->LetteringStyle()->GeneralTextColor()->GetRgb();
  const double size = b->Style()->LetteringStyle()->GeneralTextSize();
  const int leaders = b->Leader()->Leaders()->Length();
  b->Destroy();
  ASSERT_GE(leaders, 1);

  // Another kind's member changes nothing.
  EXPECT_EQ(get_pmi_fcf_data(l, kDim, &block, &slot_index), 0);
  EXPECT_EQ(get_pmi_symbol_data(l, kDim, &block, &slot_index), 0);
  EXPECT_EQ(d->text[0]->stxt[0]->params.height, 2.0);
  EXPECT_EQ(d->ngraphics, 0);

  ASSERT_EQ(get_pmi_label_data(l, kDim, &block, &slot_index), 0);
  EXPECT_EQ(d->text[0]->stxt[1]->params.colour, pmi_gco_colour(rgb.R, rgb.G, rgb.B));
  EXPECT_EQ(d->text[0]->stxt[0]->params.height, size);
  EXPECT_GE(leader_lines(), leaders);  // each leader's line, and its stub
  ASSERT_GE(d->ngraphics, 1);
  EXPECT_NEAR(d->graphics[0]->dim_graphics.dim_line.start.x, 0.0, 1e-9);  // from the arrow point
  EXPECT_NEAR(d->graphics[0]->dim_graphics.dim_line.start.y, 0.0, 1e-9);
  const int graphics = d->ngraphics;
  // The second call finds the leader lines of the first and must add none, or every repeated read
  // would double them.
  ASSERT_EQ(get_pmi_label_data(l, kDim, &block, &slot_index), 0);
  EXPECT_TRUE(logged("INFO : leader info already created\n"));
  EXPECT_EQ(d->ngraphics, graphics);
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
}

TEST_F(ug_pmi_builder_data, DeadAnnotationIsReportedOnStandardOutput) {
  const tag_t l = label();
  ASSERT_EQ(UF_OBJ_delete_object(l), 0);
  testing::internal::CaptureStdout();
  // The exception raised for the deleted tag is caught inside the function, which still returns 0;
  // the printed text is the only sign of the failure.
  EXPECT_EQ(get_pmi_label_data(l, kDim, &block, &slot_index), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  // With position 0, rfind can match only at the start, so a result of 0 means that the output
  // begins with this text.
  EXPECT_EQ(out.rfind("ERROR : Exception thown in 'get_pmi_label_data' for tag " + std::to_string(l) + " Message : ", 0),
            0u)
      << out;
  EXPECT_EQ(d->ngraphics, 0);
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
}

// A datum feature symbol reads its leaders again over leader lines already in the record
// when its first line component is a real line.
TEST_F(ug_pmi_builder_data, DatumReadsLeadersAgainOverADistinctLine) {
  nx_curve_line l;
  l.start_point[0] = 0, l.start_point[1] = 0, l.end_point[0] = 3, l.end_point[1] = 4;
  tag_t edge = 0;
  ASSERT_EQ(UF_CURVE_create_line(&l, &edge), 0);
  nx_drf_object o;
  UF_DRF_init_object_structure(&o);
  o.object_tag = edge, o.object_assoc_type = UF_DRF_end_point, o.object_assoc_modifier = 2;
  char row[] = "A";
  char* rows[] = {row};
  const double at[3] = {1, 6, 0}, leader_at[3] = {3, 4, 0};
  tag_t datum = 0;
  ASSERT_EQ(UF_DRF_create_gdt_symbol(1, rows, at, 0, 1, &o, leader_at, 1, &datum), 0);
  // A type 2 line already in the record is the state in which a repeated get_pmi_label_data adds
  // nothing; the datum reader has to go on regardless.
  dr_ug_dim2_add_line(d, 2, 50, 50, 60, 60, 1, 1, 1, -1.0);
  ASSERT_EQ(get_pmi_datum_data(datum, kDim, &block, &slot_index), 0);
  EXPECT_FALSE(logged("INFO : leader info already created\n"));
  EXPECT_GT(d->ngraphics, 1);
  // The line put in beforehand keeps index 0, so the first new leader line is at 1. It starts at
  // (3, 4), the end of the edge chosen by modifier 2.
  EXPECT_NEAR(d->graphics[1]->dim_graphics.dim_line.start.x, 3.0, 1e-9);
  EXPECT_NEAR(d->graphics[1]->dim_graphics.dim_line.start.y, 4.0, 1e-9);
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
}

}  // namespace
