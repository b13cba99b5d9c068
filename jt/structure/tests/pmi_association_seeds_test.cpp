// The AT-TYPE seeds of the export's fuzz target, read from their files and exported, then
// every annotation's associations made for a dimension written into the root: what the
// texts and the datum list name survives the file, and only the geometry the product holds
// is associated.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "brep/layer_services.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_reader.h"
#include "jt/pmi/pmi_associations.h"
#include "jt/structure/jt_export.h"
#include "jt/structure/jt_run_values.h"
#include "platform/jt/jtk.h"
#include "platform/jt/standin.h"
#include "testsupport/test_support.h"

namespace {

TEST(PmiAssociationSeeds, DittoTextsAndDatumsReachThePointsThroughTheInstance) {
  install_layer_services();
  reset_options();
  reset_run_state();
  jtk_reset();
  gco_block b;
  ASSERT_GT(read_gco_file((std::string(CAD_TESTDATA_DIR) + "/fuzz/gco_to_jt/at_type_dittos.gco").c_str(), &b), 0);
  testsupport::scratch_dir tmp;
  put_gco_block_dmtk(tmp.file("seed").c_str(), &b);
  ASSERT_NE(jt_run.root, nullptr);
  int annotations = 0;
  for (int i = 0; i < b.count; ++i) {
    if (b.slots[i].id < 0 || !b.slots[i].header || b.slots[i].header->type != GCO_DIMENSION2) continue;
    JtkEntityFactory::createPMI(JtkPMI_DIMENSION, jt_run.root)->setId(++jt_run.running_pmi_id);
    addPMIGeometryAssociations(jt_run.root, &b, i);
    ++annotations;
  }
  EXPECT_EQ(annotations, 7);
  // No writer wrote the cube, so its faces are no geometry; the point of GROUP,5,DITTO,5,
  // VERTEX and the point datum are found, each with the one link the ditto he_id 5 gives.
  EXPECT_EQ(jt_run.root->numPMIAssociations(), 2);
  const std::string dump = jtk_dump();
  const std::regex point_with_path(R"re(PMIReference #\d+ \(\) id \d+ type 50 path "DETAIL_\d+_\d+")re");
  EXPECT_EQ(std::distance(std::sregex_iterator(dump.begin(), dump.end(), point_with_path), std::sregex_iterator()), 2)
      << dump;
  free_gco_block(&b);
  jtk_reset();
  reset_options();
  reset_run_state();
}

}  // namespace
