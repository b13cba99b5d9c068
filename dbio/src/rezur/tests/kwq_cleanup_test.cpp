// The kwq clean-up of a read part (empty drawings, null lines and edges, model dimensions
// moved onto a one-view drawing, duplicate figure instances) and the wireframe passes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "brep/tests/support/check_fixtures.h"
#include "dbio/src/rezur/kwq/kwq_cleanup.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/brep_ops.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/ditto.h"
#include "gco/records/drawing.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/string.h"
#include "gco/records/view.h"
#include "geometry/tests/support/block_builders.h"
#include "geometry/tests/support/log_capture.h"
#include "geometry/tests/support/surface_fixtures.h"

namespace {

// Tests here build a block by hand, run a pass over it and look at the entities again through the
// slot indices the helpers return. That works because a deleted entity leaves its slot in place.
// In the log texts checked below, "id" is such a slot index and "miptr" is the slot's own id
// field, which the tests expect to be 100 + slot.
class KwqCleanup : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
  }
  void TearDown() override {
    // Tests change the shared options (units_factor, single_draw), so the reset runs on both sides
    // of a test.
    reset_options();
    // Unset here and not in the test body, because a failed ASSERT leaves the body early and the
    // variable would reach later tests in the process.
    unsetenv("QV_WIREFRAME_LAYER");
  }
  // Returns the slot index, not the entity id. realm and realm_id say who owns the entity: 'm'
  // with 0 for the model, 'd' with a drawing's number for a drawing.
  int add(int type, char realm, int realm_id, void* record) {
    const int i = blocks::add_entity(&ob.b, type, 'n', record);
    ob.b.slots[i].header->realm = realm;
    ob.b.slots[i].header->realm_id = realm_id;
    return i;
  }
  // The views are given by slot id, not by slot index, and nothing here checks that they exist.
  int drawing(const char* name, int number, std::vector<int32_t> views) {
    return add(GCO_DRAWING, 'd', 0,
               create_drawing(1000, name, number, 1, 0, 0, 420, 297, 1, static_cast<int>(views.size()),
                              views.data(), 0, nullptr, 0, nullptr, 0, 0));
  }
  int line(double x0, double y0, double x1, double y1, char realm = 'm', int realm_id = 0) {
    const double p[6] = {x0, y0, 0, x1, y1, 0};
    return add(GCO_STRING, realm, realm_id, create_string({{301, 2, p}, {304, 0, nullptr}}));
  }
  // A one-text dimension2 whose text block has the given orientation and origin.
  int text(const double orient[9], const double origin[3]) {
    gco::dimension2* d = create_dimension2(0);
    d->dim_type = 9;
    gco::Gco_char_block2* t = create_dim2_char_block(0);
    // The nine values are read row by row: k = 5 lands in orient[1][2].
    for (int k = 0; k < 9; ++k) t->orient[k / 3][k % 3] = orient[k];
    for (int k = 0; k < 3; ++k) t->origin[k] = origin[k];
    append_dim2_text(d, t);
    return add(GCO_DIMENSION2, 'm', 0, d);
  }
  // The header outlives the deletion, so a test can still read its type afterwards.
  bool gone(int i) const { return ob.b.slots[i].id == -1 && !ob.b.slots[i].record; }
  blocks::owned_block ob;
  testlog::captured_log log;
};

