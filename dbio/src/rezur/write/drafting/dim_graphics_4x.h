#pragma once
// Graphics of a dimension or label inside its open entity record: dimension lines,
// extension lines and leaders (4896) in drawing coordinates, then the terminators (4928),
// numbered so that each line names the terminators at its ends. A dimension line with two
// arrows standing between its ends is written as three lines, arrows on the outer two.

struct gco_block;
namespace gco {
struct dimension2;
}

namespace rezur_write {

struct dim2_element_lists;

// Angle of the vector in the x-y plane, 0 to 2 pi (0 for a vector shorter than 1e-5).
double vec_angle_4x(const double v[3]);
double vec_dot_b(const double a[3], const double b[3]);

// Scales, offsets and terminator divisor of the dimension of the slot: a view annotation's
// view, a drawing entity's drawing scale as divisor, else identity. -1 when a view
// annotation's view is missing or a drawing's scale is 0.
int dim_graphics_transform_4x(gco_block* block, int count, int gco_id, double* sx, double* sy,
                              double* ox, double* oy, double* a);

// Splits the one dimension line of d whose two terminators have no location and stand
// between its ends into three lines (two graphics appended, both in the dimension-line list
// after it). d is the writer's copy. 0 (also when nothing is split) or -1.
int split_dim_line_4x(gco::dimension2* d, dim2_element_lists* lists);

// The graphics of the dimension of the slot; the split is made on a copy, the record stays
// as it came. 0 or -1 (message written).
int dw_dimgra2_4x(int gco_id, gco_block* block, int count, const dim2_element_lists& lists);

}  // namespace rezur_write
