// Drawing member views read back: view records, their objects' erasures and edits, section
// lines, Kanji notes and patterns, cutting-plane text strokes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/dim2/dim2_graphics.h"
#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/drafting/ug_cutting_plane_text.h"
#include "dbio/src/UG/RD_UG/drawings/ug_drawing_views.h"
#include "dbio/src/UG/RD_UG/drawings/ug_kanji_patterns.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/drawings/ug_section_lines.h"
#include "dbio/src/UG/RD_UG/drawings/ug_view_dep_objects.h"
#include "framework/options.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/pcurve.h"
#include "gco/records/view.h"
#include "geometry/curves/bspline_eval.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

const double kPi = 4.0 * std::atan(1.0);

// Every test here starts from a new metric part holding one drawing, "D1". Tests fill `block`
// through read() and add_slot() and then look at its slots. The reader state, the pattern list,
// the read options and the entity reader seam outlive a single test, so SetUp or TearDown puts
// each of them back.
struct drawing_view_read : ug_fixture {
  gco_block block;
  tag_t part = 0, drawing = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    // The list is shared by the whole process and readers append to it, so a test that counts
    // patterns needs it empty at the start.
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
    free_gco_block(&block);
    reset_ug_read_state();
    // Tests that install fake_reader do not undo it themselves. Putting the real reader back here
    // also covers a test that stopped early at a failed ASSERT, since TearDown still runs.
    rd_view_dependent_entity_seam = RD_view_dependent_entity_UG;
    nx_read_options = nx_read_options_rec();
    ug_fixture::TearDown();
  }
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
  // Puts a copy of the named model view on the drawing with its reference point at sheet position
  // (x, y). The tag returned is that of the member view, not of the model view; the first "Front"
  // placed is called "Front@1", which is the name the uc64xx calls need.
  tag_t place(const char* model, double scale, double x, double y) {
    nx_view_info info;
    UF_DRAW_initialize_view_info(&info);
    info.view_scale = scale;
    const double ref[2] = {x, y};
    tag_t member = 0;
    EXPECT_EQ(UF_DRAW_import_view_nocheck(drawing, view_tag(model), ref, &info, &member), 0);
    return member;
  }
  // The count handed over is a local copy that is dropped on return, so tests that look at
  // block.count also check that the reader brings the block's own count up to date. Units code 2
  // stands for a millimetre drawing and 1 for an inch one.
  int read(tag_t view, int units_code = 2) {
    int count = block.count;
    const std::string name = name_of(view);
    return Read_drawing_view_UG("D1", drawing, units_code, name.c_str(), view, &block, &count);
  }
  // The cast is unchecked: the slot must already hold a view record. The reference ends with
  // free_gco_block, so fetch it again after the block has been cleared.
  const gco::view& view_at(int slot) const { return *static_cast<const gco::view*>(block.slots[slot].record); }
  // A model line: made in the model display, as one made while the drawing is shown would
  // be on its sheet.
  tag_t line(double x0, double y0, double x1, double y1) {
    nx_curve_line l;
    l.start_point[0] = x0, l.start_point[1] = y0, l.end_point[0] = x1, l.end_point[1] = y1;
    tag_t t = 0;
    // The state is asked first and put back at the end, so a caller that had the drawing on show
    // finds it so again after making its curve.
    int state = 0;
    EXPECT_EQ(UF_DRAW_ask_display_state(&state), 0);
    EXPECT_EQ(UF_DRAW_set_display_state(UF_DRAW_MODELING_STATE), 0);
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    EXPECT_EQ(UF_DRAW_set_display_state(state), 0);
    return t;
  }
  // A slot of `type` with id `id`; a dimension2 slot gets an empty record.
  int add_slot(int id, int type) {
    // Room is made before the reference to the slot is taken, because a grown array may lie
    // elsewhere in memory. The return value is the index of the slot just filled, as the count is
    // raised only after it is read.
    if (block.count >= block.capacity) grow_gco_block(&block, 8);
    gco_slot& s = block.slots[block.count];
    s.id = id;
    s.header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'n');
    if (type == GCO_DIMENSION2) s.record = create_dimension2(0);
    return block.count++;
  }
  // Collects the slot's visibility entries in list order. The pointers lead into the slot's own
  // attribute list, so they hold only while that list is unchanged; a slot without a list gives an
  // empty result.
  std::vector<const attribute*> vis_attrs(int slot) const {
    std::vector<const attribute*> out;
    const attributes* l = block.slots[slot].attrs;
    for (int k = 0; l && k < l->count; ++k)
      if (l->items[k].code == ATTR_CODE_ENT_VIS) out.push_back(&l->items[k]);
    return out;
  }
};

