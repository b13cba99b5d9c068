// The displayed part's expressions and sketches appended beside its CSG solids: one slot per
// expression in NX's order with its tag and text, a failing query ending the listing with
// the earlier slots kept, sketches with header, tag and name, sketch occurrences left to
// their own part under ditto, and no displayed part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/smart_part_reads.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/expression.h"
#include "gco/records/point.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_assemblies.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_parts.h"
#include "support/ug_fixture.h"

namespace {

// Checks the reads that append the displayed part's expressions and sketches to slots already in
// use. Both readers get the slot array, its capacity and a next index, which they move past each
// slot they fill. They do not touch block.count, so a test sets it to next when later steps rely
// on the new slots. SetUp takes three slots, so the first new entity lands at index 3. The ditto
// flag is part of the global read state, which is reset around every test.
struct smart_part_reads : ug_fixture {
  tag_t part = 0;
  gco_block block;
  // Number of slots filled in SetUp, and so the index of the first slot a read may use.
  static constexpr int kTaken = 3;

  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    start();
    progress_log.debug = 1;
    ASSERT_EQ(UF_PART_new(path("s.prt").c_str(), UF_PART_metric, &part), 0);
    // The readers get a plain array and cannot ask the block to grow, so ample room is made
    // beforehand.
    ASSERT_EQ(grow_gco_block(&block, 40), 0);
    // Slots taken, their ids unlike their indices.
    for (int i = 0; i < kTaken; ++i) {
      gco_slot& s = block.slots[block.count++];
      s.id = 900 + i;
      s.header = create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'n');
      s.record = create_point(0);
    }
  }
  void TearDown() override {
    // A sketch record can be left without a header when a read ends early, and the block needs the
    // header's type to free the record.
    for (int i = 0; i < block.capacity; ++i)
      if (block.slots[i].record && !block.slots[i].header)
        block.slots[i].header = create_entity_header(600, GCO_SKETCH, 1, 'm', 'y', 'y', 'n');
    // The count may lag behind the slots filled, so it is raised to the capacity to let the
    // release cover them all.
    block.count = block.capacity;
    free_gco_block(&block);
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
  std::vector<tag_t> make_expressions() {
    std::vector<tag_t> out;
    // The order matters because wid refers to len, which must exist first. The values are 12.5, 25
    // and 30.
    for (const char* text : {"len=12.5", "wid=len*2", "ang=30 // degrees"}) {
      tag_t e = 0;
      EXPECT_EQ(UF_MODL_create_exp_tag(text, &e), 0) << text;
      out.push_back(e);
    }
    return out;
  }
  static std::string text_of(tag_t e) {
    char* s = nullptr;
    // NX allocates the string, so it is copied before UF_free gives it back. If the query fails, s
    // stays null and the result is empty.
    UF_MODL_ask_exp_tag_string(e, &s);
    std::string out = s ? s : "";
    UF_free(s);
    return out;
  }
  // A sketch "SK" of two lines in the work part.
  static tag_t make_sketch() {
    tag_t lines[2];
    for (int i = 0; i < 2; ++i) {
      nx_curve_line l;
      l.start_point[0] = 3;
      l.start_point[1] = 4 + i;
      l.start_point[2] = 5;
      l.end_point[0] = 3;
      l.end_point[1] = 9;
      l.end_point[2] = 6 + 2 * i;
      // EXPECT is used because an ASSERT returns without a value and cannot stand in a function
      // that returns a tag.
      EXPECT_EQ(UF_CURVE_create_line(&l, &lines[i]), 0);
    }
    tag_t none = 0, sketch = 0;
    EXPECT_EQ(UF_SKET_initialize_sketch("SK", &none), 0);
    // The X axis runs along world Y, the Y axis along world Z, and the origin is (3, 4, 5). Both
    // lines have x = 3 and so lie in this plane.
    const double plane[9] = {0, 1, 0, 0, 0, 1, 3, 4, 5};
    const tag_t objs[2] = {0, 0};
    const int refs[2] = {0, 0};
    EXPECT_EQ(UF_SKET_create_sketch("SK", 2, plane, objs, refs, 0, &sketch), 0);
    EXPECT_EQ(UF_SKET_add_objects(sketch, 2, lines), 0);
    EXPECT_EQ(UF_SKET_terminate_sketch(), 0);
    return sketch;
  }
};

