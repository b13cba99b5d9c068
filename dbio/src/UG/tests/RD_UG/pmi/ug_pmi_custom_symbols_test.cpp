// Custom symbols smashed, read and undone; drafting aids of a smash shifted into the text's
// plane; centreline end points from NX's listing, the listing file gone on every path.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/nx_curve_read.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_custom_symbols.h"
#include "dbio/src/UG/RD_UG/dim2/pmi_stroke_services.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/file_utils.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "geometry/curves/curve_eval.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/nxopen_pmi_kinds.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_views.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

// The tests run the readers of PMI custom symbols, centrelines and cutting plane symbols on a
// private copy of one NX part, then check the dimension2 record, the gco block, the log and what
// stays behind in NX. The fixture's SetUp builds a block with three point entities and a record d
// with one text. A test calls open() before it uses objects, since open() fills that list.
// Failures and extra smash results are planted through the nxk_ calls ahead of the reader's call.
// A byte comparison of the saved part shows that a smash was undone.
std::string file_text(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The PMI fixture part: pid 2 the custom symbol "FLAG" (anchor (1, 2, 0), 30 degrees,
// length 12, height 4, two characters: the first draws from (0, 0) to (127, 64), with
// `second_stroke` on to (127, 0) as well), pid 10 a centreline (6, 0, 0.5)-(-1, 2.25, 25).
struct ug_pmi_custom_symbols : ug_fixture {
  tag_t part = 0;
  std::vector<tag_t> objects;  // by pid - 1
  // A test's running index usually starts at 2, the last used slot, so a new entity is expected in
  // slot 3.
  gco_block block;
  gco::dimension2* d = nullptr;
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    progress_log.debug = 1;
    // The temp directory is set and its cache dropped before start(), so that listing files land
    // in this test's own folder, the one temp_files() looks through.
    env("QVC_TEMP_DIR", (dir() + "/tmp").c_str());
    std::filesystem::create_directory(dir() + "/tmp");
    reset_temp_dir_cache();
    start();
    // Four slots with three in use leave room for just one pcurve entity;
    // a_stroked_centreline_is_filled_by_its_reader needs a fifth slot and so makes the block grow.
    ASSERT_EQ(grow_gco_block(&block, 4), 0);
    for (int i = 0; i < 3; ++i) {
      // The ids differ from the slot indices, so a graphic that named its pcurve by id would not
      // pass for one that names it by index.
      block.slots[i].id = 400 + i;
      block.slots[i].header = create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'n');
    }
    block.count = 3;
    d = create_dimension2(1);
    gco::Gco_char_block2* t = create_dim2_char_block(0);
    // With ones on the diagonal the text's axes are the model's, so x and y reach the graphics
    // unchanged; tests that need a turned text build their own record.
    for (int k = 0; k < 3; ++k) t->orient[k][k] = 1.0;
    // The one sub-text is there for its colour, which the centreline tests read and overwrite.
    t->nstxt = 1;
    t->stxt = new gco::stxt*[1];
    t->stxt[0] = create_dim2_text(0);
    append_dim2_text(d, t);
  }
  void TearDown() override {
    // A reader that adds pcurves leaves d as the record of slot 2. Clearing the slot first keeps d
    // from being released a second time with the block.
    if (block.slots[2].record == d) block.slots[2].record = nullptr;
    free_dimension2(&d);
    free_gco_block(&block);
    reset_ug_read_state();
    reset_temp_dir_cache();
    ug_fixture::TearDown();
  }
  // Works on a copy of the fixture part, as dump() saves over the opened file. Call it once per
  // test: objects is appended to, not cleared.
  void open(bool second_stroke = false) {
    std::string text = file_text(std::string(CAD_TESTDATA_DIR) + "/nx/pmi_fixtures.prt");
    ASSERT_FALSE(text.empty());
    if (second_stroke) {
      const std::string from = " 14 2 5 2 1 0 0 0 127 64 7 1 0 10 20 ";
      const size_t at = text.find(from);
      ASSERT_NE(at, std::string::npos);
      // Inserting the triple 0 127 0 means two counts must follow: the leading number counts the
      // values behind it and goes from 14 to 17, and the number of points goes from 2 to 3.
      text.replace(at, from.size(), " 17 2 5 3 1 0 0 0 127 64 0 127 0 7 1 0 10 20 ");
    }
    {
      // The inner scope closes the stream, so the whole text is on disk before NX opens the file.
      std::ofstream out(path("p.prt"), std::ios::binary);
      out << text;
    }
    nx_load_status st;
    ASSERT_EQ(UF_PART_open(path("p.prt").c_str(), &part, &st), 0);
    // The cycle starts from the null tag and ends on an error or when NX hands back null. Its
    // order is what makes objects[pid - 1] hold, so objects[1] is the custom symbol and objects[9]
    // the centreline.
    for (tag_t t = 0; !UF_OBJ_cycle_all(part, &t) && t;) objects.push_back(t);
    ASSERT_EQ(objects.size(), 13u);
  }
  // Saves the part over p.prt and returns the bytes, so two equal dumps mean nothing saved in the
  // part changed between them. EXPECT is used because gtest's ASSERT cannot return from a function
  // that yields a value.
  std::string dump() {
    EXPECT_EQ(UF_PART_save(), 0);
    return file_text(path("p.prt"));
  }
  static bool no_marks_left() { return nxk_session_report().find("undo marks 0\n") != std::string::npos; }
  // The stroke of the first character: (1, 2, 0) to the grid point (127, 64) turned 30 deg.
  static void stroke(double start[2], double end[2]) {
    // Each of the two characters gets 12 / 2 = 6 of the length for 127 grid units, and 64 units of
    // height give 64 / 127 * 4 = 2.016. Turned by 30 degrees and moved to the anchor, the end is
    // about (5.188, 6.746).
    const double a = std::numbers::pi / 6, u = 6, w = 64.0 / 127 * 4;
    start[0] = 1, start[1] = 2;
    end[0] = 1 + std::cos(a) * u - std::sin(a) * w;
    end[1] = 2 + std::sin(a) * u + std::cos(a) * w;
  }
  // Makes an NX line in the open part; z is left as nx_curve_line initialises it.
  tag_t line(double x0, double y0, double x1, double y1) {
    nx_curve_line l;
    l.start_point[0] = x0, l.start_point[1] = y0, l.end_point[0] = x1, l.end_point[1] = y1;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    return t;
  }
  // Tries read_nx_curve on the object with pid 11, in a block of its own so that the fixture's
  // block and its count stay as they were.
  bool curve_reader_built() {
    gco_block probe;
    grow_gco_block(&probe, 1);
    int type = 0;
    const bool built = read_nx_curve(objects[10], &probe.slots[0], &type) == 0;
    if (built) {
      // Only a slot that was really filled gets a header and is counted; after a failed read the
      // probe is released as an empty block.
      probe.slots[0].header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'n');
      probe.count = 1;
    }
    free_gco_block(&probe);
    return built;
  }
  // Lists whatever is in the test's temp folder; an empty result after a centreline was read means
  // its listing file was removed.
  std::vector<std::string> temp_files() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir() + "/tmp")) out.push_back(e.path().string());
    return out;
  }
};

