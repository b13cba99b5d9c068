// Frames of the kwq clean-up: the frame size file, drawings split at frame instances with
// their views and entities, the new drawings' names and sheet numbers, draw-scale views,
// and frame recognition skipped when frames are already there.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "dbio/src/rezur/kwq/kwq_frames.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/ditto.h"
#include "gco/records/drawing.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/records/view.h"
#include "gco/typed_attributes.h"
#include "geometry/tests/support/block_builders.h"
#include "geometry/tests/support/log_capture.h"
#include "testsupport/test_support.h"

namespace {

// The helpers build drawings with views, frames, lines and texts, and return slot indices. Two
// kinds of link must agree: an entity names its drawing by number in realm_id, while views and
// drawings name each other by slot id.
class KwqFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
  }
  void TearDown() override {
    // The splitting and recognition code is steered by environment variables, which outlive a
    // test, so they are cleared here even when an ASSERT ends the body early.
    for (const char* v : {"QV_FRAME_SIZE_FILE", "QV_FRAME_DEFN_FILE", "QVL_IGNORE_SHT_NO"}) unsetenv(v);
  }
  void size_file(const std::string& text) {
    const std::string f = dir.file("frames.txt");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // file is read. No newline is added, which lets a test end the file without one.
    std::ofstream(f) << text;
    setenv("QV_FRAME_SIZE_FILE", f.c_str(), 1);
  }
  // The owner is a number, not a slot: the drawing's number for realm 'd', the view's number for
  // realm 'v'.
  int put(int type, char realm, int owner, void* record) {
    const int i = blocks::add_entity(&ob.b, type, 'n', record);
    ob.b.slots[i].header->realm = realm;
    ob.b.slots[i].header->realm_id = owner;
    return i;
  }
  int drawing(const char* name, int number) {
    return put(GCO_DRAWING, 'd', 0,
               create_drawing(1000, name, number, 1, 0, 0, 1000, 1000, 1, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0));
  }
  // Adds a view and enters it in its drawing's list, so both directions of the link are set. The
  // extents are in drawing coordinates, and the lower left corner also serves as the model origin.
  int view(int drawing_slot, int number, double x0, double y0, double x1, double y1, const char* name = "V") {
    gco::view* v = create_view(-1);
    delete[] v->name;
    // The name is a plain character array with room for the end mark. std::string::copy does not
    // write that mark, so it is set by hand.
    v->name = new char[std::string(name).size() + 1];
    std::string(name).copy(v->name, std::string::npos);
    v->name[std::string(name).size()] = 0;
    v->number = number;
    v->drawing_id = ob.b.slots[drawing_slot].id;
    v->extents = {{x0, y0}, {x1, y1}};
    v->model_origin = {x0, y0};
    const int i = put(GCO_VIEW, 'd', 0, v);
    auto* d = dr(drawing_slot);
    // The list has no spare room, so it is replaced by one that is an entry longer. For the first
    // view the copy loop does not run, and delete[] on a null pointer does nothing.
    auto* ids = new int32_t[static_cast<size_t>(d->view_count) + 1];
    for (int k = 0; k < d->view_count; ++k) ids[k] = d->view_ids[k];
    ids[d->view_count++] = ob.b.slots[i].id;
    delete[] d->view_ids;
    d->view_ids = ids;
    return i;
  }
  int frame(int owner, double x, double y, const char* tag = "FRAME_A3") {
    // Frames in a block share one detail, made on the first call, so the tag of a later call has
    // no effect. A test that replaces the block must set frame_detail back to -1, or the new
    // frames would refer to a slot of the old block.
    if (frame_detail < 0) frame_detail = blocks::add_detail(&ob.b, {}, tag);
    const int i = blocks::add_ditto(&ob.b, frame_detail, 1.0, x, y, 0);
    ob.b.slots[i].header->realm = 'd';
    ob.b.slots[i].header->realm_id = owner;
    return i;
  }
  int line(int owner, double x0, double y0, double x1, double y1) {
    const double p[6] = {x0, y0, 0, x1, y1, 0};
    return put(GCO_STRING, 'd', owner, create_string({{301, 2, p}, {304, 0, nullptr}}));
  }
  // A drawing text of one line with an AUTOANN property.
  int sheet_text(int owner, double x, double y, const std::string& digits, const char* property = "BLATT") {
    gco::dimension2* d = create_dimension2(0);
    d->dim_type = 9;
    gco::Gco_char_block2* t = create_dim2_char_block(0);
    t->nlines = 1;
    t->origin[0] = x;
    t->origin[1] = y;
    t->orient[0][0] = t->orient[1][1] = t->orient[2][2] = 1;
    gco::stxt* s = create_dim2_text(0);
    s->nline = 1;
    std::vector<int32_t> codes(digits.begin(), digits.end());
    set_stxt_codes(s, static_cast<int>(codes.size()), codes.data());
    append_dim2_stxt(t, s);
    append_dim2_text(d, t);
    const int i = put(GCO_DIMENSION2, 'd', owner, d);
    add_text_attribute_u(&ob.b, i, 9999, "AUTOANN", property);
    return i;
  }
  // The cast is unchecked, here and in vw: the slot must hold a record of that type.
  gco::drawing* dr(int i) { return static_cast<gco::drawing*>(ob.b.slots[i].record); }
  gco::view* vw(int i) { return static_cast<gco::view*>(ob.b.slots[i].record); }
  // The new drawings (slot id 100000 + slot), in slot order.
  std::vector<int> new_drawings() {
    std::vector<int> out;
    for (int i = 0; i < ob.b.count; ++i)
      if (ob.b.slots[i].id == 100000 + i && ob.b.slots[i].header->type == GCO_DRAWING) out.push_back(i);
    return out;
  }
  testsupport::scratch_dir dir;
  blocks::owned_block ob;
  testlog::captured_log log;
  int frame_detail = -1;
};

