// The generic GCO manager: occurrences of shared details get details of their own with
// their own PMI, and complex faces leave their solids as single-face open solids.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/detail.h"
#include "gco/records/dimension2.h"
#include "gco/records/ditto.h"
#include "gco/records/face.h"
#include "gco/records/view_3d.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "jt/pmi/generic_gco_manager.h"
#include "support/fixtures.h"
#include "testsupport/run_log_capture.h"

using fixtures::add_entity;

namespace {

// The ids are copied out, so a list taken before a manager call stays as it was when the call
// changes the detail. An id that is no detail gives an empty list, so a caller that indexes the
// result relies on the detail having members.
std::vector<int> members(gco_block* b, int detail) {
  auto* d = gco_record_of<gco::detail>(b, detail, GCO_DETAIL);
  return d ? std::vector<int>(d->ent_ids, d->ent_ids + d->num_ents) : std::vector<int>{};
}

// The record is used without a null test, so `ditto` must be the id of a ditto.
int detail_of(gco_block* b, int ditto) { return gco_record_of<gco::ditto>(b, ditto, GCO_DITTO)->detail_id; }

// Gives the first value of every text attribute with this code, in list order. Repeated attributes
// show up as separate entries, so comparing the whole vector also checks that nothing was added
// twice.
std::vector<std::string> texts(gco_block* b, int id, int32_t code) {
  std::vector<std::string> out;
  attributes* list = slot_attributes(b, id);
  for (int k = 0; list && k < list->count; ++k)
    if (list->items[k].code == code && list->items[k].kind == 't') out.push_back(list->items[k].values[0].t);
  return out;
}

std::vector<int> ints(gco_block* b, int id, int32_t code) {
  std::vector<int> out;
  attributes* list = slot_attributes(b, id);
  for (int k = 0; list && k < list->count; ++k)
    if (list->items[k].code == code && list->items[k].kind == 'i') out.push_back(list->items[k].values[0].i);
  return out;
}

// Takes the first dimension2 among the members and ignores later ones; -1 when there is none.
int pmi_of(gco_block* b, int detail) {
  for (int m : members(b, detail))
    if (gco_slot_type(b, m) == GCO_DIMENSION2) return m;
  return -1;
}

// Each test fills `block`, hands it to the manager with setGcoBlock and only then calls anything
// else on it. TearDown frees the block alone; the fixture does not own the manager.
class Manager : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests look for manager messages in the captured log, so the three log switches are
    // turned on first.
    progress_log.debug = progress_log.errors = progress_log.info = 1;
    manager = getGenericGcoManager();
  }
  void TearDown() override { free_gco_block(&block); }

  // Attribute 8884 holds the path to the geometry the PMI belongs to, such as "EDGE,123"; the
  // tests follow how "DITTO,<id>," gets put in front of it.
  int pmi(const char* at_type) {
    const int p = add_entity(&block, GCO_DIMENSION2, 'g', create_dimension2(0));
    add_text_attribute_k_u(&block, p, 8884, "AT_TYPE", at_type, 'k');
    return p;
  }
  int detail(const std::vector<int>& ids, const char* name) {
    std::vector<int32_t> m(ids.begin(), ids.end());
    const int d = add_entity(&block, GCO_DETAIL, 'n', create_detail(2700, (int)m.size(), m.data()));
    add_tag_attr(&block, d, name);
    return d;
  }
  // The placement is a 3x3 identity followed by three zeros. Pass 'g' for a ditto that will be a
  // member of a detail; the default suits one placed at the root.
  int ditto(int d, char sub = 'n') {
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    return add_entity(&block, GCO_DITTO, sub, create_ditto(2710, d, 1.0, identity));
  }
  // A unit cube whose fourth edge has he_id 123, inside a detail with a PMI naming that edge.
  int leaf_with_edge_pmi(const char* name, int* pmi_id) {
    const fixtures::cube_ids cube = fixtures::add_cube(&block);
    block.slots[cube.edges[3]].id = 123;
    block.slots[cube.solid].header->subordinate = 'g';
    *pmi_id = pmi("EDGE,123");
    // The solid goes in first: DetailOfThreeDittos compares member 0 of the copies with member 0
    // of the original to show that the geometry is shared.
    return detail({cube.solid, *pmi_id}, name);
  }

  gco_block block;
  Generic_GCO_Manager* manager = nullptr;
};

