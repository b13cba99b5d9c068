// The solid processing summary of the NX write leg: plain tables with the failed solids
// and shortened CSG names, and the XML elements, well formed whatever a name holds.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/run_log.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/solid_summary.h"
#include "support/record_test_log.h"
#include "testsupport/test_support.h"

namespace {

class SolidSummary : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_solid_results();
    bsolid_results = {{1, 10, 6, 0}, {0, 11, 4, 2}};
    csol_results = {{1, 20, "SHORT", 1, 0, 0, 0, 0, 0},
                    {0, 21, "ALONGNAME", 0, 2, 1, 3, 0, 0},
                    {1, 22, "", 0, 0, 0, 0, 0, 1}};
    open_solid_counts = {2, 5, 1};
  }
  void TearDown() override { reset_solid_results(); }
};

TEST_F(SolidSummary, NothingForEmptyStores) {
  reset_solid_results();
  record_test_log log;
  print_solid_summary();
  EXPECT_EQ(log.text(), "");
}

TEST_F(SolidSummary, PlainTables) {
  record_test_log log;
  print_solid_summary();
  const std::string t = log.text();
  EXPECT_NE(t.find("Solid Processing Summary"), std::string::npos);
  EXPECT_NE(t.find("| B solids    | Successful       | Failed        |\n"), std::string::npos);
  EXPECT_NE(t.find("|      2      |      1           |      1        |\n"), std::string::npos);
  // Only the failed solid is listed.
  EXPECT_NE(t.find("| Bsol gco id | Successful Faces | Failed Faces  |\n"), std::string::npos);
  EXPECT_NE(t.find("|     11      |      4           |      2        |\n"), std::string::npos);
  EXPECT_EQ(t.find("|     10      |"), std::string::npos);
  EXPECT_NE(t.find("|     21    | ALONGNAM. |  No     |      0    |      2    |      1     |"
                   "      3    |      0    |      0     |\n"),
            std::string::npos)
      << t;
  EXPECT_NE(t.find("|     22    | -         | Yes     |"), std::string::npos);
  EXPECT_NE(t.find("| Open Solids | Successful Faces | Failed Faces  |\n"), std::string::npos);
  EXPECT_NE(t.find("|      2      |      5           |      1        |\n" +
                   std::string(50, '-') + "\n"),
            std::string::npos);
}

TEST_F(SolidSummary, XmlElementsAreWellFormed) {
  csol_results[0].name = "A<&\"";
  record_test_log log;
  progress_log.xml = 1;
  print_solid_summary();
  const std::string doc = "<qv_progress>\n" + log.text() + "</qv_progress>\n";
  std::vector<std::string> elements, texts;
  ASSERT_EQ(testsupport::parse_xml(doc, &elements, &texts), "") << doc;
  EXPECT_NE(doc.find("<B_Solid Description=\"Number of B Solids failed\"> 1 </B_Solid>\n"),
            std::string::npos);
  // Every B-rep solid of the store is in the failure list once one has failed.
  EXPECT_NE(doc.find("  <B_Solid_Failure Description=\"B Solid GCO ID\"> 10 </B_Solid_Failure>\n"),
            std::string::npos);
  EXPECT_NE(doc.find("<SPS> CSG solids= \"       3 \" Successful= \"       2 \" Failed= \"       1 "
                     "\" </SPS>\n"),
            std::string::npos);
  EXPECT_NE(doc.find("Name: \" A&lt;&amp;&quot;      \""), std::string::npos) << doc;
  EXPECT_NE(doc.find("</Solid_Processing_Summary>\n<Open_Solid_Process_Status>\n"),
            std::string::npos);
  // Outside a section the information printer keeps nothing of the CSG tables.
  EXPECT_EQ(doc.find("CSG Solid Summary"), std::string::npos);
}

// Records carry the slot id they were written from; the gco id is the first live slot of
// that id and type, which ids that differ from indices show.
TEST_F(SolidSummary, RecordIdsResolveToTheFirstLiveSlotOfTheirType) {
  gco_block b;
  ASSERT_EQ(grow_gco_block(&b, 4), 0);
  const int types[] = {GCO_CSOL, GCO_BSOLID, GCO_BSOLID, GCO_CSOL, GCO_BSOLID};
  const int ids[] = {70, 70, 70, 71, 72};
  for (int i = 0; i < 5; ++i) {
    b.slots[i].id = ids[i];
    b.slots[i].header = create_entity_header(601, types[i]);
  }
  b.slots[1].id = -1;  // an emptied slot: its old id no longer counts
  b.count = 5;
  reset_solid_results();
  bsolid_results = {{1, 0, 0, 0, 70}, {1, 0, 0, 0, 72}, {1, 99, 0, 0, 555}};
  csol_results.push_back(csol_result{});
  csol_results[0].slot_id = 71;
  resolve_solid_record_ids(&b);
  EXPECT_EQ(bsolid_results[0].gco_id, 2);
  EXPECT_EQ(bsolid_results[1].gco_id, 4);
  EXPECT_EQ(bsolid_results[2].gco_id, 99);  // no such slot: kept
  EXPECT_EQ(csol_results[0].gco_id, 3);
  free_gco_block(&b);
}

}  // namespace
