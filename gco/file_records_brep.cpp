// Record layouts of the B-rep types: vertex, edge, face and B-rep or open solid.
#include "gco/file_records_shapes.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"

namespace {
// Writes vertices, edges, faces and B-rep solids as runs of values in a fixed order. Each slot
// writer first gets its record through a type check, then writes with a shared status that stops
// the output at the first failure. The lists that are checked here are checked ahead of the first
// value, so a missing one leaves no half-written record. This constant leads the solid's record,
// where the other three lead with 1.
constexpr int32_t kBsolidLayout = 666999666;

// Writes the values without their count, which is the caller's to write. A count of zero or less
// writes nothing.
void put_ints(gco_writer* w, const int32_t* values, int n, int* status) {
  for (int i = 0; i < n && *status == 0; ++i) put_gco_int(w, values[i], status);
}
}  // namespace

int put_gco_vertex_slot(gco_writer* w, const gco_slot* slot, int* status) {
  auto* v = static_cast<const gco::vertex*>(
      gco_slot_record_of(w, slot, GCO_VERTEX, 0, "vertex record", status));
  // A null record means the status is already set, so it is returned as it stands.
  if (!v) return *status;
  // A vertex with no curves may have a null list; only a positive count needs one.
  if (v->ncurves < 0 || (v->ncurves > 0 && !v->edgelist))
    return report_missing_gco_data(w, "vertex edge list", status);
  put_gco_int(w, 1, status);
  put_gco_point(w, v->org, status);
  put_gco_int(w, v->solid, status);
  put_gco_int(w, v->ncurves, status);
  put_ints(w, v->edgelist, v->ncurves, status);
  return *status;
}

int put_gco_edge_slot(gco_writer* w, const gco_slot* slot, int* status) {
  auto* e = static_cast<const gco::edge*>(
      gco_slot_record_of(w, slot, GCO_EDGE, 0, "edge record", status));
  if (!e) return *status;
  put_gco_int(w, 1, status);
  put_gco_int(w, e->curvid, status);
  put_gco_int(w, e->nface, status);
  // Both face ids and both vertex ids go out whatever nface says, so the record has a fixed
  // length.
  put_gco_int(w, e->faceid[0], status);
  put_gco_int(w, e->faceid[1], status);
  put_gco_int(w, e->vertid[0], status);
  put_gco_int(w, e->vertid[1], status);
  put_ints(w, e->reserved, 4, status);
  return *status;
}

int put_gco_face_slot(gco_writer* w, const gco_slot* slot, int* status) {
  auto* f = static_cast<const gco::face*>(
      gco_slot_record_of(w, slot, GCO_FACE, 0, "face record", status));
  if (!f) return *status;
  // One count covers the edge uses of the whole face. It is not written itself: readers have the
  // per-loop counts in nedges.
  const int n = face_edge_use_count(f);
  if (n < 0 || (n > 0 && (!f->edgeptr || !f->direction)))
    return report_missing_gco_data(w, "face loop list", status);
  put_gco_int(w, 1, status);
  put_gco_int(w, f->solid, status);
  put_gco_int(w, f->surfid, status);
  put_gco_int(w, f->ndom, status);
  put_ints(w, f->nedges, f->ndom, status);
  put_ints(w, f->edgeptr, n, status);
  put_ints(w, f->direction, n, status);
  // One missing curve drops them all: readers take the flag for the whole face.
  bool curves = n > 0 && f->edgecurve;
  // With three edge uses and only the second curve null, the flag is 0 and the other two curves
  // are left out as well.
  for (int i = 0; curves && i < n; ++i) curves = f->edgecurve[i] != nullptr;
  const int32_t flag = curves ? 1 : 0;
  // The flag goes out whatever the status, as the layout fixes it.
  if (*status == 0)
    put_gco_int(w, flag, status);
  else
    put_gco_int(w, flag);
  // The curves need no count, as there is one for each edge use.
  for (int i = 0; curves && i < n && *status == 0; ++i)
    put_gco_pcurve_record(w, f->edgecurve[i], status);
  put_gco_int(w, f->dirn, status);
  return *status;
}

int put_gco_bsolid_slot(gco_writer* w, const gco_slot* slot, int* status) {
  auto* s = static_cast<const gco::bsolid*>(
      gco_slot_record_of(w, slot, GCO_BSOLID, 0, "B-rep solid record", status));
  if (!s) return *status;
  const int n = bsolid_face_count(s);
  if (n < 0) return report_missing_gco_data(w, "B-rep solid face list", status);
  put_gco_int(w, kBsolidLayout, status);
  put_gco_int(w, s->complet, status);
  put_gco_int(w, s->nshells, status);
  put_ints(w, s->nfaces, s->nshells, status);
  // The face ids of all shells follow as one run, with only the per-shell counts before them to
  // divide it.
  put_ints(w, s->faceid, n, status);
  return *status;
}