TEST_F(KwqFrames, FrameSizeFile) {
  std::vector<frame_size> sizes;
  EXPECT_EQ(rd_frame_size_file(sizes), -1);
  EXPECT_NE(log.text().find("QV_FRAME_SIZE_FILE not set - no frame size definitions available\n"), std::string::npos);
  // An unset variable is no read error: the call returns -1 but read_status stays 0. A file that
  // is named and cannot be opened sets it to 1.
  EXPECT_EQ(run_status.read_status, 0);
  setenv("QV_FRAME_SIZE_FILE", dir.file("absent").c_str(), 1);
  EXPECT_EQ(rd_frame_size_file(sizes), -1);
  EXPECT_NE(log.text().find("Error in frame size file access\nfile " + dir.file("absent") + " cannot be opened\n"),
            std::string::npos);
  EXPECT_EQ(run_status.read_status, 1);
  const std::string long_name(300, 'N');
  // Of these six lines only two define a frame. The others are a lone star, a line with two
  // numbers in place of four, a name of 300 characters and a run of 600 digits. The last line has
  // no newline and must still be read.
  size_file("*\nFRAME_A3 -10 -5 410 292\nbroken 1 2\n" + long_name + " 0 0 1 1\n" + std::string(600, '9') +
            "\nA4 0 0 210 297");
  ASSERT_EQ(rd_frame_size_file(sizes), 0);
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[0].name, "FRAME_A3");
  EXPECT_DOUBLE_EQ(sizes[0].dx0, -10);
  EXPECT_DOUBLE_EQ(sizes[0].dy1, 292);
  EXPECT_EQ(sizes[1].name, "A4");  // the overlong name does not scan as a line
  EXPECT_DOUBLE_EQ(sizes[1].dx1, 210);
}

