/*
 * Holds ints, unsigned values and texts in two kinds of container: chains of fixed-size blocks,
 * and singly linked lists with one node per item. In the number chains every block but the last
 * stays full, so an index maps to its block by division; the text chain may have holes and has to
 * be scanned. Texts are held as malloc'd copies owned by the container, so a pointer handed out by
 * getItem lasts only until its text is removed, replaced or cleared. Blocks, nodes and text copies
 * are allocated in ways that yield null on failure, which the adding methods report as 0.
 * Comma-separated numbers take a detour through a temporary text list before they reach the int
 * list.
 */
#include "framework/generic_lists.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "framework/block_chain.h"
#include "framework/string_utils.h"

namespace {

// Texts are held as malloc'd copies so a failed copy is a null, never an exception.
char* dup_text(const char* text) {
  size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

}  // namespace

// ---------------------------------------------------------------------------
// Generic_Int_Graph

struct Generic_Int_Graph::Block {
  // Slot i of a and slot i of b form one pair. The arrays are not initialised, so only slots below
  // used may be read.
  int a[block_size];
  int b[block_size];
  Block* next = nullptr;
  unsigned used = 0;
};

Generic_Int_Graph::Generic_Int_Graph() {
  // A failure here leaves first and last null, which the other methods accept: lookups find
  // nothing, and addTo tries again to make the first block.
  first = last = new (std::nothrow) Block;
  if (!first) std::printf("ERROR : Generic_Int_Graph() malloc failed\n");
}

Generic_Int_Graph::~Generic_Int_Graph() {
  free_block_chain(first);
}

// Appends without looking for duplicates, so the same a or b may occur in several pairs. A new
// block is made only when the last one is full, which keeps the earlier blocks full as getItem
// needs.
int Generic_Int_Graph::addTo(int a, int b) {
  if (!last || last->used == static_cast<unsigned>(block_size)) {
    Block* block = new (std::nothrow) Block;
    if (!block) {
      std::printf("ERROR : Generic_Int_Graph::addTo - failed to malloc space\n");
      return 0;
    }
    if (last)
      last->next = block;
    else
      first = block;
    last = block;
  }
  last->a[last->used] = a;
  last->b[last->used] = b;
  last->used++;
  count++;
  return 1;
}

int Generic_Int_Graph::getItem(int index, int& a, int& b) const {
  if (index < 0 || index >= count) return 0;
  const Block* block = first;
  // Since earlier blocks are full, the quotient counts the blocks to skip and the remainder is the
  // slot. With blocks of 100, index 250 would skip two blocks and read slot 50.
  for (int i = index / block_size; i > 0 && block; --i) block = block->next;
  int place = index % block_size;
  if (!block || static_cast<unsigned>(place) >= block->used) return 0;
  a = block->a[place];
  b = block->b[place];
  return 1;
}

// Linear search in insertion order: the earliest pair with this b wins. When none matches, a keeps
// the caller's value, so the return code must be checked. getBForA works the same way in the other
// direction.
int Generic_Int_Graph::getAForB(int b, int& a) const {
  for (const Block* block = first; block; block = block->next)
    for (unsigned i = 0; i < block->used; ++i)
      if (block->b[i] == b) {
        a = block->a[i];
        return 1;
      }
  return 0;
}

int Generic_Int_Graph::getBForA(int a, int& b) const {
  for (const Block* block = first; block; block = block->next)
    for (unsigned i = 0; i < block->used; ++i)
      if (block->a[i] == a) {
        b = block->b[i];
        return 1;
      }
  return 0;
}

void Generic_Int_Graph::print(const char* title) const {
  std::printf("************ %s ****************\n", title ? title : "");
  for (const Block* block = first; block; block = block->next)
    for (unsigned i = 0; i < block->used; ++i) std::printf("A %d -> B %d\n", block->a[i], block->b[i]);
  std::printf("-----------------------------------------------------------\n");
}

int Generic_Int_Graph::getBlockCount() const {
  int n = 0;
  for (const Block* block = first; block; block = block->next) n++;
  return n;
}

// ---------------------------------------------------------------------------
// Generic_UInt_List

struct Generic_UInt_List::Block {
  // Not initialised; only the first used entries hold values.
  unsigned values[block_size];
  Block* next = nullptr;
  unsigned used = 0;
};

Generic_UInt_List::Generic_UInt_List() {
  first = last = new (std::nothrow) Block;
  if (!first) std::printf("ERROR : Generic_UInt_List() malloc failed\n");
}

Generic_UInt_List::~Generic_UInt_List() {
  free_block_chain(first);
}

// Keeps the values unique. A return of 0 means either that the value is already present or that no
// block could be made. A nonzero no_count stores the value without raising count; removeFromList
// uses it to move values that are already counted.
int Generic_UInt_List::addTo(unsigned value, int no_count) {
  if (isInList(value)) return 0;
  if (!last || last->used == block_size) {
    Block* block = new (std::nothrow) Block;
    if (!block) {
      std::printf("ERROR : Generic_UInt_List::addTo - failed to malloc space\n");
      return 0;
    }
    if (last)
      last->next = block;
    else
      first = block;
    last = block;
  }
  // The bounds must cover every stored value, because isInList rejects on them without searching.
  if (value > max) max = value;
  if (value < min) min = value;
  last->values[last->used++] = value;
  if (!no_count) count++;
  return 1;
}

int Generic_UInt_List::isInList(unsigned value) const {
  // Quick rejection by range once there are at least three values; shorter lists are simply
  // scanned. Bounds that were too narrow would make stored values look absent and let duplicates
  // in.
  if (count >= 3 && (value > max || value < min)) return 0;
  for (const Block* block = first; block; block = block->next)
    for (unsigned i = 0; i < block->used; ++i)
      if (block->values[i] == value) return 1;
  return 0;
}

unsigned Generic_UInt_List::getItem(int index) const {
  // Out of range gives 0, which a stored 0 cannot be told from; compare the index with the count
  // first.
  if (index < 0 || static_cast<unsigned>(index) >= count) return 0;
  const Block* block = first;
  for (unsigned i = static_cast<unsigned>(index) / block_size; i > 0 && block; --i) block = block->next;
  unsigned place = static_cast<unsigned>(index) % block_size;
  if (!block || place >= block->used) return 0;
  return block->values[place];
}

int Generic_UInt_List::getIndex(unsigned value) const {
  int number = 0;
  // Multiplying the block number by block_size gives an index that getItem accepts, because only
  // the last block may be partly filled.
  for (const Block* block = first; block; block = block->next, ++number)
    for (unsigned i = 0; i < block->used; ++i)
      if (block->values[i] == value) return number * static_cast<int>(block_size) + static_cast<int>(i);
  return -1;
}

// Removes the value and returns 1, or 0 when it is absent. Order is kept only when the value sits
// in the last block; otherwise its whole block is dissolved and the rest of its values move to the
// end. With blocks of 4, removing 2 from [1 2 3 4][5 6] leaves [5 6 1 3][4]. Indexes obtained
// earlier may therefore no longer fit.
int Generic_UInt_List::removeFromList(unsigned value) {
  Block* previous = nullptr;
  Block* block = first;
  unsigned place = 0;
  bool found = false;
  // Leaving by break skips the loop's step, so previous is still the block before the match, or
  // null when the match is in the first block.
  for (; block && !found; previous = block, block = block->next) {
    for (place = 0; place < block->used; ++place)
      if (block->values[place] == value) {
        found = true;
        break;
      }
    if (found) break;
  }
  if (!found) return 0;

  if (block == last) {
    // Closing the gap in place keeps the order. The block stays in the chain even when it becomes
    // empty, and the next addTo fills it.
    for (unsigned i = place + 1; i < block->used; ++i) block->values[i - 1] = block->values[i];
    block->used--;
  } else {
    // Take the block out and put its other values back at the end.
    if (previous)
      previous->next = block->next;
    else
      first = block->next;
    for (Block* b = first; b; b = b->next) last = b;
    // The block is already out of the chain, so addTo does not find these values in it and refuse
    // them as duplicates. It must not be deleted until all of them are copied. Passing 1 leaves
    // count alone; the single decrement below accounts for the removed value.
    for (unsigned i = 0; i < block->used; ++i)
      if (i != place) addTo(block->values[i], 1);
    delete block;
  }

  // The removed value may have been the largest or smallest, so the bounds are rebuilt from
  // scratch. An emptied list ends with max 0 and min at the largest unsigned, so the next value
  // added sets both.
  max = 0;
  min = ~0u;
  for (const Block* b = first; b; b = b->next) {
    for (unsigned i = 0; i < b->used; ++i) {
      if (b->values[i] > max) max = b->values[i];
      if (b->values[i] < min) min = b->values[i];
    }
  }
  last = first;
  for (Block* b = first; b; b = b->next) last = b;
  count--;
  return 1;
}

void Generic_UInt_List::print() const {
  for (const Block* block = first; block; block = block->next) {
    // Printed as signed: values above the int range show as negative, for example 4294967295 as
    // -1.
    for (unsigned i = 0; i < block->used; ++i) std::printf("%d, ", static_cast<int>(block->values[i]));
    std::printf("\n");
  }
}

int Generic_UInt_List::getBlockCount() const {
  int n = 0;
  for (const Block* block = first; block; block = block->next) n++;
  return n;
}

// ---------------------------------------------------------------------------
// Generic_Char_List

struct Generic_Char_List::Block {
  // A null slot is free. There is no used counter, so the slots must start out null, and holes may
  // appear anywhere after a removal.
  char* slots[block_size] = {};
  Block* next = nullptr;
};

Generic_Char_List::Generic_Char_List() {
  first = new (std::nothrow) Block;
  if (!first) std::printf("ERROR : Generic_Char_List() malloc failed\n");
}

Generic_Char_List::~Generic_Char_List() {
  // Deleting a block does not free the texts its slots point to, so the callback does it; free
  // accepts the null slots.
  free_block_chain(first, [](Block& b) {
    for (char* text : b.slots) std::free(text);
  });
}

// Stores a copy in the first free slot of the chain, so a hole left by removeFromList is reused
// before a new block is made. Insertion order is thus lost after a removal. Null and already
// present texts give 0, as does a failed allocation.
int Generic_Char_List::addTo(const char* text) {
  if (!text || isInList(text)) return 0;
  Block* previous = nullptr;
  for (Block* block = first; block; previous = block, block = block->next)
    for (char*& slot : block->slots)
      if (!slot) {
        slot = dup_text(text);
        if (!slot) {
          std::printf("ERROR Generic_Char_List::addTo malloc failed\n");
          return 0;
        }
        count++;
        return 1;
      }
  // Reached only when every slot is taken; previous is then the last block, or null when the chain
  // has none. Block and copy are both made before anything is linked, so a failure leaves the list
  // as it was.
  Block* block = new (std::nothrow) Block;
  char* copy = block ? dup_text(text) : nullptr;
  if (!copy) {
    delete block;
    std::printf("ERROR Generic_Char_List::addTo malloc failed\n");
    return 0;
  }
  block->slots[0] = copy;
  if (previous)
    previous->next = block;
  else
    first = block;
  count++;
  return 1;
}

int Generic_Char_List::isInList(const char* text) const { return getIndex(text) >= 0 ? 1 : 0; }

// n counts stored texts and skips holes, whereas getIndex returns a slot position that includes
// them. After adding A, B, C and removing A, getItem(0) gives B but getIndex of B gives 1.
const char* Generic_Char_List::getItem(int n) const {
  if (n < 0 || static_cast<unsigned>(n) >= count) return nullptr;
  int seen = 0;
  for (const Block* block = first; block; block = block->next)
    for (const char* slot : block->slots)
      if (slot && seen++ == n) return slot;
  return nullptr;
}

int Generic_Char_List::getIndex(const char* text) const {
  // A null text is never stored, so it is absent (slot 0 is a real position).
  if (!text) return -1;
  int number = 0;
  for (const Block* block = first; block; block = block->next, ++number)
    for (int i = 0; i < block_size; ++i)
      if (block->slots[i] && std::strcmp(block->slots[i], text) == 0) return number * block_size + i;
  return -1;
}

int Generic_Char_List::removeFromList(const char* text) {
  if (!text) return 0;
  for (Block* block = first; block; block = block->next)
    for (char*& slot : block->slots)
      if (slot && std::strcmp(slot, text) == 0) {
        // Only the slot is emptied: the other texts keep their positions and the block stays in
        // the chain.
        std::free(slot);
        slot = nullptr;
        count--;
        return 1;
      }
  return 0;
}

int Generic_Char_List::clear() {
  // An already empty list returns 0 and keeps its blocks, which may be several after removals.
  if (count == 0) return 0;
  free_block_chain(first, [](Block& b) {
    for (char* text : b.slots) std::free(text);
  });
  count = 0;
  first = new (std::nothrow) Block;
  if (!first) std::printf("ERROR : Generic_Char_List() malloc failed\n");
  return 1;
}

void Generic_Char_List::print() const {
  for (const Block* block = first; block; block = block->next) {
    for (const char* slot : block->slots) {
      if (slot)
        std::printf("%s  ", slot);
      else
        std::printf(" *0 ");
    }
    std::printf("\n");
  }
}

int Generic_Char_List::getBlockCount() const {
  int n = 0;
  for (const Block* block = first; block; block = block->next) n++;
  return n;
}

// ---------------------------------------------------------------------------
// Generic_Str_List

struct Generic_Str_List::Node {
  char* text = nullptr;
  Node* next = nullptr;
};

// Splits the text into runs of the bytes 33 to 126; everything else, including blanks, tabs and
// bytes of 127 and up, separates. "ab  c" gives the items "ab" and "c". A null text, or one with
// separators only, gives an empty list.
Generic_Str_List::Generic_Str_List(const char* text) {
  if (!text) return;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    while (*p && (*p < 33 || *p > 126)) ++p;
    // The terminating zero lies outside 33 to 126, so the scan for the end of a run stops there
    // too. After trailing separators the run is empty and nothing is added.
    const unsigned char* start = p;
    while (*p >= 33 && *p <= 126) ++p;
    if (p > start) addTo(std::string(reinterpret_cast<const char*>(start), p - start).c_str());
  }
}