// This has to be a macro: ASSERT_TRUE returns from the function it stands in, and here that must
// be the test body.
#define NEED_CURVE_READER()                                                   \
  ASSERT_TRUE(curve_reader_built()) << "read_nx_curve"

TEST_F(ug_pmi_custom_symbols, a_smashed_line_becomes_a_graphic_and_the_smash_is_undone) {
  open();
  const std::string before = dump();
  // Without an index and with pmi_pcurves not set, the stroke goes into the record as a plain line
  // graphic and needs no slot in the block.
  EXPECT_EQ(get_pmi_custom_data(objects[1], d, &block, nullptr), 0);
  ASSERT_EQ(d->ngraphics, 1);
  double s[2], e[2];
  stroke(s, e);
  const gco::graphics_line& g = d->graphics[0]->dim_graphics.dim_line;
  EXPECT_EQ(d->graphics[0]->sub_type, 0);
  EXPECT_NEAR(g.start.x, s[0], 1e-12);
  EXPECT_NEAR(g.start.y, s[1], 1e-12);
  EXPECT_NEAR(g.end.x, e[0], 1e-12);
  EXPECT_NEAR(g.end.y, e[1], 1e-12);
  EXPECT_TRUE(logged("INFO : No of smashed objects = 1\n"));
  // The smash makes real curves in the part, so equal bytes here show that they were taken out
  // again.
  EXPECT_EQ(dump(), before);
  EXPECT_TRUE(no_marks_left());
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
}

