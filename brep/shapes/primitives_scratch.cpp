/*
 * Builds one solid in a fresh slot array: alloc_slots makes the slots and their headers, the put
 * functions attach records, and hand_over passes the finished array to the caller or releases it.
 * The headers have to exist before a record is put, because put writes the type into the slot's
 * header. A record that could not be created arrives as null and makes put return false, so a
 * builder can join its steps into the single flag hand_over takes. Records name each other by slot
 * index, so slots may be filled in any order.
 */
#include "brep/shapes/primitives_scratch.h"

#include <new>
#include <vector>

#include "gco/dispatch.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/srevolution.h"
#include "gco/records/vertex.h"
#include "gco/vector_algebra.h"

namespace scratch {

// The array is attached to *b before the headers are made, so that release can undo a header
// failure and leave *b empty.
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
  // The type is narrowed to a signed byte, so a value above 127 would not survive the cast.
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

// A missing arc, axis or generator leaves sr null, which put refuses; the cleanup runs on those
// paths too.
bool put_revolution(gco_block* b, int pos, const double O[3], const double Z[3], gco::conic* arc,
                    double a0, double a1) {
  double top[3];
  vec_add(O, Z, top);
  gco::string* axis = line_string(O, top);
  gco::generator* gen = arc ? create_generator(1200, GCO_CONIC, reinterpret_cast<void**>(&arc)) : nullptr;
  gco::srevolution* sr = axis && gen && gen->curve ? create_srevolution(1300, a0, a1, &axis, &gen) : nullptr;
  if (axis) free_string(&axis);
  if (gen) free_generator(&gen);
  if (arc) free_conic(&arc);
  return put(b, pos, GCO_SREVOLUTION, sr);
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

// The centre's frame coordinates times the orientation give C back. With C = (1, 2, 3), X = (0, 1,
// 0), Y = (0, 0, 1) and Z = (1, 0, 0), local is (2, 3, 1), and 2X + 3Y + 1Z is (1, 2, 3) again.
// This needs an orthonormal frame.
gco::conic* frame_arc(const double C[3], double r, double a0, double a1, const double X[3],
                      const double Y[3], const double Z[3]) {
  const double local[3] = {vec_dot(C, X), vec_dot(C, Y), vec_dot(C, Z)};
  const double orient[9] = {X[0], Y[0], Z[0], X[1], Y[1], Z[1], X[2], Y[2], Z[2]};
  return create_conic(200, local, r, a0, a1, orient);
}

// Each control point takes four numbers: u, v, 0 and a closing 1.
gco::pcurve* uv_line(double u0, double v0, double u1, double v1) {
  const double pts[8] = {u0, v0, 0.0, 1.0, u1, v1, 0.0, 1.0};
  const double knots[2] = {0.0, 1.0};
  const double origin[3] = {0.0, 0.0, 0.0};
  const double ext[2] = {0.0, 1.0};
  return create_pcurve(702, 1, 2, pts, knots, origin, 0, ext, 0, 0, 0, 1, 0);
}

}  // namespace scratch
