// The NX read chain joined: the real root and every real stage on stand-in parts and
// assemblies made by UF calls. What one stage leaves (ids, the part structure, details and
// their members) must be what the next one reads.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/ug_assembly_read.h"
#include "dbio/src/UG/RD_UG/ug_read_root.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/ug_solid_table.h"
#include "brep/layer_services.h"
#include "dbio/src/UG/RD_UG/rd_part_ug.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/csol.h"
#include "gco/records/bsolid.h"
#include "gco/records/detail.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"
#include "gco/records/ditto.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"
#include "support/ug_read_assembly_fixture.h"

namespace {

int type_of(const gco_block& b, int slot) {
  return slot >= 0 && slot < b.count && b.slots[slot].header ? b.slots[slot].header->type : -1;
}
char sub_of(const gco_block& b, int slot) { return b.slots[slot].header->subordinate; }
std::vector<int> slots_of(const gco_block& b, int type) {
  std::vector<int> out;
  for (int i = 0; i < b.count; ++i)
    if (type_of(b, i) == type && b.slots[i].id >= 0) out.push_back(i);
  return out;
}
std::vector<int> members(const gco_block& b, int detail) {
  const auto* d = static_cast<const gco::detail*>(b.slots[detail].record);
  return std::vector<int>(d->ent_ids, d->ent_ids + d->num_ents);
}
const gco::ditto* ditto(const gco_block& b, int slot) { return static_cast<const gco::ditto*>(b.slots[slot].record); }
int int_attr(const gco_block& b, int slot, const char* name) {
  const attributes* a = b.slots[slot].attrs;
  for (int i = 0; a && i < a->count; ++i)
    if (std::string(a->items[i].name) == name && a->items[i].count > 0) return a->items[i].values[0].i;
  return -1;
}
// The box of the vertices of B-rep solid `slot` (through its faces and edges).
std::vector<double> vertex_box(const gco_block& b, int slot) {
  std::vector<double> box = {1e30, 1e30, 1e30, -1e30, -1e30, -1e30};
  const auto* solid = static_cast<const gco::bsolid*>(b.slots[slot].record);
  int faces = 0;
  for (int sh = 0; sh < solid->nshells; ++sh) faces += solid->nfaces[sh];
  for (int i = 0; i < faces; ++i) {
    const auto* f = static_cast<const gco::face*>(b.slots[solid->faceid[i]].record);
    for (int k = 0; k < f->nedges[0]; ++k) {
      if (f->edgeptr[k] <= 0) continue;
      const auto* e = static_cast<const gco::edge*>(b.slots[f->edgeptr[k]].record);
      for (int v : e->vertid) {
        const auto* vx = static_cast<const gco::vertex*>(b.slots[v].record);
        for (int a = 0; a < 3; ++a) {
          box[a] = std::min(box[a], vx->org[a]);
          box[a + 3] = std::max(box[a + 3], vx->org[a]);
        }
      }
    }
  }
  return box;
}
// B-rep solid `slot` spans [lo, hi] by its vertices.
void expect_box(gco_block* b, int slot, const double lo[3], const double hi[3]) {
  const std::vector<double> box = vertex_box(*b, slot);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(box[k], lo[k], 1e-9) << slot << " axis " << k;
    EXPECT_NEAR(box[k + 3], hi[k], 1e-9) << slot << " axis " << k;
  }
}

// Single parts, read whole by the root.
struct ug_read_chain : ug_fixture {
  gco_block block;
  static constexpr double lo[3] = {0, 0, 0}, hi[3] = {10, 20, 30};
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    reset_rd_part_ug_stages();
    start();
  }
  void TearDown() override {
    free_gco_block(&block);
    reset_rd_part_ug_stages();
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
  int read(const std::string& file) {
    free_gco_block(&block);
    block = gco_block{};
    if (UF_is_initialized() != 1) start();
    return RD_part_UG(file.c_str(), &block, "out");
  }
  // A saved part holding a 10 x 20 x 30 mm block at the origin, and with `extract` an
  // EXTRACT_BODY copy of it; NX runs on, no part loaded.
  std::string box_part(const std::string& name, tag_t* body_out = nullptr, bool extract = false) {
    tag_t p = 0, f = 0, body = 0, ex = 0;
    EXPECT_EQ(UF_PART_new(path(name).c_str(), UF_PART_metric, &p), 0);
    char* lens[3] = {const_cast<char*>("10"), const_cast<char*>("20"), const_cast<char*>("30")};
    EXPECT_EQ(UF_MODL_create_block1(UF_NULLSIGN, lo, lens, &f), 0);
    EXPECT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
    if (extract) {
      EXPECT_EQ(nxk_create_extract_body(body, &ex), 0);
    }
    if (body_out) *body_out = body;
    EXPECT_EQ(UF_PART_save(), 0);
    EXPECT_EQ(UF_PART_close_all(), 0);
    return path(name);
  }
};

