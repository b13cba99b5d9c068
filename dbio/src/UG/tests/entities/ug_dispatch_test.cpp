// process_entity with stand-in writers: names, widths, layers, special types, recursion.

#include <algorithm>
#include <string>
#include <vector>

#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/session/ug_mapping_files.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_state.h"
#include "gco/attribute_codes.h"
#include "gco/entity_header.h"
#include "gco/records/comp_crv.h"
#include "gco/records/conic.h"
#include "gco/records/detail.h"
#include "gco/records/dimension2.h"
#include "gco/records/ditto.h"
#include "gco/records/rsurface.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_block.h"
#include "support/ug_fixture.h"

namespace {

struct ug_dispatch : ug_fixture {
  ug_block b;
  tag_t part = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    ASSERT_EQ(UF_PART_new(path("w.prt").c_str(), UF_PART_metric, &part), 0);
    install_test_writers();
    nxk_clear_calls();
  }
  int write(int id) { return process_entity("w", &b.block, b.block.count, id, 1.0, nullptr); }
  std::string name_of(int id) {
    char name[NXK_TEXT_BUFSIZE];
    UF_OBJ_ask_name(b.slot(id).second_id, name);
    return name;
  }
};

// An assorted-part dimension (NX type 26, subtype 15) from the dimension writer.
int assorted_part_writer(const ug_entity_call&, tag_t* tag) {
  return nxk_make_object(UF_PART_ask_display_part(), UF_dimension_type, 15, tag);
}

// A dimension2 takes its COLOUR only when rendered (dim_type 23, 24) or stroked (sub_type
// 99); in kwq mode an assorted-part dimension then takes the assorted-part colour, another
// dimension the associative one.
TEST_F(ug_dispatch, dimension_colours_by_kind_and_kwq_mode) {
  ug_write_state.dim_colours[0] = 11;
  ug_write_state.dim_colours[1] = 12;
  ug_write_state.dim_colours[2] = 13;
  struct row {
    int kwq, dim_type, sub_type;
    bool assorted;  // the writer makes an assorted-part dimension
    int colour;     // 0: the object's own default
  } rows[] = {{0, 23, 0, false, 42}, {0, 24, 0, false, 42}, {0, 1, 99, false, 42}, {0, 1, 0, false, 0},
              {1, 1, 0, true, 11},   {1, 1, 0, false, 12},  {1, 9, 0, true, 0}};
  const ug_entity_writer own = ug_writers.dimension;
  for (const row& r : rows) {
    SCOPED_TRACE(r.dim_type * 1000 + r.sub_type * 10 + r.kwq);
    read_options.kwq = r.kwq;
    ug_writers.dimension = r.assorted ? assorted_part_writer : own;
    gco::dimension2* d = create_dimension2(0);
    d->dim_type = r.dim_type;
    d->sub_type = r.sub_type;
    const int id = b.add(GCO_DIMENSION2, d);
    ASSERT_EQ(add_colour_attr(&b.block, id, 5, 42), 0);
    ASSERT_EQ(write(id), 0) << log();
    const tag_t tag = b.slot(id).second_id;
    ASSERT_GT(tag, 0);
    tag_t plain = 0;
    ASSERT_EQ(nxk_make_object(part, UF_dimension_type, 0, &plain), 0);
    nx_obj_disp_props p, q;
    ASSERT_EQ(UF_OBJ_ask_display_properties(tag, &p), 0);
    ASSERT_EQ(UF_OBJ_ask_display_properties(plain, &q), 0);
    EXPECT_EQ(p.color, r.colour ? r.colour : q.color);
  }
  ug_writers.dimension = own;
  read_options.kwq = 0;
}

