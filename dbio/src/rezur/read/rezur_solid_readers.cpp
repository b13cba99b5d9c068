/*
 * Reads native or parametric solids into consecutive block slots, either as one solid with its
 * faces or as one open solid per face, and runs the surface and edge passes over faces. The entity
 * map ties the steps together: reading a face fills in its entries, and the entity numbers held by
 * solids, edges and vertices are then turned into slots through it. A failed read is undone by
 * drop_slots from a remembered count. Records are opened and closed in pairs, since reading a face
 * or a property opens records of its own. The edge passes expect slots, so they have to follow the
 * translation.
 */
#include "dbio/src/rezur/read/rezur_solid_readers.h"

#include <cstdint>

#include "brep/faces/face_boundary.h"
#include "dbio/src/rezur/dex/dex_file.h"
#include "dbio/src/rezur/read/rezur_face_curves.h"
#include "dbio/src/rezur/read/rezur_hybrid_edges.h"
#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/read/rezur_solids.h"
#include "dbio/src/rezur/read/rezur_topology.h"
#include "dbio/src/rezur/read/rezur_topology_readers.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"

namespace {

bool in_map(const std::vector<int>& map, int n) { return n >= 0 && n < static_cast<int>(map.size()); }

// Gives -1 for a number out of range, a removed slot and a slot lacking header or record, so one
// comparison with a type covers all these tests.
int live_type(const gco_block* block, int id) {
  if (!block || id < 0 || id >= block->count) return -1;
  const gco_slot& s = block->slots[id];
  return s.id >= 0 && s.header && s.record ? s.header->type : -1;
}

bool is_solid_type(int t) { return t == GCO_BSOLID || t == GCO_OSOLID; }

bool parametric_entry(int entity) {
  if (!rezur5_fd_setting || select_model_realm() != 0) return false;
  rezur_index_entry e;
  // The lookup counts as successful only when it returns the number it was asked for.
  return read_index_entry(entity, &e) == entity && e.parametric != 0;
}

// Empties slots from..count-1 (records, headers, attributes; their map entries reset) and
// sets the count back to from.
void drop_slots(gco_block* block, int from, std::vector<int>& map) {
  for (int i = block->count - 1; i >= from; --i) {
    gco_slot& s = block->slots[i];
    // An entry is reset only while it still points at this slot; an entity whose entry names
    // another copy keeps it.
    if (in_map(map, s.id) && map[s.id] == i) map[s.id] = -1;
    // The record is freed while the header is still there, so the header has to go after it.
    if (s.record && s.header) free_gco_data(block->slots, i);
    s.record = nullptr;
    if (s.header) free_entity_header(&s.header);
    if (s.attrs) free_attributes(&s.attrs);
    s.id = GCO_SLOT_UNUSED;
    s.second_id = -1;
  }
  block->count = from;
}

// The face list of a parametric shell or solid: 0, or -1 (the lookup's own result when it
// fails).
int parametric_solid(int entity, std::vector<int>& map, gco::bsolid** out) {
  int type = 0, index = 0;
  const int r = find_parametric_entity(entity, &type, &index, 0);
  if (r != 0) return r;
  // The face list copied here still holds entity numbers; the callers look them up in the map.
  if (type == 36) return copy_fdshell_brep(index, &map, 0, out) == 0 ? 0 : -1;
  if (type == 37) return copy_fdsolid_brep(index, &map, 0, out) == 0 ? 0 : -1;
  progress_info("RD_solid_4x hybrid ent type %d NOT IMPLEMENTED\n", type);
  return -1;
}

// Opens the native solid record of entity n with its buffers. 0, or -1 (closed again).
int open_solid_record(int entity) {
  int length = 0, status = 0;
  // The buffers are allocated last in this chain, so a failure at an earlier test leaves only the
  // record to close.
  if (select_model_realm() != 0 || open_entity_record(entity, &length, &status) != 0 || status != 0 ||
      length <= 0 || rezur_cursor.entity_type != 91 || alloc_record_buffers(2LL * length) != 0) {
    close_entity_record();
    select_model_realm();
    return -1;
  }
  return 0;
}

// Pairs with a successful open_solid_record; after a failed one the record is closed already.
void close_solid_record() {
  free_record_buffers();
  close_entity_record();
  select_model_realm();
}

void layer_colour_to(gco_block* block, int slot, int layer_colour) {
  if (layer_colour > 0 && !read_options.ecol) add_colour_attr(block, slot, 100, layer_colour);
}

// A vertex's edge entity numbers as slots, dropping those without one.
void vertex_edges_to_slots(gco::vertex* v, const std::vector<int>& map) {
  int kept = 0;
  for (int k = 0; k < v->ncurves && v->edgelist; ++k) {
    // kept never runs ahead of k, so the list is packed in place. Edges 40, 41 and 42 with slots
    // 7, none and 9 become 7, 9 and a count of 2.
    const int s = rezur_map_entry(&map, v->edgelist[k]);
    if (s > 0) v->edgelist[kept++] = s;
  }
  v->ncurves = kept;
}

// The edge pass of one native face. Returns its failures (0 or 1).
int native_face_edges(gco_block* block, int face) {
  if (live_type(block, face) != GCO_FACE) return 0;
  int failures = check_face_surfaces_4x(block, face);
  // The surface check can remove the face, so its record is fetched only after this second test.
  if (live_type(block, face) != GCO_FACE) return failures + 1;
  const auto* f = static_cast<const gco::face*>(block->slots[face].record);
  if (live_type(block, f->surfid) == GCO_PLANE) check_plane_vectors(block, f->surfid);
  const int uses = face_edge_use_count(f);
  bool missing = false;
  // One use without a uv curve is enough to have the data generated for the whole face; a face
  // with no curve array counts as lacking them.
  for (int u = 0; u < uses && !missing; ++u) missing = !f->edgecurve || !f->edgecurve[u];
  if (missing && generate_face_edge_data(block, face, 1e-4, 0) != 0) ++failures;
  return failures;
}

}  // namespace

