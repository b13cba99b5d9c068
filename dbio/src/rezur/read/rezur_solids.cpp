/*
 * Reads the lists inside a solid's record, such as faces, limbs and mass properties, and checks or
 * splits solids that already sit in the block. The reading half works on the record that is
 * currently open and on its read position, so the order of calls matters and several routines
 * rewind first. The other half follows slot numbers from solid to face, edge and vertex, and so
 * needs these references translated beforehand. Removal there means an id of -1: the records stay
 * allocated and readable.
 */
#include "dbio/src/rezur/read/rezur_solids.h"

#include <climits>
#include <string>

#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/read/rezur_topology.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/brep_ops.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"

namespace {

void rewind_record() {
  int found = 0, length = 0, status = 0;
  rd_find_record_4x(-1, &found, &length, &status);
}

// Values of the current 2304 as limb lists hold them: in single precision every word after
// the code word, in double the 32-bit words after the first two words.
void limb_values(int second, const std::vector<int>& list, std::vector<int>& out) {
  out.clear();
  // With second = 12 and a list of 13 and 14, precision 2 gives 13, 14 and any other precision
  // gives 12, 13, 14.
  if (rezur_precision != 2) out.push_back(second);
  out.insert(out.end(), list.begin(), list.end());
}

bool in_map(const std::vector<int>& map, int n) { return n >= 0 && n < static_cast<int>(map.size()); }

const char* limb_kind(int type) {
  switch (type) {
    case 33: return "Linear Dimension";
    case 34: return "Angular Dimension";
    case 35: return "Radial Dimension";
    case 36: return "General Label";
    case 37: return "Diameter Dimension";
    default: return nullptr;
  }
}

}  // namespace

int rd_solid_face_list_4x(std::vector<int>& faces, std::vector<int>& map) {
  faces.clear();
  int w[5];
  double real = 0.0;
  std::vector<int> shells;
  if (rd_solid_header_rec_4x(w, &real, shells) != 0) return -1;
  // The header holds three values for each shell, so 6 values mean two shells and two face lists
  // to read.
  const size_t n = shells.size() / 3;
  for (size_t s = 0; s < n; ++s) {
    int code = 0, second = 0;
    std::vector<int> list;
    // The face lists must follow one another directly; a different list in between fails the whole
    // read, and no partial face list is handed back.
    if (read_entity_list_subrecord(1, &code, &second, list) != 0 || code != kListFaces) {
      faces.clear();
      return -1;
    }
    faces.insert(faces.end(), list.begin(), list.end());
  }
  if (!read_options.kwq) return 0;
  int code = 0, second = 0;
  std::vector<int> list, values;
  // Continues behind the last face list. A failed read simply ends the loop and is not passed on
  // as an error.
  while (read_entity_list_subrecord(1, &code, &second, list) == 0) {
    if (code != kListLimbs && code != kListLimbs2) continue;
    limb_values(second, list, values);
    for (int e : values)
      if (e > 0 && in_map(map, e)) map[e] = 0;
  }
  return 0;
}

