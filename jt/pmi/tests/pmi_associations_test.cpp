// Associations of a written annotation with the faces, edges and points it names, by its
// AT-TYPE text and by its datum list, with ditto paths, leader references and instance
// associations. The GCO side is a cube (face he_id 12 and edge he_id 13 among its own) and a
// ditto of he_id 5; the JT side a root with the assembly the PMI is written into (holding the
// ditto's instance) and the part that holds the cube.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/block.h"
#include "gco/records/detail.h"
#include "gco/records/dimension2.h"
#include "gco/records/ditto.h"
#include "gco/records/graphics.h"
#include "gco/typed_attributes.h"
#include "jt/geometry/jt_run_tables.h"
#include "jt/pmi/mapped_geometry.h"
#include "jt/pmi/pmi_associations.h"
#include "parasolid/bridge/entity_properties.h"
#include "platform/jt/jtk.h"
#include "platform/jt/standin.h"
#include "support/fixtures.h"
#include "testsupport/run_log_capture.h"

using fixtures::add_entity;

namespace {

constexpr int kPmiId = 7;
constexpr int kFace = 12, kEdge = 13, kOtherFace = 21, kDitto = 5;
constexpr int kBodyNode = 4;

class Associations : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_options();
    jtk_reset();
    reset_jt_run_values();
    cube = fixtures::add_cube(&block);
    block.slots[cube.faces[0]].id = kFace;
    block.slots[cube.faces[1]].id = kOtherFace;
    block.slots[cube.edges[0]].id = kEdge;
    const double t[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    const int32_t members[1] = {cube.point};
    const int leaf = add_entity(&block, GCO_DETAIL, 'n', create_detail(2700, 1, members));
    ditto = add_entity(&block, GCO_DITTO, 'n', create_ditto(2710, leaf, 1.0, t), kDitto);
    dim = add_entity(&block, GCO_DIMENSION2, 'n', create_dimension2(0));
    build_entity_property_table(&block);
    // The solid was written: its faces and edge 13 handed out, its faces in the mapping table.
    for (entity_property_entry& e : entity_property_table.at(0).faces) {
      e.used = 1;
      jt_run.part_mapping->addTo(e.slot_id, kBodyNode);
    }
    for (entity_property_entry& e : entity_property_table.at(0).edges)
      if (e.slot_id == kEdge) e.used = 1;
    jt_run.part_mapping->addTo(kEdge, kBodyNode);

    root = JtkEntityFactory::createAssembly("model");
    root->setId(1);
    jt_run.root = root;
    pmi_node = JtkEntityFactory::createAssembly("asm");
    pmi_node->setId(2);
    root->addChild(pmi_node);
    JtkPart* leaf_part = JtkEntityFactory::createPart("leaf", 0);
    leaf_part->setId(3);
    JtkInstance* inst = JtkEntityFactory::createInstance("inst_5", leaf_part);
    inst->setId(ditto);
    pmi_node->addChild(inst);
    JtkPart* body = JtkEntityFactory::createPart("body", 0);
    body->setId(kBodyNode);
    root->addChild(body);
    jt_run.running_pmi_id = kPmiId;
  }
  void TearDown() override {
    free_gco_block(&block);
    entity_property_table.clear();
    jtk_reset();
    reset_jt_run_values();
    reset_options();
  }

  // The annotation's entity: a dimension with `leaders` leaders and the running PMI id.
  JtkPMIEntity* written_dimension(int leaders) {
    auto* d = static_cast<JtkPMIDimension*>(JtkEntityFactory::createPMI(JtkPMI_DIMENSION, pmi_node));
    d->setId(kPmiId);
    for (int l = 0; l < leaders; ++l) d->addLeader();
    return d;
  }
  void at_type(const char* text) { add_text_attribute_u(&block, dim, AT_TYPE_ATTR_CODE, "AT-TYPE", text); }

