// Terminators of read-back annotations: where an arrow attaches, the fixed graphic order,
// and the display taken from the preference slots.

#include <cmath>

#include "dbio/src/UG/RD_UG/dim2/dim2_terminators.h"
#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Makes a line graphic with the given role: 0 dimension line, 1 extension line, 2 leader. sub_type
// 0 marks a line and 1 an arc. The raw pointer is meant to be handed to add, which puts it in the
// record's list.
gco::graphics* line(int type, double x0, double y0, double x1, double y1) {
  auto* g = new gco::graphics;
  g->type = type;
  g->sub_type = 0;
  g->dim_graphics.dim_line = {{x0, y0}, {x1, y1}};
  return g;
}

// Works on a record assembled by hand, without a part or annotation, so that the geometry and
// preference slots each function sees are exactly those the test wrote.
struct ug_dim2_terminators : ug_fixture {
  gco::dimension2* d = nullptr;
  int mpi[NXK_DRF_MPI] = {};
  double mpr[NXK_DRF_MPR] = {};
  void SetUp() override {
    ug_fixture::SetUp();
    // The read state and colour table outlive a single test, so they are cleared here before
    // start() and again in TearDown.
    reset_ug_read_state();
    free_ug_colour_table();
    start();
    d = create_dimension2(0);
    mpr[5] = 3.0;    // MPR 6 arrow size
    mpr[27] = 30.0;  // MPR 28 included angle
    mpi[47] = 4;     // MPI 48 arrow line 1 colour
  }
  void TearDown() override {
    free_dimension2(&d);
    free_ug_colour_table();
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
  // Grows the list by one: the pointers are copied to a new array and only the old array is
  // deleted, not the graphics. On a new record the list is null, which delete[] accepts. The order
  // of calls fixes the index that assoc_graphics refers to.
  void add(gco::graphics* g) {
    auto** list = new gco::graphics*[d->ngraphics + 1];
    for (int i = 0; i < d->ngraphics; ++i) list[i] = d->graphics[i];
    list[d->ngraphics++] = g;
    delete[] d->graphics;
    d->graphics = list;
  }
};

TEST_F(ug_dim2_terminators, ArrowAttachesToEndThenLineThenNone) {
  add(line(0, 0, 0, 10, 0));
  add(line(0, 0, 5, 20, 5));
  // Any value other than -1 would do; it makes the reset to -1 by an added arrow visible.
  d->sub_type = 4;
  // (20, 5) is the end of the second line, (5, 0) lies inside the first, and (50, 50) touches
  // neither. The expected locations are 2 for an end and 0 for the other two, with graphic -1 for
  // the last.
  const double at_end[2] = {20, 5}, mid[2] = {5, 0}, off[2] = {50, 50};
  ASSERT_EQ(dr_ug_dim2_arrow(d, 1, at_end, kPi / 2, mpi, mpr), 0);
  ASSERT_EQ(dr_ug_dim2_arrow(d, 2, mid, 0.0, mpi, mpr), 0);
  ASSERT_EQ(dr_ug_dim2_arrow(d, 5, off, 0.0, mpi, mpr), 0);
  ASSERT_EQ(d->nsymbols, 3);
  EXPECT_EQ(d->sub_type, -1);
  const gco::dim2_symbol& a = *d->term_symbols[0];
  EXPECT_EQ(a.assoc_graphics, 1);
  EXPECT_EQ(a.location, 2);
  EXPECT_EQ(a.type, 1);
  EXPECT_EQ(a.sub_type, 3);  // filled unless MPI 40 is 2
  EXPECT_DOUBLE_EQ(a.angle, 90.0);
  EXPECT_DOUBLE_EQ(a.length, 3.0);
  // Width of the arrowhead at its base: half of the 30 degree included angle is 15 degrees, or pi
  // / 12, so 2 * 3 * tan(15) is about 1.608.
  EXPECT_NEAR(a.diam, 2 * 3.0 * std::tan(kPi / 12), 1e-12);
  EXPECT_EQ(a.colour, get_ug_colour_rgb(4));
  EXPECT_EQ(a.int_colour, a.colour);
  ASSERT_EQ(d->graphics[1]->nsymbols, 1);
  EXPECT_EQ(d->graphics[1]->term_symbols[0], 0);
  EXPECT_EQ(d->term_symbols[1]->assoc_graphics, 0);
  EXPECT_EQ(d->term_symbols[1]->location, 0);
  EXPECT_EQ(d->graphics[0]->nsymbols, 1);
  // The stored number is the index in d->term_symbols, not a count per line: this line's first
  // arrow is symbol 1 of the record.
  EXPECT_EQ(d->graphics[0]->term_symbols[0], 1);
  EXPECT_EQ(d->term_symbols[2]->assoc_graphics, -1);
  EXPECT_EQ(d->term_symbols[2]->location, 0);
  EXPECT_EQ(d->term_symbols[2]->type, 4);
}

TEST_F(ug_dim2_terminators, ArrowOnArcStartAndAtArrowSizeFromLineEnd) {
  auto* arc = new gco::graphics;
  arc->type = 0;
  arc->sub_type = 1;
  // Centre (1, 1), radius 2 and start angle 0 put the start of the arc at (1 + 2, 1) = (3, 1),
  // where the first arrow is placed.
  arc->dim_graphics.dim_arc = {{1, 1}, 2.0, 0.0, kPi / 2};
  add(arc);
  add(line(0, 100, 0, 110, 0));
  // The second point is 3 beyond the line's end at x = 110, exactly the arrow size in MPR 6, and
  // still counts as that end.
  const double start[2] = {3, 1}, size_away[2] = {113, 0};
  ASSERT_EQ(dr_ug_dim2_arrow(d, 1, start, 0.0, mpi, mpr), 0);
  ASSERT_EQ(dr_ug_dim2_arrow(d, 1, size_away, 0.0, mpi, mpr), 0);
  EXPECT_EQ(d->term_symbols[0]->assoc_graphics, 0);
  EXPECT_EQ(d->term_symbols[0]->location, 1);
  EXPECT_EQ(d->term_symbols[1]->assoc_graphics, 1);
  EXPECT_EQ(d->term_symbols[1]->location, 2);
}

TEST_F(ug_dim2_terminators, FormsGiveSymbolKinds) {
  struct row { int form, fill, type, sub; };
  // The fill goes into MPI 40. It changes the sub type of forms 1, 4 and 7, but not with the same
  // meaning: fill 2 gives form 1 sub type 2 and form 7 sub type 0.
  const row rows[] = {{1, 2, 1, 2}, {1, 0, 1, 3}, {2, 0, 1, 1}, {3, 1, 7, 0}, {4, 1, 3, 3},
                      {4, 0, 3, 0}, {5, 1, 4, 0}, {6, 1, 6, 0}, {7, 1, 5, 3}, {7, 2, 5, 0}};
  const double p[2] = {0, 0};
  for (const row& r : rows) {
    mpi[39] = r.fill;
    ASSERT_EQ(dr_ug_dim2_arrow(d, r.form, p, 0.0, mpi, mpr), 0);
    // Symbols pile up on the same record over the loop, so the newest one is the last.
    const gco::dim2_symbol& s = *d->term_symbols[d->nsymbols - 1];
    EXPECT_EQ(s.type, r.type) << r.form << " " << r.fill;
    EXPECT_EQ(s.sub_type, r.sub) << r.form << " " << r.fill;
  }
  mpi[0] = 3;  // arrows out
  ASSERT_EQ(dr_ug_dim2_arrow(d, 1, p, 0.0, mpi, mpr), 0);
  EXPECT_EQ(d->term_symbols[d->nsymbols - 1]->symbol_in, 1);
}

TEST_F(ug_dim2_terminators, FormOutsideTableAddsNothing) {
  add(line(0, 0, 0, 10, 0));
  d->sub_type = 4;
  // The point is the line's end, where an accepted arrow would attach. Forms 0 and 8 lie just
  // outside the 1 to 7 used above, and a refusal leaves the symbols, sub_type and the line
  // untouched.
  const double p[2] = {10, 0};
  EXPECT_EQ(dr_ug_dim2_arrow(d, 8, p, 0.0, mpi, mpr), -1);
  EXPECT_EQ(dr_ug_dim2_arrow(d, 0, p, 0.0, mpi, mpr), -1);
  EXPECT_EQ(d->nsymbols, 0);
  EXPECT_EQ(d->sub_type, 4);
  EXPECT_EQ(d->graphics[0]->nsymbols, 0);
}

TEST_F(ug_dim2_terminators, OrderIsDimensionsLeadersRestStable) {
  gco::graphics* g[5] = {line(1, 0, 0, 1, 0), line(0, 0, 0, 2, 0), line(2, 0, 0, 3, 0),
                         line(0, 0, 0, 4, 0), line(7, 0, 0, 5, 0)};
  for (gco::graphics* e : g) add(e);
  dr_ug_dim2_order_graphics(d);
  // Types 1, 0, 2, 0, 7 become 0, 0, 2, 1, 7: dimension lines, then leaders, then the rest, each
  // group in its original order.
  const gco::graphics* want[5] = {g[1], g[3], g[2], g[0], g[4]};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(d->graphics[i], want[i]) << i;
}

TEST_F(ug_dim2_terminators, DisplayFromPreferenceSlots) {
  // dim, ext, dim, ext, leader, dim, ext
  const int types[] = {0, 1, 0, 1, 2, 0, 1};
  for (int t : types) add(line(t, 0, 0, 1, 0));
  // Takes the 1-based MPI number and fills three slots in a row: set(48, 2, 3, 2) writes mpi[47] =
  // 2, mpi[48] = 3 and mpi[49] = 2.
  auto set = [&](int at, int colour, int font, int density) {
    mpi[at - 1] = colour, mpi[at] = font, mpi[at + 1] = density;
  };
  set(48, 2, 3, 2);   // arrow line 1
  set(51, 3, 8, 3);   // arrow line 2: font 8 is not kept
  set(42, 5, 7, 0);   // extension line 1: density 0 is not kept
  set(45, 6, 2, 3);   // extension line 2
  int first_dim = 9, first_ext = 9;
  dr_ug_dim2_graphic_prefs(d, mpi, &first_dim, &first_ext);
  EXPECT_EQ(first_dim, 0);
  EXPECT_EQ(first_ext, 1);
  struct want { int colour, font, density; };
  const want w[] = {{2, 3, 2}, {5, 7, 1}, {3, 1, 3}, {6, 2, 3}, {2, 3, 2}, {2, 3, 2}, {5, 7, 1}};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(d->graphics[i]->colour, get_ug_colour_rgb(w[i].colour)) << i;
    EXPECT_EQ(d->graphics[i]->line_font, w[i].font) << i;
    EXPECT_EQ(d->graphics[i]->line_density, w[i].density) << i;
    EXPECT_EQ(d->graphics[i]->line_width, -1.0);
  }

