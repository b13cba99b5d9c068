#pragma once
// The body text form (transmit_format.md): its records, the walk that numbers them, the text
// they make and the checks a text must pass. Internal to platform/parasolid/transmit.

#include <string>
#include <vector>

// Line kinds.
constexpr int PSK_TX_ENTITY = 'E';
constexpr int PSK_TX_GEOMETRY = 'G';
constexpr int PSK_TX_ATTDEF = 'D';
constexpr int PSK_TX_ATTRIB = 'A';

// One entity of a text: every generic field of psk_entity, the definition of a piece of
// geometry, and references as keys (session tags while writing, file ids 1..n in a text).
struct psk_tx_record {
  int kind = 0;  // PSK_TX_*
  int cls = 0;
  int ident = 0;
  int body = 0;
  int owner = 0;
  std::vector<int> kids;
  int type = 0;
  int geom = 0;
  int sense = 1;
  int link[2] = {0, 0};
  double tol = 0.0;
  std::vector<int> ints;
  std::vector<double> reals;
  std::vector<std::string> strings;
  std::vector<int> attribs;
  std::vector<int> gints;      // geometry definition
  std::vector<double> greals;
  std::vector<int> grefs;
};

// A whole text: roots and records, recs[id - 1] for file id `id`.
struct psk_tx_text {
  std::vector<int> roots;
  std::vector<psk_tx_record> recs;
};

// 1 when the list items (`ints`) of record r are references.
bool psk_tx_ints_are_refs(const psk_tx_record& r);
// The references of r in walk order (zeros left out).
std::vector<int> psk_tx_refs(const psk_tx_record& r);

// Keys in depth-first order from `roots` (each root, then what it references, recursively,
// in the order of psk_tx_refs). `record_of(key)` gives the record of a key or null; a key
// with no record makes the walk fail (empty result, *bad = the key).
template <class Lookup>
std::vector<int> psk_tx_walk(const std::vector<int>& roots, Lookup record_of, int* bad);

// The text of t (records numbered 1..n, in walk order).
std::string psk_tx_format(const psk_tx_text& t);
// Checks that text[from..] holds only bytes of the text form: printable ASCII and the line
// feed. 0, or 922 with *why naming the first other byte, its line and its column (from 1,
// counted over the whole text).
int psk_tx_check_bytes(const std::string& text, size_t from, std::string* why);
// Records what a receive found wrong, for psk_read_bodies_fault (a 922 answered before the
// body text is read: a part file's bytes).
void psk_tx_set_read_fault(const std::string& why);
// Parses a text strictly (every token in the one form the writer makes). 0, or 922 with
// *where set to the byte offset of the fault.
int psk_tx_parse(const std::string& text, psk_tx_text* t, size_t* where);
// Checks the records of a parsed text: ids in walk order, every reference of a fitting class,
// two-way links, tokens, identifiers. 0 or 922; *why names the fault.
int psk_tx_check(const psk_tx_text& t, std::string* why);

// ---- template definition ----

#include <unordered_set>

template <class Lookup>
std::vector<int> psk_tx_walk(const std::vector<int>& roots, Lookup record_of, int* bad) {
  std::vector<int> order;
  std::unordered_set<int> seen;
  std::vector<int> stack;
  *bad = 0;
  for (int root : roots) {
    stack.push_back(root);
    while (!stack.empty()) {
      int key = stack.back();
      stack.pop_back();
      if (seen.count(key)) continue;
      const psk_tx_record* r = record_of(key);
      if (!r) {
        *bad = key;
        return {};
      }
      seen.insert(key);
      order.push_back(key);
      std::vector<int> refs = psk_tx_refs(*r);
      for (size_t i = refs.size(); i-- > 0;)
        if (!seen.count(refs[i])) stack.push_back(refs[i]);
    }
  }
  return order;
}
