// Part-level attributes of the reader: version and default-view attributes, the part's user
// attributes, the validation properties of designs and details (closed forms: volume-weighted
// centres), expressions, layer categories, the GD&T standard and the layer status.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/attributes/ug_part_attrs.h"
#include "dbio/src/UG/RD_UG/attributes/ug_part_data_attrs.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/attributes/ug_valprops_rd.h"
#include "dbio/src/UG/tests/ug_block_fixture.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/records/bsolid.h"
#include "gco/records/design.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

// Tests the part-level attribute readers against a GCO block whose slot 0 is a design, the usual
// target. Parts are either created empty with new_part() or opened from a text file that
// open_part() writes, which allows layers, categories and expressions to be given directly. The
// helpers fill slots by number and read attributes back by list index or by code. The validation
// tests build on this with a small tree of solids, details and dittos whose sums can be worked out
// by hand. Fault switch, debug switch and read state are global, so TearDown clears them.
struct part_attrs : ug_fixture {
  ugtest::fixture_block fb;
  gco_block* b = &fb.b;
  tag_t part = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    start();
    fb.put(0, 500, GCO_DESIGN, create_design(0));
  }
  void TearDown() override {
    ug_valprops_alloc_fault = 0;
    progress_log.debug = 0;
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
  void new_part() { ASSERT_EQ(UF_PART_new(path("p.prt").c_str(), UF_PART_metric, &part), 0); }
  // Opens a part file of the given lines after the header (and before END).
  void open_part(const std::string& middle, const std::string& objects,
                 const char* name = "q.prt") {
    const std::string file = path(name);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before UF_PART_open reads it.
    std::ofstream(file) << "NXKPRT 1\nPART 1 0.0254 0.5 9\n" << middle
                        << "DEFAULTS 1 0 0\nDISPLAY 1 20 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0\n"
                        << objects << "END\n";
    nx_load_status st;
    ASSERT_EQ(UF_PART_open(file.c_str(), &part, &st), 0);
  }
  // A slot without an attribute list counts as 0, so callers need not check for one first.
  int count_code(int gco_id, int32_t code) {
    const attributes* list = slot_attributes(b, gco_id);
    int n = 0;
    for (int i = 0; list && i < list->count; ++i) n += list->items[i].code == code;
    return n;
  }
  // The index covers the whole list, whatever the codes. Null is returned for a missing list as
  // well as for an index past its end, so tests assert on it before looking inside.
  const attribute* attr(int gco_id, int index) {
    const attributes* list = slot_attributes(b, gco_id);
    return list && index < list->count ? &list->items[index] : nullptr;
  }
  // Returns volume, area and centre x, y, z as stored under code 80001, or an empty vector when
  // the slot has no such attribute.
  std::vector<double> mprops(int gco_id) {
    int index = -1;
    if (find_attr_by_code(b, gco_id, 80001, &index) != 0) return {};
    double v[5];
    int n = 5;
    EXPECT_EQ(get_attr_doubles(b, gco_id, index, &n, v), 0);
    return {v, v + n};
  }
  // Five values are read from the vector whatever its size, so it must hold at least that many.
  void set_mprops(int gco_id, std::vector<double> v) {
    ASSERT_EQ(add_double_attribute_u(b, gco_id, 80001, "MPROPS", 5, v.data()), 0);
  }
  // An empty list of properties makes a solid without MPROPS, which one test needs as a member
  // that cannot be summed.
  void solid(int gco_id, int id, std::vector<double> props) {
    fb.put(gco_id, id, GCO_BSOLID, create_bsolid(0), 'm', 0);
    if (!props.empty()) set_mprops(gco_id, props);
  }
  // Members are slot numbers, not the ids passed beside them: solid 1 is meant by 1 and not by its
  // id 601.
  void detail(int gco_id, int id, std::vector<int32_t> members) {
    fb.put(gco_id, id, GCO_DETAIL,
           create_detail(2700, static_cast<int>(members.size()), members.data()));
  }
  // The transform needs twelve values, nine for the matrix and then three for the translation. The
  // detail is named by its slot number.
  void ditto(int gco_id, int id, int detail_id, double scale, std::vector<double> t) {
    fb.put(gco_id, id, GCO_DITTO, create_ditto(2710, detail_id, scale, t.data()));
  }
};

