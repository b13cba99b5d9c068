/*
 * Growable sequences of floats, shorts and ints, plus a list of named items that each carry their
 * own lines of text, all held in singly linked chains. The float and int buffers chain fixed-size
 * blocks and find a value from its index by stepping over whole blocks; the short buffer has one
 * node per value. In each, count is the authority on what is stored, and it is raised only after
 * the memory is in place, so a failed append leaves the contents as they were. Blocks, nodes and
 * copied texts come from the non-throwing new and belong to the container that made them.
 */
#include "framework/generic_buffers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "framework/generic_lists.h"
#include "framework/string_utils.h"

// ---- Generic_Float_Buffer ------------------------------------------------------------

Generic_Float_Buffer::ListBlock::ListBlock(int size) {
  // A constructor cannot return a failure, so values left null is the sign that make_block tests.
  values = new (std::nothrow) float[(size_t)size];
  if (!values) {
    std::printf("ERROR : Generic_Float_Buffer::ListBlock() malloc failed\n");
    return;
  }
  for (int i = 0; i < size; ++i) values[i] = -1.0f;
}

Generic_Float_Buffer::ListBlock::~ListBlock() { delete[] values; }

// Returns either a block with usable storage or null, so callers need no second test of values.
Generic_Float_Buffer::ListBlock* Generic_Float_Buffer::make_block() const {
  ListBlock* b = new (std::nothrow) ListBlock(block_size);
  if (!b) {
    std::printf("ERROR : Generic_Float_Buffer() malloc failed\n");
    return nullptr;
  }
  if (!b->values) {
    delete b;
    return nullptr;
  }
  return b;
}

Generic_Float_Buffer::Generic_Float_Buffer() { head = make_block(); }

// A size below 1 is raised to 1, since addTo writes slot 0 of each new block.
Generic_Float_Buffer::Generic_Float_Buffer(int size) : block_size(size < 1 ? 1 : size) {
  head = make_block();
}

Generic_Float_Buffer::Generic_Float_Buffer(const char* text) {
  head = make_block();
  fromText(text);
}

Generic_Float_Buffer::~Generic_Float_Buffer() { free_blocks(); }

void Generic_Float_Buffer::free_blocks() {
  while (head) {
    ListBlock* next = head->next;
    delete head;
    head = next;
  }
}

int Generic_Float_Buffer::addTo(float value) {
  // head is null when an earlier make_block failed, in a constructor or in clear; the allocation
  // is tried again here.
  if (!head && !(head = make_block())) return 0;
  int position = 0;
  ListBlock* last = nullptr;
  for (ListBlock* b = head; b; b = b->next) {
    last = b;
    // Full blocks are skipped by their flag, so appending stays cheap.
    if (b->full) {
      position += block_size;
      continue;
    }
    // position is the index of this block's first slot. With blocks of 10 and count 13, the first
    // block is skipped and the value goes into slot 3 of the second.
    if (count < position + block_size) {
      b->values[count - position] = value;
      ++count;
      return 1;
    }
    position += block_size;
  }
  ListBlock* fresh = make_block();
  if (!fresh) return 0;
  // A block is flagged only once its successor exists, not when its last slot is filled. If
  // make_block fails, the chain is unchanged and a later call can try again.
  last->full = 1;
  last->next = fresh;
  fresh->values[0] = value;
  ++count;
  return 1;
}

// An index outside 0 to count - 1 gives -1.0f, which a stored -1.0 also gives; compare with count
// to tell them apart.
float Generic_Float_Buffer::getItem(int index) const {
  if (index < 0 || index >= count) return -1.0f;
  int position = 0;
  for (const ListBlock* b = head; b; b = b->next) {
    if (index < position + block_size) return b->values[index - position];
    position += block_size;
  }
  return -1.0f;
}

// Returns 0 when there was nothing to clear. Otherwise a new first block replaces the chain, and
// its slots hold -1.0f again.
int Generic_Float_Buffer::clear() {
  if (count == 0) return 0;
  free_blocks();
  count = 0;
  head = make_block();
  return 1;
}

