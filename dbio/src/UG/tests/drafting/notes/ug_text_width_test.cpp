// Text width by rendering: the stroke record and its callbacks, the width of a rendered
// note, and the width table generator's output read back as a font width file.

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/notes/dim2_notes.h"
#include "dbio/src/UG/drafting/notes/text_width.h"
#include "dbio/src/UG/drafting/text/ug_font_widths.h"
#include "framework/run_log.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_block.h"
#include "support/ug_fixture.h"
#include "ug_dim_text_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct text_width : ug_fixture {};

// Each case sends its strokes through the callback table into a fresh record and expects the
// largest drawn x less the smallest. Both ends of the left half circle lie at x = 0 and its middle
// reaches -1, so the expected 1 comes from the sweep; the end points alone would give 0. The line
// from -4 to -3 beside the unit circle gives 1 - (-4) = 5.
TEST_F(text_width, strokes_fed_to_the_callbacks_give_the_x_extent) {
  struct extent_case {
    const char* what;
    std::vector<std::vector<double>> lines;  // x0, x1 of moves and draws
    std::vector<std::vector<double>> arcs;   // centre x, radius, start, end
    double width;
  } cases[] = {
      {"two lines 0-3 and 1-5", {{0, 3}, {1, 5}}, {}, 5.0},
      {"a left half circle", {}, {{0, 1, kPi / 2, 3 * kPi / 2}}, 1.0},
      {"a right quarter", {}, {{10, 2, 0, kPi / 2}}, 2.0},
      {"a full circle beside a line", {{-4, -3}}, {{0, 1, 0, 2 * kPi}}, 5.0},
      {"nothing drawn", {}, {}, 0.0},
  };
  const nx_drf_render_callbacks cb = text_render_callbacks();
  for (const extent_case& c : cases) {
    pen_data* pen = make_text_stroke_data();
    for (const std::vector<double>& l : c.lines) {
      double a[3] = {l[0], 0, 0}, b[3] = {l[1], 1, 0};
      // The flag starts at 1 so that the 0 expected after the move must have been written by the
      // callback.
      int flag = 1;
      cb.set_to_position(a, &flag, pen);
      EXPECT_EQ(flag, 0);
      cb.draw_to_position(b, &flag, pen);
    }
    for (const std::vector<double>& a : c.arcs) {
      double centre[3] = {a[0], 0, 0};
      cb.draw_arc(centre, a[1], a[2], a[3], pen);
    }
    EXPECT_NEAR(pen_x_extent(*pen), c.width, 1e-12) << c.what;
    // The free function takes the pointer's address because it also nulls the caller's pointer, as
    // the next line checks.
    free_text_stroke_data(&pen);
    EXPECT_EQ(pen, nullptr);
  }
  EXPECT_EQ(cb.reserved, nullptr);
  EXPECT_EQ(cb.last, 0);
}

TEST_F(text_width, the_point_arrays_double_when_full) {
  env("QVL_DEBUG", "1");
  progress_log.debug = 1;
  pen_data* pen = make_text_stroke_data();
  EXPECT_EQ(pen->line_capacity, 500);
  EXPECT_EQ(pen->arc_capacity, 100);
  // Indices 0 to 499 fill the first 500 places; the draw with i = 500 forces the growth to 1000.
  // No move comes first and the flag pointer is null, so a draw has to work without either.
  for (int i = 0; i < 501; ++i) {
    double p[3] = {static_cast<double>(i), 0, 0};
    render_draw_to_position_cb(p, nullptr, pen);
  }
  EXPECT_EQ(pen->line_count, 501);
  EXPECT_EQ(pen->line_capacity, 1000);
  EXPECT_EQ(pen->line_loc[500].x, 500.0);
  const std::string l = log();
  size_t n = 0;
  for (size_t at = l.find("re-alloc pen_data->line"); at != std::string::npos;
       at = l.find("re-alloc pen_data->line", at + 1))
    ++n;
  EXPECT_EQ(n, 1u);
  // The span 500 - 0 needs the first point, stored before the growth, as well as the last, stored
  // after it, so the old points must have been carried over.
  EXPECT_DOUBLE_EQ(pen_x_extent(*pen), 500.0);
  free_text_stroke_data(&pen);
}

