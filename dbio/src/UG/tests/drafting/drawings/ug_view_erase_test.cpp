// Model entities erased in a drawing view (entity-type mask, visibility bitmask, ENT_VIS_ATTR)
// as NX view-dependent erase edits, and the direction test of NX edges.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/drawings/ug_drawings.h"
#include "dbio/src/UG/drafting/drawings/ug_view_erase.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/records/view.h"
#include "gco/geometry_services.h"
#include "gco/typed_attributes.h"
#include "geometry/geometry_services_install.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"
#include "ug_block_fixture.h"

namespace {

// Checks which model entities get an erase edit in the NX view Front, and whether an NX curve runs
// in the direction of its GCO entity. The erase tests usually put a view at index 1 and beside it
// an entity whose second_id is its NX tag, call erase_ent_in_view_ug, and then ask NX for the
// object's view-dependent edits. That routine is not given the name of the NX view to edit; it
// takes it from ug_current_view_name(), so SetUp has to set the name first.
const uint16_t kAll[16] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                           0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

struct view_erase_test : ug_fixture {
  ugtest::fixture_block block;
  tag_t part = 0;
  double units = run_options.units_factor;
  void SetUp() override {
    ug_fixture::SetUp();
    // The geometry services are global. TearDown takes them out again, so that a test which
    // expects none does not find these.
    install_geometry_layer_services();
    start();
    ASSERT_EQ(UF_PART_new(path("e.prt").c_str(), UF_PART_metric, &part), 0);
    ug_current_view_name() = "Front";
  }
  void TearDown() override {
    run_options.units_factor = units;
    install_geometry_services(nullptr);
    ug_fixture::TearDown();
  }
  // View number 4 at gco id 1 (slot id 501) with the given entity mask.
  void view(const uint16_t* entity_mask = kAll) {
    // ENT_VIS_ATTR refers to the view number, 4, and not to the index 1 or the slot id 501.
    block.put(1, 501, GCO_VIEW,
              create_view(1600, "V", 4, 0, 0, 0, 100, 100, -10, 10, 1, 1, 0, 0, nullptr, 256, kAll, 256, entity_mask));
  }
  tag_t line(double x0 = 0, double y0 = 0, double x1 = 10, double y1 = 0) {
    nx_curve_line l;
    l.start_point[0] = x0;
    l.start_point[1] = y0;
    l.end_point[0] = x1;
    l.end_point[1] = y1;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    return t;
  }
  // A GCO string at gco_id with NX object `tag`.
  void string_entity(int gco_id, tag_t tag, double x0 = 0, double x1 = 10) {
    const double pts[6] = {x0, 0, 0, x1, 0, 0};
    block.put(gco_id, gco_id + 500, GCO_STRING, create_string({{302, 2, pts}})).second_id = static_cast<int>(tag);
  }
  // ENT_VIS_ATTR on gco_id: view number, segments, parameters, font; `values` cells.
  void vis_attr(int gco_id, int view_number, double p0, double p1, int font, int values = 7) {
    // The cells are view number, start segment and parameter, end segment and parameter, font and
    // a last 1. A count below 7 cuts the attribute short, and the guards at the end keep the two
    // rewritten parameters within that count.
    attribute_value cells[7];
    cells[0].i = view_number;
    cells[1].i = 0;
    cells[2].d = p0;
    cells[3].i = 0;
    cells[4].d = p1;
    cells[5].i = font;
    cells[6].i = 1;
    attribute_group g;
    g.code = 2;
    g.name = "ENT_VIS_ATTR";
    g.kind = 'i';
    g.count = values;
    g.cells = cells;
    attributes* list = create_attributes(1900, 1, &g);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(attach_attributes(&block.b, gco_id, list), 0);
    free_attributes(&list);
    // The two parameters are reals in their cells, as the file reader leaves them.
    attributes* a = block.b.slots[gco_id].attrs;
    attribute& last = a->items[a->count - 1];
    if (values > 2) last.values[2].d = p0;
    if (values > 4) last.values[4].d = p1;
  }
  // 1 when the object has an erase edit (font 0) in view "Front".
  int erased_in_front(tag_t object) {
    tag_t front = 0;
    UF_VIEW_ask_tag_of_view_name("Front", &front);
    int n = 0;
    nx_vde_data* d = nullptr;
    // A failed query gives -1, which matches neither an expected 0 nor 1. The array can also hold
    // edits for other views or with other fonts, so both are compared. It is NX memory and goes
    // back through UF_free.
    if (UF_VIEW_ask_vde_data(object, &n, &d) != 0) return -1;
    int erased = 0;
    for (int i = 0; i < n; ++i) erased |= d[i].view == front && d[i].font == 0;
    UF_free(d);
    return erased;
  }
  int uc6400_calls() {
    int n = 0;
    for (const auto& r : routines()) n += r == "uc6400";
    return n;
  }
};

TEST_F(view_erase_test, string_erased_by_either_of_its_mask_types) {
  uint16_t mask[16];
  std::memcpy(mask, kAll, sizeof mask);
  // Byte 8 covers types 64 to 71, and 70 % 8 = 6 gives 1 << 1, so the byte is 0xFD and type 70
  // alone is erased.
  reinterpret_cast<unsigned char*>(mask)[8] = static_cast<unsigned char>(0xFF & ~(1 << (7 - 70 % 8)));  // type 70
  view(mask);
  const tag_t a = line(), b = line(0, 5, 10, 5);
  string_entity(2, a);
  block.put(3, 503, GCO_POINT, create_point(100, 1, 1, 0)).second_id = static_cast<int>(b);
  EXPECT_EQ(erase_ent_in_view_ug(&block.b, 1, 2, 0), 0) << log();
  EXPECT_EQ(erase_ent_in_view_ug(&block.b, 1, 3, 0), 0);
  EXPECT_EQ(erased_in_front(a), 1);
  EXPECT_EQ(erased_in_front(b), 0) << "type 2 is shown";
  // A block whose source says so does not consult the mask.
  const tag_t c = line(0, 9, 10, 9);
  string_entity(4, c);
  // Set after the first two calls, because from here on the mask is ignored for the whole block.
  block.b.aux = 1;
  EXPECT_EQ(erase_ent_in_view_ug(&block.b, 1, 4, 0), 0);
  EXPECT_EQ(erased_in_front(c), 0);
  EXPECT_EQ(run_status.write_status, 0);
}

TEST_F(view_erase_test, totally_blanked_by_ent_vis_attr) {
  struct row {
    int view;
    double p0, p1;
    int font, values, want;
  };
  // Only blanking of the whole curve counts: 0.00005 and 0.99995 each lie 0.00005 from an end,
  // inside the tolerance, while 0.2 does not. The view number has to match and the font has to be
  // 0 as well.
  const row rows[] = {
      {4, 0.00005, 0.99995, 0, 7, 1},  // within 0.0001 of the whole curve
      {4, 0.2, 1.0, 0, 7, 0},          // a part only
      {5, 0.0, 1.0, 0, 7, 0},          // another view
      {4, 0.0, 1.0, 2, 7, 0},          // shown in another font
      {4, 0.0, 1.0, 0, 5, 0},          // fewer than seven values: passed over
  };
  int id = 2;
  for (const row& r : rows) {
    string_entity(id, 0);
    vis_attr(id, r.view, r.p0, r.p1, r.font, r.values);
    EXPECT_EQ(is_ent_blanked_in_view(0, &block.b, block.b.count, id, 4), r.want) << id;
    ++id;
  }
  // An edge takes its curve's attributes.
  string_entity(10, 0);
  vis_attr(10, 4, 0, 1, 0);
  const int32_t faces[1] = {0};
  const int32_t vertices[2] = {12, 13};
  // The edge lies on curve 10 and has no attributes of its own. Vertices 12 and 13 are not in the
  // block; the answer does not need them.
  block.put(11, 511, GCO_EDGE, create_edge(2200, 10, 1, faces, vertices));
  EXPECT_EQ(is_ent_blanked_in_view(0, &block.b, block.b.count, 11, 4), 1);
}

TEST_F(view_erase_test, open_solid_with_one_blanked_face_is_erased_whole) {
  view();
  tag_t body = 0;
  ASSERT_EQ(nxk_make_object(part, UF_solid_type, UF_solid_body_subtype, &body), 0);
  const int32_t nfaces[1] = {2};
  const int32_t faceid[2] = {3, 4};
  block.put(2, 502, GCO_OSOLID, create_bsolid(2400, 0, 1, nfaces, faceid)).second_id = static_cast<int>(body);
  block.put(3, 503, GCO_FACE, create_face(0));
  block.put(4, 504, GCO_FACE, create_face(0));
  // Just the second face is blanked, and neither the solid nor the view's mask asks for an erase.
  // The edit lands on the body, the one entity here with an NX tag.
  vis_attr(4, 4, 0, 1, 0);
  EXPECT_EQ(erase_ent_in_view_ug(&block.b, 1, 2, 0), 0) << log();
  EXPECT_EQ(erased_in_front(body), 1);
}

TEST_F(view_erase_test, face_of_an_erased_body_and_a_feature_erased_through_its_body) {
  view();
  const double corner[3] = {0, 0, 0};
  char l10[] = "10";
  char* const sizes[3] = {l10, l10, l10};
  tag_t feature = 0, body = 0;
  ASSERT_EQ(UF_MODL_create_block1(0, corner, sizes, &feature), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(feature, &body), 0);
  // The feature: NX answers 3, so its body is erased.
  block.put(2, 502, GCO_BSOLID, create_bsolid(0)).second_id = static_cast<int>(feature);
  // The bits go by index: 2 is the solid and 3 the face that is added further down. Both are
  // marked as erased.
  ASSERT_EQ(add_view_vis_bitmask(&block.b, 1, 16, 1), 0);
  ASSERT_EQ(set_view_vis_bit(&block.b, 1, 2, 0), 0);
  ASSERT_EQ(set_view_vis_bit(&block.b, 1, 3, 0), 0);
  EXPECT_EQ(erase_ent_in_view_ug(&block.b, 1, 2, 0), 0) << log();
  EXPECT_EQ(erased_in_front(body), 1);
  EXPECT_EQ(run_status.write_status, 0);
  // A face of that body is not erased again.
  nx_list_p faces = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_faces(body, &faces), 0);
  tag_t face = 0;
  ASSERT_EQ(UF_MODL_ask_list_item(faces, 0, &face), 0);
  UF_MODL_delete_list(&faces);
  block.put(3, 503, GCO_FACE, create_face(0)).second_id = static_cast<int>(face);
  EXPECT_EQ(is_parent_body_erased(&block.b, 3, face, "Front"), 1);
  // The face's own bit is clear too, so without the look at its parent body another edit would be
  // made. Clearing the calls lets the count show this one erase attempt alone.
  nxk_clear_calls();
  EXPECT_EQ(erase_ent_in_view_ug(&block.b, 1, 3, 0), 0);
  EXPECT_EQ(uc6400_calls(), 0);
  EXPECT_EQ(is_parent_body_erased(&block.b, 3, 0, "Front"), -1);
}

