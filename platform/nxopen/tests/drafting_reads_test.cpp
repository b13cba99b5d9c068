// Reads of drafting objects: text boxes and arrowheads by rule, arc angles sampled on the
// geometry, associativity, labels and symbols, Kanji notes, GD&T records read back as they
// were made, and the part-file fixtures of welds, user-defined symbols and smart PMI.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/nxopen/drafting/drafting.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

// Creates drafting and GD&T objects in a fresh part, or opens committed part files, and compares
// what the read routines return with values worked out by hand. Control runs from a creator call
// through a tag to one or more reads, and then to the free routine that matches the record.
// Preferences are session state that a new annotation takes over when it is made, so a test has to
// set them before the create call. Several tests save, reopen and read again, or change a line of
// the file text and expect the reader to refuse it. Leak checks come after the frees and look at
// totals for the session.
constexpr double k_pi = 3.14159265358979323846;
// The tolerance for lengths and angles that follow from a short closed form. Comparisons that pass
// through more trigonometry use 1e-9 instead, and values that are stored and handed back unchanged
// are compared exactly.
constexpr double k_eps = 1e-12;

// Searches the session report for zero unfreed blocks and zero bad frees, so both a forgotten free
// and a wrong one make it false. Call it once the records read so far have been given back; a
// block still held counts as a leak.
bool no_leaks() {
  const std::string r = nxk_session_report();
  return r.find("memory unfreed 0 blocks") != std::string::npos &&
         r.find("memory bad frees 0\n") != std::string::npos;
}

// Holds one new metric part and an identity matrix for each test. The matrix gives arcs their
// plane, and one test also uses its tag as an object that is no annotation.
struct drafting_reads : nx_fixture {
  tag_t part = 0, matrix = 0;
  void SetUp() override {
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("r.prt").c_str(), UF_PART_metric, &part), 0);
    // The rows of the identity, so an arc's angles are measured from the X axis in the XY plane.
    const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    ASSERT_EQ(UF_CSYS_create_matrix(m, &matrix), 0);
  }
  // Sets just X and Y of both ends; Z stays at what nx_curve_line starts with. End 1 is (x0, y0)
  // and end 2 is (x1, y1), which is what the modifiers 1 and 2 of a datum pick.
  tag_t line(double x0, double y0, double x1, double y1) {
    nx_curve_line l;
    l.start_point[0] = x0, l.start_point[1] = y0, l.end_point[0] = x1, l.end_point[1] = y1;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    return t;
  }
  // Takes the angles in radians and needs the matrix from SetUp, so it cannot be called before the
  // fixture is ready.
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
  // Ties a dimension or leader to a place on an object. The structure is initialised first because
  // the init call would otherwise overwrite the three fields set here.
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
    // The mask lets all four kinds of part through, and the filter by type is done in the loop
    // below.
    const int mask[4] = {1, 1, 1, 1};
    std::vector<std::vector<int>> out;
    int cycle = 0;
    // The cycle value 0 starts the walk, and the routine sets it back to 0 when there is nothing
    // more to give. That last call carries no part, which is why data is kept just when cycle is
    // not 0.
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
// (size 3.5, aspect 0.6, gap factor 0.5, line spacing 1 in a new part). A new part's notes
// stand by the middle of their box (site 5), a dimension's value text from its origin.
TEST_F(drafting_reads, text_boxes_follow_the_box_rule) {
  char r1[] = "AB", r2[] = "ABCD";
  char* rows[] = {r1, r2};
  // The third coordinate is 0.5 so that the box corner can be seen to take its Z from the
  // annotation's origin.
  const double o[3] = {1, 2, 0.5};
  tag_t note = 0;
  ASSERT_EQ(UF_DRF_create_note(2, rows, o, 0, &note), 0);
  const tag_t a = line(0, 0, 3, 0), b = line(3, 0, 3, 4);
  // End 1 of the first line is (0, 0) and end 2 of the second is (3, 4), so the parallel dimension
  // measures 5 and its value text has four glyphs, as wide as the row "ABCD".
  const nx_drf_object a1 = datum(a, UF_DRF_end_point, 1), b2 = datum(b, UF_DRF_end_point, 2);
  tag_t dim = 0;
  ASSERT_EQ(UF_DRF_create_parallel_dim(&a1, &b2, nullptr, o, &dim), 0);  // "5.00"
  int mpi[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  ASSERT_EQ(UF_DRF_ask_preferences(mpi, mpr, nullptr, nullptr), 0);
  mpr[3] = 90;  // the text angle
  // The angle is in degrees and applies to annotations made from here on. The note and the
  // dimension above were made before and keep their unturned boxes.
  ASSERT_EQ(UF_DRF_set_preferences(mpi, mpr, nullptr, nullptr), 0);
  tag_t turned = 0;
  ASSERT_EQ(UF_DRF_create_note(1, rows, o, 0, &turned), 0);

  // With glyphs 2.1 wide and gaps of 1.05, four glyphs take 8.4 + 3.15 = 11.55 and two take 4.2 +
  // 1.05 = 5.25.
  const double w = 3.5 * 0.6, wide = 4 * w + 3 * 0.5 * w, narrow = 2 * w + 0.5 * w;
  struct row {
    const char* what;
    tag_t object;
    double corner[3], length, height;
  } cases[] = {
      {"two rows", note, {1 - wide / 2, 2 + 10.5 / 2, 0.5}, wide, 3.5 + 3.5 * 2},
      {"a value text of four glyphs", dim, {1, 5.5, 0.5}, wide, 3.5},
      {"turned a quarter: the top left moves left and down", turned, {1 - 3.5 / 2, 2 - narrow / 2, 0.5}, narrow, 3.5},
  };
  // The corner is the top left of the text in its own direction. The two-row note is 10.5 high
  // about (1, 2), so its corner is (-4.775, 7.25). Turned by 90 degrees, the offset (-2.625, 1.75)
  // of a one-row text becomes (-1.75, -2.625), which puts the corner at (-0.75, -0.625).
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
  // Rows are counted from 1, so 2 is the longer row and 3 is past the end. The refused call also
  // resets the text pointer, which still held the block freed just before.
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
  // The note has a box, so this refusal comes from the null length pointer alone.
  EXPECT_EQ(UF_DRF_ask_annotation_text_box(note, corner, nullptr, &size), NXK_ERR_INVALID_ARG);
  EXPECT_TRUE(no_leaks());
}

// A note's site (MPI 31) names the point of its text box at its origin, the text alignment
// (MPI 11) where each row stands in the box; the box, the text part and the rendered strokes
// agree. Rows "AB" and "ABCD" of glyphs w = 3.5 x 0.6 wide, a gap of 0.5 w between them, the
// rows 3.5 high and 3.5 x (1 + 1) apart, the note at (1, 2).
TEST_F(drafting_reads, a_note_stands_by_its_site_and_alignment) {
  // In numbers: rows 3.5 high whose base lines lie 7 apart, the first 5.25 and the second 11.55
  // wide.
  const double h = 3.5, w = h * 0.6, pitch = 2 * h;
  const double widths[2] = {2 * w + 0.5 * w, 4 * w + 1.5 * w};
  struct row {
    const char* what;
    int site, alignment;
    double starts[2], bases[2];  // each row's start and base line
  } cases[] = {
      {"centred, bottom: the rows centred on x, the last on the origin's base line", 8, 2,
       {1 - widths[0] / 2, 1 - widths[1] / 2}, {2 + pitch, 2}},
      {"right, top: the rows end at x, the first row's top at y", 3, 3,
       {1 - widths[0], 1 - widths[1]}, {2 - h, 2 - h - pitch}},
      {"left, middle: the box's middle at y", 4, 1, {1, 1}, {2 + (h + pitch) / 2 - h, 2 + (h + pitch) / 2 - h - pitch}},
      {"right, middle, rows aligned left: the box's right end at x", 6, 1,
       {1 - widths[1], 1 - widths[1]}, {2 + (h + pitch) / 2 - h, 2 + (h + pitch) / 2 - h - pitch}},
  };
  char r1[] = "AB", r2[] = "ABCD";
  char* rows[] = {r1, r2};
  const double o[3] = {1, 2, 0};
  // Traced for the first case: the rows start at 1 - 2.625 = -1.625 and 1 - 5.775 = -4.775, with
  // base lines at 9 and 2. The box therefore has its top left at (-4.775, 12.5) and ends 10.5
  // lower at y = 2, the origin's height.
  for (const row& c : cases) {
    SCOPED_TRACE(c.what);
    int mpi[NXK_DRF_MPI];
    double mpr[NXK_DRF_MPR];
    ASSERT_EQ(UF_DRF_ask_preferences(mpi, mpr, nullptr, nullptr), 0);
    // MPI numbers count from 1 and the array from 0, so MPI 31 is element 30 and MPI 11 is element
    // 10. They have to be set before the note is created, which takes them over.
    mpi[30] = c.site, mpi[10] = c.alignment;
    ASSERT_EQ(UF_DRF_set_preferences(mpi, mpr, nullptr, nullptr), 0);
    tag_t note = 0;
    ASSERT_EQ(UF_DRF_create_note(2, rows, o, 0, &note), 0);
    double origin[3];
    // The stored origin stays (1, 2) for all four cases; site and alignment move the text around
    // it and not the origin itself.
    ASSERT_EQ(UF_DRF_ask_origin(note, origin), 0);
    EXPECT_EQ(origin[0], 1);
    EXPECT_EQ(origin[1], 2);
    // The box: from the leftmost row's start, the first row's top, over both rows.
    double corner[3], length = 0, height = 0;
    ASSERT_EQ(UF_DRF_ask_annotation_text_box(note, corner, &length, &height), 0);
    // The box starts at the leftmost row, which depends on the alignment: for centred rows that is
    // the longer second row, while rows aligned left share one start.
    EXPECT_NEAR(corner[0], std::min(c.starts[0], c.starts[1]), k_eps);
    EXPECT_NEAR(corner[1], c.bases[0] + h, k_eps);
    EXPECT_NEAR(length, widths[1], k_eps);
    EXPECT_NEAR(height, h + pitch, k_eps);
    // The text part at the box's left on the first row's base line.
    int n = 0;
    nx_drf_draft_aid_text_info* info = nullptr;
    ASSERT_EQ(UF_DRF_ask_draft_aid_text_info(note, &n, &info), 0);
    ASSERT_EQ(n, 1);
    // The X of the text part is the box's left end even when the first row is indented. In the
    // centred case it is -4.775, although the first row starts at -1.625.
    EXPECT_NEAR(info[0].origin[0], corner[0], k_eps);
    EXPECT_NEAR(info[0].origin[1], c.bases[0], k_eps);
    // Each row's strokes: glyph boxes from its start to its end, from its base line up.
    struct pen {
      // One list of coordinates per text row, filled by the callbacks below.
      std::vector<std::vector<double>> x, y;
    } data;
    nx_drf_render_callbacks cb;
    // The callback starts a new row. The position callbacks append to the last row, so a
    // begin_line has to arrive before the first position. The lambdas capture nothing and reach
    // the lists through the pointer passed to the render call.
    cb.begin_line = [](void* d) {
      auto* p = static_cast<pen*>(d);
      p->x.emplace_back(), p->y.emplace_back();
      return 0;
    };
    // Pen-up and pen-down moves share one callback because just the extent of the strokes is
    // compared, not their shape. A return of 0 reports success to the renderer.
    cb.set_to_position = cb.draw_to_position = [](double q[3], int*, void* d) {
      auto* p = static_cast<pen*>(d);
      p->x.back().push_back(q[0]), p->y.back().push_back(q[1]);
      return 0;
    };
    ASSERT_EQ(UF_DRF_render_text(part, note, 2, info[0].text, &info[0], &cb, &data), 0);
    ASSERT_EQ(data.x.size(), 2u);
    // The smallest and largest coordinates of a row give its start, end, base line and top, so the
    // drawn strokes are held to the same numbers as the box.
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_NEAR(*std::min_element(data.x[i].begin(), data.x[i].end()), c.starts[i], k_eps) << "row " << i;
      EXPECT_NEAR(*std::max_element(data.x[i].begin(), data.x[i].end()), c.starts[i] + widths[i], k_eps) << "row " << i;
      EXPECT_NEAR(*std::min_element(data.y[i].begin(), data.y[i].end()), c.bases[i], k_eps) << "row " << i;
      EXPECT_NEAR(*std::max_element(data.y[i].begin(), data.y[i].end()), c.bases[i] + h, k_eps) << "row " << i;
    }
    EXPECT_EQ(UF_DRF_free_text(n, &info), 0);
  }
  EXPECT_TRUE(no_leaks());
}

