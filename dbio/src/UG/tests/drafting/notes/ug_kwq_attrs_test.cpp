// KWQ attributes on written NX objects: the valid list, the attribute mapping, AUTOANN,
// value kinds and the Chinese guard.

#include <cstdio>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/notes/kwq_attrs.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "dbio/src/UG/session/ug_mapping_files.h"
#include "gco/attributes.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_block.h"
#include "support/ug_fixture.h"

namespace {

// Puts attributes on one record, has them written to an NX object and reads the titles back from
// that object. The tests set the mapping tables in the global ug_maps, call add on slot id, then
// run wr_kwq_attrs_ug on obj; one goes through process_entity instead. A title reaches the object
// by way of the tables and the guards in the environment, so the tests vary those and check value
// or assigned. Because ug_maps outlives a test, SetUp fills it afresh and TearDown puts empty
// tables back.
struct kwq_attrs : ug_fixture {
  tag_t part = 0, obj = 0;
  ug_block b;
  int id = -1;
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    ASSERT_EQ(UF_PART_new(path("a.prt").c_str(), UF_PART_metric, &part), 0);
    b.point();
    id = b.point(1, 2, 3);
    ASSERT_EQ(nxk_make_object(part, UF_point_type, 0, &obj), 0);
    reset_kwq_attr_state();
    ug_maps.valid_attr_list = {"AUTOANN", "WEIGHT", "PARTNO", "SECRET", "FLAG", "COUNT"};
    ug_maps.autoann_map.entries = {{"NOTE_A", "ZQ_NOTE", 0, 0}};
  }
  void TearDown() override {
    ug_maps = ug_mapping_tables{};
    ug_fixture::TearDown();
  }
  // Builds a one-item list and appends its item to the slot's list, which is created on first use.
  // Numbers go to i for kind 'i' and to d for the other kinds. A text takes cell 0, the same cell
  // as d[0], so pass numbers or a text, not both. With neither, as for kind 'n', the group has no
  // cells.
  void add(const char* name, char kind, std::vector<double> d = {}, const char* text = nullptr) {
    attributes** list = &b.slot(id).attrs;
    if (!*list) *list = create_attributes(0);
    attribute_group g;
    // The code grows with the list, so the first attribute gets 5000 and the next 5001.
    g.code = 5000 + (*list)->count;
    g.name = name;
    g.kind = kind;
    std::vector<attribute_value> cells(d.size() + (text ? 1 : 0));
    for (size_t k = 0; k < d.size(); ++k) {
      if (kind == 'i') cells[k].i = static_cast<int32_t>(d[k]);
      else cells[k].d = d[k];
    }
    if (text) cells[0].t = const_cast<char*>(text);
    g.count = static_cast<int>(cells.size());
    g.cells = cells.data();
    attributes* one = create_attributes(1900, 1, &g);
    ASSERT_NE(one, nullptr);
    ASSERT_EQ(append_attribute(list, &one->items[0]), 0);
    free_attributes(&one);
  }
  std::vector<std::string> assigned() {
    std::vector<std::string> out;
    for (const std::string& a : args_of("UF_ATTR_assign")) out.push_back(a);
    return out;
  }
  std::string value(const char* title) {
    nx_attr_info info;
    int found = 0;
    if (UF_ATTR_get_user_attribute(obj, title, UF_ATTR_NOT_ARRAY, &info, &found) != 0 || !found)
      return "<none>";
    std::string out = info.type == UF_ATTR_string   ? std::string(info.string ? info.string : "")
                      : info.type == UF_ATTR_real    ? std::to_string(info.real)
                      : info.type == UF_ATTR_integer ? std::to_string(info.integer)
                                                     : "null";
    // The string must be copied into out before this call releases it.
    UF_ATTR_free_user_attribute_info_strings(&info);
    return out;
  }
};