  // Every reference of the dump by ordinal: "id/type[ path]".
  static std::map<std::string, std::string> references(const std::string& dump) {
    const std::regex header(R"re(PMIReference #(\d+) \(\) id (-?\d+) type (\d+)(?: path "([^"]*)")?)re");
    std::map<std::string, std::string> refs;
    for (std::sregex_iterator m(dump.begin(), dump.end(), header), end; m != end; ++m)
      refs[(*m)[1]] = (*m)[2].str() + "/" + (*m)[3].str() + ((*m)[4].matched ? " " + (*m)[4].str() : "");
    return refs;
  }
  // The associations in the order added, "reason source -> destination", from the dump: the
  // two references one level below each "association" line.
  static std::vector<std::string> associations() {
    const std::string dump = jtk_dump();
    std::map<std::string, std::string> refs = references(dump);
    std::vector<std::pair<size_t, std::string>> lines;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
      const size_t indent = line.find_first_not_of(' ');
      if (indent != std::string::npos) lines.emplace_back(indent, line.substr(indent));
    }
    const std::regex assoc(R"(^association (\d+)$)"), ref(R"(^PMIReference #(\d+))");
    std::vector<std::string> out;
    for (size_t i = 0; i < lines.size(); ++i) {
      std::smatch m;
      if (!std::regex_search(lines[i].second, m, assoc)) continue;
      std::string item = m[1].str() + " ";
      int found = 0;
      for (size_t j = i + 1; j < lines.size() && lines[j].first > lines[i].first && found < 2; ++j) {
        std::smatch r;
        if (lines[j].first != lines[i].first + 2 || !std::regex_search(lines[j].second, r, ref)) continue;
        item += (found++ ? " -> " : "") + refs[r[1]];
      }
      out.push_back(item);
    }
    return out;
  }
  // The leader references set, in order: "leader -> destination".
  static std::vector<std::string> leader_references() {
    const std::string dump = jtk_dump();
    std::map<std::string, std::string> refs = references(dump);
    std::vector<std::string> out;
    const std::regex set(R"(\.setLeaderReference\((\d+), #(\d+), 1\))");
    for (std::sregex_iterator m(dump.begin(), dump.end(), set), end; m != end; ++m)
      out.push_back((*m)[1].str() + " -> " + refs[(*m)[2]]);
    return out;
  }

  gco_block block;
  fixtures::cube_ids cube;
  int ditto = 0, dim = 0;
  JtkAssembly* root = nullptr;
  JtkAssembly* pmi_node = nullptr;
};

TEST_F(Associations, AtTypeTexts) {
  const std::string face = "12/49 body", edge = "13/48 body";
  const std::string via_ditto = "12/49 inst_5";
  struct row {
    const char* text;
    int leaders;
    std::function<void()> options;
    std::vector<std::string> associations;
    std::vector<std::string> leader_refs;
  };
  const std::vector<row> rows = {
      {"FACE,12", 0, nullptr, {"10 7/119 -> " + face}, {}},
      {"FACE,12", 1, nullptr, {"10 7/119 -> " + face, "11 7/119 -> " + face}, {"0 -> " + face}},
      // P = 2 pairs, L = 1: the first target gets leader 0; both carry the ditto path.
      {"DITTO,5,FACE,12", 1, nullptr, {"10 7/119 -> " + via_ditto, "11 7/119 -> " + via_ditto}, {"0 -> " + via_ditto}},
      {"GROUP,5,FACE,12", 0, nullptr, {"10 7/119 -> " + via_ditto}, {}},
      // L = 3 above P = 2: every target with every leader.
      {"FACE,12,EDGE,13",
       3,
       nullptr,
       {"10 7/119 -> " + face, "11 7/119 -> " + face, "11 7/119 -> " + face, "11 7/119 -> " + face,
        "10 7/119 -> " + edge, "11 7/119 -> " + edge, "11 7/119 -> " + edge, "11 7/119 -> " + edge},
       {"0 -> " + face, "1 -> " + face, "2 -> " + face, "0 -> " + edge, "1 -> " + edge, "2 -> " + edge}},
      // L = P: target n with leader n.
      {"FACE,12,EDGE,13",
       2,
       nullptr,
       {"10 7/119 -> " + face, "11 7/119 -> " + face, "10 7/119 -> " + edge, "11 7/119 -> " + edge},
       {"0 -> " + face, "1 -> " + edge}},
      {"DIMENSION2,7,FACE,12", 0, nullptr, {"10 7/119 -> " + face}, {}},
      // Another KIND empties the chain: the face's path comes from the mapping table.
      {"DITTO,5,DIMENSION2,3,FACE,12", 0, nullptr, {"10 7/119 -> " + face}, {}},
      {"FACE", 0, nullptr, {}, {}},
      {"FACE,12,EDGE", 0, nullptr, {"10 7/119 -> " + face}, {}},
      {"FACE,,EDGE,13", 0, nullptr, {"10 7/119 -> " + edge}, {}},
      {"FACE,abc", 0, nullptr, {}, {}},
      {"FACE,99999999999999999999,EDGE,13.9", 0, nullptr, {"10 7/119 -> " + edge}, {}},
      {",,,", 0, nullptr, {}, {}},
      {"VERTEX,55", 0, nullptr, {"10 7/119 -> 55/50"}, {}},
      {"VERTEX,55", 0, [] { jt_options.create_point_sphere = 1; }, {"10 7/119 -> 55/49"}, {}},
      {"VERTEX,55", 1, [] { jt_options.create_point_as_ref_point = 1; }, {"99 7/119 -> 55/29", "11 7/119 -> 55/29"},
       {"0 -> 55/29"}},
      {"DITTO,5,FACE,12", 0, [] { jt_options.ignore_pmi_geom_paths = 1; }, {"10 7/119 -> " + face}, {}},
      {"FACE,12,FACE,21",
       0,
       [] {
         jt_options.wr_ref_planes = 1;
         jt_run.ref_plane_he_ids = {21, 12};
         jt_run.ref_plane_pmi_ids = {40, 41};
       },
       {"10 7/119 -> 41/28 body", "10 7/119 -> 40/28 body"},
       {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.text) + " L=" + std::to_string(r.leaders));
    TearDown();
    SetUp();
    if (r.options) r.options();
    written_dimension(r.leaders);
    at_type(r.text);
    EXPECT_EQ(addPMIGeometryAssociations(pmi_node, &block, dim), 0);
    EXPECT_EQ(associations(), r.associations);
    EXPECT_EQ(leader_references(), r.leader_refs);
  }
}

