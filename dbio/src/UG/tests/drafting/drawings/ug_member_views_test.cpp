// Member views, section views and their display settings, through the drawing-view pass
// and its routines, checked on the stand-in and the saved part.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/drawings/ug_drawings.h"
#include "dbio/src/UG/drafting/drawings/ug_member_views.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/records/bsolid.h"
#include "gco/records/dimension2.h"
#include "gco/records/drawing.h"
#include "gco/records/point.h"
#include "gco/records/view.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"
#include "ug_block_fixture.h"

namespace {

// Takes drawing views through the steps that put them on an NX drawing: a modelling view, then a
// member view or a section view cut from its parent, with clipping, hidden lines, perspective and
// dependent entities. Some tests run the whole pass, wr_drawing_views_ug, over the block; others
// call one routine after the steps it builds on. Those steps hand NX tags on through second_id of
// the slots. They also share the current view name and a running member view number, so the order
// of the calls shows in the names that are checked.
const uint16_t kAll[16] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                           0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
const double kTurn[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};  // model x to sheet -y, model y to sheet x

// Two global options are read while the fixture is constructed and put back in TearDown, which
// googletest runs even after a fatal assertion, so a test may change them without restoring them
// itself.
struct member_views_test : ug_fixture {
  ugtest::fixture_block block;
  tag_t part = 0;
  int skip_empty = write_options.skip_empty_views;
  double units = run_options.units_factor;
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    ASSERT_EQ(UF_PART_new(path("m.prt").c_str(), UF_PART_metric, &part), 0);
    ug_current_view_name().clear();
    ug_member_view_count() = 0;
  }
  void TearDown() override {
    write_options.skip_empty_views = skip_empty;
    run_options.units_factor = units;
    read_options.kwq = 0;
    ug_fixture::TearDown();
  }
  // Drawing at gco id 1 (slot id 501), lower left (10, 5), made in NX.
  void drawing(double drawing_units = 1.0) {
    block.put(1, 501, GCO_DRAWING,
              create_drawing(1000, "D", 1, drawing_units, 10, 5, 410, 305, 1.0, 0, nullptr, 256, kAll, 256, kAll, 0, 0));
    tag_t t = 0;
    ucall c = call(1);
    ASSERT_EQ(create_drawing_ug(c, &t), 0) << log();
    block.b.slots[1].second_id = static_cast<int>(t);
  }
  using ucall = ug_entity_call;
  ucall call(int gco_id) {
    ucall c;
    c.block = &block.b;
    c.count = block.b.count;
    c.gco_id = gco_id;
    return c;
  }
  // View at gco_id (slot id gco_id + 500) on the drawing: boundary (30, 15)-(130, 95), scale
  // 2, model origin (70, 55).
  gco::view* view(int gco_id, const char* name, int number, const double* m = nullptr, double zmin = -10000,
                  double zmax = 10000, int view_type = 0, int parent = -1, int line = -1) {
    gco::view_parms parms;
    // parent and line are slot ids, like the drawing's 501: the view at index 2 is passed as 502
    // and the section line at index 4 as 504. The default of -1 stands for none.
    block.put(gco_id, gco_id + 500, GCO_VIEW,
              create_view(1602, name, number, 501, 30, 15, 130, 95, zmin, zmax, 2.0, 2.0, 70, 55, m, 256, kAll, 256,
                          kAll, 0, 0.0, 0, 0, &parms, view_type, parent, line));
    return block.rec<gco::view>(gco_id);
  }
  // A section line (dim_type 22) from (30, 50) to (90, 50) with an arrow of angle 270.
  void section_line(int gco_id, int sub_type) {
    gco::dimension2* d = create_dimension2(0);
    d->dim_type = 22;
    d->sub_type = sub_type;
    // graphics[0] is the cut itself and graphics[1] the stroke from its end up to (90, 60). The
    // symbol list of that stroke holds an index, 0, into the dimension's own term_symbols, where
    // the angle stands.
    d->ngraphics = 2;
    d->graphics = new gco::graphics*[2];
    d->graphics[0] = new gco::graphics();
    d->graphics[0]->sub_type = 0;
    d->graphics[0]->dim_graphics.dim_line = {{30, 50}, {90, 50}};
    d->graphics[1] = new gco::graphics();
    d->graphics[1]->sub_type = 0;
    d->graphics[1]->dim_graphics.dim_line = {{90, 50}, {90, 60}};
    d->graphics[1]->nsymbols = 1;
    d->graphics[1]->term_symbols = new int32_t[1]{0};
    d->nsymbols = 1;
    d->term_symbols = new gco::dim2_symbol*[1];
    d->term_symbols[0] = new gco::dim2_symbol();
    d->term_symbols[0]->angle = 270.0;
    block.put(gco_id, gco_id + 500, GCO_DIMENSION2, d, 'd', 1);
  }
  // Makes the modelling view only; placing it on the drawing is a separate call. The tag is stored
  // in the slot because the later calls are given just the block and an index.
  void define(int gco_id) {
    tag_t t = 0;
    ASSERT_EQ(define_drawing_view_ug(call(gco_id), &t), 0) << log();
    block.b.slots[gco_id].second_id = static_cast<int>(t);
  }
  // The return code is ignored and t starts at 0, so a name NX does not know reads as 0. The tests
  // use that to show that a view was not made.
  tag_t view_tag(const std::string& name) {
    tag_t t = 0;
    UF_VIEW_ask_tag_of_view_name(name.c_str(), &t);
    return t;
  }
  std::vector<nxk_prt_record> saved() {
    EXPECT_EQ(UF_PART_save(), 0);
    std::vector<nxk_prt_record> r;
    EXPECT_EQ(read_prt(path("m.prt"), &r), 0);
    return r;
  }
  // Goes from the name to the object id in the O records and from there to the VIEW record. On a
  // repeated name the last object wins. The pointer goes into r, which has to outlive it.
  static const nxk_prt_record* view_named(const std::vector<nxk_prt_record>& r, const std::string& name) {
    std::string pid;
    for (const auto& x : r)
      if (x.kind == "O" && x.fields.size() > 8 && x.fields[8] == "name=" + name) pid = x.fields[0];
    for (const auto& x : r)
      if (!pid.empty() && x.kind == "V" && x.fields.size() > 2 && x.fields[0] == "VIEW" && x.fields[1] == pid)
        return &x;
    return nullptr;
  }
  static double num(const nxk_prt_record* r, size_t i) { return std::stod(r->fields.at(i)); }
  // The fields after the layer list of a V VIEW record: ref x, ref y, boundary flag, box.
  static size_t after_layers(const nxk_prt_record* r) { return 30 + std::stoul(r->fields.at(29)); }
};

