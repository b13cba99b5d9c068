// Size tolerances on written box faces: the kind and halved values of a diameter on two
// faces, the directed dimension of a second feature, and the add path.

#include "dbio/src/UG/drafting/gdt/gdt_size_tolerance.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/gdt/gdt_datum_identifier.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/face.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_parts.h"
#include "platform/nxopen/uf_session.h"
#include "support/ug_fixture.h"
#include "ug_block_fixture.h"
#include "ug_dim_text_fixture.h"

namespace {

// Google Test builds a new fixture for each test, so each test starts from a fresh metric part
// holding one 10 x 10 x 10 block. Within a test, features stay on the faces until deleted, and
// that decides whether a size tolerance is created or added.
struct gdt_size : ug_fixture {
  tag_t part = 0;
  ugtest::fixture_block fb;
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    ASSERT_EQ(UF_PART_new(path("t.prt").c_str(), UF_PART_metric, &part), 0);
    const double corner[3] = {0, 0, 0};
    char* len[3] = {const_cast<char*>("10"), const_cast<char*>("10"), const_cast<char*>("10")};
    tag_t blk = 0, body = 0;
    ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, len, &blk), 0);
    ASSERT_EQ(UF_MODL_ask_feat_body(blk, &body), 0);
    nx_list_p l = nullptr;
    ASSERT_EQ(UF_MODL_ask_body_faces(body, &l), 0);
    tag_t f0 = 0, f1 = 0;
    UF_MODL_ask_list_item(l, 0, &f0);
    UF_MODL_ask_list_item(l, 1, &f1);
    UF_MODL_delete_list(&l);
    // Slots 3 and 4 stand for two faces already written: second_id holds the block face's tag,
    // which ties the bare face record to real geometry.
    fb.put(3, 30, GCO_FACE, create_face(0)).second_id = static_cast<int>(f0);
    fb.put(4, 40, GCO_FACE, create_face(0)).second_id = static_cast<int>(f1);
    // The setup's own calls are dropped here, so args_of counts only what a test triggers.
    nxk_clear_calls();
    run_status.write_status = 0;
  }
  // A linear annotation at slot 9 whose row starts with symbol: 10 +0.2 -0.1.
  gco_slot& sized(int symbol, std::initializer_list<relation_value> rels) {
    gco::dimension2* d = create_dimension2(0);
    d->dim_type = 0;
    gco::stxt* s = dimtext::stxt(" 10");
    // The leading blank of " 10" only holds a place for the symbol code, which cannot be typed in
    // the literal.
    s->string->gco_chars[0] = symbol;
    append_dim2_text(d, dimtext::block({s}));
    d->nvals = 1;
    d->value = new double[1]{10.0};
    d->upper_tol_value = new double[1]{0.2};
    // The lower tolerance is given as a magnitude; the part file shows it negated, 0.1 becoming
    // -0.1.
    d->lower_tol_value = new double[1]{0.1};
    if (fb.b.slots[9].header) delete_gco_entity(fb.b.slots, 9);  // a slot put again
    gco_slot& a = fb.put(9, 90, GCO_DIMENSION2, d);
    a.rels = create_relations_1700(rels);
    return a;
  }
  std::string saved() {
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(UF_PART_save(), 0);
    std::ifstream in(path("t.prt"));
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

TEST_F(gdt_size, KindAndValuesByTypeAndFaces) {
  struct row {
    const char* what;
    int symbol;
    bool two_faces;
    const char* ints;   // kind, flags, types, decimals, display, the modifier 5
    const char* reals;  // nominal, upper, lower
  };
  // Only the diameter on two faces is halved: 10, 0.2 and 0.1 are stored as 5, 0.1 and -0.05, and
  // its kind changes from 3 to 2. A radius also has kind 2 but keeps its full values.
  const std::vector<row> rows = {
      {"diameter on one face", 131, false, " 3 0 4 0 4 6 4 1 5 ", " 10 0.2 -0.1"},
      {"diameter on two faces", 131, true, " 2 0 4 0 4 6 4 1 5 ", " 5 0.1 -0.05"},
      {"radius", 82, false, " 2 0 4 0 4 6 4 1 5 ", " 10 0.2 -0.1"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // Two 1022 relations put both faces in the same feature; a second feature would come in
    // through 1026.
    gco_slot& a = r.two_faces ? sized(r.symbol, {{1022, 'k', 3}, {1022, 'k', 4}})
                              : sized(r.symbol, {{1022, 'k', 3}});
    nxk_clear_calls();
    EXPECT_EQ(create_gdt_size_tolerance_ug(&fb.b, {9}, 0), 0);
    ASSERT_EQ(args_of("UF_GDT_create_size_tolerance").size(), 1u);
    EXPECT_TRUE(logged("Create size tolerance for gco id 9\n"));
    EXPECT_NE(a.rels, nullptr);  // made: the attachments stay relations
    const std::string prt = saved();
    EXPECT_NE(prt.find(r.ints), std::string::npos);
    EXPECT_NE(prt.find(r.reals), std::string::npos);
    // Next row on fresh faces: drop this feature.
    int n = 0;
    tag_t* features = nullptr;
    // Slot 3 is attached in each row, so asking its face finds the row's feature. Left in place,
    // it would send the next row down the add path and the count of one create call would fail.
    ASSERT_EQ(UF_GDT_ask_features_of_face(static_cast<tag_t>(fb.b.slots[3].second_id), &n,
                                          &features), 0);
    for (int i = 0; i < n; ++i) UF_OBJ_delete_object(features[i]);
    UF_free(features);
  }
}

TEST_F(gdt_size, SecondFeatureSetsTheDirectedDimension) {
  // Symbol 145 with face 4 as second feature creates the tolerance first and also sets its
  // direction.
  sized(145, {{1022, 'k', 3}, {1026, 'k', 4}});
  EXPECT_EQ(create_gdt_size_tolerance_ug(&fb.b, {9}, 0), 0);
  ASSERT_EQ(args_of("UF_GDT_create_size_tolerance").size(), 1u);
  EXPECT_EQ(args_of("UF_GDT_set_directed_dimension").size(), 1u);
  // A diameter with a second feature has no directed dimension set.
  nxk_clear_calls();
  // Same attachments with symbol 131, so the symbol alone accounts for the missing directed call.
  // The first feature is still on face 3, and only the directed call is checked.
  sized(131, {{1022, 'k', 3}, {1026, 'k', 4}});
  EXPECT_EQ(create_gdt_size_tolerance_ug(&fb.b, {9}, 0), 0);
  EXPECT_TRUE(args_of("UF_GDT_set_directed_dimension").empty());
}

TEST_F(gdt_size, ExistingFeatureTakesItAndTheAttachmentsBecomeDatums) {
  // A datum on face 3 made the feature first.
  gco::dimension2* dd = create_dimension2(0);
  dd->dim_type = 11;
  dd->sub_type = 11111;
  append_dim2_text(dd, dimtext::block({dimtext::stxt("A")}));
  gco_slot& datum = fb.put(7, 70, GCO_DIMENSION2, dd);
  datum.rels = create_relations_1700({{1022, 'k', 3}});
  datum.second_id = -1;
  // The datum has to be written before the size: it puts the feature on face 3 that the size then
  // finds.
  const int feature = create_gdt_datum_identifier_ug(&fb.b, 7);
  ASSERT_GT(feature, 0);
  gco_slot& a = sized(131, {{1022, 'k', 3}});
  nxk_clear_calls();
  EXPECT_EQ(create_gdt_size_tolerance_ug(&fb.b, {9}, 0), 0);
  EXPECT_TRUE(args_of("UF_GDT_create_size_tolerance").empty());
  ASSERT_EQ(args_of("UF_GDT_add_size_tolerance").size(), 1u);
  // The logged tag equals the datum's feature, which shows that the size joined it and made no
  // second one.
  EXPECT_TRUE(logged("Add size tolerance feat_tag " + std::to_string(feature) + "\n"));
  EXPECT_TRUE(logged("Add size tolerance returns 0\n"));
  // Unlike the create path, adding removes the relations and keeps the attachment as a datum
  // entry. Its he_id is the face's slot number 3, not the face tag.
  EXPECT_EQ(a.rels, nullptr);
  ASSERT_EQ(fb.rec<gco::dimension2>(9)->ndatum, 1);
  EXPECT_EQ(fb.rec<gco::dimension2>(9)->datum[0]->he_id, 3);
}

}  // namespace