// The box through Parasolid on both model paths: one B-rep solid at the top level whose
// vertices span the block, the body's tag on it with tag_solids.
TEST_F(ug_read_chain, a_box_reads_through_parasolid_on_both_paths) {
  const std::string f = box_part("box.prt");
  nx_read_options.tag_solids = 1;
  for (const int ditto_mode : {1, 0}) {
    SCOPED_TRACE(ditto_mode);
    rezur_write_options.ditto_mode = ditto_mode;
    ASSERT_EQ(read(f), block.count) << log();
    EXPECT_EQ(run_status.read_status, 0);
    EXPECT_EQ(type_of(block, 0), GCO_DESIGN);
    const std::vector<int> solids = slots_of(block, GCO_BSOLID);
    ASSERT_EQ(solids.size(), 1u);
    EXPECT_EQ(sub_of(block, solids[0]), 'n');
    expect_box(&block, solids[0], lo, hi);
    // The body's tag as the read loaded it.
    const int tag = int_attr(block, solids[0], "SOLID_TAG");
    EXPECT_EQ(block.slots[solids[0]].id, tag);
    EXPECT_TRUE(slots_of(block, GCO_DITTO).empty());
    EXPECT_TRUE(logged("Processing solid (" + std::to_string(tag) + ") '' via Parasolid\n")) << log();
  }
}

// smart: the block goes by its feature history; the CSG solid is finished at the top level
// with its primitive under it. csg_brep adds the body's B-rep as the CSG solid's generator.
TEST_F(ug_read_chain, smart_reads_the_box_as_a_csg_solid_and_csg_brep_links_its_brep) {
  const std::string f = box_part("box.prt");
  write_options.smart = 1;
  ASSERT_EQ(read(f), block.count) << log();
  std::vector<int> csg = slots_of(block, GCO_CSOL);
  ASSERT_EQ(csg.size(), 1u) << log();
  EXPECT_EQ(sub_of(block, csg[0]), 'n');
  EXPECT_EQ(slots_of(block, GCO_PSOL).size(), 1u);
  EXPECT_TRUE(slots_of(block, GCO_BSOLID).empty());

  write_options.csg_brep = 1;
  ASSERT_EQ(read(f), block.count) << log();
  csg = slots_of(block, GCO_CSOL);
  const std::vector<int> breps = slots_of(block, GCO_BSOLID);
  ASSERT_EQ(csg.size(), 1u);
  ASSERT_EQ(breps.size(), 1u);
  const auto* c = static_cast<const gco::csol*>(block.slots[csg[0]].record);
  ASSERT_EQ(c->n_breps, 1);
  EXPECT_EQ(c->brep_ids[0], breps[0]);
  EXPECT_EQ(sub_of(block, breps[0]), 'g');
  expect_box(&block, breps[0], lo, hi);
}

// create_facet on the box through the root: 1 makes its facet model, which stands for the
// body (its B-rep removed, facet_solid_read being off); 3 facets only failed solids, so the
// box keeps its B-rep and gets no fsol.
TEST_F(ug_read_chain, create_facet_one_replaces_the_brep_and_three_leaves_a_sound_box) {
  const std::string f = box_part("box.prt");
  nx_read_options.create_facet = 1;
  ASSERT_EQ(read(f), block.count) << log();
  EXPECT_TRUE(slots_of(block, GCO_BSOLID).empty());
  ASSERT_EQ(slots_of(block, GCO_FSOL).size(), 1u) << log();
  EXPECT_EQ(sub_of(block, slots_of(block, GCO_FSOL)[0]), 'n');
  EXPECT_TRUE(logged("INFO : invalidating solid (gco id ")) << log();

  nx_read_options.create_facet = 3;
  ASSERT_EQ(read(f), block.count) << log();
  ASSERT_EQ(slots_of(block, GCO_BSOLID).size(), 1u);
  expect_box(&block, slots_of(block, GCO_BSOLID)[0], lo, hi);
  EXPECT_TRUE(slots_of(block, GCO_FSOL).empty());
}

