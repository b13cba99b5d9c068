// Split-line edges, their vertices and the surface copies of split faces.

#include "brep/faces/split_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "brep/facet/face_extraction.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/cone.h"
#include "gco/records/cylinder.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/tcylinder.h"
#include "gco/records/torus.h"
#include "gco/records/vertex.h"
#include "brep/faces/surface_trim_map.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/surfaces/iso_curves.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/uv_lines.h"

namespace {

bool split_diags() { return run_options.dev_debug == 1; }

// Relies on a record starting with its int32 type code. The -1 for a bad id or an empty slot lets
// callers compare types without a separate null check.
int slot_type(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  if (!s || !s->record) return -1;
  return *static_cast<const int32_t*>(s->record);
}

template <typename T>
T* record_of(gco_block* block, int id, int type) {
  // Indexing slots directly is fine here because slot_type has already looked the id up and found
  // a record of the wanted type.
  return slot_type(block, id) == type ? static_cast<T*>(block->slots[id].record) : nullptr;
}

// Frees a record that never reached a slot, by its type.
void drop_record(int type, void* record) {
  if (!record) return;
  // free_gco_data works on a slot, so the loose record is wrapped in a temporary one whose header
  // carries the type.
  gco_slot tmp;
  tmp.header = create_entity_header(601, type);
  tmp.record = record;
  if (tmp.header) free_gco_data(&tmp, 0);
  free_entity_header(&tmp.header);
}

// A slot for a new record of the type: header from source_id, slot id slot_id, noted in the
// journal. Returns the slot, or -1 with the record freed.
int place_new_record(split_work* w, int type, int source_id, void* record, int slot_id) {
  if (!record) return -1;
  const int id = take_split_slot(w->block, w->search_start, &w->top);
  if (id < 0) {
    drop_record(type, record);
    return -1;
  }
  // With search_start at top the gap search has nothing left to scan, so only the first entity
  // placed can fill a gap below top; later ones are appended at top.
  w->search_start = w->top;
  gco_slot& s = w->block->slots[id];
  s.record = record;
  s.id = slot_id;
  // Journaled before the header is made: if the header fails, the caller's rollback to its own
  // mark is what deletes the filled slot.
  note_split_slot(w, id);
  if (set_split_slot_header(w->block, id, type, source_id, w->start_top) != 0) return -1;
  return id;
}

void position_to_uv(int line, double d, double pos, double uv[2]) {
  if (line % 2 == 1) uv[0] = d, uv[1] = pos;
  else uv[0] = pos, uv[1] = d;
}

// use_start_vertex leaves its output alone when it finds nothing, so the initial 0 becomes the "no
// vertex" answer that find_run_breakpoint rejects.
int vertex_of_use_start(gco_block* block, const gco::face* f, int j) {
  int v = 0;
  use_start_vertex(block, f, j, &v);
  return v;
}

}  // namespace

int take_split_slot(gco_block* block, int search_start, int* top) {
  if (!block || !top || *top < 0) return -1;
  // Slots at or past the block's count are not looked at, even when top lies beyond it.
  const int end = std::min(*top, block->count);
  for (int s = std::max(search_start, 0); s < end; ++s) {
    gco_slot& sl = block->slots[s];
    // A slot counts as taken if it has a record, or a header with a type code of 0 or more even
    // without a record.
    if (sl.record || (sl.header && sl.header->type >= 0)) continue;
    // Attributes and relations left by the former occupant would otherwise attach themselves to
    // the new entity.
    if (sl.attrs) free_attributes(&sl.attrs);
    if (sl.rels) free_relations(&sl.rels);
    return s;
  }
  const int id = *top;
  // An occupied slot at top means that top and the block disagree; failing here keeps the existing
  // entity from being overwritten.
  if (id < block->count && block->slots[id].record) return -1;
  // The growth is given as a number of extra slots: id 100 with capacity 100 asks for 1.
  if (id >= block->capacity && grow_gco_block(block, id + 1 - block->capacity) != 0) return -1;
  if (id >= block->capacity) return -1;
  gco_slot& sl = block->slots[id];
  if (sl.attrs) free_attributes(&sl.attrs);
  if (sl.rels) free_relations(&sl.rels);
  if (block->count < id + 1) block->count = id + 1;
  *top = id + 1;
  return id;
}

