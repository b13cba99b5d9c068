// GCO texts as NX notes: chunks of lines, names, row cuts, Kanji code lists and placement,
// and the WCS and temporary coordinate system on every way out.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/notes/gco_text_notes.h"
#include "dbio/src/UG/drafting/drawings/ug_drawings.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/ug_writer.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/records/drawing.h"
#include "gco/records/text.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_block.h"
#include "support/ug_fixture.h"
#include "support/ug_note_probe.h"

namespace {

struct text_notes : ug_fixture {
  tag_t part = 0;
  ug_block b;
  int filler = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    ASSERT_EQ(UF_PART_new(path("t.prt").c_str(), UF_PART_metric, &part), 0);
    filler = b.point();  // the text is not slot 0
    nxk_clear_calls();
  }
  // A text of lines of `counts` characters ('A' + line), height 2, line spacing 1.5.
  gco::text* text(const std::vector<int>& counts, char realm = 'm', const char* font = "") {
    const int id = b.text(realm);
    auto* t = static_cast<gco::text*>(b.slot(id).record);
    t->params.height = 2.0;
    t->params.width = 1.0;
    t->params.line_spacing = 1.5;
    t->params.inter_char_spacing = 1.0;
    t->params.justification = 'l';
    t->params.vjustification = 'b';
    t->origin[0] = 10;
    t->origin[1] = 20;
    t->origin[2] = 3;
    for (int r = 0; r < 3; ++r) t->orient[r][r] = 1.0;
    std::snprintf(t->font_name, sizeof t->font_name, "%s", font);
    for (size_t i = 0; i < counts.size(); ++i) {
      std::vector<int32_t> codes(counts[i], 'A' + static_cast<int>(i % 26));
      add_text_line(t, counts[i], codes.data());
    }
    id_ = id;
    return t;
  }
  int write(tag_t* tag) {
    ug_entity_call c;
    c.block = &b.block;
    c.count = b.block.count;
    c.gco_id = id_;
    return wr_text_ug(c, tag);
  }
  int id_ = -1;
  static int csys_count(tag_t p) {
    int n = 0;
    for (tag_t o = 0; UF_OBJ_cycle_objs_in_part(p, UF_coordinate_system_type, &o) == 0 && o;) ++n;
    return n;
  }
};

TEST_F(text_notes, a_text_without_lines_is_passed_over_untouched) {
  text({});
  tag_t tag = 7;
  EXPECT_EQ(write(&tag), 0);
  EXPECT_EQ(tag, 0);
  EXPECT_TRUE(logged("Warning : GCO Text 1 has 0 Characters - Cannot Process\n")) << log();
  EXPECT_TRUE(routines().empty());
}

TEST_F(text_notes, long_texts_split_into_named_notes_a_pitch_apart) {
  gco::text* t = text({500, 200});
  add_tag_attr(&b.block, id_, "PLATE");
  add_colour_attr(&b.block, id_, 5, 31);
  tag_t tag = 0;
  ASSERT_EQ(write(&tag), 0) << log();
  EXPECT_TRUE(logged("Warning : GCO Text 1 has > 600 Characters\n"));
  EXPECT_TRUE(logged("Text will be subdivided\n"));
  EXPECT_EQ(args_of("uc5540").size(), 2u);
  EXPECT_EQ(args_of("uc6401").size(), 2u);
  const std::vector<saved_note> notes = saved_notes(path("t.prt"));
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].name, "PLATE#1");
  EXPECT_EQ(notes[1].name, "PLATE#2");
  EXPECT_EQ(notes[1].colour, 31);
  // One pitch: line_spacing h + (line_spacing - 1) h = 3 + 1.
  EXPECT_DOUBLE_EQ(notes[0].origin[1], 20.0);
  EXPECT_DOUBLE_EQ(notes[1].origin[1], 16.0);
  EXPECT_DOUBLE_EQ(notes[1].origin[0], 10.0);
  EXPECT_DOUBLE_EQ(notes[1].origin[2], 3.0);
  // Each row holds its first 132 characters.
  EXPECT_EQ(notes[0].rows, std::vector<std::string>{std::string(132, 'A')});
  EXPECT_EQ(notes[1].rows, std::vector<std::string>{std::string(132, 'B')});
  EXPECT_FALSE(notes[0].view_dependent);
  (void)t;
}