TEST_F(KwqFrames, FrameBoxesAndExtents) {
  // This is the box of a frame placed at (100, 50) with the offsets -10 -5 410 292: 100 - 10 = 90,
  // 50 - 5 = 45, 100 + 410 = 510, 50 + 292 = 342.
  const double box[4] = {90, 45, 510, 342};
  struct {
    double e[6];
    int type;
    int in;
  } cases[] = {
      {{90, 45, 0, 510, 342, 0}, GCO_STRING, 1},   // borders included
      {{89, 50, 0, 100, 60, 0}, GCO_STRING, 0},
      {{80, 50, 0, 120, 60, 0}, GCO_DIMENSION2, 0},  // centre inside, variable unset
  };
  for (const auto& c : cases) EXPECT_EQ(entity_in_frame_extents(c.type, c.e, box), c.in);
  // With the variable set a dimension counts by its centre, here (100, 55), although it starts at
  // 80, left of the border at 90. A string with the same extents is still judged by its whole box.
  setenv("QVL_DIM_MID_EXTENTS_PT", "1", 1);
  EXPECT_EQ(entity_in_frame_extents(GCO_DIMENSION2, cases[2].e, box), 1);
  EXPECT_EQ(entity_in_frame_extents(GCO_STRING, cases[2].e, box), 0);
  unsetenv("QVL_DIM_MID_EXTENTS_PT");

  const int d = drawing("SHEET", 5);
  const int f = frame(5, 100, 50);
  const frame_size a3{"FRAME_A3", -10, -5, 410, 292};
  // The result is 0 when no view lies in the frame, 1 when views fit inside it, and 2 as soon as
  // one crosses its border. A drawing without views gives 0 as well.
  EXPECT_EQ(frame_instance_view_fit(&ob.b, d, f, a3), 0);
  view(d, 11, 600, 600, 700, 700);  // outside
  EXPECT_EQ(frame_instance_view_fit(&ob.b, d, f, a3), 0);
  view(d, 12, 120, 60, 200, 100);
  EXPECT_EQ(frame_instance_view_fit(&ob.b, d, f, a3), 1);
  // This view runs from x = 50 to 200 across the border at 90. It raises the result to 2 although
  // view 12 still fits.
  view(d, 13, 50, 60, 200, 100);
  EXPECT_EQ(frame_instance_view_fit(&ob.b, d, f, a3), 2);
}

