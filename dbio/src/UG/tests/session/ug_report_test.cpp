// NX error lines, the per-entity result line and the outcome banner of a part's write.

#include <string>

#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/solid_summary.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

// The part is made on request, since the tests of plain error lines and of the outcome text need
// none. A test must call make_part before object, which puts its new object into that part.
struct ug_report : ug_fixture {
  tag_t part = 0;
  void make_part() {
    start();
    ASSERT_EQ(UF_PART_new(path("p.prt").c_str(), UF_PART_metric, &part), 0);
  }
  tag_t object(int type) {
    tag_t t = 0;
    EXPECT_EQ(nxk_make_object(part, type, 0, &t), 0);
    return t;
  }
};

// A failed status is always named: by NX's text, or by its code when NX has none.
TEST_F(ug_report, uf_error_names_every_failed_status) {
  // The status comes back unchanged, so a caller can report and return it in one step. Status 0
  // writes nothing at all.
  start();
  EXPECT_EQ(report_uf_error("UF_PART_save", 0), 0);
  EXPECT_EQ(log(), "");
  EXPECT_EQ(report_uf_error("UF_PART_save", 123456), 123456);
  EXPECT_EQ(log(), "ERROR : UF_PART_save - NX error code 123456\n");
}

// For a status NX has a text for, the text replaces the number in the line.
TEST_F(ug_report, uf_error_gives_nx_text) {
  start();
  EXPECT_EQ(report_uf_error("UF_PART_open", NXK_ERR_NO_FILE), NXK_ERR_NO_FILE);
  EXPECT_EQ(log(), "ERROR : UF_PART_open - File not found\n");
}

// The first call has a valid tag but a failed status: the status decides, and no INFO line follows
// the error. The second has status 0 but no tag, and writes nothing.
TEST_F(ug_report, failed_entity_gives_the_error_line_only) {
  make_part();
  const tag_t p = object(UF_point_type);
  report_created_object(12, p, -1, "point");
  report_created_object(13, 0, 0, "point");  // nothing made
  EXPECT_EQ(log(), "ERROR : Error in NX write on gco id 12   type point\n");
}

// The whole log is compared, spacing included. An object without a name shows "No Ident", and the
// fallback colour 2 is followed by two spaces where a colour read from the object has one.
TEST_F(ug_report, created_object_line_has_type_colour_and_name) {
  make_part();
  const tag_t p = object(UF_point_type);
  ASSERT_EQ(UF_OBJ_set_color(p, 5), 0);
  ASSERT_EQ(UF_OBJ_set_name(p, "P1"), 0);
  const tag_t g = object(UF_group_type);  // not displayed: colour 2
  report_created_object(3, p, 0, "point");
  report_created_object(4, g, 0, "group");
  EXPECT_EQ(log(), "INFO : gco id 3 NX id " + std::to_string(p) +
                       " Ident P1 Type 2 Colour 5 ent type point\n"
                       "INFO : gco id 4 NX id " + std::to_string(g) +
                       " No Ident Type 15 Colour 2  ent type group\n");
}

TEST_F(ug_report, unreadable_display_properties_fall_back_to_colour_2) {
  make_part();
  const tag_t p = object(UF_point_type);
  ASSERT_EQ(UF_OBJ_set_color(p, 5), 0);
  // The point does have colour 5, so the 2 in the line can only come from the fallback. The chosen
  // status has no NX text, which adds the second error line, and the object is still reported as
  // made.
  nxk_fault("UF_OBJ_ask_display_properties", 1, NXK_ERR_NO_TEXT, 0);
  report_created_object(3, p, 0, "point");
  const std::string t = std::to_string(p);
  EXPECT_EQ(log(), "ERROR : Error 990099 asking for display properties for id " + t + "\n" +
                       "ERROR : Unable to obtain UF error message\n"
                       "INFO : gco id 3 NX id " + t + " No Ident Type 2 Colour 2  ent type point\n");
}

