/*
 * Tests a string map kept as an unbalanced binary tree, a block-wise text buffer and a string
 * class. The map tests compare whole tree shapes as text, since removed keys keep their nodes and
 * the shape depends on the order of insertion. A small reference tree supplies the expected shape
 * for random operations, and a chain of 100,000 sorted keys shows that depth does not break the
 * map. The remaining tests cover block growth and shrinking, sorting, and string edits whose
 * argument lies in the string's own text.
 */
#include "framework/generic_map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framework/generic_lists.h"

namespace {

// Collects what body prints, flushing stdio first so that buffered text is part of the result.
template <typename F>
std::string captured_stdout(F&& body) {
  testing::internal::CaptureStdout();
  body();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// Builds a std::string from each item, so every index below the count must hold a non-null text,
// as in a list freshly filled by getKeys.
std::vector<std::string> items_of(const Generic_Char_List& list) {
  std::vector<std::string> items;
  for (unsigned i = 0; i < list.getCount(); ++i) items.push_back(list.getItem(static_cast<int>(i)));
  return items;
}

// Pre-order listing of a tree's shape: "key(left,right)", "-" for a missing child.
std::string shape(const Generic_CharChar_Node* node) {
  if (!node) return "-";
  // A question mark stands for a node without a key, such as the root of an empty map, and a tilde
  // for one whose value is gone. With c removed from m(c(-,-),-) the text is m(c~(-,-),-). It
  // recurses once per level, so it suits shallow trees.
  return std::string(node->key ? node->key : "?") + (node->value ? "" : "~") + "(" + shape(node->left) + "," +
         shape(node->right) + ")";
}

// The plain unbalanced tree insertion, written out as the walk from the root.
struct Reference {
  struct Node {
    std::string key;
    // Removal clears this flag and keeps the node, so the shape stays comparable with the map's.
    bool live = true;
    std::unique_ptr<Node> left, right;
  };
  std::unique_ptr<Node> root;
  void insert(const std::string& key) {
    // Points at the link to be filled rather than at a node, so the empty tree and a missing child
    // need no separate cases.
    std::unique_ptr<Node>* at = &root;
    while (*at) {
      // Adding a removed key again revives its node in place instead of growing the tree.
      if ((*at)->key == key) {
        (*at)->live = true;
        return;
      }
      at = std::strcmp((*at)->key.c_str(), key.c_str()) < 0 ? &(*at)->right : &(*at)->left;
    }
    *at = std::make_unique<Node>();
    (*at)->key = key;
  }
  void remove(const std::string& key) {
    // The walk goes on to the left after a match, but keys there are smaller, so nothing else is
    // marked.
    for (Node* n = root.get(); n; n = std::strcmp(n->key.c_str(), key.c_str()) < 0 ? n->right.get() : n->left.get())
      if (n->key == key) n->live = false;
  }
  // Must write the same format as the shape function for the map's own nodes, because the two
  // texts are compared directly.
  static std::string shape(const Node* n) {
    if (!n) return "-";
    return n->key + (n->live ? "" : "~") + "(" + shape(n->left.get()) + "," + shape(n->right.get()) + ")";
  }
};

TEST(GenericCharCharHash, FirstEntryGoesInTheRootAndKeysBranchByOrder) {
  Generic_CharChar_Hash map;
  // An empty map already has a root node, with a null key; the first entry fills it rather than
  // adding a node.
  ASSERT_NE(map.getRoot(), nullptr);
  EXPECT_EQ(map.getRoot()->key, nullptr);
  EXPECT_EQ(map.getValue("m"), nullptr);
  EXPECT_EQ(map.addToHash("m", "1"), 1);
  EXPECT_STREQ(map.getRoot()->key, "m");
  EXPECT_EQ(map.addToHash("c", "2"), 1);
  EXPECT_EQ(map.addToHash("x", "3"), 1);
  EXPECT_EQ(map.addToHash("c", "4"), 0);
  EXPECT_EQ(map.addToHash(nullptr, "4"), 0);
  EXPECT_EQ(map.addToHash("k", nullptr), 0);
  EXPECT_EQ(shape(map.getRoot()), "m(c(-,-),x(-,-))");
  EXPECT_EQ(map.getCount(), 3);
  // The refused second add of c left the first value in place.
  EXPECT_STREQ(map.getValue("c"), "2");
}

TEST(GenericCharCharHash, RemovedNodesStayAndAreReused) {
  Generic_CharChar_Hash map;
  map.addToHash("m", "1");
  map.addToHash("c", "2");
  map.addToHash("x", "3");
  const Generic_CharChar_Node* c_node = map.getRoot()->left;

  EXPECT_EQ(map.removeKey("c"), 1);
  EXPECT_EQ(map.removeKey("c"), 0);
  EXPECT_EQ(map.getValue("c"), nullptr);
  EXPECT_EQ(map.getCount(), 2);
  // Changing a value does not revive a removed key; only adding it does.
  EXPECT_EQ(map.modifyValue("c", "9"), 0);

  Generic_Char_List keys;
  map.getKeys(keys);
  // The removed c is still listed because its node is still in the tree, so getKeys gives three
  // keys while getCount says 2.
  EXPECT_EQ(items_of(keys), (std::vector<std::string>{"c", "x", "m"}));  // post-order

  EXPECT_EQ(map.addToHash("c", "5"), 1);
  // The same address shows that the old node was reused.
  EXPECT_EQ(map.getRoot()->left, c_node);
  EXPECT_EQ(map.getCount(), 3);
  EXPECT_STREQ(map.getValue("c"), "5");

  EXPECT_EQ(map.modifyValue("x", "7"), 1);
  EXPECT_STREQ(map.getValue("x"), "7");
  EXPECT_EQ(map.modifyValue("q", "7"), 0);

  Generic_CharChar_Hash empty;
  // The root of an empty map has no key to compare with, so a lookup here must cope with null.
  EXPECT_EQ(empty.removeKey("a"), 0);
  EXPECT_EQ(empty.getCount(), 0);
}

TEST(GenericCharCharHash, FindKeyByValueWalksInPreOrder) {
  // The tree is m with c on the left, a below c, and x on the right. Pre-order is m, c, a, x,
  // although x was added before c.
  Generic_CharChar_Hash map;
  map.addToHash("m", "v");
  map.addToHash("x", "v");
  map.addToHash("c", "v");
  map.addToHash("a", "w");
  EXPECT_STREQ(map.findKeyByValue("v"), "m");
  map.removeKey("m");
  // Removing m takes away its value but not its links, so the search still passes through it to c.
  EXPECT_STREQ(map.findKeyByValue("v"), "c");  // left subtree before right
  EXPECT_STREQ(map.findKeyByValue("w"), "a");
  EXPECT_EQ(map.findKeyByValue("none"), nullptr);
}

TEST(GenericCharCharHash, MessagesOnlyWithTheSwitchOn) {
  Generic_CharChar_Hash map;
  map.addToHash("m", "1");
  EXPECT_EQ(captured_stdout([&] { map.addToHash("m", "2"); }), "");
  map.setMessageSwitch(1);
  // A refused call reports twice: first from the search for the node, then from the method that
  // asked for it.
  EXPECT_EQ(captured_stdout([&] { map.addToHash("m", "2"); }),
            "Generic_CharChar_Hash::findLeafNode [m] already exists\n"
            "Generic_CharChar_Hash::addToHash [m] already exists\n");
  EXPECT_EQ(captured_stdout([&] { map.modifyValue("q", "2"); }),
            "Generic_CharChar_Hash::findLeafNode [q] does not exist\n"
            "Generic_CharChar_Hash::modifyValue [q] does not exist\n");
  map.setMessageSwitch(0);
}

TEST(GenericCharCharHash, DeleteTreePrintsItsWalkAndDetachesSubtrees) {
  Generic_CharChar_Hash map;
  for (const char* key : {"m", "c", "x", "a"}) map.addToHash(key, "v");
  map.setMessageSwitch(1);
  // The map hands out its nodes as const, while deleteTree takes a modifiable one. The pointer
  // must not be used after the call below, as its node has left the tree.
  Generic_CharChar_Node* c_node = const_cast<Generic_CharChar_Node*>(map.getRoot()->left);
  // The walk steps left from c, deletes a, then c: children go before their parent.
  EXPECT_EQ(captured_stdout([&] { EXPECT_EQ(map.deleteTree(c_node), 1); }),
            "<-(c)L Generic_CharChar_Hash::deleteTree [a]\nGeneric_CharChar_Hash::deleteTree [c]\n");
  map.setMessageSwitch(0);
  // Four keys less c and its child a.
  EXPECT_EQ(map.getCount(), 2);
  EXPECT_EQ(shape(map.getRoot()), "m(-,x(-,-))");
  EXPECT_EQ(map.getValue("a"), nullptr);
  EXPECT_EQ(map.addToHash("c", "again"), 1);  // the freed keys can be added anew
  EXPECT_EQ(shape(map.getRoot()), "m(c(-,-),x(-,-))");

  // A node that does not belong to the tree is refused, and the count is left alone.
  Generic_CharChar_Node stranger;
  EXPECT_EQ(map.deleteTree(&stranger), 0);
  // Deleting from the root empties the map but leaves it usable; the next key becomes the root.
  EXPECT_EQ(map.deleteTree(const_cast<Generic_CharChar_Node*>(map.getRoot())), 1);
  EXPECT_EQ(map.getCount(), 0);
  EXPECT_EQ(map.addToHash("z", "1"), 1);
  EXPECT_STREQ(map.getRoot()->key, "z");
}

// The tree must have exactly the shape of the plain walk-from-the-root insertion.
TEST(GenericCharCharHash, ShapeMatchesPlainInsertionUnderRandomUse) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    Generic_CharChar_Hash map;
    Reference reference;
    for (int op = 0; op < 300; ++op) {
      // With 120 possible keys and 300 operations, repeated adds, removals of absent keys and
      // revivals all come up often.
      std::string key = "k" + std::to_string(random() % 120);
      if (random() % 4 == 0) {
        map.removeKey(key.c_str());
        reference.remove(key);
      } else {
        map.addToHash(key.c_str(), "v");
        reference.insert(key);
      }
    }
    // Removed nodes are marked in both texts, so this compares which keys are live as well as the
    // shape.
    ASSERT_EQ(shape(map.getRoot()), Reference::shape(reference.root.get())) << "round " << round;
  }
}