// Sixteen layers share a word. Layers 0-7 of a word use its low byte and 8-15 its high byte, each
// from the top bit down: layer 7 is 0x80 shifted right by 7, so 0x0001, and layer 15 is 0x8000
// shifted right by 7, so 0x0100. Layer 256 opens word 16.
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
  // Numbers outside 0-256 must change nothing. Layer 257 would still fall into word 16, which
  // exists, so the limit has to be on the layer number and not on the array; -1 would land before
  // the array.
  set_view_layer_bit(mask, 257, 1);
  set_view_layer_bit(mask, -1, 1);
  for (uint16_t w : mask) EXPECT_EQ(w, 0);
  // The first argument is the length of a part unit in millimetres, the second the drawing's units
  // code. The result turns part lengths into drawing lengths: a millimetre part on an inch drawing
  // gives 1/25.4, an inch part on a millimetre drawing 25.4.
  EXPECT_DOUBLE_EQ(drawing_unit_factor(1.0, 1), 1 / 25.4);
  EXPECT_EQ(drawing_unit_factor(1.0, 2), 1.0);
  EXPECT_EQ(drawing_unit_factor(25.4, 1), 1.0);
  EXPECT_EQ(drawing_unit_factor(25.4, 2), 25.4);
}

TEST_F(drawing_view_read, a_member_view_becomes_a_drawing_view) {
  const double c[3] = {10, 0, 10};
  ASSERT_EQ(uc6431("Front", c, 1.0), 0);
  const tag_t front = place("Front", 2.0, 100, 50);
  // An unrelated entity takes slot 0, so the view has to be appended in slot 1 and cannot pass by
  // being written to the front of the block.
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
  // The mask counts are in bits, one for each layer from 0 to 256, not in words. With nothing
  // hidden the spare bits of the last word are set as well, which is why whole words can be
  // compared with 0xffff.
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
  // These three values are the state of a view that no section line has claimed. Reading a section
  // line later writes 1, the parent view's tag and the line's own tag into them.
  EXPECT_EQ(v.view_type, 0);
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
  // The first entry of each pair belongs to the front plane, the second to the back. Status 2 puts
  // a plane to use and 1 leaves it off, so the back distance of -40 must not show up in the
  // record.
  const int status[2] = {2, 1};
  const double dist[2] = {40, -40};
  ASSERT_EQ(uc6437("Front@1", status, dist), 0);
  int flags[NXK_MAX_LAYER];
  for (int& f : flags) f = 1;
  flags[2] = 0;    // layer 3
  flags[255] = 0;  // layer 256, and with it layer 0
  ASSERT_EQ(uc6447("Front@1", 2, flags), 0);
  ASSERT_EQ(read(front, 1), 0) << log();  // a millimetre part on an inch drawing
  const gco::view& v = view_at(0);
  // A front plane at 40 and no back plane: the depth range runs from far behind up to 40.
  EXPECT_EQ(v.zmin, -1e20);
  // The clipping distance stays in part units, 40 on an inch drawing too, while the view's centre
  // is converted.
  EXPECT_EQ(v.zmax, 40.0);
  EXPECT_NEAR(v.draw_angle, kPi / 6, 1e-15);
  // The centre in inches through rows X and Y of the matrix, at scale 2.
  EXPECT_NEAR(v.model_origin.x, 100 - 2 * 10 / 25.4, 1e-12);
  // Worked through: the centre lies 10 mm up, which is 0.3937 inch; at scale 2 that is 0.7874, so
  // the model origin lands at 50 - 0.7874 = 49.2126 on the sheet.
  EXPECT_NEAR(v.model_origin.y, 50 - 2 * 10 / 25.4, 1e-12);
  // The loop covers every layer, so a bit cleared in the wrong byte would be noticed. Layers 0 and
  // 3 are bits 0x80 and 0x10 of word 0, which leaves that word at 0xff6f.
  for (int layer = 0; layer <= 256; ++layer)
    EXPECT_EQ(view_layer_bit(v.layer_mask, layer), layer == 0 || layer == 3 || layer == 256 ? 0 : 1) << layer;
}

TEST_F(drawing_view_read, display_settings_detail_and_section_views) {
  const tag_t top = place("Top", 1.0, 100, 100);
  const tag_t front = place("Front", 1.0, 300, 100);
  // The rename is what makes this a detail view to the reader: the view is otherwise an ordinary
  // import, yet its view_type comes out as 2.
  ASSERT_EQ(UF_OBJ_set_name(front, "DETAIL@2"), 0);
  const double cut[3] = {1, 0, 0}, arrow[3] = {0, 1, 0}, at[3] = {0, 0, 0}, ref[2] = {100, 250};
  tag_t sx = 0;
  ASSERT_EQ(UF_DRAW_create_simple_sxview(drawing, 1.0, cut, arrow, top, at, ref, &sx), 0);
  nx_sxview_display sxd;
  sxd.background = 0;
  sxd.crosshatch = 1;
  ASSERT_EQ(UF_DRAW_set_sxview_display(sx, &sxd), 0);
  // Of the fonts tried only 8 is changed, to 1; 0, 7 and 3 pass through. Density is the width plus
  // one, so widths 0, 1 and 2 give 1, 2 and 3, and a width of -1 also gives 1. Hidden lines and
  // smooth edges follow the same mapping.
  struct row {
    int font, width, want_font, want_density;
  } rows[] = {{8, 0, 1, 1}, {0, 1, 0, 2}, {7, 2, 7, 3}, {3, -1, 3, 1}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.font);
    // A view that already has a slot is not read again. Without emptying the block each later row
    // would be compared with the record made for the first one.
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
    // Colour numbers of the part are stored as RGB through the colour table, but the smooth edge
    // colour 0 set above stays 0.
    EXPECT_EQ(p.hidden_line_colour, get_ug_colour_rgb(5));
    EXPECT_EQ(p.hidden_line_font, r.want_font);
    EXPECT_EQ(p.hidden_line_density, r.want_density);
    EXPECT_EQ(p.smooth_edges, 0);
    EXPECT_EQ(p.smooth_edge_colour, 0);
    EXPECT_EQ(p.smooth_edge_font, r.want_font);
    EXPECT_EQ(p.smooth_edge_density, r.want_density);
    EXPECT_EQ(p.silhouettes, 0);
  }
  free_gco_block(&block);
  ASSERT_EQ(read(front), 0) << log();
  ASSERT_EQ(read(sx), 0) << log();
  EXPECT_EQ(view_at(0).view_type, 2);
  EXPECT_EQ(view_at(0).parms->section_background, 1);
  // A section view read by itself is still of type 0. Only the reading of its section line marks
  // it as a section, and no line is read here.
  EXPECT_EQ(view_at(1).view_type, 0);
  EXPECT_EQ(view_at(1).parms->section_background, 0);
  EXPECT_EQ(view_at(1).parms->section_xhatch, 1);
}

