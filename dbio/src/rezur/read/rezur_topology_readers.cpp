/*
 * Reads faces, edges and vertices into slots of a block and follows their references: a face
 * brings in its surface and edges, an edge its curve and vertices. Each reader picks the native or
 * the Data Exchange path, gets a record that still holds entity numbers, takes a slot, and then
 * replaces the numbers by slots. The map is shared by all of them and tells which entities already
 * have a slot. Reading a child can grow the block, so slots are reached by index again afterwards.
 * The remaining routines work on finished slots: they adapt face parameters to the surface, choose
 * colours and check surfaces.
 */
#include "dbio/src/rezur/read/rezur_topology_readers.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "dbio/src/rezur/dex/dex_file.h"
#include "dbio/src/rezur/read/rezur_entity_loop.h"
#include "dbio/src/rezur/read/rezur_face_curves.h"
#include "dbio/src/rezur/read/rezur_figure_records.h"
#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/read/rezur_part_header.h"
#include "dbio/src/rezur/read/rezur_topology.h"
#include "brep/faces/face_boundary.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/colour.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/typed_attributes.h"
#include "geometry/surfaces/surface_to_psurface.h"

namespace {

// Closes the record and returns the buffers however the reader ends.
struct record_scope {
  // Set only once the buffers are allocated, so an early failure closes the record without freeing
  // them. The readers keep the scope in an inner block, which closes the record before any slot is
  // taken or another entity is opened.
  bool buffers = false;
  ~record_scope() {
    if (buffers) free_record_buffers();
    close_entity_record();
    select_model_realm();
  }
};

// Tests only that n can index the map; the entry itself may still be -1 or 0.
bool in_map(const std::vector<int>& map, int n) { return n >= 0 && n < static_cast<int>(map.size()); }

// The index entry is consulted only with the setting on; with it off every entity takes the native
// path. A successful index read returns the entity number itself.
bool is_parametric(int entity) {
  if (!rezur5_fd_setting || select_model_realm() != 0) return false;
  rezur_index_entry e;
  return read_index_entry(entity, &e) == entity && e.parametric != 0;
}

// The parametric path: the lookup's own failure, the NOT IMPLEMENTED line for another
// type, else the Data Exchange record reader's result.
template <typename Reader>
int parametric(int entity, const char* reader, int wanted, Reader read) {
  int type = 0, index = 0;
  parametric_entity pe;
  const int r = find_parametric_entity(entity, &type, &index, 0, &pe);
  if (r != 0) return r;
  // The type is checked before the callback, since each reader uses byte offsets that fit one
  // record type only.
  if (type != wanted) {
    progress_info("%s hybrid ent type %d NOT IMPLEMENTED\n", reader, type);
    return -1;
  }
  return read(pe, index);
}

// Opens entity n's native record of the REZUR type with its buffers. 0 or -1.
int open_native(int n, int rezur_type, record_scope& scope) {
  if (select_model_realm() != 0) return -1;
  int length = 0, status = 0;
  if (open_entity_record(n, &length, &status) != 0 || status != 0 || length <= 0) return -1;
  // Opening the record fills the cursor, so its type can be compared before anything is allocated.
  // A record of another type would be read with the wrong layout.
  if (rezur_cursor.entity_type != rezur_type) return -1;
  if (alloc_record_buffers(2LL * length) != 0) return -1;
  // From here the destructor of the scope has buffers to free.
  scope.buffers = true;
  return 0;
}

// Header values of entity n as the entity loop takes them (mark 'g').
int entity_info(int n, rezur_entity_info* info, std::string& tag) {
  int type = 0, layer = 0, realm = 0;
  char cls = 'm', flag = 'y', visible = 'y', grouping = 'n';
  if (classify_rezur_entity(n, &type, &layer, &cls, &realm, &flag, &visible, &grouping, tag) != 0) return -1;
  // The index entry is read in the model realm, whatever realm the classification ended in.
  select_model_realm();
  rezur_index_entry e;
  if (read_index_entry(n, &e) != n) return -1;
  info->number = n;
  info->rezur_type = e.type;
  info->gco_type = type;
  info->layer = layer;
  info->entity_class = cls;
  info->owner = realm;
  info->flag = flag;
  info->visible = visible;
  info->mark = 'g';
  info->name_words[0] = e.name_words[0];
  info->name_words[1] = e.name_words[1];
  info->parametric = e.parametric;
  return 0;
}

int room_for(gco_block* block, int slots) {
  // The strict comparison keeps one slot spare: with capacity 100, a count of 98 still takes one
  // more, while 99 makes the block grow.
  if (block->count + slots < block->capacity) return 0;
  return grow_gco_block(block, slots);
}

// Takes slot top for entity n of the GCO type with its header, id and map entry, and
// writes its read line. Returns the slot, or -1 (nothing taken).
int take_slot(gco_block* block, int n, int gco_type, std::vector<int>& map, const char* word) {
  // Everything that can fail comes before the count moves, so -1 leaves block and map as they
  // were, apart from a possible growth. The caller attaches the record itself and still owns it
  // until then.
  rezur_entity_info info;
  std::string tag;
  if (entity_info(n, &info, tag) != 0) return -1;
  if (room_for(block, 1) != 0) return -1;
  entity_header* h = create_entity_header(600, gco_type, info.layer, info.entity_class, info.flag, info.visible, 'g');
  if (!h) return -1;
  h->realm_id = info.owner;
  const int slot = block->count;
  gco_slot& s = block->slots[slot];
  s.header = h;
  s.id = n;
  s.second_id = -1;
  // Entered before any child is read, so later references to n find this slot.
  map[n] = slot;
  ++block->count;
  // Only a tag of 1 to 6 characters becomes an attribute; with a longer one the line is printed
  // without the tag.
  if (!tag.empty() && tag.size() <= 6) {
    add_tag_attr(block, slot, tag.c_str());
    progress_read("%s entity miptr %d tag %s gco id %d layer %d read\n", word, n, tag.c_str(), slot, info.layer);
  } else {
    progress_read("%s entity miptr %d gco id %d layer %d read\n", word, n, slot, info.layer);
  }
  return slot;
}

// Empties a slot this reader took (record freed by type, header and attributes freed).
void release_slot(gco_block* block, int slot, std::vector<int>& map) {
  gco_slot& s = block->slots[slot];
  // The entry is cleared only if it still points to this slot.
  if (in_map(map, s.id) && map[s.id] == slot) map[s.id] = -1;
  // The record goes before the header, because the type in the header decides how the record is
  // freed.
  if (s.record && s.header) free_gco_data(block->slots, slot);
  s.record = nullptr;
  if (s.header) free_entity_header(&s.header);
  if (s.attrs) free_attributes(&s.attrs);
  // The block's count is not lowered here, as other slots may follow; a caller that knows this is
  // the last slot does it.
  s.id = GCO_SLOT_UNUSED;
  s.second_id = -1;
}

// A surface or curve read through the entity loop's reader into slot top. Its slot, or -1
// (count as at entry).
int read_geometry(gco_block* block, int n, std::vector<int>& map) {
  rezur_entity_info info;
  std::string tag, name;
  if (entity_info(n, &info, tag) != 0) return -1;
  if (room_for(block, 1) != 0) return -1;
  const int slot = block->count;
  int is_entity = 0;
  // Success without an entity also counts as failure, since the caller needs a slot to point to.
  if (read_rezur_entity(block, slot, info, info.gco_type, tag, &is_entity, name) != 0 || !is_entity) {
    block->count = slot;
    return -1;
  }
  block->count = slot + 1;
  map[n] = slot;
  return slot;
}

// The colour of slot `from` onto slot `to` (ecol). 1 when `from` had one.
int hand_on_colour(gco_block* block, int from, int to, const char* clash) {
  int32_t system = 0, colour = 0;
  if (get_colour_attr(block, from, &system, &colour) != 0) return 0;
  // A target that already has a colour keeps it and only causes the warning. The return is 1 all
  // the same, because it tells whether the source was coloured.
  if (add_colour_attr(block, to, system, colour) == -2) progress_warn(clash, to);
  return 1;
}

// u and v exchanged in every uv curve of the face (origins too); v then scaled by `scale`.
void swap_face_uv(gco::face* f, double scale) {
  const int uses = face_edge_use_count(f);
  for (int k = 0; k < uses; ++k) {
    gco::pcurve* c = f->edgecurve ? f->edgecurve[k] : nullptr;
    if (!c) continue;
    // With scale 5, a point (0.2, 3) first becomes (3, 0.2) and then (3, 1). Origin and points get
    // the same treatment because a position is the sum of both.
    std::swap(c->origin[0], c->origin[1]);
    c->origin[1] *= scale;
    for (int i = 0; i < c->npoints && c->points; ++i) {
      std::swap(c->points[4 * i], c->points[4 * i + 1]);
      c->points[4 * i + 1] *= scale;
    }
    // The cache was derived from the old points and must not outlive them.
    free_pcurve_data(&c->cache);
  }
}

// A Data Exchange face on a surface of revolution with a line generator: the line extended
// over the face's u range and every u mapped onto 0 .. 1 of it.
void fit_srev_generator(gco::face* f, gco::srevolution* sr) {
  // Only a generator with one section of exactly two points qualifies, since it can be extended
  // along its own direction.
  if (!sr->curve || sr->curve->curve_type != 3 || !sr->curve->curve) return;
  auto* line = static_cast<gco::string*>(sr->curve->curve);
  if (line->nsections < 1 || !line->sections || line->sections[0].npoints != 2) return;
  double box[4];
  if (get_face_uv_box(f, box) != 0) return;
  const double umin = box[0], umax = box[2];
  // The line already covers the face, so neither surface nor curves change.
  if (umin >= 0.0 && umax <= 1.0) return;
  double* p = line->sections[0].points;
  // Chord and start are copied first, because both ends are computed from the original line and
  // moving one would spoil the other.
  const double d[3] = {p[3] - p[0], p[4] - p[1], p[5] - p[2]};
  const double p0[3] = {p[0], p[1], p[2]};
  // The direction times the length is the chord itself.
  if (umax > 1.0)
    for (int k = 0; k < 3; ++k) p[3 + k] = p0[k] + umax * d[k];
  if (umin < 0.0)
    for (int k = 0; k < 3; ++k) p[k] = p0[k] + umin * d[k];
  free_srevolution_cache(&sr->cache);
  // Example: u from -0.5 to 1.5 on a line from x = 0 to 10 gives a line from -5 to 15. The old u =
  // 0.5 lay at x = 5; it becomes (0.5 + 0.5) / 2 = 0.5 and still lies at x = 5.
  const double a = umin < 0.0 ? umin : 0.0, b = umax > 1.0 ? umax : 1.0;
  const int uses = face_edge_use_count(f);
  for (int k = 0; k < uses; ++k) {
    gco::pcurve* c = f->edgecurve[k];
    if (!c) continue;
    // The shift by a goes into the origin alone. Points are added to the origin, so shifting them
    // too would count it twice; they are only divided.
    c->origin[0] = (c->origin[0] - a) / (b - a);
    for (int i = 0; i < c->npoints && c->points; ++i) c->points[4 * i] /= b - a;
    free_pcurve_data(&c->cache);
  }
}

}  // namespace