Generic_Str_List::~Generic_Str_List() { clear(); }

// Forgets the nodes without freeing them, so it suits only a list that holds none; clear() is the
// one that releases them.
void Generic_Str_List::init() {
  count = 0;
  head = tail = nullptr;
}

// Appends a copy. The node is linked only once its text exists, so a failure returns 0 with the
// list unchanged.
int Generic_Str_List::addTo(const char* text) {
  if (!text) return 0;
  Node* node = new (std::nothrow) Node;
  if (!node) return 0;
  node->text = dup_text(text);
  if (!node->text) {
    delete node;
    return 0;
  }
  if (tail)
    tail->next = node;
  else
    head = node;
  tail = node;
  count++;
  return 1;
}

int Generic_Str_List::addToFront(const char* text) {
  if (!text) return 0;
  Node* node = new (std::nothrow) Node;
  if (!node) return 0;
  node->text = dup_text(text);
  if (!node->text) {
    delete node;
    return 0;
  }
  node->next = head;
  head = node;
  // In a list that was empty the new node is also the tail; without this the next addTo would
  // replace head and lose the node.
  if (!tail) tail = node;
  count++;
  return 1;
}

// Shared bounds check and walk for getItem and setItem. The cost grows with n, so looping over
// indexes is quadratic.
Generic_Str_List::Node* Generic_Str_List::node_at(int n) const {
  if (n < 0 || static_cast<unsigned>(n) >= count) return nullptr;
  Node* node = head;
  for (int i = 0; i < n && node; ++i) node = node->next;
  return node;
}

