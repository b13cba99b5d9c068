// The recursive assembly read and its component dittos, on a stand-in assembly made by UF
// calls: a millimetre top with two instances of A, a hidden third, an inch sub-assembly B of
// C turned 90 degrees about Z, and an "Empty" component. The per-object read and the
// detail lookup are the fixture's stand-ins.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/ug_component_dittos.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/typed_attributes.h"
#include "support/ug_assembly_read_fixture.h"

namespace {

const double kOrigin0[3] = {0, 0, 0};

const gco::ditto* ditto_at(const gco_block& b, int id) { return static_cast<const gco::ditto*>(b.slots[id].record); }
const gco::detail* detail_at(const gco_block& b, int id) {
  return static_cast<const gco::detail*>(b.slots[id].record);
}

struct ug_assembly_read : ug_assembly_read_fixture {
  tag_t top = 0, b_part = 0, a1 = 0, a2 = 0, hidden = 0, b_inst = 0, c_inst = 0, e_inst = 0;
  std::string top_file, a_file, b_file, c_file, e_file;

  // The assembly: C (mm, one point) in B (inch, one point) at (1, 2, 3) inches; top
  // (mm, one point) holds A twice at (10, 0, 0) and (20, 0, 0), a blanked third A, B at
  // (100, 0, 0) turned 90 degrees about Z, and E through "Empty".
  void build() {
    c_file = part("c.prt", UF_PART_metric, {{1, 1, 1}});
    e_file = part("e.prt", UF_PART_metric, {{5, 5, 5}});
    a_file = part("a.prt", UF_PART_metric, {{0, 0, 0}, {1, 0, 0}});
    b_file = part("b.prt", UF_PART_english, {{0, 0, 1}}, &b_part);
    const double c_at[3] = {1, 2, 3};
    c_inst = place(b_part, c_file, "", "C1", c_at);
    top_file = part("top.prt", UF_PART_metric, {{9, 9, 9}}, &top);
    const double at1[3] = {10, 0, 0}, at2[3] = {20, 0, 0}, at3[3] = {30, 0, 0}, b_at[3] = {100, 0, 0};
    const double turned[6] = {0, 1, 0, -1, 0, 0};
    a1 = place(top, a_file, "", "A1", at1);
    a2 = place(top, a_file, "", "A2", at2);
    hidden = place(top, a_file, "", "A3", at3);
    b_inst = place(top, b_file, "", "B1", b_at, turned);
    e_inst = place(top, e_file, "Empty", "E1", kOrigin0);
    ASSERT_EQ(UF_PART_set_display_part(top), 0);
    ASSERT_EQ(UF_OBJ_set_blank_status(occ_of(hidden), 1), 0);
  }
  int ditto_of(tag_t inst) const { return ditto_of_instance(inst); }

