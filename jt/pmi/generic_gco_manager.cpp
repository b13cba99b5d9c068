/*
 * Rewrites the graph of dittos and details in one GCO block so that repeated placements of a
 * detail get details, and on request PMI, of their own. buildOccurrenceTree drives this: it ranks
 * the details by depth below the root dittos, flushes them from the shallowest down, then with
 * unique PMI adds texts naming the ditto that leads to a face or edge. Copies are appended at the
 * block's count, so entities are passed around as slot indexes, and pointers are fetched again
 * after the block may have grown. The clone methods read settings and text history that the driver
 * sets first. Splitting solids is a separate entry using the same slot handling.
 */
#include "jt/pmi/generic_gco_manager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/face.h"
#include "gco/records/edge.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"

namespace {

// Attribute codes. The two ORIG codes go on copies and hold the slot index of the direct source;
// the view code holds the index of a PMI the view shows. AT texts are comma-separated, with a
// keyword followed by its number, as in "FACE,12".
constexpr int32_t kOrigDetailId = 40012;
constexpr int32_t kOrigDittoId = 40011;
constexpr int32_t kBomLeafNode = 40005;
constexpr int32_t kViewVisiblePmi = 30301;
constexpr int32_t kAtType = 8884;

// A negative slot id marks an entity that the walks pass over. The record is not tested, so
// callers pair this with a typed lookup.
bool live(gco_block* b, int id) {
  gco_slot* s = gco_slot_at(b, id);
  return s && s->header && s->id >= 0;
}

gco::ditto* ditto_at(gco_block* b, int id) { return gco_record_of<gco::ditto>(b, id, GCO_DITTO); }
gco::detail* detail_at(gco_block* b, int id) { return gco_record_of<gco::detail>(b, id, GCO_DETAIL); }

// Returns a copy, so a caller can append slots or rebuild the same detail's list while looping
// over the result.
std::vector<int> members_of(gco_block* b, int detail) {
  std::vector<int> ids;
  if (gco::detail* d = detail_at(b, detail))
    for (int k = 0; d->ent_ids && k < d->num_ents; ++k) ids.push_back(d->ent_ids[k]);
  return ids;
}

// The -1 for an entity that is no ditto lets flushDetail compare the result with a detail index
// without a type test of its own.
int detail_of(gco_block* b, int ditto) {
  gco::ditto* d = ditto_at(b, ditto);
  return d ? d->detail_id : -1;
}

// The chain holds just the path being walked, as callers pop on the way back. A detail placed
// twice side by side is therefore no cycle; one met below itself is.
bool on_chain(const std::vector<int>& chain, int detail) {
  if (std::find(chain.begin(), chain.end(), detail) == chain.end()) return false;
  progress_error("Generic GCO MGR :Error - detail %d places itself through its dittos\n", detail);
  return true;
}

std::string tag_text(gco_block* b, int id) {
  std::string t;
  get_tag_attr(b, id, t);
  return t;
}

// A new slot at the block's count with header and record.
void put_slot(gco_slot& s, int type, int slot_id, void* record) {
  // The slot must already lie within the capacity; raising the block's count is left to the
  // caller.
  s.id = slot_id;
  s.second_id = -1;
  s.header = create_entity_header(600, type, 0, 'm', 'y', 'y', 'g');
  s.record = record;
}

// Array new matches the delete[] used when such a text is replaced. The extra byte takes the
// terminator.
char* new_text(const std::string& s) {
  char* t = new char[s.size() + 1];
  std::memcpy(t, s.c_str(), s.size() + 1);
  return t;
}

// Indexes of the text attributes of the code present now.
std::vector<int> text_attrs(gco_block* b, int id, int32_t code) {
  // Callers may read values[0].t without testing the list, though the pointer itself can be null.
  // Attributes added after the call are not in the result.
  std::vector<int> out;
  attributes* list = slot_attributes(b, id);
  for (int k = 0; list && k < list->count; ++k)
    if (list->items[k].code == code && list->items[k].kind == 't' && list->items[k].count >= 1 && list->items[k].values)
      out.push_back(k);
  return out;
}

}  // namespace

void Generic_GCO_Manager::setGcoBlock(gco_block* b) {
  block_ = b;
  next_free_slot_ = b ? b->count : 0;
}

