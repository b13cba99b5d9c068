// NX drawings read back: sheet sizes and units, the order of views, objects and the drawing,
// and view-dependent objects' headers, colours and line styles.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/drawings/ug_drawing_read.h"
#include "dbio/src/UG/RD_UG/drawings/ug_kanji_patterns.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/drawings/ug_view_dep_objects.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/drawing.h"
#include "gco/records/view.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

// Every test starts from an empty block and a new metric part, and calls the reader with a count
// variable of its own. Whatever the reader puts into the block belongs to the block, so the record
// and attribute pointers handed out by the helpers below are dead after free_gco_block.
struct drawing_read : ug_fixture {
  gco_block block;
  tag_t part = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    // The pattern list outlives a single test. The last test expects exactly one entry in it, so a
    // leftover from an earlier test would break that count.
    ug_drafting_patterns().clear();
    start();
    ASSERT_EQ(UF_PART_new(path("d.prt").c_str(), UF_PART_metric, &part), 0);
    const double p[3] = {0, 0, 0};
    tag_t t = 0;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(UF_CURVE_create_point(p, &t), 0);  // ids unlike indices
  }
  void TearDown() override {
    free_gco_block(&block);
    reset_ug_read_state();
    nx_read_options = nx_read_options_rec();
    // One test switches off MASK_LINE in this shared mask. Without the refill, tests that run
    // later in the same process would have their lines skipped.
    entity_mask.fill(1);
    ug_fixture::TearDown();
  }
  // Height comes before width, as in the sheet texts: 20, 30 is logged as "20 X 30" and gives a
  // sheet 30 wide along x. The metric and English sheets leave both at 0, since their size follows
  // from the code.
  tag_t drawing(const char* name, int state, int code, int units = 1, double h = 0, double w = 0) {
    nx_drawing_info d;
    d.size_state = state;
    d.size_code = code;
    d.units = units;
    d.height = h;
    d.width = w;
    tag_t t = 0;
    EXPECT_EQ(UF_DRAW_create_drawing(name, &d, &t), 0);
    return t;
  }
  // Imports a copy of the named model view at (100, 100) and returns the tag of that member view,
  // not of the model view. The member is the one the tests address as "Top@1" and expect in the
  // drawing's view list.
  tag_t place(tag_t dr, const char* model) {
    tag_t v = 0;
    EXPECT_EQ(UF_VIEW_ask_tag_of_view_name(model, &v), 0);
    nx_view_info info;
    UF_DRAW_initialize_view_info(&info);
    const double ref[2] = {100, 100};
    tag_t member = 0;
    EXPECT_EQ(UF_DRAW_import_view_nocheck(dr, v, ref, &info, &member), 0);
    return member;
  }
  // Sets only the end's x and the two y values; the other coordinates keep the struct's initial
  // values. Different y values keep the lines of one test apart.
  tag_t line(double y) {
    nx_curve_line l;
    l.end_point[0] = 10, l.start_point[1] = l.end_point[1] = y;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    return t;
  }
  // Looks only at the counted slots, so an object whose slot was never counted gives -1. The index
  // also serves the tests as the object's place in the reading order.
  int slot_of(tag_t tag) const {
    for (int i = 0; i < block.count; ++i)
      if (block.slots[i].id == static_cast<int>(tag)) return i;
    return -1;
  }
  // Returns the first drawing in the block, so the block has to be freed between two readings for
  // the second drawing to be found. A slot without a header is passed over, and nullptr means that
  // no drawing was made.
  const gco::drawing* drawing_record() const {
    for (int i = 0; i < block.count; ++i)
      if (block.slots[i].header && block.slots[i].header->type == GCO_DRAWING)
        return static_cast<const gco::drawing*>(block.slots[i].record);
    return nullptr;
  }
  // Collects the visibility entries of one slot. A slot of -1 or one without attributes gives an
  // empty list, so callers need no check of their own before asking.
  std::vector<const attribute*> vis_attrs(int slot) const {
    std::vector<const attribute*> out;
    const attributes* l = slot >= 0 ? block.slots[slot].attrs : nullptr;
    for (int k = 0; l && k < l->count; ++k)
      if (l->items[k].code == ATTR_CODE_ENT_VIS) out.push_back(&l->items[k]);
    return out;
  }
};