// The expected values are exact closed forms, which allows a tolerance as tight as 1e-12.
void expect_props(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << i;
}

// Unturned axes followed by a move of 4 along x.
const std::vector<double> kShift4 = {1, 0, 0, 0, 1, 0, 0, 0, 1, 4, 0, 0};

// ---- version and default view ----

TEST_F(part_attrs, the_version_attribute_is_added_once_after_what_is_there) {
  add_tag_attr(b, 0, "BASE");
  EXPECT_EQ(add_attr_version_attr(b, 0, "4X 12"), 0);
  // The refusal is told by -2, and the first text stays: the checks below find a single version
  // attribute, still reading "4X 12", at index 1 behind BASE.
  EXPECT_EQ(add_attr_version_attr(b, 0, "other"), -2);
  EXPECT_EQ(count_code(0, ATTR_VERSION_CODE), 1);
  ASSERT_NE(attr(0, 1), nullptr);
  EXPECT_STREQ(attr(0, 1)->name, "QV_ATTR_VERSION");
  EXPECT_EQ(attr(0, 1)->flag, 'k');
  EXPECT_STREQ(attr(0, 1)->values[0].t, "4X 12");
}

TEST_F(part_attrs, default_view_attributes_only_when_neither_is_there) {
  // Without a view name the call fails before it creates an attribute list, so the slot's list is
  // still null.
  EXPECT_EQ(add_default_view_attrs(nullptr, 7, b, 0), -1);
  EXPECT_EQ(slot_attributes(b, 0), nullptr);
  EXPECT_EQ(add_default_view_attrs("TOP", 1234, b, 0), 1);
  ASSERT_NE(attr(0, 1), nullptr);
  EXPECT_STREQ(attr(0, 0)->name, "DEF_VIEW_NAME");
  EXPECT_STREQ(attr(0, 0)->values[0].t, "TOP");
  EXPECT_STREQ(attr(0, 1)->name, "DEF_VIEW_HEID");
  EXPECT_EQ(attr(0, 1)->values[0].i, 1234);
  EXPECT_EQ(attr(0, 1)->flag, 'k');
  // Either one alone blocks both.
  fb.put(1, 601, GCO_DETAIL, create_detail(0));
  // Both codes are removed before each round so that exactly one is present. The call must then
  // return 0 and leave that one alone, which keeps the total at 1.
  for (int32_t code : {DEF_VIEW_NAME_CODE, DEF_VIEW_HEID_CODE}) {
    remove_attributes_by_code(b, 1, DEF_VIEW_NAME_CODE);
    remove_attributes_by_code(b, 1, DEF_VIEW_HEID_CODE);
    add_int_attribute_u(b, 1, code, "X", 5);
    EXPECT_EQ(add_default_view_attrs("FRONT", 9, b, 1), 0) << code;
    EXPECT_EQ(count_code(1, DEF_VIEW_NAME_CODE) + count_code(1, DEF_VIEW_HEID_CODE), 1) << code;
  }
}

// ---- user attributes ----

