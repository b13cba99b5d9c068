// Drafting aids read back from their own segments into the slot being filled: the kind by
// subtype, the parameters-only text, GD&T datum symbols, label references by release, the
// feature control frame a note names, the leader re-typing and rendered assorted parts.

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/dim2/dim2_segments.h"
#include "dbio/src/UG/RD_UG/drafting/drafting_aid_read.h"
#include "dbio/src/UG/RD_UG/session/ug_read_session.h"
#include "dbio/src/UG/drafting/dimensions/pmi_checks.h"
#include "framework/run_log.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_dim2_read_fixture.h"

namespace {

constexpr int kSlot = 2;  // earlier slots hold ids 500 + index

struct ug_drafting_aid_read : ug_dim2_read {
  gco_block block;
  int saved_release = pmi_release_flag;
  void SetUp() override {
    ug_dim2_read::SetUp();
    progress_log.debug = 1;
    ASSERT_EQ(UF_PART_new(path("a.prt").c_str(), UF_PART_metric, &part), 0);
    ASSERT_EQ(grow_gco_block(&block, 8), 0);
    for (int i = 0; i < kSlot; ++i) {
      block.slots[i].id = 500 + i;
      block.slots[i].header = create_entity_header(600, GCO_POINT, 0, 'm', 'y', 'y', 'n');
    }
    block.count = kSlot;
  }
  void TearDown() override {
    delete_gco_entity(block.slots, kSlot);  // a slot-array read leaves the count as it was
    free_gco_block(&block);
    pmi_release_flag = saved_release;
    ug_dim2_read::TearDown();
  }
  // Reads tag into slot kSlot (freeing what an earlier read left there); its record.
  gco::dimension2* read(tag_t tag, int subtype, int expect = 0) {
    delete_gco_entity(block.slots, kSlot);
    int at = kSlot;
    EXPECT_EQ(RD_drafting_aid2_UG(tag, subtype, &block, &at), expect);
    return static_cast<gco::dimension2*>(block.slots[kSlot].record);
  }
  tag_t line(double x0, double y0, double x1, double y1) {
    nx_curve_line l;
    l.start_point[0] = x0, l.start_point[1] = y0, l.end_point[0] = x1, l.end_point[1] = y1;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    return t;
  }
  // An assorted-parts aid: a line (0, 0)-(10, 0), optionally an arc, an arrow at (10, 0) and a text.
  tag_t assorted(bool arrow, const char* text, bool with_arc = false) {
    double segs[4] = {0, 0, 10, 0};
    nx_drf_ap_line l;
    l.num_segments = 1, l.segments = segs;
    nx_drf_ap_arc arc;
    arc.center[0] = 5, arc.center[1] = 5, arc.radius = 2, arc.start_angle = 0.5, arc.end_angle = 2;
    nx_drf_ap_arrow a;
    a.type = 1, a.origin[0] = 10, a.origin[1] = 0;
    std::string row = text ? text : "";
    nx_drf_ap_text t;
    t.origin[0] = 1, t.origin[1] = 1, t.text = row.data();
    nx_drf_assortpart_line lines{1, &l};
    nx_drf_assortpart_arc arcs{with_arc ? 1 : 0, with_arc ? &arc : nullptr};
    nx_drf_assortpart_arrow arrows{arrow ? 1 : 0, arrow ? &a : nullptr};
    nx_drf_assortpart_text texts{text ? 1 : 0, text ? &t : nullptr};
    tag_t aid = 0;
    EXPECT_EQ(UF_DRF_create_assortpart_aid(&arcs, &arrows, &lines, &texts, &aid), 0);
    return aid;
  }
  tag_t note(std::vector<std::string> rows, double x, double y) {
    std::vector<char*> p;
    for (std::string& r : rows) p.push_back(r.data());
    const double at[3] = {x, y, 0};
    tag_t t = 0;
    EXPECT_EQ(UF_DRF_create_note(static_cast<int>(p.size()), p.data(), at, 0, &t), 0);
    return t;
  }
  tag_t gdt_symbol(std::vector<std::string> rows) {
    std::vector<char*> p;
    for (std::string& r : rows) p.push_back(r.data());
    nx_drf_object o;
    UF_DRF_init_object_structure(&o);
    o.object_tag = line(0, 0, 3, 4), o.object_assoc_type = UF_DRF_end_point, o.object_assoc_modifier = 2;
    const double at[3] = {1, 6, 0}, leader[3] = {3, 4, 0};
    tag_t t = 0;
    EXPECT_EQ(UF_DRF_create_gdt_symbol(static_cast<int>(p.size()), p.data(), at, 0, 1, &o, leader, 1, &t), 0);
    return t;
  }
  static std::string run_text(const gco::stxt* s) {
    std::string out;
    for (int i = 0; s && s->string && i < s->string->nchars; ++i) out.push_back(static_cast<char>(s->string->gco_chars[i]));
    return out;
  }
  size_t count_of(const std::string& text) {
    const std::string all = log();
    size_t n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
  }
};

// The kind by subtype, through the slot-array entry; a line without text gets the
// parameters-only text of one space; earlier slots stay as they were.
TEST_F(ug_drafting_aid_read, KindBySubtypeAndTheParametersOnlyText) {
  const tag_t aid = assorted(false, nullptr);
  struct row {
    int subtype, dim_type, sub_type;
  };
  const row rows[] = {{1, 9, -1},  {5, 18, 0},  {6, 17, 0},  {8, 20, 1},  {9, 20, 2},  {11, 17, 1}, {12, 17, 2},
                      {13, 18, 1}, {14, 18, 2}, {15, 18, 3}, {16, 19, 0}, {17, 19, 1}, {18, 20, 3}, {19, 18, 4},
                      {20, 18, 5}, {37, 20, 4}, {21, 9, -1}, {99, 9, -1}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.subtype);
    delete_gco_entity(block.slots, kSlot);
    int at = kSlot;
    ASSERT_EQ(RD_drafting_aid2_UG(aid, r.subtype, block.slots, &at), 0);
    const auto* got = static_cast<const gco::dimension2*>(block.slots[kSlot].record);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(block.slots[kSlot].id, aid);
    EXPECT_EQ(block.slots[kSlot].header->type, GCO_DIMENSION2);
    EXPECT_EQ(got->dim_type, r.dim_type);
    EXPECT_EQ(got->sub_type, r.sub_type);
    ASSERT_EQ(got->ntext, 1);
    EXPECT_EQ(got->text[0]->text_type, 11);
    EXPECT_EQ(run_text(got->text[0]->stxt[0]), " ");
    ASSERT_EQ(got->ngraphics, 1);
    EXPECT_EQ(got->graphics[0]->dim_graphics.dim_line.end.x, 10);
  }
  for (int i = 0; i < kSlot; ++i) EXPECT_EQ(block.slots[i].id, 500 + i);
  EXPECT_EQ(block.slots[0].record, nullptr);
}

