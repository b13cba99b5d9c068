/*
 * Turns the tags of a block's entities into short upper-case names and settles clashes between
 * them in up to three passes over the slots. The passes share one map from claimed name to owning
 * slot id: valid names claim first, then converted ones, and what still clashes gets a lettered or
 * numbered variant. Each pass reads the tags afresh, so the third meets the values the second
 * wrote.
 */
#include "dbio/src/rezur/write/prep/tag_names.h"

#include <map>
#include <new>
#include <vector>

#include "framework/run_log.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/typed_attributes.h"

namespace rezur_write {

namespace {
bool tag_char(char c) { return c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

// Claimed tags and the gco id that owns each.
using claim_list = std::map<std::string, int>;

// Reads the slot without a range test, so id must lie in 0..block->count - 1. A slot without a
// header still counts if it has a tag.
bool tagged_entity(gco_block* block, int id, std::string* text) {
  const gco_slot& s = block->slots[id];
  if (s.header && (s.header->type == GCO_DETAIL || s.header->type == GCO_DITTO)) return false;
  return get_tag_attr(block, id, *text) == 0;
}
}  // namespace

int rezur_tag_name(std::string& name) {
  bool changed = false;
  // Of two adjacent blanks the second survives a walk; the next walk takes it.
  for (bool deleted = true; name.size() > 6 && deleted;) {
    deleted = false;
    for (size_t i = 0; i < name.size() && name.size() > 6; ++i)
      if (name[i] == ' ') {
        name.erase(i, 1);
        deleted = changed = true;
      }
  }
  // The length is tested anew at each bad character, so one name can see both treatments:
  // "AB_CD_E" loses its first '_' at seven characters and, now at six, has the second turned into
  // '-', giving "ABCD-E".
  for (size_t i = 0; i < name.size();) {
    char& c = name[i];
    if (tag_char(c)) {
      ++i;
    } else if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
      changed = true;
      ++i;
    } else if (name.size() > 6) {
      // i stays put, as the next character has moved into this place.
      name.erase(i, 1);
      changed = true;
    } else {
      c = '-';
      changed = true;
      ++i;
    }
  }
  if (name.size() > 6) name.resize(6);
  return changed ? -1 : 0;
}

void make_unique_tag_name(const std::string& name, int n, std::string* out) {
  if (n < 1) n = 1;
  // "-99999" fills all six characters; a longer number would put the start of the replace below
  // out of range.
  if (n > 99999) n = 99999;
  const size_t len = name.size();
  if (n <= 26 && len < 6) {
    *out = name + static_cast<char>('A' + n - 1);
    return;
  }
  // n counts on from the single letters: 27 appends "AB", 52 "BA" and 701 "ZZ".
  if (n <= 701 && len < 5) {
    *out = name + static_cast<char>('A' - 1 + n / 26) + static_cast<char>('A' + n % 26);
    return;
  }
  // Numbers start again at 1 after the letter forms: n = 27 turns "ABCDE" into "ABCD-1", n = 702
  // turns "AB" into "AB---1".
  if (len == 5) n -= 26;
  else if (len < 5) n -= 701;
  std::string s = name.substr(0, 6);
  s.resize(6, '-');
  const std::string tail = "-" + std::to_string(n);
  s.replace(s.size() - tail.size(), tail.size(), tail);
  *out = s;
}

int fix_tag_names_4x(gco_block* block, int count) {
  if (!block || !block->slots) return 0;
  if (count > block->count) count = block->count;
  try {
    claim_list claims;
    std::string source, form;
    // Pass 1: names already valid; the first entity in slot order keeps its name.
    for (int id = 0; id < count; ++id) {
      if (!tagged_entity(block, id, &source)) continue;
      form = source;
      if (rezur_tag_name(form) == 0 && claims.find(form) == claims.end()) claims[form] = id;
    }
    // Pass 2: the REZUR forms; a form someone holds waits for pass 3.
    bool third = false;
    for (int id = 0; id < count; ++id) {
      if (!tagged_entity(block, id, &source)) continue;
      form = source;
      rezur_tag_name(form);
      // Also true for an entity that claimed its own name in pass 1; pass 3 tells it from a
      // duplicate by the owner id.
      if (claims.find(form) != claims.end()) {
        third = true;
        continue;
      }
      claims[form] = id;
      set_tag_attr(block, id, form.c_str());
      progress_info("Tag name %s modified for REZUR to %s entity %d\n", source.c_str(), form.c_str(), id);
    }
    if (!third) return 0;
    // Pass 3: duplicates take the first free variant of their form.
    std::string variant;
    for (int id = 0; id < count; ++id) {
      if (!tagged_entity(block, id, &source)) continue;
      form = source;
      rezur_tag_name(form);
      const auto owner = claims.find(form);
      if (owner == claims.end() || owner->second == id) continue;
      if (form == source)
        progress_info("Tag name %s on entity id %d duplicates entity id %d\n", form.c_str(), id, owner->second);
      else
        progress_info("Tag name %s (%s for REZUR) entity id %d duplicates entity id %d\n", source.c_str(),
                      form.c_str(), id, owner->second);
      for (int n = 1; n <= 99999; ++n) {
        make_unique_tag_name(form, n, &variant);
        if (claims.find(variant) != claims.end()) continue;
        claims[variant] = id;
        set_tag_attr(block, id, variant.c_str());
        progress_info("Tag name %s modified for uniqueness to %s for entity id %d\n", source.c_str(),
                      variant.c_str(), id);
        break;
      }
    }
  } catch (const std::bad_alloc&) {
    progress_error("Memory exhausted whilst processing tag names for duplicates\n");
    return -1;
  }
  return 0;
}

}  // namespace rezur_write
