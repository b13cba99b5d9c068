// View-dependent entities of 3D views: hidden components found three ways, bodies a view
// does not show (and their dittos), bodies kept by their TAG or by an earlier mark, a view
// that cannot be made the work view, publish for disclosure and the bitmask listing.

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/views/ug_3d_view_dep_ents.h"
#include "dbio/src/UG/RD_UG/drawings/ug_view_visibility.h"
#include "dbio/src/UG/RD_UG/views/ug_view_objects.h"
#include "dbio/src/UG/assembly/ug_occurrences.h"
#include "framework/options.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/point.h"
#include "gco/records/view_3d.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

struct ug_view_dep_3d : ug_fixture {
  gco_block b;
  tag_t top = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    nx_read_options = nx_read_options_rec{};
    start();
  }
  void TearDown() override {
    free_gco_block(&b);
    reset_ug_read_state();
    nx_read_options = nx_read_options_rec{};
    ug_fixture::TearDown();
  }
  int put(int id, int type, void* record = nullptr, int second_id = 0) {
    const int i = b.count;
    EXPECT_EQ(grow_gco_block(&b, i + 1), 0);
    b.slots[i].id = id;
    b.slots[i].second_id = second_id;
    b.slots[i].header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'n');
    b.slots[i].record = record;
    b.count = i + 1;
    return i;
  }
  int put_view(const char* name) {
    return put(view(name), GCO_VIEW_3D, create_view_3d(3401, name, nullptr, nullptr, nullptr));
  }
  int put_ditto(int id, int second_id, const std::vector<int32_t>& members = {}) {
    const int detail = put(7000 + b.count, GCO_DETAIL,
                           create_detail(2700, static_cast<int>(members.size()), members.data()));
    gco::ditto* d = create_ditto(0);
    d->detail_id = detail;
    return put(id, GCO_DITTO, d, second_id);
  }
  static tag_t view(const char* name) {
    tag_t v = 0;
    EXPECT_EQ(UF_VIEW_ask_tag_of_view_name(name, &v), 0);
    return v;
  }
  static tag_t body_block(double x) {
    const double corner[3] = {x, 0, 0};
    char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("1"), const_cast<char*>("1")};
    tag_t f = 0, body = 0;
    EXPECT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    EXPECT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
    return body;
  }
  static tag_t occ_of(tag_t inst) {
    tag_t* occs = nullptr;
    const int n = UF_ASSEM_ask_part_occs_of_inst(inst, &occs);
    const tag_t out = n > 0 ? occs[0] : 0;
    UF_free(occs);
    return out;
  }
  // (view slot, view tag, state) of every QV_GCO_OBJ_3D_VIEW_VIS of the entity.
  std::vector<std::vector<int>> states(int id) {
    std::vector<std::vector<int>> got;
    const attributes* l = b.slots[id].attrs;
    for (int k = 0; l && k < l->count; ++k)
      if (l->items[k].code == ATTR_CODE_OBJ_3D_VIEW_VIS)
        got.push_back({l->items[k].values[0].i, l->items[k].values[1].i, l->items[k].values[2].i});
    return got;
  }
  bool has_mask(int id) { return has_attr_code(&b, id, ATTR_CODE_VIEW_VIS_BITMASK) == -2; }
};

// An assembly of three leaf components hidden in Front, and bodies of the top part.
struct ug_view_dep_assembly : ug_view_dep_3d {
  tag_t inst[3] = {}, occ[3] = {};
  void SetUp() override {
    ug_view_dep_3d::SetUp();
    tag_t leaf = 0;
    ASSERT_EQ(UF_PART_new(path("leaf.prt").c_str(), UF_PART_metric, &leaf), 0);
    body_block(0);
    ASSERT_EQ(UF_PART_save(), 0);
    ASSERT_EQ(UF_PART_new(path("top.prt").c_str(), UF_PART_metric, &top), 0);
    const double o[3] = {0, 0, 0}, m[6] = {1, 0, 0, 0, 1, 0};
    nx_load_status st;
    const char* names[3] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(UF_ASSEM_add_part_to_assembly(top, path("leaf.prt").c_str(), "", names[i], o, m, 0, &inst[i], &st), 0);
      occ[i] = occ_of(inst[i]);
    }
    ASSERT_EQ(change_work_view(view("Front"), "Front"), 0);
    for (tag_t t : occ) ASSERT_EQ(hide_instance_in_view(0, t), 0);
    ASSERT_EQ(change_work_view(view("Top"), "Top"), 0);
  }
};