TEST_F(KwqCleanup, EmptyDrawingsGoUnlessTheyHaveViewsOrDrawingEntities) {
  const int named = drawing("SHEET9", 9, {});
  const int unnamed = drawing("", 8, {});
  const int owner = drawing("DRW", 7, {});
  // No view has the id 999. An entry in the view list is enough to keep the drawing.
  const int with_view = drawing("VIEWS", 6, {999});
  // The owner is matched by drawing number, so realm_id 7 makes this line the content of DRW and
  // keeps it.
  line(0, 0, 10, 0, 'd', 7);
  const int stray = blocks::add_entity(&ob.b, GCO_POINT, 'n', nullptr);  // header without record
  ASSERT_EQ(kwq_options_cleanup(&ob.b), 0);
  EXPECT_TRUE(gone(named));
  // Deletion also sets the header's type to 0, so a later scan by type passes the slot over.
  EXPECT_EQ(ob.b.slots[named].header->type, 0);
  EXPECT_TRUE(gone(unnamed));
  EXPECT_FALSE(gone(owner));
  EXPECT_FALSE(gone(with_view));
  EXPECT_EQ(ob.b.slots[stray].id, -1);
  const std::string t = log.text();
  EXPECT_NE(t.find("\nKWQ Options Data Cleanup\n"), std::string::npos);
  // The name appears in brackets only when the drawing has one; the unnamed drawing gets the
  // shorter message.
  EXPECT_NE(t.find("   Warning - empty drawing (SHEET9) located and deleted - id " + std::to_string(named) + "\n"),
            std::string::npos);
  EXPECT_NE(t.find("   Warning - empty drawing located and deleted - id " + std::to_string(unnamed) + "\n"),
            std::string::npos);
  EXPECT_NE(t.find("End of KWQ Options Data Cleanup\n"), std::string::npos);
}

TEST_F(KwqCleanup, NothingToTidyPrintsNoHeading) {
  line(0, 0, 1, 0);
  ASSERT_EQ(kwq_options_cleanup(&ob.b), 0);
  EXPECT_EQ(log.text().find("KWQ Options Data Cleanup"), std::string::npos);
  // A null block is refused with -1, unlike a block with nothing to do, which gives 0.
  EXPECT_EQ(kwq_options_cleanup(nullptr), -1);
}

TEST_F(KwqCleanup, NullLinesAtTheUnitTolerance) {
  // The lengths 5e-5 and 2e-4 lie on either side of the 1e-4 tolerance. The null line starts at
  // (5, 5), so it is the length that counts and not the distance from the origin.
  const int null_line = line(5, 5, 5 + 5e-5, 5);
  const int kept = line(0, 0, 2e-4, 0);
  ASSERT_EQ(kwq_options_cleanup(&ob.b), 0);
  EXPECT_TRUE(gone(null_line));
  EXPECT_FALSE(gone(kept));
  EXPECT_NE(log.text().find("   Warning - null line located and deleted - id " + std::to_string(null_line) +
                            ", miptr " + std::to_string(100 + null_line) + "\n"),
            std::string::npos);
  // In inches the tolerance is 1e-4 / 25.4: a line of 5e-5 stays.
  run_options.units_factor = 25.4;
  // The tolerance is now about 3.9e-6, so a length that was null in millimetres is more than ten
  // times too long to be deleted.
  const int inch_line = line(0, 0, 5e-5, 0);
  ASSERT_EQ(kwq_options_cleanup(&ob.b), 0);
  EXPECT_FALSE(gone(inch_line));
}

TEST_F(KwqCleanup, NullEdgeLineDeletedFromItsSheet) {
  // A square with a side of 5e-5 cut off one corner: the short side's edge goes and the
  // face is left with a closed four-edge loop.
  checkfix::sheet_ids s = checkfix::add_polygon_sheet(&ob.b, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 1 - 5e-5}});
  // Edge 3 is the side from (0, 1) to (0, 1 - 5e-5).
  const int short_edge = s.edges[4 - 1];
  // Curve and miptr are read before the clean-up, since the edge's record and id do not survive
  // it.
  const int curve = checkfix::rec<gco::edge>(&ob.b, short_edge)->curvid;
  const int miptr = ob.b.slots[short_edge].id;
  ASSERT_EQ(kwq_options_cleanup(&ob.b), 0);
  EXPECT_LT(ob.b.slots[short_edge].id, 0);
  EXPECT_LT(ob.b.slots[curve].id, 0);
  int edges = 0;
  for (int e : s.edges) edges += ob.b.slots[e].id >= 0 ? 1 : 0;
  EXPECT_EQ(edges, 4);
  // Every live edge's vertices are live, and the loop still closes: each vertex is met twice.
  std::vector<int> uses(static_cast<size_t>(ob.b.count), 0);
  for (int e : s.edges) {
    if (ob.b.slots[e].id < 0) continue;
    const auto* ed = checkfix::rec<gco::edge>(&ob.b, e);
    for (int v : ed->vertid) {
      ASSERT_GE(ob.b.slots[v].id, 0);
      ++uses[static_cast<size_t>(v)];
    }
  }
  for (int u : uses) EXPECT_TRUE(u == 0 || u == 2);
  EXPECT_NE(log.text().find("   Warning - null edge line located and deleted - edge id " + std::to_string(short_edge) +
                            ", miptr " + std::to_string(miptr) + "\n"),
            std::string::npos);
}

