// The operations of a CSG history on stand-in bodies: which bodies the booleans yield and
// which stay in the part, the copies a tool needed twice gets, split by a sheet's face,
// the join of two operands and the tolerance pair.

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/features/ug_csg_operations.h"
#include "dbio/src/UG/solids/ug_open_solid.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "ug_feature_fixture.h"

namespace {

// Calls the steps behind a CSG history directly, without a solid record or a replay loop, on boxes
// placed so that the results have round volumes. The base fixture supplies the part, the boxes,
// the log and the list of NX calls; this one opens a new part and then clears that list, so
// counted calls come from the test itself. Tests compare three things: the tags returned, the
// bodies still alive in the part, and the arguments of the logged calls. The booleans consume
// their tools, whereas split and sew keep theirs and blank it.
struct csg_ops : ug_feature_test {
  void SetUp() override {
    ug_feature_test::SetUp();
    new_part();
    nxk_clear_calls();
  }
  double volume(tag_t body) {
    double mp[47] = {}, st[13], acc[11] = {0.99};
    EXPECT_EQ(UF_MODL_ask_mass_props_3d(&body, 1, 1, 4, 0.0, 1, acc, mp, st), 0);
    return mp[1] * 1e9;
  }
  // Field n (from 0) of a call's comma-separated arguments.
  static std::string field(const std::string& args, int n) {
    // Steps past n commas and gives an empty string if there are fewer. For the last field the
    // search finds no further comma, and the very large count makes substr run to the end.
    size_t at = 0;
    for (int i = 0; i < n; ++i) {
      at = args.find(',', at);
      if (at == std::string::npos) return "";
      ++at;
    }
    return args.substr(at, args.find(',', at) - at);
  }
  static bool is_alive(tag_t t) { return UF_OBJ_ask_status(t) == 3; }
  // The caller owns the list and has to delete it.
  nx_list_p list_of(const std::vector<tag_t>& tags) {
    nx_list_p l = nullptr;
    EXPECT_EQ(UF_MODL_create_list(&l), 0);
    for (tag_t t : tags) UF_MODL_put_list_item(l, t);
    return l;
  }
};

TEST_F(csg_ops, null_joins_both_operands_without_repeats) {
  const tag_t a = box({0, 0, 0}, {1, 1, 1}), b = box({5, 0, 0}, {1, 1, 1}), c = box({9, 0, 0}, {1, 1, 1});
  csg_op_record op;
  op.code = 0;
  op.operand1 = -1;
  op.operand2 = -2;
  // Body b is in both lists. The result keeps the order of first appearance, a, b, c, and holds b
  // once.
  op.bodies[0] = list_of({a, b});
  op.bodies[1] = list_of({b, c});
  std::vector<tag_t> out;
  // The index 2 counts from 0, so the log calls it Operation 3; the operands -1 and -2 are logged
  // as results of operations 1 and 2.
  EXPECT_EQ(process_csg_operation_ug(2, &op, &block, block.count, nullptr, &out), 0);
  EXPECT_EQ(out, (std::vector<tag_t>{a, b, c}));
  EXPECT_TRUE(logged("INFO : Operation 3 : NULL : Operand 1 Result of operation 1 : Operand 2 Result of operation 2\n"));
  EXPECT_TRUE(logged("INFO : NULL Operation successful - 3 bodies \n"));
  UF_MODL_delete_list(&op.bodies[0]);
  UF_MODL_delete_list(&op.bodies[1]);
}

TEST_F(csg_ops, union_unites_only_the_clashing_tool_and_keeps_the_other) {
  const tag_t a = box({0, 0, 0}, {10, 10, 10}), b = box({5, 0, 0}, {10, 10, 10}),
              c = box({50, 0, 0}, {10, 10, 10});
  const tag_t tools[2] = {b, c};
  std::vector<tag_t> out;
  ASSERT_EQ(boolean_csg_ug(1, 1, &a, 2, tools, &out), 0) << log();
  ASSERT_EQ(out.size(), 2u);
  // Blocks from 0 to 10 and 5 to 15 unite to 15 * 10 * 10 = 1500. The block at 50 touches nothing
  // and comes back under its own tag.
  EXPECT_NEAR(volume(out[0]), 1500, 1e-6);
  EXPECT_EQ(out[1], c);
  EXPECT_TRUE(logged("INFO : Union " + std::to_string(a) + " and 2 bodies\n"));
  EXPECT_EQ(alive(UF_solid_type), 2);
}

TEST_F(csg_ops, a_tool_of_two_targets_is_copied_for_the_first_and_none_is_left) {
  const tag_t t1 = box({0, 0, 0}, {10, 10, 10}), t2 = box({20, 0, 0}, {10, 10, 10});
  // The tool covers x from 5 to 25 and so takes half of each target: 5 to 10 from the first, 20 to
  // 25 from the second.
  const tag_t u = box({5, 0, 0}, {20, 10, 10});
  const tag_t targets[2] = {t1, t2};
  std::vector<tag_t> out;
  ASSERT_EQ(boolean_csg_ug(3, 2, targets, 1, &u, &out), 0) << log();
  // One copy is enough for two targets: the first subtraction uses up the copy and the last one
  // the tool itself.
  EXPECT_EQ(args_of("uf6511").size(), 1u);
  EXPECT_TRUE(logged("INFO : Subtract " + std::to_string(u) + " from 2 bodies\n"));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_NEAR(volume(out[0]), 500, 1e-6);
  EXPECT_NEAR(volume(out[1]), 500, 1e-6);
  EXPECT_FALSE(is_alive(u));
  EXPECT_EQ(alive(UF_solid_type), 2);  // neither the tool nor its copy stays
}

TEST_F(csg_ops, an_intersect_target_of_two_tools_is_copied_for_the_first) {
  const tag_t t = box({0, 0, 0}, {10, 10, 10});
  // The tools cover x from -5 to 5 and from 5 to 15, so together they give back the whole target
  // in two halves of 500. An intersection changes its target, which is why the first tool works on
  // a copy.
  const tag_t u1 = box({-5, 0, 0}, {10, 10, 10}), u2 = box({5, 0, 0}, {10, 10, 10});
  const tag_t tools[2] = {u1, u2};
  std::vector<tag_t> out;
  ASSERT_EQ(boolean_csg_ug(2, 1, &t, 2, tools, &out), 0) << log();
  EXPECT_EQ(args_of("uf6511").size(), 1u);
  // One half from the copy with the first tool, the other from the target with the second.
  double sum = 0;
  for (tag_t b : out) sum += volume(b);
  EXPECT_EQ(out.size(), 2u);
  EXPECT_NEAR(sum, 1000, 1e-6);
  EXPECT_FALSE(is_alive(u1));
  EXPECT_FALSE(is_alive(u2));
}

TEST_F(csg_ops, a_failed_clash_check_falls_back_to_single_checks) {
  const tag_t a = box({0, 0, 0}, {10, 10, 10}), b = box({5, 0, 0}, {10, 10, 10});
  // The first clash check, made for all bodies together, is the one that fails. The union is still
  // found and made, but the error stays visible in the write status.
  ASSERT_EQ(nxk_fault("uf6544", 1, 990008, 0), 0);
  std::vector<tag_t> out;
  ASSERT_EQ(boolean_csg_ug(1, 1, &a, 1, &b, &out), 0) << log();
  EXPECT_TRUE(logged("ERROR : 990008 checking multiple body clashes\n"));
  EXPECT_EQ(run_status.write_status, 1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(volume(out[0]), 1500, 1e-6);
}

TEST_F(csg_ops, split_by_a_solid_uses_its_last_face_and_blanks_it) {
  const tag_t target = box({0, 0, 0}, {10, 10, 10});
  const tag_t tool = box({2, 2, 2}, {6, 6, 6});  // each face's plane cuts the target
  const std::vector<tag_t> faces = faces_of(tool);
  ASSERT_FALSE(faces.empty());
  std::string name;
  std::vector<tag_t> out;
  ASSERT_EQ(split_bodies_ug(4, tool, 1, &target, &name, &out), 0) << log();
  EXPECT_EQ(out, std::vector<tag_t>{target});
  const std::vector<std::string> trims = args_of("UF_MODL_trim_body");
  ASSERT_EQ(trims.size(), 1u);
  // The call log names objects its own way: learn the last face's name from a logged call.
  ASSERT_EQ(UF_OBJ_set_name(faces.back(), "LAST"), 0);
  const std::string last = args_of("UF_OBJ_set_name").back();
  EXPECT_EQ(field(trims[0], 1), field(last, 0)) << trims[0] << " / " << last;
  // Code 4 passes direction 1; the same field is 0 when the split is turned round.
  EXPECT_EQ(field(trims[0], 2), "1") << trims[0];
  EXPECT_FALSE(name.empty());
  nx_obj_disp_props p;
  ASSERT_EQ(UF_OBJ_ask_display_properties(tool, &p), 0);
  EXPECT_EQ(p.blank_status, 1);
  // A cut at 2 or 8 along one axis: the target keeps one side.
  const double v = volume(target);
  // The tool spans 2 to 8, so a cut at either plane leaves slabs of 2 and 8 on a face of 100:
  // volumes 200 and 800.
  EXPECT_TRUE(std::fabs(v - 200) < 1e-6 || std::fabs(v - 800) < 1e-6) << v;
}

TEST_F(csg_ops, sew_patches_each_target_and_warns_for_a_tool_apart) {
  const tag_t near = box({0, 0, 0}, {10, 10, 10}), far = box({100, 0, 0}, {10, 10, 10});
  const tag_t tool = box({5, 0, 0}, {10, 10, 10});
  // The target out of reach comes first, to show that its warning does not stop the loop before
  // the nearer one is patched.
  const tag_t targets[2] = {far, near};
  std::string name;
  std::vector<tag_t> out;
  ASSERT_EQ(sew_bodies_ug(19, tool, 2, targets, &name, &out), 0) << log();
  // Both targets are returned in the order given, the one the tool does not reach included.
  EXPECT_EQ(out, (std::vector<tag_t>{far, near}));
  EXPECT_TRUE(logged("WARNING : Tool body completely outside target body for sew\n"));
  EXPECT_TRUE(logged("INFO : Continuing with target body\n"));
  const std::vector<std::string> patches = args_of("UF_MODL_patch_body");
  ASSERT_EQ(patches.size(), 2u);
  EXPECT_EQ(field(patches[1], 2), "1");  // SEW-VE reverses
  EXPECT_FALSE(name.empty());
  nx_obj_disp_props p;
  ASSERT_EQ(UF_OBJ_ask_display_properties(tool, &p), 0);
  EXPECT_EQ(p.blank_status, 1);
}

TEST_F(csg_ops, split_or_sew_by_another_kind_of_object_is_refused) {
  const tag_t target = box({0, 0, 0}, {10, 10, 10});
  // A face is neither a solid nor a sheet body, so both functions return -1, and the split does so
  // before any trim is called.
  const tag_t face = faces_of(target)[0];
  std::string name;
  std::vector<tag_t> out;
  EXPECT_EQ(split_bodies_ug(4, face, 1, &target, &name, &out), -1);
  EXPECT_TRUE(logged("is invalid for split\n"));
  EXPECT_EQ(sew_bodies_ug(18, face, 1, &target, &name, &out), -1);
  EXPECT_TRUE(logged("is invalid for sew\n"));
  EXPECT_FALSE(called("UF_MODL_trim_body"));
}

TEST_F(csg_ops, angle_tolerance_is_widened_and_set_back) {
  ASSERT_EQ(UF_MODL_set_angle_tolerance(0.1), 0);
  write_options.feat_diags = 1;
  progress_log.debug = 1;
  double d = 0, a = 0, now = 0;
  // Hands back the values it found, here 0.1 for the angle; the caller keeps them and passes them
  // to the reset call, which has no other source for them.
  ASSERT_EQ(set_feature_tolerances_ug(&d, &a), 0);
  EXPECT_DOUBLE_EQ(a, 0.1);
  ASSERT_EQ(UF_MODL_ask_angle_tolerance(&now), 0);
  EXPECT_DOUBLE_EQ(now, 0.5);
  EXPECT_TRUE(logged("<FEAT> : Unigraphics Angle Tolerance = 0.1 reset to 0.5 during EXTRUDE creation\n"));
  ASSERT_EQ(reset_feature_tolerances_ug(d, a), 0);
  ASSERT_EQ(UF_MODL_ask_angle_tolerance(&now), 0);
  EXPECT_DOUBLE_EQ(now, 0.1);
}

}  // namespace