// smart on a part in no reference set whose block is copied by an EXTRACT_BODY: the copy's
// holder is read first; neither body can be put in a detail, so both go to Parasolid and
// both boxes are in the block (the feature route used to report success with nothing made).
TEST_F(ug_read_chain, smart_reads_a_block_and_its_extracted_copy_outside_reference_sets) {
  write_options.smart = 1;
  ASSERT_EQ(read(box_part("ex.prt", nullptr, true)), block.count) << log();
  const std::vector<int> solids = slots_of(block, GCO_BSOLID);
  ASSERT_EQ(solids.size(), 2u) << log();
  EXPECT_NE(block.slots[solids[0]].id, block.slots[solids[1]].id);
  for (int s : solids) {
    EXPECT_EQ(sub_of(block, s), 'n');
    expect_box(&block, s, lo, hi);
  }
  EXPECT_TRUE(logged("contains EXTRACT_BODY() features\n")) << log();
  for (int s : solids)
    EXPECT_TRUE(logged("<FEAT> - Feature processing failed for solid " + std::to_string(block.slots[s].id) + "\n"))
        << log();
  EXPECT_TRUE(slots_of(block, GCO_CSOL).empty());
  // The holder (the later body) was read first.
  EXPECT_GT(block.slots[solids[0]].id, block.slots[solids[1]].id);
}

// One process, two reads (pellow reads in the session): a part with an extract body read
// first leaves nothing that sends the next part's block down the copy route.
TEST_F(ug_read_chain, a_part_read_after_one_with_an_extract_body_reads_by_its_own_history) {
  write_options.smart = 1;
  ASSERT_EQ(read(box_part("ex.prt", nullptr, true)), block.count) << log();
  ASSERT_TRUE(slots_of(block, GCO_CSOL).empty());
  if (UF_is_initialized() != 1) start();  // the read ended NX
  const std::string f = box_part("box.prt");
  ASSERT_EQ(read(f), block.count) << log();
  EXPECT_EQ(slots_of(block, GCO_CSOL).size(), 1u) << log();
  EXPECT_EQ(slots_of(block, GCO_PSOL).size(), 1u);
}

// The solid lists the solid table left, kept before the root's clean-up empties them.
ug_solid_lists_rec g_lists;
int keep_lists(tag_t part, int listed, int* n) {
  const int st = build_ug_solid_table(part, listed, n);
  g_lists = ug_solid_lists;
  return st;
}

// smart on an assembly of two instances of a part whose block is copied by an EXTRACT_BODY:
// the table meets the copy feature once per occurrence and records it once.
TEST_F(ug_read_chain, an_extract_body_met_through_two_occurrences_is_recorded_once) {
  tag_t p = 0, fe = 0, body = 0, ex = 0, inst = 0;
  ASSERT_EQ(UF_PART_new(path("ex.prt").c_str(), UF_PART_metric, &p), 0);
  char* lens[3] = {const_cast<char*>("10"), const_cast<char*>("20"), const_cast<char*>("30")};
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, lo, lens, &fe), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(fe, &body), 0);
  ASSERT_EQ(nxk_create_extract_body(body, &ex), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_new(path("two.prt").c_str(), UF_PART_metric, &p), 0);
  const double at[2][3] = {{0, 0, 0}, {100, 0, 0}}, axes[6] = {1, 0, 0, 0, 1, 0};
  nx_load_status st;
  for (const auto& where : at)
    ASSERT_EQ(UF_ASSEM_add_part_to_assembly(p, path("ex.prt").c_str(), "", "X", where, axes, 0, &inst, &st), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_close_all(), 0);
  write_options.smart = 1;
  rd_part_ug_stages.build_solid_table = keep_lists;
  g_lists = ug_solid_lists_rec{};
  ASSERT_EQ(read(path("two.prt")), block.count) << log();
  const std::string text = log();
  int met = 0;
  for (size_t at = text.find("component owner = 'X'"); at != std::string::npos;
       at = text.find("component owner = 'X'", at + 1))
    ++met;
  EXPECT_GE(met, 2) << text;
  ASSERT_EQ(g_lists.extract_bodies.size(), 1u) << text;
  EXPECT_EQ(g_lists.extract_bodies[0].feature_type, "EXTRACT_BODY");
}

