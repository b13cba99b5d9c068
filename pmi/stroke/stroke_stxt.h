#pragma once
// Stroking one sub-text of an annotation: each character becomes a note stroked with its
// stroke font, whose polylines become line graphics (type 12, "render txt") of the output
// annotation; the pen walks along the text's base line and keeps characters apart.

namespace gco {
struct attributes;
struct dimension2;
}  // namespace gco

// Strokes sub-text s of text t of source from origin (x, y, z, in the text's plane) and
// appends the graphics to output. [in/out] the stroke box, only ever widened. Returns 0,
// or -1 when a font -2 sub-text has no string or t / s name no sub-text (nothing added).
int stroke_stxt_string(const gco::dimension2* source, gco::dimension2* output, const gco::attributes* attrs,
                       const double origin[3], int t, int s, double* max_x, double* max_y, double* min_x,
                       double* min_y);
// The same walk, measuring only. An overlapping character is moved on at most 16 times.
int stroke_stxt_string_fit(const gco::dimension2* source, const gco::attributes* attrs, const double origin[3],
                           int t, int s, double* max_x, double* max_y, double* min_x, double* min_y);