// Arrowheads carry the snapshot's type, fill and size, their body pointing back along the
// line; arc parts span the angle between the measured lines and the measured arc.
TEST_F(drafting_reads, arrowheads_and_arc_parts_read_by_rule) {
  // The line runs along X from 0 to 3, and the dimension line is placed at y = 6 by the origin
  // below. The tips therefore lie at (0, 6) and (3, 6).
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
  // The height is the width of the head across its base: half the included angle is 15 degrees, so
  // a head of length 3 is 2 x 3 x tan 15 = 1.608 wide.
  EXPECT_NEAR(ar.height, 6 * std::tan(k_pi / 12), k_eps);
  ASSERT_EQ(UF_DRF_ask_arrow_data(arrows[1].data(), &ar), 0);
  // The right head's body runs left. That direction is pi or -pi, and the absolute value accepts
  // either.
  EXPECT_NEAR(std::fabs(ar.angle), k_pi, k_eps);
  // A line part is no arrow.
  EXPECT_EQ(UF_DRF_ask_arrow_data(parts_of(h, UF_DRF_ANN_LINE_TYPE)[0].data(), &ar), NXK_ERR_INVALID_ARG);

  // A snapshot with open heads of type 2 and fill control 2.
  int mpi[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  ASSERT_EQ(UF_DRF_ask_preferences(mpi, mpr, nullptr, nullptr), 0);
  // Elements 29 and 39 are MPI 30 and 40. The dimension h above already exists, so it has to keep
  // its type 1 while the dimensions made next get type 2.
  mpi[29] = 2, mpi[39] = 2;
  ASSERT_EQ(UF_DRF_set_preferences(mpi, mpr, nullptr, nullptr), 0);
  // Lines 30 degrees apart meeting at (10, 10); the minor and the major angle.
  const tag_t p = line(10, 10, 20, 10), q = line(10, 10, 10 + 10 * std::cos(k_pi / 6), 10 + 10 * std::sin(k_pi / 6));
  const nx_drf_object p1 = datum(p, UF_DRF_end_point, 1), q1 = datum(q, UF_DRF_end_point, 1);
  const double ao[3] = {18, 12, 0};
  tag_t minor = 0, major = 0;
  // The first argument picks the angle: 1 gives the 30 degrees between the lines and 2 the
  // remaining 330.
  ASSERT_EQ(UF_DRF_create_angular_dim(1, &p1, &q1, nullptr, ao, &minor), 0);
  ASSERT_EQ(UF_DRF_create_angular_dim(2, &p1, &q1, nullptr, ao, &major), 0);
  ASSERT_EQ(UF_DRF_ask_arrow_data(parts_of(minor, UF_DRF_ANN_ARROW_TYPE)[0].data(), &ar), 0);
  EXPECT_EQ(ar.type, 2);
  // Element 3 of a part's data repeats the arrow type as its form, so it can be read without the
  // arrow call.
  for (const auto& w : parts_of(minor, UF_DRF_ANN_ARROW_TYPE)) EXPECT_EQ(w[3], 2);  // the form
  EXPECT_EQ(parts_of(h, UF_DRF_ANN_ARROW_TYPE)[0][3], 1);  // made before: its own snapshot
  EXPECT_EQ(ar.filled, 0);
  struct angle_row {
    tag_t dim;
    double sweep;
  } angles[] = {{minor, k_pi / 6}, {major, 2 * k_pi - k_pi / 6}};
  // The sweep is compared as end minus start, so an arc that crosses the X axis must have an end
  // angle larger than its start, not one wrapped back into the first turn.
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
      // An end lies on the first line when its direction has no Y part and points to positive X.
      // For the second line the cross product with the 30 degree direction has to vanish. The sign
      // test rules out the opposite direction, and a count of one on each line excludes an arc
      // with both ends on the same line.
      on_p += std::fabs(uy) < 1e-9 && ux > 0;
      on_q += std::fabs(ux * std::sin(k_pi / 6) - uy * std::cos(k_pi / 6)) < 1e-9 && ux > 0;
    }
    EXPECT_EQ(on_p, 1);
    EXPECT_EQ(on_q, 1);
    // The part has one segment and segments count from 1, so asking for the second is refused.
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
  // The arc and arrow values differ from the preferences set above, so reading them back shows
  // that an assorted part answers with its own data.
  one_arc.radius = 2, one_arc.start_angle = 0.5, one_arc.end_angle = 3.0;
  nx_drf_ap_arrow two[2];
  two[0].type = 5, two[1].type = 7, two[1].angle = k_pi / 2;
  // The structures hold pointers to these local records and their counts, so the records have to
  // stay in place until the create call returns.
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
  EXPECT_EQ(arrows[0][3], 5);
  EXPECT_EQ(arrows[1][3], 7);
  // The arrow was made with the angle pi / 2 and reads back as the direction its body runs in,
  // which is the opposite one: pi / 2 + pi is the same direction as -pi / 2.
  EXPECT_NEAR(ar.angle, -k_pi / 2, k_eps);
}

// What the reads give for every object of a part, tags written as the objects' places, so
// that a part and the same part saved and opened again can be compared.
std::string reads_digest(tag_t part) {
  std::vector<tag_t> all;
  // The walk ends when the call fails or hands back 0. The list has to be complete before the
  // digest starts, because place looks tags up in it.
  for (tag_t t = 0; !UF_OBJ_cycle_all(part, &t) && t;) all.push_back(t);
  // Tags may change when a part is opened again, but the order of the walk is expected to stay, so
  // a tag is written as its index in it. A tag that is not in the part is written as a question
  // mark.
  auto place = [&](tag_t t) {
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i] == t) return std::to_string(i);
    return std::string(t ? "?" : "0");
  };
  auto num = [](double v) {
    char buf[40];
    // Seventeen significant digits identify a double, so equal text means equal values and the
    // comparison is as strict as one of the numbers themselves.
    std::snprintf(buf, sizeof buf, "%.17g ", v);
    return std::string(buf);
  };
  std::string out;
  for (tag_t t : all) {
    out += "#" + place(t) + ":";
    double c[3], len = 0, ht = 0;
    // A read that refuses the object adds nothing. The digest thus also records which reads an
    // object answers, and a kind lost on reopening shows as a difference.
    if (!UF_DRF_ask_annotation_text_box(t, c, &len, &ht)) out += " box " + num(c[0]) + num(c[1]) + num(len) + num(ht);
    int n = 0;
    nx_drf_assoc* as = nullptr;
    if (!UF_DRF_ask_associativity_data(t, &n, &as)) {
      for (int i = 0; i < n; ++i)
        out += " assoc " + place(as[i].object1) + " " + num(as[i].point[0]) + num(as[i].point[1]);
      UF_free(as);
    }
    nx_drf_label_info* li = nullptr;
    if (!UF_DRF_ask_label_info(t, &li)) {
      out += " leader " + std::to_string(li->leaders[0].attach_type) + " " + num(li->leaders[0].point[0]);
      UF_DRF_free_label(&li);
    }
    int nl = 0, na = 0;
    double *ls = nullptr, *arcs = nullptr;
    if (!UF_DRF_ask_id_symbol_geometry(t, &nl, &ls, &na, &arcs)) {
      // A line segment takes six numbers, X, Y and Z of its start and of its end, so nl segments
      // are 6 x nl values.
      for (int i = 0; i < 6 * nl; ++i) out += num(ls[i]);
      UF_free(ls);
      UF_free(arcs);
    }
    nx_gdt_feature* fp = nullptr;
    if (!UF_GDT_ask_feature_parms(t, &fp)) {
      out += " faces";
      for (int i = 0; i < fp->num_faces; ++i) out += " " + place(fp->faces[i]);
      // The free call needs the kind of the record it is given; a record passed under another kind
      // is refused and stays allocated.
      UF_GDT_free(UF_GDT_FEATURE, fp);
    }
    const int mask[4] = {0, 1, 0, 1};
    int cycle = 0;
    do {
      int data[NXK_ANN_DATA], type = 0, form = 0, count = 0;
      double origin[2], ra = 0;
      tag_t ann = t;
      // A failing call and a finished walk both leave the loop before the data is used. The tag is
      // copied in each round because the routine takes it by address.
      if (UF_DRF_ask_ann_data(&ann, mask, &cycle, data, &type, &form, &count, origin, &ra) || !cycle) break;
      nx_drf_arrow_data ar;
      double a0 = 0, a1 = 0;
      // Both reads are tried on each part, and the one that does not fit its kind refuses it. That
      // spares a test of the type before each read.
      if (!UF_DRF_ask_arrow_data(data, &ar)) out += " arrow " + num(ar.angle) + num(ar.height);
      if (!UF_DRF_ask_ann_arc_seg_angles(1, data, &a0, &a1)) out += " arc " + num(a0) + num(a1);
    } while (cycle);
    out += "\n";
  }
  return out;
}

