// Drawing annotation as NX assorted-parts objects: what the saved part holds (arcs, arrows,
// lines, texts), the drawing offset, the arrowhead table, skipped and reported graphics,
// the frame writer and the KWQ prefix move.

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/assorted_dims.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/records/drawing.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"
#include "ug_block_fixture.h"
#include "ug_dim_text_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kDrawing = 3;  // slot ids differ from the indices
constexpr int kDim = 7;

// The assorted-parts payload of a "D" record.
struct ap_object {
  int kind = 0;
  std::vector<std::string> rows;
  // Four counts come first (arcs, arrows, lines, texts), then one type for each arrow, then one
  // segment count for each line.
  std::vector<int> ints;
  // One flat run in a fixed order: five numbers per arc (centre, radius, start and end angle),
  // three per arrow (position, angle), four per line segment and two per text. An accessor has to
  // step over all groups ahead of its own, so a change to one group's width moves the offsets of
  // those after it.
  std::vector<double> reals;
  int narcs() const { return ints[0]; }
  int narrows() const { return ints[1]; }
  int nlines() const { return ints[2]; }
  int ntexts() const { return ints[3]; }
  std::vector<double> arc(int i) const { return slice(5 * i, 5); }
  int arrow_type(int i) const { return ints[4 + i]; }
  std::vector<double> arrow(int i) const { return slice(5 * narcs() + 3 * i, 3); }
  int segments(int i) const { return ints[4 + narrows() + i]; }
  // All segments of all lines, four numbers each.
  std::vector<double> line_reals() const {
    int n = 0;
    for (int i = 0; i < nlines(); ++i) n += segments(i);
    return slice(5 * narcs() + 3 * narrows(), 4 * n);
  }
  std::vector<double> text_origin(int i) const {
    int n = 0;
    for (int k = 0; k < nlines(); ++k) n += segments(k);
    // With no arcs, two arrows and three lines of one segment each, n is 3 and text 0 starts at 0
    // + 6 + 12 = 18.
    return slice(5 * narcs() + 3 * narrows() + 4 * n + 2 * i, 2);
  }
  std::vector<double> slice(int at, int n) const {
    return std::vector<double>(reals.begin() + at, reals.begin() + at + n);
  }
};

// Walks the fields with a single cursor. The variable parts are led by their own counts, so a
// block the tests don't need still has to be stepped over by its exact length, or everything read
// after it is misaligned.
ap_object parse_drf(const nxk_prt_record& r) {
  ap_object o;
  const std::vector<std::string>& f = r.fields;
  size_t i = 1;
  o.kind = std::stoi(f[i++]);
  i += 1 + 1 + 3;  // view, value, origin
  const int nd = std::stoi(f[i++]);
  i += 7 * nd;
  const int nrows = std::stoi(f[i++]);
  for (int k = 0; k < nrows; ++k) o.rows.push_back(f[i++]);
  const int na = std::stoi(f[i++]);
  for (int k = 0; k < na; ++k) {
    ++i;
    i += std::stoi(f[i++]);
  }
  const int ni = std::stoi(f[i++]);
  for (int k = 0; k < ni; ++k) o.ints.push_back(std::stoi(f[i++]));
  // This block is skipped whole: its count field plus as many fields as the count says. The reals
  // follow it.
  i += std::stoi(f[i]) + 1;
  const int nr = std::stoi(f[i++]);
  for (int k = 0; k < nr; ++k) o.reals.push_back(std::stod(f[i++]));
  return o;
}

// The size check returns from this helper only, so the calling test goes on after a mismatch; it
// does keep the loop from indexing past the shorter vector.
void expect_near(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << "at " << i;
}

// The graphics are indices into the dimension's graphics in the order the test added them, and the
// angle is in degrees: 180 is saved as pi.
gco::dim2_symbol* symbol(int type, int sub_type, double x, double y, double angle,
                         std::vector<int32_t> graphics) {
  auto* s = new gco::dim2_symbol;
  s->type = type;
  s->sub_type = sub_type;
  s->position = {x, y};
  s->angle = angle;
  s->ngraphics = static_cast<int>(graphics.size());
  s->graphics = new int32_t[graphics.size()];
  for (size_t i = 0; i < graphics.size(); ++i) s->graphics[i] = graphics[i];
  return s;
}

// Stores the symbol pointers themselves, so each symbol must be a heap object that nothing else
// frees. A symbol's place in the list is the number used in the log.
void add_symbols(gco::dimension2* d, std::vector<gco::dim2_symbol*> s) {
  d->nsymbols = static_cast<int>(s.size());
  d->term_symbols = new gco::dim2_symbol*[s.size()];
  for (size_t i = 0; i < s.size(); ++i) d->term_symbols[i] = s[i];
}