void Generic_GCO_Manager::reserveSlots() {
  if (!block_) return;
  // Grows ahead of need: 950 of 1000 slots used leaves 50, below 100, so 1000 more are requested;
  // with 6000 used the step is a fifth, 1200. The outcome is not checked here, so the appending
  // methods test the capacity again and ask for one slot.
  const int free_slots = block_->capacity - block_->count;
  if (block_->capacity < 1000 || free_slots < 100)
    grow_gco_block(block_, block_->count > 5000 ? block_->count / 5 : 1000);
}

int Generic_GCO_Manager::isEntityOfType(int id, int type) {
  if (id == -1) return 0;
  gco_slot* s = gco_slot_at(block_, id);
  if (!s || !s->header || !s->record) return 0;
  // Type -1 accepts whatever type the header has. Unlike live, a negative slot id does not
  // disqualify the entity.
  return type == -1 || s->header->type == type ? 1 : 0;
}

int Generic_GCO_Manager::hasSubDittos(int id) {
  // Takes a ditto or a detail and looks one level down, which is enough to tell a branch from a
  // leaf.
  const int detail = isEntityOfType(id, GCO_DITTO) ? detail_of(block_, id) : id;
  for (int m : members_of(block_, detail))
    if (live(block_, m) && ditto_at(block_, m)) return 1;
  return 0;
}

void Generic_GCO_Manager::listDetails(std::vector<int>* out) {
  out->clear();
  for (int i = 0; block_ && i < block_->count; ++i)
    if (live(block_, i) && detail_at(block_, i)) out->push_back(i);
}

void Generic_GCO_Manager::setDetailMembers(int detail, const std::vector<int>& members) {
  gco_slot* s = gco_slot_at(block_, detail);
  if (!detail_at(block_, detail)) return;
  std::vector<int32_t> ids(members.begin(), members.end());
  // The new record is made before the old one is freed, so a failure leaves the detail with its
  // former list.
  gco::detail* rebuilt = create_detail(2700, static_cast<int>(ids.size()), ids.data());
  if (!rebuilt) {
    progress_error("Generic GCO MGR :Error - member list of detail %d not set\n", detail);
    return;
  }
  auto* old = static_cast<gco::detail*>(s->record);
  free_detail(&old);
  s->record = rebuilt;
  // Root dittos are those marked 'n'. Marking members 'g' keeps the depth search and the printed
  // tree from starting at them.
  for (int m : members)
    if (isEntityOfType(m, GCO_DITTO)) block_->slots[m].header->subordinate = 'g';
}

void Generic_GCO_Manager::addItemToDetail(int detail, int item) {
  if (!isEntityOfType(detail, GCO_DETAIL)) {
    progress_error("Generic_GCO_Manager::addItemToDetail - Expected Detail Id %d\n", detail);
    return;
  }
  // The record is rebuilt with one more entry; an item that is already a member would be listed
  // twice. The subordinate mark below goes on the detail, not on the item.
  std::vector<int> members = members_of(block_, detail);
  members.push_back(item);
  gco::detail* rebuilt = create_detail(2700, static_cast<int>(members.size()), members.data());
  if (!rebuilt) {
    progress_error("Generic_GCO_Manager::addItemToDetail - Expected Detail Id %d\n", detail);
    return;
  }
  auto* old = static_cast<gco::detail*>(block_->slots[detail].record);
  free_detail(&old);
  block_->slots[detail].record = rebuilt;
  block_->slots[detail].header->subordinate = 'g';
}

// Searches depth-first for a ditto that places a. A level entered adds one to depth and a failed
// level takes it back: started at -1, a detail placed by a root ditto gets 0, one placed inside
// that detail gets 1, and an unreachable one stays at -1.
int Generic_GCO_Manager::find_depth(int a, int s, int* depth, std::vector<int>& chain) {
  *depth += 1;
  std::vector<int> dittos;
  // Search start -1 stands for the level above the details, so the root dittos are tried instead
  // of a member list.
  if (s == -1) {
    for (int i = 0; i < block_->count; ++i)
      if (live(block_, i) && ditto_at(block_, i) && block_->slots[i].header->subordinate == 'n') dittos.push_back(i);
  } else if (!on_chain(chain, s)) {
    for (int m : members_of(block_, s))
      if (live(block_, m) && ditto_at(block_, m)) dittos.push_back(m);
  }
  // Pushed even when s was just found on the chain, which keeps the pop below balanced; the ditto
  // list is empty in that case.
  if (s != -1) chain.push_back(s);
  bool found = false;
  for (int r : dittos) {
    const int b = detail_of(block_, r);
    // The first path that leads to a ends the search, so the depth is that of this path and need
    // not be the smallest.
    if (b == a || (b >= 0 && find_depth(a, b, depth, chain) == 1)) {
      found = true;
      break;
    }
  }
  if (s != -1) chain.pop_back();
  if (found) return 1;
  *depth -= 1;
  return 0;
}