// Works in two passes, because looking at a limb's type means opening its record in place of the
// solid's. The first pass marks the limbs in the map, the second opens each marked one and settles
// its entry.
int hlr_limb_removal_4x(int entity, std::vector<int>& map) {
  select_model_realm();
  int length = 0, status = 0;
  if (open_entity_record(entity, &length, &status) != 0 || status != 0) return 0;
  rewind_record();
  // With no limb found, lo stays above hi and the second pass does not run.
  int lo = INT_MAX, hi = INT_MIN;
  int code = 0, second = 0;
  std::vector<int> list, values;
  while (read_entity_list_subrecord(1, &code, &second, list) == 0) {
    if (code != kListLimbs) continue;
    limb_values(second, list, values);
    for (int e : values) {
      if (e <= 0 || !in_map(map, e)) continue;
      // The mark also takes care of duplicates: a limb listed twice is visited once, as its mark
      // is replaced on that visit.
      map[e] = -9999;
      if (e < lo) lo = e;
      if (e > hi) hi = e;
    }
  }
  // Both bounds passed in_map, so map[n] is in range. Limbs 40 and 75 make this scan 40 to 75 and
  // skip the unmarked numbers between them.
  for (int n = lo; n <= hi; ++n) {
    if (map[n] != -9999) continue;
    select_model_realm();
    if (open_entity_record(n, &length, &status) != 0 || status != 0) {
      // A limb whose record cannot be opened is excluded.
      map[n] = 0;
      continue;
    }
    const int type = rezur_cursor.entity_type;
    switch (type) {
      case 3: case 5: case 6: case 7: case 8: case 9: case 12: case 70:
        // Curve limbs become unread (-1), so that the entity loop can still read them, or are
        // excluded with 0, depending on the option.
        map[n] = read_options.wireframe_edges ? -1 : 0;
        break;
      default: {
        const char* kind = limb_kind(type);
        const std::string text = kind ? kind : "Unknown type " + std::to_string(type);
        progress_error("Error in hlr limb removal for miptr %d (%s)\n", n, text.c_str());
        // Anything else is reported but stays readable as an ordinary entity; the run is flagged
        // through read_status.
        map[n] = -1;
        run_status.read_status = 1;
        break;
      }
    }
  }
  select_model_realm();
  // Opens the solid's record again, since the caller goes on searching it.
  open_entity_record(entity, &length, &status);
  return 0;
}

int find_mass_props_entity_4x() {
  for (;;) {
    int found = 0, words = 0, status = 0;
    if (rd_find_record_4x(2304, &found, &words, &status) != 0) return -1;
    int code = 0, second = 0;
    std::vector<int> list;
    if (read_entity_list_subrecord(0, &code, &second, list) != 0) continue;
    // Lists with other codes are passed over; the search ends in failure only when no 2304 is
    // left.
    if (code != kListMassProps && code != kListMassProps2) continue;
    // In double precision a property list of any other length ends the search, and so does an
    // empty list below.
    if (rezur_precision == 2 && words != 4 && words != 5) return -1;
    return list.empty() ? -1 : list[0];
  }
}

int rd_mass_props_4x(int entity, double values[5]) {
  if (!values || select_model_realm() != 0) return -1;
  int length = 0, status = 0;
  if (open_entity_record(entity, &length, &status) != 0 || status != 0 || length <= 0 ||
      rezur_cursor.entity_type != 75 || alloc_record_buffers(2LL * length) != 0) {
    close_entity_record();
    return -1;
  }
  int result = -1;
  int found = 0, words = 0;
  if (rd_find_record_4x(-2912, &found, &words, &status) == 0 && words > 0) {
    unsigned char head[2];
    int count = 0;
    if (read_subrecord(0, 2912, &count, head, 1) == 0 && count == 1) {
      // Success is settled by this count alone; value subrecords that are absent later do not turn
      // it into a failure.
      result = 0;
      if (rezur_be16(head) > 1) {
        // Works on a copy of the caller's values, so each one that cannot be read keeps what it
        // had. Starting from zeros, a record with only a 2976 of 2.5 gives 2.5, 0, 0, 0, 0.
        double v[5] = {values[0], values[1], values[2], values[3], values[4]};
        std::vector<double> r;
        int n = 0;
        rewind_record();
        if (read_subrecord_reals(1, 2976, &n, r) == 0 && n >= 1) v[0] = r[0];
        // Rewinding before each search makes the order of the subrecords in the record irrelevant.
        rewind_record();
        if (read_subrecord_reals(1, 3008, &n, r) == 0 && n >= 1) v[1] = r[0];
        rewind_record();
        if (read_points_subrecord(1, 1056, 1, &n, r) == 0 && n >= 1 && r.size() >= 3)
          for (int k = 0; k < 3; ++k) v[2 + k] = r[k];
        for (int k = 0; k < 5; ++k) values[k] = v[k];
      }
    }
  }
  free_record_buffers();
  close_entity_record();
  return result;
}

