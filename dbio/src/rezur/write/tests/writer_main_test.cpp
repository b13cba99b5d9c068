// The writer main end to end: parts written from GCO blocks pass the layout check, read
// back through the part reader, report what they did in the run log and the banner, and
// are the same bytes when written twice at one clock time.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "dbio/src/rezur/rezur_reader.h"
#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/gcf_setup.h"
#include "dbio/src/rezur/write/model_extents.h"
#include "dbio/src/rezur/write/part_file.h"
#include "dbio/src/rezur/write/part_folder.h"
#include "dbio/src/rezur/write/writer_main.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/colour.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/espace.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/typed_attributes.h"
#include "support/layout_check.h"
#include "testsupport/param_names.h"
#include "testsupport/test_support.h"
#include "testsupport/rezur/committed_bytes.h"

namespace {

using namespace rezur_write;
using write_fixture::check_part_layout;
using write_fixture::layout_expect;
using bytes = std::vector<unsigned char>;

std::tm fixed_clock(int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = 125;
  t.tm_mon = 11;
  t.tm_mday = 17;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

// A block whose slot ids differ from the gco ids.
struct test_block {
  gco_block block;
  test_block() { grow_gco_block(&block, 8); }
  ~test_block() { free_gco_block(&block); }
  test_block(const test_block&) = delete;
  test_block& operator=(const test_block&) = delete;
  int add(int type, void* record, int layer = 1, char usage = 'n') {
    if (block.count == block.capacity && grow_gco_block(&block, 8) != 0) return -1;
    const int i = block.count++;
    block.slots[i].id = 700 + 13 * i;
    block.slots[i].header = create_entity_header(600, type, layer, 'm', 'y', 'y', usage);
    block.slots[i].record = record;
    return i;
  }
  int point(double x, double y, double z, int layer = 1) { return add(GCO_POINT, create_point(100, x, y, z), layer); }
  int axis(const char* name) {
    const double m[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    return add(GCO_ESPACE, create_espace(1800, name, 1, 2, 3, 1, 1, 1, m));
  }
};

class WriterMain : public rezur_test::rezur_read_test {
 protected:
  void SetUp() override {
    rezur_read_test::SetUp();
    c4x_precision = prec();
    c4x_rezur5 = 0;
    c4x_delete_parts = 0;
    c4x_write_options = c4x_write_options_rec();
    clock_ = fixed_clock(14, 30, 0);
    c4x_set_clock(&clock_);
    unsetenv("QVC_C4X_MIPTRS");
  }
  void TearDown() override {
    c4x_set_clock(nullptr);
    c4x_rezur5 = 0;
    unsetenv("QVC_C4X_MIPTRS");
    unsetenv("QV_INST");
    rezur_read_test::TearDown();
  }
  layout_expect expect() const {
    layout_expect e;
    e.precision = prec();
    e.names = {{"ISO", {"VISO"}}};
    return e;
  }
  std::tm clock_{};
};
INSTANTIATE_TEST_SUITE_P(BothPrecisions, WriterMain, ::testing::Values(1, 2),
                         testsupport::precision_name);

bytes file_bytes(const std::string& path) {
  const std::string s = testsupport::read_file(path);
  return bytes(s.begin(), s.end());
}

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Points with tags, layers and colours, and an axis system, through the writer main and
// back through the part reader: compared by the table of kinds.
TEST_P(WriterMain, PointsPartPassesTheLayoutCheckAndReadsBack) {
  test_block b;
  const int p0 = b.point(12.5, -3.25, 1e3, 7);
  const int p1 = b.point(-40, 0.5, 2, 200);
  b.axis("top_plane");
  const int p2 = b.point(3, 4, 5, 0);
  ASSERT_EQ(add_tag_attr(&b.block, p0, "PT1"), 0);
  ASSERT_EQ(add_tag_attr(&b.block, p1, "CORNER"), 0);
  ASSERT_EQ(add_colour_attr(&b.block, p0, 0, 5), 0);
  const std::string folder = dir.file("pts");
  read_options.ecol = 1;
  std::string why;
  ASSERT_EQ(write_fixture::round_trip(folder, &b.block, &block, &why), 0) << why << run_log();
  EXPECT_EQ(check_part_layout(folder, expect()), "");
  const std::string log = run_log();
  EXPECT_NE(log.find("gco id 0 C4X id 2 tag PT1    ent type point\n"), std::string::npos) << log;
  EXPECT_NE(log.find("gco id 1 C4X id 3 tag CORNER    ent type point\n"), std::string::npos);
  EXPECT_NE(log.find("gco id 3 C4X id 4     ent type point\n"), std::string::npos);
  EXPECT_EQ(log.find("gco id 2 C4X"), std::string::npos);
  EXPECT_NE(log.find("REZUR file successfully created"), std::string::npos);
  EXPECT_EQ(run_status.write_status, 0);

  // The part folder holds the part's own files only.
  EXPECT_EQ(file_bytes(folder + "/_pd.attr").size(), 56u);
  struct stat st;
  EXPECT_NE(::stat((folder + "/_TMP41_LF1").c_str(), &st), 0);

  struct want {
    int gco_id;
    double x, y, z;
    int layer;
    const char* tag;
  };
  const want wants[] = {{p0, 12.5, -3.25, 1e3, 7, "PT1"}, {p1, -40, 0.5, 2, 200, "CORNER"}, {p2, 3, 4, 5, 0, nullptr}};
  std::vector<int> read_points;
  for (int i = 0; i < block.count; ++i)
    if (block.slots[i].header && block.slots[i].header->type == GCO_POINT) read_points.push_back(i);
  // Every kind written is read back as its table says; axis systems are not read back.
  int espace_read = 0;
  for (int i = 0; i < block.count; ++i)
    if (block.slots[i].header && block.slots[i].header->type == GCO_ESPACE) ++espace_read;
  for (const auto& k : write_fixture::round_trip_kinds())
    if (k.written_type == GCO_ESPACE) {
      EXPECT_EQ(k.read_type, -1) << k.known_difference;
    }
  EXPECT_EQ(espace_read, 0);
  ASSERT_EQ(read_points.size(), 3u);
  const double tol = prec() == 2 ? 1e-12 : 1e-4;
  for (size_t n = 0; n < 3; ++n) {
    const want& w = wants[n];
    const int s = read_points[n];
    const auto* pt = static_cast<const gco::point*>(block.slots[s].record);
    EXPECT_NEAR(pt->x, w.x, tol * std::max(1.0, std::fabs(w.x)));
    EXPECT_NEAR(pt->y, w.y, tol * std::max(1.0, std::fabs(w.y)));
    EXPECT_NEAR(pt->z, w.z, tol * std::max(1.0, std::fabs(w.z)));
    EXPECT_EQ(block.slots[s].header->layer, w.layer);
    std::string tag;
    if (w.tag) {
      ASSERT_EQ(get_tag_attr(&block, s, tag), 0);
      EXPECT_EQ(tag, w.tag);
    } else {
      EXPECT_NE(get_tag_attr(&block, s, tag), 0);
    }
  }
  // Known difference: a palette colour comes back as packed RGB (system 100).
  int32_t system = 0, number = 0;
  ASSERT_EQ(get_colour_attr(&block, read_points[0], &system, &number), 0);
  EXPECT_EQ(system, 100);
}

TEST_P(WriterMain, ABlockWrittenTwiceAtOneClockTimeGivesTheSameBytes) {
  bytes first;
  for (int round = 0; round < 2; ++round) {
    test_block b;
    b.point(1, 2, 3);
    b.axis("XY");
    b.point(-7, 8, 9.5, 12);
    const std::string folder = dir.file("twice" + std::to_string(round));
    ASSERT_EQ(wr_part_4x(folder, &b.block, b.block.count), 0) << run_log();
    const bytes pd = file_bytes(folder + "/_pd");
    ASSERT_GT(pd.size(), 512u);
    if (round == 0)
      first = pd;
    else
      EXPECT_EQ(pd, first);
  }
}

// Writer parts are seeds of the part reader's fuzz target (regenerate with
// REZUR_WRITE_SAMPLE=1).
TEST_P(WriterMain, WriterPartsAreFuzzSeeds) {
  test_block b;
  const int g = b.point(12.5, -3.25, 1e3, 7);
  ASSERT_EQ(add_tag_attr(&b.block, g, "PT1"), 0);
  b.axis("FRONT");
  b.point(0, 0, 0, 3);
  const std::string folder = dir.file("seed");
  ASSERT_EQ(wr_part_4x(folder, &b.block, b.block.count), 0);
  const bytes built = file_bytes(folder + "/_pd");
  const std::string name = std::string(CAD_TESTDATA_DIR) + "/fuzz/rezur_part/writer_points_" +
                           (prec() == 2 ? "double" : "single");
  bytes committed;
  ASSERT_EQ(rezur_fixture::read_committed_bytes(name, built, &committed), 0) << name;
  EXPECT_EQ(committed, built) << "regenerate with REZUR_WRITE_SAMPLE=1";
}

TEST_P(WriterMain, OnlyAxisSystemsWriteNoEntityAndReportSuccess) {
  test_block b;
  b.axis("A1");
  b.axis("A2");
  const std::string folder = dir.file("axes");
  ASSERT_EQ(wr_part_4x(folder, &b.block, b.block.count), 0);
  const std::string log = run_log();
  EXPECT_EQ(log.find("C4X id"), std::string::npos);
  EXPECT_NE(log.find("REZUR file successfully created"), std::string::npos) << log;
  EXPECT_EQ(check_part_layout(folder, expect()), "");
  // No layer execute file without drafting output.
  struct stat st;
  EXPECT_NE(::stat((folder + "/layexec").c_str(), &st), 0);
}

TEST_P(WriterMain, EveryEntityFailingEndsAfterOneHundredAndFailsTheWrite) {
  test_block b;
  for (int i = 0; i < 101; ++i) b.add(GCO_POINT, nullptr);
  const std::string cops = dir.file("cops.dat");
  brep_options.cops_data_file_set = true;
  brep_options.cops_data_file = cops;
  const std::string folder = dir.file("fails");
  EXPECT_EQ(wr_part_4x(folder, &b.block, b.block.count), 0);
  const std::string log = run_log();
  EXPECT_EQ(count_of(log, "ent type point\n"), 100u) << log;
  EXPECT_EQ(log.find("gco id 100 "), std::string::npos);
  EXPECT_NE(log.find("  Failure to write any entities to REZUR part\n"), std::string::npos);
  EXPECT_EQ(log.find("file successfully created"), std::string::npos);
  EXPECT_EQ(log.find("Incomplete"), std::string::npos);
  // The failure reaches the run's status, and the COPS file is closed without its end line.
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_EQ(c4x_cops_file, nullptr);
  EXPECT_EQ(testsupport::read_file(cops), "");
  EXPECT_TRUE(c4x_run.gco_miptrs.empty());
}

TEST_P(WriterMain, SomeFailingEntitiesGiveAnIncompletePart) {
  test_block b;
  b.point(1, 1, 1);
  b.add(GCO_POINT, nullptr);
  const std::string cops = dir.file("cops.dat");
  brep_options.cops_data_file_set = true;
  brep_options.cops_data_file = cops;
  const std::string folder = dir.file("some");
  EXPECT_EQ(wr_part_4x(folder, &b.block, b.block.count), 0);
  const std::string log = run_log();
  EXPECT_NE(log.find("Error -1 gco id 1    ent type point\n"), std::string::npos) << log;
  EXPECT_NE(log.find("  REZUR write errors during part conversion\n"), std::string::npos);
  EXPECT_NE(log.find("Incomplete REZUR file created"), std::string::npos);
  // The part lacks an entity: the confirm code says so, the completion code does not change.
  EXPECT_EQ(run_status.dropped, 1);
  EXPECT_EQ(run_status.write_status, 0);
  EXPECT_EQ(testsupport::read_file(cops), "-1\n");
  EXPECT_EQ(check_part_layout(folder, expect()), "");
}

struct miptr_case {
  const char* value;  // null: unset
  int log;
};

TEST_P(WriterMain, MiptrLogIsOnOnlyForExactlyON) {
  const miptr_case cases[] = {{nullptr, 0}, {"on", 0}, {"ONE", 0}, {"ON", 1}};
  int n = 0;
  for (const miptr_case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    if (c.value)
      setenv("QVC_C4X_MIPTRS", c.value, 1);
    else
      unsetenv("QVC_C4X_MIPTRS");
    test_block b;
    b.point(1, 2, 3);
    ASSERT_EQ(wr_part_4x(dir.file("m" + std::to_string(n++)), &b.block, b.block.count), 0);
    EXPECT_EQ(c4x_run.miptr_log, c.log);
  }
}

// A REZUR 5 part asked for in single precision is double, has the long header and the
// long index, and gets its _fd; units 1e-6 count as millimetres throughout.
TEST_P(WriterMain, Rezur5PartIsDoubleWithItsDataFileAndSaneUnits) {
  const std::string inst = dir.file("inst");
  for (const std::string& d : {inst, inst + "/data", inst + "/data/rezur"}) ::mkdir(d.c_str(), 0755);
  testsupport::write_file(inst + "/data/rezur/rezur5_fdata.mm", std::string(6000, 'x'));
  setenv("QV_INST", inst.c_str(), 1);
  c4x_rezur5 = kRezur5;
  c4x_precision = 1;
  run_options.units_factor = 1e-6;
  test_block b;
  b.point(1, 2, 3);
  const std::string folder = dir.file("r5");
  ASSERT_EQ(wr_part_4x(folder, &b.block, b.block.count), 0) << run_log();
  EXPECT_EQ(c4x_precision, 2);
  EXPECT_EQ(c4x_index_limit, 262140);
  EXPECT_EQ(run_options.units_factor, 1.0);
  layout_expect e = expect();
  e.precision = 2;
  e.rezur5 = 1;
  EXPECT_EQ(check_part_layout(folder, e), "");
  EXPECT_EQ(file_bytes(folder + "/_fd").size(), 6000u);
  EXPECT_NE(run_log().find("Model units mm using " + inst + "/data/rezur/rezur5_fdata.mm\n"), std::string::npos);
}

// The layout check reports a record that does not carry its number, a sub-record that
// passes its record's end and a part the reader refuses.
TEST_P(WriterMain, LayoutCheckFindsBrokenParts) {
  test_block b;
  b.point(1, 2, 3);
  b.point(4, 5, 6);
  const std::string folder = dir.file("broken");
  ASSERT_EQ(wr_part_4x(folder, &b.block, b.block.count), 0);
  ASSERT_EQ(check_part_layout(folder, expect()), "");
  const bytes good = file_bytes(folder + "/_pd");
  const int p = prec();
  const size_t seg1 = 512u * p, seg2 = seg1 + 512;
  // Entry 3's record (the second point).
  const size_t e3 = seg1 + 32;
  const size_t rec = seg2 + 2 * ((good[e3 + 4] << 24) | (good[e3 + 5] << 16) | (good[e3 + 6] << 8) | good[e3 + 7]);
  bytes bad = good;
  bad[rec + (p == 2 ? 7 : 3)] ^= 1;  // its number
  testsupport::write_file(folder + "/_pd", std::string(bad.begin(), bad.end()));
  EXPECT_NE(check_part_layout(folder, expect()).find("model entry 3 record carries number"), std::string::npos);
  bad = good;
  bad[rec + 2 * p * 2 + 1] += 1;  // the point sub-record's length word
  testsupport::write_file(folder + "/_pd", std::string(bad.begin(), bad.end()));
  EXPECT_NE(check_part_layout(folder, expect()).find("model entry 3: sub-records do not end"), std::string::npos);
  bad = good;
  bad[0] = 0x12;
  testsupport::write_file(folder + "/_pd", std::string(bad.begin(), bad.end()));
  EXPECT_NE(check_part_layout(folder, expect()), "");
}

TEST_P(WriterMain, DimensionsTurnDraftingOnAndTheLayerExecuteFileIsWritten) {
  test_block b;
  b.point(1, 2, 3);
  gco::dimension2* slope = create_dimension2(0);
  slope->dim_type = 5;  // no REZUR form: passed over with a warning, the part incomplete
  b.add(37, slope);
  const std::string folder = dir.file("draft");
  ASSERT_EQ(wr_part_4x(folder, &b.block, b.block.count), 0);
  EXPECT_EQ(read_options.draft_mode, 1);
  struct stat st;
  EXPECT_EQ(::stat((folder + "/layexec").c_str(), &st), 0);
  EXPECT_NE(run_log().find("Warning, unrecognised dimension type 5\n"), std::string::npos);
  EXPECT_NE(run_log().find("Incomplete REZUR file created"), std::string::npos);
  EXPECT_EQ(run_status.write_status, 1);
  // A subordinate dimension does not.
  run_status.write_status = 0;
  read_options.draft_mode = -1;
  test_block g;
  g.point(1, 2, 3);
  g.add(37, nullptr, 1, 'g');
  ASSERT_EQ(wr_part_4x(dir.file("nodraft"), &g.block, g.block.count), 0);
  EXPECT_EQ(read_options.draft_mode, -1);
}

// The index entry before the limit ends the loop; the part is closed as written so far.
TEST_P(WriterMain, AFullIndexEndsTheLoop) {
  if (prec() == 2) GTEST_SKIP() << "one precision is enough for the count";
  test_block b;
  const int n = 65530;
  for (int i = 0; i < n; ++i) b.point(i % 100, i / 100, 1);
  const std::string folder = dir.file("full");
  ASSERT_EQ(wr_part_4x(folder, &b.block, b.block.count), 0);
  const std::string log = run_log();
  EXPECT_NE(log.find("gco id 65527 C4X id 65529     ent type point\n"), std::string::npos);
  EXPECT_EQ(log.find("gco id 65528 C4X"), std::string::npos);
  EXPECT_NE(log.find("Conversion ending due to model size\n"), std::string::npos);
  EXPECT_NE(log.find("  Not all of part has been converted\n"), std::string::npos);
  EXPECT_EQ(check_part_layout(folder, expect()), "");
}

// Bytes a rolled-back record left in the entity-data list file past its length do not
// reach the part file, not even in the padding of the segment's last block.
TEST_P(WriterMain, RolledBackBytesStayOutOfThePartFile) {
  test_block b;
  b.point(1, 2, 3);
  c4x_part* part = nullptr;
  const std::string folder = dir.file("rolled");
  c4x_part_counter = 0;
  ASSERT_EQ(c4x_open_part(folder, &part), 0);
  ASSERT_EQ(setup_gcf_data_4x(&b.block, b.block.count), 0);
  const bytes junk(3000, 0xAB);
  ASSERT_EQ(c4x_write_at(part, kLfRecords, 2LL * part->record_words, junk.data(), 3000), 0);
  ASSERT_EQ(c4x_close_part(&part, &b.block, b.block.count), 0);
  EXPECT_EQ(part, nullptr);
  c4x_free_gcf_data();
  const bytes pd = file_bytes(folder + "/_pd");
  size_t run = 0, longest = 0;
  for (unsigned char c : pd) {
    run = c == 0xAB ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  EXPECT_LT(longest, 4u);
  EXPECT_EQ(check_part_layout(folder, expect()), "");
}

// Every real of a record must be storable in the part's precision: an entity holding a NaN
// or an infinite value (or, in a single-precision part, one beyond a single's range) is
// refused with its gco id, leaves no record (the next entity takes the next C4X id), and
// counts as failed; the part's extents and default view come from the other entities.
TEST_P(WriterMain, NonFiniteRealsAreRefusedWithTheirEntity) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct bad_case {
    double x, y, z;
    bool single_only;  // storable in a double-precision part
  };
  const bad_case cases[] = {{nan, 0, 0, false}, {0, inf, 0, false}, {0, 0, -inf, false}, {0, 0, 1e39, true}};
  test_block b;
  std::vector<std::vector<double>> kept = {{1, 2, 3}};
  std::vector<int> refused;
  b.point(1, 2, 3);
  for (const bad_case& c : cases) {
    const int id = b.point(c.x, c.y, c.z);
    if (c.single_only && prec() == 2)
      kept.push_back({c.x, c.y, c.z});
    else
      refused.push_back(id);
  }
  // A string whose second point is not finite.
  const double line[6] = {0, 0, 0, nan, 1, 1};
  refused.push_back(b.add(GCO_STRING, create_string({{300, 2, line}, {304, 0, nullptr}})));
  b.point(4, 5, 6);
  kept.push_back({4, 5, 6});

  const std::string folder = dir.file("nonfinite");
  std::string why;
  ASSERT_EQ(write_fixture::round_trip(folder, &b.block, &block, &why), 0) << why << run_log();
  const std::string log = run_log();
  for (int id : refused) {
    EXPECT_NE(log.find("Error - gco id " + std::to_string(id) + " holds a non-finite real - entity not written\n"),
              std::string::npos)
        << id << log;
    EXPECT_NE(log.find("Error -1 gco id " + std::to_string(id) + "    ent type "), std::string::npos) << id;
  }
  // The records of the refused entities are gone: the last point takes the next id.
  const int last = b.block.count - 1;
  EXPECT_NE(log.find("gco id " + std::to_string(last) + " C4X id " + std::to_string(1 + static_cast<int>(kept.size()))),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Incomplete REZUR file created"), std::string::npos);
  EXPECT_EQ(check_part_layout(folder, expect()), "");

  std::vector<std::vector<double>> back;
  for (int i = 0; i < block.count; ++i)
    if (block.slots[i].header && block.slots[i].header->type == GCO_POINT) {
      const auto* p = static_cast<const gco::point*>(block.slots[i].record);
      back.push_back({p->x, p->y, p->z});
    }
  EXPECT_EQ(back, kept);
  // The model box of the kept entities alone.
  for (int k = 0; k < 3; ++k) {
    double lo = kept[0][k], hi = kept[0][k];
    for (const auto& q : kept) lo = std::min(lo, q[k]), hi = std::max(hi, q[k]);
    EXPECT_DOUBLE_EQ(model_centre[k], 0.5 * (lo + hi)) << k;
  }
  EXPECT_TRUE(std::isfinite(view_size));
}


std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The new part is written beside the folder and moved in once complete: a part none of
// whose entities was written leaves the old part as it was; a complete one replaces the
// old part's files (those it has not itself go) and keeps the other files. Nothing
// temporary stays beside the folder or in it.
TEST_P(WriterMain, AnOldPartIsReplacedOnlyByACompleteOne) {
  namespace fs = std::filesystem;
  const std::string parent = dir.file("parts");
  const std::string folder = parent + "/part";
  fs::create_directories(folder + "/_bcd");
  for (const char* n : {"/_pd", "/_fd", "/_pd.attr", "/layexec", "/_TMP47_LF3", "/_bcd/csghist"})
    testsupport::write_file(folder + n, std::string("old ") + n);
  testsupport::write_file(folder + "/notes.txt", "keep me");
  const auto before = testsupport::folder_snapshot(folder);
  c4x_delete_parts = 1;

  test_block none;
  for (int i = 0; i < 3; ++i) none.add(GCO_POINT, nullptr);
  EXPECT_EQ(wr_part_4x(folder, &none.block, none.block.count), 0);
  EXPECT_EQ(run_status.write_status, 1);
  std::string log = run_log();
  EXPECT_NE(log.find("  Failure to write any entities to REZUR part\n"), std::string::npos) << log;
  EXPECT_NE(log.find("  Existing part '" + folder + "' left unchanged\n"), std::string::npos) << log;
  EXPECT_EQ(testsupport::folder_snapshot(folder), before);
  EXPECT_EQ(names_in(parent), std::vector<std::string>{"part"});

  run_status.write_status = 0;
  test_block b;
  b.point(1, 2, 3);
  ASSERT_EQ(wr_part_4x(folder, &b.block, b.block.count), 0);
  log = run_log();
  EXPECT_NE(log.find("REZUR file successfully created"), std::string::npos) << log;
  EXPECT_EQ(check_part_layout(folder, expect()), "");
  EXPECT_EQ(names_in(folder), (std::vector<std::string>{"_pd", "_pd.attr", "notes.txt"}));
  EXPECT_EQ(file_bytes(folder + "/_pd.attr").size(), 56u);
  EXPECT_EQ(names_in(parent), std::vector<std::string>{"part"});

  // Without overwrite a folder that holds no part keeps its files; the new history file
  // goes into its "_bcd", and its stale list files of the same names go.
  c4x_delete_parts = 0;
  const std::string plain = parent + "/plain";
  fs::create_directories(plain + "/_bcd");
  testsupport::write_file(plain + "/_bcd/other", "other history data");
  testsupport::write_file(plain + "/_TMP41_LF2", "stale");
  testsupport::write_file(plain + "/readme", "hello");
  ASSERT_EQ(wr_part_4x(plain, &b.block, b.block.count), 0);
  EXPECT_EQ(check_part_layout(plain, expect()), "");
  EXPECT_EQ(names_in(plain), (std::vector<std::string>{"_bcd", "_pd", "_pd.attr", "readme"}));
  EXPECT_EQ(names_in(plain + "/_bcd"), std::vector<std::string>{"other"});
  EXPECT_EQ(names_in(parent), (std::vector<std::string>{"part", "plain"}));
}

}  // namespace