TEST_F(ug_pmi_custom_symbols, with_pmi_pcurves_a_smashed_line_becomes_a_pcurve_entity) {
  open();
  NEED_CURVE_READER();
  nx_read_options.pmi_pcurves = 1;
  const std::string before = dump();
  int index = 2;  // the annotation's slot
  EXPECT_EQ(get_pmi_custom_data(objects[1], d, &block, &index), 0);
  EXPECT_EQ(index, 4);  // past the pcurve entity in slot 3
  ASSERT_EQ(block.count, 4);
  EXPECT_EQ(block.slots[3].header->type, GCO_PCURVE);
  EXPECT_EQ(block.slots[3].header->subordinate, 'g');
  ASSERT_EQ(d->ngraphics, 1);
  EXPECT_EQ(d->graphics[0]->type, 2);
  EXPECT_EQ(d->graphics[0]->sub_type, 3);
  // The graphic holds no coordinates of its own, only the slot index of the pcurve entity.
  EXPECT_EQ(d->graphics[0]->dim_graphics.dim_pcurve, 3);
  double s[2], e[2];
  stroke(s, e);
  // Parameters 0 and 1 are the curve's ends; p takes x, y, z of each in turn, so p[3] and p[4] are
  // x and y of the end point.
  const double params[2] = {0, 1};
  double p[6];
  ASSERT_EQ(eval_gco_curve(&block, 3, 2, params, 1, p), 0);
  EXPECT_NEAR(p[0], s[0], 1e-9);
  EXPECT_NEAR(p[1], s[1], 1e-9);
  EXPECT_NEAR(p[3], e[0], 1e-9);
  EXPECT_NEAR(p[4], e[1], 1e-9);
  EXPECT_EQ(block.slots[2].record, d);  // the leaders' slot holds the record
  EXPECT_EQ(dump(), before);
  EXPECT_TRUE(no_marks_left());
}

// A null entry ends the smashed list: what follows is not read.
TEST_F(ug_pmi_custom_symbols, tag_zero_ends_the_smashed_list) {
  open();
  const tag_t extra = line(0, 0, 3, 4), late = line(0, 0, 9, 9);
  // The answer is added behind the smash's own stroke, so the list is stroke, extra, 0, late. The
  // logged count is therefore 4, while only objects 0 and 1 become graphics.
  ASSERT_EQ(nxk_answer("SmashCustomSymbolBuilder::Commit", {static_cast<double>(extra), 0.0,
                                                             static_cast<double>(late)}),
            0);
  EXPECT_EQ(get_custom_data(objects[1], d), 0);
  ASSERT_EQ(d->ngraphics, 2);
  // The end at x = 3 marks this graphic as extra; late would end at 9.
  EXPECT_EQ(d->graphics[1]->dim_graphics.dim_line.end.x, 3);
  EXPECT_TRUE(logged("INFO : No of smashed objects = 4\n"));
  EXPECT_TRUE(logged("INFO : Object 1, Tag " + std::to_string(extra)));
  EXPECT_FALSE(logged("INFO : Object 3,"));
}

