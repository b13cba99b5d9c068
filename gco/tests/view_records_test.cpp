// Design, drawing, view and model view records (create modes, copies, masks, dumps), the
// read-leg code of the design entity and remove_empty_views.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <ctime>
#include <string>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/geometry_services.h"
#include "gco/records/design.h"
#include "gco/records/drawing.h"
#include "gco/records/point.h"
#include "gco/records/view.h"
#include "gco/records/view_3d.h"
#include "gco/typed_attributes.h"
#include "gco/view_ops.h"
#include "support/fixtures.h"
#include "support/gco_test_block.h"
#include "support/record_test_log.h"

namespace {

using testing::HasSubstr;

// The length is in 16-bit words, not in mask bits: a mask of 256 bits is checked with words = 16.
// A length of 0 gives true without reading m.
bool all_set(const uint16_t* m, int words) {
  for (int i = 0; i < words; ++i)
    if (m[i] != 0xFFFF) return false;
  return true;
}

// Runs three create modes: -1 fills in defaults, 900 takes the caller's values, and 0 gives an
// empty record.
TEST(DesignRecord, ModesAndCopy) {
  // Taken before the create call, so the creation date can be checked as not earlier than this
  // without knowing the exact second.
  const int32_t before = (int32_t)std::time(nullptr);
  gco::design* def = create_design(-1);
  ASSERT_NE(def, nullptr);
  EXPECT_STREQ(def->name, "GCODESIGN");
  EXPECT_EQ(def->unit_factor, 1.0);
  EXPECT_GE(def->creation_date, before);
  EXPECT_EQ(def->creation_date, def->last_modification_date);

  gco::design* filled = create_design(900, "part.prt", 5, 10, 20, 25.4);
  gco::design* copy = copy_design(&filled);
  // The source is released before the copy is read, so the name checked below has to be the copy's
  // own storage and not a pointer shared with the source.
  free_design(&filled);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->name, "part.prt");
  EXPECT_EQ(copy->source_code, 5);
  EXPECT_EQ(copy->last_modification_date, 20);
  EXPECT_EQ(copy->unit_factor, 25.4);

  gco::design* empty = create_design(0);
  empty->unit_factor = 2.0;  // no name: copied as an empty record all the same
  gco::design* empty_copy = copy_design(&empty);
  ASSERT_NE(empty_copy, nullptr);
  EXPECT_EQ(empty_copy->name, nullptr);
  EXPECT_EQ(empty_copy->unit_factor, 0.0);
  // Each free call gets the address of the loop variable, so the four named pointers keep their
  // old values and must not be used after this line.
  for (gco::design* d : {def, copy, empty, empty_copy}) free_design(&d);
}

// The default drawing has 256 bits in both masks, which is 16 full words, while the empty one has
// a null mask and a null name.
TEST(DrawingRecord, DefaultModeSizesAndMasks) {
  gco::drawing* d = create_drawing(-1);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->name, "GCODRAWING");
  EXPECT_EQ(d->extents.min_extent.x, 0.0);
  EXPECT_EQ(d->extents.max_extent.x, 118.9);
  EXPECT_EQ(d->extents.max_extent.y, 84.1);
  EXPECT_EQ(d->layer_mask_count, 256);
  EXPECT_EQ(d->entity_mask_count, 256);
  EXPECT_TRUE(all_set(d->layer_mask, 16));
  EXPECT_TRUE(all_set(d->entity_mask, 16));
  gco::drawing* empty = create_drawing(0);
  EXPECT_EQ(empty->name, nullptr);
  EXPECT_EQ(empty->layer_mask, nullptr);
  free_drawing(&d);
  free_drawing(&empty);
}

