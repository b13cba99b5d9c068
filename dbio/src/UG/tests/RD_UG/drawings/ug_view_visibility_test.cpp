// View visibility masks: the bit order, layer masks and layer 9999, per-view states, PMI by
// occurrence and its cross-references, ditto members and edge curves, the NX-type match, and
// the mask of listed NX objects (bodies through their faces).

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/drawings/ug_view_visibility.h"
#include "framework/options.h"
#include "gco/attribute_codes.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/edge.h"
#include "gco/records/point.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

// Checks how the read decides which slots of a block are shown in one 3D view and packs the answer
// into a bitmask attribute on that view's slot. The tests build a block by hand with add(), attach
// states or layer masks, pass a list of shown tags to the functions under test and read the result
// back, mostly through mask(). Slots refer to each other by index while the lists hold NX tags
// matched against slot ids, so the two must not be mixed. The read state outlives a test and is
// reset before and after each one.
struct ug_view_visibility : ug_fixture {
  gco_block block;
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
  }
  void TearDown() override {
    free_gco_block(&block);
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
  // A slot with id `id` (unlike its index), model realm, shown, standalone.
  int add(int id, int type, int layer = 1, char usage = 'n', void* record = nullptr) {
    if (block.count >= block.capacity) grow_gco_block(&block, block.count + 4);
    // Taken only after any growth, so the reference points into the block's current array.
    gco_slot& s = block.slots[block.count];
    s.id = id;
    s.header = create_entity_header(600, type, layer, 'm', 'y', 'y', usage);
    s.record = record ? record : type == GCO_POINT ? static_cast<void*>(create_point(0)) : nullptr;
    return block.count++;
  }
  void state(int entity, int view, int value) {
    // The state names its view by index and by id, so the view's slot must be added before this is
    // called.
    const int32_t v[3] = {view, block.slots[view].id, value};
    ASSERT_EQ(add_int_arr_attribute_k_u(&block, entity, ATTR_CODE_OBJ_3D_VIEW_VIS,
                                        "QV_GCO_OBJ_3D_VIEW_VIS", 3, v, 'k'),
              0);
  }
  // The bytes of the view's last mask, and its bit count.
  std::vector<int> mask(int view, int* nbits = nullptr) {
    // An empty result means the view has no mask, and nbits is then left untouched. When there are
    // several masks, each one found replaces the one before it.
    const attributes* l = block.slots[view].attrs;
    std::vector<int> out;
    for (int k = 0; l && k < l->count; ++k) {
      const attribute& a = l->items[k];
      if (a.code != ATTR_CODE_VIEW_VIS_BITMASK) continue;
      out.clear();
      for (int b = 0; b < bitmask_bytes(a.values[0].i); ++b) out.push_back(a.values[1].bits[b]);
      if (nbits) *nbits = a.values[0].i;
    }
    return out;
  }
  // Kept in slot order, so a position in this list is also a slot index; the first test relies on
  // that when it erases an entry.
  std::vector<tag_t> ids() const {
    std::vector<tag_t> t;
    for (int i = 0; i < block.count; ++i) t.push_back(static_cast<tag_t>(block.slots[i].id));
    return t;
  }
};

TEST_F(ug_view_visibility, bits_follow_layers_states_and_the_original_layer) {
  const int layers[15] = {1, 2, 2, 2, 2, 2, 2, 256, 0, 5, 257, 9999, 3, 3, 3};
  for (int i = 0; i < 15; ++i) add(500 + i, GCO_POINT, layers[i]);
  const int other = add(700, GCO_VIEW_3D);  // slot 15
  const int view = add(701, GCO_VIEW_3D);   // slot 16
  // With slots 1 to 6 hidden, only the two ends of byte 0 remain: slot 0 gives 0x80 and slot 7
  // gives 0x01, together 0x81, which pins the bit order.
  for (int i = 1; i <= 6; ++i) block.slots[i].header->visible = 'n';
  state(13, other, 2);                         // only in the other view
  state(14, other, 2);                         // ... but shown in this one too
  state(14, view, 1);
  std::vector<tag_t> shown = ids();
  shown.erase(shown.begin() + 12);             // slot 12 not listed
  ASSERT_EQ(view_visible_pmi(block.count, &block, view, "V1", static_cast<int>(shown.size()),
                             shown.data()),
            0);
  int nbits = 0;
  // 0: bit 7 of byte 0; 7: bit 0; 9: bit 6 of byte 1; 11 (layer 9999): bit 4; 14: bit 1.
  // Layers 0 and 257 never; slot 13 hidden by its state in the other view.
  EXPECT_EQ(mask(view, &nbits), (std::vector<int>{0x81, 0x52, 0x00}));
  // One bit per slot, and 17 bits take 17 / 8 + 1 = 3 bytes. The two view slots, 15 and 16, are
  // listed, visible and on layer 1, yet get no bit.
  EXPECT_EQ(nbits, 17);
  EXPECT_TRUE(logged(" Processing Visible Objects in View 'V1' based on entity AND layer visibility"));

  // Without the original-layer option layer 9999 is not shown.
  nx_read_options.use_assy_original_layer = 0;
  ASSERT_EQ(view_visible_pmi(block.count, &block, view, "V1", static_cast<int>(shown.size()),
                             shown.data()),
            0);
  EXPECT_EQ(mask(view), (std::vector<int>{0x81, 0x42, 0x00}));
  // An empty list makes no mask.
  const int bare = add(702, GCO_VIEW_3D);
  EXPECT_EQ(view_visible_pmi(block.count, &block, bare, "V2", 0, nullptr), 0);
  EXPECT_TRUE(mask(bare).empty());
}

