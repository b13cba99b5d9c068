// A cutting-plane symbol's letter: its attribute once per entity, its text record's layout,
// its strokes as 3D line pcurves in the plane named by the symbol's dimension2, and the
// vehicle note's matrix given back.

#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/drafting/cutting_plane_text_stroke.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "geometry/curves/curve_eval.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

constexpr int kPlane = 1;  // the cutting plane's slot; the letter's curves start at 2

struct cutting_plane_text : ug_fixture {
  tag_t part = 0, vehicle = 0, vehicle_matrix = 0;
  std::string own_edit;  // the call log's arguments giving the vehicle its own matrix
  gco_block block;
  gco::dimension2* plane = nullptr;
  void SetUp() override {
    ug_fixture::SetUp();
    progress_log.debug = 1;
    reset_ug_read_state();
    start();
    ASSERT_EQ(UF_PART_new(path("p.prt").c_str(), UF_PART_metric, &part), 0);
    std::string row = "V";
    char* rows[] = {row.data()};
    const double o[3] = {200, 200, 0};
    ASSERT_EQ(UF_DRF_create_note(1, rows, o, 0, &vehicle), 0);
    const double m[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
    ASSERT_EQ(UF_CSYS_create_matrix(m, &vehicle_matrix), 0);
    ASSERT_EQ(UF_CSYS_edit_matrix_of_object(vehicle, vehicle_matrix), 0);
    default_text_tag = vehicle;
    own_edit = args_of("UF_CSYS_edit_matrix_of_object").back();
    ASSERT_EQ(grow_gco_block(&block, 3), 0);
    for (int i = 0; i < 2; ++i) {
      block.slots[i].id = 700 + i;
      block.slots[i].header = create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n');
    }
    block.count = 2;
    plane = create_dimension2(0);
    plane->dim_type = 30;
    block.slots[kPlane].record = plane;
    nxk_clear_calls();
  }
  void TearDown() override {
    free_gco_block(&block);
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
  tag_t matrix_of(tag_t object) {
    tag_t m = 0;
    UF_CSYS_ask_matrix_of_object(object, &m);
    return m;
  }
  std::string attr_text() {
    attributes* a = slot_attributes(&block, kPlane);
    int at = -1;
    if (!a || find_attr_by_code(&block, kPlane, 20161221, &at) != 0) return "<none>";
    return a->items[at].values[0].t;
  }
};

TEST_F(cutting_plane_text, the_attribute_is_added_once) {
  EXPECT_EQ(add_section_plane_text_attr(&block, kPlane, "A"), 0);
  EXPECT_EQ(attr_text(), "A");
  const attributes* a = slot_attributes(&block, kPlane);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->items[0].flag, 'k');
  EXPECT_EQ(a->items[0].kind, 't');
  EXPECT_STREQ(a->items[0].name, "QV_ATTR_SECTION_PLANE_TEXT");
  EXPECT_EQ(add_section_plane_text_attr(&block, kPlane, "B"), -2);
  EXPECT_EQ(attr_text(), "A");
  EXPECT_EQ(slot_attributes(&block, kPlane)->count, 1);
  // An entity with a list of its own gets the attribute appended.
  attribute_value v;
  v.i = 3;
  attribute_group g;
  g.code = 99, g.name = "X", g.kind = 'i', g.count = 1, g.cells = &v;
  block.slots[0].attrs = create_attributes(1900, 1, &g);
  EXPECT_EQ(add_section_plane_text_attr(&block, 0, "C"), 0);
  EXPECT_EQ(slot_attributes(&block, 0)->count, 2);
  EXPECT_EQ(slot_attributes(&block, 0)->items[0].code, 99);
  EXPECT_EQ(add_section_plane_text_attr(&block, 5, "D"), -1);
}

TEST_F(cutting_plane_text, without_a_vehicle_only_the_attribute_is_there) {
  default_text_tag = NULL_TAG;
  ASSERT_EQ(add_section_plane_text_attr(&block, kPlane, "A"), 0);
  int next = 2;
  const double o[3] = {0, 0, 0}, m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_EQ(add_pmi_cutting_plane_stroke_text(&block, &next, kPlane, o, m, 5, 1, "A"), -1);
  EXPECT_TRUE(logged("ERROR: can't process Cutting Plane Text  -no text default (Contact Corvane)"));
  EXPECT_EQ(next, 2);
  EXPECT_EQ(plane->ngraphics, 0);
  EXPECT_EQ(attr_text(), "A");
  EXPECT_FALSE(called("UF_DRF_render_text"));
}

TEST_F(cutting_plane_text, a_letter_of_size_5_is_laid_out_7_5_high_5_long) {
  nx_drf_draft_aid_text_info b;
  b.num_lines = 3;
  shape_cutting_plane_text_block(&b, "A", 5, 2);
  EXPECT_EQ(b.text_type, 1);
  EXPECT_EQ(b.text_font, 2);
  EXPECT_EQ(b.size, 5);
  EXPECT_EQ(b.height, 7.5);
  EXPECT_EQ(b.length, 5);
  EXPECT_EQ(b.num_lines, 1);
  shape_cutting_plane_text_block(&b, "AB", 2, 1);
  EXPECT_EQ(b.length, 4);
}

// The letter's glyph box becomes four line pcurves lying in the cutting plane, its lower
// left at the 3D origin, along the plane's X and Y axes; the plane's dimension2 names them.
TEST_F(cutting_plane_text, the_strokes_become_pcurves_in_the_plane) {
  int next = 2;
  const double o[3] = {5, 10, 20};
  const double m[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};  // X = y axis, Y = z axis, Z = x axis
  ASSERT_EQ(add_pmi_cutting_plane_stroke_text(&block, &next, kPlane, o, m, 5, 1, "A"), 0);
  EXPECT_TRUE(logged("INFO :\tProcessing CuttingPlane Symbol Text 'A'"));
  ASSERT_EQ(next, 6);
  ASSERT_EQ(plane->ngraphics, 4);
  int n = 0;
  nx_drf_draft_aid_text_info* info = nullptr;
  ASSERT_EQ(UF_DRF_ask_draft_aid_text_info(vehicle, &n, &info), 0);
  const double w = 5 * info[0].aspect_ratio;
  UF_DRF_free_text(n, &info);
  const double X[3] = {0, 1, 0}, Y[3] = {0, 0, 1};
  // Box corners anticlockwise from the lower left.
  const double u[5] = {0, w, w, 0, 0}, v[5] = {0, 0, 5, 5, 0};
  for (int k = 0; k < 4; ++k) {
    const gco::graphics* g = plane->graphics[k];
    EXPECT_EQ(g->type, 2);
    EXPECT_EQ(g->sub_type, 3);
    const int id = g->dim_graphics.dim_pcurve;
    EXPECT_EQ(id, 2 + k);
    const double params[3] = {0, 0.5, 1};
    double p[9];
    ASSERT_EQ(eval_gco_curve(&block, id, 3, params, 1, p), 0) << k;
    for (int s = 0; s < 3; ++s) {
      const double t = params[s];
      const double a = u[k] + t * (u[k + 1] - u[k]), b = v[k] + t * (v[k + 1] - v[k]);
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[3 * s + c], o[c] + a * X[c] + b * Y[c], 1e-9) << k << " " << s;
    }
  }
  EXPECT_EQ(matrix_of(vehicle), vehicle_matrix);
  const std::vector<std::string> edits = args_of("UF_CSYS_edit_matrix_of_object");
  ASSERT_EQ(edits.size(), 2u);
  EXPECT_NE(edits[0], own_edit);
  EXPECT_EQ(edits[1], own_edit);
  EXPECT_LT(call_index("UF_CSYS_edit_matrix_of_object"), call_index("UF_DRF_render_text"));
}