// A smashed drafting aid is shifted by A (V^T o) - o only when its matrix V differs from the
// text's and orient_pmi_in_view is on; lines move, arcs move their centres.
TEST_F(ug_pmi_custom_symbols, drafting_aids_shift_only_when_their_matrix_differs) {
  open();
  // One segment as x0, y0, x1, y1: from (0, 0) to (10, 0).
  double segs[4] = {0, 0, 10, 0};
  nx_drf_ap_line l;
  l.num_segments = 1, l.segments = segs;
  nx_drf_ap_arc arc;
  arc.center[0] = 5, arc.center[1] = 5, arc.radius = 2, arc.start_angle = 0.5, arc.end_angle = 2;
  nx_drf_assortpart_line lines{1, &l};
  nx_drf_assortpart_arc arcs{1, &arc};
  nx_drf_assortpart_arrow arrows;
  // Its text places the aid's origin at (3, 1).
  char label[] = "A";
  nx_drf_ap_text tx;
  tx.origin[0] = 3, tx.origin[1] = 1, tx.text = label;
  nx_drf_assortpart_text texts{1, &tx};
  tag_t aid = 0;
  ASSERT_EQ(UF_DRF_create_assortpart_aid(&arcs, &arrows, &lines, &texts, &aid), 0);
  double o[3];
  ASSERT_EQ(UF_DRF_ask_origin(aid, o), 0);
  // The aid keeps the XY matrix; a text turned 90 degrees about Z (axes as orient's columns).
  const double turned[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
  const double a[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};  // its transpose
  // The aid's V is the identity, so V^T o is o itself. For o = (3, 1), A o is (1, -3) and the
  // shift (-2, -4): the line then runs from (-2, -4) to (8, -4) and the arc's centre moves to (3,
  // 1).
  const double shift[2] = {a[0][0] * o[0] + a[0][1] * o[1] - o[0], a[1][0] * o[0] + a[1][1] * o[1] - o[1]};
  // The first two cases each lack one of the two conditions, so neither alone may cause a shift;
  // the third has both.
  const struct {
    bool turn, option, shifted;
  } cases[] = {{false, true, false}, {true, false, false}, {true, true, true}};
  for (const auto& c : cases) {
    nx_read_options.orient_pmi_in_view = c.option ? 1 : 0;
    // A new record per case makes the count of graphics start at 0 and gives the case its own text
    // axes.
    gco::dimension2* r = create_dimension2(1);
    gco::Gco_char_block2* t = create_dim2_char_block(0);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) t->orient[i][j] = c.turn ? turned[i][j] : (i == j ? 1.0 : 0.0);
    append_dim2_text(r, t);
    ASSERT_EQ(nxk_answer("SmashCustomSymbolBuilder::Commit", {static_cast<double>(aid)}), 0);
    EXPECT_EQ(get_custom_data(objects[1], r), 0);
    ASSERT_EQ(r->ngraphics, 3) << c.turn << c.option;  // the stroke, the aid's line and arc
    // The aid's points are only moved, not turned: even in the turned case its line stays parallel
    // to X and its arc keeps its radius.
    const double dx = c.shifted ? shift[0] : 0.0, dy = c.shifted ? shift[1] : 0.0;
    const gco::graphics_line& gl = r->graphics[1]->dim_graphics.dim_line;
    EXPECT_NEAR(gl.start.x, 0 + dx, 1e-9) << c.turn << c.option;
    EXPECT_NEAR(gl.start.y, 0 + dy, 1e-9);
    EXPECT_NEAR(gl.end.x, 10 + dx, 1e-9);
    EXPECT_NEAR(gl.end.y, 0 + dy, 1e-9);
    const gco::graphics_arc& ga = r->graphics[2]->dim_graphics.dim_arc;
    EXPECT_NEAR(ga.origin.x, 5 + dx, 1e-9);
    EXPECT_NEAR(ga.origin.y, 5 + dy, 1e-9);
    EXPECT_NEAR(ga.radius, 2, 1e-12);
    // The smash's own stroke is no aid: never shifted.
    double s[2], e[2];
    stroke(s, e);
    const double p[3] = {s[0], s[1], 0};
    double want[2] = {p[0], p[1]};
    // The text's X axis is the column (0, 1, 0) and its Y axis (-1, 0, 0), so the start (1, 2)
    // becomes (2, -1).
    if (c.turn) want[0] = p[1], want[1] = -p[0];  // p . orient
    EXPECT_NEAR(r->graphics[0]->dim_graphics.dim_line.start.x, want[0], 1e-9);
    EXPECT_NEAR(r->graphics[0]->dim_graphics.dim_line.start.y, want[1], 1e-9);
    free_dimension2(&r);
  }
  EXPECT_NE(o[0] * o[0] + o[1] * o[1], 0.0);  // the shift is not trivially zero
}

