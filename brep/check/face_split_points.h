#pragma once
// Cutting a face along an iso line of its surface, and keeping the face's surface-check
// points (FACET_POINT attributes: x, y, z on the face, u, v on its surface) with the right
// pieces when the run's surf_check is on.
//
// Direction 1 cuts along u = x, 2 along v = x. New entities are appended at *top (the block
// grows as needed); slot pointers taken before a call may be stale after it.

#include <vector>

#include "gco/block.h"
#include "gco/records/pcurve.h"

// Cuts face face_id at the iso line: its edges are split where they cross the line, then
// the face is replaced by one face per side. [in/out] *top. [out] *n: the new faces besides
// face_id (0 when nothing was cut), *ids: a new array of their ids owned by the caller (null
// when none). Returns 0, also when the face has no uv box or x lies outside the box's range
// in that direction (nothing cut); -1 when splitting the edges or the face fails (edges
// split so far stay split; *n 0, *ids null).
int split_face(gco_block* block, int face_id, int direction, double x, int* top, int* n,
               int** ids);

// split_face with the new ids in *ids (cleared first). Returns split_face's result.
int split_face_ids(gco_block* block, int face_id, int direction, double x, int* top, int* n,
                   std::vector<int>* ids);

// With surf_check on: every check point of the face is projected onto the face's surface
// (tolerance 1e-4) and its (u, v) replaced; on a cylinder a v in [-pi, 0) is stored plus
// 2 pi, on a torus u and v alike. A point whose projection fails keeps its (u, v). Returns
// 0 when surf_check is off or the face has a check point; -1 when it has none or face_id
// is not a face.
int update_check_point_uv(gco_block* block, int face_id);

// With surf_check on and at least two faces: the check points of ids[0] (the cut face,
// followed by its new faces) are shared out among the faces. Each face loses its check
// points, its uv box corners are carried onto surface old_id of `scratch` (the cut face's
// surface before the cut), and it gets the points that lie inside or on its outer loop so
// carried; a point strictly inside one face is not given to later ones. A face whose
// corners cannot be carried is left without check points and reported ("Unable to
// apportion Surface Check data for split Face %d\n" through progress_error). Returns 0
// (also when surf_check is off, or ids[0] has no check point: nothing changes); -1 after
// "Memory allocation error\n" when memory runs out.
int apportion_check_points(gco_block* block, const int* ids, int nids, gco_block* scratch,
                           int old_id);

// [out] *pts (cleared first): the (u, v) of the n curves in order, each evaluated at its
// first breakpoint and in degree-many equal steps up to each later one (breakpoints closer
// than 1e-7 of the range to the one before are skipped); neighbours share their joint,
// which occurs twice. A missing curve or one that cannot be evaluated adds nothing.
// Returns 0; -1 when memory runs out.
int face_outer_uv_polygon(int n, gco::pcurve* const* curves, std::vector<double>* pts);

// For each (u, v) of pool (five doubles per point: x, y, z, u, v), in order: inside or on
// the polygon (n points, closed; a clockwise polygon is taken in reverse), the point is
// attached to face_id as a check point, and a point strictly inside leaves the pool.
// Returns 0; -1 when an attribute cannot be added (the pool keeps that point).
int assign_check_points_to_face(gco_block* block, int face_id, std::vector<double>* pool,
                                const double* polygon, int n);
