#include "framework/generic_map.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "framework/block_chain.h"
#include "framework/generic_lists.h"

namespace {

char* dup_text(const char* text) {
  size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

const char* shown(const char* text) { return text ? text : ""; }

}  // namespace

// ---------------------------------------------------------------------------
// Generic_CharChar_Hash

Generic_CharChar_Hash::Generic_CharChar_Hash() { root = new (std::nothrow) Generic_CharChar_Node; }

Generic_CharChar_Hash::~Generic_CharChar_Hash() {
  if (root) free_subtree(root);
}

// Mode 1 looks a key up; mode 0 finds (or makes) the node where it is to be stored.
Generic_CharChar_Node* Generic_CharChar_Hash::findLeafNode(const char* key, int mode) {
  if (!root) return nullptr;
  if (!root->key) return root;
  auto found = index.find(key);
  if (found != index.end()) {
    Generic_CharChar_Node* node = found->second;
    if (mode == 1 || !node->value) return node;
    if (messages) std::printf("Generic_CharChar_Hash::findLeafNode [%s] already exists\n", key);
    return nullptr;
  }
  if (mode == 1) {
    if (messages) std::printf("Generic_CharChar_Hash::findLeafNode [%s] does not exist\n", key);
    return nullptr;
  }
  // The tree walk would end at the free right child of the key's predecessor or at the
  // free left child of its successor; exactly one of them is free.
  auto successor = index.lower_bound(key);
  Generic_CharChar_Node* parent = nullptr;
  bool to_left = false;
  if (successor != index.begin()) {
    Generic_CharChar_Node* predecessor = std::prev(successor)->second;
    if (!predecessor->right) parent = predecessor;
  }
  if (!parent) {
    if (successor == index.end()) return nullptr;  // cannot happen in a sound tree
    parent = successor->second;
    to_left = true;
    if (parent->left) return nullptr;
  }
  Generic_CharChar_Node* node = new (std::nothrow) Generic_CharChar_Node;
  if (!node) return nullptr;
  (to_left ? parent->left : parent->right) = node;
  return node;
}

int Generic_CharChar_Hash::addToHash(const char* key, const char* value) {
  if (!key || !value) return 0;
  // Copies first, so a failure leaves no empty node behind in the tree.
  char* key_copy = dup_text(key);
  char* value_copy = dup_text(value);
  Generic_CharChar_Node* node = (key_copy && value_copy) ? findLeafNode(key, 0) : nullptr;
  if (!node) {
    std::free(key_copy);
    std::free(value_copy);
    if (messages && index.count(key)) std::printf("Generic_CharChar_Hash::addToHash [%s] already exists\n", key);
    return 0;
  }
  if (node->key) {
    std::free(key_copy);  // a removed node reused: its key is the same text
  } else {
    node->key = key_copy;
    index.emplace(std::string_view(node->key), node);
  }
  node->value = value_copy;
  count++;
  return 1;
}

const char* Generic_CharChar_Hash::getValue(const char* key) {
  if (!key) return nullptr;
  Generic_CharChar_Node* node = findLeafNode(key, 1);
  if (!node || !node->key) return nullptr;
  return node->value;
}

int Generic_CharChar_Hash::modifyValue(const char* key, const char* value) {
  if (!key || !value) return 0;
  Generic_CharChar_Node* node = findLeafNode(key, 1);
  if (!node || !node->key) {
    if (messages) std::printf("Generic_CharChar_Hash::modifyValue [%s] does not exist\n", key);
    return 0;
  }
  if (!node->value) return 0;
  char* copy = dup_text(value);
  if (!copy) return 0;
  std::free(node->value);
  node->value = copy;
  return 1;
}

int Generic_CharChar_Hash::removeKey(const char* key) {
  if (!key) return 0;
  Generic_CharChar_Node* node = findLeafNode(key, 1);
  if (!node || !node->key || !node->value) return 0;
  std::free(node->value);
  node->value = nullptr;
  count--;
  return 1;
}

const char* Generic_CharChar_Hash::findKeyByValue(const char* value) const {
  if (!value || !root) return nullptr;
  std::vector<const Generic_CharChar_Node*> stack{root};
  while (!stack.empty()) {
    const Generic_CharChar_Node* node = stack.back();
    stack.pop_back();
    if (node->key && node->value && std::strcmp(node->value, value) == 0) return node->key;
    if (node->right) stack.push_back(node->right);
    if (node->left) stack.push_back(node->left);
  }
  return nullptr;
}

void Generic_CharChar_Hash::getKeys(Generic_Char_List& list) const {
  if (!root) return;
  // Post-order (left, right, node) is the reverse of the walk node, right, left.
  std::vector<const Generic_CharChar_Node*> stack{root}, order;
  while (!stack.empty()) {
    const Generic_CharChar_Node* node = stack.back();
    stack.pop_back();
    order.push_back(node);
    if (node->left) stack.push_back(node->left);
    if (node->right) stack.push_back(node->right);
  }
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if ((*it)->key) list.addTo((*it)->key);
}

int Generic_CharChar_Hash::deleteTree(Generic_CharChar_Node* node) {
  if (!node || !root) return 0;
  if (node == root) {
    free_subtree(root);
    index.clear();
    count = 0;
    root = new (std::nothrow) Generic_CharChar_Node;
    return 1;
  }
  if (!node->key) return 0;
  Generic_CharChar_Node* parent = root;
  while (parent && parent->left != node && parent->right != node) {
    if (!parent->key) return 0;
    parent = std::strcmp(parent->key, node->key) < 0 ? parent->right : parent->left;
  }
  if (!parent) return 0;
  (parent->left == node ? parent->left : parent->right) = nullptr;
  free_subtree(node);
  return 1;
}

// Frees left subtree, right subtree, then the node, with an explicit stack: a tree built
// from sorted keys is one chain as deep as the map is large.
void Generic_CharChar_Hash::free_subtree(Generic_CharChar_Node* node) {
  std::vector<std::pair<Generic_CharChar_Node*, int>> stack{{node, 0}};
  while (!stack.empty()) {
    Generic_CharChar_Node* current = stack.back().first;
    int stage = stack.back().second;
    if (stage == 0) {
      stack.back().second = 1;
      if (current->left) {
        if (messages) std::printf("<-(%s)L ", shown(current->key));
        stack.push_back({current->left, 0});
      }
      continue;
    }
    if (stage == 1) {
      stack.back().second = 2;
      if (current->right) {
        if (messages) std::printf(" (%s)R->", shown(current->key));
        stack.push_back({current->right, 0});
      }
      continue;
    }
    stack.pop_back();
    if (messages) std::printf("Generic_CharChar_Hash::deleteTree [%s]\n", shown(current->key));
    if (current->key) index.erase(std::string_view(current->key));
    if (current->value) count--;
    std::free(current->key);
    std::free(current->value);
    delete current;
  }
}

// ---------------------------------------------------------------------------
// Generic_Char_Big_Buffer

struct Generic_Char_Big_Buffer::Block {
  char* items[block_size] = {};
  Block* next = nullptr;
};

Generic_Char_Big_Buffer::~Generic_Char_Big_Buffer() { clear(); }

char** Generic_Char_Big_Buffer::slot(unsigned index) const {
  Block* block = first;
  for (unsigned i = index / block_size; i > 0 && block; --i) block = block->next;
  return block ? &block->items[index % block_size] : nullptr;
}

int Generic_Char_Big_Buffer::addTo(const char* text) {
  if (!text) return 0;
  char* copy = dup_text(text);
  if (!copy) return 0;
  if (count % block_size == 0) {
    Block* block = new (std::nothrow) Block;
    if (!block) {
      std::free(copy);
      return 0;
    }
    if (last)
      last->next = block;
    else
      first = block;
    last = block;
  }
  last->items[count % block_size] = copy;
  count++;
  return 1;
}

const char* Generic_Char_Big_Buffer::getItem(int index) const {
  if (index < 0 || static_cast<unsigned>(index) >= count) return nullptr;
  char** item = slot(static_cast<unsigned>(index));
  return item ? *item : nullptr;
}

int Generic_Char_Big_Buffer::setItem(int index, const char* text) {
  if (!text || index < 0 || static_cast<unsigned>(index) >= count) return 0;
  char** item = slot(static_cast<unsigned>(index));
  if (!item) return 0;
  char* copy = dup_text(text);
  if (!copy) return 0;
  std::free(*item);
  *item = copy;
  return 1;
}

int Generic_Char_Big_Buffer::isInList(const char* text) const {
  if (!text) return 0;
  unsigned i = 0;
  for (const Block* block = first; block; block = block->next)
    for (unsigned place = 0; place < block_size && i < count; ++place, ++i)
      if (block->items[place] && std::strcmp(block->items[place], text) == 0) return 1;
  return 0;
}

int Generic_Char_Big_Buffer::removeLast() {
  if (count == 0) return 0;
  unsigned place = (count - 1) % block_size;
  std::free(last->items[place]);
  last->items[place] = nullptr;
  if (place == 0) {
    Block* previous = nullptr;
    for (Block* block = first; block != last; block = block->next) previous = block;
    delete last;
    last = previous;
    if (previous)
      previous->next = nullptr;
    else
      first = nullptr;
  }
  count--;
  return 1;
}

void Generic_Char_Big_Buffer::clear() {
  free_block_chain(first, [](Block& b) {
    for (char* text : b.items) std::free(text);
  });
  last = nullptr;
  count = 0;
}

void Generic_Char_Big_Buffer::sortText(int flag) {
  if (count < 2) return;
  std::vector<char*> items;
  items.reserve(count);
  for (unsigned i = 0; i < count; ++i) items.push_back(*slot(i));
  // Equal texts cannot be told apart, so any correct sort gives the exchange sort's result.
  auto less = [](const char* a, const char* b) { return std::strcmp(shown(a), shown(b)) < 0; };
  if (flag)
    std::sort(items.begin(), items.end(), less);
  else
    std::sort(items.begin(), items.end(), [&](const char* a, const char* b) { return less(b, a); });
  unsigned i = 0;
  for (Block* block = first; block; block = block->next)
    for (unsigned place = 0; place < block_size && i < count; ++place) block->items[place] = items[i++];
}

void Generic_Char_Big_Buffer::print() const {
  if (count == 0) {
    std::printf("Generic_Char_Big_Buffer - EMPTY\n");
    return;
  }
  std::printf("Generic_Char_Big_Buffer = \n");
  unsigned i = 0;
  int number = 0;
  for (const Block* block = first; block; block = block->next, ++number)
    for (unsigned place = 0; place < block_size && i < count; ++place, ++i)
      std::printf("\t[%d][%d] = [%s]\n", number, static_cast<int>(place), shown(block->items[place]));
}

int Generic_Char_Big_Buffer::getBlockCount() const {
  int n = 0;
  for (const Block* block = first; block; block = block->next) n++;
  return n;
}

// ---------------------------------------------------------------------------
// Generic_Char_String

Generic_Char_String::Generic_Char_String(const char* source) { assign(source); }

Generic_Char_String::Generic_Char_String(const Generic_Char_String& other) { assign(other); }

Generic_Char_String& Generic_Char_String::operator=(const Generic_Char_String& other) {
  assign(other);
  return *this;
}

Generic_Char_String::Generic_Char_String(Generic_Char_String&& other) noexcept
    : text(std::exchange(other.text, nullptr)), size(std::exchange(other.size, 0)) {}

Generic_Char_String& Generic_Char_String::operator=(Generic_Char_String&& other) noexcept {
  if (this != &other) {
    std::free(text);
    text = std::exchange(other.text, nullptr);
    size = std::exchange(other.size, 0);
  }
  return *this;
}

Generic_Char_String::~Generic_Char_String() { std::free(text); }

void Generic_Char_String::init() {
  text = nullptr;
  size = 0;
}

void Generic_Char_String::free() {
  std::free(text);
  text = nullptr;
  size = 0;
}

void Generic_Char_String::assign(const char* source) {
  if (!source) {
    free();
    return;
  }
  size_t n = std::strlen(source) + 1;
  if (n > static_cast<size_t>(INT32_MAX)) return;
  if (static_cast<int>(n) == size) {
    std::memmove(text, source, n);
    return;
  }
  // Copy before freeing: the source may lie inside the old text.
  char* copy = static_cast<char*>(std::malloc(n));
  if (!copy) return;
  std::memcpy(copy, source, n);
  std::free(text);
  text = copy;
  size = static_cast<int>(n);
}

void Generic_Char_String::assign(const Generic_Char_String& other) {
  if (&other == this) return;
  if (other.size <= 0 || !other.text) {
    free();
    return;
  }
  if (other.size != size) {
    char* copy = static_cast<char*>(std::malloc(static_cast<size_t>(other.size)));
    if (!copy) return;
    std::free(text);
    text = copy;
    size = other.size;
  }
  std::memcpy(text, other.text, static_cast<size_t>(size));
}

void Generic_Char_String::append(const char* source) {
  if (!source) return;
  size_t add = std::strlen(source);
  size_t new_size = static_cast<size_t>(size) + add + (size == 0 ? 1 : 0);
  if (new_size > static_cast<size_t>(INT32_MAX)) return;
  char* joined = static_cast<char*>(std::malloc(new_size));
  if (!joined) return;
  size_t old_length = text ? std::strlen(text) : 0;
  if (text) std::memcpy(joined, text, old_length);
  std::memcpy(joined + old_length, source, add);
  joined[old_length + add] = '\0';
  std::free(text);
  text = joined;
  size = static_cast<int>(new_size);
}

void Generic_Char_String::appendInt(int value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", value);
  append(digits);
}

void Generic_Char_String::format(const char* fmt, ...) {
  if (!fmt) {
    free();
    return;
  }
  std::string out;
  va_list args;
  va_start(args, fmt);
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(nullptr, 0, fmt, args);
  if (n >= 0) {
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), fmt, again);
    out.resize(static_cast<size_t>(n));
  }
  va_end(again);
  va_end(args);
  if (n >= 0) assign(out.c_str());
}

int Generic_Char_String::compare(const Generic_Char_String& a, const Generic_Char_String& b) {
  if (!a.text || !b.text) return -1;
  return std::strcmp(a.text, b.text) == 0 ? 0 : 1;
}

void Generic_Char_String::toLower() {
  for (int i = 0; i < size; ++i) text[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
}

int Generic_Char_String::truncate(int n) {
  if (n < 0 || n >= size) return -1;
  char* cut = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
  if (!cut) return -1;
  std::memcpy(cut, text, static_cast<size_t>(n));
  cut[n] = '\0';
  std::free(text);
  text = cut;
  size = n + 1;
  return 0;
}