// The stand-in assembly read whole by the root. The part structure the traversal left is kept
// here before the root's clean-up empties it.
std::vector<ug_part_struc> g_struc;
int keep_struc(const char* file, tag_t occ, tag_t parent, int* capacity, gco_slot** slots, int* used,
               const char* refset, const char* arr, tag_t arr_tag) {
  const int st = process_assembly_tag(file, occ, parent, capacity, slots, used, refset, arr, arr_tag);
  g_struc = ug_read_state.part_struc;
  return st;
}

struct ug_read_chain_assembly : ug_read_assembly_fixture {
  gco_block block;
  void SetUp() override {
    ug_read_assembly_fixture::SetUp();
    install_layer_services();  // as the programs do: the explosion moves faces
    reset_rd_part_ug_stages();
    rd_part_ug_stages.process_assembly_tag = keep_struc;
    g_struc.clear();
    ASSERT_EQ(UF_PART_close_all(), 0);
  }
  void TearDown() override {
    free_gco_block(&block);
    reset_rd_part_ug_stages();
    ug_read_assembly_fixture::TearDown();
  }
  int read() {
    free_gco_block(&block);
    block = gco_block{};
    return RD_part_UG(top_file.c_str(), &block, "out");
  }
  const ug_part_struc* record(const std::string& file, const std::string& refset) const {
    for (const ug_part_struc& p : g_struc)
      if (p.part_name == file && p.refset_name == refset) return &p;
    return nullptr;
  }
  // The ditto named after instance `name` (the tags of the fixture are gone with the
  // parts it closed), -1 none.
  int ditto_of(const char* name) {
    for (int d : slots_of(block, GCO_DITTO)) {
      std::string tag;
      if (get_tag_attr(&block, d, tag) == 0 && tag == name) return d;
    }
    return -1;
  }
};

// Every ditto names a detail made before it; A's two instances through BODY share one detail,
// A3 through LIGHT has its own, holding a copy of the block's B-rep (both span the block); the
// part structure's ranges cover each detail's members; the missing and "Empty" components
// give no detail and no ditto.
TEST_F(ug_read_chain_assembly, the_traversal_makes_details_before_dittos_and_copies_solids_per_reference_set) {
  ASSERT_EQ(read(), block.count) << log();
  for (int d : slots_of(block, GCO_DITTO)) {
    const int detail = ditto(block, d)->detail_id;
    EXPECT_EQ(type_of(block, detail), GCO_DETAIL) << d;
    EXPECT_LT(detail, d);
    for (int m : members(block, detail)) EXPECT_LT(m, detail);
  }
  const int a1 = ditto_of("A1"), a2 = ditto_of("A2"), a3 = ditto_of("A3"), b1 = ditto_of("B1");
  ASSERT_GE(a1, 0);
  ASSERT_GE(a2, 0);
  ASSERT_GE(a3, 0);
  ASSERT_GE(b1, 0);
  EXPECT_EQ(ditto_of("D1"), -1);
  EXPECT_EQ(ditto_of("E1"), -1);
  EXPECT_EQ(ditto(block, a1)->detail_id, ditto(block, a2)->detail_id);
  EXPECT_NE(ditto(block, a1)->detail_id, ditto(block, a3)->detail_id);
  for (int d : {a1, a2, a3, b1}) EXPECT_EQ(sub_of(block, d), 'n');

  const double zero[3] = {0, 0, 0}, ten[3] = {10, 10, 10};
  std::vector<int> solids;
  for (int d : {a1, a3})
    for (int m : members(block, ditto(block, d)->detail_id))
      if (type_of(block, m) == GCO_BSOLID) solids.push_back(m);
  ASSERT_EQ(solids.size(), 2u);
  EXPECT_NE(solids[0], solids[1]);
  for (int s : solids) {
    EXPECT_EQ(sub_of(block, s), 'g');
    expect_box(&block, s, zero, ten);
  }
  // The part structure: one record per set of A, each range ending at its detail and holding
  // its solid; the BODY record lists both instances' dittos.
  const ug_part_struc* body = record(a_file, "BODY");
  const ug_part_struc* light = record(a_file, "LIGHT");
  ASSERT_NE(body, nullptr);
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(body->gco_detail_id, ditto(block, a1)->detail_id);
  EXPECT_EQ(light->gco_detail_id, ditto(block, a3)->detail_id);
  EXPECT_EQ(body->end_ngco, body->gco_detail_id);
  EXPECT_EQ(light->end_ngco, light->gco_detail_id);
  EXPECT_TRUE(body->start_ngco <= solids[0] && solids[0] < body->end_ngco) << body->start_ngco;
  EXPECT_TRUE(light->start_ngco <= solids[1] && solids[1] < light->end_ngco) << light->start_ngco;
  EXPECT_EQ(body->ditto_ids, (std::vector<int>{a1, a2}));
  EXPECT_EQ(light->ditto_ids, (std::vector<int>{a3}));
  for (const ug_part_struc& p : g_struc) {
    EXPECT_NE(p.part_name, d_file);
    EXPECT_NE(p.part_name, e_file);
  }
  EXPECT_TRUE(logged("Child part failed to load - no further processing down this leg\n")) << log();
}