std::vector<float> Generic_Float_Buffer::toArray() const {
  std::vector<float> out;
  if (count == 0) return out;
  try {
    out.reserve((size_t)count);
  } catch (const std::bad_alloc&) {
    return out;
  }
  // Each getItem walks from head, so the cost grows with the number of values times the number of
  // blocks.
  for (int i = 0; i < count; ++i) out.push_back(getItem(i));
  return out;
}

void Generic_Float_Buffer::print() const {
  std::printf("The list size is %d\n", count);
  std::printf("Values are ...\n");
  for (const ListBlock* b = head; b; b = b->next) {
    for (int i = 0; i < block_size; ++i)
      if (b->values[i] != -1.0f) std::printf("%f  ", (double)b->values[i]);
    std::printf("\n");
  }
}

// Appends to what is already stored. A field that does not start with a number becomes 0, so the
// positions of later fields are kept.
void Generic_Float_Buffer::fromText(const char* text) {
  if (!text || !*text) return;
  Generic_Str_List fields;
  util_split_to_list(text, fields, ',');
  for (unsigned i = 0; i < fields.getCount(); ++i) {
    const char* field = fields.getItem((int)i);
    addTo(field ? std::strtof(field, nullptr) : 0.0f);
  }
}

// ---- Generic_Short_Buffer ------------------------------------------------------------

Generic_Short_Buffer::~Generic_Short_Buffer() { clear(); }

// Refuses the value once max_count is reached. head and tail are either both null or both set,
// which is why testing tail is enough to detect an empty list.
int Generic_Short_Buffer::addTo(int16_t value) {
  if (count >= max_count) return 0;
  Node* n = new (std::nothrow) Node;
  if (!n) return 0;
  n->value = value;
  if (tail)
    tail->next = n;
  else
    head = n;
  tail = n;
  ++count;
  return 1;
}

int Generic_Short_Buffer::addToFront(int16_t value) {
  if (count >= max_count) return 0;
  Node* n = new (std::nothrow) Node;
  if (!n) return 0;
  n->value = value;
  n->next = head;
  head = n;
  if (!tail) tail = n;
  ++count;
  return 1;
}

// The result is an int, yet -1 is also a possible stored value, so only the range of index tells
// the two cases apart.
int Generic_Short_Buffer::getItem(int index) const {
  if (index < 0 || index >= count) return -1;
  const Node* n = head;
  for (int i = 0; i < index; ++i) n = n->next;
  return n->value;
}

void Generic_Short_Buffer::clear() {
  while (head) {
    Node* next = head->next;
    delete head;
    head = next;
  }
  tail = nullptr;
  count = 0;
}

int Generic_Short_Buffer::removeFirst() {
  if (!head) return 0;
  Node* old = head;
  head = head->next;
  // Without this, the next addTo would link its node to the deleted one.
  if (!head) tail = nullptr;
  delete old;
  --count;
  return 1;
}

int Generic_Short_Buffer::removeLast() {
  if (!head) return 0;
  if (head == tail) {
    delete head;
    head = tail = nullptr;
    count = 0;
    return 1;
  }
  // Nodes have no back link, so the new tail is found by walking from head; removal at this end
  // costs more than removeFirst.
  Node* before = head;
  while (before->next != tail) before = before->next;
  delete tail;
  tail = before;
  tail->next = nullptr;
  --count;
  return 1;
}

int Generic_Short_Buffer::countValue(int16_t value) const {
  int n = 0;
  for (const Node* p = head; p; p = p->next)
    if (p->value == value) ++n;
  return n;
}

// ---- Generic_Int_Block_Buffer --------------------------------------------------------

template <int N>
int Generic_Int_Block_Buffer<N>::split_index(int i, int* block, int* slot) {
  *block = i / N;
  *slot = i % N;
  return *block * N;
}

// Walks to the block and returns -1 for an index out of range. With N = 250, index 612 is block 2,
// slot 112.
template <int N>
int Generic_Int_Block_Buffer<N>::getItem(int i) const {
  if (i < 0 || i >= count) return -1;
  int b = 0, s = 0;
  split_index(i, &b, &s);
  const Block* p = first;
  for (int k = 0; p && k < b; ++k) p = p->next;
  return p ? p->values[s] : -1;
}

