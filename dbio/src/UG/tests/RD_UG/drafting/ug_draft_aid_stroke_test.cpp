// Drafting aids stroked into dimension2 records through the stand-in's box glyphs and pen
// scripts: the default text tag, Asian-font notes handed on, frames a note names, the
// classes, leaders across a datum frame, PMI unicode text, dropped empty aids, basic
// leaders of balloons, centrelines and cutting planes, NX's records released.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "dbio/src/UG/RD_UG/dim2/dim2_graphics.h"
#include "dbio/src/UG/RD_UG/drafting/draft_aid_stroke.h"
#include "dbio/src/UG/RD_UG/dim2/pmi_stroke_services.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_text_codes.h"
#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/session/ug_read_session.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/drafting/dimensions/pmi_checks.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/dimension2_ops.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

constexpr int kSlots = 5;
constexpr int kSlot = 3;  // the slot filled: its id becomes a tag, never its index

struct draft_aid_stroke : ug_fixture {
  tag_t part = 0;
  gco_slot slots[kSlots];
  void SetUp() override {
    ug_fixture::SetUp();
    saved_seam = rd_drafting_aid2_seam;
    pmi_release_flag = -1;  // as a run starts: another test may have decided it
    progress_log.debug = 1;
    reset_ug_read_state();
    free_ug_colour_table();
    nx_read_options = nx_read_options_rec{};
    write_options = write_options_rec{};
    run_status = run_status_rec{};
    start();
    ASSERT_EQ(UF_PART_new(path("p.prt").c_str(), UF_PART_metric, &part), 0);
    for (gco_slot& s : slots) s.header = create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n');
  }
  void TearDown() override {
    for (int i = 0; i < kSlots; ++i) delete_gco_entity(slots, i);
    free_ug_colour_table();
    nx_read_options = nx_read_options_rec{};
    write_options = write_options_rec{};
    rd_drafting_aid2_seam = saved_seam;
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
  rd_drafting_aid2_fn saved_seam = nullptr;
  tag_t note(const std::string& text, double x = 10, double y = 20) {
    std::string row = text;
    char* rows[] = {row.data()};
    const double o[3] = {x, y, 0};
    tag_t n = 0;
    EXPECT_EQ(UF_DRF_create_note(1, rows, o, 0, &n), 0);
    return n;
  }
  tag_t gdt(const std::string& text, double x, double y, double dx = 30, double dy = -25) {
    const double at[3] = {x + dx, y + dy, 0};
    tag_t point = 0;
    EXPECT_EQ(UF_CURVE_create_point(at, &point), 0);
    nx_drf_object o;
    UF_DRF_init_object_structure(&o);
    o.object_tag = point, o.object_assoc_type = UF_DRF_end_point;
    std::string row = text;
    char* rows[] = {row.data()};
    const double origin[3] = {x, y, 0};
    tag_t t = 0;
    EXPECT_EQ(UF_DRF_create_gdt_symbol(1, rows, origin, 0, 1, &o, at, 1, &t), 0);
    return t;
  }
  // A one-row label "LBL" at (10, 10) whose leader points at (40, 0).
  static int create_lbl_label(tag_t* label) {
    const double at[3] = {40, 0, 0}, o[3] = {10, 10, 0};
    nx_drf_object obj;
    UF_DRF_init_object_structure(&obj);
    char row[] = "LBL";
    char* rows[] = {row};
    return UF_DRF_create_label(1, rows, o, 2, &obj, at, label);
  }

  int stroke(tag_t tag, int subtype, int slot = kSlot) {
    int at = slot;
    const int r = RD_drafting_aid2_stroke_UG(tag, subtype, slots, &at);
    EXPECT_EQ(at, slot);
    return r;
  }
  size_t count_in_log(const std::string& text) {
    const std::string all = log();
    size_t n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
  }
  gco::dimension2* rec(int slot = kSlot) { return static_cast<gco::dimension2*>(slots[slot].record); }
  int count_of(const std::string& routine) {
    int n = 0;
    for (const std::string& r : routines()) n += r == routine;
    return n;
  }
  // NX memory the stand-in has handed out and not had back.
  static long unfreed() {
    const std::string r = nxk_session_report();
    const size_t at = r.find("memory unfreed ");
    return at == std::string::npos ? -1 : std::atol(r.c_str() + at + 15);
  }
  static std::vector<const gco::graphics*> of_type(const gco::dimension2* d, int type, int sub_type) {
    std::vector<const gco::graphics*> out;
    for (int i = 0; d && i < d->ngraphics; ++i)
      if (d->graphics[i]->type == type && d->graphics[i]->sub_type == sub_type) out.push_back(d->graphics[i]);
    return out;
  }
};

std::string padded(tag_t tag, int digits) {
  char b[32];
  std::snprintf(b, sizeof b, "%0*u", digits, static_cast<unsigned>(tag));
  return b;
}

TEST_F(draft_aid_stroke, a_note_is_stroked_and_the_first_with_text_becomes_the_default) {
  const tag_t first = note("AB"), second = note("CD", 40, 20);
  const long before = unfreed();
  ASSERT_EQ(stroke(first, 1), 0);
  EXPECT_EQ(default_text_tag, first);
  EXPECT_EQ(slots[kSlot].id, static_cast<int>(first));
  const gco::dimension2* d = rec();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->dim_type, 9);
  EXPECT_EQ(d->sub_type, 99);
  EXPECT_EQ(d->picture_number, 899);  // text kind: the first line's frame code (none) decides
  // Two box glyphs: eight render-text lines filling the two character boxes, sampled.
  int n = 0;
  nx_drf_draft_aid_text_info* info = nullptr;
  ASSERT_EQ(UF_DRF_ask_draft_aid_text_info(first, &n, &info), 0);
  const double h = info[0].size, w = info[0].size * info[0].aspect_ratio, adv = w * (1 + info[0].gap);
  const double x0 = info[0].origin[0], y0 = info[0].origin[1];
  UF_DRF_free_text(n, &info);
  const auto lines = of_type(d, 12, 0);
  ASSERT_EQ(lines.size(), 8u);
  for (size_t i = 0; i < lines.size(); ++i) {
    const double left = x0 + adv * static_cast<double>(i / 4);
    const gco::graphics_line& l = lines[i]->dim_graphics.dim_line;
    for (const gco::drafting_xy& p : {l.start, l.end}) {
      const bool on_vertical = std::fabs(p.x - left) < 1e-9 || std::fabs(p.x - left - w) < 1e-9;
      const bool on_horizontal = std::fabs(p.y - y0) < 1e-9 || std::fabs(p.y - y0 - h) < 1e-9;
      EXPECT_TRUE(on_vertical && on_horizontal) << i << ": " << p.x << " " << p.y;
    }
  }
  // A later aid with text leaves the default alone; NX's records are all given back.
  ASSERT_EQ(stroke(second, 1, 1), 0);
  EXPECT_EQ(default_text_tag, first);
  EXPECT_EQ(unfreed(), before);
  EXPECT_EQ(count_of("UF_DRF_ask_draft_aid_text_info"), count_of("UF_DRF_free_text"));
}