// Called once the face record is in its slot and its surface is given as a slot. A face whose
// surface is not there is left alone with 0.
int adjust_fd_face_parameters(gco_block* block, int slot) {
  if (!block || slot < 0 || slot >= block->count || !block->slots[slot].header ||
      block->slots[slot].header->type != GCO_FACE || !block->slots[slot].record)
    return -1;
  auto* f = static_cast<gco::face*>(block->slots[slot].record);
  const int sid = f->surfid;
  if (sid < 0 || sid >= block->count || !block->slots[sid].header || !block->slots[sid].record) return 0;
  switch (block->slots[sid].header->type) {
    case GCO_TCYLINDER:
      // A failure is recorded in the run status, and the function still returns 0.
      if (fix_fd_tcyl_face_extents(block, slot) != 0) {
        progress_error("Error in processing Tcylinder extents for _fd face\n");
        run_status.read_status = 1;
      }
      break;
    case GCO_RSURFACE: {
      gco::face* g = f;
      // Exchanging u and v mirrors the loops in parameter space, so the face is reversed first to
      // keep its orientation consistent.
      if (reverse_face(&g) == 0) swap_face_uv(g, 1.0);
      break;
    }
    case GCO_SREVOLUTION:
      fit_srev_generator(f, static_cast<gco::srevolution*>(block->slots[sid].record));
      break;
    default:
      break;
  }
  return 0;
}

