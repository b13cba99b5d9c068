// Node searches, path lists, reference links and NGID chains over a two-level product:
// the root holds two instances of a sub-assembly, an assembly with two instances of a part,
// and a part that carries an id met earlier in depth-first order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/run_log.h"
#include "jt/geometry/jt_run_tables.h"
#include "jt/pmi/reference_paths.h"
#include "platform/jt/jtk.h"
#include "platform/jt/standin.h"
#include "testsupport/run_log_capture.h"

namespace {

const std::string kHead = "$$NGID<chain>=\"JT_PROP_NAME\"\\0";

class ReferencePaths : public ::testing::Test {
 protected:
  void SetUp() override {
    jtk_reset();
    reset_jt_run_values();
    // Node indices follow creation: root 1, sub 2, plate 3, sub_1 4, sub_2 5, frame 6,
    // bolt 7, bolt_1 8, bolt_2 9, spare 10.
    root = assembly("model", 1);
    sub = assembly("sub", 200);
    plate = part("plate", 210);
    sub->addChild(plate);
    sub_1 = instance("sub_1", sub, 501);
    sub_2 = instance("sub_2", sub, 502);
    root->addChild(sub_1);
    root->addChild(sub_2);
    frame = assembly("frame", 300);
    root->addChild(frame);
    bolt = part("bolt", 100);  // a top node of its own, reached only through instances
    bolt_1 = instance("bolt_1", bolt, 601);
    bolt_2 = instance("bolt_2", bolt, 602);
    frame->addChild(bolt_1);
    frame->addChild(bolt_2);
    spare = part("spare", 602);  // the same id as bolt_2, later in depth-first order
    root->addChild(spare);
    jt_run.root = root;
  }
  void TearDown() override {
    jtk_reset();
    reset_jt_run_values();
  }

  static JtkAssembly* assembly(const char* name, int id) {
    JtkAssembly* a = JtkEntityFactory::createAssembly(name);
    a->setId(id);
    return a;
  }
  static JtkPart* part(const char* name, int id) {
    JtkPart* p = JtkEntityFactory::createPart(name, 0);
    p->setId(id);
    return p;
  }
  static JtkInstance* instance(const char* name, JtkHierarchy* of, int id) {
    JtkInstance* i = JtkEntityFactory::createInstance(name, of);
    i->setId(id);
    return i;
  }
  static std::vector<JtkEntity*> entries(JtkEntityList* list) {
    std::vector<JtkEntity*> out;
    for (int i = 0; list && i < list->size(); ++i) out.push_back((*list)[i]);
    return out;
  }

  JtkAssembly *root, *sub, *frame;
  JtkPart *plate, *bolt, *spare;
  JtkInstance *sub_1, *sub_2, *bolt_1, *bolt_2;
};

TEST_F(ReferencePaths, SearchesByIdWalkOnlyTheTreeFromTheRoot) {
  struct row {
    int id;
    JtkHierarchy* expected;  // null: not found
  };
  const row rows[] = {
      {1, root},     {501, sub_1}, {300, frame},
      {602, bolt_2},  // the first in depth-first order, not spare
      {210, nullptr},  // only inside the instanced sub-assembly
      {100, nullptr},  // the instanced part itself
      {999, nullptr},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.id);
    JtkHierarchy* found = nullptr;
    EXPECT_EQ(findNodeById(root, r.id, &found), r.expected ? 1 : 0);
    EXPECT_EQ(found, r.expected);
    JtkEntityList* path = nullptr;
    EXPECT_EQ(getRootPathToNode(r.id, &path), r.expected ? 1 : 0);
    if (!r.expected) {
      EXPECT_EQ(path, nullptr);
      continue;
    }
    ASSERT_NE(path, nullptr);
    // The root is never in the list; the target is its last entry.
    const std::vector<JtkEntity*> e = entries(path);
    if (r.expected == root) {
      EXPECT_TRUE(e.empty());
    } else {
      ASSERT_FALSE(e.empty());
      EXPECT_EQ(e.back(), r.expected);
      EXPECT_NE(e.front(), root);
    }
    path->unref();
  }
}

TEST_F(ReferencePaths, PathsFromTheRootAndBetweenNodes) {
  testsupport::run_log_capture log;
  progress_log.info = 1;
  JtkEntityList* path = nullptr;
  ASSERT_EQ(getPathFromRoot(bolt_2, &path), 1);
  EXPECT_EQ(entries(path), (std::vector<JtkEntity*>{frame, bolt_2}));
  path->unref();
  ASSERT_EQ(getPathBetween(root, bolt_2, &path), 1);
  EXPECT_EQ(entries(path), (std::vector<JtkEntity*>{frame, bolt_2}));
  path->unref();
  ASSERT_EQ(getPathBetween(frame, bolt_2, &path), 1);
  EXPECT_EQ(entries(path), std::vector<JtkEntity*>{bolt_2});
  path->unref();
  // Cross-branch: sub_1 is higher than bolt_2 but not above it; no list, nothing logged.
  EXPECT_EQ(getPathBetween(sub_1, bolt_2, &path), 0);
  EXPECT_EQ(path, nullptr);
  EXPECT_FALSE(log.has("No path to node is possible")) << log.str();
  // Swapped: the upper node stands lower.
  EXPECT_EQ(getPathBetween(bolt_2, frame, &path), 0);
  EXPECT_EQ(path, nullptr);
  EXPECT_TRUE(log.has("No path to node is possible\n")) << log.str();
}

