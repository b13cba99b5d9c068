// Drawings left out by name: the names file, flagging while drawings are read, views of
// flagged drawings, and the removal of flagged drawings with what belongs to them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "dbio/src/rezur/read/rezur_drawing_selection.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/drawing.h"
#include "gco/records/view.h"
#include "testsupport/test_support.h"

using testsupport::read_file;
using testsupport::scratch_dir;

namespace {

// Exercises the exclusion of drawings on a hand-built block, with no part file read. The names
// file is loaded first, then select_drawing flags slots whose drawing name is listed, select_view
// consults those flags, and exclude_drawings finally removes the flagged drawings and what hangs
// on them. Names, flags, masks, options and the progress log are state shared across the process,
// so the fixture resets them around each test. The helpers fill slots directly, which lets a test
// combine drawings, views and members freely.
class DrawingSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    reset_masks();
    reset_drawing_selection();
    entity_mask[MASK_DRAW] = 1;
    entity_mask[MASK_VIEW] = 1;
    progress_log.name = dir.file("progress.log");
    ASSERT_EQ(open_progress_file(), 0);
  }
  // The environment variable outlives a test body, so it is unset here; otherwise a later test in
  // the process would still find this names file.
  void TearDown() override {
    free_gco_block(&b);
    reset_drawing_selection();
    reset_progress_log();
    reset_masks();
    unsetenv("QV_EXCLUDE_DRAFTS_FILE");
  }
  // Rewrites the same scratch file and points the variable at it, so a test can load a new list
  // midway. Returns the number of names read.
  int names(const std::string& text) {
    const std::string f = dir.file("names.txt");
    std::ofstream(f) << text;
    setenv("QV_EXCLUDE_DRAFTS_FILE", f.c_str(), 1);
    return read_excluded_drawings_file();
  }
  std::string log() {
    // The log stream is still open and buffered, so it is flushed before the file is read through
    // a second handle. The text accumulates over a test, so a check that a message is absent must
    // come before the step that writes it.
    std::fflush(progress_log.file);
    return read_file(dir.file("progress.log"));
  }
  // Does not grow the block: grow_gco_block must already have made room for slot k. For entities
  // inside a drawing, realm_id is the drawing's number, not its slot or id.
  void put(int k, int id, int type, char realm, int realm_id, char mark, void* record) {
    if (b.count <= k) b.count = k + 1;
    b.slots[k].id = id;
    b.slots[k].header = create_entity_header(600, type, 1, realm, 'y', 'y', mark);
    b.slots[k].header->realm_id = realm_id;
    b.slots[k].record = record;
  }
  void drawing(int k, int id, const char* name, int number, std::vector<int32_t> views) {
    put(k, id, GCO_DRAWING, 'd', 0, 'n',
        create_drawing(1000, name, number, 1, 0, 0, 420, 297, 1, static_cast<int>(views.size()), views.data(), 0,
                       nullptr, 0, nullptr, 0, 0));
  }
  // Unlike realm_id, drawing_id holds the drawing's entity id, such as 111 for the drawing
  // numbered 6.
  void view(int k, int id, int drawing_id) {
    gco::view* v = create_view(-1);
    v->drawing_id = drawing_id;
    put(k, id, GCO_VIEW, 'd', 0, 'n', v);
  }
  scratch_dir dir;
  gco_block b;
};

TEST_F(DrawingSelection, NamesFile) {
  EXPECT_EQ(names("* only a comment\n*another\n"), 0);
  EXPECT_EQ(excluded_drawing_count(), 0);
  EXPECT_EQ(log().find("INFO : Excluded drawings option selected."), std::string::npos);
  // The first word of a line counts, in upper case: "  drw1  and more" gives DRW1. The comment and
  // the blank line add nothing, so five lines yield 3 names.
  EXPECT_EQ(names("* comment\n  drw1  and more\n\nDRW2\n" + std::string(300, 'x') + "\n"), 3);
  ASSERT_EQ(excluded_drawing_names().size(), 3u);
  EXPECT_EQ(excluded_drawing_names()[0], "DRW1");
  EXPECT_EQ(excluded_drawing_names()[1], "DRW2");
  EXPECT_EQ(excluded_drawing_names()[2], std::string(256, 'X'));  // lines cut at 256
  EXPECT_NE(log().find("INFO : Excluded drawings option selected.\n"), std::string::npos);
  EXPECT_NE(log().find("        'DRW2'\n"), std::string::npos);
  setenv("QV_EXCLUDE_DRAFTS_FILE", dir.file("missing").c_str(), 1);
  EXPECT_EQ(read_excluded_drawings_file(), 0);
  EXPECT_NE(log().find("ERROR : Excluded drawing names file '" + dir.file("missing") +
                       "' does not exist or is not accessible\n"),
            std::string::npos);
  unsetenv("QV_EXCLUDE_DRAFTS_FILE");
  EXPECT_EQ(read_excluded_drawings_file(), 0);
}

