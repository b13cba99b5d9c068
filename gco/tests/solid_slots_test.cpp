// A block of every solid, history and sketch type: written whole through the GCO writer
// in both forms, copied slot by slot through the dispatch, and freed.
#include <gtest/gtest.h>

#include <string>

#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/file_records_solids.h"
#include "gco/file_writer.h"
#include "gco/records/constraint.h"
#include "gco/records/csol.h"
#include "gco/records/cst.h"
#include "gco/records/expression.h"
#include "gco/records/fsol.h"
#include "gco/records/fsol2.h"
#include "gco/records/psol.h"
#include "gco/records/sketch.h"
#include "gco/typed_attributes.h"
#include "support/fixtures.h"
#include "support/fixtures_solids.h"
#include "support/record_test_log.h"
#include "testsupport/test_support.h"

namespace {

// Builds one block that holds a record of each kind, then writes it, spoils it or copies it. SetUp
// hands the records to the slots through add_entity and keeps the slot ids in ids; the tests reach
// slots by these ids, and TearDown releases the records with the block. The log gathers what the
// writer reports, so a test can look for errors there. A test that moves records between slots
// must put them back before TearDown runs.
class SolidSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    // The run state, options and write settings outlive a test, so they are reset here and again
    // in TearDown; otherwise one test could change the outcome of the next.
    reset_run_state();
    run_options = run_options_rec{};
    reset_gco_write_settings();
    const double plane[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const int32_t ops[3] = {0, 1, 0}, zero[1] = {0};
    const double help[3] = {0, 0, 0};
    gco::Constraint_geometry* g = create_constraint_geometry(3500, 5, 1, 0, 0, help, 0.0);
    const gco::Constraint_geometry* geoms[1] = {g};
    gco::cst* cst = new gco::cst;
    fixtures::add_entity(&block, GCO_POINT, 'n', nullptr);  // an empty record slot stays empty
    // The slot now has neither a type nor a record, and the writer must get past it without an
    // error. Index 0 is right because this entity was added first.
    block.slots[0].header->type = 0;
    ids.psol = fixtures::add_entity(&block, GCO_PSOL, 'g', solids_fixture::make_filled_psol(26));
    ids.plane = fixtures::add_entity(&block, GCO_PSOL, 'g', solids_fixture::make_filled_psol(10));
    ids.csol =
        fixtures::add_entity(&block, GCO_CSOL, 'n', create_csol(2800, 1, ops, zero, 0, nullptr));
    ids.fsol = fixtures::add_entity(&block, GCO_FSOL, 'n', create_fsol(2851, 6, 1));
    // The dispatch test depends on this attribute: the copied slot must still report vertex layout
    // 1.
    add_text_attribute_u(&block, ids.fsol, FSOL_ATTR_CGR_FLAG, "CGR_FLAG", "CGR");
    ids.fsol2 = fixtures::add_entity(&block, GCO_FSOL2, 'n', create_fsol2(2861, 3, 1));
    ids.cst = fixtures::add_entity(&block, GCO_CST, 'n', cst);
    ids.constraint =
        fixtures::add_entity(&block, GCO_CONSTRAINT, 'g', create_gco_constraint(3500, 2, 1, geoms));
    ids.sketch = fixtures::add_entity(
        &block, GCO_SKETCH, 'n',
        create_sketch(3400, plane, 0, nullptr, 0, nullptr, 0, nullptr, nullptr, 0, nullptr));
    ids.expression =
        fixtures::add_entity(&block, GCO_EXPRESSION, 'n', create_expression(3600, 1, "4", 4, 0, 9));
    // The constraint made its own copy of the geometry, so the original is released here and not
    // by the block.
    free_constraint_geometry(&g);
  }
  void TearDown() override {
    free_gco_block(&block);
    reset_gco_write_settings();
    run_options = run_options_rec{};
    reset_run_state();
  }
  struct {
    int psol, plane, csol, fsol, fsol2, cst, constraint, sketch, expression;
  } ids;
  gco_block block;
  record_test_log log;
  testsupport::scratch_dir dir;
};

TEST_F(SolidSlots, BlockIsWrittenWholeInBothForms) {
  for (int form : {GCO_FORM_BINARY, GCO_FORM_TEXT}) {
    std::string path = dir.file(form == GCO_FORM_TEXT ? "s.gco" : "s.vwr");
    // Only keeps console output out of the test report; the text is dropped. Each capture must end
    // before the next pass, since the framework allows one at a time for a stream.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(write_gco_file(path.c_str(), form, block.slots, block.count), 0);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    // The writer reports in two places, its return value and the run status, and both must be 0.
    EXPECT_EQ(run_status.write_status, 0);
    EXPECT_GT(testsupport::read_file(path).size(), 100u);
  }
  EXPECT_EQ(log.text().find("Error"), std::string::npos) << log.text();
}

TEST_F(SolidSlots, SlotWritersRefuseARecordOfAnotherType) {
  // Only the records change places. The headers stay, so each of the two slots names one type and
  // holds a record of the other.
  std::swap(block.slots[ids.fsol].record, block.slots[ids.psol].record);
  std::string path = dir.file("x.vwr");
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_EQ(write_gco_file(path.c_str(), GCO_FORM_BINARY, block.slots, block.count), -1);
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  EXPECT_NE(log.text().find("holds a record of type"), std::string::npos);
  // Undone before TearDown, so that each record is freed under its own type.
  std::swap(block.slots[ids.fsol].record, block.slots[ids.psol].record);
}

TEST_F(SolidSlots, DispatchCopiesEveryTypeButTheHistory) {
  gco_block copy;
  // The slots must exist before the copy writes into them, and the count is set by hand because
  // each slot is copied to the same id it has in the source.
  grow_gco_block(&copy, block.count);
  copy.count = block.count;
  for (int id : {ids.psol, ids.plane, ids.fsol, ids.fsol2, ids.cst, ids.constraint, ids.sketch,
                 ids.expression}) {
    SCOPED_TRACE(id);
    ASSERT_EQ(copy_gco_data(block.slots, id, copy.slots, id), 0);
    EXPECT_NE(copy.slots[id].record, block.slots[id].record);
    // The cast relies on each of these records beginning with an int32, which allows a comparison
    // without knowing the record's type.
    EXPECT_EQ(*static_cast<int32_t*>(copy.slots[id].record),
              *static_cast<int32_t*>(block.slots[id].record));
  }
  // The attributes travel with the slot, so the copied mesh keeps its layout.
  EXPECT_EQ(get_fsol_vertex_layout(&copy.slots[ids.fsol]), 1);
  // Block copies make CSG solids (they renumber the operands); the slot copy refuses them.
  EXPECT_EQ(copy_gco_data(block.slots, ids.csol, copy.slots, ids.csol), -1);
  // The refused copy must leave the target slot without a record.
  EXPECT_EQ(copy.slots[ids.csol].record, nullptr);
  // The CSG slot and slot 0 were not filled, so the release also has to cope with slots that hold
  // no record.
  free_gco_block(&copy);
}

}  // namespace
