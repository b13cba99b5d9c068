// What a model view shows: the mask walk over root entities and detail members through
// dittos, the leaf and child rules, and what ends in the design group and as instances.
#include "jt/pmi/view_visibility.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/bsolid.h"
#include "gco/records/design.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/face.h"
#include "gco/records/view_3d.h"
#include "gco/typed_attributes.h"
#include "jt/geometry/jt_run_tables.h"
#include "jt/pmi/jt_pmi_writers.h"
#include "jt/pmi/model_views.h"
#include "platform/jt/jtk.h"
#include "platform/jt/standin.h"
#include "support/fixtures.h"
#include "testsupport/run_log_capture.h"

using fixtures::add_entity;

namespace {

constexpr int kNode = 31;
// Nine values of an identity rotation followed by a zero translation, so dittos place their detail
// unmoved.
const double kEye[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// Gives a test a fresh block, part and run tables. Slot numbers follow the order of the adds, and
// the design goes in first, so a lone solid() takes slots 1 and 2 for its faces and 3 for itself.
// The expected item lists hold these slot numbers.
class ViewVisibility : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_options();
    jtk_reset();
    reset_jt_run_values();
    part = JtkEntityFactory::createPart("p", 0);
    part->setId(kNode);
    // Turns on the info and debug lines, so the walk's messages are exercised too.
    progress_log.info = progress_log.debug = 1;
    add_entity(&block, GCO_DESIGN, 'n', create_design(0), 700);
  }
  void TearDown() override {
    free_gco_block(&block);
    jtk_reset();
    reset_jt_run_values();
    reset_options();
  }
  // A solid of two faces at the root (or inside a detail: subordinate 'g').
  int solid(char sub = 'n') {
    // The stored id is 800 plus the slot number (slot 1 gets 801), so a mix-up between slots and
    // ids can't pass unnoticed. The 'g' keeps the faces out of the root walk, which takes only 'n'
    // entities.
    const int f1 = add_entity(&block, GCO_FACE, 'g', create_face(0), 800 + block.count);
    const int f2 = add_entity(&block, GCO_FACE, 'g', create_face(0), 800 + block.count);
    const int32_t n[1] = {2}, ids[2] = {f1, f2};
    // Maps the face ids to the part's node, as getBForA expects when faces are looked up by id.
    for (int f : {f1, f2}) jt_run.part_mapping->addTo(block.slots[f].id, kNode);
    return add_entity(&block, GCO_BSOLID, sub, create_bsolid(2400, 1, 1, n, ids), 800 + block.count);
  }
  int detail(std::vector<int32_t> members) {
    return add_entity(&block, GCO_DETAIL, 'n', create_detail(2700, static_cast<int>(members.size()), members.data()),
                      800 + block.count);
  }
  int ditto(int detail_id, char sub = 'n') {
    return add_entity(&block, GCO_DITTO, sub, create_ditto(2710, detail_id, 1, kEye), 800 + block.count);
  }
  // The view with a mask of n bits over the block; `hidden` ids get a clear bit.
  int view(std::vector<int> hidden, int n = -1) {
    const int v = add_entity(&block, GCO_VIEW_3D, 'n', create_view_3d(0), 900);
    // By default the mask covers the view itself too, because the view was added just above. A
    // smaller n leaves the last entities without a bit of their own.
    if (n < 0) n = block.count;
    std::vector<unsigned char> bits(bitmask_bytes(n), 0xff);
    // Bits run from the high end of each byte, as mask::set reads them: slot 10 clears 0x20 in
    // byte 1.
    for (int h : hidden) bits[h / 8] &= static_cast<unsigned char>(~(1 << (7 - h % 8)));
    append_view_vis_bitmask(&block, v, n, bits.data());
    return v;
  }
  void hide_in_model(int id) { block.slots[id].header->visible = 'n'; }
  int status_of(int v) {
    // The walk sees only slots below this count, so it must be set after the last entity is added.
    jt_run.initial_entity_count = block.count;
    view_geometry g;
    // -5 is a value the walk never sets, so a status that was not written would show.
    int status = -5;
    collectVisibleViewGeometry(part, block.slots, v, g, &status);
    items = g.items;
    return status;
  }
  // The view written through associateViewGeometry with a design group of its own.
  int associate(int v, JtkPMIDesignGroup** group) {
    jt_run.initial_entity_count = block.count;
    // The group must exist before the call, which finds it by id among the part's PMI entities.
    const int gid = createDesignGroup(part, "g", group);
    int r = -5;
    associateViewGeometry(part, 50, gid, v, nullptr, block.slots, &r);
    return r;
  }

  gco_block block;
  JtkPart* part = nullptr;
  std::vector<int> items;
};