TEST_F(KwqFrames, SplitMovesViewsAndEntitiesIntoTheFrame) {
  size_file("FRAME_A3 -10 -5 410 292\n");
  const int d = drawing("SHEET", 5);
  const int f = frame(5, 100, 50);
  const int inside = view(d, 12, 120, 60, 200, 100);
  // The frame's box is 90 45 510 342, so this view starts 40 to the left of it and has to be
  // split.
  const int across = view(d, 13, 50, 60, 200, 100);
  const int in_line = line(5, 150, 100, 160, 100);
  const int out_line = line(5, 600, 600, 610, 600);
  // A model entity shown in the split view gets an entry for the copy too.
  const int model = put(GCO_POINT, 'm', 0, create_point(100, 1, 2, 3));
  // The attribute lists the numbers of the views that show the entity, here view 13 only. The
  // temporary vector lives until the call returns.
  ASSERT_EQ(add_int_arr_attribute_u(&ob.b, model, ATTR_CODE_ENT_VIS, "ENT VIS ATTR", 1, std::vector<int32_t>{13}.data()),
            0);
  ASSERT_EQ(split_drawings_at_frames(&ob.b), 0) << log.text();

  const std::vector<int> made = new_drawings();
  ASSERT_EQ(made.size(), 1u);
  const gco::drawing* n = dr(made[0]);
  EXPECT_DOUBLE_EQ(n->extents.min_extent.x, 0);
  // The new sheet has the size of the frame's box: 410 + 10 = 420 by 292 + 5 = 297.
  EXPECT_DOUBLE_EQ(n->extents.max_extent.x, 420);
  EXPECT_DOUBLE_EQ(n->extents.max_extent.y, 297);
  EXPECT_STREQ(n->name, "D1");
  EXPECT_STREQ(dr(d)->name, "QV0");
  EXPECT_EQ(ob.b.slots[f].header->realm_id, n->number);
  const auto* placed = static_cast<gco::ditto*>(ob.b.slots[f].record);
  // The box's corner (90, 45) becomes the origin, so the frame placed at (100, 50) ends up at (10,
  // 5). Elements 9 and 10 of the transform hold this x and y.
  EXPECT_DOUBLE_EQ(placed->transform[9], 10);
  EXPECT_DOUBLE_EQ(placed->transform[10], 5);

  // The inside view moved; the view across the border stays and has a copy in the frame.
  EXPECT_EQ(vw(inside)->drawing_id, ob.b.slots[made[0]].id);
  // Both corners move by (-90, -45): 120 becomes 30, 60 becomes 15, 200 becomes 110 and 100
  // becomes 55.
  EXPECT_DOUBLE_EQ(vw(inside)->extents.min_extent.x, 30);
  EXPECT_DOUBLE_EQ(vw(inside)->extents.min_extent.y, 15);
  EXPECT_DOUBLE_EQ(vw(inside)->extents.max_extent.x, 110);
  EXPECT_DOUBLE_EQ(vw(inside)->extents.max_extent.y, 55);
  EXPECT_EQ(vw(across)->drawing_id, ob.b.slots[d].id);
  EXPECT_DOUBLE_EQ(vw(across)->extents.min_extent.x, 50);
  int copy = -1;
  // The copy is found by its number, the original's plus 100000. The type is tested before vw,
  // whose cast is valid for views only.
  for (int i = 0; i < ob.b.count; ++i)
    if (i != across && ob.b.slots[i].header && ob.b.slots[i].header->type == GCO_VIEW && vw(i)->number == 13 + 100000)
      copy = i;
  ASSERT_GE(copy, 0);
  EXPECT_EQ(vw(copy)->drawing_id, ob.b.slots[made[0]].id);
  // The shift alone would give 50 - 90 = -40; the copy is cut off at the frame's border, which is
  // now 0.
  EXPECT_DOUBLE_EQ(vw(copy)->extents.min_extent.x, 0);
  EXPECT_DOUBLE_EQ(vw(copy)->extents.min_extent.y, 15);
  EXPECT_DOUBLE_EQ(vw(copy)->extents.max_extent.x, 110);
  EXPECT_DOUBLE_EQ(vw(copy)->extents.max_extent.y, 55);
  ASSERT_EQ(n->view_count, 2);
  const attributes* ma = ob.b.slots[model].attrs;
  // The old entry for view 13 stays and one for the copy is added, so the entity shows in both.
  ASSERT_EQ(ma->count, 2);
  EXPECT_EQ(ma->items[1].values[0].i, 13 + 100000);

  // Entities inside move with the frame's corner to the origin; others stay.
  const auto* l = static_cast<gco::string*>(ob.b.slots[in_line].record);
  EXPECT_NEAR(l->sections[0].points[0], 60, 1e-9);
  EXPECT_NEAR(l->sections[0].points[1], 55, 1e-9);
  EXPECT_NEAR(l->sections[0].points[3], 70, 1e-9);
  EXPECT_EQ(ob.b.slots[in_line].header->realm_id, n->number);
  const auto* o = static_cast<gco::string*>(ob.b.slots[out_line].record);
  EXPECT_DOUBLE_EQ(o->sections[0].points[0], 600);
  // The renamed original's entities follow its lowered number.
  EXPECT_EQ(dr(d)->number, 5 - 100000);
  EXPECT_EQ(ob.b.slots[out_line].header->realm_id, dr(d)->number);
}

