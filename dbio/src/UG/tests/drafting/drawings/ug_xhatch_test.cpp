// GCO cross hatches as NX crosshatches: placement, pattern and preferences, closing lines,
// the check against the source's hatch lines and the assorted-parts fallback.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/drawings/ug_drawings.h"
#include "dbio/src/UG/drafting/drawings/ug_member_views.h"
#include "dbio/src/UG/drafting/drawings/ug_xhatch.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/geometry_services.h"
#include "gco/records/conic.h"
#include "gco/records/drawing.h"
#include "gco/records/string.h"
#include "gco/records/view.h"
#include "gco/records/xhatch.h"
#include "gco/typed_attributes.h"
#include "geometry/geometry_services_install.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"
#include "ug_block_fixture.h"

namespace {

const uint16_t kAll[16] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                           0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
const double kPi = 3.14159265358979323846;

struct seg {
  double x0, y0, x1, y1;
};

// The hatch of the square [x0, x0 + 10]^2 at 45 degrees and distance 1 as NX draws it (lines
// y - x = k sqrt 2 through the origin's grid, k = -7 ... 7 for a square at the origin).
std::vector<seg> square_hatch(double x0, double y0) {
  std::vector<seg> out;
  const double r2 = std::sqrt(2.0);
  for (int k = -20; k <= 20; ++k) {
    const double c = k * r2 - (y0 - x0);  // y - x = c in the square's own axes
    const double a = std::max(0.0, -c), b = std::min(10.0, 10.0 - c);
    if (b - a > 1e-9) out.push_back({x0 + a, y0 + a + c, x0 + b, y0 + b + c});
  }
  return out;
}

struct xhatch_test : ug_fixture {
  ugtest::fixture_block block;
  tag_t part = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    install_geometry_layer_services();
    start();
    ASSERT_EQ(UF_PART_new(path("x.prt").c_str(), UF_PART_metric, &part), 0);
    ug_current_view_name().clear();
    ug_member_view_count() = 0;
  }
  void TearDown() override {
    install_geometry_services(nullptr);
    ug_fixture::TearDown();
  }
  ug_entity_call call(int gco_id) {
    ug_entity_call c;
    c.block = &block.b;
    c.count = block.b.count;
    c.gco_id = gco_id;
    return c;
  }
  // A hatch at gco_id (slot id gco_id + 500) bounded by the square [x0, x0 + 10]^2 drawn as
  // four graphic lines, at 45 degrees and distance 1, with source lines `lines`.
  gco::xhatch* square(int gco_id, double x0, double y0, const std::vector<seg>& lines, char realm = 'm',
                      int owner = 0) {
    gco::xhatch* x = create_xhatch(0);
    x->hatch_type = 1;
    x->nbnds = 1;
    x->nbnd_graphics = new int32_t[1]{4};
    x->ngraphics = 4;
    x->graphics = new gco::graphics*[4];
    const double c[5][2] = {{x0, y0}, {x0 + 10, y0}, {x0 + 10, y0 + 10}, {x0, y0 + 10}, {x0, y0}};
    for (int i = 0; i < 4; ++i) {
      x->graphics[i] = new gco::graphics();
      x->graphics[i]->dim_graphics.dim_line = {{c[i][0], c[i][1]}, {c[i + 1][0], c[i + 1][1]}};
    }
    x->angle = kPi / 4;
    x->offset = 1.0;
    set_lines(x, lines);
    block.put(gco_id, gco_id + 500, GCO_XHATCH, x, realm, owner);
    return x;
  }
  static void set_lines(gco::xhatch* x, const std::vector<seg>& lines) {
    x->nlines = static_cast<int>(lines.size());
    x->lines = lines.empty() ? nullptr : new gco::xhatch_line*[lines.size()];
    for (size_t i = 0; i < lines.size(); ++i)
      x->lines[i] = new gco::xhatch_line{{lines[i].x0, lines[i].y0}, {lines[i].x1, lines[i].y1}};
  }
  // A two-point string at gco_id with its NX line.
  int string_line(int gco_id, double x0, double y0, double x1, double y1, bool nx = true) {
    const double pts[6] = {x0, y0, 0, x1, y1, 0};
    gco_slot& s = block.put(gco_id, gco_id + 500, GCO_STRING, create_string({{302, 2, pts}}));
    if (nx) {
      nx_curve_line l;
      l.start_point[0] = x0, l.start_point[1] = y0, l.end_point[0] = x1, l.end_point[1] = y1;
      tag_t t = 0;
      EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
      s.second_id = static_cast<int>(t);
    }
    return gco_id;
  }
  static std::pair<int, int> type_of(tag_t t) {
    int a = 0, b = 0;
    UF_OBJ_ask_type_and_subtype(t, &a, &b);
    return {a, b};
  }
  static bool is_crosshatch(tag_t t) { return type_of(t) == std::make_pair(25, 6); }
  static bool is_assorted(tag_t t) { return type_of(t) == std::make_pair(26, 15); }
  // The call log's name for an object ("#<pid>").
  static std::string pid_text(tag_t t) {
    char name[NXK_TEXT_BUFSIZE];
    UF_OBJ_ask_name(t, name);
    return args_of("UF_OBJ_ask_name").back();
  }
  // Drawing D (number 1, lower left (10, 5)) at gco id 1 and view V (number 3) at gco id 2
  // placed on it.
  void drawing_and_view(int view_number = 3) {
    block.put(1, 501, GCO_DRAWING,
              create_drawing(1000, "D", 1, 1.0, 10, 5, 410, 305, 1.0, 0, nullptr, 256, kAll, 256, kAll, 0, 0));
    tag_t t = 0;
    ASSERT_EQ(create_drawing_ug(call(1), &t), 0);
    block.b.slots[1].second_id = static_cast<int>(t);
    gco::view_parms parms;
    block.put(2, 502, GCO_VIEW,
              create_view(1602, "V", view_number, 501, 10, 5, 200, 200, -1e4, 1e4, 1, 1, 10, 5, nullptr, 256, kAll,
                          256, kAll, 0, 0, 0, 0, &parms, 0, -1, -1));
    ASSERT_EQ(define_drawing_view_ug(call(2), &t), 0);
    ASSERT_EQ(add_member_view_ug(&block.b, block.b.count, 2), 0) << log();
  }
};

