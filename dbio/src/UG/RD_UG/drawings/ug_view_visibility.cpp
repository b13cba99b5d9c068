/*
 * Works out which gco ids are shown in a view and appends the result to the view as a bitmask.
 * view_visible_pmi goes slot by slot, asking the per-view states first, then the PMI references or
 * the tag list, and finally the layer mask. create_view_vis_attr goes tag by tag and sets the
 * matching slots' bits without a layer test. Both fill a local buffer through set_bit and extend
 * an edge's bit to its curve; the first also enters dittos. A layer mask has to be on the view
 * before view_visible_pmi runs, or layers 1 to 256 all count as shown.
 */
#include "dbio/src/UG/RD_UG/drawings/ug_view_visibility.h"

#include <algorithm>
#include <new>
#include <vector>

#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/edge.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf.h"

namespace {

constexpr int kAllLayers = 256;
constexpr int kOriginalLayer = 9999;  // a component shown on its own layers

// Only this exact option value turns these messages on; another nonzero value leaves them off.
bool diags() { return nx_read_options.rddim_diags == 271197; }

// Ids taken from attributes and records pass through here, so one outside the block becomes a null
// pointer instead of an index.
const gco_slot* slot(const gco_block* block, int id) {
  return block && id >= 0 && id < block->count ? &block->slots[id] : nullptr;
}

// The -1 for an empty slot lets callers compare types without testing slot and header first.
int type_of_slot(const gco_block* block, int id) {
  const gco_slot* s = slot(block, id);
  return s && s->header ? s->header->type : -1;
}

const attributes* attrs_of(const gco_block* block, int id) {
  const gco_slot* s = slot(block, id);
  return s ? s->attrs : nullptr;
}

// The integer values of an attribute, or none when it is of another kind.
const attribute_value* ints_of(const attribute& a, int need) {
  // need is the lowest value count accepted; with 3, the caller may read x[0] to x[2].
  return a.kind == 'i' && a.values && a.count >= need ? a.values : nullptr;
}

void set_bit(unsigned char* bits, int nbits, int i) {
  // Ids past the mask are dropped silently, which lets callers pass a curve or member id without
  // comparing it with nbits.
  if (!bits || i < 0 || i >= nbits) return;
  // Id 10 falls in byte 1 at position 2 from the left, so the bit set is 0x20.
  bits[i / 8] |= static_cast<unsigned char>(1u << (7 - i % 8));
}

bool plain_layer_pass(int layer, const int32_t* mask, int count) {
  // Layers count from 1 and the mask from 0: with 256 entries, layer 256 reads mask[255], while 0
  // and 257 fail. An entry must be exactly 1 to pass.
  return layer >= 1 && layer <= count && mask[layer - 1] == 1;
}

// The per-view state entries of an entity for view V: 1 shown, 0 hidden, -1 undecided. An
// entry of another model view counts when `other` says so (given its state and the view slot).
template <typename Other>
int walk_view_states(const gco_block* block, int id, int view_id, Other other) {
  const attributes* l = attrs_of(block, id);
  const gco_slot* v = slot(block, view_id);
  int state = -1;
  for (int k = 0; l && l->items && k < l->count; ++k) {
    const attribute& a = l->items[k];
    if (a.code != ATTR_CODE_OBJ_3D_VIEW_VIS) continue;
    const attribute_value* x = ints_of(a, 3);
    if (!x) continue;
    const int vs = x[0].i;
    // Besides filtering bad references, this guarantees that slot(block, vs) and its header exist,
    // which the dereference below and the callbacks rely on.
    if (type_of_slot(block, vs) != GCO_VIEW_3D) {
      progress_debug("INFO : QV_GCO_OBJ_3D_VIEW_VIS attr gco_id = %d is not a view\n", vs);
      continue;
    }
    // The view's own entry decides at once, and state 2 counts as shown just like 1. Both the gco
    // id and the stored tag must match. Entries of other views can only set 0 and the loop
    // continues, so an own entry further on still wins.
    if (vs == view_id && v && x[1].i == v->id) return x[2].i > 0 ? 1 : 0;
    if (other(x[2].i, *slot(block, vs))) state = 0;
  }
  return state;
}

int edge_curve(const gco_block* block, int id) {
  const gco_slot* s = slot(block, id);
  if (!s || !s->header || s->header->type != GCO_EDGE || !s->record) return -1;
  return static_cast<const gco::edge*>(s->record)->curvid;
}

void enable_edge_curve(const gco_block* block, int nbits, int id, const char* view_name,
                       unsigned char* bits) {
  const int curve = edge_curve(block, id);
  // The curve follows its edge without a state or layer check of its own; the caller has already
  // settled that the edge is shown.
  if (curve < 0) return;
  set_bit(bits, nbits, curve);
  if (diags())
    progress_debug("UG curve entity GCO id %d (for edge %d) GCO id %d enabled in view %s \n",
                   curve, block->slots[id].id, id, view_name);
}

int ditto_members(gco_block* block, int nbits, int ditto_id, int view_id, const char* view_name,
                  unsigned char* bits, const int32_t* mask, int mask_count,
                  std::vector<int>& path) {
  const gco_slot* d = slot(block, ditto_id);
  if (!d || !d->header || d->header->type != GCO_DITTO || !d->record) return -1;
  if (std::find(path.begin(), path.end(), ditto_id) != path.end()) return 0;  // a loop
  // A ditto may point to a detail or a group, and both records are read through gco::detail below.
  const gco_slot* det = slot(block, static_cast<const gco::ditto*>(d->record)->detail_id);
  if (!det || !det->header || !det->record ||
      (det->header->type != GCO_DETAIL && det->header->type != GCO_GROUP))
    return 0;
  // path holds the dittos being expanded at this moment, not all those seen. Taking the id off
  // again at the end means a ditto reached through two separate parents is expanded both times,
  // and only one that contains itself is stopped.
  path.push_back(ditto_id);
  const auto* detail = static_cast<const gco::detail*>(det->record);
  for (int k = 0; k < detail->num_ents && detail->ent_ids; ++k) {
    const int m = detail->ent_ids[k];
    const gco_slot* s = slot(block, m);
    if (!s || !s->header || s->header->realm != 'm' || s->header->type == GCO_VIEW_3D ||
        s->header->visible != 'y')
      continue;
    // Stricter than the test for top-level entities: an entry of another view with state 1 or 2
    // hides the member, unless this view has its own. A member without entries gives -1 and counts
    // as shown.
    const int state = walk_view_states(block, m, view_id,
                                       [](int st, const gco_slot&) { return st > 0; });
    const bool visible = state != 0;
    // There is no exception for layer 9999 here, so with a 256-entry mask such a member is left
    // out.
    if (!visible || !plain_layer_pass(s->header->layer, mask, mask_count)) continue;
    progress_debug("INFO : gco id %d (type %d) is ", m, s->header->type);
    progress_debug("visible in view (%d) '%s'\n", view_id, view_name);
    progress_debug("GCO id %d GCO type %d\n", m, s->header->type);
    set_bit(bits, nbits, m);
    progress_debug("GCO id %d (type %d) enabled in view %s \n", m, s->header->type, view_name);
    // The nested ditto's own bit is already set; the shared path goes along so that loops across
    // levels are noticed.
    if (s->header->type == GCO_DITTO)
      ditto_members(block, nbits, m, view_id, view_name, bits, mask, mask_count, path);
    if (s->header->type == GCO_EDGE) enable_edge_curve(block, nbits, m, view_name, bits);
  }
  path.pop_back();
  return 0;
}

bool listed(const std::vector<tag_t>& tags, long long tag) {
  // The cast would turn a negative id into a large tag, so the sign of the wide value is tested as
  // well.
  return std::find(tags.begin(), tags.end(), static_cast<tag_t>(tag)) != tags.end() && tag > 0;
}

// Where a PMI entity of tag g stands in the list: itself, or its occurrence pair.
int pmi_position(const std::vector<tag_t>& tags, tag_t g) {
  auto at = [&tags](tag_t t) {
    auto it = std::find(tags.begin(), tags.end(), t);
    return it == tags.end() ? -1 : static_cast<int>(it - tags.begin());
  };
  // A direct hit comes first. Otherwise the first pair naming g settles it: for tags {50, 70} and
  // a pair of occurrence 70 and prototype 31, g = 31 gives position 1. Later pairs are not tried
  // when that pair has neither tag in the list.
  if (int p = at(g); p >= 0) return p;
  for (const ug_pmi_occurrence& o : ug_read_state.pmi_occurrences) {
    if (o.occurrence != g && o.prototype != g) continue;
    for (size_t k = 0; k < tags.size(); ++k)
      if (tags[k] == o.occurrence || tags[k] == o.prototype) return static_cast<int>(k);
    return -1;
  }
  return -1;
}

bool has_visible_pmi_ref(const gco_block* block, int id, int view_id) {
  const attributes* l = attrs_of(block, id);
  for (int k = 0; l && l->items && k < l->count; ++k) {
    const attribute& a = l->items[k];
    const attribute_value* x = ints_of(a, 1);
    // The reference holds the view's gco id, as view_visible_pmi writes it, not the NX tag.
    if (a.code == ATTR_CODE_VIEW_VISIBLE_PMI && x && x[0].i == view_id) return true;
  }
  return false;
}

bool in_list(nx_list_p list, const std::vector<tag_t>& tags) {
  int n = 0;
  if (UF_MODL_ask_list_count(list, &n) != 0) return false;
  for (int k = 0; k < n; ++k) {
    tag_t t = NULL_TAG;
    // An item that cannot be fetched is skipped and the search goes on.
    if (UF_MODL_ask_list_item(list, k, &t) == 0 && listed(tags, t)) return true;
  }
  return false;
}

// A solid body counts only when one of its faces, or else one of its edges, is listed.
bool body_counts(tag_t body, const std::vector<tag_t>& tags) {
  // Each list is owned here and deleted once searched. A failed query is reported and treated as
  // finding nothing, so a failure on the faces still leaves the edges to decide.
  nx_list_p faces = nullptr;
  bool found = false;
  if (report_uf_error("Error getting faces for UG body in create_view_vis_attr",
                      UF_MODL_ask_body_faces(body, &faces)) == 0)
    found = in_list(faces, tags);
  if (faces) UF_MODL_delete_list(&faces);
  if (found) return true;
  nx_list_p edges = nullptr;
  if (report_uf_error("Error getting edges for UG body in create_view_vis_attr",
                      UF_MODL_ask_body_edges(body, &edges)) == 0)
    found = in_list(edges, tags);
  if (edges) UF_MODL_delete_list(&edges);
  return found;
}

}  // namespace