TEST_F(ug_view_visibility, pmi_by_its_prototype_gets_cross_references_and_masks_hide_layers) {
  add(1, GCO_POINT);
  const int pmi = add(801, GCO_DIMENSION2, 4);
  const int hidden_pmi = add(802, GCO_DIMENSION2, 5);
  const int view = add(900, GCO_VIEW_3D);
  std::vector<int32_t> layers(256, 1);
  // The array starts at layer 1, so layer n is at index n - 1.
  layers[4] = 0;  // layer 5 not shown
  ASSERT_EQ(add_view_layer_mask_attr(&block, view, 256, layers.data()), 0);
  // A second layer mask on the same view is reported with 1, and a dimension slot in the view's
  // place with -1.
  EXPECT_EQ(add_view_layer_mask_attr(&block, view, 256, layers.data()), 1);
  EXPECT_EQ(add_view_layer_mask_attr(&block, pmi, 256, layers.data()), -1);
  // The shown list holds only the prototype 811, so slot 801 can be found only through this pair.
  ug_read_state.pmi_occurrences.push_back({801, 811});  // occurrence, prototype
  const tag_t shown[2] = {811, 802};
  ASSERT_EQ(view_visible_pmi(block.count, &block, view, "V", 2, shown), 0);
  // Slot 1 gives bit 6, 0x40. Slot 2 is listed under its own id, but its layer 5 is switched off
  // in the view's mask.
  EXPECT_EQ(mask(view), (std::vector<int>{0x40}));
  // The reference is stored both ways, each side holding the other's slot index; a PMI hidden by
  // its layer gets none.
  EXPECT_EQ(has_int_attr_value(&block, pmi, ATTR_CODE_VIEW_VISIBLE_PMI, view), -2);
  EXPECT_EQ(has_int_attr_value(&block, view, ATTR_CODE_VIEW_VISIBLE_PMI, pmi), -2);
  EXPECT_EQ(has_int_attr_value(&block, hidden_pmi, ATTR_CODE_VIEW_VISIBLE_PMI, view), 0);
  // One value equal: -2; three values, the first equal: 0.
  const int32_t three[3] = {7, 8, 9};
  add_int_arr_attribute_u(&block, 0, 555, "three", 3, three);
  add_int_attribute_u(&block, 0, 556, "one", 7);
  EXPECT_EQ(has_int_attr_value(&block, 0, 555, 7), 0);
  EXPECT_EQ(has_int_attr_value(&block, 0, 556, 7), -2);
  EXPECT_EQ(has_int_attr_value(&block, 0, 556, 8), 0);
}

