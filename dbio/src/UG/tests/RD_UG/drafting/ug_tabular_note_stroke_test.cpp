// Tabular notes stroked cell by cell through the vehicle note, from the hand-written tables
// of testdata/nx/tabular_note_stroke.prt: the cells' glyph boxes where the layout puts them,
// texts cut into lines, the grid, the vehicle's preferences and matrix, and the failures.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/drafting/tabular_note_stroke.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

constexpr int kSlots = 5;
constexpr int kSlot = 3;

struct tabular_note_stroke : ug_fixture {
  tag_t part = 0;
  tag_t vehicle = 0, vehicle_matrix = 0;
  std::string own_edit;  // the call log's arguments giving the vehicle its own matrix
  std::vector<tag_t> notes;  // the file's tables in order: A 3 x 2, B cutting, C empty, D height 0
  gco_slot slots[kSlots];
  std::string edit_from, edit_to;  // one text of the file changed before it is opened
  void SetUp() override {
    ug_fixture::SetUp();
    progress_log.debug = 1;
    reset_ug_read_state();
    nx_read_options = nx_read_options_rec{};
    start();
    const std::string file = path("tables.prt");
    std::filesystem::copy_file(std::string(CAD_TESTDATA_DIR) + "/nx/tabular_note_stroke.prt", file);
    if (!edit_from.empty()) {
      std::stringstream buf;
      buf << std::ifstream(file).rdbuf();
      std::string text = buf.str();
      const size_t at = text.find(edit_from);
      ASSERT_NE(at, std::string::npos);
      std::ofstream(file) << text.replace(at, edit_from.size(), edit_to);
    }
    std::vector<nxk_prt_record> records;
    std::string why;
    ASSERT_EQ(nxk_read_part_file(file.c_str(), &records, &why), 0) << why;
    nx_load_status st;
    ASSERT_EQ(UF_PART_open(file.c_str(), &part, &st), 0);
    UF_PART_free_load_status(&st);
    ASSERT_EQ(UF_PART_set_display_part(part), 0);
    for (tag_t t = 0; UF_OBJ_cycle_objs_in_part(part, UF_tabular_note_type, &t) == 0 && t;) {
      int type = 0, subtype = 0;
      ASSERT_EQ(UF_OBJ_ask_type_and_subtype(t, &type, &subtype), 0);
      if (subtype == UF_tabular_note_subtype) notes.push_back(t);
    }
    ASSERT_EQ(notes.size(), 4u);
    int rows = 0, columns = 0;
    ASSERT_EQ(UF_TABNOT_ask_nm_rows(notes[0], &rows), 0);
    ASSERT_EQ(UF_TABNOT_ask_nm_columns(notes[0], &columns), 0);
    ASSERT_EQ(rows * 10 + columns, 32);
    ASSERT_EQ(UF_TABNOT_ask_nm_rows(notes[1], &rows), 0);
    ASSERT_EQ(rows, 4);
    // The vehicle: a note of its own with a matrix of its own.
    std::string row = "V";
    char* rows_[] = {row.data()};
    const double o[3] = {200, 200, 0};
    ASSERT_EQ(UF_DRF_create_note(1, rows_, o, 0, &vehicle), 0);
    const double m[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
    ASSERT_EQ(UF_CSYS_create_matrix(m, &vehicle_matrix), 0);
    ASSERT_EQ(UF_CSYS_edit_matrix_of_object(vehicle, vehicle_matrix), 0);
    default_text_tag = vehicle;
    own_edit = args_of("UF_CSYS_edit_matrix_of_object").back();
    for (gco_slot& s : slots) s.header = create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n');
    nxk_clear_calls();
  }
  void TearDown() override {
    for (int i = 0; i < kSlots; ++i) delete_gco_entity(slots, i);
    nx_read_options = nx_read_options_rec{};
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
  int stroke(tag_t note) {
    int at = kSlot;
    const int r = RD_tabular_note_stroke_UG(note, 0, slots, &at);
    EXPECT_EQ(at, kSlot);
    return r;
  }
  gco::dimension2* rec() { return static_cast<gco::dimension2*>(slots[kSlot].record); }
  tag_t section_of(tag_t note) {
    tag_t s = 0;
    EXPECT_EQ(UF_TABNOT_ask_nth_section(note, 1, &s), 0);
    return s;
  }
  tag_t matrix_of(tag_t object) {
    tag_t m = 0;
    UF_CSYS_ask_matrix_of_object(object, &m);
    return m;
  }
  // The section origin in the section's plane.
  void plane_origin(tag_t note, double out[3]) {
    const tag_t s = section_of(note);
    double o[3], m[9];
    ASSERT_EQ(UF_DRF_ask_origin(s, o), 0);
    ASSERT_EQ(UF_CSYS_ask_matrix_values(matrix_of(s), m), 0);
    for (int r = 0; r < 3; ++r) out[r] = m[3 * r] * o[0] + m[3 * r + 1] * o[1] + m[3 * r + 2] * o[2];
  }
  // The vehicle's text look as the table left it: glyph advance factor and row pitch factor.
  void vehicle_look(double* gap, double* spacing) {
    int n = 0;
    nx_drf_draft_aid_text_info* info = nullptr;
    ASSERT_EQ(UF_DRF_ask_draft_aid_text_info(vehicle, &n, &info), 0);
    *gap = info[0].gap;
    *spacing = info[0].line_spacing;
    UF_DRF_free_text(n, &info);
  }
  // The number of lines handed to each rendering, in order.
  static std::vector<int> rendered_lines() {
    std::vector<int> out;
    for (const std::string& a : args_of("UF_DRF_render_text")) out.push_back(std::stoi(a.substr(a.rfind(',') + 1)));
    return out;
  }
};

struct box {
  double x, y, w, h;
};
// Glyph boxes of the text strokes: each box is four lines from its lower left, anticlockwise.
std::vector<box> glyphs(const gco::dimension2* d, int count) {
  std::vector<box> out;
  for (int i = 0; i + 3 < count; i += 4) {
    const gco::graphics_line& a = d->graphics[i]->dim_graphics.dim_line;
    const gco::graphics_line& b = d->graphics[i + 1]->dim_graphics.dim_line;
    out.push_back({a.start.x, a.start.y, a.end.x - a.start.x, b.end.y - b.start.y});
  }
  return out;
}

TEST_F(tabular_note_stroke, without_a_vehicle_note_nothing_is_made) {
  default_text_tag = NULL_TAG;
  const int id = slots[kSlot].id;
  EXPECT_EQ(stroke(notes[0]), -1);
  EXPECT_TRUE(logged("ERROR: can't process Tabular Data  -no text default (Contact Corvane)"));
  EXPECT_EQ(slots[kSlot].record, nullptr);
  EXPECT_EQ(slots[kSlot].id, id);
  EXPECT_FALSE(called("UF_DRF_render_text"));
}

// A 3 x 2 table with a header row: the four body cells with text at the cell offsets (half
// the height in, the first row's baseline from its height, later rows by the heights), one
// cell in its own height and aspect ratio, then 4 + 3 grid lines from the section origin.
TEST_F(tabular_note_stroke, a_table_gives_its_cells_then_its_grid) {
  ASSERT_EQ(stroke(notes[0]), 0);
  EXPECT_EQ(slots[kSlot].id, static_cast<int>(section_of(notes[0])));
  const gco::dimension2* d = rec();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->dim_type, 9);
  EXPECT_EQ(d->sub_type, 99);
  double o[3], gap = 0, spacing = 0;
  plane_origin(notes[0], o);
  vehicle_look(&gap, &spacing);
  // Cells AB, CD, E, FGH: eight glyphs; the header's HDR is not drawn.
  ASSERT_EQ(d->ngraphics, 8 * 4 + 7);
  for (int i = 0; i < d->ngraphics; ++i) {
    EXPECT_EQ(d->graphics[i]->type, 12) << i;
    EXPECT_EQ(d->graphics[i]->sub_type, 0) << i;
    EXPECT_EQ(d->graphics[i]->line_font, 1) << i;     // the first row's head font
    EXPECT_EQ(d->graphics[i]->line_density, 2) << i;  // and width
  }
  const double h = 3.5, y0 = h + (8 - h) / 2.2;
  struct want {
    double x, y, w, h;
  };
  const double adv = 1.75 * (1 + gap);
  const want cells[8] = {
      {1.75, y0, 1.75, 3.5},       {1.75 + adv, y0, 1.75, 3.5},       // AB
      {21.75, y0, 1.75, 3.5},      {21.75 + adv, y0, 1.75, 3.5},      // CD
      {1.75, y0 + 8, 3.0, 5.0},                                       // E, in its own look
      {21.75, y0 + 14.5, 1.75, 3.5}, {21.75 + adv, y0 + 14.5, 1.75, 3.5},
      {21.75 + 2 * adv, y0 + 14.5, 1.75, 3.5}};                       // FGH after a missing cell
  const std::vector<box> got = glyphs(d, 32);
  ASSERT_EQ(got.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_NEAR(got[i].x, o[0] + cells[i].x, 1e-9) << i;
    EXPECT_NEAR(got[i].y, o[1] - cells[i].y, 1e-9) << i;
    EXPECT_NEAR(got[i].w, cells[i].w, 1e-9) << i;
    EXPECT_NEAR(got[i].h, cells[i].h, 1e-9) << i;
  }
  // The grid: rows at 0, 8, 14.5, 21.5 down, columns at 0, 20, 50 across.
  const double ys[4] = {0, 8, 14.5, 21.5}, xs[3] = {0, 20, 50};
  for (int k = 0; k < 7; ++k) {
    const gco::graphics* g = d->graphics[32 + k];
    const gco::graphics_line& l = g->dim_graphics.dim_line;
    EXPECT_EQ(g->visible, 'y');
    EXPECT_EQ(g->nsymbols, 0);
    EXPECT_EQ(g->colour, d->graphics[31]->colour);
    if (k < 4) {
      EXPECT_NEAR(l.start.x, o[0], 1e-9) << k;
      EXPECT_NEAR(l.end.x, o[0] + 50, 1e-9) << k;
      EXPECT_NEAR(l.start.y, o[1] - ys[k], 1e-9) << k;
      EXPECT_NEAR(l.end.y, o[1] - ys[k], 1e-9) << k;
    } else {
      EXPECT_NEAR(l.start.x, o[0] + xs[k - 4], 1e-9) << k;
      EXPECT_NEAR(l.end.x, o[0] + xs[k - 4], 1e-9) << k;
      EXPECT_NEAR(l.start.y, o[1], 1e-9) << k;
      EXPECT_NEAR(l.end.y, o[1] - 21.5, 1e-9) << k;
    }
  }
}

// The vehicle renders in the section's plane and has its own matrix back after the last
// cell; its text preferences keep the table's style.
TEST_F(tabular_note_stroke, the_vehicle_keeps_the_style_and_gets_its_matrix_back) {
  ASSERT_EQ(stroke(notes[0]), 0);
  const std::vector<std::string> edits = args_of("UF_CSYS_edit_matrix_of_object");
  ASSERT_EQ(edits.size(), 2u);
  EXPECT_NE(edits[0], own_edit);
  EXPECT_EQ(edits[1], own_edit);
  // The section's matrix is on while the cells render, the vehicle's own after the last.
  const auto calls = routines();
  int first_edit = -1, last_edit = -1, last_render = -1, first_render = -1;
  for (int i = 0; i < static_cast<int>(calls.size()); ++i) {
    if (calls[i] == "UF_CSYS_edit_matrix_of_object") (first_edit < 0 ? first_edit : last_edit) = i;
    if (calls[i] == "UF_DRF_render_text") {
      if (first_render < 0) first_render = i;
      last_render = i;
    }
  }
  EXPECT_LT(first_edit, first_render);
  EXPECT_GT(last_edit, last_render);
  EXPECT_EQ(matrix_of(vehicle), vehicle_matrix);
  int mpi[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  char rad[NXK_DRF_SYMBOL_BUFSIZE], dia[NXK_DRF_SYMBOL_BUFSIZE];
  ASSERT_EQ(UF_DRF_ask_object_preferences(vehicle, mpi, mpr, rad, dia), 0);
  EXPECT_EQ(mpi[30], 5);   // cell alignment
  EXPECT_EQ(mpi[0], 2);
  EXPECT_EQ(mpi[79], 2);   // font
  EXPECT_EQ(mpi[88], 2);
  EXPECT_EQ(mpi[10], 2);   // centred for alignment 5
  EXPECT_EQ(mpr[45], 0.8);
  EXPECT_EQ(mpr[46], 1.1);
  EXPECT_EQ(mpr[44], 3.5);
}

// NX gives no style for the section: the vehicle's own size, font and alignment hold (the
// first row is laid out by its size) and its text settings go back as they were.
TEST_F(tabular_note_stroke, without_a_style_the_vehicle_values_hold) {
  int mpi[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  char rad[NXK_DRF_SYMBOL_BUFSIZE], dia[NXK_DRF_SYMBOL_BUFSIZE];
  ASSERT_EQ(UF_DRF_ask_object_preferences(vehicle, mpi, mpr, rad, dia), 0);
  mpr[44] = 4.25, mpr[45] = 0.7, mpr[46] = 0.3, mpi[88] = 3, mpi[30] = 7;
  ASSERT_EQ(UF_DRF_set_object_preferences(vehicle, mpi, mpr, rad, dia), 0);
  ASSERT_EQ(nxk_fault("TableSectionCollection::CreateTableSectionBuilder", 1, NXK_ERR_BAD_TAG, 0), 0);
  testing::internal::CaptureStdout();
  ASSERT_EQ(stroke(notes[0]), 0);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(UF_DRF_ask_object_preferences(vehicle, mpi, mpr, rad, dia), 0);
  EXPECT_EQ(mpr[44], 4.25);
  EXPECT_EQ(mpr[45], 0.7);
  EXPECT_EQ(mpr[46], 0.3);
  EXPECT_EQ(mpi[88], 3);
  EXPECT_EQ(mpi[79], 3);
  EXPECT_EQ(mpi[30], 7);
  EXPECT_EQ(mpi[10], 1);  // left for alignment 7
  EXPECT_EQ(matrix_of(vehicle), vehicle_matrix);
  double o[3];
  plane_origin(notes[0], o);
  const std::vector<box> got = glyphs(rec(), 4);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NEAR(got[0].x, o[0] + 4.25 / 2, 1e-9);
  EXPECT_NEAR(got[0].y, o[1] - (4.25 + (8 - 4.25) / 2.2), 1e-9);
}

// Texts cut into lines by the column width: a text spanning the empty cells after it, 12
// characters in a column of 5 (5, 5, 2), line feeds, a text with control codes, and a
// 300-character line kept whole.
TEST_F(tabular_note_stroke, cell_texts_are_cut_by_their_columns) {
  ASSERT_EQ(stroke(notes[1]), 0);
  // Row 0: one cell over three columns; rows 1-3: three cells each.
  EXPECT_EQ(rendered_lines(), (std::vector<int>{2, 3, 1, 1, 3, 1, 1, 1, 1, 1}));
  const gco::dimension2* d = rec();
  ASSERT_NE(d, nullptr);
  double o[3], gap = 0, spacing = 0;
  plane_origin(notes[1], o);
  vehicle_look(&gap, &spacing);
  const std::vector<box> got = glyphs(d, d->ngraphics - (5 + 4));
  // Glyphs per rendered line, in order, from the rows of the boxes.
  std::vector<int> per_line;
  const double advance = 2 * (1 + gap);
  double last_y = 1e300, last_x = -1e300;
  for (const box& b : got) {
    if (std::fabs(b.y - last_y) > 1e-9 || std::fabs(b.x - last_x - advance) > 1e-9) per_line.push_back(0);
    ++per_line.back();
    last_y = b.y;
    last_x = b.x;
  }
  EXPECT_EQ(per_line, (std::vector<int>{14, 6, 5, 5, 2, 1, 1, 1, 1, 1, 15, 1, 297, 1, 1}));
  // The spanning text's second line one row pitch below its first; a row of 10 holds three
  // lines of 2 (10 / 3.2) and the first is centred by them.
  const double h = 2, y0 = h + (10 - 3 * h) / 2.2;
  ASSERT_GE(got.size(), 15u);
  EXPECT_NEAR(got[0].x, o[0] + 1, 1e-9);
  EXPECT_NEAR(got[0].y, o[1] - y0, 1e-9);
  EXPECT_NEAR(got[14].x, o[0] + 1, 1e-9);
  EXPECT_NEAR(got[14].y, o[1] - y0 - h * (1 + spacing), 1e-9);
}

// The cells' line counts go on the vehicle's first text record, whose own text array NX frees
// by its own count: a last cell of three lines must not make NX free three lines of one.
struct tabular_note_stroke_last_cell : tabular_note_stroke {
  void SetUp() override {
    edit_from = "2 1\"R\" 1\"R\" 0 1 1 2 34 37";
    edit_to = "2 5\"A\\x0AB\\x0AC\" 5\"A\\x0AB\\x0AC\" 0 1 1 2 34 37";
    tabular_note_stroke::SetUp();
  }
};

TEST_F(tabular_note_stroke_last_cell, of_more_lines_than_the_vehicle_frees_cleanly) {
  ASSERT_EQ(stroke(notes[1]), 0) << log();
  EXPECT_EQ(rendered_lines(), (std::vector<int>{2, 3, 1, 1, 3, 1, 1, 1, 1, 3}));
  int n = 0;
  nx_drf_draft_aid_text_info* info = nullptr;
  ASSERT_EQ(UF_DRF_ask_draft_aid_text_info(vehicle, &n, &info), 0);
  ASSERT_GE(n, 1);
  EXPECT_EQ(info[0].num_lines, 1);
  EXPECT_STREQ(info[0].text[0], "V");
  UF_DRF_free_text(n, &info);
}

TEST(tabular_cell_text, lines_by_width_feeds_and_codes) {
  struct row {
    const char* name;
    std::string text;
    int count;
    double height, aspect, length;
    std::vector<std::string> lines;
  };
  const std::string long_line(300, 'L');
  const row rows[] = {
      {"fits", "ABCDE", 5, 2, 1, 10, {"ABCDE"}},
      {"12 in 5", "ABCDEFGHIJKL", 12, 2, 1, 9, {"ABCDE", "FGHIJ", "KL"}},
      {"a space at 7 moves the cut", "ABCDEFG IJKL", 12, 2, 1, 9, {"ABCDEFG", " IJKL"}},
      {"a space at 3 moves the cut", "ABC EFGHIJKL", 12, 2, 1, 9, {"ABC", " EF", "GHI", "JKL"}},
      {"a space at 8 does not", "ABCDEFGH JKL", 12, 2, 1, 9, {"ABCDE", "FGH J", "KL"}},
      {"two feeds at any width", "A\nBB\nC", 6, 2, 1, 1000, {"A", "BB", "C"}},
      {"a trailing feed", "AB\n", 3, 2, 1, 1, {"AB", ""}},
      {"codes never cut", "<C>ABCDEFGHIJ", -13, 2, 1, 2, {"<C>ABCDEFGHIJ"}},
      {"300 characters whole", long_line, -300, 2, 1, 2, {long_line}},
      {"height 0", "ABCDEFGHIJKL", 12, 0, 1, 9, {"ABCDEFGHIJKL"}},
      {"aspect 0", "ABCDEFGHIJKL", 12, 2, 0, 9, {"ABCDEFGHIJKL"}},
      {"width 0", "ABC", 3, 2, 1, 0, {"A", "B", "C"}},
      {"empty", "", 0, 2, 1, 1, {""}},
  };
  for (const row& r : rows)
    EXPECT_EQ(split_tabular_cell_text(r.text, r.count, r.height, r.aspect, r.length), r.lines) << r.name;
  EXPECT_EQ(tabular_cell_char_count("AB<C"), 4);
  EXPECT_EQ(tabular_cell_char_count("A<B>"), -4);
  EXPECT_EQ(tabular_cell_char_count(""), 0);
  EXPECT_EQ(tabular_cell_char_count(nullptr), 0);
}

TEST_F(tabular_note_stroke, a_table_of_empty_cells_leaves_the_slot_empty) {
  attribute_value v;
  v.i = 7;
  attribute_group g;
  g.code = 99, g.name = "X", g.kind = 'i', g.count = 1, g.cells = &v;
  slots[kSlot].attrs = create_attributes(1900, 1, &g);
  ASSERT_NE(slots[kSlot].attrs, nullptr);
  EXPECT_EQ(stroke(notes[2]), -1);
  EXPECT_TRUE(logged("Warning - No valid info returned for PMI Tabular Note tag " + std::to_string(notes[2])));
  EXPECT_EQ(slots[kSlot].id, -1);
  EXPECT_EQ(slots[kSlot].record, nullptr);
  EXPECT_EQ(slots[kSlot].attrs, nullptr);
  EXPECT_FALSE(called("UF_DRF_render_text"));
  EXPECT_EQ(matrix_of(vehicle), vehicle_matrix);
}

// A cell of text height 0: one line, no division by the height.
TEST_F(tabular_note_stroke, a_text_height_of_zero_cuts_nothing) {
  stroke(notes[3]);
  EXPECT_EQ(rendered_lines(), std::vector<int>{1});
  EXPECT_EQ(matrix_of(vehicle), vehicle_matrix);
}

// The vehicle has no text information: the error, -1, and its matrix back.
TEST_F(tabular_note_stroke, a_vehicle_without_text_fails_and_gets_its_matrix_back) {
  ASSERT_EQ(nxk_fault("UF_DRF_ask_draft_aid_text_info", 1, NXK_ERR_BAD_TAG, 0), 0);
  EXPECT_EQ(stroke(notes[0]), -1);
  EXPECT_TRUE(logged("ERROR: can't process Tabular Data - no text_info for default tag - (Contact Corvane)"));
  EXPECT_EQ(slots[kSlot].record, nullptr);
  const std::vector<std::string> edits = args_of("UF_CSYS_edit_matrix_of_object");
  ASSERT_EQ(edits.size(), 2u);
  EXPECT_EQ(edits[1], own_edit);
  EXPECT_EQ(matrix_of(vehicle), vehicle_matrix);
}

}  // namespace

namespace {

// With QVL_DEBUG and tracing on: the routine's bracket lines, and the vehicle's preference
// and text dump once for the run's vehicle, however many tables follow.
TEST_F(tabular_note_stroke, debug_output_brackets_the_run_and_dumps_the_vehicle_once) {
  env("QVL_DEBUG", "6");
  ug_read_state.trace = 1;
  ASSERT_EQ(stroke(notes[0]), 0);
  delete_gco_entity(slots, kSlot);
  slots[kSlot].header = create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n');
  ASSERT_EQ(stroke(notes[1]), 0);
  const std::string text = log();
  EXPECT_NE(text.find("DEBG : Begin RD_tabular_note_stroke_UG"), std::string::npos);
  EXPECT_NE(text.find("DEBG : End RD_tabular_note_stroke_UG [0]"), std::string::npos);
  EXPECT_NE(text.find("DEBG : Begin UF_DRF_render_text"), std::string::npos);
  EXPECT_NE(text.find("INFO :  No of points stored = "), std::string::npos);
  EXPECT_NE(text.find("INFO : Line split into 3 lines (line feeds in text)"), std::string::npos);
  const size_t first = text.find("INFO : def_text_info :-");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(text.find("INFO : def_text_info :-", first + 1), std::string::npos);
}

}  // namespace

namespace {

// A vehicle with no matrix of its own still renders in the section's plane; there is
// nothing to give back, so no reset is attempted.
TEST_F(tabular_note_stroke, a_vehicle_without_a_matrix_of_its_own_is_not_reset) {
  std::string row = "W";
  char* rows[] = {row.data()};
  const double o[3] = {300, 300, 0};
  tag_t bare = 0;
  ASSERT_EQ(UF_DRF_create_note(1, rows, o, 0, &bare), 0);
  // NX gives a new note the work plane's matrix; with that gone the note has none.
  const tag_t made = matrix_of(bare);
  ASSERT_NE(made, NULL_TAG);
  ASSERT_EQ(UF_OBJ_delete_object(made), 0);
  ASSERT_EQ(matrix_of(bare), NULL_TAG);
  default_text_tag = bare;
  nxk_clear_calls();
  ASSERT_EQ(stroke(notes[0]), 0);
  EXPECT_EQ(args_of("UF_CSYS_edit_matrix_of_object").size(), 1u);
  EXPECT_TRUE(logged("had no matrix of its own to restore"));
}

}  // namespace