// Subtype 1 marks an arc. The four zero coordinates only fill the line arguments of graphic(); the
// geometry is set through dim_arc, with angles in radians.
gco::graphics* arc(dimtext::dim& d, int type, double cx, double cy, double r, double a0, double a1) {
  gco::graphics* g = d.graphic(type, 1, 0, 0, 0, 0);
  g->dim_graphics.dim_arc = {{cx, cy}, r, a0, a1};
  return g;
}

struct assorted_dims : ug_fixture {
  ugtest::fixture_block block;
  dimtext::text_state texts;
  // Taken when the fixture is constructed, before a test can change the global option, so that
  // TearDown can put it back.
  int kwq = read_options.kwq;
  dimtext::dim* owned = nullptr;
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    tag_t p = 0;
    ASSERT_EQ(UF_PART_new(path("a.prt").c_str(), UF_PART_metric, &p), 0);
    gco::drawing* dr = create_drawing(-1);
    // The corner that the writer subtracts from every position: a point at (110, 60) is saved as
    // (10, 10). Being neither zero nor square, it shows up a missing shift or swapped axes.
    dr->extents.min_extent = {100.0, 50.0};
    block.put(kDrawing, 30, GCO_DRAWING, dr);
    // Cleared after the part is set up, so a non-zero status seen by a test comes from the write
    // itself.
    run_status.write_status = 0;
  }
  void TearDown() override {
    read_options.kwq = kwq;
    // The test's local dim is already destroyed when TearDown runs, so the slot must let go of its
    // pointer before the block is torn down.
    block.b.slots[kDim].record = nullptr;  // the test's dim owns it
    ug_fixture::TearDown();
  }
  void put(dimtext::dim& d) { block.put(kDim, 70, GCO_DIMENSION2, d.d); }
  int write(tag_t* tag) {
    return create_non_associative_dimension2_ug(&block.b, block.b.count, kDim, kDrawing, tag);
  }
  // Reads the part back from disk rather than from the session, so it must follow a write. Only
  // the first "D" record is parsed, which is enough as each test saves one dimension.
  ap_object saved() {
    EXPECT_EQ(UF_PART_save(), 0);
    std::vector<nxk_prt_record> records;
    EXPECT_EQ(read_prt(path("a.prt"), &records), 0);
    const nxk_prt_record* r = first(records, "D");
    EXPECT_NE(r, nullptr);
    return r ? parse_drf(*r) : ap_object();
  }
};