TEST_F(drawing_read, sheet_sizes_and_their_texts) {
  // The columns are size state, size code, expected text and the two sizes, the shorter side first
  // for the named sheets. A code without a name becomes "User" with 0 and 0; only state 2 takes
  // over the 12 and 34 passed in. Code 6 of state 0 has a name but no size.
  struct row {
    int state, code;
    const char* text;
    double first, second;
  } rows[] = {{0, 1, "A0", 841, 1189}, {0, 4, "A3", 297, 420}, {0, 5, "A4", 210, 297}, {0, 6, "A5", 0, 0},
              {0, 0, "User", 0, 0},    {1, 1, "A", 8.5, 11},    {1, 6, "F", 28, 40},    {1, 7, "H", 28, 44},
              {1, 8, "J", 34, 56},     {1, 9, "User", 0, 0},    {2, 0, "User", 12, 34}};
  for (const row& r : rows) {
    char text[16];
    // Starting from -1 makes sure that an expected 0 was really written by the call and is not
    // just the initial value.
    double first = -1, second = -1;
    ug_sheet_size(r.state, r.code, 12, 34, text, &first, &second);
    EXPECT_STREQ(text, r.text) << r.state << "/" << r.code;
    EXPECT_EQ(first, r.first) << r.state << "/" << r.code;
    EXPECT_EQ(second, r.second) << r.state << "/" << r.code;
  }
}

TEST_F(drawing_read, a_drawing_follows_its_views_and_their_objects) {
  const tag_t d = drawing("D1", UF_DRAW_METRIC_SIZE, 4);
  const tag_t top = place(d, "Top");
  const tag_t own = line(5);
  // The view name decides the owner: "Top@1" is the placed view and "D1@0" the sheet itself, which
  // is why the two lines end up in different realms below.
  ASSERT_EQ(uc6402("Top@1", own), 0);
  const tag_t on_sheet = line(6);
  ASSERT_EQ(uc6402("D1@0", on_sheet), 0);
  int count = 0;
  ASSERT_EQ(RD_drawing_UG(d, "D1", 0, &block, &count), 0) << log();
  EXPECT_TRUE(logged("Drawing " + std::to_string(d) + " name is D1 number of views 1")) << log();
  EXPECT_TRUE(logged("Drawing is in Millimetres, size code A3, size 297 X 420")) << log();
  const int view_slot = slot_of(top), own_slot = slot_of(own), sheet_slot = slot_of(on_sheet), d_slot = slot_of(d);
  ASSERT_GE(view_slot, 0);
  ASSERT_GE(own_slot, 0);
  ASSERT_GE(sheet_slot, 0);
  ASSERT_GE(d_slot, 0);
  // Together the three comparisons fix the order in the block: the view, the view's line, the
  // drawing, then the sheet's line.
  EXPECT_LT(view_slot, own_slot);
  EXPECT_LT(own_slot, d_slot);
  EXPECT_LT(d_slot, sheet_slot);
  EXPECT_EQ(count, block.count);
  const gco::drawing& dr = *drawing_record();
  EXPECT_STREQ(dr.name, "D1");
  EXPECT_EQ(dr.number, static_cast<int>(d));
  EXPECT_EQ(dr.units, 1.0);
  EXPECT_EQ(dr.extents.min_extent.x, 0.0);
  // The second sheet size runs along x and the first along y, so "297 X 420" gives a maximum of
  // (420, 297).
  EXPECT_EQ(dr.extents.max_extent.x, 420.0);
  EXPECT_EQ(dr.extents.max_extent.y, 297.0);
  ASSERT_EQ(dr.view_count, 1);
  EXPECT_EQ(dr.view_ids[0], static_cast<int>(top));  // NX's tag, not a gco id
  EXPECT_EQ(block.slots[d_slot].header->realm, 'm');
  EXPECT_EQ(block.slots[d_slot].second_id, 0);
  // A view's object is 'v' under the view, the sheet's 'd' under the drawing.
  EXPECT_EQ(block.slots[own_slot].header->realm, 'v');
  EXPECT_EQ(block.slots[own_slot].header->realm_id, static_cast<int>(top));
  EXPECT_EQ(block.slots[sheet_slot].header->realm, 'd');
  EXPECT_EQ(block.slots[sheet_slot].header->realm_id, static_cast<int>(d));
  EXPECT_EQ(block.slots[own_slot].header->type, GCO_STRING);
}

