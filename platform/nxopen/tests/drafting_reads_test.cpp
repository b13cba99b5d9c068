// Reads of drafting objects: text boxes and arrowheads by rule, arc angles sampled on the
// geometry, associativity, labels and symbols, Kanji notes, GD&T records read back as they
// were made, and the part-file fixtures of welds, user-defined symbols and smart PMI.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

constexpr double k_pi = 3.14159265358979323846;
constexpr double k_eps = 1e-12;

bool no_leaks() {
  const std::string r = nxk_session_report();
  return r.find("memory unfreed 0 blocks") != std::string::npos &&
         r.find("memory bad frees 0\n") != std::string::npos;
}

struct drafting_reads : nx_fixture {
  tag_t part = 0, matrix = 0;
  void SetUp() override {
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("r.prt").c_str(), UF_PART_metric, &part), 0);
    const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    ASSERT_EQ(UF_CSYS_create_matrix(m, &matrix), 0);
  }
  tag_t line(double x0, double y0, double x1, double y1) {
    nx_curve_line l;
    l.start_point[0] = x0, l.start_point[1] = y0, l.end_point[0] = x1, l.end_point[1] = y1;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    return t;
  }
  tag_t arc(double cx, double cy, double r, double a0, double a1) {
    nx_curve_arc a;
    a.matrix_tag = matrix;
    a.arc_center[0] = cx, a.arc_center[1] = cy;
    a.radius = r;
    a.start_angle = a0, a.end_angle = a1;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_arc(&a, &t), 0);
    return t;
  }
  static nx_drf_object datum(tag_t object, int assoc, int modifier) {
    nx_drf_object d;
    EXPECT_EQ(UF_DRF_init_object_structure(&d), 0);
    d.object_tag = object;
    d.object_assoc_type = assoc;
    d.object_assoc_modifier = modifier;
    return d;
  }
  // The ann_data of every part of one type, in walk order.
  static std::vector<std::vector<int>> parts_of(tag_t ann, int type) {
    const int mask[4] = {1, 1, 1, 1};
    std::vector<std::vector<int>> out;
    int cycle = 0;
    do {
      int data[NXK_ANN_DATA], t = 0, form = 0, count = 0;
      double origin[2], ra = 0;
      EXPECT_EQ(UF_DRF_ask_ann_data(&ann, mask, &cycle, data, &t, &form, &count, origin, &ra), 0);
      if (cycle && t == type) out.emplace_back(data, data + NXK_ANN_DATA);
    } while (cycle);
    return out;
  }
};

