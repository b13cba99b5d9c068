/*
 * Exercises an integer pair graph and lists of unsigned, text and int values at the places where
 * storage changes shape: block boundaries, freed slots, and lists emptied and filled again. Each
 * test builds its own objects and checks return codes as well as contents, because refused calls
 * are reported through the return value. Helpers copy a string list into a vector and collect
 * printed text, so whole results can be compared at once.
 */
#include "framework/generic_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> items_of(const Generic_Str_List& list) {
  std::vector<std::string> items;
  // Staying below the count matters: getItem answers null past the end, and a std::string cannot
  // be built from null.
  for (unsigned i = 0; i < list.getCount(); ++i) items.push_back(list.getItem(static_cast<int>(i)));
  return items;
}

// Runs body with stdout redirected and returns what it printed. The flush moves text still held by
// stdio into the capture before it is read. GoogleTest allows one stdout capture at a time, so
// body must not start another.
template <typename F>
std::string captured_stdout(F&& body) {
  testing::internal::CaptureStdout();
  body();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

TEST(GenericIntGraph, GrowsByBlocksOf5000AndFindsPairs) {
  Generic_Int_Graph graph;
  EXPECT_EQ(graph.getBlockCount(), 1);
  // Exactly 5000 pairs still fit in the first block; the second appears when a pair needs it, not
  // when the first becomes full.
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(graph.addTo(i, 2 * i), 1);
  EXPECT_EQ(graph.getBlockCount(), 1);
  ASSERT_EQ(graph.addTo(-7, 7), 1);  // pair 5001 opens the second block
  EXPECT_EQ(graph.getBlockCount(), 2);
  EXPECT_EQ(graph.getCount(), 5001);

  int a = 0, b = 0;
  // Indexes 5000 and 4999 lie on the two sides of the block boundary: the first slot of block two
  // and the last of block one.
  ASSERT_EQ(graph.getItem(5000, a, b), 1);
  EXPECT_EQ(a, -7);
  EXPECT_EQ(b, 7);
  ASSERT_EQ(graph.getItem(4999, a, b), 1);
  EXPECT_EQ(a, 4999);
  EXPECT_EQ(b, 9998);
  // The marker value shows that a failed lookup leaves the caller's variable as it was.
  a = b = 123;
  EXPECT_EQ(graph.getItem(5001, a, b), 0);
  EXPECT_EQ(graph.getItem(-1, a, b), 0);
  EXPECT_EQ(a, 123);

  ASSERT_EQ(graph.addTo(99, 7), 1);  // a second pair with b == 7: the first one wins
  ASSERT_EQ(graph.getAForB(7, a), 1);
  EXPECT_EQ(a, -7);
  ASSERT_EQ(graph.getBForA(4999, b), 1);
  EXPECT_EQ(b, 9998);
  // The stored second numbers are the even values 0 to 9998 and two sevens, so 1 has no partner.
  EXPECT_EQ(graph.getAForB(1, a), 0);
}

TEST(GenericIntGraph, PrintsTitlePairsAndRule) {
  Generic_Int_Graph graph;
  graph.addTo(1, 2);
  graph.addTo(3, 4);
  EXPECT_EQ(captured_stdout([&] { graph.print("T"); }),
            "************ T ****************\nA 1 -> B 2\nA 3 -> B 4\n"
            "-----------------------------------------------------------\n");
}

TEST(GenericUIntList, KeepsASetWithMinAndMax) {
  Generic_UInt_List list;
  // On an empty list the minimum is the largest unsigned value and the maximum is 0, so the first
  // value added can replace both by plain comparison.
  EXPECT_EQ(list.getMin(), ~0u);
  EXPECT_EQ(list.getMax(), 0u);
  EXPECT_EQ(list.addTo(5), 1);
  EXPECT_EQ(list.addTo(9), 1);
  // Failed lookups between the adds must not disturb where the next value goes; 7 still lands at
  // index 2.
  EXPECT_EQ(list.isInList(100), 0);
  EXPECT_EQ(list.addTo(7), 1);
  EXPECT_EQ(list.isInList(100), 0);
  EXPECT_EQ(list.isInList(7), 1);
  EXPECT_EQ(list.addTo(9), 0);  // duplicate: refused, count unchanged
  EXPECT_EQ(list.getCount(), 3u);
  EXPECT_EQ(list.getMin(), 5u);
  EXPECT_EQ(list.getMax(), 9u);
  EXPECT_EQ(list.getIndex(7), 2);
  EXPECT_EQ(list.getIndex(8), -1);

  EXPECT_EQ(list.addTo(4000000000u, 1), 1);  // stored but not counted
  EXPECT_EQ(list.getCount(), 3u);
  EXPECT_EQ(list.isInList(4000000000u), 1);
  // Read as a signed 32-bit number, 4000000000 would be -294967296 and lose to 9.
  EXPECT_EQ(list.getMax(), 4000000000u);  // unsigned comparisons
  EXPECT_EQ(list.getItem(3), 0u);         // beyond the count

  // Removal from the last block closes the gap; min and max are recomputed.
  EXPECT_EQ(list.removeFromList(5), 1);
  EXPECT_EQ(list.getItem(0), 9u);
  EXPECT_EQ(list.getItem(1), 7u);
  EXPECT_EQ(list.getMin(), 7u);
  EXPECT_EQ(list.removeFromList(5), 0);
  EXPECT_EQ(list.getCount(), 2u);
}

TEST(GenericUIntList, RemovingFromAnEarlierBlockMovesItsValuesToTheEnd) {
  Generic_UInt_List list;
  // Values 0 to 999 fill block 0 and 1000 to 1499 half fill block 1, so each value starts out
  // equal to its index.
  for (unsigned v = 0; v < 1500; ++v) ASSERT_EQ(list.addTo(v), 1);
  EXPECT_EQ(list.getBlockCount(), 2);
  EXPECT_EQ(list.getIndex(1000), 1000);

  ASSERT_EQ(list.removeFromList(10), 1);
  EXPECT_EQ(list.getCount(), 1499u);
  // Block 0 is gone; the 500 values of old block 1 lead, then 0-9 and 11-999 follow.
  EXPECT_EQ(list.getIndex(1000), 0);
  // A value v below 10 now sits at 500 + v. Above 10 it sits at 499 + v, because the gap is
  // closed: 11 at 510, 501 at 1000, 999 at 1498.
  EXPECT_EQ(list.getIndex(0), 500);
  EXPECT_EQ(list.getIndex(11), 510);
  EXPECT_EQ(list.getIndex(500), 999);
  EXPECT_EQ(list.getIndex(501), 1000);
  EXPECT_EQ(list.getIndex(10), -1);
  EXPECT_EQ(list.getItem(1498), 999u);
  EXPECT_EQ(list.getBlockCount(), 2);

  ASSERT_EQ(list.removeFromList(1499), 1);  // the maximum, from the first block
  EXPECT_EQ(list.getMax(), 1498u);
  EXPECT_EQ(list.getMin(), 0u);
  // Sweeps the whole range to show that moving a block lost no value and brought back neither
  // removed one.
  for (unsigned v = 0; v < 1499; ++v) EXPECT_EQ(list.isInList(v), v == 10 ? 0 : 1) << v;
}

TEST(GenericCharList, ReusesFreedSlotsAndCountsSlotsByBlocksOf20) {
  Generic_Char_List list;
  EXPECT_EQ(list.addTo("a"), 1);
  EXPECT_EQ(list.addTo("b"), 1);
  EXPECT_EQ(list.addTo("c"), 1);
  EXPECT_EQ(list.addTo("b"), 0);
  EXPECT_EQ(list.addTo(nullptr), 0);
  EXPECT_EQ(list.removeFromList("b"), 1);
  EXPECT_EQ(list.removeFromList("b"), 0);
  // The new text takes the slot that b left, so index order is not the order of adding.
  EXPECT_EQ(list.addTo("d"), 1);
  EXPECT_STREQ(list.getItem(1), "d");
  EXPECT_EQ(list.getIndex("d"), 1);
  EXPECT_EQ(list.getIndex(nullptr), -1);  // never slot 0
  EXPECT_EQ(list.getIndex("zz"), -1);
  EXPECT_EQ(list.getItem(3), nullptr);

  // Slots 0 to 2 are in use, so t0 goes to slot 3 and t17 to slot 20, the first of the second
  // block.
  for (int i = 0; i < 18; ++i) ASSERT_EQ(list.addTo(("t" + std::to_string(i)).c_str()), 1);
  EXPECT_EQ(list.getBlockCount(), 2);
  EXPECT_EQ(list.getIndex("t17"), 20);
  EXPECT_EQ(list.removeFromList("a"), 1);
  EXPECT_EQ(list.addTo("e"), 1);
  EXPECT_EQ(list.getIndex("e"), 0);  // the first free slot in block order
  EXPECT_EQ(list.getCount(), 21u);

  EXPECT_EQ(list.clear(), 1);
  EXPECT_EQ(list.getCount(), 0u);
  // The return value tells whether there was anything to clear; an already empty list answers 0.
  EXPECT_EQ(list.clear(), 0);
  EXPECT_EQ(list.getBlockCount(), 1);
  EXPECT_EQ(list.addTo("a"), 1);
}

TEST(GenericCharList, PrintMarksFreeSlots) {
  Generic_Char_List list;
  list.addTo("a");
  list.addTo("b");
  list.removeFromList("a");
  // The whole block of 20 slots is printed, used or not: a mark for slot 0, then b, then 18 more
  // marks.
  std::string expected = " *0 b  ";
  for (int i = 2; i < 20; ++i) expected += " *0 ";
  EXPECT_EQ(captured_stdout([&] { list.print(); }), expected + "\n");
}

TEST(GenericStrList, ConstructorSplitsAtNonPrintableBytesAndBlanks) {
  // Runs of separators and those at the end produce no empty items.
  Generic_Str_List list("ab  cd\tef\r\n");
  EXPECT_EQ(items_of(list), (std::vector<std::string>{"ab", "cd", "ef"}));
  EXPECT_EQ(Generic_Str_List(nullptr).getCount(), 0u);
  EXPECT_EQ(Generic_Str_List("").getCount(), 0u);
}

TEST(GenericStrList, EditsKeepHeadAndTailRight) {
  Generic_Str_List list;
  EXPECT_EQ(list.removeFirst(), 0);
  EXPECT_EQ(list.removeLast(), 0);
  list.addTo("b");
  list.addToFront("a");
  list.addTo("c");
  EXPECT_EQ(list.setItem(1, "B"), 1);
  // Index 3 equals the count; setItem replaces existing items and does not append.
  EXPECT_EQ(list.setItem(3, "x"), 0);
  EXPECT_EQ(list.getIndex("c"), 2);
  EXPECT_EQ(list.getIndex("x"), -1);
  EXPECT_EQ(list.removeLast(), 1);
  list.addTo("d");  // appends after the new tail
  EXPECT_EQ(items_of(list), (std::vector<std::string>{"a", "B", "d"}));
  EXPECT_EQ(list.removeFirst(), 1);
  EXPECT_EQ(list.removeFirst(), 1);
  // The list is empty now, so the next addTo has to set up both ends again.
  EXPECT_EQ(list.removeFirst(), 1);
  list.addTo("e");
  EXPECT_EQ(items_of(list), (std::vector<std::string>{"e"}));
  EXPECT_EQ(list.getItem(1), nullptr);
  EXPECT_EQ(list.get_list_count(), 1u);
}

TEST(GenericStrList, JoinsAreIndependentTexts) {
  Generic_Str_List list;
  // An empty list joins to no value at all, which callers can tell apart from an empty text.
  EXPECT_FALSE(list.join(",").has_value());
  EXPECT_FALSE(list.joinQuotingBlanks(";").has_value());
  list.addTo("x");
  list.addTo("y");
  std::optional<std::string> first = list.join(", ");
  std::optional<std::string> second = list.join(nullptr);
  // Stops the test here if either join gave nothing, since dereferencing an empty optional is
  // undefined.
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, "x, y");  // still valid after the second call
  EXPECT_EQ(*second, "xy");
  EXPECT_EQ(*list.joinQuoted(","), "\"x\",\"y\"");

  Generic_Str_List blanks;
  blanks.addTo("a b");
  blanks.addTo("c");
  EXPECT_EQ(*blanks.joinQuotingBlanks(";"), "\"a b\";c");
}

