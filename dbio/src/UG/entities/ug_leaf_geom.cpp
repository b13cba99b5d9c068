// Leaf-geometry restructuring: no instanced detail keeps both geometry and dittos.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "dbio/src/UG/entities/ug_block_rewrites.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/record_utils.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"

// Moves dittos out of details that also hold geometry, so that the geometry stays in the detail
// and the nested dittos become siblings of the ditto that placed them. process_geometry_nodes
// first proves that the details below the parent form no loop, then process_nodes walks down from
// ditto to detail to ditto. Where a detail must be split, split_ditto_transform supplies the
// placement that the moved dittos take over, and other dittos of the same detail receive copies.
// All changes are made in the block itself, which may grow on the way; this flag is set to 1 at
// the first split and is not cleared here.
int geometry_nodes_modified = 0;

namespace {

gco::ditto* ditto_at(gco_block* b, int id) { return gco_record_of<gco::ditto>(b, id, GCO_DITTO); }
gco::detail* detail_at(gco_block* b, int id) {
  return gco_record_of<gco::detail>(b, id, GCO_DETAIL);
}
// Slots with a negative id are passed over by the searches below.
bool live(gco_block* b, int id) {
  gco_slot* s = gco_slot_at(b, id);
  return s && s->id >= 0;
}
// The slot must exist and have a header, since neither is checked here.
char usage_of(gco_block* b, int id) { return b->slots[id].header->subordinate; }
void set_usage(gco_block* b, int id, char u) {
  if (gco_slot* s = gco_slot_at(b, id); s && s->header) s->header->subordinate = u;
}
bool diagnostics() { return std::getenv("QVL_DEBUG") != nullptr; }

// Text that is no number gives 0 from atoi, and that, like a negative value, becomes 1.
int alloc_factor() {
  const char* v = std::getenv("QVL_ALLOC_FACTOR");
  const int f = v ? std::atoi(v) : 1;
  return f < 1 ? 1 : f;
}

// The result is a copy, so a caller can change the detail's list while it goes through the
// members.
std::vector<int> members_of(gco_block* b, int detail_id) {
  const gco::detail* d = detail_at(b, detail_id);
  if (!d || !d->ent_ids || d->num_ents <= 0) return {};
  return std::vector<int>(d->ent_ids, d->ent_ids + d->num_ents);
}

// Replaces the detail's member list. 0, or -1 (list untouched) when memory runs out.
int set_members(gco_block* b, int detail_id, const std::vector<int>& ids) {
  gco::detail* d = detail_at(b, detail_id);
  if (!d) return -1;
  int32_t* fresh = nullptr;
  // The new array is filled before the old one is released, which is what keeps the list whole on
  // failure. An empty list is stored as a null pointer with count 0. The old array is released
  // with delete[], so it must come from new[].
  if (!ids.empty()) {
    fresh = new (std::nothrow) int32_t[ids.size()];
    if (!fresh) return -1;
    for (size_t k = 0; k < ids.size(); ++k) fresh[k] = ids[k];
  }
  delete[] d->ent_ids;
  d->ent_ids = fresh;
  d->num_ents = static_cast<int32_t>(ids.size());
  return 0;
}

void print_placement(const ditto_split& s) {
  for (int r = 0; r < 4; ++r)
    progress_debug(" %f  %f  %f \n", s.placement[3 * r], s.placement[3 * r + 1],
                   s.placement[3 * r + 2]);
}

// Places the ditto by the split transform; failures are reported and the ditto kept.
void place_ditto(gco_block* b, int ditto_id, const ditto_split& s, bool split_ok) {
  // A failed split leaves rc at -1 and is reported like a failed transform. The record's address
  // is taken from the block at this moment, because the slot array may have moved when the block
  // grew.
  int rc = -1;
  if (split_ok) rc = transform_object_ditto(&b->slots[ditto_id].record, s.placement,
                                            s.unit_matrix, s.factor);
  if (rc != 0) progress_error("Error %d from transform_object_ditto\n", rc);
}

// A copy of ditto src at the block's end (the caller made room): id and second id, header,
// relations, attributes and the ditto record. Its gco id, or -1 (nothing added).
int append_ditto_copy(gco_block* b, int src) {
  // Nothing grows in here, so the reference to the source slot stays valid until the copy is
  // stored.
  if (b->count >= b->capacity) return -1;
  gco_slot& s = b->slots[src];
  const auto* d = static_cast<const gco::ditto*>(s.record);
  gco_slot n;
  n.id = s.id;
  n.second_id = s.second_id;
  n.header = copy_entity_header(&s.header);
  if (check_gco_pointer(GCO_KIND_RELATIONS, &s.rels) == 0) n.rels = copy_relations(&s.rels);
  if (check_gco_pointer(GCO_KIND_ATTRIBUTES, &s.attrs) == 0) n.attrs = copy_attributes(&s.attrs);
  n.record = create_ditto(2710, d->detail_id, d->scale, d->transform);
  // A copy lacking its header or record, or relations or attributes that the source has, is given
  // up as a whole. The block's count has not moved yet, so no half-built slot becomes visible.
  if (!n.header || !n.record || (s.rels && !n.rels) || (s.attrs && !n.attrs)) {
    free_entity_header(&n.header);
    free_relations(&n.rels);
    free_attributes(&n.attrs);
    auto* r = static_cast<gco::ditto*>(n.record);
    free_ditto(&r);
    return -1;
  }
  const int id = b->count++;
  b->slots[id] = n;
  return id;
}

// Room for `extra` more slots. 0, or -1 after the fatal messages.
int make_room(gco_block* b, int k, int factor) {
  // The factor asks for more than this one step needs, so that later steps grow the block less
  // often. With 98 slots used of 100, 3 dittos and factor 2, need is 98 + 6 = 104 and the block
  // grows by 4. The sum is formed in 64 bits, so it can be compared with the largest int before it
  // is narrowed.
  const long long need = (long long)b->count + (long long)factor * k;
  if (b->capacity >= need) return 0;
  progress_warn("<WARNING> - attempting memory allocation for extra dittos\n");
  progress_info("   No of allocated entities = %d\n", b->capacity);
  progress_info("   No of actual    entities = %d\n", b->count);
  progress_info("   No of dittos = %d\n", k);
  if (factor > 1) progress_info("   User supplied allocation factor = %d\n", factor);
  if (need > 0x7fffffffLL || grow_gco_block(b, static_cast<int>(need - b->capacity)) != 0) {
    progress_error("Fatal Error - Failure to allocate memory to copy dittos\n");
    screen_message("Fatal Error - Failure to allocate memory to copy dittos\n");
    return -1;
  }
  progress_info("Success - memory allocation completed\n");
  return 0;
}

// Whether the detail reaches itself through the details its dittos instance. [out] where:
// the ditto that closes the loop.
bool reaches_itself(gco_block* b, int detail_id, int* where) {
  // A depth-first walk with its own stack, where path and stack grow and shrink together. Meeting
  // a detail in state 1 means it is still open above, hence a loop: A holds a ditto of B, B holds
  // one of A, and that second ditto is reported. A detail in state 2 is not walked again, so one
  // shared by many dittos costs a single visit.
  std::vector<char> state(b->count, 0);  // 1 on the current path, 2 done
  struct frame {
    std::vector<int> members;
    size_t next;
  };
  std::vector<int> path = {detail_id};
  std::vector<frame> stack = {{members_of(b, detail_id), 0}};
  state[detail_id] = 1;
  while (!stack.empty()) {
    if (stack.back().next >= stack.back().members.size()) {
      state[path.back()] = 2;
      path.pop_back();
      stack.pop_back();
      continue;
    }
    const int c = stack.back().members[stack.back().next++];
    const gco::ditto* d = ditto_at(b, c);
    if (!d || !detail_at(b, d->detail_id)) continue;
    const int inner = d->detail_id;
    if (state[inner] == 1) {
      *where = c;
      return true;
    }
    if (state[inner] == 0) {
      state[inner] = 1;
      path.push_back(inner);
      stack.push_back({members_of(b, inner), 0});
    }
  }
  return false;
}

// Handles ditto P, whose detail is D, with G a ditto of the detail that holds P, or -1. If D mixes
// geometry and dittos, the dittos move up to P's level; the walk then goes on through the dittos
// still in D. An error ends the walk at once, and changes made up to then stay in the block.
int process_nodes(int G, int P, gco_block* block) {
  const gco::ditto* pd = ditto_at(block, P);
  if (!pd || !block->slots[P].header) return -1;
  const int D = pd->detail_id;
  if (!detail_at(block, D)) return 0;  // instances nothing that could hold dittos
  const int N = block->count;
  const int factor = alloc_factor();
  const bool diags = diagnostics();
  std::string dname;
  get_tag_attr(block, D, dname);
  if (diags) {
    progress_debug("   <DIAGS> - num_ents in gco_data (in process_geometry_nodes) = %d\n", N);
    progress_debug("   <DIAGS> - parent ditto id = %d\n", P);
    progress_debug("   <DIAGS> - grandparent ditto id = %d\n", G);
  }

  std::vector<int> members = members_of(block, D);
  std::vector<int> dittos, rest;
  for (int m : members) (ditto_at(block, m) ? dittos : rest).push_back(m);
  const int k = static_cast<int>(dittos.size());

  // A nested P without a given G looks for the detail E that holds it and takes the first ditto of
  // E. Which ditto of E is found does not matter, since G later serves just to name E. If E has no
  // ditto, G stays -1 and D is left as it is.
  if (G == -1 && usage_of(block, P) == 'g' && k > 0) {
    const int E = find_detail_containing(block, N, P);
    if (E >= 0) G = find_ditto_of_detail(block, N, E);
  }

  const bool geometry = !members.empty() && detail_has_geometry(block, D);
  if (diags) {
    if (geometry)
      progress_debug("   <DIAGS> - Geometry exists for detail (%s)\n", dname.c_str());
    else
      progress_debug("   <DIAGS> - NO Geometry for detail (%s)\n", dname.c_str());
    progress_debug("   <DIAGS> - Detail %d contains %d entities\n", D, (int)members.size());
    std::string row;
    for (size_t m = 0; m < members.size(); ++m) {
      row += " " + std::to_string(members[m]);
      if (m % 10 == 9 || m + 1 == members.size()) {
        progress_debug("  %s\n", row.c_str());
        row.clear();
      }
    }
  }

  // Moving needs a destination: the top level when P has usage 'n', otherwise the detail that G
  // instances.
  if ((G >= 0 || usage_of(block, P) == 'n') && geometry && k > 0) {
    geometry_nodes_modified = 1;
    if (diags) {
      progress_debug("\n   >>>> - Detail %s, id %d has geometry and children \n", dname.c_str(), D);
      progress_debug("             ndittos = %d\n", k);
      for (int c : dittos)
        progress_debug("   <DIAGS> - ditto gco id %d to be <<MOVED>> from detail %d\n", c, D);
    }
    // Other dittos of D would lose the nested dittos once D's list is cut, so each one found here
    // gets its own copies. N is the count from before any copying, which keeps the copies
    // themselves out of this search. The copies must be made before the originals are placed by P
    // below, or they would carry P's placement as well as Q's.
    for (int Q = P + 1; Q < N; ++Q) {
      const gco::ditto* qd = ditto_at(block, Q);
      if (!qd || !live(block, Q) || qd->detail_id != D) continue;
      bool among_moved = false;
      for (int c : dittos) among_moved = among_moved || c == Q;
      if (among_moved) continue;
      if (diags) progress_debug("   <DIAGS> - %d extra dittos to be created\n", k);
      if (make_room(block, k, factor) != 0) return -1;
      ditto_split qs{};
      const bool qs_ok = split_ditto_transform(qd->transform, qd->scale, &qs) == 0;
      const char q_usage = usage_of(block, Q);
      // The copies go where Q is: to the top level for usage 'n', else into the detail that holds
      // Q. If no such detail takes them, they become top-level dittos after a warning.
      const int q_holder = q_usage == 'n' ? -1 : find_detail_containing(block, N, Q);
      for (int c : dittos) {
        if (diags) progress_debug("   <DIAGS> - creating ditto based on ditto %d\n", c);
        const int nc = append_ditto_copy(block, c);
        if (nc < 0) {
          progress_error("Fatal Error - Failure to allocate memory to copy dittos\n");
          return -1;
        }
        place_ditto(block, nc, qs, qs_ok);
        if (q_usage == 'n') {
          set_usage(block, nc, 'n');
        } else if (q_holder >= 0 && add_detail_member(block, q_holder, nc) == 0) {
          set_usage(block, nc, 'g');
        } else {
          progress_warn("   <Warning> - ditto %d is not referenced by any detail\n", Q);
          set_usage(block, nc, 'n');
        }
      }
    }
    // From here D holds no dittos, so the loop at the end finds nothing to follow in it.
    if (set_members(block, D, rest) != 0) {
      progress_error("Fatal Error - Failure to allocate memory to copy dittos\n");
      return -1;
    }
    ditto_split ps{};
    const bool ps_ok = split_ditto_transform(pd->transform, pd->scale, &ps) == 0;
    if (diags && ps_ok) print_placement(ps);
    // The originals serve P itself. With P at scale 2, no rotation and translation (10,0,0), a
    // nested ditto at (1,0,0) ends at (1,0,0) * 2 + (10,0,0) = (12,0,0).
    for (int c : dittos) place_ditto(block, c, ps, ps_ok);
    if (usage_of(block, P) == 'n') {
      for (int c : dittos) {
        if (diags) progress_debug("   <DIAGS> - setting ditto %d to USAGE_NORMAL\n", c);
        set_usage(block, c, 'n');
      }
    } else if (G == -1) {
      if (diags)
        progress_debug("   <DIAGS WARNING> - ditto %d is a USAGE_GENERATOR and grandparent ditto "
                       "is not supplied\n",
                       P);
    } else {
      // In a nested call G is the caller's parent ditto, so holder is the detail whose members the
      // caller is looping over. The moved dittos land at the end of that list and are visited
      // there in turn.
      const gco::ditto* gd = ditto_at(block, G);
      const int holder = gd ? gd->detail_id : -1;
      for (int c : dittos)
        if (!detail_at(block, holder) || add_detail_member(block, holder, c) != 0)
          progress_error("Error processing geometry nodes \n");
    }
  }

  // The member list may grow while the nested calls move dittos up into this detail.
  for (size_t m = 0;; ++m) {
    // The detail, its array and its length are fetched anew on every pass, since a nested call may
    // have changed them.
    const gco::detail* d = detail_at(block, D);
    if (!d || !d->ent_ids || m >= static_cast<size_t>(d->num_ents)) break;
    const int c = d->ent_ids[m];
    if (!ditto_at(block, c)) continue;
    if (diags) progress_debug("   <DIAGS> - calling process_geometry_nodes for gdit=%d, pdit=%d\n", P, c);
    const int rc = process_nodes(P, c, block);
    if (rc != 0) {
      progress_error("Error processing geometry nodes \n");
      return rc;
    }
  }
  return 0;
}

}  // namespace