  // Part p (a point, a block and a point) with reference sets R1 (the block) and R2 (the
  // block and the second point), used through each by t.
  std::string f, tf;
  tag_t t = 0, solid = 0;
  void two_refset_parts();
};

TEST_F(ug_assembly_read, details_come_before_their_dittos_and_hold_their_parts) {
  build();
  ASSERT_EQ(read(top, top_file), 0) << log();

  // A read once for its two shown instances, C before B, the Empty part never read.
  std::vector<std::string> order;
  for (const auto& r : reads()) order.push_back(r.part);
  EXPECT_EQ(order, (std::vector<std::string>{a_file, c_file, b_file, top_file}));
  EXPECT_EQ(record(e_file), nullptr);
  EXPECT_TRUE(logged("part_name '" + e_file + "' (refset 'Empty') ignored as empty part ref")) << log();

  const ug_part_struc* a = record(a_file);
  const ug_part_struc* b = record(b_file);
  const ug_part_struc* c = record(c_file);
  ASSERT_TRUE(a && b && c);
  // Every ditto refers to a detail made before it, and a detail's range holds its part's own
  // entities followed by the dittos of its components.
  for (int d : dittos()) EXPECT_LT(ditto_at(block, d)->detail_id, d);
  EXPECT_EQ(b->end_ngco - b->start_ngco, 2);  // B's point, then C's ditto
  EXPECT_EQ(block.slots[b->start_ngco].header->type, GCO_POINT);
  EXPECT_EQ(block.slots[b->start_ngco + 1].header->type, GCO_DITTO);
  EXPECT_EQ(ditto_at(block, b->start_ngco + 1)->detail_id, c->gco_detail_id);
  EXPECT_EQ(b->gco_detail_id, b->end_ngco);
  EXPECT_EQ(detail_at(block, b->gco_detail_id)->num_ents, 2);
  EXPECT_EQ(a->end_ngco - a->start_ngco, 2);
  EXPECT_EQ(block.slots[a->gco_detail_id].id, static_cast<int>(UF_PART_ask_part_tag(a_file.c_str())));

  // A's detail has two dittos (the hidden one gets none), B's one; the top's point stands
  // alone, detail members are generators.
  EXPECT_EQ(a->ditto_ids.size(), 2u);
  EXPECT_EQ(b->ditto_ids.size(), 1u);
  EXPECT_EQ(ditto_of(hidden), -1);
  EXPECT_EQ(ditto_at(block, ditto_of(a1))->detail_id, a->gco_detail_id);
  EXPECT_EQ(ditto_at(block, ditto_of(a2))->detail_id, a->gco_detail_id);
  const int top_point = block.count - 4;  // the top's point, then the dittos of A1, A2, B1
  EXPECT_EQ(block.slots[top_point].header->type, GCO_POINT);
  EXPECT_EQ(block.slots[top_point].header->subordinate, 'n');
  EXPECT_EQ(block.slots[a->start_ngco].header->subordinate, 'g');
  EXPECT_EQ(block.slots[b->start_ngco + 1].header->subordinate, 'g');

  // Slot ids without unique_occ: the instance, second id the negated occurrence.
  const int d1 = ditto_of(a1);
  EXPECT_EQ(block.slots[d1].id, static_cast<int>(a1));
  EXPECT_EQ(block.slots[d1].second_id, -static_cast<int>(occ_of(a1)));
  std::string tag;
  EXPECT_EQ(get_tag_attr(&block, d1, tag), 0);
  EXPECT_EQ(tag, "A1");
}

TEST_F(ug_assembly_read, ditto_placements_are_the_instances_in_millimetres) {
  build();
  ASSERT_EQ(read(top, top_file), 0) << log();
  // B in the top: its rows and origin as placed (the top is in millimetres).
  const gco::ditto* b = ditto_at(block, ditto_of(b_inst));
  const double b_want[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 100, 0, 0};
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(b->transform[i], b_want[i], 1e-12) << i;
  EXPECT_EQ(b->scale, 1.0);
  // C inside the inch part B: (1, 2, 3) inches as millimetres.
  const gco::ditto* c = ditto_at(block, record(b_file)->start_ngco + 1);
  EXPECT_NEAR(c->transform[9], 25.4, 1e-12);
  EXPECT_NEAR(c->transform[10], 50.8, 1e-12);
  EXPECT_NEAR(c->transform[11], 76.2, 1e-12);
  // C's point at (1, 1, 1) through both dittos lands where the root's transform of C's
  // occurrence puts it: p M + T, C in B, then B in the top.
  double p[3] = {1, 1, 1}, q[3], r[3];
  for (int j = 0; j < 3; ++j) q[j] = p[0] * c->transform[j] + p[1] * c->transform[3 + j] + p[2] * c->transform[6 + j] + c->transform[9 + j];
  for (int j = 0; j < 3; ++j) r[j] = q[0] * b->transform[j] + q[1] * b->transform[3 + j] + q[2] * b->transform[6 + j] + b->transform[9 + j];
  // In B (1 + 25.4, 1 + 50.8, 1 + 76.2); turned about Z: (-y, x) and moved by 100 in x.
  EXPECT_NEAR(r[0], 100 - 51.8, 1e-9);
  EXPECT_NEAR(r[1], 26.4, 1e-9);
  EXPECT_NEAR(r[2], 77.2, 1e-9);
}

TEST_F(ug_assembly_read, a_blanked_component_is_read_hidden_with_read_blank) {
  build();
  nx_read_options.read_blank = 1;
  ASSERT_EQ(read(top, top_file), 0) << log();
  const int d = ditto_of(hidden);
  ASSERT_GE(d, 0);
  EXPECT_EQ(block.slots[d].header->visible, 'n');
  EXPECT_EQ(block.slots[ditto_of(a1)].header->visible, 'y');
  EXPECT_TRUE(logged("INFO : Ditto [" + std::to_string(d) + "] instance 'A3' occ " +
                     std::to_string(occ_of(hidden)) + " marked as BLANKED"))
      << log();
}

TEST_F(ug_assembly_read, unique_occurrences_share_a_leaf_detail_and_swap_the_ids) {
  build();
  nx_read_options.unique_occ = 1;
  ASSERT_EQ(read(top, top_file), 0) << log();
  int a_reads = 0;
  for (const auto& r : reads()) {
    a_reads += r.part == a_file;
    // 2 while a part that holds components is read.
    EXPECT_EQ(r.unique_occ, r.part == b_file || r.part == top_file ? 2 : 1) << r.part;
  }
  EXPECT_EQ(a_reads, 1);  // later occurrences of A (no children) take the first's detail
  std::vector<const ug_part_struc*> as;
  for (const ug_part_struc& p : ug_read_state.part_struc)
    if (p.part_name == a_file) as.push_back(&p);
  ASSERT_EQ(as.size(), 3u);  // the blanked one has a record too, but no ditto
  EXPECT_EQ(as[0]->occ_tag, static_cast<int>(occ_of(a1)));
  EXPECT_EQ(as[1]->occ_tag, static_cast<int>(occ_of(a2)));
  EXPECT_EQ(as[2]->occ_tag, static_cast<int>(occ_of(hidden)));
  for (const ug_part_struc* r : {as[1], as[2]}) {
    EXPECT_EQ(r->gco_detail_id, as[0]->gco_detail_id);
    EXPECT_EQ(r->start_ngco, as[0]->start_ngco);
  }
  EXPECT_EQ(ditto_of(hidden), -1);
  const int d = ditto_of(a2);
  ASSERT_GE(d, 0);
  EXPECT_EQ(block.slots[d].id, static_cast<int>(occ_of(a2)));
  EXPECT_EQ(block.slots[d].second_id, -static_cast<int>(a2));
  EXPECT_EQ(nx_read_options.unique_occ, 1);  // 2 only while a part with components is read
}

TEST_F(ug_assembly_read, component_mode_reads_the_named_part_alone) {
  build();
  read_options.selection_mode = 1;
  ASSERT_EQ(read(top, top_file), 0) << log();
  ASSERT_EQ(reads().size(), 1u);
  EXPECT_EQ(reads()[0].part, top_file);
  EXPECT_EQ(reads()[0].count, 1);  // its point; components are not objects to read
  EXPECT_TRUE(dittos().empty());
  EXPECT_TRUE(ug_read_state.part_struc.empty());
}

// Parts whose objects are all left out: no detail (-2) and no ditto, without an error, unless
// empty parts are read. The part's attributes go only on a detail that is kept, never on the
// slot that is given back (the next entity's).
TEST_F(ug_assembly_read, an_empty_component_part_gets_no_detail_unless_asked) {
  for (int keep : {0, 1}) {
    SCOPED_TRACE(keep);
    TearDown();
    SetUp();
    nx_read_options.read_empty_parts = keep;
    nx_read_options.read_attrs = 1;
    tag_t empty_part = 0;
    const std::string empty = part("empty.prt", UF_PART_metric, {}, &empty_part);
    ASSERT_EQ(UF_ATTR_set_string_user_attribute(empty_part, "OWNER", -3, "shop", 0), 0);
    tag_t t = 0;
    const std::string f = part("t.prt", UF_PART_metric, {{1, 2, 3}}, &t);
    const tag_t i = place(t, empty, "", "E", kOrigin0);
    ASSERT_EQ(read(t, f), 0) << log();
    const ug_part_struc* r = record(empty);
    ASSERT_NE(r, nullptr);
    if (keep) {
      ASSERT_GE(r->gco_detail_id, 0);
      EXPECT_EQ(detail_at(block, r->gco_detail_id)->num_ents, 0);
      EXPECT_EQ(ditto_of_instance(i), -1);  // a detail at gco id 0 makes no ditto
      EXPECT_NE(block.slots[r->gco_detail_id].attrs, nullptr);
    } else {
      EXPECT_EQ(r->gco_detail_id, -2);
      EXPECT_TRUE(dittos().empty());
      ASSERT_EQ(block.count, 1);  // the top's point, in the slot the detail gave back
      EXPECT_EQ(block.slots[0].header->type, GCO_POINT);
      EXPECT_EQ(block.slots[0].attrs, nullptr);
    }
    EXPECT_EQ(run_status.read_status, 0);
    EXPECT_FALSE(logged("Error")) << log();
  }
}

// A component whose file is gone is reported, sets the read error and is passed over; the
// others are read.
TEST_F(ug_assembly_read, a_component_that_does_not_load_is_passed_over) {
  const std::string gone = part("gone.prt", UF_PART_metric, {{0, 0, 0}});
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string a = part("a.prt", UF_PART_metric, {{0, 0, 0}});
  ASSERT_EQ(UF_PART_save(), 0);
  tag_t t = 0;
  const std::string tf = part("t.prt", UF_PART_metric, {}, &t);
  place(t, gone, "", "G", kOrigin0);
  place(t, a, "", "A", kOrigin0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_close_all(), 0);
  ASSERT_TRUE(std::filesystem::remove(gone));
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(tf.c_str(), &t, &st), 0);
  EXPECT_EQ(read(t, tf), 0) << log();
  EXPECT_TRUE(logged("Error ensuring child part is loaded")) << log();
  EXPECT_TRUE(logged("Child part failed to load - no further processing down this leg"));
  EXPECT_TRUE(logged("part_name '' (refset '') ignored as empty part ref"));
  EXPECT_EQ(run_status.read_status, 1);
  EXPECT_EQ(record(gone), nullptr);
  ASSERT_NE(record(a), nullptr);
  EXPECT_EQ(dittos().size(), 1u);
}

