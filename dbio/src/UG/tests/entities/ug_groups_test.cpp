// Groups written with the build's own writers: name, members (a feature by its last
// object), the composite curve of their curves, blanking, and no temporary point left.

#include <string>
#include <vector>

#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/entities/ug_groups.h"
#include "framework/options.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/detail.h"
#include "gco/records/string.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_block.h"
#include "support/ug_fixture.h"
#include "support/ug_geom_probe.h"

namespace {

// Builds group entities in an in-memory block, passes them to the dispatcher and compares the
// result with the slots' tags, the run log and the part read back from disk. Setup opens the part
// before the first entity is added. The helpers return block indices, and a group's member list is
// made of those indices, so members are added before the group that names them. Reading back saves
// the part first, so it shows the state at that moment.
struct ug_groups : ug_fixture {
  tag_t part = 0;
  ug_block b;
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    ASSERT_EQ(UF_PART_new(path("g.prt").c_str(), UF_PART_metric, &part), 0);
    write_options.write_attrs = 0;  // the attribute writer is not under test here
    b.point();  // index 0, id 1000
  }
  int segment(double x0, double y0, double x1, double y1) {
    const double p[6] = {x0, y0, 0, x1, y1, 0};
    return b.add(GCO_STRING, create_string({{302, 2, p}, {304, 0, nullptr}}), 1, 'm', 'g');
  }
  int arc() {
    const double c[3] = {0, 0, 0}, id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    return b.add(GCO_CONIC, create_conic(200, c, 1.0, 0.0, 1.0, id), 1, 'm', 'g');
  }
  // The group goes on layer 4 while its curves are on layer 1, so a saved "lay=4" can come only
  // from the group itself. A null name adds no name attribute, which is how the refusal test gets
  // its unnamed group.
  int group(const std::vector<int32_t>& members, const char* name, char visible = 'y') {
    const int id = b.add(GCO_GROUP, create_detail(2701, static_cast<int>(members.size()),
                                                  members.data()), 4, 'm', 'n', visible);
    if (name) add_tag_attr(&b.block, id, name);
    return id;
  }
  // The block's count is read at the time of the call, so whatever the group refers to has to be
  // in the block by then.
  int write(int id) { return process_entity("g", &b.block, b.block.count, id, 1.0, nullptr); }
  std::vector<nxk_prt_record> saved() {
    std::vector<nxk_prt_record> records;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns one.
    EXPECT_EQ(UF_PART_save(), 0);
    EXPECT_EQ(read_prt(path("g.prt"), &records), 0);
    return records;
  }
  static std::vector<tag_t> members_of(tag_t g) {
    tag_t* m = nullptr;
    int n = 0;
    EXPECT_EQ(UF_GROUP_ask_group_data(g, &m, &n), 0);
    // The array belongs to NX, so the tags are copied out before UF_free releases it. With no
    // members the range is empty and so is the vector.
    std::vector<tag_t> out(m, m + n);
    UF_free(m);
    return out;
  }
};

TEST_F(ug_groups, a_group_holds_its_members_and_their_composite) {
  write_options.create_composite_curve_from_group = 1;
  const int l1 = segment(0, 0, 1, 0), l2 = segment(1, 0, 1, 1), a = arc();
  const int axis = segment(1, 1, 1, 5);
  // This attribute is what sets the line apart from the other two segments: it is expected in the
  // part as a datum axis, not as a curve.
  add_text_attribute_u(&b.block, axis, 10161121, "STRING_KIND", "Axis");
  const std::string name(200, 'N');
  // The name is 72 + 200 = 272 characters long. The first 128 should survive, which is the 72 of
  // 'A' and 56 of 'N'.
  const int g = group({l1, l2, a, axis}, (std::string(72, 'A') + name).c_str(), 'n');
  ASSERT_EQ(write(g), 0);
  const tag_t nx_group = b.slot(g).second_id;
  ASSERT_GT(nx_group, 0);
  char got[NXK_TEXT_BUFSIZE];
  ASSERT_EQ(UF_OBJ_ask_name(nx_group, got), 0);
  EXPECT_EQ(std::string(got), std::string(72, 'A') + std::string(56, 'N'));  // 128 kept
  EXPECT_TRUE(logged("INFO : Processing Group (gco id " + std::to_string(g) + ") '"));

  // The members in order; the datum axis feature joins as its axis object.
  const std::vector<tag_t> members = members_of(nx_group);
  // ASSERT stops the test here if the count is wrong, since the lines below index four elements.
  ASSERT_EQ(members.size(), 4u);
  EXPECT_EQ(members[0], b.slot(l1).second_id);
  EXPECT_EQ(members[1], b.slot(l2).second_id);
  EXPECT_EQ(members[2], b.slot(a).second_id);
  EXPECT_EQ(members[3], b.slot(axis).second_id);
  int type = 0, subtype = 0;
  UF_OBJ_ask_type_and_subtype(members[3], &type, &subtype);
  EXPECT_EQ(type, UF_datum_axis_type);
  for (int id : {l1, l2, a, axis}) EXPECT_EQ(b.slot(id).header->subordinate, 'g');

  const auto records = saved();
  // The temporary point at the origin is gone; the datum axis keeps its two points.
  const auto points = prt_payloads(records, "POINT");
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].reals, (std::vector<double>{1, 1, 0}));
  EXPECT_EQ(points[1].reals, (std::vector<double>{1, 5, 0}));
  int composites = 0;
  // Counts composite curve features with three parents: the two segments and the arc. The axis is
  // a group member too but must not feed the composite.
  for (const prt_payload& f : prt_payloads(records, "FEATURE"))
    if (f.ints.at(0) == NXK_FEATURE_COMPOSITE_CURVE) composites += f.pids.size() == 3u;
  EXPECT_EQ(composites, 1);
  std::vector<std::string> group_record;
  for (const nxk_prt_record& r : records)
    if (r.kind == "O" && r.fields.at(1) == "15") group_record = r.fields;
  ASSERT_GE(group_record.size(), 8u);
  EXPECT_EQ(group_record[3], "lay=4");  // the group's layer was the work layer
  // The group was added with visible 'n', so it is saved blanked.
  EXPECT_EQ(group_record[7], "blank=1");
}