// Assorted parts with graphics, no terminator and one text are "Rendered"; one run of one
// space makes them rendered text.
TEST_F(ug_drafting_aid_read, RenderedAssortedParts) {
  struct row {
    bool arrow;
    const char* text;
    bool arc;
    int dim_type, sub_type;
  };
  const row rows[] = {{false, nullptr, true, 23, 99}, {false, "AB", false, 16, 99}, {true, nullptr, false, 16, -1}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.text ? r.text : "(none)");
    const gco::dimension2* got = read(assorted(r.arrow, r.text, r.arc), UF_draft_assorted_parts_subtype);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->dim_type, r.dim_type);
    EXPECT_EQ(got->sub_type, r.sub_type);
  }
  // Without graphics the rule does not apply.
  gco::dimension2* bare = create_dimension2(0);
  bare->dim_type = 16;
  append_dim2_text(bare, create_dim2_char_block(0));
  mark_rendered_assorted_parts(bare);
  EXPECT_EQ(bare->sub_type, -1);
  free_dimension2(&bare);
}

// A datum feature symbol whose runs hold a GD&T characteristic (151-164) at their start is a
// gdt; the frame's builder is asked, none is left behind.
TEST_F(ug_drafting_aid_read, DatumSymbolWithCharacteristicIsGdt) {
  struct row {
    std::vector<std::string> rows;
    int dim_type;
  };
  const row rows[] = {{{"<&1>0.1"}, 10}, {{"<&15>"}, 10}, {{"A", "<&2>"}, 10}, {{"<&14>"}, 11}, {{"A"}, 11}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.rows.back());
    const gco::dimension2* got = read(gdt_symbol(r.rows), UF_draft_gdt_symbol_subtype);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->dim_type, r.dim_type);
  }
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
}