int read_brep_solid_4x(gco_block* block, int entity, std::vector<int>& map, int layer_colour) {
  if (!block || block->count >= block->capacity || !block->slots[block->count].header) return -1;
  const int slot = block->count;
  gco::bsolid* b = nullptr;
  const bool parametric = parametric_entry(entity);
  if (parametric) {
    const int r = parametric_solid(entity, map, &b);
    if (r != 0) {
      drop_slots(block, slot, map);
      return r;
    }
  }
  // The native record: the solid itself, or (parametric) its limbs and properties.
  if (open_solid_record(entity) != 0) {
    free_bsolid(&b);
    drop_slots(block, slot, map);
    return -1;
  }
  int r = 0;
  if (!parametric) {
    r = rd_solid_pd_4x(&map, 0, &b);
  } else if (read_options.kwq) {
    // This opens the limbs' records in turn and reopens the solid's own at its end, which the
    // property search below relies on.
    hlr_limb_removal_4x(entity, map);
  }
  int mass_entity = -1;
  if (r == 0) {
    int found = 0, length = 0, status = 0;
    // Goes back to the start of the record, because the search runs forward from wherever the
    // reading stopped.
    rd_find_record_4x(-1, &found, &length, &status);
    // Only the number is taken here. The values are read after this record is closed, since
    // rd_mass_props_4x opens a record and buffers itself.
    mass_entity = find_mass_props_entity_4x();
  }
  close_solid_record();
  if (r != 0 || !b) {
    free_bsolid(&b);
    drop_slots(block, slot, map);
    return -1;
  }

  block->slots[slot].record = b;
  block->count = slot + 1;
  if (read_options.plant_design_kind == 3) add_solid_nfig_miptr_attr(entity, block, slot);
  layer_colour_to(block, slot, layer_colour);
  if (mass_entity > 0) {
    // rd_mass_props_4x can succeed without changing the values, and the zeros are then what the
    // attribute stores. If it fails, the solid is kept without the attribute.
    double values[5] = {0, 0, 0, 0, 0};
    if (rd_mass_props_4x(mass_entity, values) == 0)
      add_double_arr_attribute_k_u(block, slot, kAttrMassProps, "MPROPS", 5, values, 'u');
  }

  const int faces = bsolid_face_count(b);
  if (faces < 0 || (faces > 0 && !b->faceid)) r = -1;
  // Room is made before the faces are read, 14 slots for each: a solid of 6 faces asks for 84.
  const long long need = 14LL * faces;
  if (r == 0 && block->capacity < block->count + need && grow_gco_block(block, static_cast<int>(need)) != 0) r = -1;
  for (int k = 0; r == 0 && k < faces; ++k) {
    const int n = b->faceid[k];
    if (!in_map(map, n)) {
      r = -1;
      break;
    }
    // A face an earlier solid read stays that solid's.
    const bool read_now = map[n] <= 0;
    if (read_now) {
      r = RD_face_data_4x(n, block, map);
      if (r != 0) break;
    }
    const int fs = map[n];
    // The slot found in the map is tested before the cast below, since a successful read alone
    // does not prove that it holds a face.
    if (live_type(block, fs) != GCO_FACE) {
      r = -1;
      break;
    }
    b->faceid[k] = fs;
    if (read_now) static_cast<gco::face*>(block->slots[fs].record)->solid = slot;
  }
  // Waits for the loop above, because the colour is chosen from the faces, which must be in the
  // block and listed as slots.
  if (r == 0 && read_options.ecol) {
    int packed = 0;
    if (dominant_child_colour(block, slot, &packed) == 0) add_colour_attr(block, slot, 100, packed);
  }
  select_model_realm();
  if (r != 0) {
    drop_slots(block, slot, map);
    return r;
  }

  // Runs after all faces are read, because an edge can name a neighbouring face that was read
  // later than the edge itself. Starting behind the solid's slot leaves entities of earlier solids
  // alone: theirs are slots already, and a second lookup would take those for entity numbers.
  for (int i = slot + 1; i < block->count; ++i) {
    gco_slot& s = block->slots[i];
    if (s.id < 0 || !s.header || !s.record) continue;
    layer_colour_to(block, i, layer_colour);
    if (s.header->type == GCO_EDGE) {
      auto* e = static_cast<gco::edge*>(s.record);
      for (int k = 0; k < 2; ++k)
        if (k < e->nface) e->faceid[k] = rezur_map_entry(&map, e->faceid[k]);
    } else if (s.header->type == GCO_VERTEX) {
      auto* v = static_cast<gco::vertex*>(s.record);
      vertex_edges_to_slots(v, map);
      v->solid = slot;
    }
  }
  return 0;
}

