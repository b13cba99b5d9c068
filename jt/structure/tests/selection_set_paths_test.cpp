// The selection sets' design groups name their members with the path from the root to the
// member's node, and the group with the path to the node that holds it.
#include <gtest/gtest.h>

#include <string>

#include "jt/pmi/selection_sets.h"
#include "jt/structure/jt_properties.h"
#include "jt/structure/jt_run_values.h"
#include "platform/jt/jtk.h"
#include "platform/jt/standin.h"

namespace {

TEST(SelectionSetPaths, GroupAndMembersCarryTheirNodePaths) {
  jtk_reset();
  reset_jt_run_values();
  reset_selection_set_list();
  JtkAssembly* root = JtkEntityFactory::createAssembly("model");
  root->setId(1);
  JtkAssembly* sub = JtkEntityFactory::createAssembly("sub");
  sub->setId(20);
  root->addChild(sub);
  JtkPart* part = JtkEntityFactory::createPart("bolt", 0);
  part->setId(30);
  sub->addChild(part);
  jt_run.root = root;
  SelectionSetList& list = make_selection_set_list();
  const int set = list.addSet("Holes");
  list.addMember(set, 733, SEL_FACE, 30);
  list.addMember(set, 12, SEL_EDGE, 999);  // a node not in the tree: no path

  EXPECT_EQ(export_selection_sets(sub), 1);
  EXPECT_EQ(sub->numPMIAssociations(), 2);
  const std::string dump = jtk_dump();
  EXPECT_NE(dump.find("id 1 type 31 path \"sub\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("id 733 type 49 path \"sub/bolt\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("id 12 type 48\n"), std::string::npos) << dump;
  reset_selection_set_list();
  jtk_reset();
  reset_jt_run_values();
}

}  // namespace
