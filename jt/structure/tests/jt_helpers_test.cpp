// Node paths through dittos and the default view of the design.
#include <gtest/gtest.h>

#include "brep/layer_services.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/block.h"
#include "gco/records/design.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/point.h"
#include "jt/structure/jt_export.h"
#include "jt/structure/jt_helpers.h"
#include "jt/structure/jt_run_values.h"
#include "platform/jt/jtk.h"
#include "platform/jt/standin.h"
#include "support/fixtures.h"
#include "support/gco_test_block.h"
#include "testsupport/test_support.h"

using fixtures::add_entity;

namespace {

// The tree is design, outer ditto (id 500), sub detail, inner ditto (id 600), leaf detail. A chain
// names dittos by the ids passed to add_entity, while the links found in the dump carry the
// dittos' slot numbers.
TEST(DittoPathLinks, ChainOfDittosThroughTheTree) {
  install_layer_services();
  reset_options();
  reset_run_state();
  jtk_reset();
  gco_block b;
  // Nine entries of an identity matrix, then a zero shift, so neither ditto moves its detail.
  const double t[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  add_entity(&b, GCO_DESIGN, 'n', create_design(0));
  // Built from the leaf upwards, because each record needs the slot number of what it refers to.
  const int32_t leaf_members[1] = {add_entity(&b, GCO_POINT, 'g', create_point(100, 0, 0, 0))};
  const int leaf = add_entity(&b, GCO_DETAIL, 'n', create_detail(2700, 1, leaf_members));
  const int32_t inner_ditto = add_entity(&b, GCO_DITTO, 'g', create_ditto(2710, leaf, 1.0, t), 600);
  const int sub = add_entity(&b, GCO_DETAIL, 'n', create_detail(2700, 1, &inner_ditto));
  const int outer_ditto = add_entity(&b, GCO_DITTO, 'n', create_ditto(2710, sub, 1.0, t), 500);
  testsupport::scratch_dir tmp;
  jt_options.disable_scale_mirror = 1;
  put_gco_block_dmtk(tmp.file("p").c_str(), &b);
  // The export leaves its tree in jt_run, and the chains below are followed from this root.
  JtkAssembly* root = jt_run.root;
  ASSERT_NE(root, nullptr);

  JtkReference* ref = JtkEntityFactory::createReference();
  const int chain[2] = {500, 600};
  EXPECT_EQ(addDittoPathLinks(&b, 2, chain, root, ref), 1);
  ASSERT_EQ(ref->numLinks(), 2);
  // A chain that leaves the tree stops linking; the last step's result counts.
  JtkReference* short_ref = JtkEntityFactory::createReference();
  // 500 is found and linked, then 999 is not, so the result is 0 while the first link stays on the
  // reference.
  const int wrong[2] = {500, 999};
  EXPECT_EQ(addDittoPathLinks(&b, 2, wrong, root, short_ref), 0);
  EXPECT_EQ(short_ref->numLinks(), 1);
  // 600 hangs below 500, so a chain has to start among the root's own children. The reference is
  // reused, hence its count stays at 1.
  const int none[1] = {600};  // not a child of the root
  EXPECT_EQ(addDittoPathLinks(&b, 1, none, root, short_ref), 0);
  EXPECT_EQ(short_ref->numLinks(), 1);
  const std::string dump = jtk_dump();
  EXPECT_NE(dump.find(".setId(" + std::to_string(outer_ditto) + ")"), std::string::npos) << dump;
  EXPECT_NE(dump.find(".setId(" + std::to_string(inner_ditto) + ")"), std::string::npos) << dump;
  ref->unref();
  short_ref->unref();
  free_gco_block(&b);
  jtk_reset();
  reset_options();
}

TEST(DefaultView, FirstValueOfTheDesignsAttribute) {
  gco_block b;
  EXPECT_EQ(default_view_he_id(&b), -1);
  add_entity(&b, GCO_DESIGN, 'n', create_design(0));
  EXPECT_EQ(default_view_he_id(&b), -1);
  // The attribute holds two values, 731 and 5, and the first is the view's id.
  b.slots[0].attrs = gcotest::make_list(
      {gcotest::make_attr('u', 20150216, "DEF_VIEW_HEID", 'i', {gcotest::cell_i(731), gcotest::cell_i(5)})});
  EXPECT_EQ(default_view_he_id(&b), 731);
  // An id of -1 marks the slot as not live, so the design is passed over though its attribute is
  // still there.
  b.slots[0].id = -1;
  EXPECT_EQ(default_view_he_id(&b), -1);
  free_gco_block(&b);
}

}  // namespace
