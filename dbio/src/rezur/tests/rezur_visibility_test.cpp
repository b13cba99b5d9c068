// Entity visibility: the visibility sub-records as entries, their re-ordering, the
// "ENT VIS ATTR" attributes and layers they give, and the per-view masks settled from them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/read/rezur_visibility.h"
#include "dbio/src/rezur/text/font_maps.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/view.h"
#include "gco/typed_attributes.h"
#include "testsupport/param_names.h"
#include "testsupport/rezur/rezur_fixture.h"
#include "testsupport/test_support.h"

using namespace rezur_fixture;
using testsupport::scratch_dir;

namespace {

// 96: kind, second word, then (start, end) pairs in the part's precision.
sub_record vis96(int kind, int second, const std::vector<double>& pairs, int precision) {
  // The kind and second word come first and the reals follow, so an empty pairs list gives a
  // sub-record of two words and no stretch. Kind 2 with second word 1 puts the stretches in the
  // font set before it, and second word 0 resets the font first.
  sub_record s;
  s.type = 96;
  add_word(s, kind);
  add_word(s, second);
  for (double v : pairs) add_real(s, v, precision);
  return s;
}
// Kind 1 makes the second word a font number rather than a flag.
sub_record font96(int font) { return words_sub(96, {1, font}); }

class RezurVisibility : public ::testing::TestWithParam<int> {
 protected:
  // The options, the environment variable and the font-layer table are global to the process, so
  // they are cleared before each test as well as after it.
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    reset_rezur_record_layer();
    unsetenv("QV_ORDER_VIS_PARMS");
    rezur_linefont_layers = {};
  }
  void TearDown() override {
    // The current-part pointer is dropped before the part is freed, so nothing global points at
    // released memory.
    set_current_rezur_part(nullptr);
    if (opened) {
      if (opened->fd >= 0) ::close(opened->fd);
      free_rezur_part(&opened);
    }
    free_gco_block(&block);
    reset_rezur_record_layer();
    reset_progress_log();
    unsetenv("QV_ORDER_VIS_PARMS");
    rezur_linefont_layers = {};
  }
  int prec() const { return GetParam(); }
  // Model entity 2 carries the sub-records; slot 1 holds a string of the class.
  bool open(const std::vector<sub_record>& subs, char cls = 'm') {
    // The header goes into the model first, which makes the test entity number 2, the number the
    // tests pass to the reader.
    part p;
    p.precision = prec();
    p.model.push_back(part_header());
    entity e;
    e.type = 2;
    e.subs = subs;
    // An entity without sub-records gets one of type 2496, which yields no visibility entry. This
    // is how open({}) stands for "no visibility data".
    if (e.subs.empty()) e.subs.push_back(words_sub(2496, {1}));
    p.model.push_back(e);
    // The counter gives each call its own folder (part1, part2 and so on), so a test can write a
    // new part while the previous one is still open.
    const std::string folder = dir.file("part" + std::to_string(++parts));
    if (write_part_folder(folder, build_pd(p)) != 0) return false;
    set_current_rezur_part(nullptr);
    if (opened) {
      ::close(opened->fd);
      free_rezur_part(&opened);
    }
    if (open_rezur_part(folder.c_str(), &opened) != 0) return false;
    set_current_rezur_part(opened);
    // Starting from a fresh block drops the attributes of the previous open, so the counts checked
    // after each read belong to that read alone.
    free_gco_block(&block);
    if (grow_gco_block(&block, 4) != 0) return false;
    block.count = 2;
    block.slots[1].id = 2;
    // The layer starts at 3, which lets the layer tests tell an untouched header from a moved one.
    // The class letter decides whether the font layer applies: 'd' takes it and 'm' does not.
    block.slots[1].header = create_entity_header(600, GCO_STRING, 3, cls, 'y', 'y', 'n');
    return true;
  }
  VisData list_of(const std::vector<sub_record>& subs) {
    VisData d;
    if (!open(subs)) return d;
    int length = 0, status = 0;
    select_model_realm();
    // The order matters: opening the record fills in length, which then sizes the buffers, and the
    // list is read only if both calls succeed. The two release calls below run in either case, in
    // the reverse order.
    if (open_entity_record(2, &length, &status) == 0 && alloc_record_buffers(2LL * length) == 0)
      read_visibility_list(d);
    free_record_buffers();
    close_entity_record();
    return d;
  }
  const attributes* attrs() const { return block.slots[1].attrs; }
  scratch_dir dir;
  rezur_part* opened = nullptr;
  gco_block block;
  int parts = 0;
};

