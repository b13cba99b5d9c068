// The end of a write without a master model: out-of-date drawings updated and saved, the
// default view attributes, and the one-view layout with its clipping.

#include "dbio/src/UG/ug_master_model.h"

#include <string>
#include <vector>

#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/point.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"
#include "ug_block_fixture.h"

namespace {

// Checks the steps that end a part write: stale drawings are updated and saved, default view
// attributes are read, one model view is laid out, and the dummy view is removed. The fixture
// opens a metric part and turns on info and error logging, which the log checks rely on. NX calls
// are recorded, so a test clears the record just before the step it judges and then looks at which
// calls were made, with what arguments and in what order. Drawings, views and the display part are
// session state that carries over from one step of a test to the next.
struct ug_master_model : ug_fixture {
  tag_t part = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    progress_log.info = 1;
    progress_log.errors = 1;
    start();
    ASSERT_EQ(UF_PART_new(path("m.prt").c_str(), UF_PART_metric, &part), 0);
    tag_t spare = 0;
    ASSERT_EQ(nxk_make_object(part, 2, 0, &spare), 0);  // tags differ from positions
  }
  static tag_t sheet(const char* name) {
    nx_drawing_info info;
    info.size_state = UF_DRAW_METRIC_SIZE;
    info.size_code = 4;
    tag_t d = 0;
    EXPECT_EQ(UF_DRAW_create_drawing(name, &info, &d), 0);
    return d;
  }
  // A drawing with the Top view placed on it: out of date until updated.
  static tag_t sheet_with_view(const char* name) {
    const tag_t d = sheet(name);
    tag_t top = 0, member = 0;
    EXPECT_EQ(UF_VIEW_ask_tag_of_view_name("Top", &top), 0);
    nx_view_info info;
    UF_DRAW_initialize_view_info(&info);
    const double at[2] = {100, 100};
    EXPECT_EQ(UF_DRAW_import_view_nocheck(d, top, at, &info, &member), 0);
    return d;
  }
  // The start value -1 keeps a failed query apart from both real answers, 0 and 1.
  static int out_of_date(tag_t d) {
    int o = -1;
    EXPECT_EQ(UF_DRAW_is_object_out_of_date(d, &o), 0);
    return o;
  }
};

TEST_F(ug_master_model, out_of_date_drawings_are_updated_and_saved) {
  nxk_clear_calls();
  // The result tells three cases apart: -1 for a part without drawings, 0 when nothing was out of
  // date, 1 when something was updated. The save goes with 1 only.
  EXPECT_EQ(update_out_of_date_drawings(part), -1);  // no drawing
  EXPECT_FALSE(called("UF_PART_save"));

  const tag_t plain = sheet("PLAIN");
  nxk_clear_calls();
  EXPECT_EQ(update_out_of_date_drawings(part), 0);
  EXPECT_FALSE(called("UF_PART_save"));
  EXPECT_TRUE(logged("<INFO> - draw 'PLAIN' is NOT out of date"));

  const tag_t stale = sheet_with_view("STALE");
  ASSERT_EQ(out_of_date(stale), 1);
  // Opened from another display part, which is the display part again at the end.
  tag_t other = 0;
  // A new part becomes the display part, so the call below has to switch to the part with the
  // drawings and back again.
  ASSERT_EQ(UF_PART_new(path("o.prt").c_str(), UF_PART_metric, &other), 0);
  ASSERT_EQ(UF_PART_ask_display_part(), other);
  nxk_clear_calls();
  EXPECT_EQ(update_out_of_date_drawings(part), 1);
  EXPECT_EQ(UF_PART_ask_display_part(), other);
  // The save has to follow the update, otherwise the file would keep the stale views.
  EXPECT_GT(call_index("UF_PART_save"), call_index("UF_DRF_update_views"));
  EXPECT_NE(args_of("UF_DRF_update_views").at(0).find("STALE"), std::string::npos);
  EXPECT_TRUE(logged("is NOT auto update"));
  EXPECT_TRUE(logged("<INFO> - All views updated"));
  // The part is displayed again before its state is asked, as the update call gave the display
  // back to the other part.
  ASSERT_EQ(UF_PART_set_display_part(part), 0);
  EXPECT_EQ(out_of_date(stale), 0);
  int on = 0;
  ASSERT_EQ(UF_DRAW_ask_auto_update(&on), 0);
  // The log said automatic update was off; after the call it is on.
  EXPECT_EQ(on, 1);
  (void)plain;
}

TEST_F(ug_master_model, a_failing_drawing_ends_the_walk_and_keeps_the_save) {
  const tag_t first = sheet_with_view("A");
  sheet_with_view("B");
  // The second query fails, after drawing A has been found stale. A's update still counts: one
  // update call, a save, and 1 returned.
  ASSERT_EQ(nxk_fault("UF_DRAW_is_object_out_of_date", 2, 990002, 0), 0);
  nxk_clear_calls();
  EXPECT_EQ(update_out_of_date_drawings(part), 1);
  EXPECT_EQ(args_of("UF_DRF_update_views").size(), 1u);
  EXPECT_TRUE(called("UF_PART_save"));
  EXPECT_EQ(out_of_date(first), 0);
}

