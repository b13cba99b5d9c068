// GD&T frame rows read from NX: tolerance type codes, row values and datum relations in the
// frame's dimension2, and graphics moved from one dimension2 onto another.

#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/pmi/gdt_display_instances.h"
#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/pmi/gdt_frames_rd.h"
#include "dbio/src/UG/RD_UG/pmi/gdt_render_instance.h"
#include "gco/records/conic.h"
#include "platform/nxopen/uf_geometry.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_parts.h"
#include "support/ug_fixture.h"

namespace {

// Fixture with four dimension2s in a block that has room for more. Frame rows and moved graphics
// are tested on these records alone, with no NX part; tests that need real frames call
// `make_frame`, which starts the session and builds them. Readers here may leave a record in a
// slot that has no header, and TearDown frees such records itself.
struct ug_gdt_frames_rd : ug_fixture {
  gco_block block;
  void SetUp() override {
    ug_fixture::SetUp();
    // Room past the four filled slots lets a reader put a pending record in slot 4 without growing
    // the block.
    ASSERT_EQ(grow_gco_block(&block, 8), 0);
    // Slot ids differ from indices; slot 2 is the frame, slot 3 a datum feature.
    for (int i = 0; i < 4; ++i) {
      gco_slot& s = block.slots[i];
      s.id = 7000 + i;
      s.header = create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n');
      gco::dimension2* d = create_dimension2(0);
      // Slot 2 alone is a frame, type 10. Slots 0, 1 and 3 are datum features, so a row aimed at
      // one of them must be refused.
      d->dim_type = i == 2 ? 10 : 11;
      s.record = d;
    }
    block.count = 4;
  }
  void TearDown() override {
    // A pending slot has no header yet, so the block would not free its record.
    for (int i = 0; i < block.capacity; ++i)
      if (!block.slots[i].header && block.slots[i].record) {
        // free_dimension2 takes the address of a typed pointer, so the record is cast into a local
        // first. The loop above runs to capacity, not count, because a pending record lies past
        // the counted slots.
        auto* pending = static_cast<gco::dimension2*>(block.slots[i].record);
        free_dimension2(&pending);
        // The local pointer was the one handed to free_dimension2, so the slot's own copy has to
        // be cleared by hand.
        block.slots[i].record = nullptr;
      }
    free_gco_block(&block);
    ug_fixture::TearDown();
  }
  gco::dimension2* dim(int i) { return static_cast<gco::dimension2*>(block.slots[i].record); }
  std::vector<relation_entry> rels(int i) {
    std::vector<relation_entry> r;
    const relations* rs = block.slots[i].rels;
    for (int k = 0; rs && k < rs->count; ++k) r.push_back(rs->entries[k]);
    return r;
  }
};

TEST(gdt_tolerance_type, CharacteristicTable) {
  // Indexed by the NX characteristic, 0 to 13. The codes 5001 to 5014 occur once each but in no
  // simple order, so the table cannot be replaced by an offset. Values just outside the range give
  // -1.
  const int expected[14] = {5012, 5006, 5003, 5005, 5010, 5011, 5001, 5008, 5007, 5009, 5004, 5013, 5002, 5014};
  for (int c = 0; c < 14; ++c) EXPECT_EQ(gdt_characteristic_to_tolerance_type(c), expected[c]) << c;
  EXPECT_EQ(gdt_characteristic_to_tolerance_type(-1), -1);
  EXPECT_EQ(gdt_characteristic_to_tolerance_type(14), -1);
}

TEST_F(ug_gdt_frames_rd, ThreeRowsStoreValuesAndCompositeRelationsTwice) {
  // The entries are slot indices in the order primary, secondary, tertiary, and -1 marks a
  // reference that is absent. A gap does not end the list: refs2 still gives its tertiary.
  const int refs1[3] = {0, 1, 3};
  const int refs2[3] = {0, -1, 3};  // primary and tertiary only
  const int none[3] = {-1, -1, -1};
  EXPECT_EQ(add_fcf_frame_row_to_dim2(&block, 2, 1, 0.05, refs1), 0);
  EXPECT_EQ(add_fcf_frame_row_to_dim2(&block, 2, 2, 0.02, refs2), 0);
  EXPECT_EQ(add_fcf_frame_row_to_dim2(&block, 2, 3, 0.01, none), 0);
  ASSERT_EQ(dim(2)->nvals, 3);
  EXPECT_EQ(dim(2)->value[0], 0.05);
  EXPECT_EQ(dim(2)->value[1], 0.02);
  EXPECT_EQ(dim(2)->value[2], 0.01);
  // A 1024 relation stands before each row after the first, followed by that row's datums as 1023.
  // Row 1 gives 3 relations, row 2 gives 1 + 2, and row 3, which has no datums, still gives its
  // 1024: 3 + 3 + 1 = 7.
  const std::vector<relation_entry> r = rels(2);
  ASSERT_EQ(r.size(), 7u);
  const struct {
    char flag;
    int code, id;
  } want[] = {{'k', 1023, 0}, {'k', 1023, 1}, {'k', 1023, 3}, {'u', 1024, 1},
              {'k', 1023, 0}, {'k', 1023, 3}, {'u', 1024, 1}};
  for (size_t k = 0; k < r.size(); ++k) {
    EXPECT_EQ(r[k].flag, want[k].flag) << k;
    EXPECT_EQ(r[k].code, want[k].code) << k;
    EXPECT_EQ(r[k].id, want[k].id) << k;
  }
}

TEST_F(ug_gdt_frames_rd, TolerancesFollowTheValueArray) {
  // A frame made with one value and its tolerances: a second row keeps every array at nvals.
  gco::dimension2* d = dim(2);
  d->nvals = 1;
  // The three arrays are parallel and nvals is the length of them all. The second row has to grow
  // the two tolerance arrays along with the values, with 0.0 for its own entries, or a reader
  // going up to nvals would run off their ends.
  d->value = new double[1]{0.3};
  d->lower_tol_value = new double[1]{-0.1};
  d->upper_tol_value = new double[1]{0.1};
  const int none[3] = {-1, -1, -1};
  EXPECT_EQ(add_fcf_frame_row_to_dim2(&block, 2, 2, 0.2, none), 0);
  ASSERT_EQ(d->nvals, 2);
  EXPECT_EQ(d->value[0], 0.3);
  EXPECT_EQ(d->value[1], 0.2);
  EXPECT_EQ(d->lower_tol_value[0], -0.1);
  EXPECT_EQ(d->lower_tol_value[1], 0.0);
  EXPECT_EQ(d->upper_tol_value[1], 0.0);
}

TEST_F(ug_gdt_frames_rd, NotAFrameIsRefused) {
  const int refs[3] = {0, -1, -1};
  // Slot 3 exists but is a datum feature. The number in the message is the slot index 3, not the
  // slot's id 7003.
  EXPECT_EQ(add_fcf_frame_row_to_dim2(&block, 3, 1, 0.05, refs), -1);
  EXPECT_TRUE(logged("Error - GCO id 3 is not a Feature Control Frame\n"));
  // The refusal comes before any change: neither a value nor a relation has been added.
  EXPECT_EQ(dim(3)->nvals, 0);
  EXPECT_TRUE(rels(3).empty());
  // Slot 9 lies past the four in use and gets the same message as a slot of the wrong type.
  EXPECT_EQ(add_fcf_frame_row_to_dim2(&block, 9, 1, 0.05, refs), -1);
  EXPECT_TRUE(logged("Error - GCO id 9 is not a Feature Control Frame\n"));
  // Rows are numbered from 1, so row 0 is refused even on a true frame.
  EXPECT_EQ(add_fcf_frame_row_to_dim2(&block, 2, 0, 0.05, refs), -1);
  EXPECT_EQ(dim(2)->nvals, 0);
}

TEST_F(ug_gdt_frames_rd, GraphicsMoveBehindTheReceivingOnes) {
  auto graphic = [](int type) {
    gco::graphics* g = new gco::graphics();
    g->type = type;
    return g;
  };
  gco::dimension2* to = dim(0);
  gco::dimension2* from = dim(1);
  to->ngraphics = 1;
  to->graphics = new gco::graphics*[1]{graphic(1)};
  from->ngraphics = 2;
  from->graphics = new gco::graphics*[2]{graphic(2), graphic(3)};
  // The graphics are moved, not copied. The giver is left with a count of 0 and a null array, so
  // each graphic keeps a single owner and TearDown can free both records.
  append_dim2_graphics(to, from);
  ASSERT_EQ(to->ngraphics, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(to->graphics[i]->type, i + 1);
  EXPECT_EQ(from->ngraphics, 0);
  EXPECT_EQ(from->graphics, nullptr);
  append_dim2_graphics(to, from);  // nothing to give
  EXPECT_EQ(to->ngraphics, 3);
}

// A frame on a block face shown by a display instance on a note of `text`.
struct gdt_frame_fixture {
  tag_t feature = 0, frame = 0, note = 0, inst = 0;
};
// Returns its tags through `out` because ASSERT needs a void function. A failed ASSERT in here
// ends this function but not the calling test, which would then go on with tags that are still 0.
void make_frame(ug_fixture& fx, const char* text, gdt_frame_fixture* out) {
  progress_log.debug = 1;
  fx.start();
  tag_t part = 0;
  ASSERT_EQ(UF_PART_new(fx.path("f.prt").c_str(), UF_PART_metric, &part), 0);
  const double corner[3] = {0, 0, 0};
  char* lens[3] = {const_cast<char*>("10"), const_cast<char*>("20"), const_cast<char*>("30")};
  tag_t feat = 0, body = 0, face = 0;
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &feat), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(feat, &body), 0);
  nx_list_p list = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_faces(body, &list), 0);
  ASSERT_EQ(UF_MODL_ask_list_item(list, 0, &face), 0);
  ASSERT_EQ(UF_MODL_delete_list(&list), 0);
  nx_gdt_feature f;
  ASSERT_EQ(UF_GDT_init(UF_GDT_FEATURE, &f), 0);
  // The NX structures point at the locals `face`, `row` and `r`, so these must stay in place until
  // the create calls below have returned.
  f.num_faces = 1, f.faces = &face;
  nx_gdt_row row;
  ASSERT_EQ(UF_GDT_init(UF_GDT_ROW, &row), 0);
  row.tolerance.value = 0.05;
  nx_gdt_fcf fcf;
  ASSERT_EQ(UF_GDT_init(UF_GDT_FCF, &fcf), 0);
  fcf.characteristic = 5006, fcf.num_rows = 1, fcf.rows = &row;
  // References into `out`, so the create calls write straight into the caller's struct.
  tag_t& feature = out->feature;
  tag_t& frame = out->frame;
  ASSERT_EQ(UF_GDT_create_fcf(&f, &fcf, &feature, &frame), 0);
  std::string row_text = text;
  char* r = row_text.data();
  char* rows[] = {r};
  const double o[3] = {2, 3, 0};
  tag_t& note = out->note;
  tag_t& inst = out->inst;
  ASSERT_EQ(UF_DRF_create_note(1, rows, o, 0, &note), 0);
  ASSERT_EQ(UF_GDT_create_instance(5, feature, 0, note, o, o, &inst), 0);
}