// Dimensions inside the frame that name a split view, by their own view number or by a
// datum's, follow its copy; so does a text that is not a sheet-number (AUTOANN) text.
TEST_F(KwqFrames, DimensionsFollowTheirSplitView) {
  size_file("FRAME_A3 -10 -5 410 292\n");
  const int d = drawing("SHEET", 5);
  frame(5, 100, 50);
  view(d, 12, 120, 60, 200, 100);
  view(d, 13, 50, 60, 200, 100);
  // The four annotations in this test start out naming view 13, the one that is split. What
  // differs is their place, their kind and their attribute.
  auto dimension = [&](int dim_type, double x, double y) {
    gco::dimension2* dim = create_dimension2(0);
    dim->dim_type = dim_type;
    dim->picture_number = 13;
    gco::Gco_char_block2* t = create_dim2_char_block(0);
    t->origin[0] = x;
    t->origin[1] = y;
    t->orient[0][0] = t->orient[1][1] = t->orient[2][2] = 1;
    append_dim2_text(dim, t);
    return put(GCO_DIMENSION2, 'd', 5, dim);
  };
  const int linear = dimension(1, 150, 80);
  auto* ld = static_cast<gco::dimension2*>(ob.b.slots[linear].record);
  ld->datum = new gco::dim_datum*[2];
  ld->ndatum = 2;
  // One datum names the split view 13 and the other view 12, which moves whole, so only the first
  // may change.
  ld->datum[0] = new gco::dim_datum{7, 13, 2, 0};
  ld->datum[1] = new gco::dim_datum{8, 12, 2, 0};
  const int text = dimension(9, 160, 90);
  // The value is the same BLATT as on a sheet-number text, but the attribute's name is NOTE. The
  // name decides, so this text follows the view.
  ASSERT_EQ(add_text_attribute_u(&ob.b, text, 9998, "NOTE", "BLATT"), 0);
  const int outside = dimension(1, 600, 600);
  const int sheet = sheet_text(5, 300, 60, "2");
  static_cast<gco::dimension2*>(ob.b.slots[sheet].record)->picture_number = 13;
  ASSERT_EQ(split_drawings_at_frames(&ob.b), 0) << log.text();

  auto dim = [&](int i) { return static_cast<const gco::dimension2*>(ob.b.slots[i].record); };
  EXPECT_EQ(dim(linear)->picture_number, 13 + 100000);
  EXPECT_EQ(dim(linear)->datum[0]->picture, 13 + 100000);
  EXPECT_EQ(dim(linear)->datum[1]->picture, 12);  // the moved view keeps its number
  EXPECT_EQ(dim(text)->picture_number, 13 + 100000);
  EXPECT_NEAR(dim(text)->text[0]->origin[0], 70, 1e-9);
  EXPECT_NEAR(dim(text)->text[0]->origin[1], 45, 1e-9);
  EXPECT_EQ(dim(outside)->picture_number, 13);
  EXPECT_EQ(dim(sheet)->picture_number, 13);  // the AUTOANN text gives the sheet number only
  // The sheet text reads 2, which gives the new drawing its name.
  EXPECT_STREQ(dr(new_drawings()[0])->name, "D2");
}

TEST_F(KwqFrames, NewDrawingsNamedClearOfTheOldOnes) {
  size_file("FRAME_A3 -10 -5 410 292\n");
  const int d1 = drawing("D1", 5);
  // D2 is free, but numbering goes on after the highest old name, so the new drawings become D4
  // and D5.
  drawing("D3", 6);
  frame(5, 100, 50);
  // The second frame's box starts at x = 990, well clear of the first, which ends at 510.
  frame(5, 1000, 50);
  ASSERT_EQ(split_drawings_at_frames(&ob.b), 0);
  const std::vector<int> made = new_drawings();
  ASSERT_EQ(made.size(), 2u);
  EXPECT_STREQ(dr(made[0])->name, "D4");
  EXPECT_STREQ(dr(made[1])->name, "D5");
  EXPECT_NE(log.text().find("New drawing " + std::to_string(made[0]) + " with temporary name Z1 renamed to D4\n"),
            std::string::npos);
  EXPECT_STREQ(dr(d1)->name, "QV0-01");
}

TEST_F(KwqFrames, SheetNumbersFromAutoannTexts) {
  struct {
    const char* text;
    const char* name;
  } cases[] = {{"12A", "D12"}, {"A12", "D1"}};
  // Digits count up to the first other character, so 12A gives 12. A12 starts with a letter and
  // gives no number, so the drawing gets the next free name, D1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    free_gco_block(&ob.b);
    ob.b = gco_block();
    // The detail's slot went with the old block, so the next frame must build a new one.
    frame_detail = -1;
    size_file("FRAME_A3 -10 -5 410 292\n");
    const int d = drawing("SHEET", 5);
    frame(5, 100, 50);
    sheet_text(5, 300, 60, c.text);
    ASSERT_EQ(split_drawings_at_frames(&ob.b), 0);
    const std::vector<int> made = new_drawings();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_STREQ(dr(made[0])->name, c.name);
    EXPECT_STREQ(dr(d)->name, "QV0");
  }
  EXPECT_NE(log.text().find("Drawing sheet number (AUTOANN property BLATT) = 12\n"), std::string::npos);

  // Ignored sheet numbers: the temporary name lasts until the renaming.
  free_gco_block(&ob.b);
  ob.b = gco_block();
  frame_detail = -1;
  // The size file named in the loop is still set, so only this variable differs. The text 12 would
  // otherwise give D12.
  setenv("QVL_IGNORE_SHT_NO", "1", 1);
  drawing("SHEET", 5);
  frame(5, 100, 50);
  sheet_text(5, 300, 60, "12");
  ASSERT_EQ(split_drawings_at_frames(&ob.b), 0);
  EXPECT_NE(log.text().find("temporary name Z1\n"), std::string::npos);
  EXPECT_STREQ(dr(new_drawings()[0])->name, "D1");
}