// Each of the seven queries is needed for the record, so a failure in any one must return its
// error code, write its own message and leave the block without a half-filled slot.
TEST_F(drawing_view_read, a_failing_view_query_adds_nothing) {
  const tag_t top = place("Top", 1.0, 100, 100);
  const char* routines[] = {"uc6446", "uc6483", "uc6485", "uc6430", "uc6442", "uc6436", "uc6433"};
  const std::vector<std::string> texts = {"Error 990002 trying to obtain layer visibility of view Top@1",
                         "Error 990002 trying to obtain reference point of view Top@1",
                         "Error 990002 trying to obtain borders for view Top@1",
                         "Error 990002 trying to obtain centre and scale for view Top@1",
                         "Error 990002 in getting view " + std::to_string(top) + " (Top@1) drawing parameters",
                         "Error 990002 trying to obtain clipping for view Top@1",
                         "Error 990002 trying to obtain matrix for view Top@1"};
  // Routines and messages are paired by index and the limit is a literal, so a new routine needs
  // its text at the same position and a higher limit.
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(routines[i]);
    ASSERT_EQ(nxk_fault(routines[i], 1, 990002, 0), 0);
    EXPECT_EQ(read(top), 990002);
    EXPECT_EQ(block.count, 0);
    EXPECT_TRUE(logged(texts[i])) << log();
    // Faults are cleared after every row, so that the next failure can only come from the routine
    // that row names.
    nxk_clear_faults();
  }
  // Display settings and the angle are logged and the view still read.
  ASSERT_EQ(nxk_fault("UF_DRAW_ask_view_display", 1, 990002, 0), 0);
  // Both faults are set for a single read. Each is logged and neither stops the other, since the
  // record can be completed without these settings.
  ASSERT_EQ(nxk_fault("UF_DRAW_ask_view_angle", 1, 990002, 0), 0);
  EXPECT_EQ(read(top), 0);
  EXPECT_EQ(block.count, 1);
  EXPECT_TRUE(logged("Error in reading Draw view settings- 990002")) << log();
  EXPECT_TRUE(logged("Error in getting view angle- 990002")) << log();
}

// Section lines: a fixture over three segments of the parent's sheet.
struct section_line_read : drawing_view_read {
  // `top` is the parent view, "Top@1", and `sx` the section view cut from it. The parent has to be
  // placed first, because the section view is created from its tag.
  tag_t top = 0, sx = 0;
  void SetUp() override {
    drawing_view_read::SetUp();
    top = place("Top", 1.0, 100, 100);
    const double cut[3] = {1, 0, 0}, arrow[3] = {0, 1, 0}, at[3] = {0, 0, 0}, ref[2] = {100, 250};
    ASSERT_EQ(UF_DRAW_create_simple_sxview(drawing, 1.0, cut, arrow, top, at, ref, &sx), 0);
  }
  // Builds a section line of `type` from three collinear curves, arrow, cut, arrow, and appends
  // their tags to `curves`. The segments are then looked up from index 0, so the vector must be
  // empty on entry. The sign of `arrow_x` decides which way the arrows point along X.
  tag_t make(int type, double arrow_x, std::vector<tag_t>* curves) {
    nxk_sxline_fixture f;
    f.type = type;
    f.parent = top;
    f.views = {sx};
    f.arrow_dir[0] = arrow_x, f.arrow_dir[1] = 0;
    f.arrowhead_length = 5, f.arrowhead_angle = 30;
    curves->push_back(line(10, 0, 5, 0));   // arrow, running against the arrow
    curves->push_back(line(5, 0, 20, 0));   // cut
    curves->push_back(line(20, 0, 25, 0));  // arrow, running with it
    const int kinds[3] = {UF_DRAW_SXSEG_ARROW, UF_DRAW_SXSEG_CUT, UF_DRAW_SXSEG_ARROW};
    for (int i = 0; i < 3; ++i) {
      nxk_sxseg_fixture g;
      g.type = kinds[i];
      g.curve = (*curves)[i];
      f.segments.push_back(g);
    }
    if (type == UF_DRAW_REVOLVED_SXLINE) f.leg1 = 1;
    tag_t t = 0;
    EXPECT_EQ(nxk_make_sxline(f, &t), 0);
    return t;
  }
  const gco::dimension2& dim(int slot) const {
    return *static_cast<const gco::dimension2*>(block.slots[slot].record);
  }
};

