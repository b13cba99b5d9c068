// The assembly structure of routed runs: root names, figure-instance nodes from an NFIG
// file, remaining solids, points, wireframe and surfaces per layer, empty dittos emptied,
// the block grown as nodes are appended.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbio/src/rezur/figures/nfig_attributes.h"
#include "dbio/src/rezur/figures/nfig_reports.h"
#include "dbio/src/rezur/figures/required_structure.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/typed_attributes.h"
#include "testsupport/test_support.h"

namespace {

// Owns a gco_block for one test: the constructor gives it room and the destructor frees it, so a
// test leaves no cleanup behind even when an assertion ends it early.
struct structure_block {
  gco_block b;
  explicit structure_block(int capacity) { grow_gco_block(&b, capacity); }
  ~structure_block() { free_gco_block(&b); }
  // Returns the slot index, not the id; the structure code's member lists and these tests count in
  // slots. It does not grow the block, so the caller picks a capacity that holds everything it
  // adds.
  int add(int type, int id, int layer = 0) {
    gco_slot& s = b.slots[b.count];
    s.id = id;
    s.header = create_entity_header(600, type, layer, 'm', 'y', 'y', 'n');
    return b.count++;
  }
  // Must be the first add on a block, because the attribute is attached to slot 0. A null name
  // leaves the design entity without MPARTNAME.
  void design(const char* mpartname) {
    add(GCO_DESIGN, 1);
    if (mpartname) add_text_attribute_u(&b, 0, 21001, "MPARTNAME", mpartname);
  }
  std::string tag(int i) {
    std::string t;
    get_tag_attr(&b, i, t);
    return t;
  }
  // Detail of the ditto at index, checked.
  const gco::detail* detail_of(int ditto) {
    // A ditto refers to its detail by slot index. The checks are EXPECT, since gtest's ASSERT
    // macros cannot be used in a function that returns a value.
    const gco_slot& s = b.slots[ditto];
    EXPECT_EQ(s.header->type, GCO_DITTO);
    const auto* r = static_cast<const gco::ditto*>(s.record);
    EXPECT_EQ(r->scale, 1.0);
    const gco_slot& d = b.slots[r->detail_id];
    EXPECT_EQ(d.header->type, GCO_DETAIL);
    EXPECT_EQ(tag(r->detail_id), tag(ditto));
    return static_cast<const gco::detail*>(d.record);
  }
  // The result holds slot indices: {1} means the entity in slot 1, whatever its id.
  std::vector<int> members(int ditto) {
    const gco::detail* d = detail_of(ditto);
    return std::vector<int>(d->ent_ids, d->ent_ids + d->num_ents);
  }
};

class RequiredStructure : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_options();
    reset_progress_log();
    // The name has to be in place before the file is opened on the next line.
    progress_log.name = dir.file("progress.log");
    ASSERT_EQ(open_progress_file(), 0);
  }
  void TearDown() override {
    reset_progress_log();
    reset_options();
    // These two are globals that outlive a test, so they are cleared here to keep one run's root
    // name out of the next.
    assembly_root_name.clear();
    assembly_route_kind = 0;
  }
  std::string log() {
    // The log is read back by path, so buffered output has to reach the file first or the last
    // lines would be missing.
    std::fflush(progress_log.file);
    return testsupport::read_file(dir.file("progress.log"));
  }
  testsupport::scratch_dir dir;
};

}  // namespace

TEST_F(RequiredStructure, RootNames) {
  // Folder, extension and a trailing _pd part all go: "x\y.z\_pd" loses \_pd, then x\, then .z,
  // which leaves "y". Without the attribute the name falls back to "root".
  const std::pair<const char*, const char*> cases[] = {
      {nullptr, "root"}, {"C:\\parts\\pump.prt/_pd", "pump"}, {"/a/b/valve", "valve"}, {"x\\y.z\\_pd", "y"}};
  for (const auto& [mpart, root] : cases) {
    structure_block sb(4);
    sb.design(mpart);
    EXPECT_EQ(assembly_root_name_of(&sb.b), root) << (mpart ? mpart : "none");
  }
}