int find_view_vis_state(int, gco_block* block, int gco_id, int view_id) {
  const attributes* l = attrs_of(block, gco_id);
  for (int k = 0; l && l->items && k < l->count; ++k) {
    const attribute& a = l->items[k];
    const attribute_value* x = ints_of(a, 3);
    // Compares the view's gco id alone, without the tag check of walk_view_states, and returns the
    // stored state unchanged, so 2 stays distinct from 1.
    if (a.code == ATTR_CODE_OBJ_3D_VIEW_VIS && x && x[0].i == view_id) return x[2].i;
  }
  return -1;
}

int has_int_attr_value(gco_block* block, int index, int32_t code, int32_t value) {
  const attributes* l = attrs_of(block, index);
  for (int k = 0; l && l->items && k < l->count; ++k) {
    const attribute& a = l->items[k];
    // The count must be exactly 1: an array that merely starts with the value does not match.
    if (a.code == code && a.kind == 'i' && a.count == 1 && a.values && a.values[0].i == value)
      return -2;
  }
  return 0;
}

int add_view_layer_mask_attr(gco_block* block, int view_id, int n, const int32_t* values) {
  if (type_of_slot(block, view_id) != GCO_VIEW_3D) return -1;
  // The mask already present is kept and the new values are ignored.
  if (has_attr_code(block, view_id, ATTR_CODE_VIEW_3D_LAYMASK) != 0) return 1;
  return add_int_arr_attribute_u(block, view_id, ATTR_CODE_VIEW_3D_LAYMASK,
                                 "QV_GCO_VIEW_3D_LAYMASK", n, values);
}

