// Hole packages read through their builder: type, depth limit, depth expressions (type,
// value, equation) and thread size, each as made and again after save and open; bad input
// and bad records refused.

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

using NXOpen::Features::HolePackage;
using NXOpen::Features::HolePackageBuilder;

struct hole_packages : nx_fixture {
  tag_t part = 0;
  NXOpen::Part* p = nullptr;
  void SetUp() override {
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("p.prt").c_str(), UF_PART_metric, &part), 0);
    tag_t e = 0;
    ASSERT_EQ(UF_MODL_create_exp_tag("base=4", &e), 0);  // pids differ from positions
    p = dynamic_cast<NXOpen::Part*>(NXOpen::NXObjectManager::Get(part));
  }
  std::string dump() {
    EXPECT_EQ(UF_PART_save(), 0);
    return read(path("p.prt"));
  }
  HolePackage* by_name(tag_t feature) {
    char* name = nullptr;
    EXPECT_EQ(UF_MODL_ask_feat_name(feature, &name), 0);
    const std::string n = name ? name : "";
    UF_free(name);
    EXPECT_NE(n.find("HOLE"), std::string::npos) << n;  // the callout reader looks for "HOLE"
    return dynamic_cast<HolePackage*>(p->Features()->FindObject(n));
  }
};

struct hole_row {
  int type, limit;
  const char* depth;
  const char* thread_depth;
  const char* size;
  // What the builder gives: depth value and equation, thread depth value, thread size.
  double depth_value;
  const char* equation;
  double thread_value;
};
const hole_row k_holes[] = {
    {HolePackageBuilder::TypesGeneralHole, 3, "g=7", nullptr, nullptr, 0, nullptr, 0},
    {HolePackageBuilder::TypesDrillSizeHole, 0, "drill_depth=base*3", nullptr, nullptr, 12, "drill_depth=base*3", 0},
    {HolePackageBuilder::TypesThreadedHole, 0, "20", "thread_depth=base+10", "M10x1.5", 20, "p0=20", 14},
};

// Checks the builder's answers for row r on hole feature f.
void expect_hole(NXOpen::Part* p, HolePackage* f, const hole_row& r) {
  ASSERT_NE(f, nullptr);
  HolePackageBuilder* b = p->Features()->CreateHolePackageBuilder(f);
  EXPECT_EQ(b->Type(), r.type);
  EXPECT_EQ(b->HoleDepthLimitOption(), r.limit);
  NXOpen::Expression* d = r.type == HolePackageBuilder::TypesThreadedHole ? b->ThreadedHoleDepth()
                                                                           : b->DrillSizeHoleDepth();
  if (r.equation) {
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Type().Text(), "Number");
    EXPECT_DOUBLE_EQ(d->Value(), r.depth_value);
    EXPECT_STREQ(d->Equation().GetUTF8Text(), r.equation);
  } else {
    EXPECT_EQ(d, nullptr);
  }
  NXOpen::Expression* t = b->ThreadDepth();
  if (r.thread_depth) {
    ASSERT_NE(t, nullptr);
    EXPECT_DOUBLE_EQ(t->Value(), r.thread_value);
    EXPECT_STREQ(t->Equation().GetUTF8Text(), r.thread_depth);
  } else {
    EXPECT_EQ(t, nullptr);
  }
  // The other type's depth is null: a drill-size hole has no threaded depth and back.
  if (r.type == HolePackageBuilder::TypesThreadedHole) {
    EXPECT_EQ(b->DrillSizeHoleDepth(), nullptr);
  } else {
    EXPECT_EQ(b->ThreadedHoleDepth(), nullptr);
  }
  EXPECT_STREQ(b->ThreadSize().GetUTF8Text(), r.size ? r.size : "");
  b->Destroy();
}

