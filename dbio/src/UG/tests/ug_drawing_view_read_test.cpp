// Drawing member views read back: view records, their objects' erasures and edits, section
// lines, Kanji notes and patterns, cutting-plane text strokes.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/ug_cutting_plane_text.h"
#include "dbio/src/UG/RD_UG/ug_drawing_views.h"
#include "dbio/src/UG/RD_UG/ug_kanji_patterns.h"
#include "dbio/src/UG/RD_UG/ug_read_state.h"
#include "dbio/src/UG/RD_UG/ug_section_lines.h"
#include "dbio/src/UG/RD_UG/ug_view_dep_objects.h"
#include "framework/options.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/pcurve.h"
#include "gco/records/view.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

// Checks how one member view of a drawing is turned into a gco::view record. Each test of the
// reader places model views on the drawing that SetUp made, adjusts them through NX calls, runs
// Read_drawing_view_UG through read(), and compares the record appended to the shared block. The
// part is metric and the default units code is the millimetre one, so lengths go unconverted
// unless a test passes code 1. The layer bit and unit factor helpers are also tested on their own,
// without a view.
const double kPi = 4.0 * std::atan(1.0);

struct drawing_view_read : ug_fixture {
  gco_block block;
  tag_t part = 0, drawing = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    ug_drafting_patterns().clear();
    start();
    ASSERT_EQ(UF_PART_new(path("d.prt").c_str(), UF_PART_metric, &part), 0);
    const double p[3] = {0, 0, 0};
    tag_t t = 0;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(UF_CURVE_create_point(p, &t), 0);  // ids unlike indices
    nx_drawing_info a3;
    a3.size_state = UF_DRAW_METRIC_SIZE;
    a3.size_code = 4;
    a3.units = 1;
    ASSERT_EQ(UF_DRAW_create_drawing("D1", &a3, &drawing), 0);
  }
  void TearDown() override {
    // The reader's state, the seam and the read options outlive a test, so they are put back here
    // along with the block. The base TearDown comes last because this part still belongs to the
    // running fixture.
    free_gco_block(&block);
    reset_ug_read_state();
    rd_view_dependent_entity_seam = RD_view_dependent_entity_UG;
    nx_read_options = nx_read_options_rec();
    ug_fixture::TearDown();
  }
  // A failed lookup marks the test as failed but does not stop it; the caller then goes on with
  // tag 0.
  static tag_t view_tag(const char* name) {
    tag_t v = 0;
    EXPECT_EQ(UF_VIEW_ask_tag_of_view_name(name, &v), 0);
    return v;
  }
  static std::string name_of(tag_t t) {
    char n[NXK_TEXT_BUFSIZE] = "";
    EXPECT_EQ(UF_OBJ_ask_name(t, n), 0);
    return n;
  }
  // Puts the model view on the drawing with its reference point at (x, y) and returns the tag of
  // the new member view, not that of the model view. Tests then address the member by tag or by a
  // name such as Front@1.
  tag_t place(const char* model, double scale, double x, double y) {
    nx_view_info info;
    UF_DRAW_initialize_view_info(&info);
    info.view_scale = scale;
    const double ref[2] = {x, y};
    tag_t member = 0;
    EXPECT_EQ(UF_DRAW_import_view_nocheck(drawing, view_tag(model), ref, &info, &member), 0);
    return member;
  }
  // The count handed to the reader is a local copy that is dropped afterwards. Tests look at
  // block.count instead, so they rely on the reader keeping the block's own count up to date.
  int read(tag_t view, int units_code = 2) {
    int count = block.count;
    const std::string name = name_of(view);
    return Read_drawing_view_UG("D1", drawing, units_code, name.c_str(), view, &block, &count);
  }
  // The cast is unchecked: the slot must already be known to hold a view, so tests call this only
  // after a successful read.
  const gco::view& view_at(int slot) const { return *static_cast<const gco::view*>(block.slots[slot].record); }
  tag_t line(double x0, double y0, double x1, double y1) {
    nx_curve_line l;
    l.start_point[0] = x0, l.start_point[1] = y0, l.end_point[0] = x1, l.end_point[1] = y1;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    return t;
  }
  // A slot of `type` with id `id`; a dimension2 slot gets an empty record.
  int add_slot(int id, int type) {
    if (block.count >= block.capacity) grow_gco_block(&block, 8);
    // Taken after the growth above, since growing may move the slots and leave an earlier
    // reference dangling.
    gco_slot& s = block.slots[block.count];
    s.id = id;
    s.header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'n');
    if (type == GCO_DIMENSION2) s.record = create_dimension2(0);
    return block.count++;
  }
  // The pointers lead into the slot's own attribute list, so they hold only while that list is
  // unchanged. A slot without a list gives an empty vector.
  std::vector<const attribute*> vis_attrs(int slot) const {
    std::vector<const attribute*> out;
    const attributes* l = block.slots[slot].attrs;
    for (int k = 0; l && k < l->count; ++k)
      if (l->items[k].code == ATTR_CODE_ENT_VIS) out.push_back(&l->items[k]);
    return out;
  }
};

