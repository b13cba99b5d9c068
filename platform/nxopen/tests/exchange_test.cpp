// Import of a part file's modelling objects and export of objects into another part:
// placement and units (sampled), what goes along and what does not, refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

// A millimetre part holding a line (0,0,0)-(10,0,0), an arc of radius 5 about (20, 0, 0) in
// a matrix turned a quarter about X, a block (0,0,0) + (1, 2, 3), and an expression.
struct exchange : nx_fixture {
  tag_t src = 0, line = 0, arc = 0, body = 0, exp = 0;
  void SetUp() override {
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("src.prt").c_str(), UF_PART_metric, &src), 0);
    nx_curve_line l{{0, 0, 0}, {10, 0, 0}};
    ASSERT_EQ(UF_CURVE_create_line(&l, &line), 0);
    const double rows[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
    tag_t m = 0;
    ASSERT_EQ(UF_CSYS_create_matrix(rows, &m), 0);
    nx_curve_arc a;
    a.matrix_tag = m;
    a.end_angle = 2 * M_PI;
    a.arc_center[0] = 20;  // in the matrix's axes: (20, 0, 0) too
    a.radius = 5;
    ASSERT_EQ(UF_CURVE_create_arc(&a, &arc), 0);
    tag_t f = 0;
    const double corner[3] = {0, 0, 0};
    char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("2"), const_cast<char*>("3")};
    ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    ASSERT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
    ASSERT_EQ(UF_MODL_create_exp_tag("len=4", &exp), 0);
    ASSERT_EQ(UF_OBJ_set_layer(line, 7), 0);
    ASSERT_EQ(UF_PART_save(), 0);
  }
  // Points of a curve at n parameters over its limits.
  static std::vector<std::array<double, 3>> samples(tag_t curve, int n) {
    nx_eval_p ev = nullptr;
    EXPECT_EQ(UF_EVAL_initialize(curve, &ev), 0);
    double lim[2];
    EXPECT_EQ(UF_EVAL_ask_limits(ev, lim), 0);
    std::vector<std::array<double, 3>> out;
    for (int i = 0; i <= n; ++i) {
      std::array<double, 3> p{};
      double d[3];
      EXPECT_EQ(UF_EVAL_evaluate(ev, 0, lim[0] + (lim[1] - lim[0]) * i / n, p.data(), d), 0);
      out.push_back(p);
    }
    UF_EVAL_free(ev);
    return out;
  }
  static std::vector<tag_t> members(tag_t group) {
    tag_t* m = nullptr;
    int n = 0;
    EXPECT_EQ(UF_GROUP_ask_group_data(group, &m, &n), 0);
    std::vector<tag_t> out(m, m + n);
    UF_free(m);
    return out;
  }
  static int type_of(tag_t t) {
    int type = 0, subtype = 0;
    UF_OBJ_ask_type_and_subtype(t, &type, &subtype);
    return type;
  }
};

