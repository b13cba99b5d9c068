// Datum identifiers on written box faces: a new or an existing tolerance feature, made
// once, the failure without a written face, and the datum targets.

#include "dbio/src/UG/drafting/gdt/gdt_datum_identifier.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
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

relations* relations_of(const std::vector<relation_entry>& list) {
  return create_relations(1701, static_cast<int>(list.size()), list.data());
}

relation_entry rel(int code, int id) {
  relation_entry e;
  e.code = code;
  e.id = id;
  return e;
}

struct gdt_datum : ug_fixture {
  tag_t part = 0;
  std::vector<tag_t> faces;  // the NX faces of a 10 mm box
  tag_t body = 0;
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
    int n = 0;
    UF_MODL_ask_list_count(l, &n);
    faces.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) UF_MODL_ask_list_item(l, i, &faces[static_cast<size_t>(i)]);
    UF_MODL_delete_list(&l);
    ASSERT_GE(faces.size(), 2u);
    this->body = body;
    // GCO faces 3 and 4 on NX faces 0 and 1; face 3 lies on plane 2, face 4 on no surface.
    fb.put(2, 20, GCO_PLANE, create_plane(0));
    gco::face* f = create_face(0);
    f->surfid = 2;
    fb.put(3, 30, GCO_FACE, f).second_id = static_cast<int>(faces[0]);
    fb.put(4, 40, GCO_FACE, create_face(0)).second_id = static_cast<int>(faces[1]);
    nxk_clear_calls();
    run_status.write_status = 0;
  }
  // A datum-feature annotation at slot `at` labelled `label`, attached to the faces.
  gco_slot& datum(int at, const std::string& label, std::vector<int> on) {
    gco::dimension2* d = create_dimension2(0);
    d->dim_type = 11;
    d->sub_type = 11111;
    append_dim2_text(d, dimtext::block({dimtext::stxt(label)}));
    if (fb.b.slots[at].header) delete_gco_entity(fb.b.slots, at);  // a slot put again
    gco_slot& s = fb.put(at, 100 + at, GCO_DIMENSION2, d);
    s.second_id = -1;
    std::vector<relation_entry> rels;
    for (int id : on) rels.push_back(rel(1022, id));
    s.rels = relations_of(rels);
    return s;
  }
};

TEST_F(gdt_datum, NewFeatureIsMadeOnceWithThePlaneType) {
  struct row {
    std::vector<int> on;
    int feature_type;
  };
  for (const row& r : {row{{3}, 8}, row{{4}, 0}, row{{3, 4}, 8}}) {
    SCOPED_TRACE(r.on.size() * 10 + r.on[0]);
    gco_slot& a = datum(9, "A", r.on);
    nxk_clear_calls();
    const int tag = create_gdt_datum_identifier_ug(&fb.b, 9);
    ASSERT_GT(tag, 0);
    EXPECT_EQ(a.second_id, tag);
    ASSERT_EQ(args_of("UF_GDT_create_datum_identifier").size(), 1u);
    EXPECT_TRUE(args_of("UF_GDT_add_datum_identifier").empty());
    int type = -1;
    ASSERT_EQ(UF_GDT_ask_feature_type(static_cast<tag_t>(tag), &type), 0);
    EXPECT_EQ(type, r.feature_type);
    int n = 0;
    tag_t* on = nullptr;
    ASSERT_EQ(UF_GDT_ask_faces(static_cast<tag_t>(tag), &n, &on), 0);
    ASSERT_EQ(n, static_cast<int>(r.on.size()));
    EXPECT_EQ(on[0], faces[static_cast<size_t>(r.on[0] - 3)]);
    UF_free(on);
    // Made once: the second call makes no NX call.
    nxk_clear_calls();
    EXPECT_EQ(create_gdt_datum_identifier_ug(&fb.b, 9), tag);
    EXPECT_TRUE(routines().empty());
    // Leave the faces free of features for the next row.
    ASSERT_EQ(UF_OBJ_delete_object(static_cast<tag_t>(tag)), 0);
  }
}

TEST_F(gdt_datum, ExistingFeatureOfExactlyTheFacesTakesTheDatum) {
  // Features on faces 3 and 4 and on face 3 alone: each datum finds only its own.
  gco_slot& b = datum(8, "B", {3, 4});
  const int two = create_gdt_datum_identifier_ug(&fb.b, 8);
  ASSERT_GT(two, 0);
  gco_slot& a = datum(9, "A", {3});
  const int one = create_gdt_datum_identifier_ug(&fb.b, 9);
  ASSERT_GT(one, 0);
  EXPECT_NE(one, two);
  // Another datum annotation on the faces of B's feature: added to it, its tag is B's.
  b.second_id = -1;
  datum(10, "C", {4, 3});
  nxk_clear_calls();
  EXPECT_EQ(find_gdt_feature_of_faces_ug(&fb.b, 2, std::vector<int>{4, 3}.data()),
            static_cast<tag_t>(two));
  EXPECT_EQ(create_gdt_datum_identifier_ug(&fb.b, 10), two);
  EXPECT_EQ(args_of("UF_GDT_add_datum_identifier").size(), 1u);
  EXPECT_TRUE(args_of("UF_GDT_create_datum_identifier").empty());
  EXPECT_EQ(a.second_id, one);
  // No faces, an unwritten first face: no feature.
  EXPECT_EQ(find_gdt_feature_of_faces_ug(&fb.b, 0, nullptr), 0u);
  EXPECT_EQ(find_gdt_feature_of_faces_ug(&fb.b, 1, std::vector<int>{2}.data()), 0u);
}

