/*
 * Takes mirror and scale factors out of dittos and multiplies them into copied geometry. The pass
 * starts at standalone dittos with parent factor 1; process_ditto_mirror_scale carries the product
 * of factors down the tree and has a copy made where that product is not 1. A table shared by the
 * whole pass lets later dittos reuse a copy, and a chain of open details stops cycles. Details
 * that lose their last ditto are merely marked during the walk and cleared after it, because a
 * ditto on one of their copies can still lead back to them as a source.
 */
#include "jt/geometry/mirror_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/block_copy.h"
#include "gco/detail_copy.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"
#include "geometry/blocks/block_transform.h"

namespace {

constexpr double kFactorTol = 1e-5;
constexpr double kZeroFactor = 1e-6;
constexpr int32_t kDetailScaleCode = 445700;
constexpr int32_t kViewVisiblePmiCode = 30301;
constexpr int32_t kTagCode = 1001;

bool live(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  return s && s->id >= 0 && s->header;
}

gco::ditto* ditto_at(gco_block* block, int id) { return gco_record_of<gco::ditto>(block, id, GCO_DITTO); }
gco::detail* detail_at(gco_block* block, int id) { return gco_record_of<gco::detail>(block, id, GCO_DETAIL); }

// The sign carries the mirror and the size the scale: the matrix diag(-1, 1, 1) with scale 2 gives
// -2.
double factor_of(const gco::ditto* d) {
  double det = 0;
  matrix_determinant3(d->transform, &det);
  return det * d->scale;
}

// Touches the nine matrix entries, not the translation in entries 9 to 11. Callers pass the factor
// divided by the ditto's scale, which is the determinant, so a mirroring matrix of determinant -1
// becomes a rotation.
void divide_matrix(gco::ditto* d, double r) {
  for (int k = 0; k < 9; ++k) d->transform[k] /= r;
  d->scale = 1.0;
}

// A copy of the list, so callers can append slots or clear members while they loop over it. Empty
// when the slot holds no detail.
std::vector<int> member_ids(gco_block* block, int detail) {
  std::vector<int> ids;
  if (gco::detail* d = detail_at(block, detail))
    for (int k = 0; d->ent_ids && k < d->num_ents; ++k) ids.push_back(d->ent_ids[k]);
  return ids;
}

// Whether a live ditto other than `except` places the detail.
bool used_by_other(gco_block* block, int detail, int except) {
  for (int i = 0; i < block->count; ++i) {
    if (i == except || !live(block, i)) continue;
    gco::ditto* d = ditto_at(block, i);
    if (d && d->detail_id == detail) return true;
  }
  return false;
}

// Like used_by_other, over every ditto slot with a record, live or not.
bool any_other_ditto_slot(gco_block* block, int detail, int except) {
  // Removal needs this wider test: a ditto in a slot that is not live still refers to the detail
  // through its record.
  for (int i = 0; i < block->count; ++i) {
    if (i == except) continue;
    gco::ditto* d = ditto_at(block, i);
    if (d && d->detail_id == detail) return true;
  }
  return false;
}

bool on_chain(const std::vector<int>& chain, int detail) {
  if (std::find(chain.begin(), chain.end(), detail) == chain.end()) return false;
  progress_error("Error - detail %d places itself through its dittos\n", detail);
  return true;
}

std::string tag_of(gco_block* block, int id, bool* found = nullptr) {
  char buffer[1024] = {0};
  const bool ok = copy_tag_attr(block, id, buffer, sizeof buffer) == 0;
  if (found) *found = ok;
  return ok ? std::string(buffer) : std::string();
}

// The scale text of a factor: "%.6f", nudged up past a run of 9s, trailing zeros cut but
// never the first two characters.
std::string scale_text(double F) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", F);
  std::string s = text;
  // Keeps a value just under a round one from printing as a run of 9s: 2.499999 becomes 2.500000
  // and then 2.5. A whole number keeps its point, so 3 gives "3.".
  if (s.size() > 4 && s.compare(s.size() - 3, 3, "999") == 0) {
    std::snprintf(text, sizeof text, "%.6f", F + 1.1e-6);
    s = text;
  }
  while (s.size() > 2 && s.back() == '0') s.pop_back();
  return s;
}