TEST_F(ReferencePaths, NgidChains) {
  testsupport::run_log_capture log;
  progress_log.debug = 1;
  progress_log.info = 1;
  std::string chain;
  EXPECT_EQ(getNgidChainToNode(602, chain), 1);
  EXPECT_EQ(chain, kHead + "frame.asm;6;300:\\0bolt_2.part;9;602:\\0\\0");
  // An instance of an assembly is an ".asm" element with the instance's name and id.
  EXPECT_EQ(getNgidChainToNode(502, chain), 1);
  EXPECT_EQ(chain, kHead + "sub_2.asm;5;502:\\0\\0");
  EXPECT_EQ(getNgidChainToNode(1, chain), 1);
  EXPECT_EQ(chain, kHead + "\\0");
  EXPECT_TRUE(log.has("Path from ROOT to Part ID 602 is \"" + kHead)) << log.str();
  EXPECT_EQ(getNgidChainToNode(210, chain), 0);
  EXPECT_TRUE(chain.empty());

  EXPECT_EQ(getNgidChainBetween(300, 602, chain), 1);
  EXPECT_EQ(chain, kHead + "bolt_2.part;9;602:\\0\\0");
  EXPECT_TRUE(log.has("Path from Part ID 300 to Part ID 602 is")) << log.str();
  // Both found but no path: 1 and no text.
  EXPECT_EQ(getNgidChainBetween(602, 300, chain), 1);
  EXPECT_TRUE(chain.empty());
  const std::string before = log.str();
  EXPECT_EQ(getNgidChainBetween(999, 602, chain), -1);
  EXPECT_EQ(getNgidChainBetween(300, 999, chain), -1);
  EXPECT_TRUE(chain.empty());
  EXPECT_EQ(log.str(), before);

  // A list of other entities gives only the head and the close.
  JtkEntityList* odd = JtkEntityFactory::createEntityList(1);
  JtkPMIReference* r = JtkEntityFactory::createPMIReference();
  odd->append(r);
  EXPECT_EQ(makeNgidChain(odd, chain), 1);
  EXPECT_EQ(chain, kHead + "\\0");
  EXPECT_EQ(makeNgidChain(nullptr, chain), 0);
  odd->unref();
  r->unref();
}

TEST_F(ReferencePaths, ReferencesGetOneLinkPerPathNode) {
  JtkPMIReference* ref = JtkEntityFactory::createPMIReference();
  EXPECT_EQ(setReferenceToNode(602, ref), 1);
  EXPECT_EQ(ref->numLinks(), 2);
  JtkString text;
  ref->getPath(text);
  EXPECT_EQ(text.bytes(), "frame/bolt_2");
  JtkPMIReference* none = JtkEntityFactory::createPMIReference();
  EXPECT_EQ(setReferenceToNode(210, none), 0);
  EXPECT_EQ(none->numLinks(), 0);
  EXPECT_EQ(setReferenceToNode(1, none), 1);  // the root: an empty path
  EXPECT_EQ(none->numLinks(), 0);
  ref->unref();
  none->unref();
  EXPECT_EQ(jtk_session_report(), "texts not deleted 0\nbad frees 0\nloose entities 0\n");
}

TEST_F(ReferencePaths, SubAssemblySearchStartsAtTheNodeGiven) {
  testsupport::run_log_capture log;
  progress_log.debug = 1;
  progress_log.info = 1;
  EXPECT_EQ(findNodeInSubAssembly(sub, 210), plate);
  EXPECT_EQ(findNodeInSubAssembly(sub, 200), sub);
  EXPECT_EQ(findNodeInSubAssembly(root, 601), bolt_1);
  EXPECT_EQ(findNodeInSubAssembly(root, 210), nullptr);
  EXPECT_TRUE(log.has("Unable to find Id 210 in sub-assembly node : model\n")) << log.str();
  EXPECT_TRUE(log.has("Id 601 in sub-assembly node : model\n")) << log.str();
  // A name that is not UTF-8 is reported and used as it is.
  JtkPart* odd = part("bad\xff", 700);
  frame->addChild(odd);
  JtkHierarchy* found = nullptr;
  EXPECT_EQ(findNodeById(root, 700, &found), 1);
  EXPECT_EQ(found, odd);
  EXPECT_TRUE(log.has("Name of component is NOT UTF8 encoded \n")) << log.str();
  EXPECT_EQ(findNodeInSubtree(frame, 700, 0), odd);
  EXPECT_TRUE(log.has("Name of current component is NOT UTF8 encoded \n")) << log.str();
}

TEST(PMIEntityIndex, FirstEntityWithThePMIIdOverMixedTypes) {
  jtk_reset();
  testsupport::run_log_capture log;
  progress_log.debug = 1;
  JtkPart* p = JtkEntityFactory::createPart("p", 0);
  const struct {
    int type, id;
  } made[] = {{JtkPMI_NOTE, 5}, {JtkPMI_REFERENCE_PLANE, 7}, {JtkPMI_DIMENSION, 7}, {JtkPMI_COORDINATE_FRAME, 9}};
  for (const auto& m : made) JtkEntityFactory::createPMI(m.type, p)->setId(m.id);
  EXPECT_EQ(findPMIEntityIndex(p, 5), 0);
  EXPECT_EQ(findPMIEntityIndex(p, 7), 1);
  EXPECT_EQ(findPMIEntityIndex(p, 9), 3);
  EXPECT_TRUE(log.has("Found PMI entity id 9 index 3\n")) << log.str();
  EXPECT_EQ(findPMIEntityIndex(p, 42), -1);
  EXPECT_TRUE(log.has("Cant find PMI entity id 42 \n")) << log.str();
  // A position that gives no entity is passed over.
  jtk_fault("JtkUnitHierarchy::getPMIEntity", 1, 0, 0);
  EXPECT_EQ(findPMIEntityIndex(p, 5), -1);
  EXPECT_EQ(findPMIEntityIndex(p, 5), 0);
  jtk_reset();
}

}  // namespace
