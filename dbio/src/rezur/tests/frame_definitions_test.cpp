// Frame definition files, the text, line and arc matchers, the view mapping of a model
// point, and a drawing whose loose texts, lines and arc are recognised as a frame figure.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "dbio/src/rezur/kwq/frame_definitions.h"
#include "dbio/src/rezur/read/rezur_figure_entities.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/ditto.h"
#include "testsupport/test_support.h"

using testsupport::read_file;
using testsupport::scratch_dir;

namespace {

// Follows a frame definition from its text to a frame figure in a drawing. parse_frame_definitions
// turns the text into frame_definition values, the matchers compare one drawing record with one
// defined text, line or conic, and recognise_drawing_frames applies a definition file to a whole
// block. What ties them together is an offset: a text match finds it, and lines and conics are
// then compared at their defined position plus that offset, (100, 50) in the matcher and
// recognition tests. This definition serves the parsing, file and recognition tests, so changing a
// number here means changing the entities built in the last test too.
const char* kFrame =
    "* a comment before any figure\n"
    "FIGURE A4 FRAME\n"
    "NTEXT 1 lines 2 conics 1\n"
    "EXTENTS 0 0 420 297\n"
    "TEXT 1\n"
    "TEXT_DATA 1 10 10 0\n"
    "TEXT_ORIENTATION 0\n"
    "TEXT_ORIENT 1 0 0\n"
    "TEXT_ORIENT 0 1 0\n"
    "TEXT_ORIENT 0 0 1\n"
    "TEXT_VALUES 2,65,66\n"
    "LINE 0 0 0 420 0 0\n"
    "LINE 0 0 0 0 297 0\n"
    "LINE 1 1 1 2 2 2\n"
    "CONIC 5 20 20 0\n"
    "CONIC_VEC 1 0 0\n"
    "CONIC_ANGLES 0 6.283185307179586\n"
    "something else\n";

TEST(FrameDefinitions, ParsesFiguresWithinTheirCounts) {
  std::vector<frame_definition> defs;
  ASSERT_EQ(parse_frame_definitions(kFrame, defs), 0);
  ASSERT_EQ(defs.size(), 1u);
  const frame_definition& d = defs[0];
  EXPECT_EQ(d.name, "A4 FRAME");
  EXPECT_EQ(d.marker, -1);
  EXPECT_DOUBLE_EQ(d.extents[2], 420.0);
  ASSERT_EQ(d.texts.size(), 1u);
  ASSERT_EQ(d.texts[0].data.size(), 1u);
  EXPECT_DOUBLE_EQ(d.texts[0].data[0].position[0], 10.0);
  ASSERT_EQ(d.texts[0].data[0].values.size(), 1u);
  // The leading 2 of "TEXT_VALUES 2,65,66" counts the codes and is not stored with them; the line
  // becomes one inner vector.
  EXPECT_EQ(d.texts[0].data[0].values[0], (std::vector<int>{65, 66}));
  EXPECT_EQ(d.lines.size(), 2u);  // the third LINE is beyond the count
  EXPECT_DOUBLE_EQ(d.lines[1].ends[4], 297.0);
  ASSERT_EQ(d.conics.size(), 1u);
  EXPECT_DOUBLE_EQ(d.conics[0].radius, 5.0);
  EXPECT_DOUBLE_EQ(d.conics[0].vec[0], 1.0);
  EXPECT_DOUBLE_EQ(d.conics[0].angles[1], 6.283185307179586);
}

TEST(FrameDefinitions, ValueListsAndFormatFailures) {
  // The words between the three NTEXT counts are free: "a" and "b" do as well as "lines" and
  // "conics" above. No orientation lines follow, so a text may go straight from TEXT_DATA to its
  // values.
  const std::string head = "FIGURE F\nNTEXT 1 a 0 b 0\nEXTENTS 0 0 1 1\nTEXT 1\nTEXT_DATA 1 0 0 0\n";
  struct value_case {
    const char* line;
    std::vector<int> values;
  };
  // The stated count is an upper limit, not a demand: 2 with three codes keeps 65 and 66, while 3
  // with only two codes keeps both and is no error. Blanks around the commas do no harm.
  for (const value_case& c : {value_case{"TEXT_VALUES 3,65,66,67", {65, 66, 67}},
                              value_case{"TEXT_VALUES 2,65,66,67", {65, 66}},
                              value_case{"TEXT_VALUES 3 ,65, 66", {65, 66}}}) {
    std::vector<frame_definition> defs;
    ASSERT_EQ(parse_frame_definitions(head + c.line + "\n", defs), 0) << c.line;
    ASSERT_EQ(defs[0].texts[0].data[0].values.size(), 1u);
    EXPECT_EQ(defs[0].texts[0].data[0].values[0], c.values) << c.line;
  }
  struct bad_case {
    const char* what;
    std::string text;
    // Entries expected in the vector after the failure, the broken figure included: 1 when the
    // first figure fails, 2 when a whole figure precedes the broken one.
    size_t figures;
  };
  const std::vector<bad_case> bad = {
      {"FIGURE without NTEXT", "FIGURE F\nEXTENTS 0 0 1 1\n", 1},
      {"NTEXT without EXTENTS", "FIGURE F\nNTEXT 1 a 0 b 0\nLINE 0 0 0 1 1 1\n", 1},
      {"FIGURE at the end", "FIGURE F\n", 1},
      {"short NTEXT", "FIGURE F\nNTEXT 1 a\nEXTENTS 0 0 1 1\n", 1},
      {"negative count", "FIGURE F\nNTEXT -1 a 0 b 0\nEXTENTS 0 0 1 1\n", 1},
      {"one TEXT_ORIENT", head + "TEXT_ORIENT 1 0 0\nTEXT_VALUES 1,65\n", 1},
      {"LINE without numbers", "FIGURE F\nNTEXT 0 a 1 b 0\nEXTENTS 0 0 1 1\nLINE 0 0 x\n", 1},
      {"second figure broken", std::string(kFrame) + "FIGURE G\nNTEXT 0 a 0 b 0\n", 2},
      {"long name word", "FIGURE F\nNTEXT " + std::string(600, 'n') + " 1 a 0 b 0\nEXTENTS 0 0 1 1\n", 1},
  };
  for (const bad_case& c : bad) {
    std::vector<frame_definition> defs;
    EXPECT_EQ(parse_frame_definitions(c.text, defs), -1) << c.what;
    EXPECT_EQ(defs.size(), c.figures) << c.what;  // what was read is handed out
  }
}

// The three results differ: -2 when the variable is unset, -1 when the named file cannot be
// opened, 0 when it was read.
TEST(FrameDefinitions, FileNamedMissingOrRead) {
  reset_run_state();
  reset_progress_log();
  scratch_dir dir;
  progress_log.name = dir.file("progress.log");
  ASSERT_EQ(open_progress_file(), 0);
  std::vector<frame_definition> defs;
  unsetenv("QV_FRAME_DEFN_FILE");
  EXPECT_EQ(rd_frame_defn_file(defs), -2);
  setenv("QV_FRAME_DEFN_FILE", dir.file("none.txt").c_str(), 1);
  EXPECT_EQ(rd_frame_defn_file(defs), -1);
  EXPECT_EQ(run_status.read_status, 1);
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the reader opens it.
  std::ofstream(dir.file("frames.txt")) << kFrame;
  setenv("QV_FRAME_DEFN_FILE", dir.file("frames.txt").c_str(), 1);
  EXPECT_EQ(rd_frame_defn_file(defs), 0);
  EXPECT_EQ(defs.size(), 1u);
  free_frame_defns(defs);
  EXPECT_TRUE(defs.empty());
  unsetenv("QV_FRAME_DEFN_FILE");
  // The log is still open and buffered, so without the flush the text read back could lack the
  // last messages.
  std::fflush(progress_log.file);
  const std::string log = read_file(dir.file("progress.log"));
  EXPECT_NE(log.find("QV_FRAME_DEFN_FILE not set - no frame definitions available\n"), std::string::npos);
  EXPECT_NE(log.find("Error in frame definition file access\n"), std::string::npos);
  EXPECT_NE(log.find("file " + dir.file("none.txt") + " cannot be opened\n"), std::string::npos);
  reset_progress_log();
}

// A two-point line at z = 0. The caller releases it with free_string, or leaves that to the block
// it is put in.
gco::string* segment(double x0, double y0, double x1, double y1) {
  const double p[6] = {x0, y0, 0, x1, y1, 0};
  return create_string({{302, 2, p}, {304, 0, nullptr}});
}

// The orientation is the identity, so the vertex handed in is also the centre in model space.
// Angles are in radians.
gco::conic* arc(double x, double y, double r, double a0, double a1) {
  const double v[3] = {x, y, 0};
  const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  return create_conic(200, v, r, a0, a1, m);
}

TEST(FrameMatchers, LinesEitherWayRound) {
  frame_line l;
  const double ends[6] = {0, 0, 0, 420, 0, 0};
  std::copy(ends, ends + 6, l.ends);
  // With this offset the defined line from (0, 0) to (420, 0) is expected from (100, 50) to (520,
  // 50), in either direction.
  const double u[3] = {100, 50, 0};
  // The third and fourth cases show that the tolerance applies to a point's whole deviation:
  // 0.0005 and 0.0004 pass together, but 0.0008 and 0.0008 do not, being 0.00113 apart in distance
  // although each is below 0.001.
  struct line_case {
    double x0, y0, x1, y1;
    int result;
  } cases[] = {{100, 50, 520, 50, 0},       {520, 50, 100, 50, 0},      {100.0005, 50.0004, 520, 50, 0},
               {100.0008, 50.0008, 520, 50, -1}, {100, 50, 520, 51, -1}};
  for (const line_case& c : cases) {
    gco::string* s = segment(c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(match_frame_line(l, s, u, 0.001), c.result) << c.x0 << " " << c.y1;
    free_string(&s);
  }
  // First and last point are exactly the expected ends and the middle one lies on the line, yet a
  // string of three points is refused.
  const double p[9] = {100, 50, 0, 300, 50, 0, 520, 50, 0};
  gco::string* three = create_string({{300, 3, p}, {304, 0, nullptr}});
  EXPECT_EQ(match_frame_line(l, three, u, 0.001), -1);
  free_string(&three);
}

TEST(FrameMatchers, ArcsWithinTheTolerances) {
  frame_conic c;
  c.radius = 5;
  c.centre[0] = 20;
  c.centre[1] = 20;
  c.vec[0] = 1;
  c.angles[1] = 3;
  // The defined centre (20, 20) plus this offset gives (120, 70), the centre of the cases that fit
  // exactly.
  const double u[3] = {100, 50, 0};
  // Centre, radius and end angle are each held to the tolerance by themselves; the last three
  // cases put just one of them out of range.
  struct arc_case {
    double x, y, r, a1;
    int result;
  } cases[] = {{120, 70, 5, 3, 0},
               {120.0004, 70.0004, 5.0005, 3, 0},  // 0.0013 in all, none past 0.001
               {120.002, 70, 5, 3, -1},
               {120, 70, 5.0011, 3, -1},
               {120, 70, 5, 3.002, -1}};
  for (const arc_case& k : cases) {
    gco::conic* a = arc(k.x, k.y, k.r, 0, k.a1);
    EXPECT_EQ(match_frame_conic(c, a, u, 0.001), k.result) << k.x << " " << k.r << " " << k.a1;
    free_conic(&a);
  }
  // The centre is the vertex through the orientation; an ellipse never matches.
  const double v[3] = {70, -120, 0};
  // The matrix multiplies the vertex as a column: the first row gives -1 * -120 = 120 and the
  // second 1 * 70 = 70, again the centre (120, 70). Its first column (0, 1, 0) is the direction
  // c.vec must then hold.
  const double m[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};  // local x is model y
  gco::conic* turned = create_conic(200, v, 5.0, 0, 3, m);
  c.vec[0] = 0;
  c.vec[1] = 1;
  EXPECT_EQ(match_frame_conic(c, turned, u, 0.001), 0);
  // Only the type changes, so the refusal cannot come from the geometry that matched just before.
  turned->type = 'e';
  EXPECT_EQ(match_frame_conic(c, turned, u, 0.001), -1);
  free_conic(&turned);
}

// A dimension2 text of `blocks` one-line blocks "AB" at x = 110, 130, ...
gco::dimension2* text_of(int blocks) {
  gco::dimension2* d = create_dimension2(0);
  d->dim_type = 9;
  for (int k = 0; k < blocks; ++k) {
    gco::Gco_char_block2* t = create_dim2_char_block(0);
    t->nlines = 1;
    t->origin[0] = 110 + 20 * k;
    t->origin[1] = 60;
    gco::stxt* s = create_dim2_text(0);
    s->nline = 1;
    const int32_t codes[2] = {65, 66};
    set_stxt_codes(s, 2, codes);
    append_dim2_stxt(t, s);
    append_dim2_text(d, t);
  }
  return d;
}

// Entry k lies at (10 + 20k, 10) and block k of text_of at (110 + 20k, 60), so each pair differs
// by the same (100, 50).
frame_text figure_text(int entries) {
  frame_text t;
  for (int k = 0; k < entries; ++k) {
    frame_text_data e;
    e.position[0] = 10 + 20 * k;
    e.position[1] = 10;
    e.values = {{65, 66}};
    t.data.push_back(e);
  }
  return t;
}

TEST(FrameMatchers, TextsFixOrFollowTheOffset) {
  gco::dimension2* two = text_of(2);
  gco::dimension2* three = text_of(3);
  frame_text t = figure_text(2);
  double u[3] = {-1, -1, -1};
  // Three blocks cannot fit two entries; the offset must stay as it was, which the -1 values make
  // visible.
  EXPECT_EQ(match_frame_text(t, three, 0, u, 0.001), -1);
  EXPECT_DOUBLE_EQ(u[0], -1);
  // With 0 as third argument the offset is an output, found from the blocks; with 1, as further
  // down, it is an input to be checked.
  ASSERT_EQ(match_frame_text(t, two, 0, u, 0.001), 0);
  EXPECT_DOUBLE_EQ(u[0], 100);
  EXPECT_DOUBLE_EQ(u[1], 50);
  // matched records the index of the block that each entry was paired with.
  EXPECT_EQ(t.data[0].matched, 0);
  EXPECT_EQ(t.data[1].matched, 1);
  // A given offset must hold for every block.
  double off[3] = {100.0005, 50, 0};
  EXPECT_EQ(match_frame_text(t, two, 1, off, 0.001), 0);
  off[0] = 100.01;
  EXPECT_EQ(match_frame_text(t, two, 1, off, 0.001), -1);
  // Other codes, line counts or orientation do not match.
  t.data[1].values = {{65, 67}};
  EXPECT_EQ(match_frame_text(t, two, 0, u, 0.001), -1);
  t.data[1].values = {{65, 66}, {67}};
  EXPECT_EQ(match_frame_text(t, two, 0, u, 0.001), -1);
  // Puts the fitting codes back, so that the orientation is the only difference left.
  t.data[1].values = {{65, 66}};
  t.data[1].orientation = 2;
  EXPECT_EQ(match_frame_text(t, two, 0, u, 0.001), -1);
  free_dimension2(&two);
  free_dimension2(&three);
}

TEST(FrameMatchers, ModelPointIntoTheDrawing) {
  gco::view* v = create_view(-1);
  v->scale = {0.5, 0.5};
  v->draw_data = 1;
  v->draw_angle = M_PI / 2;
  v->draw_tr[0] = 100;
  v->draw_tr[1] = 50;
  const double p[3] = {10, 0, 7};
  double x = 0, y = 0;
  // Scale, turn, then shift: (10, 0) becomes (5, 0), a quarter turn makes it (0, 5), and draw_tr
  // moves it to (100, 55). The point's z of 7 has no effect.
  ASSERT_EQ(view_model_to_drawing(v, p, &x, &y), 0);
  EXPECT_NEAR(x, 100, 1e-12);
  EXPECT_NEAR(y, 55, 1e-12);
  // Now model_origin and model_to_draw apply, and the angle and shift still set above must not.
  // The scale stays: x = 3 + 0.5 * 6 and y = 4 + 0.5 * 2.
  v->draw_data = 0;
  v->model_origin = {3, 4};
  v->model_to_draw[0][0] = 0;
  v->model_to_draw[0][1] = 1;  // x from model y
  v->model_to_draw[1][0] = 1;
  v->model_to_draw[1][1] = 0;
  const double q[3] = {2, 6, 0};
  ASSERT_EQ(view_model_to_drawing(v, q, &x, &y), 0);
  EXPECT_NEAR(x, 3 + 3, 1e-12);
  EXPECT_NEAR(y, 4 + 1, 1e-12);
  EXPECT_EQ(view_model_to_drawing(nullptr, q, &x, &y), -1);
  free_view(&v);
}

TEST(FrameRecognition, DrawingEntitiesBecomeTheFrameFigure) {
  reset_run_state();
  reset_options();
  reset_progress_log();
  scratch_dir dir;
  std::ofstream(dir.file("frames.txt")) << kFrame;
  setenv("QV_FRAME_DEFN_FILE", dir.file("frames.txt").c_str(), 1);
  gco_block b;
  ASSERT_EQ(grow_gco_block(&b, 8), 0);
  // Slots have to be filled in ascending order, since count is set to just past the latest one.
  // The block takes over the record and frees it at the end.
  auto put = [&](int k, int type, void* record) {
    b.slots[k].id = 200 + k;
    b.slots[k].header = create_entity_header(600, type, 7, 'd', 'y', 'y', 'n');
    b.slots[k].header->realm_id = 3;
    b.slots[k].record = record;
    b.count = k + 1;
  };
  put(1, GCO_DIMENSION2, text_of(1));
  put(2, GCO_STRING, segment(100, 50, 520, 50));
  // This is the defined line from (0, 0) to (0, 297) moved by the offset and drawn backwards, so
  // recognition has to accept reversed lines too.
  put(3, GCO_STRING, segment(100, 347, 100, 50));
  put(4, GCO_CONIC, arc(120, 70, 5, 0, 6.283185307179586));
  put(5, GCO_STRING, segment(0, 0, 5, 5));  // not part of the frame
  ASSERT_EQ(recognise_drawing_frames(&b, -1), 0);
  unsetenv("QV_FRAME_DEFN_FILE");
  ASSERT_EQ(b.count, 8);
  EXPECT_EQ(b.slots[6].header->type, GCO_DETAIL);
  // ASSERT rather than EXPECT, because the record is cast to a ditto on the strength of this type.
  ASSERT_EQ(b.slots[7].header->type, GCO_DITTO);
  const auto* inst = static_cast<const gco::ditto*>(b.slots[7].record);
  // The ditto refers to the detail by its slot, 6, and carries the offset in elements 9 and 10 of
  // its transform.
  EXPECT_EQ(inst->detail_id, 6);
  EXPECT_DOUBLE_EQ(inst->transform[9], 100);
  EXPECT_DOUBLE_EQ(inst->transform[10], 50);
  EXPECT_EQ(b.slots[7].header->layer, 7);
  // Entities taken into the figure stay in their slots with id -1; the stray line in slot 5 keeps
  // its id.
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(b.slots[k].id, -1) << k;
  EXPECT_EQ(b.slots[5].id, 205);
  free_gco_block(&b);
  reset_progress_log();
}

}  // namespace
