// Objects and bodies a 3D view shows, per-view states kept once per view, and the slot
// look-ups by an NX tag.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/drawings/ug_view_visibility.h"
#include "dbio/src/UG/RD_UG/views/ug_view_objects.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/point.h"
#include "gco/records/view_3d.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

constexpr double kIdentity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// Each test gets a new metric part and an empty gco block. A slot's index in the block serves as
// its gco id, while the slot's id field holds the NX tag, so the order of put calls fixes the ids
// that tests expect. The read state, the read options and the debug level are shared by the whole
// process, so they are reset before and after each test.
struct view_objects : ug_fixture {
  tag_t part = 0;
  gco_block b;
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    nx_read_options = nx_read_options_rec{};
    progress_log.debug = 1;
    start();
    // A fatal failure here makes gtest skip the test body, though TearDown still runs, so the
    // clean-up has to work with an empty block and no part.
    ASSERT_EQ(UF_PART_new(path("v.prt").c_str(), UF_PART_metric, &part), 0);
  }
  void TearDown() override {
    free_gco_block(&b);
    reset_ug_read_state();
    nx_read_options = nx_read_options_rec{};
    progress_log.debug = 0;
    ug_fixture::TearDown();
  }
  // Appends an entity of `type` with NX tag `id`; returns its slot.
  int put(int id, int type, int layer = 1, void* record = nullptr) {
    // The new slot is the old count. The block is grown before the slot is written and the count
    // is raised last, so the first entity put gets gco id 0, the next 1.
    const int i = b.count;
    EXPECT_EQ(grow_gco_block(&b, i + 1), 0);
    b.slots[i].id = id;
    b.slots[i].header = create_entity_header(600, type, layer, 'm', 'y', 'y', 'n');
    // A given record wins. Without one, a point gets a fresh record and every other type keeps
    // null, so put(501, GCO_DIMENSION2) makes an entity with a header but no record.
    b.slots[i].record = record ? record : type == GCO_POINT ? create_point(0) : nullptr;
    b.count = i + 1;
    return i;
  }
  int put_view(tag_t tag, const char* name) {
    return put(static_cast<int>(tag), GCO_VIEW_3D, 0, create_view_3d(3401, name, nullptr, nullptr, nullptr));
  }
  static tag_t view(const char* name) {
    tag_t v = 0;
    EXPECT_EQ(UF_VIEW_ask_tag_of_view_name(name, &v), 0);
    return v;
  }
  static tag_t work_view() {
    tag_t v = 0;
    EXPECT_EQ(UF_VIEW_ask_work_view(&v), 0);
    return v;
  }
  // The line is one unit long in x, from x to x + 1, so line(0) and line(5) cover 0 to 1 and 5 to
  // 6 and do not overlap.
  static tag_t line(double x) {
    nx_curve_line l;
    l.start_point[0] = x;
    l.end_point[0] = x + 1;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    return t;
  }
  // (view gco id, view tag, state) of every QV_GCO_OBJ_3D_VIEW_VIS of the entity.
  std::vector<std::vector<int>> states(int id) {
    std::vector<std::vector<int>> got;
    const attributes* l = b.slots[id].attrs;
    // A slot with no attributes has a null list; the test on l turns that into an empty result.
    for (int k = 0; l && k < l->count; ++k)
      if (l->items[k].code == ATTR_CODE_OBJ_3D_VIEW_VIS)
        got.push_back({l->items[k].values[0].i, l->items[k].values[1].i, l->items[k].values[2].i});
    return got;
  }
  std::vector<tag_t> list_objects(int view_id, tag_t v, const char* name) {
    // Both outputs start with values that no proper listing leaves behind: a count of -5 and a
    // pointer to n itself. A listing that returns without setting them can therefore not pass for
    // an empty one, so both must be set on the failure path too.
    int n = -5;
    tag_t* list = reinterpret_cast<tag_t*>(&n);
    EXPECT_EQ(list_vis_objects_in_view(view_id, v, name, &n, &list, &b, b.count), 0) << log();
    std::vector<tag_t> got(list, list + n);
    // The caller owns the listed array and gives it back with delete[], unlike the arrays from UF
    // calls, which go to UF_free.
    delete[] list;
    return got;
  }
};