// The vehicle's text information fails: -1, no curves, the vehicle's own matrix back.
TEST_F(cutting_plane_text, a_vehicle_without_text_fails_and_gets_its_matrix_back) {
  ASSERT_EQ(nxk_fault("UF_DRF_ask_draft_aid_text_info", 1, NXK_ERR_BAD_TAG, 0), 0);
  int next = 2;
  const double o[3] = {0, 0, 0}, m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_EQ(add_pmi_cutting_plane_stroke_text(&block, &next, kPlane, o, m, 5, 1, "A"), -1);
  EXPECT_TRUE(logged("ERROR: can't process CuttingPlane Symbol Text - no def parms - (Contact Corvane)"));
  EXPECT_EQ(next, 2);
  EXPECT_EQ(plane->ngraphics, 0);
  const std::vector<std::string> edits = args_of("UF_CSYS_edit_matrix_of_object");
  ASSERT_EQ(edits.size(), 2u);
  EXPECT_NE(edits[0], own_edit);
  EXPECT_EQ(edits[1], own_edit);
  EXPECT_EQ(matrix_of(vehicle), vehicle_matrix);
}

// A plane matrix NX refuses: -1, and the vehicle was never moved.
TEST_F(cutting_plane_text, a_plane_without_a_matrix_fails) {
  int next = 2;
  const double o[3] = {0, 0, 0}, m[9] = {1, 0, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_EQ(add_pmi_cutting_plane_stroke_text(&block, &next, kPlane, o, m, 5, 1, "A"), -1);
  EXPECT_FALSE(called("UF_CSYS_edit_matrix_of_object"));
  EXPECT_EQ(matrix_of(vehicle), vehicle_matrix);
  // A slot without a dimension2 is refused before NX is asked anything.
  EXPECT_EQ(add_pmi_cutting_plane_stroke_text(&block, &next, 0, o, m, 5, 1, "A"), -1);
}

}  // namespace