// Layer n sits in word n / 16. The low byte of a word holds its first eight layers and the high
// byte the next eight, each from the top bit down. Layer 7 is thus 0x0001, layer 8 jumps to
// 0x8000, and layer 16 starts word 1 at 0x0080 again.
TEST_F(drawing_view_read, layer_bits_follow_the_byte_and_word_order) {
  struct row {
    int layer, word;
    uint16_t bit;
  } rows[] = {{0, 0, 0x0080}, {7, 0, 0x0001}, {8, 0, 0x8000}, {15, 0, 0x0100}, {16, 1, 0x0080}, {256, 16, 0x0080}};
  for (const row& r : rows) {
    uint16_t mask[UG_VIEW_MASK_WORDS] = {};
    set_view_layer_bit(mask, r.layer, 1);
    EXPECT_EQ(mask[r.word], r.bit) << r.layer;
    EXPECT_EQ(view_layer_bit(mask, r.layer), 1);
    set_view_layer_bit(mask, r.layer, 0);
    EXPECT_EQ(mask[r.word], 0) << r.layer;
  }
  uint16_t mask[UG_VIEW_MASK_WORDS] = {};
  // Valid layers run from 0 to 256. The neighbours on both sides must leave the mask untouched,
  // not write outside it.
  set_view_layer_bit(mask, 257, 1);
  set_view_layer_bit(mask, -1, 1);
  for (uint16_t w : mask) EXPECT_EQ(w, 0);
  // The first argument is the part unit in millimetres; code 1 is an inch drawing and code 2 a
  // millimetre one. A millimetre part on an inch drawing gives 1 / 25.4, an inch part on a
  // millimetre drawing 25.4.
  EXPECT_DOUBLE_EQ(drawing_unit_factor(1.0, 1), 1 / 25.4);
  EXPECT_EQ(drawing_unit_factor(1.0, 2), 1.0);
  EXPECT_EQ(drawing_unit_factor(25.4, 1), 1.0);
  EXPECT_EQ(drawing_unit_factor(25.4, 2), 25.4);
}

