/*
 * Turns the NX curves and edges of a profile into curve slots of a gco block and returns their
 * ids. Each tag is first looked for among the slots already filled, where a wireframe curve is
 * used as it is and an edge's curve is copied. Tags with no match are read in, edges through the
 * Parasolid reader and wireframe curves through NX Open. The block's count is the shared state:
 * new entries go in at that index, and it moves on as slots are taken. Slot ids hold NX tags,
 * which lets a later profile find what an earlier one read.
 */
#include "dbio/src/UG/RD_UG/csol/profile_curves.h"

#include <cmath>
#include <cstdlib>

#include "dbio/src/UG/RD_UG/csol/feature_refs.h"
#include "dbio/src/UG/RD_UG/csol/nx_curve_read.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "geometry/curves/curve_range.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "parasolid/reader/edges_rd.h"
#include "platform/nxopen/uf.h"

namespace {

// An edge through the kernel takes the edge, its curve and up to two vertices.
constexpr int kEdgeRoom = 6;
constexpr int kAlive = 3;

// Only the presence of the variable counts, so even QVL_DEBUG=0 turns the trace on.
bool trace() { return std::getenv("QVL_DEBUG") != nullptr; }

int type_of(const gco_slot& s) { return s.header ? s.header->type : static_cast<int>(GCO_EMPTY); }

// Room for `need` more slots from block->count on.
bool room(gco_block* block, int need) {
  // With 10 slots used and 6 needed, a capacity of 16 is just enough. Growing may replace
  // block->slots, so a slot pointer or reference taken before this call should not be used after
  // it.
  if (block->count + need <= block->capacity) return true;
  if (!block->fixed && grow_gco_block(block, block->count + need) == 0) return true;
  progress_error("<FEAT> - ERROR - no slot left for a profile curve (%d slots)\n", block->capacity);
  return false;
}

// The type pair of a reusable curve slot.
bool same_kind(int gco_type, int nx_type) {
  switch (gco_type) {
    case GCO_STRING: return nx_type == UF_line_type;
    case GCO_CONIC: return nx_type == UF_circle_type || nx_type == UF_conic_type;
    case GCO_PCURVE: return nx_type == 7 || nx_type == UF_spline_type;
    default: return false;
  }
}

// Accepts null, so the result of a gco_slot_at lookup can be passed in unchecked.
bool is_curve(const gco_slot* s) {
  const int t = s ? type_of(*s) : static_cast<int>(GCO_EMPTY);
  return s && s->record && (t == GCO_CONIC || t == GCO_STRING || t == GCO_PCURVE);
}

int ask_type(tag_t tag, int* type, int* subtype) {
  *type = *subtype = 0;
  const int st = report_uf_error("Failure from UF_OBJ_ask_type_and_subtype", UF_OBJ_ask_type_and_subtype(tag, type, subtype));
  if (trace())
    progress_debug("<FEAT> -    Profile curve %d is of type %d, subtype %d\n", static_cast<int>(tag), *type, *subtype);
  return st;
}

// A dead object whose type NX will not give: an edge when NX names a live edge succeeding it.
bool dead_edge(tag_t tag) {
  tag_t alive = 0;
  int type = 0, subtype = 0;
  return UF_OBJ_ask_status(tag) != kAlive && UF_MODL_ask_alive_edge(tag, &alive) == 0 && alive &&
         UF_OBJ_ask_type_and_subtype(alive, &type, &subtype) == 0 && type == UF_solid_type &&
         subtype == UF_solid_edge_subtype;
}

void log_ends(gco_block* block, int id, bool lower) {
  if (!trace()) return;
  double e[6];
  if (curve_end_points_by_id(block, id, e) != 0) return;
  progress_debug(lower ? "<FEAT> - endpoints are %f %f %f, %f %f %f\n" : "<FEAT> - Endpoints are %f %f %f, %f %f %f\n",
                 e[0], e[1], e[2], e[3], e[4], e[5]);
  progress_debug("<FEAT> - dist between ends = %f\n", end_point_distance(e));
}

// The body of the edge in slot i: NX's answer, else the edge's first face's solid. false
// when neither gives one (the slot is then no match).
bool gco_edge_body(gco_block* block, int i, tag_t* body) {
  const gco_slot& s = block->slots[i];
  if (report_uf_error("UF_MODL_ask_edge_body for gco edge", UF_MODL_ask_edge_body(static_cast<tag_t>(s.id), body)) == 0)
    return true;
  // Relies on find_match having checked that the slot is a GCO_EDGE with a record. The way to the
  // body goes from the edge to its first face and on to that face's solid, whose slot id is the NX
  // tag.
  const auto* e = static_cast<const gco::edge*>(s.record);
  const gco_slot* f = e->nface >= 1 ? gco_slot_at(block, e->faceid[0]) : nullptr;
  if (!f || type_of(*f) != GCO_FACE || !f->record) return false;
  const gco_slot* solid = gco_slot_at(block, static_cast<const gco::face*>(f->record)->solid);
  if (!solid) return false;
  *body = static_cast<tag_t>(solid->id);
  if (trace())
    progress_debug("<FEAT> -  gco edge %d (he_id = %d) is of body '%d'\n", i, s.id, static_cast<int>(*body));
  return true;
}

// The slot standing for tag (type, subtype, edge body given), or -1.
int find_match(gco_block* block, tag_t tag, int type, int subtype, tag_t body) {
  const bool edge = type == UF_solid_type && subtype == UF_solid_edge_subtype;
  // Several slots may carry the same tag, so a rejected one does not end the search. A wireframe
  // curve needs a fitting type pair; an edge needs the same body as the profile edge and a usable
  // curve behind it.
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (s.id != static_cast<int>(tag)) continue;
    const int gt = type_of(s);
    bool ok = s.record && same_kind(gt, type);
    if (!ok && edge && gt == GCO_EDGE && s.record) {
      tag_t b = 0;
      if (gco_edge_body(block, i, &b)) {
        if (b != body) {
          if (trace()) progress_debug("<FEAT> - gco id edge is of body %d (not %d)\n", static_cast<int>(b), static_cast<int>(body));
          continue;
        }
        ok = is_curve(gco_slot_at(block, static_cast<const gco::edge*>(s.record)->curvid));
      }
    }
    if (!ok) {
      if (trace()) {
        progress_debug("<FEAT> - WARNING - matching he_id of curve %d is of type '%d'\n", i, gt);
        progress_debug("<FEAT> -           - ignoring\n");
      }
      continue;
    }
    if (trace()) progress_debug("<FEAT> - gco id (%d) is he_id match and is type %d\n", i, gt);
    return i;
  }
  return -1;
}

