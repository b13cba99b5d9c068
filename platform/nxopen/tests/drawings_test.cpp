// Drawings and member views; the view state's part-file round trip and its refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

struct drawing_fixture : nx_fixture {
  tag_t part = 0;
  void SetUp() override {
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("d.prt").c_str(), UF_PART_metric, &part), 0);
    const double p[3] = {0, 0, 0};
    tag_t t = 0;
    ASSERT_EQ(UF_CURVE_create_point(p, &t), 0);  // pids differ from view indices
  }
  static nx_drawing_info sheet(int state, int code, double h = 0, double w = 0) {
    nx_drawing_info d;
    d.size_state = state;
    d.size_code = code;
    d.height = h;
    d.width = w;
    d.units = 1;
    return d;
  }
  static tag_t view(const char* name) {
    tag_t v = 0;
    EXPECT_EQ(UF_VIEW_ask_tag_of_view_name(name, &v), 0);
    return v;
  }
  static std::string name_of(tag_t t) {
    char n[NXK_TEXT_BUFSIZE];
    EXPECT_EQ(UF_OBJ_ask_name(t, n), 0);
    return n;
  }
  tag_t place(tag_t drawing, const char* model, double scale, double x, double y) {
    nx_view_info info;
    UF_DRAW_initialize_view_info(&info);
    info.view_scale = scale;
    const double ref[2] = {x, y};
    tag_t member = 0;
    EXPECT_EQ(UF_DRAW_import_view_nocheck(drawing, view(model), ref, &info, &member), 0);
    return member;
  }
};

