#pragma once
// Direction harmonisation of the solid fixer's face surfaces: the characteristic planes and
// directions of every plane, srevolution and tcylinder face are collected, nearly parallel
// ones grouped (antiparallel ones keep their sense), nearly axis-aligned ones snapped onto
// the axes, nearly perpendicular groups squared, nearly coplanar planes given one offset,
// and the result written back into the surfaces. Psurfaces take no part.
//
// Tolerances are absolute, in model units; the surface preparation passes its s (0.1 of
// its own tolerance). Trace lines and dumps only while fix_debug is on.

#include <vector>

#include "gco/block.h"
#include "gco/records/pcurve.h"

struct dir_plane {
  double normal[3] = {0.0, 0.0, 0.0};  // unit
  double offset = 0.0;                 // normal . X + offset = 0 on the plane
  double origin[3] = {0.0, 0.0, 0.0};
};

// One per face: up to three planes and at most one direction (srevolution axis, tcylinder
// sweep).
struct face_dirs {
  int nplanes = 0;
  int ndirs = 0;
  dir_plane planes[3];
  double dirs[1][3] = {{0.0, 0.0, 0.0}};
};

// Generator kinds: 1 a pcurve whose control points lie in a plane, 2 on a line, else 0.

// By the face's surface type: tcyl_directions, srev_directions or plane_directions; other
// types leave the record empty (0). Returns the callee's result.
int collect_face_directions(gco_block* block, int face_id, double tol, face_dirs* dirs,
                            int* gen_kind);
// 0; -1 when the axis / directrix or the generator is not of a usable form.
int srev_directions(gco_block* block, int surf_id, double tol, face_dirs* dirs, int* gen_kind);
int tcyl_directions(gco_block* block, int surf_id, double tol, face_dirs* dirs, int* gen_kind);
// The plane of the face's surface. 0; -1 when its normal cannot be made.
int plane_directions(gco_block* block, int face_id, double tol, face_dirs* dirs);

// Control points (origin added) on a line within tol: 2, values the unit direction; in a
// plane: 1, values the unit normal and the offset; 0 neither; -1 degenerate.
int pcurve_plane_or_line(const gco::pcurve* pc, double tol, double values[4]);

// Groups, snaps, squares and levels the planes and directions of all count records (angular
// tolerance a, snap tolerance b). Returns 0.
int harmonise_directions(std::vector<face_dirs>* dirs, int count, double a, double b);

// Writes a face's harmonised record into its surface by type; other types give 0.
int apply_face_directions(gco_block* block, int surf_id, double tol, const face_dirs& dirs,
                          int gen_kind);
// 0; -1 when the axis / directrix or the generator is not of a usable form, or (srevolution)
// the record holds no plane.
int apply_srev_directions(gco_block* block, int surf_id, double tol, const face_dirs& dirs,
                          int gen_kind);
int apply_tcyl_directions(gco_block* block, int surf_id, double tol, const face_dirs& dirs,
                          int gen_kind);
// Only a record of exactly one plane changes the plane. 0; -1 when an axis cannot be
// rebuilt.
int apply_plane_direction(gco_block* block, int surf_id, const face_dirs& dirs);
