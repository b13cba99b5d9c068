#pragma once
// RCEL rectangular elbows and WYDR two-branch fittings. An RCEL sweeps a rectangle w x h
// (w along the frame's Y, h along Z) round a bend of radius rad about the axis through
// C = O + rad Y along Z; a different end section w2 x h2 makes a transitioning elbow of
// four ruled faces between spiral edges and two end planes. A WYDR is two RCELs from one
// origin and frame, each following one of the first two NLINEs.

#include "gco/block.h"

// Keywords w, h, w2, h2 (an end size of 0 takes the start size), rad (selects the keyword
// form), ang (degrees, default 90) and the placement keywords. Keyword form: the frame
// stays; NLINE form: the arc through the first, middle and last point of the NLINE in slot
// nline_index, the frame X its start tangent, Y towards its centre, Z its normal, the
// entities with the NLINE's slot id and layer; the origin moves to the end of the bend. A
// size of 0 or less, a bend radius not above the larger half width, or no bend angle is
// refused before any geometry. 0 or -1.
int create_rcel_half(gco_block* block, char* keywords, double unit_size, double origin[3],
                     double frame[9], int nline_count, int nline_index, double figure_units);
// create_rcel_half following the NLINE in slot 0.
int create_rcel_shape(gco_block* block, char* keywords, double unit_size, double origin[3],
                      double frame[9], int nline_count, double figure_units);
// Two halves (NLINEs 0 and 1) from the same origin and frame; at least two NLINEs. The
// placement is the second half's. A failed second half keeps the first. 0 or -1.
int create_wydr_shape(gco_block* block, char* keywords, double unit_size, double origin[3],
                      double frame[9], int nline_count, double figure_units);

// The transitioning elbow appended to block: four spiral edges, four ruled faces (top,
// inner, bottom, outer) and two end planes sewn at 0.1 mm under unit_factor. [in/out]
// origin: the start point, the end of the bend on success. The entities appended carry slot
// id `id` and layer `layer`. 0; -1 after its message (nothing appended).
int build_rcel_transition_solid(gco_block* block, double w, double h, double w2, double h2,
                                double origin[3], const double C[3], double R, double phi,
                                const double frame[9], double unit_factor, int id, int layer);
