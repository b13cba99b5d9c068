#pragma once
// Sketch record (type 41): a planar set of curves with its dimensions, the expressions
// that drive them, its geometric constraints and the features built on it.

#include <cstdint>

#include "gco/block.h"

namespace gco {
struct sketch {
  int32_t rec_type = GCO_SKETCH;
  double cpln[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};  // origin, x axis, y axis
  int32_t no_of_prims = 0;
  int32_t* prim_ids = nullptr;   // primitive solids built on the sketch
  int32_t no_of_geoms = 0;
  int32_t* geom_ids = nullptr;   // the sketch's points and curves
  int32_t no_of_dim2s = 0;
  int32_t* dim2_ids = nullptr;   // its dimensions (type 37)
  int32_t* exp_ids = nullptr;    // the expression of each dimension
  int32_t no_of_cons = 0;
  int32_t* con_ids = nullptr;    // its constraints (type 40)
};
}  // namespace gco
// Every array is owned; an array whose count is below 1 is null.

// Modes are compared as whole ints. Mode 0 or -1: the empty sketch (plane origin 0, x
// axis (1,0,0), y axis (0,1,0), counts 0). Mode 3400: everything copied; no plane, or a
// count of 1 or more without its array(s): GCO error 7, null (a count below 1 is stored
// as 0). Other modes: GCO error 2 under "create_sketch", the empty sketch. Null when
// memory runs out (GCO error 6).
gco::sketch* create_sketch(int mode);
gco::sketch* create_sketch(int mode, const double* cpln, int no_of_prims, const int32_t* prim_ids,
                           int no_of_geoms, const int32_t* geom_ids, int no_of_dim2s,
                           const int32_t* dim2_ids, const int32_t* exp_ids, int no_of_cons,
                           const int32_t* con_ids);
// [in] address of a sketch pointer: mode 3400 from its fields. Null with GCO error 1
// ("copy_sketch") for a null record or one whose type code is not 41.
gco::sketch* copy_sketch(gco::sketch** src);
// [in/out] releases the five arrays and the record and nulls the pointer; nothing for null.
void free_sketch(gco::sketch** s);
// Debug listing through progress_info (all dim2_ids lines before all exp_ids lines).
void dump_gco_sketch(const gco::sketch* s);