int RD_vertex_4x(int entity, gco_block* block, std::vector<int>& map) {
  if (!block || !in_map(map, entity)) return -1;
  gco::vertex* v = nullptr;
  if (is_parametric(entity)) {
    const int r = parametric(entity, "RD_vertex_4x", 11, [&](const parametric_entity& pe, int index) {
      // Mapping is off in these calls, so the record comes back with entity numbers; the map is
      // passed without being applied.
      return rd_vertex_fd_4x(pe, index, &map, 0, &v);
    });
    if (r != 0) return r;
  } else {
    record_scope scope;
    if (open_native(entity, 94, scope) != 0) return -1;
    const int r = rd_vertex_pd_4x(&map, 0, &v);
    if (r == -2) progress_error("Error on read - vertex entity miptr %d has a coordinate that is not finite\n", entity);
    if (r != 0) return -1;
  }
  const int slot = take_slot(block, entity, GCO_VERTEX, map, "vertex");
  if (slot < 0) {
    // Until the slot holds the vertex it belongs to this function.
    free_vertex(&v);
    return -1;
  }
  block->slots[slot].record = v;
  return 0;
}

// The edge takes its slot before its children. Starting from count 10 with nothing read, the edge
// gets slot 10, its curve 11 and its vertices 12 and 13.
int RD_edge_data_4x(int entity, gco_block* block, std::vector<int>& map) {
  if (!block || !in_map(map, entity)) return -1;
  gco::edge* e = nullptr;
  if (is_parametric(entity)) {
    const int r = parametric(entity, "RD_edge_data_4x", 31, [&](const parametric_entity& pe, int index) {
      const int status = rd_edge_fd_4x(pe, index, &map, 0, &e);
      if (status != 0) progress_error("Error for edge miptr %d\n", entity);
      return status;
    });
    if (r != 0) return r;
  } else {
    record_scope scope;
    if (open_native(entity, 93, scope) != 0) return -1;
    if (rd_edge_pd_4x(&map, 0, &e) != 0) return -1;
  }
  const int slot = take_slot(block, entity, GCO_EDGE, map, "edge");
  if (slot < 0) {
    free_edge(&e);
    return -1;
  }
  // From here the block owns the edge, so the failures below return without freeing it.
  block->slots[slot].record = e;
  const int curve = e->curvid;
  if (!in_map(map, curve)) return -1;
  int cslot = map[curve];
  // Both -1 and 0 lead to a read, so a curve marked as excluded is still brought in for the edge
  // that needs it.
  if (cslot < 1) {
    cslot = read_geometry(block, curve, map);
    if (cslot < 0) return -1;
  }
  e = static_cast<gco::edge*>(block->slots[slot].record);
  e->curvid = cslot;
  if (read_options.ecol) hand_on_colour(block, cslot, slot, "Warning - Edge gco id %d already coloured - cannot override\n");
  for (int k = 0; k < 2; ++k) {
    const int v = static_cast<gco::edge*>(block->slots[slot].record)->vertid[k];
    // A number of 0 or less means this end has no vertex, and it is left as stored.
    if (v <= 0) continue;
    if (!in_map(map, v)) return -1;
    // Neighbouring edges share vertices; one that is already in the map is only linked, not read
    // again.
    if (map[v] <= 0 && RD_vertex_4x(v, block, map) != 0) return -1;
    static_cast<gco::edge*>(block->slots[slot].record)->vertid[k] = map[v];
  }
  return 0;
}