// The value of the detail's last DETAIL_SCALE attribute; false when it has none.
bool last_detail_scale(gco_block* block, int detail, double* value) {
  bool found = false;
  int index = -1;
  while (find_next_attribute(block, detail, kDetailScaleCode, &index) == 0) {
    double v = 0;
    int n = 1;
    if (get_attr_doubles(block, detail, index, &n, &v) == 0 && n >= 1) {
      *value = v;
      found = true;
    }
  }
  return found;
}

// The scratch copy's entities as the block holds them: second id the GCO id copied from,
// the detail's own members standalone ('n'), what they use 'g'.
void mark_copy_sources(gco_block* block, int detail, gco_block* scratch) {
  // Slot 0 of the scratch block is the detail itself, so pairing starts at slot 1. It relies on
  // the scratch copy holding the marked entities in ascending id order; a different order would
  // record wrong sources and break the PMI linking later.
  int lo = 0, hi = 0;
  if (get_detail_id_range(block, detail, &lo, &hi) != 0) return;
  std::vector<int> map((size_t)(hi - lo + 1), 0);
  if (mark_detail_members(block, detail, lo, map) != 0) return;
  const std::vector<int> members = member_ids(block, detail);
  int k = 1;
  for (size_t j = 0; j < map.size(); ++j) {
    const int id = lo + (int)j;
    if (!map[j] || id == detail || id < 0 || id >= block->count) continue;
    if (k >= scratch->count) break;
    gco_slot& s = scratch->slots[k++];
    s.second_id = id;
    // Vertices and edges keep the mark they were copied with.
    if (s.header && s.header->type != GCO_VERTEX && s.header->type != GCO_EDGE)
      s.header->subordinate = std::find(members.begin(), members.end(), id) != members.end() ? 'n' : 'g';
  }
}

// ---- PMI re-linking of a copy ----

struct linked {
  int second = 0;
  int id = 0;
};

// Views are taken from the detail itself only, PMI entities also from the details its dittos
// place. In both, second is the slot's second id, which mark_copy_sources set to the id copied
// from.
void walk_views_pmi(gco_block* block, int detail, bool direct, std::vector<linked>* views, std::vector<linked>* pmi,
                    std::vector<int>& chain) {
  if (on_chain(chain, detail)) return;
  chain.push_back(detail);
  for (int id : member_ids(block, detail)) {
    gco_slot* s = gco_slot_at(block, id);
    if (!s || !s->header) continue;
    const int t = s->header->type;
    if (t == GCO_VIEW_3D && direct) views->push_back({s->second_id, id});
    if (t == GCO_DIMENSION2 && s->second_id >= 0) pmi->push_back({s->second_id, id});
    if (t == GCO_DITTO)
      if (gco::ditto* d = ditto_at(block, id)) walk_views_pmi(block, d->detail_id, false, views, pmi, chain);
  }
  chain.pop_back();
}

struct pmi_group {
  int key = 0;
  std::vector<int> ids;  // ascending
};

// Binary search, so the groups must be in ascending key order without duplicates, as
// adjust_detail_pmi_attrs builds them.
int find_pmi_group(const std::vector<pmi_group>& groups, int key) {
  int lo = 0, hi = static_cast<int>(groups.size()) - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    if (groups[mid].key == key) return mid;
    if (groups[mid].key < key) lo = mid + 1;
    else hi = mid - 1;
  }
  return -1;
}