// A curve already in the block: the slot's own or a copy of its edge's curve. -1 when the
// copy cannot be made.
int reuse(gco_block* block, int index, int slot, std::vector<int>* ids) {
  gco_slot& s = block->slots[slot];
  const bool edge = type_of(s) == GCO_EDGE;
  // For an edge slot the curve lives in another slot, named by curvid; find_match has already made
  // sure that it is a curve with a record.
  const int curve = edge ? static_cast<const gco::edge*>(s.record)->curvid : slot;
  if (trace()) progress_debug("<FEAT> -   <DIAGS> - swcurves %d is gco id %d\n", index, curve);
  block->slots[curve].header->subordinate = 'g';
  log_ends(block, curve, false);
  if (!edge) {
    ids->push_back(curve);
    return 0;
  }
  // The profile owns a curve of its own, apart from the B-rep edge.
  if (!room(block, 1) || copy_gco_data(block, curve, block->slots, block->count) != 0) {
    progress_debug("<FEAT> - <ERROR> - copying the curve of edge %d\n", slot);
    return -1;
  }
  // The copy was written at index count, so that value is the new id and only then does count move
  // on: with count at 40, the id is 40 and count becomes 41.
  ids->push_back(block->count++);
  return 0;
}

// An edge not in the block, through the kernel. 0 or -1.
int read_edge(gco_block* block, tag_t* tag, std::vector<int>* ids) {
  // The kernel read needs a live edge. A dead one is replaced by the live edge NX names as its
  // successor, and when there is none the read is given up.
  int status = UF_OBJ_ask_status(*tag);
  if (status != kAlive) {
    tag_t alive = 0;
    if (report_uf_error("UF_MODL_ask_alive_edge", UF_MODL_ask_alive_edge(*tag, &alive)) == 0 && alive) {
      status = UF_OBJ_ask_status(alive);
      if (trace()) progress_debug("<FEAT> - new tag is '%d', status = %d\n", static_cast<int>(alive), status);
      // Writes through to the caller's tag array, so the slot id stored below and later uses of
      // the array refer to the live edge.
      if (status == kAlive) *tag = alive;
    }
    if (status != kAlive && trace()) {
      int suppressed = 0;
      UF_MODL_ask_suppress_feature(*tag, &suppressed);
      progress_debug("<FEAT> - Feature %d - suppress status = %d\n", static_cast<int>(*tag), suppressed);
    }
  }
  if (trace()) progress_debug("<FEAT> - status of profile edge %d = %d\n", static_cast<int>(*tag), status);
  if (status != kAlive) {
    progress_debug("<FEAT> - ERROR - edge is not alive and sweep has been suppressed\n");
    return -1;
  }
  int ps = 0;
  if (report_uf_error("Failure from UF_PS_ask_ps_tag_of_object", UF_PS_ask_ps_tag_of_object(*tag, &ps))) return -1;
  set_feature_ps_scale();
  const int from = block->count;
  int edge = -1, top = from;
  // The room test must stay first, since block->slots is read for rd_edge_ps only after any
  // growth. On failure count still moves to top, which keeps slots already filled by a partial
  // read from being written over.
  if (!room(block, kEdgeRoom) || rd_edge_ps(ps, block->slots, &top, from, &edge) != 0) {
    block->count = top;
    progress_debug("<FEAT> - <ERROR> - reading edge %d via PS\n", static_cast<int>(*tag));
    return -1;
  }
  block->count = top;
  // The edge, its curve and its vertices came in as a group, so each slot from the old count up to
  // top gets the mark, not just the curve.
  for (int i = from; i < top; ++i)
    if (block->slots[i].header) block->slots[i].header->subordinate = 'g';
  const gco_slot* e = gco_slot_at(block, edge);
  const int curve = e && type_of(*e) == GCO_EDGE && e->record ? static_cast<const gco::edge*>(e->record)->curvid : -1;
  if (!is_curve(gco_slot_at(block, curve))) {
    progress_debug("<FEAT> - <ERROR> - reading edge %d via PS\n", static_cast<int>(*tag));
    return -1;
  }
  // Storing the NX tag lets find_match recognise this edge when another profile uses it; it then
  // takes a copy of the curve instead of reading the edge again.
  block->slots[edge].id = static_cast<int>(*tag);
  ids->push_back(curve);
  progress_debug("<FEAT> - edge read into gco at pos %d (edge curve = %d)\n", edge, curve);
  log_ends(block, curve, true);
  return 0;
}

