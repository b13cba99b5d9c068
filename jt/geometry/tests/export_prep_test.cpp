// The JT export's helpers: the case-blind comparison, the one-slot fsol block, the
// expanded-node marker, the int list, the range extents, the attribute listing and the
// summed mass properties.
#include "jt/geometry/export_prep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/generic_lists.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/fsol.h"
#include "gco/records/point.h"
#include "geometry/blocks/extents.h"
#include "geometry/blocks/mass_properties.h"
#include "support/fixtures.h"
#include "support/gco_test_block.h"
#include "testsupport/run_log_capture.h"

using fixtures::add_entity;

namespace {

// The destructor frees the block however the test ends, so an ASSERT that returns early does not
// leak the slots.
struct owned_block {
  gco_block b;
  ~owned_block() { free_gco_block(&b); }
};

TEST(UtilStrCompareCi, CaseOfAToZOnly) {
  // The result tells equal from unequal and gives no order: "jt" against "jt2" is -1 both ways
  // round. The bytes C9 and E9 are one letter in two cases in Latin-1 and still differ, so folding
  // stops at A to Z. A null on either side is -1.
  struct {
    const char* a;
    const char* b;
    int want;
  } cases[] = {
      {"JtOptions", "jtoptions", 0}, {"TRUE", "true", 0},  {"jt", "jt2", -1}, {"jt2", "jt", -1},
      {"", "", 0},                   {"\xC9", "\xE9", -1}, {nullptr, "a", -1}, {"a", nullptr, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(util_str_compare_ci(c.a, c.b), c.want) << (c.a ? c.a : "null") << " " << (c.b ? c.b : "null");
}

TEST(CopyFsolBlock, OneSlotKeepingTheSourceIds) {
  owned_block src;
  // The point takes slot 0, so the fsol sits at index 1 and a copy that took the first slot would
  // fail the type check below.
  add_entity(&src.b, GCO_POINT, 'n', create_point(100, 0, 0, 0));
  const int fs = add_entity(&src.b, GCO_FSOL, 'n', create_fsol(2851, 3, 1));
  src.b.slots[fs].second_id = 42;
  src.b.slots[fs].attrs = gcotest::make_list({gcotest::make_attr('u', 7, "TAG", 't', {gcotest::cell_t("PIN")})});

  owned_block out;
  ASSERT_EQ(copy_fsol_block(&src.b, fs, &out.b), 0);
  ASSERT_EQ(out.b.count, 1);
  EXPECT_EQ(out.b.capacity, 1);
  EXPECT_EQ(out.b.aux, -1);
  const gco_slot& s = out.b.slots[0];
  EXPECT_EQ(s.id, 101);
  EXPECT_EQ(s.second_id, 42);
  ASSERT_NE(s.header, nullptr);
  EXPECT_EQ(s.header->type, GCO_FSOL);
  ASSERT_NE(s.record, nullptr);
  // Record and attribute list must be copies, not shared pointers: both blocks are freed at the
  // end of the test, and shared data would be freed twice.
  EXPECT_NE(s.record, src.b.slots[fs].record);
  EXPECT_EQ(static_cast<gco::fsol*>(s.record)->npts, 3);
  ASSERT_NE(s.attrs, nullptr);
  ASSERT_EQ(s.attrs->count, 1);
  EXPECT_STREQ(s.attrs->items[0].values[0].t, "PIN");
  EXPECT_NE(s.attrs, src.b.slots[fs].attrs);
}

TEST(CopyFsolBlock, ABrepSolidIsRefused) {
  owned_block src;
  const int solid = add_entity(&src.b, GCO_BSOLID, 'n', create_bsolid(0));
  // A plain gco_block, not an owned_block: its slots point at a local variable, which must not be
  // handed to free_gco_block.
  gco_block out;
  gco_slot marker;
  out.slots = &marker;
  out.count = 7;
  testsupport::run_log_capture log;
  progress_log.errors = 1;
  EXPECT_EQ(copy_fsol_block(&src.b, solid, &out), -1);
  EXPECT_TRUE(log.has("Error in copy fsol block - unsupported type 26\n")) << log.str();
  // A refused copy leaves the output block as it was, so the caller's slots pointer and count
  // survive the failure.
  EXPECT_EQ(out.slots, &marker);
  EXPECT_EQ(out.count, 7);
  EXPECT_EQ(copy_fsol_block(&src.b, 5, &out), -1);  // no such slot
}

// A slot without a list counts as zero; otherwise each matching item adds the 1 of its comparison.
int count_code(const gco_slot& s, int code) {
  int n = 0;
  if (s.attrs)
    for (int i = 0; i < s.attrs->count; ++i) n += s.attrs->items[i].code == code;
  return n;
}

TEST(MarkExpandedNode, OneMarkerOnlyAndNoneOverAnotherCode30001) {
  owned_block b;
  const int d = add_entity(&b.b, GCO_DETAIL, 'n', create_detail(0));
  EXPECT_EQ(mark_expanded_node(&b.b, d), 0);
  // The second call succeeds as well, though it adds nothing, so callers may mark a node
  // repeatedly.
  EXPECT_EQ(mark_expanded_node(&b.b, d), 0);
  const gco_slot& s = b.b.slots[d];
  ASSERT_EQ(count_code(s, EXPAND_NODE_ATTR_CODE), 1);
  const attribute& a = s.attrs->items[0];
  EXPECT_EQ(a.flag, 'u');
  EXPECT_STREQ(a.name, "EXPAND_NODE");
  EXPECT_EQ(a.kind, 't');
  ASSERT_EQ(a.count, 1);
  EXPECT_STREQ(a.values[0].t, "IS_EXPANDED_NODE");

  // An entity with a list gets the marker appended; one with code 30001 of any kind none.
  const int e = add_entity(&b.b, GCO_DETAIL, 'n', create_detail(0));
  b.b.slots[e].attrs = gcotest::make_list({gcotest::make_attr('u', 7, "TAG", 't', {gcotest::cell_t("A")})});
  mark_expanded_node(&b.b, e);
  ASSERT_EQ(b.b.slots[e].attrs->count, 2);
  EXPECT_EQ(b.b.slots[e].attrs->items[1].code, EXPAND_NODE_ATTR_CODE);
  const int f = add_entity(&b.b, GCO_DETAIL, 'n', create_detail(0));
  // Flag, name and kind all differ from the marker's, so only the shared code can hold the append
  // back.
  b.b.slots[f].attrs =
      gcotest::make_list({gcotest::make_attr('k', EXPAND_NODE_ATTR_CODE, "OTHER", 'i', {gcotest::cell_i(3)})});
  mark_expanded_node(&b.b, f);
  ASSERT_EQ(b.b.slots[f].attrs->count, 1);
  EXPECT_STREQ(b.b.slots[f].attrs->items[0].name, "OTHER");
}

TEST(GenericIntList, ItemsByIndex) {
  Generic_Int_List list;
  // addTo reports success as 1, unlike the block helpers here, which return 0.
  for (int v : {5, 7, 9}) ASSERT_EQ(list.addTo(v), 1);
  EXPECT_EQ(list.getItem(1), 7);
  // The index equal to the count is one past the end. A miss gives -1, so a stored -1 could not be
  // told from it.
  EXPECT_EQ(list.getItem(static_cast<int>(list.getCount())), -1);
  EXPECT_EQ(list.getItem(-1), -1);
}

TEST(RangeExtents, EmptyRangeAndSubordinateEntities) {
  owned_block b;
  // A subordinate point of class 'm' adds nothing; a point of class 'd' is not asked for.
  add_entity(&b.b, GCO_POINT, 'g', create_point(100, 5, 5, 5));
  const int drawn = add_entity(&b.b, GCO_POINT, 'n', create_point(100, 7, 7, 7));
  b.b.slots[drawn].header->realm = 'd';
  double box[6];
  // With nothing to measure the call still returns 0 and fills in a cube from -1 to 1, so the
  // return code does not reveal an empty range.
  ASSERT_EQ(get_range_extents(&b.b, 0, b.b.count, 'm', 0, 0, box), 0);
  const double unit[6] = {-1, -1, -1, 1, 1, 1};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(box[k], unit[k]) << k;
  ASSERT_EQ(get_range_extents(&b.b, 1, 1, 'm', 0, 0, box), 0);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(box[k], unit[k]) << k;
  // A standalone point counts.
  add_entity(&b.b, GCO_POINT, 'n', create_point(100, 2, 3, 4));
  // The first point that counts replaces the default cube instead of growing it: the minimum x is
  // 2, not -1. The box holds three minima, then three maxima.
  ASSERT_EQ(get_range_extents(&b.b, 0, b.b.count, 'm', 0, 0, box), 0);
  EXPECT_EQ(box[0], 2);
  EXPECT_EQ(box[5], 4);
}

TEST(PrintAttribute, TypeLineThenQuotedItems) {
  testsupport::run_log_capture log;
  progress_log.info = 1;
  attributes* list = gcotest::make_list({
      gcotest::make_attr('u', 12, "NAMES", 't', {gcotest::cell_t("one"), gcotest::cell_t("two")}),
      gcotest::make_attr('u', 13, "COUNT", 'i', {gcotest::cell_i(-4)}),
      gcotest::make_attr('u', 14, "SIZE", 'd', {gcotest::cell_d(2.5)}),
      gcotest::make_attr('u', 15, "ODD", 'x', {}),
  });
  for (int i = 0; i < list->count; ++i) print_attribute(list->items[i], "  ");
  // This list was never attached to a slot, so no block frees it.
  free_attributes(&list);
  // Items are numbered from 1 and doubles print with six decimals. The unknown kind 'x' still gets
  // its type line, and having no values it gets no item line.
  EXPECT_EQ(log.str(),
            "  Attribute type    12 NAMES : text attribute\n"
            "  Attribute item 1 \"one\"\n"
            "  Attribute item 2 \"two\"\n"
            "  Attribute type    13 COUNT : integer attribute\n"
            "  Attribute item 1 \"-4\"\n"
            "  Attribute type    14 SIZE : double attribute\n"
            "  Attribute item 1 \"2.500000\"\n"
            "  Attribute type    15 ODD : undefined attribute\n");
}

// A B-rep solid with mass properties volume v, area a and centre (x, 0, 0).
int add_solid(gco_block* b, char sub, double v, double a, double x, int type = GCO_BSOLID) {
  const int id = add_entity(b, type, sub, create_bsolid(0));
  const double mp[5] = {v, a, x, 0, 0};
  // EXPECT rather than ASSERT, because ASSERT returns without a value and would not compile in a
  // function returning int.
  EXPECT_EQ(store_mprops_attr(b, id, mp, 5), 0);
  return id;
}

int add_detail(gco_block* b, const std::vector<int32_t>& members) {
  return add_entity(b, GCO_DETAIL, 'n', create_detail(2700, static_cast<int>(members.size()), members.data()));
}

TEST(SumSolidMprops, DetailsAndTheDesign) {
  struct result {
    int rc;
    double volume, area, x;
  };
  auto sum = [](gco_block* b, int id) {
    double mp[5] = {-7, -7, -7, -7, -7};
    // Braces evaluate their entries left to right, so the sum has filled mp before mp[0] to mp[2]
    // are read. Constructor-style parentheses would not guarantee that for function arguments.
    result r{sum_solid_mprops(b, id, mp), mp[0], mp[1], mp[2]};
    if (r.rc != 0) {
      for (double v : mp) EXPECT_EQ(v, -7);  // nothing written
    }
    return r;
  };
  {
    // Volumes 1 and 3 at x = 0 and 4: volume 4, centre x = 3. An open solid and a B-rep solid
    // without mass properties add nothing.
    owned_block b;
    const int design = add_entity(&b.b, GCO_DESIGN, 'n', nullptr);
    const int s1 = add_solid(&b.b, 'g', 1, 6, 0);
    const int s2 = add_solid(&b.b, 'g', 3, 10, 4);
    // The large volume and far centre would shift every sum below if this open solid were counted.
    const int open = add_solid(&b.b, 'g', 100, 1, 50, GCO_OSOLID);
    const int bare = add_entity(&b.b, GCO_BSOLID, 'g', create_bsolid(0));
    const int d = add_detail(&b.b, {open, s1, bare, s2});
    result r = sum(&b.b, d);
    EXPECT_EQ(r.rc, 0);
    EXPECT_DOUBLE_EQ(r.volume, 4);
    EXPECT_DOUBLE_EQ(r.area, 16);
    // The centre is weighted by volume: (1 * 0 + 3 * 4) / 4 = 3, where a plain mean would give 2.
    EXPECT_DOUBLE_EQ(r.x, 3);
    // The design sees only standalone solids: none here.
    EXPECT_EQ(sum(&b.b, design).rc, -1);
    // Members that contribute nothing are a failure, the same as no members at all, not a sum of
    // zero.
    EXPECT_EQ(sum(&b.b, add_detail(&b.b, {open, bare})).rc, -1);
    EXPECT_EQ(sum(&b.b, add_detail(&b.b, {})).rc, -1);
    EXPECT_EQ(sum(&b.b, s1).rc, -1);  // neither a detail nor the design
  }
  {
    // Standalone solids sum for the design, whatever their slot ids.
    owned_block b;
    const int design = add_entity(&b.b, GCO_DESIGN, 'n', nullptr);
    add_solid(&b.b, 'n', 2, 1, 1);
    add_solid(&b.b, 'n', 2, 1, 3);
    // Slot 2 is the second solid. Its id no longer follows its position, so a search by id would
    // miss it and the volume would be 2.
    b.b.slots[2].id = 9;
    result r = sum(&b.b, design);
    EXPECT_EQ(r.rc, 0);
    EXPECT_DOUBLE_EQ(r.volume, 4);
    EXPECT_DOUBLE_EQ(r.x, 2);
    // A standalone ditto makes the design an assembly, even after solids.
    const int d = add_detail(&b.b, {});
    // Nine numbers of a 3x3 identity, then a zero translation.
    const double T[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    add_entity(&b.b, GCO_DITTO, 'n', create_ditto(2710, d, 1.0, T));
    // The block that just summed to 4 now fails, so the ditto alone changes the outcome.
    EXPECT_EQ(sum(&b.b, design).rc, -1);
  }
}

}  // namespace
