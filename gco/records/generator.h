#pragma once
// Generator (object kind 20): the curve of a swept surface, not an entity of its own. It
// owns a copy of a point, conic, string, pcurve or psurface record.

#include <cstdint>

#include "gco/block.h"

namespace gco {
struct generator {
  int32_t rec_type = GCO_KIND_GENERATOR;
  char curve_type = 0;    // 1 point, 2 conic, 3 string, 6 pcurve, 7 psurface; 0 when empty
  void* curve = nullptr;  // owned record of curve_type
};
}  // namespace gco

// 1 when the type code can be held by a generator (1, 2, 3, 6, 7), else 0.
int generator_curve_type_ok(int curve_type);

// Mode 0: an empty generator. Mode -1: a point generator at the origin. Other modes:
// GCO error 2, null. Null also when memory runs out (GCO error 6).
gco::generator* create_generator(int mode);
// Mode 1200: a generator of curve_type holding a deep copy of *curve (the caller keeps its
// record). Another curve type: GCO error 2, null. A copy that fails (a null record among
// them) is reported with GCO error 1 and the generator comes back without a curve. Mode
// 0/-1 as above; other modes: GCO error 2, null.
gco::generator* create_generator(int mode, int curve_type, void** curve);
// [in] address of a generator pointer. A new generator with a deep copy of its curve; null
// with GCO error 1 for a null source or a curve type it cannot hold, GCO error 6 when
// memory runs out.
gco::generator* copy_generator(gco::generator** src);
// [in/out] frees the curve by its type and the generator, nulls the pointer. GCO error 1
// and nothing freed when either is null.
void free_generator(gco::generator** g);
// Prints the curve through the conic, string or pcurve dump (nothing for other types),
// then flushes the progress file.
void dump_generator(const gco::generator* g);

// Deep copy of a curve record of a generator's type (1, 2, 3, 6, 7): null on failure
// (reported by that type's copy routine) or for another type.
void* copy_generator_curve(int curve_type, void** curve);
// Frees a curve record of a generator's type and nulls the pointer; nothing otherwise.
void free_generator_curve(int curve_type, void** curve);
