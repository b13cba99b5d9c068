// Reference sets found by name in the current part, and the part processing summary table.

#include <string>

#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/assembly/ug_refset_lookup.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"
#include "testsupport/run_log_capture.h"

namespace {

// Checks two reads against exact results: the tag found for a reference set name in the part just
// created, and the summary table printed from ug_read_state.part_struc. The read state is shared
// between tests, so it is reset after the base fixture is set up and again before that fixture is
// torn down. Printed text is compared whole through a run log capture, so a changed space or an
// extra message fails.
struct ug_refset_lookup : ug_fixture {
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
  }
  void TearDown() override {
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
};

TEST_F(ug_refset_lookup, reference_sets_by_name) {
  start();
  tag_t part = 0;
  ASSERT_EQ(UF_PART_new(path("asm.prt").c_str(), UF_PART_metric, &part), 0);
  const double origin[3] = {0, 0, 0};
  const double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  tag_t point = 0;
  ASSERT_EQ(UF_CURVE_create_point(origin, &point), 0);
  ASSERT_EQ(UF_OBJ_set_name(point, "BODY"), 0);  // another type named first
  tag_t body = 0, light = 0;
  ASSERT_EQ(UF_ASSEM_create_ref_set("BODY", origin, matrix, nullptr, 0, &body), 0);
  ASSERT_EQ(UF_ASSEM_create_ref_set("LIGHT", origin, matrix, nullptr, 0, &light), 0);
  EXPECT_EQ(find_reference_set_by_name("BODY"), body);
  EXPECT_EQ(find_reference_set_by_name("LIGHT"), light);

  // Capturing starts after the two successful lookups, so the exact comparison covers the failed
  // lookup alone, which returns tag 0.
  testsupport::run_log_capture capture;
  EXPECT_EQ(find_reference_set_by_name("NONE_SUCH"), 0u);
  EXPECT_EQ(capture.str(), "Error getting ref set info\n");
}

TEST_F(ug_refset_lookup, part_processing_summary) {
  {
    testsupport::run_log_capture capture;
    print_part_processing_summary_rd();
    EXPECT_EQ(capture.str(), "") << "no parts, no table";
  }
  ug_part_struc lone;
  lone.part_name = "/w/axle.prt";
  lone.gco_detail_id = 12;
  ug_part_struc wheel;
  wheel.part_name = "C:\\w\\wheel.prt";
  wheel.refset_name = "BODY";
  wheel.gco_detail_id = 30;
  // Three ids give three rows, with detail id, file and set on the first one; 133 shows how a
  // third digit takes up the padding on the left.
  wheel.ditto_ids = {31, 32, 133};
  ug_read_state.part_struc = {lone, wheel};
  testsupport::run_log_capture capture;
  print_part_processing_summary_rd();
  // 94 is the width between the outer bars: columns of 10, 11, 37 and 33 characters plus 3 inner
  // bars. The title row matches it with 28 characters and 66 spaces.
  const std::string rule = "|" + std::string(94, '-') + "|\n";
  EXPECT_EQ(capture.str(),
            "\n" + rule + "|     Part Processing Summary" + std::string(66, ' ') + "|\n" + rule +
                "| Ditto id | Detail id | UG Part File Name                   | Reference Set Name              |\n" +
                rule +
                "| NO DITTO |     12    | axle.prt                            |                                 |\n" +
                rule +
                "|     31   |     30    | wheel.prt                           | BODY                            |\n"
                "|     32   |           |                                     |                                 |\n"
                "|    133   |           |                                     |                                 |\n" +
                rule + "\n");
}

}  // namespace
