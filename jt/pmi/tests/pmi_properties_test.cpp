// The fidelity properties of a PMI entity (sizes of the geometry its annotation names, on a
// unit cube) and the PMI counts of a model view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "brep/layer_services.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "gco/records/graphics.h"
#include "gco/typed_attributes.h"
#include "jt/pmi/pmi_associations.h"
#include "jt/pmi/pmi_properties.h"
#include "platform/jt/jtk.h"
#include "platform/jt/standin.h"
#include "support/fixtures.h"
#include "testsupport/run_log_capture.h"

using fixtures::add_entity;

namespace {

// The pairs keep the entity's own index order, so a comparison with this list checks the order of
// the properties as well as their texts.
std::vector<std::pair<std::string, std::string>> properties(JtkPMIGenericEntity* e) {
  std::vector<std::pair<std::string, std::string>> out;
  for (int i = 0; i < e->numProperties(); ++i) {
    JtkString key, value;
    e->getAttrProperty(i, key, value);
    out.emplace_back(key.bytes(), value.bytes());
  }
  return out;
}

// Each test works on its own block holding one cube and on a new part. The options are global and
// the tests change them, so they are reset on both sides of a test.
class PmiProperties : public ::testing::Test {
 protected:
  void SetUp() override {
    install_layer_services();
    reset_options();
    jtk_reset();
    cube = fixtures::add_cube(&block);
    part = JtkEntityFactory::createPart("p", 0);
  }
  void TearDown() override {
    free_gco_block(&block);
    jtk_reset();
    reset_options();
  }
  gco_block block;
  fixtures::cube_ids cube;
  JtkPart* part = nullptr;
};

TEST_F(PmiProperties, FidelityPropertiesSumTheNamedGeometryInMillimetres) {
  testsupport::run_log_capture log;
  progress_log.errors = 1;
  const int dim = add_entity(&block, GCO_DIMENSION2, 'n', create_dimension2(0));
  // Faces 0 and 1 (face 0 twice) and edge 0 by the text, edge 1 by a datum, a point ignored.
  const std::string f0 = std::to_string(block.slots[cube.faces[0]].id);
  // Face 0 is named twice, yet the area expected below is that of two squares and not three: a
  // repeated face counts once. The VERTEX pair adds neither area nor length.
  const std::string text = "FACE," + f0 + ",FACE," + std::to_string(block.slots[cube.faces[1]].id) + ",EDGE," +
                           std::to_string(block.slots[cube.edges[0]].id) + ",FACE," + f0 + ",VERTEX,1";
  add_text_attribute_u(&block, dim, AT_TYPE_ATTR_CODE, "AT-TYPE", text.c_str());
  auto* d = static_cast<gco::dimension2*>(block.slots[dim].record);
  // Edge 1 is reached only through the he_id of this datum. Together with edge 0 from the text it
  // makes the length of 2, so losing either source would halve the result.
  d->ndatum = 1;
  d->datum = new gco::dim_datum*[1];
  d->datum[0] = new gco::dim_datum;
  d->datum[0]->he_id = cube.edges[1];
  d->datum[0]->type = 8;
  auto* entity = static_cast<JtkPMIGenericEntity*>(JtkEntityFactory::createPMI(JtkPMI_DIMENSION, part));

  // Level 1 adds nothing. The entity is therefore still empty when level 2 adds its three
  // properties, and the size check below would catch anything written here.
  jt_options.pmi_if_level = 1;
  EXPECT_EQ(add_pmi_fidelity_properties(&block, dim, entity), 0);
  jt_options.pmi_if_level = 2;
  // The factor applies once to a length and twice to an area: 2 * 25.4 = 50.8 mm and 2 * 25.4 *
  // 25.4 = 1290.32 mm2.
  run_options.units_factor = 25.4;
  EXPECT_EQ(add_pmi_fidelity_properties(&block, dim, entity), 3);
  const auto got = properties(entity);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].first, "CAD_PMI_ASSOCIATED_GEOM_AREA");
  EXPECT_EQ(got[1].first, "CAD_PMI_ASSOCIATED_GEOM_LENGTH");
  // A textless dimension2 of no known kind.
  EXPECT_EQ(got[2].first, "CAD_PMI_STRING");
  EXPECT_EQ(got[2].second, "TXT");
  // Two unit squares and two unit edges, in inches.
  EXPECT_NEAR(std::strtod(got[0].second.c_str(), nullptr), 2 * 25.4 * 25.4, 1e-9);
  // strtod stops at the blank after the number, so the unit has to be checked on its own.
  EXPECT_EQ(got[0].second.substr(got[0].second.size() - 4), " mm2");
  EXPECT_NEAR(std::strtod(got[1].second.c_str(), nullptr), 2 * 25.4, 1e-12);
  EXPECT_EQ(got[1].second.substr(got[1].second.size() - 3), " mm");
}

TEST_F(PmiProperties, ModelViewCountsTheKindsItShows) {
  // Types 0 and 24 count as DIM, 10 as FCF and 9 as TXT. The last row is a second type 0 whose
  // slot is dead; if it were counted, DIM would be 3 instead of 2.
  const struct {
    int dim_type;
    bool live;
  } shown[] = {{0, true}, {10, true}, {24, true}, {9, true}, {0, false}};
  const int view = add_entity(&block, GCO_VIEW_3D, 'n', nullptr);
  for (const auto& s : shown) {
    gco::dimension2* d = create_dimension2(0);
    d->dim_type = s.dim_type;
    const int id = add_entity(&block, GCO_DIMENSION2, 'n', d);
    // The slot stays in the block and the view still names its index; only the id of -1 tells that
    // the entity is gone.
    if (!s.live) block.slots[id].id = -1;
    add_int_attribute_u(&block, view, 30301, "view_visible_pmi", id);
  }
  add_int_attribute_u(&block, view, 30301, "view_visible_pmi", cube.point);  // no annotation
  add_int_attribute_u(&block, view, 30301, "view_visible_pmi", 100000);     // outside the block
  auto* mv = static_cast<JtkPMIGenericEntity*>(JtkEntityFactory::createPMI(JtkPMI_MODEL_VIEW, part));
  // This call must leave the entity untouched, since the list compared below has room for one set
  // of counts only.
  EXPECT_EQ(add_pmi_count_properties(&block, view, mv), 0);  // fidelity level 0
  jt_options.pmi_if_level = 1;
  EXPECT_EQ(add_pmi_count_properties(&block, view, mv), 3);
  // The counts come in the order DIM, TXT, FCF, although the view names the FCF before the TXT.
  // The three entries it cannot count add no property of their own.
  EXPECT_EQ(properties(mv), (std::vector<std::pair<std::string, std::string>>{
                                {"CAD_PMI_DIM_COUNT", "2"}, {"CAD_PMI_TXT_COUNT", "1"}, {"CAD_PMI_FCF_COUNT", "1"}}));
}

TEST(PmiKindWord, ByDimType) {
  const std::pair<int, const char*> rows[] = {{0, "DIM"},  {1, "DIM"},  {2, "DIM"},  {24, "DIM"}, {9, "TXT"},
                                              {23, "TXT"}, {27, "TXT"}, {8, "TXT"},  {10, "FCF"}, {11, "DTM"},
                                              {12, "TGT"}, {14, "SRF"}, {15, "WLD"}, {26, "WLD"}, {-1, "TXT"}};
  // The type is streamed because the rows share one line, and a failure would otherwise not tell
  // which of them broke. The row of -1 pins the word for a negative type, TXT.
  for (const auto& r : rows) EXPECT_STREQ(pmi_kind_word(r.first), r.second) << r.first;
}

}  // namespace