TEST_F(Associations, LookupDecidesTheTargets) {
  testsupport::run_log_capture log;
  progress_log.debug = 1;
  progress_log.info = 1;
  written_dimension(0);
  // Later copies of a face get associations of their own; an edge of no written solid is
  // named by its curve, as a wire without a path of its own.
  entity_property_table.at(0).faces.at(0).new_ids = {9001};
  jt_run.part_mapping->addTo(9001, kBodyNode);
  const int unwritten_edge = block.slots[cube.edges[4]].id;
  const std::string text = "FACE,12,EDGE," + std::to_string(unwritten_edge) + ",DIMENSION2,1";
  at_type(text.c_str());
  EXPECT_EQ(addPMIGeometryAssociations(pmi_node, &block, dim), 0);
  EXPECT_EQ(associations(), (std::vector<std::string>{"10 7/119 -> 12/49 body", "10 7/119 -> 9001/49 body",
                                                      "10 7/119 -> " + std::to_string(cube.curves[4]) + "/52"}));
  EXPECT_TRUE(log.has("PMI ASSOC " + std::to_string(dim) + " >>>>\n")) << log.str();
  EXPECT_TRUE(log.has("PMI Assocation DIM2 - etc ignore \n")) << log.str();
  EXPECT_TRUE(log.has("Source Id 7 Type 119\n")) << log.str();
  EXPECT_TRUE(log.has("Dest Id 12 Type 49 - Reason 10 \n")) << log.str();
  EXPECT_TRUE(log.has("DIM2-ASSOC he-id 12 JTREFP: body\n")) << log.str();

  // Without a B-rep solid there is no table: a face is no geometry.
  TearDown();
  SetUp();
  progress_log.debug = 1;
  entity_property_table.clear();
  written_dimension(0);
  at_type("FACE,12");
  EXPECT_EQ(addPMIGeometryAssociations(pmi_node, &block, dim), 0);
  EXPECT_TRUE(associations().empty());
  EXPECT_TRUE(log.has("PMI Assocation he_id 12 does NOT exist in geometry\n")) << log.str();
}

TEST_F(Associations, EntityOrGeometryMissing) {
  testsupport::run_log_capture log;
  progress_log.debug = 1;
  // No entity with the running PMI id.
  written_dimension(0);
  at_type("FACE,12");
  jt_run.running_pmi_id = 8;
  EXPECT_EQ(addPMIGeometryAssociations(pmi_node, &block, dim), -1);
  EXPECT_TRUE(log.has("Cant find PMI entity id 8 \n")) << log.str();
  // An annotation that names nothing.
  jt_run.running_pmi_id = kPmiId;
  EXPECT_EQ(addPMIGeometryAssociations(pmi_node, &block, cube.point), -1);
  EXPECT_EQ(addPMIGeometryAssociations(pmi_node, &block, 100000), -1);
  EXPECT_EQ(pmi_node->numPMIAssociations(), 0);
}

TEST_F(Associations, DatumListAssociatesEachTargetOnce) {
  auto* d = static_cast<gco::dimension2*>(block.slots[dim].record);
  // Entries: ditto, face 12 (leader 0, the ditto path), a curve (passed over), face 21 (no
  // leader left, no chain), a datum naming no slot, and the unwritten edge.
  const struct {
    int gco_id, type;
  } entries[] = {{ditto, 10}, {cube.faces[0], 9}, {cube.curves[2], 3}, {cube.faces[1], 9}, {-4, 9}, {cube.edges[4], 8}};
  d->ndatum = 6;
  d->datum = new gco::dim_datum*[6];
  for (int k = 0; k < 6; ++k) {
    d->datum[k] = new gco::dim_datum;
    d->datum[k]->he_id = entries[k].gco_id;
    d->datum[k]->type = entries[k].type;
  }
  written_dimension(1);
  EXPECT_EQ(addPMIGeometryAssociations(pmi_node, &block, dim), 0);
  EXPECT_EQ(associations(),
            (std::vector<std::string>{"11 7/119 -> 12/49 inst_5", "10 7/119 -> 21/49 body",
                                      "10 7/119 -> " + std::to_string(cube.curves[4]) + "/52"}));
  EXPECT_EQ(leader_references(), std::vector<std::string>{"0 -> 12/49 inst_5"});
}

