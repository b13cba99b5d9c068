// NX array user attributes into one GCO attribute each, on stand-in parts, and a tabular
// note section's style through its builder.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/attributes/ug_array_attrs.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

// Sets array attributes on a line in a new part, reads them back through the NX iterator and
// checks the GCO attribute that each call of add_ug_array_attribute appends to a block slot. The
// iterator and info carry the state from call to call: begin() puts the first element in info, a
// call takes the elements of one title and leaves the first element of the next title there, and
// end() frees the iterator's strings. The last test reads a tabular note section's style into
// plain outputs instead.
struct ug_array_attrs : ug_fixture {
  gco_block block;
  tag_t part = 0, object = 0;
  nx_attr_iterator it;
  nx_attr_info info;
  void SetUp() override {
    ug_fixture::SetUp();
    // Slots are asked for before any are filled; two are used, so a write to the wrong slot shows
    // up in the other one.
    ASSERT_EQ(grow_gco_block(&block, 3), 0);
    for (int i = 0; i < 2; ++i) {
      block.slots[i].id = 810 + i;
      block.slots[i].header = create_entity_header(600, GCO_STRING, 1, 'm', 'y', 'y', 'n');
      block.slots[i].attrs = create_attributes(0);
    }
    block.count = 2;
    start();
    ASSERT_EQ(UF_PART_new(path("a.prt").c_str(), UF_PART_metric, &part), 0);
    nx_curve_line l;
    l.end_point[0] = 1;
    ASSERT_EQ(UF_CURVE_create_line(&l, &object), 0);
  }
  void TearDown() override {
    // info can still hold the strings of an element left in hand by the last call, so they are
    // freed here, while the base fixture is still up.
    UF_ATTR_free_user_attribute_info_strings(&info);
    free_gco_block(&block);
    ug_fixture::TearDown();
  }
  // The iterator over the object's attributes with the first element in info.
  void begin() {
    // The function under test expects its first element already fetched, so the iterator is
    // started and advanced once here.
    ASSERT_EQ(UF_ATTR_init_user_attribute_iterator(object, UF_ATTR_any, &it), 0);
    int found = 0;
    ASSERT_EQ(UF_ATTR_get_next_user_attribute(&it, &info, &found), 0);
    ASSERT_EQ(found, 1);
  }
  void end() { UF_ATTR_free_user_attribute_iterator_strings(&it); }
  // Takes a slot index, not the 810-based slot id, and needs at least one attribute in the slot:
  // with a count of 0 the index would be -1.
  const attribute& last(int id) {
    const attributes* a = block.slots[id].attrs;
    return a->items[a->count - 1];
  }
  std::vector<std::string> texts(const attribute& a) {
    std::vector<std::string> out;
    for (int i = 0; i < a.count; ++i) out.emplace_back(a.values[i].t);
    return out;
  }
};

TEST_F(ug_array_attrs, an_integer_array_becomes_one_attribute_and_the_next_stays_in_hand) {
  // Elements 0 to 2 hold 4, 5 and 6, so a value cannot be mistaken for its index.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(UF_ATTR_set_integer_user_attribute(object, "DIMS", i, 4 + i, 0), 0);
  ASSERT_EQ(UF_ATTR_set_real_user_attribute(object, "R", 0, 2.5, nullptr, 0), 0);
  ASSERT_EQ(UF_ATTR_set_real_user_attribute(object, "R", 1, -1.25, nullptr, 0), 0);
  begin();
  ASSERT_EQ(add_ug_array_attribute(&block, 1, &info, &it, object), 0);
  ASSERT_EQ(block.slots[1].attrs->count, 1);
  const attribute& a = last(1);
  EXPECT_STREQ(a.name, "DIMS");
  EXPECT_EQ(a.flag, ATTR_UNKNOWN);
  EXPECT_EQ(a.code, 0);
  EXPECT_EQ(a.kind, 'i');
  ASSERT_EQ(a.count, 3);
  EXPECT_EQ(a.values[0].i, 4);
  EXPECT_EQ(a.values[2].i, 6);
  EXPECT_EQ(block.slots[0].attrs->count, 0);  // the slot by index, not by id
  ASSERT_NE(info.title, nullptr);
  EXPECT_STREQ(info.title, "R");
  EXPECT_EQ(info.index, 0);
  // The last array of the object: the iterator runs out, nothing in hand.
  ASSERT_EQ(add_ug_array_attribute(&block, 1, &info, &it, object), 0);
  EXPECT_EQ(last(1).kind, 'd');
  ASSERT_EQ(last(1).count, 2);
  EXPECT_EQ(last(1).values[1].d, -1.25);
  EXPECT_EQ(info.title, nullptr);
  end();
  EXPECT_TRUE(logged("INFO :    Integer value = 4\n"));
}