// The status is 0 when a state is added, 1 when the view already has one and -1 for an entity
// index outside the block. The first state given for a view wins, whatever later calls ask for.
TEST_F(view_objects, a_state_is_kept_once_per_view) {
  // The point takes gco id 0, so the dimension is 1 and the views are 2 and 3, the numbers written
  // out in the expected messages.
  put(900, GCO_POINT);
  const int e = put(501, GCO_DIMENSION2);
  const int v1 = put_view(801, "A"), v2 = put_view(802, "SEC");
  b.slots[v2].second_id = -999;  // a section view with a clip slice
  EXPECT_EQ(set_obj_3d_view_vis(0, &b, e, v1, 801, 1), 0);
  EXPECT_EQ(set_obj_3d_view_vis(0, &b, e, v1, 801, 0), 1);
  EXPECT_TRUE(logged("INFO : attr QV_GCO_OBJ_3D_VIEW_VIS for view 2, gco id 1 has state 1 (no change to 0)\n"));
  EXPECT_EQ(set_obj_3d_view_vis(0, &b, e, v1, 801, 1), 1);
  EXPECT_TRUE(logged("INFO : attr QV_GCO_OBJ_3D_VIEW_VIS for view 2 already exists for gco id 1 with this state 1\n"));
  EXPECT_EQ(set_obj_3d_view_vis(0, &b, e, v2, 802, 0), 0);
  EXPECT_EQ(set_obj_3d_view_vis(0, &b, e, v2, 802, 2), 1);
  EXPECT_TRUE(logged("INFO : attr QV_GCO_OBJ_3D_VIEW_VIS for view 3  (Section ClipSlice), gco id 1 has state 0 (NO "
                     "change to 2)\n"));
  // Five accepted calls leave two attributes. View A keeps 1 although 0 was asked for later, and
  // SEC keeps 0 although 2 was.
  EXPECT_EQ(states(e), (std::vector<std::vector<int>>{{v1, 801, 1}, {v2, 802, 0}}));
  // The block holds slots 0 to 3, so 7 lies past its end and -1 before its start.
  EXPECT_EQ(set_obj_3d_view_vis(0, &b, 7, v1, 801, 1), -1);
  EXPECT_EQ(set_obj_3d_view_vis(0, &b, -1, v1, 801, 1), -1);
}

TEST_F(view_objects, slots_are_found_by_tag_from_the_start_index) {
  put(44, GCO_DITTO);         // 0
  put(44, GCO_DIMENSION2);    // 1
  put(-44, GCO_DITTO);        // 2: a negative id is no match for the first look-up
  put(45, GCO_DITTO);         // 3
  // The look-up by second id ignores the sign: searching for 44 from slot 0 stops at slot 3 with
  // its -44. The look-up by id does not, which is why slot 2 is passed over.
  b.slots[3].second_id = -44;
  put(44, GCO_DITTO);         // 4
  b.slots[4].second_id = 44;
  struct row {
    bool by_id2;
    int type, start, want;
  };
  // In the second row the search starts at 1: slot 1 has the wrong type, slot 2 has id -44, slot 3
  // has 45, so slot 4 is the answer. The last row starts at 9, past the five slots, and finds
  // nothing.
  const row rows[] = {{false, GCO_DITTO, 0, 0},       {false, GCO_DITTO, 1, 4},     {false, GCO_DIMENSION2, 0, 1},
                      {false, GCO_DIMENSION2, 2, -1}, {false, GCO_POINT, 0, -1},    {true, GCO_DITTO, 0, 3},
                      {true, GCO_DITTO, 4, 4},        {true, GCO_DIMENSION2, 0, -1}, {false, GCO_DITTO, 9, -1}};
  for (const row& r : rows) {
    // The preset 77 shows that a miss writes -1 to the index and does not leave it as it was.
    int index = 77;
    const int st = r.by_id2 ? find_gco_slot_by_id2(44, &b, b.count, r.type, r.start, &index)
                            : find_gco_slot_by_id(44, &b, b.count, r.type, r.start, &index);
    EXPECT_EQ(st, r.want < 0 ? -1 : 0) << r.by_id2 << " " << r.type << " " << r.start;
    EXPECT_EQ(index, r.want) << r.by_id2 << " " << r.type << " " << r.start;
  }
  int index = 77;
  // The count passed in limits the search, not the block's own: slot 0 would match, but with 0 in
  // use it is not looked at.
  EXPECT_EQ(find_gco_slot_by_id(44, &b, 0, GCO_DITTO, 0, &index), -1);  // nothing in use
  EXPECT_EQ(index, -1);
}

