#pragma once
// Geometric pieces of the pipe B-rep builder and of the procedural cylinder and cone
// shapes: the cross-section plane and circle at a pipe's start, the surfaces of revolution
// a pipe sweeps along straight and circular centre-line pieces, the plane of a circle, and
// the planar and lateral faces of cylinders and cones with their uv edges. The builders
// number the slots, edges and vertices; new records go to the caller through the out
// pointers, and on failure nothing is made and the outputs are untouched.
//
// Surfaces of revolution are built from a two-point axis string and a generator (u along
// the generator, v the angle); the lateral generators are strings, so u runs 0..1. uv
// circles on planes are the rational half circles of uv_arc_pcurve
// (brep/shapes/sweep_numerics.h); straight uv edges those of straight_uv_pcurve
// (brep/shapes/revolved_faces.h). A conic's model-space frame: its orientation matrix times
// its stored centre is the centre C; the matrix's columns are its x axis, y axis and normal Z.

#include "gco/records/conic.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"

// Frame at the start S of a straight first piece along the unit direction D: Q1 square to
// D from the smallest |D| component k (x, y, z order; only a strictly smaller one replaces
// it): Q1[k] = 0, Q1[i] = D[j], Q1[j] = -D[i] (i = 1 when k is 0, else 0; j = 3 - k - i),
// normalised; Q2 = unit(D x Q1); then pipe_start_plane_and_circle(S, radius, Q1, Q2).
// [out] Q1, *plane_out, arcs_out[2]. Returns 0; -1 (nothing made, Q1 untouched) when D is
// too short for a frame or the plane and circle fail.
int pipe_start_frame_line(const double S[3], const double D[3], double radius, double Q1[3],
                          gco::plane** plane_out, gco::conic* arcs_out[2]);

// The cross-section plane (normal N = unit(X x Y), d = -(N . C), origin C, axes X, Y) and
// the circle of the radius about C in the frame of build_axis_system(C, X, Y), as two arcs
// (mode 200) from 0 to pi and from pi to 2 pi. [out] *plane_out, arcs_out[2]. Returns 0; -1
// (nothing made) when X and Y give no normal (tolerance 1e-6) or no frame, or no memory.
int pipe_start_plane_and_circle(const double C[3], double radius, const double X[3],
                                const double Y[3], gco::plane** plane_out,
                                gco::conic* arcs_out[2]);

// The surface a straight centre-line piece sweeps: axis the centre-line string, generator a
// copy of it with the points of its first section moved by radius R, angles start..end.
// [out] *out. Returns 0; -1 (nothing made) for a string without a first section of two
// points or more, or no memory.
int create_pipe_line_surface(const gco::string* centre_line, const double R[3], double radius,
                             double start, double end, gco::srevolution** out);

// The surface a circular centre-line arc sweeps: axis from the arc's model centre C to C + Z,
// generator a copy of the cross-section half arc (a conic), angles 0 to the arc's end angle
// minus its start angle. [out] *out. Returns 0; -1 (nothing made) for a missing record or
// no memory.
int create_pipe_arc_surface(const gco::conic* centre_arc, const gco::conic* half_arc,
                            gco::srevolution** out);

// [out] *out: the plane of the conic: normal Z, d = -(Z . C), origin C, u vector its x
// axis, v vector its y axis. Returns 0; -1 (nothing made) for a missing record or no memory.
int plane_of_conic(const gco::conic* c, gco::plane** out);

// A disc face: plane normal N, d = -(N . C), origin C, axes X, Y; sign -1 when edges[0] is
// negative, else 1; one loop of the two edges times the sign (directions 1, 1), face
// direction the sign; uv curves the upper then the lower half circle of the radius.
// [out] *plane_out, *face_out. Returns 0; -1 (nothing made) when a record cannot be made.
int create_circle_plane_face(const double C[3], const double X[3], const double Y[3],
                             const double N[3], double radius, int solid, int surface,
                             const int edges[2], gco::plane** plane_out, gco::face** face_out);

// An annulus face: the plane and sign as for the disc; two loops of two uses each (the four
// edges times the sign, directions 1, 1, -1, -1), face direction the sign; the outer circle
// as the upper then the lower half circle, the inner one the other way: (ri, 0) through
// (0, -ri) to (-ri, 0), then through (0, ri) back to (ri, 0). Returns 0; -1 as above.
int create_annulus_plane_face(const double C[3], const double X[3], const double Y[3],
                              const double N[3], double inner_radius, double outer_radius,
                              int solid, int surface, const int edges[4], gco::plane** plane_out,
                              gco::face** face_out);

// A cone's side: axis string P0 to P1, generator the string P0 + r0 R to P1 + r1 R, angles
// start..end; face direction -1, one loop of the four edges with directions 1, then 1 when
// edges[1] is positive and 0 otherwise (an apex has no edge), -1, -1, around the uv box 0..1
// by start..end. [out] *surface_out, *face_out. Returns 0; -1 (nothing made) when a record
// cannot be made.
int create_cone_side_face(const double P0[3], const double P1[3], const double R[3], double r0,
                          double r1, double start, double end, int solid, int surface,
                          const int edges[4], gco::srevolution** surface_out,
                          gco::face** face_out);

// A cylinder's side: as the cone with r0 = r1 = |radius| and edge directions 1, 1, -1, -1;
// face direction -1, or 1 for a negative radius (the inner side of a hollow cylinder).
// Returns 0; -1 as above.
int create_cylinder_side_face(const double P0[3], const double P1[3], const double R[3],
                              double radius, double start, double end, int solid, int surface,
                              const int edges[4], gco::srevolution** surface_out,
                              gco::face** face_out);