TEST_F(Associations, OccurrenceTreeTakesOnlyDittoTexts) {
  jt_options.occur_tree = 1;
  written_dimension(0);
  at_type("FACE,12");
  at_type("DITTO,5,BREPSOL,3,FACE,21");  // another KIND keeps the chain here
  at_type("FACE,12,EDGE,13");
  EXPECT_EQ(addPMIGeometryAssociations(pmi_node, &block, dim), 0);
  EXPECT_EQ(associations(), std::vector<std::string>{"10 7/119 -> 21/49 inst_5"});
}

TEST_F(Associations, InstanceAssociation) {
  testsupport::run_log_capture log;
  progress_log.info = 1;
  jt_options.pmi_assoc_inst = 1;
  written_dimension(0);
  const std::string text = "DITTO," + std::to_string(ditto) + ",VERTEX,55";
  at_type(text.c_str());
  EXPECT_EQ(addPMIGeometryAssociations(pmi_node, &block, dim), 0);
  // The node association first (no entity id), then the pairs (the ditto step names a GCO
  // id, no DITTO he_id, so the point gets no path).
  EXPECT_EQ(associations(), (std::vector<std::string>{"10 7/119 -> 0/55 asm/inst_5", "10 7/119 -> 55/50"}));
  EXPECT_TRUE(log.has("PMI-INST (INST PATH) found for PMI Id " + std::to_string(dim) + " Inst Ditto Id " +
                      std::to_string(ditto) + "\n"))
      << log.str();
  EXPECT_TRUE(log.has("PMI-INST (INST PATH) NG PATH $$NGID<chain>=\"JT_PROP_NAME\"\\0asm.asm;")) << log.str();

  // Either case names the instance; the id may stand before a VERTEX pair or last.
  JtkPMIEntity* e = pmi_node->getPMIEntity(JtkPMI_ENTITY, 0);
  const std::string lower = "face,3,ditto," + std::to_string(ditto);
  EXPECT_EQ(addPMIInstanceAssociation(pmi_node, e, &block, dim, 119, lower.c_str()), 1);
  EXPECT_EQ(addPMIInstanceAssociation(pmi_node, e, &block, dim, 119, "DITTO,777"), 0);
  EXPECT_TRUE(log.has("failed to make JT path for instance\n")) << log.str();
  EXPECT_TRUE(log.has("No NG ID path found for ditto 777\n")) << log.str();
  // No instance named: an odd field count, or DITTO not where it must stand.
  for (const char* t : {"DITTO,3,FACE", "FACE,3,DITTO", "VERTEX,1,DITTO,3,EDGE,4", "", "DITTO"})
    EXPECT_EQ(addPMIInstanceAssociation(pmi_node, e, &block, dim, 119, t), 0) << t;
  EXPECT_EQ(pmi_node->numPMIAssociations(), 3);
}

TEST(AtTypePairs, StaysInBoundsWhateverTheText) {
  struct row {
    const char* text;
    std::vector<std::pair<std::string, int>> pairs;
  };
  const row rows[] = {
      {"FACE,12", {{"FACE", 12}}},
      {"DITTO,12,DITTO,40,FACE,733", {{"DITTO", 12}, {"DITTO", 40}, {"FACE", 733}}},
      {"FACE", {}},
      {"", {}},
      {",", {{"", 0}}},
      {"FACE,12,", {{"FACE", 12}}},
      {"FACE,12,EDGE", {{"FACE", 12}}},
      {"FACE,-3.7,EDGE,x", {{"FACE", -3}, {"EDGE", 0}}},
      {"FACE,1e30", {{"FACE", 2147483647}}},
      {"FACE,-1e30", {{"FACE", -2147483647 - 1}}},
      {"FACE,nan,EDGE,inf", {{"FACE", 0}, {"EDGE", 0}}},
      {" FACE , 4 ", {{" FACE ", 4}}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    std::vector<std::pair<std::string, int>> got;
    for (const at_type_pair& p : split_at_type_pairs(r.text)) got.emplace_back(p.kind, p.id);
    EXPECT_EQ(got, r.pairs);
  }
  EXPECT_TRUE(split_at_type_pairs(nullptr).empty());
}

}  // namespace