// Masks of a count that is not a multiple of 16 keep (count + 15) / 16 words through
// create, copy and dump; with count / 16 words the last word would be read past the array.
TEST(DrawingRecord, MasksHoldRoundedUpWords) {
  // A count of 20 needs (20 + 15) / 16 = 2 words and the entity count of 5 needs (5 + 15) / 16 =
  // 1. Plain division would give 1 and 0, losing the second layer word and the whole entity mask.
  const uint16_t layer[2] = {0x0102, 0x000F};
  const uint16_t entity[1] = {0x8001};
  const int32_t views[2] = {4, 9};
  gco::drawing* d = create_drawing(1000, "SHEET1", 3, 1.0, 0, 0, 420, 297, 2.0, 2, views, 20,
                                   layer, 5, entity, 100, 200);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->layer_mask_count, 20);
  EXPECT_EQ(d->layer_mask[1], 0x000F);
  EXPECT_EQ(d->entity_mask[0], 0x8001);
  gco::drawing* c = copy_drawing(&d);
  // Freed before the copy is examined, so name, view ids and both masks must have been duplicated.
  free_drawing(&d);
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->name, "SHEET1");
  EXPECT_EQ(c->view_ids[1], 9);
  EXPECT_EQ(c->layer_mask[1], 0x000F);
  EXPECT_EQ(c->last_modification_date, 200);
  record_test_log log;
  dump_gco_drawing(c);
  // The dump writes whole words in decimal: 0x0102 is 258, 0x000F is 15, and 0x8001 in the next
  // check is 32769.
  EXPECT_THAT(log.text(), HasSubstr("<int*>\t\t rd->layer_mask = 258,15,\n"));
  EXPECT_THAT(log.text(), HasSubstr("<int*>\t\t rd->entity_mask = 32769,\n"));
  EXPECT_THAT(log.text(), HasSubstr("rd->view_count = 2\n"));
  free_drawing(&c);

  // A count of 0 or less keeps no words.
  gco::drawing* none = create_drawing(1000, "S", 1, 1.0, 0, 0, 1, 1, 1.0, 0, nullptr, -20,
                                      layer, 0, entity, 0, 0);
  // The drawing was given -20 and stores 0. Views treat a negative layer count differently and
  // keep both its sign and its words, as ViewRecord checks.
  EXPECT_EQ(none->layer_mask_count, 0);
  EXPECT_EQ(none->layer_mask, nullptr);
  EXPECT_EQ(none->view_ids, nullptr);
  free_drawing(&none);
}