// The length returned is that of the full name, 120, while the result line shows 99 characters.
// Callers must not take the length as the number of characters shown.
TEST_F(ug_report, long_names_are_shown_cut_to_99) {
  make_part();
  const tag_t p = object(UF_point_type);
  const std::string name(120, 'N');
  ASSERT_EQ(UF_OBJ_set_name(p, name.c_str()), 0);
  char got[NXK_TEXT_BUFSIZE];
  int length = 0;
  get_ug_object_name(p, got, &length);
  EXPECT_EQ(length, 120);
  report_created_object(1, p, 0, "point");
  EXPECT_TRUE(logged(" Ident " + std::string(99, 'N') + " Type 2"));
  // The buffer still holds the long name from the first call, so the empty string shows that a
  // failed lookup clears it.
  get_ug_object_name(12345, got, &length);  // a bad tag: empty
  EXPECT_EQ(length, 0);
  EXPECT_STREQ(got, "");
}

// One row: the four numbers passed to report_write_outcome, then the lines expected from them.
struct outcome_case {
  int written, failure, close, errors;
  const char* banner;  // nullptr: no banner
  bool too_many;
  bool failure_lines;
};

// A close error wins over the other results, even with nothing written. Otherwise errors alone
// make a file incomplete, as the row with 2 errors and no failure shows. "Too many errors" starts
// at exactly 50: 49 does not give it.
TEST_F(ug_report, outcome_lines_and_banner_state) {
  ug_write_state.top_part_name = "top";
  const outcome_case cases[] = {
      {0, 1, 0, 0, nullptr, false, false},  // nothing made, failure: no banner
      {0, 0, 0, 0, "No data written to Siemens NX(2506) file", false, false},
      {5, 0, 0, 0, "Siemens NX(2506) file successfully created", false, false},
      {5, 1, 0, 49, "Incomplete Siemens NX(2506) file created", false, true},
      {5, 1, 0, 50, "Incomplete Siemens NX(2506) file created", true, true},
      {5, 0, 0, 2, "Incomplete Siemens NX(2506) file created", false, false},
      {5, 0, 7, 0, "Failure to write file data to Siemens NX(2506)", false, false},
      {0, 0, 7, 0, "Failure to write file data to Siemens NX(2506)", false, false},
  };
  run_options.max_nerr = 1000;  // the threshold is 50 whatever max_nerr says
  for (const outcome_case& c : cases) {
    // Each row gets its own capture, so a banner from an earlier row cannot satisfy a later check.
    testsupport::run_log_capture one;
    report_write_outcome("top.prt", c.written, c.failure, c.close, c.errors);
    const std::string text = one.str();
    SCOPED_TRACE(text);
    // The release in brackets occurs in each banner but not in the failure lines, so its absence
    // means that no banner was written.
    EXPECT_EQ(c.banner != nullptr, text.find("Siemens NX(2506)") != std::string::npos);
    if (c.banner) {
      EXPECT_NE(text.find(c.banner), std::string::npos);
    }
    EXPECT_EQ(c.too_many, text.find("  Too many errors encountered\n") != std::string::npos);
    EXPECT_EQ(c.failure_lines,
              text.find("  Siemens NX write failure during part conversion\n") != std::string::npos);
    EXPECT_EQ(c.failure_lines, text.find("  Not all of part has been converted\n") != std::string::npos);
    // This line belongs to a failure with nothing written, where it stands in place of a banner.
    // With something written, the two failure lines above are used instead.
    EXPECT_EQ(c.written == 0 && c.failure,
              text.find("  Failure to write entities to Siemens NX file  \n") != std::string::npos);
  }
}

// The same zero counts give "No data written" for the top part but success for a sub-part. The
// part is told by its name, and "top.prt" matches the top part name "top" without its extension.
TEST_F(ug_report, sub_part_with_nothing_written_is_not_state_2_and_has_no_summary) {
  ug_write_state.top_part_name = "top";
  bsolid_results.push_back(bsolid_result{1, 4, 6, 0, 4});
  report_write_outcome("detail_a.prt", 0, 0, 0, 0);
  EXPECT_FALSE(logged("Solid Processing Summary"));
  EXPECT_TRUE(logged("Siemens NX(2506) file successfully created"));
  report_write_outcome("top.prt", 3, 0, 0, 0);
  EXPECT_TRUE(logged("Solid Processing Summary"));
}

// A solid result is present and the part is the top one, so the option alone keeps the summary
// out.
TEST_F(ug_report, summary_off_keeps_it_out_of_the_top_part) {
  ug_write_state.top_part_name = "top";
  bsolid_results.push_back(bsolid_result{1, 4, 6, 0, 4});
  write_options.print_solid_summary = 0;
  report_write_outcome("top", 3, 0, 0, 0);
  EXPECT_FALSE(logged("Solid Processing Summary"));
}

}  // namespace