const char* Generic_Str_List::getItem(int n) const {
  Node* node = node_at(n);
  return node ? node->text : nullptr;
}

int Generic_Str_List::setItem(int n, const char* text) {
  Node* node = node_at(n);
  if (!node || !text) return 0;
  // Copied before the old text is freed: a failure keeps the old text, and the argument may even
  // be the pointer getItem returned for this very node.
  char* copy = dup_text(text);
  if (!copy) return 0;
  std::free(node->text);
  node->text = copy;
  return 1;
}

int Generic_Str_List::getIndex(const char* text) const {
  if (!text) return -1;
  int n = 0;
  for (const Node* node = head; node; node = node->next, ++n)
    if (node->text && std::strcmp(node->text, text) == 0) return n;
  return -1;
}

int Generic_Str_List::removeFirst() {
  if (!head) return 0;
  Node* node = head;
  head = node->next;
  if (!head) tail = nullptr;
  std::free(node->text);
  delete node;
  count--;
  return 1;
}

int Generic_Str_List::removeLast() {
  if (!head) return 0;
  // removeFirst also resets tail, which the code below cannot do because a single node has no
  // predecessor.
  if (head == tail) return removeFirst();
  Node* previous = head;
  while (previous->next != tail) previous = previous->next;
  std::free(tail->text);
  delete tail;
  tail = previous;
  tail->next = nullptr;
  count--;
  return 1;
}