TEST_F(view_objects, the_work_view_is_fitted_in_place_and_a_dependent_object_listed_once) {
  const tag_t w = work_view();
  char name[NXK_TEXT_BUFSIZE] = {};
  ASSERT_EQ(UF_OBJ_ask_name(w, name), 0);
  const tag_t a = line(0), dep = line(5);
  // This makes the second line the view's own object. The listing meets it as a dependent of the
  // view and must still return it once, after the ordinary line.
  ASSERT_EQ(uc6402(name, dep), 0);
  put(900, GCO_POINT);
  const int v = put_view(w, name);
  // The set-up calls are dropped from the call log, so the checks on ReplaceView and Fit see only
  // what the listing itself called.
  nxk_clear_calls();
  const std::vector<tag_t> got = list_objects(v, w, name);
  EXPECT_EQ(got, (std::vector<tag_t>{a, dep}));
  EXPECT_FALSE(called("Layout::ReplaceView"));
  EXPECT_TRUE(called("View::Fit") || called("ModelingView::Fit")) << testing::PrintToString(routines());
  EXPECT_EQ(work_view(), w);
  EXPECT_TRUE(logged("   View " + std::to_string(static_cast<int>(w)) + " dependent : object " +
                     std::to_string(static_cast<int>(dep))));
}

TEST_F(view_objects, another_view_replaces_the_work_view_and_a_curve_under_a_dimension_slot_gets_no_state) {
  const tag_t top = view("Top");
  const tag_t dep = line(1);
  ASSERT_EQ(uc6402("Top", dep), 0);
  put(900, GCO_POINT);
  // The slot carries the line's tag but claims to be a dimension2. The type in the slot is not
  // enough to earn a state; the NX object behind the tag counts.
  const int d = put(static_cast<int>(dep), GCO_DIMENSION2);  // not a drafting object: no state
  const int v = put_view(top, "Top");
  const std::vector<tag_t> got = list_objects(v, top, "Top");
  EXPECT_EQ(got, std::vector<tag_t>{dep});
  // Top remains the work view when the listing returns. A caller that needs the earlier work view
  // has to set it again.
  EXPECT_EQ(work_view(), top);
  EXPECT_TRUE(called("Layout::ReplaceView"));
  EXPECT_TRUE(states(d).empty());
}

// An 'Original'-layer ditto takes the layer of its first member ditto shown in the view.
TEST_F(view_objects, original_layer_dittos_take_a_shown_member_layer) {
  const tag_t w = work_view();
  char name[NXK_TEXT_BUFSIZE] = {};
  ASSERT_EQ(UF_OBJ_ask_name(w, name), 0);
  put(900, GCO_POINT);                                        // 0
  const int v = put_view(w, name);                            // 1
  // Entry k stands for layer k + 1, so the 0 at index 2 hides layer 3. Layer 11 has no entry in a
  // mask of ten and counts as not shown.
  int32_t mask[10] = {1, 1, 0, 1, 1, 1, 1, 1, 1, 1};          // layer 3 hidden, 11 beyond
  ASSERT_EQ(add_view_layer_mask_attr(&b, v, 10, mask), 0);
  // Members are gco ids, written down here before their slots exist. The put calls below must keep
  // their order, since one more entity in between would shift the ids and point the details at
  // other slots.
  const int32_t hidden_members[2] = {3, 4};
  put(950, GCO_DETAIL, 1, create_detail(2700, 2, hidden_members));  // 2
  put(703, GCO_DITTO, 3, create_ditto(0));                          // 3: layer 3 hidden
  put(704, GCO_DITTO, 11, create_ditto(0));                         // 4: past the mask
  // This ditto refers to the detail in slot 2, whose members lie on the hidden layer 3 and on
  // layer 11. No member is shown, so it keeps 9999, gets no state and is not listed.
  const int keeps = put(705, GCO_DITTO, 9999, create_ditto(2710, 2, 1.0, kIdentity));
  const int32_t members[3] = {3, 7, 8};
  put(951, GCO_DETAIL, 1, create_detail(2700, 3, members));         // 6
  put(707, GCO_DITTO, 2, create_ditto(0));                          // 7: shown
  put(708, GCO_DITTO, 5, create_ditto(0));                          // 8
  // The detail in slot 6 has members 3, 7 and 8. Slot 3 is hidden, slot 7 on layer 2 is the first
  // one shown, so the ditto takes layer 2 and not the 5 of slot 8.
  const int takes = put(709, GCO_DITTO, 9999, create_ditto(2710, 6, 1.0, kIdentity));
  const std::vector<tag_t> got = list_objects(v, w, name);
  EXPECT_EQ(got, std::vector<tag_t>{709});
  EXPECT_EQ(b.slots[keeps].header->layer, 9999);
  EXPECT_TRUE(states(keeps).empty());
  EXPECT_EQ(b.slots[takes].header->layer, 2);
  EXPECT_EQ(states(takes), (std::vector<std::vector<int>>{{v, static_cast<int>(w), 1}}));
  // With the option off the second listing is empty, even though the ditto in the last slot
  // already has layer 2 and a state from the first one.
  nx_read_options.use_assy_original_layer = 0;
  b.slots[keeps].header->layer = 9999;
  EXPECT_TRUE(list_objects(v, w, name).empty());
}