TEST_F(DrawingSelection, FirstOfANameFlaggedItsViewsDroppedAndItRemoved) {
  ASSERT_EQ(names("DRW1\nDRW2\n"), 2);
  ASSERT_EQ(grow_gco_block(&b, 12), 0);
  drawing(1, 101, "DRW1", 4, {102});
  drawing(2, 111, "DRW1", 6, {112});
  drawing(3, 121, "drw2", 5, {});  // lower case: not listed
  // A flagged drawing still returns 1, so it is read like the others and goes only in
  // exclude_drawings.
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(select_drawing(b.slots[k].id, &b, k), 1);
  EXPECT_EQ(flagged_drawing_slot(0), 1);
  EXPECT_EQ(flagged_drawing_slot(1), -1);
  // The excluded drawing's view is not read; another drawing's is.
  EXPECT_EQ(select_view(102, &b, 4), 0);
  EXPECT_EQ(select_view(112, &b, 4), 1);
  EXPECT_NE(log().find("INFO : deleting view '' (in excluded dwg 'DRW1')\n"), std::string::npos);
  view(4, 112, 111);
  view(5, 102, 101);  // as if read all the same: it goes with its drawing
  // Slots 6 to 9 differ in one respect each: 6 matches number 4 of the flagged drawing and goes, 8
  // belongs to number 6, and 9 has number 4 but lies in the model realm.
  put(6, 61, GCO_STRING, 'd', 4, 'n', nullptr);
  put(7, 62, GCO_STRING, 'd', 4, 'g', nullptr);  // a member: its owner removes it
  put(8, 63, GCO_STRING, 'd', 6, 'n', nullptr);
  put(9, 64, GCO_STRING, 'm', 4, 'n', nullptr);
  ASSERT_EQ(exclude_drawings(&b), 0);
  EXPECT_EQ(b.slots[1].id, -1);
  EXPECT_EQ(b.slots[1].header->type, 0);
  EXPECT_EQ(b.slots[1].record, nullptr);
  EXPECT_EQ(b.slots[2].id, 111);
  EXPECT_EQ(b.slots[3].id, 121);
  EXPECT_EQ(b.slots[4].id, 112);
  EXPECT_EQ(b.slots[5].id, -1);
  EXPECT_NE(b.slots[5].record, nullptr);  // header and record kept
  EXPECT_EQ(b.slots[6].id, -1);
  EXPECT_EQ(b.slots[7].id, 62);
  EXPECT_EQ(b.slots[8].id, 63);
  EXPECT_EQ(b.slots[9].id, 64);
  // The flags are cleared once used: the next part starts afresh.
  EXPECT_EQ(flagged_drawing_slot(0), -1);
  // The names stay loaded, including DRW2, which matched no drawing.
  EXPECT_EQ(excluded_drawing_count(), 2);
}

TEST_F(DrawingSelection, SingleDrawDetailsFollowTheirInstances) {
  read_options.single_draw = 1;
  ASSERT_EQ(names("DRW1\n"), 1);
  ASSERT_EQ(grow_gco_block(&b, 12), 0);
  drawing(1, 101, "DRW1", 4, {});
  drawing(2, 111, "DRW3", 5, {});
  select_drawing(101, &b, 1);
  select_drawing(111, &b, 2);
  put(3, 31, GCO_DETAIL, 'd', 4, 'g', create_detail(0));
  put(4, 32, GCO_DITTO, 'd', 5, 'n', create_ditto(0));
  // detail_id is a slot number: 3 means the detail with id 31. Its instance lies in drawing 5,
  // which stays, so the detail moves from realm_id 4 to 5. The detail in slot 5 has no instance
  // and is removed.
  static_cast<gco::ditto*>(b.slots[4].record)->detail_id = 3;
  put(5, 33, GCO_DETAIL, 'd', 4, 'g', create_detail(0));
  ASSERT_EQ(exclude_drawings(&b), 0);
  EXPECT_EQ(b.slots[3].id, 31);
  EXPECT_EQ(b.slots[3].header->realm_id, 5);
  EXPECT_EQ(b.slots[4].id, 32);
  EXPECT_EQ(b.slots[5].id, -1);
}

TEST_F(DrawingSelection, NothingFlaggedOrAStaleSlot) {
  ASSERT_EQ(names("DRW9\n"), 1);
  ASSERT_EQ(grow_gco_block(&b, 4), 0);
  drawing(1, 101, "DRW1", 4, {102});
  select_drawing(101, &b, 1);
  ASSERT_EQ(exclude_drawings(&b), 0);
  // Nothing of the part was listed: exclusion is off for the run.
  EXPECT_EQ(excluded_drawing_count(), 0);
  EXPECT_EQ(b.slots[1].id, 101);
  EXPECT_EQ(select_view(102, &b, 2), 1);
  // A flagged slot that no longer holds a drawing stops the exclusion, removing nothing.
  ASSERT_EQ(names("DRW1\n"), 1);
  select_drawing(101, &b, 1);
  put(2, 102, GCO_STRING, 'd', 4, 'n', nullptr);
  // Changing the type after flagging makes the flag stale. Slot 2 would otherwise go with drawing
  // number 4, so its surviving id shows that the check precedes any removal.
  b.slots[1].header->type = GCO_STRING;
  EXPECT_EQ(exclude_drawings(&b), -1);
  EXPECT_EQ(b.slots[2].id, 102);
  EXPECT_NE(log().find("ERROR - Unable to exclude drawings (id = 1)\n"), std::string::npos);
  // Type and record must agree again before TearDown frees the block.
  b.slots[1].header->type = GCO_DRAWING;
  // The mask without views reads none.
  entity_mask[MASK_VIEW] = 0;
  EXPECT_EQ(select_view(555, &b, 3), 0);
}

}  // namespace
