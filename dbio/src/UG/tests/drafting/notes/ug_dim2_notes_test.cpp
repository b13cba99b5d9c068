// Dimension2 texts as NX notes: rows and control codes, line breaks from sub-text
// positions, absolute sub-texts, drawing offsets, and the associative kinds.

#include <string>
#include <vector>

#include "dbio/src/UG/drafting/notes/dim2_notes.h"
#include "gco/records/drawing.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_block.h"
#include "support/ug_fixture.h"
#include "support/ug_note_probe.h"
#include "ug_dim_text_fixture.h"

namespace {

using dimtext::block;
using dimtext::stxt;

struct dim2_notes : ug_fixture {
  tag_t part = 0;
  ug_block b;
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    ASSERT_EQ(UF_PART_new(path("d.prt").c_str(), UF_PART_metric, &part), 0);
    b.point();
    dim2_note_count = 0;
  }
  // A record of the texts (taken over by the block), realm m or d.
  int put(std::vector<gco::Gco_char_block2*> texts, char realm = 'm') {
    gco::dimension2* d = create_dimension2(0);
    d->dim_type = 9;
    for (gco::Gco_char_block2* t : texts) {
      for (int r = 0; r < 3; ++r) t->orient[r][r] = 1.0;
      append_dim2_text(d, t);
    }
    return b.add(GCO_DIMENSION2, d, 1, realm);
  }
  // The rows of each UF_DRF_create_note call, as the call log has them.
  std::vector<std::vector<std::string>> notes_rows() {
    std::vector<std::vector<std::string>> out;
    for (const saved_note& n : saved_notes(path("d.prt"))) out.push_back(n.rows);
    return out;
  }
};

TEST_F(dim2_notes, rows_and_codes_of_the_texts) {
  struct row_case {
    const char* what;
    std::vector<gco::Gco_char_block2*> texts;
    std::vector<std::vector<std::string>> rows;
  };
  auto framed = [](gco::stxt* s) {
    s->frame = dimtext::frame(0);
    return s;
  };
  auto boxed_text = [] {
    gco::Gco_char_block2* t = block({stxt("AB")}, 5, 6);
    t->frame = dimtext::frame(12);
    return t;
  };
  auto scored = [] {
    gco::stxt* s = stxt("U");
    s->score = dimtext::score(0);
    gco::stxt* o = stxt("O");
    o->score = dimtext::score(2);
    return block({s, o});
  };
  std::vector<row_case> cases = {
      {"two lines by nline", {block({stxt("A", 1), stxt("B", 2)})}, {{"A", "B"}}},
      {"a framed text", {boxed_text()}, {{"<&70><+>AB<+><&90>"}}},
      {"three framed sub-texts on a line",
       {block({framed(stxt("A")), framed(stxt("B")), framed(stxt("C"))})},
       {{"<&70><+>A<+>B<+>C<+><&90>"}}},
      {"a framed run closed by a plain sub-text", {block({framed(stxt("A")), stxt("B")})},
       {{"<&70><+>A<+><&90>B"}}},
      {"a framed line break inside a run", {block({framed(stxt("A", 1)), framed(stxt("B", 2))})},
       {{"<&70><+>A<+><&80>B<+><&90>"}}},
      {"scores under and over", {scored()}, {{"<U>U<U><A>O<A>"}}},
      {"only absolute sub-texts: a note each, no final note",
       {block({stxt("P", 1, 1, 1, 2), stxt("Q", 1, 1, 3, 4)})},
       {{"P"}, {"Q"}}},
      // The relative text around an absolute sub-text is kept, not emptied with row 0.
      {"an absolute sub-text keeps the rows before it",
       {block({stxt("R"), stxt("P", 1, 1, 1, 2), stxt("S")})},
       {{"P"}, {"RS"}}},
      {"rows that stay empty make no note", {block({stxt("")})}, {}},
      {"one note per text", {block({stxt("X")}), block({stxt("Y")})}, {{"X"}, {"Y"}}},
  };
  for (row_case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = notes_rows().size();
    const int id = put(c.texts);
    tag_t tag = 0;
    ASSERT_EQ(wr_dim2_note_ug(&b.block, b.block.count, id, -1, &tag), 0) << log();
    std::vector<std::vector<std::string>> rows = notes_rows();
    rows.erase(rows.begin(), rows.begin() + static_cast<long>(before));
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(tag != 0, !c.rows.empty());
  }
}

