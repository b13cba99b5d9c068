// Visibility edits (ENT_VIS_ATTR) of written curves: font changes and erasures over a range
// of the NX curve, on the object, in a view, or in a drawing's sheet view.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/drawings/ug_drawings.h"
#include "dbio/src/UG/drafting/views/ug_views.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/geometry_services.h"
#include "gco/records/conic.h"
#include "gco/records/drawing.h"
#include "gco/records/edge.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/records/view.h"
#include "geometry/geometry_services_install.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"
#include "ug_block_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// One saved view-dependent edit.
struct edit {
  std::string object, view;
  int font = 0, width = 0;
  double p0 = 0, p1 = 0;
};

struct visattr_test : ug_fixture {
  ugtest::fixture_block block;
  tag_t part = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    install_geometry_layer_services();
    start();
    ASSERT_EQ(UF_PART_new(path("e.prt").c_str(), UF_PART_metric, &part), 0);
    tag_t spare = 0;
    ASSERT_EQ(nxk_make_object(part, 2, 0, &spare), 0);
    // GCO view number 4 at gco id 1 (slot id 501); its NX view is "Front".
    block.put(1, 501, GCO_VIEW, create_view(0));
    block.rec<gco::view>(1)->number = 4;
    ug_current_view_name() = "Front";
  }
  void TearDown() override {
    install_geometry_services(nullptr);
    ug_fixture::TearDown();
  }
  tag_t line(double x0, double x1) {
    nx_curve_line l;
    l.start_point[0] = x0;
    l.end_point[0] = x1;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    return t;
  }
  // A half circle of radius 10 from angle 0 to pi, in GCO (at gco_id) and NX.
  tag_t conic(int gco_id) {
    const double centre[3] = {0, 0, 0}, orient[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    block.put(gco_id, gco_id + 500, GCO_CONIC, create_conic(200, centre, 10.0, 0.0, kPi, orient));
    tag_t m = 0, t = 0;
    EXPECT_EQ(UF_CSYS_create_matrix(orient, &m), 0);
    nx_curve_arc a;
    a.matrix_tag = m;
    a.start_angle = 0;
    a.end_angle = kPi;
    a.radius = 10;
    EXPECT_EQ(UF_CURVE_create_arc(&a, &t), 0);
    block.b.slots[gco_id].second_id = static_cast<int>(t);
    return t;
  }
  // A GCO line (two-point string) from x 0 to 10 at gco_id, its NX line as given.
  tag_t string_line(int gco_id, double x0 = 0, double x1 = 10) {
    const double pts[6] = {0, 0, 0, 10, 0, 0};
    block.put(gco_id, gco_id + 500, GCO_STRING, create_string({{302, 2, pts}}));
    const tag_t t = line(x0, x1);
    block.b.slots[gco_id].second_id = static_cast<int>(t);
    return t;
  }
  // ENT_VIS_ATTR on gco_id.
  void vis(int gco_id, int view, int s, double p0, int e, double p1, int font, int thickness = 0) {
    attribute_value cells[8];
    cells[0].i = view;
    cells[1].i = s;
    cells[2].d = p0;
    cells[3].i = e;
    cells[4].d = p1;
    cells[5].i = font;
    cells[6].i = thickness;
    cells[7].i = 0;
    attribute_group g;
    g.code = 2;
    g.name = "ENT_VIS_ATTR";
    g.kind = 'i';
    g.count = 8;
    g.cells = cells;
    attributes* list = create_attributes(1900, 1, &g);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(attach_attributes(&block.b, gco_id, list), 0);
    free_attributes(&list);
    attribute& last = block.b.slots[gco_id].attrs->items[block.b.slots[gco_id].attrs->count - 1];
    last.values[2].d = p0;
    last.values[4].d = p1;
  }
  int run(int gco_id, int context) {
    return wr_visattr_ug(static_cast<tag_t>(block.b.slots[gco_id].second_id), &block.b, block.b.count, gco_id,
                         context);
  }
  std::vector<edit> edits() {
    EXPECT_EQ(UF_PART_save(), 0);
    std::vector<nxk_prt_record> r;
    EXPECT_EQ(read_prt(path("e.prt"), &r), 0);
    std::vector<edit> out;
    for (const auto& x : r)
      if (x.kind == "V" && x.fields.size() >= 8 && x.fields[0] == "EDIT")
        out.push_back({x.fields[1], x.fields[2], std::stoi(x.fields[4]), std::stoi(x.fields[5]),
                       std::stod(x.fields[6]), std::stod(x.fields[7])});
    return out;
  }
  static std::string pid_of(tag_t t) {
    nxk_clear_calls();
    int a = 0, b = 0;
    UF_OBJ_ask_type_and_subtype(t, &a, &b);
    const std::string args = args_of("UF_OBJ_ask_type_and_subtype").at(0);
    const size_t h = args.find('#');
    size_t e = h + 1;
    while (e < args.size() && std::isdigit(static_cast<unsigned char>(args[e]))) ++e;
    return args.substr(h + 1, e - h - 1);
  }
  static std::string view_pid(const char* name) {
    tag_t v = 0;
    EXPECT_EQ(UF_VIEW_ask_tag_of_view_name(name, &v), 0);
    return pid_of(v);
  }
};