// Follows one default, one empty and one filled view through create, copy and dump. Whether a
// parameter block exists depends on the mode: only the filled view has one.
TEST(ViewRecord, ModesAndParameterBlock) {
  gco::view* def = create_view(-1);
  ASSERT_NE(def, nullptr);
  EXPECT_STREQ(def->name, "GCOVIEW");
  EXPECT_EQ(def->extents.max_extent.x, 84.1);
  EXPECT_EQ(def->extents.max_extent.y, 118.9);
  EXPECT_EQ(def->zmin, -10000.0);
  EXPECT_EQ(def->zmax, 10000.0);
  EXPECT_EQ(def->scale.x, 1.0);
  EXPECT_TRUE(all_set(def->layer_mask, 16));
  EXPECT_TRUE(all_set(def->entity_mask, 16));
  EXPECT_EQ(def->parms, nullptr);
  EXPECT_EQ(def->parent_view, -1);
  EXPECT_EQ(def->section_line, -1);

  gco::view* empty = create_view(0);
  EXPECT_EQ(empty->parms, nullptr);
  EXPECT_EQ(empty->scale.x, 0.0);
  // The empty view has zeros elsewhere, yet its matrix has 1 on the diagonal and 0 beside it, so
  // it is not simply cleared memory.
  EXPECT_EQ(empty->model_to_draw[1][1], 1.0);
  EXPECT_EQ(empty->model_to_draw[0][1], 0.0);

  // Deliberately not symmetric, so that a transposed matrix shows up: element [1][0] must come
  // from rot[3], which is -1, whereas swapped rows and columns would give rot[1], which is 1.
  const double rot[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  const uint16_t layer[2] = {1, 2};
  gco::view* v = create_view(1600, "FRONT", 2, 7, 0, 0, 50, 40, -5, 5, 0.5, 0.5, 25, 20, rot,
                             -20, layer, 0, nullptr);
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->parms, nullptr);
  const gco::view_parms& p = *v->parms;
  // The create call passes none of these settings, so each must hold -1 for not set. The width is
  // tested separately because its unset value is 0.0.
  for (int value : {p.hidden_line, p.hidden_line_colour, p.hidden_line_font, p.hidden_line_density,
                    p.smooth_edges, p.smooth_edge_colour, p.smooth_edge_font,
                    p.smooth_edge_density, p.silhouettes, p.section_background, p.section_xhatch})
    EXPECT_EQ(value, -1);
  EXPECT_EQ(p.hidden_line_width, 0.0);
  EXPECT_EQ(v->model_to_draw[1][0], -1.0);
  // A negative layer count keeps its words; an entity count of 0 has none.
  ASSERT_NE(v->layer_mask, nullptr);
  // The word count comes from the magnitude: -20 gives (20 + 15) / 16 = 2 words, so index 1 is the
  // last one.
  EXPECT_EQ(v->layer_mask[1], 2);
  EXPECT_EQ(v->entity_mask, nullptr);

  gco::view* c = copy_view(&v);
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->name, "FRONT");
  EXPECT_EQ(c->drawing_id, 7);
  // The sign survives the copy, so code that sizes this mask from the count has to take the
  // absolute value first.
  EXPECT_EQ(c->layer_mask_count, -20);
  EXPECT_EQ(c->layer_mask[1], 2);
  // Separate blocks are required because both views are freed at the end; a shared one would be
  // released twice.
  EXPECT_NE(c->parms, v->parms);
  EXPECT_EQ(c->parms->section_xhatch, -1);

  // A default view copies without a parameter block; a view without a name as empty.
  gco::view* def_copy = copy_view(&def);
  EXPECT_EQ(def_copy->parms, nullptr);
  EXPECT_TRUE(all_set(def_copy->entity_mask, 16));
  // A nonzero value is planted so that the copy's 0 proves the nameless view was replaced by an
  // empty record rather than copied field by field.
  empty->number = 4;
  gco::view* empty_copy = copy_view(&empty);
  EXPECT_EQ(empty_copy->name, nullptr);
  EXPECT_EQ(empty_copy->number, 0);

  // One log collects both dumps: the default view supplies the line for a null parameter block,
  // the copied one the lines for settings of -1.
  record_test_log log;
  dump_gco_view(def);
  dump_gco_view(c);
  EXPECT_THAT(log.text(), HasSubstr("<int>\t\t rd->parms-> NULL\n"));
  EXPECT_THAT(log.text(), HasSubstr("rd->parms->hidden_line_font = -1 unknown style\n"));
  EXPECT_THAT(log.text(), HasSubstr("rd->parms->hidden_line_density = -1 unknown density\n"));
  EXPECT_THAT(log.text(), HasSubstr("rd->parms->hidden_line = -1 unknown\n"));
  EXPECT_THAT(log.text(), HasSubstr("<int*>\t\t rd->layer_mask = 1,2,\n"));
  EXPECT_THAT(log.text(), HasSubstr("rd->view_type = 0 normal\n"));
  for (gco::view* x : {def, empty, v, c, def_copy, empty_copy}) free_view(&x);
}

// The value list has no fixed layout. Each switch decides whether values of its own follow it, so
// the position of the window depends on the switches before it.
TEST(View3dRecord, Mode3402TakesOnlyTheValuesItsSwitchesAsk) {
  const double o[3] = {1, 2, 3}, x[3] = {0, 1, 0}, y[3] = {0, 0, 1};
  // autofit 1 (no scale), zclip 0 (no depth), perspective 0 (no pdist), then the window.
  gco::view_3d* v = create_view_3d(3402, "TOP", o, x, y, {1, 0, 0, -5, 5, -4, 4});
  ASSERT_NE(v, nullptr);
  EXPECT_STREQ(v->name, "TOP");
  EXPECT_EQ(v->xvec[1], 1.0);
  // Scale, depth and distance were not in the list, so these checks show the values they fall back
  // to: 1, 0 to 0, and 1000.
  EXPECT_EQ(v->scale, 1.0);
  EXPECT_EQ(v->zmin, 0.0);
  EXPECT_EQ(v->zmax, 0.0);
  EXPECT_EQ(v->pdist, 1000.0);
  EXPECT_EQ(v->xmin, -5.0);
  EXPECT_EQ(v->ymax, 4.0);

  // Here the switches ask for everything: autofit 0 is followed by scale 2.5, zclip 1 by the
  // depths -1 and 1, perspective 1 by the distance 300, and 0, 1, 2, 3 remain for the window.
  // Reading ymax as 3 proves that no value was skipped or taken twice.
  gco::view_3d* w = create_view_3d(3402, "ISO", o, x, y, {0, 2.5, 1, -1, 1, 1, 300, 0, 1, 2, 3});
  EXPECT_EQ(w->autofit, 0);
  EXPECT_EQ(w->scale, 2.5);
  EXPECT_EQ(w->zmax, 1.0);
  EXPECT_EQ(w->perspective, 1);
  EXPECT_EQ(w->pdist, 300.0);
  EXPECT_EQ(w->ymax, 3.0);

  gco::view_3d* def = create_view_3d(-1);
  // The default name is an empty string, not null, unlike the name of the empty records in the
  // tests above.
  EXPECT_STREQ(def->name, "");
  EXPECT_EQ(def->xmin, -1000.0);
  EXPECT_EQ(def->autofit, 1);
  gco::view_3d* c = copy_view_3d(&w);
  EXPECT_EQ(c->pdist, 300.0);
  EXPECT_STREQ(c->name, "ISO");

  record_test_log log;
  dump_gco_view_3d(c);
  EXPECT_THAT(log.text(), HasSubstr("----------- GCO VIEW 3D OBJECT STRUCTURE -----------\n"));
  EXPECT_THAT(log.text(), HasSubstr("rd->xvec =               0,               1,               0\n"));
  EXPECT_THAT(log.text(), HasSubstr("rd->pdist = 300\n"));
  for (gco::view_3d* r : {v, w, def, c}) free_view_3d(&r);
}