// A wireframe curve through NX Open into a new slot. 0 or -1.
int read_curve(gco_block* block, tag_t tag, int type, std::vector<int>* ids) {
  nx_obj_disp_props props;
  report_uf_error("UF_OBJ_ask_display_properties", UF_OBJ_ask_display_properties(tag, &props));
  if (trace()) {
    progress_debug("<FEAT> - blank status of profile curve %d = %d\n", static_cast<int>(tag), props.blank_status);
    progress_debug("<FEAT> - Reading curve %d (type %d) into gco\n", static_cast<int>(tag), type);
  }
  int gco_type = 0;
  // The checks run left to right: first room, then that the slot at count holds no record, and
  // only then the read into it. count is raised after success, so a failed read does not use up an
  // index.
  if (!room(block, 1) || block->slots[block->count].record ||
      read_nx_curve(tag, &block->slots[block->count], &gco_type) != 0) {
    progress_debug("<FEAT> - <ERROR> - reading curve %d into gco\n", static_cast<int>(tag));
    return -1;
  }
  const int id = block->count++;
  gco_slot& s = block->slots[id];
  s.id = static_cast<int>(tag);
  // The visibility flag follows NX: a blank status of 1 gives 'n', any other value 'y'.
  s.header = create_entity_header(600, gco_type, props.layer, 'm', 'y', props.blank_status == 1 ? 'n' : 'y', 'g');
  ids->push_back(id);
  if (trace()) progress_debug("<FEAT> - curve %d read into gco at pos %d\n", static_cast<int>(tag), id);
  log_ends(block, id, true);
  return 0;
}

}  // namespace