// Into an inch part, X along Y, Y along Z, at (1, 2, 3), scale 2: a point p (mm) goes to
// 2 R p / 25.4 + (1, 2, 3) with R (x, y, z) -> (z, x, y).
TEST_F(exchange, an_import_places_and_scales_every_modelling_object) {
  ASSERT_EQ(UF_PART_close_all(), 0);
  tag_t dst = 0, group = 0;
  ASSERT_EQ(UF_PART_new(path("dst.prt").c_str(), UF_PART_english, &dst), 0);
  const double axes[6] = {0, 1, 0, 0, 0, 1}, at[3] = {1, 2, 3};
  nx_import_part_modes modes;
  modes.layer_mode = 1;
  ASSERT_EQ(UF_PART_import(path("src.prt").c_str(), &modes, axes, at, 2.0, &group), 0);
  EXPECT_EQ(UF_PART_is_loaded(path("src.prt").c_str()), 0);  // read, not left loaded
  const std::vector<tag_t> got = members(group);
  ASSERT_EQ(got.size(), 3u);  // line, arc, body; no expression or feature
  auto place = [&](double x, double y, double z, double q[3]) {
    const double k = 2.0 / 25.4;
    q[0] = k * z + 1, q[1] = k * x + 2, q[2] = k * y + 3;
  };
  for (tag_t t : got) {
    tag_t owner = 0;
    ASSERT_EQ(UF_OBJ_ask_owning_part(t, &owner), 0);
    EXPECT_EQ(owner, dst);
  }
  // The line's ends.
  ASSERT_EQ(type_of(got[0]), UF_line_type);
  const auto ls = samples(got[0], 1);
  double q[3];
  place(10, 0, 0, q);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(ls[1][i], q[i], 1e-12) << i;
  nx_obj_disp_props props;
  ASSERT_EQ(UF_OBJ_ask_display_properties(got[0], &props), 0);
  EXPECT_EQ(props.layer, 7);  // layer_mode 1 keeps the layer
  // The arc: every sample 2 x 5 mm from the placed centre, in the placed plane y = 0 (the
  // source's plane), which R takes to z = 3.
  ASSERT_EQ(type_of(got[1]), UF_circle_type);
  double c[3];
  place(20, 0, 0, c);
  for (const auto& p : samples(got[1], 8)) {
    EXPECT_NEAR(std::hypot(p[0] - c[0], p[1] - c[1], p[2] - c[2]), 10.0 / 25.4, 1e-9);
    EXPECT_NEAR(p[2], 3.0, 1e-9);
  }
  // The body: volume 6 x 8 mm^3 in inches^3, centre (0.5, 1, 1.5) placed.
  ASSERT_EQ(type_of(got[2]), UF_solid_type);
  double mp[47], stats[13];
  const double acc = 0.99;
  ASSERT_EQ(UF_MODL_ask_mass_props_3d(&got[2], 1, 1, 1, 0.0, 1, &acc, mp, stats), 0);
  EXPECT_NEAR(mp[1], 48.0 / (25.4 * 25.4 * 25.4), 1e-12);
  place(0.5, 1, 1.5, q);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(mp[3 + i], q[i], 1e-9) << i;
  // The part saves and opens again.
  ASSERT_EQ(UF_PART_save(), 0);
  std::vector<nxk_prt_record> recs;
  std::string fault;
  EXPECT_EQ(nxk_read_part_file(path("dst.prt").c_str(), &recs, &fault), 0) << fault;
}

TEST_F(exchange, imports_that_cannot_be_made_are_refused) {
  const double axes[6] = {1, 0, 0, 0, 1, 0}, along[6] = {1, 0, 0, 2, 0, 0}, at[3] = {0, 0, 0};
  nx_import_part_modes modes;
  tag_t group = 0;
  struct row {
    std::string file;
    const double* axes;
    double scale;
    int status;
  } rows[] = {{path("src.prt"), axes, 1.0, NXK_ERR_INVALID_ARG},  // the work part's own file
              {path("none.prt"), axes, 1.0, NXK_ERR_NO_FILE},
              {path("src.prt"), axes, 0.0, NXK_ERR_INVALID_ARG},
              {path("src.prt"), along, 1.0, NXK_ERR_INVALID_ARG}};
  for (const row& r : rows) {
    EXPECT_EQ(UF_PART_import(r.file.c_str(), &modes, r.axes, at, r.scale, &group), r.status) << r.file;
    EXPECT_EQ(group, 0);
  }
}