TEST_F(view_erase_test, occurrence_contents_but_its_bodies) {
  tag_t child = 0, body = 0;
  // The new part becomes the work part, so the two lines and the body land in c.prt. It is saved
  // before the display returns to the first part, so that its file is there to be added as a
  // component.
  ASSERT_EQ(UF_PART_new(path("c.prt").c_str(), UF_PART_metric, &child), 0);
  line();
  line(0, 1, 5, 1);
  ASSERT_EQ(nxk_make_object(child, UF_solid_type, UF_solid_body_subtype, &body), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_set_display_part(part), 0);
  const double origin[3] = {0, 0, 0};
  const double axes[6] = {1, 0, 0, 0, 1, 0};
  tag_t instance = 0;
  nx_load_status status;
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(part, path("c.prt").c_str(), "Entire Part", "C", origin, axes, 1, &instance,
                                          &status),
            0);
  tag_t* children = nullptr;
  ASSERT_EQ(UF_ASSEM_ask_part_occ_children(UF_ASSEM_ask_root_part_occ(part), &children), 1);
  const tag_t occurrence = children[0];
  UF_free(children);
  nxk_clear_calls();
  EXPECT_EQ(erase_component_in_view_ug(occurrence, "Front", 1), 0) << nxk_call_log_text();
  EXPECT_EQ(uc6400_calls(), 2) << "the two lines, not the body";
  EXPECT_EQ(erase_component_in_view_ug(0, "Front", 1), 0);
}

