// Texts of stand-in notes read back into dimension2 text blocks: control sequences as codes
// and run changes, stacked and framed texts, warnings, long lines and runs.

#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/dim2/dim2_segments.h"
#include "dbio/src/UG/RD_UG/dim2/dim2_text.h"
#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_dim2_read_fixture.h"

namespace {

// Notes and dimension texts are created in a metric part, read into the dimension2 d and compared
// with expected codes, runs, sizes and log lines. Tests of notes mostly go through read, which
// makes a note, replaces d and hands out its first text block; codes and ascii turn both sides
// into int vectors for comparison. A block got from read lives only until d is next freed, so a
// value needed later must be copied before another read. The tests of dimension texts call
// dr_ug_dim2_text directly and renew d themselves before each row.
struct ug_dim2_text : ug_dim2_read {
  void SetUp() override {
    ug_dim2_read::SetUp();
    ASSERT_EQ(UF_PART_new(path("t.prt").c_str(), UF_PART_metric, &part), 0);
  }
  // The text block of a note holding rows.
  tag_t last_note = 0;
  const gco::Gco_char_block2& read(const std::vector<std::string>& rows) {
    // The note call takes mutable char pointers, so the rows are copied first. All copies exist
    // before a pointer is taken: a vector still growing could move its strings and leave earlier
    // pointers dangling.
    std::vector<std::string> copy = rows;
    std::vector<char*> ptrs;
    for (std::string& r : copy) ptrs.push_back(r.data());
    const double o[3] = {0, 0, 0};
    tag_t note = 0;
    EXPECT_EQ(UF_DRF_create_note(static_cast<int>(ptrs.size()), ptrs.data(), o, 0, &note), 0);
    last_note = note;
    // Frees the block returned by the previous call; references from an earlier read are invalid
    // from here on.
    free_dimension2(&d);
    d = create_dimension2(0);
    d->dim_type = 9;
    const int mask[4] = {0, 0, 1, 0};
    const int mpi[NXK_DRF_MPI] = {};
    const double mpr[NXK_DRF_MPR] = {};
    double value = 0;
    dr_ug_dim2_ann_data(note, 2, d, mask, mpi, mpr, &value);
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_EQ(d->ntext, 1);
    return *d->text[0];
  }
  static std::vector<int> codes(const gco::stxt* s) {
    std::vector<int> out;
    // A run without a string gives an empty vector. The elements are read as integer codes, which
    // does not suit runs that hold UTF-8 bytes.
    for (int i = 0; s->string && i < s->string->nchars; ++i) out.push_back(s->string->gco_chars[i]);
    return out;
  }
  static std::vector<int> ascii(const std::string& s) {
    std::vector<int> out;
    // Meant for plain ASCII: where char is signed, a byte above 127 would widen to a negative
    // code.
    for (char c : s) out.push_back(c);
    return out;
  }
};

TEST_F(ug_dim2_text, CodesOfSequencesAndEscapes) {
  struct row { const char* text; std::vector<int> codes; };
  // A sequence becomes one code in place, so A<&1>B gives three codes. The escape $t and the UTF-8
  // plus-minus sign both give 132. In $$$<$u the pairs are read from the left: $$ is a dollar
  // (36), $< a literal bracket (60), $u the code 135. <B2> becomes two blanks.
  const row rows[] = {
      {"A<&1>B", {65, 151, 66}},
      {"$t", {132}},
      {"\xC2\xB1", {132}},
      {"<#B><$s><&X><&DP><&14><J>", {137, 130, 194, 196, 165, 146}},
      {"$$$<$u", {36, 60, 135}},
      {"<B2>", {32, 32}},
  };
  for (const row& r : rows) {
    const gco::Gco_char_block2& t = read({r.text});
    // None of these sequences starts a new run, unlike the size changes tested below.
    ASSERT_EQ(t.nstxt, 1) << r.text;
    EXPECT_EQ(codes(t.stxt[0]), r.codes) << r.text;
  }
}

TEST_F(ug_dim2_text, SizeChangesStartRunsFromTheBase) {
  // A size change ahead of the first character leaves no empty run before it, so a single run is
  // expected.
  const gco::Gco_char_block2& a = read({"<C2>X"});
  ASSERT_EQ(a.nstxt, 1);
  // X is drawn at twice the base size, so halving recovers the base. Both numbers are copied here
  // because the next read frees the block behind a.
  const double h = a.stxt[0]->params.height / 2, w = a.stxt[0]->params.width / 2;
  ASSERT_GT(h, 0);
  const gco::Gco_char_block2& b = read({"X<C2>Y"});
  ASSERT_EQ(b.nstxt, 2);
  EXPECT_EQ(codes(b.stxt[0]), ascii("X"));
  EXPECT_EQ(codes(b.stxt[1]), ascii("Y"));
  EXPECT_DOUBLE_EQ(b.stxt[0]->params.height, h);
  // The factor applies to the base size: with a base height of 3 the first run keeps 3 and the
  // second gets 6.
  EXPECT_DOUBLE_EQ(b.stxt[1]->params.height, 2 * h);
  EXPECT_DOUBLE_EQ(b.stxt[1]->params.width, 2 * w);
}

TEST_F(ug_dim2_text, StackedTextUpperAndLower) {
  // The exclamation marks separate the two parts, and each part becomes a run of its own.
  // origin_in_use tells them apart: 2 for the upper text, 3 for the lower.
  const gco::Gco_char_block2& t = read({"<T!12!34>"});
  ASSERT_EQ(t.nstxt, 2);
  EXPECT_EQ(t.stxt[0]->origin_in_use, 2);
  EXPECT_EQ(codes(t.stxt[0]), ascii("12"));
  EXPECT_EQ(t.stxt[1]->origin_in_use, 3);
  EXPECT_EQ(codes(t.stxt[1]), ascii("34"));
}

TEST_F(ug_dim2_text, FramedRunsCarryCopiesOfTheFrame) {
  // Inside the frame <+> divides the text into runs and leaves no bar code behind; the one right
  // after the opening gives no empty run.
  const gco::Gco_char_block2& t = read({"<&70><+>A<+>B<&90>"});
  ASSERT_EQ(t.nstxt, 2);
  ASSERT_NE(t.stxt[0]->frame, nullptr);
  ASSERT_NE(t.stxt[1]->frame, nullptr);
  // Equal frames must still be separate objects, so that changing one run's frame cannot alter its
  // neighbour's.
  EXPECT_NE(t.stxt[0]->frame, t.stxt[1]->frame);
  EXPECT_EQ(t.stxt[0]->frame->type, 0);
  EXPECT_EQ(t.stxt[1]->frame->type, 0);
  EXPECT_EQ(codes(t.stxt[0]), ascii("A"));
  EXPECT_EQ(codes(t.stxt[1]), ascii("B"));
}

TEST_F(ug_dim2_text, WarnedSequencesKeepTheirText) {
  struct row { const char* text; std::vector<int> codes; const char* warning; };
  // What remains differs by sequence: a fraction is flattened with a slash, an unknown <#x> or
  // <&Q> shrinks to its first character (35 or 38), a <%sym> loses just its brackets, and <Kx>
  // stays whole.
  const row rows[] = {
      {"<R1!2>", ascii("1/2"), "Warning - Fraction via <R> or <Q> or <V>"},
      {"<#x>", {35}, "Warning - Unknown control character <#x> found in Text"},
      {"<&Q>", {38}, "Warning - Unknown control character <&Q> found in Text"},
      {"<%sym>", {37, 's', 'y', 'm'}, "Warning - UD symbol %sym unsupported in dim_tag"},
      {"<Kx>", ascii("<Kx>"), "Warning - Unknown control character <K> found in Text"},
  };
  for (const row& r : rows) {
    const gco::Gco_char_block2& t = read({r.text});
    ASSERT_EQ(t.nstxt, 1) << r.text;
    EXPECT_EQ(codes(t.stxt[0]), r.codes) << r.text;
    EXPECT_TRUE(logged(r.warning)) << r.text;
  }
}

TEST_F(ug_dim2_text, LineSpacingOnlyLine) {
  const gco::Gco_char_block2& base = read({"X"});
  // Copied before the second read, which frees the block behind base.
  const double ls = base.stxt[0]->params.line_spacing;
  const gco::Gco_char_block2& t = read({"<Z2>"});
  ASSERT_EQ(t.nstxt, 1);
  // The line has no characters of its own, so a single blank (32) carries the changed spacing.
  EXPECT_EQ(codes(t.stxt[0]), std::vector<int>{32});
  // The new spacing is the base scaled by 2 / 1.5; a base of 1.5 would become 2.
  EXPECT_DOUBLE_EQ(t.stxt[0]->params.line_spacing, ls * 2 / 1.5);
}

TEST_F(ug_dim2_text, AttributeReferenceWithAndWithoutTheAttribute) {
  tag_t pt = 0;
  const double p[3] = {0, 0, 0};
  ASSERT_EQ(UF_CURVE_create_point(p, &pt), 0);
  nx_attr_value v;
  v.type = 5;
  std::string value = "Bracket";
  // v only points at the buffer of value, which therefore has to stay alive until the assignment
  // is done.
  v.string = value.data();
  ASSERT_EQ(UF_ATTR_assign(pt, "TITLE", v), 0);
  // The reference names the object by its tag in decimal, then the attribute's title after a
  // colon.
  const std::string ref = "<W!" + std::to_string(pt) + ":TITLE>";
  EXPECT_EQ(codes(read({ref}).stxt[0]), ascii("Bracket"));
  const std::string missing = "<W!" + std::to_string(pt) + ":OTHER>";
  // An attribute that is not found leaves the reference in the text, brackets included.
  EXPECT_EQ(codes(read({missing}).stxt[0]), ascii(missing));
}

TEST_F(ug_dim2_text, LongRunsAndLinesStayWhole) {
  std::string many;
  // 600 sequences are 1200 characters of input but 600 codes in the run, so the input and the
  // result are tested at different lengths.
  for (int i = 0; i < 600; ++i) many += "$t";
  const gco::Gco_char_block2& a = read({many});
  ASSERT_EQ(a.nstxt, 1);
  EXPECT_EQ(a.stxt[0]->string->nchars, 600);
  const std::string line(1100, 'x');
  const gco::Gco_char_block2& b = read({line});
  EXPECT_EQ(b.stxt[0]->string->nchars, 1100);
}

TEST_F(ug_dim2_text, LinesAndTextTypeOfANote) {
  const gco::Gco_char_block2& t = read({"AB", "CD"});
  EXPECT_EQ(t.nlines, 2);
  ASSERT_EQ(t.nstxt, 2);
  // Line numbers start at 1, while the index into stxt starts at 0.
  EXPECT_EQ(t.stxt[0]->nline, 1);
  EXPECT_EQ(t.stxt[1]->nline, 2);
  EXPECT_EQ(codes(t.stxt[1]), ascii("CD"));
  EXPECT_EQ(t.text_type, 0);  // a note that is not associative
  // The block origin lies on the last line: one line pitch below the first, whose base line
  // lies a height below the top of NX's text box (the note stands by its site).
  const gco::stxt& r = *t.stxt[1];
  const double h = r.params.height;
  // Spacing counts in text heights: with h = 3 and spacing 1.5 the gap is 1.5, the pitch 4.5, and
  // the origin lies 3 + 4.5 = 7.5 below the box top. A spacing of 1 or less adds no gap, so the
  // pitch is h.
  const double gap = r.params.line_spacing > 1 ? h * (r.params.line_spacing - 1) : 0;
  double corner[3], length = 0, height = 0;
  ASSERT_EQ(UF_DRF_ask_annotation_text_box(last_note, corner, &length, &height), 0);
  EXPECT_NEAR(t.origin[0], corner[0], 1e-9);
  EXPECT_NEAR(t.origin[1], corner[1] - h - (h + gap), 1e-9);
}

}  // namespace