TEST_F(xhatch_test, drawing_hatch_placed_by_its_tolerance) {
  drawing_and_view();
  const tag_t member = static_cast<tag_t>(block.b.slots[2].second_id);
  tag_t sheet = 0;
  ASSERT_EQ(UF_VIEW_ask_tag_of_view_name("D@0", &sheet), 0);
  struct row {
    double tolerance;
    tag_t view;
    double pref;
  };
  // A picture number past int's range names no view: the sheet takes the hatch.
  const row rows[] = {{-3, member, 0.001},
                      {-5, sheet, 0.001},
                      {0.5, 0, 0.5},
                      {-1e300, sheet, 0.001},
                      {-std::numeric_limits<double>::infinity(), sheet, 0.001}};
  int id = 3;
  for (const row& r : rows) {
    // Source lines in drawing coordinates: the square at (20, 15) lies at (10, 10) on the sheet.
    gco::xhatch* x = square(id, 20, 15, square_hatch(20, 15), 'd', 1);
    x->tolerance = r.tolerance;
    nxk_clear_calls();
    tag_t t = 0;
    ASSERT_EQ(wr_xhatch_ug(call(id), &t), 0) << log();
    EXPECT_TRUE(is_crosshatch(t)) << r.tolerance << log();
    const std::string args = args_of("UF_DRF_create_crosshatch").at(0);
    EXPECT_EQ(args, "1," + (r.view ? pid_text(r.view) : std::string("0"))) << r.tolerance;
    int mpi[NXK_DRF_MPI];
    double mpr[NXK_DRF_MPR];
    ASSERT_EQ(UF_DRF_ask_preferences(mpi, mpr, nullptr, nullptr), 0);
    EXPECT_DOUBLE_EQ(mpr[13], r.pref) << r.tolerance;
    ++id;
  }
  EXPECT_FALSE(called("UF_DRF_create_assortpart_dim"));
  EXPECT_EQ(run_status.write_status, 0);
}