// Sets up the face in stages: record, room, slot, surface, edges, colour. The face record stays
// out of the slot until all edges are linked, so each failure before that has to free it
// separately.
int RD_face_data_4x(int entity, gco_block* block, std::vector<int>& map) {
  if (!block || !in_map(map, entity)) return -1;
  gco::face* f = nullptr;
  const bool hybrid = is_parametric(entity);
  if (hybrid) {
    const int r = parametric(entity, "RD_face_data_4x", 35, [&](const parametric_entity& pe, int index) {
      return rd_face_fd_4x(pe, index, &map, 0, &f);
    });
    if (r != 0) return r;
  } else {
    record_scope scope;
    if (open_native(entity, 92, scope) != 0) return -1;
    const int r = rd_face_pd_4x(&map, 0, &f);
    if (r != 0) return r;
  }
  const int uses = face_edge_use_count(f);
  if (uses < 0) {
    free_face(&f);
    return -1;
  }
  // Room for the face and its surface plus an edge, a curve and a vertex per use, as a closed loop
  // has as many vertices as edges. Four uses ask for 14 slots. The readers below still grow the
  // block if this is not enough.
  if (block->count + 3 * uses + 2 >= block->capacity && grow_gco_block(block, 3 * uses + 2) != 0) {
    free_face(&f);
    return -1;
  }
  const int top = block->count;
  const int slot = take_slot(block, entity, GCO_FACE, map, "face");
  if (slot < 0) {
    free_face(&f);
    return -1;
  }
  // Surface first: the face is given up whole when it has none.
  const int surface = f->surfid;
  int sslot = -1;
  if (in_map(map, surface)) {
    sslot = map[surface];
    // Entry 0 is ambiguous: it can be slot 0, or the mark rd_solid_pd_4x leaves on excluded
    // entities. That mark is written only with kwq on, so only then does 0 cause a read.
    if (sslot < 0 || (read_options.kwq && sslot == 0)) sslot = read_geometry(block, surface, map);
  }
  if (sslot < 0) {
    free_face(&f);
    release_slot(block, slot, map);
    // The count can go back because the failed surface read left nothing above the face's slot.
    block->count = top;
    return -1;
  }
  f->surfid = sslot;
  bool coloured = false;
  if (read_options.ecol)
    coloured = hand_on_colour(block, sslot, slot, "Warning - Face gco id %d is already coloured - cannot override\n");
  for (int k = 0; k < uses; ++k) {
    const int n = f->edgeptr[k];
    if (n <= 0) continue;
    // Edges read before a failure stay in the block with their map entries. The count is therefore
    // not put back here, and only the face's own slot is emptied.
    if (!in_map(map, n) || (map[n] <= 0 && RD_edge_data_4x(n, block, map) != 0)) {
      free_face(&f);
      release_slot(block, slot, map);
      return -1;
    }
    f->edgeptr[k] = map[n];
  }
  block->slots[slot].record = f;
  int packed = 0;
  // The edges decide the colour only when the surface had none. This has to come after the record
  // is attached, because the children are looked up through the slot.
  if (read_options.ecol && !coloured && dominant_child_colour(block, slot, &packed) == 0)
    add_colour_attr(block, slot, 100, packed);
  if (hybrid) adjust_fd_face_parameters(block, slot);
  return 0;
}