namespace {

TEST_F(ug_dim2_text, LoneBarAfterAClosedFrameGoes) {
  // The bar after A opens no further run, and the second frame, which holds nothing but a bar,
  // adds none either.
  const gco::Gco_char_block2& t = read({"<&70><+>A<+><&90><+><&90>"});
  ASSERT_EQ(t.nstxt, 1);
  EXPECT_EQ(codes(t.stxt[0]), ascii("A"));
  // Outside frames a bar stays.
  EXPECT_EQ(codes(read({"A<+>B"}).stxt[0]), ascii("A|B"));
}

TEST_F(ug_dim2_text, CjkLinesAreUtf8Runs) {
  tag_t table = 0;
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(part, UF_font_table_type, &table), 0);
  int pos = 0;
  ASSERT_EQ(UF_UGFONT_add_font(table, &pos, "kanji"), 0);
  int mpi[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  char rad[NXK_DRF_SYMBOL_BUFSIZE + 1], dia[NXK_DRF_SYMBOL_BUFSIZE + 1];
  // The preferences are written back as whole arrays, so the current ones are read first and a
  // single entry is changed. This has to happen before read creates the note that is to use the
  // font.
  ASSERT_EQ(UF_DRF_ask_preferences(mpi, mpr, rad, dia), 0);
  mpi[88] = pos;  // MPI 89 drafting aid font
  ASSERT_EQ(UF_DRF_set_preferences(mpi, mpr, rad, dia), 0);
  const gco::Gco_char_block2& t = read({"\xE6\x97\xA5", "\xE6\x9C\xAC"});
  ASSERT_EQ(t.nstxt, 2);
  EXPECT_EQ(t.nlines, 2);
  for (int i = 0; i < 2; ++i) {
    // Such runs are marked by font_id -2, and the font's name kanji arrives as the four capitals
    // KANJ.
    EXPECT_EQ(t.stxt[i]->params.font_id, -2);
    EXPECT_EQ(t.stxt[i]->nline, i + 1);
    EXPECT_STREQ(t.stxt[i]->params.font_name, "KANJ");
  }
  // Here gco_chars holds zero-terminated UTF-8 bytes instead of one integer per character, hence
  // the cast and not codes().
  EXPECT_STREQ(reinterpret_cast<const char*>(t.stxt[1]->string->gco_chars), "\xE6\x9C\xAC");
  EXPECT_EQ(nxk_text_mode(), 0);  // switched back
}

TEST_F(ug_dim2_text, DimensionTextTypeByFormAndSite) {
  const double p1[3] = {0, 0, 0}, p2[3] = {10, 0, 0};
  tag_t a = 0, b = 0;
  ASSERT_EQ(UF_CURVE_create_point(p1, &a), 0);
  ASSERT_EQ(UF_CURVE_create_point(p2, &b), 0);
  const double origin[3] = {5, 5, 0};
  const tag_t dim = horizontal_dim(a, b, origin);
  ASSERT_NE(dim, 0u);
  struct row { int form, site, type; };
  // Each row gives a form, the appended text site set for it and the text type expected from the
  // two. Sites 1 to 6 all occur, and the form 99 gives type 0.
  const row rows[] = {{1, 2, 1},  {2, 2, 12}, {3, 2, 2},  {4, 2, 13}, {5, 2, 4},  {6, 1, 10},
                      {7, 3, 9},  {18, 6, 9}, {29, 4, 6}, {42, 5, 6}, {44, 2, 7}, {30, 6, 10},
                      {41, 1, 7}, {99, 1, 0}};
  char line[] = "12.5";
  char* lines[] = {line};
  for (const row& r : rows) {
    int mpi[NXK_DRF_MPI];
    double mpr[NXK_DRF_MPR];
    char rad[NXK_DRF_SYMBOL_BUFSIZE + 1], dia[NXK_DRF_SYMBOL_BUFSIZE + 1];
    // Read, change and write back the dimension's own preferences. The changes stay on dim between
    // rows, so each row has to set its site anew.
    ASSERT_EQ(UF_DRF_ask_object_preferences(dim, mpi, mpr, rad, dia), 0);
    mpi[8] = r.site;  // MPI 9 appended text site
    ASSERT_EQ(UF_DRF_set_object_preferences(dim, mpi, mpr, rad, dia), 0);
    free_dimension2(&d);
    d = create_dimension2(0);
    // Starting at -1 shows whether the call really wrote the value.
    double at[3] = {0, 0, 0}, value = -1;
    ASSERT_EQ(dr_ug_dim2_text(1, dim, d, nullptr, lines, 1, r.form, at, &value), 0);
    EXPECT_EQ(d->text[0]->text_type, r.type) << r.form << " " << r.site;
    if (r.form == 1) {
      EXPECT_DOUBLE_EQ(value, 12.5);
    }
  }
}

// The value of a dimension's value line is read past its NX text codes: the digits of a font
// or size code are no part of it.
TEST_F(ug_dim2_text, ValueLineReadWithoutItsTextCodes) {
  const double p1[3] = {0, 0, 0}, p2[3] = {10, 0, 0};
  tag_t a = 0, b = 0;
  ASSERT_EQ(UF_CURVE_create_point(p1, &a), 0);
  ASSERT_EQ(UF_CURVE_create_point(p2, &b), 0);
  const double origin[3] = {5, 5, 0};
  const tag_t dim = horizontal_dim(a, b, origin);
  ASSERT_NE(dim, 0u);
  // A plain number scan would stop at the 1 of <F1> or the 2.5 of <C2.5>. In <F2>R12,5 the letter
  // before the digits is passed over as well, and the comma counts as a decimal point.
  struct row {
    const char* line;
    double value;
  } rows[] = {{"<F1>12.5", 12.5}, {"<C2.5>7<C>", 7.0}, {"<F2>R12,5", 12.5}, {"8.25", 8.25}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.line);
    std::string text = r.line;
    char* lines[] = {text.data()};
    free_dimension2(&d);
    d = create_dimension2(0);
    double at[3] = {0, 0, 0}, value = -1;
    ASSERT_EQ(dr_ug_dim2_text(1, dim, d, nullptr, lines, 1, 1, at, &value), 0);
    EXPECT_DOUBLE_EQ(value, r.value);
  }
}

