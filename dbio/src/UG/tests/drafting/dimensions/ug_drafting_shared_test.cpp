// Drafting routines shared with other writers and the reader: how two boundary curves
// meet, the NX types of view visibility, Shift-JIS to row and cell, and the view and
// drawing of an entity.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "dbio/src/UG/drafting/dimensions/drafting_shared.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/geometry_services.h"
#include "gco/records/drawing.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/records/view.h"
#include "geometry/geometry_services_install.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"
#include "ug_block_fixture.h"

namespace {

struct drafting_shared_test : ug_fixture {
  ugtest::fixture_block block;
  void SetUp() override {
    ug_fixture::SetUp();
    install_geometry_layer_services();
  }
  void TearDown() override {
    install_geometry_services(nullptr);
    ug_fixture::TearDown();
  }
  // A two-point string at gco id gco_id (slot id gco_id + 100).
  void line(int gco_id, double x1, double y1, double x2, double y2) {
    const double pts[6] = {x1, y1, 0, x2, y2, 0};
    block.put(gco_id, gco_id + 100, GCO_STRING, create_string({{302, 2, pts}}));
  }
  struct junction {
    int rc;
    double d[4];
    double smallest;
    int code;
    double start[3] = {-9, -9, -9};
    double end[3] = {-9, -9, -9};
  };
  junction meet(const int* ids, int n, int i, int j) {
    junction r{};
    for (double& v : r.start) v = -9;
    for (double& v : r.end) v = -9;
    r.rc =
        find_curve_pair_junction(&block.b, ids, n, i, j, r.d, &r.smallest, &r.code, r.start, r.end);
    return r;
  }
};

TEST_F(drafting_shared_test, lines_meeting_end_to_start_chain_from_free_end_to_free_end) {
  line(3, 0, 0, 10, 0);
  line(5, 10.05, 0, 10.05, 8);
  const int ids[2] = {3, 5};
  const junction r = meet(ids, 2, 0, 1);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.code, 2);
  EXPECT_NEAR(r.smallest, 0.05, 1e-12);
  EXPECT_NEAR(r.d[0], 10.05, 1e-12);
  EXPECT_NEAR(r.d[3], std::hypot(0.05, 8.0), 1e-12);
  EXPECT_DOUBLE_EQ(r.start[0], 0.0);
  EXPECT_DOUBLE_EQ(r.end[1], 8.0);
  // Close enough: no intersection was tried.
  EXPECT_FALSE(logged("not connected/intersected"));

  // In the middle of a longer chain neither chain end is touched.
  const int mid[4] = {1, 3, 5, 7};
  const junction m = meet(mid, 4, 1, 2);
  ASSERT_EQ(m.rc, 0);
  EXPECT_EQ(m.start[0], -9);
  EXPECT_EQ(m.end[0], -9);
}

TEST_F(drafting_shared_test, equal_distances_take_the_earlier_pair_code) {
  line(3, 0, 0, 10, 0);
  line(4, 0, 0, 10, 0);
  const int ids[2] = {3, 4};
  const junction r = meet(ids, 2, 0, 1);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.code, 0);
  // Pair 0: the start ends meet, so the chain starts at the first's end and ends at the
  // second's end.
  EXPECT_DOUBLE_EQ(r.start[0], 10.0);
  EXPECT_DOUBLE_EQ(r.end[0], 10.0);
}

TEST_F(drafting_shared_test, crossing_lines_are_not_a_junction) {
  line(3, 0, 0, 10, 0);
  line(5, 5, -5, 5, 5);
  const int ids[2] = {3, 5};
  EXPECT_EQ(meet(ids, 2, 0, 1).rc, -1);
  // The crossing point, evaluated on each curve.
  EXPECT_TRUE(logged("<INFO> - intersection pt 1 = 5.000000 0.000000 0.000000\n")) << log();
  EXPECT_TRUE(logged("<INFO> - intersection pt 2 = 5.000000 0.000000 0.000000\n")) << log();
  // Apart without crossing: tried, found nothing, goes on.
  line(6, 20, 5, 30, 5);
  const int apart[2] = {3, 6};
  EXPECT_EQ(meet(apart, 2, 0, 1).rc, 0);
  EXPECT_TRUE(logged("<INFO> - curves 0 and 1 are not connected/intersected\n"));
}

TEST_F(drafting_shared_test, junction_tolerance_follows_the_unit_factor) {
  struct tol_case {
    double factor, gap;
    bool tried;
  };
  // 0.1 mm is 0.0001 model units in a run in metres.
  const tol_case cases[] = {
      {1, 0.05, false}, {1, 0.0002, false}, {1000, 0.00005, false}, {1000, 0.0002, true}};
  int id = 10;
  for (const tol_case& c : cases) {
    run_options.units_factor = c.factor;
    line(id, 0, 0, 1, 0);
    line(id + 1, 1 + c.gap, 0, 1 + c.gap, 1);
    const int ids[2] = {id, id + 1};
    const std::string before = log();
    EXPECT_EQ(meet(ids, 2, 0, 1).rc, 0);
    EXPECT_EQ(log().size() > before.size() &&
                  log().find("not connected/intersected", before.size()) != std::string::npos,
              c.tried)
        << c.factor << " " << c.gap;
    id += 2;
  }
}