TEST(ReadLegCode, AddsADesignWhenThereIsNone) {
  gcotest::test_block tb;
  fixtures::add_entity(&tb.b, GCO_POINT, 'n', create_point(-1));
  // Lowering the capacity to the count forces the call below to grow the slot array before it can
  // add the design.
  tb.b.capacity = tb.b.count;  // full
  const int count = tb.b.count, capacity = tb.b.capacity;
  EXPECT_EQ(set_gco_read_leg_code(&tb.b, 5), 0);
  // The array grows by two slots although only one is used, so one spare remains.
  EXPECT_EQ(tb.b.capacity, capacity + 2);
  EXPECT_EQ(tb.b.count, count + 1);
  // This reference is taken only after the growing call, since growth may move the array. It stays
  // usable below because the second call adds no slot.
  const gco_slot& s = tb.b.slots[count];
  EXPECT_EQ(s.id, 1);
  ASSERT_NE(s.header, nullptr);
  EXPECT_EQ(s.header->type, GCO_DESIGN);
  EXPECT_EQ(s.header->subordinate, 'n');
  EXPECT_STREQ(static_cast<gco::design*>(s.record)->name, "GCODESIGN");
  int index = -1;
  ASSERT_EQ(find_attr_by_code(&tb.b, count, 30313, &index), 0);
  EXPECT_STREQ(s.attrs->items[index].name, "QV_ATTR_READ_LEG_CODE");
  EXPECT_EQ(s.attrs->items[index].values[0].i, 5);

  // A second call sets the value of the attribute already there.
  EXPECT_EQ(set_gco_read_leg_code(&tb.b, 7), 0);
  EXPECT_EQ(tb.b.count, count + 1);
  // Still one attribute: the new value replaced 5 in place instead of being appended as a second
  // entry with the same code.
  EXPECT_EQ(s.attrs->count, 1);
  EXPECT_EQ(s.attrs->items[0].values[0].i, 7);
}

// Boxes of the counted point entities of a realm (and owner), the marker box for none.
int point_extents(gco_slot* slots, int count, char realm, int owner, double box[6]) {
  // The box arrives unset, so nothing may be compared with it until a first point has been stored.
  // Elements 0 to 2 are the minima and 3 to 5 the maxima.
  bool any = false;
  for (int i = 0; i < count; ++i) {
    const gco_slot& s = slots[i];
    if (s.id < 0 || !s.header || s.header->subordinate == 'g' || s.header->realm != realm) continue;
    // The owner matters only outside realm 'm'. Model points are counted whatever owner is passed.
    if (realm != 'm' && s.header->realm_id != owner) continue;
    if (s.header->type != GCO_POINT) continue;
    const auto* p = static_cast<const gco::point*>(s.record);
    const double v[3] = {p->x, p->y, p->z};
    for (int k = 0; k < 3; ++k) {
      if (!any || v[k] < box[k]) box[k] = v[k];
      if (!any || v[k] > box[3 + k]) box[3 + k] = v[k];
    }
    // Set after the three axes, not inside their loop, because the first point has to seed x, y
    // and z. Setting it after x would compare y and z with unset memory.
    any = true;
  }
  // The status stays 0 here, so a realm without points is reported through the box from -1 to 1
  // and not as a failure.
  if (!any) {
    const double marker[6] = {-1, -1, -1, 1, 1, 1};
    std::memcpy(box, marker, sizeof marker);
  }
  return 0;
}