// Brings a face on a cylinder into the exchanged parameter order: it reverses the face, swaps u
// and v with v scaled by the old high bound, and then trims the cylinder if the curves leave 0 to
// 1.
int fix_fd_tcyl_face_extents(gco_block* block, int face_id) {
  if (!block || face_id < 0 || face_id >= block->count) return -1;
  gco_slot& fs = block->slots[face_id];
  if (!fs.header || fs.header->type != GCO_FACE || !fs.record) return -1;
  auto* f = static_cast<gco::face*>(fs.record);
  if (f->surfid < 0 || f->surfid >= block->count) return -1;
  gco_slot& ts = block->slots[f->surfid];
  if (!ts.header || ts.header->type != GCO_TCYLINDER || !ts.record) return -1;
  auto* t = static_cast<gco::tcylinder*>(ts.record);
  gco::face* g = f;
  if (reverse_face(&g) != 0) return -1;
  // The old bound is saved before it is set to 1, because it becomes the scale of v. A bound of 20
  // with a unit real of 2 gives the scale 10.
  double a = t->high_bound;
  t->high_bound = 1.0;
  free_tcylinder_cache(&t->cache);
  if (rezur_unit_real > 0.0) a /= rezur_unit_real;
  swap_face_uv(f, a);
  // The start values lie outside any ordinary range, so the first point replaces both. Without
  // points they stay, every test below fails and nothing is trimmed.
  double d = 100000.0, e = -100000.0;
  const int uses = face_edge_use_count(f);
  for (int k = 0; k < uses; ++k) {
    const gco::pcurve* c = f->edgecurve ? f->edgecurve[k] : nullptr;
    for (int i = 0; c && c->points && i < c->npoints; ++i) {
      const double v = c->points[4 * i + 1] + c->origin[1];
      d = std::min(d, v);
      e = std::max(e, v);
    }
  }
  // The trimmed stretch is kept at least 1 long: v from -0.3 to 0.4 is widened to -0.3 to 0.7, and
  // v from 0.8 to 1.6 to 0.6 to 1.6.
  if (d < 0.0) e = std::max(e, d + 1.0);
  if (e > 1.0) d = std::min(d, e - 1.0);
  if (d < 0.0 || e > 1.0) return trim_tcylinder(t, d, e);
  return 0;
}