TEST_F(visattr_test, conic_ranges_in_a_view) {
  // (edit p0, p1, font) -> the range given to NX (none: ignored; erased: font 0 whole).
  struct row {
    double p0, p1;
    int font;
    double w0, w1;  // -1: no edit
  };
  const row rows[] = {
      {0.0004, 0.9996, 2, 0.0, 1.0},       // covers the conic
      {-0.02, 1.5, 2, 0.0, 1.5 / kPi},     // start clamped to the extent
      {-0.5, -0.3, 2, -1, -1},             // both outside: ignored
      {0.5, 1.2, 0, 0.5 / kPi, 1.2 / kPi}, // font 0 over part: a font-0 edit there
  };
  int id = 3;
  std::vector<tag_t> tags;
  for (const row& r : rows) {
    tags.push_back(conic(id));
    vis(id, 4, 0, r.p0, 0, r.p1, r.font);
    EXPECT_EQ(run(id, 1), 0) << r.p0;
    ++id;
  }
  EXPECT_TRUE(logged("INFO : Param pts outside extents, ignore\n"));
  const auto e = edits();
  const std::string front = view_pid("Front");
  for (size_t k = 0; k < 4; ++k) {
    const std::string o = pid_of(tags[k]);
    const edit* found = nullptr;
    for (const auto& x : e)
      if (x.object == o) found = &x;
    if (rows[k].w0 < 0) {
      EXPECT_EQ(found, nullptr) << k;
      continue;
    }
    ASSERT_NE(found, nullptr) << k;
    EXPECT_EQ(found->view, front);
    EXPECT_EQ(found->font, rows[k].font) << k;
    EXPECT_NEAR(found->p0, rows[k].w0, 1e-6) << k;
    EXPECT_NEAR(found->p1, rows[k].w1, 1e-6) << k;
  }
  EXPECT_EQ(run_status.write_status, 0);
}

TEST_F(visattr_test, font_zero_over_a_whole_curve_erases_it) {
  const tag_t c = conic(3);
  vis(3, 4, 0, 0.0, 0, 1.0, 0);
  vis(3, 4, 0, 0.5, 0, 1.0, 0);  // not applied: the erasure ends the entity's edits
  const tag_t l = string_line(4);
  vis(4, 4, 1, 0.2, 1, 0.5, 0);  // 1.2 to 1.5 on a line: the whole line
  const tag_t f = string_line(5);
  vis(5, 4, 1, 0.2, 1, 0.5, 3);  // the same as a font change: outside, ignored
  nxk_clear_calls();
  for (int id : {3, 4, 5}) EXPECT_EQ(run(id, 1), 0);
  EXPECT_EQ(args_of("uc6400").size(), 2u);
  EXPECT_TRUE(logged("outside (0,1) range - ignoring vis edits\n"));
  const auto e = edits();
  auto erased = [&](tag_t t) {
    for (const auto& x : e)
      if (x.object == pid_of(t) && x.font == 0 && x.p0 == 0.0 && x.p1 == 1.0) return true;
    return false;
  };
  EXPECT_TRUE(erased(c));
  int on_conic = 0;
  for (const auto& x : e) on_conic += x.object == pid_of(c);
  EXPECT_EQ(on_conic, 1);
  EXPECT_TRUE(erased(l));
  for (const auto& x : e) EXPECT_NE(x.object, pid_of(f));
}