// Label leaders name their objects as point datums (End 1) from release 9.0.1; older releases
// ask nothing and say so once per label.
TEST_F(ug_drafting_aid_read, LabelReferencesByRelease) {
  nx_read_options.pmi_assoc = 0;  // no associations over the label's own
  ug_read_state.trace = 1;
  const tag_t edge = line(0, 0, 0, 5);
  nx_drf_object o;
  UF_DRF_init_object_structure(&o);
  o.object_tag = edge, o.object_assoc_type = UF_DRF_end_point, o.object_assoc_modifier = 1;
  char text[] = "L1";
  char* rows[] = {text};
  const double at[3] = {10, 20, 0}, leader[3] = {0, 0, 0};
  tag_t label = 0;
  ASSERT_EQ(UF_DRF_create_label(1, rows, at, 1, &o, leader, &label), 0);
  const char* kOld = "INFO : NX9 label leader info retrieval unsupported for this version of NX9 (9.0.1 or later is reqd)";
  for (int flag : {-1, 1}) {
    pmi_release_flag = flag;
    const gco::dimension2* got = read(label, UF_draft_label_subtype);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->dim_type, 9);
    EXPECT_EQ(got->associative, 'y');
    ASSERT_EQ(got->ndatum, 1);
    EXPECT_EQ(got->datum[0]->he_id, edge);
    EXPECT_EQ(got->datum[0]->type, 2);
    EXPECT_EQ(got->datum[0]->dim_point, 1);
  }
  EXPECT_TRUE(called("UF_DRF_ask_label_info"));
  EXPECT_FALSE(logged(kOld));
  EXPECT_TRUE(logged("INFO : datum id " + std::to_string(edge) + " is type, subtype (3 0)\n"));
  EXPECT_TRUE(logged("INFO : After   dr_ug_dim2_associativity for draft aid tag " + std::to_string(label)));
  nxk_clear_calls();
  pmi_release_flag = 0;
  const gco::dimension2* got = read(label, UF_draft_label_subtype);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->ndatum, 0);
  EXPECT_EQ(got->associative, 'n');
  EXPECT_FALSE(called("UF_DRF_ask_label_info"));
  EXPECT_EQ(count_of(kOld), 1u);
  EXPECT_TRUE(called("AnnotationManager::CreatePmiNoteBuilder"));
  EXPECT_EQ(count_of("DEBG : Begin RD_drafting_aid2_UG\n"), 3u);
  EXPECT_EQ(count_of("DEBG : End RD_drafting_aid2_UG [0]\n"), 3u);
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
}

// An ID symbol's record carries the balloon frame on its text.
TEST_F(ug_drafting_aid_read, IdSymbolGetsItsBalloon) {
  const double o[3] = {2, 3, 0};
  tag_t sym = 0;
  ASSERT_EQ(UF_DRF_create_id_symbol(1, "7", "", o, 0, 0, 0, nullptr, &sym), 0);
  const gco::dimension2* got = read(sym, UF_draft_id_symbol_subtype);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->dim_type, 13);
  ASSERT_GE(got->ntext, 1);
  ASSERT_NE(got->text[0]->frame, nullptr);
  EXPECT_EQ(got->text[0]->frame->type, 7);  // a circle
}