TEST_F(draft_aid_stroke, the_text_box_gives_the_extents_and_without_one_there_are_none) {
  const tag_t boxed = note("AB"), unboxed = note("CD", 40, 20);
  ASSERT_EQ(stroke(boxed, 1), 0);
  double ul[3], len = 0, ht = 0, box[8];
  ASSERT_EQ(UF_DRF_ask_annotation_text_box(boxed, ul, &len, &ht), 0);
  ASSERT_EQ(get_dim_extents_attr(slots[kSlot].attrs, box), 1);
  const double want[8] = {ul[0], ul[1] - ht, ul[0] + len, ul[1] - ht, ul[0], ul[1], ul[0] + len, ul[1]};
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(box[k], want[k], 1e-9) << k;
  ASSERT_EQ(nxk_fault("UF_DRF_ask_annotation_text_box", 1, 990008, 1), 0);
  ASSERT_EQ(stroke(unboxed, 1, 1), 0);
  EXPECT_EQ(get_dim_extents_attr(slots[1].attrs, box), 0);
}

struct handed_on {
  static inline tag_t tag = 0;
  static inline int subtype = 0, mode = -1;
  static inline gco_slot* slot = nullptr;
  static int read(tag_t t, int sub, gco_block* b) {
    tag = t, subtype = sub, mode = nxk_text_mode();
    slot = b && b->count == 1 ? &b->slots[0] : nullptr;
    return 7;
  }
};

TEST_F(draft_aid_stroke, hash_notes_are_read_unstroked_kanji_ones_in_text_mode_1) {
  tag_t table = 0;
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(part, UF_font_table_type, &table), 0);
  ASSERT_EQ(nxk_answer("UF_UGFONT_add_font", {1}), 0);
  int position = 0;
  ASSERT_EQ(UF_UGFONT_add_font(table, &position, "kanji_mincho"), 0);
  int mpi[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  char rad[NXK_DRF_SYMBOL_BUFSIZE], dia[NXK_DRF_SYMBOL_BUFSIZE];
  ASSERT_EQ(UF_DRF_ask_preferences(mpi, mpr, rad, dia), 0);
  const int font = mpi[88];
  mpi[88] = position;  // "Drafting Aid Text Font"
  ASSERT_EQ(UF_DRF_set_preferences(mpi, mpr, rad, dia), 0);
  const tag_t kanji = note("#NIHON");
  mpi[88] = font;
  ASSERT_EQ(UF_DRF_set_preferences(mpi, mpr, rad, dia), 0);
  const tag_t plain = note("#1 HOLE");
  rd_drafting_aid2_seam = handed_on::read;
  ASSERT_EQ(nxk_text_mode(), 0);
  nxk_clear_calls();

  EXPECT_EQ(stroke(kanji, 1), 7);
  EXPECT_EQ(handed_on::tag, kanji);
  EXPECT_EQ(handed_on::subtype, 1);
  EXPECT_EQ(handed_on::mode, 1);
  EXPECT_EQ(handed_on::slot, &slots[kSlot]);
  EXPECT_FALSE(called("UF_DRF_render_text"));
  EXPECT_TRUE(logged("INFO : Font id " + std::to_string(position) + " 'kanji_mincho'"));
  EXPECT_EQ(nxk_text_mode(), 1);  // and it stays so
  // A "#" note in another font is handed on too, without touching the mode; without the
  // "#" a note is stroked.
  ASSERT_EQ(UF_TEXT_set_text_mode(UF_TEXT_LOCALE), 0);
  nxk_clear_calls();
  handed_on::tag = 0;
  EXPECT_EQ(stroke(plain, 1, 1), 7);
  EXPECT_EQ(handed_on::tag, plain);
  EXPECT_EQ(handed_on::mode, 0);
  EXPECT_FALSE(called("UF_TEXT_set_text_mode"));
  EXPECT_FALSE(called("UF_DRF_render_text"));
  handed_on::tag = 0;
  EXPECT_EQ(stroke(note("1 HOLE"), 1, 2), 0);
  EXPECT_EQ(handed_on::tag, 0u);
  EXPECT_TRUE(called("UF_DRF_render_text"));
}

