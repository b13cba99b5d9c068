#pragma once
// Swept solids from planar contours: linear sweeps (psol kind 8, a plswp) extruded and
// rotational sweeps (kind 6, a prswp) spun in the kernel from the planar face of each
// contour region, falling back from the scribed face (method 2) to the topology-built face
// (method 1) and then to the sweep's GCO B-rep written with wr_brep_solid_ps. The offset of
// a swept surface (a tabulated cylinder or a surface of revolution of a line or an arc) is
// such a sweep: the region between the two offsets of the generator, written as a sweep
// primitive in a five-slot scratch block and built the same way.
//
// Bodies: one tag per contour region, in region order, in *bodies (resized here); *count
// says how many were made. Lengths go to the kernel divided by ps_length_scale. Kernel
// curves, points, planes and lists made before a failure stay in the session.

#include <vector>

#include "gco/block.h"
#include "gco/records/srevolution.h"
#include "gco/records/tcylinder.h"

// Offset primitive (psol kind 12 with a pofst on a psurface) whose base was recognised as
// the tabulated cylinder tc, sign +1 when tc's normal runs with the psurface's, else -1.
// The directrix must be a straight two-point line and the generator an arc swept along its
// own axis or a two-point line; an arc offset inside out (min offset below -radius) is
// refused. [out] *body: the first body made. Returns 0 ("Offset surface solid created as
// linear swept solid\n"); -1 when the route does not apply, else the sweep's failure code.
int offset_tcyl_to_linear_sweep_ps(const gco_slot* psol_slot, gco_block* block,
                                   const gco::tcylinder* tc, int sign, int* body);
// The same for a base recognised as the surface of revolution sr (axis a two-point line,
// generator an arc whose plane holds the axis or a line coplanar with it), built as a
// rotational sweep over sr's angles ("Offset surface solid created as rotational swept
// solid\n").
int offset_srev_to_rotational_sweep_ps(const gco_slot* psol_slot, gco_block* block,
                                       const gco::srevolution* sr, int sign, int* body);

// Linear sweep primitive: contour pcurve ends separated (fix_pcurve_coincident_ends; a
// failure "Error in contour curves for primitive\n" and -1), then with the method flag
// (limit_type) 1 the kernel extrusion by method 2, else method 1 ("Method %d used to create
// PS swept solid\n", monikers on every body; the bodies of a method that failed are
// deleted before the next one runs); when both fail or the flag is not 1, the B-rep route
// (linear_sweep_to_brep, each solid through wr_brep_solid_ps; only bodies made are listed).
// Returns the last step's result (0 success).
int linear_sweep_to_ps(gco_slot* psol_slot, gco_block* block, int* count,
                       std::vector<int>* bodies);
// Rotational sweep primitive: the same, always trying the kernel methods first; the B-rep
// route is revolve_to_brep.
int rotational_sweep_to_ps(gco_slot* psol_slot, gco_block* block, int* count,
                           std::vector<int>* bodies);

// Each region's planar face (method 1 contour_domain_face_ps, 2 contour_plane_face_ps),
// moved to the start distance when it is above 1e-4/unit in size, swept in place by
// (end - start) along the direction. A region whose face or move fails is skipped. Returns
// the last region's result (0 for a contour without regions).
int extrude_contours_ps(const gco_slot* psol_slot, gco_block* block, int method, int* count,
                        std::vector<int>* bodies);
// Each region's face (method 1 contour_domain_face_rot_ps, 2 vase_face_ps) turned to the
// start angle when it is above 1e-5 in size and spun in place by end - start angle; with
// method 2 an open region spun a full turn is closed into a solid (CRSOFA).
int revolve_contours_ps(const gco_slot* psol_slot, gco_block* block, int method, int* count,
                        std::vector<int>* bodies);