TEST_F(text_notes, the_dispatch_keeps_the_last_note_and_its_name) {
  text({500, 200});
  add_tag_attr(&b.block, id_, "PLATE");
  ASSERT_EQ(process_entity("t", &b.block, b.block.count, id_, 1.0, nullptr), 0) << log();
  const std::vector<saved_note> notes = saved_notes(path("t.prt"));
  ASSERT_EQ(notes.size(), 2u);
  char name[NXK_TEXT_BUFSIZE] = {0};
  ASSERT_EQ(UF_OBJ_ask_name(b.slot(id_).second_id, name), 0);
  EXPECT_STREQ(name, "PLATE#2");  // the dispatch does not rename a text's note
  EXPECT_EQ(notes[1].name, "PLATE#2");
}

// The writer driver with the real text writer: the saved part holds the named note.
struct text_notes_run : ug_fixture {};

TEST_F(text_notes_run, a_text_block_writes_a_part_with_its_note) {
  write_options.write_attrs = 0;
  ug_block b;
  b.point();
  const int id = b.text();
  auto* t = static_cast<gco::text*>(b.slot(id).record);
  t->params.height = 2.0;
  t->params.line_spacing = 1.0;
  for (int r = 0; r < 3; ++r) t->orient[r][r] = 1.0;
  const int32_t codes[] = {'N', 'O', 'T', 'E'};
  add_text_line(t, 4, codes);
  add_tag_attr(&b.block, id, "PLATE");
  put_UG_gco_block(path("out").c_str(), &b.block);
  EXPECT_TRUE(logged("INFO : Processing Gco id 1")) << log();
  EXPECT_FALSE(logged("wr_text_ug - not available"));
  std::vector<nxk_prt_record> records;
  ASSERT_EQ(read_prt(path("out.prt"), &records), 0);
  std::string pid;
  for (const nxk_prt_record& r : records)
    if (r.kind == "D" && r.fields.size() > 9 && r.fields[1] == "17") {
      pid = r.fields[0];
      EXPECT_EQ(r.fields[8], "1");
      EXPECT_EQ(r.fields[9], "NOTE");
    }
  ASSERT_FALSE(pid.empty());
  bool named = false;
  for (const nxk_prt_record& r : records)
    if (r.kind == "O" && r.fields[0] == pid)
      named = std::find(r.fields.begin(), r.fields.end(), "name=PLATE#1") != r.fields.end();
  EXPECT_TRUE(named);
  EXPECT_NE(nxk_session_report().find("memory unfreed 0 blocks"), std::string::npos);
}

