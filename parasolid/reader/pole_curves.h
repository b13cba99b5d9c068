#pragma once
// Straight uv curves along the poles of a face's surface, for edge uses no edge provides:
// a lone vertex at a pole, and a first loop whose uses arrive at a pole at different v.
// Both work on a face record already read whose uses have their (u, v) pcurves; a parameter
// box is (ua, va, ub, vb); the degenerate-side flag in u is 0 none, 1 at ua, 2 at ub, 3 both.

#include "gco/block.h"
#include "gco/records/face.h"

// Gives the lone-vertex use `use` of the face the segment along the pole its vertex lies at
// (within 0.01): at ua from (ua, vb) to (ua, va), else from (ub, va) to (ub, vb). When both
// poles match on a surface collapsed at both u ends, the first loop that arrives at a pole
// with a v change of more than half the v range decides (upwards: ua), else the use's place
// among the face's lone-vertex uses (the first ua). 0 when the use got its curve; -1 when
// the use is not a lone vertex, its slot not a vertex or the surface has no degenerate side
// (no message), or when the surface cannot be evaluated (message); -2 when the vertex lies at
// no pole.
int make_vertex_loop_pcurve(gco_slot* slots, gco::face* face, int use);

// Inserts in the face's first loop the segments at the start pole (ua) and the end pole
// (ub) that join consecutive uses arriving there at different v; a jump of a full period m
// (vb - va, doubled when closed_v is not 1) is the seam and needs none, a jump up to 0.025
// away from a pole is tolerated. An inserted use has GCO id 0 and direction +1.
// [out] *added: 0, 1 or 2. 0; -1 after "Error in processing sphere domain - error for
// surface %d\n" (the face unchanged).
int add_pole_segments(gco::face* face, const double box[4], int uflag, int closed_v, int* added);