int Generic_GCO_Manager::findDetailDepth(int a, int s, int* depth) {
  std::vector<int> chain;
  return find_depth(a, s, depth, chain);
}

// Returns the slot index of an empty detail with the source's tag, or -1 when no slot could be
// had. Filling it is the caller's task.
int Generic_GCO_Manager::new_detail_like(int a) {
  reserveSlots();
  if (block_->count >= block_->capacity && grow_gco_block(block_, 1) != 0) return -1;
  const int c = block_->count;
  put_slot(block_->slots[c], GCO_DETAIL, 1, create_detail(0));
  block_->count = c + 1;
  const std::string tag = tag_text(block_, a);
  progress_debug("Generic GCO MGR :\t\tNew detail created for %s\n", tag.c_str());
  add_tag_attr(block_, c, tag.c_str());
  add_int_attribute_k_u(block_, c, kOrigDetailId, "ORIG_DETAIL_ID", a, ATTR_KNOWN);
  return c;
}

int Generic_GCO_Manager::copy_pmi_slot(int source, int detail) {
  reserveSlots();
  if (block_->count >= block_->capacity && grow_gco_block(block_, 1) != 0) return -1;
  const int n = block_->count;
  // The copy is made just beyond the count, which is raised on success alone, so a failed copy
  // never enters the block's range.
  if (copy_gco_data(block_, source, block_->slots, n) != 0) return -1;
  block_->count = n + 1;
  progress_debug("New Detail [%d] has unique PMI [%d]\n", detail, n);
  return n;
}

// Root-level views that show a copied PMI are told about its copy.
void Generic_GCO_Manager::tell_views(int below, const std::vector<int>& sources, const std::vector<int>& copies,
                                     const char* node_kind) {
  // The two lists run in parallel: copies[p] was made from sources[p]. A view keeps its entry for
  // the source and gains one for the copy.
  for (int j = 0; j < below; ++j) {
    gco_slot& s = block_->slots[j];
    if (!s.header || s.header->type != GCO_VIEW_3D || s.header->subordinate != 'n') continue;
    attributes* list = s.attrs;
    // Fixed before the loop, because the loop adds entries to the same list.
    const int present = list ? list->count : 0;
    for (int k = 0; k < present; ++k) {
      const attribute& a = block_->slots[j].attrs->items[k];
      if (a.code != kViewVisiblePmi || a.kind != 'i' || a.count < 1 || !a.values) continue;
      // Taken by value, since adding an attribute below may move the items that a refers to.
      const int shown = a.values[0].i;
      for (size_t p = 0; p < sources.size(); ++p) {
        if (shown != sources[p]) continue;
        progress_debug("Update View [%d] Assoicated to New PMI [%d] - %s\n", j, copies[p], node_kind);
        add_int_attribute_k_u(block_, j, kViewVisiblePmi, "view_visible_pmi", copies[p], ATTR_KNOWN);
      }
    }
  }
}