TEST_F(gdt_datum, WithoutAWrittenFaceNothingIsMade) {
  fb.b.slots[4].second_id = -999;
  gco_slot& a = datum(9, "A", {4, 2});
  EXPECT_EQ(create_gdt_datum_identifier_ug(&fb.b, 9), -1);
  EXPECT_TRUE(logged("Error : Failure to identify tolerance feature for gco id 9\n"));
  EXPECT_LE(a.second_id, 0);
  EXPECT_TRUE(args_of("UF_GDT_create_datum_identifier").empty());
}

TEST(gdt_target_number, DigitsOnly) {
  struct row {
    std::string text;
    long long number;
  };
  for (const row& r : {row{"A12", 12}, row{"AB", 0}, row{"1A2B3", 123}, row{"", 0},
                       row{"12345678901234567890", 1234567890123456789LL}}) {
    SCOPED_TRACE(r.text);
    std::vector<int> chars(r.text.begin(), r.text.end());
    EXPECT_EQ(gdt_target_number(chars.data(), static_cast<int>(chars.size())), r.number);
  }
}

TEST_F(gdt_datum, TargetsOfEachKind) {
  gco::point* p = create_point(0);
  p->x = 1;
  p->y = 2;
  p->z = 10;
  fb.put(5, 50, GCO_POINT, p);
  gco::point* q = create_point(0);
  q->x = 5;
  q->y = 2;
  q->z = 10;
  fb.put(6, 60, GCO_POINT, q);
  std::vector<relation_entry> to;
  const int kinds[5] = {5204, 5205, 5206, 5207, 5300};
  for (int k = 0; k < 5; ++k) {
    gco::dimension2* t = create_dimension2(0);
    t->dim_type = 12;
    t->sub_type = kinds[k];
    append_dim2_text(t, dimtext::block({dimtext::stxt("A1" + std::to_string(k))}));
    t->nvals = 2;
    t->value = new double[2]{3.0, 4.0};
    t->ndatum = 2;
    t->datum = new gco::dim_datum*[2]{new gco::dim_datum, new gco::dim_datum};
    t->datum[0]->he_id = 5;
    t->datum[0]->type = 2;
    t->datum[1]->he_id = 6;
    t->datum[1]->type = 2;
    gco_slot& s = fb.put(11 + k, 110 + k, GCO_DIMENSION2, t);
    s.rels = create_relations_1700({{1022, 'k', 3}});
    to.push_back(rel(1027, 11 + k));
  }
  gco_slot& a = datum(9, "A", {3});
  free_relations(&a.rels);
  to.insert(to.begin(), rel(1022, 3));
  a.rels = relations_of(to);
  // The smart points go in the body's part: the face's solid is written.
  fb.put(1, 10, GCO_OSOLID, nullptr).second_id = static_cast<int>(body);
  fb.rec<gco::face>(3)->solid = 1;
  nxk_clear_calls();
  const int tag = create_gdt_datum_identifier_ug(&fb.b, 9);
  ASSERT_GT(tag, 0);
  // Each kind once, on the datum with the number of its text; the line has two points.
  std::string datum_arg;
  const char* kinds_made[4] = {"UF_GDT_create_target_dia_area", "UF_GDT_create_target_rect_area",
                               "UF_GDT_create_target_line", "UF_GDT_create_target_point"};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(kinds_made[k]);
    const auto calls = args_of(kinds_made[k]);
    ASSERT_EQ(calls.size(), 1u);
    const std::string number = "," + std::to_string(10 + k);
    ASSERT_GT(calls[0].size(), number.size());
    EXPECT_EQ(calls[0].substr(calls[0].size() - number.size()), number);
    const std::string datum_part = calls[0].substr(0, calls[0].size() - number.size());
    if (k == 0) datum_arg = datum_part;
    EXPECT_EQ(datum_part, datum_arg);  // all on the one datum
  }
  EXPECT_EQ(args_of("UF_SO_create_point_3_scalars").size(), 5u);
  // The records as stored: kind, number, sizes and their types, the flag byte; the point
  // target's position.
  ASSERT_EQ(UF_PART_save(), 0);
  std::ifstream in(path("t.prt"));
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string prt = ss.str();
  for (const char* rec : {" 6 17 10 2 2 1 0 2 ", " 6 18 11 2 2 1 0 2 ", " 2 12 12 3 ",
                          " 2 11 13 2 "}) {
    SCOPED_TRACE(rec);
    EXPECT_NE(prt.find(rec), std::string::npos);
  }
  EXPECT_NE(prt.find(" 2 3 4 "), std::string::npos);   // area sizes
  EXPECT_NE(prt.find(" 3 1 2 10 "), std::string::npos);  // the point's position
}

}  // namespace