int read_solid_faces_4x(gco_block* block, int entity, std::vector<int>& map, int layer_colour, int layer,
                        char entity_class, char flag, char visible, int owner) {
  if (!block) return -1;
  std::vector<int> faces;
  const bool parametric = parametric_entry(entity);
  if (parametric) {
    gco::bsolid* b = nullptr;
    const int r = parametric_solid(entity, map, &b);
    if (r != 0) return r;
    const int n = bsolid_face_count(b);
    for (int k = 0; k < n && b->faceid; ++k) faces.push_back(b->faceid[k]);
    // Only the face numbers are needed, so the copied solid is freed at once.
    free_bsolid(&b);
  } else {
    if (open_solid_record(entity) != 0) return -1;
    const int r = rd_solid_face_list_4x(faces, map);
    close_solid_record();
    if (r != 0) return -1;
  }
  const long long need = 33LL * static_cast<long long>(faces.size());
  if (block->capacity < block->count + need && grow_gco_block(block, static_cast<int>(need)) != 0) return -1;

  int result = 0;
  const int first = block->count;
  for (const int n : faces) {
    const int start = block->count;
    if (!in_map(map, n) || RD_face_data_4x(n, block, map) != 0 || live_type(block, map[n]) != GCO_FACE) {
      select_model_realm();
      drop_slots(block, start, map);
      // The failure stays in the result even when later faces succeed; the loop goes on with the
      // next face.
      result = -1;
      continue;
    }
    const int fs = map[n];
    // A face may have used more than the 33 slots set aside for it, so room for its solid is
    // checked again.
    if (block->count >= block->capacity && grow_gco_block(block, 1) != 0) {
      drop_slots(block, start, map);
      result = -1;
      break;
    }
    // The solid comes directly after its face's entities, so start to sslot - 1 is exactly what
    // this face added.
    const int sslot = block->count;
    const int32_t one = 1;
    const int32_t face_id = fs;
    gco_slot& s = block->slots[sslot];
    s.record = create_bsolid(2400, 1, 1, &one, &face_id);
    s.header = create_entity_header(600, GCO_OSOLID, layer, entity_class, flag, visible, 'n');
    if (!s.record || !s.header) {
      block->count = sslot + 1;
      drop_slots(block, start, map);
      result = -1;
      break;
    }
    s.header->realm_id = owner;
    // All open solids made by this call share the entity number as their id.
    s.id = entity;
    block->count = sslot + 1;
    static_cast<gco::face*>(block->slots[fs].record)->solid = sslot;
    if (!read_options.ecol) {
      layer_colour_to(block, sslot, layer_colour);
    } else {
      int32_t system = 0, colour = 0;
      if (get_colour_attr(block, fs, &system, &colour) == 0 && add_colour_attr(block, sslot, system, colour) != 0)
        progress_warn("Warning - Solid gco id %d cannot add colour\n", sslot);
    }

    // The face's own edges and vertices: slots in place of numbers, then the map entries
    // forgotten so the next face reads its own copies.
    for (int i = start; i < sslot; ++i) {
      gco_slot& t = block->slots[i];
      if (t.id < 0 || !t.header || !t.record) continue;
      layer_colour_to(block, i, layer_colour);
      if (t.header->type == GCO_EDGE) {
        auto* e = static_cast<gco::edge*>(t.record);
        e->nface = 1;
        e->faceid[0] = fs;
        e->faceid[1] = -1;
        // curvid is a slot by now; the id of that slot gives back the entity number whose map
        // entry has to be cleared.
        const int curve_number = live_type(block, e->curvid) >= 0 ? block->slots[e->curvid].id : -1;
        if (in_map(map, curve_number)) map[curve_number] = -1;
      } else if (t.header->type == GCO_VERTEX) {
        auto* v = static_cast<gco::vertex*>(t.record);
        v->solid = sslot;
        vertex_edges_to_slots(v, map);
      }
    }
    // Needs a loop of its own: the vertices above find their edges through the map, so clearing an
    // edge's entry in the first loop would drop that edge from any vertex handled after it.
    for (int i = start; i < sslot; ++i) {
      const gco_slot& t = block->slots[i];
      if (t.id < 0 || !t.header || (t.header->type != GCO_EDGE && t.header->type != GCO_VERTEX)) continue;
      if (in_map(map, t.id) && map[t.id] == i) map[t.id] = -1;
    }
    const int edges = parametric ? process_hybrid_solid_edges(block, sslot) : native_face_edges(block, fs);
    // A failed edge pass is only reported; the solid stays and the result does not change.
    if (edges != 0) progress_error("Error on edge processing for solid entity miptr %d\n", entity);
  }
  for (int i = first; i < block->count; ++i) {
    const gco_slot& t = block->slots[i];
    if (t.id < 0 || !t.header || t.header->type != GCO_EDGE || !t.record) continue;
    const int c = static_cast<const gco::edge*>(t.record)->curvid;
    if (live_type(block, c) < 0) continue;
    const int number = block->slots[c].id;
    // The first copy met keeps the entry. If edges in slot order use copies of curve 50 in slots
    // 12 and 31, the map ends with 12.
    if (in_map(map, number) && map[number] < 0) map[number] = c;
  }
  select_model_realm();
  return result;
}

int process_solid_edges(gco_block* block, int slot) {
  if (!is_solid_type(live_type(block, slot))) return 0;
  const auto* b = static_cast<const gco::bsolid*>(block->slots[slot].record);
  const int faces = bsolid_face_count(b);
  int failures = 0;
  for (int k = 0; k < faces && b->faceid; ++k) {
    // A face before the solid's slot was read, and had this pass, for an earlier solid: its
    // uv curves are in their surface's terms already.
    if (b->faceid[k] > slot) failures += native_face_edges(block, b->faceid[k]);
  }
  return failures;
}

void process_read_faces_4x(gco_block* block) {
  if (!block) return;
  for (int i = 0; i < block->count; ++i) {
    if (live_type(block, i) != GCO_FACE) continue;
    const int owner = static_cast<const gco::face*>(block->slots[i].record)->solid;
    // A face whose owner was removed counts as unowned, since live_type gives -1 for that slot,
    // and it gets its check here.
    if (owner != i && is_solid_type(live_type(block, owner))) continue;
    check_face_surfaces_4x(block, i);
  }
  process_planes_4x(block, block->count);
}