// A note naming a feature control frame shows the frame's texts at its own place and
// orientation, lowered for the frame's extra lines (a composite frame counts its gap twice),
// raised by a sixth of the frame's text height, with the note's later runs after them.
TEST_F(ug_drafting_aid_read, NoteTakesTheFrameItNames) {
  struct row {
    std::string frame;
    std::vector<std::string> later;  // rows of the note after its reference
  };
  const row rows[] = {{"<&70><+><&1><+>0.1<+>A<&90>", {"SECOND"}},
                      {"<&60><+><&1><+>0.1<+>A<&80><+><&1><+>0.05<+>A<&90>", {}}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.frame);
    const tag_t frame = gdt_symbol({r.frame});
    // The two parts read alone.
    const gco::dimension2* f = read(frame, UF_draft_note_subtype);
    ASSERT_NE(f, nullptr);
    ASSERT_GE(f->ntext, 1);
    const gco::Gco_char_block2& tf = *f->text[0];
    const int frame_runs = tf.nstxt, frame_graphics = f->ngraphics;
    ASSERT_GT(frame_graphics, 0);
    const double h = tf.stxt[0]->params.height;
    const double s = tf.stxt[0]->params.line_spacing > 1.0 ? tf.stxt[0]->params.line_spacing : 1.5;
    const bool composite = tf.stxt[0]->frame && tf.stxt[0]->frame->type == 20;
    EXPECT_EQ(composite, r.later.empty());
    const int frame_lines = tf.nlines;
    const std::string frame_text = run_text(tf.stxt[0]);
    double orient_f[3][3];
    std::memcpy(orient_f, tf.orient, sizeof orient_f);
    std::vector<std::string> note_rows = {"<!FCF=" + std::to_string(frame) + ">"};
    for (const std::string& l : r.later) note_rows.push_back(l);
    const tag_t n = note(note_rows, 40, 50);
    // The note lies in a plane turned a quarter about Z; the frame in the XY plane.
    const double turned[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    tag_t mtx = 0;
    ASSERT_EQ(UF_CSYS_create_matrix(turned, &mtx), 0);
    ASSERT_EQ(UF_CSYS_edit_matrix_of_object(n, mtx), 0);
    gco::dimension2* alone = create_dimension2(0);
    const int texts[4] = {0, 0, 1, 0};
    dr_ug_dim2_ann_data(n, 2, alone, texts, nullptr, nullptr, nullptr);
    ASSERT_EQ(alone->ntext, 1);
    const gco::Gco_char_block2& tn = *alone->text[0];
    EXPECT_NE(tn.orient[0][0], orient_f[0][0]);
    const int extra = frame_lines > tn.nlines ? frame_lines - tn.nlines : 0;
    EXPECT_EQ(extra > 0, r.later.empty());  // the second case has the extra line
    const double gap = h * s - h;
    const double shift = extra * ((composite ? 2 * gap : gap) + h);

    const size_t warned = count_of("FCF sub entity read - missing ");
    const gco::dimension2* got = read(n, UF_draft_note_subtype);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(block.slots[kSlot].id, n);
    ASSERT_EQ(got->ntext, 1);
    const gco::Gco_char_block2& t = *got->text[0];
    ASSERT_EQ(t.nstxt, frame_runs + static_cast<int>(r.later.size()));
    EXPECT_EQ(run_text(t.stxt[0]), frame_text);
    if (!r.later.empty()) {
      EXPECT_EQ(run_text(t.stxt[t.nstxt - 1]), r.later[0]);
    }
    EXPECT_NEAR(t.origin[0], tn.origin[0], 1e-9);
    EXPECT_NEAR(t.origin[1], tn.origin[1] - shift + h / 6.0, 1e-9);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_EQ(t.orient[i][j], tn.orient[i][j]);
    EXPECT_TRUE(logged("FCF sub entity read - missing " + std::to_string(frame_graphics) + " graphics"));
    EXPECT_GT(count_of("FCF sub entity read - missing "), warned);
    if (extra > 0) {
      EXPECT_TRUE(logged("INFO : adjusting y-coord by -"));
    }
    free_dimension2(&alone);
  }
}