TEST_F(ug_gdt_frames_rd, FrameTextsReadIntoItsDimension2) {
  gdt_frame_fixture g;
  make_frame(*this, "FCF", &g);
  const tag_t frame = g.frame;
  gco::dimension2* d = dim(2);
  // Called with the frame's tag, although the instance was created on the feature.
  util_gdt_fcf_display_instance(frame, d);
  EXPECT_TRUE(logged("returns 0 curves, 1 texts\n")) << log();
  ASSERT_EQ(d->ntext, 1);  // the note's text read whole
  ASSERT_GE(d->text[0]->nstxt, 1);
  EXPECT_EQ(d->text[0]->stxt[0]->string->nchars, 3);
  EXPECT_TRUE(logged("INFO : Text box upper left pt ("));
}

TEST_F(ug_gdt_frames_rd, UnstrokedInstanceLeftInThePendingSlot) {
  gdt_frame_fixture g;
  // The <C2> in the note splits the text in two: "AB" and "CD" become sub texts of 2 characters
  // each, the second twice as high as the first.
  make_frame(*this, "AB<C2>CD", &g);
  tag_t second = 0;
  const double o[3] = {2, 3, 0};
  // A second instance of the same feature. The first is the one read; this one is skipped with a
  // line in the log.
  ASSERT_EQ(UF_GDT_create_instance(5, g.feature, 0, g.note, o, o, &second), 0);
  // This option is global and the fixture's TearDown does not reset it, so it is put back to 0
  // right after the call, before an ASSERT could leave the test.
  nx_read_options.read_pmi = 2;
  int count = 4;
  util_gdt_tol_feat_instances(g.feature, &block, &count, 0);
  nx_read_options.read_pmi = 0;
  // The record sits in slot 4, but neither count includes it and the slot has no header. It is up
  // to the caller to take it over or drop it.
  EXPECT_EQ(count, 4);
  EXPECT_EQ(block.count, 4);
  gco::dimension2* d = static_cast<gco::dimension2*>(block.slots[4].record);
  ASSERT_NE(d, nullptr);
  block.count = 5;  // freed with the block
  EXPECT_EQ(d->sub_type, 1);
  ASSERT_EQ(d->ntext, 1);
  const gco::Gco_char_block2* t = d->text[0];
  ASSERT_EQ(t->nstxt, 2);
  EXPECT_EQ(t->stxt[0]->string->nchars, 2);
  EXPECT_EQ(t->stxt[1]->string->nchars, 2);
  EXPECT_DOUBLE_EQ(t->stxt[1]->params.height, 2 * t->stxt[0]->params.height);
  EXPECT_GT(t->stxt[0]->params.height, 0.0);
  EXPECT_STRNE(t->stxt[0]->params.font_name, "");
  EXPECT_EQ(t->params.justification, 'l');
  EXPECT_TRUE(logged("Multiple Display Instances found for GDT Tag Id " + std::to_string(g.feature) + "\n"));
  EXPECT_TRUE(logged("Ignoring subsequent display instance\n"));
}