TEST_F(section_line_read, segments_become_graphics_and_arrows) {
  ASSERT_EQ(read(sx), 0);  // slot 0: the section view, before the line's slot
  std::vector<tag_t> curves;
  const tag_t sl = make(UF_DRAW_SIMPLE_SXLINE, 1.0, &curves);
  const int slot = add_slot(static_cast<int>(sl), GCO_DIMENSION2);
  // The record made by add_slot is freed so that the reader has to create its own. Freeing goes
  // through a typed local pointer, which leaves the slot's pointer as it was; it must be set to
  // null by hand or it would dangle.
  gco::dimension2* empty = static_cast<gco::dimension2*>(block.slots[slot].record);
  free_dimension2(&empty);
  block.slots[slot].record = nullptr;
  // The entry 42 shows that the reader appends to the list and keeps what earlier section lines
  // left there.
  std::vector<tag_t> segments = {42};
  ASSERT_EQ(RD_section_line_UG(sl, &block, slot, &segments), 0) << log();
  EXPECT_EQ(segments, (std::vector<tag_t>{42, curves[0], curves[1], curves[2]}));
  const gco::dimension2& d = dim(slot);
  EXPECT_EQ(d.dim_type, 22);
  EXPECT_EQ(d.sub_type, 1);
  ASSERT_EQ(d.ngraphics, 3);
  ASSERT_EQ(d.nsymbols, 2);
  const double ends[3][4] = {{10, 0, 5, 0}, {5, 0, 20, 0}, {20, 0, 25, 0}};
  for (int i = 0; i < 3; ++i) {
    const gco::graphics& g = *d.graphics[i];
    EXPECT_EQ(g.type, -1);
    EXPECT_EQ(g.sub_type, 0);
    EXPECT_EQ(g.dim_graphics.dim_line.start.x, ends[i][0]);
    EXPECT_EQ(g.dim_graphics.dim_line.end.x, ends[i][2]);
    EXPECT_EQ(g.visible, 'y');
    EXPECT_EQ(g.line_width, -1.0);
    EXPECT_EQ(g.nsymbols, i == 1 ? 0 : 1);
  }
  // Graphics and symbols refer to each other by index. The cut segment has no arrowhead, so the
  // second symbol, index 1, belongs to graphic 2, and its assoc_graphics leads back there.
  EXPECT_EQ(d.graphics[0]->term_symbols[0], 0);
  EXPECT_EQ(d.graphics[2]->term_symbols[0], 1);
  // Arrow (1, 0): 180 degrees; against the segment at its start, along it at its end.
  const gco::dim2_symbol& a = *d.term_symbols[0];
  const gco::dim2_symbol& b = *d.term_symbols[1];
  EXPECT_EQ(a.assoc_graphics, 0);
  EXPECT_EQ(b.assoc_graphics, 2);
  EXPECT_NEAR(a.angle, 180.0, 1e-12);
  EXPECT_EQ(a.location, 1);
  EXPECT_EQ(a.position.x, 10.0);
  EXPECT_EQ(b.location, 2);
  EXPECT_EQ(b.position.x, 25.0);
  EXPECT_EQ(a.type, 1);
  EXPECT_EQ(a.sub_type, 2);
  EXPECT_EQ(a.length, 5.0);
  // The width of the arrowhead's base follows from its length and opening angle: 2 * 5 * tan(30 /
  // 2 degrees), about 2.679.
  EXPECT_NEAR(a.diam, 10 * std::tan(kPi / 12), 1e-12);
  EXPECT_EQ(a.colour, d.graphics[0]->colour);
  // The section view shown before the line's slot is marked.
  EXPECT_EQ(view_at(0).view_type, 1);
  EXPECT_EQ(view_at(0).parent_view, static_cast<int>(top));
  EXPECT_EQ(view_at(0).section_line, static_cast<int>(sl));
}

// The sub types do not follow a running order: stepped is 2, revolved 4 and half 3, beside 1 for a
// simple line. The arrow is reversed against the test above, so the angle and both arrow locations
// swap over.
TEST_F(section_line_read, types_arrow_direction_and_later_views) {
  struct row {
    int type, sub_type;
  } rows[] = {{UF_DRAW_STEPPED_SXLINE, 2}, {UF_DRAW_REVOLVED_SXLINE, 4}, {UF_DRAW_HALF_SXLINE, 3}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.type);
    free_gco_block(&block);
    std::vector<tag_t> curves;
    const tag_t sl = make(r.type, -1.0, &curves);
    grow_gco_block(&block, 4);
    // The slot is set up by hand with a header and no record, which is enough for the reader to
    // build the record in place.
    block.slots[0].header = create_entity_header(600, GCO_DIMENSION2, 1, 'v', 'y', 'y', 'n');
    block.count = 1;
    std::vector<tag_t> segments;
    ASSERT_EQ(RD_section_line_UG(sl, &block, 0, &segments), 0) << log();
    EXPECT_EQ(dim(0).sub_type, r.sub_type);
    EXPECT_EQ(segments.size(), 3u);
    // Arrow (-1, 0): 0 degrees, so the first arrow now runs with its segment.
    ASSERT_EQ(dim(0).nsymbols, 2);
    EXPECT_NEAR(dim(0).term_symbols[0]->angle, 0.0, 1e-12);
    EXPECT_EQ(dim(0).term_symbols[0]->location, 2);
    EXPECT_EQ(dim(0).term_symbols[1]->location, 1);
    // A section view in a later slot is not marked.
    ASSERT_EQ(read(sx), 0);
    // Marking happens while the line is being read, so a view that arrives afterwards keeps type
    // 0. Whoever wants section views linked has to read them before their lines.
    EXPECT_EQ(view_at(1).view_type, 0);
  }
}

