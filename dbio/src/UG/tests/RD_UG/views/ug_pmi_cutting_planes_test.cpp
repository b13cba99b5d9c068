// Cutting-plane symbols of PMI section views: the plane outline over the model extents for
// several extension factors and planes, the arrows (shafts, heads, where the text goes), the
// counts of graphics and entities, the name rule, owner views, and the ways out (no symbol
// settings, an exception, a full block).

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dbio/src/UG/RD_UG/objects/ug_csys_utils.h"
#include "dbio/src/UG/RD_UG/views/ug_pmi_cutting_planes.h"
#include "dbio/src/UG/RD_UG/ug_read_root.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/pcurve.h"
#include "gco/records/view_3d.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/bspline_eval.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

struct pt {
  double x, y, z;
};

struct ug_pmi_cutting_planes : ug_fixture {
  tag_t part = 0, body = 0, section_view = 0;
  std::string section;
  gco_block b;
  int symbol = -1, view_slot = -1;
  const double text_origin[3] = {1, 2, 0};
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    start();
    ASSERT_EQ(UF_PART_new(path("p.prt").c_str(), UF_PART_metric, &part), 0);
    const double corner[3] = {-5, -2, 0};
    char* lens[3] = {const_cast<char*>("20"), const_cast<char*>("10"), const_cast<char*>("3")};
    tag_t f = 0;
    ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    ASSERT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
    const double lo[3] = {-5, -2, 0}, hi[3] = {15, 8, 3};
    for (int i = 0; i < 3; ++i) ug_model_extents[i] = lo[i], ug_model_extents[3 + i] = hi[i];
    ASSERT_EQ(grow_gco_block(&b, 64), 0);
  }
  void TearDown() override {
    free_gco_block(&b);
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
  // A lightweight section through `origin` with `normal`, its symbol settings.
  void make_section(const double origin[3], const double normal[3], const nxk_section_symbol& s) {
    NXOpen::Part* p = NXOpen::Session::GetSession()->Parts()->Display();
    ASSERT_NE(p, nullptr);
    auto* builder = p->PmiManager()->PmiLightweightSections()->CreateLightweightSectionBuilder(nullptr);
    builder->SetViewName("SECTION");
    builder->SetOrigin(NXOpen::Point3d(origin[0], origin[1], origin[2]));
    builder->SetNormal(NXOpen::Vector3d(normal[0], normal[1], normal[2]));
    builder->AddObjectsToSection({dynamic_cast<NXOpen::NXObject*>(NXOpen::NXObjectManager::Get(body))});
    builder->Commit();
    section = builder->SectionName().Text();
    section_view = builder->SectionView()->Tag();
    builder->Destroy();
    ASSERT_EQ(nxk_set_section_symbol(part, section.c_str(), s), 0);
  }
  int put(int id, int type, void* record) {
    const int i = b.count++;
    b.slots[i].id = id;
    b.slots[i].header = create_entity_header(600, type, 7, 'm', 'y', 'y', 'n');
    b.slots[i].record = record;
    return i;
  }
  // The symbol annotation (text at text_origin, colour 42) and its owner view.
  void make_block(int views = 1, const char* tag = nullptr) {
    put(500, GCO_POINT, nullptr);
    gco::dimension2* d = create_dimension2(0);
    d->dim_type = 30;
    gco::Gco_char_block2* t = create_dim2_char_block(0);
    for (int i = 0; i < 3; ++i) t->origin[i] = text_origin[i];
    gco::stxt* st = create_dim2_text(0);
    st->params.colour = 42;
    append_dim2_stxt(t, st);
    append_dim2_text(d, t);
    symbol = put(600, GCO_DIMENSION2, d);
    if (tag) {
      ASSERT_EQ(add_tag_attr(&b, symbol, tag), 0);
    }
    cutting_plane_slots.push_back(symbol);
    for (int v = 0; v < views; ++v) view_slot = add_view(text_origin);
  }
  int add_view(const double origin[3]) {
    const int v = put(section_view, GCO_VIEW_3D, create_view_3d(3401, "SECTION", nullptr, nullptr, nullptr));
    EXPECT_EQ(add_double_arr_attribute_k_u(&b, v, UG_SECTION_PLANE_ORIGIN_CODE, "SECTION_PLANE_ORIGIN", 3, origin, 'k'),
              0);
    return v;
  }
  gco::dimension2* rec() { return static_cast<gco::dimension2*>(b.slots[symbol].record); }
  int run() {
    int top = b.count;
    const int r = process_pmi_cutting_plane_symbols(&b, &top, view_slot);
    EXPECT_EQ(top, b.count);
    return r;
  }
  // The outline corners: the starts of the four outline graphics.
  std::vector<pt> outline() {
    std::vector<pt> out;
    gco::dimension2* d = rec();
    for (int i = 0; i < d->ngraphics; ++i)
      if (d->graphics[i]->type == 11 && d->graphics[i]->sub_type == 0)
        out.push_back({d->graphics[i]->dim_graphics.dim_line.start.x, d->graphics[i]->dim_graphics.dim_line.start.y, 0});
    return out;
  }
  // The two ends of the pcurve a graphic names, sampled.
  std::pair<pt, pt> ends(const gco::graphics* g) {
    EXPECT_EQ(g->sub_type, 3);
    const int at = g->dim_graphics.dim_pcurve;
    EXPECT_EQ(b.slots[at].header->type, GCO_PCURVE);
    EXPECT_EQ(b.slots[at].header->subordinate, 'g');
    EXPECT_EQ(b.slots[at].header->layer, 7);
    EXPECT_EQ(b.slots[at].id, 0);
    const double u[3] = {0, 0.5, 1};
    double p[9] = {};
    EXPECT_EQ(eval_pcurve_points(static_cast<gco::pcurve*>(b.slots[at].record), 3, u, 1, p), 0);
    // A straight line: the midpoint halfway.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[3 + k], (p[k] + p[6 + k]) / 2, 1e-9);
    return {{p[0], p[1], p[2]}, {p[6], p[7], p[8]}};
  }
  static void expect_pt(pt got, pt want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
    EXPECT_NEAR(got.z, want.z, 1e-9) << what;
  }
  std::string tag_text() {
    std::string t;
    get_tag_attr(&b, symbol, t);
    return t;
  }
};