// Reads of what the creators made answer the same after a save and an open.
TEST_F(drafting_reads, reads_answer_the_same_after_save_and_open) {
  const tag_t a = line(0, 0, 3, 0), b = line(3, 0, 3, 4), c = arc(10, 0, 2, 0.5, 2.5);
  const nx_drf_object a1 = datum(a, UF_DRF_end_point, 1), b2 = datum(b, UF_DRF_end_point, 2),
                      cc = datum(c, UF_DRF_arc_center, 0);
  const double o[3] = {1, 6, 0}, leader[3] = {3, 4, 0};
  tag_t t = 0;
  // The tag t is overwritten by each creator. The digest finds the objects by walking the part, so
  // the tags need not be kept.
  ASSERT_EQ(UF_DRF_create_horizontal_dim(&a1, &b2, nullptr, o, &t), 0);
  const nx_drf_object b1 = datum(b, UF_DRF_end_point, 1);
  ASSERT_EQ(UF_DRF_create_angular_dim(1, &a1, &b1, nullptr, o, &t), 0);
  ASSERT_EQ(UF_DRF_create_arclength_dim(&cc, nullptr, o, &t), 0);
  char r1[] = "LABEL";
  char* rows[] = {r1};
  ASSERT_EQ(UF_DRF_create_label(1, rows, o, 1, &b2, leader, &t), 0);
  ASSERT_EQ(UF_DRF_create_gdt_symbol(1, rows, o, 0, 1, &b2, leader, 1, &t), 0);
  ASSERT_EQ(UF_DRF_create_id_symbol(5, "1", "2", o, 1, 1, b, leader, &t), 0);
  ASSERT_EQ(UF_DRF_create_note(1, rows, o, 0, &t), 0);
  const std::string before = reads_digest(part);
  // These two checks guard against an empty digest, which would compare equal without showing
  // anything. The first looks for a leader of attach type 1 at X = 3, the second for the arc
  // length's angles 0.5 and 2.5.
  EXPECT_NE(before.find(" leader 1 3 "), std::string::npos) << before;
  EXPECT_NE(before.find(" arc 0.5 2.5 "), std::string::npos) << before;
  ASSERT_EQ(UF_PART_save(), 0);
  // The part is closed before it is opened again, so the second digest comes from the file and not
  // from the objects in memory.
  ASSERT_EQ(UF_PART_close(part, 1, 1), 0);
  tag_t again = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("r.prt").c_str(), &again, &st), 0);
  EXPECT_EQ(reads_digest(again), before);
  EXPECT_TRUE(no_leaks());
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
  // The datums come back in the order they were given. The second one lies at end 2 of the line
  // from (3, 0) to (3, 4).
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
  // A note without a leader is a valid object to ask: the call succeeds with a count of 0. The
  // line below it is no annotation and is refused instead.
  ASSERT_EQ(UF_DRF_ask_associativity_data(note, &n, &d), 0);
  EXPECT_EQ(n, 0);
  UF_free(d);
  EXPECT_EQ(UF_DRF_ask_associativity_data(a, &n, &d), NXK_ERR_WRONG_TYPE);

  // An ordinate dimension from an origin at (3, 0) named "O1".
  tag_t origin = 0, margin = 0, ord = 0;
  const nx_drf_object a2 = datum(a, UF_DRF_end_point, 2);
  // The origin sits at end 2 of the first line, (3, 0). Quadrant 3 and display 2 are read back
  // further down.
  ASSERT_EQ(UF_DRF_create_ordorigin(&a2, 3, 1, 2, "O1", &origin), 0);
  const double mp[3] = {0, 0, 0}, dir[3] = {1, 0, 0};
  // The three objects form a chain: the margin is made on the origin, and the dimension on the
  // margin. They can be created just in this order, as each step needs the tag of the one before.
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
  // Two refusals are told apart: a dimension without an associative origin is an invalid argument,
  // while an object that is no dimension, such as the label, has the wrong type.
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
    // The count takes the first entries of the array: 0 passes none, 1 passes just the opening
    // bracket and 2 passes both. Each call replaces the text set by the round before.
    ASSERT_EQ(UF_DRF_set_appended_text(dim, r.n, both), 0);
    // The value -1 is neither answer, so a call that left the output untouched would not pass for
    // a 0.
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
  // The object structure is initialised and names no object, so this label's leader is free: it
  // has attach type 2 and an empty object list, where the first label has type 1 and one object.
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
  // The error separates two cases: a label can be a weld symbol but this one is not, while a GD&T
  // symbol is not even a label.
  EXPECT_EQ(UF_DRF_ask_weld_symbol(label, &weld), NXK_ERR_NOT_WELD);
  EXPECT_EQ(UF_DRF_ask_weld_symbol(gdt, &weld), NXK_ERR_WRONG_TYPE);

  nx_drf_gdt_symbol_info* gi = nullptr;
  ASSERT_EQ(UF_DRF_ask_gdt_symbol_info(gdt, &gi), 0);
  EXPECT_EQ(gi->frame_corner, 2);
  // The groups come in a fixed order, the frame first and then the leader, and the code below
  // relies on it.
  ASSERT_EQ(gi->num_line_groups, 2);
  // The frame is the closed box of the rows.
  double corner[3], length = 0, height = 0;
  ASSERT_EQ(UF_DRF_ask_annotation_text_box(gdt, corner, &length, &height), 0);
  const nx_drf_line_group& frame = gi->line_groups[0];
  ASSERT_EQ(frame.num_segments, 4);
  double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
  // Each segment holds its start at 0 to 2 and its end at 3 to 5. The index of the next one wraps
  // round after the fourth, so the last end has to meet the first start. As the chain is closed,
  // the starts alone give the extent of the frame.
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
  // The leader runs from the text at (1, 6) to its point at (3, 0), which is the direction (2,
  // -6).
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
    // These types are drawn with a full circle as their outline and the rest with straight sides.
    // An arc takes five numbers: centre X and Y, radius, start and end angle.
    const bool round = type == 1 || type == 2 || type == 9;
    EXPECT_EQ(na, round ? 1 : 0);
    if (round) {
      // The symbol size 7 is the diameter of the circle, so its radius is 3.5.
      EXPECT_EQ(as[2], 3.5);
      EXPECT_NEAR(as[4] - as[3], 2 * k_pi, k_eps);
    }
    // Polygons: a closed chain whose corners lie on the circle of radius 3.5 (squares on
    // the one of radius 3.5 sqrt 2); a divider runs across the middle.
    const int sides = type == 3 || type == 4 ? 4 : type == 5 || type == 6 ? 6 : type >= 7 && type <= 8 ? 3 : 0;
    const int divider = type == 2 || type == 4 || type == 6 || type == 9;
    // The divider is counted with the sides. Type 4 has 4 + 1 = 5 lines, and type 9, a circle with
    // a divider, has 0 + 1 = 1.
    ASSERT_EQ(nl, sides + divider);
    // A square has sides of the full size 7, so its corners lie 3.5 x 1.414 = 4.95 from the
    // centre. The corners of the hexagons and triangles lie at 3.5.
    const double radius = sides == 4 ? 3.5 * std::sqrt(2.0) : 3.5;
    for (int k = 0; k < sides; ++k) {
      const double* s = ls + 6 * k;
      const double* next = ls + 6 * ((k + 1) % sides);
      EXPECT_NEAR(std::hypot(s[0] - 1, s[1] - 6), radius, 1e-9);
      EXPECT_NEAR(s[3], next[0], 1e-9);
      EXPECT_NEAR(s[4], next[1], 1e-9);
    }
    if (divider) {
      // The divider is stored after the sides, which puts its first number at 6 x sides. It lies
      // at the origin's height and spans the size 7.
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
  // The first side starts at the apex, 3.5 above the origin (1, 6).
  EXPECT_NEAR(ls[0], 1, k_eps);
  EXPECT_NEAR(ls[1], 9.5, k_eps);
  UF_free(ls);
  UF_free(as);
  // A rounded box: drafting-aid text size 1.5 as the ends' radius, the lines between them;
  // every line end is an arc end, so the outline closes.
  {
    int pi[NXK_DRF_MPI];
    double pr[NXK_DRF_MPR];
    ASSERT_EQ(UF_DRF_ask_preferences(pi, pr, nullptr, nullptr), 0);
    // The setting affects symbols created after it, so the ones measured above are not touched by
    // the smaller radius.
    pr[44] = 1.5;
    ASSERT_EQ(UF_DRF_set_preferences(pi, pr, nullptr, nullptr), 0);
    tag_t box = 0;
    ASSERT_EQ(UF_DRF_create_id_symbol(10, "1", "", o, 0, 0, 0, nullptr, &box), 0);
    ASSERT_EQ(UF_DRF_ask_id_symbol_geometry(box, &nl, &ls, &na, &as), 0);
    ASSERT_EQ(nl, 2);
    ASSERT_EQ(na, 2);
    std::vector<std::pair<double, double>> arc_ends;
    for (int k = 0; k < 2; ++k) {
      const double* c = as + 5 * k;
      EXPECT_EQ(c[2], 1.5);
      EXPECT_NEAR(c[4] - c[3], k_pi, k_eps);
      // The centres lie at x = 3 and x = -1. With the radius 1.5 the ends then reach 2 + 1.5 = 3.5
      // from the middle, half of the symbol size 7.
      EXPECT_NEAR(std::fabs(c[0] - 1), 2, k_eps);  // e = 3.5 - 1.5
      for (double t : {c[3], c[4]}) arc_ends.emplace_back(c[0] + 1.5 * std::cos(t), c[1] + 1.5 * std::sin(t));
      // The half circle bulges away from the box's middle.
      EXPECT_GT(std::fabs(c[0] + 1.5 * std::cos((c[3] + c[4]) / 2) - 1), 2);
    }
    for (int k = 0; k < 2; ++k)
      for (int end = 0; end < 2; ++end) {
        // Picks the start of line k for end 0 and its end point for end 1, since three numbers
        // separate them.
        const double* q = ls + 6 * k + 3 * end;
        int hits = 0;
        // Adds one for each arc end at the same place. Exactly one of the four has to match; none
        // would leave a gap in the outline.
        for (const auto& e : arc_ends) hits += std::hypot(q[0] - e.first, q[1] - e.second) < 1e-9;
        EXPECT_EQ(hits, 1) << k << " " << end;
      }
    UF_free(ls);
    UF_free(as);
    // Type 10 is the highest accepted one.
    EXPECT_EQ(UF_DRF_create_id_symbol(11, "1", "", o, 0, 0, 0, nullptr, &box), NXK_ERR_INVALID_ARG);
  }
  int t = 0;
  double at[2];
  nx_drf_id_symbol_info* ii = nullptr;
  EXPECT_EQ(UF_DRF_ask_id_symbol_info(label, &t, at, &ii), NXK_ERR_WRONG_TYPE);
  EXPECT_TRUE(no_leaks());
}

// A Kanji note of uf5505 gives its codes and lettering back.
TEST_F(drafting_reads, kanji_notes_read_back_their_codes) {
  const int codes[] = {2, 1601, 1602, 1, 9494, 0};
  // The angle is 45 degrees, given in radians as pi / 4. Height, width and gap all differ, so
  // exchanged outputs would show.
  const double o[3] = {5, 6, 0}, angle = std::atan(1.0), h = 5.0, w = 4.0, gap = 1.0;
  tag_t note = 0;
  ASSERT_EQ(uf5505(codes, angle, o, h, w, gap, &note), 0);
  int back[NXK_KANJI_CODES], density = 0;
  // The variable unused starts at 9 so that the 0 read back is known to have been written by the
  // call.
  double scale = 0, an = 0, at[3], unused = 9, hh = 0, ww = 0, gg = 0;
  ASSERT_EQ(uf5506(note, back, &density, &scale, &an, at, &unused, &hh, &ww, &gg), 0);
  // Compares the six codes including the closing 0.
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
  // The array back still holds the codes of the first note. Its first element has to turn from 2
  // to 0, which shows that a refused read clears the old answer.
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
  // The array index is one below the preference number, so elements 78 to 80 carry MPI 79 to 81
  // and element 44 carries MPR 45.
  ASSERT_EQ(UF_DRF_set_preferences(mpi, mpr, nullptr, nullptr), 0);
  nx_drf_lettering_preferences lp;
  ASSERT_EQ(UF_DRF_ask_lettering_preferences(&lp), 0);
  EXPECT_EQ(lp.dimension.color, 7);
  EXPECT_EQ(lp.dimension.font, 3);
  EXPECT_EQ(lp.dimension.width, 5);
  EXPECT_EQ(lp.tolerance.size, 2.5);
  EXPECT_EQ(lp.tolerance.line_spacing, 1.25);
  EXPECT_EQ(lp.general.size, 4.5);
  // Not set above, so this is the aspect ratio a new part starts with.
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
  // A start value that is not the null tag, so the answer NULL_TAG must come from the call.
  tag_t parent = 9;
  ASSERT_EQ(UF_DRF_ask_parent_of_inherited_pmi(note, &parent), 0);
  EXPECT_EQ(parent, NULL_TAG);
  EXPECT_EQ(UF_DRF_is_pmi_display_instance(matrix, &flag), NXK_ERR_WRONG_TYPE);
  // The lettering and the view update flag are read from the work part, so both asks have nothing
  // to answer from once it is closed.
  ASSERT_EQ(UF_PART_close(part, 1, 1), 0);
  EXPECT_EQ(UF_DRF_ask_lettering_preferences(&lp), NXK_ERR_NO_PART);
  EXPECT_EQ(UF_DRF_ask_suppress_view_update(&suppressed), NXK_ERR_NO_PART);
}

