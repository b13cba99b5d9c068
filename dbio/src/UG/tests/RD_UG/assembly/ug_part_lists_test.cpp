// The structure-only read: details of dittos, one per (part, reference set), dittos of the
// shown components placed in run units, the missing-file and "Empty" components, the root's
// dittos left standalone, detail names, and a small block that grows or cannot.

#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/assembly/ug_part_lists.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/options.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/typed_attributes.h"
#include "support/ug_read_assembly_fixture.h"

namespace {

struct ug_part_lists : ug_read_assembly_fixture {
  gco_block block;
  int used = 0;
  void SetUp() override {
    ug_read_assembly_fixture::SetUp();
    ASSERT_EQ(grow_gco_block(&block, 1), 0);  // two slots: the read must grow it
    ASSERT_EQ(block.capacity, 2);
  }
  void TearDown() override {
    if (!block.fixed) free_gco_block(&block);
    ug_read_assembly_fixture::TearDown();
  }
  int run() { return process_assembly_struct(root_occ, &block, &used, ""); }
  const gco::ditto* ditto(int id) {
    gco_slot* s = gco_slot_at(&block, id);
    return s && s->header && s->header->type == GCO_DITTO ? static_cast<gco::ditto*>(s->record) : nullptr;
  }
  const gco::detail* detail(int id) {
    gco_slot* s = gco_slot_at(&block, id);
    return s && s->header && s->header->type == GCO_DETAIL ? static_cast<gco::detail*>(s->record) : nullptr;
  }
  std::string text(int id, int code) {
    std::string t;
    get_text_attribute(&block, id, code, t);
    return t;
  }
  const ug_struct_part* record(const std::string& file, const std::string& set) {
    for (const ug_struct_part& r : ug_read_state.struct_part)
      if (r.part_name == file && r.refset_name == set) return &r;
    return nullptr;
  }
  // p·M + T of a ditto.
  static void place(const gco::ditto& d, const double p[3], double q[3]) {
    for (int j = 0; j < 3; ++j)
      q[j] = p[0] * d.transform[j] + p[1] * d.transform[3 + j] + p[2] * d.transform[6 + j] + d.transform[9 + j];
  }
  static void expect_point(const double got[3], double x, double y, double z, const char* what) {
    EXPECT_NEAR(got[0], x, 1e-9) << what;
    EXPECT_NEAR(got[1], y, 1e-9) << what;
    EXPECT_NEAR(got[2], z, 1e-9) << what;
  }
};

TEST_F(ug_part_lists, details_of_dittos_per_part_and_reference_set) {
  env("QVL_DEBUG", "1");
  ASSERT_EQ(run(), 0);
  EXPECT_TRUE(logged("part_name '" + a_file + "' (refset 'BODY') already processed\n"));
  // Records in the order met, depth first: C is met inside B.
  ASSERT_EQ(ug_read_state.struct_part.size(), 4u);
  const ug_struct_part* body = record(a_file, "BODY");
  const ug_struct_part* light = record(a_file, "LIGHT");
  const ug_struct_part* rb = record(b_file, "R");
  const ug_struct_part* rc = record(c_file, "Entire Part");
  ASSERT_TRUE(body && light && rb && rc);
  EXPECT_EQ(ug_read_state.struct_part[2].part_name, b_file);
  // Two instances through one set: one detail with two dittos; the other set its own detail.
  ASSERT_EQ(body->ditto_ids.size(), 2u);
  ASSERT_EQ(light->ditto_ids.size(), 1u);
  EXPECT_NE(body->gco_detail_id, light->gco_detail_id);
  // The hidden instance of C makes no ditto; C1 inside B does.
  ASSERT_EQ(rc->ditto_ids.size(), 1u);
  ASSERT_EQ(rb->ditto_ids.size(), 1u);
  // Units: the root has no part tag here, so its components have parent units -1.
  EXPECT_EQ(body->parent_units, -1);
  EXPECT_EQ(rc->parent_units, UF_PART_english);
  EXPECT_EQ(rb->units, UF_PART_english);
  EXPECT_EQ(rc->units, UF_PART_metric);
  EXPECT_EQ(used, 9);
  EXPECT_EQ(block.count, 9);
  EXPECT_GE(block.capacity, 9);

  // Details follow the details their dittos point at; slot ids are NX tags.
  const gco::detail* db = detail(rb->gco_detail_id);
  ASSERT_TRUE(db);
  ASSERT_EQ(db->num_ents, 1);
  EXPECT_EQ(db->ent_ids[0], rc->ditto_ids[0]);
  EXPECT_LT(rc->gco_detail_id, rc->ditto_ids[0]);
  EXPECT_LT(rc->ditto_ids[0], rb->gco_detail_id);
  EXPECT_EQ(block.slots[rb->gco_detail_id].id, static_cast<int>(b));
  EXPECT_EQ(block.slots[rb->gco_detail_id].header->subordinate, 'g');
  const gco::detail* da = detail(body->gco_detail_id);
  ASSERT_TRUE(da);
  EXPECT_EQ(da->num_ents, 0);
  EXPECT_EQ(text(body->gco_detail_id, 21101), path("a_BODY.prt"));
  EXPECT_EQ(text(body->gco_detail_id, 21105), "BODY");
  EXPECT_EQ(text(rb->gco_detail_id, 21101), path("b_R.prt"));

  // C1 inside the inch part B: its translation in millimetres.
  const gco::ditto* c1 = ditto(rc->ditto_ids[0]);
  ASSERT_TRUE(c1);
  EXPECT_EQ(c1->detail_id, rc->gco_detail_id);
  EXPECT_EQ(block.slots[rc->ditto_ids[0]].id, static_cast<int>(occ_c1));
  EXPECT_EQ(block.slots[rc->ditto_ids[0]].header->subordinate, 'g');
  const double corner[3] = {1, 1, 1};
  double q[3];
  place(*c1, corner, q);
  expect_point(q, 1 + 25.4, 1 + 50.8, 1 + 76.2, "C1");
  // The root's dittos stay standalone; A2 is turned 90 degrees about Z.
  const gco::ditto* a2 = ditto(body->ditto_ids[1]);
  ASSERT_TRUE(a2);
  EXPECT_EQ(a2->detail_id, body->gco_detail_id);
  EXPECT_EQ(a2->scale, 1.0);
  const double on_x[3] = {1, 0, 0};
  place(*a2, on_x, q);
  expect_point(q, 0, 51, 0, "A2");
  for (int id : {body->ditto_ids[0], body->ditto_ids[1], light->ditto_ids[0], rb->ditto_ids[0]})
    EXPECT_EQ(block.slots[id].header->subordinate, 'n') << id;
  EXPECT_EQ(block.slots[body->ditto_ids[1]].id, static_cast<int>(occ_a2));
  EXPECT_EQ(text(body->ditto_ids[1], 1001), "A2");
  EXPECT_EQ(text(body->ditto_ids[1], ATTR_CODE_INSTANCE_REFSET), "BODY");
  EXPECT_EQ(text(rb->ditto_ids[0], ATTR_CODE_INSTANCE_REFSET), "R");

  // The missing file and the "Empty" component have no record; their dittos are refused.
  EXPECT_TRUE(logged("Found Part " + e_file + " added using \"Empty\" Ref Set\n"));
  EXPECT_TRUE(logged("Error obtaining detail number for ditto\nPart name " + d_file +
                     " Reference Set Entire Part\n"));
  EXPECT_TRUE(logged("Part name " + e_file + " Reference Set Empty\n"));
  EXPECT_TRUE(logged("Ditto " + std::to_string(body->ditto_ids[0]) + " Part Occ " +
                     std::to_string(occ_a1) + " Part name " + a_file + " Colour 0 Name A1\n"));
  EXPECT_TRUE(logged("Detail " + std::to_string(rb->gco_detail_id) + " Part Tag " +
                     std::to_string(b) + " Part name " + b_file + " Reference Set R\n\n"));
  EXPECT_TRUE(logged("lgco_data realloc'd OK\n"));
  EXPECT_EQ(ug_read_state.error_flag, 0);
}

TEST_F(ug_part_lists, without_reference_sets_a_part_is_one_detail) {
  nx_read_options.ref_set = 0;
  ASSERT_EQ(run(), 0);
  // a, b, c and e (its "Empty" set no longer skips it); d's file is missing.
  ASSERT_EQ(ug_read_state.struct_part.size(), 4u);
  const ug_struct_part* ra = record(a_file, "");
  const ug_struct_part* re = record(e_file, "");
  ASSERT_TRUE(ra && re);
  EXPECT_EQ(ra->ditto_ids.size(), 3u);
  ASSERT_EQ(re->ditto_ids.size(), 1u);
  EXPECT_EQ(text(re->ditto_ids[0], ATTR_CODE_INSTANCE_REFSET), "Empty");
  EXPECT_EQ(text(ra->gco_detail_id, 21101), path("a.prt"));
  EXPECT_EQ(has_attr_code(&block, ra->gco_detail_id, 21105), 0);  // no REFERENCE_SET
}

TEST_F(ug_part_lists, blanked_single_and_colour_settings) {
  struct setting_case {
    int read_blank;
    const char* single;
    size_t records;
    size_t c_dittos;
    size_t a_dittos;  // of a's first record
  };
  const setting_case cases[] = {{1, "", 4, 2, 2}, {0, "S", 3, 1, 3}};
  for (const setting_case& k : cases) {
    reset_ug_read_state();
    record_root();
    for (int i = 0; i < block.count; ++i) delete_gco_entity(block.slots, i);
    block.count = used = 0;
    read_options.read_blank = k.read_blank;
    nx_read_options.single_ref_set = k.single;
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(ug_read_state.struct_part.size(), k.records) << k.single;
    const ug_struct_part* rc = record(c_file, "Entire Part");
    ASSERT_TRUE(rc);
    EXPECT_EQ(rc->ditto_ids.size(), k.c_dittos) << k.single;
    EXPECT_EQ(ug_read_state.struct_part[0].ditto_ids.size(), k.a_dittos) << k.single;
  }
  // A's detail was named before A3 renamed its record.
  EXPECT_EQ(ug_read_state.struct_part[0].refset_name, "S");
  EXPECT_EQ(text(ug_read_state.struct_part[0].gco_detail_id, 21101), path("a_BODY.prt"));

  // An instance colour: COLOUR as packed RGB and its NX name as MATERIAL_NAME.
  const double orange[3] = {1.0, 0.5, 0.0};
  ASSERT_EQ(UF_DISP_set_color(5, UF_DISP_rgb_model, "HALF ORANGE", orange), 0);
  ASSERT_EQ(UF_OBJ_set_color(occ_a1, 5), 0);
  reset_ug_read_state();
  record_root();
  for (int i = 0; i < block.count; ++i) delete_gco_entity(block.slots, i);
  block.count = used = 0;
  nx_read_options.single_ref_set.clear();
  ASSERT_EQ(run(), 0);
  const int a1 = record(a_file, "BODY")->ditto_ids[0];
  int32_t system = 0, number = 0;
  ASSERT_EQ(get_colour_attr(&block, a1, &system, &number), 0);
  EXPECT_EQ(system, 100);
  EXPECT_EQ(number, 255 * 65536 + 127 * 256);
  EXPECT_EQ(text(a1, 60000), "HALF ORANGE");
  EXPECT_EQ(get_colour_attr(&block, record(a_file, "BODY")->ditto_ids[1], &system, &number), -1);
}

TEST_F(ug_part_lists, an_upper_case_ending_stays_in_the_detail_name) {
  const std::string up = path("up.PRT"), holder = path("holder.prt");
  tag_t u = 0, h = 0, pt = 0, inst = 0;
  const double at[3] = {0, 0, 0};
  nx_load_status st;
  ASSERT_EQ(UF_PART_new(up.c_str(), UF_PART_metric, &u), 0);
  ASSERT_EQ(UF_CURVE_create_point(at, &pt), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_new(holder.c_str(), UF_PART_metric, &h), 0);
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(h, up.c_str(), "", "U1", at, ident, 0, &inst, &st), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  nx_read_options.ref_set = 0;
  ug_read_state.root_part_occ = UF_ASSEM_ask_root_part_occ(h);
  ASSERT_EQ(process_assembly_struct(ug_read_state.root_part_occ, &block, &used, ""), 0);
  ASSERT_EQ(ug_read_state.struct_part.size(), 1u);
  EXPECT_EQ(text(ug_read_state.struct_part[0].gco_detail_id, 21101), path("up.PRT.prt"));
}

TEST_F(ug_part_lists, a_facet_component_finds_the_detail_made_under_the_facet_name) {
  const std::string f_file = path("f.prt"), g_file = path("g.prt");
  tag_t f = 0, g = 0, pt = 0, set = 0, inst = 0;
  const double at[3] = {0, 0, 0}, unit[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  nx_load_status st;
  ASSERT_EQ(UF_PART_new(f_file.c_str(), UF_PART_metric, &f), 0);
  ASSERT_EQ(UF_CURVE_create_point(at, &pt), 0);
  ASSERT_EQ(UF_ASSEM_create_ref_set("FACET", at, unit, &pt, 1, &set), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_new(g_file.c_str(), UF_PART_metric, &g), 0);
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(g, f_file.c_str(), "FACET", "F1", at, ident, 0, &inst, &st), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  nx_read_options.facet_ref_set = "LIGHTWEIGHT";
  ug_read_state.root_part_occ = UF_ASSEM_ask_root_part_occ(g);
  ASSERT_EQ(process_assembly_struct(ug_read_state.root_part_occ, &block, &used, ""), 0);
  ASSERT_EQ(ug_read_state.struct_part.size(), 1u);
  const ug_struct_part& r = ug_read_state.struct_part[0];
  EXPECT_EQ(r.refset_name, "LIGHTWEIGHT");
  // The ditto looks its detail up under the name the record was made with.
  ASSERT_EQ(r.ditto_ids.size(), 1u);
  EXPECT_EQ(ditto(r.ditto_ids[0])->detail_id, r.gco_detail_id);
  EXPECT_FALSE(logged("Error obtaining detail number for ditto"));
}

TEST_F(ug_part_lists, a_block_that_cannot_grow_keeps_what_was_made) {
  gco_slot slots[3];
  gco_block fixed = fixed_block_view(slots, 0, 3);
  int n = 0;
  EXPECT_EQ(process_assembly_struct(root_occ, &fixed, &n, ""), -1);
  EXPECT_TRUE(logged("Error realloc'ing lgco_data\n"));
  EXPECT_TRUE(logged("Error processing sub-part " + b_file + "\n"));
  EXPECT_EQ(ug_read_state.error_flag, 1);
  // Three entities made, each whole; nothing beyond the array.
  EXPECT_EQ(n, 3);
  EXPECT_EQ(fixed.count, 3);
  EXPECT_EQ(fixed.slots, slots);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(slots[i].header && slots[i].record) << i;
  for (int i = 0; i < 3; ++i) delete_gco_entity(slots, i);
}

TEST_F(ug_part_lists, component_data_refused_for_a_ditto_ends_the_part) {
  // Every query of C1 fails: B's ditto pass ends before B's detail is made.
  ASSERT_EQ(nxk_fault_tag("UF_ASSEM_ask_component_data", occ_c1, 990008), 0);
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(logged("Error 990008 obtaining component data for ditto\n"));
  const ug_struct_part* rb = record(b_file, "R");
  ASSERT_TRUE(rb);
  EXPECT_EQ(rb->gco_detail_id, -1);
  // B1 then has no detail to point at: it is refused, not made pointing at -1.
  EXPECT_TRUE(rb->ditto_ids.empty());
  EXPECT_TRUE(logged("Error obtaining detail number for ditto\nPart name " + b_file + " Reference Set R\n"));
  for (int i = 0; i < used; ++i)
    if (const gco::ditto* d = ditto(i)) {
      EXPECT_GE(d->detail_id, 0) << i;
    }
  EXPECT_EQ(record(a_file, "BODY")->ditto_ids.size(), 2u);
}

TEST_F(ug_part_lists, part_list_listing) {
  ug_part_struc p;
  p.part_name = "/w/a.prt";
  p.refset_name = "BODY";
  p.gco_detail_id = 4;
  p.occ_tag = 9;
  p.body_tag = 7;
  p.start_ngco = 1;
  p.end_ngco = 3;
  print_part_struc();
  EXPECT_FALSE(logged(" End Part struc"));
  ug_read_state.part_struc.push_back(p);
  print_part_struc();
  EXPECT_TRUE(logged(" Part struc\n ipart->part_name = /w/a.prt\n ipart->refset_name = BODY\n"
                     " ipart->gco_detail_id = 4\n ipart->occ_tag = 9\n ipart->body_tag = 7\n"
                     " ipart->start_ngco = 1\n ipart->end_ngco = 3\n End Part struc\n"));
}

}  // namespace
