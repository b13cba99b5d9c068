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