// A left and base-line justified text of three lines, as a read of a note gives it: its
// block origin on the last line, its first row a line advance (height x line spacing) per
// line above. NX places the note's box by its site (bottom left), so the first row stands
// there, the box's left at the block's x; the rows align as the lines do (`horiz_just`).
TEST_F(dim2_notes, a_note_of_lines_stands_on_its_block_origin_aligned_as_its_lines) {
  for (const char hj : {'l', 'c', 'r'}) {
    SCOPED_TRACE(std::string(1, hj));
    gco::Gco_char_block2* t = block({stxt("AB", 1), stxt("ABCD", 2), stxt("C", 3)}, 5, 6);
    t->params.horiz_just = hj;
    const int id = put({t});
    tag_t note = 0;
    ASSERT_EQ(wr_dim2_note_ug(&b.block, b.block.count, id, -1, &note), 0) << log();
    ASSERT_NE(note, 0);
    int mpi[NXK_DRF_MPI];
    double mpr[NXK_DRF_MPR];
    ASSERT_EQ(UF_DRF_ask_object_preferences(note, mpi, mpr, nullptr, nullptr), 0);
    EXPECT_EQ(mpi[10], hj == 'l' ? 1 : hj == 'c' ? 2 : 3);
    int n = 0;
    nx_drf_draft_aid_text_info* info = nullptr;
    ASSERT_EQ(UF_DRF_ask_draft_aid_text_info(note, &n, &info), 0);
    ASSERT_EQ(n, 1);
    EXPECT_NEAR(info[0].origin[0], 5, 1e-9);
    EXPECT_NEAR(info[0].origin[1], 6 + 2 * 3.5, 1e-9);
    EXPECT_EQ(UF_DRF_free_text(n, &info), 0);
  }
}

TEST_F(dim2_notes, a_text_of_more_than_100_lines_keeps_its_first_100) {
  // NX takes notes of at most 100 rows: the rows past 99 (empty, refused) are not passed.
  std::vector<gco::stxt*> subs;
  for (int i = 1; i <= 102; ++i) subs.push_back(stxt(std::to_string(i), i));
  const int id = put({block(subs)});
  tag_t tag = 0;
  ASSERT_EQ(wr_dim2_note_ug(&b.block, b.block.count, id, -1, &tag), 0);
  EXPECT_TRUE(logged("Warning : GCO Dimension Text has too many Rows\n")) << log();
  const std::vector<std::vector<std::string>> rows = notes_rows();
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0].size(), 100u);
  EXPECT_EQ(rows[0][99], "100");
}

TEST_F(dim2_notes, positioned_sub_texts_break_lines_by_pitches) {
  // Line spacing 1.5, height 2.5: pitch 3.75, allowance 0.25; 7.5 below gives 2 rows down.
  for (bool font_height : {false, true}) {
    SCOPED_TRACE(font_height ? "font height" : "pitch");
    env("QVL_NEWLINE_CHK_USE_FONT_HT", font_height ? "1" : nullptr);
    gco::stxt* a = stxt("A", 1, 0, 10, 20, 2.5);
    gco::stxt* c = stxt("C", 1, 0, 10, 12.5, 2.5);
    a->params.line_spacing = c->params.line_spacing = 1.5;
    EXPECT_EQ(count_note_newlines('y', c, 10, 20), font_height ? 3 : 2);
    const size_t before = saved_notes(path("d.prt")).size();
    const int id = put({block({a, c}, 10, 20)});
    add_tag_attr(&b.block, id, "LBL");
    tag_t tag = 0;
    ASSERT_EQ(wr_dim2_note_ug(&b.block, b.block.count, id, -1, &tag), 0) << log();
    std::vector<saved_note> notes = saved_notes(path("d.prt"));
    notes.erase(notes.begin(), notes.begin() + static_cast<long>(before));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].rows, font_height ? (std::vector<std::string>{"A", "", "", "C"})
                                         : (std::vector<std::string>{"A", "", "C"}));
    // The note starts at the new origin: the text's x, the broken sub-text's y.
    EXPECT_DOUBLE_EQ(notes[0].origin[0], 10.0);
    EXPECT_DOUBLE_EQ(notes[0].origin[1], 12.5);
    EXPECT_EQ(notes[0].name, "LBL#" + std::to_string(dim2_note_count));
  }
  gco::stxt* x = stxt("X", 1, 0, 17.5, 0, 2.5);
  gco::stxt* n = stxt("X", 1, 0, 3, 4, 2.5);
  EXPECT_EQ(count_note_newlines('x', x, 10, 0), 3);  // (7.5 + 0.25) / 2.5
  EXPECT_EQ(count_note_newlines('n', n, 0, 0), 2);   // 5 / 2.5, no allowance
  free_dim2_stxt(&x);
  free_dim2_stxt(&n);
}