TEST_F(ug_gdt_frames_rd, SymbolLinesColouredByTheirPreferences) {
  gdt_frame_fixture g;
  make_frame(*this, "X", &g);
  char r[] = "S";
  char* rows[] = {r};
  const double o[3] = {5, 5, 0}, leader[3] = {9, 1, 0};
  nx_drf_object obj;
  obj.assoc_dwg_pos[0] = 9, obj.assoc_dwg_pos[1] = 1;
  tag_t symbol = 0, inst = 0;
  ASSERT_EQ(UF_DRF_create_gdt_symbol(1, rows, o, 1, 2, &obj, leader, 0, &symbol), 0);
  int mpi[NXK_DRF_MPI] = {};
  double mpr[NXK_DRF_MPR] = {};
  char rad[NXK_TEXT_BUFSIZE] = {}, dia[NXK_TEXT_BUFSIZE] = {};
  // The preferences are read as a whole, two entries are changed and everything is written back,
  // so the remaining settings keep their values.
  ASSERT_EQ(UF_DRF_ask_object_preferences(symbol, mpi, mpr, rad, dia), 0);
  mpi[47] = 3, mpi[50] = 5;
  ASSERT_EQ(UF_DRF_set_object_preferences(symbol, mpi, mpr, rad, dia), 0);
  ASSERT_EQ(UF_GDT_create_instance(5, g.feature, 0, symbol, o, o, &inst), 0);
  gco::dimension2* d = dim(0);
  util_gdt_display_instance(inst, d);
  // The symbol's lines come last: its frame of four and its leader, after the annotation's own.
  ASSERT_GE(d->ngraphics, 5);
  // Takes the last five graphics by pointer range. The ASSERT before it matters: with fewer than
  // five the range would start ahead of the array.
  std::vector<const gco::graphics*> leaders(d->graphics + d->ngraphics - 5, d->graphics + d->ngraphics);
  for (const gco::graphics* l : leaders) EXPECT_EQ(l->type, 2);
  // The first of the five has the colour set in entry 47, the other four the colour set in entry
  // 50.
  EXPECT_EQ(leaders[0]->colour, get_ug_colour_rgb(3));
  for (size_t i = 1; i < leaders.size(); ++i) EXPECT_EQ(leaders[i]->colour, get_ug_colour_rgb(5)) << i;
  // If both colour numbers gave the same RGB value, the checks above would pass even with the two
  // preferences swapped.
  EXPECT_NE(get_ug_colour_rgb(3), get_ug_colour_rgb(5));
  ASSERT_EQ(d->ntext, 1);
}

