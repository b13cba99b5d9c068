// User attributes on the part and on NX objects, the attribute error report, and the
// attribute-name rules (valid list, maps, AUTOANN, the blanked marker).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbio/src/UG/session/ug_attr_names.h"
#include "dbio/src/UG/session/ug_attributes.h"
#include "ug_tables_fixture.h"

namespace {

// Puts typed attributes on block slots, writes them to an NX part or object, and compares the
// records of the saved part and the log with what is expected. The fixture supplies short ways to
// add doubles, integers and texts and to read records back; names_test extends it with an NX
// object and an AUTOANN map. The block, the part, the write options and the name maps are shared
// with the functions under test, so options and maps must be set before the write that depends on
// them.
struct attrs_test : ug_tables_test {
  int design = -1;
  void SetUp() override {
    ug_tables_test::SetUp();
    design = add_slot(500, GCO_DESIGN);  // gco id 0, slot id 500
  }
  // The defaults make a user attribute (flag 'u'). The flag 'k' marks a known one, which the
  // writers treat differently depending on write_attrs.
  void add_double(int id, const char* name, std::vector<double> v, char flag = 'u', int code = 7) {
    add_attr(id, code, flag, name, 'd', static_cast<int>(v.size()), v.data());
  }
  void add_int(int id, const char* name, std::vector<int32_t> v, char flag = 'u', int code = 7) {
    add_attr(id, code, flag, name, 'i', static_cast<int>(v.size()), v.data());
  }
  void add_texts(int id, const char* name, std::vector<const char*> v, char flag = 'u', int code = 7) {
    add_attr(id, code, flag, name, 't', static_cast<int>(v.size()), v.data());
  }
  // The attribute records of the part (pid 0) or an object, as "title kind index value".
  std::vector<std::string> attrs_of(const std::string& pid) {
    std::vector<std::string> out;
    // The id is compared together with the blank after it, so "1" does not also match object 10.
    // The same length is then cut off the front of the record.
    for (const std::string& r : records_of(saved_part(), "A"))
      if (r.compare(0, pid.size() + 1, pid + " ") == 0) out.push_back(r.substr(pid.size() + 1));
    return out;
  }
};

TEST_F(attrs_test, design_values_become_part_strings) {
  add_double(design, "LEN", {12.5});
  add_int(design, "QTY", {7});
  add_texts(design, "NOTES", {"a", "b c", "d"});
  add_attr(design, 7, 'u', "EMPTY", 'n', 0, nullptr);
  add_double(design, "HUGE", {1e200});
  // The value too large to write ends the list: 1.5 is stored, 1e200 is not, and the 2.5 after it
  // is not either. The attribute still counts as written.
  add_double(design, "TWO", {1.5, 1e200, 2.5});
  add_attr(design, 7, 'u', "CHARS", 'c', 1, "x");
  int written = -1;
  EXPECT_EQ(wr_part_attrs_ug(&block, design, part, &written), 0);
  EXPECT_EQ(written, 5);  // HUGE left out, CHARS not supported
  // The count of 5 is of attributes, while there are seven records, since NOTES takes three. A
  // lone value has index -3, several have 0, 1, 2. Numbers go to the part as text with six
  // decimals, so the integer 7 reads 7.000000.
  EXPECT_EQ(attrs_of("0"), std::vector<std::string>({
                               "LEN s -3 0 12.500000 ", "QTY s -3 0 7.000000 ", "NOTES s 0 0 a",
                               "NOTES s 1 0 b c", "NOTES s 2 0 d", "EMPTY s -3 0 ", "TWO s 0 0 1.500000 "}));
  EXPECT_TRUE(logged("INFO : Attr type 'c' not supported\n"));
  // The format number is the character code of the type letter: 100 is 'd'.
  EXPECT_TRUE(logged("INFO : attr 0 is of format 100 (d), name 'LEN', type = 7, size = 1\n"));
}

TEST_F(attrs_test, known_design_attributes_only_with_write_attrs_all) {
  add_texts(design, "KNOWN", {"k"}, 'k');
  add_texts(design, "USER", {"u"});
  int written = 0;
  wr_part_attrs_ug(&block, design, part, &written);
  EXPECT_EQ(written, 1);
  EXPECT_EQ(attrs_of("0"), std::vector<std::string>({"USER s -3 0 u"}));
  write_options.write_attrs = 2;
  // The second write meets USER already on the part. It is replaced, not doubled, and stays ahead
  // of KNOWN, but it is counted again.
  wr_part_attrs_ug(&block, design, part, &written);
  EXPECT_EQ(written, 2);
  EXPECT_EQ(attrs_of("0"), std::vector<std::string>({"USER s -3 0 u", "KNOWN s -3 0 k"}));
}

TEST_F(attrs_test, cad_property_map_renames_and_suppresses) {
  write_options.cad_prop_map_file_set = true;
  // HIDE has 0 in the third field and is left out; OLD has 1 and is written as NEW. A name without
  // a row, such as PLAIN, passes unchanged.
  write_options.cad_prop_map_file = file("cad.map", "HIDE,X,0,0,0,0\nOLD,NEW,1,0,0,0\n");
  add_texts(design, "HIDE", {"h"});
  add_texts(design, "OLD", {"o"});
  add_texts(design, "PLAIN", {"p"});
  int written = 0;
  wr_part_attrs_ug(&block, design, part, &written);
  // The suppressed attribute is not counted: three are added, two written.
  EXPECT_EQ(written, 2);
  EXPECT_EQ(attrs_of("0"), std::vector<std::string>({"NEW s -3 0 o", "PLAIN s -3 0 p"}));
}

TEST_F(attrs_test, entity_types_expected_and_empty_lists) {
  // Starts at 5 to show that the count is set to 0 even when there is nothing to write.
  int written = 5;
  EXPECT_EQ(wr_part_attrs_ug(&block, design, part, &written), 0);
  EXPECT_EQ(written, 0);
  EXPECT_TRUE(logged("INFO : No attributes in DESIGN entity\n"));
  // The slot id and the gco id differ on purpose; the log line below must show the gco id, 1.
  const int detail = add_slot(0, GCO_DETAIL);  // gco id 1, slot id 0
  EXPECT_EQ(wr_part_attrs_ug(&block, detail, part, &written), 0);
  EXPECT_TRUE(logged("INFO : No attributes in DETAIL entity 1\n"));
  const int point = add_slot(1, GCO_POINT);
  add_texts(point, "P", {"p"});
  // A slot of the wrong type is no error for the caller: the result is 0, the log says why, and
  // the part gets nothing.
  EXPECT_EQ(wr_part_attrs_ug(&block, point, part, &written), 0);
  EXPECT_TRUE(logged("INFO : Invalid gco entity type (1), DETAIL expected\n"));
  EXPECT_TRUE(attrs_of("0").empty());
}

TEST_F(attrs_test, reserved_title_names_the_gco_id) {
  // These two slots push the next one to gco id 3, so that the message can be told apart from one
  // that prints the slot id, 40.
  add_slot(8, GCO_POINT);
  add_slot(9, GCO_POINT);
  const int e = add_slot(40, GCO_POINT);  // gco id 3
  tag_t obj = 0;
  ASSERT_EQ(nxk_make_object(part, UF_point_type, 0, &obj), 0);
  add_texts(e, "DB_PART_NAME", {"x"});
  EXPECT_EQ(wr_entity_attrs_ug(&block, e, obj), NXK_ATTR_RESERVED_TITLE);
  EXPECT_TRUE(logged("ERROR : UF_ATTR_set_string_user_attribute for string  - Reserved attribute title  "
                     "DB_PART_NAME is an NX reserved attribute title. GCO ID is 3\n"));
  // An existing title is logged as INFO instead of ERROR, but its code is returned all the same.
  EXPECT_EQ(report_attr_error_ug("L", NXK_ATTR_TITLE_EXISTS, "T", 3), NXK_ATTR_TITLE_EXISTS);
  EXPECT_TRUE(logged("INFO : L - Attribute title already exists  Attribute T already exist and may contain "
                     "more than one item. GCO ID is 3\n"));
  EXPECT_EQ(report_attr_error_ug("L", NXK_ERR_BAD_TAG, "T", 3), NXK_ERR_BAD_TAG);
  EXPECT_TRUE(logged("ERROR : L - Invalid object tag\n"));
  const std::string before = log_text();
  EXPECT_EQ(report_attr_error_ug("L", 4242, "T", 3), 4242);  // no NX text: nothing written
  EXPECT_EQ(report_attr_error_ug("L", 0, "T", 3), 0);
  EXPECT_EQ(log_text(), before);
}

TEST_F(attrs_test, entity_attributes_keep_their_kinds) {
  add_slot(3, GCO_POINT);
  const int e = add_slot(77, GCO_POINT);  // gco id 2
  tag_t first = 0, obj = 0;
  ASSERT_EQ(nxk_make_object(part, UF_line_type, 0, &first), 0);
  // As the second object made, it has the number 2 in the saved records; the line made before it
  // is used for the second write.
  ASSERT_EQ(nxk_make_object(part, UF_point_type, 0, &obj), 0);  // pid 2
  // Both carry the flag 'k', but the one with code 0 is written by default, while the one with
  // code 5 has to wait until write_attrs is 2.
  add_double(e, "ZERO_K", {0.5}, 'k', 0);
  add_double(e, "FIVE_K", {1.5}, 'k', 5);
  add_int(e, "IDS", {4, 5});
  add_attr(e, 7, 'u', "FLAG", 'n', 0, nullptr);
  // A name and the value after it become one record with the name's text as title: DIA with 12.
  // The lone name further down has no partner and leaves just a log line.
  add_texts(e, "PARAMETER_NAME", {"DIA"}, 'u', kAttrCodeParameterName);
  add_texts(e, "PARAMETER_VALUE", {"12"}, 'u', kAttrCodeParameterValue);
  add_texts(e, "PARAMETER_NAME", {"LONE"}, 'u', kAttrCodeParameterName);
  add_texts(e, "WORDS", {"w1", "w2"});
  EXPECT_EQ(wr_entity_attrs_ug(&block, e, obj), 0);
  // Unlike on the part, numbers keep their kind here: r for real, i for integer, n for no value, s
  // for text. 0.5 is stored as a number, without padded decimals.
  EXPECT_EQ(attrs_of("2"), std::vector<std::string>({"ZERO_K r -3 0 0.5", "IDS i 0 0 4", "IDS i 1 0 5", "FLAG n -3 0",
                                                    "DIA s -3 0 12", "WORDS s 0 0 w1", "WORDS s 1 0 w2"}));
  EXPECT_TRUE(logged("PARAMETER_NAME attribute found without PARAMETER_VALUE\n"));
  // The 8 is the length of the slot's list, including FIVE_K and the lone name, which are not
  // written.
  EXPECT_TRUE(logged("\n<ATTR> - Adding 8 attrs to ent 2 (tag " + std::to_string(obj) + ") (type 2, 0)\n"));
  EXPECT_TRUE(logged("INFO : size from util_attr_get_integer = 2 (2)\n"));
  // write_attrs_all adds the known one; off writes nothing.
  write_options.write_attrs = 2;
  wr_entity_attrs_ug(&block, e, first);
  write_options.write_attrs = 0;
  tag_t third = 0;
  ASSERT_EQ(nxk_make_object(part, UF_point_type, 0, &third), 0);
  wr_entity_attrs_ug(&block, e, third);
  // ZERO_K comes first on this object, so the attribute let in by write_attrs = 2 is the second
  // record.
  EXPECT_EQ(attrs_of("1").at(1), "FIVE_K r -3 0 1.5");
  EXPECT_TRUE(attrs_of("3").empty());
}

TEST_F(attrs_test, failed_calls_are_reported_and_the_list_goes_on) {
  const int e = add_slot(12, GCO_POINT);
  tag_t obj = 0;
  ASSERT_EQ(nxk_make_object(part, UF_point_type, 0, &obj), 0);
  add_double(e, "R", {1.0, 2.0, 3.0});
  add_texts(e, "T", {"t"});
  // Only the first call fails, so 1.0 is lost while 2.0 and 3.0 still go through.
  ASSERT_EQ(nxk_fault("UF_ATTR_set_real_user_attribute", 1, NXK_ERR_INVALID_ARG, 0), 0);
  // The result is 0 although one value was refused; the failure shows in the log.
  EXPECT_EQ(wr_entity_attrs_ug(&block, e, obj), 0);
  EXPECT_TRUE(logged("ERROR : UF_ATTR_set_real_user_attribute for double  - Invalid argument\n"));
  // The index grows only after a success: the two values left fill elements 0 and 1.
  EXPECT_EQ(attrs_of("1"), std::vector<std::string>({"R r 0 0 2", "R r 1 0 3", "T s -3 0 t"}));
}

// Adds one drafting object, number 1 in the saved records, and a text slot with gco id 2 whose
// AUTOANN values the tests fill in.
struct names_test : attrs_test {
  tag_t obj = 0;
  int e = -1;
  void SetUp() override {
    attrs_test::SetUp();
    add_slot(30, GCO_POINT);
    e = add_slot(31, GCO_TEXT);  // gco id 2
    ASSERT_EQ(nxk_make_object(part, UF_drafting_entity_type, 0, &obj), 0);
    // A appears twice so that a lookup has to choose between X and Z, and B carries the marker
    // that asks for the object to be deleted.
    ug_maps.autoann_map.entries = {{"A", "X"}, {"A", "Z"}, {"B", "NO_TRANSLATE"}, {"C", "Y"}};
  }
  // Asks about the tag kept in obj. The functions under test get a copy, t, because they set it to
  // 0 after a deletion.
  bool alive() { return UF_OBJ_ask_status(obj) == 3; }
};

TEST_F(names_test, valid_names_and_map_lookups) {
  ug_maps.valid_attr_list = {"DIA", "Name"};
  // Names must match exactly, including case: "Name" is in the list, "NAME" is not.
  EXPECT_EQ(is_valid_attr_name("DIA"), 1);
  EXPECT_EQ(is_valid_attr_name("Name"), 1);
  EXPECT_EQ(is_valid_attr_name("NAME"), 0);
  EXPECT_EQ(is_valid_attr_name("dia"), 0);
  std::string to;
  // The first of the two entries for A is used.
  EXPECT_EQ(lookup_attr_map(ug_maps.autoann_map, "A", &to), 0);
  EXPECT_EQ(to, "X");
  // -2 reports the marker but still fills the output. A name not found gives -1 and leaves the
  // output as it was, which the text "kept" shows.
  EXPECT_EQ(lookup_attr_map(ug_maps.autoann_map, "B", &to), -2);
  EXPECT_EQ(to, "NO_TRANSLATE");
  to = "kept";
  EXPECT_EQ(lookup_attr_map(ug_maps.autoann_map, "a", &to), -1);
  EXPECT_EQ(to, "kept");
}

TEST_F(names_test, autoann_values_assigned_in_order) {
  add_texts(e, "AUTOANN", {"A", "C"});
  // Forgets the calls made by the setup, so that the two assignments counted below come from this
  // write.
  nxk_clear_calls();
  tag_t t = obj;
  EXPECT_EQ(wr_autoann_attr_ug(&block, e, 0, &t), 0);
  EXPECT_EQ(t, obj);
  const auto assigns = calls_of("UF_ATTR_assign");
  ASSERT_EQ(assigns.size(), 2u);
  EXPECT_NE(assigns[0].find("X"), std::string::npos);
  EXPECT_NE(assigns[1].find("Y"), std::string::npos);
  EXPECT_TRUE(logged("<ATTR> - AUTOANN attr 'X' successfully assigned\n"));
  // Both values go under the same title, so the second replaces the first and only Y remains in
  // the part.
  EXPECT_EQ(attrs_of("1"), std::vector<std::string>({"AUTOANN s -3 0 Y"}));
}

TEST_F(names_test, no_translate_deletes_the_object) {
  add_texts(e, "AUTOANN", {"B"});
  tag_t t = obj;
  // -99 tells the caller that the object is gone, and the tag is set to 0 so that it cannot be
  // used further.
  EXPECT_EQ(wr_autoann_attr_ug(&block, e, 0, &t), -99);
  EXPECT_EQ(t, 0);
  EXPECT_FALSE(alive());
  EXPECT_TRUE(logged("<ATTR> - Entity with AUTOANN attr 'B' to be deleted\n"));
  EXPECT_TRUE(logged("<ATTR> - entity tag " + std::to_string(obj) + " deleted\n"));
  EXPECT_TRUE(records_of(saved_part(), "O").empty());
}

TEST_F(names_test, unmapped_value_deleted_only_on_request) {
  add_texts(e, "AUTOANN", {"Q"});
  tag_t t = obj;
  // Without the environment variable an unmapped value is just reported, with 1 as result. The
  // same call deletes the object once the variable is set below.
  EXPECT_EQ(wr_autoann_attr_ug(&block, e, 0, &t), 1);
  EXPECT_EQ(t, obj);
  EXPECT_TRUE(alive());
  EXPECT_TRUE(logged("<ATTR> - Error - No mapping for AUTOANN attr 'Q'\n"));
  EXPECT_TRUE(calls_of("UF_OBJ_delete_object").empty());
  set_env("QV_DEL_IF_NO_AUTOANN_MAP", "");
  EXPECT_EQ(wr_autoann_attr_ug(&block, e, 0, &t), -99);
  EXPECT_EQ(t, 0);
  EXPECT_FALSE(alive());
}

TEST_F(names_test, autoann_not_stored) {
  // Three attributes share one title, and the third argument of the write selects among them: 0 is
  // a number instead of text, 1 has no value, 2 is well formed.
  add_double(e, "AUTOANN", {1.0});
  add_attr(e, 7, 'u', "AUTOANN", 't', 0, nullptr);
  add_texts(e, "AUTOANN", {"A"});
  tag_t t = obj;
  EXPECT_EQ(wr_autoann_attr_ug(&block, e, 0, &t), 1);
  EXPECT_TRUE(logged("<ATTR> - AUTOANN attr value is incorrect format '100'\n"));
  EXPECT_TRUE(logged("<ATTR> - Error - AUTOANN not stored\n"));
  EXPECT_EQ(wr_autoann_attr_ug(&block, e, 1, &t), 1);
  EXPECT_TRUE(logged("<ATTR> - Error - AUTOANN value is NULL\n"));
  // The third attribute has a mapped value, A, so with the map emptied the missing map is the one
  // reason left for refusing it.
  ug_maps.autoann_map.entries.clear();
  EXPECT_EQ(wr_autoann_attr_ug(&block, e, 2, &t), 1);
  EXPECT_TRUE(logged("<ATTR> - Error - No AUTOANN mapping file defined\n"));
  EXPECT_TRUE(calls_of("UF_ATTR_assign").empty());
  EXPECT_TRUE(alive());
}

TEST_F(names_test, blanked_marker_is_a_null_attribute) {
  EXPECT_EQ(set_blanked_attr_ug(obj), 0);
  EXPECT_EQ(attrs_of("1"), std::vector<std::string>({"QV_BLANKED n -3 0"}));
  // Tag 0 names no object; the code from NX is both logged and returned.
  EXPECT_EQ(set_blanked_attr_ug(0), NXK_ERR_BAD_TAG);
  EXPECT_TRUE(logged("ERROR : UF_ATTR_assign for null  - Invalid object tag\n"));
}

}  // namespace