// WEIGHT is in the valid list but has no entry in attribute_map, so it is dropped. AUTOANN uses
// its own map, which is looked up by the attribute's text: NOTE_A becomes the value ZQ_NOTE and
// the title stays AUTOANN.
TEST_F(kwq_attrs, without_a_mapping_only_autoann_is_written) {
  add("WEIGHT", 'd', {2.5});
  add("AUTOANN", 't', {}, "NOTE_A");
  tag_t tag = obj;
  EXPECT_EQ(wr_kwq_attrs_ug(&b.block, id, &tag), 0);
  EXPECT_EQ(tag, obj);
  EXPECT_EQ(value("AUTOANN"), "ZQ_NOTE");
  EXPECT_EQ(value("WEIGHT"), "<none>");
  EXPECT_EQ(assigned().size(), 1u);
}

TEST_F(kwq_attrs, mapped_names_by_kind_and_no_translate) {
  ug_maps.attribute_map.entries = {{"WEIGHT", "ZQ_WEIGHT", 0, 0},
                                   {"PARTNO", "ZQ_PART", 0, 0},
                                   {"SECRET", "NO_TRANSLATE", 0, 0},
                                   {"FLAG", "ZQ_FLAG", 0, 0},
                                   {"COUNT", "ZQ_COUNT", 0, 0}};
  add("WEIGHT", 'd', {1.5, 2.5, 3.5});
  add("PARTNO", 't', {}, "A-17");
  add("SECRET", 't', {}, "hidden");
  add("FLAG", 'n');
  add("COUNT", 'i', {4, 9});
  add("UNLISTED", 't', {}, "x");  // not in the valid list
  tag_t tag = obj;
  EXPECT_EQ(wr_kwq_attrs_ug(&b.block, id, &tag), 0) << log();
  // Three assignments of the doubles, the last stands; two of the ints.
  int doubles = 0, ints = 0;
  // The call log holds the arguments as text, so the calls are counted by finding the mapped title
  // in them.
  for (const std::string& a : assigned()) {
    doubles += a.find("ZQ_WEIGHT") != std::string::npos;
    ints += a.find("ZQ_COUNT") != std::string::npos;
  }
  EXPECT_EQ(doubles, 3);
  EXPECT_EQ(ints, 2);
  EXPECT_EQ(value("ZQ_WEIGHT"), std::to_string(3.5));
  EXPECT_EQ(value("ZQ_COUNT"), "9");
  EXPECT_EQ(value("ZQ_PART"), "A-17");
  EXPECT_EQ(value("ZQ_FLAG"), "null");
  EXPECT_EQ(value("SECRET"), "<none>");
  // NO_TRANSLATE is a marker, not a title: the attribute must appear neither under its own name
  // nor under the marker.
  EXPECT_EQ(value("NO_TRANSLATE"), "<none>");
  EXPECT_EQ(value("UNLISTED"), "<none>");
  EXPECT_FALSE(called("UF_OBJ_set_font"));  // QV_ATTR_LINE_FONT unset
}

TEST_F(kwq_attrs, a_null_attribute_gives_the_line_font) {
  ug_maps.attribute_map.entries = {{"FLAG", "ZQ_FLAG", 0, 0}};
  // The variable names the attribute as the record has it, FLAG, not by its mapped title ZQ_FLAG.
  env("QV_ATTR_LINE_FONT", "FLAG");
  env("QV_ATTR_LINE_FONT_NUM", "3");
  add("FLAG", 'n');
  tag_t tag = obj;
  EXPECT_EQ(wr_kwq_attrs_ug(&b.block, id, &tag), 0);
  nx_obj_disp_props p;
  ASSERT_EQ(UF_OBJ_ask_display_properties(obj, &p), 0);
  EXPECT_EQ(p.font, 3);
}