TEST_F(ug_dispatch, tags_become_clean_names) {
  struct row {
    const char* tag;  // null: none
    std::string name;
  } rows[] = {
      {" Bracket  A ", "Bracket__A"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ12345", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"},
      {"   ", ""},
      {"cost$x", "cost_x"},
      {"a-b_c.d#e/f", "a-b_c.d#e/f"},
  };
  for (const row& r : rows) {
    const int id = b.point();
    add_tag_attr(&b.block, id, r.tag);
    write_options.write_attrs = 0;  // the attribute writer is not under test here
    ASSERT_EQ(write(id), 0);
    EXPECT_EQ(name_of(id), r.name) << r.tag;
  }
  const int plain = b.point();
  ASSERT_EQ(write(plain), 0);
  EXPECT_EQ(name_of(plain), "ENT" + std::to_string(b.slot(plain).second_id));
  EXPECT_EQ(ug_write_state.pass_written_count, 6);
  EXPECT_TRUE(logged("INFO : Processing Gco id " + std::to_string(plain) + " Original System id " +
                     std::to_string(1000 + plain) + " type 1 realm m id 0 layer 1 \n") ||
              logged("INFO : Processing Gco id " + std::to_string(plain) + "  " +
                     std::to_string(1000 + plain) + " type 1 realm m id 0 layer 1 \n"));
  EXPECT_TRUE(logged("INFO : gco id " + std::to_string(plain) + " NX id " +
                     std::to_string(b.slot(plain).second_id) + " Ident ENT"));
}

TEST_F(ug_dispatch, line_width_attributes_of_curves) {
  struct row {
    double mm;  // < 0: none
    int width;  // < 0: none
    std::string expected;
  } rows[] = {
      {0.25, 2, "7"}, {0.1, -1, "10"}, {2.5, -1, "13"}, {-1, 3, "1"}, {-1, 1, "2"}, {-1, 7, "0"},
  };
  write_options.write_attrs = 0;
  for (const row& r : rows) {
    const int id = b.line();
    if (r.width >= 0) add_int_attribute_u(&b.block, id, 11112, "LINE_WIDTH", r.width);
    if (r.mm >= 0) attach_double_attr(&b.block, id, 11112, "LINE_WIDTH_MM", r.mm);
    nxk_clear_calls();
    ASSERT_EQ(write(id), 0);
    const auto widths = args_of("UF_OBJ_set_line_width");
    ASSERT_EQ(widths.size(), 1u) << r.mm;
    EXPECT_EQ(widths[0].substr(widths[0].find(',') + 1), r.expected) << r.mm << " " << r.width;
  }
}

TEST_F(ug_dispatch, out_of_range_layers_for_the_work_layer) {
  struct row {
    int base, cycle;
    std::string layer;
  } rows[] = {{5, 0, "5,1"}, {-1, 1, "44,1"}, {-1, 0, "256,1"}, {300, 0, "256,1"}};
  for (const row& r : rows) {
    write_options.base_layer = r.base;
    write_options.cycle_layer = r.cycle;
    const int id = b.point(0, 0, 0, 300);
    nxk_clear_calls();
    ASSERT_EQ(write(id), 0);
    const auto layers = args_of("UF_LAYER_set_status");
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0], r.layer);
  }
  EXPECT_EQ(run_status.write_status, 0);
}

TEST_F(ug_dispatch, layer_width_default_comes_back_after_a_failing_writer) {
  ug_maps.layer_width = default_layer_table(-1, false);
  ug_maps.layer_width.file = "widths.map";
  ug_maps.layer_width.value[4] = 5;
  const int bad = b.point(0, 0, 0, 4);
  test_writers.fail.insert(bad);
  EXPECT_EQ(write(bad), -1);
  int c = 0, f = 0, w = -1;
  ASSERT_EQ(UF_OBJ_ask_def_cre_settings(&c, &f, &w), 0);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(args_of("UF_OBJ_set_def_cre_width"), (std::vector<std::string>{"5", "0"}));
  EXPECT_TRUE(logged("ERROR : Error in NX write on gco id " + std::to_string(bad) + "   type point\n"));
  EXPECT_EQ(b.slot(bad).second_id, -1);

  const int good = b.point(0, 0, 0, 4);  // made under the layer's width, which it keeps
  ASSERT_EQ(write(good), 0);
  nx_obj_disp_props p;
  ASSERT_EQ(UF_OBJ_ask_display_properties(b.slot(good).second_id, &p), 0);
  EXPECT_EQ(p.line_width, 5);
  ASSERT_EQ(UF_OBJ_ask_def_cre_settings(&c, &f, &w), 0);
  EXPECT_EQ(w, 0);
}

