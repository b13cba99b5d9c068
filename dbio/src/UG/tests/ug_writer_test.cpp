// put_UG_gco_block with stand-in writers: settings, the write range, passes and their
// limits, units, and what the run log, call log and part file show.

#include <algorithm>
#include <string>
#include <vector>

#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/ug_writer.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/char_codes.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/drawing.h"
#include "gco/records/ditto.h"
#include "gco/records/point.h"
#include "gco/records/text.h"
#include "gco/records/view.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_block.h"
#include "support/ug_fixture.h"

namespace {

struct ug_writer : ug_fixture {
  ug_block b;
  void SetUp() override {
    ug_fixture::SetUp();
    install_test_writers();
    // Attribute output is off here, so the calls and records a test sees come from the entity
    // writers and the session steps.
    write_options.write_attrs = 0;
  }
  // The name goes in without a suffix, while prt() reads out.prt: the suffix is added on the way
  // to the part file, and top_part_name keeps the name without it.
  int run() { return put_UG_gco_block(path("out").c_str(), &b.block); }
  std::vector<nxk_prt_record> prt() {
    std::vector<nxk_prt_record> records;
    EXPECT_EQ(read_prt(path("out.prt"), &records), 0);
    return records;
  }
  // Counts records of kind O whose second field is the given NX object type, compared as text: "2"
  // finds points and "3" finds lines. A record with fewer than two fields makes at() throw, which
  // fails the test instead of skewing the count.
  static int objects(const std::vector<nxk_prt_record>& records, const std::string& type) {
    return static_cast<int>(std::count_if(records.begin(), records.end(), [&](const nxk_prt_record& r) {
      return r.kind == "O" && r.fields.at(1) == type;
    }));
  }
  // True once the id was handed to a writer. An id listed in test_writers.fail counts too, so this
  // does not show that an object was made.
  bool wrote(int id) const {
    return std::find(test_writers.written.begin(), test_writers.written.end(), id) !=
           test_writers.written.end();
  }
};

TEST_F(ug_writer, writes_a_part_that_opens_again) {
  // The Begin and End lines expected below are trace output, which is logged only with dev_debug
  // on.
  run_options.dev_debug = 1;
  const int p1 = b.point(), p2 = b.point(1, 2, 3), l = b.line();
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(logged("DEBG : Begin put_UG_gco_block\n"));
  EXPECT_TRUE(logged("DEBG : End put_UG_gco_block [0]\n"));
  // The ids must come in slot order: the pass walks the block from its first index to its last.
  EXPECT_EQ(test_writers.written, (std::vector<int>{p1, p2, l}));
  const auto records = prt();
  EXPECT_EQ(objects(records, "2"), 2);
  EXPECT_EQ(objects(records, "3"), 1);
  EXPECT_EQ(ug_write_state.pass_written_count, 3);
  EXPECT_EQ(ug_write_state.top_part_name, path("out"));
  // The work view is left isometric; nothing failed.
  EXPECT_FALSE(logged("not available in this build")) << log();
  EXPECT_TRUE(called("uc6434"));
  EXPECT_EQ(run_status.write_status, 0);
  EXPECT_TRUE(logged("Siemens NX(2506) file successfully created"));
  // Closing the parts must be the last NX call of the run; a call added after it in the writer
  // breaks this check.
  EXPECT_EQ(nxk_calls().back().routine, "UF_PART_close_all");
  const std::string report = nxk_session_report();
  // The session report shows whether memory obtained from NX was given back exactly once: no
  // blocks left over and no bad frees.
  EXPECT_NE(report.find("memory unfreed 0 blocks"), std::string::npos) << report;
  EXPECT_NE(report.find("memory bad frees 0"), std::string::npos) << report;
}

// The angle settings cross over: "1" gives 2, "3" gives 1, another value such as "2" gives 0, and
// an unset variable gives 1. A character can be given as itself or as a decimal code, so "35"
// yields '#', while an unset variable yields '$'.
TEST_F(ug_writer, projection_angle_and_default_character_settings) {
  b.point();
  struct row {
    const char* angle;
    int setting;
    const char* character;
    char expected;
  } rows[] = {{"1", 2, "#", '#'}, {"3", 1, "35", '#'}, {"2", 0, "", '\0'}, {nullptr, 1, nullptr, '$'}};
  for (const row& r : rows) {
    env("QV_DEF_PROJ_ANGLE", r.angle);
    env("QV_DEFAULT_CHAR", r.character);
    // The same block is written once per row, so each run has to set both values afresh and not
    // keep those of the row before.
    run();
    EXPECT_EQ(ug_write_state.proj_angle_setting, r.setting) << (r.angle ? r.angle : "unset");
    EXPECT_EQ(ug_write_state.default_char, r.expected);
    EXPECT_EQ(ug_substitute_char, r.expected);  // what the drafting text codes write
  }
}

// The setting needs two coordinates. With "25.5" alone the number read is dropped, and the origin
// is (0, 0) and not (25.5, 0); the log line carries the count of 1.
TEST_F(ug_writer, kwq_drawing_origin_of_one_number_is_the_origin) {
  b.point();
  read_options.kwq = 1;
  env("QVL_DEBUG", "1");
  env("QV_SET_DRAW_ORIGIN", "25.5");
  run();
  EXPECT_TRUE(logged("<INFO> - 1 draw origin set (0.000000, 0.000000)\n"));
  EXPECT_EQ(ug_write_state.draw_origin[0], 0.0);
  EXPECT_EQ(ug_write_state.draw_origin[1], 0.0);
}

// kwq: QV_ADJUST_DRAW_FRAME grows every drawing's maximum extent by f times the origin, and
// only with QV_SET_DRAW_ORIGIN holding two coordinates of magnitude above 0.01.
TEST_F(ug_writer, kwq_draw_frame_grows_only_with_a_drawing_origin_away_from_zero) {
  read_options.kwq = 1;
  // Both coordinates must pass the limit: "0.005 20" fails on x and so leaves y alone too, and "10
  // -0.01" fails because a magnitude of 0.01 is not above 0.01. With "-10 20" the x extent shrinks
  // by 5, as 0.5 times -10 is added.
  struct row {
    const char* origin;  // nullptr: unset
    double dx, dy;       // growth with QV_ADJUST_DRAW_FRAME 0.5
  } rows[] = {{"10 20", 5, 10}, {"-10 20", -5, 10}, {"0.005 20", 0, 0}, {"10 -0.01", 0, 0}, {nullptr, 0, 0}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.origin ? r.origin : "unset");
    double max[2][2];
    // Each origin is written without and then with the growth setting. Only the difference is
    // compared, so whatever else the writer does to the extents cancels out.
    for (int adjusted = 0; adjusted < 2; ++adjusted) {
      // The writer changes the drawing record in place, so each run gets a new block; a reused one
      // would carry the growth of the run before.
      ug_block local;
      const int d = local.add(GCO_DRAWING, create_drawing(1000, "D", 1, 1.0, 0, 0, 420, 297, 1.0, 0, nullptr,
                                                          0, nullptr, 0, nullptr, 0, 0));
      env("QV_SET_DRAW_ORIGIN", r.origin);
      env("QV_ADJUST_DRAW_FRAME", adjusted ? "0.5" : nullptr);
      put_UG_gco_block(path("out").c_str(), &local.block);
      const auto* dw = static_cast<const gco::drawing*>(local.slot(d).record);
      max[adjusted][0] = dw->extents.max_extent.x;
      max[adjusted][1] = dw->extents.max_extent.y;
    }
    EXPECT_NEAR(max[1][0] - max[0][0], r.dx, 1e-9);
    EXPECT_NEAR(max[1][1] - max[0][1], r.dy, 1e-9);
  }
}