const double kZ[3] = {0, 0, 1};
const double kOrigin[3] = {0, 0, 0};

TEST_F(ug_pmi_cutting_planes, the_outline_spans_the_model_by_the_extension_factors) {
  struct row {
    const char* factor;
    pt c1, c3;
  };
  // W = (20, 10): 5 % is 1 and 0.5 on each side; 0 the extents; -5 inside them.
  const row rows[] = {{nullptr, {-6, -2.5, 0}, {16, 8.5, 0}},
                      {"10", {-7, -3, 0}, {17, 9, 0}},
                      {"0", {-5, -2, 0}, {15, 8, 0}},
                      {"-5", {-4, -1.5, 0}, {14, 7.5, 0}},
                      {"ten", {-5, -2, 0}, {15, 8, 0}}};  // no number: 0
  // The plane's own square lies elsewhere in the plane: only its offset carries over.
  const double origin[3] = {300, -40, 0};
  make_section(origin, kZ, nxk_section_symbol());
  forget_cutting_plane_factor_report();
  for (const row& r : rows) {
    env("QV_PMI_CUTTING_PLANE_X_FAC", r.factor);
    env("QV_PMI_CUTTING_PLANE_Y_FAC", r.factor);
    free_gco_block(&b);
    ASSERT_EQ(grow_gco_block(&b, 64), 0);
    cutting_plane_slots.clear();
    make_block();
    EXPECT_EQ(run(), 0) << log();
    const std::vector<pt> c = outline();
    ASSERT_EQ(c.size(), 4u) << (r.factor ? r.factor : "default");
    const std::string what = r.factor ? r.factor : "default";
    expect_pt(c[0], {r.c1.x, r.c1.y, 0}, what);
    expect_pt(c[1], {r.c3.x, r.c1.y, 0}, what);
    expect_pt(c[2], {r.c3.x, r.c3.y, 0}, what);
    expect_pt(c[3], {r.c1.x, r.c3.y, 0}, what);
    const gco::graphics* g = rec()->graphics[0];
    EXPECT_EQ(g->colour, 10);
    EXPECT_EQ(g->line_font, 7);
    EXPECT_EQ(g->line_density, 2);
    EXPECT_EQ(g->line_width, -1.0);
    EXPECT_EQ(g->dim_graphics.dim_line.end.x, rec()->graphics[1]->dim_graphics.dim_line.start.x);
  }
  // Reported once, when a factor is first found set: the values above 0 of the "10" row.
  EXPECT_TRUE(logged("INFO : PMI CuttingPlane extension X factor = 10.000000 (default = 5.0) to 10.000000\n"));
  EXPECT_TRUE(logged("INFO : PMI CuttingPlane extension Y factor = 10.000000 (default = 5.0) to 10.000000\n"));
  EXPECT_FALSE(logged("factor = 0.000000"));
}

