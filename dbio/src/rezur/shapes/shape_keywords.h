#pragma once
// Keyword text of a shape definition and the placement keywords every builder shares.

#include <string>
#include <utility>
#include <vector>

#include "gco/block.h"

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

// ---- what the builders share beyond the keywords ----------------------------------------

// The first section of the NLINE in slot 0 (a string): [out] points (3 per point), the
// slot id and the header's layer. 0; -1 when slot 0 holds no string section of at least
// two points.
int nline_first_section(gco_block* block, std::vector<double>& points, int* slot_id, int* layer);
// As nline_first_section for the string in slot `at` (slot_id and layer may be null).
int nline_section_at(gco_block* block, int at, std::vector<double>& points, int* slot_id,
                     int* layer);
// The frame of an NLINE's first segment P0 -> P1: X = unit(P1 - P0); Y = unit((0,0,1) x X)
// and Z = X x Y unless the segment is vertical; then Y = (0, 1, 0), Z = X x Y.
void nline_segment_frame(const double P0[3], const double P1[3], double X[3], double Y[3],
                         double Z[3]);
// Every live slot of scratch gets slot id `id` (and, with set_layer, header layer
// `layer`), then copy_gco_block appends it to block. 0; -1 after "Error: Unable to copy
// brep for an Nfig\n".
int append_shape_entities(gco_block* scratch, gco_block* block, int id, int layer, bool set_layer);
// The plane of normal n through org with axes u, v, d = -(n . org), in slot *next of b
// (header type 22, subordinate 'g', id 0; the block grows as needed). 0 or -1.
int put_shape_plane(gco_block* b, int* next, const double n[3], const double org[3],
                    const double u[3], const double v[3]);
