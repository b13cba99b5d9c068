// Checked record access and face-use edits of the topology repairs.

#include "brep/check/topo_records.h"

#include <cmath>

#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/string.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/uv_lines.h"

namespace topo {

// A header outranks the record: with a header of type 0 the result is 0 even when a record is
// attached, and the record's leading code is read only when there is no header.
int slot_type(const gco_slot* s) {
  if (!s) return 0;
  if (s->header) return s->header->type;
  if (s->record) return *static_cast<const int32_t*>(s->record);
  return 0;
}

gco_slot* typed_slot(gco_block* block, int id, int type) {
  gco_slot* s = gco_slot_at(block, id);
  if (!s || !s->record) return nullptr;
  const int t = slot_type(s);
  // The leniency runs one way: asking for GCO_BSOLID accepts an open solid, but asking for
  // GCO_OSOLID does not accept a GCO_BSOLID slot.
  if (t == type || (type == GCO_BSOLID && t == GCO_OSOLID)) return s;
  return nullptr;
}

gco::vertex* vertex_at(gco_block* block, int id) {
  gco_slot* s = typed_slot(block, id, GCO_VERTEX);
  return s ? static_cast<gco::vertex*>(s->record) : nullptr;
}

gco::edge* edge_at(gco_block* block, int id) {
  gco_slot* s = typed_slot(block, id, GCO_EDGE);
  return s ? static_cast<gco::edge*>(s->record) : nullptr;
}

gco::face* face_at(gco_block* block, int id) {
  gco_slot* s = typed_slot(block, id, GCO_FACE);
  return s ? static_cast<gco::face*>(s->record) : nullptr;
}

gco::face* face_with_uses(gco_block* block, int id, bool need_curves) {
  gco::face* f = face_at(block, id);
  if (!f) return nullptr;
  const int n = face_edge_use_count(f);
  // A face with zero uses passes even when its arrays are null, so callers must bound every index
  // by the use count.
  if (n < 0 || (n > 0 && (!f->edgeptr || !f->direction || (need_curves && !f->edgecurve))))
    return nullptr;
  return f;
}

gco::vertex* vertex_with_edges(gco_block* block, int id) {
  gco::vertex* v = vertex_at(block, id);
  if (v && (v->ncurves < 0 || (v->ncurves > 0 && !v->edgelist))) return nullptr;
  return v;
}

gco::bsolid* solid_at(gco_block* block, int id) {
  gco_slot* s = typed_slot(block, id, GCO_BSOLID);
  return s ? static_cast<gco::bsolid*>(s->record) : nullptr;
}

void clear_entity(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  if (s && s->record) clear_gco_entity(block->slots, id);
}

// The record pointer is only dropped here, so a record not yet freed would leak. The header itself
// stays with type 0, which makes slot_type report the slot as empty.
void empty_freed_slot(gco_slot* s) {
  if (!s) return;
  s->record = nullptr;
  s->id = GCO_SLOT_UNUSED;
  if (s->header) s->header->type = 0;
  if (s->attrs) free_attributes(&s->attrs);
  if (s->rels) free_relations(&s->rels);
}

int domain_start(const gco::face* f, int d) {
  if (!f || d < 0 || d >= f->ndom || face_edge_use_count(f) < 0) return -1;
  int s = 0;
  for (int j = 0; j < d; ++j) s += f->nedges[j];
  return s;
}

int domain_of(const gco::face* f, int pos) {
  if (!f || pos < 0 || face_edge_use_count(f) < 0) return -1;
  int s = 0;
  for (int j = 0; j < f->ndom; ++j) {
    // An empty domain can never match, because pos is already at or past s. With counts {4, 0, 3},
    // position 4 falls to domain 2.
    if (pos < s + f->nedges[j]) return j;
    s += f->nedges[j];
  }
  return -1;
}

// The use arrays are one list across all domains, so the shift runs to the end of the face, not of
// the domain. With counts {3, 2}, removing position 1 moves entries 2..4 to 1..3, resets entry 4
// and leaves {2, 2}. The edgecurve array must be present, as face_with_uses checks with
// need_curves set.
int remove_use(gco::face* f, int d, int pos, int remove_empty) {
  const int n = face_edge_use_count(f);
  const int s = domain_start(f, d);
  if (s < 0 || pos < s || pos >= s + f->nedges[d] || pos >= n) return -1;
  // Freed before the shift, which would overwrite the only pointer to this curve.
  if (f->edgecurve[pos]) free_pcurve(&f->edgecurve[pos]);
  for (int i = pos; i + 1 < n; ++i) {
    f->edgeptr[i] = f->edgeptr[i + 1];
    f->direction[i] = f->direction[i + 1];
    f->edgecurve[i] = f->edgecurve[i + 1];
  }
  // After a shift the last two entries hold the same curve pointer; resetting the tail leaves it
  // with one owner.
  f->edgeptr[n - 1] = 0;
  f->direction[n - 1] = 1;
  f->edgecurve[n - 1] = nullptr;
  f->nedges[d] -= 1;
  // Dropping an empty domain lowers the index of every later domain, so indices held by a caller
  // go stale. List positions need no change, since the domain held no uses.
  if (remove_empty && f->nedges[d] == 0) {
    for (int j = d; j + 1 < f->ndom; ++j) f->nedges[j] = f->nedges[j + 1];
    f->ndom -= 1;
    if (f->ndom >= 0) f->nedges[f->ndom] = 0;
  }
  return 0;
}

namespace {

bool curve_point(const gco::pcurve* pc, int last, double uv[2]) {
  if (!pc || !pc->points || pc->npoints < 1) return false;
  // Points are stored four doubles apart, and the curve's origin is added to get the actual uv.
  const int k = last ? pc->npoints - 1 : 0;
  uv[0] = pc->points[4 * k] + pc->origin[0];
  uv[1] = pc->points[4 * k + 1] + pc->origin[1];
  return true;
}

}  // namespace

int make_pole_use(gco::face* f, int d, int pos) {
  const int s = domain_start(f, d);
  if (s < 0 || pos < s || pos >= s + f->nedges[d]) return -1;
  // Set before anything can fail, so the use has no edge even when the line cannot be made.
  f->edgeptr[pos] = 0;
  gco::pcurve* old = f->edgecurve[pos];
  if (!old) return 0;
  const int n = f->nedges[d];
  // Adding n - 1 keeps the remainder non-negative. With s = 4, n = 3 and pos = 4, prev is 6 and
  // next is 5. In a domain of one use both equal pos, and the old curve supplies both ends.
  const int prev = s + (pos - s + n - 1) % n;
  const int next = s + (pos - s + 1) % n;
  double a[2] = {0.0, 0.0}, b[2] = {0.0, 0.0};
  const bool have_a = curve_point(prev != pos ? f->edgecurve[prev] : nullptr, 1, a) ||
                      curve_point(old, 0, a);
  const bool have_b = curve_point(next != pos ? f->edgecurve[next] : nullptr, 0, b) ||
                      curve_point(old, 1, b);
  // The old curve may have supplied an end point, so it is freed only after both ends are read.
  free_pcurve(&f->edgecurve[pos]);
  if (!have_a || !have_b) return -1;
  gco::pcurve* line = nullptr;
  create_uv_line(a[0], a[1], b[0], b[1], &line);
  f->edgecurve[pos] = line;
  return line ? 0 : -1;
}

void surface_pole_corners(gco_block* block, int surf_id, double tol, int* has_low, double low[3],
                          int* has_high, double high[3]) {
  *has_low = 0;
  *has_high = 0;
  if (!gco_slot_at(block, surf_id)) return;
  int uc = 0, vc = 0;
  double box[4] = {0.0, 0.0, 0.0, 0.0};
  get_surface_range_tol(block, surf_id, tol, &uc, &vc, box);
  // In either direction, code 1 marks the low end, 2 the high end and 3 both; uc = 3 alone
  // therefore asks for both corners. The corner outputs are meaningful only when their flag is 1.
  const bool lo = uc == 1 || uc == 3 || vc == 1 || vc == 3;
  const bool hi = uc == 2 || uc == 3 || vc == 2 || vc == 3;
  if (lo) {
    const double uv[2] = {box[0], box[1]};
    if (eval_surface_points(block, surf_id, 1, uv, low) == 0) *has_low = 1;
  }
  if (hi) {
    const double uv[2] = {box[2], box[3]};
    if (eval_surface_points(block, surf_id, 1, uv, high) == 0) *has_high = 1;
  }
}

double dist3(const double a[3], const double b[3]) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void copy3(const double src[3], double dst[3]) {
  for (int i = 0; i < 3; ++i) dst[i] = src[i];
}

gco::pcurve* copy_curve_pcurve(const gco::pcurve* pc) {
  if (!pc) return nullptr;
  gco::pcurve* src = const_cast<gco::pcurve*>(pc);
  gco::pcurve* c = copy_pcurve(&src);
  if (!c) return nullptr;
  // The B-spline and Bezier copies are made from degree and points alone.
  for (int i = 0; i < 3; ++i) c->origin[i] = pc->origin[i];
  c->trim_flag = pc->trim_flag;
  c->extents[0] = pc->extents[0];
  c->extents[1] = pc->extents[1];
  c->uniform = pc->uniform;
  c->rational = pc->rational;
  c->closed = pc->closed;
  c->iges_type = pc->iges_type;
  c->planar = pc->planar;
  return c;
}

// The cast is unchecked, so type must be the record's real type.
void* copy_curve_record(void* record, int type) {
  if (!record) return nullptr;
  switch (type) {
    case GCO_CONIC: {
      auto* c = static_cast<gco::conic*>(record);
      return copy_conic(&c);
    }
    case GCO_STRING: {
      auto* s = static_cast<gco::string*>(record);
      return copy_string(&s);
    }
    case GCO_PCURVE:
      return copy_curve_pcurve(static_cast<gco::pcurve*>(record));
    default:
      return nullptr;
  }
}

// The free functions receive the address of a local pointer, so the caller's own pointer still
// holds the old address and must be cleared there.
void free_curve_record(void* record, int type) {
  if (!record) return;
  switch (type) {
    case GCO_CONIC: {
      auto* c = static_cast<gco::conic*>(record);
      free_conic(&c);
      break;
    }
    case GCO_STRING: {
      auto* s = static_cast<gco::string*>(record);
      free_string(&s);
      break;
    }
    case GCO_PCURVE: {
      auto* p = static_cast<gco::pcurve*>(record);
      free_pcurve(&p);
      break;
    }
    default:
      break;
  }
}

}  // namespace topo