TEST_F(hole_packages, the_builder_reads_back_each_hole_as_made_and_after_open) {
  std::vector<tag_t> made;
  for (const hole_row& r : k_holes) {
    tag_t f = 0;
    ASSERT_EQ(nxk_make_hole_package(part, r.type, r.limit, r.depth, r.thread_depth, r.size, &f), 0) << r.depth;
    made.push_back(f);
  }
  for (size_t i = 0; i < made.size(); ++i) expect_hole(p, by_name(made[i]), k_holes[i]);
  // Values are computed when asked: a changed base changes the depths that name it.
  ASSERT_EQ(UF_MODL_edit_exp("base=5"), 0);
  HolePackageBuilder* b = p->Features()->CreateHolePackageBuilder(by_name(made[1]));
  EXPECT_DOUBLE_EQ(b->DrillSizeHoleDepth()->Value(), 15);
  EXPECT_NE(nxk_session_report().find("builders 1\n"), std::string::npos);  // b is left
  b->Destroy();
  ASSERT_EQ(UF_MODL_edit_exp("base=4"), 0);

  const std::string first = dump();
  ASSERT_EQ(UF_PART_close_all(), 0);
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("p.prt").c_str(), &part, &st), 0);
  ASSERT_EQ(UF_PART_save_as(path("again.prt").c_str()), 0);
  EXPECT_EQ(read(path("again.prt")), first);
  p = dynamic_cast<NXOpen::Part*>(NXOpen::NXObjectManager::Get(part));
  std::vector<HolePackage*> holes;
  for (NXOpen::Features::Feature* f : p->Features()->GetFeatures())
    if (auto* h = dynamic_cast<HolePackage*>(f)) holes.push_back(h);
  ASSERT_EQ(holes.size(), std::size(k_holes));
  for (size_t i = 0; i < holes.size(); ++i) expect_hole(p, holes[i], k_holes[i]);
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
}

TEST_F(hole_packages, bad_holes_and_builders_are_refused_and_change_nothing) {
  tag_t f = 0;
  ASSERT_EQ(nxk_make_hole_package(part, 1, 0, "d=3", nullptr, nullptr, &f), 0);
  const std::string before = dump();
  struct row {
    int type, limit;
    const char* depth;
    const char* thread_depth;
    const char* size;
    int status;
  } rows[] = {
      {4, 0, "1", nullptr, nullptr, NXK_ERR_INVALID_ARG},
      {-1, 0, "1", nullptr, nullptr, NXK_ERR_INVALID_ARG},
      {1, 4, "1", nullptr, nullptr, NXK_ERR_INVALID_ARG},
      {1, 0, nullptr, nullptr, nullptr, NXK_ERR_INVALID_ARG},
      {1, 0, "1", "2", nullptr, NXK_ERR_INVALID_ARG},      // a thread depth on a drill hole
      {3, 0, "1", "2", nullptr, NXK_ERR_INVALID_ARG},      // a threaded hole without its size
      {3, 0, "1", "2", "M8\n", NXK_ERR_INVALID_ARG},       // a size that is not printable
      {1, 0, "d=4", nullptr, nullptr, NXK_ERR_NAME_IN_USE},
      {1, 0, "e=nothing*2", nullptr, nullptr, NXK_ERR_EXPRESSION},
      {3, 0, "t1=1", "t2=", "M8", NXK_ERR_EXPRESSION},      // the first depth is taken back
  };
  for (const row& r : rows) {
    tag_t g = 1;
    EXPECT_EQ(nxk_make_hole_package(part, r.type, r.limit, r.depth, r.thread_depth, r.size, &g), r.status)
        << r.type << " " << (r.depth ? r.depth : "null");
    EXPECT_EQ(g, 0u);
  }
  // The objects are as before (an expression taken back keeps its pid spent: the PART line's
  // next pid may differ).
  auto objects = [](const std::string& d) { return d.substr(d.find("\nLAYERS")); };
  EXPECT_EQ(objects(dump()), objects(before));
  EXPECT_EQ(nxk_make_hole_package(part + 999, 1, 0, "1", nullptr, nullptr, &f), NXK_ERR_BAD_TAG);

  auto code_of = [](auto&& call) {
    try {
      call();
    } catch (const NXOpen::NXException& e) {
      return e.ErrorCode();
    }
    return 0;
  };
  EXPECT_EQ(code_of([&] { p->Features()->CreateHolePackageBuilder(nullptr); }), NXK_ERR_BAD_TAG);
  tag_t exp = 0;
  ASSERT_EQ(UF_MODL_create_exp_tag("x=1", &exp), 0);
  tag_t block = 0;
  char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("1"), const_cast<char*>("1")};
  const double at[3] = {0, 0, 0};
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, at, lens, &block), 0);
  HolePackage not_a_hole(block);
  EXPECT_EQ(code_of([&] { p->Features()->CreateHolePackageBuilder(&not_a_hole); }), NXK_ERR_WRONG_TYPE);
  NXOpen::Expression not_an_exp(block);
  EXPECT_EQ(code_of([&] { not_an_exp.Value(); }), NXK_ERR_WRONG_TYPE);
  EXPECT_NE(nxk_session_report().find("builders 0\n"), std::string::npos);
}