TEST_F(part_attrs, no_user_attributes_leave_the_list_as_it_was) {
  new_part();
  // Starting from -1 shows that the count is really written, even when there is nothing to read.
  int n = -1;
  EXPECT_EQ(read_part_user_attributes(b, 0, part, &n), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(slot_attributes(b, 0), nullptr);
  EXPECT_NE(nxk_session_report().find("iterators 0\n"), std::string::npos);
}

TEST_F(part_attrs, every_user_attribute_is_converted_in_iterator_order_nulls_included) {
  new_part();
  ASSERT_EQ(UF_ATTR_set_string_user_attribute(part, "S", -3, "text", 0), 0);
  ASSERT_EQ(UF_ATTR_set_integer_user_attribute(part, "I", -3, 7, 0), 0);
  ASSERT_EQ(UF_ATTR_set_real_user_attribute(part, "R", -3, 2.5, nullptr, 0), 0);
  ASSERT_EQ(UF_ATTR_set_null_user_attribute(part, "N", -3, 0), 0);
  // Drops the calls made while setting the attributes, so the counts below belong to the reader
  // alone.
  nxk_clear_calls();
  int n = -1;
  EXPECT_EQ(read_part_user_attributes(b, 0, part, &n), 0);
  // Four values and the end: each handed over and its strings released, then the iterator's.
  EXPECT_EQ(args_of("UF_ATTR_get_next_user_attribute").size(), 5u);
  EXPECT_EQ(args_of("UF_ATTR_free_user_attribute_info_strings").size(), 4u);
  // The iterator's strings may go only after the last attribute has been handled, hence the order
  // check.
  EXPECT_GT(call_index("UF_ATTR_free_user_attribute_iterator_strings"),
            call_index("UF_ATTR_free_user_attribute_info_strings"));
  EXPECT_NE(nxk_session_report().find("iterators 0\n"), std::string::npos);
  // The list exists for the conversion; the converter of this build adds nothing.
  ASSERT_NE(slot_attributes(b, 0), nullptr);
  EXPECT_EQ(n, slot_attributes(b, 0)->count);
}

TEST_F(part_attrs, a_failed_count_is_minus_one_and_frees_the_iterator) {
  new_part();
  ASSERT_EQ(UF_ATTR_set_integer_user_attribute(part, "I", -3, 7, 0), 0);
  // The count is asked for when the iterator already exists, so this early way out has to release
  // it too. The report of zero iterators proves that it does.
  ASSERT_EQ(nxk_fault("UF_ATTR_count_user_attributes", 1, 990008, 0), 0);
  int n = -1;
  EXPECT_EQ(read_part_user_attributes(b, 0, part, &n), -1);
  EXPECT_EQ(n, 0);
  EXPECT_NE(nxk_session_report().find("iterators 0\n"), std::string::npos);
}

// ---- validation properties ----

// Detail 3 (slot 703): solid 1 of volume 2 at (1, 0, 0) and ditto 4 of detail 2, whose
// solid 5 has volume 2 at the origin, moved by (4, 0, 0): volume 4 at (2 * 1 + 2 * 4) / 4.
struct valprops : part_attrs {
  // The details name their members by slot, so the dittos and solids must be stored under exactly
  // these numbers; the ids are arbitrary. Detail 3 itself starts without MPROPS.
  void SetUp() override {
    part_attrs::SetUp();
    new_part();
    solid(1, 601, {2, 10, 1, 0, 0});
    solid(5, 905, {2, 10, 0, 0, 0});
    detail(2, 702, {5});
    ditto(4, 804, 2, 1.0, kShift4);
    detail(3, 703, {1, 4});
  }
  // Starts the cycle with a zero tag and stops when NX hands zero back, counting the coordinate
  // systems in the part. Comparing two counts shows whether a temporary one was left behind.
  int csys_count() {
    int n = 0;
    for (tag_t t = 0; UF_OBJ_cycle_objs_in_part(part, UF_coordinate_system_type, &t) == 0 && t;)
      ++n;
    return n;
  }
};

TEST_F(valprops, a_detail_with_a_ditto_gets_the_summed_properties) {
  struct row {
    const char* name;
    bool preset;
  } rows[] = {{"added", false}, {"reset", true}};
  // The row without a preset must run first: the log is kept between rows, so "Reset props" lines
  // from the other row would break its check that there are none.
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    remove_attributes_by_code(b, 3, 80001);
    if (r.preset) set_mprops(3, {9, 9, 7, 7, 7});
    EXPECT_EQ(apply_detail_valprops_rd(part, b, 3, 0, nullptr), 0) << log();
    // Volume 2 + 2 = 4, area 10 + 10 = 20, and centre x (2 * 1 + 2 * 4) / 4 = 2.5. The old values
    // 9, 9, 7, 7, 7 take no part in the sum.
    expect_props(mprops(3), {4, 20, 2.5, 0, 0});
    EXPECT_EQ(count_code(3, 80001), 1);
    EXPECT_EQ(logged("Reset props from 7.000000 to 2.500000\n"), r.preset) << log();
    EXPECT_EQ(logged("Reset props from 7.000000 to 0.000000\n"), r.preset);
  }
  EXPECT_TRUE(logged("apply_detail_valprops detail 3  check properties\n"));
  EXPECT_TRUE(logged("     ditto 4   2.000000, 10.000000,  4.000000, 0.000000, 0.000000\n"));
  EXPECT_TRUE(logged("apply_detail_valprops detail 3  end\n"));
}