// "<!FCF=" naming no drafting object, or tag 0, leaves the note its own text.
TEST_F(ug_drafting_aid_read, ReferenceToNoFrameKeepsTheText) {
  const tag_t edge = line(0, 0, 1, 1);
  for (const std::string& text : {std::string("<!FCF=0>ABCDEF"), "<!FCF=" + std::to_string(edge) + ">",
                                  std::string("<!FCF=99999>XYZ")}) {
    SCOPED_TRACE(text);
    const tag_t n = note({text}, 5, 5);
    const gco::dimension2* got = read(n, UF_draft_note_subtype);
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(got->ntext, 1);
    EXPECT_EQ(run_text(got->text[0]->stxt[0]).substr(0, 6), "<!FCF=");
    EXPECT_EQ(got->ngraphics, 0);
  }
  EXPECT_FALSE(logged("FCF sub entity read"));
}

// A frame that names the note being read is not read again: one error line, and the note
// ends with the frame's own text.
TEST_F(ug_drafting_aid_read, FrameNamingItsNoteIsOneError) {
  const tag_t p1 = note({"P"}, 0, 0), p2 = note({"Q"}, 0, 0);
  const tag_t step = p2 - p1;
  const tag_t frame = note({"<!FCF=" + std::to_string(p2 + 2 * step) + ">LOOP"}, 0, 0);
  const tag_t n = note({"<!FCF=" + std::to_string(frame) + ">NOTE"}, 30, 30);
  ASSERT_EQ(n, frame + step);
  const gco::dimension2* got = read(n, UF_draft_note_subtype);
  ASSERT_NE(got, nullptr);
  ASSERT_EQ(got->ntext, 1);
  EXPECT_EQ(run_text(got->text[0]->stxt[0]), "<!FCF=" + std::to_string(n) + ">LOOP");
  EXPECT_EQ(count_of("is being read; the note keeps its text"), 1u);
  // A note naming itself keeps its own text.
  const tag_t p3 = note({"R"}, 0, 0);
  const tag_t self = note({"<!FCF=" + std::to_string(p3 + step) + ">SELF"}, 0, 0);
  ASSERT_EQ(self, p3 + step);
  got = read(self, UF_draft_note_subtype);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(run_text(got->text[0]->stxt[0]), "<!FCF=" + std::to_string(self) + ">SELF");
  EXPECT_EQ(count_of("is being read; the note keeps its text"), 2u);
}

// The tag a run names: "<!FCF=" and a positive number within its first 20 characters (low
// bytes of the codes; the bytes of a UTF-8 run), a run over 10 characters long.
TEST(drafting_aid_frame_reference, ParsedFromTheRunStart) {
  struct row {
    const char* text;
    bool utf8;
    int high;  // added to every code
    tag_t want;
  };
  const row rows[] = {{"<!FCF=1000000042>", false, 0, 1000000042},
                      {"<!FCF=77>abc", true, 0, 77},
                      {"<!FCF=5>xyz", false, 0x100, 5},
                      {"<!FCF=5>xy", false, 0, 0},  // ten characters
                      {"<!FCF=12345678901234567890>", false, 0, 0},
                      {"<!FCF=-5>xyzw", false, 0, 0},
                      {"<!FCF=>abcdef", false, 0, 0},
                      {"<!fcf=5>abcdef", false, 0, 0},
                      {"x<!FCF=5>abcdef", false, 0, 0}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    gco::stxt* s = create_dim2_text(0);
    if (r.utf8) {
      ASSERT_EQ(set_stxt_utf8(s, r.text), 0);
    } else {
      std::vector<int32_t> codes;
      for (const char* c = r.text; *c; ++c) codes.push_back(*c + r.high);
      ASSERT_EQ(set_stxt_codes(s, static_cast<int>(codes.size()), codes.data()), 0);
    }
    EXPECT_EQ(fcf_reference_of(s), r.want);
    free_dim2_stxt(&s);
  }
  EXPECT_EQ(fcf_reference_of(nullptr), 0);
}

gco::graphics* line_graphic(int type, double x0, double y0, double x1, double y1) {
  auto* g = new gco::graphics;
  g->type = type;
  g->sub_type = 0;
  g->dim_graphics.dim_line = {{x0, y0}, {x1, y1}};
  return g;
}