int set_split_slot_header(gco_block* block, int slot, int type, int source_id, int start_top) {
  gco_slot* s = gco_slot_at(block, slot);
  if (!s) return -1;
  // A reused slot keeps the layer and other fields of its old header; source_id plays no part in
  // this branch.
  if (slot < start_top && s->header) {
    s->header->type = (int8_t)type;
    return 0;
  }
  gco_slot* src = gco_slot_at(block, source_id);
  const int layer = src && src->header ? src->header->layer : 0;
  // The new header is made before the old one is freed, so running out of memory leaves the slot's
  // header as it was.
  entity_header* h = create_entity_header(600, type, layer, 'm', 'y', 'y', 'g');
  if (!h) return -1;
  if (s->header) free_entity_header(&s->header);
  s->header = h;
  return 0;
}

namespace {

struct corner_row {
  int line, quadrant, next_line, corner, pos_index, next_index;
};

// Counter-clockwise round each quadrant: the corner at the end of each bounding line.
constexpr corner_row kCorners[] = {
    {1, 1, 2, 0, 1, 0}, {1, 3, 4, 2, 3, 0}, {2, 1, 3, 1, 2, 1}, {2, 2, 5, 0, 4, 1},
    {3, 2, 2, 1, 1, 2}, {3, 3, 6, 1, 5, 2}, {3, 1, 4, 3, 3, 2}, {3, 4, 4, 3, 3, 2},
    {4, 1, 1, 2, 0, 3}, {4, 2, 3, 3, 2, 3}, {4, 3, 3, 3, 2, 3}, {4, 4, 5, 2, 4, 3},
    {5, 2, 4, 2, 3, 4}, {5, 4, 6, 0, 5, 4}, {6, 3, 1, 0, 0, 5}, {6, 4, 3, 1, 2, 5},
};

}  // namespace

int split_line_corner(int line, int quadrant, const double box[6], int* next_line, int* corner,
                      double* pos_on_line, double* pos_on_next) {
  for (const corner_row& r : kCorners) {
    if (r.line != line || r.quadrant != quadrant) continue;
    *next_line = r.next_line;
    *corner = r.corner;
    *pos_on_line = box[r.pos_index];
    *pos_on_next = box[r.next_index];
    return 0;
  }
  return -1;
}

void use_start_vertex(gco_block* block, const gco::face* f, int j, int* vertex) {
  if (!f || j < 0 || j >= face_edge_use_count(f)) return;
  const int e = f->edgeptr[j];
  // The sign of edgeptr selects the case: positive is an edge id, negative encodes a lone vertex,
  // and 0 leaves *vertex untouched.
  if (e > 0) {
    const auto* er = record_of<gco::edge>(block, e, GCO_EDGE);
    if (er) *vertex = f->direction[j] > 0 ? er->vertid[0] : er->vertid[1];
  } else if (e < 0) {
    *vertex = lone_vertex_id(e);
  }
}

int create_split_line_uv(double a, double b, int line, const double box[6], gco::pcurve** out) {
  *out = nullptr;
  double d = 0.0;
  if (split_line_value(box, line, &d) != 0) return -1;
  double p0[2], p1[2];
  // The ends are passed in the order a, b, so the uv curve keeps the running sense even when a >
  // b.
  position_to_uv(line, d, a, p0);
  position_to_uv(line, d, b, p1);
  create_uv_line(p0[0], p0[1], p1[0], p1[1], out);
  return *out ? 0 : -1;
}

