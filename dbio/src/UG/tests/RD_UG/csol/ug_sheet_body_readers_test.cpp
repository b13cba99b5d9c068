// Patches and B-rep body features read back on the fixture block: the tool sheet or the
// feature's body taken in once through Parasolid and found again by its tag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/feature_summary.h"
#include "dbio/src/UG/RD_UG/csol/sheet_body_readers.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/solids/ug_solid_bodies.h"
#include "gco/records/bsolid.h"
#include "gco/records/psol.h"
#include "parasolid/reader/faces_rd.h"
#include "platform/nxopen/standin.h"
#include "ug_feature_reader_fixture.h"

namespace {

struct sheet_body_readers : feature_reader_fixture {
  std::vector<feat_struc> feat = std::vector<feat_struc>(3);
  tag_t sheet = 0, line = 0;
  int state = 0;
  void SetUp() override {
    feature_reader_fixture::SetUp();
    single_feature_mode = 0;
    ps_recovery_switch = 1;
    ASSERT_EQ(UF_MODL_extract_face(face(0, 0, 1), 0, &sheet), 0);
    nx_curve_line l;
    l.start_point[2] = l.end_point[2] = 40;
    l.end_point[0] = 10;
    ASSERT_EQ(UF_CURVE_create_line(&l, &line), 0);
  }
  void TearDown() override {
    single_feature_mode = 0;
    ps_recovery_switch = 1;
    reset_ug_read_state();
    reset_ug_solid_lists();
    feature_reader_fixture::TearDown();
  }
  tag_t patch(int reverse) {
    tag_t f = 0;
    EXPECT_EQ(UF_MODL_patch_body(body, sheet, reverse, &f), 0);
    feat[1].ug_tag = f;
    feat[1].gco_id = 0;
    return f;
  }
  tag_t body_feature(tag_t on) {
    tag_t f = 0;
    EXPECT_EQ(nxk_make_body_feature(part, NXK_FEATURE_THRU_CURVE, on, {line}, {}, &f), 0);
    feat[1].ug_tag = f;
    feat[1].gco_id = 0;
    return f;
  }
  int read_patch(tag_t f, int* code, int capacity = 0) {
    return process_patch_feature(f, 4, 1, feat.data(), 3, slots(), &next, capacity ? capacity : block.capacity,
                                 &state, 0, code);
  }
  const gco::psol* psol_at(int i) {
    return header_type(i) == GCO_PSOL ? static_cast<const gco::psol*>(slots()[i].record) : nullptr;
  }
};

TEST_F(sheet_body_readers, a_patch_sews_its_tool_sheet_read_once_on_the_side_nx_gives) {
  int code = 4;
  ASSERT_EQ(read_patch(patch(0), &code), 0) << log();
  EXPECT_EQ(code, 18);
  const int s = feat[1].gco_id;
  ASSERT_EQ(header_type(s), GCO_OSOLID);
  EXPECT_EQ(slots()[s].id, static_cast<int>(sheet));
  const auto* b = static_cast<const gco::bsolid*>(slots()[s].record);
  ASSERT_EQ(b->nshells, 1);
  EXPECT_EQ(b->nfaces[0], 1);
  EXPECT_EQ(ps_recovery_switch, 1);
  // The same sheet patched reversed: the slot is reused, nothing read.
  const int at = next;
  ASSERT_EQ(read_patch(patch(1), &code), 0);
  EXPECT_EQ(code, 19);
  EXPECT_EQ(next, at);
  EXPECT_EQ(feat[1].gco_id, s);
}

// The feature walk passes no state word: the tool sheet is read all the same.
TEST_F(sheet_body_readers, a_patch_read_without_a_state_word_reads_its_tool_sheet) {
  int code = 4;
  ASSERT_EQ(process_patch_feature(patch(0), 4, 1, feat.data(), 3, slots(), &next, block.capacity, nullptr, 0, &code),
            0)
      << log();
  EXPECT_EQ(code, 18);
  EXPECT_EQ(header_type(feat[1].gco_id), GCO_OSOLID);
}

TEST_F(sheet_body_readers, a_patch_without_parameters_or_a_readable_tool_fails_and_restores_recovery) {
  int code = 18;
  const tag_t f = patch(0);
  ASSERT_EQ(nxk_fault("UF_MODL_ask_patch_body_parms", 1, 990002, 0), 0);
  EXPECT_EQ(read_patch(f, &code), 990002);
  EXPECT_EQ(code, 18);
  EXPECT_EQ(feat[1].gco_id, 0);
  // No room for the tool sheet: Parasolid cannot read it.
  const int at = next;
  EXPECT_EQ(read_patch(f, &code, next), -2);
  EXPECT_NE(log().find("reading patch tool sheet " + std::to_string(sheet) + " via PS)"), std::string::npos) << log();
  EXPECT_EQ(next, at);
  EXPECT_EQ(code, 18);
  EXPECT_EQ(feat[1].gco_id, 0);
  EXPECT_EQ(ps_recovery_switch, 1);
}

// BREP and SKIN read the same way: a solid gets a kind-14 primitive on its B-rep slot, a
// sheet stands as its open solid.
TEST_F(sheet_body_readers, a_body_feature_stands_as_its_body_and_a_solid_gets_a_volume_primitive) {
  using reader = int (*)(tag_t, int, int, feat_struc*, int, gco_slot*, int*, int, int*, int);
  const struct {
    const char* name;
    reader read;
  } cases[] = {{"BREP", process_brep_feature}, {"SKIN", process_skin_feature}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset_ug_solid_lists();
    const tag_t solid = body_feature(body);
    ASSERT_EQ(c.read(solid, 4, 1, feat.data(), 3, slots(), &next, block.capacity, &state, 0), 0) << log();
    const gco::psol* p = psol_at(next - 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->kind, 14);
    EXPECT_EQ(slots()[next - 1].id, static_cast<int>(solid));
    EXPECT_EQ(feat[1].gco_id, next - 1);
    const int b = p->prim_id;
    ASSERT_EQ(header_type(b), GCO_BSOLID);
    EXPECT_EQ(slots()[b].id, static_cast<int>(body));
    EXPECT_EQ(slots()[b].header->subordinate, 'g');
    // A second feature of the same body finds it again: one slot more, the primitive.
    const int at = next;
    ASSERT_EQ(c.read(body_feature(body), 4, 1, feat.data(), 3, slots(), &next, block.capacity, &state, 0), 0);
    EXPECT_EQ(next, at + 1);
    ASSERT_NE(psol_at(at), nullptr);
    EXPECT_EQ(psol_at(at)->prim_id, b);
    // A sheet: its open solid, no primitive.
    const int before = next;
    ASSERT_EQ(c.read(body_feature(sheet), 4, 1, feat.data(), 3, slots(), &next, block.capacity, &state, 0), 0);
    const int s = feat[1].gco_id;
    ASSERT_EQ(header_type(s), GCO_OSOLID);
    EXPECT_EQ(slots()[s].id, static_cast<int>(sheet));
    for (int i = before; i < next; ++i) EXPECT_NE(header_type(i), GCO_PSOL) << i;
  }
}

// A body that cannot be read is skipped: no primitive on the feature's earlier gco_id.
TEST_F(sheet_body_readers, a_body_feature_whose_body_is_not_read_makes_nothing) {
  const tag_t f = body_feature(body);
  feat[1].gco_id = 3;
  const int at = next;
  EXPECT_EQ(process_brep_feature(f, 4, 1, feat.data(), 3, slots(), &next, next, &state, 0), -2);
  EXPECT_EQ(next, at);
  EXPECT_EQ(feat[1].gco_id, 3);
  // A skin whose references NX refuses says so and is read all the same.
  ASSERT_EQ(nxk_fault("UF_MODL_ask_references_of_features", 1, 990002, 0), 0);
  EXPECT_EQ(process_skin_feature(f, 4, 1, feat.data(), 3, slots(), &next, block.capacity, &state, 0), 0);
  EXPECT_NE(log().find("<FEAT> - Error getting parent sheet body tag for SKIN"), std::string::npos);
  EXPECT_EQ(header_type(feat[1].gco_id), GCO_PSOL);
}

// With QVL_DEBUG a skin's sweep is listed after its body is read: strings, laws, settings.
TEST_F(sheet_body_readers, a_skin_lists_its_sweep_only_under_debug) {
  auto seg = [](double x0, double y0, double x1, double y1, double z1) {
    nx_curve_line l;
    l.start_point[0] = x0, l.start_point[1] = y0;
    l.end_point[0] = x1, l.end_point[1] = y1, l.end_point[2] = z1;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    return t;
  };
  const std::vector<tag_t> square = {seg(100, 0, 102, 0, 0), seg(102, 0, 102, 2, 0), seg(102, 2, 100, 2, 0),
                                     seg(100, 2, 100, 0, 0)};
  const tag_t guide = seg(100, 0, 100, 0, 40);
  char* limits[2] = {const_cast<char*>("ga=0"), const_cast<char*>("gb=0")};
  const double rp[3] = {0, 0, 0};
  nx_list_p made = nullptr;
  ASSERT_EQ(UF_MODL_create_extrusion_path1(list_of(square), list_of({guide}), nullptr, limits, rp, 1, UF_NULLSIGN,
                                           &made),
            0);
  tag_t f = 0;
  UF_MODL_ask_list_item(made, 0, &f);
  UF_MODL_delete_list(&made);
  feat[1].ug_tag = f;
  ASSERT_EQ(process_skin_feature(f, 4, 1, feat.data(), 3, slots(), &next, block.capacity, &state, 0), 0) << log();
  EXPECT_FALSE(logged("s_guide->num"));
  env("QVL_DEBUG", "1");
  ASSERT_EQ(process_skin_feature(f, 4, 1, feat.data(), 3, slots(), &next, block.capacity, &state, 0), 0) << log();
  for (const std::string& line :
       {std::string("<FEAT> - s_guide->num = 1\n"), std::string("<FEAT> -   s_guide->string[0] = 1\n"),
        "<FEAT> -   s_guide->id[0] = " + std::to_string(guide) + "\n", std::string("<FEAT> -   s_section->string[0] = 4\n"),
        std::string("<FEAT> -   num ids = 4\n"), std::string("<FEAT> -   s_section->dir[0] = 1\n"),
        std::string("<FEAT> -   s_section->id[3] = ") + std::to_string(square[3]) + "\n",
        std::string("<FEAT> - s_spine->num = 0\n"),
        std::string("<FEAT> - orientation->method = 0\n"), std::string("<FEAT> -    scaling->inter = 0\n"),
        std::string("<FEAT> - alignment = 1\n"), std::string("<FEAT> - inter = 2\n"),
        std::string("<FEAT> - body_type = 1\n"), std::string("<FEAT> - tol[0],[1],[2] = 0.000000 0.000000 0.000000\n")})
    EXPECT_TRUE(logged(line)) << line << log();
  EXPECT_FALSE(logged("s_section->dir[1]"));  // one string, one direction
}

}  // namespace
