// Pen moves of a rendering as "render txt" graphics, and the box of an annotation's first text
// line, measured on the stand-in's box glyphs and on scripted pen moves.

#include <climits>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/pmi/pmi_pen_text.h"
#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

// Pen moves and arcs are fed to the callbacks either by hand through put or by rendering a note,
// and the tests check the graphics, box sizes and log lines that come out. A pen_data collects the
// points and arcs, and add_pen_data_to_dim2 turns them into graphics of a dimension2. The box
// tests first call note, which starts the session and makes the part, and then pass its tag to
// get_text_line0_box_size. SetUp raises the debug level before each test, and several tests search
// the log.
struct pmi_pen_text : ug_fixture {
  tag_t part = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    progress_log.debug = 1;
  }
  // Meant for one call per test, since it starts the session and creates p.prt itself. The checks
  // inside are EXPECT, so a failure does not stop it and n, which starts as 0, is still returned.
  tag_t note(const char* text) {
    start();
    EXPECT_EQ(UF_PART_new(path("p.prt").c_str(), UF_PART_metric, &part), 0);
    // The note call takes rows of writable char, so the text is copied into a string that stays
    // alive until the call returns.
    std::string row = text;
    char* rows[] = {row.data()};
    const double o[3] = {7, 2, 0};
    tag_t n = 0;
    EXPECT_EQ(UF_DRF_create_note(1, rows, o, 0, &n), 0);
    return n;
  }
};

// Pen 0 moves and any other value draws. The pen_data travels as the callbacks' last argument, and
// z is fixed at 5 because the expected lines hold only x and y.
void put(pen_data* p, double x, double y, int pen) {
  double at[3] = {x, y, 5};
  int flag = 1;
  if (pen == 0)
    render_set_to_position_cb(at, &flag, p);
  else
    render_draw_to_position_cb(at, &flag, p);
}

TEST_F(pmi_pen_text, pen_moves_become_polylines_then_arcs) {
  struct line {
    double x0, y0, x1, y1;
  };
  struct pen_case {
    const char* what;
    std::vector<std::vector<double>> points;  // x, y, pen
    // Traced for the first case: the draws to (1, 0) and (1, 2) each add a line from the previous
    // point, the move to (5, 5) starts a new polyline without a line, and the draw to (6, 7) adds
    // the third. With the arc that makes 4 graphics.
    std::vector<line> lines;
  } cases[] = {
      {"move A, draw B, draw C, move D, draw E",
       {{0, 0, 0}, {1, 0, 1}, {1, 2, 1}, {5, 5, 0}, {6, 7, 1}},
       {{0, 0, 1, 0}, {1, 0, 1, 2}, {5, 5, 6, 7}}},
      {"draw A, draw B: the first draw starts the polyline", {{3, 4, 1}, {8, 9, 1}}, {{3, 4, 8, 9}}},
      {"moves only", {{3, 4, 0}, {8, 9, 0}}, {}},
  };
  // The three values come back below as the colour looked up for 186, line font 1 and line density
  // 2; the line width stays -1.0 whatever they are.
  const int cfw[3] = {186, 1, 2};
  for (const pen_case& c : cases) {
    pen_data* p = make_text_stroke_data();
    for (const std::vector<double>& q : c.points) put(p, q[0], q[1], static_cast<int>(q[2]));
    double centre[3] = {2, 3, 5};
    render_draw_arc_cb(centre, 1.5, 0.25, 2.0, p);
    gco::dimension2* d = create_dimension2(0);
    EXPECT_EQ(add_pen_data_to_dim2(d, p, cfw), 0);
    // An ASSERT, because the code below indexes the graphics by this count. For "moves only" it is
    // 0 + 1: the arc is the sole graphic.
    ASSERT_EQ(d->ngraphics, static_cast<int>(c.lines.size()) + 1) << c.what;
    for (int i = 0; i < d->ngraphics; ++i) {
      const gco::graphics* g = d->graphics[i];
      EXPECT_EQ(g->type, 12);
      EXPECT_EQ(g->visible, 'y');
      EXPECT_EQ(g->colour, get_ug_colour_rgb(186));
      EXPECT_EQ(g->line_font, 1);
      EXPECT_EQ(g->line_density, 2);
      EXPECT_EQ(g->line_width, -1.0);
      EXPECT_EQ(g->nsymbols, 0);
      if (i < static_cast<int>(c.lines.size())) {
        EXPECT_EQ(g->sub_type, 0) << c.what << " " << i;
        const gco::graphics_line& l = g->dim_graphics.dim_line;
        EXPECT_EQ(l.start.x, c.lines[i].x0) << c.what << " " << i;
        EXPECT_EQ(l.start.y, c.lines[i].y0) << c.what << " " << i;
        EXPECT_EQ(l.end.x, c.lines[i].x1) << c.what << " " << i;
        EXPECT_EQ(l.end.y, c.lines[i].y1) << c.what << " " << i;
      }
    }
    // Arcs follow all the lines, so the single arc is the last graphic.
    const gco::graphics* arc = d->graphics[d->ngraphics - 1];
    EXPECT_EQ(arc->sub_type, 1);
    EXPECT_EQ(arc->dim_graphics.dim_arc.origin.x, 2);
    EXPECT_EQ(arc->dim_graphics.dim_arc.origin.y, 3);
    EXPECT_EQ(arc->dim_graphics.dim_arc.radius, 1.5);
    EXPECT_EQ(arc->dim_graphics.dim_arc.start_angle, 0.25);
    EXPECT_EQ(arc->dim_graphics.dim_arc.end_angle, 2.0);
    // Both are freed inside the loop, so each case starts from an empty pen_data and a new record.
    free_dimension2(&d);
    free_text_stroke_data(&p);
  }
}