template <int N>
int Generic_Int_Block_Buffer<N>::addTo(int value) {
  // The blocks are always the ceil(count / N) that the values fill, so the chain reaches
  // block count / N once a new block is hung on at every multiple of N.
  if (count % N == 0) {
    Block* fresh = new (std::nothrow) Block;
    if (!fresh) return 0;
    if (last)
      last->next = fresh;
    else
      first = fresh;
    last = fresh;
  }
  last->values[count % N] = value;
  ++count;
  return 1;
}

// Drops the last block with all its values, not a single value. With N = 250 and count 612, two
// blocks are kept and count becomes 500; with one block, the buffer becomes empty.
template <int N>
void Generic_Int_Block_Buffer<N>::removeLastBlock() {
  if (!first) {
    count = 0;
    return;
  }
  Block* prev = nullptr;
  int kept = 0;
  for (Block* p = first; p->next; p = p->next) prev = p, ++kept;
  delete last;
  if (prev) {
    prev->next = nullptr;
    last = prev;
  } else {
    first = last = nullptr;
  }
  // Every block left before the last one is full.
  count = kept * N < count ? kept * N : count;
}

template <int N>
void Generic_Int_Block_Buffer<N>::clear() {
  while (first) removeLastBlock();
  count = 0;
  last = nullptr;
}

// The member templates are defined in this source file, so other sources can link only against the
// sizes instantiated here; another N needs its own line.
template class Generic_Int_Block_Buffer<1000>;
template class Generic_Int_Block_Buffer<250>;

// ---- view_item_list ------------------------------------------------------------------

namespace {

// A null text yields an allocated empty string, so a null result means only that memory ran out.
// The caller owns the copy and frees it with delete[].
char* copy_text(const char* text) {
  const size_t n = text ? std::strlen(text) : 0;
  char* out = new (std::nothrow) char[n + 1];
  if (!out) return nullptr;
  if (n) std::memcpy(out, text, n);
  out[n] = 0;
  return out;
}

}  // namespace

// Forgets the items without freeing them; a filled list has to go through freeAll, which ends with
// this call.
void view_item_list::init() {
  count = 0;
  first = last = nullptr;
}

int view_item_list::addItem(const char* name) {
  view_item* item = new (std::nothrow) view_item;
  if (!item) return 0;
  if (!(item->name = copy_text(name))) {
    delete item;
    return 0;
  }
  if (last)
    last->next = item;
  else
    first = item;
  last = item;
  return count++;
}

int view_item_list::addText(view_item* item, const char* text) {
  if (!item || !text) return 0;
  view_text_node* node = new (std::nothrow) view_text_node;
  if (!node) return 0;
  if (!(node->text = copy_text(text))) {
    delete node;
    return 0;
  }
  // tail points at the link to be filled, either item->texts or the next of the last node, so an
  // empty list needs no separate case.
  view_text_node** tail = &item->texts;
  while (*tail) tail = &(*tail)->next;
  *tail = node;
  return 1;
}

// Releases what the item owns but not the item itself, which freeAll deletes. The pointers are
// nulled, so a second call on the same item does nothing.
void view_item_list::freeItem(view_item* item) {
  if (!item) return;
  delete[] item->name;
  item->name = nullptr;
  for (view_text_node* n = item->texts; n;) {
    view_text_node* next = n->next;
    delete[] n->text;
    delete n;
    n = next;
  }
  item->texts = nullptr;
}

void view_item_list::freeAll() {
  for (view_item* p = first; p;) {
    view_item* next = p->next;
    freeItem(p);
    delete p;
    p = next;
  }
  init();
}

// A null or empty text counts as plain. The bytes are read as unsigned, and any with the top bit
// set, such as those of a multi-byte UTF-8 character, gives 0.
int is_plain_ascii(const char* text) {
  if (!text) return 1;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    if (*p & 0x80) return 0;
  return 1;
}
