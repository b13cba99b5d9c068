// Mass properties of NX solids in the absolute frame (units, scaling, the WCS set and set
// back) and the feature processing summary tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/solids/ug_solid_mprops.h"
#include "dbio/src/UG/tests/ug_bodies_fixture.h"
#include "framework/options.h"
#include "framework/run_log.h"

namespace {

// Fixture for the mass properties and the summary tables. It makes a coordinate system at the
// origin to serve as the absolute frame, and reads the recorded NX calls to see which were made,
// in what order and with what arguments.
struct ug_solid_mprops : ug_bodies_test {
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double zero[3] = {0, 0, 0};
  tag_t absolute = 0;

  void SetUp() override {
    ug_bodies_test::SetUp();
    absolute = make_csys(zero);
    // The calls made while setting up are dropped, so that counts start from the test's own calls.
    nxk_clear_calls();
  }
  // The axes are always the absolute ones; only the origin changes. Being static, it cannot use
  // the identity member and has its own matrix.
  static tag_t make_csys(const double origin[3]) {
    const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    tag_t matrix = 0, csys = 0;
    EXPECT_EQ(UF_CSYS_create_matrix(m, &matrix), 0);
    EXPECT_EQ(UF_CSYS_create_csys(origin, matrix, &csys), 0);
    return csys;
  }
  // A cube with one corner at the origin. The edge is text in the units of the work part, so "2"
  // is two inches in an inch part.
  static tag_t block_body(const char* edge) {
    const double corner[3] = {0, 0, 0};
    char* lens[3] = {const_cast<char*>(edge), const_cast<char*>(edge), const_cast<char*>(edge)};
    tag_t f = 0, body = 0;
    EXPECT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    EXPECT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
    return body;
  }
  // Counts calls since the last nxk_clear_calls(), which is why the tests clear again once their
  // bodies are made.
  static int count(const std::string& routine) {
    int n = 0;
    for (const std::string& r : routines()) n += r == routine;
    return n;
  }
};

TEST_F(ug_solid_mprops, a_millimetre_run_asks_metres_and_stores_millimetres) {
  const tag_t body = block_body("10");
  nxk_clear_calls();
  double m[5] = {0};
  ASSERT_EQ(ask_solid_mass_props_ug(body, absolute, identity, zero, m), 0) << log();
  // The order is volume, area, then the centre. For the 10 mm cube NX gives 1e-6, 6e-4 and 0.005
  // in metres, stored as 1000, 6 * 100 = 600 and 5.
  EXPECT_NEAR(m[0], 1000.0, 1e-6);
  EXPECT_NEAR(m[1], 600.0, 1e-6);
  for (int k = 2; k < 5; ++k) EXPECT_NEAR(m[k], 5.0, 1e-9);
  const std::vector<std::string> args = args_of("UF_MODL_ask_mass_props_3d");
  ASSERT_EQ(args.size(), 1u);
  // The 4 among the arguments is the unit choice; the inch run passes 1 in the same place.
  EXPECT_NE(args[0].find(",1,4,0,1"), std::string::npos) << args[0];
  // The WCS was the absolute frame already: neither set nor set back.
  EXPECT_EQ(count("UF_CSYS_set_wcs"), 0);
}

TEST_F(ug_solid_mprops, an_inch_run_asks_and_stores_inches) {
  // The new part replaces the fixture's one, so the block's edge is taken in inches.
  ASSERT_EQ(UF_PART_new(path("inch.prt").c_str(), UF_PART_english, &part), 0);
  run_options.units_factor = 25.4;
  const tag_t body = block_body("2");
  nxk_clear_calls();
  double m[5] = {0};
  ASSERT_EQ(ask_solid_mass_props_ug(body, absolute, identity, zero, m), 0) << log();
  // Edge 2 gives volume 8, area 6 * 4 = 24 and centre 1. The values stay in inches although
  // units_factor is 25.4.
  EXPECT_NEAR(m[0], 8.0, 1e-9);
  EXPECT_NEAR(m[1], 24.0, 1e-9);
  EXPECT_NEAR(m[2], 1.0, 1e-9);
  const std::vector<std::string> args = args_of("UF_MODL_ask_mass_props_3d");
  ASSERT_EQ(args.size(), 1u);
  EXPECT_NE(args[0].find(",1,1,0,1"), std::string::npos) << args[0];
}

// Another WCS is made absolute for the call and comes back after it, also when the mass
// call fails (the values then untouched).
TEST_F(ug_solid_mprops, another_wcs_is_set_and_set_back) {
  const tag_t body = block_body("10");
  const double moved[3] = {1, 2, 3};
  const tag_t other = make_csys(moved);
  // The origin (1,2,3) makes the frame visible in the result: measured in this WCS the centre's x
  // would be 4, in the absolute frame it is 5.
  ASSERT_EQ(UF_CSYS_set_wcs(other), 0);
  for (const int fail : {0, 1}) {
    SCOPED_TRACE(fail);
    nxk_clear_calls();
    if (fail) {
      ASSERT_EQ(nxk_fault("UF_MODL_ask_mass_props_3d", 1, 990008, 0), 0);
    }
    // The -1 values show whether a failed call wrote anything.
    double m[5] = {-1, -1, -1, -1, -1};
    EXPECT_EQ(ask_solid_mass_props_ug(body, absolute, identity, zero, m), fail ? 990008 : 0);
    EXPECT_NEAR(m[2], fail ? -1.0 : 5.0, 1e-9);
    // One call to set the absolute frame and one to set the old WCS back, on success and on
    // failure alike.
    ASSERT_EQ(count("UF_CSYS_set_wcs"), 2);
    EXPECT_LT(call_index("UF_CSYS_set_wcs"), call_index("UF_MODL_ask_mass_props_3d"));
    tag_t now = 0;
    ASSERT_EQ(UF_CSYS_ask_wcs(&now), 0);
    EXPECT_EQ(now, other);
  }
}

// Builds one row of the list. The link to the next body and the counts of failed and partly read
// features keep their defaults until a test sets them.
Feature_process_list entry(int tag, int feats, int prim, int boolean, int oper, int unsupported,
                           int suppressed, int referenced, int outcome = 0) {
  Feature_process_list e;
  e.body_tag = tag;
  e.num_feat = feats;
  e.num_prim = prim;
  e.num_bool = boolean;
  e.num_oper = oper;
  e.num_unsupported = unsupported;
  e.num_suppressed = suppressed;
  e.num_referenced_unsupported = referenced;
  e.outcome = outcome;
  return e;
}

// The part of the key that both pre-processing tables share; from the Noproc line on, the text
// depends on which features turned up.
const char* const kKeyHead =
    "\n"
    "+--------------------------------+\n"
    "|    Action Attempt - KEY        |\n"
    "+--------------------------------+\n"
    "| F  -  Feature processing       |\n"
    "| FX -  Feature processing except|\n"
    "|        unsupported features    |\n"
    "| PS -  via Parasolid            |\n"
    "+--------------------------------+\n"
    "\n"
    "+-------------------------------------------------------------+\n"
    "| Prims       - Primitives (e.g. Cone, block, ...)            |\n"
    "| Bools       - Booleans   (e.g. Unite, Subtract, ...)        |\n"
    "| Opers       - Tool Operations (e.g. Chamfer, Hole, ...)     |\n";

TEST_F(ug_solid_mprops, pre_table_with_unsupported_features_and_the_warning) {
  // The negative tag is printed as 202. None of the 3 features is supported, so the body goes
  // through Parasolid, while body 101 with 2 unsupported out of 12 is tried by features without
  // them.
  Feature_process_list b = entry(-202, 3, 0, 0, 0, 3, 0, 0);
  Feature_process_list a = entry(101, 12, 6, 3, 1, 2, 0, 0);
  a.next = &b;
  // The table is checked in the log, but the warning must reach the screen as well, so standard
  // output is caught. Its 5 is the sum over both bodies, 2 + 3.
  testing::internal::CaptureStdout();
  print_feature_summary_ug(&a, 0);
  const std::string screen = testing::internal::GetCapturedStdout();
  const std::string expected =
      std::string("\n"
                  "+--------------------------------+\n"
                  "| Feature Pre Processing Summary |\n"
                  "+--------------------------------+\n"
                  "\n"
                  "+-----------------------------------------------------------------+\n"
                  "|         | No. of   |     Numbers of                    |Attempt |\n"
                  "| Body Id | features | Prims | Bools | Opers | Noproc    | Action |\n"
                  "+---------+----------+-------+-------+-------+-----------+--------+\n"
                  "| 101     | 12       | 6     | 3     | 1     | 2         |   FX   |\n"
                  "+---------+----------+-------+-------+-------+-----------+--------+\n"
                  "| 202     | 3        | 0     | 0     | 0     | 3         |   PS   |\n"
                  "+-----------------------------------------------------------------+\n") +
      kKeyHead +
      "| Noproc      - Not supported, not processed                  |\n"
      "+-------------------------------------------------------------+\n"
      "\n"
      "\n"
      "<FEAT> - Warning - 5 features unsupported - not processed\n"
      "\n";
  EXPECT_NE(log().find(expected), std::string::npos) << log();
  EXPECT_NE(screen.find("\n<FEAT> - Warning - 5 features unsupported - not processed\n\n"),
            std::string::npos)
      << screen;
}

TEST_F(ug_solid_mprops, pre_table_with_referenced_unsupported_and_suppressed_features) {
  Feature_process_list b = entry(303, 8, 4, 2, 1, 0, 1, 0);
  // One of the unsupported features is referenced by others, which turns the attempt from FX into
  // PS. The suppressed feature of body 303 is enough to give the whole table its Suppr column.
  Feature_process_list a = entry(101, 12, 6, 3, 1, 2, 0, 1);
  a.next = &b;
  testing::internal::CaptureStdout();
  print_feature_summary_ug(&a, 0);
  const std::string screen = testing::internal::GetCapturedStdout();
  const std::string expected =
      std::string("\n"
                  "+------------------------------------------------------------------------+\n"
                  "|         | No. of   |     Numbers of                           |Attempt |\n"
                  "| Body Id | features | Prims | Bools | Opers |Noproc(ref)|Suppr | Action |\n"
                  "+---------+----------+-------+-------+-------+-----------+------+--------+\n"
                  "| 101     | 12       | 6     | 3     | 1     | 2   (1  ) | 0    |   PS   |\n"
                  "+---------+----------+-------+-------+-------+-----------+------+--------+\n"
                  "| 303     | 8        | 4     | 2     | 1     | 0         | 1    |   F    |\n"
                  "+------------------------------------------------------------------------+\n") +
      kKeyHead +
      "| Noproc(ref) - Not supported, (& referenced children) - Abort|\n"
      "| Suppr       - Features suppressed at read time (ignored)    |\n"
      "+-------------------------------------------------------------+\n"
      "\n";
  EXPECT_NE(log().find(expected), std::string::npos) << log();
  // Neither the log nor the screen carries the warning here, although 2 features are unsupported.
  EXPECT_EQ(log().find("Warning"), std::string::npos);
  EXPECT_EQ(screen.find("Warning"), std::string::npos);
}

TEST_F(ug_solid_mprops, post_table_leaves_out_referenced_bodies) {
  // The 1 before the outcome marks a referenced unsupported feature, which keeps this body out of
  // both post tables and out of the count of bodies.
  Feature_process_list c = entry(404, 5, 5, 0, 0, 0, 0, 1, -99);
  Feature_process_list b = entry(303, 6, 3, 2, 1, 0, 0, 0, -99);
  Feature_process_list a = entry(101, 12, 6, 3, 1, 2, 0, 0, -1);
  // Successes are what is left of the total: 12 features less 1 failed, 2 partly read and 2
  // unsupported gives 7.
  a.num_failed = 1;
  a.num_part_read = 2;
  a.next = &b;
  b.next = &c;
  // Both remaining outcomes are negative, so both count as failed. Body 101 at -1 still shows FX
  // as the actual way, while body 303 at -99 shows PS and dashes, having no feature counts to
  // give.
  print_feature_summary_ug(&a, 1);
  const std::string expected =
      "\n"
      "+---------------------------------+\n"
      "| Feature Post Processing Summary |\n"
      "+---------------------------------+\n"
      "\n"
      "+-----------------------------+\n"
      "| No. of  |         |         |\n"
      "| Bodies  | Success | Failed  |\n"
      "+---------+---------+---------+\n"
      "| 2       | 0       | 2       |\n"
      "+---------+----------+--------+\n"
      "\n"
      "\n"
      "+------------------------------------------------------------------+\n"
      "|         | No. of   | Processing   |    No. Features processed    |\n"
      "| Body Id | features |Attempt|Actual|Success|Failed |Partial|Noproc|\n"
      "+---------+----------+-------+------+-------+-------+-------+------+\n"
      "| 101     | 12       |  FX   |  FX  | 7     | 1     | 2     | 2    |\n"
      "+---------+----------+-------+------+-------+-------+-------+------+\n"
      "| 303     | 6        |  F    |  PS  | -     | -     | -     | -    |\n"
      "+---------+----------+-------+------+-------+-------+-------+------+\n"
      "\n";
  EXPECT_NE(log().find(expected), std::string::npos) << log();
  EXPECT_EQ(log().find("404"), std::string::npos);

  // No body counts: nothing at all.
  const size_t before = log().size();
  print_feature_summary_ug(&c, 1);
  EXPECT_EQ(log().size(), before);
}

}  // namespace
