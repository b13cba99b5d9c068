/*
 * Keeps the bookkeeping of a face split: the numbering of lines, quadrants and corners, the work
 * record, and the journal that undoes a partial split. The numbering rests on the six-value box,
 * where line k has its value at index k - 1 and even box indices belong to u. make_split_work must
 * succeed before the other work-record routines are used, as it sets the tables and clears the
 * journal. Changes to existing records are noted with their old values before they are made, and
 * rollback_split_work replays the notes backwards to a mark taken earlier.
 */
#include "brep/faces/split_tables.h"

#include <cstdint>
#include <new>

#include "gco/dispatch.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"

// Low, middle and high values of one direction sit two apart, so {0, 0, 2, 4} becomes {0, 0, 1, 2,
// 2, 4}.
void make_split_box(const double param_box[4], double box[6]) {
  box[0] = param_box[0];
  box[1] = param_box[1];
  box[4] = param_box[2];
  box[5] = param_box[3];
  box[2] = (param_box[0] + param_box[2]) * 0.5;
  box[3] = (param_box[1] + param_box[3]) * 0.5;
}

// Bit 1 is u and bit 2 is v: 3 means closed both ways and 0 means neither. Any nonzero flag counts
// as closed.
int split_closure_code(int closed_u, int closed_v) {
  return (closed_u != 0 ? 1 : 0) + 2 * (closed_v != 0 ? 1 : 0);
}

int split_quadrant(int u_half, int v_half) {
  if (u_half < 1 || u_half > 2 || v_half < 1 || v_half > 2) return -1;
  // Halves (2, 1) give quadrant 2, (1, 2) give 3 and (2, 2) give 4.
  return u_half + 2 * v_half - 2;
}

int split_line_value(const double box[6], int line, double* value) {
  if (line < 1 || line > 6) return -1;
  *value = box[line - 1];
  return 0;
}

int split_lines_same_seam(int a, int b) {
  const int d = a - b;
  return d == 0 || d == 4 || d == -4 ? 1 : 0;
}

int make_split_work(gco_block* block, int face_id, const double param_box[4], int closed_u,
                    int closed_v, int search_start, int top, int nuses, split_work* w) {
  if (!w || !block || nuses < 0) return -1;
  gco_slot* s = gco_slot_at(block, face_id);
  if (!s || !s->record || *static_cast<const int32_t*>(s->record) != GCO_FACE) return -1;
  const int closure = split_closure_code(closed_u, closed_v);
  // Without a closed direction there is no seam to split. All checks come before the first write,
  // so a refused call leaves *w as it was.
  if (closure == 0) return -1;
  w->block = block;
  w->face_id = face_id;
  const auto* f = static_cast<const gco::face*>(s->record);
  w->surface_id = gco_slot_at(block, f->surfid) ? f->surfid : -1;
  make_split_box(param_box, w->box);
  w->closure = closure;
  w->search_start = search_start;
  w->top = top;
  // Stays fixed while top grows; it tells slots that existed before the split from those added by
  // it.
  w->start_top = top;
  w->curves.quadrant.assign(nuses, 1);
  w->curves.start_code.assign(nuses, SPLIT_UNSET_CODE);
  w->curves.end_code.assign(nuses, SPLIT_UNSET_CODE);
  w->curves.start_pos.assign(nuses, SPLIT_UNSET_POS);
  w->curves.end_pos.assign(nuses, SPLIT_UNSET_POS);
  w->used.assign(nuses, 0);
  w->domain_flags.assign(f->ndom > 0 ? f->ndom : 0, 0);
  w->new_faces.clear();
  w->new_quadrants.clear();
  w->shifts.clear();
  w->edges.clear();
  for (int& c : w->corners) c = -1;
  // Points at the block's own record, not at a copy, so that face must outlive the work record.
  w->old_face = f;
  w->changes.clear();
  return 0;
}

