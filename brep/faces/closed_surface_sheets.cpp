// One-face sheets of closed surfaces.

#include "brep/faces/closed_surface_sheets.h"

#include <cstdint>
#include <vector>

#include "gco/attributes.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_length.h"
#include "geometry/surfaces/iso_curves.h"

namespace {

// A side shorter than this is a pole.
constexpr double kPoleLength = 0.001;

// Room for slot id and an empty slot there.
bool slot_ready(gco_block* block, int id) {
  if (id < 0) return false;
  if (id >= block->capacity && grow_gco_block(block, id + 1 - block->capacity) != 0) return false;
  if (id >= block->capacity) return false;
  const gco_slot& s = block->slots[id];
  return !s.header && !s.record && !s.rels && !s.attrs;
}

// Stores a made record with its header; the record is freed by its type when the header
// cannot be made.
int place(gco_block* block, int id, int type, int layer, char last, void* record, int slot_id) {
  entity_header* h = create_entity_header(600, type, layer, 'm', 'y', 'y', last);
  gco_slot& s = block->slots[id];
  s.header = h;
  s.record = record;
  if (!h) {
    s.header = create_entity_header(601, type);
    free_gco_data(block->slots, id);
    free_entity_header(&s.header);
    s = gco_slot{};
    return -1;
  }
  s.id = slot_id;
  s.second_id = -1;
  if (block->count < id + 1) block->count = id + 1;
  return 0;
}

// Takes a side curve out of the block again (its slot is reused by the next side).
void remove_entity(gco_block* block, int id, int count_before) {
  free_gco_data(block->slots, id);
  free_entity_header(&block->slots[id].header);
  block->slots[id] = gco_slot{};
  block->count = count_before;
}

}  // namespace

int create_box_face(gco_block* block, int solid_id, int surface_id, const int edges[4],
                    const int dirs[4], double umin, double umax, double vmin, double vmax,
                    int* next_id) {
  if (!block || !edges || !dirs || !next_id) return -1;
  gco_slot* surf = gco_slot_at(block, surface_id);
  if (!surf) return -1;
  const int surf_slot_id = surf->id;
  const int id = *next_id;
  if (!slot_ready(block, id)) return -1;
  gco::face* f = create_face(2100, solid_id, surface_id, 1, 4, 1);
  if (!f) return -1;
  f->nedges[0] = 4;
  const double origin[4][2] = {{umin, vmin}, {umax, vmin}, {umax, vmax}, {umin, vmax}};
  const double delta[4][2] = {
      {umax - umin, 0.0}, {0.0, vmax - vmin}, {umin - umax, 0.0}, {0.0, vmin - vmax}};
  const double knots[2] = {0.0, 1.0};
  const double extents[2] = {0.0, 1.0};
  for (int k = 0; k < 4; ++k) {
    f->edgeptr[k] = edges[k];
    f->direction[k] = dirs[k];
    const double points[8] = {0.0, 0.0, 0.0, 1.0, delta[k][0], delta[k][1], 0.0, 1.0};
    const double org[3] = {origin[k][0], origin[k][1], 0.0};
    f->edgecurve[k] = create_pcurve(702, 1, 2, points, knots, org, 0, extents, 0, 0, 0, 1, 0);
    if (!f->edgecurve[k]) {
      free_face(&f);
      return -1;
    }
  }
  if (place(block, id, GCO_FACE, 0, 'g', f, surf_slot_id) != 0) return -1;
  *next_id = id + 1;
  return 0;
}