TEST_F(visattr_test, a_reversed_edge_takes_the_mirrored_range) {
  string_line(3);  // the edge's curve, x 0 to 10
  block.put(20, 520, GCO_VERTEX, create_vertex(0));
  block.put(21, 521, GCO_VERTEX, create_vertex(0));
  block.rec<gco::vertex>(20)->org[0] = 10;  // the edge runs from x 10 to 0
  const int32_t faces[1] = {0};
  const int32_t vertices[2] = {20, 21};
  block.put(22, 522, GCO_EDGE, create_edge(2200, 3, 1, faces, vertices));
  const tag_t nx = line(0, 10);
  block.b.slots[22].second_id = static_cast<int>(nx);
  vis(22, 4, 0, 0.2, 0, 0.5, 0);
  EXPECT_EQ(run(22, 1), 0) << log();
  const auto e = edits();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].object, pid_of(nx));
  EXPECT_EQ(e[0].font, 0);
  EXPECT_NEAR(e[0].p0, 0.5, 1e-9);
  EXPECT_NEAR(e[0].p1, 0.8, 1e-9);
}

TEST_F(visattr_test, thickness_gives_the_width_code) {
  const int thickness[4] = {2, 6, 5, 0};
  const int want[4] = {2, 0, 1, -1};
  std::vector<tag_t> tags;
  for (int k = 0; k < 4; ++k) {
    tags.push_back(string_line(3 + k));
    vis(3 + k, 4, 0, 0.2, 0, 0.6, 4, thickness[k]);
    EXPECT_EQ(run(3 + k, 1), 0);
  }
  const auto e = edits();
  for (int k = 0; k < 4; ++k) {
    bool seen = false;
    for (const auto& x : e)
      if (x.object == pid_of(tags[k])) {
        seen = true;
        EXPECT_EQ(x.width, want[k]) << thickness[k];
        EXPECT_EQ(x.font, 4);
      }
    EXPECT_TRUE(seen) << k;
  }
}

TEST_F(visattr_test, contexts_choose_the_edits_and_the_view) {
  nx_drawing_info info;
  info.size_state = UF_DRAW_METRIC_SIZE;
  info.size_code = 4;
  tag_t d = 0;
  ASSERT_EQ(UF_DRAW_create_drawing("SHEET1", &info, &d), 0);
  block.put(2, 502, GCO_DRAWING, create_drawing(0));
  block.rec<gco::drawing>(2)->name = new char[7]{'s', 'h', 'e', 'e', 't', '1', '\0'};
  const tag_t a = string_line(3), b = string_line(4);
  vis(3, 9, 0, 0.1, 0, 0.4, 2);  // another view's edit: a drawing applies it
  vis(3, -1, 0, 0.0, 0, 1.0, 5);  // an edit of no view: the drawing too
  vis(4, -1, 0, 0.3, 0, 0.6, 6);  // no context: the object's own font
  vis(4, 4, 0, 0.3, 0, 0.6, 2);   // a view's: not without a context
  EXPECT_EQ(run(3, 2), 0) << log();
  EXPECT_EQ(ug_current_view_name(), "Front") << "restored";
  EXPECT_EQ(run(4, -1), 0);
  nx_obj_disp_props props;
  ASSERT_EQ(UF_OBJ_ask_display_properties(b, &props), 0);
  EXPECT_EQ(props.font, 6);
  const auto e = edits();
  const std::string sheet = view_pid("SHEET1@0");
  int on_sheet = 0;
  for (const auto& x : e) {
    EXPECT_NE(x.object, pid_of(b)) << "no view edit without a context";
    if (x.object == pid_of(a)) {
      EXPECT_EQ(x.view, sheet);
      ++on_sheet;
    }
  }
  EXPECT_EQ(on_sheet, 2);
}

// A string of three points written as an NX spline: segment and parameter become the
// spline parameters of the same points.
TEST_F(visattr_test, a_string_edit_lands_on_the_same_points_of_its_spline) {
  const double pts[9] = {0, 0, 0, 10, 0, 0, 20, 0, 0};
  block.put(3, 503, GCO_STRING, create_string({{300, 3, pts}}));
  const double knots[5] = {0, 0, 0.5, 1, 1};
  const double poles[12] = {0, 0, 0, 1, 10, 0, 0, 1, 20, 0, 0, 1};
  tag_t spline = 0;
  int kf = 0, pf = 0;
  ASSERT_EQ(UF_MODL_create_spline(3, 2, knots, poles, &spline, &kf, &pf), 0);
  block.b.slots[3].second_id = static_cast<int>(spline);
  vis(3, 4, 1, 0.5, 2, 0.5, 3);  // x 5 to x 15
  EXPECT_EQ(run(3, 1), 0) << log();
  const auto e = edits();
  ASSERT_EQ(e.size(), 1u);
  nx_eval_p ev = nullptr;
  ASSERT_EQ(UF_EVAL_initialize(spline, &ev), 0);
  double lim[2], at[3], d[3];
  ASSERT_EQ(UF_EVAL_ask_limits(ev, lim), 0);
  const double want[2] = {5, 15};
  const double got[2] = {e[0].p0, e[0].p1};
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(UF_EVAL_evaluate(ev, 0, lim[0] + got[k] * (lim[1] - lim[0]), at, d), 0);
    EXPECT_NEAR(at[0], want[k], 1e-6) << k;
    EXPECT_NEAR(at[1], 0.0, 1e-9);
  }
  UF_EVAL_free(ev);
}

