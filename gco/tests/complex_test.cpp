// Complex entities: create modes, member operations, copies and releases.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/complex.h"
#include "gco/records/conic.h"
#include "gco/records/dimension.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/records/view.h"
#include "support/fixtures_drafting.h"

namespace {

using testing::HasSubstr;

// Mode -1 gives a complete sample: the default name and one member that already has its own header
// and record.
TEST(ComplexRecord, DefaultHoldsOneOriginPoint) {
  gco::complex* c = create_complex(-1);
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->name, "GCOCOMPLEX");
  ASSERT_EQ(c->nmembers, 1);
  const gco::hentity* m = c->members[0];
  EXPECT_EQ(m->id, 1);
  ASSERT_NE(m->header, nullptr);
  EXPECT_EQ(m->header->type, GCO_POINT);
  ASSERT_NE(m->record, nullptr);
  EXPECT_EQ(static_cast<gco::point*>(m->record)->x, 0.0);
  free_complex(&c);
  EXPECT_EQ(c, nullptr);
}

TEST(ComplexRecord, MembersFromRecordsAreCopies) {
  gco::point* p = create_point(100, 1.0, 2.0, 3.0);
  gco::conic* a = create_conic(-1);
  // Each reference pairs a type with the address of a record pointer. The pointer itself is
  // untyped, so the type must match the record it leads to.
  gco::complex_member_ref refs[2] = {{GCO_POINT, reinterpret_cast<void**>(&p)},
                                     {GCO_CONIC, reinterpret_cast<void**>(&a)}};
  gco::complex* c = create_complex(2000, "DIMENSION TEXT GRAPHICS", 2, refs);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->nmembers, 2);
  EXPECT_NE(c->members[0]->record, p);
  EXPECT_EQ(c->members[1]->header->type, GCO_CONIC);
  // Members made from bare records get a header of the given type, id 1 and no relations.
  EXPECT_EQ(c->members[1]->id, 1);
  EXPECT_EQ(c->members[1]->rels, nullptr);
  // The point is released while the complex lives on, which is allowed only because the member
  // holds its own copy.
  free_point(&p);

  // Appending a string, then replacing by a copy of the whole complex.
  const double pts[6] = {0, 0, 0, 1, 0, 0};
  gco::string* s = create_string({{300, 2, pts}, {304, 0, nullptr}});
  // Operation 12 appends a copy and returns the same complex, so the caller still has to free s.
  EXPECT_EQ(modify_complex(&c, 12, GCO_STRING, reinterpret_cast<void**>(&s)), c);
  ASSERT_EQ(c->nmembers, 3);
  EXPECT_EQ(c->members[2]->header->type, GCO_STRING);
  gco::complex* other = nullptr;
  // Operation 61 takes over the name and members of another complex as deep copies, and it accepts
  // a null target.
  modify_complex(&other, 61, &c);
  ASSERT_NE(other, nullptr);
  EXPECT_STREQ(other->name, "DIMENSION TEXT GRAPHICS");
  ASSERT_EQ(other->nmembers, 3);
  EXPECT_NE(other->members[1]->record, c->members[1]->record);
  EXPECT_EQ(static_cast<gco::conic*>(other->members[1]->record)->hmajor, 1.0);
  // The source goes first, so the read that follows would fail if the two complexes shared a
  // member.
  free_complex(&c);
  EXPECT_EQ(other->members[2]->header->type, GCO_STRING);
  free_complex(&other);
  free_string(&s);
  free_conic(&a);
}