TEST(GenericCharCharHash, HundredThousandSortedKeysBuildAndFree) {
  // Held by pointer so that the destructor can be run at a chosen point in the test.
  auto map = std::make_unique<Generic_CharChar_Hash>();
  char key[16];
  for (int i = 0; i < 100000; ++i) {
    // Zero padding makes text order equal number order, so each key goes to the right of the one
    // before. The text takes 9 characters plus the terminator. Walking from the root for every
    // insertion would cost about 5 billion comparisons in total.
    std::snprintf(key, sizeof key, "key%06d", i);
    ASSERT_EQ(map->addToHash(key, key), 1);
  }
  EXPECT_EQ(map->getCount(), 100000);
  EXPECT_STREQ(map->getValue("key054321"), "key054321");
  // Sorted keys make a chain to the right: the last key lies 99,999 levels down.
  const Generic_CharChar_Node* node = map->getRoot();
  int depth = 0;
  while (node->right) {
    node = node->right;
    depth++;
  }
  EXPECT_EQ(depth, 99999);
  // The match is the deepest node, so the search has to pass all the others first.
  EXPECT_STREQ(map->findKeyByValue("key099999"), "key099999");
  map.reset();  // the destructor must not recurse 100,000 deep
}

TEST(GenericCharBigBuffer, GrowsAndShrinksByBlocksOf1000) {
  Generic_Char_Big_Buffer buffer;
  EXPECT_EQ(buffer.getBlockCount(), 0);
  EXPECT_EQ(buffer.removeLast(), 0);
  for (int i = 0; i < 1001; ++i) ASSERT_EQ(buffer.addTo(std::to_string(i).c_str()), 1);
  EXPECT_EQ(buffer.getBlockCount(), 2);
  EXPECT_STREQ(buffer.getItem(1000), "1000");
  EXPECT_EQ(buffer.removeLast(), 1);
  // The entry just removed was the only one in block two, so the block goes with it.
  EXPECT_EQ(buffer.getBlockCount(), 1);
  EXPECT_EQ(buffer.getItem(1000), nullptr);
  EXPECT_STREQ(buffer.getItem(999), "999");
  EXPECT_EQ(buffer.addTo("again"), 1);
  EXPECT_EQ(buffer.getBlockCount(), 2);
  EXPECT_STREQ(buffer.getItem(1000), "again");
  EXPECT_EQ(buffer.addTo(nullptr), 0);

  buffer.clear();
  EXPECT_EQ(buffer.getCount(), 0u);
  buffer.addTo("one");
  EXPECT_EQ(buffer.removeLast(), 1);
  // Without entries there are no blocks, as in a new buffer, and the next add has to start the
  // chain again.
  EXPECT_EQ(buffer.getBlockCount(), 0);
  EXPECT_EQ(buffer.addTo("two"), 1);
  EXPECT_STREQ(buffer.getItem(0), "two");
}