TEST_F(ug_gdt_frames_rd, RenderedTextWhoseTiltedArcGrowsTheBlock) {
  gdt_frame_fixture g;
  make_frame(*this, "FCF", &g);
  // An arc out of the text's plane takes a conic slot of its own, past the block's end.
  const double tilted[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
  nx_curve_arc a;
  ASSERT_EQ(UF_CSYS_create_matrix(tilted, &a.matrix_tag), 0);
  a.arc_center[0] = 2, a.arc_center[1] = 3, a.radius = 1.5, a.start_angle = 0.5, a.end_angle = 1.5;
  tag_t arc = 0, second = 0;
  ASSERT_EQ(UF_CURVE_create_arc(&a, &arc), 0);
  const double o[3] = {2, 3, 0};
  ASSERT_EQ(UF_GDT_create_instance(5, g.feature, 0, arc, o, o, &second), 0);
  // Reading starts at the last slot the block has. The dimension2 takes it, and the conic needs
  // the next one, so the block grows while the record is still being built. With a capacity of 8
  // the record is at 7, the conic at 8, and count ends at 9.
  const int last = block.capacity - 1;
  int count = last;
  util_gdt_render_display_instance(g.frame, &block, &count);
  ASSERT_TRUE(logged("returns 1 curves, 1 texts\n")) << log();
  ASSERT_GT(block.capacity, last + 1);
  ASSERT_EQ(block.count, last + 2);
  // Taken after the call, so the reference points into the slots as they are after growing.
  const gco_slot& s = block.slots[last];
  ASSERT_NE(s.header, nullptr);
  EXPECT_EQ(s.header->type, GCO_DIMENSION2);
  // A rendered record carries the tag of the note it was drawn from, not that of the frame or the
  // feature.
  EXPECT_EQ(s.id, static_cast<int>(g.note));
  const gco::dimension2* d = dim(last);
  // The frame's own strokes first, the arc's conic graphic last.
  ASSERT_GE(d->ngraphics, 1);
  const gco::graphics* arc_graphic = d->graphics[d->ngraphics - 1];
  EXPECT_EQ(arc_graphic->sub_type, 2);
  // For sub_type 2 the graphic holds no geometry of its own but the slot index of the conic.
  EXPECT_EQ(arc_graphic->dim_graphics.dim_conic, last + 1);
  ASSERT_NE(block.slots[last + 1].header, nullptr);
  EXPECT_EQ(block.slots[last + 1].header->type, GCO_CONIC);
  EXPECT_EQ(count, last + 2);
}

}  // namespace
