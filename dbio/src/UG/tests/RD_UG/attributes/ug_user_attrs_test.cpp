// NX user attributes on the reader's GCO entities: one value as one GCO attribute (a table of
// NX types), an object's attributes or its feature's, and a linked body's source's, on
// stand-in parts; NX's iterators and strings released after every call.

#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/assembly/ug_detail_members.h"
#include "dbio/src/UG/RD_UG/attributes/ug_user_attrs.h"
#include "dbio/src/UG/RD_UG/objects/ug_object_list.h"
#include "framework/options.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/point.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

// Runs the attribute readers against a small GCO block and checks what each call adds to one
// entity's list. The tests of single values fill an nx_attr_info by hand and call
// add_ug_attribute_value, so they need no part. The others call new_part first, put attributes on
// NX objects and read them back through add_ug_user_attributes or add_linked_body_attributes.
// Attributes pile up in a slot until they are freed, so a test moves to another slot for its next
// read. The block and the global read options are shared state, which TearDown frees and resets.
struct ug_user_attrs : ug_fixture {
  gco_block block;
  tag_t part = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    ASSERT_EQ(grow_gco_block(&block, 4), 0);
    for (int i = 0; i < 3; ++i) {
      block.slots[i].id = 700 + i;
      block.slots[i].header = create_entity_header(600, GCO_STRING, 1, 'm', 'y', 'y', 'n');
    }
    // The slots are filled directly, so the count must be set by hand to cover the three that have
    // an id and a header.
    block.count = 3;
  }
  void TearDown() override {
    free_gco_block(&block);
    // The options are global and one test turns on read_null_value_attrs; without this reset the
    // tests after it would read null values too.
    nx_read_options = nx_read_options_rec{};
    ug_fixture::TearDown();
  }
  void new_part() {
    start();
    ASSERT_EQ(UF_PART_new(path("u.prt").c_str(), UF_PART_metric, &part), 0);
  }
  // Follows attrs without a check, so count() must already have shown that item i exists.
  const attribute& attr(int id, int i) { return block.slots[id].attrs->items[i]; }
  // An entity that never got an attribute has a null list, which counts as 0; names() relies on
  // this to give an empty vector.
  int count(int id) { return block.slots[id].attrs ? block.slots[id].attrs->count : 0; }
  std::vector<std::string> names(int id) {
    std::vector<std::string> out;
    for (int i = 0; i < count(id); ++i) out.push_back(attr(id, i).name);
    return out;
  }
  // The report covers the whole session, so memory a test itself took from NX, such as an object
  // array or a list, must be freed before this is asked.
  static bool released() {
    const std::string r = nxk_session_report();
    return r.find("memory unfreed 0 blocks") != std::string::npos &&
           r.find("iterators 0\n") != std::string::npos;
  }
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  tag_t line() {
    nx_curve_line l;
    l.end_point[0] = 1;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    return t;
  }
};