TEST(GenericCharBigBuffer, EditsSortsAndPrints) {
  Generic_Char_Big_Buffer buffer;
  EXPECT_EQ(captured_stdout([&] { buffer.print(); }), "Generic_Char_Big_Buffer - EMPTY\n");
  buffer.addTo("b");
  buffer.addTo("C");
  buffer.addTo("a");
  EXPECT_EQ(captured_stdout([&] { buffer.print(); }),
            "Generic_Char_Big_Buffer = \n\t[0][0] = [b]\n\t[0][1] = [C]\n\t[0][2] = [a]\n");
  EXPECT_EQ(buffer.isInList("C"), 1);
  EXPECT_EQ(buffer.isInList("c"), 0);
  // Flag 1 sorts upwards by byte value, C (67), a (97), b (98); flag 0 gives the reverse.
  buffer.sortText(1);
  EXPECT_STREQ(buffer.getItem(0), "C");
  EXPECT_STREQ(buffer.getItem(2), "b");
  buffer.sortText(0);
  EXPECT_STREQ(buffer.getItem(0), "b");
  EXPECT_STREQ(buffer.getItem(2), "C");
  EXPECT_EQ(buffer.setItem(1, "z"), 1);
  EXPECT_EQ(buffer.setItem(3, "z"), 0);
  EXPECT_STREQ(buffer.getItem(1), "z");
}