// View-dependent objects: erasures, edits, the object list and the visibility bits.
std::vector<tag_t> fake_reads;
// Stands in for the entity reader behind the seam. It notes each tag in fake_reads, which is
// shared between tests and must be cleared before it is examined, and keeps to the reader's
// duties: fill the slot at *count, then raise the count. Section lines go to the real reader
// because the caller needs their curve tags in `segments`; other entities get an empty dimension
// record.
int fake_reader(tag_t tag, int* count, gco_block* block, tag_t, const char*, tag_t, int,
                std::vector<tag_t>* segments) {
  fake_reads.push_back(tag);
  int type = 0, subtype = 0;
  UF_OBJ_ask_type_and_subtype(tag, &type, &subtype);
  // Room is made first, since the slot reference below would not survive the array being moved.
  if (*count >= block->capacity) grow_gco_block(block, 8);
  gco_slot& s = block->slots[*count];
  s.id = static_cast<int>(tag);
  s.header = create_entity_header(600, GCO_DIMENSION2, 1, 'v', 'y', 'y', 'n');
  if (type == UF_section_line_type) RD_section_line_UG(tag, block, *count, segments);
  else s.record = create_dimension2(0);
  ++*count;
  // The block's count is only ever raised here, so slots already counted beyond *count are not
  // lost.
  if (block->count < *count) block->count = *count;
  return 0;
}

TEST_F(section_line_read, view_objects_erasures_edits_and_section_curves) {
  fake_reads.clear();
  rd_view_dependent_entity_seam = fake_reader;
  // The view needs its own slot before its objects are read, because the visibility bits are
  // attached to it; without one the call reports an error and returns 1.
  ASSERT_EQ(read(top), 0);  // slot 0
  const double corner[3] = {0, 0, 0};
  char l10[] = "10";
  char* lens[3] = {l10, l10, l10};
  tag_t feature = 0, body = 0;
  ASSERT_EQ(UF_MODL_create_block1(0, corner, lens, &feature), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(feature, &body), 0);
  const tag_t erased_line = line(0, 50, 10, 50);
  const tag_t edited = line(0, 60, 10, 60);
  const tag_t model_line = line(0, 70, 10, 70);
  const tag_t own_line = line(0, 80, 10, 80);
  ASSERT_EQ(uc6400("Top@1", body), 0);
  ASSERT_EQ(uc6400("Top@1", erased_line), 0);
  const double first_half[2] = {0.0, 0.5}, second_half[2] = {0.5, 1.0};
  // Two edits split one curve at its middle, each with its own look. They must stay two entries,
  // in the order they were made, and not be merged into one.
  ASSERT_EQ(uc6406("Top@1", edited, first_half, 5, 2, 2), 0);
  ASSERT_EQ(uc6406("Top@1", edited, second_half, -1, -1, 1), 0);
  // This line is put into the view but gets no slot below, so it is the one plain curve that has
  // to be read through the seam.
  ASSERT_EQ(uc6402("Top@1", own_line), 0);
  std::vector<tag_t> curves;
  const tag_t sl = make(UF_DRAW_SIMPLE_SXLINE, 1.0, &curves);
  ASSERT_EQ(uc6402("Top@1", sl), 0);
  const int body_slot = add_slot(static_cast<int>(body), GCO_BSOLID);
  const int erased_slot = add_slot(static_cast<int>(erased_line), GCO_STRING);
  // One tag may own several slots. Both slots of the edited line must receive both edits, four
  // entries in all; stopping at the first match would leave the second slot without any.
  const int edit_a = add_slot(static_cast<int>(edited), GCO_STRING);
  const int edit_b = add_slot(static_cast<int>(edited), GCO_STRING);
  add_slot(static_cast<int>(model_line), GCO_STRING);
  int count = block.count;
  ASSERT_EQ(RD_view_dependent_objects_UG(&count, &block, top, "Top@1", drawing, 2), 0) << log();

  // One erasure on the body, none on the curve; an entry per slot and edit.
  const auto body_vis = vis_attrs(body_slot);
  ASSERT_EQ(body_vis.size(), 1u);
  // The values hold the view's tag at 0 and the start and end parameters of the stretch at 2 and
  // 4. An erased body is covered whole, from 0 to 1.
  const attribute_value* e = body_vis[0]->values;
  EXPECT_STREQ(body_vis[0]->name, "ENT VIS ATTR");
  EXPECT_EQ(body_vis[0]->kind, 'i');
  EXPECT_EQ(body_vis[0]->count, 8);
  EXPECT_EQ(e[0].i, static_cast<int>(top));
  EXPECT_EQ(e[2].d, 0.0);
  EXPECT_EQ(e[4].d, 1.0);
  EXPECT_EQ(e[5].i, 0);
  EXPECT_EQ(e[6].i, 2);
  EXPECT_EQ(e[7].i, -1);
  EXPECT_TRUE(vis_attrs(erased_slot).empty());
  for (int slot : {edit_a, edit_b}) {
    const auto v = vis_attrs(slot);
    ASSERT_EQ(v.size(), 2u);
    // The first edit ends at parameter 0.5 and the second starts there. The colour, last of the
    // values, is turned from colour number 5 into RGB, while the -1 of the second edit is kept as
    // -1.
    EXPECT_EQ(v[0]->values[4].d, 0.5);
    EXPECT_EQ(v[0]->values[5].i, 2);
    EXPECT_EQ(v[0]->values[6].i, 1);
    EXPECT_EQ(v[0]->values[7].i, get_ug_colour_rgb(5));
    EXPECT_EQ(v[1]->values[2].d, 0.5);
    EXPECT_EQ(v[1]->values[5].i, -1);
    EXPECT_EQ(v[1]->values[6].i, 4);
    EXPECT_EQ(v[1]->values[7].i, -1);
  }
  // The section line first; model entities of a matching type are not read again.
  ASSERT_FALSE(fake_reads.empty());
  // Order matters: reading the section line yields the list of its curves, and that list is needed
  // to recognise and drop the same curves when they turn up as annotations of their own.
  EXPECT_EQ(fake_reads[0], sl);
  for (tag_t t : {model_line, edited, body, erased_line})
    EXPECT_EQ(std::count(fake_reads.begin(), fake_reads.end(), t), 0) << t;
  EXPECT_EQ(std::count(fake_reads.begin(), fake_reads.end(), own_line), 1);
  // The section line's curves read as annotations are dropped.
  for (tag_t c : curves) {
    EXPECT_EQ(std::count(fake_reads.begin(), fake_reads.end(), c), 1) << c;
    for (int i = 0; i < count; ++i) EXPECT_NE(block.slots[i].id, static_cast<int>(c));
  }
  // The view's bits: one per slot and one more.
  int k = -1;
  ASSERT_EQ(find_attr_by_code(&block, 0, ATTR_CODE_VIEW_VIS_BITMASK, &k), 0);
  EXPECT_EQ(block.slots[0].attrs->items[k].values[0].i, count + 1);
}