TEST_F(draft_aid_stroke, a_note_naming_a_frame_takes_the_frame_moved_onto_it) {
  const tag_t frame = gdt("<&70><&1>0.1", 50, 60);
  ASSERT_EQ(stroke(frame, 4, 1), 0);  // the frame alone, for comparison
  const auto alone = of_type(rec(1), 12, 0);
  ASSERT_FALSE(alone.empty());
  const int frame_graphics = rec(1)->ngraphics;

  const std::string line = "<!FCF=" + padded(frame, 10) + ">";
  ASSERT_LT(line.size(), 18u);
  const tag_t named = note(line, 10, 20);
  const long before = unfreed();
  ASSERT_EQ(stroke(named, 1), 0);
  EXPECT_EQ(unfreed(), before);
  EXPECT_EQ(count_of("UF_DRF_ask_gdt_symbol_info"), count_of("UF_DRF_free_gdtsymbol"));
  const gco::dimension2* d = rec();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(slots[kSlot].id, static_cast<int>(named));
  // The frame's graphics, moved by the note's origin less the frame's.
  const auto moved = of_type(d, 12, 0);
  ASSERT_EQ(moved.size(), alone.size());
  for (size_t i = 0; i < moved.size(); ++i) {
    const gco::graphics_line& a = alone[i]->dim_graphics.dim_line;
    const gco::graphics_line& b = moved[i]->dim_graphics.dim_line;
    EXPECT_NEAR(b.start.x - a.start.x, 10 - 50, 1e-9);
    EXPECT_NEAR(b.start.y - a.start.y, 20 - 60, 1e-9);
    EXPECT_NEAR(b.end.x - a.end.x, 10 - 50, 1e-9);
    EXPECT_NEAR(b.end.y - a.end.y, 20 - 60, 1e-9);
  }
  EXPECT_GE(d->ngraphics, frame_graphics);
  // The slot keeps the note's box: the frame's call had stored its own, at the frame.
  double ul[3], len = 0, ht = 0, box[8];
  ASSERT_EQ(UF_DRF_ask_annotation_text_box(named, ul, &len, &ht), 0);
  ASSERT_EQ(get_dim_extents_attr(slots[kSlot].attrs, box), 1);
  const double want[8] = {ul[0], ul[1] - ht, ul[0] + len, ul[1] - ht, ul[0], ul[1], ul[0] + len, ul[1]};
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(box[k], want[k], 1e-9) << k;
  double frame_box[8];
  ASSERT_EQ(get_dim_extents_attr(slots[1].attrs, frame_box), 1);
  EXPECT_GT(std::fabs(frame_box[0] - box[0]), 1.0);

  // Thirteen digits make the line too long to name a frame: it is stroked as its glyphs.
  const std::string text = "<!FCF=" + padded(frame, 13);
  ASSERT_EQ(text.size(), 19u);
  const tag_t plain = note(text, 10, 40);
  ASSERT_EQ(stroke(plain, 1, 2), 0);
  EXPECT_EQ(of_type(rec(2), 12, 0).size(), 4 * text.size());
}

// A lone "<!FCF=" line names a frame from eleven characters on: ten are stroked as they
// stand, eleven are looked up (here naming no drafting object, so stroked all the same).
TEST_F(draft_aid_stroke, a_frame_line_names_a_frame_from_eleven_characters) {
  for (const auto& [text, looked_up] : {std::pair{"<!FCF=1234", false}, {"<!FCF=12345", true}}) {
    SCOPED_TRACE(text);
    const std::string before = log();
    ASSERT_EQ(stroke(note(text, 10, 40), 1, 2), 0);
    EXPECT_EQ(log().find("FCF new_tag origin", before.size()) != std::string::npos, looked_up) << log();
    delete_gco_entity(slots, 2);
    slots[2].header = create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n');
  }
}