// GD&T records read back as the creators took them, before and after a save and open; each
// record's free takes only its own kind.
TEST_F(drafting_reads, gdt_records_read_back_as_made) {
  const double corner[3] = {0, 0, 0};
  // The routine takes writable strings, hence the casts. The three lengths make a block of 10 x 20
  // x 30.
  char* lens[3] = {const_cast<char*>("10"), const_cast<char*>("20"), const_cast<char*>("30")};
  tag_t feat = 0, body = 0;
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &feat), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(feat, &body), 0);
  nx_list_p list = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_faces(body, &list), 0);
  tag_t faces[3];
  for (int i = 0; i < 3; ++i) ASSERT_EQ(UF_MODL_ask_list_item(list, i, &faces[i]), 0);
  // The face tags are copied out of the list first. The list itself belongs to the caller and has
  // to be deleted for the leak check.
  ASSERT_EQ(UF_MODL_delete_list(&list), 0);

  nx_gdt_feature f;
  // Each GD&T record is initialised under its kind before it is filled, so fields that are not set
  // below have a defined value.
  ASSERT_EQ(UF_GDT_init(UF_GDT_FEATURE, &f), 0);
  char name[] = "#7", second[] = "S";
  int mods[2] = {5101, 5102};
  nx_gdt_face_set set;
  // The set refers to the third face, while the feature takes the first two directly; the counts
  // read back are therefore 1 for the set and 2 for the feature.
  set.num = 1, set.faces = &faces[2];
  f.num_faces = 2, f.faces = faces, f.feature_type = 3, f.flag = 3, f.name.name = name;
  f.name.second = second, f.modifiers.num = 2, f.modifiers.values = mods, f.num_sets = 1, f.sets = &set;
  nx_gdt_row rows[2];
  ASSERT_EQ(UF_GDT_init(UF_GDT_ROW, &rows[0]), 0);
  ASSERT_EQ(UF_GDT_init(UF_GDT_ROW, &rows[1]), 0);
  rows[0].tolerance.value = 0.05, rows[0].tolerance.zone_shape = 2, rows[0].tolerance.material = 1;
  rows[1].tolerance.value = 0.125, rows[1].modifiers.num = 1, rows[1].modifiers.values = mods;
  nx_gdt_fcf fcf;
  ASSERT_EQ(UF_GDT_init(UF_GDT_FCF, &fcf), 0);
  fcf.characteristic = 5006, fcf.num_rows = 2, fcf.rows = rows;
  tag_t tf = 0, frame = 0, size = 0, datum = 0, multiple = 0, tpoint = 0, tline = 0, tdia = 0, inst = 0;
  // One call makes two objects, the toleranced feature and its first frame. Later frames, the size
  // and the directed dimension are attached to the feature's tag.
  ASSERT_EQ(UF_GDT_create_fcf(&f, &fcf, &tf, &frame), 0);
  nx_gdt_size z;
  ASSERT_EQ(UF_GDT_init(UF_GDT_SIZE, &z), 0);
  z.kind = 3, z.nominal = 10, z.upper = 0.1, z.lower = -0.2, z.decimals = 3, z.modifiers.num = 1;
  z.modifiers.values = &mods[1];
  ASSERT_EQ(UF_GDT_add_size_tolerance(tf, &z, &size), 0);
  // A datum on the first face; a frame row referring to it; its targets.
  nx_gdt_feature fd = f;
  // The structure is a plain copy of f and still shares its pointers. Setting the counts to 0
  // leaves out the set and the modifiers, and a face count of 1 takes just the first face.
  fd.num_faces = 1, fd.num_sets = 0, fd.modifiers.num = 0, fd.flag = 0;
  nx_gdt_datum dl;
  ASSERT_EQ(UF_GDT_init(UF_GDT_DATUM, &dl), 0);
  char label[] = "A";
  dl.label = label;
  ASSERT_EQ(UF_GDT_create_datum_identifier(&fd, &dl, &datum), 0);
  nx_gdt_multiple m;
  ASSERT_EQ(UF_GDT_init(UF_GDT_MULTIPLE, &m), 0);
  m.num = 1, m.datums = &datum, m.flag = 1;
  // The multiple datum refers to the datum made above and brings no faces of its own.
  fd.num_faces = 0;
  ASSERT_EQ(UF_GDT_create_datum_multiple(&fd, &m, &multiple), 0);
  // The first row is changed after the first frame was made from it. The check below still finds
  // no datum in that frame, so the frame holds its own copy of the rows.
  rows[0].refs[0].precedence = 5201, rows[0].refs[0].datum = datum, rows[0].refs[0].material = 2;
  fcf.num_rows = 1, fcf.characteristic = 5008;
  tag_t frame2 = 0;
  ASSERT_EQ(UF_GDT_add_fcf(tf, &fcf, &frame2), 0);
  double at[3] = {1, 2, 3}, at2[3] = {4, 5, 6};
  tag_t p1 = 0, p2 = 0;
  ASSERT_EQ(UF_CURVE_create_point(at, &p1), 0);
  ASSERT_EQ(UF_CURVE_create_point(at2, &p2), 0);
  nx_gdt_target_point tp;
  ASSERT_EQ(UF_GDT_init(UF_GDT_TARGET_POINT, &tp), 0);
  // The three targets belong to the same datum and carry the numbers 2, 3 and 4, which tell them
  // apart when the datum lists them.
  tp.point = p1, tp.datum = datum, tp.number = 2;
  tp.position[0] = 1, tp.position[1] = 2, tp.position[2] = 3;
  ASSERT_EQ(UF_GDT_create_target_point(&tp, &tpoint), 0);
  nx_gdt_target_line tl;
  ASSERT_EQ(UF_GDT_init(UF_GDT_TARGET_LINE, &tl), 0);
  tl.point1 = p1, tl.point2 = p2, tl.datum = datum, tl.number = 3;
  ASSERT_EQ(UF_GDT_create_target_line(&tl, &tline), 0);
  nx_gdt_target_area ta;
  ASSERT_EQ(UF_GDT_init(UF_GDT_TARGET_DIA, &ta), 0);
  ta.datum = datum, ta.point = p2, ta.number = 4, ta.size1 = 6, ta.type1 = 1, ta.size2 = 2.5, ta.type2 = 2, ta.field = 9;
  ASSERT_EQ(UF_GDT_create_target_dia_area(&ta, &tdia), 0);
  nx_gdt_directed dd;
  ASSERT_EQ(UF_GDT_init(UF_GDT_DIRECTED, &dd), 0);
  // The size record is used a second time by value, and the dimension names the second face, so
  // the check can tell it from the first.
  dd.type = 1, dd.size = z, dd.num = 1, dd.entities = &faces[1];
  ASSERT_EQ(UF_GDT_set_directed_dimension(tf, &dd), 0);
  // Display instances: one on a note (a text), one on a line (a curve).
  char r[] = "FCF";
  char* note_rows[] = {r};
  tag_t note = 0;
  const double o[3] = {0, 0, 0};
  ASSERT_EQ(UF_DRF_create_note(1, note_rows, o, 0, &note), 0);
  const tag_t edge_line = line(0, 0, 1, 1);
  ASSERT_EQ(UF_GDT_create_instance(5, tf, 0, note, o, at, &inst), 0);
  tag_t inst2 = 0;
  ASSERT_EQ(UF_GDT_create_instance(5, tf, 0, edge_line, o, at2, &inst2), 0);

  // The checks run on the part as made and again after reopening. They take just the part's tag
  // and find everything else from it, since tags of the first run cannot be relied on in the
  // second.
  auto check = [&](tag_t part_tag) {
    std::vector<tag_t> gdt;
    for (tag_t t = 0; !UF_OBJ_cycle_objs_in_part(part_tag, UF_gdt_type, &t) && t;) gdt.push_back(t);
    ASSERT_GE(gdt.size(), 3u);
    // The feature was the first GD&T object created, so it comes first in the walk.
    const tag_t feature = gdt[0];
    nx_gdt_feature* fp = nullptr;
    ASSERT_EQ(UF_GDT_ask_feature_parms(feature, &fp), 0);
    EXPECT_EQ(fp->feature_type, 3);
    EXPECT_EQ(fp->flag, 3);
    ASSERT_EQ(fp->num_faces, 2);
    EXPECT_NE(fp->faces[0], NULL_TAG);
    ASSERT_EQ(fp->modifiers.num, 2);
    EXPECT_EQ(fp->modifiers.values[1], 5102);
    ASSERT_EQ(fp->num_sets, 1);
    EXPECT_EQ(fp->sets[0].num, 1);
    EXPECT_STREQ(fp->name.name, "#7");
    EXPECT_STREQ(fp->name.second, "S");
    // The tag is copied before the record is freed, because the directed dimension is compared
    // with it later.
    const tag_t face0 = fp->faces[0];
    EXPECT_EQ(UF_GDT_free(UF_GDT_FCF, fp), NXK_ERR_INVALID_ARG);  // not its kind: kept
    EXPECT_EQ(UF_GDT_free(UF_GDT_FEATURE, fp), 0);

    int n = 0;
    tag_t* fcfs = nullptr;
    ASSERT_EQ(UF_GDT_ask_fcf_tags(feature, &n, &fcfs), 0);
    // The frames come back in the order they were added: the one made with the feature, then the
    // one that refers to the datum.
    ASSERT_EQ(n, 2);
    nx_gdt_fcf* fc = nullptr;
    ASSERT_EQ(UF_GDT_ask_fcf_parms(fcfs[0], &fc), 0);
    EXPECT_EQ(fc->characteristic, 5006);
    ASSERT_EQ(fc->num_rows, 2);
    EXPECT_EQ(fc->rows[0].tolerance.value, 0.05);
    EXPECT_EQ(fc->rows[0].tolerance.zone_shape, 2);
    EXPECT_EQ(fc->rows[0].tolerance.material, 1);
    EXPECT_EQ(fc->rows[1].tolerance.value, 0.125);
    ASSERT_EQ(fc->rows[1].modifiers.num, 1);
    EXPECT_EQ(fc->rows[1].modifiers.values[0], 5101);
    EXPECT_EQ(fc->rows[0].refs[0].datum, NULL_TAG);
    EXPECT_EQ(UF_GDT_free(UF_GDT_FCF, fc), 0);
    ASSERT_EQ(UF_GDT_ask_fcf_parms(fcfs[1], &fc), 0);
    EXPECT_EQ(fc->characteristic, 5008);
    EXPECT_EQ(fc->rows[0].refs[0].precedence, 5201);
    EXPECT_EQ(fc->rows[0].refs[0].material, 2);
    // The datum's tag is found through the second frame. It is kept for the reads of the label,
    // the targets and the multiple below.
    const tag_t datum_tag = fc->rows[0].refs[0].datum;
    EXPECT_NE(datum_tag, NULL_TAG);
    EXPECT_EQ(UF_GDT_free(UF_GDT_FCF, fc), 0);
    EXPECT_EQ(UF_GDT_ask_fcf_parms(feature, &fc), NXK_ERR_WRONG_TYPE);
    UF_free(fcfs);

    tag_t st = 0;
    ASSERT_EQ(UF_GDT_ask_size_tolerance_tag(feature, &st), 0);
    nx_gdt_size* zp = nullptr;
    ASSERT_EQ(UF_GDT_ask_size_tolerance_parms(st, &zp), 0);
    EXPECT_EQ(zp->kind, 3);
    EXPECT_EQ(zp->nominal, 10);
    EXPECT_EQ(zp->upper, 0.1);
    EXPECT_EQ(zp->lower, -0.2);
    EXPECT_EQ(zp->decimals, 3);
    ASSERT_EQ(zp->modifiers.num, 1);
    EXPECT_EQ(zp->modifiers.values[0], 5102);
    EXPECT_EQ(UF_GDT_free(UF_GDT_SIZE, zp), 0);
    nx_gdt_directed* dp = nullptr;
    ASSERT_EQ(UF_GDT_ask_directed_dimension(feature, &dp), 0);
    ASSERT_NE(dp, nullptr);
    EXPECT_EQ(dp->type, 1);
    EXPECT_EQ(dp->size.upper, 0.1);
    ASSERT_EQ(dp->num, 1);
    // The dimension was given the second face, so it must differ from the first face of the
    // feature.
    EXPECT_NE(dp->entities[0], face0);
    EXPECT_EQ(UF_GDT_free(UF_GDT_DIRECTED, dp), 0);
    // An object without a directed dimension is no error: the call succeeds and sets the pointer
    // to null.
    ASSERT_EQ(UF_GDT_ask_directed_dimension(datum_tag, &dp), 0);
    EXPECT_EQ(dp, nullptr);

    char* lab = nullptr;
    ASSERT_EQ(UF_GDT_ask_label_of_datum(datum_tag, &lab), 0);
    EXPECT_STREQ(lab, "A");
    UF_free(lab);
    EXPECT_EQ(UF_GDT_ask_label_of_datum(feature, &lab), NXK_ERR_WRONG_TYPE);
    tag_t* targets = nullptr;
    ASSERT_EQ(UF_GDT_ask_targets_of_datum(datum_tag, &n, &targets), 0);
    // The targets are listed in the order they were made, so index 0 is the point, 1 the line and
    // 2 the round area.
    ASSERT_EQ(n, 3);
    nx_gdt_target_point* pp = nullptr;
    ASSERT_EQ(UF_GDT_ask_target_point_parms(targets[0], &pp), 0);
    EXPECT_EQ(pp->number, 2);
    EXPECT_EQ(pp->datum, datum_tag);
    EXPECT_EQ(pp->position[2], 3);
    EXPECT_NE(pp->point, NULL_TAG);
    EXPECT_EQ(UF_GDT_free(UF_GDT_TARGET_POINT, pp), 0);
    nx_gdt_target_line* lp = nullptr;
    ASSERT_EQ(UF_GDT_ask_target_line_parms(targets[1], &lp), 0);
    EXPECT_EQ(lp->number, 3);
    EXPECT_NE(lp->point2, lp->point1);
    EXPECT_EQ(UF_GDT_free(UF_GDT_TARGET_LINE, lp), 0);
    nx_gdt_target_area* ap = nullptr;
    ASSERT_EQ(UF_GDT_ask_target_dia_parms(targets[2], &ap), 0);
    EXPECT_EQ(ap->size1, 6);
    EXPECT_EQ(ap->size2, 2.5);
    EXPECT_EQ(ap->type1, 1);
    EXPECT_EQ(ap->type2, 2);
    EXPECT_EQ(ap->field, 9);
    EXPECT_EQ(UF_GDT_free(UF_GDT_TARGET_DIA, ap), 0);
    // The record type is shared by round and rectangular areas, but the ask routines are not: a
    // round target refuses the rectangular one.
    EXPECT_EQ(UF_GDT_ask_target_rect_parms(targets[2], &ap), NXK_ERR_WRONG_TYPE);
    EXPECT_EQ(UF_GDT_ask_target_point_parms(targets[2], &pp), NXK_ERR_WRONG_TYPE);
    double dist = 0, angle = 0;
    ASSERT_EQ(UF_GDT_ask_target_area_xhatch(targets[2], &dist, &angle), 0);
    EXPECT_EQ(dist, 3);
    EXPECT_EQ(angle, 45);
    EXPECT_EQ(UF_GDT_ask_target_area_xhatch(targets[0], &dist, &angle), NXK_ERR_WRONG_TYPE);
    UF_free(targets);

    tag_t* datums = nullptr;
    int flag = 0;
    tag_t multiple_tag = 0;
    for (tag_t t : gdt) {
      int k = 0;
      tag_t* ds = nullptr;
      // The multiple is found by trying the read on each GD&T object, as the others refuse it. The
      // block of a successful try is freed at once, and the values are read again below.
      if (UF_GDT_ask_datum_multiple_parms(t, &k, &ds, &flag) == 0) multiple_tag = t, UF_free(ds);
    }
    ASSERT_NE(multiple_tag, NULL_TAG);
    ASSERT_EQ(UF_GDT_ask_datum_multiple_parms(multiple_tag, &n, &datums, &flag), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(datums[0], datum_tag);
    EXPECT_EQ(flag, 1);
    UF_free(datums);
    EXPECT_EQ(UF_GDT_ask_datum_multiple_parms(datum_tag, &n, &datums, &flag), NXK_ERR_WRONG_TYPE);

    tag_t* insts = nullptr;
    ASSERT_EQ(UF_GDT_ask_tol_feat_instance(feature, &n, &insts), 0);
    ASSERT_EQ(n, 2);
    int nc = 0, nt = 0, leaders = 0;
    tag_t *curves = nullptr, *texts = nullptr;
    // The first instance sits on the note, so it has one text and no curve. The line used by the
    // second instance is counted as a curve.
    ASSERT_EQ(UF_GDT_ask_tags(insts[0], &nc, &curves, &nt, &texts), 0);
    EXPECT_EQ(nc, 0);
    ASSERT_EQ(nt, 1);
    int type = 0, subtype = 0;
    ASSERT_EQ(UF_OBJ_ask_type_and_subtype(texts[0], &type, &subtype), 0);
    EXPECT_EQ(type, UF_drafting_entity_type);
    UF_free(curves);
    UF_free(texts);
    ASSERT_EQ(UF_GDT_ask_num_leaders(insts[0], &leaders), 0);
    EXPECT_EQ(leaders, 1);
    int is_instance = 0;
    ASSERT_EQ(UF_DRF_is_pmi_display_instance(insts[0], &is_instance), 0);
    EXPECT_EQ(is_instance, 1);
    // A frame's display objects: what its feature's instances are attached to.
    ASSERT_EQ(UF_GDT_ask_fcf_tags(feature, &n, &fcfs), 0);
    ASSERT_EQ(UF_GDT_ask_tags(fcfs[0], &nc, &curves, &nt, &texts), 0);
    // The answer covers both instances of the feature: the line gives one curve and the note one
    // text.
    EXPECT_EQ(nc, 1);
    EXPECT_EQ(nt, 1);
    UF_free(curves);
    UF_free(texts);
    UF_free(fcfs);
    UF_free(insts);
    EXPECT_EQ(UF_GDT_ask_tags(feature, &nc, &curves, &nt, &texts), NXK_ERR_WRONG_TYPE);
    int nl = 0;
    double b[3];
    nx_drf_assoc* as = nullptr;
    ASSERT_EQ(UF_GDT_ask_tol_feat_instance(feature, &n, &insts), 0);
    // The second instance was made with the point (4, 5, 6), and its single association gives that
    // point back.
    ASSERT_EQ(UF_DRF_ask_associativity_data(insts[1], &nl, &as), 0);
    ASSERT_EQ(nl, 1);
    for (int i = 0; i < 3; ++i) b[i] = as[0].point[i];
    EXPECT_EQ(b[0], 4);
    EXPECT_EQ(b[2], 6);
    UF_free(as);
    UF_free(insts);
  };
  // A fatal assertion inside the lambda ends the lambda and not the test, so the code after it
  // still runs.
  check(part);
  EXPECT_TRUE(no_leaks());
  ASSERT_EQ(UF_PART_save(), 0);
  // Read right after the save: the text is compared with a later save and also supplies the lines
  // that are cut below.
  const std::string text = read(path("r.prt"));
  ASSERT_EQ(UF_PART_close(part, 1, 1), 0);
  tag_t again = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("r.prt").c_str(), &again, &st), 0);
  check(again);
  ASSERT_EQ(UF_PART_save_as(path("r2.prt").c_str()), 0);
  // The reopened part saves to the same bytes, so opening it loses nothing that the file format
  // holds.
  EXPECT_EQ(read(path("r2.prt")), text);
  EXPECT_TRUE(no_leaks());

  // A directed dimension or target short of its ints would be read past its end: refused.
  std::vector<std::string> lines;
  // Splits at the line ends. Text after the last newline would be left out, so the file has to end
  // with one.
  for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(text.substr(at, nl - at));
  // The number is the kind in the third word of a record; the first record of each kind is taken.
  for (const char* kind : {" 26 view=", " 25 view="}) {
    SCOPED_TRACE(kind);
    size_t li = 0;
    while (li < lines.size() && !(lines[li].rfind("D ", 0) == 0 && lines[li].find(kind) != std::string::npos)) ++li;
    ASSERT_LT(li, lines.size());
    // Words: D pid kind view value origin(3) datums rows appended, then the int count.
    std::vector<std::string> w;
    // Splits at single spaces. For the last word the end of the line serves as the separator,
    // which moves at past the size and ends the loop.
    for (size_t at = 0, sp; at <= lines[li].size(); at = sp + 1) {
      sp = lines[li].find(' ', at);
      if (sp == std::string::npos) sp = lines[li].size();
      w.push_back(lines[li].substr(at, sp - at));
    }
    // The strings are joined, not added: "000" means that the record has no datums, rows or
    // appended texts, so word 11 is the int count and the ints start at word 12.
    ASSERT_EQ(w[8] + w[9] + w[10], "000");
    const int ints = std::stoi(w[11]);
    // With 8 ints this removes words 13 to 19 and keeps word 12. The count is then set to 1, so it
    // agrees with the words present and the refusal has to come from what the kind itself needs.
    w.erase(w.begin() + 13, w.begin() + 12 + ints);  // keep the first int only
    w[11] = "1";
    std::string cut = w[0];
    for (size_t i = 1; i < w.size(); ++i) cut += " " + w[i];
    std::vector<std::string> l = lines;
    l[li] = cut;
    std::string t;
    for (const std::string& x : l) t += x + "\n";
    std::vector<nxk_prt_record> recs;
    std::string fault;
    EXPECT_EQ(nxk_read_part_text(t, &recs, &fault), NXK_ERR_BAD_PART_FILE);
    EXPECT_NE(fault.find("whose counts do not fit"), std::string::npos) << fault;
    // The search position 0 makes this a test of how the fault begins. Line numbers in faults
    // count from 1, while li counts from 0.
    EXPECT_EQ(fault.rfind("line " + std::to_string(li + 1) + ":", 0), 0u) << fault;
  }
}