TEST_F(ug_dispatch, string_kinds) {
  const int axis = b.line();
  add_text_attribute_u(&b.block, axis, 10161121, "STRING_KIND", "axis");
  const int other = b.line();
  add_text_attribute_u(&b.block, other, 10161121, "STRING_KIND", "Line");
  // The datum axis builder makes the axis; when it throws, the fixed datum axis of the
  // string's first two points stands in for it.
  EXPECT_EQ(write(axis), 0);
  EXPECT_TRUE(called("DatumAxisBuilder::Commit"));
  EXPECT_TRUE(args_of("UF_MODL_create_fixed_daxis").empty());
  EXPECT_GT(b.slot(axis).second_id, 0);
  nxk_fault("DatumAxisBuilder::Commit", 1, NXK_ERR_INVALID_ARG, 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(write(axis), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR : Exception thrown in 'create_datum_axis' - Message : "),
            std::string::npos) << out;
  EXPECT_NE(out.find(" Code : 990008\n"), std::string::npos) << out;
  EXPECT_FALSE(logged("Exception thrown in 'create_datum_axis'"));  // not in the run log
  ASSERT_EQ(args_of("UF_MODL_create_fixed_daxis").size(), 1u);
  EXPECT_GT(b.slot(axis).second_id, 0);
  EXPECT_FALSE(logged("ERROR : Error in NX write on gco id " + std::to_string(axis)));
  nxk_fault("DatumAxisBuilder::Commit", 1, NXK_ERR_INVALID_ARG, 0);
  nxk_fault("UF_MODL_create_fixed_daxis", 1, NXK_ERR_INVALID_ARG, 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(write(axis), -1);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(logged("ERROR : Error in NX write on gco id " + std::to_string(axis) + "   type Datum Axis\n"));
  EXPECT_EQ(write(other), -1);
  EXPECT_TRUE(logged("ERROR : Error in NX write on gco id " + std::to_string(other) + "   type \n"));
  EXPECT_TRUE(test_writers.written.empty());
}

TEST_F(ug_dispatch, ruled_surface_is_written_and_kept_as_a_psurface) {
  const int id = b.add(GCO_RSURFACE, create_rsurface(-1));
  ASSERT_EQ(write(id), 0);
  EXPECT_EQ(b.slot(id).header->type, GCO_PSURFACE);
  EXPECT_EQ(*static_cast<int32_t*>(b.slot(id).record), GCO_PSURFACE);
  EXPECT_EQ(test_writers.kinds, (std::vector<std::string>{"psurface"}));
  EXPECT_TRUE(logged("<INFO> - Gco entity " + std::to_string(id) + " - RSURF converted to PSURF\n"));
  EXPECT_TRUE(logged(" ent type surface\n"));
}

TEST_F(ug_dispatch, ditto_as_pattern_or_component) {
  struct row {
    bool members, ext_ref, orig_name;
    int draft;
    const char* kind;
  } rows[] = {
      {false, true, false, 2, "drawing_pattern"}, {false, true, false, -1, "ditto_component"},
      {false, true, true, 2, "ditto_component"},  {true, true, false, 2, "ditto_component"},
      {false, false, false, 2, "ditto_component"},
  };
  for (const row& r : rows) {
    const int member = b.point();
    b.slot(member).header->subordinate = 'g';
    const int32_t m = member;
    const int det = b.add(GCO_DETAIL, r.members ? create_detail(2700, 1, &m) : create_detail(0), 1,
                          'm', 'g');
    if (r.ext_ref) add_text_attribute_u(&b.block, det, 21002, "EXT_REF_PART", "frame");
    if (r.orig_name) add_text_attribute_u(&b.block, det, 21003, "ORIGDETNAME", "d1");
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    const int ditto = b.add(GCO_DITTO, create_ditto(2710, det, 1.0, identity));
    read_options.draft_mode = r.draft;
    test_writers.kinds.clear();
    ASSERT_EQ(write(ditto), 0);
    EXPECT_EQ(test_writers.kinds, (std::vector<std::string>{r.kind}));
  }
  EXPECT_TRUE(logged(" ent type drawing pattern\n"));
  EXPECT_TRUE(logged(" ent type ditto\n"));
}

TEST_F(ug_dispatch, composite_curve_writes_its_members_and_sums_their_results) {
  int32_t ids[3];
  for (int k = 0; k < 3; ++k) {
    ids[k] = b.point(k, 0, 0);
    b.slot(ids[k]).header->subordinate = 'g';
  }
  test_writers.fail.insert(ids[1]);
  auto* cc = new gco::comp_crv;
  cc->ncurves = 3;
  cc->curve_ids = new int32_t[3]{ids[0], ids[1], ids[2]};
  cc->directions = new int32_t[3]{1, 1, 1};
  cc->continuity = new int32_t[3]{0, 0, 0};
  const int comp = b.add(GCO_COMP_CRV, cc);
  EXPECT_EQ(write(comp), -1);
  EXPECT_EQ(test_writers.written, (std::vector<int>{ids[0], ids[1], ids[2]}));
  EXPECT_GT(b.slot(ids[0]).second_id, 0);
  EXPECT_EQ(b.slot(ids[1]).second_id, -1);
  EXPECT_GT(b.slot(ids[2]).second_id, 0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(b.slot(ids[k]).header->subordinate, 'g');
  EXPECT_EQ(b.slot(comp).second_id, -1);  // the composite makes no object of its own
  EXPECT_EQ(ug_write_state.pass_written_count, 2);

  // A composite curve among its own members is refused there, once.
  cc->curve_ids[1] = comp;
  test_writers.written.clear();
  EXPECT_EQ(write(comp), -1);
  EXPECT_TRUE(logged("ERROR : gco id " + std::to_string(comp) + " is a member of itself - not written\n"));
  EXPECT_EQ(test_writers.written, (std::vector<int>{ids[0], ids[2]}));
}

TEST_F(ug_dispatch, group_holding_itself_is_refused) {
  const int p = b.point();
  const int group_id = b.block.count;  // the group's own gco id, among its members
  const int32_t members[2] = {p, group_id};
  ASSERT_EQ(b.add(GCO_GROUP, create_detail(2701, 2, members)), group_id);
  EXPECT_NE(write(group_id), 0);
  EXPECT_TRUE(logged("ERROR : gco id " + std::to_string(group_id) + " is a member of itself - not written\n"));
  EXPECT_GT(b.slot(p).second_id, 0);  // the other member is written once
  EXPECT_EQ(std::count(test_writers.written.begin(), test_writers.written.end(), group_id), 1);
}

TEST_F(ug_dispatch, skipped_entities_and_blanking) {
  const int sub = b.point();
  b.slot(sub).header->subordinate = 'g';
  const int gone = b.point();
  b.slot(gone).id = -1;
  const int hidden = b.add(GCO_POINT, nullptr, 1, 'm', 'n', 'n');
  EXPECT_EQ(write(sub), 0);
  EXPECT_EQ(write(gone), 0);
  EXPECT_EQ(write(b.block.count + 5), 0);  // past the block
  EXPECT_EQ(test_writers.written, std::vector<int>{});
  ASSERT_EQ(write(hidden), 0);
  nx_obj_disp_props props;
  ASSERT_EQ(UF_OBJ_ask_display_properties(b.slot(hidden).second_id, &props), 0);
  EXPECT_EQ(props.blank_status, 1);
  // The display state goes back to modelling after every entity, written or not (an id
  // past the block touches nothing).
  EXPECT_EQ(args_of("UF_DRAW_set_display_state"), (std::vector<std::string>{"1", "1", "1", "1"}));
}

TEST_F(ug_dispatch, drawing_entities_are_written_in_the_drawing_state) {
  const int t = b.text('d');
  ASSERT_EQ(write(t), 0);
  EXPECT_EQ(args_of("UF_DRAW_set_display_state"), (std::vector<std::string>{"2", "1"}));
}

TEST_F(ug_dispatch, mask_class_times_layer) {
  entity_mask.fill(0);
  layer_mask.fill(1);
  entity_mask[MASK_FILE_GIVEN] = 1;
  entity_mask[MASK_ARC] = 1;
  entity_mask[MASK_DIMENSION] = 1;
  auto conic = [&](char kind) {
    auto* c = new gco::conic;
    c->type = kind;
    return b.add(GCO_CONIC, c);
  };
  const int arc = conic('a'), ellipse = conic('e');
  const int face = b.add(GCO_OSOLID, nullptr), xhatch = b.add(GCO_XHATCH, nullptr);
  const int group = b.add(GCO_GROUP, nullptr);  // no class: its layer decides
  EXPECT_EQ(entity_in_mask(&b.slot(arc)), 1);
  EXPECT_EQ(entity_in_mask(&b.slot(ellipse)), 0);
  EXPECT_EQ(entity_in_mask(&b.slot(face)), 0);
  EXPECT_EQ(entity_in_mask(&b.slot(xhatch)), 1);
  EXPECT_EQ(entity_in_mask(&b.slot(group)), 1);
  entity_mask[MASK_FACE] = 1;
  EXPECT_EQ(entity_in_mask(&b.slot(face)), 1);
  layer_mask[1] = 0;
  EXPECT_EQ(entity_in_mask(&b.slot(arc)), 0);
  EXPECT_EQ(entity_in_mask(&b.slot(group)), 0);
  b.slot(group).header->layer = 5000;  // a layer the mask cannot hold
  EXPECT_EQ(entity_in_mask(&b.slot(group)), 0);
  entity_mask[MASK_FILE_GIVEN] = 0;
  EXPECT_EQ(entity_in_mask(&b.slot(ellipse)), 1);
  EXPECT_EQ(write(ellipse), 0);
  EXPECT_EQ(test_writers.kinds, (std::vector<std::string>{"ellipse"}));
}

TEST(clean_name, trims_both_ends_and_keeps_allowed_characters) {
  char a[] = "  x y  ";
  clean_name_ug(a);
  EXPECT_STREQ(a, "x_y");
  char b[] = "";
  clean_name_ug(b);
  EXPECT_STREQ(b, "");
}

}  // namespace

namespace {

// A writer that grows the block (as the kernel bridge may) before it makes its point.
int growing_point_writer(const ug_entity_call& call, tag_t* tag) {
  if (grow_gco_block(call.block, call.block->capacity + 4096) != 0) return -1;
  const double xyz[3] = {1, 2, 3};
  return UF_CURVE_create_point(xyz, tag);
}

// The created object's tag and properties go to the slot where it is after the writer, not
// where it was before.
TEST_F(ug_dispatch, a_writer_that_grows_the_block_has_its_tag_kept) {
  const int p = b.point();
  add_text_attribute_u(&b.block, p, ATTR_CODE_TAG, "TAG", "grown");
  ug_writers.point = growing_point_writer;
  const gco_slot* before = b.block.slots;
  ASSERT_EQ(write(p), 0);
  EXPECT_NE(b.block.slots, before);  // the slot array moved
  EXPECT_GT(b.slot(p).second_id, 0);
  EXPECT_EQ(name_of(p), "grown");
}

}  // namespace