TEST_F(view_objects, an_exception_ends_the_listing_with_nothing_listed) {
  line(0);
  // Top is not the work view, so the listing has to call ReplaceView, where the fault waits. The
  // status is still 0 after the exception, as list_objects checks; only the empty list and the
  // printed line tell of it.
  const tag_t top = view("Top");
  ASSERT_EQ(nxk_fault("Layout::ReplaceView", 1, 990008, 0), 0);
  testing::internal::CaptureStdout();
  const std::vector<tag_t> got = list_objects(0, top, "Top");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(got.empty());
  EXPECT_NE(out.find("ERROR : Exception thrown in 'list_vis_objects_in_view' for view tag " +
                     std::to_string(static_cast<int>(top)) + " Message : "),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(" Code : 990008"), std::string::npos) << out;
}

TEST_F(view_objects, bodies_are_listed_by_prototype_or_their_promotion_mapped_down) {
  tag_t leaf = 0, f = 0;
  ASSERT_EQ(UF_PART_new(path("leaf.prt").c_str(), UF_PART_metric, &leaf), 0);
  const double corner[3] = {0, 0, 0}, o[3] = {0, 0, 0}, m[6] = {1, 0, 0, 0, 1, 0};
  char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("2"), const_cast<char*>("3")};
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
  tag_t proto = 0;
  ASSERT_EQ(UF_MODL_ask_feat_body(f, &proto), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_set_display_part(part), 0);
  ASSERT_EQ(UF_ASSEM_set_work_part(part), 0);
  nx_load_status st;
  tag_t inst = 0;
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(part, path("leaf.prt").c_str(), "", "A", o, m, 0, &inst, &st), 0);
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(part, path("leaf.prt").c_str(), "", "B", o, m, 0, &inst, &st), 0);
  tag_t* kids = nullptr;
  ASSERT_EQ(UF_ASSEM_ask_part_occ_children(UF_ASSEM_ask_root_part_occ(part), &kids), 2);
  std::vector<tag_t> occ;
  // For each of the two occurrences the entities are cycled until a solid of subtype 0, a body,
  // turns up. If there is none the cycle ends with 0 and the assertion stops the test.
  for (int k = 0; k < 2; ++k) {
    tag_t e = 0;
    while ((e = UF_ASSEM_cycle_ents_in_part_occ(kids[k], e)) != 0) {
      int t = 0, sub = 0;
      if (UF_OBJ_ask_type_and_subtype(e, &t, &sub) == 0 && t == UF_solid_type && sub == 0) break;
    }
    ASSERT_NE(e, 0);
    occ.push_back(e);
  }
  UF_free(kids);
  const tag_t a_line = line(0);
  tag_t own_f = 0, own = 0, down_f = 0, down = 0;
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &own_f), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(own_f, &own), 0);
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &down_f), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(down_f, &down), 0);
  // The prepared answers drive the three outcomes. The first occurrence is no promotion and gives
  // its prototype, the second is one and is mapped down to another body, the line is dropped, and
  // the part's own body stands for itself. Four visible objects thus become three bodies.
  ASSERT_EQ(nxk_answer("UF_VIEW_ask_visible_objects",
                       {static_cast<double>(occ[0]), static_cast<double>(a_line), static_cast<double>(occ[1]),
                        static_cast<double>(own)}),
            0);
  ASSERT_EQ(nxk_answer("UF_OBJ_is_object_a_promotion", {0}), 0);
  ASSERT_EQ(nxk_answer("UF_OBJ_is_object_a_promotion", {1}), 0);
  ASSERT_EQ(nxk_answer("UF_MODL_prom_map_object_down", {static_cast<double>(down)}), 0);
  const tag_t w = work_view();
  char name[NXK_TEXT_BUFSIZE] = {};
  ASSERT_EQ(UF_OBJ_ask_name(w, name), 0);
  int n = -5;
  tag_t* bodies = reinterpret_cast<tag_t*>(&n);
  EXPECT_EQ(list_vis_bodies_in_view(w, name, &n, &bodies), 0) << log();
  ASSERT_EQ(n, 3);
  EXPECT_EQ(std::vector<tag_t>(bodies, bodies + n), (std::vector<tag_t>{proto, down, own}));
  delete[] bodies;
  EXPECT_TRUE(logged("INFO : there are 3 visible bodies in view '" + std::string(name) + "'\n"));
}

}  // namespace