TEST_F(drawing_view_read, a_member_view_becomes_a_drawing_view) {
  // A centre away from the model origin keeps that origin off the reference point: it lands at x =
  // 100 - 2 * 10 = 80 and y = 50 - 2 * 10 = 30.
  const double c[3] = {10, 0, 10};
  ASSERT_EQ(uc6431("Front", c, 1.0), 0);
  const tag_t front = place("Front", 2.0, 100, 50);
  // Takes slot 0, so the view must be appended at slot 1 and a reader that assumes an empty block
  // shows up.
  add_slot(777, GCO_POINT);
  ASSERT_EQ(read(front), 0) << log();
  ASSERT_EQ(block.count, 2);
  const gco_slot& s = block.slots[1];
  EXPECT_EQ(s.id, static_cast<int>(front));
  EXPECT_EQ(s.second_id, 0);
  ASSERT_NE(s.header, nullptr);
  EXPECT_EQ(s.header->type, GCO_VIEW);
  EXPECT_EQ(s.header->layer, 0);
  EXPECT_EQ(s.header->realm, 'm');
  const gco::view& v = view_at(1);
  EXPECT_STREQ(v.name, "Front@1");
  EXPECT_EQ(v.number, static_cast<int>(front));
  EXPECT_EQ(v.drawing_id, static_cast<int>(drawing));
  // The default window about the reference point; clipping off on both sides.
  EXPECT_EQ(v.extents.min_extent.x, 0.0);
  // The window reaches 100 to each side of the reference point in x and 75 in y, hence 50 - 75 =
  // -25 and 50 + 75 = 125.
  EXPECT_EQ(v.extents.min_extent.y, -25.0);
  EXPECT_EQ(v.extents.max_extent.x, 200.0);
  EXPECT_EQ(v.extents.max_extent.y, 125.0);
  EXPECT_EQ(v.zmin, -1e20);
  EXPECT_EQ(v.zmax, 1e20);
  EXPECT_EQ(v.scale.x, 2.0);
  EXPECT_EQ(v.scale.y, 2.0);
  // The model origin lands where the stand-in's own sheet mapping puts it.
  const double origin[3] = {0, 0, 0};
  double sheet[2];
  ASSERT_EQ(nxk_view_model_to_sheet(front, origin, sheet), 0);
  EXPECT_NEAR(v.model_origin.x, sheet[0], 1e-12);
  EXPECT_NEAR(v.model_origin.y, sheet[1], 1e-12);
  EXPECT_EQ(v.draw_tr[0], v.model_origin.x);
  EXPECT_EQ(v.draw_tr[1], v.model_origin.y);
  EXPECT_EQ(v.draw_data, 1);
  // Front looks along +Y: rows X = (1, 0, 0), Y = (0, 0, 1), Z = (0, -1, 0), tiny entries 0.
  const double m[3][3] = {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(v.model_to_draw[r][k], m[r][k]) << r << k;
  // Layers 0 to 256 make 257 bits, which do not fill whole 16-bit words. The loop below compares
  // full words, so the spare bits after layer 256 must be set too.
  ASSERT_EQ(v.layer_mask_count, 257);
  ASSERT_EQ(v.entity_mask_count, 257);
  for (int w = 0; w < UG_VIEW_MASK_WORDS; ++w) {
    EXPECT_EQ(v.layer_mask[w], 0xffff);
    EXPECT_EQ(v.entity_mask[w], 0xffff);
  }
  ASSERT_NE(v.parms, nullptr);
  EXPECT_EQ(v.parms->hidden_line_width, -1.0);
  EXPECT_EQ(v.parms->section_background, 1);
  EXPECT_EQ(v.parms->section_xhatch, 1);
  EXPECT_EQ(v.view_type, 0);
  // -1 marks a view with neither a parent nor a section line.
  EXPECT_EQ(v.parent_view, -1);
  EXPECT_EQ(v.section_line, -1);

  // Met again: not read a second time.
  ASSERT_EQ(read(front), 0);
  EXPECT_EQ(block.count, 2);
}

TEST_F(drawing_view_read, units_angle_clipping_and_layers) {
  const double c[3] = {10, 0, 10};
  ASSERT_EQ(uc6431("Front", c, 1.0), 0);
  const tag_t front = place("Front", 2.0, 100, 50);
  ASSERT_EQ(UF_DRAW_set_view_angle(front, 30.0), 0);
  // Status 2 puts the distance 40 into force, while status 1 leaves its side open: the -40 is
  // ignored and zmax stays 1e20.
  const int status[2] = {2, 1};
  const double dist[2] = {40, -40};
  ASSERT_EQ(uc6437("Front@1", status, dist), 0);
  // Entry i stands for layer i + 1, as the array has no entry for layer 0.
  int flags[NXK_MAX_LAYER];
  for (int& f : flags) f = 1;
  flags[2] = 0;    // layer 3
  flags[255] = 0;  // layer 256, and with it layer 0
  ASSERT_EQ(uc6447("Front@1", 2, flags), 0);
  ASSERT_EQ(read(front, 1), 0) << log();  // a millimetre part on an inch drawing
  const gco::view& v = view_at(0);
  EXPECT_EQ(v.zmin, 40.0);
  EXPECT_EQ(v.zmax, 1e20);
  EXPECT_NEAR(v.draw_angle, kPi / 6, 1e-15);
  // The centre in inches through rows X and Y of the matrix, at scale 2.
  EXPECT_NEAR(v.model_origin.x, 100 - 2 * 10 / 25.4, 1e-12);
  // Both coordinates lose 20 / 25.4, about 0.787, giving roughly (99.213, 49.213). The reference
  // point itself is not converted, and the 30 degree angle does not turn the offset.
  EXPECT_NEAR(v.model_origin.y, 50 - 2 * 10 / 25.4, 1e-12);
  for (int layer = 0; layer <= 256; ++layer)
    EXPECT_EQ(view_layer_bit(v.layer_mask, layer), layer == 0 || layer == 3 || layer == 256 ? 0 : 1) << layer;
}

TEST_F(drawing_view_read, display_settings_detail_and_section_views) {
  const tag_t top = place("Top", 1.0, 100, 100);
  const tag_t front = place("Front", 1.0, 300, 100);
  // Only the name is changed. The view was placed like any other Front view, so the type 2
  // expected further down comes from the name.
  ASSERT_EQ(UF_OBJ_set_name(front, "DETAIL@2"), 0);
  const double cut[3] = {1, 0, 0}, arrow[3] = {0, 1, 0}, at[3] = {0, 0, 0}, ref[2] = {100, 250};
  tag_t sx = 0;
  ASSERT_EQ(UF_DRAW_create_simple_sxview(drawing, 1.0, cut, arrow, top, at, ref, &sx), 0);
  nx_sxview_display sxd;
  sxd.background = 0;
  sxd.crosshatch = 1;
  ASSERT_EQ(UF_DRAW_set_sxview_display(sx, &sxd), 0);
  // Font 8 is read as 1 while 0, 3 and 7 pass through. The density is the width plus one, so 0, 1
  // and 2 give 1, 2 and 3, and a width of -1 gives 1 as well.
  struct row {
    int font, width, want_font, want_density;
  } rows[] = {{8, 0, 1, 1}, {0, 1, 0, 2}, {7, 2, 7, 3}, {3, -1, 3, 1}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.font);
    // Emptying the block lets the same view be read again in each pass; with its slot still there,
    // the read would add nothing.
    free_gco_block(&block);
    nx_view_display d;
    d.hidden_line = 1;
    d.hidden_line_color = 5;
    d.hidden_line_font = r.font;
    d.hidden_line_width = r.width;
    d.smooth = 0;
    d.smooth_edge_color = 0;
    d.smooth_edge_font = r.font;
    d.smooth_edge_width = r.width;
    d.silhouettes = 0;
    ASSERT_EQ(UF_DRAW_set_view_display(top, &d), 0);
    ASSERT_EQ(read(top), 0) << log();
    const gco::view_parms& p = *view_at(0).parms;
    EXPECT_EQ(p.hidden_line, 1);
    // Colour 5 goes through the colour table, whereas the smooth edge colour 0 below is expected
    // back as plain 0.
    EXPECT_EQ(p.hidden_line_colour, get_ug_colour_rgb(5));
    EXPECT_EQ(p.hidden_line_font, r.want_font);
    EXPECT_EQ(p.hidden_line_density, r.want_density);
    EXPECT_EQ(p.smooth_edges, 0);
    EXPECT_EQ(p.smooth_edge_colour, 0);
    EXPECT_EQ(p.smooth_edge_font, r.want_font);
    EXPECT_EQ(p.smooth_edge_density, r.want_density);
    EXPECT_EQ(p.silhouettes, 0);
  }
  // A fresh block puts the renamed view at slot 0 and the section view at slot 1.
  free_gco_block(&block);
  ASSERT_EQ(read(front), 0) << log();
  ASSERT_EQ(read(sx), 0) << log();
  EXPECT_EQ(view_at(0).view_type, 2);
  EXPECT_EQ(view_at(0).parms->section_background, 1);
  EXPECT_EQ(view_at(1).view_type, 0);
  EXPECT_EQ(view_at(1).parms->section_background, 0);
  EXPECT_EQ(view_at(1).parms->section_xhatch, 1);
}