// With nothing hidden the status stays 1 and associateViewGeometry returns before it touches the
// group.
TEST_F(ViewVisibility, AllBitsSetRecordsNothing) {
  solid();
  const int v = view({});
  JtkPMIDesignGroup* g = nullptr;
  EXPECT_EQ(associate(v, &g), 1);
  EXPECT_EQ(g->numEntities(), 0);
  EXPECT_EQ(part->numPMIAssociations(), 0);
  // No mask at all: the same.
  const int bare = add_entity(&block, GCO_VIEW_3D, 'n', create_view_3d(0), 901);
  EXPECT_EQ(status_of(bare), 1);
}

// The hidden solid is slot 3 and the shown one slot 6, so its faces in slots 4 and 5 go into the
// group. No ditto is met, which leaves the result at -1.
TEST_F(ViewVisibility, AHiddenRootSolidAddsTheVisibleOnesFaces) {
  const int hidden = solid();
  solid();
  const int v = view({hidden});
  JtkPMIDesignGroup* g = nullptr;
  EXPECT_EQ(associate(v, &g), -1);  // no instance: the caller associates the whole part
  EXPECT_EQ(g->numEntities(), 2);
  EXPECT_EQ(part->numPMIAssociations(), 1);  // the design group with the view
  const std::string calls = jtk_call_log_text();
  EXPECT_EQ(calls.find("$$NGID"), std::string::npos) << calls;  // root faces carry no path
}

TEST_F(ViewVisibility, AWhollyVisibleLeafBecomesOneInstance) {
  const int member = solid('g');
  const int leaf = detail({member});
  const int occurrence = ditto(leaf);
  // Without a hidden entity the status would be 1 and the occurrence would not be recorded.
  const int hidden = solid();
  const int v = view({hidden});
  JtkPMIDesignGroup* g = nullptr;
  testsupport::run_log_capture log;
  EXPECT_EQ(associate(v, &g), 0);
  EXPECT_EQ(g->numEntities(), 0);
  EXPECT_EQ(part->numPMIAssociations(), 1);
  EXPECT_NE(jtk_call_log_text().find("addPMIAssociation #1(99,"), std::string::npos) << jtk_call_log_text();
  EXPECT_EQ(status_of(v), 0);
  // The item is the ditto itself, not the solid in its detail, because no member of that leaf is
  // hidden.
  EXPECT_EQ(items, (std::vector<int>{occurrence}));
}

TEST_F(ViewVisibility, LeafRuleAndHiddenMembers) {
  struct row {
    const char* what;
    int mixed_vis;        // the leaf rule (1 on)
    char member_flag;     // the hidden member's visible flag
    int status;
  } rows[] = {
      {"rule on: a hidden member of a shown leaf counts as shown", 1, 'y', 1},
      {"rule off, member shown in the model", 0, 'y', 0},
      {"rule off, member hidden in the model too", 0, 'n', 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // Each row starts again from an empty block, so that dittos and views of the row before don't
    // join the walk.
    free_gco_block(&block);
    add_entity(&block, GCO_DESIGN, 'n', create_design(0), 700);
    jt_options.view_part_mixed_vis = r.mixed_vis;
    const int a = solid('g'), b = solid('g');
    const int leaf = detail({a, b});
    ditto(leaf);
    // This flag is the model's own visibility, apart from the view's mask. A member whose bit is
    // clear makes the status 0 only if the model would have shown it.
    block.slots[a].header->visible = r.member_flag;
    EXPECT_EQ(status_of(view({a})), r.status);
    if (r.status == 0) {
      EXPECT_EQ(items, (std::vector<int>{b}));  // the visible member, not the occurrence
    }
  }
}

// The outer ditto is shown and its only member, sub, is hidden in both mask and model. The status
// then depends on whether the search below sub may run: it finds inner with flag 'y', although
// inner's mask bit is clear.
TEST_F(ViewVisibility, HiddenDittoWithAShownDescendant) {
  for (int check : {1, 0}) {
    SCOPED_TRACE(check);
    free_gco_block(&block);
    add_entity(&block, GCO_DESIGN, 'n', create_design(0), 700);
    jt_options.view_child_check_visible = check;
    const int inner = solid('g');  // flag 'y'
    const int leaf = detail({inner});
    const int sub = ditto(leaf, 'g');
    hide_in_model(sub);
    const int upper = detail({sub});
    ditto(upper);
    EXPECT_EQ(status_of(view({sub, inner, leaf})), check ? 0 : 1);
  }
}

TEST_F(ViewVisibility, ALateDittoTakesItsDetailsBit) {
  const int member = solid('g');
  const int leaf = detail({member});
  const int hidden = solid();
  const int n = block.count;  // the mask covers everything so far
  // Takes slot 8 while the mask has bits 0 to 7, so bit 4, that of its detail, decides for it.
  const int late = ditto(leaf);
  const int v = view({hidden}, n);
  EXPECT_EQ(status_of(v), 0);
  EXPECT_EQ(items, (std::vector<int>{late}));
  // With the detail's bit clear the late ditto is hidden too.
  EXPECT_EQ(status_of(view({hidden, leaf}, n)), 0);
  // The status is 0 because of the clear bits, yet nothing is left to show.
  EXPECT_TRUE(items.empty());
}

TEST_F(ViewVisibility, ADittoInsideItsOwnDetailIsNotEntered) {
  // Ditto and detail need each other's slot number, so the detail is made empty first and its
  // record replaced once the ditto exists.
  const int d = detail({});
  const int self = ditto(d);
  free_detail(reinterpret_cast<gco::detail**>(&block.slots[d].record));
  const int32_t m[1] = {self};
  block.slots[d].record = create_detail(2700, 1, m);
  testsupport::run_log_capture log;
  const int hidden = solid();
  EXPECT_EQ(status_of(view({hidden})), 0);
  EXPECT_TRUE(log.has("cycle not entered")) << log.str();
  // With flag 'y' the ditto would count as a visible child at once. Hidden, it forces the search
  // into the cycle, which must end with 0.
  hide_in_model(self);
  EXPECT_EQ(hasVisibleChild(block.slots, self), 0);
}

TEST(ViewVisibilityFaces, RelatedFacesAreASetOfInts) {
  gco_block block;
  const int s = add_entity(&block, GCO_CYLINDER, 'n', nullptr, 5);
  add_text_attribute_u(&block, s, 30304, "capture_related_geom_ents", "12,7,12,x9,3");
  // This test has no fixture to reset the run values, so it puts them back itself.
  jt_run_values saved = jt_run;
  jt_run.initial_entity_count = block.count;
  // The second 12 collapses in the set, and "x9" reads as 0 because it does not start with a
  // digit.
  EXPECT_EQ(getCaptureRelatedFaces(block.slots, s), (std::set<int>{0, 3, 7, 12}));
  jt_run = saved;
  block.slots[s].record = nullptr;
  free_gco_block(&block);
}

}  // namespace

