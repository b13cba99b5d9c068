#pragma once
// Generic containers used for bookkeeping by every subsystem: a list of int pairs, a
// set of unsigned ints, a set of owned texts, and linked lists of owned texts and of
// ints. The block lists keep their items in chained fixed-size blocks, so item i lies
// in block i / size at place i % size. Diagnostics go to standard output (printf),
// never to the run log. Results are 1 for success or "found" and 0 otherwise unless a
// declaration says another value; a null text argument gives 0 (or null) and no effect.
// None of the classes can be copied: they own their blocks and texts.

#include <optional>
#include <string>
#include <vector>

// An ordered list of (a, b) int pairs in blocks of 5000.
class Generic_Int_Graph {
 public:
  static constexpr int block_size = 5000;

  Generic_Int_Graph();
  ~Generic_Int_Graph();
  Generic_Int_Graph(const Generic_Int_Graph&) = delete;
  Generic_Int_Graph& operator=(const Generic_Int_Graph&) = delete;

  // Appends the pair. 1, or 0 (message, nothing added) when a block cannot be made.
  int addTo(int a, int b);
  // [out] a, b of pair `index`. 1, or 0 (outputs untouched) when index is out of range.
  int getItem(int index, int& a, int& b) const;
  // [out] a of the first pair whose b equals `b`. 1, or 0 (a untouched) when none.
  int getAForB(int b, int& a) const;
  // [out] b of the first pair whose a equals `a`. 1, or 0 (b untouched) when none.
  int getBForA(int a, int& b) const;
  // Prints a title line, one "A %d -> B %d" line per pair and a rule.
  void print(const char* title) const;
  int getCount() const { return count; }
  // Number of blocks held (at least 1 once constructed).
  int getBlockCount() const;

 private:
  struct Block;
  int count = 0;
  Block* first = nullptr;
  Block* last = nullptr;
};

// A set of unsigned ints (no duplicates) in blocks of 1000, with its minimum and maximum.
class Generic_UInt_List {
 public:
  static constexpr unsigned block_size = 1000;

  Generic_UInt_List();
  ~Generic_UInt_List();
  Generic_UInt_List(const Generic_UInt_List&) = delete;
  Generic_UInt_List& operator=(const Generic_UInt_List&) = delete;

  // Adds the value when absent: 1; 0 when present or a block cannot be made. With
  // `no_count` set the value is stored without being counted.
  int addTo(unsigned value, int no_count = 0);
  // 1 when the value is stored. With 3 or more items a value outside [min, max] is
  // absent without a search.
  int isInList(unsigned value) const;
  // The value at `index`; 0 when index is out of range.
  unsigned getItem(int index) const;
  // Position of the value (block number * 1000 + place), -1 when absent.
  int getIndex(unsigned value) const;
  // Removes the value: 1, or 0 when absent. A value outside the last block takes its
  // whole block out; the block's other values are appended again at the end, so
  // positions change. Min and max are recomputed.
  int removeFromList(unsigned value);
  unsigned getMin() const { return min; }
  unsigned getMax() const { return max; }
  // Prints each block's values as "%d, " and a line end per block.
  void print() const;
  unsigned getCount() const { return count; }
  int getBlockCount() const;

 private:
  struct Block;
  unsigned max = 0;
  unsigned min = ~0u;
  unsigned count = 0;
  Block* first = nullptr;
  Block* last = nullptr;
};

// A set of owned texts (no duplicates, exact comparison) in blocks of 20 slots. A slot
// freed by a removal is reused by the next addition, so order is not insertion order.
class Generic_Char_List {
 public:
  static constexpr int block_size = 20;

  Generic_Char_List();
  ~Generic_Char_List();
  Generic_Char_List(const Generic_Char_List&) = delete;
  Generic_Char_List& operator=(const Generic_Char_List&) = delete;