void add_symbol(gco::dimension2* d, int type, double x, double y) {
  auto** s = new gco::dim2_symbol*[d->nsymbols + 1];
  for (int i = 0; i < d->nsymbols; ++i) s[i] = d->term_symbols[i];
  s[d->nsymbols] = new gco::dim2_symbol;
  s[d->nsymbols]->type = type;
  s[d->nsymbols]->position = {x, y};
  delete[] d->term_symbols;
  d->term_symbols = s;
  ++d->nsymbols;
}

void add_graphic(gco::dimension2* d, gco::graphics* g) {
  auto** a = new gco::graphics*[d->ngraphics + 1];
  for (int i = 0; i < d->ngraphics; ++i) a[i] = d->graphics[i];
  a[d->ngraphics] = g;
  delete[] d->graphics;
  d->graphics = a;
  ++d->ngraphics;
}

// A gdt's dimension line joined to its leader line becomes a leader when the terminator sits
// on a free end; each order of the shared end is found.
TEST(drafting_aid_retyping, GdtDimensionLineOntoALeader) {
  struct row {
    const char* what;
    double a[4], b[4];  // line 0 (dimension), line 1 (leader)
    double at[2];       // the terminator
    int dim_type, extra_graphics;
    int want;
  };
  const row rows[] = {
      {"start=start, on 0's end", {0, 0, 5, 0}, {0, 0, 0, 5}, {5, 0}, 10, 0, 2},
      {"start=end, on 1's start", {0, 0, 5, 0}, {3, 3, 0.00005, 0}, {3, 3}, 10, 0, 2},
      {"end=end, on 0's start", {5, 5, 0, 0}, {0, 7, 0, 0}, {5, 5}, 10, 0, 2},
      {"end=start, on 1's end", {5, 5, 0, 0}, {0, 0, -2, 0}, {-2, 0}, 10, 0, 2},
      {"terminator at the shared end", {0, 0, 5, 0}, {0, 0, 0, 5}, {0, 0}, 10, 0, 0},
      {"no shared end", {0, 0, 5, 0}, {1, 1, 0, 5}, {5, 0}, 10, 0, 0},
      {"not a gdt", {0, 0, 5, 0}, {0, 0, 0, 5}, {5, 0}, 11, 0, 0},
      {"three graphics", {0, 0, 5, 0}, {0, 0, 0, 5}, {5, 0}, 10, 1, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    gco::dimension2* d = create_dimension2(0);
    d->dim_type = r.dim_type;
    add_graphic(d, line_graphic(0, r.a[0], r.a[1], r.a[2], r.a[3]));
    add_graphic(d, line_graphic(2, r.b[0], r.b[1], r.b[2], r.b[3]));
    if (r.extra_graphics) add_graphic(d, line_graphic(4, 9, 9, 8, 8));
    add_symbol(d, 1, r.at[0], r.at[1]);
    retype_drafting_aid_leaders(d);
    EXPECT_EQ(d->graphics[0]->type, r.want);
    EXPECT_EQ(d->graphics[1]->type, 2);
    free_dimension2(&d);
  }
}

// One triangle terminator and one framed run make every dimension graphic a leader.
TEST(drafting_aid_retyping, FramedTextTriangle) {
  struct row {
    const char* what;
    int symbol_type, runs;
    bool framed;
    bool retyped;
  };
  const row rows[] = {{"triangle, one framed run", 5, 1, true, true},
                      {"open arrow", 1, 1, true, false},
                      {"two runs", 5, 2, true, false},
                      {"run without frame", 5, 1, false, false}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    gco::dimension2* d = create_dimension2(0);
    d->dim_type = 9;
    add_graphic(d, line_graphic(0, 0, 0, 5, 0));
    add_graphic(d, line_graphic(0, 5, 0, 5, 5));
    add_graphic(d, line_graphic(1, 0, 0, 0, 3));
    add_symbol(d, r.symbol_type, 0, 0);
    gco::Gco_char_block2* t = create_dim2_char_block(0);
    for (int i = 0; i < r.runs; ++i) append_dim2_stxt(t, create_dim2_text(0));
    if (r.framed) t->stxt[0]->frame = new gco::dim2_frame;
    append_dim2_text(d, t);
    retype_drafting_aid_leaders(d);
    const int want = r.retyped ? 2 : 0;
    EXPECT_EQ(d->graphics[0]->type, want);
    EXPECT_EQ(d->graphics[1]->type, want);
    EXPECT_EQ(d->graphics[2]->type, 1);
    free_dimension2(&d);
  }
}

// The fixture part's user-defined symbol (25/10) is a roughness with its strokes; its 3D
// centreline (25/19) a cylinder centre line along its line part.
TEST_F(ug_drafting_aid_read, FixtureSymbolAndCentreline) {
  std::filesystem::copy_file(std::string(CAD_TESTDATA_DIR) + "/nx/pmi_fixtures.prt", path("p.prt"));
  tag_t fixture = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("p.prt").c_str(), &fixture, &st), 0);
  tag_t symbol = 0, centreline = 0;
  for (tag_t t = 0; !UF_OBJ_cycle_all(fixture, &t) && t;) {
    int type = 0, subtype = 0;
    ASSERT_EQ(UF_OBJ_ask_type_and_subtype(t, &type, &subtype), 0);
    if (type != UF_drafting_entity_type) continue;
    if (subtype == UF_draft_ud_symbol_subtype) symbol = t;
    if (subtype == UF_draft_centerline_3d_subtype) centreline = t;
  }
  ASSERT_NE(symbol, 0);
  ASSERT_NE(centreline, 0);
  const gco::dimension2* got = read(symbol, UF_draft_ud_symbol_subtype);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->dim_type, 14);
  int strokes = 0;
  for (int i = 0; i < got->ngraphics; ++i) strokes += got->graphics[i]->type == -1;
  EXPECT_GT(strokes, 0);
  got = read(centreline, UF_draft_centerline_3d_subtype);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->dim_type, 18);
  EXPECT_EQ(got->sub_type, 4);
  EXPECT_GE(got->ngraphics, 1);
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
}