// The member of the group a view takes: the one before the first member above the view
// (none when that is the first), else the last.
int choose_member(const pmi_group& g, int view) {
  if (g.ids.size() == 1) return g.ids[0];
  for (size_t k = 0; k + 1 < g.ids.size(); ++k) {
    if (g.ids[k] <= view) continue;
    return k == 0 ? -1 : g.ids[k - 1];
  }
  return g.ids.back();
}

// Points into the attribute itself so that the caller can overwrite the value in place; null when
// the attribute does not hold an integer.
int32_t* first_int(gco_block* block, int id, int index) {
  attributes* list = slot_attributes(block, id);
  if (!list || index < 0 || index >= list->count) return nullptr;
  attribute& a = list->items[index];
  if (a.kind != 'i' || a.count < 1 || !a.values) return nullptr;
  return &a.values[0].i;
}

// Replaces old ids by new ones on both ends of a link. Say view 310 was copied from 110 and PMI
// 320 from 120: the view's value 120 becomes 320, and in 320 the first value equal to 110 becomes
// 310. A value that matches no group is left alone.
void relink_view_visible_pmi(gco_block* block, const std::vector<linked>& views, const std::vector<pmi_group>& groups) {
  for (const linked& v : views) {
    int index = -1;
    while (find_next_attribute(block, v.id, kViewVisiblePmiCode, &index) == 0) {
      int32_t* value = first_int(block, v.id, index);
      if (!value) continue;
      const int g = find_pmi_group(groups, *value);
      if (g < 0) continue;
      const int q = choose_member(groups[g], v.id);
      if (q < 0) continue;
      *value = q;
      int back = -1;
      while (find_next_attribute(block, q, kViewVisiblePmiCode, &back) == 0) {
        int32_t* other = first_int(block, q, back);
        if (other && *other == v.second) {
          *other = v.id;
          break;
        }
      }
    }
  }
}

}  // namespace

int adjust_detail_pmi_attrs(gco_block* block, int old_detail, int new_detail) {
  if (member_ids(block, old_detail).empty() || member_ids(block, new_detail).empty()) return 0;
  std::vector<linked> views, pmi;
  std::vector<int> chain;
  walk_views_pmi(block, new_detail, true, &views, &pmi, chain);
  if (views.empty() || pmi.empty()) return 0;
  // Sorting by source id puts copies of the same entity side by side, which lets the loop below
  // form groups by comparing with the last key alone.
  std::stable_sort(pmi.begin(), pmi.end(), [](const linked& a, const linked& b) { return a.second < b.second; });
  std::vector<pmi_group> groups;
  for (const linked& p : pmi) {
    if (groups.empty() || groups.back().key != p.second) groups.push_back({p.second, {}});
    groups.back().ids.push_back(p.id);
  }
  for (pmi_group& g : groups) std::sort(g.ids.begin(), g.ids.end());
  relink_view_visible_pmi(block, views, groups);
  return 0;
}