// Copies a detail without sub-dittos for ditto v. PMI members get new slots; other members, such
// as geometry, stay shared between both details, as does a PMI whose copy fails.
int Generic_GCO_Manager::cloneLeafDetail(int a, int v) {
  const int c = new_detail_like(a);
  if (c < 0) return -1;
  std::vector<int> members = members_of(block_, a);
  std::vector<int> sources, copies;
  for (size_t k = 0; k < members.size(); ++k) {
    if (!isEntityOfType(members[k], GCO_DIMENSION2)) continue;
    const int n = copy_pmi_slot(members[k], c);
    if (n < 0) continue;
    // The copy names the geometry as the detail does, not as its first occurrence.
    auto found = prefixed_.find(members[k]);
    // The source PMI may already carry the first occurrence's prefix. If "FACE,12" became
    // "DITTO,57,FACE,12", the copy is set back to "FACE,12"; otherwise the prefix for v would be
    // skipped, as the text already contains "DITTO".
    if (found != prefixed_.end())
      for (int i : text_attrs(block_, n, kAtType)) {
        char*& t = block_->slots[n].attrs->items[i].values[0].t;
        for (const auto& [now, before] : found->second)
          if (t && now == t) {
            delete[] t;
            t = new_text(before);
            break;
          }
      }
    sources.push_back(members[k]);
    copies.push_back(n);
    members[k] = n;
  }
  setDetailMembers(c, members);
  if (unique_pmi_ && !copies.empty()) tell_views(c, sources, copies, "Leaf Node");
  // The new detail is passed explicitly because v still refers to the old one; flushDetail
  // repoints it after this returns.
  updatePMIGeomAttrToInstance(v, c);
  // The first occurrence keeps the original detail, and its PMI is prefixed once a second
  // occurrence has shown up. From the third on the field is -1.
  if (first_occurrence_ditto_ != -1) updatePMIGeomAttrToInstance(first_occurrence_ditto_, -1);
  return c;
}

int Generic_GCO_Manager::cloneBranchDetail(int a) {
  const int c = new_detail_like(a);
  if (c < 0) return -1;
  if (has_attr_code(block_, a, kBomLeafNode) == -2)
    add_int_attribute_k_u(block_, c, kBomLeafNode, "BOM LEAF NODE", 1, ATTR_KNOWN);
  if (!unique_pmi_) return c;
  std::vector<int> sources, copies;
  for (int m : members_of(block_, a)) {
    if (!isEntityOfType(m, GCO_DIMENSION2)) continue;
    const int n = copy_pmi_slot(m, c);
    if (n < 0) continue;
    sources.push_back(m);
    copies.push_back(n);
  }
  // This replaces the whole list, so it has to run before clone_occurrence adds the sub-dittos to
  // the new detail.
  setDetailMembers(c, copies);
  tell_views(c, sources, copies, "Sub Assy Node");
  return c;
}

// With b at -1 the copy places the same detail as its source. Its slot id is its own slot index.
int Generic_GCO_Manager::cloneDitto(int a, int b) {
  gco::ditto* src = ditto_at(block_, a);
  if (!src) return -1;
  reserveSlots();
  if (block_->count >= block_->capacity && grow_gco_block(block_, 1) != 0) return -1;
  // Looked up again because the block may have grown since the first lookup.
  src = ditto_at(block_, a);
  const int n = block_->count;
  put_slot(block_->slots[n], GCO_DITTO, n, create_ditto(2710, b == -1 ? src->detail_id : b, src->scale, src->transform));
  block_->count = n + 1;
  add_tag_attr(block_, n, tag_text(block_, a).c_str());
  if (block_->slots[a].attrs) {
    if (!block_->slots[n].attrs) block_->slots[n].attrs = create_attributes(0);
    merge_attributes(&block_->slots[n].attrs, &block_->slots[a].attrs);
  }
  add_int_attribute_k_u(block_, n, kOrigDittoId, "ORIG_DITTO_ID", a, ATTR_KNOWN);
  return n;
}