TEST_F(ug_array_attrs, text_arrays_keep_every_element_by_their_kind) {
  ASSERT_EQ(UF_ATTR_set_string_user_attribute(object, "S", 0, "a", 0), 0);
  // The empty middle element must keep its place; if it were dropped, "c" would move from position
  // 2 to 1.
  ASSERT_EQ(UF_ATTR_set_string_user_attribute(object, "S", 1, "", 0), 0);
  ASSERT_EQ(UF_ATTR_set_string_user_attribute(object, "S", 2, "c", 0), 0);
  ASSERT_EQ(UF_ATTR_set_string_time_user_attribute(object, "T", 0, "2024-01-02 03:04:05", 0), 0);
  ASSERT_EQ(UF_ATTR_set_string_time_user_attribute(object, "T", 1, "2025-06-07 08:09:10", 0), 0);
  ASSERT_EQ(UF_ATTR_set_reference_user_attribute(object, "F", 0, "<W@X>", 0), 0);
  begin();
  // One call for each title: S, T and F come back in the order they were set, and all three kinds
  // of text end up as kind 't'.
  for (int k = 0; k < 3; ++k) ASSERT_EQ(add_ug_array_attribute(&block, 0, &info, &it, object), 0) << k;
  end();
  const attributes* list = block.slots[0].attrs;
  ASSERT_EQ(list->count, 3);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(list->items[k].kind, 't') << k;
  EXPECT_EQ(texts(list->items[0]), (std::vector<std::string>{"a", "", "c"}));
  EXPECT_EQ(texts(list->items[1]), (std::vector<std::string>{"2024-01-02 03:04:05", "2025-06-07 08:09:10"}));
  EXPECT_EQ(texts(list->items[2]), (std::vector<std::string>{"<W@X>"}));
}

TEST_F(ug_array_attrs, no_value_gives_a_null_attribute_and_other_types_none) {
  ASSERT_EQ(UF_ATTR_set_integer_user_attribute(object, "N", 0, 7, 0), 0);
  ASSERT_EQ(UF_ATTR_set_integer_user_attribute(object, "N", 1, 8, 0), 0);
  ASSERT_EQ(UF_ATTR_set_integer_user_attribute(object, "NEXT", 0, 9, 0), 0);
  begin();
  // The flag is set by hand on the first element of N, an integer. It outweighs the type, and the
  // second element of N is still consumed, which is why NEXT is in hand afterwards.
  info.no_value = 1;  // whatever its type
  ASSERT_EQ(add_ug_array_attribute(&block, 0, &info, &it, object), 0);
  EXPECT_EQ(last(0).kind, 'n');
  EXPECT_EQ(last(0).count, 0);
  EXPECT_EQ(last(0).values, nullptr);
  EXPECT_STREQ(info.title, "NEXT");
  // A type not taken: -1, nothing added, the element left in hand.
  info.type = 6;
  EXPECT_EQ(add_ug_array_attribute(&block, 0, &info, &it, object), -1);
  EXPECT_EQ(block.slots[0].attrs->count, 1);
  EXPECT_STREQ(info.title, "NEXT");
  end();
  EXPECT_TRUE(logged("INFO :    No attribute\n"));
}