// Works in a scratch block, so the old detail's geometry stays as it is for its other dittos. The
// ditto loses its factor here but still points at the old detail; the caller redirects it.
int copy_detail_mirror_scale(gco_block* block, int detail, const char* name, int ditto_id, double h, double P,
                             int* new_detail) {
  gco_block scratch;
  if (copy_detail_block(block, detail, &scratch) != 0) {
    progress_error("Error in processing copy of detail - gco id %d\n", detail);
    return -1;
  }
  mark_copy_sources(block, detail, &scratch);
  // The detail entity of the scratch copy is not the one used: a new detail is built below from
  // the entities that came back.
  if (scratch.count > 0 && scratch.slots[0].header) scratch.slots[0].header->type = 0;
  gco::ditto* a = ditto_at(block, ditto_id);
  // Read before divide_matrix sets the scale to 1, as the name further down needs the sign it had.
  const double s_old = a ? a->scale : 1.0;
  // For diag(-1, 1, 1), scale 2 and P 1, h is -2 and the divisor -2 / (1 * 2) = -1. The ditto
  // keeps diag(1, -1, -1), a half turn about x, and with geometry multiplied by -2 the placement
  // comes out as before.
  if (a) divide_matrix(a, h / (P * a->scale));
  gco_transform M;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) M.m[r][c] = r == c ? h : 0.0;
  transform_gco_block(&scratch, M);
  int result = 0;
  // What is appended from this slot on belongs to the copy; the member search below starts here.
  const int S = block->count;
  if (copy_gco_block(&scratch, block) != 0) {
    progress_error("Error in return copy detail - gco id %d\n", detail);
    result = -1;
  }
  release_scratch_block(&scratch);

  // The member dittos come back untransformed: their parents' factor reaches them later.
  for (int m : member_ids(block, detail)) {
    if (!ditto_at(block, m)) continue;
    if (block->count >= block->capacity && grow_gco_block(block, 1) != 0) return -1;
    const int top = block->count;
    // On failure the count is not raised, so the next member ditto takes the same slot.
    if (copy_gco_data(block, m, block->slots, top) != 0) {
      clear_gco_entity(block->slots, top);
      continue;
    }
    gco_slot& c = block->slots[top];
    // A source slot with a negative id would otherwise pass its state on to the copy.
    if (c.id < 0) c.id = 0;
    c.header->subordinate = 'n';
    block->count = top + 1;
  }
  std::vector<int32_t> members;
  // Mark 'n' has served to tell direct members from entities they use. Members now become 'g', or
  // they would count as standalone.
  for (int i = S; i < block->count; ++i) {
    gco_slot& s = block->slots[i];
    if (!s.header || !s.record || s.header->subordinate != 'n') continue;
    s.header->subordinate = 'g';
    members.push_back(i);
  }
  if (block->count >= block->capacity && grow_gco_block(block, 200) != 0) return -1;
  const int E = block->count;
  gco_slot& d = block->slots[detail];
  const int layer = d.header ? d.header->layer : 0;
  // The old detail may already carry the orphan mark, which the copy must not inherit.
  const int slot_id = d.id < 0 ? 0 : d.id;
  gco::detail* record = create_detail(2700, static_cast<int>(members.size()), members.data());
  entity_header* header = create_entity_header(600, GCO_DETAIL, layer, 'm', 'y', 'y', 'g');
  if (!record || !header) {
    // One of the two may have been made, so both are released before leaving.
    free_detail(&record);
    free_entity_header(&header);
    return -1;
  }
  gco_slot& e = block->slots[E];
  e.id = slot_id;
  e.second_id = -1;
  e.header = header;
  e.record = record;
  block->count = E + 1;

  std::string text = name ? name : "";
  // Dividing by the old scale leaves the sign of parent factor times determinant, so a negative
  // scale value alone does not add the suffix.
  if (h / s_old < 0) text += "-mirrored";
  const double F = std::fabs(h);
  const std::string scale = std::fabs(F - 1.0) > 1e-6 ? scale_text(F) : std::string();
  double g = 0;
  // The first copy records its factor on the old detail and gets no scale suffix. If that was 2
  // and a later copy needs 3, the name gets "-scale3.", which keeps the two apart.
  if (last_detail_scale(block, detail, &g)) {
    if (std::fabs(g - F) >= 1e-4 && !scale.empty()) text += "-scale" + scale;
  } else {
    add_double_attribute_k_u(block, detail, kDetailScaleCode, "DETAIL_SCALE", F, ATTR_KNOWN);
  }
  add_tag_attr(block, E, text.c_str());
  *new_detail = E;
  return result;
}