TEST_F(Manager, DetailOfThreeDittos) {
  // The point takes slot 0, so none of the entities under test has id 0.
  add_entity(&block, GCO_POINT, 'n', nullptr);
  int p = -1;
  const int D = leaf_with_edge_pmi("LEAF", &p);
  const int view = add_entity(&block, GCO_VIEW_3D, 'n', create_view_3d(0));
  add_int_attribute_k_u(&block, view, 30301, "view_visible_pmi", p, 'k');
  // Creation order matters to the checks: the first ditto keeps D, the second and third must end
  // up on copies.
  const int d1 = ditto(D), d2 = ditto(D), d3 = ditto(D);
  const int single_use = detail({}, "ONCE");
  const int d4 = ditto(single_use);
  // Read before the build, because the build renumbers the dittos (afterwards the id of d2 is its
  // slot index) while the first text of each PMI still carries the old number.
  const int he1 = block.slots[d1].id, he2 = block.slots[d2].id, he3 = block.slots[d3].id;
  manager->setGcoBlock(&block);
  testsupport::run_log_capture log;
  EXPECT_EQ(manager->buildOccurrenceTree(1, 1), 0);

  EXPECT_EQ(detail_of(&block, d1), D);
  EXPECT_EQ(detail_of(&block, d4), single_use);
  const int c2 = detail_of(&block, d2), c3 = detail_of(&block, d3);
  ASSERT_NE(c2, D);
  ASSERT_NE(c3, D);
  ASSERT_NE(c2, c3);
  for (int c : {c2, c3}) {
    // Attribute 40012 on a copy names the detail it was made from.
    EXPECT_EQ(ints(&block, c, 40012), std::vector<int>{D});
    EXPECT_EQ(texts(&block, c, 1001), std::vector<std::string>{"LEAF"});
    EXPECT_EQ(members(&block, c)[0], members(&block, D)[0]);  // the geometry is shared
    EXPECT_NE(pmi_of(&block, c), p);
  }
  const int p2 = pmi_of(&block, c2), p3 = pmi_of(&block, c3);
  // Each PMI names the geometry through its own occurrence: the prefix with the ditto's
  // he_id at the clone, then the ditto found for the edge once the dittos are renumbered.
  auto names = [](int he, int gco) {
    return std::vector<std::string>{"DITTO," + std::to_string(he) + ",EDGE,123",
                                    "DITTO," + std::to_string(gco) + ",EDGE,123"};
  };
  EXPECT_EQ(texts(&block, p, 8884), names(he1, d1));
  EXPECT_EQ(texts(&block, p2, 8884), names(he2, d2));
  EXPECT_EQ(texts(&block, p3, 8884), names(he3, d3));
  // The root view shows every copy too.
  EXPECT_EQ(ints(&block, view, 30301), (std::vector<int>{p, p2, p3}));
  EXPECT_EQ(block.slots[d2].id, d2);
  EXPECT_TRUE(log.has("Generic GCO MGR :************************* Flush Detail - LEAF (" + std::to_string(D) +
                      ") depth 0\n"))
      << log.str();
}

// Calling the update on the detail itself changes nothing and returns 0; calling it on a ditto of
// that detail prefixes the PMI paths. A path that already begins with DITTO, like that of q, must
// not get a second prefix.
TEST_F(Manager, PrefixOfAnInstance) {
  const int p = pmi("EDGE,123");
  const int q = pmi("DITTO,7,FACE,9");
  const int D = detail({p, q}, "D");
  const int a = ditto(D);
  manager->setGcoBlock(&block);
  EXPECT_EQ(manager->updatePMIGeomAttrToInstance(D, -1), 0);
  EXPECT_EQ(manager->updatePMIGeomAttrToInstance(a, -1), 1);
  EXPECT_EQ(texts(&block, p, 8884), std::vector<std::string>{"DITTO," + std::to_string(block.slots[a].id) + ",EDGE,123"});
  EXPECT_EQ(texts(&block, q, 8884), std::vector<std::string>{"DITTO,7,FACE,9"});
}

