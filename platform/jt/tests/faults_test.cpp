// Fault injection: an armed call answers as armed and changes nothing; faults reach a child
// process through JTK_FAULTS; the call log.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/jt/jtk.h"
#include "platform/jt/standin.h"
#include "testsupport/test_support.h"

namespace {

struct jt_fault_fixture : ::testing::Test {
  void SetUp() override { jtk_reset(); }
  void TearDown() override { jtk_reset(); }
};

const float k_tri[3][9] = {{0, 0, 0, 1, 0, 0, 0, 1, 0},
                           {1, 0, 0, 1, 1, 0, 0, 1, 0},
                           {0, 0, 1, 1, 0, 1, 0, 1, 1}};
const float k_normal[3] = {0, 0, 1};

// A part with a polygon set of the triangles `which` (bits 1, 2, 4 for the three), added in
// order, and a point set when one can be made.
void build(int which) {
  JtkPart* part = JtkEntityFactory::createPart("facets", 0);
  JtkPolygonSet* set = JtkEntityFactory::createPolygonSet(2, 0, 0);
  for (int k = 0; k < 3; ++k)
    if (which & (1 << k)) set->addPrimitive(k_tri[k], 9, k_normal, 3, nullptr, 0);
  part->addShape(set, 0);
  if (JtkPointSet* points = JtkEntityFactory::createPointSet(0, 0)) part->addShape(points, 0);
}

TEST_F(jt_fault_fixture, an_armed_call_answers_as_armed_and_changes_nothing) {
  struct row {
    const char* name;
    const char* method;
    int k, result, every;
    int kept;            // the triangles that reach the set
    int points;          // whether the point set is made
    int injected;        // calls answered by the fault
  } rows[] = {
      {"second_add", "JtkPolygonSet::addPrimitive", 2, 7, 0, 1 | 4, 1, 1},
      {"bare_name", "addPrimitive", 2, 0, 0, 1 | 4, 1, 1},
      {"every_from_second", "JtkPolygonSet::addPrimitive", 2, 0, 1, 1, 1, 2},
      {"point_set", "JtkEntityFactory::createPointSet", 1, 1, 0, 1 | 2 | 4, 0, 1},
      {"other_class", "JtkLineStripSet::addPrimitive", 1, 0, 0, 1 | 2 | 4, 1, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // What the tree holds when only the calls that succeed are made.
    jtk_reset();
    JtkPart* part = JtkEntityFactory::createPart("facets", 0);
    JtkPolygonSet* set = JtkEntityFactory::createPolygonSet(2, 0, 0);
    for (int k = 0; k < 3; ++k)
      if (r.kept & (1 << k)) set->addPrimitive(k_tri[k], 9, k_normal, 3, nullptr, 0);
    part->addShape(set, 0);
    if (r.points) part->addShape(JtkEntityFactory::createPointSet(0, 0), 0);
    const std::string want = jtk_dump();

    jtk_reset();
    ASSERT_EQ(jtk_fault(r.method, r.k, r.result, r.every), 1);
    build(7);
    EXPECT_EQ(jtk_dump(), want);
    int injected = 0;
    for (const jtk_call_record& c : jtk_calls()) {
      if (!c.injected) continue;
      ++injected;
      EXPECT_EQ(c.result, std::string(r.method).find("create") != std::string::npos
                              ? std::string("null")
                              : std::to_string(r.result));
    }
    EXPECT_EQ(injected, r.injected);
  }
  jtk_reset();
  ASSERT_EQ(jtk_fault("JtkPolygonSet::addPrimitive", 2, 7, 0), 1);
  JtkPolygonSet* set = JtkEntityFactory::createPolygonSet(2, 0, 0);
  EXPECT_EQ(set->addPrimitive(k_tri[0], 9, k_normal, 3, nullptr, 0), 1);
  EXPECT_EQ(set->addPrimitive(k_tri[1], 9, k_normal, 3, nullptr, 0), 7);
  EXPECT_EQ(set->numPrimitives(), 1);
  EXPECT_NE(jtk_call_log_text().find(
                "3 JtkPolygonSet::addPrimitive #1([9 values], 9, [3 values], 3, null, 0, null, 0)"
                " -> 7 injected\n"),
            std::string::npos)
      << jtk_call_log_text();
  // A long session keeps only the latest calls in memory.
  jtk_set_call_log_limit(2);
  set->numPrimitives();
  set->numPrimitives();
  ASSERT_EQ(jtk_calls().size(), 2u);
  EXPECT_EQ(jtk_calls().front().sequence, 5);
  jtk_set_call_log_limit(1000000);
  EXPECT_EQ(jtk_fault("x", 0, 0, 0), 0);
  EXPECT_EQ(jtk_fault_spec("createPart:1"), 0);
  EXPECT_EQ(jtk_fault_spec("createPart:one:0"), 0);
}

TEST(jt_child, faults_from_the_environment) {
  if (!std::getenv("JTK_TEST_CHILD")) GTEST_SKIP() << "run by faults_reach_a_child";
  jtk_reset();
  EXPECT_EQ(JtkEntityFactory::createPointSet(0, 1), nullptr);
  EXPECT_NE(JtkEntityFactory::createPointSet(0, 1), nullptr);
  EXPECT_EQ(JtkEntityFactory::fileVersion(), 18);
  // No reset: a program's session goes at its exit (a leak fails a sanitizer build's child).
}

TEST_F(jt_fault_fixture, faults_reach_a_child) {
  testsupport::scratch_dir dir;
  const std::string log = dir.file("calls.log");
  std::vector<std::string> env = testsupport::base_environment();
  env.push_back("JTK_TEST_CHILD=1");
  env.push_back("JTK_FAULTS=JtkEntityFactory::createPointSet:1:0");
  env.push_back("JTK_CALL_LOG=" + log);
  env.push_back("JTK_FILE_VERSION=18");
  const testsupport::program_run run = testsupport::run_program(
      "/proc/" + std::to_string(getpid()) + "/exe",
      {"--gtest_filter=jt_child.faults_from_the_environment"}, env);
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("[  PASSED  ] 1 test."), std::string::npos) << run.out;
  EXPECT_EQ(testsupport::read_file(log),
            "1 JtkEntityFactory::createPointSet(0, 1) -> null injected\n"
            "2 JtkEntityFactory::createPointSet(0, 1) -> #1\n"
            "3 JtkEntityFactory::fileVersion() -> 18\n");
}

}  // namespace