TEST_F(member_views_test, pass_numbers_member_views_counting_section_views) {
  // The block holds no model entity, and with empty views skipped the pass would leave such views
  // out.
  write_options.skip_empty_views = 0;
  drawing();
  view(2, "A", 1);
  section_line(4, 1);
  view(3, "B", 2, nullptr, -10000, 10000, 1, 502, 504);
  view(5, "VIEW1", 3);
  EXPECT_EQ(wr_drawing_views_ug(&block.b, 0, block.b.count, 0), 0);
  EXPECT_NE(view_tag("A_D@1"), 0) << log();
  EXPECT_NE(view_tag("SX@2"), 0);
  // A takes number 1, the section view 2 and VIEW1 3, so the names depend on the order of the
  // slots. The slot ends up with the member view's tag, not the modelling view's.
  const tag_t member = view_tag("VIEW1_D@3");
  ASSERT_NE(member, 0);
  EXPECT_EQ(static_cast<tag_t>(block.b.slots[5].second_id), member);
  EXPECT_EQ(ug_current_view_name(), "VIEW1_D@3");
  EXPECT_EQ(ug_member_view_count(), 3);
  EXPECT_EQ(block.b.slots[4].id, -1) << "the section line is consumed";
  EXPECT_EQ(run_status.write_status, 0) << log();
  const auto recs = saved();
  const nxk_prt_record* v = view_named(recs, "VIEW1_D@3");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->fields[2], "2") << "a member view";
  EXPECT_DOUBLE_EQ(num(v, 17), 2.0);
  // Field 29 holds the length n of the layer list in fields 30 to 29 + n, so the next value is at
  // 30 + n. The reference point is (70 - 10, 55 - 5) = (60, 50).
  const size_t k = after_layers(v);
  EXPECT_DOUBLE_EQ(num(v, k), 60.0) << "model origin less the drawing's corner";
  EXPECT_DOUBLE_EQ(num(v, k + 1), 50.0);
  EXPECT_EQ(v->fields.at(k + 2), "1");
  // The boundary (30, 15)-(130, 95) less the drawing's corner (10, 5).
  const double box[4] = {20, 10, 120, 90};
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(num(v, k + 3 + static_cast<size_t>(i)), box[i]) << i;
  // Back in modelling display at the end.
  int state = 0;
  UF_DRAW_ask_display_state(&state);
  EXPECT_EQ(state, 1);
}