// The sub-records come from a function because their reals depend on the precision, which is known
// only when the parameterised test runs. The lambdas capture nothing, so they convert to a plain
// function pointer.
struct entry_case {
  const char* what;
  std::vector<sub_record> (*subs)(int precision);
  std::vector<VisEntry> expected;
};

// Rows give view, partial, start, end, c4xfontid and view_incl. View -1 means no view list came
// before. A font applies to each view of the list in front of it, so views 6 and 7 followed by
// font 2 give two entries, both with font 2. A reset that carries a stretch gives two entries: the
// whole entity in font 4, then 0.25 to 0.75 with font -2.
TEST_P(RezurVisibility, SubRecordsGiveEntries) {
  const std::vector<entry_case> cases = {
      {"nothing", [](int) { return std::vector<sub_record>{}; }, {}},
      {"inclusion list", [](int) { return std::vector<sub_record>{words_sub(2752, {3, 5})}; },
       {{3, 0, 0, 1, -1, 1}, {5, 0, 0, 1, -1, 1}}},
      {"font then stretch",
       [](int p) { return std::vector<sub_record>{font96(4), vis96(2, 1, {0.25, 0.75}, p)}; },
       {{-1, 1, 0.25, 0.75, 4, 0}}},
      {"font then reset with stretch",
       [](int p) { return std::vector<sub_record>{font96(4), vis96(2, 0, {0.25, 0.75}, p)}; },
       {{-1, 0, 0, 1, 4, 0}, {-1, 1, 0.25, 0.75, -2, 0}}},
      {"exclusion list", [](int) { return std::vector<sub_record>{words_sub(2656, {2, 9})}; },
       {{2, 0, 0, 1, -2, -1}, {9, 0, 0, 1, -2, -1}}},
      {"empty plain list at the end", [](int) { return std::vector<sub_record>{words_sub(2688, {})}; },
       {{-1, 0, 0, 1, -1, 0}}},
      {"plain list then font",
       [](int) { return std::vector<sub_record>{words_sub(2688, {6, 7}), font96(2)}; },
       {{6, 0, 0, 1, 2, 0}, {7, 0, 0, 1, 2, 0}}},
  };
  for (const entry_case& c : cases) {
    SCOPED_TRACE(c.what);
    const VisData d = list_of(c.subs(prec()));
    // The sizes must match before the loop, because it indexes the expected rows by the length of
    // the actual list.
    ASSERT_EQ(d.entries.size(), c.expected.size());
    for (size_t i = 0; i < d.entries.size(); ++i) {
      const VisEntry& e = d.entries[i];
      const VisEntry& x = c.expected[i];
      EXPECT_EQ(e.view, x.view) << i;
      EXPECT_EQ(e.partial, x.partial) << i;
      EXPECT_DOUBLE_EQ(e.start, x.start) << i;
      EXPECT_DOUBLE_EQ(e.end, x.end) << i;
      EXPECT_EQ(e.c4xfontid, x.c4xfontid) << i;
      EXPECT_EQ(e.view_incl, x.view_incl) << i;
    }
  }
}