// Without an NFIG file: one node each for solids, points and wireframe, then one per
// surface layer in order of first appearance; members grouped, dittos named.
TEST_F(RequiredStructure, LooseGeometryWithoutMpartname) {
  // The design entity and seven more fill slots 0 to 7, so the first node starts at slot 8.
  structure_block sb(16);
  sb.design(nullptr);
  sb.add(GCO_BSOLID, 5);
  sb.add(GCO_POINT, 6);
  sb.add(GCO_STRING, 7);
  sb.add(GCO_PLANE, 8, 5);
  sb.add(GCO_CYLINDER, 9, 2);
  sb.add(GCO_SPHERE, 10, 5);
  // This point is already marked as grouped, so it must not turn up in root_points, which holds
  // slot 2 alone.
  sb.b.slots[sb.add(GCO_POINT, 11)].header->subordinate = 'g';
  EXPECT_EQ(add_required_assembly_structure(&sb.b, "", 4, 0), 1);
  // Five nodes take two slots each, a ditto and its detail.
  ASSERT_EQ(sb.b.count, 8 + 10);
  const std::vector<std::pair<std::string, std::vector<int>>> nodes = {
      {"root_qv_solids", {1}}, {"root_points", {2}}, {"root_wireframe", {3}},
      {"root_surfaces_on_layer_5", {4, 6}}, {"root_surfaces_on_layer_2", {5}}};
  for (size_t k = 0; k < nodes.size(); ++k) {
    // Dittos sit at 8, 10, 12, 14 and 16, each with its detail in the slot after it.
    const int ditto = 8 + 2 * static_cast<int>(k);
    EXPECT_EQ(sb.tag(ditto), nodes[k].first);
    EXPECT_EQ(sb.members(ditto), nodes[k].second) << nodes[k].first;
    for (int m : nodes[k].second) EXPECT_EQ(sb.b.slots[m].header->subordinate, 'g');
  }
  // Slot 11 is the detail of the points node: ditto at 8 + 2 * 1, detail one further. Slot 13 is
  // the wireframe's in the same way.
  EXPECT_TRUE(has_attr_code(&sb.b, 11, 4455) != 0) << "points are invisible";
  EXPECT_FALSE(has_attr_code(&sb.b, 13, 4455) != 0) << "wireframe is not";
  EXPECT_EQ(sb.b.slots[0].header->subordinate, 'g') << "equipment runs group every other entity";
  const std::string text = log();
  EXPECT_NE(text.find("-------------------------------\nAdd required assembly structure\n"), std::string::npos);
  EXPECT_NE(text.find("DETAIL ID [11] attribute name [QV_FLAG_INVISABLE_ITEMS] = [TRUE]\n"), std::string::npos);
  EXPECT_NE(text.find("All required assembly structure added\n-------------------------------------\n"),
            std::string::npos);
}

// Structure style 1: solid members only, cutting pieces noted, no points or wireframe
// node, LAYNUM on the detail's layer, a memberless node emptied unless it names a part.
TEST_F(RequiredStructure, StructureStyleOneFromTheNfigFile) {
  // Has to be set before the structure is built, as it decides which entities become members.
  read_options.data_style = 1;
  const std::string nfig = dir.file("p.outReport");
  // Each NFIG line opens a figure and the MIPTR lines below it name its members by entity id, so
  // MIPTR 5 is the solid in slot 1. X and Y have no members and differ only in EXT_REF_PART.
  testsupport::write_file(nfig,
                          "# h\n"
                          "NFIG MIPTR 20  NAME \"A\"  PROPERTY_PAIRS  LAYNUM 3 MATERIAL \"0\"\n MIPTR 5\n"
                          "NFIG MIPTR 21  NAME \"B\"  PROPERTY_PAIRS  LAYNUM 0\n MIPTR 11\n"
                          "NFIG MIPTR 22  NAME \"C\"  PROPERTY_PAIRS  LAYNUM 0 MATERIAL \"5\"\n MIPTR 12\n MIPTR 6\n"
                          "NFIG MIPTR 23  NAME \"X\"  PROPERTY_PAIRS  LAYNUM 0\n"
                          "NFIG MIPTR 24  NAME \"Y\"  PROPERTY_PAIRS  LAYNUM 0 EXT_REF_PART \"lib\"\n");
  structure_block sb(8);
  sb.design("C:\\p\\pl_u100a20.prt");
  sb.add(GCO_BSOLID, 5);
  sb.add(GCO_POINT, 6);
  sb.add(GCO_STRING, 7);
  sb.add(GCO_OSOLID, 11);
  sb.add(GCO_BSOLID, 12);
  EXPECT_EQ(add_required_assembly_structure(&sb.b, nfig.c_str(), 5, 0), 1);
  // The count includes the two slots of X, which is emptied in place; removing them would shift
  // the slots of Y behind it.
  ASSERT_EQ(sb.b.count, 6 + 10);
  // The digits in the tag are the figure's position from zero, so A gets 0 and Y gets 4; X in
  // between uses up number 3 although its node is emptied.
  EXPECT_EQ(sb.tag(6), "ST-U100-A20-WP0-P0-AECX-S0");
  EXPECT_EQ(sb.members(6), (std::vector<int>{1}));
  // Slot 7 is the detail of A, which takes LAYNUM 3 as its layer.
  EXPECT_EQ(sb.b.slots[7].header->layer, 3);
  EXPECT_EQ(sb.members(8), (std::vector<int>{4}));
  // C lists ids 12 and 6, that is slots 5 and 2; only the solid in slot 5 is kept.
  EXPECT_EQ(sb.members(10), (std::vector<int>{5})) << "the point is no member in this style";
  EXPECT_EQ(sb.b.slots[12].header->type, 0) << "X names no part";
  EXPECT_EQ(sb.b.slots[12].id, 0);
  EXPECT_EQ(sb.b.slots[12].record, nullptr);
  // Y has no members either, but it names a part and so keeps its ditto.
  EXPECT_EQ(sb.b.slots[14].header->type, GCO_DITTO);
  EXPECT_EQ(sb.tag(14), "ST-U100-A20-WP4-P4-AECX-S4");
  const std::string text = log();
  // Both a MATERIAL of "0" and a missing one count as a cutting piece; figure 22 with "5" does
  // not.
  EXPECT_NE(text.find("Note DETAIL MIPTR 20 - Cutting Piece identified, MATERIAL=0\n"), std::string::npos);
  EXPECT_NE(text.find("Note DETAIL MIPTR 21 - Cutting Piece identified, MATERIAL not set\n"), std::string::npos);
  EXPECT_EQ(text.find("MIPTR 22 - Cutting"), std::string::npos);
  EXPECT_EQ(text.find("_points"), std::string::npos);
}

