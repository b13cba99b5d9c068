#include "framework/generic_buffers.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "framework/generic_lists.h"
#include "framework/string_utils.h"

// ---- Generic_Float_Buffer ------------------------------------------------------------

Generic_Float_Buffer::ListBlock::ListBlock(int size) {
  values = new (std::nothrow) float[(size_t)size];
  if (!values) {
    std::printf("ERROR : Generic_Float_Buffer::ListBlock() malloc failed\n");
    return;
  }
  for (int i = 0; i < size; ++i) values[i] = -1.0f;
}

Generic_Float_Buffer::ListBlock::~ListBlock() { delete[] values; }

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
    if (count < position + block_size) {
      b->values[count - position] = value;
      ++count;
      return 1;
    }
    position += block_size;
  }
  ListBlock* fresh = make_block();
  if (!fresh) return 0;
  last->full = 1;
  last->next = fresh;
  fresh->values[0] = value;
  ++count;
  return 1;
}

float Generic_Float_Buffer::getItem(int index) const {
  if (index < 0 || index >= count) return -1.0f;
  int position = 0;
  for (const ListBlock* b = head; b; b = b->next) {
    if (index < position + block_size) return b->values[index - position];
    position += block_size;
  }
  return -1.0f;
}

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