TEST(RezurVisibilityOrder, ResetStretchesOfOneViewSortedByStart) {
  VisData d;
  // The two -2 stretches change places, while the include entry stays first and the -1 entry last.
  // The stretch written backwards, 0.75 to 0.5, lands after 0.25 to 0.5 and keeps its ends as
  // written, so its start still reads 0.75.
  d.entries = {{4, 0, 0, 1, -1, 1}, {4, 1, 0.75, 0.5, -2, 0}, {4, 1, 0.25, 0.5, -2, 0}, {4, 0, 0, 1, -1, 0}};
  EXPECT_EQ(reorder_visibility_list(d), 0);
  EXPECT_EQ(d.entries[0].view_incl, 1);
  EXPECT_DOUBLE_EQ(d.entries[1].start, 0.25);
  EXPECT_DOUBLE_EQ(d.entries[2].start, 0.75);
  EXPECT_EQ(d.entries[3].c4xfontid, -1);
  // Font entries of a view come before its resets, views in order of first appearance.
  d.entries = {{2, 1, 0.5, 0.9, -2, 0}, {3, 0, 0, 1, 5, 0}, {2, 0, 0, 1, 5, 0}};
  // The input order is view 2 reset, view 3 font, view 2 font. View 2 appeared first, so both its
  // entries move ahead of view 3, with font 5 before the reset.
  reorder_visibility_list(d);
  EXPECT_EQ(d.entries[0].c4xfontid, 5);
  EXPECT_EQ(d.entries[0].view, 2);
  EXPECT_EQ(d.entries[1].c4xfontid, -2);
  EXPECT_EQ(d.entries[2].view, 3);
  // A partial entry starts at its lower end, here 0.3 of 0.8 and 0.3. An entry that is not partial
  // starts at 0 whatever its ends hold.
  EXPECT_DOUBLE_EQ(vis_entry_start({1, 1, 0.8, 0.3, 1, 0}), 0.3);
  EXPECT_DOUBLE_EQ(vis_entry_start({1, 0, 0.8, 0.3, 1, 0}), 0.0);
}

// Slots of the i-th attribute: view, start whole, fraction, end whole, fraction, font.
void expect_attr(const attributes* l, int i, int view, int s1, double s2, int s3, double s4, int font) {
  // A failed ASSERT leaves only this helper, not the calling test, but it does stop the accesses
  // below from running on a missing list or item.
  ASSERT_NE(l, nullptr);
  ASSERT_LT(i, l->count);
  const attribute& a = l->items[i];
  EXPECT_EQ(a.code, ATTR_CODE_ENT_VIS);
  EXPECT_STREQ(a.name, "ENT VIS ATTR");
  // The kind is 'i' although slots 2 and 4 hold doubles, so code that copies these values must
  // carry whole slots and not just their int part.
  EXPECT_EQ(a.kind, 'i');
  ASSERT_EQ(a.count, 8);
  EXPECT_EQ(a.values[0].i, view);
  EXPECT_EQ(a.values[1].i, s1);
  EXPECT_DOUBLE_EQ(a.values[2].d, s2);
  EXPECT_EQ(a.values[3].i, s3);
  EXPECT_DOUBLE_EQ(a.values[4].d, s4);
  EXPECT_EQ(a.values[5].i, font);
  EXPECT_EQ(a.values[6].i, -1);
  EXPECT_EQ(a.values[7].i, -1);
}