// Takes the start point in e[0] to e[2] and the end point in e[3] to e[5]; from (0,0,0) to (3,4,0)
// gives 5.
double end_point_distance(const double e[6]) {
  return std::sqrt((e[3] - e[0]) * (e[3] - e[0]) + (e[4] - e[1]) * (e[4] - e[1]) + (e[5] - e[2]) * (e[5] - e[2]));
}

// Returns 0 or the negated number of tags that failed; five tags with two failures give -2 and
// three ids. Failed tags leave no placeholder, so ids[k] need not belong to tags[k]. A null block
// or tag array counts every tag as failed, and n of 0 or less gives 0.
int read_profile_curves(gco_block* block, int n, tag_t* tags, std::vector<int>* ids) {
  ids->clear();
  if (!block || n <= 0 || !tags) return n > 0 ? -n : 0;
  ids->reserve(static_cast<size_t>(2 * n + 100));
  int failures = 0;
  for (int k = 0; k < n; ++k) {
    int type = 0, subtype = 0;
    ask_type(tags[k], &type, &subtype);
    const bool edge = type == UF_solid_type && subtype == UF_solid_edge_subtype;
    tag_t body = 0;
    if (edge) {
      report_uf_error("UF_MODL_ask_edge_body", UF_MODL_ask_edge_body(tags[k], &body));
      if (trace()) progress_debug("<FEAT> -  edge is of body '%d'\n", static_cast<int>(body));
    }
    const int found = find_match(block, tags[k], type, subtype, body);
    if (found >= 0) {
      if (reuse(block, k, found, ids) != 0) ++failures;
      continue;
    }
    if (trace()) {
      progress_debug("\n");
      progress_debug("<FEAT> - Warning - profile curve %d not found in gco\n", static_cast<int>(tags[k]));
    }
    // The type is asked once more, and if NX still refuses it, a dead object with a live successor
    // edge is treated as an edge. read_edge then replaces the tag with that successor.
    if (ask_type(tags[k], &type, &subtype) != 0 && dead_edge(tags[k])) type = UF_solid_type, subtype = UF_solid_edge_subtype;
    int r = -1;
    if (type == UF_solid_type && subtype == UF_solid_edge_subtype) {
      r = read_edge(block, &tags[k], ids);
    } else if (type == UF_line_type || type == UF_circle_type || type == UF_conic_type || type == UF_spline_type) {
      r = read_curve(block, tags[k], type, ids);
    } else {
      // r is still -1 here, so an unsupported type counts as a failure and the loop goes on to the
      // next tag.
      progress_debug("<FEAT> - <ERROR> - profile_curve %d is of type '%d' (not processed)\n", static_cast<int>(tags[k]), type);
    }
    if (r != 0) ++failures;
  }
  ids->shrink_to_fit();
  return -failures;
}

// Gives the position in tags of the first datum axis, not its tag. A null array or an n of 0 gives
// -1, and a failed type query leaves that entry unmatched unless NX set its type.
int find_datum_axis_curve(int n, const tag_t* tags) {
  for (int k = 0; tags && k < n; ++k) {
    if (trace()) progress_debug("<FEAT> - %d ", static_cast<int>(tags[k]));
    int type = 0, subtype = 0;
    ask_type(tags[k], &type, &subtype);
    if (type == UF_datum_axis_type) return k;
  }
  return -1;
}
