// Leaders of stroked annotations: terminators hung on leader ends, the all-around circle,
// NX's text box in the text plane, the basic leader and the inputs of a PMI leader.

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/dim2/dim2_graphics.h"
#include "dbio/src/UG/RD_UG/dim2/dim2_leaders.h"
#include "dbio/src/UG/RD_UG/dim2/pmi_leaders.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/block.h"
#include "support/ug_dim2_read_fixture.h"

namespace {

// Leaders are built on a dimension2 from lines, boxes and texts of known size, and the added
// graphics and terminator symbols are compared with hand-computed positions. The helpers tested go
// from small to large: hanging a symbol on a line end, drawing a leader with its stub, turning PMI
// fields into the inputs of such a leader, and adding a weld with all its leaders. A symbol and
// its line refer to each other by index in d, so both sides are checked. Text size, origin and
// orientation feed the leader geometry, so a text is given before a leader is drawn.
constexpr double kPi = std::numbers::pi;

// Supplies d with synthetic texts through give_text, real NX notes through note, and access to
// drawn lines through line. Debugging is on because many tests look for INFO lines in the log.
struct ug_pmi_leaders : ug_dim2_read {
  void SetUp() override {
    ug_dim2_read::SetUp();
    progress_log.debug = 1;
    ASSERT_EQ(UF_PART_new(path("l.prt").c_str(), UF_PART_metric, &part), 0);
  }
  // One text at origin (x, y, z) with identity orient and sub-texts of the given lengths.
  void give_text(double x, double y, double z, const std::vector<int>& chars = {4}, double height = 3.0,
                 double width = 2.0) {
    gco::Gco_char_block2* t = create_dim2_char_block(0);
    t->origin[0] = x, t->origin[1] = y, t->origin[2] = z;
    // Only the diagonal is written; the identity relies on a new block having zeros elsewhere.
    for (int i = 0; i < 3; ++i) t->orient[i][i] = 1;
    for (int n : chars) {
      gco::stxt* s = create_dim2_text(0);
      // Every character is an A (65): the tests depend on how many there are, not on which.
      std::vector<int32_t> codes(static_cast<size_t>(n), 65);
      set_stxt_codes(s, n, codes.data());
      s->params.height = height;
      s->params.width = width;
      s->params.line_spacing = 1.5;
      s->params.inter_char_spacing = 1.0;
      // An unusual colour, so that a test can recognise it when other graphics take it over from
      // the text.
      s->params.colour = 0x123456;
      append_dim2_stxt(t, s);
    }
    append_dim2_text(d, t);
  }
  tag_t note(const char* text) {
    char row[64];
    // Rows longer than 63 characters are cut to fit the buffer, which also gives NX the mutable
    // text it asks for.
    std::snprintf(row, sizeof row, "%s", text);
    char* rows[] = {row};
    const double origin[3] = {10, 20, 0};
    tag_t n = 0;
    EXPECT_EQ(UF_DRF_create_note(1, rows, origin, 0, &n), 0);
    return n;
  }
  // Meaningful only where entry i is a line; the all-around circle, for one, is kept in dim_arc.
  const gco::graphics_line& line(int i) const { return d->graphics[i]->dim_graphics.dim_line; }
};

TEST_F(ug_pmi_leaders, SymbolKindsByArrowheadCode) {
  struct row {
    int code, filled, type, sub;
  };
  // Each row is an arrowhead code and its filled flag, then the expected symbol type and sub type:
  // code 1 filled gives type 1, sub type 3, while code 8 unfilled gives type 1, sub type 2.
  for (const row& r : {row{1, 1, 1, 3}, row{8, 0, 1, 2}, row{5, 1, 1, 1}, row{3, 0, 6, 0}, row{4, 1, 3, 3},
                       row{7, 0, 5, 1}, row{10, 1, 13, 3}, row{12, 0, 14, 1}, row{13, 0, 9, 1}, row{15, 1, 12, 1}}) {
    free_dimension2(&d);
    d = create_dimension2(0);
    // The symbol point (5, 0) is this line's second end, hence location 2 below, and the symbol
    // takes over the line's colour 7.
    dr_ug_dim2_add_line(d, 2, 0, 0, 5, 0, 7, 1, 1, -1.0);
    const double at[2] = {5, 0};
    ASSERT_EQ(attach_symbol_to_leader(d, 0, at, r.code, r.filled, 0.0, 1.0), 0) << r.code;
    ASSERT_EQ(d->nsymbols, 1);
    EXPECT_EQ(d->term_symbols[0]->type, r.type) << r.code;
    EXPECT_EQ(d->term_symbols[0]->sub_type, r.sub) << r.code;
    EXPECT_EQ(d->term_symbols[0]->location, 2);
    EXPECT_EQ(d->term_symbols[0]->colour, 7);
    EXPECT_EQ(d->graphics[0]->nsymbols, 1);
    // The line stores the symbol's index in d->term_symbols, not a pointer.
    EXPECT_EQ(d->graphics[0]->term_symbols[0], 0);
  }
  const double at[2] = {5, 0};
  free_dimension2(&d);
  d = create_dimension2(0);
  dr_ug_dim2_add_line(d, 2, 0, 0, 5, 0, 7, 1, 1, -1.0);
  // Code 6 has no symbol: the call fails and leaves both the symbol list and the line's own list
  // untouched.
  EXPECT_EQ(attach_symbol_to_leader(d, 0, at, 6, 0, 0.0, 1.0), -1);
  EXPECT_EQ(d->nsymbols, 0);
  EXPECT_EQ(d->graphics[0]->nsymbols, 0);
}

TEST_F(ug_pmi_leaders, SymbolGoesToTheLineAlongItsAngleFirst) {
  // Both lines end near the symbol; the vertical one is along 3 pi / 2 (pointing down).
  dr_ug_dim2_add_line(d, 2, 0.02, 0, 5, 0, 0, 1, 1, -1.0);
  // This line ends 0.04 from the symbol and the other 0.02, so choosing by distance alone would
  // take the wrong one; the angle decides first.
  dr_ug_dim2_add_line(d, 2, 0, 0.04, 0, 5, 0, 1, 1, -1.0);
  const double at[2] = {0, 0};
  ASSERT_EQ(attach_symbol_to_leader(d, 0, at, 1, 1, 3 * kPi / 2, 1.0), 0);
  EXPECT_EQ(d->term_symbols[0]->assoc_graphics, 1);
  EXPECT_EQ(d->term_symbols[0]->location, 1);
  // The angle is passed in radians and stored in degrees.
  EXPECT_NEAR(d->term_symbols[0]->angle, 270, 1e-12);
  // A second symbol on that line is refused.
  EXPECT_EQ(attach_symbol_to_leader(d, 0, at, 1, 1, 3 * kPi / 2, 1.0), -1);
  // The refusal is final: the other line has a free end within reach, yet the symbol is not moved
  // there.
  EXPECT_TRUE(logged("INFO : Symbol already attached to leader 1\n"));
  EXPECT_EQ(d->nsymbols, 1);
}

TEST_F(ug_pmi_leaders, AcceptanceDistanceByThePartsUnits) {
  // The point lies 0.05 beyond the line's end. That is near enough with a unit factor of 1 and too
  // far with 25.4.
  const double at[2] = {5.05, 0};
  for (double unit : {1.0, 25.4}) {
    free_dimension2(&d);
    d = create_dimension2(0);
    dr_ug_dim2_add_line(d, 2, 0, 0, 5, 0, 0, 1, 1, -1.0);
    // The factor is shared reader state and not an argument, so it has to be set before the call.
    ug_read_state.unit_factor = unit;
    EXPECT_EQ(attach_symbol_to_leader(d, 0, at, 1, 0, 0.0, 1.0), unit == 1.0 ? 0 : -1) << unit;
    EXPECT_EQ(d->nsymbols, unit == 1.0 ? 1 : 0);
  }
}

TEST_F(ug_pmi_leaders, AllAroundCircleAtTheCornerOfTwoLeaders) {
  give_text(0, 0, 0);
  dr_ug_dim2_add_line(d, 2, 0, 0, 5, 0, 0, 1, 1, -1.0);
  // One leader has no corner, so the circle is refused until a second line meets the first at (5,
  // 0).
  EXPECT_EQ(add_all_around_circle_to_dim2(d), -1);
  dr_ug_dim2_add_line(d, 2, 5, 0, 5, 5, 0, 1, 1, -1.0);
  ASSERT_EQ(add_all_around_circle_to_dim2(d), 0);
  ASSERT_EQ(d->ngraphics, 3);
  const gco::graphics& c = *d->graphics[2];
  EXPECT_EQ(c.type, 2);
  EXPECT_EQ(c.sub_type, 1);
  EXPECT_EQ(c.dim_graphics.dim_arc.origin.x, 5);
  EXPECT_EQ(c.dim_graphics.dim_arc.origin.y, 0);
  EXPECT_EQ(c.dim_graphics.dim_arc.radius, 1.0);
  // The full turn is stored as 6.28, not as two pi, and is compared exactly.
  EXPECT_EQ(c.dim_graphics.dim_arc.end_angle, 6.28);
  // The circle takes its colour from the text, not from the leader lines, which were added with
  // colour 0.
  EXPECT_EQ(c.colour, 0x123456);
}

TEST_F(ug_pmi_leaders, LeaderSegmentInThePreferenceLook) {
  int mpi[NXK_DRF_MPI] = {};
  mpi[53] = 3, mpi[54] = 2, mpi[55] = 1;  // MPI 54-56, "Arrow Head 1" colour, font, density
  // A different density in the neighbouring entry, so that reading the wrong preference would give
  // 7 instead of 1.
  mpi[52] = 7;                            // MPI 53 "Arrow Line 2 Density"
  // Six numbers per segment, start then end. Index 1 therefore selects (4, 5, 6) to (7, 8, 9).
  const double segs[12] = {0, 0, 0, 1, 1, 0, 4, 5, 6, 7, 8, 9};
  ASSERT_EQ(add_leader_segment_to_dim2(d, segs, 1, mpi), 0);
  EXPECT_EQ(line(0).start.x, 4);
  EXPECT_EQ(line(0).end.y, 8);
  EXPECT_EQ(d->graphics[0]->colour, get_ug_colour_rgb(3));
  EXPECT_EQ(d->graphics[0]->line_font, 2);
  EXPECT_EQ(d->graphics[0]->line_density, 1);
}

TEST_F(ug_pmi_leaders, TextBoxInTheTextPlane) {
  const tag_t n = note("ABCD");
  double ul[3], length = 0, height = 0;
  ASSERT_EQ(UF_DRF_ask_annotation_text_box(n, ul, &length, &height), 0);
  give_text(0, 0, 0);
  double box[8];
  ASSERT_EQ(get_annotation_extenst(n, d, box), 0);
  // Corners come as x, y pairs in the order lower left, lower right, upper left, upper right. NX
  // gives the upper-left corner, so the lower ones are a height below it.
  const double want[8] = {ul[0], ul[1] - height, ul[0] + length, ul[1] - height, ul[0], ul[1], ul[0] + length, ul[1]};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(box[i], want[i], 1e-12) << i;
  // Turned by the base angle: the corners keep their distances from the upper-left one.
  d->text[0]->params.base_angle = kPi / 2;
  ASSERT_EQ(get_annotation_extenst(n, d, box), 0);
  // A quarter turn takes the upper edge from (length, 0) to (0, length), and the step down to the
  // lower-left corner from (0, -height) to (height, 0).
  EXPECT_NEAR(box[6] - box[4], 0, 1e-12);
  EXPECT_NEAR(box[7] - box[5], length, 1e-12);
  EXPECT_NEAR(box[0] - box[4], height, 1e-12);
}

TEST_F(ug_pmi_leaders, ThinTextBoxEstimatedOnlyWithGraphics) {
  const tag_t n = note("");
  double ul[3], length = 0, height = 0;
  ASSERT_EQ(UF_DRF_ask_annotation_text_box(n, ul, &length, &height), 0);
  ASSERT_LT(std::fabs(length), 0.00001) << "an empty row has no width";
  give_text(0, 0, 0, {4}, 3.0, 2.0);
  double box[8];
  ASSERT_EQ(get_annotation_extenst(n, d, box), 0);
  // Without graphics the thin box is accepted as NX gives it.
  EXPECT_NEAR(box[2] - box[0], length, 1e-12);  // NX's own
  dr_ug_dim2_add_line(d, 12, 0, 0, 1, 0, 0, 1, 1, -1.0);
  ASSERT_EQ(get_annotation_extenst(n, d, box), 0);
  // Four characters of width 2 at spacing 1 make 8, and a height of 3 at spacing 1.5 makes 4.5.
  EXPECT_NEAR(box[2] - box[0], 4 * 2.0 * 1.0, 1e-12);  // characters x width x spacing
  EXPECT_NEAR(box[5] - box[1], 3.0 * 1.5, 1e-12);      // height x line spacing
  gco::dimension2* bare = create_dimension2(0);
  // Without a text there is no text plane to express the box in, so the call fails.
  EXPECT_EQ(get_annotation_extenst(n, bare, box), -1);
  free_dimension2(&bare);
}

TEST_F(ug_pmi_leaders, BasicLeaderWithoutArrowOrStub) {
  give_text(0, 0, 0);
  const double box[8] = {0, 0, 8, 0, 0, 4, 8, 4};
  const double point[3] = {-5, -5, 0};
  gco_block block{};
  // A stub length and an arrow size of 0 leave both out, so only the leader line is drawn. It ends
  // at the middle of the box's left edge: x = 0, y = (0 + 4) / 2 = 2.
  ASSERT_EQ(add_stroke_text_leader(d, point, 0.0, 0.0, 1, 1, box, &block, nullptr), 0);
  ASSERT_EQ(d->ngraphics, 1);
  EXPECT_EQ(d->nsymbols, 0);
  EXPECT_EQ(d->graphics[0]->nsymbols, 0);
  EXPECT_EQ(line(0).start.x, -5);
  EXPECT_EQ(line(0).end.x, 0);
  EXPECT_EQ(line(0).end.y, 2);
}

TEST_F(ug_pmi_leaders, RoughnessStubFromItsLongestRow) {
  give_text(20, 30, 0, {2, 5, 3}, 3.0, 2.0);
  d->dim_type = 14;
  const double box[8] = {0, 0, 8, 0, 0, 4, 8, 4};
  const double point[3] = {0, 0, 0};
  ASSERT_EQ(add_stroke_text_leader(d, point, 0.0, -1.0, 1, 2, box, nullptr, nullptr), 0);
  ASSERT_EQ(d->ngraphics, 2);
  // The longest row has 5 characters of width 2, so the stub is 10 although a stub of 0 was
  // passed. Leader and stub meet at 20 + 7.5 = 27.5, measured from the text origin and not from
  // the box.
  const double stub = 5 * 2.0;
  EXPECT_EQ(line(0).end.x, 20 + 0.75 * stub);
  EXPECT_EQ(line(1).start.x, 20);
  EXPECT_EQ(line(1).end.x, 20 + 0.75 * stub);
  ASSERT_EQ(d->nsymbols, 1);
  // A negative arrow size asks for the default, here 3 / 2.
  EXPECT_EQ(d->term_symbols[0]->length, 1.5);  // half the text height
  EXPECT_EQ(d->term_symbols[0]->sub_type, 2);
  EXPECT_EQ(d->term_symbols[0]->location, 1);
}

TEST_F(ug_pmi_leaders, ArrowAngleOfALeaderDrawnRightToLeft) {
  give_text(0, 0, 0);
  // The box lies left of the point, so the leader runs from (10, 0) to the middle of the right
  // edge at (0, 0), which is direction 180.
  const double box[8] = {-8, -2, 0, -2, -8, 2, 0, 2};
  const double point[3] = {10, 0, 0};
  ASSERT_EQ(add_stroke_text_leader(d, point, 0.0, 1.0, 1, 2, box, nullptr, nullptr), 0);
  ASSERT_EQ(d->nsymbols, 1);
  EXPECT_EQ(d->term_symbols[0]->angle, 180);
  EXPECT_EQ(d->term_symbols[0]->position.x, 10);
  // Drawn upward the arrow points down.
  free_dimension2(&d);
  d = create_dimension2(0);
  give_text(0, 0, 0);
  const double below[3] = {0, -10, 0};
  const double up_box[8] = {0, 0, 8, 0, 0, 0, 8, 0};
  ASSERT_EQ(add_stroke_text_leader(d, below, 0.0, 1.0, 1, 1, up_box, nullptr, nullptr), 0);
  // The angle is not brought back below 360: 450 is stored where 90 would mean the same direction.
  EXPECT_NEAR(d->term_symbols[0]->angle, 180 + 270, 1e-12);  // as 90: the body runs up
}

TEST_F(ug_pmi_leaders, LeaderWithoutBoxEndsAtTheTextOrigin) {
  give_text(4, 1, 0);
  // The text origin right of the point: the leader ends three quarters of the stub before it,
  // the stub runs from a quarter past it back to there.
  const double point[3] = {0, 0, 0};
  gco_slot slots[2];
  gco_block block = fixed_block_view(slots, 2, 2);
  const int index = 1;
  ASSERT_EQ(add_stroke_text_leader2(d, point, 2.0, 0.0, 3, &block, &index), 0);
  ASSERT_EQ(d->ngraphics, 2);
  // With a stub of 2 and the text at x = 4, the leader ends at 2.5 and the stub runs from 4.5 back
  // to 2.5.
  EXPECT_EQ(line(0).end.x, 4 - 1.5);
  EXPECT_EQ(line(1).start.x, 4 + 0.5);
  EXPECT_EQ(line(1).end.x, 4 - 1.5);
  EXPECT_EQ(d->graphics[0]->line_font, 3);
  EXPECT_EQ(slots[1].record, d);
  // The fixture keeps ownership of d and frees it next, so the slot gives up its pointer first.
  slots[1].record = nullptr;
  // A point in a turned text plane: x = p . X, y = p . Y.
  free_dimension2(&d);
  d = create_dimension2(0);
  give_text(0, 0, 0);
  double(*o)[3] = d->text[0]->orient;
  // The axes are the columns of orient: X = (0, 1, 0) and Y = (-1, 0, 0). The point (2, 3, 0) then
  // lands at x = 3, y = -2.
  o[0][0] = 0, o[0][1] = -1, o[1][0] = 1, o[1][1] = 0;  // X along model Y, Y along -X
  const double p[3] = {2, 3, 0};
  ASSERT_EQ(add_stroke_text_leader2(d, p, 0.0, 0.0, 1, nullptr, nullptr), 0);
  EXPECT_EQ(line(0).start.x, 3);
  EXPECT_EQ(line(0).start.y, -2);
  // No sub-text: refused, nothing added.
  d->text[0]->nstxt = 0;
  EXPECT_EQ(add_stroke_text_leader2(d, p, 0.0, 0.0, 1, nullptr, nullptr), -1);
  // The count is restored so that it matches the sub-text still held when d is freed.
  d->text[0]->nstxt = 1;
  EXPECT_EQ(d->ngraphics, 1);
}

TEST_F(ug_pmi_leaders, PmiLeaderStartsByKindAndBox) {
  const tag_t n = note("ABCD");
  double ul[3], length = 0, height = 0;
  ASSERT_EQ(UF_DRF_ask_annotation_text_box(n, ul, &length, &height), 0);
  give_text(7, 8, 9);
  const double origin[3] = {1, 2, 3};
  pmi_leader_fields f;
  f.stub_size = 0.5;
  f.stub_side = 0;
  struct row {
    int dim_type;
    tag_t tag;
    double x, y, z;
  };
  // Half way up NX's text box, the height at which a leader meets an ordinary annotation.
  const double mid = (ul[1] - height + ul[1]) / 2;
  // Without a special type the start is the middle of the box's left edge, with type 14 the text
  // origin, with type 15 the given origin. Tag 0 has no box to ask for and uses the given origin
  // even for type 14. In every row the left stub of 0.5 is taken off x.
  for (const row& r : {row{-1, n, ul[0] - 0.5, mid, 9}, row{14, n, 7 - 0.5, 8, 9}, row{15, n, 1 - 0.5, 2, 3},
                       row{-1, 0, 1 - 0.5, 2, 3}, row{14, 0, 1 - 0.5, 2, 3}}) {
    d->dim_type = r.dim_type;
    pmi_leader_call c;
    ASSERT_EQ(pmi_leader_call_of(f, d, r.tag, origin, nullptr, 0, &c), 0);
    EXPECT_NEAR(c.start[0], r.x, 1e-12) << r.dim_type << " " << r.tag;
    EXPECT_NEAR(c.start[1], r.y, 1e-12) << r.dim_type << " " << r.tag;
    EXPECT_NEAR(c.start[2], r.z, 1e-12) << r.dim_type << " " << r.tag;
  }
  EXPECT_TRUE(logged("INFO : Stub size = 0.500000  from LEFT\n"));
  f.stub_size = 0.0001;
  d->dim_type = 15;
  pmi_leader_call c;
  pmi_leader_call_of(f, d, n, origin, nullptr, 0, &c);
  // A stub this small counts as none: x stays exactly 1.
  EXPECT_EQ(c.start[0], 1);
}

TEST_F(ug_pmi_leaders, PmiLeaderArrowheadTypeSizeAndJogs) {
  const tag_t n = note("ABCD");
  give_text(0, 0, 0);
  const double origin[3] = {0, 0, 0};
  pmi_leader_fields f;
  f.arrowhead = 22;
  f.terminator_type = 1;
  f.jog_size = 2;
  // Two jogs need six coordinates. With only three the mismatch is logged and all jogs are
  // dropped, yet the call still succeeds.
  f.jog_points = {1, 2, 3};
  pmi_leader_call c;
  ASSERT_EQ(pmi_leader_call_of(f, d, n, origin, nullptr, 0, &c), 0);
  EXPECT_TRUE(logged("INFO : Arrow Type = 22 (?)\n"));
  // An arrowhead without a known name is logged as a question mark and drawn as type 1, sub type
  // 1.
  EXPECT_EQ(c.symbol_type, 1);
  EXPECT_EQ(c.symbol_sub_type, 1);
  EXPECT_TRUE(logged("INFO : Leader Type = 1 (Around)\n"));
  EXPECT_EQ(c.leader_type, 1);
  EXPECT_TRUE(logged("ERROR: leader jog count error (2 1)\n"));
  EXPECT_TRUE(c.jogs.empty());
  int mpi[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  ASSERT_EQ(UF_DRF_ask_object_preferences(n, mpi, mpr, nullptr, nullptr), 0);
  // The arrow size comes from the note's own preferences, so it needs a tag to ask.
  EXPECT_EQ(c.arrow_size, mpr[5]);

  f.arrowhead = 13;
  // jog_size is still 2, so these six numbers now match and are passed on unchanged.
  f.jog_points = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(pmi_leader_call_of(f, d, 0, origin, nullptr, 0, &c), 0);
  EXPECT_TRUE(logged("INFO : Arrow Type = 13 (FilledDot)\n"));
  EXPECT_EQ(c.symbol_type, 3);
  EXPECT_EQ(c.symbol_sub_type, 3);
  EXPECT_EQ(c.jogs, (std::vector<double>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(c.arrow_size, -1.0);  // no preferences for tag 0
  int type = 0, sub = 0;
  EXPECT_STREQ(pmi_arrowhead(12, &type, &sub), "DotArrow");
  EXPECT_EQ(type, 1);
  EXPECT_EQ(sub, 1);
}

TEST_F(ug_pmi_leaders, WeldLetteringThenEveryLeader) {
  give_text(0, 0, 0, {4, 4}, 3.0, 3.0);
  d->dim_type = 15;
  const double origin[3] = {0, 0, 0}, rgb[3] = {0, 1, 0};
  std::vector<pmi_leader_fields> leaders(2);
  // The first leader keeps the default arrowhead 0, so the two log lines below tell the leaders
  // apart.
  leaders[1].arrowhead = 2;
  int index = 0;
  ASSERT_EQ(add_weld_fields_to_dim2(d, 0, origin, rgb, 2.0, leaders, nullptr, &index), 0);
  EXPECT_EQ(d->text[0]->stxt[1]->params.height, 2.0);
  // Full green alone: 255 in the middle byte of the packed colour.
  EXPECT_EQ(d->text[0]->stxt[1]->params.colour, 255 * 256);
  EXPECT_TRUE(logged("INFO : Arrow Type = 0 (ClosedArrow)\n"));
  EXPECT_TRUE(logged("INFO : Arrow Type = 2 (OpenArrow)\n"));
  // Each leader draws its line with its terminator.
  int lines = 0;
  // A stub is also a line but carries no symbol, so counting lines with exactly one symbol counts
  // the leaders.
  for (int i = 0; i < d->ngraphics; ++i)
    if (d->graphics[i]->type == 2 && d->graphics[i]->sub_type == 0 && d->graphics[i]->nsymbols == 1) ++lines;
  EXPECT_EQ(lines, 2);
}

}  // namespace
