// End to end: GCO files made by the GCO writer go through the built lumbra, and the REZUR
// reader reads the parts back; what comes back is compared under the writer's table of
// kinds (what each written kind reads back as, and its known differences). The part keeps
// the GCO file's units whatever the units keyword says.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "dbio/src/rezur/rezur_reader.h"
#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/point.h"
#include "gco/typed_attributes.h"
#include "support/layout_check.h"
#include "support/lumbra_fixture.h"

namespace {

using lumbra_fixture::has;
using lumbra_fixture::run_lumbra;

// The fixture's written kinds and how many of each it holds.
const std::map<int, int> kWritten = {{GCO_POINT, 3}, {GCO_ESPACE, 1}};

// With LUMBRA_FUZZ_SEEDS set, the files go to the seeds of the GCO-to-REZUR fuzz target.
void keep_as_seed(const std::string& path, const std::string& name) {
  if (!std::getenv("LUMBRA_FUZZ_SEEDS")) return;
  const std::string dir = std::string(CAD_TESTDATA_DIR) + "/fuzz/gco_to_rezur";
  ::mkdir(dir.c_str(), 0755);
  testsupport::write_file(dir + "/" + name, testsupport::read_file(path));
}

class LumbraRoundTrip : public rezur_test::rezur_read_test {
 protected:
  // Writes the fixture in the form with the units, runs lumbra on it with the words
  // (single for a single-precision test) and reads the part into block. "" or the failure.
  std::string through_lumbra(int form, double units, const std::vector<std::string>& words, std::string* log = nullptr) {
    const std::string gco = dir.file(form == 1 ? "points.vwr" : "points.gco");
    if (lumbra_fixture::write_fixture_gco(gco, form, units) != 0) return "GCO write failed";
    keep_as_seed(gco, std::string(units == 1.0 ? "points" : "points_inch") + (form == 1 ? ".vwr" : ".gco"));
    std::vector<std::string> args = {gco, folder(), "confirm", "1"};
    if (prec() == 1) args.push_back("single");
    args.insert(args.end(), words.begin(), words.end());
    lumbra_fixture::lumbra_run r = run_lumbra(dir, args);
    if (log) *log = r.log;
    if (r.run.exit_code != 0) return "exit code " + std::to_string(r.run.exit_code);
    if (testsupport::read_lines(dir.file("qv_confirm1")) != std::vector<std::string>{"0"})
      return "confirm " + testsupport::read_file(dir.file("qv_confirm1")) + r.log;
    std::remove(dir.file("qv_confirm1").c_str());
    if (read_rezur_part(folder().c_str(), &block) != 0) return "read_rezur_part failed\n" + run_log();
    return "";
  }
  void check_points() {
    std::vector<int> read;
    for (int i = 0; i < block.count; ++i)
      if (block.slots[i].header && block.slots[i].header->type == GCO_POINT) read.push_back(i);
    const auto& want = lumbra_fixture::fixture_points();
    ASSERT_EQ(read.size(), want.size());
    const double tol = prec() == 2 ? 1e-12 : 1e-4;
    for (size_t n = 0; n < want.size(); ++n) {
      const auto& w = want[n];
      const auto* pt = static_cast<const gco::point*>(block.slots[read[n]].record);
      EXPECT_NEAR(pt->x, w.x, tol * std::max(1.0, std::fabs(w.x)));
      EXPECT_NEAR(pt->y, w.y, tol * std::max(1.0, std::fabs(w.y)));
      EXPECT_NEAR(pt->z, w.z, tol * std::max(1.0, std::fabs(w.z)));
      EXPECT_EQ(block.slots[read[n]].header->layer, w.layer);
      std::string tag;
      if (w.tag) {
        ASSERT_EQ(get_tag_attr(&block, read[n], tag), 0);
        EXPECT_EQ(tag, w.tag);
      } else {
        EXPECT_NE(get_tag_attr(&block, read[n], tag), 0);
      }
    }
  }
  // Every written kind reads back as the writer's table says.
  void check_kinds() {
    for (const auto& k : write_fixture::round_trip_kinds()) {
      SCOPED_TRACE(k.known_difference);
      const auto w = kWritten.find(k.written_type);
      if (w == kWritten.end()) continue;
      int of_written = 0, of_read = 0;
      for (int i = 0; i < block.count; ++i) {
        if (!block.slots[i].header) continue;
        of_written += block.slots[i].header->type == k.written_type;
        of_read += block.slots[i].header->type == k.read_type;
      }
      if (k.read_type < 0)
        EXPECT_EQ(of_written, 0);
      else
        EXPECT_EQ(of_read, w->second);
    }
    // Each kind the fixture writes has its row.
    for (const auto& [type, count] : kWritten) {
      const auto& kinds = write_fixture::round_trip_kinds();
      EXPECT_TRUE(std::any_of(kinds.begin(), kinds.end(), [&](const auto& k) { return k.written_type == type; }))
          << type;
    }
  }
};
INSTANTIATE_TEST_SUITE_P(BothPrecisions, LumbraRoundTrip, ::testing::Values(1, 2));

TEST_P(LumbraRoundTrip, BinaryAndTextFilesReadBackAsWritten) {
  for (const int form : {0, 1}) {
    SCOPED_TRACE(form);
    free_gco_block(&block);
    block = gco_block{};
    reset_rezur_reader();
    ASSERT_EQ(through_lumbra(form, 1.0, {"overwrite"}), "");
    write_fixture::layout_expect e;
    e.precision = prec();
    EXPECT_EQ(write_fixture::check_part_layout(folder(), e), "");
    check_kinds();
    check_points();
  }
}

// units inches is shown in the options table, but the part takes the file's unit factor:
// millimetres for a millimetre file, inches for an inch file, whatever the keyword says.
TEST_P(LumbraRoundTrip, PartKeepsTheFilesUnits) {
  std::string log;
  ASSERT_EQ(through_lumbra(0, 1.0, {"units", "inches"}, &log), "");
  EXPECT_TRUE(has(log, "| units         | 25.4               | Units Factor (1.0 = mm.)         |\n")) << log;
  write_fixture::layout_expect e;
  e.precision = prec();
  e.units_factor = 1.0;
  EXPECT_EQ(write_fixture::check_part_layout(folder(), e), "");
  check_points();

  free_gco_block(&block);
  block = gco_block{};
  reset_rezur_reader();
  ASSERT_EQ(through_lumbra(1, 25.4, {"overwrite", "units", "mm"}, &log), "");
  EXPECT_FALSE(has(log, "| units ")) << log;
  e.units_factor = 25.4;
  EXPECT_EQ(write_fixture::check_part_layout(folder(), e), "");
  // Coordinates stay in model units.
  check_points();
}

}  // namespace