TEST_F(hole_packages, records_that_do_not_hold_together_are_refused) {
  tag_t f = 0;
  ASSERT_EQ(nxk_make_hole_package(part, 3, 3, "8", "5", "M6", &f), 0);
  const std::string good = dump();
  std::vector<nxk_prt_record> recs;
  std::string fault;
  ASSERT_EQ(nxk_read_part_text(good, &recs, &fault), 0) << fault;
  const std::string key = "FEATURE 2 " + std::to_string(NXK_FEATURE_HOLE_PACKAGE) + " 0 2 ";
  const size_t at = good.find(key);
  ASSERT_NE(at, std::string::npos) << good;
  const size_t end = good.find('\n', at);
  const std::string line = good.substr(at, end - at);
  // The reals: count, type 3, limit 3, size length 2, 'M' '6'.
  const std::string tail = " 5 3 3 2 77 54";
  ASSERT_EQ(line.substr(line.size() - tail.size()), tail) << line;
  const std::string head = good.substr(0, end - tail.size());
  for (const char* bad_tail : {" 5 7 3 2 77 54", " 5 3 9 2 77 54", " 5 3 3 3 77 54", " 5 3 3 2 77 10",
                               " 4 1 3 1 77"}) {
    fault.clear();
    EXPECT_EQ(nxk_read_part_text(head + bad_tail + good.substr(end), &recs, &fault), NXK_ERR_BAD_PART_FILE)
        << bad_tail;
    EXPECT_NE(fault.find("HOLE_PACKAGE"), std::string::npos) << fault;
  }
}

}  // namespace

namespace {

// A hand-written part file's hole packages read back exactly: a drill-size hole of depth
// d=base*3 and a threaded hole through the body, thread M10x1.5 of depth td=base+10.
TEST_F(hole_packages, a_fixture_files_holes_read_back_exactly) {
  const std::string text = read(std::string(CAD_TESTDATA_DIR) + "/nx/hole_package.prt");
  ASSERT_FALSE(text.empty());
  FILE* f = std::fopen(path("h.prt").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  ASSERT_EQ(UF_PART_close_all(), 0);
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("h.prt").c_str(), &part, &st), 0);
  p = dynamic_cast<NXOpen::Part*>(NXOpen::NXObjectManager::Get(part));
  std::vector<HolePackage*> holes;
  for (NXOpen::Features::Feature* h : p->Features()->GetFeatures())
    if (auto* hp = dynamic_cast<HolePackage*>(h)) holes.push_back(hp);
  ASSERT_EQ(holes.size(), 2u);
  expect_hole(p, holes[0], {1, 0, "d=base*3", nullptr, nullptr, 12, "d=base*3", 0});
  expect_hole(p, holes[1], {3, 3, "p0=20", "td=base+10", "M10x1.5", 20, "p0=20", 14});
  ASSERT_EQ(UF_PART_save(), 0);
  EXPECT_EQ(read(path("h.prt")), text);
}

}  // namespace
