// Axis systems, details and groups, dittos and design instances: modes, copies (a group
// copied by the dispatch keeps its members and gets NUM_ALLOC), frees and the detail dump.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/design_instance.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/espace.h"
#include "gco/typed_attributes.h"
#include "support/fixtures.h"
#include "support/record_test_log.h"

namespace {

// Rebuilds the full text that a failing call prints for an error code, so captured output can be
// compared as one string. Where two calls fail, the expected texts are joined in the order of
// those calls.
std::string gco_error(int code, const char* routine) {
  return "\n%GCO_ERR% " + std::to_string(code) + " in Function [" + routine + "]\n [" +
         gco_error_text(code) + "]\n";
}

TEST(Detail, ModesAndCopies) {
  // These four modes need no member list: 0 and -1 must give a detail, 2 and -2 a group. All of
  // them start with a count of 0 and a null id list.
  struct mode_case {
    int mode;
    int32_t type;
  } cases[] = {{0, GCO_DETAIL}, {-1, GCO_DETAIL}, {2, GCO_GROUP}, {-2, GCO_GROUP}};
  for (const mode_case& c : cases) {
    gco::detail* d = create_detail(c.mode);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->rec_type, c.type) << c.mode;
    EXPECT_EQ(d->num_ents, 0);
    EXPECT_EQ(d->ent_ids, nullptr);
    free_detail(&d);
  }
  std::vector<int32_t> ids = {4, 9, 12};
  // With a list, mode 2701 gives a group, while 2700, used further down, gives a detail.
  gco::detail* g = create_detail(2701, 3, ids.data());
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->rec_type, GCO_GROUP);
  ids[0] = 99;  // the record holds its own copy
  EXPECT_EQ(g->ent_ids[0], 4);
  // A direct copy loses the group type. The next test copies through copy_gco_data instead, where
  // the result has to stay a GCO_GROUP.
  gco::detail* c = copy_detail(&g);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->rec_type, GCO_DETAIL);  // copied as a detail
  EXPECT_EQ(std::vector<int32_t>(c->ent_ids, c->ent_ids + 3), (std::vector<int32_t>{4, 9, 12}));
  // A count of 0 with a null list is valid input and gives a record with no list, not an error.
  gco::detail* none = create_detail(2700, 0, nullptr);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->ent_ids, nullptr);

  // Mode 2702 is rejected with error 2, yet a record still comes back, so bad must be freed with
  // the others. The null source gives error 1 and a null result. Capturing starts only here, so
  // the text holds just these two messages.
  testing::internal::CaptureStdout();
  gco::detail* bad = create_detail(2702);
  gco::detail* null_rec = nullptr;
  EXPECT_EQ(copy_detail(&null_rec), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            gco_error(2, "create_detail") + gco_error(1, "copy_detail"));
  ASSERT_NE(bad, nullptr);
  for (gco::detail** p : {&g, &c, &none, &bad}) free_detail(p);
  free_detail(&null_rec);
}

// Copies the same group twice over: without NUM_ALLOC on the source the copy must gain it with the
// value 3, and with a value of 50 already there it must be replaced by 3, the number of members.
TEST(Detail, GroupCopyThroughTheDispatchSetsNumAlloc) {
  for (bool had_num_alloc : {false, true}) {
    SCOPED_TRACE(had_num_alloc);
    gco_block b;
    const int32_t ids[3] = {1, 2, 3};
    const int g = fixtures::add_entity(&b, GCO_GROUP, 'n', create_detail(2701, 3, ids));
    if (had_num_alloc) set_num_alloc_attr(&b, g, 50);
    add_tag_attr(&b, g, "G1");
    // Slot b.count must exist before the copy writes into it. The count itself is raised only once
    // the copy has returned 0, so from then on the new slot is b.count - 1.
    grow_gco_block(&b, 1);
    ASSERT_EQ(copy_gco_data(b.slots, g, b.slots, b.count), 0);
    gco_slot& dst = b.slots[b.count++];
    const gco::detail* d = static_cast<const gco::detail*>(dst.record);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->rec_type, GCO_GROUP);
    EXPECT_EQ(std::vector<int32_t>(d->ent_ids, d->ent_ids + 3), (std::vector<int32_t>{1, 2, 3}));
    int32_t n = 0;
    get_num_alloc_attr(&b, b.count - 1, &n);
    EXPECT_EQ(n, 3);
    std::string tag;
    EXPECT_EQ(get_tag_attr(&b, b.count - 1, tag), 0);
    EXPECT_EQ(tag, "G1");
    int count = 0;
    // Adds up comparisons that are 0 or 1, which gives the number of attributes carrying this
    // code.
    for (int i = 0; i < dst.attrs->count; ++i) count += dst.attrs->items[i].code == 50704;
    EXPECT_EQ(count, 1);  // updated, not added twice
    EXPECT_EQ(static_cast<gco::detail*>(b.slots[g].record)->num_ents, 3);
    free_gco_block(&b);
  }
}