int reserve_face_uses(gco::face* f, int used, int* capacity, int needed) {
  if (!f || !capacity || used < 0 || used > *capacity) return -1;
  if (needed <= *capacity) return 0;
  // Doubling keeps repeated growth cheap: capacity 8 with 9 needed becomes 16. From capacity 0 the
  // needed count is used instead.
  int cap = *capacity * 2;
  if (cap < needed) cap = needed;
  int32_t* ep = new (std::nothrow) int32_t[cap];
  int32_t* dir = new (std::nothrow) int32_t[cap];
  gco::pcurve** cv = new (std::nothrow) gco::pcurve*[cap];
  // All three arrays must exist before the face is touched, so a failure leaves its uses
  // unchanged.
  if (!ep || !dir || !cv) {
    delete[] ep;
    delete[] dir;
    delete[] cv;
    return -1;
  }
  for (int i = 0; i < cap; ++i) {
    const bool keep = i < used;
    ep[i] = keep ? f->edgeptr[i] : 0;
    dir[i] = keep ? f->direction[i] : 1;
    cv[i] = keep ? f->edgecurve[i] : nullptr;
  }
  // Uses beyond `used` hold nothing the face owns yet, but free any curve left there.
  for (int i = used; i < *capacity; ++i)
    if (f->edgecurve[i]) free_pcurve(&f->edgecurve[i]);
  // Only the arrays are freed; the kept curves now belong to the new pointer array.
  delete[] f->edgeptr;
  delete[] f->direction;
  delete[] f->edgecurve;
  f->edgeptr = ep;
  f->direction = dir;
  f->edgecurve = cv;
  *capacity = cap;
  return 0;
}

int split_line_direction(int line, int quadrant) {
  if (quadrant < 1 || quadrant > 4) return 0;
  switch (line) {
    case 1: return -1;
    case 2: return 1;
    case 5: return 1;
    case 6: return -1;
    case 4: return quadrant <= 2 ? -1 : 1;
    case 3: return quadrant == 1 || quadrant == 3 ? 1 : -1;
    default: return 0;
  }
}

namespace {

// One row of the turn table: line, quadrant, next line, box index of the corner's
// coordinate along the next line, next direction.
struct corner_turn_row {
  int line, quadrant, next_line, x_index, f;
};

// In each row x_index is line - 1 and f equals split_line_direction of the next line in that
// quadrant; edits must keep both true.
constexpr corner_turn_row kCornerTurns[] = {
    {1, 1, 2, 0, 1},  {1, 3, 4, 0, 1},  {2, 1, 3, 1, 1},  {2, 2, 5, 1, 1},
    {3, 2, 2, 2, 1},  {3, 3, 6, 2, -1}, {3, 1, 4, 2, -1}, {3, 4, 4, 2, 1},
    {4, 1, 1, 3, -1}, {4, 2, 3, 3, -1}, {4, 3, 3, 3, 1},  {4, 4, 5, 3, 1},
    {5, 2, 4, 4, -1}, {5, 4, 6, 4, -1}, {6, 3, 1, 5, -1}, {6, 4, 3, 5, -1},
};

}  // namespace

int split_corner_turn(int line, int quadrant, const double box[6], int* next_line,
                      double* new_x, int* new_f) {
  for (const corner_turn_row& r : kCornerTurns) {
    if (r.line != line || r.quadrant != quadrant) continue;
    *next_line = r.next_line;
    *new_x = box[r.x_index];
    *new_f = r.f;
    return 0;
  }
  return -1;
}

int pcurve_split_half(gco::pcurve* c, const double box[6], int direction, int* half) {
  if (!c || !c->points || c->npoints < 1 || !half || (direction != 1 && direction != 2))
    return -1;
  const int t = direction - 1;  // coordinate index of the direction
  const int o = 1 - t;          // the other coordinate
  const double lo = box[t], mid = box[t + 2], hi = box[t + 4];
  // With a range 0..1 a point within 5e-6 of a line counts as lying on it. A start clear of the
  // lines decides the half by itself.
  const double tol = (hi - lo) * 5e-6;
  const double x0 = c->points[t] + c->origin[t];
  // 0 low line, 1 middle line, 2 high line, -1 none.
  int line = -1;
  double L = 0.0;
  if (x0 < lo + tol) {
    line = 0, L = lo;
  } else if (x0 < mid - tol) {
    *half = 1;
    return 0;
  } else if (x0 < mid + tol) {
    line = 1, L = mid;
  } else if (x0 < hi - tol) {
    *half = 2;
    return 0;
  } else {
    line = 2, L = hi;
  }
  for (int i = 1; i < c->npoints; ++i) {
    const double x = c->points[4 * i + t] + c->origin[t];
    if (x - L > tol || L - x > tol) {
      *half = mid > (L + x) * 0.5 ? 1 : 2;
      return 0;
    }
  }
  // The whole curve runs along the line: its sense decides.
  const int last = c->npoints - 1;
  // Start minus end along the line, so positive means running down; the origin cancels out.
  const double delta = c->points[o] - c->points[4 * last + o];
  double shift = 0.0;
  int h;
  if (direction == 1) {
    if (line == 0) {
      // The low u line runs down as the left side of half 1. A curve running up it must be the
      // right side of half 2, so it moves one full range to the high line: from u = 0 to u = 2 in
      // a box 0..2.
      h = delta >= 0.0 ? 1 : 2;
      if (h == 2) shift = hi - lo;
    } else if (line == 1) {
      h = delta < 0.0 ? 1 : 2;
    } else {
      h = delta >= 0.0 ? 1 : 2;
      if (h == 1) shift = -(hi - lo);
    }
  } else {
    if (line == 0) {
      h = delta <= 0.0 ? 1 : 2;
      if (h == 2) shift = hi - lo;
    } else if (line == 1) {
      h = delta > 0.0 ? 1 : 2;
    } else {
      h = delta <= 0.0 ? 1 : 2;
      if (h == 1) shift = -(hi - lo);
    }
  }
  // Moving the origin shifts the curve without touching its points, but cached data would still
  // describe the old place.
  if (shift != 0.0) {
    c->origin[t] += shift;
    free_pcurve_data(&c->cache);
  }
  *half = h;
  return 0;
}