TEST_F(ug_view_visibility, ditto_members_and_edge_curves_by_the_component) {
  add(1, GCO_POINT);
  const int curve = add(31, GCO_STRING);
  gco::edge* e = create_edge(0);
  // Links by slot index. The curve's id is not in the shown list, so its bit can come only through
  // this edge.
  e->curvid = curve;
  const int edge = add(32, GCO_EDGE, 1, 'g', e);
  const int shown = add(33, GCO_POINT, 1, 'g');
  const int hidden = add(34, GCO_POINT, 1, 'g');
  const int32_t members[3] = {edge, shown, hidden};
  const int detail = add(35, GCO_DETAIL, 1, 'n', create_detail(2700, 3, members));
  gco::ditto* d = create_ditto(0);
  d->detail_id = detail;
  const int ditto = add(36, GCO_DITTO, 1, 'g', d);
  // The component's tag is stored negated, while the shown list below holds it as positive 4242.
  block.slots[ditto].second_id = -4242;  // the component
  const int view = add(37, GCO_VIEW_3D);
  state(hidden, view, 0);
  const tag_t listed[1] = {4242};
  ASSERT_EQ(view_visible_pmi(block.count, &block, view, "V", 1, listed), 0);
  std::vector<int> bits = mask(view);
  // Slot i is bit 7 - i % 8 of byte i / 8. Here slots 1, 2, 3 and 6 are set, so byte 0 is 0x40 +
  // 0x20 + 0x10 + 0x02 = 0x72.
  auto on = [&bits](int i) { return (bits[i / 8] >> (7 - i % 8)) & 1; };
  EXPECT_EQ(on(ditto), 1);
  EXPECT_EQ(on(edge), 1);
  EXPECT_EQ(on(curve), 1);
  EXPECT_EQ(on(shown), 1);
  EXPECT_EQ(on(hidden), 0);
  EXPECT_EQ(on(detail), 0);
  // A stored state of 0 means hidden, while -1 means that no state is stored for this view;
  // callers must keep the two apart.
  EXPECT_EQ(find_view_vis_state(0, &block, hidden, view), 0);
  EXPECT_EQ(find_view_vis_state(0, &block, shown, view), -1);
  EXPECT_EQ(set_ditto_member_vis_bits(&block, 8, shown, view, "V", nullptr, nullptr, 0), -1);
}

TEST_F(ug_view_visibility, nx_types_match_their_gco_types) {
  const int point = add(11, GCO_POINT), line = add(12, GCO_STRING), conic = add(13, GCO_CONIC),
            spline = add(14, GCO_PCURVE), dim = add(15, GCO_DIMENSION2);
  struct row {
    int nx_type, slot, match;
  };
  // Several NX types may share one GCO type. The last three rows must fail: type 3 matches the
  // string slot but not the point.
  const row rows[] = {{2, point, 1}, {3, line, 1},  {5, conic, 1}, {6, conic, 1},
                      {9, spline, 1}, {13, dim, 1}, {25, dim, 1},  {26, dim, 1},
                      {202, dim, 1},  {10, dim, 0}, {3, point, 0}, {70, point, 0}};
  for (const row& r : rows)
    EXPECT_EQ(nx_type_matches_gco_type(1, &block, r.slot, r.nx_type), r.match) << r.nx_type;
}

TEST_F(ug_view_visibility, listed_objects_and_bodies_through_their_faces) {
  // The other tests on this fixture work on the block alone; this one needs a session because the
  // types of the listed tags are looked up in NX.
  start();
  tag_t part = 0;
  ASSERT_EQ(UF_PART_new(path("v.prt").c_str(), UF_PART_metric, &part), 0);
  const double corner[3] = {0, 0, 0};
  char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("2"), const_cast<char*>("3")};
  tag_t feature = 0, body = 0;
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &feature), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(feature, &body), 0);
  nx_list_p faces = nullptr;
  tag_t face = 0;
  ASSERT_EQ(UF_MODL_ask_body_faces(body, &faces), 0);
  ASSERT_EQ(UF_MODL_ask_list_item(faces, 0, &face), 0);
  // Only the list is freed; the face tag copied out of it stays valid.
  UF_MODL_delete_list(&faces);
  add(1, GCO_POINT);
  const int b = add(static_cast<int>(body), GCO_BSOLID);
  const int f = add(static_cast<int>(face), GCO_FACE, 1, 'g');
  const int view = add(99, GCO_VIEW_3D);
  // 16 bits: three bytes. A body alone does not count; with its face it does.
  const tag_t body_only[2] = {body, 999999};
  // The bit count is passed in and need not equal the block's four slots. The unknown tag 999999
  // is logged and skipped, and the call still returns 0.
  ASSERT_EQ(create_view_vis_attr(16, &block, view, "A", body_only, 2), 0);
  int nbits = 0;
  EXPECT_EQ(mask(view, &nbits), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(nbits, 16);
  EXPECT_TRUE(logged("error getting object type for UG entity 999999"));
  const tag_t both[2] = {body, face};
  ASSERT_EQ(create_view_vis_attr(16, &block, view, "A", both, 2), 0);
  // The body is slot 1 and the face slot 2, so byte 0 is 0x40 | 0x20 = 0x60.
  EXPECT_EQ(mask(view), (std::vector<int>{(1 << (7 - b)) | (1 << (7 - f)), 0, 0}));
  EXPECT_EQ(create_view_vis_attr(-1, &block, view, "A", both, 2), -1);
}

}  // namespace
