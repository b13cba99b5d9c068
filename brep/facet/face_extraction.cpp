// Face extraction services of facetting.

#include "brep/facet/face_extraction.h"

#include <cstdint>
#include <new>

#include "gco/records/vertex.h"

int add_vertex_edge(gco_block* block, int vertex_id, int edge_id) {
  gco_slot* s = gco_slot_at(block, vertex_id);
  if (s == nullptr || s->record == nullptr ||
      *static_cast<const int32_t*>(s->record) != GCO_VERTEX)
    return -1;
  auto* v = static_cast<gco::vertex*>(s->record);
  if (v->ncurves < 0 || v->ncurves >= 32767 || (v->ncurves > 0 && v->edgelist == nullptr))
    return -1;
  auto* list = new (std::nothrow) int32_t[v->ncurves + 1];
  if (list == nullptr) return -1;
  for (int i = 0; i < v->ncurves; ++i) list[i] = v->edgelist[i];
  list[v->ncurves] = edge_id;
  delete[] v->edgelist;
  v->edgelist = list;
  ++v->ncurves;
  return 0;
}
