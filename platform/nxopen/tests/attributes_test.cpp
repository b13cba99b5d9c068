// User attributes: single values and arrays, refusals, locks, kinds and iteration order.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

struct attr_fixture : nx_fixture {
  tag_t part = 0, obj = 0;
  void SetUp() override {
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("a.prt").c_str(), UF_PART_metric, &part), 0);
    tag_t first = 0;
    ASSERT_EQ(nxk_make_object(part, UF_point_type, 0, &first), 0);
    ASSERT_EQ(nxk_make_object(part, UF_line_type, 0, &obj), 0);  // pid 2, not index 0
  }
  // The object's values as "title[index]=kind:value" in iterator order.
  std::string listing(tag_t t, int type = UF_ATTR_any) {
    nx_attr_iterator it;
    EXPECT_EQ(UF_ATTR_init_user_attribute_iterator(t, type, &it), 0);
    std::string out;
    for (;;) {
      nx_attr_info info;
      int has = 0;
      EXPECT_EQ(UF_ATTR_get_next_user_attribute(&it, &info, &has), 0);
      if (!has) break;
      out += std::string(info.title) + "[" + std::to_string(info.index) + "]=" +
             std::to_string(info.type) + ":";
      if (info.type == UF_ATTR_integer) out += std::to_string(info.integer);
      else if (info.type == UF_ATTR_real) out += std::to_string(info.real);
      else if (info.string) out += info.string;
      if (info.locked) out += " locked";
      out += ";";
      UF_ATTR_free_user_attribute_info_strings(&info);
    }
    EXPECT_EQ(UF_ATTR_free_user_attribute_iterator_strings(&it), 0);
    return out;
  }
};

TEST_F(attr_fixture, refusals_change_nothing) {
  ASSERT_EQ(UF_ATTR_set_string_user_attribute(obj, "ONE", -3, "v", 1), 0);
  ASSERT_EQ(UF_ATTR_set_string_user_attribute(obj, "MANY", 0, "x", 1), 0);
  ASSERT_EQ(UF_ATTR_set_string_user_attribute(obj, "LOCKED", -3, "l", 1), 0);
  ASSERT_EQ(nxk_set_attribute_lock(obj, "LOCKED", 1), 0);
  const std::string before = listing(obj);
  const std::string long_text(133, 'c');
  struct row {
    const char* name;
    const char* title;
    int index;
    const char* value;
    int status;
  } rows[] = {
      {"array_on_single", "ONE", 0, "w", NXK_ATTR_TITLE_EXISTS},
      {"single_on_array", "MANY", -3, "w", NXK_ATTR_TITLE_EXISTS},
      {"reserved", "DB_PART_NAME", -3, "w", NXK_ATTR_RESERVED_TITLE},
      {"reserved_prefix", "NX_COLOUR", -3, "w", NXK_ATTR_RESERVED_TITLE},
      {"133_characters", "LONG", -3, long_text.c_str(), NXK_ERR_INVALID_ARG},
      {"array_gap", "MANY", 2, "w", NXK_ERR_INVALID_ARG},
      {"new_array_not_at_0", "NEW", 1, "w", NXK_ERR_INVALID_ARG},
      {"locked", "LOCKED", -3, "w", NXK_ERR_INVALID_ARG},
      {"empty_title", "", -3, "w", NXK_ERR_INVALID_ARG},
      {"bad_index", "NEW", -2, "w", NXK_ERR_INVALID_ARG},
  };
  for (const row& r : rows) {
    EXPECT_EQ(UF_ATTR_set_string_user_attribute(obj, r.title, r.index, r.value, 1), r.status)
        << r.name;
    EXPECT_EQ(listing(obj), before) << r.name;
  }
  // 132 characters is the limit, not over it.
  EXPECT_EQ(UF_ATTR_set_string_user_attribute(obj, "LONG", -3, long_text.substr(1).c_str(), 1), 0);
  EXPECT_EQ(UF_ATTR_set_integer_user_attribute(obj, "MANY", 1, 4, 1), NXK_ERR_INVALID_ARG);  // kind
  EXPECT_EQ(UF_ATTR_set_string_time_user_attribute(obj, "T", -3, "30 Dec 2026", 1), NXK_ERR_INVALID_ARG);
  int locked = 0;
  EXPECT_EQ(UF_ATTR_get_user_attribute_lock_with_title_and_type(obj, "LOCKED", UF_ATTR_string, &locked), 0);
  EXPECT_EQ(locked, 1);
  EXPECT_EQ(UF_ATTR_set_string_user_attribute(part + 999, "X", -3, "v", 1), NXK_ERR_BAD_TAG);
}