TEST_P(RezurVisibility, AttributesOfRangesListsAndFonts) {
  // A ranged font item: 2.25 to 3.5, REZUR font 4 is GCO font 5.
  ASSERT_TRUE(open({words_sub(2688, {7}), font96(4), vis96(2, 1, {2.25, 3.5}, prec())}));
  // Slot 1 of the block receives what entity 2 of the part holds. Each end is split into a whole
  // and a fraction: 2.25 becomes 2 and 0.25, and 3.5 becomes 3 and 0.5.
  EXPECT_EQ(rd_entity_vis_attrs_4x(&block, 1, 2), 0);
  ASSERT_EQ(attrs()->count, 1);
  expect_attr(attrs(), 0, 7, 2, 0.25, 3, 0.5, 5);
  // An include list with font -2: the marker and a whole-entity attribute of font 0.
  ASSERT_TRUE(open({vis96(2, 0, {}, prec()), words_sub(2752, {4})}));
  EXPECT_EQ(rd_entity_vis_attrs_4x(&block, 1, 2), 0);
  ASSERT_EQ(attrs()->count, 2);
  expect_attr(attrs(), 0, 4, 0, 0.0, 0, 1.0, -2);
  expect_attr(attrs(), 1, 4, 0, 0.0, 0, 1.0, 0);
  // An exclusion gives its marker only.
  ASSERT_TRUE(open({words_sub(2656, {2})}));
  EXPECT_EQ(rd_entity_vis_attrs_4x(&block, 1, 2), 0);
  // Exclusion entries also carry font -2, yet no font 0 attribute follows the marker as it does
  // for the include list.
  ASSERT_EQ(attrs()->count, 1);
  expect_attr(attrs(), 0, 2, 0, 0.0, 0, 1.0, -3);
  // No font: nothing; a font the mapping cannot place: nothing whole, 7 ranged.
  ASSERT_TRUE(open({words_sub(2688, {5})}));
  EXPECT_EQ(rd_entity_vis_attrs_4x(&block, 1, 2), 0);
  EXPECT_EQ(attrs(), nullptr);
  ASSERT_TRUE(open({words_sub(2688, {5}), font96(30)}));
  EXPECT_EQ(rd_entity_vis_attrs_4x(&block, 1, 2), 0);
  EXPECT_EQ(attrs(), nullptr);
  ASSERT_TRUE(open({words_sub(2688, {5}), font96(30), vis96(2, 1, {0.5, 1.25}, prec())}));
  EXPECT_EQ(rd_entity_vis_attrs_4x(&block, 1, 2), 0);
  ASSERT_EQ(attrs()->count, 1);
  expect_attr(attrs(), 0, 5, 0, 0.5, 1, 0.25, 7);
  // No visibility sub-records; an entity that does not open.
  ASSERT_TRUE(open({}));
  EXPECT_EQ(rd_entity_vis_attrs_4x(&block, 1, 2), 0);
  EXPECT_EQ(attrs(), nullptr);
  EXPECT_EQ(rd_entity_vis_attrs_4x(&block, 1, 9), -1);
  // A failed open must still leave realm 1 active, so that later reads do not run in another
  // realm.
  EXPECT_EQ(current_rezur_part()->active_realm, 1);
}

TEST_P(RezurVisibility, ReorderedOnlyWhenAsked) {
  const std::vector<sub_record> subs = {words_sub(2688, {3}), vis96(2, 0, {0.6, 0.9, 0.1, 0.4}, prec())};
  ASSERT_TRUE(open(subs));
  rd_entity_vis_attrs_4x(&block, 1, 2);
  ASSERT_EQ(attrs()->count, 2);
  // 0.6 and 0.1 have no exact binary form, so their stored value depends on the precision and
  // needs a tolerance. The other tests use fractions such as 0.25, which compare exactly.
  EXPECT_NEAR(attrs()->items[0].values[2].d, 0.6, 1e-6);
  // Set between the two reads, so the same sub-records are seen first in file order (0.6, 0.1) and
  // then sorted (0.1, 0.6).
  setenv("QV_ORDER_VIS_PARMS", "1", 1);
  ASSERT_TRUE(open(subs));
  rd_entity_vis_attrs_4x(&block, 1, 2);
  ASSERT_EQ(attrs()->count, 2);
  EXPECT_NEAR(attrs()->items[0].values[2].d, 0.1, 1e-6);
  EXPECT_NEAR(attrs()->items[1].values[2].d, 0.6, 1e-6);
}