int add_solid_nfig_miptr_attr(int entity, gco_block* block, int slot) {
  if (!block || slot < 0 || slot >= block->count || select_model_realm() != 0) return -1;
  int length = 0, status = 0;
  if (open_entity_record(entity, &length, &status) != 0 || status != 0) return -1;
  // At least one unit is counted, so a length of 0 still asks for buffers.
  if (alloc_record_buffers(2LL * (length > 0 ? length : 1)) != 0) {
    close_entity_record();
    return -1;
  }
  rewind_record();
  int value = 0;
  int code = 0, second = 0;
  std::vector<int> list;
  // The last positive value wins: lists starting with 17, 0 and 23 give 23.
  while (read_entity_list_subrecord(1, &code, &second, list) == 0)
    if (code == kListFigure && !list.empty() && list[0] > 0) value = list[0];
  free_record_buffers();
  close_entity_record();
  // A solid without such a number is no failure; it just gets no attribute.
  if (value <= 0) return 0;
  return add_int_attribute_u(block, slot, 130111, "SOLID_NFIG_MIPTR", value) == 0 ? 0 : -1;
}

namespace {

// The slot of id when it holds a live entity of the type, else null.
gco_slot* live(gco_block* block, int id, int type) {
  if (id < 0 || id >= block->count) return nullptr;
  gco_slot& s = block->slots[id];
  if (s.id < 0 || !s.header || !s.record || s.header->type != type) return nullptr;
  return &s;
}

bool is_solid_slot(gco_block* block, int slot) {
  return live(block, slot, GCO_BSOLID) || live(block, slot, GCO_OSOLID);
}

// Start and end vertex of a use of edge e in the given direction.
void use_ends(const gco::edge* e, int direction, int* start, int* end) {
  *start = direction > 0 ? e->vertid[0] : e->vertid[1];
  *end = direction > 0 ? e->vertid[1] : e->vertid[0];
}

// The slot of id when it holds an entity of the type; with read, only one not removed.
gco_slot* held(gco_block* block, int id, int type, bool read) {
  if (read) return live(block, id, type);
  if (id < 0 || id >= block->count) return nullptr;
  gco_slot& s = block->slots[id];
  return s.header && s.record && s.header->type == type ? &s : nullptr;
}

// One face's part of the check. read: on a block as read, whose removed slots count as
// gone and whose faults are reported; else quiet, on a block about to be written. true
// when sound.
bool face_sound(gco_block* block, int fid, bool read) {
  const gco_slot* fs = held(block, fid, GCO_FACE, read);
  if (!fs) return false;
  const auto* f = static_cast<const gco::face*>(fs->record);
  // The surface may be of any type, so it is looked up by hand, not through held(), which asks for
  // one type.
  const gco_slot* ss = f->surfid >= 0 && f->surfid < block->count ? &block->slots[f->surfid] : nullptr;
  if (!ss || (read && ss->id < 0) || !ss->record) return false;
  const int uses = face_edge_use_count(f);
  if (uses < 0) return false;
  bool sound = true, connected = true, related = true;
  // Edge uses of all domains lie in one flat array, and at is where the current domain starts.
  // With 4 and 3 edges the second domain begins at 4.
  int at = 0;
  for (int d = 0; d < f->ndom; ++d) {
    const int n = f->nedges[d];
    int first_start = -1, prev_end = -1;
    bool edges = false;
    for (int k = 0; k < n; ++k) {
      const int eid = f->edgeptr[at + k];
      // A use without an edge is skipped and not counted as a fault; the edges on either side of
      // it must then meet.
      if (eid <= 0) continue;
      const gco_slot* es = held(block, eid, GCO_EDGE, read);
      if (!es) {
        sound = false;
        continue;
      }
      const auto* e = static_cast<const gco::edge*>(es->record);
      int start = -1, end = -1;
      use_ends(e, f->direction[at + k], &start, &end);
      if (!edges) {
        first_start = start;
      } else if (start < 0 || start != prev_end) {
        connected = false;
      }
      edges = true;
      prev_end = end;
      bool names = false;
      // The edge must name this face in return, in one of its two face entries.
      for (int j = 0; j < e->nface && j < 2; ++j) names = names || e->faceid[j] == fid;
      if (!names) related = false;
    }
    // The loop has to close: edges 5-6, 6-7 and 7-5 pass, and so does a single edge 5-5.
    if (edges && (first_start < 0 || first_start != prev_end)) connected = false;
    at += n;
  }
  if (!connected && read) progress_error("Error in face miptr %d edge-vertex connectivity\n", fs->id);
  if (!related && read) progress_error("Error in face miptr %d edge-face relationship\n", fs->id);
  return sound && connected && related;
}

}  // namespace