// An exception in the middle of the smash (its second line cannot be made) leaves the part
// as it was before the mark, with no mark left.
TEST_F(ug_pmi_custom_symbols, an_exception_mid_smash_is_undone) {
  // The second stroke is needed so that the smash makes two lines; with the fault on the second,
  // the first already exists when the exception comes.
  open(true);
  const std::string before = dump();
  ASSERT_EQ(nxk_fault("UF_CURVE_create_line", 2, 990008, 0), 0);
  // This message is looked for on standard output, not in the run log that logged() searches.
  testing::internal::CaptureStdout();
  // The exception is caught inside the reader, which still reports 0; the message is the caller's
  // only sign of it.
  EXPECT_EQ(get_custom_data(objects[1], d), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR : Exception thrown in 'get_custom_data' for tag " + std::to_string(objects[1]) +
                     " Message : "),
            std::string::npos)
      << out;
  // The stroke that was made before the exception must not reach the record either.
  EXPECT_EQ(d->ngraphics, 0);
  EXPECT_EQ(dump(), before);
  EXPECT_TRUE(no_marks_left());
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
}

TEST_F(ug_pmi_custom_symbols, a_failed_undo_is_logged) {
  open();
  ASSERT_EQ(nxk_fault("Session::UndoLastNVisibleMarks", 1, 990008, 0), 0);
  // A failed undo does not change the result, so the log line is the only trace. It is matched up
  // to the mark, whose value the test does not know.
  EXPECT_EQ(get_custom_data(objects[1], d), 0);
  EXPECT_TRUE(logged("ERROR: get_custom_data - undo to mark "));
}