TEST_F(ug_user_attrs, nx_values_by_type) {
  char empty[] = "";
  char when[] = "2026-01-02 03:04:05";
  char ref[] = "REF_1";
  char text[] = "steel";
  struct row {
    int type;
    char* string;
    char kind;
    // Number of GCO values expected: 0 for kind 'n', otherwise 1.
    int values;
  };
  // Time, string and reference all become 't'. An empty string is still a text with one value;
  // only a null pointer turns a text type into 'n'.
  const row cases[] = {{UF_ATTR_integer, nullptr, 'i', 1}, {UF_ATTR_real, nullptr, 'd', 1},
                       {UF_ATTR_time, when, 't', 1},       {UF_ATTR_string, empty, 't', 1},
                       {UF_ATTR_string, text, 't', 1},     {UF_ATTR_reference, ref, 't', 1},
                       {UF_ATTR_null, nullptr, 'n', 0},
                       // A text kind NX gave no text for has no value.
                       {UF_ATTR_string, nullptr, 'n', 0},  {UF_ATTR_time, nullptr, 'n', 0}};
  for (const row& r : cases) {
    SCOPED_TRACE(r.type);
    gco_slot& s = block.slots[0];
    // Without this the second row would append to the first row's list, and both the count of 1
    // and attr(0, 0) would be wrong.
    if (s.attrs) free_attributes(&s.attrs);
    char title[] = "T";
    nx_attr_info info;
    info.title = title;
    info.type = r.type;
    // Both numbers are set for every row, so the type alone must decide which is taken: an integer
    // row gives 7 although real holds 2.5.
    info.integer = 7;
    info.real = 2.5;
    info.string = r.string;
    ASSERT_EQ(add_ug_attribute_value(&block, 0, info), 0);
    ASSERT_EQ(count(0), 1);
    const attribute& a = attr(0, 0);
    EXPECT_EQ(a.flag, 'u');
    EXPECT_EQ(a.code, 0);
    EXPECT_STREQ(a.name, "T");
    EXPECT_EQ(a.kind, r.kind);
    ASSERT_EQ(a.count, r.values);
    if (r.kind == 'i') {
      EXPECT_EQ(a.values[0].i, 7);
    }
    if (r.kind == 'd') {
      EXPECT_EQ(a.values[0].d, 2.5);
    }
    if (r.kind == 't') {
      EXPECT_STREQ(a.values[0].t, r.string);
      EXPECT_NE(a.values[0].t, r.string);  // a copy
    }
  }
  // No GCO kind: nothing added.
  nx_attr_info odd;
  char t6[] = "ODD";
  odd.title = t6;
  odd.type = 6;
  EXPECT_EQ(add_ug_attribute_value(&block, 0, odd), -1);
  // The one attribute left is that of the last row; the refused call neither adds to the list nor
  // clears it.
  EXPECT_EQ(count(0), 1);
}

TEST_F(ug_user_attrs, titles_cut_and_values_appended_last) {
  for (int i = 0; i < 3; ++i) {
    std::string t = "A" + std::to_string(i);
    nx_attr_info info;
    info.title = t.data();
    info.type = UF_ATTR_integer;
    info.integer = i;
    ASSERT_EQ(add_ug_attribute_value(&block, 1, info), 0);
  }
  std::string long_title(100, 'x');
  // The 'L' shows which end is cut: the expected name is 'L' and 78 'x', 79 characters from the
  // front.
  long_title[0] = 'L';
  nx_attr_info info;
  info.title = long_title.data();
  info.type = UF_ATTR_integer;
  ASSERT_EQ(add_ug_attribute_value(&block, 1, info), 0);
  const std::vector<std::string> want = {"A0", "A1", "A2", long_title.substr(0, 79)};
  EXPECT_EQ(names(1), want);
  EXPECT_EQ(attr(1, 1).values[0].i, 1);
}

TEST_F(ug_user_attrs, a_full_list_refuses_one_more) {
  std::vector<attribute> items(32767);
  // The full list is built in one call and hung on the slot, which spares 32767 appends.
  block.slots[2].attrs = create_attributes(1901, 32767, items.data());
  ASSERT_NE(block.slots[2].attrs, nullptr);
  ASSERT_EQ(count(2), 32767);
  char title[] = "ONE_MORE";
  nx_attr_info info;
  info.title = title;
  info.type = UF_ATTR_integer;
  EXPECT_EQ(add_ug_attribute_value(&block, 2, info), -1);
  EXPECT_EQ(count(2), 32767);
}