TEST_F(member_views_test, clipping_from_the_depth_range) {
  struct row {
    double zmin, zmax;
    int status;
    double front, back;
    bool swapped;
  };
  const row rows[] = {{-2000000, 2000000, 3, 2000000, -2000000, false},  // automatic, the range kept
                      {-5, 5, 2, 5, -5, false},              // manual
                      {5, -5, 2, 5, -5, true}};              // NX answers 31: exchanged once
  drawing();
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) {
    const int id = 2 + i;
    view(id, ("C" + std::to_string(i)).c_str(), id, nullptr, rows[i].zmin, rows[i].zmax);
    define(id);
    // The log runs on through the loop, so the message counts for a row only if it was not there
    // before. A second row that swaps would go unseen; the one here is the last.
    const bool before = logged("front plane behind back plane - swapping & retrying");
    ASSERT_EQ(add_member_view_ug(&block.b, block.b.count, id), 0) << log();
    EXPECT_EQ(logged("front plane behind back plane - swapping & retrying") && !before, rows[i].swapped) << i;
    names.push_back(ug_current_view_name());
  }
  const auto recs = saved();
  for (int i = 0; i < 3; ++i) {
    const nxk_prt_record* v = view_named(recs, names[static_cast<size_t>(i)]);
    ASSERT_NE(v, nullptr) << names[static_cast<size_t>(i)];
    // zmax is the front and zmin the back. In the last row zmin 5 and zmax -5 put the front behind
    // the back, NX refuses, and the exchanged pair, front 5 and back -5, is what gets stored.
    // Fields 18 and 19 hold the status of the two planes, 20 and 21 their distances.
    EXPECT_EQ(std::stoi(v->fields[18]), rows[i].status) << i;
    EXPECT_EQ(std::stoi(v->fields[19]), rows[i].status) << i;
    EXPECT_DOUBLE_EQ(num(v, 20), rows[i].front) << i;
    EXPECT_DOUBLE_EQ(num(v, 21), rows[i].back) << i;
  }
}

// A width of 0.1, 0.3 or 0.7 translates directly to 2, 0 or 1. The widths 9.0 and 0.0 leave the
// choice to the density: 3 gives 2, 2 gives 1 and 1 gives 0. The rows all write to the same view,
// so a call has to overwrite what the previous row set.
TEST_F(member_views_test, hidden_line_settings_from_the_view_parms) {
  struct row {
    int hidden, font, density;
    double width;
    int kwq_off;
    int want_hidden, want_font, want_width;
  };
  const row rows[] = {
      {1, 0, 0, 0.1, 0, 1, 0, 2},  // specified width 0.1: thin
      {2, 5, 0, 0.3, 0, 1, 5, 0},  // 0.3: normal
      {0, 9, 0, 0.7, 0, 0, 1, 1},  // 0.7: thick; an unknown font is solid
      {1, 2, 3, 9.0, 0, 1, 2, 2},  // thin density
      {1, 2, 2, 0.0, 0, 1, 2, 1},  // heavy
      {2, 2, 1, 0.0, 1, 0, 2, 0},  // kwq with QVL_NO_SET_VIEW_HLR: only 1 removes
  };
  for (const row& r : rows) {
    gco::view_parms p;
    p.hidden_line = r.hidden;
    p.hidden_line_font = r.font;
    p.hidden_line_density = r.density;
    p.hidden_line_width = r.width;
    p.smooth_edges = 1;
    p.smooth_edge_font = -1;
    p.smooth_edge_density = 0;
    p.smooth_edge_width = 0.7;
    p.silhouettes = 0;
    // One column switches both the option and the environment variable. With both on, hidden_line
    // 2 gives 0, while the second row, without them, gets 1 for the same value.
    read_options.kwq = r.kwq_off;
    env("QVL_NO_SET_VIEW_HLR", r.kwq_off ? "1" : nullptr);
    ASSERT_EQ(set_view_hlr_ug("Top", &p), 0) << log();
    nx_view_display d;
    ASSERT_EQ(UF_DRAW_ask_view_display(view_tag("Top"), &d), 0);
    EXPECT_EQ(d.hidden_line, r.want_hidden) << r.width;
    EXPECT_EQ(d.hidden_line_font, r.want_font) << r.width;
    EXPECT_EQ(d.hidden_line_width, r.want_width) << r.width;
    EXPECT_EQ(d.smooth, 1);
    EXPECT_EQ(d.smooth_edge_font, 0);
    EXPECT_EQ(d.smooth_edge_width, 1);
    EXPECT_EQ(d.silhouettes, 0);
  }
}