// Changes and reports nothing, stops at the first bad face, and counts a slot that holds no solid
// as sound.
int solid_topology_holds(gco_block* block, int slot) {
  if (!block || !is_solid_slot(block, slot)) return 1;
  const auto* b = static_cast<const gco::bsolid*>(block->slots[slot].record);
  const int faces = bsolid_face_count(b);
  if (faces < 0) return 0;
  for (int k = 0; k < faces; ++k)
    if (!face_sound(block, b->faceid[k], false)) return 0;
  return 1;
}

int check_solid_topology(gco_block* block, int slot) {
  if (!block || !is_solid_slot(block, slot)) return 0;
  const auto* b = static_cast<const gco::bsolid*>(block->slots[slot].record);
  const int faces = bsolid_face_count(b);
  bool valid = faces >= 0;
  // Does not stop at the first bad face, so that the faults of the others are reported too.
  for (int k = 0; k < faces; ++k)
    if (!face_sound(block, b->faceid[k], true)) valid = false;
  // The result is 0 for a deleted solid as well; callers can tell it by the slot's id of -1 or by
  // read_status.
  if (valid) return 0;
  progress_error("Error in solid miptr %d - solid not valid - deleted\n", block->slots[slot].id);
  if (mark_brep_deleted(block, slot) != 0) {
    // Some id of the solid lies outside the block: remove what can be reached.
    auto drop = [block](int id) {
      // Only the id changes, so f and e can still be read while the entities they refer to are
      // being dropped.
      if (id >= 0 && id < block->count) block->slots[id].id = -1;
    };
    for (int k = 0; k < faces; ++k) {
      const gco_slot* fs = live(block, b->faceid[k], GCO_FACE);
      if (!fs) continue;
      const auto* f = static_cast<const gco::face*>(fs->record);
      drop(f->surfid);
      for (int u = 0; u < face_edge_use_count(f); ++u) {
        // An edge shared by two faces is handled at its first use; at the second its id is -1 and
        // live() finds nothing.
        if (const gco_slot* es = live(block, f->edgeptr[u], GCO_EDGE)) {
          const auto* e = static_cast<const gco::edge*>(es->record);
          drop(e->curvid);
          drop(e->vertid[0]);
          drop(e->vertid[1]);
        }
        drop(f->edgeptr[u]);
      }
      drop(b->faceid[k]);
    }
  }
  block->slots[slot].id = -1;
  run_status.read_status = 1;
  return 0;
}