void Generic_Str_List::clear() {
  while (head) {
    Node* next = head->next;
    std::free(head->text);
    delete head;
    head = next;
  }
  tail = nullptr;
  count = 0;
}

// Joins the texts with the separator between them; a null separator puts nothing there. No value
// is returned when there is no text at all, which differs from an empty string: one empty item
// gives "". Empty items keep their place, so "a", "" and "b" with a comma give "a,,b".
std::optional<std::string> Generic_Str_List::join(const char* separator) const {
  std::string out;
  bool any = false;
  for (const Node* node = head; node; node = node->next) {
    if (!node->text) continue;
    if (any && separator) out += separator;
    out += node->text;
    any = true;
  }
  if (!any) return std::nullopt;
  return out;
}

// Like join, but each text is put in double quotes. Quotes inside a text are copied unchanged.
std::optional<std::string> Generic_Str_List::joinQuoted(const char* separator) const {
  std::string out;
  bool any = false;
  for (const Node* node = head; node; node = node->next) {
    if (!node->text) continue;
    if (any && separator) out += separator;
    out += '"';
    out += node->text;
    out += '"';
    any = true;
  }
  if (!any) return std::nullopt;
  return out;
}

// Quotes only the texts that contain a space; a tab does not count, and an empty text stays
// unquoted. "a b" and "c" with a comma give "a b" in quotes, then ,c without.
std::optional<std::string> Generic_Str_List::joinQuotingBlanks(const char* separator) const {
  if (!head) return std::nullopt;
  std::string out;
  for (const Node* node = head; node; node = node->next) {
    // The separator depends on the node's position, not on earlier output, so a node without text
    // still takes up a field here, while join skips it.
    if (node != head && separator) out += separator;
    if (!node->text) continue;
    if (std::strchr(node->text, ' ')) {
      out += '"';
      out += node->text;
      out += '"';
    } else {
      out += node->text;
    }
  }
  return out;
}