TEST_F(member_views_test, section_line_of_another_kind_makes_a_normal_view) {
  drawing();
  view(2, "A", 1);
  define(2);
  ASSERT_EQ(add_member_view_ug(&block.b, block.b.count, 2), 0);
  section_line(4, 2);
  gco::view* v = view(3, "B", 2, nullptr, -10000, 10000, 1, 502, 504);
  // define_drawing_view_ug makes the choice: on sub_type 2 it sets the record's view_type from 1
  // back to 0 and makes a modelling view, so code that reads the record afterwards sees a normal
  // view. The messages are warnings, hence write_status stays 0.
  define(3);
  EXPECT_TRUE(logged("Warning - Only SIMPLE section views currently supported\n"));
  EXPECT_TRUE(logged("VIEW will be created as a NORMAL view\n"));
  EXPECT_EQ(run_status.write_status, 0);
  EXPECT_EQ(v->view_type, 0);
  EXPECT_EQ(block.b.slots[4].id, 504) << "the section line stays an annotation";
  EXPECT_NE(view_tag("B_D"), 0);
  EXPECT_FALSE(called("UF_DRAW_create_simple_sxview"));
}

TEST_F(member_views_test, section_view_centre_in_drawing_units) {
  // The parent shows a point off the origin, so the views' centre is not 0.
  const double at[3] = {100, 40, 0};
  tag_t point = 0;
  ASSERT_EQ(UF_CURVE_create_point(at, &point), 0);
  struct row {
    double run, drawing_units, factor;
  };
  const row rows[] = {{1.0, 25.4, 1 / 25.4}, {1.0, 1.0, 1.0}};
  int n = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.drawing_units);
    // The first round's drawing and views stay in their part, so the second round needs a new one,
    // and the member count restarts with it.
    if (n++ > 0) {  // a part of its own, with the same point
      ASSERT_EQ(UF_PART_new(path("m" + std::to_string(n) + ".prt").c_str(), UF_PART_metric, &part), 0);
      ASSERT_EQ(UF_CURVE_create_point(at, &point), 0);
      ug_member_view_count() = 0;
    }
    run_options.units_factor = r.run;
    drawing(r.drawing_units);
    view(2, "A", 1);
    define(2);
    ASSERT_EQ(add_member_view_ug(&block.b, block.b.count, 2), 0);
    // create_section_view_ug is called outside the pass here, so the parent's slot is given its
    // member view's tag by hand, as the pass does for the views it places.
    block.b.slots[2].second_id = static_cast<int>(view_tag(ug_current_view_name()));
    section_line(4, 1);
    view(3, "B", 2, kTurn, -10000, 10000, 1, 502, 504);
    tag_t sx = 0;
    ASSERT_EQ(create_section_view_ug(&block.b, block.b.count, 3, &sx), 0) << log();
    char name[NXK_TEXT_BUFSIZE] = "";
    ASSERT_EQ(UF_OBJ_ask_name(sx, name), 0);
    EXPECT_EQ(ug_current_view_name(), name);
    double centre[3], scale = 0, ref[2];
    ASSERT_EQ(uc6430(name, centre, &scale), 0);
    char drawing_name[NXK_TEXT_BUFSIZE] = "";
    ASSERT_EQ(UF_OBJ_ask_name(static_cast<tag_t>(block.b.slots[1].second_id), drawing_name), 0);
    ASSERT_EQ(uc6483(drawing_name, name, ref), 0);
    // With a centre at the origin any matrix would give the same reference point, and the checks
    // below would prove nothing.
    ASSERT_GT(std::hypot(centre[0], centre[1]), 1.0);
    // The section view's own matrix (NX's, from the cut, not the GCO view's kTurn) times the
    // centre, at scale 2.
    double m[9];
    ASSERT_EQ(uc6433(name, m), 0);
    // The reference point is (60, 50) + 2 * matrix * centre * factor, the factor being the run's
    // units over the drawing's: 1 / 25.4 for the drawing of units 25.4 in a run of units 1.0.
    const double cx = (m[0] * centre[0] + m[1] * centre[1] + m[2] * centre[2]) * r.factor;
    const double cy = (m[3] * centre[0] + m[4] * centre[1] + m[5] * centre[2]) * r.factor;
    // kTurn times the centre is (centre[1], -centre[0]), so a sum near 0 would mean that this
    // matrix was the one used.
    EXPECT_GT(std::fabs(cx - centre[1] * r.factor) + std::fabs(cy + centre[0] * r.factor), 1e-6)
        << "kTurn is not the cut's matrix";
    EXPECT_NEAR(ref[0], 60 + 2 * cx, 1e-9);
    EXPECT_NEAR(ref[1], 50 + 2 * cy, 1e-9);
    // Slots 1 to 4 are filled anew in the next round, so their records are released first; an
    // index without a record is passed over.
    for (int i = 1; i < 5; ++i)
      if (block.b.slots[i].header) delete_gco_entity(block.b.slots, i);
  }
}