int create_sheet_from_closed_surface(gco_block* block, int surface_id, int uclosed, int vclosed,
                                     const double box[4], int* solid_id, int* next_id) {
  if (!block || !box || !solid_id || !next_id || (!uclosed && !vclosed)) return -1;
  gco_slot* surf = gco_slot_at(block, surface_id);
  if (!surf || !surf->header || !surf->record) return -1;
  const int surf_slot_id = surf->id;
  const int layer = surf->header->layer;
  const int surf_type = surf->header->type;
  const bool u_closed = uclosed != 0, v_closed = vclosed != 0;

  // Sides: the curve's gco id (-1 for a pole or a skipped seam) and the start point.
  int curve_of[4] = {-1, -1, -1, -1};
  bool pole[4] = {false, false, false, false};
  double start[4][3] = {};
  for (int s = 0; s < 4; ++s) {
    if ((s == 2 && v_closed) || (s == 3 && u_closed)) continue;
    const int direction = (s == 0 || s == 2) ? 2 : 1;
    const double value = (s == 0 || s == 3) ? 0.0 : 1.0;
    int type = 0;
    void* curve = nullptr;
    if (get_surface_iso_curve(block, surface_id, direction, value, 1, &type, &curve) != 0)
      return -1;
    const int id = *next_id;
    const int count_before = block->count;
    if (!slot_ready(block, id)) {
      gco_slot tmp;
      tmp.header = create_entity_header(601, type);
      tmp.record = curve;
      free_gco_data(&tmp, 0);
      free_entity_header(&tmp.header);
      return -1;
    }
    if (place(block, id, type, layer, 'g', curve, surf_slot_id) != 0) return -1;
    double length = 0.0;
    if (get_curve_length(block, id, &length) != 0) {
      remove_entity(block, id, count_before);
      return -1;
    }
    pole[s] = length < kPoleLength;
    if (!pole[s] && s >= 2) reverse_curve(&block->slots[id]);
    const double t0 = 0.0;
    if (eval_gco_curve(block, id, 1, &t0, 1, start[s]) != 0) {
      remove_entity(block, id, count_before);
      return -1;
    }
    if (pole[s]) {
      remove_entity(block, id, count_before);
    } else {
      curve_of[s] = id;
      *next_id = id + 1;
    }
  }

  // Ids of everything still to make, in creation order.
  const int first_edge = *next_id;
  int edge_of[4] = {0, 0, 0, 0};
  int nedges = 0;
  for (int s = 0; s < 4; ++s)
    if (curve_of[s] >= 0) edge_of[s] = first_edge + nedges++;
  const bool both = u_closed && v_closed;
  bool has_b = false;
  int b_side = -1;
  if (!both && v_closed) has_b = !pole[0], b_side = 1;
  if (!both && u_closed && !v_closed) has_b = !pole[1], b_side = 2;
  const int vert_a = first_edge + nedges;
  const int vert_b = has_b ? vert_a + 1 : vert_a;
  const int solid = vert_a + (has_b ? 2 : 1);
  const int face = solid + 1;

  // Edge ends and face counts by closure; the seam sides come first in vertex lists.
  int ends[4][2] = {{vert_a, vert_a}, {vert_a, vert_a}, {vert_a, vert_a}, {vert_a, vert_a}};
  bool seam[4] = {false, false, false, false};
  int uses[4], dirs[4] = {1, 1, 1, 1};
  if (both) {
    seam[0] = seam[1] = true;
    uses[0] = edge_of[0], uses[1] = edge_of[1], uses[2] = edge_of[0], uses[3] = edge_of[1];
    dirs[2] = dirs[3] = -1;
  } else if (v_closed) {
    seam[0] = true;
    ends[0][1] = vert_b;
    ends[1][0] = ends[1][1] = vert_b;
    uses[0] = edge_of[0], uses[1] = edge_of[1], uses[2] = edge_of[0], uses[3] = edge_of[3];
    dirs[2] = -1;
  } else {
    seam[1] = true;
    ends[1][1] = vert_b;
    ends[2][0] = ends[2][1] = vert_b;
    uses[0] = edge_of[0], uses[1] = edge_of[1], uses[2] = edge_of[2], uses[3] = edge_of[1];
    dirs[3] = -1;
  }

  for (int s = 0; s < 4; ++s) {
    if (curve_of[s] < 0) continue;
    const int32_t faces[2] = {face, seam[s] ? face : -1};
    const int32_t verts[2] = {ends[s][0], ends[s][1]};
    gco::edge* e = create_edge(2200, curve_of[s], seam[s] ? 2 : 1, faces, verts);
    if (!e || !slot_ready(block, edge_of[s])) {
      free_edge(&e);
      return -1;
    }
    if (place(block, edge_of[s], GCO_EDGE, layer, 'g', e, surf_slot_id) != 0) return -1;
    *next_id = edge_of[s] + 1;
  }

  // A vertex lists an edge once per end that lies on it; pole sides have no edge to list.
  const int nverts = has_b ? 2 : 1;
  for (int k = 0; k < nverts; ++k) {
    const int v = k == 0 ? vert_a : vert_b;
    std::vector<int32_t> list;
    for (int pass = 0; pass < 2; ++pass)
      for (int s = 0; s < 4; ++s) {
        if (curve_of[s] < 0 || seam[s] != (pass == 0)) continue;
        for (int end = 0; end < 2; ++end)
          if (ends[s][end] == v) list.push_back(edge_of[s]);
      }
    const double* org = k == 0 ? start[0] : start[b_side];
    gco::vertex* vx = create_vertex(2300, org, solid, (int)list.size(), list.data());
    if (!vx || !slot_ready(block, v)) {
      free_vertex(&vx);
      return -1;
    }
    if (place(block, v, GCO_VERTEX, layer, 'g', vx, surf_slot_id) != 0) return -1;
    *next_id = v + 1;
  }

  const int32_t nfaces[1] = {1};
  const int32_t faceids[1] = {face};
  gco::bsolid* sol = create_bsolid(2400, both ? 0 : 1, 1, nfaces, faceids);
  if (!sol || !slot_ready(block, solid)) {
    free_bsolid(&sol);
    return -1;
  }
  if (place(block, solid, GCO_OSOLID, layer, 'n', sol, surf_slot_id) != 0) return -1;
  *next_id = solid + 1;

  // Cylinder and cone rulings span u 0..1 whatever the box: the face follows its edges.
  double umin = box[0], vmin = box[1], umax = box[2], vmax = box[3];
  if (surf_type == GCO_CYLINDER || surf_type == GCO_CONE) umin = 0.0, umax = 1.0;
  if (create_box_face(block, solid, surface_id, uses, dirs, umin, umax, vmin, vmax, next_id) != 0)
    return -1;

  surf = &block->slots[surface_id];  // the slot array may have moved
  surf->header->subordinate = 'g';
  gco_slot& sol_slot = block->slots[solid];
  if (surf->attrs) sol_slot.attrs = copy_attributes(&surf->attrs);
  if (surf->rels) sol_slot.rels = copy_relations(&surf->rels);
  *solid_id = solid;
  return 0;
}