// The leaf has a single ditto at first. Copying the assembly for r2 adds a second one, so the leaf
// must be copied as well, although nothing at the root places it twice.
TEST_F(Manager, SubAssemblyUsedTwice) {
  add_entity(&block, GCO_POINT, 'n', nullptr);
  int pl = -1;
  const int L = leaf_with_edge_pmi("LEAF", &pl);
  const int inner = ditto(L, 'g');
  const int pa = pmi("FACE,55");
  const int A = detail({inner, pa}, "ASSY");
  add_int_attribute_k_u(&block, A, 40005, "BOM LEAF NODE", 0, 'k');
  const int r1 = ditto(A), r2 = ditto(A);
  manager->setGcoBlock(&block);
  testsupport::run_log_capture log;
  EXPECT_EQ(manager->buildOccurrenceTree(1, 1), 0);
  EXPECT_EQ(detail_of(&block, r1), A);
  const int cA = detail_of(&block, r2);
  ASSERT_NE(cA, A);
  EXPECT_EQ(ints(&block, cA, 40012), std::vector<int>{A});
  // The original was given 0 and the copy must hold 1, as one attribute and not as a second one
  // beside a copied 0.
  EXPECT_EQ(ints(&block, cA, 40005), std::vector<int>{1});
  // The copy holds its own PMI, then a new ditto of the leaf, which got its own leaf copy
  // when the leaf's depth was flushed.
  const std::vector<int> m = members(&block, cA);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(gco_slot_type(&block, m[0]), GCO_DIMENSION2);
  EXPECT_NE(m[0], pa);
  ASSERT_EQ(gco_slot_type(&block, m[1]), GCO_DITTO);
  // Attribute 40011 on the new ditto names the ditto it stands for.
  EXPECT_EQ(ints(&block, m[1], 40011), std::vector<int>{inner});
  EXPECT_EQ(block.slots[m[1]].header->subordinate, 'g');
  EXPECT_EQ(detail_of(&block, inner), L);
  const int cL = detail_of(&block, m[1]);
  EXPECT_NE(cL, L);
  EXPECT_EQ(ints(&block, cL, 40012), std::vector<int>{L});
  EXPECT_NE(pmi_of(&block, cL), pl);
  int depth = -1;
  EXPECT_EQ(manager->findDetailDepth(L, -1, &depth), 1);
  // Depth counts from the root: r1 and r2 place A at depth 0, so the leaf inside A is at depth 1.
  EXPECT_EQ(depth, 1);
  manager->printOccurrenceTree("OCCUR TREE");
  EXPECT_TRUE(log.has("Generic GCO MGR :---- OCCUR TREE ----\n"));
  EXPECT_TRUE(log.has("Generic GCO MGR :    -- (" + std::to_string(m[1]) + " ->" + std::to_string(cL) + ")\n"))
      << log.str();
}

TEST_F(Manager, DetailHoldingItselfIsReported) {
  // Detail and ditto need each other's id, so the detail starts empty and its record is exchanged
  // once the ditto exists.
  const int D = detail({}, "SELF");
  const int self = ditto(D, 'g');
  std::vector<int32_t> ids{self};
  auto* d = gco_record_of<gco::detail>(&block, D, GCO_DETAIL);
  free_detail(&d);
  block.slots[D].record = create_detail(2700, 1, ids.data());
  const int root = ditto(D);
  manager->setGcoBlock(&block);
  testsupport::run_log_capture log;
  EXPECT_EQ(manager->buildOccurrenceTree(1, 1), 0);
  EXPECT_TRUE(log.has("places itself through its dittos")) << log.str();
  (void)root;
  // There is nothing to compare here; the check is that printing returns despite the cycle.
  manager->printOccurrenceTree("T");
}

TEST_F(Manager, AddToWhatIsNoDetail) {
  // The block is empty, so this ditto gets id 0 and the expected message ends in "Id 0".
  const int a = ditto(0);
  manager->setGcoBlock(&block);
  testsupport::run_log_capture log;
  manager->addItemToDetail(a, 5);
  EXPECT_TRUE(log.has("Generic_GCO_Manager::addItemToDetail - Expected Detail Id " + std::to_string(a) + "\n"));
  EXPECT_EQ(manager->isEntityOfType(-1, -1), 0);
}

// A solid of faces with the given numbers of edge uses, coloured.
int solid_of_faces(gco_block* b, const std::vector<int>& uses) {
  const int first = b->count;
  std::vector<int32_t> faces;
  // The faces need the solid's id before it exists. Entities get consecutive ids, so with 1 entity
  // in the block and 4 faces, the faces are 1 to 4 and the solid is 5; the expectation after its
  // creation confirms this.
  const int solid = first + (int)uses.size();
  for (int n : uses) {
    gco::face* f = create_face(2100, solid, 0, 1, n, 1);
    f->nedges[0] = n;
    faces.push_back(add_entity(b, GCO_FACE, 'g', f));
  }
  const int32_t count = (int32_t)faces.size();
  const int s = add_entity(b, GCO_BSOLID, 'n', create_bsolid(2400, 1, 1, &count, faces.data()));
  EXPECT_EQ(s, solid);
  set_colour_attr(b, s, 100, 0x102030);
  return s;
}

