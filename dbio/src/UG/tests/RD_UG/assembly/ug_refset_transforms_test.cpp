// Dittos moved into the frames of the reference sets they are used through: the identity
// and a near origin leave them, a far origin or a turned frame moves them, the instance's
// set wins over the record's, an inch part's origin counts in run units, and parts used
// only through "Empty" or "Entire Part" are never opened.

#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/assembly/ug_part_lists.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/assembly/ug_refset_transforms.h"
#include "framework/options.h"
#include "gco/entity_header.h"
#include "gco/records/ditto.h"
#include "gco/typed_attributes.h"
#include "support/ug_read_assembly_fixture.h"

namespace {

struct ug_refset_transforms : ug_read_assembly_fixture {
  gco_block block;
  int used = 0;
  void TearDown() override {
    free_gco_block(&block);
    ug_read_assembly_fixture::TearDown();
  }
  gco::ditto* ditto(int id) {
    gco_slot* s = gco_slot_at(&block, id);
    return s && s->header && s->header->type == GCO_DITTO ? static_cast<gco::ditto*>(s->record) : nullptr;
  }
  // A ditto at the block's end, slot id 7000 + index, with an optional instance set.
  int add_ditto(const double t[12], const char* instance_set) {
    const int at = block.count;
    if (at >= block.capacity) {
      EXPECT_EQ(grow_gco_block(&block, 4), 0);
    }
    block.slots[at].id = 7000 + at;
    block.slots[at].record = create_ditto(2710, 0, 1.0, t);
    block.slots[at].header = create_entity_header(600, GCO_DITTO, 1, 'm', 'y', 'y', 'n');
    block.count = at + 1;
    if (instance_set)
      add_text_attribute_k_u(&block, at, ATTR_CODE_INSTANCE_REFSET, "INSTANCEREFSETNAME", instance_set, 'k');
    return at;
  }
  // p·M + T.
  static std::vector<double> place(const gco::ditto& d, const double p[3]) {
    std::vector<double> q(3);
    for (int j = 0; j < 3; ++j)
      q[j] = p[0] * d.transform[j] + p[1] * d.transform[3 + j] + p[2] * d.transform[6 + j] + d.transform[9 + j];
    return q;
  }
  static void expect_near(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(got[j], want[j], 1e-9) << what << " " << j;
  }
};

TEST_F(ug_refset_transforms, frames_of_one_part) {
  // A millimetre part with four sets; each ditto of its record uses one of them.
  const std::string file = path("frames.prt");
  tag_t part = 0, pt = 0, s = 0;
  const double unit[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, zero[3] = {0, 0, 0};
  const double near_o[3] = {5e-6, 0, 0}, far_o[3] = {2e-5, 0, 0}, turn_o[3] = {1, 2, 3};
  const double turn_r[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  ASSERT_EQ(UF_PART_new(file.c_str(), UF_PART_metric, &part), 0);
  ASSERT_EQ(UF_CURVE_create_point(zero, &pt), 0);
  ASSERT_EQ(UF_ASSEM_create_ref_set("IDENT", zero, unit, &pt, 1, &s), 0);
  ASSERT_EQ(UF_ASSEM_create_ref_set("NEAR", near_o, unit, &pt, 1, &s), 0);
  ASSERT_EQ(UF_ASSEM_create_ref_set("FAR", far_o, unit, &pt, 1, &s), 0);
  ASSERT_EQ(UF_ASSEM_create_ref_set("TURN", turn_o, turn_r, &pt, 1, &s), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  // A placement turned 90 degrees about X and moved.
  const double t[12] = {1, 0, 0, 0, 0, 1, 0, -1, 0, 5, 6, 7};
  ug_struct_part rec;
  rec.part_name = file;
  rec.refset_name = "FAR";  // the record's own set: for the ditto without an instance set
  rec.units = UF_PART_metric;
  rec.parent_units = UF_PART_metric;
  rec.gco_detail_id = 0;
  rec.ditto_ids = {add_ditto(t, "IDENT"), add_ditto(t, "NEAR"), add_ditto(t, "FAR"),
                   add_ditto(t, "TURN"), add_ditto(t, nullptr), add_ditto(t, "Empty"),
                   add_ditto(t, "Entire Part")};
  ug_read_state.struct_part = {rec};
  EXPECT_EQ(apply_ref_set_transforms(&block), 0);
  // "Entire Part" is the whole part, not a set to look up.
  EXPECT_FALSE(logged("Error getting ref set info\n")) << log();
  const std::vector<double> old_t = {5, 6, 7};
  for (int k : {0, 1, 5, 6}) {
    const gco::ditto* d = ditto(rec.ditto_ids[k]);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(d->transform[i], t[i]) << k << " " << i;
  }
  // FAR, by the attribute and by the record: its origin lands on the old translation.
  for (int k : {2, 4}) expect_near(place(*ditto(rec.ditto_ids[k]), far_o), old_t, "far " + std::to_string(k));
  // TURN: its origin lands on the translation and its X axis (the part's Y) on M's X row.
  const gco::ditto& turned = *ditto(rec.ditto_ids[3]);
  expect_near(place(turned, turn_o), old_t, "turn origin");
  const double along[3] = {turn_o[0] + turn_r[0], turn_o[1] + turn_r[1], turn_o[2] + turn_r[2]};
  expect_near(place(turned, along), {6, 6, 7}, "turn x");
  // M = Rᵀ·M.
  const double want_m[9] = {0, 0, -1, 1, 0, 0, 0, -1, 0};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(turned.transform[i], want_m[i], 1e-15) << i;
}

TEST_F(ug_refset_transforms, a_refused_orientation_or_open_leaves_the_dittos) {
  ASSERT_EQ(UF_PART_set_display_part(b), 0);
  const double t[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7};
  ug_struct_part rec;
  rec.part_name = b_file;
  rec.refset_name = "R";
  rec.units = UF_PART_english;
  rec.ditto_ids = {add_ditto(t, nullptr)};
  ug_struct_part gone = rec;
  gone.part_name = path("gone.prt");
  ug_read_state.struct_part = {rec, gone};
  ASSERT_EQ(nxk_fault("UF_ASSEM_ask_orientation", 1, 990008, 0), 0);
  EXPECT_EQ(apply_ref_set_transforms(&block), 0);
  EXPECT_TRUE(logged("Error 990008 obtaining transform data for ref set\n"));
  // A part that cannot be opened is passed over.
  EXPECT_TRUE(logged("ERROR : Opening part " + gone.part_name + "\n"));
  for (int i = 0; i < 12; ++i) EXPECT_EQ(ditto(rec.ditto_ids[0])->transform[i], t[i]) << i;
}

TEST_F(ug_refset_transforms, after_the_structure_read) {
  read_options.struct_read = 1;
  nx_read_options.ref_set = 0;  // the records hold no set: the instances' sets decide
  ASSERT_EQ(process_assembly_struct(root_occ, &block, &used, ""), 0);
  const ug_struct_part* rb = nullptr;
  const ug_struct_part* ra = nullptr;
  for (const ug_struct_part& r : ug_read_state.struct_part) {
    if (r.part_name == b_file) rb = &r;
    if (r.part_name == a_file) ra = &r;
  }
  ASSERT_TRUE(rb && ra);
  ASSERT_EQ(rb->ditto_ids.size(), 1u);
  std::vector<std::vector<double>> a_before;
  for (int id : ra->ditto_ids) a_before.emplace_back(ditto(id)->transform, ditto(id)->transform + 12);
  nxk_clear_calls();
  env("QVL_DEBUG", "1");
  EXPECT_EQ(apply_ref_set_transforms(&block), 0);
  EXPECT_TRUE(logged("POST PROCESSING dittos for reference set transforms \n"));
  EXPECT_TRUE(logged("Refset 'R'\nInstance Refset 'R'\n"));
  // B1 through R (inch part B): R's origin, in millimetres, lands on B1's origin, and R's
  // X axis along B1's X.
  const gco::ditto& b1 = *ditto(rb->ditto_ids[0]);
  const double o_mm[3] = {25.4 * r_origin[0], 25.4 * r_origin[1], 25.4 * r_origin[2]};
  expect_near(place(b1, o_mm), {b1_at[0], b1_at[1], b1_at[2]}, "R origin");
  const double x_mm[3] = {o_mm[0] + 25.4 * r_rows[0], o_mm[1] + 25.4 * r_rows[1], o_mm[2]};
  expect_near(place(b1, x_mm), {b1_at[0] + 25.4, b1_at[1], b1_at[2]}, "R x");
  // A's sets are the identity at the origin: unchanged.
  for (size_t k = 0; k < ra->ditto_ids.size(); ++k)
    EXPECT_EQ(std::vector<double>(ditto(ra->ditto_ids[k])->transform, ditto(ra->ditto_ids[k])->transform + 12),
              a_before[k]);
  // Every part was closed first; e, used only through "Empty", is never opened.
  EXPECT_LT(call_index("UF_PART_close_all"), call_index("UF_PART_open"));
  std::string opened;
  for (const std::string& a : args_of("UF_PART_open")) opened += a + "\n";
  EXPECT_NE(opened.find(a_file), std::string::npos) << opened;
  EXPECT_NE(opened.find(b_file), std::string::npos) << opened;
  EXPECT_EQ(opened.find(e_file), std::string::npos) << opened;
  // a and b are closed again after their dittos; c, used through "Entire Part" (the whole
  // part, no set to look up), is never taken up.
  EXPECT_EQ(args_of("UF_PART_close").size(), 2u);
  EXPECT_FALSE(logged("Error getting ref set info\n")) << log();
  // The two assembly options after load_wave_data are cleared, nothing else.
  nx_assem_options now;
  ASSERT_EQ(UF_ASSEM_ask_assem_options(&now), 0);
  EXPECT_EQ(now.load_wave_parents, 0);
  EXPECT_EQ(now.emphasize, 0);
  EXPECT_EQ(now.load_components, 1);
}

}  // namespace
