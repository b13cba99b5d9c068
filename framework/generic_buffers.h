#pragma once
// Two small generic containers that the PMI text stroking hands its polylines back in:
// a chunked list of floats (the coordinates) and a linked list of 16-bit ints (points per
// polyline). Like the other generic containers they have no virtual operations, return
// plain status codes and print their diagnostics to standard output. Neither can be
// copied: they own their blocks and nodes.

#include <cstdint>
#include <vector>

// A list of floats kept in chained blocks of `block size` slots (1000 unless given).
// An empty slot holds -1.0, which is also what getItem gives for an index out of range,
// so a stored -1.0 cannot be told from an empty slot in a listing.
class Generic_Float_Buffer {
 public:
  static constexpr int default_block_size = 1000;

  // Count 0 and one empty block ("ERROR : Generic_Float_Buffer() malloc failed" on
  // standard output when the block cannot be made). A block size below 1 is taken as 1.
  Generic_Float_Buffer();
  explicit Generic_Float_Buffer(int block_size);
  // Block size 1000, then fromText(text).
  explicit Generic_Float_Buffer(const char* text);
  ~Generic_Float_Buffer();
  Generic_Float_Buffer(const Generic_Float_Buffer&) = delete;
  Generic_Float_Buffer& operator=(const Generic_Float_Buffer&) = delete;

  // Appends the value: 1; 0 when a new block is needed and cannot be made (the buffer is
  // then unchanged).
  int addTo(float value);
  // The value at index; -1.0 when index is negative or not below the count.
  float getItem(int index) const;
  int getCount() const { return count; }
  // 0 when the buffer is empty (nothing done); else frees every block, sets the count to
  // 0, makes a fresh first block and returns 1.
  int clear();
  // The values in index order; empty when the count is 0 or memory runs out.
  std::vector<float> toArray() const;
  // "The list size is %d", "Values are ...", then per block its slots that are not -1.0
  // as "%f  " and a line end; on standard output.
  void print() const;
  // Appends the float value of every comma-separated field of text ("abc" gives 0.0); a
  // null or empty text adds nothing.
  void fromText(const char* text);

  struct ListBlock {
    // next null, full 0, size slots of -1.0 ("ERROR : Generic_Float_Buffer::ListBlock()
    // malloc failed" on standard output when the slots cannot be made; values stays null).
    explicit ListBlock(int size);
    ~ListBlock();
    ListBlock(const ListBlock&) = delete;
    ListBlock& operator=(const ListBlock&) = delete;
    float* values = nullptr;
    ListBlock* next = nullptr;
    int full = 0;  // 1 once the block is known to be full
  };

 private:
  // A block with its slots, or null (message printed) when it cannot be made.
  ListBlock* make_block() const;
  void free_blocks();

  int count = 0;
  int block_size = default_block_size;
  ListBlock* head = nullptr;
};

// A singly linked list of 16-bit ints. The count is 16-bit unsigned: a list holds at most
// 65535 nodes, and adding to a full list is refused rather than let the count wrap.
class Generic_Short_Buffer {
 public:
  Generic_Short_Buffer() = default;
  ~Generic_Short_Buffer();
  Generic_Short_Buffer(const Generic_Short_Buffer&) = delete;
  Generic_Short_Buffer& operator=(const Generic_Short_Buffer&) = delete;

  // Appends a node at the tail (inserts one at the head): 1, or 0 when the list is full
  // or no node can be made (the list is then unchanged).
  int addTo(int16_t value);
  int addToFront(int16_t value);
  // The value of node index (0-based), sign-extended; -1 when index is negative or not
  // below the count.
  int getItem(int index) const;
  int getCount() const { return count; }
  // Deletes every node: count 0, head and tail null.
  void clear();
  // Deletes the head (tail) node: 1, or 0 on an empty list.
  int removeFirst();
  int removeLast();
  // Number of nodes holding value; 0 for an empty list.
  int countValue(int16_t value) const;

  static constexpr int max_count = 65535;

 private:
  struct Node {
    int16_t value = 0;
    Node* next = nullptr;
  };
  uint16_t count = 0;
  Node* head = nullptr;
  Node* tail = nullptr;
};

// Append-only lists of 32-bit ints in blocks of N chained by a next link (the JT
// translator's per-view entity lists): item i lives in block i / N at slot i % N.
// Generic_Int_Big_Buffer has blocks of 1000, Generic_Int_Small_Buffer of 250. getItem's -1
// means "no value", which a stored -1 cannot be told from: callers store no -1.
template <int N>
class Generic_Int_Block_Buffer {
 public:
  static constexpr int block_size = N;
  Generic_Int_Block_Buffer() = default;
  ~Generic_Int_Block_Buffer() { clear(); }
  Generic_Int_Block_Buffer(const Generic_Int_Block_Buffer&) = delete;
  Generic_Int_Block_Buffer& operator=(const Generic_Int_Block_Buffer&) = delete;

  // [out] block = i / N, slot = i % N. Returns block * N.
  static int split_index(int i, int* block, int* slot);
  // The value at index i; -1 when i is negative, not below the count, or its block is
  // missing.
  int getItem(int i) const;
  // Appends: 1, or 0 when its block cannot be reached or made (the list unchanged).
  int addTo(int value);
  // Drops the last block (the one holding the last values); the count becomes the number
  // of values in the blocks left. Nothing on an empty list.
  void removeLastBlock();
  // Empties the list: no blocks, count 0.
  void clear();
  int getCount() const { return count; }

 private:
  struct Block {
    int values[N];
    Block* next = nullptr;
  };
  int count = 0;
  Block* first = nullptr;
  Block* last = nullptr;
};
using Generic_Int_Big_Buffer = Generic_Int_Block_Buffer<1000>;
using Generic_Int_Small_Buffer = Generic_Int_Block_Buffer<250>;

// The named view items of the JT model-view code. An item owns its name and its text nodes.
struct view_text_node {
  char* text = nullptr;  // owned
  view_text_node* next = nullptr;
};
struct view_item {
  char* name = nullptr;          // owned copy
  int64_t identifier = -1;
  view_item* next = nullptr;
  view_text_node* texts = nullptr;  // owned list
  // Kept for the model-view code; zero at creation.
  int32_t flags = 0;
  void* data = nullptr;
};
struct view_item_list {
  int count = 0;
  view_item* first = nullptr;
  view_item* last = nullptr;

  view_item_list() = default;
  ~view_item_list() { freeAll(); }
  view_item_list(const view_item_list&) = delete;
  view_item_list& operator=(const view_item_list&) = delete;

  // Count 0 and no items, without freeing anything (for a list not yet in use).
  void init();
  // Appends an item with a copy of name (null gives an empty name). Returns its index (the
  // count before the call), or 0 when memory runs out (list unchanged): for the first item
  // 0 is also its index, so callers that must tell check the count.
  int addItem(const char* name);
  // Appends a copy of text to the item's text nodes: 1, or 0 for a null item or text or
  // when memory runs out.
  static int addText(view_item* item, const char* text);
  // Frees the item's name and its text nodes (the item record itself stays).
  static void freeItem(view_item* item);
  // Frees every item: count 0, no items.
  void freeAll();
};

// 1 for a null text or one whose every byte has its top bit clear, else 0.
int is_plain_ascii(const char* text);