TEST_F(view_erase_test, edge_direction_within_0_02_mm) {
  struct row {
    double units, start;
    int want;
  };
  // The gap times the units factor is held against 0.02 mm: 25.4 * 0.01 = 0.254 is too far, 25.4 *
  // 0.0005 = 0.0127 is near enough. The result is 1 for the same direction and -1 otherwise.
  const row rows[] = {{1.0, 0.01, 1}, {1.0, 0.03, -1}, {25.4, 0.01, -1}, {25.4, 0.0005, 1}};
  int id = 2;
  for (const row& r : rows) {
    run_options.units_factor = r.units;
    const tag_t nx = line(r.start, 0, 10, 0);
    string_entity(id, nx);
    EXPECT_EQ(match_edge_ends_ug(&block.b, id, nx), r.want) << r.units << " " << r.start;
    ++id;
  }
  // A GCO edge: its vertices' positions.
  block.put(20, 520, GCO_VERTEX, create_vertex(0));
  block.put(21, 521, GCO_VERTEX, create_vertex(0));
  // A start vertex at x = 10 makes the edge run against its curve, string 2, which goes from 0 to
  // 10. The line from 10.01 to 0 therefore matches and the one along the curve does not: the
  // vertices decide.
  block.rec<gco::vertex>(20)->org[0] = 10;
  const int32_t faces[1] = {0};
  const int32_t vertices[2] = {20, 21};
  block.put(22, 522, GCO_EDGE, create_edge(2200, 2, 1, faces, vertices));
  // The last row left 25.4, under which the gap of 0.01 in the next check would be too wide.
  run_options.units_factor = 1.0;
  EXPECT_EQ(match_edge_ends_ug(&block.b, 22, line(10.01, 0, 0, 0)), 1);
  EXPECT_EQ(match_edge_ends_ug(&block.b, 22, line(0, 0, 10, 0)), -1);
  // Running the other way, and an entity that is no curve.
  run_options.units_factor = 1.0;
  const tag_t back = line(10, 0, 0, 0);
  string_entity(id, back);
  EXPECT_EQ(match_edge_ends_ug(&block.b, id, back), -1);
  block.put(id + 1, 600, GCO_POINT, create_point(100, 0, 0, 0));
  // An entity that is no curve has no direction to compare, and counts as running the same way.
  EXPECT_EQ(match_edge_ends_ug(&block.b, id + 1, back), 1);
}

}  // namespace