TEST_F(drawing_read, units_of_inch_custom_and_answered_sheets) {
  // An inch sheet NX has beyond the stand-in's table, then a custom sheet of an inch drawing.
  const tag_t d1 = drawing("D1", UF_DRAW_ENGLISH_SIZE, 2, 2);
  // The first two numbers replace the state and code NX would report: 1 and 7 are the H sheet of
  // the size table. Its 28 X 44 comes from that table, so the zeros that follow do not show up in
  // the result.
  ASSERT_EQ(nxk_answer("UF_DRAW_ask_drawing_info", {1, 7, 0, 0}), 0);
  int count = 0;
  ASSERT_EQ(RD_drawing_UG(d1, "D1", 0, &block, &count), 0) << log();
  EXPECT_TRUE(logged("Drawing is in Inches, size code H, size 28 X 44")) << log();
  // The record's units are the length of one drawing unit in millimetres, 25.4 here against 1.0
  // for a metric sheet. The extents are not converted: they stay 44 by 28 inches.
  EXPECT_EQ(drawing_record()->units, 25.4);
  EXPECT_EQ(drawing_record()->extents.max_extent.x, 44.0);
  EXPECT_EQ(drawing_record()->extents.max_extent.y, 28.0);
  EXPECT_EQ(drawing_record()->view_count, 0);
  // Block and count have to be cleared together. With the first drawing still in the block,
  // drawing_record() would go on returning it.
  free_gco_block(&block);
  const tag_t d2 = drawing("D2", UF_DRAW_CUSTOM_SIZE, 0, 2, 20, 30);
  count = 0;
  ASSERT_EQ(RD_drawing_UG(d2, "D2", 0, &block, &count), 0) << log();
  EXPECT_TRUE(logged("Drawing is in Inches, size code User, size 20 X 30")) << log();
  EXPECT_EQ(drawing_record()->extents.max_extent.x, 30.0);
  free_gco_block(&block);
  // D2 was created as a custom inch sheet, but the answer stands in for that on this call, so it
  // is reported in millimetres as A5 with size 0 X 0.
  ASSERT_EQ(nxk_answer("UF_DRAW_ask_drawing_info", {0, 6, 0, 0}), 0);
  count = 0;
  ASSERT_EQ(RD_drawing_UG(d2, "D2", 0, &block, &count), 0) << log();
  EXPECT_TRUE(logged("Drawing is in Millimetres, size code A5, size 0 X 0")) << log();
}

TEST_F(drawing_read, failures_keep_what_was_read_and_make_no_drawing) {
  const tag_t d = drawing("D1", UF_DRAW_METRIC_SIZE, 4);
  place(d, "Top");
  int count = 0;
  // Makes the first call of uc6485 fail. The reader returns the NX code unchanged and names the
  // view by its index, which counts from 0, and by its name.
  ASSERT_EQ(nxk_fault("uc6485", 1, 990002, 0), 0);
  EXPECT_EQ(RD_drawing_UG(d, "D1", 0, &block, &count), 990002);
  EXPECT_TRUE(logged("Error 990002 processing view 0 (Top@1)")) << log();
  EXPECT_EQ(drawing_record(), nullptr);
  // The view fault is cleared before the size fault is armed, so the second error can only come
  // from asking the drawing's size.
  nxk_clear_faults();
  ASSERT_EQ(nxk_fault("UF_DRAW_ask_drawing_info", 1, 990002, 0), 0);
  EXPECT_EQ(RD_drawing_UG(d, "D1", 0, &block, &count), 990002);
  EXPECT_TRUE(logged("Error 990002 trying to obtain size of drawing D1")) << log();
  EXPECT_EQ(count, 0);
  // The sheet's name unreadable: its objects are read under "<drawing>@0".
  nxk_clear_faults();
  free_gco_block(&block);
  const tag_t d2 = drawing("D2", UF_DRAW_METRIC_SIZE, 4);
  const tag_t on_sheet = line(7);
  ASSERT_EQ(uc6402("D2@0", on_sheet), 0);
  // No view was placed on D2, so the first name asked for is the sheet's own. Finding the line put
  // under "D2@0" shows that the name was built from the drawing's name instead, and the reading
  // still returns 0.
  ASSERT_EQ(nxk_fault("UF_OBJ_ask_name", 1, 990002, 0), 0);
  count = 0;
  ASSERT_EQ(RD_drawing_UG(d2, "D2", 0, &block, &count), 0) << log();
  EXPECT_GE(slot_of(on_sheet), 0);
  EXPECT_TRUE(logged("UF_OBJ_ask_name of drawing view")) << log();
}