TEST_F(smart_part_reads, each_expression_takes_the_next_slot_with_its_tag_text_and_value) {
  const std::vector<tag_t> exps = make_expressions();
  // A local copy serves as the in and out index: it enters as 3 and leaves as 6 after three
  // expressions.
  int next = block.count;
  ASSERT_EQ(RD_expressions_UG(block.slots, block.capacity, &next), 0) << log();
  ASSERT_EQ(next, kTaken + 3);
  const double values[3] = {12.5, 25.0, 30.0};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const gco_slot& s = block.slots[kTaken + i];
    EXPECT_EQ(s.id, static_cast<int>(exps[static_cast<size_t>(i)]));
    EXPECT_EQ(s.second_id, 0);
    ASSERT_NE(s.header, nullptr);
    EXPECT_EQ(s.header->type, GCO_EXPRESSION);
    EXPECT_EQ(s.header->layer, 0);
    EXPECT_EQ(s.header->realm, 'm');
    EXPECT_EQ(s.header->subordinate, 'n');
    EXPECT_EQ(s.attrs, nullptr);
    EXPECT_EQ(s.rels, nullptr);
    const auto* e = static_cast<const gco::expression*>(s.record);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, 0);
    // The text is compared with what NX reports for the tag, not with the string typed in, so any
    // change NX makes to the text does not matter.
    EXPECT_STREQ(e->expression, text_of(exps[static_cast<size_t>(i)]).c_str());
    EXPECT_DOUBLE_EQ(e->value, values[i]);
    // An expression without limits of its own gets this wide range.
    EXPECT_EQ(e->lower_limit, -1e20);
    EXPECT_EQ(e->upper_limit, 1e20);
    // The log gives the NX tag first and the slot index as GCO id, so the three lines end in 3, 4
    // and 5.
    EXPECT_TRUE(logged("expression NX id " + std::to_string(exps[static_cast<size_t>(i)]) + " processed - gco id " +
                       std::to_string(kTaken + i) + "\n"))
        << log();
  }
  block.count = next;
  // The taken slots are untouched.
  EXPECT_EQ(block.slots[kTaken - 1].id, 900 + kTaken - 1);
}

TEST_F(smart_part_reads, a_failing_query_ends_the_listing_and_keeps_the_slots_before) {
  make_expressions();
  struct row {
    const char* routine;
    // Which call of the routine fails, counted from 1.
    int k;
  } rows[] = {{"UF_MODL_ask_exp_tag_value", 2}, {"UF_MODL_ask_exp_tag_string", 3}, {"UF_MODL_ask_exps_of_part", 1}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.routine);
    ASSERT_EQ(nxk_fault(r.routine, r.k, 990011, 0), 0);
    int next = block.count;
    EXPECT_EQ(RD_expressions_UG(block.slots, block.capacity, &next), 990011);
    // Failing the second value query leaves one finished expression, and failing the third string
    // query leaves two. If the list of expressions itself cannot be had, there is none.
    const int kept = std::string(r.routine) == "UF_MODL_ask_exps_of_part" ? 0 : r.k - 1;
    EXPECT_EQ(next, block.count + kept);
    for (int i = block.count; i < next; ++i) EXPECT_EQ(block.slots[i].header->type, GCO_EXPRESSION);
    // The slot at next belongs to the expression that failed. It must be empty, since the next
    // read starts there.
    EXPECT_EQ(block.slots[next].record, nullptr);  // nothing half-made after them
    // Later rows append behind the kept slots, so the count goes from 3 to 4, then to 6, and stays
    // there.
    block.count = next;
  }
}

// More expressions than slots: the read stops at the block's end, the slots made kept.
TEST_F(smart_part_reads, expressions_stop_at_the_end_of_the_slots) {
  make_expressions();
  int next = block.count;
  // The block has 40 slots, but a capacity of 5 is passed. Indices 3 and 4 are filled, the third
  // expression finds no room, and the result is -1 with next at the limit.
  EXPECT_EQ(RD_expressions_UG(block.slots, kTaken + 2, &next), -1);
  EXPECT_EQ(next, kTaken + 2);
  block.count = next;
}