TEST_P(RezurVisibility, DrawingEntitiesTakeTheFontLayer) {
  // The two lists are parallel: font 4 maps to layer 12 and font 2 to layer 0.
  rezur_linefont_layers.count = 2;
  rezur_linefont_layers.line_fonts = {4, 2};
  rezur_linefont_layers.layers = {12, 0};
  ASSERT_TRUE(open({font96(4)}, 'd'));
  EXPECT_EQ(rd_entity_vis_attrs_4x(&block, 1, 2), 0);
  EXPECT_EQ(block.slots[1].header->layer, 12);
  // Layer 0 or no row: the layer stays and the lookup's -1 comes back.
  ASSERT_TRUE(open({font96(2)}, 'd'));
  EXPECT_EQ(rd_entity_vis_attrs_4x(&block, 1, 2), -1);
  EXPECT_EQ(block.slots[1].header->layer, 3);
  ASSERT_EQ(attrs()->count, 1);  // the entity is read on
  ASSERT_TRUE(open({font96(12)}, 'd'));
  EXPECT_EQ(rd_entity_vis_attrs_4x(&block, 1, 2), -1);
  EXPECT_EQ(block.slots[1].header->layer, 3);
  // A model entity never moves.
  ASSERT_TRUE(open({font96(4)}, 'm'));
  EXPECT_EQ(rd_entity_vis_attrs_4x(&block, 1, 2), 0);
  // Font 4 moved the 'd' entity to layer 12 above, so the class letter alone keeps this one on
  // layer 3.
  EXPECT_EQ(block.slots[1].header->layer, 3);
  int layer = 0;
  // Asked directly, a row holding layer 0 counts as found and returns 0. A font without a row
  // returns -1 and also writes -1 to the output.
  EXPECT_EQ(font_layer_lookup(2, &layer), 0);
  EXPECT_EQ(layer, 0);
  EXPECT_EQ(font_layer_lookup(99, &layer), -1);
  EXPECT_EQ(layer, -1);
}

// Each TEST_P runs once per precision; the plain TEST cases work on lists and blocks built in
// memory and need no part file.
INSTANTIATE_TEST_SUITE_P(Precisions, RezurVisibility, ::testing::Values(1, 2),
                         testsupport::precision_name);

// Block: slots 1-3 views numbered 1-3, 4 an entity included in view 1 only, 5 one excluded
// from view 2 (with a general attribute of view 2 and one of view 3), 6 a curve, 7 its
// edge, 8 a solid.
struct view_block {
  gco_block b;
  view_block() {
    grow_gco_block(&b, 10);
    b.count = 9;
    auto put = [&](int k, int type, char realm, void* record) {
      // Ids run from 101 to 108, apart from the slot numbers, so the second_id values 2 and 3
      // checked later are slots and not ids.
      b.slots[k].id = 100 + k;
      b.slots[k].header = create_entity_header(600, type, 1, realm, 'y', 'y', 'n');
      b.slots[k].record = record;
    };
    for (int k = 1; k <= 3; ++k) {
      gco::view* v = create_view(-1);
      v->number = k;
      put(k, GCO_VIEW, 'd', v);
    }
    put(4, GCO_STRING, 'm', nullptr);
    put(5, GCO_STRING, 'm', nullptr);
    put(6, GCO_CONIC, 'm', nullptr);
    const int32_t faces[2] = {-1, -1};
    const int32_t verts[2] = {0, 0};
    // The edge names slot 6 as its curve; this link is what lets it follow the curve's visibility.
    put(7, GCO_EDGE, 'm', create_edge(2200, 6, 1, faces, verts));
    put(8, GCO_BSOLID, 'm', nullptr);
  }
  ~view_block() { free_gco_block(&b); }
  // The erased mask lives in the attributes of the view, not of the entity, so the lookup starts
  // from the view's slot.
  bool visible(int view, int slot) { return !is_ent_erased_in_view(b.slots[view].attrs, slot); }
};