// A block full to its capacity still takes every node.
TEST_F(RequiredStructure, BlockGrowsOnDemand) {
  structure_block sb(4);
  // Read from the block rather than taken as 4, so the loop below fills whatever room was really
  // made.
  const int cap = sb.b.capacity;
  sb.design("full");
  while (sb.b.count < cap) sb.add(GCO_POINT, 100 + sb.b.count);
  EXPECT_EQ(add_required_assembly_structure(&sb.b, nullptr, 1, 0), 1);
  // The one points node needs slots cap and cap + 1, both past the old capacity.
  ASSERT_EQ(sb.b.count, cap + 2);
  EXPECT_EQ(sb.tag(cap), "full_points");
  // Every slot but the design entity in slot 0 is a point.
  EXPECT_EQ(static_cast<int>(sb.members(cap).size()), cap - 1);
}

TEST_F(RequiredStructure, LongAttributeNameStopsThePairs) {
  structure_block sb(4);
  const int detail = add_detail_slot(&sb.b, 0, "d", 0);
  ASSERT_EQ(detail, 0);
  // Slot 5 lies well beyond the slots filled so far and is refused with -1.
  EXPECT_EQ(add_detail_slot(&sb.b, 5, "d", 0), -1);
  // The list alternates names and values. A name of 81 characters is refused with a log line and
  // ends the loop, so the valid AFTER pair behind it is not set either.
  const std::string name(81, 'N');
  set_detail_attributes(&sb.b, detail, {"LAYNUM", "7", name, "v", "AFTER", "x"});
  EXPECT_EQ(sb.b.slots[0].header->layer, 7);
  EXPECT_EQ(slot_attributes(&sb.b, 0)->count, 2) << "TAG and LAYNUM";
  EXPECT_NE(log().find("GCO ID [0] attribute name [" + name + "] too long !\n"), std::string::npos);
  // Slot 0 holds a detail, so there is no ditto to link and the result is 0.
  EXPECT_EQ(link_ditto_detail(&sb.b, 0, 0), 0) << "not a ditto";
}

// The duplicate marking runs the structure when routed grouping is off.
TEST_F(RequiredStructure, RunFromTheDuplicateMarking) {
  read_options.plant_design_kind = 1;
  const std::string nfig = dir.file("p.outReport");
  // A file that lists no figures still lets the loose point get its node.
  testsupport::write_file(nfig, "# NO NFIGS FOUND\n");
  structure_block sb(4);
  sb.design("pipe");
  sb.add(GCO_POINT, 3);
  ASSERT_EQ(remove_extref_duplicates(&sb.b, nfig.c_str()), 0);
  // Design entity, point, ditto and detail: the node was added although the test called only the
  // duplicate marking.
  ASSERT_EQ(sb.b.count, 4);
  EXPECT_EQ(sb.tag(2), "pipe_points");
}
