// One NX Open leader of a PMI annotation into its leader graphics: the stub origin on the
// extents box by side, record kind and leader kind, the terminator, the jogs.

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/dim2/dim2_graphics.h"
#include "dbio/src/UG/RD_UG/dim2/dim2_pmi_leader_data.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/record_utils.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/uf_drafting.h"
#include "support/ug_dim2_read_fixture.h"

namespace {

// Runs one leader, given as plain fields or as an NX Open LeaderData object, through the PMI
// leader conversion and checks the lines and terminator symbols it appends to a dimension2 record.
// The record is held both in d and in slot kDim, the last used slot of a small block, which also
// carries the extents box attribute. A test sets up text and box, fills the fields, converts, then
// reads d and the log. Graphics accumulate, so a second conversion without fresh() adds to the
// first one's output.
constexpr int kDim = 2;

struct ug_pmi_leader_data : ug_dim2_read {
  gco_block block;
  int slot_index = kDim;
  void SetUp() override {
    ug_dim2_read::SetUp();
    progress_log.debug = 1;
    ASSERT_EQ(grow_gco_block(&block, 8), 0);
    for (int i = 0; i <= kDim; ++i) {
      block.slots[i].id = i;
      block.slots[i].header = create_entity_header(600, i == kDim ? GCO_DIMENSION2 : GCO_POINT, 0, 'm', 'y', 'y', 'n');
    }
    block.count = kDim + 1;
    fresh();
  }
  void TearDown() override {
    // The record also hangs on d, which the base fixture works with, so the slot lets go of it
    // before the block is freed; otherwise it could be freed twice.
    block.slots[kDim].record = nullptr;
    free_gco_block(&block);
    ug_dim2_read::TearDown();
  }
  // A record with one text at (5, 3, 0), plane = model, height 3.
  void fresh() {
    // The old record is replaced outright, so the slot must be pointed at the new one before the
    // next conversion.
    free_dimension2(&d);
    d = create_dimension2(0);
    block.slots[kDim].record = d;
    // The extents box lives on the slot, not in the record, so a new record alone would still see
    // the box of an earlier table row.
    remove_attributes_by_code(&block, kDim, 444445);
    gco::Gco_char_block2* t = create_dim2_char_block(0);
    t->origin[0] = 5, t->origin[1] = 3;
    // An identity orient makes plane coordinates equal model coordinates, so expected values can
    // be read straight from the input points.
    for (int i = 0; i < 3; ++i) t->orient[i][i] = 1;
    gco::stxt* s = create_dim2_text(0);
    s->params.height = 3.0;
    append_dim2_stxt(t, s);
    append_dim2_text(d, t);
  }
  // The box (0, 0) - (20, 10).
  void give_box() {
    // Corners go lower left, lower right, upper left, upper right, as x, y pairs.
    const double box[8] = {0, 0, 20, 0, 0, 10, 20, 10};
    ASSERT_EQ(set_dim_extents_attr(&block, kDim, box), 0);
  }
  // The log grows over a whole test, so a loop compares counts before and after a call instead of
  // asking whether the text is there at all.
  size_t count(const std::string& text) {
    const std::string all = log();
    size_t n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
  }
  const gco::graphics_line& line(int i) const { return d->graphics[i]->dim_graphics.dim_line; }
};

TEST_F(ug_pmi_leader_data, KindAndArrowheadTables) {
  struct kind_row {
    int value, dim_type, kind;
    const char* name;
  };
  // Value 2 depends on the record kind: with dim_type 12 it has no stub (kind 4), with 11 it is
  // plain. An unknown value such as 5 falls back to kind 0 under the name "?".
  for (const kind_row& r : {kind_row{0, -1, 0, "Plain"}, kind_row{1, -1, 1, "AllAround"}, kind_row{2, 12, 4, "PlainNoStub"},
                            kind_row{2, 11, 0, "Plain"}, kind_row{3, -1, 3, "FlagType"}, kind_row{4, -1, 5, "DatumType"},
                            kind_row{5, -1, 0, "?"}}) {
    int kind = -1;
    EXPECT_STREQ(pmi_leader_kind(r.value, r.dim_type, &kind), r.name) << r.value;
    EXPECT_EQ(kind, r.kind) << r.value;
  }
  struct arrow_row {
    int value, type, sub;
    const char* name;
  };
  // Values outside the table, 22 above it and -1 below it, both give type 1, sub type 1 and the
  // name "?".
  for (const arrow_row& r : {arrow_row{0, 1, 2, "ClosedArrow"}, arrow_row{6, 13, 1, "OpenDoubleArrow"},
                             arrow_row{8, 0, 0, "NoArrow"}, arrow_row{10, 2, 0, "CrossArrow"},
                             arrow_row{13, 3, 3, "FilledDot"}, arrow_row{17, 5, 3, "FilledDatumArrow"},
                             arrow_row{21, 12, 3, "BottomFilledArrow"}, arrow_row{22, 1, 1, "?"}, arrow_row{-1, 1, 1, "?"}}) {
    // Starting from -1, which no row expects, shows that both outputs are written for unknown
    // values too.
    int type = -1, sub = -1;
    EXPECT_STREQ(pmi_leader_arrowhead(r.value, &type, &sub), r.name) << r.value;
    EXPECT_EQ(type, r.type) << r.value;
    EXPECT_EQ(sub, r.sub) << r.value;
  }
}

TEST_F(ug_pmi_leader_data, StubOriginBySideBoxAndKind) {
  struct row {
    bool box;
    int dim_type, side, check, nx_kind;
    double ax, ay;
    double ex, ey;  // where the leader line ends: the stub start
    const char* message;
  };
  // Side 0 is left and 1 is right. A left stub of size 1 starts one unit left of its origin: text
  // origin (5, 3) gives (4, 3), and the middle of the box's left edge, (0, 5), gives (-1, 5).
  // Roughness (dim_type 14) doubles the stub, hence 7 and 3 around x = 5. The flag rows lie 0.005
  // and 0.004 off an edge and still count as on it. Datum leaders have no stub, so they end on the
  // edge midpoint facing the arrow; an arrow inside the box falls back to (0, 5).
  const row rows[] = {
      {false, -1, 0, 1, 0, 30, 5, 4, 3, nullptr},       // no box: text origin, side kept
      {true, -1, 0, 1, 0, 30, 5, 21, 5, "switch to RIGHT"},
      {true, -1, 1, 1, 0, -9, 5, -1, 5, "switch to LEFT"},
      {true, -1, 0, 0, 0, 30, 5, -1, 5, nullptr},       // no check: NX's side
      {true, 14, 1, 0, 0, 30, 5, 7, 3, nullptr},        // roughness: text origin
      {true, 14, 0, 0, 0, 30, 5, 3, 3, nullptr},
      {true, -1, 1, 0, 3, 0.005, 8, 1, 5, nullptr},     // flag on the left edge
      {true, -1, 0, 0, 3, 7, 10.004, -1, 10, nullptr},  // flag on the top edge
      {false, -1, 0, 0, 3, 30, 5, 4, 3, "Leader flag type but unable to determine orientation"},
      {false, -1, 0, 0, 4, 30, 5, 5, 3, "Leader datum type but unable to determine orientation"},
      {true, -1, 0, 0, 4, -5, 5, 0, 5, nullptr},
      {true, -1, 0, 0, 4, 25, 5, 20, 5, nullptr},
      {true, -1, 0, 0, 4, 10, -4, 10, 0, nullptr},
      {true, -1, 0, 0, 4, 10, 20, 10, 10, nullptr},
      {true, -1, 0, 0, 4, 10, 5, 0, 5, "Leader datum type but unable to determine orientation"},
  };
  for (const row& r : rows) {
    fresh();
    if (r.box) give_box();
    d->dim_type = r.dim_type;
    nx_read_options.check_stub = r.check;
    const size_t seen = r.message ? count(r.message) : 0;
    pmi_leader_fields f;
    f.arrow[0] = r.ax, f.arrow[1] = r.ay;
    f.stub_size = 1.0;
    f.stub_side = r.side;
    f.terminator_type = r.nx_kind;
    f.arrowhead = 8;
    ASSERT_EQ(pmi_leader_data_from_fields(f, &block, kDim, &slot_index), 0);
    // Datum kinds give a single line and the others add a stub line, so only the leader itself is
    // required here.
    ASSERT_GE(d->ngraphics, 1);
    EXPECT_DOUBLE_EQ(line(0).start.x, r.ax);
    EXPECT_NEAR(line(0).end.x, r.ex, 1e-12) << r.box << " " << r.dim_type << " " << r.nx_kind << " " << r.ax;
    EXPECT_NEAR(line(0).end.y, r.ey, 1e-12) << r.box << " " << r.dim_type << " " << r.nx_kind << " " << r.ax;
    if (r.message) {
      // Exactly one more occurrence means this row logged the message, not an earlier one with the
      // same text.
      EXPECT_EQ(count(r.message), seen + 1) << r.message;
    }
    EXPECT_TRUE(logged("INFO : Arrow Type = 8 (NoArrow)\n"));
  }
}

TEST_F(ug_pmi_leader_data, JogCountMismatchDrawsStraight) {
  pmi_leader_fields f;
  f.jog_size = 2;
  // One point is three coordinates, so a jog_size of 2 disagrees with the single point stored here
  // and the jogs are dropped.
  f.jog_points = {1, 1, 0};
  ASSERT_EQ(pmi_leader_data_from_fields(f, &block, kDim, &slot_index), 0);
  EXPECT_TRUE(logged("ERROR: leader jog count error (2 1)\n"));
  ASSERT_EQ(d->ngraphics, 1);
  EXPECT_EQ(line(0).end.x, 5.0);
  f.jog_size = 1;
  ASSERT_EQ(pmi_leader_data_from_fields(f, &block, kDim, &slot_index), 0);
  // The straight leader of the first call is still in the record: 1 + 2 = 3, and line(1) is the
  // new run from the arrow to the jog.
  ASSERT_EQ(d->ngraphics, 3);  // leader to the jog, jog to the stub
  EXPECT_EQ(line(1).end.x, 1.0);
}

TEST_F(ug_pmi_leader_data, ThroughNxOpenLeader) {
  give_box();
  NXOpen::Annotations::LeaderData l(0, NXOpen::Point3d(30, 5, 0), 2.0, NXOpen::Annotations::ArrowheadTypeFilledArrow,
                                    NXOpen::Annotations::LeaderData::LeaderSideRight,
                                    NXOpen::Annotations::LeaderData::LeaderTypePlain);
  ASSERT_EQ(get_pmi_leader_data(&l, &block, kDim, &slot_index), 0);
  ASSERT_EQ(d->ngraphics, 2);
  EXPECT_EQ(line(0).start.x, 30.0);
  // The right edge of the box is x = 20 and the stub is 2 long, so the leader stops at 22 and the
  // stub covers 22 to 20.
  EXPECT_EQ(line(0).end.x, 22.0);
  EXPECT_EQ(line(1).start.x, 22.0);
  EXPECT_EQ(line(1).end.x, 20.0);
  ASSERT_EQ(d->nsymbols, 1);
  EXPECT_EQ(d->term_symbols[0]->type, 1);
  EXPECT_EQ(d->term_symbols[0]->sub_type, 3);
  EXPECT_EQ(d->term_symbols[0]->length, 1.5);  // no preferences for this slot: from the text
  EXPECT_TRUE(logged("DEBG : End get_pmi_leader_data [0]\n"));
  // A null leader is accepted and reported as success.
  EXPECT_EQ(get_pmi_leader_data(nullptr, &block, kDim, &slot_index), 0);
}

// A datum target's symbol circle is its box: the side follows the circle's leftmost point,
// the stub grows by a quarter of the ID symbol size.
TEST_F(ug_pmi_leader_data, DatumTargetSideFromItsCircle) {
  struct row {
    double ax;
    int side;
    double ex;
  };
  // The circle of radius 5 about (50, 50) has its leftmost point at x = 45. An arrow at 46 is
  // right of it, although left of the centre, so the side turns right and the stub starts at 55 +
  // 1 = 56. An arrow at 40 turns it left: 45 - 1 = 44.
  for (const row& r : {row{46, 0, 56}, row{40, 1, 44}}) {
    fresh();
    give_box();  // the circle wins over the attribute
    d->dim_type = 12;
    dr_ug_dim2_add_arc(d, 12, 50, 50, 5.0, 0, 2 * M_PI, 1, 1, 1, -1.0);
    dr_ug_dim2_add_arc(d, 12, 50, 50, 2.0, 0, 2 * M_PI, 1, 1, 1, -1.0);  // not above the text height
    pmi_leader_fields f;
    f.arrow[0] = r.ax, f.arrow[1] = 50;
    f.stub_side = r.side;
    f.arrowhead = 8;
    ASSERT_EQ(pmi_datum_target_leader_data_from_fields(f, &block, kDim, &slot_index, false, 4.0), 0);
    // The two circles come first, so the leader is graphic 2 and its stub graphic 3.
    ASSERT_EQ(d->ngraphics, 4) << r.ax;
    EXPECT_DOUBLE_EQ(line(2).end.x, r.ex) << r.ax;
    EXPECT_DOUBLE_EQ(line(2).end.y, 50.0);
    EXPECT_EQ(d->nsymbols, 0);
  }
  EXPECT_TRUE(logged("INFO : StubSide is LEFT but arrow pt to the right of origin - switch to RIGHT\n"));
  EXPECT_TRUE(logged("INFO : StubSide is RIGHT but arrow pt to the left of origin - switch to LEFT\n"));
  EXPECT_TRUE(logged("INFO : Stub size (adj) = 1.000000 \n"));
}

TEST_F(ug_pmi_leader_data, DatumTargetDrawXIsACrossOfTheDraftAidTextSize) {
  ASSERT_EQ(UF_PART_new(path("t.prt").c_str(), UF_PART_metric, &part), 0);
  char row[] = "A1";
  char* rows[] = {row};
  const double at[3] = {10, 20, 0};
  tag_t note = 0;
  ASSERT_EQ(UF_DRF_create_note(1, rows, at, 0, &note), 0);
  int mpi[NXK_DRF_MPI] = {};
  double mpr[NXK_DRF_MPR] = {};
  char rad[NXK_TEXT_BUFSIZE] = {}, dia[NXK_TEXT_BUFSIZE] = {};
  ASSERT_EQ(UF_DRF_ask_object_preferences(note, mpi, mpr, rad, dia), 0);
  ASSERT_GT(mpr[44], 0.0);
  // The fallback length is half the text height, 1.5. The preference must differ from it, or the
  // length check below could not tell which source was used.
  ASSERT_NE(mpr[44], 1.5);
  pmi_leader_fields f;
  f.arrow[0] = 30;
  f.arrowhead = 8;
  f.terminator_type = 4;  // no datum leader here
  // The preferences are looked up through the slot's id, so it has to hold the note's tag; setting
  // it back to kDim later brings out the fallback.
  block.slots[kDim].id = static_cast<int>(note);
  ASSERT_EQ(pmi_datum_target_leader_data_from_fields(f, &block, kDim, &slot_index, true, 0.0), 0);
  ASSERT_EQ(d->nsymbols, 1);
  // Type 2, sub type 0 is the cross. Arrowhead 8 alone would draw no symbol, so the draw-X
  // argument overrides it.
  EXPECT_EQ(d->term_symbols[0]->type, 2);
  EXPECT_EQ(d->term_symbols[0]->sub_type, 0);
  EXPECT_EQ(d->term_symbols[0]->length, mpr[44]);
  EXPECT_TRUE(logged("INFO : Arrow Type = 8 (X-Arrow)\n"));
  EXPECT_TRUE(logged("INFO : Leader Type = 4 (?)\n"));
  // Without preferences the cross is sized from the text.
  block.slots[kDim].id = kDim;
  ASSERT_EQ(pmi_datum_target_leader_data_from_fields(f, &block, kDim, &slot_index, true, 0.0), 0);
  EXPECT_EQ(d->term_symbols[1]->length, 1.5);
}

}  // namespace