TEST_F(pmi_pen_text, a_full_array_that_cannot_grow_stops_storing) {
  env("QVL_DEBUG", "1");
  pen_data* p = make_text_stroke_data();
  // Counts whose doubling cannot be held: the point and the arc are dropped, no write
  // lands past the arrays.
  p->line_count = p->line_capacity = INT_MAX / 2;
  // A count equal to its capacity makes an array look full, so the next point or arc has to grow
  // it before it can be stored.
  p->arc_count = p->arc_capacity = INT_MAX / 2;
  put(p, 1, 1, 0);
  put(p, 2, 2, 1);
  double c[3] = {0, 0, 0};
  render_draw_arc_cb(c, 1, 0, 1, p);
  EXPECT_EQ(p->line_count, INT_MAX / 2);
  EXPECT_EQ(p->line_capacity, INT_MAX / 2);
  EXPECT_EQ(p->arc_count, INT_MAX / 2);
  // The vector keeps its real 500 entries although the capacity claims far more, so a store at the
  // claimed count would land outside it.
  EXPECT_EQ(p->line_loc.size(), 500u);
  EXPECT_TRUE(logged("re-alloc pen_data->line->loc\n"));
  EXPECT_TRUE(logged("re-alloc pen_data->line.loc\n"));
  EXPECT_TRUE(logged("re-alloc pen_data->arc.centre\n"));
  p->line_count = p->line_capacity = 0;
  free_text_stroke_data(&p);
}

TEST_F(pmi_pen_text, the_first_line_box_of_rendered_glyphs) {
  const tag_t n = note("AB C");
  // Neither -1 can be a measured size, so an output left unwritten would show.
  double w = -1, h = -1;
  ASSERT_EQ(get_text_line0_box_size(n, &w, &h), 0);
  // Size 3.5, aspect 0.6, gap 0.5: glyph boxes 2.1 wide advancing 3.15; the blank draws none.
  EXPECT_NEAR(w, 3 * 3.15 + 2.1, 1e-9);
  EXPECT_NEAR(h, 3.5, 1e-9);
  EXPECT_TRUE(logged("INFO :    Line 0, text = 'AB C' (len=4)\n"));
  // Three drawn glyphs of 5 points each make 15: a closed box takes one start and four strokes.
  // The blank moves the pen on but stores nothing.
  EXPECT_TRUE(logged("INFO :  No of points stored = 15, (alloc'd = 500)\n"));
  EXPECT_TRUE(logged("INFO :  No of arcs stored = 0, (alloc'd = 100)\n"));
  EXPECT_NE(nxk_session_report().find("memory unfreed 0 blocks"), std::string::npos) << nxk_session_report();
}

