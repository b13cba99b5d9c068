// Arrowheads drawn as symbol graphics and their fills, against closed forms; and which arrows
// of an annotation are drawn by the arrow display preference.

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/dim2/dim2_graphics.h"
#include "dbio/src/UG/RD_UG/pmi/dim2_arrows.h"
#include "framework/run_log.h"
#include "support/ug_dim2_read_fixture.h"

namespace {

// Feeds hand-built arrow data and a preference array to the arrow code and checks the graphics
// that come back in the record d. Tests on the first fixture call add_arrow_record_to_dim2
// directly; those on the derived one create an annotation in the part and go through
// add_ann_arrows_to_dim2, where the log tells which arrows were taken. Graphics are appended, so a
// test that draws several cases replaces d between them, and the index of a graphic is its place
// in the drawing order.
constexpr double kPi = std::numbers::pi;

struct ug_pmi_arrows : ug_dim2_read {
  // The index is the MPI number less one, so MPI 54 is mpi[53]. GoogleTest builds a new fixture
  // object for each test, so slots changed by one test are zero again in the next.
  int mpi[NXK_DRF_MPI] = {};
  void SetUp() override {
    ug_dim2_read::SetUp();
    progress_log.debug = 1;
    ASSERT_EQ(UF_PART_new(path("a.prt").c_str(), UF_PART_metric, &part), 0);
    // Slots by their names, counted from 1; the slots beside them hold other values.
    mpi[53] = 2;  // MPI 54 "Arrow Head 1 Colour"
    mpi[54] = 1;  // MPI 55 "Arrow Head 1 Font"
    mpi[55] = 3;  // MPI 56 "Arrow Head 1 Density"
    mpi[47] = 4;  // MPI 48 "Arrow Line 1 Colour": the base
    mpi[52] = 5, mpi[46] = 6;  // MPI 53 and 47, the densities before them
  }
  // Reads the line member whatever type the graphic has, so a test must check the type or the
  // number of graphics itself.
  const gco::graphics_line& line(int i) const { return d->graphics[i]->dim_graphics.dim_line; }
  const gco::graphics_arc& arc(int i) const { return d->graphics[i]->dim_graphics.dim_arc; }
  // The origin keeps the struct's initial value, which the tests expect to be (0, 0). A test that
  // wants another place sets it afterwards, as the cross does.
  static nx_drf_arrow_data arrow(int type, int filled, double angle, double included, double length, double height) {
    nx_drf_arrow_data a;
    a.type = type, a.filled = filled, a.angle = angle, a.included_angle = included, a.length = length;
    a.height = height;
    return a;
  }
  static size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
};

TEST_F(ug_pmi_arrows, ClosedArrowOfLengthOneAndThirtyDegrees) {
  ASSERT_EQ(add_arrow_record_to_dim2(d, arrow(1, 0, 0.0, kPi / 6, 1.0, 0.0), mpi), 0);
  ASSERT_EQ(d->ngraphics, 4);
  // The head opens by half the included angle on each side of its axis: 30 degrees and length 1
  // put the corners at (1, 0.268) and (1, -0.268), with the tip at the origin.
  const double t = std::tan(kPi / 12);
  const double ends[3][2] = {{1, t}, {1, 0}, {1, -t}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(line(i).start.x, 0);
    EXPECT_EQ(line(i).start.y, 0);
    EXPECT_NEAR(line(i).end.x, ends[i][0], 1e-12) << i;
    EXPECT_NEAR(line(i).end.y, ends[i][1], 1e-12) << i;
    EXPECT_EQ(d->graphics[i]->colour, get_ug_colour_rgb(2));
    EXPECT_EQ(d->graphics[i]->line_density, 3);
  }
  EXPECT_NEAR(line(3).start.y, t, 1e-12);
  EXPECT_NEAR(line(3).end.y, -t, 1e-12);
  // The closing line takes its colour from mpi[47], here 4, and not the head's 2; its density is 1
  // where the other lines have 3.
  EXPECT_EQ(d->graphics[3]->colour, get_ug_colour_rgb(4));
  EXPECT_EQ(d->graphics[3]->line_density, 1);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(d->graphics[i]->type, 3);
    EXPECT_EQ(d->graphics[i]->line_width, -1.0);
  }
}