TEST_F(ug_user_attrs, an_objects_attributes_in_order_and_null_values_on_request) {
  new_part();
  const tag_t l = line();
  ASSERT_EQ(UF_ATTR_set_integer_user_attribute(l, "FIRST", UF_ATTR_NOT_ARRAY, 1, 0), 0);
  ASSERT_EQ(UF_ATTR_set_null_user_attribute(l, "UNSET", UF_ATTR_NOT_ARRAY, 0), 0);
  ASSERT_EQ(UF_ATTR_set_real_user_attribute(l, "SECOND", UF_ATTR_NOT_ARRAY, 2.5, nullptr, 0), 0);
  ASSERT_EQ(UF_ATTR_set_string_user_attribute(l, "THIRD", UF_ATTR_NOT_ARRAY, "c", 0), 0);
  int added = -1;
  ASSERT_EQ(add_ug_user_attributes(&block, 0, l, &added), 0);
  EXPECT_EQ(added, 3);
  EXPECT_EQ(names(0), (std::vector<std::string>{"FIRST", "SECOND", "THIRD"}));
  EXPECT_TRUE(released());
  // Read at the time of the call, so the same line now gives four attributes, with UNSET at its
  // own place and not at the end.
  nx_read_options.read_null_value_attrs = 1;
  ASSERT_EQ(add_ug_user_attributes(&block, 1, l, &added), 0);
  EXPECT_EQ(added, 4);
  EXPECT_EQ(names(1), (std::vector<std::string>{"FIRST", "UNSET", "SECOND", "THIRD"}));
  EXPECT_EQ(attr(1, 1).kind, 'n');
  EXPECT_TRUE(released());
  // NX cannot count them: -1, nothing added.
  ASSERT_EQ(nxk_fault("UF_ATTR_count_user_attributes", 1, NXK_ERR_BAD_TAG, 0), 0);
  EXPECT_EQ(add_ug_user_attributes(&block, 2, l, &added), -1);
  // The call before left 4 here, so 0 shows that the count is set on failure too.
  EXPECT_EQ(added, 0);
  EXPECT_EQ(count(2), 0);
  EXPECT_TRUE(logged("ERROR : UF_ATTR_count_user_attributes"));
  EXPECT_TRUE(released());
}

// Three array elements under one title become one GCO attribute with three values. The iteration
// must then go on to AFTER, and added counts attributes, 3, not the five values.
TEST_F(ug_user_attrs, the_attribute_after_an_array_is_read) {
  new_part();
  const tag_t l = line();
  ASSERT_EQ(UF_ATTR_set_string_user_attribute(l, "BEFORE", UF_ATTR_NOT_ARRAY, "b", 0), 0);
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(UF_ATTR_set_integer_user_attribute(l, "ARR", i, 10 + i, 0), 0);
  ASSERT_EQ(UF_ATTR_set_string_user_attribute(l, "AFTER", UF_ATTR_NOT_ARRAY, "a", 0), 0);
  int added = -1;
  ASSERT_EQ(add_ug_user_attributes(&block, 0, l, &added), 0);
  EXPECT_EQ(names(0), (std::vector<std::string>{"BEFORE", "ARR", "AFTER"}));
  EXPECT_EQ(attr(0, 1).count, 3);
  // Element 2 was set to 10 + 2.
  EXPECT_EQ(attr(0, 1).values[2].i, 12);
  EXPECT_EQ(added, 3);
  EXPECT_TRUE(released());
}

TEST_F(ug_user_attrs, an_attribute_less_datum_takes_its_features_unless_a_companion) {
  new_part();
  const double p1[3] = {0, 0, 0}, p2[3] = {0, 0, 5};
  tag_t feature = 0;
  ASSERT_EQ(UF_MODL_create_fixed_daxis(p1, p2, &feature), 0);
  int n = 0;
  tag_t* objs = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_object(feature, &n, &objs), 0);
  const tag_t axis = objs[0];
  // The array belongs to the caller; left unfreed it would show in released().
  UF_free(objs);
  ASSERT_EQ(UF_ATTR_set_string_user_attribute(feature, "F1", UF_ATTR_NOT_ARRAY, "x", 0), 0);
  ASSERT_EQ(UF_ATTR_set_integer_user_attribute(feature, "F2", UF_ATTR_NOT_ARRAY, 2, 0), 0);
  int added = -1;
  // The axis has no attributes of its own, so those set on its feature are taken, in their order.
  ASSERT_EQ(add_ug_user_attributes(&block, 0, axis, &added), 0);
  EXPECT_EQ(added, 2);
  EXPECT_EQ(names(0), (std::vector<std::string>{"F1", "F2"}));
  // The same axis read for an entity marked 'g' gets nothing, and that is a success with 0 added,
  // not an error.
  block.slots[1].header->subordinate = 'g';
  ASSERT_EQ(add_ug_user_attributes(&block, 1, axis, &added), 0);
  EXPECT_EQ(added, 0);
  EXPECT_EQ(count(1), 0);
  // A point is no curve or datum: none either.
  const double at[3] = {1, 1, 1};
  tag_t point = 0;
  ASSERT_EQ(UF_CURVE_create_point(at, &point), 0);
  ASSERT_EQ(add_ug_user_attributes(&block, 2, point, &added), 0);
  EXPECT_EQ(added, 0);
  EXPECT_TRUE(released());
}