TEST(GenericCharString, SizeFollowsTheText) {
  Generic_Char_String s;
  EXPECT_EQ(s.isEmpty(), 1);
  EXPECT_EQ(s.length(), 0);
  s.append("abc");
  EXPECT_STREQ(s.getText(), "abc");
  // The size counts the terminating zero, so it is one more than the length.
  EXPECT_EQ(s.getSize(), 4);
  EXPECT_EQ(s.truncate(1), 0);
  EXPECT_STREQ(s.getText(), "a");
  EXPECT_EQ(s.getSize(), 2);
  // The text is one character long, so 2 is out of range; -1 reports the refusal and the text
  // stays.
  EXPECT_EQ(s.truncate(2), -1);
  EXPECT_EQ(s.truncate(-1), -1);
  s.append(nullptr);
  EXPECT_EQ(s.getSize(), 2);
  s.appendInt(-42);
  EXPECT_STREQ(s.getText(), "a-42");
  EXPECT_EQ(s.length(), 4);

  // The source lies in the storage being extended, so the old text has to stay readable until it
  // has been copied.
  s.append(s.getText());  // its own text
  EXPECT_STREQ(s.getText(), "a-42a-42");
  s.assign(s.getText() + 5);  // a part of its own text
  EXPECT_STREQ(s.getText(), "-42");
  EXPECT_EQ(s.getSize(), 4);
  s.assign(static_cast<const char*>(nullptr));
  EXPECT_EQ(s.isEmpty(), 1);
  // An emptied string hands out null rather than an empty text, so callers must check before using
  // it.
  EXPECT_EQ(s.getText(), nullptr);
}

TEST(GenericCharString, CopyFormatCompareAndLower) {
  Generic_Char_String a("Hello");
  Generic_Char_String b(a);
  b.toLower();
  EXPECT_STREQ(a.getText(), "Hello");
  EXPECT_STREQ(b.getText(), "hello");
  // The result 1 means different, not greater: H (72) comes before h (104). Equal texts give 0,
  // and an empty operand gives -1.
  EXPECT_EQ(Generic_Char_String::compare(a, b), 1);
  b.assign(a);
  EXPECT_EQ(Generic_Char_String::compare(a, b), 0);
  EXPECT_EQ(Generic_Char_String::compare(a, Generic_Char_String()), -1);
  b.assign(Generic_Char_String());
  EXPECT_EQ(b.isEmpty(), 1);

  std::string long_text(1000, 'x');
  a.format("%s-%d", long_text.c_str(), 7);  // longer than any fixed work area
  EXPECT_EQ(std::string(a.getText()), long_text + "-7");
  // 1000 characters, two for -7 and one for the terminator.
  EXPECT_EQ(a.getSize(), 1003);
  a.format(nullptr);
  EXPECT_EQ(a.isEmpty(), 1);

  Generic_Char_String high("\xC9T");
  high.toLower();  // bytes above 127 must not reach tolower as negative values
  EXPECT_STREQ(high.getText(), "\xC9t");
}

}  // namespace