TEST_F(ug_pmi_arrows, ShapesByType) {
  struct row {
    int type;
    int arrowhead_1_type;
    int lines;
  };
  // For type 6 the value in mpi[29] decides: 16 gives two lines, 0 gives none. Since mpi[28] is 16
  // in every row, a read from that slot would draw a cross in row {6, 0} and break its count of 0.
  for (const row& r : {row{2, 0, 3}, row{3, 0, 3}, row{6, 0, 0}, row{6, 16, 2}, row{7, 0, 4}}) {
    free_dimension2(&d);
    d = create_dimension2(0);
    mpi[29] = r.arrowhead_1_type;  // MPI 30
    mpi[28] = 16;                  // MPI 29 "Line Width" is no cross switch
    EXPECT_EQ(add_arrow_record_to_dim2(d, arrow(r.type, 0, kPi / 2, kPi / 3, 2.0, 0.0), mpi), 0);
    EXPECT_EQ(d->ngraphics, r.lines) << r.type;
  }
  // The cross (last type 6 row above drawn into a record of its own): arms of L / sqrt 2.
  free_dimension2(&d);
  d = create_dimension2(0);
  // The last row of the loop left this slot at 0, with which type 6 draws nothing.
  mpi[29] = 16;
  nx_drf_arrow_data cross = arrow(6, 0, 0.0, 0.0, 2.0, 0.0);
  cross.origin[0] = 5;
  ASSERT_EQ(add_arrow_record_to_dim2(d, cross, mpi), 0);
  const double c = std::sqrt(2.0);
  // With length 2 the arms reach 1.414 from the centre (5, 0) on both axes: the first line starts
  // at x = 3.586 and ends at y = 1.414, the second falls from y = 1.414 to -1.414.
  EXPECT_NEAR(line(0).start.x, 5 - c, 1e-12);
  EXPECT_NEAR(line(0).end.y, c, 1e-12);
  EXPECT_NEAR(line(1).start.y, c, 1e-12);
  EXPECT_NEAR(line(1).end.y, -c, 1e-12);
  // Type 7: the tip one length out along the angle, the body back toward the origin.
  free_dimension2(&d);
  d = create_dimension2(0);
  ASSERT_EQ(add_arrow_record_to_dim2(d, arrow(7, 0, 0.0, kPi / 6, 1.0, 0.0), mpi), 0);
  // The tip is at (1, 0) and the first line runs back to (0, -0.268). Type 1 with the same figures
  // has its tip at the origin instead.
  EXPECT_NEAR(line(0).start.x, 1, 1e-12);
  EXPECT_NEAR(line(0).end.x, 0, 1e-12);
  EXPECT_NEAR(line(0).end.y, -std::tan(kPi / 12), 1e-12);
}

TEST_F(ug_pmi_arrows, FilledDotOfHeightTwo) {
  ASSERT_EQ(add_arrow_record_to_dim2(d, arrow(4, 1, 0.0, 0.0, 0.0, 2.0), mpi), 0);
  ASSERT_EQ(d->ngraphics, 11);
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(d->graphics[i]->sub_type, 1);
    // Arc 0 is the outline, with half the height as radius. The other ten are the fill, from 1/11
    // = 0.091 to 10/11 = 0.909, so none falls on the outline.
    EXPECT_NEAR(arc(i).radius, i == 0 ? 1.0 : i / 11.0, 1e-15) << i;
    EXPECT_EQ(arc(i).start_angle, 0.0);
    EXPECT_NEAR(arc(i).end_angle, 2 * kPi, 1e-15);
  }
}