TEST_F(KwqFrames, UnlistedFramesAndOwnersAreLeftAlone) {
  size_file("OTHER 0 0 10 10\n");
  drawing("SHEET", 5);
  frame(5, 100, 50);
  // No drawing has the number 99, so this frame has no owner; its tag is not in the size file
  // either.
  frame(99, 100, 50);
  ASSERT_EQ(split_drawings_at_frames(&ob.b), 0);
  EXPECT_TRUE(new_drawings().empty());
}

TEST_F(KwqFrames, DrawScaleViewsScaledOntoTheirDrawing) {
  const int d = drawing("SHEET", 5);
  // A name of & and a number marks a draw-scale view. Its entities are scaled by that number and
  // handed to the drawing, after which the view is dropped.
  const int half = view(d, 21, 0, 0, 100, 100, "&0.5");
  const int letters = view(d, 22, 0, 0, 100, 100, "&abc");
  const int plain = view(d, 23, 0, 0, 100, 100, "MAIN");
  // Owned by view number 21. With the factor 0.5 the point (10, 20) must come out at (5, 10) on
  // drawing 5.
  const int p = put(GCO_POINT, 'v', 21, create_point(100, 10, 20, 30));
  const int q = put(GCO_POINT, 'v', 22, create_point(100, 10, 20, 30));
  ASSERT_EQ(draw_scale_entities(&ob.b), 0);
  const auto* pp = static_cast<gco::point*>(ob.b.slots[p].record);
  EXPECT_DOUBLE_EQ(pp->x, 5);
  EXPECT_DOUBLE_EQ(pp->y, 10);
  EXPECT_EQ(ob.b.slots[p].header->realm, 'd');
  EXPECT_EQ(ob.b.slots[p].header->realm_id, 5);
  const auto* qq = static_cast<gco::point*>(ob.b.slots[q].record);
  EXPECT_DOUBLE_EQ(qq->x, 10);
  // No scale can be read from &abc, so its point keeps its place and realm, yet the view itself is
  // still deleted.
  EXPECT_EQ(ob.b.slots[q].header->realm, 'v');
  EXPECT_LT(ob.b.slots[half].id, 0);
  EXPECT_LT(ob.b.slots[letters].id, 0);
  EXPECT_GE(ob.b.slots[plain].id, 0);
  // Deleted views must leave the drawing's list as well, so that it names only live views.
  ASSERT_EQ(dr(d)->view_count, 1);
  EXPECT_EQ(dr(d)->view_ids[0], ob.b.slots[plain].id);
  EXPECT_NE(log.text().find("   for drawing SHEET and scale 0.5\n"), std::string::npos);
}

TEST_F(KwqFrames, RecognitionSkippedWhenAFrameIsThere) {
  // The definition file does not exist, so any try to load it leaves an error in the log and in
  // read_status. Their absence shows that recognition stopped before that.
  setenv("QV_FRAME_DEFN_FILE", dir.file("absent").c_str(), 1);
  drawing("SHEET", 5);
  frame(5, 0, 0, "FORM.KWQG-A3-LANDSCAPE");
  EXPECT_EQ(recognise_kwq_frames(&ob.b, -1), 0);
  EXPECT_EQ(run_status.read_status, 0);
  EXPECT_EQ(log.text().find("Error processing block for frame recognition"), std::string::npos);
  // With another tag the definitions are loaded, and their absence is reported.
  auto* last_ditto = static_cast<gco::ditto*>(ob.b.slots[ob.b.count - 1].record);
  const int other = blocks::add_detail(&ob.b, {}, "OTHER");
  last_ditto->detail_id = other;
  // Missing definitions do not make the call fail: it still returns 0, and the error shows only in
  // the log and in read_status.
  EXPECT_EQ(recognise_kwq_frames(&ob.b, -1), 0);
  EXPECT_NE(log.text().find("Error processing block for frame recognition\n"), std::string::npos);
  EXPECT_EQ(run_status.read_status, 1);
}

}  // namespace
