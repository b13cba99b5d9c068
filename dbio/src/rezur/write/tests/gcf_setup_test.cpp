/*
 * Checks the record, group and sequence numbers that drawings and views receive before a part is
 * written, and the layer exec file made from the same kind of block. A test builds its block in
 * drafting_block, setup_gcf_data_4x fills the one record behind c4x_current_gcf_data, and
 * gcf_guard gives access to it and frees it at the end of the scope. The realm test goes on to
 * open a part and looks up a point's view in that record, so the set-up has to run first.
 */
#include "dbio/src/rezur/write/gcf_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbio/src/rezur/write/entity_records.h"
#include "dbio/src/rezur/write/layer_exec.h"
#include "dbio/src/rezur/write/part_folder.h"
#include "framework/run_state.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/drawing.h"
#include "gco/records/point.h"
#include "gco/records/view.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

namespace {

using namespace rezur_write;
using namespace testsupport;

// A block of drawings, views and points; slot ids differ from slot indices.
struct drafting_block {
  gco_block b;
  ~drafting_block() { free_gco_block(&b); }
  // The block takes over header and record, and the destructor frees them. The result is the slot
  // index, the value that view_slots and drawing_slots hold, or -1 if the block cannot grow.
  int add(int id, int type, void* record, char realm = 'm', int realm_id = 0) {
    if (b.count == b.capacity && grow_gco_block(&b, 8) != 0) return -1;
    gco_slot& s = b.slots[b.count];
    s.id = id;
    s.header = create_entity_header(600, type, 1, realm, 'y', 'y', 'n');
    s.header->realm_id = realm_id;
    s.record = record;
    return b.count++;
  }
  int drawing(int id, int number, const std::vector<int>& view_ids) {
    return add(id, GCO_DRAWING,
               create_drawing(1000, "SHEET", number, 1.0, 0, 0, 100, 100, 1.0, static_cast<int>(view_ids.size()),
                              view_ids.empty() ? nullptr : view_ids.data(), 0, nullptr, 0, nullptr, 0, 0));
  }
  int view(int id, int number, const char* name = "VIEW") {
    return add(id, GCO_VIEW,
               create_view(1600, name, number, 0, 0, 0, 10, 10, -1, 1, 1, 1, 0, 0, nullptr, 0, nullptr, 0, nullptr));
  }
};

// Declared before the set-up call: the constructor clears the run state, so write_warning starts
// at 0, and the destructor frees the record even when an ASSERT leaves the test early. g()
// dereferences the global pointer and is valid only after a successful set-up.
struct gcf_guard {
  gcf_guard() {
    reset_run_state();
    progress_log.warnings = 1;
  }
  ~gcf_guard() { c4x_free_gcf_data(); }
  const c4x_gcf_data& g() const { return *c4x_current_gcf_data; }
};

std::vector<int> range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

// One counter hands out the numbers from 19 on: eight to a drawing, four to a view, and a fifth to
// the first view of each group of up to 15. A block without a drawing counts as one drawing with
// one view, whose slot and number are -1.
TEST(GcfSetup, NoDrawingGivesOneDrawingOneViewWithoutSlot) {
  drafting_block blk;
  blk.add(500, GCO_POINT, create_point(-1));
  gcf_guard guard;
  ASSERT_EQ(setup_gcf_data_4x(&blk.b, blk.b.count), 0);
  const c4x_gcf_data& g = guard.g();
  EXPECT_EQ(g.no_drawing, 1);
  EXPECT_EQ(g.current_realm, 0);
  EXPECT_EQ(g.drawing_count, 1);
  EXPECT_EQ(g.view_total, 1);
  EXPECT_EQ(g.views_per_drawing, std::vector<int>{1});
  EXPECT_EQ(g.view_slots, std::vector<int>{-1});
  EXPECT_EQ(g.view_numbers, std::vector<int>{-1});
  // 19-26 for the drawing (24 skipped), 27-31 for the view, 30 its group record.
  EXPECT_EQ(g.drawing_gmi_0, std::vector<int>{19});
  EXPECT_EQ(g.drawing_gmi_1, std::vector<int>{20});
  EXPECT_EQ(g.drawing_gmi_2, std::vector<int>{21});
  EXPECT_EQ(g.drawing_gmi_3, (std::vector<int>{22, 25, 26}));
  EXPECT_EQ(g.drawing_gmi_4, std::vector<int>{23});
  EXPECT_EQ(g.drawing_seq, std::vector<int>{2});
  EXPECT_EQ(g.view_gmi_0, std::vector<int>{27});
  EXPECT_EQ(g.view_gmi_1, std::vector<int>{28});
  EXPECT_EQ(g.view_gmi_2, std::vector<int>{29});
  EXPECT_EQ(g.view_seq, std::vector<int>{3});
  EXPECT_EQ(g.view_group_count, 1);
  EXPECT_EQ(g.view_group_gmi, std::vector<int>{30});
}

// Two views: the drawing 19-26, its first view 27-31 (30 the group record), the second
// 32-35; sequence numbers 2, 3, 4. A view id that names no view leaves no entry, and a
// drawing without views still gets one entry and its numbers.
TEST(GcfSetup, NumbersOfDrawingsAndViewsInSlotOrder) {
  drafting_block blk;
  blk.view(901, 41);
  blk.add(500, GCO_POINT, create_point(-1));
  // Views are entered in the order of this list, not of the slots. 999 matches no view but keeps
  // its place, with -1 for slot and number and the record numbers 36-38.
  const int d0 = blk.drawing(700, 5, {902, 901, 999});
  blk.view(902, 42);
  const int d1 = blk.drawing(710, 6, {});
  gcf_guard guard;
  ASSERT_EQ(setup_gcf_data_4x(&blk.b, blk.b.count), 0);
  const c4x_gcf_data& g = guard.g();
  EXPECT_EQ(g.no_drawing, 0);
  EXPECT_EQ(g.drawing_count, 2);
  EXPECT_EQ(g.views_per_drawing, (std::vector<int>{3, 1}));
  EXPECT_EQ(g.view_total, 4);
  EXPECT_EQ(g.drawing_slots, (std::vector<int>{d0, d1}));
  EXPECT_EQ(g.drawing_numbers, (std::vector<int>{5, 6}));
  EXPECT_EQ(g.view_slots, (std::vector<int>{3, 0, -1, -1}));
  EXPECT_EQ(g.view_numbers, (std::vector<int>{42, 41, -1, -1}));
  // The first drawing and its views use 8 + 5 + 4 + 4 = 21 numbers from 19, so the second starts
  // at 40.
  EXPECT_EQ(g.drawing_gmi_0, (std::vector<int>{19, 40}));
  // One sequence runs through drawings and views together: drawing 2, views 3 to 5, drawing 6,
  // view 7.
  EXPECT_EQ(g.drawing_seq, (std::vector<int>{2, 6}));
  EXPECT_EQ(g.view_gmi_0, (std::vector<int>{27, 32, 36, 48}));
  EXPECT_EQ(g.view_gmi_1, (std::vector<int>{28, 33, 37, 49}));
  EXPECT_EQ(g.view_gmi_2, (std::vector<int>{29, 34, 38, 50}));
  EXPECT_EQ(g.view_seq, (std::vector<int>{3, 4, 5, 7}));
  EXPECT_EQ(g.view_group_count, 2);
  // A new drawing starts a new group: its view takes 48-52, with the group record at 51.
  EXPECT_EQ(g.view_group_gmi, (std::vector<int>{30, 51}));
  EXPECT_EQ(g.drawing_gmi_3, (std::vector<int>{22, 25, 26, 43, 46, 47}));
}

// 16 views: two groups, the 16th view gets the second group record. 241 views: two
// warnings, 240 views in 16 groups, and the drawing after it keeps its own views.
TEST(GcfSetup, ViewGroupsAndTheViewLimit) {
  {
    drafting_block blk;
    for (int i = 1; i <= 16; ++i) blk.view(1000 + i, i);
    blk.drawing(700, 1, range(1001, 1016));
    gcf_guard guard;
    ASSERT_EQ(setup_gcf_data_4x(&blk.b, blk.b.count), 0);
    const c4x_gcf_data& g = guard.g();
    EXPECT_EQ(g.view_group_count, 2);
    ASSERT_EQ(g.view_group_gmi.size(), 2u);
    // Views 1-15 from 27: 5 + 14 x 4 numbers; the 16th view starts at 27 + 61 = 88.
    EXPECT_EQ(g.view_gmi_0[15], 88);
    EXPECT_EQ(g.view_group_gmi, (std::vector<int>{30, 91}));
    EXPECT_EQ(g.view_gmi_0.back(), 88);
    EXPECT_EQ(run_status.write_warning, 0);
  }
  drafting_block blk;
  for (int i = 1; i <= 241; ++i) blk.view(1000 + i, i);
  blk.view(5000, 77);
  // A slot index: 241 views and view 5000 come before it, so the warning names 242 and not the id
  // 700.
  const int big = blk.drawing(700, 1, range(1001, 1241));
  blk.drawing(710, 2, {5000});
  run_log_capture log;
  gcf_guard guard;
  ASSERT_EQ(setup_gcf_data_4x(&blk.b, blk.b.count), 0);
  const c4x_gcf_data& g = guard.g();
  EXPECT_TRUE(log.has("Warning: More than 240 Views in a REZUR Drawing not allowed...\n"));
  EXPECT_TRUE(log.has(" ...continuing with 1st 240 for Drawing gcoid " + std::to_string(big) + "\n"));
  EXPECT_EQ(run_status.write_warning, 1);
  EXPECT_EQ(g.views_per_drawing, (std::vector<int>{240, 1}));
  EXPECT_EQ(g.view_total, 241);
  // 240 / 15 = 16 groups for the first drawing and one for the second.
  EXPECT_EQ(g.view_group_count, 16 + 1);
  EXPECT_EQ(g.view_numbers[239], 240);
  EXPECT_EQ(g.view_numbers[240], 77);
  // The view over the limit leaves no gap: entry 240 is already the second drawing's own view, in
  // slot 241.
  EXPECT_EQ(g.view_slots[240], 241);
  EXPECT_EQ(g.view_seq[240], 2 + 1 + 240 + 1);
}

// The realm writer finds a view-dependent entity's view in the set-up record: its owner
// number becomes the view's sequence number, and its index entry has the view flag and
// 16 + the position of its drawing.
TEST(GcfSetup, RealmDataOfAViewDependentEntity) {
  // The drawing without views still uses sequence number 3 for its empty view entry, which moves
  // drawing 710 to 4 and view 902 to 5. The point refers to its view by the view number 42, not by
  // the slot id.
  drafting_block blk;
  blk.drawing(700, 5, {});
  blk.view(902, 42);
  blk.drawing(710, 6, {902});
  const int e = blk.add(600, GCO_POINT, create_point(-1), 'v', 42);
  gcf_guard guard;
  ASSERT_EQ(setup_gcf_data_4x(&blk.b, blk.b.count), 0);
  scratch_dir dir;
  c4x_part_counter = 0;
  c4x_precision = 1;
  c4x_part* part = nullptr;
  ASSERT_EQ(c4x_open_part(dir.path, &part), 0);
  dw_open_entity_4x();
  EXPECT_EQ(dw_realm_4x(e, &blk.b, blk.b.count), 0);
  EXPECT_EQ(guard.g().current_realm, 17);
  EXPECT_EQ(blk.b.slots[e].header->realm_id, 5);
  EXPECT_EQ(dw_close_entity_4x(2, blk.b.slots[e].header, 1, nullptr), 2);
  const std::string lf1 = read_file(dir.file("_TMP41_LF1"));
  // Two entries of 16 bytes. The point's is the second, with the view flag in byte 10 and 16 + 1
  // in byte 11, as drawing 710 is at position 1.
  ASSERT_EQ(lf1.size(), 32u);
  EXPECT_EQ(lf1[16 + 10], 2);
  EXPECT_EQ(lf1[16 + 11], 17);
  c4x_close_list_files(part);
  c4x_close_csg_history_file();
  c4x_free_part(&part);
}

TEST(LayerExec, BannerAndViewBlocks) {
  const std::vector<std::string> banner = {
      "*************************************************************",
      "* Corvane 2D Brundell                                       *",
      "* This REZUR execute file will echo additional              *",
      "* layers for views which in CATIA displayed FACE subordinate*",
      "* geometry that was moved to a different FACE layer in REZUR*",
      "* Note: This may reveal geometry which was not visible in   *",
      "*       CATIA views.                                        *",
      "*************************************************************"};
  // The whole file must be the banner followed by tail. The final newline is checked on the raw
  // text, as a list of lines need not show whether it is there.
  auto expect_file = [&](const std::string& path, std::vector<std::string> tail) {
    std::vector<std::string> want = banner;
    want.insert(want.end(), tail.begin(), tail.end());
    EXPECT_EQ(read_lines(path), want);
    const std::string text = read_file(path);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
  };
  scratch_dir dir;
  {
    drafting_block blk;
    blk.add(500, GCO_POINT, create_point(-1));
    write_layer_exec_4x(dir.path, &blk.b, blk.b.count);
    expect_file(dir.file("layexec"), {"no drawing gco found"});
  }
  {
    // The first drawing has three views: the first three view slots of the block are
    // listed, whichever drawing they are on; the second drawing adds nothing.
    drafting_block blk;
    blk.view(11, 1, "TOP VIEW");
    blk.view(12, 2, "B");
    // Its three views set how many blocks are written, so D and E are left out although they
    // belong to this drawing.
    blk.drawing(700, 5, {13, 14, 15});
    blk.view(13, 3, "C");
    blk.view(14, 4, "D");
    blk.view(15, 5, "E");
    blk.drawing(710, 6, {11});
    write_layer_exec_4x(dir.path, &blk.b, blk.b.count);
    expect_file(dir.file("layexec"),
                {"* CATIA view name TOP VIEW", "* no extra echoed layers required", "* CATIA view name B",
                 "* no extra echoed layers required", "* CATIA view name C", "* no extra echoed layers required"});
  }
  {
    drafting_block blk;
    blk.view(11, 1, "A");
    // The first drawing counts no views, so the file ends after the banner although view A exists.
    blk.drawing(700, 5, {});
    write_layer_exec_4x(dir.path, &blk.b, blk.b.count);
    expect_file(dir.file("layexec"), {});
  }
  run_log_capture log;
  progress_log.errors = 1;
  drafting_block blk;
  // The folder does not exist and must not be created; the failure is looked for in the log.
  write_layer_exec_4x(dir.file("missing"), &blk.b, blk.b.count);
  EXPECT_TRUE(log.has("Error opening " + dir.file("missing") + "/layexec\n"));
  EXPECT_TRUE(log.has("      no layer exec file created\n"));
  EXPECT_FALSE(file_exists(dir.file("missing")));
}

}  // namespace
