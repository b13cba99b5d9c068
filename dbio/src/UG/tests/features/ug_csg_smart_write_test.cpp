// put_UG_gco_block with smart: a CSG solid written as features through the dispatch, seen in
// the run log, the solid's second id and the saved part's named body.

#include <string>
#include <vector>

#include "dbio/src/UG/features/ug_csg_features.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/ug_writer.h"
#include "framework/options.h"
#include "gco/records/csol.h"
#include "gco/records/feature_info.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/solid_summary.h"
#include "gco/typed_attributes.h"
#include "support/ug_block.h"
#include "support/ug_fixture.h"

namespace {

// Fills a block with a CSG solid of two equal boxes 5 units apart along x, so that they overlap
// and the subtraction leaves one piece. SetUp puts wr_csg_features_ug into the shared ug_writers
// table after install_test_writers, so that this entry has the last word, and empties the shared
// csol_results. Each test then sends the block through put_UG_gco_block and reads the log and
// csol_results, the smart one also the saved part. TearDown puts the shared state back.
struct ug_csg_smart_write : ug_fixture {
  ug_block b;
  int csol_id = 0;
  int box(double x, double size) {
    const double o[3] = {x, 0, 0}, ux[3] = {1, 0, 0}, uy[3] = {0, 1, 0}, uz[3] = {0, 0, 1},
                 sizes[3] = {size, size, size};
    gco::feature_info* f = create_feature_info(0);
    const char* exps[3] = {"", "", ""};
    gco::ppipd* p = create_ppipd(2600, f, o, ux, uy, uz, sizes, exps, 0.0, "0.0");
    free_feature_info(&f);
    gco::psol* s = create_psol(2600, 2);
    s->prim = p;
    return b.add(GCO_PSOL, s, 1, 'm', 'g');
  }
  void SetUp() override {
    ug_fixture::SetUp();
    install_test_writers();
    ug_writers.csg_features = wr_csg_features_ug;
    reset_solid_results();
    write_options.write_attrs = 0;
    b.point();
    const int a = box(0, 10), c = box(5, 10);
    const int32_t ops[3] = {3, a, c}, ids[1] = {0};
    // The trailing 4 is the layer the smart test finds again as lay=4; the leading 3 in ops is
    // what the log reports as SUBTRACT.
    csol_id = b.add(GCO_CSOL, create_csol(2800, 1, ops, ids, 0, nullptr), 4);
    ASSERT_EQ(add_tag_attr(&b.block, csol_id, "PLATE"), 0);
  }
  void TearDown() override {
    reset_ug_writers();
    reset_solid_results();
    ug_fixture::TearDown();
  }
};

TEST_F(ug_csg_smart_write, smart_replays_the_history_into_a_named_body) {
  write_options.smart = 1;
  put_UG_gco_block(path("out").c_str(), &b.block);
  EXPECT_TRUE(logged("INFO : Operation 1 : SUBTRACT : Operand 1 UG Tag ")) << log();
  EXPECT_TRUE(logged("INFO : SUBTRACT Operation successful - 1 bodies"));
  EXPECT_GT(b.slot(csol_id).second_id, 0);
  ASSERT_EQ(csol_results.size(), 1u);
  EXPECT_EQ(csol_results[0].success, 1);
  std::vector<nxk_prt_record> records;
  ASSERT_EQ(read_prt(path("out.prt"), &records), 0);
  // One body left (the tool went), on the solid's layer and named after it.
  std::vector<std::vector<std::string>> bodies;
  for (const nxk_prt_record& r : records)
    if (r.kind == "O" && r.fields.size() > 2 && r.fields[1] == "70") bodies.push_back(r.fields);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0][3], "lay=4");
  EXPECT_EQ(bodies[0].back(), "name=PLATE");
}

TEST_F(ug_csg_smart_write, without_smart_the_solid_goes_to_the_solid_writer) {
  // This case rests on write_options.smart being off after SetUp. The feature writer is still
  // installed, so an empty csol_results shows that the dispatch did not choose it.
  put_UG_gco_block(path("out").c_str(), &b.block);
  EXPECT_FALSE(logged("INFO : Operation 1 : SUBTRACT"));
  EXPECT_TRUE(csol_results.empty());
}

}  // namespace
