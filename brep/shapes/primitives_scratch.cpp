#include "brep/shapes/primitives_scratch.h"

#include <new>
#include <vector>

#include "gco/dispatch.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/vertex.h"

namespace scratch {

bool alloc_slots(const entity_header* source, int solid_slot_id, int n, gco_block* b) {
  *b = gco_block{};
  if (n < 1) return false;
  gco_slot* slots = new (std::nothrow) gco_slot[n];
  if (!slots) return false;
  b->slots = slots;
  b->count = n;
  b->capacity = n;
  const entity_header zero;
  const entity_header& h = source ? *source : zero;
  for (int i = 0; i < n; ++i) {
    slots[i].id = i == 0 ? solid_slot_id : 0;
    slots[i].second_id = 0;
    slots[i].header = create_entity_header(600, 0, h.layer, h.realm, h.status_flag, h.visible,
                                           i == 0 ? 'n' : 'g');
    if (!slots[i].header) {
      release(b);
      return false;
    }
  }
  return true;
}

bool put(gco_block* b, int pos, int type, void* record) {
  if (!record || !b->slots || pos < 0 || pos >= b->count || !b->slots[pos].header) return false;
  b->slots[pos].record = record;
  b->slots[pos].header->type = static_cast<int8_t>(type);
  return true;
}

bool put_solid(gco_block* b, std::initializer_list<int> faces) {
  const std::vector<int32_t> ids(faces.begin(), faces.end());
  const int32_t nf = static_cast<int32_t>(ids.size());
  return put(b, 0, GCO_BSOLID, create_bsolid(2400, 0, 1, &nf, ids.data()));
}

bool put_edge(gco_block* b, int pos, int curve, int f0, int f1, int v0, int v1) {
  const int32_t faces[2] = {f0, f1}, verts[2] = {v0, v1};
  return put(b, pos, GCO_EDGE, create_edge(2200, curve, 2, faces, verts));
}

bool put_vertex(gco_block* b, int pos, const double p[3], const int* edges, int count) {
  const std::vector<int32_t> ids(edges, edges + count);
  return put(b, pos, GCO_VERTEX, create_vertex(2300, p, 0, count, ids.data()));
}

bool put_vertex(gco_block* b, int pos, const double p[3], std::initializer_list<int> edges) {
  const std::vector<int> ids(edges.begin(), edges.end());
  return put_vertex(b, pos, p, ids.data(), static_cast<int>(ids.size()));
}

gco::string* line_string(const double a[3], const double b[3]) {
  const double pts[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
  gco::string* s = create_string({{302, 2, pts}, {304, 0, nullptr}});
  if (s && (s->nsections != 1 || !s->sections || s->sections[0].npoints != 2)) free_string(&s);
  return s;
}

void release(gco_block* b) {
  if (b->slots) {
    for (int i = 0; i < b->count; ++i) {
      free_gco_data(b->slots, i);
      b->slots[i].record = nullptr;
      if (b->slots[i].header) free_entity_header(&b->slots[i].header);
    }
    delete[] b->slots;
  }
  *b = gco_block{};
}

int hand_over(bool ok, gco_block* b, gco_block* out) {
  if (!ok) {
    release(b);
    return -1;
  }
  *out = *b;
  *b = gco_block{};
  return 0;
}

}  // namespace scratch