// The order is scale, turn, shift; shifting first would scale the offset as well. z takes the
// scale, 3 to 6, but no shift.
TEST_F(member_views_test, view_dependent_point_moved_onto_the_sheet) {
  drawing();
  view(2, "A", 1, kTurn);
  const double at[3] = {1, 2, 3};
  tag_t point = 0;
  ASSERT_EQ(UF_CURVE_create_point(at, &point), 0);
  block.put(3, 503, GCO_POINT, create_point(100, 1, 2, 3), 'v', 1).second_id = static_cast<int>(point);
  EXPECT_EQ(move_view_dep_ent_to_sheet_ug(&block.b, 3, 2, 1), 0);
  double p[3];
  ASSERT_EQ(UF_CURVE_ask_point_data(point, p), 0);
  // Scaled by 2 to (2, 4, 6), turned to (4, -2, 6), moved by (70 - 10, 55 - 5).
  EXPECT_NEAR(p[0], 64, 1e-12);
  EXPECT_NEAR(p[1], 48, 1e-12);
  EXPECT_NEAR(p[2], 6, 1e-12);
}

TEST_F(member_views_test, view_showing_no_model_entity_puts_its_entities_on_the_sheet) {
  drawing();
  view(2, "EMPTY", 1, kTurn);
  const double at[3] = {1, 2, 3};
  tag_t point = 0;
  ASSERT_EQ(UF_CURVE_create_point(at, &point), 0);
  block.put(3, 503, GCO_POINT, create_point(100, 1, 2, 3), 'v', 1).second_id = static_cast<int>(point);
  // A model entity the view's bitmask erases does not count.
  tag_t other = 0;
  ASSERT_EQ(UF_CURVE_create_point(at, &other), 0);
  block.put(4, 504, GCO_POINT, create_point(100, 1, 2, 3)).second_id = static_cast<int>(other);
  ASSERT_EQ(add_view_vis_bitmask(&block.b, 2, 16, 1), 0);
  // Bit 4 is the second point's index in the block. Once it is cleared, the view has no model
  // entity to show although the block holds one.
  ASSERT_EQ(set_view_vis_bit(&block.b, 2, 4, 0), 0);
  EXPECT_EQ(wr_drawing_views_ug(&block.b, 0, block.b.count, 0), 0);
  EXPECT_EQ(view_tag("EMPTY_D"), 0) << "not created";
  EXPECT_EQ(ug_current_view_name(), "D@0");
  int dependent = 0;
  char in[NXK_TEXT_BUFSIZE] = "";
  ASSERT_EQ(uc6409(point, &dependent, in), 0);
  EXPECT_EQ(dependent, 1);
  EXPECT_STREQ(in, "D@0");
  double p[3];
  ASSERT_EQ(UF_CURVE_ask_point_data(point, p), 0);
  EXPECT_NEAR(p[0], 64, 1e-12);
  EXPECT_NEAR(p[1], 48, 1e-12);
  // With associative dimensions the view is made for its entities.
  write_options.assoc_code = 0;
  // The second pass runs over the same block. The first one made no member view, so numbering
  // still begins at 1, and the point goes from the sheet view into EMPTY_D@1. The option is put
  // back before the checks, since a fatal one would leave the test early.
  EXPECT_EQ(wr_drawing_views_ug(&block.b, 0, block.b.count, 0), 0);
  write_options.assoc_code = 25497;
  EXPECT_NE(view_tag("EMPTY_D"), 0);
  EXPECT_NE(view_tag("EMPTY_D@1"), 0);
  ASSERT_EQ(uc6409(point, &dependent, in), 0);
  EXPECT_STREQ(in, "EMPTY_D@1");
  EXPECT_EQ(run_status.write_status, 0) << log();
}