namespace {

template <typename T>
T* record_of_type(gco_block* block, int id, int type) {
  gco_slot* s = gco_slot_at(block, id);
  if (!s || !s->record || *static_cast<const int32_t*>(s->record) != type) return nullptr;
  return static_cast<T*>(s->record);
}

}  // namespace

void note_split_slot(split_work* w, int slot) {
  split_change c;
  c.kind = SPLIT_CHANGE_SLOT;
  c.id = slot;
  w->changes.push_back(c);
}

// Call before adding to the vertex's edge list. An id that is not a vertex leaves no note.
void note_split_vertex_count(split_work* w, int vertex_id) {
  const auto* v = record_of_type<gco::vertex>(w->block, vertex_id, GCO_VERTEX);
  if (!v) return;
  split_change c;
  c.kind = SPLIT_CHANGE_VERTEX;
  c.id = vertex_id;
  c.a = v->ncurves;
  w->changes.push_back(c);
}

void note_split_edge_links(split_work* w, int edge_id) {
  const auto* e = record_of_type<gco::edge>(w->block, edge_id, GCO_EDGE);
  if (!e) return;
  split_change c;
  c.kind = SPLIT_CHANGE_EDGE;
  c.id = edge_id;
  c.a = e->nface;
  c.b = e->faceid[0];
  c.c = e->faceid[1];
  w->changes.push_back(c);
}

void rollback_split_work(split_work* w, std::size_t mark) {
  // Undoing newest first matters: sense notes refer to table indices, and entry notes drop the
  // last entry, so each must meet the table as it stood then.
  while (w->changes.size() > mark) {
    const split_change c = w->changes.back();
    w->changes.pop_back();
    switch (c.kind) {
      case SPLIT_CHANGE_SLOT:
        if (gco_slot_at(w->block, c.id)) delete_gco_entity(w->block->slots, c.id);
        break;
      case SPLIT_CHANGE_VERTEX:
        if (auto* v = record_of_type<gco::vertex>(w->block, c.id, GCO_VERTEX)) {
          // The count is only ever lowered; list entries beyond it are simply no longer counted.
          if (c.a < v->ncurves) v->ncurves = c.a;
          if (v->ncurves == 0) {
            delete[] v->edgelist;
            v->edgelist = nullptr;
          }
        }
        break;
      case SPLIT_CHANGE_EDGE:
        if (auto* e = record_of_type<gco::edge>(w->block, c.id, GCO_EDGE)) {
          e->nface = c.a;
          e->faceid[0] = c.b;
          e->faceid[1] = c.c;
        }
        break;
      case SPLIT_CHANGE_SENSE:
        if (c.id >= 0 && c.id < (int)w->edges.size()) w->edges[c.id].sense = c.a;
        break;
      case SPLIT_CHANGE_ENTRY:
        if (!w->edges.empty()) w->edges.pop_back();
        break;
      case SPLIT_CHANGE_CORNER:
        if (c.id >= 0 && c.id < 4) w->corners[c.id] = c.a;
        break;
      default: break;
    }
  }
}