TEST_F(ug_view_dep_assembly, hidden_components_and_unshown_bodies_are_marked_per_view) {
  put(11, GCO_POINT, create_point(0));
  const tag_t gone = body_block(10), named = body_block(20), marked = body_block(30), shown = body_block(40);
  for (tag_t t : {gone, named, marked}) ASSERT_EQ(uc6400("Front", t), 0);  // Front shows none of these
  nx_curve_line ln;
  ln.end_point[0] = 1;
  tag_t line = 0;
  ASSERT_EQ(UF_CURVE_create_line(&ln, &line), 0);
  ASSERT_EQ(uc6400("Front", line), 0);
  const int s_line = put(line, GCO_STRING);
  const int by_id = put_ditto(occ[0], 0);              // unique-occurrence form: id the occurrence
  const int by_id2 = put_ditto(inst[1], -occ[1]);      // the usual form
  const int by_inst = put_ditto(inst[2], 0);           // found through the occurrence's instance
  const int s_gone = put(gone, GCO_BSOLID);
  const int s_named = put(named, GCO_BSOLID);
  const int s_marked = put(marked, GCO_BSOLID);
  const int s_shown = put(shown, GCO_BSOLID);
  const int holder = put_ditto(9100, 0, {s_gone});     // dittos whose details hold bodies
  const int holder2 = put_ditto(9200, 0, {s_shown});
  ASSERT_EQ(add_tag_attr(&b, s_named, "BODY IN Front ONLY"), 0);
  const int v_top = put_view("Top");
  const int v_front = put_view("Front");
  // An earlier pass hid this body in Front.
  ASSERT_EQ(set_obj_3d_view_vis(b.count, &b, s_marked, v_front, view("Front"), 0), 0);
  const int n = b.count;

  EXPECT_EQ(process_3d_view_dep_ents(&b, v_top, n), 0) << log();
  const std::vector<int> front_hidden{v_front, view("Front"), 0};
  for (int d : {by_id, by_id2, by_inst}) EXPECT_EQ(states(d), std::vector<std::vector<int>>{front_hidden}) << d;
  EXPECT_TRUE(logged("   - View HIDDEN entity " + std::to_string(inst[2]) + " (gco " + std::to_string(by_inst) +
                     " type DITTO) for view Front, gco id " + std::to_string(v_front)));
  EXPECT_EQ(states(s_gone), std::vector<std::vector<int>>{front_hidden});
  EXPECT_EQ(states(holder), std::vector<std::vector<int>>{front_hidden});
  EXPECT_TRUE(states(s_named).empty());  // its TAG names the view
  EXPECT_EQ(states(s_marked), std::vector<std::vector<int>>{front_hidden});  // kept, listed or not
  EXPECT_TRUE(states(s_shown).empty());
  EXPECT_TRUE(states(holder2).empty());
  // Both views have their bitmask over the block's slots; Top hid nothing.
  EXPECT_TRUE(has_mask(v_top));
  EXPECT_TRUE(has_mask(v_front));
  EXPECT_FALSE(is_ent_erased_in_view(b.slots[v_top].attrs, s_line));
  EXPECT_TRUE(is_ent_erased_in_view(b.slots[v_front].attrs, s_line));
  EXPECT_FALSE(logged("for view Top"));
  EXPECT_FALSE(has_attr_code(&b, v_top, ATTR_CODE_PUBLISH_FOR_DISCLOSURE) == -2);  // option off
}

TEST_F(ug_view_dep_assembly, a_listed_body_already_hidden_stays_hidden_with_its_dittos) {
  const tag_t body = body_block(50);  // Front shows it
  const int s_body = put(body, GCO_BSOLID);
  const int holder = put_ditto(9300, 0, {s_body});
  const int v_front = put_view("Front");
  ASSERT_EQ(set_obj_3d_view_vis(b.count, &b, s_body, v_front, view("Front"), 0), 0);
  EXPECT_EQ(process_3d_view_dep_ents(&b, 0, b.count), 0);
  const std::vector<std::vector<int>> hidden{{v_front, view("Front"), 0}};
  EXPECT_EQ(states(s_body), hidden);
  EXPECT_EQ(states(holder), hidden);
  EXPECT_TRUE(logged("INFO : blank body gco id " + std::to_string(s_body)));
}