TEST_F(draft_aid_stroke, a_frame_naming_its_note_back_stops_with_one_error) {
  // Tags count up by a fixed step per note: the two notes can name each other.
  const tag_t a = note("A"), b = note("B");
  const tag_t step = b - a, first = b + step, second = first + step;
  const tag_t f = note("<!FCF=" + padded(second, 10) + ">");
  const tag_t n = note("<!FCF=" + padded(first, 10) + ">");
  ASSERT_EQ(f, first);
  ASSERT_EQ(n, second);
  const int result = stroke(n, 1);
  EXPECT_LE(result, 0);  // it ends
  const std::string text = log();
  const std::string error = "already being stroked";
  const size_t at = text.find(error);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(text.find(error, at + 1), std::string::npos);
}

TEST_F(draft_aid_stroke, a_label_reads_its_leaders_and_gives_its_records_back) {
  const double at[3] = {40, 0, 0}, o[3] = {10, 10, 0};
  tag_t point = 0;
  ASSERT_EQ(UF_CURVE_create_point(at, &point), 0);
  nx_drf_object obj;
  UF_DRF_init_object_structure(&obj);
  obj.object_tag = point, obj.object_assoc_type = UF_DRF_end_point;
  char row[] = "LBL";
  char* rows[] = {row};
  tag_t label = 0;
  ASSERT_EQ(UF_DRF_create_label(1, rows, o, 1, &obj, at, &label), 0);
  const long before = unfreed();
  ASSERT_EQ(stroke(label, 2), 0);
  EXPECT_EQ(unfreed(), before);
  const gco::dimension2* d = rec();
  EXPECT_EQ(d->dim_type, 9);
  EXPECT_EQ(d->picture_number, 902);
  EXPECT_TRUE(called("UF_DRF_ask_label_info"));
  EXPECT_FALSE(of_type(d, 2, 0).empty());  // its leader
  // An NX that cannot give label leaders says so and reads none.
  pmi_release_flag = 0;
  nxk_clear_calls();
  ASSERT_EQ(stroke(label, 2, 1), 0);
  pmi_release_flag = -1;
  EXPECT_FALSE(called("UF_DRF_ask_label_info"));
  EXPECT_TRUE(logged("INFO : NX9 label leader info retrieval unsupported for this version of NX9 (9.0.1 or later is reqd)"));
}

// A label with a closed arrowhead whose arrows are not shown (display 4; 1 shows them): NX's
// annotation data draw its leader line, and its leader record still names the arrowhead as
// its terminator. Terminators end only the leaders drawn from NX's leader records, so with
// the leader drawn from the annotation data no terminator symbol is added, whether or not
// the arrowhead was drawn from the annotation data.
TEST_F(draft_aid_stroke, terminators_end_only_the_leaders_drawn_from_leader_records) {
  const struct {
    int display;
    bool arrow_drawn;
  } cases[] = {{4, false}, {1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display);
    tag_t label = 0;
    ASSERT_EQ(create_lbl_label(&label), 0);
    int mpi[NXK_DRF_MPI];
    double mpr[NXK_DRF_MPR];
    char rad[NXK_DRF_SYMBOL_BUFSIZE + 1] = {}, dia[NXK_DRF_SYMBOL_BUFSIZE + 1] = {};
    ASSERT_EQ(UF_DRF_ask_object_preferences(label, mpi, mpr, rad, dia), 0);
    mpi[29] = 1;  // MPI 30 "Arrowhead 1 Type": closed
    mpi[32] = c.display;  // MPI 33 "Arrow Display"
    ASSERT_EQ(UF_DRF_set_object_preferences(label, mpi, mpr, rad, dia), 0);
    nx_drf_label_info* li = nullptr;
    ASSERT_EQ(UF_DRF_ask_label_info(label, &li), 0);
    ASSERT_EQ(li->num_leaders, 1);
    EXPECT_EQ(li->leaders[0].terminator, 1);
    UF_DRF_free_label(&li);
    const size_t drawn_before = count_in_log("<INFO> - Arrow inst 1 - type = 1");
    delete_gco_entity(slots, kSlot);
    slots[kSlot].header = create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n');
    ASSERT_EQ(stroke(label, 2), 0);
    const gco::dimension2* d = rec();
    EXPECT_EQ(count_in_log("<INFO> - Arrow inst 1 - type = 1") - drawn_before, c.arrow_drawn ? 1u : 0u);
    EXPECT_EQ(d->nsymbols, 0);
    EXPECT_NE(d->sub_type, -1);
    ASSERT_EQ(of_type(d, 2, 0).size(), 1u);  // the leader line, origin to the leader point
    EXPECT_EQ(of_type(d, 2, 0)[0]->nsymbols, 0);
  }
}