// Two kinds of failure are told apart by the result: 1 when the view has no slot to carry the
// bits, and the query's own error code when cycling through the view's objects fails. The block is
// left empty on purpose for the first.
TEST_F(section_line_read, missing_view_entity_and_failing_cycles) {
  rd_view_dependent_entity_seam = fake_reader;
  int count = 0;
  EXPECT_EQ(RD_view_dependent_objects_UG(&count, &block, top, "Top@1", drawing, 2), 1);
  EXPECT_TRUE(logged("Error - unable to create view visibility mask for view `Top@1`")) << log();
  // The sheet has no visibility bits to make.
  EXPECT_EQ(RD_view_dependent_objects_UG(&count, &block, -1, "D1@0", drawing, 2), 0) << log();
  ASSERT_EQ(nxk_fault("uc6457", 2, 990002, 0), 0);
  EXPECT_EQ(RD_view_dependent_objects_UG(&count, &block, top, "Top@1", drawing, 2), 990002);
  EXPECT_TRUE(logged("Error trying to obtain object for view Top@1")) << log();
}

// Kanji notes and patterns.
TEST_F(drawing_view_read, kuten_codes_to_shift_jis) {
  // Two rows share one first byte. For row 16, cell 1: 0x81 + (16 - 1) / 2 = 0x88, and an even
  // row's cell starts from 0x9E, giving 0x9F. Odd rows start from 0x3F and step over 0x7F, so cell
  // 64 becomes 0x80. From row 63 on the first byte jumps by 0x40, from 0xA0 to 0xE0.
  struct row {
    int row, cell, first, second;
  } rows[] = {{16, 1, 0x88, 0x9F}, {4, 1, 0x82, 0x9F}, {1, 1, 0x81, 0x40}, {1, 64, 0x81, 0x80}, {63, 94, 0xE0, 0x9E},
              {64, 1, 0xE0, 0x9F}, {84, 6, 0xEA, 0xA4}};
  for (const row& r : rows) {
    int a = r.row, b = r.cell;
    // The conversion overwrites its arguments, so it works on copies and the row's own values
    // remain for the failure text.
    kuten_to_sjis(&a, &b);
    EXPECT_EQ(a, r.first) << r.row << "/" << r.cell;
    EXPECT_EQ(b, r.second) << r.row << "/" << r.cell;
  }
}

TEST_F(drawing_view_read, kanji_code_groups_stay_within_the_list) {
  // Each group is a count followed by that many codes. A count of 0 ends the list, so the two
  // fives behind it are not read.
  const int codes[] = {2, 1601, 401, 1, 1602, 0, 5, 5};
  EXPECT_EQ(kanji_code_groups(codes, 8), (std::vector<std::vector<int>>{{1601, 401}, {1602}}));
  // The count 9 asks for more codes than are left. The list ends there, and the group already
  // complete is kept.
  const int past[] = {1, 1601, 9, 1, 2};
  EXPECT_EQ(kanji_code_groups(past, 5), (std::vector<std::vector<int>>{{1601}}));
  const int negative[] = {-3, 1, 2};
  EXPECT_TRUE(kanji_code_groups(negative, 3).empty());
  std::vector<int> long_list(800, 0);
  for (int p = 0; p + 1 < 800; p += 2) long_list[p] = 1, long_list[p + 1] = 1601;
  // Each group takes two positions, a count and one code, so stopping at position 700 of the 800
  // leaves 350 groups.
  EXPECT_EQ(kanji_code_groups(long_list.data(), 800).size(), 350u);  // position 700 ends it
}