int dominant_child_colour(gco_block* block, int gco_id, int* packed) {
  if (!block || !packed || gco_id < 0 || gco_id >= block->count) return -1;
  const gco_slot& s = block->slots[gco_id];
  if (s.id < 0 || !s.header || !s.record) return -1;
  std::vector<int> children;
  if (s.header->type == GCO_FACE) {
    const auto* f = static_cast<const gco::face*>(s.record);
    const int n = face_edge_use_count(f);
    // The entries are used as slots, so entity numbers must have been replaced before the call.
    for (int k = 0; k < n; ++k) children.push_back(f->edgeptr[k]);
  } else if (s.header->type == GCO_BSOLID || s.header->type == GCO_OSOLID) {
    const auto* b = static_cast<const gco::bsolid*>(s.record);
    const int n = bsolid_face_count(b);
    for (int k = 0; k < n; ++k) children.push_back(b->faceid[k]);
  } else {
    return -1;
  }
  std::vector<int> colours, counts;
  for (int c : children) {
    // References outside the block, and below children without a usable colour, have no vote.
    if (c < 0 || c >= block->count) continue;
    int32_t system = 0, number = 0;
    if (get_colour_attr(block, c, &system, &number) != 0) continue;
    double r = 0, g = 0, b = 0;
    if (convert_colour(system, number, &r, &g, &b) < 0) continue;
    // Fractions are cut, not rounded: (1.0, 0.5, 0) gives 255, 127, 0 and the packed value
    // 16744192.
    const int p = static_cast<int>(r * 255) * 65536 + static_cast<int>(g * 255) * 256 + static_cast<int>(b * 255);
    size_t i = 0;
    while (i < colours.size() && colours[i] != p) ++i;
    if (i == colours.size()) {
      colours.push_back(p);
      counts.push_back(0);
    }
    ++counts[i];
  }
  if (colours.empty()) return -1;
  size_t best = 0;
  // The strict comparison gives a tie to the colour met first: counts of 2, 3, 3 choose the second
  // colour.
  for (size_t i = 1; i < colours.size(); ++i)
    if (counts[i] > counts[best]) best = i;
  *packed = colours[best];
  return 0;
}

