#pragma once
// In-place transforms of the records that carry a frame, a few reference positions or a
// mesh: analytic solids, vertices, axis systems, texts, cst points, sketches, constraints,
// 3D views and both facetted-solid forms; with the in-plane turn of a dimension's
// terminator symbols and the ditto transform. Every routine returns 0, or -1 when its
// record is missing (or a check it names fails), changing nothing then.

#include "gco/block.h"
#include "geometry/transforms/gco_transform.h"
#include "gco/records/cone.h"
#include "gco/records/constraint.h"
#include "gco/records/cst.h"
#include "gco/records/cylinder.h"
#include "gco/records/dimension2.h"
#include "gco/records/ditto.h"
#include "gco/records/espace.h"
#include "gco/records/fsol.h"
#include "gco/records/fsol2.h"
#include "gco/records/sketch.h"
#include "gco/records/sphere.h"
#include "gco/records/text.h"
#include "gco/records/torus.h"
#include "gco/records/vertex.h"
#include "gco/records/view_3d.h"

// Analytic solids. rotate_*: centre line point, reference axis and centre line vector
// := itself G. scale_*: centre line point and radii times s (a cone's angle stays).
// translate_*: centre line point += T. transform_*: rotate with G, then translate with
// G's translation row (no scaling: the dispatcher scales in a step of its own).
int rotate_cylinder(const gco_transform& G, gco::cylinder** c);
int scale_cylinder(double s, gco::cylinder** c);
int translate_cylinder(const double* T, gco::cylinder** c);
int transform_cylinder(const gco_transform& G, gco::cylinder** c);
int rotate_cone(const gco_transform& G, gco::cone** c);
int scale_cone(double s, gco::cone** c);
int translate_cone(const double* T, gco::cone** c);
int transform_cone(const gco_transform& G, gco::cone** c);
int rotate_sphere(const gco_transform& G, gco::sphere** c);
int scale_sphere(double s, gco::sphere** c);
int translate_sphere(const double* T, gco::sphere** c);
int transform_sphere(const gco_transform& G, gco::sphere** c);
int rotate_torus(const gco_transform& G, gco::torus** c);
int scale_torus(double s, gco::torus** c);
int translate_torus(const double* T, gco::torus** c);
int transform_torus(const gco_transform& G, gco::torus** c);

// org := org G + T.
int transform_vertex(const gco_transform& G, gco::vertex** v);

// origin := origin G + T; orientation (rows are the axes) := orientation G.
int transform_espace(const gco_transform& G, gco::espace** e);
// Similarity transform: turned by R, rebuilt right-handed from its first two axes under a
// mirror, origin and the three scale values times s, origin moved by T. -1 unless the
// record is an espace.
int transform_axis_system(gco::espace** e, const gco_transform& M, const gco_transform& R,
                          double s, double d);

// orient := M^T orient (the scale stays in the frame; text parameters unchanged); the
// local origin is shifted so that the text's model position moves by exactly T. -1, text
// unchanged, when the new frame is singular.
int transform_text(const gco_transform& M, gco::text** t);

// Every point := point M + T; constraint vectors turned by M / s (their length kept).
int transform_cst(const gco_transform& M, gco::cst** c);
// The plane's origin and both axes := itself M; the origin then += T.
int transform_sketch(const gco_transform& M, gco::sketch** s);
// Every help point (use_help 1) := help_point M + T.
int transform_constraint(const gco_transform& M, gco::constraint** c);

// origin := origin M; xvec, yvec := itself R.
int rotate_view_3d(const gco_transform& M, const gco_transform& R, gco::view_3d** v);
int translate_view_3d(const double* T, gco::view_3d** v);
// Lengths times s, the camera moved and turned, and its three-double point attributes
// (code 444445 "CAMERA_TARGET", "CLIP_PLANE_ORG" moved; "CLIP_PLANE_NORM" turned). -1
// for an id outside the block or a slot without a record.
int transform_view_3d(const gco_transform& M, const gco_transform& R, double s,
                      gco_block* block, int gco_id);

// Facetted solid (type 28) in its vertex layout (get_fsol_vertex_layout): positions
// scaled and moved, positions, normals and facet normals turned by M / s; texture
// coordinates of layout 2 stay. -1 for a missing record or a scale below 1e-12.
int transform_fsol(int layout, const gco_transform& M, gco::fsol** f);
// Every vertex-array entry and facet normal := itself G.
int rotate_fsol(const gco_transform& G, gco::fsol** f);
// The first 2 (npts / 3) entries and every facet normal := itself G.
int rotate_fsol_uv_layout(const gco_transform& G, gco::fsol** f);
// The positions of the layout += T.
int translate_fsol(int layout, const double* T, gco::fsol** f);
// After a mirror: the vertex order of every loop of every facet reversed (the count stays
// first). Every layout: its normals were mirrored with the points and stay as they are.
void reverse_fsol_facets(gco::fsol* f, int layout);
// Second facetted form (type 47): points := point M + T, normals turned by M / s.
int transform_fsol2(const gco_transform& M, gco::fsol2** f);
void reverse_fsol2_facets(gco::fsol2* f);
// The positions only (never normals or texture coordinates) times s.
int scale_fsol_points(double s, gco::fsol** f, int layout);
int scale_fsol2_points(double s, gco::fsol2** f);

// Rotation about Z by angle (radians): rows (cos, sin, 0), (-sin, cos, 0), (0, 0, 1).
void make_z_rotation_matrix(double angle, double* m);
// The angle in degrees (0..360) of the direction at phi degrees after the matrix G.
double rotated_angle_deg(const double* G, double phi);
// Terminator symbols from index first on: positions and angles turned about Z by angle
// (radians). Returns 0 (nothing changes when first is not below nsymbols).
int rotate_dim2_term_symbols(gco::dimension2* dim, int first, double angle);

// The ditto's scale times s, its translation row t := t M + T, its matrix := matrix R.
// -1 for a missing record or one that is not a ditto.
int transform_ditto(gco::ditto** dt, const gco_transform& M, const gco_transform& R, double s);
