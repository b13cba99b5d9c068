// GD&T symbol lines and frame curves of an unstroked display instance.

#include <cmath>

#include "dbio/src/UG/RD_UG/pmi/gdt_display_instances.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf_fonts.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_parts.h"
#include "support/ug_fixture.h"

namespace {

// Fixture around one dimension2, `d`, to which the tested functions append lines, arcs and datums.
// `line` and `arc` make the NX curves to be read, and `text_frame` gives `d` the orientation that
// arcs are turned into. The read state is global and outlives a test, so it is reset both before
// and after.
struct ug_gdt_display_instances : ug_fixture {
  gco::dimension2* d = nullptr;
  void SetUp() override {
    ug_fixture::SetUp();
    progress_log.debug = 1;
    reset_ug_read_state();
    start();
    tag_t part = 0;
    ASSERT_EQ(UF_PART_new(path("g.prt").c_str(), UF_PART_metric, &part), 0);
    d = create_dimension2(0);
  }
  void TearDown() override {
    free_dimension2(&d);
    // The scaling test writes this global, and TearDown also runs when an ASSERT ends a test
    // early.
    run_options.units_factor = 1.0;
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
  void text_frame() {
    gco::Gco_char_block2* t = create_dim2_char_block(0);
    for (int k = 0; k < 3; ++k) t->orient[k][k] = 1.0;
    append_dim2_text(d, t);
  }
  tag_t line(double x0, double y0, double x1, double y1) {
    nx_curve_line l;
    l.start_point[0] = x0;
    l.start_point[1] = y0;
    l.end_point[0] = x1;
    l.end_point[1] = y1;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    return t;
  }
  // `m` holds the arc's X, Y and Z axes row by row. The centre is given along those axes and not
  // in model coordinates, and the angles are radians from the X row.
  tag_t arc(const double m[9], double cx, double cy) {
    nx_curve_arc a;
    EXPECT_EQ(UF_CSYS_create_matrix(m, &a.matrix_tag), 0);
    a.arc_center[0] = cx;
    a.arc_center[1] = cy;
    a.radius = 1.5;
    a.start_angle = 0.25;
    a.end_angle = 1.25;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_arc(&a, &t), 0);
    return t;
  }
};

TEST_F(ug_gdt_display_instances, SymbolLineGroupsBecomeLeadersAndDatumsOnce) {
  double seg[18];
  for (int k = 0; k < 18; ++k) seg[k] = k;
  tag_t objects1[2] = {71, 72};
  // Object 72 is in both groups but becomes one datum, so ndatum is 2, while the lines of both
  // groups are all kept, 3 + 3 = 6.
  tag_t objects2[1] = {72};
  nx_drf_line_group g1{3, seg, 2, objects1};
  nx_drf_line_group g2{3, seg, 1, objects2};
  add_gdt_symbol_lines_to_dim2(d, &g1);
  add_gdt_symbol_lines_to_dim2(d, &g2);
  ASSERT_EQ(d->ngraphics, 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(d->graphics[i]->type, 2);
    EXPECT_EQ(d->graphics[i]->line_width, -1.0);
  }
  EXPECT_EQ(d->graphics[1]->dim_graphics.dim_line.start.x, 6.0);
  EXPECT_EQ(d->graphics[1]->dim_graphics.dim_line.end.y, 10.0);
  EXPECT_EQ(d->associative, 'y');
  ASSERT_EQ(d->ndatum, 2);
  EXPECT_EQ(d->datum[0]->he_id, 71);
  EXPECT_EQ(d->datum[1]->he_id, 72);
  EXPECT_EQ(d->datum[1]->type, 2);
  EXPECT_EQ(d->datum[1]->dim_point, 1);
}

TEST_F(ug_gdt_display_instances, FrameLinesScaledOnlyBetweenInchAndMillimetre) {
  const struct {
    // The expected factor is part / run: 25.4 over 1.0 enlarges the line, 1.0 over 25.4 shrinks
    // it. A part factor of 0 leaves the coordinates as they are instead of flattening them to 0.
    double part, run, factor;
  } cases[] = {{25.4, 1.0, 25.4}, {1.0, 1.0, 1.0}, {1.0, 25.4, 1.0 / 25.4}, {0.0, 25.4, 1.0}};
  const tag_t l = line(1, 2, 3, 4);
  for (const auto& c : cases) {
    // A new dimension2 for each case keeps the line under test at graphics[0]. TearDown frees the
    // last one.
    free_dimension2(&d);
    d = create_dimension2(0);
    ug_read_state.unit_factor = c.part;
    run_options.units_factor = c.run;
    ASSERT_EQ(add_fcf_line_to_dim2(l, d), 0);
    ASSERT_EQ(d->ngraphics, 1);
    const gco::graphics_line& g = d->graphics[0]->dim_graphics.dim_line;
    EXPECT_DOUBLE_EQ(g.start.x, 1 * c.factor) << c.part << " " << c.run;
    EXPECT_DOUBLE_EQ(g.end.y, 4 * c.factor) << c.part << " " << c.run;
    EXPECT_EQ(d->graphics[0]->type, -1);
  }
}

TEST_F(ug_gdt_display_instances, FrameArcsTurnIntoTheTextFrame) {
  text_frame();
  const double same[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double turned[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};  // X axis turned 90 degrees about Z
  ASSERT_EQ(add_fcf_arc_to_dim2(arc(same, 2, 3), d), 0);
  // The centre (2, 0) along the turned axes is the model point (0, 2), and both angles grow by a
  // quarter turn, so the start goes from 0.25 to about 1.82.
  ASSERT_EQ(add_fcf_arc_to_dim2(arc(turned, 2, 0), d), 0);
  ASSERT_EQ(d->ngraphics, 2);
  const gco::graphics_arc& a = d->graphics[0]->dim_graphics.dim_arc;
  EXPECT_EQ(a.origin.x, 2.0);
  EXPECT_EQ(a.origin.y, 3.0);
  EXPECT_EQ(a.start_angle, 0.25);
  EXPECT_EQ(a.end_angle, 1.25);
  const gco::graphics_arc& b = d->graphics[1]->dim_graphics.dim_arc;
  EXPECT_NEAR(b.start_angle, 0.25 + M_PI / 2, 1e-12);
  EXPECT_NEAR(b.end_angle, 1.25 + M_PI / 2, 1e-12);
  // Sampled: the NX arc's model points lie on the plane arc.
  for (double t : {0.25, 0.75, 1.25}) {
    // The model point worked out from the axes, without the tested code: centre along the rows
    // plus radius times cosine and sine. At t = 0.25 it is about (-0.37, 3.45).
    const double mx = 2 * turned[0] + 1.5 * (std::cos(t) * turned[0] + std::sin(t) * turned[3]);
    const double my = 2 * turned[1] + 1.5 * (std::cos(t) * turned[1] + std::sin(t) * turned[4]);
    // The same distance along the sweep, counted from the start angle of the plane arc.
    const double u = t - 0.25 + b.start_angle;
    EXPECT_NEAR(b.origin.x + b.radius * std::cos(u), mx, 1e-12);
    EXPECT_NEAR(b.origin.y + b.radius * std::sin(u), my, 1e-12);
  }
}

TEST_F(ug_gdt_display_instances, CurveNxCannotGiveSetsTheErrorFlag) {
  const double same[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // An arc handed over as a line makes the NX query fail. The result is -1, the error flag is set,
  // a line is logged, and nothing is appended to `d`.
  EXPECT_EQ(add_fcf_line_to_dim2(arc(same, 0, 0), d), -1);
  EXPECT_EQ(ug_read_state.error_flag, 1);
  EXPECT_TRUE(log().find("asking fcf line data - ") != std::string::npos) << log();
  EXPECT_EQ(add_fcf_arc_to_dim2(line(0, 0, 1, 1), d), -1);
  EXPECT_TRUE(log().find("asking fcf arc data - ") != std::string::npos);
  EXPECT_EQ(d->ngraphics, 0);
}

TEST_F(ug_gdt_display_instances, FontNamesForSubTexts) {
  tag_t part = UF_PART_ask_display_part();
  tag_t table = 0;
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(part, UF_font_table_type, &table), 0);
  int kanji = 0, longer = 0;
  nxk_answer("UF_UGFONT_add_font", {1});
  ASSERT_EQ(UF_UGFONT_add_font(table, &kanji, "kanji"), 0);
  nxk_answer("UF_UGFONT_add_font", {1});
  ASSERT_EQ(UF_UGFONT_add_font(table, &longer, "abcdefghijklmnopqrst"), 0);
  const struct {
    int index;
    // Two of these names are changed on the way: "kanji" comes back as "KANJ", and a name of 20
    // letters is cut to 15, which with the terminator fills the 16 bytes of `name`. Index 99 is
    // not in the table and gives "0".
    const char* name;
  } cases[] = {{1, "blockfont"}, {kanji, "KANJ"}, {longer, "abcdefghijklmno"}, {99, "0"}};
  for (const auto& c : cases) {
    // Filled with "x" anew, so a name left over from the case before cannot pass.
    char name[16] = "x";
    gdt_font_name(table, c.index, name);
    EXPECT_STREQ(name, c.name) << c.index;
  }
}

TEST(gdt_text_entries, SortedByXFirstSmallestTakesEachPlace) {
  nx_drf_draft_aid_text_info e[3];
  // C, the smallest, goes to place 0 and A takes C's old place, giving C, B, A. B and A are then
  // equal at 5 and the first found stays, so the result is 2, 1, 0: equal entries can change their
  // order.
  const double xs[3] = {5, 5, 3};  // A, B, C
  for (int i = 0; i < 3; ++i) {
    e[i].origin[0] = xs[i];
    e[i].text_font = i;
  }
  sort_gdt_text_entries(3, e);
  EXPECT_EQ(e[0].text_font, 2);
  EXPECT_EQ(e[1].text_font, 1);
  EXPECT_EQ(e[2].text_font, 0);
}

}  // namespace
