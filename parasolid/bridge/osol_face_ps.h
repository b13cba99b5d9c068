#pragma once
// Single faces of open solids as kernel sheet bodies: every edge use of the face becomes an
// SP-curve on the face's surface and CRTSFA trims the surface by the loops, within an edge
// and a face tolerance that are changed, under roll marks, until the kernel accepts the face.
// The new edges are read back, matched to the GCO edges and given their attributes.

#include "gco/block.h"

// The face face_id of the working copy as a sheet body of one face. [out] *body (-1 until
// made), *kernel_error and *state (the last CRTSFA's; *state kept when none ran). 0 when the
// body exists and passed the check (or checking is off), -1 otherwise. The face's direction,
// "pstrim" and interface parameters 12 and 10 are as before on every return.
int create_osol_face_ps(gco_block* block, int face_id, int* body, int* kernel_error, int* state);

// SP-curves of a stored 2D edge curve on surface: CRSPCU over the pcurve's points (shifted
// by its origin) and its knots with the ends repeated. 0, or -1 (silently when quiet).
int create_spcurve_from_pcurve(int surface, const void* pcurve, int* n_spcurves, int* list,
                               int quiet);
// curve trimmed to its own parameter interval (ENCUPA, CRTRCU). 0 or -1 after a message.
int trim_spcurve(int curve, int* trimmed);
// A new list of the curves of list, each trimmed. 0 or -1 after a message.
int trim_spcurve_list(int count, int list, int* trimmed_list);
// The curves of a CRTSFA loop list (a list of lists of trimmed SP-curves), through the plain
// writer: each curve's types and, for a trimmed curve, its SP-curve basis, trim points,
// parameters and knots. 0, or -1 after a message when an enquiry fails.
int dump_spface_loops(int loops);
// The GCO edge of the face whose curve the curve curve_id of read (an edge read back from
// the kernel) runs along: both ends within 0.00254 mm (over units) in either order and the middles (at
// half the parameter range) within it too, the last such edge; else the first edge whose
// ends match. [out] *edge_id (-1 when none). 0 when an edge matched, -1 otherwise.
int match_edge_by_curve(gco_block* block, int face_id, gco_block* read, int curve_id, int* edge_id);
// The first GCO edge of the face, loop by loop, whose curve's ends lie within 0.0254 mm of
// the read-back edge read_edge_id's vertices, in either order. As above.
int match_edge_by_ends(gco_block* block, int face_id, gco_block* read, int read_edge_id,
                       int* edge_id);
// One error line per CHCKEN fault; clears the shared error word. 0.
int report_chcken_faults(const int* tokens, const int* entities, const double* positions,
                         int n_faults);
// Sets the face-creation roll-mark environment back to unknown.
void reset_osol_face_state_ps();