TEST_F(valprops, without_dittos_or_mprops_members_are_left_as_they_are) {
  solid(6, 606, {});
  // Two plain solids and no ditto, so the preset values must survive even though they differ from
  // the members' sum.
  detail(7, 707, {1, 6});
  set_mprops(7, {9, 9, 7, 7, 7});
  EXPECT_EQ(apply_detail_valprops_rd(part, b, 7, 0, nullptr), 0);
  expect_props(mprops(7), {9, 9, 7, 7, 7});
  EXPECT_FALSE(logged("Reset props"));
  EXPECT_TRUE(logged("Error in finding attribute for solid 6\n")) << log();
  // The member without MPROPS adds nothing to the sums.
  ug_props_rec rec;
  sum_detail_props(b, 7, &rec, 2, gco_transform{});
  expect_props({rec.v, rec.v + 5}, {2, 10, 1, 0, 0});
}

TEST_F(valprops, a_ditto_places_its_detail_by_scale_matrix_and_translation) {
  // A quarter turn about z, scale 2: (1, 0, 0) -> 2 (0, 1, 0) + (4, 0, 0).
  solid(8, 808, {3, 6, 1, 0, 0});
  detail(9, 909, {8});
  ditto(10, 1010, 9, 2.0, {0, 1, 0, -1, 0, 0, 0, 0, 1, 4, 0, 0});
  ug_props_rec rec;
  // A leftover value that must vanish: compute_ditto_props starts its record afresh, while
  // sum_detail_props further down adds to what the record already holds.
  rec.v[0] = 99;
  compute_ditto_props(b, 10, &rec, 1, gco_transform{});
  // The matrix sends x to y, so the centre (1, 0, 0) becomes (0, 1, 0), is scaled to (0, 2, 0) and
  // then moved to (4, 2, 0).
  expect_props({rec.v, rec.v + 5}, {3, 6, 4, 2, 0});
  // An incoming record takes part with its own weight: 1 at (10, 0, 0) and 3 at (1, 0, 0).
  ug_props_rec in;
  in.v[0] = 1;
  in.v[1] = 1;
  in.v[2] = 10;
  sum_detail_props(b, 9, &in, 2, gco_transform{});
  // Volume 1 + 3 = 4, area 1 + 6 = 7, and centre x (1 * 10 + 3 * 1) / 4 = 13 / 4.
  expect_props({in.v, in.v + 5}, {4, 7, 13.0 / 4.0, 0, 0});
}

TEST_F(valprops, the_work_coordinate_system_and_debug_switch_are_restored) {
  tag_t before = 0;
  ASSERT_EQ(UF_CSYS_ask_wcs(&before), 0);
  const int systems = csys_count();
  progress_log.debug = 1;
  EXPECT_EQ(apply_detail_valprops_rd(part, b, 0, -1, nullptr), 0);
  tag_t after = 0;
  ASSERT_EQ(UF_CSYS_ask_wcs(&after), 0);
  EXPECT_EQ(after, before);
  EXPECT_EQ(csys_count(), systems);
  // One call puts the temporary system in place and the other brings the old one back. With the
  // delete call and the equal count of systems, this shows that the part is left as it was found.
  EXPECT_EQ(args_of("UF_CSYS_set_wcs").size(), 2u);
  EXPECT_TRUE(called("UF_OBJ_delete_object"));
  EXPECT_TRUE(logged("apply_detail_valprops design 0  check properties\n"));
  // The switch went in as 1 and is 0 after the call, so debug lines written by later stages no
  // longer reach the log.
  EXPECT_EQ(progress_log.debug, 0);
  progress_debug("later stage\n");
  EXPECT_FALSE(logged("later stage"));
}

TEST_F(valprops, a_body_list_that_cannot_be_had_warns_and_touches_nothing) {
  run_status.read_warning = 0;
  // Makes the very first allocation fail. No coordinate system has been created at that point, so
  // there is nothing to restore, and detail 3 stays without MPROPS.
  ug_valprops_alloc_fault = 1;
  EXPECT_EQ(apply_detail_valprops_rd(part, b, 3, 0, nullptr), -1);
  EXPECT_EQ(run_status.read_warning, 1);
  EXPECT_TRUE(logged("Warning - Unable to process Val Props due to memory loss\n")) << log();
  EXPECT_FALSE(called("UF_CSYS_create_csys"));
  EXPECT_TRUE(mprops(3).empty());
}

