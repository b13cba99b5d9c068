/*
 * Takes a solid apart by extracting each face into a temporary work block, shifting it there if
 * asked, and appending the result to the destination. The shift is done before the copy, so bodies
 * already in the destination are not moved.
 */
#include "support/loose_faces.h"

#include <cmath>
#include <cstdint>

#include "brep/facet/face_extraction.h"
#include "brep/faces/face_transform.h"
#include "gco/block_copy.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "geometry/blocks/block_transform.h"
#include "support/block_builders.h"

namespace loosefix {

namespace {

// Fixed pseudo-random directions (a small linear congruential generator).
struct offset_source {
  uint32_t state = 2718281u;
  double next() {
    state = state * 1664525u + 1013904223u;
    // Uses the upper 24 bits, giving values from -1 up to but not including 1: 0 maps to -1 and
    // 2^23 to 0.
    return (double)(state >> 8) / (double)(1u << 24) * 2.0 - 1.0;
  }
  void offset(double len, double out[3]) {
    double d[3], n = 0.0;
    do {
      for (double& x : d) x = next();
      n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    } while (n < 0.1 || n > 1.0);
    for (int k = 0; k < 3; ++k) out[k] = len * d[k] / n;
  }
};

using blocks::owned_block;

}  // namespace

int add_loose_faces(gco_block* src, int solid, double jitter, gco_block* dst,
                    std::vector<int>* bodies) {
  gco_slot* ss = gco_slot_at(src, solid);
  if (!ss || !ss->header || !ss->record || dst->count < 1) return -1;
  const auto* sol = static_cast<const gco::bsolid*>(ss->record);
  const int nf = bsolid_face_count(sol);
  if (nf < 1) return -1;
  install_brep_transform_hooks();
  offset_source os;
  bodies->clear();
  for (int i = 0; i < nf; ++i) {
    owned_block w;
    int ws = -1;
    if (extract_face_to_work_block(src, sol->faceid[i], &w.b, &ws) != 0) return -1;
    if (jitter > 0.0) {
      gco_transform M;
      os.offset(jitter, M.t);
      if (transform_entity_scaled(&w.b, ws, M) != 0) return -1;
    }
    const int before = dst->count;
    if (copy_gco_block(&w.b, dst) != 0) return -1;
    int body = -1;
    // Slots from before onwards are the ones just appended, so the first open solid among them is
    // this face's body.
    for (int k = before; k < dst->count && body < 0; ++k)
      if (dst->slots[k].header && dst->slots[k].header->type == GCO_OSOLID) body = k;
    if (body < 0) return -1;
    bodies->push_back(body);
  }
  return 0;
}

}  // namespace loosefix
