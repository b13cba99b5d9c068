#pragma once
// Standalone GCO faces as NX trimmed sheets: the face's surface and its edge curves are
// written, the surface is trimmed by the curves (uf5409), and the curves are deleted. A
// trim NX refuses with code 9 is tried again from the face's uv curves.

#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "gco/block.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "platform/nxopen/uf_types.h"

// The curve entity of slot by its header type (conic, string, pcurve). 0, or -1 for
// another type or a failed writer.
int wr_edge_curve_ug(gco_slot* slot, tag_t* tag);
// The surface entity of slot by its header type: psurface "psurf", tcylinder "tcyl",
// srevolution "srev", plane "plane"; another type -1 and " ". [out] *kind, *tag.
int wr_face_surface_ug(gco_slot* slot, const char** kind, tag_t* tag);
// A bilinear B-surface over the face's uv box on the plane, squared and widened by a tenth
// of its side each way. The result of wr_psurface_ug; -1 for a face without uv curves.
int wr_planar_face_psurface_ug(const gco::plane* plane, const gco::face* face, tag_t* tag);
// The second trim of the face's surface `surface` by 3D curves of its uv curves. [out]
// *tag: the sheet, 0, or -9999 when it gave up before calling NX (a uv curve missing or
// not mapped). 0, -1, or NX's trim code.
int retrim_face_with_uv_curves_ug(gco_block* block, int face_id, tag_t surface, tag_t* tag);
// Face face_id as a trimmed sheet. [out] *tag: the sheet (the surface's tag), 0 when none.
// 0; -1 on a write or trim failure; a trim code 1 to 8; or the second attempt's result. The
// face and its surface may be reversed in place, and a surface of revolution or tabulated
// cylinder under it replaced in its slot by a psurface (slot id -1 when that fails).
int wr_trimmed_face_ug(gco_block* block, int face_id, tag_t* tag);

// The entity writer of the dispatch.
int wr_trimmed_face_ug(const ug_entity_call& call, tag_t* tag);