int create_surface_edge_curve(split_work* w, double a, double b, int line, int nface, int v0,
                              int v1, int f0, int f1, int* edge_id) {
  gco_block* block = w->block;
  const auto* vr0 = record_of<gco::vertex>(block, v0, GCO_VERTEX);
  const auto* vr1 = record_of<gco::vertex>(block, v1, GCO_VERTEX);
  double d = 0.0;
  if (!vr0 || !vr1 || split_line_value(w->box, line, &d) != 0) return -1;
  // Everything journaled after this mark is undone on failure, including what the helpers called
  // below have noted.
  const size_t mark = w->changes.size();
  int type = 0;
  void* curve = nullptr;
  // The direction argument is 1 for a line of constant u and 2 for one of constant v.
  if (get_surface_iso_curve(block, w->surface_id, line % 2 == 1 ? 1 : 2, d, 0, &type, &curve) !=
          0 ||
      !curve) {
    progress_error("Error in generation of surface edge curve\n");
    return -1;
  }
  // The curve gets its slot before trimming because projection and trimming address it by id.
  const int cid = place_new_record(w, type, w->surface_id, curve, 0);
  if (cid < 0) {
    rollback_split_work(w, mark);
    return -1;
  }
  // A string's parameter runs 0..1 over the line's full range, so positions are rescaled: on a
  // range 0..10, a = 2.5 becomes 0.25. An empty range is left unscaled to avoid dividing by zero.
  if (type == GCO_STRING) {
    const double lo = line % 2 == 1 ? w->box[1] : w->box[0];
    const double hi = line % 2 == 1 ? w->box[5] : w->box[4];
    if (hi - lo > 0.0) {
      a = (a - lo) / (hi - lo);
      b = (b - lo) / (hi - lo);
    }
  }
  const int stype = slot_type(block, w->surface_id);
  // Here the trim ends come from projecting the end vertices on the curve. Each end falls back on
  // its own to the given position when its projection fails.
  if ((stype == GCO_CYLINDER || stype == GCO_CONE) && line % 2 == 0) {
    double foot[3], t = 0.0, dist = 0.0;
    if (project_point_to_curve(block, cid, vr0->org, foot, &t, &dist) == 0) a = t;
    if (project_point_to_curve(block, cid, vr1->org, foot, &t, &dist) == 0) b = t;
  }
  // The trim takes an ascending range, which loses the running sense; the reversal below restores
  // it. Both tests use a and b as converted above, not as passed in.
  if (set_curve_trim(block, cid, std::min(a, b), std::max(a, b)) != 0) {
    progress_error("Error in trim of surface edge curve\n");
    rollback_split_work(w, mark);
    return -1;
  }
  if (a > b) reverse_curve(&block->slots[cid]);
  const int32_t faces[2] = {f0, f1}, verts[2] = {v0, v1};
  const int eid = place_new_record(w, GCO_EDGE, w->surface_id,
                                   create_edge(2200, cid, nface, faces, verts), 1);
  if (eid < 0) {
    rollback_split_work(w, mark);
    return -1;
  }
  if (split_diags()) progress_info("Create curve %d edge %d\n", cid, eid);
  // The count has to be noted before add_vertex_edge raises it, since rollback cuts the list back
  // to the noted length.
  note_split_vertex_count(w, v0);
  if (add_vertex_edge(block, v0, eid) != 0) {
    rollback_split_work(w, mark);
    return -1;
  }
  note_split_vertex_count(w, v1);
  if (add_vertex_edge(block, v1, eid) != 0) {
    rollback_split_work(w, mark);
    return -1;
  }
  *edge_id = eid;
  return 0;
}