// The lines of a note's text component, whole; none past the last component or for an
// object that is no annotation; a fault of NX Open is reported and gives none.
TEST_F(ug_dim2_text, TextComponentLines) {
  std::string long_row(1100, 'x');
  // The control sequence must come back as written, because this function returns raw lines and
  // not codes.
  char r1[] = "AB<&70>C";
  std::vector<char*> rows = {r1, long_row.data()};
  const double o[3] = {0, 0, 0};
  tag_t note = 0, point = 0;
  ASSERT_EQ(UF_DRF_create_note(2, rows.data(), o, 0, &note), 0);
  ASSERT_EQ(UF_CURVE_create_point(o, &point), 0);
  char** lines = nullptr;
  ASSERT_EQ(get_annotation_text_component_data(note, 0, &lines), 2);
  EXPECT_STREQ(lines[0], "AB<&70>C");
  EXPECT_EQ(std::string(lines[1]), long_row);
  // The caller owns the result: each line is released first, then the array that holds them.
  for (int i = 0; i < 2; ++i) delete[] lines[i];
  delete[] lines;
  for (tag_t t : {note, point}) {
    // A non-null pointer that is no result, so the check for null proves that the function resets
    // its output even when it finds no lines. It must never be dereferenced.
    lines = reinterpret_cast<char**>(this);
    EXPECT_EQ(get_annotation_text_component_data(t, t == note ? 1 : 0, &lines), 0);
    EXPECT_EQ(lines, nullptr);
  }
  ASSERT_EQ(nxk_fault("AnnotationManager::CreateComponentData", 1, NXK_ERR_NOT_AVAILABLE, 0), 0);
  EXPECT_EQ(get_annotation_text_component_data(note, 0, &lines), 0);
  // The fault is cleared at once so that it cannot reach later NX calls.
  nxk_clear_faults();
  EXPECT_EQ(lines, nullptr);
  EXPECT_TRUE(logged("NXException thrown in get_annotation_text_component_data for tag " + std::to_string(note) +
                     ", component index 0:\n"))
      << log();
}

}  // namespace
