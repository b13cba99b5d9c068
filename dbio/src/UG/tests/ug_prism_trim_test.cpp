// A prism that runs up to faces of the other operand's body: the extrusion performs the
// operation's boolean (sign), and after a failed trimmed and reversed attempt the
// operation comes back and the extrusion is made untrimmed.

#include <string>
#include <vector>

#include "dbio/src/UG/features/ug_sweep_features.h"
#include "dbio/src/UG/features/ug_primitive_features.h"
#include "ug_feature_fixture.h"

namespace {

struct prism_trim : ug_feature_test {
  void SetUp() override {
    ug_feature_test::SetUp();
    new_part();
  }
};

TEST_F(prism_trim, a_subtracting_prism_up_to_faces_retries_reversed_then_untrimmed) {
  const tag_t target = box({0, 0, 0}, {100, 50, 20});
  const int ref = square_face({50, 25, 20}, 2);
  // Rectangle 40..60 x 20..30 at z = 30, swept down.
  const int l0 = line({40, 20, 30}, {60, 20, 30}), l1 = line({60, 20, 30}, {60, 30, 30});
  const int l2 = line({60, 30, 30}, {40, 30, 30}), l3 = line({40, 30, 30}, {40, 20, 30});
  const int ids[4] = {l0, l1, l2, l3};
  const int n = 4;
  const double frame[9] = {0, 0, 30, 1, 0, 0, 0, 1, 0};
  auto* p = new gco::plswp();
  p->feature = info({}, {ref}, {}, {});
  p->profile = build_cont_def(1, &n, ids, 1, frame);
  p->direction[2] = -1;
  p->limit_type = 1;
  p->limit1 = 0;
  p->limit2 = 10;
  const int prim = psol(8, p);

  csg_op_record op;
  op.code = 3;  // SUBTRACT
  op.operand2 = prim;
  ASSERT_EQ(UF_MODL_create_list(&op.bodies[0]), 0);
  ASSERT_EQ(UF_MODL_put_list_item(op.bodies[0], target), 0);
  nxk_clear_calls();
  std::vector<tag_t> made;
  const int rc = wr_prism_feature_ug(&block, block.count, prim, &op, 2, &made);
  UF_MODL_delete_list(&op.bodies[0]);

  const std::vector<std::string> calls = args_of("UF_MODL_create_extrusion");
  ASSERT_EQ(calls.size(), 3u) << log();
  EXPECT_TRUE(logged("WARNING : retrying with reversed direction\n")) << log();
  EXPECT_TRUE(logged("WARNING : retrying without any trimming\n")) << log();
  EXPECT_EQ(op.code, 3) << "the subtraction is the operation's again";
  EXPECT_EQ(rc, 0) << log();
  EXPECT_EQ(made.size(), 1u);
  // Limits, direction and sign: subtract (2) while trimmed, then the direction reversed,
  // then restored and untrimmed without a sign.
  EXPECT_EQ(calls[0], "0,10,0,0,-1,2");
  EXPECT_EQ(calls[1], "0,10,-0,-0,1,2");
  EXPECT_EQ(calls[2].rfind("0,10,0,0,-1,0,", 0), 0u) << calls[2];
}

}  // namespace