int add_split_line_edge(split_work* w, double a, double b, int line, int from_vertex,
                        int corner, int to_vertex, int new_face_id, gco::face* nf, int use_index,
                        int* capacity) {
  if (!nf || use_index < 0 || corner < -1 || corner > 3) return -1;
  gco_block* block = w->block;
  const size_t mark = w->changes.size();
  gco::pcurve* uv = nullptr;
  // Nothing has been changed yet, so this failure can return without a rollback.
  if (create_split_line_uv(a, b, line, w->box, &uv) != 0) return -1;
  // Until it is stored in the face, uv belongs to this routine and is freed here. No path calls
  // fail after the curve has been handed to nf.
  auto fail = [&]() {
    if (uv) free_pcurve(&uv);
    rollback_split_work(w, mark);
    return -1;
  };
  // Passing use_index as the used count keeps just the uses before it when the arrays grow.
  // Rollback does not shrink them again; *capacity stays in step with the larger arrays.
  if (reserve_face_uses(nf, use_index, capacity, use_index + 1) != 0) return fail();
  int far = to_vertex;
  bool made = false;
  if (corner >= 0) {
    far = w->corners[corner];
    // make_split_work sets corners to -1, so a value of 0 or less means that no vertex has been
    // made there yet.
    if (far <= 0) {
      double d = 0.0, uvp[2], p[3];
      split_line_value(w->box, line, &d);
      // b serves as the corner's position along the line, so a caller naming a corner must pass
      // the position split_line_corner gives for it.
      position_to_uv(line, d, b, uvp);
      if (eval_surface_points(block, w->surface_id, 1, uvp, p) != 0) {
        progress_error("Error in evaluation of vertex coordinates\n");
        return fail();
      }
      far = place_new_record(w, GCO_VERTEX, new_face_id, create_vertex(2300, p, -1, 0, nullptr),
                             0);
      if (far < 0) return fail();
      split_change c;
      c.kind = SPLIT_CHANGE_CORNER;
      c.id = corner;
      // The old corner value is journaled before it is overwritten, so a rollback does not leave
      // the corner naming a deleted vertex.
      c.a = w->corners[corner];
      w->changes.push_back(c);
      w->corners[corner] = far;
      // No earlier edge can start at a vertex made just now, so the search for a neighbour's edge
      // is skipped.
      made = true;
    }
  }
  if (!record_of<gco::vertex>(block, far, GCO_VERTEX)) return fail();
  if (!made) {
    const int want = a < b ? -1 : 1;
    for (size_t k = 0; k < w->edges.size(); ++k) {
      split_edge_entry& t = w->edges[k];
      if (t.from_vertex != far || t.to_vertex != from_vertex || t.sense != want ||
          !split_lines_same_seam(t.line, line))
        continue;
      auto* e = record_of<gco::edge>(block, t.edge_id, GCO_EDGE);
      if (!e) continue;
      // Both the edge's face links and the entry's sense are journaled before they change, so a
      // rollback makes the edge available to a later face again.
      note_split_edge_links(w, t.edge_id);
      split_change c;
      c.kind = SPLIT_CHANGE_SENSE;
      c.id = (int)k;
      c.a = t.sense;
      w->changes.push_back(c);
      e->faceid[1] = new_face_id;
      e->nface = 2;
      t.sense = 0;
      // The uv curve already stored at this use is owned by the face and would leak if simply
      // overwritten.
      if (nf->edgecurve[use_index]) free_pcurve(&nf->edgecurve[use_index]);
      nf->edgecurve[use_index] = uv;
      nf->edgeptr[use_index] = t.edge_id;
      nf->direction[use_index] = -1;
      return 0;
    }
  }
  int eid = 0;
  // The new edge starts with one face and -1 as its second; the other face's matching stretch
  // fills that in through the search above.
  if (create_surface_edge_curve(w, a, b, line, 1, from_vertex, far, new_face_id, -1, &eid) != 0)
    return fail();
  split_edge_entry t;
  t.from_vertex = from_vertex;
  t.to_vertex = far;
  t.sense = a < b ? 1 : -1;
  t.edge_id = eid;
  t.line = line;
  // The entry is appended and then journaled at once. Rollback removes the last table entry for
  // each such note, so the two must stay paired.
  w->edges.push_back(t);
  split_change c;
  c.kind = SPLIT_CHANGE_ENTRY;
  w->changes.push_back(c);
  if (nf->edgecurve[use_index]) free_pcurve(&nf->edgecurve[use_index]);
  nf->edgecurve[use_index] = uv;
  nf->edgeptr[use_index] = eid;
  nf->direction[use_index] = 1;
  return 0;
}