namespace {

// A null text sorts as an empty one.
int compare_texts(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : ""); }

}  // namespace

// A nonzero flag sorts ascending by byte value, zero descending. sortNumbers reads its flag the
// other way round. Only text pointers change places, so the nodes, head and tail stay valid, and a
// pointer from getItem still points to the same text, though its index may differ.
void Generic_Str_List::sortText(int flag) {
  if (count < 2) return;
  std::vector<Node*> nodes;
  for (Node* node = head; node; node = node->next) nodes.push_back(node);
  // Exchange sort swapping the text pointers: same result as swapping copies.
  for (size_t i = 0; i + 1 < nodes.size(); ++i)
    for (size_t j = i + 1; j < nodes.size(); ++j) {
      int c = compare_texts(nodes[i]->text, nodes[j]->text);
      if (flag ? c > 0 : c < 0) std::swap(nodes[i]->text, nodes[j]->text);
    }
}

// Zero sorts ascending by the number util_atoi reads from each text, nonzero descending. "10",
// "9", "2" with flag 0 become "2", "9", "10", where sortText with flag 1 gives "10", "2", "9".
// Texts with equal numbers may change their relative order.
void Generic_Str_List::sortNumbers(int flag) {
  if (count < 2) return;
  std::vector<Node*> nodes;
  for (Node* node = head; node; node = node->next) nodes.push_back(node);
  for (size_t i = 0; i + 1 < nodes.size(); ++i)
    for (size_t j = i + 1; j < nodes.size(); ++j) {
      int a = util_atoi(nodes[i]->text), b = util_atoi(nodes[j]->text);
      if (flag ? a < b : a > b) std::swap(nodes[i]->text, nodes[j]->text);
    }
}

