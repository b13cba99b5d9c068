#pragma once
// GCO B-rep solids, open solids, primitive solids and standalone surfaces as JT B-rep
// topology: a region of one shell per GCO shell and one face per GCO face, each face on its
// surface made a NURBS psurface on the 0..1 square (analytic faces through bounded surfaces
// of revolution, planes as bilinear patches), its loops of coedges carrying JT edges and the
// uses' UV curves. A face or an edge that cannot be written leaves its face out, reported;
// the rest of the solid is still written. The block changes in place: faces get new uv
// curves, surfaces their NURBS form.
//
// A surface several faces use is converted once, bounded by all of them, and each face's
// uv curves are made again on it when that face comes to be written.
//
// The WR_Solid_to_JT, WR_Primsol_to_JT and WR_Surface_to_JT entries are declared with the
// other writers (jt_writers.h).

#include "gco/block.h"

class JtkRegion;
class JtkFace;

// Member kinds of faces and bodies in selection sets.
constexpr int JT_FACE_MEMBER_KIND = 49;
constexpr int JT_BODY_MEMBER_KIND = 50;
// Offset of the ids of faces made from standalone surfaces above the run's entity count.
constexpr int JT_FACE_ID_OFFSET = 1000000;

// The shells and faces of the solid into the region given, or a new one. Never null unless
// the toolkit refuses the region. A face that cannot be written is left out and named in
// the run log; [out] omitted (may be null) counts them.
JtkRegion* WR_Brep_to_JT(gco_block* block, int solid_id, JtkRegion* region, int part_node_id,
                         int* omitted = nullptr);
// The face with its surface, loops, coedges and edges; null when it is left out.
JtkFace* WR_Face_to_JT(gco_block* block, int face_id, int part_node_id);

// A new JT id for a face made from the standalone surface: counted up from the run's
// entity count + 1000000, and recorded on the surface entity's 30304 text attribute
// ("capture_related_geom_ents", ids comma-separated).
int new_face_cad_id(gco_block* block, int surface_id);

// 1 when every edge use of the face has its uv curve (made at 1e-6, 1e-4, then 1e-2 mm as
// needed), 0 when they cannot be made ("Unable to make 2D curves omit face %d\n").
int make_face_2d_curves(gco_block* block, int face_id);

// 0 when, at every joint of every loop, the uv curve ends meet on the surface, the edge
// curve ends meet, and both lie on the junction vertex, within tol; -1 after reporting each
// finding, or at once when a surface or curve cannot be evaluated.
int check_face_closure(gco_block* block, int face_id, double tol);

// Makes the face's surface a kind 'n' psurface on the 0..1 square with uv curves on it. 0
// when the face is ready, non-zero when it must be left out.
int prepare_face_surface(gco_block* block, int face_id);

// The run-wide values of these writers back to the start of a run (the solid counter, the
// face id counter, the source surface id and which faces' curves lie on converted
// surfaces).
void reset_jt_brep_topology();
// The source surface id: the gco id of the standalone surface being written, -1 otherwise.
int jt_source_surface_id();
