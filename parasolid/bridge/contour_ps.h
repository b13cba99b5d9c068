#pragma once
// Planar contours for the kernel's sweeps: curve ends the kernel can take and the planar
// face bodies the contour sweeps start from.

#include "gco/block.h"
#include "gco/records/cont_def.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"

// Pcurves among the count curves (gco ids) whose first or last leg has no length (the two
// end control points within 1e-5 mm in each of x, y, z) get that inner control point moved
// along the curve towards the next one: 100 x that tolerance when the next point is more
// than 1000 x away, else a tenth of the way. Weights stay; other curve types are skipped.
// 0, or -1 at the first curve too short to mend, or of fewer than two points (the curves
// after it are left alone).
int fix_pcurve_coincident_ends(int count, const int* ids, gco_block* block);

// Kernel line of a string of one two-point section: CRLICU through the first point (scaled)
// towards the second, or from the second towards the first when sense < 1. CRLICU's error
// word (no message); -1 for another string.
int string_line_ps(const gco::string* s, int sense, int* tag);
// The same for a degree-1 pcurve of two control points (plus its origin).
int pcurve_line_ps(const gco::pcurve* pc, int sense, int* tag);

// Kernel curve of a contour curve for the topology-built face: a pcurve that is an arc
// within 0.01 mm becomes that arc ("arc"); anything else goes through create_curve_ps.
// [out] *kind (static text, may be null), *tag. 0 or the creator's result.
int contour_curve_ps(gco_slot* slot, int sense, const char** kind, int* tag);
// Kernel curve of a contour curve to be scribed (tolerance 1e-4 mm): a two-point degree-1
// pcurve or a straight pcurve a line ("line"), an arc pcurve a full circle ("arc"), a conic
// of radius above 10000 kernel units a line when its B-spline form is straight, else that
// B-spline (never a circle, whose size the kernel cannot take); the rest create_curve_ps.
int contour_edge_curve_ps(gco_slot* slot, int sense, const char** kind, int* tag);

// Scribes the curves one after another onto the body from the first curve's start point,
// each from the end of the one before to its own end. 0; -1 after a message (942 and 943,
// the contour crossing itself: "Error - contour self intersects"); another kernel error
// word ends the loop and is returned.
int scribe_contour_ps(int body, int count, const int* ids, gco_block* block);
// A minimum body with the curves scribed onto it. [out] *body and *second its tag. 0 or -1.
int contour_wire_body_ps(int count, const int* ids, gco_block* block, int* body, int* second);

// Kernel curve and start point of each curve. [out] curves[count], points[count]. 0 or -1.
int contour_curves_and_vertices_ps(int count, const int* ids, gco_block* block, int* curves,
                                   int* points);
// The planar face body of the region from its curve and point tags (all loops in order):
// the whole topology through CRTOBY, the rubber face pierced, the geometry attached; with
// "check" on, a body with faults is dropped (*body 0). frame: origin, first and second axis.
int contour_face_from_topology_ps(const gco::cont_sol* sol, const int* curves,
                                  const int* points, const double frame[9], int* body);
// Planar face of a region (holes allowed) built as a whole topology. 0 or -1.
int contour_domain_face_ps(const gco::cont_sol* sol, gco_block* block, const double frame[9],
                           int* body);
// Planar face of a region of one loop, scribed onto a minimum body: -1 for more loops.
// Check faults are reported and set the write status; the body is still returned.
int contour_plane_face_ps(const gco::cont_sol* sol, gco_block* block, const double frame[9],
                          int* body);

// Rotational forms. axis: a point and a direction. An open region (cont_flag 0) is first
// closed against the axis: a line from its end to the axis, the axis segment back to the
// foot of its start, a line out to its start; an end line is left out when that end lies
// on the axis (within 0.01 mm here, within 1e-6 in the scribed forms).
int contour_domain_face_rot_ps(const gco::cont_sol* sol, gco_block* block,
                               const double frame[9], const double axis_point[3],
                               const double axis_dir[3], int* body);
// Scribes the closing lines of the open profile onto its wire body. 0, the sum of failed
// line results, or the first failing SCRIBE's error word; -1 after a message.
int close_vase_profile_ps(int count, const int* ids, const double axis_point[3],
                          const double axis_dir[3], gco_block* block, int body);
// Scribed face of a one-loop region to be spun by angle (radians): an open region spun a
// full turn is left open (the spun sheet is closed later). Check faults are reported only.
int vase_face_ps(const gco::cont_sol* sol, gco_block* block, const double frame[9],
                 const double axis_point[3], const double axis_dir[3], double angle, int* body);
