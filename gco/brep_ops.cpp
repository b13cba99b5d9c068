/*
 * Works on a whole B-rep solid by following its links from faces to surfaces, edge uses, edges,
 * curves and vertices. walk_brep is the single traversal: it checks ids against the block and
 * hands members to a callback, which tracks a range, sets flags or collects ids. copy_brep_block
 * builds on two of those results: the id range sizes a flag table, marking fills it, and the flags
 * become the numbering used to rewrite links. The walk does not report the solid itself, so
 * callers handle it separately. A member shared by several faces is reported more than once, so
 * callbacks must tolerate duplicates.
 */
#include "gco/brep_ops.h"

#include <cstddef>
#include <cstdint>
#include <functional>

#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"

namespace {

enum member_role { ROLE_FACE, ROLE_SURFACE, ROLE_EDGE, ROLE_CURVE, ROLE_VERTEX };

const char* role_name(member_role role) {
  switch (role) {
    case ROLE_FACE: return "face";
    case ROLE_SURFACE: return "surface";
    case ROLE_EDGE: return "edge";
    case ROLE_CURVE: return "curve";
    default: return "vertex";
  }
}

// Gives 0 for a missing slot or header, so callers can pass the result of gco_slot_at straight in.
int header_type(const gco_slot* s) { return s && s->header ? (signed char)s->header->type : 0; }

// The solid's record when the slot holds a B-rep or open solid, else null.
gco::bsolid* solid_record(gco_block* block, int solid_id) {
  gco_slot* s = gco_slot_at(block, solid_id);
  const int type = header_type(s);
  if (!s || !s->record || (type != GCO_BSOLID && type != GCO_OSOLID)) return nullptr;
  gco::bsolid* b = static_cast<gco::bsolid*>(s->record);
  // An open solid differs only in its header type: its record must carry GCO_BSOLID as well, or it
  // is refused.
  return b->rec_type == GCO_BSOLID ? b : nullptr;
}

// The slot's record of the given type; null when the slot has none. *bad is set (and the
// link reported) when the id lies outside the block or the slot holds another type.
template <typename T>
T* linked_record(gco_block* block, int solid_id, int from, int id, int type, member_role role,
                 bool* bad) {
  gco_slot* s = gco_slot_at(block, id);
  if (!s) {
    progress_error("Error - B-rep solid %d: entity %d names %s %d outside the block\n",
                   solid_id, from, role_name(role), id);
    *bad = true;
    return nullptr;
  }
  // A slot without a record is not an error here: *bad stays as it was, and the caller only sees
  // that there is nothing to follow.
  if (!s->record) return nullptr;
  // Header type and the type stored at the start of the record must both match before the cast at
  // the end; either one alone could let a record be read with the wrong layout.
  if (header_type(s) != type || *static_cast<const int32_t*>(s->record) != type) {
    progress_error("Error - B-rep solid %d: entity %d names %s %d, which is of type %d\n",
                   solid_id, from, role_name(role), id, header_type(s));
    *bad = true;
    return nullptr;
  }
  return static_cast<T*>(s->record);
}

using member_visitor = std::function<void(int id, member_role role)>;

// Visits every member the solid names, checking each id before it is followed. 0, or -1
// when the slot is no solid or a link is bad (reported; the walk goes on for the rest).
int walk_brep(gco_block* block, int solid_id, const member_visitor& visit) {
  gco::bsolid* solid = solid_record(block, solid_id);
  if (!solid) {
    progress_error("Error - entity %d is not a B-rep solid\n", solid_id);
    return -1;
  }
  const int nfaces = bsolid_face_count(solid);
  if (nfaces < 0) {
    progress_error("Error - B-rep solid %d has inconsistent face counts\n", solid_id);
    return -1;
  }
  // Once set it is never cleared, so one bad link fails the walk even though later members are
  // still visited.
  bool bad = false;
  auto in_block = [&](int from, int id, member_role role) {
    if (gco_slot_at(block, id)) return true;
    progress_error("Error - B-rep solid %d: entity %d names %s %d outside the block\n", solid_id,
                   from, role_name(role), id);
    bad = true;
    return false;
  };
  for (int k = 0; k < nfaces; ++k) {
    const int fid = solid->faceid[k];
    gco::face* f =
        linked_record<gco::face>(block, solid_id, solid_id, fid, GCO_FACE, ROLE_FACE, &bad);
    if (!f) continue;
    visit(fid, ROLE_FACE);
    // Only the position of a surface id is checked, not its type, because the surface record is
    // not read here. Curve and vertex ids below are treated the same way.
    if (in_block(fid, f->surfid, ROLE_SURFACE)) visit(f->surfid, ROLE_SURFACE);
    const int nuses = face_edge_use_count(f);
    if (nuses < 0 || (nuses > 0 && !f->edgeptr)) {
      progress_error("Error - B-rep solid %d: face %d has inconsistent loop counts\n", solid_id,
                     fid);
      bad = true;
      continue;
    }
    for (int u = 0; u < nuses; ++u) {
      const int use = f->edgeptr[u];
      if (use == 0) continue;
      if (use < 0) {
        // -v is the lone vertex v; -INT_MIN has no vertex.
        const int vid = use == INT32_MIN ? -1 : -use;
        if (in_block(fid, vid, ROLE_VERTEX)) visit(vid, ROLE_VERTEX);
        continue;
      }
      if (!in_block(fid, use, ROLE_EDGE)) continue;
      gco::edge* e = linked_record<gco::edge>(block, solid_id, fid, use, GCO_EDGE, ROLE_EDGE, &bad);
      // The edge is reported even when e is null, so an edge slot without a record still counts as
      // a member; only its curve and vertices are left out.
      visit(use, ROLE_EDGE);
      if (!e) continue;
      if (in_block(use, e->curvid, ROLE_CURVE)) visit(e->curvid, ROLE_CURVE);
      for (int j = 0; j < 2; ++j)
        if (in_block(use, e->vertid[j], ROLE_VERTEX)) visit(e->vertid[j], ROLE_VERTEX);
    }
  }
  return bad ? -1 : 0;
}

// Frees every slot of a block built here and the array, whatever QV_DONT_FREE_BLOCK says:
// the block never reached the caller.
void discard_block(gco_block* b) {
  // Needs count to cover every slot that may own something, which is why copy_brep_block sets
  // count before it fills the first slot.
  for (int i = 0; b->slots && i < b->count; ++i) delete_gco_entity(b->slots, i);
  delete[] b->slots;
  *b = gco_block{};
}

// Ids, header, relations and attributes of src into dst. False when a copy failed.
bool copy_slot_parts(const gco_slot& src, gco_slot& dst) {
  // A negative id, such as the removed mark, becomes 0 in the copy. A positive id is carried over
  // as it stands and is not renumbered to the new slot index.
  dst.id = src.id > 0 ? src.id : 0;
  dst.second_id = src.second_id;
  gco_slot& s = const_cast<gco_slot&>(src);
  if (s.header && !(dst.header = copy_entity_header(&s.header))) return false;
  if (check_gco_pointer(GCO_KIND_RELATIONS, &s.rels) == 0 &&
      !(dst.rels = copy_relations(&s.rels)))
    return false;
  if (check_gco_pointer(GCO_KIND_ATTRIBUTES, &s.attrs) == 0 &&
      !(dst.attrs = copy_attributes(&s.attrs)))
    return false;
  return true;
}

// Types whose records are copied by copy_gco_data with no link rewritten afterwards. A type that
// holds ids of other entities needs its own branch in copy_brep_block instead.
bool is_copied_by_dispatch(int type) {
  switch (type) {
    case GCO_CONIC: case GCO_STRING: case GCO_PCURVE: case GCO_PSURFACE: case GCO_TCYLINDER:
    case GCO_SREVOLUTION: case GCO_RSURFACE: case GCO_PLANE: case GCO_CYLINDER: case GCO_CONE:
    case GCO_SPHERE: case GCO_TORUS:
      return true;
    default:
      return false;
  }
}

}  // namespace