// Has two modes. With branch set, ditto b gets a fresh copy of the detail that a places, filled
// with clones of its sub-dittos. Without it, a itself is cloned into the detail that b places.
int Generic_GCO_Manager::clone_occurrence(int a, int b, int branch, std::vector<int>& chain) {
  if (b == -1) return -1;
  // Read before anything changes: flushDetail passes the same ditto as a and b, and b is repointed
  // below.
  const int D = detail_of(block_, a);
  if (branch) {
    if (on_chain(chain, D)) return -1;
    const int c = cloneBranchDetail(D);
    if (c < 0) return -1;
    progress_debug("Generic GCO MGR :NEW: Ditto -> Detail - %d\n", b);
    // Must precede the recursion, as the nested calls find the detail to fill through b.
    if (gco::ditto* bd = ditto_at(block_, b)) bd->detail_id = c;
    chain.push_back(D);
    for (int m : members_of(block_, D))
      if (ditto_at(block_, m)) clone_occurrence(m, b, 0, chain);
    chain.pop_back();
    return c;
  }
  if (hasSubDittos(a)) {
    const int n = cloneDitto(a, -1);
    if (n < 0) return -1;
    progress_debug("Generic GCO MGR :NEW:  Ditto %d -> %d\n", a, n);
    // Done while n still places the old detail; the branch call that follows gives n its own copy,
    // which makes the cloning deep.
    addItemToDetail(detail_of(block_, b), n);
    clone_occurrence(a, n, 1, chain);
  } else {
    // A leaf ditto's clone keeps the old detail. It becomes a further occurrence of that leaf, to
    // be dealt with when the leaf is flushed.
    const int n = cloneDitto(a, -1);
    if (n < 0) return -1;
    progress_debug("Generic GCO MGR :NEW: Leaf Ditto %d -> OLD Detail %d    (parent %d)\n", n, D, b);
    progress_debug("Generic GCO MGR :NEW:  Ditto %d -> %d\n", a, n);
    addItemToDetail(detail_of(block_, b), n);
  }
  // Without branch this is the normal result as well, and the calls made from within this method
  // ignore it.
  return -1;
}

int Generic_GCO_Manager::cloneOccurrence(int a, int b, int branch) {
  std::vector<int> chain;
  return clone_occurrence(a, b, branch, chain);
}

// The first live ditto that places detail a keeps it; later ones are repointed to copies. Branches
// are copied in depth, leaves just when clone_leaves_ is set.
void Generic_GCO_Manager::flushDetail(int a) {
  first_occurrence_ditto_ = -1;
  // Fixed before cloning, so dittos appended during the loop are not visited in this pass.
  const int n = block_->count;
  int count = 0;
  for (int k = 0; k < n; ++k) {
    if (!live(block_, k) || detail_of(block_, k) != a) continue;
    ++count;
    if (count == 1) {
      first_occurrence_ditto_ = k;
      continue;
    }
    // The second occurrence has already had the first one's PMI texts prefixed, so that need not
    // be repeated.
    if (count >= 3) first_occurrence_ditto_ = -1;
    if (hasSubDittos(k)) {
      progress_debug("Generic GCO MGR :---- Multi occurrence %d of det %d at ditto %d\n", count, a, k);
      const int c = cloneOccurrence(k, k, 1);
      if (c == -1 || !isEntityOfType(c, GCO_DETAIL)) {
        progress_error("Expected new branch DETAIL !!! %d\n", c);
        // The ditto keeps its old detail.
        if (gco::ditto* d = ditto_at(block_, k)) d->detail_id = a;
      } else if (!isEntityOfType(k, GCO_DITTO)) {
        progress_error("Expected parent DITTO !!! %d\n", k);
      } else {
        progress_debug("Generic GCO MGR :LINK: old ditto %d -> new branch (detail) %d\n", k, c);
        ditto_at(block_, k)->detail_id = c;
      }
    } else {
      progress_debug("Generic GCO MGR :---- Multi occurrence skip leaf node %d\n", a);
      if (clone_leaves_) {
        const int c = cloneLeafDetail(a, k);
        // On failure the ditto goes on placing the shared detail.
        if (c >= 0) ditto_at(block_, k)->detail_id = c;
        progress_debug("Generic GCO MGR :Leaf Ditto %d -> Detail %d clone\n", k, c);
      }
    }
  }
}

// Puts the ditto's slot id in front of the AT texts of the detail's PMI: for slot id 57, "FACE,12"
// becomes "DITTO,57,FACE,12". A d of -1 means the detail that the ditto places now.
int Generic_GCO_Manager::updatePMIGeomAttrToInstance(int g, int d) {
  progress_debug("updatePMIGeomAttrToInstance - >>> ditto %d\n", g);
  if (!isEntityOfType(g, GCO_DITTO)) return 0;
  if (d == -1) d = detail_of(block_, g);
  progress_debug("updatePMIGeomAttrToInstance - detail %d\n", d);
  for (int p : members_of(block_, d)) {
    if (!isEntityOfType(p, GCO_DIMENSION2)) continue;
    progress_debug("updatePMIGeomAttrToInstance - PMI %d\n", p);
    for (int k : text_attrs(block_, p, kAtType)) {
      attribute& at = block_->slots[p].attrs->items[k];
      const std::string old = at.values[0].t ? at.values[0].t : "";
      // Makes a repeated call harmless: a text that already names a ditto is left as it is.
      if (old.find("DITTO") != std::string::npos) continue;
      progress_debug("\torig value AT-ATTR  = %s\n", old.c_str());
      const std::string text = "DITTO," + std::to_string(block_->slots[g].id) + "," + old;
      delete[] at.values[0].t;
      at.values[0].t = new_text(text);
      // Kept for cloneLeafDetail, which looks up the exact new text to get back the old one.
      prefixed_[p].push_back({text, old});
      progress_debug("\tnew value  AT-ATTR  = %s\n", text.c_str());
    }
  }
  progress_debug("updatePMIGeomAttrToInstance - <<< ditto %d\n", g);
  return 1;
}