TEST_F(xhatch_test, no_hatch_in_a_section_view) {
  block.put(1, 501, GCO_DRAWING,
            create_drawing(1000, "D", 1, 1.0, 0, 0, 100, 100, 1.0, 0, nullptr, 256, kAll, 256, kAll, 0, 0));
  tag_t t = 0;
  ASSERT_EQ(create_drawing_ug(call(1), &t), 0);
  block.put(2, 502, GCO_VIEW,
            create_view(1600, "SX@4", 2, 1, 0, 0, 50, 50, -1, 1, 1, 1, 0, 0, nullptr, 256, kAll, 256, kAll));
  square(3, 0, 0, square_hatch(0, 0), 'v', 2);
  nxk_clear_calls();
  t = 7;
  EXPECT_EQ(wr_xhatch_ug(call(3), &t), 0) << log();
  EXPECT_EQ(t, 0);
  EXPECT_FALSE(called("UF_DRF_create_crosshatch"));
  EXPECT_FALSE(called("UF_DRF_create_assortpart_dim"));
  EXPECT_FALSE(called("UF_CURVE_create_line"));
}

TEST_F(xhatch_test, pattern_angle_and_boundary_only) {
  gco::xhatch* x = square(1, 0, 0, square_hatch(0, 0));
  x->hatch_type = 12;
  tag_t t = 0;
  ASSERT_EQ(wr_xhatch_ug(call(1), &t), 0) << log();
  ASSERT_TRUE(is_crosshatch(t));
  int mpi[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  ASSERT_EQ(UF_DRF_ask_preferences(mpi, mpr, nullptr, nullptr), 0);
  EXPECT_EQ(mpi[31], 7);
  EXPECT_EQ(mpi[68], 3);
  EXPECT_NEAR(mpr[11], 45.0, 1e-12);
  EXPECT_DOUBLE_EQ(mpr[12], 1.0);
  // The hatch's lines run at 45 degrees.
  const int mask[4] = {1, 1, 1, 1};
  int cycle = 0, data[NXK_ANN_DATA], type = 0, form = 0, n = 0;
  double origin[2], angle = 0;
  tag_t ann = t;
  ASSERT_EQ(UF_DRF_ask_ann_data(&ann, mask, &cycle, data, &type, &form, &n, origin, &angle), 0);
  ASSERT_EQ(n, 15);
  double a[2], b[2];
  ASSERT_EQ(UF_DRF_ask_ann_line_seg_ends(8, data, a, b), 0);
  EXPECT_NEAR(std::atan2(b[1] - a[1], b[0] - a[0]), kPi / 4, 1e-9);
  EXPECT_NEAR(b[1] - b[0], a[1] - a[0], 1e-9);

  // Boundary only: the first boundary line is the result.
  gco::xhatch* y = square(2, 20, 0, {});
  y->hatch_type = -1;
  nxk_clear_calls();
  ASSERT_EQ(wr_xhatch_ug(call(2), &t), 0);
  EXPECT_EQ(type_of(t).first, UF_line_type);
  nx_curve_line l;
  ASSERT_EQ(UF_CURVE_ask_line_data(t, &l), 0);
  EXPECT_DOUBLE_EQ(l.start_point[0], 20);
  EXPECT_DOUBLE_EQ(l.end_point[0], 30);
  EXPECT_FALSE(called("UF_DRF_create_crosshatch"));
}

TEST_F(xhatch_test, closing_lines_of_open_boundaries) {
  // One open arc: a blanked line from its start to its end.
  const double centre[3] = {5, 0, 0};
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  block.put(1, 501, GCO_CONIC, create_conic(200, centre, 5.0, 0.0, kPi, identity));
  std::vector<tag_t> tags = {101};
  std::vector<int> ids = {1};
  tag_t closing = 0;
  ASSERT_EQ(close_xhatch_boundary_ug(&block.b, &tags, &ids, &closing), 0) << log();
  ASSERT_NE(closing, 0);
  nx_curve_line l;
  ASSERT_EQ(UF_CURVE_ask_line_data(closing, &l), 0);
  EXPECT_NEAR(l.start_point[0], 10, 1e-9);
  EXPECT_NEAR(l.end_point[0], 0, 1e-9);
  EXPECT_NEAR(l.start_point[1], 0, 1e-9);
  nx_obj_disp_props props;
  ASSERT_EQ(UF_OBJ_ask_display_properties(closing, &props), 0);
  EXPECT_EQ(props.blank_status, 1);
  char name[NXK_TEXT_BUFSIZE];
  ASSERT_EQ(UF_OBJ_ask_name(closing, name), 0);
  EXPECT_EQ(std::string(name), "ENT" + std::to_string(static_cast<int>(closing)));
  EXPECT_TRUE(logged("Curve " + std::to_string(static_cast<int>(closing)) + " created to close xhatch boundary\n"));

  // One straight string cannot be closed.
  string_line(2, 0, 0, 10, 0, false);
  tags = {102};
  ids = {2};
  EXPECT_EQ(close_xhatch_boundary_ug(&block.b, &tags, &ids, &closing), -1);
  EXPECT_EQ(closing, 0);

  // A, C, B with A touching B: chained A, B, C, then closed from C's free end to A's.
  string_line(3, 0, 0, 10, 0, false);    // A
  string_line(4, 10, 10, 0, 10, false);  // C
  string_line(5, 10, 0, 10, 10, false);  // B
  tags = {13, 14, 15};
  ids = {3, 4, 5};
  ASSERT_EQ(close_xhatch_boundary_ug(&block.b, &tags, &ids, &closing), 0) << log();
  EXPECT_EQ(ids, (std::vector<int>{3, 5, 4}));
  EXPECT_EQ(tags, (std::vector<tag_t>{13, 15, 14}));
  ASSERT_NE(closing, 0);
  ASSERT_EQ(UF_CURVE_ask_line_data(closing, &l), 0);
  EXPECT_NEAR(std::hypot(l.start_point[0] - 0, l.start_point[1] - 10), 0, 1e-9);
  EXPECT_NEAR(std::hypot(l.end_point[0], l.end_point[1]), 0, 1e-9);
}

TEST_F(xhatch_test, two_members_apart_at_both_ends_get_two_lines_in_chain_order) {
  string_line(1, 0, 0, 10, 0);
  string_line(2, 10, 10, 0, 10);
  gco::xhatch* x = create_xhatch(0);
  x->hatch_type = 1;
  x->nbnds = 1;
  x->nbnd_graphics = new int32_t[1]{2};
  x->nents = 2;
  x->ent_list = new int32_t[2]{1, 2};
  x->angle = kPi / 4;
  x->offset = 1.0;
  set_lines(x, square_hatch(0, 0));
  block.put(3, 503, GCO_XHATCH, x);
  tag_t t = 0;
  ASSERT_EQ(wr_xhatch_ug(call(3), &t), 0) << log();
  // The two closing lines close the square: the crosshatch is made and kept.
  EXPECT_TRUE(is_crosshatch(t)) << log();
  EXPECT_EQ(x->nents, 4);
  EXPECT_EQ(x->nbnd_graphics[0], 4);
  EXPECT_FALSE(called("UF_DRF_create_assortpart_dim"));
}

TEST_F(xhatch_test, dropped_boundary_member) {
  // Boundary 1: three sides of a square (closed by the writer); boundary 2: a member
  // without an NX object.
  auto hatch = [&](int id) {
    gco::xhatch* x = create_xhatch(0);
    x->hatch_type = 1;
    x->nbnds = 2;
    x->nbnd_graphics = new int32_t[2]{3, 1};
    x->nents = 4;
    x->ent_list = new int32_t[4]{1, 2, 3, 4};
    x->angle = kPi / 4;
    x->offset = 1.0;
    set_lines(x, square_hatch(0, 0));
    block.put(id, id + 500, GCO_XHATCH, x);
    return x;
  };
  string_line(1, 0, 0, 10, 0);
  string_line(2, 10, 0, 10, 10);
  string_line(3, 10, 10, 0, 10);
  string_line(4, 50, 50, 60, 50, false);
  gco::xhatch* x = hatch(10);
  tag_t t = 0;
  ASSERT_EQ(wr_xhatch_ug(call(10), &t), 0) << log();
  EXPECT_TRUE(is_crosshatch(t)) << log();
  EXPECT_EQ(x->nbnds, 1);
  EXPECT_EQ(x->nents, 4) << "three members and the closing line";
  EXPECT_EQ(x->nbnd_graphics[0], 4);
  env("QVL_NO_XHAT_ON_NBND_CHANGE", "1");
  hatch(11);
  ASSERT_EQ(wr_xhatch_ug(call(11), &t), 0) << log();
  EXPECT_TRUE(is_assorted(t));
}

TEST_F(xhatch_test, check_against_the_source_lines) {
  struct row {
    const char* name;
    std::vector<seg> lines;
    const char* env_name;
    const char* env_value;
    bool kept;
  };
  const std::vector<seg> all = square_hatch(0, 0);
  const std::vector<seg> four(all.begin() + 5, all.begin() + 9);
  std::vector<seg> shifted;
  for (const seg& s : square_hatch(0, 0)) shifted.push_back({s.x0 + 8, s.y0, s.x1 + 8, s.y1});
  const row rows[] = {
      {"same", square_hatch(0, 0), nullptr, nullptr, true},
      {"four lines", four, nullptr, nullptr, true},
      {"four lines, rejected", four, "QVL_NO_XHAT_IF_MIN_LINE", "1", false},
      {"shifted out of the box", shifted, nullptr, nullptr, false},
  };
  int id = 1;
  for (const row& r : rows) {
    env("QVL_NO_XHAT_IF_MIN_LINE", nullptr);
    if (r.env_name) env(r.env_name, r.env_value);
    square(id, 0, 0, r.lines);
    nxk_clear_calls();
    tag_t t = 0;
    ASSERT_EQ(wr_xhatch_ug(call(id), &t), 0) << r.name << log();
    EXPECT_EQ(is_crosshatch(t), r.kept) << r.name;
    EXPECT_EQ(is_assorted(t), !r.kept) << r.name;
    EXPECT_EQ(called("UF_OBJ_delete_object"), !r.kept) << r.name;
    ++id;
  }
  // The assorted parts carry the source lines as drawn.
  const std::vector<std::string> a = args_of("UF_DRF_create_assortpart_dim");
  ASSERT_FALSE(a.empty());
}

TEST_F(xhatch_test, line_count_difference) {
  // A horizontal hatch of 30 lines in a 10 x 10 square against 20 source lines with the
  // same centre.
  std::vector<seg> twenty;
  for (int i = 0; i < 20; ++i) twenty.push_back({0, 0.25 + 0.5 * i, 10, 0.25 + 0.5 * i});
  for (int k = 0; k < 2; ++k) {
    if (k == 1) env("QV_XHAT_NLINE_DIFF_FAC", "0.15");
    gco::xhatch* x = square(1 + k, 0, 0, twenty);
    x->angle = 0;
    x->offset = 10 / 30.5;
    tag_t t = 0;
    ASSERT_EQ(wr_xhatch_ug(call(1 + k), &t), 0) << log();
    EXPECT_EQ(is_crosshatch(t), k == 0) << k << log();
    EXPECT_EQ(logged("<DIM_INFO> - Potential Xhatch problem\n"), true);
    EXPECT_EQ(logged("<DIM_INFO> - Original nlines in xhatch = 20, New nlines = 30\n"), true);
  }
  EXPECT_TRUE(logged("<DIM_INFO> - Error - Xhatch inconsistency\n"));
}

TEST_F(xhatch_test, boundary_counts_that_miss_the_lines_are_refused) {
  // Four lines; counts that add up to four only with a negative one, or past int's range.
  const int32_t rows[][2] = {{-1, 5}, {6, -2}, {2147483647, 2147483647}, {2147483647, -2147483643}};
  int id = 1;
  for (const auto& r : rows) {
    gco::xhatch* x = square(id, 0, 0, {});
    delete[] x->nbnd_graphics;
    x->nbnd_graphics = new int32_t[2]{r[0], r[1]};
    x->nbnds = 2;
    nxk_clear_calls();
    tag_t t = 0;
    wr_xhatch_ug(call(id), &t);
    EXPECT_TRUE(logged("Error Cannot set UG tags for Cross Hatching " + std::to_string(id) + "\n")) << r[0] << log();
    EXPECT_FALSE(called("UF_DRF_create_crosshatch")) << r[0];
    ++id;
  }
}

TEST_F(xhatch_test, fallback_without_source_lines_writes_nothing) {
  gco::xhatch* x = square(1, 0, 0, {});
  x->nbnd_graphics[0] = 5;  // one member more than the graphics: NX refuses the boundary
  x->offset = 0;            // and the preferences
  tag_t t = 5;
  EXPECT_EQ(wr_xhatch_ug(call(1), &t), -1);
  EXPECT_EQ(t, 0);
  EXPECT_TRUE(logged("Error - no Xhatch line info\n"));
  EXPECT_TRUE(logged("Error -  unable to create xhatch as assorted parts dimension\n"));
}

}  // namespace
