#pragma once
// A text-to-text map in an unbalanced binary search tree, an append-only list of owned
// texts in blocks of 1000, and a small owned text with its allocated size. Diagnostics
// go to standard output (printf), never to the run log.

#include <map>
#include <string_view>

#include "framework/run_log.h"  // CAD_PRINTF

class Generic_Char_List;

// A tree node: empty (key and value null), live (both set) or removed (key set, value
// null; it keeps its place and is reused when the key is inserted again).
struct Generic_CharChar_Node {
  char* key = nullptr;
  char* value = nullptr;
  Generic_CharChar_Node* left = nullptr;
  Generic_CharChar_Node* right = nullptr;
};

// Keys are unique and ordered as strcmp orders them (smaller keys to the left); there is
// no rebalancing, so the tree's shape, and with it the order of findKeyByValue and
// getKeys, follows the order of insertion. A side index finds nodes in logarithmic time,
// so keys inserted in sorted order (a tree that is one long chain) stay fast, and the
// tree is walked and freed without recursion.
class Generic_CharChar_Hash {
 public:
  Generic_CharChar_Hash();
  ~Generic_CharChar_Hash();
  Generic_CharChar_Hash(const Generic_CharChar_Hash&) = delete;
  Generic_CharChar_Hash& operator=(const Generic_CharChar_Hash&) = delete;

  // Stores copies of key and value: 1 and the count grows. 0 (nothing changed) for a null
  // argument, a live key (messages when the switch is on) or no memory.
  int addToHash(const char* key, const char* value);
  // The value of a live key; null when absent or removed. Valid until the key is
  // modified or removed.
  const char* getValue(const char* key);
  // Replaces the value of a live key by a copy: 1. 0 for a removed or absent key
  // (absent: message when the switch is on) or no memory (the old value is kept).
  int modifyValue(const char* key, const char* value);
  // Frees the value of a live key, leaving the node removed: 1 and the count drops.
  // 0 for an absent or removed key.
  int removeKey(const char* key);
  // Key of the first live node in pre-order (node, left, right) whose value equals
  // `value` exactly; null when none.
  const char* findKeyByValue(const char* value) const;
  // Adds every key, removed ones included, to `list` in post-order (left, right, node).
  void getKeys(Generic_Char_List& list) const;
  int getCount() const { return count; }
  // Frees the subtree at `node` (messages when the switch is on). The root leaves the map
  // empty with a fresh root; another node of this map is detached from its parent first.
  // Returns 1, or 0 (nothing freed) when the node is not in this map.
  int deleteTree(Generic_CharChar_Node* node);
  // Turns the diagnostic messages on (non-zero) or off.
  void setMessageSwitch(int on) { messages = on; }
  const Generic_CharChar_Node* getRoot() const { return root; }

 private:
  Generic_CharChar_Node* findLeafNode(const char* key, int mode);
  void free_subtree(Generic_CharChar_Node* node);

  Generic_CharChar_Node* root = nullptr;
  int count = 0;
  int messages = 0;
  // Every keyed node by key; the views point at the nodes' own key texts.
  std::map<std::string_view, Generic_CharChar_Node*> index;
};

// An append-only list of owned texts in blocks of 1000 (item i in block i / 1000 at
// place i % 1000; every block but the last is full).
class Generic_Char_Big_Buffer {
 public:
  static constexpr unsigned block_size = 1000;

  Generic_Char_Big_Buffer() = default;
  ~Generic_Char_Big_Buffer();
  Generic_Char_Big_Buffer(const Generic_Char_Big_Buffer&) = delete;
  Generic_Char_Big_Buffer& operator=(const Generic_Char_Big_Buffer&) = delete;

  // Appends a copy: 1; 0 for null or no memory (nothing added).
  int addTo(const char* text);
  // The text at `index`; null when out of range. Valid until replaced or removed.
  const char* getItem(int index) const;
  // Replaces the text at `index` by a copy: 1; 0 out of range, null or no memory.
  int setItem(int index, const char* text);
  int isInList(const char* text) const;
  // Frees the last text (and its block when it was the block's only text): 1; 0 when empty.
  int removeLast();
  // Frees every text and block.
  void clear();
  // Byte-wise (unsigned) sort: ascending when flag != 0, descending when 0.
  void sortText(int flag);
  // "EMPTY" line, or a header and one "\t[block][place] = [text]" line per item.
  void print() const;
  unsigned getCount() const { return count; }
  int getBlockCount() const;

 private:
  struct Block;
  char** slot(unsigned index) const;
  unsigned count = 0;
  Block* first = nullptr;
  Block* last = nullptr;
};

// An owned text and its allocated size (length + 1; 0 and no text when empty).
class Generic_Char_String {
 public:
  Generic_Char_String() = default;
  explicit Generic_Char_String(const char* text);
  Generic_Char_String(const Generic_Char_String& other);
  Generic_Char_String& operator=(const Generic_Char_String& other);
  Generic_Char_String(Generic_Char_String&& other) noexcept;
  Generic_Char_String& operator=(Generic_Char_String&& other) noexcept;
  ~Generic_Char_String();

  // Text null, size 0, nothing freed (raw memory only).
  void init();
  // Frees the text; the string is empty.
  void free();
  // Copies the C text (null: frees and empties), reallocating when the size differs.
  void assign(const char* text);
  // Copies the other string (its size and text).
  void assign(const Generic_Char_String& other);
  // Appends the text (null: no change).
  void append(const char* text);
  // Appends the value in decimal.
  void appendInt(int value);
  // The text becomes the formatted result (null format: frees and empties).
  void format(const char* fmt, ...) CAD_PRINTF(2, 3);
  // -1 when either has no text; 0 when the texts are equal; 1 when they differ.
  static int compare(const Generic_Char_String& a, const Generic_Char_String& b);
  const char* getText() const { return text; }
  char* getText() { return text; }
  // size - 1, or 0 when empty.
  int length() const { return size > 0 ? size - 1 : 0; }
  int isEmpty() const { return size == 0 ? 1 : 0; }
  int getSize() const { return size; }
  // Lower-cases every byte of the allocated size.
  void toLower();
  // Keeps the first n characters (new size n + 1): 0; -1 (unchanged) when n is not
  // below the size or negative.
  int truncate(int n);

 private:
  char* text = nullptr;
  int size = 0;
};