TEST_F(exchange, an_export_copies_the_transferable_objects_into_the_other_part) {
  int yes = 0;
  const struct { int type, transferable; } kinds[] = {
      {UF_line_type, 1}, {UF_solid_type, 1}, {UF_drawing_type, 1}, {UF_expression_type, 0},
      {UF_feature_type, 0}, {UF_view_type, 1}, {UF_group_type, 1}, {UF_dimension_type, 1}};
  for (const auto& k : kinds) {
    ASSERT_EQ(UF_OBJ_is_type_transferable(k.type, &yes), 0);
    EXPECT_EQ(yes, k.transferable) << k.type;
  }
  EXPECT_EQ(UF_OBJ_is_type_transferable(9999, &yes), NXK_ERR_INVALID_ARG);
  // Into a part on disk, not loaded: written, and closed again.
  tag_t other = 0;
  ASSERT_EQ(UF_PART_new(path("dwg.prt").c_str(), UF_PART_metric, &other), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_close(other, 0, 1), 0);
  ASSERT_EQ(UF_PART_set_display_part(src), 0);
  nx_export_options options;
  const tag_t list[3] = {arc, exp, body};
  EXPECT_EQ(UF_PART_export_with_options(path("dwg").c_str(), 3, list, &options),
            NXK_ERR_NOT_TRANSFERABLE);
  EXPECT_EQ(UF_PART_is_loaded(path("dwg.prt").c_str()), 0);
  tag_t opened = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("dwg.prt").c_str(), &opened, &st), 0);
  std::vector<int> types;
  for (tag_t t = 0; UF_OBJ_cycle_all(opened, &t) == 0 && t;) types.push_back(type_of(t));
  // The arc with its matrix, the body; no expression.
  EXPECT_EQ(std::count(types.begin(), types.end(), UF_circle_type), 1);
  EXPECT_EQ(std::count(types.begin(), types.end(), UF_matrix_type), 1);
  EXPECT_EQ(std::count(types.begin(), types.end(), UF_solid_type), 1);
  EXPECT_EQ(std::count(types.begin(), types.end(), UF_expression_type), 0);
  // Into a loaded part: changed there, not saved; the copy's samples are the source's.
  ASSERT_EQ(UF_PART_export_with_options(path("dwg.prt").c_str(), 1, &line, &options), 0);
  EXPECT_EQ(UF_PART_is_modified(opened), 1);
  tag_t copy = 0;
  for (tag_t t = 0; UF_OBJ_cycle_objs_in_part(opened, UF_line_type, &t) == 0 && t;) copy = t;
  ASSERT_NE(copy, 0);
  EXPECT_EQ(samples(copy, 2), samples(line, 2));
  // Refusals.
  options.new_part = 1;
  EXPECT_EQ(UF_PART_export_with_options(path("dwg").c_str(), 1, &line, &options),
            NXK_ERR_NOT_AVAILABLE);
  options.new_part = 0;
  const tag_t mixed[2] = {line, copy};
  EXPECT_EQ(UF_PART_export_with_options(path("dwg").c_str(), 2, mixed, &options),
            NXK_ERR_INVALID_ARG);
  EXPECT_EQ(UF_PART_export_with_options(path("nowhere").c_str(), 1, &line, &options),
            NXK_ERR_NO_FILE);
  EXPECT_EQ(UF_PART_export_with_options(path("src").c_str(), 1, &line, &options),
            NXK_ERR_INVALID_ARG);
}

// A drawing goes with its sheet view and the sheet's layer settings; one whose name the
// target holds comes in as "SHT1_<n>".
TEST_F(exchange, an_exported_drawing_keeps_its_sheet_view) {
  nx_drawing_info info;
  info.size_state = UF_DRAW_METRIC_SIZE;
  info.size_code = 4;
  tag_t d = 0;
  ASSERT_EQ(UF_DRAW_create_drawing("D", &info, &d), 0);
  int mode = 0;
  int flags[NXK_MAX_LAYER] = {};
  ASSERT_EQ(uc6446("D@0", &mode, flags), 0);
  flags[4] = 0;
  ASSERT_EQ(uc6447("D@0", 2, flags), 0);
  tag_t other = 0;
  ASSERT_EQ(UF_PART_new(path("dwg.prt").c_str(), UF_PART_metric, &other), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_close(other, 0, 1), 0);
  ASSERT_EQ(UF_PART_set_display_part(src), 0);
  nx_export_options options;
  ASSERT_EQ(UF_PART_export_with_options(path("dwg").c_str(), 1, &d, &options), 0);
  ASSERT_EQ(UF_PART_export_with_options(path("dwg").c_str(), 1, &d, &options), 0);
  ASSERT_EQ(UF_PART_export_with_options(path("dwg").c_str(), 1, &d, &options), 0);
  tag_t opened = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("dwg.prt").c_str(), &opened, &st), 0);
  UF_PART_free_load_status(&st);
  std::vector<std::string> drawings;
  for (tag_t t = 0; UF_OBJ_cycle_objs_in_part(opened, UF_drawing_type, &t) == 0 && t;) {
    char name[NXK_TEXT_BUFSIZE] = "";
    UF_OBJ_ask_name(t, name);
    drawings.push_back(name);
  }
  EXPECT_EQ(drawings, (std::vector<std::string>{"D", "SHT1_1", "SHT1_2"}));
  // Each copy keeps the sheet's standard size.
  for (tag_t t = 0; UF_OBJ_cycle_objs_in_part(opened, UF_drawing_type, &t) == 0 && t;) {
    nx_drawing_info got;
    ASSERT_EQ(UF_DRAW_ask_drawing_info(t, &got), 0);
    EXPECT_EQ(got.size_state, UF_DRAW_METRIC_SIZE);
    EXPECT_EQ(got.size_code, 4);
  }
  tag_t renamed_sheet = 0;
  ASSERT_EQ(UF_VIEW_ask_tag_of_view_name("SHT1_2@0", &renamed_sheet), 0);
  EXPECT_NE(renamed_sheet, 0);
  int back[NXK_MAX_LAYER] = {};
  ASSERT_EQ(uc6446("D@0", &mode, back), 0);
  EXPECT_EQ(back[4], 0);
  EXPECT_EQ(back[0], flags[0]);
  tag_t copy = 0;
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(opened, UF_drawing_type, &copy), 0);
  ASSERT_EQ(UF_DRAW_rename_drawing(copy, "E"), 0);
  tag_t sheet = 0;
  ASSERT_EQ(UF_VIEW_ask_tag_of_view_name("E@0", &sheet), 0);
  EXPECT_NE(sheet, 0);
}