TEST_F(member_views_test, perspective_switched_on_and_exceptions_written_to_standard_output) {
  drawing();
  view(2, "P", 1);
  define(2);
  ASSERT_EQ(add_member_view_ug(&block.b, block.b.count, 2), 0);
  const tag_t member = view_tag("P_D@1");
  int perspective = 0;
  ASSERT_EQ(UF_VIEW_ask_perspective(member, &perspective), 0);
  EXPECT_EQ(perspective, 1);
  EXPECT_TRUE(called("EditViewSettingsBuilder::Commit"));
  struct row {
    const char* view;
    const char* fault;
  };
  // NOPE is a view NX cannot find, which gives code 990001; in the second row Commit itself throws
  // 990008. Both exceptions are caught inside the routine, which still returns 0 and reports on
  // standard output.
  const row rows[] = {{"NOPE", nullptr}, {"P_D@1", "EditViewSettingsBuilder::Commit"}};
  for (const row& r : rows) {
    if (r.fault) {
      ASSERT_EQ(nxk_fault(r.fault, 1, 990008, 0), 0);
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(reinstate_view_perspective(r.view, member), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    // The text is compared letter for letter, so a change to the message has to be made here too.
    EXPECT_NE(out.find(std::string("ERROR : Exception thown in 'reinstate_view_perspective' for view ") + r.view +
                       ": Message : "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(r.fault ? " Code : 990008\n" : " Code : 990001\n"), std::string::npos) << out;
  }
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos) << "a failed commit's builder is destroyed";
}

TEST_F(member_views_test, pass_stops_at_the_error_limit) {
  write_options.skip_empty_views = 0;
  const int max_nerr = run_options.max_nerr;
  run_options.max_nerr = 1;
  drawing();
  view(2, "LOST", 1)->drawing_id = 999;  // no such drawing: the placement fails
  view(3, "NEXT", 2);
  view(4, "THIRD", 3);
  EXPECT_EQ(wr_drawing_views_ug(&block.b, 0, block.b.count, 0), 0);
  run_options.max_nerr = max_nerr;
  EXPECT_TRUE(logged("Error in finding drawing for view - 2\n"));
  EXPECT_EQ(run_status.write_status, 1);
  // The failure counts when the next slot comes up; that one is still made, then the pass
  // stops.
  EXPECT_NE(view_tag("NEXT_D"), 0);
  EXPECT_EQ(view_tag("THIRD_D"), 0);
  EXPECT_EQ(ug_write_state.write_error_count, 1);
}

TEST_F(member_views_test, hlrerase_removes_hidden_lines_of_the_view_it_names) {
  drawing();
  view(2, "A", 3);
  block.put(3, 503, GCO_BSOLID, create_bsolid(0));
  const int32_t views[2] = {7, 3};
  ASSERT_EQ(add_int_arr_attribute_u(&block.b, 3, 102110, "HLRERASE", 2, views), 0);
  block.put(4, 504, GCO_BSOLID, create_bsolid(0));
  // apply_hlrerase_ug is given a GCO view but no NX name; the view it changes is the one named
  // here.
  ug_current_view_name() = "Front";
  EXPECT_EQ(apply_hlrerase_ug(&block.b, 2, 4, 0, 5), 0);
  nx_view_display d;
  ASSERT_EQ(UF_DRAW_ask_view_display(view_tag("Front"), &d), 0);
  EXPECT_EQ(d.hidden_line, 0);
  // The list {7, 3} holds the number of the view at index 2, so the call reports 1 and removes
  // hidden lines. The entity without the attribute had to come first, as this change stays in
  // Front.
  EXPECT_EQ(apply_hlrerase_ug(&block.b, 2, 3, 0, 5), 1);
  ASSERT_EQ(UF_DRAW_ask_view_display(view_tag("Front"), &d), 0);
  EXPECT_EQ(d.hidden_line, 1);
}

}  // namespace

namespace {

// By default an invisible view and one whose model entities are all erased are left out;
// with all_views both are made.
TEST_F(member_views_test, all_views_makes_invisible_and_emptied_views) {
  const double at[3] = {1, 2, 3};
  tag_t point = 0;
  ASSERT_EQ(UF_CURVE_create_point(at, &point), 0);
  block.put(4, 504, GCO_POINT, create_point(100, 1, 2, 3)).second_id = static_cast<int>(point);
  drawing();
  // Phase one at gco ids 2 and 3, phase two at 5 and 6 (the first phase's slots emptied).
  for (int skip : {1, 0}) {
    SCOPED_TRACE(skip);
    const int h = skip ? 2 : 5, e = h + 1;
    const std::string hidden = skip ? "HID1" : "HID0", erased = skip ? "ERA1" : "ERA0";
    write_options.skip_empty_views = skip;
    view(h, hidden.c_str(), h);
    block.hdr(h)->visible = 'n';
    view(e, erased.c_str(), e);
    ASSERT_EQ(add_view_vis_bitmask(&block.b, e, 16, 1), 0);
    ASSERT_EQ(set_view_vis_bit(&block.b, e, 4, 0), 0);
    EXPECT_EQ(wr_drawing_views_ug(&block.b, 0, block.b.count, 0), 0);
    EXPECT_EQ(view_tag(hidden + "_D") != 0, skip == 0) << log();
    EXPECT_EQ(view_tag(erased + "_D") != 0, skip == 0);
    // An id of -1 marks a slot as empty, so the second pass does not come upon these two views
    // again.
    block.b.slots[h].id = block.b.slots[e].id = -1;
  }
  const auto recs = saved();
  EXPECT_NE(view_named(recs, "HID0_D@1"), nullptr);
  EXPECT_NE(view_named(recs, "ERA0_D@2"), nullptr);
}

// A view left out whose drawing is not in the write range has no sheet for its entities:
// they stay where they are, and the run says so.
TEST_F(member_views_test, entities_of_a_left_out_view_without_drawing_stay_in_place) {
  view(2, "LOST", 1);  // its drawing (slot id 501) is not in the block
  const double at[3] = {1, 2, 3};
  tag_t point = 0;
  ASSERT_EQ(UF_CURVE_create_point(at, &point), 0);
  block.put(3, 503, GCO_POINT, create_point(100, 1, 2, 3), 'v', 1).second_id = static_cast<int>(point);
  // Leaving a view out must not change the current view, so a known name is set here to compare
  // with at the end.
  ug_current_view_name() = "Top";
  EXPECT_EQ(wr_drawing_views_ug(&block.b, 0, block.b.count, 0), 0);
  EXPECT_TRUE(logged("Error - Cannot find Drawing for View 2 - its entities stay in place\n")) << log();
  EXPECT_EQ(run_status.write_status, 1);
  int dependent = 1;
  char in[NXK_TEXT_BUFSIZE] = "";
  ASSERT_EQ(uc6409(point, &dependent, in), 0);
  EXPECT_EQ(dependent, 0) << in;
  double p[3];
  ASSERT_EQ(UF_CURVE_ask_point_data(point, p), 0);
  EXPECT_EQ(p[0], 1.0);
  EXPECT_EQ(p[1], 2.0);
  EXPECT_EQ(ug_current_view_name(), "Top");
}

}  // namespace