TEST_F(pmi_pen_text, boxes_without_area_give_minus_one) {
  struct box_case {
    const char* what;
    std::vector<double> script;
  } cases[] = {
      {"no points", {0, 1}},
      {"a horizontal stroke", {2, 0, 1, 0, 1, 3, 4, 1, 0, 1}},
      {"a vertical stroke", {2, 0, 1, 0, 1, 3, 0, 6, 0, 1}},
      {"an arc only", {4, 1, 1, 0, 1, 0, 6.28}},
  };
  // The note only supplies a first text line to measure; what is drawn comes from the script of
  // each case.
  const tag_t n = note("O");
  for (const box_case& c : cases) {
    ASSERT_EQ(nxk_answer("UF_DRF_render_text", c.script), 0) << c.what;
    // Odd start values show that a refused box leaves both outputs untouched. The horizontal
    // stroke runs from (0, 1) to (4, 1), so its height is 0; the vertical one keeps x at 0, so its
    // width is 0.
    double w = 11, h = 12;
    EXPECT_EQ(get_text_line0_box_size(n, &w, &h), -1) << c.what;
    EXPECT_EQ(w, 11) << c.what;
    EXPECT_EQ(h, 12) << c.what;
  }
  // A scripted box that has area is measured, arcs apart.
  ASSERT_EQ(nxk_answer("UF_DRF_render_text", {2, 1, 1, 0, 1, 3, 4, 3, 0, 1, 4, 0, 0, 0, 50, 0, 1}), 0);
  // The stroke from (1, 1) to (4, 3) gives 4 - 1 = 3 and 3 - 1 = 2; the arc of radius 50 would
  // give far more if it counted.
  double w = 0, h = 0;
  EXPECT_EQ(get_text_line0_box_size(n, &w, &h), 0);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
}

TEST_F(pmi_pen_text, failed_asks_and_renders) {
  const tag_t n = note("AB");
  // A failed render goes on to measure what was stored (nothing here).
  ASSERT_EQ(nxk_fault("UF_DRF_render_text", 1, 990008, 0), 0);
  double w = 11, h = 12;
  EXPECT_EQ(get_text_line0_box_size(n, &w, &h), -1);
  EXPECT_TRUE(logged("DEBG : End UF_DRF_render_text [990008]\n"));
  EXPECT_TRUE(logged("INFO :  No of points stored = 0"));
  // An object without texts.
  tag_t point = 0;
  ASSERT_EQ(nxk_make_object(part, UF_point_type, 0, &point), 0);
  // The count is taken before the call, so the comparison below shows that an object without texts
  // is turned away before any render.
  const size_t renders = args_of("UF_DRF_render_text").size();
  EXPECT_EQ(get_text_line0_box_size(point, &w, &h), -1);
  EXPECT_TRUE(logged("Error - unsupported draft aid text type 2, 0\n"));
  EXPECT_EQ(args_of("UF_DRF_render_text").size(), renders);
  EXPECT_EQ(w, 11);
  EXPECT_NE(nxk_session_report().find("memory unfreed 0 blocks"), std::string::npos) << nxk_session_report();
}

TEST_F(pmi_pen_text, trace_levels_of_qvl_debug) {
  struct level_case {
    const char* value;
    // The levels do not add up: "2" traces begin and end but no render info, and "6" does the
    // reverse. A value that is no number still switches the callback traces on.
    bool callbacks, render_info, begin_end;
  } cases[] = {
      {"yes", true, false, false},
      {"2", true, false, true},
      {"6", true, true, false},
      {nullptr, false, false, false},
  };
  const tag_t n = note("A");
  for (const level_case& c : cases) {
    // The variable changes between calls in one process, so the traced code must read it anew for
    // each measurement; a value kept from the first call would fail the later rows.
    env("QVL_DEBUG", c.value);
    // Only text logged after this offset belongs to the case; earlier rows leave the same lines in
    // the log.
    const size_t from = log().size();
    double w = 0, h = 0;
    ASSERT_EQ(get_text_line0_box_size(n, &w, &h), 0);
    const std::string l = log().substr(from);
    const std::string v = c.value ? c.value : "(unset)";
    EXPECT_EQ(l.find("Set to position\n") != std::string::npos, c.callbacks) << v;
    EXPECT_EQ(l.find("Set cfw\n") != std::string::npos, c.callbacks) << v;
    EXPECT_EQ(l.find("INFO : Start render info >>>>\n") != std::string::npos, c.render_info) << v;
    EXPECT_EQ(l.find("DEBG : Begin get_text_line0_box_size\n") != std::string::npos, c.begin_end) << v;
    EXPECT_EQ(l.find("DEBG : End get_text_line0_box_size [0]\n") != std::string::npos, c.begin_end) << v;
    // Drawn positions are traced only with the dimension-read diagnostics.
    EXPECT_EQ(l.find("Draw to position\n"), std::string::npos) << v;
  }
  // The last row left QVL_DEBUG unset, so the draw trace below comes from this option alone.
  nx_read_options.rddim_diags = 271197;
  double w = 0, h = 0;
  ASSERT_EQ(get_text_line0_box_size(n, &w, &h), 0);
  // The option is global, so it is put back before the log is checked.
  nx_read_options.rddim_diags = 0;
  EXPECT_TRUE(logged("Draw to position\n"));
}

}  // namespace