// A drawing goes with its member view (placed from the target's view of the same name), the
// objects that depend on its sheet, a drafting object of the model and a group of them;
// what the target cannot take is refused with 641075 and the rest still goes.
TEST_F(exchange, a_drawing_goes_with_its_views_drafting_objects_and_groups) {
  nx_drawing_info info;
  info.size_state = UF_DRAW_METRIC_SIZE;
  info.size_code = 4;
  tag_t d = 0, top = 0, member = 0, sheet = 0, note = 0, model_note = 0, group = 0;
  ASSERT_EQ(UF_DRAW_create_drawing("D", &info, &d), 0);
  ASSERT_EQ(UF_VIEW_ask_tag_of_view_name("Top", &top), 0);
  nx_view_info vi;
  UF_DRAW_initialize_view_info(&vi);
  const double at[2] = {100, 100};
  ASSERT_EQ(UF_DRAW_import_view_nocheck(d, top, at, &vi, &member), 0);
  ASSERT_EQ(UF_DRAW_ask_view_of_drawing(d, &sheet), 0);
  char* row[1] = {const_cast<char*>("ON SHEET")};
  const double o[3] = {20, 20, 0};
  ASSERT_EQ(UF_DRF_create_note(1, row, o, 0, &note), 0);
  ASSERT_EQ(uc6402("D@0", note), 0);
  row[0] = const_cast<char*>("IN MODEL");
  ASSERT_EQ(UF_DRAW_set_display_state(1), 0);  // made in the model, on no view
  ASSERT_EQ(UF_DRF_create_note(1, row, o, 0, &model_note), 0);
  const tag_t grouped[2] = {d, note};
  ASSERT_EQ(UF_GROUP_create_group(grouped, 2, &group), 0);
  char member_name[NXK_TEXT_BUFSIZE] = "";
  ASSERT_EQ(UF_OBJ_ask_name(member, member_name), 0);
  tag_t other = 0;
  ASSERT_EQ(UF_PART_new(path("dwg.prt").c_str(), UF_PART_metric, &other), 0);
  ASSERT_EQ(UF_PART_set_display_part(src), 0);
  nx_export_options options;
  const tag_t list[7] = {d, sheet, member, note, model_note, group, exp};
  EXPECT_EQ(UF_PART_export_with_options(path("dwg.prt").c_str(), 7, list, &options),
            NXK_ERR_NOT_TRANSFERABLE);  // the expression
  ASSERT_EQ(UF_PART_set_display_part(other), 0);
  std::map<int, int> kinds;
  for (tag_t t = 0; UF_OBJ_cycle_all(other, &t) == 0 && t;) ++kinds[type_of(t)];
  EXPECT_EQ(kinds[UF_drawing_type], 1);
  EXPECT_EQ(kinds[UF_drafting_entity_type], 2);
  EXPECT_EQ(kinds[UF_group_type], 1);
  EXPECT_EQ(kinds[UF_expression_type], 0);
  // The member view on the copied drawing, from the target's own Top; the note on its sheet.
  tag_t d2 = 0, copied_member = 0, target_top = 0;
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(other, UF_drawing_type, &d2), 0);
  ASSERT_EQ(UF_VIEW_ask_tag_of_view_name(member_name, &copied_member), 0);
  ASSERT_EQ(UF_VIEW_ask_tag_of_view_name("Top", &target_top), 0);
  int n = 0;
  tag_t* views = nullptr;
  ASSERT_EQ(UF_DRAW_ask_views(d2, &n, &views), 0);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(views[0], copied_member);
  UF_free(views);
  tag_t sheet2 = 0;
  ASSERT_EQ(UF_DRAW_ask_view_of_drawing(d2, &sheet2), 0);
  int shown = 0;
  for (tag_t t = 0; UF_VIEW_cycle_objects(sheet2, UF_VIEW_VISIBLE_OBJECTS, &t) == 0 && t;)
    shown += type_of(t) == UF_drafting_entity_type;
  EXPECT_EQ(shown, 1);
  // The group holds the copies of its members.
  tag_t g2 = 0;
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(other, UF_group_type, &g2), 0);
  const std::vector<tag_t> m = members(g2);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0], d2);
  EXPECT_EQ(type_of(m[1]), UF_drafting_entity_type);
  // Saved and read back whole.
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_close(other, 0, 1), 0);
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("dwg.prt").c_str(), &other, &st), 0);
  UF_PART_free_load_status(&st);
  ASSERT_EQ(UF_VIEW_ask_tag_of_view_name(member_name, &copied_member), 0);
  EXPECT_NE(copied_member, 0);
}

}  // namespace