TEST_F(drafting_shared_test, junction_of_bad_input_fails) {
  line(3, 0, 0, 10, 0);
  const int ids[2] = {3, 40};  // 40 is no curve
  EXPECT_EQ(meet(ids, 2, 0, 1).rc, -1);
  EXPECT_EQ(meet(ids, 2, 0, 2).rc, -1);
  EXPECT_EQ(meet(ids, 2, -1, 1).rc, -1);
}

TEST_F(drafting_shared_test, view_visibility_types) {
  const std::set<int> listed = {2,  3,   5,   6,   7,   9,   22,  25,  26,  45,
                                46, 139, 144, 151, 158, 164, 165, 197, 205, 251};
  for (int type = 0; type <= 260; ++type) {
    for (int sub = 0; sub <= 1; ++sub) {
      int want = listed.count(type) ? 1 : 0;
      if (type == 63) want = sub == 1;
      if (type == 70) want = sub == 0;
      EXPECT_EQ(is_view_vis_type_ug(type, sub), want) << type << "/" << sub;
    }
  }
}

TEST_F(drafting_shared_test, shift_jis_to_row_and_cell) {
  struct sjis_case {
    int c1, c2, ku, ten;
  };
  // Rows 16 and 4 cell 1, the last cell of a row pair, a byte above 0x9F, and bytes given
  // as signed chars.
  const sjis_case cases[] = {{0x88, 0x9F, 16, 1},  {0x82, 0x9F, 4, 1},   {0x81, 0x40, 1, 1},
                             {0x81, 0x9E, 1, 94},  {0x81, 0x80, 1, 64},  {0xE0, 0x40, 63, 1},
                             {0xEA, 0x9E, 83, 94}, {-0x78, -0x61, 16, 1}};
  for (const sjis_case& c : cases) {
    int a = c.c1, b = c.c2;
    sjis_to_kuten(&a, &b);
    EXPECT_EQ(a, c.ku) << std::hex << c.c1 << " " << c.c2;
    EXPECT_EQ(b, c.ten) << std::hex << c.c1 << " " << c.c2;
  }
}

TEST_F(drafting_shared_test, view_and_drawing_of_an_entity) {
  auto* dim = create_dimension2(0);
  block.put(20, 7, GCO_DIMENSION2, dim, 'd', 3);
  int index = 99, tag = 0;
  std::string name = "x";
  EXPECT_EQ(open_entity_view_drawing_ug(&block.b, 20, &index, &tag, &name), -1);
  EXPECT_EQ(index, -1);
  EXPECT_TRUE(logged("Error - Cannot find view for Entity 20\n"));
  EXPECT_EQ(run_status.write_status, 1);

  // A view of number 3 on a drawing id that is not a drawing.
  run_status.write_status = 0;
  gco::view* v = create_view(0);
  v->name = new char[6];
  std::strcpy(v->name, "FRONT");
  v->number = 3;
  v->drawing_id = 12;
  gco_slot& vs = block.put(11, 30, GCO_VIEW, v, 'm', 0);
  vs.second_id = 555;
  EXPECT_EQ(open_entity_view_drawing_ug(&block.b, 20, &index, &tag, &name), -1);
  EXPECT_TRUE(logged("Error - Cannot find drawing for Entity 20\n"));
  EXPECT_EQ(tag, 555);
  EXPECT_EQ(name, "FRONT");
  EXPECT_EQ(run_status.write_status, 1);

  // The GCO drawing is there but NX's part has no drawing of that name: NX's status.
  run_status.write_status = 0;
  gco::drawing* dr = create_drawing(0);
  dr->name = new char[3];
  std::strcpy(dr->name, "D1");
  block.put(12, 31, GCO_DRAWING, dr, 'm', 0);
  start();
  tag_t part = 0;
  ASSERT_EQ(UF_PART_new(path("d.prt").c_str(), UF_PART_metric, &part), 0);
  EXPECT_EQ(open_entity_view_drawing_ug(&block.b, 20, &index, &tag, &name), -1);
  EXPECT_EQ(index, 12);
  EXPECT_TRUE(logged("Error 1 in retrieving drawing D1\n")) << log();
  EXPECT_EQ(run_status.write_status, 1);

  // NX has it: opened, no error.
  run_status.write_status = 0;
  nx_drawing_info a3;
  a3.size_state = UF_DRAW_METRIC_SIZE;
  a3.size_code = 4;
  tag_t other = 0, d1 = 0, current = 0;
  ASSERT_EQ(UF_DRAW_create_drawing("D1", &a3, &d1), 0);
  ASSERT_EQ(UF_DRAW_create_drawing("D2", &a3, &other), 0);
  EXPECT_EQ(open_entity_view_drawing_ug(&block.b, 20, &index, &tag, &name), 0) << log();
  ASSERT_EQ(UF_DRAW_ask_current_drawing(&current), 0);
  EXPECT_EQ(current, d1);
  EXPECT_EQ(run_status.write_status, 0);
}

