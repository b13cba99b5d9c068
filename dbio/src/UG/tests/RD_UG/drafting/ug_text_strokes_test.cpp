// The render-and-collect step of the stroking drivers, on stand-in pen scripts: what NX
// strokes becomes "render txt" graphics, characters, symbols and fills leave none, the
// record's lists grow by doubling, the dumps follow QVL_DEBUG and the record is always freed.

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/drafting/text_strokes.h"
#include "framework/run_log.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

struct text_strokes : ug_fixture {
  tag_t part = 0, note = 0;
  nx_drf_draft_aid_text_info* info = nullptr;
  int ninfo = 0;
  gco::dimension2* d = nullptr;
  const int cfw[3] = {1, 1, 1};
  void SetUp() override {
    ug_fixture::SetUp();
    progress_log.debug = 1;
    env("QVL_DEBUG", nullptr);
    start();
    ASSERT_EQ(UF_PART_new(path("p.prt").c_str(), UF_PART_metric, &part), 0);
    char row[] = "AB";
    char* rows[] = {row};
    const double o[3] = {10, 20, 0};
    ASSERT_EQ(UF_DRF_create_note(1, rows, o, 0, &note), 0);
    ASSERT_EQ(UF_DRF_ask_draft_aid_text_info(note, &ninfo, &info), 0);
    ASSERT_GE(ninfo, 1);
    d = create_dimension2(0);
  }
  void TearDown() override {
    free_dimension2(&d);
    UF_DRF_free_text(ninfo, &info);
    ug_fixture::TearDown();
  }
  // Renders the note's row with `script` armed (none: the box glyphs) and finishes.
  int stroke(const std::vector<double>& script) {
    if (!script.empty()) {
      EXPECT_EQ(nxk_answer("UF_DRF_render_text", script), 0);
    }
    pen_data* pen = make_text_stroke_data();
    EXPECT_EQ(render_text_lines_ug(part, note, &info[0], {"AB"}, pen), 0);
    const int r = finish_text_strokes_ug(&pen, d, cfw);
    EXPECT_EQ(pen, nullptr);
    return r;
  }
  int count(int sub_type) const {
    int n = 0;
    for (int i = 0; i < d->ngraphics; ++i) n += d->graphics[i]->type == 12 && d->graphics[i]->sub_type == sub_type;
    return n;
  }
};

// A move to the origin, `draws` draws along x, then `arcs` arcs about (k, 5) of radius 1 + k.
std::vector<double> long_script(int draws, int arcs) {
  std::vector<double> s = {0, 2, 0, 0, 0, 1};
  for (int k = 1; k <= draws; ++k) s.insert(s.end(), {3, static_cast<double>(k), 0.5 * (k % 2), 0, 1});
  for (int k = 0; k < arcs; ++k) s.insert(s.end(), {4, static_cast<double>(k), 5, 0, 1.0 + k, 0, 1.5});
  s.push_back(1);
  return s;
}

TEST_F(text_strokes, five_hundred_draws_and_a_hundred_and_one_arcs_all_arrive) {
  env("QVL_DEBUG", "6");
  ASSERT_EQ(stroke(long_script(500, 101)), 1);
  EXPECT_EQ(count(0), 500);
  EXPECT_EQ(count(1), 101);
  // Sampled: draw k runs from point k-1 to point k; arc k keeps its centre, radius, angles.
  for (int k : {1, 2, 250, 500}) {
    const gco::graphics_line& l = d->graphics[k - 1]->dim_graphics.dim_line;
    EXPECT_DOUBLE_EQ(l.start.x, k - 1.0);
    EXPECT_DOUBLE_EQ(l.start.y, 0.5 * ((k - 1) % 2));
    EXPECT_DOUBLE_EQ(l.end.x, k);
    EXPECT_DOUBLE_EQ(l.end.y, 0.5 * (k % 2));
  }
  for (int k : {0, 99, 100}) {
    const gco::graphics_arc& a = d->graphics[500 + k]->dim_graphics.dim_arc;
    EXPECT_DOUBLE_EQ(a.origin.x, k);
    EXPECT_DOUBLE_EQ(a.origin.y, 5);
    EXPECT_DOUBLE_EQ(a.radius, 1.0 + k);
    EXPECT_DOUBLE_EQ(a.end_angle, 1.5);
  }
  // The 501st position and the 101st arc doubled the lists; every stroke is listed.
  EXPECT_TRUE(logged("INFO :  No of points stored = 501, (alloc'd = 1000)"));
  EXPECT_TRUE(logged("INFO :  No of arcs stored = 101, (alloc'd = 200)"));
  EXPECT_TRUE(logged("    loc[500] = 500.000000 0.000000 0.000000, (Pen = 1)"));
  EXPECT_TRUE(logged("    centre[100] = 100.000000 5.000000 0.000000, radius = 101.000000, start/end angle = 0.000000 1.500000"));
  EXPECT_TRUE(logged("re-alloc pen_data->line.loc"));
  EXPECT_TRUE(logged("re-alloc pen_data->arc.centre"));
}