TEST_F(ug_pmi_custom_symbols, listing_points) {
  // Coordinates count only after the line with the keyword, so the XC = 9 ahead of it is ignored,
  // and unrelated lines between are skipped. A missing keyword, a missing coordinate, a missing
  // equals sign or a value that is no number gives 0.
  const struct {
    const char* text;
    const char* keyword;
    int found;
    double x, y, z;
  } cases[] = {
      {"Centerline Start Point\n  note\n  XC = 1.5\n  YC = -2\n  ZC = 3e1\n", "Start", 1, 1.5, -2, 30},
      {"XC = 9\nStart\n  XC = 1\n  YC = 2\n  ZC = 3\n", "Start", 1, 1, 2, 3},
      {"Centerline Start Point\n  XC = 1\n  YC = 2\n  ZC = 3\n", "End", 0, 0, 0, 0},
      {"Start\n  XC = 1\n  YC 2\n  ZC = 3\n", "Start", 0, 0, 0, 0},
      {"Start\n  XC = 1\n  YC = 2\n", "Start", 0, 0, 0, 0},
      {"Start\n  XC = 1\n  YC = two\n  ZC = 3\n", "Start", 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const std::string file = path("listing.txt");
    {
      std::ofstream out(file, std::ios::binary);
      out << c.text;
    }
    // The listings do not contain -7, so it shows whether p was written. In the case with "YC 2"
    // the XC before it is valid, yet p[0] must stay -7: a point is stored whole or not at all.
    double p[3] = {-7, -7, -7};
    EXPECT_EQ(get_listing_point(file.c_str(), c.keyword, p), c.found) << c.text;
    if (c.found) {
      EXPECT_EQ(p[0], c.x);
      EXPECT_EQ(p[1], c.y);
      EXPECT_EQ(p[2], c.z);
    } else {
      EXPECT_EQ(p[0], -7);
    }
  }
  double p[3];
  // A file that does not exist counts as a point not found.
  EXPECT_EQ(get_listing_point(path("none.txt").c_str(), "Start", p), 0);
}

TEST_F(ug_pmi_custom_symbols, a_centreline_from_its_listing) {
  open();
  NEED_CURVE_READER();
  int index = 2;
  EXPECT_EQ(get_centerline_data(objects[9], d, &block, &index), 0);
  // The pcurve takes slot 3 and the index ends one past it; a caller that goes on from here must
  // not take the index for the new entity's slot.
  EXPECT_EQ(index, 4);
  ASSERT_EQ(block.count, 4);
  ASSERT_EQ(d->ngraphics, 1);
  // A centreline's graphic has type -1, whereas the pcurve graphic of a custom symbol has type 2.
  EXPECT_EQ(d->graphics[0]->type, -1);
  EXPECT_EQ(d->graphics[0]->dim_graphics.dim_pcurve, 3);
  EXPECT_EQ(block.slots[3].header->subordinate, 'g');
  const double params[2] = {0, 1}, want[6] = {6, 0, 0.5, -1, 2.25, 25};
  double p[6];
  ASSERT_EQ(eval_gco_curve(&block, 3, 2, params, 1, p), 0);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(p[k], want[k], 1e-9);
  // The reader must give the sub-text and the graphic the same colour.
  EXPECT_EQ(d->text[0]->stxt[0]->params.colour, d->graphics[0]->colour);
  EXPECT_TRUE(temp_files().empty());
  EXPECT_FALSE(logged("ERROR: getting centerline"));
}

// A listing that leaves out a point adds no geometry; the colour and the text's origin and
// identity are still set.
TEST_F(ug_pmi_custom_symbols, a_centreline_listing_without_a_point_adds_nothing) {
  struct listing {
    int points;  // 1 "Start" only, 2 "End" only
    const char* error;
  };
  open();
  // A value of 4 is refused with an error; the cases below use 1 and 2.
  EXPECT_EQ(nxk_set_centerline_listing(objects[9], 4), 990008);
  // The capitals in a message name the point that is missing: with only "Start" listed, END is in
  // capitals.
  const listing cases[] = {{1, "ERROR: getting centerline start/END points\n"},
                           {2, "ERROR: getting centerline START/end points\n"}};
  for (const listing& c : cases) {
    SCOPED_TRACE(c.points);
    ASSERT_EQ(nxk_set_centerline_listing(objects[9], c.points), 0);
    // Values the reader must replace are put in before each pass, so a reset is seen even if an
    // earlier pass already made it: the origin goes from 7 to 0 and the orient entry from 0.5 to
    // 0.
    d->text[0]->origin[0] = 7;
    d->text[0]->orient[0][1] = 0.5;
    d->text[0]->stxt[0]->params.colour = -5;
    int index = 2;
    EXPECT_EQ(get_centerline_data(objects[9], d, &block, &index), 0);
    EXPECT_TRUE(logged(c.error)) << log();
    // With one of the two points there is no curve to make, so the index, the block and the
    // record's graphics stay as they were.
    EXPECT_EQ(index, 2);
    EXPECT_EQ(block.count, 3);
    EXPECT_EQ(d->ngraphics, 0);
    EXPECT_EQ(d->text[0]->origin[0], 0.0);
    EXPECT_EQ(d->text[0]->orient[0][1], 0.0);
    EXPECT_NE(d->text[0]->stxt[0]->params.colour, -5);
    EXPECT_TRUE(temp_files().empty());
  }
}

// Stroked on the reader's block, a centreline that renders nothing is filled by its reader:
// the segment's pcurve after the aid's slot, the block grown for it.
TEST_F(ug_pmi_custom_symbols, a_stroked_centreline_is_filled_by_its_reader) {
  open();
  // NX gives the centreline no segment of its own data: nothing is drawn but by its reader.
  ASSERT_EQ(nxk_fault("UF_DRF_ask_ann_data", 1, 990002, 1), 0);
  // Slot 3 is the aid's own: it has a header, but block.count is still 3 and the slot has no
  // record yet. The reader creates the record there, so the fixture's d plays no part in this
  // test.
  block.slots[3].header = create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n');
  int index = 3;
  ASSERT_EQ(RD_drafting_aid2_stroke_UG(objects[9], UF_draft_centerline_3d_subtype, &block, &index), 0) << log();
  // Here the index stays on the aid's slot although the pcurve was added behind it in slot 4;
  // block.count goes to 5 to cover both.
  EXPECT_EQ(index, 3);
  ASSERT_EQ(block.count, 5) << log();
  const auto* dim = static_cast<const gco::dimension2*>(block.slots[3].record);
  ASSERT_NE(dim, nullptr);
  EXPECT_EQ(dim->dim_type, 18);
  EXPECT_EQ(dim->sub_type, 99);
  ASSERT_EQ(dim->ngraphics, 1);
  EXPECT_EQ(dim->graphics[0]->dim_graphics.dim_pcurve, 4);
  const double params[2] = {0, 1}, want[6] = {6, 0, 0.5, -1, 2.25, 25};
  double p[6];
  ASSERT_EQ(eval_gco_curve(&block, 4, 2, params, 1, p), 0);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(p[k], want[k], 1e-9);
  EXPECT_TRUE(temp_files().empty());
}

// A listing NX cannot write adds no geometry and leaves no file; standard output is back.
TEST_F(ug_pmi_custom_symbols, a_failed_listing_leaves_no_file) {
  open();
  ASSERT_EQ(nxk_fault("Information::DisplayObjectsDetails", 1, 990004, 0), 0);
  int index = 2;
  testing::internal::CaptureStdout();
  // As with the custom symbol, the exception ends inside the reader and 0 comes back, so only the
  // message and the missing geometry tell of it.
  EXPECT_EQ(get_centerline_data(objects[9], d, &block, &index), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR : Exception thrown in 'get_centerline_data' for tag "), std::string::npos) << out;
  EXPECT_EQ(index, 2);
  EXPECT_EQ(block.count, 3);
  EXPECT_EQ(d->ngraphics, 0);
  EXPECT_TRUE(temp_files().empty());
  // The NX builder must be destroyed on the exception path as well.
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
}

// The views of a cutting plane symbol are numbered from 0 in NX's order.
TEST_F(ug_pmi_custom_symbols, cutting_plane_symbol_views_in_the_log) {
  open();
  const tag_t label = objects[8];  // a drafting object the views show
  NXOpen::Annotations::CuttingPlaneSymbol symbol(label);
  const std::vector<NXOpen::View*> views = symbol.GetViews();
  // At least two views are needed, or the numbering would not be tested beyond 0.
  ASSERT_GE(views.size(), 2u);
  log_cutting_plane_symbol(&symbol);
  EXPECT_TRUE(logged("INFO : No of views for CuttingPlane Symbol = " + std::to_string(views.size()) + "\n"));
  for (size_t i = 0; i < views.size(); ++i)
    EXPECT_TRUE(logged("INFO : View " + std::to_string(i) + ", Tag " + std::to_string(views[i]->Tag()) + ", Name '" +
                       views[i]->Name().Text() + "'\n"))
        << i;
}

// The plane is asked twice (the symbol's class, then the annotation's) and logged with the
// tag and type of the object NX gives for it; the views follow.
TEST_F(ug_pmi_custom_symbols, cutting_plane_symbol_plane_in_the_log) {
  open();
  const tag_t label = objects[8];
  // A matrix turned by 90 degrees about Z is made for the label, so that the plane the log names
  // is one the test has set itself.
  const double own[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  tag_t matrix = 0;
  ASSERT_EQ(UF_CSYS_create_matrix(own, &matrix), 0);
  ASSERT_EQ(UF_CSYS_edit_matrix_of_object(label, matrix), 0);
  // The tag is asked again after the edit, because the expected log line must hold the tag NX now
  // gives for the object.
  ASSERT_EQ(UF_CSYS_ask_matrix_of_object(label, &matrix), 0);
  int type = 0, subtype = 0;
  ASSERT_EQ(UF_OBJ_ask_type_and_subtype(matrix, &type, &subtype), 0);
  // This has to come before the reader asks NX for the object: once a wrapper has been handed out,
  // the same call is refused, as the end of the test shows.
  ASSERT_EQ(nxk_set_cutting_plane_symbol(label), 0);
  int index = 2;
  // Only what is logged from here on is searched, so earlier lines cannot satisfy the checks.
  const size_t from = log().size();
  EXPECT_EQ(get_cutting_plane_symbol(label, d, &block, &index), 0);
  const std::string text = log().substr(from);
  const std::string line = "INFO : Plane Tag " + std::to_string(matrix) + ", Type " + std::to_string(type) + " " +
                           std::to_string(subtype) + "\n";
  const size_t first = text.find(line);
  ASSERT_NE(first, std::string::npos) << text;
  // The same line is searched again from one character past the first hit, which finds the second
  // of the two queries.
  const size_t second = text.find(line, first + 1);
  ASSERT_NE(second, std::string::npos) << text;
  EXPECT_LT(second, text.find("INFO : No of views for CuttingPlane Symbol = ")) << text;
  // It changes nothing.
  EXPECT_EQ(index, 2);
  EXPECT_EQ(block.count, 3);
  EXPECT_EQ(d->ngraphics, 0);
  // A wrapper already handed out is not swapped.
  EXPECT_EQ(nxk_set_cutting_plane_symbol(label), 990014);
}

// A symbol shown in a lightweight section's view: the section's symbol text and its size.
TEST_F(ug_pmi_custom_symbols, cutting_plane_symbol_of_a_section_view_logs_its_text) {
  open();
  const tag_t label = objects[8];
  const double corner[3] = {0, 0, 0};
  // The block's edge lengths are passed as text, and the array takes non-const pointers, hence the
  // casts on the literals.
  char* lens[3] = {const_cast<char*>("10"), const_cast<char*>("20"), const_cast<char*>("30")};
  tag_t blk = 0, body = 0;
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &blk), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(blk, &body), 0);
  NXOpen::Part* p = NXOpen::Session::GetSession()->Parts()->Display();
  ASSERT_NE(p, nullptr);
  auto* builder = p->PmiManager()->PmiLightweightSections()->CreateLightweightSectionBuilder(nullptr);
  builder->SetViewName("SECTION");
  // The origin (5, 10, 15) is the middle of the 10 x 20 x 30 block, so the section plane cuts
  // through the body.
  builder->SetOrigin(NXOpen::Point3d(5, 10, 15));
  builder->SetNormal(NXOpen::Vector3d(0, 0, 1));
  builder->AddObjectsToSection({dynamic_cast<NXOpen::NXObject*>(NXOpen::NXObjectManager::Get(body))});
  builder->Commit();
  // The names are read between Commit, which makes the section and its view, and Destroy, after
  // which the builder must not be used.
  const std::string section = builder->SectionName().Text();
  const std::string view = builder->SectionView()->Name().Text();
  builder->Destroy();
  nxk_section_symbol s;
  s.text = "B";
  s.text_size = 4.25;
  ASSERT_EQ(nxk_set_section_symbol(p->Tag(), section.c_str(), s), 0);
  // Ties the label to the section's view by name; the symbol text is expected in the log for a
  // symbol shown in such a view.
  ASSERT_EQ(uc6402(view.c_str(), label), 0);
  ASSERT_EQ(nxk_set_cutting_plane_symbol(label), 0);
  int index = 2;
  const size_t from = log().size();
  EXPECT_EQ(get_cutting_plane_symbol(label, d, &block, &index), 0);
  const std::string text = log().substr(from);
  EXPECT_NE(text.find("INFO : View Type, Subtype = 0 17\n"), std::string::npos) << text;
  // The size 4.25 is logged with six decimals, and the two lines are matched as one piece, so
  // their order and spacing count too.
  EXPECT_NE(text.find("INFO :  cuttingPlane Text 'B'\n     :  cuttingPlane Text Size = 4.250000\n"), std::string::npos)
      << text;
  EXPECT_EQ(index, 2);
  EXPECT_EQ(block.count, 3);
  EXPECT_EQ(d->ngraphics, 0);
}

TEST_F(ug_pmi_custom_symbols, other_objects_are_passed_over) {
  open();
  int index = 2;
  // The object with pid 11 is of none of the three kinds. Each reader must return 0 for it, so a
  // caller can offer any object without sorting first.
  EXPECT_EQ(get_custom_data(objects[10], d), 0);
  EXPECT_EQ(get_centerline_data(objects[10], d, &block, &index), 0);
  EXPECT_EQ(get_cutting_plane_symbol(objects[10], d, &block, &index), 0);
  EXPECT_EQ(d->ngraphics, 0);
  EXPECT_EQ(block.count, 3);
  EXPECT_TRUE(no_marks_left());
  EXPECT_TRUE(temp_files().empty());
}

}  // namespace