TEST_F(attr_fixture, assign_takes_integers_and_finite_reals) {
  nx_attr_value v;
  v.type = UF_ATTR_real;
  v.real = 2.5;
  ASSERT_EQ(UF_ATTR_assign(obj, "R", v), 0);
  v.real = 4.0;  // replaces the single value
  ASSERT_EQ(UF_ATTR_assign(obj, "R", v), 0);
  v.type = UF_ATTR_integer;
  v.integer = 7;
  ASSERT_EQ(UF_ATTR_assign(obj, "I", v), 0);
  v.type = UF_ATTR_real;
  v.real = std::nan("");
  EXPECT_EQ(UF_ATTR_assign(obj, "BAD", v), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(listing(obj), "R[-3]=2:4.000000;I[-3]=1:7;");
}

TEST_F(attr_fixture, kinds_counts_and_iterator_order) {
  ASSERT_EQ(UF_ATTR_set_real_user_attribute(obj, "Z", -3, 2.5, nullptr, 1), 0);
  ASSERT_EQ(UF_ATTR_set_integer_user_attribute(obj, "A", 0, 1, 1), 0);
  ASSERT_EQ(UF_ATTR_set_integer_user_attribute(obj, "A", 1, 2, 1), 0);
  ASSERT_EQ(UF_ATTR_set_null_user_attribute(obj, "N", -3, 1), 0);
  ASSERT_EQ(UF_ATTR_set_string_time_user_attribute(obj, "WHEN", -3, "2026-12-30 10:00:00", 1), 0);
  ASSERT_EQ(UF_ATTR_set_integer_user_attribute(obj, "A", 0, 9, 1), 0);  // replaces element 0
  nx_attr_value v;
  v.type = UF_ATTR_string;
  char text[] = "target";
  v.string = text;
  ASSERT_EQ(UF_ATTR_assign(obj, "AUTOANN", v), 0);
  // Creation order of titles, elements in index order.
  EXPECT_EQ(listing(obj), "Z[-3]=2:2.500000;A[0]=1:9;A[1]=1:2;N[-3]=4:;WHEN[-3]=3:2026-12-30 10:00:00;"
                          "AUTOANN[-3]=5:target;");
  EXPECT_EQ(listing(obj, UF_ATTR_integer), "A[0]=1:9;A[1]=1:2;");
  int n = 0;
  EXPECT_EQ(UF_ATTR_count_user_attributes(obj, UF_ATTR_any, &n), 0);
  EXPECT_EQ(n, 6);
  EXPECT_EQ(UF_ATTR_count_user_attribute_titles(obj, UF_ATTR_any, &n), 0);
  EXPECT_EQ(n, 5);
  int has = -1;
  EXPECT_EQ(UF_ATTR_has_user_attribute_with_title_and_type(obj, "N", UF_ATTR_null, -3, &has), 0);
  EXPECT_EQ(has, 1);
  EXPECT_EQ(UF_ATTR_has_user_attribute_with_title_and_type(obj, "N", UF_ATTR_string, -3, &has), 0);
  EXPECT_EQ(has, 0);
  EXPECT_NE(UF_ATTR_has_user_attribute_with_title_and_type(0, "N", UF_ATTR_null, -3, &has), 0);
  int kind = 0;
  EXPECT_EQ(UF_ATTR_find_attribute(obj, UF_ATTR_any, "AUTOANN", &kind), 0);
  EXPECT_EQ(kind, UF_ATTR_string);
  nx_attr_value got;
  ASSERT_EQ(UF_ATTR_read_value(obj, "AUTOANN", UF_ATTR_string, &got), 0);
  EXPECT_STREQ(got.string, "target");
  UF_free(got.string);
  nx_attr_info info;
  int found = 0;
  ASSERT_EQ(UF_ATTR_get_user_attribute(obj, "A", 1, &info, &found), 0);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(info.integer, 2);
  EXPECT_EQ(info.array_size, 2);
  UF_ATTR_free_user_attribute_info_strings(&info);
  ASSERT_EQ(UF_ATTR_get_user_attribute(obj, "A", -3, &info, &found), 0);
  EXPECT_EQ(found, 0);
  EXPECT_NE(nxk_session_report().find("memory unfreed 0 blocks"), std::string::npos);
  EXPECT_NE(nxk_session_report().find("iterators 0\n"), std::string::npos);
}

TEST_F(attr_fixture, part_attributes_as_strings_in_one_block) {
  ASSERT_EQ(UF_ATTR_set_string_user_attribute(part, "MATERIAL", -3, "STEEL", 1), 0);
  ASSERT_EQ(UF_ATTR_set_null_user_attribute(part, "QV_BLANKED", -3, 1), 0);
  ASSERT_EQ(UF_ATTR_set_integer_user_attribute(part, "REV", -3, 3, 1), 0);
  int n = 0;
  nx_part_attr* attrs = nullptr;
  ASSERT_EQ(UF_ATTR_ask_part_attrs(part, &n, &attrs), 0);
  ASSERT_EQ(n, 3);
  EXPECT_STREQ(attrs[0].title, "MATERIAL");
  EXPECT_STREQ(attrs[0].value.string, "STEEL");
  EXPECT_EQ(attrs[1].value.type, UF_ATTR_null);
  EXPECT_STREQ(attrs[2].value.string, "3");
  EXPECT_EQ(attrs[2].value.type, UF_ATTR_integer);
  EXPECT_EQ(attrs[2].value.integer, 3);
  UF_free(attrs);
  EXPECT_NE(nxk_session_report().find("memory unfreed 0 blocks"), std::string::npos);
}

}  // namespace