TEST(ComplexRecord, NamedEmptyComplexGrowsFromNothing) {
  // With a count of 0 no member array is made, so the append below has to start from a null list.
  gco::complex* c = create_complex(2000, "C", 0, static_cast<const gco::complex_member_ref*>(nullptr));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->members, nullptr);
  gco::view* v = create_view(-1);
  modify_complex(&c, 12, GCO_VIEW, reinterpret_cast<void**>(&v));
  ASSERT_EQ(c->nmembers, 1);
  EXPECT_STREQ(static_cast<gco::view*>(c->members[0]->record)->name, "GCOVIEW");
  free_complex(&c);
  free_view(&v);

  // On a null complex pointer operations 12 and 13 make the complex first.
  gco::complex* none = nullptr;
  gco::point* p = create_point(-1);
  entity_header* h = create_entity_header(601, GCO_POINT);
  gco::complex_member_parts parts;
  // Operation 13 takes a member in parts and keeps the id it is given, here 44. The header is
  // copied, so h remains the caller's to free.
  parts.id = 44;
  parts.header = &h;
  parts.record = reinterpret_cast<void**>(&p);
  modify_complex(&none, 13, parts);
  ASSERT_NE(none, nullptr);
  ASSERT_EQ(none->nmembers, 1);
  EXPECT_EQ(none->members[0]->id, 44);
  EXPECT_NE(none->members[0]->header, h);
  // A member without a header is reported and holds no record.
  testing::internal::CaptureStdout();
  // The point is still set in parts, but without a header there is no type to copy it by. The
  // member is added all the same, and the count goes to 2.
  parts.header = nullptr;
  modify_complex(&none, 13, parts);
  EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("[modify_complex]"));
  ASSERT_EQ(none->nmembers, 2);
  EXPECT_EQ(none->members[1]->record, nullptr);
  free_complex(&none);
  free_point(&p);
  free_entity_header(&h);
}

TEST(ComplexRecord, RenameReusesOrGrowsTheBuffer) {
  gco::complex* c = create_complex(2003, "LONG NAME");
  ASSERT_NE(c, nullptr);
  // Kept only to compare addresses. The second rename may move the name to a new buffer, so this
  // pointer must not be read after that.
  const char* buffer = c->name;
  modify_complex(&c, 14, "SHORT");
  EXPECT_EQ(c->name, buffer);
  EXPECT_STREQ(c->name, "SHORT");
  modify_complex(&c, 14, "A MUCH LONGER NAME THAN BEFORE");
  EXPECT_STREQ(c->name, "A MUCH LONGER NAME THAN BEFORE");
  free_complex(&c);
}

TEST(ComplexRecord, ModeAndOperationErrors) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(create_complex(2003, nullptr), nullptr);
  EXPECT_EQ(create_complex(2004), nullptr);
  // Mode 0 gives an empty complex without a name, which serves both the bad operation and the copy
  // further down.
  gco::complex* c = create_complex(0);
  // An unknown operation is reported and the complex comes back as it was passed in, not as null.
  EXPECT_EQ(modify_complex(&c, 15, "X"), c);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, HasSubstr("%GCO_ERR% 7 in Function [create_complex]"));
  EXPECT_THAT(out, HasSubstr("%GCO_ERR% 2 in Function [create_complex]"));
  EXPECT_THAT(out, HasSubstr("%GCO_ERR% 3 in Function [modify_complex]"));
  // An empty complex copies to an empty one.
  gco::complex* copy = copy_complex(&c);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name, nullptr);
  EXPECT_EQ(copy->nmembers, 0);
  free_complex(&c);
  free_complex(&copy);
}

TEST(ComplexRecord, FreeLeavesADimensionMemberRecord) {
  gco::dimension* dim = drafting_fixture::make_dimension();
  gco::hentity* m = create_hentity(0);
  m->header = create_entity_header(601, GCO_DIMENSION);
  m->rels = create_relations(-1);
  m->attrs = create_attributes(-1);
  m->record = dim;  // owned elsewhere: the member release must not free it
  free_hentity(&m);
  EXPECT_EQ(m, nullptr);
  // Reading the dimension after the member is gone shows that its record was left alone; its owner
  // frees it next.
  EXPECT_EQ(dim->nvals, 1);
  free_dimension(&dim);

  gco::hentity* odd = create_hentity(0);
  odd->header = create_entity_header(601, GCO_XHATCH);
  // The record is a local variable, so a release that tried to free it would corrupt memory. The
  // member itself is still freed and its pointer nulled.
  gco::point dummy;
  odd->record = &dummy;  // a type a member cannot hold: not freed
  testing::internal::CaptureStdout();
  free_hentity(&odd);
  EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("*** Cannot free invalid entity ***"));
  EXPECT_EQ(odd, nullptr);
}

}  // namespace