// With reference sets on, a part used through two of them is read twice into two details,
// each read offering its solid for copying from the other's detail.
TEST_F(ug_assembly_read, two_reference_sets_make_two_details) {
  two_refset_parts();
  ASSERT_EQ(read(t, tf), 0) << log();
  const ug_part_struc* one = record(f, "R1");
  const ug_part_struc* two = record(f, "R2");
  ASSERT_TRUE(one && two);
  EXPECT_NE(one->gco_detail_id, two->gco_detail_id);
  EXPECT_EQ(detail_at(block, one->gco_detail_id)->num_ents, 1);  // members by reference set
  EXPECT_EQ(detail_at(block, two->gco_detail_id)->num_ents, 2);
  std::string name;
  EXPECT_EQ(get_text_attribute(&block, two->gco_detail_id, 20160309, name), 0);
  EXPECT_EQ(name, "R2");
  EXPECT_EQ(get_text_attribute(&block, two->gco_detail_id, 21101, name), 0);  // REFASSYNAME
  EXPECT_EQ(name, path("p_R2.prt"));
  EXPECT_NE(std::find(copies().begin(), copies().end(), f + "|R2|" + std::to_string(solid)), copies().end());
  EXPECT_EQ(dittos().size(), 2u);
}

// A forced reference set replaces the components' own for their dittos as for their reads:
// one detail, both dittos of it (looked up by R1, the first would find no detail).
TEST_F(ug_assembly_read, a_forced_reference_set_replaces_the_components_own) {
  two_refset_parts();
  nx_read_options.force_ref_set = "R2";
  ASSERT_EQ(read(t, tf), 0) << log();
  EXPECT_EQ(record(f, "R1"), nullptr);
  const ug_part_struc* two = record(f, "R2");
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->ditto_ids.size(), 2u);
  EXPECT_EQ(detail_at(block, two->gco_detail_id)->num_ents, 2);
}