TEST_F(text_notes, rows_and_chunks_by_the_limits) {
  struct row_case {
    const char* what;
    std::vector<int> counts;
    int code;  // the character of every line; 0 'A' + line
    std::vector<std::vector<std::string>> rows;  // per note
    const char* warning;
  } cases[] = {
      {"one note is still #1", {3, 4}, 0, {{"AAA", "BBBB"}}, nullptr},
      {"a 140 line is cut to 132", {140}, 0, {{std::string(132, 'A')}},
       "Warning : GCO Text %d has > 132 Characters in line 0\n"},
      // A line over the chunk limit by itself makes a note alone (no empty chunk).
      {"a 700 line alone", {700, 5}, 0, {{std::string(132, 'A')}, {"BBBBB"}},
       "Warning : GCO Text %d has > 600 Characters\n"},
      // Escaped characters: the row stops before it would pass 132.
      {"132 '<' stop at 66", {132}, '<', {{[] {
         std::string s;
         for (int i = 0; i < 66; ++i) s += "$<";
         return s;
       }()}},
       "Warning : GCO Text %d has > 132 Characters in line 0\n"},
  };
  for (const row_case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = saved_notes(path("t.prt")).size();
    gco::text* t = text(c.counts);
    if (c.code)
      for (int i = 0; i < t->nlines; ++i)
        for (int k = 0; k < t->string[i].nchars; ++k) t->string[i].gco_chars[k] = c.code;
    add_tag_attr(&b.block, id_, "PLATE");
    tag_t tag = 0;
    ASSERT_EQ(write(&tag), 0) << log();
    EXPECT_NE(tag, 0);
    std::vector<saved_note> notes = saved_notes(path("t.prt"));
    notes.erase(notes.begin(), notes.begin() + static_cast<long>(before));
    ASSERT_EQ(notes.size(), c.rows.size());
    for (size_t i = 0; i < notes.size(); ++i) {
      EXPECT_EQ(notes[i].rows, c.rows[i]);
      EXPECT_EQ(notes[i].name, "PLATE#" + std::to_string(i + 1));
    }
    if (c.warning) {
      char want[128];
      std::snprintf(want, sizeof want, c.warning, id_);
      EXPECT_TRUE(logged(want)) << log();
    }
  }
}

// The text's origin holds its first row by the justification (its start, middle or end;
// its base line, middle or top), the rows below it by the same point. NX places a note's text
// box by its site, so each row stands there: rows of 2, 4 and 1 characters of width 1, a gap
// of 1 / 1.333 between them, 2 high and 2 (1 + 1.5 / 1.5) apart.
TEST_F(text_notes, each_row_stands_by_the_justification_through_the_notes_site) {
  const double g = 1 / 1.333, h = 2, pitch = 4;
  auto width = [&](int n) { return n + (n - 1) * g; };
  for (const char* j : {"lb", "cm", "rt", "ct", "rb", "lm"}) {
    SCOPED_TRACE(j);
    gco::text* t = text({2, 4, 1});
    t->params.justification = j[0];
    t->params.vjustification = j[1];
    const double hj = j[0] == 'c' ? 0.5 : j[0] == 'r' ? 1 : 0, vj = j[1] == 'm' ? 0.5 : j[1] == 't' ? 1 : 0;
    tag_t note = 0;
    ASSERT_EQ(write(&note), 0) << log();
    int n = 0;
    nx_drf_draft_aid_text_info* info = nullptr;
    ASSERT_EQ(UF_DRF_ask_draft_aid_text_info(note, &n, &info), 0);
    ASSERT_EQ(n, 1);
    ASSERT_EQ(info[0].num_lines, 3);
    // The text part: the box's left on the first row's base line.
    EXPECT_NEAR(info[0].origin[0], 10 - hj * width(4), 1e-9);
    EXPECT_NEAR(info[0].origin[1], 20 - vj * h, 1e-9);
    // Each row's strokes from its start, on its base line.
    struct pen {
      std::vector<double> lo, base;
    } data;
    nx_drf_render_callbacks cb;
    cb.begin_line = [](void* d) {
      auto* p = static_cast<pen*>(d);
      p->lo.push_back(1e30), p->base.push_back(1e30);
      return 0;
    };
    cb.set_to_position = cb.draw_to_position = [](double q[3], int*, void* d) {
      auto* p = static_cast<pen*>(d);
      p->lo.back() = std::min(p->lo.back(), q[0]), p->base.back() = std::min(p->base.back(), q[1]);
      return 0;
    };
    ASSERT_EQ(UF_DRF_render_text(part, note, 3, info[0].text, &info[0], &cb, &data), 0);
    ASSERT_EQ(data.lo.size(), 3u);
    const int counts[3] = {2, 4, 1};
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(data.lo[i], 10 - hj * width(counts[i]), 1e-9) << "row " << i;
      EXPECT_NEAR(data.base[i], 20 - vj * h - i * pitch, 1e-9) << "row " << i;
    }
    EXPECT_EQ(UF_DRF_free_text(n, &info), 0);
  }
}