// Ids 0 to 249 are points except for texts at 50 and 220, both outside the range. The limits are
// inclusive, so 100 to 200 gives 101 points, and the texts are still written because their pass
// ignores the range.
TEST_F(ug_writer, from_and_to_limit_the_main_pass_but_not_the_annotations) {
  for (int i = 0; i < 250; ++i) (i == 50 || i == 220) ? b.text() : b.point();
  run_options.first_gco_id = 100;
  run_options.last_gco_id = 200;
  run();
  std::vector<int> points, texts;
  for (int id : test_writers.written) (id == 50 || id == 220 ? texts : points).push_back(id);
  ASSERT_EQ(points.size(), 101u);
  EXPECT_EQ(points.front(), 100);
  EXPECT_EQ(points.back(), 200);
  EXPECT_EQ(texts, (std::vector<int>{50, 220}));
}

// Layer 300 lies above NX's highest layer, 256, and so does the base layer. The entity keeps its
// own number in the block, and the work layer falls back to 256; the 1 in "256,1" is the work
// layer status.
TEST_F(ug_writer, base_layer_outside_the_range_moves_no_layer) {
  write_options.base_layer = 300;
  const int p = b.point(0, 0, 0, 300);
  run();
  EXPECT_TRUE(logged("<INFO> - Error - attempting to map out-of-range layers\n"));
  EXPECT_EQ(b.slot(p).header->layer, 300);
  bool on_256 = false;
  for (const nxk_call_record& r : nxk_calls()) on_256 = on_256 || (r.routine == "UF_LAYER_set_status" && r.args == "256,1");
  EXPECT_TRUE(on_256);
}