// The committed fixture of the kinds only part files make: a user-defined symbol, a weld, a
// product definition shown by a smart PMI and one inherited from it, a cylindrical area
// target. It opens, reads back its values exactly and saves to the same bytes.
// A committed fixture part file opened from a copy; its objects in pid order.
struct fixture_file : nx_fixture {
  // The bytes of the committed file. The edits start from it, and saved files are compared with
  // it.
  std::string text;
  tag_t part = 0;
  std::vector<tag_t> objects;  // by pid - 1
  // Opens a copy under the test's own path, so the committed file is not the one a save would
  // write to. The object count is checked because the tests address objects by fixed positions.
  void load(const char* name, size_t count) {
    text = read(std::string(CAD_TESTDATA_DIR) + "/nx/" + name);
    ASSERT_FALSE(text.empty());
    write(path(name), text);
    nx_load_status st;
    ASSERT_EQ(UF_PART_open(path(name).c_str(), &part, &st), 0);
    // The walk gives the objects in pid order, so the object with pid 3 is at index 2.
    for (tag_t t = 0; !UF_OBJ_cycle_all(part, &t) && t;) objects.push_back(t);
    ASSERT_EQ(objects.size(), count);
  }
  static void write(const std::string& file, const std::string& bytes) {
    // Binary mode writes the newlines as they are, which the byte comparisons after a save depend
    // on.
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  // Gives the file's lines without their newlines. Joining them again with a newline after each
  // restores a file that ends with one.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
      out.push_back(text.substr(at, nl - at));
    return out;
  }
  // Each mutated text is refused with its line and a fault that names what is wrong.
  struct mutation {
    const char* what;
    std::vector<std::string> lines;
    // The index counts from 0 and is raised by one for the comparison with the fault, which counts
    // from 1.
    size_t line;
    const char* fault;
  };
  // Puts the lines of a case back together and passes the text to the reader directly, without a
  // file. Besides the error, the line and the wording, it checks that no records are handed out
  // for a refused text.
  static void expect_refused(const std::vector<mutation>& cases) {
    for (const mutation& m : cases) {
      std::string t;
      for (const std::string& l : m.lines) t += l + "\n";
      std::vector<nxk_prt_record> recs;
      std::string fault;
      EXPECT_EQ(nxk_read_part_text(t, &recs, &fault), NXK_ERR_BAD_PART_FILE) << m.what;
      EXPECT_EQ(fault.rfind("line " + std::to_string(m.line + 1) + ":", 0), 0u) << m.what << ": " << fault;
      EXPECT_NE(fault.find(m.fault), std::string::npos) << m.what << ": " << fault;
      EXPECT_TRUE(recs.empty());
    }
  }
  // The lines with the first occurrence of `from` in line `li` replaced.
  std::vector<std::string> edit(size_t li, const std::string& from, const std::string& to) const {
    std::vector<std::string> l = lines();
    // The search strings carry the spaces around their words, so that 1 is not found inside 12. A
    // string that is not found is recorded as a failure and the lines come back unchanged.
    const size_t at = l[li].find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) l[li].replace(at, from.size(), to);
    return l;
  }
  // Gives the index of the first line that starts with the prefix, or the number of lines when
  // there is none. The closing space in a prefix such as "D 1 " keeps it from matching "D 10".
  size_t line_of(const std::string& prefix) const {
    const std::vector<std::string> l = lines();
    for (size_t i = 0; i < l.size(); ++i)
      if (l[i].compare(0, prefix.size(), prefix) == 0) return i;
    return l.size();
  }
};