// Settles one ditto and then the dittos inside the detail it ends up placing. A ditto whose detail
// is missing is reported and passed over with 0, so the rest of the walk goes on.
int process_ditto_mirror_scale(gco_block* block, double P, int a, mirror_copy_table& table, std::vector<int>& chain) {
  gco::ditto* dt = ditto_at(block, a);
  if (!dt) return -1;
  int D = dt->detail_id;
  if (!detail_at(block, D)) {
    progress_error("Error - ditto %d places no detail (gco id %d)\n", a, D);
    return 0;
  }
  const double f = factor_of(dt);
  // The parent's geometry has grown by P, so the offset inside it must grow too: with P 2, an
  // offset of 10 becomes 20. This holds even if the ditto's own factor is 1.
  for (int k = 9; k < 12; ++k) dt->transform[k] *= P;
  progress_debug("Parent ditto %d detail %d parent det %f ditto det %f\n", a, D, P, f);
  double h = P * f;
  if (std::fabs(h - 1.0) > kFactorTol && std::fabs(h) > kZeroFactor) {
    // The ditto may already place a copy. Going back to the source multiplies h and P alike, so h
    // / P is still this ditto's own factor, and the new copy is made from the original rather than
    // from a copy.
    for (const mirror_copy_entry& e : table)
      if (e.new_detail == D) {
        D = e.old_detail;
        h *= e.factor;
        P *= e.factor;
      }
    if (on_chain(chain, D)) return -1;
    for (const mirror_copy_entry& e : table) {
      if (e.old_detail != D || std::fabs(e.factor - h) >= kFactorTol) continue;
      dt = ditto_at(block, a);
      dt->detail_id = e.new_detail;
      divide_matrix(dt, h / P / dt->scale);
      progress_info("Match previous new detail %d old detail %d and scale %f\n", e.new_detail, D, e.factor);
      // Asked after the ditto has been redirected. The mark changes the slot id only; the contents
      // stay until the end of the pass.
      if (!used_by_other(block, D, a)) block->slots[D].id = kOrphanDetailMark;
      return 0;
    }
    const bool shared = used_by_other(block, D, a);
    const std::string name = tag_of(block, D);
    int E = -1;
    if (copy_detail_mirror_scale(block, D, name.c_str(), a, h, P, &E) != 0) return -1;
    bool named = false;
    // Read back now, because the attribute list that holds this name is replaced by a copy of the
    // old detail's list below.
    const std::string new_name = tag_of(block, E, &named);
    if (!named) progress_error("Error - getting tag_name of new mirror/scale detail\n");
    if (attributes* own = slot_attributes(block, D)) {
      attributes* copy = copy_attributes(&own);
      if (copy) {
        if (named) {
          for (int k = 0; k < copy->count; ++k) {
            attribute& at = copy->items[k];
            if (at.code != kTagCode) continue;
            // The copied list still names the old detail. The text is owned by the attribute, so
            // the old string is deleted and a new array put in; the first TAG alone is treated.
            if (at.kind == 't' && at.count >= 1 && at.values && (!at.values[0].t || new_name != at.values[0].t)) {
              char* text = new char[new_name.size() + 1];
              std::copy(new_name.begin(), new_name.end(), text);
              text[new_name.size()] = 0;
              delete[] at.values[0].t;
              at.values[0].t = text;
            }
            break;
          }
        }
        // The list made with the copy is freed before its pointer is overwritten; the slot then
        // owns the new one.
        if (block->slots[E].attrs) free_attributes(&block->slots[E].attrs);
        block->slots[E].attrs = copy;
        // A detail without a TAG of its own would take the copy's name away.
        if (named) add_tag_attr(block, E, new_name.c_str());
      }
    }
    // Entered before the members are walked, so dittos deeper down can already find this copy.
    table.push_back({E, D, h});
    // Looked up again rather than through dt, since slots have been appended since then.
    ditto_at(block, a)->detail_id = E;
    if (named) progress_info("New detail id %d (old %d) created with name %s\n", E, D, new_name.c_str());
    if (!shared) block->slots[D].id = kOrphanDetailMark;
    // The old id goes on the chain, not the copy's. Ids are led back to their source before the
    // chain test, so a cycle running through copies is recognised too.
    chain.push_back(D);
    // The copied member dittos were left untransformed, so they get the full factor h as their
    // parent factor.
    for (int m : member_ids(block, E)) {
      if (!ditto_at(block, m)) continue;
      if (process_ditto_mirror_scale(block, h, m, table, chain) != 0) {
        chain.pop_back();
        return -1;
      }
    }
    chain.pop_back();
    if (!std::getenv("QV_NO_ADJUST_PMI_ATTRS")) adjust_detail_pmi_attrs(block, D, E);
    return 0;
  }
  // The parent's factor and the ditto's own cancel: P 2 with f 0.5 gives h 1. No copy is needed,
  // but the ditto's own factor must still be taken out, as the offset already carries P.
  if (std::fabs(f - 1.0) > kFactorTol && std::fabs(f) > kZeroFactor) {
    progress_info("Multi use => det %f pdet %f\n", f, P);
    divide_matrix(dt, f / dt->scale);
  }
  if (on_chain(chain, D)) return -1;
  chain.push_back(D);
  // This detail keeps its geometry, so its members start again from factor 1.
  for (int m : member_ids(block, D)) {
    if (!ditto_at(block, m)) continue;
    if (process_ditto_mirror_scale(block, 1.0, m, table, chain) != 0) {
      chain.pop_back();
      return -1;
    }
  }
  chain.pop_back();
  return 0;
}