// For realm 'v' the realm_id names the view's number and not its slot index or slot id. The point
// with 7 finds its view; the one with 8 matches none and never reaches a writer.
TEST_F(ug_writer, view_entities_need_their_view) {
  gco::view* v = create_view(0);
  v->number = 7;
  b.add(GCO_VIEW, v);
  const int seen = b.add(GCO_POINT, create_point(0), 1, 'v');
  b.slot(seen).header->realm_id = 7;
  const int lost = b.add(GCO_POINT, create_point(0), 1, 'v');
  b.slot(lost).header->realm_id = 8;
  run();
  EXPECT_TRUE(wrote(seen));
  EXPECT_FALSE(wrote(lost));
}

TEST_F(ug_writer, max_nerr_stops_the_pass_after_the_next_slot_and_the_later_passes) {
  run_options.max_nerr = 1;
  const int bad = b.point(), next = b.point(), after = b.point();
  const int text = b.text();
  // The writer still records this id but reports a failure for it, so the error count rises
  // without the id missing from the written list.
  test_writers.fail.insert(bad);
  run();
  EXPECT_TRUE(wrote(bad));
  EXPECT_TRUE(wrote(next));  // written; the failure before it is counted there
  EXPECT_FALSE(wrote(after));
  // The text belongs to a later pass, which must not start once the limit has been reached.
  EXPECT_FALSE(wrote(text));
  EXPECT_FALSE(logged("Too many errors encountered"));
  EXPECT_TRUE(logged("<ERROR-DITTO> - Max number of errors (1) encountered - aborting\n"));
}

TEST_F(ug_writer, kwq_dimension_colour_of_two_numbers_falls_back) {
  b.point();
  read_options.kwq = 1;
  env("QVL_DIM_ASSOC_RGBCOL", "255 255");
  run();
  EXPECT_TRUE(logged("<ERROR> - env 'QVL_DIM_ASSOC_RGBCOL' requires 3 integers (0-255)\n"
                     "<ERROR> -  only 2 supplied (Assoc dims will be coloured yellow)\n"));
  // Yellow's default, matched in the palette (asked of a new part's palette: the run has
  // closed its parts).
  start();
  // A colour index means something only within a part's palette, so a part must be open before
  // dim_colours[1] can be turned back into red, green and blue.
  tag_t part = 0;
  ASSERT_EQ(UF_PART_new(path("palette.prt").c_str(), UF_PART_metric, &part), 0);
  const char* name = nullptr;
  double rgb[3] = {0, 0, 0};
  ASSERT_EQ(UF_DISP_ask_color(ug_write_state.dim_colours[1], UF_DISP_rgb_model, &name, rgb), 0);
  EXPECT_EQ(rgb[0], 1.0);
  EXPECT_EQ(rgb[1], 1.0);
  EXPECT_EQ(rgb[2], 0.0);
}

// With a factor of 25.4 the part is written in inches (units "2") and x stays 2. With 1000 the
// block itself is scaled, 2 becoming 2000, and the factor is reset to 1, so that a later step does
// not scale again. The second half relies on the first having left x at 2.
TEST_F(ug_writer, inch_blocks_stay_inches_and_metre_blocks_become_millimetres) {
  const int p = b.point(2, 0, 0);
  run_options.units_factor = 25.4;
  run();
  EXPECT_EQ(prt().at(1).fields.at(0), "2");  // PART units
  EXPECT_EQ(static_cast<gco::point*>(b.slot(p).record)->x, 2.0);
  EXPECT_FALSE(logged("Scaling GCO data to millimetres"));

  run_options.units_factor = 1000.0;
  run();
  EXPECT_TRUE(logged("INFO : Scaling GCO data to millimetres\n"));
  EXPECT_EQ(static_cast<gco::point*>(b.slot(p).record)->x, 2000.0);
  EXPECT_EQ(run_options.units_factor, 1.0);
  EXPECT_EQ(prt().at(1).fields.at(0), "1");
}