// With a single reference set the part is read once, its record takes the single name, and
// the dittos of both components find that detail.
TEST_F(ug_assembly_read, a_single_reference_set_reads_the_part_once) {
  two_refset_parts();
  nx_read_options.single_ref_set = "S";
  ASSERT_EQ(read(t, tf), 0) << log();
  EXPECT_EQ(reads().size(), 2u);  // p once, then t
  ASSERT_EQ(ug_read_state.part_struc.size(), 1u);
  EXPECT_EQ(ug_read_state.part_struc[0].refset_name, "S");
  EXPECT_EQ(ug_read_state.part_struc[0].ditto_ids.size(), 2u);
}

void ug_assembly_read::two_refset_parts() {
  tag_t p = 0;
  f = part("p.prt", UF_PART_metric, {{0, 0, 0}}, &p);
  solid = body(0);
  tag_t pt = 0;
  const double at[3] = {1, 0, 0};
  ASSERT_EQ(UF_CURVE_create_point(at, &pt), 0);
  tag_t r1 = 0, r2 = 0;
  const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const tag_t both[2] = {solid, pt};
  ASSERT_EQ(UF_ASSEM_create_ref_set("R1", kOrigin0, m, &solid, 1, &r1), 0);
  ASSERT_EQ(UF_ASSEM_create_ref_set("R2", kOrigin0, m, both, 2, &r2), 0);
  tf = part("t.prt", UF_PART_metric, {}, &t);
  place(t, f, "R1", "P1", kOrigin0);
  place(t, f, "R2", "P2", kOrigin0);
}

