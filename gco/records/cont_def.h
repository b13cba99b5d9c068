#pragma once
// Contour records (not entities): the planar profile of an extruded, revolved or swept
// primitive. A cont_dom is one closed loop of curves, a cont_sol the loops that bound one
// region, a cont_def the regions with the plane they lie in.

#include <cstdint>

namespace gco {
struct cont_dom {
  int32_t n_curves = 0;
  int32_t* curve_ids = nullptr;     // owned, gco_ids in loop order
  double* curve_values = nullptr;   // owned, one per curve (0 as the readers make it)
  char** curve_exps = nullptr;      // owned texts, one per curve ("0.0" as the readers make it)
};

struct cont_sol {
  int32_t n_doms = 0;
  cont_dom** doms = nullptr;        // owned loops
  int32_t cont_flag = 0;            // 1 in every region the readers make
};

struct cont_def {
  int32_t n_sols = 0;
  cont_sol** sols = nullptr;        // owned regions
  double frame[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};  // origin, x axis, y axis
};
}  // namespace gco

// Modes are compared in their low 16 bits (65535 counts as -1). Mode 0 or -1 gives the
// empty record (count 0, null arrays, zero frame, cont_flag 0); any mode other than 0, -1
// and 2600 reports GCO error 2 and gives the empty record. Memory running out: GCO error
// 6 under the routine's name and null; nothing half-made is returned.

// Mode 2600: the n_curves ids, values and texts are copied (each text duplicated). A
// count of 1 or more with ids, values or texts missing (or a text null): GCO error 7, null.
gco::cont_dom* create_cont_dom(int mode, int n_curves = 0, const int32_t* curve_ids = nullptr,
                               const double* curve_values = nullptr,
                               const char* const* curve_exps = nullptr);
// Mode 2600: each given loop deep-copied through create_cont_dom (2600). Loops counted but
// the array or a loop missing: GCO error 7, null.
gco::cont_sol* create_cont_sol(int mode, int n_doms = 0, const gco::cont_dom* const* doms = nullptr,
                               int cont_flag = 0);
// Mode 2600: each given region deep-copied through create_cont_sol (2600) and the nine
// numbers of frame copied. No frame, or regions counted but missing: GCO error 7, null.
gco::cont_def* create_cont_def(int mode, int n_sols = 0, const gco::cont_sol* const* sols = nullptr,
                               const double* frame = nullptr);
// [in] address of a definition pointer: a deep copy through create_cont_def (2600) with the
// source's count, regions and frame; a source without regions gives the empty definition.
// Null with GCO error 1 ("copy_cont_def") for a null source or when the create step fails.
gco::cont_def* copy_cont_def(gco::cont_def** src);
// [in/out] each releases the record's members first, then its arrays and the record, and
// nulls the pointer; nothing for a null pointer.
void free_cont_dom(gco::cont_dom** d);
void free_cont_dom_list(gco::cont_sol** s);
void free_cont_def(gco::cont_def** d);

// The profile of a reader's extrusion, revolution or sweep in one call: nloops loops, loop
// i of loop_counts[i] curves taken in turn from curve_ids, each curve with value 0 and
// text "0.0", all loops in one region of cont_flag, that region in a definition of frame
// (nine doubles). Returns a new definition owned by the caller, or null (with the create
// routines' error) for a negative count, missing arrays or no memory.
gco::cont_def* build_cont_def(int nloops, const int* loop_counts, const int* curve_ids,
                              int cont_flag, const double* frame);
