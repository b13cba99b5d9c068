#pragma once
// Matrices and coordinate systems in NX: the matrix object the curve and feature writers
// place things with, plain and datum coordinate systems, and GCO axis systems.

#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "platform/nxopen/uf_types.h"

// An NX matrix object whose X axis is the first column of m (3x3 by rows) and whose Y axis
// is the part of its second column normal to X. [out] *matrix. 0; -1 without a message when
// the columns give no axes (a zero X, a Y along X); -1 with an error line and the write
// status set when NX refuses the matrix.
int create_matrix_ug(const double m[9], tag_t* matrix);

// 0 when every element of M Mt lies within tol of the identity's, else 1.
int mat3_is_orthogonal(const double m[9], double tol);

// A plain coordinate system at origin whose X and Y axes are the first two columns of m.
// [out] *csys (0 on failure). 0, or -1 (reported; NX's refusal sets the write status). With
// QV_BLANK_WCS_SYMBOL set in kwq mode it is blanked.
int create_csys_ug(const double origin[3], const double m[9], tag_t* csys);

// A datum csys feature at origin with the columns of r as X, Y and Z axes, in the display
// part. [out] *feature. 0, or 1 when NX threw (reported).
int create_datum_csys_ug(const double origin[3], const double r[9], tag_t* feature);

// The axis system of the call's slot as a datum csys, else as a plain csys. 0, -1 for a
// left-handed or missing record, else create_csys_ug's result.
int wr_espace_ug(const ug_entity_call& call, tag_t* tag);
