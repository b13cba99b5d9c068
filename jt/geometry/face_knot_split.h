#pragma once
// Faces of a B-rep or open solid cut along the iso lines of their psurfaces at every knot
// where the surface is less smooth than a continuity order, so that no face spans such a
// knot. New faces, edges, vertices and curves are appended at the block's count (the block
// grows; slot pointers taken before a call may be stale after it). With surf_check on, the
// check points of a cut face are shared out among its pieces.
//
// A break for continuity order c is an interior distinct knot (unique_knots) of one
// direction whose multiplicity is at least degree - c + 1.

#include <vector>

#include "gco/block.h"

// Every face of the solid on a psurface is cut at its breaks; the new faces join the
// face's shell after its last face, and every face of the solid gets solid = solid_id.
// Another entity is left alone. A face whose cut fails is reported ("Error in face %d
// surface split\n") and the others are still cut. Returns 0; -1 when memory runs out.
int split_solid_faces_at_knots(gco_block* block, int solid_id, int order);

// The face cut at its u breaks, then it and each u piece at their v breaks. [out] *count,
// *ids: the new faces (ids cleared first). Returns 0; -1 when the face's surface is no
// psurface; the failure of a cut otherwise.
int split_face_at_knots(gco_block* block, int face_id, int order, int* count,
                        std::vector<int>* ids);

// The face cut at its first break in direction 1 (u) or 2 (v) that lies inside it; then
// it and each new piece again, so that no piece spans a break of that direction. New faces
// are appended to *ids. Returns 0; -1 on failure (faces already appended stay).
int split_face_at_knots_dir(gco_block* block, int face_id, int order, int direction,
                            std::vector<int>* ids);
