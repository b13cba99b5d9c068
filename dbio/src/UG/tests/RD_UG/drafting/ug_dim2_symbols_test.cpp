// Balloon outlines and user-defined symbol strokes read back into a dimension2, from stand-in
// ID symbols made by the creators and a part file holding a user-defined symbol.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/drafting/dim2_symbols.h"
#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/run_state.h"
#include "platform/nxopen/uf.h"
#include "support/ug_dim2_read_fixture.h"

namespace {

// Makes ID symbols and user-defined symbols and checks the frame, sizes and graphics that the two
// readers put into the dimension2 record `d`. The ID symbol tests get a tag from id_symbol(), hand
// it to dr_ug_dim2_id_symbol with the preference arrays mpi and mpr, and then look at the first
// text's frame and at g(i). The stroke tests have load() write and open a small part file whose
// symbol is spelled out as integers and reals. The readers add to `d`, so a test that reads a
// second symbol frees the record and creates a new one first.
constexpr double kPi = 3.14159265358979323846;

// mpi and mpr are the preferences handed to the readers, zero unless a test sets an entry. NX
// numbers preferences from 1, so MPI n sits at mpi[n - 1] and MPR n at mpr[n - 1].
struct ug_dim2_symbols : ug_dim2_read {
  int mpi[NXK_DRF_MPI] = {};
  double mpr[NXK_DRF_MPR] = {};
  // An ID symbol of `type` and size 10 at (x0, y0).
  tag_t id_symbol(int type, double x0, double y0) {
    // The part is created on first use and shared by later calls in the same test. The checks here
    // are EXPECT because a gtest ASSERT cannot leave a function that returns a value.
    if (!part) {
      EXPECT_EQ(UF_PART_new(path("s.prt").c_str(), UF_PART_metric, &part), 0);
    }
    int pi[NXK_DRF_MPI];
    double pr[NXK_DRF_MPR];
    char rad[NXK_DRF_SYMBOL_BUFSIZE + 1], dia[NXK_DRF_SYMBOL_BUFSIZE + 1];
    // The session preferences are read whole and set back whole, so the symbol size is the one
    // value that changes.
    EXPECT_EQ(UF_DRF_ask_preferences(pi, pr, rad, dia), 0);
    pr[10] = 10.0;  // MPR 11 ID symbol size
    EXPECT_EQ(UF_DRF_set_preferences(pi, pr, rad, dia), 0);
    const double o[3] = {x0, y0, 0};
    tag_t t = 0;
    EXPECT_EQ(UF_DRF_create_id_symbol(type, "1", "", o, 0, 0, 0, nullptr, &t), 0);
    return t;
  }
  // The index is not checked, so tests assert ngraphics first. The reference dies with `d`.
  const gco::graphics& g(int i) { return *d->graphics[i]; }
};

TEST_F(ug_dim2_symbols, CircleOfSizeTenIsOneFramedArc) {
  mpi[59] = 3, mpi[60] = 5, mpi[61] = 7;  // MPI 60-62: colour, font, density 7 not kept
  ASSERT_EQ(dr_ug_dim2_id_symbol(d, mpi, mpr, id_symbol(1, 2, 3)), 0);
  // The frame hangs on a text, so a record that had none ends up with exactly one.
  ASSERT_EQ(d->ntext, 1);
  const gco::dim2_frame& f = *d->text[0]->frame;
  EXPECT_EQ(f.type, 7);
  EXPECT_DOUBLE_EQ(f.length, 10);
  EXPECT_DOUBLE_EQ(f.height, 10);
  EXPECT_EQ(f.end_size, -1.0);
  EXPECT_EQ(f.colour, get_ug_colour_rgb(3));
  EXPECT_EQ(f.line_font, 5);
  EXPECT_EQ(f.line_density, 1);
  ASSERT_EQ(d->ngraphics, 1);
  ASSERT_EQ(f.ngraphics, 1);
  // frame.graphics holds indexes into d->graphics, not pointers: entry 0 names g(0).
  EXPECT_EQ(f.graphics[0], 0);
  EXPECT_EQ(g(0).type, 4);
  // sub_type says which member of dim_graphics to read: 1 for dim_arc, 0 for dim_line.
  EXPECT_EQ(g(0).sub_type, 1);
  const gco::graphics_arc& a = g(0).dim_graphics.dim_arc;
  EXPECT_EQ(a.origin.x, 2);
  EXPECT_EQ(a.origin.y, 3);
  // The symbol size is the diameter: 10 / 2 = 5.
  EXPECT_DOUBLE_EQ(a.radius, 5);
  EXPECT_EQ(a.start_angle, 0);
  EXPECT_DOUBLE_EQ(a.end_angle, 2 * kPi);
}

TEST_F(ug_dim2_symbols, PolygonsCloseWithCornersByTheirSize) {
  // `lines` counts the divider where there is one; half_x and half_y are the largest distances of
  // a corner from the centre.
  struct row { int type, frame, lines; double half_x, half_y; };
  // The size is the square's diagonal, not its side: the side is 10 / 1.41421 = 7.0711, so a
  // corner lies 3.5355 from the centre along X and along Y.
  const double h = 10 / std::sqrt(2.0) / 2;  // 3.5355
  // The hexagon has corners on the X axis at 5, and its flat sides lie at 5 x sin 60 = 4.3301,
  // which is 10 x sqrt(3) / 4. Types 4 and 6 expect one line more than 3 and 5, the divider.
  const row rows[] = {{3, 12, 4, h, h}, {4, 16, 5, h, h}, {5, 14, 6, 5, 10 * std::sqrt(3.0) / 4},
                      {6, 17, 7, 5, 10 * std::sqrt(3.0) / 4}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.type);
    // A new record per row makes the counts and the index of the first line start again from 0.
    free_dimension2(&d);
    d = create_dimension2(0);
    ASSERT_EQ(dr_ug_dim2_id_symbol(d, mpi, mpr, id_symbol(r.type, 0, 0)), 0);
    EXPECT_EQ(d->text[0]->frame->type, r.frame);
    ASSERT_EQ(d->ngraphics, r.lines);
    ASSERT_EQ(d->text[0]->frame->ngraphics, r.lines);
    const int first = r.type % 2 == 0 ? 1 : 0;  // the divided kinds: the divider first
    const int sides = r.lines - first;
    double max_x = 0, max_y = 0;
    for (int k = 0; k < sides; ++k) {
      const gco::graphics_line& l = g(first + k).dim_graphics.dim_line;
      // The modulo wraps the last side to the first, which is what proves the outline closed: with
      // 4 sides, k = 3 compares with side 0. The divider stays out of the chain.
      const gco::graphics_line& next = g(first + (k + 1) % sides).dim_graphics.dim_line;
      EXPECT_NEAR(l.end.x, next.start.x, 1e-12);
      EXPECT_NEAR(l.end.y, next.start.y, 1e-12);
      // Start points are enough for the extents, because the end of each side was just shown to be
      // the next one's start.
      max_x = std::fmax(max_x, std::fabs(l.start.x));
      max_y = std::fmax(max_y, std::fabs(l.start.y));
    }
    EXPECT_NEAR(max_x, r.half_x, 1e-12);
    EXPECT_NEAR(max_y, r.half_y, 1e-12);
    if (first) {
      EXPECT_EQ(g(0).dim_graphics.dim_line.start.y, 0);
    }
  }
  // The square's first corner is the upper left.
  free_dimension2(&d);
  d = create_dimension2(0);
  ASSERT_EQ(dr_ug_dim2_id_symbol(d, mpi, mpr, id_symbol(3, 0, 0)), 0);
  EXPECT_NEAR(g(0).dim_graphics.dim_line.start.x, -3.5355339, 1e-7);
  EXPECT_NEAR(g(0).dim_graphics.dim_line.start.y, 3.5355339, 1e-7);
}

