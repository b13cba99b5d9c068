// Hidden-line marks of a solid in drawing views (kwq): erased, partly erased and unmarked
// solids, edges outside a view, and dimension lines through circle centres.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "brep/tests/support/check_fixtures.h"
#include "dbio/src/rezur/kwq/kwq_hidden_lines.h"
#include "dbio/src/rezur/read/rezur_visibility.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/dimension2.h"
#include "gco/records/edge.h"
#include "gco/records/graphics.h"
#include "gco/records/view.h"
#include "gco/typed_attributes.h"
#include "geometry/tests/support/block_builders.h"
#include "geometry/tests/support/log_capture.h"

namespace {

// Builds one tetrahedron and one drawing view per test, marks curves as removed by hidden-line
// processing, and checks what the solid pass makes of those marks. The marks are HLRERASE
// attributes on curves and bits in the view's visibility mask. The pass turns them into either a
// cleared bit for the whole solid or a view-numbered attribute on it, and the marks on the curves
// are gone afterwards. A last test covers a separate pass that changes the sub type of dimension
// lines running through a circle centre.
constexpr int kView = 7;

class KwqHiddenLines : public ::testing::Test {
 protected:
  // Edges and curves are kept in step, so curves[i] is the curve under tet.edges[i]; the tests
  // rely on this when they mark both with one index. The view origin of (10, 10) shifts model
  // points, so vertex (1, 0, 0) lands at (11, 10).
  void SetUp() override {
    reset_run_state();
    reset_options();
    tet = checkfix::add_tetrahedron(&ob.b, GCO_BSOLID);
    for (int e : tet.edges) curves.push_back(checkfix::rec<gco::edge>(&ob.b, e)->curvid);
    gco::view* v = create_view(-1);
    v->number = kView;
    v->model_origin = {10, 10};
    view = blocks::add_entity(&ob.b, GCO_VIEW, 'n', v);
    // The mask is made 8 entries longer than the block is at this point. A set bit means visible,
    // so everything starts out unerased.
    ASSERT_EQ(add_view_vis_bitmask(&ob.b, view, ob.b.count + 8, 1), 0);
  }
  void TearDown() override { reset_options(); }
  gco::view* v() { return static_cast<gco::view*>(ob.b.slots[view].record); }
  // The first number of the pair is the view's own number, not its slot index, which is why kView
  // is used here and `view` elsewhere.
  void hlr_mark(int curve) {
    const int32_t pair[2] = {kView, 1};
    ASSERT_EQ(add_int_arr_attribute_u(&ob.b, curve, 102100, "HLRERASE", 2, pair), 0);
  }
  bool erased(int id) { return is_ent_erased_in_view(ob.b.slots[view].attrs, id) == 1; }
  int count_named(int id, const char* name) {
    const attributes* a = ob.b.slots[id].attrs;
    int n = 0;
    for (int k = 0; a && k < a->count; ++k) n += std::strcmp(a->items[k].name, name) == 0 ? 1 : 0;
    return n;
  }
  int count_vis(int id) {
    const attributes* a = ob.b.slots[id].attrs;
    int n = 0;
    for (int k = 0; a && k < a->count; ++k) n += a->items[k].code == ATTR_CODE_ENT_VIS ? 1 : 0;
    return n;
  }
  // Returns the result of the pass: 0 in the tests where the solid is untouched or wholly erased,
  // 1 where it is partly erased.
  int run() { return solid_hlr_in_views(&ob.b, tet.solid, 1, &view); }
  blocks::owned_block ob;
  testlog::captured_log log;
  checkfix::tet_ids tet;
  std::vector<int> curves;
  int view = -1;
};

// With no marks at all the pass must neither clear the solid's bit nor leave an attribute on it.
TEST_F(KwqHiddenLines, UnmarkedSolidKeepsItsVisibility) {
  EXPECT_EQ(run(), 0);
  EXPECT_FALSE(erased(tet.solid));
  EXPECT_EQ(count_named(tet.solid, "HLRERASE"), 0);
}

// A curve counts as erased (state 0) when it carries the mark and its bit in the view is cleared.
// When this holds for the curve of each edge, the solid's own bit is cleared and no attribute is
// needed on it.
TEST_F(KwqHiddenLines, AllCurvesErasedHidesTheSolid) {
  for (int c : curves) {
    hlr_mark(c);
    ASSERT_EQ(set_view_vis_bit(&ob.b, view, c, 0), 0);
  }
  // The odd starting value shows that the call really writes its result, since neither 0 nor 1 can
  // be left over.
  int state = -5;
  ASSERT_EQ(edge_hlr_state_in_view(&ob.b, curves[0], view, &state), 0);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(erased(tet.solid));
  for (int c : curves) EXPECT_EQ(count_named(c, "HLRERASE"), 0);
  EXPECT_EQ(count_named(tet.solid, "HLRERASE"), 0);
  EXPECT_NE(log.text().find("Solid miptr " + std::to_string(ob.b.slots[tet.solid].id) +
                            " is not visible in view - name GCOVIEW\n"),
            std::string::npos);
}

// One marked curve whose own bit is still set gives state 1, partly erased. The solid then stays
// visible, and the view's number is recorded on it instead.
TEST_F(KwqHiddenLines, PartlyErasedSolidLosesItsViewAttributes) {
  for (bool wireframe : {false, true}) {
    SCOPED_TRACE(wireframe);
    read_options.wireframe_edges = wireframe ? 1 : 0;
    const int c = curves[3];
    const int e = tet.edges[3];
    hlr_mark(c);
    ASSERT_EQ(add_ent_vis_attr(&ob.b, c, kView, 0, 0, 0, 1), 0);
    ASSERT_EQ(add_ent_vis_attr(&ob.b, e, kView, 0, 0, 0, 1), 0);
    ASSERT_EQ(add_ent_vis_attr(&ob.b, e, kView + 1, 0, 0, 0, 1), 0);  // another view's stays
    // The edge is hidden by hand so that the check after the pass shows its bit being set again.
    ASSERT_EQ(set_view_vis_bit(&ob.b, view, e, 0), 0);
    int state = -5;
    ASSERT_EQ(edge_hlr_state_in_view(&ob.b, c, view, &state), 0);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(run(), 1);
    // The curve's visibility attribute survives only in wireframe mode, while the edge loses its
    // attribute for this view in both modes: two were added, and the one for kView + 1 remains.
    EXPECT_EQ(count_vis(c), wireframe ? 1 : 0);
    EXPECT_EQ(count_vis(e), 1);
    EXPECT_FALSE(erased(e));
    EXPECT_FALSE(erased(tet.solid));
    EXPECT_EQ(count_named(c, "HLRERASE"), 0);
    int idx = -1;
    ASSERT_EQ(find_attr_by_code(&ob.b, tet.solid, kAttrSolidHlrErase, &idx), 0);
    const attribute& a = ob.b.slots[tet.solid].attrs->items[idx];
    EXPECT_STREQ(a.name, "HLRERASE");
    EXPECT_EQ(a.kind, 'i');
    EXPECT_EQ(a.flag, 'u');
    ASSERT_EQ(a.count, 1);
    EXPECT_EQ(a.values[0].i, kView);
    // The second round works on the same block, so leftovers have to go or its counts would
    // include those of the first.
    remove_attributes_by_code(&ob.b, tet.solid, kAttrSolidHlrErase);
    remove_attributes_by_code(&ob.b, c, ATTR_CODE_ENT_VIS);
    remove_attributes_by_code(&ob.b, e, ATTR_CODE_ENT_VIS);
  }
}

// An edge counts as inside only while it fits the view extents entirely. Lowering the maximum x to
// 10.5 is enough to put an edge reaching x 11 outside, and moving the origin to (1000, 1000) takes
// the whole solid out, which erases it although no curve is marked.
TEST_F(KwqHiddenLines, SolidOutsideTheViewIsErased) {
  // The tetrahedron maps to x, y in [10, 11]: inside the view, until the view is moved.
  EXPECT_EQ(edge_inside_view_extents(&ob.b, tet.edges[0], view), 1);
  ASSERT_EQ(solid_vis_in_view(&ob.b, tet.solid, view), 0);
  EXPECT_FALSE(erased(tet.solid));
  v()->extents.max_extent.x = 10.5;  // the vertex (1, 0, 0) lands at x 11
  EXPECT_EQ(edge_inside_view_extents(&ob.b, tet.edges[0], view), 0);
  v()->model_origin = {1000, 1000};
  EXPECT_EQ(edge_inside_view_extents(&ob.b, tet.edges[5], view), 0);
  progress_log.debug = 1;
  EXPECT_EQ(run(), 0);
  progress_log.debug = 0;
  EXPECT_TRUE(erased(tet.solid));
  EXPECT_NE(log.text().find("has ALL edges view vis erased (or outside) view 'GCOVIEW'\n"), std::string::npos);
}

// A drawing dimension2 of one line graphic from a to b whose datum names the conic.
static int line_dimension(gco_block* b, int conic_miptr, double ax, double ay, double bx, double by) {
  gco::dimension2* d = create_dimension2(0);
  d->dim_type = 1;
  d->sub_type = 0;
  d->ndatum = 1;
  d->datum = new gco::dim_datum*[1];
  d->datum[0] = new gco::dim_datum;
  // The datum refers to the circle by entity id, so callers pass the slot's id and not its index.
  d->datum[0]->he_id = conic_miptr;
  d->datum[0]->picture = kView;
  d->ngraphics = 1;
  d->graphics = new gco::graphics*[1];
  d->graphics[0] = new gco::graphics;
  d->graphics[0]->type = 0;
  d->graphics[0]->sub_type = 0;
  d->graphics[0]->dim_graphics.dim_line = {{ax, ay}, {bx, by}};
  const int i = blocks::add_entity(b, GCO_DIMENSION2, 'n', d);
  b->slots[i].header->realm = 'd';
  return i;
}

TEST_F(KwqHiddenLines, DimensionLineThroughACircleCentre) {
  // Circle of radius 10 about (5, 0, 0) in the plane x = 5 (local axes y, z, x): its
  // centre (local (0, 0, 5)) lands at (15, 10) on the drawing.
  const double centre[3] = {0, 0, 5};
  // The columns of this row-ordered matrix are the local axes. Local (0, 0, 5) gives model (5, 0,
  // 0), and the view origin then adds (10, 10).
  const double orient[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
  const int c = blocks::add_entity(&ob.b, GCO_CONIC, 'n', create_conic(200, centre, 10.0, 0.0, 6.283185307, orient));
  const int miptr = ob.b.slots[c].id;
  // The centre has to lie strictly between the ends and within 1e-3 of the line. For this one t =
  // (15 - 5) / (25 - 5) = 0.5 and the distance is 1e-6, so sub type 0 becomes 2.
  const int through = line_dimension(&ob.b, miptr, 5, 10 + 1e-6, 25, 10 + 1e-6);  // t = 0.5
  const int at_end = line_dimension(&ob.b, miptr, 5, 10, 15, 10);                   // t = 1
  const int off = line_dimension(&ob.b, miptr, 5, 10 + 2e-3, 25, 10 + 2e-3);        // 2e-3 > 1e-3
  const int model = line_dimension(&ob.b, miptr, 5, 10, 25, 10);
  // This line has the right geometry but is no longer a drawing entity, so it must be left as it
  // is.
  ob.b.slots[model].header->realm = 'm';
  mark_dims_through_circle_centres(&ob.b);
  auto sub = [this](int i) { return static_cast<gco::dimension2*>(ob.b.slots[i].record)->sub_type; };
  EXPECT_EQ(sub(through), 2);
  EXPECT_EQ(sub(at_end), 0);
  EXPECT_EQ(sub(off), 0);
  EXPECT_EQ(sub(model), 0);
}

}  // namespace
