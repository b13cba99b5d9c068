#pragma once
// Routines over any curve record: copy by type, dump by slot, rotation about a frame axis.

#include "gco/block.h"

// [in] src: address of a curve record pointer of that type (2 conic, 3 string, 6 pcurve,
// 44 comp_crv). [out] *out: its copy, null on failure. A null source or another type:
// GCO error 1 under "copy_curve".
void copy_curve(void** src, int type, void** out);
// Dumps the record of the slot by its header type (2, 3 or 6; others print nothing) and
// flushes the progress file.
void dump_curve_entity(gco_slot* slots, int gco_id);
// [out] out = the point turned by angle (right-handed when sense is not 0, else the other
// way) about the line through centre along axis 1, 2 or 3 of frame (rows are the axes).
// 0, or -1 for another axis number (out untouched).
int rotate_point_about_frame_axis(const double* point, const double* centre, const double* frame,
                                  double angle, int axis, int sense, double* out);
// Exchanges two pointer values.
void swap_ptrs(void** a, void** b);