void Generic_Str_List::print() const {
  for (const Node* node = head; node; node = node->next) {
    if (node->text)
      std::printf("%s  ", node->text);
    else
      std::printf(" *0 ");
  }
  std::printf("\n");
}

// ---------------------------------------------------------------------------
// Generic_Int_List

struct Generic_Int_List::Node {
  int value = 0;
  Node* next = nullptr;
};

Generic_Int_List::Generic_Int_List(const char* text) { addFromText(text); }

Generic_Int_List::~Generic_Int_List() { clear(); }

// Drops the pointers without deleting any node; use clear() on a list that has nodes.
void Generic_Int_List::init() {
  count = 0;
  head = tail = nullptr;
}

int Generic_Int_List::addTo(int value) {
  Node* node = new (std::nothrow) Node;
  if (!node) return 0;
  node->value = value;
  if (tail)
    tail->next = node;
  else
    head = node;
  tail = node;
  count++;
  return 1;
}

int Generic_Int_List::addToFront(int value) {
  Node* node = new (std::nothrow) Node;
  if (!node) return 0;
  node->value = value;
  node->next = head;
  head = node;
  if (!tail) tail = node;
  count++;
  return 1;
}

// Appends one value per comma-separated field to whatever the list already holds. Null or empty
// text adds nothing, so the constructor can pass its argument straight through.
void Generic_Int_List::addFromText(const char* text) {
  if (!text || !*text) return;
  Generic_Str_List fields;
  util_split_to_list(text, fields, ',');
  for (unsigned i = 0; i < fields.getCount(); ++i) addTo(util_atoi(fields.getItem(static_cast<int>(i))));
}

int Generic_Int_List::getItem(int n) const {
  // Out of range gives -1, which a stored -1 cannot be told from; where that matters, check the
  // index against the count.
  if (n < 0 || static_cast<unsigned>(n) >= count) return -1;
  const Node* node = head;
  for (int i = 0; i < n && node; ++i) node = node->next;
  return node ? node->value : -1;
}

int Generic_Int_List::setItem(int n, int value) {
  if (n < 0 || static_cast<unsigned>(n) >= count) return 0;
  Node* node = head;
  for (int i = 0; i < n && node; ++i) node = node->next;
  if (!node) return 0;
  node->value = value;
  return 1;
}

int Generic_Int_List::isInList(int value) const {
  for (const Node* node = head; node; node = node->next)
    if (node->value == value) return 1;
  return 0;
}

int Generic_Int_List::countOf(int value) const {
  int n = 0;
  for (const Node* node = head; node; node = node->next)
    if (node->value == value) n++;
  return n;
}

std::vector<int> Generic_Int_List::toArray() const {
  std::vector<int> values;
  values.reserve(count);
  for (const Node* node = head; node; node = node->next) values.push_back(node->value);
  return values;
}

int Generic_Int_List::removeFirst() {
  if (!head) return 0;
  Node* node = head;
  head = node->next;
  if (!head) tail = nullptr;
  delete node;
  count--;
  return 1;
}

int Generic_Int_List::removeLast() {
  if (!head) return 0;
  // A single node is left to removeFirst, which also resets tail. Otherwise the walk looks for the
  // node before the tail, as there are no backward links, so the cost grows with the length.
  if (head == tail) return removeFirst();
  Node* previous = head;
  while (previous->next != tail) previous = previous->next;
  delete tail;
  tail = previous;
  tail->next = nullptr;
  count--;
  return 1;
}

// Deletes every node and returns 0 in all cases, unlike Generic_Char_List::clear, whose result
// tells whether there was anything to clear.
int Generic_Int_List::clear() {
  while (head) {
    Node* next = head->next;
    delete head;
    head = next;
  }
  tail = nullptr;
  count = 0;
  return 0;
}

void Generic_Int_List::print() const {
  for (const Node* node = head; node; node = node->next) {
    // A stored 0 is printed as " *0 ", the mark the text lists use for a missing text.
    if (node->value)
      std::printf("%d  ", node->value);
    else
      std::printf(" *0 ");
  }
  std::printf("\n");
}