TEST_F(text_strokes, characters_symbols_and_fills_leave_no_graphic) {
  const std::vector<double> script = {
      0, 5, 1, 2, 0, 'Q',                      // a character
      7, 1, 2, 0, 3, 'S', 'Y', 'M',            // a user symbol
      11, 2, 0.5, 1, 0, 0, 0, 1, 1, 0,         // a filled region
      1};
  EXPECT_EQ(stroke(script), 0);
  EXPECT_EQ(d->ngraphics, 0);
}

TEST_F(text_strokes, only_the_second_pushed_orientation_is_kept) {
  env("QVL_DEBUG", "1");
  const std::vector<double> script = {9, 1, 0, 0, 0, 1, 0, 0, 0, 1,  // identity
                                      9, 0, 1, 0, -1, 0, 0, 0, 0, 7,  // a turn
                                      10, 2, 1, 1, 0, 1, 3, 2, 2, 0, 1};
  EXPECT_EQ(stroke(script), 1);
  EXPECT_EQ(count(0), 1);
  const std::string text = log();
  const size_t at = text.find("INFO : Orient matrix is");
  ASSERT_NE(at, std::string::npos);
  EXPECT_NE(text.find("0.000000 1.000000 0.000000\n-1.000000 0.000000 0.000000\n0.000000 0.000000 7.000000", at),
            std::string::npos);
  // QVL_DEBUG 1 does not list the strokes.
  EXPECT_FALSE(logged("loc[0]"));
}

TEST_F(text_strokes, without_qvl_debug_nothing_is_written) {
  ASSERT_EQ(stroke(long_script(600, 3)), 1);
  EXPECT_EQ(count(0), 600);
  for (const char* line : {"Orient matrix", "loc[", "No of points", "Draw arc", "re-alloc", "Set to position"})
    EXPECT_FALSE(logged(line)) << line;
}

TEST_F(text_strokes, box_glyphs_become_closed_boxes) {
  // Two glyphs of the stand-in: each a box of width size x aspect ratio and height size.
  ASSERT_EQ(stroke({}), 1);
  ASSERT_EQ(count(0), 8);
  const double w = info[0].size * info[0].aspect_ratio, h = info[0].size;
  const double x0 = info[0].origin[0], y0 = info[0].origin[1];
  double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
  for (int i = 0; i < 4; ++i) {
    const gco::graphics_line& l = d->graphics[i]->dim_graphics.dim_line;
    xmin = std::fmin(xmin, std::fmin(l.start.x, l.end.x)), xmax = std::fmax(xmax, std::fmax(l.start.x, l.end.x));
    ymin = std::fmin(ymin, std::fmin(l.start.y, l.end.y)), ymax = std::fmax(ymax, std::fmax(l.start.y, l.end.y));
  }
  EXPECT_NEAR(xmin, x0, 1e-9);
  EXPECT_NEAR(xmax, x0 + w, 1e-9);
  EXPECT_NEAR(ymin, y0, 1e-9);
  EXPECT_NEAR(ymax, y0 + h, 1e-9);
  // The fourth side ends where the first began.
  EXPECT_DOUBLE_EQ(d->graphics[3]->dim_graphics.dim_line.end.x, d->graphics[0]->dim_graphics.dim_line.start.x);
  EXPECT_DOUBLE_EQ(d->graphics[3]->dim_graphics.dim_line.end.y, d->graphics[0]->dim_graphics.dim_line.start.y);
}

TEST_F(text_strokes, the_record_is_freed_on_every_path) {
  pen_data* pen = make_text_stroke_data();
  EXPECT_EQ(finish_text_strokes_ug(&pen, nullptr, cfw), 0);  // no record to add to
  EXPECT_EQ(pen, nullptr);
  pen = make_text_stroke_data();
  double at[3] = {1, 2, 3};
  int flag = 1;
  render_draw_to_position_cb(at, &flag, pen);
  render_draw_to_position_cb(at, &flag, pen);
  EXPECT_EQ(finish_text_strokes_ug(&pen, nullptr, cfw), 0);  // strokes, but nowhere to go
  EXPECT_EQ(pen, nullptr);
  EXPECT_EQ(finish_text_strokes_ug(&pen, d, cfw), 0);  // already freed
  EXPECT_EQ(finish_text_strokes_ug(nullptr, d, cfw), -1);
  // A failed rendering keeps what was stroked before and the record is still freed.
  pen = make_text_stroke_data();
  EXPECT_NE(render_text_lines_ug(part, 999999, &info[0], {"AB"}, pen), 0);
  EXPECT_EQ(finish_text_strokes_ug(&pen, d, cfw), 0);
  EXPECT_EQ(pen, nullptr);
  EXPECT_EQ(d->ngraphics, 0);
}

}  // namespace
