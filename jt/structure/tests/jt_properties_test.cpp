// Node properties of the JT tree: an entity's attributes less the known ones, their value
// texts, and the design's selection sets written as design groups.
#include <gtest/gtest.h>

#include <string>

#include "brep/layer_services.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/block.h"
#include "gco/file_reader.h"
#include "gco/file_writer.h"
#include "gco/records/design.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "jt/pmi/selection_sets.h"
#include "jt/structure/jt_export.h"
#include "jt/structure/jt_properties.h"
#include "jt/structure/jt_run_values.h"
#include "platform/jt/jtk.h"
#include "platform/jt/standin.h"
#include "support/fixtures.h"
#include "support/gco_test_block.h"
#include "testsupport/test_support.h"

using fixtures::add_entity;
using gcotest::cell_bits;
using gcotest::cell_d;
using gcotest::cell_f;
using gcotest::cell_i;
using gcotest::cell_t;
using gcotest::make_attr;
using gcotest::make_list;

namespace {

TEST(NodeProperties, ValueTextsByKind) {
  gco_block b;  // owns the attribute cells
  add_entity(&b, GCO_DESIGN, 'n', create_design(0));
  b.slots[0].attrs = make_list({make_attr('u', 30010, "D", 'd', {cell_d(0.1), cell_d(2)}),
                                make_attr('u', 30011, "F", 'f', {cell_f(0.1f)}),
                                make_attr('u', 30012, "I", 'i', {cell_i(-7), cell_i(3)}),
                                make_attr('u', 30013, "T", 't', {cell_t("bolt M8")}),
                                // A mask goes by its code, not by a kind a copy may give it.
                                make_attr('k', 1, "MASK", 't', {cell_i(9), cell_bits({0xa0, 0x01})})});
  // Values of one attribute are joined by single blanks. The float 0.1f prints as 0.1, without the
  // digits it would show once widened to double. The mask's bit cell prints byte by byte in
  // decimal: 0xa0 is 160 and 0x01 is 1.
  const char* texts[] = {"0.1 2", "0.1", "-7 3", "bolt M8", "9 160 1"};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(attribute_value_text(b.slots[0].attrs->items[k]), texts[k]) << k;
  free_gco_block(&b);
}

TEST(NodeProperties, KnownAttributesStayOutAndSelectionSetsBecomeDesignGroups) {
  install_layer_services();
  reset_options();
  reset_run_state();
  jtk_reset();
  gco_block b;
  add_entity(&b, GCO_DESIGN, 'n', create_design(0));
  // Three selection sets, two of them with the same name, and one ordinary attribute. The digits
  // at the end of an attribute's name are the set's number, and the value is the set's name.
  b.slots[0].attrs = make_list({make_attr('u', 30000, "SELECTION_SET12", 't', {cell_t("Holes")}),
                                make_attr('u', 30001, "SELECTION_SET3", 't', {cell_t("Ribs")}),
                                make_attr('u', 30002, "SELECTION_SET4", 't', {cell_t("Holes")}),
                                make_attr('u', 30003, "PROJECT", 't', {cell_t("P-1")})});
  const int d = add_entity(&b, GCO_DETAIL, 'n', create_detail(0));
  // Of these four the first three are known attributes and are held back, so MASS alone reaches
  // the part.
  b.slots[d].attrs = make_list({make_attr('k', 1001, "TAG", 't', {cell_t("BOLT")}),
                                make_attr('u', 30004, "Volumn", 'd', {cell_d(3)}),
                                make_attr('u', 30005, "PARENT DITTO", 'i', {cell_i(4)}),
                                make_attr('u', 30006, "MASS", 'd', {cell_d(0.25)})});
  const double t[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  // The ditto places the detail under the design, which gives the root the child that is examined
  // below.
  add_entity(&b, GCO_DITTO, 'n', create_ditto(2710, d, 1.0, t));
  testsupport::scratch_dir tmp;
  put_gco_block_dmtk(tmp.file("p").c_str(), &b);

  JtkAssembly* root = jt_run.root;
  ASSERT_NE(root, nullptr);
  JtkString key, value;
  // The three selection set attributes are taken out of the design's properties, which leaves
  // PROJECT.
  ASSERT_EQ(root->numProperties(), 1);
  root->getProperty(0, key, value);
  EXPECT_EQ(key.bytes(), "PROJECT");
  EXPECT_EQ(value.bytes(), "P-1");
  // The ditto is written as an instance. The detail's properties sit on the node it instances, so
  // the test has to step through to that node.
  auto* inst = static_cast<JtkInstance*>(root->getChild(0));
  JtkHierarchy* part = inst->getInstancedNode();
  ASSERT_EQ(part->numProperties(), 1);
  part->getProperty(0, key, value);
  EXPECT_EQ(key.bytes(), "MASS");
  EXPECT_EQ(value.bytes(), "0.25");

  // Two sets, the second "Holes" not again; numbered by their attribute names.
  SelectionSetList* list = selection_set_list();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 2);
  // Number 12 comes from SELECTION_SET12. The later SELECTION_SET4, also named Holes, adds no set,
  // so the count is 2.
  EXPECT_EQ(list->findSetByNumber(12), list->findSetByName("Holes"));
  EXPECT_EQ(list->findSetByNumber(3), list->findSetByName("Ribs"));
  ASSERT_EQ(root->numPMIEntities(146), 2);
  JtkString name;
  root->getPMIEntity(146, 0)->getName(name);
  EXPECT_EQ(name.bytes(), "Holes");
  // The second group is Ribs. Its id is 2, not the 3 its attribute name carries.
  EXPECT_EQ(root->getPMIEntity(146, 1)->getId(), 2);
  free_gco_block(&b);
  jtk_reset();
  // The selection set list belongs to the whole run and is dropped here, so that a later test does
  // not find these sets.
  reset_selection_set_list();
  reset_options();
  reset_run_state();
}

// An eight-field value holds doubles in fields 2 and 4 whatever its kind; through the file
// and the node writer they keep their fractions.
TEST(NodeProperties, EightFieldValueKeepsItsDoublesThroughTheFile) {
  install_layer_services();
  reset_options();
  reset_run_state();
  jtk_reset();
  testsupport::scratch_dir tmp;
  {
    // This block is written and freed before the file is read, so what the export shows further
    // down can come from the file alone.
    gco_block b;
    add_entity(&b, GCO_DESIGN, 'n', create_design(0));
    const int d = add_entity(&b, GCO_DETAIL, 'n', create_detail(0));
    // The kind says integer, but fields 2 and 4, counted from zero, are double cells. Neither the
    // file nor the export may go by the kind alone here.
    b.slots[d].attrs = make_list({make_attr('u', 2, "A_EIGHT", 'i',
                                            {cell_i(1), cell_i(2), cell_d(3.5), cell_i(4), cell_d(5.5),
                                             cell_i(6), cell_i(7), cell_i(8)})});
    const double t[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    add_entity(&b, GCO_DITTO, 'n', create_ditto(2710, d, 1.0, t));
    ASSERT_EQ(write_gco_file(tmp.file("eight.gco").c_str(), 1, b.slots, b.count), 0);
    free_gco_block(&b);
  }
  // The text form breaks its lines where it likes.
  std::string text = testsupport::read_file(tmp.file("eight.gco"));
  // A line break could fall inside the sought value, so the breaks are removed before the search.
  std::erase(text, '\n');
  // After the name come the kind as its character code, 105 for 'i', the count 8, and then the
  // values with 3.5 and 5.5 intact.
  EXPECT_NE(text.find("A_EIGHT,105,8,1,2,3.5,4,5.5,6,7,8"), std::string::npos) << text;
  gco_block b;
  // The reader returns the number of entities: the design, the detail and the ditto.
  ASSERT_EQ(read_gco_file(tmp.file("eight.gco").c_str(), &b), 3);
  put_gco_block_dmtk(tmp.file("p").c_str(), &b);
  ASSERT_NE(jt_run.root, nullptr);
  auto* inst = static_cast<JtkInstance*>(jt_run.root->getChild(0));
  JtkHierarchy* part = inst->getInstancedNode();
  ASSERT_EQ(part->numProperties(), 1);
  JtkString key, value;
  part->getProperty(0, key, value);
  EXPECT_EQ(key.bytes(), "A_EIGHT");
  // The doubles must also survive the text conversion: read as integer cells, 3.5 and 5.5 would
  // lose their fractions.
  EXPECT_EQ(value.bytes(), "1 2 3.5 4 5.5 6 7 8");
  free_gco_block(&b);
  jtk_reset();
  reset_options();
  reset_run_state();
}

}  // namespace