TEST_F(ug_dim2_symbols, RoundedBoxIsTwiceTheDraftAidTextSizeHigh) {
  // Text size 2 gives height 2 x 2 = 4 and end radius 2, while the length stays at the symbol size
  // 10. The ends are therefore centred 10 / 2 - 2 = 3 either side of x0 = 1, at -2 and 4.
  mpr[44] = 2.0;  // MPR 45 drafting aid text size
  ASSERT_EQ(dr_ug_dim2_id_symbol(d, mpi, mpr, id_symbol(10, 1, 2)), 0);
  const gco::dim2_frame& f = *d->text[0]->frame;
  EXPECT_EQ(f.type, 5);
  EXPECT_DOUBLE_EQ(f.length, 10);
  EXPECT_DOUBLE_EQ(f.height, 4);
  EXPECT_DOUBLE_EQ(f.end_size, 2);
  ASSERT_EQ(d->ngraphics, 4);
  // Ends of radius 2 about x0 -+ 3, joined by the lines at y0 +- 2: the outline closes.
  const gco::graphics_arc& left = g(0).dim_graphics.dim_arc;
  const gco::graphics_arc& right = g(1).dim_graphics.dim_arc;
  EXPECT_NEAR(left.origin.x, -2, 1e-12);
  EXPECT_NEAR(right.origin.x, 4, 1e-12);
  EXPECT_EQ(left.radius, 2);
  const gco::graphics_line& top = g(2).dim_graphics.dim_line;
  // The left arc's start angle must lead to the point where the top line begins, so the direction
  // of the arc matters as well as its centre and radius.
  EXPECT_NEAR(left.origin.x + 2 * std::cos(left.start_angle), top.start.x, 1e-12);
  EXPECT_NEAR(left.origin.y + 2 * std::sin(left.start_angle), top.start.y, 1e-12);
  EXPECT_NEAR(right.origin.y + 2 * std::sin(right.end_angle), top.end.y, 1e-12);
  EXPECT_NEAR(top.start.y, 4, 1e-12);
}

