// Reading attributes the way the readers do: every kind (references too), an array and a
// null, with null values passed over or included, through save and open.

#include <gtest/gtest.h>

#include <string>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

struct attr_reads : nx_fixture {};

// The object's values as "title[index]=kind:value;" in iterator order.
std::string listing(tag_t t, int type, int include_null) {
  nx_attr_iterator it;
  EXPECT_EQ(UF_ATTR_init_user_attribute_iterator(t, type, &it), 0);
  it.include_null = include_null;  // set after init, as the readers do
  std::string out;
  for (int guard = 0; guard < 100; ++guard) {
    nx_attr_info info;
    int has = 0;
    EXPECT_EQ(UF_ATTR_get_next_user_attribute(&it, &info, &has), 0);
    if (!has) break;
    out += std::string(info.title) + "[" + std::to_string(info.index) + "]=" + std::to_string(info.type) + ":";
    if (info.type == UF_ATTR_integer) out += std::to_string(info.integer);
    else if (info.type == UF_ATTR_real) out += std::to_string(info.real);
    else if (info.string) out += info.string;
    out += ";";
    UF_ATTR_free_user_attribute_info_strings(&info);
  }
  EXPECT_EQ(UF_ATTR_free_user_attribute_iterator_strings(&it), 0);
  return out;
}

TEST_F(attr_reads, every_kind_an_array_and_nulls_with_include_null_off_and_on) {
  tag_t part = 0, first = 0, obj = 0;
  ASSERT_EQ(UF_PART_new(path("a.prt").c_str(), UF_PART_metric, &part), 0);
  ASSERT_EQ(nxk_make_object(part, UF_point_type, 0, &first), 0);
  ASSERT_EQ(nxk_make_object(part, UF_line_type, 0, &obj), 0);
  ASSERT_EQ(UF_ATTR_set_integer_user_attribute(obj, "I", -3, -42, 0), 0);
  ASSERT_EQ(UF_ATTR_set_real_user_attribute(obj, "R", -3, 2.5, nullptr, 0), 0);
  ASSERT_EQ(UF_ATTR_set_string_time_user_attribute(obj, "T", -3, "2026-12-31 05:00:00", 0), 0);
  ASSERT_EQ(UF_ATTR_set_null_user_attribute(obj, "N", -3, 0), 0);
  ASSERT_EQ(UF_ATTR_set_string_user_attribute(obj, "S", -3, "text", 0), 0);
  ASSERT_EQ(UF_ATTR_set_reference_user_attribute(obj, "REF", -3, "<W!1000000002@MASS>", 0), 0);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(UF_ATTR_set_integer_user_attribute(obj, "ARR", i, 10 + i, 0), 0);
  EXPECT_EQ(UF_ATTR_set_reference_user_attribute(obj, "BAD", -3, nullptr, 0), NXK_ERR_INVALID_ARG);
  const std::string all =
      "I[-3]=1:-42;R[-3]=2:2.500000;T[-3]=3:2026-12-31 05:00:00;N[-3]=4:;S[-3]=5:text;"
      "REF[-3]=7:<W!1000000002@MASS>;ARR[0]=1:10;ARR[1]=1:11;ARR[2]=1:12;";
  const std::string no_null =
      "I[-3]=1:-42;R[-3]=2:2.500000;T[-3]=3:2026-12-31 05:00:00;S[-3]=5:text;"
      "REF[-3]=7:<W!1000000002@MASS>;ARR[0]=1:10;ARR[1]=1:11;ARR[2]=1:12;";
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass ? "after save and open" : "as set");
    EXPECT_EQ(listing(obj, UF_ATTR_any, 1), all);
    EXPECT_EQ(listing(obj, UF_ATTR_any, 0), no_null);
    EXPECT_EQ(listing(obj, UF_ATTR_reference, 1), "REF[-3]=7:<W!1000000002@MASS>;");
    EXPECT_EQ(listing(obj, UF_ATTR_null, 0), "");
    int n = 0;
    ASSERT_EQ(UF_ATTR_count_user_attributes(obj, UF_ATTR_reference, &n), 0);
    EXPECT_EQ(n, 1);
    nx_attr_info info;
    int found = 0;
    ASSERT_EQ(UF_ATTR_get_user_attribute(obj, "REF", -3, &info, &found), 0);
    ASSERT_EQ(found, 1);
    EXPECT_EQ(info.type, UF_ATTR_reference);
    EXPECT_STREQ(info.string, "<W!1000000002@MASS>");
    UF_ATTR_free_user_attribute_info_strings(&info);
    if (pass == 0) {
      ASSERT_EQ(UF_PART_save(), 0);
      ASSERT_EQ(UF_PART_close_all(), 0);
      nx_load_status st;
      ASSERT_EQ(UF_PART_open(path("a.prt").c_str(), &part, &st), 0);
      ASSERT_EQ(UF_OBJ_cycle_objs_in_part(part, UF_line_type, &(obj = 0)), 0);
    }
  }
  EXPECT_NE(nxk_session_report().find("memory unfreed 0 blocks"), std::string::npos);
}

}  // namespace