// A two-row note, a dimension and a turned note: the box of their rows by the glyph rule
// (size 3.5, aspect 0.6, gap factor 0.5, line spacing 1 in a new part).
TEST_F(drafting_reads, text_boxes_follow_the_box_rule) {
  char r1[] = "AB", r2[] = "ABCD";
  char* rows[] = {r1, r2};
  const double o[3] = {1, 2, 0.5};
  tag_t note = 0;
  ASSERT_EQ(UF_DRF_create_note(2, rows, o, 0, &note), 0);
  const tag_t a = line(0, 0, 3, 0), b = line(3, 0, 3, 4);
  const nx_drf_object a1 = datum(a, UF_DRF_end_point, 1), b2 = datum(b, UF_DRF_end_point, 2);
  tag_t dim = 0;
  ASSERT_EQ(UF_DRF_create_parallel_dim(&a1, &b2, nullptr, o, &dim), 0);  // "5.00"
  int mpi[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  ASSERT_EQ(UF_DRF_ask_preferences(mpi, mpr, nullptr, nullptr), 0);
  mpr[3] = 90;  // the text angle
  ASSERT_EQ(UF_DRF_set_preferences(mpi, mpr, nullptr, nullptr), 0);
  tag_t turned = 0;
  ASSERT_EQ(UF_DRF_create_note(1, rows, o, 0, &turned), 0);

  const double w = 3.5 * 0.6;
  struct row {
    const char* what;
    tag_t object;
    double corner[3], length, height;
  } cases[] = {
      {"two rows", note, {1, 5.5, 0.5}, 4 * w + 3 * 0.5 * w, 3.5 + 3.5 * 2},
      {"a value text of four glyphs", dim, {1, 5.5, 0.5}, 4 * w + 3 * 0.5 * w, 3.5},
      {"turned a quarter: the top left moves left", turned, {1 - 3.5, 2, 0.5}, 2 * w + 0.5 * w, 3.5},
  };
  for (const row& c : cases) {
    double corner[3], length = 0, height = 0;
    ASSERT_EQ(UF_DRF_ask_annotation_text_box(c.object, corner, &length, &height), 0) << c.what;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(corner[i], c.corner[i], k_eps) << c.what;
    EXPECT_NEAR(length, c.length, k_eps) << c.what;
    EXPECT_NEAR(height, c.height, k_eps) << c.what;
  }
  // Each text row's width agrees with the box, through the text part's rows.
  const auto texts = parts_of(note, UF_DRF_ANN_TEXT_TYPE);
  ASSERT_EQ(texts.size(), 1u);
  char* text = nullptr;
  double length = 0, size = 0;
  ASSERT_EQ(UF_DRF_ask_text_data(2, texts[0].data(), &text, &length, &size), 0);
  EXPECT_STREQ(text, "ABCD");
  EXPECT_NEAR(length, cases[0].length, k_eps);
  EXPECT_EQ(size, 3.5);
  UF_free(text);
  EXPECT_EQ(UF_DRF_ask_text_data(3, texts[0].data(), &text, &length, &size), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(text, nullptr);
  // Objects without rows have no box; a missing output is refused.
  double corner[3];
  EXPECT_EQ(UF_DRF_ask_annotation_text_box(a, corner, &length, &size), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(UF_DRF_ask_annotation_text_box(note, corner, nullptr, &size), NXK_ERR_INVALID_ARG);
  EXPECT_TRUE(no_leaks());
}

// Arrowheads carry the snapshot's type, fill and size, their body pointing back along the
// line; arc parts span the angle between the measured lines and the measured arc.
TEST_F(drafting_reads, arrowheads_and_arc_parts_read_by_rule) {
  const tag_t a = line(0, 0, 3, 0);
  const double o[3] = {1, 6, 0};
  const nx_drf_object a1 = datum(a, UF_DRF_end_point, 1), a2 = datum(a, UF_DRF_end_point, 2);
  tag_t h = 0;
  ASSERT_EQ(UF_DRF_create_horizontal_dim(&a1, &a2, nullptr, o, &h), 0);
  auto arrows = parts_of(h, UF_DRF_ANN_ARROW_TYPE);
  ASSERT_EQ(arrows.size(), 2u);
  nx_drf_arrow_data ar;
  ASSERT_EQ(UF_DRF_ask_arrow_data(arrows[0].data(), &ar), 0);
  // At the left end, pointing left: its body runs right (angle 0) from the tip.
  EXPECT_EQ(ar.type, 1);
  EXPECT_EQ(ar.filled, 1);
  EXPECT_NEAR(ar.origin[0], 0, k_eps);
  EXPECT_NEAR(ar.origin[1], 6, k_eps);
  EXPECT_NEAR(ar.angle, 0, k_eps);
  EXPECT_NEAR(ar.included_angle, k_pi / 6, k_eps);
  EXPECT_EQ(ar.length, 3);
  EXPECT_NEAR(ar.height, 6 * std::tan(k_pi / 12), k_eps);
  ASSERT_EQ(UF_DRF_ask_arrow_data(arrows[1].data(), &ar), 0);
  EXPECT_NEAR(std::fabs(ar.angle), k_pi, k_eps);
  // A line part is no arrow.
  EXPECT_EQ(UF_DRF_ask_arrow_data(parts_of(h, UF_DRF_ANN_LINE_TYPE)[0].data(), &ar), NXK_ERR_INVALID_ARG);

  // A snapshot with open heads of type 2 and fill control 2.
  int mpi[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  ASSERT_EQ(UF_DRF_ask_preferences(mpi, mpr, nullptr, nullptr), 0);
  mpi[29] = 2, mpi[39] = 2;
  ASSERT_EQ(UF_DRF_set_preferences(mpi, mpr, nullptr, nullptr), 0);
  // Lines 30 degrees apart meeting at (10, 10); the minor and the major angle.
  const tag_t p = line(10, 10, 20, 10), q = line(10, 10, 10 + 10 * std::cos(k_pi / 6), 10 + 10 * std::sin(k_pi / 6));
  const nx_drf_object p1 = datum(p, UF_DRF_end_point, 1), q1 = datum(q, UF_DRF_end_point, 1);
  const double ao[3] = {18, 12, 0};
  tag_t minor = 0, major = 0;
  ASSERT_EQ(UF_DRF_create_angular_dim(1, &p1, &q1, nullptr, ao, &minor), 0);
  ASSERT_EQ(UF_DRF_create_angular_dim(2, &p1, &q1, nullptr, ao, &major), 0);
  ASSERT_EQ(UF_DRF_ask_arrow_data(parts_of(minor, UF_DRF_ANN_ARROW_TYPE)[0].data(), &ar), 0);
  EXPECT_EQ(ar.type, 2);
  EXPECT_EQ(ar.filled, 0);
  struct angle_row {
    tag_t dim;
    double sweep;
  } angles[] = {{minor, k_pi / 6}, {major, 2 * k_pi - k_pi / 6}};
  for (const angle_row& r : angles) {
    const auto arcs = parts_of(r.dim, UF_DRF_ANN_ARC_TYPE);
    ASSERT_EQ(arcs.size(), 1u);
    double s = 0, e = 0;
    ASSERT_EQ(UF_DRF_ask_ann_arc_seg_angles(1, arcs[0].data(), &s, &e), 0);
    EXPECT_NEAR(e - s, r.sweep, 1e-9);
    // Both ends lie on the measured lines' directions from their meeting point.
    const double ends[2] = {s, e};
    int on_p = 0, on_q = 0;
    for (double t : ends) {
      const double ux = std::cos(t), uy = std::sin(t);
      on_p += std::fabs(uy) < 1e-9 && ux > 0;
      on_q += std::fabs(ux * std::sin(k_pi / 6) - uy * std::cos(k_pi / 6)) < 1e-9 && ux > 0;
    }
    EXPECT_EQ(on_p, 1);
    EXPECT_EQ(on_q, 1);
    EXPECT_EQ(UF_DRF_ask_ann_arc_seg_angles(2, arcs[0].data(), &s, &e), NXK_ERR_INVALID_ARG);
  }
  // An arc length: its arc part spans the measured arc.
  const tag_t c = arc(0, -20, 5, 0.25, 2.0);
  const nx_drf_object cc = datum(c, UF_DRF_arc_center, 0);
  tag_t al = 0;
  ASSERT_EQ(UF_DRF_create_arclength_dim(&cc, nullptr, o, &al), 0);
  double s = 0, e = 0;
  ASSERT_EQ(UF_DRF_ask_ann_arc_seg_angles(1, parts_of(al, UF_DRF_ANN_ARC_TYPE)[0].data(), &s, &e), 0);
  EXPECT_EQ(s, 0.25);
  EXPECT_EQ(e, 2.0);
  // Assorted parts: the arc's own angles and each arrow's own type.
  nx_drf_assortpart_arc arcs;
  nx_drf_assortpart_arrow arrs;
  ASSERT_EQ(UF_DRF_init_assortpart_arc(&arcs), 0);
  ASSERT_EQ(UF_DRF_init_assortpart_arrow(&arrs), 0);
  nx_drf_ap_arc one_arc;
  one_arc.radius = 2, one_arc.start_angle = 0.5, one_arc.end_angle = 3.0;
  nx_drf_ap_arrow two[2];
  two[0].type = 5, two[1].type = 7, two[1].angle = k_pi / 2;
  arcs.num = 1, arcs.arcs = &one_arc, arrs.num = 2, arrs.arrows = two;
  tag_t ap = 0;
  ASSERT_EQ(UF_DRF_create_assortpart_aid(&arcs, &arrs, nullptr, nullptr, &ap), 0);
  ASSERT_EQ(UF_DRF_ask_ann_arc_seg_angles(1, parts_of(ap, UF_DRF_ANN_ARC_TYPE)[0].data(), &s, &e), 0);
  EXPECT_EQ(s, 0.5);
  EXPECT_EQ(e, 3.0);
  arrows = parts_of(ap, UF_DRF_ANN_ARROW_TYPE);
  ASSERT_EQ(arrows.size(), 2u);
  ASSERT_EQ(UF_DRF_ask_arrow_data(arrows[1].data(), &ar), 0);
  EXPECT_EQ(ar.type, 7);
  EXPECT_NEAR(ar.angle, -k_pi / 2, k_eps);
}

// Datums at their measured points, a label's at its leader point, a display instance's
// attachment; ordinate origins; reference dimensions by their brackets.
TEST_F(drafting_reads, associativity_follows_the_datums) {
  const tag_t a = line(0, 0, 3, 0), b = line(3, 0, 3, 4);
  const double o[3] = {1, 6, 0}, leader[3] = {3, 4, 0};
  const nx_drf_object a1 = datum(a, UF_DRF_end_point, 1), b2 = datum(b, UF_DRF_end_point, 2);
  tag_t dim = 0, label = 0, note = 0;
  ASSERT_EQ(UF_DRF_create_parallel_dim(&a1, &b2, nullptr, o, &dim), 0);
  char r1[] = "L";
  char* rows[] = {r1};
  ASSERT_EQ(UF_DRF_create_label(1, rows, o, 1, &b2, leader, &label), 0);
  ASSERT_EQ(UF_DRF_create_note(1, rows, o, 0, &note), 0);

  int n = 0;
  nx_drf_assoc* d = nullptr;
  ASSERT_EQ(UF_DRF_ask_associativity_data(dim, &n, &d), 0);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(d[0].object1, a);
  EXPECT_EQ(d[0].assoc_type, UF_DRF_end_point);
  EXPECT_EQ(d[1].object1, b);
  EXPECT_EQ(d[1].assoc_modifier, 2);
  EXPECT_EQ(d[1].point[0], 3);
  EXPECT_EQ(d[1].point[1], 4);
  UF_free(d);
  ASSERT_EQ(UF_DRF_ask_associativity_data(label, &n, &d), 0);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(d[0].object1, b);
  EXPECT_EQ(d[0].point[1], 4);
  UF_free(d);
  ASSERT_EQ(UF_DRF_ask_associativity_data(note, &n, &d), 0);
  EXPECT_EQ(n, 0);
  UF_free(d);
  EXPECT_EQ(UF_DRF_ask_associativity_data(a, &n, &d), NXK_ERR_WRONG_TYPE);

  // An ordinate dimension from an origin at (3, 0) named "O1".
  tag_t origin = 0, margin = 0, ord = 0;
  const nx_drf_object a2 = datum(a, UF_DRF_end_point, 2);
  ASSERT_EQ(UF_DRF_create_ordorigin(&a2, 3, 1, 2, "O1", &origin), 0);
  const double mp[3] = {0, 0, 0}, dir[3] = {1, 0, 0};
  ASSERT_EQ(UF_DRF_create_ordmargin(1, origin, &a2, mp, dir, 2, &margin), 0);
  ASSERT_EQ(UF_DRF_create_orddimension(margin, 1, &b2, 0, 1, nullptr, 1, o, &ord), 0);
  int has = 0;
  ASSERT_EQ(UF_DRF_has_associative_origin(ord, &has), 0);
  EXPECT_EQ(has, 1);
  nx_drf_assoc_origin ao;
  ASSERT_EQ(UF_DRF_ask_associative_origin(ord, &ao), 0);
  EXPECT_EQ(ao.origin, origin);
  EXPECT_EQ(ao.origin_type, 1);
  EXPECT_EQ(ao.point[0], 3);
  EXPECT_EQ(ao.point[1], 0);
  ASSERT_EQ(UF_DRF_has_associative_origin(dim, &has), 0);
  EXPECT_EQ(has, 0);
  EXPECT_EQ(UF_DRF_ask_associative_origin(dim, &ao), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(UF_DRF_has_associative_origin(label, &has), NXK_ERR_WRONG_TYPE);
  int quadrant = 0, display = 0, arrow_line = 0, font = 0;
  char name[NXK_TEXT_BUFSIZE];
  nx_drf_object* objs = nullptr;
  ASSERT_EQ(UF_DRF_ask_ordorigin_info(origin, &quadrant, &display, name, &arrow_line, &font, &n, &objs), 0);
  EXPECT_EQ(quadrant, 3);
  EXPECT_EQ(display, 2);
  EXPECT_EQ(arrow_line, 1);
  EXPECT_EQ(font, 1);
  EXPECT_STREQ(name, "O1");
  ASSERT_EQ(n, 1);
  EXPECT_EQ(objs[0].object_tag, a);
  EXPECT_EQ(objs[0].object_assoc_modifier, 2);
  UF_free(objs);
  EXPECT_EQ(UF_DRF_ask_ordorigin_info(ord, &quadrant, &display, name, &arrow_line, &font, &n, &objs),
            NXK_ERR_WRONG_TYPE);
  // Deleting the margin leaves the dimension without its origin.
  ASSERT_EQ(UF_OBJ_delete_object(margin), 0);
  ASSERT_EQ(UF_DRF_has_associative_origin(ord, &has), 0);
  EXPECT_EQ(has, 0);

  // Reference dimensions: "(" before and ")" after, and nothing less.
  char open_b[] = "(", close_b[] = ")";
  char* before[] = {open_b};
  char* after[] = {close_b};
  nx_drf_appended_text both[2];
  both[0].location = UF_DRF_APPENDED_BEFORE, both[0].num_lines = 1, both[0].text = before;
  both[1].location = UF_DRF_APPENDED_AFTER, both[1].num_lines = 1, both[1].text = after;
  struct ref_row {
    int n;
    int want;
  } refs[] = {{0, 0}, {1, 0}, {2, 1}};
  for (const ref_row& r : refs) {
    ASSERT_EQ(UF_DRF_set_appended_text(dim, r.n, both), 0);
    int is_ref = -1;
    ASSERT_EQ(UF_DRF_ask_dim_reference_type(dim, &is_ref), 0);
    EXPECT_EQ(is_ref, r.want) << r.n;
  }
  int is_ref = 0;
  EXPECT_EQ(UF_DRF_ask_dim_reference_type(note, &is_ref), NXK_ERR_WRONG_TYPE);
  EXPECT_TRUE(no_leaks());
}

// Labels, GD&T and ID symbols read back with their leaders, frames and outlines.
TEST_F(drafting_reads, labels_and_symbols_read_back) {
  const tag_t a = line(0, 0, 3, 0);
  const nx_drf_object a2 = datum(a, UF_DRF_end_point, 2);
  const double o[3] = {1, 6, 0}, leader[3] = {3, 0, 0};
  char r1[] = "ABC";
  char* rows[] = {r1};
  tag_t label = 0, gdt = 0, loose = 0;
  ASSERT_EQ(UF_DRF_create_label(1, rows, o, 1, &a2, leader, &label), 0);
  ASSERT_EQ(UF_DRF_create_gdt_symbol(1, rows, o, 1, 1, &a2, leader, 2, &gdt), 0);
  nx_drf_object none;
  ASSERT_EQ(UF_DRF_init_object_structure(&none), 0);
  ASSERT_EQ(UF_DRF_create_label(1, rows, o, 2, &none, leader, &loose), 0);

  nx_drf_label_info* li = nullptr;
  ASSERT_EQ(UF_DRF_ask_label_info(label, &li), 0);
  ASSERT_EQ(li->num_leaders, 1);
  EXPECT_EQ(li->leaders[0].attach_type, 1);
  ASSERT_EQ(li->leaders[0].num_objects, 1);
  EXPECT_EQ(li->leaders[0].objects[0].object_tag, a);
  EXPECT_EQ(li->leaders[0].point[0], 3);
  ASSERT_EQ(li->num_text, 1);
  EXPECT_STREQ(li->text[0].text[0], "ABC");
  EXPECT_EQ(UF_DRF_free_label(&li), 0);
  EXPECT_EQ(li, nullptr);
  ASSERT_EQ(UF_DRF_ask_label_info(loose, &li), 0);
  EXPECT_EQ(li->leaders[0].attach_type, 2);
  EXPECT_EQ(li->leaders[0].num_objects, 0);
  EXPECT_EQ(UF_DRF_free_label(&li), 0);
  EXPECT_EQ(UF_DRF_ask_label_info(gdt, &li), NXK_ERR_WRONG_TYPE);
  nx_drf_weld_symbol* weld = nullptr;
  EXPECT_EQ(UF_DRF_ask_weld_symbol(label, &weld), NXK_ERR_NOT_WELD);
  EXPECT_EQ(UF_DRF_ask_weld_symbol(gdt, &weld), NXK_ERR_WRONG_TYPE);

  nx_drf_gdt_symbol_info* gi = nullptr;
  ASSERT_EQ(UF_DRF_ask_gdt_symbol_info(gdt, &gi), 0);
  EXPECT_EQ(gi->frame_corner, 2);
  ASSERT_EQ(gi->num_line_groups, 2);
  // The frame is the closed box of the rows.
  double corner[3], length = 0, height = 0;
  ASSERT_EQ(UF_DRF_ask_annotation_text_box(gdt, corner, &length, &height), 0);
  const nx_drf_line_group& frame = gi->line_groups[0];
  ASSERT_EQ(frame.num_segments, 4);
  double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
  for (int k = 0; k < 4; ++k) {
    const double* s = frame.segments + 6 * k;
    const double* next = frame.segments + 6 * ((k + 1) % 4);
    EXPECT_EQ(s[3], next[0]);
    EXPECT_EQ(s[4], next[1]);
    xmin = std::min(xmin, s[0]), xmax = std::max(xmax, s[0]);
    ymin = std::min(ymin, s[1]), ymax = std::max(ymax, s[1]);
  }
  EXPECT_NEAR(xmin, corner[0], k_eps);
  EXPECT_NEAR(xmax - xmin, length, k_eps);
  EXPECT_NEAR(ymax, corner[1], k_eps);
  EXPECT_NEAR(ymax - ymin, height, k_eps);
  const nx_drf_line_group& lead = gi->line_groups[1];
  ASSERT_EQ(lead.num_segments, 1);
  EXPECT_EQ(lead.segments[3], 3);
  ASSERT_EQ(lead.num_objects, 1);
  EXPECT_EQ(lead.objects[0], a);
  ASSERT_EQ(gi->num_arrows, 1);
  EXPECT_NEAR(gi->arrows[0].angle, std::atan2(-6, 2), k_eps);
  EXPECT_EQ(UF_DRF_free_gdtsymbol(&gi), 0);

  // ID symbols of every type: outlines by the symbol size 7 about the origin.
  for (int type = 1; type <= 9; ++type) {
    SCOPED_TRACE(type);
    tag_t id = 0;
    ASSERT_EQ(UF_DRF_create_id_symbol(type, "12", "B", o, 1, 1, a, leader, &id), 0);
    int t = 0;
    double at[2];
    nx_drf_id_symbol_info* ii = nullptr;
    ASSERT_EQ(UF_DRF_ask_id_symbol_info(id, &t, at, &ii), 0);
    EXPECT_EQ(t, type);
    EXPECT_EQ(at[1], 6);
    EXPECT_EQ(ii->size, 7);
    EXPECT_STREQ(ii->upper, "12");
    EXPECT_STREQ(ii->lower, "B");
    EXPECT_EQ(ii->object, a);
    EXPECT_EQ(UF_DRF_free_idsymbol(&ii), 0);
    int nl = 0, na = 0;
    double *ls = nullptr, *as = nullptr;
    ASSERT_EQ(UF_DRF_ask_id_symbol_geometry(id, &nl, &ls, &na, &as), 0);
    const bool round = type == 1 || type == 2 || type == 9;
    EXPECT_EQ(na, round ? 1 : 0);
    if (round) {
      EXPECT_EQ(as[2], 3.5);
      EXPECT_NEAR(as[4] - as[3], 2 * k_pi, k_eps);
    }
    // Polygons: a closed chain whose corners lie on the circle of radius 3.5 (squares on
    // the one of radius 3.5 sqrt 2); a divider runs across the middle.
    const int sides = type == 3 || type == 4 ? 4 : type == 5 || type == 6 ? 6 : type >= 7 && type <= 8 ? 3 : 0;
    const int divider = type == 2 || type == 4 || type == 6 || type == 9;
    ASSERT_EQ(nl, sides + divider);
    const double radius = sides == 4 ? 3.5 * std::sqrt(2.0) : 3.5;
    for (int k = 0; k < sides; ++k) {
      const double* s = ls + 6 * k;
      const double* next = ls + 6 * ((k + 1) % sides);
      EXPECT_NEAR(std::hypot(s[0] - 1, s[1] - 6), radius, 1e-9);
      EXPECT_NEAR(s[3], next[0], 1e-9);
      EXPECT_NEAR(s[4], next[1], 1e-9);
    }
    if (divider) {
      const double* s = ls + 6 * sides;
      EXPECT_EQ(s[1], 6);
      EXPECT_EQ(s[4], 6);
      EXPECT_NEAR(s[3] - s[0], 7, k_eps);
    }
    UF_free(ls);
    UF_free(as);
  }
  // The upward triangle's apex is at the top.
  tag_t up = 0;
  ASSERT_EQ(UF_DRF_create_id_symbol(7, "", "", o, 0, 0, 0, nullptr, &up), 0);
  int nl = 0, na = 0;
  double *ls = nullptr, *as = nullptr;
  ASSERT_EQ(UF_DRF_ask_id_symbol_geometry(up, &nl, &ls, &na, &as), 0);
  EXPECT_NEAR(ls[0], 1, k_eps);
  EXPECT_NEAR(ls[1], 9.5, k_eps);
  UF_free(ls);
  UF_free(as);
  int t = 0;
  double at[2];
  nx_drf_id_symbol_info* ii = nullptr;
  EXPECT_EQ(UF_DRF_ask_id_symbol_info(label, &t, at, &ii), NXK_ERR_WRONG_TYPE);
  EXPECT_TRUE(no_leaks());
}

// A Kanji note of uf5505 gives its codes and lettering back.
TEST_F(drafting_reads, kanji_notes_read_back_their_codes) {
  const int codes[] = {2, 1601, 1602, 1, 9494, 0};
  const double o[3] = {5, 6, 0}, angle = std::atan(1.0), h = 5.0, w = 4.0, gap = 1.0;
  tag_t note = 0;
  ASSERT_EQ(uf5505(codes, angle, o, h, w, gap, &note), 0);
  int back[NXK_KANJI_CODES], density = 0;
  double scale = 0, an = 0, at[3], unused = 9, hh = 0, ww = 0, gg = 0;
  ASSERT_EQ(uf5506(note, back, &density, &scale, &an, at, &unused, &hh, &ww, &gg), 0);
  EXPECT_EQ(std::vector<int>(back, back + 6), std::vector<int>(codes, codes + 6));
  EXPECT_EQ(density, 1);
  EXPECT_EQ(scale, 1);
  EXPECT_NEAR(an, angle, k_eps);
  EXPECT_EQ(at[0], 5);
  EXPECT_EQ(unused, 0);
  EXPECT_DOUBLE_EQ(hh, h);
  EXPECT_DOUBLE_EQ(ww, w);
  EXPECT_DOUBLE_EQ(gg, gap);
  char r[] = "plain";
  char* rows[] = {r};
  tag_t plain = 0;
  ASSERT_EQ(UF_DRF_create_note(1, rows, o, 0, &plain), 0);
  EXPECT_EQ(uf5506(plain, back, &density, &scale, &an, at, &unused, &hh, &ww, &gg), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(back[0], 0);
}

// Lettering by group from the part's preferences; view updates never suppressed; what is
// and is not PMI.
TEST_F(drafting_reads, lettering_and_pmi_flags) {
  int mpi[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  ASSERT_EQ(UF_DRF_ask_preferences(mpi, mpr, nullptr, nullptr), 0);
  mpi[78] = 7, mpi[79] = 3, mpi[80] = 5;  // dimension colour, font, width (MPI 79-81)
  mpr[36] = 2.5, mpr[39] = 1.25;           // tolerance size and spacing (MPR 37, 40)
  mpr[44] = 4.5, mpr[3] = 15;              // drafting aid size, the text angle
  ASSERT_EQ(UF_DRF_set_preferences(mpi, mpr, nullptr, nullptr), 0);
  nx_drf_lettering_preferences lp;
  ASSERT_EQ(UF_DRF_ask_lettering_preferences(&lp), 0);
  EXPECT_EQ(lp.dimension.color, 7);
  EXPECT_EQ(lp.dimension.font, 3);
  EXPECT_EQ(lp.dimension.width, 5);
  EXPECT_EQ(lp.tolerance.size, 2.5);
  EXPECT_EQ(lp.tolerance.line_spacing, 1.25);
  EXPECT_EQ(lp.general.size, 4.5);
  EXPECT_EQ(lp.appended.aspect_ratio, 0.6);
  EXPECT_EQ(lp.general.angle, 15);
  int suppressed = 5;
  ASSERT_EQ(UF_DRF_ask_suppress_view_update(&suppressed), 0);
  EXPECT_EQ(suppressed, 0);
  char r[] = "N";
  char* rows[] = {r};
  const double o[3] = {0, 0, 0};
  tag_t note = 0;
  ASSERT_EQ(UF_DRF_create_note(1, rows, o, 0, &note), 0);
  int flag = 7;
  ASSERT_EQ(UF_DRF_is_pmi_display_instance(note, &flag), 0);
  EXPECT_EQ(flag, 0);
  ASSERT_EQ(UF_DRF_is_inherited_pmi(note, &flag), 0);
  EXPECT_EQ(flag, 0);
  tag_t parent = 9;
  ASSERT_EQ(UF_DRF_ask_parent_of_inherited_pmi(note, &parent), 0);
  EXPECT_EQ(parent, NULL_TAG);
  EXPECT_EQ(UF_DRF_is_pmi_display_instance(matrix, &flag), NXK_ERR_WRONG_TYPE);
  ASSERT_EQ(UF_PART_close(part, 1, 1), 0);
  EXPECT_EQ(UF_DRF_ask_lettering_preferences(&lp), NXK_ERR_NO_PART);
  EXPECT_EQ(UF_DRF_ask_suppress_view_update(&suppressed), NXK_ERR_NO_PART);
}

}  // namespace