  // Stores a copy in the first free slot: 1; 0 for null, a duplicate or no memory.
  int addTo(const char* text);
  int isInList(const char* text) const;
  // The n-th stored text counting occupied slots only; null when n is out of range.
  // The pointer stays valid until the text is removed or the list cleared.
  const char* getItem(int n) const;
  // Slot position (block number * 20 + place) of the equal text; -1 when absent or null.
  int getIndex(const char* text) const;
  // Frees the equal text and its slot: 1, or 0 when absent.
  int removeFromList(const char* text);
  // Frees everything and starts again with one empty block: 1, or 0 when already empty.
  int clear();
  // Prints each slot as "%s  " or " *0 " for a free slot, a line end per block.
  void print() const;
  unsigned getCount() const { return count; }
  int getBlockCount() const;

 private:
  struct Block;
  unsigned count = 0;
  Block* first = nullptr;
};

// An ordered, singly linked list of owned texts.
class Generic_Str_List {
 public:
  // One item per run of bytes 33-126 in `text` (all other bytes separate runs).
  explicit Generic_Str_List(const char* text = nullptr);
  ~Generic_Str_List();
  Generic_Str_List(const Generic_Str_List&) = delete;
  Generic_Str_List& operator=(const Generic_Str_List&) = delete;

  // Sets count 0 and no nodes without freeing anything (for raw memory only: on a
  // list in use this leaks its nodes).
  void init();
  // Appends (inserts at the head) a copy: 1, or 0 for null or no memory.
  int addTo(const char* text);
  int addToFront(const char* text);
  // Text of node n; null when n is out of range. Valid until replaced or removed.
  const char* getItem(int n) const;
  // Replaces the text of node n by a copy: 1; 0 when n is out of range, text is null or
  // memory runs out (the old text is kept then).
  int setItem(int n, const char* text);
  // First n whose text equals `text` exactly; -1 when none.
  int getIndex(const char* text) const;
  // Free the head (tail) node: 1, or 0 on an empty list.
  int removeFirst();
  int removeLast();
  // Frees every node; count 0.
  void clear();
  // All texts in order with `separator` between them (nothing for null); none when no
  // item has a text.
  std::optional<std::string> join(const char* separator) const;
  // As join, every text in double quotes.
  std::optional<std::string> joinQuoted(const char* separator) const;
  // As join, only texts holding a blank in double quotes; the separator goes before
  // every node after the first. None for an empty list.
  std::optional<std::string> joinQuotingBlanks(const char* separator) const;
  // Byte-wise (unsigned) sort: ascending when flag != 0, descending when 0.
  void sortText(int flag);
  // Exchange sort by atoi value: descending when flag != 0, ascending when 0.
  void sortNumbers(int flag);
  // Prints each item as "%s  " (" *0 " without text) and a line end.
  void print() const;
  unsigned getCount() const { return count; }
  unsigned get_list_count() const { return count; }

 private:
  struct Node;
  Node* node_at(int n) const;
  unsigned count = 0;
  Node* head = nullptr;
  Node* tail = nullptr;
};

// An ordered, singly linked list of ints.
class Generic_Int_List {
 public:
  // Empty list, then addFromText(text).
  explicit Generic_Int_List(const char* text = nullptr);
  ~Generic_Int_List();
  Generic_Int_List(const Generic_Int_List&) = delete;
  Generic_Int_List& operator=(const Generic_Int_List&) = delete;

  // Count 0, no nodes, nothing freed (raw memory only).
  void init();
  // Appends (inserts at the head): 1, or 0 when a node cannot be made.
  int addTo(int value);
  int addToFront(int value);
  // Appends the atoi value of every non-empty comma-separated field of `text`.
  void addFromText(const char* text);
  // Value of node n; -1 when n is out of range.
  int getItem(int n) const;
  // Sets node n: 1, or 0 when n is out of range.
  int setItem(int n, int value);
  int isInList(int value) const;
  int countOf(int value) const;
  // The values in order (empty for an empty list).
  std::vector<int> toArray() const;
  int removeFirst();
  int removeLast();
  // Frees every node; count 0; returns 0.
  int clear();
  // Prints each value as "%d  " (" *0 " for 0) and a line end.
  void print() const;
  unsigned getCount() const { return count; }

 private:
  struct Node;
  unsigned count = 0;
  Node* head = nullptr;
  Node* tail = nullptr;
};