int get_brep_id_range(gco_block* block, int solid_id, int* low, int* high) {
  if (!low || !high) return -1;
  // Starting both ends at the solid puts it inside the range although the walk does not visit it;
  // a solid without visited members gives low = high = solid_id.
  int lo = solid_id, hi = solid_id;
  const int rc = walk_brep(block, solid_id, [&](int v, member_role) {
    if (v < lo)
      lo = v;
    else if (v > hi)
      hi = v;
  });
  if (rc != 0 || lo < 0) return -1;
  *low = lo;
  *high = hi;
  return 0;
}

int mark_brep_members(gco_block* block, int solid_id, int offset, std::vector<char>& flags) {
  bool outside = false;
  const int rc = walk_brep(block, solid_id, [&](int id, member_role) {
    // The subtraction is done in 64 bits so that an extreme offset cannot overflow. With offset
    // 10, id 12 sets flags[2].
    const long long k = (long long)id - offset;
    if (k < 0 || k >= (long long)flags.size()) {
      outside = true;
      return;
    }
    flags[(size_t)k] = 1;
  });
  return rc != 0 || outside ? -1 : 0;
}

int copy_brep_block(gco_block* block, int solid_id, gco_block* out) {
  // A block that already has slots or a count is refused, since the final assignment would
  // overwrite its pointer.
  if (!out || out->slots || out->count != 0) return -1;
  int low = 0, high = 0;
  if (get_brep_id_range(block, solid_id, &low, &high) != 0) return -1;
  // Low is not negative once the range call succeeds, so the difference fits in an int and low + k
  // is a valid slot index.
  const size_t span = (size_t)(high - low) + 1;
  std::vector<char> used(span, 0);
  if (mark_brep_members(block, solid_id, low, used) != 0) return -1;
  std::vector<int> new_id(span, -1);
  int m = 0;
  // Numbers start at 1 because slot 0 is kept for the solid. For solid 10 with members 12 and 15,
  // span is 6, new_id[2] = 1, new_id[5] = 2 and m = 2, so the new block has 3 slots.
  for (size_t k = 0; k < span; ++k)
    if (used[k]) new_id[k] = ++m;
  // The bounds test comes before the lookup because some links, such as the faces of an edge, are
  // not checked by the walk. An id that was not marked gives -1.
  auto renumber = [&](int id) {
    return id >= low && id <= high ? new_id[(size_t)(id - low)] : -1;
  };

  gco_block nb;
  if (grow_gco_block(&nb, m + 1) != 0) {
    progress_error("Error in copy brep block - no memory for %d entities\n", m + 1);
    return -1;
  }
  nb.count = m + 1;
  nb.aux = -1;
  for (int i = 0; i < nb.count; ++i) nb.slots[i].id = nb.slots[i].second_id = 0;

  bool ok = true;
  for (size_t k = 0; k < span && ok; ++k) {
    if (!used[k]) continue;
    gco_slot& src = block->slots[(size_t)low + k];
    gco_slot& dst = nb.slots[new_id[k]];
    const int type = header_type(&src);
    if (!copy_slot_parts(src, dst)) {
      progress_error("Error in copy brep block - no memory for entity %d\n", (int)(low + k));
      ok = false;
      break;
    }
    if (is_copied_by_dispatch(type) && src.record) {
      gco_slot tmp;
      // The slot parts were already copied into dst, so only the record is taken from tmp. Its
      // pointer is cleared before tmp is deleted, otherwise dst would be left with a freed record.
      ok = copy_gco_data(&src, 0, &tmp, 0) == 0;
      if (ok) {
        dst.record = tmp.record;
        tmp.record = nullptr;
        tmp.id = 0;
        delete_gco_entity(&tmp, 0);
      }
    } else if (type == GCO_VERTEX && src.record) {
      // The vertex is built anew because its edge list can shrink: entries outside low..high are
      // dropped. With low 10 and high 15, a list of 5 and 12 keeps only 12, passed on under its
      // new number.
      const gco::vertex* v = static_cast<const gco::vertex*>(src.record);
      std::vector<int32_t> kept;
      for (int i = 0; v->edgelist && i < v->ncurves; ++i)
        if (v->edgelist[i] >= low && v->edgelist[i] <= high)
          kept.push_back(renumber(v->edgelist[i]));
      ok = (dst.record = create_vertex(2300, v->org, 0, (int)kept.size(), kept.data())) != nullptr;
    } else if (type == GCO_EDGE && src.record) {
      // Links are rewritten in the copy, so the source edge stays unchanged. A face that does not
      // belong to this solid becomes -1.
      gco::edge* e = copy_edge(reinterpret_cast<gco::edge**>(&src.record));
      if ((ok = e != nullptr)) {
        e->curvid = renumber(e->curvid);
        for (int j = 0; j < 2; ++j) {
          e->faceid[j] = renumber(e->faceid[j]);
          e->vertid[j] = renumber(e->vertid[j]);
        }
        dst.record = e;
      }
    } else if (type == GCO_FACE && src.record) {
      gco::face* f = copy_face(reinterpret_cast<gco::face**>(&src.record));
      if ((ok = f != nullptr)) {
        // The solid always sits in slot 0 of the new block.
        f->solid = 0;
        f->surfid = renumber(f->surfid);
        const int n = face_edge_use_count(f);
        for (int u = 0; u < n; ++u) {
          // The old value is kept in a constant so that the second test does not see the
          // renumbered one. The sign carries the meaning and must survive: with vertex 15
          // renumbered to 2, a use of -15 becomes -2. A zero use stays zero.
          const int use = f->edgeptr[u];
          if (use > 0) f->edgeptr[u] = renumber(use);
          if (use < 0) f->edgeptr[u] = -renumber(lone_vertex_id(use));
        }
        dst.record = f;
      }
    } else {
      // Also reached by a supported type whose record is null, and by a slot without a header,
      // which shows as type 0.
      progress_error("Error in copy brep block - unsupported type %d\n", type);
      ok = false;
    }
  }

  if (ok) {
    // The record can be cast without another test because the walks above already accepted this
    // solid.
    gco_slot& src = block->slots[solid_id];
    const gco::bsolid* s = static_cast<const gco::bsolid*>(src.record);
    const int nfaces = bsolid_face_count(s);
    std::vector<int32_t> faces((size_t)nfaces);
    for (int i = 0; i < nfaces; ++i) faces[(size_t)i] = renumber(s->faceid[i]);
    ok = copy_slot_parts(src, nb.slots[0]) &&
         (nb.slots[0].record = create_bsolid(2400, s->complet, s->nshells, s->nfaces,
                                             faces.data())) != nullptr;
  }
  // Nothing has been handed to the caller yet, so a failure in any branch is undone here in one
  // place.
  if (!ok) {
    discard_block(&nb);
    return -1;
  }
  *out = nb;
  return 0;
}

int mark_brep_deleted(gco_block* block, int solid_id) {
  gco_slot* s = gco_slot_at(block, solid_id);
  const int type = header_type(s);
  if (!s || (type != GCO_BSOLID && type != GCO_OSOLID)) return -1;
  // Every link is checked before anything is marked, so a bad solid is left whole.
  std::vector<int> members;
  if (walk_brep(block, solid_id, [&](int id, member_role) { members.push_back(id); }) != 0)
    return -1;
  // Repeated ids are harmless since the same value is stored again; a member slot without a header
  // is left as it is.
  for (int id : members)
    if (block->slots[id].header) block->slots[id].id = GCO_SLOT_UNUSED;
  s->id = GCO_SLOT_UNUSED;
  return 0;
}