// The kinds only part files make: a user-defined symbol, a weld, a product definition shown
// by a smart PMI and one inherited from it, a cylindrical area target.
struct pmi_fixture : fixture_file {
  void SetUp() override {
    fixture_file::SetUp();
    load("pmi_fixtures.prt", 13);
  }
};

TEST_F(pmi_fixture, symbols_and_welds_read_back_exactly) {
  // The positions are pids less one. The last of them is a label without a weld, the counterpart
  // for the weld read.
  const tag_t point = objects[0], ud = objects[1], weld = objects[2], plain = objects[8];
  nx_drf_ud_symbol_font_info* fi = nullptr;
  ASSERT_EQ(UF_DRF_ask_ud_symbol_font_info(ud, &fi), 0);
  EXPECT_STREQ(fi->name, "FLAG");
  ASSERT_EQ(fi->num_chars, 2);
  EXPECT_EQ(fi->chars[0].anchor, 5);
  ASSERT_EQ(fi->chars[0].num_points, 2);
  EXPECT_EQ(fi->chars[0].points[0].status, 1);
  // The stroke coordinate 127 is the edge of the grid: the tests of broken records change the 64
  // beside it to 128 and get it refused.
  EXPECT_EQ(fi->chars[0].points[1].x, 127);
  EXPECT_EQ(fi->chars[0].points[1].y, 64);
  EXPECT_EQ(fi->chars[1].anchor, 7);
  EXPECT_EQ(fi->chars[1].points[0].y, 20);
  EXPECT_EQ(UF_DRF_free_font(&fi), 0);
  nx_drf_symbol_data sd;
  ASSERT_EQ(UF_DRF_ask_symbol_data(ud, &sd), 0);
  EXPECT_EQ(sd.anchor[1], 2);
  EXPECT_EQ(sd.angle, 30);
  EXPECT_EQ(sd.length, 12);
  EXPECT_EQ(sd.height, 4);
  EXPECT_EQ(UF_DRF_ask_symbol_data(weld, &sd), NXK_ERR_WRONG_TYPE);
  int n = 0;
  nx_drf_draft_aid_text_info* ti = nullptr;
  ASSERT_EQ(UF_DRF_ask_draft_aid_text_info(ud, &n, &ti), 0);
  EXPECT_EQ(n, 0);  // drawn by its strokes, not as text
  EXPECT_EQ(UF_DRF_free_text(n, &ti), 0);

  nx_drf_weld_symbol* w = nullptr;
  ASSERT_EQ(UF_DRF_ask_weld_symbol(weld, &w), 0);
  EXPECT_EQ(w->above, 3);
  EXPECT_EQ(w->below, 5);
  EXPECT_EQ(w->all_around, 1);
  EXPECT_EQ(w->field, 0);
  EXPECT_STREQ(w->above_text, "6x6");
  EXPECT_STREQ(w->below_text, "z5");
  EXPECT_EQ(w->leader[1], 4);
  UF_free(w);
  // The refused read also has to reset w, which still held the address of the weld freed just
  // before.
  EXPECT_EQ(UF_DRF_ask_weld_symbol(plain, &w), NXK_ERR_NOT_WELD);
  EXPECT_EQ(w, nullptr);
  // A weld is a label: its leader reaches the point it is attached to.
  nx_drf_label_info* li = nullptr;
  ASSERT_EQ(UF_DRF_ask_label_info(weld, &li), 0);
  ASSERT_EQ(li->num_leaders, 1);
  ASSERT_EQ(li->leaders[0].num_objects, 1);
  EXPECT_EQ(li->leaders[0].objects[0].object_tag, point);
  EXPECT_EQ(UF_DRF_free_label(&li), 0);
  int leaders = 0;
  ASSERT_EQ(UF_GDT_ask_num_leaders(weld, &leaders), 0);
  EXPECT_EQ(leaders, 1);

  // The cylindrical area target of datum B.
  nx_gdt_target_cyl* cyl = nullptr;
  ASSERT_EQ(UF_GDT_ask_target_cyl_parms(objects[7], &cyl), 0);
  EXPECT_EQ(cyl->datum, objects[6]);
  EXPECT_EQ(cyl->number, 3);
  EXPECT_EQ(cyl->point, point);
  EXPECT_EQ(cyl->diameter, 6);
  EXPECT_EQ(cyl->diameter_type, 1);
  EXPECT_EQ(cyl->length, 12);
  EXPECT_EQ(cyl->length_type, 2);
  // Freeing under the wrong kind is refused and leaves the record alone, so the correct free after
  // it still has something to give back.
  EXPECT_EQ(UF_GDT_free(UF_GDT_TARGET_DIA, cyl), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(UF_GDT_free(UF_GDT_TARGET_CYL, cyl), 0);
  char* label = nullptr;
  ASSERT_EQ(UF_GDT_ask_label_of_datum(objects[6], &label), 0);
  EXPECT_STREQ(label, "B");
  UF_free(label);

  ASSERT_EQ(UF_PART_save_as(path("g.prt").c_str()), 0);
  // The save gives the committed bytes again, so the reads above changed nothing in the part.
  EXPECT_EQ(read(path("g.prt")), text);
  EXPECT_TRUE(no_leaks());
}

TEST_F(pmi_fixture, smart_pmi_shows_its_product_definition) {
  const tag_t point = objects[0], pd = objects[3], smart = objects[4], inherited = objects[5];
  tag_t got = 0;
  // The inherited PMI leads to the definition itself and not to the smart PMI it was copied from.
  // The definition is no instance and is refused.
  ASSERT_EQ(UF_PD_ask_product_definition_from_instance(inherited, &got), 0);
  EXPECT_EQ(got, pd);
  EXPECT_EQ(UF_PD_ask_product_definition_from_instance(pd, &got), NXK_ERR_WRONG_TYPE);
  nx_pd_product_definition_data* data = nullptr;
  ASSERT_EQ(UF_PD_ask_product_definition_data(pd, &data), 0);
  ASSERT_EQ(data->num_geometry_references, 1);
  EXPECT_EQ(data->geometry_references[0], point);
  const nx_pd_attribute_info* info = data->attribute_info;
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->type, 12);
  EXPECT_STREQ(info->group, "BAL");
  EXPECT_STREQ(info->name, "Balloon 1");
  EXPECT_STREQ(info->symbol_display, "_surfin_x");
  ASSERT_EQ(info->num_texts, 1);
  EXPECT_STREQ(info->texts[0].title, "T1");
  ASSERT_EQ(info->texts[0].num_strings, 2);
  EXPECT_STREQ(info->texts[0].strings[1], "b");
  EXPECT_EQ(UF_PD_free_product_definition_data(&data), 0);
  EXPECT_EQ(data, nullptr);

  int n = 0;
  int* ids = nullptr;
  ASSERT_EQ(UF_PD_ask_product_attribues(pd, &n, &ids), 0);  // NX's spelling, the same routine
  ASSERT_EQ(n, 2);
  nx_pd_attribute a;
  ASSERT_EQ(UF_PD_ask_product_attribue_data(pd, ids[0], &a), 0);
  EXPECT_EQ(a.type, 3);
  EXPECT_STREQ(a.type_name, "Integer");
  EXPECT_STREQ(a.name, "ITEM");
  ASSERT_EQ(a.num_values, 2);
  // The type says which field of a value counts: 0 goes with the integer 42 and 1 with the number
  // 2.5.
  EXPECT_EQ(a.values[0].type, 0);
  EXPECT_EQ(a.values[0].integer, 42);
  EXPECT_STREQ(a.values[0].title, "qty");
  EXPECT_EQ(a.values[1].type, 1);
  EXPECT_EQ(a.values[1].number, 2.5);
  ASSERT_EQ(a.num_value_datas, 1);
  EXPECT_STREQ(a.value_datas[0].title, "D");
  EXPECT_STREQ(a.value_datas[0].strings[0], "s");
  // The attribute structure belongs to the caller and the call frees what it points to, so the
  // same variable can be filled again by the next read.
  EXPECT_EQ(UF_PD_free_product_attribute(&a), 0);
  ASSERT_EQ(UF_PD_ask_product_attribute_data(pd, ids[1], &a), 0);
  // An attribute without values is allowed and still has its name.
  EXPECT_EQ(a.num_values, 0);
  EXPECT_STREQ(a.name, "N2");
  EXPECT_EQ(UF_PD_free_product_attribute(&a), 0);
  EXPECT_EQ(UF_PD_ask_product_attribute_data(pd, 3, &a), NXK_ERR_INVALID_ARG);
  UF_free(ids);
  EXPECT_NE(nxk_call_log_text().find("UF_PD_ask_product_attribute_data("), std::string::npos);

  // Display instance, inheritance, leaders and the attachment point.
  int flag = 0;
  ASSERT_EQ(UF_DRF_is_pmi_display_instance(smart, &flag), 0);
  EXPECT_EQ(flag, 1);
  ASSERT_EQ(UF_DRF_is_inherited_pmi(smart, &flag), 0);
  EXPECT_EQ(flag, 0);
  ASSERT_EQ(UF_DRF_is_inherited_pmi(inherited, &flag), 0);
  EXPECT_EQ(flag, 1);
  tag_t parent = 0;
  ASSERT_EQ(UF_DRF_ask_parent_of_inherited_pmi(inherited, &parent), 0);
  EXPECT_EQ(parent, smart);
  ASSERT_EQ(UF_GDT_ask_num_leaders(inherited, &n), 0);
  EXPECT_EQ(n, 2);
  // A product definition is not displayed itself, so it answers with 0 leaders and no error, while
  // the inherited PMI has 2.
  ASSERT_EQ(UF_GDT_ask_num_leaders(pd, &n), 0);
  EXPECT_EQ(n, 0);
  nx_drf_assoc* as = nullptr;
  ASSERT_EQ(UF_DRF_ask_associativity_data(smart, &n, &as), 0);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(as[0].object1, point);
  EXPECT_EQ(as[0].point[2], 5);
  UF_free(as);
  double corner[3], length = 0, height = 0;
  ASSERT_EQ(UF_DRF_ask_annotation_text_box(smart, corner, &length, &height), 0);
  // The top of the box lies one text height of 3.5 above the base line at 8.
  EXPECT_EQ(corner[1], 8 + 3.5);
  // Deleting the parent leaves the copy no longer inherited.
  ASSERT_EQ(UF_OBJ_delete_object(smart), 0);
  ASSERT_EQ(UF_DRF_is_inherited_pmi(inherited, &flag), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_TRUE(no_leaks());
}

// A fixture record whose words do not fit its kind refuses the file with its line.
TEST_F(pmi_fixture, broken_fixture_records_are_refused) {
  // The lines are found by their pid, so the cases hold wherever a record stands in the file.
  const size_t ud = line_of("D 2 "), weld = line_of("D 3 "), pd = line_of("D 4 "),
               smart = line_of("D 5 ");
  // Each case changes one place of a valid record, so the fault can be traced to it. Texts are
  // written as a length and the quoted characters, as in 3"6x6", and counts stand before what they
  // count. A changed count therefore shifts how the words after it are read, while a changed value
  // such as 64 to 128 leaves the layout intact and fails its range.
  expect_refused({
      {"a symbol point off the grid", edit(ud, " 0 127 64 ", " 0 128 64 "), ud, "point out of range"},
      {"a symbol char with more points than ints", edit(ud, " 7 1 0 10 20 ", " 7 2 0 10 20 "), ud, "counts do not fit"},
      {"a weld flag of 2", edit(weld, " 1 0 3 5 1 0 ", " 1 0 3 5 2 0 "), weld, "weld symbol setting"},
      {"a weld with one text", edit(weld, " 2 3\"6x6\" 2\"z5\" ", " 1 3\"6x6\" "), weld, "row count"},
      {"a product definition short of a row", edit(pd, " 16 3\"BAL\"", " 15 3\"BAL\""), pd, ""},
      {"a product value of type 5", edit(pd, " 3 2 0 42 ", " 3 2 5 42 "), pd, "product definition"},
      {"a smart PMI naming a point as its definition", edit(smart, " 3 4 0 1 ", " 3 1 0 1 "), smart, "no product definition"},
      {"a smart PMI whose parent is no smart PMI", edit(smart, " 3 4 0 1 ", " 3 4 3 1 "), smart, "parent"},
      {"a kind between the known ranges", edit(ud, "D 2 340 ", "D 2 300 "), ud, "not known"},
      {"a region curve that is a point", edit(line_of("D 13 "), " 3 11 12 1 ", " 3 1 12 1 "), line_of("D 13 "), "no curve"},
      {"a region with more curves than references", edit(line_of("D 13 "), " 3 4 1 1 3 ", " 3 4 2 2 3 "), line_of("D 13 "), "counts do not fit"},
      {"a region plane that is not orthonormal", edit(line_of("D 13 "), " 0 1 0 -1 0 0 ", " 0 1 0 -1 0 1 "), line_of("D 13 "), "orthonormal"},
      {"a centreline whose ends meet", edit(line_of("D 10 "), " 6 6 0 0.5 -1 2.25 25 ", " 6 6 0 0.5 6 0 0.5 "), line_of("D 10 "), ""},
  });
}

// A PMI region keeps its type, boundary and hatch curves, associated objects, origin and
// plane for the NX Open classes that read it.
TEST_F(pmi_fixture, regions_keep_their_curves_and_plane) {
  nxk_region_data r;
  ASSERT_EQ(nxk_pmi_region(objects[12], &r), 0);
  EXPECT_EQ(r.type, 4);
  // Boundary, hatch and associated objects are kept in separate lists, so a curve returned in the
  // wrong role would show.
  EXPECT_EQ(r.boundary, std::vector<tag_t>{objects[10]});
  EXPECT_EQ(r.hatch, std::vector<tag_t>{objects[11]});
  EXPECT_EQ(r.associated, std::vector<tag_t>{objects[0]});
  EXPECT_EQ(r.origin[2], 3);
  // Elements 1 and 3 belong to the two directions (0, 1, 0) and (-1, 0, 0), which are of unit
  // length and at right angles.
  EXPECT_EQ(r.plane[1], 1);
  EXPECT_EQ(r.plane[3], -1);
  EXPECT_EQ(nxk_pmi_region(objects[2], &r), NXK_ERR_WRONG_TYPE);
  // A deleted hatch curve is left out.
  ASSERT_EQ(UF_OBJ_delete_object(objects[11]), 0);
  ASSERT_EQ(nxk_pmi_region(objects[12], &r), 0);
  EXPECT_TRUE(r.hatch.empty());
  EXPECT_EQ(r.boundary.size(), 1u);
}

// A 3D centreline's information listing: "Start" and "End" blocks whose "XC", "YC", "ZC"
// lines carry its ends after their last "=", as the centreline reader finds them.
TEST_F(pmi_fixture, centreline_listing_gives_its_ends) {
  const tag_t cl = objects[9];
  NXOpen::Session* session = NXOpen::Session::GetSession();
  const std::string file = path("listing.txt");
  // The listing goes to a file while this device is selected, so the selection has to come before
  // the details are requested. The window is selected again before the file is read.
  session->ListingWindow()->SelectDevice(NXOpen::ListingWindow::DeviceTypeFile, file);
  session->Information()->DisplayObjectsDetails({dynamic_cast<NXOpen::NXObject*>(NXOpen::NXObjectManager::Get(cl))});
  session->ListingWindow()->SelectDevice(NXOpen::ListingWindow::DeviceTypeWindow, "");
  const std::string listing = read(file);
  // Looks for the line with the key, then for the first "XC" line after it, and reads three lines
  // from there. It gives false when fewer than three lines are left, which also covers a key that
  // is not found.
  auto point = [&](const std::string& key, double q[3]) {
    std::vector<std::string> l;
    for (size_t at = 0, nl; (nl = listing.find('\n', at)) != std::string::npos; at = nl + 1)
      l.push_back(listing.substr(at, nl - at));
    size_t i = 0;
    while (i < l.size() && l[i].find(key) == std::string::npos) ++i;
    while (i < l.size() && l[i].find("XC") == std::string::npos) ++i;
    if (i + 2 >= l.size()) return false;
    // Takes what follows the last equals sign, so an earlier one in the line does no harm. The
    // lines for Y and Z must follow the one for X directly.
    for (int k = 0; k < 3; ++k) q[k] = std::stod(l[i + static_cast<size_t>(k)].substr(l[i + static_cast<size_t>(k)].rfind('=') + 1));
    return true;
  };
  double s[3], e[3];
  ASSERT_TRUE(point("Start", s)) << listing;
  ASSERT_TRUE(point("End", e)) << listing;
  EXPECT_EQ(s[0], 6);
  EXPECT_EQ(s[2], 0.5);
  EXPECT_EQ(e[0], -1);
  EXPECT_EQ(e[1], 2.25);
  EXPECT_EQ(e[2], 25);
  // Its one line part runs between the ends' XY; other objects list no such block.
  const int mask[4] = {1, 1, 1, 1};
  int cycle = 0, data[NXK_ANN_DATA], type = 0, form = 0, count = 0;
  double origin[2], ra = 0;
  tag_t t = cl;
  ASSERT_EQ(UF_DRF_ask_ann_data(&t, mask, &cycle, data, &type, &form, &count, origin, &ra), 0);
  EXPECT_EQ(type, UF_DRF_ANN_LINE_TYPE);
  double a[2], b[2];
  // Segments count from 1. The ends are plane points, so the Z values 0.5 and 25 of the listing do
  // not appear here.
  ASSERT_EQ(UF_DRF_ask_ann_line_seg_ends(1, data, a, b), 0);
  EXPECT_EQ(a[0], 6);
  EXPECT_EQ(b[1], 2.25);
  session->ListingWindow()->SelectDevice(NXOpen::ListingWindow::DeviceTypeFile, path("other.txt"));
  session->Information()->DisplayObjectsDetails({dynamic_cast<NXOpen::NXObject*>(NXOpen::NXObjectManager::Get(objects[2]))});
  session->ListingWindow()->SelectDevice(NXOpen::ListingWindow::DeviceTypeWindow, "");
  EXPECT_EQ(read(path("other.txt")).find("XC"), std::string::npos);
}

// Each read logs itself by its name and an armed fault answers it with its outputs cleared.
TEST_F(pmi_fixture, reads_log_and_answer_injected_faults) {
  const tag_t ud = objects[1], weld = objects[2], pd = objects[3], smart = objects[4];
  // The outputs start at 5, so a cleared value can be told from one that was not written.
  int n = 5;
  tag_t t = 5;
  double v[3] = {5, 5, 5}, len = 5, ht = 5;
  nx_drf_weld_symbol* w = nullptr;
  nx_pd_product_definition_data* data = nullptr;
  nx_drf_ud_symbol_font_info* fi = nullptr;
  nx_drf_assoc* as = nullptr;
  // Each case pairs a call with a test of its outputs. Both capture the variables above by
  // reference, so they see the values as reset for the round.
  const struct {
    const char* routine;
    std::function<int()> run;
    std::function<bool()> cleared;
  } cases[] = {
      {"UF_DRF_ask_annotation_text_box", [&] { return UF_DRF_ask_annotation_text_box(smart, v, &len, &ht); },
       [&] { return v[0] == 0 && len == 0 && ht == 0; }},
      {"UF_DRF_ask_weld_symbol", [&] { return UF_DRF_ask_weld_symbol(weld, &w); }, [&] { return !w; }},
      {"UF_DRF_ask_ud_symbol_font_info", [&] { return UF_DRF_ask_ud_symbol_font_info(ud, &fi); }, [&] { return !fi; }},
      {"UF_DRF_ask_associativity_data", [&] { return UF_DRF_ask_associativity_data(smart, &n, &as); },
       [&] { return n == 0 && !as; }},
      {"UF_PD_ask_product_definition_from_instance",
       [&] { return UF_PD_ask_product_definition_from_instance(smart, &t); }, [&] { return t == 0; }},
      {"UF_PD_ask_product_definition_data", [&] { return UF_PD_ask_product_definition_data(pd, &data); },
       [&] { return !data; }},
      {"UF_GDT_ask_num_leaders", [&] { return UF_GDT_ask_num_leaders(smart, &n); }, [&] { return n == 0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.routine);
    // The shared outputs are set again for each case, since the case before has just cleared them.
    n = 5, t = 5, v[0] = len = ht = 5;
    // Arms the fault for the named routine. The next line makes the call and expects the same code
    // as its result.
    ASSERT_EQ(nxk_fault(c.routine, 1, 1175404, 0), 0);
    EXPECT_EQ(c.run(), 1175404);
    EXPECT_TRUE(c.cleared());
    EXPECT_NE(nxk_call_log_text().find(std::string(c.routine) + "("), std::string::npos);
    // The log marks the answer as injected, so such a failure can be told from one of the
    // routine's own.
    EXPECT_NE(nxk_call_log_text().find("-> 1175404 injected"), std::string::npos);
  }
  // The reads that answered with a fault must not have left a block behind, as their pointers are
  // null and could not be freed.
  EXPECT_TRUE(no_leaks());
}

// A table of one section, a header row, two rows and three columns, one cell missing: read
// as the tabular-note reader walks it.
struct tabnot_fixture : fixture_file {
  void SetUp() override {
    fixture_file::SetUp();
    // The table is spread over 16 objects: one section, three rows, three columns, eight cells and
    // the note itself, which comes last.
    load("tabular_note.prt", 16);
  }
};

TEST_F(tabnot_fixture, a_table_reads_back_cell_by_cell) {
  const tag_t note = objects[15];
  int n = 0;
  ASSERT_EQ(UF_TABNOT_ask_nm_sections(note, &n), 0);
  ASSERT_EQ(n, 1);
  tag_t section = 0;
  ASSERT_EQ(UF_TABNOT_ask_nth_section(note, 1, &section), 0);
  EXPECT_EQ(section, objects[0]);
  EXPECT_EQ(UF_TABNOT_ask_nth_section(note, 2, &section), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(section, NULL_TAG);
  // The refused ask for a second section has set the tag to null, so the first one is asked for
  // again.
  ASSERT_EQ(UF_TABNOT_ask_nth_section(note, 1, &section), 0);
  nx_tabnot_section_prefs sp;
  ASSERT_EQ(UF_TABNOT_ask_section_prefs(section, &sp), 0);
  EXPECT_EQ(sp.alignment_position, 1);
  EXPECT_EQ(sp.cell_alignment, 5);
  EXPECT_EQ(sp.font, 2);
  EXPECT_EQ(sp.text_height, 3.5);
  EXPECT_EQ(sp.aspect_ratio, 0.8);
  EXPECT_EQ(sp.char_space_factor, 1.1);
  ASSERT_EQ(UF_TABNOT_ask_nm_rows_in_section(section, &n), 0);
  // The section counts all its rows, one header and two body rows, while the note reports the two
  // kinds separately.
  EXPECT_EQ(n, 3);
  double origin[3];
  ASSERT_EQ(UF_DRF_ask_origin(section, origin), 0);
  EXPECT_EQ(origin[1], 50);
  int headers = 0, rows = 0, columns = 0;
  ASSERT_EQ(UF_TABNOT_ask_nm_header_rows(note, &headers), 0);
  ASSERT_EQ(UF_TABNOT_ask_nm_rows(note, &rows), 0);
  ASSERT_EQ(UF_TABNOT_ask_nm_columns(note, &columns), 0);
  EXPECT_EQ(headers, 1);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(columns, 3);
  tag_t header = 0;
  ASSERT_EQ(UF_TABNOT_ask_nth_header_row(note, 1, &header), 0);
  nx_tabnot_cfw cfw;
  ASSERT_EQ(UF_TABNOT_ask_row_head_cfw(header, &cfw), 0);
  EXPECT_EQ(cfw.color, 7);
  EXPECT_EQ(cfw.font, 2);
  EXPECT_EQ(cfw.width, 1);
  // Every body cell: its texts, its settings, the row heights and column widths.
  const char* raw[2][3] = {{"1", "<C>=2", "BOLT M6"}, {"2", "", nullptr}};
  const char* evaluated[2][3] = {{"1", "2", "BOLT M6"}, {"2", "", nullptr}};
  // All heights and widths differ, so a row or column taken in the wrong order would be noticed.
  const double heights[2] = {6.5, 6.25}, widths[3] = {20, 30, 12.5};
  for (int r = 0; r < rows; ++r) {
    tag_t row = 0;
    // Rows and columns count from 1 in the calls and from 0 in the arrays.
    ASSERT_EQ(UF_TABNOT_ask_nth_row(note, r + 1, &row), 0);
    double h = 0;
    ASSERT_EQ(UF_TABNOT_ask_row_height(row, &h), 0);
    EXPECT_EQ(h, heights[r]);
    for (int k = 0; k < columns; ++k) {
      SCOPED_TRACE(std::to_string(r) + " " + std::to_string(k));
      // The cell starts at 7, so the null tag for the absent cell must have been written by the
      // call.
      tag_t column = 0, cell = 7;
      ASSERT_EQ(UF_TABNOT_ask_nth_column(note, k + 1, &column), 0);
      double w = 0;
      ASSERT_EQ(UF_TABNOT_ask_column_width(column, &w), 0);
      EXPECT_EQ(w, widths[k]);
      ASSERT_EQ(UF_TABNOT_ask_cell_at_row_col(row, column, &cell), 0);
      if (!raw[r][k]) {
        // An absent cell is an answer and not an error: the call succeeds with the null tag, and
        // there is nothing more to read for this place.
        EXPECT_EQ(cell, NULL_TAG);
        continue;
      }
      ASSERT_NE(cell, NULL_TAG);
      char* t = nullptr;
      ASSERT_EQ(UF_TABNOT_ask_cell_text(cell, &t), 0);
      EXPECT_STREQ(t, raw[r][k]);
      UF_free(t);
      ASSERT_EQ(UF_TABNOT_ask_evaluated_cell_text(cell, &t), 0);
      // The raw text "<C>=2" evaluates to "2", while plain texts come back as they are.
      EXPECT_STREQ(t, evaluated[r][k]);
      UF_free(t);
      nx_tabnot_cell_prefs cp;
      ASSERT_EQ(UF_TABNOT_ask_cell_prefs(cell, &cp), 0);
      EXPECT_EQ(cp.text_height, 3.5);
      EXPECT_EQ(cp.aspect_ratio, 0.75);
      EXPECT_EQ(cp.font, 1);
    }
  }
  // Asks of the wrong part of a table.
  double w = 0;
  char* t = nullptr;
  tag_t cell = 0;
  EXPECT_EQ(UF_TABNOT_ask_column_width(header, &w), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(UF_TABNOT_ask_cell_text(header, &t), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(UF_TABNOT_ask_nm_rows(section, &n), NXK_ERR_WRONG_TYPE);
  // The header row is passed in both places, so the second argument is a row where a column is
  // expected.
  EXPECT_EQ(UF_TABNOT_ask_cell_at_row_col(header, header, &cell), NXK_ERR_WRONG_TYPE);
  ASSERT_EQ(UF_PART_save_as(path("out.prt").c_str()), 0);
  // The comparison has to come before the deletion below, after which the part no longer matches
  // the committed text.
  EXPECT_EQ(read(path("out.prt")), text);
  // A deleted row is left out of the note, also once saved and opened again.
  tag_t first = 0, row = 0;
  ASSERT_EQ(UF_TABNOT_ask_nth_row(note, 1, &first), 0);
  ASSERT_EQ(UF_OBJ_delete_object(first), 0);
  ASSERT_EQ(UF_TABNOT_ask_nm_rows(note, &n), 0);
  EXPECT_EQ(n, 1);
  ASSERT_EQ(UF_TABNOT_ask_nth_row(note, 1, &row), 0);
  double h = 0;
  ASSERT_EQ(UF_TABNOT_ask_row_height(row, &h), 0);
  // The remaining rows move up: asking for row 1 now gives the former second row, with the height
  // 6.25 instead of 6.5.
  EXPECT_EQ(h, 6.25);
  ASSERT_EQ(UF_PART_save_as(path("less.prt").c_str()), 0);
  ASSERT_EQ(UF_PART_close_all(), 0);
  tag_t again = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("less.prt").c_str(), &again, &st), 0);
  tag_t note2 = 0;
  // The walk leaves the last tabular note in note2, which is the one note of this part. Its old
  // tag belongs to the closed part.
  for (tag_t t2 = 0; !UF_OBJ_cycle_objs_in_part(again, UF_tabular_note_type, &t2) && t2;) note2 = t2;
  ASSERT_EQ(UF_TABNOT_ask_nm_rows(note2, &n), 0);
  EXPECT_EQ(n, 1);
  ASSERT_EQ(UF_TABNOT_ask_nth_row(note2, 1, &row), 0);
  ASSERT_EQ(UF_TABNOT_ask_row_height(row, &h), 0);
  EXPECT_EQ(h, 6.25);
  EXPECT_TRUE(no_leaks());
}

TEST_F(tabnot_fixture, broken_table_records_are_refused) {
  // The note is pid 16, its section 1, its header row 2 and the edited cell 8.
  const size_t note = line_of("D 16 "), section = line_of("D 1 "), header = line_of("D 2 "),
               cell = line_of("D 8 ");
  // The note's counts are one section, one header row, two body rows and three columns, which
  // makes the seven references that follow: 1 is the section, 2 the header, 3 and 4 the rows and 5
  // the first column. The edits keep the number of words, so the first three cases fail on what an
  // object is or on a repeated one, and the fourth on counts that no longer add up to seven.
  expect_refused({
      {"a note naming a column as its section", edit(note, " 7 1 2 3 4 ", " 7 5 2 3 4 "), note, "not of its kind"},
      {"a note naming a body row as a header row", edit(note, " 7 1 2 3 4 ", " 7 1 3 2 4 "), note, "not of its kind"},
      {"a note naming a row twice", edit(note, " 7 1 2 3 4 ", " 7 1 2 3 3 "), note, "not of its kind"},
      {"a note without sections", edit(note, " 4 1 1 2 3 ", " 4 0 1 2 3 "), note, "counts do not fit"},
      {"a cell alignment of 10", edit(section, " 4 3 1 5 2 ", " 4 3 1 10 2 "), section, "setting out of range"},
      {"a header flag of 2", edit(header, " 4 1 7 2 1 ", " 4 2 7 2 1 "), header, "header flag"},
      {"a cell naming a section as its row", edit(cell, " 2 2 5 ", " 2 1 5 "), cell, "no row and column"},
  });
}

}  // namespace