// Returns the ditto whose detail holds the geometry directly, not the ditto the search began with,
// or -1. Geometry is matched on the slot's id, not on its index.
int Generic_GCO_Manager::find_geom_parent(int g, int e, char kind, std::vector<int>& chain) {
  const int d = detail_of(block_, g);
  const std::vector<int> members = members_of(block_, d);
  if (d < 0 || members.empty()) return -1;
  if (on_chain(chain, d)) return -1;
  chain.push_back(d);
  int found = -1;
  for (int m : members) {
    gco_slot* s = gco_slot_at(block_, m);
    if (!s || !s->header || !s->record) continue;
    const int t = s->header->type;
    if ((t == GCO_EDGE || t == GCO_FACE) && s->id == e) found = g;
    // A hit inside a nested ditto gives that deeper ditto; a miss gives -1 and the loop goes on to
    // the next member.
    if (t == GCO_DITTO) found = find_geom_parent(m, e, kind, chain);
    if (t == GCO_BSOLID || t == GCO_OSOLID) {
      auto* sol = static_cast<gco::bsolid*>(s->record);
      const int nf = sol->nshells > 0 && sol->nfaces ? sol->nfaces[0] : 0;
      for (int k = 0; k < nf && sol->faceid && found < 0; ++k) {
        gco_slot* fs = gco_slot_at(block_, sol->faceid[k]);
        if (!fs) continue;
        if (kind == 'f' && fs->id == e) found = g;
        // For an edge the match is made through the edge uses of faces whose slot id is not
        // negative.
        if (kind != 'e' || fs->id < 0) continue;
        gco::face* f = gco_record_of<gco::face>(block_, sol->faceid[k], GCO_FACE);
        for (int u = 0; f && u < face_edge_use_count(f) && found < 0; ++u) {
          gco_slot* es = gco_slot_at(block_, f->edgeptr[u]);
          if (f->edgeptr[u] > 0 && es && es->id == e) found = g;
        }
      }
    }
    if (found >= 0) break;
  }
  chain.pop_back();
  return found;
}

int Generic_GCO_Manager::findGeomParentDitto(int g, int e, char kind) {
  progress_debug("findGeomParentDitto for geom HeId %d\n", e);
  if (!isEntityOfType(g, GCO_DITTO)) return -1;
  std::vector<int> chain;
  return find_geom_parent(g, e, kind, chain);
}

