#pragma once
// Primitive solids (psol, type 29) as one kernel body each, in the caller's session. The
// analytic kinds are made by the kernel's own solids (cylinder, sphere, cone, torus; a
// cylinder or sphere with an inner radius of 1e-6 or more is hollowed by one subtraction);
// the others go through the bridge's primitive writers or a scratch B-rep written as a
// solid. Lengths go to the kernel divided by ps_length_scale.
//
// Every builder writes its own message and returns -1 on failure; kernel codes are not
// passed on. [out] *body: -1 until a body is made.

#include <string>

#include "gco/block.h"

// The word for a primitive kind in the log ("sphere primitive", ... "unknown primitive").
const char* primitive_kind_name(int kind);

// The primitive solid_id as one body: the attribute definitions made first when they are
// not yet, *kind_name set, then build_primitive_body_ps; on success the body's faces get the
// primitive's RGB colour. [out] *body 0 until made. Returns the build's status (0 success).
int wr_primitive_solid_ps(gco_block* block, int solid_id, int* body, std::string* kind_name);

// By kind: 1, 3, 4, 5 the analytic builders (monikers on success, their status returned);
// 2, 7, 9, 12, 13 their writers' status; 11 the close writer ("Error - unsupported primitive
// %d\n" on failure too); 6 and 8 the sweep writers, the first body kept ("ERROR : > 1 solid
// prism primitive %d not supported \n" for more); 14 the referenced B-rep solid ("volume
// entity write failed\n"); anything else "Error - unsupported primitive %d\n", -1.
int build_primitive_body_ps(gco_block* block, int solid_id, int* body);

// The analytic primitives from their rotational sub-record: first point, second point,
// value 1 (inner radius of a cylinder or sphere; base radius of a cone; major radius of a
// torus) and value 2 (radius; top radius of a cone; minor radius of a torus). A hollow step
// that fails deletes what it made (the outer body too) and leaves *body -1.
int cylinder_prim_to_ps(const gco_slot* slot, int* body);
int sphere_prim_to_ps(const gco_slot* slot, int* body);
int torus_prim_to_ps(const gco_slot* slot, int* body);
int cone_prim_to_ps(const gco_slot* slot, int* body);

// Parallelepiped and pyramid through their scratch B-reps (block_to_brep, pyramid_to_brep;
// the pyramid's contour pcurves separated at coincident ends first), slot 0 written as a
// solid; the scratch block is released on every path.
int pppd_prim_to_ps(const gco_slot* slot, int* body);
int pyramid_prim_to_ps(const gco_slot* slot, gco_block* block, int* body);

// The solid's packed RGB colour (COLOUR kind 100) onto every face of body; nothing for
// another colour kind or none. QVL_DEBUG adds information lines. Returns 0 or the face
// listing's code.
int attach_primitive_colour_ps(int body, gco_block* block, int solid_id);