TEST_F(kwq_attrs, autoann_no_translate_deletes_the_object) {
  ug_maps.autoann_map.entries = {{"NOTE_A", "NO_TRANSLATE", 0, 0}};
  add("AUTOANN", 't', {}, "NOTE_A");
  // PARTNO is valid, mapped and placed after AUTOANN, so it would be assigned if the writer went
  // on once the object was deleted.
  add("PARTNO", 't', {}, "A-17");
  ug_maps.attribute_map.entries = {{"PARTNO", "ZQ_PART", 0, 0}};
  tag_t tag = obj;
  EXPECT_EQ(wr_kwq_attrs_ug(&b.block, id, &tag), -99);
  EXPECT_EQ(tag, 0);
  EXPECT_EQ(assigned().size(), 0u);  // nothing written to the deleted object
}

TEST_F(kwq_attrs, the_dispatch_forgets_an_object_autoann_deleted) {
  read_options.kwq = 1;
  // Marks the list filled in SetUp as already loaded.
  ug_write_state.valid_attr_list_loaded = 1;
  ug_maps.autoann_map.entries = {{"NOTE_A", "NO_TRANSLATE", 0, 0}};
  add("AUTOANN", 't', {}, "NOTE_A");
  // The object here is the one the dispatch makes for the point, not obj. Its deletion by AUTOANN
  // counts as a normal end: the result is 0, and the slot's tag is cleared so that nothing later
  // uses a deleted object.
  ASSERT_EQ(process_entity("a", &b.block, b.block.count, id, 1.0, nullptr), 0) << log();
  EXPECT_TRUE(called("UF_OBJ_delete_object"));
  EXPECT_EQ(b.slot(id).second_id, 0);
  EXPECT_FALSE(logged("ERROR")) << log();
}

TEST_F(kwq_attrs, chinese_notes_get_none_when_asked) {
  // A note drawn in font "chinesef" (the part's font table position of that font).
  tag_t table = 0;
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(part, UF_font_table_type, &table), 0);
  nxk_answer("UF_UGFONT_add_font", {1});
  int pos = 0;
  ASSERT_EQ(UF_UGFONT_add_font(table, &pos, "chinesef"), 0);
  int mpi[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  ASSERT_EQ(UF_DRF_ask_preferences(mpi, mpr, nullptr, nullptr), 0);
  // Entry 88 is the font's position. The other preferences go back as they were read, and this
  // must come before the note is created, since the note takes its font from them.
  mpi[88] = pos;
  ASSERT_EQ(UF_DRF_set_preferences(mpi, mpr, nullptr, nullptr), 0);
  char row[] = "x";
  char* rows[] = {row};
  const double o[3] = {0, 0, 0};
  ASSERT_EQ(UF_DRF_create_note(1, rows, o, 0, &obj), 0);
  add("AUTOANN", 't', {}, "NOTE_A");
  for (const char* guard : {"1", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(guard ? "guard set" : "guard unset");
    env("QVL_NO_CHINESE_ATTRS", guard);
    tag_t tag = obj;
    EXPECT_EQ(wr_kwq_attrs_ug(&b.block, id, &tag), 0);
    EXPECT_EQ(value("AUTOANN"), guard ? "<none>" : "ZQ_NOTE");
  }
}

TEST_F(kwq_attrs, a_chinese_dimension_gets_none_when_asked) {
  gco::dimension2* d = create_dimension2(0);
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  gco::stxt* sub = create_dim2_text(0);
  std::snprintf(sub->params.font_name, sizeof sub->params.font_name, "chinese");
  append_dim2_stxt(t, sub);
  append_dim2_text(d, t);
  // The id must change before add, which works on slot id. Here obj is still the plain point, so
  // the guard can only learn of the Chinese font from the record's sub-text; in the test above it
  // came from the note.
  id = b.add(GCO_DIMENSION2, d);
  add("AUTOANN", 't', {}, "NOTE_A");
  env("QVL_NO_CHINESE_ATTRS", "1");
  tag_t tag = obj;
  EXPECT_EQ(wr_kwq_attrs_ug(&b.block, id, &tag), 0);
  EXPECT_TRUE(logged("<INFO> - Chinese text in string - attributes not applicable\n"));
  EXPECT_EQ(value("AUTOANN"), "<none>");
}

}  // namespace