namespace {

// The nearest start of another quadrant's curve on line a or its twin ahead of x in
// direction f, farther than tol from x and closer than bound; the first in table order on a
// tie. The use must have an edge (or be a pole use with a vertex); with not_vertex > 0 its
// start vertex must differ from it. [out] *j, *vertex. Returns 1 when found.
int find_run_breakpoint(const split_work* w, int a, double x, int f, double tol, double bound,
                        int q, int not_vertex, int* j, int* vertex) {
  const gco::face* old = w->old_face;
  const int n = (int)w->curves.quadrant.size();
  const int nuse = old ? face_edge_use_count(old) : 0;
  int best = -1, best_v = 0;
  double best_t = 0.0;
  for (int i = 0; i < n && i < nuse; ++i) {
    // Curves of the same quadrant already border this face, so only those of other quadrants can
    // break its run; negative edgeptr values are lone vertices.
    if (w->curves.quadrant[i] == q || old->edgeptr[i] < 0) continue;
    const int sc = w->curves.start_code[i];
    if (sc <= 0 || !split_lines_same_seam(sc, a)) continue;
    // Distance ahead in the running direction: from x = 0.8 with f = -1, a start at 0.5 gives 0.3,
    // while one at 0.9 gives -0.1 and is dropped.
    const double t = (w->curves.start_pos[i] - x) * f;
    if (!(t > tol && t < bound)) continue;
    const int v = vertex_of_use_start(w->block, old, i);
    // A use without an edge or vertex names no vertex to end the edge at: not a break.
    if (v <= 0) continue;
    if (not_vertex > 0 && v == not_vertex) continue;
    if (best < 0 || t < best_t) best = i, best_t = t, best_v = v;
  }
  if (best < 0) return 0;
  *j = best;
  *vertex = best_v;
  return 1;
}

}  // namespace