namespace {

// Through the model-view writer: a view that hides something and shows no instance has
// the whole part associated with it; with modelviews_off nothing is grouped.
class ViewVisibilityWriter : public ViewVisibility {};

TEST_F(ViewVisibilityWriter, HiddenGeometryAssociatesTheWholePart) {
  const int hidden = solid();
  solid();
  const int v = view({hidden});
  jt_run.initial_entity_count = block.count;
  for (int armed : {0, 1}) {
    SCOPED_TRACE(armed);
    jtk_clear_faults();
    // Drops the view captured in the round before, so that writeModelViews adds exactly one.
    reset_model_view_captures();
    // The first association is the design group with the view and must succeed; only the second
    // one fails.
    if (armed) jtk_fault("addPMIAssociation", 2, 0, 0);  // the second: the whole part
    captureModelView(part, block.slots, v);
    testsupport::run_log_capture log;
    const int before = part->numPMIEntities(JtkPMI_MODEL_VIEW);
    writeModelViews(part, block.slots);
    EXPECT_EQ(part->numPMIEntities(JtkPMI_MODEL_VIEW), before + 1);  // kept either way
    EXPECT_EQ(log.has("Error associating Part Instance to Model View\n"), armed == 1) << log.str();
    EXPECT_NE(jtk_call_log_text().find("addPMIAssociation #1(100,"), std::string::npos);
  }
  jtk_clear_faults();
  jt_options.modelviews = 0;
  reset_model_view_captures();
  // The rounds above have left groups on the part, so the check compares with this count rather
  // than with zero.
  const int groups = part->numPMIEntities(JtkPMI_DESIGN_GROUP);
  captureModelView(part, block.slots, v);
  writeModelViews(part, block.slots);
  EXPECT_EQ(part->numPMIEntities(JtkPMI_DESIGN_GROUP), groups);
}

}  // namespace

namespace {

TEST_F(ViewVisibility, AnInstanceCarriesItsDittoPathAsLinks) {
  const int member = solid('g');
  const int leaf = detail({member});
  const int occurrence = ditto(leaf);
  const int hidden = solid();
  const int v = view({hidden});
  JtkAssembly* node = JtkEntityFactory::createAssembly("asm");
  node->setId(kNode);
  JtkInstance* inst = JtkEntityFactory::createInstance("occ", part);
  inst->setId(occurrence);  // node ids of occurrences are their dittos' GCO ids
  // The occurrence has to hang below the node passed to associateViewGeometry for its ditto path
  // to be turned into links.
  node->addChild(inst);
  jt_run.initial_entity_count = block.count;
  const int gid = createDesignGroup(node, "g", nullptr);
  int r = -5;
  associateViewGeometry(node, 50, gid, v, nullptr, block.slots, &r);
  EXPECT_EQ(r, 0);
  const std::string calls = jtk_call_log_text();
  EXPECT_NE(calls.find("addLink"), std::string::npos) << calls;
  EXPECT_NE(calls.find("addPMIAssociation #2(99,"), std::string::npos) << calls;
}

}  // namespace