TEST_F(drafting_shared_test, smart_point_in_the_part_of_the_attached_geometry) {
  start();
  tag_t part = 0;
  ASSERT_EQ(UF_PART_new(path("s.prt").c_str(), UF_PART_metric, &part), 0);
  tag_t body = 0, edge_obj = 0;
  ASSERT_EQ(nxk_make_object(part, UF_point_type, 0, &body), 0);
  ASSERT_EQ(nxk_make_object(part, UF_point_type, 0, &edge_obj), 0);
  block.put(2, 102, GCO_POINT, create_point(100, 1.5, -2.0, 4.25));
  // An edge whose curve is not given (-1): the edge itself carries the NX object.
  gco_slot& e = block.put(8, 108, GCO_EDGE, create_edge(0));
  block.rec<gco::edge>(8)->curvid = -1;
  e.second_id = edge_obj;
  gco::dimension2* d = create_dimension2(0);
  d->ndatum = 1;
  d->datum = new gco::dim_datum*[1];
  d->datum[0] = new gco::dim_datum();
  d->datum[0]->he_id = 8;
  d->datum[0]->type = 8;
  block.put(20, 120, GCO_DIMENSION2, d);
  nxk_clear_calls();
  const int point = create_smart_point_on_assoc_ug(&block.b, 20, 2);
  EXPECT_GT(point, 0);
  const auto scalars = args_of("UF_SO_create_scalar_double");
  ASSERT_EQ(scalars.size(), 3u);
  // The call log names objects by the order they were made: the edge's is the second.
  const std::string obj = "#2";
  for (const std::string& a : scalars) EXPECT_EQ(a.rfind(obj + ",0,", 0), 0u) << a;
  EXPECT_NE(scalars[0].find("1.5"), std::string::npos);
  EXPECT_NE(scalars[1].find("-2"), std::string::npos);
  EXPECT_NE(scalars[2].find("4.25"), std::string::npos);
  const auto points = args_of("UF_SO_create_point_3_scalars");
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0], obj + ",3,#3,#4,#5,#6");

  // A face reference: the point goes into the part of the face's solid (the first object).
  block.put(4, 104, GCO_POINT, create_point(0)).second_id = body;
  block.put(5, 105, GCO_FACE, create_face(0));
  block.rec<gco::face>(5)->solid = 4;
  gco::dimension2* f = create_dimension2(0);
  f->ndatum = 1;
  f->datum = new gco::dim_datum*[1];
  f->datum[0] = new gco::dim_datum();
  f->datum[0]->he_id = 5;
  f->datum[0]->type = 9;
  block.put(22, 122, GCO_DIMENSION2, f);
  nxk_clear_calls();
  EXPECT_GT(create_smart_point_on_assoc_ug(&block.b, 22, 2), 0);
  ASSERT_EQ(args_of("UF_SO_create_point_3_scalars").size(), 1u);
  EXPECT_EQ(args_of("UF_SO_create_point_3_scalars")[0].rfind("#1,3,", 0), 0u);

  // A point id that is no point, an annotation without geometry: no point, no NX call.
  nxk_clear_calls();
  EXPECT_EQ(create_smart_point_on_assoc_ug(&block.b, 20, 8), 0);
  block.put(21, 121, GCO_DIMENSION2, create_dimension2(0));
  EXPECT_EQ(create_smart_point_on_assoc_ug(&block.b, 21, 2), 0);
  EXPECT_FALSE(called("UF_SO_create_scalar_double"));
}

TEST_F(drafting_shared_test, text_csys_takes_the_block_orientation) {
  start();
  tag_t part = 0;
  ASSERT_EQ(UF_PART_new(path("c.prt").c_str(), UF_PART_metric, &part), 0);
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  const double orient[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
  std::memcpy(t->orient, orient, sizeof orient);
  int csys = 0;
  EXPECT_EQ(create_text_csys_ug(t, &csys), 0);
  EXPECT_GT(csys, 0);
  EXPECT_TRUE(logged("Csys origin 0.000000, 0.000000, 0.000000\n"));
  double m[9] = {};
  tag_t matrix = 0;
  ASSERT_EQ(UF_CSYS_ask_matrix_of_object(csys, &matrix), 0);
  ASSERT_EQ(UF_CSYS_ask_matrix_values(matrix, m), 0);
  // NX keeps the axes as rows: X is the first column of orient, Y the second.
  const double x[3] = {0, 1, 0}, y[3] = {-1, 0, 0};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(m[k], x[k], 1e-12);
    EXPECT_NEAR(m[3 + k], y[k], 1e-12);
  }
  free_dim2_texts(&t);
}

}  // namespace