TEST_F(ug_dim2_symbols, DividedCircleUsesItsOwnLineAndArc) {
  ASSERT_EQ(dr_ug_dim2_id_symbol(d, mpi, mpr, id_symbol(2, 1, 1)), 0);
  // The order is fixed: the divider at index 0, then the circle at index 1.
  ASSERT_EQ(d->ngraphics, 2);
  EXPECT_EQ(d->text[0]->frame->type, 15);
  EXPECT_EQ(g(0).sub_type, 0);
  EXPECT_EQ(g(1).sub_type, 1);
  EXPECT_NEAR(g(0).dim_graphics.dim_line.end.x - g(0).dim_graphics.dim_line.start.x, 10, 1e-12);
  EXPECT_DOUBLE_EQ(g(1).dim_graphics.dim_arc.radius, 5);
  // The quarter circle adds the vertical line first.
  free_dimension2(&d);
  d = create_dimension2(0);
  ASSERT_EQ(dr_ug_dim2_id_symbol(d, mpi, mpr, id_symbol(9, 0, 0)), 0);
  ASSERT_EQ(d->ngraphics, 3);
  EXPECT_EQ(d->text[0]->frame->type, 18);
  EXPECT_EQ(g(0).dim_graphics.dim_line.start.y, 5);
  EXPECT_EQ(g(0).dim_graphics.dim_line.end.y, -5);
}

TEST_F(ug_dim2_symbols, FrameGoesOnExistingFirstText) {
  // With two texts already there no third is added, and the frame goes on text[0] alone.
  append_dim2_text(d, create_dim2_char_block(0));
  append_dim2_text(d, create_dim2_char_block(0));
  ASSERT_EQ(dr_ug_dim2_id_symbol(d, mpi, mpr, id_symbol(7, 0, 0)), 0);
  EXPECT_EQ(d->ntext, 2);
  ASSERT_NE(d->text[0]->frame, nullptr);
  EXPECT_EQ(d->text[0]->frame->type, 8);
  EXPECT_EQ(d->text[1]->frame, nullptr);
  EXPECT_EQ(d->ngraphics, 3);
}