TEST_F(drawing_read, view_dependent_entities_take_colour_and_line_style) {
  const tag_t d = drawing("D1", UF_DRAW_METRIC_SIZE, 4);
  const tag_t top = place(d, "Top");
  // The four lines differ in one respect each: dashed has font 2, thick has width 1, plain has
  // only a colour, and failing is kept back for the reader that fails.
  const tag_t dashed = line(1), thick = line(2), plain = line(3), failing = line(4);
  ASSERT_EQ(UF_OBJ_set_font(dashed, 2), 0);
  ASSERT_EQ(UF_OBJ_set_line_width(dashed, 0), 0);
  ASSERT_EQ(UF_OBJ_set_font(thick, 1), 0);
  ASSERT_EQ(UF_OBJ_set_line_width(thick, 1), 0);
  ASSERT_EQ(UF_OBJ_set_font(plain, 1), 0);
  ASSERT_EQ(UF_OBJ_set_line_width(plain, 0), 0);
  ASSERT_EQ(UF_OBJ_set_color(plain, 5), 0);
  std::vector<tag_t> segments;
  int count = 0;
  for (tag_t t : {dashed, thick, plain})
    ASSERT_EQ(RD_view_dependent_entity_UG(t, &count, &block, top, "Top@1", d, 2, &segments), 0);
  ASSERT_EQ(count, 3);
  // Value 0 ties the entry to the view. Value 5 carries the NX font, 2 here and 1 for the thick
  // line; value 6 is 2 for NX width 0 and 4 for width 1.
  const auto dv = vis_attrs(slot_of(dashed));
  ASSERT_EQ(dv.size(), 1u);
  const attribute_value* e = dv[0]->values;
  EXPECT_EQ(e[0].i, static_cast<int>(top));
  EXPECT_EQ(e[1].i, 0);
  EXPECT_EQ(e[2].d, 0.0);
  EXPECT_EQ(e[3].i, 0);
  EXPECT_EQ(e[4].d, 1.0);
  EXPECT_EQ(e[5].i, 2);
  EXPECT_EQ(e[6].i, 2);
  EXPECT_EQ(e[7].i, -1);
  const auto tv = vis_attrs(slot_of(thick));
  ASSERT_EQ(tv.size(), 1u);
  EXPECT_EQ(tv[0]->values[5].i, 1);
  EXPECT_EQ(tv[0]->values[6].i, 4);
  // Font 1 with width 0 produces no visibility entry at all. The colour does not depend on that:
  // it is stored as a colour attribute of its own, with the RGB number looked up for NX colour 5.
  EXPECT_TRUE(vis_attrs(slot_of(plain)).empty());
  int32_t system = 0, number = 0;
  ASSERT_EQ(get_colour_attr(&block, slot_of(plain), &system, &number), 0);
  EXPECT_EQ(system, 100);
  EXPECT_EQ(number, get_ug_colour_rgb(5));
  EXPECT_EQ(block.slots[slot_of(plain)].second_id, 0);

  // A failing reader leaves no slot counted; a body is not read; masked-out objects neither.
  ASSERT_EQ(nxk_fault("UF_CURVE_ask_line_data", 1, 990002, 0), 0);
  // The reader's failure is not passed on: the call still returns 0, so one unreadable object does
  // not stop a caller that goes through a view. The unchanged count is the sign that nothing was
  // added.
  ASSERT_EQ(RD_view_dependent_entity_UG(failing, &count, &block, top, "Top@1", d, 2, &segments), 0);
  EXPECT_EQ(count, 3);
  // With three slots counted, index 3 is the one the failed line would have taken. It must hold
  // neither record nor header.
  EXPECT_EQ(block.slots[3].record, nullptr);
  EXPECT_EQ(block.slots[3].header, nullptr);
  nxk_clear_faults();
  // Set before the body is read and still set for the masked line below, so the two cases do not
  // differ in this option.
  nx_read_options.rddim_diags = 1;
  const double corner[3] = {0, 0, 0};
  char l10[] = "10";
  char* lens[3] = {l10, l10, l10};
  tag_t feature = 0, body = 0;
  ASSERT_EQ(UF_MODL_create_block1(0, corner, lens, &feature), 0);
  // The block's creation returns a feature tag; the body is a separate object and has to be asked
  // for.
  ASSERT_EQ(UF_MODL_ask_feat_body(feature, &body), 0);
  ASSERT_EQ(RD_view_dependent_entity_UG(body, &count, &block, top, "Top@1", d, 2, &segments), 0);
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(logged("Entity " + std::to_string(body) + " not processed into GCO data")) << log();
  entity_mask[MASK_LINE] = 0;
  // The body has already put "not processed" into the log. Searching from this position on looks
  // only at what the masked line adds.
  const size_t lines_logged = log().size();
  // The fault on this line was cleared above, so it is the mask alone that keeps it out, and
  // silently, unlike the body.
  ASSERT_EQ(RD_view_dependent_entity_UG(failing, &count, &block, top, "Top@1", d, 2, &segments), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(log().find("not processed", lines_logged), std::string::npos);
}

TEST_F(drawing_read, a_note_in_a_view_is_read_as_a_drafting_aid) {
  const tag_t d = drawing("D1", UF_DRAW_METRIC_SIZE, 4);
  const tag_t top = place(d, "Top");
  char row[] = "NOTE A";
  char* rows[1] = {row};
  const double at[3] = {5, 6, 0};
  tag_t note = 0;
  ASSERT_EQ(UF_DRF_create_note(1, rows, at, 0, &note), 0);
  ASSERT_EQ(uc6402("Top@1", note), 0);
  std::vector<tag_t> segments;
  int count = 0;
  ASSERT_EQ(RD_view_dependent_entity_UG(note, &count, &block, top, "Top@1", d, 2, &segments), 0) << log();
  ASSERT_EQ(count, 1);
  const gco_slot& s = block.slots[0];
  EXPECT_EQ(s.id, static_cast<int>(note));
  // A note shares the record type of the dimensions, so the header type alone does not tell the
  // two apart.
  EXPECT_EQ(s.header->type, GCO_DIMENSION2);
  EXPECT_EQ(s.header->realm, 'v');
  EXPECT_EQ(s.header->realm_id, static_cast<int>(top));
  ASSERT_NE(s.record, nullptr);
  EXPECT_TRUE(logged("drafting aid2")) << log();
}

TEST_F(drawing_read, a_dimension_in_a_view_is_read_from_its_data) {
  const tag_t d = drawing("D1", UF_DRAW_METRIC_SIZE, 4);
  const tag_t top = place(d, "Top");
  nx_curve_line l;
  l.end_point[0] = 30;
  // This local hides the fixture's line() helper, so the line is built by hand here, 30 long
  // instead of the helper's 10.
  tag_t line = 0;
  ASSERT_EQ(UF_CURVE_create_line(&l, &line), 0);
  nx_drf_object a, b;
  // Both ends of the dimension refer to the same line; the modifiers 1 and 2 pick its two end
  // points. The measured value is therefore the line's length along x, 30, and the text position
  // (15, 20) has no part in it.
  a.object_tag = b.object_tag = line;
  a.object_assoc_type = b.object_assoc_type = UF_DRF_end_point;
  a.object_assoc_modifier = 1, b.object_assoc_modifier = 2;
  nx_drf_text text;
  const double at[3] = {15, 20, 0};
  tag_t dim = 0;
  ASSERT_EQ(UF_DRF_create_horizontal_dim(&a, &b, &text, at, &dim), 0);
  ASSERT_EQ(uc6402("Top@1", dim), 0);
  std::vector<tag_t> segments;
  int count = 0;
  ASSERT_EQ(RD_view_dependent_entity_UG(dim, &count, &block, top, "Top@1", d, 2, &segments), 0) << log();
  ASSERT_EQ(count, 1);
  const gco_slot& s = block.slots[0];
  EXPECT_EQ(s.id, static_cast<int>(dim));
  EXPECT_EQ(s.header->realm, 'v');
  const auto* r = static_cast<const gco::dimension2*>(s.record);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->dim_type, 0);
  EXPECT_EQ(r->sub_type, 0);
  ASSERT_EQ(r->nvals, 1);
  EXPECT_NEAR(r->value[0], 30.0, 1e-9);
}