TEST(RezurViewVisibility, IncludeExcludeAndEdgeCopies) {
  reset_options();
  reset_progress_log();
  view_block vb;
  gco_block* b = &vb.b;
  // After the slot come the view, the partial flag, start, end and font. Font -2 marks an
  // inclusion and -3 an exclusion, and the markers must be in place before the masks are built.
  ASSERT_EQ(add_ent_vis_attr(b, 4, 1, 0, 0, 1, -2), 0);
  ASSERT_EQ(add_ent_vis_attr(b, 5, 2, 0, 0, 1, -3), 0);
  ASSERT_EQ(add_ent_vis_attr(b, 5, 2, 0, 0, 1, 3), 0);
  ASSERT_EQ(add_ent_vis_attr(b, 5, 3, 1, 0.5, 2.75, 4), 0);
  ASSERT_EQ(add_ent_vis_attr(b, 6, 2, 0, 0, 1, -3), 0);
  ASSERT_EQ(add_ent_vis_attr(b, 6, 3, 1, 1.25, 2.5, 2), 0);
  ASSERT_EQ(build_view_visibility(b), 0);
  // Views chained in slot order.
  EXPECT_EQ(b->slots[1].second_id, 2);
  EXPECT_EQ(b->slots[2].second_id, 3);
  EXPECT_TRUE(vb.visible(1, 4));
  EXPECT_FALSE(vb.visible(2, 4));
  EXPECT_FALSE(vb.visible(3, 4));
  // The include marker is used up by the build: the list itself remains but is empty.
  EXPECT_EQ(b->slots[4].attrs->count, 0);
  EXPECT_TRUE(vb.visible(1, 5));
  EXPECT_FALSE(vb.visible(2, 5));
  EXPECT_TRUE(vb.visible(3, 5));
  // The marker and the view-2 attribute go; the view-3 one stays.
  ASSERT_EQ(b->slots[5].attrs->count, 1);
  EXPECT_EQ(b->slots[5].attrs->items[0].values[0].i, 3);
  // The edge follows its curve and takes a copy of its stretch, doubles whole.
  EXPECT_FALSE(vb.visible(2, 7));
  EXPECT_TRUE(vb.visible(1, 7));
  EXPECT_TRUE(vb.visible(3, 7));
  ASSERT_NE(b->slots[7].attrs, nullptr);
  ASSERT_EQ(b->slots[7].attrs->count, 1);
  // The edge was given no attribute of its own, so this one comes from the curve: 1.25 to 2.5 in
  // view 3 with font 2. The curve's exclusion marker is not copied along.
  expect_attr(b->slots[7].attrs, 0, 3, 1, 0.25, 2, 0.5, 2);
  EXPECT_TRUE(vb.visible(1, 8));
}

TEST(RezurViewVisibility, WireframeSolidsHiddenUnlessAsked) {
  reset_options();
  reset_progress_log();
  unsetenv("QV_NO_BLANK_WIRE_SOLIDS");
  read_options.wireframe_edges = 1;
  {
    // Each half builds its own block, because the masks settled by the first build would otherwise
    // still be in the views for the second.
    view_block vb;
    ASSERT_EQ(build_view_visibility(&vb.b), 0);
    for (int v = 1; v <= 3; ++v) EXPECT_FALSE(vb.visible(v, 8)) << v;
    EXPECT_TRUE(vb.visible(1, 7));
  }
  setenv("QV_NO_BLANK_WIRE_SOLIDS", "1", 1);
  {
    view_block vb;
    ASSERT_EQ(build_view_visibility(&vb.b), 0);
    EXPECT_TRUE(vb.visible(2, 8));
  }
  // Plain TEST cases have no TearDown, so the variable and the wireframe option are put back here
  // for the tests that follow.
  unsetenv("QV_NO_BLANK_WIRE_SOLIDS");
  reset_options();
}

}  // namespace