TEST_F(valprops, a_ditto_of_its_own_detail_adds_nothing_and_returns) {
  solid(11, 1111, {2, 10, 1, 0, 0});
  detail(12, 1212, {11, 13});
  // Ditto 13 is a member of detail 12 and also draws detail 12, so following it without a check
  // would never end. The loop is logged, the ditto adds nothing, and solid 11 alone gives the
  // result.
  ditto(13, 1313, 12, 1.0, kShift4);
  EXPECT_EQ(apply_detail_valprops_rd(part, b, 12, 0, nullptr), 0);
  EXPECT_TRUE(logged("Error - cyclic ditto of detail 12\n")) << log();
  expect_props(mprops(12), {2, 10, 1, 0, 0});
}

// ---- expressions ----

const char* const kExpressions =
    "O 1 300 0 lay=1 col=1 font=0 wid=0 blank=0 name=2\"p1\"\nX 1 4\"25.4\"\n"
    "O 2 300 0 lay=1 col=1 font=0 wid=0 blank=0 name=2\"p2\"\nX 2 6\" p1*2 \"\n";

TEST_F(part_attrs, expressions_become_text_attributes_once) {
  // In the object lines the number before a quoted text is its length, so the 6 before " p1*2 "
  // counts the blank at either end; both blanks must arrive in the attribute.
  open_part("LAYERS 1 0\n", kExpressions);
  int n = -1;
  EXPECT_EQ(get_nx_part_expressions(b, 0, part, &n), 0);
  EXPECT_EQ(n, 2);
  ASSERT_NE(attr(0, 1), nullptr);
  EXPECT_STREQ(attr(0, 0)->name, "p1");
  EXPECT_STREQ(attr(0, 0)->values[0].t, "25.4");
  EXPECT_EQ(attr(0, 0)->code, 0);
  EXPECT_EQ(attr(0, 0)->flag, 'u');
  // Blanks after the first '=' are kept (the stand-in holds no name with a blank).
  EXPECT_STREQ(attr(0, 1)->values[0].t, " p1*2 ");
  EXPECT_FALSE(NXOpen::Session::GetSession()->Preferences()->Modeling()->UpdatePending());
  // A second read finds both names already present, so it reports 0 added and the list still holds
  // two.
  EXPECT_EQ(get_nx_part_expressions(b, 0, part, &n), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(slot_attributes(b, 0)->count, 2);
}

TEST_F(part_attrs, an_empty_group_stores_nothing_and_an_exception_keeps_what_was_added) {
  open_part("LAYERS 1 0\n", "");
  int n = -1;
  EXPECT_EQ(get_nx_part_expressions(b, 0, part, &n), 0);
  EXPECT_EQ(slot_attributes(b, 0), nullptr);
  // A second file name, because q.prt is already open in this session. The count from here on
  // concerns slot 0, which still has no attributes.
  open_part("LAYERS 1 0\n", kExpressions, "r.prt");
  // The first expression is read and stored, the second one throws. The call returns -1, yet the
  // attribute of p1 remains, as the count of 1 at the end shows.
  ASSERT_EQ(nxk_fault("UF_MODL_ask_exp_tag_string", 2, 990011, 0), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(get_nx_part_expressions(b, 0, part, &n), -1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR : Exception thrown in 'get_nx_part_expressions' for tag " +
                     std::to_string(part) + " Message : "),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(" Code : 990011\n"), std::string::npos) << out;
  EXPECT_EQ(count_code(0, 0), 1);
}

// ---- layer categories, GD&T standard, layer status ----

TEST_F(part_attrs, a_layer_category_gives_its_member_mask) {
  // Category 1 holds layers 1 and 256, the two ends of the range, and category 2 holds layer 9.
  // The attribute takes its name from the object line, EDGES, and not from the lower-case text
  // given here.
  open_part("LAYERS 1 0\nCATEGORY 1 5\"edges\" 2 1 256\nCATEGORY 2 0\"\" 1 9\n",
            "O 1 12 0 lay=1 col=1 font=0 wid=0 blank=0 name=5\"EDGES\"\n"
            "O 2 12 0 lay=1 col=1 font=0 wid=0 blank=0 name=4\"NINE\"\n");
  add_tag_attr(b, 0, "BASE");
  int n = -1;
  EXPECT_EQ(read_layer_categories(b, 0, part, &n), 0);
  EXPECT_EQ(n, 2);
  const attribute* a = attr(0, 1);
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->name, "EDGES");
  EXPECT_EQ(a->code, LAYER_CATEGORY_CODE);
  EXPECT_EQ(a->flag, 'k');
  ASSERT_EQ(a->count, 256);
  // Layer k is kept at index k - 1, so layers 1 and 256 set the entries 0 and 255, and layer 9
  // sets entry 8 in the next attribute.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(a->values[i].i, i == 0 || i == 255 ? 1 : 0) << i;
  EXPECT_EQ(attr(0, 2)->values[8].i, 1);
  EXPECT_TRUE(logged("INFO : Layer category name = 'EDGES'\n"));
  // A failing query ends the cycle, told by the mismatch line.
  ASSERT_EQ(nxk_fault("UF_LAYER_ask_category_info", 2, 990008, 0), 0);
  fb.put(1, 601, GCO_DETAIL, create_detail(0));
  EXPECT_EQ(read_layer_categories(b, 1, part, &n), 0);
  EXPECT_EQ(n, 1);
  EXPECT_TRUE(logged("INFO : Attr mis-match (icount = 1, nlaycat = 2)\n")) << log();
}