namespace {

// A drawing exported into a part on file and into one loaded in the session (the source
// then read from its file), into metric and inch parts: the copy keeps its standard size,
// read back from the saved target.
TEST_F(exchange, an_exported_drawing_keeps_its_standard_size) {
  struct size_case {
    int state, code;
    int target_units;
    bool loaded;
  };
  const size_case cases[] = {
      {UF_DRAW_METRIC_SIZE, 2, UF_PART_metric, false},
      {UF_DRAW_ENGLISH_SIZE, 3, UF_PART_english, false},
      {UF_DRAW_ENGLISH_SIZE, 5, UF_PART_metric, true},
  };
  int n = 0;
  for (const size_case& k : cases) {
    SCOPED_TRACE(n);
    const std::string name = "D" + std::to_string(n), target = path("t" + std::to_string(n++) + ".prt");
    ASSERT_EQ(UF_PART_set_display_part(src), 0);
    nx_drawing_info info;
    info.size_state = k.state;
    info.size_code = k.code;
    info.units = k.state == UF_DRAW_ENGLISH_SIZE ? 2 : 1;
    tag_t d = 0;
    ASSERT_EQ(UF_DRAW_create_drawing(name.c_str(), &info, &d), 0);
    if (k.loaded) {
      // The source from its file: its sheets read back.
      ASSERT_EQ(UF_PART_save(), 0);
      ASSERT_EQ(UF_PART_close(src, 0, 1), 0);
      nx_load_status ls;
      ASSERT_EQ(UF_PART_open(path("src.prt").c_str(), &src, &ls), 0);
      UF_PART_free_load_status(&ls);
      d = 0;
      for (tag_t t = 0; UF_OBJ_cycle_objs_in_part(src, UF_drawing_type, &t) == 0 && t;) {
        char got_name[NXK_TEXT_BUFSIZE] = "";
        UF_OBJ_ask_name(t, got_name);
        if (name == got_name) d = t;
      }
      ASSERT_NE(d, 0);
    }
    tag_t other = 0;
    ASSERT_EQ(UF_PART_new(target.c_str(), k.target_units, &other), 0);
    if (!k.loaded) {
      ASSERT_EQ(UF_PART_save(), 0);
      ASSERT_EQ(UF_PART_close(other, 0, 1), 0);
    }
    ASSERT_EQ(UF_PART_set_display_part(src), 0);
    nx_export_options options;
    ASSERT_EQ(UF_PART_export_with_options(target.c_str(), 1, &d, &options), 0);
    if (k.loaded) {
      ASSERT_EQ(UF_PART_set_display_part(other), 0);
      ASSERT_EQ(UF_PART_save(), 0);
      ASSERT_EQ(UF_PART_close(other, 0, 1), 0);
    }
    tag_t opened = 0;
    nx_load_status st;
    ASSERT_EQ(UF_PART_open(target.c_str(), &opened, &st), 0);
    UF_PART_free_load_status(&st);
    tag_t copy = 0;
    ASSERT_EQ(UF_OBJ_cycle_objs_in_part(opened, UF_drawing_type, &copy), 0);
    ASSERT_NE(copy, 0);
    nx_drawing_info got;
    ASSERT_EQ(UF_DRAW_ask_drawing_info(copy, &got), 0);
    EXPECT_EQ(got.size_state, k.state);
    EXPECT_EQ(got.size_code, k.code);
    ASSERT_EQ(UF_PART_close(opened, 0, 1), 0);
  }
}

}  // namespace