// The instances' placements reach the dittos: A2 turned 90 degrees about Z, and C1 at (1, 2, 3)
// inches inside the inch part B, in millimetres in this millimetre run.
TEST_F(ug_read_chain_assembly, dittos_carry_the_placements_in_the_run_units) {
  ASSERT_EQ(read(), block.count) << log();
  const gco::ditto* a2 = ditto(block, ditto_of("A2"));
  const double turned_rows[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 50, 0};
  for (int k = 0; k < 12; ++k) EXPECT_NEAR(a2->transform[k], turned_rows[k], 1e-12) << k;
  const int b_detail = ditto(block, ditto_of("B1"))->detail_id;
  int c1 = -1;
  for (int m : members(block, b_detail))
    if (type_of(block, m) == GCO_DITTO) c1 = m;
  ASSERT_GE(c1, 0);
  EXPECT_EQ(sub_of(block, c1), 'g');
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(ditto(block, c1)->transform[9 + k], c1_at[k] * 25.4, 1e-9) << k;
  EXPECT_EQ(type_of(block, ditto(block, c1)->detail_id), GCO_DETAIL);
}

// The structure read through the root: details of dittos only (no geometry), one detail per
// part and reference set, and the dittos of B1 moved into the frame of R (turned 90 degrees
// about Z, its origin at (2, 3, 0) inches in B): M = R^T M, T less the origin, in millimetres,
// times the new M. The rest keep the placements NX gave them.
TEST_F(ug_read_chain_assembly, the_structure_read_moves_dittos_into_reference_set_frames) {
  read_options.struct_read = 1;
  ASSERT_EQ(read(), block.count) << log();
  EXPECT_EQ(run_status.read_status, 0);
  for (int i = 1; i < block.count; ++i) {
    const int t = type_of(block, i);
    EXPECT_TRUE(t == GCO_DETAIL || t == GCO_DITTO) << i << " " << t;
  }
  const int a1 = ditto_of("A1"), a2 = ditto_of("A2"), a3 = ditto_of("A3"), b1 = ditto_of("B1");
  ASSERT_TRUE(a1 > 0 && a2 > 0 && a3 > 0 && b1 > 0) << log();
  EXPECT_EQ(ditto_of("D1"), -1);
  EXPECT_EQ(ditto_of("E1"), -1);
  EXPECT_EQ(ditto(block, a1)->detail_id, ditto(block, a2)->detail_id);
  EXPECT_NE(ditto(block, a1)->detail_id, ditto(block, a3)->detail_id);
  const double a1_rows[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 100, 0, 0};
  for (int k = 0; k < 12; ++k) EXPECT_NEAR(ditto(block, a1)->transform[k], a1_rows[k], 1e-12) << k;

  // B1 is placed at b1_at with the identity: M' = R^T, T' = b1_at - (25.4 o) M'.
  double m[9], t[3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[3 * i + j] = r_rows[3 * j + i];
  for (int j = 0; j < 3; ++j) {
    t[j] = b1_at[j];
    for (int k = 0; k < 3; ++k) t[j] -= 25.4 * r_origin[k] * m[3 * k + j];
  }
  const gco::ditto* b = ditto(block, b1);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(b->transform[k], m[k], 1e-12) << k;
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(b->transform[9 + k], t[k], 1e-9) << k;
  // C1 inside B's detail: at (1, 2, 3) inches, in millimetres.
  int c1 = -1;
  for (int id : members(block, b->detail_id))
    if (type_of(block, id) == GCO_DITTO) c1 = id;
  ASSERT_GT(c1, 0);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(ditto(block, c1)->transform[9 + k], 25.4 * c1_at[k], 1e-9) << k;
}

// noditto with no_ref_set: the traversal's details are exploded into the top level, each
// box moved as its instance places it: A1 by (100, 0, 0), A2 turned 90 degrees about Z and
// moved by (0, 50, 0), A3 by (0, 0, 70). No detail or ditto is left.
TEST_F(ug_read_chain_assembly, noditto_without_reference_sets_explodes_every_instance_into_place) {
  rezur_write_options.ditto_mode = 0;
  nx_read_options.ref_set = 0;
  ASSERT_EQ(read(), block.count) << log();
  EXPECT_TRUE(slots_of(block, GCO_DETAIL).empty());
  EXPECT_TRUE(slots_of(block, GCO_DITTO).empty());
  std::vector<std::vector<double>> boxes;
  for (int s : slots_of(block, GCO_BSOLID)) {
    if (sub_of(block, s) != 'n') continue;
    boxes.push_back(vertex_box(block, s));
  }
  const std::vector<std::vector<double>> want = {
      {100, 0, 0, 110, 10, 10}, {-10, 50, 0, 0, 60, 10}, {0, 0, 70, 10, 10, 80}};
  ASSERT_EQ(boxes.size(), want.size()) << log();
  for (const std::vector<double>& w : want) {
    bool found = false;
    for (const std::vector<double>& b : boxes) {
      bool same = true;
      for (int k = 0; k < 6; ++k) same = same && std::fabs(b[k] - w[k]) < 1e-9;
      found = found || same;
    }
    std::string got;
    for (const std::vector<double>& b : boxes)
      for (double v : b) got += std::to_string(v) + " ";
    EXPECT_TRUE(found) << w[0] << " " << w[1] << " " << w[2] << " in " << got;
  }
}

// The stages run in the root's order on the run log (the solid table's promotion count, the
// traversal's instances, NX ended); a second read in the same process makes the same block:
// nothing one read leaves in the reader's state reaches the next.
TEST_F(ug_read_chain_assembly, stages_run_in_order_and_a_second_read_makes_the_same_block) {
  auto shape = [](const gco_block& b) {
    std::vector<std::string> out;
    for (int i = 0; i < b.count; ++i) {
      std::string row = std::to_string(type_of(b, i));
      if (b.slots[i].header) row += sub_of(b, i);
      if (type_of(b, i) == GCO_DITTO) {
        row += " -> " + std::to_string(ditto(b, i)->detail_id);
        for (double v : ditto(b, i)->transform) row += " " + std::to_string(v);
      }
      if (type_of(b, i) == GCO_DETAIL)
        for (int m : members(b, i)) row += " " + std::to_string(m);
      out.push_back(row);
    }
    return out;
  };
  ASSERT_EQ(read(), block.count) << log();
  const std::string first_log = log();
  const size_t table = first_log.find("num_promos = 0\n"), walk = first_log.find("There are 7 instances to be processed\n"),
               object = first_log.find("solid NX id "), end = first_log.find("INFO : Terminating NX\n");
  ASSERT_NE(table, std::string::npos) << first_log;
  ASSERT_NE(walk, std::string::npos);
  ASSERT_NE(object, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  EXPECT_LT(table, walk);
  EXPECT_LT(walk, object);
  EXPECT_LT(object, end);
  EXPECT_EQ(first_log.find("INFO : Terminating NX\n", end + 1), std::string::npos);
  const std::vector<std::string> once = shape(block);

  start();
  ASSERT_EQ(read(), block.count) << log();
  EXPECT_EQ(shape(block), once);
}

}  // namespace