TEST_F(ug_dim2_symbols, NotAnIdSymbolIsAnErrorAndChangesNothing) {
  // This call also creates the part in which the note is then made.
  const tag_t sym = id_symbol(1, 0, 0);
  ASSERT_NE(sym, 0u);
  tag_t note = 0;
  const double o[3] = {0, 0, 0};
  char row[] = "A";
  char* rows[] = {row};
  ASSERT_EQ(UF_DRF_create_note(1, rows, o, 0, &note), 0);
  EXPECT_NE(dr_ug_dim2_id_symbol(d, mpi, mpr, note), 0);
  EXPECT_TRUE(logged("asking ID symbol information for tag"));
  // A wrong tag is a read error here, and the record must come out without a text or graphics.
  EXPECT_EQ(run_status.read_status, 1);
  EXPECT_EQ(d->ntext, 0);
  EXPECT_EQ(d->ngraphics, 0);
}

// A part file with one user-defined symbol: anchor (anchor_xyz), angle, length, height and
// the characters as ints (count, then per character anchor, point count, status x y ...).
struct ug_dim2_ud_symbol : ug_dim2_symbols {
  // Wraps `ints` and `reals` in a part file, opens it and returns the tag of the first object
  // found. `reals` must hold six numbers (anchor x y z, angle, length, height), because the record
  // text below states the count 6.
  tag_t load(const std::string& ints, const std::string& reals) {
    std::string prefs;
    {
      // The preference snapshot of the committed fixture's symbol.
      FILE* f = std::fopen((std::string(CAD_TESTDATA_DIR) + "/nx/pmi_fixtures.prt").c_str(), "rb");
      EXPECT_NE(f, nullptr);
      char buf[8192];
      std::string text;
      // The loop tests `f` itself, since a failed EXPECT does not stop the function.
      for (size_t n; f && (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
      if (f) std::fclose(f);
      // The preferences are found by text: the line that starts with this prefix, then whatever
      // follows the marker. Changing that record in the fixture file means changing both strings.
      const size_t at = text.find("D 2 340 ");
      const size_t nl = text.find('\n', at);
      const std::string line = text.substr(at, nl - at);
      const size_t p = line.find(" 6 1 2 0 30 12 4 ");
      EXPECT_NE(p, std::string::npos);
      prefs = line.substr(p + std::string(" 6 1 2 0 30 12 4 ").size());
    }
    // The record gives the number of integers before the integers, so they are counted as runs of
    // non-blanks: "1 0 2 1 0 0 0 10 5" counts 9.
    int count = 0;
    for (size_t i = 0; i < ints.size();) {
      while (i < ints.size() && ints[i] == ' ') ++i;
      // Without this test, trailing blanks would count as one more number.
      if (i < ints.size()) ++count;
      while (i < ints.size() && ints[i] != ' ') ++i;
    }
    // col=6 is the colour the stroke test later expects on its lines.
    const std::string text = "NXKPRT 1\nPART 1 0.0254 0.5 14\nLAYERS 1 0\nDEFAULTS 1 0 0\n"
                             "DISPLAY 1 20 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0\n"
                             "O 1 25 10 lay=1 col=6 font=0 wid=0 blank=0 name=0\"\"\n"
                             "D 1 340 view=0 0 0 0 0 0 1 1\"U\" 0 " +
                             std::to_string(count) + " " + ints + " 0 6 " + reals + " " + prefs +
                             "\nEND\n";
    const std::string file = path("ud.prt");
    FILE* f = std::fopen(file.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    std::vector<nxk_prt_record> recs;
    std::string fault;
    // Parsing the same text directly puts the parser's own message in the test output if the
    // record is malformed.
    EXPECT_EQ(nxk_read_part_text(text, &recs, &fault), 0) << fault;
    nx_load_status st;
    EXPECT_EQ(UF_PART_open(file.c_str(), &part, &st), 0);
    // A null tag starts the cycle at the first object.
    tag_t t = 0;
    EXPECT_EQ(UF_OBJ_cycle_all(part, &t), 0);
    return t;
  }
};

TEST_F(ug_dim2_ud_symbol, MoveDrawDrawGivesTwoLinesFromTheAnchor) {
  // Anchor 1290 = X 10, Y 10 on the grid; length and height 127 make grid units model units.
  const tag_t sym = load("1 1290 3 1 10 10 0 20 10 0 20 30", "100 200 0 0 127 127");
  ASSERT_NE(sym, 0u);
  ASSERT_EQ(dr_ug_dim2_ud_symbol(d, mpi, mpr, sym), 0);
  ASSERT_EQ(d->ngraphics, 2);
  const gco::graphics_line& a = g(0).dim_graphics.dim_line;
  const gco::graphics_line& b = g(1).dim_graphics.dim_line;
  // The anchor (100, 200) less the font anchor (10, 10) is the base; the pen moves to
  // base + (10, 10) = the anchor itself.
  EXPECT_NEAR(a.start.x, 100, 1e-9);
  EXPECT_NEAR(a.start.y, 200, 1e-9);
  EXPECT_NEAR(a.end.x, 110, 1e-9);
  EXPECT_NEAR(a.end.y, 200, 1e-9);
  EXPECT_NEAR(b.start.x, 110, 1e-9);
  EXPECT_NEAR(b.end.x, 110, 1e-9);
  // 200 - 10 + 30 = 220: base plus grid point.
  EXPECT_NEAR(b.end.y, 220, 1e-9);
  EXPECT_EQ(g(0).type, -1);
  EXPECT_EQ(g(0).colour, get_ug_colour_rgb(6));
  EXPECT_EQ(g(0).line_width, -1.0);
}

TEST_F(ug_dim2_ud_symbol, TurnedAndScaledStrokes) {
  // 90 degrees, length 254 (2 per grid unit), height 127; anchor 0 so the base is the anchor.
  const tag_t sym = load("1 0 2 1 0 0 0 10 5", "1 1 0 90 254 127");
  ASSERT_EQ(dr_ug_dim2_ud_symbol(d, mpi, mpr, sym), 0);
  ASSERT_EQ(d->ngraphics, 1);
  const gco::graphics_line& l = g(0).dim_graphics.dim_line;
  EXPECT_NEAR(l.start.x, 1, 1e-9);
  EXPECT_NEAR(l.start.y, 1, 1e-9);
  // (20, 5) turned a quarter: (-5, 20).
  EXPECT_NEAR(l.end.x, 1 - 5, 1e-9);
  EXPECT_NEAR(l.end.y, 1 + 20, 1e-9);
}

TEST_F(ug_dim2_ud_symbol, CharacterWithoutPointsAddsNothing) {
  // The first character has no points and the second has a single move, so neither draws. The
  // empty one must still be stepped over correctly for the second to be read.
  const tag_t sym = load("2 0 0 0 1 1 0 0", "0 0 0 0 127 127");
  ASSERT_EQ(dr_ug_dim2_ud_symbol(d, mpi, mpr, sym), 0);
  EXPECT_EQ(d->ngraphics, 0);
}

TEST_F(ug_dim2_ud_symbol, NotASymbolIsNoData) {
  const tag_t id = id_symbol(1, 0, 0);
  EXPECT_NE(dr_ug_dim2_ud_symbol(d, mpi, mpr, id), 0);
  EXPECT_TRUE(logged("INFO : No symbol data for Draft Aid Tag"));
  EXPECT_EQ(d->ngraphics, 0);
  // Unlike a wrong tag given to the ID symbol reader, this is logged as information and leaves the
  // run's read status at 0.
  EXPECT_EQ(run_status.read_status, 0);
}

}  // namespace