TEST(GenericStrList, Sorts) {
  struct Case {
    std::vector<std::string> items;
    bool numbers;
    // The two sorts read the flag in opposite ways: sortText ascends on 1 and descends on 0, while
    // sortNumbers ascends on 0 and descends on 1. In the number cases x ranks below 9, as 0 would.
    int flag;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{"b", "a", "C"}, false, 1, {"C", "a", "b"}},  // capitals sort first
      {{"b", "a", "C"}, false, 0, {"b", "a", "C"}},
      {{"\xE9", "z"}, false, 1, {"z", "\xE9"}},  // bytes compare unsigned
      {{"10", "9", "x"}, true, 0, {"x", "9", "10"}},
      {{"10", "9", "x"}, true, 1, {"10", "9", "x"}},
      {{"1"}, true, 1, {"1"}},
  };
  for (const Case& c : cases) {
    Generic_Str_List list;
    for (const std::string& item : c.items) list.addTo(item.c_str());
    if (c.numbers)
      list.sortNumbers(c.flag);
    else
      list.sortText(c.flag);
    EXPECT_EQ(items_of(list), c.expected) << c.items[0] << " flag " << c.flag;
  }
}

TEST(GenericIntList, ReadsCommaFieldsAndEdits) {
  Generic_Int_List list("1, 2,,3");
  EXPECT_EQ(list.toArray(), (std::vector<int>{1, 2, 3}));
  // Since -5 is stored further down, negative values are legal here; -1 marks the end only when
  // read together with the count.
  EXPECT_EQ(list.getItem(3), -1);
  list.addToFront(0);
  list.addTo(2);
  EXPECT_EQ(list.countOf(2), 2);
  EXPECT_EQ(list.isInList(3), 1);
  EXPECT_EQ(list.isInList(4), 0);
  EXPECT_EQ(list.setItem(1, -5), 1);
  EXPECT_EQ(list.setItem(9, 1), 0);
  EXPECT_EQ(list.removeLast(), 1);
  list.addTo(8);
  // The steps give 1 2 3, then 0 1 2 3 2 after the two adds, then 0 -5 2 3 2; the last 2 is
  // dropped and 8 appended.
  EXPECT_EQ(list.toArray(), (std::vector<int>{0, -5, 2, 3, 8}));
  // A zero prints as the same mark that the text list uses for a free slot; other numbers are
  // followed by two blanks.
  EXPECT_EQ(captured_stdout([&] { list.print(); }), " *0 -5  2  3  8  \n");
  // Unlike the text list, this clear answers 0 even though it had five values to drop.
  EXPECT_EQ(list.clear(), 0);
  EXPECT_EQ(list.getCount(), 0u);
  EXPECT_TRUE(list.toArray().empty());
  EXPECT_EQ(Generic_Int_List("").getCount(), 0u);
}

}  // namespace