// The builder dispatch: subtypes without a builder say so; a datum symbol of another kind
// calls none.
TEST_F(ug_drafting_aid_read, InstanceDataByKind) {
  const tag_t aid = assorted(false, nullptr);
  gco::dimension2* got = read(aid, UF_draft_assorted_parts_subtype);
  ASSERT_NE(got, nullptr);
  int at = kSlot;
  EXPECT_EQ(get_draft_aid_instance_data(aid, 7, kSlot, &block, &at), -1);
  EXPECT_TRUE(logged("INFO : draft aid subtype 7, not supported in get_draft_aid_instance_data"));
  nxk_clear_calls();
  EXPECT_EQ(get_draft_aid_instance_data(aid, 4, kSlot, block.slots, &at), 0);
  EXPECT_FALSE(called("AnnotationManager::CreatePmiFeatureControlFrameBuilder"));
  EXPECT_EQ(at, kSlot);
}

// What is not a live drafting aid is refused with a line, the slot untouched.
TEST_F(ug_drafting_aid_read, NoDraftingAidIsRefused) {
  const tag_t edge = line(0, 0, 1, 0);
  for (tag_t t : {edge, tag_t{0}, tag_t{1234}}) {
    int at = kSlot;
    EXPECT_EQ(RD_drafting_aid2_UG(t, 1, &block, &at), DRAFT_AID_NOT_DRAFTING);
    EXPECT_TRUE(logged("ERROR : RD_drafting_aid2_UG - tag " + std::to_string(t) + " is not a drafting aid"));
    EXPECT_EQ(block.slots[kSlot].record, nullptr);
    EXPECT_EQ(block.count, kSlot);
  }
}

// The write leg's check reads the made aid back: a line of 10 and an arc of radius 2 over
// 1.5 radians measure 13.
TEST_F(ug_drafting_aid_read, WriteLegCheckMeasuresTheReadBack) {
  const tag_t aid = assorted(false, "T", true);
  const double cog[3] = {0, 0, 0};
  EXPECT_EQ(validate_pmi_graphics_ug(aid, 13.0, cog), 0);
  EXPECT_TRUE(logged("PMI Validation Properties"));
  EXPECT_TRUE(logged("INFO :      New (13.000000)"));
  EXPECT_FALSE(logged("ERROR: Original PMI graphics length differs"));
}

}  // namespace
