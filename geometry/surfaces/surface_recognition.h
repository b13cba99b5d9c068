#pragma once
// Simpler kinds for surfaces: a surface of revolution with a circular or straight generator
// as a sphere, torus, cylinder or cone; a flat NURBS surface as a plane; and, over a block,
// the NURBS surfaces of B-rep faces as surfaces of revolution or analytic surfaces.

#include "gco/block.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/srevolution.h"

// [out] *out: new analytic record, *type its type code (31 cylinder, 32 cone, 33 sphere,
// 34 torus), *sense +1 when it runs as the surface of revolution does, -1 when opposite.
// The full surface: the revolution's angles are not used. Returns 0; -1 with *out null and
// *type 0 when the surface is none of the four within tol or the record cannot be made.
int srev_to_analytic(const gco::srevolution* s, double tol, void** out, int* type, int* sense);

// [out] *out: the plane of a flat psurface (through its first corner, u axis along its
// first edge where it has one). Returns 0; -1 when the surface is not planar within tol or
// is degenerate (nothing made).
int psurface_to_plane(const gco::psurface* s, gco::plane** out, double tol);

// Every face of every B-rep and open solid in slots[0 .. count - 1] whose surface is a
// psurface gets the surface of revolution or analytic surface it is, in the same slot (id,
// header apart from its type, relations and attributes kept); a face whose new surface runs
// the other way is reversed, and faces with parameter-space edge curves get them rebuilt.
// A surface shared by several faces is converted once and every face on it follows.
// Failures stay local to one face ("ERROR : Failure to create uv edges for simplified face
// %d" for a failed rebuild). Returns 0.
int simplify_faces_in_block(gco_slot* slots, int count, double tol);
