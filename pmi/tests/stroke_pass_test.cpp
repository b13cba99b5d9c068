// The PMI pre-processing entry over a block: which annotations the stroke walk takes, what
// the stroked records keep, the debug switch, and the files written after each pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/options.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_reader.h"
#include "gco/file_writer.h"
#include "gco/records/dimension2.h"
#include "pmi/stroke/stroke_pass.h"
#include "stroke_test_support.h"
#include "support/dim2_fixtures.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

namespace {

using dim2fx::code_stxt;
using dim2fx::fixture_block;
using dim2fx::text_of;

// The run switches, restored after each test.
struct switches {
  write_options_rec saved = write_options;
  switches(int pp, int stroke, int all, int debug) {
    write_options.preprocess_pmi = pp;
    write_options.stroke_pmi = stroke;
    write_options.stroke_all_pmi = all;
    write_options.stroke_debug = debug;
  }
  ~switches() { write_options = saved; }
};

gco::dimension2* note(int dim_type, int sub_type = -1, int picture = 0) {
  gco::dimension2* d = create_dimension2(0);
  d->dim_type = dim_type;
  d->sub_type = sub_type;
  d->picture_number = picture;
  append_dim2_text(d, text_of(1, {code_stxt("AB")}));
  return d;
}

class StrokePass : public stroke_test::StrokeFontTest {};

// Folded, slope, chamfer and thickness dimensions are not stroked; a slot the caller made
// negative, a drafting annotation and (with stroke_pmi) a rendered one are passed over; a
// model note is stroked and keeps its picture number. stroke_all_pmi strokes the rendered
// one again.
TEST_F(StrokePass, WalkTakesModelAnnotationsItCanStroke) {
  switches on(0, 1, 0, 1);
  fixture_block f(8);
  std::vector<gco::dimension2*> before;
  for (int k = 0; k < 4; ++k) f.put(k, note(4 + k));
  f.put(4, note(9));
  f.b.slots[4].id = -5;
  f.put(5, note(9, 99, 7));
  f.put(6, note(9));
  f.b.slots[6].header->realm = 'd';
  f.put(7, note(9, -1, 12));
  for (int k = 0; k < 8; ++k) before.push_back(f.dim(k));
  preprocess_pmi_block(&f.b, nullptr);
  for (int k = 0; k < 4; ++k) {
    EXPECT_TRUE(log_.has("INFO : Error stroking dim2 id " + std::to_string(k) + "\n"));
    EXPECT_EQ(f.dim(k), before[k]);
    EXPECT_EQ(f.dim(k)->sub_type, -1);
  }
  for (int k : {4, 5, 6}) EXPECT_EQ(f.dim(k), before[k]) << k;
  EXPECT_FALSE(log_.has("Getting char stroke data for dim2 id 4,"));
  ASSERT_NE(f.dim(7), before[7]);
  EXPECT_EQ(f.dim(7)->sub_type, 99);
  EXPECT_EQ(f.dim(7)->picture_number, 12);
  EXPECT_TRUE(log_.has("INFO : dim2 id 7 stroked\n"));
  EXPECT_TRUE(log_.has("INFO : PMI has been stroked\n"));
  EXPECT_EQ(progress_log.debug, 1);  // restored

  switches all(0, 1, 1, 0);
  gco::dimension2* rendered = f.dim(5);
  gco::dimension2* stroked = f.dim(7);
  preprocess_pmi_block(&f.b, nullptr);
  ASSERT_NE(f.dim(5), rendered);
  EXPECT_EQ(f.dim(5)->sub_type, 99);
  EXPECT_EQ(f.dim(5)->picture_number, 7);
  EXPECT_NE(f.dim(7), stroked);  // restroked
  EXPECT_EQ(f.dim(6), before[6]);
}

// Debug lines of the passes appear exactly with stroke_debug; without model annotations
// nothing is stroked and the line that says so is not written.
TEST_F(StrokePass, DebugSwitchAndBlocksWithoutModelAnnotations) {
  {
    switches on(1, 1, 0, 0);
    fixture_block f(3);
    f.put(1, note(9));
    f.b.slots[1].header->realm = 'd';
    gco::dimension2* d = f.dim(1);
    preprocess_pmi_block(&f.b, nullptr);
    EXPECT_EQ(f.dim(1), d);
    EXPECT_FALSE(log_.has("PMI has been stroked"));
    EXPECT_FALSE(log_.has("INFO : Gco file contains"));
    EXPECT_EQ(progress_log.debug, 1);
  }
  switches on(0, 1, 0, 1);
  fixture_block f(3);
  f.put(2, note(9));
  preprocess_pmi_block(&f.b, nullptr);
  EXPECT_TRUE(log_.has("INFO : Gco file contains 3 entities\n"));
  EXPECT_TRUE(log_.has("INFO : Stroking dim2 id 2, type = 9\n"));
  EXPECT_EQ(stroke_pmi_block(nullptr), 0);
  EXPECT_TRUE(log_.has("Stroke Engine : Null GCO Block\n"));
}

TEST(StrokePassHelpers, RemoveDuplicateInts) {
  testsupport::run_log_capture log;
  progress_log.debug = 1;
  std::vector<int> codes{5, 3, 5, 5, 1};
  remove_duplicate_ints(codes);
  EXPECT_EQ(codes, (std::vector<int>{1, 3, 5}));
  EXPECT_TRUE(log.has("2 duplicate integers removed\n"));
  std::vector<int> single{4};
  remove_duplicate_ints(single);
  EXPECT_EQ(single, std::vector<int>{4});
  std::vector<int> none;
  remove_duplicate_ints(none);
  EXPECT_TRUE(none.empty());
}

TEST(StrokePassHelpers, RenderedAndStrokeFontTests) {
  gco::dimension2* d = note(9);
  EXPECT_FALSE(is_rendered_dim2(d));
  EXPECT_FALSE(dim2_has_stroke_font_text(d));
  for (int sub : {99, -2}) {
    d->sub_type = sub;
    EXPECT_TRUE(is_rendered_dim2(d));
  }
  d->sub_type = 0;
  for (int type : {23, 24}) {
    d->dim_type = type;
    EXPECT_TRUE(is_rendered_dim2(d));
  }
  for (int font : {-5, -2}) {
    d->text[0]->stxt[0]->params.font_id = font;
    EXPECT_TRUE(dim2_has_stroke_font_text(d));
  }
  d->text[0]->stxt[0]->params.font_id = -1;
  EXPECT_FALSE(dim2_has_stroke_font_text(d));
  free_dimension2(&d);
}

// A GCO file with annotations in the test stroke font, pre-processed twice under its own
// name: the ".pp" and ".stroked" files of both runs are the same bytes, and the stroked
// file holds the rendered annotations.
TEST_F(StrokePass, PassFilesAreTheSameOverTwoRuns) {
  switches on(1, 1, 0, 1);
  testsupport::scratch_dir dir;
  const std::string input = dir.file("annotations.gco");
  {
    fixture_block f(4);
    gco::dimension2* n = create_dimension2(0);
    n->dim_type = 9;
    append_dim2_text(n, text_of(1, {stroke_test::make_stxt(-5, "MONOSPACE", stroke_test::codes_of("PMI 42"), 3.5,
                                                           3.0, 1.3)}));
    f.put(0, n);
    f.put(2, dim2fx::sound_linear_dim());
    ASSERT_EQ(write_gco_file(input.c_str(), 2, f.b.slots, f.b.count), 0);
  }
  std::string pp[2], stroked[2];
  for (int run = 0; run < 2; ++run) {
    gco_block b;
    ASSERT_EQ(read_gco_file(input.c_str(), &b), 4);
    preprocess_pmi_block(&b, input.c_str());
    free_gco_block(&b);
    pp[run] = testsupport::read_file(input + ".pp");
    stroked[run] = testsupport::read_file(input + ".stroked");
  }
  EXPECT_TRUE(log_.has("INFO : There are "));
  EXPECT_TRUE(log_.has(" unicode chars for font -5\n"));
  ASSERT_FALSE(pp[0].empty());
  ASSERT_FALSE(stroked[0].empty());
  EXPECT_EQ(pp[0], pp[1]);
  EXPECT_EQ(stroked[0], stroked[1]);
  EXPECT_NE(pp[0], stroked[0]);
  EXPECT_FALSE(testsupport::file_exists(input + ".pp.part"));
  gco_block b;
  ASSERT_EQ(read_gco_file((input + ".stroked").c_str(), &b), 4);
  for (int i : {0, 2}) {
    const gco::dimension2* d = static_cast<const gco::dimension2*>(b.slots[i].record);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->sub_type, 99);
    EXPECT_GT(d->ngraphics, 0);
  }
  free_gco_block(&b);
}

// A pass file that cannot be written keeps the earlier file of its name (the write goes
// beside it first): an empty block makes no file, and the good one stays.
TEST_F(StrokePass, FailedPassFileKeepsTheEarlierOne) {
  switches on(1, 1, 0, 0);
  testsupport::scratch_dir dir;
  const std::string input = dir.file("model.gco");
  testsupport::write_file(input + ".pp", "earlier");
  testsupport::write_file(input + ".stroked", "earlier");
  gco_block empty;
  preprocess_pmi_block(&empty, input.c_str());
  EXPECT_EQ(testsupport::read_file(input + ".pp"), "earlier");
  EXPECT_EQ(testsupport::read_file(input + ".stroked"), "earlier");
  EXPECT_FALSE(testsupport::file_exists(input + ".pp.part"));
}

}  // namespace
