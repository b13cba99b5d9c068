// TAG names made valid and unique REZUR tags: the REZUR form of a name, the numbered
// variants, and the pass over a block with its run-log lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbio/src/rezur/write/prep/tag_names.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/typed_attributes.h"
#include "support/prep_fixture.h"

namespace {

using namespace rezur_write;
using prep_fixture::prep_block;
using prep_fixture::prep_run;

TEST(RezurTagName, FormsAndWhetherTheNameChanged) {
  struct row {
    const char* name;
    const char* form;
    int result;
  };
  const row rows[] = {
      {"bolt_1", "BOLT-1", -1},
      {"Front Flange", "FRONTF", -1},  // blank dropped first, then upper case, then the cut
      {"A.B", "A-B", -1},
      {"PIN", "PIN", 0},
      {"AB-09Z", "AB-09Z", 0},
      {"ABCDEFGH", "ABCDEF", 0},       // the cut alone is no change
      {"a  b  c  d", "AB-C-D", -1},    // blanks go over two walks while too long
      {"x.y.z.w.v", "XYZW-V", -1},     // deleted while too long, then replaced
      {"", "", 0},
  };
  for (const row& r : rows) {
    std::string s = r.name;
    EXPECT_EQ(rezur_tag_name(s), r.result) << r.name;
    EXPECT_EQ(s, r.form) << r.name;
  }
}

TEST(MakeUniqueTagName, VariantsByLengthAndNumber) {
  struct row {
    const char* name;
    int n;
    const char* variant;
  };
  const row rows[] = {
      {"PIN", 1, "PINA"},      {"PIN", 26, "PINZ"},     {"PIN", 27, "PINAB"},  {"PIN", 701, "PINZZ"},
      {"PIN", 702, "PIN--1"},  {"ABCDE", 1, "ABCDEA"},  {"ABCDE", 27, "ABCD-1"}, {"ABCDEF", 3, "ABCD-3"},
      {"ABCDEF", 12345, "-12345"}, {"AB", 0, "ABA"},    {"ABCDEF", 200000, "-99999"},
  };
  for (const row& r : rows) {
    std::string out;
    make_unique_tag_name(r.name, r.n, &out);
    EXPECT_EQ(out, r.variant) << r.name << " " << r.n;
  }
}

std::string tag_of(prep_block& pb, int id) {
  std::string t;
  get_tag_attr(&pb.b, id, t);
  return t;
}

TEST(FixTagNames, BlockTagsBecomeUniqueRezurTagsAndEachChangeIsLogged) {
  prep_run run;
  prep_block pb;
  std::vector<int> ids;
  for (int i = 0; i < 12; ++i) ids.push_back(pb.point(i, 0, 0));
  const char* tags[12] = {"bolt_1", "Front Flange", "A.B", nullptr, nullptr, "PIN",
                          nullptr,  "DUP", "DUP",     "PIN",   "pin",   nullptr};
  for (int i = 0; i < 12; ++i)
    if (tags[i]) {
      ASSERT_EQ(add_tag_attr(&pb.b, ids[i], tags[i]), 0);
    }
  // A detail and a ditto keep their names, and claim nothing.
  const int detail = pb.add(GCO_DETAIL, create_detail(0));
  const int ditto = pb.add(GCO_DITTO, create_ditto(0));
  ASSERT_EQ(add_tag_attr(&pb.b, detail, "pin"), 0);
  ASSERT_EQ(add_tag_attr(&pb.b, ditto, "Sub Assembly.1"), 0);

  ASSERT_EQ(fix_tag_names_4x(&pb.b, pb.b.count), 0);
  const char* want[12] = {"BOLT-1", "FRONTF", "A-B", "", "", "PIN", "", "DUP", "DUPA", "PINA", "PINB", ""};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(tag_of(pb, ids[i]), want[i]) << "slot " << i;
  EXPECT_EQ(tag_of(pb, detail), "pin");
  EXPECT_EQ(tag_of(pb, ditto), "Sub Assembly.1");

  const std::string log = run.log();
  const char* lines[] = {
      "Tag name bolt_1 modified for REZUR to BOLT-1 entity 0\n",
      "Tag name Front Flange modified for REZUR to FRONTF entity 1\n",
      "Tag name A.B modified for REZUR to A-B entity 2\n",
      "Tag name DUP on entity id 8 duplicates entity id 7\n",
      "Tag name DUP modified for uniqueness to DUPA for entity id 8\n",
      "Tag name PIN on entity id 9 duplicates entity id 5\n",
      "Tag name PIN modified for uniqueness to PINA for entity id 9\n",
      "Tag name pin (PIN for REZUR) entity id 10 duplicates entity id 5\n",
      "Tag name pin modified for uniqueness to PINB for entity id 10\n",
  };
  for (const char* l : lines) EXPECT_NE(log.find(l), std::string::npos) << l << "\n" << log;
  // Entities whose names were valid and first are not reported.
  EXPECT_EQ(log.find("entity 5"), std::string::npos) << log;
  EXPECT_EQ(log.find("entity id 5 duplicates entity id"), std::string::npos) << log;
  EXPECT_EQ(log.find("Sub Assembly"), std::string::npos) << log;
}

TEST(FixTagNames, AModifiedNameTakesAVariantWhenItsFormIsHeldFurtherOn) {
  // pin comes first; PIN, valid, claims its name before the REZUR forms are handed out.
  prep_run run;
  prep_block pb;
  const int a = pb.point(0, 0, 0), b = pb.point(1, 0, 0);
  add_tag_attr(&pb.b, a, "pin");
  add_tag_attr(&pb.b, b, "PIN");
  ASSERT_EQ(fix_tag_names_4x(&pb.b, pb.b.count), 0);
  EXPECT_EQ(tag_of(pb, a), "PINA");
  EXPECT_EQ(tag_of(pb, b), "PIN");
  EXPECT_TRUE(run.capture.has("Tag name pin (PIN for REZUR) entity id 0 duplicates entity id 1\n")) << run.log();
}

}  // namespace