TEST_F(drawing_view_read, a_failing_view_query_adds_nothing) {
  const tag_t top = place("Top", 1.0, 100, 100);
  // Entry i pairs with entry i of the texts, so both lists must be changed together.
  const char* routines[] = {"uc6446", "uc6483", "uc6485", "uc6430", "uc6442", "uc6436", "uc6433"};
  const std::vector<std::string> texts = {"Error 990002 trying to obtain layer visibility of view Top@1",
                         "Error 990002 trying to obtain reference point of view Top@1",
                         "Error 990002 trying to obtain borders for view Top@1",
                         "Error 990002 trying to obtain centre and scale for view Top@1",
                         "Error 990002 in getting view " + std::to_string(top) + " (Top@1) drawing parameters",
                         "Error 990002 trying to obtain clipping for view Top@1",
                         "Error 990002 trying to obtain matrix for view Top@1"};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(routines[i]);
    ASSERT_EQ(nxk_fault(routines[i], 1, 990002, 0), 0);
    EXPECT_EQ(read(top), 990002);
    // The slot must not be left half filled. The passes share one block, so a leftover would also
    // spoil the ones after it.
    EXPECT_EQ(block.count, 0);
    EXPECT_TRUE(logged(texts[i])) << log();
    // Disarmed so that the next pass fails in its own routine and logs its own message.
    nxk_clear_faults();
  }
  // Display settings and the angle are logged and the view still read.
  ASSERT_EQ(nxk_fault("UF_DRAW_ask_view_display", 1, 990002, 0), 0);
  ASSERT_EQ(nxk_fault("UF_DRAW_ask_view_angle", 1, 990002, 0), 0);
  EXPECT_EQ(read(top), 0);
  EXPECT_EQ(block.count, 1);
  EXPECT_TRUE(logged("Error in reading Draw view settings- 990002")) << log();
  EXPECT_TRUE(logged("Error in getting view angle- 990002")) << log();
}
}  // namespace
