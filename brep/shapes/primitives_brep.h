#pragma once
// B-rep solids of the procedural box, cone, cylinder and sphere (primitive kinds 2, 4, 3
// and 1), and the box layout the NX writer's block primitive shares. Each build fills a
// fresh scratch block that the caller owns on success (free_gco_block) and copies into
// its own block with copy_gco_block.
//
// Scratch block conventions: every id inside its records is a slot index; slot 0 holds the
// bsolid (complete flag 0, one shell, faces at the even slots 2, 4, ..., each surface in
// the odd slot before its face). Every slot gets a new header: layer, realm, status_flag
// and visible copied from the source header, realm_id 0, subordinate 'n' on slot 0 and
// 'g' elsewhere, type the type of its record; second ids 0, no relations or attributes.
// Slot 0's id is the one the caller gives, every other slot's 0. Straight edge curves are
// strings of one two-point section; arcs are conics (mode 200) in the frame X, Y, Z of
// their axis. Every face carries one uv curve per edge use; planar ones carry planar 1,
// iges type 1.
//
// On failure the scratch block is released and *out is left as it was; the failing step
// wrote its own message.

#include "gco/block.h"
#include "gco/entity_header.h"

// Right-handed unit frame of the axis A -> B: Z = unit(B - A); X' square to Z from two of
// Z's components (i = z when |Zz| > |Zy|, with j = y when |Zy| > |Zx| else x; otherwise
// i = y, with j = z when |Zz| > |Zx| else x; X'[j] = Z[i], X'[i] = -Z[j]); Y = unit(Z x X'),
// X = Y x Z. [out] X, Y, Z. Returns 0; -1 for |B - A|^2 < 1e-7 ("rotation axis calculation
// failure\n" and the points through progress_error; outputs untouched).
int rotation_axis_frame(const double A[3], const double B[3], double X[3], double Y[3],
                        double Z[3]);

// The 45-slot box: corners C0 = origin, C1 = C0 + L[0] D1, C2 = C0 + L[1] D2,
// C3 = C0 + L[2] D3, C4 = C1 + L[1] D2, C5 = C2 + L[2] D3, C6 = C3 + L[0] D1,
// C7 = C6 + L[1] D2 (the vertex at slot 37 + k holds Ck); faces at 2..12, edges 13-24
// with their strings at 25-36. Every face direction is -1 when (D1 x D2) . D3 < 0, else 1,
// so the faces point out of the box. The directions need not be unit: the uv curves are
// laid out along the unit directions with the lengths scaled. [in] source header (may be
// null: zero fields), slot 0's id. [out] *out. Returns 0; -1 when a face is degenerate
// ("  Degenerate plane defined\n" with its vectors) or a record cannot be made.
int build_box_brep(const entity_header* source, int solid_slot_id, const double origin[3],
                   const double D1[3], const double D2[3], const double D3[3],
                   const double L[3], gco_block* out);

// [in] request: a copy of the primitive's slot (id, header, psol of kind 2 with its ppipd).
// The box of the ppipd (origin, x, y, z axes with the sizes in that order); slot 0 keeps
// the primitive's id. [out] *out. Returns 0; -1 for a request that is no box, or as
// build_box_brep.
int create_proc_box_brep(const gco_slot* request, gco_block* out);

// [in/out] request: a psol of kind 4 (cone: radius1 at the base point, radius2 at the top
// point). radius2 above 0.01 (model units): the frustum (25 slots); otherwise radius2 is
// set to 0 in the prot (the change stays, also on failure) and the cone with its apex at
// the top point is built (18 slots). A base radius that is not positive under a top
// radius above 0.01 gives the apex cone with its apex at the base point. Returns 0; -1 for
// a request that is no cone, a base radius that is not positive under a top radius of 0.01
// or less ("Error: cone with no base or top radius\n"), coincident axis points, or a
// record that cannot be made.
int create_proc_cone_brep(gco_slot* request, gco_block* out);

// [in] request: a psol of kind 3 (radius2 the radius, radius1 a coaxial bore or 0).
// radius1 above 0.01: the bored cylinder (45 slots); otherwise the frustum of equal radii
// (the prot is not changed). Returns 0; -1 for a request that is no cylinder, a radius that
// is not positive ("Error: cylinder radius %g is not positive\n"), a bore above 0.01 not
// below the radius ("Error: cylinder bore radius %g not below its radius %g\n"),
// coincident axis points, or a record that cannot be made.
int create_proc_cyl_brep(const gco_slot* request, gco_block* out);

// [in] request: a psol of kind 1 (base_point the centre, radius2 the radius). Two half
// faces on surfaces of revolution about the axis from the centre along (1, 1, 1), their
// seam meridians through centre + r (1, -1, 0) / sqrt 2 and its opposite, poles at
// centre -+ r (1, 1, 1) / sqrt 3 (11 slots). Returns 0; -1 for a request that is no sphere,
// a radius that is not positive ("Error: sphere radius %g is not positive\n"), or a record
// that cannot be made.
int create_proc_sph_brep(const gco_slot* request, gco_block* out);

// The three cone and cylinder layouts from the request's prot, by its radii as stored:
// the frustum of radius1 at the base point and radius2 at the top point (25 slots), the
// cone of radius1 with its apex at the top point (18 slots), the cylinder of radius2 with
// a bore of radius1 (45 slots). Returns 0; -1 for a request without a prot, coincident
// axis points, or a record that cannot be made. The sphere layout of create_proc_sph_brep
// by its radius2 as stored (11 slots); -1 for a request without a prot or a record that
// cannot be made. None of them refuses a radius.
int build_frustum_brep(const gco_slot* request, gco_block* out);
int build_apex_cone_brep(const gco_slot* request, gco_block* out);
int build_tube_brep(const gco_slot* request, gco_block* out);
int build_sphere_brep(const gco_slot* request, gco_block* out);