// A B-spline pcurve of several spans: segments past the first add to the parameters, which
// are then checked against the knot range.
TEST_F(visattr_test, pcurve_segments_add_to_the_parameters) {
  double pts[20];
  for (int k = 0; k < 5; ++k) {
    pts[4 * k] = k;
    pts[4 * k + 1] = k % 2;
    pts[4 * k + 2] = 0;
    pts[4 * k + 3] = 1;
  }
  block.put(3, 503, GCO_PCURVE, create_pcurve(700, 2, 5, pts));
  const gco::pcurve* pc = block.rec<gco::pcurve>(3);
  const double x1 = pc->knots[pc->degree + pc->npoints - 2];
  ASSERT_GE(x1, 2.5) << "three spans at least";
  struct row {
    int s, e;
    double p0, p1;
    int result, adjusted;
    double w0, w1;
  };
  const row rows[] = {
      {2, 3, 0.5, 0.5, 0, 1, 1.5, 2.5},        // spans 2 and 3
      {1, 1, 0.00005, 0.99995, 0, 0, 0.0, 1.0},  // the whole curve
      {9, 9, 0.5, 0.9, -1, 1, 0, 0},           // past the end: ignored
  };
  for (const row& r : rows) {
    double p[2] = {r.p0, r.p1}, x[2] = {0, 0};
    int adjusted = -1;
    EXPECT_EQ(convert_vis_params_ug(0, GCO_PCURVE, &block.b, 3, p, x, r.s, r.e, 0, &adjusted), r.result) << r.s;
    EXPECT_EQ(adjusted, r.adjusted) << r.s;
    EXPECT_DOUBLE_EQ(x[0], pc->knots[0]);
    EXPECT_DOUBLE_EQ(x[1], x1);
    if (r.result == 0) {
      EXPECT_NEAR(p[0], r.w0, 1e-12) << r.s;
      EXPECT_NEAR(p[1], r.w1, 1e-12) << r.s;
    }
  }
}

// The view passes' extra slots lie past the block's count.
TEST_F(visattr_test, an_extra_slot_past_the_count_gets_its_edits) {
  const tag_t t = string_line(40);
  vis(40, 4, 0, 0.0, 0, 1.0, 0);
  block.b.count = 40;
  EXPECT_EQ(wr_visattr_ug(t, &block.b, 41, 40, 1), 0) << log();
  block.b.count = 41;
  const auto e = edits();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].object, pid_of(t));
  EXPECT_EQ(e[0].font, 0);
}

TEST_F(visattr_test, bad_tags_and_unreadable_edits) {
  string_line(3);
  EXPECT_EQ(wr_visattr_ug(0, &block.b, block.b.count, 3, -1), 1);
  EXPECT_EQ(wr_visattr_ug(static_cast<tag_t>(-1), &block.b, block.b.count, 3, -1), 1);
  EXPECT_EQ(wr_visattr_ug(static_cast<tag_t>(block.b.slots[3].second_id), &block.b, block.b.count, 30, -1), 1);
  EXPECT_EQ(run_status.write_status, 0);
  // A text where integers belong.
  attribute_group g;
  g.code = 2;
  g.name = "ENT_VIS_ATTR";
  g.kind = 't';
  g.count = 1;
  const char* texts[1] = {"x"};
  g.values = texts;
  attributes* list = create_attributes(1902, 1, &g);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(attach_attributes(&block.b, 3, list), 0);
  free_attributes(&list);
  EXPECT_EQ(run(3, 1), -1);
  EXPECT_TRUE(logged("Error retrieving ENT_VIS_ATTR for gco entity 3\n"));
  EXPECT_EQ(run_status.write_status, 1);
}

}  // namespace