namespace {
int remove_orphan(gco_block* block, int detail, std::vector<int>& chain) {
  if (on_chain(chain, detail)) return -1;
  chain.push_back(detail);
  for (int m : member_ids(block, detail)) {
    gco::ditto* d = ditto_at(block, m);
    if (!d) continue;
    const int C = d->detail_id;
    // Two member dittos may place the same detail: at the first one the other still counts and the
    // detail stays, and at the second it goes. The test runs before the ditto is cleared, hence
    // the exception for m.
    if (detail_at(block, C) && !any_other_ditto_slot(block, C, m)) remove_orphan(block, C, chain);
    clear_gco_entity(block->slots, m);
    progress_info("Orphan detail ditto %d removed\n", m);
  }
  chain.pop_back();
  // Cleared after its members, whose ids are read from its record.
  const int r = clear_gco_entity(block->slots, detail);
  progress_info("Orphan detail %d removed\n", detail);
  return r;
}
}  // namespace

int remove_orphan_detail(gco_block* block, int detail) {
  std::vector<int> chain;
  return remove_orphan(block, detail, chain);
}

int make_mirror_scale_details(gco_block* block) {
  // Fixed before the pass, so slots appended by copies are not taken as starting points; they are
  // reached through the details that hold them.
  const int N = block->count;
  int moving = 0, details = 0;
  for (int i = 0; i < N; ++i) {
    if (!live(block, i)) continue;
    if (gco::ditto* d = ditto_at(block, i))
      if (std::fabs(factor_of(d) - 1.0) > kFactorTol) ++moving;
    if (detail_at(block, i)) ++details;
  }
  if (moving == 0 || details == 0) return 0;
  mirror_copy_table table;
  table.reserve((size_t)(moving + 1) * (size_t)details);
  for (int i = 0; i < N; ++i) {
    if (!live(block, i) || !ditto_at(block, i) || block->slots[i].header->subordinate != 'n') continue;
    // A fresh chain for each starting ditto, while the table is kept across them so that copies
    // are shared.
    std::vector<int> chain;
    if (process_ditto_mirror_scale(block, 1.0, i, table, chain) != 0) return -1;
  }
  // Runs to the current count, as a copied detail can be marked as well.
  for (int i = 0; i < block->count; ++i) {
    gco_slot& s = block->slots[i];
    if (s.id == kOrphanDetailMark && s.header && s.header->type == GCO_DETAIL && s.record) remove_orphan_detail(block, i);
  }
  return 0;
}
