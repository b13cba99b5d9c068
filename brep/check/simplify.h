#pragma once
// Surface and edge-curve simplification of B-rep solids: psurfaces as surfaces of
// revolution, analytic surfaces, tabulated cylinders or planes; surfaces of revolution as
// analytic surfaces; pcurve edge curves as two-point strings or arcs. A replaced entity
// keeps its gco id: the new record takes the old one's slot and the header type changes.
//
// Face modes (brep_options.simplify_faces_mode): 1 psurfaces to surfaces of revolution and
// on to cylinders, cones, spheres and tori, and surfaces of revolution to those; 2
// psurfaces to surfaces of revolution, else to tabulated cylinders or planes; 3 psurfaces
// to surfaces of revolution only; 0 no face simplification. Tolerances in model units.

#include "gco/block.h"
#include "gco/records/psurface.h"
#include "gco/records/tcylinder.h"

// The pass over every B-rep and open solid of the block, under the face mode, the edge
// switch (simplify_edges) and the diagnostics switch (simplify_diags, the "SIMP :" lines)
// of brep_options. A surface shared by several faces is converted once; every face on it
// is reversed when its new surface runs the other way and gets its uv curves rebuilt
// (generate_face_edge_data_unit) when it had any ("ERROR : Failure to create uv edges for
// simplified face %d" on failure; the face keeps its new surface). With edges on, every
// solid is measured again (check_viewer_tols at 0.1 edge_tol), its edge tolerances improved
// and its pcurve edge curves replaced within edge_tol; a solid that cannot be measured is
// reported and left, the pass goes on. Returns the number of entities changed (0 none).
// Adds no slots.
int simplify_solid_geometry(gco_block* block, double face_tol, double edge_tol);

// A psurface that is a translational sweep of one boundary curve along a straight line,
// within tol: first with the rows as the sweep direction (generator the first row's iso
// curve), then with the columns (the first column's, reversed so the normal keeps its
// side). Weights must be separable (each row's a multiple of the first) for the sweep to be
// exact. The generator becomes a string or an arc where it is one within 0.1 tol.
// [out] *out: new tcylinder (bounds 0 and h, directrix the string from the origin to h D).
// Returns 0; -1 (nothing made, the psurface untouched) when it is no such sweep.
int simplify_psurface_to_tcyl(gco::psurface* s, gco::tcylinder** out, double tol);
