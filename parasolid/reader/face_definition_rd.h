#pragma once
// Parameter-space definition of a face read from the kernel: the uv curve of every edge
// use, loops aligned on closed surfaces, the outer loop first, and what the surface's
// kernel class needs (4004 sphere: pole loops; 4005 torus: apex loops; 4007 blend surface:
// seam uses), then the surface extended so that the trim lies inside it. Also the two
// adjustments of read faces on spheres and torus psurfaces, and the normal angle of an edge
// between its two faces.

#include "gco/block.h"
#include "gco/records/face.h"
#include "gco/records/sphere.h"

// Above 0 the definition prints its dumps; -1 in the NX-reading programs.
extern int face_definition_trace;

// [in/out] *top; new slots stay below capacity. 0, or -1 when a step failed (the step
// reported why).
int rd_face_definition(gco_slot* slots, int capacity, int* top, int face_id, int surface_class);
// The face record and its uv curves through progress_info.
void print_face_definition(const gco::face* f);
// uv curve of every real edge use, then of every lone-vertex use. 0 or -1.
int make_face_edge_pcurves(gco_slot* slots, int face_id, int surface_class);
// Joins each loop's curves across the period (half-period jumps along a pole turned the
// other way where a loop would else end two or more periods from its start) and moves whole
// loops into the parameter box (surfaces closed in u or v only). 0.
int align_face_pcurves(gco::face* f, gco_slot* slots);
// The loop of smallest negative signed uv area (or else a loop with a gap) to the front. 0.
int put_outer_loop_first(gco::face* f);
// Apex loops of a torus collapsed at its u ends (new vertex slots at *top). 0 or -1.
int add_torus_apex_loops(gco::face* f, gco_slot* slots, int capacity, int* top);
// Straight seam uses between consecutive curves along a collapsed side of a psurface. 0.
int add_bsurface_seam_uses(gco::face* f, gco_slot* slots);
// A large closed torus psurface trimmed to the band of its face, knots mapped to 0..1, then
// the definition made again. 0 or -1.
int trim_torus_psurface_face(gco_slot* slots, int capacity, int* top, int face_id,
                             int surface_class);
// A sphere face reaching a pole: the sphere's frame turned to the face's middle. Always 0.
int tilt_sphere_face_pole(int face_id, gco_slot* slots);
void tilt_sphere_psurface_pole(gco_slot* slots, int surface_id, double c, double s, double range);
void rotate_sphere_frame(gco::sphere* sp, double c, double s, double range);
// [out] *angle in radians between the normals of the edge's two faces at point. 0, or -1
// when the edge has not exactly two faces or a normal cannot be made.
int edge_face_normal_angle(gco_slot* slots, int edge_id, const double point[3], double* angle);