TEST_F(smart_part_reads, a_sketch_gets_its_header_tag_and_name) {
  const tag_t sketch = make_sketch();
  int next = block.count;
  ASSERT_EQ(RD_sketches_UG(block.slots, block.capacity, &next), 0) << log();
  ASSERT_EQ(next, kTaken + 3);  // the sketch, its two lines after it
  const gco_slot& s = block.slots[kTaken];
  // RD_sketch_UG leaves the header to its caller, so finding one here shows that RD_sketches_UG
  // supplies it.
  ASSERT_NE(s.header, nullptr);
  EXPECT_EQ(s.header->type, GCO_SKETCH);
  EXPECT_EQ(s.header->layer, 0);
  EXPECT_EQ(s.header->subordinate, 'n');
  EXPECT_EQ(s.id, static_cast<int>(sketch));
  EXPECT_EQ(s.second_id, 0);
  // The count is moved first so that the sketch's slot lies within the block when its name
  // attribute is looked up.
  block.count = next;
  std::string name;
  ASSERT_EQ(get_tag_attr(&block, kTaken, name), 0);
  EXPECT_EQ(name, "SK");
  EXPECT_TRUE(logged("sketch NX id " + std::to_string(sketch))) << log();
}

TEST_F(smart_part_reads, without_a_displayed_part_no_sketch_is_read) {
  make_sketch();
  ASSERT_EQ(UF_PART_close_all(), 0);
  ASSERT_EQ(UF_PART_ask_display_part(), NULL_TAG);
  // Forgets the calls made while setting up, so the check below sees only those of the read.
  nxk_clear_calls();
  int next = block.count;
  // Having no displayed part is not an error: the read returns 0 and does not even begin to cycle
  // through objects.
  EXPECT_EQ(RD_sketches_UG(block.slots, block.capacity, &next), 0);
  EXPECT_EQ(next, block.count);
  EXPECT_FALSE(called("UF_OBJ_cycle_objs_in_part"));
}

// A component's sketch met as an occurrence in the assembly: with ditto on it is left to
// the component's own read; with ditto off it is handed to the sketch reader.
TEST_F(smart_part_reads, a_sketch_occurrence_is_skipped_under_ditto) {
  make_sketch();
  // The part is added to the assembly by its file path, so it has to be on disk first.
  ASSERT_EQ(UF_PART_save(), 0);
  tag_t assy = 0;
  ASSERT_EQ(UF_PART_new(path("a.prt").c_str(), UF_PART_metric, &assy), 0);
  // The component is placed at the origin with unturned X and Y axes.
  const double o[3] = {0, 0, 0}, m[6] = {1, 0, 0, 0, 1, 0};
  tag_t inst = 0;
  nx_load_status st;
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(assy, path("s.prt").c_str(), "", "S", o, m, 0, &inst, &st), 0);
  UF_PART_free_load_status(&st);
  // The reader works on the displayed part, so the assembly and not the component must be the one
  // on display.
  ASSERT_EQ(UF_PART_ask_display_part(), assy);
  tag_t occ = 0;
  ASSERT_EQ(UF_OBJ_cycle_objs_in_part(assy, UF_sketch_type, &occ), 0);
  ASSERT_NE(occ, NULL_TAG);
  // Makes sure the cycle found the component's sketch as an occurrence, as the ditto rule depends
  // on that.
  ASSERT_TRUE(UF_ASSEM_is_occurrence(occ));

  ug_read_state.ditto = 1;
  nxk_clear_calls();
  int next = block.count;
  EXPECT_EQ(RD_sketches_UG(block.slots, block.capacity, &next), 0);
  EXPECT_EQ(next, block.count);
  // The occurrence is passed over before the sketch is opened or its name asked for, and no slot
  // is used.
  EXPECT_FALSE(called("UF_SKET_initialize_sketch"));
  EXPECT_FALSE(called("UF_OBJ_ask_name"));

  ug_read_state.ditto = 0;
  // Clears the record again, so the type query checked below can only come from the pass with
  // ditto off.
  nxk_clear_calls();
  RD_sketches_UG(block.slots, block.capacity, &next);
  EXPECT_TRUE(called("UF_OBJ_ask_type_and_subtype"));
  // Takes in whatever slots this pass filled, with next still running on from the pass before.
  block.count = next;
}

}  // namespace