TEST_F(drawing_read, a_pattern_is_listed_not_stored) {
  const tag_t d = drawing("D1", UF_DRAW_METRIC_SIZE, 4);
  const tag_t top = place(d, "Top");
  // The pattern is taken from a part file on disk, so an empty part is created, saved and closed
  // first.
  const std::string file = path("pat.prt");
  tag_t p = 0;
  ASSERT_EQ(UF_PART_new(file.c_str(), UF_PART_metric, &p), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_close(p, 0, 1), 0);
  // Creating the pattern's part moved NX away from the drawing's part. It has to be displayed
  // again before the pattern is placed, or the pattern would not go into the part under test.
  ASSERT_EQ(UF_PART_set_display_part(part), 0);
  const double params[13] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  tag_t pattern = 0;
  ASSERT_EQ(uc5823(file.c_str(), "PAT", 1, params, &pattern), 0) << log();
  std::vector<tag_t> segments;
  int count = 0;
  ASSERT_EQ(RD_view_dependent_entity_UG(pattern, &count, &block, top, "Top@1", d, 2, &segments), 0) << log();
  // The read succeeds but takes up no slot; the pattern goes to the separate list, together with
  // the tag of the view it was found in.
  EXPECT_EQ(count, 0);
  ASSERT_EQ(ug_drafting_patterns().size(), 1u) << log();
  EXPECT_EQ(ug_drafting_patterns()[0].view, top);
}

}  // namespace