int build_split_line_run(split_work* w, double x0, double x1, int c0, int c1, int v, int wv,
                         int q, int new_face_id, gco::face* nf, int* nuse, int* capacity) {
  if (!w || !nf || !nuse || !capacity) return -1;
  const size_t mark = w->changes.size();
  const int nuse0 = *nuse;
  // Rollback restores the shared records, but the uses already appended to nf are not in the
  // journal, so they are cleared here to the same empty values that reserve_face_uses gives.
  auto fail = [&]() {
    rollback_split_work(w, mark);
    for (int i = nuse0; i < *nuse; ++i) {
      if (nf->edgecurve[i]) free_pcurve(&nf->edgecurve[i]);
      nf->edgeptr[i] = 0;
      nf->direction[i] = 1;
    }
    *nuse = nuse0;
    return -1;
  };
  // A box 10 wide and 2 high gives 1e-4, used on lines of both directions.
  const double tol = std::max(w->box[4] - w->box[0], w->box[5] - w->box[1]) * 1e-5;
  const int n = (int)w->curves.quadrant.size();
  bool around = c0 != c1;
  if (!around && w->closure == 3) {
    int nl = 0, k = 0;
    double p = 0.0, pn = 0.0;
    if (split_line_corner(c0, q, w->box, &nl, &k, &p, &pn) != 0) return fail();
    around = (p - x0) * (x1 - x0) <= 0.0;
  }
  int a = c0;
  double x = x0;
  int cur = v;
  // *nuse grows only after an edge succeeds, so it marks exactly which uses the failure path has
  // to clear.
  auto add = [&](double to, int corner, int to_vertex) {
    if (add_split_line_edge(w, x, to, a, cur, corner, to_vertex, new_face_id, nf, *nuse,
                            capacity) != 0)
      return -1;
    ++*nuse;
    return 0;
  };
  if (around) {
    int turns = 0;
    do {
      // A quadrant has four sides, so needing a fifth turn means that c1 is not on its boundary;
      // without this limit the loop would not end.
      if (++turns > 4) return fail();
      int nl = 0, k = 0;
      double p = 0.0, pn = 0.0;
      if (split_line_corner(a, q, w->box, &nl, &k, &p, &pn) != 0) return fail();
      const int f = x > p ? -1 : 1;
      for (int guard = 0; guard <= n; ++guard) {
        int j = -1, bv = 0;
        // Subtracting tol from the bound drops starts right beside the corner, where the corner's
        // own vertex ends the stretch.
        if (!find_run_breakpoint(w, a, x, f, tol, (p - x) * f - tol, q, 0, &j, &bv)) break;
        if (add(w->curves.start_pos[j], -1, bv) != 0) return fail();
        x = w->curves.start_pos[j];
        cur = bv;
      }
      // With a corner given, the far vertex comes from the corner table and the 0 is ignored. The
      // call also fills corners[k], which the next line reads.
      if (add(p, k, 0) != 0) return fail();
      cur = w->corners[k];
      a = nl;
      x = pn;
    } while (a != c1);
  }
  // Last stretch: the run is on line c1 now, and the direction is taken afresh because x1 may lie
  // on either side of x.
  const int f = x > x1 ? -1 : 1;
  for (int guard = 0; guard <= n; ++guard) {
    int j = -1, bv = 0;
    // Passing cur skips starts at the vertex the run already stands on, which would give an edge
    // from a vertex to itself.
    if (!find_run_breakpoint(w, a, x, f, tol, (x1 - x) * f - tol, q, cur, &j, &bv)) break;
    if (add(w->curves.start_pos[j], -1, bv) != 0) return fail();
    x = w->curves.start_pos[j];
    cur = bv;
  }
  if (add(x1, -1, wv) != 0) return fail();
  return 0;
}

int copy_split_surface(split_work* w, int q, int* copy_id, split_shift* shift) {
  const bool trim_u = w->closure == 1 || w->closure == 3;
  const bool trim_v = w->closure == 2 || w->closure == 3;
  const bool high_u = q == 2 || q == 4, high_v = q == 3 || q == 4;
  // Quadrants 2 and 4 are the high u half, 3 and 4 the high v half. A high half needs its
  // direction closed: closure 1 accepts only quadrants 1 and 2, closure 2 only 1 and 3.
  if (q < 1 || q > 4 || (!trim_u && high_u) || (!trim_v && high_v)) return -1;
  gco_block* block = w->block;
  gco_slot* src = gco_slot_at(block, w->surface_id);
  const int type = slot_type(block, w->surface_id);
  void* rec = src ? src->record : nullptr;
  void* copy = nullptr;
  switch (type) {
    case GCO_PSURFACE: copy = copy_psurface(reinterpret_cast<gco::psurface**>(&rec)); break;
    case GCO_TCYLINDER: copy = copy_tcylinder(reinterpret_cast<gco::tcylinder**>(&rec)); break;
    case GCO_SREVOLUTION:
      copy = copy_srevolution(reinterpret_cast<gco::srevolution**>(&rec));
      break;
    case GCO_RSURFACE: copy = copy_rsurface(reinterpret_cast<gco::rsurface**>(&rec)); break;
    case GCO_CYLINDER: copy = copy_cylinder(reinterpret_cast<gco::cylinder**>(&rec)); break;
    case GCO_CONE: copy = copy_cone(reinterpret_cast<gco::cone**>(&rec)); break;
    case GCO_SPHERE: copy = copy_sphere(reinterpret_cast<gco::sphere**>(&rec)); break;
    case GCO_TORUS: copy = copy_torus(reinterpret_cast<gco::torus**>(&rec)); break;
    default:
      progress_error("Failure to copy surface %d for split surface process (type %d)\n",
                     w->surface_id, type);
      return -1;
  }
  const size_t mark = w->changes.size();
  // A failed copy arrives here as null and takes the same error path as having no slot.
  const int id = place_new_record(w, type, w->surface_id, copy, src->id);
  if (id < 0) {
    rollback_split_work(w, mark);
    return -1;
  }
  src = gco_slot_at(block, w->surface_id);  // the slot array may have moved
  if (src->attrs) {
    block->slots[id].attrs = copy_attributes(&src->attrs);
    if (!block->slots[id].attrs) {
      rollback_split_work(w, mark);
      return -1;
    }
  }
  const double u0 = high_u ? w->box[2] : w->box[0], u1 = high_u ? w->box[4] : w->box[2];
  const double v0 = high_v ? w->box[3] : w->box[1], v1 = high_v ? w->box[5] : w->box[3];
  // On failure the rollback deletes the copy's slot, so a copy trimmed in u alone does not
  // survive.
  if ((trim_u && trim_surface_u_raw(block, id, u0, u1) != 0) ||
      (trim_v && trim_surface_v_raw(block, id, v0, v1) != 0)) {
    progress_error("Error in trimming of split surface\n");
    rollback_split_work(w, mark);
    return -1;
  }
  // The closed flags were copied from the full surface and no longer hold once a half has been cut
  // out.
  if (type == GCO_PSURFACE) {
    auto* p = static_cast<gco::psurface*>(block->slots[id].record);
    if (trim_u) p->uclosed = 0;
    if (trim_v) p->vclosed = 0;
  }
  shift->u = trim_u ? u0 : 0.0;
  shift->v = trim_v ? v0 : 0.0;
  *copy_id = id;
  return 0;
}