// Gives the view tests a predictable extents service that measures points only, so the expected
// rectangles can be worked out by hand.
class EmptyViews : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_options();
    geometry_services_hooks h;
    h.get_block_extents = point_extents;
    install_geometry_services(&h);
  }
  // Removes the hook and restores the options, so tests that run later do not inherit this
  // fixture's setup.
  void TearDown() override {
    install_geometry_services(nullptr);
    reset_options();
  }

  // The value returned by add_entity is a slot index, not the entity id: the drawing added with id
  // 500 in a later test is also reached through it.
  int add_point(double x, double y, char realm = 'm', int owner = 0) {
    const int id = fixtures::add_entity(&tb.b, GCO_POINT, 'n', create_point(100, x, y, 0.0));
    tb.b.slots[id].header->realm = realm;
    tb.b.slots[id].header->realm_id = owner;
    return id;
  }
  // A view on drawing slot id 500 with the extents, scale 1 and the model origin.
  gco::view* add_view(int slot_id, int number, double x0, double y0, double x1, double y1,
                      double ox = 100, double oy = 50) {
    // The block takes the record, and the pointer is handed back so that a test can read the
    // extents after they have been changed.
    gco::view* v = create_view(1600, "V", number, 500, x0, y0, x1, y1, -1, 1, 1, 1, ox, oy,
                               nullptr, 0, nullptr, 0, nullptr);
    fixtures::add_entity(&tb.b, GCO_VIEW, 'n', v, slot_id);
    return v;
  }

  // The framework builds a new fixture object for each test, so slot indices start from 0 again.
  gcotest::test_block tb;
};

// The model points span 10 in x and nothing in y, so their sphere has centre (5, 0) and radius 5.
// Moved by the origin (100, 50), it gives 100 to 110 and 45 to 55. The 5 % margin is 0.5 on each
// side, hence 99.5 and 55.5.
TEST_F(EmptyViews, ViewsFitTheirContentOrGo) {
  const double big = DBL_MAX;
  add_point(0, 0);
  add_point(10, 0);
  // Shows the model: shrinks to the model's rectangle (100, 45)-(110, 55), no margin.
  gco::view* fitted = add_view(1, 1, 0, 0, 200, 200);
  // Unknown boundaries with the model: the same rectangle plus 5 % on each side.
  gco::view* unknown = add_view(2, 2, -big, -big, big, big);
  // The model is erased in this view, and it has own entities at (3, 4)-(5, 4) in view 3.
  gco::view* own = add_view(3, 3, -big, -big, big, big, 0, 0);
  // add_view returns the record, so the index of the slot just filled is taken from the count.
  // This must come before the next entity is added.
  const int own_slot = tb.b.count - 1;
  // A clear bit means erased, so a mask filled with 0 hides the model whichever bit is looked up.
  add_view_vis_bitmask(&tb.b, own_slot, 8, 0);
  add_point(3, 4, 'v', 3);
  add_point(5, 4, 'v', 3);

  remove_empty_views(tb.b.slots, tb.b.count);
  EXPECT_DOUBLE_EQ(fitted->extents.min_extent.x, 100);
  EXPECT_DOUBLE_EQ(fitted->extents.min_extent.y, 45);
  EXPECT_DOUBLE_EQ(fitted->extents.max_extent.x, 110);
  EXPECT_DOUBLE_EQ(fitted->extents.max_extent.y, 55);
  EXPECT_DOUBLE_EQ(unknown->extents.min_extent.x, 99.5);
  EXPECT_DOUBLE_EQ(unknown->extents.max_extent.y, 55.5);
  // The own entities' sphere: centre (4, 4), radius 1.
  EXPECT_DOUBLE_EQ(own->extents.min_extent.x, 3 - 0.1);
  EXPECT_DOUBLE_EQ(own->extents.max_extent.y, 5 + 0.1);
  EXPECT_EQ(tb.b.slots[own_slot].id, 3);
}