TEST_F(drawing_fixture, creating_opening_and_renaming_drawings) {
  struct row {
    nx_drawing_info info;
    int status;
    double height, width;
  } rows[] = {
      {sheet(UF_DRAW_METRIC_SIZE, 4), 0, 297, 420},
      {sheet(UF_DRAW_ENGLISH_SIZE, 2), 0, 11, 17},
      {sheet(UF_DRAW_CUSTOM_SIZE, 0, 100, 250), 0, 100, 250},
      {sheet(UF_DRAW_CUSTOM_SIZE, 0, 0, 250), NXK_ERR_INVALID_ARG, 0, 0},
      {sheet(UF_DRAW_METRIC_SIZE, 6), NXK_ERR_INVALID_ARG, 0, 0},
  };
  int k = 0;
  for (const row& r : rows) {
    const std::string name = "SHEET" + std::to_string(++k);
    tag_t d = 0;
    ASSERT_EQ(UF_DRAW_create_drawing(name.c_str(), &r.info, &d), r.status) << name;
    if (r.status) continue;
    nx_drawing_info got;
    ASSERT_EQ(UF_DRAW_ask_drawing_info(d, &got), 0);
    EXPECT_EQ(got.height, r.height) << name;
    EXPECT_EQ(got.width, r.width) << name;
    tag_t current = 0, sheet_view = 0;
    ASSERT_EQ(UF_DRAW_ask_current_drawing(&current), 0);
    EXPECT_EQ(current, d);
    ASSERT_EQ(UF_DRAW_ask_view_of_drawing(d, &sheet_view), 0);
    EXPECT_EQ(name_of(sheet_view), name + "@0");
    int type = 0, subtype = 0;
    ASSERT_EQ(UF_VIEW_ask_type(sheet_view, &type, &subtype), 0);
    EXPECT_EQ(type, UF_VIEW_DRAWING_SHEET_TYPE);
  }
  int state = 0;
  ASSERT_EQ(UF_DRAW_ask_display_state(&state), 0);
  EXPECT_EQ(state, UF_DRAW_DRAWING_STATE);
  // With a drawing on display its sheet is the work view; modelling views wait.
  tag_t work = 0;
  ASSERT_EQ(UF_VIEW_ask_work_view(&work), 0);
  EXPECT_EQ(name_of(work), "SHEET3@0");
  char wname[NXK_TEXT_BUFSIZE];
  ASSERT_EQ(uc6448(wname), 0);
  EXPECT_STREQ(wname, "SHEET3@0");
  EXPECT_EQ(uc6449("Top"), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(uc6449("SHEET3@0"), 0);
  ASSERT_EQ(UF_DRAW_set_display_state(UF_DRAW_MODELING_STATE), 0);
  ASSERT_EQ(UF_VIEW_ask_work_view(&work), 0);
  EXPECT_EQ(name_of(work), "Trimetric");
  EXPECT_EQ(uc6449("Top"), 0);
  ASSERT_EQ(UF_DRAW_set_display_state(UF_DRAW_DRAWING_STATE), 0);
  const nx_drawing_info a4 = sheet(UF_DRAW_METRIC_SIZE, 5);
  tag_t d = 0;
  EXPECT_EQ(UF_DRAW_create_drawing("SHEET1", &a4, &d), NXK_ERR_NAME_IN_USE);
  EXPECT_EQ(UF_DRAW_create_drawing("BAD/NAME", &a4, &d), NXK_ERR_INVALID_ARG);
  // By name; renaming takes the sheet view along.
  ASSERT_EQ(UF_DRAW_set_display_state(UF_DRAW_MODELING_STATE), 0);
  ASSERT_EQ(uc6494("SHEET1"), 0);
  tag_t current = 0;
  ASSERT_EQ(UF_DRAW_ask_current_drawing(&current), 0);
  EXPECT_EQ(name_of(current), "SHEET1");
  ASSERT_EQ(UF_DRAW_ask_display_state(&state), 0);
  EXPECT_EQ(state, UF_DRAW_DRAWING_STATE);
  ASSERT_EQ(UF_DRAW_rename_drawing(current, "MAIN"), 0);
  EXPECT_EQ(view("SHEET1@0"), 0);
  EXPECT_NE(view("MAIN@0"), 0);
  EXPECT_EQ(UF_DRAW_rename_drawing(current, "SHEET2"), NXK_ERR_NAME_IN_USE);
  EXPECT_EQ(UF_DRAW_open_drawing(view("MAIN@0")), NXK_ERR_WRONG_TYPE);
}

// A point or curve made while a drawing is displayed is on that drawing's sheet, as a note
// is; made in the model display it is a model object, shown in the model views.
TEST_F(drawing_fixture, points_and_curves_made_while_a_drawing_is_shown_are_on_its_sheet) {
  const nx_drawing_info a3 = sheet(UF_DRAW_METRIC_SIZE, 4);
  tag_t d1 = 0, d2 = 0;
  ASSERT_EQ(UF_DRAW_create_drawing("D1", &a3, &d1), 0);
  ASSERT_EQ(UF_DRAW_create_drawing("D2", &a3, &d2), 0);
  ASSERT_EQ(uc6494("D1"), 0);
  auto curves = [] {
    std::vector<tag_t> made(5, 0);
    const double p[3] = {4, 5, 0};
    EXPECT_EQ(UF_CURVE_create_point(p, &made[0]), 0);
    nx_curve_line l;
    l.start_point[0] = 10, l.end_point[0] = 100, l.end_point[1] = 40;
    EXPECT_EQ(UF_CURVE_create_line(&l, &made[1]), 0);
    const double rows[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    tag_t matrix = 0;
    EXPECT_EQ(UF_CSYS_create_matrix(rows, &matrix), 0);
    nx_curve_arc a;
    a.matrix_tag = matrix, a.start_angle = 0, a.end_angle = 1.5, a.radius = 25;
    EXPECT_EQ(UF_CURVE_create_arc(&a, &made[2]), 0);
    nx_curve_conic c;
    c.conic_type = UF_conic_ellipse_subtype, c.matrix_tag = matrix, c.start_param = 0, c.end_param = 1;
    c.k1 = 4, c.k2 = 2;
    EXPECT_EQ(UF_CURVE_create_conic(&c, &made[3]), 0);
    const double knots[6] = {0, 0, 0, 1, 1, 1}, poles[12] = {0, 0, 0, 1, 1, 2, 0, 1, 2, 0, 0, 1};
    EXPECT_EQ(UF_MODL_create_spline(3, 3, knots, poles, &made[4], nullptr, nullptr), 0);
    return made;
  };
  const std::vector<tag_t> on_sheet = curves();
  ASSERT_EQ(UF_DRAW_set_display_state(UF_DRAW_MODELING_STATE), 0);
  const std::vector<tag_t> in_model = curves();
  auto listed = [](tag_t v, int kind) {
    std::vector<tag_t> out;
    for (tag_t t = 0; UF_VIEW_cycle_objects(v, kind, &t) == 0 && t;) out.push_back(t);
    return out;
  };
  EXPECT_EQ(listed(view("D1@0"), UF_VIEW_DEPENDENT_OBJECTS), on_sheet);
  EXPECT_TRUE(listed(view("D2@0"), UF_VIEW_DEPENDENT_OBJECTS).empty());
  const std::vector<tag_t> top = listed(view("Top"), UF_VIEW_VISIBLE_OBJECTS);
  for (size_t k = 0; k < on_sheet.size(); ++k) {
    EXPECT_EQ(std::count(top.begin(), top.end(), on_sheet[k]), 0) << k;
    EXPECT_EQ(std::count(top.begin(), top.end(), in_model[k]), 1) << k;
  }
}

TEST_F(drawing_fixture, member_views_names_mapping_and_updates) {
  const nx_drawing_info a3 = sheet(UF_DRAW_METRIC_SIZE, 4);
  tag_t d1 = 0, d2 = 0;
  ASSERT_EQ(UF_DRAW_create_drawing("D1", &a3, &d1), 0);
  ASSERT_EQ(UF_DRAW_create_drawing("D2", &a3, &d2), 0);
  // Member views are numbered across the part's drawings.
  const tag_t front = place(d1, "Front", 2.0, 100, 50);
  const tag_t top = place(d2, "Top", 1.0, 0, 0);
  const tag_t front2 = place(d1, "Front", 0.5, 300, 200);
  EXPECT_EQ(name_of(front), "Front@1");
  EXPECT_EQ(name_of(top), "Top@2");
  EXPECT_EQ(name_of(front2), "Front@3");
  int n = 0;
  tag_t* views = nullptr;
  ASSERT_EQ(UF_DRAW_ask_views(d1, &n, &views), 0);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(views[0], front);
  EXPECT_EQ(views[1], front2);
  UF_free(views);
  ASSERT_EQ(uc6498("D2", &n), 0);
  EXPECT_EQ(n, 1);
  ASSERT_EQ(UF_DRAW_ask_num_views(d1, &n), 0);
  EXPECT_EQ(n, 2);
  int type = 0, subtype = 0;
  ASSERT_EQ(UF_VIEW_ask_type(front, &type, &subtype), 0);
  EXPECT_EQ(type, UF_VIEW_DRAWING_MEMBER_TYPE);
  // Front looks along -Y: model X goes to sheet X, model Z to sheet Y, times the scale,
  // from the reference point; a turn of 90 degrees about it.
  const double p[3] = {3, 7, 4};
  double s[2];
  ASSERT_EQ(nxk_view_model_to_sheet(front, p, s), 0);
  EXPECT_DOUBLE_EQ(s[0], 106.0);
  EXPECT_DOUBLE_EQ(s[1], 58.0);
  ASSERT_EQ(UF_DRAW_set_view_angle(front, 90.0), 0);
  ASSERT_EQ(nxk_view_model_to_sheet(front, p, s), 0);
  EXPECT_NEAR(s[0], 92.0, 1e-12);
  EXPECT_NEAR(s[1], 56.0, 1e-12);
  EXPECT_EQ(UF_DRAW_set_view_angle(view("Front"), 10.0), NXK_ERR_WRONG_TYPE);
  // The model view's centre and orientation at placing time.
  const double c[3] = {10, 0, 10};
  ASSERT_EQ(uc6431("Top", c, 1.0), 0);
  const tag_t top2 = place(d2, "Top", 4.0, 50, 50);
  const double q[3] = {11, 12, 99};
  ASSERT_EQ(nxk_view_model_to_sheet(top2, q, s), 0);
  EXPECT_DOUBLE_EQ(s[0], 54.0);
  EXPECT_DOUBLE_EQ(s[1], 98.0);
  double scale = 0, ref[2], at_ref[3];
  ASSERT_EQ(uc6442("Top@4", &scale, at_ref), 0);
  EXPECT_EQ(scale, 4.0);
  EXPECT_EQ(at_ref[0], 10.0);
  EXPECT_EQ(at_ref[2], 10.0);
  ASSERT_EQ(uc6483("D2", "Top@4", ref), 0);
  EXPECT_EQ(ref[0], 50.0);
  EXPECT_EQ(uc6483("D1", "Top@4", ref), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(uc6483("D2", "Top", ref), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(uc6483("none", "Top@4", ref), NXK_VIEW_NO_VIEW);
  // Borders: the default window about the reference point, then the boundary set.
  double b[4];
  ASSERT_EQ(uc6485("Top@4", b), 0);
  EXPECT_EQ(b[0], -50.0);
  EXPECT_EQ(b[1], -25.0);
  EXPECT_EQ(b[2], 150.0);
  EXPECT_EQ(b[3], 125.0);
  const double bounds[4] = {1, 2, 30, 40};
  ASSERT_EQ(UF_DRAW_define_view_manual_rect(top2, bounds), 0);
  ASSERT_EQ(uc6485("Top@4", b), 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(b[i], bounds[i]);
  EXPECT_EQ(uc6485("Front", b), NXK_ERR_WRONG_TYPE);
  double angle = -1;
  ASSERT_EQ(UF_DRAW_set_view_angle(top2, 30.0), 0);
  ASSERT_EQ(UF_DRAW_ask_view_angle(top2, &angle), 0);
  EXPECT_EQ(angle, 30.0);
  EXPECT_EQ(UF_DRAW_ask_view_angle(view("Front"), &angle), NXK_ERR_WRONG_TYPE);
  ASSERT_EQ(UF_DRAW_set_view_angle(top2, 0.0), 0);
  // Placed views are out of date until the drawing's views are updated.
  int out = 0;
  ASSERT_EQ(UF_DRAW_is_object_out_of_date(d1, &out), 0);
  EXPECT_EQ(out, 1);
  ASSERT_EQ(UF_DRF_update_views("D1", 0, ""), 0);
  ASSERT_EQ(UF_DRAW_is_object_out_of_date(d1, &out), 0);
  EXPECT_EQ(out, 0);
  ASSERT_EQ(UF_DRAW_is_object_out_of_date(d2, &out), 0);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(UF_DRF_update_views("NONE", 0, ""), NXK_ERR_INVALID_ARG);
  // Boundary and display.
  const double rect[4] = {10, 20, 110, 90}, empty[4] = {10, 20, 10, 90};
  ASSERT_EQ(UF_DRAW_define_view_manual_rect(front, rect), 0);
  EXPECT_EQ(UF_DRAW_define_view_manual_rect(front, empty), NXK_ERR_INVALID_ARG);
  double box[4];
  ASSERT_EQ(UF_VIEW_ask_xy_clip(front, box), 0);
  EXPECT_EQ(box[1], 110.0);
  nx_view_display disp;
  ASSERT_EQ(UF_DRAW_ask_view_display(front, &disp), 0);
  disp.hidden_line = 1;
  disp.hidden_line_width = 2;
  ASSERT_EQ(UF_DRAW_set_view_display(front, &disp), 0);
  disp.smooth_edge_width = 4;  // no width of NX's
  EXPECT_EQ(UF_DRAW_set_view_display(front, &disp), NXK_ERR_INVALID_ARG);
  ASSERT_EQ(UF_DRAW_ask_view_display(front, &disp), 0);
  EXPECT_EQ(disp.hidden_line, 1);
  EXPECT_EQ(disp.smooth_edge_width, 0);
  nx_sxview_display sx;
  EXPECT_EQ(UF_DRAW_ask_sxview_display(front, &sx), NXK_ERR_WRONG_TYPE);
  int is_sx = 1;
  ASSERT_EQ(UF_DRAW_is_sxview(front, &is_sx), 0);
  EXPECT_EQ(is_sx, 0);
  int on = 1;
  ASSERT_EQ(UF_DRAW_ask_auto_update(&on), 0);
  EXPECT_EQ(on, 0);
  ASSERT_EQ(UF_DRAW_set_auto_update(1), 0);
  EXPECT_EQ(UF_DRAW_set_auto_update(2), NXK_ERR_INVALID_ARG);
  // A section of the front view: a horizontal cut with the arrows up looks from below.
  const double cut[3] = {1, 0, 0}, arrow[3] = {0, 1, 0}, at[3] = {100, 50, 0}, sref[2] = {200, 60};
  tag_t sxv = 0;
  EXPECT_EQ(UF_DRAW_create_simple_sxview(d1, 1.5, cut, cut, front, at, sref, &sxv), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(UF_DRAW_create_simple_sxview(d2, 1.5, cut, arrow, front, at, sref, &sxv), NXK_ERR_WRONG_TYPE);
  ASSERT_EQ(UF_DRAW_create_simple_sxview(d1, 1.5, cut, arrow, front, at, sref, &sxv), 0);
  EXPECT_EQ(name_of(sxv), "SX@5");
  double sm[9];
  ASSERT_EQ(UF_VIEW_ask_rotation(sxv, sm), 0);
  const double bottom[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(sm[i], bottom[i], 1e-12) << i;
  ASSERT_EQ(UF_VIEW_ask_type(sxv, &type, &subtype), 0);
  EXPECT_EQ(type, UF_VIEW_DRAWING_MEMBER_TYPE);
  EXPECT_EQ(subtype, UF_VIEW_SECTION_SUBTYPE);
  ASSERT_EQ(UF_DRAW_is_sxview(sxv, &is_sx), 0);
  EXPECT_EQ(is_sx, 1);
  sx.background = 0;
  sx.crosshatch = 1;
  ASSERT_EQ(UF_DRAW_set_sxview_display(sxv, &sx), 0);
  sx = nx_sxview_display();
  ASSERT_EQ(UF_DRAW_ask_sxview_display(sxv, &sx), 0);
  EXPECT_EQ(sx.background, 0);
  const double moved[2] = {210, 65};
  ASSERT_EQ(uc6484("SX@5", moved), 0);
  EXPECT_EQ(uc6484("Front@1", moved), NXK_ERR_WRONG_TYPE);
  ASSERT_EQ(uc6442("SX@5", &scale, at_ref), 0);
  ASSERT_EQ(uc6483("D1", "SX@5", ref), 0);
  EXPECT_EQ(ref[0], 210.0);
  EXPECT_EQ(scale, 1.5);
  ASSERT_EQ(UF_DRAW_ask_num_views(d1, &n), 0);
  EXPECT_EQ(n, 3);
  // Deleting a model view takes the member views that show it.
  ASSERT_EQ(UF_VIEW_delete(view("Top")), 0);
  ASSERT_EQ(UF_DRAW_ask_num_views(d2, &n), 0);
  EXPECT_EQ(n, 0);
}

// A part with every kind of view-state record.
struct view_file_fixture : drawing_fixture {
  std::string save_full() {
    const double p[3] = {1, 2, 3};
    tag_t pt = 0, pt2 = 0, camera = 0;
    EXPECT_EQ(UF_CURVE_create_point(p, &pt), 0);
    EXPECT_EQ(UF_CURVE_create_point(p, &pt2), 0);
    EXPECT_EQ(nxk_make_object(part, UF_camera_type, 0, &camera), 0);
    const nx_drawing_info a3 = sheet(UF_DRAW_METRIC_SIZE, 4);
    tag_t d = 0;
    EXPECT_EQ(UF_DRAW_create_drawing("SHEET A", &a3, &d), 0);
    const tag_t m = place(d, "Front", 2.0, 100, 50);
    const double rect[4] = {1, 2, 3, 4};
    EXPECT_EQ(UF_DRAW_define_view_manual_rect(m, rect), 0);
    EXPECT_EQ(UF_DRAW_set_view_angle(m, 12.5), 0);
    nx_view_display disp;
    disp.hidden_line = 1, disp.visible_line_color = 7, disp.tolerance = 0.125;
    disp.other_widths[0] = -1, disp.other_widths[1] = 9, disp.other_flags[1] = 1, disp.extracted_edges = 1;
    EXPECT_EQ(UF_DRAW_set_view_display(m, &disp), 0);
    EXPECT_EQ(UF_DRAW_set_display_state(UF_DRAW_MODELING_STATE), 0);
    EXPECT_EQ(uc6450("", "Dummy", 1, 1), 0);
    EXPECT_EQ(uc6460("ISO_LAYOUT", 1, "Isometric", 1, 1.0), 0);
    EXPECT_EQ(uc6449("Dummy"), 0);
    int flags[NXK_MAX_LAYER] = {};
    flags[0] = flags[99] = 1;
    EXPECT_EQ(uc6447("Dummy", 2, flags), 0);
    const int st[2] = {2, 2};
    const double dist[2] = {0.1, -0.3};
    EXPECT_EQ(uc6437("Dummy", st, dist), 0);
    EXPECT_EQ(uc6400("Top", pt), 0);
    const double params[2] = {0.25, 0.75};
    EXPECT_EQ(uc6406("Right", pt, params, 5, 2, 1), 0);
    EXPECT_EQ(uc6402("SHEET A@0", pt2), 0);
    EXPECT_EQ(UF_PART_save(), 0);
    return read(path("d.prt"));
  }
};

TEST_F(view_file_fixture, save_open_save_gives_the_same_bytes_and_state) {
  const std::string first = save_full();
  for (const char* kind : {"W ", "V VIEW ", "V SHEET ", "V LAYOUT ", "V DEP ", "V EDIT ", "V CAMERA "})
    EXPECT_NE(first.find(std::string("\n") + kind), std::string::npos) << kind;
  ASSERT_EQ(UF_PART_close(part, 1, 1), 0);
  nx_load_status ls;
  ASSERT_EQ(UF_PART_open(path("d.prt").c_str(), &part, &ls), 0);
  ASSERT_EQ(UF_PART_save_as(path("again.prt").c_str()), 0);
  EXPECT_EQ(read(path("again.prt")), first);
  // What the reopened part answers.
  char name[NXK_TEXT_BUFSIZE], layout[NXK_TEXT_BUFSIZE];
  ASSERT_EQ(uc6466(layout, name), 0);
  EXPECT_STREQ(name, "Dummy");
  tag_t current = 0;
  ASSERT_EQ(UF_DRAW_ask_current_drawing(&current), 0);
  EXPECT_EQ(name_of(current), "SHEET A");
  nx_drawing_info info;
  ASSERT_EQ(UF_DRAW_ask_drawing_info(current, &info), 0);
  EXPECT_EQ(info.size_code, 4);
  int mode = 0, flags[NXK_MAX_LAYER];
  ASSERT_EQ(uc6446("Dummy", &mode, flags), 0);
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(flags[99], 1);
  EXPECT_EQ(flags[98], 0);
  nx_view_display disp;
  ASSERT_EQ(UF_DRAW_ask_view_display(view("Front@1"), &disp), 0);
  EXPECT_EQ(disp.tolerance, 0.125);
  EXPECT_EQ(disp.other_widths[0], -1);
  EXPECT_EQ(disp.other_widths[1], 9);
  EXPECT_EQ(disp.other_flags[1], 1);
  const tag_t next = place(current, "Top", 1.0, 0, 0);
  EXPECT_EQ(name_of(next), "Top@2");
}

TEST_F(view_file_fixture, broken_view_records_are_refused) {
  const std::string text = save_full();
  auto line_of = [&](const std::string& start) {
    const size_t at = text.find("\n" + start);
    EXPECT_NE(at, std::string::npos) << start;
    return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
  };
  const std::string w = line_of("W "), dep = line_of("V DEP "), layout = line_of("V LAYOUT ");
  const std::string edit = line_of("V EDIT "), view = line_of("V VIEW ");
  // The pid of the sheet view (kind 1).
  std::string sheet_pid;
  for (size_t at = text.find("\nV VIEW "); at != std::string::npos; at = text.find("\nV VIEW ", at + 1)) {
    const std::string l = text.substr(at + 8, 40);
    const std::string pid = l.substr(0, l.find(' '));
    if (l.compare(pid.size(), 3, " 1 ") == 0) sheet_pid = pid;
  }
  ASSERT_FALSE(sheet_pid.empty());
  struct row {
    const char* what;
    std::string from, to;
    const char* fault;
  } rows[] = {
      {"a dependent object that is not there", dep, "V DEP 9999 " + dep.substr(dep.rfind(' ') + 1), "names no object"},
      {"a dependency on an object, not a view", dep, dep.substr(0, dep.rfind(' ')) + " 1", "names no object or view"},
      {"a layout of a drawing's view", layout, "V LAYOUT 2\"L9\" 1 1 1 " + sheet_pid, "modelling view"},
      {"the W line again", edit, edit + "\n" + w, "second W"},
      {"records out of order", dep, edit + "\n" + dep, "out of order"},
      {"a colour 0 edit", edit, "V EDIT 2 3 0 2 1 0.25 0.75", "not valid"},
      {"an empty edit range", edit, "V EDIT 2 3 5 2 1 0.75 0.25", "range"},
      {"an unknown record", edit, edit + "\nV GHOST 1", "unknown view record"},
      {"a view line cut short", view, view.substr(0, view.size() - 4), "missing"},
      {"a view without its record", view + "\n", "", "without its record"},
  };
  for (const row& r : rows) {
    std::string bad = text;
    const size_t at = bad.find(r.from);
    ASSERT_NE(at, std::string::npos) << r.what;
    bad.replace(at, r.from.size(), r.to);
    std::vector<nxk_prt_record> recs;
    std::string fault;
    EXPECT_EQ(nxk_read_part_text(bad, &recs, &fault), NXK_ERR_BAD_PART_FILE) << r.what;
    EXPECT_NE(fault.find(r.fault), std::string::npos) << r.what << ": " << fault;
    EXPECT_TRUE(recs.empty());
  }
  std::vector<nxk_prt_record> recs;
  std::string fault;
  EXPECT_EQ(nxk_read_part_text(text, &recs, &fault), 0) << fault;
}

}  // namespace

namespace {

// Samples of a curve at n + 1 even parameters.
std::vector<std::array<double, 3>> samples(tag_t curve, int n) {
  nx_eval_p e = nullptr;
  EXPECT_EQ(UF_EVAL_initialize(curve, &e), 0);
  double lim[2];
  EXPECT_EQ(UF_EVAL_ask_limits(e, lim), 0);
  std::vector<std::array<double, 3>> out;
  for (int i = 0; i <= n; ++i) {
    std::array<double, 3> p{};
    EXPECT_EQ(UF_EVAL_evaluate(e, 0, lim[0] + (lim[1] - lim[0]) * i / n, p.data(), nullptr), 0);
    out.push_back(p);
  }
  UF_EVAL_free(e);
  return out;
}

TEST_F(drawing_fixture, objects_moved_by_scale_and_placement_matrices) {
  tag_t line = 0, arc = 0, spline = 0, matrix = 0, pt = 0;
  nx_curve_line l;
  l.start_point[0] = 1, l.end_point[1] = 4, l.end_point[2] = 2;
  ASSERT_EQ(UF_CURVE_create_line(&l, &line), 0);
  const double tilted[9] = {1, 0, 0, 0, 0.6, 0.8, 0, -0.8, 0.6};
  ASSERT_EQ(UF_CSYS_create_matrix(tilted, &matrix), 0);
  nx_curve_arc a;
  a.matrix_tag = matrix, a.start_angle = 0.2, a.end_angle = 2.5, a.radius = 3;
  a.arc_center[0] = 1, a.arc_center[1] = -2, a.arc_center[2] = 5;
  ASSERT_EQ(UF_CURVE_create_arc(&a, &arc), 0);
  const double knots[6] = {0, 0, 0, 1, 1, 1}, poles[12] = {0, 0, 0, 1, 1, 2, 0, 2, 2, 0, 3, 1};
  ASSERT_EQ(UF_MODL_create_spline(3, 3, knots, poles, &spline, nullptr, nullptr), 0);
  const double p0[3] = {7, 8, 9};
  ASSERT_EQ(UF_CURVE_create_point(p0, &pt), 0);
  const tag_t all[4] = {line, arc, spline, pt};
  std::vector<std::vector<std::array<double, 3>>> before;
  for (int i = 0; i < 3; ++i) before.push_back(samples(all[i], 8));
  // Scale by 2 about the origin, then turn 90 degrees about Z and move by (1, 2, 3).
  double scale[12], place[12];
  const double origin[3] = {0, 0, 0}, twos[3] = {2, 2, 2};
  const double turn[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1}, shift[3] = {1, 2, 3};
  uf5944(origin, twos, scale);
  uf5943(turn, shift, place);
  const int four = 4, move = 1;
  int status = -1;
  uf5947(scale, all, &four, &move, &status);
  ASSERT_EQ(status, 0);
  uf5947(place, all, &four, &move, &status);
  ASSERT_EQ(status, 0);
  auto map = [](const std::array<double, 3>& p) {
    return std::array<double, 3>{-2 * p[1] + 1, 2 * p[0] + 2, 2 * p[2] + 3};
  };
  for (int i = 0; i < 3; ++i) {
    const auto after = samples(all[i], 8);
    for (size_t k = 0; k < after.size(); ++k)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(after[k][j], map(before[i][k])[j], 1e-9) << i << " " << k;
  }
  auto point_moved = [&] {
    EXPECT_EQ(UF_PART_save(), 0);
    return read(path("d.prt")).find(" POINT 0 0 3 -15 16 21\n") != std::string::npos;
  };
  EXPECT_TRUE(point_moved());
  // An arc takes no stretch; other kinds none at all; nothing moves then.
  double stretch[12];
  const double uneven[3] = {2, 1, 2};
  uf5944(origin, uneven, stretch);
  uf5947(stretch, all, &four, &move, &status);
  EXPECT_EQ(status, 2);
  EXPECT_TRUE(point_moved());
  const tag_t with_matrix[2] = {pt, matrix};
  const int two = 2, copy = 2;
  uf5947(place, with_matrix, &two, &move, &status);
  EXPECT_EQ(status, 1);
  uf5947(place, with_matrix, &two, &copy, &status);
  EXPECT_EQ(status, 3);
}

}  // namespace

namespace {

TEST_F(drawing_fixture, deleted_drawings_views_and_fixture_views_leave_a_readable_file) {
  struct row {
    const char* what;
    std::function<void(tag_t d)> act;
    int members_left;
  } rows[] = {
      {"the drawing deleted", [](tag_t d) { ASSERT_EQ(UF_OBJ_delete_object(d), 0); }, -1},
      {"the model view deleted as an object",
       [](tag_t) { ASSERT_EQ(UF_OBJ_delete_object(view("Front")), 0); }, 0},
      {"a fixture view object",
       [this](tag_t) {
         tag_t v = 0;
         ASSERT_EQ(nxk_make_object(part, UF_view_type, 2, &v), 0);
       },
       1},
  };
  int k = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string file = path("r" + std::to_string(++k) + ".prt");
    ASSERT_EQ(UF_PART_new(file.c_str(), UF_PART_metric, &part), 0);
    const nx_drawing_info a3 = sheet(UF_DRAW_METRIC_SIZE, 4);
    tag_t d = 0;
    ASSERT_EQ(UF_DRAW_create_drawing("D", &a3, &d), 0);
    place(d, "Front", 1.0, 0, 0);
    r.act(d);
    ASSERT_EQ(UF_PART_save(), 0);
    std::vector<nxk_prt_record> recs;
    std::string fault;
    ASSERT_EQ(nxk_read_part_file(file.c_str(), &recs, &fault), 0) << fault;
    tag_t again = 0;
    ASSERT_EQ(UF_PART_close(part, 1, 1), 0);
    nx_load_status ls;
    ASSERT_EQ(UF_PART_open(file.c_str(), &again, &ls), 0);
    int n = -1;
    tag_t dwg = 0;
    ASSERT_EQ(UF_DRAW_ask_current_drawing(&dwg), 0);
    if (r.members_left >= 0) {
      ASSERT_EQ(UF_DRAW_ask_num_views(dwg, &n), 0);
    }
    EXPECT_EQ(n, r.members_left);
    EXPECT_EQ(view("Front@1") != 0, r.members_left > 0);
    ASSERT_EQ(UF_PART_close(again, 1, 1), 0);
  }
}

}  // namespace