// The arrow display is the part's "Arrow Display" preference (slot 33, counted from 1) as the
// stand-in keeps it, whatever the "Cross Hatch Material" before it holds: a hatch written
// earlier leaves 7 (Lead) there, which shows no arrow of its own.
TEST_F(draft_aid_stroke, arrows_follow_the_arrow_display_slot) {
  const struct {
    int hatch_material, display;
    size_t drawn;
  } cases[] = {{7, 1, 1}, {1, 4, 0}, {1, 3, 0}};  // 3: the second arrow only, which a label lacks
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display);
    int mpi[NXK_DRF_MPI];
    double mpr[NXK_DRF_MPR];
    char rad[NXK_DRF_SYMBOL_BUFSIZE + 1] = {}, dia[NXK_DRF_SYMBOL_BUFSIZE + 1] = {};
    ASSERT_EQ(UF_DRF_ask_preferences(mpi, mpr, rad, dia), 0);
    mpi[31] = c.hatch_material;  // MPI 32 "Cross Hatch Material"
    mpi[32] = c.display;         // MPI 33 "Arrow Display"
    ASSERT_EQ(UF_DRF_set_preferences(mpi, mpr, rad, dia), 0);
    tag_t label = 0;
    ASSERT_EQ(create_lbl_label(&label), 0);
    const size_t drawn_before = count_in_log("<INFO> - Arrow inst 1 ");
    delete_gco_entity(slots, kSlot);
    slots[kSlot].header = create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n');
    ASSERT_EQ(stroke(label, 2), 0);
    EXPECT_EQ(count_in_log("<INFO> - Arrow inst 1 ") - drawn_before, c.drawn);
    // A closed arrow: three lines, its base and its fill.
    if (c.drawn)
      EXPECT_GE(of_type(rec(), 3, 0).size(), 4u);
    else
      EXPECT_TRUE(of_type(rec(), 3, 0).empty());
  }
}

TEST_F(draft_aid_stroke, a_weld_label_is_a_weld_completed_by_its_reader) {
  // The PMI fixture part: its third object is a weld symbol (a label).
  std::filesystem::copy_file(std::string(CAD_TESTDATA_DIR) + "/nx/pmi_fixtures.prt", path("w.prt"));
  tag_t fixture = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("w.prt").c_str(), &fixture, &st), 0);
  std::vector<tag_t> objects;
  for (tag_t t = 0; !UF_OBJ_cycle_all(fixture, &t) && t;) objects.push_back(t);
  ASSERT_GE(objects.size(), 3u);
  const tag_t weld = objects[2];
  ASSERT_EQ(UF_PART_set_display_part(fixture), 0);
  const long before = unfreed();
  ASSERT_EQ(stroke(weld, 2), 0);
  EXPECT_EQ(unfreed(), before);
  const gco::dimension2* d = rec();
  EXPECT_EQ(d->dim_type, 15);
  EXPECT_EQ(d->sub_type, -1);
  EXPECT_EQ(d->picture_number, 1502);
  EXPECT_TRUE(called("UF_DRF_ask_weld_symbol"));
  EXPECT_TRUE(logged("INFO : Arrow location"));  // its leader went through the weld reader
  // A weld takes no basic leader.
  EXPECT_FALSE(logged("INFO : Creating basic leader"));
  EXPECT_FALSE(logged("INFO : num leaders ="));
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
}

TEST_F(draft_aid_stroke, classes_by_subtype) {
  struct row {
    int subtype, weld, arrowhead, code;
    int dim_type, sub_code;
    const char* kind;
    int no_basic;
  } rows[] = {
      {1, 0, 0, -1, 9, 1, "TXT", 0},   {2, 1, 0, -1, 15, 2, "FLG", 0},  {2, 0, 0, -1, 9, 2, "FLG", 0},
      {3, 0, 6, -1, 12, 1, "TGT", 0},  {3, 0, 1, -1, 13, -1, nullptr, 0}, {4, 0, 0, 5, 10, 5, "FCF", 0},
      {4, 0, 0, -1, 11, -1, "DTM", 0}, {5, 0, 0, -1, 18, 0, nullptr, 1}, {13, 0, 0, -1, 18, 1, nullptr, 1},
      {16, 0, 0, -1, 19, 0, nullptr, 1}, {19, 0, 0, -1, 18, 4, nullptr, 1}, {21, 0, 0, -1, 18, 5, nullptr, 1},
      {37, 0, 0, -1, 20, 4, nullptr, 1}, {45, 0, 0, -1, 30, -1, nullptr, 1}, {10, 0, 0, -1, 9, -1, "TXT", 0},
      {99, 0, 0, -1, 9, -1, nullptr, 0},
  };
  for (const row& r : rows) {
    const stroked_aid_class c = classify_stroked_aid(r.subtype, r.weld, r.arrowhead, r.code);
    EXPECT_EQ(c.dim_type, r.dim_type) << r.subtype;
    EXPECT_EQ(c.sub_code, r.sub_code) << r.subtype;
    EXPECT_EQ(std::string(c.kind ? c.kind : "-"), std::string(r.kind ? r.kind : "-")) << r.subtype;
    EXPECT_EQ(c.no_basic_leader, r.no_basic) << r.subtype;
  }
  struct code_case {
    const char* line;
    int code;
  } codes[] = {{"<&70><&5>A", 5},   {"x <&60> <&12>", 12}, {"<&61><&5>", -1}, {"A<&5>", -1},
               {"<&70><&15>", 15}, {"<&70> <&1> <&15>", 1}, {"plain", -1},     {nullptr, -1}};
  for (const code_case& c : codes) EXPECT_EQ(get_fcf_symbol_code(c.line), c.code) << (c.line ? c.line : "null");
}