int split_union_solid_join(gco_block* block, int slot, int* next_slot) {
  if (!block) return -1;
  // Set ahead of the early returns, so a solid that is not split also yields a valid next slot.
  if (next_slot) *next_slot = block->count;
  if (!live(block, slot, GCO_BSOLID)) return 0;
  auto* b = static_cast<gco::bsolid*>(block->slots[slot].record);
  if (b->nshells <= 1 || bsolid_face_count(b) < 0) return 0;
  const int entity = block->slots[slot].id;
  progress_warn("Warning : solid miptr %d has separate shells via %cUNION SOLID JOIN%c\n", entity, '"', '"');
  run_status.read_warning = 1;
  int made = 0, result = 0;
  const int shells = b->nshells;
  // offset is the place of shell s's first face in the flat face list. Shells of 6, 4 and 2 faces
  // give 6 for the second and 10 for the third.
  int offset = b->nfaces[0];
  int s = 1;
  for (; s < shells; ++s) {
    b = static_cast<gco::bsolid*>(block->slots[slot].record);
    const int nf = b->nfaces[s];
    if (block->count >= block->capacity && grow_gco_block(block, 1) != 0) {
      result = -1;
      break;
    }
    // The pointer and the slot reference are taken after growing, since a grown block may keep its
    // slots elsewhere.
    b = static_cast<gco::bsolid*>(block->slots[slot].record);
    gco_slot& src = block->slots[slot];
    entity_header* h = copy_entity_header(&src.header);
    gco::bsolid* piece = create_bsolid(2400, b->complet, 1, &b->nfaces[s], b->faceid + offset);
    attributes* attrs = src.attrs ? copy_attributes(&src.attrs) : nullptr;
    // All parts of the new solid are made before the count goes up, so a failure has only these
    // three to free and leaves no half-filled slot.
    if (!h || !piece || (src.attrs && !attrs)) {
      if (h) free_entity_header(&h);
      if (piece) free_bsolid(&piece);
      if (attrs) free_attributes(&attrs);
      result = -1;
      break;
    }
    const int ns = block->count++;
    gco_slot& dst = block->slots[ns];
    dst.id = entity;
    dst.second_id = -1;
    dst.header = h;
    dst.attrs = attrs;
    dst.record = piece;
    progress_info("solid gco id %d created from %cUNION SOLID JOIN%c shells for miptr %d\n", ns, '"', '"', entity);
    for (int k = 0; k < nf; ++k) {
      gco_slot* fs = live(block, piece->faceid[k], GCO_FACE);
      if (!fs) continue;
      auto* f = static_cast<gco::face*>(fs->record);
      // Faces and vertices name their solid, so both have to follow the shell. Edges name only
      // faces, whose slots do not move.
      f->solid = ns;
      const int uses = face_edge_use_count(f);
      for (int u = 0; u < uses; ++u) {
        gco_slot* es = live(block, f->edgeptr[u], GCO_EDGE);
        if (!es) continue;
        const auto* e = static_cast<const gco::edge*>(es->record);
        for (int v : e->vertid)
          if (gco_slot* vs = live(block, v, GCO_VERTEX)) static_cast<gco::vertex*>(vs->record)->solid = ns;
      }
    }
    offset += nf;
    ++made;
  }
  // The solid keeps its first shell and any shell that could not be split off.
  b = static_cast<gco::bsolid*>(block->slots[slot].record);
  if (s >= shells) {
    // Lowering the count is enough; the faces of the other shells stay in the array behind it,
    // unused.
    b->nshells = 1;
  } else {
    const int first = b->nfaces[0];
    const int kept_from = offset;
    // Taken before the shell counts below are overwritten.
    const int total = bsolid_face_count(b);
    int w = first;
    // Closes the gap left by the shells already split off. With 6, 4 and 2 faces and a stop at s =
    // 2, entries 10 and 11 move to 6 and 7, the counts become 6 and 2, and two shells remain.
    // Copying forward is sound because w stays below k.
    for (int k = kept_from; k < total; ++k) b->faceid[w++] = b->faceid[k];
    for (int t = s; t < shells; ++t) b->nfaces[1 + t - s] = b->nfaces[t];
    b->nshells = 1 + shells - s;
  }
  if (made > 1)
    progress_info("solid miptr %d, gco id %d - %d new solids created from shells\n", entity, slot, made);
  else if (made == 1)
    progress_info("solid miptr %d, gco id %d - 1 new solid created from shells\n", entity, slot);
  if (next_slot) *next_slot = block->count;
  return result;
}
