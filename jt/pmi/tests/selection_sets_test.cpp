// The selection-set list: sets by name and number, members in order, positions that do not
// exist, and the membership of an entity through its SELECTION_SET attributes.
#include "jt/pmi/selection_sets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gco/attributes.h"
#include "support/gco_test_block.h"

namespace {

// The list that selection_set_list() returns is shared by the whole process, so the fixture clears
// it on both sides of a test. AnEntityJoinsTheSetsItsAttributesNumber relies on this: its first
// call expects that no list exists yet. The other two tests work on a local SelectionSetList.
class SelectionSets : public ::testing::Test {
 protected:
  void SetUp() override { reset_selection_set_list(); }
  void TearDown() override { reset_selection_set_list(); }
};

TEST_F(SelectionSets, AnEmptyListFindsNothing) {
  SelectionSetList list;
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.findSetByName("A"), -1);
  // Number 0 is the hard case, as a set that was never numbered reads as 0; with no sets even that
  // finds nothing.
  EXPECT_EQ(list.findSetByNumber(0), -1);
  EXPECT_EQ(list.getName(0), nullptr);
}

TEST_F(SelectionSets, SetsMembersAndMissingPositions) {
  SelectionSetList list;
  // The list stores what it is given: a second set of one name is a set of its own, and
  // the finds give the first.
  EXPECT_EQ(list.addSet("Holes"), 0);
  EXPECT_EQ(list.addSet("Ribs"), 1);
  EXPECT_EQ(list.addSet("Holes"), 2);
  EXPECT_EQ(list.findSetByNumber(0), 0);  // 0 until set
  // Sets 0 and 2 share number 3, so the find below has two candidates and must give the first.
  // Once the three sets are numbered, none answers to 0 any more.
  EXPECT_EQ(list.setNumber(0, 3), 0);
  EXPECT_EQ(list.setNumber(1, 5), 0);
  EXPECT_EQ(list.setNumber(2, 3), 0);
  ASSERT_EQ(list.count(), 3);
  EXPECT_EQ(list.findSetByName("Holes"), 0);
  EXPECT_EQ(list.findSetByNumber(3), 0);
  EXPECT_EQ(list.findSetByNumber(0), -1);
  EXPECT_STREQ(list.getName(1), "Ribs");
  EXPECT_EQ(list.findSetByName(nullptr), -1);

  EXPECT_EQ(list.addMember(0, 11, SEL_FACE, 2), 0);
  EXPECT_EQ(list.addMember(0, 12, SEL_EDGE, 2), 0);
  EXPECT_EQ(list.addMember(0, 11, SEL_FACE, 2), 0);  // repeats are kept
  // A first argument of 1 asks for the count alone, so the arrays may be null; 0 fills them. The
  // second argument is the position of the set.
  ASSERT_EQ(list.getMembers(1, 0, nullptr, nullptr, nullptr), 3);
  std::vector<int> ids(3), kinds(3), nodes(3);
  ASSERT_EQ(list.getMembers(0, 0, ids.data(), kinds.data(), nodes.data()), 3);
  EXPECT_EQ(ids, (std::vector<int>{11, 12, 11}));
  // Written as plain numbers, so a changed value of SEL_FACE (49) or SEL_EDGE (48) fails here.
  EXPECT_EQ(kinds, (std::vector<int>{49, 48, 49}));
  EXPECT_EQ(nodes, (std::vector<int>{2, 2, 2}));

  testing::internal::CaptureStdout();
  // The positions are 0 to 2, which makes 3 the first one past the end. Each failing call prints
  // the position it was given.
  EXPECT_EQ(list.addMember(3, 1, SEL_PMI, 0), -1);
  EXPECT_EQ(list.setNumber(-1, 4), -1);
  EXPECT_EQ(list.getMembers(1, 7, nullptr, nullptr, nullptr), -1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Selection Set 3 not found ...\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Selection Set -1 not found ...\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Selection Set 7 not found ...\n"), std::string::npos) << out;
}

// The value counts for kind 'i' alone; for another kind the cell is cell_s(1) and the number
// passed is dropped.
attribute sel_attr(int code, const char* name, char kind, int value) {
  return gcotest::make_attr('u', code, name, kind, {kind == 'i' ? gcotest::cell_i(value) : gcotest::cell_s(1)});
}

TEST_F(SelectionSets, AnEntityJoinsTheSetsItsAttributesNumber) {
  attributes* attrs = gcotest::make_list({
      sel_attr(SELECTION_SET_ATTR_CODE, "SELECTION_SET", 'i', 5),
      sel_attr(SELECTION_SET_ATTR_CODE, "SELECTION_SET", 'i', 9),   // no such set
      sel_attr(SELECTION_SET_ATTR_CODE, "SELECTION_SET", 'i', -1),  // not a number of a set
      sel_attr(SELECTION_SET_ATTR_CODE, "OTHER", 'i', 3),
      sel_attr(44447, "SELECTION_SET", 'i', 3),
      sel_attr(SELECTION_SET_ATTR_CODE, "SELECTION_SET", 's', 3),
      sel_attr(SELECTION_SET_ATTR_CODE, "SELECTION_SET", 'i', 3),
  });
  // No list yet: nothing to join.
  EXPECT_EQ(addToSelectionSets(attrs, 40, SEL_BODY, 1), -1);
  SelectionSetList& list = make_selection_set_list();
  EXPECT_EQ(&list, selection_set_list());
  list.setNumber(list.addSet("Three"), 3);
  list.setNumber(list.addSet("Five"), 5);
  list.setNumber(list.addSet("Zero"), 0);
  // One match is enough for 0: numbers 9 and -1 find no set here, yet 5 and 3 do. Number 9 alone
  // gives -1 further down.
  EXPECT_EQ(addToSelectionSets(attrs, 40, SEL_BODY, 1), 0);
  // A count of 1 in "Three" shows that the entries with another name, code or kind did not join it
  // too.
  EXPECT_EQ(list.getMembers(1, 0, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(list.getMembers(1, 1, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(list.getMembers(1, 2, nullptr, nullptr, nullptr), 0);
  // Set number 0 is a number like any other.
  attributes* zero = gcotest::make_list({sel_attr(SELECTION_SET_ATTR_CODE, "SELECTION_SET", 'i', 0)});
  EXPECT_EQ(addToSelectionSets(zero, 42, SEL_FACE, 6), 0);
  std::vector<int> id(1), kind(1), node(1);
  ASSERT_EQ(list.getMembers(0, 2, id.data(), kind.data(), node.data()), 1);
  EXPECT_EQ(id[0], 42);
  EXPECT_EQ(node[0], 6);
  free_attributes(&zero);
  EXPECT_EQ(addToSelectionSets(nullptr, 40, SEL_BODY, 1), -1);
  attributes* none = gcotest::make_list({sel_attr(SELECTION_SET_ATTR_CODE, "SELECTION_SET", 'i', 9)});
  EXPECT_EQ(addToSelectionSets(none, 41, SEL_FACE, 1), -1);
  free_attributes(&attrs);
  free_attributes(&none);
}

}  // namespace