TEST_F(draft_aid_stroke, a_datum_feature_symbol_with_a_frame_code_becomes_a_frame) {
  ASSERT_EQ(stroke(gdt("<&70><&5>A", 5, 5), 4), 0);
  EXPECT_EQ(rec()->dim_type, 10);
  EXPECT_EQ(rec()->picture_number, 1005);
  ASSERT_EQ(stroke(gdt("A", 5, 30), 4, 1), 0);
  EXPECT_EQ(rec(1)->dim_type, 11);
}

TEST_F(draft_aid_stroke, with_check_leaders_a_datum_leader_through_its_frame_shrinks) {
  nx_read_options.check_leaders = 1;
  // The leader runs up from the origin through the frame to the point (5, 30) above it.
  ASSERT_EQ(stroke(gdt("A", 5, 5, 0, 25), 4), 0);
  const gco::dimension2* d = rec();
  ASSERT_EQ(d->dim_type, 11);
  EXPECT_TRUE(logged("INFO : Overlapping leader with datum frame - deleted"));
  // It is left as a point at its end; the basic leader made for a record without leader
  // lines reaches the point from the frame's side instead, crossing nothing vertically.
  int points = 0, reaching = 0;
  for (const gco::graphics* g : of_type(d, 2, 0)) {
    const gco::graphics_line& l = g->dim_graphics.dim_line;
    if (l.start.x == l.end.x && l.start.y == l.end.y) {
      ++points;
      EXPECT_DOUBLE_EQ(l.end.x, 5);
      EXPECT_DOUBLE_EQ(l.end.y, 30);
      continue;
    }
    EXPECT_GT(std::fabs(l.start.x - l.end.x), 0.001);
    reaching += (l.start.x == 5 && l.start.y == 30) || (l.end.x == 5 && l.end.y == 30);
  }
  EXPECT_EQ(points, 1);
  EXPECT_EQ(reaching, 1);
  // Without the option the rendered leader stays whole (the datum symbol's builder adds its
  // own from the component points beside it).
  nx_read_options.check_leaders = 0;
  ASSERT_EQ(stroke(gdt("A", 5, 50, 0, 25), 4, 1), 0);
  int whole = 0;
  for (const gco::graphics* g : of_type(rec(1), 2, 0)) {
    const gco::graphics_line& l = g->dim_graphics.dim_line;
    whole += l.start.x == 5 && l.end.x == 5 && std::fabs(std::fabs(l.end.y - l.start.y) - 25) < 1e-9;
  }
  EXPECT_EQ(whole, 1);
}

TEST_F(draft_aid_stroke, a_textless_centreline_is_rendered_and_pictured_as_such) {
  double segs[4] = {0, 0, 10, 0};
  nx_drf_ap_line line;
  line.num_segments = 1;
  line.segments = segs;
  nx_drf_assortpart_line lines{1, &line};
  nx_drf_assortpart_arc arcs;
  nx_drf_assortpart_arrow arrows;
  nx_drf_assortpart_text texts;
  tag_t aid = 0;
  ASSERT_EQ(UF_DRF_create_assortpart_aid(&arcs, &arrows, &lines, &texts, &aid), 0);
  ASSERT_EQ(stroke(aid, 13), 0);
  const gco::dimension2* d = rec();
  EXPECT_EQ(d->dim_type, 18);
  EXPECT_EQ(d->sub_type, 99);
  EXPECT_EQ(d->picture_number, 1899);
  EXPECT_TRUE(logged("No text info read from draft aid (tag " + std::to_string(aid) + ", subtype = 13) for rendering"));
  EXPECT_TRUE(of_type(d, 2, 0).empty());  // no basic leader
  ASSERT_GE(d->ngraphics, 1);
}