int nx_type_matches_gco_type(tag_t tag, gco_block* block, int gco_id, int nx_type) {
  int want = 0;
  switch (nx_type) {
    case 2: want = GCO_POINT; break;
    case 3: want = GCO_STRING; break;
    case 5: case 6: want = GCO_CONIC; break;
    case 9: want = GCO_PCURVE; break;
    // Four NX types share one GCO type, so a match does not tell them apart.
    case 13: case 25: case 26: case 202: want = GCO_DIMENSION2; break;
    case 10: return 0;
    default:
      if (diags())
        progress_debug("Entity %d (UG type %d) has no matching GCO type\n",
                       static_cast<int>(tag), nx_type);
      return 0;
  }
  const int type = type_of_slot(block, gco_id);
  if (type != want) return 0;
  if (diags())
    progress_debug("Entity %d (type %d) matches gco id %d (type %d)\n", static_cast<int>(tag),
                   nx_type, gco_id, type);
  return 1;
}

int set_ditto_member_vis_bits(gco_block* block, int nbits, int ditto_id, int view_id,
                              const char* view_name, unsigned char* bits, const int32_t* mask,
                              int mask_count) {
  // A fresh path for each call, so loop detection spans one top-level ditto and everything below
  // it.
  std::vector<int> path;
  return ditto_members(block, nbits, ditto_id, view_id, view_name ? view_name : "", bits, mask,
                       mask_count, path);
}

