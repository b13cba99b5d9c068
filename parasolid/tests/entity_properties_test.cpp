// Entity-property rows by solid slot id and the tag-map lines of written entities, read on
// the captured run log.

#include "parasolid/bridge/entity_properties.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "testsupport/run_log_capture.h"

namespace {

// Checks the exact text that write_gco_tag_map_line puts on the run log, and how a solid's slot id
// is looked up in the property table. The log capture is a fixture member, so it is in place
// before SetUp runs. Options, run state and property rows are globals, so they are reset before
// and after each tag-map test; a test then sets just the switches it needs, calls the writer and
// compares the whole captured text.
struct tag_map : ::testing::Test {
  testsupport::run_log_capture log;
  void SetUp() override {
    reset_run_state();
    reset_entity_property_state();
    ps_bridge_options = ps_bridge_options_rec{};
    translator_identity_record.source_id_label = "C4X miptr";
  }
  void TearDown() override {
    reset_run_state();
    reset_entity_property_state();
    ps_bridge_options = ps_bridge_options_rec{};
  }
};

TEST_F(tag_map, the_line_is_written_with_information_messages_off) {
  ps_bridge_options.gco_tag_map = 1;
  // With info at 0 both lines must still appear, while the later progress_info call stays silent,
  // so the writer may override the switch only for its own output.
  progress_log.info = 0;
  write_gco_tag_map_line(4, 1207, 88, 0, "pcurve");
  EXPECT_EQ(log.str(),
            "GCO_TAG_MAP [pcurve] : GCO Id [4] HeId [1207] PS Tag [88]\n"
            "INFO : gco id 4 C4X miptr 1207 Parasolids tag 88     ent type pcurve\n");
  EXPECT_EQ(progress_log.info, 0);  // the switch is back as it was
  progress_info("not written\n");
  EXPECT_FALSE(log.has("not written"));
}

TEST_F(tag_map, without_the_keyword_only_the_entity_line_is_written) {
  write_gco_tag_map_line(2, 31, 90, 0, "arc");
  EXPECT_EQ(log.str(), "INFO : gco id 2 C4X miptr 31 Parasolids tag 90     ent type arc\n");
}

TEST_F(tag_map, a_null_tag_prints_question_marks_and_nothing_else) {
  ps_bridge_options.gco_tag_map = 1;
  write_gco_tag_map_line(6, 501, 0, 0, "vertex point");
  // -1 counts as a null tag just like 0. With a status of 0 neither call adds an entity line.
  write_gco_tag_map_line(7, 502, -1, 0, "solid body");
  EXPECT_EQ(log.str(),
            "GCO_TAG_MAP [vertex point] : GCO Id [6] HeId [501] PS Tag [??]\n"
            "GCO_TAG_MAP [solid body] : GCO Id [7] HeId [502] PS Tag [??]\n");
}

TEST_F(tag_map, a_failed_write_is_reported_as_an_error) {
  ps_bridge_options.gco_tag_map = 1;
  // The fourth argument is the write status: -1 yields the error line even though the tag is null.
  write_gco_tag_map_line(9, 610, 0, -1, "conic");
  EXPECT_EQ(log.str(),
            "GCO_TAG_MAP [conic] : GCO Id [9] HeId [610] PS Tag [??]\n"
            "Error in Parasolids write on gco id 9 C4X miptr 610 type conic\n");
}

TEST_F(tag_map, a_label_of_twenty_characters_is_emptied_and_stays_empty) {
  translator_identity_record.source_id_label = "Original System id 2";  // 20 characters
  write_gco_tag_map_line(3, 44, 12, 0, "string");
  EXPECT_EQ(translator_identity_record.source_id_label, "");
  // The label is not set again here, so this call shows that the first one cleared the global
  // itself. The double space in both expected lines is the gap left around the empty label.
  write_gco_tag_map_line(5, 46, 13, -1, "string");
  EXPECT_EQ(log.str(),
            "INFO : gco id 3  44 Parasolids tag 12     ent type string\n"
            "Error in Parasolids write on gco id 5  46 type string\n");

  // Nineteen characters are kept.
  translator_identity_record.source_id_label = "Original System id ";
  write_gco_tag_map_line(1, 2, 3, 0, "arc");
  EXPECT_EQ(translator_identity_record.source_id_label, "Original System id ");
}

TEST_F(tag_map, the_entity_line_follows_the_write_switch) {
  progress_log.writeents = 0;
  write_gco_tag_map_line(3, 44, 12, 0, "string");
  EXPECT_EQ(log.str(), "");
}

TEST(entity_property_index, rows_are_found_by_solid_slot_id_up_to_the_end_row) {
  reset_entity_property_state();
  EXPECT_EQ(find_entity_property_index(40), -1);  // no table
  auto row = [](int gco_id, int slot_id) {
    entity_property_row r;
    r.solid.gco_id = gco_id;
    r.solid.slot_id = slot_id;
    // Every row carries 40 here, so a search that looked at faces would return 0 for slot id 40
    // instead of 1.
    r.faces.push_back({gco_id + 1, 40, 0, {}});  // face entries are not searched
    return r;
  };
  // The row with slot id 0, at index 3, ends the table: 55 at index 4 is never reached, and asking
  // for 0 gives -1 rather than 3.
  entity_property_table = {row(1, 70), row(5, 40), row(9, 40), row(12, 0), row(14, 55)};
  EXPECT_EQ(find_entity_property_index(70), 0);
  EXPECT_EQ(find_entity_property_index(40), 1);   // the first of two
  EXPECT_EQ(find_entity_property_index(55), -1);  // beyond the end row
  EXPECT_EQ(find_entity_property_index(5), -1);   // a gco id is not a slot id
  EXPECT_EQ(find_entity_property_index(0), -1);
  reset_entity_property_state();
}

}  // namespace