// The return value is -1 and the NX call log stays empty, so this branch must be taken before
// UF_initialize is called.
TEST_F(ug_writer, tess_output_touches_no_nx) {
  b.point();
  tess_options.tess_output = 1;
  EXPECT_EQ(run(), -1);
  EXPECT_TRUE(nxk_calls().empty());
  EXPECT_FALSE(logged("Siemens NX(2506)"));
  // The converter's script is missing here: the branch ends there, before NX.
  EXPECT_TRUE(logged("VWR->JT Script ("));
  EXPECT_TRUE(logged("strake.cmd) not found \n"));
}

TEST_F(ug_writer, a_stopped_write_sets_the_write_status) {
  b.point();
  nxk_fault("UF_initialize", 1, NXK_ERR_NOT_AVAILABLE, 0);
  run();
  EXPECT_TRUE(logged("ERROR : Error in logon to the Unigraphics system\n"));
  EXPECT_TRUE(logged("  Failure to write entities to Siemens NX file  \n"));
  EXPECT_EQ(run_status.write_status, 1);

  // A second capture starts empty, so the message checked below can only come from the second run.
  testsupport::run_log_capture again;
  nxk_fault("UF_PART_new", 1, NXK_ERR_INVALID_ARG, 0);
  run();
  EXPECT_TRUE(again.has("ERROR : Error in opening the top level part in Unigraphics system\n"));
  // The status is 1 again and not 2: two stopped runs in a row do not add up.
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_TRUE(test_writers.written.empty());
}

// Calls scale_dim_text directly, without a run. Every text and sub-text has its own size, so one
// that is skipped or scaled twice shows up: heights 3.5 and 4.5 become 7 and 9, widths 2 and 3
// become 4 and 6.
TEST_F(ug_writer, scale_dim_text_scales_every_sub_text) {
  gco::dimension2* d = create_dimension2(-1);
  for (int t = 0; t < 2; ++t) {
    gco::Gco_char_block2* text = create_dim2_char_block(0);
    for (int k = 0; k < 2; ++k) {
      gco::stxt* s = create_dim2_text(0);
      s->params.height = 3.5 + k;
      s->params.width = 2.0 + t;
      ASSERT_EQ(append_dim2_stxt(text, s), 0);
    }
    ASSERT_EQ(append_dim2_text(d, text), 0);
  }
  b.add(GCO_DIMENSION2, d);
  EXPECT_EQ(scale_dim_text(&b.block, 2.0), 0);
  for (int t = 0; t < 2; ++t)
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(d->text[t]->stxt[k]->params.height, 2 * (3.5 + k));
      EXPECT_EQ(d->text[t]->stxt[k]->params.width, 2 * (2.0 + t));
    }
}

}  // namespace

namespace {

TEST_F(ug_writer, leaf_geom_without_room_fails_with_the_write_status) {
  b.point();
  const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  b.add(GCO_DITTO, create_ditto(2710, 0, 1.0, identity));
  write_options.leaf_geom = 1;
  // With capacity equal to count and growth forbidden, the first slot that leaf_geom needs for the
  // ditto's geometry cannot be had, which forces the allocation failure.
  b.block.capacity = b.block.count;  // full, and it may not grow
  b.block.fixed = 1;
  EXPECT_EQ(run(), -1);
  b.block.fixed = 0;
  EXPECT_TRUE(logged("   No of dittos = 1\n"));
  EXPECT_TRUE(logged("Fatal Error - Failure to allocate memory\nTry 'setenv QVL_NOALLOC 1' and re-run\n"));
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_FALSE(logged("Siemens NX"));  // no outcome report
}

}  // namespace