TEST_F(drawing_view_read, a_kanji_note_becomes_a_text_of_byte_pairs) {
  // One line of two characters and one of a single character. A code is the row times 100 plus the
  // cell: 1601 is row 16, cell 1, and becomes the bytes 0x88 0x9F.
  const int codes[] = {2, 1601, 401, 1, 1602, 0};
  const double origin[3] = {10, 20, 0};
  tag_t note = 0;
  ASSERT_EQ(uf5505(codes, 0.5, origin, 4.0, 3.0, 1.0, &note), 0) << log();
  gco_slot slot;
  for (int colour : {0, 0x112233}) {
    SCOPED_TRACE(colour);
    ASSERT_EQ(RD_kanji_note_UG(note, colour, &slot), 0);
    auto* d = static_cast<gco::dimension2*>(slot.record);
    EXPECT_EQ(d->dim_type, 9);
    EXPECT_EQ(d->sub_type, -1);
    ASSERT_EQ(d->ntext, 1);
    const gco::Gco_char_block2& t = *d->text[0];
    EXPECT_EQ(t.nlines, 2);
    ASSERT_EQ(t.nstxt, 2);
    double h = 0, w = 0, g = 0, scale = 0, angle = 0, at[3], unused;
    int density = 0;
    std::vector<int> back(NXK_KANJI_CODES);
    // The expected sizes are worked out from what uf5506 reports for the note, not from the
    // numbers given when it was made, so the check follows the values the reader itself can
    // obtain.
    ASSERT_EQ(uf5506(note, back.data(), &density, &scale, &angle, at, &unused, &h, &w, &g), 0);
    EXPECT_EQ(t.origin[0], 10.0);
    // The text is raised by a quarter of the character height; a height of 4 would move the origin
    // from 20 to 21.
    EXPECT_DOUBLE_EQ(t.origin[1], 20 + 0.25 * h);
    EXPECT_EQ(t.params.base_angle, angle);
    EXPECT_EQ(t.params.justification, 'l');
    EXPECT_EQ(t.params.vjustification, 'b');
    EXPECT_EQ(t.orientation_relative_to, 2);
    EXPECT_EQ(t.text_orientation, 1);
    const std::vector<std::vector<int>> bytes = {{0x88, 0x9F, 0x82, 0x9F}, {0x88, 0xA0}};
    for (int i = 0; i < 2; ++i) {
      const gco::stxt& s = *t.stxt[i];
      EXPECT_EQ(s.nline, i + 1);
      ASSERT_EQ(s.string->nchars, static_cast<int>(bytes[i].size()));
      for (size_t k = 0; k < bytes[i].size(); ++k) EXPECT_EQ(s.string->gco_chars[k], bytes[i][k]);
      EXPECT_DOUBLE_EQ(s.params.height, scale * h / 1.25);
      EXPECT_DOUBLE_EQ(s.params.width, scale * w / 1.25);
      // The spacing is a multiple of the text height just computed. With a scale of 0.5, a height
      // of 4 and a gap of 1, the text height is 1.6 and the spacing 1.25 / 1.6 + 1.25 = 2.03125.
      EXPECT_DOUBLE_EQ(s.params.line_spacing, g * 1.25 / s.params.height + 1.25);
      // A colour of 0 means none was given, and the text then takes 65280.
      EXPECT_EQ(s.params.colour, colour > 0 ? colour : 65280);
      EXPECT_EQ(s.params.font_id, -1);
      EXPECT_STREQ(s.params.font_name, "KANJ");
    }
    // The slot is a local outside any block, so the record must be freed by hand, and the pointer
    // cleared before the next colour is read into the same slot.
    free_dimension2(&d);
    slot.record = nullptr;
  }
}

