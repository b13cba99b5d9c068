// put_UG_gco_block with smart: the block's expressions made in passes and its sketches
// holding their geometry, seen in the run log, the call log and the part file.

#include <string>
#include <vector>

#include "dbio/src/UG/entities/ug_curves.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/ug_writer.h"
#include "framework/options.h"
#include "gco/entity_header.h"
#include "gco/records/expression.h"
#include "gco/records/sketch.h"
#include "gco/records/string.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_block.h"
#include "support/ug_fixture.h"
#include "support/ug_geom_probe.h"

namespace {

struct ug_smart_write : ug_fixture {
  ug_block b;
  int a = 0, c = 0, l1 = 0, l2 = 0, s = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    install_test_writers();
    ug_writers.string = wr_string_ug;  // real lines: NX takes only curves into a sketch
    write_options.write_attrs = 0;
    b.point();
    a = b.add(GCO_EXPRESSION, create_expression(3600, 0, "a=b+1", 3.0));
    c = b.add(GCO_EXPRESSION, create_expression(3600, 0, "b=2", 2.0));
    const double p1[6] = {0, 0, 0, 30, 0, 0}, p2[6] = {30, 0, 0, 30, 40, 0};
    l1 = b.add(GCO_STRING, create_string({{302, 2, p1}, {304, 0, nullptr}}), 1, 'm', 'g');
    l2 = b.add(GCO_STRING, create_string({{302, 2, p2}, {304, 0, nullptr}}), 1, 'm', 'g');
    const double cpln[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const int32_t geoms[2] = {l1, l2};
    s = b.add(GCO_SKETCH, create_sketch(3400, cpln, 0, nullptr, 2, geoms, 0, nullptr, nullptr, 0,
                                        nullptr), 7);
    ASSERT_EQ(add_tag_attr(&b.block, s, "PLATE"), 0);
  }
  std::vector<nxk_prt_record> prt() {
    std::vector<nxk_prt_record> records;
    EXPECT_EQ(read_prt(path("out.prt"), &records), 0);
    return records;
  }
  static std::vector<std::string> formulas(const std::vector<nxk_prt_record>& records) {
    std::vector<std::string> out;
    for (const nxk_prt_record& r : records)
      if (r.kind == "X") out.push_back(r.fields.at(1));
    return out;
  }
};

TEST_F(ug_smart_write, smart_makes_the_expressions_and_the_sketch_with_its_lines) {
  write_options.smart = 1;
  put_UG_gco_block(path("out").c_str(), &b.block);
  EXPECT_TRUE(logged("INFO : gco id " + std::to_string(a) + " UG id "));
  EXPECT_TRUE(logged("INFO : gco id " + std::to_string(c) + " UG id "));
  EXPECT_FALSE(logged("not all expressions created"));
  EXPECT_TRUE(logged("SKETCH PLATE STATUS (1) : Well constrained - 0 constraints required"));
  EXPECT_FALSE(logged("ERROR: wr_sketch_ug"));
  // The lines are written through the sketch, before the main pass, and stay generators.
  EXPECT_EQ(test_writers.written, (std::vector<int>{0}));
  EXPECT_LT(call_index("UF_CURVE_create_line"), call_index("UF_SKET_add_objects"));
  EXPECT_EQ(b.slot(l1).header->subordinate, 'g');
  EXPECT_EQ(args_of("UF_SKET_initialize_sketch").at(0), "PLATE,0");
  const auto records = prt();
  // b in the first pass, a (which names b) in the second.
  EXPECT_EQ(formulas(records), (std::vector<std::string>{"2", "b+1"}));
  const auto sketches = prt_payloads(records, "SKETCH");
  ASSERT_EQ(sketches.size(), 1u);
  EXPECT_EQ(sketches[0].pids.size(), 2u);
  EXPECT_GT(b.slot(s).second_id, 0);  // the main pass leaves the sketch's tag alone
}

TEST_F(ug_smart_write, without_smart_no_expression_is_made) {
  put_UG_gco_block(path("out").c_str(), &b.block);
  EXPECT_FALSE(called("UF_MODL_create_exp_tag"));
  EXPECT_TRUE(formulas(prt()).empty());
}

}  // namespace