// Returns -1 without a block. Depths are worked out for the whole block before the first clone is
// made.
int Generic_GCO_Manager::buildOccurrenceTree(int clone_leaves, int unique_pmi) {
  if (!block_) return -1;
  clone_leaves_ = clone_leaves;
  unique_pmi_ = unique_pmi;
  prefixed_.clear();
  next_free_slot_ = block_->count;
  // Listed once, so details created while flushing are not flushed themselves. One that no root
  // ditto reaches keeps depth -1 and is passed over.
  std::vector<int> details;
  listDetails(&details);
  std::vector<int> depth(details.size(), -1);
  int max_depth = -1;
  for (size_t i = 0; i < details.size(); ++i) {
    int d = -1;
    findDetailDepth(details[i], -1, &d);
    depth[i] = d;
    max_depth = std::max(max_depth, d);
  }
  // Shallow details go first because flushing a branch appends dittos to deeper details. With A
  // placed twice and leaf L inside A, flushing A makes a second ditto of L, which flushing L then
  // finds.
  for (int k = 0; k <= max_depth; ++k)
    for (size_t i = 0; i < details.size(); ++i) {
      if (depth[i] != k) continue;
      progress_debug("Generic GCO MGR :************************* Flush Detail - %s (%d) depth %d\n",
                     tag_text(block_, details[i]).c_str(), details[i], k);
      flushDetail(details[i]);
    }
  next_free_slot_ = block_->count;
  if (!unique_pmi) return 0;
  // Dittos get their slot index as id before the texts below are built, since those texts name
  // dittos by slot id.
  for (int j = 0; j < block_->count; ++j)
    if (isEntityOfType(j, GCO_DITTO)) block_->slots[j].id = j;
  for (int j = 0; j < block_->count; ++j) {
    if (!isEntityOfType(j, GCO_DITTO)) continue;
    for (int p : members_of(block_, detail_of(block_, j))) {
      if (!isEntityOfType(p, GCO_DIMENSION2) || !block_->slots[p].attrs) continue;
      // Collected before any are added, so the new texts are not parsed in turn.
      std::vector<std::string> texts;
      for (int k : text_attrs(block_, p, kAtType)) {
        const char* t = block_->slots[p].attrs->items[k].values[0].t;
        texts.push_back(t ? t : "");
      }
      for (const std::string& text : texts) {
        std::vector<std::string> pieces;
        size_t at = 0;
        for (;;) {
          const size_t comma = text.find(',', at);
          pieces.push_back(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
          if (comma == std::string::npos) break;
          at = comma + 1;
        }
        // A keyword needs a following piece as its number. "DITTO,57,FACE,12" gives four pieces;
        // the third is the keyword and 12 the id searched for. If ditto 80 holds that face,
        // "DITTO,80,FACE,12" is added.
        for (size_t q = 0; q + 1 < pieces.size(); ++q) {
          const bool edge = pieces[q].find("EDGE") != std::string::npos;
          const bool face = !edge && pieces[q].find("FACE") != std::string::npos;
          if (!edge && !face) continue;
          const int e = std::atoi(pieces[q + 1].c_str());
          const int t = findGeomParentDitto(j, e, edge ? 'e' : 'f');
          if (t < 0) continue;
          const std::string value =
              "DITTO," + std::to_string(block_->slots[t].id) + (edge ? ",EDGE," : ",FACE,") + std::to_string(e);
          add_text_attribute_k_u(block_, p, kAtType, "AT_TYPE", value.c_str(), ATTR_KNOWN);
        }
      }
    }
  }
  return 0;
}

void Generic_GCO_Manager::print_branch(int detail, int level, std::vector<int>& chain) {
  if (on_chain(chain, detail)) return;
  chain.push_back(detail);
  // Four blanks per level, capped so that deep trees do not produce endless lines.
  const std::string indent(std::min(4 * level, 1023), ' ');
  for (int m : members_of(block_, detail)) {
    if (!live(block_, m) || !ditto_at(block_, m)) continue;
    progress_debug("Generic GCO MGR :%s--%s (%d ->%d)\n%s|\n", indent.c_str(), tag_text(block_, m).c_str(), m,
                   detail_of(block_, m), indent.c_str());
    print_branch(detail_of(block_, m), level + 1, chain);
  }
  chain.pop_back();
}

void Generic_GCO_Manager::printOccurrenceTree(const char* title) {
  progress_debug("Generic GCO MGR :---- %s ----\n", title ? title : "");
  if (!block_) return;
  for (int r = 0; r < block_->count; ++r) {
    if (!live(block_, r) || !ditto_at(block_, r) || block_->slots[r].header->subordinate != 'n') continue;
    const int d = detail_of(block_, r);
    gco_slot* ds = gco_slot_at(block_, d);
    progress_debug("Generic GCO MGR :%s GCO ID (%d ->%d) he_id (%d ->%d)\n|\n", tag_text(block_, r).c_str(), r, d,
                   block_->slots[r].id, ds ? ds->id : -1);
    std::vector<int> chain;
    print_branch(d, 1, chain);
  }
}

int Generic_GCO_Manager::addSingleFaceSolid(int f) {
  reserveSlots();
  if (block_->count >= block_->capacity && grow_gco_block(block_, 1) != 0) return -1;
  const int n = block_->count;
  // One shell with one face. The record is a bsolid, while the slot's type says open solid.
  const int32_t one = 1, face = f;
  put_slot(block_->slots[n], GCO_OSOLID, 1, create_bsolid(2400, 0, 1, &one, &face));
  block_->count = n + 1;
  next_free_slot_ = block_->count;
  // The face belongs to its new solid.
  if (gco::face* fr = gco_record_of<gco::face>(block_, f, GCO_FACE)) fr->solid = n;
  return n;
}

int Generic_GCO_Manager::separateComplexFaces(int s, int target, int n) {
  if (!isEntityOfType(s, GCO_BSOLID) && !isEntityOfType(s, GCO_OSOLID)) return -1;
  // The record is cast to bsolid below, so its own type is checked besides the header's.
  if (gco_record_rec_type(block_, s) != GCO_BSOLID) return -1;
  int32_t colour_system = 0, colour_number = 0;
  const bool coloured = get_colour_attr(block_, s, &colour_system, &colour_number) == 0;
  std::vector<int> made;
  // Returns false when no slot could be had; with an edge limit the face then stays in its solid.
  auto split_off = [&](int face) {
    const int id = addSingleFaceSolid(face);
    if (id < 0) return false;
    add_tag_attr(block_, id, ("Solid_face_" + std::to_string(face)).c_str());
    if (coloured) set_colour_attr(block_, id, colour_system, colour_number);
    made.push_back(id);
    return true;
  };
  auto* sol = static_cast<gco::bsolid*>(block_->slots[s].record);
  const int total = bsolid_face_count(sol);
  if (total < 0) return -1;
  bool changed = false;
  int kept = -1;
  if (n > 1) {
    // Working copies: a face that leaves lowers its shell's count, one that stays goes to faces.
    // Shells of 6 and 2 faces that lose one from the first become 5 and 2, with 7 faces listed.
    std::vector<int32_t> counts(sol->nfaces, sol->nfaces + sol->nshells), faces;
    int at = 0;
    for (int sh = 0; sh < sol->nshells; ++sh) {
      const int nf = sol->nfaces[sh];
      for (int k = 0; k < nf; ++k) {
        const int f = sol->faceid[at + k];
        gco_slot* fs = gco_slot_at(block_, f);
        gco::face* fr = gco_record_of<gco::face>(block_, f, GCO_FACE);
        if (fs && fs->id >= 0 && fr && face_edge_use_count(fr) > n && split_off(f)) {
          --counts[sh];
          progress_debug("Seperate complex Face %d  edge cout > %d\n", f, n);
          changed = true;
          continue;
        }
        faces.push_back(f);
      }
      // faceid is one flat list over the shells, so the offset moves by the original count, not
      // the lowered one.
      at += nf;
    }
    if (changed) {
      gco::bsolid* rebuilt = create_bsolid(2400, 0, sol->nshells, counts.data(), faces.data());
      if (rebuilt) {
        free_bsolid(&sol);
        block_->slots[s].record = rebuilt;
      }
      block_->slots[s].header->type = GCO_OSOLID;
    }
  } else {
    for (int k = 0; k < total; ++k) {
      const int f = sol->faceid[k];
      gco_slot* fs = gco_slot_at(block_, f);
      if (!fs || fs->id < 0) continue;
      // The first face with a slot id that is not negative stays; without one the solid is left
      // unchanged.
      if (kept < 0) {
        kept = f;
        continue;
      }
      split_off(f);
      // split_off can grow the block, so the record is fetched from the slot again.
      sol = static_cast<gco::bsolid*>(block_->slots[s].record);
    }
    if (kept >= 0) {
      const int32_t one = 1, face = kept;
      gco::bsolid* rebuilt = create_bsolid(2400, 0, 1, &one, &face);
      if (rebuilt) {
        free_bsolid(&sol);
        block_->slots[s].record = rebuilt;
      }
      block_->slots[s].header->type = GCO_OSOLID;
    }
  }
  // Target -1 makes the new solids top-level entities. A target detail has its member list
  // replaced by them, not extended.
  if (target == -1) {
    for (int id : made) block_->slots[id].header->subordinate = 'n';
  } else if (isEntityOfType(target, GCO_DETAIL)) {
    setDetailMembers(target, made);
  }
  return 0;
}

Generic_GCO_Manager* getGenericGcoManager() {
  static Generic_GCO_Manager* manager = new Generic_GCO_Manager;
  return manager;
}