// The return is 0 in every case; a failed adjustment shows only in the run status and in the id of
// the slot.
int check_face_surfaces_4x(gco_block* block, int slot) {
  if (!block || slot < 0 || slot >= block->count) return 0;
  gco_slot& s = block->slots[slot];
  if (s.id < 0 || !s.header || s.header->type != GCO_FACE || !s.record) return 0;
  // The extra check of the edge curves runs whenever the environment variable exists, whatever its
  // value.
  if (std::getenv("QVC_C4X_EDGES")) check_face_edge_curves(block, slot);
  const int sid = static_cast<const gco::face*>(s.record)->surfid;
  if (sid < 0 || sid >= block->count || !block->slots[sid].header) return 0;
  int r = 0;
  switch (block->slots[sid].header->type) {
    case GCO_TCYLINDER: r = adjust_tcyl_face_curves(block, slot, sid); break;
    case GCO_SREVOLUTION: r = adjust_srev_face_curves(block, slot, sid); break;
    case GCO_PLANE: r = adjust_plane_face_curves(block, slot, sid); break;
    default: break;
  }
  if (r != 0) {
    run_status.read_status = 1;
    // The record stays in place, but a negative id makes the routines here, such as
    // dominant_child_colour, pass the slot over.
    s.id = -1;
  }
  return 0;
}

void process_planes_4x(gco_block* block, int count) {
  if (!block) return;
  const bool e_format = identity_write_format() == 'e';
  // Two limits apply, so a count larger than the block is harmless and a smaller one restricts the
  // work to the first slots.
  for (int i = 0; i < count && i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (s.id < 0 || !s.header || s.header->type != GCO_PLANE || !s.record) continue;
    if (e_format && s.header->subordinate == 'n') continue;
    check_plane_vectors(block, i);
  }
}

int rd_referenced_entity_4x(gco_block* block, int entity, std::vector<int>& map, const int* colours) {
  if (!block) return -1;
  rezur_entity_info info;
  std::string tag;
  int type = 0, layer = 0, realm = 0;
  char cls = 'm', flag = 'y', visible = 'y', grouping = 'n';
  const int kind = classify_rezur_entity(entity, &type, &layer, &cls, &realm, &flag, &visible, &grouping, tag);
  // A classification of 1 means there is nothing to read, which is no error.
  if (kind == 1) return 0;
  if (kind != 0) {
    // An empty entry inside the part is no entity to read; anything else is no number.
    select_model_realm();
    // Numbers from 2 up to the last entity are accepted as empty entries; 1, 0, negative numbers
    // and those beyond the end give -1.
    return entity > 1 && entity <= last_entity_number() ? 0 : -1;
  }
  if (entity_info(entity, &info, tag) != 0) return 0;
  // entity_info sets the mark to 'g'; here the grouping found by the classification replaces it.
  info.mark = grouping;
  if (block->count >= block->capacity && grow_gco_block(block, 100) != 0) {
    progress_error("Error in memory increase for gco_block\n");
    progress_error("      processing entity miptr %d\n", entity);
    return -1;
  }
  const int slot = block->count;
  int is_entity = 0;
  std::string name;
  const int r = read_rezur_entity(block, slot, info, info.gco_type, tag, &is_entity, name);
  if (r == 0 && is_entity) {
    block->count = slot + 1;
    // An entry above 0 is kept, so an entity that already has a slot is not redirected to the new
    // one.
    if (in_map(map, entity) && map[entity] <= 0) map[entity] = slot;
    // Layer colours apply only with ecol off. The table may be null, and an entry of 0 or less
    // means the layer has no colour.
    if (!read_options.ecol && colours && info.layer >= 0 && info.layer < kRezurLayers && colours[info.layer] > 0)
      add_colour_attr(block, slot, 100, colours[info.layer]);
    return 0;
  }
  // Without a finished entity the count returns to its old value, so the slot can be used again.
  block->count = slot;
  if (r != 0) {
    run_status.read_status = 1;
    if (is_entity) {
      progress_error("Error on read - %s entity miptr %d\n", name.c_str(), entity);
      // The hint is printed only if the part has a Data Exchange section while the setting that
      // would read it is off.
      const rezur_part* part = current_rezur_part();
      if (part && part->has_dex_section && !rezur5_fd_setting)
        progress_info("  Entity is hybrid entity from a parametric model\n");
    }
    return -1;
  }
  return 0;
}