TEST_F(draft_aid_stroke, leaders_across_a_datum_frame_shrink_to_their_end) {
  // The frame box (0, 0)-(10, 5); leaders of kind 2 (and one render line) in its plane.
  gco::dimension2* d = create_dimension2(0);
  struct seg {
    int type;
    double x0, y0, x1, y1;
    bool shrinks;
  } segs[] = {
      {2, 5, -3, 5, 8, true},     // vertical through both edges
      {2, 5, 3, 5, 20, true},     // vertical from inside through the top
      {2, 20, -3, 20, 8, false},  // vertical beside the box
      {2, -4, 2, 3, 2, true},     // horizontal through the left side
      {2, 12, 2, 30, 2, false},   // horizontal right of the box
      {2, -4, -4, 4, 4, false},   // slanted
      {12, 5, -3, 5, 8, false},   // not a leader
  };
  for (const seg& s : segs) {
    auto* g = new gco::graphics;
    g->type = s.type;
    g->dim_graphics.dim_line = {{s.x0, s.y0}, {s.x1, s.y1}};
    auto** grown = new gco::graphics*[d->ngraphics + 1];
    for (int i = 0; i < d->ngraphics; ++i) grown[i] = d->graphics[i];
    grown[d->ngraphics++] = g;
    delete[] d->graphics;
    d->graphics = grown;
  }
  const double box[8] = {0, 0, 10, 0, 0, 5, 10, 5};
  EXPECT_EQ(drop_leaders_across_frame(d, box), 3);
  for (int i = 0; i < d->ngraphics; ++i) {
    const gco::graphics_line& l = d->graphics[i]->dim_graphics.dim_line;
    EXPECT_DOUBLE_EQ(l.end.x, segs[i].x1) << i;
    EXPECT_DOUBLE_EQ(l.end.y, segs[i].y1) << i;
    const bool point = l.start.x == l.end.x && l.start.y == l.end.y;
    EXPECT_EQ(point, segs[i].shrinks) << i;
  }
  EXPECT_TRUE(logged("INFO : Overlapping leader with datum frame - deleted"));
  free_dimension2(&d);
}

TEST_F(draft_aid_stroke, sub_frame_graphics_move_with_their_arcs_and_turn_colour_255) {
  gco::dimension2* d = create_dimension2(0);
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  // A text turned a quarter about z: orient rows (0 1 0), (-1 0 0), (0 0 1).
  t->orient[0][1] = 1, t->orient[1][0] = -1, t->orient[2][2] = 1;
  append_dim2_text(d, t);
  const double origin[3] = {3, 4, 5};
  double turned[3];
  sub_frame_point(d, origin, turned);
  // out[i] = sum_j orient[j][i] origin[j]: (-4, 3, 5).
  EXPECT_DOUBLE_EQ(turned[0], -4);
  EXPECT_DOUBLE_EQ(turned[1], 3);
  EXPECT_DOUBLE_EQ(turned[2], 5);
  dr_ug_dim2_add_line(d, 12, 1, 2, 3, 4, 7, 1, 1, -1.0);
  dr_ug_dim2_add_arc(d, 12, 5, 6, 2, 0.5, 1.5, 7, 1, 1, -1.0);
  move_sub_frame_graphics(d, -1.5, 2.5);
  const gco::graphics_line& l = d->graphics[0]->dim_graphics.dim_line;
  EXPECT_DOUBLE_EQ(l.start.x, -0.5);
  EXPECT_DOUBLE_EQ(l.start.y, 4.5);
  EXPECT_DOUBLE_EQ(l.end.x, 1.5);
  EXPECT_DOUBLE_EQ(l.end.y, 6.5);
  const gco::graphics_arc& a = d->graphics[1]->dim_graphics.dim_arc;
  EXPECT_DOUBLE_EQ(a.origin.x, 3.5);
  EXPECT_DOUBLE_EQ(a.origin.y, 8.5);
  EXPECT_DOUBLE_EQ(a.radius, 2);
  EXPECT_DOUBLE_EQ(a.start_angle, 0.5);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(d->graphics[i]->colour, 255);
  free_dimension2(&d);
}

TEST_F(draft_aid_stroke, two_text_blocks_make_one_unicode_text) {
  write_options.pmi_attr = 1;
  // A dimension with a text appended after its value: two text blocks.
  const double p1[3] = {0, 0, 0}, p2[3] = {40, 0, 0}, o[3] = {20, 15, 0};
  tag_t a = 0, b = 0;
  ASSERT_EQ(UF_CURVE_create_point(p1, &a), 0);
  ASSERT_EQ(UF_CURVE_create_point(p2, &b), 0);
  nx_drf_object o1, o2;
  UF_DRF_init_object_structure(&o1);
  UF_DRF_init_object_structure(&o2);
  o1.object_tag = a, o1.object_assoc_type = UF_DRF_end_point;
  o2.object_tag = b, o2.object_assoc_type = UF_DRF_end_point;
  nx_drf_text none;
  tag_t dim = 0;
  ASSERT_EQ(UF_DRF_create_horizontal_dim(&o1, &o2, &none, o, &dim), 0);
  char app[] = "TYP";
  char* rows[] = {app};
  nx_drf_appended_text after;
  after.location = UF_DRF_APPENDED_AFTER, after.num_lines = 1, after.text = rows;
  ASSERT_EQ(UF_DRF_set_appended_text(dim, 1, &after), 0);
  int n = 0;
  nx_drf_draft_aid_text_info* info = nullptr;
  ASSERT_EQ(UF_DRF_ask_draft_aid_text_info(dim, &n, &info), 0);
  ASSERT_EQ(n, 2);
  std::vector<std::string> texts;
  std::vector<char*> keys(static_cast<size_t>(n), nullptr);
  for (int i = 0; i < n; ++i) {
    char* out = nullptr;
    ASSERT_EQ(convert_nx_text_codes(info[i].text, info[i].num_lines, keys.data(), i, n, &out), 0);
    texts.emplace_back(out);
    delete[] out;
  }
  UF_DRF_free_text(n, &info);
  ASSERT_EQ(stroke(dim, 1), 0);
  gco_block view = fixed_block_view(slots, kSlots, kSlots);
  std::string unicode;
  ASSERT_EQ(get_pmi_polyline_unicode_attr(&view, kSlot, unicode), 0);
  EXPECT_EQ(unicode, "TXT\\w" + texts[0] + "\\w" + texts[1]);
  EXPECT_EQ(texts[1], "TYP");
  EXPECT_FALSE(texts[0].empty());
}