TEST_F(KwqCleanup, FlatModelDimensionsMoveOntoTheOnlyView) {
  const double flat[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // The second row (0, 0, 1) turns the text out of the xy plane, so it cannot be shown flat on a
  // drawing.
  const double tilted[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
  const double at[3] = {3, 4, 0};
  gco::view* v = create_view(-1);
  v->number = 21;
  v->scale = {2, 2};
  v->model_origin = {10, 20};
  const int vs = add(GCO_VIEW, 'd', 0, v);
  const int ds = drawing("DRW", 5, {ob.b.slots[vs].id});
  // View and drawing refer to each other by slot id, so the view is added first and gets its
  // drawing_id once the drawing has a slot.
  v->drawing_id = ob.b.slots[ds].id;
  const int moved = text(flat, at);
  const int stays = text(tilted, at);
  ASSERT_EQ(kwq_options_cleanup(&ob.b), 0);
  const entity_header* h = ob.b.slots[moved].header;
  EXPECT_EQ(h->realm, 'd');
  // Ownership goes by the drawing's number, 5, while the view's drawing_id above holds a slot id.
  EXPECT_EQ(h->realm_id, 5);
  const gco::Gco_char_block2* t = static_cast<gco::dimension2*>(ob.b.slots[moved].record)->text[0];
  // The view's scale and origin are applied to the text's place: (3, 4) becomes (10 + 2 * 3, 20 +
  // 2 * 4) = (16, 28).
  EXPECT_NEAR(t->origin[0], 10 + 2 * 3, 1e-9);
  EXPECT_NEAR(t->origin[1], 20 + 2 * 4, 1e-9);
  EXPECT_EQ(ob.b.slots[stays].header->realm, 'm');
  EXPECT_NE(log.text().find("   Text entity id " + std::to_string(moved) + " converted from model mode to draw mode\n"),
            std::string::npos);
}

TEST_F(KwqCleanup, NoModelToDrawWithTwoDrawingsOrSingleDraw) {
  const double flat[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double at[3] = {0, 0, 0};
  gco::view* v = create_view(-1);
  const int vs = add(GCO_VIEW, 'd', 0, v);
  drawing("DRW", 5, {ob.b.slots[vs].id});
  const int other = drawing("OTHER", 6, {});
  // Without this line OTHER would be deleted as empty, and DRW would be the only drawing left.
  line(0, 0, 1, 0, 'd', 6);
  const int dim = text(flat, at);
  ASSERT_EQ(kwq_options_cleanup(&ob.b), 0);
  EXPECT_EQ(ob.b.slots[dim].header->realm, 'm');
  // One drawing left, but single_draw keeps model dimensions where they are.
  clear_gco_entity(ob.b.slots, other);
  read_options.single_draw = 1;
  ASSERT_EQ(kwq_options_cleanup(&ob.b), 0);
  EXPECT_EQ(ob.b.slots[dim].header->realm, 'm');
}

TEST_F(KwqCleanup, DuplicateFigureInstancesWithinTheirTolerances) {
  const int detail = blocks::add_detail(&ob.b, {});
  const int first = blocks::add_ditto(&ob.b, detail, 1.0, 100, 50, 0);
  const int near_copy = blocks::add_ditto(&ob.b, detail, 1.0, 100 + 5e-5, 50, 0);
  // This one is 2e-4 from the first and 1.5e-4 from the near copy, so it matches neither within
  // 1e-4.
  const int apart = blocks::add_ditto(&ob.b, detail, 1.0, 100 + 2e-4, 50, 0);
  // A difference of 1e-5 in scale already makes a separate instance, so scale is compared more
  // tightly than position.
  const int scaled = blocks::add_ditto(&ob.b, detail, 1.0 + 1e-5, 100, 50, 0);
  const int other_owner = blocks::add_ditto(&ob.b, detail, 1.0, 100, 50, 0);
  // Same detail, place and scale as the first, but another owner, which is enough to keep it.
  ob.b.slots[other_owner].header->realm_id = 3;
  // The 77 is a marker: the instances that stay must come out with second_id at -1, whatever it
  // held before.
  for (int i : {first, near_copy, apart, scaled, other_owner}) ob.b.slots[i].second_id = 77;
  ASSERT_EQ(kwq_options_cleanup(&ob.b), 0);
  EXPECT_FALSE(gone(first));
  EXPECT_TRUE(gone(near_copy));
  EXPECT_EQ(ob.b.slots[near_copy].header->type, 0);
  EXPECT_FALSE(gone(apart));
  EXPECT_FALSE(gone(scaled));
  EXPECT_FALSE(gone(other_owner));
  for (int i : {first, apart, scaled, other_owner}) EXPECT_EQ(ob.b.slots[i].second_id, -1);
  const std::string t = log.text();
  EXPECT_NE(t.find("   Warning - Duplicate figure instance located and deleted\n"), std::string::npos);
  EXPECT_NE(t.find("      Instance with id " + std::to_string(near_copy) + ", miptr " + std::to_string(100 + near_copy) +
                   " is duplicate of id " + std::to_string(first) + ", miptr " + std::to_string(100 + first) + "\n"),
            std::string::npos);
}

TEST_F(KwqCleanup, WireframeEdgesStandaloneOnTheirLayer) {
  checkfix::tet_ids t = checkfix::add_tetrahedron(&ob.b, GCO_BSOLID);
  std::vector<int> curves;
  for (int e : t.edges) curves.push_back(checkfix::rec<gco::edge>(&ob.b, e)->curvid);
  // The curves start as 'g' on layer 4, so the change to 'n' shows, and so does a layer that is
  // wrongly touched while the variable is unset.
  for (int c : curves) {
    ob.b.slots[c].header->subordinate = 'g';
    ob.b.slots[c].header->layer = 4;
  }
  ASSERT_EQ(brep_wireframe_edges(&ob.b), 0);
  for (int c : curves) {
    EXPECT_EQ(ob.b.slots[c].header->subordinate, 'n');
    EXPECT_EQ(ob.b.slots[c].header->layer, 4);
  }
  setenv("QV_WIREFRAME_LAYER", "230", 1);
  // The curves are already 'n' from the first run, and the layer must still be set.
  ASSERT_EQ(brep_wireframe_edges(&ob.b), 0);
  for (int c : curves) EXPECT_EQ(ob.b.slots[c].header->layer, 230);
  // Only the curves are released; the edge entity still belongs to the solid.
  EXPECT_EQ(ob.b.slots[t.edges[0]].header->subordinate, 'g');
}

TEST(KwqWireframe, FreeRuledSurfaceBecomesAnOpenSolid) {
  reset_run_state();
  surftest::surface_block sb;
  const double a[3] = {0, 0, 0}, b[3] = {4, 0, 0}, c[3] = {0, 3, 1}, d[3] = {4, 3, 1};
  const int s = surftest::add_rsurface(sb, 0, surftest::gen(GCO_STRING, surftest::line(a, b)),
                                       surftest::gen(GCO_STRING, surftest::line(c, d)));
  // 'n' makes the surface stand alone, which is what the pass looks for; its generators are left
  // as they were built.
  sb.b.slots[s].header->subordinate = 'n';
  const int before = sb.b.count;
  ASSERT_EQ(surfaces_to_open_solids(&sb.b), 0);
  ASSERT_GT(sb.b.count, before);
  int solid = -1;
  // New entities are appended, so the solid is looked for only from the old count on.
  for (int i = before; i < sb.b.count; ++i)
    if (sb.b.slots[i].header && sb.b.slots[i].header->type == GCO_OSOLID) solid = i;
  ASSERT_GE(solid, 0);
  int low = 0, high = 0;
  ASSERT_EQ(get_brep_id_range(&sb.b, solid, &low, &high), 0);
  // The surface's slot lies below the old count. A range that reaches down to it shows that the
  // solid uses the surface itself, since a copy would have a slot at or above that count.
  EXPECT_LE(low, s);
  EXPECT_EQ(sb.b.slots[s].header->subordinate, 'g');
}

}  // namespace