// The views take slots 0 to 3 under ids 1 to 4, and id 77 belongs to no entity. Views 2 and 3 must
// go because they have neither content nor boundaries; 1 and 4 have boundaries and stay.
TEST_F(EmptyViews, EmptyViewsGoOnlyWhenTheirBoundariesAreUnknown) {
  const double big = DBL_MAX;
  gco::view* known = add_view(1, 1, 0, 0, 50, 50);
  add_view(2, 2, -big, -big, big, big);
  add_view(3, 3, -big, -big, big, big);
  gco::view* kept = add_view(4, 4, 10, 10, 20, 30);
  const int32_t ids[5] = {1, 2, 3, 4, 77};
  const int drawing = fixtures::add_entity(
      &tb.b, GCO_DRAWING, 'n',
      create_drawing(1000, "D", 9, 1, 0, 0, 1, 1, 1, 5, ids, 0, nullptr, 0, nullptr, 0, 0), 500);
  record_test_log log;
  remove_empty_views(tb.b.slots, tb.b.count);
  EXPECT_EQ(known->extents.max_extent.x, 50.0);
  EXPECT_EQ(tb.b.slots[0].id, 1);
  // A dropped slot is marked with id -1 and the array is not compacted, so the slots after it keep
  // their index.
  EXPECT_EQ(tb.b.slots[1].id, -1);
  EXPECT_EQ(tb.b.slots[2].id, -1);
  const std::string text = log.text();
  EXPECT_THAT(text, HasSubstr("Warning - View 1 - V removed from drawing\n"
                              "          as it contains no model or view entities\n"
                              "          and its boundaries cannot be determined.\n"));
  EXPECT_THAT(text, HasSubstr("Warning - View he_id 2 removed from drawing\n"));
  EXPECT_THAT(text, HasSubstr("Warning - View he_id 3 removed from drawing\n"));
  EXPECT_THAT(text, HasSubstr("Warning - View he_id 77 removed from drawing\n"));
  // Two adjacent dropped ids both leave the list; the order of the others stays.
  const auto* d = static_cast<const gco::drawing*>(tb.b.slots[drawing].record);
  // Asserted rather than expected, because the next two lines index the list and need two entries.
  ASSERT_EQ(d->view_count, 2);
  EXPECT_EQ(d->view_ids[0], 1);
  EXPECT_EQ(d->view_ids[1], 4);
  // The views' extents and the marker box of a drawing without its own entities.
  EXPECT_EQ(d->extents.min_extent.x, -1.0);
  // The drawing's box joins the marker (-1, -1)-(1, 1) with views (0, 0)-(50, 50) and (10,
  // 10)-(20, 30). The marker supplies the minimum and view 1 the maximum.
  EXPECT_EQ(d->extents.min_extent.y, -1.0);
  EXPECT_EQ(d->extents.max_extent.x, 50.0);
  EXPECT_EQ(d->extents.max_extent.y, 50.0);
  EXPECT_EQ(kept->extents.max_extent.y, 30.0);
}

// The marker box replaces the sheet size that the default mode had put into the extents.
TEST_F(EmptyViews, DrawingWithoutViewsOrEntitiesGetsTheMarkerBox) {
  const int drawing = fixtures::add_entity(&tb.b, GCO_DRAWING, 'n', create_drawing(-1), 500);
  remove_empty_views(tb.b.slots, tb.b.count);
  const auto* d = static_cast<const gco::drawing*>(tb.b.slots[drawing].record);
  EXPECT_EQ(d->extents.min_extent.x, -1.0);
  EXPECT_EQ(d->extents.max_extent.y, 1.0);
}

TEST_F(EmptyViews, NothingChangesWithoutExtents) {
  // Undoes the installation made by SetUp, leaving no extents service for this one test.
  install_geometry_services(nullptr);
  const double big = DBL_MAX;
  add_view(2, 2, -big, -big, big, big);
  record_test_log log;
  remove_empty_views(tb.b.slots, tb.b.count);
  // The view has unknown boundaries and no content, which would remove it if the service were
  // there. Without extents it keeps its id and only a message is logged.
  EXPECT_EQ(tb.b.slots[0].id, 2);
  EXPECT_THAT(log.text(), HasSubstr("not available in this build"));
}

}  // namespace