// Shift-JIS pair of JIS row r, cell c (the inverse of the standard rule).
void sjis_pair(int r, int c, int32_t* lead, int32_t* trail) {
  const int j1 = r + 0x20, j2 = c + 0x20;
  *lead = ((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0);
  *trail = j1 % 2 ? j2 + (j2 <= 0x5F ? 0x1F : 0x20) : j2 + 0x7E;
}

TEST_F(text_notes, kanji_lines_below_50_with_their_codes) {
  std::vector<int> counts(60, 2);
  counts[1] = 7;  // three characters and a byte left over
  gco::text* t = text(counts, 'm', "KANJI1");
  for (int i = 0; i < t->nlines; ++i)
    for (int k = 0; k + 1 < t->string[i].nchars; k += 2)
      sjis_pair(16, 1 + k / 2, &t->string[i].gco_chars[k], &t->string[i].gco_chars[k + 1]);
  const std::vector<int32_t> before(t->string[0].gco_chars, t->string[0].gco_chars + 2);
  tag_t tag = 0;
  ASSERT_EQ(write(&tag), 0) << log();
  ASSERT_EQ(write(&tag), 0) << log();  // written again (as a ditto's): the same codes
  EXPECT_TRUE(logged("Warning : GCO Kanji Text 1 has odd number of bytes\n"));
  EXPECT_TRUE(logged("Warning : Kanji Text will be truncated \n"));
  EXPECT_EQ(std::vector<int32_t>(t->string[0].gco_chars, t->string[0].gco_chars + 2), before);
  EXPECT_EQ(args_of("uf5505").size(), 2u);
  EXPECT_FALSE(called("uc5540"));
  const std::vector<saved_note> notes = saved_notes(path("t.prt"));
  ASSERT_EQ(notes.size(), 2u);
  for (const saved_note& n : notes) {
    ASSERT_EQ(n.rows.size(), 50u);
    // Row 16, cell c is the private-use character U+F0000 + 94 * 15 + c - 1.
    EXPECT_EQ(utf8_code_points(n.rows[0]), std::vector<int>{0xF0000 + 94 * 15});
    EXPECT_EQ(utf8_code_points(n.rows[1]),
              (std::vector<int>{0xF0000 + 94 * 15, 0xF0000 + 94 * 15 + 1, 0xF0000 + 94 * 15 + 2}));
    // H = 1.25 h, W = 1.25 w; gap (1 - 1.25) / 1.25 W raised to 0.
    EXPECT_NEAR(n.mpr[44], 2.5, 1e-9);
    EXPECT_NEAR(n.mpr[45], 0.5, 1e-9);
    EXPECT_NEAR(n.mpr[46], 0.0, 1e-9);
  }
  EXPECT_DOUBLE_EQ(notes[0].origin[0], 10.0);  // bottom-left keeps its origin
  EXPECT_DOUBLE_EQ(notes[0].origin[1], 20.0);
}

TEST_F(text_notes, an_empty_kanji_line_keeps_the_lines_after_it) {
  gco::text* t = text({2, 0, 2}, 'm', "KANJI1");
  for (int i : {0, 2}) sjis_pair(16, 1, &t->string[i].gco_chars[0], &t->string[i].gco_chars[1]);
  tag_t tag = 0;
  ASSERT_EQ(write(&tag), 0) << log();
  const std::vector<saved_note> notes = saved_notes(path("t.prt"));
  ASSERT_EQ(notes.size(), 1u);
  ASSERT_EQ(notes[0].rows.size(), 3u);
  EXPECT_EQ(utf8_code_points(notes[0].rows[1]), std::vector<int>{0xF0000});  // row 1, cell 1
  EXPECT_EQ(utf8_code_points(notes[0].rows[2]), std::vector<int>{0xF0000 + 94 * 15});
}

TEST_F(text_notes, kanji_top_right_moves_by_a_width_and_the_block_height) {
  // Lines of 4 bytes (M = 4): x -= (4 / 2 - 1) (W + gap) + W, y -= L H.
  gco::text* t = text({4, 4}, 'm', "KANJI1");
  t->params.justification = 'r';
  t->params.vjustification = 't';
  t->params.inter_char_spacing = 2.5;  // gap = (2.5 - 1.25) / 1.25 W = W
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 4; k += 2)
      sjis_pair(1, 1, &t->string[i].gco_chars[k], &t->string[i].gco_chars[k + 1]);
  tag_t tag = 0;
  ASSERT_EQ(write(&tag), 0) << log();
  const std::vector<saved_note> notes = saved_notes(path("t.prt"));
  ASSERT_EQ(notes.size(), 1u);
  const double W = 1.25, H = 2.5;
  EXPECT_NEAR(notes[0].origin[0], 10.0 - ((1) * (W + W) + W), 1e-9);
  EXPECT_NEAR(notes[0].origin[1], 20.0 - 2 * H, 1e-9);
  EXPECT_NEAR(notes[0].mpr[46], 1.0, 1e-9);  // gap factor gap / W
}