TEST_F(ug_pmi_arrows, FillDensityFromTheEnvironment) {
  env("QVL_ARROW_FILL_FAC", "3");
  nx_drf_arrow_data a = arrow(2, 1, 0.0, kPi / 6, 1.0, 0.0);
  ASSERT_EQ(add_arrow_record_to_dim2(d, a, mpi), 0);
  // Three outline lines and three fill triangles of three lines each: 3 + 9 = 12.
  ASSERT_EQ(d->ngraphics, 12);
  // Nested triangles at a quarter, a half and three quarters from the centroid, each closed.
  const double t = std::tan(kPi / 12);
  const double tip[2] = {0, 0}, p0[2] = {1, t}, p2[2] = {1, -t};
  // The centroid is (2/3, 0), so the innermost triangle (f = 0.25) has its tip at x = 0.5 and the
  // outermost (f = 0.75) at x = 0.167.
  const double m[2] = {(tip[0] + p0[0] + p2[0]) / 3, (tip[1] + p0[1] + p2[1]) / 3};
  for (int k = 0; k < 3; ++k) {
    const double f = (k + 1) / 4.0;
    const gco::graphics_line& ab = line(3 + 3 * k);
    const gco::graphics_line& bc = line(4 + 3 * k);
    const gco::graphics_line& ca = line(5 + 3 * k);
    EXPECT_NEAR(ab.start.x, m[0] + f * (tip[0] - m[0]), 1e-12) << k;
    EXPECT_NEAR(ab.end.y, m[1] + f * (p0[1] - m[1]), 1e-12) << k;
    EXPECT_NEAR(bc.end.y, m[1] + f * (p2[1] - m[1]), 1e-12) << k;
    // Compared exactly, because each line has to start on the very value where its neighbour
    // ended; a tolerance would let a small gap pass.
    EXPECT_EQ(ab.end.x, bc.start.x);
    EXPECT_EQ(bc.end.x, ca.start.x);
    EXPECT_EQ(ca.end.x, ab.start.x);
  }
  // Zero and negative values leave only the outline. The changed count also shows that the
  // variable is read again after an earlier call used 3.
  for (const char* fac : {"0", "-2"}) {
    env("QVL_ARROW_FILL_FAC", fac);
    free_dimension2(&d);
    d = create_dimension2(0);
    ASSERT_EQ(add_arrow_record_to_dim2(d, a, mpi), 0);
    EXPECT_EQ(d->ngraphics, 3) << fac;
  }
}

struct ug_pmi_arrow_display : ug_pmi_arrows {
  // A drafting aid (26 when `dimension`) with two type-2 arrows at (10, 0) and (0, 5).
  tag_t two_arrows(bool dimension) {
    // The assortpart struct points at this local array, so it must live until the create call
    // returns. The order here gives the arrows their ids, 1 and 2, in the log.
    nx_drf_ap_arrow arrows[2];
    arrows[0].type = 2, arrows[0].origin[0] = 10;
    arrows[1].type = 2, arrows[1].origin[1] = 5;
    nx_drf_assortpart_arc no_arcs;
    nx_drf_assortpart_arrow a{2, arrows};
    nx_drf_assortpart_line no_lines;
    nx_drf_assortpart_text no_texts;
    tag_t t = 0;
    EXPECT_EQ(dimension ? UF_DRF_create_assortpart_dim(&no_arcs, &a, &no_lines, &no_texts, &t)
                        : UF_DRF_create_assortpart_aid(&no_arcs, &a, &no_lines, &no_texts, &t),
              0);
    return t;
  }
};

