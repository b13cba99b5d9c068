#pragma once
// Layout of one annotation text for stroking: line heights, sub-text places (every
// sub-text becomes absolute), the stroking of the sub-texts one after another, and the
// frame (simple: type 0 or 12; composite of two rows: type 20) drawn as line graphics.

#include <string>
#include <vector>

struct attributes;
namespace gco {
struct dimension2;
struct Gco_char_block2;
}  // namespace gco

// Most lines one text is laid out in; characters of later lines are not added.
constexpr int kMaxTextRows = 100;

// The frame to draw. state: 0 none, 1 simple, 2 composite. frame_x1 and frame_x2: the cell
// separators of row 1 and row 2, one per cell after the first (every cell is kept).
struct frame_record {
  int state = 0;
  double height = 0.0;
  int colour = 0;
  double frame_x[2] = {0.0, 0.0};
  double frame_y[2] = {0.0, 0.0};
  std::vector<double> frame_x1;
  std::vector<double> frame_x2;
};

// Lays out and strokes text t of source into output (characters and frame lines). The
// sub-texts of text t become absolute at their laid-out places. Always 0.
int stroke_text_lines(gco::dimension2* source, gco::dimension2* output, const attributes* attrs, int t);
// The same layout inside the frame box (min and max corners x, y, z), measuring only: the
// stroked box is merged into smin and smax (x, y). Always 0.
int stroke_text_lines_fit(gco::dimension2* source, const attributes* attrs, int t, const double frame_min[3],
                          const double frame_max[3], double smin[2], double smax[2]);
// [out] origins: (x, y, 0) of each of the n lines of text, from the base point (x, y)
// shifted by the justification, the line heights and the total height.
void compute_line_origins(const gco::Gco_char_block2* text, const std::vector<std::string>& line_strings, int n,
                          double x, double y, const std::vector<double>& heights, double total_height,
                          std::vector<std::vector<double>>& origins);
// Appends the frame's lines (type 4) to output: K1 + 4 for a simple frame, K1 + K2 + 5 for
// a composite one. Returns the number of lines made.
int build_frame_lines(gco::dimension2* output, const frame_record& frame);
// Graphic index of output gets the frame line style: visible, the frame's colour, solid
// font, thin density 3, width -1, no symbols.
void set_frame_line_style(gco::dimension2* output, int index, const frame_record& frame);