// The slot array grows by the part's count and the extra space; a QVL_SET_SIZE that is not
// all digits keeps the extra space at 500 and is still logged.
TEST_F(ug_assembly_read, a_small_block_grows_by_the_extra_space) {
  build();
  env("QVL_SET_SIZE", "abc");
  ASSERT_EQ(read(top, top_file), 0) << log();
  EXPECT_TRUE(logged("Extra space (500) requested if realloc attempted")) << log();
  EXPECT_TRUE(logged("lgco_data realloc'd OK"));
  EXPECT_GT(block.capacity, 500);
  EXPECT_GE(block.capacity, block.count);
}

// A growth that cannot be had ends the part with -1 and leaves the block as it was.
TEST_F(ug_assembly_read, a_failed_growth_leaves_the_block_intact) {
  tag_t t = 0;
  const std::string f = part("t.prt", UF_PART_metric, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}}, &t);
  env("QVL_SET_SIZE", "2147483647");
  block.slots[0].id = 77;
  block.count = 1;
  gco_slot* before = block.slots;
  EXPECT_EQ(read(t, f), -1);
  EXPECT_TRUE(logged("Error realloc'ing lgco_data")) << log();
  EXPECT_EQ(block.slots, before);
  EXPECT_EQ(block.capacity, 4);
  EXPECT_EQ(block.count, 1);
  EXPECT_EQ(block.slots[0].id, 77);
  EXPECT_TRUE(reads().empty());
  EXPECT_EQ(run_status.read_status, 1);
}

// A component that fails is reported by its parent, which reads its other components; a
// stopping error of the ditto step is a failure of the part, not a success.
TEST_F(ug_assembly_read, failures_are_reported_up) {
  build();
  ug_assembly_read_hooks.read_objects = [](int capacity, gco_slot* items, int* top, tag_t* tags, int count,
                                           const char* part) {
    if (std::string(part).find("c.prt") != std::string::npos) return -1;
    return fake_read(capacity, items, top, tags, count, part);
  };
  EXPECT_EQ(read(top, top_file), -1);
  EXPECT_TRUE(logged("Error in reading UG database")) << log();
  EXPECT_TRUE(logged("Error processing sub-part " + c_file)) << log();
  EXPECT_TRUE(logged("Error obtaining detail number for ditto")) << log();  // B's ditto of C
  ASSERT_NE(record(a_file), nullptr);
  EXPECT_GE(record(a_file)->gco_detail_id, 1);
  EXPECT_EQ(record(b_file)->gco_detail_id, -1);  // B stopped at its ditto of C
  EXPECT_EQ(run_status.read_status, 1);

  EXPECT_EQ(process_assembly_tag(path("none.prt").c_str(), 0, 0, &block.capacity, &block.slots, &block.count,
                                 "None", nullptr, 0),
            -1);
  EXPECT_TRUE(logged("Error getting part tag for file '" + path("none.prt") + "'"));
}