TEST_F(part_attrs, the_gdt_standard_maps_three_standards_once) {
  new_part();
  struct row {
    int standard, code;
  } rows[] = {{1, 5303}, {2, 5301}, {3, 5302}, {4, 0}};
  fb.put(1, 601, GCO_DETAIL, create_detail(0));
  for (const row& r : rows) {
    SCOPED_TRACE(r.standard);
    // An existing standard is kept, so without this removal the second row would still find the
    // code of the first.
    remove_attributes_by_code(b, 1, GDT_STANDARD_CODE);
    ASSERT_EQ(nxk_answer("UF_GDT_ask_tolerancing_standard", {double(r.standard)}), 0);
    EXPECT_EQ(add_gdt_standard_attr(part, b, 1), 0);
    int index = -1;
    // A standard outside the three known ones is no error: the call returns 0 and adds no
    // attribute.
    if (r.code == 0) {
      EXPECT_NE(find_attr_by_code(b, 1, GDT_STANDARD_CODE, &index), 0);
      continue;
    }
    ASSERT_EQ(find_attr_by_code(b, 1, GDT_STANDARD_CODE, &index), 0);
    EXPECT_STREQ(attr(1, index)->name, "GDT_STANDARD");
    EXPECT_EQ(attr(1, index)->values[0].i, r.code);
    EXPECT_EQ(attr(1, index)->flag, 'u');
  }
  // Kept when there, and a failed question adds nothing.
  EXPECT_EQ(add_gdt_standard_attr(part, b, 1), 0);
  EXPECT_EQ(count_code(1, GDT_STANDARD_CODE), 1);
  ASSERT_EQ(nxk_fault("UF_GDT_ask_tolerancing_standard", 1, 990001, 0), 0);
  // Slot 0 has no standard of its own, so its count of 0 shows that the failed question stored
  // nothing, not even a default.
  EXPECT_EQ(add_gdt_standard_attr(part, b, 0), -1);
  EXPECT_EQ(count_code(0, GDT_STANDARD_CODE), 0);
}

TEST_F(part_attrs, the_layer_status_lists_every_layer) {
  // Work layer 5, then two exceptions: layer 7 with status 3 and layer 9 with status 4. The
  // remaining layers have status 2.
  open_part("LAYERS 5 2 7 3 9 4\n", "");
  add_layer_status_attr(b, 0, part);
  // Zero-based index and status, ten to a line.
  EXPECT_TRUE(logged("0(2) 1(2) 2(2) 3(2) 4(1) 5(2) 6(3) 7(2) 8(4) 9(2)\n")) << log();
  // Index 255 is layer 256, the last one. It ends a shorter line, since 256 entries at ten to a
  // line leave six over.
  EXPECT_TRUE(logged(" 255(2)\n"));
  EXPECT_TRUE(logged("INFO : Layer status for part " + std::to_string(part) + " '"));
}

}  // namespace