int create_corner_vertices(split_work* w) {
  const double* b = w->box;
  // The order of these uv pairs defines the corner numbers 0 to 3 and must agree with the corner
  // column of kCorners.
  const double uv[8] = {b[0], b[1], b[2], b[1], b[0], b[3], b[2], b[3]};
  double p[12];
  if (eval_surface_points(w->block, w->surface_id, 4, uv, p) != 0) {
    progress_error("Error in evaluation of surface for vertex definition\n");
    return -1;
  }
  const size_t mark = w->changes.size();
  // The ids are collected first, and the corner table changes only when all four vertices exist.
  int ids[4];
  for (int k = 0; k < 4; ++k) {
    ids[k] = place_new_record(w, GCO_VERTEX, w->surface_id,
                              create_vertex(2300, p + 3 * k, 0, 0, nullptr), 0);
    if (ids[k] < 0) {
      rollback_split_work(w, mark);
      return -1;
    }
  }
  for (int k = 0; k < 4; ++k) {
    split_change c;
    c.kind = SPLIT_CHANGE_CORNER;
    c.id = k;
    c.a = w->corners[k];
    w->changes.push_back(c);
    w->corners[k] = ids[k];
  }
  return 0;
}

int create_curve_start_vertex(split_work* w, int solid, const gco::pcurve* c, int* vertex) {
  if (!c || !c->points || c->npoints < 1) return -1;
  // Control points are stored relative to the curve's origin, so the origin is added to get
  // surface parameters.
  const double uv[2] = {c->points[0] + c->origin[0], c->points[1] + c->origin[1]};
  double p[3];
  if (eval_surface_points(w->block, w->surface_id, 1, uv, p) != 0) return -1;
  gco_slot* s = gco_slot_at(w->block, w->surface_id);
  const int sid = s ? s->id : 0;
  const size_t mark = w->changes.size();
  const int id = place_new_record(w, GCO_VERTEX, w->surface_id,
                                  create_vertex(2300, p, solid, 0, nullptr), sid);
  if (id < 0) {
    rollback_split_work(w, mark);
    return -1;
  }
  *vertex = id;
  return 0;
}