TEST_F(dim2_notes, drawing_notes_keep_their_view_and_move_by_the_extent) {
  gco::drawing* dr = create_drawing(-1);
  dr->extents.min_extent = {100, 50};
  const int drawing = b.add(GCO_DRAWING, dr, 1, 'd');
  const int id = put({block({stxt("D"), stxt("E", 1, 1, 140, 70)}, 120, 60)}, 'd');
  tag_t tag = 0;
  ASSERT_EQ(wr_dim2_note_ug(&b.block, b.block.count, id, drawing, &tag), 0) << log();
  EXPECT_FALSE(called("uc6401"));
  EXPECT_FALSE(called("UF_CSYS_set_wcs"));
  const std::vector<saved_note> notes = saved_notes(path("d.prt"));
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].rows, std::vector<std::string>{"E"});  // the absolute sub-text first
  EXPECT_DOUBLE_EQ(notes[0].origin[0], 40.0);
  EXPECT_DOUBLE_EQ(notes[0].origin[1], 20.0);
  EXPECT_EQ(notes[1].rows, std::vector<std::string>{"D"});
  EXPECT_DOUBLE_EQ(notes[1].origin[0], 20.0);
  EXPECT_DOUBLE_EQ(notes[1].origin[1], 10.0);
}

TEST_F(dim2_notes, model_notes_lie_in_the_text_plane_and_leave_no_csys) {
  tag_t wcs = 0;
  ASSERT_EQ(UF_CSYS_ask_wcs(&wcs), 0);
  const int id = put({block({stxt("M")})});
  ASSERT_EQ(nxk_fault("UF_DRF_create_note", 1, 990008, 0), 0);
  tag_t tag = 0;
  // A refused note is reported; the record still ends well and the WCS is given back.
  EXPECT_EQ(wr_dim2_note_ug(&b.block, b.block.count, id, -1, &tag), 0);
  EXPECT_TRUE(logged("Error : Failure creating GCO Text \n"));
  EXPECT_EQ(tag, 0);
  tag_t now = 0;
  ASSERT_EQ(UF_CSYS_ask_wcs(&now), 0);
  EXPECT_EQ(now, wcs);
  EXPECT_GT(call_index("UF_OBJ_delete_object"), call_index("UF_DRF_create_note"));
}

TEST_F(dim2_notes, associative_kinds) {
  struct kind_case {
    int dim_type, sub_type, want;
  } cases[] = {{0, 0, 1}, {0, 5, 1}, {0, 6, 0}, {1, 14, 1}, {1, 15, 0}, {2, 40, 1},
               {3, 0, 1},  {8, 7, 1}, {9, 0, 0},  {4, 0, 0}};
  for (const kind_case& c : cases) {
    gco::dimension2* d = create_dimension2(0);
    d->dim_type = c.dim_type;
    d->sub_type = c.sub_type;
    const int id = b.add(GCO_DIMENSION2, d);
    EXPECT_EQ(is_assoc_dim2_kind(&b.block, id), c.want) << c.dim_type << "/" << c.sub_type;
  }
  EXPECT_EQ(is_assoc_dim2_kind(&b.block, 0), 0);  // a point
  EXPECT_EQ(is_assoc_dim2_kind(&b.block, 999), 0);
}

}  // namespace
