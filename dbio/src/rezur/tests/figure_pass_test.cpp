// The exploding figure pass: figure parts written by the fixture writer, found along the
// search path and copied to every instance of their detail.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "dbio/src/rezur/figures/figure_processing.h"
#include "dbio/src/rezur/rezur_reader.h"
#include "dbio/src/rezur/tests/support/figure_pass_test.h"
#include "dbio/src/rezur/tests/support/gco_slots.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/point.h"
#include "gco/typed_attributes.h"
#include "testsupport/rezur/drawing_records.h"
#include "testsupport/rezur/figure_records.h"
#include "testsupport/rezur/rezur_fixture.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

namespace {

using rezur_fixture::entity;
using rezur_fixture::part;

// A figure part of two points: (1, 2, 3) on layer 5 and (4, 5, 6) on layer 250.
void write_figure(const std::string& folder, double unit_cm) {
  part p;
  p.unit_real = unit_cm;
  p.model.push_back(rezur_fixture::part_header());
  p.model.push_back(rezur_fixture::point_entity({1, 2, 3}, p.precision, 5));
  p.model.push_back(rezur_fixture::point_entity({4, 5, 6}, p.precision, 250));
  ASSERT_EQ(rezur_fixture::write_part_folder(folder, rezur_fixture::build_pd(p)), 0);
}

int add_slot(gco_block* block, int type, void* record, int layer) {
  return rezur_test::append_test_slot(block, 100 + block->count, type, record, layer, 'm', 'n');
}

using rezur_test::add_figure_detail;
using rezur_test::add_figure_instance;

constexpr double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

struct point_at {
  double x, y, z;
  int layer;
};

// The live points of the block from slot `first` on.
std::vector<point_at> points_from(gco_block* block, int first) {
  std::vector<point_at> out;
  for (int i : rezur_test::live_slots(*block, first, GCO_POINT)) {
    const auto* p = static_cast<const gco::point*>(block->slots[i].record);
    out.push_back({p->x, p->y, p->z, block->slots[i].header->layer});
  }
  return out;
}

bool removed(gco_block* block, int i) {
  return block->slots[i].header->type == 0 && block->slots[i].id == -1 && !block->slots[i].record;
}

struct FigurePass : rezur_test::figure_pass_test {
  std::optional<testsupport::run_log_capture> captured;
  void SetUp() override {
    figure_pass_test::SetUp();
    captured.emplace();
    progress_log.errors = progress_log.info = 1;
    write_figure(tmp.file("lib/figa"), 0.1);
    write_figure(tmp.file("lib/figinch"), 2.54);
  }
  void TearDown() override {
    captured.reset();
    figure_pass_test::TearDown();
  }
  std::string log() { return captured->str(); }
};

// Three instances give three copies, each placed by scale x matrix then translation.
TEST_F(FigurePass, EveryInstanceGetsAPlacedCopy) {
  const int d = add_figure_detail(&block, "FIGA");
  const double quarter[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  const int x1 = add_figure_instance(&block, d, 1, kIdentity, {10, 0, 0}, 0);
  const int x2 = add_figure_instance(&block, d, 2, quarter, {0, 0, 5}, 0);
  const int x3 = add_figure_instance(&block, d, 1, kIdentity, {0, 20, 0}, 10);
  const int first = block.count;
  ASSERT_EQ(find_and_read_nfig_parts(&block, nullptr), 0) << log();
  EXPECT_TRUE(removed(&block, d));
  for (int x : {x1, x2, x3}) EXPECT_TRUE(removed(&block, x));
  std::vector<point_at> got = points_from(&block, first);
  ASSERT_EQ(got.size(), 6u) << log();
  // p (s M) + t with M by rows.
  auto place = [](const double p[3], double s, const double* m, const double t[3], double out[3]) {
    for (int c = 0; c < 3; ++c)
      out[c] = s * (p[0] * m[c] + p[1] * m[3 + c] + p[2] * m[6 + c]) + t[c];
  };
  const double src[2][3] = {{1, 2, 3}, {4, 5, 6}};
  struct inst {
    double s;
    const double* m;
    double t[3];
    int layers[2];
  } insts[] = {{1, kIdentity, {10, 0, 0}, {5, 250}},
               {2, quarter, {0, 0, 5}, {5, 250}},
               {1, kIdentity, {0, 20, 0}, {15, 250}}};
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 2; ++j) {
      double want[3];
      place(src[j], insts[k].s, insts[k].m, insts[k].t, want);
      const point_at& g = got[2 * k + j];
      EXPECT_NEAR(g.x, want[0], 1e-5) << k << "," << j;
      EXPECT_NEAR(g.y, want[1], 1e-5) << k << "," << j;
      EXPECT_NEAR(g.z, want[2], 1e-5) << k << "," << j;
      EXPECT_EQ(g.layer, insts[k].layers[j]) << k << "," << j;
    }
  std::string set;
  int index = -1;
  ASSERT_EQ(find_attr_by_code(&block, first, 11001, &index), 0);
  EXPECT_STREQ(block.slots[first].attrs->items[index].values[0].t, "figa");
  EXPECT_EQ(run_options.units_factor, 1);
}

// The figure part's own relation is read by its nested call and stays out of the placing
// part; the figure's points are placed.
TEST_F(FigurePass, AFigurePartsRelationStaysOutOfThePart) {
  part p;
  p.model.push_back(rezur_fixture::part_header());
  p.model.push_back(rezur_fixture::point_entity({1, 2, 3}, p.precision, 5));
  p.model.push_back(rezur_fixture::point_entity({4, 5, 6}, p.precision, 5));
  entity rel;
  rel.type = 87;
  rel.subs = {rezur_fixture::entity_list_sub(0xD000, 0, {2, 3}, p.precision)};
  p.model.push_back(rel);
  ASSERT_EQ(rezur_fixture::write_part_folder(tmp.file("lib/figrel"), rezur_fixture::build_pd(p)), 0);
  const int d = add_figure_detail(&block, "FIGREL");
  add_figure_instance(&block, d, 1, kIdentity, {10, 0, 0}, 0);
  const int first = block.count;
  ASSERT_EQ(find_and_read_nfig_parts(&block, nullptr), 0) << log();
  EXPECT_NE(log().find("relation entity miptr 4 "), std::string::npos) << log();
  EXPECT_EQ(points_from(&block, first).size(), 2u);
  for (int i = 0; i < block.count; ++i)
    EXPECT_FALSE(block.slots[i].header && block.slots[i].header->type == 18) << i;
}

TEST_F(FigurePass, InchFigureInAMillimetrePartIsScaled) {
  const int d = add_figure_detail(&block, "FIGINCH");
  add_figure_instance(&block, d, 1, kIdentity, {0, 0, 0}, 0);
  const int first = block.count;
  ASSERT_EQ(find_and_read_nfig_parts(&block, nullptr), 0) << log();
  std::vector<point_at> got = points_from(&block, first);
  ASSERT_EQ(got.size(), 2u) << log();
  EXPECT_NEAR(got[0].x, 25.4, 1e-4);
  EXPECT_NEAR(got[0].y, 50.8, 1e-4);
  EXPECT_NEAR(got[1].z, 152.4, 1e-4);
  EXPECT_EQ(run_options.units_factor, 1);
}

TEST_F(FigurePass, UnresolvedFiguresStay) {
  // Not found; the master name of the part itself; a STOCKNO of dots renames nothing.
  const int missing = add_figure_detail(&block, "NOPE");
  const int mi = add_figure_instance(&block, missing, 1, kIdentity, {0, 0, 0}, 0);
  const int design = add_slot(&block, GCO_DESIGN, nullptr, 0);
  add_text_attribute_u(&block, design, 21001, "MPARTNAME", "figa");
  const int self = add_figure_detail(&block, "FIGA");
  const int si = add_figure_instance(&block, self, 1, kIdentity, {0, 0, 0}, 0);
  const int first = block.count;
  ASSERT_EQ(find_and_read_nfig_parts(&block, nullptr), 0);
  EXPECT_FALSE(removed(&block, missing));
  EXPECT_FALSE(removed(&block, mi));
  EXPECT_FALSE(removed(&block, self));
  EXPECT_FALSE(removed(&block, si));
  EXPECT_TRUE(points_from(&block, first).empty());
  const std::string l = log();
  EXPECT_NE(l.find("Error in figure processing - figure nope (miptr 100) not found\n"), std::string::npos) << l;
  EXPECT_NE(l.find("Error in figure processing - recursive refernced figure figa (miptr "),
            std::string::npos);
  EXPECT_EQ(run_status.read_status, 1);
}

TEST_F(FigurePass, StocknoOfDotsKeepsTheName) {
  read_options.routed_geom = 1;
  const int d = add_figure_detail(&block, "FIGA");
  add_text_attribute_u(&block, d, 47108, "STOCKNO", "...");
  add_figure_instance(&block, d, 1, kIdentity, {0, 0, 0}, 0);
  const int first = block.count;
  ASSERT_EQ(find_and_read_nfig_parts(&block, nullptr), 0);
  EXPECT_EQ(points_from(&block, first).size(), 2u);
  EXPECT_EQ(log().find("changed by STOCKNO"), std::string::npos);
}

TEST_F(FigurePass, MappedFiguresAreNotRead) {
  const std::string map = tmp.file("fig.map");
  testsupport::write_file(map, "*\nFIGA mapped_a\n");
  read_options.figure_mapping = 1;
  {
    setenv("QV_PATTERN_MAP_FILE", map.c_str(), 1);
    const int d = add_figure_detail(&block, "FIGA");
    const int x = add_figure_instance(&block, d, 1, kIdentity, {0, 0, 0}, 0);
    const int first = block.count;
    ASSERT_EQ(find_and_read_nfig_parts(&block, nullptr), 0);
    std::string tag;
    get_tag_attr(&block, d, tag);
    EXPECT_EQ(tag, "mapped_a");
    EXPECT_FALSE(removed(&block, x));
    EXPECT_TRUE(points_from(&block, first).empty());
    unsetenv("QV_PATTERN_MAP_FILE");
  }
  {
    // Mode 2 with QV_EXTREF_PATH and no such file: the pass ends with -1.
    setenv("QV_EXTREF_MAP_FILE", map.c_str(), 1);
    setenv("QV_EXTREF_PATH", tmp.file("ext").c_str(), 1);
    read_options.figure_mapping = 1;
    gco_block other;
    const int d = add_figure_detail(&other, "FIGA");
    EXPECT_EQ(find_and_read_nfig_parts(&other, nullptr), -1);
    EXPECT_EQ(read_options.figure_mapping, 2);
    EXPECT_NE(log().find("Error finding mapped figure FIGA filename " + tmp.file("ext") +
                         "\\mapped_a\n"),
              std::string::npos);
    int index = -1;
    EXPECT_EQ(find_attr_by_code(&other, d, 21002, &index), 0);
    free_gco_block(&other);
  }
}

// A part of one point (7, 8, 9) on layer 5 that places the figure `places` once, shifted by
// (10, 0, 0): a REZUR type-80 entity read as its detail and its instance.
void write_placing_part(const std::string& folder, const std::string& places) {
  part p;
  p.model.push_back(rezur_fixture::part_header());
  entity fig;
  fig.type = 80;
  fig.subs = rezur_fixture::figure_instance_subs(places, 1, {1, 0, 0, 0, 1, 0, 0, 0, 1},
                                                 {10, 0, 0}, p.precision);
  p.model.push_back(rezur_fixture::point_entity({7, 8, 9}, p.precision, 5));
  p.model.push_back(fig);
  ASSERT_EQ(rezur_fixture::write_part_folder(folder, rezur_fixture::build_pd(p)), 0);
}

// A reader that hangs ends the test binary (SIGALRM) instead of the run.
struct hang_guard {
  explicit hang_guard(unsigned seconds) { alarm(seconds); }
  ~hang_guard() { alarm(0); }
};

bool has_point(const std::vector<point_at>& pts, double x, double y, double z) {
  for (const point_at& p : pts)
    if (std::fabs(p.x - x) < 1e-5 && std::fabs(p.y - y) < 1e-5 && std::fabs(p.z - z) < 1e-5) return true;
  return false;
}

// read_rezur_part of parts that place figures: a plain figure is placed and the pass ends;
// A placing B placing A reads B once and refuses B's instance of A, whose part is being
// read further out; a part that reaches itself through another name reads itself once.
TEST_F(FigurePass, PartsThatPlaceFiguresReadAndEnd) {
  write_placing_part(tmp.file("lib/holder"), "FIGA");
  write_placing_part(tmp.file("lib/chaina"), "CHAINB");
  write_placing_part(tmp.file("lib/chainb"), "CHAINA");
  // "SELF=" is "self/": the part's own folder, not its master name.
  write_placing_part(tmp.file("lib/self"), "SELF=");
  hang_guard guard(5);
  {
    SCOPED_TRACE("plain figure");
    ASSERT_EQ(read_rezur_part(tmp.file("lib/holder").c_str(), &block), 0) << log();
    const std::vector<point_at> got = points_from(&block, 0);
    EXPECT_EQ(got.size(), 3u);
    EXPECT_TRUE(has_point(got, 7, 8, 9));
    EXPECT_TRUE(has_point(got, 11, 2, 3));
    EXPECT_TRUE(has_point(got, 14, 5, 6));
    EXPECT_EQ(log().find("recursive"), std::string::npos);
    free_gco_block(&block);
  }
  {
    SCOPED_TRACE("A -> B -> A");
    ASSERT_EQ(read_rezur_part(tmp.file("lib/chaina").c_str(), &block), 0) << log();
    const std::vector<point_at> got = points_from(&block, 0);
    // A's point and B's placed once; A is not read again inside B.
    EXPECT_EQ(got.size(), 2u);
    EXPECT_TRUE(has_point(got, 7, 8, 9));
    EXPECT_TRUE(has_point(got, 17, 8, 9));
    const std::string l = log();
    EXPECT_NE(l.find("Error in figure processing - recursive refernced figure chaina (miptr "),
              std::string::npos) << l;
    EXPECT_EQ(l.find(">>> Read cadds figure " + tmp.file("lib/chaina")), std::string::npos);
    EXPECT_EQ(run_status.read_status, 1);
    free_gco_block(&block);
  }
  {
    SCOPED_TRACE("A -> A by its folder");
    ASSERT_EQ(read_rezur_part(tmp.file("lib/self").c_str(), &block), 0) << log();
    const std::vector<point_at> got = points_from(&block, 0);
    EXPECT_EQ(got.size(), 2u);
    EXPECT_TRUE(has_point(got, 7, 8, 9));
    EXPECT_TRUE(has_point(got, 17, 8, 9));
    EXPECT_NE(log().find("recursive refernced figure self/ (miptr "), std::string::npos);
  }
}

}  // namespace