// A detail that cannot be found stops the ditto step: the pairs after it get no dittos and
// the part fails (-1), where a 0 would report the lost dittos as a success.
TEST_F(ug_assembly_read, a_stopped_ditto_step_fails_the_part) {
  build();
  ug_assembly_read_hooks.find_detail = [](const char* part, tag_t occ, const char* refset, int* detail) {
    if (std::string(part).find("a.prt") != std::string::npos) {
      *detail = -1;
      return -1;
    }
    return fake_find(part, occ, refset, detail);
  };
  EXPECT_EQ(read(top, top_file), -1);
  EXPECT_TRUE(logged("Error obtaining detail number for ditto")) << log();
  EXPECT_EQ(ditto_of(a1), -1);
  EXPECT_EQ(ditto_of(b_inst), -1);  // after A1 in the top's order
  EXPECT_GE(ditto_of_instance(c_inst), 0);  // B's own dittos were made before
  EXPECT_EQ(run_status.read_status, 1);
}

// The NX transform of the occurrence is only compared with the instance's placement: a
// difference above 1e-6 logs a NOTE, the ditto keeps the placement.
TEST_F(ug_assembly_read, a_differing_occurrence_transform_only_logs_a_note) {
  const std::string a = part("a.prt", UF_PART_metric, {{0, 0, 0}});
  for (double d : {0.0, 2e-6}) {
    SCOPED_TRACE(d);
    tag_t t = 0;
    const std::string tf = part(d == 0 ? "t0.prt" : "t1.prt", UF_PART_metric, {}, &t);
    const double at[3] = {5, 6, 7}, turned[6] = {0, 1, 0, -1, 0, 0};
    const tag_t i = place(t, a, "", "A", at, turned);
    // Rows X (0 1 0), Y (-1 0 0): the map's columns are the axes.
    ASSERT_EQ(nxk_answer("UF_ASSEM_ask_transform_of_occ",
                         {0, -1, 0, 5, 1 + d, 0, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1}),
              0);
    ug_read_state.part_struc.clear();
    release_scratch_block(&block);
    block.capacity = 4;
    block.slots = new gco_slot[4];
    ASSERT_EQ(read(t, tf), 0) << log();
    EXPECT_EQ(logged("NOTE : Difference in calculated to returned transform"), d > 0) << log();
    const gco::ditto* r = ditto_at(block, ditto_of_instance(i));
    EXPECT_EQ(r->transform[0], 0.0);
    EXPECT_EQ(r->transform[1], 1.0);
  }
}

// The instance colour modes, on an occurrence coloured 6 of a part whose body has a colour of
// its own (5): body colour keeps the bodies', instance colour takes the occurrence's, derived
// takes it unless it is NX's default creation colour. An uncoloured occurrence has none.
TEST_F(ug_assembly_read, instance_colour_modes) {
  struct row {
    int mode;
    int occ_colour;  // 0: not coloured
    int creation;
    bool coloured;
  };
  const row rows[] = {{0, 6, 7, false}, {1, 6, 7, true}, {2, 6, 7, true}, {2, 6, 6, false}, {1, 0, 7, false}};
  for (const row& c : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " colour " << c.occ_colour << " creation " << c.creation);
    TearDown();
    SetUp();
    nx_read_options.instance_colour = c.mode;
    ug_read_state.default_creation_colour = c.creation;
    const std::string a = part("a.prt", UF_PART_metric, {});
    body(5);
    tag_t t = 0;
    const std::string tf = part("t.prt", UF_PART_metric, {}, &t);
    const tag_t i = place(t, a, "", "A", kOrigin0);
    ASSERT_EQ(UF_PART_set_display_part(t), 0);
    if (c.occ_colour) {
      ASSERT_EQ(UF_OBJ_set_color(occ_of(i), c.occ_colour), 0);
    }
    ASSERT_EQ(read(t, tf), 0) << log();
    const int d = ditto_of_instance(i);
    ASSERT_GE(d, 0);
    int32_t system = 0, number = 0;
    const bool has = get_colour_attr(&block, d, &system, &number) == 0;
    EXPECT_EQ(has, c.coloured) << log();
    if (has) {
      EXPECT_EQ(system, 100);
      EXPECT_EQ(number, get_ug_colour_rgb(c.occ_colour));
    }
  }
}

}  // namespace