TEST_F(ug_view_dep_3d, a_view_that_cannot_be_made_the_work_view_ends_the_pass) {
  ASSERT_EQ(UF_PART_new(path("p.prt").c_str(), UF_PART_metric, &top), 0);
  body_block(0);
  ASSERT_EQ(uc6449("Top"), 0);
  put(5, GCO_POINT, create_point(0));
  const int v_top = put_view("Top");
  const int v_front = put_view("Front");
  const int v_right = put_view("Right");
  ASSERT_EQ(nxk_fault("uc6449", 1, 990002, 1), 0);
  EXPECT_EQ(process_3d_view_dep_ents(&b, 0, b.count), -1);
  EXPECT_TRUE(has_mask(v_top));  // before it: kept
  EXPECT_FALSE(has_mask(v_front));
  EXPECT_FALSE(has_mask(v_right));  // after it: not visited
  EXPECT_TRUE(logged("ERROR: 990002 from uc6449 view [Front] will be skipped\n"));
  EXPECT_TRUE(called("Layout::ReplaceView"));  // the other way was tried first
}

TEST_F(ug_view_dep_3d, views_say_whether_they_are_published_for_disclosure) {
  ASSERT_EQ(UF_PART_new(path("d.prt").c_str(), UF_PART_metric, &top), 0);
  body_block(0);
  // NX's titles are reserved: the attribute comes in through the part file.
  ASSERT_EQ(UF_ATTR_set_string_user_attribute(view("Front"), "XX_Disclosure", -3, "true", 0), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  std::string text;
  {
    std::ifstream in(path("d.prt"), std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const size_t at = text.find("XX_Disclosure");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 2, "NX");
  ASSERT_EQ(UF_PART_close_all(), 0);
  {
    std::ofstream out(path("d.prt"), std::ios::binary);
    out << text;
  }
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("d.prt").c_str(), &top, &st), 0);
  nx_read_options.publish_pfd_views = 1;
  put(5, GCO_POINT, create_point(0));
  const int v_top = put_view("Top");
  const int v_front = put_view("Front");
  EXPECT_EQ(process_3d_view_dep_ents(&b, 0, b.count), 0);
  for (int v : {v_top, v_front}) {
    int index = -1;
    ASSERT_EQ(find_attr_by_code(&b, v, ATTR_CODE_PUBLISH_FOR_DISCLOSURE, &index), 0) << v;
    int32_t values[3] = {};
    int count = 3;
    ASSERT_EQ(get_attr_ints(&b, v, index, &count, values), 0);
    EXPECT_EQ(std::vector<int>(values, values + 3),
              (std::vector<int>{v, view(v == v_top ? "Top" : "Front"), v == v_front ? 1 : 0}));
  }
}

TEST_F(ug_view_dep_3d, the_bitmask_listing_shows_whole_bytes_in_rows_of_64_bits) {
  const int v = put(1000, GCO_VIEW_3D, create_view_3d(3401, "Iso", nullptr, nullptr, nullptr));
  EXPECT_EQ(print_view_vis_bitmask(&b, v), 0);  // no mask: nothing
  EXPECT_FALSE(logged("View ent vis bitmask"));
  ASSERT_EQ(add_view_vis_bitmask(&b, v, 10, 0), 0);
  ASSERT_EQ(set_view_vis_bit(&b, v, 0, 1), 0);
  ASSERT_EQ(set_view_vis_bit(&b, v, 9, 1), 0);
  EXPECT_EQ(print_view_vis_bitmask(&b, v), 0);
  EXPECT_TRUE(logged("View ent vis bitmask (nbits = 10) for view 0 'Iso'\n"
                     "    0 10000000     8 01000000 \n"));
  // 70 bits: a full row of eight bytes, then a row of one.
  const int w = put(1001, GCO_VIEW_3D, create_view_3d(3401, "Wide", nullptr, nullptr, nullptr));
  ASSERT_EQ(add_view_vis_bitmask(&b, w, 70, 1), 0);
  EXPECT_EQ(print_view_vis_bitmask(&b, w), 0);
  EXPECT_TRUE(logged("   56 11111111 \n   64 11111111 \n"));
}

}  // namespace