TEST_F(ug_groups, one_curve_or_no_option_makes_no_composite) {
  const int l1 = segment(0, 0, 1, 0), l2 = segment(1, 0, 1, 1);
  ASSERT_EQ(write(group({l1, l2}, "TWO")), 0);  // option off
  write_options.create_composite_curve_from_group = 1;
  // A fresh segment, so the second group shares no member with the first. The call log is not
  // cleared between the two writes, so the checks below cover both.
  const int l3 = segment(2, 0, 3, 0);
  ASSERT_EQ(write(group({l3}, "ONE")), 0);
  EXPECT_FALSE(called("FeatureCollection::CreateCompositeCurveBuilder"));
  EXPECT_FALSE(logged("Retrieving NX curves for composite curve"));
}

TEST_F(ug_groups, refusals) {
  const int l1 = segment(0, 0, 1, 0);
  const int unnamed = group({l1}, nullptr);
  // Drops the calls made during setup, so that the check on UF_GROUP_create_group concerns this
  // write alone.
  nxk_clear_calls();
  EXPECT_EQ(write(unnamed), -1);
  EXPECT_TRUE(logged("ERROR: gco GROUP (" + std::to_string(unnamed) + ") has no name"));
  EXPECT_FALSE(called("UF_GROUP_create_group"));
  EXPECT_EQ(b.slot(l1).header->subordinate, 'g');

  tag_t tag = 0;
  // Calls the writer directly with the index of a string, so that the writer's own type check has
  // to answer.
  EXPECT_EQ(wr_group_ug("g", &b.block, b.block.count, l1, &tag), -1);
  EXPECT_TRUE(logged("ERROR: entity " + std::to_string(l1) + " is type 3 - not a GROUP "));

  // A member id outside the block and a member that fails are left out; the rest join.
  const double same[6] = {1, 1, 1, 1, 1, 1};
  const int bad = b.add(GCO_STRING, create_string({{302, 2, same}, {304, 0, nullptr}}), 1, 'm', 'g');
  // The good member stands last, which shows that the loop goes on after both the failing line of
  // zero length and the unknown id 999.
  const int g = group({bad, 999, l1}, "SOME");
  ASSERT_EQ(write(g), 0);
  EXPECT_TRUE(logged("ERROR : Group " + std::to_string(g) + " member 999 is not an entity\n"));
  EXPECT_EQ(members_of(b.slot(g).second_id), std::vector<tag_t>{b.slot(l1).second_id});
  EXPECT_TRUE(prt_objects(saved(), UF_point_type).empty());
}

TEST_F(ug_groups, a_group_that_nx_refuses_leaves_no_point) {
  const int g = group({segment(0, 0, 1, 0)}, "G");
  // Armed after the block is built and just before the write, so the refusal comes when NX is
  // asked for the group. The test then expects no tag in the slot and no point in the part.
  nxk_fault("UF_GROUP_create_group", 1, NXK_ERR_INVALID_ARG, 0);
  EXPECT_EQ(write(g), -1);
  EXPECT_EQ(b.slot(g).second_id, -1);
  EXPECT_TRUE(prt_objects(saved(), UF_point_type).empty());
}

}  // namespace