TEST_F(ug_user_attrs, a_linked_body_takes_its_sources_attributes) {
  new_part();
  const double corner[3] = {0, 0, 0};
  char l10[] = "10";
  char* lens[3] = {l10, l10, l10};
  tag_t b = 0;
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &b), 0);
  tag_t body = 0;
  ASSERT_EQ(UF_MODL_ask_feat_body(b, &body), 0);
  ASSERT_EQ(UF_ATTR_set_string_user_attribute(body, "SRC", UF_ATTR_NOT_ARRAY, "s", 0), 0);
  ASSERT_EQ(UF_ATTR_set_null_user_attribute(body, "SRC_NULL", UF_ATTR_NOT_ARRAY, 0), 0);
  tag_t linked = 0, copy = 0;
  // linked is the tag of the link feature, not of a body; the body it made is asked for next.
  ASSERT_EQ(UF_WAVE_create_linked_body(body, 0, body, 0, &linked), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(linked, &copy), 0);
  int added = -1;
  ASSERT_EQ(add_linked_body_attributes(&block, 0, copy, &added), 0);
  // Null values too, whatever read_null_value_attrs says.
  EXPECT_EQ(added, 2);
  EXPECT_EQ(names(0), (std::vector<std::string>{"SRC", "SRC_NULL"}));
  EXPECT_TRUE(logged("<FEAT> - link body src tag = " + std::to_string(body) +
                     " for LINKED_BODY tag " + std::to_string(linked) + "\n"));
  // A body without a link: nothing.
  ASSERT_EQ(add_linked_body_attributes(&block, 1, body, &added), 0);
  EXPECT_EQ(added, 0);
  EXPECT_TRUE(released());
  // The feature filter keeps list order and fails on a type NX cannot give.
  tag_t other = 0;
  // A second link to the same body, so that the filter has two features to keep and the block's to
  // drop.
  ASSERT_EQ(UF_WAVE_create_linked_body(body, 0, body, 0, &other), 0);
  nx_list_p feats = nullptr;
  ASSERT_EQ(UF_MODL_create_list(&feats), 0);
  for (tag_t f : {other, b, linked}) ASSERT_EQ(UF_MODL_put_list_item(feats, f), 0);
  std::vector<tag_t> found;
  EXPECT_EQ(get_body_type_features(feats, found, "LINKED_BODY"), 2);
  EXPECT_EQ(found, (std::vector<tag_t>{other, linked}));
  ASSERT_EQ(nxk_fault("UF_MODL_ask_feat_type", 1, NXK_ERR_BAD_TAG, 0), 0);
  // One type that cannot be read fails the whole call; the feature is not just left out.
  EXPECT_EQ(get_body_type_features(feats, found, "LINKED_BODY"), -1);
  UF_MODL_delete_list(&feats);
  // The source gone: the warning, and nothing NX can give to copy.
  ASSERT_EQ(UF_OBJ_delete_object(body), 0);
  // Still returns 0: a broken link is a warning, and the source tag is logged as 0.
  ASSERT_EQ(add_linked_body_attributes(&block, 2, copy, &added), 0);
  EXPECT_EQ(added, 0);
  EXPECT_TRUE(logged("<FEAT> - Warning BROKEN - - - LINK from source body tag 0 to LINKED_BODY tag " +
                     std::to_string(linked) + "\n"));
  EXPECT_TRUE(released());
}

}  // namespace
