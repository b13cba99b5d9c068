#pragma once
// Texts of a dimension, label or GD&T note inside its open entity record: the text
// parameters (4736), one position and string sub-record pair (4768, 4800) per run of each
// sub-text, with in-line font switches, the end of texts (4832), the text graphics and the
// frames and score lines of the simple texts (4864). Positions are relative to the
// reference text, turned into its frame and scaled by the view.

struct gco_block;
namespace gco {
struct dimension2;
struct stxt;
}  // namespace gco

namespace rezur_write {

struct dim2_element_lists;

// What the sub-text and string writers share for one dimension.
struct dim_text_context_4x {
  double ref_x = 0.0, ref_y = 0.0;  // reference position, not mapped by the view
  double scale = 1.0;
  double height = 0.0, width = 0.0, spacing = 0.0;  // of the sub-text being written
  double ref_height = 0.0, ref_slant = 0.0;
  int ref_font = 2;
  const char* ref_font_name = "LEROY";
  int font = 2;  // of the sub-text being written
  const char* font_name = "LEROY";
  double x = 0.0, y = 0.0;  // position of the next run
  double height_ratio = 1.0;
  int kind_code = 0;
};

// View scale and offset of a dimension: those of the view numbered as the header's view for
// a class 'v' entity, else 1 and 0. -1 when a view annotation's view is not in the table.
int dim_view_transform_4x(gco_block* block, int count, int gco_id, double* sx, double* sy,
                          double* ox, double* oy);

// The text-parameter sub-record 4736. [out] *scale, *x, *y (the mapped reference position).
// -1 when the view or the reference text is missing.
int dw_dimtxt2_par_4x(int gco_id, gco_block* block, int count, const dim2_element_lists& lists,
                      int font, double* scale, double* x, double* y);

// The runs of one sub-text at the context's position and font. 0 or -1.
int dw_dim_string_4x(const gco::stxt* s, dim_text_context_4x* ctx);

// Everything the texts of the dimension write. 0 or -1 (message written).
int dw_dimtxt2_4x(int gco_id, gco_block* block, int count, const dim2_element_lists& lists);

}  // namespace rezur_write