TEST_F(text_notes, a_failed_note_gives_the_wcs_back_and_deletes_the_csys) {
  tag_t wcs = 0;
  ASSERT_EQ(UF_CSYS_ask_wcs(&wcs), 0);
  const int systems = csys_count(part);
  text({5});
  ASSERT_EQ(nxk_fault("uc5540", 1, 990008, 0), 0);
  tag_t tag = 0;
  EXPECT_EQ(write(&tag), -1);
  EXPECT_TRUE(logged("Error : Failure creating GCO Text 1\n")) << log();
  EXPECT_EQ(run_status.write_status, 1);
  tag_t now = 0;
  ASSERT_EQ(UF_CSYS_ask_wcs(&now), 0);
  EXPECT_EQ(now, wcs);
  EXPECT_EQ(csys_count(part), systems);
  EXPECT_LT(call_index("UF_CSYS_set_wcs"), call_index("uc5540"));
  EXPECT_GT(call_index("UF_OBJ_delete_object"), call_index("uc5540"));
}

TEST_F(text_notes, a_drawing_text_needs_its_drawing) {
  // The drawing is opened before any note; without one the text fails with nothing made.
  tag_t wcs = 0;
  ASSERT_EQ(UF_CSYS_ask_wcs(&wcs), 0);
  const int systems = csys_count(part);
  text({5}, 'd');
  tag_t tag = 0;
  EXPECT_EQ(write(&tag), -1);
  EXPECT_FALSE(called("uc5540"));
  tag_t now = 0;
  ASSERT_EQ(UF_CSYS_ask_wcs(&now), 0);
  EXPECT_EQ(now, wcs);
  EXPECT_EQ(csys_count(part), systems);
}

TEST_F(text_notes, a_drawing_text_moves_by_its_drawings_corner) {
  // The drawing's lower-left corner is its sheet's origin in NX.
  const uint16_t all[16] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                            0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  const int sheet = b.add(GCO_DRAWING, create_drawing(1000, "PLAN", 7, 1.0, 4, 3, 424, 300, 1.0, 0,
                                                      nullptr, 256, all, 256, all, 0, 0));
  ug_entity_call c;
  c.block = &b.block;
  c.count = b.block.count;
  c.gco_id = sheet;
  tag_t drawing = 0;
  ASSERT_EQ(create_drawing_ug(c, &drawing), 0) << log();
  text({5}, 'd');
  b.slot(id_).header->realm_id = 7;
  tag_t tag = 0;
  ASSERT_EQ(write(&tag), 0) << log();
  ASSERT_EQ(UF_PART_save(), 0);
  const std::vector<saved_note> notes = saved_notes(path("t.prt"));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_DOUBLE_EQ(notes[0].origin[0], 10.0 - 4.0);
  EXPECT_DOUBLE_EQ(notes[0].origin[1], 20.0 - 3.0);
}

}  // namespace