TEST_F(ug_pmi_cutting_planes, arrows_point_along_minus_z_from_or_to_the_outline_corners) {
  struct row {
    int direction;
    pt start, tip, text;  // of the arrow at P1' = (-6, -2.5, 0); L = 5
  };
  const row rows[] = {{1, {-6, -2.5, 0}, {-6, -2.5, -15}, {-6, -2.5, -25}},
                      {2, {-6, -2.5, 15}, {-6, -2.5, 0}, {-6, -2.5, -10}}};
  for (const row& r : rows) {
    nxk_section_symbol s;
    s.arrow_direction = r.direction;
    s.text = "B";
    if (section.empty()) {
      const double in_plane[3] = {30, 40, 0};
      make_section(in_plane, kZ, s);
    } else {
      ASSERT_EQ(nxk_set_section_symbol(part, section.c_str(), s), 0);
    }
    free_gco_block(&b);
    ASSERT_EQ(grow_gco_block(&b, 64), 0);
    cutting_plane_slots.clear();
    make_block();
    const int top = b.count;
    ASSERT_EQ(run(), 0);
    gco::dimension2* d = rec();
    ASSERT_EQ(d->ngraphics, 8);  // four outline lines, four arrow lines
    EXPECT_EQ(b.count, top + 4);
    const std::string what = "direction " + std::to_string(r.direction);
    const auto shaft = ends(d->graphics[4]);
    expect_pt(shaft.first, r.start, what + " shaft start");
    expect_pt(shaft.second, r.tip, what + " shaft end");
    EXPECT_EQ(d->graphics[4]->colour, 2119527);
    EXPECT_EQ(d->graphics[4]->line_width, 10.0);
    EXPECT_EQ(d->graphics[4]->line_font, 7);
    // The head: from the tip back along +Z by L, L / 3 either side along X, then across.
    const pt g1{r.tip.x + 5.0 / 3, r.tip.y, r.tip.z + 5}, g2{r.tip.x - 5.0 / 3, r.tip.y, r.tip.z + 5};
    const auto h1 = ends(d->graphics[5]), h2 = ends(d->graphics[6]), h3 = ends(d->graphics[7]);
    expect_pt(h1.first, r.tip, what), expect_pt(h1.second, g1, what);
    expect_pt(h2.first, r.tip, what), expect_pt(h2.second, g2, what);
    expect_pt(h3.first, g1, what), expect_pt(h3.second, g2, what);
    for (int k = 5; k < 8; ++k) {
      EXPECT_EQ(d->graphics[k]->colour, 42);
      EXPECT_EQ(d->graphics[k]->line_font, 1);
      EXPECT_EQ(d->graphics[k]->type, -1);
    }
    // With a text vehicle the symbol text is stroked 2L past the tip along -Z.
    std::string row_text = "V";
    char* rows_text[] = {row_text.data()};
    const double vo[3] = {200, 200, 0};
    ASSERT_EQ(UF_DRF_create_note(1, rows_text, vo, 0, &default_text_tag), 0);
    ug_read_state.debug = 1;
    free_gco_block(&b);
    ASSERT_EQ(grow_gco_block(&b, 64), 0);
    cutting_plane_slots.clear();
    make_block();
    ASSERT_EQ(run(), 0);
    char line[120];
    std::snprintf(line, sizeof line, "INFO : PMI Cutting Plane Text 3D org = (%f %f %f)\n", r.text.x, r.text.y,
                  r.text.z);
    EXPECT_TRUE(logged(line)) << what;
    EXPECT_GT(rec()->ngraphics, 8) << what;
    ug_read_state.debug = 0;
    default_text_tag = NULL_TAG;
  }
  // The text frame: the plane's axes as columns, the origin in plane coordinates.
  const gco::Gco_char_block2* t = rec()->text[0];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(t->orient[i][j], i == j ? 1 : 0, 1e-12);
  EXPECT_NEAR(t->origin[0], 1, 1e-12);
  EXPECT_NEAR(t->origin[1], 2, 1e-12);
  std::string text;
  EXPECT_EQ(get_text_attribute(&b, symbol, 20161221, text), 0);
  EXPECT_EQ(text, "B");
}