// Looks at the types of the direct members and does not follow a ditto into its detail. A detail
// without members has no geometry.
bool detail_has_geometry(gco_block* block, int detail_id) {
  for (int m : members_of(block, detail_id)) {
    const int t = gco_slot_type(block, m);
    if ((t >= 1 && t <= 3) || (t >= 6 && t <= 9) || t == 22 || (t >= 25 && t <= 30)) {
      if (diagnostics()) progress_debug("   <DIAGS> - detail %d has attached geometry\n", detail_id);
      return true;
    }
  }
  return false;
}

// Gives the lowest slot id that fits. The search ends at the smaller of count and the block's own
// count, so a caller can pass an earlier count to leave out slots appended since.
int find_detail_containing(gco_block* block, int count, int gco_id) {
  if (!block) return -1;
  const int n = count < block->count ? count : block->count;
  for (int i = 0; i < n; ++i) {
    if (!live(block, i) || !detail_at(block, i)) continue;
    for (int m : members_of(block, i))
      if (m == gco_id) return i;
  }
  return -1;
}

int find_ditto_of_detail(gco_block* block, int count, int detail_id) {
  if (!block) return -1;
  const int n = count < block->count ? count : block->count;
  for (int i = 0; i < n; ++i) {
    const gco::ditto* d = ditto_at(block, i);
    if (d && live(block, i) && d->detail_id == detail_id) return i;
  }
  return -1;
}