namespace {

// Points of realm 'd' with no drawing in the block are never handed to a writer. In kwq mode they
// are left out of the error count, which also starts again at each run: the second result is 1 and
// not 5.
TEST_F(ug_writer, drawing_entities_without_their_drawing_count_only_outside_kwq) {
  for (int k = 0; k < 3; ++k) b.add(GCO_POINT, create_point(0), 1, 'd');
  run();
  // The three counted by the pass (the last slot's once the pass ends), plus the write
  // status of the view step.
  EXPECT_EQ(ug_write_state.write_error_count, 4);
  EXPECT_TRUE(test_writers.written.empty());
  read_options.kwq = 1;
  run();
  EXPECT_EQ(ug_write_state.write_error_count, 1);
}

// A drawing found but not opened (the test writer makes no sheet of its name) names only
// itself; each entity of it is named as lost by its type word, except in kwq mode, which
// does not count it. An entity whose drawing is not found is named by that error alone.
TEST_F(ug_writer, drawing_entities_of_a_drawing_not_opened_are_named_outside_kwq) {
  gco::drawing* d = create_drawing(1000, "SHEET1", 3, 1.0, 0, 0, 1, 1, 1.0, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0);
  b.add(GCO_DRAWING, d, 1, 'd');
  const int p = b.add(GCO_POINT, create_point(0), 1, 'd');
  const int l = b.line();
  const int lost = b.add(GCO_POINT, create_point(0), 1, 'd');
  // realm_id 3 is the drawing's number, given as the third argument of create_drawing, and not its
  // slot index. The line was not made in a drawing, so its realm is changed as well.
  for (int i : {p, l}) {
    b.slot(i).header->realm = 'd';
    b.slot(i).header->realm_id = 3;
  }
  b.slot(lost).header->realm_id = 8;
  for (int kwq : {0, 1}) {
    SCOPED_TRACE(kwq ? "kwq" : "not kwq");
    // The log grows over both runs. Cutting it at its earlier length keeps the lines of the first
    // mode from answering for the second.
    const size_t from = log().size();
    read_options.kwq = kwq;
    run();
    const std::string run_log = log().substr(from);
    auto has = [&](const std::string& text) { return run_log.find(text) != std::string::npos; };
    EXPECT_TRUE(has("in retrieving drawing")) << run_log;
    EXPECT_EQ(has("ERROR : Error in NX write on gco id " + std::to_string(p) + "   type point\n"), !kwq) << run_log;
    // A line is stored as a GCO string, so the type word in the message is "string".
    EXPECT_EQ(has("ERROR : Error in NX write on gco id " + std::to_string(l) + "   type string\n"), !kwq) << run_log;
    EXPECT_FALSE(has("ERROR : Error in NX write on gco id " + std::to_string(lost))) << run_log;
    EXPECT_TRUE(has("Error - Cannot find Drawing for Entity " + std::to_string(lost) + "\n")) << run_log;
  }
}

}  // namespace

namespace {

TEST_F(ug_writer, view_texts_move_onto_their_drawing_before_the_drawing_passes) {
  gco::drawing* d = create_drawing(0);
  d->number = 1;
  const int dw = b.add(GCO_DRAWING, d, 1, 'd');
  gco::view* v = create_view(0);
  v->number = 7;
  // The view refers to its drawing by slot id, whereas the header's realm_id two lines on refers
  // to it by drawing number. Slot ids and indices may differ, so the index is not used.
  v->drawing_id = b.slot(dw).id;
  v->scale = {2.0, 2.0};
  v->draw_data = 1;
  v->draw_tr[0] = 10.0;
  v->draw_tr[1] = 5.0;
  const int vw = b.add(GCO_VIEW, v, 1, 'd');
  b.slot(vw).header->realm_id = 1;
  const int t = b.text('v');
  b.slot(t).header->realm_id = 7;
  auto* text = static_cast<gco::text*>(b.slot(t).record);
  text->origin[0] = 3.0;
  text->origin[1] = 4.0;
  run();
  EXPECT_FALSE(logged("prepare_view_annotations - not available"));
  EXPECT_EQ(b.slot(t).header->realm, 'd');
  EXPECT_EQ(b.slot(t).header->realm_id, 1);
  // Scale 2 about the view's origin, then the view's place on the sheet.
  EXPECT_DOUBLE_EQ(text->origin[0], 10.0 + 2.0 * 3.0);
  EXPECT_DOUBLE_EQ(text->origin[1], 5.0 + 2.0 * 4.0);
}

}  // namespace