TEST_F(ug_pmi_cutting_planes, a_tilted_plane_maps_the_extents_and_the_text_frame) {
  // Normal +Y through y = 4: X = (1, 0, 0), Y = (0, 0, -1), Z = (0, 1, 0); U p = (x, -z, y).
  env("QV_PMI_CUTTING_PLANE_X_FAC", "0");
  env("QV_PMI_CUTTING_PLANE_Y_FAC", "0");
  const double origin[3] = {0, 4, 0}, normal[3] = {0, 1, 0};
  make_section(origin, normal, nxk_section_symbol());
  make_block();
  // Another part is the work part: the section's plane is made in its own part all the same.
  tag_t other = 0;
  ASSERT_EQ(UF_PART_new(path("other.prt").c_str(), UF_PART_metric, &other), 0);
  ASSERT_EQ(UF_PART_set_display_part(part), 0);
  ASSERT_EQ(UF_ASSEM_set_work_part(other), 0);
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(UF_ASSEM_ask_work_part(), other);
  const std::vector<pt> c = outline();
  ASSERT_EQ(c.size(), 4u);
  expect_pt(c[0], {-5, -3, 0}, "P1'");
  expect_pt(c[2], {15, 0, 0}, "P3'");
  // The arrow starts at P1' = M (-5, -3, 4) = (-5, 4, 3) and points along -Z = -y.
  const auto shaft = ends(rec()->graphics[4]);
  expect_pt(shaft.first, {-5, 4, 3}, "start");
  expect_pt(shaft.second, {-5, -11, 3}, "tip");
  const gco::Gco_char_block2* t = rec()->text[0];
  const double m[3][3] = {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(t->orient[i][j], m[i][j], 1e-12) << i << j;
  expect_pt({t->origin[0], t->origin[1], t->origin[2]}, {1, 0, 2}, "text origin");
}

TEST_F(ug_pmi_cutting_planes, two_arrows_two_owner_views_and_the_name_rule) {
  nxk_section_symbol s;
  s.two_arrows = 1;
  make_section(kOrigin, kZ, s);
  make_block(1, "PMI SECTION(3)");
  const int top = b.count;
  ASSERT_EQ(run(), 0);
  ASSERT_EQ(rec()->ngraphics, 12);
  EXPECT_EQ(b.count, top + 8);
  expect_pt(ends(rec()->graphics[8]).first, {16, 8.5, 0}, "second arrow at P3'");
  EXPECT_EQ(tag_text(), "Cutting Plane Symbol A (3)");
  // Two owner views complete the symbol twice; a TAG without "(" becomes the name alone.
  free_gco_block(&b);
  ASSERT_EQ(grow_gco_block(&b, 64), 0);
  cutting_plane_slots.clear();
  s.two_arrows = 0;
  ASSERT_EQ(nxk_set_section_symbol(part, section.c_str(), s), 0);
  make_block(2, "OLD NAME");
  view_slot -= 1;
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(rec()->ngraphics, 16);
  EXPECT_EQ(tag_text(), "Cutting Plane Symbol A ");
  // No TAG: the name becomes one.
  free_gco_block(&b);
  ASSERT_EQ(grow_gco_block(&b, 64), 0);
  cutting_plane_slots.clear();
  make_block();
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(tag_text(), "Cutting Plane Symbol A ");
  // The datum planes the builders made are undone again.
  tag_t o = 0;
  EXPECT_EQ(UF_OBJ_cycle_objs_in_part(part, UF_datum_plane_type, &o), 0);
  EXPECT_EQ(o, 0);
}

TEST_F(ug_pmi_cutting_planes, symbols_without_an_owner_or_settings_stay_as_made) {
  struct row {
    const char* what;
    int show_clip, display;
    double view_x;  // the view's section plane origin x; the text is at x = 1
  };
  const row rows[] = {{"clip not shown", 0, 1, 1}, {"symbol not displayed", 1, 0, 1}, {"no owner", 1, 1, 1.01}};
  for (const row& r : rows) {
    nxk_section_symbol s;
    s.show_clip = r.show_clip;
    s.display = r.display;
    if (section.empty())
      make_section(kOrigin, kZ, s);
    else
      ASSERT_EQ(nxk_set_section_symbol(part, section.c_str(), s), 0);
    free_gco_block(&b);
    ASSERT_EQ(grow_gco_block(&b, 64), 0);
    cutting_plane_slots.clear();
    make_block(0);
    const double o[3] = {r.view_x, 2, 0};
    view_slot = add_view(o);
    const int top = b.count;
    EXPECT_EQ(run(), 0) << r.what;
    EXPECT_EQ(rec()->ngraphics, 0) << r.what;
    EXPECT_EQ(b.count, top) << r.what;
    std::string tag;
    EXPECT_NE(get_tag_attr(&b, symbol, tag), 0) << r.what;
  }
  // A view at the origin whose name holds no lightweight section is passed over too.
  free_gco_block(&b);
  ASSERT_EQ(grow_gco_block(&b, 64), 0);
  cutting_plane_slots.clear();
  make_block(0);
  tag_t top_view = 0;
  ASSERT_EQ(UF_VIEW_ask_tag_of_view_name("Top", &top_view), 0);
  view_slot = put(top_view, GCO_VIEW_3D, create_view_3d(3401, "Top", nullptr, nullptr, nullptr));
  ASSERT_EQ(add_double_arr_attribute_k_u(&b, view_slot, UG_SECTION_PLANE_ORIGIN_CODE, "SECTION_PLANE_ORIGIN", 3,
                                         text_origin, 'k'),
            0);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(rec()->ngraphics, 0);
  EXPECT_TRUE(called("PmiLightweightSectionCollection::FindObject"));
  // Entries that name no symbol are passed over; no entries at all give -1.
  cutting_plane_slots = {-1, 0, 9999};
  EXPECT_EQ(run(), 0);
  cutting_plane_slots.clear();
  EXPECT_EQ(run(), -1);
}

TEST_F(ug_pmi_cutting_planes, an_exception_ends_the_pass_and_a_full_block_drops_the_arrow) {
  nxk_section_symbol s;
  s.two_arrows = 1;
  make_section(kOrigin, kZ, s);
  make_block();
  ASSERT_EQ(nxk_fault("LightweightSectionBuilder::CreateDatumPlane", 1, 990001, 0), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(run(), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("ERROR : Exception thrown in 'process_pmi_cutting_plane_symbols' : Message : "), 0u) << out;
  EXPECT_NE(out.find(" Code : 990001\n"), std::string::npos) << out;
  EXPECT_EQ(rec()->ngraphics, 0);
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
  // Room for one arrow of two: the second is not drawn, and the read fails.
  const int top = b.count;
  const int capacity = b.capacity;
  b.capacity = top + 7;  // the slots past it stay untouched
  ASSERT_EQ(run(), 0);
  b.capacity = capacity;
  EXPECT_EQ(rec()->ngraphics, 8);
  EXPECT_EQ(b.count, top + 4);
  EXPECT_TRUE(logged("Error - No more GCO space for cutting plane symbol " + std::to_string(symbol) + "\n"));
  EXPECT_EQ(ug_read_state.error_flag, 1);
}

}  // namespace