// Splits scale * M into a size b and a matrix of unit size. With scale -2 and M the identity, b is
// 2, the placement is -2 times the identity and the unit matrix is -1 times it: the sign stays in
// the matrix and the factor is positive. Just the first row is measured, so M's rows are taken to
// be of equal length.
int split_ditto_transform(const double* transform, double scale, ditto_split* out) {
  if (!transform || !out) return -1;
  const double* M = transform;
  const double b = std::fabs(scale) * std::sqrt(M[0] * M[0] + M[1] * M[1] + M[2] * M[2]);
  // Written as a negated comparison so that a NaN is refused together with a vanishing size,
  // before the division by b.
  if (!(b >= 1e-12)) return -1;
  // The placement keeps M's row order: a ditto maps p to p M + T, so a nested translation t
  // goes to t s M + T.
  for (int i = 0; i < 9; ++i) {
    out->placement[i] = scale * M[i];
    out->unit_matrix[i] = scale / b * M[i];
  }
  for (int i = 0; i < 3; ++i) out->placement[9 + i] = M[9 + i];
  out->factor = b;
  // This is the determinant of M alone, without the scale.
  matrix_determinant3(M, &out->determinant);
  return 0;
}

int process_geometry_nodes(int grandparent, int parent, gco_block* block) {
  if (!block || !block->slots) return -1;
  const gco::ditto* pd = ditto_at(block, parent);
  if (!pd || !block->slots[parent].header) return -1;
  int where = -1;
  // The loop test has to come first, because process_nodes calls itself for nested dittos and has
  // no guard of its own.
  if (detail_at(block, pd->detail_id) && reaches_itself(block, pd->detail_id, &where)) {
    progress_error("ERROR : detail %d instances itself through ditto %d - geometry nodes not "
                   "processed\n",
                   pd->detail_id, where);
    return -1;
  }
  return process_nodes(grandparent, parent, block);
}