TEST_F(drawing_view_read, patterns_are_listed_in_reading_order) {
  std::vector<tag_t> patterns;
  std::vector<std::string> files;
  for (const char* name : {"first", "second"}) {
    // A part file name longer than any fixed field: it is kept whole.
    const std::string file = path(std::string(name) + "_pattern_part_with_a_long_name.prt");
    files.push_back(file);
    tag_t p = 0;
    ASSERT_EQ(UF_PART_new(file.c_str(), UF_PART_metric, &p), 0);
    ASSERT_EQ(UF_PART_save(), 0);
    // Creating a part makes it the displayed one. The test's own part is brought back so that the
    // pattern is placed there and not in the pattern's file.
    ASSERT_EQ(UF_PART_set_display_part(part), 0);
    // Nine matrix entries come first, then the origin (5, 6, 7) and the scale 2, which the records
    // are compared with below.
    const double params[13] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7, 2};
    tag_t pattern = 0;
    ASSERT_EQ(uc5823(file.c_str(), name, 1, params, &pattern), 0) << log();
    patterns.push_back(pattern);
  }
  // Forty characters are more than the record's view name holds: the name is cut to 31, whereas
  // the part file name has to survive at full length.
  const std::string long_view(40, 'v');
  for (tag_t p : patterns) ASSERT_EQ(RD_drafting_pattern_UG(p, long_view.c_str(), 7, drawing, 2), 0);
  ASSERT_EQ(ug_drafting_patterns().size(), 2u);
  EXPECT_STREQ(ug_drafting_patterns()[0].name, "first");
  EXPECT_STREQ(ug_drafting_patterns()[1].name, "second");
  EXPECT_EQ(ug_drafting_patterns()[0].part_name, files[0]);
  EXPECT_EQ(ug_drafting_patterns()[1].part_name, files[1]);
  for (const pattern_record& r : ug_drafting_patterns()) {
    EXPECT_EQ(r.view, 7);
    EXPECT_EQ(std::string(r.view_name), long_view.substr(0, 31));
    EXPECT_EQ(r.drawing, drawing);
    EXPECT_EQ(r.units_code, 2);
    EXPECT_EQ(r.origin[0], 5.0);
    EXPECT_EQ(r.scale, 2.0);
  }
  // A tag that is no pattern gives a non-zero result and raises the error flag, and the list keeps
  // its two entries.
  EXPECT_NE(RD_drafting_pattern_UG(part, "v", 7, drawing, 2), 0);
  EXPECT_EQ(ug_drafting_patterns().size(), 2u);
  EXPECT_EQ(ug_read_state.error_flag, 1);
}

// Cutting-plane text strokes as pcurves.
TEST_F(drawing_view_read, cutting_plane_strokes_become_pcurves) {
  gco::dimension2* stroked = create_dimension2(0);
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  ASSERT_EQ(append_dim2_text(stroked, t), 0);
  gco::stxt* s = create_dim2_text(0);
  s->params.colour = 0xABCDEF;
  ASSERT_EQ(append_dim2_stxt(t, s), 0);
  // The height of 3 above the text plane becomes -3 along Y once the matrix below is applied: (x,
  // y, 3) goes to (x, -3, y). That is the -3 in the expected end points.
  t->origin[2] = 3;
  // Text plane turned 90 degrees about X: (x, y, z) -> (x, -z, y).
  const double m[3][3] = {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) t->orient[r][k] = m[r][k];
  const double lines[3][4] = {{0, 0, 1, 0}, {1, 0, 1, 2}, {1, 2, 0, 2}};
  for (auto& l : lines) dr_ug_dim2_add_line(stroked, 0, l[0], l[1], l[2], l[3], 1, 1, 1, -1.0);
  // Only straight strokes become pcurves. The arc is there to be passed over, so the target ends
  // up with three graphics and not four.
  dr_ug_dim2_add_arc(stroked, 0, 0, 0, 1, 0, kPi, 1, 1, 1, -1.0);
  gco::dimension2* target = create_dimension2(0);
  add_slot(500, GCO_POINT);
  add_slot(501, GCO_POINT);  // in use at the count: skipped
  // The count says 1 although slot 1 is taken. The strokes must move on to slots 2, 3 and 4, which
  // leaves the count at 5.
  int count = 1;
  ASSERT_EQ(add_cutting_plane_text_pcurves(&block, &count, target, stroked), 0);
  EXPECT_EQ(count, 5);
  ASSERT_EQ(target->ngraphics, 3);
  for (int i = 0; i < 3; ++i) {
    const gco::graphics& g = *target->graphics[i];
    EXPECT_EQ(g.type, 2);
    EXPECT_EQ(g.sub_type, 3);
    EXPECT_EQ(g.colour, 0xABCDEF);
    // The graphic holds only the number of its pcurve, which is the slot's index as well as its
    // id. The curve itself belongs to the block, so freeing the target later does not touch it.
    const int id = g.dim_graphics.dim_pcurve;
    EXPECT_EQ(id, 2 + i);
    EXPECT_EQ(block.slots[id].id, id);
    EXPECT_EQ(block.slots[id].header->type, GCO_PCURVE);
    EXPECT_EQ(block.slots[id].header->subordinate, 'g');
    // The curve's ends: the stroke's ends at the text's z, through the text's matrix.
    auto* pc = static_cast<gco::pcurve*>(block.slots[id].record);
    const double u[2] = {0.0, 1.0};
    double ab[6];
    ASSERT_EQ(eval_pcurve_points(pc, 2, u, 1, ab), 0);
    const double* a = ab;
    const double* b = ab + 3;
    const double want_a[3] = {lines[i][0], -3, lines[i][1]}, want_b[3] = {lines[i][2], -3, lines[i][3]};
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(a[k], want_a[k], 1e-12);
      EXPECT_NEAR(b[k], want_b[k], 1e-12);
    }
  }
  gco::dimension2* bare = create_dimension2(0);
  // With no text block there is neither a plane to place strokes in nor a colour to give them, and
  // the call returns -1.
  EXPECT_EQ(add_cutting_plane_text_pcurves(&block, &count, target, bare), -1);
  free_dimension2(&bare);
  free_dimension2(&stroked);
  free_dimension2(&target);
}

}  // namespace