TEST_F(draft_aid_stroke, a_lone_space_without_leader_is_dropped) {
  const tag_t blank = note(" ");
  const long before = unfreed();
  EXPECT_EQ(stroke(blank, 1), -2);
  EXPECT_TRUE(logged("Warning - No valid info returned for PMI tag " + std::to_string(blank)));
  EXPECT_EQ(slots[kSlot].record, nullptr);
  EXPECT_EQ(slots[kSlot].attrs, nullptr);
  EXPECT_EQ(slots[kSlot].id, -1);
  EXPECT_EQ(unfreed(), before);
}

TEST_F(draft_aid_stroke, a_balloon_without_leader_lines_gets_a_basic_leader_to_its_circle) {
  // The balloon's leader reaches a point; its annotation data is not to be had, so the
  // record has no leader line; NX strokes its circle.
  const double o[3] = {20, 20, 0}, reach[3] = {60, 0, 0};
  tag_t point = 0;
  ASSERT_EQ(UF_CURVE_create_point(reach, &point), 0);
  tag_t balloon = 0;
  ASSERT_EQ(UF_DRF_create_id_symbol(1, "7", "", o, 1, 1, point, reach, &balloon), 0);
  ASSERT_EQ(nxk_fault("UF_DRF_ask_ann_data", 1, 990008, 1), 0);
  const double cx = 22, cy = 21, r = 4;
  ASSERT_EQ(nxk_answer("UF_DRF_render_text", {0, 4, cx, cy, 0, r, 0, 6.283185307179586, 1}), 0);
  ASSERT_EQ(stroke(balloon, 3), 0);
  const gco::dimension2* d = rec();
  ASSERT_EQ(d->dim_type, 13);
  ASSERT_EQ(of_type(d, 12, 1).size(), 1u);
  const auto leaders = of_type(d, 2, 0);
  ASSERT_FALSE(leaders.empty());
  EXPECT_TRUE(logged("INFO : Creating basic leader using extents"));
  // One leader line ends at the point reached, and the leader starts on the square round the
  // circle: at the middle of its side (left or right), or a stub length out from it.
  bool at_point = false, at_square = false;
  for (const gco::graphics* g : leaders) {
    const gco::graphics_line& l = g->dim_graphics.dim_line;
    for (const gco::drafting_xy& p : {l.start, l.end}) {
      if (std::fabs(p.x - reach[0]) < 1e-6 && std::fabs(p.y - reach[1]) < 1e-6) at_point = true;
      if ((std::fabs(p.x - (cx - r)) < 1e-6 || std::fabs(p.x - (cx + r)) < 1e-6) && std::fabs(p.y - cy) < 1e-6)
        at_square = true;
    }
  }
  EXPECT_TRUE(at_point);
  EXPECT_TRUE(at_square);
}

TEST_F(draft_aid_stroke, a_centreline_that_renders_nothing_goes_to_its_reader) {
  const tag_t aid = note(" ");
  // A note's listing names no centreline ends: the reader adds nothing, the slot stays empty.
  ASSERT_EQ(stroke(aid, 19), -2);
  EXPECT_FALSE(logged("not available in this build")) << log();
}

TEST_F(draft_aid_stroke, a_cutting_plane_symbol_is_kept_without_graphics_and_listed) {
  const tag_t aid = note(" ", 15, 25);
  ASSERT_EQ(stroke(aid, 45), 0);
  const gco::dimension2* d = rec();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->dim_type, 30);
  EXPECT_EQ(d->ngraphics, 0);
  EXPECT_EQ(cutting_plane_slots, std::vector<int>{kSlot});
  ASSERT_GE(d->ntext, 1);
  EXPECT_DOUBLE_EQ(d->text[0]->origin[0], 15);
  EXPECT_DOUBLE_EQ(d->text[0]->origin[1], 25);
  EXPECT_FALSE(logged("not available in this build")) << log();
  reset_ug_read_state();
  EXPECT_TRUE(cutting_plane_slots.empty());
  EXPECT_EQ(default_text_tag, NULL_TAG);
}

}  // namespace