TEST(Espace, ModesAndCopies) {
  // The two modes differ in more than the name: 0 leaves the name null and the scale at 0.0, while
  // -1 sets a default name and a scale of 1.0.
  gco::espace* e0 = create_espace(0);
  gco::espace* e1 = create_espace(-1);
  ASSERT_TRUE(e0 && e1);
  EXPECT_EQ(e0->name, nullptr);
  EXPECT_EQ(e0->scale[1], 0.0);
  EXPECT_EQ(e0->matrix[1][1], 1.0);
  EXPECT_STREQ(e1->name, "GCOESPACE");
  EXPECT_EQ(e1->scale[2], 1.0);
  // Stored row by row, so m[3] becomes matrix[1][0]. The matrix is not symmetric on purpose of the
  // check below: a transposed copy would hold 1 there, not -1.
  const double m[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  gco::espace* e = create_espace(1800, "DATUM", 1, 2, 3, 2, 2, 2, m);
  ASSERT_NE(e, nullptr);
  gco::espace* ec = copy_espace(&e);
  ASSERT_NE(ec, nullptr);
  EXPECT_STREQ(ec->name, "DATUM");
  // The copy needs its own string, because both records are freed below.
  EXPECT_NE(ec->name, e->name);
  EXPECT_EQ(ec->matrix[1][0], -1.0);
  EXPECT_EQ(ec->origin[2], 3.0);
  // Without a name the copy is an empty record.
  gco::espace* e0c = copy_espace(&e0);
  ASSERT_NE(e0c, nullptr);
  EXPECT_EQ(e0c->name, nullptr);
  EXPECT_EQ(e0c->scale[0], 0.0);
  for (gco::espace** p : {&e0, &e1, &e, &ec, &e0c}) free_espace(p);
  testing::internal::CaptureStdout();
  // The loop above has already freed e. Getting error 1 from both calls shows that free_espace set
  // the pointer to null, so a repeated free is reported and does not reach released memory.
  free_espace(&e);
  EXPECT_EQ(copy_espace(&e), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            gco_error(1, "free_espace") + gco_error(1, "copy_espace"));
}

TEST(DittoAndDesignInstance, ModesAndCopies) {
  gco::ditto* d0 = create_ditto(0);
  ASSERT_NE(d0, nullptr);
  EXPECT_EQ(d0->scale, 0.0);
  EXPECT_EQ(std::vector<double>(d0->transform, d0->transform + 12),
            (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
  // Nine matrix values come first and the translation last, so transform[11] is the z shift of
  // 7.0.
  const double t[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 6, 7};
  gco::ditto* d = create_ditto(2710, 12, 2.5, t);
  gco::ditto* dc = copy_ditto(&d);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dc->detail_id, 12);
  EXPECT_EQ(dc->scale, 2.5);
  EXPECT_EQ(dc->transform[11], 7.0);

  gco::design_instance* i1 = create_design_instance(-1);
  ASSERT_NE(i1, nullptr);
  EXPECT_STREQ(i1->name, "GCODESIGNINSTANCE");
  EXPECT_EQ(i1->params[3], 1.0);
  EXPECT_EQ(i1->matrix[2][2], 1.0);
  gco::design_instance* i0 = create_design_instance(0);
  gco::design_instance* i0c = copy_design_instance(&i0);
  ASSERT_NE(i0c, nullptr);
  EXPECT_EQ(i0c->name, nullptr);
  gco::design_instance* i1c = copy_design_instance(&i1);
  ASSERT_NE(i1c, nullptr);
  EXPECT_STREQ(i1c->name, "GCODESIGNINSTANCE");

  // The free dispatch releases a design instance with its name (ASan).
  gco_slot slot;
  // The slot takes over i1c, which is why i1c is absent from the frees at the end. Freeing the
  // slot's data clears the record pointer, but the header is released by its own call.
  slot.header = create_entity_header(601, GCO_DESIGN_INSTANCE);
  slot.record = i1c;
  free_gco_data(&slot, 0);
  EXPECT_EQ(slot.record, nullptr);
  free_entity_header(&slot.header);

  free_ditto(&d0);
  free_ditto(&d);
  free_ditto(&dc);
  free_design_instance(&i0);
  free_design_instance(&i0c);
  free_design_instance(&i1);
}

TEST(Detail, Dump) {
  const int32_t ids[2] = {4, 9};
  gco::detail* d = create_detail(2700, 2, ids);
  // The log must exist before the dumps run. The expected text covers the first dump alone, so
  // dumping a null record must add nothing.
  record_test_log log;
  dump_gco_detail(d);
  dump_gco_detail(nullptr);
  EXPECT_EQ(log.text(),
            "----------- GCO DETAIL OBJECT STRUCTURE -----------\n"
            "Info: num_ents 2\n"
            "\nInfo: 4 \nInfo: 9 \n");
  free_detail(&d);
}

}  // namespace