TEST_F(text_width, a_rendered_note_measures_its_glyph_span) {
  start();
  tag_t part = 0;
  ASSERT_EQ(UF_PART_new(path("w.prt").c_str(), UF_PART_metric, &part), 0);
  char row[] = "ABC";
  char* rows[] = {row};
  // With the origin at x = 7, a width taken from the largest x instead of the span would fail: the
  // glyphs cover 6.3 + 2.1 = 8.4.
  const double o[3] = {7, 0, 0};
  tag_t note = 0;
  ASSERT_EQ(UF_DRF_create_note(1, rows, o, 0, &note), 0);
  double width = -1;
  EXPECT_EQ(get_ug_text_width(note, &width), 0);
  // Defaults: size 3.5, aspect 0.6, gap factor 0.5: 3 w + 2 (0.5 w), w = 2.1.
  EXPECT_NEAR(width, 3 * 2.1 + 2 * 1.05, 1e-9);
  EXPECT_TRUE(called("UF_DRF_render_text"));
  EXPECT_TRUE(logged("### ABC Numchars 3 height"));
  // No text entries: the width stays.
  tag_t point = 0;
  ASSERT_EQ(nxk_make_object(part, UF_point_type, 0, &point), 0);
  // The 9 differs from the measured 8.4, so an untouched output can be told from a rewritten one,
  // although the call still returns 0.
  width = 9;
  EXPECT_EQ(get_ug_text_width(point, &width), 0);
  EXPECT_EQ(width, 9);
  EXPECT_NE(nxk_session_report().find("memory unfreed 0 blocks"), std::string::npos)
      << nxk_session_report();
}

TEST_F(text_width, the_generator_needs_its_font_and_a_dimension) {
  ug_block b;
  const int point = b.point();
  // The capture spans both refusals. Since the text must equal the font message alone, the wrong
  // object type may be reported in the log but not on stdout.
  testing::internal::CaptureStdout();
  EXPECT_EQ(make_font_width_table_ug(&b.block, b.block.count, point), -1);
  const int dim = b.add(GCO_DIMENSION2, create_dimension2(0));
  env("QV_USE_FONT", nullptr);
  EXPECT_EQ(make_font_width_table_ug(&b.block, b.block.count, dim), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "QV_USE_FONT not defined\n");
  EXPECT_TRUE(logged("Error - Dimension 0 does not have correct type\n"));
}

TEST_F(text_width, the_generated_table_reads_back_as_a_width_file) {
  start();
  tag_t part = 0;
  ASSERT_EQ(UF_PART_new(path("g.prt").c_str(), UF_PART_metric, &part), 0);
  ug_block b;
  b.point();
  gco::dimension2* d = create_dimension2(-2);
  append_dim2_text(d, dimtext::block({dimtext::stxt("XY")}));
  const int dim = b.add(GCO_DIMENSION2, d);
  env("QV_USE_FONT", "blockfont");
  dim2_note_count = 0;
  // The generator works on the dimension it is given: dim_type reads 9 afterwards, and the single
  // text still holds one piece.
  ASSERT_EQ(make_font_width_table_ug(&b.block, b.block.count, dim), 0) << log();
  EXPECT_EQ(d->dim_type, 9);
  ASSERT_EQ(d->ntext, 1);
  EXPECT_EQ(d->text[0]->nstxt, 1);
  const std::string l = log();
  const size_t from = l.find("Contents of file blockfont.txt\n");
  const size_t to = l.find("End of file blockfont.txt\n");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  // The start marker is 31 characters long with its newline (17 + 13 + 1), so the body begins at
  // the first table row. Changing the font name changes this length.
  const std::string body = l.substr(from + 31, to - from - 31);
  FILE* f = std::fopen(path("blockfont.txt").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(body.c_str(), f);
  std::fclose(f);
  // The loader builds its path from this folder and the font name, so the file saved above has to
  // be called blockfont.txt.
  env("QV_TFONT_DIR", dir().c_str());
  font_width_row table[FONT_WIDTH_ROWS];
  load_font_width_table("blockfont", table);
  // A character is a box of width size x aspect = 1: advance a = 1 + gap, gap b = a - 1.
  const double a = table[int{'A'}][0], g = table[int{'A'}][1];
  EXPECT_GT(a, 1.0);
  EXPECT_NEAR(a - g, 1.0, 1e-6);
  EXPECT_NEAR(table[int{'m'}][0], a, 1e-6);  // the stand-in's glyphs are all one width
  // The blank draws nothing: it takes the default row, the mean of the measured 33-125.
  double mean = 0;
  int n = 0;
  for (int c = 33; c <= 125; ++c)
    if (table[c][0] + table[c][1] + table[c][2] > 0.0001) mean += table[c][0], ++n;
  ASSERT_GT(n, 80);
  EXPECT_NEAR(table[int{' '}][0], mean / n, 1e-5);
  EXPECT_NEAR(table[int{'$'}][0], 2 * a, 1e-5);  // "$$": two glyphs
  // Ten ASCII characters measure what the table gives: ten advances less the last gap.
  std::istringstream lines(l);
  std::string line;
  int checks = 0;
  while (std::getline(lines, line)) {
    double measured = 0, calced = 0;
    if (std::sscanf(line.c_str(), "Text length measured %lf, calced %lf", &measured, &calced) != 2)
      continue;
    // Twelve such lines are expected in the log. The first nine must agree within 1e-3; the other
    // three are counted but not compared.
    if (++checks <= 9) {
      EXPECT_NEAR(measured, calced, 1e-3) << line;
    }
  }
  EXPECT_EQ(checks, 12);
  EXPECT_TRUE(logged("static double blockfont[][3] = {\n"));
}

}  // namespace
