#pragma once
// An NX annotation's placement in its plane and its segment list into a dimension2:
// lines and arcs become graphics, texts text blocks, arrows terminators. Coordinates stay
// in the annotation's own 2D frame. MPI and MPR are NX's preference arrays (slot n at n - 1).

#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_types.h"

// Places annotation `tag` (mode 1 a dimension, 2 a drafting aid or 3D annotation) and
// reads the segments of the mask's kinds (line, arc, text, arrow) into the record; *value
// is set to 0 first. The status of the last inquiry.
int dr_ug_dim2_ann_data(tag_t tag, int mode, gco::dimension2* d, const int mask[4],
                        const int* mpi, const double* mpr, double* value);
// Places the object as a 3D one and adds a parameters-only text block.
int dr_ug_dim2_origin_params(tag_t tag, gco::dimension2* d);
// Appends line graphics for segments 1..count of a line part of form `form`; zero-length
// segments are passed over.
void dr_ug_dim2_line_segs(gco::dimension2* d, const int seg[NXK_ANN_DATA], int form, int count,
                          const int* mpi);
// Appends arc graphics about `centre` with `radius` for segments 1..count of an arc part.
void dr_ug_dim2_arc_segs(gco::dimension2* d, const int seg[NXK_ANN_DATA], int count,
                         const double centre[2], double radius, const int* mpi);
// One text block of one space at origin with the object's text look: 0, or 1 ("Expecting
// ntext==0 ...") when the record already has text, -1 when it cannot be made.
int dr_ug_dim2_params_text(gco::dimension2* d, const double origin[3], tag_t tag);

// The placement of an object: its origin in the plane frame (matrix times origin) and the
// plane matrix by rows (identity when it cannot be read). 1 when the object counts as placed.
int dr_ug_dim2_place(tag_t tag, int mode, double origin[3], double matrix[9]);