TEST_F(Manager, SeparateComplexFaces) {
  struct row {
    int limit;
    std::vector<int> uses;
    std::vector<int> kept;   // indexes of the faces the solid keeps
    std::vector<int> split;  // indexes of the faces split off
  };
  // Faces with more edge uses than the limit leave the solid: at limit 4, uses 3, 6, 5, 2 lose the
  // 6 and the 5. When every face is over the limit, the first stays so that the solid is not left
  // empty. At limit 9 nothing is split and the type remains GCO_BSOLID.
  const row rows[] = {
      {4, {3, 6, 5, 2}, {0, 3}, {1, 2}},
      {1, {4, 4, 4, 4, 4}, {0}, {1, 2, 3, 4}},
      {0, {7, 3}, {0}, {1}},
      {9, {3, 6}, {0, 1}, {}},
  };
  for (const row& r : rows) {
    gco_block b;
    add_entity(&b, GCO_POINT, 'n', nullptr);
    const int s = solid_of_faces(&b, r.uses);
    const int first_face = s - (int)r.uses.size();
    const int before = b.count;
    manager->setGcoBlock(&b);
    EXPECT_EQ(manager->separateComplexFaces(s, -1, r.limit), 0);
    // The split turns the solid into an open solid, so the record is fetched by the type the
    // header has now.
    auto* sol = gco_record_of<gco::bsolid>(&b, s, b.slots[s].header->type);
    ASSERT_NE(sol, nullptr);
    std::vector<int> kept(sol->faceid, sol->faceid + bsolid_face_count(sol)), expected;
    for (int k : r.kept) expected.push_back(first_face + k);
    EXPECT_EQ(kept, expected) << r.limit;
    EXPECT_EQ(b.slots[s].header->type, r.split.empty() ? GCO_BSOLID : GCO_OSOLID) << r.limit;
    // Exactly one new entity per split face: the new solids refer to the existing faces and do not
    // duplicate them.
    ASSERT_EQ(b.count - before, (int)r.split.size()) << r.limit;
    for (size_t k = 0; k < r.split.size(); ++k) {
      // In the first row the faces are 1 to 4 and the solid is 5, so `before` is 6: entity 6 holds
      // face 2 and entity 7 holds face 3.
      const int id = before + (int)k, face = first_face + r.split[k];
      auto* one = gco_record_of<gco::bsolid>(&b, id, GCO_OSOLID);
      ASSERT_NE(one, nullptr);
      EXPECT_EQ(std::vector<int>(one->faceid, one->faceid + bsolid_face_count(one)), std::vector<int>{face});
      EXPECT_EQ(texts(&b, id, 1001), std::vector<std::string>{"Solid_face_" + std::to_string(face)});
      int32_t sys = 0, num = 0;
      EXPECT_EQ(get_colour_attr(&b, id, &sys, &num), 0);
      EXPECT_EQ(num, 0x102030);
      EXPECT_EQ(b.slots[id].header->subordinate, 'n');
    }
    if (!r.split.empty()) {
      EXPECT_EQ(sol->complet, 0);
    }
    free_gco_block(&b);
  }
}

// Faces 0 to 2, solid 3 and target 4 put the two split solids at 5 and 6. With a target they
// become its members and are subordinate 'g', where without one they stay 'n'.
TEST_F(Manager, SeparatedFacesIntoATargetDetail) {
  const int s = solid_of_faces(&block, {3, 6, 5});
  const int target = detail({}, "T");
  const int before = block.count;
  manager->setGcoBlock(&block);
  EXPECT_EQ(manager->separateComplexFaces(s, target, 4), 0);
  EXPECT_EQ(members(&block, target), (std::vector<int>{before, before + 1}));
  EXPECT_EQ(block.slots[before].header->subordinate, 'g');
  // The target is a detail and not a solid, so the call is refused with -1.
  EXPECT_EQ(manager->separateComplexFaces(target, -1, 4), -1);
}

}  // namespace