  const double p[2] = {50, 50};
  // Three arrows for two sets of symbol slots; the third shows that symbol_prefs leaves it with
  // the display it got on creation.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(dr_ug_dim2_arrow(d, 1, p, 0.0, mpi, mpr), 0);
  set(54, 7, 4, 2);
  set(57, 8, 1, 9);
  dr_ug_dim2_symbol_prefs(d, mpi);
  EXPECT_EQ(d->term_symbols[0]->colour, get_ug_colour_rgb(7));
  EXPECT_EQ(d->term_symbols[0]->int_colour, get_ug_colour_rgb(7));
  EXPECT_EQ(d->term_symbols[0]->line_font, 4);
  EXPECT_EQ(d->term_symbols[0]->line_density, 2);
  EXPECT_EQ(d->term_symbols[1]->colour, get_ug_colour_rgb(8));
  EXPECT_EQ(d->term_symbols[1]->line_density, 1);
  EXPECT_EQ(d->term_symbols[2]->colour, get_ug_colour_rgb(2));  // untouched: arrow line 1
}

// An empty record and a null one are both accepted by the ordering, while adding an arrow to a
// null record returns -1.
TEST_F(ug_dim2_terminators, NoGraphicsNoRecord) {
  gco::dimension2* empty = create_dimension2(0);
  dr_ug_dim2_order_graphics(empty);
  dr_ug_dim2_order_graphics(nullptr);
  EXPECT_EQ(empty->graphics, nullptr);
  free_dimension2(&empty);
  const double p[2] = {0, 0};
  EXPECT_EQ(dr_ug_dim2_arrow(nullptr, 1, p, 0.0, mpi, mpr), -1);
  // The record has no graphics at this point, and the refused call must not leave a symbol behind.
  EXPECT_EQ(dr_ug_dim2_add_term_symbol(d, 1, 0.0, 3, 1, 0, 0, mpi, mpr), -1);
  EXPECT_EQ(d->nsymbols, 0);
}

}  // namespace