TEST_F(ug_master_model, default_view_attributes) {
  ugtest::fixture_block fb;
  fb.put(0, 10, GCO_POINT, create_point(0));
  fb.put(1, 11, GCO_POINT, create_point(0));
  fb.put(2, 12, GCO_POINT, create_point(0));
  const char* texts[2] = {"FRONT_VIEW", "SECOND"};
  const int32_t ids[1] = {7};
  attribute_group g[2];
  g[0].code = 20150213;
  g[0].name = "DEF_VIEW_NAME";
  g[0].kind = 't';
  g[0].count = 2;
  g[0].values = texts;
  g[1].code = 20150216;
  g[1].name = "DEF_VIEW_HEID";
  g[1].kind = 'i';
  g[1].count = 1;
  g[1].values = ids;
  struct row {
    int slot;
    int groups;  // from g[first]
    int first;
    int want;
    const char* name;
    int view;
  } rows[] = {{0, 1, 0, 1, "FRONT_VIEW", -1}, {1, 1, 1, 1, "", 7}, {2, 0, 0, 0, "", -1}};
  // Row 0 has two texts and gives the first; row 1 has only the id group, so the name stays empty
  // and the view is 7; row 2 has no group and returns 0. Name and view are fresh for each row, so
  // nothing carries over.
  for (const row& r : rows) {
    if (r.groups) {
      attributes* list = create_attributes(1902, r.groups, &g[r.first]);
      ASSERT_NE(list, nullptr);
      ASSERT_EQ(attach_attributes(&fb.b, r.slot, list), 0);
      free_attributes(&list);
    }
    std::string name;
    int view = -1;
    EXPECT_EQ(find_default_view(&fb.b, r.slot, &name, &view), r.want) << r.slot;
    EXPECT_EQ(name, r.name);
    EXPECT_EQ(view, r.view);
  }
}

TEST_F(ug_master_model, one_view_layout_with_automatic_clipping) {
  // A missing view: no layout is opened.
  nxk_clear_calls();
  // A view that doesn't exist ends the call with 1 before uc6468, so the layout on display is left
  // alone.
  EXPECT_EQ(set_model_view_layout("NO_SUCH"), 1);
  EXPECT_TRUE(logged("Error 1 from uc6460"));
  EXPECT_FALSE(called("uc6468"));

  // From drawing display, with a work view named like a drawing view.
  ASSERT_EQ(uc6450("", "MY_D", 0, 0), 0);
  ASSERT_EQ(uc6449("MY_D"), 0);
  int status[2] = {0, 0};
  double before[2] = {0, 0};
  // The clip distances are read first because the call may change only the clip status: both
  // become 3, automatic, while the distances stay as they were.
  ASSERT_EQ(uc6436("Front", status, before), 0);
  sheet("S");
  // Display state 2 shows the drawing; the call has to bring it to 1 before a model layout can be
  // shown.
  ASSERT_EQ(UF_DRAW_set_display_state(2), 0);
  EXPECT_EQ(set_model_view_layout("Front"), 0);
  EXPECT_TRUE(logged("<INFO> - 'MY_D' is a draw view"));
  int state = 0;
  ASSERT_EQ(UF_DRAW_ask_display_state(&state), 0);
  EXPECT_EQ(state, 1);
  char layout[NXK_TEXT_BUFSIZE], work[NXK_TEXT_BUFSIZE];
  ASSERT_EQ(uc6466(layout, work), 0);
  EXPECT_STREQ(layout, "ISO_LAYOUT");
  EXPECT_STREQ(work, "Front");
  double after[2] = {0, 0};
  ASSERT_EQ(uc6436("Front", status, after), 0);
  EXPECT_EQ(status[0], 3);
  EXPECT_EQ(status[1], 3);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1], before[1]);

  // The layout exists now (14): the steps go on.
  EXPECT_EQ(set_model_view_layout("Front"), 0);
  EXPECT_TRUE(logged("Error 14 from uc6460"));
  // One uc6468 from each of the two calls for Front; the missing view added none.
  EXPECT_EQ(args_of("uc6468").size(), 2u);
}

TEST_F(ug_master_model, the_dummy_view_is_deleted) {
  EXPECT_NE(delete_dummy_view_ug(), 0);  // none yet
  ASSERT_EQ(uc6450("Top", "Dummy", 0, 0), 0);
  EXPECT_EQ(delete_dummy_view_ug(), 0);
  // The lookup succeeds for a missing view too and writes 0, so v starts at another value to prove
  // it was written.
  tag_t v = 7;
  ASSERT_EQ(UF_VIEW_ask_tag_of_view_name("Dummy", &v), 0);
  EXPECT_EQ(v, 0);
}

}  // namespace
