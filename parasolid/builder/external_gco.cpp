/*
 * Replaces a detail's reference to another GCO file by the contents of that file.
 * resolve_external_references hands each live detail to read_external_reference, which finds the
 * file, reads it into a local block, brings it to the run's units and lets place_external_entities
 * move it behind the main block's last slot and extend the member list. Two file-level variables
 * are shared: the translated file's path, which has to be set beforehand because it is both the
 * fallback folder and the root of the chains, and the chains themselves, keyed by slot index and
 * kept for one pass only.
 */
#include "parasolid/builder/external_gco.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <new>
#include <vector>

#include "framework/file_utils.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/block_copy.h"
#include "gco/entity_header.h"
#include "gco/file_reader.h"
#include "gco/records/detail.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "geometry/blocks/block_scale_mm.h"
#include "parasolid/builder/prep_state.h"

namespace {

constexpr int32_t kExtGcoFileCode = 21003;

std::string g_translated;
// Per detail, the files that led to it, the translated file first.
std::map<int, std::vector<std::string>> g_chains;

// Resolves links and relative parts so that two spellings of one file compare equal in the chain
// test; a path that realpath cannot resolve is compared as written.
std::string canonical(const std::string& path) {
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? std::string(buf) : path;
}

std::vector<std::string> chain_of(int detail) {
  auto it = g_chains.find(detail);
  if (it != g_chains.end()) return it->second;
  // A detail without an entry was not brought in by a placed file, so its chain is the translated
  // file alone, or empty when no path was set.
  if (g_translated.empty()) return {};
  return {canonical(g_translated)};
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Frees a block read here whatever QV_DONT_FREE_BLOCK says: it never leaves this file.
void discard(gco_block* b) {
  for (int i = 0; b->slots && i < b->count && i < b->capacity; ++i) delete_gco_entity(b->slots, i);
  delete[] b->slots;
  *b = gco_block{};
}

// Index of the detail's EXT_GCO_FILE attribute, or -1.
int reference_index(gco_block* block, int detail) {
  const attributes* list = slot_attributes(block, detail);
  for (int i = 0; list && list->items && i < list->count; ++i)
    if (list->items[i].code == kExtGcoFileCode &&
        std::string(list->items[i].name) == "EXT_GCO_FILE")
      return i;
  return -1;
}

}  // namespace

void set_translated_gco_path(const char* path) { g_translated = path ? path : ""; }
const std::string& translated_gco_path() { return g_translated; }

std::optional<std::string> locate_external_file(const char* path) {
  if (!path) {
    progress_error("ERROR: Referenced external file is NULL\n");
    return std::nullopt;
  }
  if (exists(path)) return std::string(path);
  std::string copy(path);
  char *folder = nullptr, *base = nullptr, *ext = nullptr;
  if (split_file_path(copy.data(), &folder, &base, &ext) != 0 || !ext) return std::nullopt;
  const std::string name = std::string(base ? base : "") + "." + ext;
  std::string here(g_translated);
  char *hfolder = nullptr, *hbase = nullptr, *hext = nullptr;
  // The bare name is the default, so without a folder the file is looked for in the working
  // directory. With the translated file /work/top.gco, a reference to /old/bolt.gco that does not
  // exist is tried as /work/bolt.gco.
  std::string beside = name;
  if (!here.empty() && split_file_path(here.data(), &hfolder, &hbase, &hext) == 0 && hfolder)
    beside = std::string(hfolder) + "/" + name;
  if (exists(beside)) return beside;
  progress_error("Unable to locate referenced external file %s\n", path);
  return std::nullopt;
}

int merge_attributes_replace(attributes** target, attributes** source) {
  if (!target || !*target) {
    print_gco_error(GCO_ERR_BAD_TYPE, "merge_attributes");
    return -1;
  }
  if (!source || !*source || (*source)->count <= 0 || !(*source)->items) return 0;
  attributes* t = *target;
  const attributes* s = *source;
  const int n = t->items ? t->count : 0;
  // The count is stored in 16 bits. The sum is tested before matches are known, so attributes that
  // would merely replace one count as well.
  if (n + s->count > 32767) {
    print_gco_error(GCO_ERR_MODIFY, "merge_attributes");
    return -1;
  }
  // Copies first, so a failure leaves the target as it was.
  std::vector<attribute> copies((size_t)s->count);
  for (int i = 0; i < s->count; ++i)
    if (copy_attribute(&copies[(size_t)i], &s->items[i]) != 0) {
      for (int k = 0; k <= i; ++k) free_attribute(&copies[(size_t)k]);
      print_gco_error(GCO_ERR_ALLOC, "merge_attributes");
      return -1;
    }
  attribute* items = new (std::nothrow) attribute[(size_t)(n + s->count)];
  if (!items) {
    for (attribute& a : copies) free_attribute(&a);
    print_gco_error(GCO_ERR_ALLOC, "merge_attributes");
    return -1;
  }
  // Plain assignment hands over what the old entries hold, so below only the old array is deleted
  // and not its attributes.
  for (int i = 0; i < n; ++i) items[i] = t->items[i];
  int count = n;
  for (attribute& a : copies) {
    int at = -1;
    // Only the target's first n entries are searched. A target {B} merged with two sources of B's
    // code and name ends with the second one; a target without B gets both appended.
    for (int i = 0; i < n && at < 0; ++i)
      if (items[i].code == a.code && std::string(items[i].name) == a.name) at = i;
    if (at >= 0) {
      free_attribute(&items[at]);
      items[at] = a;
    } else {
      items[count++] = a;
    }
  }
  delete[] t->items;
  t->items = items;
  t->count = (int16_t)count;
  return 0;
}

void merge_design_attributes(gco_block* block, int design, int detail) {
  if (gco_slot_type(block, design) != GCO_DESIGN || gco_slot_type(block, detail) != GCO_DETAIL)
    return;
  gco_slot& ds = block->slots[design];
  gco_slot& dt = block->slots[detail];
  if (!ds.attrs || ds.attrs->count < 1 || !dt.attrs) return;
  merge_attributes_replace(&dt.attrs, &ds.attrs);
  // Backwards, so the indexes still to be deleted do not shift as the list shrinks.
  for (int i = ds.attrs->count - 1; i >= 0; --i) delete_attribute(block, design, i);
}

int place_external_entities(int detail, const char* path, gco_block* block, gco_block* ext) {
  // Everything the move adds lies from c0 on, which is how the new entities are told from the
  // block's own.
  const int c0 = block->count;
  if (move_gco_block(ext, block) != 0) return 0;
  std::vector<int> members;
  std::vector<int> designs;
  for (int i = c0; i < block->count; ++i) {
    gco_slot& s = block->slots[i];
    if (!s.header || s.header->subordinate != 'n') continue;
    progress_debug("DETAIL : REFASSYNAME %s : Usage Normal Entity %d type %d \n", path, i,
                   (int)s.header->type);
    s.header->subordinate = 'g';
    if (s.header->type == GCO_DESIGN)
      designs.push_back(i);
    else
      members.push_back(i);
  }
  for (int d : designs) {
    merge_design_attributes(block, d, detail);
    block->slots[d].id = GCO_SLOT_UNUSED;
  }
  // Details brought in here carry the chain of files that led to them.
  std::vector<std::string> chain = chain_of(detail);
  // If a.gco is translated and this detail names b.gco, the details of b.gco get the chain {a, b},
  // and a reference from them to either file is refused.
  chain.push_back(canonical(path));
  for (int i = c0; i < block->count; ++i)
    if (gco_slot_type(block, i) == GCO_DETAIL) g_chains[i] = chain;
  auto* d = gco_record_of<gco::detail>(block, detail, GCO_DETAIL);
  if (!d) return 0;
  std::vector<int> ids(d->ent_ids, d->ent_ids + (d->ent_ids ? d->num_ents : 0));
  ids.insert(ids.end(), members.begin(), members.end());
  if (set_detail_members(d, ids.data(), (int)ids.size()) != 0) {
    progress_error("Memory allocation error\n");
    return 0;
  }
  return (int)members.size();
}

int read_external_reference(gco_block* block, int detail) {
  const int at = reference_index(block, detail);
  if (at < 0) return 0;
  int n = 1;
  std::vector<std::string> texts;
  if (get_attr_texts(block, detail, at, &n, texts) != 0 || texts.empty()) return 0;
  const std::optional<std::string> path = locate_external_file(texts[0].c_str());
  if (!path) return 0;
  for (const std::string& p : chain_of(detail))
    if (p == canonical(*path)) {
      progress_error("ERROR: Reference to external file %s refused: it leads back to itself\n",
                     path->c_str());
      return 0;
    }

  // read_gco_file can change the global unit factor. It is put back before the result is tested,
  // so a failed read cannot leave the run in the file's units.
  const double run_units = run_options.units_factor;
  gco_block ext;
  const int read = read_gco_file(path->c_str(), &ext);
  const double file_units = run_options.units_factor;
  run_options.units_factor = run_units;
  if (read < 0) {
    discard(&ext);
    return 0;
  }
  // The factor is millimetres per unit: a file in inches (25.4) placed in a millimetre run (1) is
  // scaled by 25.4, so a length of 2 becomes 50.8.
  if (file_units != run_units) {
    progress_info("Warning - External VWR file with different units !\n");
    // The placed entities are taken as they stand, in the run's units.
    scale_gco_block_to_mm(&ext, file_units / run_units);
  }
  int top = 0;
  for (int i = 0; i < ext.count; ++i) {
    const gco_slot& s = ext.slots[i];
    if (!s.header || s.header->subordinate != 'n') continue;
    progress_debug("DETAIL : ATTR_EXT_GCO_FILE %s : Usage Normal Entity %d type %d \n",
                   path->c_str(), i, (int)s.header->type);
    ++top;
  }
  progress_info(top > 0 ? "Found reference to VWR file : %s read\n"
                        : "Found reference to VWR file : %s not read\n",
                path->c_str());
  progress_debug("DETAIL : ATTR_EXT_GCO_FILE %s : Usage Normal Entities found %d \n",
                 path->c_str(), top);
  const int placed = ext.count > 0 ? place_external_entities(detail, path->c_str(), block, &ext) : 0;
  discard(&ext);
  return placed;
}

int resolve_external_references(gco_block* block) {
  if (!block) return 0;
  g_chains.clear();
  int total = 0;
  // count is read anew on each turn, so details appended by a placement are reached later in the
  // same loop. Nesting ends because a file already on a detail's chain is refused.
  for (int i = 0; i < block->count; ++i)
    if (block->slots[i].id >= 0 && gco_slot_type(block, i) == GCO_DETAIL)
      total += read_external_reference(block, i);
  g_chains.clear();
  return total;
}
