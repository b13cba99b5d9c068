#pragma once
// Keyword text of a shape definition and the placement keywords every builder shares.

#include <string>
#include <utility>
#include <vector>

// Cuts keywords ("name=value,name=value", may be null) at '=' and ',' in place into name
// and value pairs, each value evaluated as an expression (its status not examined). A
// last name without a value is left out.
std::vector<std::pair<std::string, double>> shape_keyword_values(char* keywords);

// The placement keywords of one shape: axis and origin components and their bits.
struct shape_axes {
  double X[3], Y[3], Z[3];
  int first_count = 0, second_count = 0, origin_count = 0;
};
// X, Y, Z from the frame rows, counts 0.
shape_axes shape_axes_from_frame(const double frame[9]);
// x, y, z (times scale, into origin), dx, dy, dz (into X), edx, edy, edz (into Y): true
// with the bit added to its count; false for any other name (nothing changed).
bool take_placement_keyword(const std::string& name, double value, double scale,
                            shape_axes& axes, double origin[3]);
// orient_shape_frame with the counts and axes: frame and origin settled.
void settle_shape_placement(shape_axes& axes, double frame[9], double origin[3]);
// unit_size / run_options.units_factor (a factor that is not positive counts as 1).
double shape_length_scale(double unit_size);
