/*
 * Builds a small block of drawings, views and entities in memory, runs the realm and visibility
 * writers on one entity, and compares the record buffer with sub-records put together by hand. The
 * writers find the drawing and view tables through c4x_current_gcf_data, which the fixture points
 * at its own g and clears at teardown. A record starts with dw_open_entity_4x, which empties the
 * buffer; dw_realm_4x then sets current_realm and may append a sub-record, and dw_vis_4x appends
 * erased views, fonts and intervals. View numbers, view sequence numbers and block slots are three
 * different numberings here, and the expected records use sequence numbers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dbio/src/rezur/write/entity_records.h"
#include "dbio/src/rezur/write/gcf_data.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/drawing.h"
#include "gco/records/view.h"
#include "gco/typed_attributes.h"
#include "support/write_fixture.h"
#include "testsupport/param_names.h"
#include "testsupport/rezur/rezur_fixture.h"

namespace {

using namespace rezur_write;
using namespace rezur_fixture;
using write_fixture::framed;
using write_fixture::scratch_part;

// One visibility record. Start and end are each a whole part plus a fraction, so {0, 0.25, 1, 0.5}
// runs from 0.25 to 1.5. View -1 stands for every view, width -1 hides the entity, and an end
// whole part of -1 means the whole entity.
struct vis {
  int view, s1;
  double s2;
  int e1;
  double e2;
  int font, width;
};

// A block with two drawings (numbers 7 and 8; the first with six views numbered 101-106,
// sequence numbers 1-6, the second with view 201, sequence 7) and entities added by the
// tests. Slot ids differ from the slot indices.
class RealmVisibility : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    block.slots = nullptr;
    // The drawings take slots 0 and 1 and the views slots 2 to 8, so entities added by a test
    // start at slot 9.
    ASSERT_EQ(grow_gco_block(&block, 40), 0);
    d0 = add(GCO_DRAWING, 'm', 0, create_drawing(1000, "D1", 7, 1, 0, 0, 100, 100, 1, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0));
    d1 = add(GCO_DRAWING, 'm', 0, create_drawing(1000, "D2", 8, 1, 0, 0, 100, 100, 1, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0));
    g.no_drawing = 0;
    g.drawing_count = 2;
    g.views_per_drawing = {6, 1};
    g.view_total = 7;
    g.drawing_slots = {d0, d1};
    g.drawing_numbers = {7, 8};
    // The three view vectors run in parallel: entry 2 is view 103 with sequence number 3, and
    // entry 6 is view 201, the only one of the second drawing.
    for (int e = 0; e < 7; ++e) {
      const int number = e < 6 ? 101 + e : 201;
      const int v = add(GCO_VIEW, 'd', 7, create_view(-1));
      static_cast<gco::view*>(block.slots[v].record)->number = number;
      g.view_slots.push_back(v);
      g.view_numbers.push_back(number);
      g.view_seq.push_back(e + 1);
    }
    // The pointer refers to a member of the fixture, so TearDown clears it before g goes away.
    c4x_current_gcf_data = &g;
  }
  void TearDown() override {
    c4x_current_gcf_data = nullptr;
    free_gco_block(&block);
  }
  // Returns the slot index, not the id: slot 9 has id 1027. There is no capacity check, so a test
  // must stay within the 40 slots asked for in SetUp. The owner is a drawing number in realm 'd',
  // a view number in realm 'v' and 0 in the model.
  int add(int type, char realm, int owner, void* record) {
    const int i = block.count++;
    block.slots[i].id = 1000 + 3 * i;
    block.slots[i].header = create_entity_header(600, type, 1, realm, 'y', 'y', 'n');
    block.slots[i].header->realm_id = owner;
    block.slots[i].record = record;
    return i;
  }
  // The cell order is fixed: view, start, end, font, width, with start and end taking two cells
  // each. Several records on one entity keep the order of the calls.
  void add_vis(int slot, const vis& v) {
    attribute_value cells[8];
    cells[0].i = v.view;
    cells[1].i = v.s1;
    cells[2].d = v.s2;
    cells[3].i = v.e1;
    cells[4].d = v.e2;
    cells[5].i = v.font;
    cells[6].i = v.width;
    cells[7].i = -1;
    attribute a;
    a.code = ATTR_CODE_ENT_VIS;
    std::strncpy(a.name, "ENT VIS ATTR", sizeof a.name - 1);
    a.kind = 'i';
    a.count = 8;
    a.values = cells;
    ASSERT_EQ(append_attribute(&block.slots[slot].attrs, &a), 0);
    // The cells are a local array, so a lets go of them before both go out of scope.
    a.values = nullptr;
  }
  // Erasure is recorded on the view, not on the entity: the view's mask, made on the first call,
  // gets a 0 at the entity's slot index. view_entry is a zero-based index into view_slots, so
  // entry 2 means sequence number 3.
  void erase_in_view(int view_entry, int slot) {
    const int v = g.view_slots[view_entry];
    if (!block.slots[v].attrs) {
      ASSERT_EQ(add_view_vis_bitmask(&block, v, 64, 1), 0);
    }
    ASSERT_EQ(set_view_vis_bit(&block, v, slot, 0), 0);
  }
  int prec() const { return GetParam(); }
  gco_block block;
  c4x_gcf_data g;
  int d0 = 0, d1 = 0;
};

// Font words of the line-font table: kind 1, pattern + 256, then the segments.
sub_record font_sub(int font) {
  // The number added to 1285 * 32 counts the segment words after it: 6 here, 4 for font 4. Every
  // other segment word, from the first on, has 8192 added.
  if (font == 3) return words_sub(96, {1, 258, 1285 * 32 + 6, 8192 + 15000, 1250, 8192 + 3750, 1250, 8192 + 3750, 1250});
  return words_sub(96, {1, 268, 1285 * 32 + 4, 8192 + 6250, 1250, 8192 + 1250, 1250});  // font 4
}

// Shares code 96 with the font sub-record; the first word tells them apart, 1 for a font and 2 for
// spans. In the expected records the flag is 1 where a font comes before the spans and 0 for a
// plain interval.
sub_record spans_sub(int flag, const std::vector<double>& spans, int precision) {
  sub_record s = words_sub(96, {2, flag});
  for (double v : spans) add_real(s, v, precision);
  return s;
}

TEST_P(RealmVisibility, ErasedViewsFontsAndIntervalsOfAModelEntity) {
  scratch_part p(prec());
  ASSERT_TRUE(p.ok);
  const int e = add(GCO_CONIC, 'm', 0, nullptr);
  erase_in_view(2, e);                        // sequence 3
  add_vis(e, {105, 0, 0.0, 0, 1.0, 0, -1});   // hides it in view 105: sequence 5
  add_vis(e, {103, 0, 0.0, 0, 0.5, 3, 0});    // in an erased view: nothing
  add_vis(e, {-1, 0, 0.0, 0, 1.0, 4, 0});     // every view, font 4: a font sub-record first
  add_vis(e, {102, 0, 0.25, 1, 0.5, 3, 0});   // font 3 from 0.25 to 1.5
  add_vis(e, {102, 0, 0.0, 0, 1.0, 1, 0});    // font 1: nothing
  add_vis(e, {104, -1, 0.0, 2, 0.5, 0, 0});   // plain, from 0 to 2.5
  add_vis(e, {104, -1, 0.0, -1, 0.0, 0, 0});  // whole entity: no interval
  add_vis(e, {106, 0, 0.0, 0, 1.0, 1, 0});    // font 1 alone: view 6 gets nothing
  dw_open_entity_4x();
  ASSERT_EQ(dw_realm_4x(e, &block, block.count), 0);
  EXPECT_EQ(g.current_realm, 0);
  ASSERT_EQ(dw_vis_4x(e, &block, block.count), 0);
  // The erased list merges both sources, the view's mask (3) and the hiding record (5). The font
  // for every view comes next without a 2688; after that each view with something to say opens
  // with 2688 and its sequence number. View 104 starts at 0 although its whole part is -1, and
  // ends at 2 + 0.5.
  const std::vector<sub_record> expected = {
      words_sub(2656, {3, 5}), font_sub(4),
      words_sub(2688, {2}), font_sub(3), spans_sub(1, {0.25, 1.5}, prec()),
      words_sub(2688, {4}), spans_sub(0, {0, 2.5}, prec())};
  EXPECT_EQ(write_fixture::hex(p.record_buffer()), write_fixture::hex(framed(expected)));
}

TEST_P(RealmVisibility, TwoHidingRecordsInARowAndAPoint) {
  scratch_part p(prec());
  ASSERT_TRUE(p.ok);
  const int e = add(GCO_POINT, 'm', 0, nullptr);
  add_vis(e, {103, 0, 0.0, 0, 1.0, 0, -1});
  // The ends miss 0 and 1 by 1e-7 and still count as the whole entity, so view 105 joins the list.
  add_vis(e, {105, 0, 1e-7, 0, 1.0 - 1e-7, 0, -1});
  add_vis(e, {999, 0, 0.0, 0, 1.0, 0, -1});  // a view not in the part: kept as a record
  // On a curve this would give an interval for view 102; on a point it must leave no trace.
  add_vis(e, {102, 0, 0.0, 0, 0.5, 0, 0});
  dw_open_entity_4x();
  ASSERT_EQ(dw_vis_4x(e, &block, block.count), 0);
  // A point stops after its erased list.
  EXPECT_EQ(write_fixture::hex(p.record_buffer()), write_fixture::hex(framed({words_sub(2656, {3, 5})})));
}

TEST_P(RealmVisibility, DrawingAndViewRealms) {
  scratch_part p(prec());
  ASSERT_TRUE(p.ok);
  const int de = add(GCO_CONIC, 'd', 8, nullptr);
  dw_open_entity_4x();
  ASSERT_EQ(dw_realm_4x(de, &block, block.count), 0);
  // The realm is 16 plus the drawing's index, not its number: drawing 8 is at index 1.
  EXPECT_EQ(g.current_realm, 17);  // the second drawing
  EXPECT_EQ(p.part.record_buffer.length, 0);
  const int ve = add(GCO_CONIC, 'v', 104, nullptr);
  add_vis(ve, {4, 0, 0.0, 0, 0.5, 0, 0});  // a view-dependent entity is not erased
  dw_open_entity_4x();
  ASSERT_EQ(dw_realm_4x(ve, &block, block.count), 0);
  // The header is changed in place, from view number 104 to 4, and the close below takes that
  // changed header.
  EXPECT_EQ(block.slots[ve].header->realm_id, 4);  // the view's sequence number
  EXPECT_EQ(g.current_realm, 16);
  EXPECT_EQ(write_fixture::hex(p.record_buffer()), write_fixture::hex(framed({words_sub(2752, {4})})));
  const int id = dw_close_entity_4x(5, block.slots[ve].header, 1, nullptr);
  ASSERT_EQ(id, 2);
  const std::vector<unsigned char> lf1 = p.list_file(kLfIndex);
  // Entries are 16 bytes long, so entity 2 starts at byte 16; its byte 11 holds the current_realm
  // set above.
  ASSERT_EQ(lf1.size(), 32u);
  EXPECT_EQ(lf1[16 + 10], 2);
  EXPECT_EQ(lf1[16 + 11], 16);
  // Unknown drawing or view: -1.
  const int lost_d = add(GCO_CONIC, 'd', 99, nullptr);
  const int lost_v = add(GCO_CONIC, 'v', 999, nullptr);
  EXPECT_EQ(dw_realm_4x(lost_d, &block, block.count), -1);
  EXPECT_EQ(dw_realm_4x(lost_v, &block, block.count), -1);
  // The slot is still below the 40 asked for, so it is the count passed in that must reject it.
  EXPECT_EQ(dw_realm_4x(block.count + 5, &block, block.count), -1);
}

TEST_P(RealmVisibility, NoDrawingWritesNoRealmOrVisibility) {
  scratch_part p(prec());
  ASSERT_TRUE(p.ok);
  // One stand-alone view entry with slot and number -1 takes the place of the fixture's tables.
  c4x_gcf_data none;
  none.no_drawing = 1;
  none.drawing_count = 1;
  none.view_total = 1;
  none.views_per_drawing = {1};
  none.view_slots = {-1};
  none.view_numbers = {-1};
  none.view_seq = {1};
  c4x_current_gcf_data = &none;
  const int e = add(GCO_CONIC, 'v', 104, nullptr);
  add_vis(e, {-1, 0, 0.0, 0, 0.5, 3, 0});
  dw_open_entity_4x();
  // View 104 is not in these tables, yet the result is 0 and not -1: with no_drawing set, the
  // lookup that fails for unknown views does not apply, and realm_id keeps its 104.
  EXPECT_EQ(dw_realm_4x(e, &block, block.count), 0);
  EXPECT_EQ(dw_vis_4x(e, &block, block.count), 0);
  EXPECT_EQ(p.part.record_buffer.length, 0);
  EXPECT_EQ(block.slots[e].header->realm_id, 104);
  EXPECT_EQ(none.current_realm, 0);
}

INSTANTIATE_TEST_SUITE_P(Precisions, RealmVisibility, ::testing::Values(1, 2),
                         testsupport::precision_name);

}  // namespace
