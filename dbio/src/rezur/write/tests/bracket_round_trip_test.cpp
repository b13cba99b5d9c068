// The bundled sample part read, written by the writer main and read again: the second read
// holds the first one's entities on the same geometry, but for a table of known differences.

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "dbio/src/rezur/rezur_reader.h"
#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/part_file.h"
#include "dbio/src/rezur/write/writer_main.h"
#include "gco/entity_header.h"
#include "gco/records/point.h"
#include "gco/typed_attributes.h"
#include "support/entity_block.h"
#include "support/layout_check.h"
#include "testsupport/param_names.h"

namespace {

using namespace rezur_write;

// Runs each test once per part precision, 1 and 2, and puts the writer's global precision, options
// and clock in place around it so that one run's settings don't reach the next.
class BracketRoundTrip : public rezur_test::rezur_read_test {
 protected:
  void SetUp() override {
    rezur_read_test::SetUp();
    // The precision is held both in this global and in the options record. The record is reset to
    // its defaults first, so its own precision has to be set after that.
    c4x_precision = prec();
    c4x_write_options = c4x_write_options_rec();
    c4x_write_options.c4x_precision = prec();
    // tm_year counts from 1900, so 126 is 2026; the fixed clock keeps the run independent of the
    // current date.
    clock_.tm_year = 126;
    c4x_set_clock(&clock_);
  }
  void TearDown() override {
    // The writer was given a pointer to a member of this fixture, so it is withdrawn before the
    // fixture is destroyed.
    c4x_set_clock(nullptr);
    c4x_write_options = c4x_write_options_rec();
    rezur_read_test::TearDown();
  }
  std::tm clock_{};
};
INSTANTIATE_TEST_SUITE_P(BothPrecisions, BracketRoundTrip, ::testing::Values(1, 2),
                         testsupport::precision_name);

// Entities of the first read that the second does not hold as they were.
const std::map<int, const char*> kKnownDifferences = {
    {GCO_DESIGN, "the design entity is made by the reader from the new part: its folder name and time"},
    {GCO_RSURFACE, "a ruled surface (REZUR type 18) has no writer here: it is passed over"},
};

bool is_curve(int type) { return type == GCO_CONIC || type == GCO_STRING || type == GCO_PCURVE; }
bool is_surface(int type) {
  return type == GCO_PSURFACE || type == GCO_TCYLINDER || type == GCO_SREVOLUTION || type == GCO_PLANE;
}

TEST_P(BracketRoundTrip, SamplePartReadWrittenAndReadAgain) {
  const std::string sample = std::string(CAD_TESTDATA_DIR) + "/sample/bracket";
  gco_block first;
  ASSERT_EQ(read_rezur_part(sample.c_str(), &first), 0) << run_log();
  const std::string folder = dir.file("bracket");
  std::string why;
  ASSERT_EQ(write_fixture::round_trip(folder, &first, &block, &why), 0) << why << run_log();
  write_fixture::layout_expect e;
  e.precision = prec();
  EXPECT_EQ(write_fixture::check_part_layout(folder, e), "");
  const std::string log = run_log();
  EXPECT_NE(log.find("REZUR file successfully created"), std::string::npos) << log;
  // A zero return isn't enough: the writer main still returns 0 after rolling back an entity that
  // failed, and only the log's "Error" line shows it.
  EXPECT_EQ(log.find("Error"), std::string::npos) << log;

  // Both reads in order, the known differences set aside.
  std::vector<int> a, b;
  // Slot indices are kept in block order, so the k-th entry of one list pairs with the k-th of the
  // other even where slot numbers differ. Slots without a header are passed over.
  for (int i = 0; i < first.count; ++i)
    if (first.slots[i].header && !kKnownDifferences.count(first.slots[i].header->type)) a.push_back(i);
  for (int i = 0; i < block.count; ++i)
    if (block.slots[i].header && !kKnownDifferences.count(block.slots[i].header->type)) b.push_back(i);
  ASSERT_EQ(a.size(), b.size());
  // Keeps the test from passing on a nearly empty read.
  ASSERT_GE(a.size(), 10u);
  // Geometry is compared at 100 times this: 1e-7 in double precision, 1e-2 in single.
  const double tol = prec() == 2 ? 1e-9 : 1e-4;
  for (size_t k = 0; k < a.size(); ++k) {
    const gco_slot& s = first.slots[a[k]];
    const gco_slot& t = block.slots[b[k]];
    const int type = s.header->type;
    SCOPED_TRACE("entity " + std::to_string(a[k]) + " type " + std::to_string(type));
    // Must stop here on a mismatch, as both records are cast below by the first one's type.
    ASSERT_EQ(t.header->type, type);
    EXPECT_EQ(t.header->layer, s.header->layer);
    EXPECT_EQ(t.header->realm, s.header->realm);
    std::string tag_a, tag_b;
    // Comparing the return codes too catches a tag lookup that succeeds on one side only.
    EXPECT_EQ(get_tag_attr(&first, a[k], tag_a), get_tag_attr(&block, b[k], tag_b));
    EXPECT_EQ(tag_a, tag_b);
    if (type == GCO_POINT) {
      const auto* p = static_cast<const gco::point*>(s.record);
      const auto* q = static_cast<const gco::point*>(t.record);
      EXPECT_LE(std::hypot(p->x - q->x, p->y - q->y, p->z - q->z), tol * 100);
    } else if (is_curve(type)) {
      EXPECT_LE(write_fixture::curve_gap(&first, a[k], &block, b[k]), tol * 100);
    } else if (is_surface(type)) {
      EXPECT_LE(write_fixture::surface_gap(&first, a[k], &block, b[k]), tol * 100);
    } else {
      // A type new to the sample fails here instead of going uncompared.
      ADD_FAILURE() << "no comparison for this type";
    }
  }
  // Every known difference is one the sample holds.
  for (const auto& d : kKnownDifferences) {
    bool held = false;
    // Searches the unfiltered first read, so an entry the sample no longer needs fails the test.
    for (int i = 0; i < first.count; ++i) held = held || (first.slots[i].header && first.slots[i].header->type == d.first);
    EXPECT_TRUE(held) << d.second;
  }
  free_gco_block(&first);
}

}  // namespace