int enable_entity_in_view_mask(gco_block* block, int nbits, int gco_id, int view_id,
                               const char* view_name, unsigned char* bits, const int32_t* mask,
                               int mask_count) {
  const char* name = view_name ? view_name : "";
  const int type = type_of_slot(block, gco_id);
  progress_debug("INFO : gco id %d (type %d) is ", gco_id, type);
  progress_debug("visible in view (%d) '%s'\n", view_id, name);
  progress_debug("GCO id %d GCO type %d\n", gco_id, type);
  // No visibility test is made for the entity itself; callers decide that first. The mask is used
  // only for the members of a ditto.
  set_bit(bits, nbits, gco_id);
  progress_debug("GCO id %d (type %d) enabled in view %s \n", gco_id, type, name);
  if (type == GCO_DITTO)
    set_ditto_member_vis_bits(block, nbits, gco_id, view_id, name, bits, mask, mask_count);
  if (type == GCO_EDGE) enable_edge_curve(block, nbits, gco_id, name, bits);
  return 0;
}

int view_visible_pmi(int n, gco_block* block, int view_id, const char* view_name, int n_tags,
                     const tag_t* tags) {
  if (n_tags <= 0 || !tags || !block) return 0;
  const char* name = view_name ? view_name : "";
  const std::vector<tag_t> visible(tags, tags + n_tags);
  // The view's layer mask, or every layer.
  std::vector<int32_t> mask;
  // Kept apart from the mask's contents because the PMI branch below treats a view without a mask
  // differently from one whose mask shows every layer. A layer attribute that is not integer
  // counts as no mask.
  bool has_mask = false;
  int index = -1;
  if (find_attr_by_code(block, view_id, ATTR_CODE_VIEW_3D_LAYMASK, &index) == 0) {
    const attribute& a = block->slots[view_id].attrs->items[index];
    if (const attribute_value* x = ints_of(a, 1)) {
      has_mask = true;
      for (int k = 0; k < a.count; ++k) mask.push_back(x[k].i);
    }
  }
  if (!has_mask) mask.assign(kAllLayers, 1);
  const int nbits = std::max(n, 0);
  std::vector<unsigned char> bits;
  try {
    bits.assign(static_cast<size_t>(bitmask_bytes(nbits)), 0);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  const int mcount = static_cast<int>(mask.size());
  auto final_pass = [&](int layer) {
    // Layer 9999 lies outside a 256-entry mask, so it passes only through the option.
    return plain_layer_pass(layer, mask.data(), mcount) ||
           (layer == kOriginalLayer && nx_read_options.use_assy_original_layer);
  };
  progress_read("\n");
  progress_read(" Processing Visible Objects in View '%s' based on entity AND layer visibility\n",
                name);
  progress_read("\n");
  progress_debug("All objects listed below are VISIBLE in this view\n");
  const int last = std::min(nbits, block->count);
  for (int i = 0; i < last; ++i) {
    const gco_slot& s = block->slots[i];
    const entity_header* h = s.header;
    if (!h || h->realm != 'm' || h->type == GCO_VIEW_3D || h->visible != 'y') continue;
    const bool ditto = h->type == GCO_DITTO, pmi = h->type == GCO_DIMENSION2;
    // Other subordinate entities are not judged on their own here; ditto members get their bits
    // when their ditto is entered.
    if (!(h->subordinate == 'n' || (ditto && h->subordinate == 'g') ||
          (pmi && h->subordinate == 'g' && nx_read_options.read_assy_pmi)))
      continue;
    const int layer = h->layer;
    // A ditto's component tag is kept negated in second_id: -420 stands for tag 420. For other
    // entities the -1 fails the sign test in listed.
    const long long component = ditto ? -static_cast<long long>(s.second_id) : -1;
    const int position = pmi ? pmi_position(visible, static_cast<tag_t>(s.id)) : -1;
    int state = walk_view_states(block, i, view_id, [](int st, const gco_slot& v) {
      // Another view hides the entity only if its state there is 2 and that view is itself not
      // subordinate; a plain 1 elsewhere leaves it undecided.
      return v.header->subordinate == 'n' && st == 2;
    });
    if (state < 0) {
      if (pmi && position >= 0) {
        state = 0;
        // An existing reference skips this layer check, though final_pass below still applies.
        if (has_visible_pmi_ref(block, i, view_id)) {
          state = 1;
        } else if (!has_mask || plain_layer_pass(layer, mask.data(), mcount)) {
          state = 1;
          // The link is written both ways, view id on the entity and entity id on the view. The
          // entity's half is what has_visible_pmi_ref finds if the same view is processed again.
          add_int_attribute_k_u(block, i, ATTR_CODE_VIEW_VISIBLE_PMI, "view_visible_pmi",
                                view_id, ATTR_KNOWN);
          add_int_attribute_k_u(block, view_id, ATTR_CODE_VIEW_VISIBLE_PMI, "view_visible_pmi",
                                i, ATTR_KNOWN);
        }
      } else {
        state = listed(visible, s.id) || (ditto && component > 0 && listed(visible, component))
                    ? 1
                    : 0;
      }
    }
    // The layer has the last word, even over an explicit per-view state of shown.
    if (state == 1 && final_pass(layer))
      enable_entity_in_view_mask(block, nbits, i, view_id, name, bits.data(), mask.data(),
                                 mcount);
  }
  if (append_view_vis_bitmask(block, view_id, nbits, bits.data()) != 0) {
    progress_error("Error creating view attribute ENTITY VISIBILITY DATA\n");
    return -1;
  }
  return 0;
}

int create_view_vis_attr(int nbits, gco_block* block, int view_id, const char* view_name,
                         const tag_t* tags, int n_tags) {
  // The view's slot is checked up front because the finished bitmask is appended to it.
  if (!block || nbits < 0 || !slot(block, view_id)) {
    progress_error("Error creating view attribute ENTITY VISIBILITY DATA\n");
    return -1;
  }
  const char* name = view_name ? view_name : "";
  std::vector<unsigned char> bits(static_cast<size_t>(bitmask_bytes(nbits)), 0);
  // A null tags pointer is fine with a count of 0, as the sheer range is then empty.
  const std::vector<tag_t> listed_tags(tags, tags + std::max(n_tags, 0));
  progress_read("\n");
  progress_read(" Processing Visible Objects in View %s\n", name);
  progress_read("\n");
  const int last = std::min(nbits, block->count);
  for (tag_t t : listed_tags) {
    int type = 0, subtype = 0;
    if (UF_OBJ_ask_type_and_subtype(t, &type, &subtype) != 0) {
      progress_error("error getting object type for UG entity %d\n", static_cast<int>(t));
      continue;
    }
    // A body listed without one of its faces or edges gets no bit: body 80 with faces 81 and 82
    // counts once 81 is in the list too.
    if (type == UF_solid_type && subtype == UF_solid_body_subtype &&
        !body_counts(t, listed_tags))
      continue;
    bool enabled = false;
    // There is no early exit, since several slots may carry the same tag and each needs its bit.
    for (int i = 0; i < last; ++i) {
      const gco_slot& s = block->slots[i];
      if (s.id != static_cast<int>(t) || !s.header) continue;
      if (diags())
        progress_debug("UG entity %d type %d, stype %d, GCO id %d GCO type %d\n",
                       static_cast<int>(t), type, subtype, i, s.header->type);
      set_bit(bits.data(), nbits, i);
      enabled = true;
      if (diags())
        progress_debug("UG entity %d GCO id %d enabled in view %s \n", static_cast<int>(t), i,
                       name);
      if (s.header->type == GCO_EDGE) enable_edge_curve(block, nbits, i, name, bits.data());
    }
    if (!enabled && diags())
      progress_debug("UG entity %d not enabled in view %s \n", static_cast<int>(t), name);
  }
  // Appended even when no bit was set, so a view that shows nothing still gets its mask.
  if (append_view_vis_bitmask(block, view_id, nbits, bits.data()) != 0) {
    progress_error("Error creating view attribute ENTITY VISIBILITY DATA\n");
    return -1;
  }
  return 0;
}