TEST_F(assorted_dims, arrows_take_their_lines_the_rest_is_written_shifted_by_the_drawing) {
  dimtext::dim d;
  d.graphic(0, 0, 110, 60, 150, 60);   // 0 dimension line, half drawn by the first arrow
  d.graphic(1, 0, 110, 55, 110, 70);   // 1 extension line
  d.graphic(1, 0, 150, 55, 150, 70);   // 2 extension line
  d.graphic(0, 0, 110, 60, 113, 61);   // 3 arrow stroke
  d.graphic(0, 0, 150, 60, 147, 61);   // 4 arrow stroke
  // An invisible graphic is dropped. Of the six graphics, two go with the arrows and this one is
  // hidden, which leaves the three lines expected below.
  d.graphic(0, 0, 0, 0, 1, 1)->visible = 'n';
  // Strokes 3 and 4 belong to the symbols, so they are replaced by NX arrows and must not be saved
  // as lines as well.
  add_symbols(d.d, {symbol(1, 0, 110, 60, 180, {3}), symbol(1, 1, 150, 60, 0, {4})});
  d.add(dimtext::block({dimtext::stxt("40", 1, 1, 125, 62)}, 125, 62));
  d.d->associative = 'y';
  put(d);
  tag_t tag = 0;
  ASSERT_EQ(write(&tag), 0);
  EXPECT_NE(tag, 0u);
  // The writer changes the caller's record: once written this way, the dimension no longer counts
  // as associative.
  EXPECT_EQ(d.d->associative, 'n');
  const ap_object o = saved();
  EXPECT_EQ(o.kind, 15);
  ASSERT_EQ(o.narrows(), 2);
  EXPECT_EQ(o.arrow_type(0), 1);
  EXPECT_EQ(o.arrow_type(1), 2);
  expect_near(o.arrow(0), {10, 10, kPi});
  expect_near(o.arrow(1), {50, 10, 0});
  EXPECT_EQ(o.narcs(), 0);
  ASSERT_EQ(o.nlines(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(o.segments(i), 1);
  expect_near(o.line_reals(), {10, 10, 50, 10, 10, 5, 10, 20, 50, 5, 50, 20});
  ASSERT_EQ(o.ntexts(), 1);
  EXPECT_EQ(o.rows[0], "40");
  // The text origin is shifted like the lines: 125 - 100 and 62 - 50.
  expect_near(o.text_origin(0), {25, 12});
  EXPECT_EQ(run_status.write_status, 0);
}

TEST_F(assorted_dims, arrowhead_table) {
  struct row {
    int type, sub_type, nx;
  } rows[] = {{0, 0, 6}, {1, 0, 1}, {1, 1, 2}, {1, 2, 1}, {2, 0, 3}, {6, 0, 3}, {7, 0, 3},
              {3, 0, 4}, {4, 0, 5}, {5, 0, 7}, {8, 0, 0}, {-1, 0, 0}};
  for (const row& r : rows)
    EXPECT_EQ(drawing_arrow_type(r.type, r.sub_type), r.nx) << r.type << "/" << r.sub_type;
}

TEST_F(assorted_dims, unknown_symbol_is_warned_and_its_graphics_stay) {
  dimtext::dim d;
  d.graphic(0, 0, 100, 50, 110, 50);
  // Type 9 has no arrowhead. Its graphic 0 is therefore not claimed by an arrow and is still saved
  // as a line, and the call succeeds with a warning.
  add_symbols(d.d, {symbol(9, 0, 100, 50, 0, {0})});
  put(d);
  tag_t tag = 0;
  ASSERT_EQ(write(&tag), 0);
  EXPECT_TRUE(logged("Warning - Dimension 7 Symbol 0 - processed as graphics"));
  const ap_object o = saved();
  EXPECT_EQ(o.narrows(), 0);
  ASSERT_EQ(o.nlines(), 1);
  expect_near(o.line_reals(), {0, 0, 10, 0});
}

TEST_F(assorted_dims, arc_end_angles_are_normalised_and_conics_reported) {
  dimtext::dim d;
  arc(d, 0, 120, 60, 5, 1.0, 0.5);          // ends below its start: 2 pi added
  arc(d, 0, 120, 60, 5, 0.5, 0.5 + 7.0);    // over a turn: cut to one
  d.graphic(0, 2, 0, 0, 0, 0);              // conic: not on a drawing
  // Placed after the conic to show that the bad graphic is passed over and the loop goes on.
  arc(d, 0, 130, 70, 2, 0.0, 1.0);
  put(d);
  tag_t tag = 0;
  // A reported graphic doesn't fail the call: the rest is still created and 0 returned, and only
  // write_status records the error.
  ASSERT_EQ(write(&tag), 0);
  EXPECT_TRUE(logged("Error - Invalid DIM2 Graphics subtype 2 dimension 7"));
  EXPECT_EQ(run_status.write_status, 1);
  const ap_object o = saved();
  ASSERT_EQ(o.narcs(), 3);
  expect_near(o.arc(0), {20, 10, 5, 1.0, 0.5 + 2 * kPi});
  // The span of 7.0 exceeds 2 pi (about 6.283), so the end becomes the start plus one full turn.
  expect_near(o.arc(1), {20, 10, 5, 0.5, 0.5 + 2 * kPi});
  expect_near(o.arc(2), {30, 20, 2, 0.0, 1.0});
  // One added turn is not enough here: 1 - 5 pi needs three to rise above the start, giving 1 +
  // pi.
  EXPECT_NEAR(normalised_end_angle(1.0, 1.0 - 5 * kPi), 1.0 + kPi, 1e-12);
}

TEST_F(assorted_dims, failed_creation_is_an_error) {
  dimtext::dim d;  // nothing to draw: NX refuses an empty object
  put(d);
  // Preset to a non-zero value, so the check for 0 proves that the writer clears the tag on
  // failure.
  tag_t tag = 5;
  EXPECT_EQ(write(&tag), -1);
  EXPECT_EQ(tag, 0u);
  EXPECT_TRUE(logged("Error creating non-associative UG dimension "));
  EXPECT_TRUE(logged("from UF_DRF_create_assortpart_dim"));
  EXPECT_EQ(run_status.write_status, 1);
}

TEST_F(assorted_dims, frame_writer_leaves_frame_lines_to_the_texts) {
  dimtext::dim d;
  d.graphic(4, 0, 100, 50, 120, 50);  // frame line
  d.graphic(2, 0, 90, 40, 100, 50);   // leader
  d.add(dimtext::block({dimtext::stxt("AB", 1, 1, 102, 52)}, 102, 52));
  put(d);
  // The frame writer takes a separate copy of the dimension, built here with the same content as
  // the record in the slot. It is the copy whose associative flag is checked afterwards.
  dimtext::dim copy;
  copy.graphic(4, 0, 100, 50, 120, 50);
  copy.graphic(2, 0, 90, 40, 100, 50);
  copy.add(dimtext::block({dimtext::stxt("AB", 1, 1, 102, 52)}, 102, 52));
  tag_t tag = 0;
  ASSERT_EQ(create_non_assoc_dim2_with_frame_ug(&block.b, block.b.count, kDim, kDrawing, copy.d,
                                                'y', 1, 1, &tag),
            0);
  EXPECT_EQ(copy.d->associative, 'n');
  const ap_object o = saved();
  ASSERT_EQ(o.nlines(), 1);
  // Only the leader is left as a line. It starts outside the drawing's corner, so negative
  // coordinates are valid: 90 - 100 and 40 - 50.
  expect_near(o.line_reals(), {-10, -10, 0, 0});
  ASSERT_GE(o.ntexts(), 1);
  // Only a search, since the row may hold more than the plain text.
  EXPECT_NE(o.rows[0].find("AB"), std::string::npos);
  // The row sits at its sub-text's origin, relative to the drawing's corner too.
  expect_near(o.text_origin(0), {2, 2});
}

TEST_F(assorted_dims, frame_writer_without_texts_creates_nothing) {
  dimtext::dim d;
  d.graphic(2, 0, 90, 40, 100, 50);
  put(d);
  tag_t tag = 0;
  // With no copy passed and no text in the record, the writer gives up before it calls NX, yet
  // logs the same error line as a refused creation.
  EXPECT_EQ(create_non_assoc_dim2_with_frame_ug(&block.b, block.b.count, kDim, kDrawing, nullptr,
                                                'y', 1, 1, &tag),
            -1);
  EXPECT_EQ(tag, 0u);
  EXPECT_FALSE(called("UF_DRF_create_assortpart_dim"));
  EXPECT_TRUE(logged("Error creating non-associative UG dimension "));
}

TEST_F(assorted_dims, kwq_prefix_moves_back_by_height_times_factor) {
  env("QVL_ADJUST_PREFIX_ORIGIN", "0.5");
  // Builds a one-line text and returns its sub-text, which stays in the dimension, so a later move
  // can be read through the pointer.
  auto make = [](dimtext::dim& d, int dim_type, int font, double angle) {
    d.d->dim_type = dim_type;
    gco::stxt* s = dimtext::stxt("R", 1, 1, 10, 20, 3.5);
    s->params.font_id = font;
    gco::Gco_char_block2* t = d.add(dimtext::block({s}, 10, 20, 'l', 'b', angle));
    t->nlines = 1;
    return s;
  };
  dimtext::dim lin;
  gco::stxt* s = make(lin, 0, 9, 0.0);
  EXPECT_EQ(adjust_prefix_origin(lin.d), 1);
  // The shift is height 3.5 times factor 0.5, or 1.75, against the text's direction: along x at
  // angle 0, along y at pi / 2.
  EXPECT_NEAR(s->origin.x, 10 - 1.75, 1e-12);
  EXPECT_NEAR(s->origin.y, 20, 1e-12);
  dimtext::dim up;
  s = make(up, 0, 9, kPi / 2);
  EXPECT_EQ(adjust_prefix_origin(up.d), 1);
  EXPECT_NEAR(s->origin.x, 10, 1e-12);
  EXPECT_NEAR(s->origin.y, 20 - 1.75, 1e-12);
  dimtext::dim other_font, radial;
  // The comma operator runs make first and then passes the finished dimension. Another font or
  // another dim_type means no move and a result of 0, as does an unset variable further down.
  EXPECT_EQ(adjust_prefix_origin((make(other_font, 0, 1, 0.0), other_font.d)), 0);
  EXPECT_EQ(adjust_prefix_origin((make(radial, 1, 9, 0.0), radial.d)), 0);
  env("QVL_ADJUST_PREFIX_ORIGIN", nullptr);
  dimtext::dim unset;
  EXPECT_EQ(adjust_prefix_origin((make(unset, 0, 9, 0.0), unset.d)), 0);

  // The writer moves it only in KWQ mode.
  env("QVL_ADJUST_PREFIX_ORIGIN", "0.5");
  read_options.kwq = 1;
  dimtext::dim w;
  s = make(w, 0, 9, 0.0);
  put(w);
  tag_t tag = 0;
  ASSERT_EQ(write(&tag), 0);
  // The move is made in the record that was passed in, not just in what goes to NX.
  EXPECT_NEAR(s->origin.x, 10 - 1.75, 1e-12);
}

}  // namespace
