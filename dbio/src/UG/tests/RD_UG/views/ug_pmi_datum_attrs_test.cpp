// PMI datum references: NX tags of datum entries become gco ids with AT-TYPE attributes;
// unresolved entries go, second ids count for type-10 entries, unsupported matches are
// passed over.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dbio/src/UG/RD_UG/views/ug_pmi_datum_attrs.h"
#include "framework/options.h"
#include "gco/attributes.h"
#include "gco/records/dimension2.h"
#include "gco/typed_attributes.h"
#include "support/ug_fixture.h"
#include "ug_block_fixture.h"

namespace {

struct ug_pmi_datum_refs : ug_fixture {
  ugtest::fixture_block fb{32};
  // Slot `at` holds an entity of `type` (no record) with NX tag `tag`.
  void entity(int at, int type, int tag, int second_id = 0) {
    fb.put(at, tag, type, nullptr).second_id = second_id;
  }
  // Slot `at` holds an annotation (its own tag `tag`) whose datum entries refer to `refs`.
  gco::dimension2* annotation(int at, int tag, const std::vector<std::pair<int, int>>& refs) {
    gco::dimension2* d = create_dimension2(0);
    d->ndatum = static_cast<int>(refs.size());
    d->datum = new gco::dim_datum*[refs.size()];
    for (size_t i = 0; i < refs.size(); ++i) {
      d->datum[i] = new gco::dim_datum();
      d->datum[i]->he_id = refs[i].first;
      d->datum[i]->type = refs[i].second;
      d->datum[i]->dim_point = static_cast<int>(i);  // tells the entries apart
    }
    fb.put(at, tag, GCO_DIMENSION2, d);
    return d;
  }
  std::vector<std::string> at_types(int id) {
    std::vector<std::string> out;
    int index = -1;
    while (find_next_attribute(&fb.b, id, ATTR_CODE_AT_TYPE, &index) == 0) {
      int n = 1;
      std::vector<std::string> t;
      EXPECT_EQ(get_attr_texts(&fb.b, id, index, &n, t), 0);
      out.push_back(t.empty() ? "" : t[0]);
    }
    return out;
  }
};

TEST_F(ug_pmi_datum_refs, each_supported_type_names_its_kind_and_tag) {
  struct row {
    int type;
    const char* text;
  };
  const row rows[] = {{GCO_POINT, "VERTEX"}, {GCO_CONIC, "EDGE"},     {GCO_STRING, "EDGE"},
                      {GCO_EDGE, "EDGE"},    {GCO_FACE, "FACE"},      {GCO_BSOLID, "BREPSOL"},
                      {GCO_DITTO, "DITTO"},  {GCO_DIMENSION2, "DIMENSION2"}};
  std::vector<std::pair<int, int>> refs;
  std::vector<std::string> want;
  for (int i = 0; i < 8; ++i) {
    const int tag = 5000 + 7 * i;
    entity(2 + i, rows[i].type, tag);
    refs.push_back({tag, 9});
    want.push_back(std::string(rows[i].text) + "," + std::to_string(tag));
  }
  gco::dimension2* d = annotation(12, 777, refs);
  EXPECT_EQ(add_pmi_datum_attributes(&fb.b, 0, fb.b.count), 0);
  ASSERT_EQ(d->ndatum, 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(d->datum[i]->he_id, 2 + i) << i;  // gco ids, not tags
  EXPECT_EQ(at_types(12), want);
}

TEST_F(ug_pmi_datum_refs, unresolved_entries_go_and_the_rest_keep_their_order) {
  nx_read_options.read_pmi = 1;
  entity(1, GCO_FACE, 4100);
  entity(3, GCO_TEXT, 4200);          // unsupported, first with the tag
  entity(5, GCO_EDGE, 4200);          // the one found
  entity(7, GCO_DITTO, 4300, -4400);  // found through its second id by a type-10 entry
  entity(8, GCO_FACE, 0);             // id 0 is never a match
  gco::dimension2* d = annotation(
      10, 900, {{4100, 9}, {9999, 9}, {4200, 8}, {4400, 10}, {4400, 9}, {4100, 9}, {0, 9}});
  EXPECT_EQ(add_pmi_datum_attributes(&fb.b, 0, fb.b.count), 0);
  ASSERT_EQ(d->ndatum, 4);
  const int he[4] = {1, 5, 7, 1}, point[4] = {0, 2, 3, 5};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(d->datum[i]->he_id, he[i]) << i;
    EXPECT_EQ(d->datum[i]->dim_point, point[i]) << i;
  }
  EXPECT_EQ(at_types(10), (std::vector<std::string>{"FACE,4100", "EDGE,4200", "DITTO,4300", "FACE,4100"}));
  EXPECT_TRUE(logged("Unsupported type (4) for dim2 datum he_id 4200 (gco id 10)"));
  // Nothing matched the unknown tag: warned; the second-id-only tag without type 10: no slot
  // matched either, so warned too.
  EXPECT_TRUE(logged("Warning - No GCO associativity found for datum id (NX tag 9999) for PMI 10"));
  EXPECT_TRUE(logged("Warning - No GCO associativity found for datum id (NX tag 4400) for PMI 10"));
}

TEST_F(ug_pmi_datum_refs, only_annotations_in_range_are_examined_but_all_slots_are_targets) {
  entity(0, GCO_POINT, 61);
  gco::dimension2* early = annotation(1, 62, {{61, 2}});
  gco::dimension2* late = annotation(2, 63, {{61, 2}, {64, 2}});
  entity(3, GCO_POINT, 64);  // past end: never a target
  gco::dimension2* removed = annotation(4, -1, {{61, 2}});  // a removed slot
  EXPECT_EQ(add_pmi_datum_attributes(&fb.b, 2, 3), 0);
  EXPECT_EQ(early->datum[0]->he_id, 61);  // not examined
  ASSERT_EQ(late->ndatum, 1);
  EXPECT_EQ(late->datum[0]->he_id, 0);
  EXPECT_EQ(removed->datum[0]->he_id, 61);
  // An end past the block is held to its count.
  EXPECT_EQ(add_pmi_datum_attributes(&fb.b, 0, 1000), 0);
  EXPECT_EQ(early->datum[0]->he_id, 0);
}

}  // namespace