TEST_F(ug_pmi_arrow_display, ArrowsShownByThePreference) {
  const tag_t aid = two_arrows(false);
  struct row {
    int display;
    std::vector<int> drawn;
    size_t hidden_lines;
  };
  // Values 2 and 3 leave one arrow out without a message; only 4 writes a "NOT shown" line, one
  // for each arrow.
  for (const row& r : {row{1, {1, 2}, 0}, row{2, {1}, 0}, row{3, {2}, 0}, row{4, {}, 2}}) {
    free_dimension2(&d);
    d = create_dimension2(0);
    mpi[32] = r.display;  // MPI 33 "Arrow Display"
    // Held at 1, the value that draws both arrows, so reading this slot in place of mpi[32] would
    // fail the rows for 2, 3 and 4.
    mpi[31] = 1;          // MPI 32 "Cross Hatch Material"
    // The log runs on from row to row, so each row is judged by the increase and not by the total.
    const size_t hidden_before = occurrences(log(), "is NOT shown - ignoring");
    const size_t drawn_before = occurrences(log(), "<INFO> - Arrow inst ");
    EXPECT_EQ(add_ann_arrows_to_dim2(aid, d, mpi, nullptr), 0);
    EXPECT_EQ(occurrences(log(), "<INFO> - Arrow inst ") - drawn_before, r.drawn.size()) << r.display;
    for (int id : r.drawn)
      EXPECT_TRUE(logged("<INFO> - Arrow inst " + std::to_string(id) + " - type = 2")) << r.display;
    EXPECT_EQ(occurrences(log(), "is NOT shown - ignoring") - hidden_before, r.hidden_lines) << r.display;
  }
  EXPECT_TRUE(logged("INFO : Arrow id 1 is NOT shown - ignoring\n"));
  EXPECT_TRUE(logged("INFO : Arrow id 2 is NOT shown - ignoring\n"));
}

TEST_F(ug_pmi_arrow_display, DimensionDrawsOnlyTheArrowOnItsDimensionLine) {
  const tag_t dim = two_arrows(true);
  mpi[32] = 2;
  // Its dimension line ends 0.0005 from the first arrow: that arrow is drawn and the walk
  // stops before the second.
  dr_ug_dim2_add_line(d, 0, 0, 0, 10.0005, 0, 0, 1, 1, -1.0);
  EXPECT_EQ(add_ann_arrows_to_dim2(dim, d, mpi, nullptr), 0);
  EXPECT_EQ(occurrences(log(), "<INFO> - Arrow inst "), 1u);
  EXPECT_TRUE(logged("<INFO> - Arrow inst 1 "));
  EXPECT_TRUE(logged("INFO : dist from dim line end (igra = 0) to arrow origin = 0.000500\n"));
  // Graphic 0 is the dimension line added above. The arrow's three lines follow from index 1, the
  // first starting at the arrow's origin (10, 0).
  ASSERT_GE(d->ngraphics, 1 + 3);
  EXPECT_EQ(d->graphics[1]->type, 3);
  EXPECT_EQ(line(1).start.x, 10);
  EXPECT_EQ(line(1).start.y, 0);
}

TEST_F(ug_pmi_arrow_display, DiagnosticsNameEachArrowPart) {
  const tag_t aid = two_arrows(false);
  // This value draws no arrow, yet the diagnostics still list both parts.
  mpi[32] = 4;
  nx_read_options.rddim_diags = 1;
  EXPECT_EQ(add_ann_arrows_to_dim2(aid, d, mpi, nullptr), 0);
  EXPECT_TRUE(logged("Dimension " + std::to_string(aid) + " Part 1 Type 4 Modifier 2 Nsegs 1\n"));
  EXPECT_TRUE(logged("............. Part 2 Type 4 Modifier 2 Nsegs 1\n"));
  EXPECT_TRUE(logged(".............Origin X = 0, Y = 5, Z = 0, Angle = 0\n"));
}

TEST_F(ug_pmi_arrow_display, FailedArrowAskDrawsNothing) {
  const tag_t aid = two_arrows(false);
  mpi[32] = 1;
  ASSERT_EQ(nxk_fault("UF_DRF_ask_arrow_data", 1, NXK_ERR_NOT_ALIVE, 1), 0);
  // The error of the ask call comes back to the caller as it is, with no graphic added.
  EXPECT_EQ(add_ann_arrows_to_dim2(aid, d, mpi, nullptr), NXK_ERR_NOT_ALIVE);
  EXPECT_EQ(d->ngraphics, 0);
  EXPECT_TRUE(logged("ERROR : UF_DRF_ask_arrow_data - "));
  // Cleared here so that the injected fault cannot reach a later test.
  nxk_clear_faults();
}

}  // namespace