TEST_F(ug_array_attrs, a_failed_next_is_reported_and_its_element_not_appended) {
  for (int i = 0; i < 3; ++i) ASSERT_EQ(UF_ATTR_set_integer_user_attribute(object, "A", i, i, 0), 0);
  begin();
  // Armed after begin(), so its fetch is not counted. Within the call the first fetch delivers
  // element 1 and the second fails, leaving values 0 and 1 without element 2; the call still
  // returns 0.
  ASSERT_EQ(nxk_fault("UF_ATTR_get_next_user_attribute", 2, NXK_ERR_BAD_TAG, 0), 0);
  ASSERT_EQ(add_ug_array_attribute(&block, 0, &info, &it, object), 0);
  end();
  ASSERT_EQ(last(0).count, 2);
  EXPECT_EQ(last(0).values[1].i, 1);
  EXPECT_TRUE(logged("ERROR : UF_ATTR_get_next_user_attribute - "));
}

TEST_F(ug_array_attrs, a_long_title_is_cut_to_the_name_field) {
  // One character more than the 79 that the name keeps, so exactly the last one is lost.
  const std::string title(80, 'T');
  ASSERT_EQ(UF_ATTR_set_integer_user_attribute(object, title.c_str(), 0, 1, 0), 0);
  begin();
  ASSERT_EQ(add_ug_array_attribute(&block, 0, &info, &it, object), 0);
  end();
  EXPECT_EQ(std::string(last(0).name), std::string(79, 'T'));
}

// The fixture's section: alignment position 1, cell alignment 5, font 2, height 3.5,
// aspect 0.8, spacing 1.1.
TEST_F(ug_array_attrs, a_tabular_note_section_gives_its_style) {
  const std::string file = path("tabular_note.prt");
  // The test opens a copy under the fixture's own path, not the shared test data file.
  std::filesystem::copy_file(std::string(CAD_TESTDATA_DIR) + "/nx/tabular_note.prt", file);
  tag_t opened = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(file.c_str(), &opened, &st), 0);
  UF_PART_free_load_status(&st);
  ASSERT_EQ(UF_PART_set_display_part(opened), 0);
  tag_t note = 0, section = 0;
  // The cycle starts from tag 0 and ends when it hands back 0 or an error. Notes and sections
  // share one type, so the subtype decides which variable takes the tag.
  for (tag_t t = 0; UF_OBJ_cycle_objs_in_part(opened, UF_tabular_note_type, &t) == 0 && t;) {
    int type = 0, subtype = 0;
    ASSERT_EQ(UF_OBJ_ask_type_and_subtype(t, &type, &subtype), 0);
    (subtype == UF_tabular_note_section_subtype ? section : note) = t;
  }
  ASSERT_NE(note, 0u);
  ASSERT_NE(section, 0u);
  // No expected style value is -1, so an output still at -1 was not written.
  int position = -1, alignment = -1, font = -1;
  double size = -1, aspect = -1, spacing = -1;
  // A note that is no section: nothing set.
  EXPECT_EQ(get_tabular_note_data(note, 0, &block, nullptr, &position, &size, &aspect, &spacing,
                                  &alignment, &font),
            0);
  EXPECT_EQ(position, -1);
  EXPECT_EQ(size, -1);
  EXPECT_EQ(get_tabular_note_data(section, 0, &block, nullptr, &position, &size, &aspect, &spacing,
                                  &alignment, &font),
            0);
  EXPECT_EQ(position, 1);
  EXPECT_EQ(alignment, 5);
  EXPECT_EQ(font, 2);
  EXPECT_EQ(size, 3.5);
  EXPECT_EQ(aspect, 0.8);
  EXPECT_EQ(spacing, 1.1);
  // NX fails on the builder: reported, outputs as they were.
  position = -1;
  // The failure does not reach the return value, which stays 0; it shows in the message and in
  // position keeping the -1 it was just given.
  ASSERT_EQ(nxk_fault("TableSectionCollection::CreateTableSectionBuilder", 1, NXK_ERR_BAD_TAG, 0), 0);
  // This message is read from standard output, not through logged() as in the array tests, so the
  // capture has to begin before the call.
  testing::internal::CaptureStdout();
  EXPECT_EQ(get_tabular_note_data(section, 0, &block, nullptr, &position, &size, &aspect, &spacing,
                                  &alignment, &font),
            0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR : Exception thrown in 'get_tabular_note_data' for tag "), std::string::npos) << out;
  EXPECT_EQ(position, -1);
}

}  // namespace
